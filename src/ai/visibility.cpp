// Who sees whom, by strategic cell: each cell owns four bit sets of the cells it sees,
// [observer is a vehicle][target is a vehicle], one bit per cell (y * width + x, least
// significant bit first). Also the map-load entry that makes the grid, and the table's
// build with sample teams and its cache file beside the map (".los").
#include "ai/ai_local.h"

#include "app/app.h"
#include "data/data.h"
#include "front/front.h"
#include "platform/platform.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

bool g_gridFails = false;
bool g_blankTable = false;

bool ValidKinds(i32 o, i32 t) { return o >= 0 && o <= 1 && t >= 0 && t <= 1; }

// The bit of a cell, or -1 outside the grid.
i32 CellBit(i32 cellX, i32 cellY) {
  if (cellX < 0 || cellY < 0 || cellX >= g_aiGridWidth || cellY >= g_aiGridHeight) return -1;
  return cellY * g_aiGridWidth + cellX;
}

void SetBit(u8* set, i32 bit, bool on) {
  const u8 mask = static_cast<u8>(1u << (bit % 8));
  if (on)
    set[bit / 8] = static_cast<u8>(set[bit / 8] | mask);
  else
    set[bit / 8] = static_cast<u8>(set[bit / 8] & ~mask);
}

bool HasBit(const u8* set, i32 bit) { return (set[bit / 8] >> (bit % 8)) & 1; }

template <class Combine>
u8* Combined(u8* a, const u8* b, bool intoNew, Combine combine) {
  if (!a || !b) return nullptr;
  u8* out = intoNew ? Ai_NewCellBitSet() : a;
  if (!out) return nullptr;
  const i32 n = Ai_CellBitSetBytes();
  for (i32 i = 0; i < n; ++i) out[i] = static_cast<u8>(combine(a[i], b[i]));
  return out;
}

}  // namespace

i32 Ai_CellBitSetBytes() { return (g_aiGridWidth * g_aiGridHeight + 7) / 8; }

u8* Ai_NewCellBitSet() {
  const i32 n = Ai_CellBitSetBytes();
  // A grid without cells still gets a set of its own, so that every cell's sets exist.
  return static_cast<u8*>(std::calloc(static_cast<size_t>(n > 0 ? n : 1), 1));
}

void Ai_FreeCellBitSet(u8* set) { std::free(set); }

u8* Ai_CellBitSetAnd(u8* a, const u8* b, bool intoNew) {
  return Combined(a, b, intoNew, [](u8 x, u8 y) { return x & y; });
}

u8* Ai_CellBitSetOr(u8* a, const u8* b, bool intoNew) {
  return Combined(a, b, intoNew, [](u8 x, u8 y) { return x | y; });
}

bool Ai_CellBitSetHas(const u8* set, i32 cellX, i32 cellY) {
  const i32 bit = CellBit(cellX, cellY);
  return set && bit >= 0 && HasBit(set, bit);
}

u8* Ai_CellVisibilitySet(const AiLocation* location, i32 o, i32 t) {
  const AiCell* cell = Ai_CellOf(location);
  return cell && ValidKinds(o, t) ? cell->visibility[o][t] : nullptr;
}

void Ai_SetVisibilityBit(const AiLocation* observerCell, const AiLocation* targetCell, u32 value,
                         i32 o, i32 t) {
  u8* set = Ai_CellVisibilitySet(observerCell, o, t);
  if (!set || !targetCell) return;
  const i32 bit = CellBit(targetCell->cellX, targetCell->cellY);
  if (bit >= 0) SetBit(set, bit, value != 0);
}

void Ai_SetMutualVisibility(const AiLocation* cellA, const AiLocation* cellB, u32 value, i32 oA,
                            i32 oB) {
  Ai_SetVisibilityBit(cellA, cellB, value, oA, oB);
  Ai_SetVisibilityBit(cellB, cellA, value, oB, oA);
}

