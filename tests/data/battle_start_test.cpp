// Setting up the sample meeting engagement from its built scenario file and starting it:
// the support windows, the control grid, the recording or replay, the units, the morale
// thresholds and the refusals.
#include "ai/ai_fixture.h"
#include "data/battle.h"
#include "data/game_data.h"
#include "sim/meeting_battle.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The file is read in binary so that the bytes come back unchanged. A file that cannot be opened
// gives an empty vector rather than an error, so callers check the size or compare the contents.
std::vector<char> FileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The fixture puts its own Battle, scenario and GameState behind the program's global pointers and
// takes them away again in TearDown. A test calls SetUpScenario, changes state_, scenario_ or
// battle_ as its case needs, and then calls Battle_Start. A change made before SetUpScenario is
// seen by the set-up, a change made after it by the start alone, so the place of such a line in a
// test matters.
class BattleStart : public ::testing::Test {
 protected:
  step_test::StandIns standIns_;
  void SetUp() override {
    ASSERT_TRUE(run_.Start("", meeting_test::SampleLibraryWithSimTexts().c_str()));
    ASSERT_TRUE(run_.OpenDataFolders());
    ASSERT_TRUE(run_.InstallSampleTables());
    // Held by pointer because the folder can be registered only here, after run_ has started, and
    // not when the members are constructed.
    maps_ = std::make_unique<tqvm_test::DataFolder>(1, tqvm_test::SampleDataFolder("maps"));
    ASSERT_EQ(Tbl_LoadDataTables(), 1);
    ASSERT_TRUE(BG_CreateDefaultBattleGroups(&g_battleGroups, &g_battleGroupCount));
    ASSERT_TRUE(BG_BuildRequisitionPools(g_requisitionPools));
    // The round counts that the tests expect depend on these fixed chances. The table is global,
    // so its former contents are kept and copied back in TearDown.
    const u32 chances[4] = {39, 77, 103, 128};
    std::memcpy(savedChances_, g_ammoChanceTable, sizeof savedChances_);
    std::memcpy(g_ammoChanceTable, chances, sizeof chances);
    // The old globals are saved before the lines below replace them; saving later would make
    // TearDown restore pointers into this fixture.
    savedScenario_ = g_battleScenario;
    savedBattle_ = g_battle;
    savedState_ = g_gameState;
    savedSides_ = g_numSides;
    g_battleScenario = &scenario_;
    g_gameState = &state_;
    state_.battleRealTime = 1;
    state_.gameKind = 1;
    // The name has to be in state_ before a start, which derives the paths of its recording files
    // from scenarioFile.
    SetRecordingName("Recorded");
    Battle_Recreate(&battle_);
    ASSERT_NE(battle_, nullptr);
    g_battle = battle_;
    // Puts the auxiliary generator back to its beginning, where the next draw is 41. The expected
    // round counts are worked out from that position.
    Rand_ResetAuxForTest();
  }
  void TearDown() override {
    // A replay start leaves g_gameState on a loaded copy and keeps the live one in
    // g_liveGameState. That exchange is undone first, before the fixture gives back the pointer it
    // saved.
    if (g_liveGameState) Battle_RestoreGameState();
    // These globals outlive the Battle. A start leaves g_battleSettingUp at 1 and can leave
    // g_regionsAllOpen at 1, which the next test would otherwise inherit.
    g_battleClock = 0;
    g_battleSettingUp = 0;
    g_firstStepPending = 0;
    g_regionsAllOpen = 0;
    SCN_ReleaseScenarioData();
    Map_FreeMapTiles();
    // battle_ is still null when SetUp stopped at an earlier assertion, since TearDown runs even
    // then.
    if (battle_) {
      Battle_Destroy(battle_);
      delete battle_;
      battle_ = nullptr;
    }
    g_numSides = savedSides_;
    g_battleScenario = savedScenario_;
    // Until this line g_battle still holds the address of the Battle deleted above, so nothing in
    // between may use it.
    g_battle = savedBattle_;
    g_gameState = savedState_;
    std::memcpy(g_ammoChanceTable, savedChances_, sizeof savedChances_);
    BG_FreeBattleGroups();
    Tbl_FreeDataTables();
  }

