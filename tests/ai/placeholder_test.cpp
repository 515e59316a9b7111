// The strategic layer's stand-ins that the start placement relies on: the units it makes
// and frees, what they keep, the strategic grid, and the deployment places of a side's
// zone spread by team slot.
#include "ai/ai.h"
#include "data/data.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

namespace {

// Cells are 3 x 3 tiles, so 12 tiles give the 4 cells a side that the loops below write out as a
// literal 4. Change the loops and the expected cells together with this value.
constexpr i32 kSide = 12;  // tiles; 4 x 4 cells

// Gives each test its own Battle, a small map with one zone per side and an empty hook log. The
// code under test reads these through globals, so the old values are saved in SetUp and put back
// in TearDown.
class AiUnits : public ::testing::Test {
 protected:
  void SetUp() override {
    savedBattle_ = g_battle;
    savedWidth_ = g_mapWidth;
    savedHeight_ = g_mapHeight;
    battle_ = std::make_unique<Battle>();
    g_battle = battle_.get();
    g_mapWidth = g_mapHeight = kSide;
    // Army holds cell column 0, OPFOR column 3; the middle is nobody's.
    for (i32 x = 0; x < 4; ++x)
      for (i32 y = 0; y < 4; ++y) Grid(x, y) = x == 0 ? 0 : x == 3 ? 1 : 10;
    // The index is what the placement counts by, so it starts equal to the array position; a test
    // may change it to ask for another slot.
    for (i32 i = 0; i < 4; ++i) {
      teams_[i] = Team{};
      teams_[i].index = static_cast<i16>(i);
    }
    // Tests compare the whole log, so lines left by earlier work would break them.
    g_aiHooks.clear();
  }
  void TearDown() override {
    // The units point into teams_, which dies with the fixture, so they are freed here. It also
    // makes the next test number its units from 1.
    SAI_ResetForBattle();
    // The failure switch outlives the test that turns it on, so it is turned off for everyone.
    Ai_SetStrategicGridFails(false);
    g_battle = savedBattle_;
    g_mapWidth = savedWidth_;
    g_mapHeight = savedHeight_;
    g_aiHooks.clear();
  }

  // The grid is stored column by column: y runs fastest. That is why a zone one column wide is
  // walked from (0, 0) down to (0, 3).
  u8& Grid(i32 x, i32 y) { return battle_->settings.controlGrid[x * kControlGridRows + y]; }
  // The centre tile of cell (x, y).
  static i32 Centre(i32 x, i32 y) { return (3 * y + 1) * kSide + 3 * x + 1; }

  // Uses the side as the player too, sets the numbered flag to 1 and the team class to 3, so a
  // test names only the slot and the side.
  AiUnit* NewUnit(i32 slot, u8 side) {
    return Ai_NewUnit("Team", side, side, nullptr, &teams_[slot], 1, 3, 0);
  }

  // Owns the Battle that g_battle merely points at; TearDown restores the pointer before this
  // member is destroyed.
  std::unique_ptr<Battle> battle_;
  Team teams_[4] = {};

 private:
  Battle* savedBattle_ = nullptr;
  i32 savedWidth_ = 0, savedHeight_ = 0;
};

TEST_F(AiUnits, ANewUnitHoldsItsSideAPlayerAndTeamAndIsUnplaced) {
  AiUnit* a = Ai_NewUnit("Rifle Squad", 1, 3, nullptr, &teams_[2], 1, 5, 0);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->number, 1);
  EXPECT_EQ(a->side, 1);
  EXPECT_EQ(a->player, 3);
  EXPECT_EQ(a->team, &teams_[2]);
  // 255 here, and -1 for tile and cell below, mark a unit that has no place yet.
  EXPECT_EQ(a->deployment, 255);
  EXPECT_EQ(a->teamClass, 5);
  EXPECT_EQ(a->location.tileIndex, -1);
  EXPECT_EQ(a->location.cellColumn, -1);
  EXPECT_EQ(Ai_UnitTeam(a), &teams_[2]);
  // The fields after the name are side 1, player 3, team slot 2, numbered flag 1 and class 5; the
  // team is logged by slot, not by pointer.
  EXPECT_EQ(g_aiHooks, "hook Ai_NewUnit \"Rifle Squad\" 1 3 2 1 5\n");
  AiUnit* b = NewUnit(0, 0);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->number, 2);
  // New units join at the end of the list, so the first one stays at the head.
  EXPECT_EQ(Ai_FirstUnit(), a);
  EXPECT_EQ(a->next, b);
}

