// Positions, directions, facings, sweep headings and distances on the battle map.
#include "data/map.h"
#include "data/tables.h"

#include "core/geometry.h"
#include "core/int_helpers.h"
#include "core/traits.h"

#include <array>
#include <cmath>
#include <cstdlib>

// Column and row offsets by direction, clockwise from north, with rows growing southwards.
// Direction d and d + 4 are opposites, and the callers index this with 0 to 7 only.
i32 g_compassOffsets[8][2] = {{0, -1}, {1, -1}, {1, 0},  {1, 1},
                              {0, 1},  {-1, 1}, {-1, 0}, {-1, -1}};

namespace {

// A tile holds 4 by 4 elements numbered row by row. Any number outside 0 to 15 stands for the tile
// as a whole and becomes element 5, at column 1, row 1.
i32 ElementOrCentre(i8 element) { return element < 0 || element > 15 ? 5 : element; }

bool OnMap(i32 tile) { return tile >= 0 && tile < g_mapTileCount; }

// Element coordinates of a position.
void ElementXY(i32 tile, i8 element, i32* x, i32* y) {
  // Coordinates count elements across the whole map. On a map 30 tiles wide, tile 65 with element
  // 6 is tile column 5, row 2, which gives x = 20 + 2 = 22 and y = 8 + 1 = 9.
  const i32 e = ElementOrCentre(element);
  *x = (tile % g_mapWidth) * 4 + e % 4;
  *y = (tile / g_mapWidth) * 4 + e / 4;
}

// One level counts as 12 height units on top of the element's ground height, and the sum is cut to
// its low byte: level 2 with ground 5 gives 29. The tile is not checked here, so callers test
// OnMap first.
i32 HeightAt(i32 tile, i8 element) {
  const i32 e = ElementOrCentre(element);
  const MapTile& t = g_mapTiles[tile];
  return (12 * g_elementTypes[t.elementIds[e]].level + t.groundHeight[e]) & 255;
}

// A coarse step moves a whole tile, a fine step one element. At the map's edge it returns false
// and leaves tile and element as they were; the other three steps keep the same rule.
bool StepNorth(i32* tile, u8* element, bool fine) {
  if (!fine || *element < 4) {
    if (*tile < g_mapWidth) return false;
    *tile -= g_mapWidth;
    // Crossing the border enters the next tile on its far side: from element 2 in the top row to
    // element 14 in the bottom row.
    if (fine) *element = static_cast<u8>(*element + 12);
  } else {
    *element = static_cast<u8>(*element - 4);
  }
  return true;
}

bool StepEast(i32* tile, u8* element, bool fine) {
  if (!fine || *element % 4 == 3) {
    if (*tile % g_mapWidth == g_mapWidth - 1) return false;
    *tile += 1;
    if (fine) *element = static_cast<u8>(*element - 3);
  } else {
    *element = static_cast<u8>(*element + 1);
  }
  return true;
}

bool StepSouth(i32* tile, u8* element, bool fine) {
  if (!fine || *element >= 12) {
    if (*tile >= g_mapTileCount - g_mapWidth) return false;
    *tile += g_mapWidth;
    if (fine) *element = static_cast<u8>(*element - 12);
  } else {
    *element = static_cast<u8>(*element + 4);
  }
  return true;
}

bool StepWest(i32* tile, u8* element, bool fine) {
  if (!fine || *element % 4 == 0) {
    if (*tile % g_mapWidth == 0) return false;
    *tile -= 1;
    if (fine) *element = static_cast<u8>(*element + 3);
  } else {
    *element = static_cast<u8>(*element - 1);
  }
  return true;
}

// States 0, 1 and 2 split a direction into its anticlockwise edge, middle and clockwise edge. Any
// other value means a plain direction without a sweep.
bool HasState(i32 state) { return state >= 0 && state <= 2; }
// The remainder of a negative number is negative in C++, so 8 is added before the second
// remainder: -1 becomes 7.
i32 Wrap8(i32 d) { return (d % 8 + 8) % 8; }

}  // namespace