  // Clearing the field and copying at most one byte less than its size keeps the name terminated.
  // The path must fit the field: a longer one would be cut, and recording_ would then name another
  // file than the GameState does.
  void SetRecordingName(const char* name) {
    recording_ = run_.root() / name;
    std::memset(state_.scenarioFile, 0, sizeof state_.scenarioFile);
    std::strncpy(state_.scenarioFile, recording_.c_str(), sizeof state_.scenarioFile - 1);
  }
  // The extension is appended as text, so Recorded with .setup gives Recorded.setup beside the
  // scenario record, which has no extension.
  fs::path Recording(const char* extension) const { return recording_.string() + extension; }
  // The replay error log is named after the map and the set-up second.
  bool ReplayLogNamed(const char* name) const {
    // An entry is written first so that the log exists under its current name. The check therefore
    // has an effect on disk, and it makes sense only after a start has given the battle its seed.
    Log_ReplayError("check", "battle_start_test.cpp", 1);
    return fs::exists(run_.game() / "Temp" / name);
  }

  // The same string serves the set-up and the later comparison with battle_->scenarioPath.
  static std::string ScenarioPath() {
    return (tqvm_test::SampleDataFolder("battles") / "built" / "VelmontMeeting").string();
  }
  // A failed assertion here leaves this helper but not the test that called it, so the test goes
  // on and may report further failures.
  void SetUpScenario() {
    ASSERT_EQ(Battle_SetupFromScenario(battle_, ScenarioPath().c_str(), nullptr), 1);
  }
  // A fresh Battle for a second start in the same test.
  void Renew() {
    // Battle_Recreate gets the address of battle_ and can change the pointer, so g_battle has to
    // be set again after it. state_ and recording_ are left alone, which lets a second start find
    // the files of the first.
    SCN_ReleaseScenarioData();
    Battle_Recreate(&battle_);
    g_battle = battle_;
  }

  report_test::GameRun run_;
  std::unique_ptr<tqvm_test::DataFolder> maps_;
  Battle* battle_ = nullptr;
  // g_battleScenario points here during a test, so the set-up fills this object and a test can
  // edit it before the start.
  BattleScenario scenario_;
  GameState state_{};
  fs::path recording_;
  BattleScenario* savedScenario_ = nullptr;
  Battle* savedBattle_ = nullptr;
  GameState* savedState_ = nullptr;
  i32 savedSides_ = 2;
  u32 savedChances_[4] = {};
};

// ---------------------------------------------------------------------------
// Support windows

// The sample scenario: OnCall 2 calls from minute 5 and Mortar 3 from minute 0 for both
// sides, one Plane sortie for the Army from minute 10, no CAS.
TEST_F(BattleStart, SupportWindowsComeFromTheScenarioWithTwoAuxiliaryDrawsPerSide) {
  SetUpScenario();
  // The windows are loaded into a copy, which leaves the battle's own block as the set-up made it.
  // The set-up has already used four auxiliary draws, so the generator is reset below to make the
  // load begin at 41 again.
  MapBlock block = battle_->mapBlock;
  Battle_ResetSupportWindows(&block);
  Rand_ResetAuxForTest();
  Battle_LoadSupportWindows(&block);
  for (i32 side = 0; side < 2; ++side) {
    const SideSupport& s = block.support[side];
    SCOPED_TRACE(side);
    EXPECT_EQ(s.onCallCalls, 2);
    // A minute counts 600 units: minute 5 gives 3000, and the plane's minute 10 gives 6000. The
    // duration is the same for the starts 0, 3000 and 6000, so a late start does not shorten it.
    EXPECT_EQ(s.onCallStart, 3000);
    EXPECT_EQ(s.onCallDuration, 5999400);
    EXPECT_EQ(s.onCallAvailable, 0);
    EXPECT_EQ(s.mortarCalls, 3);
    EXPECT_EQ(s.mortarStart, 0);
    EXPECT_EQ(s.mortarDuration, 5999400);
    EXPECT_EQ(s.casCalls, 0);
    EXPECT_EQ(s.casDuration, 0);
  }
  EXPECT_EQ(block.support[0].planeCalls, 1);
  EXPECT_EQ(block.support[0].planeStart, 6000);
  EXPECT_EQ(block.support[0].planeDuration, 5999400);
  // 255 means that no vehicle is assigned. Loading the windows creates no aircraft; the slot gets
  // a real vehicle number during the start.
  EXPECT_EQ(block.support[0].planeVehicle, 255);
  EXPECT_EQ(block.support[1].planeCalls, 0);
  EXPECT_EQ(block.support[1].planeDuration, 0);
  // Auxiliary draws 41, 18467 for side 0 and 6334, 26500 for side 1.
  EXPECT_EQ(block.support[0].onCallRounds, 18u);
  // The values depend on the order of the draws. An extra draw, for instance one for the plane
  // that only side 0 has, would move side 1 away from the third and fourth draws.
  EXPECT_EQ(block.support[0].mortarRounds, 24u);
  EXPECT_EQ(block.support[1].onCallRounds, 12u);
  EXPECT_EQ(block.support[1].mortarRounds, 18u);
}

