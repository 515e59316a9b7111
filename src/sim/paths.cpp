// Terrain queries and path step costs, computed from the derived tile values on every call.
#include "data/data.h"
#include "sim/sim_local.h"

#include <algorithm>
#include <vector>

namespace {

// Prices the step from one tile to another as a sum of tile crossing times, and rates tiles by
// cover, defence and firepower. WalkStep does the pricing for both path cost functions: it samples
// the line between the two positions, asks INT_TileExitOpen about the borders it crosses and adds
// a share of time per tile, with 0 meaning a barred step. The coarse and fine forms differ in the
// first exit test, the sampling stride and the vehicle footprints, which only the fine form reads.
// The map is read afresh on each call and no result is kept.
constexpr u8 kSoldierClass = 255;
constexpr u8 kBridgeFlag = 128;
constexpr i32 kNoState = -1;

bool OnMap(i32 tile) { return tile >= 0 && tile < g_mapTileCount && g_mapTiles; }
bool IsVehicleClass(u8 moveClass) { return moveClass <= 4; }
bool IsDiagonal(i32 direction) { return direction == 1 || direction == 3 || direction == 5 || direction == 7; }

// The sweep state is a throwaway local, so turning a direction here never disturbs the state that
// WalkStep carries from sample to sample.
i32 Turn(i32 direction, u8 clockwise) {
  i32 none = kNoState;
  return Map_NextSweepDirection(direction, &none, clockwise);
}

bool Blocked(u8 mask, i32 direction) {
  return direction >= 0 && direction <= 7 && (mask >> direction) & 1;
}

// Null stands for an element without a usable type, and callers must test for it: the detour test
// treats it as impassable, the bridge count leaves it out.
const ElementType* TypeOfElement(const MapTile& t, i32 element) {
  const i16 id = t.elementIds[element];
  if (id < 0 || id >= g_elementTypeCount || !g_elementTypes) return nullptr;
  return &g_elementTypes[id];
}

// For classes 0..4 only, since the class indexes vehicleMove directly. A move value of 10 with a
// value27Sum of 2 and a bog of 5 gives 10 + 40 + 5 = 55.
i32 MoveValue(const MapTile& t, u8 moveClass) {
  return t.vehicleMove[moveClass] + 20 * t.value27Sum + t.bog;
}

// 0 infantry, 1 gun, 2 vehicle.
i32 TargetIndex(u8 teamClass) {
  // The signed cast makes classes from 128 up negative, so 255 lands with the infantry instead of
  // falling through to vehicle.
  if (static_cast<i8>(teamClass) < 8 || teamClass == 17) return 0;
  if (teamClass >= 14 && teamClass <= 16) return 1;
  return 2;
}

bool IsArmouredClass(u8 teamClass) {
  return teamClass == 9 || teamClass == 11 || teamClass == 12 || teamClass == 13 ||
         teamClass == 19;
}

// 255 means that no particular element was given; 5 is the element this code also uses when it
// measures from tile to tile.
u8 Element(u8 element) { return element == 255 ? 5 : element; }

struct Sample {
  i32 tile;
  u8 element;
};

// The line walk of both step costs. Samples stop at k = L: a sample taken there that is
// not in tileB bars the step, where the sampling would otherwise run past B.
class StepWalk {
 public:
  StepWalk(i32 tileA, u8 elementA, i32 tileB, u8 elementB)
      : tileA_(tileA), tileB_(tileB), elementA_(elementA), elementB_(elementB),
        length_(Map_Distance3D(tileA, static_cast<i8>(elementA), tileB,
                               static_cast<i8>(elementB), 0)) {}

  i16 length() const { return length_; }

  // Samples at k, then further by 4 while the sample stays in `tile`; false when the
  // walk reached L without coming to tileB.
  bool Leave(i32 tile, i32* k, i32* s, Sample* out) {
    for (;;) {
      // The clamp makes the last sample fall on the end position itself. Only k is clamped; s
      // keeps the full strides added to it.
      if (*k > length_) *k = length_;
      Map_PointAlongLine(tileA_, static_cast<i8>(elementA_), tileB_,
                         static_cast<i8>(elementB_), static_cast<i16>(*k), &out->tile,
                         &out->element);
      const bool atEnd = *k >= length_;
      // A sample in another tile ends the search. At the very end of the line that tile has to be
      // tileB, otherwise the walk has missed its goal.
      if (out->tile != tile) return !atEnd || out->tile == tileB_;
      if (atEnd) return false;
      *k += 4;
      *s += 4;
    }
  }

