// The manoeuvre groups: member operations, the forming of each player's groups, letting
// them go, and the commander profile a battle group gives.
#include "ai/ai_world.h"
#include "core/random.h"
#include "data/battle_forces.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

// The generator's state after n draws from the seed.
i32 SeedAfter(i32 seed, i32 n) {
  const i32 saved = Rand_GetSeed();
  Rand_SetSeed(seed);
  for (i32 i = 0; i < n; ++i) Rand_Next();
  const i32 after = Rand_GetSeed();
  Rand_SetSeed(saved);
  return after;
}

class Groups : public ::testing::Test {
 protected:
  Groups() : world_(60, 30) {
    savedSides_ = g_numSides;
    savedSeed_ = Rand_GetSeed();
    g_numSides = 2;
    SAI_DisbandGroups(true);
    for (i32 p = 0; p < kAiPlayers; ++p) {
      g_aiCommander.profile[p].daring = 0;
      g_aiCommander.forces[p].units = 0;
      g_aiCommander.forces[p].heavyUnits = 0;
    }
  }
  ~Groups() override {
    SAI_DisbandGroups(true);
    g_numSides = savedSides_;
    Rand_SetSeed(savedSeed_);
  }

  AiUnit* Unit(u8 player, u8 taskType, i16 armour = 1) {
    AiUnit* u = world_.AddUnitAt(player, 1 + next_++ % 50, 1, taskType);
    u->firepowerArmour = armour;
    return u;
  }
  // The player's units of the plan, made last first: a new unit heads the list, so the
  // list runs in the plan's order.
  std::vector<AiUnit*> InListOrder(u8 player, const std::vector<std::pair<u8, i16>>& plan) {
    std::vector<AiUnit*> units(plan.size());
    for (size_t i = plan.size(); i-- > 0;) units[i] = Unit(player, plan[i].first, plan[i].second);
    return units;
  }
  static AiGroup* G(i32 p, i32 g) { return &g_aiCommander.groups[p][g]; }
  static std::vector<AiUnit*> Members(i32 p, i32 g) {
    std::vector<AiUnit*> m;
    const AiGroup* group = G(p, g);
    for (i32 i = 0; i < group->memberCount; ++i) m.push_back(group->members[i]);
    return m;
  }
  static void Forces(i32 p, i16 units, i16 heavy) {
    g_aiCommander.forces[p].units = units;
    g_aiCommander.forces[p].heavyUnits = heavy;
  }

  AiWorld world_;
  i32 next_ = 0;
  i32 savedSides_;
  i32 savedSeed_;
};

// ---------------------------------------------------------------------------
// Members

TEST_F(Groups, RemovingTheSecondOfThreeMovesTheThirdDownWithItsRole) {
  AiGroup* g = G(0, 1);
  Ai_GroupResetNumbered(g, 1);
  AiUnit* a = Unit(0, 1);
  AiUnit* b = Unit(0, 1);
  AiUnit* c = Unit(0, 1);
  ASSERT_TRUE(Ai_GroupAddMember(g, a));
  ASSERT_TRUE(Ai_GroupAddMember(g, b));
  ASSERT_TRUE(Ai_GroupAddMember(g, c));
  g->memberRole[0] = 0;
  g->memberRole[1] = 2;
  g->memberRole[2] = 3;

  EXPECT_TRUE(Ai_GroupRemoveMember(g, b));
  EXPECT_EQ(g->memberCount, 2);
  EXPECT_EQ(g->members[0], a);
  EXPECT_EQ(g->members[1], c);
  EXPECT_EQ(g->members[2], nullptr);
  EXPECT_EQ(g->memberRole[0], 0);
  EXPECT_EQ(g->memberRole[1], 3);
  EXPECT_EQ(g->memberRole[2], -1);
  EXPECT_EQ(b->groupIndex, -1);
  EXPECT_EQ(c->groupIndex, 1);

  // Not a member (any more), or none: nothing changes.
  EXPECT_FALSE(Ai_GroupRemoveMember(g, b));
  EXPECT_FALSE(Ai_GroupRemoveMember(g, nullptr));
  EXPECT_EQ(g->memberCount, 2);
  EXPECT_EQ(g->members[1], c);
}