TEST_F(BattleStart, TheOnCallFlagGivesAWindowWithoutCallsAndMakesItAvailable) {
  SetUpScenario();
  // Side 1 loses its calls but keeps a start minute, and 7 x 600 gives the 4200 expected below.
  // Without the flag set on the next line, no calls would be no reason to expect a window: CAS
  // without calls has a duration of 0.
  scenario_.SetOnCallSupport(0, 0, 7, 1);
  scenario_.SetOnCallFlag(1, 1);
  MapBlock block = battle_->mapBlock;
  Battle_ResetSupportWindows(&block);
  Battle_LoadSupportWindows(&block);
  EXPECT_EQ(block.support[1].onCallAvailable, 1);
  EXPECT_EQ(block.support[1].onCallCalls, 0);
  EXPECT_EQ(block.support[1].onCallStart, 4200);
  EXPECT_EQ(block.support[1].onCallDuration, 5999400);
  // Side 0 still has its two calls from the scenario, so onCallAvailable follows the flag and not
  // the number of calls.
  EXPECT_EQ(block.support[0].onCallAvailable, 0);
}

TEST_F(BattleStart, AnOfflineGameLoadsNoSupportAndDrawsNothing) {
  SetUpScenario();
  // Set after the set-up, whose fill has already stored support in the block. The second fill must
  // therefore clear the old calls as well as load no new ones.
  state_.offline = 1;
  Rand_ResetAuxForTest();
  ASSERT_TRUE(Battle_FillMapBlock(battle_, 0));
  for (const SideSupport& s : battle_->mapBlock.support) {
    EXPECT_EQ(s.onCallCalls, 0);
    EXPECT_EQ(s.mortarCalls, 0);
    EXPECT_EQ(s.planeCalls, 0);
    EXPECT_EQ(s.onCallDuration, 0);
  }
  // This call itself takes a draw. A result of 41 shows that the fill took none since the reset.
  EXPECT_EQ(Rand_Aux(), 41);  // the first draw is still to come
}

// The set-up fills the map block once (both sides enter the battle) and the start once
// more: the start's windows take auxiliary draws 5 to 8 (19169, 15724, 11478, 29358).
TEST_F(BattleStart, TheStartsWindowsTakeTheDrawsAfterTheSetUpsOwn) {
  SetUpScenario();
  // The generator is not reset between the set-up and the start, so the start continues at the
  // fifth draw. Side 0 gets 18 on-call rounds from either group of draws; the other three values
  // tell the two apart.
  ASSERT_EQ(Battle_Start(battle_), 1);
  EXPECT_EQ(battle_->mapBlock.support[0].onCallRounds, 18u);
  EXPECT_EQ(battle_->mapBlock.support[0].mortarRounds, 18u);
  EXPECT_EQ(battle_->mapBlock.support[1].onCallRounds, 6u);
  EXPECT_EQ(battle_->mapBlock.support[1].mortarRounds, 12u);
}

// ---------------------------------------------------------------------------
// Set-up and map block

TEST_F(BattleStart, TheSetUpFillsTheMapBlockFromTheScenarioAndTheMapHeader) {
  SetUpScenario();
  const MapBlock& m = battle_->mapBlock;
  EXPECT_STREQ(m.mapName, "VelmontCrossing");
  EXPECT_EQ(m.mapWidth, 90);
  EXPECT_EQ(m.mapHeight, 60);
  EXPECT_EQ(m.locations[1].x, 20);
  EXPECT_EQ(m.locations[1].y, 9);
  EXPECT_EQ(m.locations[1].value, 150);
  EXPECT_EQ(m.points[2].x, 25);
  EXPECT_EQ(m.points[2].y, 14);
  EXPECT_STREQ(m.points[2].name, "Terraced Hill");
  EXPECT_EQ(battle_->settings.battleTotal, 1);
  EXPECT_STREQ(battle_->scenarioPath, ScenarioPath().c_str());
  EXPECT_EQ(battle_->imageVersion, 20060511u);
  EXPECT_EQ(g_numSides, 2);
  // Both sides enter: the holders come from the scenario's zones (the village lies in
  // neither zone).
  ASSERT_NE(battle_->holderCodes, nullptr);
  EXPECT_EQ(battle_->holderCodes[0], 10);
  // The grid is stored column by column, with cell (column, row) at column x kControlGridRows +
  // row. Columns 2 and 26 lie in the zones of side 0 and side 1; column 12 lies between them,
  // where 10 stands for neither side.
  EXPECT_EQ(battle_->workGrid[2 * kControlGridRows + 3], 0);
  EXPECT_EQ(battle_->workGrid[26 * kControlGridRows + 3], 1);
  EXPECT_EQ(battle_->workGrid[12 * kControlGridRows + 9], 10);
  EXPECT_EQ(battle_->forceSourceCode, -1);
}

