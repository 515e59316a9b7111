// Group roles and their conversion into missions, anchors and targets on a small zone map,
// re-planning, the reserve's commitment, the re-choice of an operation and the cease-fire
// answer.
#include "ai/ai_world.h"

#include "core/random.h"
#include "data/data.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

// A seed from which the next Rand_Next() mod `mod` is `want`.
i32 SeedDrawing(i32 mod, i32 want) {
  for (i32 seed = 1;; ++seed) {
    Rand_SetSeed(seed);
    if (Rand_Next() % mod == want) {
      Rand_SetSeed(seed);
      return seed;
    }
  }
}

// A seed from which the next two draws mod `mod` are a and b.
i32 SeedDrawingTwo(i32 mod, i32 a, i32 b) {
  for (i32 seed = 1;; ++seed) {
    Rand_SetSeed(seed);
    const i32 first = Rand_Next() % mod;
    if (first == a && Rand_Next() % mod == b) {
      Rand_SetSeed(seed);
      return seed;
    }
  }
}

// The commander as the battle leaves it, groups numbered and empty, no mission.
class GroupPlans : public ::testing::Test {
 protected:
  GroupPlans() : world_(30, 21), battle_(std::make_unique<Battle>()) {}
  void SetUp() override {
    saved_ = g_battle;
    g_battle = battle_.get();
    g_sectorForces = SectorForceTable{};
    AiCommander& c = g_aiCommander;
    c.aiSide = 0;
    c.enemySide = 1;
    for (i32 p = 0; p < 2; ++p) {
      c.posture[p] = c.startPosture[p] = 2;
      c.operation[p] = 255;
      c.profile[p].tempo = 0;
      c.reserveCommitted[p] = 0;
      for (i32 g = 0; g < kAiGroups; ++g) {
        AiGroup& group = c.groups[p][g];
        group.number = static_cast<i8>(g);
        group.memberCount = 0;
        for (AiUnit*& m : group.members) m = nullptr;
        for (u8& k : group.classPresent) k = 0;
        group.mission = -1;
        group.replan = 0;
        group.reserve = 0;
        group.activeMission = -1;
        Ai_LocationInit(&group.anchor);
        Ai_LocationInit(&group.centre);
      }
    }
  }
  void TearDown() override {
    // The members are the world's units, gone with it.
    for (auto& groups : g_aiCommander.groups)
      for (AiGroup& group : groups) {
        group.memberCount = 0;
        for (AiUnit*& m : group.members) m = nullptr;
        Ai_GroupClearMission(&group);
      }
    g_sectorForces = SectorForceTable{};
    g_battle = saved_;
  }
  AiGroup& Group(i32 p, i32 g) { return g_aiCommander.groups[p][g]; }
  // A steady member of the player in the group.
  AiUnit* AddMember(i32 p, i32 g, u8 goodMorale = 1) {
    AiUnit* unit = world_.AddUnitAt(static_cast<u8>(p), 4 + g, 4 + p, 1);
    unit->goodMorale = goodMorale;
    AiGroup& group = Group(p, g);
    group.members[group.memberCount++] = unit;
    return unit;
  }
  void SetMissions(i32 p, const std::vector<i32>& missions, const std::vector<i32>& reserve) {
    for (i32 g = 0; g < kAiGroups; ++g) {
      Group(p, g).mission = static_cast<i8>(missions[static_cast<size_t>(g)]);
      Group(p, g).reserve = static_cast<u8>(reserve[static_cast<size_t>(g)]);
    }
  }
  std::vector<i32> Missions(i32 p) {
    std::vector<i32> m;
    for (i32 g = 0; g < kAiGroups; ++g) m.push_back(Group(p, g).mission);
    return m;
  }
  std::vector<i32> Reserves(i32 p) {
    std::vector<i32> r;
    for (i32 g = 0; g < kAiGroups; ++g) r.push_back(Group(p, g).reserve);
    return r;
  }

  AiWorld world_;
  std::unique_ptr<Battle> battle_;
  Battle* saved_ = nullptr;
};

// ---------------------------------------------------------------------------
// Role templates: v = draw mod 4 + tempo as a signed byte; the computer's own player reads
// the template one step further toward reserves.

struct RolesCase {
  const char* name;
  bool computer;
  u8 tempo;
  i32 draw;  // Rand_Next() mod 4
  char tpl;
};
void PrintTo(const RolesCase& c, std::ostream* os) { *os << c.name; }

class GroupRoles : public GroupPlans, public ::testing::WithParamInterface<RolesCase> {};

struct Template {
  std::vector<i32> roles;
  i32 role7, role10, role11;
};
Template TemplateOf(char t) {
  switch (t) {
    case 'A': return {{10, 11, 11, 11, 3}, 0, 1, 3};
    case 'B': return {{7, 11, 11, 10, 3}, 1, 1, 2};
    case 'C': return {{7, 11, 10, 11, 3}, 1, 1, 2};
    case 'D': return {{7, 10, 11, 11, 3}, 1, 1, 2};
    case 'E': return {{7, 11, 10, 10, 3}, 1, 2, 1};
    case 'F': return {{7, 10, 11, 10, 3}, 1, 2, 1};
    case 'G': return {{7, 10, 10, 11, 3}, 1, 2, 1};
    case 'X': return {{7, 10, 7, 7, 3}, 3, 1, 0};  // no table's: one 10 and no 11
    default: return {{7, 10, 10, 10, 3}, 1, 3, 0};
  }
}

TEST_P(GroupRoles, TemplateByDrawAndTempo) {
  const RolesCase& c = GetParam();
  const i32 p = 1;
  g_aiCommander.aiSide = c.computer ? 1 : 0;
  g_aiCommander.profile[p].tempo = c.tempo;
  SeedDrawing(4, c.draw);
  Rand_Next();
  const i32 afterOneDraw = Rand_GetSeed();
  SeedDrawing(4, c.draw);
  SAI_AssignGroupRoles(p);
  EXPECT_EQ(Rand_GetSeed(), afterOneDraw);
  const Template t = TemplateOf(c.tpl);
  EXPECT_EQ(Missions(p), t.roles);
  std::vector<i32> reserve;
  for (i32 r : t.roles) reserve.push_back(r == 11 ? 1 : 0);
  EXPECT_EQ(Reserves(p), reserve);
  EXPECT_EQ(g_aiCommander.groupsRole7[p], t.role7);
  EXPECT_EQ(g_aiCommander.groupsRole10[p], t.role10);
  EXPECT_EQ(g_aiCommander.groupsRole11[p], t.role11);
  // The other player's groups are not touched.
  EXPECT_EQ(Missions(0), std::vector<i32>(5, -1));
}

