// The enemy check (distance, direction, sight and knowledge per enemy team, the nearest
// enemies, the team's masks, alert and exposure sum) and the armour edge of each player.
#include "sim/positions_world.h"

#include "app/errors_fixture.h"
#include "front/front.h"
#include "sim/awareness.h"
#include "sim/step.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

using positions_test::PositionsWorld;
using team_test::TileAt;

// Bit 23 of a team's stressWord. The tests compare it alone, or together with other bits that must
// survive, so the check has to OR it in and not assign the word.
constexpr u32 kRedecide = 0x800000;
// kWall and kBush are indices into elements_. They hold only while the base fixture leaves exactly
// three element types there, because SetUp appends the wall first and the bush second.
constexpr i16 kWall = 3;
constexpr i16 kBush = 4;

// The search resumes one character after each hit, so overlapping occurrences are counted too.
// Tests compare the result with an exact number to show that a hook ran once and not again.
size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// Takes element coordinates, four elements to a tile side, and splits them into a tile and an
// index 0 to 15 within it, row by row. For (38, 20) that is tile (9, 5) and element 0 * 4 + 2 = 2.
// It moves only the team's place; its men are placed separately, which lets a test set the two
// apart.
void PutAt(Team& team, i32 x, i32 y) {
  team.tile = TileAt(x / 4, y / 4);
  team.subElement = static_cast<u8>((y % 4) * 4 + x % 4);
}

// Player 0's team 0 at element (8, 20) with one man, against enemy teams of player 1 and
// of a third player 2, a network game's player whose side the test picks. The contact
// tables are the battle's own (three players, eight slots each).
class ThreatCheck : public PositionsWorld {
 protected:
  // The base world comes first, since this part extends its element list and replaces some of its
  // globals. What is replaced is saved beforehand so that TearDown can put it back.
  void SetUp() override {
    PositionsWorld::SetUp();
    ElementType wall{};
    wall.flags = 1;
    wall.height = 40;
    for (i32& m : wall.soldierMove) m = 1;
    ElementType bush{};
    for (i32& h : bush.hindrance) h = 50;
    for (i32& m : bush.soldierMove) m = 1;
    elements_.push_back(wall);
    elements_.push_back(bush);
    // Taken only after both push_back calls, because growing the vector can move its storage and
    // leave an earlier pointer dangling.
    g_elementTypes = elements_.data();
    g_elementTypeCount = static_cast<i16>(elements_.size());

    // Empties every player from 2 up, so that only the teams a test creates can be met. It must
    // run before player 2 gets his capacity below, or that would be zeroed again.
    for (i32 p = 2; p < kMaxPlayers; ++p) {
      savedCapacity_[p] = g_teamCapacity[p];
      savedCount_[p] = g_teamCount[p];
      g_teamCapacity[p] = 0;
      g_teamCount[p] = 0;
    }
    savedTeams2_ = g_teams[2];
    savedSoldiers2_ = g_soldiers[2];
    savedSoldierCount2_ = g_soldierCount[2];
    teams2_.assign(team_test::kTeamSlots, Team{});
    for (i32 t = 0; t < team_test::kTeamSlots; ++t) EmptyTeam(teams2_[t], 2, t);
    soldiers2_.assign(team_test::kSoldiers, Soldier{});
    for (i32 i = 0; i < team_test::kSoldiers; ++i) {
      soldiers2_[i].index = static_cast<i16>(i);
      soldiers2_[i].player = 2;
      // Type 255 marks a slot without a man here; Other sets the type to 0 for the one soldier it
      // uses.
      soldiers2_[i].soldierType = 255;
    }
    g_teams[2] = teams2_.data();
    g_teamCapacity[2] = team_test::kTeamSlots;
    g_soldiers[2] = soldiers2_.data();
    g_soldierCount[2] = team_test::kSoldiers;

    savedState_ = g_gameState;
    state_ = std::make_unique<GameState>();
    state_->networkGame = 1;
    state_->playerSide[0] = 0;
    state_->playerSide[1] = 1;
    state_->playerSide[2] = 1;
    g_gameState = state_.get();
    g_numSides = 3;
    // The flags are cleared so that each test starts before any contact. A test about something
    // else sets g_firstContact[0] itself, to keep the alert and the first-contact reaction out of
    // its result.
    std::copy(std::begin(g_firstContact), std::end(g_firstContact), savedFirstContact_);
    std::fill(std::begin(g_firstContact), std::end(g_firstContact), u8{0});
    // The battle's own tables in place of the world's.
    for (TeamContactRecord*& records : g_teamContacts) records = nullptr;
    // A failure here ends SetUp before own_ is set, and the test body is then not run, so no test
    // meets a null own_.
    ASSERT_EQ(COM_AllocTeamContactTables(), 1);

    own_ = &MakeTeam(0);
    // The team's place and its one man share an element, so both ways of measuring distance agree
    // unless a test moves one of them.
    PutAt(*own_, 8, 20);
    AddMember(*own_, 0, 0, 8, 20);
    own_->exposure = 2;
  }

  // The contact tables are released first, while the player count and capacities still have the
  // values they were allocated under. The base world is torn down last, as it was set up first.
  void TearDown() override {
    COM_FreeTeamContactTables();
    std::copy(std::begin(savedFirstContact_), std::end(savedFirstContact_), g_firstContact);
    g_gameState = savedState_;
    g_teams[2] = savedTeams2_;
    g_soldiers[2] = savedSoldiers2_;
    g_soldierCount[2] = savedSoldierCount2_;
    for (i32 p = 2; p < kMaxPlayers; ++p) {
      g_teamCapacity[p] = savedCapacity_[p];
      g_teamCount[p] = savedCount_[p];
    }
    g_numSides = 2;
    PositionsWorld::TearDown();
  }

  // Team t of player 1 at element (x, y) with one man there, armed with the long rifle
  // or not.
  Team& Foe(i32 t, i32 x, i32 y, u8 exposure = 2, bool armed = true) {
    // Slot t also picks soldier t of player 1, so foes in different slots never share a man. With
    // the own team at (8, 20), an enemy straight east at x = 38 is 30 elements away, which makes a
    // distance of 60.
    Team& team = MakeTeam(t, 0, 1);
    PutAt(team, x, y);
    if (armed)
      Rifleman(team, 0, t, x, y);
    else
      AddMember(team, 0, t, x, y);
    team.exposure = exposure;
    return team;
  }

