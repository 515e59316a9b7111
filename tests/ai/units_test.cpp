#include "ai/ai_world.h"
#include "app/errors_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The layer's own texts of the sample library (unit names among them) behind the
// captions every library needs, loaded once for the whole program: a unit's name is a
// resource text, and a missing text is fatal.
std::string LibraryWithLayerTexts() {
  // If the file cannot be opened, nothing is copied and the text stays empty. Both brace searches
  // below then fail and the library holds just the three captions, so the problem shows up later
  // as a missing unit name and not here.
  std::ifstream in(std::filesystem::path(tqvm_test::EnvOr("TQVM_DATA_DIR")) / "resources" /
                   "strings" / "ai.json");
  std::stringstream all;
  all << in.rdbuf();
  std::string texts = all.str();
  // The entries are cut out between the first and the last brace, so braces inside a text survive.
  // For {"1": "a"} the braces sit at 0 and 9, and substr(1, 8) yields the bare entry, ready to be
  // joined to the captions by a comma.
  const size_t open = texts.find('{'), close = texts.rfind('}');
  std::string library = R"({"version": "2.03.4.5", "strings": {)"
                        R"("30025": "Caption One", "30026": "Caption Two", "30027": "Text missing")";
  // close > open matters beyond mere presence: with the braces in the wrong order, close - open -
  // 1 would wrap around as an unsigned value and substr would take the rest of the text.
  if (open != std::string::npos && close != std::string::npos && close > open)
    library += "," + texts.substr(open + 1, close - open - 1);
  return library + R"(}, "dialogs": {}, "accelerators": {}})";
}

// Keeps one report_test::GameRun alive across the whole program. GoogleTest calls SetUp before the
// first test and TearDown after the last, and it owns the registered object, so nobody here
// deletes it. Registration happens in a static initialiser, before the tests are run.
class LayerTexts : public ::testing::Environment {
 public:
  void SetUp() override {
    run_ = std::make_unique<report_test::GameRun>();
    // The library string is a temporary that lives until Start returns, so the pointer is good for
    // the call alone. A failed assertion here is fatal for the environment, and GoogleTest then
    // runs no test, which spares every case a misleading failure about names.
    ASSERT_TRUE(run_->Start({}, LibraryWithLayerTexts().c_str()));
  }
  void TearDown() override { run_.reset(); }

 private:
  std::unique_ptr<report_test::GameRun> run_;
};

::testing::Environment* const g_layerTexts =
    ::testing::AddGlobalTestEnvironment(new LayerTexts);

// Base of the fixtures here. A goal or place that lives on a test's stack dies when the test body
// ends, before TearDown walks the units, so a test that hangs such a goal on a unit must set the
// pointer back to null first. Goals from SAI_NewGoal may stay attached.
class Units : public ::testing::Test {
 protected:
  // Runs while world_ still exists, since members are destroyed after TearDown; deleted units can
  // therefore still reach their Teams. Tests that have emptied the lists themselves come through
  // here too, so the call has to cope with no units.
  void TearDown() override { Ai_DeleteAllUnits(); }

  // A unit without a Team: the task-type table alone sets its values.
  AiUnit* Bare(u8 side, u8 taskType, u8 isReal = 1, u8 fixed = 0) {
    // The side goes in twice because Ai_NewUnit takes two such bytes, and the two null pointers
    // mean no place and no Team. With isReal 0 the result is a contact mark, which the list and
    // loss tests treat differently from a real unit.
    return Ai_NewUnit("Bare", side, side, nullptr, nullptr, isReal, taskType, fixed);
  }

  // A row is 30 tiles wide and a cell is 3 x 3 tiles, and the expected numbers below follow from
  // that. Tile (10, 7) has index 7 x 30 + 10 = 220 and lies in cell (10 / 3, 7 / 3) = (3, 2).
  AiWorld world_{30, 21};
};

// ---------------------------------------------------------------------------
// Task-type defaults

struct TaskRowCase {
  const char* name;
  u8 taskType;
  i32 moverClass;
  u32 isVehicle;
  i16 sizeClass;
  // One number serves four checks: maximum and current firepower, against armour and soft. The
  // soft fields are compared as u16, hence the casts in the test.
  i16 maxFirepower;
  u16 soldierCount;
  // Whether AIS_TASK_BIT is expected in senseFlags. Of the rows below, types 7 and 20 expect it
  // clear although they share their mover class with types that keep it.
  bool taskBit;
  u16 vehicleValue;
};
// GoogleTest finds this overload by the argument's namespace and uses it in failure messages.
// Without it the row would be printed as raw bytes, pointer value included. The other PrintTo
// functions serve the same end.
void PrintTo(const TaskRowCase& c, std::ostream* os) { *os << c.name; }

class TaskRows : public Units, public ::testing::WithParamInterface<TaskRowCase> {};

TEST_P(TaskRows, ANewUnitTakesItsTaskTypesDefaults) {
  const TaskRowCase& c = GetParam();
  AiUnit* unit = Bare(0, c.taskType);
  ASSERT_NE(unit, nullptr);
  EXPECT_EQ(unit->taskType, c.taskType);
  EXPECT_EQ(unit->moverClass, c.moverClass);
  // The free function must agree with the value stored in the unit, so a change to the table that
  // reaches just one of them fails here.
  EXPECT_EQ(Ai_MoverClass(c.taskType), c.moverClass);
  EXPECT_EQ(unit->isVehicle, c.isVehicle);
  EXPECT_EQ(unit->sizeClass, c.sizeClass);
  EXPECT_EQ(unit->maxFirepowerArmour, c.maxFirepower);
  EXPECT_EQ(unit->maxFirepowerSoft, static_cast<u16>(c.maxFirepower));
  // A new unit starts at its full firepower.
  EXPECT_EQ(unit->firepowerArmour, c.maxFirepower);
  EXPECT_EQ(unit->firepowerSoft, static_cast<u16>(c.maxFirepower));
  EXPECT_EQ(unit->soldierCount, c.soldierCount);
  EXPECT_EQ((unit->senseFlags & AIS_TASK_BIT) != 0, c.taskBit);
  EXPECT_EQ(unit->vehicleValue, c.vehicleValue);
}

// The rows cover mover classes 0 to 3, and class 0 is the one with isVehicle 0. The gun row has
// isVehicle 1 and yet a vehicle value of 0, so the two must not be derived from each other. The
// name function needs unique names made of letters and digits, since they become part of the test
// names.
INSTANTIATE_TEST_SUITE_P(
    Table, TaskRows,
    ::testing::Values(TaskRowCase{"Type0", 0, 0, 0, 1, 2, 1, true, 140},
                      TaskRowCase{"Type3", 3, 0, 0, 3, 1, 8, true, 140},
                      TaskRowCase{"Type7ClearsTheTaskBit", 7, 0, 0, 2, 3, 4, false, 140},
                      TaskRowCase{"Type17", 17, 0, 0, 1, 2, 1, true, 140},
                      TaskRowCase{"Type9", 9, 2, 1, 4, 5, 3, true, 140},
                      TaskRowCase{"Type20ClearsTheTaskBit", 20, 2, 1, 4, 5, 3, false, 140},
                      TaskRowCase{"Type19", 19, 1, 1, 4, 15, 4, true, 140},
                      TaskRowCase{"Type15GunHasNoVehicleValue", 15, 3, 1, 2, 6, 5, true, 0}),
    [](const ::testing::TestParamInfo<TaskRowCase>& info) { return std::string(info.param.name); });

// Valid task types run from 0 to 20; on either side of that range Ai_MoverClass answers -1 and
// does not read its table.
TEST(UnitTaskTypes, MoverClassesAndTheirCostClasses) {
  EXPECT_EQ(Ai_MoverClass(-1), -1);
  EXPECT_EQ(Ai_MoverClass(21), -1);
  EXPECT_FALSE(Ai_IsValidTaskType(21));
  EXPECT_TRUE(Ai_IsValidTaskType(0));
  EXPECT_TRUE(Ai_IsValidTaskType(20));
  // The array is shifted by one so that class -1 can have an entry: expected[0] belongs to class
  // -1, expected[1] to class 0, and expected[5] to class 4, which is past the last valid class and
  // gives -1 again.
  const i32 expected[6] = {-1, 1, 12, 10, 15, -1};
  for (i32 c = -1; c <= 4; ++c) EXPECT_EQ(Ai_MoverCostClass(c), expected[c + 1]) << c;
}

// The Team's type gives both maximum firepower values and the soldier count, its average
// E attribute the initiative delay: (rating + 2) x 15.
struct TeamValuesCase {
  const char* name;
  i32 avgExperience;
  u16 initiativeDelay;
};
void PrintTo(const TeamValuesCase& c, std::ostream* os) { *os << c.name; }

class TeamValues : public Units, public ::testing::WithParamInterface<TeamValuesCase> {};

TEST_P(TeamValues, TheTeamsTypeAndExperienceSetTheUnitsValues) {
  // The type table is filled before the unit is made because the unit takes its values at
  // creation. Entry 0 becomes both firepower maxima, entry 1 the soldier count.
  world_.TypeOf(1, 12).value90[0] = 40;
  world_.TypeOf(1, 12).value90[1] = 6;
  Team* team = world_.AddTeam(1, 4, 4, 12);
  team->avgExperience = GetParam().avgExperience;
  AiUnit* unit = Ai_NewUnit("T", 1, 1, nullptr, team, 1, 12, 0);
  ASSERT_NE(unit, nullptr);
  // Task type 12 does scale by 2/3 when the values come through Ai_SetUnitMaxFirepower, which
  // would make 26 of this 40. Values taken from the Team's type bypass that step.
  EXPECT_EQ(unit->maxFirepowerArmour, 40);  // not scaled for the vehicle type
  EXPECT_EQ(unit->maxFirepowerSoft, 40);
  EXPECT_EQ(unit->firepowerArmour, 40);
  EXPECT_EQ(unit->soldierCount, 6);
  EXPECT_EQ(unit->initiativeDelay, GetParam().initiativeDelay);
}

