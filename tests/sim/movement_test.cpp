// A soldier's step on the small battle of team_fixture.h: its time, carrying it out,
// mines under a team crossing an element, and the capture of victory locations.
// Expected values are worked out by hand.
#include "sim/team_fixture.h"

#include "ai/ai.h"
#include "core/random.h"

#include <array>
#include <ostream>
#include <string>

namespace team_test {
namespace {

// Checks foot movement by calling the simulation's COM_ functions directly on a small tile map and
// comparing return values, changed state and logged hook lines with exact numbers. MoveWorld lays
// level ground with a made-up element table, and Walker puts one soldier on it. Step then asks for
// a step's time, Aim and COM_SoldierMoveStep carry a step out, and the Mines and Capture fixtures
// call the crossing and capture checks themselves. The random generator is global, so tests that
// depend on a draw seed it first and work out the expected draw from the same seed. Element table,
// seed and hook logs are shared globals that SetUp prepares and TearDown puts back or clears.
inline const char kMoveLibrary[] = R"({
  "version": "1.0.0.0",
  "strings": {
    "19404": "The team has left the battle.",
    "28754": "No soldier there.",
    "28759": "Gun Crew",
    "28760": "Vehicle Crew",
    "28767": "Objective taken.",
    "28768": "Objective contested.",
    "28769": "Team %d of player %d has no team kind.",
    "28772": "%s Det.",
    "28797": "Mines!",
    "28798": "The enemy has lost the field.",
    "28805": "Tank Crew",
    "30025": "Caption One",
    "30026": "Caption Two",
    "30027": "Text missing"
  },
  "dialogs": {},
  "accelerators": {}
})";

// The values are indexes into the table built in MoveWorld::SetUp, whose list must stay in this
// order; kTypes is the entry count and must stay last.
enum : i16 {
  kOpen = 0,        // 10 in every posture
  kHeavy = 1,       // 500 in every posture
  kStandOnly = 2,   // only standing
  kProneOnly = 3,   // only prone
  kImpassable = 4,
  kBuilding = 5,    // a building element, 10
  kMined = 6,       // mined, 10; crushed it becomes open ground
  kFifty = 7,       // 50 in every posture
  kTypes = 8,
};

// A cost of 0 bars that posture from the element. The three conversion fields need an explicit -1
// for "turns into nothing", because the zero left by value initialization is a real type, kOpen.
ElementType Element(i32 prone, i32 crouched, i32 standing) {
  ElementType e{};
  e.soldierMove[0] = prone;
  e.soldierMove[1] = crouched;
  e.soldierMove[2] = standing;
  e.rubbleTo = e.crushTo = e.burnTo = -1;
  e.objectSprite = -1;
  return e;
}

// Base fixture for the tests that need a map. It swaps its own element table and holder codes into
// the globals, so it must undo that before its members are destroyed.
class MoveWorld : public TeamWorld {
 public:
  // GoogleTest runs this pair once for each derived suite as well. They share the one static run_,
  // so a suite's run is released before the next suite starts its own.
  static void SetUpTestSuite() {
    run_ = std::make_unique<report_test::GameRun>();
    ASSERT_TRUE(run_->Start({}, kMoveLibrary));
  }
  static void TearDownTestSuite() { run_.reset(); }

 protected:
  void SetUp() override {
    TeamWorld::SetUp();
    // The globals are saved before anything is overwritten, so that TearDown can hand the next
    // test the same table and seed.
    savedElements_ = g_elementTypes;
    savedElementCount_ = g_elementTypeCount;
    savedSeed_ = Rand_GetSeed();
    // Entries follow the enum: costs are prone, crouched, standing. kStandOnly is thus {0, 0, 10},
    // and kImpassable has no posture that passes.
    elements_ = {Element(10, 10, 10), Element(500, 500, 500), Element(0, 0, 10),
                 Element(10, 0, 0),   Element(0, 0, 0),       Element(10, 10, 10),
                 Element(10, 10, 10), Element(50, 50, 50)};
    // Bit 3 of flags makes the building and bit 3 of flags2 the mine; the two words are separate,
    // so the equal values do not clash.
    elements_[kBuilding].flags = 8;
    elements_[kMined].flags2 = 8;
    elements_[kMined].crushTo = kOpen;
    // The global now points into the vector's own storage. Resizing elements_ during a test would
    // leave that pointer dangling.
    g_elementTypes = elements_.data();
    g_elementTypeCount = kTypes;
    // Level ground at 40 leaves room in the u8 height for both directions: the cases climb to 48
    // and descend to 32.
    for (u32 t = 0; t < kMapSide * kMapSide; ++t)
      for (u8& h : TileNo(t).groundHeight) h = 40;
    // From this starting value, the first recorded terrain change leaves a count of 1 with its
    // entry at index 0, as the mine clearing test checks.
    g_battle->mapChangeCount = 0xFFFF;
    // Code 10 means that nobody holds the location; otherwise the code is the player's number.
    holders_.fill(10);
    g_battle->holderCodes = holders_.data();
    g_simHooks.clear();
    g_aiHooks.clear();
  }
  // The change log is freed and the borrowed pointers are dropped before the base class tears the
  // battle down. holderCodes pointed at a member array, which must not be deleted.
  void TearDown() override {
    delete[] g_battle->mapChangeLog;
    g_battle->mapChangeLog = nullptr;
    g_battle->holderCodes = nullptr;
    g_elementTypes = savedElements_;
    g_elementTypeCount = savedElementCount_;
    Rand_SetSeed(savedSeed_);
    g_simHooks.clear();
    g_aiHooks.clear();
    TeamWorld::TearDown();
  }