 private:
  i32 tileA_, tileB_;
  u8 elementA_, elementB_;
  i16 length_;
};

// The share of one tile of the walk; the fine walk reads the ends for the footprints.
struct Shares {
  bool fine;
  u8 slow;
  i8 moveClass;
  i32 tileA, tileB;
  u8 elementA, elementB;
  // The divisor sets the share: both functions compute value * 8 / divisor, so 8 charges the
  // tile's plain value and 4 charges twice that.
  u32 Of(i32 tile, i32 divisor) const {
    const i16 d = static_cast<i16>(divisor);
    if (fine) return INT_TileStepTimeFine(tile, moveClass, d, tileA, elementA, tileB, elementB);
    return INT_TileStepTime(tile, static_cast<u8>(moveClass), slow, d);
  }
};

// A move inside one tile crosses no border, so the plain move value is the cost, without divisor,
// slow factor or mines. Only a tile with all eight exits barred refuses it.
u32 SameTileCost(const MapTile& t, u8 c) {
  if (IsVehicleClass(c)) return t.vehicleExitBlocked[c] == 0xFF ? 0 : static_cast<u32>(t.vehicleMove[c]);
  return t.soldierExitBlocked == 0xFF ? 0 : static_cast<u32>(t.soldierMove);
}

// The walk of both step costs; 0 when the step is barred.
u32 WalkStep(bool fine, u8 teamClass, i32 tileA, i32 tileB, u8 elementA, u8 elementB) {
  elementA = Element(elementA);
  elementB = Element(elementB);
  if (!OnMap(tileA) || !OnMap(tileB) || elementA > 15 || elementB > 15) return 0;
  const u8 c = static_cast<u8>(INT_MoveClassOfTeamClass(static_cast<i8>(teamClass)));
  // The slow factor applies to team classes 6 and 7 and only in the coarse walk; the fine time
  // function has no such parameter.
  const u8 slow = !fine && (teamClass == 6 || teamClass == 7) ? 1 : 0;
  if (tileA == tileB) return SameTileCost(g_mapTiles[tileA], c);

  const Shares share{fine, slow, static_cast<i8>(c), tileA, tileB, elementA, elementB};
  StepWalk walk(tileA, elementA, tileB, elementB);
  const i32 length = walk.length();
  i32 k = std::min<i32>(length, 8);
  i32 s = k;
  Sample p{};
  if (!walk.Leave(tileA, &k, &s, &p)) return 0;

  // One sweep state for both direction calls of a sample.
  i32 state = 1;
  // Each border is tested in two directions, from tile centre to tile centre and from exact
  // position to exact position. Both must be open, as a slanting step can lean toward a different
  // side than its tiles do.
  i32 d1 = Map_DirectionToPosition(tileA, 5, p.tile, 5, &state);
  i32 d2 = Map_DirectionToPosition(tileA, static_cast<i8>(elementA), p.tile,
                                   static_cast<i8>(p.element), &state);
  i32 back1 = Map_OppositeDirection(d1);
  i32 back2 = Map_OppositeDirection(d2);
  // Only the coarse walk tests the way out of the first tile here. The fine walk relies on the
  // tests of the tiles further on, plus the rear edge test for soldiers.
  if (!fine && (!INT_TileExitOpen(static_cast<i8>(d1), kNoState, tileA, elementA, c) ||
                !INT_TileExitOpen(static_cast<i8>(d2), kNoState, tileA, elementA, c)))
    return 0;
  if (c == kSoldierClass) {
    // The rear edge a soldier stands on must let him through.
    for (const i32 rear : {back1, Turn(back1, 1), Turn(back1, 0)}) {
      if (!Map_IsEdgeCellFacing(rear, elementA)) continue;
      // Element 5 is passed instead of his real one, because INT_TileExitOpen lets a mover
      // standing on an edge through and would otherwise excuse the very edge being tested. Only
      // the first matching edge counts.
      if (!INT_TileExitOpen(static_cast<i8>(rear), state, tileA, 5, c)) return 0;
      break;
    }
  }
  // The starting tile is charged with divisor 4, twice its value. Its share is not tested for 0,
  // so a footprint there adds nothing but does not bar a fine step.
  u32 total = share.Of(tileA, 4);
  k += 8;

  i32 tile = p.tile;
  u8 element = p.element;
  while (tile != tileB) {
    Sample next{};
    if (!walk.Leave(tile, &k, &s, &next)) return 0;
    const i32 n1 = Map_DirectionToPosition(tile, 5, next.tile, 5, &state);
    const i32 n2 = Map_DirectionToPosition(tile, static_cast<i8>(element), next.tile,
                                           static_cast<i8>(next.element), &state);
    // A tile on the way must be open on the side it is entered from and on the side it is left by.
    // Element 255 switches off the allowance for standing on an edge, since the mover only passes
    // through.
    for (const i32 d : {n1, back1, n2, back2})
      if (!INT_TileExitOpen(static_cast<i8>(d), kNoState, tile, 255, c)) return 0;
    const u32 part = share.Of(tile, s);
    // In the fine walk a share of 0 reports a foreign footprint and bars the step. In the coarse
    // walk it is merely a tile that costs nothing.
    if (fine && part == 0) return 0;
    total += part;
    back1 = Map_OppositeDirection(n1);
    back2 = Map_OppositeDirection(n2);
    // The coarse walk jumps 8 ahead, while the fine walk samples again at the point where it
    // entered the tile, then goes on by 4.
    if (!fine) k += 8;
    // Near the end the divisor shrinks to the distance still to go: with length 30 and the last
    // sample at 24, k is now 32 and s becomes 30 - 32 + 8 = 6. If the last sample was the end
    // itself, s is 0 and the coarse time function returns 0.
    s = length < k ? length - k + 8 : 8;
    tile = next.tile;
    element = next.element;
  }
  // The goal tile needs only its entry side open. The real element is given here, so a mover whose
  // goal lies on that edge is let in.
  if (!INT_TileExitOpen(static_cast<i8>(back1), kNoState, tileB, elementB, c) ||
      !INT_TileExitOpen(static_cast<i8>(back2), kNoState, tileB, elementB, c))
    return 0;
  const u32 last = share.Of(tileB, s);
  if (fine && last == 0) return 0;
  return total + last;
}

}  // namespace