// Worked backwards through the formula above, the delays 30, 90 and 105 stand for ratings of 0, 4
// and 5: (0 + 2) x 15, (4 + 2) x 15 and (5 + 2) x 15. Higher experience thus means a longer delay.
INSTANTIATE_TEST_SUITE_P(Table, TeamValues,
                         ::testing::Values(TeamValuesCase{"Green", 100, 30},
                                           TeamValuesCase{"Seasoned", 300, 90},
                                           TeamValuesCase{"Veteran", 400, 105}),
                         [](const ::testing::TestParamInfo<TeamValuesCase>& info) {
                           return std::string(info.param.name);
                         });

// A team type index from outside the side's table reads nothing.
TEST_F(Units, ATeamTypeOutsideItsTableLeavesTheTaskTypesValues) {
  Team* team = world_.AddTeam(0, 4, 4, 1);
  // The bad index is written after AddTeam, which was handed a valid type, so just the reading of
  // the Team's type during unit creation is put to the test.
  team->teamType = 21;
  AiUnit* unit = Ai_NewUnit("T", 0, 0, nullptr, team, 1, 1, 0);
  ASSERT_NE(unit, nullptr);
  EXPECT_EQ(unit->maxFirepowerArmour, 3);
  EXPECT_EQ(unit->soldierCount, 7);
  // The negative side of the range is tried through a change of task type, the other path that
  // reads the Team. Types 1 and 2 share a firepower of 3, so it is the soldier count going from 7
  // to 3 that proves the change took place.
  team->teamType = -1;
  Ai_SetUnitTaskType(unit, 2);
  EXPECT_EQ(unit->maxFirepowerArmour, 3);
  EXPECT_EQ(unit->soldierCount, 3);
}

// ---------------------------------------------------------------------------
// Creation

TEST_F(Units, ANewUnitStartsWithItsDefaults) {
  // The counter is global and its starting value depends on what ran before, so the expected
  // number is taken relative to it.
  const u16 first = g_aiNextUnitNumber;
  AiUnit* unit = Bare(1, 1);
  ASSERT_NE(unit, nullptr);
  EXPECT_EQ(unit->unitNumber, first);
  EXPECT_EQ(g_aiNextUnitNumber, first + 1);
  EXPECT_EQ(unit->side, 1);
  EXPECT_EQ(unit->isReal, 1u);
  // As an i8 this is -2, a start value distinct from the eight directions 0 to 7 and from the -1
  // that other facing checks expect.
  EXPECT_EQ(unit->facing, static_cast<i8>(254));
  EXPECT_EQ(unit->flags, AIU_WANTS_STEPS | AIU_WANTS_COMPANION | AIU_UNPLACED);
  // The task bit and the never-held bit; no Team, so it cannot fire.
  EXPECT_EQ(unit->senseFlags, AIS_TASK_BIT | AIS_NEVER_HELD);
  EXPECT_EQ(unit->initiativeDelay, 30);
  EXPECT_EQ(unit->assignTime, 1u);
  EXPECT_EQ(unit->lastContactTime, 0xFFFFFFFFu);
  EXPECT_EQ(unit->destFacing, -1);
  EXPECT_EQ(unit->routeNode, 65535);
  EXPECT_EQ(unit->routeNodeNext, 65535);
  EXPECT_EQ(unit->groupIndex, -1);
  // 512 is the top of the range for morale and strength alike; the setters refuse 513.
  EXPECT_EQ(unit->morale, 512u);
  EXPECT_EQ(unit->strength, 512u);
  EXPECT_EQ(unit->goodMorale, 1);
  EXPECT_EQ(unit->statusWord, 0);
  EXPECT_EQ(unit->goal, nullptr);
  EXPECT_EQ(unit->taskGoal, nullptr);
  ASSERT_NE(unit->location, nullptr);
  // The unit's location must be separate storage from the assumedLocation inside the record. If
  // the pointer led to the embedded one, a move would change both places at once.
  EXPECT_NE(unit->location, &unit->assumedLocation);
}

// The first call has a side of 2, the second a real byte of 2; both are one past the last valid
// value. A refusal has to come before the unit is linked, so the list head and the count are
// checked along with the returned null.
TEST_F(Units, ABadSideOrRealByteMakesNoUnit) {
  EXPECT_EQ(Ai_NewUnit("X", 2, 2, nullptr, nullptr, 1, 1, 0), nullptr);
  EXPECT_EQ(Ai_NewUnit("X", 0, 0, nullptr, nullptr, 2, 1, 0), nullptr);
  EXPECT_EQ(g_aiUnits, nullptr);
  EXPECT_EQ(Ai_CountUnits(), 0);
}

TEST_F(Units, ARealUnitIsNamedWithTheCounterAContactMarkWithoutIt) {
  // With the counter at 7 the real unit becomes "Rifles 7" and moves the counter to 8. The contact
  // mark keeps its bare name and leaves the counter alone, so making marks does not cause gaps in
  // the numbering.
  g_aiUnitNameCounter = 7;
  AiUnit* real = Ai_NewUnit("Rifles", 0, 0, nullptr, nullptr, 1, 1, 0);
  AiUnit* mark = Ai_NewUnit("Army contact", 1, 0, nullptr, nullptr, 0, 1, 0);
  ASSERT_NE(real, nullptr);
  ASSERT_NE(mark, nullptr);
  EXPECT_STREQ(Ai_UnitName(real), "Rifles 7");
  EXPECT_STREQ(Ai_UnitName(mark), "Army contact");
  EXPECT_EQ(g_aiUnitNameCounter, 8);
  EXPECT_STREQ(Ai_UnitName(nullptr), "No unit");
  // The counter is a global, so the value planted above is replaced for whatever runs next.
  g_aiUnitNameCounter = 1;
}

// Control goes to the player for the local player's units and for every unit of a
// network game.
struct ControlCase {
  const char* name;
  u8 localPlayer;
  u32 networkGame;
  u8 player;
  // Mode 0 is what Ai_CountComputerUnits counts. Mode 2 is the player's control; a third value, 1,
  // appears on fixed units.
  u32 controlMode;
  u32 playerWord;
};
void PrintTo(const ControlCase& c, std::ostream* os) { *os << c.name; }

class Control : public Units, public ::testing::WithParamInterface<ControlCase> {};

TEST_P(Control, TheUnitsControlFollowsTheGameState) {
  const ControlCase& c = GetParam();
  // The game state has to be in place before the unit is created, because control is settled at
  // that moment.
  world_.gameState().localPlayer = c.localPlayer;
  world_.gameState().networkGame = c.networkGame;
  AiUnit* unit = Ai_NewUnit("C", c.player, c.player, nullptr, nullptr, 1, 1, 0);
  ASSERT_NE(unit, nullptr);
  EXPECT_EQ(unit->controlMode, c.controlMode);
  EXPECT_EQ(unit->playerWord, c.playerWord);
  EXPECT_EQ(Ai_CountComputerUnits(), c.controlMode == 0 ? 1 : 0);
}

// With local player 1, a unit of player 1 gets mode 2 and word 1, and a unit of player 0 gets 0
// and 0. Setting networkGame alone turns that second result into 2 and 1.
INSTANTIATE_TEST_SUITE_P(Table, Control,
                         ::testing::Values(ControlCase{"LocalPlayer", 1, 0, 1, 2, 1},
                                           ControlCase{"OtherPlayer", 1, 0, 0, 0, 0},
                                           ControlCase{"NetworkGame", 1, 1, 0, 2, 1}),
                         [](const ::testing::TestParamInfo<ControlCase>& info) {
                           return std::string(info.param.name);
                         });

TEST_F(Units, AFixedUnitKeepsControlAndPlayerWordOne) {
  // The unit belongs to the local player, who would otherwise give it control mode 2. The expected
  // 1 therefore comes from the fixed argument and shows that it outranks the local-player rule.
  world_.gameState().localPlayer = 0;
  Team* team = world_.AddTeam(0, 4, 4, 1);
  AiUnit* unit = Ai_NewUnit("F", 0, 0, nullptr, team, 1, 1, 1);
  ASSERT_NE(unit, nullptr);
  EXPECT_EQ(unit->controlMode, 1u);
  EXPECT_EQ(unit->playerWord, 1u);
  EXPECT_NE(unit->flags & AIU_FIXED, 0u);
  // The Team would normally supply firepower and soldiers, so these zeros and the single soldier
  // also show that being fixed overrides the Team's values.
  EXPECT_EQ(unit->firepowerArmour, 0);
  EXPECT_EQ(unit->firepowerSoft, 0);
  EXPECT_EQ(unit->morale, 0u);
  EXPECT_EQ(unit->goodMorale, 0);
  EXPECT_EQ(unit->soldierCount, 1);
  EXPECT_EQ(unit->initiativeDelay, 30000);
  // Both setters accept 0 and 2 on an ordinary unit, so the unchanged values after the loop are
  // due to the fixed flag and not to a range check.
  for (u32 mode : {0u, 2u}) {
    Ai_SetUnitControlMode(unit, mode);
    Ai_SetUnitPlayerControlled(unit, mode);
  }
  EXPECT_EQ(unit->controlMode, 1u);
  EXPECT_EQ(unit->playerWord, 1u);
  EXPECT_EQ(Ai_CountComputerUnits(), 0);
}

// ---------------------------------------------------------------------------
// Setters

struct FirepowerCase {
  const char* name;
  u8 taskType;
  i16 maxArmour, maxSoft;  // handed to Ai_SetUnitMaxFirepower
  i16 maxArmourStored, maxSoftStored;
  i16 armour, soft;  // handed to Ai_SetUnitFirepower
  i16 armourStored, softStored;
};
void PrintTo(const FirepowerCase& c, std::ostream* os) { *os << c.name; }

class Firepower : public Units, public ::testing::WithParamInterface<FirepowerCase> {};

// Creation already gives the unit firepower, so the current values are set to 1 by hand between
// the two calls. A refused Ai_SetUnitFirepower then leaves a recognisable 1, while an accepted one
// leaves the scaled numbers.
TEST_P(Firepower, VehicleTypesScaleAndTheMaximaBound) {
  const FirepowerCase& c = GetParam();
  AiUnit* unit = Bare(0, c.taskType);
  ASSERT_NE(unit, nullptr);
  Ai_SetUnitMaxFirepower(unit, c.maxArmour, c.maxSoft);
  EXPECT_EQ(unit->maxFirepowerArmour, c.maxArmourStored);
  EXPECT_EQ(unit->maxFirepowerSoft, static_cast<u16>(c.maxSoftStored));
  unit->firepowerArmour = 1;
  unit->firepowerSoft = 1;
  Ai_SetUnitFirepower(unit, c.armour, c.soft);
  EXPECT_EQ(unit->firepowerArmour, c.armourStored);
  EXPECT_EQ(unit->firepowerSoft, static_cast<u16>(c.softStored));
}