  // The element at element coordinates (x, y).
  i16& ElementIdAt(i32 x, i32 y) {
    // A tile is 4 by 4 elements stored row by row. Element (20, 19) is tile (5, 4), column 0, row
    // 3, hence index 12. The reference lets a test write the type in place.
    return TileNo(TileAt(x / 4, y / 4)).elementIds[(y % 4) * 4 + x % 4];
  }
  u8& GroundAt(i32 x, i32 y) { return TileNo(TileAt(x / 4, y / 4)).groundHeight[(y % 4) * 4 + x % 4]; }

  // A soldier of a one-man team at (x, y), on the map's occupancy, attrP 512 so that the
  // attribute term is 0.
  Soldier& Walker(i32 x, i32 y, Team** outTeam = nullptr) {
    // This takes team 0 and soldier 0, so a test can have one walker; further soldiers come from
    // AddMember.
    Team& team = MakeTeam(0);
    Soldier& s = AddMember(team, 0, 0, x, y);
    s.attrP = 512;
    s.stance = 2;
    // The pair 0xFFFFFFFF and 255 stands for no destination. That matters for step times, since a
    // single occupant bars an element when it is the walker's destination.
    s.destTile = 0xFFFFFFFFu;
    s.destSubElement = 255;
    // The team's place is set to its sole member's, as the tests of distance and direction measure
    // from it.
    team.tile = s.tile;
    team.subElement = s.subElement;
    Map_SetOccupied(static_cast<i32>(s.tile), static_cast<i8>(s.subElement), 1, 0);
    if (outTeam) *outTeam = &team;
    return s;
  }

  // Asks for the time of one step without carrying it out; 0 means barred. Kind 21 is a Run, while
  // 19 and 20 are the slower moves. The tile and element outputs are required by the call but not
  // checked here.
  static i32 Step(Soldier& s, u32 kind, i32 x, i32 y, u8* posture = nullptr) {
    u32 tile = 0;
    u8 sub = 0;
    u8 p = 0;
    const i32 d = COM_StepDuration(&s, kind, TileAt(x / 4, y / 4), static_cast<i8>((y % 4) * 4 + x % 4),
                                   &p, &tile, &sub);
    if (posture) *posture = p;
    return d;
  }

  // The random bit the next step time takes from the seed.
  static i32 BitAt(i32 seed) {
    // The seed is put back afterwards, so a test can look at the coming bit and still have the
    // step draw that same bit.
    const i32 saved = Rand_GetSeed();
    Rand_SetSeed(seed);
    const i32 bit = Rand_Next() & 1;
    Rand_SetSeed(saved);
    return bit;
  }

  // Seeds the generator so that the next step time takes no random bit.
  static void NoBitNext() {
    // The search ends by seed 8 at the latest, because StepTime confirms that seeds 1 to 8 yield
    // both bits.
    i32 seed = 1;
    while (BitAt(seed) != 0) ++seed;
    Rand_SetSeed(seed);
  }

  static std::vector<std::string> Lines(const std::string& log, const std::string& name) {
    std::vector<std::string> out;
    size_t at = 0;
    // The trailing space makes the whole name match, so a hook whose name merely begins with this
    // one is left out.
    const std::string prefix = "hook " + name + " ";
    while (at < log.size()) {
      const size_t end = log.find('\n', at);
      const std::string line = log.substr(at, end - at);
      if (line.rfind(prefix, 0) == 0) out.push_back(line);
      at = end + 1;
    }
    return out;
  }
  static std::vector<std::string> Hooks(const std::string& name) { return Lines(g_simHooks, name); }
  // Owner calls are logged in the AI hook list, not the simulation's. A check that g_simHooks is
  // empty therefore says nothing about them.
  static std::vector<std::string> OwnerCalls() { return Lines(g_aiHooks, "SAI_SetObjectiveOwner"); }

  std::vector<ElementType> elements_;
  std::array<u8, 16> holders_{};

 private:
  static inline std::unique_ptr<report_test::GameRun> run_;
  ElementType* savedElements_ = nullptr;
  i16 savedElementCount_ = 0;
  i32 savedSeed_ = 0;
};

// ---------------------------------------------------------------------------
// Step time

struct StepCase {
  const char* name;
  i32 dx, dy;  // the step from (20, 20)
  i16 element;
  i32 climb;   // target ground minus own ground
  // 0 is prone, 1 crouched and 2 standing, the same order as the costs in soldierMove.
  u32 stance;
  // 1 is healthy; any other value takes the half-again branch of the expected time.
  u32 health;
  i32 attrP;
  i32 base;    // t before the random bit: c + ((512 - attrP) >> 6) + 5
  u32 kind;
};
// GoogleTest finds this by argument-dependent lookup and prints the case name in a failure instead
// of the raw bytes of the struct.
void PrintTo(const StepCase& c, std::ostream* os) { *os << c.name; }

class StepTime : public MoveWorld, public ::testing::WithParamInterface<StepCase> {};

// A lone walker's Move returns d = t / 2 (t x 3 / 2 first when not Healthy), t = base + bit.
TEST_P(StepTime, ByCostHeightPostureAndHealth) {
  const StepCase& c = GetParam();
  Soldier& s = Walker(20, 20);
  s.stance = c.stance;
  s.health = c.health;
  s.attrP = c.attrP;
  ElementIdAt(20 + c.dx, 20 + c.dy) = c.element;
  GroundAt(20 + c.dx, 20 + c.dy) = static_cast<u8>(40 + c.climb);
  bool bits[2] = {};
  // Eight seeds are tried because halving can hide the random bit: 14 and 15 both give 7, but 15
  // and 16 give 7 and 8. Odd bases are the ones that show it.
  for (i32 seed = 1; seed <= 8; ++seed) {
    Rand_SetSeed(seed);
    const i32 bit = BitAt(seed);
    bits[bit] = true;
    i32 t = c.base + bit;
    // The order of the integer divisions matters. A wounded soldier with base 15 gets 15 x 3 / 2 =
    // 22, then 11; with the bit it is 16, 24, then 12.
    if (c.health != 1) t = t * 3 / 2;
    EXPECT_EQ(Step(s, c.kind, 20 + c.dx, 20 + c.dy), t / 2) << "seed " << seed;
  }
  // Guards the loop itself: if all seeds gave the same bit, half of the formula would go untested.
  EXPECT_TRUE(bits[0] && bits[1]) << "the seeds give both random bits";
}

