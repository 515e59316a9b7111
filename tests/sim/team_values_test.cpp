// Team totals, command, morale, ammunition, force morale, position, facing and the team
// predicates, on the small battle of team_fixture.h. Expected values are worked out by
// hand from the trait rule v + ((512 - v) p >> 9), v - (v (-p) >> 9).
#include "ai/ai_fixture.h"
#include "sim/team_fixture.h"

#include "ai/ai.h"
#include "front/front.h"
#include "net/net.h"

#include <cstring>
#include <string>

namespace team_test {
namespace {

using Values = TeamWorld;

TEST_F(Values, NextMemberSkipsHolesTheFallenAndTheGoneButNotPrisoners) {
  Team& team = MakeTeam(0);
  AddMember(team, 1, 0).health = 3;
  AddMember(team, 2, 1).state = 34;
  AddMember(team, 4, 2).state = 35;
  AddMember(team, 5, 3).health = 4;
  Soldier& prisoner = AddMember(team, 7, 4);
  prisoner.state = 33;
  prisoner.health = 2;
  Soldier& last = AddMember(team, 27, 5);
  u8 cursor = 0;
  EXPECT_EQ(TAI_NextTeamMember(&team, &cursor), &prisoner);
  EXPECT_EQ(cursor, 8);
  EXPECT_EQ(TAI_NextTeamMember(&team, &cursor), &last);
  EXPECT_EQ(cursor, 28);
  EXPECT_EQ(TAI_NextTeamMember(&team, &cursor), nullptr);
}

struct RankCase {
  u32 kind;
  i8 rank;
  i32 value;
};
void PrintTo(const RankCase& c, std::ostream* os) {
  *os << "kind " << c.kind << " rank " << int(c.rank);
}
class LeaderValue : public ::testing::TestWithParam<RankCase> {};

TEST_P(LeaderValue, ByKindAndRank) {
  Soldier leader{};
  leader.rank = GetParam().rank;
  EXPECT_EQ(TAI_LeaderCommandValue(GetParam().kind, &leader), GetParam().value);
}

INSTANTIATE_TEST_SUITE_P(
    Ranks, LeaderValue,
    ::testing::Values(RankCase{0, 6, 5}, RankCase{1, 7, 6}, RankCase{2, 9, 7}, RankCase{0, 10, 8},
                      RankCase{0, -3, 5},  // the rank byte compares signed
                      RankCase{7, 2, 1}, RankCase{7, 3, 2}, RankCase{11, 6, 3}, RankCase{3, 7, 4},
                      RankCase{22, -1, 1}));

// A team at element (0, 0) and a commanding team U whose leader of value 3 (rank 5 of a
// rifle team) stands at element (10, 5): distance 2 x 10 + 2 x 5 / 2 = 25, radius 25;
// at (10, 6) it is 20 + 6 = 26.
struct CommandCase {
  const char* name;
  i32 kind;         // of the commanded team
  bool vehicle;     // the commanded team has a vehicle
  u32 leaderState;  // U's leader
  i32 y;            // U's element row
  i16 expected;
};
void PrintTo(const CommandCase& c, std::ostream* os) { *os << c.name; }
class Command : public TeamWorld, public ::testing::WithParamInterface<CommandCase> {};

TEST_P(Command, ReachAndWhoMayCommandWhom) {
  const CommandCase& c = GetParam();
  Team& team = MakeTeam(0);
  team.teamKind = static_cast<u32>(c.kind);
  if (c.vehicle) team.vehicle = 0;
  team.tile = 0;
  team.subElement = 0;
  team.leadershipValue = 1;
  team.commandValue = 1;
  team.peakCommandValue = 1;
  Team& u = MakeTeam(1);
  Soldier& leader = AddMember(u, 0, 5, 10, c.y);
  leader.state = c.leaderState;
  leader.rank = 5;
  u.leaderMember = 5;
  u.leadershipValue = 3;
  u.tile = leader.tile;
  u.subElement = leader.subElement;
  TAI_UpdateCommandValue(&team);
  EXPECT_EQ(team.commandValue, c.expected);
  EXPECT_EQ(team.commandSource, c.expected == 3 ? 5 : 255);
}

INSTANTIATE_TEST_SUITE_P(
    Leaders, Command,
    ::testing::Values(CommandCase{"foot_at_25", 7, false, 1, 5, 3},
                      CommandCase{"foot_at_26", 7, false, 1, 6, 1},
                      CommandCase{"foot_from_state_4", 7, false, 4, 5, 3},
                      CommandCase{"foot_not_from_state_5", 7, false, 5, 5, 1},
                      CommandCase{"crew_takes_none", 3, false, 1, 5, 1},
                      CommandCase{"vehicle_team_not_from_state_1", 22, true, 1, 5, 1},
                      CommandCase{"vehicle_team_from_state_5", 22, true, 5, 5, 3},
                      CommandCase{"tank_kind_without_vehicle_is_foot", 22, false, 1, 5, 3}));

TEST_F(Values, RisingCommandLiftsMoraleAndClearsTheReactionLevel) {
  Team& team = MakeTeam(0);
  Soldier& a = AddMember(team, 0, 0, 0, 0);
  a.moraleBase = 200;
  a.stateDetail = 0x1234;
  a.rank = 3;  // value 2 in a rifle team
  team.leaderMember = 0;
  team.tile = a.tile;
  team.stressWord = 0x03000000 | 0x10;
  TAI_UpdateTeamTotals(&team);
  EXPECT_EQ(team.commandValue, 2);
  // 200 + (312 x 60 >> 9) = 200 + 36.
  EXPECT_EQ(a.moraleValue, 236);
  EXPECT_EQ(a.stateDetail, 0x1200u);
  EXPECT_EQ(team.stressWord, 0x10u);
  EXPECT_EQ(team.peakCommandValue, 2);

  // Falling back below the peak: morale follows (200 + (312 x 30 >> 9)), the detail and
  // the reaction level stay.
  a.stateDetail = 0x1234;
  a.rank = 2;
  team.stressWord = 0x03000000;
  TAI_UpdateTeamTotals(&team);
  EXPECT_EQ(team.commandValue, 1);
  EXPECT_EQ(a.moraleValue, 218);
  EXPECT_EQ(a.stateDetail, 0x1234u);
  EXPECT_EQ(team.stressWord, 0x03000000u);
  EXPECT_EQ(team.peakCommandValue, 2);
}

TEST_F(Values, InactiveOrOffMapTeamHasNoCommand) {
  Team& team = MakeTeam(0);
  team.leadershipValue = 4;
  team.commandValue = 4;
  team.status = 2;
  TAI_UpdateCommandValue(&team);
  EXPECT_EQ(team.commandValue, 0);
  team.status = 0;
  team.teamType = -1;
  team.commandValue = 4;
  TAI_UpdateCommandValue(&team);
  EXPECT_EQ(team.commandValue, 0);
}

// One Normal member: moraleValue 300, E 256, fatigue 0, a rifle in slot 1 of weight 1 and
// divisor 1 whose reserve sets the ammunition (100 of a full 100 gives 512).
struct MoraleCase {
  const char* name;
  i8 moraleState;
  i32 fatigue;
  i32 stress;
  i32 force;
  i16 command;
  i32 attrL;
  i16 reserve;
  bool former;  // one member has split off
  i32 expected;
};
void PrintTo(const MoraleCase& c, std::ostream* os) { *os << c.name; }
class Morale : public TeamWorld, public ::testing::WithParamInterface<MoraleCase> {};

TEST_P(Morale, FromMembersForceCommandAndAmmunition) {
  const MoraleCase& c = GetParam();
  TypeNo(0).fullStrength = 1;
  TypeNo(0).fullAmmoValue = 100;
  Team& team = MakeTeam(0);
  Soldier& s = AddMember(team, 0, 0);
  s.moraleValue = 300;
  s.attrE = 256;
  s.moraleState = c.moraleState;
  s.fatigue = c.fatigue;
  s.attrL = c.attrL;
  s.reserveAmmo[1][0] = c.reserve;
  Give(s, 1, 1);
  team.leaderMember = 0;
  team.stress = c.stress;
  team.commandValue = c.command;
  if (c.former) team.formerMembers[3] = 9;
  g_forceMorale[0] = c.force;
  TAI_UpdateTeamMorale(&team);
  EXPECT_EQ(team.morale, c.expected);
}

// 406 = 300 + (212 x 256 >> 9). Force 200: 406 + (200 - 406) / 2 = 303; 201: -205 / 2
// truncates to -102: 304. Command 2: 406 + (106 x 60 >> 9) = 418. Excited (S = 1): 406 +
// (106 x 20 >> 9) = 410; Shaken (S = -1): 406 - (406 x 20 >> 9) = 391. Fatigue 100: -20, 391. Stress 100: -50: 406 -
// 39 = 367. attrL 100: +20: 410. Ammunition 25 of 100: level 128, -128: 406 - 101 = 305.
// A former member halves M and E: 150 + (362 x 128 >> 9) = 240.
INSTANTIATE_TEST_SUITE_P(
    Terms, Morale,
    ::testing::Values(MoraleCase{"plain", 4, 0, 0, 0, 0, 0, 100, false, 406},
                      MoraleCase{"force_200", 4, 0, 0, 200, 0, 0, 100, false, 303},
                      MoraleCase{"force_201_toward_zero", 4, 0, 0, 201, 0, 0, 100, false, 304},
                      MoraleCase{"command_2", 4, 0, 0, 0, 2, 0, 100, false, 418},
                      MoraleCase{"excited", 5, 0, 0, 0, 0, 0, 100, false, 410},
                      MoraleCase{"shaken", 3, 0, 0, 0, 0, 0, 100, false, 391},
                      MoraleCase{"fatigue", 4, 100, 0, 0, 0, 0, 100, false, 391},
                      MoraleCase{"stress", 4, 0, 100, 0, 0, 0, 100, false, 367},
                      MoraleCase{"leader_attrL", 4, 0, 0, 0, 0, 100, 100, false, 410},
                      MoraleCase{"low_ammunition", 4, 0, 0, 0, 0, 0, 25, false, 305},
                      MoraleCase{"former_member", 4, 0, 0, 0, 0, 0, 100, true, 240}));

TEST_F(Values, MoraleLeavesATeamOnAVehicleAlone) {
  Team& team = MakeTeam(0);
  AddMember(team, 0, 0).moraleValue = 300;
  team.status = 6;
  team.morale = 77;
  TAI_UpdateTeamMorale(&team);
  EXPECT_EQ(team.morale, 77);
}

// Member: slot 0 rifle (weight 2, divisor 4) with 10 AP in reserve and 2 loaded:
// (20 + 2) / 4 = 5, x 20 = 100; slot 2 hand weapon with 10 HE: 10 / 3 = 3; slot 3 with
// 4 AP: 12; 50 smoke rounds count nothing. 115 of the soldier type's 230 gives his own
// level 256. One of two members: A = 115 + 115 = 230, 230 x 512 / 460 = 256.
TEST_F(Values, FootTeamAmmunition) {
  Team& team = MakeTeam(0);
  Soldier& s = AddMember(team, 0, 0);
  WeaponItem& rifle = Give(s, 0, 0);
  rifle.loadedAmmo = 0;
  rifle.roundsLoaded = 2;
  s.reserveAmmo[0][0] = 10;
  s.reserveAmmo[0][3] = 50;
  Give(s, 2, 1);
  s.reserveAmmo[2][1] = 10;
  Give(s, 3, 1);
  s.reserveAmmo[3][0] = 4;
  EXPECT_EQ(TAI_TeamAmmoLevel(&team), 256);
  EXPECT_EQ(s.ammoLevel, 256);

  // A mortar in slot 1 with 5 HE: 10 more, 125 x 2 = 250: 278. A lost or broken weapon
  // counts nothing.
  WeaponItem& mortar = Give(s, 1, 2);
  s.reserveAmmo[1][1] = 5;
  EXPECT_EQ(TAI_TeamAmmoLevel(&team), 250 * 512 / 460);
  mortar.flags = 4;
  EXPECT_EQ(TAI_TeamAmmoLevel(&team), 256);
  mortar.flags = 2;
  EXPECT_EQ(TAI_TeamAmmoLevel(&team), 256);
}

TEST_F(Values, NoFullAmmunitionValueMeansFull) {
  TypeNo(0).fullAmmoValue = 0;
  soldierTypes_[1].value33[0] = 0;
  Team& team = MakeTeam(0);
  Soldier& s = AddMember(team, 0, 0);
  s.soldierType = 1;
  EXPECT_EQ(TAI_TeamAmmoLevel(&team), 512);
  EXPECT_EQ(s.ammoLevel, 512);
}

// Main gun (mount 1, place 0): 4 AP + (2 HE + 1 loaded) = 7, x 50 = 350; machine gun on
// the hull with 100 AP / 10 = 10; a lost hull item and smoke rounds count nothing:
// 360 x 512 / 720 = 256.
TEST_F(Values, VehicleTeamAmmunition) {
  Team& team = MakeTeam(0, 1);
  team.vehicle = 0;
  Vehicle& v = VehicleNo(0);
  ItemNo(6).weaponType = 1;
  ItemNo(6).loadedAmmo = 1;
  ItemNo(6).roundsLoaded = 1;
  v.mountItems[1][0] = 6;
  v.mountAmmo[1][0][0] = 4;
  v.mountAmmo[1][0][1] = 2;
  v.mountAmmo[1][0][3] = 9;
  ItemNo(7).weaponType = 3;
  v.mountItems[0][0] = 7;
  v.mountAmmo[0][0][0] = 100;
  ItemNo(8).weaponType = 1;
  ItemNo(8).flags = 4;
  v.mountItems[0][1] = 8;
  v.mountAmmo[0][1][0] = 1000;
  EXPECT_EQ(TAI_TeamAmmoLevel(&team), 256);

  // One mount only: the turret's main gun is not counted.
  vehicleTypes_[0].mountCount = 1;
  EXPECT_EQ(TAI_TeamAmmoLevel(&team), 10 * 512 / 720);
  vehicleTypes_[0].mountCount = 2;

  // 400 AP on the main gun: 20160 is over 15000 and counts 15000.
  v.mountAmmo[1][0][0] = 400;
  TypeNo(1).fullAmmoValue = 30000;
  EXPECT_EQ(TAI_TeamAmmoLevel(&team), 15000 * 512 / 30000);
}

// Player 0: a rifle team of morale 300, a tank team of 200 counted twice, a destroyed team
// (in the divisor, nothing added), a split-off team, a mortar and a sniper team and an
// empty slot (not counted): (300 + 400) / 4 = 175.
TEST_F(Values, ForceMoraleAndCohesion) {
  MakeTeam(0).morale = 300;
  Team& tank = MakeTeam(1, 1);
  tank.vehicle = 0;
  tank.morale = 200;
  Team& destroyed = MakeTeam(2);
  destroyed.status = 5;
  destroyed.morale = 500;
  Team& split = MakeTeam(3);
  split.status = 1;
  split.morale = 500;
  Team& mortar = MakeTeam(4);
  mortar.teamKind = 12;
  mortar.morale = 500;
  Team& sniper = MakeTeam(5);
  sniper.teamKind = 4;
  sniper.morale = 500;
  g_teamCount[0] = 7;
  EXPECT_EQ(TAI_ComputeForceMorale(0), 175u);
  EXPECT_EQ(g_forceMorale[0], 175);

  // No counted team: force morale 1, answer 0.
  EXPECT_EQ(TAI_ComputeForceMorale(1), 0u);
  EXPECT_EQ(g_forceMorale[1], 1);

  // Every counted team destroyed: at least 1.
  for (i32 t : {0, 1}) TeamNo(t).status = 5;
  EXPECT_EQ(TAI_ComputeForceMorale(0), 1u);

}

// A network game of three players, players 0 and 2 on side 0.
TEST_F(Values, CohesionSumsTheSidesPlayers) {
  auto state = std::make_unique<GameState>();
  GameState* saved = g_gameState;
  g_gameState = state.get();
  state->networkGame = 1;
  state->playerSide[0] = 0;
  state->playerSide[1] = 1;
  state->playerSide[2] = 0;
  state->playerSide[3] = 0;  // beyond the players in the battle
  g_numSides = 3;
  g_forceMorale[0] = 175;
  g_forceMorale[1] = 50;
  g_forceMorale[2] = 20;
  g_forceMorale[3] = 1000;
  EXPECT_EQ(TAI_ComputeSideCohesion(0), 195u);
  EXPECT_EQ(g_cohesion[0], 195);
  EXPECT_EQ(TAI_ComputeSideCohesion(1), 50u);
  EXPECT_EQ(g_cohesion[1], 50);
  g_gameState = saved;
}

TEST_F(Values, TotalsAverageTheCountedMembers) {
  Team& team = MakeTeam(0);
  team.leaderMember = 0;
  Soldier& a = AddMember(team, 0, 0);
  Soldier& b = AddMember(team, 3, 1);
  Soldier& down = AddMember(team, 5, 2);
  down.health = 3;
  down.attrE = 500;
  a.rank = 5;
  for (i32 d = 0; d < 10; ++d) {
    a.cover[d] = 100 + d;
    b.cover[d] = 201;
    a.protection[d] = 10;
    b.protection[d] = 21;
  }
  a.attrE = 100;
  b.attrE = 301;
  a.moraleValue = 300;
  b.moraleValue = 100;
  a.fatigue = 7;
  a.stance = 1;
  team.commandValue = team.peakCommandValue = 3;  // no change of command to spread
  b.stance = 2;
  TAI_UpdateTeamTotals(&team);
  EXPECT_EQ(team.memberCount, 2);
  EXPECT_EQ(team.cover[0], 150);
  EXPECT_EQ(team.cover[9], 155);
  EXPECT_EQ(team.protection[4], 15);
  EXPECT_EQ(team.avgExperience, 200);
  EXPECT_EQ(team.avgMorale, 200);
  EXPECT_EQ(team.avgFatigue, 3);
  EXPECT_EQ(team.posture, 2);
  EXPECT_EQ(team.leadershipValue, 3);
  EXPECT_EQ(team.status, 0u);
}

TEST_F(Values, TotalsWithoutAKindOnlyComplain) {
  Team& team = MakeTeam(3);
  team.teamKind = 0xFFFFFFFFu;
  team.memberCount = 9;
  AddMember(team, 0, 0);
  TAI_UpdateTeamTotals(&team);
  EXPECT_STREQ(g_errorText, "Team 3 of player 0 has no team kind.");
  EXPECT_EQ(team.memberCount, 10);
}

struct EndCase {
  const char* name;
  i32 kind;
  bool vehicle;
  u8 damage;
  u32 mountState;
  u32 memberState;  // of the one member; 0: no member at all
  u32 status;
  i16 memberCount;
};
void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }
class TotalsEnd : public TeamWorld, public ::testing::WithParamInterface<EndCase> {};

TEST_P(TotalsEnd, DestroyedOnAVehicleOrGone) {
  const EndCase& c = GetParam();
  Team& team = MakeTeam(0);
  team.teamKind = static_cast<u32>(c.kind);
  if (c.vehicle) team.vehicle = 0;
  VehicleNo(0).damageFlags = c.damage;
  team.mountState = c.mountState;
  team.avoidMask = team.contactMask = 0x11;
  team.avgMorale = 300;
  if (c.memberState) AddMember(team, 0, 0).state = c.memberState;
  TAI_UpdateTeamTotals(&team);
  EXPECT_EQ(team.status, c.status);
  EXPECT_EQ(team.memberCount, c.memberCount);
  if (c.status == 5) {
    EXPECT_EQ(team.exposure, 2);
    EXPECT_EQ(team.avgMorale, 0);
    EXPECT_EQ(team.avoidMask | team.contactMask, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Ends, TotalsEnd,
    ::testing::Values(EndCase{"no_member_destroyed", 7, false, 0, 1, 0, 5, 0},
                      EndCase{"passengers_aboard_wait", 7, false, 0, 3, 0, 6, 0},
                      EndCase{"mounted_carrier_crew_destroyed", 1, true, 0, 3, 0, 5, 0},
                      EndCase{"vehicle_destroyed", 22, true, 8, 1, 7, 5, 1},
                      EndCase{"vehicle_damaged_lives", 22, true, 4, 1, 7, 0, 1},
                      EndCase{"all_gone_leave", 7, false, 0, 1, 34, 4, 0},
                      EndCase{"prisoner_counts", 7, false, 0, 1, 33, 0, 1}));

TEST_F(Values, MountedTeamTakesItsVehiclesCoverAndPosture) {
  Team& team = MakeTeam(0, 2);
  team.vehicle = 0;
  Soldier& s = AddMember(team, 0, 0);
  s.stance = 0;
  s.cover[3] = 10;
  VehicleNo(0).cover[3] = 400;
  VehicleNo(0).protection[3] = 300;
  TAI_UpdateTeamTotals(&team);
  EXPECT_EQ(team.cover[3], 400);
  EXPECT_EQ(team.protection[3], 300);
  EXPECT_EQ(team.posture, 1);  // a gun crew
  team.teamKind = 22;
  TAI_UpdateTeamTotals(&team);
  EXPECT_EQ(team.posture, 2);
}

TEST_F(Values, ExposureHoldsOnlyWhileCoverTowardAContactIsPoor) {
  Team& team = MakeTeam(0);
  Soldier& s = AddMember(team, 0, 0);
  for (i32& c : s.cover) c = 200;
  s.cover[2] = 99;
  team.contactMask = 1u << 2;
  team.stressWord = 0xC0000 | 0x4;
  TAI_UpdateTeamTotals(&team);
  EXPECT_EQ(team.stressWord, 0xC0004u);
  s.cover[2] = 100;
  TAI_UpdateTeamTotals(&team);
  EXPECT_EQ(team.stressWord, 0x4u);
  // Poor cover away from the contact does not keep it.
  s.cover[2] = 200;
  s.cover[5] = 0;
  team.stressWord = 0x80000;
  TAI_UpdateTeamTotals(&team);
  EXPECT_EQ(team.stressWord, 0u);
}

TEST_F(Values, InactiveTeamsCoverIsRaised) {
  Team& team = MakeTeam(0);
  Soldier& s = AddMember(team, 0, 0);
  for (i32& c : s.cover) c = 100;
  team.status = 2;
  TAI_UpdateTeamTotals(&team);
  EXPECT_EQ(team.cover[0], 100 + (412 * 300 >> 9));
}

// Members at elements A (0, 0), B (6, 0), C (6, 4): the mean (4, 1) is nearest B.
struct PositionCase {
  const char* name;
  i32 leader;    // soldier index or -1
  i32 routed;    // soldier index or -1
  i32 stateFour; // soldier index or -1
  bool allRouted;
  u32 tile;
  u8 sub;
};
void PrintTo(const PositionCase& c, std::ostream* os) { *os << c.name; }
class Position : public TeamWorld, public ::testing::WithParamInterface<PositionCase> {};

TEST_P(Position, NearestMemberToTheWeightedMean) {
  const PositionCase& c = GetParam();
  Team& team = MakeTeam(0);
  Soldier* s[3] = {&AddMember(team, 0, 0, 0, 0), &AddMember(team, 1, 1, 6, 0),
                   &AddMember(team, 2, 2, 6, 4)};
  if (c.leader >= 0) team.leaderMember = static_cast<u16>(c.leader);
  if (c.routed >= 0) s[c.routed]->moraleState = 1;
  if (c.allRouted)
    for (Soldier* m : s) m->moraleState = 2;
  if (c.stateFour >= 0) s[c.stateFour]->state = 4;
  team.tile = 99;
  TAI_UpdateTeamPosition(&team);
  EXPECT_EQ(team.tile, c.tile);
  EXPECT_EQ(team.subElement, c.sub);
}

// Leader A counts twice: mean (3, 1), A and B both 4 away, the first wins. B routed: mean
// of A and C (3, 2), A first at 5. Nobody Normal: A alone. B of state 4: the first.
INSTANTIATE_TEST_SUITE_P(
    Members, Position,
    ::testing::Values(PositionCase{"plain", -1, -1, -1, false, TileAt(1, 0), 2},
                      PositionCase{"leader_twice", 0, -1, -1, false, TileAt(0, 0), 0},
                      PositionCase{"routed_left_out", -1, 1, -1, false, TileAt(0, 0), 0},
                      PositionCase{"nobody_normal", -1, -1, -1, true, TileAt(0, 0), 0},
                      PositionCase{"state_four_first", -1, -1, 1, false, TileAt(0, 0), 0}));

TEST_F(Values, MountedTeamStandsWithItsVehicle) {
  Team& team = MakeTeam(0, 1);
  team.vehicle = 1;
  AddMember(team, 0, 0, 0, 0);
  VehicleNo(1).tile = 77;
  VehicleNo(1).subElement = 9;
  TAI_UpdateTeamPosition(&team);
  EXPECT_EQ(team.tile, 77u);
  EXPECT_EQ(team.subElement, 9);
}

struct FacingCase {
  const char* name;
  u8 avoid;
  u8 preferred;
  u32 activity;
  i8 enemy;
  u8 facing;
};
void PrintTo(const FacingCase& c, std::ostream* os) { *os << c.name; }
class Facing : public TeamWorld, public ::testing::WithParamInterface<FacingCase> {};

TEST_P(Facing, ChosenFromThreatsPreferenceOrTheEnemy) {
  const FacingCase& c = GetParam();
  Team& team = MakeTeam(0);
  team.tile = TileAt(5, 5);
  team.subElement = 5;
  team.goalTile = TileAt(5, 5);
  team.avoidMask = c.avoid;
  team.preferredFacing = c.preferred;
  team.currentActivity.kind = c.activity;
  team.currentActivity.tile = TileAt(5, 9);
  team.currentActivity.subElement = 5;
  team.scanArc = 5;
  SAI_SetBestDirectionAnswer(c.enemy);
  TAI_ChooseTeamFacing(&team);
  EXPECT_EQ(team.facing, c.facing);
  EXPECT_EQ(team.scanArc, 2u);
}

// The sweep starts at the other side's home edge (east, 2).
INSTANTIATE_TEST_SUITE_P(
    Choices, Facing,
    ::testing::Values(FacingCase{"attack_place", 0x01, 0, 17, 0, 4},
                      FacingCase{"preferred_in_mask", 0x22, 5, 0, 0, 5},
                      FacingCase{"sweep_from_east", 0x20, 1, 0, 0, 5},
                      FacingCase{"sweep_wraps", 0x02, 255, 0, 0, 1},
                      FacingCase{"sweep_starts_on_east", 0x84, 255, 0, 0, 2},
                      FacingCase{"preferred_without_mask", 0, 6, 0, 3, 6},
                      FacingCase{"enemy_direction", 0, 255, 0, 3, 3},
                      FacingCase{"enemy_minus_one", 0, 255, 0, -1, 7},
                      FacingCase{"enemy_nine", 0, 255, 0, 9, 1}));

TEST_F(Values, EnemyDirectionIsAMask) {
  Team& team = MakeTeam(0);
  SAI_SetBestDirectionAnswer(-2);
  u8 d = 0;
  EXPECT_EQ(TAI_EnemyDirection(&team, &d), 1u << 6);
  EXPECT_EQ(d, 6);
}

// Cover 511 is level 127: protection 128 scales to (127 x 128 x 12 / 128) x 127 / 128 =
// 1512, protection 256 to 3024. Facing 2 and a contact from 6 count 1, 2, 3 and 6.
TEST_F(Values, AverageCoverOverFacingAndContacts) {
  Team& team = MakeTeam(0);
  for (i32 d = 0; d < 10; ++d) {
    team.cover[d] = 511;
    team.protection[d] = 256;
  }
  for (i32 d : {1, 2, 3, 6}) team.protection[d] = 128;
  team.facing = 2;
  team.contactMask = 1u << 6;
  EXPECT_EQ(TAI_AverageCover(&team), 1512);
  team.protection[6] = 256;
  EXPECT_EQ(TAI_AverageCover(&team), (3 * 1512 + 3024) / 4);
}

struct LeaveCase {
  const char* name;
  i8 moraleState;
  u32 state;
  i32 column;
  i32 row;
  u8 homeEdge;
  bool expected;
};
void PrintTo(const LeaveCase& c, std::ostream* os) { *os << c.name; }
class LeaveMap : public TeamWorld, public ::testing::WithParamInterface<LeaveCase> {};

// Side 0's zone is columns 0..3, rows 2..9; side 1's columns 8..11, rows 0..11.
TEST_P(LeaveMap, RoutedTeamInItsZone) {
  const LeaveCase& c = GetParam();
  g_battle->zoneX[0][0] = 0;
  g_battle->zoneX[0][1] = 3;
  g_battle->zoneY[0][0] = 2;
  g_battle->zoneY[0][1] = 9;
  g_battle->zoneX[1][0] = 8;
  g_battle->zoneX[1][1] = 11;
  g_battle->zoneY[1][0] = 0;
  g_battle->zoneY[1][1] = 11;
  g_homeEdgeDirection[0] = c.homeEdge;
  Team& team = MakeTeam(0);
  Soldier& s = AddMember(team, 0, 0);
  s.moraleState = c.moraleState;
  s.state = c.state;
  AddMember(team, 1, 1).health = 3;
  EXPECT_EQ(TAI_TeamCanLeaveMap(&team, TileAt(c.column, c.row)), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Zones, LeaveMap,
    ::testing::Values(LeaveCase{"routed_in_zone", 1, 7, 2, 5, 6, true},
                      LeaveCase{"steady_member", 4, 7, 2, 5, 6, false},
                      LeaveCase{"outside_zone", 1, 7, 4, 5, 6, false},
                      LeaveCase{"zone_row_limit", 1, 7, 2, 1, 6, false},
                      LeaveCase{"diagonal_needs_edge", 1, 7, 2, 5, 5, false},
                      LeaveCase{"diagonal_on_edge", 1, 7, 0, 5, 5, true},
                      LeaveCase{"prisoner_other_zone", 4, 33, 9, 5, 6, true},
                      LeaveCase{"prisoner_not_own_zone", 4, 33, 2, 5, 6, false}));

TEST_F(Values, LeavingTheMap) {
  Team& team = MakeTeam(0);
  AddMember(team, 0, 0).state = 34;
  team.status = 1;
  ai_fixture::Reset();
  ASSERT_NE(ai_fixture::NewUnit(&team, 1), nullptr);
  TAI_TeamLeavesMap(&team);
  EXPECT_EQ(team.status, 4u);
  EXPECT_EQ(team.aiUnit, nullptr);
  EXPECT_EQ(Ai_FirstUnit(), nullptr);  // the unit went with its team

  // An able member still leaves first; the team waits. (Leaving, the last able member
  // himself ends a team with nobody left, so a captive who can still walk stays.)
  Team& other = MakeTeam(1);
  AddMember(other, 0, 1);
  AddMember(other, 1, 2).state = 33;
  TAI_TeamLeavesMap(&other);
  EXPECT_EQ(other.status, 0u);
}

TEST_F(Values, NoFortificationSetNoDigging) {
  Team& team = MakeTeam(0);
  AddMember(team, 0, 0);
  EXPECT_FALSE(TAI_CanDigIn(&team, team.tile));
}

TEST_F(Values, DiggingSetsEveryLiveMemberToWork) {
  Team& team = MakeTeam(0);
  Soldier& s = AddMember(team, 0, 0);
  Soldier& down = AddMember(team, 1, 1);
  down.health = 3;
  s.legAction.sequence = 4;
  s.handAction.elapsed = 9;
  s.stance = 2;
  team.arrivedCount = 3;
  EXPECT_TRUE(TAI_StartDigging(&team, 0));
  EXPECT_EQ(team.stepTime, 100);
  EXPECT_EQ(team.arrivedCount, 0);
  EXPECT_EQ(s.legAction.code, 22u);
  EXPECT_EQ(s.handAction.code, 15u);
  EXPECT_EQ(s.legAction.sequence, 5);
  EXPECT_EQ(s.handAction.sequence, 1);
  EXPECT_EQ(s.legAction.duration, 3000);
  EXPECT_EQ(s.handAction.elapsed, 0);
  EXPECT_EQ(s.stance, 1u);
  EXPECT_EQ(down.legAction.code, 0u);

  // Already digging: the start stays.
  team.currentActivity.kind = 2;
  g_battleClock = 400;
  TAI_StartDigging(&team, 0);
  EXPECT_EQ(team.stepTime, 100);
}

struct ExposureCase {
  const char* name;
  u32 order;
  u32 reaction;
  i16 command;
  u32 expected;
};
void PrintTo(const ExposureCase& c, std::ostream* os) { *os << c.name; }
class ExposureCode : public ::testing::TestWithParam<ExposureCase> {};

TEST_P(ExposureCode, FirstRuleThatHolds) {
  const ExposureCase& c = GetParam();
  Team team{};
  team.givenOrder.kind = c.order;
  team.stressWord = c.reaction << 24;
  team.commandValue = c.command;
  EXPECT_EQ(TAI_TeamExposureCode(&team), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Codes, ExposureCode,
    ::testing::Values(ExposureCase{"rout", 3, 5, 0, 4}, ExposureCase{"reacting", 12, 2, 0, 1},
                      ExposureCase{"reaction_one", 12, 1, 0, 2},
                      ExposureCase{"no_command", 5, 0, 0, 2}, ExposureCase{"hide", 5, 0, 1, 0},
                      ExposureCase{"defend", 12, 0, 1, 0}, ExposureCase{"move", 14, 0, 1, 3}));

struct SymbolCase {
  const char* name;
  i32 kind;
  bool vehicle;
  i8 teamClass;
  i32 expected;
};
void PrintTo(const SymbolCase& c, std::ostream* os) { *os << c.name; }
class Symbol : public TeamWorld, public ::testing::WithParamInterface<SymbolCase> {};

TEST_P(Symbol, ByKindThenClass) {
  const SymbolCase& c = GetParam();
  TypeNo(0).teamClass = c.teamClass;
  Team& team = MakeTeam(0);
  team.teamKind = static_cast<u32>(c.kind);
  if (c.vehicle) team.vehicle = 0;
  EXPECT_EQ(TAI_TeamSymbolCode(&team), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, Symbol,
    ::testing::Values(SymbolCase{"mg", 11, false, 7, 0}, SymbolCase{"at", 5, false, 7, 1},
                      SymbolCase{"tank22", 22, true, 0, 6}, SymbolCase{"tank24", 24, true, 0, 7},
                      SymbolCase{"hq", 2, false, 0, 5}, SymbolCase{"k35", 35, false, 0, 8},
                      SymbolCase{"k30", 30, true, 0, 4},
                      SymbolCase{"vehicle_team", 25, true, 7, 3},
                      SymbolCase{"class7", 9, false, 7, 2}, SymbolCase{"rifle7", 7, false, 7, 0},
                      SymbolCase{"gun_crew", 14, true, 0, 4},
                      SymbolCase{"gun_crew_no_vehicle", 14, false, 0, 0}));

TEST_F(Values, StrengthLevels) {
  Team& team = MakeTeam(0);
  team.memberCount = 1;
  EXPECT_EQ(TAI_TeamStrengthLevel(&team), 256u);  // 256 quantises to 256
  TypeNo(0).fullStrength = 0;
  EXPECT_EQ(TAI_TeamStrengthLevel(&team), 0u);
  team.teamType = -1;
  EXPECT_EQ(TAI_TeamStrengthLevel(&team), 0u);

  // Health weighted: one healthy (2) and one wounded (1) member of two filled slots:
  // 3 x 128 / 4 = 96.
  Team& other = MakeTeam(1);
  AddMember(other, 0, 0);
  AddMember(other, 1, 1).health = 2;
  AddMember(other, 2, 2).health = 3;
  EXPECT_EQ(TAI_HealthWeightedStrength(&other), 96);
}

TEST_F(Values, OutOfActionAndPassengers) {
  Team& foot = MakeTeam(0);
  EXPECT_FALSE(TAI_TeamOutOfAction(&foot));
  foot.status = 2;
  EXPECT_TRUE(TAI_TeamOutOfAction(&foot));

  Team& tank = MakeTeam(1, 1);
  tank.vehicle = 0;
  tank.status = 5;  // the vehicle decides for a mounted team
  EXPECT_FALSE(TAI_TeamOutOfAction(&tank));
  VehicleNo(0).damageFlags = 1;
  EXPECT_TRUE(TAI_TeamOutOfAction(&tank));
  VehicleNo(0).damageFlags = 0;
  vehicleTypes_[0].accel = 0;
  EXPECT_TRUE(TAI_TeamOutOfAction(&tank));

  EXPECT_FALSE(TAI_HasMountedPassengers(&tank));
  tank.passengers[2] = &foot;
  foot.mountState = 1;
  EXPECT_FALSE(TAI_HasMountedPassengers(&tank));
  foot.mountState = 3;
  EXPECT_TRUE(TAI_HasMountedPassengers(&tank));
}

TEST_F(Values, ANetworkClientTakesTheHostsAmmunitionAnswer) {
  Team& team = MakeTeam(0);
  g_netTestClient = true;
  team.netHasAmmo = 1;
  EXPECT_TRUE(TAI_TeamHasAmmo(&team));
  team.netHasAmmo = 0;
  EXPECT_FALSE(TAI_TeamHasAmmo(&team));
  g_netTestClient = false;
}

TEST_F(Values, GoalPulledToTheFiringMemberNearestHisTarget) {
  Team& team = MakeTeam(0);
  Soldier& a = AddMember(team, 0, 0, 0, 0);
  Soldier& b = AddMember(team, 1, 1, 20, 20);
  Soldier& c = AddMember(team, 2, 2, 40, 40);
  a.fireStatus = 4;
  a.target.targetTile = TileAt(8, 8);
  b.fireStatus = 5;
  b.target.targetTile = TileAt(6, 6);
  c.fireStatus = 1;
  c.target.targetTile = TileAt(10, 10);
  team.tile = team.goalTile = TileAt(3, 3);
  TAI_PullGoalToFiringMember(&team);
  EXPECT_EQ(team.goalTile, b.tile);
  EXPECT_EQ(team.goalSubElement, b.subElement);

  // A goal elsewhere stays.
  team.goalTile = TileAt(9, 9);
  TAI_PullGoalToFiringMember(&team);
  EXPECT_EQ(team.goalTile, TileAt(9, 9));
}

// The team at tile (4, 4), in the MTile whose centre is (4, 4): members on (4, 3) north
// and (5, 5) south-east.
TEST_F(Values, MTileNeighboursHeldByMembers) {
  Team& team = MakeTeam(0);
  team.tile = TileAt(4, 4);
  AddMember(team, 0, 0, 4 * 4, 3 * 4);
  AddMember(team, 1, 1, 5 * 4, 5 * 4);
  AddMember(team, 2, 2, 3 * 4, 4 * 4).health = 4;
  EXPECT_EQ(TAI_MemberMTileMask(&team), (1u << 0) | (1u << 3));
}

TEST_F(Values, ReleasingTheLastSlotShrinksTheCount) {
  MakeTeam(0);
  MakeTeam(3);
  TeamNo(1).status = TeamNo(2).status = 0xFFFFFFFFu;
  g_teamCount[0] = 4;
  // The record reset is another module's; the slot here is already empty.
  TeamNo(3).status = 0xFFFFFFFFu;
  TAI_ReleaseTeamSlot(&TeamNo(3));
  EXPECT_EQ(g_teamCount[0], 1);

  MakeTeam(2);
  TeamNo(2).status = 0xFFFFFFFFu;
  g_teamCount[0] = 4;
  TAI_ReleaseTeamSlot(&TeamNo(2));  // not the last slot
  EXPECT_EQ(g_teamCount[0], 4);
}

TEST_F(Values, SettingUpSpreadsCommandToEveryTeam) {
  g_battleSettingUp = 1;
  Team& hq = MakeTeam(0);
  hq.teamKind = 1;
  Soldier& leader = AddMember(hq, 0, 0, 20, 20);
  leader.state = 1;
  leader.rank = 9;  // value 7
  hq.leaderMember = 0;
  hq.tile = leader.tile;
  hq.subElement = leader.subElement;
  Team& rifles = MakeTeam(1);
  AddMember(rifles, 0, 1, 24, 20);
  rifles.tile = SoldierNo(1).tile;
  rifles.subElement = SoldierNo(1).subElement;
  TAI_UpdateTeamTotals(&hq);
  EXPECT_EQ(hq.commandValue, 7);
  EXPECT_EQ(rifles.commandValue, 7);
  g_battleSettingUp = 0;
}

}  // namespace
}  // namespace team_test
