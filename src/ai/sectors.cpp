// The sector force table: the map summed up for one side in 3 x 3 sectors around each
// zone's centre (flank across the side's axis, depth along the zone's own), and the
// neutral flank bands of the cells in no zone.
#include "ai/ai_local.h"

#include <cstring>

// Sums the grid's cells and the objectives into one global table by flank, depth and side, and
// answers queries from it. A fill has a fixed order: cells are added up, the sums are divided by
// the cell counts, class means are taken from those averages, and objectives are added last as
// plain totals. The accumulating passes add to whatever the table holds, so it has to be reset
// before a new fill. The getters hand small accessors to shared templates, which return the
// neutral figures when the side is not a valid one.
SectorForceTable g_sectorForces{};

namespace {

constexpr i32 kNoZone = kAiPlayers;  // the zone-centre entry of the cells in no zone

bool IsBand(i32 b) { return b >= 0 && b <= 2; }
// Class 4 is the extra entry that Ai_SectorClassMeans fills with the mean of classes 0 to 3.
bool IsClass(i32 k) { return k >= 0 && k <= 4; }

// A cell's zone slot (0..9, kNoZone for none) and zone side. The records are read as the
// cell-value build leaves them; a slot or side out of range counts as no zone.
void ZoneOf(const AiLocation* location, i32* slot, i32* side) {
  *slot = kNoZone;
  *side = -1;
  // The grid test has to come before the index below, which is built from the cell's row and
  // column without a check of its own.
  if (!g_aiCellValues || !Ai_CellInGrid(location)) return;
  const AiCellValue& v =
      g_aiCellValues[location->cellY * g_aiGridWidth + location->cellX];
  if (v.zoneSlot < 0 || v.zoneSlot >= kAiPlayers || !Ai_IsSide(v.zoneSide)) return;
  *slot = v.zoneSlot;
  *side = v.zoneSide;
}

// A band the location helpers cannot tell (no axis direction) is the middle one.
i32 Band(i32 b) { return IsBand(b) ? b : 1; }

i32 FlankOf(const AiLocation* centre, const AiLocation* cell, i32 axis) {
  return Band(Ai_CellSideOf(centre, cell, axis));
}
i32 DepthOf(const AiLocation* centre, const AiLocation* cell, i32 axis) {
  return Band(Ai_CellDepthOf(centre, cell, axis));
}

// A sector without cells averages to 0 instead of dividing by zero. The quotient is cut toward
// zero, so a sum of 7 over 2 cells gives 3.
i32 Div(i32 sum, i32 n) { return n != 0 ? sum / n : 0; }

// The neutral per-flank entry of a mean quantity plus the six sector entries of band f,
// and the three neutral entries summed: the neutral figures of the band getters.
template <class Sector, class Neutral>
i32 NeutralFlankTotal(i32 f, Sector sector, Neutral neutral) {
  i32 sum = neutral(f);
  for (i32 d = 0; d < 3; ++d)
    for (i32 s = 0; s < 2; ++s) sum += sector(f, d, s);
  return sum;
}
template <class Neutral>
i32 NeutralBandsTotal(Neutral neutral) {
  return neutral(0) + neutral(1) + neutral(2);
}

// The band getters of one quantity, sums or means (over 3, and 7 for the neutral flank).
template <class Sector, class Neutral>
i32 FlankBand(i32 f, i32 side, bool mean, Sector sector, Neutral neutral) {
  if (!IsBand(f)) return -1;
  if (!Ai_IsSide(side)) {
    const i32 total = NeutralFlankTotal(f, sector, neutral);
    // Seven entries went into the total: one neutral entry plus two sides in three depth bands.
    // The mean is over entries, not cells, so an empty sector pulls it down with its 0.
    return mean ? total / 7 : total;
  }
  const i32 total = sector(f, 0, side) + sector(f, 1, side) + sector(f, 2, side);
  return mean ? total / 3 : total;
}
template <class Sector, class Neutral>
i32 DepthBand(i32 d, i32 side, bool mean, Sector sector, Neutral neutral) {
  // The side is tested before the band, so a neutral query ignores d, even one out of range.
  // FlankBand tests its band first because its neutral answer depends on f.
  if (!Ai_IsSide(side)) {
    const i32 total = NeutralBandsTotal(neutral);
    return mean ? total / 3 : total;
  }
  if (!IsBand(d)) return -1;
  const i32 total = sector(0, d, side) + sector(1, d, side) + sector(2, d, side);
  return mean ? total / 3 : total;
}
template <class Sector, class Neutral>
i32 InSector(i32 f, i32 d, i32 side, Sector sector, Neutral neutral) {
  if (!IsBand(f)) return -1;
  // Neutral entries are kept per flank without a depth, so a bad d gives -1 only when the side is
  // valid.
  if (!Ai_IsSide(side)) return neutral(f);
  if (!IsBand(d)) return -1;
  return sector(f, d, side);
}

SectorForceTable& T() { return g_sectorForces; }

}  // namespace

