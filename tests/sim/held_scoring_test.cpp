// A soldier's set-up scoring while the visibility build holds the terrain: every kept
// answer is the one worked out live, after any of the inputs it reads has changed; the
// hold empties what it kept; recorded calls are made as without it.
#include "sim/positions_world.h"

#include <functional>
#include <ostream>
#include <string>

namespace {

using positions_test::kBuilding;
using positions_test::kGround;
using positions_test::PositionsWorld;
using team_test::TileAt;

// Team 0 of one soldier, set up round element 5 of tile (5, 5), where he stands. The team
// of one has goal radius 3: the candidates are elements 0, 1, 2, 4, 5, 6, 8, 9 and 10 of
// that tile (distance 3, 2, 3, 2, 0, 2, 3, 2, 3). Element 9 has roof 100: cover 100 and
// protection 300 give 100 x 300 / 512 = 58, less its distance 2 is 56; the ground around
// scores 1 (the centre 0). Setting up, nothing draws and the step cost (the tiles' own 10)
// only bars nothing.
class HeldScoring : public PositionsWorld {
 public:
  MapTile& Tile(u32 tile) { return TileNo(tile); }

 protected:
  void SetUp() override {
    PositionsWorld::SetUp();
    Team& team = MakeTeam(0, 0, 0);
    team.tile = TileAt(5, 5);
    team.subElement = 5;
    team.goalTile = TileAt(0, 0);
    soldier_ = &AddMember(team, 0, 0, 21, 21);
    soldier_->threatMask = 0x83;  // as a trial sets it for a team facing north
    other_ = &AddMember(team, 1, 1, 0, 0);
    other_->destTile = TileAt(0, 0);
    team.memberCount = 1;  // keeps the goal radius of a team of one
    elements_[kBuilding].roof = 100;
    elements_[kBuilding].level = 0;
    for (u32 t = 0; t < static_cast<u32>(g_mapTileCount); ++t) TileNo(t).soldierMove = 10;
    SetElement(TileAt(5, 5), 9, kBuilding);
    g_battleSettingUp = 1;
    keptCallLines_ = g_keepCallLines;
  }

  void TearDown() override {
    if (Map_TerrainHeld()) Map_HoldTerrain(false);
    g_battleSettingUp = 0;
    g_keepCallLines = keptCallLines_;
    PositionsWorld::TearDown();
  }

  struct Found {
    i32 score;
    u32 place;
    u8 sub;
  };

  Found Search() {
    u32 place = soldier_->tile;
    u8 sub = soldier_->subElement;
    const i32 score = COM_ScorePosition(&TeamNo(0), soldier_, nullptr, &place, &sub, TileAt(5, 5),
                                        5, 0, 0, soldier_->attrE, nullptr, 0xFFFFFFFFu, 0, 0, 0);
    return {score, place, sub};
  }

