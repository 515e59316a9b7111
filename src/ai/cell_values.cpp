// The computer's twelve position values of every strategic cell: the grid is built once
// from the deployment zones and the cells' mutual view, then valued afresh with a spread
// from the game's generator, so that two battles on one map rarely deploy alike.
#include "ai/ai_local.h"

#include "core/random.h"
#include "data/data.h"

#include <algorithm>
#include <cstdlib>
#include <new>

// Rates the cells of the deployment zones for twelve classes of unit. Ai_BuildCellValues stores
// the lasting facts in one shared grid: zone, distance to the enemy zone and view counts.
// Ai_EvaluateAllCells draws each side's mood and overwrites the class values of the zone cells
// from those facts, and Ai_AddObjectiveValues adds to them last. The order is therefore build,
// evaluate, objectives. The accessors give a fallback answer when the grid or the cell does not
// exist.
AiCellValue* g_aiCellValues = nullptr;
// Exclusive upper limit of the random base value of a class; 0 means no spread.
i16 g_aiCellSpread = 0;
u16 g_aiSpacing[2] = {};

namespace {

// The size the grid was made with: it is indexed by these, not by the strategic grid's
// current size, which a later map may have changed.
i32 g_valueColumns = 0;
// Both sizes are zero whenever there is no grid, so loops over it simply do not run.
i32 g_valueRows = 0;

// Marks that no fixed answer is set. It cannot be -1, because that is a real answer of
// SAI_BestDirectionAtCell.
constexpr i8 kNoAnswer = -128;
i8 g_bestDirectionAnswer = kNoAnswer;

constexpr i16 kNoZoneDistance = 1000;
constexpr i32 kClasses = 12;

i32 ValueCount() { return g_valueColumns * g_valueRows; }

AiCellValue* RecordAt(i32 column, i32 row) {
  if (!g_aiCellValues || column < 0 || row < 0 || column >= g_valueColumns ||
      row >= g_valueRows)
    return nullptr;
  return &g_aiCellValues[row * g_valueColumns + column];
}

// A zero-filled grid of the strategic grid's size; false when there is none to be had.
bool AllocateGrid() {
  // The old grid goes first, so a failure leaves no grid rather than a stale one. The sizes are
  // stored only once the allocation has succeeded.
  Ai_FreeCellValues();
  const i32 columns = std::max(g_aiGridWidth, 0);
  const i32 rows = std::max(g_aiGridHeight, 0);
  if (columns == 0 || rows == 0) return false;
  g_aiCellValues = new (std::nothrow) AiCellValue[static_cast<size_t>(columns * rows)]();
  if (!g_aiCellValues) return false;
  g_valueColumns = columns;
  g_valueRows = rows;
  return true;
}

// A place that names only a cell: directions and distances between cells.
AiLocation CellOnly(i32 column, i32 row) {
  AiLocation place;
  Ai_LocationInit(&place);
  place.cellX = column;
  place.cellY = row;
  return place;
}

// The centre tile of a cell (element 5): the terrain terms are read there.
AiLocation CellCentre(i32 column, i32 row) {
  AiLocation place;
  Ai_LocationInitCell(&place, column, row, -1, 5, nullptr);
  return place;
}

// A class listed twice would receive the amount twice; sums are cut to 16 bits.
void Add(i16* v, std::initializer_list<i32> classes, i32 amount) {
  for (i32 k : classes) v[k] = static_cast<i16>(v[k] + amount);
}

// The classes that a weight row names, each as often as it receives the weight.
void AddRow(i16* v, i32 row, i32 weight) {
  // Rows 0 to 16 and 20 name the class that Ai_TaskTypeClass gives for the same number; 17, 18, 19
  // and 22 are group rows. Class 5 stands in no row. Row 19 with weight 3 adds 3 to class 0, 6 to
  // class 4 and 9 to class 9.
  switch (row) {
    case 0: case 1: case 3: case 4: Add(v, {0}, weight); break;
    case 2: Add(v, {8}, weight); break;
    case 5: Add(v, {2}, weight); break;
    case 6: Add(v, {1}, weight); break;
    case 7: case 20: Add(v, {3}, weight); break;
    case 8: case 9: case 10: Add(v, {6}, weight); break;
    case 11: case 12: case 13: Add(v, {4}, weight); break;
    case 14: case 15: case 16: Add(v, {7}, weight); break;
    case 17: Add(v, {9, 10, 11}, weight); break;
    case 18:
      Add(v, {0, 1, 2, 3, 4, 7, 8}, weight);
      Add(v, {6, 9, 10, 11}, 2 * weight);
      break;
    case 19:
      Add(v, {0, 1, 2, 3, 7, 8}, weight);
      Add(v, {4, 6}, 2 * weight);
      Add(v, {9, 10, 11}, 3 * weight);
      break;
    case 22: Add(v, {0, 1, 2, 3, 4, 6, 7, 8, 9, 10, 11}, weight); break;
    default: break;  // 21 and the rest name no class
  }
}

// The defaults are what a side with an unknown doctrine code gets.
struct SideDraws {
  i32 attitude = 0;
  bool spotAllowed = true;
  u16 spacing = 2;
};

i32 Percent() { return Rand_Next() % 100; }

// Attitude, spot permission and spacing of one side, drawn by its doctrine code.
SideDraws DrawSide(i32 code, bool firstSpacingTable) {
  SideDraws d;
  i32 r = 0;
  switch (code) {
    case 0:
    case 1:
      r = Percent();
      // 75 in 100 give attitude 2, 20 give 1 and 5 give 0. The higher codes move the weight
      // towards 0: for code 3 it is 10, 40 and 50.
      d.attitude = r < 75 ? 2 : r >= 95 ? 0 : 1;
      d.spotAllowed = Percent() < 90;
      r = Percent();
      if (firstSpacingTable)
        d.spacing = r < 25 ? 0 : r < 50 ? 1 : r < 75 ? 2 : 3;
      else
        d.spacing = r < 10 ? 0 : r < 50 ? 1 : r < 90 ? 2 : 3;
      break;
    case 2:
      r = Percent();
      d.attitude = r < 40 ? 2 : r >= 75 ? 0 : 1;
      r = Percent();
      if (firstSpacingTable)
        d.spacing = r < 33 ? 0 : r < 67 ? 1 : 2;
      else
        d.spacing = r < 5 ? 0 : r < 50 ? 1 : r < 80 ? 2 : 3;
      break;
    case 3:
      r = Percent();
      d.attitude = r < 10 ? 2 : r >= 50 ? 0 : 1;
      r = Percent();
      if (firstSpacingTable)
        d.spacing = r < 20 ? 0 : r < 50 ? 1 : r < 80 ? 2 : 3;
      else
        d.spacing = r < 50 ? 1 : r < 70 ? 2 : r < 90 ? 3 : 4;
      break;
    case 4:
      r = Percent();
      // Attitude 2 is out of reach for this code: 20 in 100 give 1, the rest 0.
      d.attitude = r < 20 ? 1 : 0;
      d.spotAllowed = Percent() < 90;
      r = Percent();
      if (firstSpacingTable)
        d.spacing = r < 25 ? 0 : r < 50 ? 1 : r < 75 ? 2 : 3;
      else
        d.spacing = r < 10 ? 1 : r < 35 ? 2 : r < 70 ? 3 : r < 90 ? 4 : 5;
      break;
    default:
      break;
  }
  return d;
}

// The lateral offset of (dx, dy) across the axis d; 0 (in line) without an axis.
i32 LateralOffset(i32 d, i32 dx, i32 dy) {
  switch (d) {
    case 0: return dx;
    case 1: return dx + dy;
    case 2: return dy;
    case 3: return dy - dx;
    case 4: return -dx;
    case 5: return -dx - dy;
    case 6: return -dy;
    case 7: return dx - dy;
    default: return 0;
  }
}

// The distance terms by h: V8, F when good, F otherwise, V3, V4..V6, V9..V11.
constexpr i8 kDistanceTerms[8][6] = {
    {7, 3, -5, -4, -4, -10}, {5, 2, -2, -2, -3, -7}, {2, 1, -1, -1, -1, -4},
    {-2, 0, -1, 0, 0, -1},   {-4, -1, -2, 2, 1, 1},  {-6, -3, -8, 2, 0, 2},
    {-8, -3, -10, 2, 0, 2},  {-10, -4, -13, 0, -1, 2},
};

struct ObjectiveParameters {
  i32 ownRadius, ownWeight, frontWeight, farRadius, farWeight;
};

// Unknown codes get radii of 0, for which Squares does nothing.
ObjectiveParameters ObjectiveParametersOf(i32 code) {
  switch (code) {
    case 0: return {2, 1, 20, 6, 2};
    case 1: return {3, 1, 20, 6, 1};
    case 2:
    case 3: return {3, 2, 5, 3, 1};
    case 4: return {5, 1, 0, 0, 0};
    default: return {0, 0, 0, 0, 0};
  }
}

// The pyramid of squares r = 1..radius around the place on the rows given.
void Squares(const AiLocation* place, i32 radius, bool includeCentre, i32 player, i32 weight,
             std::initializer_list<i32> rows) {
  // The squares lie inside one another, so near cells are hit more often. Radius 3 with weight 1
  // gives 3 at distance 1, 2 at distance 2 and 1 at distance 3.
  for (i32 r = 1; r <= radius; ++r)
    for (i32 row : rows) Ai_AddClassValueInSquare(weight, row, player, place, r, includeCentre);
}

// An objective off the grid counts as distance 0, which makes it pass any test for nearness to the
// enemy.
i32 ObjectiveEnemyDistance(const AiObjective* objective) {
  const AiCellValue* record = Ai_CellValueAt(objective->location);
  return record ? record->enemyDistance : 0;
}

}  // namespace

