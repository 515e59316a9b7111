// Group missions: stepping the active mission with its timers, the group route and its
// retries, the advance along it, the end checks, and the action each member takes.
#include "ai/ai_world.h"

#include "core/random.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace {

// Seed for the tests that count or predict draws. FirstDrawFrom and DrawsSince must be given the
// same seed that was set before the call under test, or their answers mean nothing.
constexpr i32 kSeed = 4242;
// Tempo handed to SAI_StepGroupMission. The long time, for example, is 4 * 5 + 24 = 44 less r, and
// since r is a draw modulo 6 it lies between 39 and 44.
constexpr i32 kTempo = 5;  // long 44 - r, medium 22 - r, short 11 - r

// The first draw modulo 6 from the seed.
i32 FirstDrawFrom(i32 seed) {
  // The generator's state is put back before returning, so a test may ask for the draw just before
  // or after the call under test without shifting the sequence.
  const i32 saved = Rand_GetSeed();
  Rand_SetSeed(seed);
  const i32 r = static_cast<i32>(Rand_Next() % 6);
  Rand_SetSeed(saved);
  return r;
}

// Counts draws by replaying the generator from the seed until its state equals the present one. On
// a match the generator is back where it was; after 50 states without a match the answer is -1 and
// the generator is left elsewhere. It has to be called before anything else draws.
i32 DrawsSince(i32 seed) {
  const i32 now = Rand_GetSeed();
  Rand_SetSeed(seed);
  for (i32 n = 0; n < 50; ++n) {
    if (Rand_GetSeed() == now) return n;
    Rand_Next();
  }
  return -1;
}

// Builds a location by value for comparing or copying. It is not world_.Tile, which gives the tile
// number that keys the simulated map.
AiLocation Tile(i32 x, i32 y) {
  AiLocation place;
  Ai_LocationInitTile(&place, x, y, 5, nullptr);
  return place;
}

// A heap chain through the tiles, in order.
AiLocation* Chain(const std::vector<std::pair<i32, i32>>& tiles) {
  // The copies are linked through next. The caller takes the chain over, and in these tests it
  // becomes group().route, which the fixture's destructor frees. An empty list gives null.
  AiLocation* head = nullptr;
  AiLocation* last = nullptr;
  for (const auto& [x, y] : tiles) {
    const AiLocation place = Tile(x, y);
    AiLocation* w = Ai_NewLocationCopy(&place);
    if (last) last->next = w; else head = w;
    last = w;
  }
  return head;
}

// A null place counts as not on the tile, so a missing location fails the expectation instead of
// being dereferenced.
bool OnTile(const AiLocation* place, i32 x, i32 y) {
  return place && place->tileX == x && place->tileY == y;
}

// A 30 x 30 map of open ground (10 x 10 cells); the computer plays side 0 and its group 1
// is the one under test.
class MissionTest : public ::testing::Test {
 protected:
  MissionTest() : world_(30, 30) {
    // Taken before a test can reseed the generator; the destructor puts it back, so no test's seed
    // leaks into the next one.
    savedSeed_ = Rand_GetSeed();
    g_aiCommander.aiSide = 0;
    g_aiCommander.enemySide = 1;
    // An operation in which group missions apply. SAI_GroupMissionApplies refuses 0, 8, 18 and
    // 255, as the last test shows.
    g_aiCommander.operation[0] = 1;
    g_aiCommander.posture[0] = 0;
    g_aiCommander.axisDirection[0] = 2;  // east
    // The expected start times and the end checks are worked out from this clock: a mission begun
    // here has missionStart 100.
    g_aiClock = 100;
    for (i32 g = 0; g < kAiGroups; ++g) {
      AiGroup& group = g_aiCommander.groups[0][g];
      // The commander is global and outlives the fixture, so its groups are wiped here. The
      // assignment overwrites pointers without freeing them, which relies on the destructor having
      // released and cleared them after the previous test.
      group = AiGroup{};
      group.number = static_cast<i8>(g);
      for (i8& role : group.memberRole) role = -1;
      Ai_LocationInit(&group.anchor);
      Ai_LocationInit(&group.centre);
      // Here -1 means none: no ordered mission, none active and no start. For missionTime it means
      // no time limit.
      group.mission = -1;
      group.activeMission = -1;
      group.missionStart = -1;
      group.missionTime = -1;
    }
  }
  ~MissionTest() override {
    // Tasks and locations are released in the destructor's body, while world_ still exists, since
    // members are destroyed only after it.
    for (AiGoal* task : tasks_) SAI_FreeGoal(task);
    for (AiGroup& group : g_aiCommander.groups[0]) {
      Ai_FreeLocation(group.target);
      Ai_FreeLocation(group.route);
      Ai_FreeLocation(group.stepTarget);
      // routeNext points into the route's chain and owns nothing, so it is cleared with the others
      // but not freed itself.
      group.target = group.route = group.routeNext = group.stepTarget = nullptr;
    }
    Rand_SetSeed(savedSeed_);
  }

  AiGroup& group() { return g_aiCommander.groups[0][1]; }

  // A computer unit of side 0 with good morale, made a member of group 1 with the role.
  AiUnit* Member(i32 tileX, i32 tileY, u8 taskType, i8 role = 1) {
    AiUnit* unit = world_.AddUnitAt(0, tileX, tileY, taskType);
    unit->controlMode = 0;
    unit->goodMorale = 1;
    // The highest unsigned value stands for no contact; a member left with it counts as out of
    // contact. Tests that want contact write a time just before g_aiClock instead.
    unit->lastContactTime = static_cast<u32>(-1);
    AiGroup& g = group();
    // Unit, role and the later memberDone mark share one index, so memberDone[0] belongs to the
    // first member added. The count goes up only after both entries are written.
    g.members[g.memberCount] = unit;
    g.memberRole[g.memberCount] = role;
    ++g.memberCount;
    Ai_SetUnitGroup(unit, 1);
    Ai_RebuildUnitLists();
    return unit;
  }
  void SetTarget(i32 tileX, i32 tileY) {
    const AiLocation place = Tile(tileX, tileY);
    // The old target is released first, so a test may call this repeatedly. The pointer must be
    // null or own its location.
    Ai_FreeLocation(group().target);
    group().target = Ai_NewLocationCopy(&place);
  }
  void SetCentre(i32 tileX, i32 tileY) {
    const AiLocation place = Tile(tileX, tileY);
    // The centre is held in the group by value, unlike the target, so it is copied into place and
    // there is nothing to free.
    Ai_LocationCopyInit(&group().centre, &place);
  }
  // Hands a returned task to the fixture, which frees it in the destructor. Null is passed through
  // unrecorded, and the task is returned so that the call can wrap SAI_ChooseUnitAction in an
  // expression.
  AiGoal* Keep(AiGoal* task) {
    if (task) tasks_.push_back(task);
    return task;
  }