// Classes present: those of the members with good morale, after every change.
TEST_F(Groups, TheClassesPresentFollowEachAdditionAndRemoval) {
  AiGroup* g = G(1, 2);
  Ai_GroupResetNumbered(g, 2);
  AiUnit* foot = Unit(1, 1);     // class 0
  AiUnit* heavy = Unit(1, 11);   // class 1
  AiUnit* shaken = Unit(1, 8);   // class 2, morale not good
  AiUnit* gun = Unit(1, 14);     // class 3
  foot->goodMorale = heavy->goodMorale = gun->goodMorale = 1;
  shaken->goodMorale = 0;
  const auto classes = [g] {
    return std::vector<u8>(std::begin(g->classPresent), std::end(g->classPresent));
  };
  Ai_GroupAddMember(g, heavy);
  EXPECT_EQ(classes(), (std::vector<u8>{0, 1, 0, 0}));
  Ai_GroupAddMember(g, shaken);
  Ai_GroupAddMember(g, foot);
  EXPECT_EQ(classes(), (std::vector<u8>{1, 1, 0, 0}));
  Ai_GroupAddMember(g, gun);
  EXPECT_EQ(classes(), (std::vector<u8>{1, 1, 0, 1}));
  Ai_GroupRemoveMember(g, heavy);
  EXPECT_EQ(classes(), (std::vector<u8>{1, 0, 0, 1}));
  Ai_GroupRemoveMember(g, gun);
  EXPECT_EQ(classes(), (std::vector<u8>{1, 0, 0, 0}));
}

TEST_F(Groups, AGroupTakesFiveMembersAndGivesThemItsNumber) {
  AiGroup* g = G(0, 3);
  Ai_GroupResetNumbered(g, 3);
  std::vector<AiUnit*> units;
  for (i32 i = 0; i < 6; ++i) units.push_back(Unit(0, 1));
  for (i32 i = 0; i < 5; ++i) EXPECT_TRUE(Ai_GroupAddMember(g, units[static_cast<size_t>(i)]));
  EXPECT_FALSE(Ai_GroupAddMember(g, units[5]));
  EXPECT_FALSE(Ai_GroupAddMember(G(0, 2), nullptr));
  EXPECT_EQ(g->memberCount, 5);
  EXPECT_EQ(units[4]->groupIndex, 3);
  EXPECT_EQ(units[5]->groupIndex, -1);
  EXPECT_EQ(g->members[4], units[4]);
}

struct MissionCase {
  const char* name;
  i32 mission;
  i32 tileX, tileY;  // -1: an unset location
  bool taken;
};
void PrintTo(const MissionCase& c, std::ostream* os) { *os << c.name; }

class GroupMission : public Groups, public ::testing::WithParamInterface<MissionCase> {};

// The map is 60 x 30 tiles.
TEST_P(GroupMission, IsSetOnlyForAMissionOfZeroToEightAtATileOfTheMap) {
  const MissionCase& c = GetParam();
  AiGroup* g = G(0, 1);
  AiLocation old = AiWorld::CellCentre(1, 1);
  ASSERT_TRUE(Ai_GroupSetMissionAt(g, 2, &old));
  g->replan = 1;

  AiLocation place;
  Ai_LocationInit(&place);
  if (c.tileX >= 0) Ai_LocationInitTile(&place, c.tileX, c.tileY, 5, nullptr);
  if (c.tileX >= 60) place.tileX = c.tileX;  // a tile past the map's edge
  EXPECT_EQ(Ai_GroupSetMissionAt(g, c.mission, &place), c.taken);
  EXPECT_EQ(g->replan, 0);
  if (c.taken) {
    ASSERT_NE(g->target, nullptr);
    EXPECT_NE(g->target, &place);
    EXPECT_TRUE(Ai_SamePlace(g->target, &place));
    EXPECT_EQ(g->mission, c.mission);
  } else {
    EXPECT_EQ(g->target, nullptr);
    EXPECT_EQ(g->mission, -1);
  }
  Ai_GroupClearMission(g);
}

const MissionCase kMissionCases[] = {
    {"mission 0", 0, 10, 10, true},
    {"mission 8 at the last tile", 8, 59, 29, true},
    {"mission 9", 9, 10, 10, false},
    {"mission -1", -1, 10, 10, false},
    {"an unset place", 4, -1, -1, false},
    {"a tile past the edge", 4, 60, 10, false},
};
INSTANTIATE_TEST_SUITE_P(Places, GroupMission, ::testing::ValuesIn(kMissionCases));