// Scaling comes before the comparison with the maximum: type 12 accepts 30 although its stored
// maximum is 20, because 30 x 2/3 is 20. Fractions are cut, so 4 x 2/3 gives 2. A refusal covers
// the pair: with maxima 10 and 5, the call with 11 and 5 stores neither, although the 5 alone
// would fit. The maxima behave alike, as 10 and -1 leave both at 3.
INSTANTIATE_TEST_SUITE_P(
    Table, Firepower,
    ::testing::Values(
        // 30 x 2/3 = 20, x 4/5 = 16; 15 x 2/3 = 10, x 4/5 = 8.
        FirepowerCase{"Type8ScalesTwice", 8, 30, 15, 20, 10, 30, 15, 16, 8},
        FirepowerCase{"Type12ScalesOnce", 12, 30, 15, 20, 10, 30, 15, 20, 10},
        FirepowerCase{"Type12ZeroStaysZero", 12, 30, 15, 20, 10, 0, 4, 0, 2},
        FirepowerCase{"GunIsNoVehicleTaskType", 15, 30, 15, 30, 15, 30, 15, 30, 15},
        FirepowerCase{"FootAtItsMaxima", 1, 10, 5, 10, 5, 10, 5, 10, 5},
        FirepowerCase{"AboveTheArmourMaximumIsRefused", 1, 10, 5, 10, 5, 11, 5, 1, 1},
        FirepowerCase{"AboveTheSoftMaximumIsRefused", 1, 10, 5, 10, 5, 3, 6, 1, 1},
        FirepowerCase{"NegativeIsRefused", 1, 10, 5, 10, 5, -1, 2, 1, 1},
        // Past 3000 (or negative) the maxima keep the task type's 3 and 3.
        FirepowerCase{"MaximumAbove3000IsRefused", 1, 3001, 5, 3, 3, 2, 2, 2, 2},
        FirepowerCase{"NegativeMaximumIsRefused", 1, 10, -1, 3, 3, 2, 2, 2, 2},
        FirepowerCase{"MaximumOf3000VehicleScaled", 12, 3000, 3000, 2000, 2000, 0, 0, 0, 0}),
    [](const ::testing::TestParamInfo<FirepowerCase>& info) { return std::string(info.param.name); });

// This setter clamps where its neighbours refuse: 35 becomes 28 and -3 becomes 0. A caller cannot
// rely on the old count surviving a bad value.
TEST_F(Units, SoldierCountsAreHeldTo0To28) {
  AiUnit* unit = Bare(0, 1);
  ASSERT_NE(unit, nullptr);
  const i32 given[4] = {35, -3, 12, 28};
  const u16 stored[4] = {28, 0, 12, 28};
  for (i32 i = 0; i < 4; ++i) {
    Ai_SetUnitSoldierCount(unit, given[i]);
    EXPECT_EQ(unit->soldierCount, stored[i]) << given[i];
  }
}

// Leaving a vehicle or a gun task type demotes the unit: good morale is lost for good.
struct DemotionCase {
  const char* name;
  u8 from, to;
  bool demoted;
};
void PrintTo(const DemotionCase& c, std::ostream* os) { *os << c.name; }

class Demotion : public Units, public ::testing::WithParamInterface<DemotionCase> {};

// The flag is checked first, then a morale of 200, well above the line of 128, is set. A demoted
// unit stores the 200 but its goodMorale remains 0, so code that asks for good morale must read
// that field and not compare the number itself.
TEST_P(Demotion, MoraleAbove128IsGoodOnlyWhileNotDemoted) {
  const DemotionCase& c = GetParam();
  AiUnit* unit = Bare(0, c.from);
  ASSERT_NE(unit, nullptr);
  Ai_SetUnitTaskType(unit, c.to);
  EXPECT_EQ(unit->taskType, c.to);
  EXPECT_EQ((unit->flags & AIU_DEMOTED) != 0, c.demoted);
  if (c.demoted) {
    EXPECT_EQ(unit->goodMorale, 0);
  }
  Ai_SetUnitMorale(unit, 200);
  EXPECT_EQ(unit->morale, 200u);
  EXPECT_EQ(unit->goodMorale, c.demoted ? 0 : 1);
}

// What counts is leaving the group of types, not the direction of the change: car to gun and gun
// to car both demote, while tank to car and gun to gun stay inside their group. Foot types have
// nothing to lose.
INSTANTIATE_TEST_SUITE_P(Table, Demotion,
                         ::testing::Values(DemotionCase{"TankToFoot", 12, 1, true},
                                           DemotionCase{"CarToGun", 8, 14, true},
                                           DemotionCase{"GunToCar", 15, 8, true},
                                           DemotionCase{"TankToCar", 12, 18, false},
                                           DemotionCase{"GunToGun", 14, 16, false},
                                           DemotionCase{"FootToFoot", 1, 17, false}),
                         [](const ::testing::TestParamInfo<DemotionCase>& info) {
                           return std::string(info.param.name);
                         });

// The line lies between 128 and 129: the first is not good, the second is. The later calls with
// 513 and -1 fall outside 0 to 512 and leave 129 standing, with no clamping to the nearest bound.
TEST_F(Units, MoraleBoundsAndTheGoodMoraleLine) {
  AiUnit* unit = Bare(0, 1);
  ASSERT_NE(unit, nullptr);
  Ai_SetUnitMorale(unit, 128);
  EXPECT_EQ(unit->goodMorale, 0);
  Ai_SetUnitMorale(unit, 129);
  EXPECT_EQ(unit->goodMorale, 1);
  Ai_SetUnitMorale(unit, 513);
  Ai_SetUnitMorale(unit, -1);
  EXPECT_EQ(unit->morale, 129u);
  Ai_SetUnitStrengthLevel(unit, 512);
  Ai_SetUnitStrengthLevel(unit, 513);
  EXPECT_EQ(unit->strength, 512u);
}

// Each setter ignores what lies outside its range.
TEST_F(Units, SettersIgnoreValuesOutOfRange) {
  AiUnit* unit = Bare(0, 1);
  ASSERT_NE(unit, nullptr);
  // The pairs follow one pattern: the first call stores a value the setter accepts, the second
  // offers one just outside the range, and the check expects the first to survive. Facing accepts
  // 0 to 7.
  Ai_SetUnitFacing(unit, 7);
  Ai_SetUnitFacing(unit, 8);
  EXPECT_EQ(unit->facing, 7);
  Ai_SetUnitFacing(unit, 253);
  EXPECT_EQ(unit->facing, 7);
  // 255 is accepted as the byte form of "no facing" and reads back as -1 through the signed field,
  // while 253 above was refused.
  Ai_SetUnitFacing(unit, 255);
  EXPECT_EQ(Ai_UnitFacing(unit), -1);
  Ai_SetUnitControlMode(unit, 2);
  Ai_SetUnitControlMode(unit, 3);
  EXPECT_EQ(unit->controlMode, 2u);
  Ai_SetUnitPlayerControlled(unit, 2);
  Ai_SetUnitPlayerControlled(unit, 3);
  EXPECT_EQ(unit->playerWord, 2u);
  Ai_SetUnitVehicleValue(unit, 0);
  Ai_SetUnitVehicleValue(unit, -1);
  EXPECT_EQ(unit->vehicleValue, 0);
  Ai_SetUnitGroup(unit, 4);
  Ai_SetUnitGroup(unit, 5);
  EXPECT_EQ(unit->groupIndex, 4);
  Ai_ClearUnitGroup(unit);
  EXPECT_EQ(unit->groupIndex, -1);
  Ai_SetUnitTaskType(unit, 21);
  EXPECT_EQ(unit->taskType, 1);
}

// A change of the status word ends the unit's rest; the same word again does not.
TEST_F(Units, AStatusChangeEndsTheRest) {
  AiUnit* unit = Bare(0, 1);
  ASSERT_NE(unit, nullptr);
  // The flag is set by hand, then three words are tried in turn. Word 0 equals the current one and
  // changes nothing, 2 is out of range and is ignored entirely, and 1 is a real change that clears
  // the flag.
  unit->flags |= AIU_RESTING;
  Ai_SetUnitStatusWord(unit, 0);
  EXPECT_NE(unit->flags & AIU_RESTING, 0u);
  Ai_SetUnitStatusWord(unit, 2);
  EXPECT_NE(unit->flags & AIU_RESTING, 0u);
  EXPECT_EQ(unit->statusWord, 0);
  Ai_SetUnitStatusWord(unit, 1);
  EXPECT_EQ(unit->flags & AIU_RESTING, 0u);
  EXPECT_EQ(unit->statusWord, 1);
}

TEST_F(Units, StepFlagsAndTheManoeuvreToken) {
  AiUnit* unit = Bare(0, 1);
  Ai_SetUnitStepped(unit, true);
  EXPECT_NE(unit->flags & AIU_STEPPED, 0u);
  Ai_SetUnitStepped(unit, false);
  EXPECT_EQ(unit->flags & AIU_STEPPED, 0u);
  // The token is planted without a GOAL_MANOEUVRE on the unit. Withdrawing the wish for steps
  // clears the token just as part of ending a manoeuvre, which the later test with a real goal
  // shows.
  unit->flags |= AIU_MANOEUVRE_TOKEN;
  Ai_SetUnitWantsSteps(unit, false);  // no manoeuvre: the token stays
  EXPECT_EQ(unit->flags & AIU_WANTS_STEPS, 0u);
  EXPECT_NE(unit->flags & AIU_MANOEUVRE_TOKEN, 0u);
  Ai_SetUnitWantsSteps(unit, true);
  EXPECT_NE(unit->flags & AIU_WANTS_STEPS, 0u);
  EXPECT_NE(unit->flags & AIU_MANOEUVRE_TOKEN, 0u);
}

