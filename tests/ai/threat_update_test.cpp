// The cells' threat update asks each unit's fire for many cells at once; here it must give
// every cell's threat word bit for bit as the plain loop below (cells outer, units inner,
// one question per cell and kind) does, on seeded worlds of the double whose fire differs
// from tile to tile.
#include "ai/ai_world.h"

#include "core/random.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

constexpr i32 kCellsX = 15, kCellsY = 12;

// ---------------------------------------------------------------------------
// The reference: one cell at a time, the units in list order.

u32 Saturated(i32 v) { return v < 0 ? 0u : v > 127 ? 127u : static_cast<u32>(v); }
u32 Shift(i32 side, i32 kind) { return static_cast<u32>(7 * (side + (kind ? 2 : 0))); }
void Store(u32* w, i32 side, i32 kind, i32 v) {
  *w = (*w & ~(0x7Fu << Shift(side, kind))) | (Saturated(v) << Shift(side, kind));
}
i32 Read(u32 w, i32 side, i32 kind) { return static_cast<i32>((w >> Shift(side, kind)) & 0x7Fu); }

std::vector<u32> ReferenceThreats() {
  std::vector<u32> out;
  for (i32 x = 0; x < g_aiGridWidth; ++x)
    for (i32 y = 0; y < g_aiGridHeight; ++y) {
      const AiCell* cell = Ai_CellAt(x, y);
      AiLocation centre;
      Ai_LocationInitCell(&centre, x, y, -1, 5, nullptr);
      u32 w = cell->threat & 0xF0000000u;
      for (i32 side = 0; side < 2; ++side) {
        Store(&w, side, 0, static_cast<i32>(cell->avgExposure[0]));
        Store(&w, side, 1, static_cast<i32>(cell->avgExposure[1]));
      }
      bool markCounted = false;
      for (const AiUnit* u = g_aiUnits; u; u = u->next) {
        if ((u->side != 0 && u->side != 1) || !u->location) continue;
        const bool mark = !u->isReal;
        if (!mark && !(u->senseFlags & AIS_IN_CONTACT)) continue;
        if (mark && markCounted) continue;
        if (!Ai_CellsSeeEachOther(u->location, &centre, u->isVehicle, 1)) continue;
        i32 f = static_cast<i32>(
            Ai_UnitFirepowerLevel(u, u->taskType, u->location, nullptr, 1, &centre));
        if (u->taskType == 4 && (u->senseFlags & AIS_PRESUMED_MARK)) f = 0;
        if (mark) {
          f /= 2;
          if (f == 0) continue;
          markCounted = true;
        }
        if (Ai_LocationBuilding(u->location) != -1) f /= 2;
        const i32 other = 1 - u->side;
        Store(&w, other, 0, Ai_CombineThreat(f, Read(w, other, 0)));
        const i32 g = static_cast<i32>(
            Ai_UnitFirepowerLevel(u, u->taskType, u->location, nullptr, 12, &centre));
        Store(&w, other, 1, Ai_CombineThreat(g, Read(w, other, 1)));
      }
      if (cell->cellFlags2 & 0x10u) w &= 0xF0000000u;
      out.push_back(w);
    }
  return out;
}

// ---------------------------------------------------------------------------
// Seeded worlds

// Fire that depends on everything asked: the firer's team, both task types and both
// tiles; a quarter of the answers are 0..3, so that a mark's halved fire is often 0.
u32 g_fireSeed = 0;
u32 TileFire(Team* a, u8 typeA, i32 tileA, Team*, u8 typeB, i32 tileB) {
  u32 h = g_fireSeed;
  for (const i32 v : {a ? a->player * 64 + a->index : -1, static_cast<i32>(typeA), tileA,
                      static_cast<i32>(typeB), tileB}) {
    h ^= static_cast<u32>(v) + 0x9E3779B9u + (h << 6) + (h >> 2);
    h *= 0x85EBCA6Bu;
  }
  h ^= h >> 15;
  return (h & 3) == 0 ? (h >> 8) % 4 : (h >> 8) % 128;
}

struct SeededWorld : AiWorld {
  SeededWorld() : AiWorld(3 * kCellsX, 3 * kCellsY) {}
  ~SeededWorld() { Ai_DeleteAllUnits(); }
};

i32 Draw(i32 n) { return static_cast<i32>(Rand_Next() % static_cast<u32>(n)); }