TEST_F(AiUnits, ASideOrNumberedFlagOutsideZeroAndOneMakesNoUnit) {
  EXPECT_EQ(Ai_NewUnit("T", 2, 0, nullptr, &teams_[0], 1, 0, 0), nullptr);
  EXPECT_EQ(Ai_NewUnit("T", 0, 0, nullptr, &teams_[0], 2, 0, 0), nullptr);
  EXPECT_EQ(Ai_FirstUnit(), nullptr);
  // Side 1 with flag 0 is inside both ranges, which shows that the refusals above come from the
  // value 2.
  EXPECT_NE(Ai_NewUnit("T", 1, 0, nullptr, &teams_[0], 0, 0, 0), nullptr);
}

TEST_F(AiUnits, TheResetFreesEveryUnitAndNumbersFromOneAgain) {
  NewUnit(0, 0);
  NewUnit(1, 0);
  SAI_ResetForBattle();
  EXPECT_EQ(Ai_FirstUnit(), nullptr);
  AiUnit* again = NewUnit(0, 0);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->number, 1);
  EXPECT_EQ(Ai_FirstUnit(), again);
}

TEST_F(AiUnits, AUnitKeepsWhatItIsGiven) {
  AiUnit* u = NewUnit(0, 0);
  Ai_SetUnitFirepower(u, 40, 60);
  Ai_SetUnitMorale(u, 300);
  // 256 and the morale of 300 do not fit in a byte: a field cut to 8 bits would read back 0 and
  // 44.
  Ai_SetUnitStrengthLevel(u, 256);
  Ai_SetUnitSoldierCount(u, 31);
  Ai_SetUnitVehicleValue(u, 9);
  EXPECT_EQ(u->firepower[0], 40);
  EXPECT_EQ(u->firepower[1], 60);
  EXPECT_EQ(u->morale, 300);
  EXPECT_EQ(u->strengthLevel, 256);
  EXPECT_EQ(u->soldierCount, 28);  // held to the member slots
  EXPECT_EQ(u->vehicleValue, 9);
}

// One pair of values; kept tells whether both are stored or both are dropped.
struct FirepowerCase {
  const char* name;
  i16 reduced, full;
  bool kept;
};
void PrintTo(const FirepowerCase& c, std::ostream* os) { *os << c.name; }

// AiUnits is already a gtest Test, so only the parameter interface is added; TestWithParam would
// bring in a second Test base.
class MaxFirepower : public AiUnits, public ::testing::WithParamInterface<FirepowerCase> {};

TEST_P(MaxFirepower, ValuesOutsideZeroTo3000AreIgnored) {
  const FirepowerCase& c = GetParam();
  AiUnit* u = NewUnit(0, 0);
  // A known valid pair goes in first, so an ignored call shows as 7 and 8. With 10 and 3001 the
  // valid 10 must not be stored either.
  Ai_SetUnitMaxFirepower(u, 7, 8);
  Ai_SetUnitMaxFirepower(u, c.reduced, c.full);
  EXPECT_EQ(u->maxFirepower[0], c.kept ? c.reduced : 7);
  EXPECT_EQ(u->maxFirepower[1], c.kept ? c.full : 8);
}