// ---------------------------------------------------------------------------
// The build

void Ai_BuildCellValues() {
  if (!AllocateGrid()) return;
  i32 sumX[kAiPlayers + 1] = {}, sumY[kAiPlayers + 1] = {}, count[kAiPlayers + 1] = {};
  for (i32 row = 0; row < g_valueRows; ++row)
    for (i32 column = 0; column < g_valueColumns; ++column) {
      AiCellValue& v = *RecordAt(column, row);
      v.zoneSlot = -1;
      v.zoneSide = -1;
      for (i32 k = 0; k < kAiPlayers; ++k) {
        // Even slots belong to side 0 and odd ones to side 1; the query is given the opposite
        // side. The first slot that matches takes the cell.
        const u8 other = k % 2 == 0 ? 1 : 0;
        if (g_aiSim.isRegionOpenToSide(column, row, static_cast<i8>(k), other)) {
          v.zoneSlot = static_cast<i8>(k);
          v.zoneSide = static_cast<i8>(k % 2);
          break;
        }
      }
      // Cells in no zone are summed under one extra slot, which is why the arrays have kAiPlayers
      // + 1 entries.
      const i32 slot = v.zoneSlot < 0 ? kAiPlayers : v.zoneSlot;
      sumX[slot] += column;
      sumY[slot] += row;
      ++count[slot];
      v.flags &= ~(kCellTaken | kCellSpotMask);
      v.placedWeight = 0;
    }
  // The centre is the mean cell, rounded down: columns 3, 4 and 6 give 13 / 3 = 4. It may lie
  // outside an irregular zone. Empty slots are skipped, which also avoids dividing by zero.
  for (i32 slot = 0; slot <= kAiPlayers; ++slot)
    if (count[slot] > 0)
      Ai_SetZoneCentreCell(slot, sumX[slot] / count[slot], sumY[slot] / count[slot]);

  for (i32 row = 0; row < g_valueRows; ++row)
    for (i32 column = 0; column < g_valueColumns; ++column) {
      AiCellValue& v = *RecordAt(column, row);
      const AiLocation cell = CellOnly(column, row);
      const bool inZone = v.zoneSide == 0 || v.zoneSide == 1;
      // Measured from each zone cell to the nearest cell of the other side's zone; cells in no
      // zone hold 0.
      v.enemyDistance = inZone ? Ai_NearestZoneCell(&cell, 1 - v.zoneSide, nullptr) : 0;
    }
  const i32 players = std::clamp(g_numSides, 0, kAiPlayers);
  for (i32 p = 0; p < players; ++p) {
    const i32 side = g_aiSim.playerToSide(static_cast<i8>(p));
    const AiLocation* from = Ai_ZoneCentreOf(g_aiSim.playerSlotToSide(static_cast<i8>(p)));
    const AiLocation* to = Ai_ZoneCentreOf(1 - side);
    const bool known = from && to && from->cellX >= 0 && to->cellX >= 0;
    // 255 stands for no axis. LateralOffset then answers 0, so all cells fall into the centre
    // band.
    Ai_SetAxisDirection(p, side, known ? Ai_DirectionTo(from, to) : 255);
  }

  for (i32 row = 0; row < g_valueRows; ++row)
    for (i32 column = 0; column < g_valueColumns; ++column) {
      AiCellValue& v = *RecordAt(column, row);
      const AiLocation cell = CellOnly(column, row);
      // Side -1 counts the cells in no zone. For a zone cell the three counts together test its
      // view against the whole grid, so the work grows with the square of the cell count; that is
      // why it is done at the build and not at each evaluation.
      v.openCellsInView = static_cast<i16>(Ai_CountCellsInView(-1, &cell));
      if (v.zoneSide == 0 || v.zoneSide == 1) {
        v.enemyCellsInView = static_cast<i16>(Ai_CountCellsInView(1 - v.zoneSide, &cell));
        v.ownCellsInView = static_cast<i16>(Ai_CountCellsInView(v.zoneSide, &cell));
      } else {
        v.enemyCellsInView = 0;
        v.ownCellsInView = 0;
      }
    }
  Ai_ResetSectorForceTable();
}

