// Membership changes and soldier health on the small battle of team_fixture.h: health
// and its consequences, taking over a fallen member's weapons, splitting off, joining,
// mounting and unloading, surrender and the crew bailing out. Expected values are worked
// out by hand.
#include "sim/team_fixture.h"

#include <cstring>
#include <string>

namespace team_test {
namespace {

using Members = TeamWorld;

// Each row sets a soldier's health to from, asks for to, and expects the return value, the
// resulting health and what is left of an attrP that starts at 300.
struct HealthCase {
  const char* name;
  u32 from;
  u32 to;
  bool result;
  u32 health;
  i32 attrP;
};
void PrintTo(const HealthCase& c, std::ostream* os) { *os << c.name; }
class Health : public TeamWorld, public ::testing::WithParamInterface<HealthCase> {};

// attrP 300: -80 takes 300 x 80 >> 9 = 46, -120 takes 70, -160 takes 93.
TEST_P(Health, WorseOnlyAndItsToll) {
  const HealthCase& c = GetParam();
  Team& team = MakeTeam(0);
  Soldier& s = AddMember(team, 0, 0);
  // A second able man keeps the team manned when the first drops out, so the row measures one
  // man's toll alone.
  AddMember(team, 1, 1);
  s.health = c.from;
  s.attrP = 300;
  EXPECT_EQ(SOL_SetHealth(&team, &s, c.to, 0), c.result);
  EXPECT_EQ(s.health, c.health);
  EXPECT_EQ(s.attrP, c.attrP);
}

// The first three rows show that an equal or better value, or a man already at 3, changes nothing.
// A plain wound costs 46 (300 to 254) yet returns false; true is expected only when he drops to 3
// or 4. Incapacitation leaves 300 - 70 = 230, and death leaves 0 whatever he was before.
INSTANTIATE_TEST_SUITE_P(
    Hits, Health,
    ::testing::Values(HealthCase{"wounded_again", 2, 2, false, 2, 300},
                      HealthCase{"better_is_ignored", 2, 1, false, 2, 300},
                      HealthCase{"out_of_action_already", 3, 4, false, 3, 300},
                      HealthCase{"wounded", 1, 2, false, 2, 254},
                      HealthCase{"incapacitated", 1, 3, true, 3, 230},
                      HealthCase{"wounded_then_killed", 2, 4, true, 4, 0},
                      HealthCase{"killed", 1, 4, true, 4, 0}));

TEST_F(Members, DeathMarksTheTeamAndTheRegion) {
  Team& team = MakeTeam(0);
  Soldier& s = AddMember(team, 0, 0, 20, 20);
  // Element (21, 20) lies in the same tile as (20, 20), so both men fall in one region and its
  // counter runs 3, 4, 5.
  AddMember(team, 1, 1, 21, 20);
  s.stance = 2;
  s.target.slot = 1;
  s.rank = 2;
  team.stressWord = 0x4;
  MTile& region = MTileAt(s.tile);
  region.casualties[0] = 3;
  // AddMember records the position in the soldier only. The tile's bit is set by hand here, or the
  // check that his death clears it would pass without proving anything.
  TileNo(s.tile).occupantMask1 = static_cast<u16>(1u << s.subElement);
  EXPECT_TRUE(SOL_SetHealth(&team, &s, 4, 0));
  EXPECT_EQ(s.stance, 0u);
  EXPECT_EQ(s.suppression, 1);
  EXPECT_EQ(s.moraleState, 4);
  // The death adds bits 0xF00000 and keeps the 0x4 that was there, so a plain assignment of the
  // word would fail here.
  EXPECT_EQ(team.stressWord, 0xF00004u);
  EXPECT_EQ(region.casualties[0], 4);
  EXPECT_EQ(s.target.slot, 255);
  EXPECT_EQ(TileNo(s.tile).occupantMask1, 0);  // his element is free again
  EXPECT_EQ(team.memberCount, 1);

  Soldier& t = SoldierNo(1);
  // Health 3 has other marks than death: suppression 4 and morale state 2, where the dead man got
  // suppression 1 and kept morale state 4. The region counts both alike.
  EXPECT_TRUE(SOL_SetHealth(&team, &t, 3, 0));
  EXPECT_EQ(t.suppression, 4);
  EXPECT_EQ(t.moraleState, 2);
  EXPECT_EQ(region.casualties[0], 5);
}

// The fallen man has a rifle (type 0) in slot 0 with 3 AP and a machine gun (type 3) in
// slot 1 with 4 HE. A, before B in slot order, has a rifle too: one AP passes to him, and
// he takes the machine gun with its 4 HE. B has no rifle: he takes it with the 2 AP left.
TEST_F(Members, FallenMansWeaponsAndRoundsChangeHands) {
  Team& team = MakeTeam(0);
  Soldier& fallen = AddMember(team, 0, 0);
  Soldier& a = AddMember(team, 1, 1);
  Soldier& b = AddMember(team, 2, 2);
  // The fallen man's own value enters the shock to the others: 200 here makes the sum 300 before
  // it is shared among three.
  fallen.attrL = 200;
  // Row k of reserveAmmo belongs to weapon slot k, so a weapon that changes hands has to take its
  // row of rounds along to the new owner's slot.
  WeaponItem& rifle = Give(fallen, 0, 0);
  fallen.reserveAmmo[0][0] = 3;
  WeaponItem& gun = Give(fallen, 1, 3);
  fallen.reserveAmmo[1][1] = 4;
  WeaponItem& ownRifle = Give(a, 0, 0);
  a.reserveAmmo[0][0] = 1;
  b.reserveAmmo[0][4] = 2;  // left over from before: kept
  EXPECT_TRUE(SOL_SetHealth(&team, &fallen, 4, 0));

  // No round is made or lost: the AP were 3 + 1 before and are 2 + 2 after, A topped up by one and
  // B given the rest with the rifle.
  EXPECT_EQ(a.reserveAmmo[0][0], 2);
  EXPECT_EQ(a.weaponSlots[0], ownRifle.index);
  EXPECT_EQ(ownRifle.holder, 1);
  EXPECT_EQ(a.weaponSlots[1], gun.index);
  EXPECT_EQ(gun.holder, 1);
  EXPECT_EQ(a.reserveAmmo[1][1], 4);
  EXPECT_EQ(b.weaponSlots[0], rifle.index);
  EXPECT_EQ(rifle.holder, 2);
  EXPECT_EQ(b.reserveAmmo[0][0], 2);
  EXPECT_EQ(b.reserveAmmo[0][4], 2);
  EXPECT_EQ(b.weaponSlots[1], -1);
  EXPECT_EQ(b.reserveAmmo[1][1], 0);
  // Every slot and every kind of round of the fallen man must be empty, or the same item would
  // have two owners and could be handed out twice.
  for (i32 k = 0; k < 4; ++k) {
    EXPECT_EQ(fallen.weaponSlots[k], -1) << k;
    for (i32 t = 0; t < 5; ++t) EXPECT_EQ(fallen.reserveAmmo[k][t], 0) << k << " " << t;
  }
  // (200 + 100) / 3 members = 100: 0 + (512 x 100 >> 9).
  EXPECT_EQ(a.shockStress, 100);
  EXPECT_EQ(b.shockStress, 100);
  EXPECT_EQ(fallen.shockStress, 0);
}

TEST_F(Members, DetachWithoutAFreeSlotChangesNothing) {
  Team& team = MakeTeam(0);
  // All eight slots are now in use, so no free one is left and the count stands at the capacity.
  for (i32 t = 1; t < kTeamSlots; ++t) MakeTeam(t);
  // Slot 4 holds soldier 3: the numbers differ on purpose, so that mixing up a member slot with a
  // soldier index shows.
  Soldier& s = AddMember(team, 4, 3);
  team.leaderMember = 3;
  team.thirdMember = 3;
  // A null result must come before any change. If the slot or a role were cleared first, the
  // soldier would belong to no team at all.
  EXPECT_EQ(TAI_DetachSoldier(&team, &s), nullptr);
  EXPECT_EQ(team.members[4], 3);
  EXPECT_EQ(team.formerMembers[4], kNone);
  EXPECT_EQ(team.leaderMember, 3);
  EXPECT_EQ(team.thirdMember, 3);
  EXPECT_EQ(s.team, 0);
  EXPECT_EQ(g_teamCount[0], kTeamSlots);
}

TEST_F(Members, DetachedSoldierLeadsATeamOfHisOwn) {
  Team& team = MakeTeam(0);
  // Slot 1 is taken, so the new team must land in slot 2 and raise the count to 3.
  MakeTeam(1);
  std::snprintf(team.userName, sizeof team.userName, "%s", "Second Platoon Rifle Squad B");
  AddMember(team, 0, 0);
  Soldier& s = AddMember(team, 4, 3);
  team.thirdMember = 3;
  team.leaderMember = 3;
  team.routeCount = 2;
  team.route[1].tile = TileAt(7, 7);
  team.givenOrder.kind = 14;
  team.stressWord = 0x10;
  team.stress = 55;
  // The parent's own exposure is 0, so the 3 found in the new team can only come from the soldier.
  s.exposure = 3;

  Team* split = TAI_DetachSoldier(&team, &s);
  ASSERT_EQ(split, &TeamNo(2));
  EXPECT_EQ(team.members[4], kNone);
  // The parent empties the slot but remembers soldier 3 in formerMembers. He also keeps slot 4 in
  // his new team, so his old place stays known for a return.
  EXPECT_EQ(team.formerMembers[4], 3);
  // The empty value depends on the field's type: -1 in the signed thirdMember, 0xFFFF in the
  // unsigned leaderMember.
  EXPECT_EQ(team.thirdMember, -1);
  EXPECT_EQ(team.leaderMember, kNone);
  EXPECT_EQ(split->members[4], 3);
  EXPECT_EQ(s.team, 2);
  EXPECT_EQ(split->status, 1u);
  EXPECT_EQ(split->parentTeam, 0);
  EXPECT_EQ(split->memberCount, 1);
  EXPECT_EQ(split->teamType, 0);
  EXPECT_EQ(split->teamKind, 7u);
  // The new team carries on with the parent's route, order and stress instead of starting blank.
  EXPECT_EQ(split->routeCount, 2);
  EXPECT_EQ(split->route[1].tile, TileAt(7, 7));
  EXPECT_EQ(split->givenOrder.kind, 14u);
  EXPECT_EQ(split->stress, 55);
  EXPECT_EQ(split->exposure, 3);
  EXPECT_EQ(g_teamCount[0], 3);
  // "Second Platoon Rifle Squad B Det." cut to 31 characters.
  EXPECT_STREQ(split->userName, "Second Platoon Rifle Squad B De");
  EXPECT_EQ(split->tile, s.tile);

  // A captured soldier's team is a prisoner team.
  Soldier& p = AddMember(team, 5, 4);
  p.state = 33;
  Team* prisoners = TAI_DetachSoldier(&team, &p);
  ASSERT_NE(prisoners, nullptr);
  EXPECT_EQ(prisoners->status, 2u);
}

TEST_F(Members, JoiningTakesHisSlotAndMayLead) {
  Team& team = MakeTeam(0);
  Soldier& old = AddMember(team, 0, 0);
  old.rank = 4;
  team.leaderMember = 0;
  team.routeCount = 5;
  team.routeIndex = 1;
  Soldier& s = SoldierNo(6);
  s.soldierType = 0;
  s.health = 1;
  s.moraleState = 4;
  // The soldier's own teamSlot picks the member slot he joins; the call takes no slot argument.
  s.teamSlot = 6;
  s.state = 12;  // a leader kind
  // Rank 5 beats the present leader's 4, and together with the leader state it makes him leader
  // and sets the changed flag.
  s.rank = 5;
  u8 changed = 0;
  TAI_AddMemberToTeam(&team, &s, &changed);
  EXPECT_EQ(team.members[6], 6);
  EXPECT_EQ(s.team, 0);
  EXPECT_EQ(team.leaderMember, 6);
  EXPECT_EQ(changed, 1);
  // With routeIndex 1 of 5 points he is sent to waypoint 3. Later, routeIndex 4 gives 5, which
  // does not pass routeCount, and an empty route gives 0.
  EXPECT_EQ(s.waypointIndex, 3);
  EXPECT_EQ(team.memberCount, 2);  // the totals ran

  // Lower rank, not a leader kind, or no route.
  Soldier& t = SoldierNo(7);
  t.soldierType = 0;
  t.health = 1;
  t.teamSlot = 7;
  t.state = 12;
  // This equals the rank of soldier 6, who now leads; a tie leaves the leader in place.
  t.rank = 5;
  team.routeIndex = 4;
  // The first call left this at 1, so it must be cleared for the next check to mean anything.
  changed = 0;
  TAI_AddMemberToTeam(&team, &t, &changed);
  EXPECT_EQ(team.leaderMember, 6);
  EXPECT_EQ(changed, 0);
  EXPECT_EQ(t.waypointIndex, 5);
  Soldier& u = SoldierNo(8);
  u.soldierType = 0;
  u.health = 1;
  u.teamSlot = 8;
  u.state = 7;
  // He outranks the leader by far, but state 7 is not a leader kind, so rank alone does not give
  // him the lead.
  u.rank = 9;
  team.routeCount = 0;
  TAI_AddMemberToTeam(&team, &u, &changed);
  EXPECT_EQ(team.leaderMember, 6);
  EXPECT_EQ(u.waypointIndex, 0);
}

TEST_F(Members, SplitOffMemberComesBack) {
  Team& team = MakeTeam(0);
  AddMember(team, 0, 0);
  Soldier& s = AddMember(team, 3, 1);
  Team* split = TAI_DetachSoldier(&team, &s);
  ASSERT_NE(split, nullptr);
  // The man goes back to slot 3, where he was before, and the parent's memory of him is wiped. The
  // split team stays behind with no members.
  TAI_TakeFirstMember(&team, split);
  EXPECT_EQ(team.members[3], 1);
  EXPECT_EQ(team.formerMembers[3], kNone);
  EXPECT_EQ(s.team, 0);
  EXPECT_EQ(split->members[3], kNone);
  EXPECT_EQ(split->memberCount, 0);
}

TEST_F(Members, LastManDownCallsTheSplitOffMembersBack) {
  Team& team = MakeTeam(0);
  Soldier& a = AddMember(team, 0, 0);
  AddMember(team, 1, 1);
  Soldier& c = AddMember(team, 2, 2);
  Team* split = TAI_DetachSoldier(&team, &c);
  ASSERT_NE(split, nullptr);
  // One man, in slot 1, is still able after this death, and that already brings the detached
  // soldier back.
  EXPECT_TRUE(SOL_SetHealth(&team, &a, 4, 0));
  EXPECT_EQ(team.members[2], 2);
  EXPECT_EQ(c.team, 0);
  // The two are the man in slot 1 and the returned one in slot 2; the dead man no longer counts.
  EXPECT_EQ(team.memberCount, 2);
}

// The receiver holds slots 0, 1 and 3; the giver's three soldiers fill 2, 4 and 5.
TEST_F(Members, MountingFillsOnlyEmptySlots) {
  Team& carrier = MakeTeam(0, 1);
  carrier.vehicle = 0;
  AddMember(carrier, 0, 0);
  AddMember(carrier, 1, 1);
  AddMember(carrier, 3, 2);
  Team& riders = MakeTeam(1);
  Soldier& r0 = AddMember(riders, 0, 5);
  Soldier& r1 = AddMember(riders, 1, 6);
  Soldier& r2 = AddMember(riders, 2, 7);
  TAI_TransferMembers(&carrier, &riders, 15);
  EXPECT_EQ(carrier.members[0], 0);
  EXPECT_EQ(carrier.members[1], 1);
  EXPECT_EQ(carrier.members[2], 5);
  EXPECT_EQ(carrier.members[3], 2);
  EXPECT_EQ(carrier.members[4], 6);
  EXPECT_EQ(carrier.members[5], 7);
  EXPECT_EQ(carrier.memberCount, 6);
  EXPECT_EQ(riders.memberCount, 0);
  // homeTeam keeps the team each rider came from, which unloading uses to send him back there.
  for (Soldier* s : {&r0, &r1, &r2}) {
    EXPECT_EQ(s->team, 0);
    EXPECT_EQ(s->homeTeam, 1);
  }
}

TEST_F(Members, AFullCarrierLeavesTheRestBehind) {
  Team& carrier = MakeTeam(0, 1);
  carrier.vehicle = 0;
  // Soldier 15 stands in for a full crew. He is a real entry of the sixteen, so the index stays in
  // range, and slot 0 is the one place left.
  for (i32 k = 1; k < kTeamMemberSlots; ++k) carrier.members[k] = 15;
  Team& riders = MakeTeam(1);
  AddMember(riders, 0, 5);
  Soldier& left = AddMember(riders, 1, 6);
  TAI_TransferMembers(&carrier, &riders, 15);
  EXPECT_EQ(carrier.members[0], 5);
  EXPECT_EQ(riders.members[1], 6);
  EXPECT_EQ(left.team, 1);
  // A rider who found no place never changed teams, so no home team may be noted for him.
  EXPECT_EQ(left.homeTeam, -1);
  EXPECT_EQ(riders.memberCount, 1);
}

// The carrier at element (20, 20) facing east: each rider comes down one element east,
// at (21, 20).
TEST_F(Members, UnloadingSetsTheRidersDownBesideTheCarrier) {
  Team& carrier = MakeTeam(0, 1);
  carrier.vehicle = 0;
  carrier.facing = 2;
  carrier.tile = TileAt(5, 5);
  carrier.subElement = 0;
  Soldier& crew = AddMember(carrier, 0, 0);
  Team& riders = MakeTeam(1);
  // He starts far away at element (4, 4), so his final position can only have been worked out from
  // the carrier's.
  Soldier& rider = AddMember(riders, 0, 5, 4, 4);
  // A real transfer fills homeTeam with 1; without it unloading would have no team to return him
  // to.
  TAI_TransferMembers(&carrier, &riders, 15);
  ASSERT_EQ(rider.team, 0);
  // State 3 on both sides means loaded and 1 means apart. The links in both directions are set by
  // hand, since the transfer test shows only soldiers moving.
  carrier.mountState = riders.mountState = 3;
  riders.carrier = &carrier;
  riders.status = 6;
  carrier.passengers[1] = &riders;
  Team& walking = MakeTeam(2);  // a link to a team not aboard stays
  carrier.passengers[3] = &walking;

  ASSERT_TRUE(TAI_UnloadPassengers(&carrier, 0));
  EXPECT_EQ(rider.team, 1);
  EXPECT_EQ(rider.homeTeam, -1);
  EXPECT_EQ(riders.members[0], 5);
  EXPECT_EQ(carrier.members[1], kNone);
  EXPECT_EQ(crew.team, 0);
  EXPECT_EQ(rider.tile, TileAt(5, 5));
  EXPECT_EQ(rider.subElement, 1);
  EXPECT_EQ(rider.facing, 2);
  EXPECT_EQ(rider.destTile, TileAt(5, 5));
  // The destination is the carrier's own element 0, while the leg action aims at element 1, where
  // he is set down.
  EXPECT_EQ(rider.destSubElement, 0);
  EXPECT_EQ(rider.legAction.code, 19u);
  EXPECT_EQ(rider.legAction.targetSubElement, 1);
  EXPECT_EQ(riders.status, 0u);
  EXPECT_EQ(riders.mountState, 1u);
  EXPECT_EQ(riders.carrier, nullptr);
  EXPECT_EQ(riders.givenOrder.kind, 16u);
  EXPECT_EQ(riders.tile, TileAt(5, 5));
  EXPECT_EQ(riders.goalSubElement, 1);
  EXPECT_EQ(carrier.mountState, 1u);
  // The list closes up: the unloaded team leaves place 1 and the remaining link moves from place 3
  // to the front.
  EXPECT_EQ(carrier.passengers[0], &walking);
  EXPECT_EQ(carrier.passengers[1], nullptr);
  EXPECT_EQ(carrier.passengers[3], nullptr);

  EXPECT_FALSE(TAI_UnloadPassengers(&carrier, 0));  // no longer loaded
}

// A dead man in slot 0 keeps his slot; the able man behind him still counts.
TEST_F(Members, PlacedTeamLooksBehindTheDead) {
  Team& carrier = MakeTeam(0, 1);
  carrier.status = 0;
  Team& team = MakeTeam(1);
  AddMember(team, 0, 0).health = 4;
  AddMember(team, 1, 1);
  // AddMember counted both men, so the count is put right for one able man by hand.
  team.memberCount = 1;
  team.status = 6;
  TAI_PlaceUnloadedTeam(&team, &carrier);
  EXPECT_EQ(team.status, 0u);
  // Now nobody in the team is able, and the same call gives status 5 instead of 0.
  SoldierNo(1).health = 3;
  TAI_PlaceUnloadedTeam(&team, &carrier);
  EXPECT_EQ(team.status, 5u);
}

// A shaken team of 7 (avgMorale 90, reaction level 2) 30 from its nearest known enemy.
struct SurrenderCase {
  const char* name;
  i16 enemyMembers;
  u32 enemyStatus;
  i16 distance;
  bool ownTile;
  u32 stressWord;
  i32 avgMorale;
  u32 neighbourReaction;
  i32 neighbourMorale;
  bool expected;
};
void PrintTo(const SurrenderCase& c, std::ostream* os) { *os << c.name; }
class Surrender : public TeamWorld, public ::testing::WithParamInterface<SurrenderCase> {};

TEST_P(Surrender, WhenTheOddsAndTheSpiritAreGone) {
  const SurrenderCase& c = GetParam();
  Team& team = MakeTeam(0);
  // The count is set without any soldiers behind it, which is enough for weighing the numbers of
  // both sides.
  team.memberCount = 7;
  team.avgMorale = c.avgMorale;
  team.stressWord = c.stressWord;
  team.tile = TileAt(5, 5);
  Team& neighbour = MakeTeam(1);
  neighbour.tile = TileAt(6, 5);  // 8 away
  // The reaction level sits in the top byte of stressWord: level 2 becomes 0x02000000.
  neighbour.stressWord = c.neighbourReaction << 24;
  neighbour.morale = c.neighbourMorale;
  AddMember(neighbour, 0, 3);
  Team& far = MakeTeam(2);
  far.tile = TileAt(9, 5);  // 32 away
  Team& enemy = MakeTeam(0, 0, 1);
  enemy.memberCount = c.enemyMembers;
  enemy.status = c.enemyStatus;
  std::vector<TeamContactRecord> contacts(kTeamSlots);
  // Empty entries first: -1 for no team and 255 for no player, as zeros would name team 0 of
  // player 0.
  for (TeamContactRecord& r : contacts) {
    r.nearestTeam = r.nearestInSightTeam = r.nearestKnownTeam = -1;
    r.nearestPlayer = r.nearestInSightPlayer = r.nearestKnownPlayer = 255;
  }
  contacts[0].nearestKnownTeam = 0;
  contacts[0].nearestKnownPlayer = 1;
  contacts[0].nearestInSightTeam = 0;
  contacts[0].nearestInSightPlayer = 1;
  g_teamContacts[0] = contacts.data();
  const bool result =
      TAI_TeamMaySurrender(&team, c.ownTile ? team.tile : TileAt(0, 0), c.distance);
  EXPECT_EQ(result, c.expected);
  // A yes also takes the close neighbour into captivity, while the team 32 away is left alone.
  EXPECT_EQ(neighbour.status, c.expected ? 2u : 0u);
  EXPECT_EQ(far.status, 0u);
  EXPECT_EQ(team.status, 0u);  // the caller makes the team itself surrender
  // The table is local to this test, so the global pointer must not outlive it.
  g_teamContacts[0] = nullptr;
}

// Most rows change one thing in the first. The limits are bracketed: distance 79 against 80 on the
// own tile, and morale 101 against 102 at reaction level 1. In the last two rows the team itself
// is as ready as in the first, but a neighbour at level 1 or with morale 257 holds it back.
INSTANTIATE_TEST_SUITE_P(
    Odds, Surrender,
    ::testing::Values(
        SurrenderCase{"gives_up", 3, 0, 30, false, 0x02000000, 90, 2, 200, true},
        SurrenderCase{"two_cannot_take_seven", 2, 0, 30, false, 0x02000000, 90, 2, 200, false},
        SurrenderCase{"enemy_prisoners", 3, 2, 30, false, 0x02000000, 90, 2, 200, false},
        SurrenderCase{"too_far", 3, 0, 50, false, 0x02000000, 90, 2, 200, false},
        SurrenderCase{"own_tile_below_80", 3, 0, 79, true, 0x02000000, 90, 2, 200, true},
        SurrenderCase{"own_tile_at_80", 3, 0, 80, true, 0x02000000, 90, 2, 200, false},
        SurrenderCase{"no_stress_good_morale", 3, 0, 30, false, 0, 128, 2, 200, false},
        SurrenderCase{"ambushed_good_morale", 3, 0, 30, false, 0x02000004, 128, 2, 200, true},
        SurrenderCase{"calm_and_fair", 3, 0, 30, false, 0x01000000, 102, 2, 200, false},
        SurrenderCase{"calm_but_low", 3, 0, 30, false, 0x01000000, 101, 2, 200, true},
        SurrenderCase{"steady_neighbour", 3, 0, 30, false, 0x02000000, 90, 1, 200, false},
        SurrenderCase{"high_morale_neighbour", 3, 0, 30, false, 0x02000000, 90, 2, 257, false}));

TEST_F(Members, SurrenderingTeamBecomesPrisoners) {
  Team& team = MakeTeam(0);
  AddMember(team, 0, 0);
  team.status = 0;
  TAI_TeamSurrenders(&team, 1, 0);
  EXPECT_EQ(team.status, 2u);
  // Two teams must stay as they are: one already at status 5, and one that has a vehicle.
  Team& gone = MakeTeam(1);
  gone.status = 5;
  TAI_TeamSurrenders(&gone, 1, 0);
  EXPECT_EQ(gone.status, 5u);
  Team& tank = MakeTeam(2, 1);
  tank.vehicle = 0;
  TAI_TeamSurrenders(&tank, 1, 0);
  EXPECT_EQ(tank.status, 0u);
}

// A tank team in slot 0 of four crewmen at element (20, 20), the middle of the map; slot
// 0 of the tank team's vehicle 0.
class BailOut : public TeamWorld {
 protected:
  Team& Crew(u32 kind, u8 damage) {
    Team& crew = MakeTeam(0, 1);
    crew.teamKind = kind;
    crew.vehicle = 0;
    // A cleared Team would hold 0 here, which is also the vehicle's number, so 255 is needed to
    // see that bailing out writes it.
    crew.startVehicle = 255;
    Vehicle& v = VehicleNo(0);
    v.crewTeam = 0;
    v.damageFlags = damage;
    for (i32 k = 0; k < 4; ++k) {
      AddMember(crew, k, k, 20, 20);
      // Crew and vehicle point at each other, by vehicle and crewTeam and by the seats, so bailing
      // out has links on both sides to undo.
      v.seats[k] = static_cast<i16>(k);
    }
    return crew;
  }
};

TEST_F(BailOut, CrewStepsOutAndTheWreckKeepsARecord) {
  Team& crew = Crew(22, 2);
  crew.stressWord = 0x03000010;
  // Standing in stance 2 makes lying down a real change, which the leg action check at the end
  // relies on.
  for (i32 k = 0; k < 4; ++k) SoldierNo(k).stance = 2;
  WeaponItem& mounted = Give(SoldierNo(1), 0, 3);
  // This ties the gun to the vehicle, so it must stay behind; the pistol keeps vehicle 255 and
  // goes with the man.
  mounted.vehicle = 0;
  WeaponItem& pistol = Give(SoldierNo(1), 1, 1);
  // The hook text builds up over calls, so it is emptied to make the later searches see this
  // bail-out alone.
  g_simHooks.clear();
  Team* wreck = TAI_CrewBailsOut(&VehicleNo(0));
  ASSERT_EQ(wreck, &TeamNo(1));
  EXPECT_EQ(wreck->index, 1);
  EXPECT_EQ(wreck->status, 3u);
  EXPECT_EQ(wreck->parentTeam, 0);
  EXPECT_EQ(wreck->memberCount, 0);
  for (u16 m : wreck->members) EXPECT_EQ(m, kNone);
  EXPECT_EQ(wreck->exposure, 4);
  EXPECT_EQ(wreck->vehicle, 0);
  EXPECT_EQ(g_teamCount[0], 2);
  Vehicle& v = VehicleNo(0);
  EXPECT_EQ(v.damageFlags, 2 | 4);
  // The vehicle and the new team now point at each other, while the crew keeps the vehicle's
  // number only in startVehicle.
  EXPECT_EQ(v.crewTeam, 1);
  for (i16 seat : v.seats) EXPECT_EQ(seat, -1);

  EXPECT_EQ(crew.teamKind, 3u);
  EXPECT_EQ(crew.vehicle, 255);
  EXPECT_EQ(crew.startVehicle, 0);
  EXPECT_EQ(crew.bailedOut, 1);
  // The old bits 0x03000010 survive and 0x0C700000 is added to them.
  EXPECT_EQ(crew.stressWord, 0x0F700010u);
  EXPECT_STREQ(crew.userName, "Vehicle Crew");
  EXPECT_STREQ(crew.teamName, "Vehicle Crew");

  // Slots 0..3 step north, north-east, east and south-east of (20, 20).
  const i32 to[4][2] = {{20, 19}, {21, 19}, {21, 20}, {21, 21}};
  // The table is in elements, four to a tile side. For (20, 19) that gives tile (5, 4) and
  // sub-element 3 x 4 + 0 = 12.
  for (i32 k = 0; k < 4; ++k) {
    const Soldier& s = SoldierNo(k);
    EXPECT_EQ(s.tile, TileAt(to[k][0] / 4, to[k][1] / 4)) << k;
    EXPECT_EQ(s.subElement, (to[k][1] % 4) * 4 + to[k][0] % 4) << k;
    const u16 bit = static_cast<u16>(1u << s.subElement);
    EXPECT_TRUE((TileNo(s.tile).occupantMask1 | TileNo(s.tile).occupantMask2) & bit) << k;
  }
  EXPECT_EQ(SoldierNo(1).weaponSlots[0], -1);
  EXPECT_EQ(mounted.holder, kNone);
  EXPECT_EQ(SoldierNo(1).weaponSlots[1], pistol.index);
  // Each lies down (the leg record starts the change to prone), and the team tells the
  // opponent and the clients.
  for (i32 k = 0; k < 4; ++k) EXPECT_EQ(SoldierNo(k).legAction.code, 4u) << k;
  EXPECT_NE(g_simHooks.find("hook INT_SetAiUnitVehicleValue 0:0 140\n"), std::string::npos);
  EXPECT_NE(g_simHooks.find("hook INT_ReportOrderResult 0:0 14\n"), std::string::npos);
  EXPECT_NE(g_simHooks.find("hook INT_RegisterNewTeam 0:1\n"), std::string::npos);
}

struct CrewCase {
  const char* name;
  u32 kind;
  u8 damage;
  u32 newKind;
  u32 wreckStatus;
  const char* crewName;
};
void PrintTo(const CrewCase& c, std::ostream* os) { *os << c.name; }
// It builds on BailOut to get the Crew helper, and each row starts from a fresh world.
class BailOutKinds : public BailOut, public ::testing::WithParamInterface<CrewCase> {};

TEST_P(BailOutKinds, KindNameAndWreck) {
  const CrewCase& c = GetParam();
  Team& crew = Crew(c.kind, c.damage);
  // Gun kinds need the Field Gun type, since Crew always builds a Panzer.
  if (c.kind >= 13 && c.kind <= 21) crew.teamType = 2;
  // The name must match the type again after that switch, because a name that differs from the
  // type's counts as the player's own and is kept.
  std::snprintf(crew.userName, sizeof crew.userName, "%.31s", TypeNo(crew.teamType).name);
  Team* wreck = TAI_CrewBailsOut(&VehicleNo(0));
  ASSERT_NE(wreck, nullptr);
  EXPECT_EQ(crew.teamKind, c.newKind);
  EXPECT_EQ(wreck->status, c.wreckStatus);
  EXPECT_STREQ(crew.userName, c.crewName);
}

// Damage bit 8 turns the wreck's status from 3 to 5, and adding 16 changes nothing more. Kinds 1
// and 2 become kind 0 and are named Tank Crew; the others become kind 3.
INSTANTIATE_TEST_SUITE_P(
    Crews, BailOutKinds,
    ::testing::Values(CrewCase{"tank", 22, 0, 3, 3, "Vehicle Crew"},
                      CrewCase{"destroyed", 22, 8, 3, 5, "Vehicle Crew"},
                      CrewCase{"burning", 22, 8 | 16, 3, 5, "Vehicle Crew"},
                      CrewCase{"command_tank", 1, 1, 0, 3, "Tank Crew"},
                      CrewCase{"command_carrier", 2, 0, 0, 3, "Tank Crew"},
                      CrewCase{"gun_crew", 14, 0, 3, 3, "Gun Crew"}));

TEST_F(BailOut, ALoadedCarrierSetsItsRidersDownFirst) {
  Team& crew = Crew(2, 2);
  Team& riders = MakeTeam(1);
  riders.mountState = crew.mountState = 3;
  riders.carrier = &crew;
  riders.status = 6;
  crew.passengers[0] = &riders;
  Team* wreck = TAI_CrewBailsOut(&VehicleNo(0));
  EXPECT_EQ(wreck, &TeamNo(2));
  EXPECT_EQ(crew.passengersUnloaded, 1);
  EXPECT_EQ(crew.passengers[0], nullptr);
  EXPECT_EQ(riders.mountState, 1u);
  EXPECT_EQ(riders.carrier, nullptr);
  // The wreck's team must not inherit the loaded state 3, as its riders are already on the ground.
  EXPECT_EQ(wreck->mountState, 1u);
}

TEST_F(BailOut, OwnNameStays) {
  Team& crew = Crew(22, 0);
  std::snprintf(crew.userName, sizeof crew.userName, "%s", "Lucky Seven");
  TAI_CrewBailsOut(&VehicleNo(0));
  EXPECT_STREQ(crew.userName, "Lucky Seven");
}

TEST_F(BailOut, GunCrewStaysPut) {
  Team& crew = Crew(14, 0);
  crew.teamType = 2;
  TAI_CrewBailsOut(&VehicleNo(0));
  // All four men keep element (20, 20), where a tank crew would have stepped away in four
  // directions.
  EXPECT_EQ(SoldierNo(0).tile, TileAt(5, 5));
  EXPECT_EQ(SoldierNo(3).subElement, 0);
}

TEST_F(BailOut, AStepOffTheMapIsNotTaken) {
  Crew(22, 0);
  Place(SoldierNo(0), 20, 0);   // the north edge
  // The map is 12 x 4 = 48 elements wide, so 47 is the last column and this man's north-east step
  // would reach 48. He stays at sub-element 47 % 4 = 3.
  Place(SoldierNo(1), 47, 20);  // the east edge
  TAI_CrewBailsOut(&VehicleNo(0));
  EXPECT_EQ(SoldierNo(0).tile, TileAt(5, 0));
  EXPECT_EQ(SoldierNo(0).subElement, 0);
  EXPECT_EQ(SoldierNo(1).tile, TileAt(11, 5));
  EXPECT_EQ(SoldierNo(1).subElement, 3);
  EXPECT_EQ(SoldierNo(2).subElement, 1);  // the others step as ever
}

// Without a free slot even a loaded carrier's team stays as it is: its riders stay aboard.
TEST_F(BailOut, NoFreeSlotOrAlreadyAbandoned) {
  Team& crew = Crew(22, 2);
  for (i32 t = 1; t < kTeamSlots; ++t) MakeTeam(t);
  Team& riders = TeamNo(1);
  riders.mountState = crew.mountState = 3;
  riders.carrier = &crew;
  crew.passengers[0] = &riders;
  // A refusal returns the crew's own team, not null, and it has to be decided before the riders
  // are set down or any link is cut.
  EXPECT_EQ(TAI_CrewBailsOut(&VehicleNo(0)), &crew);
  EXPECT_EQ(crew.passengers[0], &riders);
  EXPECT_EQ(riders.mountState, 3u);
  EXPECT_EQ(crew.passengersUnloaded, 0);
  EXPECT_EQ(crew.teamKind, 22u);
  EXPECT_EQ(crew.vehicle, 0);
  EXPECT_EQ(VehicleNo(0).damageFlags, 2);
  EXPECT_EQ(VehicleNo(0).seats[2], 2);
  EXPECT_EQ(SoldierNo(0).subElement, 0);
  EXPECT_EQ(g_teamCount[0], kTeamSlots);

  // A team type of -1 frees slot 5, so this time only damage bit 4, already set, can stop the
  // bail-out.
  TeamNo(5).teamType = -1;
  VehicleNo(0).damageFlags = 4;
  EXPECT_EQ(TAI_CrewBailsOut(&VehicleNo(0)), &crew);
  EXPECT_EQ(crew.teamKind, 22u);
}

}  // namespace
}  // namespace team_test
