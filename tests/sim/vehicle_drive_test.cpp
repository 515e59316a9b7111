// A vehicle's step on the small map of vehicle_fixture.h: its time, the Drive step (run
// overs, occupancy, crushing, bogging, breaking down, speed), the Rotate step and mines
// under vehicles. Expected values are worked out by hand; the rolls of the golden cases
// come from the generator's sequence for each seed, worked out beside the test.
#include "vehicle_fixture.h"

#include "view/view.h"

#include <ostream>

namespace {

using vehicle_test::VehicleWorld;

inline const char kDriveLibrary[] = R"({
  "version": "1.0.0.0",
  "strings": {
    "28754": "No soldier there.",
    "28759": "Gun Crew",
    "28760": "Vehicle Crew",
    "28770": "%s has been killed!",
    "28771": "%s is down!",
    "28774": "Bailing out!",
    "28775": "Abandoning the gun!",
    "28795": "Bogged down!",
    "28796": "Thrown a track!",
    "28797": "Mines!",
    "28805": "Tank Crew",
    "28835": "Broken down!",
    "30025": "Caption One",
    "30026": "Caption Two",
    "30027": "Text missing"
  },
  "dialogs": {},
  "accelerators": {}
})";

enum : i16 {
  kFieldA = 9,
  kFieldB = 54,
  kMud = 76,
  kTracked = 112,
  kCrushed = 113,   // what the crushable ground becomes
  kMinedGround = 114,
  kBoggy = 115,     // bog 4, value27 8
  kBoggyCentre = 116,  // bog 8, value27 16
  kFast = 117,      // vehicleMove 20
  kSlowGround = 118,  // vehicleMove 143
  kCrushableOpen = 119,
  kDriveTypes = 120,
};

class Drive : public VehicleWorld {
 public:
  static void SetUpTestSuite() {
    run_ = std::make_unique<report_test::GameRun>();
    ASSERT_TRUE(run_->Start({}, kDriveLibrary));
  }
  static void TearDownTestSuite() { run_.reset(); }

 protected:
  void SetUp() override {
    VehicleWorld::SetUp();
    elements_.resize(kDriveTypes, vehicle_test::OpenGround());
    for (i16 id : {kFieldA, kFieldB, kTracked, kCrushableOpen, kMud}) {
      elements_[id].flags = 32;
      elements_[id].crushTo = kCrushed;
    }
    elements_[kMinedGround].flags2 = 8;
    elements_[kMinedGround].crushTo = 0;
    elements_[kBoggy].bog = 4;
    elements_[kBoggy].value27 = 8;
    elements_[kBoggyCentre].bog = 8;
    elements_[kBoggyCentre].value27 = 16;
    for (i32& m : elements_[kFast].vehicleMove) m = 20;
    for (i32& m : elements_[kSlowGround].vehicleMove) m = 143;
    g_elementTypes = elements_.data();
    g_elementTypeCount = kDriveTypes;
    ASSERT_TRUE(Weap_AllocEffectTables());
    INT_ResetTimedTerrainEvents();
    savedBattle_ = g_battle;
    battle_ = std::make_unique<Battle>();
    battle_->mapChangeCount = 0xFFFF;
    g_battle = battle_.get();
    g_battleClock = 100;
    teamTypes_[0].teamKind = 22;
    driver_ = &Crew(0, 0, 0);
    driver_->player = 0;
    Vehicle& v = V();
    v.hullFacing = v.hullGoalFacing = 0;
    v.driveState = 4;
    Front(5, 4);
    g_viewHooks.clear();
  }
  void TearDown() override {
    g_viewHooks.clear();
    g_battle = savedBattle_;
    delete[] battle_->mapChangeLog;
    VehicleWorld::TearDown();
  }

  Vehicle& V() { return vehicles_[0]; }
  Team& T() { return teams_[0]; }
  void Front(i32 x, i32 y) {
    V().frontTile = static_cast<u32>(TileOf(x, y));
    V().frontSubElement = ElementOf(x, y);
  }
  i16 ElementIdAt(i32 x, i32 y) { return tiles_[TileOf(x, y)].elementIds[ElementOf(x, y)]; }
  void DriveOnce() { COM_VehicleDriveStep(g_battle, driver_, &V()); }
  i32 StepTime(i32 x, i32 y, u8 dir, u8* blocked = nullptr) {
    return COM_VehicleStepDuration(&V(), static_cast<u32>(TileOf(x, y)),
                                   static_cast<i8>(ElementOf(x, y)), dir, blocked);
  }
  // The three elements a step north from (5, 5) to (5, 4) looks at: (4, 3), (5, 3), (6, 3).
  void Ahead(i16 left, i16 centre, i16 right) {
    SetElement(4, 3, left);
    SetElement(5, 3, centre);
    SetElement(6, 3, right);
  }