TEST_F(BattleStart, ANetworkGameOfFourPlayersTakesEachPlayersRosterFromTheGameState) {
  state_.networkGame = 1;
  // The count leaves out the local player, so 3 others make the 4 sides expected below. These
  // fields are set before SetUpScenario because the set-up reads them.
  state_.otherPlayers = 3;
  // The pattern starts with 1, so a result that merely followed the player numbers 0, 1 would
  // fail.
  const i32 rosters[4] = {1, 0, 1, 0};
  for (i32 p = 0; p < 4; ++p) state_.slotSide[p] = static_cast<u32>(rosters[p]);
  SetUpScenario();
  EXPECT_EQ(g_numSides, 4);
  for (i32 p = 0; p < 4; ++p) EXPECT_EQ(battle_->rosters->playerRoster[p], rosters[p]) << p;
}

TEST_F(BattleStart, AScenarioFileThatCannotBeReadSetsNothingUp) {
  const fs::path bad = run_.root() / "Short";
  // The temporary stream is closed at the end of this statement, so both bytes are on disk before
  // the set-up opens the file.
  std::ofstream(bad, std::ios::binary) << "xx";
  EXPECT_EQ(Battle_SetupFromScenario(battle_, bad.c_str(), nullptr), 0);
}

// ---------------------------------------------------------------------------
// The start

// Every team with a type stands on the map, in action, as the first running step finds it.
void ExpectEveryTeamOnTheMap() {
  i32 teams = 0;
  for (i32 p = 0; p < g_numSides; ++p) {
    for (i32 i = 0; i < g_teamCount[p]; ++i) {
      const Team& t = g_teams[p][i];
      // A negative type marks an empty team slot, which has no place on the map.
      if (t.teamType < 0) continue;
      SCOPED_TRACE(t.userName);
      ++teams;
      EXPECT_EQ(t.status, 0);
      EXPECT_EQ(t.noMessages, 0);
      // tile is compared as an unsigned number, so an all-ones value for no tile fails here too.
      EXPECT_LT(t.tile, static_cast<u32>(g_mapTileCount));
    }
  }
  // Keeps the check from passing when the loops found few teams or none.
  EXPECT_GT(teams, 4);
}

TEST_F(BattleStart, AStartedBattleRunsWithEveryPlayersUnitsAndFortifications) {
  SetUpScenario();
  ASSERT_EQ(Battle_Start(battle_), 1);
  EXPECT_EQ(battle_->status, 1);
  EXPECT_EQ(g_firstStepPending, 0);
  // The flag is still 1 when Battle_Start returns, although the status is already 1 and no first
  // step is pending.
  EXPECT_EQ(g_battleSettingUp, 1);
  EXPECT_EQ(battle_->rosters->playerRoster[0], battle_->rosters->FirstRosterOfSide(0));
  EXPECT_EQ(battle_->rosters->playerRoster[1], battle_->rosters->FirstRosterOfSide(1));
  for (i32 p = 0; p < 2; ++p) {
    SCOPED_TRACE(p);
    EXPECT_GT(g_teamCount[p], 0);
    ASSERT_NE(battle_->fortifications[p], nullptr);
    EXPECT_EQ(battle_->fortifications[p]->player, p);
    EXPECT_EQ(battle_->playerActive[p], 1);
    EXPECT_EQ(state_.playerActive[p], 1);
  }
  EXPECT_EQ(battle_->fortifications[2], nullptr);
  EXPECT_TRUE(run_.BoxTexts().empty()) << ::testing::PrintToString(run_.BoxTexts());
  ExpectEveryTeamOnTheMap();
}

