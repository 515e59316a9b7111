// A team's make-up: key posts, crew seats and their guns, the ammunition share, the
// shock of a loss, incoming fire and firepower. Expected values were worked out by hand
// from the rules.
#include "sim/team_world.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>

namespace {

using crew_fire_test::UnitWorld;

TEST(TeamRecord, ResetGivesAnEmptyDefendingTeam) {
  UnitWorld world;
  Team& team = world.team(0, 3);
  // The record starts out dirty, so a field in this range that the reset forgets keeps its 0x5A
  // bytes and fails below. Tile and member count get their own wrong values.
  std::memset(&team, 0x5A, sizeof(TeamSetup));
  team.tile = 77;
  team.memberCount = 9;
  // The arguments are index, side and player, in that order; three different values would show a
  // swap.
  TAI_InitTeamRecord(3, 1, 0);
  EXPECT_EQ(team.index, 3);
  EXPECT_EQ(team.side, 1);
  EXPECT_EQ(team.player, 0);
  EXPECT_STREQ(team.userName, "Unknown");
  // "None" is written in each field's own width and sign: 255 in the vehicle byte, 0xFFFF in the
  // unsigned links, -1 in the signed ones. A test for an empty link must use the form of that
  // field.
  EXPECT_EQ(team.teamType, -1);
  EXPECT_EQ(team.vehicle, 255);
  for (i32 k = 0; k < kTeamMemberSlots; ++k) {
    EXPECT_EQ(team.members[k], 0xFFFF);
    EXPECT_EQ(team.formerMembers[k], 0xFFFF);
  }
  EXPECT_EQ(team.teamKind, 0xFFFFFFFF);
  EXPECT_EQ(team.status, 0xFFFFFFFF);
  EXPECT_EQ(team.leaderMember, 0xFFFF);
  EXPECT_EQ(team.weaponHolder, 0xFFFF);
  EXPECT_EQ(team.assistant, -1);
  EXPECT_EQ(team.thirdMember, -1);
  EXPECT_EQ(team.fourthMember, 0xFFFF);
  EXPECT_EQ(team.parentTeam, -1);
  EXPECT_EQ(team.mountState, 1u);
  EXPECT_EQ(team.memberCount, 0);
  EXPECT_EQ(team.aiUnit, nullptr);
  EXPECT_EQ(team.carrier, nullptr);
  // Every order is Defend at the cleared position (tile 0), with no target.
  for (const TeamOrder* order :
       {&team.givenOrder, &team.runOrder, &team.currentActivity, &team.previousActivity}) {
    EXPECT_EQ(order->kind, 12u);
    EXPECT_EQ(order->tile, 0u);
    EXPECT_EQ(order->targetTeam, 0xFFFF);
    EXPECT_EQ(order->targetPlayer, 255);
  }
}

// ---------------------------------------------------------------------------
// Key posts

class KeyPosts : public ::testing::Test {
 protected:
  KeyPosts() {
    WeaponType rifle{};
    rifle.weaponClass = 1;
    world.SetWeaponTypes({rifle});
  }
  UnitWorld world;
  Team& team = world.team(0, 0);
};

TEST_F(KeyPosts, MemberBehindAHoleAndADeadManTakesTheWeapon) {
  // The dead gunner keeps his slot and the weapon; slot 1 is empty; the team's member
  // count still says 2. The able man in slot 2 must be found.
  Soldier& dead = world.AddMember(team, 0, 0, 10);
  dead.health = 4;
  world.Give(dead, 0, 6, 0);
  Soldier& rifleman = world.AddMember(team, 2, 2, 2);
  // A search bounded by this count would see slots 0 and 1 only, the dead man and the hole, and
  // never reach the rifleman.
  team.memberCount = 2;
  team.weaponHolder = 0;
  TAI_RedistributeWeapons(&team);
  EXPECT_EQ(team.weaponHolder, rifleman.index);
  // Role 4 goes with the weapon, so the link in the team and the role of the man must change
  // together.
  EXPECT_EQ(rifleman.role, 4u);
}

TEST_F(KeyPosts, PreferredKindTakesTheWeaponAndFewFreeMenTakeAnyPost) {
  // The holder is down. Member kinds 1 (a leader kind), 4 in state 10, 2; three able.
  Soldier& dead = world.AddMember(team, 0, 0, 2);
  dead.health = 3;
  world.Give(dead, 0, 6, 0);
  Soldier& leader = world.AddMember(team, 1, 1, 1);
  Soldier& preferred = world.AddMember(team, 2, 2, 4);
  preferred.state = 10;
  Soldier& other = world.AddMember(team, 3, 3, 2);
  TAI_RedistributeWeapons(&team);
  // Post 0: the leader kind is passed over, state 10 is preferred over the kind-2 man.
  EXPECT_EQ(team.weaponHolder, preferred.index);
  EXPECT_EQ(preferred.role, 4u);
  // Post 1: two free men for a post that allows two: the first free one, leader or not.
  EXPECT_EQ(team.assistant, leader.index);
  // Post 2 (fourth key member) takes anyone; post 3 is not filled with three able men.
  EXPECT_EQ(team.fourthMember, other.index);
  EXPECT_EQ(team.thirdMember, -1);
  // Role 18 goes with the third post, which stays empty here, so nobody may be given it.
  EXPECT_NE(other.role, 18u);
}

TEST_F(KeyPosts, AbleHolderKeepsTheWeaponAndPostsGoByKind) {
  // In a fresh choice a leader kind can be passed over, as in the test before. An able man who
  // already has the weapon keeps it whatever his kind.
  Soldier& holder = world.AddMember(team, 0, 0, 1);  // a leader kind holding the weapon
  world.Give(holder, 0, 6, 0);
  Soldier& leader = world.AddMember(team, 1, 1, 3);   // leader kind
  Soldier& loader = world.AddMember(team, 2, 2, 26);
  Soldier& second = world.AddMember(team, 3, 3, 5);   // leader kind
  Soldier& last = world.AddMember(team, 4, 4, 14);
  TAI_RedistributeWeapons(&team);
  EXPECT_EQ(team.weaponHolder, holder.index);
  EXPECT_EQ(holder.role, 4u);
  // Five able, one post given: post 1 wants state 26 or a kind outside the leader kinds.
  EXPECT_EQ(team.assistant, loader.index);
  // Post 2 takes the first free man.
  EXPECT_EQ(team.fourthMember, leader.index);
  // Post 3: two free men left for a post that allows four: the first.
  EXPECT_EQ(team.thirdMember, second.index);
  EXPECT_EQ(second.role, 18u);
  EXPECT_NE(last.role, 18u);
}

TEST_F(KeyPosts, TwoWeaponsInHandKeepTheFirstAndChangeNothingElse) {
  Soldier& first = world.AddMember(team, 1, 1, 2);
  world.Give(first, 0, 6, 0);
  Soldier& second = world.AddMember(team, 2, 2, 10);
  world.Give(second, 0, 7, 0);
  world.AddMember(team, 3, 3, 2);
  // 33 is no member of this team. It serves as a marker: if any post were handed out, it would be
  // overwritten.
  team.assistant = 33;
  TAI_RedistributeWeapons(&team);
  EXPECT_EQ(team.weaponHolder, first.index);
  EXPECT_EQ(team.assistant, 33);
  EXPECT_EQ(team.fourthMember, 0xFFFF);
  // The holder link is set, but the work stops before roles are given, so even the first man does
  // not get role 4.
  EXPECT_NE(first.role, 4u);
}

// Two able men are free, yet no post is filled: the weapon has to be in some member's hands first.
// A dead man's hands count for this, as the first test of the group shows.
TEST_F(KeyPosts, NoWeaponInHandChangesNothing) {
  world.AddMember(team, 0, 0, 2);
  world.AddMember(team, 1, 1, 2);
  TAI_RedistributeWeapons(&team);
  EXPECT_EQ(team.weaponHolder, 0xFFFF);
  EXPECT_EQ(team.assistant, -1);
}

// ---------------------------------------------------------------------------
// Crew seats

// A tank: main gun at turret place 0, coaxial gun at turret place 1 (crewRole 3), hull
// gun at hull place 0 (crewRole 1).
class TankCrew : public ::testing::Test {
 protected:
  // These are indexes into the weapon type table, so their order must match the list given to
  // SetWeaponTypes in the constructor.
  enum : u32 { kMainGun = 0, kCoaxial = 1, kHullGun = 2 };
  TankCrew() {
    WeaponType gun{};
    gun.weaponClass = 9;
    gun.crewRole = 2;
    WeaponType coax{};
    coax.weaponClass = 7;
    coax.crewRole = 3;
    WeaponType hull{};
    hull.weaponClass = 7;
    hull.crewRole = 1;
    world.SetWeaponTypes({gun, coax, hull});
    VehicleType tank{};
    tank.vehicleClass = 1;
    tank.mountCount = 2;
    // -1 marks a place without a gun. Left at zero, each unused place would name type 0, the main
    // gun.
    for (i32 w = 0; w < 3; ++w) tank.mount0WeaponType[w] = tank.mount1WeaponType[w] = -1;
    tank.mount1WeaponType[0] = kMainGun;
    tank.mount1WeaponType[1] = kCoaxial;
    tank.mount0WeaponType[0] = kHullGun;
    tank.mainGunMount = 1;
    tank.mainGunPlace = 0;
    world.SetVehicleTypes({tank});
    team.teamKind = 22;
    team.vehicle = 0;
    // Items 20, 21 and 22 are the main, coaxial and hull guns; the tests below follow the guns by
    // these item numbers.
    world.Mount(vehicle, 1, 0, 20, kMainGun, 0, 10);
    world.Mount(vehicle, 1, 1, 21, kCoaxial, 0, 100);
    world.Mount(vehicle, 0, 0, 22, kHullGun, 0, 100);
  }
  UnitWorld world;
  Team& team = world.team(0, 0);
  Vehicle& vehicle = world.vehicle(0, 0);
};

// Kind 20 drives (seat 0), kind 10 fires (seat 2) and kind 26 loads (seat 3). The man of kind 0
// fits no such seat; his rank of 8 beats 3, 4 and 2 and gives him seat 1.
TEST_F(TankCrew, MembersTakeTheSeatsOfTheirKindsAndTheHighestRankCommands) {
  Soldier& driver = world.AddMember(team, 0, 0, 20, 3);
  Soldier& gunner = world.AddMember(team, 1, 1, 10, 4);
  Soldier& loader = world.AddMember(team, 2, 2, 26, 2);
  Soldier& commander = world.AddMember(team, 3, 3, 0, 8);
  TAI_ReseatVehicleCrew(&team);
  EXPECT_EQ(vehicle.seats[0], driver.index);
  EXPECT_EQ(vehicle.seats[1], commander.index);
  EXPECT_EQ(vehicle.seats[2], gunner.index);
  EXPECT_EQ(vehicle.seats[3], loader.index);
  // Seats without a man must be written as -1, since 0 would name soldier 0.
  for (i32 seat = 4; seat < 7; ++seat) EXPECT_EQ(vehicle.seats[seat], -1) << seat;
  EXPECT_EQ(commander.role, 2u);
  // The gunner's and loader's kinds take the roles of their seats.
  EXPECT_EQ(gunner.role, 4u);
  EXPECT_EQ(loader.role, 6u);
}

TEST_F(TankCrew, GunsGoBySeat) {
  Soldier& driver = world.AddMember(team, 0, 0, 20, 3);
  Soldier& gunner = world.AddMember(team, 1, 1, 10, 4);
  Soldier& loader = world.AddMember(team, 2, 2, 26, 2);
  Soldier& commander = world.AddMember(team, 3, 3, 0, 8);
  world.Give(loader, 0, 7, kHullGun).vehicle = 255;  // his own weapon, laid down in the seat
  TAI_ReseatVehicleCrew(&team);
  // A gun's crewRole is not a seat number: role 1 goes to the driver in seat 0, role 2 to the
  // gunner in seat 2 and role 3 to the commander in seat 1. The link is kept at both ends, in the
  // man's slot and in the item's holder, and the main gun's man is also the team's weapon holder.
  EXPECT_EQ(gunner.weaponSlots[0], 20);
  EXPECT_EQ(world.item(20).holder, gunner.index);
  EXPECT_EQ(team.weaponHolder, gunner.index);
  EXPECT_EQ(commander.weaponSlots[0], 21);
  EXPECT_EQ(driver.weaponSlots[0], 22);
  EXPECT_EQ(loader.weaponSlots[0], -1);
  // Laying the weapon down clears both ends too: the loader's slot is -1 and the item names no
  // holder.
  EXPECT_EQ(world.item(7).holder, 0xFFFF);
  EXPECT_EQ(team.assistant, loader.index);
  EXPECT_EQ(team.thirdMember, -1);         // no assistant gunner
  EXPECT_EQ(team.fourthMember, 0xFFFF);    // the commander is under armour
}

// With two men the tank can be driven and commanded but not fired from the gunner's seat, though
// the main gun is there. The second man commands by being the one left, and seat 2 stays empty.
TEST_F(TankCrew, DriverAndOneOtherGetNoGunner) {
  Soldier& driver = world.AddMember(team, 0, 0, 20, 3);
  Soldier& other = world.AddMember(team, 1, 1, 0, 8);
  TAI_ReseatVehicleCrew(&team);
  EXPECT_EQ(vehicle.seats[0], driver.index);
  EXPECT_EQ(vehicle.seats[1], other.index);
  EXPECT_EQ(vehicle.seats[2], -1);
}

// All three men have a place at the gun, and none is pulled from it to drive. The chief commands
// by rank 4 over 2 and 3.
TEST_F(TankCrew, GunCrewWithoutADriverKindHasNoDriver) {
  team.teamKind = 13;
  Soldier& gunner = world.AddMember(team, 0, 0, 10, 2);
  Soldier& loader = world.AddMember(team, 1, 1, 26, 3);
  Soldier& chief = world.AddMember(team, 2, 2, 0, 4);
  TAI_ReseatVehicleCrew(&team);
  EXPECT_EQ(vehicle.seats[0], -1);
  EXPECT_EQ(vehicle.seats[1], chief.index);
  EXPECT_EQ(vehicle.seats[2], gunner.index);
  EXPECT_EQ(vehicle.seats[3], loader.index);
}

TEST_F(TankCrew, MenWithoutSeatKindsBecomeDriverAndGunnerInSlotOrder) {
  // Ranks 2, 5, 1: slot 1 commands; slot 0 drives; slot 2 is left for the gun.
  Soldier& a = world.AddMember(team, 0, 0, 0, 2);
  Soldier& b = world.AddMember(team, 1, 1, 0, 5);
  Soldier& c = world.AddMember(team, 2, 2, 0, 1);
  TAI_ReseatVehicleCrew(&team);
  EXPECT_EQ(vehicle.seats[1], b.index);
  EXPECT_EQ(vehicle.seats[0], a.index);
  // The third man makes the difference to the two-man crew above: once the commander and driver
  // are found, one is left over and the gun is manned.
  EXPECT_EQ(vehicle.seats[2], c.index);
}

TEST_F(TankCrew, EveryMemberSlotIsSeatedPastAHoleAndADeadMan) {
  // Both his kind and his rank would win him a seat if he were counted: kind 20 drives, and rank 9
  // beats the commander's 8.
  Soldier& dead = world.AddMember(team, 0, 0, 20, 9);
  dead.health = 4;
  // Slot 1 is empty.
  Soldier& driver = world.AddMember(team, 2, 2, 20, 3);
  Soldier& gunner = world.AddMember(team, 3, 3, 10, 4);
  Soldier& commander = world.AddMember(team, 4, 4, 0, 8);
  Soldier& passenger = world.AddMember(team, 5, 5, 26, 11);
  // A different home team makes him a passenger. Otherwise rank 11 would put him in command, and
  // kind 26 would make him the loader.
  passenger.homeTeam = 3;
  TAI_ReseatVehicleCrew(&team);
  // The dead man is not merely skipped: his role is cleared, so he does not go on holding an old
  // one.
  EXPECT_EQ(dead.role, 0xFFFFFFFF);
  EXPECT_EQ(vehicle.seats[0], driver.index);
  EXPECT_EQ(vehicle.seats[1], commander.index);
  EXPECT_EQ(vehicle.seats[2], gunner.index);
  EXPECT_EQ(vehicle.seats[3], -1);  // the passenger rides, he does not load
}

TEST(CrewmanTakesGun, ByHandsAndFireStatus) {
  struct Case {
    const char* name;
    u8 targetSlot;
    bool holdsIt;
    u32 handAction;
    u32 fireStatus;
    bool expected;
  };
  // The aimed slot decides first: the first and last rows have the same hands and fire status, but
  // the first aims slot 1 and may take the gun. For a man aiming slot 0 it then depends on whether
  // he holds this gun. If he does, statuses 16, 26 and 28 refuse it; if not, he needs resting
  // hands (code 1) or status 17 or 21.
  const Case cases[] = {
      {"aims another slot", 1, false, 5, 0, true},
      {"holds it and fires well", 0, true, 5, 0, true},
      {"holds it, bad shot", 0, true, 5, 16, false},
      {"holds it, no ammunition", 0, true, 1, 26, false},
      {"holds it, steep angle", 0, true, 5, 28, false},
      {"resting hands", 0, false, 1, 0, true},
      {"busy but moving", 0, false, 5, 17, true},
      {"busy, open ground", 0, false, 5, 21, true},
      {"busy and firing", 0, false, 5, 0, false},
  };
  UnitWorld world;
  Vehicle& vehicle = world.vehicle(0, 0);
  for (const Case& c : cases) {
    // One soldier serves all rows, so each row sets all four fields and nothing is left over from
    // the row before.
    Soldier& s = world.soldier(0, 1);
    s.target.slot = c.targetSlot;
    // The gun on offer is item 5; 9 stands for some other weapon in the same slot.
    s.weaponSlots[0] = c.holdsIt ? 5 : 9;
    s.handAction.code = c.handAction;
    s.fireStatus = c.fireStatus;
    EXPECT_EQ(TAI_CrewmanTakesGun(&vehicle, &world.item(5), &s), c.expected) << c.name;
  }
  EXPECT_FALSE(TAI_CrewmanTakesGun(nullptr, &world.item(5), &world.soldier(0, 1)));
  EXPECT_FALSE(TAI_CrewmanTakesGun(&vehicle, nullptr, &world.soldier(0, 1)));
}

// ---------------------------------------------------------------------------
// Ammunition share, shock and incoming fire

TEST(AmmoShare, BearersCarryTheTeamWeaponsRounds) {
  // The expected loads start from an encumbrance of 10. In the first row the bearers carry 10 + 20
  // / 2 = 20 each and the holder is relieved of the full 20, which leaves -10: his load may go
  // below zero.
  struct Case {
    const char* name;
    i16 reserve;   // rounds of type 0 in the holder's slot 0
    i16 weight;    // the weapon type's magazineWeight
    u8 vehicle;    // of the holder's weapon
    i16 bearer;    // each state-2 member's encumbranceLoad
    i16 holder;
  };
  const Case cases[] = {
      // 2 + 3 rounds x 4 = 20 shared by two bearers.
      {"personal weapon", 2, 4, 255, 20, -10},
      // 400 x 100 = 40000 wraps to -25536 in 16 bits.
      {"sixteen bits", 400, 100, 255, 10 + (-25536 / 2), 10 + 25536},
      {"vehicle weapon", 2, 4, 0, 10, 10},
  };
  for (const Case& c : cases) {
    UnitWorld world;
    WeaponType mortar{};
    mortar.magazineWeight = c.weight;
    world.SetWeaponTypes({mortar});
    Team& team = world.team(0, 0);
    Soldier& holder = world.AddMember(team, 0, 0, 4);
    Soldier& bearerA = world.AddMember(team, 1, 1, 2);
    Soldier& leader = world.AddMember(team, 2, 2, 1);
    Soldier& bearerB = world.AddMember(team, 3, 3, 2);
    for (Soldier* s : {&holder, &bearerA, &leader, &bearerB}) {
      s->encumbrance = 10;
      // A stale load of 99 shows that every member's load is written anew from his encumbrance,
      // also the leader's, who carries no share, and everybody's when the weapon belongs to a
      // vehicle.
      s->encumbranceLoad = 99;
    }
    world.Give(holder, 0, 6, 0).vehicle = c.vehicle;
    holder.reserveAmmo[0][0] = c.reserve;
    // Rounds in places 0 and 4 of the slot are added up. The 3 is left out of the sixteen-bit row,
    // whose product has to stay at exactly 40000. Without the wrap each bearer there would carry
    // 20010 instead of -12758.
    if (c.reserve == 2) holder.reserveAmmo[0][4] = 3;
    team.weaponHolder = holder.index;
    TAI_ShareAmmoLoad(&team);
    EXPECT_EQ(bearerA.encumbranceLoad, c.bearer) << c.name;
    EXPECT_EQ(bearerB.encumbranceLoad, c.bearer) << c.name;
    EXPECT_EQ(leader.encumbranceLoad, 10) << c.name;
    EXPECT_EQ(holder.encumbranceLoad, c.holder) << c.name;
  }
}

struct ShockCase {
  u32 level;
  i32 morale;
};

void PrintTo(const ShockCase& c, std::ostream* os) { *os << "level " << c.level; }

class MoraleShock : public ::testing::TestWithParam<ShockCase> {};

// The loss is a share of the morale a man has now, not a fixed amount: morale times the shifted
// strength, divided by 512 and cut to a whole number, so 5.86 takes off 5. Levels 2, 3 and 4 shift
// by 5, 4 and 3 bits; levels 1 and 5 lie outside and take nothing. Dead members are lowered like
// the rest.
TEST_P(MoraleShock, LowersEveryMembersMorale) {
  UnitWorld world;
  Team& team = world.team(0, 0);
  Soldier& a = world.AddMember(team, 0, 0, 7);
  Soldier& dead = world.AddMember(team, 3, 3, 7);
  dead.health = 4;
  a.moraleValue = dead.moraleValue = 300;
  TAI_ApplyMoraleShock(&team, 320, GetParam().level);
  EXPECT_EQ(a.moraleValue, GetParam().morale);
  EXPECT_EQ(dead.moraleValue, GetParam().morale);
}

// 320 >> 5 = 10: 300 - 3000 / 512 = 295; >> 4 = 20: 300 - 11 = 289; >> 3 = 40: 300 - 23.
INSTANTIATE_TEST_SUITE_P(Levels, MoraleShock,
                         ::testing::Values(ShockCase{2, 295}, ShockCase{3, 289},
                                           ShockCase{4, 277}, ShockCase{1, 300},
                                           ShockCase{5, 300}));

TEST(MoraleShockLeader, HighestRankOfALeaderKindWhoCanActLeads) {
  UnitWorld world;
  Team& team = world.team(0, 0);
  Soldier& leader = world.AddMember(team, 0, 0, 1, 3);
  Soldier& rifleman = world.AddMember(team, 1, 1, 7, 9);     // not a leader kind
  Soldier& wounded = world.AddMember(team, 2, 2, 12, 10);    // out of action
  wounded.health = 3;
  Soldier& sergeant = world.AddMember(team, 3, 3, 18, 6);
  Soldier& equal = world.AddMember(team, 4, 4, 5, 6);        // no higher than the sergeant
  team.leaderMember = leader.index;
  // A strength of 0 takes no morale, which leaves the choice of leader alone to be seen. Rank 6 in
  // slot 3 beats the present leader's 3; slot 4 has the same 6 and does not replace him, so among
  // equals the earlier slot wins.
  TAI_ApplyMoraleShock(&team, 0, 2);
  EXPECT_EQ(team.leaderMember, sergeant.index);
  (void)rifleman;
  (void)equal;

  // Without a leader the first able leader kind takes it, then any of higher rank.
  team.leaderMember = 0xFFFF;
  // With rank 7 the first man found also stays the highest. At his old rank of 3 the sergeant
  // would have taken the lead from him again.
  leader.rank = 7;
  TAI_ApplyMoraleShock(&team, 0, 2);
  EXPECT_EQ(team.leaderMember, leader.index);
}

class IncomingFire : public ::testing::Test {
 protected:
  IncomingFire() {
    // All teams of player 0 share one array of contacts with player 1, so a distance set at the
    // shooter's index is found whichever team is fired on.
    for (TeamContactRecord& r : records) r.entries[1] = entries;
    g_teamContacts[0] = records;
    // 300 is above both cover limits, 256 and 100. A near shooter at distance 50 therefore adds no
    // ambush or exposure flags, and the first test sees the attack flags alone.
    target.cover[2] = 300;
    entries[shooter.index].distance = 50;
  }
  UnitWorld world;
  TeamContactRecord records[crew_fire_test::kTeams] = {};
  TeamContactEntry entries[crew_fire_test::kTeams] = {};
  Team& target = world.team(0, 1);
  Team& shooter = world.team(1, 4);
};

TEST_F(IncomingFire, ShootersOfAVehicleOrAGunMarkTheirAttack) {
  struct Case {
    const char* name;
    u32 kind;
    u8 vehicle;
    u32 flags;
  };
  // The vehicle teams set one group of bits and a gun crew another, and the crew does so only
  // while it has its gun. Rifles on foot leave the word at 0.
  const Case cases[] = {
      {"tank", 22, 0, 0x3800},
      {"carrier", 2, 0, 0x3800},
      {"gun crew", 13, 0, 0x3},
      {"gun crew without its gun", 13, 255, 0},
      {"rifles", 7, 255, 0},
  };
  for (const Case& c : cases) {
    // The flags of one call can stand side by side in this word, so it is cleared to let each row
    // show its own bits only.
    target.stressWord = 0;
    shooter.teamKind = c.kind;
    shooter.vehicle = c.vehicle;
    TAI_NoteIncomingFire(&shooter, &target, 2);
    EXPECT_EQ(target.stressWord, c.flags) << c.name;
  }
}

// Two separate marks are tested. An ambush needs all of: contact not noticed, cover below 256 and
// distance below 80; it marks the target with 0xC and the shooter with 0x30000. Exposure needs
// only cover below 100 and marks the target alone. The rows use 255 and 256, 79 and 80, and 99 and
// 100 to pin each limit, and one row meets both rules at once.
TEST_F(IncomingFire, AmbushAndExposure) {
  struct Case {
    const char* name;
    u8 noticed;
    i32 cover;
    i16 distance;
    u32 targetFlags;
    u32 shooterFlags;
  };
  const Case cases[] = {
      {"unnoticed, near", 0, 255, 79, 0xC, 0x30000},
      {"contact noticed", 1, 255, 79, 0, 0},
      {"good cover", 0, 256, 79, 0, 0},
      {"far", 0, 255, 80, 0, 0},
      {"open ground", 1, 99, 79, 0xC0000, 0},
      {"ambushed in the open", 0, 99, 10, 0xC | 0xC0000, 0x30000},
      {"some cover", 1, 100, 79, 0, 0},
  };
  // Kind 7 is on foot and adds no attack flags of its own, so the words hold only what these rows
  // test.
  shooter.teamKind = 7;
  for (const Case& c : cases) {
    target.stressWord = shooter.stressWord = 0;
    target.contactNoticed = c.noticed;
    // The last argument of the call picks the cover entry, so index 5 here must match the 5 passed
    // below.
    target.cover[5] = c.cover;
    entries[shooter.index].distance = c.distance;
    TAI_NoteIncomingFire(&shooter, &target, 5);
    EXPECT_EQ(target.stressWord, c.targetFlags) << c.name;
    EXPECT_EQ(shooter.stressWord, c.shooterFlags) << c.name;
  }
}

// Without the table there is no distance to judge, so the ambush is left out and the shooter stays
// unmarked. Exposure depends on cover alone and is still noted.
TEST_F(IncomingFire, NoContactTablesNoAmbush) {
  g_teamContacts[0] = nullptr;
  target.cover[5] = 10;
  TAI_NoteIncomingFire(&shooter, &target, 5);
  EXPECT_EQ(target.stressWord, 0xC0000u);
  EXPECT_EQ(shooter.stressWord, 0u);
}

// ---------------------------------------------------------------------------
// Firepower

// A rifle team type: point value 100, member kinds 4, 2, 0, 0 (weights 6, 3, 2, 2: 13).
class Firepower : public ::testing::Test {
 protected:
  Firepower() {
    TeamType rifles{};
    rifles.pointValue = 100;
    rifles.fullStrength = 4;
    rifles.memberKind[0] = 4;
    rifles.memberKind[1] = 2;
    rifles.memberKind[2] = 0;
    rifles.memberKind[3] = 0;
    rifles.vehicleType = -1;
    TeamType tank = rifles;
    tank.vehicleType = 0;
    // This type has no full strength, so its member weights add up to nothing although it has a
    // point value.
    TeamType empty{};
    empty.pointValue = 100;
    empty.vehicleType = -1;
    // Tests choose a team type by its place in this list: 0 rifles, 1 the same men with a vehicle,
    // 2 the empty type.
    world.SetTeamTypes({rifles, tank, empty});
    VehicleType one{};
    one.mountCount = 1;
    VehicleType two{};
    two.mountCount = 2;
    world.SetVehicleTypes({one, two});
    team.teamType = 0;
    team.teamKind = 7;
    team.status = 0;
    team.ammoLevel = 512;
    // Each member gets the kind his type asks for, so the team starts at full strength. Slot k
    // holds soldier k, which lets a test put a slot out of action by soldier number.
    for (i32 k = 0; k < 4; ++k) world.AddMember(team, k, k, static_cast<u32>(rifles.memberKind[k]));
  }
  UnitWorld world;
  Team& team = world.team(0, 0);
};

struct FirepowerCase {
  const char* name;
  i32 down;          // member slot out of action, -1 none
  bool holder;       // the team has a weapon holder
  i32 ammoLevel;
  u8 reduce;
  u32 reaction;      // reaction level in the stress word
  i32 expected;
};

void PrintTo(const FirepowerCase& c, std::ostream* os) { *os << c.name; }

class FootFirepower : public Firepower, public ::testing::WithParamInterface<FirepowerCase> {};

TEST_P(FootFirepower, WeighsTheMembersLeft) {
  const FirepowerCase& c = GetParam();
  if (c.down >= 0) world.soldier(0, c.down).health = 3;
  // The holder is soldier 0, the kind-4 man. In the row where he is the one down, the link still
  // names him and his whole weight of 6 is lost: 7 x 100 / 13 = 53.
  if (c.holder) team.weaponHolder = 0;
  team.ammoLevel = c.ammoLevel;
  // The reaction level sits in the top byte of the stress word, so level 2 is 0x02000000.
  team.stressWord = c.reaction << 24;
  // The cuts add up. In the last row 84 is halved to 42 for the low ammunition and quartered to 10
  // for reaction level 3, each time dropping the fraction.
  EXPECT_EQ(TAI_TeamFirepower(&team, c.reduce), c.expected);
}

// Loss over 13: none 100; a kind-0 man (2) 11 x 100 / 13 = 84; the kind-2 man with a
// holder (1) 92, without one (3) 76; the kind-4 man (6) 53. Ammunition below 102 halves
// F, below 51 quarters it; reduce with reaction level 2 quarters it.
INSTANTIATE_TEST_SUITE_P(
    Members, FootFirepower,
    ::testing::Values(FirepowerCase{"full team", -1, false, 512, 0, 0, 100},
                      FirepowerCase{"kind 0 down", 2, false, 512, 0, 0, 84},
                      FirepowerCase{"kind 2 down with a holder", 1, true, 512, 0, 0, 92},
                      FirepowerCase{"kind 2 down without a holder", 1, false, 512, 0, 0, 76},
                      FirepowerCase{"kind 4 down", 0, true, 512, 0, 0, 53},
                      FirepowerCase{"ammunition 101", -1, false, 101, 0, 0, 50},
                      FirepowerCase{"ammunition 60", -1, false, 60, 0, 0, 50},
                      FirepowerCase{"ammunition 51", -1, false, 51, 0, 0, 50},
                      FirepowerCase{"ammunition 102", -1, false, 102, 0, 0, 100},
                      FirepowerCase{"ammunition 50", -1, false, 50, 0, 0, 25},
                      FirepowerCase{"reduce at reaction 2", -1, false, 512, 1, 2, 25},
                      FirepowerCase{"reduce at reaction 1", -1, false, 512, 1, 1, 100},
                      FirepowerCase{"reaction 2 without reduce", -1, false, 512, 0, 2, 100},
                      FirepowerCase{"reduced and low on rounds", 2, false, 60, 1, 3, 10}));

TEST_F(Firepower, NothingFromATeamOutOfTheFight) {
  struct Case {
    const char* name;
    u32 tile;
    u32 status;
    u32 kind;
    i32 ammo;
  };
  // Each row breaks one condition and keeps the others at values that would give 100, so a zero
  // can have only that one cause.
  const Case cases[] = {
      {"off the map", 0xFFFFFFFF, 0, 7, 512}, {"prisoners", 0, 2, 7, 512},
      {"destroyed", 0, 5, 7, 512},           {"a crew", 0, 0, 3, 512},
      {"no ammunition", 0, 0, 7, 0},
  };
  for (const Case& c : cases) {
    team.tile = c.tile;
    team.status = c.status;
    team.teamKind = c.kind;
    team.ammoLevel = c.ammo;
    EXPECT_EQ(TAI_TeamFirepower(&team, 0), 0) << c.name;
  }
  // The last row left the ammunition at 0. All four fields are set again, and the return to 100
  // shows that the zeros above came from the fields and not from the set-up.
  team.tile = 0;
  team.status = 6;  // riding counts as in action
  team.teamKind = 7;
  team.ammoLevel = 512;
  EXPECT_EQ(TAI_TeamFirepower(&team, 0), 100);
}

TEST_F(Firepower, TypeWithoutMembersOrVehicleIsWorthNothing) {
  team.teamType = 2;
  // The sum of weights is the divisor, so a total of zero has to be caught before the division.
  EXPECT_EQ(TAI_TeamFirepower(&team, 0), 0);
}

TEST_F(Firepower, VehicleCountsTwentyAndItsDamage) {
  // T = 13 + 20 = 33.
  struct Case {
    const char* name;
    u8 vehicle;       // 255: the team lost it
    i8 vehicleType;   // 0 one mount, 1 two
    u8 damage;
    u32 mainFlags;    // flags of the main weapon item, 0xFF: none mounted
    i32 expected;
  };
  // Damage takes its weight off the 33: immobilized 5, main gun lost 10, main gun damaged 8. With
  // both gun flags set (6) only the loss counts, giving 23 x 100 / 33 = 69 and not 15 x 100 / 33 =
  // 45. A turret with no gun mounted loses nothing.
  const Case cases[] = {
      {"intact", 0, 0, 0, 0, 100},
      {"lost", 255, 0, 0, 0, 39},               // 13 x 100 / 33
      {"immobilized", 0, 0, 2, 0, 84},          // 28 x 100 / 33
      {"main gun lost", 0, 0, 0, 4, 69},        // 23
      {"main gun damaged", 0, 0, 0, 2, 75},     // 25
      {"lost beats damaged", 0, 0, 0, 6, 69},
      {"turret without a gun", 0, 1, 0, 0xFF, 100},
      {"turret gun lost", 0, 1, 0, 4, 69},
  };
  team.teamType = 1;
  team.teamKind = 22;
  for (const Case& c : cases) {
    Vehicle& v = world.vehicle(0, 0);
    v = Vehicle{};
    v.vehicleType = c.vehicleType;
    // A cleared vehicle has item 0 in each place, which is a real item; 0xFFFF makes the places
    // empty.
    for (auto& mount : v.mountItems)
      for (u16& item : mount) item = 0xFFFF;
    team.vehicle = c.vehicle;
    v.damageFlags = c.damage;
    if (c.mainFlags != 0xFF) {
      // The main gun is looked for in mount 1 when the type has two mounts, otherwise in mount 0.
      const i32 mount = c.vehicleType == 1 ? 1 : 0;
      v.mountItems[mount][0] = 10;
      world.item(10).flags = c.mainFlags;
      // A damaged weapon elsewhere does not count.
      v.mountItems[0][2] = 11;
      world.item(11).flags = 4;
    }
    EXPECT_EQ(TAI_TeamFirepower(&team, 0), c.expected) << c.name;
  }
}

// The rifle type names no vehicle, so the 20 points never enter the total. If the missing vehicle
// counted as lost, the result would be 39, as in the "lost" row above.
TEST_F(Firepower, FootTeamNeverCountsAMissingVehicle) {
  team.vehicle = 255;
  EXPECT_EQ(TAI_TeamFirepower(&team, 0), 100);
}

}  // namespace