TEST_F(Units, CallsFromOutsideAreRecorded) {
  AiUnit* unit = Bare(0, 8);
  ASSERT_NE(unit, nullptr);
  // In the recorded lines a unit appears as u and its number, a goal as g and its type, and a null
  // unit as a dash. The text is built now because the unit is gone by the time of the comparison.
  const std::string ref = "u" + std::to_string(unit->unitNumber);
  g_aiHooks.clear();
  Ai_SetUnitFirepower(unit, 30, 15);
  Ai_SetUnitTaskType(unit, 1);
  Ai_SetUnitVehicleValue(unit, 140);
  Ai_SetUnitFacing(nullptr, 3);
  Ai_SetUnitControlMode(unit, 1);
  // An all-zero goal has type 0, which assignment refuses, yet the call still leaves its line. The
  // same goes for the null unit above: recording happens whether or not the call has any effect.
  AiGoal refused{};
  SAI_AssignUnitGoal(unit, &refused);
  Ai_DeleteUnit(unit);
  // The record is compared as a whole, so the order of calls counts, and a line from one layer
  // function calling another internally would break the match.
  EXPECT_EQ(g_aiHooks, "hook Ai_SetUnitFirepower " + ref + " 30 15\nhook Ai_SetUnitTaskType " +
                           ref + " 1\nhook Ai_SetUnitVehicleValue " + ref +
                           " 140\nhook Ai_SetUnitFacing - 3\nhook Ai_SetUnitControlMode " + ref +
                           " 1\nhook SAI_AssignUnitGoal " + ref + " g0\nhook Ai_DeleteUnit " +
                           ref + "\n");
  g_aiHooks.clear();
  Team* team = world_.AddTeam(1, 3, 3, 12);
  Ai_NewUnit("Tanks", 1, 1, nullptr, team, 1, 12, 0);
  EXPECT_EQ(g_aiHooks, "hook Ai_NewUnit \"Tanks\" 1 1 0 1 12\n");
}

// A unit whose Team has a weapon with ammunition can fire.
TEST_F(Units, TheCanFireBitComesFromTheTeam) {
  Team* armed = world_.AddTeam(0, 3, 3, 1);
  Team* empty = world_.AddTeam(0, 6, 3, 1);
  // The simulation is told before the units are made, since the bit is worked out during creation.
  // Both Teams share type and side, which leaves ammunition as the sole difference.
  world_.sim().canFire[empty] = false;
  EXPECT_NE(Ai_NewUnit("A", 0, 0, nullptr, armed, 1, 1, 0)->senseFlags & AIS_CAN_FIRE, 0u);
  EXPECT_EQ(Ai_NewUnit("E", 0, 0, nullptr, empty, 1, 1, 0)->senseFlags & AIS_CAN_FIRE, 0u);
}

// Uses plain TEST because no world is needed. The answers differ by meaning: pointers give null,
// indices and facings -1, amounts 0, and the route node 65535, the same value that a unit without
// a route carries. The loss counter treats sides -1 and 2 as having no losses.
TEST(UnitAccessors, ANullUnitGivesTheSentinels) {
  EXPECT_EQ(Ai_UnitGoal(nullptr), nullptr);
  EXPECT_EQ(Ai_UnitTaskGoal(nullptr), nullptr);
  EXPECT_EQ(Ai_UnitTeam(nullptr), nullptr);
  EXPECT_EQ(Ai_UnitSide(nullptr), -1);
  EXPECT_EQ(Ai_UnitFacing(nullptr), -1);
  EXPECT_EQ(Ai_UnitLocation(nullptr), nullptr);
  EXPECT_EQ(Ai_UnitTileIndex(nullptr), -1);
  EXPECT_EQ(Ai_UnitLocationKind(nullptr), 0);
  EXPECT_EQ(Ai_UnitCellX(nullptr), -1);
  EXPECT_EQ(Ai_UnitCellY(nullptr), -1);
  EXPECT_EQ(Ai_UnitSubTile(nullptr), -1);
  EXPECT_EQ(Ai_UnitRouteNode(nullptr), 65535);
  EXPECT_EQ(Ai_UnitMorale(nullptr), 0u);
  EXPECT_EQ(Ai_UnitStrength(nullptr), 0u);
  EXPECT_EQ(Ai_UnitLosses(2), 0);
  EXPECT_EQ(Ai_UnitLosses(-1), 0);
  EXPECT_FALSE(Ai_UnitHasWeaponKind(nullptr, 0));
  EXPECT_EQ(Ai_UnitWeaponReach(nullptr, 0), 0);
}

// The simulation gives orders 15 and 16 by it.
TEST_F(Units, TheLocationKindFollowsTheAssignedGoal) {
  AiUnit* unit = Bare(0, 1);
  ASSERT_NE(unit, nullptr);
  AiGoal goal{};
  unit->goal = &goal;
  // Paired by position with the array below: mounting gives 3, dismounting 4, and the remaining
  // types give 0, as does a unit without a goal. The kind is computed from the goal at each call,
  // so changing goal.type in place is enough.
  const u32 types[5] = {GOAL_MOVE_TO_MOUNT, GOAL_DISMOUNT, GOAL_MOVE, GOAL_DEFEND, 0};
  const u8 kinds[5] = {3, 4, 0, 0, 0};
  for (i32 i = 0; i < 5; ++i) {
    goal.type = types[i];
    EXPECT_EQ(Ai_UnitLocationKind(unit), kinds[i]) << types[i];
  }
  unit->goal = nullptr;
  EXPECT_EQ(Ai_UnitLocationKind(unit), 0);
}

// ---------------------------------------------------------------------------
// Lists

std::vector<AiUnit*> Walk(AiUnit* head, AiUnit* AiUnit::*link) {
  std::vector<AiUnit*> units;
  for (AiUnit* u = head; u && units.size() < 100; u = u->*link) units.push_back(u);
  return units;
}

// Units enter at the head, so creating a, b, c and d gives d, c, b, a. The mark c is in the master
// list and in its side's full list, but in neither the active list nor the side's list of real
// units. A deletion has to unlink a unit from each list it is in.
TEST_F(Units, ListsFollowTheMasterListNewestFirst) {
  AiUnit* a = Bare(0, 1);
  AiUnit* b = Bare(1, 1);
  AiUnit* c = Bare(0, 1, 0);  // a contact mark of side 0
  AiUnit* d = Bare(1, 1);
  using V = std::vector<AiUnit*>;
  EXPECT_EQ(Walk(g_aiUnits, &AiUnit::next), (V{d, c, b, a}));
  EXPECT_EQ(Ai_FirstUnit(), d);
  EXPECT_EQ(Walk(g_aiActiveUnits, &AiUnit::nextActive), (V{d, b, a}));
  EXPECT_EQ(Walk(g_aiSideAllUnits[0], &AiUnit::nextOfSide), (V{c, a}));
  EXPECT_EQ(Walk(g_aiSideUnits[0], &AiUnit::nextRealOfSide), (V{a}));
  EXPECT_EQ(Walk(g_aiSideAllUnits[1], &AiUnit::nextOfSide), (V{d, b}));
  EXPECT_EQ(Walk(g_aiSideUnits[1], &AiUnit::nextRealOfSide), (V{d, b}));
  EXPECT_EQ(Ai_CountUnits(), 4);

  // The unit before the deleted one in the master list comes back.
  EXPECT_EQ(Ai_DeleteUnitWithReason(22, b), c);
  EXPECT_EQ(Walk(g_aiUnits, &AiUnit::next), (V{d, c, a}));
  EXPECT_EQ(Walk(g_aiActiveUnits, &AiUnit::nextActive), (V{d, a}));
  EXPECT_EQ(Walk(g_aiSideAllUnits[1], &AiUnit::nextOfSide), (V{d}));
  EXPECT_EQ(Walk(g_aiSideUnits[1], &AiUnit::nextRealOfSide), (V{d}));
  EXPECT_EQ(Ai_DeleteUnitWithReason(22, d), nullptr);  // the head
  EXPECT_EQ(g_aiSideUnits[1], nullptr);
  EXPECT_EQ(g_aiSideAllUnits[1], nullptr);
  EXPECT_EQ(Walk(g_aiSideAllUnits[0], &AiUnit::nextOfSide), (V{c, a}));
}

TEST_F(Units, ContactMarksAndMarkedUnitsAreFoundInListOrder) {
  // The master list reads b, r, a, with the real unit between the two marks so that the searches
  // have something to skip. Passing null starts at the head, and passing a unit starts behind it.
  AiUnit* a = Ai_NewUnit("A", 0, 0, nullptr, nullptr, 0, 1, 0);
  AiUnit* r = Bare(1, 1);
  AiUnit* b = Ai_NewUnit("B", 1, 1, nullptr, nullptr, 0, 1, 0);
  EXPECT_EQ(Ai_NextContactMark(nullptr), b);
  EXPECT_EQ(Ai_NextContactMark(b), a);
  EXPECT_EQ(Ai_NextContactMark(a), nullptr);
  EXPECT_EQ(Ai_NextUnnumberedUnit(nullptr, 0), a);
  EXPECT_EQ(Ai_NextUnnumberedUnit(nullptr, 1), b);
  EXPECT_EQ(Ai_NextUnnumberedUnit(b, 1), nullptr);
  EXPECT_EQ(Ai_NextUnnumberedUnit(nullptr, 2), nullptr);
  EXPECT_EQ(Ai_FindUnitByNumber(r->unitNumber), r);
  EXPECT_EQ(Ai_FindUnitByNumber(999), nullptr);

  // Every new unit without a place starts marked.
  EXPECT_EQ(Ai_NextMarkedUnit(nullptr), b);
  // The delete marks are the AIU_UNPLACED flag itself, which is why setting the flag on r by hand
  // makes the search find it. Placed and unplaced can therefore not be told apart while the marks
  // are in use.
  Ai_SetAllDeleteMarks(false);
  EXPECT_EQ(Ai_NextMarkedUnit(nullptr), nullptr);
  r->flags |= AIU_UNPLACED;
  EXPECT_EQ(Ai_NextMarkedUnit(nullptr), r);
  EXPECT_EQ(Ai_NextMarkedUnit(r), nullptr);
  Ai_SetAllDeleteMarks(true);
  EXPECT_EQ(Ai_NextMarkedUnit(r), a);
}