TEST_F(BattleStart, AScenarioWithoutControlCellsGetsTheDefaultThirds) {
  SetUpScenario();
  // The cells are removed after the set-up, so it is the start that has to supply the zones.
  scenario_.FreeControlCells();
  ASSERT_EQ(Battle_Start(battle_), 1);
  // 30 MTile columns: 0..9 Army, 10..19 neutral, 20..29 OPFOR, on every row.
  const u8* grid = battle_->settings.controlGrid;
  // The map is 60 tiles high, which makes 20 MTile rows; these are the first, one inside and the
  // last.
  for (i32 row : {0, 7, 19}) {
    SCOPED_TRACE(row);
    EXPECT_EQ(grid[0 * kControlGridRows + row], 0);
    EXPECT_EQ(grid[9 * kControlGridRows + row], 0);
    EXPECT_EQ(grid[10 * kControlGridRows + row], 10);
    EXPECT_EQ(grid[19 * kControlGridRows + row], 10);
    EXPECT_EQ(grid[20 * kControlGridRows + row], 1);
    EXPECT_EQ(grid[29 * kControlGridRows + row], 1);
  }
  // The regions take their holders from the default zones too, so the teams find places.
  ExpectEveryTeamOnTheMap();
}

TEST_F(BattleStart, TheScenariosZonesStandWhenItHasControlCells) {
  SetUpScenario();
  ASSERT_EQ(Battle_Start(battle_), 1);
  const u8* grid = battle_->settings.controlGrid;
  // The columns are chosen where the scenario and the default thirds differ: by thirds column 6
  // would be the Army's and column 23 OPFOR's, but here both are neutral.
  EXPECT_EQ(grid[5 * kControlGridRows + 19], 0);
  EXPECT_EQ(grid[6 * kControlGridRows + 0], 10);
  EXPECT_EQ(grid[23 * kControlGridRows + 0], 10);
  EXPECT_EQ(grid[24 * kControlGridRows + 10], 1);
}

TEST_F(BattleStart, ALiveStartRecordsTheGivenSeedAndWritesTheScenarioRecord) {
  SetUpScenario();
  Battle_SetStartSeed(12345678);
  ASSERT_EQ(Battle_Start(battle_), 1);
  EXPECT_EQ(battle_->seed, 12345678u);
  // The name carries the seed in whole seconds: 12345678 milliseconds divided by 1000 gives 12345.
  EXPECT_TRUE(ReplayLogNamed("Replay_VelmontCrossingErrors12345.txt"));
  EXPECT_TRUE(fs::exists(recording_));
  EXPECT_TRUE(fs::exists(Recording(".orders")));
  EXPECT_TRUE(fs::exists(Recording(".barrage")));
  // Closing the streams brings buffered bytes to disk; read earlier, the file could look too
  // short.
  File_CloseBattleStreams();
  const std::vector<char> setup = FileBytes(Recording(".setup"));
  ASSERT_EQ(setup.size(), 4u + kGameStateBytes);
  // The seed comes first, low byte first, followed by the GameState. The cast is needed because
  // char may be signed, and 0xBC would then compare as a negative number.
  EXPECT_EQ(static_cast<u8>(setup[0]), 0x4E);  // 12345678 = 0x00BC614E
  EXPECT_EQ(static_cast<u8>(setup[1]), 0x61);
  EXPECT_EQ(static_cast<u8>(setup[2]), 0xBC);
  EXPECT_EQ(static_cast<u8>(setup[3]), 0x00);
}

TEST_F(BattleStart, TheGivenSeedServesOneStartOnly) {
  SetUpScenario();
  Battle_SetStartSeed(777);
  ASSERT_EQ(Battle_Start(battle_), 1);
  ASSERT_EQ(battle_->seed, 777u);
  File_CloseBattleStreams();
  Renew();
  SetUpScenario();
  ASSERT_EQ(Battle_Start(battle_), 1);
  EXPECT_NE(battle_->seed, 777u);  // the clock's milliseconds
}