  // An enemy soldier (side 1) of team 1 at (x, y).
  Soldier& EnemyAt(i32 index, i32 x, i32 y) {
    Soldier& s = soldiers_[index];
    s.side = 1;
    s.team = 1;
    s.teamSlot = 0;
    s.attrE = 256;
    s.moraleState = 4;
    s.stance = 2;
    s.tile = static_cast<u32>(TileOf(x, y));
    s.subElement = ElementOf(x, y);
    teams_[1].teamType = 1;
    teams_[1].teamKind = 7;
    teams_[1].members[0] = static_cast<u16>(index);
    teams_[1].memberCount = 1;
    Map_SetOccupied(static_cast<i32>(s.tile), static_cast<i8>(s.subElement), 1, 1);
    return s;
  }

  // The track marks the battle view was given.
  static std::vector<std::string> DrawItems() {
    std::vector<std::string> out;
    size_t at = 0;
    while (at < g_viewHooks.size()) {
      const size_t end = g_viewHooks.find('\n', at);
      const std::string line = g_viewHooks.substr(at, end - at);
      if (line.rfind("hook BView_AddDrawItem ", 0) == 0) out.push_back(line);
      at = end + 1;
    }
    return out;
  }

  Soldier* driver_ = nullptr;
  std::unique_ptr<Battle> battle_;
  Battle* savedBattle_ = nullptr;

 private:
  static inline std::unique_ptr<report_test::GameRun> run_;
};

// ---------------------------------------------------------------------------
// Step time

struct StepTimeCase {
  const char* name;
  i16 left, centre, right;
  i16 speed;
  i16 accel;
  u8 rise;      // the centre element's ground above the vehicle's
  u8 fire;      // the target tile's fire level
  i32 bogLevel;
  i32 want;
};
void PrintTo(const StepTimeCase& c, std::ostream* os) { *os << c.name; }
class StepTimes : public Drive, public ::testing::WithParamInterface<StepTimeCase> {};

// A step north from (5, 5) into (5, 4) of a tank with top speed 300.
TEST_P(StepTimes, CostOverPaceClampedThenFireAndBog) {
  const StepTimeCase& c = GetParam();
  Ahead(c.left, c.centre, c.right);
  SetHeight(5, 3, static_cast<u8>(50 + c.rise));
  vehicleTypes_[0].accel = c.accel;
  V().speed = c.speed;
  V().bogLevel = c.bogLevel;
  tiles_[TileOf(5, 4)].fire = c.fire;
  EXPECT_EQ(StepTime(5, 4, 0), c.want);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StepTimes,
    ::testing::Values(
        // Cost (10 + 20 + 10) / 4 = 10; pace max(0, 3 x 10) = 30: 10 x 200 / 30 = 66.
        StepTimeCase{"OpenFromRest", 0, 0, 0, 0, 10, 0, 0, 0, 66},
        StepTimeCase{"OpenAtSpeedHundred", 0, 0, 0, 100, 10, 0, 0, 0, 20},
        // 10 x 200 / 3000 = 0, raised to 2, then the fire level 1 adds 4.
        StepTimeCase{"NoFasterThanTwoBeforeFire", 0, 0, 0, 3000, 10, 0, 1, 0, 6},
        StepTimeCase{"AtLeastFourAfterAll", 0, 0, 0, 3000, 10, 0, 0, 0, 4},
        // 143 x 200 / 30 = 953: no slower than 900; fire 2 adds 8.
        StepTimeCase{"NoSlowerThanNineHundred", kSlowGround, kSlowGround, kSlowGround, 0, 10, 0, 0, 0, 900},
        StepTimeCase{"NineHundredThenFire", kSlowGround, kSlowGround, kSlowGround, 0, 10, 0, 2, 0, 908},
        // Centre 12 higher: cost 10 + 12 = 22, 22 x 200 / 30 = 146.
        StepTimeCase{"ClimbAddsTheRise", 0, 0, 0, 0, 10, 12, 0, 0, 146},
        StepTimeCase{"BoggingAddsTen", 0, 0, 0, 100, 10, 0, 0, 1, 30},
        StepTimeCase{"BoggedAddsTwenty", 0, 0, 0, 100, 10, 0, 0, 2, 40},
        StepTimeCase{"BrokenDownAddsNothing", 0, 0, 0, 100, 10, 0, 0, 3, 20},
        // No acceleration: a speed of 100 still sets the pace; at rest there is none.
        StepTimeCase{"NoAccelerationMoving", 0, 0, 0, 100, 0, 0, 0, 0, 20},
        StepTimeCase{"NoAccelerationAtRest", 0, 0, 0, 0, 0, 0, 0, 0, 0},
        // A negative acceleration leaves no pace at rest either.
        StepTimeCase{"NegativeAccelerationAtRest", 0, 0, 0, 0, -1, 0, 0, 0, 0}),
    [](const ::testing::TestParamInfo<StepTimeCase>& info) { return info.param.name; });

TEST_F(Drive, UntrackedElementCountsAsFifty) {
  // Side elements without a value for the class: (50 + 20 + 50) / 4 = 30, 30 x 200 / 30.
  Ahead(vehicle_test::kNoTracks, 0, vehicle_test::kNoTracks);
  V().stepSearchFails = 1;  // lets the entry test pass over them
  EXPECT_EQ(StepTime(5, 4, 0), 200);
}