// Returns 1 for a completed step, -1 for a bad direction or a step off the map, and 0 for
// direction 9. Directions -1 and 8 mean staying put and also return 1.
i32 Map_StepPosition(i8 direction, i32* tile, u8* element, i32 resolution) {
  if (direction == -1 || direction == 8) return 1;
  if (direction == 9) return 0;
  if (direction < -1 || direction > 9) return -1;
  const bool fine = resolution != 0;
  i32 t = *tile;
  u8 e = element ? *element : 0;
  bool ok = true;
  switch (direction) {
    case 0: ok = StepNorth(&t, &e, fine); break;
    // Both halves of a diagonal are tried even if the first fails. Going north-east from the top
    // row therefore still moves east, and that position is written back although the result is -1.
    case 1: ok = StepNorth(&t, &e, fine); ok = StepEast(&t, &e, fine) && ok; break;
    case 2: ok = StepEast(&t, &e, fine); break;
    case 3: ok = StepEast(&t, &e, fine); ok = StepSouth(&t, &e, fine) && ok; break;
    case 4: ok = StepSouth(&t, &e, fine); break;
    case 5: ok = StepSouth(&t, &e, fine); ok = StepWest(&t, &e, fine) && ok; break;
    case 6: ok = StepWest(&t, &e, fine); break;
    default: ok = StepWest(&t, &e, fine); ok = StepNorth(&t, &e, fine) && ok; break;
  }
  *tile = t;
  if (fine && element) *element = e;
  return ok ? 1 : -1;
}

i32 Map_ClampColumn(i32 x, i32 dx, u8* clamped) {
  i32 v = x + dx;
  *clamped = 0;
  if (v < 0) v = 0, *clamped = 1;
  if (v > g_mapWidth - 1) v = g_mapWidth - 1, *clamped = 1;
  return v;
}

i32 Map_ClampRow(i32 y, i32 dy, u8* clamped) {
  i32 v = y + dy;
  *clamped = 0;
  if (v < 0) v = 0, *clamped = 1;
  if (v > g_mapHeight - 1) v = g_mapHeight - 1, *clamped = 1;
  return v;
}

// Tells whether an element lies on the tile's side facing the direction. For a diagonal only the
// corner element counts, so direction 1 accepts element 3 alone.
bool Map_IsEdgeCellFacing(i32 direction, i32 element) {
  switch (direction) {
    case 0: return element >= 0 && element <= 3;
    case 1: return element == 3;
    case 2: return element % 4 == 3;
    case 3: return element == 15;
    case 4: return element >= 12 && element <= 15;
    case 5: return element == 12;
    case 6: return element % 4 == 0;
    case 7: return element == 0;
    default: return false;
  }
}

// Approximates the distance as the longer side plus half the shorter, with two units to an
// element. Offsets of 3 and 4 elements give 6 and 8, so the result is 8 + 3 = 11. A tile off the
// map gives 0, the same as no distance.
i16 Map_PositionDistance(i32 tileA, i8 elementA, i32 tileB, i8 elementB, u8 withHeight) {
  if (!OnMap(tileA) || !OnMap(tileB)) return 0;
  i32 xA, yA, xB, yB;
  ElementXY(tileA, elementA, &xA, &yA);
  ElementXY(tileB, elementB, &xB, &yB);
  const i32 dx = std::abs(2 * (xA - xB));
  const i32 dy = std::abs(2 * (yA - yB));
  const i32 h = withHeight ? std::abs(HeightAt(tileA, elementA) - HeightAt(tileB, elementB)) / 4 : 0;
  return static_cast<i16>((dx > dy ? dx : dy) + (dx < dy ? dx : dy) / 2 + h);
}

// The straight-line counterpart of Map_PositionDistance: offsets of 3 and 4 elements give 10 here,
// rounded to the nearest unit. Height differences are halved rather than quartered, so the two
// results are not interchangeable.
i16 Map_Distance3D(i32 tileA, i8 elementA, i32 tileB, i8 elementB, u8 withHeight) {
  if (!OnMap(tileA) || !OnMap(tileB)) return 0;
  i32 xA, yA, xB, yB;
  ElementXY(tileA, elementA, &xA, &yA);
  ElementXY(tileB, elementB, &xB, &yB);
  const double dx = 2 * (xA - xB);
  const double dy = 2 * (yA - yB);
  const double hz =
      withHeight ? std::abs(HeightAt(tileA, elementA) - HeightAt(tileB, elementB)) / 2 : 0;
  return static_cast<i16>(std::sqrt(dx * dx + dy * dy + hz * hz) + 0.5);
}

