// The GameState as a recording stores it: each field at its offset of the 1776 bytes,
// little-endian, and read back whole.
#include "front/front.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// set changes one field of a zeroed state. bytes may be shorter than the field, because the rest
// of the record is expected to be zero.
struct FieldCase {
  const char* name;
  std::function<void(GameState*)> set;
  size_t offset;
  std::vector<u8> bytes;  // what the field writes there
};
void PrintTo(const FieldCase& c, std::ostream* os) { *os << c.name; }

// The bytes GameState_Write puts out, read back from a temporary file that vanishes when closed.
// The result is empty if no such file can be made.
std::vector<u8> Written(const GameState& state) {
  std::FILE* file = std::tmpfile();
  EXPECT_NE(file, nullptr);
  if (!file) return {};
  EXPECT_TRUE(GameState_Write(&state, file));
  // Room for one byte more than the record, so that a record written too long gives 1777 bytes and
  // fails the size check instead of being cut to the right length.
  std::vector<u8> bytes(kGameStateBytes + 1);
  // Needed between writing and reading the same stream; without it the read would start at the end
  // of the data.
  std::rewind(file);
  bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file));
  std::fclose(file);
  return bytes;
}

class GameStateField : public ::testing::TestWithParam<FieldCase> {};

// With one field set in a zeroed state, the whole record is compared, so a field written at a
// wrong offset, too wide or twice shows up as well as one that is missing.
TEST_P(GameStateField, LiesAtItsOffsetAndReadsBack) {
  const FieldCase& c = GetParam();
  GameState state{};
  c.set(&state);
  const std::vector<u8> bytes = Written(state);
  // Stops the test on a wrong size, since the loop below indexes the full length.
  ASSERT_EQ(bytes.size(), kGameStateBytes);
  std::vector<u8> expected(kGameStateBytes, 0);
  std::copy(c.bytes.begin(), c.bytes.end(), expected.begin() + static_cast<long>(c.offset));
  for (size_t i = 0; i < kGameStateBytes; ++i)
    ASSERT_EQ(bytes[i], expected[i]) << "byte " << i;

  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::rewind(file);
  GameState back{};
  EXPECT_TRUE(GameState_Read(&back, file));
  std::fclose(file);
  // The state read back is compared by writing it again, so padding within the struct plays no
  // part.
  EXPECT_EQ(Written(back), bytes);
}

// Array entries show the element width as well as the start: slotSide[1] at 24 with four-byte
// elements puts slotSide[0] at 20. Values with differing bytes prove the byte order: 24000 is
// 0x5DC0 and is stored as C0 5D 00 00. The three names at 162, 422 and 682 lie 260 bytes apart.
const FieldCase kFields[] = {
    {"LocalSide", [](GameState* g) { g->localSide = 1; }, 0, {1}},
    {"LocalPlayer", [](GameState* g) { g->localPlayer = 7; }, 2, {7}},
    {"PlayerSide", [](GameState* g) { g->playerSide[2] = 1; }, 10, {1}},
    {"PositionOfPlayer1", [](GameState* g) { g->slotSide[1] = 0x00050003; }, 24, {3, 0, 5, 0}},
    {"CommanderFlag", [](GameState* g) { g->commanderFlags[3] = 1; }, 63, {1}},
    {"PlayerActive", [](GameState* g) { g->playerActive[9] = 1; }, 79, {1}},
    {"SidePlayerCount", [](GameState* g) { g->sidePlayerCount[1] = 2; }, 84, {2, 0, 0, 0}},
    {"NetworkGame", [](GameState* g) { g->networkGame = 1; }, 88, {1, 0, 0, 0}},
    {"OtherPlayers", [](GameState* g) { g->otherPlayers = 3; }, 96, {3, 0, 0, 0}},
    {"GameKind", [](GameState* g) { g->gameKind = 4; }, 100, {4, 0, 0, 0}},
    {"SeeEnemyOfSide1", [](GameState* g) { g->seeEnemy[1] = 0x01020304; }, 120, {4, 3, 2, 1}},
    {"ObeyOrders", [](GameState* g) { g->obeyOrders[0] = 1; }, 132, {1}},
    {"NoMoraleEffectsOfSide0", [](GameState* g) { g->noMoraleEffects[0] = 1; }, 134, {1}},
    {"NoMoraleEffectsOfSide1", [](GameState* g) { g->noMoraleEffects[1] = 1; }, 135, {1}},
    {"TimeLimit", [](GameState* g) { g->timerValue = 24000; }, 144, {0xC0, 0x5D, 0, 0}},
    {"RouteLines", [](GameState* g) { g->routeLinesOption = 1; }, 148, {1}},
    {"Grid", [](GameState* g) { g->gridOption = 1; }, 149, {1}},
    {"ShowBothSides", [](GameState* g) { g->showBothSides = 1; }, 150, {1}},
    {"OrderMenu", [](GameState* g) { g->orderMenuOption = 1; }, 151, {1}},
    {"SideByComputer", [](GameState* g) { g->sideByComputer[1] = 1; }, 153, {1}},
    {"Replay", [](GameState* g) { g->replay = 1; }, 158, {1}},
    {"RegionsOpenOption", [](GameState* g) { g->regionsOpenOption = 1; }, 159, {1}},
    {"Offline", [](GameState* g) { g->offline = 1; }, 160, {1}},
    {"BaseName", [](GameState* g) { std::strcpy(g->baseName, "Ab"); }, 162, {'A', 'b'}},
    {"SavedGamePath", [](GameState* g) { std::strcpy(g->savedGamePath, "S"); }, 422, {'S'}},
    {"ScenarioFile", [](GameState* g) { std::strcpy(g->scenarioFile, "F"); }, 682, {'F'}},
    {"ZoomedView", [](GameState* g) { g->zoomedView = 1; }, 1240, {1}},
    {"BattleRealTime", [](GameState* g) { g->battleRealTime = 1; }, 1242, {1}},
    {"WarningMargin", [](GameState* g) { g->warningMargin = 0x0102; }, 1244, {2, 1, 0, 0}},
    {"TempPath", [](GameState* g) { std::strcpy(g->tempPath, "T"); }, 1516, {'T'}},
};

// The names become part of the test names, so they must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(Offsets, GameStateField, ::testing::ValuesIn(kFields),
                         [](const auto& info) { return std::string(info.param.name); });

// The word 0x00010006 gives 6, its high half being dropped. A zero word gives 0, which is a real
// index; -1 is the answer for player 10, player -1 and a null state.
TEST(GameStateRoster, APlayersRosterIndexIsTheLowHalfOfItsPositionWord) {
  GameState state{};
  state.slotSide[4] = 0x00010006;
  EXPECT_EQ(GameState_PlayerRosterIndex(&state, 4), 6);
  EXPECT_EQ(GameState_PlayerRosterIndex(&state, 0), 0);
  EXPECT_EQ(GameState_PlayerRosterIndex(&state, 10), -1);
  EXPECT_EQ(GameState_PlayerRosterIndex(&state, -1), -1);
  EXPECT_EQ(GameState_PlayerRosterIndex(nullptr, 0), -1);
}

}  // namespace