TEST_F(BattleStart, AReplayUsesTheRecordedSeedAndGameStateAndWritesNoRecording) {
  SetUpScenario();
  // Recorded as 3 and changed to 1 before the replay, so the 3 found at the end can come only from
  // the file.
  state_.difficulty = 3;
  Battle_SetStartSeed(4242000);
  ASSERT_EQ(Battle_Start(battle_), 1);
  const i32 liveGenerator = Rand_GetSeed();
  File_CloseBattleStreams();
  const std::vector<char> setup = FileBytes(Recording(".setup"));
  // The record of the first start is removed so that its absence later shows that the replay wrote
  // none.
  fs::remove(recording_);

  Renew();
  state_.difficulty = 1;
  SetUpScenario();
  // Renew has made a new Battle, so the mark is set on that one, and before the start, which
  // chooses between recording and replaying.
  battle_->replaying = 1;
  Battle_SetStartSeed(99);  // a replay keeps the recorded seed
  ASSERT_EQ(Battle_Start(battle_), 1);
  EXPECT_EQ(battle_->seed, 4242000u);
  // Seeded before the units were built: the same draws up to the first step.
  EXPECT_EQ(Rand_GetSeed(), liveGenerator);
  EXPECT_TRUE(ReplayLogNamed("Replay_VelmontCrossingErrors4242.txt"));
  // The replay works on a GameState of its own and leaves state_ untouched behind g_liveGameState.
  ASSERT_NE(g_gameState, &state_);
  EXPECT_EQ(g_liveGameState, &state_);
  EXPECT_EQ(g_gameState->difficulty, 3);
  EXPECT_EQ(g_gameState->replay, 1);
  EXPECT_FALSE(fs::exists(recording_));
  // A replay opens the set-up file to read it; opened for writing, it would lose or change the
  // recorded bytes.
  EXPECT_EQ(FileBytes(Recording(".setup")), setup);
  EXPECT_NE(battle_->ordersStream, nullptr);
  EXPECT_NE(battle_->barrageStream, nullptr);
}

// The session flags come from the live GameState, not the recorded one. The computer's
// zones follow the regions option, so a replay repeats its run only with the option the
// run had: the draws are not compared here.
TEST_F(BattleStart, AReplayTakesTheSessionFlagsOfTheLiveGameState) {
  SetUpScenario();
  state_.regionsOpenOption = 1;
  Battle_SetStartSeed(4242000);
  ASSERT_EQ(Battle_Start(battle_), 1);
  ASSERT_EQ(g_regionsAllOpen, 1);
  File_CloseBattleStreams();
  fs::remove(recording_);

  Renew();
  // The recording holds 1 and the live state now 0. g_regionsAllOpen is also still 1 from the
  // first start, so the 0 expected at the end shows that the replay wrote it from the live option.
  state_.regionsOpenOption = 0;
  SetUpScenario();
  battle_->replaying = 1;
  ASSERT_EQ(Battle_Start(battle_), 1);
  EXPECT_EQ(g_gameState->replay, 1);
  EXPECT_EQ(g_regionsAllOpen, 0);
}

TEST_F(BattleStart, TheRegionsOptionOfTheGameStateInForceOpensEveryRegion) {
  SetUpScenario();
  state_.regionsOpenOption = 1;
  ASSERT_EQ(Battle_Start(battle_), 1);
  EXPECT_EQ(g_regionsAllOpen, 1);
}

TEST_F(BattleStart, ABootCampLessonOpensNoRecordingAndWritesNoScenarioRecord) {
  SetUpScenario();
  // The fixture's kind is 1. The change comes after the set-up, so the start alone decides here
  // that nothing is recorded.
  state_.gameKind = 4;
  ASSERT_EQ(Battle_Start(battle_), 1);
  EXPECT_EQ(battle_->setupStream, nullptr);
  EXPECT_EQ(battle_->ordersStream, nullptr);
  EXPECT_FALSE(fs::exists(Recording(".setup")));
  EXPECT_FALSE(fs::exists(recording_));
}

TEST_F(BattleStart, ASoldierWhoseTeamSlotIsEmptyIsGoneBeforeTheFirstStep) {
  SetUpScenario();
  BattleGroupRoster* roster = battle_->rosters->at(battle_->rosters->FirstRosterOfSide(0));
  ASSERT_NE(roster, nullptr);
  SetupTeamEntry& emptied = roster->setup.teams[1];
  std::vector<u16> members;
  // 0xFFFF marks a free place in the team. The members are collected before the slot is emptied,
  // to be looked up after the start.
  for (u16 m : emptied.members)
    if (m != 0xFFFF) members.push_back(m);
  ASSERT_FALSE(members.empty());
  // Only the type is cleared: the member list and the soldiers' own entries stay in the roster, so
  // the start has to drop those soldiers itself.
  emptied.teamType = -1;
  ASSERT_EQ(Battle_Start(battle_), 1);
  for (u16 m : members) {
    SCOPED_TRACE(m);
    // The roster's soldier numbers are used directly as indices into the player's array, so the
    // bound is asserted before the access.
    ASSERT_LT(m, g_soldierCount[0]);
    EXPECT_EQ(g_soldiers[0][m].soldierType, 255);
  }
  // The other teams' soldiers stay.
  const u16 kept = roster->setup.teams[0].members[0];
  // If team 0 had no first member, the value 0xFFFF would fail here instead of reading past the
  // array.
  ASSERT_LT(kept, g_soldierCount[0]);
  EXPECT_NE(g_soldiers[0][kept].soldierType, 255);
}