double Map_FineDistance(i32 tileA, i8 elementA, i8 fxA, i8 fyA, i32 tileB, i8 elementB, i8 fxB,
                        i8 fyB, u8 withHeight) {
  if (!OnMap(tileA) || !OnMap(tileB)) return 0;
  i32 xA, yA, xB, yB;
  ElementXY(tileA, elementA, &xA, &yA);
  ElementXY(tileB, elementB, &xB, &yB);
  // A fine offset is a tenth of an element, hence 0.2 where an element counts 2. The result keeps
  // the scale of Map_Distance3D but is not rounded.
  const double dx = (2 * xA + 0.2 * fxA) - (2 * xB + 0.2 * fxB);
  const double dy = (2 * yA + 0.2 * fyA) - (2 * yB + 0.2 * fyB);
  const double hz =
      withHeight ? std::abs(HeightAt(tileA, elementA) - HeightAt(tileB, elementB)) / 2 : 0;
  return std::sqrt(dx * dx + dy * dy + hz * hz);
}

i32 Map_FacingToPosition(i32 tileA, i8 elementA, i8 fxA, i8 fyA, i32 tileB, i8 elementB, i8 fxB,
                         i8 fyB) {
  i32 xA, yA, xB, yB;
  ElementXY(tileA, elementA, &xA, &yA);
  ElementXY(tileB, elementB, &xB, &yB);
  // Scaling by ten turns elements into tenths, so the fine offsets can be added as whole numbers.
  return Geom_Direction128((10 * xB + fxB) - (10 * xA + fxA), (10 * yB + fyB) - (10 * yA + fyA));
}

namespace {

// Declared ahead because the table below is filled by calling it.
u8 DirectionOf(i32 dx, i32 dy, i32* state);

// The direction, and a sweep's state after it, depend on the offset alone (a sweep starts
// from its middle state whatever it was): near offsets, which the searches round a place
// and the step walks ask for again and again, are worked out once.
constexpr i32 kNearOffset = 15;
constexpr i32 kNearSide = 2 * kNearOffset + 1;

struct NearAnswer {
  u8 direction;
  i8 state;
};

// The table has two halves of 31 by 31 answers, plain directions first and sweeps second. Offset
// (2, -1) with a sweep reads entry (31 - 1 + 15) * 31 + 2 + 15 = 1412. It is filled on the first
// call, and both offsets must lie within -15 to 15.
NearAnswer NearDirection(i32 dx, i32 dy, bool sweep) {
  static const auto table = [] {
    std::array<NearAnswer, 2 * kNearSide * kNearSide> t{};
    for (i32 w = 0; w < 2; ++w)
      for (i32 y = -kNearOffset; y <= kNearOffset; ++y)
        for (i32 x = -kNearOffset; x <= kNearOffset; ++x) {
          // Any state from 0 to 2 would do for the sweep half, since DirectionOf resets it to 1;
          // -1 asks for the plain answer.
          i32 state = w ? 1 : -1;
          const u8 d = DirectionOf(x, y, &state);
          t[static_cast<size_t>((w * kNearSide + y + kNearOffset) * kNearSide + x + kNearOffset)] =
              {d, static_cast<i8>(state)};
        }
    return t;
  }();
  return table[static_cast<size_t>(((sweep ? kNearSide : 0) + dy + kNearOffset) * kNearSide + dx +
                                    kNearOffset)];
}

}  // namespace

// The state works both ways: 0 to 2 on entry asks for a sweep heading and is replaced by the
// resulting state, while any other value asks for a plain direction and is left alone.
u8 Map_DirectionToPosition(i32 tileA, i8 elementA, i32 tileB, i8 elementB, i32* state) {
  i32 xA, yA, xB, yB;
  ElementXY(tileA, elementA, &xA, &yA);
  ElementXY(tileB, elementB, &xB, &yB);
  const i32 dx = xB - xA;
  const i32 dy = yB - yA;
  if (std::abs(dx) > kNearOffset || std::abs(dy) > kNearOffset) return DirectionOf(dx, dy, state);
  const bool sweep = HasState(*state);
  const NearAnswer a = NearDirection(dx, dy, sweep);
  if (sweep) *state = a.state;
  return a.direction;
}

