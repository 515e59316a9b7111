// A soldier's cover and protection: from his own vehicle, from the terrain, and the
// smoothing of the diagonals. Worked out by hand from the cover rules and the trait
// scale.
#include "sim/soldier_world.h"

#include <algorithm>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace {

using soldier_world::World;

// Team 0 of player 0 is a gun crew (kind 13) with vehicle 0, whose type has every mount
// value 0, so that the cover toward d is the vehicle's own cover[d] (0 raised by p 512ths
// of the way to 512 is p) and likewise the protection.
class VehicleCover : public World {
 protected:
  void SetUp() override {
    World::SetUp();
    savedTypes_ = g_vehicleTypes;
    savedCount_ = g_vehicleTypeCount;
    type_ = VehicleType{};
    type_.mountCount = 1;
    g_vehicleTypes = &type_;
    g_vehicleTypeCount = 1;
    T(0, 0).teamKind = 13;
    T(0, 0).vehicle = 0;
    Vehicle& v = vehicles_[0];
    v.vehicleType = 0;
    for (i16& seat : v.seats) seat = -1;
    v.seats[0] = 0;
    for (u8& exposed : v.crewExposed) exposed = 1;
  }
  void TearDown() override {
    g_vehicleTypes = savedTypes_;
    g_vehicleTypeCount = savedCount_;
    World::TearDown();
  }
  VehicleType type_{};
  VehicleType* savedTypes_ = nullptr;
  i8 savedCount_ = 0;
};

TEST_F(VehicleCover, DiagonalsNeverFallBelowFourFifthsOfTheBetterNeighbour) {
  Vehicle& v = vehicles_[0];
  const i32 cover[10] = {100, 50, 400, 0, 0, 90, 0, 10, 30, 20};
  const i32 protection[10] = {101, 50, 400, 0, 0, 0, 0, 10, 30, 20};
  std::copy(std::begin(cover), std::end(cover), v.cover);
  std::copy(std::begin(protection), std::end(protection), v.protection);
  Soldier& s = S(0, 0);
  SOL_StanceChanged(&s);
  // NE: 0.8 x 400 = 320 over 50; SE likewise; SW keeps its 90 over 0; NW: 0.8 x 100 = 80.
  // The protection's NW: 0.8 x 101 = 80.8, truncated to 80. Above and below are not
  // smoothed.
  EXPECT_EQ(std::vector<i32>(s.cover, s.cover + 10),
            (std::vector<i32>{100, 320, 400, 320, 0, 90, 0, 80, 30, 20}));
  EXPECT_EQ(std::vector<i32>(s.protection, s.protection + 10),
            (std::vector<i32>{101, 320, 400, 320, 0, 0, 0, 80, 30, 20}));
}

TEST_F(VehicleCover, AShutHatchHidesTheCrewman) {
  Vehicle& v = vehicles_[0];
  v.crewExposed[0] = 0;
  v.cover[2] = 100;
  i32 cover = -1, protection = -1;
  EXPECT_EQ(SOL_VehicleCoverFor(&S(0, 0), 2, &cover, &protection), 511);
  EXPECT_EQ(cover, 511);
  EXPECT_EQ(protection, 0);
}

TEST_F(VehicleCover, ACrewmanWithoutASeatShowsNothing) {
  Vehicle& v = vehicles_[0];
  v.seats[0] = -1;
  if (Veh_CrewSlotOf(&S(0, 0), &v) != 7) GTEST_SKIP() << "needs the vehicle's seat rules";
  v.cover[2] = 100;
  i32 cover = -1, protection = -1;
  EXPECT_EQ(SOL_VehicleCoverFor(&S(0, 0), 2, &cover, &protection), 511);
  EXPECT_EQ(cover, 511);
}

// Terrain: every element is of type 0, which gives neither cover nor protection, so the
// base toward each compass point is 0. Suppression 1 raises it to 30 (0 + 512 x 30 / 512);
// E 256 and Normal morale add nothing; the prone bonus raises 30 to 30 + 482 x 100 / 512 =
// 124. From above and below: 0.