  AiWorld world_;
  i32 savedSeed_;
  std::vector<AiGoal*> tasks_;
};

// ---------------------------------------------------------------------------
// Stepping the mission

enum class Timer { None, Advance, Long, Medium, Short };

// One step from a given state. mission is the ordered mission and active the one running before
// the step; result is the expected return value and expectActive the mission running afterwards.
// fallBack also gives the group an old route and expects it to be dropped.
struct StepCase {
  const char* name;
  i8 mission;
  i8 active;
  bool target;
  bool contact;
  bool result;
  i8 expectActive;
  Timer timer;
  bool replan = false;
  bool fallBack = false;
};
// GoogleTest finds this overload by argument type and prints the case's name on a failure instead
// of the raw bytes of the struct.
void PrintTo(const StepCase& c, std::ostream* os) { *os << c.name; }

class StepGroupMission : public MissionTest, public ::testing::WithParamInterface<StepCase> {};

TEST_P(StepGroupMission, TakesUpTheMissionWithItsTimer) {
  const StepCase& c = GetParam();
  AiUnit* member = Member(4, 4, 1);
  if (c.contact) member->lastContactTime = static_cast<u32>(g_aiClock - 1);
  SetCentre(4, 4);
  // The anchor stands apart from both the centre (4, 4) and the target (22, 22), so the check
  // after a fall-back can tell which place became the new target.
  const AiLocation anchor = Tile(7, 4);
  Ai_LocationCopyInit(&group().anchor, &anchor);
  if (c.target) SetTarget(22, 22);
  group().mission = c.mission;
  group().activeMission = c.active;
  // The two marks and the time of 99 are deliberately stale. They show whether the step reset a
  // value or left it alone.
  group().missionEnded = 1;
  group().memberDone[0] = 1;
  group().missionTime = 99;
  // A route of an earlier advance, which a fall-back drops.
  if (c.fallBack) group().route = group().routeNext = Chain({{4, 4}, {22, 22}});

  Rand_SetSeed(kSeed);
  // FirstDrawFrom restores the seed, so the step's first draw is this same r.
  const i32 r = FirstDrawFrom(kSeed);
  EXPECT_EQ(SAI_StepGroupMission(&group(), kTempo), c.result);
  // Read straight after the step, before anything else can touch the generator.
  const i32 draws = DrawsSince(kSeed);

  EXPECT_EQ(group().activeMission, c.expectActive);
  EXPECT_EQ(group().replan, c.replan ? 1 : 0);
  switch (c.timer) {
    // The time was 99 before the step, so -1 shows that it was overwritten. This holds for the
    // cases that return false too.
    case Timer::None: EXPECT_EQ(group().missionTime, -1); break;
    case Timer::Advance: EXPECT_EQ(group().missionTime, 6); break;
    case Timer::Long: EXPECT_EQ(group().missionTime, 4 * kTempo + 24 - r); break;
    case Timer::Medium: EXPECT_EQ(group().missionTime, 2 * kTempo + 12 - r); break;
    case Timer::Short: EXPECT_EQ(group().missionTime, kTempo + 6 - r); break;
  }
  const bool timed = c.timer == Timer::Long || c.timer == Timer::Medium || c.timer == Timer::Short;
  // An advance must leave both a route and a step target, and its draws are not counted. Otherwise
  // a long, medium or short time costs exactly one draw and an untimed outcome none.
  if (c.timer == Timer::Advance) {
    EXPECT_NE(group().route, nullptr);
    EXPECT_NE(group().stepTarget, nullptr);
  } else {
    EXPECT_EQ(draws, timed ? 1 : 0);
  }
  // Falling back makes the anchor the new target. The route to the old target and its step target
  // would lead the wrong way, so all three pointers must be null.
  if (c.fallBack) {
    ASSERT_NE(group().target, nullptr);
    EXPECT_TRUE(Ai_SamePlace(group().target, &anchor));
    EXPECT_EQ(group().route, nullptr);
    EXPECT_EQ(group().routeNext, nullptr);
    EXPECT_EQ(group().stepTarget, nullptr);
  }
  // After a refusal only the active mission, the time, the replan flag and the draws are checked,
  // not the start or the marks.
  if (!c.result) return;
  EXPECT_EQ(group().missionStart, 100);
  // A running mission starts afresh; one taken up from none keeps its marks.
  const bool wasActive = c.active >= 0 && c.active <= 8;
  // None2Takes2Untimed starts from -1, so both stale marks stay 1; Active1Of1AsksReplan starts
  // from 1, so both are cleared even though the mission goes on unchanged.
  EXPECT_EQ(group().missionEnded, wasActive ? 0 : 1);
  EXPECT_EQ(group().memberDone[0], wasActive ? 0 : 1);
}

