// What the later parts of the layer do for now: the candidate list, the battle reset, and
// the two Team values the import table reads beside the record.
#include "ai/ai_world.h"

#include "battle/battle.h"
#include "data/data.h"
#include "sim/sim.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

// ---------------------------------------------------------------------------
// Candidates: each new one at the head of the unit's list; freeing empties it (the
// sanitiser sees every entry go).

TEST(Candidates, NewestFirstAndFreedWhole) {
  AiWorld world(30, 21);
  AiUnit* unit = world.AddUnitAt(0, 4, 4, 1);
  AiLocation a, b;
  Ai_LocationInitCell(&a, 2, 3, -1, 5, nullptr);
  Ai_LocationInitCell(&b, 5, 1, 4, 7, nullptr);
  Ai_NewCandidate(unit, &a);
  Ai_NewCandidate(unit, &b);
  ASSERT_NE(unit->candidates, nullptr);
  EXPECT_TRUE(Ai_SamePlace(&unit->candidates->location, &b));
  ASSERT_NE(unit->candidates->next, nullptr);
  EXPECT_TRUE(Ai_SamePlace(&unit->candidates->next->location, &a));
  EXPECT_EQ(unit->candidates->next->next, nullptr);
  EXPECT_EQ(unit->candidates->score, 0);
  EXPECT_EQ(unit->candidates->removed, 0);
  Ai_FreeCandidateList(&unit->candidates);
  EXPECT_EQ(unit->candidates, nullptr);
}

// ---------------------------------------------------------------------------
// The battle reset: the unit-name counter 1, the AI clock, tick counter, turn byte and late
// re-planning marks 0, no unit (the next is number 0), no grid, no objective, the
// commander at its reset values, the route pool and search limits as at program start.

TEST(Reset, LeavesTheEmptyLayer) {
  AiWorld world(30, 21);
  world.AddUnitAt(0, 4, 4, 1);
  world.AddUnitAt(1, 20, 4, 1);
  SAI_AddObjective(0, 2, 2, 50);
  g_aiUnitNameCounter = 9;
  g_aiClock = 7;
  g_aiTickCount = 3;
  g_aiTurnSide = 1;
  g_aiLateReplan1200 = 1;
  g_aiLateReplan3000 = 1;
  g_aiCommander.aiSide = 0;
  g_aiCommander.axisDirection[1] = 2;
  g_aiCommander.support[2].lastFired = 40;
  // A search of the last battle grew the route pool and left its limits.
  for (i32 i = 0; i < kRouteNodesAtStart + 1; ++i) {
    const u16 n = Ai_TakeRouteNode();
    ASSERT_NE(n, 65535);
    Ai_RouteNodeAt(n)->inUse = 1;
  }
  ASSERT_EQ(g_routeNodes.count, kRouteNodesAtStart + kRouteNodesGrowth);
  g_routeMaxSteps = 270;
  g_routeMaxOpen = 6000;
  ASSERT_NE(g_aiCells, nullptr);
  SAI_ResetForBattle();
  EXPECT_EQ(g_routeNodes.count, kRouteNodesAtStart);
  for (i32 i = 0; i < kRouteNodesAtStart; ++i) EXPECT_EQ(g_routeNodes.nodes[i].inUse, 0) << i;
  EXPECT_EQ(g_routeMaxSteps, 90);
  EXPECT_EQ(g_routeMaxOpen, 2000);
  EXPECT_EQ(g_aiUnitNameCounter, 1);
  EXPECT_EQ(g_aiClock, 0);
  EXPECT_EQ(g_aiTickCount, 0u);
  EXPECT_EQ(g_aiTurnSide, 0);
  EXPECT_EQ(g_aiLateReplan1200, 0);
  EXPECT_EQ(g_aiLateReplan3000, 0);
  EXPECT_EQ(Ai_FirstUnit(), nullptr);
  EXPECT_EQ(g_aiNextUnitNumber, 0);
  EXPECT_EQ(g_aiCells, nullptr);
  EXPECT_EQ(g_aiGridWidth, 0);
  EXPECT_EQ(g_aiObjectives, nullptr);
  EXPECT_EQ(g_aiCommander.aiSide, 255);
  for (u8 d : g_aiCommander.axisDirection) EXPECT_EQ(d, 255);
  for (const auto& s : g_aiCommander.support) {
    EXPECT_EQ(s.enabled, 0);
    EXPECT_EQ(s.armed, 0);
    EXPECT_EQ(s.lastFired, -10);
  }
  // The teams let go of their units.
  EXPECT_EQ(g_teams[0][0].aiUnit, nullptr);
}