struct TerrainCase {
  const char* name;
  u32 stance;
  u32 legs;
  u8 facing;
  std::vector<i32> cover;
};

void PrintTo(const TerrainCase& c, std::ostream* os) { *os << c.name; }

class TerrainCover : public World, public ::testing::WithParamInterface<TerrainCase> {
 protected:
  void SetUp() override {
    World::SetUp();
    savedTypes_ = g_elementTypes;
    savedCount_ = g_elementTypeCount;
    element_ = ElementType{};
    element_.soldierMove[0] = element_.soldierMove[1] = element_.soldierMove[2] = 10;
    g_elementTypes = &element_;
    g_elementTypeCount = 1;
    Soldier& s = S(0, 0);
    s.tile = 4;
    s.subElement = 5;
  }
  void TearDown() override {
    g_elementTypes = savedTypes_;
    g_elementTypeCount = savedCount_;
    if (teamTypeInUse_) {
      g_teamTypes[0] = savedTeamTypes_;
      g_teamTypeCount[0] = savedTeamTypeCount_;
    }
    World::TearDown();
  }
  // Team 0 of player 0 takes the fixture's one team type: experience 2, no snow gear.
  TeamType& UseOneTeamType() {
    savedTeamTypes_ = g_teamTypes[0];
    savedTeamTypeCount_ = g_teamTypeCount[0];
    teamTypeInUse_ = true;
    teamType_ = TeamType{};
    teamType_.experienceRating = 2;
    g_teamTypes[0] = &teamType_;
    g_teamTypeCount[0] = 1;
    T(0, 0).teamType = 0;
    return teamType_;
  }
  ElementType element_{};
  ElementType* savedTypes_ = nullptr;
  i16 savedCount_ = 0;
  TeamType teamType_{};
  TeamType* savedTeamTypes_ = nullptr;
  i16 savedTeamTypeCount_ = 0;
  bool teamTypeInUse_ = false;
};

