// The leg choice: the step search, settling at the destination, the planned step, the
// stance, the near enemy, flight and flanking. Expected values follow the movement rules
// by hand: on the fixture's open ground a Move step of a lone soldier (attrP 0, Healthy)
// lasts (1 + 8 + bit + 5) / 2 = 7, a diagonal one 7 x 45 / 64 = 4.
#include "sim/positions_world.h"

#include "sim/team_access.h"

#include <ostream>
#include <string>

namespace {

using positions_test::kNoStanding;
using positions_test::PositionsWorld;
using team_test::TileAt;

constexpr u32 kNoTile = 0xFFFFFFFFu;
// The generator after one draw from seed 1 (the draw 24836), and after two (14008).
constexpr i32 kSeed1After1 = 31415622;
constexpr i32 kSeed1After2 = 74231263;

struct Spot {
  u32 tile;
  u8 sub;
};

// Element (x, y) of the map.
Spot At(i32 x, i32 y) { return {TileAt(x / 4, y / 4), static_cast<u8>((y % 4) * 4 + x % 4)}; }

class LegWorld : public PositionsWorld {
 protected:
  void SetUp() override {
    PositionsWorld::SetUp();
    for (u32 t = 0; t < static_cast<u32>(team_test::kMapSide * team_test::kMapSide); ++t)
      TileNo(t).soldierMove = 10;
    Team& team = MakeTeam(0);
    team.currentActivity.kind = 14;
    team.currentActivity.targetTeam = 0xFFFF;
    team.givenOrder.targetTeam = 0xFFFF;
    Soldier& s = AddMember(team, 0, 0, 21, 21);
    // Without a goal the move style is 2: a moving soldier crawls.
    s.stance = 0;
    s.facing = 2;
    s.legMode = 2;
    s.legAction.code = 1;
    s.handAction.code = 1;
    s.target.slot = 255;
    s.prevTile1 = s.prevTile2 = kNoTile;
    s.prevSubElement1 = s.prevSubElement2 = 255;
    s.nextStepTile = kNoTile;
    s.nextStepSubElement = s.nextStepDirection = 255;
    s.nearEnemyDistance = 200;
    SetDestination(s, At(41, 21));
    team.tile = s.tile;
    team.subElement = s.subElement;
    team.goalTile = s.destTile;
    team.goalSubElement = s.destSubElement;
  }

  Soldier& Me() { return SoldierNo(0); }
  Team& MyTeam() { return TeamNo(0); }

  static void SetDestination(Soldier& s, Spot p) {
    s.destTile = p.tile;
    s.destSubElement = p.sub;
  }
  // Every step inside the soldier's tile barred for the path costs.
  void BarExits() { TileNo(Me().tile).soldierExitBlocked = 0xFF; }