// ---------------------------------------------------------------------------
// Deletion

TEST_F(Units, DeletionLeavesTheTeamWithoutItsUnitAndCountsLosses) {
  AiUnit* a = world_.AddUnitAt(0, 3, 3, 1);
  AiUnit* b = world_.AddUnitAt(1, 9, 9, 1);
  AiUnit* mark = Bare(1, 1, 0);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  // The Teams are fetched beforehand because the units must not be read once they are deleted,
  // while the Teams live on and must end up with a null aiUnit.
  Team* teamA = a->team;
  Team* teamB = b->team;
  Ai_DeleteUnit(a);
  EXPECT_EQ(teamA->aiUnit, nullptr);
  EXPECT_EQ(g_aiUnitLosses[0], 1);
  Ai_DeleteUnitGone(b);
  EXPECT_EQ(teamB->aiUnit, nullptr);
  Ai_DeleteUnit(mark);  // a contact mark is no loss
  // Side 1 lost one real unit through Ai_DeleteUnitGone and one contact mark. The count of 1 shows
  // that both deletion paths count real units and that the mark adds nothing.
  EXPECT_EQ(g_aiUnitLosses[1], 1);
  EXPECT_EQ(Ai_UnitLosses(1), 1);
  EXPECT_EQ(g_aiListsDirty, 1);
  EXPECT_EQ(g_aiUnits, nullptr);
}

// Other units' goals let go of a deleted unit: an assigned goal's target and a task's
// partner; tasks that only name it otherwise go on.
TEST_F(Units, ADeletedUnitIsNoLongerATargetOrPartner) {
  AiUnit* a = Bare(0, 1);
  AiUnit* b = Bare(1, 1);
  AiGoal assigned{};
  assigned.type = GOAL_MOVE;
  assigned.targetUnit = b;
  AiGoal task{};
  task.type = GOAL_FIRE_AT_LOCATION;
  task.partnerUnit = b;
  a->goal = &assigned;
  a->taskGoal = &task;
  Ai_DeleteUnit(b);
  EXPECT_EQ(assigned.targetUnit, nullptr);
  EXPECT_EQ(task.partnerUnit, nullptr);
  EXPECT_EQ(a->goal, &assigned);
  EXPECT_EQ(a->taskGoal, &task);
  // Both goals are locals of this test; leaving them attached would make teardown follow pointers
  // to dead stack memory.
  a->goal = nullptr;
  a->taskGoal = nullptr;
}

// A record that is not one of the battle's units is left alone.
TEST_F(Units, AUnitOutsideTheListIsNotDeleted) {
  AiUnit* kept = Bare(0, 1);
  // The record looks like a real unit of side 0 but was never linked. Being marked real is thus
  // not enough: the losses stay at 0 and the one listed unit is untouched.
  AiUnit stranger{};
  stranger.isReal = 1;
  EXPECT_EQ(Ai_DeleteUnitWithReason(22, &stranger), nullptr);
  Ai_DeleteUnitGone(&stranger);
  Ai_DeleteUnit(nullptr);
  EXPECT_EQ(g_aiUnitLosses[0], 0);
  EXPECT_EQ(g_aiUnits, kept);
  EXPECT_EQ(Ai_CountUnits(), 1);
}

TEST_F(Units, DeletingAllUnitsResetsTheCounts) {
  AiUnit* a = world_.AddUnitAt(0, 3, 3, 1);
  world_.AddUnitAt(1, 9, 9, 1);
  Bare(1, 1, 0);
  Team* team = a->team;
  // An arbitrary non-zero value that must come out unchanged, so deleting all units may not leave
  // report suppression altered for its caller.
  g_aiSuppressReports = 3;
  Ai_DeleteAllUnits();
  EXPECT_EQ(g_aiSuppressReports, 3);
  g_aiSuppressReports = 0;
  EXPECT_EQ(g_aiUnits, nullptr);
  EXPECT_EQ(g_aiActiveUnits, nullptr);
  EXPECT_EQ(g_aiSideAllUnits[1], nullptr);
  EXPECT_EQ(team->aiUnit, nullptr);
  // One real unit of each side was just deleted, yet both counts read 0: clearing the battle
  // starts the statistics afresh, and unit numbers begin again at 0.
  EXPECT_EQ(g_aiUnitLosses[0], 0);
  EXPECT_EQ(g_aiUnitLosses[1], 0);
  EXPECT_EQ(g_aiNextUnitNumber, 0);
}

TEST_F(Units, AClonesOwnLocationGoesWithIt) {
  AiUnit* unit = Bare(0, 3);
  AiUnit* clone = Ai_CloneUnit(unit);
  ASSERT_NE(clone, nullptr);
  EXPECT_NE(clone->location, unit->location);
  EXPECT_EQ(clone->taskType, 3);
  EXPECT_EQ(clone->unitNumber, unit->unitNumber);
  EXPECT_EQ(Ai_CountUnits(), 1);  // a clone is in no list
  // The clone shares the original's number and is in no list, so the deletion of all units at
  // teardown cannot reach it and it has to be freed by its own function.
  Ai_FreeClone(clone);
  EXPECT_EQ(Ai_CloneUnit(nullptr), nullptr);
}

// ---------------------------------------------------------------------------
// Weapon reach: {present bit, 7-bit reach = range / 24} per order kind, present bit
// lowest; kinds 0..2 from bit 7 of senseFlags, kind 3's bit at 31 with its reach in
// reachB 0..6, kinds 4..6 from bit 7 of reachB, kind 7's bit at 31 of reachB with its
// reach in reachC 0..6.
TEST_F(Units, WeaponReachIsPackedEntryByEntry) {
  Team* team = world_.AddTeam(0, 3, 3, 1);
  // Taking away the ability to fire keeps the can-fire bit out of senseFlags, which is compared
  // below as one exact number.
  world_.sim().canFire[team] = false;
  world_.sim().weaponRange[{team, 0}] = 240;       // 10
  world_.sim().weaponRange[{team, 3}] = 2400;      // 100
  // The division cuts the remainder: 71 / 24 is 2, one unit short of reach 3. Kinds 0, 3, 4 and 7
  // are chosen so that both entries split across two words, kinds 3 and 7, are exercised.
  world_.sim().weaponRange[{team, 4}] = 71;        // 2
  world_.sim().weaponRange[{team, 7}] = 24 * 127;  // 127
  AiUnit* unit = Ai_NewUnit("R", 0, 0, nullptr, team, 1, 1, 0);
  ASSERT_NE(unit, nullptr);
  // Bits 2 and 6, kind 0 at 7 with 10 at 8..14, kind 3's present bit at 31.
  EXPECT_EQ(unit->senseFlags, 0x44u | 0x80u | (10u << 8) | 0x80000000u);
  // Kind 3's reach 100 at 0..6, kind 4 at 7 with 2 at 8..14, kind 7's present bit at 31.
  EXPECT_EQ(unit->reachB, 100u | 0x80u | (2u << 8) | 0x80000000u);
  EXPECT_EQ(unit->reachC, 127u);
  const bool has[8] = {true, false, false, true, true, false, false, true};
  const i32 reach[8] = {10, 0, 0, 100, 2, 0, 0, 127};
  for (i32 k = 0; k < 8; ++k) {
    EXPECT_EQ(Ai_UnitHasWeaponKind(unit, k), has[k]) << k;
    EXPECT_EQ(Ai_UnitWeaponReach(unit, k), reach[k]) << k;
  }
  EXPECT_FALSE(Ai_UnitHasWeaponKind(unit, 8));
  EXPECT_FALSE(Ai_UnitHasWeaponKind(unit, -1));

  // The range is asked for any ammunition for kinds 6 and 7, 8 for kind 4, 1 otherwise.
  const u8 ammunition[8] = {1, 1, 1, 1, 8, 1, 255, 255};
  for (u32 k = 0; k < 8; ++k) EXPECT_EQ(world_.sim().weaponRangeAmmunition[k], ammunition[k]) << k;

  // A weapon lost clears its present bit and leaves its reach; entries of the other
  // kinds stay as they were.
  world_.sim().weaponRange.erase({team, 0});
  world_.sim().weaponRange.erase({team, 7});
  world_.sim().weaponRange[{team, 5}] = 48;
  Ai_RefreshUnitReach(unit);
  EXPECT_EQ(unit->senseFlags, 0x44u | (10u << 8) | 0x80000000u);
  // Kind 7's bit 31 is gone, and kind 5 has appeared with its present bit at 15 and its reach of
  // 48 / 24 = 2 at bits 16 to 22. Kinds 3 and 4 are as before.
  EXPECT_EQ(unit->reachB, 100u | 0x80u | (2u << 8) | 0x8000u | (2u << 16));
  EXPECT_EQ(unit->reachC, 127u);
  EXPECT_FALSE(Ai_UnitHasWeaponKind(unit, 0));
  // The reach still reads 10 after the weapon is lost, so a caller must ask Ai_UnitHasWeaponKind
  // before it trusts the number.
  EXPECT_EQ(Ai_UnitWeaponReach(unit, 0), 10);
}

// A range past what 7 bits hold reads as the longest reach, not as its low bits.
TEST_F(Units, ALongRangeHoldsAtTheLongestReach) {
  Team* team = world_.AddTeam(0, 3, 3, 1);
  // 24 x 128 / 24 is 128, or 0x80. Its low seven bits are 0, and its eighth would land on the
  // present bit of kind 2, so without the limit kind 1 would read as no reach and kind 2 as an
  // existing weapon.
  world_.sim().weaponRange[{team, 1}] = 24 * 128;
  AiUnit* unit = Ai_NewUnit("R", 0, 0, nullptr, team, 1, 1, 0);
  ASSERT_NE(unit, nullptr);
  EXPECT_EQ(Ai_UnitWeaponReach(unit, 1), 127);
  EXPECT_TRUE(Ai_UnitHasWeaponKind(unit, 1));
  EXPECT_FALSE(Ai_UnitHasWeaponKind(unit, 2));  // the reach does not spill over
}

// ---------------------------------------------------------------------------
// Movement legs into the Team's waypoints

