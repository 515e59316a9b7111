// The start of the battle clock and the start placement: the strategic grid, the
// objectives, one AI unit per team, and every team placed at its planned tile or at the
// deployment places the computer opponent offers; a team that finds none leaves the map
// without a word.
#include "sim/placement.h"
#include "sim/team_access.h"

#include "ai/ai.h"
#include "data/data.h"

#include <algorithm>
#include <cstring>
#include <ctime>

using namespace team_access;

u16 g_placementPass = 0;

namespace {

constexpr i32 kPasses = 6;
constexpr u8 kNobody = 10;
constexpr i32 kNameLength = 260;

// The map's name without a trailing extension: a dot after the last folder separator,
// not the name's first character. A name without one is kept whole.
void GridName(const char* mapName, char (&out)[kNameLength]) {
  std::snprintf(out, sizeof out, "%s", mapName ? mapName : "");
  char* dot = std::strrchr(out, '.');
  if (!dot) return;
  const char* slash = std::max(std::strrchr(out, '\\'), std::strrchr(out, '/'));
  const char* start = slash ? slash + 1 : out;
  if (dot > start) *dot = '\0';
}

bool Active(const Team& team) { return team.teamType != -1 && IsActive(team); }

void RefreshFirepower(Team* team) {
  u16 grades[6] = {};
  TAI_TeamFirepowerByRange(team, 0, grades);
  std::copy(std::begin(grades), std::end(grades), std::begin(team->firepowerSoft));
  TAI_TeamFirepowerByRange(team, 1, grades);
  std::copy(std::begin(grades), std::end(grades), std::begin(team->firepowerArmour));
}

i32 Players() { return std::clamp(g_numSides, 0, kMaxPlayers); }

// Steps 1 to 3 of both placements: the grid, the objectives and the units. False when the
// grid cannot be had.
bool PrepareUnits(Battle* battle, const char* mapName) {
  char name[kNameLength];
  GridName(mapName, name);
  if (!Ai_LoadStrategicGrid(name)) return false;

  if (battle) {
    for (i32 i = 0; i < kVictoryLocations; ++i) {
      const VictoryLocation& l = battle->mapBlock.locations[i];
      if (l.value == 0) continue;
      // The Battle keeps the holders of its one slot, 0. The map block's reset leaves its
      // slot byte 255, so reading it would lose the holders in every battle after a
      // process's first.
      const u8 owner = battle->holderCodes ? battle->holderCodes[i] : kNobody;
      SAI_AddObjective(owner, l.x, l.y, static_cast<i16>(l.value));
    }
  }

  for (i32 p = 0; p < Players(); ++p) {
    if (!g_teams[p]) continue;
    for (i32 t = 0; t < g_teamCount[p]; ++t) {
      Team* team = &g_teams[p][t];
      if (team->teamType == -1) {
        INT_PumpDuringStep();
        continue;
      }
      const TeamType* type = TypeOf(*team);
      const bool vehicleMissing = team->vehicle == kNoVehicle && type && type->vehicleType >= 0;
      if (team->noMessages == 1 || vehicleMissing) {
        team->noMessages = 1;
        TAI_TeamLeavesMap(team);
      }
      if (!IsActive(*team)) {
        INT_PumpDuringStep();
        continue;
      }
      const bool mounted = IsMounted(*team);
      if (mounted) TAI_ReseatVehicleCrew(team);
      char userName[sizeof team->userName + 1] = {};
      std::memcpy(userName, team->userName, sizeof team->userName);
      team->aiUnit = Ai_NewUnit(userName, team->side, team->player, nullptr, team, 1,
                                static_cast<u8>(type ? type->teamClass : 0), 0);
      if (mounted)
        if (const VehicleType* vt = VehicleTypeOf(VehicleOf(*team)))
          INT_SetAiUnitVehicleValue(team, vt->speed);
      const i16 reduced = static_cast<i16>(TAI_TeamFirepower(team, 1));
      const i16 full = static_cast<i16>(TAI_TeamFirepower(team, 0));
      Ai_SetUnitMaxFirepower(team->aiUnit, reduced, full);
      Ai_SetUnitFirepower(team->aiUnit, reduced, full);
      Ai_SetUnitMorale(team->aiUnit, team->morale);
      Ai_SetUnitStrengthLevel(team->aiUnit, team->ammoLevel);
      Ai_SetUnitSoldierCount(team->aiUnit, team->memberCount);
      INT_PumpDuringStep();
    }
  }
  return true;
}

// Up to six passes at the places the opponent's deployment choice offers for the task
// type, without group and at team level 2.
i32 TryDeployPlaces(Team* team, u8 taskType, AiLocation* location, i32 r) {
  AiUnit* unit = team->aiUnit;
  const u8 side = unit ? unit->side : team->side;
  const u8 player = unit ? unit->player : team->player;
  for (i32 pass = 1; pass <= kPasses && r != 1; ++pass) {
    g_placementPass = static_cast<u16>(pass);
    SAI_ChooseDeployLocation(unit, taskType, side, player, location, 0, 2);
    r = TAI_PlaceTeam(team, static_cast<u32>(location->tileIndex), 5, 0);
  }
  g_placementPass = 0;
  return r;
}

}  // namespace

