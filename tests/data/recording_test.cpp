// The recording files as they are written: the set-up file with the seed and the
// GameState, order and placement records, support calls, and the files' removal.
#include "battle_fixture.h"
#include "recording_fixture.h"

#include <cstdio>
#include <memory>

namespace {

using battle_test::At16;
using battle_test::At32;
using battle_test::ReadWholeFile;
using recording_test::Recording;

// Writes recordings through the Battle functions, closes the streams and checks the raw bytes of
// each file at fixed offsets. Battle_OpenRecording creates the .setup, .barrage and .orders files;
// order and placement records then go to the orders stream and support calls to the barrage
// stream. The streams must be closed before a file is read back, as buffered bytes may not have
// reached it yet. The later tests cover failed writes, the removal of a saved battle and the round
// trip of the GameState on its own. A changed offset or length here means that the file format has
// changed.
TEST_F(Recording, OpeningWritesTheSeedAndGameStateAndTheBarrageHead) {
  battle_->seed = 0x01020304;
  std::strcpy(battle_->mapBlock.mapName, "ProvingGround");
  GameState state{};
  state.localSide = 1;
  state.networkGame = 1;
  state.sidePlayerCount[1] = 3;
  state.timerValue = 9000;
  std::strcpy(state.baseName, "Ambush");
  std::strcpy(state.playerName, "Anna");
  std::strcpy(state.tempPath, "T");
  ASSERT_EQ(Battle_OpenRecording(battle_.get(), &state, Name().c_str()), 1);
  File_CloseBattleStreams();

  const std::vector<u8> setup = ReadWholeFile(Path(".setup"));
  // 4 bytes of seed and 1776 of GameState, which is why the offsets below are written as 4 plus
  // the place in the GameState.
  ASSERT_EQ(setup.size(), 1780u);
  EXPECT_EQ(At32(setup, 0), 0x01020304u);
  EXPECT_EQ(setup[4 + 0], 1);                 // local side
  EXPECT_EQ(At32(setup, 4 + 84), 3u);         // players of side 1
  EXPECT_EQ(At32(setup, 4 + 88), 1u);         // network game
  EXPECT_EQ(At32(setup, 4 + 144), 9000u);     // time limit
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&setup[4 + 162])), "Ambush");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&setup[4 + 942])), "Anna");
  EXPECT_EQ(setup[4 + 1516], 'T');

  const std::vector<u8> barrage = ReadWholeFile(Path(".barrage"));
  // The number -999 in 4 bytes, then a map name field of 24.
  ASSERT_EQ(barrage.size(), 28u);
  EXPECT_EQ(static_cast<i32>(At32(barrage, 0)), -999);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&barrage[4])), "ProvingGround");
  EXPECT_TRUE(ReadWholeFile(Path(".orders")).empty());
  // Makes sure that the file was created, not merely that no bytes came back.
  EXPECT_TRUE(std::filesystem::exists(Path(".orders")));
}

TEST_F(Recording, ANetworkClientWritesNoSupportRecords) {
  g_netTestClient = true;
  ASSERT_EQ(Battle_OpenRecording(battle_.get(), nullptr, Name().c_str()), 1);
  battle_->mapBlock.support[0].onCallTarget = 5;
  // Reports success although nothing is written, so a caller on a client sees no error.
  EXPECT_TRUE(Battle_RecordBarrage(&battle_->mapBlock, battle_->barrageStream, 1, 0));
  g_netTestClient = false;
  File_CloseBattleStreams();
  // Without a GameState the set-up file is the seed alone. The barrage file lacks even its 28-byte
  // head.
  EXPECT_EQ(ReadWholeFile(Path(".setup")).size(), 4u);
  EXPECT_TRUE(ReadWholeFile(Path(".barrage")).empty());
}

TEST_F(Recording, AFileThatCannotBeCreatedIsFatal) {
  // The folder "missing" is never made, so creating a file in it fails. The message names .setup,
  // the first file to fail.
  const std::string name = (run_.root() / "missing" / "rec").string();
  EXPECT_EQ(Battle_OpenRecording(battle_.get(), nullptr, name.c_str()), -1);
  ASSERT_FALSE(run_.Boxes().empty());
  EXPECT_EQ(run_.Boxes().back().text, "The file " + name + ".setup could not be opened.");
}