void Ai_FreeCellValues() {
  delete[] g_aiCellValues;
  g_aiCellValues = nullptr;
  g_valueColumns = 0;
  g_valueRows = 0;
}

// Gives 1000 when no cell belongs to the side, and nearest then keeps its initial state.
i16 Ai_NearestZoneCell(const AiLocation* location, i32 side, AiLocation* nearest) {
  if (nearest) Ai_LocationInit(nearest);
  if (!location) return kNoZoneDistance;
  i16 best = kNoZoneDistance;
  for (i32 row = 0; row < g_valueRows; ++row)
    for (i32 column = 0; column < g_valueColumns; ++column) {
      if (RecordAt(column, row)->zoneSide != side) continue;
      const i32 a = std::abs(column - location->cellX);
      const i32 b = std::abs(row - location->cellY);
      const i32 shorter = std::min(a, b);
      // A straight step costs 7 and a diagonal one 10, and the sum is divided by 7. For 5 columns
      // and 2 rows that is 7 * 3 + 10 * 2 = 41, so 5.
      const i16 sevenths = static_cast<i16>(7 * (std::max(a, b) - shorter) + 10 * shorter);
      const i16 d = static_cast<i16>(sevenths / 7);
      // Strictly less, so among equally near cells the first in row order wins.
      if (d < best) {
        best = d;
        if (nearest) *nearest = CellOnly(column, row);
      }
    }
  return best;
}

