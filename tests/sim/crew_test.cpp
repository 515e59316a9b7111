// The crew step: drive speed, turn and drive times, the driver's step search and giving
// up, reversing and turning before driving, one turner at a time, and which crewman
// shows himself outside the armour.
#include "sim/vehicle_fixture.h"

#include "sim/team_access.h"

#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

using vehicle_test::VehicleWorld;

// Text library the game run starts with in place of installed data. Entry 28766 is quoted word for
// word by the hook line that the stuck-team case expects, so changing that text means changing the
// expectation too.
constexpr char kCrewLibrary[] = R"({
  "version": "1.0.0.0",
  "strings": {
    "28759": "Gun Crew",
    "28760": "Vehicle Crew",
    "28766": "We can't find a way through!",
    "28805": "Tank Crew",
    "30025": "Caption One",
    "30026": "Caption Two",
    "30027": "Text missing"
  },
  "dialogs": {},
  "accelerators": {}
})";

// The table of showing cases writes the same 13 as a literal, so a new value here has to be
// entered there as well.
constexpr u32 kGunCrewKind = 13;
// Bit 23 of the team's stress word, 0x800000. The step search sets it when it wants the team to
// decide again, even when it has found a step.
constexpr u32 kRedecideBit = 1u << 23;

// One vehicle (number 0) crewed by team 0, standing at element (5, 5) and facing north. Derived
// fixtures inherit the suite setup, so the game run is started anew for each suite built on this
// class and dropped at its end; the static pointer therefore holds one run at a time.
class CrewStep : public VehicleWorld {
 public:
  static void SetUpTestSuite() {
    run_ = std::make_unique<report_test::GameRun>();
    ASSERT_TRUE(run_->Start({}, kCrewLibrary));
  }
  static void TearDownTestSuite() { run_.reset(); }

 protected:
  void SetUp() override {
    VehicleWorld::SetUp();
    v_ = &vehicles_[0];
    t_ = &teams_[0];
    t_->memberCount = 1;
    // 255 is outside the compass directions 0 to 7, so no case starts with a preferred facing
    // unless it sets one.
    t_->preferredFacing = 255;
    // Facings count 128 steps to the full circle and compass directions 8, so a direction is 16
    // steps wide: north is 0, north-east 16, east 32, south 64, north-west 112. With everything at
    // 0, a goal facing below 64 is also the number of steps to turn.
    v_->hullFacing = v_->hullGoalFacing = 0;
    v_->turretFacing = v_->turretGoalFacing = 0;
    // The showing cases keep a gunner inside at suppression 2, so 1 leaves the crew calm enough
    // for the other rules to decide.
    for (Soldier& s : soldiers_) s.suppression = 1;
    // Cases that must not use the random generator check afterwards that the seed is still 7; one
    // draw anywhere in the step would change it.
    Rand_SetSeed(7);
  }

  Vehicle& V() { return *v_; }
  Team& T() { return *t_; }
  const VehicleType& Type() { return vehicleTypes_[0]; }
  VehicleType& TypeForEdit() { return vehicleTypes_[0]; }

  // Element coordinates of a place.
  static u32 TileAt(i32 x, i32 y) { return static_cast<u32>(TileOf(x, y)); }
  // The old place is cleared first, because placing the vehicle overwrites the tile and element
  // that the clearing needs; otherwise the old ground would stay occupied and could block a later
  // search. The team keeps its own copy of the place, which has to follow.
  void MoveVehicleTo(i32 x, i32 y) {
    Map_ClearOccupied(static_cast<i32>(v_->tile), static_cast<i8>(v_->subElement), 3);
    PlaceVehicle(*v_, TileAt(x, y), ElementOf(x, y));
    t_->tile = v_->tile;
    t_->subElement = v_->subElement;
  }
  // For the cases that call the step search directly. Cases that go through the driver's
  // SOL_CrewThink set the team's goal or route instead and let him derive the destination.
  void SetDestination(i32 x, i32 y) {
    v_->destTile = TileAt(x, y);
    v_->destSubElement = ElementOf(x, y);
  }
  // A place is a tile together with an element inside it, so both parts must match; the element
  // number alone repeats in every tile.
  bool AtElement(u32 tile, u8 sub, i32 x, i32 y) {
    return tile == TileAt(x, y) && sub == ElementOf(x, y);
  }
  void MakeGunCrew(i16 fullStrength, i16 members) {
    t_->teamKind = kGunCrewKind;
    teamTypes_[0].fullStrength = fullStrength;
    t_->memberCount = members;
  }

  Vehicle* v_ = nullptr;
  Team* t_ = nullptr;

 private:
  static inline std::unique_ptr<report_test::GameRun> run_;
};

// ---------------------------------------------------------------------------
// Drive speed

struct SpeedCase {
  const char* name;
  u32 kind;
  u32 activity;
  i32 ammoLevel;
  i16 distance;
  // Expected result: 5 is fast, 4 moving, 3 slow.
  u32 state;
};
void PrintTo(const SpeedCase& c, std::ostream* os) { *os << c.name; }

class DriveSpeed : public CrewStep, public ::testing::WithParamInterface<SpeedCase> {};

// A gun crew is fast up to load 102, moving from 103 to 256 and slow from 257; distances 2 and 20
// are mixed among those cases to show that they do not matter. For activity 18 the limits are
// distances: 8 and above fast, 4 to 7 moving, 3 and below slow. Activity 14 stays at moving even
// at 20, and activity 11 at slow.
TEST_P(DriveSpeed, FollowsLoadOrActivityAndDistance) {
  const SpeedCase& c = GetParam();
  T().teamKind = c.kind;
  T().currentActivity.kind = c.activity;
  T().ammoLevel = c.ammoLevel;
  EXPECT_EQ(SOL_CrewDriveSpeed(&T(), c.distance), c.state);
}

