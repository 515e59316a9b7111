// Terrain heights and the terrain line of sight: one sample per element of the line.
#include "data/map.h"

#include "core/int_helpers.h"
#include "core/traits.h"
#include "data/tables.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

// The previous sample of the walk, handed to Map_SightSampleClear; whoever calls that
// outside the walk sets them first.
i32 g_sightPreviousTile = -1;
// 255 fails the previousElement <= 15 test in SampleClear, so until a previous sample is set the
// comparison between neighbouring samples is skipped.
u8 g_sightPreviousElement = 255;
u8 g_sightPreviousHeight = 0;

namespace {

// An element above 15 stands for the whole tile and becomes 5, which is row 1, column 1 of the
// tile's 4 by 4 grid (row = element / 4, column = element % 4).
u8 ElementOrCentre(u8 element) { return element > 15 ? 5 : element; }

const ElementType& TypeAt(i32 tile, u8 element) {
  return g_elementTypes[g_mapTiles[tile].elementIds[element]];
}

// Each level lifts the base by 12: ground 20 at level 2 gives 44. The sum is cut to eight bits,
// and the tile must already be known to be on the map.
u8 BaseAt(i32 tile, u8 element) {
  return static_cast<u8>(g_mapTiles[tile].groundHeight[element] + 12 * TypeAt(tile, element).level);
}

u8 TopAt(i32 tile, u8 element) {
  return static_cast<u8>(BaseAt(tile, element) + TypeAt(tile, element).height);
}

// Flag 16 without a vehicle forces stance 0; failing that, flag 8 forces stance 2. Each stance
// step adds 2 units, and onGround takes back the level's lift that BaseAt added. Ground 10, level
// 1 and stance 2 give 26, or 14 on the ground.
u8 EyeHeight(u32 tile, u8 element, u8 stance, u32 vehicle, u8 onGround) {
  const ElementType& type = TypeAt(static_cast<i32>(tile), element);
  if ((type.flags & 16) && !vehicle)
    stance = 0;
  else if (type.flags & 8)
    stance = 2;
  u8 eye = static_cast<u8>(BaseAt(static_cast<i32>(tile), element) + 2 * stance);
  if (onGround) eye = static_cast<u8>(eye - 12 * type.level);
  return eye;
}

// One sample against the terrain, with the previous sample handed in and the tile and
// element known to be on the map; the walk's hot path and Map_SightSampleClear's body.
bool SampleClear(i32 tile, u8 element, u8 lineHeight, i32* hindrance, i8 mode, i32 previousTile,
                 u8 previousElement, u8 previousHeight) {
  const MapTile& at = g_mapTiles[tile];
  const ElementType& type = g_elementTypes[at.elementIds[element]];
  const u8 base = static_cast<u8>(at.groundHeight[element] + 12 * type.level);
  const u8 top = static_cast<u8>(base + type.height);
  const i32 h = lineHeight;
  // One unit of slack: with a base of 20 a line at 19 still passes and one at 18 is blocked. Mode
  // 1 skips this test.
  if (mode == 0 && h + 1 < base) return false;

  // Between two elements that both carry flags 8 and 64 on the same level, the line may not change
  // from one side of the top to the other. With both tops at 30, going from height 30 to 31
  // blocks, and so does 31 to 30. The range tests come first because the previous sample may be
  // unset.
  if ((type.flags & (8 | 64)) == (8 | 64) && previousTile >= 0 && previousTile < g_mapTileCount &&
      previousElement <= 15) {
    const ElementType& previous = TypeAt(previousTile, previousElement);
    if ((previous.flags & (8 | 64)) == (8 | 64) && type.level == previous.level) {
      const u8 previousTop = TopAt(previousTile, previousElement);
      if (h > top && previousHeight <= previousTop) return false;
      if (h <= top && previousHeight > previousTop) return false;
    }
  }

  // Mode 1 ends here, so samples near either end of the line add no hindrance and ignore fire and
  // vehicles; just flag 2 can block them, at the top height included.
  if (mode == 1) return !(h <= top && (type.flags & 2));

  if (h < top && (type.flags & 1)) return false;
  const i32 fire = (at.fire & 15) * 64;
  // Fire adds nothing once the hindrance is 300 or more, and a result above 300 is set to 310.
  // That passes the walk's 300 mark for a hindered point but stays below the 450 that ends the
  // line.
  if (fire != 0 && *hindrance < 300) {
    *hindrance = COM_ModifyTrait(*hindrance, 2 * fire);
    if (*hindrance > 300) *hindrance = 310;
  }
  // The column depends on how far the line runs above the base. Below the top the value is always
  // applied; at or above it, just while the sum stays under 200, so 60 on top of 150 is left out.
  const i32 v = type.hindrance[Map_HeightStepClass(lineHeight, base)];
  if (v != 0 && (h < top || v + *hindrance < 200)) *hindrance = COM_ModifyTrait(*hindrance, v);
  // A vehicle on the element blocks a low line (the occupancy code 3 of mode 1).
  if (h <= base + 4 && !g_battleSettingUp && (at.vehicleMask >> element) & 1) return false;
  return true;
}

}  // namespace