namespace {

u8 DirectionOf(i32 dx, i32 dy, i32* state) {
  const bool sweep = HasState(*state);
  // Set before the early returns, so that the exact axes and diagonals below report the middle
  // state. Direction 8 means both places are the same.
  if (sweep) *state = 1;
  if (dx == 0 && dy == 0) return 8;
  if (dx == 0) return dy < 0 ? 0 : 4;
  if (dy == 0) return dx > 0 ? 2 : 6;
  if (dx == -dy && dx > 0) return 1;
  if (dx == dy && dx > 0) return 3;
  if (-dx == dy && dy > 0) return 5;
  if (dx == dy && dx < 0) return 7;

  // Adding 157 makes the angle grow from 0 at north to about 314 at south on either side, so the
  // sign of dx has to tell which way round to walk.
  const i32 a = INT_ArcSin100(dy, INT_ISqrt(dx * dx + dy * dy)) + 157;
  const u8 clockwise = dx >= 0 ? 1 : 0;
  i32 direction = 0;
  i32 local = sweep ? 1 : -1;
  const i32 stepSize = sweep ? 39 : 79;
  // Walks from north one sector at a time until the angle is covered. A plain angle of 100 passes
  // only threshold 39 and gives direction 1, or 7 on the west side. Sweep sectors are half as
  // wide: 100 passes 19, 58 and 97 and ends at direction 1, state 2.
  for (i32 threshold = sweep ? 19 : 39; a > threshold; threshold += stepSize)
    direction = Map_NextSweepDirection(direction, &local, clockwise);
  if (sweep) {
    // An edge heading can be written in two ways, as state 2 of one direction or state 0 of the
    // next. Past the border between them the nearer direction is named: going clockwise, angle 125
    // ends the walk at direction 1, state 2, and since 125 > 117 it becomes direction 2, state 0.
    static const i32 kBoundary[8] = {38, 117, 196, 275, 315, 275, 196, 117};
    if (!clockwise && local == 0 && a > kBoundary[direction]) {
      direction = Wrap8(direction - 1);
      local = 2;
    } else if (clockwise && local == 2 && a > kBoundary[direction]) {
      direction = Wrap8(direction + 1);
      local = 0;
    }
    *state = local;
  }
  return static_cast<u8>(direction);
}

}  // namespace

i32 Map_FacingToDirection(i32 facing) {
  // Sixteen facings make one direction, and adding 64 rounds to the nearest: 7 gives 0 and 8 gives
  // 1. Facings from 120 up round to 8, which is north again.
  const i32 d = (facing * 8 + 64) / 128;
  return d == 8 ? 0 : d;
}

void Map_PointAlongLine(i32 tileA, i8 elementA, i32 tileB, i8 elementB, i16 k, i32* tile,
                        u8* element) {
  static bool cached = false;
  static i32 cTileA, cTileB;
  static i8 cElementA, cElementB;
  static double startX, startY, stepX, stepY;
  if (!cached || cTileA != tileA || cTileB != tileB || cElementA != elementA ||
      cElementB != elementB) {
    i32 xA, yA, xB, yB;
    ElementXY(tileA, elementA, &xA, &yA);
    ElementXY(tileB, elementB, &xB, &yB);
    const double vx = xB - xA;
    const double vy = yB - yA;
    const double length = std::sqrt(vx * vx + vy * vy);
    // Equal ends have no direction, and dividing by the length would fail. A's place is returned
    // as given, and the cache is dropped because it holds no usable step.
    if (length == 0) {
      cached = false;
      *tile = tileA;
      *element = static_cast<u8>(elementA);
      return;
    }
    cached = true;
    cTileA = tileA, cTileB = tileB, cElementA = elementA, cElementB = elementB;
    startX = xA, startY = yA;
    stepX = 0.5 * vx / length;
    stepY = 0.5 * vy / length;
  }
  // Adding 0.5 before the cast rounds to the nearest element. From x = 4 heading due east, k = 3
  // gives 4 + 1.5 + 0.5 = 6.
  i32 x = static_cast<i32>(startX + k * stepX + 0.5);
  i32 y = static_cast<i32>(startY + k * stepY + 0.5);
  if (x < 0) x = 0;
  if (y < 0) y = 0;
  *tile = (y / 4) * g_mapWidth + x / 4;
  *element = static_cast<u8>((y % 4) * 4 + x % 4);
}

