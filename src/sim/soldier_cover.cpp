// A soldier's cover and protection in the ten directions: from the terrain, or from his
// own vehicle for a member of a mounted team; and the average the view colours by.
#include "sim/team_access.h"

#include <algorithm>

namespace {

// A diagonal never falls below four fifths of its better neighbour.
void SmoothDiagonals(i32 (&values)[10]) {
  for (i32 d = 1; d < 8; d += 2) {
    const double m = std::max(0.8 * values[d - 1], 0.8 * values[(d + 1) % 8]);
    if (!(values[d] > m)) values[d] = static_cast<i32>(m);
  }
}

}  // namespace

void SOL_StanceChanged(Soldier* s) {
  const bool mounted = team_access::IsMounted(team_access::TeamOf(*s));
  if (mounted) {
    for (u8 d = 0; d < 10; ++d) SOL_VehicleCoverFor(s, d, &s->cover[d], &s->protection[d]);
  } else {
    // The compass directions at once, as each would come alone; then up and down.
    SOL_ElementCoverAround(s, static_cast<i32>(s->tile), s->subElement,
                           static_cast<u8>(s->stance), 0, s->cover, s->protection);
    for (u8 d = 8; d < 10; ++d)
      SOL_ElementCoverFor(s, static_cast<i32>(s->tile), s->subElement, static_cast<u8>(s->stance),
                          d, 0, &s->cover[d], &s->protection[d]);
  }
  SmoothDiagonals(s->cover);
  SmoothDiagonals(s->protection);
}

i32 SOL_VehicleCoverFor(Soldier* s, u8 direction, i32* cover, i32* protection) {
  Vehicle* v = team_access::VehicleOf(team_access::TeamOf(*s));
  const VehicleType* vehicleType = team_access::VehicleTypeOf(v);
  if (!vehicleType) return 0;
  const VehicleType& type = *vehicleType;
  const i16 seat = Veh_CrewSlotOf(s, v);
  const bool turret = seat >= 1 && seat <= 3 && type.mountCount >= 2;
  const i32* values = turret ? type.mount1Values : type.mount0Values;
  const u32 face = std::min<u32>(Veh_ArmourFacing(v, turret ? 1 : 0, direction), 6);
  // The face's armour at the middle height band.
  i32 p = values[face * 3 + 1];
  // A crewman outside the seven seats has no hatch to be seen through.
  i32 c = seat >= 0 && seat < kVehicleCrewSeats && v->crewExposed[seat] ? values[21 + face] : 511;
  if (direction < 10) {
    p = COM_ModifyTrait(p, v->protection[direction]);
    c = COM_ModifyTrait(c, v->cover[direction]);
  }
  *protection = p;
  *cover = c;
  return c;
}

namespace {

// Moves v by p; a move of 0 leaves a value on the scale as it is, without the call.
i32 Modify(i32 v, i32 p) { return p != 0 || v < 0 || v > 511 ? COM_ModifyTrait(v, p) : v; }

// What a soldier's cover at one place takes from the place and from the soldier, the same
// for every direction: looked up once for the eight.
struct CoverPlace {
  Soldier* s;
  i32 tile;
  u8 sub;
  u8 stance;
  bool snow = false;
  i32 snowMove = 0;
  u8 arc = 0;  // the directions of the facing arc, a bit each

  // False when the place gives nothing to look at (off the map or no element type); with
  // noFooting set the soldier cannot stand there and every direction gives 0.
  bool Open(bool* noFooting) {
    *noFooting = false;
    if (tile < 0 || tile >= g_mapTileCount) return false;
    const i16 id = Map_ElementTypeAt(tile, sub);
    if (id < 0 || id >= g_elementTypeCount) return false;
    const ElementType& element = g_elementTypes[id];
    if (element.soldierMove[std::min<u8>(stance, 2)] == 0) {
      *noFooting = true;
      return true;
    }
    if (element.flags2 & 1) {
      snow = true;
      const Team* team = team_access::TeamOf(*s);
      const TeamType* type = team ? team_access::TypeOf(*team) : nullptr;
      snowMove = type && type->snowGear ? 25 * type->experienceRating : -50;
    }
    // The facing and the directions either side of it; a facing outside the compass has
    // none of the compass directions in its arc.
    if (s->stance == 0 && s->legAction.code == 1 && s->facing < 8)
      arc = static_cast<u8>((1u << s->facing) | (1u << ((s->facing + 7) & 7)) |
                            (1u << ((s->facing + 1) & 7)));
    return true;
  }