// Each field of the order at the place its width and order give it, after the time.
TEST_F(Recording, AnOrderIsItsFieldsOneByOneAfterItsClock) {
  CommandRecord r{};
  r.orderType = 3;
  r.teamType = 0x11223344;
  r.waypointCursor = 7;
  r.pathShown = 1;
  // Every point differs, so a shifted or swapped one shows: the last, i = 19, is (119, 219) at
  // offset 20 + 19 * 8 = 172.
  for (i32 i = 0; i < kCommandWaypoints; ++i) r.waypoints[i] = {100 + i, 200 + i};
  r.waypointCount = 20;
  r.pathTeam = &teams_[0][0];  // an address: stored as 0
  r.destinationX = 1234;
  r.destinationY = 5678;
  r.marker = 56;
  r.facingStep = 6;
  // This pointer takes no bytes in the file; the team is identified by teamIndex and teamPlayer,
  // which follow directly after the facing step.
  r.team = &teams_[0][0];
  r.teamIndex = 2;
  r.teamPlayer = 1;
  r.targetIndex = 0x0304;
  r.targetPlayer = 0;
  // The bytes of the reserved values all differ, so a wrong byte order or two exchanged fields
  // cannot go unnoticed.
  r.reserved1 = 0xA1A2A3A4;
  r.reserved2 = 0xB1;
  r.subCell = 9;
  r.facingDirection = 4;
  r.orderKind = 15;
  r.regionColumn = 8;
  r.regionRow = 9;
  r.regionSub = 255;
  r.reserved3 = 0xC1C2;
  r.reserved4 = 0xD1D2;
  r.speedCode = 2;
  r.moveParameter = 3;
  r.pace = 1;
  r.hideParameter = 0xE1E2;
  r.reserved5b = 0xF1F2F3F4;
  r.copyFlag = 1;
  std::FILE* file = OpenOrders("wb");
  ASSERT_TRUE(Battle_RecordOrder(r, 120, file));
  std::fclose(file);

  const std::vector<u8> b = ReadWholeFile(Path(".orders"));
  // 4 bytes of clock and 243 of order.
  ASSERT_EQ(b.size(), 247u);
  EXPECT_EQ(At32(b, 0), 120u);
  EXPECT_EQ(At32(b, 4), 3u);
  EXPECT_EQ(At32(b, 8), 0x11223344u);
  EXPECT_EQ(At32(b, 12), 7u);    // the waypoint block: cursor,
  // One byte here, yet the points start at 20: the waypoint block keeps its three bytes of
  // padding. The fields after the block are packed without any, so the target index stands at the
  // odd offset 203.
  EXPECT_EQ(b[16], 1);           // path shown,
  EXPECT_EQ(At32(b, 20), 100u);  // the 20 points,
  EXPECT_EQ(At32(b, 24), 200u);
  EXPECT_EQ(At32(b, 172), 119u);
  EXPECT_EQ(At32(b, 176), 219u);
  EXPECT_EQ(At32(b, 180), 20u);  // the count
  EXPECT_EQ(At32(b, 184), 0u);   // and the path team's address
  EXPECT_EQ(At32(b, 188), 1234u);
  EXPECT_EQ(At32(b, 192), 5678u);
  EXPECT_EQ(At16(b, 196), 56);
  EXPECT_EQ(At16(b, 198), 6);
  EXPECT_EQ(At16(b, 200), 2);  // ordered team
  EXPECT_EQ(b[202], 1);
  EXPECT_EQ(At16(b, 203), 0x0304);  // target
  EXPECT_EQ(b[205], 0);
  EXPECT_EQ(At32(b, 206), 0xA1A2A3A4u);
  EXPECT_EQ(b[210], 0xB1);
  EXPECT_EQ(b[211], 9);
  EXPECT_EQ(b[212], 4);
  EXPECT_EQ(At32(b, 213), 15u);
  EXPECT_EQ(At32(b, 217), 8u);
  EXPECT_EQ(At32(b, 221), 9u);
  EXPECT_EQ(b[225], 255);
  EXPECT_EQ(At16(b, 226), 0xC1C2);
  EXPECT_EQ(At16(b, 228), 0xD1D2);
  EXPECT_EQ(At16(b, 230), 2);
  EXPECT_EQ(At32(b, 232), 3u);
  EXPECT_EQ(At32(b, 236), 1u);
  EXPECT_EQ(At16(b, 240), 0xE1E2);
  EXPECT_EQ(At32(b, 242), 0xF1F2F3F4u);
  EXPECT_EQ(b[246], 1);
}

