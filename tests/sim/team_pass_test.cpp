// The team pass: the handlers that turn the run order into the team's activity, the
// acknowledgement of a fresh Attack, the team's own decision and its dice, the route
// checks of a team that broke off.
#include "sim/positions_world.h"

#include "core/random.h"
#include "front/front.h"

#include <memory>
#include <ostream>
#include <string>

namespace team_pass_test {
namespace {

using positions_test::PositionsWorld;
using team_test::TileAt;

// Most texts repeat their own id, so a message found in the hook log shows which string the code
// looked up.
const char kPassLibrary[] = R"({
  "version": "1.0.0.0",
  "strings": {
    "19404": "The team has left the battle.",
    "28004": "t28004", "28005": "t28005", "28006": "t28006", "28007": "t28007",
    "28008": "t28008", "28010": "t28010", "28011": "t28011", "28012": "t28012",
    "28457": "The mortar is out.",
    "28458": "Digging in.",
    "28759": "Gun Crew", "28760": "Vehicle Crew",
    "28761": "t28761", "28762": "t28762", "28763": "t28763", "28764": "t28764",
    "28769": "Team %d of player %d has no team kind.",
    "28772": "%s Det.", "28805": "Tank Crew",
    "30025": "Caption One", "30026": "Caption Two", "30027": "Text missing",
    "30756": "t30756"
  },
  "dialogs": {},
  "accelerators": {}
})";

// Stands for "no target" in an order's targetTeam; Order pairs it with targetPlayer 255.
constexpr u16 kNoTeam = 0xFFFF;
constexpr u32 kNoTile = 0xFFFFFFFFu;
// The bit of stressWord that asks a team to decide again. It lies just below the four bits that
// ReactionLevelOf reads.
constexpr u32 kRedecide = 1u << 23;

// The squad stands at element (9, 9): tile (2, 2), sub-element 5.
constexpr u32 kSquadTile = TileAt(2, 2);
constexpr u8 kSquadSub = 5;

// Element (x, y) as a tile and sub-element.
struct Spot {
  u32 tile;
  u8 sub;
};
// Splits an element position into its tile and its place in the tile's 4 by 4 grid. At(9, 9) gives
// tile (2, 2) and sub-element 1 * 4 + 1 = 5. Coordinates must not be negative, since / and % round
// toward zero.
constexpr Spot At(i32 x, i32 y) {
  return {TileAt(x / 4, y / 4), static_cast<u8>((y % 4) * 4 + x % 4)};
}

// Builds an order without a target. Tests that need one set targetTeam and targetPlayer
// afterwards, and both must be set together.
TeamOrder Order(u32 kind, Spot p, u32 serial, u8 precise = 0) {
  TeamOrder o{};
  o.kind = kind;
  o.tile = p.tile;
  o.subElement = p.sub;
  o.targetTeam = kNoTeam;
  o.targetPlayer = 255;
  o.serial = serial;
  o.preciseGoal = precise;
  return o;
}

// Compares field by field rather than byte by byte, so padding in the struct cannot make equal
// orders differ.
bool Same(const TeamOrder& a, const TeamOrder& b) {
  return a.kind == b.kind && a.tile == b.tile && a.subElement == b.subElement &&
         a.targetTeam == b.targetTeam && a.targetPlayer == b.targetPlayer &&
         a.serial == b.serial && a.preciseGoal == b.preciseGoal;
}