  // Team t of player 2 at element (x, y) with one unarmed man there.
  Team& Other(i32 t, i32 x, i32 y, u8 exposure = 2) {
    // Builds the team by hand in this fixture's own arrays for player 2. Emptying the slot first
    // means a second call for the same t starts afresh.
    Team& team = teams2_[t];
    EmptyTeam(team, 2, t);
    // The side is read at this moment, so a test that makes player 2 an ally must change
    // playerSide[2] before it calls Other.
    team.side = state_->playerSide[2];
    team.teamType = 0;
    team.teamKind = 7;
    team.status = 0;
    PutAt(team, x, y);
    team.exposure = exposure;
    Soldier& s = soldiers2_[t];
    s.soldierType = 0;
    s.health = 1;
    s.state = 7;
    s.team = static_cast<i16>(t);
    s.teamSlot = 0;
    s.tile = team.tile;
    s.subElement = team.subElement;
    team.members[0] = static_cast<u16>(t);
    team.memberCount = 1;
    // The count is the highest used slot plus one and never shrinks: Other(1, ...) alone gives 2,
    // and slot 0 is then within the count as an empty team.
    g_teamCount[2] = std::max<i16>(g_teamCount[2], static_cast<i16>(t + 1));
    return team;
  }

  // Fills all 16 elements of the tile, so a line crossing the tile cannot slip past. Column 4, row
  // 5 covers x 16 to 19 and y 20 to 23, across the line from (8, 20) to (24, 20).
  void WallAt(i32 column, i32 row) {
    for (u8 e = 0; e < 16; ++e) SetElement(TileAt(column, row), e, kWall);
  }

  // Indexed by the team's own player and slot, so it serves an enemy's record as well as that of
  // own_.
  TeamContactRecord& Record(const Team& team) { return g_teamContacts[team.player][team.index]; }
  TeamContactEntry& On(i32 q, i32 t) { return Entry(*own_, q, t); }
  // The previous check's answer: the enemy as the nearest known, seen at distance d.
  void KnownBefore(i32 q, i32 t, i16 d) {
    // Both halves are needed: the entry says the enemy was known and how far off, the record says
    // it was the nearest known. Passing the real distance makes the next check find nothing new,
    // if this is the first slot it looks at.
    On(q, t).known = 1;
    On(q, t).distance = d;
    Record(*own_).nearestKnownTeam = static_cast<i16>(t);
    Record(*own_).nearestKnownPlayer = static_cast<u8>(q);
  }
  // The arguments are the team slot, the player and the side whose sight is worked out this round.
  // With side 0, the own team works out its sight itself and does not copy it from the enemy's
  // entry.
  void Check() { COM_TeamThreatCheck(0, 0, 0); }

  Team* own_ = nullptr;
  std::unique_ptr<GameState> state_;

 private:
  std::vector<Team> teams2_;
  std::vector<Soldier> soldiers2_;
  Team* savedTeams2_ = nullptr;
  Soldier* savedSoldiers2_ = nullptr;
  i16 savedSoldierCount2_ = 0;
  // Filled and restored from index 2 up only; the first two players are left to the base fixture.
  i16 savedCapacity_[kMaxPlayers] = {};
  i16 savedCount_[kMaxPlayers] = {};
  GameState* savedState_ = nullptr;
  u8 savedFirstContact_[kMaxPlayers] = {};
};

// ---------------------------------------------------------------------------
// Distance: member to member while the previous check found the enemy nearer than 40,
// else the positions without height.

struct DistanceCase {
  const char* name;
  // The distance stored by the previous check. From 1 to 39 it selects the measure between men; 0
  // stands for a fresh entry and selects the places, with height, although it is below 40.
  i16 before;
  i32 enemyX;
  u8 enemyGround;
  i16 expected;
};
// GoogleTest finds this overload by argument type and prints the case name in a failure message,
// where it would otherwise dump the bytes of the struct. The other case types have one for the
// same reason.
void PrintTo(const DistanceCase& c, std::ostream* os) { *os << c.name; }

// WithParamInterface adds only the parameter. TestWithParam would bring in a second
// ::testing::Test base beside the one that ThreatCheck already has.
class ThreatDistance : public ThreatCheck, public ::testing::WithParamInterface<DistanceCase> {};

