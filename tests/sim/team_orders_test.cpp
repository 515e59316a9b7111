// Giving a team an order: the given order record, the members' waypoints, facing,
// serial and a vehicle driver's hands.
#include "ai/ai_fixture.h"
#include "sim/team_fixture.h"

#include "ai/ai.h"
#include "front/front.h"

#include <ostream>

namespace {

using team_test::TeamWorld;
using team_test::TileAt;

// Passed as the tile it means the order names no place. Read back from prevTile1 it means the
// member has no earlier tile.
constexpr u32 kNoTile = 0xFFFFFFFFu;

// The fixture seeds the fields an order call may touch with values that a reset would not produce,
// such as routeIndex 3, waypoints 4 and 5 and arrivedCount 4. A test can then tell a field that
// was restarted from one that was left alone. Tests change what they need, call TAI_SetTeamOrder
// on team 0 and read the team back.
class Orders : public TeamWorld {
 protected:
  void SetUp() override {
    TeamWorld::SetUp();
    state_ = GameState{};
    // Saved before the swap: state_ dies with the fixture, so a global still pointing at it would
    // dangle in later tests.
    saved_ = g_gameState;
    g_gameState = &state_;
    // The answer 3 differs from the starting facing 7, the preferred facing 1 and the 2 used for a
    // goal, so the result alone shows which source the facing came from.
    SAI_SetBestDirectionAnswer(3);
    Team& team = MakeTeam(0);
    team.tile = TileAt(4, 4);
    team.subElement = 6;
    team.commandValue = 5;
    team.stressFlag = 1;
    team.arrivedCount = 4;
    team.routeIndex = 3;
    team.preferredFacing = 1;
    team.facing = 7;
    team.currentActivity.kind = 12;
    // The three serials differ on purpose. A given serial of 10 can only be the run order's 9 plus
    // one, and a 2 shows that the serial was not written.
    team.currentActivity.serial = 7;
    team.runOrder.serial = 9;
    team.givenOrder.serial = 2;
    AddMember(team, 0, 0).waypointIndex = 4;
    AddMember(team, 1, 1).waypointIndex = 5;
    SoldierNo(0).prevTile1 = 30;
    SoldierNo(1).prevTile1 = 31;
  }
  // The globals outlive the fixture, so they are put back here, before the base class takes down
  // the world that the team lives in.
  void TearDown() override {
    g_gameState = saved_;
    SAI_SetBestDirectionAnswer(-128);
    TeamWorld::TearDown();
  }

  Team& Ordered() { return TeamNo(0); }

