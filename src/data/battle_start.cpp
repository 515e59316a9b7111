// Turning a scenario file and a set-up block into a ready battle: the Battle's head,
// pools and rosters, the map block with its victory locations and support windows, the
// control grid, the map, every player's units, the recording or the replay, the
// preparatory step and the morale thresholds.
#include "data/battle.h"

#include "core/random.h"
#include "data/tables.h"
#include "net/net.h"

#include <cstdio>
#include <cstring>

// Makes a battle ready to run in two stages. Battle_SetupFromScenario loads the engagement, fills
// pools and rosters and settles who holds the map; Battle_Start then builds the grid and map,
// creates the units through Battle_SetupSides, runs one step and starts the clock. Both rely on
// the global scenario and game state, and on g_numSides, which the first stage sets and the second
// uses as the number of players to loop over. Order matters: the random seed comes before the
// units, and the morale thresholds after them.
i32 g_numSides = 2;

namespace {

constexpr i32 kWindowForever = 5999400;  // 9999 minutes
constexpr i32 kClockPerMinute = 600;
constexpr i32 kBootCampKind = 4;
constexpr i32 kSoldierOutOfAction = 3;
constexpr u8 kNoAircraft = 255;
// A side's Plane and CAS each carry a weapon item per mount weapon (two mounts of three).
constexpr i32 kAircraftItems = 6;

// A separate flag lets 0 be given as a seed like any other value.
bool g_startSeedGiven = false;
u32 g_startSeed = 0;

// Without a game state the battle counts as neither a network game nor a boot camp.
bool IsNetworkGame() { return g_gameState && g_gameState->networkGame == 1; }
bool IsBootCamp() { return g_gameState && g_gameState->gameKind == kBootCampKind; }

const char* ScenarioFileName() { return g_gameState ? g_gameState->scenarioFile : ""; }

void Refuse(const char* text) { Err_Warning(text); }

// Single precision, as the thresholds were always computed; the product is taken in double.
i32 Threshold(i32 value, float factor) {
  // The cast cuts off the fraction. As 0.35f lies slightly below 0.35, a value of 100 gives
  // 34.9999994 and so 34, where a single-precision product would round to 35. The factor 0.25f is
  // exact and gives 25.
  return static_cast<i32>(static_cast<double>(value) * static_cast<double>(factor));
}

// Takes the getter as a member pointer, so one test serves both Plane and CAS. Only the count
// decides; the start time plays no part.
bool HasSupport(void (BattleScenario::*get)(u32*, u32*, u32*, i32) const, i32 side) {
  if (!g_battleScenario) return false;
  u32 count = 0, second = 0, minutes = 0;
  (g_battleScenario->*get)(&count, &second, &minutes, side);
  return count >= 1;
}

// The result points into the roster itself, so it is good only as long as that roster stays in the
// set. Null means that the player has none.
SetupRecord* PlayerSetup(Battle* battle, i32 player) {
  if (!battle->rosters || player < 0 || player >= kMaxPlayers) return nullptr;
  BattleGroupRoster* roster = battle->rosters->at(battle->rosters->playerRoster[player]);
  return roster ? &roster->setup : nullptr;
}

// Whether the player gets the side's aircraft: in a network game only its commander.
bool GetsAircraft(i32 player) {
  if (!IsNetworkGame()) return true;
  // The game state needs no null test here, because IsNetworkGame has already answered true.
  return player < kMaxPlayers && g_gameState->commanderFlags[player] == 1;
}

const Team* TeamOfPlayer(i32 player, i32 index) {
  if (index < 0 || index >= g_teamCount[player] || !g_teams[player]) return nullptr;
  return &g_teams[player][index];
}

// Resets soldiers and vehicles that are left without a valid team. It must run after the player's
// units are set up, since it judges them by the finished team links.
void RemoveOrphans(i32 player) {
  const u8 side = static_cast<u8>(INT_PlayerToSide(static_cast<i8>(player)));
  for (i16 i = 0; g_soldiers[player] && i < g_soldierCount[player]; ++i) {
    const Soldier& s = g_soldiers[player][i];
    // Health values from 3 upward mean out of action here; such soldiers keep their record even
    // without a team.
    if (s.soldierType == 255 || s.health >= kSoldierOutOfAction) continue;
    if (s.state == 33 || s.state == 34 || s.state == 35) continue;
    const Team* team = TeamOfPlayer(player, s.team);
    if (!team || team->teamType < 0) SOL_InitSoldierRecord(i, side, static_cast<i8>(player));
  }
  for (i32 v = 0; g_vehicles[player] && v < g_vehicleCount[player]; ++v) {
    const Vehicle& vehicle = g_vehicles[player][v];
    if (vehicle.vehicleType < 0) continue;
    // A type number beyond the table gives null. Such a vehicle gets no aircraft exemption and has
    // to pass the crew test.
    const VehicleType* type = vehicle.vehicleType < g_vehicleTypeCount && g_vehicleTypes
                                  ? &g_vehicleTypes[vehicle.vehicleType]
                                  : nullptr;
    // Classes 6 and 7 (the aircraft) are set up without a team.
    if (type && (type->vehicleClass == 6 || type->vehicleClass == 7)) continue;
    const Team* team = TeamOfPlayer(player, vehicle.crewTeam);
    // The link must hold in both directions: vehicle 4 with crewTeam 2 stays only if team 2 names
    // vehicle 4 as its own.
    if (!team || team->vehicle != v)
      Veh_InitVehicleRecord(static_cast<i8>(v), static_cast<u8>(side), static_cast<i8>(player));
  }
}

}  // namespace