TEST_F(Drive, RoadCentreAddsNoRise) {
  elements_[kFast].flags2 = 4;
  for (i32& m : elements_[kFast].vehicleMove) m = 10;
  Ahead(0, kFast, 0);
  SetHeight(5, 3, 62);
  EXPECT_EQ(StepTime(5, 4, 0), 66);
}

TEST_F(Drive, MineClearerCrawlsOnAMinefield) {
  teamTypes_[0].mineClearer = 1;
  V().speed = 100;
  EXPECT_EQ(StepTime(5, 4, 0), 20);
  tiles_[5].mined = 1;
  EXPECT_EQ(StepTime(5, 4, 0), 30);
  teamTypes_[0].mineClearer = 0;
  EXPECT_EQ(StepTime(5, 4, 0), 20);
}

TEST_F(Drive, StepOffTheMapOrRefusedTakesNoTime) {
  // From (5, 1) north the centre ahead (5, 0) lies on the map, from (5, 0) it does not.
  PlaceVehicle(V(), static_cast<u32>(TileOf(5, 2)), ElementOf(5, 2));
  V().tile = static_cast<u32>(TileOf(5, 2));
  V().subElement = ElementOf(5, 2);
  EXPECT_GT(StepTime(5, 1, 0), 0);
  EXPECT_EQ(StepTime(5, 0, 0), 0);
  // A wall of a building straight ahead refuses the entry.
  SetElement(5, 1, vehicle_test::kBuildingWall);
  EXPECT_EQ(StepTime(5, 1, 0), 0);
}

// ---------------------------------------------------------------------------
// The Drive step

TEST_F(Drive, StepMovesTheVehicleAndItsFootprint) {
  DriveOnce();
  EXPECT_EQ(V().tile, static_cast<u32>(TileOf(5, 4)));
  EXPECT_EQ(V().subElement, ElementOf(5, 4));
  EXPECT_EQ(V().previousTile, 5u);
  EXPECT_EQ(V().previousSubElement, 5);
  EXPECT_EQ(V().driveDirection, -1);
  EXPECT_EQ(T().tile, V().tile);
  EXPECT_EQ(T().subElement, V().subElement);
  // The footprint now covers (4..6, 3..5), no longer row 6.
  EXPECT_EQ(Map_OccupancyAt(TileOf(5, 3), static_cast<i8>(ElementOf(5, 3)), 1), 3);
  EXPECT_EQ(Map_OccupancyAt(TileOf(5, 6), static_cast<i8>(ElementOf(5, 6)), 1), 0);
  // From rest, moving: 3 x accel.
  EXPECT_EQ(V().speed, 30);
}

TEST_F(Drive, RefusedFrontStopsTheVehicle) {
  SetElement(5, 4, vehicle_test::kBuildingWall);
  V().speed = 120;
  const i32 seed = Rand_GetSeed();
  DriveOnce();
  EXPECT_EQ(V().tile, 5u);
  EXPECT_EQ(V().subElement, 5);
  EXPECT_EQ(V().speed, 0);
  EXPECT_EQ(Rand_GetSeed(), seed) << "no roll without a step";
}

TEST_F(Drive, HullGoalDirectionIsTriedSecond) {
  // The front lies diagonally; a long vehicle's hull pointing north-east is refused with a
  // building's wall straight ahead of it, its goal hull direction (north) is not.
  vehicleTypes_[0].size = 2;
  Front(6, 4);
  SetElement(7, 3, vehicle_test::kBuildingWall);
  u8 blocked = 0;
  u16 score = 0;
  ASSERT_FALSE(Veh_MayEnter(&V(), TileOf(6, 4), ElementOf(6, 4), 1, &blocked, &score));
  ASSERT_TRUE(Veh_MayEnter(&V(), TileOf(6, 4), ElementOf(6, 4), 0, &blocked, &score));
  DriveOnce();
  EXPECT_EQ(V().tile, static_cast<u32>(TileOf(6, 4)));
  EXPECT_EQ(V().subElement, ElementOf(6, 4));
}

TEST_F(Drive, EnemyInTheWayAtSpeedIsRunOver) {
  Soldier& s = EnemyAt(3, 5, 3);
  s.attrE = -1;  // any dice beat him
  V().speed = 30;
  DriveOnce();
  EXPECT_EQ(s.health, 4u);
  EXPECT_EQ(driver_->infantryCasualtiesCaused, 2);
  const auto cues = Hooks("INT_PlaySoundCue");
  ASSERT_FALSE(cues.empty());
  EXPECT_EQ(cues.back(), "hook INT_PlaySoundCue 45 0:1");
}