// The difference is taken in eight bits, so a below b wraps to a large number and lands in class 3
// unless the gap is very wide: 9 against 10 gives 255. Otherwise 0 and 1 give class 0, 2 gives 1,
// 3 and 4 give 2.
i32 Map_HeightStepClass(u8 a, u8 b) {
  const u8 difference = static_cast<u8>(a - b);
  if (difference < 2) return 0;
  if (difference == 2) return 1;
  if (difference <= 4) return 2;
  return 3;
}

// Interpolates from the lower end, so the fraction is cut off toward that end. From 10 up to 30
// over a distance of 16, a point 4 away from A gets 10 + 20 * 4 / 16 = 15.
u8 Map_LineHeightAt(i32 tileA, i8 elementA, u8 heightA, i32 tileB, i8 elementB, u8 heightB,
                    i32 tileP, i8 elementP) {
  // The ends are matched by tile, not by element: every element of A's tile gets heightA.
  if (heightA == heightB || tileP == tileA || tileA == tileB) return heightA;
  if (tileP == tileB) return heightB;
  const i32 lo = heightA < heightB ? heightA : heightB;
  const i32 dAB = Map_PositionDistance(tileA, elementA, tileB, elementB, 0);
  if (dAB == 0) return heightA;
  if (heightA <= heightB)
    return static_cast<u8>(lo + (heightB - lo) * Map_PositionDistance(tileA, elementA, tileP, elementP, 0) / dAB);
  return static_cast<u8>(lo + (heightA - lo) * Map_PositionDistance(tileB, elementB, tileP, elementP, 0) / dAB);
}

// Does the range checks that SampleClear leaves out. It reads the previous-sample globals without
// advancing them, so a caller stepping along a line has to store each sample itself.
bool Map_SightSampleClear(i32 tile, u8 element, u8 lineHeight, i32* hindrance, i8 mode) {
  if (tile < 0 || tile >= g_mapTileCount || element > 15) return false;
  return SampleClear(tile, element, lineHeight, hindrance, mode, g_sightPreviousTile,
                     g_sightPreviousElement, g_sightPreviousHeight);
}