// The seed serves the next Battle_SetupSides that is not a replay, and is then used up.
void Battle_SetStartSeed(u32 seed) {
  g_startSeed = seed;
  g_startSeedGiven = true;
}

// ---------------------------------------------------------------------------
// The map block

bool Battle_CopyNamedPoints(const char*, NamedPoint* namedPoints) {
  if (!namedPoints || !g_battleScenario) return true;
  const i32 count = g_battleScenario->NamedPointCount();
  for (i32 i = 0; i < count && i < kNamedPoints; ++i) {
    const ScenarioPoint p = g_battleScenario->GetNamedPoint(i);
    namedPoints[i].x = p.x;
    namedPoints[i].y = p.y;
    // Clearing the whole field and copying at most one byte less than its size keeps the name
    // terminated.
    std::memset(namedPoints[i].name, 0, sizeof namedPoints[i].name);
    Str_CopyN(namedPoints[i].name, p.name, sizeof namedPoints[i].name - 1);
  }
  return true;
}

// Must run before Battle_LoadSupportWindows, which fills in only the support that the scenario
// grants. Round counts and aircraft vehicles are not touched here.
void Battle_ResetSupportWindows(MapBlock* mapBlock) {
  if (!mapBlock) return;
  for (SideSupport& s : mapBlock->support) {
    s.onCallStart = s.onCallDuration = s.onCallCalls = 0;
    s.mortarStart = s.mortarDuration = s.mortarCalls = 0;
    s.casStart = s.casDuration = s.casCalls = 0;
    s.planeStart = s.planeDuration = s.planeCalls = 0;
    s.onCallAvailable = s.mortarAvailable = s.casAvailable = s.planeAvailable = 0;
  }
}