TEST_F(Drive, SlowVehicleLetsHimJumpAside) {
  Soldier& s = EnemyAt(3, 5, 3);
  s.attrE = -1;
  s.legAction.sequence = 6;
  V().speed = 29;
  DriveOnce();
  // Away from the vehicle at (5, 5): north, to (5, 2), at a run due at once.
  EXPECT_EQ(s.health, 1u);
  EXPECT_EQ(s.legAction.code, 21u);
  EXPECT_EQ(s.legAction.duration, 1);
  EXPECT_EQ(s.legAction.elapsed, 0);
  EXPECT_EQ(s.legAction.targetTile, static_cast<u32>(TileOf(5, 2)));
  EXPECT_EQ(s.legAction.targetSubElement, ElementOf(5, 2));
  EXPECT_EQ(s.legAction.direction, 0);
  EXPECT_EQ(s.legAction.sequence, 7);
  EXPECT_EQ(driver_->infantryCasualtiesCaused, 0);
}

TEST_F(Drive, FriendsAndPrisonersAreNotRunDown) {
  Soldier& friendly = EnemyAt(3, 5, 3);
  friendly.side = 0;
  Map_SetOccupied(static_cast<i32>(friendly.tile), static_cast<i8>(friendly.subElement), 1, 0);
  friendly.attrE = -1;
  Soldier& prisoner = EnemyAt(4, 6, 3);
  prisoner.state = 33;
  prisoner.attrE = -1;
  V().speed = 80;
  DriveOnce();
  EXPECT_EQ(friendly.health, 1u);
  EXPECT_EQ(friendly.legAction.code, 0u) << "a friend is not even asked to jump";
  EXPECT_EQ(prisoner.health, 1u);
  EXPECT_EQ(prisoner.legAction.code, 21u);
}

TEST_F(Drive, NowhereToJumpIsRunOver) {
  Soldier& s = EnemyAt(3, 5, 3);
  SetElement(5, 2, vehicle_test::kNoTracks);
  for (i32& m : elements_[vehicle_test::kNoTracks].soldierMove) m = 0;
  V().speed = 10;
  DriveOnce();
  EXPECT_EQ(s.health, 4u);
  EXPECT_EQ(driver_->infantryCasualtiesCaused, 2);
}

TEST_F(Drive, SunkElementOrOffTheMapRunsOverNobody) {
  Soldier& s = EnemyAt(3, 5, 3);
  s.attrE = -1;
  SetElement(5, 3, vehicle_test::kSunk);
  V().speed = 60;
  const i32 seed = Rand_GetSeed();
  EXPECT_EQ(COM_VehicleRunsOver(&V(), static_cast<u32>(TileOf(5, 3)), ElementOf(5, 3)), 0);
  EXPECT_EQ(COM_VehicleRunsOver(&V(), 99, 0), 0);
  EXPECT_EQ(Rand_GetSeed(), seed);
  EXPECT_EQ(s.health, 1u);
}

// Crushing: a step east from (5, 5) to (6, 5) with the hull east; the flanks are (7, 4)
// and (7, 6).
struct CrushCase {
  const char* name;
  u32 teamKind;
  i16 centre, flank;
  bool crushed;
  i32 image;
};
void PrintTo(const CrushCase& c, std::ostream* os) { *os << c.name; }
class Crushing : public Drive, public ::testing::WithParamInterface<CrushCase> {};

TEST_P(Crushing, TrackGroundUnderTheVehicleWithSomethingToCrush) {
  const CrushCase& c = GetParam();
  T().teamKind = c.teamKind;
  V().hullFacing = V().hullGoalFacing = 32;
  Front(6, 5);
  SetElement(6, 5, c.centre);
  SetElement(7, 4, c.flank);
  SetElement(7, 6, c.flank);
  DriveOnce();
  ASSERT_EQ(V().tile, static_cast<u32>(TileOf(6, 5)));
  const auto marks = DrawItems();
  if (!c.crushed) {
    EXPECT_TRUE(marks.empty());
    EXPECT_EQ(ElementIdAt(6, 5), c.centre);
    return;
  }
  // The centre of element (6, 5) is pixel (65, 55).
  EXPECT_EQ(marks, std::vector<std::string>{"hook BView_AddDrawItem 3 " + std::to_string(c.image) +
                                            " -5 65 55"});
  EXPECT_EQ(ElementIdAt(6, 5), elements_[c.centre].crushTo == -1 ? c.centre : static_cast<i16>(kCrushed));
  EXPECT_EQ(ElementIdAt(7, 4), elements_[c.flank].crushTo == -1 ? c.flank : static_cast<i16>(kCrushed));
  ASSERT_NE(battle_->mapChangeLog, nullptr);
  ASSERT_GE(battle_->mapChangeCount, 1);
  EXPECT_EQ(battle_->mapChangeLog[battle_->mapChangeCount - 1].facing, 2) << "the hull points east";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Crushing,
    ::testing::Values(CrushCase{"TankOnTrackedGround", 22, kTracked, 0, true, 175},
                      CrushCase{"TankOnFieldA", 22, kFieldA, 0, true, 174},
                      CrushCase{"TankOnFieldB", 22, kFieldB, 0, true, 174},
                      // A gun crew needs a crushable flank.
                      CrushCase{"GunCrewOnFieldAlone", 14, kFieldA, 0, false, 0},
                      CrushCase{"GunCrewWithCrushableFlank", 14, kFieldA, kCrushableOpen, true, 174},
                      // Other crushable ground is not crushed by driving over it.
                      CrushCase{"TankOnOtherCrushable", 22, kCrushableOpen, kCrushableOpen, false, 0}),
    [](const ::testing::TestParamInfo<CrushCase>& info) { return info.param.name; });