i8 INT_MoveClassOfTeamClass(i8 teamClass) {
  switch (teamClass) {
    case 8: return 1;
    case 9: return 2;
    case 10: case 18: case 20: return 3;
    case 11: case 12: case 13: case 19: return 4;
    case 14: case 15: case 16: return 0;
    // Cast to u8, -1 becomes 255, which is kSoldierClass. The callers depend on that cast, so
    // another negative value would break the soldier tests.
    default: return -1;
  }
}

// A divisor of 8 gives the tile's own value. A soldierMove of 10 with divisor 4 gives 10 * 8 / 4 =
// 20, and 160 on a mined tile. Off the map, or with a divisor below 1, the time is 0.
u32 INT_TileStepTime(i32 tile, u8 moveClass, u8 slow, i16 divisor) {
  if (!OnMap(tile) || divisor < 1) return 0;
  const MapTile& t = g_mapTiles[tile];
  i32 v;
  if (IsVehicleClass(moveClass)) {
    v = MoveValue(t, moveClass);
  } else {
    v = t.soldierMove;
    // The slowed value is cut to a whole number before it is scaled, so 7 becomes 8 and not 8.4.
    if (slow) v = static_cast<i16>(static_cast<i32>(t.soldierMove * 1.2));
  }
  const i32 time = v * 8 / divisor;
  return static_cast<u32>(t.mined == 1 ? time * 8 : time);
}

