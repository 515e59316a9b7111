// The goal accessors: the team a goal belongs to, the order a goal becomes, its place and
// move style, and whether a position counts as at the team's goal.
#include "sim/team_fixture.h"

#include "ai/ai.h"
#include "ai/ai_fixture.h"

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

namespace {

using team_test::TeamWorld;
using team_test::TileAt;

class Goals : public TeamWorld {
 protected:
  void SetUp() override {
    TeamWorld::SetUp();
    ai_fixture::Reset();
    unit_ = ai_fixture::NewLooseUnit(0, 0, TileAt(1, 1), 1);
    ASSERT_NE(unit_, nullptr);
    g_aiHooks.clear();
    g_simHooks.clear();
  }
  void TearDown() override {
    for (AiGoal* g : goals_) SAI_FreeGoal(g);
    goals_.clear();
    ai_fixture::Reset();
    g_aiHooks.clear();
    g_simHooks.clear();
    TeamWorld::TearDown();
  }
  // A goal of the type for the unit, made by the layer (freed with the unit).
  AiGoal* MakeGoal(u32 type) {
    AiGoal* g = ai_fixture::NewGoal(unit_, type);
    goals_.push_back(g);
    return g;
  }
  AiUnit* unit_ = nullptr;
  std::vector<AiGoal*> goals_;
};

// ---------------------------------------------------------------------------
// The order a goal becomes

struct OrderCase {
  const char* name;
  u32 type;
  u32 pace;
  u8 smoke;
  u8 locationKind;  // 3 a mount point, 4 a dismount point
  i32 order;
};
void PrintTo(const OrderCase& c, std::ostream* os) { *os << c.name; }

class GoalOrder : public Goals, public ::testing::WithParamInterface<OrderCase> {};

TEST_P(GoalOrder, ByTypePaceAndPlace) {
  const OrderCase& c = GetParam();
  AiGoal* goal = MakeGoal(c.type);
  ASSERT_NE(goal, nullptr);
  goal->pace = c.pace;
  goal->smoke = c.smoke;
  // A mount or dismount point: the unit's assigned goal is a move to mount or a dismount.
  if (c.locationKind == 3 || c.locationKind == 4)
    unit_->goal = ai_fixture::NewGoal(unit_, c.locationKind == 3 ? GOAL_MOVE_TO_MOUNT : GOAL_DISMOUNT);
  std::snprintf(g_errorText, sizeof g_errorText, "untouched");
  EXPECT_EQ(COM_GoalTypeToOrder(goal), c.order);
  EXPECT_STREQ(g_errorText, "untouched");
}

INSTANTIATE_TEST_SUITE_P(
    Goal, GoalOrder,
    ::testing::Values(OrderCase{"MoveFast", 1, 0, 0, 0, 18}, OrderCase{"MoveNormal", 1, 1, 0, 0, 14},
                      OrderCase{"MoveSneak", 1, 2, 0, 0, 11},
                      OrderCase{"MovePaceUnset", 1, 3, 0, 0, 14},
                      OrderCase{"Hold5", 5, 3, 0, 0, 0}, OrderCase{"Hold9", 9, 3, 0, 0, 0},
                      OrderCase{"Hold10", 10, 3, 0, 0, 0},
                      OrderCase{"Type6Smoke", 6, 3, 1, 0, 8},
                      OrderCase{"Type6Fire", 6, 3, 0, 0, 17},
                      OrderCase{"Type7Smoke", 7, 3, 1, 0, 8},
                      OrderCase{"Type7Fire", 7, 3, 0, 0, 17},
                      OrderCase{"Defend", 11, 3, 0, 0, 12}, OrderCase{"DigIn", 12, 3, 0, 0, 2},
                      OrderCase{"Assault", 13, 3, 0, 0, 19}, OrderCase{"Hide", 14, 3, 0, 0, 5},
                      OrderCase{"MountPointOverType", 11, 3, 0, 3, 15},
                      OrderCase{"DismountPointOverMove", 1, 0, 0, 4, 16}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Goals, AnUnknownTypeDefendsAndLeavesTheTextOnly) {
  AiGoal* goal = MakeGoal(3);
  g_errorText[0] = '\0';
  EXPECT_EQ(COM_GoalTypeToOrder(goal), 12);
  EXPECT_STREQ(g_errorText, "Unknown goal type 3 received.");
  goal->type = 16;
  EXPECT_EQ(COM_GoalTypeToOrder(goal), 12);
  EXPECT_STREQ(g_errorText, "Unknown goal type 16 received.");
  EXPECT_EQ(g_aiHooks, "");
}

TEST_F(Goals, NoGoalGivesTheDefaults) {
  u8 sub = 99;
  EXPECT_EQ(COM_GoalTypeToOrder(nullptr), 0);
  EXPECT_EQ(COM_GoalPlace(nullptr, &sub, 40, 3), 0xFFFFFFFFu);
  EXPECT_EQ(COM_GoalTeam(nullptr), nullptr);
  EXPECT_EQ(COM_GoalTargetTeam(nullptr), nullptr);
  EXPECT_FALSE(COM_GoalIsPlayerOrder(nullptr));
  Team& team = MakeTeam(0);
  EXPECT_EQ(COM_GoalMoveStyle(&team), 2);
}

// ---------------------------------------------------------------------------
// The goal's place

struct PlaceCase {
  const char* name;
  i32 tile;  // of the destination; -1 unset
  u8 tilePos;
  u8 defaultSub;
  u32 expectTile;
  u8 expectSub;
};
void PrintTo(const PlaceCase& c, std::ostream* os) { *os << c.name; }

class GoalPlace : public Goals, public ::testing::WithParamInterface<PlaceCase> {};

// The destination's element gives the team's; an element the layer never stores (254,
// 255) takes the default, one past 15 the centre.
TEST_P(GoalPlace, TileAndElement) {
  const PlaceCase& c = GetParam();
  AiGoal* goal = MakeGoal(1);
  if (c.tile < 0)
    Ai_LocationInit(goal->destination);
  else
    ai_fixture::SetGoalPlace(goal, c.tile, 5);
  goal->destination->tilePos = c.tilePos;
  u8 sub = 99;
  EXPECT_EQ(COM_GoalPlace(goal, &sub, 40, c.defaultSub), c.expectTile);
  EXPECT_EQ(sub, c.expectSub);
}

INSTANTIATE_TEST_SUITE_P(
    Goal, GoalPlace,
    ::testing::Values(PlaceCase{"OwnElement", 30, 9, 3, 30, 9},
                      PlaceCase{"Element15", 30, 15, 3, 30, 15},
                      PlaceCase{"Element16IsCentre", 30, 16, 3, 30, 5},
                      PlaceCase{"NoneTakesTheDefault", 30, 254, 3, 30, 3},
                      PlaceCase{"UnsetTakesTheDefault", 30, 255, 12, 30, 12},
                      PlaceCase{"DefaultOutsideIsCentre", 30, 254, 255, 30, 5},
                      PlaceCase{"UnsetTileTakesTheDefault", -1, 255, 3, 40, 3}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// The goal's team

// The team takes the goal and the destination's sub-tile: 0..7 a neighbour tile of the
// cell, 255 (-1) its centre tile.
TEST_F(Goals, TheTeamTakesTheGoalAndItsSubTile) {
  Team& team = MakeTeam(2);
  unit_->team = &team;
  AiGoal* goal = MakeGoal(1);
  goal->destination->subTile = 6;
  goal->facingByte = 3;
  EXPECT_EQ(COM_GoalTeam(goal), &team);
  EXPECT_EQ(team.goal, goal);
  EXPECT_EQ(team.goalSubPosition, 6);

  goal->destination->subTile = -1;
  EXPECT_EQ(COM_GoalTeam(goal), &team);
  EXPECT_EQ(team.goalSubPosition, 255);
  EXPECT_EQ(g_aiHooks, "");
  team.goal = nullptr;
  unit_->team = nullptr;
}

// Types 9 and 10 are not carried: the team is left without a goal, and the outcome is
// the slice's to report once the order is given.
TEST_F(Goals, GoalsOfType9And10AreNotKept) {
  for (u32 type : {9u, 10u}) {
    Team& team = MakeTeam(2);
    AiGoal* earlier = MakeGoal(1);
    team.goal = earlier;
    unit_->team = &team;
    AiGoal* goal = MakeGoal(type);
    ASSERT_NE(goal, nullptr);
    goal->destination->subTile = 4;
    EXPECT_EQ(COM_GoalTeam(goal), &team) << type;
    EXPECT_EQ(team.goal, nullptr) << type;
    EXPECT_EQ(team.goalSubPosition, 4) << type;
  }
  EXPECT_EQ(g_aiHooks, "");
  unit_->team = nullptr;
}

TEST_F(Goals, AUnitWithoutATeamGivesNone) {
  AiGoal* goal = MakeGoal(1);
  EXPECT_EQ(COM_GoalTeam(goal), nullptr);
  goal->unit = nullptr;
  EXPECT_EQ(COM_GoalTeam(goal), nullptr);
  goal->unit = unit_;
}

// Every goal of the layer is open; the player's order is the goal's flag.
TEST_F(Goals, OpenPlayerOrderAndTarget) {
  Team& target = MakeTeam(1, 0, 1);
  AiUnit* targetUnit = ai_fixture::NewLooseUnit(1, 1, TileAt(3, 3), 1);
  targetUnit->team = &target;
  AiGoal* goal = MakeGoal(6);
  EXPECT_TRUE(COM_GoalIsOpen(goal));
  EXPECT_FALSE(COM_GoalIsPlayerOrder(goal));
  ai_fixture::SetPlayerOrder(goal, true);
  EXPECT_TRUE(COM_GoalIsPlayerOrder(goal));
  EXPECT_EQ(COM_GoalTargetTeam(goal), nullptr);
  goal->targetUnit = targetUnit;
  EXPECT_EQ(COM_GoalTargetTeam(goal), &target);
  goal->targetUnit = nullptr;
  targetUnit->team = nullptr;
}

// The stance: 1 walks (1), 2 goes fast (0), anything else crawls (2).
TEST_F(Goals, MoveStyleByTheStance) {
  Team& team = MakeTeam(0);
  AiGoal* goal = MakeGoal(1);
  team.goal = goal;
  const std::pair<u32, i8> cases[] = {{1, 1}, {2, 0}, {3, 2}, {0, 2}, {4, 2}};
  for (auto [stance, style] : cases) {
    goal->stance = stance;
    EXPECT_EQ(COM_GoalMoveStyle(&team), style) << stance;
  }
  team.goal = nullptr;
}

// ---------------------------------------------------------------------------
// At the goal. The goal is element 5 of tile (5, 5); a team of two on the way there has
// radius 5 (distances in half-elements: an element step is 2, a diagonal one 3).

struct NearCase {
  const char* name;
  bool mounted;
  bool assistant;  // the soldier asking is the assistant
  i32 dx, dy;      // elements from the goal (from the holder's destination for the assistant)
  bool near;
};
void PrintTo(const NearCase& c, std::ostream* os) { *os << c.name; }

class NearGoal : public Goals, public ::testing::WithParamInterface<NearCase> {};

TEST_P(NearGoal, WithinTheRadius) {
  const NearCase& c = GetParam();
  Team& team = MakeTeam(1, c.mounted ? 1 : 0);
  if (c.mounted) {
    team.vehicle = 0;
    VehicleNo(0).tile = TileAt(1, 1);
    VehicleNo(0).subElement = 0;
  }
  Soldier& holder = AddMember(team, 0, 0, 21, 21);
  Soldier& helper = AddMember(team, 1, 1, 21, 21);
  team.weaponHolder = 0;
  team.assistant = c.assistant ? 1 : -1;
  team.goalTile = TileAt(5, 5);
  team.goalSubElement = 5;
  team.routeCount = 3;  // on the way
  // The holder is bound for element 5 of tile (2, 8), well away from the team's goal.
  holder.destTile = TileAt(2, 8);
  holder.destSubElement = 5;
  const i32 baseX = c.assistant ? 2 * 4 + 1 : 5 * 4 + 1;
  const i32 baseY = c.assistant ? 8 * 4 + 1 : 5 * 4 + 1;
  const i32 x = baseX + c.dx, y = baseY + c.dy;
  const u32 tile = TileAt(x / 4, y / 4);
  const u8 sub = static_cast<u8>((y % 4) * 4 + x % 4);
  EXPECT_EQ(COM_IsNearTeamGoal(&team, &helper, tile, sub), c.near);
}

// Foot: radius 5, so two steps east (4) and two east one south (5) are near, three east
// (6) is not. Mounted: radius 9 from the vehicle's place, so four east (8) is near and
// five (10) not. The assistant: radius 3 round the holder's destination, so one step
// diagonally (3) is near, two east (4) not, and the team's goal does not count for him.
INSTANTIATE_TEST_SUITE_P(
    Goal, NearGoal,
    ::testing::Values(NearCase{"FootAtTheGoal", false, false, 0, 0, true},
                      NearCase{"FootTwoEast", false, false, 2, 0, true},
                      NearCase{"FootOnTheRadius", false, false, 2, 1, true},
                      NearCase{"FootThreeEast", false, false, 3, 0, false},
                      NearCase{"MountedFourEast", true, false, 4, 0, true},
                      NearCase{"MountedFiveEast", true, false, 5, 0, false},
                      NearCase{"AssistantDiagonal", false, true, 1, 1, true},
                      NearCase{"AssistantTwoEast", false, true, 2, 0, false},
                      NearCase{"AssistantAtTheTeamGoal", false, true, 12, -12, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Far from the goal, a soldier of an attacking team who stands where asked counts as there
// for 49 clock units after the team's step.
TEST_F(Goals, AnAttackingTeamJustStepped) {
  Team& team = MakeTeam(1);
  Soldier& s = AddMember(team, 0, 0, 4, 4);
  AddMember(team, 1, 1, 4, 4);
  team.goalTile = TileAt(9, 9);
  team.goalSubElement = 5;
  team.routeCount = 3;
  team.givenOrder.kind = 17;
  team.currentActivity.kind = 17;
  g_battleClock = 1000;
  team.stepTime = 951;
  EXPECT_TRUE(COM_IsNearTeamGoal(&team, &s, s.tile, s.subElement));
  EXPECT_FALSE(COM_IsNearTeamGoal(&team, &s, s.tile, static_cast<u8>(s.subElement + 1)));
  EXPECT_FALSE(COM_IsNearTeamGoal(&team, nullptr, s.tile, s.subElement));
  team.stepTime = 950;
  EXPECT_FALSE(COM_IsNearTeamGoal(&team, &s, s.tile, s.subElement));
  team.stepTime = 951;
  team.currentActivity.kind = 14;
  EXPECT_FALSE(COM_IsNearTeamGoal(&team, &s, s.tile, s.subElement));
  team.currentActivity.kind = 17;
  team.givenOrder.kind = 14;
  EXPECT_FALSE(COM_IsNearTeamGoal(&team, &s, s.tile, s.subElement));
}

}  // namespace