// Works like Map_PointAlongLine, with its own cache, but in tenths of an element and with a
// fractional t. One unit of t is 5 tenths, again half an element, and the result includes fine
// offsets.
void Map_TraceSightSamples(i32 tileA, i8 elementA, i8 fxA, i8 fyA, i32 tileB, i8 elementB,
                           i8 fxB, i8 fyB, float t, i32* tile, u8* element, i8* fx, i8* fy) {
  static bool cached = false;
  static i32 cTileA, cTileB;
  static i8 cElementA, cElementB, cFxA, cFyA, cFxB, cFyB;
  static double startX, startY, unitX, unitY;
  if (!cached || cTileA != tileA || cTileB != tileB || cElementA != elementA ||
      cElementB != elementB || cFxA != fxA || cFyA != fyA || cFxB != fxB || cFyB != fyB) {
    i32 xA, yA, xB, yB;
    ElementXY(tileA, elementA, &xA, &yA);
    ElementXY(tileB, elementB, &xB, &yB);
    const double pxA = 10 * xA + fxA, pyA = 10 * yA + fyA;
    const double vx = (10 * xB + fxB) - pxA;
    const double vy = (10 * yB + fyB) - pyA;
    const double length = std::sqrt(vx * vx + vy * vy);
    if (length == 0) {
      cached = false;
      *tile = tileA;
      *element = static_cast<u8>(elementA);
      *fx = fxA;
      *fy = fyA;
      return;
    }
    cached = true;
    cTileA = tileA, cTileB = tileB, cElementA = elementA, cElementB = elementB;
    cFxA = fxA, cFyA = fyA, cFxB = fxB, cFyB = fyB;
    startX = pxA, startY = pyA;
    unitX = vx / length;
    unitY = vy / length;
  }
  // The point is then split by 40 tenths to a tile and 10 to an element: px = 67 is tile column 1,
  // element column 2 and fine offset 7.
  i32 px = static_cast<i32>(startX + 5.0 * t * unitX + 0.5);
  i32 py = static_cast<i32>(startY + 5.0 * t * unitY + 0.5);
  if (px < 0) px = 0;
  if (py < 0) py = 0;
  *tile = (py / 40) * g_mapWidth + px / 40;
  *element = static_cast<u8>(((py / 10) % 4) * 4 + (px / 10) % 4);
  *fx = static_cast<i8>(px % 10);
  *fy = static_cast<i8>(py % 10);
}

// Directions 8 and 9 are each other's opposite here, and 255 marks an invalid direction.
u8 Map_OppositeDirection(i32 direction) {
  if (direction >= 0 && direction <= 7) return static_cast<u8>(direction + 4 <= 7 ? direction + 4 : direction - 4);
  if (direction == 8) return 9;
  if (direction == 9) return 8;
  return 255;
}

i32 Map_OppositeFacing(i32 facing) {
  if (facing < 0 || facing > 127) return -1;
  return facing + 64 < 128 ? facing + 64 : facing - 64;
}

// Wraps only once, so the facing must be within 0 to 127 and delta no more than 128 either way.
// 120 + 10 becomes 2, and 3 - 5 becomes 126.
i32 Map_AddFacing(i32 facing, i32 delta, u8 add) {
  i32 v = add ? facing + delta : facing - delta;
  if (v < 0)
    v += 128;
  else if (v >= 128)
    v -= 128;
  return v;
}

// Returns 1 when the shorter turn goes through rising facings, otherwise 0. From 120 to 10 the
// difference is 110, more than half a circle, so the turn rises through 127 to 0.
u8 Map_TurnSense(i32 from, i32 to) {
  const i32 d = from - to;
  if (std::abs(d) <= 64) return d <= 0 ? 1 : 0;
  return d > 0 ? 1 : 0;
}