TEST_F(Groups, ClearingAMissionFreesItsTargetAndRoute) {
  AiGroup* g = G(1, 2);
  AiLocation at = AiWorld::CellCentre(4, 4);
  ASSERT_TRUE(Ai_GroupSetMissionAt(g, 5, &at));
  g->replan = 1;
  g->route = Ai_NewLocationCopy(&at);
  g->route->next = Ai_NewLocationCopy(&at);
  g->routeNext = g->route->next;
  Ai_GroupClearMission(g);
  EXPECT_EQ(g->mission, -1);
  EXPECT_EQ(g->replan, 0);
  EXPECT_EQ(g->target, nullptr);
  EXPECT_EQ(g->route, nullptr);
  EXPECT_EQ(g->routeNext, nullptr);
}

TEST_F(Groups, ConstructionOverLeftoverBytesLeavesAnEmptyUnnumberedGroup) {
  auto raw = std::make_unique<unsigned char[]>(sizeof(AiGroup));
  std::memset(raw.get(), 0xA5, sizeof(AiGroup));
  AiGroup* g = reinterpret_cast<AiGroup*>(raw.get());
  Ai_GroupConstruct(g);
  EXPECT_EQ(g->number, -1);
  EXPECT_EQ(g->memberCount, 0);
  for (i32 i = 0; i < kAiGroups; ++i) {
    EXPECT_EQ(g->members[i], nullptr);
    EXPECT_EQ(g->memberRole[i], -1);
  }
  for (i32 k = 0; k < 4; ++k) EXPECT_EQ(g->classPresent[k], 0);
  EXPECT_EQ(g->anchor.cellX, -1);
  EXPECT_EQ(g->anchor.next, nullptr);
  EXPECT_EQ(g->centre.tileIndex, -1);
  EXPECT_EQ(g->mission, -1);
  EXPECT_EQ(g->target, nullptr);
  EXPECT_EQ(g->route, nullptr);
  EXPECT_EQ(g->routeNext, nullptr);
  EXPECT_EQ(g->stepTarget, nullptr);
  EXPECT_EQ(g->reserve, 0);
  AiLocation at = AiWorld::CellCentre(2, 2);
  ASSERT_TRUE(Ai_GroupSetMissionAt(g, 1, &at));
  Ai_GroupDestroy(g);
  EXPECT_EQ(g->target, nullptr);
}

// ---------------------------------------------------------------------------
// Forming

using Planned = std::pair<u8, i16>;  // task type, firepowerArmour
struct FormCase {
  const char* name;
  std::vector<Planned> units;  // player 0's, in list order
  i16 counted;                 // the force count's units
  i16 heavy;
  std::vector<i32> groups[5];  // indices into units, in join order
};
void PrintTo(const FormCase& c, std::ostream* os) { *os << c.name; }

class Formation : public Groups, public ::testing::WithParamInterface<FormCase> {};

// Dealt by class (daring 0: the draw plus 0 is never negative).
TEST_P(Formation, DealsEachPlayersUnitsByTheSteps) {
  const FormCase& c = GetParam();
  const std::vector<AiUnit*> units = InListOrder(0, c.units);
  Forces(0, c.counted, c.heavy);
  g_aiCommander.reserveCommitted[0] = 1;
  g_aiCommander.groupsRole7[0] = 2;
  g_aiCommander.groupsRole10[0] = 1;
  g_aiCommander.groupsRole11[0] = 1;
  SAI_FormGroups();
  for (i32 g = 0; g < 5; ++g) {
    std::vector<AiUnit*> want;
    for (const i32 i : c.groups[g]) want.push_back(units[static_cast<size_t>(i)]);
    EXPECT_EQ(Members(0, g), want) << "group " << g;
    EXPECT_EQ(G(0, g)->number, g);
    for (AiUnit* u : want) EXPECT_EQ(u->groupIndex, g);
  }
  for (size_t i = 0; i < units.size(); ++i) {
    const bool inZero = units[i]->groupIndex == 0;
    EXPECT_EQ((units[i]->flags & AIU_RESERVE) != 0, inZero) << "unit " << i;
  }
  EXPECT_EQ(g_aiCommander.reserveCommitted[0], 0);
  EXPECT_EQ(g_aiCommander.groupsRole7[0], 0);
  EXPECT_EQ(g_aiCommander.groupsRole10[0], 0);
  EXPECT_EQ(g_aiCommander.groupsRole11[0], 0);
}