TEST(Later, TheStandInsAnswerNothing) {
  AiWorld world(30, 21);
  AiUnit* unit = world.AddUnitAt(0, 4, 4, 1);
  EXPECT_FALSE(SAI_CommanderStep(0));
  EXPECT_FALSE(SAI_CommanderStep(1));
  EXPECT_FALSE(SAI_GroupMissionApplies(0, unit));
  EXPECT_EQ(SAI_TargetFor(unit, 1, 0), nullptr);
  unit->routeNode = 12;
  unit->routeNodeNext = 13;
  Ai_ReleaseRoute(unit);
  EXPECT_EQ(unit->routeNode, 65535);
  EXPECT_EQ(unit->routeNodeNext, 65535);
  g_aiListsDirty = 1;
  Ai_UpdateGridOccupancy();
  EXPECT_EQ(g_aiListsDirty, 0);
  const i32 replans = g_aiReplanCalls;
  SAI_Replan();
  SAI_Replan();
  EXPECT_EQ(g_aiReplanCalls, replans + 2);
  g_aiHooks.clear();
  SAI_UpdateSightings();
  EXPECT_EQ(g_aiHooks, "hook SAI_UpdateSightings\n");
}

// No lesson claims a unit yet: the hook records the call and answers false.
TEST(Later, TheBootCampHookClaimsNoUnit) {
  AiWorld world(30, 21);
  world.AddUnitAt(0, 4, 4, 1);
  AiUnit* unit = world.AddUnitAt(0, 5, 4, 1);
  g_battleHooks.clear();
  EXPECT_FALSE(Boot_OnGoalReport(unit));
  EXPECT_FALSE(Boot_OnGoalReport(nullptr));
  EXPECT_EQ(g_battleHooks, "hook Boot_OnGoalReport u1\nhook Boot_OnGoalReport -\n");
  g_battleHooks.clear();
}

// ---------------------------------------------------------------------------
// The import table's two Team values: the enemy teams the team has in sight (its contact
// entries on the other side's players only) and its unit's size class.

TEST(Imports, SightingsAndSizeClassFromWhatTheSimulationKeeps) {
  AiWorld world(30, 21);
  Team* own = world.AddTeam(0, 4, 4, 1);
  Team* friend_ = world.AddTeam(0, 5, 4, 1);
  for (i32 i = 0; i < 3; ++i) world.AddTeam(1, 20, 4 + i, 1);
  AiUnit* unit = world.AddUnit(own);
  const AiSimImports doubled = g_aiSim;
  Ai_UseSimulation();  // the simulation's table, not the double's
  TeamContactEntry enemies[3] = {};
  TeamContactEntry friends[2] = {};
  enemies[0].inSight = 1;
  enemies[2].inSight = 1;
  enemies[1].known = 1;  // known but not in sight: no sighting
  friends[1].inSight = 1;  // own side: never counted
  TeamContactRecord records[2] = {};
  records[0].entries[0] = friends;
  records[0].entries[1] = enemies;
  TeamContactRecord* saved = g_teamContacts[0];
  g_teamContacts[0] = records;
  EXPECT_EQ(g_aiSim.teamSightings(own), 2);
  EXPECT_EQ(g_aiSim.teamSightings(friend_), 0);
  EXPECT_EQ(g_aiSim.teamSightings(nullptr), 0);
  g_teamContacts[0] = saved;
  EXPECT_EQ(g_aiSim.teamSizeClass(own), 3);  // task type 1's
  EXPECT_EQ(unit->sizeClass, 3);
  EXPECT_EQ(g_aiSim.teamSizeClass(friend_), 0);  // no unit
  g_aiSim = doubled;
}

}  // namespace
