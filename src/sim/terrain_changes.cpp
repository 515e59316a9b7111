// Terrain changes: blasts, tracks, fire and smoke converting map elements, with the timed
// events the battle view shows and the map-change log that repeats them.
#include "sim/sim_local.h"

#include "data/data.h"
#include "net/net.h"

namespace {

// Turns one hit on a map element into a possible element conversion, an effect spot and an entry
// in the timed event table. INT_ChangeTerrain claims the first free slot, picks the new element
// from the type's burn, rubble or crush target, and gives the slot back when there is nothing to
// show. The table has to go through INT_ResetTimedTerrainEvents first, because a slot counts as
// free only when its tile is kFreeEvent, and a zeroed slot reads as tile 0 in use.
constexpr u32 kFreeEvent = 0xFFFFFFFFu;
constexpr i8 kCrater = 1;
constexpr i8 kSplash = 2;
constexpr i8 kWood = 3;
constexpr i8 kStone = 4;
constexpr i8 kBrick = 5;
// An ammoType value, not an explode kind: it shares the number 3 with kWood but is compared with a
// different field.
constexpr i8 kSmokeRound = 3;
constexpr u8 kBurning = 16;
constexpr u8 kFireSpot = 1;
constexpr u8 kSmokeSpot = 0;
constexpr u8 kNoVehicleType = 255;
constexpr u8 kNoFacing = 255;

// The rubble each material leaves when a neighbour's blast decides what falls.
constexpr i16 kWoodRubble = 31;
constexpr i16 kStoneRubble = 32;
constexpr i16 kBrickRubble = 49;

bool KnownElement(i32 id) { return g_elementTypes && id >= 0 && id < g_elementTypeCount; }

bool IsRubbleType(i16 id) { return id == kWoodRubble || id == kStoneRubble || id == kBrickRubble; }

// A heavy blast on a roofed crater element takes its material from the neighbours.
i8 KindFromNeighbours(u32 tile, u8 sub, i8 k, bool rubble) {
  for (i8 d = 0; d < 8; ++d) {
    i32 t = static_cast<i32>(tile);
    u8 el = sub;
    if (Map_StepPosition(d, &t, &el, 1) == -1) break;
    const i16 id = g_mapTiles[t].elementIds[el];
    if (!KnownElement(id)) continue;
    const ElementType& n = g_elementTypes[id];
    // In rubble mode one neighbour of a higher kind is enough to return 0, which matches no
    // material, so the caller leaves the element as it is. Otherwise the highest kind wins:
    // starting from 1, neighbours of kinds 3 and 5 give 5, hence brick rubble.
    if (rubble) {
      if (n.explode > k) return 0;
    } else if (n.explode != kSplash && n.explode > k && IsRubbleType(n.rubbleTo)) {
      k = n.explode;
    }
  }
  return k;
}

// Trims only the free slots at the end. A free slot between used ones stays below the count until
// INT_ChangeTerrain fills it again.
void LowerEventCount() {
  while (g_timedTerrainEventCount > 0 &&
         g_timedTerrainEvents[g_timedTerrainEventCount - 1].tile == kFreeEvent)
    --g_timedTerrainEventCount;
}

}  // namespace

i32 g_timedTerrainEventCount = 0;

void INT_ResetTimedTerrainEvents() {
  g_timedTerrainEventCount = 0;
  if (!g_timedTerrainEvents) return;
  for (i32 i = 0; i < kTimedTerrainEventCount; ++i) {
    g_timedTerrainEvents[i] = TimedTerrainEvent{};
    g_timedTerrainEvents[i].tile = kFreeEvent;
    g_timedTerrainEvents[i].level = -1;
  }
}