void Ai_ResetSectorForceTable() { std::memset(&g_sectorForces, 0, sizeof g_sectorForces); }

void Ai_FillSectorForces(i32 side) {
  // An invalid side leaves an emptied table with filled at 0, not the figures of an earlier fill.
  if (!Ai_IsSide(side)) {
    Ai_ResetSectorForceTable();
    return;
  }
  Ai_AccumulateSectorCells(side);
  Ai_AverageSectorCells(side);
  // This must follow the averaging, which divides only entries 0 to 3. Taken earlier, entry 4
  // would stay a quarter of the raw sums.
  Ai_SectorClassMeans(side);
  Ai_AccumulateSectorObjectives(side);
  g_sectorForces.filled = 1;
}

// Runs the same cell passes as Ai_FillSectorForces but leaves the objective counts and values as
// they were, which is 0 after a reset.
void Ai_FillSectorForcesNoObjectives(i32 side) {
  if (!Ai_IsSide(side)) {
    Ai_ResetSectorForceTable();
    return;
  }
  Ai_AccumulateSectorCells(side);
  Ai_AverageSectorCells(side);
  Ai_SectorClassMeans(side);
  g_sectorForces.filled = 1;
}

void Ai_AccumulateSectorCells(i32 a) {
  if (!Ai_IsSide(a) || !g_aiCells) return;
  // One centre more than there are players: the last belongs to kNoZone, so p can index the array
  // for cells in no zone too.
  AiLocation centres[kAiPlayers + 1];
  for (i32 i = 0; i <= kAiPlayers; ++i) {
    Ai_LocationInit(&centres[i]);
    Ai_LocationCopyInit(&centres[i], &g_aiCommander.zoneCentre[i]);
  }
  u8 axis[kAiPlayers];
  std::memcpy(axis, g_aiCommander.axisDirection, sizeof axis);
  SectorForceTable& t = T();
  AiLocation cell;
  Ai_LocationInit(&cell);
  for (i32 y = 0; y < g_aiGridHeight; ++y) {
    for (i32 x = 0; x < g_aiGridWidth; ++x) {
      Ai_LocationSetCellOnly(&cell, x, y);
      const AiCell* data = Ai_CellAt(x, y);
      if (!data) continue;
      i32 p = 0, z = 0;
      ZoneOf(&cell, &p, &z);
      const AiLocation* c = &centres[p];
      const i32 flank = FlankOf(c, &cell, axis[a]);
      const i32 buildings = Ai_CellBuildingTiles(&cell, nullptr);
      const bool ownOrEnemy = p == a || p == 1 - a;
      i32 depth = 1;
      // Cells in no zone have no depth or side to be filed under. Taking them out here also keeps
      // kNoZone away from axis[p] below, where it would read one past the end.
      if (!ownOrEnemy && p == kNoZone) {
        t.neutralCells[flank] += 1;
        t.neutralBuildingTiles[flank] += buildings;
      } else {
        depth = DepthOf(c, &cell, axis[p]);
        t.cellsByPlayer[p] += 1;
        t.cells[flank][depth][z] += 1;
        t.buildingTiles[flank][depth][z] += buildings;
      }
      for (i32 k = 0; k < 4; ++k) {
        const i32 exposure = static_cast<i32>(data->avgExposure[k]);
        const i32 cost = static_cast<i32>(data->avgTileCost[k]);
        if (!ownOrEnemy) {
          t.neutralExposure[flank][k] += exposure;
          t.neutralTileCost[flank][k] += cost;
        } else {
          t.exposure[flank][depth][p][k] += exposure;
          t.tileCost[flank][depth][p][k] += cost;
        }
      }
    }
  }
}