// The first term of each base is the element cost after its adjustments and the last is the fixed
// 5. The prone mine case is 10 x 4 + 5 = 45, so t is 45 or 46 and the step takes 22 or 23.
INSTANTIATE_TEST_SUITE_P(
    Cases, StepTime,
    ::testing::Values(
        StepCase{"StraightOverTen", 0, -1, kOpen, 0, 2, 1, 512, 10 + 5, 20},
        // (i16)(10 x 1.412) = 14.
        StepCase{"DiagonalOverTenIsFourteen", 1, -1, kOpen, 0, 2, 1, 512, 14 + 5, 20},
        // 500 x 1.412 = 706 (1.41 would give 705).
        StepCase{"DiagonalOverFiveHundred", -1, 1, kHeavy, 0, 2, 1, 512, 706 + 5, 19},
        // Up 8: 10 + (8 x 10) >> 1 = 50.
        StepCase{"ClimbingHalfTheRise", 1, 0, kOpen, 8, 2, 1, 512, 50 + 5, 20},
        // Down 8: 10 + (8 x 10) >> 3 = 20.
        StepCase{"DescendingAnEighth", 0, 1, kOpen, -8, 2, 1, 512, 20 + 5, 20},
        StepCase{"BuildingIgnoresHeight", 0, 1, kBuilding, 8, 2, 1, 512, 10 + 5, 20},
        StepCase{"ProneOnAMineFourTimes", -1, 0, kMined, 0, 0, 1, 512, 40 + 5, 19},
        StepCase{"StandingOnAMineOnce", -1, 0, kMined, 0, 2, 1, 512, 10 + 5, 19},
        StepCase{"WoundedHalfAgain", 0, -1, kOpen, 0, 2, 2, 512, 10 + 5, 20},
        // (512 - 0) >> 6 = 8.
        StepCase{"WeakestAttributeEight", 0, -1, kOpen, 0, 2, 1, 0, 10 + 8 + 5, 20}),
    [](const ::testing::TestParamInfo<StepCase>& info) { return info.param.name; });

TEST_F(MoveWorld, RunOfACalmTeamTakesAThirdAtLeastThree) {
  Team* team = nullptr;
  Soldier& s = Walker(20, 20, &team);
  ElementIdAt(20, 19) = kFifty;
  for (i32 seed : {5, 6, 7, 8}) {
    // t = 55 + bit, d = t / 2: a third when calm, a quarter in contact or routed.
    const i32 d = (55 + BitAt(seed)) / 2;
    // Each step draws a bit, so the seed is set again before every call. All three then work from
    // the same d: 27 gives 9 calm and 6 otherwise, 28 gives 9 and 7.
    Rand_SetSeed(seed);
    EXPECT_EQ(Step(s, 21, 20, 19), d / 3);
    team->contactMask = 4;
    Rand_SetSeed(seed);
    EXPECT_EQ(Step(s, 21, 20, 19), d / 4);
    // Contact is cleared before morale is changed, so that the second quarter comes from the rout
    // alone.
    team->contactMask = 0;
    s.moraleState = 1;
    Rand_SetSeed(seed);
    EXPECT_EQ(Step(s, 21, 20, 19), d / 4);
    // 4 is the calm state. Without this the next seed's first check would expect a third and get a
    // quarter.
    s.moraleState = 4;
  }
  // Over cost 10: d = 7, a third 2, raised to 3.
  EXPECT_EQ(Step(s, 21, 20, 21), 3);
}

TEST_F(MoveWorld, ShortStepOfATeamKeepsTenWhenAwayFromTheGoalLine) {
  Team* team = nullptr;
  Soldier& s = Walker(20, 20, &team);
  AddMember(*team, 1, 1, 20, 24);
  // Tile (5, 6), element 0 is (20, 24), four rows south of the walker. The goals below are at rows
  // 4 and 40, one on either side of the team, so one has the walker ahead of it and the other has
  // him trailing.
  team->tile = TileAt(5, 6);  // the team's place lies south of the walker
  team->subElement = 0;
  team->memberCount = 2;
  // Team toward goal: north, walker toward team: south: 10 instead of d = 7.
  team->goalTile = TileAt(5, 1);
  team->goalSubElement = 0;
  EXPECT_EQ(Step(s, 20, 20, 21), 10);
  // Goal to the south too: d.
  team->goalTile = TileAt(5, 10);
  NoBitNext();
  EXPECT_EQ(Step(s, 20, 20, 21), 7);
  // A Run does not take the rule.
  team->goalTile = TileAt(5, 1);
  EXPECT_EQ(Step(s, 21, 20, 21), 3);
}

// One posture trying to enter an element that refuses it. wantPosture is the posture that could
// enter, or 255 if there is none.
struct BarCase {
  const char* name;
  u32 stance;
  i16 element;
  u8 wantPosture;
};
void PrintTo(const BarCase& c, std::ostream* os) { *os << c.name; }
class Barred : public MoveWorld, public ::testing::WithParamInterface<BarCase> {};