// Counts plain substrings. A text that ends in a number also matches longer numbers that start
// with it, so a result code 1 would count a logged 10 as well.
i32 Count(const std::string& text, const std::string& what) {
  i32 n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// The level sits in bits 24 to 27, so a stressWord of 2u << 24 reads as level 2 and the kRedecide
// bit below is shifted out.
u32 ReactionLevelOf(const Team& t) { return (t.stressWord >> 24) & 0xF; }

// Builds the exact line that the message hook logs for the squad, with the text in quotes, then
// the level, then the cue. Comparing whole lines checks all three at once.
std::string Message(const char* text, i32 level, i32 cue) {
  return std::string("hook INT_TeamMessage 0:0 \"") + text + "\" " + std::to_string(level) + " " +
         std::to_string(cue);
}

// The fixture puts a squad of two at element (9, 9) with the given order, the run order and the
// activity all set to the same Defend, so nothing is pending. A test changes one of these orders,
// runs the whole pass or a single handler, and then reads the orders, the members' waypoints and
// the log in g_simHooks. Order serials tell which order a result came from.
class TeamPass : public PositionsWorld {
 public:
  // gtest runs this once for each suite, and the suites derived from this class inherit it. The
  // game run is therefore shared by the cases of a suite and built again for the next one.
  static void SetUpTestSuite() {
    run_ = std::make_unique<report_test::GameRun>();
    ASSERT_TRUE(run_->Start({}, kPassLibrary));
  }
  static void TearDownTestSuite() { run_.reset(); }

 protected:
  void SetUp() override {
    PositionsWorld::SetUp();
    savedState_ = g_gameState;
    state_ = GameState{};
    g_gameState = &state_;
    // Choosing a fire activity writes this global, as HiddenTarget checks, so it is cleared before
    // and after each test.
    g_sideSeesAllEnemies = 0;
    Team& t = MakeTeam(0);
    // The goal starts at the squad's own place, so a test can see whether a handler moved it.
    t.tile = t.goalTile = kSquadTile;
    t.subElement = t.goalSubElement = kSquadSub;
    t.facing = 2;
    t.givenOrder = Order(12, {kSquadTile, kSquadSub}, 1);
    t.runOrder = t.currentActivity = t.givenOrder;
    AddMember(t, 0, 0, 9, 9);
    AddMember(t, 1, 1, 8, 9);
  }
  void TearDown() override {
    g_gameState = savedState_;
    g_sideSeesAllEnemies = 0;
    // RouteHome turns the home edge to other sides; the remaining tests rely on home being west,
    // 6.
    g_homeEdgeDirection[0] = 6;
    PositionsWorld::TearDown();
  }

  Team& Squad() { return TeamNo(0); }

  // A foot team of player 1 at element (x, y), in the open and active.
  Team& Enemy(i32 x, i32 y) {
    Team& e = MakeTeam(1, 0, 1);
    const Spot p = At(x, y);
    e.tile = e.goalTile = p.tile;
    e.subElement = e.goalSubElement = p.sub;
    // Exposure above 0 keeps the team usable as a target; HiddenTarget shows that at 0 the target
    // is normally dropped.
    e.exposure = 4;
    AddMember(e, 0, 0, x, y);
    return e;
  }

  // Both members carry the loaded long rifle with the given skill at arms.
  void ArmSquad(i32 attrE) {
    for (i32 i = 0; i < 2; ++i) {
      Soldier& s = SoldierNo(i);
      // The rifle is taken as the last weapon type of the world, so a type appended after it would
      // change what the squad carries.
      WeaponItem& item = Give(s, 0, static_cast<u32>(weaponTypes_.size() - 1));
      item.loadedAmmo = 0;
      item.roundsLoaded = 5;
      s.attrE = attrE;
    }
  }

  GameState state_{};

 private:
  // Declared inline so that the static member can be defined inside the class; the derived suites
  // use the same pointer one after the other.
  static inline std::unique_ptr<report_test::GameRun> run_;
  GameState* savedState_ = nullptr;
};

// ---------------------------------------------------------------------------
// Run-order kinds without a handler

struct KeepCase {
  u32 kind;
};
void PrintTo(const KeepCase& c, std::ostream* os) { *os << "kind " << c.kind; }

class KindsWithoutHandler : public TeamPass, public ::testing::WithParamInterface<KeepCase> {};

TEST_P(KindsWithoutHandler, LeaveTheActivityAndRestartTheMembersWaypoints) {
  Team& t = Squad();
  // The given order differs from the activity in kind, place and serial, so anything copied from
  // it into the activity would show.
  t.givenOrder = Order(GetParam().kind, At(21, 21), 7);
  t.currentActivity = Order(12, {kSquadTile, kSquadSub}, 3);
  const TeamOrder before = t.currentActivity;
  SoldierNo(0).waypointIndex = 3;
  SoldierNo(1).waypointIndex = 2;

  // 0 reports that the activity did not change.
  EXPECT_EQ(TAI_TeamThink(nullptr, &t), 0);
  EXPECT_TRUE(Same(t.currentActivity, before));
  EXPECT_TRUE(Same(t.previousActivity, before));
  EXPECT_EQ(t.runOrder.kind, GetParam().kind);
  EXPECT_EQ(t.runOrder.serial, 7u);
  EXPECT_EQ(SoldierNo(0).waypointIndex, 0);
  EXPECT_EQ(SoldierNo(1).waypointIndex, 0);
  // The pass ends by giving the given order the serial of the activity. The activity kept its 3,
  // so the 7 is replaced by 3.
  EXPECT_EQ(t.givenOrder.serial, 3u);
  EXPECT_EQ(t.goalTile, kSquadTile);
}

INSTANTIATE_TEST_SUITE_P(Kinds, KindsWithoutHandler,
                         ::testing::Values(KeepCase{9}, KeepCase{10}, KeepCase{13}));

// ---------------------------------------------------------------------------
// Defend and the moving kinds

struct PlaceCase {
  const char* name;
  u32 kind;
  i32 x;  // the order's place at element (x, 9); the squad stands at (9, 9)
  u8 precise;
  u32 activity;
};
void PrintTo(const PlaceCase& c, std::ostream* os) { *os << c.name; }

// The cases mark the limits on both sides. Defend stays put at 12 units and moves first at 14;
// with a precise goal it stays at 8 and moves first at 10. The moving kinds count as arrived at 4
// units (x = 11) and as still on their way at 6 (x = 12).
class OrderPlace : public TeamPass, public ::testing::WithParamInterface<PlaceCase> {};

TEST_P(OrderPlace, GivesTheActivityAtTheOrdersPlace) {
  const PlaceCase& c = GetParam();
  Team& t = Squad();
  const Spot p = At(c.x, 9);
  t.givenOrder = Order(c.kind, p, 5, c.precise);
  // Kind 0 matches none of the expected activities, so each case is a change and the pass returns
  // 1.
  t.currentActivity = Order(0, {kSquadTile, kSquadSub}, 1);

  EXPECT_EQ(TAI_TeamThink(nullptr, &t), 1);
  EXPECT_EQ(t.currentActivity.kind, c.activity);
  EXPECT_EQ(t.currentActivity.tile, p.tile);
  EXPECT_EQ(t.currentActivity.subElement, p.sub);
  EXPECT_EQ(t.currentActivity.targetTeam, kNoTeam);
  EXPECT_EQ(t.currentActivity.preciseGoal, c.precise);
  EXPECT_EQ(t.currentActivity.serial, 5u);
  EXPECT_EQ(t.goalTile, p.tile);
  EXPECT_EQ(t.goalSubElement, p.sub);
  EXPECT_EQ(t.givenOrder.serial, 5u);
}

// Distances: 2 units an element, so x = 15 is 12 away.
INSTANTIATE_TEST_SUITE_P(
    Places, OrderPlace,
    ::testing::Values(PlaceCase{"defend 12 away, not precise, stays", 12, 15, 0, 12},
                      PlaceCase{"defend 12 away, precise, moves first", 12, 15, 1, 14},
                      PlaceCase{"defend 14 away moves first", 12, 16, 0, 14},
                      PlaceCase{"defend 10 away, precise, moves first", 12, 14, 1, 14},
                      PlaceCase{"defend 8 away, precise, stays", 12, 13, 1, 12},
                      PlaceCase{"sneak arrived hides", 11, 11, 0, 5},
                      PlaceCase{"move arrived defends", 14, 11, 0, 12},
                      PlaceCase{"run arrived defends", 18, 11, 1, 12},
                      PlaceCase{"take cover arrived defends", 6, 11, 0, 12},
                      PlaceCase{"rout arrived stays a rout", 3, 11, 0, 3},
                      PlaceCase{"sneak on its way", 11, 15, 0, 11},
                      PlaceCase{"move 6 away is on its way", 14, 12, 0, 14}));

struct ResetCase {
  const char* name;
  u32 kind;
  u8 newOrder;
  // The kind of the activity before the call. A move that follows another move is a continuation,
  // not a beginning.
  u32 previous;
  bool reset;
};
void PrintTo(const ResetCase& c, std::ostream* os) { *os << c.name; }

class MoveReset : public TeamPass, public ::testing::WithParamInterface<ResetCase> {};

TEST_P(MoveReset, ResetsTheMembersRouteOnlyForANewOrderOrAMoveThatBegins) {
  const ResetCase& c = GetParam();
  Team& t = Squad();
  t.runOrder = Order(c.kind, At(30, 9), 4);
  // The old activity lies at a different place from the order, so the activity changes in every
  // case and only the reset is in question.
  t.currentActivity = Order(c.previous, At(40, 40), 2);
  t.newOrder = c.newOrder;
  t.routeCount = 3;
  t.routeIndex = 1;
  for (i32 i = 0; i < 2; ++i) {
    SoldierNo(i).waypointIndex = 0;
    SoldierNo(i).prevTile1 = 77;
  }
  EXPECT_EQ(TAI_DoMove(&t, c.kind), 1);
  EXPECT_EQ(t.currentActivity.kind, c.kind);
  for (i32 i = 0; i < 2; ++i) {
    // On a reset the members head for the waypoint after the route index, 1 + 1 = 2; otherwise
    // they keep the seeded 0.
    EXPECT_EQ(SoldierNo(i).waypointIndex, c.reset ? 2 : 0) << i;
    EXPECT_EQ(SoldierNo(i).prevTile1, c.reset ? kNoTile : 77u) << i;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Moves, MoveReset,
    ::testing::Values(ResetCase{"new order", 14, 1, 14, true},
                      ResetCase{"a move after defending", 14, 0, 12, true},
                      ResetCase{"run after a move goes on", 18, 0, 14, false},
                      ResetCase{"break is no move kind", 4, 0, 12, false}));

TEST_F(TeamPass, AnUnchangedMoveReportsNoChangeAndLeavesTheRoute) {
  Team& t = Squad();
  const Spot p = At(30, 9);
  t.runOrder = Order(14, p, 4);
  t.currentActivity = Order(14, p, 2);
  // The order is marked new, yet kind and place already match the activity. That alone makes the
  // call return 0 and skip the waypoint reset.
  t.newOrder = 1;
  t.routeCount = 3;
  SoldierNo(0).waypointIndex = 0;
  EXPECT_EQ(TAI_DoMove(&t, 14), 0);
  // The serial is carried over even though nothing else changed.
  EXPECT_EQ(t.currentActivity.serial, 4u);
  EXPECT_EQ(SoldierNo(0).waypointIndex, 0);
}

TEST_F(TeamPass, AHeldTeamAnswersOneAfterTheCommandValueUpdate) {
  Team& t = Squad();
  // Without a leader the update brings the command value down to 0.
  t.commandValue = 5;
  // This bit holds the team: the pass updates the command value and then leaves the pending Move
  // with serial 6 unread.
  t.stressWord = 0x80;
  t.givenOrder = Order(14, At(30, 9), 6);
  t.runOrder = Order(12, {kSquadTile, kSquadSub}, 2);
  const TeamOrder run = t.runOrder;
  const TeamOrder activity = t.currentActivity;
  EXPECT_EQ(TAI_TeamThink(nullptr, &t), 1);
  EXPECT_EQ(t.commandValue, 0);
  EXPECT_TRUE(Same(t.runOrder, run));
  EXPECT_TRUE(Same(t.currentActivity, activity));
  // The activity is still recorded as the previous one, although the pass goes no further.
  EXPECT_TRUE(Same(t.previousActivity, activity));
  // A held team returns before the serials are matched up, so the given order keeps its 6 and can
  // be taken up later.
  EXPECT_EQ(t.givenOrder.serial, 6u);

  // Prisoners are held too.
  t.stressWord = 0;
  t.status = 2;
  t.commandValue = 5;
  EXPECT_EQ(TAI_TeamThink(nullptr, &t), 1);
  EXPECT_EQ(t.commandValue, 0);
  EXPECT_TRUE(Same(t.runOrder, run));
}

TEST_F(TeamPass, AssaultDrawsNearerUntilCloseThenAttacks) {
  Team& t = Squad();
  Team& e = Enemy(21, 9);
  // Tile (3, 2) is the next one on the way from (2, 2) to the enemy in column 5. Cover of 150
  // there is just enough to walk, kind 14; 149 makes the squad run, kind 18.
  TileNo(TileAt(3, 2)).cover[0] = 150;
  t.runOrder = Order(19, {e.tile, e.subElement}, 3);
  t.runOrder.targetTeam = 1;
  t.runOrder.targetPlayer = 1;
  EXPECT_EQ(TAI_DoAssault(&t), 1);
  EXPECT_EQ(t.currentActivity.kind, 14u);  // the next tile east covers
  EXPECT_EQ(t.currentActivity.targetTeam, 1);
  EXPECT_EQ(t.currentActivity.targetPlayer, 1);

  TileNo(TileAt(3, 2)).cover[0] = 149;
  EXPECT_EQ(TAI_DoAssault(&t), 1);
  EXPECT_EQ(t.currentActivity.kind, 18u);

  // 4 units away: attack.
  const Spot p = At(11, 9);
  e.tile = p.tile;
  e.subElement = p.sub;
  EXPECT_EQ(TAI_DoAssault(&t), 1);
  EXPECT_EQ(t.currentActivity.kind, 17u);
  EXPECT_EQ(t.currentActivity.tile, p.tile);

  // A target gone from action: toward its tile without a target, never an attack.
  e.status = 4;
  EXPECT_EQ(TAI_DoAssault(&t), 1);
  EXPECT_EQ(t.currentActivity.kind, 18u);
  EXPECT_EQ(t.currentActivity.targetTeam, kNoTeam);
  // Without a target the tile's sub-element 5 is used, not the enemy's own, which is 1 * 4 + 3 =
  // 7.
  EXPECT_EQ(t.currentActivity.subElement, 5);
}

// ---------------------------------------------------------------------------
// Fire orders

struct AckCase {
  const char* name;
  i32 attrE;      // -1: the squad carries no weapon
  bool target;    // the enemy team as target, covered toward the squad
  i32 ammoLevel;
  u8 pinned;      // members with suppression 3
  const char* text;  // null: no message
  i32 level;
  i32 cue;
};
void PrintTo(const AckCase& c, std::ostream* os) { *os << c.name; }

class Acknowledgement : public TeamPass, public ::testing::WithParamInterface<AckCase> {};

// The cases pile up several complaints to show their order: no ammunition, no firepower at the
// distance, no effect on the target, low ammunition, then pinned members. Low ammunition starts
// below 128, since 127 speaks and 128 does not. Pinned needs more than half the members: two of
// two speak, one of two does not.
TEST_P(Acknowledgement, AFreshAttackSaysTheFirstThatApplies) {
  const AckCase& c = GetParam();
  Team& t = Squad();
  if (c.attrE >= 0) ArmSquad(c.attrE);
  for (i32 i = 0; i < c.pinned; ++i) SoldierNo(i).suppression = 3;
  t.ammoLevel = c.ammoLevel;
  Team& e = Enemy(33, 9);  // 48 units east
  // Index 6 is west, the side of the enemy that faces the squad, so only fire from there meets
  // this cover and protection.
  e.cover[6] = 512;
  e.protection[6] = 5000;
  t.givenOrder = Order(17, {e.tile, e.subElement}, 4);
  if (c.target) {
    t.givenOrder.targetTeam = 1;
    t.givenOrder.targetPlayer = 1;
  }
  t.newOrder = 1;

  TAI_TeamThink(nullptr, &t);
  EXPECT_EQ(t.currentActivity.kind, 17u);
  // Counts messages of any text first, so a second complaint following the right one would fail
  // the test.
  EXPECT_EQ(Count(g_simHooks, "hook INT_TeamMessage"), c.text ? 1 : 0) << g_simHooks;
  if (c.text) {
    EXPECT_EQ(Count(g_simHooks, Message(c.text, c.level, c.cue)), 1) << g_simHooks;
  }
  // Result 9 goes with the missing ammunition only; the other complaints are spoken without a
  // report.
  EXPECT_EQ(Count(g_simHooks, "hook INT_ReportOrderResult 0:0 9"), c.attrE < 0 ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, Acknowledgement,
    ::testing::Values(
        AckCase{"no ammunition, also low", -1, true, 100, 2, "t28004", 4, 24},
        AckCase{"no firepower at the distance, also low", 0, false, 100, 2, "t28005", 4, 25},
        AckCase{"no firepower, the target covered too", 0, true, 100, 2, "t28005", 4, 25},
        AckCase{"no effect on the covered target, also low", 340, true, 100, 2, "t28006", 4, 27},
        AckCase{"most members pinned", 340, false, 128, 2, "t28010", 2, 44},
        AckCase{"half the members pinned", 340, false, 128, 1, nullptr, 0, 0},
        AckCase{"low on ammunition", 340, false, 127, 2, "t28011", 4, 23}));

TEST_F(TeamPass, OnlyAFreshAttackIsAcknowledged) {
  Team& t = Squad();
  t.givenOrder = Order(17, At(33, 9), 4);
  t.newOrder = 0;
  TAI_TeamThink(nullptr, &t);
  EXPECT_EQ(t.currentActivity.kind, 17u);
  EXPECT_EQ(Count(g_simHooks, "hook INT_TeamMessage"), 0);

  t.newOrder = 1;
  // The order is marked new this time, but a team that is asked to decide again stays silent as
  // well.
  t.stressWord = kRedecide;
  t.givenOrder.serial = 9;
  TAI_TeamThink(nullptr, &t);
  EXPECT_EQ(Count(g_simHooks, "hook INT_TeamMessage"), 0);
}

TEST_F(TeamPass, SmokeThatNoMemberCanDeliverEndsWithResult10) {
  Team& t = Squad();
  t.runOrder = Order(8, At(33, 9), 4);
  const TeamOrder activity = t.currentActivity;
  // The squad carries no weapons at all, so nobody can deliver the smoke. The handler returns 0
  // and leaves the activity as it was.
  EXPECT_EQ(TAI_DoFireOrder(&t, 3), 0);
  EXPECT_EQ(Count(g_simHooks, "hook INT_ReportOrderResult 0:0 10"), 1);
  EXPECT_TRUE(Same(t.currentActivity, activity));
}

TEST_F(TeamPass, AStoredTargetOutsideTheTablesIsNoTarget) {
  Team& t = Squad();
  Enemy(33, 9);
  const Spot p = At(21, 9);
  // Both parts of a stored target must be checked before they index a table. The first pair has a
  // player number out of range; the second has slot 2 where the count is 2, one past the last
  // valid slot.
  for (const auto& [player, slot] : {std::pair<u8, u16>{12, 1}, std::pair<u8, u16>{1, 2}}) {
    t.runOrder = Order(7, p, 4);
    t.runOrder.targetPlayer = player;  // g_teamCount[1] is 2
    t.runOrder.targetTeam = slot;
    // Set back in each round, so that the second pair also has to produce a change.
    t.currentActivity = Order(12, {kSquadTile, kSquadSub}, 1);
    EXPECT_EQ(TAI_DoFireOrder(&t, static_cast<u32>(-1)), 1);
    EXPECT_EQ(t.currentActivity.kind, 7u);
    EXPECT_EQ(t.currentActivity.targetTeam, kNoTeam);
    EXPECT_EQ(t.currentActivity.tile, p.tile);
    EXPECT_EQ(t.currentActivity.subElement, p.sub);
  }
}

struct HiddenCase {
  const char* name;
  // Only the value 1 makes the side see all enemies; the case with 2 shows that other non-zero
  // values do not count.
  u32 seeEnemy;
  u8 exposure;
  bool kept;
};
void PrintTo(const HiddenCase& c, std::ostream* os) { *os << c.name; }

class HiddenTarget : public TeamPass, public ::testing::WithParamInterface<HiddenCase> {};

TEST_P(HiddenTarget, IsKeptOnlyBySideThatSeesAllEnemies) {
  const HiddenCase& c = GetParam();
  Team& t = Squad();
  Team& e = Enemy(33, 9);
  e.exposure = c.exposure;
  state_.seeEnemy[0] = c.seeEnemy;
  // The order's place is kept apart from the enemy's, so the expected tile below shows that the
  // enemy's position was used.
  t.givenOrder = Order(17, At(21, 21), 4);
  t.runOrder = t.givenOrder;
  EXPECT_EQ(TAI_ChooseFireActivity(nullptr, &t, &e, t.givenOrder.tile, 5, 0), 1);
  EXPECT_EQ(g_sideSeesAllEnemies, c.seeEnemy == 1 ? 1 : 0);
  EXPECT_EQ(t.currentActivity.kind, 17u);
  EXPECT_EQ(t.currentActivity.tile, e.tile);
  EXPECT_EQ(t.currentActivity.subElement, e.subElement);
  // A hidden target loses its team reference, but the fire order itself stays and is aimed at the
  // ground where the enemy is.
  EXPECT_EQ(t.currentActivity.targetTeam, c.kept ? 1 : kNoTeam);
}

INSTANTIATE_TEST_SUITE_P(Exposure, HiddenTarget,
                         ::testing::Values(HiddenCase{"hidden, sees all", 1, 0, true},
                                           HiddenCase{"hidden, not seen", 0, 0, false},
                                           HiddenCase{"seeEnemy other than 1", 2, 0, false},
                                           HiddenCase{"exposed", 0, 1, true}));

TEST_F(TeamPass, ATargetOutOfActionTurnsTheFireOrderIntoDefendAtTheGoal) {
  Team& t = Squad();
  Team& e = Enemy(33, 9);
  e.status = 4;
  // The goal is set away from the squad's own tile (2, 2), so the test can tell defending at the
  // goal from defending on the spot.
  t.goalTile = TileAt(1, 1);
  t.goalSubElement = 6;
  t.runOrder = Order(17, {e.tile, e.subElement}, 4);
  EXPECT_EQ(TAI_ChooseFireActivity(nullptr, &t, &e, e.tile, e.subElement, 0), 1);
  EXPECT_EQ(t.currentActivity.kind, 12u);
  EXPECT_EQ(t.currentActivity.tile, TileAt(1, 1));
  EXPECT_EQ(t.currentActivity.subElement, 6);
  EXPECT_EQ(t.currentActivity.targetTeam, kNoTeam);
}

// A tile with an edge toward the target is taken when its cover is at least the best so far, or
// when it is above 200. So 100 against 100 and 201 against 300 are taken, and 200 against 300 is
// not.
struct EdgeCase {
  const char* name;
  u16 code;  // building code of the tile east of (5, 5)
  i32 value; // its infantry cover
  i32 best;
  bool taken;
};
void PrintTo(const EdgeCase& c, std::ostream* os) { *os << c.name; }

class BuildingEdge : public TeamPass, public ::testing::WithParamInterface<EdgeCase> {};

TEST_P(BuildingEdge, TakesAnEdgeFacingTheTargetUnlessItIsPoorAndWorse) {
  const EdgeCase& c = GetParam();
  TileNo(TileAt(6, 5)).buildingCode = c.code;
  TileNo(TileAt(6, 5)).cover[0] = c.value;
  i32 best = c.best;
  u32 found = kNoTile;
  // Looks at the neighbour in direction 2, east of (5, 5), for a target in direction 1. Best and
  // found are written only when the neighbour is taken, which is why both start with known values.
  TAI_TryBuildingEdgeTile(2, 1, TileAt(5, 5), &best, &found);
  EXPECT_EQ(found, c.taken ? TileAt(6, 5) : kNoTile);
  EXPECT_EQ(best, c.taken ? c.value : c.best);
}

// Edge masks: bit d an edge toward direction d; the target lies north-east (1).
INSTANTIATE_TEST_SUITE_P(
    Edges, BuildingEdge,
    ::testing::Values(EdgeCase{"edge toward the target", 0x02, 150, 100, true},
                      EdgeCase{"edge elsewhere", 0x04, 300, 100, false},
                      EdgeCase{"interior", 256, 300, 100, false},
                      EdgeCase{"exterior", 512, 300, 100, false},
                      EdgeCase{"worse but 201", 0x02, 201, 300, true},
                      EdgeCase{"worse and 200", 0x02, 200, 300, false},
                      EdgeCase{"equal and poor", 0x03, 100, 100, true}));

TEST_F(TeamPass, ABlindAttackFromABuildingMovesToTheEdgeFacingTheTarget) {
  Team& t = Squad();
  ArmSquad(340);
  Team& e = Enemy(33, 9);  // east
  // A wall of high ground between: no line of sight.
  elements_.push_back(ElementType{});
  elements_.back().flags = 1;  // blocks sight
  elements_.back().height = 30;
  for (i32& m : elements_.back().soldierMove) m = 1;
  // Appending may move the vector's storage, so the global pointer and the count have to be set
  // again.
  g_elementTypes = elements_.data();
  g_elementTypeCount = static_cast<i16>(elements_.size());
  // Column 5 lies between the squad in column 2 and the enemy in column 8. Id 3 is the type just
  // appended, so the base world has to supply exactly three types before it.
  for (i32 row = 0; row < 12; ++row)
    for (i16& id : TileNo(TileAt(5, row)).elementIds) id = 3;
  // Both tiles have an edge toward east, bit 2. The neighbour's cover of 120 beats the 100 here,
  // so the goal moves one tile toward the enemy.
  TileNo(kSquadTile).buildingCode = 0x04;
  TileNo(kSquadTile).cover[0] = 100;
  TileNo(TileAt(3, 2)).buildingCode = 0x04;
  TileNo(TileAt(3, 2)).cover[0] = 120;
  t.givenOrder = Order(17, {e.tile, e.subElement}, 4);
  t.givenOrder.targetTeam = 1;
  t.givenOrder.targetPlayer = 1;
  t.runOrder = t.givenOrder;
  // The rest of the test means something only if the wall really blocks the view, so it stops here
  // otherwise.
  ASSERT_FALSE(TAI_CheckLineOfSight(&t, &e, nullptr, 1, 0, e.tile, e.subElement, nullptr, nullptr,
                                    nullptr, nullptr, nullptr, nullptr));
  EXPECT_EQ(TAI_ChooseFireActivity(nullptr, &t, &e, e.tile, e.subElement, 0), 1);
  EXPECT_EQ(t.currentActivity.kind, 17u);
  EXPECT_EQ(t.currentActivity.targetTeam, 1);
  EXPECT_EQ(t.goalTile, TileAt(3, 2));
  EXPECT_EQ(t.goalSubElement, 5);

  // Outside buildings there is no better place: defend at the goal.
  TileNo(kSquadTile).buildingCode = 0;
  // The first half moved the goal to (3, 2); it is put back so that the Defend below is expected
  // at the squad's tile.
  t.goalTile = kSquadTile;
  t.goalSubElement = kSquadSub;
  EXPECT_EQ(TAI_ChooseFireActivity(nullptr, &t, &e, e.tile, e.subElement, 0), 1);
  EXPECT_EQ(t.currentActivity.kind, 12u);
  EXPECT_EQ(t.currentActivity.targetTeam, kNoTeam);
  // The log covers both calls, so exactly one of them reached this hook.
  EXPECT_EQ(Count(g_simHooks, "hook INT_CheckGoalAttack 0:0"), 1);
}

// ---------------------------------------------------------------------------
// The own decision

struct ObeyCase {
  const char* name;
  // 1 if the side's teams keep to their orders; 0 leaves them free to decide for themselves.
  u8 obey;
  u8 decided;
};
void PrintTo(const ObeyCase& c, std::ostream* os) { *os << c.name; }

class ObeyOption : public TeamPass, public ::testing::WithParamInterface<ObeyCase> {};

TEST_P(ObeyOption, KeepsTheGivenOrderOfAMovingTeamThatMeetsContact) {
  const ObeyCase& c = GetParam();
  Team& t = Squad();
  state_.obeyOrders[0] = c.obey;
  t.givenOrder = t.runOrder = t.currentActivity = Order(14, At(41, 9), 6);
  // Bit 2, contact to the east, which is also where the squad is heading.
  t.contactMask = 0x04;
  t.stressWord = 1u << 24;
  const TeamOrder run = t.runOrder;

  EXPECT_EQ(TAI_DecideTeamOrder(nullptr, &t), c.decided);
  EXPECT_EQ(t.stressFlag, c.decided);
  // The squad starts at level 1. An obeying side drops it to 0, while a team that decides for
  // itself ends at 1.
  EXPECT_EQ(ReactionLevelOf(t), c.obey ? 0u : 1u);
  // The contact counts as noticed either way, so obeying suppresses the decision and not the
  // observation.
  EXPECT_EQ(t.contactNoticed, 1);
  EXPECT_EQ(Count(g_simHooks, Message("t28761", 2, 4)), c.decided);
  EXPECT_EQ(Count(g_simHooks, "hook INT_ReportOrderResult 0:0 2"), c.decided);
  EXPECT_EQ(Same(t.runOrder, run), c.obey == 1);
}

INSTANTIATE_TEST_SUITE_P(Sides, ObeyOption,
                         ::testing::Values(ObeyCase{"obeying side", 1, 0},
                                           ObeyCase{"free side", 0, 1}));

TEST_F(TeamPass, AMovingTeamWithACommandValueRunsForCoverAtFirstContact) {
  Team& t = Squad();
  t.commandValue = 2;  // the report's new order clears the decision of such a team
  t.givenOrder = t.runOrder = t.currentActivity = Order(14, At(41, 9), 6);
  t.contactMask = 0x04;
  EXPECT_EQ(TAI_DecideTeamOrder(nullptr, &t), 1);
  EXPECT_EQ(t.runOrder.kind, 18u);  // no cover and no ammunition
  EXPECT_EQ(t.runOrder.subElement, 5);
  EXPECT_EQ(Count(g_simHooks, Message("t28761", 2, 4)), 1);
  EXPECT_EQ(Count(g_simHooks, "hook INT_ReportOrderResult 0:0 2"), 1);
}

TEST_F(TeamPass, AnObeyingSideKeepsEveryGivenOrderThroughThePass) {
  Team& t = Squad();
  state_.obeyOrders[0] = 1;
  t.contactNoticed = 1;
  // Fatigue above 340 together with the request to decide again would make a team of a free side
  // rest, as TiredTeam shows. Here the given run has to win.
  t.avgFatigue = 400;
  t.stressWord = kRedecide;
  t.givenOrder = Order(18, At(41, 9), 6);
  EXPECT_EQ(TAI_TeamThink(nullptr, &t), 1);
  EXPECT_EQ(t.runOrder.kind, 18u);
  EXPECT_EQ(t.runOrder.serial, 6u);
  EXPECT_EQ(t.currentActivity.kind, 18u);
  EXPECT_EQ(Count(g_simHooks, "hook INT_TeamMessage"), 0);
}

struct TiredCase {
  const char* name;
  // Only this order varies. If it is already kind 1, the team decides to rest again but does not
  // repeat the message.
  u32 run;  // the run order of the last pass
  i32 fatigue;
  bool redecide;
  bool rests;
  bool text;
};
void PrintTo(const TiredCase& c, std::ostream* os) { *os << c.name; }

class TiredTeam : public TeamPass, public ::testing::WithParamInterface<TiredCase> {};

// Rest needs both the request to decide again and a fatigue above 340: 341 rests, 340 does not,
// and 500 without the request does not either.
TEST_P(TiredTeam, OnRunRestsWhenAskedToReDecide) {
  const TiredCase& c = GetParam();
  Team& t = Squad();
  t.contactNoticed = 1;
  t.avgFatigue = c.fatigue;
  t.stressWord = c.redecide ? kRedecide : 0;
  t.givenOrder = t.currentActivity = Order(18, At(41, 9), 6);
  t.runOrder = Order(c.run, At(41, 9), 6);

  EXPECT_EQ(TAI_DecideTeamOrder(nullptr, &t), c.rests ? 1 : 0);
  EXPECT_EQ(Count(g_simHooks, Message("t28007", 4, 26)), c.text ? 1 : 0);
  EXPECT_EQ(Count(g_simHooks, "hook INT_ReportOrderResult 0:0 4"), c.rests ? 1 : 0);
  if (!c.rests) return;
  EXPECT_EQ(t.runOrder.kind, 1u);
  EXPECT_EQ(t.runOrder.tile, kSquadTile);
  EXPECT_EQ(t.runOrder.subElement, kSquadSub);
  // The serial of the previous run order, 6, plus one.
  EXPECT_EQ(t.runOrder.serial, 7u);
  // The goal comes back to the squad's own tile, so the team does not go on toward the place of
  // its old order.
  EXPECT_EQ(t.goalTile, kSquadTile);
  EXPECT_EQ(ReactionLevelOf(t), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Fatigue, TiredTeam,
    ::testing::Values(TiredCase{"running and asked", 18, 341, true, true, true},
                      TiredCase{"resting already", 1, 341, true, true, false},
                      TiredCase{"fatigue 340", 18, 340, true, false, false},
                      TiredCase{"not asked to re-decide", 18, 500, false, false, false}));

TEST_F(TeamPass, ATiredTeamRestsWhereItStandsThroughThePass) {
  Team& t = Squad();
  t.contactNoticed = 1;
  t.avgFatigue = 341;
  t.stressWord = kRedecide;
  t.givenOrder = t.runOrder = t.currentActivity = Order(18, At(41, 9), 6);
  t.newOrder = 1;
  EXPECT_EQ(TAI_TeamThink(nullptr, &t), 1);
  EXPECT_EQ(t.currentActivity.kind, 1u);
  EXPECT_EQ(t.currentActivity.tile, kSquadTile);
  EXPECT_EQ(t.newOrder, 0);
  // After the pass the run order, the activity and the given order share one serial, so the
  // replaced Run is not picked up again as news.
  EXPECT_EQ(t.runOrder.serial, t.currentActivity.serial);
  EXPECT_EQ(t.givenOrder.serial, t.currentActivity.serial);
}

TEST_F(TeamPass, ABrokenOffTeamWhoseRouteFacesAThreatDefendsAndKeepsItsRoute) {
  Team& t = Squad();
  // Reaction level 2 marks a team that broke off, and such a team has its route checked.
  t.stressWord = 2u << 24;
  t.givenOrder = t.runOrder = t.currentActivity = Order(14, At(41, 9), 6);
  // routeCount is the index of the last waypoint, not the number of entries: entry 0 holds the
  // starting place and entry 1 the single waypoint.
  t.routeCount = 1;
  t.routeIndex = 0;
  t.route[0] = {kSquadTile, kSquadSub, 0};
  t.route[1] = {At(41, 9).tile, At(41, 9).sub, 0};
  t.avoidMask = 0x04;  // east, where the waypoint lies
  SoldierNo(0).waypointIndex = 1;
  SoldierNo(1).waypointIndex = 1;

  EXPECT_EQ(TAI_TeamThink(nullptr, &t), 1);
  EXPECT_EQ(t.runOrder.kind, 12u);
  EXPECT_EQ(t.runOrder.serial, 8u);  // once by the running order, once by the pass
  EXPECT_EQ(t.currentActivity.kind, 12u);
  EXPECT_EQ(t.currentActivity.tile, kSquadTile);
  EXPECT_EQ(t.routeCount, 1);
  // The given move was interrupted: the members keep their route progress.
  EXPECT_EQ(SoldierNo(0).waypointIndex, 1);
  EXPECT_EQ(SoldierNo(1).waypointIndex, 1);
  EXPECT_EQ(Count(g_simHooks, "hook INT_ReportOrderResult"), 0);

  // A route home that faces no threat changes nothing.
  t.avoidMask = 0;
  t.givenOrder = t.runOrder = t.currentActivity = Order(14, At(41, 9), 9);
  EXPECT_EQ(TAI_DecideTeamOrder(nullptr, &t), 0);
  EXPECT_EQ(t.runOrder.kind, 14u);
}

struct SightCase {
  const char* name;
  i16 distance;
  // The grade is written into the band that the distance falls in, and the team reacts when the
  // distance is not above it: 8 against 8 reacts, 9 against 8 does not.
  i16 grade;  // the enemy's firepowerSoft at the distance's band
  bool reacts;
};
void PrintTo(const SightCase& c, std::ostream* os) { *os << c.name; }

class FirstSight : public TeamPass, public ::testing::WithParamInterface<SightCase> {};

TEST_P(FirstSight, AMovingTeamSeenByAStrongerEnemyReacts) {
  const SightCase& c = GetParam();
  Team& t = Squad();
  Team& e = Enemy(33, 9);
  t.alertState = 1;
  t.givenOrder = t.runOrder = t.currentActivity = Order(14, At(41, 9), 6);
  // The contact summary names the nearest enemy in sight, and the entry for that enemy supplies
  // the distance and the direction.
  g_teamContacts[0][0].nearestInSightTeam = 1;
  g_teamContacts[0][0].nearestInSightPlayer = 1;
  Entry(t, 1, 1).distance = c.distance;
  Entry(t, 1, 1).direction = 2;  // the squad faces east already
  // This entry belongs to the enemy and says that it sees the squad. The reaction depends on being
  // seen, not only on seeing.
  Entry(e, 0, 0).inSight = 1;
  e.firepowerSoft[Weap_RangeBand(c.distance)] = c.grade;

  EXPECT_EQ(TAI_DecideTeamOrder(nullptr, &t), c.reacts ? 1 : 0);
  EXPECT_EQ(Count(g_simHooks, Message("t30756", 2, 7)), c.reacts ? 1 : 0);
  // The alert state moves on even when the team does not react, so the first sight is used up in
  // both cases.
  EXPECT_EQ(t.alertState, 2u);
  if (!c.reacts) return;
  EXPECT_EQ(t.runOrder.kind, 12u);
  EXPECT_EQ(t.runOrder.tile, kSquadTile);
  EXPECT_EQ(Count(g_simHooks, "hook INT_ReportOrderResult 0:0 2"), 1);
}

// The distance is compared with the grade itself, as the rule reads.
INSTANTIATE_TEST_SUITE_P(Grades, FirstSight,
                         ::testing::Values(SightCase{"8 against grade 8", 8, 8, true},
                                           SightCase{"9 against grade 8", 9, 8, false},
                                           SightCase{"30 against grade 10", 30, 10, false}));

TEST_F(TeamPass, AnAssaultMetByTheEnemyAttacksFromWhereItIs) {
  Team& t = Squad();
  t.contactNoticed = 1;
  // Command 0, no threat, morale and experience 0: X is 0 and the dice always exceed it.
  t.givenOrder = t.runOrder = t.currentActivity = Order(19, At(41, 9), 6);
  EXPECT_EQ(TAI_DecideTeamOrder(nullptr, &t), 1);
  EXPECT_EQ(t.runOrder.kind, 17u);
  // Only the kind changes from assault to attack; the place and the serial 6 remain those of the
  // assault order.
  EXPECT_EQ(t.runOrder.tile, At(41, 9).tile);
  EXPECT_EQ(t.runOrder.serial, 6u);
  EXPECT_EQ(Count(g_simHooks, Message("t28763", 2, 29)), 1);
  EXPECT_EQ(ReactionLevelOf(t), 1u);
  // One roll from seed 1: the draws 24836 and 14008.
  EXPECT_EQ(Rand_GetSeed(), 74231263);
}

TEST_F(TeamPass, ATeamUnderFireItCanAnswerAttacksTheEnemyAfterOneRoll) {
  Team& t = Squad();
  ArmSquad(340);
  Team& e = Enemy(21, 9);  // 24 units east
  Soldier& rifleman = SoldierNo(0, 1);
  WeaponItem& item = Give(rifleman, 0, static_cast<u32>(weaponTypes_.size() - 1));
  item.loadedAmmo = 0;
  item.roundsLoaded = 5;
  rifleman.attrE = 340;
  // The enemy needs ammunition, a loaded weapon, skill and a point value before it counts as a
  // threat worth answering, so all four are set here.
  e.ammoLevel = 512;
  TypeNo(0, 1).pointValue = 100;  // the enemy's team type: a threat worth fearing
  TeamContactEntry& entry = Entry(t, 1, 1);
  entry.distance = 24;
  entry.direction = 2;
  entry.inSight = entry.known = 1;
  t.contactNoticed = 1;
  // Left non-zero so that the test sees the attack drop the old route.
  t.routeCount = 2;
  // Command, threat, morale and experience 0: the roll always answers.
  const TeamOrder run = t.runOrder;

  EXPECT_EQ(TAI_DecideTeamOrder(nullptr, &t), 1);
  EXPECT_EQ(t.runOrder.kind, 17u);
  EXPECT_EQ(t.runOrder.tile, e.tile);
  EXPECT_EQ(t.runOrder.subElement, e.subElement);
  EXPECT_EQ(t.runOrder.targetTeam, 1);
  EXPECT_EQ(t.runOrder.targetPlayer, 1);
  EXPECT_EQ(t.runOrder.serial, run.serial + 1);
  EXPECT_EQ(t.routeCount, 0);
  EXPECT_EQ(t.goalTile, kSquadTile);  // kept
  EXPECT_EQ(ReactionLevelOf(t), 1u);
  EXPECT_EQ(Count(g_simHooks, "hook INT_ReportOrderResult 0:0 2"), 1);
  EXPECT_EQ(Rand_GetSeed(), 74231263);

  // Already attacking it: the dice are still rolled, nothing more is decided.
  Rand_SetSeed(0);
  EXPECT_EQ(TAI_DecideTeamOrder(nullptr, &t), 0);
  EXPECT_EQ(t.runOrder.serial, run.serial + 1);
  EXPECT_EQ(Rand_GetSeed(), 31415622);
}

TEST_F(TeamPass, AFootTeamUnderFireItCannotAnswerBreaksAwayFromTheEnemy) {
  // The same threat as in the test before, but without weapons the squad cannot answer it and has
  // to leave.
  Team& t = Squad();  // no weapons
  Team& e = Enemy(21, 9);  // 24 units east
  Soldier& rifleman = SoldierNo(0, 1);
  WeaponItem& item = Give(rifleman, 0, static_cast<u32>(weaponTypes_.size() - 1));
  item.loadedAmmo = 0;
  item.roundsLoaded = 5;
  rifleman.attrE = 340;
  e.ammoLevel = 512;
  TypeNo(0, 1).pointValue = 100;
  TeamContactEntry& entry = Entry(t, 1, 1);
  entry.distance = 24;
  entry.direction = 2;
  entry.inSight = entry.known = 1;
  t.contactNoticed = 1;
  const u32 serial = t.runOrder.serial;

  EXPECT_EQ(TAI_DecideTeamOrder(nullptr, &t), 1);
  EXPECT_EQ(t.runOrder.kind, 4u);
  EXPECT_NE(t.runOrder.tile, kSquadTile);  // a tile toward home, away from the enemy
  // A map row is 12 tiles wide, so the remainder is the column. Below 2 means west of the squad's
  // own column, away from the enemy in the east.
  EXPECT_EQ(t.runOrder.tile % 12 < 2, true);
  EXPECT_EQ(t.runOrder.subElement, 5);
  EXPECT_EQ(t.runOrder.serial, serial + 1);
  EXPECT_EQ(ReactionLevelOf(t), 5u);
  EXPECT_EQ(Count(g_simHooks, "hook INT_ReportOrderResult 0:0 5"), 1);
  EXPECT_EQ(Count(g_simHooks, "hook INT_TeamMessage"), 0);  // a foot enemy

  // Already breaking: no new order.
  t.currentActivity.kind = 4;
  // Clears the reaction level 5 that the first decision left, so that the activity of kind 4 is
  // what prevents a second one.
  t.stressWord = 0;
  EXPECT_EQ(TAI_DecideTeamOrder(nullptr, &t), 0);

  // Inside a building the team stays.
  t.currentActivity.kind = 12;
  TileNo(kSquadTile).buildingCode = 0x04;
  EXPECT_EQ(TAI_DecideTeamOrder(nullptr, &t), 0);
}

struct HiddenAttackCase {
  const char* name;
  u32 seeEnemy;
  bool turns;
};
void PrintTo(const HiddenAttackCase& c, std::ostream* os) { *os << c.name; }

class HiddenAttack : public TeamPass, public ::testing::WithParamInterface<HiddenAttackCase> {};

TEST_P(HiddenAttack, TurnsToTheLastKnownPlaceUnlessTheSideSeesAll) {
  const HiddenAttackCase& c = GetParam();
  Team& t = Squad();
  Team& e = Enemy(33, 9);
  e.exposure = 0;
  state_.seeEnemy[0] = c.seeEnemy;
  t.contactNoticed = 1;
  // The last known place differs from where the enemy stands, (33, 9), so a tile read from the
  // hidden team would show.
  const Spot last = At(29, 9);
  t.givenOrder = t.currentActivity = Order(17, last, 6);
  t.givenOrder.targetTeam = 1;
  t.givenOrder.targetPlayer = 1;
  t.runOrder = t.givenOrder;
  t.routeCount = 2;
  EXPECT_EQ(TAI_DecideTeamOrder(nullptr, &t), c.turns ? 1 : 0);
  EXPECT_EQ(Count(g_simHooks, "hook INT_ReportOrderResult 0:0 8"), c.turns ? 1 : 0);
  // Giving up the target and dropping the route go together; a side that sees all keeps both.
  EXPECT_EQ(t.runOrder.targetTeam, c.turns ? kNoTeam : 1);
  EXPECT_EQ(t.runOrder.tile, last.tile);
  EXPECT_EQ(t.routeCount, c.turns ? 0 : 2);
}

INSTANTIATE_TEST_SUITE_P(Sides, HiddenAttack,
                         ::testing::Values(HiddenAttackCase{"sees all", 1, false},
                                           HiddenAttackCase{"does not", 0, true}));

// ---------------------------------------------------------------------------
// The dice of holding back

struct HoldCase {
  const char* name;
  i32 seed;
  i16 threat;
  u8 obey;
  bool holds;
  i32 seedAfter;
};
void PrintTo(const HoldCase& c, std::ostream* os) { *os << c.name; }

class ThreatReaction : public TeamPass, public ::testing::WithParamInterface<HoldCase> {};

// X adds 30 for each point of command value, takes off twice the threat, adds morale and
// experience and divides by 3. Command 2 gives 60, which threat 30 cancels exactly, leaving 556 /
// 3 = 185 after truncation. The team holds back when the dice stay under X.
TEST_P(ThreatReaction, RollsOnceAgainstCommandThreatMoraleAndExperience) {
  const HoldCase& c = GetParam();
  Team& t = Squad();
  t.commandValue = 2;
  t.morale = 300;
  t.avgExperience = 256;
  MTileAt(t.tile).threat[0] = c.threat;
  state_.obeyOrders[0] = c.obey;
  Rand_SetSeed(c.seed);
  EXPECT_EQ(TAI_CheckThreatReaction(nullptr, &t), c.holds);
  // The seed shows whether dice were used. With threat 20 they are rolled even though the answer
  // is no, while an obeying side leaves seed 1 untouched.
  EXPECT_EQ(Rand_GetSeed(), c.seedAfter);
}

// Threat 30: X = (60 - 60 + 300 + 256) / 3 = 185; threat 20: X = 192. Seed 1 draws 24836
// and 14008 (dice 4 + 184 + 1 = 189, seed 74231263); seed 0 draws 1 and 24836 (dice 6,
// seed 31415622).
INSTANTIATE_TEST_SUITE_P(
    Dice, ThreatReaction,
    ::testing::Values(HoldCase{"189 above 185 answers", 1, 30, 0, false, 74231263},
                      HoldCase{"6 under 185 with threat 30 holds", 0, 30, 0, true, 31415622},
                      HoldCase{"threat 20 is no reason to hold", 0, 20, 0, false, 31415622},
                      HoldCase{"an obeying side holds without dice", 1, 30, 1, true, 1}));

// ---------------------------------------------------------------------------
// The route checks

struct FacesCase {
  const char* name;
  // Only the waypoints after this index are checked. With index 1 the avoided waypoint in the east
  // is skipped and only waypoint 2 is left.
  i16 routeIndex;
  i32 x1, y1, x2, y2;  // waypoints 1 and 2 as elements
  // Bit d stands for direction d: 0x01 is north, 0x04 east and 0x40 west, the home side.
  u8 avoid;
  bool faces;
};
void PrintTo(const FacesCase& c, std::ostream* os) { *os << c.name; }

class RouteFaces : public TeamPass, public ::testing::WithParamInterface<FacesCase> {};

TEST_P(RouteFaces, AWaypointInAnAvoidedDirectionThatIsNotHome) {
  const FacesCase& c = GetParam();
  Team& t = Squad();  // at (9, 9); home is west (6)
  t.routeCount = 2;
  t.routeIndex = c.routeIndex;
  // The starting place, which the check passes over. A waypoint on the team's own place has no
  // direction and is no threat even with all bits set.
  t.route[0] = {kSquadTile, kSquadSub, 0};
  t.route[1] = {At(c.x1, c.y1).tile, At(c.x1, c.y1).sub, 0};
  t.route[2] = {At(c.x2, c.y2).tile, At(c.x2, c.y2).sub, 0};
  t.avoidMask = c.avoid;
  EXPECT_EQ(TAI_RouteFacesThreat(&t), c.faces);
}

INSTANTIATE_TEST_SUITE_P(
    Routes, RouteFaces,
    ::testing::Values(FacesCase{"east avoided", 0, 21, 9, 9, 9, 0x04, true},
                      FacesCase{"east not avoided", 0, 21, 9, 9, 9, 0x01, false},
                      FacesCase{"home edge west is never a threat", 0, 1, 9, 1, 9, 0x40, false},
                      FacesCase{"the second waypoint north", 0, 21, 9, 9, 1, 0x01, true},
                      FacesCase{"the waypoint headed for is passed", 1, 21, 9, 9, 9, 0x04, false},
                      FacesCase{"the team's own place", 0, 9, 9, 9, 9, 0xFF, false}));

struct HomeCase {
  const char* name;
  u8 home;
  i32 column;  // of waypoint 1; the squad stands in column 2
  i16 routeCount;
  bool placeMoved;  // the run order's tile differs from the activity's
  bool leads;
};
void PrintTo(const HomeCase& c, std::ostream* os) { *os << c.name; }

class RouteHome : public TeamPass, public ::testing::WithParamInterface<HomeCase> {};

TEST_P(RouteHome, NoWaypointMoreThanTwoColumnsAwayFromHome) {
  const HomeCase& c = GetParam();
  Team& t = Squad();
  // Columns are measured from 5 here. With home in the west, a waypoint in column 8 lies 3 columns
  // the wrong way and fails, while column 7 lies 2 and passes.
  t.tile = TileAt(5, 2);
  g_homeEdgeDirection[0] = c.home;
  // The check starts at the waypoint the team is heading for. With a route count of 1 that is also
  // the last one, so the route counts as done and leads home whatever its column.
  t.routeIndex = 1;
  t.routeCount = c.routeCount;
  t.route[1] = {TileAt(c.column, 4), 5, 0};
  t.route[2] = {TileAt(11, 4), 5, 0};  // the last is not looked at
  t.runOrder = Order(14, At(41, 9), 3);
  // A moved place matters only when there is no route at all; then a run order whose tile differs
  // from the activity's does not count as leading home.
  t.currentActivity = Order(14, c.placeMoved ? At(45, 9) : At(41, 9), 3);
  EXPECT_EQ(TAI_RouteLeadsHome(&t), c.leads);
}

INSTANTIATE_TEST_SUITE_P(
    Routes, RouteHome,
    ::testing::Values(HomeCase{"west home, 3 columns east", 6, 8, 2, false, false},
                      HomeCase{"west home, 2 columns east", 6, 7, 2, false, true},
                      HomeCase{"east home, 3 columns west", 2, 2, 2, false, false},
                      HomeCase{"east home, 2 columns west", 2, 3, 2, false, true},
                      HomeCase{"north home looks at no column", 0, 0, 2, false, true},
                      HomeCase{"no route and a moved place", 6, 5, 0, true, false},
                      HomeCase{"no route, same place", 6, 5, 0, false, true},
                      HomeCase{"route done", 6, 11, 1, true, true}));

}  // namespace
}  // namespace team_pass_test