TEST_F(Units, MoveLegsFillTheWaypointsFromEntryOne) {
  AiUnit* unit = Bare(0, 1);
  // Three more than the 39 legs that fit, so the longer run below has to be cut off and the copy
  // must not write past the array.
  constexpr i32 kLegs = 42;
  AiLocation places[kLegs]{};
  AiGoal legs[kLegs]{};
  for (i32 i = 0; i < kLegs; ++i) {
    places[i].tileIndex = 100 + i;
    places[i].tilePos = static_cast<u8>(i % 16);
    legs[i].type = GOAL_MOVE_LEG;
    legs[i].destination = &places[i];
    legs[i].legLevel = static_cast<u8>(i % 2);
    legs[i].next = i + 1 < kLegs ? &legs[i + 1] : nullptr;
  }
  Waypoint route[40];
  // Filling the array with 7 makes untouched entries recognisable. Entry 0 must still hold it
  // after the copy, and so must entry 4, the first one behind the three copied legs.
  for (Waypoint& w : route) w = Waypoint{7, 7, 7};
  legs[2].next = nullptr;  // three legs
  unit->taskGoal = &legs[0];
  EXPECT_EQ(SAI_CopyMoveWaypoints(unit, route), 3);
  EXPECT_EQ(route[0].tile, 7u);
  for (i32 i = 0; i < 3; ++i) {
    EXPECT_EQ(route[1 + i].tile, static_cast<u32>(100 + i));
    EXPECT_EQ(route[1 + i].subElement, i % 16);
    EXPECT_EQ(route[1 + i].flag, i % 2);
  }
  EXPECT_EQ(route[4].tile, 7u);

  legs[2].next = &legs[3];  // all 42: only 39 fit behind entry 0
  EXPECT_EQ(SAI_CopyMoveWaypoints(unit, route), 39);
  // The last entry holds leg 38, tile 138, because leg i goes to entry i + 1. Legs 39 to 41 are
  // dropped and the returned count is that of the entries written.
  EXPECT_EQ(route[39].tile, static_cast<u32>(100 + 38));

  // The type of the first goal decides: the chain behind it still consists of move legs, yet
  // nothing is copied. No task and no unit give 0 as well.
  legs[0].type = GOAL_DEFEND;
  EXPECT_EQ(SAI_CopyMoveWaypoints(unit, route), 0);
  unit->taskGoal = nullptr;
  EXPECT_EQ(SAI_CopyMoveWaypoints(unit, route), 0);
  EXPECT_EQ(SAI_CopyMoveWaypoints(nullptr, route), 0);
}

// ---------------------------------------------------------------------------
// Goal assignment

struct RefusedTypeCase {
  u32 type;
};
void PrintTo(const RefusedTypeCase& c, std::ostream* os) { *os << "type " << c.type; }

class RefusedGoal : public Units, public ::testing::WithParamInterface<RefusedTypeCase> {};

// The unit and the refused goal both start with values that a successful assignment would
// overwrite: a route, an assign time and autonomous set to 1. All of them must survive, so the
// type has to be checked before anything is changed.
TEST_P(RefusedGoal, ATaskOnlyOrUnknownTypeChangesNothing) {
  AiUnit* unit = Bare(0, 1);
  AiGoal kept{};
  kept.type = GOAL_DEFEND;
  unit->goal = &kept;
  unit->routeNode = 12;
  unit->assignTime = 5;
  AiGoal refused{};
  refused.type = GetParam().type;
  refused.autonomous = 1;
  SAI_AssignUnitGoal(unit, &refused);
  EXPECT_EQ(unit->goal, &kept);
  EXPECT_EQ(refused.autonomous, 1u);
  EXPECT_EQ(unit->routeNode, 12);
  EXPECT_EQ(unit->assignTime, 5u);
  unit->goal = nullptr;
}

INSTANTIATE_TEST_SUITE_P(Table, RefusedGoal,
                         ::testing::Values(RefusedTypeCase{0}, RefusedTypeCase{1},
                                           RefusedTypeCase{9}, RefusedTypeCase{10},
                                           RefusedTypeCase{13}, RefusedTypeCase{17}),
                         [](const ::testing::TestParamInfo<RefusedTypeCase>& info) {
                           return "Type" + std::to_string(info.param.type);
                         });

TEST_F(Units, AnAssignedGoalIsTheUnitsOwnNotAutonomous) {
  AiUnit* unit = Bare(0, 1);
  const i32 clock = g_aiClock;
  // A distinctive clock value lets the assign time be traced to g_aiClock. The old value is saved
  // above and put back at the end because the clock is global.
  g_aiClock = 77;
  unit->flags |= AIU_TOOK_INITIATIVE;
  unit->destFacing = 3;
  unit->routeNode = 12;
  unit->routeNodeNext = 13;
  AiGoal defend{};
  defend.type = GOAL_DEFEND;
  defend.autonomous = 1;
  SAI_AssignUnitGoal(unit, &defend);
  EXPECT_EQ(unit->goal, &defend);
  EXPECT_EQ(defend.autonomous, 0u);
  EXPECT_EQ(unit->assignTime, 77u);
  EXPECT_EQ(unit->flags & AIU_TOOK_INITIATIVE, 0u);
  EXPECT_EQ(unit->destFacing, -1);
  // Any goal but a move lets the route go.
  EXPECT_EQ(unit->routeNode, 65535);
  EXPECT_EQ(unit->routeNodeNext, 65535);
  g_aiClock = clock;
  unit->goal = nullptr;
  SAI_AssignUnitGoal(nullptr, &defend);
}

TEST_F(Units, AMoveKeepsTheRoute) {
  AiUnit* unit = Bare(0, 1);
  unit->routeNode = 12;
  unit->routeNodeNext = 13;
  AiLocation far{};
  // With its coordinates at -1 the destination names neither a tile nor a cell, and the unit has
  // no place either. The route is therefore kept because of the goal's type and not because of
  // where it leads.
  far.cellX = far.cellY = far.tileIndex = -1;
  AiGoal move{};
  move.type = GOAL_MOVE;
  move.destination = &far;
  SAI_AssignUnitGoal(unit, &move);
  EXPECT_EQ(unit->goal, &move);
  EXPECT_EQ(unit->routeNode, 12);
  EXPECT_EQ(unit->routeNodeNext, 13);
  unit->goal = nullptr;
}

// Modes 1 and 2 skip the range comparison, so two blank locations are enough. Mode 0 does measure,
// which the last test of the file checks, and a null unit is refused before its mode is looked at.
TEST_F(Units, APlayersUnitIsAlwaysWithinFireRange) {
  AiUnit* unit = Bare(0, 1);
  AiLocation a{}, b{};
  unit->controlMode = 1;
  EXPECT_TRUE(Ai_WithinFireRange(unit, &a, &b));
  unit->controlMode = 2;
  EXPECT_TRUE(Ai_WithinFireRange(unit, &a, &b));
  EXPECT_FALSE(Ai_WithinFireRange(nullptr, &a, &b));
}

// ---------------------------------------------------------------------------
// Places

TEST_F(Units, ANewUnitCopiesTheGivenPlace) {
  AiUnit* unit = world_.AddUnitAt(0, 10, 7, 1);
  ASSERT_NE(unit, nullptr);
  // Both places are checked because a new unit starts out assumed to be where it really is. Tile
  // (10, 7) is the middle tile of cell (3, 2), which is expressed by subTile -1.
  const AiLocation* places[2] = {unit->location, &unit->assumedLocation};
  for (const AiLocation* l : places) {
    EXPECT_EQ(l->cellX, 3);
    EXPECT_EQ(l->cellY, 2);
    EXPECT_EQ(l->subTile, -1);
    EXPECT_EQ(l->tileX, 10);
    EXPECT_EQ(l->tileY, 7);
    EXPECT_EQ(l->tileIndex, 7 * 30 + 10);
    EXPECT_EQ(l->tilePos, 5);
  }
  EXPECT_EQ(unit->flags & AIU_UNPLACED, 0u);
  EXPECT_EQ(Ai_UnitCellX(unit), 3);
  EXPECT_EQ(Ai_UnitCellY(unit), 2);
  EXPECT_EQ(Ai_UnitTileIndex(unit), 220);
}

// A place known by its cell only gives the cell's centre tile: (3 x 2 + 1, 3 x 3 + 1).
TEST_F(Units, TheTileIndexIsDerivedFromTheCellWhenUnset) {
  AiUnit* unit = Bare(0, 1);
  Ai_LocationSetCellOnly(unit->location, 2, 3);
  ASSERT_EQ(unit->location->tileIndex, -1);
  EXPECT_EQ(Ai_UnitTileIndex(unit), 10 * 30 + 7);
  // After the reset there is no cell to derive from either, so the answer falls back to -1.
  Ai_LocationInit(unit->location);
  EXPECT_EQ(Ai_UnitTileIndex(unit), -1);
}

// The unit moves from tile (4, 4) to the leg's tile (13, 4), index 133, in column 13 / 3 = 4 of
// the cells. Arriving also uses up routeNodeNext, which returns to 65535, so the next node has to
// be chosen anew.
TEST_F(Units, AdvancingOnTheRouteTakesTheLegsDestination) {
  AiUnit* unit = world_.AddUnitAt(0, 4, 4, 1);
  AiLocation there;
  Ai_LocationInitTile(&there, 13, 4, 9, nullptr);
  AiGoal leg{};
  leg.type = GOAL_MOVE_LEG;
  leg.destination = &there;
  unit->routeNodeNext = 3;
  Ai_AdvanceOnRoute(unit, &leg);
  EXPECT_EQ(unit->location->tileIndex, 4 * 30 + 13);
  EXPECT_EQ(unit->location->tilePos, 9);
  EXPECT_EQ(unit->location->cellX, 4);
  EXPECT_EQ(unit->routeNodeNext, 65535);
}