// Mover classes: task types 0..7 and 17 foot (0); 11..13 and 19 class 1; 8..10, 18 and
// 20 class 2; 14..16 class 3.
const FormCase kFormCases[] = {
    // n 1, c0 0, c4 0: foot types stay out of groups 0 and 4; class 0 strongest first,
    // the later of equals first.
    {"four foot units form one dealt group",
     {{1, 5}, {2, 9}, {6, 9}, {0, 2}}, 4, 0, {{}, {2, 1, 0, 3}, {}, {}, {}}},
    // Group 4 takes guns and fire units by type, whatever the force's size, three at most.
    {"support types go to group four, three at most",
     {{7, 1}, {14, 1}, {15, 1}, {16, 1}}, 4, 0, {{}, {0}, {}, {}, {3, 2, 1}}},
    {"only support types go to group four in a small force",
     {{20, 1}, {7, 1}, {3, 4}, {9, 6}}, 4, 0, {{}, {3, 2}, {}, {}, {1, 0}}},
    // U 12, H 2: n 3, c0 2, c4 2. Heavy: 19 (50, the later of two 50s) to 1, 18 to 2, the
    // 17 is left. Group 0: the 9, then the first of the two weakest 2s. Group 4: the 16
    // and, as c4 allows a second, the 6. Rest 6, total 8 with the two heavy: quotas 3, 3,
    // 2. Dealt: the 11 (class 1) to 1; then class 0 strongest first: 17 (30) to 2, 2 (10)
    // to 3, 1 (7) to 1, 1 (5) to 2, 0 (3) to 3.
    {"a force of twelve",
     {{17, 30}, {18, 50}, {19, 50}, {9, 20}, {2, 10}, {2, 10}, {1, 5}, {16, 40}, {6, 8},
      {0, 3}, {11, 60}, {1, 7}},
     12, 2, {{3, 4}, {2, 10, 11}, {1, 0, 6}, {5, 9}, {7, 8}}},
    // U 20: n 3, c0 2, c4 3; rest 20 - 2 - 3 = 15 fills the three groups, one unit each.
    {"a rest of five a group is dealt",
     {{1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}},
     20, 0, {{0, 1}, {7}, {6}, {5}, {2, 3, 4}}},
    // U 21: rest 16 is more than the groups hold: nothing is dealt.
    {"a rest past five a group is not dealt",
     {{1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}},
     21, 0, {{0, 1}, {}, {}, {}, {2, 3, 4}}},
    // H 3 with one heavy unit: the heavy step ends when none is left. n 3, quotas 1, 1,
    // 1 with the heavy unit counted: group 1 is full and passed over.
    {"fewer heavy units than counted",
     {{18, 5}, {1, 1}, {1, 2}}, 3, 3, {{}, {0}, {2}, {1}, {}}},
};
INSTANTIATE_TEST_SUITE_P(Forces, Formation, ::testing::ValuesIn(kFormCases));

TEST_F(Groups, DealingByClassDrawsOncePerSlot) {
  Unit(0, 1);
  Unit(1, 1);
  Forces(0, 1, 0);
  Forces(1, 1, 0);
  Rand_SetSeed(77);
  SAI_FormGroups();
  EXPECT_EQ(Rand_GetSeed(), SeedAfter(77, 2));
}

// The other side's units and another player's never join a player's groups; a side with
// three slots has groups for each of them.
TEST_F(Groups, EverySlotBelowTheNumberOfPlayersFormsFromItsOwnUnits) {
  g_numSides = 3;
  g_aiSim.playerToSide = [](i8 player) -> i8 { return player < 0 ? -1 : player % 2; };
  AiUnit* a = Unit(0, 1);
  AiUnit* b = Unit(2, 8);
  AiUnit* c = Unit(1, 1);
  AiUnit* d = Unit(0, 1);
  Forces(0, 2, 0);
  Forces(1, 1, 0);
  Forces(2, 1, 0);
  SAI_FormGroups();
  // The list runs newest first: d, c, b, a; of two equals the later goes first.
  EXPECT_EQ(Members(0, 1), (std::vector<AiUnit*>{a, d}));
  EXPECT_EQ(Members(1, 1), (std::vector<AiUnit*>{c}));
  EXPECT_EQ(Members(2, 1), (std::vector<AiUnit*>{b}));
  EXPECT_EQ(G(2, 4)->number, 4);
  EXPECT_EQ(G(3, 0)->number, -1);
}

TEST_F(Groups, SlotsFromTheNumberOfPlayersOnHaveNoGroups) {
  AiUnit* b = Unit(2, 8);
  Forces(2, 1, 0);
  SAI_FormGroups();
  EXPECT_EQ(b->groupIndex, -1);
  EXPECT_EQ(G(2, 1)->number, -1);
  EXPECT_EQ(G(2, 1)->memberCount, 0);
}