// The asking cell itself is not left out of the count when its own side is asked for.
i32 Ai_CountCellsInView(i32 side, const AiLocation* location) {
  if (!location) return 0;
  i32 n = 0;
  for (i32 row = 0; row < g_valueRows; ++row)
    for (i32 column = 0; column < g_valueColumns; ++column) {
      if (RecordAt(column, row)->zoneSide != side) continue;
      const AiLocation cell = CellOnly(column, row);
      if (Ai_CellsSeeEachOther(&cell, location, 1, 1)) ++n;
    }
  return n;
}

// ---------------------------------------------------------------------------
// The evaluation

void Ai_EvaluateAllCells() {
  const AiCommander& c = g_aiCommander;
  i32 code[2];
  for (i32 s = 0; s < 2; ++s) code[s] = c.doctrinePosture[s];
  SideDraws draws[2];
  for (i32 s = 0; s < 2; ++s) {
    draws[s] = DrawSide(code[s], c.battleCopyByte > 0);
    g_aiSpacing[s] = draws[s].spacing;
  }
  const i32 r = Percent();
  // Chances of 10, 20, 30 and 40 in 100 for a spread of 10, 8, 6 and 4.
  g_aiCellSpread = static_cast<i16>(r < 10 ? 10 : r < 30 ? 8 : r < 60 ? 6 : 4);
  i32 bandPoints[3] = {0, 0, 0};  // left, centre, right
  // Five points fall at random on three bands, for example 3, 0 and 2, so one flank may be
  // favoured for the whole evaluation.
  for (i32 i = 0; i < 5; ++i) ++bandPoints[Rand_Next() % 3];

  const i32 aiSide = c.aiSide;
  for (i32 row = 0; row < g_valueRows; ++row)
    for (i32 column = 0; column < g_valueColumns; ++column) {
      const AiCellValue& v = *RecordAt(column, row);
      const i32 s = v.zoneSide;
      // Nobody deploys in a cell without a zone, so its values are left alone.
      if (s != 0 && s != 1) continue;
      i32 band = 0;
      if (s == aiSide) {
        const AiLocation& reference = c.zoneCentre[aiSide];
        const i32 l = LateralOffset(c.axisDirection[aiSide], column - reference.cellX,
                                    row - reference.cellY);
        // Offsets of -1 to 1 form the centre band. Only the computer's own side receives band
        // points.
        band = bandPoints[l < -1 ? 0 : l > 1 ? 2 : 1];
      }
      const AiLocation cell = CellCentre(column, row);
      Ai_EvaluateCell(draws[s].attitude, &cell, draws[s].spotAllowed, band, v.zoneSlot, aiSide,
                      code[s]);
    }
  // Must come after the loop: Ai_EvaluateCell starts by overwriting the class values and would
  // wipe out what the objectives added.
  Ai_AddObjectiveValues(code);
}