// The values after the name are the ordered mission, the active one, target, contact, result, the
// active mission afterwards and the timer. Active6Of6InContactIdlesShort, for instance, turns a
// running 6 into 0 with a time of 11 - r, that is 6 to 11. The lambda uses the case names as test
// names, so they must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Missions, StepGroupMission,
    ::testing::Values(
        // No active mission yet.
        StepCase{"None0WithTargetAdvancesAs4", 0, -1, true, false, true, 4, Timer::Advance},
        StepCase{"None1WithoutTargetHolds1Long", 1, -1, false, false, true, 1, Timer::Long},
        StepCase{"None2Takes2Untimed", 2, -1, true, false, true, 2, Timer::None},
        StepCase{"None3Takes3", 3, -1, false, false, true, 3, Timer::None},
        StepCase{"None7Takes7", 7, -1, true, false, true, 7, Timer::None},
        StepCase{"None4WithoutTargetIdlesShort", 4, -1, false, false, true, 0, Timer::Short},
        StepCase{"None5WithTargetAdvances", 5, -1, true, false, true, 5, Timer::Advance},
        StepCase{"None6WithoutTargetIdlesMedium", 6, -1, false, false, true, 0, Timer::Medium},
        StepCase{"None8WithTargetAdvancesAs4", 8, -1, true, false, true, 4, Timer::Advance},
        StepCase{"None8WithoutTargetIdlesLong", 8, -1, false, false, true, 0, Timer::Long},
        StepCase{"NoneOrdered12IsFalse", 12, -1, true, false, false, -1, Timer::None},
        // A running mission.
        StepCase{"Active4Of0WithTargetAdvancesOn", 0, 4, true, false, true, 4, Timer::Advance},
        StepCase{"Active4Of0WithoutTargetTakesUp0Long", 0, 4, false, false, true, 0,
                 Timer::Long},
        StepCase{"Active1Of1AsksReplan", 1, 1, true, false, true, 1, Timer::None, true},
        StepCase{"Active4Of2WithoutTargetIdlesLong", 2, 4, false, false, true, 0, Timer::Long},
        StepCase{"Active4Of4WithoutTargetIdlesShort", 4, 4, false, false, true, 0,
                 Timer::Short},
        StepCase{"Active5Of5WithTargetAdvances", 5, 5, true, false, true, 5, Timer::Advance},
        StepCase{"Active0Of4AsksReplan", 4, 0, true, false, true, 0, Timer::None, true},
        StepCase{"Active6Of6InContactIdlesShort", 6, 6, true, true, true, 0, Timer::Short},
        StepCase{"Active6Of6OutOfContactAdvances", 6, 6, true, false, true, 6, Timer::Advance},
        StepCase{"Active4Of8InContactFallsBack", 8, 4, true, true, true, 2, Timer::None, false,
                 true},
        StepCase{"Active8Of8FallsBack", 8, 8, true, false, true, 2, Timer::None, false, true},
        StepCase{"Active4Of8WithoutTargetHolds8", 8, 4, false, false, true, 8, Timer::None},
        StepCase{"Active2Of8WithoutTargetIdlesLong", 8, 2, false, false, true, 0, Timer::Long},
        StepCase{"Active5Of8WithoutTargetIdlesUntimed", 8, 5, false, false, true, 0,
                 Timer::None},
        StepCase{"Active0Of8AsksReplan", 8, 0, false, false, true, 0, Timer::None, true},
        StepCase{"Active3Of3IsFalse", 3, 3, false, false, false, 3, Timer::None},
        StepCase{"Active4Of7IsFalse", 7, 4, true, false, false, 4, Timer::None}),
    [](const auto& info) { return info.param.name; });

// Follows one group through two steps: an ordered 0 is carried out as an advance while there is a
// target, and taken up as 0 itself once the target has gone.
TEST_F(MissionTest, AGroupOf0WithATargetAdvancesAs4ThenTakesUpItsOwnMission) {
  Member(4, 4, 1);
  SetCentre(4, 4);
  SetTarget(22, 22);
  group().mission = 0;
  ASSERT_TRUE(SAI_StepGroupMission(&group(), kTempo));
  EXPECT_EQ(group().activeMission, 4);
  EXPECT_EQ(group().missionTime, 6);

  // The advance runs its 6 steps; the target is reached and dropped.
  g_aiClock = 106;
  // Begun at 100 with a time of 6, the mission is over at exactly 106. This sets the mark that the
  // next step has to clear.
  SAI_CheckGroupMissions();
  EXPECT_EQ(group().missionEnded, 1);
  Ai_FreeLocation(group().target);
  group().target = nullptr;
  // Seeded again because the following step makes a draw for the long time, which is then worked
  // out from the same seed.
  Rand_SetSeed(kSeed);
  ASSERT_TRUE(SAI_StepGroupMission(&group(), kTempo));
  EXPECT_EQ(group().activeMission, 0);
  EXPECT_EQ(group().missionTime, 4 * kTempo + 24 - FirstDrawFrom(kSeed));
  EXPECT_EQ(group().missionStart, 106);
  EXPECT_EQ(group().missionEnded, 0);
}

// ---------------------------------------------------------------------------
// The route

TEST_F(MissionTest, AWalledInTargetIsPulledTowardTheGroupUntilARouteIsFound) {
  // A block of rubble over the tiles 20..24 x 20..24; the group stands to the north-west.
  // No route ends on an impassable tile: the target is pulled diagonally over (21, 21) and
  // (20, 20) to (19, 19), the first open tile.
  for (i32 x = 20; x <= 24; ++x)
    for (i32 y = 20; y <= 24; ++y) world_.sim().tileCostAt[world_.Tile(x, y)] = 0;
  // Has to follow the changes to the tile costs, so that the cell data is computed with the rubble
  // in place.
  Ai_ComputeCellData();
  Member(4, 4, 1);
  SetCentre(4, 4);
  SetTarget(22, 22);
  group().mission = 4;
  group().activeMission = 4;

  // Empties the log, so that the comparison below sees only the searches made by this one call.
  g_aiHooks.clear();
  Rand_SetSeed(kSeed);
  ASSERT_TRUE(SAI_GroupPlanRoute(&group()));
  // A plan that succeeds draws nothing, however often the target had to be pulled.
  EXPECT_EQ(DrawsSince(kSeed), 0);
  // From (4, 4), tile 124, for side 0, task type 1, caution 2.
  EXPECT_EQ(g_aiHooks,
            "hook SAI_FindRoute 124 682 0 1 2\n"
            "hook SAI_FindRoute 124 651 0 1 2\n"
            "hook SAI_FindRoute 124 620 0 1 2\n"
            "hook SAI_FindRoute 124 589 0 1 2\n");
  // The pull changes the group's own target, not just the end of the search. Tile (22, 22) is 22 *
  // 30 + 22 = 682, and a diagonal step back takes off 31: 651, 620, then 589, which is (19, 19).
  EXPECT_TRUE(OnTile(group().target, 19, 19));
  ASSERT_NE(group().route, nullptr);
  // A new plan begins at its first waypoint, here the group's own centre, and the step target is
  // set to the same place.
  EXPECT_EQ(group().routeNext, group().route);
  ASSERT_NE(group().stepTarget, nullptr);
  EXPECT_TRUE(Ai_SamePlace(group().stepTarget, group().route));
  EXPECT_TRUE(OnTile(group().route, 4, 4));
}