  // Whether the facing arc counts toward the direction.
  bool InArc(u8 direction) const { return direction < 8 && (arc & (1u << direction)); }

  void Toward(u8 direction, i32* cover, i32* protection) const {
    const u8 r = Map_CoverAtPosition(tile, sub, static_cast<i8>(stance),
                                     static_cast<i8>(direction), s->side, cover, protection);
    Adjust(direction, r, cover, protection);
  }

  // The soldier's own part, on the terrain's cover toward the direction; r: a vehicle of
  // his side shelters him there.
  void Adjust(u8 direction, u8 r, i32* cover, i32* protection) const {
    if (snow) *cover = COM_ModifyTrait(*cover, snowMove);
    if (direction >= 8) return;
    i32 c = Modify(*cover, 30 * s->suppression);
    if (s->fireStatus == 15) c = COM_ModifyTrait(c, 150);  // "Hiding"
    if (InArc(direction)) c = COM_ModifyTrait(c, 100);
    c = Modify(c, (s->attrE >> 1) - 128);
    if (s->moraleState > 4) c = COM_ModifyTrait(c, 102 * (s->moraleState - 4));
    c = Modify(c, 200 * r * (3 - static_cast<i32>(s->stance)));
    *cover = c;
    *protection += 50 * r;
  }
};

}  // namespace

void SOL_ElementCoverFor(Soldier* s, i32 tile, u8 subElement, u8 stance, u8 direction, u32 mode,
                         i32* cover, i32* protection) {
  (void)mode;  // the tile query has no mode of its own: places to move to count alike
  CoverPlace place{s, tile, subElement, stance};
  bool noFooting = false;
  if (!place.Open(&noFooting)) return;
  if (noFooting) {
    *cover = 0;
    *protection = 0;
    return;
  }
  place.Toward(direction, cover, protection);
}

void SOL_ElementCoverAround(Soldier* s, i32 tile, u8 subElement, u8 stance, u32 mode,
                            i32 cover[8], i32 protection[8]) {
  (void)mode;
  CoverPlace place{s, tile, subElement, stance};
  bool noFooting = false;
  if (!place.Open(&noFooting)) return;
  if (noFooting) {
    for (u8 d = 0; d < 8; ++d) cover[d] = protection[d] = 0;
    return;
  }
  u8 sheltered[8];
  Map_CoverAroundPosition(tile, subElement, static_cast<i8>(stance), s->side, cover, protection,
                          sheltered);
  // Unsheltered and outside the arc, the soldier's part depends on the terrain's cover
  // alone: a value met again takes the answer it had.
  bool known = false;
  i32 knownIn = 0, knownOut = 0;
  for (u8 d = 0; d < 8; ++d) {
    const bool plain = !sheltered[d] && !place.InArc(d);
    if (plain && known && cover[d] == knownIn) {
      cover[d] = knownOut;
      continue;
    }
    const i32 in = cover[d];
    place.Adjust(d, sheltered[d], &cover[d], &protection[d]);
    if (plain) {
      known = true;
      knownIn = in;
      knownOut = cover[d];
    }
  }
}

i32 SOL_AverageCover(Soldier* s) {
  const Team* team = team_access::TeamOf(*s);
  if (!team) return 0;
  i32 sum = 0, n = 0;
  for (i32 d = 0; d < 8; ++d) {
    const i32 off = (d - team->facing + 8) % 8;
    if (!(team->contactMask & (1 << d)) && off != 0 && off != 1 && off != 7) continue;
    sum += Map_ScaleByLevel(s->protection[d], s->cover[d]);
    ++n;
  }
  return n >= 2 ? sum / n : sum;
}
