// Replaying a recording: orders and placements at their clock, support calls at theirs,
// the recorded GameState; and files that are cut short or name what the battle lacks.
#include "battle_fixture.h"
#include "recording_fixture.h"

#include <cstdio>
#include <ostream>

namespace {

using battle_test::Put16;
using battle_test::Put32;
using battle_test::ReadWholeFile;
using battle_test::WriteWholeFile;
using recording_test::Bytes;
using recording_test::Recording;

// Records battle streams with the recording functions, reopens them and replays them, then judges
// the result by the logged hooks, the battle's support data and the stream position. Orders and
// placements share one stream and are replayed against a clock passed as an argument. Support
// calls have their own stream, whose replay goes by g_battleClock and keeps the time of the next
// call in replayTimes[1]. The later fixtures cut or alter those files to show that whole records
// before the damage take effect and the damaged one does not. The last tests swap the global
// GameState and open the setup and replay files.
class Replay : public Recording {
 protected:
  // An order of type `type` for team (player, index) aimed at team 0 of player 0.
  static CommandRecord Order(i32 type, u8 player, u16 index) {
    CommandRecord r{};
    r.orderType = type;
    r.teamPlayer = player;
    r.teamIndex = index;
    r.targetPlayer = 0;
    r.targetIndex = 0;
    r.orderKind = 15;
    r.waypointCount = 1;
    r.waypoints[0] = {41, 82};
    r.subCell = 9;
    r.copyFlag = 1;
    return r;
  }
  void WriteOrders(const std::vector<std::pair<i32, CommandRecord>>& orders) {
    std::FILE* file = OpenOrders("wb");
    // Entries are written in the order given, so a caller lists them by rising clock. An empty
    // list still creates the file, with nothing in it.
    for (const auto& [clock, order] : orders) Battle_RecordOrder(order, clock, file);
    std::fclose(file);
  }
  std::FILE* Reopen() {
    // The previous stream is closed first, so a test may reopen the file in a loop without piling
    // up open handles. The new stream starts at offset 0.
    if (file_) std::fclose(file_);
    file_ = OpenOrders("rb");
    return file_;
  }
  void TearDown() override {
    if (file_) std::fclose(file_);
    Recording::TearDown();
  }
  // Owned by the fixture: Reopen replaces it and TearDown closes it, so a test must not close the
  // stream it gets from Reopen.
  std::FILE* file_ = nullptr;
};

TEST_F(Replay, AnOrderIsIssuedAtItsClockAndNotBefore) {
  WriteOrders({{120, Order(3, 1, 2)}});
  std::FILE* file = Reopen();
  EXPECT_TRUE(Battle_ReplayOrders(119, file));
  EXPECT_TRUE(Hooks("Cmd_Issue").empty());
  // The time 120 has been looked at but is not due, and the stream is back at the start of the
  // record, so the next call meets the same order again.
  EXPECT_EQ(std::ftell(file), 0);
  // The result tells whether the file has more to give, not whether an order was issued: here one
  // is issued and the result is still false.
  EXPECT_FALSE(Battle_ReplayOrders(120, file));  // issued, then the file ended
  ASSERT_EQ(Hooks("Cmd_Issue").size(), 1u);
  EXPECT_EQ(Hooks("Cmd_Issue")[0],
            "hook Cmd_Issue type=3 team=1/2 target=0/0 kind=15 waypoints=1 first=41,82 sub=9 copy=1");
  EXPECT_EQ(Hooks("Cmd_SetTeam"), std::vector<std::string>{"hook Cmd_SetTeam 1 2"});
  EXPECT_EQ(Hooks("Cmd_SetTarget"), std::vector<std::string>{"hook Cmd_SetTarget 0 0"});
  // The file has ended: nothing more, from now on.
  EXPECT_FALSE(Battle_ReplayOrders(500, file));
  EXPECT_FALSE(Battle_ReplayOrders(600, file));
  EXPECT_EQ(Hooks("Cmd_Issue").size(), 1u);
}

TEST_F(Replay, OrdersOfTheSameClockGoInOneCall) {
  WriteOrders({{120, Order(0, 0, 1)}, {120, Order(1, 1, 0)}, {130, Order(2, 0, 2)}});
  std::FILE* file = Reopen();
  // Both orders of clock 120 are due at 125, while the one at 130 is left for later and keeps the
  // result true.
  EXPECT_TRUE(Battle_ReplayOrders(125, file));
  ASSERT_EQ(Hooks("Cmd_Issue").size(), 2u);
  EXPECT_EQ(Hooks("Cmd_Issue")[0].substr(0, 30), "hook Cmd_Issue type=0 team=0/1");
  EXPECT_EQ(Hooks("Cmd_Issue")[1].substr(0, 30), "hook Cmd_Issue type=1 team=1/0");
  // Two records of 247 bytes are consumed, and the stream stands at the start of the third.
  EXPECT_EQ(std::ftell(file), 2 * 247);
}

TEST_F(Replay, AnOrderWithoutTeamsAttachesNone) {
  CommandRecord flow{};
  flow.orderType = 15;
  // Player 255 with index 65535 stands for no team. The order is issued all the same, but neither
  // attach hook is called.
  flow.teamPlayer = 255;
  flow.teamIndex = 65535;
  flow.targetPlayer = 255;
  flow.targetIndex = 65535;
  WriteOrders({{0, flow}});
  EXPECT_FALSE(Battle_ReplayOrders(0, Reopen()));  // the file ends after it
  EXPECT_EQ(Hooks("Cmd_Issue").size(), 1u);
  EXPECT_TRUE(Hooks("Cmd_SetTeam").empty());
  EXPECT_TRUE(Hooks("Cmd_SetTarget").empty());
}

TEST_F(Replay, APlacementTurnsTheTeamAndHandsOnItsTile) {
  teams_[1][2].facing = 6;
  std::FILE* file = OpenOrders("wb");
  Battle_RecordTeamState(&teams_[1][2], 455, 7, file);
  std::fclose(file);
  // The facing is changed after recording, so the 6 expected below can only come from the file.
  teams_[1][2].facing = 1;
  Battle_ReplayOrders(0, Reopen());
  EXPECT_EQ(teams_[1][2].facing, 6);
  EXPECT_EQ(Hooks("Cmd_SetTeamState"), std::vector<std::string>{"hook Cmd_SetTeamState 1 2 455 7"});
}

TEST_F(Replay, NothingDueCostsOneTimeReadPerStep) {
  WriteOrders({{1000, Order(0, 0, 0)}});
  std::FILE* file = Reopen();
  for (i32 clock = 0; clock < 50; clock += 5) EXPECT_TRUE(Battle_ReplayOrders(clock, file));
  // Clocks 0, 5, up to 45 make ten steps. Each one reads only the 4-byte time, which gives 40
  // bytes in all.
  EXPECT_EQ(g_replayReadCount.reads, 10u);
  EXPECT_EQ(g_replayReadCount.bytes, 40u);
  // No command record is taken for an order that is not yet due.
  EXPECT_TRUE(Hooks("Cmd_NewRecord").empty());
}

TEST_F(Replay, NoFileReplaysNothing) { EXPECT_FALSE(Battle_ReplayOrders(100, nullptr)); }

// Support calls.

class BarrageReplay : public Replay {
 protected:
  // Builds a file of a 28-byte head, a 21-byte on-call request of side 0 at clock 40 and a 16-byte
  // air support call of side 1 at clock 90. The recorder takes the times from g_battleClock, so
  // the clock has to be set before each call.
  void SetUp() override {
    Replay::SetUp();
    std::strcpy(battle_->mapBlock.mapName, "ProvingGround");
    g_battleClock = 40;
    std::FILE* file = std::fopen(Path(".barrage").c_str(), "wb");
    Battle_RecordBarrage(&battle_->mapBlock, file, 0, 0);
    SideSupport& army = battle_->mapBlock.support[0];
    army.onCallTarget = 300;
    army.onCallLastSalvo = 35;
    army.onCallRounds = 18;
    Battle_RecordBarrage(&battle_->mapBlock, file, 1, 0);
    g_battleClock = 90;
    SideSupport& opfor = battle_->mapBlock.support[1];
    opfor.casPassDirection = 96;
    opfor.casTarget = 512;
    opfor.casTargetSub = 11;
    Battle_RecordBarrage(&battle_->mapBlock, file, 3, 1);
    std::fclose(file);
    // Both sides are emptied after recording, so any value a test finds in them was put there by
    // the replay.
    battle_->mapBlock.support[0] = SideSupport{};
    battle_->mapBlock.support[1] = SideSupport{};
    barrage_ = std::fopen(Path(".barrage").c_str(), "rb");
  }
  void TearDown() override {
    // There is no null check here, so a test that closes the stream itself has to open it again
    // before it ends.
    std::fclose(barrage_);
    Replay::TearDown();
  }
  std::FILE* barrage_ = nullptr;
};

TEST_F(BarrageReplay, TheFirstCallTakesOnlyTheHead) {
  g_battleClock = 1000;
  EXPECT_TRUE(Battle_ReplayBarrages(battle_.get(), barrage_));
  EXPECT_EQ(std::ftell(barrage_), 28);
  // A value of -1 means that no call time has been read yet. Even at clock 1000 the first call
  // stops after the head.
  EXPECT_EQ(battle_->replayTimes[1], -1);
  EXPECT_EQ(battle_->mapBlock.support[0].onCallTarget, 0);
}

TEST_F(BarrageReplay, CallsTakeEffectAtTheirClock) {
  g_battleClock = 0;
  EXPECT_TRUE(Battle_ReplayBarrages(battle_.get(), barrage_));  // the head
  // False here means that no call took effect; the time just read is kept for the following calls.
  EXPECT_FALSE(Battle_ReplayBarrages(battle_.get(), barrage_));  // reads the time 40
  EXPECT_EQ(battle_->replayTimes[1], 40);
  g_battleClock = 39;
  EXPECT_FALSE(Battle_ReplayBarrages(battle_.get(), barrage_));
  EXPECT_EQ(battle_->mapBlock.support[0].onCallTarget, 0);
  g_battleClock = 40;
  // Applies the call of clock 40 and at once reads the time of the next one, so replayTimes[1]
  // moves on to 90.
  EXPECT_TRUE(Battle_ReplayBarrages(battle_.get(), barrage_));
  const SideSupport& army = battle_->mapBlock.support[0];
  EXPECT_EQ(army.onCallTarget, 300);
  EXPECT_EQ(army.onCallLastSalvo, 35u);
  EXPECT_EQ(army.onCallRounds, 18u);
  EXPECT_EQ(army.onCallStart, 40);
  EXPECT_EQ(battle_->replayTimes[1], 90);
  EXPECT_EQ(battle_->mapBlock.support[1].casTarget, 0);
  g_battleClock = 95;
  EXPECT_TRUE(Battle_ReplayBarrages(battle_.get(), barrage_));
  const SideSupport& opfor = battle_->mapBlock.support[1];
  EXPECT_EQ(opfor.casPassDirection, 96);
  EXPECT_EQ(opfor.casTarget, 512);
  EXPECT_EQ(opfor.casTargetSub, 11);
  // The start is the recorded time 90, not the current clock 95, so a late step does not shift the
  // call.
  EXPECT_EQ(opfor.casStart, 90);
  // At the end of the file the next time becomes the largest i32, which keeps any later clock from
  // finding a call due.
  EXPECT_EQ(battle_->replayTimes[1], 0x7FFFFFFF);
  EXPECT_FALSE(Battle_ReplayBarrages(battle_.get(), barrage_));
}

TEST_F(BarrageReplay, CallsDueTogetherGoInOneCall) {
  g_battleClock = 0;
  // This call only takes the head; without it the next one would do that and apply no support.
  Battle_ReplayBarrages(battle_.get(), barrage_);
  g_battleClock = 100;
  EXPECT_TRUE(Battle_ReplayBarrages(battle_.get(), barrage_));
  EXPECT_EQ(battle_->mapBlock.support[0].onCallTarget, 300);
  EXPECT_EQ(battle_->mapBlock.support[1].casTarget, 512);
}

// Every cut of a valid file: the replay never reads past it, never hangs, issues only the
// whole records before the cut and ends with its failure.

class CutOrders : public Replay {};

// Cuts the file at each length from 0 to one byte short of the whole, so the second order is never
// complete and never issued.
TEST_F(CutOrders, EveryTruncationIssuesOnlyWholeRecords) {
  std::FILE* file = OpenOrders("wb");
  Battle_RecordOrder(Order(0, 0, 1), 10, file);
  Battle_RecordTeamState(&teams_[1][1], 77, 3, file);
  Battle_RecordOrder(Order(1, 1, 2), 20, file);
  std::fclose(file);
  const std::vector<u8> whole = ReadWholeFile(Path(".orders"));
  ASSERT_EQ(whole.size(), 247u + 13u + 247u);
  for (size_t cut = 0; cut < whole.size(); ++cut) {
    WriteWholeFile(Path(".orders"), std::vector<u8>(whole.begin(), whole.begin() + static_cast<long>(cut)));
    // The hooks gather across calls, so they are cleared for each cut to count only its own.
    g_pendingHooks.clear();
    std::FILE* in = Reopen();
    EXPECT_FALSE(Battle_ReplayOrders(1000, in)) << cut;
    // A second call has to fail as well and must not issue the first order again, which the counts
    // below would show.
    EXPECT_FALSE(Battle_ReplayOrders(1000, in)) << cut;
    // The order ends at 247 and the placement at 247 + 13 = 260. A cut at 250 gives one order and
    // no placement, a cut at 260 gives both.
    const size_t issued = cut >= 247 ? 1 : 0;
    const size_t placed = cut >= 260 ? 1 : 0;
    EXPECT_EQ(Hooks("Cmd_Issue").size(), issued) << cut;
    EXPECT_EQ(Hooks("Cmd_SetTeamState").size(), placed) << cut;
  }
}

TEST_F(BarrageReplay, EveryTruncationAppliesOnlyWholeCalls) {
  // The stream opened by SetUp is closed before the file beneath it is rewritten.
  std::fclose(barrage_);
  barrage_ = nullptr;
  const std::vector<u8> whole = ReadWholeFile(Path(".barrage"));
  ASSERT_EQ(whole.size(), 28u + 21u + 16u);
  for (size_t cut = 0; cut < whole.size(); ++cut) {
    WriteWholeFile(Path(".barrage"), std::vector<u8>(whole.begin(), whole.begin() + static_cast<long>(cut)));
    battle_->mapBlock.support[0] = battle_->mapBlock.support[1] = SideSupport{};
    // Set back to -1 so that each cut starts like a fresh battle, with the head still to be read.
    battle_->replayTimes[1] = -1;
    std::FILE* in = std::fopen(Path(".barrage").c_str(), "rb");
    g_battleClock = 1000;
    // The first call takes the head and the second whatever is due at clock 1000. The other two
    // show that calling on after the end changes nothing.
    for (int call = 0; call < 4; ++call) Battle_ReplayBarrages(battle_.get(), in);
    std::fclose(in);
    // The on-call request is whole from 28 + 21 = 49 bytes on. The air support call would need all
    // 65, which no cut reaches.
    EXPECT_EQ(battle_->mapBlock.support[0].onCallTarget, cut >= 49 ? 300 : 0) << cut;
    EXPECT_EQ(battle_->mapBlock.support[1].casTarget, cut >= 65 ? 512 : 0) << cut;
  }
  // TearDown closes this stream, so one has to be open again.
  barrage_ = std::fopen(Path(".barrage").c_str(), "rb");
}

// Corrupted fields: each one is refused, nothing is issued, and the stream stays at the
// record.

struct Corruption {
  // Also used as the suffix of the test name, so it has to be unique within its table and made of
  // letters, digits or underscores.
  const char* name;
  size_t at;    // within the file
  // Narrowed to the given width when it is written into the file.
  u32 value;
  u8 width;     // 1, 2 or 4
};
// GoogleTest finds this overload by its argument type and shows the name in its messages instead
// of the raw bytes of the struct.
void PrintTo(const Corruption& c, std::ostream* os) { *os << c.name; }

class CorruptOrders : public Replay, public ::testing::WithParamInterface<Corruption> {};

// The file: an order of team (1, 2) aimed at (0, 1) at clock 5, then a placement of
// team (1, 1).
TEST_P(CorruptOrders, IsRefusedWithoutIssuingIt) {
  std::FILE* file = OpenOrders("wb");
  CommandRecord order = Order(0, 1, 2);
  order.targetIndex = 1;
  Battle_RecordOrder(order, 5, file);
  Battle_RecordTeamState(&teams_[1][1], 77, 3, file);
  std::fclose(file);
  std::vector<u8> bytes = ReadWholeFile(Path(".orders"));
  const Corruption& c = GetParam();
  if (c.width == 1) bytes[c.at] = static_cast<u8>(c.value);
  if (c.width == 2) Put16(&bytes, c.at, static_cast<u16>(c.value));
  if (c.width == 4) Put32(&bytes, c.at, c.value);
  WriteWholeFile(Path(".orders"), bytes);
  std::FILE* in = Reopen();
  EXPECT_FALSE(Battle_ReplayOrders(1000, in));
  // The position is taken after the first refusal and compared after the second call, to show that
  // a refused record is neither skipped nor partly consumed.
  const long at = std::ftell(in);
  EXPECT_FALSE(Battle_ReplayOrders(1000, in));
  EXPECT_EQ(std::ftell(in), at);
  const bool orderBad = c.at < 247;
  // A bad placement leaves the order before it standing. The count of 1 after two calls also shows
  // that this order is not issued twice.
  EXPECT_EQ(Hooks("Cmd_Issue").size(), orderBad ? 0u : 1u);
  EXPECT_TRUE(Hooks("Cmd_SetTeamState").empty());
  EXPECT_EQ(at, orderBad ? 0 : 247);
}

// Offsets below 247 lie in the order, those from 247 on in the placement. The order cases use 254
// and 65534 rather than 255 and 65535, since that pair means no team and is accepted. In a
// placement, index 0xFFFF is refused.
INSTANTIATE_TEST_SUITE_P(
    Table, CorruptOrders,
    ::testing::Values(Corruption{"TeamPlayerBeyondTheBattle", 202, 2, 1},
                      Corruption{"TeamPlayerBeyondEveryArray", 202, 254, 1},
                      Corruption{"TeamIndexPastTheTeams", 200, 3, 2},
                      Corruption{"TeamIndexHuge", 200, 65534, 2},
                      Corruption{"TargetPlayerBeyondTheBattle", 205, 9, 1},
                      Corruption{"TargetIndexPastTheTeams", 203, 3, 2},
                      Corruption{"WaypointCountAboveTwenty", 180, 21, 4},
                      Corruption{"WaypointCountNegative", 180, 0xFFFFFFFF, 4},
                      Corruption{"OrderTimeBelowMinusOne", 0, 0xFFFFFFF0, 4},
                      Corruption{"PlacementPlayerBeyondTheBattle", 247 + 4, 5, 1},
                      Corruption{"PlacementTeamPastTheTeams", 247 + 5, 3, 2},
                      Corruption{"PlacementTeamHuge", 247 + 5, 0xFFFF, 2}),
    [](const ::testing::TestParamInfo<Corruption>& info) { return info.param.name; });

class CorruptBarrage : public BarrageReplay, public ::testing::WithParamInterface<Corruption> {};

// A side or kind the file names that the battle has no such support for stops the replay
// at that call; the call before it stands.
TEST_P(CorruptBarrage, IsRefusedAndTheSupportKept) {
  std::fclose(barrage_);
  std::vector<u8> bytes = ReadWholeFile(Path(".barrage"));
  const Corruption& c = GetParam();
  // Only widths 1 and 4 are handled, as the table below uses no other; a 2-byte entry would leave
  // the file unchanged.
  if (c.width == 1) bytes[c.at] = static_cast<u8>(c.value);
  if (c.width == 4) Put32(&bytes, c.at, c.value);
  WriteWholeFile(Path(".barrage"), bytes);
  barrage_ = std::fopen(Path(".barrage").c_str(), "rb");
  g_battleClock = 1000;
  // The head is intact in each case, so the first call succeeds.
  EXPECT_TRUE(Battle_ReplayBarrages(battle_.get(), barrage_));
  // False even when the first support call was applied in this same step and only the second one
  // is bad.
  EXPECT_FALSE(Battle_ReplayBarrages(battle_.get(), barrage_));
  EXPECT_FALSE(Battle_ReplayBarrages(battle_.get(), barrage_));
  EXPECT_EQ(battle_->mapBlock.support[1].casTarget, 0);
  // The second support call starts at byte 49, so damage beyond that leaves the first one in
  // force.
  EXPECT_EQ(battle_->mapBlock.support[0].onCallTarget, c.at > 49 ? 300 : 0);
}

// Within a support call the kind lies at offset 4 and the side at offset 8, counted from its start
// at 28 or 49.
INSTANTIATE_TEST_SUITE_P(
    Table, CorruptBarrage,
    ::testing::Values(Corruption{"FirstSideTwo", 28 + 8, 2, 1},
                      Corruption{"FirstSideAll", 28 + 8, 255, 1},
                      Corruption{"FirstKindZero", 28 + 4, 0, 4},
                      Corruption{"FirstKindFive", 28 + 4, 5, 4},
                      Corruption{"SecondSideTwo", 49 + 8, 2, 1},
                      Corruption{"SecondKindHuge", 49 + 4, 0x80000000u, 4}),
    [](const ::testing::TestParamInfo<Corruption>& info) { return info.param.name; });

// The recorded GameState.

TEST_F(Replay, ARecordedGameStateStandsInForTheLiveOne) {
  // The global is about to point at a local of this test, so the old pointer is kept and put back
  // at the end.
  GameState* saved = g_gameState;
  GameState live{};
  live.regionsOpenOption = 1;
  live.offline = 1;
  std::strcpy(live.baseName, "Live");
  std::strcpy(live.savedGamePath, "Saved");
  std::strcpy(live.scenarioFile, "Scenario");
  g_gameState = &live;
  GameState* recorded = new GameState{};
  recorded->networkGame = 1;
  recorded->otherPlayers = 3;
  std::strcpy(recorded->baseName, "Recorded");
  EXPECT_EQ(Battle_UseRecordedGameState(recorded), 1);
  EXPECT_EQ(g_gameState, recorded);
  EXPECT_EQ(g_liveGameState, &live);
  // Three other players and the player himself make four sides.
  EXPECT_EQ(g_numSides, 4);
  EXPECT_EQ(recorded->replay, 1);
  EXPECT_EQ(recorded->offline, 1);
  EXPECT_EQ(recorded->regionsOpenOption, 1);
  // The names and paths come from the live state, as do the two options above, while the player
  // count stays the recorded one.
  EXPECT_STREQ(recorded->baseName, "Live");
  EXPECT_STREQ(recorded->savedGamePath, "Saved");
  EXPECT_STREQ(recorded->scenarioFile, "Scenario");
  // Set by hand so that the check below can tell that restoring clears the flag.
  live.replay = 1;
  EXPECT_TRUE(Battle_RestoreGameState());
  EXPECT_EQ(g_gameState, &live);
  EXPECT_EQ(g_liveGameState, nullptr);
  EXPECT_EQ(g_numSides, 2);
  EXPECT_EQ(live.replay, 0);
  g_gameState = saved;
}

TEST_F(Replay, ARecordedGameStateOfTooManyPlayersIsRefused) {
  GameState* saved = g_gameState;
  GameState live{};
  g_gameState = &live;
  GameState recorded{};
  recorded.networkGame = 1;
  // Ten others would make eleven sides. The refusal must leave the global pointer, the side count
  // and the passed state as they were.
  recorded.otherPlayers = 10;
  EXPECT_EQ(Battle_UseRecordedGameState(&recorded), 0);
  EXPECT_EQ(Battle_UseRecordedGameState(nullptr), 0);
  EXPECT_EQ(g_gameState, &live);
  EXPECT_EQ(g_numSides, 2);
  EXPECT_EQ(recorded.replay, 0);
  g_gameState = saved;
}

TEST_F(Replay, TheSetupFileGivesBackTheSeedAndGameState) {
  battle_->seed = 4242;
  GameState state{};
  state.gameKind = 2;
  std::strcpy(state.playerName, "Boris");
  ASSERT_EQ(Battle_OpenRecording(battle_.get(), &state, Name().c_str()), 1);
  // The recording has to be closed before its setup file is read back, so that buffered data has
  // reached the disk.
  File_CloseBattleStreams();
  battle_->seed = 0;
  GameState back{};
  // Either target may be null: this call fetches only the GameState, the next one only the seed.
  ASSERT_EQ(Battle_ReadSetupFile(nullptr, &back, Name().c_str()), 1);
  EXPECT_EQ(back.gameKind, 2u);
  EXPECT_STREQ(back.playerName, "Boris");
  ASSERT_EQ(Battle_ReadSetupFile(battle_.get(), nullptr, Name().c_str()), 1);
  EXPECT_EQ(battle_->seed, 4242u);
  // A successful read leaves the setup stream open in the battle, and it has to be closed before
  // the file is rewritten.
  EXPECT_NE(battle_->setupStream, nullptr);
  File_CloseBattleStreams();
  WriteWholeFile(Path(".setup"), {1, 2, 3, 4, 5});
  // Five bytes are too short for the setup data, so the read reports -1 and leaves no stream in
  // the battle.
  EXPECT_EQ(Battle_ReadSetupFile(battle_.get(), &back, Name().c_str()), -1);
  EXPECT_EQ(battle_->setupStream, nullptr);
}

TEST_F(Replay, OpeningTheReplayFilesNeedsBoth) {
  // Creates an empty orders file, so the barrage file is the only one missing.
  WriteOrders({});
  EXPECT_EQ(Battle_OpenReplayFiles(battle_.get(), Name().c_str()), -1);
  ASSERT_FALSE(run_.Boxes().empty());
  EXPECT_EQ(run_.Boxes().back().text, "The file " + Name() + ".barrage could not be opened.");
  // An empty file is enough, since opening does not look at the contents.
  WriteWholeFile(Path(".barrage"), {});
  File_CloseBattleStreams();
  EXPECT_EQ(Battle_OpenReplayFiles(battle_.get(), Name().c_str()), 1);
  EXPECT_NE(battle_->barrageStream, nullptr);
  EXPECT_NE(battle_->ordersStream, nullptr);
}

}  // namespace