TEST_F(MissionTest, AnUnreachableTargetNextToTheGroupGivesUpForOneToSixSteps) {
  // The target (7, 7) is walled in; the group stands in the neighbouring cell (1, 1).
  for (i32 x = 6; x <= 8; ++x)
    for (i32 y = 6; y <= 8; ++y) world_.sim().tileCostAt[world_.Tile(x, y)] = 0;
  Ai_ComputeCellData();
  Member(3, 3, 1);
  SetCentre(3, 3);
  SetTarget(7, 7);
  group().mission = 4;
  group().activeMission = 4;
  // This start, the chain, the step target and the done mark are leftovers of an earlier advance.
  // They are there so that the checks can show them cleared when planning gives up.
  group().missionStart = 90;
  group().route = group().routeNext = Chain({{3, 3}, {7, 7}});
  const AiLocation step = Tile(5, 5);
  group().stepTarget = Ai_NewLocationCopy(&step);
  group().memberDone[0] = 1;

  g_aiHooks.clear();
  Rand_SetSeed(kSeed);
  // A cell is 3 tiles wide, so the centre (3, 3) lies in cell (1, 1) and the target (7, 7) in cell
  // (2, 2). With the group this near, one failed search is enough to give up.
  EXPECT_FALSE(SAI_GroupPlanRoute(&group()));
  EXPECT_EQ(DrawsSince(kSeed), 1);
  // Within one cell no pull is tried.
  EXPECT_EQ(g_aiHooks, "hook SAI_FindRoute 93 217 0 1 2\n");
  EXPECT_TRUE(OnTile(group().target, 7, 7));
  EXPECT_EQ(group().activeMission, 0);
  // The single draw gives r from 0 to 5, so the group idles in mission 0 for 6 down to 1 steps.
  // The target stays, but the route and everything tied to it are dropped.
  EXPECT_EQ(group().missionTime, 6 - FirstDrawFrom(kSeed));
  EXPECT_EQ(group().missionStart, -1);
  EXPECT_EQ(group().memberDone[0], 0);
  EXPECT_EQ(group().route, nullptr);
  EXPECT_EQ(group().routeNext, nullptr);
  EXPECT_EQ(group().stepTarget, nullptr);
}

// ---------------------------------------------------------------------------
// The advance along the route

struct AdvanceCase {
  const char* name;
  std::vector<std::pair<i32, i32>> route;  // the first is routeNext
  std::pair<i32, i32> centre;
  std::pair<i32, i32> step;       // the step target afterwards
  i32 routeNextIndex;             // where routeNext stands afterwards
};
void PrintTo(const AdvanceCase& c, std::ostream* os) { *os << c.name; }

class GroupAdvance : public MissionTest, public ::testing::WithParamInterface<AdvanceCase> {};

TEST_P(GroupAdvance, StepsToTheFirstWaypointBeyondFourTiles) {
  const AdvanceCase& c = GetParam();
  Member(c.centre.first, c.centre.second, 1);
  SetCentre(c.centre.first, c.centre.second);
  SetTarget(c.route.back().first, c.route.back().second);
  group().mission = 4;
  group().activeMission = 4;
  group().route = group().routeNext = Chain(c.route);
  // The waypoints' addresses are noted before the advance. A waypoint may be moved to another
  // tile, so routeNext is compared by identity and not by place.
  std::vector<AiLocation*> waypoints;
  for (AiLocation* w = group().route; w; w = w->next) waypoints.push_back(w);

  ASSERT_TRUE(SAI_GroupAdvance(&group()));
  EXPECT_EQ(group().missionTime, 6);
  ASSERT_NE(group().stepTarget, nullptr);
  EXPECT_TRUE(OnTile(group().stepTarget, c.step.first, c.step.second))
      << group().stepTarget->tileX << "," << group().stepTarget->tileY;
  EXPECT_EQ(group().routeNext, waypoints[static_cast<size_t>(c.routeNextIndex)]);
}

// Distance is the larger of the x and y differences: from (4, 4), tile (8, 8) counts 4 and (14,
// 10) counts 10. In StopsAtTheLastWaypoint both waypoints are within 4 tiles, but nothing follows
// (7, 4), so it is the step target as it stands.
INSTANTIATE_TEST_SUITE_P(
    Missions, GroupAdvance,
    ::testing::Values(
        // (8, 8) is 4 tiles from the centre and passed; (14, 10) stops the walk 10 tiles
        // away, so the passed waypoint becomes the centre's cell (1, 1) moved one cell
        // toward it, cell (2, 2): its centre tile (7, 7).
        AdvanceCase{"PassesWaypointsWithinFourTiles", {{6, 6}, {8, 8}, {14, 10}, {26, 10}},
                    {4, 4}, {7, 7}, 1},
        AdvanceCase{"StopsAtTheLastWaypoint", {{5, 4}, {7, 4}}, {4, 4}, {7, 4}, 1},
        // (9, 4) is 5 tiles away: the last passed waypoint becomes the centre moved one cell
        // east, (7, 4).
        AdvanceCase{"StrungOutGathersOneCellFromTheCentre", {{4, 4}, {9, 4}, {20, 4}}, {4, 4},
                    {7, 4}, 0},
        AdvanceCase{"StrungOutWithoutPassingMovesTheFirstWaypoint", {{13, 4}, {20, 4}}, {4, 4},
                    {7, 4}, 0}),
    [](const auto& info) { return info.param.name; });

// First the ordered mission is wrong while the target is good, then the mission is right and the
// target missing. Either alone makes SAI_GroupAdvance refuse.
TEST_F(MissionTest, AnAdvanceNeedsAMovingMissionAndATargetOnTheGrid) {
  Member(4, 4, 1);
  SetCentre(4, 4);
  for (i8 m : {3, 7, 9, -1}) {
    SetTarget(20, 4);
    group().mission = m;
    EXPECT_FALSE(SAI_GroupAdvance(&group())) << int{m};
  }
  group().mission = 4;
  Ai_FreeLocation(group().target);
  group().target = nullptr;
  EXPECT_FALSE(SAI_GroupAdvance(&group()));
  // None of the refused calls may have planned a route on the way.
  EXPECT_EQ(group().route, nullptr);
}

// ---------------------------------------------------------------------------
// The end checks