void Battle_LoadSupportWindows(MapBlock* mapBlock) {
  if (!mapBlock || !g_battleScenario) return;
  const BattleScenario& scenario = *g_battleScenario;
  for (i32 side = 0; side < 2; ++side) {
    SideSupport& s = mapBlock->support[side];
    u32 count = 0, second = 0, minutes = 0;
    scenario.GetOnCallSupport(&count, &second, &minutes, side);
    const u8 fromStart = scenario.GetOnCallFlag(side);
    s.onCallAvailable = fromStart;
    // The flag alone is enough to open the window, even when the number of calls is 0.
    if (count >= 1 || fromStart) {
      s.onCallCalls = static_cast<i32>(count);
      // The scenario gives minutes and the clock runs in 600 steps a minute, so a start at minute
      // 5 becomes 3000.
      s.onCallStart = static_cast<i32>(minutes) * kClockPerMinute;
      s.onCallDuration = kWindowForever;
    }
    // The remainders 0, 1 and 2 give 6, 12 or 18 rounds on call, and 12, 18 or 24 for mortars.
    // Both are drawn for each side, whether or not it has the support.
    s.onCallRounds = static_cast<u32>((Rand_Aux() % 3 + 1) * 6);
    s.mortarRounds = static_cast<u32>((Rand_Aux() % 3 + 2) * 6);

    scenario.GetPlaneSupport(&count, &second, &minutes, side);
    if (count >= 1) {
      s.planeCalls = static_cast<i32>(count);
      s.planeStart = static_cast<i32>(minutes) * kClockPerMinute;
      s.planeDuration = kWindowForever;
      // Calls are granted, but the plane starts out unavailable and with no vehicle assigned; CAS
      // below is treated alike.
      s.planeAvailable = 0;
      s.planeVehicle = kNoAircraft;
    }
    scenario.GetCasSupport(&count, &second, &minutes, side);
    if (count >= 1) {
      s.casCalls = static_cast<i32>(count);
      s.casStart = static_cast<i32>(minutes) * kClockPerMinute;
      s.casDuration = kWindowForever;
      s.casAvailable = 0;
      s.casVehicle = kNoAircraft;
    }
    scenario.GetMortarSupport(&count, &second, &minutes, side);
    if (count >= 1) {
      s.mortarCalls = static_cast<i32>(count);
      s.mortarStart = static_cast<i32>(minutes) * kClockPerMinute;
      s.mortarDuration = kWindowForever;
      s.mortarAvailable = 0;
    }
  }
}

bool Battle_FillMapBlock(Battle* battle, i32 slot) {
  if (!battle) return true;
  MapBlock& m = battle->mapBlock;
  if (g_battleScenario) {
    m.version = g_battleScenario->GetVersion();
    m.word = 0;
    const i32 count = g_battleScenario->VictoryLocationCount();
    for (i32 i = 0; i < count && i < kVictoryLocations; ++i)
      if (const VictoryLocation* v = g_battleScenario->VictoryRecord(i)) m.locations[i] = *v;
    std::memset(m.mapName, 0, sizeof m.mapName);
    Str_CopyN(m.mapName, g_battleScenario->GetMapName(), sizeof m.mapName - 1);
  }
  char path[260];
  // Without a scenario the name already in the block is used.
  Map_BuildMapFileName(m.mapName, path, sizeof path);
  Battle_CopyNamedPoints(m.mapName, m.points);
  MapHeader header{};
  // If the header cannot be read, its name and the map size keep their earlier values and the
  // function still answers true.
  if (Map_ReadMapHeader(path, &header) == 1) {
    std::memset(m.headerName, 0, sizeof m.headerName);
    Str_CopyN(m.headerName, header.name, sizeof m.headerName - 1);
    m.mapWidth = header.width;
    m.mapHeight = header.height;
  }
  Battle_ResetSupportWindows(&m);
  // With no scenario, or in an offline game, the windows stay cleared by the reset above.
  if (g_battleScenario && !(g_gameState && g_gameState->offline)) Battle_LoadSupportWindows(&m);
  // Stays -1 in a boot camp, for a slot outside 0 and 1, and for a source that names neither side.
  battle->forceSourceCode = -1;
  if (!IsBootCamp() && slot >= 0 && slot < 2) {
    const i8 source = battle->engagement.forceSource[slot];
    if (source == 0 || source == 1) battle->forceSourceCode = source;
  }
  return true;
}

void Battle_FinishMapBlock(Battle* battle) {
  if (!battle) return;
  const EngagementRecord& e = battle->engagement;
  // -1 means that no side has been found yet; otherwise this is the one side found, or
  // kHolderNobody for both.
  i32 code = -1;
  for (i32 side = 0; side < 2; ++side) {
    for (u32 i = 0; e.entries[side] && i < e.entryCount[side]; ++i) {
      const EngagementEntry& entry = e.entries[side][i];
      if (entry.battleIndex != e.currentBattle || entry.state != 0) continue;
      // If only side 1 has an entry for the current battle, the code ends as 1. If both have one,
      // side 0 sets 0 and side 1 turns it into kHolderNobody. One entry per side settles it, hence
      // the break.
      code = code < 0 ? side : (code == side ? code : kHolderNobody);
      break;
    }
  }
  // No entry for the current battle leaves the holders unchanged.
  if (code < 0) return;
  if (code != kHolderNobody) {
    Battle_AssignWholeMap(battle, 0, static_cast<u8>(code));
    return;
  }
  if (e.kind != 1) {
    Battle_AssignWholeMap(battle, 0, static_cast<u8>(e.forceSource[0]));
    return;
  }
  // With both sides present in a kind 1 engagement, holders come from the scenario. The map block
  // is filled first because the grid is made from it, and the holders are then read back from the
  // grid.
  Battle_FillMapBlock(battle, 0);
  Battle_FillControlGrid(battle->workGrid, &battle->mapBlock, battle->holderCodes);
  Battle_HoldersFromGrid(battle);
}