TEST_F(Drive, CrushThatChangesNothingLeavesOlderRecordsAlone) {
  elements_[kTracked].crushTo = -1;
  V().hullFacing = V().hullGoalFacing = 32;
  Front(6, 5);
  SetElement(6, 5, kTracked);
  Battle_LogMapChange(3, 4, 1, 0, 0, 0, 255, 255, -1, battle_.get());
  DriveOnce();
  EXPECT_EQ(DrawItems().size(), 1u);
  ASSERT_EQ(battle_->mapChangeCount, 1);
  EXPECT_EQ(battle_->mapChangeLog[0].facing, 255);
}

// Bogging and breaking down on ground of bog 4 + 8 + 4 = 16 and value27 8 + 32 + 8 = 48,
// from bogLevel 1 unless said. Resistance r: a first roll (& 127) at most 6 - r frees; else a second
// below 16 / (6 - r) bogs; then a breakdown when roll + 4 / 2 < 48 / 4.
struct BogCase {
  const char* name;
  i32 seed;
  i32 resistance;
  i32 wantBog;
  bool broken;
  i32 draws;
  const char* message;  // the team message, "" none
  i32 startBog = 1;
};
void PrintTo(const BogCase& c, std::ostream* os) { *os << c.name; }
class Bogging : public Drive, public ::testing::WithParamInterface<BogCase> {};

TEST_P(Bogging, RollsInOrderFromTheSeed) {
  const BogCase& c = GetParam();
  // The step goes to (5, 4); its flanks are (4, 3) and (6, 3).
  SetElement(5, 4, kBoggyCentre);
  SetElement(4, 3, kBoggy);
  SetElement(6, 3, kBoggy);
  vehicleTypes_[0].bogResistance = c.resistance;
  V().bogLevel = c.startBog;
  Rand_SetSeed(c.seed);
  DriveOnce();
  EXPECT_EQ(V().bogLevel, c.broken ? 3 : c.wantBog);
  EXPECT_EQ((V().damageFlags & 2) != 0, c.broken);
  EXPECT_EQ(Rand_GetSeed(), vehicle_test::SeedAfter(c.seed, c.draws));
  const auto messages = Hooks("INT_TeamMessage");
  if (c.message[0] == '\0') {
    EXPECT_TRUE(messages.empty());
  } else {
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], std::string("hook INT_TeamMessage 0:0 ") + c.message);
  }
  if (c.broken) {
    EXPECT_EQ(V().driveState, 2u);
    EXPECT_EQ(V().speed, 0) << "-1, then the stopped vehicle's speed stays at 0";
  }
}

// Rolls (& 127) of the seeds: 1: 4, 56 (freed, then the breakdown roll); 2: 8, 0, 82;
// 3: 12, 51, 41; 6: 43, 99, 7; 13: 2, 9; 15: 9, 4, 71; 39: 5, 58, 2.
INSTANTIATE_TEST_SUITE_P(
    Golden, Bogging,
    ::testing::Values(BogCase{"FirstRollFrees", 1, 2, 0, false, 2, ""},
                      BogCase{"SecondRollBogs", 2, 2, 2, false, 3, "\"Bogged down!\" 3 30"},
                      BogCase{"NeitherRollStays", 3, 2, 1, false, 3, ""},
                      BogCase{"BreaksDownAfterStaying", 6, 2, 1, true, 3, "\"Thrown a track!\" 2 33"},
                      BogCase{"FreedThenBreaksDown", 13, 2, 0, true, 2, "\"Thrown a track!\" 2 33"},
                      BogCase{"JustAboveTheFreeingRoll", 39, 2, 1, true, 3, "\"Thrown a track!\" 2 33"},
                      // Resistance 6 or more never bogs, the rolls are drawn all the same.
                      BogCase{"ResistanceSixNeverBogs", 2, 6, 1, false, 3, ""},
                      BogCase{"ResistanceSevenNeverFrees", 1, 7, 1, false, 3, ""},
                      // Bogged: freed one level by the first roll; the second is drawn, bogs no deeper.
                      BogCase{"BoggedFreedOneLevel", 1, 2, 1, false, 2, "", 2},
                      BogCase{"BoggedDrawsTheSecondRollAllTheSame", 3, 2, 2, false, 3, "", 2},
                      BogCase{"FreeVehicleStartsBogging", 2, 2, 1, false, 3, "", 0},
                      // Resistance 5: the second roll bogs below 16 / 1, resistance 2 below 4.
                      BogCase{"ResistanceFiveBogsOnALargerShare", 15, 5, 2, false, 3, "\"Bogged down!\" 3 30"},
                      BogCase{"ResistanceTwoDoesNotOnTheSameRoll", 15, 2, 1, false, 3, ""},
                      BogCase{"ResistanceFiveBogs", 2, 5, 2, false, 3, "\"Bogged down!\" 3 30"}),
    [](const ::testing::TestParamInfo<BogCase>& info) { return info.param.name; });