void Ai_EvaluateCell(i32 attitude, const AiLocation* location, bool spotAllowed, i32 bandBonus,
                     i32 zoneSlot, i32 aiSide, i32 code) {
  AiCellValue* record = Ai_CellValueAt(location);
  if (!record) return;
  i16* v = record->classValue;
  const i32 c = bandBonus;
  const bool marked = Ai_CellAnyMarked(location) != 0;
  for (i32 k = 0; k < kClasses; ++k) {
    // Drawn also when the spread is 0, so a cell uses twelve random numbers in either case.
    const i32 draw = Rand_Next();
    const i32 base = g_aiCellSpread > 0 ? draw % g_aiCellSpread : 0;
    // A marked cell starts 100 lower, more than the usual terms can make up for.
    v[k] = static_cast<i16>(base + c - (marked ? 100 : 0));
  }
  const i32 e = record->enemyCellsInView;
  const i32 o = record->openCellsInView;
  const i32 w = record->ownCellsInView;
  // Half the enemy distance, rounded down: h = 0 covers distances 0 and 1, and h = 2 covers 4 and
  // 5.
  const i32 h = record->enemyDistance / 2;

  // A cell out of view of the enemy zone draws classes 3 to 6 and 9 to 11. In view and closer than
  // 10 cells, most of these lose 7 instead.
  if (e == 0) {
    Add(v, {3}, 10);
    Add(v, {4, 5, 6}, 8);
    Add(v, {9, 10, 11}, 7);
  } else if (record->enemyDistance < 10) {
    Add(v, {4, 5, 6, 10, 11}, -7);
  }

  // Views into the enemy zone count in full, neutral ones a quarter, own ones a sixteenth, each
  // rounded down. With e = 6, w = 20 and o = 10 that is 1 + 6 + 2 = 9, so class 8 gains 5 and
  // class 7 gains 4. Attitude 2 strengthens the pull of the view for classes 0 to 2; attitude 0
  // turns it into a penalty.
  const i32 sight = w / 16 + e + o / 4;
  if (sight >= 1 && sight <= 4) {
    Add(v, {8}, 3);
    Add(v, {7}, 3);
    if (attitude == 2) Add(v, {0, 1, 2}, 1);
    if (attitude == 0) Add(v, {0, 1, 2}, -2);
  } else if (sight >= 5 && sight <= 9) {
    Add(v, {8}, 5);
    Add(v, {7}, 4);
    if (attitude == 2) Add(v, {0, 1, 2}, 2);
    if (attitude == 0) Add(v, {0, 1, 2}, -3);
  } else if (sight >= 10 && sight <= 14) {
    Add(v, {8}, 7);
    Add(v, {7}, 5);
    if (attitude == 2) {
      Add(v, {8}, 3);
      Add(v, {1, 2}, 3);
    }
    if (attitude == 0) Add(v, {0, 1, 2}, -4);
  } else if (sight >= 15) {
    Add(v, {8}, 10);
    Add(v, {7}, 6);
    if (attitude == 2) Add(v, {0, 1, 2}, 4);
    if (attitude == 0) Add(v, {0, 1, 2}, -6);
  }

  // The same sum with own and enemy views exchanged. The numbers above give 0 + 20 + 2 = 22, so
  // classes 9 to 11 gain 10; a sum from 5 to 9 changes nothing.
  const i32 support = e / 16 + w + o / 4;
  if (support >= 15)
    Add(v, {9, 10, 11}, 10);
  else if (support >= 10)
    Add(v, {9, 10, 11}, 5);
  else if (support < 5)
    Add(v, {9, 10, 11}, -5);

  const AiLocation centre = CellCentre(location->cellX, location->cellY);
  const bool good = g_aiSim.tileDefenceLevel(1, centre.tileIndex, -1) > 38;
  // Distances beyond the table use its last row. At h = 1 class 8 gains 5, while classes 0, 1, 2
  // and 7 gain 2 on good ground and lose 2 elsewhere.
  const i8* terms = kDistanceTerms[std::min(h, 7)];
  Add(v, {8}, terms[0]);
  Add(v, {0, 1, 2, 7}, good ? terms[1] : terms[2]);
  Add(v, {3}, terms[3]);
  Add(v, {4, 5, 6}, terms[4]);
  Add(v, {9, 10, 11}, terms[5]);

  Ai_AddTerrainValues(location, record, code);

  if (c > 0 && spotAllowed) {
    // Ai_EvaluateAllCells gives at most 5 band points, so c + 2 lies between 3 and 7 and the
    // remainder changes nothing. The old spot bits are masked out first, or the two bonuses would
    // mix.
    const u32 bonus = static_cast<u32>((c + 2) % 8);
    record->flags = (record->flags & ~kCellSpotMask) | (bonus << kCellSpotShift);
    // On top of the band points already in the base value, so with c = 3 these classes gain 3 + 5
    // = 8 in all.
    Add(v, {0, 1, 7, 8}, c + 2);
  }

  // Doctrine matters only in the computer's own slot, and only for codes 0, 1 and 4; codes 2 and 3
  // pass through unchanged.
  if (aiSide >= 0 && zoneSlot == aiSide && code >= 0) {
    // These codes draw units forward: cells up to h = 2 gain, h from 3 to 6 is neutral, and cells
    // further back lose.
    if (code == 0 || code == 1) {
      if (h == 0) {
        Add(v, {0}, 4);
        Add(v, {1, 2}, 1);
        Add(v, {7}, 3);
        Add(v, {8}, 4);
      } else if (h <= 2) {
        Add(v, {0}, 2);
        Add(v, {1, 2}, 4);
        Add(v, {4, 5, 6}, 2);
        Add(v, {7}, 4);
        Add(v, {8}, 2);
        Add(v, {9, 10, 11}, 2);
      } else if (h > 6) {
        Add(v, {0, 1, 2}, -4);
        Add(v, {3, 4, 5, 6}, -2);
        Add(v, {7, 8}, -4);
        Add(v, {9, 10, 11}, -2);
      }
    } else if (code == 4) {
      if (h == 0) {
        Add(v, {0, 1, 2, 7}, -3);
        Add(v, {8}, -2);
        Add(v, {3}, -6);
        Add(v, {4, 5, 6}, -5);
        Add(v, {9, 10, 11}, -7);
      } else if (h <= 2) {
        Add(v, {0, 1, 2, 7, 8}, -1);
        Add(v, {3}, -3);
        Add(v, {4, 5, 6, 9, 10, 11}, -2);
      } else if (h <= 4) {
        Add(v, {0, 1, 2, 7, 8}, 1);
      } else {
        Add(v, {0, 1}, 1);
        Add(v, {2, 7}, 3);
        Add(v, {3}, 4);
        Add(v, {4, 5, 6, 8}, 1);
        Add(v, {9, 10, 11}, 4);
      }
    }
  }
}