// ---------------------------------------------------------------------------
// Set-up from the scenario

i32 Battle_SetupFromScenario(Battle* battle, const char* scenarioPath,
                             const BattleSettings* setupBlock) {
  if (!battle || !scenarioPath) return 0;
  SCN_ClearNameFlags();
  if (Battle_LoadEngagement(scenarioPath, battle, true) != 1) return 0;
  // Copied before the lines below, so the control grid, battle number and battle total come from
  // here and not from the set-up block.
  if (setupBlock) battle->settings = *setupBlock;
  battle->beforeReplayTimes = 0;
  std::memset(battle->settings.controlGrid, kHolderNobody, sizeof battle->settings.controlGrid);
  battle->settings.battleNumber = 0;
  battle->settings.battleTotal = battle->engagement.battleCount;
  std::memset(battle->scenarioPath, 0, sizeof battle->scenarioPath);
  Str_CopyN(battle->scenarioPath, scenarioPath, sizeof battle->scenarioPath - 1);
  Battle_LoadVictoryValues(battle);
  Battle_ResetResultRecords(battle->resultRecords[0], battle->resultRecords[1]);
  Battle_ResetResultRecords(battle->resultRecords[2], battle->resultRecords[3]);
  battle->imageVersion = kImageVersion;

  const u8 source = static_cast<u8>(battle->engagement.forceSource[0]);
  // A source of -1 turns into 255 as an unsigned byte and skips this step.
  if (source < 255) {
    if (!battle->holderCodes) {
      battle->holderCodes = new u8[kVictoryLocations];
      std::memset(battle->holderCodes, kHolderNobody, kVictoryLocations);
    }
    Battle_AssignWholeMap(battle, 0, source);
  }

  for (i32 side = 0; side < 2; ++side) {
    const EngagementRecord& e = battle->engagement;
    for (u32 i = 0; e.entries[side] && i < e.entryCount[side]; ++i) {
      const u32 group = e.entries[side][i].battleGroup;
      if (!g_battleGroups || group >= static_cast<u32>(g_battleGroupCount)) continue;
      const u32 pool = Battle_GroupPool(g_battleGroups[group]);
      // Several groups can share a pool; the test keeps it from being added twice.
      if (!battle->pools->Contains(pool)) battle->pools->Add(pool);
    }
    battle->pools->CheckSide(side);
    if (g_battleScenario) *battle->rosters = g_battleScenario->GetRosterSet();
  }

  g_numSides = 2;
  if (IsNetworkGame()) {
    // This player plus the others: 3 others make 4. The cap keeps player numbers within the
    // per-player arrays.
    g_numSides = static_cast<i32>(g_gameState->otherPlayers) + 1;
    if (g_numSides > kMaxPlayers) g_numSides = kMaxPlayers;
    for (i32 p = 0; p < g_numSides; ++p)
      battle->rosters->SetPlayerRoster(p, GameState_PlayerRosterIndex(g_gameState, p));
  }

  Battle_FinishMapBlock(battle);
  battle->afterPools = 0;
  Battle_ResetStatus(battle);
  return 1;
}

// ---------------------------------------------------------------------------
// The sides' units