TEST_F(Drive, FirmGroundFreesWithoutARoll) {
  V().bogLevel = 2;
  Rand_SetSeed(5);
  DriveOnce();
  EXPECT_EQ(V().bogLevel, 1);
  EXPECT_EQ(Rand_GetSeed(), vehicle_test::SeedAfter(5, 1)) << "only the breakdown roll";
}

TEST_F(Drive, MudBogsWithItsOwnMessageAndWheelsBreakWithTheirs) {
  elements_[kMud].bog = 8;
  elements_[kMud].value27 = 16;
  elements_[kMud].flags = 0;
  vehicleTypes_[0].bogResistance = 2;
  SetElement(5, 4, kMud);
  SetElement(4, 3, kBoggy);
  SetElement(6, 3, kBoggy);
  V().bogLevel = 1;
  Rand_SetSeed(2);
  DriveOnce();
  EXPECT_EQ(Hooks("INT_TeamMessage"),
            std::vector<std::string>{"hook INT_TeamMessage 0:0 \"Bogged down!\" 3 31"});
  // A wheeled type (class 1) breaks down when its roll + 1 / 2 is below 48 / 4: seed 13
  // frees it (2), then rolls 9.
  g_simHooks.clear();
  vehicleTypes_[0].moveClass = 1;
  V().bogLevel = 0;
  V().damageFlags = 0;
  V().driveState = 4;
  Front(5, 3);
  SetElement(5, 3, kMud);
  SetElement(4, 2, kBoggy);
  SetElement(6, 2, kBoggy);
  Rand_SetSeed(13);
  DriveOnce();
  EXPECT_EQ(V().bogLevel, 3);
  EXPECT_EQ(Hooks("INT_TeamMessage"),
            std::vector<std::string>{"hook INT_TeamMessage 0:0 \"Broken down!\" 2 34"});
}

// Speed after a step onto open ground (vehicleMove 10) or kFast (20), type speed 300,
// accel 10.
struct SpeedCase {
  const char* name;
  u32 driveState;
  u32 teamKind;
  i16 centre;
  i16 speed;
  i16 typeSpeed;
  i16 want;
};
void PrintTo(const SpeedCase& c, std::ostream* os) { *os << c.name; }
class Speeds : public Drive, public ::testing::WithParamInterface<SpeedCase> {};

TEST_P(Speeds, TowardTheTargetOfTheDriveState) {
  const SpeedCase& c = GetParam();
  T().teamKind = c.teamKind;
  vehicleTypes_[0].speed = c.typeSpeed;
  SetElement(5, 4, c.centre);
  V().driveState = c.driveState;
  V().speed = c.speed;
  DriveOnce();
  EXPECT_EQ(V().speed, c.want);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Speeds,
    ::testing::Values(
        SpeedCase{"StoppedLosesAQuarterOfTop", 2, 22, 0, 100, 300, 25},
        SpeedCase{"StoppedNotBelowZero", 2, 22, 0, 50, 300, 0},
        SpeedCase{"MovingFromRestToThreeAccel", 4, 22, 0, 0, 300, 30},
        // + (300 - 100) x 10 / 300 = 6.67, rounded 7.
        SpeedCase{"MovingRisesByTheRemainingShare", 4, 22, 0, 100, 300, 107},
        SpeedCase{"MovingNeverPassesHalfTop", 4, 22, 0, 148, 300, 150},
        SpeedCase{"MovingAboveTargetDropsToIt", 4, 22, 0, 200, 300, 150},
        SpeedCase{"FastRisesTowardTop", 5, 22, 0, 100, 300, 107},
        SpeedCase{"FastOnGoodGroundHalfTop", 5, 22, kFast, 200, 300, 150},
        // A vehicle team's slow target is 300 / 4 = 75, at most 50; + 255 x 10 / 300 = 8.5 -> 9.
        SpeedCase{"SlowAtMostFifty", 3, 22, 0, 45, 300, 50},
        SpeedCase{"SlowRisesToo", 3, 22, 0, 30, 300, 30 + 9},
        // + 165 x 10 / 300 = 5.5, rounded 6.
        SpeedCase{"MovingRoundsHalfUp", 4, 22, 0, 135, 300, 141},
        // Reversing: a third of top for a gun crew, a quarter for others.
        SpeedCase{"ReversingGunCrewThird", 1, 14, 0, 120, 300, 100},
        SpeedCase{"ReversingOthersQuarter", 1, 22, 0, 120, 300, 75},
        SpeedCase{"NoTopSpeedStaysAtRest", 4, 22, 0, 0, 0, 0}),
    [](const ::testing::TestParamInfo<SpeedCase>& info) { return info.param.name; });

TEST_F(Drive, NoTopSpeedKeepsSpeedZeroWhateverTheAcceleration) {
  // Without a top speed the rise would divide by it: a table with a negative acceleration
  // and a speed left below zero reaches that rise.
  vehicleTypes_[0].speed = 0;
  vehicleTypes_[0].accel = -5;
  V().speed = -1;
  DriveOnce();
  EXPECT_EQ(V().speed, 0);
}