TEST_F(Recording, EachRecordAddsItsOwnLength) {
  ASSERT_EQ(Battle_OpenRecording(battle_.get(), nullptr, Name().c_str()), 1);
  SideSupport& army = battle_->mapBlock.support[0];
  army.onCallTarget = 0x0A0B0C0D;
  army.onCallLastSalvo = 77;
  army.onCallRounds = 12;
  SideSupport& opfor = battle_->mapBlock.support[1];
  opfor.planePassDirection = 0x4142;
  opfor.planeTarget = 901;
  opfor.planeTargetSub = 13;
  Team& team = teams_[1][2];
  team.facing = 6;
  // The barrage records take their clock from this global, whereas the order is given its clock as
  // an argument.
  g_battleClock = 120;
  CommandRecord* order = Cmd_NewRecord();
  EXPECT_TRUE(Battle_RecordOrder(*order, 120, battle_->ordersStream));
  // Recording does not take over the record, so it is freed here once its bytes are written.
  Cmd_FreeRecord(order);
  EXPECT_TRUE(Battle_RecordTeamState(&team, 455, 7, battle_->ordersStream));
  // Refused without a byte written, as the total of 247 + 13 below confirms.
  EXPECT_FALSE(Battle_RecordTeamState(nullptr, 455, 7, battle_->ordersStream));
  EXPECT_TRUE(Battle_RecordBarrage(&battle_->mapBlock, battle_->barrageStream, 1, 0));
  EXPECT_TRUE(Battle_RecordBarrage(&battle_->mapBlock, battle_->barrageStream, 4, 1));
  // Neither an unsupported kind such as 5 nor a null stream may add to the file; its length below
  // is just the head and the two accepted records.
  EXPECT_FALSE(Battle_RecordBarrage(&battle_->mapBlock, battle_->barrageStream, 5, 0));
  EXPECT_FALSE(Battle_RecordBarrage(&battle_->mapBlock, nullptr, 1, 0));
  File_CloseBattleStreams();

  const std::vector<u8> orders = ReadWholeFile(Path(".orders"));
  ASSERT_EQ(orders.size(), 247u + 13u);
  const size_t s = 247;  // the placement: -1, player, team, facing, tile, sub-cell
  // The -1 stands where an order has its clock, which lets a reader tell a placement from an order
  // in the same stream.
  EXPECT_EQ(static_cast<i32>(At32(orders, s)), -1);
  EXPECT_EQ(orders[s + 4], 1);
  EXPECT_EQ(At16(orders, s + 5), 2);
  EXPECT_EQ(orders[s + 7], 6);
  EXPECT_EQ(At32(orders, s + 8), 455u);
  EXPECT_EQ(orders[s + 12], 7);

  const std::vector<u8> barrage = ReadWholeFile(Path(".barrage"));
  // The length of a support record depends on its kind: 21 bytes for kind 1 and 16 for kind 4. A
  // reader has to look at the kind before it can find the next record.
  ASSERT_EQ(barrage.size(), 28u + 21u + 16u);
  size_t c = 28;  // OnCall: clock, kind, side, target, last salvo, rounds
  EXPECT_EQ(At32(barrage, c), 120u);
  EXPECT_EQ(At32(barrage, c + 4), 1u);
  EXPECT_EQ(barrage[c + 8], 0);
  EXPECT_EQ(At32(barrage, c + 9), 0x0A0B0C0Du);
  EXPECT_EQ(At32(barrage, c + 13), 77u);
  EXPECT_EQ(At32(barrage, c + 17), 12u);
  c += 21;  // Plane: clock, kind, side, pass direction, target, sub-element
  EXPECT_EQ(At32(barrage, c + 4), 4u);
  EXPECT_EQ(barrage[c + 8], 1);
  EXPECT_EQ(At16(barrage, c + 9), 0x4142);
  EXPECT_EQ(At32(barrage, c + 11), 901u);
  EXPECT_EQ(barrage[c + 15], 13);
}