TEST_P(ThreatDistance, FollowsThePreviousDistance) {
  const DistanceCase& c = GetParam();
  // The own man stands at (12, 20), 4 elements east of his team's place.
  SoldierNo(0).tile = TileAt(3, 5);
  Team& enemy = MakeTeam(0, 0, 1);
  PutAt(enemy, c.enemyX, 20);
  enemy.exposure = 2;
  AddMember(enemy, 0, 0, 16, 20);  // 4 elements from the own man: 8
  // Raises only the tile of the team's place. The man at (16, 20) stands on another tile, so the
  // height can enter the result only when the places are measured.
  for (u8& h : TileNo(enemy.tile).groundHeight) h = c.enemyGround;
  On(1, 0).distance = c.before;
  Check();
  EXPECT_EQ(On(1, 0).distance, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ThreatDistance,
    ::testing::Values(
        // Places 16 elements apart: 32; the men 4 apart: 8.
        DistanceCase{"near_before_member_to_member", 39, 24, 0, 8},
        DistanceCase{"far_before_the_places", 40, 24, 0, 32},
        // Places 20 apart (40), the enemy's tile 16 higher: + 16 / 4.
        DistanceCase{"fresh_entry_with_height", 0, 28, 16, 44},
        DistanceCase{"far_before_without_height", 44, 28, 16, 40}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ThreatCheck, TheSightLinesHindranceIsKept) {
  // One bush element on the line from (8, 20) to (24, 20): 0 moved by 50 toward 511.
  Foe(0, 24, 20);
  // Element 0 of tile (4, 5) is element (16, 20), in the middle of the line. A single element is
  // set, and not the whole tile, so that its hindrance counts once.
  SetElement(TileAt(4, 5), 0, kBush);
  Check();
  EXPECT_EQ(On(1, 0).inSight, 1);
  EXPECT_EQ(On(1, 0).value, 50);
}

// ---------------------------------------------------------------------------
// Direction, sight and knowledge of one enemy

struct SightCase {
  const char* name;
  i32 x, y;
  u8 exposure;
  bool wall;  // across the line to the east
  // Directions run clockwise in eighths from 0 for north: 2 is east, 4 south, 6 west. Direction n
  // is bit 1 << n in the masks, so east gives 0x04 and south-west, 5, gives 0x20.
  u8 direction;
  u8 inSight;
  // Known needs both sight and a non-zero exposure of the enemy. A hidden enemy in sight therefore
  // has inSight 1 and known 0, and enters inSightMask but not avoidMask.
  u8 known;
  u8 avoidMask;
  u8 inSightMask;
};
void PrintTo(const SightCase& c, std::ostream* os) { *os << c.name; }

class ThreatSight : public ThreatCheck, public ::testing::WithParamInterface<SightCase> {};

TEST_P(ThreatSight, SetsTheEntryAndTheMasks) {
  const SightCase& c = GetParam();
  Foe(0, c.x, c.y, c.exposure);
  if (c.wall) WallAt(4, 5);
  On(1, 0).known = 1;  // known before: the check decides afresh
  // Every bit is set beforehand, so a mask that was only added to, and not rebuilt, would fail the
  // comparison.
  own_->avoidMask = own_->inSightMask = 0xFF;
  own_->seenThreat = 1;
  own_->contactMask = 1;
  Check();
  const TeamContactEntry& e = On(1, 0);
  EXPECT_EQ(e.direction, c.direction);
  EXPECT_EQ(e.inSight, c.inSight);
  EXPECT_EQ(e.known, c.known);
  EXPECT_EQ(own_->avoidMask, c.avoidMask);
  EXPECT_EQ(own_->inSightMask, c.inSightMask);
  const TeamContactRecord& r = Record(*own_);
  EXPECT_EQ(r.nearestTeam, 0);
  EXPECT_EQ(r.nearestPlayer, 1);
  // "None" is written as team -1 together with player 255. Both are checked because a team slot
  // means nothing without its player.
  EXPECT_EQ(r.nearestInSightTeam, c.inSight ? 0 : -1);
  EXPECT_EQ(r.nearestInSightPlayer, c.inSight ? 1 : 255);
  EXPECT_EQ(r.nearestKnownTeam, c.known ? 0 : -1);
  EXPECT_EQ(r.nearestKnownPlayer, c.known ? 1 : 255);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ThreatSight,
    ::testing::Values(
        SightCase{"exposed_in_sight_east", 24, 20, 2, false, 2, 1, 1, 0x04, 0x04},
        SightCase{"hidden_in_sight_is_not_known", 24, 20, 0, false, 2, 1, 0, 0x00, 0x04},
        SightCase{"exposed_behind_a_wall", 24, 20, 2, true, 2, 0, 0, 0x00, 0x00},
        SightCase{"north", 8, 4, 2, false, 0, 1, 1, 0x01, 0x01},
        SightCase{"south_west", 4, 24, 1, false, 5, 1, 1, 0x20, 0x20},
        // 16 east and 8 south: a heading half-way between east and south-east, (3, 0).
        SightCase{"half_way_takes_two_directions", 24, 28, 2, false, 3, 1, 1, 0x0C, 0x0C}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Inactive enemies

struct InactiveCase {
  const char* name;
  i16 teamType;
  u32 status;
  bool looked;
};
void PrintTo(const InactiveCase& c, std::ostream* os) { *os << c.name; }

class ThreatInactive : public ThreatCheck, public ::testing::WithParamInterface<InactiveCase> {};

TEST_P(ThreatInactive, KeepsOnlyTheKnownByte) {
  const InactiveCase& c = GetParam();
  // Nearer than the second foe, so it would take all three nearest places if the check did not
  // pass over it.
  Team& near = Foe(0, 16, 20);  // 16 away
  near.teamType = c.teamType;
  near.status = c.status;
  Foe(1, 38, 20);  // 60 away
  // The fields are distance, direction, value, sight and known. The values are ones the check
  // would not work out for this enemy, so what was reset, kept or computed can be told apart.
  On(1, 0) = TeamContactEntry{50, 3, 77, 1, 1};
  Check();
  const TeamContactEntry& e = On(1, 0);
  const TeamContactRecord& r = Record(*own_);
  // Status 6 is looked at like any active team, here with distance 2 * 8 = 16 and direction east.
  // Statuses 2 and 5 and team type -1 take the other path.
  if (c.looked) {
    EXPECT_EQ(e.distance, 16);
    EXPECT_EQ(e.direction, 2);
    EXPECT_EQ(r.nearestTeam, 0);
    EXPECT_EQ(r.nearestKnownTeam, 0);
    return;
  }
  // For a skipped enemy the distance, direction and sight are reset to 0, 255 and 0, while both
  // known and value stay as they were. A set known byte in an entry thus does not prove that the
  // enemy was looked at this time.
  EXPECT_EQ(e.distance, 0);
  EXPECT_EQ(e.direction, 255);
  EXPECT_EQ(e.inSight, 0);
  EXPECT_EQ(e.known, 1);
  EXPECT_EQ(e.value, 77);
  // Never the nearest, nor in the masks: the one beyond it is.
  EXPECT_EQ(r.nearestTeam, 1);
  EXPECT_EQ(r.nearestInSightTeam, 1);
  EXPECT_EQ(r.nearestKnownTeam, 1);
  EXPECT_EQ(own_->avoidMask, 0x04);
}

INSTANTIATE_TEST_SUITE_P(Cases, ThreatInactive,
                         ::testing::Values(InactiveCase{"broken_status_2", 0, 2, false},
                                           InactiveCase{"empty_slot", -1, 0, false},
                                           InactiveCase{"gone_status_5", 0, 5, false},
                                           InactiveCase{"on_a_vehicle_status_6", 0, 6, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// The nearest enemies over every enemy player

TEST_F(ThreatCheck, NearestInSightAndKnownEachWithTheirPlayer) {
  // The wall covers x 4 to 7, between the team and the enemy to the west. The four enemies are
  // laid out so that nearest, nearest in sight and nearest known are three different teams, and
  // slot 1 is the answer for two different players.
  WallAt(1, 5);
  Foe(0, 38, 20);           // 60, known
  Foe(1, 8, 4, 0);          // 32, hidden in sight
  Other(0, 8, 40);          // 40, known
  Other(1, 0, 20);          // 16, behind the wall
  const i32 seed = Rand_GetSeed();
  Check();
  const TeamContactRecord& r = Record(*own_);
  EXPECT_EQ(r.nearestTeam, 1);
  EXPECT_EQ(r.nearestPlayer, 2);
  EXPECT_EQ(r.nearestInSightTeam, 1);
  EXPECT_EQ(r.nearestInSightPlayer, 1);
  EXPECT_EQ(r.nearestKnownTeam, 0);
  EXPECT_EQ(r.nearestKnownPlayer, 2);
  EXPECT_EQ(On(2, 1).inSight, 0);
  EXPECT_EQ(On(2, 0).known, 1);
  // Known: east and south; in sight: north as well.
  EXPECT_EQ(own_->avoidMask, 0x14);
  // 0x15 is north 0x01, east 0x04 and south 0x10. The enemy to the west is the nearest of all, but
  // without sight it adds no bit to either mask.
  EXPECT_EQ(own_->inSightMask, 0x15);
  EXPECT_EQ(Rand_GetSeed(), seed);  // the check draws nothing
}

TEST_F(ThreatCheck, AlliesAndTheOwnPlayerAreNotLookedAt) {
  // Must come before Other, which copies the side into the team.
  state_->playerSide[2] = 0;
  Foe(0, 38, 20);
  Other(0, 8, 24);  // an ally, 8 away
  // Recognisable values in the ally's entry and in the entry about the own player's team 1. They
  // must come through untouched: these entries are not even reset, unlike those of an inactive
  // enemy.
  On(2, 0) = TeamContactEntry{99, 7, 5, 1, 1};
  On(0, 1) = TeamContactEntry{98, 6, 4, 1, 1};
  MakeTeam(1);  // an own team: entry (0, 1)
  Check();
  EXPECT_EQ(On(2, 0).distance, 99);
  EXPECT_EQ(On(2, 0).direction, 7);
  EXPECT_EQ(On(0, 1).distance, 98);
  const TeamContactRecord& r = Record(*own_);
  EXPECT_EQ(r.nearestTeam, 0);
  EXPECT_EQ(r.nearestPlayer, 1);
  // East only. Had the ally to the south been looked at, bit 0x10 would be set too, and at
  // distance 8 he would be the nearest.
  EXPECT_EQ(own_->avoidMask, 0x04);
}

// Slots are looked at in rising order and a later one must be strictly nearer to replace the
// answer, so slot 0 wins the tie. Both still count in the mask: south 0x10 and north 0x01 make
// 0x11.
TEST_F(ThreatCheck, AnEqualDistanceDoesNotReplaceTheFirst) {
  Foe(0, 8, 40);  // 40 south
  Foe(1, 8, 0);   // 40 north
  Check();
  const TeamContactRecord& r = Record(*own_);
  EXPECT_EQ(r.nearestTeam, 0);
  EXPECT_EQ(r.nearestInSightTeam, 0);
  EXPECT_EQ(r.nearestKnownTeam, 0);
  EXPECT_EQ(own_->avoidMask, 0x11);
}

TEST_F(ThreatCheck, AnInactiveTeamClearsItsRecordAndNothingElse) {
  Foe(0, 24, 20);
  own_->status = 2;
  own_->avoidMask = 0xFF;
  // An active team without contact would have this decay to 70, so an unchanged 100 shows that the
  // check stopped before that step.
  own_->exposureSum = 100;
  TeamContactRecord& r = Record(*own_);
  r.nearestTeam = r.nearestInSightTeam = r.nearestKnownTeam = 3;
  r.nearestPlayer = r.nearestInSightPlayer = r.nearestKnownPlayer = 1;
  On(1, 0).distance = 61;
  Check();
  EXPECT_EQ(r.nearestTeam, -1);
  EXPECT_EQ(r.nearestInSightTeam, -1);
  EXPECT_EQ(r.nearestKnownTeam, -1);
  EXPECT_EQ(r.nearestPlayer, 255);
  EXPECT_EQ(r.nearestInSightPlayer, 255);
  EXPECT_EQ(r.nearestKnownPlayer, 255);
  EXPECT_EQ(own_->avoidMask, 0xFF);
  EXPECT_EQ(own_->exposureSum, 100);
  EXPECT_EQ(On(1, 0).distance, 61);
}

// ---------------------------------------------------------------------------
// A threat seen anew: the re-decide bit and seenThreat

struct SeenCase {
  const char* name;
  u8 knownBefore;
  // Compared with the real distance of 60. A known enemy counts as new again only if it has moved
  // away: 59 before asks for a decision, 60 and 61 do not.
  i16 distanceBefore;
  u8 exposure;
  bool armed;
  bool redecide;
  // Starts at 1 in the test and stays 1 only when the threat is new or receding and also armed;
  // otherwise the check clears it. The re-decide bit does not depend on the weapon.
  u8 seenThreat;
};
void PrintTo(const SeenCase& c, std::ostream* os) { *os << c.name; }

class ThreatSeen : public ThreatCheck, public ::testing::WithParamInterface<SeenCase> {};

TEST_P(ThreatSeen, NewOrReceding) {
  const SeenCase& c = GetParam();
  Foe(0, 38, 20, c.exposure, c.armed);  // 60 away
  KnownBefore(1, 0, c.distanceBefore);
  // Overrides what KnownBefore has just set. In the "new" cases the record still names this team
  // as the nearest known, but the entry's known byte is 0, and that alone makes the sighting new.
  On(1, 0).known = c.knownBefore;
  g_firstContact[0] = 1;
  // Two unrelated bits that must still be there afterwards, whether or not the re-decide bit is
  // added.
  own_->stressWord = 0x12;
  own_->seenThreat = 1;
  Check();
  EXPECT_EQ(own_->stressWord, 0x12u | (c.redecide ? kRedecide : 0u));
  EXPECT_EQ(own_->seenThreat, c.seenThreat);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ThreatSeen,
    ::testing::Values(SeenCase{"new_and_armed", 0, 60, 2, true, true, 1},
                      SeenCase{"new_and_unarmed", 0, 60, 2, false, true, 0},
                      SeenCase{"known_at_the_same_distance", 1, 60, 2, true, false, 0},
                      SeenCase{"known_and_moved_away", 1, 59, 2, true, true, 1},
                      SeenCase{"known_and_came_nearer", 1, 61, 2, true, false, 0},
                      SeenCase{"hidden_again", 1, 59, 0, true, false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// The exposure sum: the effect an enemy newly in sight could have, decaying without
// contact. The enemy's rifleman at 60 on a foot team: min(100, 20) x 9 / 7 = 25.

enum class Sighting { kNone, kNew, kHidden, kKnownBefore, kBehindWall };

struct ExposureCase {
  const char* name;
  // Zero means no contact, and the old sum is then multiplied by 0.7 and cut to a whole number: 3
  // gives 2.1, so 2. Non-zero keeps it whole.
  u8 contactMask;
  i32 before;
  Sighting sighting;
  // The larger of the old sum, after any decay, and the new sighting's 25. With no new sighting it
  // is the old sum alone.
  i32 expected;
};
void PrintTo(const ExposureCase& c, std::ostream* os) { *os << c.name; }

class ThreatExposure : public ThreatCheck, public ::testing::WithParamInterface<ExposureCase> {};

TEST_P(ThreatExposure, TakesTheLargerAfterTheDecay) {
  const ExposureCase& c = GetParam();
  if (c.sighting != Sighting::kNone)
    Foe(0, 38, 20, c.sighting == Sighting::kHidden ? 0 : 2);
  // 60 is the distance the check will find, so the enemy is neither new nor receding and adds
  // nothing.
  if (c.sighting == Sighting::kKnownBefore) KnownBefore(1, 0, 60);
  // Covers x 20 to 23, across the line from x = 8 to x = 38.
  if (c.sighting == Sighting::kBehindWall) WallAt(5, 5);
  own_->contactMask = c.contactMask;
  own_->exposureSum = c.before;
  Check();
  EXPECT_EQ(own_->exposureSum, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ThreatExposure,
    ::testing::Values(ExposureCase{"decays_without_contact", 0, 100, Sighting::kNone, 70},
                      ExposureCase{"decay_truncates", 0, 3, Sighting::kNone, 2},
                      ExposureCase{"decays_to_nothing", 0, 1, Sighting::kNone, 0},
                      ExposureCase{"holds_with_contact", 1, 100, Sighting::kNone, 100},
                      ExposureCase{"new_sighting_raises", 1, 10, Sighting::kNew, 25},
                      ExposureCase{"new_sighting_never_lowers", 1, 40, Sighting::kNew, 40},
                      // 45 x 0.7 = 31.5, above 25; 33 x 0.7 = 23.1, below it.
                      ExposureCase{"decay_comes_first", 0, 45, Sighting::kNew, 31},
                      ExposureCase{"decay_then_the_new_sighting", 0, 33, Sighting::kNew, 25},
                      ExposureCase{"hidden_in_sight_counts", 1, 10, Sighting::kHidden, 25},
                      ExposureCase{"known_before_adds_nothing", 1, 10, Sighting::kKnownBefore, 10},
                      ExposureCase{"behind_a_wall_adds_nothing", 1, 10, Sighting::kBehindWall, 10}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Alert and the first contact

TEST_F(ThreatCheck, AlertFallsBeforeTheFirstContactAndHoldsAfter) {
  // No enemy is placed, so only the first-contact flag decides. While it is 0 the alert drops from
  // 3 straight to 0 in one check; once it is set, the alert stays.
  own_->alertState = 3;
  Check();
  EXPECT_EQ(own_->alertState, 0u);
  own_->alertState = 3;
  g_firstContact[0] = 1;
  Check();
  EXPECT_EQ(own_->alertState, 3u);
}

TEST_F(ThreatCheck, FirstContactIsSetOnTheFirstSightingOnly) {
  Foe(0, 38, 20);
  Team& second = MakeTeam(1);
  PutAt(second, 8, 28);
  AddMember(second, 0, 1, 8, 28);
  // Drops what the setup may have logged, so the counts below start at zero.
  g_simHooks.clear();
  Check();
  EXPECT_EQ(g_firstContact[0], 1);
  // The flag belongs to the player who sees. Player 1 has not run his own check, so his stays 0.
  EXPECT_EQ(g_firstContact[1], 0);
  EXPECT_EQ(own_->alertState, 1u);
  EXPECT_NE(own_->stressWord & kRedecide, 0u);
  EXPECT_EQ(Count(g_simHooks, "hook INT_ClearAiWaitGoals"), 1u);

  // The second team's first sighting raises its own alert, and nothing more.
  COM_TeamThreatCheck(1, 0, 0);
  EXPECT_EQ(second.alertState, 1u);
  EXPECT_EQ(Count(g_simHooks, "hook INT_ClearAiWaitGoals"), 1u);

  // The first team sees the same enemy again: nothing is new.
  own_->stressWord = 0;
  own_->alertState = 2;
  Check();
  EXPECT_EQ(own_->stressWord, 0u);
  EXPECT_EQ(own_->alertState, 2u);
  EXPECT_EQ(Count(g_simHooks, "hook INT_ClearAiWaitGoals"), 1u);
}

TEST_F(ThreatCheck, AHigherAlertStaysOnANewSighting) {
  Foe(0, 38, 20);
  // Without this flag the alert of 2 would first fall to 0 and the sighting would leave it at 1.
  // With it, a new sighting raises the alert to at least 1 and never lowers it.
  g_firstContact[0] = 1;
  own_->alertState = 2;
  Check();
  EXPECT_EQ(own_->alertState, 2u);
  EXPECT_NE(own_->stressWord & kRedecide, 0u);
}

// The record is rewritten after every slot: only the first slot looked at still meets
// the previous check's nearest known team.
struct RewriteCase {
  const char* name;
  // The only exposed enemy, and the one the previous check knew. In slot 1 it meets a record
  // already rewritten after slot 0, with no known team in it, so it passes for new although its
  // entry says known at the same distance.
  i32 knownSlot;
  bool redecide;
};
void PrintTo(const RewriteCase& c, std::ostream* os) { *os << c.name; }

class ThreatRewrite : public ThreatCheck, public ::testing::WithParamInterface<RewriteCase> {};

TEST_P(ThreatRewrite, OnlyTheFirstSlotMeetsThePreviousAnswer) {
  const RewriteCase& c = GetParam();
  Foe(0, 38, 20, c.knownSlot == 0 ? 2 : 0);
  Foe(1, 8, 40, c.knownSlot == 1 ? 2 : 0);
  // The real distances, 60 to the east and 40 to the south, so a receding enemy cannot be the
  // reason for the re-decide bit.
  KnownBefore(1, c.knownSlot, c.knownSlot == 0 ? 60 : 40);
  g_firstContact[0] = 1;
  own_->alertState = 0;
  Check();
  EXPECT_EQ(own_->stressWord & kRedecide, c.redecide ? kRedecide : 0u);
  EXPECT_EQ(own_->alertState, c.redecide ? 1u : 0u);
  EXPECT_EQ(Record(*own_).nearestKnownTeam, c.knownSlot);
}

INSTANTIATE_TEST_SUITE_P(Cases, ThreatRewrite,
                         ::testing::Values(RewriteCase{"known_in_the_first_slot", 0, false},
                                           RewriteCase{"known_in_a_later_slot", 1, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Other re-decide requests: an attack target out of sight, an enemy vehicle close by

struct AttackCase {
  const char* name;
  // Order kind 17 is the attack and 12 the defence. Only an attack whose target slot is out of
  // sight asks again.
  u32 order;
  u16 targetTeam;
  // The check matches the target by team slot alone: with player 2 given here, the unseen slot 0
  // of player 1 still triggers the request.
  u8 targetPlayer;
  bool wall;
  bool redecide;
};
void PrintTo(const AttackCase& c, std::ostream* os) { *os << c.name; }

class ThreatAttack : public ThreatCheck, public ::testing::WithParamInterface<AttackCase> {};

TEST_P(ThreatAttack, TargetOutOfSightAsksAgain) {
  const AttackCase& c = GetParam();
  Foe(0, 24, 20);
  // Either way there is no new sighting: the wall hides the foe, or he was already known at his
  // real distance of 32. A re-decide bit can then come only from the order.
  if (c.wall)
    WallAt(4, 5);
  else
    KnownBefore(1, 0, 32);
  own_->givenOrder.kind = c.order;
  own_->givenOrder.targetTeam = c.targetTeam;
  own_->givenOrder.targetPlayer = c.targetPlayer;
  g_firstContact[0] = 1;
  Check();
  EXPECT_EQ(own_->stressWord & kRedecide, c.redecide ? kRedecide : 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ThreatAttack,
    ::testing::Values(AttackCase{"attack_target_unseen", 17, 0, 1, true, true},
                      AttackCase{"the_player_is_not_compared", 17, 0, 2, true, true},
                      AttackCase{"another_slot", 17, 1, 1, true, false},
                      AttackCase{"defend_order", 12, 0, 1, true, false},
                      AttackCase{"attack_target_in_sight", 17, 0, 1, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

struct VehicleCase {
  const char* name;
  i32 dx, dy;
  u8 exposure;
  bool redecide;
};
void PrintTo(const VehicleCase& c, std::ostream* os) { *os << c.name; }

class ThreatVehicle : public ThreatCheck, public ::testing::WithParamInterface<VehicleCase> {};

TEST_P(ThreatVehicle, AKnownVehicleWithin30AsksAgain) {
  const VehicleCase& c = GetParam();
  // Team type 1 of player 1 with vehicle 0 and no men, which makes it the vehicle the check looks
  // for.
  Team& tank = MakeTeam(0, 1, 1);
  tank.vehicle = 0;
  PutAt(tank, 8 + c.dx, 20 + c.dy);
  tank.exposure = c.exposure;
  // Twice the longer leg plus the shorter one, so it holds only for dx >= dy >= 0. The cases sit
  // on both sides of the limit: 2 * 15 = 30 asks again, 2 * 15 + 1 = 31 does not.
  const i16 d = static_cast<i16>(2 * c.dx + c.dy);
  KnownBefore(1, 0, d);  // nothing new about it otherwise
  g_firstContact[0] = 1;
  Check();
  // An ASSERT, because the result for the limit of 30 means nothing if the check measured some
  // other distance.
  ASSERT_EQ(On(1, 0).distance, d);
  EXPECT_EQ(own_->stressWord & kRedecide, c.redecide ? kRedecide : 0u);
}

INSTANTIATE_TEST_SUITE_P(Cases, ThreatVehicle,
                         ::testing::Values(VehicleCase{"at_30", 15, 0, 2, true},
                                           VehicleCase{"at_31", 15, 1, 2, false},
                                           VehicleCase{"hidden_at_30", 15, 0, 0, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// The side whose sight is not worked out this round copies the enemy's entry about it

TEST_F(ThreatCheck, TheOtherSideCopiesTheEnemysEntry) {
  Team& enemy = Foe(0, 24, 20);
  WallAt(4, 5);
  // Deliberately at odds with the map, where the distance is 32 and the wall blocks the line.
  // Finding 77, 1 and 123 in the enemy's entry can then only mean they were copied.
  Entry(*own_, 1, 0) = TeamContactEntry{77, 2, 123, 1, 0};
  COM_TeamThreatCheck(0, 1, 0);
  // A reference into the table, so the expectations after the second check read the new values
  // through it.
  const TeamContactEntry& e = Entry(enemy, 0, 0);
  EXPECT_EQ(e.distance, 77);
  EXPECT_EQ(e.inSight, 1);
  EXPECT_EQ(e.value, 123);
  // Its own: the direction west, known (the own team is exposed), the masks.
  EXPECT_EQ(e.direction, 6);
  // The source entry's known byte is 0, so this one is not copied. It is worked out from the
  // copied sight and the exposure of the own team.
  EXPECT_EQ(e.known, 1);
  EXPECT_EQ(enemy.avoidMask, 0x40);
  EXPECT_EQ(enemy.inSightMask, 0x40);
  EXPECT_EQ(Record(enemy).nearestKnownTeam, 0);
  EXPECT_EQ(Record(enemy).nearestKnownPlayer, 0);
  EXPECT_EQ(g_firstContact[1], 1);

  // Its own side's round: the wall hides the own team at 32.
  COM_TeamThreatCheck(0, 1, 1);
  EXPECT_EQ(e.distance, 32);
  EXPECT_EQ(e.inSight, 0);
  EXPECT_EQ(e.known, 0);
  EXPECT_EQ(enemy.avoidMask, 0);
}

// ---------------------------------------------------------------------------
// The armour edge

inline const char kArmourLibrary[] = R"({
  "version": "1.0.0.0",
  "strings": {
    "28436": "Enemy armour on the field, and we have none!",
    "30025": "Caption One",
    "30026": "Caption Two",
    "30027": "Text missing"
  },
  "dialogs": {},
  "accelerators": {}
})";

constexpr i32 kPlayers = 5;
constexpr i32 kVehiclesEach = 3;

// Up to five players, each with one team in slot 0 and three vehicle slots; type 0 a tank
// of hull front armour 100, type 1 a tank of 100 with bonus 256 (306), type 2 a carrier.
class ArmourEdge : public ::testing::Test {
 public:
  // Starts one game run for a whole suite, as the message text is looked up in its string library.
  // The derived suites inherit this and start their own. It is public because TEST_P needs to
  // reach it from outside the class.
  static void SetUpTestSuite() {
    run_ = std::make_unique<report_test::GameRun>();
    ASSERT_TRUE(run_->Start({}, kArmourLibrary));
  }
  static void TearDownTestSuite() { run_.reset(); }

 protected:
  void SetUp() override {
    types_.assign(3, VehicleType{});
    types_[0].vehicleClass = 1;
    types_[0].mount0Values[1] = 100;
    types_[1].vehicleClass = 1;
    types_[1].mount0Values[1] = 100;
    types_[1].armourBonus = 256;
    types_[2].vehicleClass = 2;
    // The same armour as the tank, so only the vehicle class can keep the carrier out of the sum.
    types_[2].mount0Values[1] = 100;
    savedTypes_ = g_vehicleTypes;
    savedTypeCount_ = g_vehicleTypeCount;
    g_vehicleTypes = types_.data();
    g_vehicleTypeCount = 3;
    for (i32 p = 0; p < kMaxPlayers; ++p) {
      // Filled by position, so the order here must follow the fields of Saved.
      saved_[p] = {g_teams[p], g_vehicles[p], g_teamCount[p], g_teamCapacity[p],
                   g_vehicleCount[p], g_armourEdge[p]};
      // A marker that none of the expected edges equals. Players outside the battle must still
      // have it after the update.
      g_armourEdge[p] = 9;
    }
    for (i32 p = 0; p < kPlayers; ++p) {
      teams_[p] = Team{};
      teams_[p].index = 0;
      teams_[p].player = static_cast<u8>(p);
      teams_[p].teamType = 0;
      teams_[p].status = 0;
      teams_[p].vehicle = 255;
      for (i32 v = 0; v < kVehiclesEach; ++v) {
        vehicles_[p][v] = Vehicle{};
        vehicles_[p][v].index = static_cast<u8>(v);
        vehicles_[p][v].player = static_cast<u8>(p);
        // Type -1 is an empty vehicle slot; Tank fills one by giving it a type.
        vehicles_[p][v].vehicleType = -1;
      }
      g_teams[p] = &teams_[p];
      g_teamCount[p] = g_teamCapacity[p] = 1;
      g_vehicles[p] = vehicles_[p];
      g_vehicleCount[p] = kVehiclesEach;
    }
    savedSides_ = g_numSides;
    g_numSides = 2;
    savedState_ = g_gameState;
    state_ = std::make_unique<GameState>();
    g_gameState = state_.get();
    savedFirstStep_ = g_firstStepPending;
    // The armour message is held back while this flag is set, so it is cleared for the tests and
    // set only by the case that checks this.
    g_firstStepPending = 0;
    g_simHooks.clear();
  }

  void TearDown() override {
    g_firstStepPending = savedFirstStep_;
    g_gameState = savedState_;
    g_numSides = savedSides_;
    for (i32 p = 0; p < kMaxPlayers; ++p) {
      g_teams[p] = saved_[p].teams;
      g_vehicles[p] = saved_[p].vehicles;
      g_teamCount[p] = saved_[p].teamCount;
      g_teamCapacity[p] = saved_[p].teamCapacity;
      g_vehicleCount[p] = saved_[p].vehicleCount;
      g_armourEdge[p] = saved_[p].edge;
    }
    g_vehicleTypes = savedTypes_;
    g_vehicleTypeCount = savedTypeCount_;
    g_simHooks.clear();
  }

  // A network game of these sides, one per player.
  void Sides(const std::vector<u8>& sides) {
    state_->networkGame = 1;
    i32 p = 0;
    for (u8 s : sides) state_->playerSide[p++] = s;
    // Despite its name, g_numSides is the number of players here: sides 0, 1, 0, 1 give 4.
    g_numSides = p;
  }
  Vehicle& Tank(i32 player, i32 slot, i8 type = 0) {
    Vehicle& v = vehicles_[player][slot];
    v.vehicleType = type;
    return v;
  }
  static std::string Message(i32 player) {
    // The exact line the hook logs. The text must match the entry in kArmourLibrary, or the search
    // would find nothing and a missing message would look like silence.
    return "hook INT_TeamMessage " + std::to_string(player) +
           ":0 \"Enemy armour on the field, and we have none!\" 1 19";
  }

  Team teams_[kPlayers];

 private:
  struct Saved {
    Team* teams;
    Vehicle* vehicles;
    i16 teamCount;
    i16 teamCapacity;
    u8 vehicleCount;
    i32 edge;
  };
  static inline std::unique_ptr<report_test::GameRun> run_;
  Vehicle vehicles_[kPlayers][kVehiclesEach];
  std::vector<VehicleType> types_;
  VehicleType* savedTypes_ = nullptr;
  i8 savedTypeCount_ = 0;
  Saved saved_[kMaxPlayers] = {};
  i32 savedSides_ = 2;
  GameState* savedState_ = nullptr;
  std::unique_ptr<GameState> state_;
  u8 savedFirstStep_ = 0;
};

// Two players, no network game: the vehicle types of each player's vehicles.
struct EdgeCase {
  const char* name;
  std::vector<i8> side0;  // vehicle types of player 0
  std::vector<i8> side1;
  // Value 4 takes the tank out of the sum, while 3, the two lower bits together, leaves it in.
  u8 damage1;             // damage flags of player 1's first vehicle
  // Level 4 takes the tank out of the sum; 3 does not yet.
  i32 bog1;               // its bog level
  // Positive when the enemy is ahead. It is 50 if only the enemy has armour, 20 if half of his sum
  // is above the whole of ours, and 0 if neither side is that far ahead; the signs turn round when
  // we are ahead.
  i32 edge0;
};
void PrintTo(const EdgeCase& c, std::ostream* os) { *os << c.name; }

class ArmourEdgeTwo : public ArmourEdge, public ::testing::WithParamInterface<EdgeCase> {};

TEST_P(ArmourEdgeTwo, ComparesTheHullFrontArmour) {
  const EdgeCase& c = GetParam();
  for (size_t i = 0; i < c.side0.size(); ++i) Tank(0, static_cast<i32>(i), c.side0[i]);
  for (size_t i = 0; i < c.side1.size(); ++i) Tank(1, static_cast<i32>(i), c.side1[i]);
  // Sets the first vehicle's type once more just to get at it. For an empty list it passes -1, as
  // the default type 0 would put a tank into the battle.
  Vehicle& first = Tank(1, 0, c.side1.empty() ? -1 : c.side1[0]);
  first.damageFlags = c.damage1;
  first.bogLevel = c.bog1;
  COM_UpdateArmourEdge();
  EXPECT_EQ(g_armourEdge[0], c.edge0);
  EXPECT_EQ(g_armourEdge[1], -c.edge0);
  EXPECT_EQ(g_armourEdge[2], 9);  // not in the battle
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ArmourEdgeTwo,
    ::testing::Values(EdgeCase{"no_vehicles", {}, {}, 0, 0, 0},
                      EdgeCase{"one_tank_against_none", {0}, {}, 0, 0, -50},
                      EdgeCase{"none_against_one_tank", {}, {0}, 0, 0, 50},
                      // 300 against 100: 150 > 100.
                      EdgeCase{"three_against_one", {0, 0, 0}, {0}, 0, 0, -20},
                      EdgeCase{"one_against_three", {0}, {0, 0, 0}, 0, 0, 20},
                      // 200 against 100: neither half is above the other.
                      EdgeCase{"two_against_one", {0, 0}, {0}, 0, 0, 0},
                      // 306 against 100: 153 > 100.
                      EdgeCase{"the_armour_bonus_counts", {1}, {0}, 0, 0, -20},
                      EdgeCase{"a_carrier_is_no_tank", {0}, {2}, 0, 0, -50},
                      EdgeCase{"an_abandoned_tank", {0}, {0}, 4, 0, -50},
                      EdgeCase{"a_damaged_tank_still_fights", {0}, {0}, 3, 0, 0},
                      EdgeCase{"a_bogged_tank", {0}, {0}, 0, 4, -50},
                      EdgeCase{"sinking_but_not_bogged", {0}, {0}, 0, 3, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ArmourEdge, EveryPlayerTakesHisSidesEdge) {
  // Side 0: players 0 and 2, with one tank of player 2's; side 1: players 1 and 3,
  // none. Every player of side 0 has -50, every one of side 1 +50.
  Sides({0, 1, 0, 1});
  // The tank is not player 0's, so his -50 can come only from the sum of his side.
  Tank(2, 0);
  COM_UpdateArmourEdge();
  EXPECT_EQ(g_armourEdge[0], -50);
  EXPECT_EQ(g_armourEdge[1], 50);
  EXPECT_EQ(g_armourEdge[2], -50);
  EXPECT_EQ(g_armourEdge[3], 50);
  EXPECT_EQ(g_armourEdge[4], 9);
}

TEST_F(ArmourEdge, ASidesArmourIsTheSumOfItsPlayers) {
  // Side 0: player 0 with 100; side 1: player 1 with 200 and player 2 with 100, 300 in
  // all: 150 > 100. Player 1's alone would give 0.
  Sides({0, 1, 1});
  Tank(0, 0);
  Tank(1, 0);
  Tank(1, 1);
  Tank(2, 0);
  COM_UpdateArmourEdge();
  EXPECT_EQ(g_armourEdge[0], 20);
  EXPECT_EQ(g_armourEdge[1], -20);
  EXPECT_EQ(g_armourEdge[2], -20);
}

struct MessageCase {
  const char* name;
  std::vector<u8> sides;  // empty: two players, no network game
  // The message depends on the change, not on the level: with 50 before and 50 after, nothing is
  // said.
  i32 edgeBefore0;
  std::vector<i32> tanks;  // one tank for each listed player
  u8 firstStep;
  u32 firstTeamStatus;
  // Must list the players in rising order, as the test gathers the messages found in that order
  // and compares the two strings.
  std::vector<i32> told;
};
void PrintTo(const MessageCase& c, std::ostream* os) { *os << c.name; }

class ArmourMessage : public ArmourEdge, public ::testing::WithParamInterface<MessageCase> {};

// A player is told when his edge rises, he has no armour himself, the first step is over and his
// first team is in action. An ally's tank does not keep him from being told, though it does count
// in the edge.
TEST_P(ArmourMessage, ARisingEdgeWithoutOwnArmourIsReported) {
  const MessageCase& c = GetParam();
  if (!c.sides.empty()) Sides(c.sides);
  // Replaces the marker 9 from SetUp, because here the old value is what the rise is measured
  // from.
  for (i32 p = 0; p < g_numSides; ++p) g_armourEdge[p] = 0;
  g_armourEdge[0] = c.edgeBefore0;
  i32 slot[kPlayers] = {};
  // Counts slots for each player, so a player listed three times gets three tanks in slots 0 to 2,
  // which is all he has.
  for (i32 p : c.tanks) Tank(p, slot[p]++);
  g_firstStepPending = c.firstStep;
  teams_[0].status = c.firstTeamStatus;
  COM_UpdateArmourEdge();
  std::string expected;
  for (i32 p : c.told) expected += Message(p) + "\n";
  std::string got;
  // Searches for the message of each player in the battle, not only of those expected, so one sent
  // to the wrong player fails the test as well.
  for (i32 p = 0; p < g_numSides; ++p)
    if (g_simHooks.find(Message(p)) != std::string::npos) got += Message(p) + "\n";
  EXPECT_EQ(got, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ArmourMessage,
    ::testing::Values(
        // Player 1 fields a tank: player 0 rises 0 -> 50, player 1 falls.
        MessageCase{"enemy_armour_appears", {}, 0, {1}, 0, 0, {0}},
        MessageCase{"not_in_the_first_step", {}, 0, {1}, 1, 0, {}},
        MessageCase{"first_team_out_of_action", {}, 0, {1}, 0, 2, {}},
        MessageCase{"first_team_on_a_vehicle", {}, 0, {1}, 0, 6, {0}},
        MessageCase{"edge_unchanged", {}, 50, {1}, 0, 0, {}},
        // Player 0 has a tank, player 1 three: -50 -> 20, yet player 0 has armour.
        MessageCase{"rising_with_own_armour", {}, -50, {0, 1, 1, 1}, 0, 0, {}},
        // Side 0 (players 0, 2) 100 against 300: 0 -> 20 for both; only player 2 has none.
        MessageCase{"the_ally_without_armour", {0, 1, 0}, 0, {0, 1, 1, 1}, 0, 0, {2}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