TEST_P(Barred, NoTimeAndThePostureThatWouldPass) {
  const BarCase& c = GetParam();
  Soldier& s = Walker(20, 20);
  s.stance = c.stance;
  ElementIdAt(21, 20) = c.element;
  // The seed doubles as a probe: if it is still 9 afterwards, the function returned before drawing
  // its random bit.
  Rand_SetSeed(9);
  u8 posture = 0;
  EXPECT_EQ(Step(s, 20, 21, 20, &posture), 0);
  EXPECT_EQ(posture, c.wantPosture);
  EXPECT_EQ(Rand_GetSeed(), 9) << "a barred step draws nothing";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Barred,
    ::testing::Values(BarCase{"ProneOntoStandOnly", 0, kStandOnly, 2},
                      BarCase{"StandingOntoProneOnly", 2, kProneOnly, 0},
                      BarCase{"CrouchedOntoStandOnly", 1, kStandOnly, 2},
                      BarCase{"Impassable", 2, kImpassable, 255}),
    [](const ::testing::TestParamInfo<BarCase>& info) { return info.param.name; });

TEST_F(MoveWorld, FireAndOccupantsBarTheStep) {
  Soldier& s = Walker(20, 20);
  u8 posture = 0;
  // A burning tile from one that is not.
  TileNo(TileAt(5, 4)).fire = 16;
  Rand_SetSeed(3);
  EXPECT_EQ(Step(s, 20, 20, 19, &posture), 0);
  EXPECT_EQ(posture, 255);
  EXPECT_EQ(Rand_GetSeed(), 3);
  // Both burning: an ordinary step.
  TileNo(s.tile).fire = 16;
  NoBitNext();
  EXPECT_EQ(Step(s, 20, 20, 19), 7);
  TileNo(s.tile).fire = 0;
  TileNo(TileAt(5, 4)).fire = 0;

  // Two soldiers on the element bar it; one bars it only as the walker's destination.
  const u32 east = TileAt(5, 5);
  const u8 eastSub = 1;  // element (21, 20)
  Map_SetOccupied(static_cast<i32>(east), static_cast<i8>(eastSub), 1, 1);
  NoBitNext();
  EXPECT_EQ(Step(s, 20, 21, 20), 7);
  // The same single occupant that was passable a moment ago now bars the step, since nothing but
  // the destination has changed.
  s.destTile = east;
  s.destSubElement = eastSub;
  EXPECT_EQ(Step(s, 20, 21, 20), 0);
  // The destination is removed again, so that the refusal after the second occupant is due to the
  // number of occupants alone.
  s.destTile = 0xFFFFFFFFu;
  Map_SetOccupied(static_cast<i32>(east), static_cast<i8>(eastSub), 1, 1);
  EXPECT_EQ(Step(s, 20, 21, 20), 0);
}

TEST_F(MoveWorld, VehicleFootprintTriplesTheCost) {
  // The footprint of a vehicle at (17, 17) covers (16..18, 16..18).
  Map_SetOccupied(static_cast<i32>(TileAt(4, 4)), 5, 3, 1);
  Soldier& s = Walker(19, 18);
  // c = 30, t = 35 + bit.
  Rand_SetSeed(11);
  EXPECT_EQ(Step(s, 20, 18, 18), (35 + BitAt(11)) / 2);
  s.destTile = TileAt(4, 4);
  // Row 2, column 2 of the tile: element (18, 18), the very one he steps onto.
  s.destSubElement = 2 * 4 + 2;
  EXPECT_EQ(Step(s, 20, 18, 18), 0) << "a footprint on the destination bars it";
}

TEST_F(MoveWorld, BaseStepTime) {
  Soldier& s = Walker(20, 20);
  s.attrP = 100;  // (512 - 100) >> 6 = 6
  Rand_SetSeed(7);
  // The base time is returned whole, without the halving of a full step: 11 or 12 here.
  EXPECT_EQ(COM_BaseStepTime(&s), BitAt(7) + 6 + 5);
}

// A tile is 40 pixels wide and an element 10. Pixel (118, 57) is at (38, 17) within its tile, so
// column 3, row 1, index 7.
TEST(PixelToElement, ColumnAndRowOfTheTile) {
  EXPECT_EQ(COM_PixelToElement(0, 0), 0);
  EXPECT_EQ(COM_PixelToElement(39, 39), 15);
  EXPECT_EQ(COM_PixelToElement(45, 12), 4);   // x 5 -> column 0, y 12 -> row 1
  EXPECT_EQ(COM_PixelToElement(118, 57), 3 + 4 * 1);
}

// ---------------------------------------------------------------------------
// Carrying out a step

// The leg record of a step from the soldier's element to element coordinates (x, y).
void Aim(Soldier& s, i32 x, i32 y, u8 direction) {
  // The direction is stored as given, not worked out from the target, so the caller must keep the
  // two in agreement: 0 is north, 2 east, 4 south.
  s.legAction.code = 20;
  s.legAction.targetTile = TileAt(x / 4, y / 4);
  s.legAction.targetSubElement = static_cast<u8>((y % 4) * 4 + x % 4);
  s.legAction.direction = direction;
}