// A gun crew's pace goes by its load alone; others by their activity and the distance.
INSTANTIATE_TEST_SUITE_P(
    Cases, DriveSpeed,
    ::testing::Values(SpeedCase{"GunCrewAmmo102Fast", kGunCrewKind, 18, 102, 2, 5},
                      SpeedCase{"GunCrewAmmo103Moving", kGunCrewKind, 18, 103, 20, 4},
                      SpeedCase{"GunCrewAmmo256Moving", kGunCrewKind, 11, 256, 2, 4},
                      SpeedCase{"GunCrewAmmo257Slow", kGunCrewKind, 18, 257, 20, 3},
                      SpeedCase{"RunDistance8Fast", 22, 18, 0, 8, 5},
                      SpeedCase{"RunDistance7Moving", 22, 18, 0, 7, 4},
                      SpeedCase{"RunDistance4Moving", 22, 18, 0, 4, 4},
                      SpeedCase{"RunDistance3Slow", 22, 18, 0, 3, 3},
                      SpeedCase{"RoutDistance8Fast", 22, 3, 0, 8, 5},
                      SpeedCase{"Activity19Distance9Fast", 22, 19, 0, 9, 5},
                      SpeedCase{"MoveDistance20Moving", 22, 14, 0, 20, 4},
                      SpeedCase{"MoveDistance3Slow", 22, 14, 0, 3, 3},
                      SpeedCase{"SneakFarStillSlow", 22, 11, 0, 20, 3}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Turn times

struct TurnCase {
  const char* name;
  u32 kind;
  i32 turnValue;  // mount value 28
  i16 goal;       // hull goal facing from facing 0: the steps to turn
  u32 driveState;
  i32 driverHealth;  // 0: the driver's seat is empty
  bool driverTurns;  // else the commander turns the hull
  i32 duration;
  u8 direction;  // the compass direction of the goal
};
void PrintTo(const TurnCase& c, std::ostream* os) { *os << c.name; }

class TurnTime : public CrewStep, public ::testing::WithParamInterface<TurnCase> {};

// The turn is capped at 8 steps, so a goal of 30 costs the same 40 x 8 / 8 = 40 as a goal of 8,
// while 3 steps cost 15. A gun crew's able driver pays 3 x 4 = 12 for 4 steps, but 40 x 6 / 8 = 30
// for 6. A driver of health 3 doubles 40 to 80 for the commander who turns in his place; an empty
// driver's seat does not.
TEST_P(TurnTime, ScalesTheMountsTurnTime) {
  const TurnCase& c = GetParam();
  T().teamKind = c.kind;
  // Two of two members: the gun crew is at full strength, so a missing man cannot affect the time.
  teamTypes_[0].fullStrength = 2;
  T().memberCount = 2;
  TypeForEdit().mount0Values[28] = c.turnValue;
  if (c.driverHealth != 0) Crew(0, 0, 0).health = static_cast<u8>(c.driverHealth);
  // A driver who turns was seated just above, so only the commander still needs a seat. A case
  // with driverTurns must therefore give the driver a health other than 0, or nobody would be
  // seated to turn.
  Soldier& turner = c.driverTurns ? soldiers_[0] : Crew(1, 1, 1);
  V().driveState = c.driveState;
  V().hullGoalFacing = c.goal;
  // Read before the step, since a new action is recognised by its sequence number rising by
  // exactly one.
  const u16 sequence = turner.handAction.sequence;

  ASSERT_TRUE(SOL_CrewTurnStep(&turner, &V(), 0));
  EXPECT_EQ(turner.handAction.code, SOL_ACT_ROTATE);
  EXPECT_EQ(turner.handAction.duration, c.duration);
  EXPECT_EQ(turner.handAction.elapsed, 0);
  EXPECT_EQ(turner.handAction.sequence, sequence + 1);
  EXPECT_EQ(turner.handAction.targetTile, V().tile);
  // Taken from the whole goal facing, not from the capped turn, and rounded to the nearest
  // direction: 30 gives 2 (east), 8 gives 1, 6 gives 0.
  EXPECT_EQ(turner.handAction.direction, c.direction);
  EXPECT_EQ(V().hullFacing, 0) << "the Rotate action turns it later";
  EXPECT_EQ(Rand_GetSeed(), 7) << "no draw";
}

// 40 x a / 8; rolling max(a / 2, 1); a gun crew's able driver 3a below 6 steps, an unable
// one doubles it.
INSTANTIATE_TEST_SUITE_P(
    Cases, TurnTime,
    ::testing::Values(TurnCase{"Stopped8StepsOfValue40", 22, 40, 8, 2, 1, true, 40, 1},
                      TurnCase{"Stopped3StepsOfValue40", 22, 40, 3, 2, 1, true, 15, 0},
                      TurnCase{"FarGoalTurnsAtMost8Steps", 22, 40, 30, 2, 1, true, 40, 2},
                      TurnCase{"Rolling8Steps", 22, 40, 8, 4, 1, true, 4, 1},
                      TurnCase{"Rolling1Step", 22, 40, 1, 3, 1, true, 1, 0},
                      TurnCase{"GunCrewAbleDriver4Steps", kGunCrewKind, 40, 4, 2, 1, true, 12, 0},
                      TurnCase{"GunCrewAbleDriver6Steps", kGunCrewKind, 40, 6, 2, 1, true, 30, 0},
                      TurnCase{"GunCrewUnableDriver8Steps", kGunCrewKind, 40, 8, 2, 3, false, 80, 1},
                      TurnCase{"GunCrewEmptyDriverSeat8Steps", kGunCrewKind, 40, 8, 2, 0, false, 40, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CrewStep, NoTurnIsStartedWhenTheMountFacesItsGoal) {
  Soldier& driver = Crew(0, 0, 0);
  // A real turn value, so that the refusal comes from facing the goal already and not from a turn
  // that takes no time.
  TypeForEdit().mount0Values[28] = 40;
  EXPECT_FALSE(SOL_CrewTurnStep(&driver, &V(), 0));
  EXPECT_EQ(driver.handAction.code, 0u);
}

// ---------------------------------------------------------------------------
// A gun crew's drive time

struct DriveCase {
  const char* name;
  u32 kind;
  i32 fatigue;
  i16 members;
  i32 ammoLevel;
  u32 mode;
  i16 speed;
  i32 duration;
};
void PrintTo(const DriveCase& c, std::ostream* os) { *os << c.name; }

class DriveTime : public CrewStep, public ::testing::WithParamInterface<DriveCase> {};

// The step time of 20 is what the search left in the vehicle. A gun crew's load scales it by (load
// + 256) / 512: 256 leaves it at 20, 512 makes it 20 x 768 / 512 = 30. For the tank only reversing
// at a speed above 10 matters: 11 doubles the time to 40, 10 does not, and going forward at 50
// costs nothing extra.
TEST_P(DriveTime, AdjustsTheSearchedStepTime) {
  const DriveCase& c = GetParam();
  T().teamKind = c.kind;
  // Three members of four give the factor 4 / 3 in the tired crew's case.
  teamTypes_[0].fullStrength = 4;
  T().memberCount = c.members;
  T().avgFatigue = c.fatigue;
  T().ammoLevel = c.ammoLevel;
  Soldier& driver = Crew(0, 0, 0);
  V().stepDuration = 20;
  // One element north of the vehicle. The front must differ from the place where it stands, or no
  // drive is started, as the next test shows.
  V().frontTile = TileAt(5, 4);
  V().frontSubElement = ElementOf(5, 4);
  V().driveDirection = 0;
  V().speed = c.speed;
  // In mode 1 the vehicle is already reversing, so the given speed is one it has going backward.
  V().driveState = c.mode == 1 ? 1 : 2;

  ASSERT_TRUE(SOL_CrewStartDrive(&driver, &V(), c.mode));
  EXPECT_EQ(driver.handAction.code, SOL_ACT_DRIVE);
  EXPECT_EQ(driver.handAction.duration, c.duration);
  EXPECT_EQ(V().stepDuration, c.duration) << "the step time is adjusted in the vehicle";
  EXPECT_TRUE(AtElement(driver.handAction.targetTile, driver.handAction.targetSubElement, 5, 4));
  EXPECT_EQ(V().driveState, c.mode);
}

// 20 + 20 x 64 / 128 = 30; x 4 / 3 = 40; x (128 + 256) / 512 = 30.
INSTANTIATE_TEST_SUITE_P(
    Cases, DriveTime,
    ::testing::Values(DriveCase{"GunCrewFreshFullAmmo256", kGunCrewKind, 0, 4, 256, 4, 0, 20},
                      DriveCase{"GunCrewTiredShortLightlyLoaded", kGunCrewKind, 64, 3, 128, 4, 0, 30},
                      DriveCase{"GunCrewHeavyLoad", kGunCrewKind, 0, 4, 512, 3, 0, 30},
                      DriveCase{"TankReversingFastTakesTwice", 22, 0, 1, 0, 1, 11, 40},
                      DriveCase{"TankReversingAtAccelSpeed", 22, 0, 1, 0, 1, 10, 20},
                      DriveCase{"TankForwardFast", 22, 0, 1, 0, 5, 50, 20}),
    [](const auto& info) { return std::string(info.param.name); });

// The front is left where the fixture put it, on the vehicle itself, so there is nothing to drive
// to. The step was planned under activity serial 4 while the team is now at 5, so the planned
// direction is also dropped to -1, meaning no step is planned.
TEST_F(CrewStep, ADriveToTheFrontItStandsAtStartsNothing) {
  Soldier& driver = Crew(0, 0, 0);
  V().stepDuration = 20;
  V().driveDirection = 0;
  V().driveSerial = 4;
  T().currentActivity.serial = 5;
  EXPECT_FALSE(SOL_CrewStartDrive(&driver, &V(), 4));
  EXPECT_EQ(driver.handAction.code, 0u);
  EXPECT_EQ(V().driveDirection, -1) << "planned for an older activity";
}

// ---------------------------------------------------------------------------
// The step search

// The vehicle at (2, 6) facing north, heading for (2, 1): the tries go north, north-east,
// north-west, east, west, south-east, south-west.
class StepSearch : public CrewStep {
 protected:
  void SetUp() override {
    CrewStep::SetUp();
    MoveVehicleTo(2, 6);
    SetDestination(2, 1);
  }
  // Runs one search with the results written into the vehicle's own front, step time and
  // direction, where the tests read them. The facing is asserted first because the expected order
  // of tries counts from north; a failed assertion leaves only this helper, so the checks after
  // the call still run.
  void Search() {
    const i32 f = Map_FacingToPosition(static_cast<i32>(V().tile), static_cast<i8>(V().subElement), 5, 5,
                                       static_cast<i32>(V().destTile),
                                       static_cast<i8>(V().destSubElement), 5, 5);
    ASSERT_EQ(f, 0);
    SOL_CrewFindDriveStep(&V(), static_cast<u16>(f), 3, &V().frontTile, &V().frontSubElement,
                          &V().stepDuration, &V().driveDirection);
  }
};

// The destination is five elements away, but the first step covers just one of them, from (2, 6)
// to (2, 5), since two half-elements make an element.
TEST_F(StepSearch, TheStraightStepIsCutToTwiceTheSpeedClassAndTheSearchRunsOn) {
  Search();
  // Speed class 1 (stopped): 2 half-elements, one element north; 66 x 2 / 2.
  EXPECT_TRUE(AtElement(V().frontTile, V().frontSubElement, 2, 5));
  EXPECT_EQ(V().stepDuration, 66);
  EXPECT_EQ(V().driveDirection, 0);
  EXPECT_EQ(V().stepSearchFails, 0);
  // Nothing from the third try on beat it, so the sixth asks the team to decide again.
  EXPECT_EQ(T().stressWord & kRedecideBit, kRedecideBit);
  EXPECT_EQ(Rand_GetSeed(), 7) << "no draw";
}

// Both the length and the divisor double: 66 x 4 / 4 is again 66, so the faster vehicle covers two
// elements in the time the stopped one needs for one.
TEST_F(StepSearch, AFastVehicleTakesALongerStraightStep) {
  V().driveState = 4;  // speed class 2: at most 4 half-elements
  Search();
  EXPECT_TRUE(AtElement(V().frontTile, V().frontSubElement, 2, 4));
  EXPECT_EQ(V().stepDuration, 66);  // 66 x 4 / 4
}

TEST_F(StepSearch, ACandidateFromTheThirdTryEndsTheSearch) {
  // North and north-east cannot be entered (the wall touches both); north-west can, but
  // twice as far along it lies the map's west edge: three times its cost of 23. East,
  // the fourth try, at 33 would have beaten 69 and is never tried.
  SetElement(3, 4, vehicle_test::kNoTracks);
  Search();
  EXPECT_TRUE(AtElement(V().frontTile, V().frontSubElement, 1, 5));
  // 7 x 16, north-west: one element west and one north of (2, 6).
  EXPECT_EQ(V().driveDirection, 112);
  // The straight try never got a step time, so the speed divisor stayed 1: 66 x 2.83 / 2.
  EXPECT_EQ(V().stepDuration, 93);
  // The search ended at the third try, before the sixth that would have set the bit.
  EXPECT_EQ(T().stressWord & kRedecideBit, 0u);
}

TEST_F(StepSearch, TheFanTurnsLeftFirstWhenTheHullMustTurnLeft) {
  // Facing north-east, the hull turns left to face north: north-west (69) is the second
  // try and does not end the search; north-east, west (99) and then east (33, below
  // half of 69), the fifth, which ends it.
  SetElement(3, 4, vehicle_test::kNoTracks);
  // With the hull at 16 and the way at 0, the shorter turn is to the left. This moves north-west
  // from the third try to the second, where a candidate does not yet end the search.
  V().hullFacing = 16;
  Search();
  EXPECT_TRUE(AtElement(V().frontTile, V().frontSubElement, 3, 6));
  EXPECT_EQ(V().driveDirection, 32);
  // East is a straight step of two half-elements, so 66 x 2 / 2, not the 93 of a diagonal one.
  EXPECT_EQ(V().stepDuration, 66);
  EXPECT_EQ(T().stressWord & kRedecideBit, 0u);
}

TEST_F(StepSearch, AStuckVehicleFansTheOtherWay) {
  // Once stuck the vehicle may push through ground it cannot cross, but not into a
  // building: that element blocks north and north-east as before. The hull faces north,
  // yet the fan now goes left first, as in the case above.
  for (i32& m : elements_[vehicle_test::kInterior].vehicleMove) m = 0;
  SetElement(3, 4, vehicle_test::kInterior);
  // A single failed search is already enough to count as stuck.
  V().stepSearchFails = 1;
  Search();
  EXPECT_TRUE(AtElement(V().frontTile, V().frontSubElement, 3, 6));
  EXPECT_EQ(V().stepSearchFails, 1) << "a found step is counted by the driver, not here";
}

// ---------------------------------------------------------------------------
// The driver gives up

// In the north-west corner, heading for the corner element: the first five tries lead
// off the map, the sixth (south) could be entered, so every search fails.
TEST_F(CrewStep, FiveFailedSearchesEndTheOrderWith16AndEveryFourthWith3) {
  Soldier& driver = Crew(0, 0, 0);
  MoveVehicleTo(1, 1);
  std::vector<i32> fails;
  for (i32 order = 0; order < 4; ++order) {
    // Each give-up ends the order; the next sends the team to the corner again.
    T().goalTile = 0;
    T().goalSubElement = 0;
    // Order kind 0 keeps the case clear of the rule tested further down, where a team with order
    // kind 14 and a new activity reports at its very first failure.
    T().givenOrder.kind = 0;
    T().routeCount = 0;
    for (i32 i = 0; i < 5; ++i) {
      EXPECT_FALSE(SOL_CrewThink(&driver));
      fails.push_back(V().stepSearchFails);
    }
  }
  EXPECT_EQ(fails, (std::vector<i32>{1, 2, 3, 4, 0, 1, 2, 3, 4, 0, 1, 2, 3, 4, 0, 1, 2, 3, 4, 0}));
  EXPECT_EQ(Hooks("INT_ReportOrderResult"),
            (std::vector<std::string>{"hook INT_ReportOrderResult 0:0 16",
                                      "hook INT_ReportOrderResult 0:0 16",
                                      "hook INT_ReportOrderResult 0:0 16",
                                      "hook INT_ReportOrderResult 0:0 3"}));
  EXPECT_EQ(V().stuckReports, 0);
  EXPECT_EQ(V().previousTile, 0u) << "taken from where it stands at the first failure";
  EXPECT_EQ(V().driveDirection, -1);
  EXPECT_EQ(Rand_GetSeed(), 7) << "no draw";
}

TEST_F(CrewStep, AStepFoundResetsBothCounters) {
  Soldier& driver = Crew(0, 0, 0);
  MoveVehicleTo(5, 9);
  T().goalTile = TileAt(5, 2);
  T().goalSubElement = ElementOf(5, 2);
  T().currentActivity.serial = 9;
  // Both counters start above 0, or their reset could not be seen. A failure count above 0 also
  // makes the driver head for the goal itself.
  V().stepSearchFails = 3;
  V().stuckReports = 2;
  EXPECT_TRUE(SOL_CrewThink(&driver));
  EXPECT_EQ(V().stepSearchFails, 0);
  EXPECT_EQ(V().stuckReports, 0);
  EXPECT_EQ(V().driveSerial, 9u);
  EXPECT_EQ(driver.handAction.code, SOL_ACT_DRIVE);
  EXPECT_TRUE(AtElement(V().destTile, V().destSubElement, 5, 2)) << "stuck: straight for the goal";
}

// The first call finds drive serial 1 against activity serial 2, sends the message, reports 3 and
// takes over the 2. At the second call the serials agree, so it fails silently; two failures are
// also too few for the give-up after five.
TEST_F(CrewStep, AMovingVehicleTeamThatCannotStartReportsOncePerActivity) {
  Soldier& driver = Crew(0, 0, 0);
  MoveVehicleTo(1, 1);
  T().goalTile = 0;
  T().goalSubElement = 0;
  T().givenOrder.kind = 14;
  T().currentActivity.serial = 2;
  V().driveSerial = 1;
  EXPECT_FALSE(SOL_CrewThink(&driver));
  EXPECT_FALSE(SOL_CrewThink(&driver));
  EXPECT_EQ(Hooks("INT_TeamMessage"),
            (std::vector<std::string>{"hook INT_TeamMessage 0:0 \"We can't find a way through!\" 3 32"}));
  EXPECT_EQ(Hooks("INT_ReportOrderResult"),
            (std::vector<std::string>{"hook INT_ReportOrderResult 0:0 3"}));
  EXPECT_EQ(V().driveSerial, 2u);
}

// ---------------------------------------------------------------------------
// The driver's destination

TEST_F(CrewStep, PastTheLastWaypointTheDestinationStaysThere) {
  Soldier& driver = Crew(0, 0, 0);
  T().routeCount = 2;
  T().route[0] = {TileAt(5, 12), ElementOf(5, 12), 0};
  T().route[1] = {V().tile, V().subElement, 0};
  // An impossible place just past the two counted waypoints. If the driver read the route at index
  // 2, it would turn up as the vehicle's destination.
  T().route[2] = {0xFFFFFFFFu, 255, 0};
  T().goalTile = V().tile;
  T().goalSubElement = V().subElement;
  driver.waypointIndex = 1;
  V().destTile = V().tile;
  V().destSubElement = V().subElement;
  // Not yet at the goal by the team's own route index, and calm: nothing to do.
  EXPECT_FALSE(SOL_CrewThink(&driver));
  EXPECT_EQ(driver.waypointIndex, 2);
  EXPECT_EQ(V().destTile, V().tile);
  EXPECT_EQ(V().destSubElement, V().subElement);
}

TEST_F(CrewStep, TheNextWaypointBecomesTheDestination) {
  Soldier& driver = Crew(0, 0, 0);
  T().routeCount = 3;
  T().route[0] = {TileAt(5, 12), ElementOf(5, 12), 0};
  T().route[1] = {V().tile, V().subElement, 0};
  T().route[2] = {TileAt(5, 1), ElementOf(5, 1), 0};
  driver.waypointIndex = 1;
  // A direction left over from an earlier step. Reaching the waypoint has to discard it and search
  // again, or the front would stay where the vehicle stands instead of moving to (5, 4).
  V().driveDirection = 0;
  EXPECT_TRUE(SOL_CrewThink(&driver));
  EXPECT_EQ(driver.waypointIndex, 2);
  EXPECT_TRUE(AtElement(V().destTile, V().destSubElement, 5, 1));
  EXPECT_TRUE(AtElement(V().frontTile, V().frontSubElement, 5, 4)) << "searched anew";
}

// The turn is started before the vehicle is stopped, and the order shows in its time: 32 steps are
// capped at 8, and rolling makes that 4. Had the stop come first, the same turn would take 40 x 8
// / 8 = 40.
TEST_F(CrewStep, AtTheGoalTheDriverLaysTheHullAndStops) {
  Soldier& driver = Crew(0, 0, 0);
  TypeForEdit().mount0Values[29] = 2;
  TypeForEdit().mount0Values[28] = 40;
  T().goalTile = V().tile;
  T().goalSubElement = V().subElement;
  T().facing = 2;  // east
  V().driveState = 4;
  V().speed = 30;
  EXPECT_TRUE(SOL_CrewThink(&driver));
  EXPECT_EQ(V().hullGoalFacing, 32);
  EXPECT_EQ(driver.handAction.code, SOL_ACT_ROTATE);
  EXPECT_EQ(driver.handAction.duration, 4) << "laid while still rolling: max(8 / 2, 1)";
  EXPECT_EQ(V().driveState, 2u);
  EXPECT_EQ(V().speed, 0);
}

TEST_F(CrewStep, AtItsDestinationShortOfTheGoalACalmDriverWaits) {
  Soldier& driver = Crew(0, 0, 0);
  TypeForEdit().mount0Values[29] = 2;
  // Route index 0 of three waypoints: the vehicle stands at its destination, but the team has not
  // reached its goal. So the hull is not laid toward the team's facing, even once the morale
  // reaction makes him stop.
  T().routeCount = 3;
  T().routeIndex = 0;
  T().facing = 2;
  V().destTile = V().tile;
  V().destSubElement = V().subElement;
  V().driveState = 4;
  EXPECT_FALSE(SOL_CrewThink(&driver));
  EXPECT_EQ(V().hullGoalFacing, 0);
  EXPECT_EQ(V().driveState, 4u);

  T().stressWord = 2u << 24;  // a morale reaction counting down
  EXPECT_TRUE(SOL_CrewThink(&driver));
  EXPECT_EQ(V().driveState, 2u);
}

// ---------------------------------------------------------------------------
// Reversing and turning before driving

struct ReverseCase {
  const char* name;
  i16 hull;
  u16 toward;
  u32 mode;
  i16 distance;
  // One bit for each compass direction: bit 4 is south, facing 64 / 16.
  u8 avoid;
  bool atPrevious;
  bool reverses;
};
void PrintTo(const ReverseCase& c, std::ostream* os) { *os << c.name; }

class Reverse : public CrewStep, public ::testing::WithParamInterface<ReverseCase> {};

// With the hull at 0 the tail points to 64, and up to 20 steps off on either side still counts as
// behind: 44 and 84 pass, 85 does not. Mode 5 reverses only over a short distance, 6 but not 7.
// The last case reverses although its target lies ahead, is far for mode 5 and is in an avoided
// direction: still standing at the previous place overrides all three.
TEST_P(Reverse, GoesBackwardOnlyTowardWhatLiesBehind) {
  const ReverseCase& c = GetParam();
  V().hullFacing = c.hull;
  V().avoidMaskCopy = c.avoid;
  if (c.atPrevious) {
    V().previousTile = V().tile;
    V().previousSubElement = V().subElement;
  }
  EXPECT_EQ(SOL_CrewShouldReverse(&V(), c.mode, c.distance, c.toward), c.reverses);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Reverse,
    ::testing::Values(ReverseCase{"StraightBehind", 0, 64, 4, 10, 0, false, true},
                      ReverseCase{"TwentyOffBehind", 0, 84, 4, 10, 0, false, true},
                      ReverseCase{"TwentyOneOffBehind", 0, 85, 4, 10, 0, false, false},
                      ReverseCase{"TwentyOffTheOtherWay", 0, 44, 4, 10, 0, false, true},
                      ReverseCase{"Ahead", 0, 0, 4, 10, 0, false, false},
                      ReverseCase{"FastAndFar", 0, 64, 5, 7, 0, false, false},
                      ReverseCase{"FastButNear", 0, 64, 5, 6, 0, false, true},
                      ReverseCase{"BehindInAnAvoidedDirection", 0, 64, 4, 10, 1u << 4, false, false},
                      ReverseCase{"StillAtThePreviousPlace", 0, 0, 5, 10, 1u << 0, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

struct TurnFirstCase {
  const char* name;
  i16 driveDirection;
  u32 mode;
  u32 state;  // before
  u32 code;
  u32 stateAfter;
};
void PrintTo(const TurnFirstCase& c, std::ostream* os) { *os << c.name; }

class TurnFirst : public CrewStep, public ::testing::WithParamInterface<TurnFirstCase> {};

// A turn of up to 20 steps is made while rolling; 21 stops the vehicle first, and mode 2 stops it
// even for a turn of 8. Changing between forward and backward takes a rest in between. In mode 1
// the turn is measured from the tail, so direction 64 needs none with the hull at 0 and a stopped
// vehicle drives at once.
TEST_P(TurnFirst, TurnsStandingOrRollingOrDrives) {
  const TurnFirstCase& c = GetParam();
  Soldier& driver = Crew(0, 0, 0);
  TypeForEdit().mount0Values[28] = 40;
  V().driveDirection = c.driveDirection;
  V().driveState = c.state;
  // Well above 0, so that a stop, which must clear the speed, can be told from a vehicle that
  // keeps rolling.
  V().speed = 40;
  V().stepDuration = 30;
  V().frontTile = TileAt(5, 4);
  V().frontSubElement = ElementOf(5, 4);
  EXPECT_TRUE(SOL_CrewDriveOrTurn(&driver, &V(), c.mode));
  EXPECT_EQ(driver.handAction.code, c.code);
  EXPECT_EQ(V().driveState, c.stateAfter);
  if (c.stateAfter == 2) {
    EXPECT_EQ(V().speed, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TurnFirst,
    ::testing::Values(
        TurnFirstCase{"TurnOf21StopsFirst", 21, 4, 4, SOL_ACT_ROTATE, 2},
        TurnFirstCase{"TurnOf20WhileRolling", 20, 4, 4, SOL_ACT_ROTATE, 4},
        TurnFirstCase{"NoTurnDrives", 0, 5, 4, SOL_ACT_DRIVE, 5},
        TurnFirstCase{"ReversingVehicleStopsBeforeGoingForward", 0, 4, 1, SOL_ACT_REST, 2},
        TurnFirstCase{"MovingVehicleStopsBeforeReversing", 64, 1, 4, SOL_ACT_REST, 2},
        TurnFirstCase{"StoppedVehicleReversesWithTheTailToTheStep", 64, 1, 2, SOL_ACT_DRIVE, 1},
        TurnFirstCase{"StopAndTurn", 8, 2, 4, SOL_ACT_ROTATE, 2}),
    [](const auto& info) { return std::string(info.param.name); });

// The hull's goal is opposite to the step: 64 + 64 is 128, once round, so 0. The team's facing of
// 5 lies within one direction of the step's 4, so it would follow the tail; both facings are
// turned to the hull's 0 instead.
TEST_F(CrewStep, ReversingTurnsTheTeamThatFacedAlongTheStep) {
  Soldier& driver = Crew(0, 0, 0);
  V().driveDirection = 64;  // south, behind the hull
  V().driveState = 2;
  V().stepDuration = 30;
  V().frontTile = TileAt(5, 6);
  V().frontSubElement = ElementOf(5, 6);
  T().preferredFacing = 5;  // one step beside south
  T().facing = 5;
  EXPECT_TRUE(SOL_CrewDriveOrTurn(&driver, &V(), 1));
  EXPECT_EQ(V().hullGoalFacing, 0);
  EXPECT_EQ(T().preferredFacing, 0);
  EXPECT_EQ(T().facing, 0);
  EXPECT_EQ(driver.handAction.code, SOL_ACT_DRIVE);
  EXPECT_EQ(driver.handAction.duration, 30) << "stopped: no slower than forward";
}

// ---------------------------------------------------------------------------
// Commander, gunner and loader

class TurretCrew : public CrewStep {
 protected:
  void SetUp() override {
    CrewStep::SetUp();
    TypeForEdit().mountCount = 2;
    TypeForEdit().mount1Values[29] = 2;
    TypeForEdit().mount1Values[28] = 24;
    Crew(0, 0, 0);
    commander_ = &Crew(1, 1, 1);
    gunner_ = &Crew(2, 2, 2);
    loader_ = &Crew(3, 3, 3);
    T().memberCount = 4;
    V().turretAimFacing = 48;
  }
  Soldier* commander_ = nullptr;
  Soldier* gunner_ = nullptr;
  Soldier* loader_ = nullptr;
};

TEST_F(TurretCrew, TheGunnerTurnsTheTurretTowardItsAim) {
  EXPECT_TRUE(SOL_CrewThink(gunner_));
  EXPECT_EQ(V().turretGoalFacing, 48);
  EXPECT_EQ(gunner_->handAction.code, SOL_ACT_ROTATE);
  // 48 steps are capped at 8, so 24 x 8 / 8.
  EXPECT_EQ(gunner_->handAction.duration, 24);
}

// The loader's running Rotate action blocks the gunner and the commander alike, and a blocked man
// must not touch the turret's goal either. Once the loader rests, the commander may start the
// turn.
TEST_F(TurretCrew, OneCrewmanTurnsAtATime) {
  loader_->handAction.code = SOL_ACT_ROTATE;
  EXPECT_FALSE(SOL_CrewThink(gunner_));
  EXPECT_FALSE(SOL_CrewThink(commander_));
  EXPECT_EQ(V().turretGoalFacing, 0);
  loader_->handAction.code = SOL_ACT_REST;
  EXPECT_TRUE(SOL_CrewThink(commander_));
}

TEST_F(TurretCrew, AssistantsDoNothing) {
  Soldier& assistant = Crew(4, 4, 4);
  EXPECT_FALSE(SOL_CrewThink(&assistant));
  EXPECT_EQ(assistant.handAction.code, 0u);
}

// Three calls with the same aim of 32. With an able driver the commander does nothing. With the
// driver at health 3 but the front one element ahead he still waits, as a step is under way. With
// the front back under the vehicle he takes over and the hull's goal becomes 32.
TEST_F(CrewStep, OnAOneMountTypeTheCommanderLeavesTheTurnToAnAbleDriver) {
  TypeForEdit().mount0Values[29] = 2;
  TypeForEdit().mount0Values[28] = 40;
  Soldier& driver = Crew(0, 0, 0);
  Soldier& commander = Crew(1, 1, 1);
  Mount(0, 0, 0);  // a working weapon keeps the commander at his own duty
  V().hullAimFacing = 32;
  EXPECT_FALSE(SOL_CrewThink(&commander));
  driver.health = 3;
  V().frontSubElement = ElementOf(5, 4);
  EXPECT_FALSE(SOL_CrewThink(&commander)) << "only while the vehicle stands at its front";
  V().frontSubElement = V().subElement;
  EXPECT_TRUE(SOL_CrewThink(&commander));
  EXPECT_EQ(V().hullGoalFacing, 32);
}

// The goal four elements north gives the driver a reason to drive, so the refusals come from the
// damage flags alone: 4 for an abandoned vehicle, 2 for an immobilized one.
TEST_F(CrewStep, AnAbandonedVehicleGetsNoCrewAction) {
  Soldier& driver = Crew(0, 0, 0);
  T().goalTile = TileAt(5, 1);
  T().goalSubElement = ElementOf(5, 1);
  V().damageFlags = 4;
  EXPECT_FALSE(SOL_CrewThink(&driver));
  V().damageFlags = 2;
  EXPECT_FALSE(SOL_CrewThink(&driver)) << "an immobilized vehicle is not driven";
  EXPECT_EQ(driver.handAction.code, 0u);
}

// ---------------------------------------------------------------------------
// Showing or inside

class Showing;
struct ShowCase {
  const char* name;
  // A plain function pointer, so the lambdas in the table cannot capture anything and work on
  // their arguments alone. They run after the common setup and change just what their case is
  // about.
  void (*arrange)(Showing& world, Vehicle& v, Team& t, VehicleType& type);
  // Also the index of the soldier, since the test puts soldier n in seat n.
  i32 seat;
  u8 shows;
};
void PrintTo(const ShowCase& c, std::ostream* os) { *os << c.name; }

// The helpers are public because the lambdas of the table are not members and could not reach the
// protected arrays.
class Showing : public CrewStep, public ::testing::WithParamInterface<ShowCase> {
 public:
  Soldier& SoldierNo(i32 i) { return soldiers_[i]; }
  // Soldiers 0 to 3 get weapons 4 to 7, so two of them cannot share one. The weapon is put in its
  // place on the mount and also entered in the soldier's first slot, which ties the man to it.
  void GiveMounted(i32 soldier, i32 mount, i32 place) {
    Mount(soldier + 4, mount, place);
    soldiers_[soldier].weaponSlots[0] = static_cast<i16>(soldier + 4);
  }
  void SetThreat(i16 threat) { mTiles_[0].threat[0] = threat; }
};

// The common start is a closed vehicle with two shielded mounts and four unarmed men, from which
// each case departs. The step handles one soldier at a time and may read what another seat's byte
// already says, as the loader does with the gunner's.
TEST_P(Showing, SetsTheSeatsByte) {
  const ShowCase& c = GetParam();
  TypeForEdit().mountCount = 2;
  TypeForEdit().mount0Values[16] = 60;
  TypeForEdit().mount0Values[26] = 40;
  TypeForEdit().mount1Values[26] = 40;
  for (i32 seat = 0; seat < 4; ++seat)
    for (i16& w : Crew(seat, seat, seat).weaponSlots) w = -1;
  // 9 is neither of the two answers, so a byte the step failed to write shows up. It has to be
  // filled in before arrange, which sets single bytes for some cases.
  for (u8& b : V().crewExposed) b = 9;
  c.arrange(*this, V(), T(), TypeForEdit());
  SOL_CrewAfterThink(&soldiers_[c.seat]);
  EXPECT_EQ(V().crewExposed[c.seat], c.shows);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Showing,
    ::testing::Values(
        ShowCase{"GunCrewAlwaysShows", [](Showing&, Vehicle&, Team& t, VehicleType&) { t.teamKind = 13; },
                 2, 1},
        ShowCase{"OpenTopOneMount",
                 [](Showing&, Vehicle&, Team& t, VehicleType& type) {
                   type.mountCount = 1;
                   type.mount0Values[16] = 0;
                   t.currentActivity.kind = 5;
                 },
                 2, 1},
        ShowCase{"HidingKeepsInside",
                 [](Showing& w, Vehicle&, Team& t, VehicleType& type) {
                   // The same weapon lets the gunner show in a case below; activity 11 overrules
                   // it.
                   t.currentActivity.kind = 11;
                   w.GiveMounted(2, 1, 0);
                   type.mount1Bytes[0] = 1;
                 },
                 2, 0},
        ShowCase{"LoaderFollowsTheGunner",
                 [](Showing&, Vehicle& v, Team&, VehicleType&) { v.crewExposed[2] = 1; }, 3, 1},
        ShowCase{"SuppressedGunnerInside",
                 [](Showing& w, Vehicle&, Team&, VehicleType& type) {
                   w.GiveMounted(2, 1, 0);
                   type.mount1Bytes[0] = 1;
                   // One more than the fixture's 1 and the sole difference from the case after
                   // this one, which shows.
                   w.SoldierNo(2).suppression = 2;
                 },
                 2, 0},
        ShowCase{"GunnerOfAWorkedShowingWeapon",
                 [](Showing& w, Vehicle&, Team&, VehicleType& type) {
                   w.GiveMounted(2, 1, 0);
                   type.mount1Bytes[0] = 1;
                 },
                 2, 1},
        ShowCase{"GunnerBehindNoCrewShield",
                 [](Showing& w, Vehicle&, Team&, VehicleType& type) {
                   w.GiveMounted(2, 1, 1);
                   type.mount1Values[26] = 0;
                 },
                 2, 1},
        ShowCase{"GunnerOfAShieldedWeapon",
                 [](Showing& w, Vehicle&, Team&, VehicleType&) { w.GiveMounted(2, 1, 1); },
                 2, 0},
        ShowCase{"GunnerWithAHandWeapon",
                 [](Showing& w, Vehicle&, Team&, VehicleType& type) {
                   // A weapon in his second slot and not on the mount: the missing shield, which
                   // makes a gunner at a mounted weapon show, has no effect here.
                   w.SoldierNo(2).weaponSlots[1] = 11;
                   type.mount1Values[26] = 0;
                 },
                 2, 0},
        ShowCase{"DriverOnTheMoveShows",
                 [](Showing&, Vehicle& v, Team&, VehicleType&) { v.driveState = 4; }, 0, 1},
        ShowCase{"DriverStoppedUnarmedInside",
                 [](Showing&, Vehicle& v, Team&, VehicleType&) { v.driveState = 2; }, 0, 0},
        ShowCase{"DriverUnderThreatInside",
                 [](Showing& w, Vehicle& v, Team&, VehicleType&) {
                   v.driveState = 4;
                   // One above the limit; the case after this one shows that 20 still lets the
                   // moving driver look out.
                   w.SetThreat(21);
                 },
                 0, 0},
        ShowCase{"DriverAtThreat20Shows",
                 [](Showing& w, Vehicle& v, Team&, VehicleType&) {
                   v.driveState = 4;
                   w.SetThreat(20);
                 },
                 0, 1},
        ShowCase{"CommanderBesideAShowingDriverShows",
                 [](Showing&, Vehicle& v, Team&, VehicleType&) { v.crewExposed[0] = 1; }, 1, 1},
        ShowCase{"CommanderAttackingByHisWeapon",
                 [](Showing&, Vehicle& v, Team& t, VehicleType&) {
                   v.crewExposed[0] = 1;
                   // Activity 17 makes his own weapon decide instead of the driver beside him, and
                   // he has none, so he stays inside.
                   t.currentActivity.kind = 17;
                 },
                 1, 0},
        ShowCase{"CommanderBesideAHiddenDriverByHisWeapon",
                 [](Showing& w, Vehicle& v, Team&, VehicleType& type) {
                   v.crewExposed[0] = 0;
                   w.GiveMounted(1, 0, 2);
                   type.mount0Bytes[2] = 1;
                 },
                 1, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// The open-topped tank would show anyone in a seat; a passenger has no seat, and not a
// byte of the record, padding included, may change for him.
TEST_F(CrewStep, APassengerWithoutASeatChangesNoByte) {
  // Seat 7 stands for no seat. A step that used it as an index into the crew bytes would write
  // elsewhere in the record, which is why the whole vehicle is compared and not just those bytes.
  Soldier& passenger = Crew(5, 5, 7);
  for (u8& b : V().crewExposed) b = 9;
  unsigned char before[sizeof(Vehicle)];
  // Copied as raw bytes, since assigning one Vehicle to another need not carry the padding over
  // and the comparison could then fail without any change.
  std::memcpy(before, &V(), sizeof before);
  SOL_CrewAfterThink(&passenger);
  EXPECT_EQ(std::memcmp(before, &V(), sizeof before), 0);
  EXPECT_EQ(SOL_CrewThink(&passenger), false) << "and gets no crew step";
}

}  // namespace