bool Ai_CellsSeeEachOther(const AiLocation* a, const AiLocation* b, u32 vehicleA, u32 vehicleB) {
  if (!a || !b) return false;
  const i32 o = vehicleA ? 1 : 0;
  const i32 t = vehicleB ? 1 : 0;
  return Ai_CellBitSetHas(Ai_CellVisibilitySet(a, o, t), b->cellX, b->cellY) ||
         Ai_CellBitSetHas(Ai_CellVisibilitySet(b, o, t), a->cellX, a->cellY);
}

// The sight test of the visibility build: the members of a, key members only, on b's place;
// it holds when the line reaches as far as it could.
bool Ai_TeamsSeeEachOther(Team* a, Team* b) {
  if (!a || !b) return false;
  u32 reachTile = 0, farTile = 0, hindrance = 0;
  u8 reachSub = 0, farSub = 0;
  // No list of the tiles crossed (it would take 127 of them).
  const bool seen = g_aiSim.checkLineOfSight(a, b, nullptr, 1, 1, b->tile, b->subElement,
                                             &reachTile, &reachSub, &farTile, &farSub,
                                             nullptr, &hindrance);
  return seen && reachTile == farTile;
}


// ---------------------------------------------------------------------------
// The build

namespace {

constexpr u32 kHiddenFlag = 1;  // cellFlags bit 0: found hidden from the current observer
constexpr u32 kNoKind = 0xFFFFFFFFu;  // the kind of an unused team record ends the array
constexpr size_t kPathLimit = 255;

bool VehicleKind(u32 kind) { return kind >= 33 && kind <= 35; }

struct SampleTeams {
  Team* foot[2] = {nullptr, nullptr};
  Team* vehicle[2] = {nullptr, nullptr};
};

// Per player 0 and 1, the first team of a foot kind and the first of a vehicle kind.
bool FindSampleTeams(SampleTeams* out) {
  for (i32 p = 0; p < 2; ++p) {
    Team* teams = g_teams[p];
    const i32 n = teams ? std::min<i32>(g_teamCount[p], g_teamCapacity[p]) : 0;
    for (i32 i = 0; i < n; ++i) {
      Team* team = &teams[i];
      if (team->teamKind == kNoKind) break;
      Team*& slot = VehicleKind(team->teamKind) ? out->vehicle[p] : out->foot[p];
      if (!slot) slot = team;
    }
    if (!out->foot[p] || !out->vehicle[p]) return false;
  }
  return true;
}

AiCell& CellAtBit(i32 x, i32 y) { return g_aiCells[y * g_aiGridWidth + x]; }

bool Hidden(i32 x, i32 y) { return (CellAtBit(x, y).cellFlags & kHiddenFlag) != 0; }

void MarkHidden(i32 x, i32 y) { CellAtBit(x, y).cellFlags |= kHiddenFlag; }

i32 Sign(i32 v) { return (v > 0) - (v < 0); }

// T lies in the shadow of the cells next to it on the way to O when all of them were
// found hidden.
bool InShadow(i32 ox, i32 oy, i32 tx, i32 ty) {
  const i32 dx = ox - tx, dy = oy - ty;
  const i32 sx = Sign(dx), sy = Sign(dy);
  const i32 ax = std::abs(dx), ay = std::abs(dy);
  if (ax == ay || dx == 0 || dy == 0) return Hidden(tx + sx, ty + sy);
  const bool straightHidden = ax > ay ? Hidden(tx + sx, ty) : Hidden(tx, ty + sy);
  return straightHidden && Hidden(tx + sx, ty + sy);
}

// One placed sight test: the observer on O's tile toward T, the target on T's tile
// facing back. False when either cannot be placed.
bool SightTest(i32 ox, i32 oy, Team* observer, i32 tx, i32 ty, Team* target) {
  AiLocation o, t;
  Ai_LocationSetCellOnly(&o, ox, oy);
  Ai_LocationSetCellOnly(&t, tx, ty);
  const u8 d = Ai_DirectionTo(&o, &t);
  if (d > 7) return false;
  const u8 back = static_cast<u8>((d + 4) & 7);
  AiLocation from, to;
  Ai_LocationSetCell(&from, ox, oy, static_cast<i8>(d), 5, nullptr);
  Ai_LocationSetCell(&to, tx, ty, static_cast<i8>(back), 5, nullptr);
  observer->facing = d;
  if (!g_aiSim.placeTeam(observer, static_cast<u32>(from.tileIndex), 5, 0)) return false;
  target->facing = back;
  bool seen = false;
  if (g_aiSim.placeTeam(target, static_cast<u32>(to.tileIndex), 5, 0)) {
    u32 reachTile = 0, farTile = 0, hindrance = 0;
    u8 reachSub = 0, farSub = 0;
    seen = g_aiSim.checkLineOfSight(observer, target, nullptr, 1, 1, target->tile,
                                    target->subElement, &reachTile, &reachSub, &farTile,
                                    &farSub, nullptr, &hindrance);
    g_aiSim.liftTeam(target);
  }
  g_aiSim.liftTeam(observer);
  return seen;
}

struct SetJob {
  i32 o, t;
  Team* observer;
  Team* openTarget;
  Team* buildingTarget;
};

bool CellHasBuilding(i32 x, i32 y) {
  AiLocation c;
  Ai_LocationSetCellOnly(&c, x, y);
  return Ai_CellBuilding(&c) >= 0;
}

void PairTest(i32 ox, i32 oy, i32 tx, i32 ty, const SetJob& job) {
  AiCell& observerCell = CellAtBit(ox, oy);
  const u8* set = observerCell.visibility[job.o][job.t];
  if (Ai_CellBitSetHas(set, tx, ty)) return;
  bool visible = std::max(std::abs(tx - ox), std::abs(ty - oy)) <= 1;
  if (!visible && (job.o != 0 || job.t != 0)) {
    visible = Ai_CellBitSetHas(observerCell.visibility[0][0], tx, ty);
    if (!visible && job.o == 1 && job.t == 1)
      visible = Ai_CellBitSetHas(observerCell.visibility[0][1], tx, ty) ||
                Ai_CellBitSetHas(observerCell.visibility[1][0], tx, ty);
  }
  if (!visible) {
    if (InShadow(ox, oy, tx, ty)) {
      MarkHidden(tx, ty);
      return;
    }
    Team* target = CellHasBuilding(tx, ty) ? job.buildingTarget : job.openTarget;
    if (!SightTest(ox, oy, job.observer, tx, ty, target)) {
      MarkHidden(tx, ty);
      return;
    }
  }
  AiLocation a, b;
  Ai_LocationSetCellOnly(&a, ox, oy);
  Ai_LocationSetCellOnly(&b, tx, ty);
  Ai_SetMutualVisibility(&a, &b, 1, job.o, job.t);
}

// One set of one observer cell, ring by ring outward.
void BuildCellVisibility(i32 x, i32 y, const SetJob& job) {
  const i32 w = g_aiGridWidth, h = g_aiGridHeight;
  for (i32 i = 0; i < w * h; ++i) g_aiCells[i].cellFlags &= ~kHiddenFlag;
  const i32 r = std::max(std::max(x, y), std::max(w - 1 - x, h - 1 - y));
  AiLocation self;
  Ai_LocationSetCellOnly(&self, x, y);
  Ai_SetVisibilityBit(&self, &self, 1, job.o, job.t);
  auto test = [&](i32 tx, i32 ty) {
    if (tx >= 0 && ty >= 0 && tx < w && ty < h) PairTest(x, y, tx, ty, job);
  };
  for (i32 ring = 1; ring <= r; ++ring) {
    for (i32 cx = x - ring; cx <= x + ring; ++cx) {
      test(cx, y - ring);
      test(cx, y + ring);
    }
    for (i32 cy = y - ring + 1; cy <= y + ring - 1; ++cy) {
      test(x - ring, cy);
      test(x + ring, cy);
    }
  }
  char text[96];
  std::snprintf(text, sizeof text, "Row %d, Column %d - %d out of %d", y, x,
                (y * g_mapWidth) / 3 + x, (g_mapWidth / 3 * g_mapHeight) / 3);
  Screen_DrawMessagePanel(nullptr, text);
  SAI_YieldToFrame();
}

bool AllocateEmptySets() {
  for (i32 i = 0; i < g_aiGridWidth * g_aiGridHeight; ++i)
    for (auto& row : g_aiCells[i].visibility)
      for (u8*& set : row) {
        Ai_FreeCellBitSet(set);
        set = Ai_NewCellBitSet();
        if (!set) return false;
      }
  return true;
}

// The cache file's size for this grid: every cell's four sets.
long TableBytes() {
  return static_cast<long>(g_aiGridWidth) * g_aiGridHeight * 4 * Ai_CellBitSetBytes();
}

bool WriteTable(const std::string& losPath) {
  std::FILE* file = File_FOpenOptional(losPath.c_str(), "wb");
  if (!file) return false;
  const size_t n = static_cast<size_t>(Ai_CellBitSetBytes());
  bool ok = true;
  for (i32 i = 0; ok && i < g_aiGridWidth * g_aiGridHeight; ++i)
    for (const auto& row : g_aiCells[i].visibility)
      for (const u8* set : row)
        if (ok && std::fwrite(set, 1, n, file) != n) ok = false;
  if (std::fclose(file) != 0) ok = false;
  if (!ok) sys::remove_file(losPath);  // a short file would be taken for a table
  return ok;
}

// The previous table keeps its name with ".old" appended; a rename that fails (no old
// file, a read-only folder) is ignored.
void KeepOldTable(const std::string& losPath) {
  const std::string from = sys::to_native_path(losPath);
  const std::string to = sys::to_native_path(losPath + ".old");
  if (!sys::file_exists(losPath)) return;
  std::remove(to.c_str());
  std::rename(from.c_str(), to.c_str());
}

// A file of exactly this grid's size, read into fresh sets; anything else is no table.
bool ReadTable(const std::string& losPath) {
  std::FILE* file = File_FOpenOptional(losPath.c_str(), "rb");
  if (!file) return false;
  bool ok = std::fseek(file, 0, SEEK_END) == 0 && std::ftell(file) == TableBytes() &&
            std::fseek(file, 0, SEEK_SET) == 0;
  const size_t n = static_cast<size_t>(Ai_CellBitSetBytes());
  for (i32 i = 0; ok && i < g_aiGridWidth * g_aiGridHeight; ++i)
    for (auto& row : g_aiCells[i].visibility)
      for (u8*& set : row) {
        if (!ok) break;
        Ai_FreeCellBitSet(set);
        set = Ai_NewCellBitSet();
        ok = set && std::fread(set, 1, n, file) == n;
      }
  std::fclose(file);
  return ok;
}

// The map's path with the cache suffix. A bare map name lies beside the file the loaded
// map of that name came from, else in the maps folder, where the game keeps its maps.
std::string CachePath(const char* mapPath) {
  std::string path = mapPath ? mapPath : "";
  if (path.empty() || path.find_first_of("\\/") != std::string::npos) return path + ".los";
  const std::string loaded = g_mapFilePath;
  const size_t cut = loaded.find_last_of("\\/");
  const std::string folder = cut == std::string::npos ? "" : loaded.substr(0, cut + 1);
  std::string stem = loaded.substr(folder.size());
  stem = stem.substr(0, stem.rfind('.'));
  const auto lower = [](unsigned char c) { return static_cast<char>(std::tolower(c)); };
  std::string a = stem, b = path;
  std::transform(a.begin(), a.end(), a.begin(), lower);
  std::transform(b.begin(), b.end(), b.begin(), lower);
  if (!loaded.empty() && a == b) return folder + path + ".los";
  const char* maps = Path_GetBuffer(1);
  return (maps ? maps : "") + path + ".los";
}

}  // namespace