INSTANTIATE_TEST_SUITE_P(Cases, MaxFirepower,
                         ::testing::Values(FirepowerCase{"Zero", 0, 0, true},
                                           FirepowerCase{"Top", 3000, 3000, true},
                                           FirepowerCase{"FullAbove", 10, 3001, false},
                                           FirepowerCase{"ReducedBelow", -1, 10, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AiUnits, TheGridLoadsUnlessATestMakesItFail) {
  EXPECT_TRUE(Ai_LoadStrategicGrid("Hills"));
  Ai_SetStrategicGridFails(true);
  EXPECT_FALSE(Ai_LoadStrategicGrid("Hills"));
  // The failing call is logged just like the one that succeeds.
  EXPECT_EQ(g_aiHooks, "hook Ai_LoadStrategicGrid \"Hills\"\nhook Ai_LoadStrategicGrid \"Hills\"\n");
}

// ---------------------------------------------------------------------------
// Places of the zone

TEST_F(AiUnits, AnUnplacedUnitStandsAtTheCellOfItsTeamSlotInItsZone) {
  // Army's cells in grid order are (0, 0), (0, 1), (0, 2), (0, 3): slot 2 takes (0, 2).
  EXPECT_EQ(Ai_UnitTileIndex(NewUnit(2, 0)), Centre(0, 2));
  // Side 1 owns column 3, so its slot 0 takes (3, 0), which is tile 1 * 12 + 10 = 22.
  EXPECT_EQ(Ai_UnitTileIndex(NewUnit(0, 1)), Centre(3, 0));
  // Past the last cell the slots count round.
  teams_[3].index = 5;
  // Index 5 over 4 cells leaves 1, hence cell (0, 1), tile 49.
  EXPECT_EQ(Ai_UnitTileIndex(NewUnit(3, 0)), Centre(0, 1));
}

TEST_F(AiUnits, EachDeployPlaceIsTheNextCellOfTheZone) {
  AiUnit* u = NewUnit(2, 0);
  AiLocation out;
  Ai_LocationInit(&out);
  // Slot 2 would stand at (0, 2); the first place handed out is the one after it, (0, 3), and the
  // second call goes round to (0, 0).
  SAI_ChooseDeployLocation(u, 255, 0, 0, &out, 0, 2);
  EXPECT_EQ(out.tileIndex, Centre(0, 3));
  EXPECT_EQ(out.cellColumn, 0);
  EXPECT_EQ(out.cellRow, 3);
  SAI_ChooseDeployLocation(u, 1, 0, 0, &out, 0, 2);
  EXPECT_EQ(out.tileIndex, Centre(0, 0));
  // Cuts off the line logged when the unit was made. The last number of each remaining line is the
  // chosen tile, 121 and then 13.
  EXPECT_EQ(g_aiHooks.substr(g_aiHooks.find("hook SAI_Choose")),
            "hook SAI_ChooseDeployLocation u1 255 0 0 " + std::to_string(Centre(0, 3)) +
                "\nhook SAI_ChooseDeployLocation u1 1 0 0 " + std::to_string(Centre(0, 0)) + "\n");
}

TEST_F(AiUnits, ASideWithoutAZoneHasNoPlace) {
  // Takes away the only column that belongs to side 1, so no cell is left to count through.
  for (i32 y = 0; y < 4; ++y) Grid(3, y) = 10;
  AiUnit* u = NewUnit(0, 1);
  EXPECT_EQ(Ai_UnitTileIndex(u), -1);
  AiLocation out;
  Ai_LocationInit(&out);
  SAI_ChooseDeployLocation(u, 1, 1, 1, &out, 0, 2);
  EXPECT_EQ(out.tileIndex, -1);
}

TEST_F(AiUnits, ALocationAtACellHasTheCellsTile) {
  AiLocation l;
  Ai_LocationInit(&l);
  Ai_LocationSetCell(&l, 2, 1, -1, 7, nullptr, 0);
  EXPECT_EQ(l.tileIndex, Centre(2, 1));
  EXPECT_EQ(l.tilePosition, 7);
  // A unit at a cell without its tile written stands at the cell.
  AiUnit* u = NewUnit(0, 0);
  // The tile index is still -1 here, so the answer must come from the cell: tile 55, not the
  // zone's slot 0 at tile 13.
  u->location.cellColumn = 2;
  u->location.cellRow = 1;
  EXPECT_EQ(Ai_UnitTileIndex(u), Centre(2, 1));
}

}  // namespace