struct EndCase {
  const char* name;
  i8 mission;
  i8 active;
  // Steps allowed since started; -1 sets no limit.
  i32 time;
  i32 started;  // AI clock; the check runs at 100
  bool contact;
  // One entry for each of the two members, in the order the test adds them; morale is laid out the
  // same way.
  u8 done[2];
  u8 morale[2];
  bool ended;
};
void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }

class CheckGroupMissions : public MissionTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(CheckGroupMissions, EndsOnTimeContactOrMembersDone) {
  const EndCase& c = GetParam();
  AiUnit* a = Member(4, 4, 1);
  AiUnit* b = Member(5, 4, 1);
  a->goodMorale = c.morale[0];
  b->goodMorale = c.morale[1];
  // Only the second member is in contact, so the contact cases also show that one member is
  // enough.
  if (c.contact) b->lastContactTime = static_cast<u32>(g_aiClock - 2);
  SetCentre(4, 4);
  group().mission = c.mission;
  group().activeMission = c.active;
  group().missionTime = c.time;
  group().missionStart = c.started;
  group().memberDone[0] = c.done[0];
  group().memberDone[1] = c.done[1];
  SAI_CheckGroupMissions();
  EXPECT_EQ(group().missionEnded, c.ended ? 1 : 0);
}

// The time is up once clock minus start reaches it: 100 - 94 = 6 ends a mission of 6 steps, 100 -
// 95 = 5 does not. Whether contact ends a mission depends on the ordered and the active one
// together: an advance (4) ends under orders 6 and 8 but goes on under 2 and 4. The last three
// cases have their time long past, so only the missing good morale or the invalid active mission
// keeps them from ending.
INSTANTIATE_TEST_SUITE_P(
    Missions, CheckGroupMissions,
    ::testing::Values(
        EndCase{"TimeUp", 4, 4, 6, 94, false, {0, 0}, {1, 1}, true},
        EndCase{"TimeNotYetUp", 4, 4, 6, 95, false, {0, 0}, {1, 1}, false},
        EndCase{"UnlimitedNeverEnds", 4, 4, -1, 0, false, {0, 0}, {1, 1}, false},
        EndCase{"ContactEndsHold2", 2, 2, -1, 0, true, {0, 0}, {1, 1}, true},
        EndCase{"ContactEndsAdvanceOf6", 6, 4, -1, 0, true, {0, 0}, {1, 1}, true},
        EndCase{"ContactEnds8", 8, 8, -1, 0, true, {0, 0}, {1, 1}, true},
        EndCase{"ContactEndsAdvanceOf8", 8, 4, -1, 0, true, {0, 0}, {1, 1}, true},
        EndCase{"ContactLeavesAdvanceOf4", 4, 4, -1, 0, true, {0, 0}, {1, 1}, false},
        EndCase{"ContactLeavesAdvanceOf2", 2, 4, -1, 0, true, {0, 0}, {1, 1}, false},
        EndCase{"ContactLeaves6Itself", 6, 6, -1, 0, true, {0, 0}, {1, 1}, false},
        EndCase{"AllMembersDone", 4, 4, -1, 0, false, {1, 1}, {1, 1}, true},
        EndCase{"OneMemberNotDone", 4, 4, -1, 0, false, {1, 0}, {1, 1}, false},
        EndCase{"ShakenMemberNeedNotBeDone", 4, 4, -1, 0, false, {1, 0}, {1, 0}, true},
        EndCase{"NoMemberOfGoodMoraleIsSkipped", 4, 4, 6, 0, false, {0, 0}, {0, 0}, false},
        EndCase{"NoActiveMission", 4, -1, 6, 0, false, {1, 1}, {1, 1}, false},
        EndCase{"Active9IsNoMission", 4, 9, 6, 0, false, {1, 1}, {1, 1}, false}),
    [](const auto& info) { return info.param.name; });

TEST_F(MissionTest, WithoutAComputerSideNoMissionEnds) {
  Member(4, 4, 1);
  group().mission = 4;
  group().activeMission = 4;
  // A time of 0 from a start of 0 is long over at clock 100, so the missing computer side is the
  // only thing that keeps the mission from ending.
  group().missionTime = 0;
  group().missionStart = 0;
  g_aiCommander.aiSide = 255;
  SAI_CheckGroupMissions();
  EXPECT_EQ(group().missionEnded, 0);
}

// ---------------------------------------------------------------------------
// What a member does

TEST_F(MissionTest, NoActionOutsideTheComputersGroups) {
  // Player, group index and active mission are spoiled one at a time, with the first two put right
  // again before the next, so each null answer has a single cause.
  AiUnit* u = Member(4, 4, 1);
  group().activeMission = 1;
  // Another player's unit.
  u->player = 1;
  EXPECT_EQ(SAI_ChooseUnitAction(u), nullptr);
  u->player = 0;
  // In no group.
  u->groupIndex = -1;
  EXPECT_EQ(SAI_ChooseUnitAction(u), nullptr);
  u->groupIndex = 1;
  for (i8 a : {-1, 7, 9}) {
    group().activeMission = a;
    EXPECT_EQ(SAI_ChooseUnitAction(u), nullptr) << int{a};
  }
}

struct HoldCase {
  const char* name;
  i8 active;
  u8 posture;
  u8 taskType;
  i32 clock;
  bool act;  // false: no action for any draw
  u16 duration;
};
void PrintTo(const HoldCase& c, std::ostream* os) { *os << c.name; }

class HoldWithoutEnemy : public MissionTest, public ::testing::WithParamInterface<HoldCase> {};

// With no enemy known the member holds; across many seeds the answer never changes.
TEST_P(HoldWithoutEnemy, HoldsForTheMissionsTime) {
  const HoldCase& c = GetParam();
  AiUnit* u = Member(4, 4, c.taskType);
  u->senseFlags &= ~AIS_NEVER_HELD;
  group().activeMission = c.active;
  g_aiCommander.posture[0] = c.posture;
  g_aiClock = c.clock;
  // A choice that hung on a draw would sooner or later give null or another duration among forty
  // seeds. WaitInMission3 covers the settings where a draw does decide.
  for (i32 seed = 1; seed <= 40; ++seed) {
    Rand_SetSeed(seed);
    AiGoal* task = Keep(SAI_ChooseUnitAction(u));
    ASSERT_NE(task, nullptr) << seed;
    // Foot units hold by hiding, all other types by defending.
    EXPECT_EQ(task->type, Ai_IsFootTaskType(c.taskType) ? GOAL_HIDE : GOAL_DEFEND);
    EXPECT_EQ(task->duration, c.duration);
  }
}