// Marks of presumed positions outside the place's cell go; those inside it, other contact
// marks and real units stay.
TEST_F(Units, PresumedMarksOutsideTheCellAreDropped) {
  AiLocation near, far;
  Ai_LocationInitTile(&near, 10, 10, 5, nullptr);  // cell (3, 3)
  Ai_LocationInitTile(&far, 4, 4, 5, nullptr);     // cell (1, 1)
  // The four units differ in one respect at a time. The mark called plain shares the far cell with
  // gone but lacks AIS_PRESUMED_MARK, the real unit stands in that cell too, and kept has the flag
  // but lies in the cell of the place.
  AiUnit* gone = Ai_NewUnit("P", 1, 1, &far, nullptr, 0, 1, 0);
  AiUnit* kept = Ai_NewUnit("P", 1, 1, &near, nullptr, 0, 1, 0);
  AiUnit* plain = Ai_NewUnit("M", 1, 1, &far, nullptr, 0, 1, 0);
  AiUnit* real = world_.AddUnitAt(1, 4, 4, 1);
  gone->senseFlags |= AIS_PRESUMED_MARK;
  kept->senseFlags |= AIS_PRESUMED_MARK;
  AiLocation place;
  Ai_LocationInitTile(&place, 11, 9, 5, nullptr);  // cell (3, 3), another tile
  Ai_DropOtherPresumedMarks(&place);
  using V = std::vector<AiUnit*>;
  EXPECT_EQ(Walk(g_aiUnits, &AiUnit::next), (V{real, plain, kept}));
  EXPECT_EQ(Ai_NextMarkedUnit(nullptr), nullptr);
}

TEST_F(Units, MovingToAnotherCellResetsTheGoalsMoveStep) {
  AiUnit* unit = world_.AddUnitAt(0, 4, 4, 1);
  AiGoal goal{};
  goal.type = GOAL_MOVE;
  goal.moveStep = 4;
  unit->goal = &goal;
  // Creating the unit may have left the flag set, so it is cleared to make sure that the moves
  // below are what is measured.
  g_aiListsDirty = 0;
  // Within a cell the tile and element are updated, but moveStep and the dirty flag are left
  // alone. Both react to a change of cell, as the second call shows by going from cell (1, 1) to
  // (3, 2).
  SAI_OnUnitMoved(unit, 3 * 30 + 5, 2);  // (5, 3): the same cell (1, 1)
  EXPECT_EQ(unit->location->tileIndex, 3 * 30 + 5);
  EXPECT_EQ(unit->location->tilePos, 2);
  EXPECT_EQ(unit->location->subTile, 1);  // (2, 0) in the cell: north-east
  EXPECT_EQ(goal.moveStep, 4);
  EXPECT_EQ(g_aiListsDirty, 0);
  SAI_OnUnitMoved(unit, 7 * 30 + 10, 3);  // (10, 7): cell (3, 2)
  EXPECT_EQ(unit->location->cellX, 3);
  EXPECT_EQ(unit->location->cellY, 2);
  EXPECT_EQ(goal.moveStep, 0);
  EXPECT_EQ(g_aiListsDirty, 1);
  unit->goal = nullptr;
}

// ---------------------------------------------------------------------------
// Goals ended by the unit's changes

bool Traced(const std::string& line) {
  for (const std::string& l : Sim().trace)
    if (l == line) return true;
  return false;
}

// Builds a line such as "ai goal u4 g11 ended 2". It reads the unit's number, so it must not be
// given a unit that has been deleted.
std::string Ended(const AiUnit* unit, u32 type, i32 reason) {
  return "ai goal u" + std::to_string(unit->unitNumber) + " g" + std::to_string(type) +
         " ended " + std::to_string(reason);
}

// A unit firing at a deleted unit gives its fire order up: 30 when the target was
// deleted, 32 when its team is gone (and for any other end of the target's goals); its
// attack task ends with 30, 32 or, for another reason, 2.
struct TargetGoneCase {
  const char* name;
  // Takes the target out of action. A plain function pointer is enough because the one lambda in
  // the table captures nothing.
  void (*remove)(AiUnit*);
  i32 fireReason;
  i32 taskReason;
  bool deleted;
};
void PrintTo(const TargetGoneCase& c, std::ostream* os) { *os << c.name; }

class TargetGone : public Units, public ::testing::WithParamInterface<TargetGoneCase> {};

// The attacker aims at the target twice, by its assigned fire order and by its attack task, since
// the two can end with different reasons. The other unit attacks a spare enemy and serves as the
// control: its task must still be the same object afterwards.
TEST_P(TargetGone, AnAttackOnADeletedUnitEnds) {
  const TargetGoneCase& c = GetParam();
  AiUnit* attacker = world_.AddUnitAt(0, 4, 4, 1);
  AiUnit* other = world_.AddUnitAt(0, 5, 5, 1);
  AiUnit* target = world_.AddUnitAt(1, 10, 4, 1);
  AiUnit* spare = world_.AddUnitAt(1, 12, 4, 1);
  Team* targetTeam = target->team;
  AiGoal* fire = SAI_NewGoal(attacker, GOAL_FIRE);
  fire->targetUnit = target;
  SAI_AssignUnitGoal(attacker, fire);
  attacker->taskGoal = SAI_NewGoal(attacker, GOAL_ATTACK_UNIT);
  attacker->taskGoal->targetUnit = target;
  other->taskGoal = SAI_NewGoal(other, GOAL_ATTACK_UNIT);
  other->taskGoal->targetUnit = spare;
  AiGoal* otherTask = other->taskGoal;
  // The preparations above produce lines of their own, so both records are emptied to leave just
  // what the removal causes.
  Sim().trace.clear();
  g_aiHooks.clear();
  c.remove(target);
  EXPECT_TRUE(Traced(Ended(attacker, GOAL_FIRE, c.fireReason)));
  // The attack task's outcome is asked with its reason.
  EXPECT_NE(g_aiHooks.find("hook SAI_OnGoalOutcome g6 " + std::to_string(c.taskReason) + "\n"),
            std::string::npos)
      << g_aiHooks;
  EXPECT_EQ(attacker->goal, nullptr);
  EXPECT_EQ(attacker->taskGoal, nullptr);
  EXPECT_EQ(other->taskGoal, otherTask);
  // A changed task type ends the attack although the target survives, so in that row the Team must
  // still point to its unit.
  EXPECT_EQ(targetTeam->aiUnit, c.deleted ? nullptr : target);
}

INSTANTIATE_TEST_SUITE_P(
    Table, TargetGone,
    ::testing::Values(TargetGoneCase{"Deleted", Ai_DeleteUnit, 30, 30, true},
                      TargetGoneCase{"TeamGone", Ai_DeleteUnitGone, 32, 32, true},
                      TargetGoneCase{"NewTaskType", [](AiUnit* u) { Ai_SetUnitTaskType(u, 2); },
                                     32, 2, false}),
    [](const ::testing::TestParamInfo<TargetGoneCase>& info) { return std::string(info.param.name); });

TEST_F(Units, ADeletedUnitsOwnGoalsEndWithItsReason) {
  AiUnit* unit = world_.AddUnitAt(0, 4, 4, 1);
  SAI_AssignUnitGoal(unit, SAI_NewGoal(unit, GOAL_DEFEND));
  // The number is kept because the expected line is built after the unit has gone. The unit's own
  // goal ends with 31, whereas units firing at it see 32 for the same event.
  const u16 number = unit->unitNumber;
  Sim().trace.clear();
  Ai_DeleteUnitGone(unit);
  EXPECT_TRUE(Traced("ai goal u" + std::to_string(number) + " g11 ended 31"));
}

// The outcome of a task ended because the team is gone deletes the unit again: it is
// deleted once.
TEST_F(Units, AGoneUnitIsDeletedOnceWhenItsTaskEnds) {
  AiUnit* unit = world_.AddUnitAt(1, 4, 4, 1);
  AiUnit* other = world_.AddUnitAt(1, 7, 4, 1);
  Team* team = unit->team;
  // The task is the trigger here: ending it leads back into deletion while the first deletion is
  // still under way. A second pass would show as a loss count of 2 or as damage to the remaining
  // list.
  unit->taskGoal = SAI_NewGoal(unit, GOAL_DEFEND);
  g_aiHooks.clear();
  Ai_DeleteUnitGone(unit);
  EXPECT_EQ(g_aiUnitLosses[1], 1);
  EXPECT_EQ(team->aiUnit, nullptr);
  EXPECT_EQ(Walk(g_aiUnits, &AiUnit::next), std::vector<AiUnit*>{other});
}

TEST_F(Units, ANewAssignmentEndsTheOldGoalsWith2) {
  AiUnit* unit = world_.AddUnitAt(0, 4, 4, 1);
  SAI_AssignUnitGoal(unit, SAI_NewGoal(unit, GOAL_DEFEND));
  // The task is put in directly, since SAI_AssignUnitGoal fills the goal slot. The new assignment
  // must clear it too, or the unit would go on carrying out a task from its former order.
  unit->taskGoal = SAI_NewGoal(unit, GOAL_HIDE);
  unit->taskGoal->autonomous = 0;
  Sim().trace.clear();
  AiGoal* dig = SAI_NewGoal(unit, GOAL_DIG_IN);
  SAI_AssignUnitGoal(unit, dig);
  EXPECT_TRUE(Traced(Ended(unit, GOAL_DEFEND, 2)));
  EXPECT_EQ(unit->goal, dig);
  EXPECT_EQ(unit->taskGoal, nullptr);
}

// The unit changes from type 12 to type 1, and the goal ends with reason 6 without a new one
// taking its place. Whoever changes a task type has to assign a goal afterwards.
TEST_F(Units, ANewTaskTypeEndsTheGoalsWith6) {
  AiUnit* unit = world_.AddUnitAt(0, 4, 4, 12);
  SAI_AssignUnitGoal(unit, SAI_NewGoal(unit, GOAL_DEFEND));
  Sim().trace.clear();
  Ai_SetUnitTaskType(unit, 1);
  EXPECT_TRUE(Traced(Ended(unit, GOAL_DEFEND, 6)));
  EXPECT_EQ(unit->goal, nullptr);
}

TEST_F(Units, NoLongerWantingStepsEndsAManoeuvre) {
  AiUnit* unit = world_.AddUnitAt(0, 4, 4, 1);
  SAI_AssignUnitGoal(unit, SAI_NewGoal(unit, GOAL_MANOEUVRE));
  unit->flags |= AIU_MANOEUVRE_TOKEN;
  Sim().trace.clear();
  Ai_SetUnitWantsSteps(unit, false);
  EXPECT_TRUE(Traced(Ended(unit, GOAL_MANOEUVRE, 2)));
  EXPECT_EQ(unit->goal, nullptr);
  EXPECT_EQ(unit->flags & (AIU_MANOEUVRE_TOKEN | AIU_WANTS_STEPS), 0u);
}