u8 Map_TraceTerrainLine(u32 tileA, u8 elementA, u8 stanceA, u32 vehicleA, u8 onGroundA,
                        u32 tileB, u8 elementB, u8 stanceB, u32 vehicleB, u8 onGroundB,
                        u32* hindrance, u32* hinderedTile, u8* hinderedElement,
                        u32* reachedTile, u8* reachedElement, u32* tiles) {
  // An end given as 255 uses the centre element for the geometry, and the samples inside its tile
  // are passed over further down.
  const bool givenA = elementA != 255;
  const bool givenB = elementB != 255;
  const u8 eA = ElementOrCentre(elementA);
  const u8 eB = ElementOrCentre(elementB);
  const i32 a = static_cast<i32>(tileA);
  const i32 b = static_cast<i32>(tileB);
  i32 tileCount = 0;
  // Slots the walk does not fill keep 0xFFFFFFFF, which marks the end of the list. The caller's
  // array needs room for 127 entries.
  if (tiles)
    for (i32 i = 0; i < 127; ++i) tiles[i] = 0xFFFFFFFFu;
  *hindrance = 0;
  *hinderedTile = tileB;
  *hinderedElement = elementB;
  *reachedTile = tileB;
  *reachedElement = elementB;
  // The outputs are set before this test, so an end off the map returns 0 with no hindrance and
  // both points at B.
  if (a < 0 || a >= g_mapTileCount || b < 0 || b >= g_mapTileCount) return 0;

  const u8 eyeA = EyeHeight(tileA, eA, stanceA, vehicleA, onGroundA);
  const u8 eyeB = EyeHeight(tileB, eB, stanceB, vehicleB, onGroundB);
  const i32 length = Map_Distance3D(a, static_cast<i8>(eA), b, static_cast<i8>(eB), 0);
  i32 state = 1;
  const u8 direction = Map_DirectionToPosition(a, static_cast<i8>(eA), b, static_cast<i8>(eB), &state);
  const i32 vA = static_cast<i32>(vehicleA);
  const i32 vB = static_cast<i32>(vehicleB);
  i32 nearZone, farStart;
  // Samples up to nearZone and from farStart on use mode 1. Without vehicles or onGround the zone
  // is 6 for odd directions, 4 when state is 1 and 5 otherwise; a vehicle value of 1 makes these
  // 9, 6 and 7.
  if (direction % 2 == 1 && direction < 8) {
    nearZone = 3 * vA + 6;
    farStart = length - (3 * vB + 6);
  } else if (state == 1) {
    nearZone = onGroundA + 2 * vA + 4;
    farStart = length - (2 * vB + 4) - onGroundB;
  } else {
    nearZone = (5 * vA + 10) / 2;
    farStart = length - (5 * vB + 10) / 2;
  }

  // The line's points and heights, worked out once per line instead of once per sample:
  // the same double steps as Map_PointAlongLine, the same integer ratio as Map_LineHeightAt.
  const i32 width = g_mapWidth;
  // Element coordinates across the whole map: on a map 10 tiles wide, element 6 of tile 23 is x =
  // 3 * 4 + 2 = 14, y = 2 * 4 + 1 = 9.
  const i32 xA = (a % width) * 4 + eA % 4, yA = (a / width) * 4 + eA / 4;
  const i32 xB = (b % width) * 4 + eB % 4, yB = (b / width) * 4 + eB / 4;
  const double vx = xB - xA;
  const double vy = yB - yA;
  const double span = std::sqrt(vx * vx + vy * vy);
  // Half an element per unit of k, so the walk's step of 2 moves one element. Both ends on one
  // element give span 0, hence the guard.
  const double stepX = span == 0 ? 0 : 0.5 * vx / span;
  const double stepY = span == 0 ? 0 : 0.5 * vy / span;
  const double startX = xA, startY = yA;
  // The longer side plus half the shorter, in half elements: 3 across and 1 down give 6 + 2 / 2 =
  // 7.
  const auto Spread = [](i32 x0, i32 y0, i32 x1, i32 y1) {
    const i32 dx = std::abs(2 * (x0 - x1));
    const i32 dy = std::abs(2 * (y0 - y1));
    return static_cast<i16>((dx > dy ? dx : dy) + (dx < dy ? dx : dy) / 2);
  };
  const i32 dAB = Spread(xA, yA, xB, yB);
  const bool levelLine = eyeA == eyeB || a == b || dAB == 0;
  const i32 lo = eyeA < eyeB ? eyeA : eyeB;
  const bool fromA = eyeA <= eyeB;
  const i32 rise = fromA ? eyeB - lo : eyeA - lo;
  const i32 fromX = fromA ? xA : xB, fromY = fromA ? yA : yB;
  const i32 elementWidth = 4 * width, elementHeight = 4 * g_mapHeight;
  // Division by dAB as a multiply: exact because rise * spread * dAB stays far below 2^40.
  const std::uint64_t reciprocal =
      dAB > 0 ? (std::uint64_t{1} << 40) / static_cast<std::uint64_t>(dAB) + 1 : 0;

  i32 total = 0;
  bool clear = true;
  bool hinderedSet = false;
  bool walked = false;
  i32 lastTile = a, previousTile = a;
  u8 lastElement = eA, previousElement = eA;
  u8 lastHeight = eyeA, previousHeight = eyeA;
  // The points come sixteen at a time, a loop the compiler can run on vectors; a line
  // stopped early wastes at most one batch.
  constexpr i32 kBatch = 16;
  i32 xs[kBatch], ys[kBatch];
  bool reachedB = false;
  // Starting at 2 leaves out A's own element. The computed batch may run past the length, but the
  // inner loop stops at last.
  for (i32 first = 2; first <= length && clear && !reachedB; first += 2 * kBatch) {
    for (i32 j = 0; j < kBatch; ++j) {
      const double step = first + 2 * j;
      const i32 x = static_cast<i32>(startX + step * stepX + 0.5);
      const i32 y = static_cast<i32>(startY + step * stepY + 0.5);
      xs[j] = x < 0 ? 0 : x;
      ys[j] = y < 0 ? 0 : y;
    }
    const i32 last = first + 2 * (kBatch - 1) < length ? first + 2 * (kBatch - 1) : length;
    for (i32 k = first; k <= last && clear; k += 2) {
      walked = true;
      // Moved on before the skips below, so a sample passed over in A's tile still serves as the
      // previous one for the next.
      previousTile = lastTile;
      previousElement = lastElement;
      previousHeight = lastHeight;
      const i32 x = xs[(k - first) >> 1];
      const i32 y = ys[(k - first) >> 1];
      const i32 tile = (y >> 2) * width + (x >> 2);
      const u8 element = static_cast<u8>((y & 3) * 4 + (x & 3));
      u8 h;
      if (levelLine || tile == a) {
        h = eyeA;
      } else if (tile == b) {
        h = eyeB;
      } else if (x < elementWidth && y < elementHeight) {
        // Equals rise * spread / dAB cut to a whole number: rise 20, spread 8 and dAB 32 give 5.
        // The 1 added to the reciprocal keeps exact quotients from coming out one short.
        const std::uint64_t n = static_cast<std::uint64_t>(rise * Spread(fromX, fromY, x, y));
        h = static_cast<u8>(lo + static_cast<i32>((n * reciprocal) >> 40));
      } else {
        h = Map_LineHeightAt(a, static_cast<i8>(eA), eyeA, b, static_cast<i8>(eB), eyeB, tile,
                             static_cast<i8>(element));
      }
      lastTile = tile;
      lastElement = element;
      lastHeight = h;
      if (!givenA && tile == a) continue;
      if (!givenB && tile == b) {
        // The break leaves just the inner loop; reachedB ends the outer one, with clear still true
        // and the reached point still B.
        reachedB = true;
        break;
      }
      // Drops a repeat of the last stored tile, since one tile usually holds several samples.
      if (tiles && tileCount < 127 && (tileCount == 0 || tiles[tileCount - 1] != static_cast<u32>(tile)))
        tiles[tileCount++] = static_cast<u32>(tile);
      const i8 mode = (k <= nearZone || k >= farStart) ? 1 : 0;
      if (tile < 0 || tile >= g_mapTileCount) {
        clear = false;
      } else {
        clear = SampleClear(tile, element, h, &total, mode, previousTile, previousElement,
                            previousHeight);
      }
      // The hindered point is taken before the 450 test, so a line hindered at one sample
      // and blocked by hindrance at a later one keeps the first.
      if (!clear || (total > 300 && !hinderedSet)) {
        hinderedSet = true;
        *hinderedTile = static_cast<u32>(tile);
        *hinderedElement = element;
      }
      if (total > 450) clear = false;
      if (!clear) {
        *reachedTile = static_cast<u32>(tile);
        *reachedElement = element;
      }
    }
  }
  // Map_SightSampleClear goes on from the walk's last previous sample, as if it had been
  // called for every sample.
  if (walked) {
    g_sightPreviousTile = previousTile;
    g_sightPreviousElement = previousElement;
    g_sightPreviousHeight = previousHeight;
  }
  *hindrance = static_cast<u32>(total);
  return clear ? 1 : 0;
}

i32 Map_HeightModifier(u8 eyeHeight, i32 tile, u8 stanceClass, i8 element, i16 distance,
                       i16* ratio) {
  const u8 e = ElementOrCentre(static_cast<u8>(element));
  u8 target = 0;
  if (tile >= 0 && tile < g_mapTileCount) target = static_cast<u8>(BaseAt(tile, e) + 2 * stanceClass);
  // The height difference in tenths per unit of distance, cut toward zero; the 1 added allows a
  // distance of 0. Eye 40, target 16 and distance 59 give 240 / 60 = 4, hence -100.
  const i16 r = static_cast<i16>((eyeHeight - target) * 10 / (distance + 1));
  *ratio = r;
  if (r >= 4) return -100;
  if (r == 3) return -75;
  if (r == 2) return -50;
  if (r >= -1) return 0;
  if (r == -2) return 50;
  if (r == -3) return 75;
  return 100;
}