// Filled in order (daring -5: the draw plus -5 is always negative): the strongest of
// classes 1, 2, 3 first, then at random, each group to its quota before the next.
TEST_F(Groups, FillingInOrderTakesClassesThenTheRestAtRandom) {
  g_aiCommander.profile[0].daring = -5;
  const std::vector<Planned> plan = {
      {17, 30}, {18, 50}, {19, 50}, {9, 20}, {2, 10}, {2, 10},
      {1, 5},   {16, 40}, {6, 8},   {0, 3},  {11, 60}, {1, 7}};
  for (i32 seed : {1, 2, 3, 1234, 29999}) {
    SCOPED_TRACE(seed);
    SAI_DisbandGroups(false);
    const std::vector<AiUnit*> u = InListOrder(0, plan);
    Forces(0, 12, 2);
    // The draws: one for the way of filling, then one for each of the five random picks
    // (the 11 is taken by its class), then player 1's one. Picks come from the units
    // left, in list order.
    Rand_SetSeed(seed);
    Rand_Next();
    std::vector<AiUnit*> left = {u[0], u[5], u[6], u[9], u[11]};
    std::vector<AiUnit*> picked;
    for (i32 remaining = 5; remaining >= 1; --remaining) {
      const size_t r = static_cast<size_t>(Rand_Next() % remaining);
      picked.push_back(left[r]);
      left.erase(left.begin() + static_cast<std::ptrdiff_t>(r));
    }
    Rand_SetSeed(seed);
    SAI_FormGroups();
    EXPECT_EQ(Rand_GetSeed(), SeedAfter(seed, 7));
    EXPECT_EQ(Members(0, 0), (std::vector<AiUnit*>{u[3], u[4]}));
    EXPECT_EQ(Members(0, 1), (std::vector<AiUnit*>{u[2], u[10], picked[0]}));
    EXPECT_EQ(Members(0, 2), (std::vector<AiUnit*>{u[1], picked[1], picked[2]}));
    EXPECT_EQ(Members(0, 3), (std::vector<AiUnit*>{picked[3], picked[4]}));
    EXPECT_EQ(Members(0, 4), (std::vector<AiUnit*>{u[7], u[8]}));
    for (AiUnit* unit : u) Ai_DeleteUnit(unit);
  }
}

// The force count may name more units than are left to place: a pick past the last draws
// all the same and ends the filling.
TEST_F(Groups, ARandomPickThatFindsNoUnitStillDraws) {
  g_aiCommander.profile[0].daring = -5;
  AiUnit* only = Unit(0, 1);
  Forces(0, 4, 0);  // n 1, nothing for groups 0 and 4, quota 4
  i32 found = 0;
  for (i32 seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE(seed);
    SAI_DisbandGroups(false);
    Rand_SetSeed(seed);
    Rand_Next();
    const bool first = Rand_Next() % 4 == 0;  // the only unit is the first left
    Rand_SetSeed(seed);
    SAI_FormGroups();
    // Found: a second pick among three finds none. Not found: the filling ends there.
    // Player 1 draws once after.
    EXPECT_EQ(Rand_GetSeed(), SeedAfter(seed, first ? 4 : 3));
    EXPECT_EQ(only->groupIndex, first ? 1 : -1);
    found += first ? 1 : 0;
  }
  EXPECT_GT(found, 0);
  EXPECT_LT(found, 40);
}

// ---------------------------------------------------------------------------
// Letting go

// In a battle of three players slot 2 is on side 0: its unit leaves slot 2's group, and
// slot 0's group of the same number keeps its own.
TEST_F(Groups, AUnitLeavesTheGroupOfItsPlayerSlot) {
  g_numSides = 3;
  AiUnit* two = Unit(2, 1);
  AiUnit* zero = Unit(0, 1);
  ASSERT_EQ(two->side, 0);
  Ai_GroupResetNumbered(G(2, 1), 1);
  Ai_GroupResetNumbered(G(0, 1), 1);
  ASSERT_TRUE(Ai_GroupAddMember(G(2, 1), two));
  ASSERT_TRUE(Ai_GroupAddMember(G(0, 1), zero));
  SAI_LeaveGroup(two);
  EXPECT_EQ(G(2, 1)->memberCount, 0);
  EXPECT_EQ(G(2, 1)->members[0], nullptr);
  EXPECT_EQ(two->groupIndex, -1);
  EXPECT_EQ(Members(0, 1), (std::vector<AiUnit*>{zero}));

  // A deleted unit is let go of the same way.
  ASSERT_TRUE(Ai_GroupAddMember(G(2, 1), two));
  Ai_DeleteUnit(two);
  EXPECT_EQ(G(2, 1)->memberCount, 0);
  EXPECT_EQ(G(2, 1)->members[0], nullptr);
  Ai_DeleteUnit(zero);
  EXPECT_EQ(G(0, 1)->memberCount, 0);
}