namespace {

// What the build's placements change of a sample team (its record, its members' and its
// vehicle's), put back afterwards: at a battle start the teams still go to their own
// places.
class SampleSnapshot {
 public:
  explicit SampleSnapshot(const SampleTeams& s) {
    for (Team* team : {s.foot[0], s.foot[1], s.vehicle[0], s.vehicle[1]}) Keep(team);
  }
  ~SampleSnapshot() {
    for (auto& [team, record] : teams_) *team = record;
    for (auto& [soldier, record] : soldiers_) *soldier = record;
    for (auto& [vehicle, record] : vehicles_) *vehicle = record;
  }
  SampleSnapshot(const SampleSnapshot&) = delete;
  SampleSnapshot& operator=(const SampleSnapshot&) = delete;

 private:
  void Keep(Team* team) {
    for (const auto& kept : teams_)
      if (kept.first == team) return;
    teams_.emplace_back(team, *team);
    const u8 p = team->player;
    if (p >= kMaxPlayers) return;
    for (u16 member : team->members)
      if (g_soldiers[p] && member < g_soldierCount[p])
        soldiers_.emplace_back(&g_soldiers[p][member], g_soldiers[p][member]);
    if (g_vehicles[p] && team->vehicle < g_vehicleCount[p])
      vehicles_.emplace_back(&g_vehicles[p][team->vehicle], g_vehicles[p][team->vehicle]);
  }
  std::vector<std::pair<Team*, Team>> teams_;
  std::vector<std::pair<Soldier*, Soldier>> soldiers_;
  std::vector<std::pair<Vehicle*, Vehicle>> vehicles_;
};

}  // namespace

