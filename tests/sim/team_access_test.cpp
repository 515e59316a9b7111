// The shared lookups answer null for every link their tables cannot hold, and the team
// classes read an unset kind as no class at all.
#include "sim/team_access.h"

#include <gtest/gtest.h>

#include <ostream>

#include "sim/team_fixture.h"

namespace {

using team_test::TeamWorld;

class Lookups : public TeamWorld {};

// Indexes 15 and 16 stand on either side of the table's end, so an off-by-one in the bound fails
// here. The player is checked as well as the soldier: kMaxPlayers is the first player number
// refused.
TEST_F(Lookups, ASoldierIsRefusedPastItsTableOrWithoutOne) {
  EXPECT_EQ(team_access::SoldierAt(0, 15), &SoldierNo(15));
  EXPECT_EQ(team_access::SoldierAt(1, 0), &SoldierNo(0, 1));
  EXPECT_EQ(team_access::SoldierAt(0, 16), nullptr);
  EXPECT_EQ(team_access::SoldierAt(0, 0xFFFF), nullptr);
  EXPECT_EQ(team_access::SoldierAt(kMaxPlayers, 0), nullptr);
  // A count gone negative holds no soldier at all, not every index.
  g_soldierCount[0] = -1;
  EXPECT_EQ(team_access::SoldierAt(0, 0), nullptr);
}

// Two kinds of empty are told apart: slot 1 lies inside the team but links to nobody, while 28 and
// -1 lie outside the 28 slots. Both must come back as null.
TEST_F(Lookups, AMemberSlotOutsideTheTeamIsEmpty) {
  Team& team = MakeTeam(2);
  AddMember(team, 0, 4);
  AddMember(team, 27, 5);
  EXPECT_EQ(team_access::MemberAt(team, 0), &SoldierNo(4));
  EXPECT_EQ(team_access::MemberAt(team, 27), &SoldierNo(5));
  EXPECT_EQ(team_access::MemberAt(team, 1), nullptr);
  EXPECT_EQ(team_access::MemberAt(team, 28), nullptr);
  EXPECT_EQ(team_access::MemberAt(team, -1), nullptr);
}

TEST_F(Lookups, ASoldiersTeamComesFromHisPlayersTable) {
  Team& team = MakeTeam(3, 0, 1);
  Soldier& s = AddMember(team, 0, 6);
  EXPECT_EQ(team_access::TeamOf(s), &team);
  s.team = -1;
  EXPECT_EQ(team_access::TeamOf(s), nullptr);
}

TEST_F(Lookups, AMissingOrForeignTeamHasNoVehicle) {
  Team& team = MakeTeam(1, 1);
  team.vehicle = 1;
  EXPECT_EQ(team_access::VehicleOf(&team), &VehicleNo(1));
  EXPECT_EQ(team_access::VehicleOf(static_cast<const Team*>(nullptr)), nullptr);
  // The vehicle link is still 1 here, so only the bad player number can refuse it.
  team.player = kMaxPlayers;
  EXPECT_EQ(team_access::VehicleOf(&team), nullptr);
}

TEST_F(Lookups, AWeaponItemsVehicleIsOneOfItsPlayers) {
  WeaponItem& item = ItemNo(3);
  EXPECT_EQ(team_access::VehicleOfItem(item, 0), nullptr);
  item.vehicle = 1;
  EXPECT_EQ(team_access::VehicleOfItem(item, 1), &VehicleNo(1, 1));
  EXPECT_EQ(team_access::VehicleOfItem(item, kMaxPlayers), nullptr);
  // Vehicle 1 was found above; 2 is the first index past the table.
  item.vehicle = 2;
  EXPECT_EQ(team_access::VehicleOfItem(item, 0), nullptr);
}

TEST_F(Lookups, WeaponTypesAndSlotsStayInsideTheirTables) {
  EXPECT_EQ(team_access::WeaponTypeAt(3), &weaponTypes_[3]);
  EXPECT_EQ(team_access::WeaponTypeAt(4), nullptr);
  EXPECT_EQ(team_access::WeaponTypeAt(-1), nullptr);
  // Cut down to 32 bits this value would be 0, a valid weapon type, so the range check has to be
  // made at full width.
  EXPECT_EQ(team_access::WeaponTypeAt(i64{1} << 32), nullptr);

  Soldier& s = SoldierNo(2);
  WeaponItem& rifle = Give(s, 4, 0);
  EXPECT_EQ(team_access::ItemInSlot(s, 4), &rifle);
  EXPECT_EQ(team_access::WeaponTypeOf(team_access::ItemInSlot(s, 4)), &weaponTypes_[0]);
  EXPECT_EQ(team_access::ItemInSlot(s, 0), nullptr);
  // The lookups chain: the null from an empty slot goes straight into WeaponTypeOf, which must
  // pass it on.
  EXPECT_EQ(team_access::WeaponTypeOf(team_access::ItemInSlot(s, 0)), nullptr);
  EXPECT_EQ(team_access::ItemInSlot(s, 5), nullptr);
  EXPECT_EQ(team_access::ItemInSlot(s, -1), nullptr);
}

struct ClassCase {
  const char* name;
  u32 kind;
  bool withVehicle;
  bool mounted;
  bool vehicleTeam;
};

// GoogleTest finds this by argument lookup and prints the name of a failing case instead of its
// raw bytes.
void PrintTo(const ClassCase& c, std::ostream* os) { *os << c.name; }

// Kinds 13 and 21 are the ends of the range that is mounted with a vehicle yet is no vehicle team.
// Kind 22 needs its vehicle to count as either. The unset kind is larger than each of these
// bounds, so a bare "22 or more" would take it for a tank; its row has a vehicle so that the kind
// alone must refuse it.
const ClassCase kClassCases[] = {
    {"Command", 1, true, true, true},
    {"Mortar", 12, true, false, false},
    {"FirstGunCrew", 13, true, true, false},
    {"LastGunCrew", 21, true, true, false},
    {"Tank", 22, true, true, true},
    {"TankOnFoot", 22, false, false, false},
    {"UnsetKind", 0xFFFFFFFFu, true, false, false},
};

class TeamClass : public TeamWorld, public ::testing::WithParamInterface<ClassCase> {};

TEST_P(TeamClass, ByKindAndVehicle) {
  const ClassCase& c = GetParam();
  Team& team = MakeTeam(0);
  team.teamKind = c.kind;
  // 255 is the link of a team without a vehicle; 0 is a real vehicle.
  team.vehicle = c.withVehicle ? 0 : 255;
  EXPECT_EQ(team_access::IsMounted(&team), c.mounted);
  EXPECT_EQ(team_access::IsVehicleTeam(&team), c.vehicleTeam);
}

// The names become part of the test names, so they must be unique and hold only letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Kinds, TeamClass, ::testing::ValuesIn(kClassCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Lookups, NoTeamHasNoClass) {
  EXPECT_FALSE(team_access::IsMounted(static_cast<const Team*>(nullptr)));
  EXPECT_FALSE(team_access::IsVehicleTeam(static_cast<const Team*>(nullptr)));
}

}  // namespace
