// The side values of a Battle's rosters, as the simulation's force ratio reads them.
#include "data/battle_fixture.h"

#include "sim/sim.h"

namespace {

class RosterSideValue : public battle_test::BattleData {
 protected:
  void SetUp() override {
    BattleData::SetUp();
    MakeGroupsAndPools();
    Battle_Recreate(&g_battle);
    ASSERT_NE(g_battle, nullptr);
  }
  // A roster of the group's side whose first two team slots are worth a and b.
  void AddRoster(u32 group, i16 a, i16 b) {
    const i32 index = g_battle->rosters->AddRoster(group, 0, 1, 0);
    ASSERT_GE(index, 0);
    BattleGroupRoster* roster = g_battle->rosters->at(index);
    roster->setup.teams[0].pointValue = a;
    roster->setup.teams[1].pointValue = b;
  }
};

// Group 0 is the Army's, group 1 OPFOR's.
TEST_F(RosterSideValue, SumsEveryRosterOfTheSide) {
  AddRoster(0, 100, 20);
  AddRoster(1, 50, 0);
  AddRoster(0, 80, 0);
  EXPECT_EQ(RosterSet_SideValue(g_battle->rosters, 0), 200);
  EXPECT_EQ(RosterSet_SideValue(g_battle->rosters, 1), 50);
  EXPECT_EQ(RosterSet_SideValue(nullptr, 0), 0);
}

TEST_F(RosterSideValue, ForceRatioOfAnArmyLead) {
  AddRoster(0, 150, 50);
  AddRoster(1, 100, 0);
  EXPECT_EQ(INT_ForceRatioCode(&g_battle), 15);
}

TEST_F(RosterSideValue, ForceRatioOfAnOpforLead) {
  AddRoster(0, 100, 0);
  AddRoster(1, 120, 80);
  EXPECT_EQ(INT_ForceRatioCode(&g_battle), 4);
}

}  // namespace