bool Ai_BuildVisibilityTable(const char* losPath) {
  SampleTeams s;
  if (!FindSampleTeams(&s) || !AllocateEmptySets()) return false;
  const SampleSnapshot snapshot(s);
  if (g_aiSim.placementTrials) g_aiSim.placementTrials(true);
  // Only sample teams are placed and lifted until the release: the terrain holds still.
  Map_HoldTerrain(true);
  const i32 w = g_aiGridWidth, h = g_aiGridHeight;
  for (i32 y = 0; y < h; ++y) {
    SAI_YieldToFrame();
    for (i32 x = 0; x < w; ++x) {
      Team* observerVehicle = CellHasBuilding(x, y) ? s.foot[0] : s.vehicle[0];
      const SetJob jobs[4] = {
          {0, 0, s.foot[0], s.foot[1], s.foot[1]},
          {0, 1, s.foot[0], s.vehicle[1], s.foot[1]},
          {1, 0, observerVehicle, s.foot[1], s.foot[1]},
          {1, 1, observerVehicle, s.vehicle[1], s.foot[1]},
      };
      for (const SetJob& job : jobs) BuildCellVisibility(x, y, job);
    }
  }
  Map_HoldTerrain(false);
  if (g_aiSim.placementTrials) g_aiSim.placementTrials(false);
  SAI_YieldToFrame();
  if (losPath) {
    KeepOldTable(losPath);
    WriteTable(losPath);
  }
  SAI_YieldToFrame();
  return true;
}