// Turns by a single facing and returns the distance as it was before that turn, so 0 means the
// target was already reached. From 126 towards 2 the result is 4 and the new facing 127.
i16 Map_TurnFacingToward(i32 current, i32 target, u16* newFacing) {
  i32 difference = std::abs(current - target);
  if (difference > 64) difference = 128 - difference;
  if (difference == 0) {
    *newFacing = static_cast<u16>(target);
  } else {
    *newFacing = static_cast<u16>(Map_AddFacing(current, 1, Map_TurnSense(current, target)));
  }
  return static_cast<i16>(difference);
}

i32 Map_NextSweepDirection(i32 direction, i32* state, u8 clockwise) {
  if (direction < 0) return 0;
  if (direction == 8 || direction == 9) return direction;
  if (direction >= 10) return 9;
  if (clockwise) {
    // Leaving state 2 goes to state 1 of the next direction, not 0, because that 0 is the same
    // heading as the 2 just left. A full circle thus takes 16 steps with a state and 8 without.
    if (!HasState(*state))
      ++direction;
    else if (*state == 2)
      ++direction, *state = 1;
    else
      ++*state;
  } else {
    if (!HasState(*state))
      --direction;
    else if (*state == 0)
      --direction, *state = 1;
    else
      --*state;
  }
  return Wrap8(direction);
}

bool Map_SweepSameHeading(i32 dirA, i32 stateA, i32 dirB, i32 stateB) {
  // A missing state is treated as the middle one when the directions are equal.
  const i32 a = HasState(stateA) ? stateA : -1;
  const i32 b = HasState(stateB) ? stateB : -1;
  if (dirA == dirB && (a == b || (a == -1 && b == 1) || (a == 1 && b == -1))) return true;
  if (dirA < 0 || dirA > 7 || dirB < 0 || dirB > 7) return false;
  // Neighbouring directions share the heading on their common edge: direction 1, state 2 equals
  // direction 2, state 0.
  if (a == 2 && b == 0 && dirB == Wrap8(dirA + 1)) return true;
  if (a == 0 && b == 2 && dirB == Wrap8(dirA - 1)) return true;
  return false;
}

bool Map_SweepNear(i32 dirA, i32 stateA, i32 dirB, i32 stateB) {
  if (Map_SweepSameHeading(dirA, stateA, dirB, stateB)) return true;
  // Steps with states are half as wide, so two of them cover the same angle as one plain step.
  const i32 steps = HasState(stateA) && HasState(stateB) ? 2 : 1;
  for (u8 clockwise = 0; clockwise < 2; ++clockwise) {
    i32 d = dirA;
    i32 s = stateA;
    for (i32 i = 0; i < steps; ++i) {
      d = Map_NextSweepDirection(d, &s, clockwise);
      if (Map_SweepSameHeading(d, s, dirB, stateB)) return true;
    }
  }
  return false;
}

// Tells whether B lies within the half circle clockwise of A, both ends included. Starting from
// the middle state makes the eight steps half directions, which add up to four whole ones.
bool Map_SweepReached(i32 dirA, i32 stateA, i32 dirB, i32 stateB) {
  i32 d = dirA;
  i32 s = stateA == -1 ? 1 : stateA;
  for (i32 i = 0; i <= 8; ++i) {
    if (Map_SweepSameHeading(d, s, dirB, stateB)) return true;
    d = Map_NextSweepDirection(d, &s, 1);
  }
  return false;
}

u16 Map_SweepStepsBetween(i32 dirA, i32 stateA, i32 dirB, i32 stateB, u8* firstDirection,
                          i32* firstState) {
  *firstDirection = static_cast<u8>(dirA);
  *firstState = stateA;
  if (dirA < 0 || dirA > 7 || dirB < 0 || dirB > 7) return 0;
  // The shorter way round is chosen here; an exactly opposite heading counts as reached, so it
  // goes clockwise. From plain direction 0 to 6 the walk goes back through 7, giving a count of 2
  // and a first direction of 7.
  const u8 clockwise = Map_SweepReached(dirA, stateA, dirB, stateB) ? 1 : 0;
  i32 s = stateA;
  // The walk must move in steps that can land on B: whole directions if B has no state, otherwise
  // half steps, starting from the middle if A has none.
  if (!HasState(stateB))
    s = -1;
  else if (!HasState(stateA))
    s = 1;
  i32 d = dirA;
  if (Map_SweepSameHeading(d, s, dirB, stateB)) return 0;
  u16 count = 0;
  while (count < 10) {
    d = Map_NextSweepDirection(d, &s, clockwise);
    ++count;
    if (count == 1) {
      *firstDirection = static_cast<u8>(d);
      *firstState = s;
    }
    if (Map_SweepSameHeading(d, s, dirB, stateB)) break;
  }
  return count;
}

