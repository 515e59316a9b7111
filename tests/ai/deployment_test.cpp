// The computer's deployment: the formation score and the tile choice, the cells' marks,
// the view test of guns, the choice of a cell, the three placing passes and the presumed
// enemy positions. A 30 x 21 map gives a grid of 10 x 7 cells; the tests lay the zones and
// the class values themselves.
#include "ai/ai_world.h"

#include "core/random.h"
#include "data/data.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

constexpr i32 kColumns = 10, kRows = 7;

AiLocation Cell(i32 x, i32 y, i8 subTile = -1) {
  AiLocation place;
  Ai_LocationInitCell(&place, x, y, subTile, 5, nullptr);
  return place;
}

i32 CentreTile(i32 x, i32 y) { return (y * 3 + 1) * 30 + x * 3 + 1; }

class Deploy : public ::testing::Test {
 protected:
  Deploy() : world_(30, 21) {
    savedCommander_ = g_aiCommander;
    savedSectors_ = g_sectorForces;
    savedSpacing_[0] = g_aiSpacing[0];
    savedSpacing_[1] = g_aiSpacing[1];
    savedSides_ = g_numSides;
    // The cell values' own grid, its records then laid by each test.
    Ai_BuildCellValues();
    ClearValues();
    for (i32 g = 0; g < kAiGroups; ++g) {
      AiGroup& group = g_aiCommander.groups[0][g];
      group.memberCount = 0;
      group.mission = -1;
      Ai_LocationInit(&group.centre);
    }
    for (u8& axis : g_aiCommander.axisDirection) axis = 255;
    g_sectorForces.cellsByPlayer[0] = g_sectorForces.cellsByPlayer[1] = 21;
    // Without spacing: tendency 0 and team level 2 give no rings.
    g_aiSpacing[0] = g_aiSpacing[1] = 0;
    g_numSides = 2;
    for (i32 y = 0; y < kRows; ++y)
      for (i32 x = 0; x < kColumns; ++x) {
        AiCell* cell = Ai_CellAt(x, y);
        for (i32 p = 0; p < 9; ++p)
          for (i32 c = 0; c < 4; ++c) {
            cell->tileCost[p][c] = 10;
            cell->exposure[p][c] = 128;  // adds nothing to a tile's score
          }
      }
  }
  ~Deploy() override {
    g_aiCommander = savedCommander_;
    g_sectorForces = savedSectors_;
    g_aiSpacing[0] = savedSpacing_[0];
    g_aiSpacing[1] = savedSpacing_[1];
    g_numSides = savedSides_;
  }

  AiCellValue& At(i32 x, i32 y) { return g_aiCellValues[y * kColumns + x]; }
  // No zone, no value.
  void ClearValues() {
    for (i32 i = 0; i < kColumns * kRows; ++i) {
      g_aiCellValues[i] = AiCellValue{};
      g_aiCellValues[i].zoneSlot = g_aiCellValues[i].zoneSide = -1;
    }
  }
  // The cells of columns x0..x1, every row, to the slot, each class valued `value`.
  void Zone(i32 slot, i32 x0, i32 x1, i16 value = 10) {
    for (i32 y = 0; y < kRows; ++y)
      for (i32 x = x0; x <= x1; ++x) {
        At(x, y).zoneSlot = static_cast<i8>(slot);
        At(x, y).zoneSide = static_cast<i8>(slot % 2);
        for (i16& v : At(x, y).classValue) v = value;
      }
  }
  void Building(i32 x, i32 y, i8 subTile) {
    world_.sim().buildingAt[Cell(x, y, subTile).tileIndex] = 1;
  }
  AiGroup& Group(i32 g) { return g_aiCommander.groups[0][g]; }
  void Join(AiUnit* unit, i32 g, i8 role) {
    AiGroup& group = Group(g);
    group.members[group.memberCount] = unit;
    group.memberRole[group.memberCount] = role;
    ++group.memberCount;
    unit->groupIndex = static_cast<i8>(g);
  }
  // A unit of player 0 without a place.
  AiUnit* Unplaced(u8 taskType, u8 player = 0) {
    AiUnit* unit = world_.AddUnitAt(player, 0, 0, taskType);
    Ai_LocationInit(unit->location);
    return unit;
  }

  AiWorld world_;

 private:
  AiCommander savedCommander_;
  SectorForceTable savedSectors_;
  u16 savedSpacing_[2];
  i32 savedSides_;
};

// ---------------------------------------------------------------------------
// The formation score of a candidate cell around the group's anchor (5, 3) or (4, 3),
// with the axis east (2) unless said: v(2) = (1, 0), v(4) = (0, 1).

struct ScoreCase {
  const char* name;
  i32 axis, mission, role;
  i32 anchorX, anchorY;
  i8 anchorSub;
  i32 x, y;
  bool cramped;
  i32 score;
};
void PrintTo(const ScoreCase& c, std::ostream* os) { *os << c.name; }

class FormationScore : public Deploy, public ::testing::WithParamInterface<ScoreCase> {};

TEST_P(FormationScore, FollowsTheMissionAndTheRole) {
  const ScoreCase& c = GetParam();
  const AiLocation anchor = Cell(c.anchorX, c.anchorY, c.anchorSub);
  const AiLocation candidate = Cell(c.x, c.y);
  EXPECT_EQ(SAI_FormationCellScore(c.axis, c.mission, c.role, &anchor, &candidate, c.cramped),
            c.score);
}