void Ai_SetStrategicGridFails(bool fails) { g_gridFails = fails; }
void Ai_SetVisibilityTableBlank(bool blank) { g_blankTable = blank; }

bool Ai_LoadStrategicGrid(const char* mapPath) {
  Ai_Hook("hook Ai_LoadStrategicGrid \"%s\"", mapPath ? mapPath : "");
  Ai_FreeStrategicGrid();
  if (g_gridFails) return false;
  const i32 width = g_mapWidth / 3;
  const i32 height = g_mapHeight / 3;
  if (width > 0 && height > 0) {
    g_aiCells = static_cast<AiCell*>(
        std::calloc(static_cast<size_t>(width) * static_cast<size_t>(height), sizeof(AiCell)));
    if (!g_aiCells) return false;
    g_aiGridWidth = width;
    g_aiGridHeight = height;
  }
  Ai_ComputeCellData();
  if (g_blankTable) {
    if (AllocateEmptySets()) return true;
    Ai_FreeStrategicGrid();
    return false;
  }
  const std::string losPath = CachePath(mapPath);
  if (losPath.size() + 4 > kPathLimit) {
    if (!AllocateEmptySets()) Ai_FreeStrategicGrid();
    return false;
  }
  // A missing file, or one of another grid's size, is built anew from this battle's
  // teams; a table that cannot be written stays in memory.
  if (!g_losRebuild && ReadTable(losPath)) return true;
  if (Ai_BuildVisibilityTable(losPath.c_str())) return true;
  // No table: every cell still owns its four sets, which see nothing.
  if (!AllocateEmptySets()) Ai_FreeStrategicGrid();
  return false;
}