TEST_F(Groups, DisbandingRemovesTheMembersAndClearsTheCounters) {
  AiUnit* a = Unit(0, 1);
  AiUnit* b = Unit(0, 1);
  AiUnit* c = Unit(1, 1);
  Ai_GroupResetNumbered(G(0, 2), 2);
  Ai_GroupResetNumbered(G(1, 4), 4);
  Ai_GroupAddMember(G(0, 2), a);
  Ai_GroupAddMember(G(0, 2), b);
  Ai_GroupAddMember(G(1, 4), c);
  AiLocation at = AiWorld::CellCentre(1, 1);
  Ai_GroupSetMissionAt(G(1, 4), 3, &at);
  G(1, 4)->reserve = 1;
  g_aiCommander.reserveCommitted[1] = 1;
  g_aiCommander.groupsRole10[0] = 2;
  SAI_DisbandGroups(false);
  EXPECT_EQ(a->groupIndex, -1);
  EXPECT_EQ(b->groupIndex, -1);
  EXPECT_EQ(c->groupIndex, -1);
  for (i32 p = 0; p < 2; ++p) {
    for (i32 g = 0; g < 5; ++g) {
      EXPECT_EQ(G(p, g)->memberCount, 0);
      EXPECT_EQ(G(p, g)->members[0], nullptr);
      EXPECT_EQ(G(p, g)->number, -1);
    }
  }
  EXPECT_EQ(G(1, 4)->target, nullptr);
  EXPECT_EQ(G(1, 4)->mission, -1);
  EXPECT_EQ(G(1, 4)->reserve, 0);
  EXPECT_EQ(g_aiCommander.reserveCommitted[1], 0);
  EXPECT_EQ(g_aiCommander.groupsRole10[0], 0);
}

// Once a removal fails no more are tried, in any group; every group is emptied all the same.
TEST_F(Groups, DisbandingStopsRemovingAfterAFailedRemoval) {
  AiUnit* a = Unit(0, 1);
  Ai_GroupResetNumbered(G(0, 3), 3);
  Ai_GroupAddMember(G(0, 3), a);
  G(0, 1)->memberCount = 1;  // a count with no member behind it
  SAI_DisbandGroups(false);
  EXPECT_EQ(a->groupIndex, 3);
  EXPECT_EQ(G(0, 3)->memberCount, 0);
  EXPECT_EQ(G(0, 3)->members[0], nullptr);
  EXPECT_EQ(G(0, 1)->memberCount, 0);
  a->groupIndex = -1;
}

// After the units are deleted the groups may still hold their addresses: emptying them
// reads none (the sanitiser would report a freed one), in every slot.
TEST_F(Groups, DisbandingAfterTheUnitsWentTouchesNoUnit) {
  auto* gone = new AiUnit{};
  gone->groupIndex = 2;
  AiGroup* g = G(0, 2);
  Ai_GroupResetNumbered(g, 2);
  g->members[0] = gone;
  g->memberCount = 1;
  AiGroup* far = G(7, 0);
  far->members[0] = gone;
  far->memberCount = 1;
  g_aiCommander.groupsRole11[7] = 1;
  g_aiCommander.groupsRole7[0] = 1;
  delete gone;
  SAI_DisbandGroups(true);
  EXPECT_EQ(g->memberCount, 0);
  EXPECT_EQ(g->members[0], nullptr);
  EXPECT_EQ(g->number, -1);
  EXPECT_EQ(far->memberCount, 0);
  EXPECT_EQ(far->members[0], nullptr);
  EXPECT_EQ(g_aiCommander.groupsRole11[7], 0);
  EXPECT_EQ(g_aiCommander.groupsRole7[0], 0);
}

// ---------------------------------------------------------------------------
// Carriers