i32 Battle_SetupSides(Battle* battle) {
  if (!battle) return -1;
  if (battle->replaying) {
    GameState* recorded = new GameState{};
    GameState_InitFromSettings(recorded);
    if (Battle_ReadSetupFile(battle, recorded, ScenarioFileName()) != 1) {
      delete recorded;
      return -1;
    }
    if (Battle_OpenReplayFiles(battle, ScenarioFileName()) != 1) {
      delete recorded;
      return -1;
    }
    // On a result of 1 the recorded state is left to the callee; otherwise it is still ours to
    // free, as on the failure paths above.
    if (Battle_UseRecordedGameState(recorded) != 1) delete recorded;
    Rand_SetSeed(static_cast<i32>(battle->seed));
  } else {
    if (g_startSeedGiven) {
      battle->seed = g_startSeed;
      g_startSeedGiven = false;
    } else {
      battle->seed = Rand_SeedFromClock();
    }
    // Seeded before any unit is made, so that the same seed leads to the same draws. The recording
    // opens afterwards, when battle->seed already has its final value.
    Rand_SetSeed(static_cast<i32>(battle->seed));
    if (!IsBootCamp() && Battle_OpenRecording(battle, g_gameState, ScenarioFileName()) != 1)
      return -1;
  }
  g_regionsAllOpen = g_gameState ? g_gameState->regionsOpenOption : 0;

  // The totals must start at zero for the new units; Battle_SetStartThresholds reads them later.
  for (i32& morale : g_forceMorale) morale = 0;
  g_cohesion[0] = g_cohesion[1] = 0;

  i32 items = 3;
  for (i32 p = 0; p < g_numSides; ++p) {
    const SetupRecord* setup = PlayerSetup(battle, p);
    if (!setup) continue;
    // A player with 10 soldiers and 2 vehicles needs 3 * (10 + 4) + 2 = 44 items. With the base of
    // 3 that makes 47, and a Plane raises it to 53.
    items += 3 * (setup->soldierCount + 2 * setup->vehicleCount) + 2;
    const i32 side = INT_PlayerToSide(static_cast<i8>(p));
    if (GetsAircraft(p)) {
      if (HasSupport(&BattleScenario::GetPlaneSupport, side)) items += kAircraftItems;
      if (HasSupport(&BattleScenario::GetCasSupport, side)) items += kAircraftItems;
    }
  }
  // All weapon items are allocated at once, which is why the players are counted in a loop of
  // their own before any unit is created.
  const i32 allocated = SOL_AllocWeaponItems(static_cast<i16>(items));
  if (allocated != 1) return allocated;

  for (i32 p = 0; p < g_numSides; ++p) {
    SetupRecord* setup = PlayerSetup(battle, p);
    const BattleGroupRoster* roster =
        battle->rosters ? battle->rosters->at(battle->rosters->playerRoster[p]) : nullptr;
    if (!setup || !roster) continue;
    const i32 side = INT_PlayerToSide(static_cast<i8>(p));
    // The aircraft conditions must match those of the counting loop, or the units would not fit
    // the number of items allocated.
    const bool aircraft = GetsAircraft(p);
    // The mask keeps the ammunition level within the first four table entries; a level of 5 would
    // read entry 1.
    SCN_SetupSides(static_cast<u8>(p), setup,
                   static_cast<i32>(g_ammoChanceTable[roster->ammoLevel & 3]),
                   aircraft && HasSupport(&BattleScenario::GetPlaneSupport, side),
                   aircraft && HasSupport(&BattleScenario::GetCasSupport, side));
  }
  for (i32 p = 0; p < g_numSides; ++p) RemoveOrphans(p);
  return 1;
}

// ---------------------------------------------------------------------------
// The start

void Battle_SetStartThresholds(Battle* battle) {
  // Covers all player places, not just those in use.
  for (i32 p = 0; p < kMaxPlayers; ++p) {
    battle->forceMoraleStart[p] = g_forceMorale[p];
    battle->forceMorale35[p] = Threshold(g_forceMorale[p], 0.35f);
    battle->forceMorale25[p] = Threshold(g_forceMorale[p], 0.25f);
  }
  for (i32 side = 0; side < 2; ++side) {
    battle->cohesionStart[side] = g_cohesion[side];
    battle->cohesion35[side] = Threshold(g_cohesion[side], 0.35f);
    battle->cohesion25[side] = Threshold(g_cohesion[side], 0.25f);
  }
}