void Ai_AddTerrainValues(const AiLocation* location, AiCellValue* record, i32 code) {
  if (!location || !record) return;
  i16* v = record->classValue;
  // The divisor sets how much terrain matters: 10 for code 0 damps it, 2 for code 4 gives it most
  // weight. Code 0 is mapped as well, so the divisor cannot be zero.
  const i32 q = code == 0 ? 10 : code == 1 ? 7 : code == 2 || code == 3 ? 4 : code == 4 ? 2 : code;
  const AiLocation centre = CellCentre(location->cellX, location->cellY);
  // The mean of defence and cover, each measured from 64, so poor ground gives a negative amount.
  // Defence 80 and cover 74 make (2 + 1) / 2 = 1 with q = 7, but (8 + 5) / 2 = 6 with q = 2.
  auto p = [&](u8 taskType) {
    const i32 defence = static_cast<i32>(g_aiSim.tileDefenceLevel(taskType, centre.tileIndex, -1));
    const i32 cover = static_cast<i32>(g_aiSim.tileCoverLevel(taskType, centre.tileIndex, -1));
    return ((defence - 64) / q + (cover - 64) / q) / 2;
  };
  Add(v, {0, 1, 2, 8, 9}, p(1));
  Add(v, {4, 11}, p(12));
  Add(v, {5, 10}, p(10));
  Add(v, {6}, p(8));
  Add(v, {7}, p(15));

  const i32 n = Ai_CellBuildingTiles(&centre, nullptr);
  if (n >= 7) {
    Add(v, {0, 2, 8}, 3);
    Add(v, {1, 7, 9}, 4);
  } else if (n >= 3) {
    Add(v, {0, 2, 8}, 2);
    Add(v, {1, 7, 9}, 3);
  } else if (n >= 1) {
    Add(v, {0, 2, 8}, 1);
    Add(v, {1, 7, 9}, 2);
  }
  // More than five building tiles practically bar these classes from the cell, while one to five
  // are a small advantage. With six tiles class 0 gains 2 and class 3 loses 100.
  if (n > 5)
    Add(v, {3, 4, 5, 6, 10, 11}, -100);
  else if (n >= 1)
    Add(v, {3, 4, 5, 6, 10, 11}, 2);
}