TEST_P(TerrainCover, TheProneBonusFacesForward) {
  const TerrainCase& c = GetParam();
  Soldier& s = S(0, 0);
  s.stance = c.stance;
  s.legAction.code = c.legs;
  s.facing = c.facing;
  SOL_StanceChanged(&s);
  EXPECT_EQ(std::vector<i32>(s.cover, s.cover + 10), c.cover);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TerrainCover,
    ::testing::Values(
        TerrainCase{"ProneRestingFacingEast", 0, 1, 2, {30, 124, 124, 124, 30, 30, 30, 30, 0, 0}},
        TerrainCase{"ProneRestingFacingNorth", 0, 1, 0, {124, 124, 30, 30, 30, 30, 30, 124, 0, 0}},
        TerrainCase{"ProneMoving", 0, 20, 2, {30, 30, 30, 30, 30, 30, 30, 30, 0, 0}},
        TerrainCase{"CrouchedResting", 1, 1, 2, {30, 30, 30, 30, 30, 30, 30, 30, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

// The eight compass points in one pass give what they give one by one.
TEST_P(TerrainCover, TheEightDirectionsAtOnce) {
  const TerrainCase& c = GetParam();
  Soldier& s = S(0, 0);
  s.stance = c.stance;
  s.legAction.code = c.legs;
  s.facing = c.facing;
  i32 cover[8] = {}, protection[8] = {};
  SOL_ElementCoverAround(&s, 4, 5, static_cast<u8>(c.stance), 1, cover, protection);
  EXPECT_EQ(std::vector<i32>(cover, cover + 8), std::vector<i32>(c.cover.begin(), c.cover.begin() + 8));
  EXPECT_EQ(std::vector<i32>(protection, protection + 8), std::vector<i32>(8, 0));
}

TEST_F(TerrainCover, TheEightDirectionsAtOnceWithoutStanceOrOffTheMap) {
  Soldier& s = S(0, 0);
  s.stance = 2;
  s.suppression = 3;
  i32 cover[8], protection[8];
  std::fill(std::begin(cover), std::end(cover), 77);
  std::fill(std::begin(protection), std::end(protection), 88);
  SOL_ElementCoverAround(&s, 4, 5, 2, 1, cover, protection);
  EXPECT_EQ(std::vector<i32>(cover, cover + 8), std::vector<i32>(8, 90));
  element_.soldierMove[2] = 0;
  SOL_ElementCoverAround(&s, 4, 5, 2, 1, cover, protection);
  EXPECT_EQ(std::vector<i32>(cover, cover + 8), std::vector<i32>(8, 0));
  EXPECT_EQ(std::vector<i32>(protection, protection + 8), std::vector<i32>(8, 0));
  std::fill(std::begin(cover), std::end(cover), 77);
  SOL_ElementCoverAround(&s, 9, 5, 1, 1, cover, protection);
  EXPECT_EQ(std::vector<i32>(cover, cover + 8), std::vector<i32>(8, 77));
}

TEST_F(TerrainCover, TheSoldiersStateRaisesTheCover) {
  Soldier& s = S(0, 0);
  s.stance = 2;
  s.suppression = 3;     // 0 + 90 = 90
  s.fireStatus = 15;     // hiding: 90 + 422 x 150 / 512 = 213
  s.attrE = 356;         // + 50: 213 + 299 x 50 / 512 = 242
  s.moraleState = 5;     // + 102: 242 + 270 x 102 / 512 = 295
  i32 cover = -1, protection = -1;
  SOL_ElementCoverFor(&s, 4, 5, 2, 6, 0, &cover, &protection);
  EXPECT_EQ(cover, 295);
  EXPECT_EQ(protection, 0);
  SOL_ElementCoverFor(&s, 4, 5, 2, 8, 0, &cover, &protection);
  EXPECT_EQ(cover, 0);  // from above: none of these
}

TEST_F(TerrainCover, NoStanceThereMeansNoCoverAndOffTheMapNothingChanges) {
  Soldier& s = S(0, 0);
  element_.soldierMove[2] = 0;
  i32 cover = 77, protection = 88;
  SOL_ElementCoverFor(&s, 4, 5, 2, 0, 0, &cover, &protection);
  EXPECT_EQ(cover, 0);
  EXPECT_EQ(protection, 0);
  cover = 77;
  protection = 88;
  SOL_ElementCoverFor(&s, 9, 5, 1, 0, 0, &cover, &protection);
  EXPECT_EQ(cover, 77);
  EXPECT_EQ(protection, 88);
}

// Snow, on an element of kind 1 with cover 200 standing: without snow gear 200 - 200 x 50 /
// 512 = 181, then + 30: 181 + 331 x 30 / 512 = 200 (218 without snow); with gear and
// experience 2, + 50: 200 + 312 x 50 / 512 = 230, then 230 + 282 x 30 / 512 = 246.
TEST_F(TerrainCover, SnowHindersTeamsWithoutGear) {
  Soldier& s = S(0, 0);
  s.stance = 2;
  element_.kind = 1;
  element_.cover[2] = 200;
  TeamType& type = UseOneTeamType();
  i32 cover = -1, protection = -1;
  SOL_ElementCoverFor(&s, 4, 5, 2, 0, 0, &cover, &protection);
  EXPECT_EQ(cover, 218);
  element_.flags2 = 1;
  SOL_ElementCoverFor(&s, 4, 5, 2, 0, 0, &cover, &protection);
  EXPECT_EQ(cover, 200);
  i32 around[8] = {}, aroundProtection[8] = {};
  SOL_ElementCoverAround(&s, 4, 5, 2, 1, around, aroundProtection);
  EXPECT_EQ(around[0], 200);
  type.snowGear = 1;
  SOL_ElementCoverFor(&s, 4, 5, 2, 0, 0, &cover, &protection);
  EXPECT_EQ(cover, 246);
  SOL_ElementCoverAround(&s, 4, 5, 2, 1, around, aroundProtection);
  EXPECT_EQ(around[0], 246);
}

// While the terrain is held the eight directions answer as they do live, whatever changes
// between two asks: the facing arc, each of the soldier's own fields, his snow gear on a
// snowy element, a vehicle of his side beside him.
TEST_F(TerrainCover, HeldTheEightDirectionsAnswerAsLive) {
  std::vector<ElementType> elements(2, element_);
  for (ElementType& e : elements)
    for (i32 k = 0; k < 4; ++k) {
      e.cover[k] = 120 + 40 * k;
      e.protection[k] = 30 + k;
    }
  elements[1].flags2 = 1;
  g_elementTypes = elements.data();
  g_elementTypeCount = 2;
  tiles_[4].elementIds[6] = 1;
  TeamType& type = UseOneTeamType();

  Soldier& s = S(0, 0);
  const Soldier start = s;
  const std::vector<std::function<void()>> changes = {
      [&] { s.stance = 2; },
      [&] { s.stance = 0; s.legAction.code = 1; s.facing = 2; },
      [&] { s.facing = 5; },
      [&] { s.suppression = 3; },
      [&] { s.fireStatus = 15; },
      [&] { s.attrE = 356; },
      [&] { s.moraleState = 5; },
      [&] { type.snowGear = 1; },
      [&] { Map_SetOccupied(4, 1, 3, 0); },
      [&] { Map_ClearOccupied(4, 1, 3); s.facing = 2; },
  };
  const auto run = [&](bool held) {
    s = start;
    type.snowGear = 0;
    if (held) Map_HoldTerrain(true);
    std::vector<i32> answers;
    for (const auto& change : changes) {
      change();
      for (const u8 element : {5, 6}) {
        i32 cover[8] = {}, protection[8] = {};
        SOL_ElementCoverAround(&s, 4, element, static_cast<u8>(s.stance), 1, cover, protection);
        answers.insert(answers.end(), std::begin(cover), std::end(cover));
        answers.insert(answers.end(), std::begin(protection), std::end(protection));
      }
    }
    if (held) Map_HoldTerrain(false);
    return answers;
  };
  const std::vector<i32> live = run(false);
  EXPECT_EQ(run(true), live);
  // Each change moved some answer: none of the cases is one the kept covers could miss.
  for (size_t step = 1; step < changes.size(); ++step)
    EXPECT_FALSE(std::equal(live.begin() + static_cast<std::ptrdiff_t>((step - 1) * 32),
                            live.begin() + static_cast<std::ptrdiff_t>(step * 32),
                            live.begin() + static_cast<std::ptrdiff_t>(step * 32)))
        << "step " << step;
}

// Average over the team's contact directions and its facing with its neighbours.
TEST_F(World, AverageCoverOverTheDirectionsThatMatter) {
  Soldier& s = S(0, 0);
  for (i32 d = 0; d < 10; ++d) {
    s.cover[d] = 511;
    s.protection[d] = 0;
  }
  s.protection[0] = 256;
  s.protection[4] = 128;
  Team& team = T(0, 0);
  team.facing = 0;
  team.contactMask = 1 << 4;
  // The tile queries' weighting of each direction's protection by its cover.
  const i32 north = Map_ScaleByLevel(256, 511);
  const i32 south = Map_ScaleByLevel(128, 511);
  ASSERT_GT(north, 0);
  // Directions 7, 0, 1 and 4.
  EXPECT_EQ(SOL_AverageCover(&s), (north + south) / 4);
  team.contactMask = 0;
  team.facing = 4;
  s.protection[0] = 0;
  EXPECT_EQ(SOL_AverageCover(&s), south / 3);
}

}  // namespace