INSTANTIATE_TEST_SUITE_P(
    GroupPlans, GroupRoles,
    ::testing::Values(
        // Tempo 0: the computer H, H, H, G; another player G, G, G and F for 3.
        RolesCase{"ComputerTempo0Draw0", true, 0, 0, 'H'},
        RolesCase{"ComputerTempo0Draw1", true, 0, 1, 'H'},
        RolesCase{"ComputerTempo0Draw2", true, 0, 2, 'H'},
        RolesCase{"ComputerTempo0Draw3", true, 0, 3, 'G'},
        RolesCase{"OtherTempo0Draw0", false, 0, 0, 'G'},
        RolesCase{"OtherTempo0Draw2", false, 0, 2, 'G'},
        RolesCase{"OtherTempo0Draw3", false, 0, 3, 'F'},
        // The upper rungs: v = tempo + draw.
        RolesCase{"ComputerV9", true, 6, 3, 'A'}, RolesCase{"OtherV9", false, 9, 0, 'A'},
        RolesCase{"ComputerV8", true, 5, 3, 'C'}, RolesCase{"OtherV8", false, 5, 3, 'B'},
        RolesCase{"ComputerV7", true, 7, 0, 'D'}, RolesCase{"OtherV7", false, 7, 0, 'C'},
        RolesCase{"ComputerV6", true, 4, 2, 'E'}, RolesCase{"OtherV6", false, 4, 2, 'D'},
        RolesCase{"ComputerV5", true, 4, 1, 'F'}, RolesCase{"OtherV5", false, 4, 1, 'E'},
        RolesCase{"ComputerV4", true, 4, 0, 'G'}, RolesCase{"OtherV4", false, 4, 0, 'F'},
        // Low tempos are negative bytes: 252 + 1 is -3, 252 + 2 is -2.
        RolesCase{"OtherVMinus3", false, 252, 1, 'H'},
        RolesCase{"OtherVMinus2", false, 252, 2, 'G'},
        RolesCase{"ComputerVMinus2", true, 252, 2, 'H'},
        // 127 + 1 wraps to -128: no eager template.
        RolesCase{"ComputerWrapsNegative", true, 127, 1, 'H'},
        RolesCase{"OtherWrapsNegative", false, 127, 1, 'H'}),
    [](const auto& info) { return std::string(info.param.name); });

// The reserve flag is only ever set: a group that had it keeps it under another role.
TEST_F(GroupPlans, RolesLeaveAnEarlierReserveFlag) {
  Group(0, 1).reserve = 1;
  Group(0, 4).reserve = 1;
  g_aiCommander.profile[0].tempo = 20;  // template A: group 1 gets 11, group 0 gets 10
  SAI_AssignGroupRoles(0);
  EXPECT_EQ(Missions(0), (std::vector<i32>{10, 11, 11, 11, 3}));
  EXPECT_EQ(Reserves(0), (std::vector<i32>{0, 1, 1, 1, 1}));
  g_aiCommander.profile[0].tempo = 240;  // template H: no 11
  SAI_AssignGroupRoles(0);
  EXPECT_EQ(Missions(0), (std::vector<i32>{7, 10, 10, 10, 3}));
  EXPECT_EQ(Reserves(0), (std::vector<i32>{0, 1, 1, 1, 1}));
}

// ---------------------------------------------------------------------------
// The operation's conversion of pool (10) and reserve (11) roles into missions.

struct ConvertCase {
  const char* name;
  char tpl;
  i32 operation;
  std::vector<i32> missions;
  std::vector<i32> reserve;
  i32 role10, role11;
};
void PrintTo(const ConvertCase& c, std::ostream* os) { *os << c.name; }

class RoleConversion : public GroupPlans, public ::testing::WithParamInterface<ConvertCase> {};

TEST_P(RoleConversion, RolesBecomeMissions) {
  const ConvertCase& c = GetParam();
  const Template t = TemplateOf(c.tpl);
  std::vector<i32> reserve;
  for (i32 r : t.roles) reserve.push_back(r == 11 ? 1 : 0);
  SetMissions(0, t.roles, reserve);
  g_aiCommander.groupsRole7[0] = static_cast<u8>(t.role7);
  g_aiCommander.groupsRole10[0] = static_cast<u8>(t.role10);
  g_aiCommander.groupsRole11[0] = static_cast<u8>(t.role11);
  g_aiCommander.operation[0] = static_cast<u8>(c.operation);
  const i32 seed = Rand_GetSeed();
  SAI_MissionsForOperation(0);
  EXPECT_EQ(Missions(0), c.missions);
  EXPECT_EQ(Reserves(0), c.reserve);
  EXPECT_EQ(g_aiCommander.groupsRole7[0], t.role7);
  EXPECT_EQ(g_aiCommander.groupsRole10[0], c.role10);
  EXPECT_EQ(g_aiCommander.groupsRole11[0], c.role11);
  EXPECT_EQ(Rand_GetSeed(), seed);
}

INSTANTIATE_TEST_SUITE_P(
    GroupPlans, RoleConversion,
    ::testing::Values(
        // Plain conversions keep the counters and the reserve flags.
        ConvertCase{"Op0", 'D', 0, {7, 0, 1, 1, 3}, {0, 0, 1, 1, 0}, 1, 2},
        ConvertCase{"Op6", 'H', 6, {7, 0, 0, 0, 3}, {0, 0, 0, 0, 0}, 3, 0},
        ConvertCase{"Op5", 'D', 5, {7, 1, 1, 1, 3}, {0, 0, 1, 1, 0}, 1, 2},
        ConvertCase{"Op7", 'D', 7, {7, 2, 1, 1, 3}, {0, 0, 1, 1, 0}, 1, 2},
        ConvertCase{"Op9", 'G', 9, {7, 4, 4, 0, 3}, {0, 0, 0, 1, 0}, 2, 1},
        ConvertCase{"Op12", 'A', 12, {5, 0, 0, 0, 3}, {0, 1, 1, 1, 0}, 1, 3},
        // One 10: the last reserve (group 3) leads and loses its flag; the counters move.
        ConvertCase{"Op13OnePool", 'D', 13, {7, 5, 0, 8, 3}, {0, 0, 1, 0, 0}, 2, 1},
        ConvertCase{"Op15OnePool", 'D', 15, {7, 5, 0, 4, 3}, {0, 0, 1, 0, 0}, 2, 1},
        ConvertCase{"Op16OnePool", 'B', 16, {7, 0, 0, 5, 3}, {0, 1, 0, 0, 0}, 2, 1},
        ConvertCase{"Op17OnePool", 'C', 17, {7, 0, 4, 4, 3}, {0, 1, 0, 0, 0}, 2, 1},
        ConvertCase{"Op13TemplateA", 'A', 13, {5, 0, 0, 8, 3}, {0, 1, 1, 0, 0}, 2, 2},
        // Operation 14 with one 10: the lead 5, then the former 10 also 5.
        ConvertCase{"Op14OnePoolD", 'D', 14, {7, 5, 0, 5, 3}, {0, 0, 1, 0, 0}, 2, 1},
        ConvertCase{"Op14OnePoolB", 'B', 14, {7, 0, 5, 5, 3}, {0, 1, 0, 0, 0}, 2, 1},
        ConvertCase{"Op14OnePoolC", 'C', 14, {7, 0, 5, 5, 3}, {0, 1, 0, 0, 0}, 2, 1},
        ConvertCase{"Op14TemplateA", 'A', 14, {5, 0, 0, 5, 3}, {0, 1, 1, 0, 0}, 2, 2},
        // Two or more 10s: the last 10 leads, no counter moves.
        ConvertCase{"Op13TwoPools", 'G', 13, {7, 5, 8, 0, 3}, {0, 0, 0, 1, 0}, 2, 1},
        ConvertCase{"Op15ThreePools", 'H', 15, {7, 5, 5, 4, 3}, {0, 0, 0, 0, 0}, 3, 0},
        ConvertCase{"Op16TwoPools", 'E', 16, {7, 0, 5, 0, 3}, {0, 1, 0, 0, 0}, 2, 1},
        // ... except operation 14: every 10 becomes 5 and there is no lead.
        ConvertCase{"Op14TwoPools", 'G', 14, {7, 5, 5, 0, 3}, {0, 0, 0, 1, 0}, 2, 1},
        ConvertCase{"Op14ThreePools", 'H', 14, {7, 5, 5, 5, 3}, {0, 0, 0, 0, 0}, 3, 0},
        // One 10 and no reserve to lead: operation 14 still turns the 10 into 5, the
        // others leave it for the commander to give a mission.
        ConvertCase{"Op14NoReserveToLead", 'X', 14, {7, 5, 7, 7, 3}, {0, 0, 0, 0, 0}, 1, 0},
        ConvertCase{"Op13NoReserveToLead", 'X', 13, {7, 10, 7, 7, 3}, {0, 0, 0, 0, 0}, 1, 0},
        // Past the last operation nothing changes.
        ConvertCase{"Op18", 'D', 18, {7, 10, 11, 11, 3}, {0, 0, 1, 1, 0}, 1, 2}),
    [](const auto& info) { return std::string(info.param.name); });