u32 INT_TileStepTimeFine(i32 tile, i8 moveClass, i16 divisor, i32 tileA, u8 elementA,
                         i32 tileB, u8 elementB) {
  // The largest u32 marks a tile off the map, because 0 already means blocked to the fine walk.
  if (!OnMap(tile)) return static_cast<u32>(-1);
  if (divisor < 1) return 0;
  const MapTile& t = g_mapTiles[tile];
  const u8 c = static_cast<u8>(moveClass);
  i32 v = IsVehicleClass(c) ? MoveValue(t, c) : t.soldierMove;
  if (t.vehicleMask != 0) {
    auto left = [&](i32 endTile, u8 endElement) -> u16 {
      // An end 17 or more away from the tile's centre cannot account for the footprint and reports
      // nothing left over, so a distant vehicle does not block the tile.
      if (Map_PositionDistance(endTile, 5, tile, 5, 0) >= 17) return 0;
      return INT_FootprintMinusEnd(t.vehicleMask, tile, endTile, endElement);
    };
    // Leftover bits at either end set the value to 0, and the time with it, which WalkStep takes
    // as barred for each tile after the first.
    if (left(tileA, elementA) != 0 || left(tileB, elementB) != 0) v = 0;
  }
  const i32 time = v * 8 / divisor;
  return static_cast<u32>(t.mined != 0 ? time * 8 : time);
}

u16 INT_FootprintMinusEnd(u16 mask, i32 tile, i32 endTile, u8 endElement) {
  endElement = Element(endElement);
  if (endElement > 15) return mask;
  u16 r = mask;
  // Bits are flipped, not cleared. The result is 0 only when the mask holds exactly those elements
  // of this tile that are the end element or one of its eight neighbours; an element missing from
  // the mask shows up as a set bit.
  if (endTile == tile) r = static_cast<u16>(r ^ (1u << endElement));
  for (i8 d = 0; d < 8; ++d) {
    i32 t = endTile;
    u8 e = endElement;
    Map_StepPosition(d, &t, &e, 1);
    if (t == tile && e <= 15) r = static_cast<u16>(r ^ (1u << e));
  }
  return r;
}

u8 INT_TileExitOpen(i8 direction, i32 sweepState, i32 tile, u8 element, u8 moveClass) {
  // Off the map counts as open, so callers that care about the map's edge have to test for it
  // themselves.
  if (!OnMap(tile)) return 1;
  i32 d2 = direction;
  // A leaning sweep state brings in a second direction, and then both must be unblocked. With any
  // other state d2 equals direction and the second test changes nothing.
  if (sweepState == 0) d2 = Turn(direction, 0);
  else if (sweepState == 2) d2 = Turn(direction, 1);
  const MapTile& t = g_mapTiles[tile];
  const u8 mask = IsVehicleClass(moveClass) ? t.vehicleExitBlocked[moveClass] : t.soldierExitBlocked;
  if (!Blocked(mask, direction) && !Blocked(mask, d2)) return 1;
  // Standing on the edge itself, the mover is past what the bit holds back.
  if (element != 255 && (Map_IsEdgeCellFacing(direction, element) || Map_IsEdgeCellFacing(d2, element)))
    return 1;
  // A blocked bit is final for vehicles and for straight directions. Only a soldier going
  // diagonally may still get round the corner.
  if (IsVehicleClass(moveClass) || !IsDiagonal(direction)) return 0;
  if (INT_DiagonalDetourOpen(direction, tile, 255)) return 1;
  return IsDiagonal(d2) ? INT_DiagonalDetourOpen(static_cast<i8>(d2), tile, 255) : 0;
}