// Every soldier type with three weapons and every vehicle type with six: the units then
// take every item the table is sized for, aircraft included.
void ArmEveryType() {
  // Each search stops at the first weapon number that is not negative, since a negative one means
  // no weapon.
  i32 hand = -1, mounted = -1;
  for (i32 t = 0; t < g_soldierTypeCount && hand < 0; ++t) hand = g_soldierTypes[t].weaponType[0];
  for (i32 t = 0; t < g_vehicleTypeCount && mounted < 0; ++t)
    mounted = g_vehicleTypes[t].mount0WeaponType[0];
  ASSERT_GE(hand, 0);
  ASSERT_GE(mounted, 0);
  // This overwrites the loaded global tables, so it must run after they are loaded and before the
  // start builds units from them. TearDown frees the tables, and the next SetUp loads them anew.
  for (i32 t = 0; t < g_soldierTypeCount; ++t)
    for (i32 k = 0; k < 3; ++k) g_soldierTypes[t].weaponType[k] = hand;
  for (i32 t = 0; t < g_vehicleTypeCount; ++t)
    for (i32 w = 0; w < 3; ++w)
      g_vehicleTypes[t].mount0WeaponType[w] = g_vehicleTypes[t].mount1WeaponType[w] = mounted;
}

// Every aircraft carries an item per mount weapon: a table sized without them runs out.
TEST_F(BattleStart, PlaneAndCasForBothSidesWithFullyArmedUnitsFindWeaponItems) {
  SetUpScenario();
  ArmEveryType();
  for (i32 side = 0; side < 2; ++side) {
    scenario_.SetPlaneSupport(1, 0, 0, side);
    scenario_.SetCasSupport(1, 0, 0, side);
  }
  // A table that runs out ends the program (with exit code 0): first in a child.
  ASSERT_EXIT(std::exit(Battle_Start(battle_) == 1 ? 7 : 8), ::testing::ExitedWithCode(7), "");
  // The child's start changed only the child's memory, so this process still has to start the
  // battle before its units can be examined.
  ASSERT_EQ(Battle_Start(battle_), 1);
  EXPECT_TRUE(run_.BoxTexts().empty()) << ::testing::PrintToString(run_.BoxTexts());
  for (i32 p = 0; p < 2; ++p) {
    SCOPED_TRACE(p);
    const SideSupport& s = battle_->mapBlock.support[p];
    for (u8 slot : {s.planeVehicle, s.casVehicle}) {
      // An aircraft that was never assigned has slot 255 and is stopped here, before the number is
      // used as an index.
      ASSERT_LT(slot, g_vehicleCount[p]);
      const Vehicle& v = g_vehicles[p][slot];
      const VehicleType& type = g_vehicleTypes[v.vehicleType];
      i32 armed = 0;
      for (i32 m = 0; m < 2; ++m)
        for (i32 w = 0; w < 3; ++w) {
          if ((m == 0 ? type.mount0WeaponType : type.mount1WeaponType)[w] < 0) continue;
          ++armed;
          ASSERT_LT(v.mountItems[m][w], g_weaponItemCount);
          // The link is checked in both directions: the mount names the item, and the item must
          // name the same vehicle slot.
          EXPECT_EQ(g_weaponItems[v.mountItems[m][w]].vehicle, slot);
        }
      // With no armed mount the loop would have checked nothing.
      EXPECT_GT(armed, 0);
    }
  }
}

struct MissingRoster {
  const char* name;
  i32 side;
};
void PrintTo(const MissingRoster& c, std::ostream* os) { *os << c.name; }

class BattleStartRefusal : public BattleStart,
                           public ::testing::WithParamInterface<MissingRoster> {};