INSTANTIATE_TEST_SUITE_P(
    Deployment, FormationScore,
    ::testing::Values(
        ScoreCase{"MissionOutsideTheRangeScoresNothing", 2, 9, 1, 4, 3, -1, 4, 3, false, 0},
        ScoreCase{"NoMissionScoresNothing", 2, -1, 1, 4, 3, -1, 4, 3, true, 0},
        // Mission 3 stays back: ahead costs, more with the distance.
        ScoreCase{"HoldNearAhead", 2, 3, 1, 4, 3, -1, 5, 3, false, -20},
        ScoreCase{"HoldNearBehind", 2, 3, 1, 4, 3, -1, 3, 3, false, 20},
        ScoreCase{"HoldMiddleAhead", 2, 3, 1, 4, 3, -1, 7, 3, false, -30},
        ScoreCase{"HoldMiddleBehind", 2, 3, 1, 4, 3, -1, 0, 3, false, 10},
        ScoreCase{"HoldFarAhead", 2, 3, 1, 4, 3, -1, 9, 3, false, -50},
        ScoreCase{"HoldFarAheadDiagonal", 2, 3, 1, 2, 3, -1, 8, 0, false, -50},
        ScoreCase{"HoldFarBehind", 2, 3, 1, 9, 3, -1, 2, 3, false, 0},
        ScoreCase{"HoldBesideIsNotAhead", 2, 3, 1, 4, 3, -1, 4, 0, false, 10},
        ScoreCase{"HoldWithoutAxisNothingIsAhead", 255, 3, 1, 4, 3, -1, 5, 3, false, 20},
        ScoreCase{"HoldIgnoresCramped", 2, 3, 1, 4, 3, -1, 3, 3, true, 20},
        // Ahead is measured in tiles: the anchor's own tile decides within its cell.
        ScoreCase{"HoldAnchorOnTheEastTile", 2, 3, 1, 4, 3, 2, 4, 3, false, 20},
        ScoreCase{"HoldAnchorOnTheWestTile", 2, 3, 1, 4, 3, 6, 4, 3, false, -20},
        // Mission 7 wants a line abreast of the anchor.
        ScoreCase{"LineNearAbreast", 2, 7, 1, 4, 3, -1, 4, 1, false, 20},
        ScoreCase{"LineNearOutOfLine", 2, 7, 1, 4, 3, -1, 6, 3, false, -10},
        ScoreCase{"LineMiddleAbreast", 2, 7, 1, 4, 3, -1, 5, 0, false, 10},
        ScoreCase{"LineMiddleOutOfLine", 2, 7, 1, 4, 3, -1, 7, 3, false, -20},
        ScoreCase{"LineFar", 2, 7, 1, 4, 3, -1, 9, 3, false, -40},
        ScoreCase{"LineWithoutAxis", 255, 7, 1, 4, 3, -1, 4, 1, false, -10},
        // A cramped zone: the anchor's cell and its neighbours only.
        ScoreCase{"CrampedOnTheAnchor", 2, 0, 0, 4, 3, -1, 4, 3, true, 50},
        ScoreCase{"CrampedNextToIt", 2, 0, 0, 4, 3, -1, 5, 4, true, 0},
        ScoreCase{"CrampedFurther", 2, 0, 0, 4, 3, -1, 6, 3, true, -100},
        // The centre member keeps close.
        ScoreCase{"CentreOnTheAnchor", 2, 0, 1, 4, 3, -1, 4, 3, false, 50},
        ScoreCase{"CentreOneAway", 2, 0, 1, 4, 3, -1, 3, 4, false, 20},
        ScoreCase{"CentreTwoAway", 2, 0, 1, 4, 3, -1, 6, 3, false, -10},
        ScoreCase{"CentreThreeAway", 2, 0, 1, 4, 3, -1, 4, 0, false, -100},
        // The front member: direction east, in line along the north-south offset.
        ScoreCase{"FrontOnTheAnchor", 2, 0, 0, 4, 3, -1, 4, 3, false, 0},
        ScoreCase{"FrontOneCellEast", 2, 0, 0, 4, 3, -1, 5, 3, false, 50},
        ScoreCase{"FrontTwoAheadInLine", 2, 0, 0, 4, 3, -1, 6, 4, false, 20},
        ScoreCase{"FrontOneDiagonalAhead", 2, 0, 0, 4, 3, -1, 5, 4, false, 20},
        ScoreCase{"FrontTwoOutOfLine", 2, 0, 0, 4, 3, -1, 4, 5, false, 0},
        ScoreCase{"FrontBehindInLine", 2, 0, 0, 4, 3, -1, 2, 3, false, -100},
        ScoreCase{"FrontThreeAheadInLine", 2, 0, 0, 4, 3, -1, 7, 3, false, 10},
        ScoreCase{"FrontThreeOutOfLine", 2, 0, 0, 4, 3, -1, 7, 5, false, -100},
        ScoreCase{"FrontFour", 2, 0, 0, 4, 3, -1, 8, 3, false, -100},
        // The left member (north) is in line along the east-west offset.
        ScoreCase{"LeftOneCellNorth", 2, 1, 2, 4, 3, -1, 4, 2, false, 50},
        ScoreCase{"LeftTwoAheadInLine", 2, 1, 2, 4, 3, -1, 5, 1, false, 20},
        ScoreCase{"LeftTwoOutOfLine", 2, 1, 2, 4, 3, -1, 6, 1, false, 0},
        ScoreCase{"LeftThreeAhead", 2, 1, 2, 4, 3, -1, 4, 0, false, 10},
        ScoreCase{"RightOneCellSouth", 2, 8, 3, 4, 3, -1, 4, 4, false, 50},
        ScoreCase{"RearOneCellWest", 2, 5, 4, 4, 3, -1, 3, 3, false, 50},
        ScoreCase{"RearTwoAheadInLine", 2, 5, 4, 4, 3, -1, 2, 4, false, 20},
        ScoreCase{"RearThreeAhead", 2, 5, 4, 4, 3, -1, 1, 3, false, 10},
        // Without an axis no role has a direction and nothing is in line.
        ScoreCase{"FrontWithoutAxisNear", 255, 0, 0, 4, 3, -1, 5, 3, false, 0},
        ScoreCase{"FrontWithoutAxisFar", 255, 0, 0, 4, 3, -1, 7, 3, false, -100},
        ScoreCase{"NoRole", 2, 0, -1, 4, 3, -1, 9, 3, false, 0},
        ScoreCase{"UnknownRole", 2, 0, 5, 4, 3, -1, 9, 3, false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// The tile within the chosen cell.

TEST_F(Deploy, TheSubTileLeansTowardTheRoleAndAvoidsTheRear) {
  AiLocation place = Cell(4, 3, 5);
  const AiLocation anchor = Cell(4, 3);
  // On the anchor's cell the front member faces the axis (east).
  EXPECT_EQ(SAI_FormationSubTile(&place, 0, 1, 0, 2, 0, 0, &anchor, false), 2);
  EXPECT_EQ(place.subTile, -1);  // moved to its centre first
  // The centre member takes the centre tile.
  EXPECT_EQ(SAI_FormationSubTile(&place, 0, 1, 0, 2, 0, 1, &anchor, false), -1);
  // Away from the anchor the tile faces it: the anchor lies east of (2, 3).
  AiLocation west = Cell(2, 3);
  EXPECT_EQ(SAI_FormationSubTile(&west, 0, 1, 0, 2, 0, 1, &anchor, false), 2);
  // Without the preferred tile its neighbours come next, the first of them.
  AiCell* cell = Ai_CellAt(4, 3);
  cell->tileCost[3][0] = 2000;  // sub-tile 2
  EXPECT_EQ(SAI_FormationSubTile(&place, 0, 1, 0, 2, 0, 0, &anchor, false), 1);
  // Axis west: the role direction is 6, the rear 1..3. Of the tiles 1 (rear) and 4 (no
  // preference) the later one wins.
  for (i32 p = 0; p < 9; ++p) cell->tileCost[p][0] = 2000;
  cell->tileCost[2][0] = cell->tileCost[5][0] = 10;
  EXPECT_EQ(SAI_FormationSubTile(&place, 0, 1, 0, 6, 0, 0, &anchor, false), 4);
  // Another mover class reads its own costs.
  EXPECT_EQ(SAI_FormationSubTile(&place, 0, 8, 1, 6, 0, 0, &anchor, false), 6);
}

TEST_F(Deploy, TheSubTileWeighsExposureBuildingsAndOccupants) {
  AiLocation place = Cell(4, 3);
  const AiLocation anchor = Cell(4, 3);
  AiCell* cell = Ai_CellAt(4, 3);
  cell->tileCost[3][0] = cell->tileCost[3][1] = 2000;  // sub-tile 2, the preferred one
  // Of the two neighbours 1 and 3 (25 each) the less exposed wins: (128 - 30) / 7 = 14.
  cell->exposure[4][0] = 30;
  EXPECT_EQ(SAI_FormationSubTile(&place, 0, 1, 0, 2, 0, 0, &anchor, false), 3);
  cell->exposure[4][0] = 128;
  // A building tile: foot units gain 15 there, vehicles never stand on it.
  Building(4, 3, 3);
  EXPECT_EQ(SAI_FormationSubTile(&place, 0, 1, 0, 2, 0, 0, &anchor, false), 3);
  EXPECT_EQ(SAI_FormationSubTile(&place, 0, 17, 0, 2, 0, 0, &anchor, false), 3);
  EXPECT_EQ(SAI_FormationSubTile(&place, 0, 8, 1, 2, 0, 0, &anchor, false), 1);
  // A unit of the own side on sub-tile 3 shuts it; one of the other side does not.
  world_.AddUnitAt(1, 14, 11, 1);  // cell (4, 3), sub-tile 3 (south-east)
  EXPECT_EQ(SAI_FormationSubTile(&place, 0, 1, 0, 2, 0, 0, &anchor, false), 3);
  world_.AddUnitAt(0, 14, 11, 1);
  EXPECT_EQ(SAI_FormationSubTile(&place, 0, 1, 0, 2, 0, 0, &anchor, false), 1);
  // A lasting effect on the cell shuts every tile: the first of them is taken.
  cell->cellFlags2 |= 0x10;
  EXPECT_EQ(SAI_FormationSubTile(&place, 0, 1, 0, 2, 0, 0, &anchor, false), -1);
}

// ---------------------------------------------------------------------------
// The tile by buildings: -1, 0, 4, 2, 6, 1, 3, 5, 7 in turn; vehicles and fire units want
// open ground, the others a building.

struct BuildingCase {
  const char* name;
  std::vector<i8> buildings;
  i32 taskType;
  i8 subTile;
};
void PrintTo(const BuildingCase& c, std::ostream* os) { *os << c.name; }

class BuildingSubTile : public Deploy, public ::testing::WithParamInterface<BuildingCase> {};

TEST_P(BuildingSubTile, TakesTheFirstFittingTileInItsOrder) {
  const BuildingCase& c = GetParam();
  for (const i8 s : c.buildings) Building(2, 2, s);
  const AiLocation place = Cell(2, 2);
  EXPECT_EQ(SAI_BuildingSubTile(&place, c.taskType), c.subTile);
}

INSTANTIATE_TEST_SUITE_P(
    Deployment, BuildingSubTile,
    ::testing::Values(
        BuildingCase{"NoBuildingFoot", {}, 1, -1},
        BuildingCase{"NoBuildingVehicle", {}, 8, -1},
        BuildingCase{"FootTakesTheFirstBuilding", {2, 6}, 1, 2},
        BuildingCase{"FootOrderPutsFourBeforeTwo", {2, 4}, 3, 4},
        BuildingCase{"FootTakesTheCentreFirst", {-1, 0}, 17, -1},
        BuildingCase{"GunTakesABuilding", {7}, 15, 7},
        BuildingCase{"VehicleLeavesTheBuildingCentre", {-1}, 8, 0},
        BuildingCase{"VehicleTakesTheCentre", {0, 4}, 12, -1},
        BuildingCase{"FireUnitTakesOpenGround", {-1, 0, 4, 2}, 7, 6},
        BuildingCase{"Type20TakesOpenGround", {-1, 0, 4, 2, 6, 1}, 20, 3},
        BuildingCase{"Type18OnlyTheLastTileIsOpen", {-1, 0, 4, 2, 6, 1, 3, 5}, 18, 7},
        BuildingCase{"VehicleFindsNoOpenTile", {-1, 0, 1, 2, 3, 4, 5, 6, 7}, 19, -1}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// The marks of a chosen cell, by its number of building tiles: v is 18 for 1..3, 15 for
// 4..6, else 12. The spot bonus here is 3.

struct MarkCase {
  const char* name;
  std::vector<i8> buildings;
  i32 v;
};
void PrintTo(const MarkCase& c, std::ostream* os) { *os << c.name; }

class MarkCell : public Deploy, public ::testing::WithParamInterface<MarkCase> {};

TEST_P(MarkCell, LowersEachClassByItsStepAndUnmarkingUndoesIt) {
  const MarkCase& c = GetParam();
  for (const i8 s : c.buildings) Building(3, 1, s);
  const AiLocation place = Cell(3, 1);
  AiCellValue record{};
  for (i16& value : record.classValue) value = 1000;
  record.flags = kCellTaken | (3u << kCellSpotShift);
  SAI_MarkCellTaken(&record, &place);
  const i32 foot = 1000 - (3 + c.v), light = 1000 - c.v, heavy = 900;
  const std::vector<i32> expected = {foot, foot, light, light, heavy, 1000,
                                     heavy, heavy, light, light, heavy, heavy};
  EXPECT_EQ(std::vector<i32>(record.classValue, record.classValue + 12), expected);
  EXPECT_EQ(record.flags, kCellTaken | (3u << kCellSpotShift));
  SAI_UnmarkCellTaken(&record, &place);
  EXPECT_EQ(std::vector<i32>(record.classValue, record.classValue + 12),
            std::vector<i32>(12, 1000));
}

INSTANTIATE_TEST_SUITE_P(Deployment, MarkCell,
                         ::testing::Values(MarkCase{"OpenGround", {}, 12},
                                           MarkCase{"OneBuildingTile", {4}, 18},
                                           MarkCase{"ThreeBuildingTiles", {-1, 0, 1}, 18},
                                           MarkCase{"FourBuildingTiles", {-1, 0, 1, 2}, 15},
                                           MarkCase{"SixBuildingTiles", {-1, 0, 1, 2, 3, 4}, 15},
                                           MarkCase{"SevenBuildingTiles",
                                                    {-1, 0, 1, 2, 3, 4, 5}, 12}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Deploy, ClearingSpotBonusesTakesThemFromTheTwoFootClassesOfTheZone) {
  Zone(0, 0, 1);
  Zone(1, 8, 9);
  At(0, 0).flags = kCellTaken | (3u << kCellSpotShift);
  At(1, 4).flags = 5u << kCellSpotShift;
  At(8, 0).flags = 3u << kCellSpotShift;
  SAI_ClearSpotBonuses(0);
  EXPECT_EQ(At(0, 0).flags, kCellTaken);
  EXPECT_EQ(At(0, 0).classValue[0], 7);
  EXPECT_EQ(At(0, 0).classValue[1], 7);
  EXPECT_EQ(At(0, 0).classValue[2], 10);
  EXPECT_EQ(At(0, 0).classValue[7], 10);
  EXPECT_EQ(At(1, 4).flags, 0u);
  EXPECT_EQ(At(1, 4).classValue[1], 5);
  EXPECT_EQ(At(0, 5).classValue[0], 10);  // no bonus, nothing taken
  // The other player's zone keeps its bonus.
  EXPECT_EQ(At(8, 0).flags, 3u << kCellSpotShift);
  EXPECT_EQ(At(8, 0).classValue[0], 10);
}

// ---------------------------------------------------------------------------
// The spot budget and its rule.

struct RollCase {
  i32 r, budget;
};
void PrintTo(const RollCase& c, std::ostream* os) { *os << "roll_" << c.r; }
class SpotBudget : public ::testing::TestWithParam<RollCase> {};
TEST_P(SpotBudget, FollowsTheRoll) {
  EXPECT_EQ(SAI_SpotBudgetFromRoll(GetParam().r), GetParam().budget);
}
INSTANTIATE_TEST_SUITE_P(Deployment, SpotBudget,
                         ::testing::Values(RollCase{0, 0}, RollCase{9, 0}, RollCase{10, 1},
                                           RollCase{59, 1}, RollCase{60, 2}, RollCase{89, 2},
                                           RollCase{90, 3}, RollCase{99, 3}),
                         [](const auto& info) { return "roll_" + std::to_string(info.param.r); });

TEST_F(Deploy, ABudgetOfOneClearsTheBonusesAndNoneNeverDoes) {
  Zone(0, 0, 2);
  At(0, 0).flags = 2u << kCellSpotShift;
  At(2, 6).flags = 4u << kCellSpotShift;
  const AiLocation spot = Cell(0, 0), plain = Cell(1, 1);
  // A cell without a bonus spends nothing.
  i32 budget = 1;
  SAI_SpotRule(0, &plain, &budget);
  EXPECT_EQ(budget, 1);
  // Two left: one is spent, nothing cleared.
  budget = 2;
  SAI_SpotRule(0, &spot, &budget);
  EXPECT_EQ(budget, 1);
  EXPECT_EQ(At(2, 6).flags, 4u << kCellSpotShift);
  // None left: it goes negative and the bonuses stay.
  budget = 0;
  SAI_SpotRule(0, &spot, &budget);
  EXPECT_EQ(budget, -1);
  EXPECT_EQ(At(0, 0).flags, 2u << kCellSpotShift);
  // The last one spent clears the whole zone's bonuses.
  budget = 1;
  SAI_SpotRule(0, &spot, &budget);
  EXPECT_EQ(budget, 0);
  EXPECT_EQ(At(0, 0).flags, 0u);
  EXPECT_EQ(At(2, 6).flags, 0u);
  EXPECT_EQ(At(2, 6).classValue[0], 6);
}

// ---------------------------------------------------------------------------
// The group anchor.

struct AnchorCase {
  const char* name;
  u8 taskType;
  i8 groupIndex;
  i8 mission;
  bool centreOnGrid;
  bool uses;
};
void PrintTo(const AnchorCase& c, std::ostream* os) { *os << c.name; }
class GroupAnchor : public Deploy, public ::testing::WithParamInterface<AnchorCase> {};

TEST_P(GroupAnchor, NeedsAGroupWithAMissionAndACentre) {
  const AnchorCase& c = GetParam();
  AiUnit* unit = world_.AddUnitAt(0, 4, 4, c.taskType);
  for (i32 g = 0; g < kAiGroups; ++g) {
    Group(g).mission = c.mission;
    Group(g).centre = c.centreOnGrid ? Cell(2, 2) : Cell(-1, -1);
  }
  unit->groupIndex = c.groupIndex;
  EXPECT_EQ(SAI_UnitUsesGroupAnchor(unit), c.uses);
}

INSTANTIATE_TEST_SUITE_P(
    Deployment, GroupAnchor,
    ::testing::Values(AnchorCase{"InAGroup", 1, 0, 0, true, true},
                      AnchorCase{"LastGroupLastMission", 15, 4, 8, true, true},
                      AnchorCase{"NoGroup", 1, -1, 0, true, false},
                      AnchorCase{"GroupBeyondFive", 1, 5, 0, true, false},
                      AnchorCase{"FireUnit", 7, 0, 0, true, false},
                      AnchorCase{"Type20", 20, 0, 0, true, false},
                      AnchorCase{"PoolRole", 1, 0, 10, true, false},
                      AnchorCase{"NoMission", 1, 0, -1, true, false},
                      AnchorCase{"CentreOffTheGrid", 1, 0, 0, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// The view test of a gun: placed on the map, it must see four of seven probe cells ahead.

class ViewTest : public Deploy {
 protected:
  ViewTest() {
    g_aiCommander.axisDirection[0] = 2;  // east
    world_.sim().placeSetsTile = true;
    gun_ = world_.AddUnitAt(0, 0, 0, 15);
  }
  std::vector<u32> Probed() const {
    std::vector<u32> tiles;
    for (const auto& check : Sim().sightChecks) tiles.push_back(check.toTile);
    return tiles;
  }
  AiUnit* gun_;
};

TEST_F(ViewTest, ProbesSevenCellsAheadAndTakesTheTeamsTile) {
  // From (1, 3): 2, 4 and 6 ahead, then 2 and 4 ahead with 2 to the left and the right.
  AiLocation place = Cell(1, 3);
  ASSERT_TRUE(SAI_TestPlacementView(gun_, 0, &place));
  EXPECT_EQ(Probed(), (std::vector<u32>{310, 316, 322, 130, 490, 136, 496}));
  ASSERT_EQ(Sim().placed.size(), 1u);
  EXPECT_EQ(Sim().placed[0].second, static_cast<u32>(CentreTile(1, 3)));
  EXPECT_EQ(Sim().lifts, 1);
  EXPECT_TRUE(Sim().onMap.empty());
  EXPECT_EQ(gun_->location->cellX, 1);
  EXPECT_EQ(gun_->location->cellY, 3);
  EXPECT_EQ(gun_->location->subTile, -1);
}

TEST_F(ViewTest, TheUnitStandsWhereThePlacementPutItsTeam) {
  // The simulation may put a team beside the tile asked for: here one tile east.
  g_aiSim.placeTeam = [](Team* team, u32 tile, u8, u8) {
    team->tile = tile + 1;
    Sim().onMap[team] = tile + 1;
    return 1;
  };
  AiLocation place = Cell(1, 3);
  gun_->location->tilePos = 9;
  ASSERT_TRUE(SAI_TestPlacementView(gun_, 0, &place));
  EXPECT_EQ(gun_->location->cellX, 1);
  EXPECT_EQ(gun_->location->cellY, 3);
  EXPECT_EQ(gun_->location->subTile, 2);
  EXPECT_EQ(gun_->location->tilePos, 5);
  EXPECT_EQ(gun_->location->tileIndex, CentreTile(1, 3) + 1);
}

TEST_F(ViewTest, FourProbesSeenPassAndThreeFail) {
  AiLocation place = Cell(1, 3);
  Sim().sightLine = [](u32, u32 to) { return to != 322 && to != 130 && to != 490; };
  EXPECT_TRUE(SAI_TestPlacementView(gun_, 0, &place));
  Sim().sightLine = [](u32, u32 to) { return to != 322 && to != 130 && to != 490 && to != 136; };
  Ai_LocationInit(gun_->location);
  EXPECT_FALSE(SAI_TestPlacementView(gun_, 0, &place));
  EXPECT_EQ(Sim().lifts, 2);
  EXPECT_EQ(gun_->location->cellX, -1);  // a failed test leaves the unit's place alone
}

TEST_F(ViewTest, ProbesFoldedAtTheEdgeCountOnceAndFail) {
  // From (7, 3) every probe is clamped onto column 9: three cells remain.
  AiLocation place = Cell(7, 3);
  EXPECT_FALSE(SAI_TestPlacementView(gun_, 0, &place));
  EXPECT_EQ(Probed(), (std::vector<u32>{328, 148, 508}));
  EXPECT_EQ(Sim().lifts, 1);
}

TEST_F(ViewTest, WithoutAnAxisEveryProbeIsTheOwnCell) {
  g_aiCommander.axisDirection[0] = 255;
  AiLocation place = Cell(1, 3);
  EXPECT_FALSE(SAI_TestPlacementView(gun_, 0, &place));
  EXPECT_EQ(Probed(), std::vector<u32>{static_cast<u32>(CentreTile(1, 3))});
}

TEST_F(ViewTest, AFailedPlacementFailsWithoutLookingOrLifting) {
  Sim().cannotPlace.insert(gun_->team);
  AiLocation place = Cell(1, 3);
  EXPECT_FALSE(SAI_TestPlacementView(gun_, 0, &place));
  EXPECT_TRUE(Sim().sightChecks.empty());
  EXPECT_EQ(Sim().lifts, 0);
}

// ---------------------------------------------------------------------------
// The choice of a cell. Player 0's zone is columns 0..2 (21 cells), player 1's 7..9.

TEST_F(Deploy, TheCallIsRecordedFirst) {
  AiUnit* unit = Unplaced(1);
  AiLocation out = Cell(5, 5);
  g_aiHooks.clear();
  SAI_ChooseDeployLocation(unit, 1, 0, 0, &out, 0, 2);
  EXPECT_EQ(g_aiHooks, "hook SAI_ChooseDeployLocation u0 1 0 0 0 2\n");
  // No zone: the place is unset.
  EXPECT_EQ(out.cellX, -1);
  EXPECT_EQ(out.tileIndex, -1);
}

TEST_F(Deploy, TheBestCellOfTheUnitsClassInItsZoneWins) {
  Zone(0, 0, 2);
  Zone(1, 7, 9);
  At(1, 2).classValue[0] = 30;
  At(2, 5).classValue[0] = 30;  // as good, later in the rows
  At(0, 0).classValue[8] = 90;  // another class
  At(8, 0).classValue[0] = 99;  // another zone
  AiLocation out;
  Ai_LocationInit(&out);
  SAI_ChooseDeployLocation(nullptr, 1, 0, 0, &out, 0, 2);
  EXPECT_EQ(out.cellX, 1);
  EXPECT_EQ(out.cellY, 2);
  EXPECT_EQ(out.subTile, -1);
  EXPECT_EQ(out.tilePos, 5);
  EXPECT_EQ(out.tileIndex, CentreTile(1, 2));
  // The cell is marked taken and lowered for the next unit: its class 0 by 12.
  EXPECT_EQ(At(1, 2).classValue[0], 18);
  EXPECT_EQ(At(1, 2).classValue[5], 10);
  EXPECT_NE(At(1, 2).flags & kCellTaken, 0u);
  // The next one takes the other.
  SAI_ChooseDeployLocation(nullptr, 1, 0, 0, &out, 0, 2);
  EXPECT_EQ(out.cellX, 2);
  EXPECT_EQ(out.cellY, 5);
  // The class of the task type decides: type 2 is class 8.
  SAI_ChooseDeployLocation(nullptr, 2, 0, 0, &out, 0, 2);
  EXPECT_EQ(out.cellX, 0);
  EXPECT_EQ(out.cellY, 0);
  // A building tile is taken by a foot unit.
  Building(2, 2, 4);
  At(2, 2).classValue[0] = 80;
  SAI_ChooseDeployLocation(nullptr, 1, 0, 0, &out, 0, 2);
  EXPECT_EQ(out.cellX, 2);
  EXPECT_EQ(out.subTile, 4);
  EXPECT_EQ(out.tileIndex, Cell(2, 2, 4).tileIndex);
}

TEST_F(Deploy, NoQualifyingCellLeavesThePlaceUnsetAndMarksNothing) {
  Zone(1, 7, 9);
  AiLocation out = Cell(3, 3);
  SAI_ChooseDeployLocation(nullptr, 1, 0, 0, &out, 0, 2);  // player 0 has no zone
  EXPECT_EQ(out.cellX, -1);
  Zone(0, 0, 2, -1000);  // no value above the start
  SAI_ChooseDeployLocation(nullptr, 1, 0, 0, &out, 0, 2);
  EXPECT_EQ(out.cellX, -1);
  Zone(0, 0, 2);
  SAI_ChooseDeployLocation(nullptr, 21, 0, 0, &out, 0, 2);  // no such task type
  EXPECT_EQ(out.cellX, -1);
  for (i32 y = 0; y < kRows; ++y) EXPECT_EQ(At(0, y).flags, 0u);
}

// Spacing: n = tendency + team level - 2 rings around the chosen cell (1, 3) on every
// class but 5, lowering for n >= 0, raising for n < 0; a cell k away gets |n| - k + 1.
struct SpacingCase {
  const char* name;
  u16 tendency, level;
  i32 d1, d2, d3;  // the change at distance 1, 2, 3
};
void PrintTo(const SpacingCase& c, std::ostream* os) { *os << c.name; }
class Spacing : public Deploy, public ::testing::WithParamInterface<SpacingCase> {};

TEST_P(Spacing, RingsAroundTheChosenCell) {
  const SpacingCase& c = GetParam();
  Zone(0, 0, 2);
  Zone(1, 3, 4);
  At(1, 3).classValue[0] = 40;
  g_aiSpacing[0] = c.tendency;
  AiLocation out;
  Ai_LocationInit(&out);
  SAI_ChooseDeployLocation(nullptr, 1, 0, 0, &out, 0, c.level);
  ASSERT_EQ(out.cellX, 1);
  ASSERT_EQ(out.cellY, 3);
  EXPECT_EQ(At(1, 3).classValue[0], 40 - 12 + c.d1);  // the centre is in every ring
  EXPECT_EQ(At(1, 4).classValue[0], 10 + c.d1);
  EXPECT_EQ(At(0, 2).classValue[9], 10 + c.d1);
  EXPECT_EQ(At(1, 5).classValue[7], 10 + c.d2);
  EXPECT_EQ(At(1, 6).classValue[0], 10 + c.d3);
  EXPECT_EQ(At(1, 4).classValue[5], 10);
  EXPECT_EQ(At(3, 3).classValue[0], 10);  // the other player's zone
  // A cell already taken adds no rings again.
  At(1, 3).classValue[0] = 100;
  SAI_ChooseDeployLocation(nullptr, 1, 0, 0, &out, 0, c.level);
  EXPECT_EQ(At(1, 4).classValue[0], 10 + c.d1);
}

INSTANTIATE_TEST_SUITE_P(
    Deployment, Spacing,
    ::testing::Values(SpacingCase{"TendencyAndLevelZeroRaiseTwoRings", 0, 0, 2, 1, 0},
                      SpacingCase{"OneBelowRaisesOneRing", 1, 0, 1, 0, 0},
                      SpacingCase{"BalancedAddsNothing", 0, 2, 0, 0, 0},
                      SpacingCase{"TwoLowerTwoRings", 2, 2, -2, -1, 0},
                      SpacingCase{"ThreeLowerThreeRings", 3, 2, -3, -2, -1},
                      SpacingCase{"TheLevelCountsLikeTheTendency", 1, 3, -2, -1, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// With a group, a zone under 15 cells (or under 20 for missions 4..8) is cramped: the
// chosen cell is not lowered and no spacing applies.
struct CrampCase {
  const char* name;
  i32 cells;
  i8 mission;
  bool lowered;
};
void PrintTo(const CrampCase& c, std::ostream* os) { *os << c.name; }
class Cramped : public Deploy, public ::testing::WithParamInterface<CrampCase> {};

TEST_P(Cramped, LeavesTheChosenCellAsItWas) {
  const CrampCase& c = GetParam();
  Zone(0, 0, 2);
  g_sectorForces.cellsByPlayer[0] = c.cells;
  g_aiSpacing[0] = 0;
  At(0, 6).classValue[0] = 55;  // best by value, but far from the anchor
  AiUnit* unit = Unplaced(1);
  Join(unit, 1, 1);
  Group(1).mission = c.mission;
  Group(1).centre = Cell(1, 2);
  g_aiCommander.axisDirection[0] = 2;
  AiLocation out;
  Ai_LocationInit(&out);
  SAI_ChooseDeployLocation(unit, 1, 0, 0, &out, 1, 0);
  EXPECT_EQ(out.cellX, 1);
  EXPECT_EQ(out.cellY, 2);
  EXPECT_EQ(out.subTile, -1);  // the centre member on the anchor's cell
  EXPECT_EQ(At(1, 2).classValue[0], c.lowered ? -2 : 10);
  EXPECT_EQ(At(1, 2).flags, 0u);
  EXPECT_EQ(At(1, 3).classValue[0], 10);
}

INSTANTIATE_TEST_SUITE_P(
    Deployment, Cramped,
    ::testing::Values(CrampCase{"FourteenCells", 14, 0, false},
                      CrampCase{"FifteenCells", 15, 0, true},
                      CrampCase{"NineteenCellsMovingMission", 19, 4, false},
                      CrampCase{"NineteenCellsLastMovingMission", 19, 8, false},
                      CrampCase{"NineteenCellsStandingMission", 19, 2, true},
                      CrampCase{"TwentyCellsMovingMission", 20, 4, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Deploy, AGroupHoldingOrInLineTakesItsTileByBuildings) {
  Zone(0, 0, 2);
  g_aiSpacing[0] = 0;
  g_aiCommander.axisDirection[0] = 2;
  AiUnit* unit = Unplaced(1);
  Join(unit, 0, 0);
  Group(0).mission = 3;
  Group(0).centre = Cell(2, 3);
  Building(1, 3, 6);
  // Behind the anchor (west) within 2 cells: +20; (1, 3) is the first such by value.
  At(1, 3).classValue[0] = 15;
  AiLocation out;
  Ai_LocationInit(&out);
  SAI_ChooseDeployLocation(unit, 1, 0, 0, &out, 1, 2);
  EXPECT_EQ(out.cellX, 1);
  EXPECT_EQ(out.cellY, 3);
  EXPECT_EQ(out.subTile, 6);
  // Lowered, but neither taken nor spaced.
  EXPECT_EQ(At(1, 3).classValue[0], 15 - 18);
  EXPECT_EQ(At(1, 3).flags, 0u);
  EXPECT_EQ(At(1, 4).classValue[0], 10);
}

// ---------------------------------------------------------------------------
// The placing passes of a player.

class Passes : public Deploy {
 protected:
  Passes() {
    g_aiCommander.axisDirection[0] = 2;
    world_.sim().placeSetsTile = true;
  }
  i32 budget_[kAiPlayers] = {};
};

TEST_F(Passes, GunsComeFirstAndTypes17To19Last) {
  Zone(0, 0, 2);
  At(1, 3).classValue[0] = At(1, 3).classValue[7] = At(1, 3).classValue[9] = 50;
  At(0, 6).classValue[0] = 47;
  At(0, 6).classValue[9] = 45;
  At(0, 0).classValue[0] = 45;
  // The list runs newest first: the type-17 unit, the rifle, then the gun.
  AiUnit* gun = Unplaced(15);
  AiUnit* rifle = Unplaced(1);
  AiUnit* late = Unplaced(17);
  for (AiUnit* u : {gun, rifle, late}) {
    Sim().leaderLevel[u->team] = 2;  // one ring of +1, no spacing
    Sim().moraleAverage[u->team] = 400;
  }
  SAI_DeployPlayer(0, budget_);
  // The gun takes (1, 3) and its mark leaves class 0 there at 38: the rifle goes to (0, 6)
  // (47), whose class 9 drops to 33 + 1; (1, 3) keeps 38 + 1 for the type-17 unit.
  EXPECT_EQ(gun->location->cellX, 1);
  EXPECT_EQ(gun->location->cellY, 3);
  EXPECT_EQ(rifle->location->cellX, 0);
  EXPECT_EQ(rifle->location->cellY, 6);
  EXPECT_EQ(late->location->cellX, 1);
  EXPECT_EQ(late->location->cellY, 3);
}

TEST_F(Passes, AFailedViewTestGivesTheCellBackButHalfOfTheGunsClass) {
  Zone(0, 0, 0);
  for (i32 y = 3; y < kRows; ++y) At(0, y).zoneSlot = -1;
  At(0, 0).classValue[7] = 100;
  At(0, 1).classValue[7] = 60;
  At(0, 2).classValue[7] = 20;
  AiUnit* gun = Unplaced(16);
  Sim().leaderLevel[gun->team] = 2;  // no spacing rings
  Sim().moraleAverage[gun->team] = 400;
  Sim().cannotPlace.insert(gun->team);
  SAI_DeployPlayer(0, budget_);
  // Ten tries: A B A C B A C B A C, each failure giving class 7 back 50 of the 100.
  EXPECT_EQ(Sim().placed.size(), 10u);
  EXPECT_EQ(gun->location->cellX, 0);
  EXPECT_EQ(gun->location->cellY, 2);
  EXPECT_EQ(At(0, 0).classValue[7], -100);
  EXPECT_EQ(At(0, 1).classValue[7], -90);
  EXPECT_EQ(At(0, 2).classValue[7], -180);
  // The other classes come back whole, but for the tenth mark.
  EXPECT_EQ(At(0, 0).classValue[2], 10);
  EXPECT_EQ(At(0, 0).classValue[4], 10);
  EXPECT_EQ(At(0, 2).classValue[2], -2);
  EXPECT_EQ(At(0, 2).classValue[4], -90);
}

TEST_F(Passes, AGunAtTheEdgeFailsEveryTryAndKeepsItsTenthPlace) {
  Zone(0, 7, 9);
  AiUnit* gun = Unplaced(14);
  Sim().leaderLevel[gun->team] = 2;
  SAI_DeployPlayer(0, budget_);
  EXPECT_EQ(Sim().placed.size(), 10u);
  EXPECT_EQ(Sim().lifts, 10);
  // The tries run (7, 0), (8, 0), (9, 0), (7, 1) ... (7, 3): from row 0 the probes fold
  // onto two cells, from the rows below onto three.
  EXPECT_EQ(Sim().sightChecks.size(), 27u);
  EXPECT_EQ(gun->location->cellX, 7);
  EXPECT_EQ(gun->location->cellY, 3);
}

TEST_F(Passes, RingsFollowTheLeaderAndMorale) {
  Zone(0, 0, 4);
  // Placed units keep their place and still ring it; leader level 1 gives 2 rings, morale
  // 300 (rating 4) none; the type-17 unit rings down 2 x 1.
  AiUnit* rifle = world_.AddUnitAt(0, 4, 10, 1);   // cell (1, 3)
  AiUnit* late = world_.AddUnitAt(0, 10, 10, 17);  // cell (3, 3)
  Sim().leaderLevel[rifle->team] = Sim().leaderLevel[late->team] = 1;
  Sim().moraleAverage[rifle->team] = Sim().moraleAverage[late->team] = 300;
  SAI_DeployPlayer(0, budget_);
  EXPECT_EQ(rifle->location->cellX, 1);
  EXPECT_EQ(late->location->cellX, 3);
  EXPECT_EQ(At(1, 3).classValue[9], 10 + 2 - 1);
  EXPECT_EQ(At(0, 3).classValue[9], 10 + 2);
  EXPECT_EQ(At(3, 3).classValue[10], 10 + 1 - 2);
  EXPECT_EQ(At(2, 3).classValue[11], 10 + 2 - 2);
  EXPECT_EQ(At(4, 3).classValue[9], 10 - 2);
  EXPECT_EQ(At(1, 3).classValue[0], 10);  // row 17 only
  // Low morale: rating 0 rings up to 6.
  Sim().leaderLevel[rifle->team] = 3;
  Sim().moraleAverage[rifle->team] = 0;
  Sim().leaderLevel[late->team] = 0;
  Zone(0, 0, 4);
  SAI_DeployPlayer(0, budget_);
  EXPECT_EQ(At(1, 3).classValue[9], 10 + 6);
  EXPECT_EQ(At(1, 6).classValue[9], 10 + 4);
}

TEST_F(Passes, AGunRingsByItsLeaderAndMoraleAndPullsACompanion) {
  Zone(0, 0, 9);
  // Leader level 2: one ring; morale 163 (rating 1): 2 x 2 rings more.
  AiUnit* gun = world_.AddUnitAt(0, 4, 10, 14);  // cell (1, 3), placed
  Sim().leaderLevel[gun->team] = 2;
  Sim().moraleAverage[gun->team] = 163;
  SAI_DeployPlayer(0, budget_);
  EXPECT_EQ(At(1, 3).classValue[9], 10 + 1 + 4);
  EXPECT_EQ(At(2, 3).classValue[10], 10 + 1 + 4);
  EXPECT_EQ(At(4, 3).classValue[11], 10 + 2);
  EXPECT_EQ(At(1, 3).classValue[1], 10);  // the pull leaves the gun's own cell out
  EXPECT_EQ(At(3, 5).classValue[1], 12);
  EXPECT_EQ(At(4, 3).classValue[1], 10);
  EXPECT_EQ(At(1, 3).classValue[7], 10);  // the gun itself was not moved nor marked
}

TEST_F(Passes, TheCompanionPullOfAGunEndsWhenARifleStandsNearIt) {
  Zone(0, 0, 9);
  AiUnit* near = world_.AddUnitAt(0, 4, 4, 15);   // cell (1, 1)
  AiUnit* far = world_.AddUnitAt(0, 19, 4, 16);   // cell (6, 1)
  AiUnit* rifle = world_.AddUnitAt(0, 10, 4, 6);  // cell (3, 1): 2 from near, 3 from far
  for (AiUnit* u : {near, far, rifle}) {
    Sim().leaderLevel[u->team] = 3;
    Sim().moraleAverage[u->team] = 400;
  }
  SAI_DeployPlayer(0, budget_);
  EXPECT_EQ(near->flags & AIU_WANTS_COMPANION, 0u);
  EXPECT_NE(far->flags & AIU_WANTS_COMPANION, 0u);
  EXPECT_NE(rifle->flags & AIU_WANTS_COMPANION, 0u);
  // The pull on class 1 (two cells round each gun, not its own) is gone around near.
  EXPECT_EQ(At(2, 1).classValue[1], 10);
  EXPECT_EQ(At(1, 1).classValue[1], 10);
  EXPECT_EQ(At(4, 1).classValue[1], 12);
  EXPECT_EQ(At(8, 3).classValue[1], 12);
  EXPECT_EQ(At(6, 1).classValue[1], 10);
  EXPECT_EQ(At(9, 1).classValue[1], 10);
}

// Two rifles land one after the other on (1, 3), a cell with spot bonus 2; a gun first on
// (2, 6), with bonus 3, spends nothing.
struct SpotCase {
  const char* name;
  i32 budget, after;
  bool cleared;
};
void PrintTo(const SpotCase& c, std::ostream* os) { *os << c.name; }
class PassSpots : public Passes, public ::testing::WithParamInterface<SpotCase> {};

TEST_P(PassSpots, EachUnitOnASpotSpendsTheBudget) {
  const SpotCase& c = GetParam();
  Zone(0, 0, 2);
  At(1, 3).classValue[0] = 50;
  At(1, 3).flags = 2u << kCellSpotShift;
  At(2, 6).classValue[7] = 50;
  At(2, 6).flags = 3u << kCellSpotShift;
  AiUnit* gun = Unplaced(15);
  AiUnit* a = Unplaced(1);
  AiUnit* b = Unplaced(1);
  for (AiUnit* u : {gun, a, b}) {
    Sim().leaderLevel[u->team] = 2;
    Sim().moraleAverage[u->team] = 400;
  }
  budget_[0] = c.budget;
  SAI_DeployPlayer(0, budget_);
  ASSERT_EQ(gun->location->cellX, 2);
  ASSERT_EQ(gun->location->cellY, 6);
  ASSERT_EQ(a->location->cellY, 3);
  ASSERT_EQ(b->location->cellY, 3);
  EXPECT_EQ(budget_[0], c.after);
  EXPECT_EQ((At(2, 6).flags & kCellSpotMask) == 0, c.cleared);
}

INSTANTIATE_TEST_SUITE_P(Deployment, PassSpots,
                         ::testing::Values(SpotCase{"OneLeftClearsAtTheFirstRifle", 1, 0, true},
                                           SpotCase{"TwoLeftClearAtTheSecond", 2, 0, true},
                                           SpotCase{"NoneLeftNeverClears", 0, -2, false},
                                           SpotCase{"ThreeLeftLastsOut", 3, 1, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Passes, UnitsOfAnotherPlayerOrAlreadyPlacedAreNotMoved) {
  Zone(0, 0, 2);
  Zone(1, 7, 9);
  AiUnit* placed = world_.AddUnitAt(0, 28, 4, 1);  // outside its zone, yet placed
  AiUnit* other = Unplaced(1, 1);
  SAI_DeployPlayer(0, budget_);
  EXPECT_EQ(placed->location->cellX, 9);
  EXPECT_EQ(other->location->cellX, -1);
  SAI_DeployPlayer(1, budget_);
  EXPECT_GE(other->location->cellX, 7);
}

// ---------------------------------------------------------------------------
// The presumed enemy positions.

std::vector<AiUnit*> MarksOf(i32 side) {
  std::vector<AiUnit*> marks;
  for (AiUnit* u = Ai_FirstUnit(); u; u = u->next)
    if (!u->isReal && u->side == side) marks.insert(marks.begin(), u);  // oldest first
  return marks;
}

TEST_F(Deploy, FifteenPresumedMarksPerSideWithCountingNames) {
  Zone(0, 0, 2);
  Zone(1, 7, 9);
  i32 budget[kAiPlayers] = {};
  SAI_LayPresumedMarks(0, budget);
  SAI_LayPresumedMarks(1, budget);
  const std::string names[2] = {"Unseen A Army position", "Unseen A OPFOR position"};
  for (i32 side = 0; side < 2; ++side) {
    const std::vector<AiUnit*> marks = MarksOf(side);
    ASSERT_EQ(marks.size(), 15u);
    for (size_t k = 0; k < marks.size(); ++k) {
      SCOPED_TRACE(k);
      std::string name = names[side];
      name[7] = static_cast<char>('A' + k);
      EXPECT_EQ(Ai_UnitName(marks[k]), name);
      EXPECT_EQ(marks[k]->player, side);
      EXPECT_EQ(marks[k]->team, nullptr);
      EXPECT_NE(marks[k]->senseFlags & AIS_PRESUMED_MARK, 0u);
    }
  }
}

TEST_F(Deploy, PresumedMarksStandOnTheBestCellsWithTheirFireDirections) {
  Zone(0, 0, 2);
  Zone(1, 7, 9);
  for (i32 y = 0; y < kRows; ++y) At(8, y).classValue[0] = static_cast<i16>(20 + y);
  At(9, 0).flags = 1u << kCellSpotShift;
  At(8, 6).flags = 2u << kCellSpotShift;
  i32 budget[kAiPlayers] = {0, 1};
  SAI_LayPresumedMarks(1, budget);
  const std::vector<AiUnit*> marks = MarksOf(1);
  ASSERT_EQ(marks.size(), 15u);
  // The best first, each lowered by 12 once taken: (8, 6), (8, 5), ...
  EXPECT_EQ(marks[0]->location->cellX, 8);
  EXPECT_EQ(marks[0]->location->cellY, 6);
  EXPECT_EQ(marks[1]->location->cellY, 5);
  for (AiUnit* mark : marks) {
    EXPECT_EQ(At(mark->location->cellX, mark->location->cellY).zoneSlot, 1);
    EXPECT_EQ(Ai_CellOf(mark->location)->fireDirs, 0xFFFF0000u);
  }
  // The first mark landed on a spot: the budget of one cleared the zone's bonuses.
  EXPECT_EQ(budget[1], 0);
  EXPECT_EQ(At(9, 0).flags & kCellSpotMask, 0u);
}

TEST_F(Deploy, TheInitialEvaluationDrawsEachPlayersBudgetAfterEachEvaluation) {
  g_numSides = 3;
  Rand_SetSeed(4242);
  Ai_EvaluateAllCells();
  for (i32 p = 0; p < 3; ++p) Rand_Next();
  Ai_EvaluateAllCells();
  for (i32 p = 0; p < 3; ++p) Rand_Next();
  const i32 expected = Rand_GetSeed();
  // A fresh world: no zone, no unit, nothing chosen.
  ClearValues();
  Rand_SetSeed(4242);
  SAI_InitialEvaluation();
  EXPECT_EQ(Rand_GetSeed(), expected);
  EXPECT_EQ(MarksOf(0).size(), 15u);
  EXPECT_EQ(MarksOf(1).size(), 15u);
}

// Whole placements: three rifles, a gun and a tank per side in zones at both ends; every
// unit lands in its player's zone, and the game's generator alone decides where.
class Placements : public Deploy {
 protected:
  struct Place {
    i32 x, y, sub;
    bool operator==(const Place&) const = default;
  };
  std::vector<Place> Run(i32 seed) {
    Ai_DeleteAllUnits();
    ClearValues();
    Zone(0, 0, 2);
    Zone(1, 7, 9);
    g_aiCommander.axisDirection[0] = 2;
    g_aiCommander.axisDirection[1] = 6;
    for (u8 player = 0; player < 2; ++player)
      for (const u8 type : {1, 1, 1, 15, 12}) {
        AiUnit* unit = Unplaced(type, player);
        Sim().leaderLevel[unit->team] = 1;
        Sim().moraleAverage[unit->team] = 250;
      }
    Rand_SetSeed(seed);
    SAI_InitialEvaluation();
    std::vector<Place> places;
    for (const AiUnit* u = Ai_FirstUnit(); u; u = u->next) {
      EXPECT_TRUE(Ai_CellInGrid(u->location)) << Ai_UnitName(u);
      if (!Ai_CellInGrid(u->location)) continue;
      EXPECT_EQ(At(u->location->cellX, u->location->cellY).zoneSlot, u->player)
          << Ai_UnitName(u);
      places.push_back({u->location->cellX, u->location->cellY, u->location->subTile});
    }
    return places;
  }
};

TEST_F(Placements, EveryUnitInItsZoneAndTheSameSeedPlacesAlike) {
  world_.sim().placeSetsTile = true;
  const std::vector<Place> first = Run(17);
  EXPECT_EQ(first.size(), 10u + 30u);
  EXPECT_EQ(Run(17), first);
  EXPECT_NE(Run(18), first);
}

}  // namespace

namespace {

// What the simulation's table answers for the two Team values the placement reads: the
// leader's command value 1..4 (5..8 in a command team) gives the level 0..3, none gives 0;
// the mean morale is kept within 0..511.
TEST(DeploymentImports, LeaderLevelAndMeanMoraleFromTheTeam) {
  AiWorld world(30, 21);
  Team* team = world.AddTeam(0, 4, 4, 1);
  const AiSimImports doubled = g_aiSim;
  Ai_UseSimulation();  // the simulation's table, not the double's
  const struct {
    i16 value;
    u8 level;
  } levels[] = {{0, 0}, {1, 0}, {2, 1}, {4, 3}, {5, 0}, {7, 2}, {8, 3}, {-1, 0}};
  for (const auto& c : levels) {
    team->leadershipValue = c.value;
    EXPECT_EQ(g_aiSim.teamLeaderLevel(team), c.level) << c.value;
  }
  const struct {
    i32 morale;
    u32 mean;
  } morales[] = {{300, 300}, {0, 0}, {511, 511}, {600, 511}, {-5, 0}};
  for (const auto& c : morales) {
    team->avgMorale = c.morale;
    EXPECT_EQ(g_aiSim.teamMoraleAverage(team), c.mean) << c.morale;
  }
  EXPECT_EQ(g_aiSim.teamLeaderLevel(nullptr), 0);
  EXPECT_EQ(g_aiSim.teamMoraleAverage(nullptr), 0u);
  g_aiSim = doubled;
}

}  // namespace
