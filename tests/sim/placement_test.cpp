// Placing teams on the map: a foot team hides at the place, a vehicle team defends there
// facing the enemy, a failed placement puts the team back, a trial changes nothing of the
// team's orders, totals or morale, and lifting takes exactly the team's marks away.
#include "sim/positions_world.h"

#include <cstdlib>
#include <cstring>
#include <functional>
#include <ostream>
#include <vector>

namespace {

using positions_test::kNoStanding;
using positions_test::PositionsWorld;
using team_test::kMapSide;
using team_test::TileAt;

constexpr u32 kNoTile = 0xFFFFFFFFu;

class Placement : public PositionsWorld {
 protected:
  void SetUp() override {
    PositionsWorld::SetUp();
    // The enemy's direction at every cell is east (2): a team turned to it faces 2.
    SAI_SetBestDirectionAnswer(2);
    // Every region is open to the placed team, and vehicles cross open ground.
    g_regionsAllOpen = 1;
    for (i32& m : elements_[positions_test::kGround].vehicleMove) m = 1;
  }
  void TearDown() override {
    g_placementTrial = 0;
    PositionsWorld::TearDown();
  }

  // A rifle team of three off the map: holder 0, assistant 1 and a rifleman 2.
  Team& FootTeam() {
    Team& team = MakeTeam(0);
    for (i32 k = 0; k < 3; ++k) {
      Soldier& s = AddMember(team, k, k);
      s.tile = kNoTile;
      s.subElement = 255;
    }
    team.weaponHolder = 0;
    team.assistant = 1;
    team.tile = kNoTile;
    team.subElement = 255;
    return team;
  }

  // Team type 1 (a tank, kind 22) with vehicle 0 and two crewmen, off the map.
  Team& TankTeam() {
    Team& team = MakeTeam(1, 1);
    team.vehicle = 0;
    Vehicle& v = VehicleNo(0);
    v.crewTeam = team.index;
    v.tile = v.frontTile = v.previousTile = kNoTile;
    v.subElement = v.frontSubElement = v.previousSubElement = 255;
    for (i32 k = 0; k < 2; ++k) {
      Soldier& s = AddMember(team, k, 10 + k);
      s.tile = kNoTile;
      s.subElement = 255;
    }
    v.seats[0] = 10;
    v.seats[2] = 11;
    team.tile = kNoTile;
    return team;
  }

  // Every element of the tiles within one tile of (column, row) is ground no soldier can
  // stand on.
  void NoStandingAround(i32 column, i32 row) {
    for (i32 r = row - 1; r <= row + 1; ++r)
      for (i32 c = column - 1; c <= column + 1; ++c) {
        if (c < 0 || r < 0 || c >= kMapSide || r >= kMapSide) continue;
        for (u8 e = 0; e < 16; ++e) SetElement(TileAt(c, r), e, kNoStanding);
      }
  }

  // Soldiers, and vehicle marks, on the tiles within one tile of (column, row).
  i32 MarksAround(i32 column, i32 row, u8 mode = 0) {
    i32 n = 0;
    for (i32 r = row - 1; r <= row + 1; ++r)
      for (i32 c = column - 1; c <= column + 1; ++c) {
        if (c < 0 || r < 0 || c >= kMapSide || r >= kMapSide) continue;
        for (i8 e = 0; e < 16; ++e) n += Map_OccupancyAt(static_cast<i32>(TileAt(c, r)), e, mode);
      }
    return n;
  }