// A reserve converted to mission 1 keeps its flag; the commitment turns it into 12.
TEST_F(GroupPlans, AReserveGivenAMissionIsStillCommitted) {
  const Template t = TemplateOf('D');
  SetMissions(0, t.roles, {0, 0, 1, 1, 0});
  g_aiCommander.groupsRole7[0] = 1;
  g_aiCommander.groupsRole10[0] = 1;
  g_aiCommander.groupsRole11[0] = 2;
  g_aiCommander.operation[0] = 3;
  SAI_MissionsForOperation(0);
  ASSERT_EQ(Missions(0), (std::vector<i32>{7, 0, 1, 1, 3}));
  SAI_CommitReserves(0);
  EXPECT_EQ(Missions(0), (std::vector<i32>{7, 0, 12, 12, 3}));
  EXPECT_EQ(Reserves(0), (std::vector<i32>(5, 0)));
  EXPECT_EQ(Group(0, 1).replan, 0);
  EXPECT_EQ(Group(0, 2).replan, 1);
  EXPECT_EQ(Group(0, 3).replan, 1);
  EXPECT_EQ(g_aiCommander.groupsRole10[0], 3);
  EXPECT_EQ(g_aiCommander.groupsRole11[0], 0);
  EXPECT_EQ(g_aiCommander.reserveCommitted[0], 1);
}

// A slot that is no side only notes the commitment.
TEST_F(GroupPlans, CommitmentOfAnotherSlotOnlyNotesIt) {
  AiGroup& group = g_aiCommander.groups[2][1];
  group.mission = 11;
  group.reserve = 1;
  g_aiCommander.groupsRole11[2] = 1;
  SAI_CommitReserves(2);
  EXPECT_EQ(g_aiCommander.reserveCommitted[2], 1);
  EXPECT_EQ(group.mission, 11);
  EXPECT_EQ(group.reserve, 1);
  EXPECT_EQ(g_aiCommander.groupsRole11[2], 1);
  group.reserve = 0;
}

// ---------------------------------------------------------------------------
// Re-planning asks groups 0..3 of the computer's player with a steady member, except
// reserves and mission-7 groups; every call is counted.

TEST_F(GroupPlans, ReplanSkipsTheRearReservesAndHoldingGroups) {
  g_aiCommander.aiSide = 1;
  SetMissions(1, {7, 4, 1, 5, 3}, {0, 1, 0, 0, 0});
  SetMissions(0, {4, 4, 4, 4, 4}, {0, 0, 0, 0, 0});
  for (i32 g = 0; g < kAiGroups; ++g) {
    AddMember(1, g, g == 3 ? 0 : 1);
    AddMember(0, g);
  }
  AddMember(1, 2, 0);  // a second, shaken member: one steady one is enough
  const i32 calls = g_aiReplanCalls;
  SAI_Replan();
  EXPECT_EQ(g_aiReplanCalls, calls + 1);
  const u8 expected[kAiGroups] = {0, 0, 1, 0, 0};
  for (i32 g = 0; g < kAiGroups; ++g) {
    EXPECT_EQ(Group(1, g).replan, expected[g]) << "group " << g;
    EXPECT_EQ(Group(0, g).replan, 0) << "player 0 group " << g;
  }
}

TEST_F(GroupPlans, ReplanWithoutAComputerSideOnlyCounts) {
  g_aiCommander.aiSide = 255;
  SetMissions(0, {4, 4, 4, 4, 4}, {0, 0, 0, 0, 0});
  AddMember(0, 1);
  const i32 calls = g_aiReplanCalls;
  SAI_Replan();
  EXPECT_EQ(g_aiReplanCalls, calls + 1);
  EXPECT_EQ(Group(0, 1).replan, 0);
}

// ---------------------------------------------------------------------------
// When the reserve is committed.

class ReserveCommit : public GroupPlans {
 protected:
  void SetUp() override {
    GroupPlans::SetUp();
    g_aiCommander.aiSide = 1;
    g_aiCommander.enemySide = 0;
    g_aiCommander.points.current[1] = 10;
    Counts(20, 20, 10, 10, 10, 10);
    Limit(12000);
  }
  void Counts(i16 startSoldiers, i16 soldiers, i16 startArmour, i16 startSoft, i16 armour,
              i16 soft) {
    ForceCount& s = g_aiCommander.startForces[1];
    ForceCount& f = g_aiCommander.forces[1];
    s.side = f.side = 1;
    s.player = f.player = 1;
    s.soldiers = startSoldiers;
    f.soldiers = soldiers;
    s.firepowerArmour = startArmour;
    s.firepowerSoft = startSoft;
    f.firepowerArmour = armour;
    f.firepowerSoft = soft;
  }
  // The game's setting and the running battle's limit.
  void Limit(i32 limit) {
    world_.gameState().endTimer = limit ? 1 : 0;
    world_.gameState().timerValue = limit;
    Sim().timeLimit = limit;
  }
  // The answer at the clock, and whether it drew a number.
  bool Ask(i32 clock, bool* drew) {
    Sim().clock = clock;
    Rand_SetSeed(777);
    const bool yes = SAI_ShouldCommitReserve(1);
    *drew = Rand_GetSeed() != 777;
    return yes;
  }
  // What the chance draw at seed 777 gives with the tempo.
  static bool ChanceAt777(i32 tempo) {
    Rand_SetSeed(777);
    return Rand_Next() % 100 < (15 - tempo) * 2;
  }
};

// Limit 12000, tempo 0, no losses, the posture kept: T = 12000 x 300 / 1000 = 3600. Not up
// to T, then by chance, and at once when 3000 clock units or fewer are left.
TEST_F(ReserveCommit, NotBeforeTheMomentThenByChanceThenAtOnce) {
  bool drew = false;
  for (i32 clock : {0, 100, 3599, 3600}) {
    EXPECT_FALSE(Ask(clock, &drew)) << clock;
    EXPECT_FALSE(drew) << clock;
  }
  for (i32 clock : {3601, 5000, 8999}) {
    EXPECT_EQ(Ask(clock, &drew), ChanceAt777(0)) << clock;
    EXPECT_TRUE(drew) << clock;
  }
  for (i32 clock : {9000, 11000, 12000}) {
    EXPECT_TRUE(Ask(clock, &drew)) << clock;
    EXPECT_FALSE(drew) << clock;
  }
}

// The chance is (15 - tempo) x 2 in 100: about 30 in 100 at tempo 0, never from 15 on.
TEST_F(ReserveCommit, TheChanceFollowsTheTempo) {
  Sim().clock = 8000;
  Rand_SetSeed(4242);
  i32 yes = 0;
  for (i32 i = 0; i < 1000; ++i) yes += SAI_ShouldCommitReserve(1) ? 1 : 0;
  EXPECT_GT(yes, 230);
  EXPECT_LT(yes, 370);
  g_aiCommander.profile[1].tempo = 15;
  Limit(0);  // 18000 x 675 / 1000 = 12150
  Sim().clock = 12151;
  for (i32 seed = 1; seed <= 200; ++seed) {
    Rand_SetSeed(seed);
    EXPECT_FALSE(SAI_ShouldCommitReserve(1));
  }
}

