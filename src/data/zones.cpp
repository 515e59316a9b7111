// Who holds the battlefield, at the start and the end of a battle: the control grid, the
// holders of the victory locations, the home edges and side zones, the transfer of
// locations at a cohesion collapse, the settling of region control and the force balance
// of old engagements.
#include "data/battle.h"
#include "data/map.h"
#include "data/tables.h"

#include "sim/sim.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr u8 kNobody = 10;
constexpr u8 kNoLocation = 255;
// Words of a result record.
constexpr i32 kResultCounterWords = 7;
constexpr i32 kResultPointsWord = 7;
constexpr i32 kResultCodeWord = 8;
constexpr i32 kResultStartScoreWord = 9;
// The highest word used here is 10, so a result record passed in must have room for at least 11
// words.
constexpr i32 kResultScoreWord = 10;

// The grid is stored column by column, while MTileOf counts row by row. The two indices must not
// be mixed: with 33 regions to a map row, region (2, 1) is MTile 35 but cell 2 * kControlGridRows
// + 1.
i32 Cell(i32 x, i32 y) { return x * kControlGridRows + y; }

// The map's regions that have cells in the grid.
struct Regions {
  i32 columns;
  i32 rows;
  bool On(i32 x, i32 y) const { return x >= 0 && y >= 0 && x < columns && y < rows; }
};

// A region is three tiles wide and three high, and tiles left over at the right and bottom are
// dropped: a width of 100 gives 33 columns. The clamp keeps the loops inside the grid on a map
// larger than it.
Regions RegionsOf(i32 width, i32 height) {
  return {std::clamp(width / 3, 0, kControlGridColumns), std::clamp(height / 3, 0, kControlGridRows)};
}
Regions MapRegions() { return RegionsOf(g_mapWidth, g_mapHeight); }

bool IsSlotSideCode(i32 code) {
  if (!g_gameState) return false;
  for (u32 side : g_gameState->slotSide)
    if (static_cast<i32>(side) == code) return true;
  return false;
}

// With three or more sides a code must be one of the slots' side codes; without a game state no
// code passes then. With fewer sides just 0 and 1 pass.
bool IsValidCode(i32 code) { return g_numSides >= 3 ? IsSlotSideCode(code) : code == 0 || code == 1; }

bool InUse(const VictoryLocation& l) { return l.value > 0; }

// A region of the grid as the map's MTiles number it (the map may be wider than the grid).
i32 MTileOf(const Regions&, i32 x, i32 y) { return y * (g_mapWidth / 3) + x; }

}  // namespace

// Cells inside the map start as held by nobody. A loaded scenario then decides the grid alone by
// its control cells; without one, each location in use marks its own cell with its holder. Cells
// beyond the map's regions are not written.
void Battle_FillControlGrid(u8* grid, MapBlock* mapBlock, u8* holderCodes) {
  // This comes before the null checks, so the forced locations are cleared even when there is no
  // grid to fill.
  if (g_battle) g_battle->forcedLocation[0] = g_battle->forcedLocation[1] = kNoLocation;
  if (!grid || !mapBlock) return;
  const Regions r = RegionsOf(mapBlock->mapWidth, mapBlock->mapHeight);
  for (i32 x = 0; x < r.columns; ++x)
    for (i32 y = 0; y < r.rows; ++y) grid[Cell(x, y)] = kNobody;
  if (g_battleScenario) {
    for (ControlCell* c = g_battleScenario->GetControlCells(); c; c = c->next) {
      // The correction is written into the scenario's own list, so a later reader of the list sees
      // nobody there too.
      if (!IsValidCode(c->code)) c->code = kNobody;
      // The position is compared unsigned, so one test per axis covers the whole range before the
      // casts.
      if (c->x < static_cast<u32>(r.columns) && c->y < static_cast<u32>(r.rows))
        grid[Cell(static_cast<i32>(c->x), static_cast<i32>(c->y))] = c->code;
    }
    return;
  }
  if (!holderCodes) return;
  for (i32 i = 0; i < kVictoryLocations; ++i) {
    const VictoryLocation& l = mapBlock->locations[i];
    if (InUse(l) && holderCodes[i] != kNobody && r.On(l.x, l.y)) grid[Cell(l.x, l.y)] = holderCodes[i];
  }
}

// Acts for slot 0 only. The whole grid is set, cells beyond the map included, but a holder changes
// only where g_victoryValues has a value.
void Battle_AssignWholeMap(Battle* battle, i32 slot, u8 code) {
  if (!battle || slot != 0) return;
  std::memset(battle->workGrid, code, sizeof battle->workGrid);
  if (!battle->holderCodes) return;
  for (i32 i = 0; i < kVictoryLocations; ++i)
    if (g_victoryValues[i] != 0) battle->holderCodes[i] = code;
}