  static bool Within(u32 tile, i32 column, i32 row) {
    const i32 c = static_cast<i32>(tile) % kMapSide, r = static_cast<i32>(tile) / kMapSide;
    return std::abs(c - column) <= 1 && std::abs(r - row) <= 1;
  }
};

// ---------------------------------------------------------------------------
// A placed team

TEST_F(Placement, AFootTeamHidesAtThePlaceOnMarkedSpotsWithExposureZero) {
  Team& team = FootTeam();
  team.exposure = 3;
  team.givenOrder.kind = 14;
  ASSERT_EQ(TAI_PlaceTeam(&team, TileAt(5, 5), 5, 0), 1);

  EXPECT_EQ(team.facing, 2);
  EXPECT_EQ(team.goalTile, TileAt(5, 5));
  EXPECT_EQ(team.goalSubElement, 5);
  EXPECT_EQ(team.givenOrder.kind, 5u);
  EXPECT_EQ(team.givenOrder.tile, TileAt(5, 5));
  EXPECT_EQ(team.runOrder.kind, 5u);
  EXPECT_EQ(team.runOrder.tile, TileAt(5, 5));
  EXPECT_EQ(team.runOrder.subElement, 5);
  EXPECT_EQ(team.runOrder.targetTeam, 0xFFFF);
  EXPECT_EQ(team.currentActivity.kind, 5u);
  EXPECT_EQ(team.currentActivity.tile, TileAt(5, 5));
  EXPECT_EQ(team.exposure, 0);
  EXPECT_TRUE(Within(team.tile, 5, 5));

  std::vector<std::pair<u32, u8>> spots;
  for (i32 k = 0; k < 3; ++k) {
    const Soldier& s = SoldierNo(k);
    SCOPED_TRACE(k);
    EXPECT_TRUE(Within(s.tile, 5, 5));
    EXPECT_GE(Map_OccupancyAt(static_cast<i32>(s.tile), static_cast<i8>(s.subElement), 0), 1);
    EXPECT_EQ(s.facing, 2);
    EXPECT_EQ(s.destTile, s.tile);
    // The order's fresh waypoints clear the last place; the one before stays the spot.
    EXPECT_EQ(s.prevTile1, kNoTile);
    EXPECT_EQ(s.prevTile2, s.tile);
    EXPECT_GT(s.destValue, 0);
    EXPECT_EQ(s.exposure, 0);
    EXPECT_EQ(s.legAction.code, 1u);
    EXPECT_EQ(s.handAction.code, 1u);
    for (const auto& spot : spots) EXPECT_FALSE(spot.first == s.tile && spot.second == s.subElement);
    spots.emplace_back(s.tile, s.subElement);
  }
  // The holder and the rifleman get leg mode 3; the assistant keeps his.
  EXPECT_EQ(SoldierNo(0).legMode, 3u);
  EXPECT_EQ(SoldierNo(1).legMode, 0u);
  EXPECT_EQ(SoldierNo(2).legMode, 3u);
  EXPECT_EQ(MarksAround(5, 5), 3);
}

TEST_F(Placement, ATankDefendsWithHullAndTurretAtTheTeamsFacing) {
  Team& team = TankTeam();
  ASSERT_EQ(TAI_PlaceTeam(&team, TileAt(6, 6), 5, 0), 1);
  const Vehicle& v = VehicleNo(0);

  EXPECT_EQ(team.facing, 2);
  // Facing 2 of eight is 2 x 128 / 8 of the 128 steps.
  EXPECT_EQ(v.hullFacing, 32);
  EXPECT_EQ(v.hullGoalFacing, 32);
  EXPECT_EQ(v.turretFacing, 32);
  EXPECT_EQ(v.turretGoalFacing, 32);
  EXPECT_EQ(team.givenOrder.kind, 12u);
  EXPECT_EQ(team.runOrder.kind, 12u);
  EXPECT_EQ(team.currentActivity.kind, 5u);
  EXPECT_TRUE(Within(v.tile, 6, 6));
  EXPECT_EQ(v.frontTile, v.tile);
  EXPECT_EQ(v.previousTile, v.tile);
  EXPECT_EQ(v.frontSubElement, v.subElement);
  EXPECT_EQ(Map_OccupancyAt(static_cast<i32>(v.tile), static_cast<i8>(v.subElement), 1), 3);
  EXPECT_EQ(team.tile, v.tile);
  for (i32 k = 0; k < 2; ++k) {
    const Soldier& s = SoldierNo(10 + k);
    EXPECT_EQ(s.legAction.code, 1u) << k;
    EXPECT_EQ(s.handAction.code, 1u) << k;
  }
}

TEST_F(Placement, TheKeyMembersGatherRoundTheHolderWhereverHeStands) {
  // A team of the other player, whose goal reaches farther: holder 0 and assistant 1.
  Team& team = MakeTeam(0, 0, 1);
  for (i32 k = 0; k < 2; ++k) {
    Soldier& s = AddMember(team, k, k);
    s.tile = kNoTile;
    s.subElement = 255;
  }
  team.weaponHolder = 0;
  team.assistant = 1;
  team.tile = kNoTile;
  // Round the place only one element of the tile east of it takes a soldier; the tile
  // beyond, out of the place's rings but next to that element, is open ground.
  NoStandingAround(5, 5);
  SetElement(TileAt(6, 5), 5, positions_test::kGround);
  ASSERT_EQ(TAI_PlaceTeam(&team, TileAt(5, 5), 5, 0), 1);
  EXPECT_EQ(SoldierNo(0, 1).tile, TileAt(6, 5));
  EXPECT_EQ(SoldierNo(0, 1).subElement, 5);
  // Beside the holder, beyond the place's own rings.
  EXPECT_TRUE(Within(SoldierNo(1, 1).tile, 6, 5));
  EXPECT_FALSE(Within(SoldierNo(1, 1).tile, 5, 5));
}

// A team given flags keeps its facing; without them it turns to the enemy.
struct FacingCase {
  const char* name;
  u8 flags;
  u8 trial;
  u8 facing;
};
void PrintTo(const FacingCase& c, std::ostream* os) { *os << c.name; }

class PlacementFacing : public Placement, public ::testing::WithParamInterface<FacingCase> {};

TEST_P(PlacementFacing, TurnsToTheEnemyOnlyUntriedAndWithoutFlags) {
  const FacingCase& c = GetParam();
  Team& team = FootTeam();
  team.facing = 6;
  g_placementTrial = c.trial;
  EXPECT_EQ(TAI_PlaceTeam(&team, TileAt(5, 5), 5, c.flags), 1);
  // The members take the facing the team had when placed (the order may choose anew).
  for (i32 k = 0; k < 3; ++k) EXPECT_EQ(SoldierNo(k).facing, c.facing) << k;
  EXPECT_EQ(team.newOrder, c.flags);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlacementFacing,
    ::testing::Values(FacingCase{"NoFlags", 0, 0, 2}, FacingCase{"Flags", 1, 0, 6},
                      FacingCase{"Trial", 0, 1, 6}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// A trial

struct TrialCase {
  const char* name;
  u8 trial;
  bool unchanged;
};
void PrintTo(const TrialCase& c, std::ostream* os) { *os << c.name; }

class PlacementTrial : public Placement, public ::testing::WithParamInterface<TrialCase> {};

TEST_P(PlacementTrial, ATrialChangesNoOrderTotalOrMorale) {
  const TrialCase& c = GetParam();
  Team& team = FootTeam();
  team.givenOrder.kind = 14;
  team.runOrder.kind = 14;
  team.memberCount = 9;
  team.morale = 77;
  team.avgMorale = 55;
  team.exposure = 3;
  g_placementTrial = c.trial;
  ASSERT_EQ(TAI_PlaceTeam(&team, TileAt(5, 5), 5, 0), 1);
  // Placed either way.
  EXPECT_EQ(MarksAround(5, 5), 3);
  EXPECT_EQ(team.givenOrder.kind == 14, c.unchanged);
  EXPECT_EQ(team.runOrder.kind == 14, c.unchanged);
  EXPECT_EQ(team.memberCount == 9, c.unchanged);
  EXPECT_EQ(team.morale == 77, c.unchanged);
  EXPECT_EQ(team.avgMorale == 55, c.unchanged);
  EXPECT_EQ(team.exposure == 3, c.unchanged);
}

INSTANTIATE_TEST_SUITE_P(Cases, PlacementTrial,
                         ::testing::Values(TrialCase{"Live", 0, false}, TrialCase{"Trial", 1, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The masks a member gets: while trying the front arc turned to the team's facing.
TEST_P(PlacementTrial, AMemberWithoutASpotIsMarkedAgainOnlyWhileTrying) {
  const TrialCase& c = GetParam();
  Team& team = FootTeam();
  team.facing = 2;
  Soldier& s = SoldierNo(2);
  s.tile = TileAt(1, 1);
  s.subElement = 6;
  NoStandingAround(8, 8);
  g_placementTrial = c.trial;
  EXPECT_EQ(SOL_PlaceMemberNear(&team, &s, TileAt(8, 8), 5), 0);
  EXPECT_EQ(s.tile, TileAt(1, 1));
  EXPECT_EQ(s.destValue, 0);
  EXPECT_EQ(Map_OccupancyAt(static_cast<i32>(TileAt(1, 1)), 6, 0), c.trial ? 1 : 0);
  // 0x83 (7, 0, 1) turned by 2 is directions 1, 2, 3; live, the enemy's direction 2.
  EXPECT_EQ(s.threatMask, c.trial ? 0x0E : 0x04);
}

// ---------------------------------------------------------------------------
// A failed placement

TEST_F(Placement, AHolderWithoutASpotPutsTheTeamBackWhereItStood) {
  Team& team = FootTeam();
  ASSERT_EQ(TAI_PlaceTeam(&team, TileAt(2, 2), 5, 0), 1);
  std::vector<std::pair<u32, u8>> before;
  for (i32 k = 0; k < 3; ++k) before.emplace_back(SoldierNo(k).tile, SoldierNo(k).subElement);
  const u32 oldTile = team.tile;
  team.givenOrder.kind = 14;

  NoStandingAround(8, 8);
  TAI_LiftTeam(&team);
  EXPECT_EQ(TAI_PlaceTeam(&team, TileAt(8, 8), 5, 0), 0);

  EXPECT_EQ(MarksAround(8, 8), 0);
  EXPECT_EQ(MarksAround(2, 2), 3);
  EXPECT_EQ(team.tile, oldTile);
  for (i32 k = 0; k < 3; ++k) {
    EXPECT_TRUE(Within(SoldierNo(k).tile, 2, 2)) << k;
    EXPECT_GE(Map_OccupancyAt(static_cast<i32>(SoldierNo(k).tile),
                              static_cast<i8>(SoldierNo(k).subElement), 0),
              1)
        << k;
  }
  // No order for a team that was not placed.
  EXPECT_EQ(team.givenOrder.kind, 14u);
}

TEST_F(Placement, ATeamThatFindsNoSpotDrawsNothing) {
  Team& team = FootTeam();
  NoStandingAround(8, 8);
  Rand_SetSeed(7);
  EXPECT_EQ(TAI_PlaceTeam(&team, TileAt(8, 8), 5, 0), 0);
  EXPECT_EQ(Rand_GetSeed(), 7);
}

TEST_F(Placement, AFailedWayBackIsTriedOnceAndLeavesNoMarks) {
  Team& team = FootTeam();
  ASSERT_EQ(TAI_PlaceTeam(&team, TileAt(2, 2), 5, 0), 1);
  TAI_LiftTeam(&team);
  NoStandingAround(2, 2);
  NoStandingAround(8, 8);
  EXPECT_FALSE(TAI_PlaceFootTeam(&team, TileAt(8, 8), 5));
  EXPECT_EQ(MarksAround(2, 2), 0);
  EXPECT_EQ(MarksAround(8, 8), 0);
}

TEST_F(Placement, MembersPlacedBeforeAFailureLeaveNoMarksWhenTheTeamHadNoPlace) {
  Team& team = FootTeam();
  // Only two elements of the corner tile take a soldier: the third man finds none.
  NoStandingAround(0, 0);
  SetElement(TileAt(0, 0), 5, positions_test::kGround);
  SetElement(TileAt(0, 0), 6, positions_test::kGround);
  EXPECT_EQ(TAI_PlaceTeam(&team, TileAt(0, 0), 5, 0), 0);
  EXPECT_EQ(MarksAround(0, 0), 0);
}

// Whatever the trial, a vehicle that stood keeps its footprint and a lifted one gets none.
TEST_F(Placement, AVehicleWithoutASpotStaysWhereItWasMarkedOnlyIfItStood) {
  for (const bool stood : {false, true})
  for (u8 trial : {0, 1}) {
    SCOPED_TRACE(testing::Message() << "trial " << int{trial} << " stood " << stood);
    Team& team = TankTeam();
    Vehicle& v = VehicleNo(0);
    v.tile = TileAt(2, 2);
    v.subElement = 5;
    if (stood) Map_SetOccupied(static_cast<i32>(v.tile), 5, 3, 0);
    for (i32 r = 0; r < kMapSide; ++r)
      for (i32 c = 0; c < kMapSide; ++c) TileNo(TileAt(c, r)).fire = 0;
    // Every tile around the place burns: no spot is looked at there.
    for (i32 r = 7; r <= 9; ++r)
      for (i32 c = 7; c <= 9; ++c) TileNo(TileAt(c, r)).fire = 16;
    g_placementTrial = trial;
    EXPECT_EQ(TAI_PlaceVehicleTeam(&team, TileAt(8, 8), 5), 0);
    EXPECT_EQ(v.tile, TileAt(2, 2));
    EXPECT_EQ(Map_OccupancyAt(static_cast<i32>(TileAt(2, 2)), 5, 1), stood ? 3 : 0);
    EXPECT_EQ(MarksAround(2, 2, 1), stood ? 3 * 9 : 0);
    Map_ClearOccupied(static_cast<i32>(TileAt(2, 2)), 5, 3);
  }
}

// ---------------------------------------------------------------------------
// Lifting

TEST_F(Placement, LiftingAFootTeamTakesOnlyItsMembersMarks) {
  Team& team = FootTeam();
  ASSERT_EQ(TAI_PlaceTeam(&team, TileAt(5, 5), 5, 0), 1);
  // A soldier of another team shares the holder's element.
  const Soldier& holder = SoldierNo(0);
  Map_SetOccupied(static_cast<i32>(holder.tile), static_cast<i8>(holder.subElement), 1, 0);
  Map_SetOccupied(static_cast<i32>(TileAt(9, 9)), 3, 1, 0);
  TAI_LiftTeam(&team);
  EXPECT_EQ(Map_OccupancyAt(static_cast<i32>(holder.tile), static_cast<i8>(holder.subElement), 0), 1);
  EXPECT_EQ(MarksAround(5, 5), 1);
  EXPECT_EQ(Map_OccupancyAt(static_cast<i32>(TileAt(9, 9)), 3, 0), 1);
}

TEST_F(Placement, LiftingAVehicleTeamTakesItsFootprintAndLeavesSoldiersMarks) {
  Team& team = TankTeam();
  ASSERT_EQ(TAI_PlaceTeam(&team, TileAt(6, 6), 5, 0), 1);
  const Vehicle& v = VehicleNo(0);
  Map_SetOccupied(static_cast<i32>(TileAt(1, 1)), 2, 1, 0);
  TAI_LiftTeam(&team);
  EXPECT_EQ(Map_OccupancyAt(static_cast<i32>(v.tile), static_cast<i8>(v.subElement), 1), 0);
  EXPECT_EQ(MarksAround(6, 6, 1), 0);
  EXPECT_EQ(Map_OccupancyAt(static_cast<i32>(TileAt(1, 1)), 2, 0), 1);
}

// Lifted, the tank stands nowhere: placed again elsewhere, tried or for real, it leaves no
// footprint where it stood.
TEST_F(Placement, ALiftedVehiclePlacedElsewhereLeavesNothingWhereItStood) {
  for (u8 trial : {0, 1}) {
    SCOPED_TRACE(int{trial});
    g_placementTrial = trial;
    Team& team = TankTeam();
    ASSERT_EQ(TAI_PlaceTeam(&team, TileAt(5, 5), 5, 0), 1);
    TAI_LiftTeam(&team);
    ASSERT_EQ(TAI_PlaceTeam(&team, TileAt(9, 9), 5, 0), 1);
    EXPECT_EQ(MarksAround(5, 5, 1), 0);
    EXPECT_EQ(MarksAround(9, 9, 1), 3 * 9);
    TAI_LiftTeam(&team);
  }
}

// ---------------------------------------------------------------------------
// Regathering

TEST_F(Placement, RegatheringBringsAStrayMemberBackNearTheGoal) {
  Team& team = FootTeam();
  ASSERT_EQ(TAI_PlaceTeam(&team, TileAt(5, 5), 5, 0), 1);
  Soldier& stray = SoldierNo(2);
  Map_ClearOccupied(static_cast<i32>(stray.tile), static_cast<i8>(stray.subElement), 1);
  stray.tile = TileAt(10, 1);
  stray.subElement = 0;
  Map_SetOccupied(static_cast<i32>(stray.tile), 0, 1, 0);
  TAI_RegatherTeam(&team);
  EXPECT_TRUE(Within(stray.tile, 5, 5));
  EXPECT_EQ(Map_OccupancyAt(static_cast<i32>(TileAt(10, 1)), 0, 0), 0);
  EXPECT_EQ(MarksAround(5, 5), 3);
}

// ---------------------------------------------------------------------------
// Trial placements while the visibility build holds the terrain: whatever is kept, the
// trials leave every mark and every record as they do live.

class HeldTrials : public Placement {
 protected:
  void SetUp() override {
    Placement::SetUp();
    // A tank two elements long: another vehicle within 2 x (2 + 2) of a place blocks it.
    g_vehicleTypes[0].size = 2;
    // Setting up, a step that costs nothing is barred: every tile takes 10 to cross.
    for (i32 t = 0; t < kMapSide * kMapSide; ++t) {
      MapTile& m = TileNo(static_cast<u32>(t));
      m.soldierMove = 10;
      for (i32& v : m.vehicleMove) v = 10;
    }
    g_battleSettingUp = 1;
    g_placementTrial = 1;
  }
  void TearDown() override {
    g_vehicleTypes[0].size = 0;
    g_battleSettingUp = 0;
    Placement::TearDown();
  }

  // Every byte the trials may change: the tiles, and the soldier, team and vehicle records.
  std::vector<unsigned char> State() {
    std::vector<unsigned char> bytes;
    const auto add = [&bytes](const auto& record) {
      const auto* at = reinterpret_cast<const unsigned char*>(&record);
      bytes.insert(bytes.end(), at, at + sizeof record);
    };
    for (i32 t = 0; t < kMapSide * kMapSide; ++t) add(TileNo(static_cast<u32>(t)));
    for (i32 p = 0; p < 2; ++p) {
      for (i32 i = 0; i < team_test::kSoldiers; ++i) add(SoldierNo(i, p));
      for (i32 i = 0; i < team_test::kTeamSlots; ++i) add(TeamNo(i, p));
      for (i32 i = 0; i < 2; ++i) add(VehicleNo(i, p));
    }
    return bytes;
  }
  void Restore(const std::vector<unsigned char>& bytes) {
    size_t at = 0;
    const auto put = [&](auto& record) {
      std::memcpy(static_cast<void*>(&record), bytes.data() + at, sizeof record);
      at += sizeof record;
    };
    for (i32 t = 0; t < kMapSide * kMapSide; ++t) put(TileNo(static_cast<u32>(t)));
    for (i32 p = 0; p < 2; ++p) {
      for (i32 i = 0; i < team_test::kSoldiers; ++i) put(SoldierNo(i, p));
      for (i32 i = 0; i < team_test::kTeamSlots; ++i) put(TeamNo(i, p));
      for (i32 i = 0; i < 2; ++i) put(VehicleNo(i, p));
    }
  }

  // The state the trials leave, held or live, from the same start.
  std::vector<unsigned char> After(const std::function<void()>& trials, bool held) {
    const std::vector<unsigned char> start = State();
    if (held) Map_HoldTerrain(true);
    trials();
    if (held) Map_HoldTerrain(false);
    std::vector<unsigned char> end = State();
    Restore(start);
    return end;
  }

  // The team tried at each place in turn, lifted after each.
  static void TryAt(Team& team, std::initializer_list<u32> tiles) {
    for (const u32 tile : tiles) {
      TAI_PlaceTeam(&team, tile, 5, 0);
      TAI_LiftTeam(&team);
    }
  }

  // Vehicle 1 of player 1 (of the other side) standing at the element, marked.
  void OtherVehicleAt(u32 tile, u8 sub) {
    Vehicle& other = VehicleNo(1, 1);
    other.tile = tile;
    other.subElement = sub;
    Map_SetOccupied(static_cast<i32>(tile), static_cast<i8>(sub), 3, 1);
  }
};

TEST_F(HeldTrials, AFootTeamTriedAgainAtAPlaceEndsAsLive) {
  Team& team = FootTeam();
  const auto trials = [&] { TryAt(team, {TileAt(5, 5), TileAt(6, 5), TileAt(5, 5), TileAt(5, 5)}); };
  EXPECT_EQ(After(trials, true), After(trials, false));
}

TEST_F(HeldTrials, AFootTeamBesideAVehicleOfItsSideEndsAsLive) {
  Team& team = FootTeam();
  const auto trials = [&] {
    TryAt(team, {TileAt(5, 5)});
    Map_SetOccupied(static_cast<i32>(TileAt(5, 6)), 1, 3, 0);
    TryAt(team, {TileAt(5, 5), TileAt(5, 5)});
  };
  EXPECT_EQ(After(trials, true), After(trials, false));
}

// A lifted tank stands nowhere: no trial leaves a mark at a place tried before.
TEST_F(HeldTrials, ATankTriedAgainLeavesNoMarkWhereItWasTried) {
  Team& team = TankTeam();
  const auto trials = [&] { TryAt(team, {TileAt(5, 5), TileAt(8, 5), TileAt(5, 5), TileAt(8, 8)}); };
  const std::vector<unsigned char> live = After(trials, false);
  EXPECT_EQ(After(trials, true), live);
  Restore(live);
  EXPECT_EQ(MarksAround(5, 5, 1) + MarksAround(8, 5, 1) + MarksAround(8, 8, 1), 0);
}

// Another vehicle at element 0 blocks every place nearer than 2 x (2 + 2) = 8 to it (and
// nearer than where the tank stood before, far off): the centre, 3 away, among them.
TEST_F(HeldTrials, ATankBesideAnotherVehicleEndsAsLive) {
  Team& team = TankTeam();
  const auto alone = [&] { TryAt(team, {TileAt(8, 8), TileAt(5, 5)}); };
  const auto beside = [&] {
    OtherVehicleAt(TileAt(5, 5), 0);
    TryAt(team, {TileAt(8, 8), TileAt(5, 5)});
  };
  const std::vector<unsigned char> live = After(beside, false);
  EXPECT_EQ(After(beside, true), live);
  // The other vehicle changes where the tank goes: the case is one the kept test must see.
  const Vehicle& tank = VehicleNo(0);
  alone();
  const u32 aloneTile = tank.tile;
  const u8 aloneSub = tank.subElement;
  Restore(live);
  EXPECT_FALSE(tank.tile == aloneTile && tank.subElement == aloneSub);
}

// A vehicle blocks a place near it only while it stands: a lifted one keeps its tile, and
// another vehicle's footprint on that tile does not make it stand there again.
TEST_F(HeldTrials, ALiftedVehicleBlocksNoEntryOnAMarkedTile) {
  TankTeam();
  Vehicle& tank = VehicleNo(0);
  Vehicle& lifted = VehicleNo(1, 1);
  lifted.tile = TileAt(5, 5);
  lifted.subElement = 6;
  // A third vehicle marks the tile, 10 from the place tried: farther than 2 x (2 + 2).
  Vehicle& third = VehicleNo(0, 1);
  third.tile = TileAt(5, 5);
  third.subElement = 0;
  Map_SetOccupied(static_cast<i32>(third.tile), 0, 3, 1);
  // The place tried is 6 from the lifted vehicle's element.
  u8 blocked = 9;
  u16 score = 0;
  EXPECT_TRUE(Veh_MayEnter(&tank, static_cast<i32>(TileAt(6, 5)), 5, 2, &blocked, &score));
  EXPECT_EQ(blocked, 0);
  Map_SetOccupied(static_cast<i32>(lifted.tile), 6, 3, 1);
  EXPECT_FALSE(Veh_MayEnter(&tank, static_cast<i32>(TileAt(6, 5)), 5, 2, &blocked, &score));
  EXPECT_EQ(blocked, 1);
}

// A tank tried so that it meets places again from where it stood before: what was kept
// answers, and answers as live.
class HeldTankTrials : public HeldTrials {
 protected:
  void SetUp() override {
    HeldTrials::SetUp();
    keptCallLines_ = g_keepCallLines;
  }
  void TearDown() override {
    COM_CheckKeptScorings(false);
    g_keepCallLines = keptCallLines_;
    HeldTrials::TearDown();
  }

  // The trials held and live leave the same state; held once more with every kept answer
  // worked out live too, some were kept and none differs.
  void ExpectKeptAsLive(const std::function<void()>& trials) {
    const std::vector<unsigned char> live = After(trials, false);
    EXPECT_EQ(After(trials, true), live);
    COM_CheckKeptScorings(true);
    EXPECT_EQ(After(trials, true), live);
    EXPECT_GT(COM_KeptScoringsChecked(), 0);
    EXPECT_EQ(COM_KeptScoringMismatches(), 0);
  }

 private:
  bool keptCallLines_ = false;
};

// Far apart, where the tank stood counts only through the turn to each place.
TEST_F(HeldTankTrials, TriedBackAndForthFarApartEndsAsLive) {
  Team& team = TankTeam();
  ExpectKeptAsLive([&] {
    TryAt(team, {TileAt(2, 2), TileAt(9, 9), TileAt(2, 2), TileAt(9, 9), TileAt(2, 2)});
  });
}

// Near, the place it stood on is one it may take as entered.
TEST_F(HeldTankTrials, TriedBackAndForthCloseByEndsAsLive) {
  Team& team = TankTeam();
  ExpectKeptAsLive([&] {
    TryAt(team, {TileAt(5, 5), TileAt(6, 5), TileAt(5, 5), TileAt(6, 5), TileAt(5, 5)});
  });
}

// Scored from the same place standing and then lifted, the tank touches its own mark only
// the first time: what was kept standing does not answer for it lifted, what was kept
// lifted does.
TEST_F(HeldTankTrials, ScoredFromAPlaceStandingAndThenLiftedEndsAsLive) {
  Team& team = TankTeam();
  ExpectKeptAsLive([&] {
    TAI_PlaceTeam(&team, TileAt(5, 5), 5, 0);
    TAI_PlaceTeam(&team, TileAt(9, 9), 5, 0);
    TAI_LiftTeam(&team);
    TryAt(team, {TileAt(5, 5), TileAt(9, 9), TileAt(5, 5), TileAt(9, 9)});
  });
}

// A footprint left behind by a vehicle that has moved away blocks nothing: tried from the
// same place while the vehicle stands there and after it is moved off without its mark,
// the tank finds none and then one.
TEST_F(HeldTankTrials, TriedBesideAVehicleThatMovesOffLeavingItsMarkEndsAsLive) {
  Team& team = TankTeam();
  Vehicle& other = VehicleNo(1, 1);
  const Vehicle& tank = VehicleNo(0);
  const auto backAndForth = [&] {
    TryAt(team, {TileAt(9, 9), TileAt(5, 5), TileAt(9, 9), TileAt(5, 5), TileAt(9, 9),
                 TileAt(5, 5)});
  };
  ExpectKeptAsLive([&] {
    OtherVehicleAt(TileAt(5, 5), 5);
    backAndForth();
    EXPECT_FALSE(Within(tank.tile, 5, 5));
    other.tile = TileAt(0, 11);
    backAndForth();
    EXPECT_TRUE(Within(tank.tile, 5, 5));
  });
}

TEST_F(HeldTankTrials, RecordedCallsAreMadeAsWithoutTheHold) {
  Team& team = TankTeam();
  const auto trials = [&] {
    TryAt(team, {TileAt(2, 2), TileAt(9, 9), TileAt(2, 2), TileAt(9, 9), TileAt(2, 2)});
  };
  g_keepCallLines = true;
  g_simHooks.clear();
  After(trials, false);
  const std::string live = g_simHooks;
  ASSERT_NE(live.find("hook INT_TeamReachedGoal"), std::string::npos);
  g_simHooks.clear();
  After(trials, true);
  EXPECT_EQ(g_simHooks, live);
}

// Another vehicle on the place blocks all of it, and only while it stands there: tried
// from the same place before and after it drives off, the tank finds none and then one.
TEST_F(HeldTankTrials, TriedBesideAnotherVehicleThatDrivesOffEndsAsLive) {
  Team& team = TankTeam();
  const Vehicle& tank = VehicleNo(0);
  ExpectKeptAsLive([&] {
    OtherVehicleAt(TileAt(5, 5), 5);
    TryAt(team, {TileAt(9, 9), TileAt(5, 5)});
    EXPECT_NE(tank.tile, TileAt(5, 5));
    Map_ClearOccupied(static_cast<i32>(TileAt(5, 5)), 5, 3);
    OtherVehicleAt(TileAt(0, 11), 5);
    TryAt(team, {TileAt(9, 9), TileAt(5, 5), TileAt(9, 9), TileAt(5, 5), TileAt(9, 9),
                 TileAt(5, 5)});
    EXPECT_TRUE(Within(tank.tile, 5, 5));
  });
}

}  // namespace