// ---------------------------------------------------------------------------
// Objectives

void Ai_AddObjectiveValues(const i32 (&code)[2]) {
  const ObjectiveParameters side[2] = {ObjectiveParametersOf(code[0]),
                                       ObjectiveParametersOf(code[1])};
  const i32 aiSide = g_aiCommander.aiSide;
  const bool computer = aiSide == 0 || aiSide == 1;
  const i32 m = computer ? Ai_MeanObjectiveDistance(aiSide) : 0;
  for (const AiObjective* o = Ai_NextObjective(nullptr); o; o = Ai_NextObjective(o)) {
    if (!o->location) continue;
    if (o->owner == kAiNobody) {
      for (i32 s = 0; s < 2; ++s) {
        Squares(o->location, side[s].farRadius, true, s, side[s].farWeight, {22});
        // Rows 7 and 9 stand for classes 3 and 6. They gained the weight through row 22 and now
        // lose twice as much, which leaves them at minus the weight. For code 0, six squares of
        // weight 2 give class 0 12 points at distance 1 and class 3 -12.
        Squares(o->location, side[s].farRadius, true, s, -2 * side[s].farWeight, {7, 9});
      }
      continue;
    }
    // The parameters exist for two sides only, so other owners must not reach the indexing below.
    if (o->owner > 1) continue;
    const i32 w = o->owner;
    // Only the computer's own objectives can count as near the front, and only those no further
    // from the enemy zone than the limit m.
    const bool nearFront = computer && w == aiSide && ObjectiveEnemyDistance(o) <= m;
    if (!nearFront) {
      Squares(o->location, side[w].ownRadius, true, w, side[w].ownWeight, {22});
      continue;
    }
    // The objective's own cell is left out here. Taking the weight back through rows 7 and 9
    // brings classes 3 and 6 to zero, so these classes are not drawn to the front.
    Squares(o->location, side[w].ownRadius, false, w, side[w].frontWeight, {22});
    Squares(o->location, side[w].ownRadius, false, w, -side[w].frontWeight, {7, 9});
    // The other side is drawn towards the same objective, with its own radius and weight.
    const i32 u = 1 - w;
    Squares(o->location, side[u].farRadius, true, u, side[u].farWeight, {22});
    Squares(o->location, side[u].farRadius, true, u, -2 * side[u].farWeight, {7, 9});
  }
}

// Despite the name, the result is two thirds of the mean: three objectives with a sum of 30 give
// 60 / 9 = 6, not 10.
i32 Ai_MeanObjectiveDistance(i32 side) {
  i32 count = 0, sum = 0;
  for (const AiObjective* o = Ai_NextObjective(nullptr); o; o = Ai_NextObjective(o)) {
    if (!o->location || o->owner != side) continue;
    ++count;
    sum += ObjectiveEnemyDistance(o);
  }
  // With fewer than three objectives the limit is 0, so only those at distance 0 count as near the
  // front. This also keeps the division away from a zero count.
  if (count < 3) return 0;
  // sum / (count x 1.5), in whole numbers.
  return 2 * sum / (3 * count);
}