i8 INT_PlayerFlag(i8 player) {
  if (!g_battle || player < 0 || player >= kMaxPlayers) return 0;
  return static_cast<i8>(g_battle->playerActive[player]);
}

i32 INT_PlaceTeamAt(Team* team, i32 tile, u8 subElement, u8 flags) {
  if (!team) return 0;
  team->goalTile = static_cast<u32>(tile);
  team->goalSubElement = subElement;
  team->currentActivity.tile = static_cast<u32>(tile);
  team->currentActivity.subElement = subElement;
  team->newOrder = flags;
  team->currentActivity.targetTeam = 0xFFFF;
  if (!g_placementTrial && flags == 0) TAI_EnemyDirection(team, &team->facing);
  if (IsMounted(*team)) return TAI_PlaceVehicleTeam(team, static_cast<u32>(tile), subElement);
  return TAI_PlaceFootTeam(team, static_cast<u32>(tile), subElement) ? 1 : 0;
}

i32 INT_StartPlacement(Battle* battle, const char* mapName) {
  AiLocation location;
  Ai_LocationInit(&location);
  if (!PrepareUnits(battle, mapName)) {
    Ai_LocationFreeChain(&location);
    return -1;
  }
  SAI_StartBattle();

  i32 r = 1;
  if (!g_placementTrial) {
    for (i32 p = 0; p < Players(); ++p) {
      if (!g_teams[p]) continue;
      for (i32 t = 0; t < g_teamCount[p]; ++t) {
        Team* team = &g_teams[p][t];
        if (!Active(*team)) continue;
        AiUnit* unit = team->aiUnit;
        r = TAI_PlaceTeam(team, static_cast<u32>(Ai_UnitTileIndex(unit)), 5, 0);
        r = TryDeployPlaces(team, unit ? unit->taskType : 255, &location, r);
        r = TryDeployPlaces(team, 1, &location, r);
        if (r != 1) {
          team->noMessages = 1;
          TAI_TeamLeavesMap(team);
        }
        RefreshFirepower(team);
        INT_PumpDuringStep();
      }
    }
  }
  Ai_LocationFreeChain(&location);
  return r;
}

i32 INT_StartPlacementInPlace(Battle* battle, const char* mapName) {
  AiLocation location;
  Ai_LocationInit(&location);
  if (!PrepareUnits(battle, mapName)) {
    Ai_LocationFreeChain(&location);
    return -1;
  }
  i32 r = 1;
  if (!g_placementTrial) {
    for (i32 p = 0; p < std::min(2, Players()); ++p) {
      if (!g_teams[p]) continue;
      for (i32 t = 0; t < g_teamCount[p]; ++t) {
        Team* team = &g_teams[p][t];
        if (!Active(*team)) continue;
        const u32 tile = team->tile;
        if (team->aiUnit && TileOnMap(tile) && g_mapWidth > 0) {
          const i32 column = static_cast<i32>(tile) % g_mapWidth / 3;
          const i32 row = static_cast<i32>(tile) / g_mapWidth / 3;
          Ai_LocationSetCell(Ai_UnitLocation(team->aiUnit), column, row,
                             static_cast<i8>(Map_TileToMTileSub(static_cast<i32>(tile))),
                             team->subElement, nullptr, 0);
        }
        r = INT_PlaceTeamAt(team, static_cast<i32>(tile), team->subElement, 0);
        RefreshFirepower(team);
        INT_PumpDuringStep();
      }
    }
  }
  Ai_LocationFreeChain(&location);
  return r;
}

i32 INT_StartBattleClock(Battle* battle, char* mapName) {
  g_battleClock = 0;
  INT_PumpDuringStep();
  g_combatLogLastWrite = std::clock();
  // -1 only when no strategic grid could be had: a team that found no place has left
  // the map without a word, and the battle goes on without it.
  return INT_StartPlacement(battle, mapName) == -1 ? -1 : 1;
}