TEST_F(MoveWorld, StepMovesTheSoldierAndMeasuresProgress) {
  Team* team = nullptr;
  Soldier& s = Walker(20, 20, &team);
  // The weapon decides whether moveDistance is recorded: the mortar here takes it over with the
  // first progress, while the rifle in the next test leaves it alone.
  Give(s, 0, 2);  // a mortar (class 8)
  s.target.slot = 0;
  s.destTile = TileAt(5, 2);
  s.destSubElement = 8;  // element (20, 10)
  // A distance larger than any on this route makes the first step count as progress, which also
  // resets the stall count of 4.
  s.destDistance = 999;
  s.routeStall = 4;
  // A leftover plan for the following step. Moving must wipe it to the "none" values, or the
  // soldier would go on from a place he has left.
  s.nextStepTile = TileAt(1, 1);
  s.nextStepSubElement = 3;
  s.nextStepDirection = 2;
  Aim(s, 20, 19, 0);

  COM_SoldierMoveStep(g_battle, &s);
  EXPECT_EQ(s.tile, TileAt(5, 4));
  EXPECT_EQ(s.subElement, 12);
  EXPECT_EQ(s.facing, 0);
  EXPECT_EQ(s.nextStepTile, 0xFFFFFFFFu);
  EXPECT_EQ(s.nextStepSubElement, 255);
  EXPECT_EQ(s.nextStepDirection, 255);
  EXPECT_EQ(TileNo(TileAt(5, 5)).occupantMask1 & 1, 0) << "the old element is free";
  // The mask has one bit per element of the tile. Comparing the whole word also shows that no
  // other element there was marked.
  EXPECT_EQ(TileNo(TileAt(5, 4)).occupantMask1, 1u << 12);
  // In a one-man team the team's place follows the man.
  EXPECT_EQ(team->tile, s.tile);
  EXPECT_EQ(team->subElement, 12);
  // 9 elements from the destination: 18 units.
  EXPECT_EQ(s.destDistance, 18);
  EXPECT_EQ(s.moveDistance, 18);
  EXPECT_EQ(s.routeStall, 0);

  // Sideways: no nearer, a stalled step; the first distance stays.
  Aim(s, 21, 19, 2);
  COM_SoldierMoveStep(g_battle, &s);
  EXPECT_EQ(s.facing, 2);
  EXPECT_EQ(s.destDistance, 18);
  EXPECT_EQ(s.routeStall, 1);
  // In cover (legMode 5) even a nearer step counts as stalled.
  s.legMode = 5;
  // (21, 18) is one row nearer to the destination, yet cover keeps the distance at 18 and raises
  // the stall count to 2.
  Aim(s, 21, 18, 0);
  COM_SoldierMoveStep(g_battle, &s);
  EXPECT_EQ(s.tile, TileAt(5, 4));
  EXPECT_EQ(s.subElement, 9);
  EXPECT_EQ(s.destDistance, 18);
  EXPECT_EQ(s.routeStall, 2);
}

TEST_F(MoveWorld, FirstProgressOfARifleKeepsNoMoveDistance) {
  Soldier& s = Walker(20, 20);
  Give(s, 0, 0);  // a rifle
  s.target.slot = 0;
  s.destTile = TileAt(5, 2);
  s.destSubElement = 8;
  s.destDistance = 999;
  // An arbitrary mark: if it survives while destDistance becomes 18, the rifle did not record its
  // distance.
  s.moveDistance = 77;
  Aim(s, 20, 19, 0);
  COM_SoldierMoveStep(g_battle, &s);
  EXPECT_EQ(s.destDistance, 18);
  EXPECT_EQ(s.moveDistance, 77);
}

TEST_F(MoveWorld, BlockedStepStaysButStillCrossesAndChecks) {
  Team* team = nullptr;
  Soldier& s = Walker(20, 20, &team);
  const u32 north = TileAt(5, 4);
  // Two occupants are put on the target, since one alone would not bar an ordinary step.
  Map_SetOccupied(static_cast<i32>(north), 12, 1, 1);
  Map_SetOccupied(static_cast<i32>(north), 12, 1, 1);
  s.routeStall = 3;
  s.facing = 6;
  Aim(s, 20, 19, 0);
  // The element he stands on is mined: crossing it again may set it off.
  ElementIdAt(20, 20) = kMined;
  // Predicts the mine from the first draw after seeding, then seeds again so that the call sees
  // the same draw. The test holds only while the blocked step draws nothing before the mine does.
  Rand_SetSeed(1);
  const bool fires = Rand_Next() % 3 == 0;
  Rand_SetSeed(1);
  COM_SoldierMoveStep(g_battle, &s);
  EXPECT_EQ(s.tile, TileAt(5, 5));
  EXPECT_EQ(s.subElement, 0);
  // Facing and stall count keep their old values, so a refused step neither turns the soldier nor
  // counts as a stalled one.
  EXPECT_EQ(s.facing, 6);
  EXPECT_EQ(s.routeStall, 3);
  EXPECT_EQ(Hooks("COM_RoundImpact").size(), fires ? 1u : 0u);
}

TEST_F(MoveWorld, MineWarningClearsOffAMinefield) {
  Team* team = nullptr;
  Soldier& s = Walker(20, 20, &team);
  team->mineWarned = 1;
  // This is the tile's own flag, apart from the mined element type. The warning depends on it, so
  // no element needs to be mined here.
  TileNo(TileAt(5, 4)).mined = 1;
  Aim(s, 20, 19, 0);
  COM_SoldierMoveStep(g_battle, &s);
  EXPECT_EQ(team->mineWarned, 1) << "still on a minefield tile";
  Aim(s, 20, 20, 4);
  COM_SoldierMoveStep(g_battle, &s);
  EXPECT_EQ(team->mineWarned, 0);
}