i32 Battle_Start(Battle* battle) {
  if (!battle || !battle->rosters) return -1;
  char text[320];
  const i32 slot = Battle_CurrentSlot();
  i32 sideRoster[2] = {-1, -1};
  if (battle->engagement.kind == 1) {
    for (i32 side = 0; side < 2; ++side) {
      // Both sides are checked before the battle is changed, so this refusal leaves it as it was.
      sideRoster[side] = battle->rosters->FirstRosterOfSide(side);
      if (sideRoster[side] < 0) {
        std::snprintf(text, sizeof text,
                      "The scenario gives side %d no roster: the battle cannot start.", side);
        Refuse(text);
        return -1;
      }
    }
  }
  Battle_FillMapBlock(battle, slot);
  if (IsNetworkGame()) {
    for (i32 p = 0; p < g_numSides; ++p)
      battle->rosters->SetPlayerRoster(p, GameState_PlayerRosterIndex(g_gameState, p));
  } else if (battle->engagement.kind == 1) {
    // Outside a network game player 0 takes the first roster of side 0 and player 1 that of side
    // 1. Other kinds keep the assignment they came with.
    battle->rosters->SetPlayerRoster(0, sideRoster[0]);
    battle->rosters->SetPlayerRoster(1, sideRoster[1]);
  }

  Battle_ResetStatus(battle);
  // Has to be cleared on each way out from here on, failures included.
  g_firstStepPending = 1;
  g_battleSettingUp = 1;

  MapBlock& m = battle->mapBlock;
  Battle_FillControlGrid(battle->settings.controlGrid, &m, battle->holderCodes);
  // Copied before default zones can be added, so workGrid keeps the grid as it was first filled.
  std::memcpy(battle->workGrid, battle->settings.controlGrid, sizeof battle->workGrid);
  char mapPath[260];
  if (Map_LoadMapTiles(battle, mapPath) != 1) {
    g_firstStepPending = 0;
    return -1;
  }

  // One grid cell covers three map units each way: a width of 120 gives 40 columns, and a
  // remainder is dropped.
  const i32 columns = m.mapWidth / 3;
  const i32 rows = m.mapHeight / 3;
  if (!Battle_HasDeploymentZones(battle->settings.controlGrid, columns, rows)) {
    Battle_DefaultDeploymentZones(battle->settings.controlGrid, columns, rows);
    // The map load took the regions' holders from the grid before it had zones; without
    // them no team would find a place to stand.
    Map_SetRegionPresence(battle);
  }
  Battle_ChooseEntryPoints(battle);

  if (Battle_SetupSides(battle) != 1) {
    g_firstStepPending = 0;
    return -1;
  }

  Battle_ResetResultRecords(battle->resultRecords[0], battle->resultRecords[1]);
  for (i32 p = 0; p < g_numSides; ++p) {
    g_firstContact[p] = 0;
    battle->playerActive[p] = 1;
    GameState_SetPlayerActive(static_cast<u8>(p), 1);
  }

  COM_UpdateTeamsAndSoldiers(battle);
  COM_RunBattleStep(battle, 0);
  if (battle->engagement.kind != 1) Battle_ReplayMapChanges(battle);

  // Taken after the first step and any replayed map changes, so that the starting values include
  // their effect.
  Battle_SetStartThresholds(battle);

  // Replays, boot camps and network clients write no scenario file.
  if (!battle->replaying && !IsBootCamp() && !net_IsClient())
    Battle_WriteScenarioFile(battle, ScenarioFileName());

  // The start placement answers -1 only when no strategic grid can be had for the map;
  // every team would stay off the map, so the battle does not start.
  if (INT_StartBattleClock(battle, m.mapName) == -1) {
    g_firstStepPending = 0;
    std::snprintf(text, sizeof text,
                  "No strategic grid could be made for the map %s: the battle cannot start.",
                  m.mapName);
    Refuse(text);
    return -1;
  }

  for (i32 p = 0; p < g_numSides; ++p) {
    // Frees the set of an earlier start before replacing it; deleting null does nothing.
    delete battle->fortifications[p];
    battle->fortifications[p] = new FortificationSet(static_cast<i8>(p));
  }
  g_firstStepPending = 0;
  // Set last, once every step that can fail has succeeded.
  battle->status = 1;
  return 1;
}