TEST_F(Drive, RoutedCrewAtItsGoalLeavesTheMap) {
  g_homeEdgeDirection[0] = 6;
  g_battle->zoneX[0][0] = 0;
  g_battle->zoneX[0][1] = 3;
  g_battle->zoneY[0][0] = 0;
  g_battle->zoneY[0][1] = 3;
  driver_->moraleState = 1;  // a routed crew may leave
  T().currentActivity.kind = 14;
  T().goalTile = static_cast<u32>(TileOf(5, 4));
  T().goalSubElement = ElementOf(5, 4);
  T().routeCount = 1;
  T().routeIndex = 0;
  T().goalTile = static_cast<u32>(TileOf(5, 0));  // 8 away
  DriveOnce();
  EXPECT_EQ(driver_->state, 0u);
  T().goalTile = static_cast<u32>(TileOf(5, 3));
  T().goalSubElement = ElementOf(5, 3);
  Front(5, 3);
  DriveOnce();
  EXPECT_EQ(driver_->state, 34u);
}

// At (5, 4) heading north the left-hand element is (4, 3). On firm ground the step rolls
// only for a breakdown; the next roll is the mine's: seed 1 gives 1 mod 3 (cleared), seed 6
// gives 0 and then 0 (it goes off, a heavy one).
struct CrossCase {
  const char* name;
  i32 seed;
  bool goesOff;
};
void PrintTo(const CrossCase& c, std::ostream* os) { *os << c.name; }
class DriveCrossing : public Drive, public ::testing::WithParamInterface<CrossCase> {};

TEST_P(DriveCrossing, StepCrossesTheGroundOnTheHullsLeft) {
  const CrossCase& c = GetParam();
  SetElement(4, 3, kMinedGround);
  Rand_SetSeed(c.seed);
  DriveOnce();
  ASSERT_EQ(V().tile, static_cast<u32>(TileOf(5, 4)));
  const auto impacts = Hooks("COM_RoundImpact");
  if (!c.goesOff) {
    EXPECT_TRUE(impacts.empty());
    EXPECT_EQ(ElementIdAt(4, 3), 0);
    EXPECT_EQ(Rand_GetSeed(), vehicle_test::SeedAfter(c.seed, 2));
    return;
  }
  EXPECT_EQ(impacts, std::vector<std::string>{"hook COM_RoundImpact 1 0 4 8 " +
                                              std::to_string(TileOf(4, 3)) + " " +
                                              std::to_string(ElementOf(4, 3)) + " 2 - 100"});
  EXPECT_EQ(ElementIdAt(4, 3), kMinedGround);
  EXPECT_EQ(Rand_GetSeed(), vehicle_test::SeedAfter(c.seed, 3));
}

INSTANTIATE_TEST_SUITE_P(Golden, DriveCrossing,
                         ::testing::Values(CrossCase{"Cleared", 1, false},
                                           CrossCase{"GoesOffHeavy", 6, true}),
                         [](const ::testing::TestParamInfo<CrossCase>& info) { return info.param.name; });

// ---------------------------------------------------------------------------
// Turning

struct TurnCase {
  const char* name;
  i16 hull, hullGoal;
  i16 turret, turretGoal;
  u8 mounts;
  i32 seat;
  i16 wantHull, wantTurret;
  bool crushed;
};
void PrintTo(const TurnCase& c, std::ostream* os) { *os << c.name; }
class Turning : public Drive, public ::testing::WithParamInterface<TurnCase> {};

TEST_P(Turning, AtMostEightStepsTheShorterWay) {
  const TurnCase& c = GetParam();
  vehicleTypes_[0].mountCount = c.mounts;
  vehicleTypes_[0].value125[0] = 1;
  Soldier& crewman = Crew(1, 1, c.seat);
  V().hullFacing = c.hull;
  V().hullGoalFacing = c.hullGoal;
  V().turretFacing = c.turret;
  V().turretGoalFacing = c.turretGoal;
  V().speed = 44;
  SetElement(5, 5, kCrushableOpen);
  COM_TurnVehicle(&V(), &crewman);
  EXPECT_EQ(V().hullFacing, c.wantHull);
  if (c.mounts > 1) {
    EXPECT_EQ(V().turretFacing, c.wantTurret);
  }
  EXPECT_EQ(ElementIdAt(5, 5), c.crushed ? kCrushed : kCrushableOpen);
  EXPECT_EQ(V().speed, c.crushed ? 0 : 44);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Turning,
    ::testing::Values(TurnCase{"DriverTurnsTheHullEight", 0, 40, 0, 0, 1, 0, 8, 0, true},
                      TurnCase{"TwentyLeftCrushesNothing", 0, 20, 0, 0, 1, 0, 8, 0, false},
                      TurnCase{"TwentyOneLeftCrushes", 0, 21, 0, 0, 1, 0, 8, 0, true},
                      TurnCase{"LastStepsReachTheGoal", 10, 15, 0, 0, 1, 0, 15, 0, false},
                      TurnCase{"ShorterWayAnticlockwise", 4, 100, 0, 0, 1, 0, 124, 0, true},
                      TurnCase{"GunnerWithOneMountTurnsTheHull", 0, 30, 0, 0, 1, 2, 8, 0, true},
                      TurnCase{"GunnerTurnsTheTurret", 0, 30, 0, 30, 2, 2, 0, 8, false},
                      TurnCase{"LoaderTurnsTheTurretBack", 0, 0, 64, 40, 2, 3, 0, 56, false}),
    [](const ::testing::TestParamInfo<TurnCase>& info) { return info.param.name; });