void Populate(SeededWorld& w) {
  // Some building tiles, so that units on them halve their foot fire.
  for (i32 i = 0; i < 40; ++i) w.sim().buildingAt[w.Tile(Draw(3 * kCellsX), Draw(3 * kCellsY))] = 1;
  Ai_ComputeCellData();
  for (i32 x = 0; x < kCellsX; ++x)
    for (i32 y = 0; y < kCellsY; ++y) {
      AiCell* cell = Ai_CellAt(x, y);
      cell->avgExposure[0] = static_cast<u32>(Draw(140));
      cell->avgExposure[1] = static_cast<u32>(Draw(140));
      cell->threat = static_cast<u32>(Draw(16)) << 28 | static_cast<u32>(Draw(1 << 28));
      if (Draw(10) == 0) cell->cellFlags2 |= 0x10u;
    }
  static const u8 kTypes[] = {1, 4, 8, 12, 1, 2};
  const i32 units = 10 + Draw(30);
  for (i32 i = 0; i < units; ++i) {
    const u8 side = static_cast<u8>(Draw(2));
    const u8 type = kTypes[Draw(6)];
    const i32 tx = Draw(3 * kCellsX), ty = Draw(3 * kCellsY);
    AiUnit* u = nullptr;
    if (Draw(4) == 0) {
      AiLocation place;
      Ai_LocationInitCell(&place, tx / 3, ty / 3, -1, 5, nullptr);
      u = Ai_NewUnit("mark", side, side, &place, nullptr, 0, type, 0);
    } else {
      u = w.AddUnitAt(side, tx, ty, type);
      if (Draw(5) != 0) u->senseFlags |= AIS_IN_CONTACT;
    }
    ASSERT_NE(u, nullptr);
    if (Draw(3) == 0) u->senseFlags |= AIS_PRESUMED_MARK;
    for (i32 x = 0; x < kCellsX; ++x)
      for (i32 y = 0; y < kCellsY; ++y) {
        if (Draw(3) == 0) continue;
        AiLocation target;
        Ai_LocationInitCell(&target, x, y, -1, 5, nullptr);
        Ai_SetVisibilityBit(u->location, &target, 1, u->isVehicle ? 1 : 0, 1);
      }
  }
}

std::vector<u32> UpdatedThreats() {
  Ai_UpdateGridOccupancy();
  std::vector<u32> out;
  for (i32 x = 0; x < g_aiGridWidth; ++x)
    for (i32 y = 0; y < g_aiGridHeight; ++y) out.push_back(Ai_CellAt(x, y)->threat);
  return out;
}

TEST(ThreatUpdate, EveryCellsWordEqualsThePlainLoopsOnSeededWorlds) {
  i32 folded = 0;  // cells that some unit's fire changed: the worlds are not idle
  for (u32 seed = 1; seed <= 60; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    SeededWorld w;
    Rand_SetSeed(seed);
    g_fireSeed = seed * 2654435761u;
    ASSERT_NO_FATAL_FAILURE(Populate(w));
    g_aiSim.firepowerLevelAt = TileFire;
    const std::vector<u32> expected = ReferenceThreats();
    for (i32 x = 0, i = 0; x < kCellsX; ++x)
      for (i32 y = 0; y < kCellsY; ++y, ++i) {
        const AiCell* c = Ai_CellAt(x, y);
        u32 start = c->threat & 0xF0000000u;
        for (i32 side = 0; side < 2; ++side) {
          Store(&start, side, 0, static_cast<i32>(c->avgExposure[0]));
          Store(&start, side, 1, static_cast<i32>(c->avgExposure[1]));
        }
        if (!(c->cellFlags2 & 0x10u) && expected[static_cast<size_t>(i)] != start) ++folded;
      }
    ASSERT_EQ(UpdatedThreats(), expected);
  }
  EXPECT_GT(folded, 60 * 20);
}

// Three units of side 1 in contact see one cell of no start threat. Fire 100, 50, 30 in
// list order folds as 100, then 128 - 28 * 78 / 128 = 111, then 128 - 17 * 98 / 128 = 115;
// the other way round (30, 50, 100) it would give 30, 69, then 128 - 59 * 28 / 128 = 116.
TEST(ThreatUpdate, ACellFoldsItsUnitsInListOrder) {
  SeededWorld w;
  static u32 fire[3];
  static Team* teams[3];
  for (i32 i = 0; i < 3; ++i) {
    AiUnit* u = w.AddUnitAt(1, 1 + 3 * i, 1, 1);
    u->senseFlags |= AIS_IN_CONTACT;
    teams[i] = u->team;
    AiLocation target;
    Ai_LocationInitCell(&target, 5, 5, -1, 5, nullptr);
    Ai_SetVisibilityBit(u->location, &target, 1, u->isVehicle ? 1 : 0, 1);
  }
  g_aiSim.firepowerLevelAt = [](Team* a, u8, i32, Team*, u8, i32) -> u32 {
    for (i32 i = 0; i < 3; ++i)
      if (a == teams[i]) return fire[i];
    return 0;
  };
  Ai_CellAt(5, 5)->avgExposure[0] = Ai_CellAt(5, 5)->avgExposure[1] = 0;
  // The list's first unit is the one made last or first: read it, and give the fire in
  // list order.
  std::vector<Team*> order;
  for (const AiUnit* u = g_aiUnits; u; u = u->next) order.push_back(u->team);
  ASSERT_EQ(order.size(), 3u);
  const u32 inListOrder[3] = {100, 50, 30};
  for (i32 i = 0; i < 3; ++i)
    for (i32 j = 0; j < 3; ++j)
      if (order[static_cast<size_t>(j)] == teams[i]) fire[i] = inListOrder[j];
  Ai_UpdateGridOccupancy();
  EXPECT_EQ(Ai_ThreatValue(Ai_CellAt(5, 5), 0, 0), 115u);
  EXPECT_EQ(Ai_ThreatValue(Ai_CellAt(5, 5), 0, 1), 115u);
}

}  // namespace