// Turns the sums into per-cell means in place, over the whole table. A second run without fresh
// sums would divide the means again. The cell counts themselves stay as they are, since the cell
// getters report them.
void Ai_AverageSectorCells(i32) {
  SectorForceTable& t = T();
  for (i32 f = 0; f < 3; ++f) {
    for (i32 d = 0; d < 3; ++d) {
      for (i32 s = 0; s < 2; ++s) {
        const i32 n = t.cells[f][d][s];
        for (i32 k = 0; k < 4; ++k) {
          t.exposure[f][d][s][k] = Div(t.exposure[f][d][s][k], n);
          t.tileCost[f][d][s][k] = Div(t.tileCost[f][d][s][k], n);
        }
        t.buildingTiles[f][d][s] = Div(t.buildingTiles[f][d][s], n);
      }
    }
    const i32 n = t.neutralCells[f];
    for (i32 k = 0; k < 4; ++k) {
      t.neutralExposure[f][k] = Div(t.neutralExposure[f][k], n);
      t.neutralTileCost[f][k] = Div(t.neutralTileCost[f][k], n);
    }
    t.neutralBuildingTiles[f] = Div(t.neutralBuildingTiles[f], n);
  }
}

void Ai_SectorClassMeans(i32) {
  SectorForceTable& t = T();
  // Integer mean of the four classes: 1, 2, 2 and 2 add up to 7 and give 1.
  auto mean = [](i32* e) { e[4] = (e[0] + e[1] + e[2] + e[3]) / 4; };
  for (i32 f = 0; f < 3; ++f) {
    for (i32 d = 0; d < 3; ++d) {
      for (i32 s = 0; s < 2; ++s) {
        mean(t.exposure[f][d][s]);
        mean(t.tileCost[f][d][s]);
      }
    }
    mean(t.neutralExposure[f]);
    mean(t.neutralTileCost[f]);
  }
}

void Ai_AccumulateSectorObjectives(i32 a) {
  if (!Ai_IsSide(a)) return;
  SectorForceTable& t = T();
  const u8* axis = g_aiCommander.axisDirection;
  for (const AiObjective* o = Ai_NextObjective(nullptr); o; o = Ai_NextObjective(o)) {
    const AiLocation* location = o->location;
    if (!location) continue;
    i32 p = 0, z = 0;
    ZoneOf(location, &p, &z);
    const AiLocation* c = &g_aiCommander.zoneCentre[p];
    // An objective in no zone goes to the middle flank without being measured, whereas
    // Ai_AccumulateSectorCells measures such a cell against the last centre entry.
    const i32 flank = p != kNoZone ? FlankOf(c, location, axis[a]) : 1;
    if (p != a && z != 1 - a) {
      t.neutralObjectives[flank] += 1;
      t.neutralObjectiveValue[flank] += o->value;
    } else {
      const i32 depth = DepthOf(c, location, axis[p]);
      t.objectives[flank][depth][z] += 1;
      t.objectiveValue[flank][depth][z] += o->value;
    }
  }
}

// ---------------------------------------------------------------------------
// Getters

namespace {

i32 SideOfPlayer(i32 player) {
  // The range is tested before narrowing, since 256 cast to i8 would become 0 and pass for another
  // player. The -1 given instead is no side, so the cell getters then answer with neutral figures.
  return player >= -128 && player <= 127 ? g_aiSim.playerToSide(static_cast<i8>(player)) : -1;
}

auto CellsAt = [](i32 f, i32 d, i32 s) { return T().cells[f][d][s]; };
auto NeutralCellsAt = [](i32 f) { return T().neutralCells[f]; };
auto BuildingsAt = [](i32 f, i32 d, i32 s) { return T().buildingTiles[f][d][s]; };
auto NeutralBuildingsAt = [](i32 f) { return T().neutralBuildingTiles[f]; };
auto ObjectivesAt = [](i32 f, i32 d, i32 s) { return T().objectives[f][d][s]; };
auto NeutralObjectivesAt = [](i32 f) { return T().neutralObjectives[f]; };
auto ValueAt = [](i32 f, i32 d, i32 s) { return T().objectiveValue[f][d][s]; };
auto NeutralValueAt = [](i32 f) { return T().neutralObjectiveValue[f]; };

// One object serves as both accessors: three arguments read a sector entry, one argument reads a
// flank's neutral entry. Neither call checks k, so the getters test it with IsClass before
// building one.
struct ExposureOf {
  i32 k;
  i32 operator()(i32 f, i32 d, i32 s) const { return T().exposure[f][d][s][k]; }
  i32 operator()(i32 f) const { return T().neutralExposure[f][k]; }
};
struct TileCostOf {
  i32 k;
  i32 operator()(i32 f, i32 d, i32 s) const { return T().tileCost[f][d][s][k]; }
  i32 operator()(i32 f) const { return T().neutralTileCost[f][k]; }
};

}  // namespace