TEST_P(BattleStartRefusal, ASideWithoutARosterRefusesTheStart) {
  SetUpScenario();
  // The side's roster passes to the other side.
  battle_->rosters->at(battle_->rosters->FirstRosterOfSide(GetParam().side))->side =
      static_cast<u8>(1 - GetParam().side);
  // A refused start returns -1, unlike the 0 of a failed set-up. With both rosters on one side,
  // FirstRosterOfSide finds none for the other.
  EXPECT_EQ(Battle_Start(battle_), -1);
  EXPECT_EQ(battle_->status, 0);
  const std::vector<std::string> boxes = run_.BoxTexts();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("side " + std::to_string(GetParam().side) + " no roster"),
            std::string::npos)
      << boxes[0];
  // The refusal comes before the player's units are made and before a recording file is opened.
  EXPECT_EQ(g_teams[0], nullptr);
  EXPECT_FALSE(fs::exists(Recording(".setup")));
}

INSTANTIATE_TEST_SUITE_P(Sides, BattleStartRefusal,
                         ::testing::Values(MissingRoster{"Army", 0}, MissingRoster{"Opfor", 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Thresholds: the single-precision factors times the start value, in double.

struct ThresholdCase {
  i32 value;
  // The fraction is dropped, not rounded: for 3 the 35 percent value of about 1.05 becomes 1 and
  // the 25 percent value of 0.75 becomes 0.
  i32 at35;
  i32 at25;
};
void PrintTo(const ThresholdCase& c, std::ostream* os) { *os << c.value; }

class StartThresholds : public ::testing::TestWithParam<ThresholdCase> {};

TEST_P(StartThresholds, ForceMoraleAndCohesion) {
  const ThresholdCase c = GetParam();
  Battle battle{};
  const i32 savedMorale[2] = {g_forceMorale[0], g_forceMorale[1]};
  const i32 savedCohesion[2] = {g_cohesion[0], g_cohesion[1]};
  // Morale has its value on side 1 and cohesion on side 0, so mixing up the sides or the two
  // quantities would show.
  g_forceMorale[0] = 0;
  g_forceMorale[1] = c.value;
  g_cohesion[0] = c.value;
  g_cohesion[1] = 0;
  Battle_SetStartThresholds(&battle);
  EXPECT_EQ(battle.forceMoraleStart[1], c.value);
  EXPECT_EQ(battle.forceMorale35[1], c.at35);
  EXPECT_EQ(battle.forceMorale25[1], c.at25);
  EXPECT_EQ(battle.forceMorale35[0], 0);
  EXPECT_EQ(battle.cohesionStart[0], c.value);
  EXPECT_EQ(battle.cohesion35[0], c.at35);
  EXPECT_EQ(battle.cohesion25[0], c.at25);
  EXPECT_EQ(battle.cohesion35[1], 0);
  // The checks above do not leave the function when they fail, so the globals are restored in
  // either case.
  g_forceMorale[0] = savedMorale[0];
  g_forceMorale[1] = savedMorale[1];
  g_cohesion[0] = savedCohesion[0];
  g_cohesion[1] = savedCohesion[1];
}

// 0.35f is 0.3499999940...: 100 gives 34.99999940 (a float product would round to 35),
// 20 gives 6.99999988, 60 gives 20.99999964; 0.25f is exact.
INSTANTIATE_TEST_SUITE_P(Values, StartThresholds,
                         ::testing::Values(ThresholdCase{100, 34, 25}, ThresholdCase{20, 6, 5},
                                           ThresholdCase{60, 20, 15}, ThresholdCase{4, 1, 1},
                                           ThresholdCase{0, 0, 0}, ThresholdCase{3, 1, 0}),
                         [](const auto& info) { return std::to_string(info.param.value); });

}  // namespace

namespace {

// The grid stand-in fails for one test and works again after it.
struct FailingGrid {
  FailingGrid() { ai_fixture::SetGridFails(true); }
  // The destructor also runs when an assertion leaves the test early, so the failure cannot carry
  // over into later tests.
  ~FailingGrid() { ai_fixture::SetGridFails(false); }
};

TEST_F(BattleStart, NoStrategicGridRefusesTheStartNamingTheMap) {
  SetUpScenario();
  // Created after the set-up, so the grid fails only for the start.
  FailingGrid failing;
  EXPECT_EQ(Battle_Start(battle_), -1);
  const std::vector<std::string> boxes = run_.BoxTexts();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("VelmontCrossing"), std::string::npos) << boxes[0];
  // No team was put on the map: the start placement made no unit.
  for (i32 p = 0; p < 2; ++p)
    for (i32 i = 0; i < g_teamCount[p]; ++i) EXPECT_EQ(g_teams[p][i].aiUnit, nullptr);
}

}  // namespace
