// The store-back of a side into its roster's set-up record: who is kept, what a kept
// soldier, vehicle or team takes along, and the wreck a lost vehicle leaves.
#include "aftermath_fixture.h"

namespace {

using aftermath_test::Aftermath;
using aftermath_test::kNone;
using aftermath_test::kSquad;
using aftermath_test::kTank;
using aftermath_test::kTankCrew;
using aftermath_test::kTruck;

// The tests build a side 0 from fixture teams, soldiers and vehicles, run single steps of the
// store-back on it, then check both the set-up record and the live objects, since the steps change
// both. A record entry has the same index as the live soldier, vehicle or team, so whoever is not
// kept leaves a hole marked by type 255 or -1. The shared record is reset for side 0 before each
// test. The last test instead runs the whole store-back, which writes into the record of the
// player's roster.
class StoreBack : public Aftermath {
 protected:
  void SetUp() override {
    Aftermath::SetUp();
    record_ = std::make_unique<SetupRecord>();
    SCN_ResetSetupRecord(0, record_.get());
  }
  std::unique_ptr<SetupRecord> record_;
};

// The count is the highest kept index plus one, not the number kept: soldiers 0 and 3 stay, so it
// is 4 with two holes between them.
TEST_F(StoreBack, SoldiersFitOrSlippedAwayAreKept) {
  Team& team = AddTeam(0, kSquad);
  Soldier& fit = AddSoldier(team);
  std::strcpy(fit.name, "Fit");
  AddSoldier(team).health = 3;
  Soldier& taken = AddSoldier(team);
  taken.state = 33;
  // Taken and slipped share state 33; the target team set here is what marks this one as lost.
  // Only the one who slipped away has his state put back to 0.
  taken.lastTargetTeam = 4;
  Soldier& slipped = AddSoldier(team);
  slipped.state = 33;
  std::strcpy(slipped.name, "Slipped");
  Soldier& led = AddSoldier(AddTeam(0, kSquad));
  led.state = 35;
  ASSERT_EQ(SCN_StoreSoldiers(0, record_.get()), 1);
  EXPECT_EQ(record_->soldierCount, 4);  // the last kept is entry 3
  EXPECT_STREQ(record_->soldiers[0].name, "Fit");
  EXPECT_EQ(record_->soldiers[1].soldierType, 255);
  EXPECT_EQ(record_->soldiers[2].soldierType, 255);
  EXPECT_STREQ(record_->soldiers[3].name, "Slipped");
  EXPECT_EQ(record_->soldiers[3].index, 3);
  EXPECT_EQ(record_->soldiers[4].soldierType, 255);
  EXPECT_EQ(slipped.state, 0u);
  EXPECT_EQ(taken.state, 33u);
}

// The arrays hold 420 soldiers: a member above 200 is kept like any other.
TEST_F(StoreBack, AMemberOfIndex300IsKept) {
  Team& team = AddTeam(0, kSquad);
  // Raising the count first makes the next soldier added number 300, which does not fit in a byte:
  // cut to eight bits it would read 44.
  g_soldierCount[0] = 300;
  Soldier& far = AddSoldier(team);
  ASSERT_EQ(far.index, 300);
  Soldier& dead = AddSoldier(team);
  dead.health = 4;
  ASSERT_EQ(SCN_StoreSoldiers(0, record_.get()), 1);
  ASSERT_EQ(SCN_StoreTeams(0, record_.get()), 1);
  ASSERT_EQ(record_->teamCount, 1);
  EXPECT_EQ(record_->teams[0].members[0], 300);
  EXPECT_EQ(record_->teams[0].members[1], kNone);
  EXPECT_EQ(record_->soldiers[300].memberSlot, 0);
  EXPECT_EQ(record_->soldiers[300].memberKind, 1u);
  EXPECT_EQ(record_->soldiers[300].soldierType, 0);
  EXPECT_EQ(record_->soldiers[301].soldierType, 255);
}

TEST_F(StoreBack, ATeamWithoutSurvivorsLosesItsType) {
  Team& gone = AddTeam(0, kSquad);
  AddSoldier(gone).health = 4;
  Team& away = AddTeam(0, kSquad);
  away.status = 1;  // neither 0, 2 nor 4
  AddSoldier(away);
  Team& child = AddTeam(0, kSquad);
  // The child has a fit soldier, yet its entry ends with type -1 like those of the teams not kept.
  child.parentTeam = 1;
  AddSoldier(child);
  ASSERT_EQ(SCN_StoreTeams(0, record_.get()), 1);
  EXPECT_EQ(record_->teamCount, 0);
  // Only the team whose members are all lost has its live type cleared; the one left out for its
  // status keeps it.
  EXPECT_EQ(gone.teamType, -1);
  EXPECT_EQ(away.teamType, kSquad);
  EXPECT_EQ(record_->teams[2].teamType, -1);
  EXPECT_EQ(record_->teams[14].index, 14);
}

TEST_F(StoreBack, AKeptTeamGetsItsStartVehicleWhileItStands) {
  Team& crew = AddTeam(0, kTankCrew);
  Vehicle& tank = AddVehicle(crew, kTank, 0);
  AddSoldier(crew);
  tank.damageFlags = 2;  // immobilised: kept, and starts so
  Team& other = AddTeam(0, kTankCrew);
  Vehicle& burnt = AddVehicle(other, kTank, 0);
  AddSoldier(other);
  burnt.damageFlags = 8;
  // Flag 2 keeps the tank and flag 8 loses it. The crew of the lost one is still kept, but its
  // vehicle becomes 255 in the record and in the live team.
  ASSERT_EQ(SCN_StoreVehicles(0, record_.get(), 0, g_battle), 1);
  ASSERT_EQ(SCN_StoreTeams(0, record_.get()), 1);
  EXPECT_EQ(record_->vehicleCount, 1);
  EXPECT_EQ(record_->vehicles[0].startImmobilised, 1);
  EXPECT_EQ(record_->vehicles[1].vehicleType, -1);
  EXPECT_EQ(record_->teams[0].vehicle, 0);
  EXPECT_EQ(record_->teams[1].vehicle, 255);
  EXPECT_EQ(other.vehicle, 255);
}

// A lost tank of a vehicle team leaves a wreck record at the first place that fits:
// facing 40 is direction 3 (south-east).
TEST_F(StoreBack, ALostVehicleLeavesAWreck) {
  // This tries the tile, element, type and direction expected of the wreck below, so a failure
  // here points to the ground and not to the store-back.
  ASSERT_EQ(SCN_PlaceVehicle(40, 0, kTank, 3, false, -1), 1) << "open ground takes the vehicle";
  Team& crew = AddTeam(0, kTankCrew);
  Vehicle& tank = AddVehicle(crew, kTank, 40);
  tank.damageFlags = 8;
  tank.hullFacing = 40;
  Team& lorries = AddTeam(0, kTankCrew);
  Vehicle& bogged = AddVehicle(lorries, kTruck, 41);
  bogged.bogLevel = 4;  // never kept, and no wreck either
  ASSERT_EQ(SCN_StoreVehicles(0, record_.get(), 0, g_battle), 1);
  EXPECT_EQ(record_->vehicleCount, 0);
  // One change for two lost vehicles shows that the bogged truck left none; the check also guards
  // the read of entry 0.
  ASSERT_EQ(g_battle->mapChangeCount, 1);
  const MapChange& c = g_battle->mapChangeLog[0];
  EXPECT_EQ(c.tile, 40u);
  EXPECT_EQ(c.element, 0);
  EXPECT_EQ(c.flags, 7);
  EXPECT_EQ(c.vehicleType, kTank);
  EXPECT_EQ(c.facing, 3);
  EXPECT_EQ(c.value, -1);
}

TEST_F(StoreBack, RestoringPutsFormerMembersBack) {
  Team& team = AddTeam(0, kSquad);
  AddSoldier(team);
  Soldier& left = AddSoldier(team);
  left.state = 34;
  // The former place must be filled before the member slot is cleared, or the soldier's index
  // would be lost. Restoring reads it back into the same slot, 1.
  team.formerMembers[1] = team.members[1];
  team.members[1] = kNone;
  team.status = 4;
  Team& child = AddTeam(0, kSquad);
  child.parentTeam = 0;
  SCN_RestoreTeamMembers(0);
  EXPECT_EQ(team.members[1], 1);
  EXPECT_EQ(team.formerMembers[1], kNone);
  EXPECT_EQ(left.state, 2u);  // the kind of his place
  EXPECT_EQ(team.status, 0u);
  // The child team does not return to status 0 with its parent; it ends at 1, a status with which
  // a team is not stored.
  EXPECT_EQ(child.status, 1u);
}

TEST_F(StoreBack, TheSideGoesIntoThePlayersRoster) {
  ASSERT_TRUE(BG_CreateDefaultBattleGroups(&g_battleGroups, &g_battleGroupCount));
  const i32 roster = g_battle->rosters->AddRoster(0, 0, 0, 0);
  ASSERT_GE(roster, 0);
  // No record is passed to the store-back of the side, so this link is how it finds the one to
  // fill. The index is checked first because a negative one means that no roster was added.
  g_battle->rosters->playerRoster[0] = roster;
  Team& team = AddTeam(0, kSquad);
  AddSoldier(team);
  ASSERT_EQ(SCN_StoreSide(g_battle), 1);
  const SetupRecord& r = g_battle->rosters->at(roster)->setup;
  EXPECT_EQ(r.soldierCount, 1);
  EXPECT_EQ(r.teamCount, 1);
  EXPECT_EQ(r.teams[0].teamType, kSquad);
  BG_FreeBattleGroups();
}

}  // namespace