// An edge state also sets the bit of the neighbour sharing that edge: direction 0 with state 0
// sets bits 0 and 7, which is 129.
u8 Map_DirectionMask(i32 direction, i32 state) {
  if (direction < 0 || direction >= 8) return 0;
  u32 mask = 1u << direction;
  if (state == 0) mask |= 1u << Wrap8(direction - 1);
  if (state == 2) mask |= 1u << Wrap8(direction + 1);
  return static_cast<u8>(mask);
}

i32 Map_DirectionFromMask(u8 mask, i32 side) {
  if (mask == 0) return -1;
  // A full mask favours no direction, so the answer is the other side's entry of
  // g_homeEdgeDirection.
  if (mask == 255) return side == 0 ? g_homeEdgeDirection[1] : g_homeEdgeDirection[0];
  i32 first = 0;
  while (mask & (1u << first)) ++first;
  u32 work = mask;
  i32 start = first;
  i32 run = 0;
  // The walk goes once round the circle and ends on the first set bit itself. With only bit 2 set,
  // start has moved on to 1 by then and run becomes 1, so the result is 1 + 1 + 0 = 2.
  for (i32 i = 1; i <= 8; ++i) {
    const i32 bit = (first + i) & 7;
    if (mask & (1u << bit)) {
      work &= ~(1u << bit);
      ++run;
      continue;
    }
    if (run > 0) {
      if (work == 0 || run > 1) break;
      run = 0;  // a lone bit while others remain is passed over
    }
    start = bit;
  }
  return (start + 1 + run / 2) & 7;
}

i32 Map_StepMTile(i32 direction, i32 mTile) {
  if (direction == 255) return mTile;
  if (direction < 0 || direction > 7) return -1;
  // An MTile is 3 by 3 tiles. Columns or rows left over when the map's size is not a multiple of
  // three belong to no MTile.
  const i32 mw = g_mapWidth / 3;
  const i32 mh = g_mapHeight / 3;
  if (mw <= 0) return -1;
  const i32 column = mTile % mw + g_compassOffsets[direction][0];
  const i32 row = mTile / mw + g_compassOffsets[direction][1];
  if (column < 0 || column >= mw || row < 0 || row >= mh) return -1;
  return row * mw + column;
}

// Starts from the MTile's middle tile; cells 0 to 7 are its neighbours by direction, and any other
// value means the middle. MTile column 2, row 1, cell 3 is tile column 8, row 5, which is tile 158
// on a map 30 wide.
i32 Map_MTileCellToTile(i32 mColumn, i32 mRow, i32 cell) {
  i32 column = mColumn * 3 + 1;
  i32 row = mRow * 3 + 1;
  if (cell >= 0 && cell <= 7) {
    column += g_compassOffsets[cell][0];
    row += g_compassOffsets[cell][1];
  }
  return row * g_mapWidth + column;
}

// The inverse of Map_MTileCellToTile: 0 to 7 for the outer cells, 255 for the middle and 8 for a
// tile in no MTile. The 255 matches the value Map_StepMTile takes as staying put.
u8 Map_TileToMTileSub(i32 tile) {
  if (g_mapWidth <= 0) return 8;
  const i32 column = tile % g_mapWidth;
  const i32 row = tile / g_mapWidth;
  const i32 mColumn = column / 3;
  const i32 mRow = row / 3;
  if (mColumn >= g_mapWidth / 3 || mRow >= g_mapHeight / 3) return 8;
  if (Map_MTileCellToTile(mColumn, mRow, -1) == tile) return 255;
  for (i32 d = 0; d < 8; ++d)
    if (Map_MTileCellToTile(mColumn, mRow, d) == tile) return static_cast<u8>(d);
  return 8;
}