void Ai_AddCellClassValue(const AiLocation* location, i32 row, i32 player, i32 weight) {
  AiCellValue* record = Ai_CellValueAt(location);
  if (!record || record->zoneSlot != g_aiSim.playerSlotToSide(static_cast<i8>(player))) return;
  AddRow(record->classValue, row, weight);
  // The weight counts once, however many classes the row names. A negative weight wraps in 16 bits
  // and so takes off what was added before.
  record->placedWeight = static_cast<u16>(record->placedWeight + weight);
}

void Ai_AddClassValueInSquare(i32 weight, i32 row, i32 player, const AiLocation* location,
                              i32 r, bool includeCentre) {
  if (!location || r < 0) return;
  for (i32 y = location->cellY - r; y <= location->cellY + r; ++y)
    for (i32 x = location->cellX - r; x <= location->cellX + r; ++x) {
      if (!includeCentre && x == location->cellX && y == location->cellY) continue;
      // Squares may reach over the edge of the map; those cells are skipped.
      if (!RecordAt(x, y)) continue;
      const AiLocation cell = CellOnly(x, y);
      Ai_AddCellClassValue(&cell, row, player, weight);
    }
}

// ---------------------------------------------------------------------------
// Accessors

i32 Ai_TaskTypeClass(i32 taskType) {
  static constexpr i8 kClassOf[21] = {0, 0, 8, 0, 0, 2, 1, 3, 6, 6, 6,
                                      4, 4, 4, 7, 7, 7, 9, 10, 11, 3};
  return taskType >= 0 && taskType <= 20 ? kClassOf[taskType] : -1;
}

AiCellValue* Ai_CellValueAt(const AiLocation* location) {
  return location ? RecordAt(location->cellX, location->cellY) : nullptr;
}

// -1 means a cell in no zone as well as an index off the grid.
i8 Ai_CellZoneSlot(i32 index) {
  if (!g_aiCellValues || index < 0 || index >= ValueCount()) return -1;
  return g_aiCellValues[index].zoneSlot;
}

i16 Ai_CellEnemyDistance(i32 index) {
  // Without a record the answer is the cell count of the strategic grid, a large number that makes
  // the cell look remote.
  if (!g_aiCellValues || index < 0 || index >= ValueCount())
    return static_cast<i16>(std::max(g_aiGridWidth, 0) * std::max(g_aiGridHeight, 0));
  return g_aiCellValues[index].enemyDistance;
}

// Each product and the sum are cut to 16 bits. Views of 4, 10 and 3 with factors 2, 1 and -1 give
// 8 + 10 - 3 = 15.
i16 Ai_CellViewWeight(i32 index, i32 ownFactor, i32 openFactor, i32 enemyFactor) {
  if (!g_aiCellValues || index < 0 || index >= ValueCount()) return 0;
  const AiCellValue& v = g_aiCellValues[index];
  const i16 own = static_cast<i16>(v.ownCellsInView * ownFactor);
  const i16 open = static_cast<i16>(v.openCellsInView * openFactor);
  const i16 enemy = static_cast<i16>(v.enemyCellsInView * enemyFactor);
  return static_cast<i16>(own + open + enemy);
}

// ---------------------------------------------------------------------------
// The simulation's question

// A query the team rules make at every facing choice: like the accessors, not recorded.
i8 SAI_BestDirectionAtCell(i32 cellX, i32 cellY, i32 side) {
  if (g_bestDirectionAnswer != kNoAnswer) return g_bestDirectionAnswer;
  // A grid made here is only zero-filled: until Ai_BuildCellValues runs, each record has zone side
  // 0.
  if (!g_aiCellValues && !AllocateGrid()) return -1;
  const AiLocation cell = CellOnly(cellX, cellY);
  AiLocation nearest;
  Ai_NearestZoneCell(&cell, side, &nearest);
  // No cell of that side, or already standing in one: there is no direction to give. 255 becomes
  // -1 as an i8, the same answer as without a grid.
  if (nearest.cellX < 0 || (nearest.cellX == cellX && nearest.cellY == cellY))
    return static_cast<i8>(255);
  return static_cast<i8>(Ai_DirectionTo(&cell, &nearest));
}

// A fixed answer overrides the search for all cells and sides until -128 is set again.
void SAI_SetBestDirectionAnswer(i8 answer) { g_bestDirectionAnswer = answer; }