// The way back from grid to holders: each location in use takes the code of its cell. A location
// that lies outside the grid keeps the holder it had.
void Battle_HoldersFromGrid(Battle* battle) {
  if (!battle || !battle->holderCodes) return;
  for (i32 i = 0; i < kVictoryLocations; ++i) {
    const VictoryLocation& l = battle->mapBlock.locations[i];
    if (InUse(l) && l.x >= 0 && l.y >= 0 && l.x < kControlGridColumns && l.y < kControlGridRows)
      battle->holderCodes[i] = battle->workGrid[Cell(l.x, l.y)];
  }
}

// For each side one edge region is chosen, then turned into an edge code from 0 to 7 and a
// rectangle of tiles. Locations are in regions and zones in tiles, hence the factors of 3.
void Battle_ChooseEntryPoints(Battle* battle) {
  if (!battle) return;
  const i32 W = g_mapWidth;
  const i32 H = g_mapHeight;
  const i32 mw = W / 3;
  const i32 mh = H / 3;
  for (i32 s = 0; s < 2; ++s) {
    i32 best = -1;
    for (i32 i = 0; i < kVictoryLocations && battle->holderCodes; ++i) {
      const VictoryLocation& l = battle->mapBlock.locations[i];
      if (l.value != 50 || battle->holderCodes[i] != s) continue;
      // Side 0 takes its location of value 50 with the smallest x, side 1 the one with the
      // largest. On equal x the earlier location stays.
      const i32 bx = best < 0 ? 0 : battle->mapBlock.locations[best].x;
      if (best < 0 || (s == 0 ? l.x < bx : l.x > bx)) best = i;
    }
    // A side holding no such location enters at the middle of its own edge: the left one for side
    // 0, the right one for side 1.
    const i32 x = best >= 0 ? battle->mapBlock.locations[best].x : (s == 0 ? 0 : mw - 1);
    const i32 y = best >= 0 ? battle->mapBlock.locations[best].y : mh / 2;
    // Codes 0 to 6 run clockwise from the top edge to the left edge. 7 is what remains: the top
    // left corner, and also a location that touches no edge.
    u8 code = 7;
    if (y == 0 && x > 0 && x < mw - 1) code = 0;
    else if (y == 0 && x == mw - 1) code = 1;
    else if (x == mw - 1 && y > 0 && y < mh - 1) code = 2;
    else if (x == mw - 1 && y == mh - 1) code = 3;
    else if (y == mh - 1 && x > 0 && x < mw - 1) code = 4;
    else if (y == mh - 1 && x == 0) code = 5;
    else if (x == 0 && y > 0 && y < mh - 1) code = 6;
    g_homeEdgeDirection[s] = code;
    i32 c0 = 0, c1 = 4, r0 = 0, r1 = 4;
    switch (code) {
      // Along an edge the zone is one tile deep and covers the region and its two neighbours: x =
      // 4 gives tiles 9 to 17. In a corner it is a square of 5 by 5 tiles.
      case 0: c0 = 3 * x - 3; c1 = 3 * x + 5; r0 = 0; r1 = 0; break;
      case 1: c0 = W - 5; c1 = W - 1; r0 = 0; r1 = 4; break;
      case 2: c0 = W - 1; c1 = W - 1; r0 = 3 * y - 3; r1 = 3 * y + 5; break;
      case 3: c0 = W - 5; c1 = W - 1; r0 = H - 5; r1 = H - 1; break;
      case 4: c0 = 3 * x - 3; c1 = 3 * x + 5; r0 = H - 1; r1 = H - 1; break;
      case 5: c0 = 0; c1 = 4; r0 = H - 5; r1 = H - 1; break;
      case 6: c0 = 0; c1 = 0; r0 = 3 * y - 3; r1 = 3 * y + 5; break;
      default: break;
    }
    // Next to a corner the three regions can reach past the map, so both ends are cut to valid
    // tiles.
    battle->zoneX[s][0] = std::max(c0, 0);
    battle->zoneX[s][1] = c1 >= W ? W - 1 : c1;
    battle->zoneY[s][0] = std::max(r0, 0);
    battle->zoneY[s][1] = r1 >= H ? H - 1 : r1;
  }
}