TEST_F(MoveWorld, SplitsOffAtThirtyOneFromTheTeam) {
  Team& team = MakeTeam(0);
  // Distances are in half elements: the 15 columns between x 20 and x 35 make 30, the last
  // distance at which he stays.
  Soldier& a = AddMember(team, 0, 0, 20, 21);
  AddMember(team, 1, 1, 35, 20);
  AddMember(team, 2, 2, 35, 21);
  a.attrP = 512;
  // To (20, 20): the team's place is soldier 1 at (35, 20), 30 away.
  Aim(a, 20, 20, 0);
  COM_SoldierMoveStep(g_battle, &a);
  EXPECT_EQ(a.team, 0);
  // To (20, 19): 30 across and 2 down, 31 away.
  Aim(a, 20, 19, 0);
  COM_SoldierMoveStep(g_battle, &a);
  // A fatal check, because the lines below look up the new team by his number and would otherwise
  // examine the old one.
  ASSERT_NE(a.team, 0);
  EXPECT_EQ(TeamNo(a.team).status, 1u);
  EXPECT_EQ(TeamNo(a.team).parentTeam, 0);
}

TEST_F(MoveWorld, DetachedSoldierRejoinsWithinTwentyFour) {
  Team& parent = MakeTeam(0);
  AddMember(parent, 1, 1, 20, 40);
  AddMember(parent, 2, 2, 21, 40);
  // Sets the parent's place to soldier 1's element. The 13 rows from (20, 27) make 26, above the
  // limit of 24, and the 9 rows from (20, 31) make 18.
  parent.tile = TileAt(5, 10);
  parent.subElement = 0;  // (20, 40)
  Team& split = MakeTeam(2);
  Soldier& a = AddMember(split, 0, 0, 20, 26);
  split.status = 1;
  split.parentTeam = 0;
  // To (20, 27): 26 from the parent's place, too far.
  Aim(a, 20, 27, 4);
  COM_SoldierMoveStep(g_battle, &a);
  EXPECT_EQ(a.team, 2);
  EXPECT_TRUE(Hooks("INT_SetAiUnitStatus").empty());
  // A stress word with bit 7 keeps him out.
  split.stressWord = 1u << 7;
  Aim(a, 20, 31, 4);
  // He is set down by hand one row short of the target, because a leg record describes a single
  // step and the rows between are of no interest.
  a.tile = TileAt(5, 7);
  a.subElement = 8;  // (20, 30)
  COM_SoldierMoveStep(g_battle, &a);
  EXPECT_EQ(a.team, 2);
  // Without it, at (20, 31): 18 away, he joins.
  split.stressWord = 0;
  // Set back to the same start, with the leg record still in place, so that the stress word is the
  // one difference between the two attempts.
  a.tile = TileAt(5, 7);
  a.subElement = 8;
  COM_SoldierMoveStep(g_battle, &a);
  EXPECT_EQ(a.team, 0);
  EXPECT_EQ(Hooks("INT_SetAiUnitStatus"), std::vector<std::string>{"hook INT_SetAiUnitStatus 0:0 0"});
}

TEST_F(MoveWorld, RoutedSoldierInHisOwnZoneLeavesTheBattle) {
  // The zone covers both elements he uses, so the change of morale alone decides whether he
  // leaves.
  g_battle->zoneX[0][0] = 0;
  g_battle->zoneX[0][1] = 11;
  g_battle->zoneY[0][0] = 0;
  g_battle->zoneY[0][1] = 11;
  Team* team = nullptr;
  Soldier& s = Walker(20, 20, &team);
  AddMember(*team, 1, 1, 30, 30);
  Aim(s, 20, 19, 0);
  COM_SoldierMoveStep(g_battle, &s);
  EXPECT_EQ(s.state, 7u) << "a Normal soldier stays";
  s.moraleState = 1;
  Aim(s, 20, 20, 4);
  COM_SoldierMoveStep(g_battle, &s);
  EXPECT_EQ(s.state, 34u);
  // He had just entered this element. Leaving the battle must release it after the step has marked
  // it, or it would stay occupied by nobody.
  EXPECT_EQ(TileNo(TileAt(5, 5)).occupantMask1 & 1, 0) << "his element is free again";
}

// ---------------------------------------------------------------------------
// Mines under a foot team

class Mines : public MoveWorld {
 protected:
  // COM_CrossElement is called directly, so the team merely has to stand on the mined element. The
  // effect tables and timed terrain events are battle-wide and are made ready for each test.
  void SetUp() override {
    MoveWorld::SetUp();
    ASSERT_TRUE(Weap_AllocEffectTables());
    INT_ResetTimedTerrainEvents();
    team_ = &MakeTeam(0);
    AddMember(*team_, 0, 0, 20, 20);
    ElementIdAt(20, 20) = kMined;
  }
  Team* team_ = nullptr;
  const u32 tile_ = TileAt(5, 5);
};

TEST_F(Mines, StandingSoldierSetsOneOffAboutOneTimeInThree) {
  i32 goneOff = 0;
  for (i32 seed = 1; seed <= 300; ++seed) {
    g_simHooks.clear();
    // The warning flag silences later messages, so it is cleared in each round to have every
    // explosion report itself.
    team_->mineWarned = 0;
    Rand_SetSeed(seed);
    const bool fires = Rand_Next() % 3 == 0;
    Rand_SetSeed(seed);
    // The second argument is 0 for a soldier on his feet and 1 for one who crawls.
    COM_CrossElement(team_, 0, 0, tile_, 0);
    const auto impacts = Hooks("COM_RoundImpact");
    ASSERT_EQ(impacts.size(), fires ? 1u : 0u) << "seed " << seed;
    if (!fires) continue;
    ++goneOff;
    // Item 1, range 0, ammunition 1, from below at the element, no firer, now.
    EXPECT_EQ(impacts[0], "hook COM_RoundImpact 1 0 1 8 " + std::to_string(tile_) + " 0 2 - 100");
    EXPECT_EQ(team_->mineWarned, 1);
    EXPECT_EQ(Hooks("INT_TeamMessage"),
              std::vector<std::string>{"hook INT_TeamMessage 0:0 \"Mines!\" 1 42"});
  }
  // One in three of 300 is 100; the margin of 30 either way allows for the generator's spread. The
  // seeds are fixed, so the count is the same in every run.
  EXPECT_GE(goneOff, 70);
  EXPECT_LE(goneOff, 130);
  EXPECT_EQ(ElementIdAt(20, 20), kMined) << "a mine that goes off stays";
}

