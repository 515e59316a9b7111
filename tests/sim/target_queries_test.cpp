// Team distances, regions open to a side, threat directions, the choice of the enemy
// team, firing at the ground, the cover value of a place and crowding.
#include "sim/positions_world.h"

#include <ostream>
#include <string>

namespace {

using positions_test::kBuilding;
using positions_test::PositionsWorld;
using team_test::TileAt;

// Distances in these tests count 2 per element along the longer axis plus half of 2 per element
// along the shorter one, and a tile is 4 elements a side. Two teams 2 elements apart in a row are
// therefore 4 apart.
class Queries : public PositionsWorld {
 protected:
  // Team slot i of the player at element (x, y), with one rifleman there.
  Team& TeamAtElement(i32 player, i32 i, i32 x, i32 y, i16 type = 0) {
    // Only the team's own place is set here. Members are added separately through AddMember or
    // Rifleman, which lets a test put a team and its members in different places.
    Team& t = MakeTeam(i, type, player);
    t.tile = TileAt(x / 4, y / 4);
    // The element number runs row by row inside the tile: element (17, 17) lies in tile (4, 4) and
    // becomes 1 * 4 + 1 = 5.
    t.subElement = static_cast<u8>((y % 4) * 4 + x % 4);
    return t;
  }
};

// ---------------------------------------------------------------------------
// COM_TeamsDistance

struct DistanceCase {
  const char* name;
  i32 bx, by;   // team b's element; a stands at element (0, 0)
  i16 aType;    // 1 is a tank type (mounted with its vehicle)
  i16 bType;
  // 4 is the gap between the two members; 39 and 40 are the gaps between the teams themselves.
  i16 expected;
};
// GoogleTest finds this overload through the namespace of the argument's type, so it must stay
// beside the struct. A failing case then prints its name instead of the raw bytes of the row.
void PrintTo(const DistanceCase& c, std::ostream* os) { *os << c.name; }

class TeamsDistance : public Queries, public ::testing::WithParamInterface<DistanceCase> {};

// a's member stands at element (10, 1) and b's at (12, 1): 4 apart. (19, 1) from (0, 0)
// is 38 + 2 / 2 = 39; (20, 0) is 40.
TEST_P(TeamsDistance, MemberToMemberOnlyBelowFortyAndNotForTwoMountedTeams) {
  const DistanceCase& c = GetParam();
  Team& a = TeamAtElement(0, 0, 0, 0, c.aType);
  Team& b = TeamAtElement(1, 0, c.bx, c.by, c.bType);
  if (c.aType == 1) a.vehicle = 0;
  if (c.bType == 1) b.vehicle = 0;
  // The members stand in the same two places for each row, so the result alone tells which pair
  // was measured. The row at 40 shows that the members are not looked at from forty on, although
  // they are just as close there.
  AddMember(a, 0, 0, 10, 1);
  AddMember(b, 0, 0, 12, 1);
  EXPECT_EQ(COM_TeamsDistance(&a, &b), c.expected);
}

// The last argument turns the row's name into the test's name, so names must be unique within the
// table and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, TeamsDistance,
    ::testing::Values(DistanceCase{"ThirtyNineApartTakesTheMembers", 19, 1, 0, 0, 4},
                      DistanceCase{"FortyApartKeepsTheTeams", 20, 0, 0, 0, 40},
                      DistanceCase{"TwoMountedTeamsNever", 19, 1, 1, 1, 39},
                      DistanceCase{"OneMountedTeamStillDoes", 19, 1, 1, 0, 4}),
    [](const auto& info) { return std::string(info.param.name); });

// The teams are 2 elements apart, which gives 4 and is below forty, so the members are measured
// too. They are 39 apart, and the smaller of the two distances is kept.
TEST_F(Queries, TeamsDistanceKeepsTheTeamDistanceWhenTheMembersAreFarther) {
  Team& a = TeamAtElement(0, 0, 10, 0);
  Team& b = TeamAtElement(1, 0, 12, 0);
  AddMember(a, 0, 0, 0, 0);
  AddMember(b, 0, 0, 19, 1);
  EXPECT_EQ(COM_TeamsDistance(&a, &b), 4);
}

// ---------------------------------------------------------------------------
// COM_IsRegionOpenToSide