// Either record may be null. The start score and the running score begin equal, so their
// difference later is what the battle changed. The scores come from g_battle, whose locations and
// holders must be set up before this call.
void Battle_ResetResultRecords(i32* first, i32* second) {
  for (i32* record : {first, second}) {
    if (!record) continue;
    for (i32 w = 0; w < kResultCounterWords; ++w) record[w] = 0;
    record[kResultPointsWord] = 0;
    record[kResultCodeWord] = 0;
  }
  i32 a = 0, b = 0;
  Battle_ScoreVictoryLocations(g_battle, true, &a, &b);
  if (first) first[kResultScoreWord] = first[kResultStartScoreWord] = a;
  if (second) second[kResultScoreWord] = second[kResultStartScoreWord] = b;
}

// Takes the location's region and its eight neighbours away from side and gives them to the other
// side, so side names the loser. Regions off the map are skipped.
void Map_GiveRegionsAround(Battle* battle, i32 location, i32 side) {
  if (!battle || !g_mTiles || location < 0 || location >= kVictoryLocations) return;
  if (side != 0 && side != 1) return;
  const Regions r = MapRegions();
  const VictoryLocation& l = battle->mapBlock.locations[location];
  for (i32 x = l.x - 1; x <= l.x + 1; ++x)
    for (i32 y = l.y - 1; y <= l.y + 1; ++y) {
      if (!r.On(x, y) || MTileOf(r, x, y) >= g_mTileCount) continue;
      MTile& m = g_mTiles[MTileOf(r, x, y)];
      m.presence[side] = 0;
      m.presence[1 - side] = 1;
    }
}

// Compares the morale of the two sides, and the weaker side L gives up one to three locations,
// nearest to the winner first. If it has no more than that, the battle's status changes instead
// and no holder is touched.
void Battle_TransferLocationsOnCollapse(Battle* battle) {
  if (!battle) return;
  if (battle->status != 9 && battle->status != 10) {
    battle->locationsLost[0] = battle->locationsLost[1] = 0;
    return;
  }
  // Each side's value is the mean of its players' percentages: summed first, divided once.
  i32 sum[2] = {0, 0};
  const i32 players = std::clamp(g_numSides, 0, kMaxPlayers);
  for (i32 p = 0; p < players; ++p) {
    const i32 start = battle->forceMoraleStart[p];
    // A morale of exactly 1 counts as 0 percent, and so does a start value of 0, which could not
    // be divided by.
    const i32 pct = g_forceMorale[p] == 1 || start == 0 ? 0 : g_forceMorale[p] * 100 / start;
    const i32 s = INT_PlayerToSide(static_cast<i8>(p));
    if (s == 0 || s == 1) sum[s] += pct;
  }
  i32 value[2];
  for (i32 s = 0; s < 2; ++s) {
    const u32 count = GameState_GetSidePlayerCount(g_gameState, s);
    // The count is held between 1 and kMaxPlayers, so a side without players does not divide by
    // zero.
    value[s] = sum[s] / static_cast<i32>(std::max<u32>(1, std::min<u32>(count, kMaxPlayers)));
  }
  // The lower mean loses, and on a tie side 0 does. With means of 70 and 40, L is 1, d is 30 and n
  // is 2.
  const i32 L = value[0] > value[1] ? 1 : 0;
  const i32 W = 1 - L;
  const i32 d = std::abs(value[0] - value[1]);
  u8* holders = battle->holderCodes;
  std::vector<i32> lost, held;
  for (i32 i = 0; i < kVictoryLocations && holders; ++i) {
    if (!InUse(battle->mapBlock.locations[i])) continue;
    if (holders[i] == L) lost.push_back(i);
    if (holders[i] == W) held.push_back(i);
  }
  const i32 cL = static_cast<i32>(lost.size());
  // A mean of 0 gives up everything, which makes n equal to cL and leads into the branch below.
  const i32 n = value[L] == 0 ? cL : d > 50 ? 3 : d > 25 ? 2 : 1;
  battle->locationsLost[L] = n;
  battle->locationsLost[W] = 0;
  if (n >= cL) {
    // Battle_SettleRegionControl reads 12 as the whole map going to side 1, and 13 as going to
    // side 0.
    battle->status = L == 0 ? 12 : 13;
    return;
  }
  struct Pair {
    i32 winner = -1;
    i32 loser = -1;
    u16 distance = 0;
  };
  std::vector<Pair> pairs(static_cast<size_t>(std::max<i32>(1, static_cast<i32>(held.size())) *
                                              std::max(1, cL)));
  size_t filled = 0;
  for (i32 w : held)
    for (i32 l : lost) {
      const VictoryLocation& a = battle->mapBlock.locations[w];
      const VictoryLocation& b = battle->mapBlock.locations[l];
      // A location's region is turned into the map tile at its top left corner: y * 3 rows of
      // g_mapWidth tiles, plus x * 3.
      const i32 tileA = (a.y * g_mapWidth + a.x) * 3;
      const i32 tileB = (b.y * g_mapWidth + b.x) * 3;
      pairs[filled++] = {w, l, static_cast<u16>(Map_PositionDistance(tileA, 5, tileB, 5, 0))};
    }
  // The sort is stable, so pairs at the same distance stay in the order they were made, by the
  // winner's location first and then by the loser's.
  std::stable_sort(pairs.begin(), pairs.begin() + static_cast<long>(filled),
                   [](const Pair& x, const Pair& y) { return x.distance < y.distance; });
  for (i32 k = 0; k < n && k < static_cast<i32>(pairs.size()); ++k) {
    if (pairs[static_cast<size_t>(k)].loser < 0) {
      holders[k] = kNobody;
      continue;
    }
    holders[pairs[static_cast<size_t>(k)].loser] = kNobody;
    // The location itself goes to nobody, but the regions around it pass to the winner.
    Map_GiveRegionsAround(battle, pairs[static_cast<size_t>(k)].loser, L);
  }
}