TEST_F(Recording, WritingWithoutAFileSucceedsForOrdersOnly) {
  // A missing stream counts as nothing to record for an order, but as a failure for a placement.
  // Callers cannot treat the two results alike.
  EXPECT_TRUE(Battle_RecordOrder(CommandRecord{}, 0, nullptr));
  EXPECT_FALSE(Battle_RecordTeamState(&teams_[0][0], 0, 0, nullptr));
}

TEST_F(Recording, AnOrderThatCannotBeWrittenReportsIt) {
  // Opening with "rb" needs an existing file, so an empty one is made first.
  std::FILE* file = std::fopen(Path(".orders").c_str(), "wb");
  ASSERT_NE(file, nullptr);
  std::fclose(file);
  file = std::fopen(Path(".orders").c_str(), "rb");  // writes fail on a read-only stream
  EXPECT_FALSE(Battle_RecordOrder(CommandRecord{}, 0, file));
  std::fclose(file);
}

TEST_F(Recording, DeletingASavedBattleRemovesItsFourFiles) {
  const std::filesystem::path folder = run_.root() / "Save" / "Temp";
  std::filesystem::create_directories(folder);
  // The volume and the game state are globals that the deletion reads; both are replaced for this
  // test and put back by hand.
  FileVolume* savedVolume = g_saveTempVolume;
  ASSERT_EQ(File_OpenVolume(nullptr, sys::to_game_path(folder.string()).c_str(), &g_saveTempVolume),
            static_cast<u32>(FILE_OK));
  GameState state{};
  std::strcpy(state.baseName, "Ambush");
  GameState* saved = g_gameState;
  g_gameState = &state;
  for (const char* name : {"Ambush.barrage", "Ambush.orders", "Ambush.setup", "Ambush", "Other"})
    battle_test::WriteWholeFile(folder / name, {1});
  // Leaves a stream open on one of the files to be deleted. The deletion has to close it and clear
  // the pointer, which is checked below.
  battle_->ordersStream = std::fopen((folder / "Ambush.orders").c_str(), "rb");
  EXPECT_EQ(File_DeleteSavedBattle(), 0u);
  // The global points at a local variable, so it must be restored before the test returns.
  g_gameState = saved;
  File_FreeVolume(g_saveTempVolume);
  g_saveTempVolume = savedVolume;
  EXPECT_EQ(battle_->ordersStream, nullptr);
  for (const char* name : {"Ambush.barrage", "Ambush.orders", "Ambush.setup", "Ambush"})
    EXPECT_FALSE(std::filesystem::exists(folder / name)) << name;
  // Only names built from the base name "Ambush" may go; another file in the folder stays.
  EXPECT_TRUE(std::filesystem::exists(folder / "Other"));
}

TEST_F(Recording, TheGameStateComesBackByteForByte) {
  GameState state{};
  u8* raw = reinterpret_cast<u8*>(&state);
  // Fills the bytes before drawKIA with a pattern that repeats only after 256 bytes (1, 8, 15 and
  // so on), so a field read from the wrong place gives a different value.
  for (size_t i = 0; i < offsetof(GameState, drawKIA); ++i) raw[i] = static_cast<u8>(i * 7 + 1);
  // Texts are kept terminated.
  for (char* text : {state.baseName, state.savedGamePath, state.scenarioFile, state.tempPath})
    text[259] = '\0';
  state.playerName[25] = state.netName[25] = '\0';
  for (auto& name : state.otherNames) name[25] = '\0';
  std::FILE* file = OpenOrders("wb");
  ASSERT_TRUE(GameState_Write(&state, file));
  std::fclose(file);
  const std::vector<u8> bytes = ReadWholeFile(Path(".orders"));
  // The same 1776 bytes that follow the seed in the set-up file.
  ASSERT_EQ(bytes.size(), 1776u);
  file = OpenOrders("rb");
  GameState back{};
  ASSERT_TRUE(GameState_Read(&back, file));
  std::fclose(file);
  // Opening with "wb" empties the file, so the first form has to be in `bytes` by now. Writing the
  // state that was read shows a field lost on the way: it would come out as 0, the value `back`
  // started with.
  file = OpenOrders("wb");
  ASSERT_TRUE(GameState_Write(&back, file));
  std::fclose(file);
  EXPECT_EQ(ReadWholeFile(Path(".orders")), bytes);
  EXPECT_EQ(back.localPlayer, state.localPlayer);
  EXPECT_STREQ(back.tempPath, state.tempPath);
}

}  // namespace
