// Fire on the sample battle map: one HE round landing in open ground, where it bursts as
// the open-burst type 58, with its follow-up blasts set off (budget: under 100 us); the
// worst case of a blast that reaches all 49 tiles and fills the pending table with
// follow-ups; and the resolution of a five-round burst at a foot team of the meeting
// engagement (budget: under 10 us). The map and the units are put back between rounds,
// outside the timing.
#include "app/app.h"
#include "core/random.h"
#include "data/data.h"
#include "data/units_setup.h"
#include "sample_installation.h"
#include "sim/sim.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

// The simulation's own operations, declared here as its topic headers are private to it.
constexpr u32 kOpenBurstWeapon = 58;
bool COM_RoundImpact(WeaponItem* item, u32 range, u32 ammo, i32 dir, i32 tile, u8 subElement,
                     u32 mode, Soldier* firer, u16* hits, i32 time, u32 flag);
i16 COM_BlastAt(const WeaponType* weapon, u32 range, u32 ammo, i32 tile, u32 subElement, i32 dir,
                Soldier* firer, i32 time, u32 flag);
void COM_RunPendingBlasts(i32 clock);
void COM_ClearPendingBlasts();
i16 COM_PendingBlastCount();
void COM_ResolveFire(Soldier* firer, i8 record, u32 rounds);
extern std::string g_simHooks;