struct MomentCase {
  const char* name;
  u8 tempo;
  bool postureChanged;
  i16 counts[6];  // start soldiers, soldiers, start armour, start soft, armour, soft
  i32 limit;      // 0: no time limit (18000 counts)
  i64 moment;
};
void PrintTo(const MomentCase& c, std::ostream* os) { *os << c.name; }

class ReserveMoment : public ReserveCommit, public ::testing::WithParamInterface<MomentCase> {};

TEST_P(ReserveMoment, NoneUpToItADrawAfter) {
  const MomentCase& c = GetParam();
  const i16* n = c.counts;
  Counts(n[0], n[1], n[2], n[3], n[4], n[5]);
  Limit(c.limit);
  Sim().timeLimit = 0;  // far from any end
  g_aiCommander.profile[1].tempo = c.tempo;
  if (c.postureChanged) g_aiCommander.posture[1] = 3;
  bool drew = false;
  EXPECT_FALSE(Ask(static_cast<i32>(c.moment), &drew));
  EXPECT_FALSE(drew);
  Ask(static_cast<i32>(c.moment + 1), &drew);
  EXPECT_TRUE(drew);
}

INSTANTIATE_TEST_SUITE_P(
    GroupPlans, ReserveMoment,
    ::testing::Values(
        MomentCase{"Plain", 0, false, {20, 20, 10, 10, 10, 10}, 12000, 3600},
        MomentCase{"NoLimitCounts18000", 0, false, {20, 20, 10, 10, 10, 10}, 0, 5400},
        MomentCase{"Tempo4", 4, false, {20, 20, 10, 10, 10, 10}, 12000, 4800},
        // -100 when the posture moved: 12000 x 200 / 1000.
        MomentCase{"PostureChanged", 0, true, {20, 20, 10, 10, 10, 10}, 12000, 2400},
        // Half the soldiers and half the firepower: loss 50, 25 x 10 off: 12000 x 50 / 1000.
        MomentCase{"HalfLost", 0, false, {20, 10, 10, 10, 5, 5}, 12000, 600},
        // Soldier loss 45, firepower loss 50: loss 47, and 47 / 5 is 9 before the 25.
        MomentCase{"LossInFives", 0, false, {20, 11, 10, 10, 6, 5}, 12000, 900},
        // A slot that started with no soldiers: nothing measurable lost there.
        MomentCase{"NoStartSoldiers", 0, false, {0, 0, 10, 10, 10, 10}, 12000, 3600},
        // 4000000 x 650 passes 2^31; in 64 bits T = 2600000.
        MomentCase{"LongLimit", 14, false, {20, 20, 10, 10, 10, 10}, 4000000, 2600000}),
    [](const auto& info) { return std::string(info.param.name); });

// Through the commander's update, side 1 computer: limit 12000, tempo 0, two like units a
// side and none lost, the posture held at 2 (score -6 + 5 + 2 + 2 - 3 = 0), side 1 holding
// all 10 points. No commitment up to clock 3600; by 9000 at the latest.
TEST_F(GroupPlans, TheCommanderCommitsTheReserveInItsWindow) {
  const i32 savedSides = g_numSides;
  g_numSides = 2;
  AiCommander& c = g_aiCommander;
  c.aiSide = 1;
  c.enemySide = 0;
  c.operation[1] = 9;
  c.profile[1].boldness = -6;
  c.phase = c.lastPhase = 0;
  c.points.startTotal = 10;
  c.points.current[1] = 10;
  c.points.current[0] = 0;
  world_.gameState().gameKind = 1;
  world_.gameState().endTimer = 1;
  world_.gameState().timerValue = 12000;
  Sim().timeLimit = 12000;
  for (u8 side = 0; side < 2; ++side)
    for (i32 i = 0; i < 2; ++i) {
      AiUnit* unit = world_.AddUnitAt(side, 3 + 20 * side, 3 + 3 * i, 1);
      unit->goodMorale = 1;
      unit->soldierCount = 5;
      unit->firepowerArmour = 10;
      unit->firepowerSoft = 10;
    }
  Ai_RebuildUnitLists();
  g_aiClock = 0;
  for (i32 s = 0; s < 2; ++s) {
    for (ForceCount* f : {&c.startForces[s], &c.forces[s]}) {
      f->side = static_cast<i8>(s);
      f->player = static_cast<i8>(s);
      f->countedAt = -2;
    }
    Ai_CountForces(&c.startForces[s]);
    ASSERT_EQ(c.startForces[s].soldiers, 10);
  }
  Group(1, 2).mission = 1;
  Group(1, 2).reserve = 1;
  c.groupsRole11[1] = 1;
  Rand_SetSeed(31);
  i32 committedAt = -1;
  for (i32 step = 0; step <= 120 && committedAt < 0; ++step) {
    g_aiClock = step;
    Sim().clock = step * 100;
    SAI_CommanderUpdate();
    ASSERT_EQ(c.posture[1], 2) << "clock " << Sim().clock;
    if (c.reserveCommitted[1]) committedAt = Sim().clock;
  }
  EXPECT_GT(committedAt, 3600);
  EXPECT_LE(committedAt, 9000);
  EXPECT_EQ(Group(1, 2).mission, 12);
  EXPECT_EQ(Group(1, 2).reserve, 0);
  g_aiClock = 0;
  g_numSides = savedSides;
}

// A negative moment truncates toward zero and has passed: the chance from clock 0 on.
TEST_F(ReserveCommit, ANegativeMomentHasPassed) {
  Counts(20, 0, 10, 10, 0, 0);  // everything lost: loss 100, 25 x 20 off
  g_aiCommander.posture[1] = 4;
  Sim().timeLimit = 0;
  bool drew = false;
  EXPECT_EQ(Ask(0, &drew), ChanceAt777(0));  // T = 12000 x (300 - 100 - 500) / 1000
  EXPECT_TRUE(drew);
}

TEST_F(ReserveCommit, AtOnceWithoutPointsNeverForANonSide) {
  bool drew = false;
  g_aiCommander.points.current[1] = 0;
  EXPECT_TRUE(Ask(0, &drew));
  EXPECT_FALSE(drew);
  g_aiCommander.points.current[1] = -5;
  EXPECT_TRUE(Ask(0, &drew));
  g_aiCommander.points.current[1] = 10;
  // A slot whose side is neither 0 nor 1 never commits; a slot 2 on side 1 always does.
  Sim().clock = 0;
  EXPECT_FALSE(SAI_ShouldCommitReserve(5));
  EXPECT_FALSE(SAI_ShouldCommitReserve(-1));
  g_aiSim.playerToSide = [](i8 player) -> i8 { return static_cast<i8>(player & 1); };
  EXPECT_TRUE(SAI_ShouldCommitReserve(2));
}

// ---------------------------------------------------------------------------
// A posture change re-chooses the operation; a new one sends the groups back to the pool.

class OperationRechoice : public GroupPlans {
 protected:
  void SetUp() override {
    GroupPlans::SetUp();
    for (u8& a : g_aiCommander.profile[0].operationAvailable) a = 0;
    SetMissions(0, {7, 4, 1, 5, 3}, {0, 0, 1, 0, 0});
  }
  void Available(std::initializer_list<i32> codes) {
    for (i32 c : codes) g_aiCommander.profile[0].operationAvailable[c] = 1;
  }
};