u8 INT_DiagonalDetourOpen(i8 direction, i32 tile, u8 element) {
  if (!OnMap(tile) || element != 255) return 0;
  const MapTile& t = g_mapTiles[tile];
  if (IsDiagonal(direction)) {
    // The two elements beside the corner of each diagonal; toward direction 1 both 2 and 7 must be
    // passable on foot. The rows of straight directions are fillers that the test above keeps from
    // being read.
    static const u8 kFlanks[8][2] = {{0, 0}, {2, 7}, {0, 0}, {11, 14}, {0, 0}, {13, 8}, {0, 0}, {4, 1}};
    for (const u8 e : kFlanks[direction]) {
      const ElementType* type = TypeOfElement(t, e);
      if (!type || type->soldierMove[0] == 0) return 0;
    }
  }
  // For a diagonal these are the straight directions on either side. INT_TileExitOpen returns
  // before its detour branch for a straight direction, which keeps the two functions from calling
  // each other without end.
  const i32 a = Turn(direction, 0);
  const i32 b = Turn(direction, 1);
  if (!INT_TileExitOpen(static_cast<i8>(a), kNoState, tile, 5, kSoldierClass) ||
      !INT_TileExitOpen(static_cast<i8>(b), kNoState, tile, 5, kSoldierClass))
    return 0;
  i32 na = tile;
  // The neighbour on this side must be open back toward the tile and onward to the diagonal one.
  // If there is no neighbour here the test is passed over, whereas a missing neighbour on the
  // other side closes the detour.
  if (Map_StepPosition(static_cast<i8>(a), &na, nullptr, 0) == 1 &&
      (!INT_TileExitOpen(static_cast<i8>(Map_OppositeDirection(a)), kNoState, na, 5, kSoldierClass) ||
       !INT_TileExitOpen(static_cast<i8>(b), kNoState, na, 5, kSoldierClass)))
    return 0;
  i32 nb = tile;
  if (Map_StepPosition(static_cast<i8>(b), &nb, nullptr, 0) != 1) return 0;
  if (!INT_TileExitOpen(static_cast<i8>(Map_OppositeDirection(b)), kNoState, nb, 5, kSoldierClass) ||
      !INT_TileExitOpen(static_cast<i8>(a), kNoState, nb, 5, kSoldierClass))
    return 0;
  return 1;
}

i32 INT_PathStepCost(u8 teamClass, i32 tileA, i32 tileB, u8 elementA, u8 elementB) {
  return static_cast<i32>(WalkStep(false, teamClass, tileA, tileB, elementA, elementB));
}

u32 INT_PathStepCostFine(u8 teamClass, i32 tileA, i32 tileB, u8 elementA, u8 elementB) {
  return WalkStep(true, teamClass, tileA, tileB, elementA, elementB);
}

namespace {

// The tile's value and the better one of its neighbour toward the direction; vehicle
// cover is shared out over the first tile's obstacles.
u32 TileLevel(u8 teamClass, i32 tile, i8 direction, bool cover) {
  if (!OnMap(tile)) return 0;
  const i32 k = TargetIndex(teamClass);
  const MapTile& first = g_mapTiles[tile];
  auto value = [&](const MapTile& t) {
    if (!cover) return t.defence[k];
    // The divisor comes from the first tile even when the neighbour is valued: a cover of 60 with
    // a value27Sum of 2 counts as 60 / 3 = 20. The added 1 avoids a division by zero on a clear
    // tile.
    return k == 2 ? t.cover[2] / (first.value27Sum + 1) : t.cover[k];
  };
  i32 v = value(first);
  if (direction >= 0 && direction <= 7) {
    i32 next = tile;
    Map_StepPosition(direction, &next, nullptr, 0);
    if (OnMap(next)) v = std::max(v, value(g_mapTiles[next]));
  }
  // Mines cut the result to a quarter after the better tile is chosen, so good cover next door
  // does not make up for a mined tile.
  if (first.mined == 1) v /= 4;
  return INT_TraitToLevel(v);
}

}  // namespace

u32 INT_TileCoverLevel(u8 teamClass, i32 tile, i8 direction) {
  return TileLevel(teamClass, tile, direction, true);
}

u32 INT_TileDefenceLevel(u8 teamClass, i32 tile, i8 direction) {
  return TileLevel(teamClass, tile, direction, false);
}

// -1 means off the map or no building; the level is meaningful only while buildingCode is set.
i32 INT_TileBuilding(i32 tile) {
  if (!OnMap(tile) || g_mapTiles[tile].buildingCode == 0) return -1;
  return g_mapTiles[tile].buildingLevel;
}

bool INT_IsBridgeTile(i32 tile) {
  if (!OnMap(tile)) return false;
  i32 bridged = 0;
  for (i32 e = 0; e < 16; ++e) {
    const ElementType* type = TypeOfElement(g_mapTiles[tile], e);
    if (type && (type->flags & kBridgeFlag)) ++bridged;
  }
  // At least half of the sixteen elements must carry the flag, so a tile that a bridge merely
  // touches does not count.
  return bridged >= 8;
}