TEST_F(Drive, GunCrewTurningFarCrushesNothing) {
  T().teamKind = 14;
  V().hullGoalFacing = 60;
  SetElement(5, 5, kCrushableOpen);
  COM_TurnVehicle(&V(), driver_);
  EXPECT_EQ(V().hullFacing, 8);
  EXPECT_EQ(ElementIdAt(5, 5), kCrushableOpen);
}

// ---------------------------------------------------------------------------
// Mines under a vehicle

TEST_F(Drive, MineUnderAVehicleGoesOffOneTimeInThreeElseIsCleared) {
  const u32 tile = static_cast<u32>(TileOf(6, 6));
  const u8 sub = ElementOf(6, 6);
  i32 fired = 0, heavy = 0;
  for (i32 seed = 1; seed <= 60; ++seed) {
    SetElement(6, 6, kMinedGround);
    T().mineWarned = 1;
    g_simHooks.clear();
    Rand_SetSeed(seed);
    COM_VehicleOnElement(&T(), 0, 0, tile, sub);
    const auto impacts = Hooks("COM_RoundImpact");
    if (impacts.empty()) {
      EXPECT_EQ(ElementIdAt(6, 6), 0) << "cleared, seed " << seed;
      EXPECT_EQ(Rand_GetSeed(), vehicle_test::SeedAfter(seed, 1));
      continue;
    }
    ++fired;
    EXPECT_EQ(ElementIdAt(6, 6), kMinedGround);
    EXPECT_EQ(T().mineWarned, 0);
    EXPECT_EQ(Rand_GetSeed(), vehicle_test::SeedAfter(seed, 2));
    const std::string prefix = "hook COM_RoundImpact 1 0 ";
    ASSERT_EQ(impacts[0].rfind(prefix, 0), 0u) << impacts[0];
    if (impacts[0][prefix.size()] == '4') ++heavy;
  }
  // Seeds 1..60: 19 first rolls are 0 mod 3, and 7 of their second rolls.
  EXPECT_EQ(fired, 19);
  EXPECT_EQ(heavy, 7);
}

TEST_F(Drive, CrawlingMineClearerTestsTwoAhead) {
  teamTypes_[0].mineClearer = 1;
  SetElement(6, 6, kMinedGround);  // under it: left alone
  SetElement(6, 4, kMinedGround);  // two ahead north
  Rand_SetSeed(2);
  const bool fires = Rand_Next() % 3 == 0;
  Rand_SetSeed(2);
  COM_VehicleOnElement(&T(), 1, 0, static_cast<u32>(TileOf(6, 6)), ElementOf(6, 6));
  EXPECT_EQ(ElementIdAt(6, 6), kMinedGround);
  EXPECT_EQ(ElementIdAt(6, 4), fires ? kMinedGround : 0);
  EXPECT_EQ(Hooks("COM_RoundImpact").size(), fires ? 1u : 0u);
  EXPECT_EQ(Rand_GetSeed(), vehicle_test::SeedAfter(2, 1)) << "a clearer's mine is always ammunition 1";
}

TEST_F(Drive, CrossingVehicleTestsTheLeftAndTheElementBeyondIt) {
  // Heading north from (5, 5): left is (4, 4); the right-hand element is stepped from
  // there north-east, to (5, 3). The true right (6, 4) is not tested.
  for (auto [x, y] : {std::pair{4, 4}, std::pair{5, 3}, std::pair{6, 4}}) SetElement(x, y, kMinedGround);
  T().mineWarned = 1;
  // Seed 2: 2 mod 3 clears the left; then 0 sets the other off, 1 makes it ammunition 1.
  Rand_SetSeed(2);
  COM_CrossElement(&T(), 1, 0, 5, 5);
  EXPECT_EQ(ElementIdAt(4, 4), 0);
  EXPECT_EQ(ElementIdAt(5, 3), kMinedGround);
  EXPECT_EQ(ElementIdAt(6, 4), kMinedGround);
  EXPECT_EQ(Hooks("COM_RoundImpact"),
            std::vector<std::string>{"hook COM_RoundImpact 1 0 1 8 " + std::to_string(TileOf(5, 3)) +
                                     " " + std::to_string(ElementOf(5, 3)) + " 2 - 100"});
  EXPECT_EQ(T().mineWarned, 0);
  EXPECT_EQ(Rand_GetSeed(), vehicle_test::SeedAfter(2, 3));
}

}  // namespace
