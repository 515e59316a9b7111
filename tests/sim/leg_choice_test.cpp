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

}  // namespace