u32 INT_FirepowerLevelAt(Team* firer, u8 firerClass, i32 firerTile, Team* target,
                         u8 targetClass, i32 targetTile) {
  // Without a firing team the result is an estimate from classes and ground. A defence of 10 at
  // distance 100 gives v = 10 + 20 = 30 and rates 98; an armoured firer halves the defence to 5
  // and rates 103. The cap of 128 keeps the rated value from going below 0.
  if (!firer) {
    i32 none = kNoState;
    const u8 dir = Map_DirectionToPosition(targetTile, 5, firerTile, 5, &none);
    i32 d = static_cast<i32>(INT_TileDefenceLevel(targetClass, targetTile, static_cast<i8>(dir)));
    if (IsArmouredClass(firerClass)) d /= 2;
    const i32 v = std::min(128, d + Map_PositionDistance(firerTile, 5, targetTile, 5, 0) / 5);
    return INT_TraitToLevel(128 - v);
  }
  // With a firer but no target team, each member adds his best firepower at this range against the
  // kind of target, 1 for armoured classes and 0 for the rest.
  if (!target) {
    const i32 range = Map_PositionDistance(firerTile, 5, targetTile, 5, 1);
    const i32 kind = IsArmouredClass(targetClass) ? 1 : 0;
    i32 sum = 0;
    u8 cursor = 0;
    while (Soldier* s = TAI_NextTeamMember(firer, &cursor)) sum += SOL_BestFirepowerAt(s, range, kind);
    return INT_TraitToLevel(sum);
  }
  return INT_TraitToLevel(TAI_FireEffectAt(firer, static_cast<u32>(firerTile), target,
                                           static_cast<u32>(targetTile)));
}

// Batch form of INT_FirepowerLevelAt without a target team. Weapons are gathered once per member,
// and tiles at equal range share one result. levels needs room for count entries and stays
// untouched on bad arguments.
void INT_FirepowerLevelsAt(Team* firer, u8 firerClass, i32 firerTile, u8 targetClass,
                           const i32* targetTiles, i32 count, u32* levels) {
  if (!targetTiles || !levels || count <= 0) return;
  if (!firer) {
    for (i32 i = 0; i < count; ++i)
      levels[i] = INT_FirepowerLevelAt(nullptr, firerClass, firerTile, nullptr, targetClass,
                                       targetTiles[i]);
    return;
  }
  struct Member {
    Soldier* soldier;
    ReadyWeapon ready[kReadyWeaponsMax];
    i32 readyCount;
  };
  std::vector<Member> members;
  u8 cursor = 0;
  while (Soldier* s = TAI_NextTeamMember(firer, &cursor)) {
    Member& m = members.emplace_back();
    m.soldier = s;
    m.readyCount = SOL_ReadyWeapons(s, m.ready);
  }
  const i32 kind = IsArmouredClass(targetClass) ? 1 : 0;
  // Only the range changes from tile to tile, and many tiles share one.
  std::vector<i32> ranges(static_cast<size_t>(count));
  i32 longest = 0;
  for (i32 i = 0; i < count; ++i) {
    ranges[static_cast<size_t>(i)] = Map_PositionDistance(firerTile, 5, targetTiles[i], 5, 1);
    longest = std::max(longest, ranges[static_cast<size_t>(i)]);
  }
  constexpr u32 kUnknown = 0xFFFFFFFFu;
  // longest starts at 0, so there is at least one entry and each range from 0 up has its own slot.
  std::vector<u32> byRange(static_cast<size_t>(longest) + 1, kUnknown);
  for (i32 i = 0; i < count; ++i) {
    const i32 range = ranges[static_cast<size_t>(i)];
    u32& level = byRange[static_cast<size_t>(range < 0 ? 0 : range)];
    // A negative range borrows slot 0 only to have something to refer to; it is computed apart and
    // never stored. For ranges 40, 40 and -1 the members are summed twice, once for both 40s and
    // once for the -1.
    if (range < 0 || level == kUnknown) {
      i32 sum = 0;
      for (const Member& m : members)
        sum += SOL_BestOfReadyWeaponsAt(m.soldier, m.ready, m.readyCount, range, kind);
      if (range < 0) {
        levels[i] = INT_TraitToLevel(sum);
        continue;
      }
      level = INT_TraitToLevel(sum);
    }
    levels[i] = level;
  }
}