// The clocks of 30 and 60 are the last steps before the random wait can set in: WaitInMission3
// finds it at 31 for types 10 and 6 and at 61 for gun type 16. The late cases at 100 show that
// posture 3 for the gun and posture 4 for type 6 hold regardless of the clock.
INSTANTIATE_TEST_SUITE_P(
    Missions, HoldWithoutEnemy,
    ::testing::Values(
        // On open ground a foot unit's own hold lasts 1 step.
        HoldCase{"Active0HoldsItsOwnTime", 0, 3, 1, 100, true, 1},
        HoldCase{"Active1HoldsThree", 1, 0, 1, 100, true, 3},
        HoldCase{"Active3Posture3Rifles", 3, 3, 1, 100, true, 3},
        HoldCase{"Active3Posture4Type6Late", 3, 4, 6, 100, true, 3},
        HoldCase{"Active3Posture3GunLate", 3, 3, 14, 100, true, 3},
        HoldCase{"Active3Posture2GunEarly", 3, 2, 15, 60, true, 3},
        HoldCase{"Active3Posture0Type6Early", 3, 0, 6, 30, true, 3},
        HoldCase{"Active3VehicleEarly", 3, 2, 10, 30, true, 3}),
    [](const auto& info) { return info.param.name; });

struct WaitCase {
  const char* name;
  u8 posture;
  u8 taskType;
  i32 clock;
  // The draw lies in 0 to 99, so this is also the chance in percent that the unit gets no action.
  i32 below;  // no action when the draw mod 100 is below this
};
void PrintTo(const WaitCase& c, std::ostream* os) { *os << c.name; }

class WaitInMission3 : public MissionTest, public ::testing::WithParamInterface<WaitCase> {};