TEST_F(Queries, EveryRegionIsOpenWhileAllAreOpen) {
  // The flag overrides the presence rule tested below: the test sets no presence at all, yet both
  // player and side pairings find each of the sixteen regions open.
  g_regionsAllOpen = 1;
  for (i32 y = 0; y < 4; ++y)
    for (i32 x = 0; x < 4; ++x) {
      EXPECT_TRUE(COM_IsRegionOpenToSide(x, y, 0, 1)) << x << "," << y;
      EXPECT_TRUE(COM_IsRegionOpenToSide(x, y, 1, 0)) << x << "," << y;
    }
}

struct RegionCase {
  const char* name;
  // One slot per player, 0 to 9. The rows show that a slot's parity decides its side: a presence
  // in slot 3 bars side 1, one in slot 2 does not.
  std::array<u8, 10> presence;
  i8 player;
  u8 side;
  bool open;
};
void PrintTo(const RegionCase& c, std::ostream* os) { *os << c.name; }

class RegionOpen : public Queries, public ::testing::WithParamInterface<RegionCase> {};

// Region (1, 2) is region 9 of the 4 x 4 regions, holding tile (3, 6).
TEST_P(RegionOpen, ThePlayersPresenceAndNoneOfTheSide) {
  const RegionCase& c = GetParam();
  // The lookup takes a tile and gives the region that holds it, so the region is reached through
  // one of its tiles and not by its number 9.
  MTile& region = MTileAt(TileAt(3, 6));
  // All ten slots are overwritten, so the answer depends on the row alone. The player's own slot
  // must hold exactly 1: both 0 and 2 leave the region closed.
  std::copy(c.presence.begin(), c.presence.end(), region.presence);
  EXPECT_EQ(COM_IsRegionOpenToSide(1, 2, c.player, c.side), c.open);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RegionOpen,
    ::testing::Values(
        RegionCase{"HeldAloneIsOpen", {1, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0, 1, true},
        RegionCase{"AnOddSlotBarsSideOne", {1, 0, 0, 1, 0, 0, 0, 0, 0, 0}, 0, 1, false},
        RegionCase{"AnEvenSlotDoesNotBarSideOne", {1, 0, 1, 0, 0, 0, 0, 0, 0, 0}, 0, 1, true},
        RegionCase{"NotPresentIsClosed", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0, 1, false},
        RegionCase{"PresenceMustBeOne", {2, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0, 1, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The values sit just outside the ranges: regions run 0 to 3 on each axis and players 0 to 9. A
// bad index must answer closed and not reach into the arrays.
TEST_F(Queries, ARegionOffTheGridOrABadPlayerIsClosed) {
  EXPECT_FALSE(COM_IsRegionOpenToSide(4, 0, 0, 1));
  EXPECT_FALSE(COM_IsRegionOpenToSide(0, 4, 0, 1));
  EXPECT_FALSE(COM_IsRegionOpenToSide(-1, 0, 0, 1));
  EXPECT_FALSE(COM_IsRegionOpenToSide(0, 0, 10, 1));
  EXPECT_FALSE(COM_IsRegionOpenToSide(0, 0, -1, 1));
}

// ---------------------------------------------------------------------------
// COM_ThreatDirections

struct ThreatCase {
  const char* name;
  // Bit d of a direction mask stands for direction d, counted from north: 0 north, 2 east, 4
  // south, 6 west. A contact mask of 0x40 is thus contact in the west.
  u8 contactMask;
  u32 scanArc;
  u8 facing;
  bool withTarget;  // team 0 of player 1, whose entry lies south (4)
  // A direction number, not a mask: 6 contributes bit 0x40, which turns 0x1F into 0x5F, while 2 is
  // already inside 0x1F and changes nothing.
  i8 enemyDirection;
  i16 regionThreat;  // the region's directions are 0x01 (north)
  u8 avoidOnly;
  u8 expected;
};
void PrintTo(const ThreatCase& c, std::ostream* os) { *os << c.name; }

class ThreatDirections : public Queries, public ::testing::WithParamInterface<ThreatCase> {};

// Without contact the result is the turned arc plus the enemy's direction; a target replaces the
// facing and narrows the arc, so south gives 0x38 and the enemy in the east adds 0x04, making
// 0x3C. With contact both arc and enemy direction drop out and the contact mask stands alone,
// until a region threat above 20 adds 0x01 and makes 0x41.
TEST_P(ThreatDirections, ArcEnemyContactAndRegion) {
  const ThreatCase& c = GetParam();
  Team& team = TeamAtElement(0, 0, 17, 17);
  team.contactMask = c.contactMask;
  team.scanArc = c.scanArc;
  team.facing = c.facing;
  // North and south together, a value that no other row expects, so the avoid-only answer cannot
  // be mistaken for one built from arc, contact or region.
  team.avoidMask = 0x11;
  // Fixes the enemy direction that the call under test will be told, so it has to be set before
  // that call.
  SAI_SetBestDirectionAnswer(c.enemyDirection);
  Entry(team, 1, 0).direction = 4;
  MTile& region = MTileAt(team.tile);
  region.threat[0] = c.regionThreat;
  region.threatDirections[0] = 0x01;
  const TeamTarget target{0, 1};
  EXPECT_EQ(COM_ThreatDirections(&team, c.withTarget ? &target : nullptr, c.avoidOnly),
            c.expected);
}

// 0xC7 (N, NE, SE... the 180-degree arc round north) turned by 2 is 0x1F; the 90-degree
// arc 0x83 turned toward the south (4) is 0x38.
INSTANTIATE_TEST_SUITE_P(
    Cases, ThreatDirections,
    ::testing::Values(
        ThreatCase{"HalfCircleFacingEastEnemyEast", 0, 3, 2, false, 2, 0, 0, 0x1F},
        ThreatCase{"EnemyWestAddsWest", 0, 3, 2, false, 6, 0, 0, 0x5F},
        ThreatCase{"TargetSouthTurnsTheQuarterArc", 0, 3, 2, true, 2, 0, 0, 0x3C},
        ThreatCase{"ContactAloneWithoutArc", 0x40, 3, 2, false, 2, 0, 0, 0x40},
        ThreatCase{"RegionThreat21AddsItsDirections", 0x40, 3, 2, false, 2, 21, 0, 0x41},
        ThreatCase{"RegionThreat20DoesNot", 0x40, 3, 2, false, 2, 20, 0, 0x40},
        ThreatCase{"AvoidOnlyIsTheAvoidMask", 0x40, 3, 2, false, 2, 21, 1, 0x11}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// COM_ChooseTargetTeam: a rifle team (kind 7, reach 300) facing north. Firepower is 0
// for teams without ammunition level, so every candidate that passes replaces the best.

class ChooseTarget : public Queries {
 protected:
  // Both enemies stand about 10 elements away, yet the choice follows the distances written by
  // Know, because the contact entry is what is read and not the positions on the map.
  void SetUp() override {
    Queries::SetUp();
    Team& team = TeamAtElement(0, 0, 20, 20);
    Rifleman(team, 0, 0, 20, 20);
    for (i32 t = 0; t < 2; ++t) {
      Team& enemy = TeamAtElement(1, t, 30, 20 + t);
      Rifleman(enemy, 0, t, 30, 20 + t);
    }
  }
  Team& Own() { return TeamNo(0); }
  Team* Enemy(i32 t) { return &TeamNo(t, 1); }
  // Writes player 0's entry about enemy team t. A second call for the same team overwrites the
  // distance and direction, which is how the tests move an enemy between two questions.
  void Know(i32 t, i16 distance, u8 direction) {
    TeamContactEntry& e = Entry(Own(), 1, t);
    e.known = 1;
    e.inSight = 1;
    e.distance = distance;
    e.direction = direction;
  }
};

// Direction 4 is south, behind a team facing north, so only the distance can let this enemy in.
// The limit is strict: 299 passes and 300 does not.
TEST_F(ChooseTarget, TakesAKnownEnemyJustWithinReach) {
  Know(0, 299, 4);
  EXPECT_EQ(COM_ChooseTargetTeam(&Own(), nullptr, 0), Enemy(0));
}

TEST_F(ChooseTarget, NoneAtReachOutsideFacingAndContact) {
  Know(0, 300, 4);
  EXPECT_EQ(COM_ChooseTargetTeam(&Own(), nullptr, 0), nullptr);
}

// At 300 the distance no longer helps. Direction 0 passes because the team faces it; direction 4
// then passes because contact mask 0x10 is bit 4.
TEST_F(ChooseTarget, FacingOrContactDirectionLetsAFarEnemyIn) {
  Know(0, 300, 0);
  EXPECT_EQ(COM_ChooseTargetTeam(&Own(), nullptr, 0), Enemy(0));
  Know(0, 300, 4);
  Own().contactMask = 0x10;
  EXPECT_EQ(COM_ChooseTargetTeam(&Own(), nullptr, 0), Enemy(0));
}

// Enemy 1 would fail on its own at 300 in the south. It comes after enemy 0, which passed, and
// replaces it because both are worth 0 and 0 is not below twice 0.
TEST_F(ChooseTarget, TheFilterStaysOpenOnceATeamPassed) {
  Know(0, 299, 4);
  Know(1, 300, 4);
  EXPECT_EQ(COM_ChooseTargetTeam(&Own(), nullptr, 0), Enemy(1));
}

// The same two teams in the opposite order: the failure of slot 0 must not open the filter for
// slot 1. At 301 slot 1 fails as well, and no team is left.
TEST_F(ChooseTarget, AFailedTeamBeforeAnyPassDoesNotOpenIt) {
  Know(0, 300, 4);
  Know(1, 299, 4);
  EXPECT_EQ(COM_ChooseTargetTeam(&Own(), nullptr, 0), Enemy(1));
  Know(1, 301, 4);
  EXPECT_EQ(COM_ChooseTargetTeam(&Own(), nullptr, 0), nullptr);
}

// Each refusal is tested alone at distance 10: known is set again before the status changes.
// Status 3 rules a team out, while status 6 still leaves it a target.
TEST_F(ChooseTarget, UnknownOrInactiveEnemiesAreNoTargets) {
  Know(0, 10, 4);
  Entry(Own(), 1, 0).known = 0;
  EXPECT_EQ(COM_ChooseTargetTeam(&Own(), nullptr, 0), nullptr);
  Entry(Own(), 1, 0).known = 1;
  Enemy(0)->status = 3;
  EXPECT_EQ(COM_ChooseTargetTeam(&Own(), nullptr, 0), nullptr);
  Enemy(0)->status = 6;
  EXPECT_EQ(COM_ChooseTargetTeam(&Own(), nullptr, 0), Enemy(0));
}

// Type 0 of side 1 worth 400 with one of its two members: firepower 200 once the team
// has ammunition.
TEST_F(ChooseTarget, ThreatModeReachesTwoHundred) {
  // Firepower is the point value scaled by the members present, 400 * 1 / 2 = 200, and stays 0
  // until the ammunition level is set. The last argument of 1 selects threat mode, where the reach
  // is 200 instead of 300.
  TypeNo(0, 1).pointValue = 400;
  Enemy(0)->ammoLevel = 200;
  Know(0, 199, 4);
  EXPECT_EQ(COM_ChooseTargetTeam(&Own(), nullptr, 1), Enemy(0));
  Know(0, 200, 4);
  EXPECT_EQ(COM_ChooseTargetTeam(&Own(), nullptr, 1), nullptr);
}

// Neither team has ammunition, so both are worth 0. On such a tie the later team wins at distance
// 10, but at 11 the earlier one is kept.
TEST_F(ChooseTarget, ThreatModeTakesAnEqualValueOnlyWithinTen) {
  Know(0, 5, 4);
  Know(1, 10, 4);
  EXPECT_EQ(COM_ChooseTargetTeam(&Own(), nullptr, 1), Enemy(1));
  Know(1, 11, 4);
  EXPECT_EQ(COM_ChooseTargetTeam(&Own(), nullptr, 1), Enemy(0));
}

// v = 200 / (64 / 32 + 1) = 66 for team 0; team 1 at 32 is 200 / 2 = 100, below twice
// 66, and 150 as the soldier's own target.
TEST_F(ChooseTarget, ALaterFootTeamNeedsTwiceTheBestValue) {
  TypeNo(0, 1).pointValue = 400;
  Enemy(0)->ammoLevel = Enemy(1)->ammoLevel = 200;
  Know(0, 64, 4);
  Know(1, 32, 4);
  EXPECT_EQ(COM_ChooseTargetTeam(&Own(), nullptr, 0), Enemy(0));
  // The asking soldier's own target gets half as much again: 100 becomes 150, which passes twice
  // 66 = 132. Without an asker, team 1 stays at 100 and loses.
  Soldier& asker = SoldierNo(0);
  asker.target.targetTeam = 1;
  EXPECT_EQ(COM_ChooseTargetTeam(&Own(), &asker, 0), Enemy(1));
}

// Distance 5 is within both reaches, so the unloaded rifle alone decides. It removes the enemy
// from threat mode only; the ordinary choice still takes him.
TEST_F(ChooseTarget, AnEnemyWithoutFireEffectIsNoThreat) {
  Know(0, 5, 4);
  ItemNo(7).loadedAmmo = -1;  // enemy 0's rifle
  EXPECT_EQ(COM_ChooseTargetTeam(&Own(), nullptr, 1), nullptr);
  EXPECT_EQ(COM_ChooseTargetTeam(&Own(), nullptr, 0), Enemy(0));
}

// ---------------------------------------------------------------------------
// COM_FiresAtGround

struct GroundCase {
  const char* name;
  u32 kind;
  // 0xFFFF means no team. Team 0 is a real target, as the attack row with 0 shows, so the check
  // must not treat 0 as none.
  u16 target;
  bool expected;
};
void PrintTo(const GroundCase& c, std::ostream* os) { *os << c.name; }

class FiresAtGround : public Queries, public ::testing::WithParamInterface<GroundCase> {};

// An assault fires at the ground even with a target team set, an attack or smoke only without one,
// and a move not even then.
TEST_P(FiresAtGround, AssaultOrAttackAndSmokeWithoutATeam) {
  const GroundCase& c = GetParam();
  Team& team = TeamAtElement(0, 0, 0, 0);
  team.currentActivity.kind = c.kind;
  team.currentActivity.targetTeam = c.target;
  EXPECT_EQ(COM_FiresAtGround(&team), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FiresAtGround,
    ::testing::Values(GroundCase{"AssaultWithATeam", 19, 2, true},
                      GroundCase{"AttackWithoutATeam", 17, 0xFFFF, true},
                      GroundCase{"AttackWithATeam", 17, 0, false},
                      GroundCase{"SmokeWithoutATeam", 8, 0xFFFF, true},
                      GroundCase{"SmokeWithATeam", 8, 3, false},
                      GroundCase{"MoveWithoutATeam", 14, 0xFFFF, false}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// COM_PositionCoverValue at element 0 of tile (4, 4); the current place is elsewhere
// unless said. Cover 300 with protection 256 shields to 150.

struct CoverCase {
  const char* name;
  i32 cover, protection;
  // The low bits name edges by direction, as bit d for direction d: 0x04 is the edge at 2. The
  // values 256 and 512 mark interior and exterior places instead.
  u16 buildingCode;  // of the tile; the element is a building element of level 1
  u8 wantInterior;
  u8 dir;
  bool current;
  u8 a, b, c, d;
  i32 expected;
};
void PrintTo(const CoverCase& c, std::ostream* os) { *os << c.name; }

class PositionCover : public Queries, public ::testing::WithParamInterface<CoverCase> {};

// The building rows keep the four flags at 0 and the current place elsewhere, so each shows one
// factor on the base of 150. An edge one step beside an even direction counts as fully as the edge
// itself, 1.5, but beside an odd direction only 1.25. The floor of 1 applies to shielded cover; a
// cover that is already below 1, such as -5, comes back unchanged.
TEST_P(PositionCover, ShieldedCoverScaledByBuildingPlaceAndFlags) {
  const CoverCase& c = GetParam();
  const u32 tile = TileAt(4, 4);
  TileNo(tile).buildingCode = c.buildingCode;
  SetElement(tile, 0, kBuilding);
  // The current place is element 0 either of the judged tile or of tile (1, 1). Being there
  // already changes the base of 150 to 225, 75 or 300, depending on the flags.
  const u32 cur = c.current ? tile : TileAt(1, 1);
  EXPECT_EQ(COM_PositionCoverValue(c.cover, c.protection, 0, cur, 0, tile, 0, c.a, c.b, c.c, c.d,
                                   c.wantInterior, c.dir, 0, 0),
            c.expected);
}

// Edge factors by hand: 150 × 1.5 × 1.2 = 270; 150 × 1.25 × 1.2 = 225; 150 × 1.1 × 1.2
// = 198.
INSTANTIATE_TEST_SUITE_P(
    Cases, PositionCover,
    ::testing::Values(
        CoverCase{"EdgeHoldingTheDirection", 300, 256, 0x04, 0, 2, false, 0, 0, 0, 0, 270},
        CoverCase{"EdgeBesideAnEvenDirection", 300, 256, 0x02, 0, 2, false, 0, 0, 0, 0, 270},
        CoverCase{"EdgeBesideAnOddDirection", 300, 256, 0x04, 0, 3, false, 0, 0, 0, 0, 225},
        CoverCase{"EdgeElsewhere", 300, 256, 0x10, 0, 0, false, 0, 0, 0, 0, 198},
        CoverCase{"NoBuilding", 300, 256, 0, 0, 2, false, 0, 0, 0, 0, 150},
        CoverCase{"ExteriorHalves", 300, 256, 512, 0, 2, false, 0, 0, 0, 0, 75},
        CoverCase{"InteriorHalvesUnwanted", 300, 256, 256, 0, 2, false, 0, 0, 0, 0, 75},
        CoverCase{"InteriorDoublesWanted", 300, 256, 256, 1, 2, false, 0, 0, 0, 0, 300},
        CoverCase{"ExteriorWantedUnchanged", 300, 256, 512, 1, 2, false, 0, 0, 0, 0, 150},
        CoverCase{"LowCoverAtLeastOne", 1, 100, 0, 0, 2, false, 0, 0, 0, 0, 1},
        CoverCase{"CoverBelowOneItself", -5, 256, 0, 0, 2, false, 0, 0, 0, 0, -5},
        CoverCase{"CurrentPlaceWithoutD", 300, 256, 0, 0, 2, true, 0, 0, 0, 0, 225},
        CoverCase{"CurrentPlaceDAndCHalves", 300, 256, 0, 0, 2, true, 0, 0, 1, 1, 75},
        CoverCase{"CurrentPlaceDWithoutC", 300, 256, 0, 0, 2, true, 0, 1, 0, 1, 300},
        CoverCase{"SeenAndFlagADouble", 300, 256, 0, 0, 2, false, 1, 1, 1, 0, 300},
        CoverCase{"FlagBUnseenDoubles", 300, 256, 0, 0, 2, false, 0, 1, 0, 0, 300},
        CoverCase{"FlagBSeenStays", 300, 256, 0, 0, 2, false, 0, 1, 1, 0, 150}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Queries, RegionThreatWearsCoverDownOutsideSetUp) {
  const u32 tile = TileAt(4, 4);
  // The threat is stored on the region that holds the tile, so it wears down the cover of places
  // throughout that region.
  MTileAt(tile).threat[0] = 64;
  // (32 × 2 × 150) >> 7 = 75 off 150.
  EXPECT_EQ(COM_PositionCoverValue(300, 256, 8, TileAt(1, 1), 0, tile, 0, 0, 0, 0, 0, 0, 2, 0, 0),
            75);
  // The same call now gives the full 150, so the region's threat counts for nothing during the
  // set-up. The flag is a global, and the test puts it back itself.
  g_battleSettingUp = 1;
  EXPECT_EQ(COM_PositionCoverValue(300, 256, 8, TileAt(1, 1), 0, tile, 0, 0, 0, 0, 0, 0, 2, 0, 0),
            150);
  g_battleSettingUp = 0;
}

// ---------------------------------------------------------------------------
// COM_CrowdingTerm: element 5's neighbours are 0, 1, 2, 4, 6, 8, 9 and 10.

TEST_F(Queries, CrowdingCountsOccupiedNeighbours) {
  const u32 tile = TileAt(4, 4);
  TileNo(tile).occupantMask1 = 0x0007 | 0x0020 | 0x8000;  // 0, 1, 2; 5 itself and 15 do not count
  // Three occupied neighbours at 10 each make 30. In the next call the current place is element 0
  // of this same tile, one of those three, and it is left out, giving 20.
  EXPECT_EQ(COM_CrowdingTerm(tile, 5, 256, TileAt(1, 1), 0), 30);
  EXPECT_EQ(COM_CrowdingTerm(tile, 5, 256, tile, 0), 20);
  EXPECT_EQ(COM_CrowdingTerm(tile, -1, 256, TileAt(1, 1), 0), 30);
  // Tile 9999 lies beyond the map and must answer 0 without its occupants being read.
  EXPECT_EQ(COM_CrowdingTerm(9999, 5, 256, TileAt(1, 1), 0), 0);
}

}  // namespace