// Posture 3 allows 0..7 only; 3 scores its draw + 2 over the fallback's 0.
TEST_F(OperationRechoice, TheFamilyOfThePostureOnly) {
  Available({0, 3, 8, 12, 16});
  g_aiCommander.operation[0] = 12;
  Rand_SetSeed(99);
  Rand_Next();
  const i32 afterOne = Rand_GetSeed();
  Rand_SetSeed(99);
  SAI_RechooseOperation(0, 1, 3);
  EXPECT_EQ(g_aiCommander.operation[0], 3);
  EXPECT_EQ(Rand_GetSeed(), afterOne);  // one draw: code 3's
  EXPECT_EQ(Missions(0), (std::vector<i32>{7, 10, 1, 10, 3}));
  EXPECT_EQ(Reserves(0), (std::vector<i32>{0, 0, 1, 0, 0}));
}

// The current operation's draw counts 5 more: at posture 2, 16 (preference 2) against 15
// (preference 1). The seeds are picked by the two draws, code 15's first.
TEST_F(OperationRechoice, TheCurrentOperationHasAHeadStart) {
  Available({8, 15, 16});
  // r15 + 1 against r16 + 5 + 2: the current 16 wins even with the worst draw.
  struct {
    i32 r15, r16;
  } cases[] = {{5, 0}, {0, 5}};
  for (const auto& c : cases) {
    SeedDrawingTwo(6, c.r15, c.r16);
    g_aiCommander.operation[0] = 16;
    SAI_RechooseOperation(0, 1, 2);
    EXPECT_EQ(g_aiCommander.operation[0], 16);
  }
  // Kept: the groups stay as they were.
  EXPECT_EQ(Missions(0), (std::vector<i32>{7, 4, 1, 5, 3}));
  // Without the head start 15 (draw 5, 6 in all) beats 16 (draw 0, 2 in all).
  SeedDrawingTwo(6, 5, 0);
  g_aiCommander.operation[0] = 9;
  SAI_RechooseOperation(0, 1, 2);
  EXPECT_EQ(g_aiCommander.operation[0], 15);
  EXPECT_EQ(Missions(0), (std::vector<i32>{7, 10, 1, 10, 3}));
}

// A posture outside 0..4 gives operation 0 at the first eligible code past the fallbacks,
// before any draw, and releases nothing.
TEST_F(OperationRechoice, AnUnknownPostureGivesOperationZero) {
  Available({8, 12, 13});
  g_aiCommander.operation[0] = 12;
  const i32 seed = Rand_GetSeed();
  SAI_RechooseOperation(0, 1, 7);
  EXPECT_EQ(g_aiCommander.operation[0], 0);
  EXPECT_EQ(Rand_GetSeed(), seed);
  EXPECT_EQ(Missions(0), (std::vector<i32>{7, 4, 1, 5, 3}));
}

// Nothing available: operation 0.
TEST_F(OperationRechoice, NothingAvailableGivesZero) {
  g_aiCommander.operation[0] = 12;
  SAI_RechooseOperation(0, 1, 1);
  EXPECT_EQ(g_aiCommander.operation[0], 0);
  EXPECT_EQ(Missions(0), (std::vector<i32>{7, 10, 1, 10, 3}));
}

// Release: groups without the reserve flag and outside missions 7 and 3 become 10; the
// counters stay. A slot that is no side keeps its groups.
TEST_F(GroupPlans, ReleaseToThePool) {
  SetMissions(0, {7, 4, 12, 5, 3}, {0, 0, 1, 0, 0});
  Group(0, 1).replan = 1;
  g_aiCommander.groupsRole10[0] = 2;
  g_aiCommander.groupsRole11[0] = 1;
  SAI_ReleaseGroupsToPool(0);
  EXPECT_EQ(Missions(0), (std::vector<i32>{7, 10, 12, 10, 3}));
  EXPECT_EQ(Group(0, 1).replan, 0);
  EXPECT_EQ(g_aiCommander.groupsRole10[0], 2);
  EXPECT_EQ(g_aiCommander.groupsRole11[0], 1);
  AiGroup& other = g_aiCommander.groups[2][1];
  other.mission = 4;
  SAI_ReleaseGroupsToPool(2);
  EXPECT_EQ(other.mission, 4);
}

// ---------------------------------------------------------------------------
// The cease-fire answer, computer on side 1.

struct CeaseCase {
  const char* name;
  u8 phase;
  bool asked;  // the other side asked to end
  bool timeLimit;
  u32 gameKind;
  i32 steadySteps;
  i32 startTotal, current;
  bool accepts;
};
void PrintTo(const CeaseCase& c, std::ostream* os) { *os << c.name; }

class CeaseFireAnswer : public GroupPlans, public ::testing::WithParamInterface<CeaseCase> {};

TEST_P(CeaseFireAnswer, Ladder) {
  const CeaseCase& c = GetParam();
  AiCommander& k = g_aiCommander;
  k.aiSide = 1;
  k.enemySide = 0;
  k.phase = c.phase;
  battle_->endRequest[0] = c.asked ? 1 : 0;
  battle_->status = 1;
  world_.gameState().endTimer = c.timeLimit ? 1 : 0;
  world_.gameState().gameKind = c.gameKind;
  world_.gameState().endBattleMorale = 1;  // no flight: the answer alone
  g_aiClock = 100;
  k.points.lastChange = 100 - c.steadySteps;
  k.points.startTotal = c.startTotal;
  k.points.current[1] = c.current;
  k.points.current[0] = c.startTotal - c.current;
  g_aiHooks.clear();
  EXPECT_EQ(SAI_WantsCeaseFire(), c.accepts);
  EXPECT_EQ(g_aiHooks, "hook SAI_WantsCeaseFire\n");
  EXPECT_EQ(battle_->status, 1);
  g_aiClock = 0;
}