  // Team 0 of player 1 as the first contact of the soldier's team, its member 0 at (x, y).
  Team& EnemyFootTeam(i32 x, i32 y) {
    Team& enemy = MakeTeam(0, 0, 1);
    Soldier& e = AddMember(enemy, 0, 0, x, y);
    enemy.tile = e.tile;
    enemy.subElement = e.subElement;
    MakeFirstContact(enemy, 0, 2);
    return enemy;
  }
  void MakeFirstContact(Team& enemy, i32 value, u8 direction) {
    TeamContactRecord& r = g_teamContacts[0][0];
    r.nearestTeam = enemy.index;
    r.nearestPlayer = enemy.player;
    TeamContactEntry& e = Entry(MyTeam(), enemy.player, enemy.index);
    e.value = value;
    e.direction = direction;
    e.distance = 10;
  }
};

// ---------------------------------------------------------------------------
// The step

TEST_F(LegWorld, AtTheDestinationSettlesInCoverWithoutASearch) {
  Soldier& s = Me();
  SetDestination(s, {s.tile, s.subElement});
  const u32 here = s.tile;
  EXPECT_TRUE(SOL_MoveStep(&s, 20));
  EXPECT_EQ(s.legMode, 5u);
  // Not hiding and nothing near: he crouches.
  EXPECT_EQ(s.legAction.code, static_cast<u32>(SOL_ACT_CROUCH));
  EXPECT_EQ(s.nextStepTile, kNoTile);
  EXPECT_EQ(s.routeStall, 0);
  EXPECT_EQ(s.prevTile1, here);
  EXPECT_EQ(s.prevSubElement1, 5);
  // No step was timed: nothing was drawn.
  EXPECT_EQ(Rand_GetSeed(), 1);
}

TEST_F(LegWorld, AtTheDestinationAlreadyCrouchedHeTurnsToWatch) {
  Soldier& s = Me();
  SetDestination(s, {s.tile, s.subElement});
  s.stance = 1;
  MyTeam().facing = 6;
  EXPECT_TRUE(SOL_MoveStep(&s, 20));
  EXPECT_EQ(s.legAction.code, static_cast<u32>(SOL_ACT_TURN));
  // West lies eight half-steps clockwise of east, so he turns clockwise: south-east first.
  EXPECT_EQ(s.legAction.direction, 3);
  EXPECT_EQ(s.legAction.duration, 3);
}

TEST_F(LegWorld, OpenGroundTakesTheStepTowardTheDestination) {
  Soldier& s = Me();
  EXPECT_TRUE(SOL_MoveStep(&s, 20));
  EXPECT_EQ(s.nextStepTile, s.tile);
  EXPECT_EQ(s.nextStepSubElement, 6);
  EXPECT_EQ(s.nextStepDirection, 2);
  EXPECT_EQ(s.legAction.code, 20u);
  EXPECT_EQ(s.legAction.duration, 7);
  EXPECT_EQ(s.legAction.targetSubElement, 6);
  EXPECT_EQ(s.legAction.sequence, 1);
  EXPECT_EQ(s.prevTile1, s.tile);
  EXPECT_EQ(s.prevSubElement1, 5);
}

TEST_F(LegWorld, TheSearchNeverReturnsToEitherLastPlace) {
  Soldier& s = Me();
  // East (6) and north-east (2) were the last two places: south-east (10) is left.
  s.prevTile1 = s.tile;
  s.prevSubElement1 = 6;
  s.prevTile2 = s.tile;
  s.prevSubElement2 = 2;
  EXPECT_TRUE(SOL_MoveStep(&s, 20));
  EXPECT_EQ(s.nextStepSubElement, 10);
  EXPECT_EQ(s.nextStepDirection, 3);
  // Facing east, he first turns toward it, lying down: 5 units.
  EXPECT_EQ(s.legAction.code, static_cast<u32>(SOL_ACT_TURN));
  EXPECT_EQ(s.legAction.direction, 3);
  EXPECT_EQ(s.legAction.duration, 5);
  // Facing it already and searching again, he steps: 7 x 45 / 64 on the diagonal.
  s.facing = 3;
  s.nextStepTile = kNoTile;
  s.legAction.code = 1;
  s.prevTile1 = s.prevTile2 = s.tile;
  s.prevSubElement1 = 6;
  s.prevSubElement2 = 2;
  EXPECT_TRUE(SOL_MoveStep(&s, 20));
  EXPECT_EQ(s.legAction.code, 20u);
  EXPECT_EQ(s.legAction.targetSubElement, 10);
  EXPECT_EQ(s.legAction.duration, 4);
}

TEST_F(LegWorld, EveryCandidateBarredRaisesTheStallAndFails) {
  Soldier& s = Me();
  BarExits();
  s.routeStall = 1;
  EXPECT_FALSE(SOL_MoveStep(&s, 20));
  EXPECT_EQ(s.routeStall, 2);
  EXPECT_EQ(s.nextStepTile, kNoTile);
  EXPECT_EQ(s.legAction.code, 1u);
  // Both ways round are shut, so the turning sense was the one draw.
  EXPECT_EQ(Rand_GetSeed(), kSeed1After1);
}

TEST_F(LegWorld, FromThreeStallsBarredStepsCount) {
  Soldier& s = Me();
  BarExits();
  s.routeStall = 3;
  EXPECT_TRUE(SOL_MoveStep(&s, 20));
  EXPECT_EQ(s.routeStall, 3);
  EXPECT_EQ(s.nextStepSubElement, 6);
  EXPECT_EQ(s.legAction.code, 20u);
  EXPECT_EQ(s.legAction.targetSubElement, 6);
}

struct PlanCase {
  const char* name;
  i16 routeStall;
  bool result;
  i16 stallAfter;
  u32 nextStep;
  u32 legCode;
  i32 duration;
};
void PrintTo(const PlanCase& c, std::ostream* os) { *os << c.name; }

class PlannedStep : public LegWorld, public ::testing::WithParamInterface<PlanCase> {};

TEST_P(PlannedStep, ADurationOfZeroDropsThePlanUnlessStalled) {
  const PlanCase& c = GetParam();
  Soldier& s = Me();
  BarExits();
  // The planned step leads onto ground no one can stand on: it takes no time now.
  SetElement(s.tile, 6, kNoStanding);
  s.nextStepTile = s.tile;
  s.nextStepSubElement = 6;
  s.nextStepDirection = 2;
  s.routeStall = c.routeStall;
  EXPECT_EQ(SOL_MoveStep(&s, 20), c.result);
  EXPECT_EQ(s.routeStall, c.stallAfter);
  EXPECT_EQ(s.nextStepTile, c.nextStep);
  EXPECT_EQ(s.legAction.code, c.legCode);
  EXPECT_EQ(s.legAction.duration, c.duration);
}

INSTANTIATE_TEST_SUITE_P(
    Stall, PlannedStep,
    ::testing::Values(PlanCase{"stall2_dropped", 2, false, 3, kNoTile, 1u, 0},
                      PlanCase{"stall3_kept_with_5", 3, true, 3, TileAt(5, 5), 20u, 5}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// The stance

struct StanceCase {
  const char* name;
  u32 state;
  u8 suppression;
  u32 stance;
  u8 expected;
};
void PrintTo(const StanceCase& c, std::ostream* os) { *os << c.name; }

class StanceChoice : public LegWorld, public ::testing::WithParamInterface<StanceCase> {};

TEST_P(StanceChoice, StunnedLiesProneAndAPrisonerStands) {
  const StanceCase& c = GetParam();
  Soldier& s = Me();
  s.state = c.state;
  s.suppression = c.suppression;
  s.stance = c.stance;
  // Under fire from the east, where a free soldier would keep low.
  MyTeam().contactMask = 0x04;
  EXPECT_EQ(SOL_ChooseStance(&MyTeam(), &s, 20, s.tile, s.subElement), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StanceChoice,
    ::testing::Values(StanceCase{"stunned_standing", 7, 5, 2, 0},
                      StanceCase{"stunned_crouched", 7, 5, 1, 0},
                      StanceCase{"prisoner_prone", 33, 0, 0, 2},
                      StanceCase{"stunned_prisoner", 33, 5, 0, 2},
                      StanceCase{"free_under_fire_moving", 7, 0, 2, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LegWorld, AStanceNotAllowedAtThePlaceBecomesTheNearestAllowed) {
  Soldier& s = Me();
  // Prone is chosen on the move without a goal; here only standing is possible.
  elements_.push_back(ElementType{});
  elements_.back().soldierMove[2] = 1;
  g_elementTypes = elements_.data();
  g_elementTypeCount = static_cast<i16>(elements_.size());
  SetElement(s.tile, 6, static_cast<i16>(elements_.size() - 1));
  EXPECT_EQ(SOL_ChooseStance(&MyTeam(), &s, 20, s.tile, 6), 2);
  EXPECT_EQ(SOL_ChooseStance(&MyTeam(), &s, 20, s.tile, 7), 0);
}

// ---------------------------------------------------------------------------
// The near enemy

struct NearCase {
  const char* name;
  i8 morale;
  i32 enemyX;
  u32 enemyStatus;
  u32 enemyReaction;
  bool result;
  u32 stateAfter;
};
void PrintTo(const NearCase& c, std::ostream* os) { *os << c.name; }

class NearEnemy : public LegWorld, public ::testing::WithParamInterface<NearCase> {};

TEST_P(NearEnemy, BelowNormalHeSurrendersToAnActiveFirstContact) {
  const NearCase& c = GetParam();
  Soldier& s = Me();
  s.moraleState = c.morale;
  Team& enemy = EnemyFootTeam(c.enemyX, 21);
  enemy.status = c.enemyStatus;
  enemy.stressWord = c.enemyReaction << 24;
  EXPECT_EQ(SOL_CheckNearEnemy(&s), c.result);
  EXPECT_EQ(s.state, c.stateAfter);
  if (c.result) {
    EXPECT_EQ(s.nearEnemySoldier, 0);
    EXPECT_EQ(s.nearEnemyPlayer, 1);
    EXPECT_EQ(s.destTile, enemy.tile);
    EXPECT_EQ(s.inContact, 1);
  }
}

// The enemy 4 elements east is 8 away, 5 elements east 10.
INSTANTIATE_TEST_SUITE_P(
    Cases, NearEnemy,
    ::testing::Values(NearCase{"broken_within_8_surrenders", 3, 25, 0, 0, false, 33},
                      NearCase{"panicky_within_8_surrenders", 2, 25, 0, 1, false, 33},
                      NearCase{"broken_at_10_keeps_going", 3, 26, 0, 0, false, 7},
                      NearCase{"captor_team_not_active", 3, 25, 2, 0, false, 7},
                      NearCase{"captor_team_reacting", 3, 25, 0, 2, false, 7},
                      NearCase{"normal_goes_for_him", 4, 25, 0, 0, true, 7}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LegWorld, AContactOfValueThirtyOrMoreIsNoNearEnemy) {
  Soldier& s = Me();
  s.moraleState = 3;
  Team& enemy = EnemyFootTeam(25, 21);
  MakeFirstContact(enemy, 30, 2);
  EXPECT_FALSE(SOL_CheckNearEnemy(&s));
  EXPECT_EQ(s.state, 7u);
  EXPECT_EQ(s.nearEnemyDistance, 200);
}

struct ChargeCase {
  const char* name;
  i8 morale;
  i32 seed;
  bool charges;
  i32 seedAfter;
};
void PrintTo(const ChargeCase& c, std::ostream* os) { *os << c.name; }

class ChargeDice : public LegWorld, public ::testing::WithParamInterface<ChargeCase> {};

// A tank 10 from the team's goal, its hull facing south, not toward the team.
TEST_P(ChargeDice, TheDiceAreNotThrownForAHeroicSoldier) {
  const ChargeCase& c = GetParam();
  Soldier& s = Me();
  s.moraleState = c.morale;
  s.moraleValue = 100;
  s.reserveAmmo[3][1] = 1;
  MyTeam().goalTile = s.tile;
  MyTeam().goalSubElement = s.subElement;
  Team& tank = MakeTeam(1, 1, 1);
  tank.vehicle = 0;
  Vehicle& v = VehicleNo(0, 1);
  v.crewTeam = 1;
  const Spot p = At(26, 21);
  v.tile = tank.tile = p.tile;
  v.subElement = tank.subElement = p.sub;
  v.hullFacing = 64;
  MakeFirstContact(tank, 0, 2);
  Rand_SetSeed(c.seed);
  EXPECT_EQ(SOL_CheckNearEnemy(&s), c.charges);
  EXPECT_EQ(s.nearEnemyDistance, c.charges ? 8 : 200);
  EXPECT_EQ(s.nearEnemyVehicle, c.charges ? 0 : 255);
  EXPECT_EQ(Rand_GetSeed(), c.seedAfter);
}

// From seed 1 the dice are 4 + 184 + 1 = 189, from seed 0 1 + 4 + 1 = 6.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChargeDice,
    ::testing::Values(ChargeCase{"normal_dice_189_stays", 4, 1, false, kSeed1After2},
                      ChargeCase{"normal_dice_6_charges", 4, 0, true, kSeed1After1},
                      ChargeCase{"heroic_charges_without_dice", 5, 1, true, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Watching

TEST_F(LegWorld, TheWatchDirectionSweepsFromTheEnemyEdgeByACoinToss) {
  // The enemy's home edge is east (2); the mask holds only north (0) and south (4).
  // Seed 1 draws 24836 (even): anticlockwise, north first; seed 0 draws 1: south.
  Rand_SetSeed(1);
  EXPECT_EQ(SOL_PickWatchDirection(&MyTeam(), 6, 0x11), 0);
  EXPECT_EQ(Rand_GetSeed(), kSeed1After1);
  Rand_SetSeed(0);
  EXPECT_EQ(SOL_PickWatchDirection(&MyTeam(), 6, 0x11), 4);
  // A facing in the mask, or the enemy edge in it, needs no coin.
  Rand_SetSeed(1);
  EXPECT_EQ(SOL_PickWatchDirection(&MyTeam(), 4, 0x11), 4);
  EXPECT_EQ(SOL_PickWatchDirection(&MyTeam(), 6, 0x14), 2);
  EXPECT_EQ(Rand_GetSeed(), 1);
}

// ---------------------------------------------------------------------------
// Following the route

struct RouteCase {
  const char* name;
  i16 index;
  i32 wp0x, wp1x, wp2x;
  u8 wp1flag;
  i16 indexAfter;
  i32 destX;  // -1: the team's goal
};
void PrintTo(const RouteCase& c, std::ostream* os) { *os << c.name; }

class FollowRoute : public LegWorld, public ::testing::WithParamInterface<RouteCase> {};

// The soldier stands at element (21, 21); waypoints lie along his row, 2 units an element.
TEST_P(FollowRoute, TheWaypointIndexAdvancesAndSetsTheDestination) {
  const RouteCase& c = GetParam();
  Soldier& s = Me();
  Team& team = MyTeam();
  const i32 xs[4] = {c.wp0x, c.wp1x, c.wp2x, 45};
  for (i32 i = 0; i < 4; ++i) {
    const Spot p = At(xs[i], 21);
    team.route[i] = {p.tile, p.sub, 0};
  }
  team.route[1].flag = c.wp1flag;
  team.routeCount = 3;
  team.routeIndex = 1;
  const Spot goal = At(45, 45);
  team.goalTile = goal.tile;
  team.goalSubElement = goal.sub;
  s.waypointIndex = c.index;
  s.destDistance = 12;
  SOL_FollowTeamRoute(&team, &s);
  EXPECT_EQ(s.waypointIndex, c.indexAfter);
  const Spot dest = c.destX < 0 ? goal : At(c.destX, 21);
  EXPECT_EQ(s.destTile, dest.tile);
  EXPECT_EQ(s.destSubElement, dest.sub);
  EXPECT_EQ(s.destDistance, 999);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FollowRoute,
    ::testing::Values(
        // Waypoint 1 one element away (2): reached.
        RouteCase{"waypoint_within_3_reached", 1, 21, 22, 33, 0, 2, 33},
        // Waypoint 0 three elements away (6): reached.
        RouteCase{"waypoint0_within_6_reached", 0, 24, 29, 33, 0, 1, 29},
        // Waypoint 1 is 16 away behind him, waypoint 2 only 8 ahead: taken.
        RouteCase{"nearer_next_waypoint_taken", 1, 21, 13, 25, 0, 2, 25},
        RouteCase{"flagged_waypoint_must_be_reached", 1, 21, 13, 25, 1, 1, 13},
        // Waypoint 2 at 10 is no nearer than waypoint 1 at 8.
        RouteCase{"farther_next_waypoint_not_taken", 1, 21, 25, 26, 0, 1, 25},
        // Past the last waypoint: the goal, the index the team's route index + 1.
        RouteCase{"past_the_route_the_goal", 4, 21, 25, 33, 0, 2, -1}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Cover near the weapon holder

TEST_F(LegWorld, TheSecondKeyMemberGoesWhereTheMovingHolderGoes) {
  Team& team = MyTeam();
  Soldier& holder = Me();
  Soldier& second = AddMember(team, 1, 1, 17, 21);
  second.stance = 0;
  second.prevTile1 = second.prevTile2 = kNoTile;
  second.nextStepTile = kNoTile;
  team.weaponHolder = 0;
  team.assistant = 1;
  holder.legMode = 2;
  const Spot far = At(41, 25);
  SetDestination(holder, far);
  second.destTile = second.tile;
  second.destSubElement = second.subElement;
  second.moraleState = 4;
  SOL_SeekCover(&second, 20, 0, 0, nullptr, kNoTile);
  EXPECT_EQ(second.destTile, far.tile);
  EXPECT_EQ(second.destSubElement, far.sub);
  EXPECT_EQ(second.legMode, 2u);
  EXPECT_EQ(second.destDistance, 999);
}

TEST_F(LegWorld, ASecondKeyMemberBelowNormalChoosesHisOwnCover) {
  Team& team = MyTeam();
  Soldier& holder = Me();
  Soldier& second = AddMember(team, 1, 1, 17, 21);
  second.prevTile1 = second.prevTile2 = kNoTile;
  second.nextStepTile = kNoTile;
  team.weaponHolder = 0;
  team.assistant = 1;
  holder.legMode = 2;
  const Spot far = At(41, 25);
  SetDestination(holder, far);
  second.destTile = second.tile;
  second.destSubElement = second.subElement;
  second.moraleState = 3;
  SOL_SeekCover(&second, 20, 0, 0, nullptr, kNoTile);
  EXPECT_NE(second.destTile, far.tile);
}

// ---------------------------------------------------------------------------
// Flight

class Flight : public LegWorld {
 protected:
  void SetUp() override {
    LegWorld::SetUp();
    // The own zone's columns 0..3, the other side's 6..9: the flight heads for column
    // 0 + (9 - 0) / 2 = 4; rows 0..11 and 0..5: row 0 + (5 - 0) / 2 = 2.
    g_battle->zoneX[0][0] = 0;
    g_battle->zoneX[0][1] = 3;
    g_battle->zoneX[1][0] = 6;
    g_battle->zoneX[1][1] = 9;
    g_battle->zoneY[0][0] = 0;
    g_battle->zoneY[0][1] = 11;
    g_battle->zoneY[1][0] = 0;
    g_battle->zoneY[1][1] = 5;
    Soldier& other = AddMember(MyTeam(), 1, 1, 17, 21);
    other.stance = 0;
    Me().legMode = 1;
  }
  // Team slots 1..7 of player 0 in use, each with bit 7 of its stress word set.
  void FillTeamSlots() {
    for (i32 t = 1; t < team_test::kTeamSlots; ++t) MakeTeam(t).stressWord = 1u << 7;
  }
};

TEST_F(Flight, WithoutAFreeTeamSlotHeFleesWithinHisTeam) {
  FillTeamSlots();
  Soldier& s = Me();
  SOL_Flee(&s);
  EXPECT_EQ(s.team, 0);
  EXPECT_EQ(MyTeam().memberCount, 2);
  EXPECT_TRUE(MyTeam().stressWord & (1u << 7));
  EXPECT_EQ(MyTeam().routeCount, 1);
  EXPECT_EQ(MyTeam().route[1].tile, TileAt(4, 2));
  EXPECT_EQ(s.destTile, TileAt(4, 2));
  EXPECT_EQ(s.destSubElement, 5);
  EXPECT_EQ(s.legMode, 2u);
  EXPECT_EQ(s.suppression, 1);
  for (i32 t = 1; t < team_test::kTeamSlots; ++t) EXPECT_EQ(TeamNo(t).stressWord, 1u << 7) << t;
}

TEST_F(Flight, WithAFreeSlotHeSplitsOffAndOnlyTheNewTeamPlansTheFlight) {
  Soldier& s = Me();
  SOL_Flee(&s);
  EXPECT_EQ(s.team, 1);
  Team& split = TeamNo(1);
  EXPECT_EQ(split.parentTeam, 0);
  EXPECT_TRUE(split.stressWord & (1u << 7));
  EXPECT_EQ(split.route[1].tile, TileAt(4, 2));
  EXPECT_EQ(s.destTile, TileAt(4, 2));
  EXPECT_FALSE(MyTeam().stressWord & (1u << 7));
  EXPECT_EQ(MyTeam().routeCount, 0);
}

TEST_F(Flight, ASoldierOfARoutingTeamDoesNotSplitOff) {
  MyTeam().currentActivity.kind = 3;
  Soldier& s = Me();
  SOL_Flee(&s);
  EXPECT_EQ(s.team, 0);
  EXPECT_TRUE(MyTeam().stressWord & (1u << 7));
}

TEST_F(Flight, ARoutingSoldierSurrendersToAnActiveEnemyWithin15) {
  MyTeam().currentActivity.kind = 3;
  Team& enemy = EnemyFootTeam(28, 21);  // 14 away
  MakeFirstContact(enemy, 10, 2);
  Soldier& s = Me();
  SOL_Flee(&s);
  EXPECT_EQ(s.state, 33u);
  EXPECT_EQ(s.lastTargetTeam, 0);
}

TEST_F(Flight, NoSurrenderToAnEnemyBeyond15) {
  MyTeam().currentActivity.kind = 3;
  Team& enemy = EnemyFootTeam(29, 21);  // 16 away
  MakeFirstContact(enemy, 10, 2);
  Soldier& s = Me();
  SOL_Flee(&s);
  EXPECT_EQ(s.state, 7u);
}

// ---------------------------------------------------------------------------
// Flanking

struct FlankCase {
  const char* name;
  u16 targetSlot;
  i32 x;
  i32 attrE;
  u32 activity;
  bool flanks;
};
void PrintTo(const FlankCase& c, std::ostream* os) { *os << c.name; }

class FlankStart : public LegWorld, public ::testing::WithParamInterface<FlankCase> {};

// The team stands at (29, 21); west of it is direction 6, east 2. Without a target the
// arc 0x83 turns 255 times, as 7: directions 6, 7, 0; with target slot 2 it turns to
// 1, 2, 3. The flanking dice are the turn's first draw: 189 from seed 1.
TEST_P(FlankStart, TheArcTheDistanceAndTheDiceDecide) {
  const FlankCase& c = GetParam();
  Team& team = MyTeam();
  AddMember(team, 1, 1, 29, 25);
  const Spot p = At(29, 21);
  team.tile = p.tile;
  team.subElement = p.sub;
  team.currentActivity.kind = c.activity;
  team.currentActivity.targetTeam = c.targetSlot;
  Soldier& s = Me();
  Place(s, c.x, 21);
  s.attrE = c.attrE;
  SOL_MoveWithTeam(&s, 20, 0, 0, 255, 0xFFFF, kNoTile);
  EXPECT_EQ(s.flankFlag, c.flanks ? 1 : 0);
  EXPECT_EQ(team.flankers, c.flanks ? 1 : 0);
  if (c.flanks) {
    EXPECT_TRUE(s.legMode == 4 || s.legMode == 5);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FlankStart,
    ::testing::Values(FlankCase{"no_target_west_flanks", 0xFFFF, 21, 189, 14, true},
                      FlankCase{"no_target_dice_189_beats_188", 0xFFFF, 21, 188, 14, false},
                      FlankCase{"no_target_east_stays", 0xFFFF, 37, 511, 14, false},
                      FlankCase{"target2_east_flanks", 2, 37, 511, 14, true},
                      FlankCase{"target2_west_stays", 2, 21, 511, 14, false},
                      FlankCase{"within_4_of_the_team_stays", 0xFFFF, 27, 511, 14, false},
                      FlankCase{"running_team_stays", 0xFFFF, 21, 511, 18, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LegWorld, FlankersNeverExceedHalfTheTeam) {
  Team& team = MyTeam();
  for (i32 k = 1; k < 5; ++k) {
    Soldier& m = AddMember(team, k, k, 21 - 2 * k, 21);
    m.stance = 0;
    m.facing = 2;
    m.legMode = 2;
    m.prevTile1 = m.prevTile2 = kNoTile;
    m.nextStepTile = kNoTile;
  }
  const Spot p = At(29, 21);
  team.tile = p.tile;
  team.subElement = p.sub;
  // Five members: at most two flank.
  i32 most = 0;
  for (i32 round = 0; round < 4; ++round) {
    for (i32 k = 0; k < 5; ++k) {
      Soldier& m = SoldierNo(k);
      m.attrE = 511;
      if (m.legMode != 4 && m.legMode != 2) m.legMode = 2;
      SOL_MoveWithTeam(&m, 20, 0, 0, 255, 0xFFFF, kNoTile);
      i32 flagged = 0;
      for (i32 j = 0; j < 5; ++j) flagged += SoldierNo(j).flankFlag;
      EXPECT_LE(team.flankers, 2) << "round " << round << " member " << k;
      EXPECT_EQ(flagged, team.flankers) << "round " << round << " member " << k;
      if (team.flankers > most) most = team.flankers;
    }
  }
  EXPECT_EQ(most, 2);
}

// ---------------------------------------------------------------------------
// Leaving cover

struct DelayCase {
  const char* name;
  i32 attrE;
  bool leader;
  u32 activity;
  u32 legCode;
  i32 duration;
};
void PrintTo(const DelayCase& c, std::ostream* os) { *os << c.name; }

class LeaveCover : public LegWorld, public ::testing::WithParamInterface<DelayCase> {};

// The soldier in member slot 3 of a one-man team leaves cover toward the goal 10
// elements east: a Move step of 7, a Run step of 7 / 3 = 2, at least 3. The dice (1..511)
// fall below attrE 512 always and below 0 never. The delay: 4 x 3 = 12, for the leader
// 4 x 1 more.
TEST_P(LeaveCover, TheStartIsDelayedFourUnitsPerSlot) {
  const DelayCase& c = GetParam();
  Team& team = MyTeam();
  Soldier& s = Me();
  team.members[0] = team_test::kNone;
  team.members[3] = 0;
  s.teamSlot = 3;
  if (c.leader) team.leaderMember = 0;
  team.currentActivity.kind = c.activity;
  s.legMode = 5;
  s.attrE = c.attrE;
  EXPECT_TRUE(SOL_ChooseLegAction(&s));
  EXPECT_EQ(s.legMode, 2u);
  EXPECT_EQ(s.legAction.code, c.legCode);
  EXPECT_EQ(s.legAction.duration, c.duration);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LeaveCover,
    ::testing::Values(DelayCase{"slot3_delayed_12", 512, false, 14, 20, 19},
                      DelayCase{"slot3_leader_delayed_16", 512, true, 14, 20, 23},
                      DelayCase{"dice_not_below_attrE", 0, true, 14, 20, 7},
                      DelayCase{"run_not_delayed", 512, true, 18, 21, 3}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LegWorld, StartingAStepBreaksOffTheReload) {
  Soldier& s = Me();
  s.handAction.code = SOL_ACT_RELOAD;
  EXPECT_TRUE(SOL_ChooseLegAction(&s));
  EXPECT_EQ(s.legAction.code, 20u);
  EXPECT_EQ(s.handAction.code, static_cast<u32>(SOL_ACT_REST));
}

TEST_F(LegWorld, DiggingInKeepsTheReload) {
  Soldier& s = Me();
  MyTeam().currentActivity.kind = 2;
  s.handAction.code = SOL_ACT_RELOAD;
  EXPECT_FALSE(SOL_ChooseLegAction(&s));
  EXPECT_EQ(s.legMode, 1u);
  EXPECT_EQ(s.destTile, s.tile);
  EXPECT_EQ(s.handAction.code, static_cast<u32>(SOL_ACT_RELOAD));
}

TEST_F(LegWorld, AimingLegsOnlyChangeStance) {
  Soldier& s = Me();
  s.handAction.code = SOL_ACT_AIM;
  s.legMode = 2;
  // Moving, no danger, no goal: prone; he lies already, so nothing starts.
  EXPECT_FALSE(SOL_ChooseLegAction(&s));
  EXPECT_EQ(s.legAction.code, 1u);
  EXPECT_EQ(s.nextStepTile, kNoTile);
}

}  // namespace