TEST_F(Mines, WarnedTeamIsNotToldAgain) {
  team_->mineWarned = 1;
  // Ten seeds are enough to get at least one explosion, which the first check below confirms;
  // without it, the missing message would prove nothing.
  for (i32 seed = 1; seed <= 10; ++seed) {
    Rand_SetSeed(seed);
    COM_CrossElement(team_, 0, 0, tile_, 0);
  }
  EXPECT_FALSE(Hooks("COM_RoundImpact").empty());
  EXPECT_TRUE(Hooks("INT_TeamMessage").empty());
}

TEST_F(Mines, CrawlingMineClearerClearsIt) {
  // The ability belongs to the soldier type, so it holds for anyone of type 0 in this test.
  TypeNo(0).mineClearer = 1;
  Rand_SetSeed(4);
  COM_CrossElement(team_, 1, 0, tile_, 0);
  EXPECT_EQ(Rand_GetSeed(), 4) << "clearing draws nothing";
  // The mined type's crushTo names kOpen, so clearing uses the same conversion as crushing.
  EXPECT_EQ(ElementIdAt(20, 20), kOpen);
  EXPECT_TRUE(Hooks("COM_RoundImpact").empty());
  // Fatal, because the next line reads the log's first entry.
  ASSERT_EQ(g_battle->mapChangeCount, 1);
  EXPECT_EQ(g_battle->mapChangeLog[0].tile, tile_);
}

TEST_F(Mines, OnlyACrawlingClearerClears) {
  // A mine clearer on his feet is as likely as anyone to set it off.
  TypeNo(0).mineClearer = 1;
  i32 goneOff = 0;
  for (i32 seed = 1; seed <= 30; ++seed) {
    g_simHooks.clear();
    Rand_SetSeed(seed);
    COM_CrossElement(team_, 0, 0, tile_, 0);
    goneOff += static_cast<i32>(Hooks("COM_RoundImpact").size());
  }
  EXPECT_GT(goneOff, 0);
  EXPECT_EQ(ElementIdAt(20, 20), kMined);
  // Any crawling soldier of another team leaves it alone and draws nothing.
  TypeNo(0).mineClearer = 0;
  Rand_SetSeed(4);
  // Two conditions are needed for clearing, the crawl and the ability. The first half of the test
  // lacks the crawl, this half the ability.
  COM_CrossElement(team_, 1, 0, tile_, 0);
  EXPECT_EQ(Rand_GetSeed(), 4);
  EXPECT_EQ(ElementIdAt(20, 20), kMined);
}

TEST_F(Mines, OpenGroundIsNothing) {
  ElementIdAt(20, 20) = kOpen;
  Rand_SetSeed(4);
  COM_CrossElement(team_, 0, 0, tile_, 0);
  EXPECT_EQ(Rand_GetSeed(), 4);
  EXPECT_TRUE(g_simHooks.empty());
}

// ---------------------------------------------------------------------------
// Victory locations: location 0 on MTile 5 (column 1, row 1), location 1 on MTile 15.

class Capture : public MoveWorld {
 protected:
  // Player 0's team has two living men and one dead, and stands at location 0. Player 1 keeps
  // location 1, so that taking the first does not leave him with nothing.
  void SetUp() override {
    MoveWorld::SetUp();
    Place(0, 1, 1);
    Place(1, 3, 3);
    team_ = &MakeTeam(0);
    AddMember(*team_, 0, 0, 17, 17);
    AddMember(*team_, 1, 1, 18, 17);
    Soldier& dead = AddMember(*team_, 2, 2, 18, 18);
    // Health 4 is dead; he shows that merit goes to the living members alone.
    dead.health = 4;
    team_->tile = TileAt(4, 4);
    team_->subElement = 5;
    // The enemy holds the far location and stands there.
    Team& far = MakeTeam(0, 0, 1);
    far.tile = TileAt(10, 10);
    MTileAt(TileAt(10, 10)).presence[1] = 1;
    holders_[1] = 1;
  }
  // x and y count MTiles, not tiles. Tiles (4, 4) and (5, 5) both fall in column 1, row 1, and
  // tile (10, 10) in column 3, row 3.
  void Place(i32 i, i32 x, i32 y) {
    VictoryLocation& v = g_battle->mapBlock.locations[i];
    v.x = x;
    v.y = y;
    v.value = 100;
  }
  MTile& Here() { return MTileAt(TileAt(4, 4)); }
  Team* team_ = nullptr;
};