  Soldier* soldier_ = nullptr;
  Soldier* other_ = nullptr;
  bool keptCallLines_ = false;
};

struct ChangeCase {
  const char* name;
  std::function<void(HeldScoring*, Soldier& soldier, Soldier& other)> change;
  i32 score;  // after the change, worked out by hand
  u8 sub;
};
void PrintTo(const ChangeCase& c, std::ostream* os) { *os << c.name; }

// The cases. Shelter: a vehicle mark of the soldier's side on element 13, south of 9, sets
// his cover there (direction 4, neither feared nor faced: a quarter) to 511 / 4 = 127 and
// protection 50 / 4 = 12: (127 + 100) x (12 + 300) / 512 = 138, less 2 is 136.
const ChangeCase kChanges[] = {
    {"AnotherMemberBoundToTheBestPlaceQuartersIt",
     [](HeldScoring*, Soldier&, Soldier& other) {
       other.destTile = TileAt(5, 5);
       other.destSubElement = 9;
     },
     14, 9},
    {"ASoldierOnTheBestPlaceLeavesTheEarliestGround",
     [](HeldScoring*, Soldier&, Soldier&) { Map_SetOccupied(static_cast<i32>(TileAt(5, 5)), 9, 1, 0); },
     1, 0},
    {"AVehicleOfHisSideBesideTheBestPlaceShelters",
     [](HeldScoring* w, Soldier&, Soldier&) {
       MapTile& t = w->Tile(TileAt(5, 5));
       t.vehicleMask = static_cast<u16>(1u << 13);
       t.occupantSideMask = 0;
     },
     136, 9},
    {"AVehicleOfTheOtherSideGivesNoShelter",
     [](HeldScoring* w, Soldier&, Soldier&) {
       MapTile& t = w->Tile(TileAt(5, 5));
       t.vehicleMask = static_cast<u16>(1u << 13);
       t.occupantSideMask = static_cast<u16>(1u << 13);
     },
     56, 9},
    {"HisTileCatchesFire",
     [](HeldScoring* w, Soldier&, Soldier&) { w->Tile(TileAt(5, 5)).fire = 16; }, 0, 5},
};

class HeldScoringAfter : public HeldScoring, public ::testing::WithParamInterface<ChangeCase> {};

TEST_P(HeldScoringAfter, AChangedInputGivesTheLiveAnswer) {
  const ChangeCase& c = GetParam();
  Map_HoldTerrain(true);
  const Found before = Search();
  EXPECT_EQ(before.score, 56);
  EXPECT_EQ(before.sub, 9);
  c.change(this, *soldier_, *other_);
  const Found held = Search();
  EXPECT_EQ(held.score, c.score);
  EXPECT_EQ(held.sub, c.sub);
  Map_HoldTerrain(false);
  const Found live = Search();
  EXPECT_EQ(live.score, c.score);
  EXPECT_EQ(live.sub, c.sub);
  EXPECT_EQ(held.place, live.place);
}

INSTANTIATE_TEST_SUITE_P(Cases, HeldScoringAfter, ::testing::ValuesIn(kChanges),
                         [](const auto& info) { return std::string(info.param.name); });

// A soldier lying (stance 0) and walking (leg action 1) gains 100 toward his facing and
// both sides of it, which his experience 0 brings down to 100 - 100 x 128 / 512 = 75.
// Facing north: 2 x 75 + 75 + 75 = 300 on element 9, (300 + 100) x 300 / 512 = 234, less
// 2 is 232. Facing south each is a quarter, 18: (54 + 100) x 300 / 512 = 90, less 2 is 88.
TEST_F(HeldScoring, TheSoldiersFacingArcTurnsWithHim) {
  soldier_->stance = 0;
  soldier_->legAction.code = 1;
  soldier_->facing = 0;
  Map_HoldTerrain(true);
  const Found north = Search();
  EXPECT_EQ(north.score, 232);
  EXPECT_EQ(north.sub, 9);
  soldier_->facing = 4;
  const Found south = Search();
  EXPECT_EQ(south.score, 88);
  EXPECT_EQ(south.sub, 9);
}

// Element 10 lies 3 from the centre: 58 - 3 = 55 once the roof moves there.
TEST_F(HeldScoring, HoldingTheTerrainAgainForgetsWhatWasKept) {
  Map_HoldTerrain(true);
  EXPECT_EQ(Search().score, 56);
  Map_HoldTerrain(false);
  SetElement(TileAt(5, 5), 9, kGround);
  SetElement(TileAt(5, 5), 10, kBuilding);
  Map_HoldTerrain(true);
  const Found moved = Search();
  EXPECT_EQ(moved.score, 55);
  EXPECT_EQ(moved.sub, 10);
}

TEST_F(HeldScoring, RecordedCallsAreMadeAsWithoutTheHold) {
  g_keepCallLines = true;
  g_simHooks.clear();
  Search();
  Search();
  const std::string live = g_simHooks;
  ASSERT_NE(live.find("hook INT_TeamReachedGoal"), std::string::npos);
  g_simHooks.clear();
  Map_HoldTerrain(true);
  Search();
  Search();
  EXPECT_EQ(g_simHooks, live);
}

}  // namespace