// A carrier of room 10 with 3 soldiers of its own and 4 mounted: 3 more fit, 4 do not; a
// team with no vehicle carries nobody.
TEST_F(Groups, ACarrierHasRoomForWhatItsVehicleHoldsBesideItsOwnAndMounted) {
  std::vector<Vehicle> vehicles(1, Vehicle{});
  vehicles[0].crewCapacity = 10;
  Vehicle* savedVehicles = g_vehicles[0];
  const u8 savedCount = g_vehicleCount[0];
  g_vehicles[0] = vehicles.data();
  g_vehicleCount[0] = 1;
  Team* carrier = world_.AddTeam(0, 5, 5, 8, 22);
  carrier->vehicle = 0;
  carrier->memberCount = 3;
  carrier->passengerCount = 4;
  Team* passenger = world_.AddTeam(0, 6, 5, 1);
  for (const auto& [soldiers, fits] : {std::pair{3, true}, std::pair{4, false}, std::pair{0, true}}) {
    passenger->memberCount = static_cast<i16>(soldiers);
    EXPECT_EQ(Ai_CarrierHasRoom(carrier, passenger), fits) << soldiers << " soldiers";
  }
  passenger->memberCount = 3;
  carrier->vehicle = 255;
  EXPECT_FALSE(Ai_CarrierHasRoom(carrier, passenger));
  carrier->vehicle = 0;

  Team other{};
  EXPECT_EQ(Ai_FreePassengerSlot(carrier), 0);
  carrier->passengers[0] = &other;
  carrier->passengers[1] = &other;
  EXPECT_EQ(Ai_FreePassengerSlot(carrier), 2);
  carrier->passengers[2] = carrier->passengers[3] = &other;
  EXPECT_EQ(Ai_FreePassengerSlot(carrier), -1);
  for (Team*& p : carrier->passengers) p = nullptr;
  g_vehicles[0] = savedVehicles;
  g_vehicleCount[0] = savedCount;
}

// ---------------------------------------------------------------------------
// The profile

class Profile : public Groups {
 public:
  Profile() {
    // Bytes lowest first: an unused one, tempo, boldness, daring.
    groups_[0].side = 0;
    groups_[0].commander.word = 0x05040302;
    groups_[1].side = 1;
    groups_[1].commander.word = 0x7F80FF01;
    groups_[2].side = 0;
    groups_[2].commander.word = 0xFC0B1E07;
    // Side 0's roster names battle group 2, side 1's group 1.
    rosters_.playerRoster[0] = rosters_.AddRoster(2, 0, 0, 0);
    rosters_.playerRoster[1] = rosters_.AddRoster(1, 0, 0, 0);
  }
  static void Preset(i32 slot) {
    CommanderProfile& p = g_aiCommander.profile[slot];
    p.tempo = 7;
    p.boldness = 8;
    p.daring = 9;
  }

  battle_forces_test::Forces forces_{3};
  BattleGroup* groups_ = forces_.groups.data();
  RosterSet& rosters_ = forces_.rosters;
};

TEST_F(Profile, TakesTheCommanderBytesOfTheBattleGroupItsSidesRosterNames) {
  ASSERT_EQ(rosters_.playerRoster[0], 0);
  ASSERT_EQ(rosters_.playerRoster[1], 1);
  Ai_FillProfile(0);
  EXPECT_EQ(g_aiCommander.profile[0].tempo, 30);
  EXPECT_EQ(g_aiCommander.profile[0].boldness, 11);
  EXPECT_EQ(g_aiCommander.profile[0].daring, -4);
  Ai_FillProfile(1);
  EXPECT_EQ(g_aiCommander.profile[1].tempo, 255);
  EXPECT_EQ(g_aiCommander.profile[1].boldness, -128);
  EXPECT_EQ(g_aiCommander.profile[1].daring, 127);
}