i32 INT_ChangeTerrain(u32 tile, i8 sub, i32 level, i8 ammoType, i32 time, u8 crater, u8 rubble,
                      u8 crush, u8 smokeByte, u8 fire, u8 record, u8 extra) {
  // The place comes from blasts, vehicles and replayed logs: one off this map changes nothing.
  if (!g_timedTerrainEvents || !g_mapTiles || tile >= static_cast<u32>(g_mapTileCount) ||
      sub < 0 || sub > 15)
    return -1;
  const u8 element = static_cast<u8>(sub);
  // A reference into the map, so the assignment further down changes the tile itself; the old id
  // has to be copied to before first.
  i16& elementId = g_mapTiles[tile].elementIds[element];
  if (!KnownElement(elementId)) return -1;

  i32 index = 0;
  while (index < kTimedTerrainEventCount && g_timedTerrainEvents[index].tile != kFreeEvent) ++index;
  // With no free slot the hit is dropped whole: the element isn't converted either.
  if (index == kTimedTerrainEventCount) return -1;

  TimedTerrainEvent& ev = g_timedTerrainEvents[index];
  ev = TimedTerrainEvent{};
  ev.tile = tile;
  ev.subElement = element;
  // Fire without a crater has no blast to show, so its event survives only if the element changes.
  ev.level = (fire == 1 && !crater) ? -1 : level;
  ev.explodeKind = 0;
  ev.crater = crater;
  ev.rubble = rubble;
  ev.crush = crush;
  ev.time = time;
  ev.extra = extra;

  const ElementType& type = g_elementTypes[elementId];
  const i16 before = elementId;
  i8 k = 0;
  if (crush || crater || rubble || fire) k = type.explode;
  if ((crater || rubble) && level >= 2 && type.explode == kCrater && type.overheadCover != 0)
    k = KindFromNeighbours(tile, element, k, rubble != 0);

  i16 after = before;
  // Smoke and fire come before the other causes, and crush comes before crater and rubble. A fire
  // value above 1 enters this branch but converts nothing and keeps the event's level.
  if (ammoType == kSmokeRound || fire) {
    if (fire == 1) {
      if (type.explode != kSplash) {
        if (type.explode == kWood || type.explode == kStone || type.explode == kBrick) {
          ev.explodeKind = static_cast<u8>(type.explode);
          if (type.burnTo != -1) after = type.burnTo;
        }
        // The level argument, not the event's: incendiary fire burns without a crater.
        if (level != -1 && !(g_mapTiles[tile].fire & kBurning))
          Weap_AddEffectSpot(tile, element, static_cast<u32>(level), static_cast<i8>(level + 2), 0,
                             kFireSpot);
      }
    } else if (!fire) {
      // Smoke landing on a splash element shows a level 1 splash and adds no smoke spot. Elsewhere
      // the spot is the whole effect, and level -1 lets the event go.
      if (type.explode == kSplash) {
        ev.explodeKind = kSplash;
        ev.level = 1;
      } else {
        ev.level = -1;
        Weap_AddEffectSpot(tile, element, static_cast<u32>(level), 4, smokeByte, kSmokeSpot);
      }
    }
  } else if ((crater || rubble) && !crush) {
    if (type.rubbleTo != -1) {
      // An unchanged kind uses the type's own rubble; a kind taken from the neighbours uses that
      // material's fixed rubble.
      if (k == type.explode)
        after = type.rubbleTo;
      else if (k == kWood)
        after = kWoodRubble;
      else if (k == kStone)
        after = kStoneRubble;
      else if (k == kBrick)
        after = kBrickRubble;
    }
    ev.explodeKind = static_cast<u8>(k);
  } else if (crush) {
    if (type.crushTo != -1) {
      after = type.crushTo;
      if (k != kCrater) ev.explodeKind = static_cast<u8>(k);
    }
  }
  // A conversion to a type the table does not hold would index past it later.
  if (after != before && KnownElement(after)) elementId = after;
  const bool changed = elementId != before;

  if (record && (ev.level != -1 || changed)) {
    Battle_LogMapChange(tile, element, static_cast<u8>(level), crater, rubble, crush,
                        kNoVehicleType, kNoFacing, -1, nullptr);
    if (changed) Map_RecomputeTile(static_cast<i32>(tile), false, 0);
  }

  // A client also gets -1 and no event, although its element may already be converted, so -1
  // doesn't prove that the map is unchanged.
  if ((ev.level == -1 && !changed) || net_IsClient()) {
    ev.tile = kFreeEvent;
    LowerEventCount();
    return -1;
  }
  if (index >= g_timedTerrainEventCount) g_timedTerrainEventCount = index + 1;
  net_SendExplosion(index);
  return index;
}
