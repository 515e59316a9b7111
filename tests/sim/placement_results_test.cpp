// Where placements put teams on the placed meeting engagement, frozen: one team of every
// kind of each side, placed at seeded tiles of the map (some at the map's edges), alone
// and beside a second team placed next to it, as a trial, as the set-up's trial and for
// real. For each placement the result, every member's tile, element, facing and stance,
// the vehicle's tile, element and facings and the generator's draws must match
// placement_results.golden, recorded once from the placement code before it was made
// faster: the start of a battle, the digests and the kept visibility tables depend on
// every one of them. After a deliberate change of the rules, TQVM_WRITE_GOLDEN=1 writes
// the file anew, to be reviewed in the same commit.
#include "sim/meeting_battle.h"
#include "sim/meeting_place.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

namespace {

std::filesystem::path GoldenPath() {
  return std::filesystem::path(__FILE__).parent_path() / "placement_results.golden";
}

// The draws between two seeds of the generator; -1 beyond 100000.
i32 DrawsBetween(i32 before, i32 after) {
  i32 seed = before;
  for (i32 n = 0; n <= 100000; ++n) {
    if (seed == after) return n;
    seed = Rand_MulMod8(seed, 31415621) + 1;
  }
  return -1;
}

class PlacementResults : public meeting_test::Meeting {
 protected:
  void SetUp() override {
    Meeting::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NO_FATAL_FAILURE(LoadMap());
    meeting_test::PlaceSides();
    ASSERT_EQ(COM_AllocTeamContactTables(), 1);
    g_battleSettingUp = 0;
    g_battleClock = 100;
  }
  void TearDown() override {
    g_placementTrial = 0;
    g_regionsAllOpen = 0;
    Meeting::TearDown();
  }

  // The first team of every kind of each side.
  static std::vector<Team*> OneOfEachKind() {
    std::vector<Team*> teams;
    for (i32 p = 0; p < 2; ++p) {
      std::vector<u32> kinds;
      for (i32 t = 0; t < g_teamCount[p]; ++t) {
        Team& team = g_teams[p][t];
        if (team.teamType == -1 || team.teamKind == 0xFFFFFFFFu) continue;
        bool seen = false;
        for (u32 k : kinds) seen = seen || k == team.teamKind;
        if (seen) continue;
        kinds.push_back(team.teamKind);
        teams.push_back(&team);
      }
    }
    return teams;
  }

  static void Describe(std::ostream& out, const Team& team) {
    out << " [" << int{team.player} << ":" << team.index << " k" << team.teamKind;
    for (i32 i = 0; i < g_soldierCount[team.player]; ++i) {
      const Soldier& s = g_soldiers[team.player][i];
      if (s.soldierType == 255 || s.team != team.index) continue;
      out << " " << s.tile << "." << int{s.subElement} << "/" << int{s.facing} << "/" << s.stance;
    }
    if (team.vehicle != 255 && team.vehicle < g_vehicleCount[team.player]) {
      const Vehicle& v = g_vehicles[team.player][team.vehicle];
      out << " v" << v.tile << "." << int{v.subElement} << "/" << v.hullFacing << "/"
          << v.turretFacing;
    }
    out << "]";
  }

  enum Mode { kReal, kTrial, kSetUpTrial };

  // Places a, then (when given) b at the tile's east or south neighbour; lifts both. The
  // set-up trial is how the visibility build places its sample teams.
  void Place(Team* a, Team* b, u32 tile, u8 sub, Mode mode) {
    const bool trial = mode != kReal;
    g_placementTrial = trial ? 1 : 0;
    g_regionsAllOpen = trial ? 1 : 0;
    g_battleSettingUp = mode == kSetUpTrial ? 1 : 0;
    const i32 before = Rand_GetSeed();
    const i32 ra = TAI_PlaceTeam(a, tile, sub, 0);
    i32 rb = -1;
    const u32 column = tile % static_cast<u32>(g_mapWidth);
    const u32 next = column + 1 < static_cast<u32>(g_mapWidth) ? tile + 1 : tile + static_cast<u32>(g_mapWidth);
    if (b && next < static_cast<u32>(g_mapTileCount)) rb = TAI_PlaceTeam(b, next, 5, 0);
    lines_ << (mode == kReal ? "real " : mode == kTrial ? "trial " : "set-up ") << tile << "." << int{sub} << " r" << ra << "/" << rb
           << " draws=" << DrawsBetween(before, Rand_GetSeed());
    Describe(lines_, *a);
    if (b && rb >= 0) Describe(lines_, *b);
    lines_ << "\n";
    if (b && rb >= 0) TAI_LiftTeam(b);
    TAI_LiftTeam(a);
    g_placementTrial = 0;
    g_regionsAllOpen = 0;
    g_battleSettingUp = 0;
  }

  void Compare() {
    const std::string got = lines_.str();
    if (const char* write = std::getenv("TQVM_WRITE_GOLDEN"); write && *write == '1') {
      std::ofstream(GoldenPath()) << got;
      GTEST_SKIP() << "wrote " << GoldenPath();
    }
    std::ifstream in(GoldenPath());
    ASSERT_TRUE(in) << "no " << GoldenPath();
    std::stringstream want;
    want << in.rdbuf();
    // Line by line, so that a failure names the placement that moved.
    std::istringstream g(got), w(want.str());
    std::string gl, wl;
    i32 line = 0, differing = 0;
    while (std::getline(w, wl)) {
      ++line;
      if (!std::getline(g, gl)) gl = "<missing>";
      if (gl != wl && ++differing <= 5) ADD_FAILURE() << "line " << line << "\n want " << wl << "\n  got " << gl;
    }
    EXPECT_FALSE(std::getline(g, gl)) << "more placements than recorded";
    EXPECT_EQ(differing, 0);
  }

  std::ostringstream lines_;
};

TEST_F(PlacementResults, EveryPlacementPutsEveryoneWhereItWasRecorded) {
  const std::vector<Team*> teams = OneOfEachKind();
  ASSERT_GE(teams.size(), 4u);
  ASSERT_GT(g_mapTileCount, 0);
  Rand_SetSeed(7);
  // Tiles from a fixed sequence of the test's own, the map's corners among them.
  std::vector<u32> tiles = {0, static_cast<u32>(g_mapWidth - 1),
                            static_cast<u32>(g_mapTileCount - g_mapWidth),
                            static_cast<u32>(g_mapTileCount - 1)};
  u32 x = 12345;
  while (tiles.size() < 30) {
    x = x * 1103515245u + 12345u;
    tiles.push_back((x >> 8) % static_cast<u32>(g_mapTileCount));
  }
  for (size_t i = 0; i < tiles.size(); ++i) {
    const u8 sub = i % 3 == 0 ? static_cast<u8>((i * 7) % 16) : 5;
    for (size_t k = 0; k < teams.size(); ++k) {
      Team* a = teams[k];
      Team* b = teams[(k + 1 + i) % teams.size()];
      if (b == a) b = nullptr;
      Place(a, nullptr, tiles[i], sub, kTrial);
      Place(a, b, tiles[i], sub, kSetUpTrial);
      Place(a, b, tiles[i], sub, i % 2 == 0 ? kTrial : kReal);
    }
  }
  Compare();
}

}  // namespace
