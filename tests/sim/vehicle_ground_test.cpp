// A vehicle on the ground: crossing, footprint moves, entry beside other vehicles, ground
// heights, turning, cover, the refresh after a move, position scores and sight. The map
// is vehicle_fixture.h's: 16 x 16 elements, the vehicle at element (5, 5) facing north.
// Expected values were worked out by hand from the rules.
#include "sim/vehicle_fixture.h"

#include <vector>

namespace {

using namespace vehicle_test;

class VehicleGround : public VehicleWorld {};

struct Cell {
  i32 x, y;
  i16 type;
};

// ---------------------------------------------------------------------------
// Crossing an element

struct CrossCase {
  const char* name;
  i16 element;
  u8 mode;
  i32 stepSearchFails;
  u32 teamKind;
  bool expected;
};
void PrintTo(const CrossCase& c, std::ostream* os) { *os << c.name; }

class CanCross : public VehicleWorld, public ::testing::WithParamInterface<CrossCase> {};

TEST_P(CanCross, ByMovementValueAndFlags) {
  const CrossCase& c = GetParam();
  SetElement(6, 5, c.element);
  vehicles_[0].stepSearchFails = c.stepSearchFails;
  teams_[0].teamKind = c.teamKind;
  EXPECT_EQ(Veh_CanCrossElement(&vehicles_[0], TileOf(6, 5), static_cast<i8>(ElementOf(6, 5)),
                                c.mode),
            c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Elements, CanCross,
    ::testing::Values(CrossCase{"open", kOpen, 0, 0, 22, true},
                      CrossCase{"building_wall_straight_ahead", kBuildingWall, 1, 0, 22, false},
                      CrossCase{"building_wall_turning", kBuildingWall, 0, 0, 22, true},
                      CrossCase{"no_movement_value", kNoTracks, 0, 0, 22, false},
                      CrossCase{"no_movement_value_after_failed_searches", kNoTracks, 0, 2, 22,
                                true},
                      CrossCase{"bridge_turning", kBridge, 0, 0, 22, true},
                      CrossCase{"bridge_straight_ahead", kBridge, 1, 0, 22, false},
                      CrossCase{"bridge_straight_ahead_after_failed_searches", kBridge, 1, 3,
                                22, false},
                      CrossCase{"interior_tank", kInterior, 0, 0, 22, true},
                      CrossCase{"interior_gun_crew", kInterior, 0, 0, 14, false},
                      CrossCase{"interior_gun_crew_of_kind_16", kInterior, 0, 0, 16, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(VehicleGround, CrossingOffTheMapOrWithoutAnElementFails) {
  EXPECT_FALSE(Veh_CanCrossElement(&vehicles_[0], -1, 0, 0));
  EXPECT_FALSE(Veh_CanCrossElement(&vehicles_[0], 16, 0, 0));
  EXPECT_FALSE(Veh_CanCrossElement(&vehicles_[0], 5, -1, 0));
  // An impassable interior stays shut however often the search failed.
  for (i32& v : elements_[kInterior].vehicleMove) v = 0;
  SetElement(6, 5, kInterior);
  vehicles_[0].stepSearchFails = 2;
  EXPECT_FALSE(Veh_CanCrossElement(&vehicles_[0], 5, 6, 0));
}

// ---------------------------------------------------------------------------
// Footprint moves

struct MoveCase {
  const char* name;
  i32 size;
  u32 teamKind;
  u32 hull;
  u32 direction;
  i32 x, y;  // the position tested
  std::vector<Cell> cells;
  u8 expected;
  u16 score;  // from 100
};
void PrintTo(const MoveCase& c, std::ostream* os) { *os << c.name; }

class CanMoveTo : public VehicleWorld, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(CanMoveTo, FootprintElements) {
  const MoveCase& c = GetParam();
  vehicleTypes_[0].size = c.size;
  teams_[0].teamKind = c.teamKind;
  for (const Cell& cell : c.cells) SetElement(cell.x, cell.y, cell.type);
  u16 score = 100;
  EXPECT_EQ(Veh_CanMoveTo(&vehicles_[0], static_cast<u32>(TileOf(c.x, c.y)), ElementOf(c.x, c.y),
                          c.direction, c.hull, &score),
            c.expected);
  EXPECT_EQ(score, c.score);
}

const std::vector<Cell> kSideCells = {{7, 5, kNoTracks}, {6, 6, kNoTracks}, {6, 4, kNoTracks}};

INSTANTIATE_TEST_SUITE_P(
    Steps, CanMoveTo,
    ::testing::Values(
        // Facing north, stepping east from (5, 5) to (6, 5): then (7, 5), and from (5, 5)
        // south-east (6, 6) and north-east (6, 4).
        MoveCase{"sideways_size3_open", 3, 22, 0, 2, 5, 5, {}, 1, 100},
        MoveCase{"sideways_size3_each_blocked_element_costs_10", 3, 22, 0, 2, 5, 5, kSideCells,
                 1, 70},
        MoveCase{"sideways_size1_checks_nothing_more", 1, 22, 0, 2, 5, 5, kSideCells, 1, 100},
        MoveCase{"sideways_stepped_element_blocked", 3, 22, 0, 2, 5, 5, {{6, 5, kNoTracks}}, 0,
                 100},
        // Facing north-east, south-east is sideways and diagonal: the step alone.
        MoveCase{"sideways_diagonal_checks_nothing_more", 3, 22, 1, 3, 5, 5, {{7, 7, kNoTracks}},
                 1, 100},
        // North-east beside the hull: on from (6, 4) northward to (6, 3), then (6, 2).
        MoveCase{"beside_hull_size2_steps_on_ahead", 2, 22, 0, 1, 5, 5, {{6, 3, kNoTracks}}, 1,
                 90},
        MoveCase{"beside_hull_size3_steps_on_twice", 3, 22, 0, 1, 5, 5,
                 {{6, 3, kNoTracks}, {6, 2, kNoTracks}}, 1, 80},
        MoveCase{"beside_hull_size1_is_the_step", 1, 22, 0, 1, 5, 5, {{6, 3, kNoTracks}}, 1, 100},
        // South-east beside the rear: on from (6, 6) southward to (6, 7).
        MoveCase{"beside_rear_steps_on_backwards", 2, 22, 0, 3, 5, 5, {{6, 7, kNoTracks}}, 1, 90},
        // Straight ahead: (5, 4), then (5, 3) costs 20.
        MoveCase{"straight_size2_blocked_costs_20", 2, 22, 0, 0, 5, 5, {{5, 3, kNoTracks}}, 1,
                 80},
        MoveCase{"straight_gun_crew_blocked_answers_0", 2, 14, 0, 0, 5, 5, {{5, 3, kNoTracks}},
                 0, 80},
        // A gun crew turning steps on in the step's own direction: (6, 4), then (7, 3).
        MoveCase{"gun_crew_turning_steps_on_ahead", 2, 14, 0, 1, 5, 5, {{7, 3, kNoTracks}}, 0,
                 80},
        MoveCase{"straight_long_vehicle_meets_building_wall", 2, 22, 0, 0, 5, 5,
                 {{5, 4, kBuildingWall}}, 0, 100},
        MoveCase{"straight_short_vehicle_crosses_building_wall", 1, 22, 0, 0, 5, 5,
                 {{5, 4, kBuildingWall}}, 1, 100},
        MoveCase{"step_off_the_map", 1, 22, 0, 0, 1, 0, {}, 0, 100},
        // From (5, 2): (5, 1), (5, 0), and the third straight step would leave the map.
        MoveCase{"third_straight_step_off_the_map", 3, 22, 0, 0, 5, 2, {}, 0, 100},
        MoveCase{"second_straight_step_at_the_edge", 2, 22, 0, 0, 5, 2, {}, 1, 100},
        MoveCase{"no_step_tests_the_position", 1, 22, 0, 255, 5, 5, {{5, 5, kBuildingWall}}, 0,
                 100}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(VehicleGround, EntryScoreStopsAtZero) {
  vehicleTypes_[0].size = 3;
  for (const Cell& c : kSideCells) SetElement(c.x, c.y, c.type);
  u16 score = 20;
  EXPECT_EQ(Veh_CanMoveTo(&vehicles_[0], 5, 5, 2, 0, &score), 1);
  EXPECT_EQ(score, 0);
}

// ---------------------------------------------------------------------------
// Entry beside other vehicles

class Entry : public VehicleWorld {
 protected:
  // Vehicle 1, of size 2 like vehicle 0, at (8, 5) on tile 6.
  void Neighbour() {
    vehicleTypes_[0].size = 2;
    Vehicle& other = vehicles_[1];
    other.vehicleType = 0;
    PlaceVehicle(other, static_cast<u32>(TileOf(8, 5)), ElementOf(8, 5));
  }
  bool MayEnter(i32 x, i32 y, u32 hull, u8* blocked, u16* score) {
    return Veh_MayEnter(&vehicles_[0], TileOf(x, y), ElementOf(x, y), hull, blocked, score);
  }
};

TEST_F(Entry, NearerThanTwiceTheSizesBlocksOnlyWhenComingNearer) {
  Neighbour();
  u8 blocked = 9;
  u16 score = 0;
  // (6, 5) is 4 from the other (below 2 x (2 + 2) = 8), nearer than 6 now.
  EXPECT_FALSE(MayEnter(6, 5, 0, &blocked, &score));
  EXPECT_EQ(blocked, 1);
  // (5, 6) is 7 from it: within reach, but not nearer than 6.
  EXPECT_TRUE(MayEnter(5, 6, 0, &blocked, &score));
  EXPECT_EQ(blocked, 0);
  EXPECT_EQ(score, 100);
  // (4, 5) is 8 away: out of reach.
  EXPECT_TRUE(MayEnter(4, 5, 0, &blocked, &score));
  EXPECT_EQ(blocked, 0);
}

TEST_F(Entry, AVehicleNotYetPlacedIsBlockedByAnyWithinReach) {
  Neighbour();
  Map_ClearOccupied(5, 5, 3);
  vehicles_[0].tile = 0xFFFFFFFFu;
  vehicles_[0].subElement = 255;
  u8 blocked = 0;
  u16 score = 0;
  EXPECT_FALSE(MayEnter(5, 6, 0, &blocked, &score));
  EXPECT_EQ(blocked, 1);
  EXPECT_TRUE(MayEnter(4, 5, 0, &blocked, &score));
}

TEST_F(Entry, OwnPlaceAndFacingAndTheMapEdge) {
  u8 blocked = 9;
  u16 score = 7;
  SetElement(5, 5, kNoTracks);
  // Where it stands with its hull direction it may always be.
  EXPECT_TRUE(MayEnter(5, 5, 0, &blocked, &score));
  EXPECT_EQ(blocked, 0);
  EXPECT_EQ(score, 7);
  EXPECT_FALSE(MayEnter(5, 5, 2, &blocked, &score));
  EXPECT_FALSE(Veh_MayEnter(&vehicles_[0], -1, 0, 0, &blocked, &score));
  EXPECT_FALSE(MayEnter(0, 0, 0, &blocked, &score));
  // The test lifts its own footprint and puts it back.
  EXPECT_EQ(tiles_[5].vehicleMask, 0x0777);
}

TEST_F(Entry, WaypointReachedByPlaceOrNearness) {
  Team& t = teams_[0];
  t.route[0] = {5, 5, 0};
  t.route[1] = {static_cast<u32>(TileOf(6, 5)), ElementOf(6, 5), 0};
  t.route[2] = {0, 0, 0};
  EXPECT_TRUE(Veh_TeamAtWaypoint(&vehicles_[0], 0));
  // Enterable and 2 away: not yet.
  EXPECT_FALSE(Veh_TeamAtWaypoint(&vehicles_[0], 1));
  // Not enterable and 2 away: near enough.
  SetElement(6, 5, kNoTracks);
  EXPECT_TRUE(Veh_TeamAtWaypoint(&vehicles_[0], 1));
  // The corner, 15 away, cannot be entered.
  EXPECT_FALSE(Veh_TeamAtWaypoint(&vehicles_[0], 2));
  EXPECT_FALSE(Veh_TeamAtWaypoint(&vehicles_[0], 40));
}

TEST_F(VehicleGround, BehindAWallTwoElementsAway) {
  SetElement(7, 5, kWallElement);
  EXPECT_TRUE(Veh_BehindWall(&vehicles_[0], 2, 0));
  EXPECT_FALSE(Veh_BehindWall(&vehicles_[0], 2, 2));
  EXPECT_FALSE(Veh_BehindWall(&vehicles_[0], 8, 0));
  EXPECT_FALSE(Veh_BehindWall(&vehicles_[0], 6, 0));
  SetElement(7, 5, kOpen);
  SetElement(6, 5, kWallElement);
  EXPECT_FALSE(Veh_BehindWall(&vehicles_[0], 2, 0));
}

// ---------------------------------------------------------------------------
// Ground heights

TEST_F(VehicleGround, GroundHeightsUnderTheFootprint) {
  vehicleTypes_[0].size = 2;
  for (i32 x = 0; x < 16; ++x)
    for (i32 y = 0; y < 16; ++y) SetHeight(x, y, static_cast<u8>(10 * x + y));
  SetElement(5, 4, kWallElement);
  SetElement(6, 4, kWallElement);
  SetElement(4, 3, kSunk);
  Veh_UpdateGroundHeights(&vehicles_[0]);
  // Facing north. Left: NW then N (4, 3) sunk: 43 - 2; NW (4, 4): 44, less 1 for the
  // front's sunk element twice; SW then S (4, 7): 47. Centre: (5, 4) wall then (5, 3):
  // 53 + 2; (5, 5): 55 + 1 + 1; (5, 7). Right: NE (6, 4) wall then (6, 3): 63 + 2; the
  // middle NE (6, 4) met the wall too: 64 + 2, + 1 only against the rear; (6, 7).
  const u8 expected[9] = {41, 42, 47, 55, 57, 57, 65, 67, 67};
  for (i32 i = 0; i < 9; ++i) EXPECT_EQ(vehicles_[0].groundHeights[i], expected[i]) << i;
}

TEST_F(VehicleGround, GroundHeightAtOnePoint) {
  for (i32 x = 0; x < 16; ++x)
    for (i32 y = 0; y < 16; ++y) SetHeight(x, y, static_cast<u8>(10 * x + y));
  u8 wall = 9, sunk = 9;
  // Size 1 takes no second step: east of (5, 5) is (6, 5).
  EXPECT_EQ(Veh_GroundHeightAt(0, 5, 5, 0, 2, &wall, &sunk), 65);
  EXPECT_EQ(wall, 0);
  EXPECT_EQ(sunk, 0);
  vehicleTypes_[0].size = 3;
  // Size 3: east, then north twice: (6, 3).
  elements_[kWallElement].flags |= 16;
  SetElement(6, 4, kWallElement);
  EXPECT_EQ(Veh_GroundHeightAt(0, 5, 5, 0, 2, &wall, &sunk), 63);
  EXPECT_EQ(wall, 1);
  EXPECT_EQ(sunk, 1);
  EXPECT_EQ(Veh_GroundHeightAt(0, 16, 5, 0, 2, &wall, &sunk), 0);
  EXPECT_EQ(Veh_GroundHeightAt(0, 5, 255, 0, 2, &wall, &sunk), 0);
  EXPECT_EQ(Veh_GroundHeightAt(9, 5, 5, 0, 2, &wall, &sunk), 0);
}

// ---------------------------------------------------------------------------
// Turning

struct TurnCase {
  const char* name;
  u8 mountCount;
  i32 turretKind;
  i8 mount;
  i32 facing;
  u8 goalOnly;
  i16 hull, hullGoal, turret, turretGoal;  // after
};
void PrintTo(const TurnCase& c, std::ostream* os) { *os << c.name; }

class TurnToward : public VehicleWorld, public ::testing::WithParamInterface<TurnCase> {};

// Before: hull 10 turning toward goal 30 (clockwise), turret 125 with goal 110.
TEST_P(TurnToward, TurretFollowsTheHull) {
  const TurnCase& c = GetParam();
  vehicleTypes_[0].mountCount = c.mountCount;
  vehicleTypes_[0].mount1Values[29] = c.turretKind;
  Vehicle& v = vehicles_[0];
  v.hullFacing = 10;
  v.hullGoalFacing = 30;
  v.turretFacing = 125;
  v.turretGoalFacing = 110;
  Veh_TurnToward(&v, c.mount, c.facing, c.goalOnly);
  EXPECT_EQ(v.hullFacing, c.hull);
  EXPECT_EQ(v.hullGoalFacing, c.hullGoal);
  EXPECT_EQ(v.turretFacing, c.turret);
  EXPECT_EQ(v.turretGoalFacing, c.turretGoal);
  EXPECT_EQ(Hooks("INT_VehicleMoved"), std::vector<std::string>{"hook INT_VehicleMoved 0:0"});
}

INSTANTIATE_TEST_SUITE_P(
    Mounts, TurnToward,
    ::testing::Values(
        TurnCase{"turret_kind_1_takes_the_hull_facing", 2, 1, 0, 20, 0, 20, 30, 20, 110},
        TurnCase{"turret_kind_1_takes_the_goal", 2, 1, 0, 20, 1, 10, 20, 125, 20},
        // The hull turned 6 (10 to 4); the turret turns 6 the way hull led to its goal,
        // clockwise: 125 + 6 wraps to 3, 110 + 6.
        TurnCase{"other_turret_turns_by_the_change", 2, 0, 0, 4, 0, 4, 30, 3, 116},
        // 10 to 120 is 18 the shorter way.
        TurnCase{"other_turret_change_the_shorter_way", 2, 2, 0, 120, 0, 120, 30, 15, 0},
        TurnCase{"other_turret_ignores_a_goal_change", 2, 0, 0, 4, 1, 10, 4, 125, 110},
        TurnCase{"one_mount_turns_the_hull_alone", 1, 1, 0, 20, 0, 20, 30, 125, 110},
        TurnCase{"same_facing_leaves_the_turret", 2, 1, 0, 10, 0, 10, 30, 125, 110},
        TurnCase{"turret_mount", 2, 1, 1, 50, 0, 10, 30, 50, 110},
        TurnCase{"turret_goal", 2, 1, 1, 50, 1, 10, 30, 125, 50}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(VehicleGround, TurretTurnsAnticlockwiseWhenTheHullGoalLiesThatWay) {
  vehicleTypes_[0].mountCount = 2;
  Vehicle& v = vehicles_[0];
  v.hullFacing = 10;
  v.hullGoalFacing = 120;
  v.turretFacing = 2;
  v.turretGoalFacing = 64;
  Veh_TurnToward(&v, 0, 7, 0);
  EXPECT_EQ(v.turretFacing, 127);
  EXPECT_EQ(v.turretGoalFacing, 61);
}

// ---------------------------------------------------------------------------
// Cover

struct CoverCase {
  const char* name;
  u32 teamKind;
  i16 speed;
  i32 incoming;
  i16 position;         // element type at the vehicle's position (5, 5)
  std::vector<Cell> cells;
  u32 direction;
  i32 cover, protection;
};
void PrintTo(const CoverCase& c, std::ostream* os) { *os << c.name; }

class CoverAt : public VehicleWorld, public ::testing::WithParamInterface<CoverCase> {};

// kHigh gives cover 200 and protection 30 to a neighbour. COM_ModifyTrait: (200, 50) 230,
// (200, 100) 260, (200, -50) 181.
TEST_P(CoverAt, FromTheElementsAround) {
  const CoverCase& c = GetParam();
  teams_[0].teamKind = c.teamKind;
  vehicles_[0].speed = c.speed;
  SetElement(5, 5, c.position);
  for (const Cell& cell : c.cells) SetElement(cell.x, cell.y, cell.type);
  i32 cover = c.incoming, protection = 77;
  Veh_CoverAt(&vehicles_[0], 5, 5, c.direction, &cover, &protection);
  EXPECT_EQ(cover, c.cover);
  EXPECT_EQ(protection, c.protection);
}

INSTANTIATE_TEST_SUITE_P(
    Directions, CoverAt,
    ::testing::Values(
        CoverCase{"wall_element", 22, 0, 0, kWallElement, {}, 2, 1, 0},
        CoverCase{"from_above_under_a_roof", 22, 0, 0, kRoofed, {}, 8, 476, 30},
        CoverCase{"from_above_in_the_open", 22, 0, 0, kOpen, {}, 8, 0, 0},
        CoverCase{"from_below", 22, 0, 0, kOpen, {}, 9, 1, 0},
        // East: Q = (6, 5); around it (7, 5), (7, 6), (7, 4).
        CoverCase{"beside_the_first_step", 22, 0, 0, kOpen, {{7, 6, kHigh}}, 2, 200, 30},
        // Then Q = (7, 5): around it (8, 4).
        CoverCase{"beside_the_second_step", 22, 0, 0, kOpen, {{8, 4, kHigh}}, 2, 200, 30},
        // A gun crew measures from its own place: (6, 5) and around (7, *) only, then
        // (7, 5) and (8, 5) straight on.
        CoverCase{"gun_crew_does_not_reach_so_far", 14, 0, 0, kOpen, {{8, 4, kHigh}}, 2, 0, 0},
        CoverCase{"gun_crew_beside_its_step", 14, 0, 0, kOpen, {{7, 4, kHigh}}, 2, 200, 30},
        // (9, 5): half its cover, only with little cover now.
        CoverCase{"far_element_half_at_low_cover", 22, 0, 0, kOpen, {{9, 5, kHigh}}, 2, 100, 30},
        CoverCase{"far_element_not_at_300", 22, 0, 300, kOpen, {{9, 5, kHigh}}, 2, 0, 0},
        CoverCase{"fast_on_good_ground", 22, 70, 0, kOpen, {{7, 6, kHigh}}, 2, 230, 30},
        CoverCase{"fast_on_rough_ground", 22, 70, 0, kRough, {{7, 6, kHigh}}, 2, 260, 30},
        CoverCase{"moving", 22, 30, 0, kRough, {{7, 6, kHigh}}, 2, 230, 30},
        CoverCase{"slow", 22, 29, 0, kRough, {{7, 6, kHigh}}, 2, 200, 30},
        CoverCase{"snow_without_gear", 22, 0, 0, kSnow, {{7, 6, kHigh}}, 2, 181, 30}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(VehicleGround, CoverWhereTheVehicleMayNotStand) {
  SetElement(6, 5, kNoTracks);
  i32 cover = 300, protection = 40;
  Veh_CoverAt(&vehicles_[0], 5, 6, 2, &cover, &protection);
  EXPECT_EQ(cover, 1);
  EXPECT_EQ(protection, 0);
  // Off the map nothing is written.
  cover = 300;
  Veh_CoverAt(&vehicles_[0], 16, 6, 2, &cover, &protection);
  EXPECT_EQ(cover, 300);
}

TEST_F(VehicleGround, SnowGearHelps) {
  teamTypes_[0].snowGear = 1;
  SetElement(5, 5, kSnow);
  SetElement(7, 6, kHigh);
  i32 cover = 0, protection = 0;
  Veh_CoverAt(&vehicles_[0], 5, 5, 2, &cover, &protection);
  EXPECT_EQ(cover, 230);
}

// ---------------------------------------------------------------------------
// Refresh after a move

TEST_F(VehicleGround, RefreshPutsTheCrewAtTheVehicle) {
  vehicleTypes_[0].mountCount = 2;
  Vehicle& v = vehicles_[0];
  v.hullFacing = 32;  // east
  SetElement(7, 6, kHigh);  // south-east of the next element east
  Soldier& driver = Crew(0, 0, 0);
  Soldier& gunner = Crew(1, 1, 2);
  Soldier& commander = Crew(2, 3, 1);  // behind an empty slot
  Soldier& rider = Crew(3, 4, 7);
  rider.homeTeam = 1;
  rider.stance = 0;
  Veh_Update(&v);
  EXPECT_EQ(v.cover[2], 200);
  EXPECT_EQ(v.protection[2], 30);
  EXPECT_EQ(v.cover[8], 0);
  EXPECT_EQ(v.cover[9], 1);
  EXPECT_EQ(v.groundHeights[4], 50);
  for (Soldier* s : {&driver, &gunner, &commander}) {
    EXPECT_EQ(s->facing, 2);
    EXPECT_EQ(s->tile, 5u);
    EXPECT_EQ(s->subElement, 5);
    EXPECT_EQ(s->destTile, 5u);
    EXPECT_EQ(s->legAction.targetSubElement, 5);
    EXPECT_EQ(s->legAction.direction, 2);
  }
  EXPECT_EQ(driver.stance, 1u);
  EXPECT_EQ(gunner.stance, 2u);
  EXPECT_EQ(commander.stance, 2u);
  EXPECT_EQ(rider.stance, 0u);
  EXPECT_EQ(rider.tile, 0xFFFFFFFFu);
}

TEST_F(VehicleGround, RefreshSeatsAGunCrewAndStandsClassSixteen) {
  teams_[0].teamKind = 14;
  teamTypes_[0].teamClass = 16;
  Vehicle& v = vehicles_[0];
  Soldier& driver = Crew(0, 0, 0);
  Veh_Update(&v);
  // Facing north, the driver stands south-west of the front: (4, 6).
  EXPECT_EQ(driver.tile, static_cast<u32>(TileOf(4, 6)));
  EXPECT_EQ(driver.subElement, ElementOf(4, 6));
  EXPECT_EQ(driver.stance, 2u);
  EXPECT_EQ(tiles_[5].occupantMask1, 1 << ElementOf(4, 6));
}

// ---------------------------------------------------------------------------
// Position score and sight

struct ScoreCase {
  const char* name;
  i32 x, y;
  i16 threatFacing;
  u8 targeted;
  i32 expected;
};
void PrintTo(const ScoreCase& c, std::ostream* os) { *os << c.name; }

class PositionScore : public VehicleWorld, public ::testing::WithParamInterface<ScoreCase> {};

TEST_P(PositionScore, TurnsNeededToFaceThePlace) {
  const ScoreCase& c = GetParam();
  vehicles_[0].threatFacing = c.threatFacing;
  vehicles_[0].targetedByThreat = c.targeted;
  EXPECT_EQ(Veh_PositionScore(&vehicles_[0], static_cast<u32>(TileOf(c.x, c.y)),
                              ElementOf(c.x, c.y)),
            c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Places, PositionScore,
    ::testing::Values(ScoreCase{"own_place", 5, 5, -1, 0, 0},
                      ScoreCase{"ahead", 5, 2, -1, 0, 0},
                      ScoreCase{"behind_by_reversing", 5, 8, -1, 0, 0},
                      ScoreCase{"half_right", 7, 3, -1, 0, 10},
                      ScoreCase{"right", 8, 5, -1, 0, 20},
                      ScoreCase{"right_with_a_threat_elsewhere", 8, 5, 32, 0, 80},
                      ScoreCase{"right_targeted_by_it", 8, 5, 32, 1, 160},
                      ScoreCase{"right_facing_the_threat", 8, 5, 0, 1, 20}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(VehicleGround, SightToASoldier) {
  Soldier& s = soldiers_[5];
  s.tile = static_cast<u32>(TileOf(12, 5));
  s.subElement = ElementOf(12, 5);
  s.stance = 2;
  EXPECT_EQ(Veh_SightToSoldier(&vehicles_[0], &s), 1);
  SetElement(9, 5, kOpaque);
  EXPECT_EQ(Veh_SightToSoldier(&vehicles_[0], &s), 0);
}

}  // namespace