INSTANTIATE_TEST_SUITE_P(
    GroupPlans, CeaseFireAnswer,
    ::testing::Values(
        CeaseCase{"Phase2", 2, false, true, 2, 0, 20, 0, true},
        CeaseCase{"Phase3", 3, false, true, 2, 0, 20, 0, true},
        CeaseCase{"Phase1NotAsked", 1, false, false, 1, 50, 20, 20, false},
        CeaseCase{"Phase1Asked", 1, true, true, 2, 0, 0, 0, true},
        CeaseCase{"Phase0NotAsked", 0, false, false, 1, 50, 20, 30, false},
        CeaseCase{"Phase0SteadyPoints", 0, true, false, 1, 31, 0, 0, true},
        CeaseCase{"Phase0Steady30IsNotEnough", 0, true, false, 1, 30, 0, 0, false},
        CeaseCase{"Phase0SteadyButTimeLimit", 0, true, true, 1, 50, 20, 19, false},
        CeaseCase{"Phase0SteadyButNotASingleBattle", 0, true, false, 2, 50, 20, 19, false},
        CeaseCase{"Phase0HoldingAll", 0, true, true, 2, 0, 20, 20, true},
        CeaseCase{"Phase0HoldingMore", 0, true, true, 2, 0, 20, 21, true},
        CeaseCase{"Phase0Holding95", 0, true, true, 2, 0, 20, 19, false},
        CeaseCase{"Phase0NoPointsAtStart", 0, true, true, 2, 0, 0, 5, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A beaten computer (phase 3) that accepts also flees: side 1 gives status 5.
TEST_F(GroupPlans, ABeatenComputerAcceptsAndFlees) {
  g_aiCommander.aiSide = 1;
  g_aiCommander.enemySide = 0;
  g_aiCommander.phase = 3;
  battle_->status = 1;
  world_.gameState().endBattleMorale = 0;
  EXPECT_TRUE(SAI_WantsCeaseFire());
  EXPECT_EQ(battle_->status, 5);
}

// ---------------------------------------------------------------------------
// The zone map: 10 x 7 cells. Player 0 holds columns 0..3 (centre (1, 3), facing east),
// player 1 columns 5..9 (centre (7, 3), facing west), column 4 is no one's (centre (4, 3)).
// Facing east, rows 0..1 are the left band, 2..4 the centre and 5..6 the right; for player
// 0 column 3 is forward and 0..2 level; for player 1 column 5 is forward, 6..8 level and 9
// the rear. Every cell's area exposure is 128.

class GroupZoneMap : public GroupPlans {
 protected:
  void SetUp() override {
    GroupPlans::SetUp();
    ASSERT_EQ(g_aiGridWidth, 10);
    ASSERT_EQ(g_aiGridHeight, 7);
    savedSides_ = g_numSides;
    g_numSides = 2;
    g_aiSim.isRegionOpenToSide = [](i32 column, i32, i8 slot, u8) {
      return column <= 3 ? slot == 0 : column >= 5 && slot == 1;
    };
    Ai_BuildCellValues();
    ASSERT_NE(g_aiCellValues, nullptr);
    ASSERT_EQ(Value(3, 6).zoneSlot, 0);
    ASSERT_EQ(Value(4, 0).zoneSlot, -1);
    ASSERT_EQ(Value(5, 0).zoneSlot, 1);
    for (i32 y = 0; y < 7; ++y)
      for (i32 x = 0; x < 10; ++x)
        for (u32& e : Ai_CellAt(x, y)->avgExposure) e = 128;
    AiCommander& c = g_aiCommander;
    Ai_LocationSetCellOnly(&c.zoneCentre[0], 1, 3);
    Ai_LocationSetCellOnly(&c.zoneCentre[1], 7, 3);
    Ai_LocationSetCellOnly(&c.zoneCentre[kAiPlayers], 4, 3);
    c.axisDirection[0] = 2;
    c.axisDirection[1] = 6;
    // The sector counts of this map.
    SectorForceTable& t = g_sectorForces;
    const i32 bandRows[3] = {2, 3, 2};
    for (i32 f = 0; f < 3; ++f) {
      t.cells[f][0][0] = bandRows[f];
      t.cells[f][1][0] = 3 * bandRows[f];
      t.cells[f][0][1] = bandRows[f];
      t.cells[f][1][1] = 3 * bandRows[f];
      t.cells[f][2][1] = bandRows[f];
      t.neutralCells[f] = bandRows[f];
    }
  }
  void TearDown() override {
    g_numSides = savedSides_;
    GroupPlans::TearDown();
  }
  static AiCellValue& Value(i32 x, i32 y) { return g_aiCellValues[y * 10 + x]; }
  static SectorLists Lists() {
    SectorLists l;
    for (i32 i = 0; i < 6; ++i) l.flank[i] = l.depth[i] = l.side[i] = -1;
    return l;
  }
  i32 savedSides_ = 0;
};

// GroupAnchors of group 0 (no earlier group to keep away from), player 0. The enemy is 6 - x
// cells away, except (3, 1) at 2 and (3, 4) at 0; an objective of 50 stands at (1, 5); (1,
// 0) sees own 2, open 2, enemy 20 cells and (0, 1) own 10, open 10, enemy 0. A cell
// outside the sector pays 128.
struct AnchorCase {
  const char* name;
  i32 mission;
  i8 flank, depth;
  std::vector<std::pair<std::pair<i32, i32>, i32>> counts;  // (flank, depth) -> cells
  i32 x, y;
};
void PrintTo(const AnchorCase& c, std::ostream* os) { *os << c.name; }

class GroupAnchors : public GroupZoneMap, public ::testing::WithParamInterface<AnchorCase> {
 protected:
  void SetUp() override {
    GroupZoneMap::SetUp();
    for (i32 y = 0; y < 7; ++y)
      for (i32 x = 0; x < 4; ++x) Value(x, y).enemyDistance = static_cast<i16>(6 - x);
    Value(3, 1).enemyDistance = 2;
    Value(3, 4).enemyDistance = 0;
    SAI_AddObjective(0, 1, 5, 50);
    Value(1, 0).ownCellsInView = 2;
    Value(1, 0).openCellsInView = 2;
    Value(1, 0).enemyCellsInView = 20;
    Value(0, 1).ownCellsInView = 10;
    Value(0, 1).openCellsInView = 10;
  }
};

TEST_P(GroupAnchors, LowestScoreOfTheZone) {
  const AnchorCase& c = GetParam();
  for (const auto& [sector, n] : c.counts) g_sectorForces.cells[sector.first][sector.second][0] = n;
  SetMissions(0, {c.mission, 7, 7, 7, 3}, {0, 0, 0, 0, 0});
  SectorLists lists = Lists();
  lists.flank[0] = c.flank;
  lists.depth[0] = c.depth;
  SAI_ChooseGroupAnchors(0, &lists);
  EXPECT_EQ(Group(0, 0).anchor.cellX, c.x);
  EXPECT_EQ(Group(0, 0).anchor.cellY, c.y);
  EXPECT_EQ(Group(0, 0).centre.cellX, c.x);
  EXPECT_EQ(Group(0, 0).centre.cellY, c.y);
}

INSTANTIATE_TEST_SUITE_P(
    GroupPlans, GroupAnchors,
    ::testing::Values(
        // 10 x distance: (3, 1) 128 + 20 beats (3, 0) 128 + 30 and (3, 4) 256.
        AnchorCase{"Mission6", 6, 0, 0, {}, 3, 1},
        AnchorCase{"Mission7", 7, 0, 0, {}, 3, 1},
        // One cell only in (0, 0): a = 3 in (1, 0), b = 6 in (0, 1): level, x = 2.
        AnchorCase{"FewCellsDepthLevel", 6, 0, 0, {{{0, 0}, 1}}, 2, 0},
        // a = 7 > b = 6: the centre band forward, where (3, 4) is 0 away.
        AnchorCase{"FewCellsFlankCentre", 6, 0, 0, {{{0, 0}, 1}, {{1, 0}, 7}}, 3, 4},
        // a = b = 6: level too.
        AnchorCase{"FewCellsEqualGoesLevel", 6, 0, 0, {{{0, 0}, 1}, {{1, 0}, 6}}, 2, 0},
        // Neither above 1: (1, 1), best (2, 2) at 128 + 40.
        AnchorCase{"FewCellsBoth", 6, 0, 0, {{{0, 0}, 1}, {{1, 0}, 1}, {{0, 1}, 0}}, 2, 2},
        AnchorCase{"BandsOutOfRangeAreCentre", 6, -1, 5, {}, 2, 2},
        // A mission outside 0..8 scores as 0: (0, 1) with 128 - 20.
        AnchorCase{"RoleScoresAsMission0", 10, 0, 1, {}, 0, 1},
        // s - 2 OV + VW(-1, -1, 1): (1, 0) pays +16, (0, 1) gains 20.
        AnchorCase{"Mission0", 0, 0, 1, {}, 0, 1},
        // s + VW(-1, -1, -1): (1, 0) gains 24, (0, 1) 20.
        AnchorCase{"Mission3", 3, 0, 1, {}, 1, 0},
        // s - OV + 5 x distance in (2, 1): (2, 5) 128 + 20 - 50 first of the two.
        AnchorCase{"Mission4", 4, 2, 1, {}, 2, 5},
        AnchorCase{"Mission8", 8, 2, 1, {}, 2, 5},
        // s + 5 E + 5 x cells to the right edge: (2, 6) 128 + 20 + 5 beats (2, 5) + 10.
        AnchorCase{"Mission5", 5, 2, 1, {}, 2, 6}),
    [](const auto& info) { return std::string(info.param.name); });

// Groups 1..3 keep away from the centres of earlier groups other than 7 and 3: group 2
// pays 256 at distance 0 or 1 of group 1's (3, 1) and ends at (3, 6) with 286 + 33.
TEST_F(GroupZoneMap, LaterGroupsKeepAwayFromEarlierOnes) {
  for (i32 y = 0; y < 7; ++y)
    for (i32 x = 0; x < 4; ++x) Value(x, y).enemyDistance = static_cast<i16>(6 - x);
  Value(3, 1).enemyDistance = 2;
  Value(3, 4).enemyDistance = 0;
  SectorLists lists = Lists();
  for (i32 g = 0; g < 5; ++g) lists.flank[g] = lists.depth[g] = 0;
  SetMissions(0, {7, 6, 6, 7, 3}, {0, 0, 0, 0, 0});
  SAI_ChooseGroupAnchors(0, &lists);
  EXPECT_EQ(Group(0, 1).anchor.cellX, 3);
  EXPECT_EQ(Group(0, 1).anchor.cellY, 1);
  EXPECT_EQ(Group(0, 2).anchor.cellX, 3);
  EXPECT_EQ(Group(0, 2).anchor.cellY, 6);
  // Group 0 holds (mission 7): its place does not count. Group 4 keeps away from no one:
  // (3, 0) is the first of its sector's cells at 128.
  EXPECT_EQ(Group(0, 0).anchor.cellX, 3);
  EXPECT_EQ(Group(0, 0).anchor.cellY, 1);
  EXPECT_EQ(Group(0, 4).anchor.cellX, 3);
  EXPECT_EQ(Group(0, 4).anchor.cellY, 0);
  // With group 1 holding (7) or in the rear's mission (3), group 2 takes the best cell.
  for (i32 mission : {7, 3}) {
    SetMissions(0, {7, mission, 6, 7, 3}, {0, 0, 0, 0, 0});
    SAI_ChooseGroupAnchors(0, &lists);
    EXPECT_EQ(Group(0, 2).anchor.cellX, 3) << mission;
    EXPECT_EQ(Group(0, 2).anchor.cellY, 1) << mission;
  }
}

// GroupTargets of group 0, player 0 against player 1. Objectives of 40 at (5, 4) and 30 at
// (0, 3); (7, 2) sees 30 open and 20 enemy cells, (4, 6) 10 open cells.
struct TargetCase {
  const char* name;
  i32 mission, operation;
  i8 flank, depth;              // group 0's sector
  i8 side5, flank5, depth5;     // the operation's target sector
  std::vector<std::pair<std::vector<i32>, i32>> counts;  // {side (-1 none), flank, depth}
  u8 classPresent;              // mover class present, 0 none
  i32 x, y;                     // -1: no target
  i8 subTile;
};
void PrintTo(const TargetCase& c, std::ostream* os) { *os << c.name; }

class GroupTargets : public GroupZoneMap, public ::testing::WithParamInterface<TargetCase> {
 protected:
  void SetUp() override {
    GroupZoneMap::SetUp();
    SAI_AddObjective(1, 5, 4, 40);
    SAI_AddObjective(0, 0, 3, 30);
    Value(7, 2).openCellsInView = 30;
    Value(7, 2).enemyCellsInView = 20;
    Value(4, 6).openCellsInView = 10;
    // (5, 4) for class 0: tile 3 is the cheapest to hold (2110) but for the centre tile,
    // which has no way through (2000); for class 3 nothing is cheaper than 5000.
    AiCell* cell = Ai_CellAt(5, 4);
    for (i32 s = 0; s < 9; ++s) {
      cell->tileCost[s][0] = 10;
      cell->exposure[s][0] = 2500;
      cell->tileCost[s][3] = 10;
      cell->exposure[s][3] = 6000;
    }
    cell->tileCost[0][0] = kAiNoWay;
    cell->exposure[0][0] = 0;
    cell->exposure[4][0] = 2100;
    cell->exposure[3][3] = 5000;
    Ai_LocationInitCell(&Group(0, 0).anchor, 3, 4, -1, 5, nullptr);
  }
};

TEST_P(GroupTargets, LowestScoreOfTheTargetSector) {
  const TargetCase& c = GetParam();
  for (const auto& [where, n] : c.counts) {
    if (where[0] < 0)
      g_sectorForces.neutralCells[where[1]] = n;
    else
      g_sectorForces.cells[where[1]][where[2]][where[0]] = n;
  }
  if (c.classPresent) {
    Group(0, 0).classPresent[c.classPresent] = 1;
    // Class 1 and 2 groups keep out of buildings: (5, 4)'s north tile is one.
    Sim().buildingAt[Map_MTileCellToTile(5, 4, 0)] = 3;
  }
  g_aiCommander.operation[0] = static_cast<u8>(c.operation);
  SetMissions(0, {c.mission, 1, 1, 1, 3}, {0, 0, 0, 0, 0});
  SectorLists lists = Lists();
  lists.flank[0] = c.flank;
  lists.depth[0] = c.depth;
  lists.side[5] = c.side5;
  lists.flank[5] = c.flank5;
  lists.depth[5] = c.depth5;
  SAI_AssignGroupTargets(0, 1, &lists);
  const AiGroup& g = Group(0, 0);
  if (c.x < 0) {
    EXPECT_EQ(g.target, nullptr);
    EXPECT_EQ(g.mission, c.mission);
    return;
  }
  ASSERT_NE(g.target, nullptr);
  EXPECT_EQ(g.mission, c.mission);
  EXPECT_EQ(g.target->cellX, c.x);
  EXPECT_EQ(g.target->cellY, c.y);
  EXPECT_EQ(g.target->subTile, c.subTile);
  for (i32 other = 1; other < 5; ++other) EXPECT_EQ(Group(0, other).target, nullptr) << other;
}

INSTANTIATE_TEST_SUITE_P(
    GroupPlans, GroupTargets,
    ::testing::Values(
        // Side 1 forward centre (column 5, rows 2..4): (5, 4) 128 - 40 - 40 on tile 3.
        TargetCase{"Mission4", 4, 9, 1, 1, 1, 1, -1, {}, 0, 5, 4, 3},
        // The group's own flank, left: (5, 0) at 128.
        TargetCase{"Mission4OwnFlank", 4, 9, 0, 1, 1, 1, 0, {}, 0, 5, 0, -1},
        // Operation 11 takes the centre band whatever the group's.
        TargetCase{"Mission4Op11Centre", 4, 11, 0, 1, 1, 1, 0, {}, 0, 5, 4, 3},
        TargetCase{"Mission5", 5, 12, 1, 1, 1, 1, 0, {}, 0, 5, 4, 3},
        // Operation 15 one band forward of forward: no one's ground, (4, 3) first at 88.
        TargetCase{"Mission4Op15Neutral", 4, 15, 1, 1, 1, 1, 0, {}, 0, 4, 3, -1},
        // No target side and no depth: no one's ground, in the group's flank (4, 0).
        TargetCase{"NoTargetSideKeepsNoDepth", 4, 9, 0, 1, -1, 1, -1, {}, 0, 4, 0, -1},
        // A target side that is no side is the player's own: its forward centre (3, 2..4).
        TargetCase{"TargetSideOfNoSideIsOwn", 4, 9, 1, 1, 7, 1, 0, {}, 0, 3, 2, -1},
        // A class 1 group passes over (5, 4), which has a building tile: (5, 3) at 88.
        TargetCase{"ClassOneAvoidsBuildings", 4, 9, 1, 1, 1, 1, 0, {}, 1, 5, 3, -1},
        TargetCase{"ClassTwoAvoidsBuildings", 4, 9, 1, 1, 1, 1, 0, {}, 2, 5, 3, -1},
        // A class 3 group may stand among buildings, but no tile of (5, 4) is cheap enough.
        TargetCase{"ClassThreeNoCheapTile", 4, 9, 1, 1, 1, 1, 0, {}, 3, 5, 4, -1},
        // Mission 2: own ground one band back of the group's, near its anchor (3, 4), OB
        // and OV of (0, 3): (2, 3) at 128 + 1 - 30.
        TargetCase{"Mission2", 2, 9, 1, 0, 1, 1, 0, {}, 0, 2, 3, -1},
        // Mission 6 on the default flank: one band back (6..8), t = e: (7, 2) 128 - 50.
        TargetCase{"Mission6DefaultFlank", 6, 9, 1, 1, 1, 1, 0, {}, 0, 7, 2, -1},
        // Target side own: the enemy's forward band instead, (5, 3) first at 88.
        TargetCase{"Mission6OwnSideTurnsToEnemy", 6, 9, 1, 1, 0, 1, 0, {}, 0, 5, 3, -1},
        // Off the default flank: one band forward, no one's left band (4, 0).
        TargetCase{"Mission6OffFlank", 6, 9, 0, 1, 1, 1, 0, {}, 0, 4, 0, -1},
        // Mission 8: no one's ground in the group's flank; (4, 6) sees 10 open cells.
        TargetCase{"Mission8", 8, 9, 2, 1, 1, 1, 0, {}, 0, 4, 6, -1},
        // Too few cells in side 1's (0, 2): a = 3 (1, 2), b = 6 (0, 1): level band.
        TargetCase{"FewCellsSide", 4, 9, 0, 1, 1, 1, 2, {{{1, 0, 2}, 1}}, 0, 6, 0, -1},
        // a = b = 6: the level band too.
        TargetCase{"FewCellsSideEqualGoesLevel", 4, 9, 0, 1, 1, 1, 2,
                   {{{1, 0, 2}, 1}, {{1, 1, 2}, 6}}, 0, 6, 0, -1},
        // Too few no one's cells on the left: a = 3 > b = 2: the centre band, (4, 2).
        TargetCase{"FewCellsNeutral", 8, 9, 0, 1, 1, 1, 0, {{{-1, 0}, 1}}, 0, 4, 2, -1},
        // a = 2 <= b = 2: the enemy's level band, left (6, 0).
        TargetCase{"FewCellsNeutralToEnemy", 8, 9, 0, 1, 1, 1, 0,
                   {{{-1, 0}, 1}, {{-1, 1}, 2}}, 0, 6, 0, -1},
        // Neither above 1: the enemy's level centre, (7, 2) at 128 - 30.
        TargetCase{"FewCellsNeutralNeither", 8, 9, 0, 1, 1, 1, 0,
                   {{{-1, 0}, 1}, {{-1, 1}, 1}, {{1, 0, 0}, 1}}, 0, 7, 2, -1},
        // Missions 0, 1 and 3 get no target.
        TargetCase{"Mission0", 0, 9, 1, 1, 1, 1, 0, {}, 0, -1, -1, -1},
        TargetCase{"Mission1", 1, 9, 1, 1, 1, 1, 0, {}, 0, -1, -1, -1},
        TargetCase{"Mission3", 3, 9, 1, 1, 1, 1, 0, {}, 0, -1, -1, -1}),
    [](const auto& info) { return std::string(info.param.name); });

// An operation applied whole (roles, missions, member roles, sectors, anchors, targets)
// on the zone map with its own sector table: every group anchored in player 0's zone, the
// rear on mission 3, no role left unconverted, and a target for each of groups 0..3 whose
// mission is 2 or 4..8, whatever the draws.
TEST_F(GroupZoneMap, AnAppliedOperationPlacesEveryGroup) {
  Ai_ResetSectorForceTable();
  Ai_FillSectorForces(0);
  for (i32 op = 0; op < kAiOperations; ++op) {
    for (i32 seed = 1; seed <= 6; ++seed) {
      for (i32 g = 0; g < kAiGroups; ++g) {
        Ai_GroupClearMission(&Group(0, g));
        Group(0, g).reserve = 0;
      }
      g_aiCommander.profile[0].tempo = static_cast<u8>(seed * 2);
      g_aiCommander.posture[0] = op < 8 ? 3 : 1;
      g_aiCommander.operation[0] = static_cast<u8>(op);
      Rand_SetSeed(seed);
      SAI_ApplyOperation(0, 1);
      EXPECT_EQ(Group(0, 4).mission, 3) << op << " " << seed;
      for (i32 g = 0; g < kAiGroups; ++g) {
        const AiGroup& group = Group(0, g);
        const std::string where = std::to_string(op) + " " + std::to_string(seed) + " " +
                                  std::to_string(g);
        EXPECT_GE(group.mission, 0) << where;
        EXPECT_LE(group.mission, 8) << where;
        const AiCellValue* anchor = Ai_CellValueAt(&group.anchor);
        ASSERT_NE(anchor, nullptr) << where;
        EXPECT_EQ(anchor->zoneSlot, 0) << where;
        const bool wantsTarget =
            g < 4 && (group.mission == 2 || (group.mission >= 4 && group.mission <= 8));
        EXPECT_EQ(group.target != nullptr, wantsTarget) << where << " mission "
                                                        << static_cast<i32>(group.mission);
      }
    }
  }
}

// Group 4 is never given a target.
TEST_F(GroupZoneMap, TheRearGroupGetsNoTarget) {
  SetMissions(0, {1, 1, 1, 1, 4}, {0, 0, 0, 0, 0});
  SectorLists lists = Lists();
  for (i32 g = 0; g < 6; ++g) lists.flank[g] = lists.depth[g] = 1;
  lists.side[5] = 1;
  SAI_AssignGroupTargets(0, 1, &lists);
  EXPECT_EQ(Group(0, 4).target, nullptr);
  EXPECT_EQ(Group(0, 4).mission, 4);
}

// ---------------------------------------------------------------------------
// A group's next mission: past the points (none held) missions 0..3 give 6 and the others
// 4, with a target near the centre; a mission the rules do not change stays as it is.

TEST_F(GroupZoneMap, TheNextMissionComesWithItsTarget) {
  g_aiCommander.points.current[0] = 0;
  AiGroup& group = Group(0, 1);
  group.mission = 12;
  group.replan = 1;
  group.activeMission = 4;
  group.missionStart = 3;
  Ai_LocationSetCell(&group.centre, 2, 3, -1, 5, nullptr);
  SAI_ChooseGroupMission(0, 1);
  EXPECT_EQ(group.mission, 4);
  EXPECT_EQ(group.replan, 0);
  EXPECT_EQ(group.activeMission, -1);
  EXPECT_EQ(group.missionStart, -1);
  // The nearest cells cost 128 / 10 + 1: the first of them, columns outer.
  ASSERT_NE(group.target, nullptr);
  EXPECT_EQ(group.target->cellX, 1);
  EXPECT_EQ(group.target->cellY, 2);
}

TEST_F(GroupZoneMap, AMissionWithoutANextStays) {
  g_aiCommander.points.current[0] = 10;
  Sim().timeLimit = 0;
  AiGroup& group = Group(0, 2);
  group.mission = 3;
  group.replan = 1;
  group.activeMission = 3;
  SAI_ChooseGroupMission(0, 2);
  EXPECT_EQ(group.mission, 3);
  EXPECT_EQ(group.replan, 1);
  EXPECT_EQ(group.activeMission, 3);
}

}  // namespace