// The three cell getters take a player number and turn it into a side; the exposure, cost,
// building and objective getters take the side itself.
i32 Ai_SectorCells(i8 f, i8 d, i32 player) {
  return InSector(f, d, SideOfPlayer(player), CellsAt, NeutralCellsAt);
}
i32 Ai_SectorFlankCells(i8 f, i32 player) {
  return FlankBand(f, SideOfPlayer(player), false, CellsAt, NeutralCellsAt);
}
i32 Ai_SectorDepthCells(i8 d, i32 player) {
  return DepthBand(d, SideOfPlayer(player), false, CellsAt, NeutralCellsAt);
}

i32 Ai_SectorExposure(i8 f, i8 d, i32 side, i32 k) {
  if (!IsClass(k)) return -1;
  return InSector(f, d, side, ExposureOf{k}, ExposureOf{k});
}
i32 Ai_SectorFlankExposure(i8 f, i32 side, i32 k) {
  if (!IsClass(k)) return -1;
  return FlankBand(f, side, true, ExposureOf{k}, ExposureOf{k});
}
i32 Ai_SectorDepthExposure(i8 d, i32 side, i32 k) {
  if (!IsClass(k)) return -1;
  return DepthBand(d, side, true, ExposureOf{k}, ExposureOf{k});
}

i32 Ai_SectorTileCost(i8 f, i8 d, i32 side, i32 k) {
  if (!IsClass(k)) return -1;
  return InSector(f, d, side, TileCostOf{k}, TileCostOf{k});
}
i32 Ai_SectorFlankTileCost(i8 f, i32 side, i32 k) {
  if (!IsClass(k)) return -1;
  return FlankBand(f, side, true, TileCostOf{k}, TileCostOf{k});
}
i32 Ai_SectorDepthTileCost(i8 d, i32 side, i32 k) {
  if (!IsClass(k)) return -1;
  return DepthBand(d, side, true, TileCostOf{k}, TileCostOf{k});
}

i32 Ai_SectorBuildings(i8 f, i8 d, i32 side) {
  return InSector(f, d, side, BuildingsAt, NeutralBuildingsAt);
}
// Building entries are per-cell means after a fill, so a band gives the mean of its entries.
// Objective entries stay totals, and their band getters add them up.
i32 Ai_SectorFlankBuildings(i8 f, i32 side) {
  return FlankBand(f, side, true, BuildingsAt, NeutralBuildingsAt);
}
i32 Ai_SectorDepthBuildings(i8 d, i32 side) {
  return DepthBand(d, side, true, BuildingsAt, NeutralBuildingsAt);
}

i32 Ai_SectorObjectives(i8 f, i8 d, i32 side) {
  return InSector(f, d, side, ObjectivesAt, NeutralObjectivesAt);
}
i32 Ai_SectorFlankObjectives(i8 f, i32 side) {
  return FlankBand(f, side, false, ObjectivesAt, NeutralObjectivesAt);
}
i32 Ai_SectorDepthObjectives(i8 d, i32 side) {
  return DepthBand(d, side, false, ObjectivesAt, NeutralObjectivesAt);
}

i32 Ai_SectorObjectiveValue(i8 f, i8 d, i32 side) {
  return InSector(f, d, side, ValueAt, NeutralValueAt);
}
i32 Ai_SectorFlankObjectiveValue(i8 f, i32 side) {
  return FlankBand(f, side, false, ValueAt, NeutralValueAt);
}
i32 Ai_SectorDepthObjectiveValue(i8 d, i32 side) {
  return DepthBand(d, side, false, ValueAt, NeutralValueAt);
}

// The side is only checked and does not select anything: the count is that of zone slot p. Bad
// arguments give 0 here, not the -1 of the band getters.
i32 Ai_SectorCellsOfPlayer(i32 side, i32 p) {
  if (!Ai_IsSide(side) || p < 0 || p >= kAiPlayers) return 0;
  return g_sectorForces.cellsByPlayer[p];
}