  GameState state_{};
  GameState* saved_ = nullptr;
};

TEST_F(Orders, PlaceOrderWritesTheGivenOrderAndRestartsWaypoints) {
  Team& team = Ordered();
  // A target left over from an earlier order. The call passes a null target, which has to
  // overwrite this 4 with 0xFFFF.
  team.givenOrder.targetTeam = 4;
  // The last two arguments are the new-order flag and the precise-goal flag; they come back in
  // newOrder and preciseGoal.
  TAI_SetTeamOrder(&team, 14, TileAt(8, 2), 9, nullptr, 1, 1);
  EXPECT_EQ(team.givenOrder.kind, 14u);
  EXPECT_EQ(team.givenOrder.tile, TileAt(8, 2));
  EXPECT_EQ(team.givenOrder.subElement, 9);
  EXPECT_EQ(team.givenOrder.targetTeam, 0xFFFF);
  EXPECT_EQ(team.givenOrder.preciseGoal, 1);
  EXPECT_EQ(team.newOrder, 1);
  EXPECT_EQ(team.routeIndex, 0);
  for (i32 i = 0; i < 2; ++i) {
    // Members restart at the waypoint after the team's route index, here 0 + 1.
    EXPECT_EQ(SoldierNo(i).waypointIndex, 1) << i;
    EXPECT_EQ(SoldierNo(i).prevTile1, kNoTile) << i;
  }
  // max(activity 7, run 9) + 1
  EXPECT_EQ(team.givenOrder.serial, 10u);
  EXPECT_EQ(team.arrivedCount, 0);
  // Cleared because commandValue is 5. The next test sets commandValue to 0 and expects the flag
  // to stay.
  EXPECT_EQ(team.stressFlag, 0);
  // Status 0 with a preferred facing: the team takes it, and keeps it.
  EXPECT_EQ(team.facing, 1);
  EXPECT_EQ(team.preferredFacing, 1);
}

// Here the activity holds the larger serial: max(12, 3) + 1 = 13. The order is not flagged as new,
// and an ordinary team still takes it.
TEST_F(Orders, SerialFollowsTheLargerOfActivityAndRunOrder) {
  Team& team = Ordered();
  team.currentActivity.serial = 12;
  team.runOrder.serial = 3;
  team.commandValue = 0;
  TAI_SetTeamOrder(&team, 12, TileAt(1, 1), 5, nullptr, 0, 0);
  EXPECT_EQ(team.givenOrder.serial, 13u);
  // No command: the own-decision flag stands.
  EXPECT_EQ(team.stressFlag, 1);
}

// An order of kind 0 gets its kind from the current activity: 5 or 11 gives 5, while 14 or 17
// gives 12. A kind other than 0 passes through, as 18 does even during activity 5.
struct KeepHoldingCase {
  const char* name;
  u32 activity;
  u32 kind;
  u32 expected;
};
// gtest finds this overload by argument-dependent lookup and prints the case name; without it a
// failure would show the raw bytes of the struct.
void PrintTo(const KeepHoldingCase& c, std::ostream* os) { *os << c.name; }

class KeepHolding : public Orders, public ::testing::WithParamInterface<KeepHoldingCase> {};

TEST_P(KeepHolding, KindZeroHidesOrDefends) {
  const KeepHoldingCase& c = GetParam();
  Team& team = Ordered();
  team.currentActivity.kind = c.activity;
  TAI_SetTeamOrder(&team, c.kind, TileAt(2, 2), 5, nullptr, 1, 0);
  EXPECT_EQ(team.givenOrder.kind, c.expected);
}

// The generator turns the names into test name suffixes. gtest accepts only letters, digits and
// underscores there and needs each one to be unique.
INSTANTIATE_TEST_SUITE_P(Kinds, KeepHolding,
                         ::testing::Values(KeepHoldingCase{"hiding_hides", 5, 0, 5},
                                           KeepHoldingCase{"sneaking_hides", 11, 0, 5},
                                           KeepHoldingCase{"moving_defends", 14, 0, 12},
                                           KeepHoldingCase{"attacking_defends", 17, 0, 12},
                                           KeepHoldingCase{"other_kind_kept", 5, 18, 18}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Orders, EnemyTargetWithoutPlaceTakesTheTargetsPosition) {
  Team& team = Ordered();
  Team& enemy = MakeTeam(2, 0, 1);
  enemy.tile = TileAt(9, 9);
  enemy.subElement = 11;
  // No tile and sub-element 0 are passed, so (9, 9) and 11 can only have come from the enemy team.
  TAI_SetTeamOrder(&team, 17, kNoTile, 0, &enemy, 1, 0);
  EXPECT_EQ(team.givenOrder.kind, 17u);
  EXPECT_EQ(team.givenOrder.tile, TileAt(9, 9));
  EXPECT_EQ(team.givenOrder.subElement, 11);
  EXPECT_EQ(team.givenOrder.targetTeam, 2);
  EXPECT_EQ(team.givenOrder.targetPlayer, 1);
  EXPECT_EQ(team.givenOrder.serial, 10u);
}

TEST_F(Orders, FriendlyTargetDefendsWhereTheTeamStands) {
  Team& team = Ordered();
  Team& friendly = MakeTeam(3);
  friendly.tile = TileAt(9, 9);
  friendly.subElement = 11;
  // The place (7, 7) and both flags are passed but must not survive: the order restarts as kind 12
  // at the team's own tile and sub-element, with newOrder and preciseGoal 0.
  TAI_SetTeamOrder(&team, 17, TileAt(7, 7), 2, &friendly, 1, 1);
  EXPECT_EQ(team.givenOrder.kind, 12u);
  EXPECT_EQ(team.givenOrder.tile, TileAt(4, 4));
  EXPECT_EQ(team.givenOrder.subElement, 6);
  EXPECT_EQ(team.givenOrder.targetTeam, 0xFFFF);
  EXPECT_EQ(team.newOrder, 0);
  EXPECT_EQ(team.givenOrder.preciseGoal, 0);
  EXPECT_EQ(team.givenOrder.serial, 10u);
}

TEST_F(Orders, CrewTeamIgnoresAnOrderThatIsNotNew) {
  Team& team = Ordered();
  team.teamKind = 3;
  // Seeded so that an untouched record, kind 5, differs from the ordered kind 14.
  team.givenOrder.kind = 5;
  TAI_SetTeamOrder(&team, 14, TileAt(8, 2), 9, nullptr, 0, 0);
  EXPECT_EQ(team.givenOrder.kind, 5u);
  EXPECT_EQ(team.givenOrder.serial, 2u);
  EXPECT_EQ(team.routeIndex, 3);
  EXPECT_EQ(SoldierNo(0).waypointIndex, 4);
}

// The restart as Defend is not new, so a crew team stops there with the first write.
TEST_F(Orders, CrewTeamGivenAFriendlyTargetKeepsTheFirstWrite) {
  Team& team = Ordered();
  team.teamKind = 3;
  Team& friendly = MakeTeam(3);
  TAI_SetTeamOrder(&team, 17, TileAt(7, 7), 2, &friendly, 1, 0);
  EXPECT_EQ(team.givenOrder.kind, 17u);
  EXPECT_EQ(team.givenOrder.tile, TileAt(7, 7));
  EXPECT_EQ(team.givenOrder.targetTeam, 3);
  EXPECT_EQ(team.givenOrder.targetPlayer, 0);
  EXPECT_EQ(team.routeIndex, 0);
  EXPECT_EQ(team.newOrder, 0);
  // The first write and the route restart have happened, but the serial is raised later than the
  // point where the crew team stops, so the seeded 2 remains.
  EXPECT_EQ(team.givenOrder.serial, 2u);
}

TEST_F(Orders, NoPlaceAndNoTargetChangesNothing) {
  Team& team = Ordered();
  // Copied before the call for the comparison below. An order of this kind needs a place or a
  // target; the Unload cases show kind 16 doing without either.
  const TeamOrder before = team.givenOrder;
  TAI_SetTeamOrder(&team, 14, kNoTile, 5, nullptr, 1, 1);
  EXPECT_EQ(team.givenOrder.kind, before.kind);
  EXPECT_EQ(team.givenOrder.serial, before.serial);
  EXPECT_EQ(team.routeIndex, 3);
  EXPECT_EQ(team.newOrder, 0);
  EXPECT_EQ(team.facing, 7);
}

// Each case pits the sources of a facing against each other: 1 is the preferred facing, 2 the
// goal's, 3 the chosen one and 7 the one the team already had.
struct FacingCase {
  const char* name;
  // 255 means that no facing is preferred.
  u8 preferred;
  u32 status;
  u8 goalFacing;  // the goal's facing; 254 none
  u8 settingUp;
  u8 newOrder;
  u8 byComputer;
  u8 facing;
  // A chosen facing is stored as the preferred one only for a new order or a computer side;
  // otherwise the old preference stays.
  u8 preferredAfter;
};
void PrintTo(const FacingCase& c, std::ostream* os) { *os << c.name; }

class OrderFacing : public Orders, public ::testing::WithParamInterface<FacingCase> {};

// Starting facing 7; with only direction 3 to avoid, the chosen facing is 3.
TEST_P(OrderFacing, ChosenTakenOrKept) {
  const FacingCase& c = GetParam();
  Team& team = Ordered();
  team.preferredFacing = c.preferred;
  // Bit 3, so direction 3 is the only one to avoid.
  team.avoidMask = 0x08;
  team.status = c.status;
  // The team's goal, made by the layer, names the facing to take (254: none).
  ai_fixture::Reset();
  AiGoal* goal = ai_fixture::NewGoal(ai_fixture::NewLooseUnit(0, 0, 0, 1), GOAL_DEFEND);
  ASSERT_NE(goal, nullptr);
  // The goal's field is signed, so the 254 of the table is stored as -2.
  goal->facing = static_cast<i8>(c.goalFacing);
  team.goal = goal;
  g_battleSettingUp = c.settingUp;
  state_.sideByComputer[0] = c.byComputer;
  TAI_SetTeamOrder(&team, 14, TileAt(8, 2), 5, nullptr, c.newOrder, 0);
  g_battleSettingUp = 0;
  // Detached before the goal is freed, so the team keeps no pointer to released memory.
  team.goal = nullptr;
  SAI_FreeGoal(goal);
  ai_fixture::Reset();
  EXPECT_EQ(team.facing, c.facing);
  EXPECT_EQ(team.preferredFacing, c.preferredAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OrderFacing,
    ::testing::Values(FacingCase{"preferred_taken", 1, 0, 254, 0, 0, 0, 1, 1},
                      FacingCase{"none_preferred_chosen_new_kept", 255, 0, 254, 0, 1, 0, 3, 3},
                      FacingCase{"chosen_not_new_not_kept", 255, 0, 254, 0, 0, 0, 3, 255},
                      FacingCase{"chosen_kept_for_computer_side", 255, 0, 254, 0, 0, 1, 3, 3},
                      FacingCase{"active_other_status_chooses", 1, 6, 254, 0, 0, 0, 3, 1},
                      FacingCase{"goal_facing", 1, 0, 2, 0, 1, 0, 2, 2},
                      FacingCase{"goal_facing_needs_status_0", 1, 6, 2, 0, 1, 0, 3, 3},
                      FacingCase{"setting_up_new_keeps", 255, 0, 254, 1, 1, 0, 7, 7},
                      FacingCase{"setting_up_not_new_chooses", 255, 0, 254, 1, 0, 0, 3, 255}),
    [](const auto& info) { return std::string(info.param.name); });

// A tank team whose driver sits in seat 0 with a hand action of 40 units, 3 gone.
class DriverOrders : public Orders {
 protected:
  void SetUp() override {
    Orders::SetUp();
    Team& tank = MakeTeam(5, 1);
    tank.vehicle = 0;
    tank.facing = 2;
    tank.preferredFacing = 2;
    Vehicle& vehicle = VehicleNo(0);
    // The links must agree in both directions: the team names vehicle 0, the vehicle names team 5,
    // and seat 0 names soldier 8, who is added as the driver below.
    vehicle.crewTeam = 5;
    vehicle.hullFacing = 32;  // east, 2
    // Any value other than -1 will do, so that the clearing shows.
    vehicle.driveDirection = 4;
    vehicle.seats[0] = 8;
    Soldier& driver = AddMember(tank, 0, 8);
    driver.handAction.code = 4;
    driver.handAction.duration = 40;
    driver.handAction.elapsed = 3;
  }
  Team& Tank() { return TeamNo(5); }
  Soldier& TheDriver() { return SoldierNo(8); }
};

// Whether the driver's hands rest depends on the order kind, on what the hands are doing and, for
// the fire kinds 17 and 8, on the hull. A hull at 64 no longer points along the team's facing 2;
// then one mount, or turret kind 1, makes the hands rest, while two mounts with turret kind 2 do
// not.
struct DriverCase {
  const char* name;
  u32 kind;
  u32 handCode;
  u8 mountCount;
  i32 turretKind;
  i16 hullFacing;
  bool rests;
};
void PrintTo(const DriverCase& c, std::ostream* os) { *os << c.name; }

class DriverHands : public DriverOrders, public ::testing::WithParamInterface<DriverCase> {};

TEST_P(DriverHands, HandsRestAtOnce) {
  const DriverCase& c = GetParam();
  vehicleTypes_[0].mountCount = c.mountCount;
  vehicleTypes_[0].mount1Values[29] = c.turretKind;
  VehicleNo(0).hullFacing = c.hullFacing;
  TheDriver().handAction.code = c.handCode;
  TAI_SetTeamOrder(&Tank(), c.kind, TileAt(8, 2), 5, nullptr, 1, 0);
  // Expected in every case, so clearing the drive direction does not depend on whether the hands
  // rest.
  EXPECT_EQ(VehicleNo(0).driveDirection, -1);
  if (c.rests) {
    EXPECT_EQ(TheDriver().handAction.code, 1u);
    EXPECT_EQ(TheDriver().handAction.duration, 100);
    // Elapsed equals duration, so the resting action is already complete and delays nothing.
    EXPECT_EQ(TheDriver().handAction.elapsed, 100);
  } else {
    EXPECT_EQ(TheDriver().handAction.code, c.handCode);
    EXPECT_EQ(TheDriver().handAction.elapsed, 3);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DriverHands,
    ::testing::Values(DriverCase{"move", 14, 4, 2, 0, 32, true},
                      DriverCase{"run", 18, 4, 2, 0, 32, true},
                      DriverCase{"sneak", 11, 4, 2, 0, 32, true},
                      DriverCase{"driving_keeps_on", 14, 17, 2, 0, 32, false},
                      DriverCase{"rotating_keeps_on", 14, 18, 2, 0, 32, false},
                      DriverCase{"firing_keeps_on", 14, 12, 2, 0, 32, false},
                      DriverCase{"defend_never", 12, 4, 2, 0, 64, false},
                      DriverCase{"attack_hull_facing_team", 17, 4, 1, 2, 32, false},
                      DriverCase{"attack_hull_turned_one_mount", 17, 4, 1, 2, 64, true},
                      DriverCase{"smoke_hull_turned_turret_follows", 8, 4, 2, 1, 64, true},
                      DriverCase{"attack_turret_holds_hull", 17, 4, 2, 2, 64, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DriverOrders, DownedDriverIsLeftAlone) {
  // The order is the one of the "move" case, which puts the hands to rest; only the health
  // differs.
  TheDriver().health = 3;
  TAI_SetTeamOrder(&Tank(), 14, TileAt(8, 2), 5, nullptr, 1, 0);
  EXPECT_EQ(TheDriver().handAction.code, 4u);
}

TEST_F(DriverOrders, ReversingVehicleKeepsTheTeamsFacing) {
  Tank().preferredFacing = 255;
  Tank().facing = 6;
  // With no preferred facing a chosen one would be expected. Reversing keeps the 6 instead, and
  // since the order is new the 6 is also stored as the preference.
  VehicleNo(0).driveState = 1;
  TAI_SetTeamOrder(&Tank(), 12, TileAt(8, 2), 5, nullptr, 1, 0);
  EXPECT_EQ(Tank().facing, 6);
  EXPECT_EQ(Tank().preferredFacing, 6);
}

// The steps besides the order record, as the run for cover uses them: the facing it
// chooses is kept even for an order that is not new; nothing of the given order moves.
TEST_F(Orders, StartOrderAlwaysKeepingTheFacing) {
  Team& team = Ordered();
  team.status = 6;
  team.avoidMask = 0x08;
  team.givenOrder.kind = 5;
  // Status 6 rules out the preferred facing 1, so 3 is chosen. The order is not new, and it is the
  // final argument that stores the 3 as the preference.
  TAI_StartOrder(&team, 18, 0, true);
  EXPECT_EQ(team.facing, 3);
  EXPECT_EQ(team.preferredFacing, 3);
  EXPECT_EQ(team.routeIndex, 0);
  EXPECT_EQ(SoldierNo(1).waypointIndex, 1);
  // The serial is still raised, to max(7, 9) + 1, while the kind stays 5.
  EXPECT_EQ(team.givenOrder.serial, 10u);
  EXPECT_EQ(team.givenOrder.kind, 5u);
}

struct UnloadCase {
  const char* name;
  u32 kind;
  u32 tile;
  i32 clock;
  u32 gameKind;
  bool unloads;
};
void PrintTo(const UnloadCase& c, std::ostream* os) { *os << c.name; }

class Unload : public Orders, public ::testing::WithParamInterface<UnloadCase> {};

// The ordered team carries team 2 (mounted).
TEST_P(Unload, OnlyAnUnloadOrderInARunningBattle) {
  const UnloadCase& c = GetParam();
  Team& carrier = Ordered();
  carrier.vehicle = 0;
  carrier.mountState = 3;
  Team& passenger = MakeTeam(2);
  passenger.mountState = 3;
  // Mounting is recorded on both sides, as a carrier pointer in the passenger and a slot in the
  // carrier, and both teams hold mountState 3.
  passenger.carrier = &carrier;
  carrier.passengers[0] = &passenger;
  g_battleClock = c.clock;
  state_.gameKind = c.gameKind;
  TAI_SetTeamOrder(&carrier, c.kind, c.tile, 5, nullptr, 1, 0);
  // The clock is a global, so the running value 100 is put back after the case that stops it at 0.
  g_battleClock = 100;
  EXPECT_EQ(passenger.mountState, c.unloads ? 1 : 3);
  // An unloaded passenger gets a kind 16 order of its own; one that stays aboard keeps the empty
  // order it was made with.
  EXPECT_EQ(passenger.givenOrder.kind, c.unloads ? 16u : 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Unload,
    ::testing::Values(UnloadCase{"unload", 16, TileAt(2, 2), 100, 0, true},
                      UnloadCase{"unload_without_place", 16, kNoTile, 100, 0, true},
                      UnloadCase{"clock_zero", 16, TileAt(2, 2), 0, 0, false},
                      UnloadCase{"boot_camp", 16, TileAt(2, 2), 100, 4, false},
                      UnloadCase{"other_kind", 15, TileAt(2, 2), 100, 0, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