// A missing link keeps the bytes as they were; the eighteen draws are made all the same.
TEST_F(Profile, KeepsItsBytesWithoutABattleGroupAndStillDrawsEighteen) {
  const struct {
    const char* what;
    void (*breakIt)(Profile*);
  } cases[] = {
      {"no battle", [](Profile*) { g_battle = nullptr; }},
      {"no roster set", [](Profile* t) { t->forces_.battle->rosters = nullptr; }},
      {"no roster for the side", [](Profile* t) { t->rosters_.playerRoster[0] = -1; }},
      {"a roster past the set", [](Profile* t) { t->rosters_.playerRoster[0] = 5; }},
      {"a battle group past the table", [](Profile* t) { t->rosters_.at(0)->battleGroup = 3; }},
      {"no battle groups", [](Profile*) { g_battleGroups = nullptr; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.breakIt(this);
    Preset(0);
    Rand_SetSeed(500);
    Ai_FillProfile(0);
    EXPECT_EQ(Rand_GetSeed(), SeedAfter(500, 18));
    EXPECT_EQ(g_aiCommander.profile[0].tempo, 7);
    EXPECT_EQ(g_aiCommander.profile[0].boldness, 8);
    EXPECT_EQ(g_aiCommander.profile[0].daring, 9);
    g_battle = forces_.battle.get();
    forces_.battle->rosters = &rosters_;
    rosters_.playerRoster[0] = 0;
    rosters_.at(0)->battleGroup = 2;
    g_battleGroups = groups_;
  }
  Rand_SetSeed(500);
  Ai_FillProfile(kAiPlayers);
  EXPECT_EQ(Rand_GetSeed(), 500);
}

enum class Open { Always, Never, Sometimes };
struct AvailabilityCase {
  const char* name;
  i8 daring;
  std::vector<i32> codes;
  Open open;
};
void PrintTo(const AvailabilityCase& c, std::ostream* os) { *os << c.name; }

class Availability : public Profile, public ::testing::WithParamInterface<AvailabilityCase> {};

// base + daring as a signed byte against a draw mod 10; bases 16 (0, 8), 12 (1, 2, 9..11),
// 8 (3..5, 12..14), 4 (6, 7, 15..17).
TEST_P(Availability, FollowsTheBaseOfEachOperationAndTheDaring) {
  const AvailabilityCase& c = GetParam();
  g_battle = nullptr;
  Rand_SetSeed(4242);
  i32 open[kAiOperations] = {};
  constexpr i32 kRuns = 300;
  for (i32 run = 0; run < kRuns; ++run) {
    g_aiCommander.profile[0].daring = c.daring;
    Ai_FillProfile(0);
    for (i32 code = 0; code < kAiOperations; ++code) open[code] += g_aiCommander.profile[0].operationAvailable[code];
  }
  for (const i32 code : c.codes) {
    SCOPED_TRACE(code);
    switch (c.open) {
      case Open::Always:
        EXPECT_EQ(open[code], kRuns);
        break;
      case Open::Never:
        EXPECT_EQ(open[code], 0);
        break;
      case Open::Sometimes:
        EXPECT_GT(open[code], 0);
        EXPECT_LT(open[code], kRuns);
        break;
    }
  }
}

const AvailabilityCase kAvailabilityCases[] = {
    {"daring 0: bases 16 and 12 always", 0, {0, 1, 2, 8, 9, 10, 11}, Open::Always},
    {"daring 0: bases 8 and 4 by chance", 0, {3, 4, 5, 12, 13, 14, 6, 7, 15, 16, 17}, Open::Sometimes},
    {"daring -4: base 4 never", -4, {6, 7, 15, 16, 17}, Open::Never},
    {"daring -4: base 16 always", -4, {0, 8}, Open::Always},
    {"daring -4: bases 12 and 8 by chance", -4, {1, 2, 9, 10, 11, 3, 4, 5, 12, 13, 14}, Open::Sometimes},
    {"daring -16: nothing", -16, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17}, Open::Never},
    // 4 + 120 = 124 still fits a signed byte; 8 + 120 = 128 wraps to -128.
    {"daring 120: base 4 always", 120, {6, 7, 15, 16, 17}, Open::Always},
    {"daring 120: the others wrap and never", 120, {0, 1, 2, 3, 4, 5, 8, 9, 10, 11, 12, 13, 14}, Open::Never},
};
INSTANTIATE_TEST_SUITE_P(Operations, Availability, ::testing::ValuesIn(kAvailabilityCases));

// With daring 0 a base-8 operation is open 8 times in 10, a base-4 one 4 in 10.
TEST_F(Profile, ChancesOfBasesEightAndFourWithDaringZero) {
  g_battle = nullptr;
  Rand_SetSeed(99);
  i32 base8 = 0, base4 = 0;
  constexpr i32 kRuns = 1000;
  for (i32 run = 0; run < kRuns; ++run) {
    g_aiCommander.profile[0].daring = 0;
    Ai_FillProfile(0);
    base8 += g_aiCommander.profile[0].operationAvailable[3];
    base4 += g_aiCommander.profile[0].operationAvailable[15];
  }
  EXPECT_NEAR(base8, 800, 60);
  EXPECT_NEAR(base4, 400, 60);
}

}  // namespace
