// The team's target, direction masks, team kind categories, cover and retreat, routes,
// the cover score of a place and the search around a centre.
#include "sim/positions_world.h"

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

namespace {

using positions_test::kBuilding;
using positions_test::kNoStanding;
using positions_test::PositionsWorld;
using team_test::TileAt;

class Positions : public PositionsWorld {
 protected:
  // Team slot i of the player on the tile's element 5.
  Team& TeamOn(i32 player, i32 i, u32 tile, i16 type = 0) {
    Team& t = MakeTeam(i, type, player);
    t.tile = tile;
    t.subElement = 5;
    t.goalTile = TileAt(0, 0);
    return t;
  }
  void Know(Team& team, i32 t, i16 distance) {
    TeamContactEntry& e = Entry(team, 1, t);
    e.known = e.inSight = 1;
    e.distance = distance;
    e.direction = team.facing;
  }
};

// ---------------------------------------------------------------------------
// Direction masks and team kind categories

struct RotateCase {
  const char* name;
  u8 mask, n, forward, back;
};
void PrintTo(const RotateCase& c, std::ostream* os) { *os << c.name; }

class RotateMask : public ::testing::TestWithParam<RotateCase> {};

TEST_P(RotateMask, EachBitMovesByN) {
  const RotateCase& c = GetParam();
  EXPECT_EQ(COM_RotateDirectionMask(c.mask, c.n), c.forward);
  EXPECT_EQ(COM_RotateDirectionMaskBack(c.mask, c.n), c.back);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RotateMask,
    ::testing::Values(RotateCase{"HalfCircleByTwo", 0xC7, 2, 0x1F, 0xF1},
                      RotateCase{"NorthByOneWraps", 0x01, 1, 0x02, 0x80},
                      RotateCase{"NorthWestByOneWraps", 0x80, 1, 0x01, 0x40},
                      RotateCase{"ByZero", 0x83, 0, 0x83, 0x83},
                      RotateCase{"ByEightIsByZero", 0x83, 8, 0x83, 0x83},
                      RotateCase{"Full", 0xFF, 3, 0xFF, 0xFF},
                      RotateCase{"Empty", 0x00, 5, 0x00, 0x00}),
    [](const auto& info) { return std::string(info.param.name); });

struct KindCase {
  i32 kind;
  i8 category;
};
void PrintTo(const KindCase& c, std::ostream* os) { *os << "kind " << c.kind; }

class KindCategory : public ::testing::TestWithParam<KindCase> {};

TEST_P(KindCategory, ByTheTable) {
  g_errorText[0] = '\0';
  EXPECT_EQ(COM_TeamKindCategory(GetParam().kind), GetParam().category);
  EXPECT_STREQ(g_errorText, "");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KindCategory,
    ::testing::Values(KindCase{0, 17}, KindCase{1, 18}, KindCase{2, 19}, KindCase{3, 1},
                      KindCase{7, 1}, KindCase{8, 1}, KindCase{4, 0}, KindCase{5, 4},
                      KindCase{6, 2}, KindCase{9, 3}, KindCase{10, 3}, KindCase{11, 6},
                      KindCase{12, 7}, KindCase{13, 14}, KindCase{16, 14}, KindCase{19, 14},
                      KindCase{14, 15}, KindCase{17, 15}, KindCase{20, 15}, KindCase{15, 16},
                      KindCase{18, 16}, KindCase{21, 16}, KindCase{22, 8}, KindCase{25, 8},
                      KindCase{37, 8}, KindCase{38, 8}, KindCase{26, 11}, KindCase{30, 11},
                      KindCase{33, 11}, KindCase{27, 12}, KindCase{31, 12}, KindCase{34, 12},
                      KindCase{28, 13}, KindCase{29, 13}, KindCase{32, 13}, KindCase{35, 13},
                      KindCase{36, 13}),
    [](const auto& info) { return "Kind" + std::to_string(info.param.kind); });

TEST(KindCategoryOutside, IsMinusOneWithTheText) {
  EXPECT_EQ(COM_TeamKindCategory(39), -1);
  EXPECT_STREQ(g_errorText, "39 team type given.");
  EXPECT_EQ(COM_TeamKindCategory(-1), -1);
  EXPECT_STREQ(g_errorText, "-1 team type given.");
}

// ---------------------------------------------------------------------------
// COM_TeamTargetTeam: own team 0 of player 0; enemy team 0 of player 1 is known at 50
// straight ahead, so an open choice finds it.

class TargetTeam : public Positions {
 protected:
  void SetUp() override {
    Positions::SetUp();
    Team& own = TeamOn(0, 0, TileAt(5, 5));
    Rifleman(own, 0, 0, 21, 21);
    for (i32 t = 0; t < 2; ++t) {
      Team& enemy = TeamOn(1, t, TileAt(5, 8));
      Rifleman(enemy, 0, t, 21, 33);
    }
    Know(own, 0, 50);
    own.currentActivity.targetTeam = 0xFFFF;
    own.currentActivity.targetPlayer = 255;
  }
  Team& Own() { return TeamNo(0); }
  void Store(u16 team, u8 player) {
    Own().currentActivity.targetTeam = team;
    Own().currentActivity.targetPlayer = player;
  }
};

TEST_F(TargetTeam, TheStoredActiveEnemyFirst) {
  Own().currentActivity.kind = 14;
  Store(1, 1);
  EXPECT_EQ(COM_TeamTargetTeam(&Own()), &TeamNo(1, 1));
}

TEST_F(TargetTeam, AStoredTargetOutsideTheTablesIsNoTarget) {
  Own().currentActivity.kind = 17;
  Store(1, 12);
  EXPECT_EQ(COM_TeamTargetTeam(&Own()), &TeamNo(0, 1));  // chosen, not stored
  Store(static_cast<u16>(g_teamCount[1]), 1);
  EXPECT_EQ(COM_TeamTargetTeam(&Own()), &TeamNo(0, 1));
}

TEST_F(TargetTeam, AStoredTeamOfTheOwnPlayerIsNotTaken) {
  Own().currentActivity.kind = 14;
  MakeTeam(3, 0, 0).tile = TileAt(1, 1);
  Store(3, 0);
  EXPECT_EQ(COM_TeamTargetTeam(&Own()), &TeamNo(0, 1));
}

TEST_F(TargetTeam, AttackOrSmokeWithoutAStoredTargetHasNone) {
  for (u32 kind : {17u, 8u}) {
    Own().currentActivity.kind = kind;
    EXPECT_EQ(COM_TeamTargetTeam(&Own()), nullptr) << kind;
  }
  Own().currentActivity.kind = 14;
  EXPECT_EQ(COM_TeamTargetTeam(&Own()), &TeamNo(0, 1));
}

TEST_F(TargetTeam, AssaultKeepsItsStoredTeamUnlessOutOfAction) {
  Own().currentActivity.kind = 19;
  Store(1, 1);
  TeamNo(1, 1).status = 3;
  EXPECT_EQ(COM_TeamTargetTeam(&Own()), nullptr);
  TeamNo(1, 1).status = 0;
  TeamNo(1, 1).teamType = -1;
  EXPECT_EQ(COM_TeamTargetTeam(&Own()), nullptr);
  Store(0xFFFF, 255);
  EXPECT_EQ(COM_TeamTargetTeam(&Own()), nullptr);
}

// ---------------------------------------------------------------------------
// COM_FindCoverPosition: player 0's home edge is west, so the acceptable arc is W, NW
// and SW. With no enemy the threat point is the tile itself; on flat open ground every
// tile is seen and has defence 0, so the farthest tile of the arc wins: (3, 9), the
// south-west corner of ring 3, 24 + 12 = 36 away and met before the north-west one.

class Cover : public Positions {
 protected:
  Team& Own() { return TeamOn(0, 0, TileAt(6, 6)); }
};

TEST_F(Cover, FromATileOffTheMapIsMinusOne) {
  EXPECT_EQ(COM_FindCoverPosition(&Own(), 9999, 0, nullptr), -1);
}

TEST_F(Cover, WithNoRingTileItIsTheStartingTile) {
  EXPECT_EQ(COM_FindCoverPosition(&Own(), TileAt(6, 6), 0xFF, nullptr),
            static_cast<i32>(TileAt(6, 6)));
}

TEST_F(Cover, TheFarthestTileOfTheHomeArc) {
  EXPECT_EQ(COM_FindCoverPosition(&Own(), TileAt(6, 6), 0, nullptr),
            static_cast<i32>(TileAt(3, 9)));
}

TEST_F(Cover, AvoidedDirectionsAreLeftOut) {
  EXPECT_EQ(COM_FindCoverPosition(&Own(), TileAt(6, 6), 0x20, nullptr),
            static_cast<i32>(TileAt(3, 3)));
}

// (5, 6) is 8 away with defence 100: 108 beats 36; burning, it is left out.
TEST_F(Cover, DefenceCountsAndBurningTilesAreSkipped) {
  Team& team = Own();
  TileNo(TileAt(5, 6)).defence[0] = 100;
  EXPECT_EQ(COM_FindCoverPosition(&team, TileAt(6, 6), 0, nullptr), static_cast<i32>(TileAt(5, 6)));
  TileNo(TileAt(5, 6)).fire = 16;
  EXPECT_EQ(COM_FindCoverPosition(&team, TileAt(6, 6), 0, nullptr), static_cast<i32>(TileAt(3, 9)));
}

// The starting tile's own defence stands unless a crew team searches.
TEST_F(Cover, TheStartingTilesDefenceCountsExceptForACrewTeam) {
  Team& team = Own();
  TileNo(TileAt(6, 6)).defence[0] = 100;
  EXPECT_EQ(COM_FindCoverPosition(&team, TileAt(6, 6), 0, nullptr), static_cast<i32>(TileAt(6, 6)));
  team.teamKind = 3;
  EXPECT_EQ(COM_FindCoverPosition(&team, TileAt(6, 6), 0, nullptr), static_cast<i32>(TileAt(3, 9)));
}

// An enemy rifle team on tile (7, 6), known 5 away, is the threat point: d0 = 8. Without
// a rout the farthest arc tile from it wins, (3, 9) at 32 + 24 / 2 = 44 (before (3, 3),
// as far). A routing team takes every later arc tile at 16 or more as well, so the last
// of ring 3's arc tiles is its answer: (5, 3), offset (-1, -3), which the map's direction
// sectors count north-west, at 24 + 16 / 2 = 32 from the threat.
TEST_F(Cover, ARoutingTeamNearItsEnemyTakesTheLastFarTile) {
  Team& team = Own();
  Team& enemy = TeamOn(1, 0, TileAt(7, 6));
  Rifleman(enemy, 0, 0, 29, 25);
  Know(team, 0, 5);
  team.runOrder.kind = 14;
  EXPECT_EQ(COM_FindCoverPosition(&team, TileAt(6, 6), 0, nullptr), static_cast<i32>(TileAt(3, 9)));
  team.runOrder.kind = 3;
  EXPECT_EQ(COM_FindCoverPosition(&team, TileAt(6, 6), 0, nullptr), static_cast<i32>(TileAt(5, 3)));
}

// The same threat point (7, 6): (5, 6), 16 from it with defence 20, makes 36 in the open,
// less than (3, 9)'s 44. A wall over the tile between, (6, 6), hides (5, 6) from the
// threat: its value doubles to 40, and 56 wins; the other hidden tiles have defence 0.
TEST_F(Cover, ATileTheThreatCannotSeeCountsDouble) {
  Team& team = Own();
  Team& enemy = TeamOn(1, 0, TileAt(7, 6));
  Rifleman(enemy, 0, 0, 29, 25);
  Know(team, 0, 5);
  team.runOrder.kind = 14;
  TileNo(TileAt(5, 6)).defence[0] = 20;
  EXPECT_EQ(COM_FindCoverPosition(&team, TileAt(6, 6), 0, nullptr), static_cast<i32>(TileAt(3, 9)));
  ElementType wall{};
  wall.flags = 1;
  wall.height = 40;
  elements_.push_back(wall);
  g_elementTypes = elements_.data();
  g_elementTypeCount = static_cast<i16>(elements_.size());
  for (u8 e = 0; e < 16; ++e) SetElement(TileAt(6, 6), e, static_cast<i16>(elements_.size() - 1));
  EXPECT_EQ(COM_FindCoverPosition(&team, TileAt(6, 6), 0, nullptr), static_cast<i32>(TileAt(5, 6)));
}

// Region (2, 2) holds tile (7, 7); one step west is region (1, 2) with centre tile (4, 7),
// whose farthest south-western ring tile is (1, 10).
TEST_F(Cover, RetreatGoesOneRegionTowardHome) {
  Team& team = TeamOn(0, 0, TileAt(7, 7));
  EXPECT_EQ(COM_RetreatPosition(&team), TileAt(1, 10));
}

TEST_F(Cover, ARoutingTeamUnderHeavyThreatLooksAroundItsOwnTile) {
  Team& team = TeamOn(0, 0, TileAt(7, 7));
  team.currentActivity.kind = 3;
  MTileAt(team.tile).threat[0] = 150;
  EXPECT_EQ(COM_RetreatPosition(&team), TileAt(4, 10));
  MTileAt(team.tile).threat[0] = 149;
  EXPECT_EQ(COM_RetreatPosition(&team), TileAt(1, 10));
}

// ---------------------------------------------------------------------------
// COM_PlanTeamRoute: team 0 of player 0 (team class 4) on tile (5, 5) element 6.

struct RouteCase {
  const char* name;
  i32 column;  // of the target, row 3
  u8 side;
  u8 player;
  i32 weight;
  u8 fallbackSub;
};
void PrintTo(const RouteCase& c, std::ostream* os) { *os << c.name; }

class NoRoute : public Positions, public ::testing::WithParamInterface<RouteCase> {};

TEST_P(NoRoute, GivesTheTwoPointRoute) {
  const RouteCase& c = GetParam();
  TypeNo(0, c.side).teamClass = 4;
  Team& team = TeamOn(c.player, 0, TileAt(5, 5));
  team.side = c.side;
  team.subElement = 6;
  team.routeIndex = 3;
  team.route[2].tile = 77;
  Soldier& a = AddMember(team, 0, 0);
  Soldier& b = AddMember(team, 1, 1);
  b.health = 3;  // out of action: keeps his index
  b.waypointIndex = 7;
  COM_PlanTeamRoute(&team, TileAt(c.column, 3));
  EXPECT_EQ(team.routeCount, 1);
  EXPECT_EQ(team.routeIndex, 0);
  EXPECT_EQ(team.route[0].tile, TileAt(5, 5));
  EXPECT_EQ(team.route[0].subElement, 6);
  EXPECT_EQ(team.route[1].tile, TileAt(c.column, 3));
  EXPECT_EQ(team.route[1].subElement, c.fallbackSub);
  for (i32 w = 2; w < kTeamRouteWaypoints; ++w) EXPECT_EQ(team.route[w].tile, 0xFFFFFFFFu) << w;
  EXPECT_EQ(a.waypointIndex, 1);
  EXPECT_EQ(b.waypointIndex, 7);
  EXPECT_EQ(g_aiHooks, "hook SAI_FindRoute " + std::to_string(TileAt(5, 5)) + " " +
                           std::to_string(TileAt(c.column, 3)) + " " + std::to_string(c.player) +
                           " 4 " + std::to_string(c.weight) + "\n");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NoRoute,
    ::testing::Values(RouteCase{"FirstColumnSideZero", 0, 0, 0, 0, 4},
                      RouteCase{"FirstColumnSideOne", 0, 1, 1, 3, 4},
                      RouteCase{"FirstColumnGoesBySideNotPlayer", 0, 1, 0, 3, 4},
                      RouteCase{"LastColumnGoesByPlayerNotSide", 11, 0, 1, 0, 7},
                      RouteCase{"LastColumnPlayerZero", 11, 0, 0, 3, 7},
                      RouteCase{"LastColumnPlayerOne", 11, 1, 1, 0, 7},
                      RouteCase{"InBetweenKeepsTheOwnElement", 6, 0, 0, 2, 6}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Positions, ACrewTeamSearchesAsMoverOne) {
  TypeNo(0).teamClass = 4;
  Team& team = TeamOn(0, 0, TileAt(5, 5));
  team.teamKind = 3;
  COM_PlanTeamRoute(&team, TileAt(6, 6));
  EXPECT_EQ(g_aiHooks, "hook SAI_FindRoute " + std::to_string(TileAt(5, 5)) + " " +
                           std::to_string(TileAt(6, 6)) + " 0 1 2\n");
}

class FoundRoute : public Positions {
 protected:
  // A heap chain of n locations on tiles 100, 101, ...; location 1 has no element (255).
  // The search hands it to the planning, which frees it whole, head and all, as the route
  // search's caller does.
  AiLocation* Chain(i32 n) {
    AiLocation* next = nullptr;
    for (i32 i = n - 1; i >= 0; --i) {
      AiLocation* at = new AiLocation{};
      Ai_LocationInitTileIndex(at, 100 + i, static_cast<u8>(i == 1 ? 255 : i % 16), next);
      next = at;
    }
    return next;
  }
  void TearDown() override {
    SAI_SetRouteAnswer(nullptr);
    Positions::TearDown();
  }
};

TEST_F(FoundRoute, ItsLocationsInOrder) {
  Team& team = TeamOn(0, 0, TileAt(5, 5));
  team.subElement = 9;
  Soldier& a = AddMember(team, 0, 0);
  SAI_SetRouteAnswer(Chain(3));
  COM_PlanTeamRoute(&team, 102);
  EXPECT_EQ(team.routeCount, 2);
  EXPECT_EQ(team.route[0].tile, 100u);
  EXPECT_EQ(team.route[0].subElement, 0);
  EXPECT_EQ(team.route[1].tile, 101u);
  EXPECT_EQ(team.route[1].subElement, 9);  // the team's own for 255
  EXPECT_EQ(team.route[2].tile, 102u);
  EXPECT_EQ(team.route[2].subElement, 2);
  EXPECT_EQ(team.route[3].tile, 0xFFFFFFFFu);
  EXPECT_EQ(a.waypointIndex, 1);
}

TEST_F(FoundRoute, AtMostFortyWaypoints) {
  Team& team = TeamOn(0, 0, TileAt(5, 5));
  SAI_SetRouteAnswer(Chain(45));
  COM_PlanTeamRoute(&team, 144);
  EXPECT_EQ(team.routeCount, 39);
  EXPECT_EQ(team.route[39].tile, 139u);
}

TEST_F(FoundRoute, OneLocationLeavesTheMembersAtWaypointZero) {
  Team& team = TeamOn(0, 0, TileAt(5, 5));
  Soldier& a = AddMember(team, 0, 0);
  a.waypointIndex = 4;
  SAI_SetRouteAnswer(Chain(1));
  COM_PlanTeamRoute(&team, 100);
  EXPECT_EQ(team.routeCount, 0);
  EXPECT_EQ(team.route[0].tile, 100u);
  EXPECT_EQ(team.route[1].tile, 0xFFFFFFFFu);
  EXPECT_EQ(a.waypointIndex, 0);
}

// ---------------------------------------------------------------------------
// COM_PlaceCoverScore on open ground, where every direction's cover is 0, so the value
// comes from the element's roof alone: roof 100 gives cover 100 and protection 300,
// shielded to 100 × 300 / 512 = 58.

class PlaceScore : public Positions {
 protected:
  void SetUp() override {
    Positions::SetUp();
    elements_[kBuilding].roof = 100;
    Team& team = TeamOn(0, 0, TileAt(5, 5));
    soldier_ = &AddMember(team, 0, 0, 21, 21);
    SetElement(TileAt(5, 6), 3, kBuilding);
  }
  i32 Score(i32 base, u32 fromTile = TileAt(5, 5), u8 fromSub = 5, u8 c = 0, u8 d = 0) {
    return COM_PlaceCoverScore(soldier_, nullptr, fromTile, fromSub, TileAt(5, 6), 3, 0x01, 0x04,
                               0, 0, 0, c, d, base, 0, 0);
  }
  Soldier* soldier_ = nullptr;
};

TEST_F(PlaceScore, TheValueLessTheBase) {
  EXPECT_EQ(Score(8), 50);
}

TEST_F(PlaceScore, EqualToTheBaseIsZeroAndBelowItOne) {
  EXPECT_EQ(Score(58), 0);
  EXPECT_EQ(Score(59), 1);
  EXPECT_EQ(Score(5000), 1);
}

TEST_F(PlaceScore, AnOccupiedPlaceOrOneTheStanceCannotTakeIsZero) {
  TileNo(TileAt(5, 6)).occupantMask1 = 1u << 3;
  EXPECT_EQ(Score(0), 0);
  TileNo(TileAt(5, 6)).occupantMask1 = 0;
  SetElement(TileAt(5, 6), 3, kNoStanding);
  EXPECT_EQ(Score(0), 0);
}

// On the from place with flag d and c set the value halves to 29; an Attack without
// contact doubles the result when c is set.
TEST_F(PlaceScore, OnTheFromPlaceAnAttackWithoutContactDoubles) {
  EXPECT_EQ(Score(0, TileAt(5, 6), 3, 1, 1), 29);
  TeamNo(0).currentActivity.kind = 17;
  EXPECT_EQ(Score(0, TileAt(5, 6), 3, 1, 1), 58);
  TeamNo(0).contactMask = 0x10;
  EXPECT_EQ(Score(0, TileAt(5, 6), 3, 1, 1), 29);
}

// ---------------------------------------------------------------------------
// COM_ScorePosition around element 5 of tile (5, 5), where the soldier stands. His team
// of one has goal radius 3, so the candidates are the nine elements 0, 1, 2, 4, 5, 6, 8,
// 9 and 10 of that tile (distance 0, 2 or 3; the rest are 4 or more away). On open
// ground every value is 0: the centre scores 0 and draws nothing, the others score 1 and
// each draws Rand_Next mod 1.

class ScoreSearch : public Positions {
 protected:
  void SetUp() override {
    Positions::SetUp();
    Team& team = TeamOn(0, 0, TileAt(5, 5));
    soldier_ = &AddMember(team, 0, 0, 21, 21);
    place_ = soldier_->tile;
    sub_ = soldier_->subElement;
    elements_[kBuilding].roof = 100;
    elements_[kBuilding].level = 0;  // a raised element would lie farther off
  }
  i32 Search(u8 nearMode = 0) {
    return COM_ScorePosition(&TeamNo(0), soldier_, nullptr, &place_, &sub_, TileAt(5, 5), 5, 0, 0,
                             0, nullptr, TileAt(5, 5), 0, nearMode, 0);
  }
  // The seed after n draws from seed 1, and the draws themselves.
  static std::vector<i32> Draws(i32 n, i32* seedAfter) {
    Rand_SetSeed(1);
    std::vector<i32> d;
    for (i32 i = 0; i < n; ++i) d.push_back(Rand_Next());
    *seedAfter = Rand_GetSeed();
    Rand_SetSeed(1);
    return d;
  }
  Soldier* soldier_ = nullptr;
  u32 place_ = 0;
  u8 sub_ = 0;
};

TEST_F(ScoreSearch, TheEarliestOfEqualScoresWinsAndEveryPositiveScoreDraws) {
  i32 after = 0;
  Draws(8, &after);
  EXPECT_EQ(Search(), 1);
  EXPECT_EQ(place_, TileAt(5, 5));
  EXPECT_EQ(sub_, 0);
  EXPECT_EQ(Rand_GetSeed(), after);
}

TEST_F(ScoreSearch, WithNoCandidateItAnswersZeroAndLeavesThePlace) {
  for (i32 dy = -1; dy <= 1; ++dy)
    for (i32 dx = -1; dx <= 1; ++dx) TileNo(TileAt(5 + dx, 5 + dy)).fire = 16;
  EXPECT_EQ(Search(), 0);
  EXPECT_EQ(place_, TileAt(5, 5));
  EXPECT_EQ(sub_, 5);
  EXPECT_EQ(Rand_GetSeed(), 1);
}

// Element 9 has roof 100: 58 less its distance 2 is 56, which draws mod (56 / 32 + 1) =
// 2 as the seventh draw (after elements 0, 1, 2, 4 and 6; the centre draws nothing).
TEST_F(ScoreSearch, TheBestPlaceGainsItsDraw) {
  SetElement(TileAt(5, 5), 9, kBuilding);
  i32 after = 0;
  const std::vector<i32> d = Draws(8, &after);
  EXPECT_EQ(Search(), 56 + d[6] % 2);
  EXPECT_EQ(sub_, 9);
  EXPECT_EQ(Rand_GetSeed(), after);
}

// 56 / 4 = 14 where another member means to go, which then draws mod 1.
TEST_F(ScoreSearch, AnotherMembersDestinationQuartersTheScore) {
  SetElement(TileAt(5, 5), 9, kBuilding);
  Soldier& other = AddMember(TeamNo(0), 1, 1, 0, 0);
  other.destTile = TileAt(5, 5);
  other.destSubElement = 9;
  TeamNo(0).memberCount = 1;  // keeps the goal radius of a team of one
  EXPECT_EQ(Search(), 14);
  EXPECT_EQ(sub_, 9);
}

// A team of four at its goal and facing north: the goal radius is 9 / 2 / 2 + 4 = 6 to
// the north and south and 9 / 2 + 4 = 8 to the east. Element (21, 17) north and (25, 21)
// east both lie 8 away; the northern one would score more (roof 200: 234 - 8) but is
// beyond its radius, the eastern one (58 - 8 = 50, then its draw mod 2) is not.
TEST_F(ScoreSearch, TheGoalRadiusGoesByTheCandidatesDirection) {
  for (i32 k = 1; k < 4; ++k) AddMember(TeamNo(0), k, k, 0, 0);
  elements_.push_back(elements_[kBuilding]);
  elements_.back().roof = 200;
  g_elementTypes = elements_.data();
  g_elementTypeCount = static_cast<i16>(elements_.size());
  SetElement(TileAt(5, 4), 5, static_cast<i16>(elements_.size() - 1));
  SetElement(TileAt(6, 5), 5, kBuilding);
  const i32 score = Search();
  EXPECT_EQ(place_, TileAt(6, 5));
  EXPECT_EQ(sub_, 5);
  EXPECT_TRUE(score == 50 || score == 51) << score;
}

// Elements 8 and 9 are covered (flag 64) with cover and protection 300 each way, element 2
// open with 100 each way. Without a mortar a covered place wins; with a loaded mortar and
// no contact every covered place's values lose three bits (1, and 2 more without contact):
// 300 >> 3 = 37 against 100, so the open element 2 wins (one bit, 150, would not do). The
// rule holds for each covered place weighed, not just the first.
TEST_F(ScoreSearch, AMortarTeamWithoutContactKeepsOutFromUnderCover) {
  ElementType open = elements_[positions_test::kGround];
  open.kind = 2;
  for (i32 st = 0; st < 4; ++st) open.cover[st] = open.protection[st] = 100;
  ElementType covered = open;
  covered.flags = 64;
  for (i32 st = 0; st < 4; ++st) covered.cover[st] = covered.protection[st] = 300;
  elements_.push_back(open);
  elements_.push_back(covered);
  g_elementTypes = elements_.data();
  g_elementTypeCount = static_cast<i16>(elements_.size());
  const i16 openType = static_cast<i16>(elements_.size() - 2);
  const i16 coveredType = static_cast<i16>(elements_.size() - 1);
  SetElement(TileAt(5, 5), 2, openType);
  SetElement(TileAt(5, 5), 8, coveredType);
  SetElement(TileAt(5, 5), 9, coveredType);
  Search();
  EXPECT_TRUE(sub_ == 8 || sub_ == 9) << static_cast<int>(sub_);
  WeaponItem& mortar = Give(*soldier_, 0, 2);  // class 8
  mortar.loadedAmmo = 1;
  sub_ = 5;
  Search();
  EXPECT_EQ(sub_, 2);
}

TEST_F(ScoreSearch, NearModeKeepsToRegionsTheSideHoldsAlone) {
  EXPECT_EQ(Search(1), 0);
  EXPECT_EQ(sub_, 5);
  MTileAt(TileAt(5, 5)).presence[0] = 1;  // the team's side 0 as the player slot
  EXPECT_EQ(Search(1), 1);
  EXPECT_EQ(sub_, 0);
  MTileAt(TileAt(5, 5)).presence[1] = 1;
  sub_ = 5;
  EXPECT_EQ(Search(1), 0);
  g_regionsAllOpen = 1;
  EXPECT_EQ(Search(1), 1);
}

}  // namespace