TEST_F(Capture, TakenFromTheEnemyWithNoEnemyThere) {
  holders_[0] = 1;
  // Presence is worked out again from where the teams stand, so a stale mark neither blocks the
  // capture nor survives it.
  Here().presence[1] = 1;  // left over: no enemy team stands in the region
  COM_CheckVictoryLocation(g_battle, team_);
  EXPECT_EQ(Here().presence[1], 0);
  EXPECT_EQ(Here().presence[0], 1);
  EXPECT_EQ(holders_[0], 0);
  EXPECT_EQ(SoldierNo(0).meritCount, 1);
  EXPECT_EQ(SoldierNo(1).meritCount, 1);
  EXPECT_EQ(SoldierNo(2).meritCount, 0) << "the dead earn nothing";
  EXPECT_EQ(Hooks("INT_SendVictoryLocation"),
            std::vector<std::string>{"hook INT_SendVictoryLocation 0 0 0"});
  EXPECT_EQ(Hooks("INT_TeamMessage"),
            std::vector<std::string>{"hook INT_TeamMessage 0:0 \"Objective taken.\" 1 38"});
  EXPECT_EQ(OwnerCalls(), std::vector<std::string>{"hook SAI_SetObjectiveOwner 1 1 0"});
  // With both locations worth 100 and one held by each player, the two records come out equal.
  EXPECT_EQ(g_battle->resultRecords[0][10], 10);
  EXPECT_EQ(g_battle->resultRecords[1][10], 10);
}

TEST_F(Capture, TakingTheLastLocationReportsTheEnemysLoss) {
  // A location of value 0 does not count as a holding. Once location 0 is lost, the enemy has
  // nothing of worth left, although holders_[1] still names him.
  g_battle->mapBlock.locations[1].value = 0;
  holders_[0] = 1;
  COM_CheckVictoryLocation(g_battle, team_);
  // The whole list is compared, so this message replaces "Objective taken." and does not come in
  // addition to it.
  EXPECT_EQ(Hooks("INT_TeamMessage"),
            std::vector<std::string>{
                "hook INT_TeamMessage 0:0 \"The enemy has lost the field.\" 1 41"});
  EXPECT_EQ(g_battle->resultRecords[1][10], 0);
}

TEST_F(Capture, UnheldLocationIsTakenToo) {
  COM_CheckVictoryLocation(g_battle, team_);
  EXPECT_EQ(holders_[0], 0);
  EXPECT_EQ(Hooks("INT_TeamMessage").size(), 1u);
  EXPECT_EQ(SoldierNo(0).meritCount, 1);
}

TEST_F(Capture, EnemyInTheRegionMakesItContested) {
  holders_[0] = 1;
  Team& enemy = MakeTeam(1, 0, 1);
  enemy.tile = TileAt(5, 5);
  Here().presence[1] = 1;
  COM_CheckVictoryLocation(g_battle, team_);
  EXPECT_EQ(Here().presence[1], 1);
  EXPECT_EQ(Here().presence[0], 1);
  // Nobody's ownership is written in three ways: 10 in the holder codes, 255 in the sent message
  // and -1 to the AI.
  EXPECT_EQ(holders_[0], 10);
  EXPECT_EQ(SoldierNo(0).meritCount, 0);
  EXPECT_EQ(Hooks("INT_SendVictoryLocation"),
            std::vector<std::string>{"hook INT_SendVictoryLocation 0 0 255"});
  EXPECT_EQ(Hooks("INT_TeamMessage"),
            std::vector<std::string>{"hook INT_TeamMessage 0:0 \"Objective contested.\" 1 37"});
  EXPECT_EQ(OwnerCalls(), std::vector<std::string>{"hook SAI_SetObjectiveOwner 1 1 -1"});
}

TEST_F(Capture, InactiveEnemyTeamDoesNotHoldTheRegion) {
  holders_[0] = 1;
  Team& enemy = MakeTeam(1, 0, 1);
  enemy.tile = TileAt(5, 5);
  // The same setup as the contested case except for the status; with 2 the team no longer counts,
  // and its presence mark is dropped.
  enemy.status = 2;
  Here().presence[1] = 1;
  COM_CheckVictoryLocation(g_battle, team_);
  EXPECT_EQ(Here().presence[1], 0);
  EXPECT_EQ(holders_[0], 0);
}

TEST_F(Capture, OwnLocationWithAnEnemyThereStaysOwn) {
  holders_[0] = 0;
  Team& enemy = MakeTeam(1, 0, 1);
  enemy.tile = TileAt(5, 5);
  Here().presence[1] = 1;
  COM_CheckVictoryLocation(g_battle, team_);
  // An enemy contests a location when the other side arrives to take it, but causes no change or
  // message when the arriving team's side already holds it.
  EXPECT_TRUE(g_simHooks.empty());
  EXPECT_TRUE(OwnerCalls().empty());
  EXPECT_EQ(Here().presence[1], 1);
  EXPECT_EQ(Here().presence[0], 1);
}

TEST_F(Capture, OwnLocationMarksPresenceOnly) {
  holders_[0] = 0;
  COM_CheckVictoryLocation(g_battle, team_);
  EXPECT_TRUE(g_simHooks.empty());
  EXPECT_EQ(Here().presence[0], 1);
  EXPECT_EQ(SoldierNo(0).meritCount, 0);
}

TEST_F(Capture, NoCaptureBySnipersNorBeforeTheBattleNorOutOfAction) {
  holders_[0] = 1;
  // Each obstacle is tried alone and undone before the next: kind 4, then status 6, then the
  // setting-up phase. If they overlapped, one could hide the failure of another.
  team_->teamKind = 4;
  COM_CheckVictoryLocation(g_battle, team_);
  team_->teamKind = 7;
  team_->status = 6;
  COM_CheckVictoryLocation(g_battle, team_);
  team_->status = 0;
  g_battleSettingUp = 1;
  COM_CheckVictoryLocation(g_battle, team_);
  // A global that the fixture does not restore, so it is reset here, before the checks, to keep
  // later tests out of the setting-up phase.
  g_battleSettingUp = 0;
  EXPECT_TRUE(g_simHooks.empty());
  // Even the presence mark is missing, so these cases end before any part of the check takes
  // effect.
  EXPECT_EQ(Here().presence[0], 0);
  EXPECT_EQ(holders_[0], 1);
}

}  // namespace
}  // namespace team_test