// Each tile is divided by 170 before it is added, so small values do not build up: three tiles of
// 170 make 3 and pass, while eight of 169 make 0.
bool Map_IsRegionDefensible(i32 column, i32 row) {
  if (!g_mapTiles) return false;
  i32 sum = 0;
  for (i32 sub = 0; sub < 8; ++sub) {
    const i32 tile = Map_MTileCellToTile(column, row, sub);
    if (tile >= 0 && tile < g_mapTileCount) sum += g_mapTiles[tile].defence[0] / 170;
  }
  return sum > 2;
}

// Settles every region's presence flags first, then writes the control grid from them and copies
// it to workGrid. Flags change in place during the walk, column by column, so the order of the
// loops can affect the result.
void Battle_SettleRegionControl(Battle* battle) {
  if (!battle) return;
  const Regions r = MapRegions();
  const u8 st = battle->status;
  const bool opforTakes = st == 2 || st == 4 || st == 12 || st == 14;
  const bool armyTakes = st == 3 || st == 5 || st == 13 || st == 15;
  if (g_mTiles) {
    for (i32 x = 0; x < r.columns; ++x)
      for (i32 y = 0; y < r.rows; ++y) {
        const i32 m = MTileOf(r, x, y);
        if (m >= g_mTileCount) continue;
        u8* presence = g_mTiles[m].presence;
        // A status that gives the map to one side overrides all the neighbour rules.
        if (opforTakes || armyTakes) {
          presence[opforTakes ? 0 : 1] = 0;
          presence[opforTakes ? 1 : 0] = 1;
          continue;
        }
        // A region with both sides in it is cleared first, and only then is its holder A worked
        // out.
        if (Map_IsSideInMTile(m, 0) && Map_IsSideInMTile(m, 1)) presence[0] = presence[1] = 0;
        const i32 A = Map_IsSideInMTile(m, 0) ? 0 : Map_IsSideInMTile(m, 1) ? 1 : -1;
        const i32 B = 1 - A;
        const bool V = A >= 0 && Battle_IsVictoryLocation(m, battle);
        const bool D = A >= 0 && Map_IsRegionDefensible(x, y);
        // A location next door counts twice, once in strong and once as the flag nearVL: one
        // location and two defensible regions give 3 + 1 = 4. N counts the neighbours that exist,
        // which are fewer at the map's edge.
        i32 N = 0, near[2] = {0, 0}, nearVL[2] = {0, 0}, strong[2] = {0, 0};
        for (i32 dir = 0; dir < 8; ++dir) {
          const i32 n = Map_StepMTile(dir, m);
          if (n < 0) continue;
          ++N;
          const bool vl = Battle_IsVictoryLocation(n, battle);
          const bool defensible =
              !vl && Map_IsRegionDefensible(n % (g_mapWidth / 3), n / (g_mapWidth / 3));
          for (i32 s = 0; s < 2; ++s) {
            if (!Map_IsSideInMTile(n, s)) continue;
            ++near[s];
            if (vl) {
              nearVL[s] = 1;
              ++strong[s];
            } else if (defensible) {
              ++strong[s];
            }
          }
        }
        // An unheld region can be taken only by a side whose opponent has no strong region and no
        // location next to it.
        if (A < 0) {
          if (nearVL[0] + strong[0] >= 4 && near[0] > 2 * near[1] + 2 && strong[1] == 0 &&
              nearVL[1] == 0)
            presence[0] = 1;
          else if ((nearVL[1] + strong[1] >= 4 || near[1] > 2 * near[0] + 2) && strong[0] == 0 &&
                   nearVL[0] == 0)
            presence[1] = 1;
          continue;
        }
        // A held victory location is not changed by its surroundings.
        if (V) continue;
        if (near[B] == N || (near[A] == 0 && near[B] >= 4) || (strong[B] >= 2 && strong[A] == 0)) {
          presence[A] = 0;
          presence[B] = 1;
        } else if (!D && (strong[B] >= 1 || nearVL[B] == 1 || near[B] >= 2) && nearVL[A] == 0) {
          presence[A] = 0;
        }
      }
  }
  for (i32 x = 0; x < kControlGridColumns; ++x)
    for (i32 y = 0; y < kControlGridRows; ++y) {
      u8 code = kNobody;
      if (r.On(x, y) && g_mTiles && MTileOf(r, x, y) < g_mTileCount) {
        const bool army = Map_IsSideInMTile(MTileOf(r, x, y), 0);
        const bool opfor = Map_IsSideInMTile(MTileOf(r, x, y), 1);
        // One side alone gives its code. Both sides, neither, or a cell outside the map give
        // nobody.
        code = army && !opfor ? 0 : opfor && !army ? 1 : kNobody;
      }
      battle->settings.controlGrid[Cell(x, y)] = code;
    }
  std::memcpy(battle->workGrid, battle->settings.controlGrid, sizeof battle->workGrid);
}

