// The computer unit's manoeuvre: the goal's settings, the behaviour choice with its hold
// roll, reserves, the headquarters, the step function's exits and fallbacks, and the
// position helpers of the candidate choice.
#include "ai/ai_world.h"

#include "core/random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

namespace {

// A seed whose first draw modulo m is r.
i32 SeedFor(i32 m, i32 r) {
  for (i32 seed = 1; seed < 2000000; ++seed) {
    Rand_SetSeed(seed);
    if (Rand_Next() % m == r) return seed;
  }
  return -1;
}

// Puts the generator where its next draw modulo m is r.
void ScriptDraw(i32 m, i32 r) {
  const i32 seed = SeedFor(m, r);
  ASSERT_GT(seed, 0);
  Rand_SetSeed(seed);
}

// How many draws were taken since the generator was at `seed`.
i32 DrawsSince(i32 seed) {
  const i32 now = Rand_GetSeed();
  Rand_SetSeed(seed);
  for (i32 n = 0; n < 50; ++n) {
    if (Rand_GetSeed() == now) return n;
    Rand_Next();
  }
  return -1;
}

bool TraceHas(const std::string& text) {
  const std::vector<std::string>& trace = Sim().trace;
  return std::any_of(trace.begin(), trace.end(),
                     [&](const std::string& line) { return line.find(text) != std::string::npos; });
}

// A 30 x 30 map: 10 x 10 cells of open ground.
class ManoeuvreTest : public ::testing::Test {
 protected:
  ManoeuvreTest() : world_(30, 30) { savedSeed_ = Rand_GetSeed(); }
  ~ManoeuvreTest() override {
    Rand_SetSeed(savedSeed_);
    for (AiGoal* task : tasks_) SAI_FreeGoal(task);
  }
  // A computer unit of player 0 with good morale and a manoeuvre goal.
  AiUnit* Unit(i32 tileX, i32 tileY, u8 taskType, u8 player = 0) {
    AiUnit* unit = world_.AddUnitAt(player, tileX, tileY, taskType);
    unit->controlMode = 0;
    unit->goodMorale = 1;
    Ai_RebuildUnitLists();
    return unit;
  }
  AiGoal* GiveManoeuvre(AiUnit* unit, u8 attitude) {
    unit->goal = SAI_GoalManoeuvre(unit);
    unit->goal->attitude = attitude;
    return unit->goal;
  }
  // The task goes to the fixture, which frees it.
  AiGoal* Keep(AiGoal* task) {
    if (task) tasks_.push_back(task);
    return task;
  }
  AiWorld world_;
  i32 savedSeed_;
  std::vector<AiGoal*> tasks_;
};

// ---------------------------------------------------------------------------
// The goal: 25 AI steps for foot task types (below 8, or 17), else 15; route speed 0 for
// mover classes 1 and 2, else 4; the temper from one draw (111 with rating 2 and posture
// 2 is bold).

struct SettingsCase {
  const char* name;
  u8 taskType;
  u16 duration;
  u16 routeSpeed;
};
void PrintTo(const SettingsCase& c, std::ostream* os) { *os << c.name; }

class ManoeuvreSettings : public ManoeuvreTest,
                          public ::testing::WithParamInterface<SettingsCase> {};

TEST_P(ManoeuvreSettings, TakesItsSettingsFromTheTaskType) {
  const SettingsCase& c = GetParam();
  AiUnit* unit = Unit(4, 4, c.taskType);
  unit->morale = 230;
  unit->playerWord = 0;
  ScriptDraw(128, 111);
  AiGoal* goal = SAI_GoalManoeuvre(unit);
  ASSERT_NE(goal, nullptr);
  EXPECT_EQ(goal->type, GOAL_MANOEUVRE);
  EXPECT_EQ(goal->duration, c.duration);
  EXPECT_EQ(goal->routeSpeed, c.routeSpeed);
  EXPECT_EQ(goal->attitude, 0);
  EXPECT_EQ(goal->moveStep, 0);
  EXPECT_TRUE(Ai_SamePlace(goal->destination, unit->location));
  SAI_FreeGoal(goal);
}

INSTANTIATE_TEST_SUITE_P(Manoeuvre, ManoeuvreSettings,
                         ::testing::Values(SettingsCase{"Rifles", 1, 25, 4},
                                           SettingsCase{"FireUnit", 7, 25, 4},
                                           SettingsCase{"ManoeuvreHeadquarters", 17, 25, 4},
                                           SettingsCase{"WheeledClass2", 8, 15, 0},
                                           SettingsCase{"TrackedClass1", 12, 15, 0},
                                           SettingsCase{"GunClass3", 14, 15, 4},
                                           SettingsCase{"HeavyCommandClass2", 18, 15, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// The hold roll, made only while no enemy is known: base 26, 52, 110 by temper; -33 for a
// foot unit on defence below 52; +33 for task types 7, 20, 14..16; vehicle task types -13
// at temper 2 or 3, else -26. It holds when the draw mod 128 is below the sum. A unit
// that does not hold goes to its selector, which here gives nothing (a lone foot unit is
// its own reserve, a vehicle or gun sees no enemy).

struct RollCase {
  const char* name;
  u8 taskType;
  u8 attitude;
  u32 defence;
  i32 draw;
  bool holds;
};
void PrintTo(const RollCase& c, std::ostream* os) { *os << c.name; }

class ManoeuvreHoldRoll : public ManoeuvreTest, public ::testing::WithParamInterface<RollCase> {};

TEST_P(ManoeuvreHoldRoll, HoldsBelowTheThreshold) {
  const RollCase& c = GetParam();
  g_aiClock = 20;  // past the fire unit's early holding
  AiUnit* unit = Unit(4, 4, c.taskType);
  unit->vehicleValue = 1;
  world_.sim().defenceAt[world_.Tile(4, 4)] = c.defence;
  GiveManoeuvre(unit, c.attitude);
  ScriptDraw(128, c.draw);
  const i32 seed = Rand_GetSeed();
  AiGoal* task = Keep(SAI_ChooseBehaviour(unit));
  g_aiClock = 0;
  EXPECT_EQ(DrawsSince(seed), 1);
  if (!c.holds) {
    EXPECT_EQ(task, nullptr);
    return;
  }
  ASSERT_NE(task, nullptr);
  EXPECT_EQ(task->type, Ai_IsFootTaskType(c.taskType) ? GOAL_HIDE : GOAL_DEFEND);
}

INSTANTIATE_TEST_SUITE_P(
    Manoeuvre, ManoeuvreHoldRoll,
    ::testing::Values(
        // A bold unit holds with probability 26/128 on good ground.
        RollCase{"BoldFootGoodGround25", 1, 0, 60, 25, true},
        RollCase{"BoldFootGoodGround26", 1, 0, 60, 26, false},
        RollCase{"BoldFootDefence52IsGood", 1, 0, 52, 25, true},
        // 26 - 33 < 0: never on poor ground.
        RollCase{"BoldFootPoorGroundNever", 1, 0, 51, 0, false},
        RollCase{"KeenFoot51", 2, 1, 60, 51, true}, RollCase{"KeenFoot52", 2, 1, 60, 52, false},
        RollCase{"SteadyFoot109", 3, 2, 60, 109, true},
        RollCase{"SteadyFoot110", 3, 2, 60, 110, false},
        RollCase{"CautiousPoorGround76", 1, 3, 0, 76, true},
        RollCase{"CautiousPoorGround77", 1, 3, 0, 77, false},
        // 110 - 33 + 33 for a fire unit on poor ground.
        RollCase{"FireUnitPoorGround109", 7, 2, 0, 109, true},
        RollCase{"FireUnitPoorGround110", 7, 2, 0, 110, false},
        // Vehicles: 26 - 26 = 0 never; 110 - 13 = 97.
        RollCase{"BoldVehicleNever", 8, 0, 60, 0, false},
        RollCase{"SteadyVehicle96", 8, 2, 0, 96, true},
        RollCase{"SteadyVehicle97", 8, 2, 0, 97, false},
        RollCase{"CautiousVehicle96", 9, 3, 0, 96, true},
        // A fire vehicle: 110 + 33 - 13 = 130 holds whatever the draw.
        RollCase{"SteadyFireVehicle127", 20, 2, 0, 127, true},
        RollCase{"KeenTank25", 12, 1, 0, 25, true}, RollCase{"KeenTank26", 12, 1, 0, 26, false},
        // A gun that can move: 26 + 33 = 59.
        RollCase{"BoldGun58", 14, 0, 0, 58, true}, RollCase{"BoldGun59", 14, 0, 0, 59, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A known enemy (in contact, or a contact mark) stops the roll; a presumed-position mark
// alone does not.
TEST_F(ManoeuvreTest, AKnownEnemyTakesNoHoldRoll) {
  AiUnit* unit = Unit(4, 4, 1);
  world_.sim().defenceAt[world_.Tile(4, 4)] = 60;
  GiveManoeuvre(unit, 2);
  AiLocation far;
  Ai_LocationInitTile(&far, 25, 25, 5, nullptr);
  AiUnit* mark = Ai_NewUnit("mark", 1, 1, &far, nullptr, 0, 1, 0);
  mark->senseFlags |= AIS_PRESUMED_MARK;
  Ai_RebuildUnitLists();
  ScriptDraw(128, 0);
  i32 seed = Rand_GetSeed();
  EXPECT_NE(Keep(SAI_ChooseBehaviour(unit)), nullptr);
  EXPECT_EQ(DrawsSince(seed), 1) << "a presumed position does not count";

  mark->senseFlags &= ~AIS_PRESUMED_MARK;
  ScriptDraw(128, 0);
  seed = Rand_GetSeed();
  EXPECT_EQ(Keep(SAI_ChooseBehaviour(unit)), nullptr);
  EXPECT_EQ(DrawsSince(seed), 0);
}

// ---------------------------------------------------------------------------
// Holding: 5 steps the first time; afterwards 3 for vehicles and the headquarters types,
// else 1 below defence 53 and 5 from 53. A foot unit hides, a vehicle defends.

struct HoldCase {
  const char* name;
  u8 taskType;
  u32 defence;
  u16 later;
};
void PrintTo(const HoldCase& c, std::ostream* os) { *os << c.name; }

class ManoeuvreHoldPosition : public ManoeuvreTest,
                              public ::testing::WithParamInterface<HoldCase> {};

TEST_P(ManoeuvreHoldPosition, FiveTheFirstTimeThenByGround) {
  const HoldCase& c = GetParam();
  AiUnit* unit = Unit(4, 4, c.taskType);
  world_.sim().defenceAt[world_.Tile(4, 4)] = c.defence;
  const u32 type = Ai_IsFootTaskType(c.taskType) ? GOAL_HIDE : GOAL_DEFEND;
  AiGoal* first = Keep(SAI_HoldPosition(unit));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->type, type);
  EXPECT_EQ(first->duration, 5);
  AiGoal* second = Keep(SAI_HoldPosition(unit));
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->type, type);
  EXPECT_EQ(second->duration, c.later);
  if (type == GOAL_DEFEND) {
    EXPECT_EQ(second->flags & AIG_DEFEND_IN_PLACE, 0u);
  }
}

INSTANTIATE_TEST_SUITE_P(Manoeuvre, ManoeuvreHoldPosition,
                         ::testing::Values(HoldCase{"FootPoorGround", 1, 52, 1},
                                           HoldCase{"FootGoodGround", 1, 53, 5},
                                           HoldCase{"HeadquartersOnFoot", 17, 60, 3},
                                           HoldCase{"Vehicle", 8, 60, 3},
                                           HoldCase{"HeavyHeadquarters", 19, 0, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// ManoeuvreReserves: every unit of the player loses its mark; of n good-morale units of task types
// 1 and 2, max(2, n / 4) but at most n are marked, the lowest armour firepower (below
// 3000) first.

struct ReserveUnit {
  u8 taskType;
  u8 goodMorale;
  i16 armour;
  u8 player = 0;
};
struct ReserveCase {
  const char* name;
  std::vector<ReserveUnit> units;
  std::vector<i32> marked;  // indices into units
};
void PrintTo(const ReserveCase& c, std::ostream* os) { *os << c.name; }

class ManoeuvreReserves : public ManoeuvreTest,
                          public ::testing::WithParamInterface<ReserveCase> {};

TEST_P(ManoeuvreReserves, TheWeakestQuarterStaysBack) {
  const ReserveCase& c = GetParam();
  std::vector<AiUnit*> units;
  for (size_t i = 0; i < c.units.size(); ++i) {
    const ReserveUnit& r = c.units[i];
    AiUnit* u = Unit(static_cast<i32>(i), 2, r.taskType, r.player);
    u->goodMorale = r.goodMorale;
    u->maxFirepowerArmour = r.armour;
    u->flags |= AIU_RESERVE;  // left from an earlier pick
    units.push_back(u);
  }
  EXPECT_EQ(SAI_PickReserves(0), static_cast<i32>(c.marked.size()));
  for (size_t i = 0; i < units.size(); ++i) {
    const bool expected =
        std::find(c.marked.begin(), c.marked.end(), static_cast<i32>(i)) != c.marked.end() ||
        c.units[i].player != 0;
    EXPECT_EQ((units[i]->flags & AIU_RESERVE) != 0, expected) << "unit " << i;
  }
}

std::vector<ReserveUnit> Riflemen(i32 n) {
  std::vector<ReserveUnit> units;
  for (i32 i = 0; i < n; ++i) units.push_back({1, 1, static_cast<i16>(100 + 7 * ((i * 5) % n))});
  return units;
}

INSTANTIATE_TEST_SUITE_P(
    Manoeuvre, ManoeuvreReserves,
    ::testing::Values(
        ReserveCase{"ThreeGiveTwoWeakest", {{1, 1, 50}, {2, 1, 10}, {1, 1, 30}}, {1, 2}},
        ReserveCase{"OneGivesOne", {{1, 1, 50}}, {0}},
        ReserveCase{"NoneGivesNone", {{3, 1, 5}, {1, 0, 5}}, {}},
        // 12 / 4 = 3: armour 100 + 7 x ((5i) mod 12) is lowest for i = 0, 5, 10.
        ReserveCase{"TwelveGiveAQuarter", Riflemen(12), {0, 5, 10}},
        // 9 / 4 = 2 rounds down to the least of two.
        ReserveCase{"NineGiveTwo", Riflemen(9), {0, 2}},
        // Counted, but too strong to stay back; other task types, bad morale and the
        // other player's units are never picked, and the other player keeps its mark.
        ReserveCase{"TooStrongCountsButStays",
                    {{1, 1, 3000}, {1, 1, 2999}, {4, 1, 1}, {1, 0, 1}, {2, 1, 1, 2}},
                    {1}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// The foot selector with no enemy in contact: without reserves a defend task in place
// while the AI clock is below 4 (task type 1), 2 (type 2) or 6 (others); with reserves
// picked a unit not among them defends from defence 52. Outside a building nothing
// else.

struct FootCase {
  const char* name;
  u8 taskType;
  i32 clock;
  bool otherReserves;  // two weaker good-morale riflemen of the player exist
  u32 defence;
  bool defends;
};
void PrintTo(const FootCase& c, std::ostream* os) { *os << c.name; }

class ManoeuvreFootSelector : public ManoeuvreTest,
                              public ::testing::WithParamInterface<FootCase> {};

TEST_P(ManoeuvreFootSelector, DefendsEarlyOrOnGoodGround) {
  const FootCase& c = GetParam();
  AiUnit* unit = Unit(10, 10, c.taskType);
  unit->goodMorale = 0;  // never a reserve itself
  if (c.otherReserves)
    for (i32 i = 0; i < 2; ++i) Unit(20 + i, 20, 1)->maxFirepowerArmour = 1;
  world_.sim().defenceAt[world_.Tile(10, 10)] = c.defence;
  g_aiClock = c.clock;
  AiGoal* task = Keep(SAI_BehaviourFoot(unit));
  g_aiClock = 0;
  if (!c.defends) {
    EXPECT_EQ(task, nullptr);
    return;
  }
  ASSERT_NE(task, nullptr);
  EXPECT_EQ(task->type, GOAL_DEFEND);
  EXPECT_EQ(task->duration, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Manoeuvre, ManoeuvreFootSelector,
    ::testing::Values(FootCase{"RiflesClock3", 1, 3, false, 0, true},
                      FootCase{"RiflesClock4", 1, 4, false, 0, false},
                      FootCase{"Type2Clock1", 2, 1, false, 0, true},
                      FootCase{"Type2Clock2", 2, 2, false, 0, false},
                      FootCase{"Type5Clock5", 5, 5, false, 0, true},
                      FootCase{"Type5Clock6", 5, 6, false, 0, false},
                      FootCase{"ReservesPickedGoodGround", 1, 0, true, 52, true},
                      FootCase{"ReservesPickedPoorGround", 1, 0, true, 51, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ManoeuvreTest, AReserveUnitDoesNothing) {
  AiUnit* unit = Unit(10, 10, 1);
  unit->maxFirepowerArmour = 1;
  Unit(20, 20, 1)->maxFirepowerArmour = 500;
  world_.sim().defenceAt[world_.Tile(10, 10)] = 90;
  EXPECT_EQ(SAI_BehaviourFoot(unit), nullptr);
  EXPECT_NE(unit->flags & AIU_RESERVE, 0u);
}

// In a building with the player's posture 3 or more: it stays when the enemy's contacts
// and losses e exceed n (half its player's units, two thirds for task type 6) and its
// own o reach n; otherwise it holds (no target). Six units of the player: n = 3, or 4
// for type 6.
struct BuildingCase {
  const char* name;
  u8 taskType;
  u8 posture;
  i32 enemyContacts;
  u16 enemyLosses;
  i32 ownContacts;
  u16 ownLosses;
  bool holds;
};
void PrintTo(const BuildingCase& c, std::ostream* os) { *os << c.name; }

class ManoeuvreFootInBuilding : public ManoeuvreTest,
                                public ::testing::WithParamInterface<BuildingCase> {};

TEST_P(ManoeuvreFootInBuilding, StaysOnlyWhenBothSidesAreCommitted) {
  const BuildingCase& c = GetParam();
  AiUnit* unit = Unit(10, 10, c.taskType);
  unit->goodMorale = 0;
  std::vector<AiUnit*> own;
  for (i32 i = 0; i < 5; ++i) {
    own.push_back(Unit(20 + i, 20, 3));
    own.back()->goodMorale = 0;
  }
  for (i32 i = 0; i < c.ownContacts; ++i) own[static_cast<size_t>(i)]->senseFlags |= AIS_IN_CONTACT;
  for (i32 i = 0; i < c.enemyContacts; ++i) Unit(2 + i, 28, 3, 1)->senseFlags |= AIS_IN_CONTACT;
  world_.sim().buildingAt[world_.Tile(10, 10)] = 4;
  g_aiUnitLosses[0] = c.ownLosses;
  g_aiUnitLosses[1] = c.enemyLosses;
  g_aiCommander.posture[0] = c.posture;
  g_aiClock = 10;
  AiGoal* task = Keep(SAI_BehaviourFoot(unit));
  g_aiClock = 0;
  g_aiUnitLosses[0] = g_aiUnitLosses[1] = 0;
  if (c.holds) {
    ASSERT_NE(task, nullptr);
    EXPECT_EQ(task->type, GOAL_HIDE);
  } else {
    EXPECT_EQ(task, nullptr);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Manoeuvre, ManoeuvreFootInBuilding,
    ::testing::Values(BuildingCase{"NeutralPostureStays", 3, 2, 0, 0, 0, 0, false},
                      BuildingCase{"QuietHolds", 3, 3, 0, 0, 0, 0, true},
                      BuildingCase{"BothCommittedStays", 3, 3, 3, 1, 2, 1, false},
                      BuildingCase{"EnemyAtNHolds", 3, 3, 2, 1, 3, 1, true},
                      BuildingCase{"OwnBelowNHolds", 3, 4, 3, 1, 2, 0, true},
                      BuildingCase{"TwoThirdsForType6", 6, 3, 3, 1, 3, 1, true}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// The gun (vehicle value 0) never moves: with no target its manoeuvre ends with 10 at
// once and it waits 2 steps.

TEST_F(ManoeuvreTest, AGunThatCannotMoveWaits) {
  AiUnit* gun = Unit(10, 10, 14);
  ASSERT_EQ(gun->vehicleValue, 0);
  GiveManoeuvre(gun, 0);
  const i32 seed = Rand_GetSeed();
  AiGoal* task = Keep(SAI_RunManoeuvre(gun));
  ASSERT_NE(task, nullptr);
  EXPECT_EQ(task->type, GOAL_WAIT);
  EXPECT_EQ(task->duration, 2);
  EXPECT_EQ(gun->goal, nullptr);
  EXPECT_EQ(gun->routeRequest, nullptr);
  EXPECT_TRUE(TraceHas("g8 ended 10"));
  EXPECT_EQ(DrawsSince(seed), 0) << "no hold roll for a unit that cannot move";
}

// A gun that can move holds at posture 3 or more when no enemy is in sight.
TEST_F(ManoeuvreTest, AGunHoldsAtABoldPosture) {
  AiUnit* gun = Unit(10, 10, 15);
  for (u8 posture : {2, 3}) {
    g_aiCommander.posture[0] = posture;
    AiGoal* task = Keep(SAI_BehaviourGun(gun));
    if (posture < 3) {
      EXPECT_EQ(task, nullptr);
    } else {
      ASSERT_NE(task, nullptr);
      EXPECT_EQ(task->type, GOAL_DEFEND);
    }
  }
}

// A behaviour's task ends the manoeuvre with 9.
TEST_F(ManoeuvreTest, ABehavioursTaskEndsTheManoeuvreWith9) {
  AiUnit* unit = Unit(10, 10, 1);
  world_.sim().defenceAt[world_.Tile(10, 10)] = 60;
  GiveManoeuvre(unit, 2);
  ScriptDraw(128, 0);
  AiGoal* task = Keep(SAI_RunManoeuvre(unit));
  ASSERT_NE(task, nullptr);
  EXPECT_EQ(task->type, GOAL_HIDE);
  EXPECT_EQ(unit->goal, nullptr);
  EXPECT_TRUE(TraceHas("g8 ended 9"));
  EXPECT_NE(unit->flags & AIU_STEPPED, 0u);
}

// Nothing to do at the start: the route request is made and the step advances.
TEST_F(ManoeuvreTest, WithoutABehaviourTheManoeuvreGoesOnToChoose) {
  AiUnit* unit = Unit(10, 10, 8);
  GiveManoeuvre(unit, 0);  // a bold vehicle never holds
  EXPECT_EQ(SAI_RunManoeuvre(unit), nullptr);
  ASSERT_EQ(unit->goal, Ai_UnitGoal(unit));
  ASSERT_NE(unit->goal, nullptr);
  EXPECT_EQ(unit->goal->moveStep, 1);
}

// ---------------------------------------------------------------------------
// The headquarters: the draw mod 100 is taken first; k = (Chebyshev tiles - R / 8 + 2) /
// 3 truncated; k < 1 is near. The radius of size class 6 is 40 (R / 8 = 5): units within
// 5 tiles are near, one 12 tiles off has k = 3. It moves to join when the draw is at
// least (near + 1) x 10: the goal's route speed becomes 2 (type 17 out of contact).

struct HeadquartersCase {
  const char* name;
  i32 near;
  i32 draw;
  bool moves;
};
void PrintTo(const HeadquartersCase& c, std::ostream* os) { *os << c.name; }

class ManoeuvreHeadquarters : public ManoeuvreTest,
                              public ::testing::WithParamInterface<HeadquartersCase> {};

TEST_P(ManoeuvreHeadquarters, JoinsLessOftenWithMoreNear) {
  const HeadquartersCase& c = GetParam();
  const i16 savedRadius = g_commandRadius[6];
  g_commandRadius[6] = 40;
  AiUnit* hq = Unit(4, 4, 17);
  world_.sim().sizeClass[hq->team] = 6;
  GiveManoeuvre(hq, 2);
  for (i32 i = 0; i < c.near; ++i) Unit(9, i % 10, 1);  // 5 tiles off
  AiUnit* far = Unit(16, 4, 1);
  far->team->avgMorale = 100;  // rating 0
  g_aiClock = 8;
  ScriptDraw(100, c.draw);
  const i32 seed = Rand_GetSeed();
  Keep(SAI_BehaviourCommand(hq));
  g_aiClock = 0;
  g_commandRadius[6] = savedRadius;
  EXPECT_EQ(DrawsSince(seed), 1);
  EXPECT_EQ(hq->goal->routeSpeed, c.moves ? 2 : 4);
}

INSTANTIATE_TEST_SUITE_P(Manoeuvre, ManoeuvreHeadquarters,
                         ::testing::Values(HeadquartersCase{"NoneNear9", 0, 9, false},
                                           HeadquartersCase{"NoneNear10", 0, 10, true},
                                           HeadquartersCase{"OneNear19", 1, 19, false},
                                           HeadquartersCase{"OneNear20", 1, 20, true},
                                           HeadquartersCase{"NineNearNever", 9, 99, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Early in the battle the headquarters holds, but its draw is still taken.
TEST_F(ManoeuvreTest, AnEarlyHeadquartersHoldsAfterItsDraw) {
  AiUnit* hq = Unit(4, 4, 17);
  GiveManoeuvre(hq, 2);
  g_aiClock = 5;
  const i32 seed = Rand_GetSeed();
  AiGoal* task = Keep(SAI_BehaviourCommand(hq));
  g_aiClock = 0;
  EXPECT_EQ(DrawsSince(seed), 1);
  ASSERT_NE(task, nullptr);
  EXPECT_EQ(task->type, GOAL_HIDE);
  EXPECT_EQ(SAI_BehaviourCommand(Unit(8, 8, 1)), nullptr) << "not a headquarters";
}

// ---------------------------------------------------------------------------
// The step function's exits

// Step 5 within one tile of the destination (both tile differences at most 1) has
// arrived; further away without a route request it starts again.
TEST_F(ManoeuvreTest, PlanningNextToTheDestinationHasArrived) {
  AiUnit* unit = Unit(10, 10, 1);
  AiGoal* goal = GiveManoeuvre(unit, 2);
  for (i32 dx : {1, 2}) {
    Ai_LocationInitTile(goal->destination, 10 + dx, 9, 5, nullptr);
    goal->moveStep = 5;
    EXPECT_EQ(SAI_RunManoeuvre(unit), nullptr);
    EXPECT_EQ(goal->moveStep, dx == 1 ? 6 : 0) << "dx " << dx;
  }
}

// Step 6: a foot unit hides 3 steps, a vehicle defends (defend flag set) 3 steps, and the
// manoeuvre ends with 7; the headquarters types end it with 0 and defend, or hide after
// a sneak (style 14).
struct ArrivalCase {
  const char* name;
  u8 taskType;
  u32 style;
  u32 type;
  bool defendFlag;
  const char* ended;
};
void PrintTo(const ArrivalCase& c, std::ostream* os) { *os << c.name; }

class ManoeuvreArrival : public ManoeuvreTest, public ::testing::WithParamInterface<ArrivalCase> {};

TEST_P(ManoeuvreArrival, TheNextTaskHoldsTheNewPlace) {
  const ArrivalCase& c = GetParam();
  AiUnit* unit = Unit(10, 10, c.taskType);
  AiGoal* goal = GiveManoeuvre(unit, 2);
  goal->style = c.style;
  goal->moveStep = 6;
  AiGoal* task = Keep(SAI_RunManoeuvre(unit));
  ASSERT_NE(task, nullptr);
  EXPECT_EQ(task->type, c.type);
  EXPECT_EQ(task->duration, 3);
  if (c.type == GOAL_DEFEND) {
    EXPECT_EQ((task->flags & AIG_DEFEND_IN_PLACE) != 0, c.defendFlag);
  }
  EXPECT_EQ(unit->goal, nullptr);
  EXPECT_TRUE(TraceHas(c.ended));
  EXPECT_NE(unit->flags & AIU_STEPPED, 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Manoeuvre, ManoeuvreArrival,
    ::testing::Values(ArrivalCase{"FootHides", 1, 0, GOAL_HIDE, false, "g8 ended 7"},
                      ArrivalCase{"VehicleDefends", 9, 0, GOAL_DEFEND, true, "g8 ended 7"},
                      ArrivalCase{"HeadquartersDefends", 17, 0, GOAL_DEFEND, true, "g8 ended 0"},
                      ArrivalCase{"HeadquartersAfterSneakHides", 18, 14, GOAL_HIDE, false,
                                  "g8 ended 0"}),
    [](const auto& info) { return std::string(info.param.name); });

// Step 4 without a route: the failed candidate goes, the next one becomes the destination
// (its whole place), back to step 3; the last one failing ends the manoeuvre with 10.
TEST_F(ManoeuvreTest, AFailedSearchTriesTheNextCandidate) {
  AiUnit* unit = Unit(10, 10, 1);
  AiGoal* goal = GiveManoeuvre(unit, 2);
  AiLocation a, b;
  Ai_LocationInitTile(&a, 22, 22, 5, nullptr);
  Ai_LocationInitTile(&b, 4, 25, 9, nullptr);
  goal->candidates = Ai_NewCandidate(Ai_NewCandidate(static_cast<AiCandidate*>(nullptr), &b), &a);
  Ai_LocationCopyInit(goal->destination, &a);
  goal->moveStep = 4;
  unit->routeRequest = nullptr;  // no request to search: no route
  EXPECT_EQ(SAI_RunManoeuvre(unit), nullptr);
  EXPECT_EQ(goal->moveStep, 3);
  ASSERT_EQ(Ai_CountCandidates(goal->candidates), 1);
  EXPECT_TRUE(Ai_SamePlace(goal->destination, &b));
  EXPECT_EQ(goal->destination->tileX, 4);
  EXPECT_EQ(goal->destination->tilePos, 9);

  goal->moveStep = 4;
  AiGoal* task = Keep(SAI_RunManoeuvre(unit));
  ASSERT_NE(task, nullptr);
  EXPECT_EQ(task->type, GOAL_WAIT);
  EXPECT_EQ(task->duration, 2);
  EXPECT_EQ(unit->goal, nullptr);
  EXPECT_TRUE(TraceHas("g8 ended 10"));
}

// ---------------------------------------------------------------------------
// Position helpers

// The threat word holds 7 bits each: side 0 foot, side 1 foot, side 0 vehicles, side 1
// vehicles, from bit 0.
TEST_F(ManoeuvreTest, CellThreatReadsTheSidesSevenBits) {
  AiLocation place;
  Ai_LocationInitTile(&place, 4, 4, 5, nullptr);
  AiCell* cell = Ai_CellOf(&place);
  ASSERT_NE(cell, nullptr);
  cell->threat = 10u | (20u << 7) | (30u << 14) | (127u << 21);
  EXPECT_EQ(Ai_CellThreat(0, &place, 0), 10);
  EXPECT_EQ(Ai_CellThreat(1, &place, 0), 20);
  EXPECT_EQ(Ai_CellThreat(0, &place, 2), 30);
  EXPECT_EQ(Ai_CellThreat(1, &place, 1), 127);
  EXPECT_EQ(Ai_CellThreat(2, &place, 0), 0);
  EXPECT_EQ(Ai_CellThreat(-1, &place, 1), 0);
}

u32 LoadAt(i32 tileX, i32 tileY) {
  AiLocation place;
  Ai_LocationInitTile(&place, tileX, tileY, 5, nullptr);
  return (Ai_CellOf(&place)->cellFlags >> 23) & 0xFF;
}

// Each other real unit of the side adds its size class to its cell, to its move or
// manoeuvre destination's cell when different, and to its leg's when different from
// both; other bits of the flag word stay.
TEST_F(ManoeuvreTest, CellLoadsCountWhereFriendsStandAndGo) {
  AiUnit* unit = Unit(1, 1, 1);
  AiUnit* a = Unit(4, 4, 1);  // cell (1, 1)
  a->sizeClass = 3;
  a->goal = SAI_GoalManoeuvre(a);
  Ai_LocationInitTile(a->goal->destination, 13, 4, 5, nullptr);  // cell (4, 1)
  a->taskGoal = SAI_NewGoal(a, GOAL_MOVE_LEG);
  Ai_LocationInitTile(a->taskGoal->destination, 7, 4, 5, nullptr);  // cell (2, 1)
  AiUnit* b = Unit(5, 5, 1, 2);  // another player of side 0, cell (1, 1)
  b->sizeClass = 2;
  b->taskGoal = SAI_NewGoal(b, GOAL_MOVE_LEG);
  Ai_LocationInitTile(b->taskGoal->destination, 4, 3, 5, nullptr);  // its own cell
  AiUnit* enemy = Unit(13, 4, 1, 1);
  enemy->sizeClass = 4;
  unit->sizeClass = 7;
  AiLocation far;
  Ai_LocationInitTile(&far, 28, 28, 5, nullptr);
  Ai_CellOf(&far)->cellFlags = (200u << 23) | 0x1Eu;
  Ai_UpdateCellLoads(unit);
  EXPECT_EQ(LoadAt(4, 4), 5u);
  EXPECT_EQ(LoadAt(13, 4), 3u);
  EXPECT_EQ(LoadAt(7, 4), 3u);
  EXPECT_EQ(LoadAt(1, 1), 0u) << "the unit itself";
  EXPECT_EQ(LoadAt(28, 28), 0u);
  EXPECT_EQ(Ai_CellOf(&far)->cellFlags, 0x1Eu);
  Ai_UpdateCellLoads(nullptr);
  EXPECT_EQ(LoadAt(4, 4), 0u);
}

// Soldiers of the player's real units bound for the cell: by their move or manoeuvre
// destination, else their leg's, else where they stand.
TEST_F(ManoeuvreTest, SoldiersHeadingToACell) {
  AiUnit* self = Unit(4, 4, 1);
  self->soldierCount = 100;
  AiUnit* standing = Unit(5, 5, 1);
  standing->soldierCount = 3;
  AiUnit* leaving = Unit(3, 3, 1);
  leaving->soldierCount = 20;
  leaving->goal = SAI_GoalManoeuvre(leaving);
  Ai_LocationInitTile(leaving->goal->destination, 20, 20, 5, nullptr);
  AiUnit* coming = Unit(20, 20, 1);
  coming->soldierCount = 7;
  coming->taskGoal = SAI_NewGoal(coming, GOAL_MOVE_LEG);
  Ai_LocationInitTile(coming->taskGoal->destination, 4, 5, 5, nullptr);
  AiUnit* other = Unit(4, 3, 1, 2);
  other->soldierCount = 50;
  AiLocation place;
  Ai_LocationInitTile(&place, 3, 5, 5, nullptr);
  EXPECT_EQ(Ai_SoldiersHeadingTo(0, 0, &place, self), 10);
  EXPECT_EQ(Ai_SoldiersHeadingTo(0, 0, &place, nullptr), 110);
  EXPECT_EQ(Ai_SoldiersHeadingTo(2, 0, &place, nullptr), 50);
  EXPECT_EQ(Ai_SoldiersHeadingTo(0, 1, &place, nullptr), 0);
}

TEST_F(ManoeuvreTest, ScoreGreaterIsTrueWhenTheSecondIsGreater) {
  EXPECT_TRUE(Ai_ScoreGreater(-5, 3));
  EXPECT_FALSE(Ai_ScoreGreater(3, 3));
  EXPECT_FALSE(Ai_ScoreGreater(4, -13999));
}

}  // namespace

namespace {

// ---------------------------------------------------------------------------
// Exposed foot units: a computer foot unit, not a fire unit, on defence below 53. Moving
// within one cell of a computer unit fired at, the exposed ones end their legs with 4;
// on good ground a leg at the same pace goes on.

struct ExposedCase {
  const char* name;
  u8 taskType;
  u32 controlMode;
  u32 defence;
  bool exposed;
};
void PrintTo(const ExposedCase& c, std::ostream* os) { *os << c.name; }

class ManoeuvreExposedFoot : public ManoeuvreTest,
                             public ::testing::WithParamInterface<ExposedCase> {};

TEST_P(ManoeuvreExposedFoot, StopsWhenANeighbourIsFiredAt) {
  const ExposedCase& c = GetParam();
  // Each leg goes at the pace and stance its unit would choose under fire now, so that
  // only exposure can stop it.
  auto legAtOwnPace = [](AiUnit* u) {
    AiGoal* leg = SAI_NewGoal(u, GOAL_MOVE_LEG);
    u->lastContactTime = static_cast<u32>(g_aiClock);
    u32 stance = 3, pace = 3;
    SAI_ChooseLegPace(u, 0, &stance, &pace);
    leg->stance = stance;
    leg->pace = pace;
    u->taskGoal = leg;
    return leg;
  };
  AiUnit* target = Unit(4, 4, 1, 1);
  world_.sim().defenceAt[world_.Tile(4, 4)] = 90;
  legAtOwnPace(target);
  AiUnit* mover = Unit(6, 5, c.taskType, 1);
  mover->controlMode = c.controlMode;
  world_.sim().defenceAt[world_.Tile(6, 5)] = c.defence;
  AiGoal* leg = legAtOwnPace(mover);
  EXPECT_EQ(SAI_IsExposedFoot(mover), c.exposed);
  AiUnit* shooter = Unit(25, 25, 1, 0);
  SAI_OnFireFromUnit(shooter, world_.Tile(25, 25), target, world_.Tile(4, 4));
  EXPECT_NE(target->taskGoal, nullptr) << "good ground";
  if (c.exposed) {
    EXPECT_EQ(mover->taskGoal, nullptr);
    EXPECT_NE(g_aiHooks.find("hook SAI_OnGoalOutcome g1 4"), std::string::npos);
  } else {
    EXPECT_EQ(mover->taskGoal, leg);
  }
}

INSTANTIATE_TEST_SUITE_P(Manoeuvre, ManoeuvreExposedFoot,
                         ::testing::Values(ExposedCase{"OpenGround", 1, 0, 0, true},
                                           ExposedCase{"Defence52", 3, 0, 52, true},
                                           ExposedCase{"Defence53", 3, 0, 53, false},
                                           ExposedCase{"FireUnit", 7, 0, 0, false},
                                           ExposedCase{"Headquarters", 17, 0, 0, true},
                                           ExposedCase{"Vehicle", 8, 0, 0, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A unit under a player's order is never exposed in this sense.
TEST_F(ManoeuvreTest, APlayersFootUnitIsNotExposed) {
  AiUnit* unit = Unit(4, 4, 1);
  unit->controlMode = 1;
  EXPECT_FALSE(SAI_IsExposedFoot(unit));
  unit->controlMode = 0;
  EXPECT_TRUE(SAI_IsExposedFoot(unit));
}

}  // namespace

namespace {

// ---------------------------------------------------------------------------
// The overrun: a class-1 unit attacking a foot unit within one cell drives onto it when
// the target's tile gives cover below 40, the way costs 1..24 and it is not the unit's
// own tile; the attack becomes a leg (stance 3, pace 3) onto the target's place.

struct OverrunCase {
  const char* name;
  u8 taskType;
  u8 targetType;
  i32 targetX, targetY;  // the unit stands on tile (10, 10)
  u32 cover;
  i32 cost;
  bool overruns;
};
void PrintTo(const OverrunCase& c, std::ostream* os) { *os << c.name; }

class ManoeuvreOverrun : public ManoeuvreTest, public ::testing::WithParamInterface<OverrunCase> {};

TEST_P(ManoeuvreOverrun, DrivesOntoAFootUnitInTheOpen) {
  const OverrunCase& c = GetParam();
  AiUnit* unit = Unit(10, 10, c.taskType);
  AiUnit* enemy = Unit(c.targetX, c.targetY, c.targetType, 1);
  world_.sim().coverAt[world_.Tile(c.targetX, c.targetY)] = c.cover;
  const i32 cost = c.cost;
  world_.sim().stepCost = [cost](u8, i32, i32, u8, u8) { return cost; };
  AiGoal* attack = SAI_NewGoal(unit, GOAL_ATTACK_UNIT);
  attack->targetUnit = enemy;
  Ai_LocationCopyInit(attack->destination, enemy->location);
  AiGoal* task = Keep(SAI_OverrunFoot(unit, attack));
  ASSERT_NE(task, nullptr);
  if (!c.overruns) {
    EXPECT_EQ(task, attack);
    return;
  }
  EXPECT_EQ(task->type, GOAL_MOVE_LEG);
  EXPECT_TRUE(Ai_SamePlace(task->destination, enemy->location));
  EXPECT_EQ(task->destination->tileIndex, world_.Tile(c.targetX, c.targetY));
  EXPECT_EQ(task->stance, 3u);
  EXPECT_EQ(task->pace, 3u);
}

INSTANTIATE_TEST_SUITE_P(
    Manoeuvre, ManoeuvreOverrun,
    ::testing::Values(OverrunCase{"TankOverNextTile", 12, 1, 11, 10, 0, 10, true},
                      OverrunCase{"IntoTheNextCell", 11, 2, 12, 11, 39, 24, true},
                      OverrunCase{"HeavyHeadquarters", 19, 1, 9, 9, 0, 1, true},
                      OverrunCase{"Cover40", 12, 1, 11, 10, 40, 10, false},
                      OverrunCase{"Cost25", 12, 1, 11, 10, 0, 25, false},
                      OverrunCase{"NoWay", 12, 1, 11, 10, 0, 0, false},
                      OverrunCase{"TwoCellsOff", 12, 1, 16, 10, 0, 10, false},
                      OverrunCase{"OnItsOwnTile", 12, 1, 10, 10, 0, 10, false},
                      OverrunCase{"WheeledVehicle", 8, 1, 11, 10, 0, 10, false},
                      OverrunCase{"VehicleTarget", 12, 12, 11, 10, 0, 10, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A task other than an attack passes unchanged, and so does none.
TEST_F(ManoeuvreTest, OnlyAnAttackIsOverrun) {
  AiUnit* unit = Unit(10, 10, 12);
  AiGoal* hide = Keep(SAI_GoalHide(unit, 3, -1));
  EXPECT_EQ(SAI_OverrunFoot(unit, hide), hide);
  EXPECT_EQ(SAI_OverrunFoot(unit, nullptr), nullptr);
}

// ---------------------------------------------------------------------------
// The manoeuvre's route request: kind 0 for mover classes 1 and 2, else 4; its cells lose
// those within one cell of an enemy vehicle next to the unit that the unit cannot hurt,
// but never the unit's own cell or the goal's destination.

bool Allowed(const AiUnit* unit, i32 x, i32 y) {
  return Ai_CellBitSetHas(Ai_RouteAllowedCells(unit), x, y);
}

TEST_F(ManoeuvreTest, TheRouteAvoidsVehiclesItCannotHurt) {
  AiUnit* unit = Unit(10, 10, 1);  // cell (3, 3)
  AiGoal* goal = GiveManoeuvre(unit, 2);
  Ai_LocationInitTile(goal->destination, 16, 13, 5, nullptr);  // cell (5, 4)
  Unit(13, 10, 12, 1);  // a tank it cannot hurt, cell (4, 3)
  AiUnit* hurt = Unit(7, 7, 12, 1);                            // cell (2, 2)
  world_.sim().fireEffect[{unit->team, hurt->team}] = 50;
  Unit(7, 13, 1, 1);   // a foot unit next to it, cell (2, 4)
  Unit(11, 11, 8, 1);  // a vehicle in the unit's own cell
  Unit(22, 4, 8, 1);   // one two cells off, cell (7, 1)
  SAI_StartManoeuvreRoute(unit);
  ASSERT_NE(unit->routeRequest, nullptr);
  EXPECT_EQ(unit->routeRequest->caution, 4);
  EXPECT_TRUE(Ai_SameCell(unit->routeRequest->finalGoal, goal->destination));
  for (i32 x = 3; x <= 5; ++x)
    for (i32 y = 2; y <= 4; ++y) {
      const bool kept = (x == 3 && y == 3) || (x == 5 && y == 4);
      EXPECT_EQ(Allowed(unit, x, y), kept) << "cell " << x << ", " << y;
    }
  for (auto [x, y] : {std::pair{2, 3}, {6, 3}, {1, 1}, {2, 1}, {1, 4}, {2, 4}, {6, 0}, {8, 2}})
    EXPECT_TRUE(Allowed(unit, x, y)) << "cell " << x << ", " << y;
  SAI_FreeMovePlan(unit);

  AiUnit* tank = Unit(25, 25, 12);
  GiveManoeuvre(tank, 2);
  SAI_StartManoeuvreRoute(tank);
  ASSERT_NE(tank->routeRequest, nullptr);
  EXPECT_EQ(tank->routeRequest->caution, 0);
  SAI_FreeMovePlan(tank);
}

// ---------------------------------------------------------------------------
// Searching and planning the way

// Step 3 finding the unit already at the chosen place goes straight to 6 and frees the
// list; elsewhere it goes on to the search.
TEST_F(ManoeuvreTest, RatingAtTheUnitsOwnPlaceHasArrived) {
  AiUnit* unit = Unit(10, 10, 1);  // the centre of cell (3, 3)
  AiGoal* goal = GiveManoeuvre(unit, 2);
  AiLocation centre;
  Ai_LocationInit(&centre);
  Ai_LocationSetCell(&centre, 3, 3, -1, 5, nullptr, 0);
  goal->candidates = Ai_NewCandidate(static_cast<AiCandidate*>(nullptr), &centre);
  goal->moveStep = 3;
  EXPECT_EQ(SAI_RunManoeuvre(unit), nullptr);
  EXPECT_EQ(goal->moveStep, 6);
  EXPECT_EQ(goal->candidates, nullptr);

  Ai_LocationSetCell(&centre, 6, 3, -1, 5, nullptr, 0);
  goal->candidates = Ai_NewCandidate(static_cast<AiCandidate*>(nullptr), &centre);
  goal->moveStep = 3;
  EXPECT_EQ(SAI_RunManoeuvre(unit), nullptr);
  EXPECT_EQ(goal->moveStep, 4);
  EXPECT_EQ(goal->destination->cellX, 6);
}

// Step 4 searches to the destination and goes on; step 5 plans the legs, each no longer
// than the manoeuvre (25 steps for foot: six cells at 8 steps a cell would take 48).
TEST_F(ManoeuvreTest, ASearchedRouteGivesLegsCappedAtTheManoeuvre) {
  AiUnit* unit = Unit(10, 10, 1);  // cell (3, 3)
  AiGoal* goal = GiveManoeuvre(unit, 2);
  SAI_StartManoeuvreRoute(unit);
  ASSERT_NE(unit->routeRequest, nullptr);
  AiLocation far;
  Ai_LocationInitTile(&far, 28, 10, 5, nullptr);  // cell (9, 3)
  goal->candidates = Ai_NewCandidate(static_cast<AiCandidate*>(nullptr), &far);
  Ai_LocationCopyInit(goal->destination, &far);
  goal->moveStep = 4;
  EXPECT_EQ(SAI_RunManoeuvre(unit), nullptr);
  ASSERT_EQ(goal->moveStep, 5);
  AiGoal* legs = Keep(SAI_RunManoeuvre(unit));
  ASSERT_NE(legs, nullptr);
  EXPECT_EQ(goal->moveStep, 6);
  EXPECT_EQ(goal->candidates, nullptr);
  u16 longest = 0;
  for (AiGoal* leg = legs; leg; leg = leg->next) {
    EXPECT_EQ(leg->type, GOAL_MOVE_LEG);
    EXPECT_LE(leg->duration, 25);
    longest = std::max(longest, leg->duration);
  }
  EXPECT_EQ(longest, 25);
  unit->taskGoal = nullptr;
}

// Step 5 without legs: the candidate goes, and the next one's cell alone becomes the
// destination (not its tile or element); back to step 3.
TEST_F(ManoeuvreTest, AFailedPlanTakesOnlyTheNextCandidatesCell) {
  AiUnit* unit = Unit(10, 10, 1);
  AiGoal* goal = GiveManoeuvre(unit, 2);
  AiLocation a, b;
  Ai_LocationInitTile(&a, 22, 22, 5, nullptr);
  Ai_LocationInitTile(&b, 3, 24, 9, nullptr);  // cell (1, 8), off its centre
  goal->candidates =
      Ai_NewCandidate(Ai_NewCandidate(static_cast<AiCandidate*>(nullptr), &b), &a);
  Ai_LocationCopyInit(goal->destination, &a);
  SAI_StartManoeuvreRoute(unit);  // never searched: no route to plan
  ASSERT_NE(unit->routeRequest, nullptr);
  goal->moveStep = 5;
  EXPECT_EQ(SAI_RunManoeuvre(unit), nullptr);
  EXPECT_EQ(goal->moveStep, 3);
  ASSERT_EQ(Ai_CountCandidates(goal->candidates), 1);
  EXPECT_EQ(goal->destination->cellX, 1);
  EXPECT_EQ(goal->destination->cellY, 8);
  EXPECT_NE(goal->destination->tilePos, 9);
  EXPECT_NE(goal->destination->tileIndex, world_.Tile(3, 24));

  goal->moveStep = 5;
  AiGoal* task = Keep(SAI_RunManoeuvre(unit));
  ASSERT_NE(task, nullptr);
  EXPECT_EQ(task->type, GOAL_WAIT);
  EXPECT_EQ(task->duration, 2);
  EXPECT_EQ(unit->goal, nullptr);
  EXPECT_EQ(unit->routeRequest, nullptr);
}

// Step 5 with a request that starts in another cell: the unit has moved, so it starts
// over.
TEST_F(ManoeuvreTest, PlanningFromAnotherCellStartsOver) {
  AiUnit* unit = Unit(10, 10, 1);
  AiGoal* goal = GiveManoeuvre(unit, 2);
  Ai_LocationInitTile(goal->destination, 22, 22, 5, nullptr);
  SAI_StartManoeuvreRoute(unit);
  ASSERT_NE(unit->routeRequest, nullptr);
  SAI_OnUnitMoved(unit, world_.Tile(13, 10), 5);
  goal->moveStep = 5;
  EXPECT_EQ(SAI_RunManoeuvre(unit), nullptr);
  EXPECT_EQ(goal->moveStep, 0);
  SAI_FreeMovePlan(unit);
}

// ---------------------------------------------------------------------------
// Whom the headquarters joins: among units of rating below 3 that are not near, the least
// rating + k, ties to the smaller k; it goes k cells toward it. From cell (1, 1): a unit
// 12 tiles east has k = 3, one 15 tiles south k = 4 (the radius 40 of size class 6).

struct JoinCase {
  const char* name;
  i32 eastMorale;  // the south unit is of rating 0
  i32 cellX, cellY;
};
void PrintTo(const JoinCase& c, std::ostream* os) { *os << c.name; }

class ManoeuvreJoin : public ManoeuvreTest, public ::testing::WithParamInterface<JoinCase> {};

TEST_P(ManoeuvreJoin, GoesTowardTheWeakestNearest) {
  const JoinCase& c = GetParam();
  const i16 savedRadius = g_commandRadius[6];
  g_commandRadius[6] = 40;
  AiUnit* hq = Unit(4, 4, 17);
  world_.sim().sizeClass[hq->team] = 6;
  AiGoal* goal = GiveManoeuvre(hq, 2);
  Unit(16, 4, 1)->team->avgMorale = c.eastMorale;
  Unit(4, 19, 1)->team->avgMorale = 100;
  g_aiClock = 8;
  ScriptDraw(100, 99);
  AiGoal* task = Keep(SAI_BehaviourCommand(hq));
  g_aiClock = 0;
  g_commandRadius[6] = savedRadius;
  ASSERT_NE(task, nullptr);
  EXPECT_EQ(task->type, GOAL_MOVE_LEG);
  EXPECT_EQ(goal->destination->cellX, c.cellX);
  EXPECT_EQ(goal->destination->cellY, c.cellY);
  EXPECT_EQ(hq->routeRequest, nullptr);
  hq->taskGoal = nullptr;
}

INSTANTIATE_TEST_SUITE_P(
    Manoeuvre, ManoeuvreJoin,
    ::testing::Values(JoinCase{"LowerSumWins", 230, 1, 5},     // 2 + 3 against 0 + 4
                      JoinCase{"TieToTheNearer", 200, 4, 1},   // 1 + 3 against 0 + 4
                      JoinCase{"RatingThreeNever", 260, 1, 5},  // 3 is not below 3
                      JoinCase{"WeakestNearer", 100, 4, 1}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// ---------------------------------------------------------------------------
// Selectors that engage. The enemy is a target of the unit: in contact, within reach of
// every cell around it, and hit at firepower 60.

class ManoeuvreEngage : public ManoeuvreTest {
 protected:
  AiUnit* Enemy(AiUnit* unit, i32 x, i32 y, u8 taskType, bool seen) {
    AiUnit* enemy = Unit(x, y, taskType, 1);
    enemy->senseFlags |= AIS_IN_CONTACT;
    unit->senseFlags &= ~AIS_TASK_BIT;
    for (i32 d = 0; d < 8; ++d) {
      Ai_SetCellFireRange(enemy->location, d, 200);
      Ai_SetCellFireRange(unit->location, d, 200);
    }
    world_.sim().firepower[{unit->team, enemy->team}] = 60;
    if (seen) world_.sim().SeeEachOther(unit->team, enemy->team);
    return enemy;
  }
  static bool Engages(const AiGoal* task, const AiUnit* enemy) {
    if (!task) return false;
    if (task->type == GOAL_ATTACK_UNIT) return task->targetUnit == enemy;
    return task->type == GOAL_FIRE_AT_LOCATION &&
           Ai_SameCell(task->targetLocation, enemy->location);
  }
};

// A gun that cannot move engages its target at the first step; the manoeuvre ends with 9.
TEST_F(ManoeuvreEngage, AGunThatCannotMoveEngages) {
  AiUnit* gun = Unit(10, 10, 14);
  AiUnit* enemy = Enemy(gun, 16, 10, 1, true);
  GiveManoeuvre(gun, 2);
  AiGoal* task = Keep(SAI_RunManoeuvre(gun));
  EXPECT_TRUE(Engages(task, enemy));
  EXPECT_EQ(gun->goal, nullptr);
  EXPECT_TRUE(TraceHas("g8 ended 9"));
}

// Vehicle, heavy and gun selectors engage only for an enemy of their kind in sight; a
// vehicle any, a heavy unit the heavy task types, a gun mover class 3.
struct SightedCase {
  const char* name;
  u8 taskType;
  u8 enemyType;
  bool seen;
  bool engages;
};
void PrintTo(const SightedCase& c, std::ostream* os) { *os << c.name; }

class ManoeuvreSighted : public ManoeuvreEngage,
                         public ::testing::WithParamInterface<SightedCase> {};

TEST_P(ManoeuvreSighted, EngagesAnEnemyOfItsKindInSight) {
  const SightedCase& c = GetParam();
  AiUnit* unit = Unit(10, 10, c.taskType);
  AiUnit* enemy = Enemy(unit, 16, 13, c.enemyType, c.seen);
  AiGoal* task = nullptr;
  if (Ai_IsGunTaskType(c.taskType)) {
    task = Keep(SAI_BehaviourGun(unit));
  } else if (Ai_IsClass1TaskType(c.taskType)) {
    task = Keep(SAI_BehaviourHeavy(unit));
  } else {
    task = Keep(SAI_BehaviourVehicle(unit));
  }
  EXPECT_EQ(Engages(task, enemy), c.engages);
  if (!c.engages) {
    EXPECT_EQ(task, nullptr);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Manoeuvre, ManoeuvreSighted,
    ::testing::Values(SightedCase{"VehicleAnyEnemy", 8, 1, true, true},
                      SightedCase{"VehicleUnseen", 8, 1, false, false},
                      SightedCase{"HeavyAtTank", 12, 11, true, true},
                      SightedCase{"HeavyAtAntiTankFoot", 12, 4, true, true},
                      SightedCase{"HeavyAtRifles", 12, 1, true, false},
                      SightedCase{"GunAtGun", 15, 16, true, true},
                      SightedCase{"GunAtTank", 15, 12, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The foot selector engages when fired at this AI step on defence 52 or less, or, with an
// enemy in contact, when its TeamType's behaviour code is 3.
struct FootEngageCase {
  const char* name;
  u8 taskType;
  bool firedAt;
  u32 defence;
  i32 behaviourCode;
  bool engages;
};
void PrintTo(const FootEngageCase& c, std::ostream* os) { *os << c.name; }

class ManoeuvreFootEngage : public ManoeuvreEngage,
                            public ::testing::WithParamInterface<FootEngageCase> {};

TEST_P(ManoeuvreFootEngage, FiredAtOrBoldEngages) {
  const FootEngageCase& c = GetParam();
  world_.TypeOf(0, c.taskType).value74[5] = c.behaviourCode;
  AiUnit* unit = Unit(10, 10, c.taskType);
  AiUnit* enemy = Enemy(unit, 16, 13, 1, true);
  world_.sim().defenceAt[world_.Tile(10, 10)] = c.defence;
  g_aiClock = 9;
  if (c.firedAt) unit->lastContactTime = 9;
  AiGoal* task = Keep(SAI_BehaviourFoot(unit));
  g_aiClock = 0;
  EXPECT_EQ(Engages(task, enemy), c.engages);
  if (!c.engages) {
    EXPECT_EQ(task, nullptr);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Manoeuvre, ManoeuvreFootEngage,
    ::testing::Values(FootEngageCase{"FiredAtInTheOpen", 1, true, 0, 0, true},
                      FootEngageCase{"FiredAtOnDefence52", 2, true, 52, 0, true},
                      FootEngageCase{"FiredAtOnDefence53", 2, true, 53, 0, false},
                      FootEngageCase{"NotFiredAt", 1, false, 0, 0, false},
                      FootEngageCase{"FireUnitFiredAt", 7, true, 0, 0, false},
                      FootEngageCase{"BehaviourCode3", 3, false, 60, 3, true},
                      FootEngageCase{"BehaviourCode2", 3, false, 60, 2, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Arrived, a task type 4 unit does not shoot beyond the next cell: it hides one step.
TEST_F(ManoeuvreEngage, AnAntiTankTeamHidesRatherThanShootFar) {
  for (u8 taskType : {4, 1}) {
    AiUnit* unit = Unit(10, 10, taskType);
    AiUnit* enemy = Enemy(unit, 16, 13, 1, true);  // two cells off
    AiGoal* goal = GiveManoeuvre(unit, 2);
    goal->moveStep = 6;
    AiGoal* task = Keep(SAI_RunManoeuvre(unit));
    ASSERT_NE(task, nullptr);
    if (taskType == 4) {
      EXPECT_EQ(task->type, GOAL_HIDE);
      EXPECT_EQ(task->duration, 1);
    } else {
      EXPECT_TRUE(Engages(task, enemy));
    }
    Ai_DeleteUnit(enemy);
    Ai_RebuildUnitLists();
  }
}

}  // namespace

namespace {

// ---------------------------------------------------------------------------
// The selector by task type, with an enemy contact mark known far off (so no hold roll)
// at AI clock 0: foot types defend in place one step (no reserves: bad morale), fire
// units hold while the clock is below 15 (5 steps, the first hold), vehicles with a
// weapon of kind 2 choose as fire units, and vehicles, heavy units and guns see nobody.

struct DispatchCase {
  const char* name;
  u8 taskType;
  bool kind2;
  u32 type;  // 0: nothing
  u16 duration;
};
void PrintTo(const DispatchCase& c, std::ostream* os) { *os << c.name; }

class ManoeuvreDispatch : public ManoeuvreTest,
                          public ::testing::WithParamInterface<DispatchCase> {};

TEST_P(ManoeuvreDispatch, TheTaskTypeChoosesTheSelector) {
  const DispatchCase& c = GetParam();
  AiUnit* unit = Unit(10, 10, c.taskType);
  unit->goodMorale = 0;
  unit->vehicleValue = 1;
  if (c.kind2) world_.sim().weaponRange[{unit->team, 2}] = 480;
  Ai_RefreshUnitReach(unit);
  ASSERT_EQ(Ai_UnitHasWeaponKind(unit, 2), c.kind2);
  GiveManoeuvre(unit, 2);
  AiLocation far;
  Ai_LocationInitTile(&far, 28, 28, 5, nullptr);
  Ai_NewUnit("mark", 1, 1, &far, nullptr, 0, 1, 0);
  Ai_RebuildUnitLists();
  const i32 seed = Rand_GetSeed();
  AiGoal* task = Keep(SAI_ChooseBehaviour(unit));
  EXPECT_EQ(DrawsSince(seed), 0);
  if (c.type == 0) {
    EXPECT_EQ(task, nullptr);
    return;
  }
  ASSERT_NE(task, nullptr);
  EXPECT_EQ(task->type, c.type);
  EXPECT_EQ(task->duration, c.duration);
}

INSTANTIATE_TEST_SUITE_P(
    Manoeuvre, ManoeuvreDispatch,
    ::testing::Values(DispatchCase{"Type0Foot", 0, false, GOAL_DEFEND, 1},
                      DispatchCase{"Type6Foot", 6, false, GOAL_DEFEND, 1},
                      DispatchCase{"HeadquartersFoot", 17, false, GOAL_DEFEND, 1},
                      DispatchCase{"FireUnit", 7, false, GOAL_HIDE, 5},
                      DispatchCase{"FireVehicle", 20, false, GOAL_DEFEND, 5},
                      DispatchCase{"Vehicle", 8, false, 0, 0},
                      DispatchCase{"VehicleWithKind2", 10, true, GOAL_DEFEND, 5},
                      DispatchCase{"CommandVehicleWithKind2", 18, true, GOAL_DEFEND, 5},
                      DispatchCase{"Heavy", 13, false, 0, 0},
                      DispatchCase{"HeavyWithKind2", 11, true, 0, 0},
                      DispatchCase{"HeavyHeadquarters", 19, false, 0, 0},
                      DispatchCase{"Gun", 16, false, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// The fire unit's selector: out of contact (or of a vehicle task type) and outside a
// building it holds while the AI clock is below 15; else nothing.
struct FireUnitCase {
  const char* name;
  u8 taskType;
  bool inContact;
  bool inBuilding;
  i32 clock;
  bool holds;
};
void PrintTo(const FireUnitCase& c, std::ostream* os) { *os << c.name; }

class ManoeuvreFireUnit : public ManoeuvreTest,
                          public ::testing::WithParamInterface<FireUnitCase> {};

TEST_P(ManoeuvreFireUnit, HoldsEarlyOutsideBuildings) {
  const FireUnitCase& c = GetParam();
  AiUnit* unit = Unit(10, 10, c.taskType);
  if (c.inContact) unit->senseFlags |= AIS_IN_CONTACT;
  if (c.inBuilding) world_.sim().buildingAt[world_.Tile(10, 10)] = 2;
  g_aiClock = c.clock;
  AiGoal* task = Keep(SAI_BehaviourFireUnit(unit));
  g_aiClock = 0;
  EXPECT_EQ(task != nullptr, c.holds);
}

INSTANTIATE_TEST_SUITE_P(
    Manoeuvre, ManoeuvreFireUnit,
    ::testing::Values(FireUnitCase{"Clock14", 7, false, false, 14, true},
                      FireUnitCase{"Clock15", 7, false, false, 15, false},
                      FireUnitCase{"FootInContact", 7, true, false, 0, false},
                      FireUnitCase{"VehicleInContact", 20, true, false, 0, true},
                      FireUnitCase{"InABuilding", 7, false, true, 0, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The headquarters fired at this step while exposed engages rather than join a unit far
// off (which it does when not fired at); later in the battle, with nobody to join, type
// 17 holds and the vehicle types do nothing.
TEST_F(ManoeuvreEngage, TheHeadquartersUnderFireEngages) {
  for (bool firedAt : {true, false}) {
    AiUnit* hq = Unit(10, 10, 17);
    AiUnit* enemy = Enemy(hq, 16, 13, 1, true);
    AiUnit* far = Unit(10, 28, 1);
    far->team->avgMorale = 100;
    GiveManoeuvre(hq, 2);
    g_aiClock = 9;
    if (firedAt) hq->lastContactTime = 9;
    ScriptDraw(100, 99);
    AiGoal* task = SAI_BehaviourCommand(hq);
    g_aiClock = 0;
    ASSERT_NE(task, nullptr);
    if (firedAt) {
      EXPECT_TRUE(Engages(task, enemy));
    } else {
      EXPECT_EQ(task->type, GOAL_MOVE_LEG);
    }
    SAI_FreeGoal(task);
    for (AiUnit* u : {hq, enemy, far}) Ai_DeleteUnit(u);
    Ai_RebuildUnitLists();
  }
}

TEST_F(ManoeuvreTest, AHeadquartersWithNobodyToJoin) {
  g_aiClock = 9;
  for (u8 t : {17, 18, 19}) {
    AiUnit* hq = Unit(10, 10, t);
    GiveManoeuvre(hq, 2);
    AiGoal* task = SAI_BehaviourCommand(hq);
    EXPECT_EQ(task != nullptr, t == 17) << "task type " << static_cast<i32>(t);
    SAI_FreeGoal(task);
    Ai_DeleteUnit(hq);
    Ai_RebuildUnitLists();
  }
  g_aiClock = 0;
}

}  // namespace