namespace {

using bench_support::g_install;

bool Open() { return bench_support::OpenSampleInstallation() && Battle_InitGameData() == 1; }

bool LoadMap() {
  return Map_LoadMapTileData((std::string(Path_GetBuffer(1)) + "VelmontCrossing.txt").c_str()) ==
         1;
}

bool OpenElement(const MapTile& tile, i32 e) {
  const i16 id = tile.elementIds[e];
  if (id < 0 || id >= g_elementTypeCount) return false;
  const ElementType& type = g_elementTypes[id];
  return type.overheadCover == 0 && type.explode != 1 && !(type.flags & (4 | 8));
}

// The tile nearest the middle of the map whose every element is open ground.
i32 OpenTileNearTheMiddle() {
  i32 best = -1, bestDistance = 1 << 30;
  for (i32 t = 0; t < g_mapTileCount; ++t) {
    const MapTile& tile = g_mapTiles[t];
    if (tile.buildingCode != 0) continue;
    bool open = true;
    for (i32 e = 0; e < 16 && open; ++e) open = OpenElement(tile, e);
    if (!open) continue;
    const i32 dx = t % g_mapWidth - g_mapWidth / 2;
    const i32 dy = t / g_mapWidth - g_mapHeight / 2;
    if (dx * dx + dy * dy < bestDistance) bestDistance = dx * dx + dy * dy, best = t;
  }
  return best;
}

// The first gun (class 9) whose HE rounds burst.
i32 HeGun() {
  for (i32 w = 0; w < g_weaponTypeCount; ++w)
    if (g_weaponTypes[w].weaponClass == 9 && g_weaponTypes[w].blastValue[1] != -1) return w;
  return -1;
}

// fullReach 0: the round lands (COM_RoundImpact) and bursts as type 58 in the open;
// 1: the gun's own blast, whose reach is its HE range, over every tile of the rings.
void BM_HeBlastInOpenGround(benchmark::State& state) {
  const bool fullReach = state.range(0) == 1;
  const i32 gun = HeGun();
  if (!LoadMap() || g_weaponTypeCount <= static_cast<i32>(kOpenBurstWeapon) || gun < 0 ||
      SOL_AllocWeaponItems(8) != 1) {
    state.SkipWithError("the sample map, an HE gun, weapon type 58 or the item table is missing");
    return;
  }
  const i32 tile = OpenTileNearTheMiddle();
  if (tile < 0) {
    state.SkipWithError("no open tile on the sample map");
    return;
  }
  WeaponItem& round = g_weaponItems[6];
  round.weaponType = static_cast<u32>(gun);
  const std::vector<MapTile> map(g_mapTiles, g_mapTiles + g_mapTileCount);
  i32 followUps = 0;
  for (auto _ : state) {
    Rand_SetSeed(1);
    COM_ClearPendingBlasts();
    if (fullReach)
      COM_BlastAt(&g_weaponTypes[gun], 0, 1, tile, 5, 8, nullptr, 100, 0);
    else
      COM_RoundImpact(&round, 0, 1, 8, tile, 5, 2, nullptr, nullptr, 100, 0);
    followUps = COM_PendingBlastCount();
    COM_RunPendingBlasts(105);
    state.PauseTiming();
    std::copy(map.begin(), map.end(), g_mapTiles);
    INT_ResetTimedTerrainEvents();
    g_simHooks.clear();
    state.ResumeTiming();
  }
  state.counters["followUps"] = followUps;
  state.counters["reach"] = fullReach ? g_weaponTypes[gun].maxRange[1]
                                      : g_weaponTypes[kOpenBurstWeapon].maxRange[1];
  SOL_FreeWeaponItems();
  Map_FreeMapTiles();
}
BENCHMARK(BM_HeBlastInOpenGround)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The first foot team of player 1 with a member, its soldiers placed on open ground 8
// tiles east of a rifleman of player 0.
void BM_FiveRoundBurstAtAFootTeam(benchmark::State& state) {
  const std::string path = (g_install->game / "Data" / "Battles" / "VelmontMeeting").string();
  g_battleScenario = new BattleScenario;
  Battle_Recreate(&g_battle);
  units_test::SideRosters sides;
  if (Battle_LoadEngagement(path.c_str(), g_battle, true) != 1 ||
      !units_test::FindSideRosters(&sides) || !LoadMap()) {
    state.SkipWithError("the meeting engagement or its map did not load");
    return;
  }
  g_numSides = 2;
  Rand_SetSeed(1);
  units_test::MakeWeaponItems(sides);
  units_test::BuildSides(sides);

  Soldier* firer = nullptr;
  for (i32 i = 0; i < g_soldierCount[0] && !firer; ++i) {
    Soldier& s = g_soldiers[0][i];
    const i32 item = s.weaponSlots[0];
    if (s.soldierType == 255 || s.team < 0 || item < 0 || item >= g_weaponItemCount) continue;
    const u32 type = g_weaponItems[item].weaponType;
    if (type < static_cast<u32>(g_weaponTypeCount) && g_weaponTypes[type].weaponClass == 1) firer = &s;
  }
  Team* target = nullptr;
  for (i32 i = 0; i < g_teamCount[1] && !target; ++i) {
    Team& t = g_teams[1][i];
    if (t.teamType != -1 && t.vehicle == 255 && t.memberCount > 0) target = &t;
  }
  const i32 origin = OpenTileNearTheMiddle();
  if (!firer || !target || origin < 0 || origin % g_mapWidth + 8 >= g_mapWidth) {
    state.SkipWithError("no rifleman, foot team or open ground");
    return;
  }
  const u32 targetTile = static_cast<u32>(origin + 8);
  firer->tile = static_cast<u32>(origin);
  firer->subElement = 5;
  firer->stance = 2;
  Soldier* aimed = nullptr;
  for (i32 k = 0; k < kTeamMemberSlots; ++k) {
    if (target->members[k] == 0xFFFF) continue;
    Soldier& s = g_soldiers[1][target->members[k]];
    s.tile = targetTile;
    s.subElement = static_cast<u8>(k % 16);
    s.stance = 2;
    Map_SetOccupied(static_cast<i32>(s.tile), static_cast<i8>(s.subElement), 1, 1);
    if (!aimed) aimed = &s;
  }
  g_teams[0][firer->team].memberCount = std::max<i16>(g_teams[0][firer->team].memberCount, 1);
  SoldierTarget& t = firer->target;
  t.slot = 0;
  t.ammo = 0;
  t.fireMode = 0;
  t.targetSoldier = static_cast<u16>(aimed->index);
  t.targetVehicle = 255;
  t.targetTeam = static_cast<u16>(target->index);
  t.targetPlayer = 1;
  t.targetTile = targetTile;
  t.targetSubElement = aimed->subElement;
  t.range = Map_PositionDistance(origin, 5, static_cast<i32>(targetTile), static_cast<i8>(aimed->subElement), 0);
  t.direction = 6;  // the firer is to the west
  t.sightSamples[0] = 0xFFFFFFFFu;

  const std::vector<Soldier> soldiers0(g_soldiers[0], g_soldiers[0] + g_soldierCount[0]);
  const std::vector<Soldier> soldiers1(g_soldiers[1], g_soldiers[1] + g_soldierCount[1]);
  const std::vector<Team> teams0(g_teams[0], g_teams[0] + g_teamCapacity[0]);
  const std::vector<Team> teams1(g_teams[1], g_teams[1] + g_teamCapacity[1]);
  const std::vector<MapTile> map(g_mapTiles, g_mapTiles + g_mapTileCount);
  const std::vector<WeaponItem> items(g_weaponItems, g_weaponItems + g_weaponItemCount);
  for (auto _ : state) {
    COM_ResolveFire(firer, 1, 5);
    state.PauseTiming();
    std::copy(soldiers0.begin(), soldiers0.end(), g_soldiers[0]);
    std::copy(soldiers1.begin(), soldiers1.end(), g_soldiers[1]);
    std::copy(teams0.begin(), teams0.end(), g_teams[0]);
    std::copy(teams1.begin(), teams1.end(), g_teams[1]);
    std::copy(map.begin(), map.end(), g_mapTiles);
    std::copy(items.begin(), items.end(), g_weaponItems);
    COM_ClearPendingBlasts();
    INT_ResetTimedTerrainEvents();
    g_simHooks.clear();
    state.ResumeTiming();
  }
  state.counters["range"] = t.range;
  SCN_ReleaseScenarioData();
  Map_FreeMapTiles();
  delete g_battleScenario;
  g_battleScenario = nullptr;
}
BENCHMARK(BM_FiveRoundBurstAtAFootTeam)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { bench_support::RunBenchmarks(argc, argv, Open); }