// Gives 0 to 19, where 10 and more mean that side 0 is stronger. Values of 300 against 200 have a
// ratio of 1.5, which falls in band 3 and gives 13; the other way round gives 6. Equal values that
// are not 0 give 7.
i32 Battle_RateForceBalance(const EngagementRecord& record) {
  if (record.version >= kImageVersion) return 10;
  u32 sums[2] = {0, 0};
  for (i32 s = 0; s < 2; ++s) {
    if (!record.entries[s]) continue;
    for (u32 i = 0; i < record.entryCount[s]; ++i) {
      const u32 group = record.entries[s][i].battleGroup;
      if (group < static_cast<u32>(std::max(g_battleGroupCount, 0)) && g_battleGroups)
        sums[s] += BG_BattleGroupValue(g_battleGroups[group]);
    }
  }
  const float a = static_cast<float>(sums[0]);
  const float b = static_cast<float>(sums[1]);
  const float larger = a > b ? a : b;
  const float smaller = a > b ? b : a;
  static const float kBands[9] = {0.4f, 0.8f, 1.2f, 1.6f, 2.0f, 2.4f, 2.8f, 3.2f, 3.6f};
  // Band 9 stands when the ratio reaches 3.6 or when one side has no value, so nothing is divided
  // by zero. With both sums at 0 the result is 0.
  i32 band = 9;
  if (smaller != 0.0f) {
    const float ratio = larger / smaller;
    for (i32 k = 0; k < 9; ++k)
      if (ratio < kBands[k]) {
        band = k;
        break;
      }
  }
  return a > b ? 10 + band : 9 - band;
}

bool Map_FillMapSummary(Battle* battle, MapSummary* summary, i32) {
  if (!summary) return true;
  std::memset(summary, 0, sizeof *summary);
  if (const BattleScenario* scenario = g_battleScenario) {
    summary->version = scenario->GetVersion();
    VictoryLocation locations[kVictoryLocations] = {};
    const i32 n = std::clamp(scenario->GetVictoryLocations(locations, kVictoryLocations), 0,
                             kVictoryLocations);
    for (i32 i = 0; i < n; ++i) {
      summary->locations[i] = locations[i];
      // A value outside 50 to 200 marks the location as not in use, but its entry stays in place,
      // so the indices still match those of the holders.
      if (locations[i].value < 50 || locations[i].value > 200) summary->locations[i].value = 0;
    }
    Str_CopyN(summary->mapName, scenario->GetMapName(), sizeof summary->mapName - 1);
    char path[kFilePathSize];
    Map_BuildMapFileName(summary->mapName, path, sizeof path);
    Map_ReadMapHeader(path, &summary->header);
  }
  const u8 localSide = g_gameState ? g_gameState->localSide : 0;
  // Without a battle, a force source or holder codes, every location is shown as held by the local
  // side.
  if (!battle || battle->engagement.forceSource[0] == -1 || !battle->holderCodes)
    std::memset(summary->holders, localSide, sizeof summary->holders);
  else
    std::memcpy(summary->holders, battle->holderCodes, sizeof summary->holders);
  if (battle)
    std::memcpy(summary->grid, battle->workGrid, sizeof summary->grid);
  else
    std::memset(summary->grid, g_gameState ? g_gameState->localPlayer : 0, sizeof summary->grid);
  return true;
}