TEST_P(WaitInMission3, LeavesTheUnitToItselfOnALowDraw) {
  const WaitCase& c = GetParam();
  AiUnit* u = Member(4, 4, c.taskType);
  group().activeMission = 3;
  g_aiCommander.posture[0] = c.posture;
  g_aiClock = c.clock;
  // Tries both ends of the range and both sides of the limit. With a limit of 50, a draw of 49
  // must give no action and one of 50 must give the hold.
  for (i32 r : {0, c.below - 1, c.below, 99}) {
    // Searches upward for a seed whose first draw modulo 100 is exactly r; the loop has no other
    // way out.
    i32 seed = 1;
    for (;; ++seed) {
      Rand_SetSeed(seed);
      if (static_cast<i32>(Rand_Next() % 100) == r) break;
    }
    // The search has used up the draw it was looking for, so the seed is set again to let
    // SAI_ChooseUnitAction make the same draw.
    Rand_SetSeed(seed);
    AiGoal* task = Keep(SAI_ChooseUnitAction(u));
    // One draw is made whether or not an action follows.
    EXPECT_EQ(DrawsSince(seed), 1);
    if (r < c.below) {
      EXPECT_EQ(task, nullptr) << r;
    } else {
      ASSERT_NE(task, nullptr) << r;
      EXPECT_EQ(task->duration, 3);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Missions, WaitInMission3,
    ::testing::Values(WaitCase{"VehicleFrom31", 3, 10, 31, 50},
                      WaitCase{"Type6From31InPosture2", 2, 6, 31, 33},
                      WaitCase{"GunFrom61InPosture0", 0, 16, 61, 33}),
    [](const auto& info) { return info.param.name; });

// The member and the enemy stand 3 tiles apart, see each other and are both flagged as in contact.
// Missions that would otherwise hold must then give an attack on that very unit.
TEST_F(MissionTest, AMemberEngagesASeenEnemyWhileHolding) {
  AiUnit* u = Member(4, 4, 1);
  AiUnit* enemy = world_.AddUnitAt(1, 7, 4, 1);
  enemy->senseFlags |= AIS_IN_CONTACT;
  u->senseFlags |= AIS_IN_CONTACT;
  // Both armour values are below the firepower of 20 that the member's team is given against this
  // enemy further down.
  enemy->maxFirepowerArmour = enemy->firepowerArmour = 10;
  world_.sim().SeeEachOther(u->team, enemy->team);
  Ai_SetAllFireDirs(1, enemy->location, 3);
  world_.sim().firepower[{u->team, enemy->team}] = 20;
  // Run again once contact, sight and firepower are all in place, since Member rebuilt the lists
  // before the enemy existed.
  Ai_RebuildUnitLists();
  for (i8 a : {0, 2, 3, 8}) {
    group().activeMission = a;
    AiGoal* task = Keep(SAI_ChooseUnitAction(u));
    ASSERT_NE(task, nullptr) << int{a};
    EXPECT_EQ(task->type, GOAL_ATTACK_UNIT) << int{a};
    EXPECT_EQ(task->targetUnit, enemy);
    // Mission 3 keeps its fixed time of 3 steps even for an attack; for the other missions the
    // duration is left open.
    if (a == 3) {
      EXPECT_EQ(task->duration, 3);
    }
  }
}

// ---------------------------------------------------------------------------
// Formation moves

// The step target at (15, 15) on a route on to (24, 15); the axis runs east.
class FormationTest : public MissionTest {
 protected:
  // Puts the group in the middle of an advance, with route and step target set by hand so that
  // nothing has to be planned. It overwrites both pointers, so a test that calls it again must
  // free and clear them first.
  AiUnit* Setup(i32 tileX, i32 tileY, u8 taskType, i8 role) {
    AiUnit* u = Member(tileX, tileY, taskType, role);
    // The move's destination, speed and style are written to this manoeuvre goal, which is where
    // the tests read them.
    u->goal = SAI_GoalManoeuvre(u);
    SetCentre(15, 15);
    SetTarget(24, 15);
    group().mission = 4;
    group().activeMission = 4;
    group().route = group().routeNext = Chain({{9, 15}, {15, 15}, {24, 15}});
    const AiLocation step = Tile(15, 15);
    group().stepTarget = Ai_NewLocationCopy(&step);
    return u;
  }
};

struct FormationCase {
  const char* name;
  i8 role;
  std::pair<i32, i32> place;
};
void PrintTo(const FormationCase& c, std::ostream* os) { *os << c.name; }

class FormationPlace : public FormationTest,
                       public ::testing::WithParamInterface<FormationCase> {};

// The member starts at (3, 15), 21 tiles from the next waypoint (24, 15). Even the rear place (13,
// 15) is only 11 tiles from it, so all five roles have reason to move.
TEST_P(FormationPlace, MovesTwoTilesByRoleAlongTheAxis) {
  const FormationCase& c = GetParam();
  AiUnit* u = Setup(3, 15, 1, c.role);
  AiGoal* task = Keep(SAI_ChooseUnitAction(u));
  ASSERT_NE(task, nullptr);
  EXPECT_EQ(task->type, GOAL_MOVE_LEG);
  EXPECT_TRUE(OnTile(u->goal->destination, c.place.first, c.place.second))
      << u->goal->destination->tileX << "," << u->goal->destination->tileY;
  EXPECT_EQ(u->goal->routeSpeed, 2);
  EXPECT_EQ(u->routeRequest, nullptr);
  // A member still on its way is not done; otherwise the mission could end before the formation is
  // reached.
  EXPECT_EQ(group().memberDone[0], 0);
}

// With the axis east the front is 2 tiles toward higher x. Left is north, toward lower y: 15 - 2 =
// 13.
INSTANTIATE_TEST_SUITE_P(
    Missions, FormationPlace,
    ::testing::Values(FormationCase{"FrontAhead", 0, {17, 15}},
                      FormationCase{"CentreStays", 1, {15, 15}},
                      FormationCase{"LeftToTheNorth", 2, {15, 13}},
                      FormationCase{"RightToTheSouth", 3, {15, 17}},
                      FormationCase{"RearBehind", 4, {13, 15}}),
    [](const auto& info) { return info.param.name; });

// Being seen or posture 2 raises the speed of types 1 and 17 to 3, while type 18 stays at 1
// although it is seen in posture 3. Style 14 must go with speed 3 and with no other.
TEST_F(FormationTest, SpeedIsQuickWhenSeenOrInALaterPosture) {
  struct Case {
    u8 taskType;
    bool seen;
    u8 posture;
    u16 speed;
  };
  for (const Case& c : {Case{1, true, 0, 3}, Case{17, false, 2, 3}, Case{7, false, 1, 2},
                        Case{10, false, 0, 1}, Case{18, true, 3, 1}}) {
    AiUnit* u = Setup(3, 15, c.taskType, 1);
    if (c.seen) u->senseFlags |= AIS_IN_CONTACT;
    g_aiCommander.posture[0] = c.posture;
    AiGoal* task = Keep(SAI_ChooseUnitAction(u));
    ASSERT_NE(task, nullptr) << int{c.taskType};
    EXPECT_EQ(u->goal->routeSpeed, c.speed) << int{c.taskType};
    EXPECT_EQ(u->goal->style == 14, c.speed == 3) << int{c.taskType};
    // The next case makes a fresh member.
    group().memberCount = 0;
    // With the count at 0 and the slot empty, the member made by the next Setup takes index 0
    // again.
    group().members[0] = nullptr;
    Ai_FreeLocation(group().route);
    Ai_FreeLocation(group().stepTarget);
    // routeNext pointed into the chain just freed, and Setup installs new pointers without looking
    // at the old ones.
    group().route = group().routeNext = group().stepTarget = nullptr;
  }
}

TEST_F(FormationTest, AMemberNoFartherFromTheNextWaypointIsDoneAndHolds) {
  // (20, 15) is 4 tiles from (24, 15), its place (17, 15) 7.
  AiUnit* u = Setup(20, 15, 1, 0);
  AiGoal* task = Keep(SAI_ChooseUnitAction(u));
  ASSERT_NE(task, nullptr);
  EXPECT_EQ(task->type, GOAL_HIDE);
  // This is the mark that SAI_CheckGroupMissions counts: the mission ends once the members of good
  // morale all have it.
  EXPECT_EQ(group().memberDone[0], 1);
}

// A tie counts as near enough. The member is 6 rows off the waypoint's line and its place only 2,
// but the 9 columns decide both distances.
TEST_F(FormationTest, AMemberAsNearAsItsPlaceDoesNotMove) {
  // Role 2's place (15, 13) and the member's (15, 21) are both 9 tiles from (24, 15).
  AiUnit* u = Setup(15, 21, 1, 2);
  AiGoal* task = Keep(SAI_ChooseUnitAction(u));
  ASSERT_NE(task, nullptr);
  EXPECT_EQ(task->type, GOAL_HIDE);
  EXPECT_EQ(group().memberDone[0], 1);
}

TEST_F(FormationTest, NoMoveForAnImmobileOrCloseOrHousedMember) {
  {
    AiUnit* u = Setup(3, 15, 1, 0);
    // Without a vehicle value the member cannot move. It is marked done where it stands, so it
    // does not hold up the group's mission.
    u->vehicleValue = 0;
    EXPECT_EQ(Keep(SAI_ChooseUnitAction(u))->type, GOAL_HIDE);
    EXPECT_EQ(group().memberDone[0], 1);
  }
  // Cleared so that the second half proves its own mark and does not pass on the one left by the
  // first.
  group().memberDone[0] = 0;
  {
    // One tile from its place.
    group().members[0]->groupIndex = -1;
    group().memberCount = 0;
    group().members[0] = nullptr;
    Ai_FreeLocation(group().route);
    Ai_FreeLocation(group().stepTarget);
    group().route = group().routeNext = group().stepTarget = nullptr;
    // The front's place is (17, 15). The member is 8 tiles from the next waypoint and its place 7,
    // so the rule of being no farther does not apply here; being one tile from the place is what
    // stops the move.
    AiUnit* u = Setup(16, 15, 1, 0);
    EXPECT_EQ(Keep(SAI_ChooseUnitAction(u))->type, GOAL_HIDE);
    EXPECT_EQ(group().memberDone[0], 1);
  }
}

TEST_F(FormationTest, AHousedRiflemanStaysInHisBuilding) {
  // The building stands on the member's own tile. Only this entry is removed for the second half,
  // while the unit and its flags stay as they are, so the building alone accounts for the change.
  world_.sim().buildingAt[world_.Tile(3, 15)] = 7;
  AiUnit* u = Setup(3, 15, 6, 0);
  u->senseFlags |= 0x8000;
  EXPECT_EQ(Keep(SAI_ChooseUnitAction(u))->type, GOAL_HIDE);
  EXPECT_EQ(group().memberDone[0], 1);
  // Outside a building he moves.
  world_.sim().buildingAt.clear();
  // The mark from the housed half would otherwise still stand when the move is asked for.
  group().memberDone[0] = 0;
  EXPECT_EQ(Keep(SAI_ChooseUnitAction(u))->type, GOAL_MOVE_LEG);
}

// The front's place (17, 15) and the tile before it are closed. The member stands to the west at
// (3, 15), so the place slides back over (16, 15) to (15, 15), the first tile that can be entered.
TEST_F(FormationTest, APlaceThatCannotBeEnteredIsPulledTowardTheMember) {
  world_.sim().tileCostAt[world_.Tile(17, 15)] = 0;
  world_.sim().tileCostAt[world_.Tile(16, 15)] = 0;
  Ai_ComputeCellData();
  AiUnit* u = Setup(3, 15, 1, 0);
  ASSERT_NE(Keep(SAI_ChooseUnitAction(u)), nullptr);
  EXPECT_TRUE(OnTile(u->goal->destination, 15, 15));
}

TEST_F(FormationTest, NearAnEnemyObjectiveTheMemberStandsAtItsEdge) {
  struct Case {
    bool blocked;  // (21, 16) cannot be entered
    std::pair<i32, i32> place;
  };
  for (const Case& c : {Case{false, {21, 16}}, Case{true, {20, 16}}}) {
    // Objectives and tile costs are carried over from one case to the next, so both are emptied
    // before the new ones are set and the cell data is computed again.
    Ai_FreeObjectives();
    world_.sim().tileCostAt.clear();
    if (c.blocked) world_.sim().tileCostAt[world_.Tile(21, 16)] = 0;
    Ai_ComputeCellData();
    // The objective of cell (7, 5) stands on (22, 16); the front's place is (17, 15).
    SAI_AddObjective(1, 7, 5, 10);
    // Cell (7, 5) has its middle at 7 * 3 + 1 = 22 and 5 * 3 + 1 = 16. The member comes from the
    // west and so stops one tile short, on (21, 16), or on (20, 16) when that tile is closed.
    AiUnit* u = Setup(3, 15, 1, 0);
    ASSERT_NE(Keep(SAI_ChooseUnitAction(u)), nullptr);
    EXPECT_TRUE(OnTile(u->goal->destination, c.place.first, c.place.second))
        << u->goal->destination->tileX << "," << u->goal->destination->tileY;
    // Takes the old member out of the group and frees the route, so that the next Setup starts
    // with an empty group.
    group().members[0]->groupIndex = -1;
    group().memberCount = 0;
    group().members[0] = nullptr;
    Ai_FreeLocation(group().route);
    Ai_FreeLocation(group().stepTarget);
    group().route = group().routeNext = group().stepTarget = nullptr;
  }
}

// The whole way: the commander's step starts the ordered mission, and the member's
// manoeuvre takes its move from it. The smoothed route on open ground runs straight from the
// centre (4, 15) to the target (24, 15), 20 tiles: strung out, the group gathers one cell
// east of its centre, on (7, 15).
TEST_F(MissionTest, TheCommandersStepSendsTheMembersTowardTheTarget) {
  AiUnit* u = Member(4, 15, 1, 1);
  // SAI_RunManoeuvre works on the unit's goal, so it has to be in place before the call below.
  u->goal = SAI_GoalManoeuvre(u);
  SetCentre(4, 15);
  SetTarget(24, 15);
  group().mission = 4;
  // Only the ordered mission is set beforehand; the commander's step must make it active, plan the
  // route and choose the step target by itself.
  ASSERT_TRUE(SAI_CommanderStep(0));
  EXPECT_EQ(group().activeMission, 4);
  EXPECT_EQ(group().missionTime, 6);
  EXPECT_TRUE(OnTile(group().stepTarget, 7, 15));

  // Asked through the manoeuvre this time, not through SAI_ChooseUnitAction directly. Role 1 is
  // the centre of the formation, so the member's place is the step target itself: one cell, or 3
  // tiles, from x = 4 to x = 7.
  AiGoal* task = Keep(SAI_RunManoeuvre(u));
  ASSERT_NE(task, nullptr);
  EXPECT_EQ(task->type, GOAL_MOVE_LEG);
  EXPECT_TRUE(OnTile(u->goal->destination, 7, 15));
  EXPECT_EQ(group().memberDone[0], 0);
}

// ---------------------------------------------------------------------------
// The manoeuvre's two questions

TEST_F(MissionTest, AGroupMissionAppliesToTheComputersMembersInAnOperation) {
  AiUnit* u = Member(4, 4, 1);
  group().activeMission = 4;
  EXPECT_TRUE(SAI_GroupMissionApplies(0, u));
  // The member and its active mission stay valid in this loop, so the operation alone makes the
  // answer false.
  for (u8 op : {0, 8, 18, 255}) {
    g_aiCommander.operation[0] = op;
    EXPECT_FALSE(SAI_GroupMissionApplies(0, u)) << int{op};
  }
  // A valid operation is put back, or the checks that follow would be false for the wrong reason.
  g_aiCommander.operation[0] = 17;
  EXPECT_TRUE(SAI_GroupMissionApplies(0, u));
  EXPECT_FALSE(SAI_GroupMissionApplies(1, u));
  for (i8 a : {-1, 7, 9}) {
    group().activeMission = a;
    EXPECT_FALSE(SAI_GroupMissionApplies(0, u)) << int{a};
  }
  // Mission 0 counts as a mission here; -1 is the value that means none.
  group().activeMission = 0;
  EXPECT_TRUE(SAI_GroupMissionApplies(0, u));
  u->groupIndex = -1;
  EXPECT_FALSE(SAI_GroupMissionApplies(0, u));

  // The unit goes back into its group and a second member joins it, so that the check can show
  // SAI_MarkMemberDone marking the unit's own slot and leaving its neighbour's alone.
  u->groupIndex = 1;
  Member(5, 4, 1);
  SAI_MarkMemberDone(u);
  EXPECT_EQ(group().memberDone[0], 1);
  EXPECT_EQ(group().memberDone[1], 0);
}

}  // namespace