// A unit's deletion reports its ended goals to the command queue; the deletion of all
// units at the battle's end does not.
TEST_F(Units, DeletingAllUnitsReportsNoEndedGoal) {
  AiUnit* one = world_.AddUnitAt(0, 4, 4, 1);
  AiUnit* all = world_.AddUnitAt(0, 7, 4, 1);
  SAI_AssignUnitGoal(one, SAI_NewGoal(one, GOAL_DEFEND));
  SAI_AssignUnitGoal(all, SAI_NewGoal(all, GOAL_HIDE));
  // The queue's lines accumulate, so the new part is found by cutting off the length seen before.
  // The single deletion adds the outcome of goal type 11 with reason 22; deleting the rest must
  // add nothing, though a unit with a goal is still there.
  const std::string before = Cmd_HookLines();
  Ai_DeleteUnit(one);
  const std::string after = Cmd_HookLines();
  EXPECT_EQ(after.substr(before.size()), "hook Cmd_OnGoalOutcome g11 22\n");
  Ai_DeleteAllUnits();
  EXPECT_EQ(Cmd_HookLines(), after);
}

// A move to another tile of the same place (cell and sub-tile) drops the candidates
// gathered there; a move to another sub-tile keeps them.
TEST_F(Units, AMoveWithinTheSamePlaceDropsTheCandidates) {
  AiUnit* unit = world_.AddUnitAt(0, 4, 4, 1);
  Ai_NewCandidate(unit, unit->location);
  // Tile (4, 3) lies at (1, 0) within cell (1, 1), while the start (4, 4) was its centre. The
  // sub-tile changes and the candidate stays; the next call keeps cell and sub-tile and drops it.
  SAI_OnUnitMoved(unit, 3 * 30 + 4, 5);  // (4, 3): the cell's north tile
  EXPECT_NE(unit->candidates, nullptr);
  SAI_OnUnitMoved(unit, 3 * 30 + 4, 9);  // the same tile, another element
  EXPECT_EQ(unit->candidates, nullptr);
}

// The cell entered takes the occupancy of the units already there: one player's number,
// 2 for both players, 3 for nobody.
TEST_F(Units, TheCellEnteredTakesItsOccupants) {
  AiUnit* mover = world_.AddUnitAt(0, 4, 4, 1);
  world_.AddUnitAt(1, 10, 4, 1);  // cell (3, 1)
  world_.AddUnitAt(1, 16, 4, 1);  // cell (5, 1), with a unit of player 0
  world_.AddUnitAt(0, 17, 4, 1);
  struct Move {
    i32 x;
    u32 occupant;
  };
  // Columns 10, 16 and 22 are cells 3, 5 and 7. Cell 3 holds a unit of player 1 and gives 1, cell
  // 5 holds both players and gives 2, and cell 7 gives 3 even though the mover has just arrived
  // there: the mover itself is not counted.
  for (const Move& m : {Move{10, 1}, Move{16, 2}, Move{22, 3}}) {
    SAI_OnUnitMoved(mover, 4 * 30 + m.x, 5);
    EXPECT_EQ(Ai_CellOccupant(mover->location), m.occupant) << m.x;
  }
}

// A vehicle coming near makes nearby computer units give up what they do when they
// cannot hurt it; distances are taken from where it was.
struct VehicleNearCase {
  const char* name;
  u8 moverType;
  i32 toX;
  i32 enemyX;
  u32 enemyTask;
  u32 enemyControl;
  bool enemyFixed;
  // What the enemy's Team can do to the mover's Team, in that direction. 0 means it cannot hurt
  // the vehicle.
  i32 fireEffect;
  bool ended;
};
void PrintTo(const VehicleNearCase& c, std::ostream* os) { *os << c.name; }

class VehicleNear : public Units, public ::testing::WithParamInterface<VehicleNearCase> {};

TEST_P(VehicleNear, NearbyComputerTasksEndWhenTheyCannotHurtIt) {
  const VehicleNearCase& c = GetParam();
  AiUnit* mover = world_.AddUnitAt(0, 4, 4, c.moverType);
  AiUnit* enemy = world_.AddUnitAt(1, c.enemyX, 4, 1);
  // Control mode and the fixed flag are set by hand after creation, so a row can combine them
  // freely without arranging the game state for it.
  enemy->controlMode = c.enemyControl;
  if (c.enemyFixed) enemy->flags |= AIU_FIXED;
  world_.sim().fireEffect[{enemy->team, mover->team}] = c.fireEffect;
  enemy->taskGoal = SAI_NewGoal(enemy, c.enemyTask);
  AiGoal* task = enemy->taskGoal;
  SAI_OnUnitMoved(mover, 4 * 30 + c.toX, 5);
  if (c.ended)
    EXPECT_EQ(enemy->taskGoal, nullptr);
  else
    EXPECT_EQ(enemy->taskGoal, task);
}

// The mover starts at x 4, cell 1. An enemy at x 7 is one cell away and reacts, one at x 10 is two
// away and does not. In the rows that move to x 10, the enemy at x 1 (cell 0) is near the old cell
// and gives up, while the one at x 13 (cell 4) is near the new cell alone and carries on.
INSTANTIATE_TEST_SUITE_P(
    Table, VehicleNear,
    ::testing::Values(
        VehicleNearCase{"CannotHurtIt", 12, 5, 7, GOAL_DEFEND, 0, false, 0, true},
        VehicleNearCase{"CanHurtIt", 12, 5, 7, GOAL_DEFEND, 0, false, 10, false},
        VehicleNearCase{"OnAMoveLeg", 12, 5, 7, GOAL_MOVE_LEG, 0, false, 0, false},
        VehicleNearCase{"TwoCellsAway", 12, 5, 10, GOAL_DEFEND, 0, false, 0, false},
        VehicleNearCase{"NearTheOldPlace", 12, 10, 1, GOAL_DEFEND, 0, false, 0, true},
        VehicleNearCase{"NearTheNewPlaceOnly", 12, 10, 13, GOAL_DEFEND, 0, false, 0, false},
        VehicleNearCase{"HeldByAnOrder", 12, 5, 7, GOAL_DEFEND, 1, false, 0, false},
        VehicleNearCase{"Fixed", 12, 5, 7, GOAL_DEFEND, 0, true, 0, false},
        VehicleNearCase{"GunIsNoVehicle", 15, 5, 7, GOAL_DEFEND, 0, false, 0, false},
        VehicleNearCase{"FootMover", 1, 5, 7, GOAL_DEFEND, 0, false, 0, false}),
    [](const ::testing::TestParamInfo<VehicleNearCase>& info) { return std::string(info.param.name); });

// A vehicle's short move (within a cell) ends facing its way unless a known enemy in
// contact sees it; foot units do not look.
struct ShortMoveCase {
  const char* name;
  u8 taskType;
  i32 destX;
  bool enemyInContact;
  u8 known, inSight;
  // 2 is the direction of the move, towards higher x; -1 means that no facing is set.
  i8 destFacing;
};
void PrintTo(const ShortMoveCase& c, std::ostream* os) { *os << c.name; }

class ShortMove : public Units, public ::testing::WithParamInterface<ShortMoveCase> {};

TEST_P(ShortMove, TheDestinationFacingOfAShortMove) {
  const ShortMoveCase& c = GetParam();
  AiUnit* unit = world_.AddUnitAt(0, 4, 4, c.taskType);
  AiUnit* enemy = world_.AddUnitAt(1, 20, 4, 1);
  if (c.enemyInContact) enemy->senseFlags |= AIS_IN_CONTACT;
  TeamContactEntry entry{};
  entry.known = c.known;
  entry.inSight = c.inSight;
  // The contact is stored from the unit's Team to the enemy's Team and must be there before the
  // assignment, which is when the facing is decided.
  world_.sim().contacts[{unit->team, enemy->team}] = entry;
  AiGoal* move = SAI_NewGoal(unit, GOAL_MOVE);
  Ai_LocationSetTile(move->destination, c.destX, 4, 5, nullptr);
  SAI_AssignUnitGoal(unit, move);
  EXPECT_EQ(unit->destFacing, c.destFacing);
}

// The unit starts at x 4, cell 1. A destination at x 7 is the neighbouring cell and still counts
// as short; x 10 is two cells away and leaves -1. For the vehicle, contact, known and inSight must
// all hold to suppress the facing, and the rows take away one or two of them to show it.
INSTANTIATE_TEST_SUITE_P(
    Table, ShortMove,
    ::testing::Values(ShortMoveCase{"FootDoesNotLook", 1, 7, true, 1, 1, 2},
                      ShortMoveCase{"VehicleUnseen", 12, 7, true, 0, 0, 2},
                      ShortMoveCase{"VehicleKnownNotSeen", 12, 7, true, 1, 0, 2},
                      ShortMoveCase{"VehicleSeen", 12, 7, true, 1, 1, -1},
                      ShortMoveCase{"EnemyNotInContact", 12, 7, false, 1, 1, 2},
                      ShortMoveCase{"TwoCellsAway", 1, 10, false, 0, 0, -1}),
    [](const ::testing::TestParamInfo<ShortMoveCase>& info) { return std::string(info.param.name); });

TEST_F(Units, AComputerUnitFiresWithinItsCellsRange) {
  AiUnit* unit = world_.AddUnitAt(0, 4, 4, 1);
  AiLocation from, near, far;
  Ai_LocationInitTile(&from, 4, 4, 5, nullptr);
  Ai_LocationInitTile(&near, 10, 4, 5, nullptr);  // 6 tiles east
  Ai_LocationInitTile(&far, 11, 4, 5, nullptr);   // 7
  // The cell of the from place gets a range of 6. The near place is 10 - 4 = 6 tiles away and
  // still within it, so the bound is inclusive; 11 - 4 = 7 is out. The place fired from is the
  // last argument of Ai_WithinFireRange.
  Ai_SetCellFireRange(&from, 2, 6);
  EXPECT_TRUE(Ai_WithinFireRange(unit, &near, &from));
  EXPECT_FALSE(Ai_WithinFireRange(unit, &far, &from));
}

}  // namespace
