// The start placement on the sample meeting engagement: a unit per team, every team on
// the map in its side's zone, the retries at the opponent's deployment places, the
// silent departure of a team that finds no place, and a strategic grid that cannot be
// had; the grid's name; the placement where the teams stand.
#include "ai/ai_fixture.h"
#include "sim/meeting_battle.h"
#include "sim/meeting_place.h"

#include "sim/placement.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace {

using meeting_test::Meeting;

i32 CountLines(const std::string& hooks, const std::string& start) {
  i32 n = 0;
  for (size_t at = hooks.find(start); at != std::string::npos; at = hooks.find(start, at + 1))
    if (at == 0 || hooks[at - 1] == '\n') ++n;
  return n;
}

std::vector<std::string> Lines(const std::string& hooks, const std::string& start) {
  std::vector<std::string> out;
  size_t from = 0;
  while (from < hooks.size()) {
    size_t end = hooks.find('\n', from);
    if (end == std::string::npos) end = hooks.size();
    const std::string line = hooks.substr(from, end - from);
    if (line.rfind(start, 0) == 0) out.push_back(line);
    from = end + 1;
  }
  return out;
}

class StartPlacement : public Meeting {
 protected:
  void SetUp() override {
    Meeting::SetUp();
    if (HasFatalFailure()) return;
    const std::string map = std::string(scenario_.GetMapName()) + ".txt";
    const std::filesystem::path path =
        std::filesystem::path(tqvm_test::EnvOr("TQVM_DATA_DIR")) / "maps" / map;
    ASSERT_EQ(Map_LoadMapTileData(path.c_str()), 1) << g_errorText;
    ASSERT_LT(map.size(), sizeof mapName_);
    std::snprintf(mapName_, sizeof mapName_, "%s", map.c_str());
    // The default thirds: Army the west third of the cells, OPFOR the east third.
    const i32 columns = g_mapWidth / 3, rows = g_mapHeight / 3;
    // Each side is present in its zone's regions, as the map's loading makes it.
    for (i32 x = 0; x < columns; ++x)
      for (i32 y = 0; y < rows; ++y) {
        const u8 code = x < columns / 3 ? 0 : x >= columns - columns / 3 ? 1 : 10;
        battle_.settings.controlGrid[x * kControlGridRows + y] = code;
        MTile& region = g_mTiles[y * columns + x];
        std::fill(std::begin(region.presence), std::end(region.presence), u8{0});
        if (code < 10) region.presence[code] = 1;
      }
    g_aiHooks.clear();
    g_simHooks.clear();
  }
  void TearDown() override {
    ai_fixture::SetGridFails(false);
    g_placementPass = 0;
    Meeting::TearDown();
  }

  // The zone code of the cell holding the tile.
  u8 ZoneOf(u32 tile) const {
    const i32 x = static_cast<i32>(tile) % g_mapWidth / 3, y = static_cast<i32>(tile) / g_mapWidth / 3;
    return battle_.settings.controlGrid[x * kControlGridRows + y];
  }

  static std::vector<Team*> ActiveTeams() {
    std::vector<Team*> out;
    for (i32 p = 0; p < 2; ++p)
      for (i32 t = 0; t < g_teamCount[p]; ++t) {
        Team& team = g_teams[p][t];
        if (team.teamType != -1 && (team.status == 0 || team.status == 6)) out.push_back(&team);
      }
    return out;
  }

  static bool Mounted(const Team& team) {
    const i32 k = static_cast<i32>(team.teamKind);
    return (k == 1 || k == 2 || k >= 13) && team.vehicle != 255;
  }

  // The map's file name, as the battle start passes it.
  char mapName_[64] = {};
};

TEST_F(StartPlacement, EveryTeamStandsOnTheMapInItsZoneWithAUnitOfItsOwn) {
  const std::vector<Team*> teams = ActiveTeams();
  ASSERT_GT(teams.size(), 4u);
  ASSERT_EQ(INT_StartBattleClock(&battle_, mapName_), 1);
  EXPECT_EQ(g_battleClock, 0);

  std::set<const AiUnit*> units;
  for (Team* team : teams) {
    SCOPED_TRACE(team->userName);
    ASSERT_NE(team->aiUnit, nullptr);
    EXPECT_TRUE(units.insert(team->aiUnit).second);
    EXPECT_EQ(team->aiUnit->team, team);
    EXPECT_EQ(team->aiUnit->side, team->side);
    EXPECT_EQ(team->aiUnit->player, team->player);
    EXPECT_EQ(team->aiUnit->soldierCount, team->memberCount);
    EXPECT_LT(team->tile, static_cast<u32>(g_mapTileCount));
    EXPECT_EQ(ZoneOf(team->tile), team->side);
    if (Mounted(*team)) {
      const Vehicle& v = g_vehicles[team->player][team->vehicle];
      EXPECT_EQ(Map_OccupancyAt(static_cast<i32>(v.tile), static_cast<i8>(v.subElement), 1), 3);
      EXPECT_EQ(team->givenOrder.kind, static_cast<u32>(team->teamKind >= 13 && team->teamKind <= 21 ? 5 : 12));
    } else {
      EXPECT_EQ(team->givenOrder.kind, 5u);
      for (u16 m : team->members) {
        if (m == 0xFFFF) continue;
        const Soldier& s = g_soldiers[team->player][m];
        EXPECT_LT(s.tile, static_cast<u32>(g_mapTileCount)) << m;
        EXPECT_EQ(ZoneOf(s.tile), team->side) << m;
        EXPECT_GE(Map_OccupancyAt(static_cast<i32>(s.tile), static_cast<i8>(s.subElement), 0), 1) << m;
      }
    }
  }
  // One real unit per team and no more; the others are the presumed enemy positions the
  // deployment laid, each in its own side's zone.
  i32 listed = 0;
  for (AiUnit* u = Ai_FirstUnit(); u; u = u->next) {
    if (u->isReal) {
      ++listed;
      continue;
    }
    EXPECT_NE(u->senseFlags & AIS_PRESUMED_MARK, 0u);
    EXPECT_EQ(ZoneOf(static_cast<u32>(Ai_UnitTileIndex(u))), u->side);
  }
  EXPECT_EQ(listed, static_cast<i32>(teams.size()));
  EXPECT_EQ(CountLines(g_aiHooks, "hook SAI_StartBattle"), 1);
  EXPECT_EQ(g_placementPass, 0);
}

TEST_F(StartPlacement, ATeamWithoutAPlaceTriesSixPlacesTwiceThenLeavesSilently) {
  // Nowhere a spot: every tile burns.
  for (i32 t = 0; t < g_mapTileCount; ++t) g_mapTiles[t].fire |= 16;
  const std::vector<Team*> teams = ActiveTeams();
  // The battle goes on without the teams that left.
  EXPECT_EQ(INT_StartBattleClock(&battle_, mapName_), 1);

  // The first team's unit is the first made (number 0): six places of its task type's
  // choice, then six of choice 1.
  const std::string unit = "u0 ";
  const TeamType& type = g_teamTypes[teams[0]->side][teams[0]->teamType];
  const std::vector<std::string> calls = Lines(g_aiHooks, "hook SAI_ChooseDeployLocation " + unit);
  ASSERT_EQ(calls.size(), 12u);
  for (i32 k = 0; k < 12; ++k) {
    const std::string mode = k < 6 ? std::to_string(type.teamClass) + " " : "1 ";
    EXPECT_EQ(calls[k].rfind("hook SAI_ChooseDeployLocation " + unit + mode, 0), 0u) << calls[k];
  }
  for (const Team* team : teams) {
    SCOPED_TRACE(team->userName);
    EXPECT_EQ(team->noMessages, 1);
    for (u16 m : team->members)
      if (m != 0xFFFF && g_soldiers[team->player][m].health < 3) {
        EXPECT_EQ(g_soldiers[team->player][m].state, 34u);
      }
  }
  EXPECT_EQ(CountLines(g_simHooks, "hook INT_TeamMessage"), 0);
  EXPECT_EQ(g_placementPass, 0);
}

TEST_F(StartPlacement, ThePlacementAnswersWhetherTheLastTeamWasPlaced) {
  for (i32 t = 0; t < g_mapTileCount; ++t) g_mapTiles[t].fire |= 16;
  EXPECT_EQ(INT_StartPlacement(&battle_, mapName_), 0);
}

TEST_F(StartPlacement, ATeamThatCannotStandAtItsTileTakesTheFirstPlaceOffered) {
  // The deployment puts Army's tank on the north tile of a cell of the map's top row (its
  // group's left member, the axis running east), where no vehicle can stand: the start
  // placement asks for a place by its task type, without group, at team level 2, and the
  // first one offered holds it.
  ASSERT_EQ(INT_StartPlacement(&battle_, mapName_), 1);
  const std::vector<std::string> calls = Lines(g_aiHooks, "hook SAI_ChooseDeployLocation");
  ASSERT_FALSE(calls.empty());
  std::set<std::string> asked;
  for (const std::string& call : calls) {
    SCOPED_TRACE(call);
    u32 number = 0;
    ASSERT_EQ(std::sscanf(call.c_str(), "hook SAI_ChooseDeployLocation u%u", &number), 1);
    const AiUnit* unit = Ai_FirstUnit();
    while (unit && unit->unitNumber != number) unit = unit->next;
    ASSERT_NE(unit, nullptr);
    ASSERT_NE(unit->team, nullptr);
    EXPECT_TRUE(asked.insert(call).second);  // one offer was enough
    EXPECT_EQ(call, "hook SAI_ChooseDeployLocation u" + std::to_string(number) + " " +
                        std::to_string(unit->taskType) + " " + std::to_string(unit->side) +
                        " " + std::to_string(unit->player) + " 0 2");
    const Team& team = *unit->team;
    EXPECT_EQ(team.noMessages, 0);
    EXPECT_EQ(team.goalTile, team.tile);
    EXPECT_EQ(ZoneOf(team.tile), team.side);
  }
}

TEST_F(StartPlacement, AStrategicGridThatCannotBeHadMakesNoUnitAndAnswersMinusOne) {
  ai_fixture::SetGridFails(true);
  std::vector<u32> tiles;
  for (Team* team : ActiveTeams()) tiles.push_back(team->tile);
  EXPECT_EQ(INT_StartPlacement(&battle_, mapName_), -1);
  EXPECT_EQ(INT_StartBattleClock(&battle_, mapName_), -1);
  EXPECT_EQ(Ai_FirstUnit(), nullptr);
  size_t i = 0;
  for (Team* team : ActiveTeams()) {
    EXPECT_EQ(team->aiUnit, nullptr);
    EXPECT_EQ(team->tile, tiles[i++]);
  }
  EXPECT_EQ(CountLines(g_aiHooks, "hook SAI_AddObjective"), 0);
  EXPECT_EQ(CountLines(g_aiHooks, "hook SAI_StartBattle"), 0);
}

TEST_F(StartPlacement, ATeamMissingItsVehicleLeavesWithoutAUnit) {
  Team* tank = nullptr;
  for (Team* team : ActiveTeams())
    if (Mounted(*team) && team->teamKind != 5) tank = team;
  ASSERT_NE(tank, nullptr);
  tank->vehicle = 255;
  INT_StartPlacement(&battle_, mapName_);
  EXPECT_EQ(tank->noMessages, 1);
  EXPECT_EQ(tank->aiUnit, nullptr);
}

TEST_F(StartPlacement, InPlaceEveryTeamStaysWhereItStoodAndItsUnitTakesThatCell) {
  meeting_test::PlaceSides();
  std::vector<u32> tiles;
  const std::vector<Team*> teams = ActiveTeams();
  for (Team* team : teams) {
    tiles.push_back(team->tile);
    // The team's side holds the region where it stands.
    MTile& region = g_mTiles[team->tile / g_mapWidth / 3 * (g_mapWidth / 3) + team->tile % g_mapWidth / 3];
    region.presence[team->side] = 1;
    region.presence[1 - team->side] = 0;
  }
  EXPECT_EQ(INT_StartPlacementInPlace(&battle_, mapName_), 1);
  EXPECT_EQ(CountLines(g_aiHooks, "hook SAI_StartBattle"), 0);
  for (size_t i = 0; i < teams.size(); ++i) {
    const Team& team = *teams[i];
    SCOPED_TRACE(team.userName);
    ASSERT_NE(team.aiUnit, nullptr);
    EXPECT_EQ(team.aiUnit->location->cellX, static_cast<i32>(tiles[i]) % g_mapWidth / 3);
    EXPECT_EQ(team.aiUnit->location->cellY, static_cast<i32>(tiles[i]) / g_mapWidth / 3);
    EXPECT_EQ(team.goalTile, tiles[i]);
    const i32 dc = static_cast<i32>(team.tile % g_mapWidth) - static_cast<i32>(tiles[i] % g_mapWidth);
    const i32 dr = static_cast<i32>(team.tile / g_mapWidth) - static_cast<i32>(tiles[i] / g_mapWidth);
    EXPECT_LE(std::abs(dc), 1);
    EXPECT_LE(std::abs(dr), 1);
  }
}

TEST_F(StartPlacement, ObjectivesAreTheValuedVictoryLocationsWithTheirHolders) {
  for (VictoryLocation& l : battle_.mapBlock.locations) l = VictoryLocation{};
  battle_.mapBlock.locations[3] = VictoryLocation{5, 4, 100, "Mill", 0};
  battle_.mapBlock.locations[7] = VictoryLocation{20, 8, 50, "Bridge", 0};
  u8 holders[kVictoryLocations] = {};
  holders[3] = 0;
  holders[7] = 10;
  u8* saved = battle_.holderCodes;
  battle_.holderCodes = holders;
  // Also with the map block's slot byte as its reset leaves it (every Battle after a
  // process's first): the Battle keeps one slot's holders all the same.
  for (const i8 slot : {i8{0}, i8{-1}}) {
    SCOPED_TRACE(slot);
    battle_.mapBlock.slot = slot;
    g_aiHooks.clear();
    INT_StartPlacement(&battle_, mapName_);
    EXPECT_EQ(Lines(g_aiHooks, "hook SAI_AddObjective"),
              (std::vector<std::string>{"hook SAI_AddObjective 0 5 4 100",
                                        "hook SAI_AddObjective 10 20 8 50"}));
  }
  battle_.mapBlock.slot = 0;
  battle_.holderCodes = saved;
}

// ---------------------------------------------------------------------------
// The grid's name

struct NameCase {
  const char* name;
  const char* mapName;
  const char* grid;
};
void PrintTo(const NameCase& c, std::ostream* os) { *os << c.name; }

class GridName : public ::testing::TestWithParam<NameCase> {
 protected:
  void TearDown() override {
    ai_fixture::SetGridFails(false);
    g_aiHooks.clear();
  }
};

TEST_P(GridName, OnlyATrailingExtensionIsCut) {
  const NameCase& c = GetParam();
  ai_fixture::SetGridFails(true);
  g_aiHooks.clear();
  EXPECT_EQ(INT_StartPlacement(nullptr, c.mapName), -1);
  EXPECT_EQ(g_aiHooks, std::string("hook Ai_LoadStrategicGrid \"") + c.grid + "\"\n");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GridName,
    ::testing::Values(NameCase{"ThreeLetterExtension", "Hills.txt", "Hills"},
                      NameCase{"NoExtension", "VelmontMeeting", "VelmontMeeting"},
                      NameCase{"ShortName", "Hil", "Hil"},
                      NameCase{"DotInAFolder", "Maps\\v1.2\\Hills", "Maps\\v1.2\\Hills"},
                      NameCase{"LastDotOnly", "Hills.old.txt", "Hills.old"},
                      NameCase{"LeadingDot", ".hills", ".hills"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------

TEST(PlayerFlag, IsThePlayersActiveByteOfTheCurrentBattle) {
  Battle* saved = g_battle;
  auto battle = std::make_unique<Battle>();
  battle->playerActive[1] = 1;
  g_battle = battle.get();
  EXPECT_EQ(INT_PlayerFlag(1), 1);
  EXPECT_EQ(INT_PlayerFlag(0), 0);
  EXPECT_EQ(INT_PlayerFlag(10), 0);
  EXPECT_EQ(INT_PlayerFlag(-1), 0);
  g_battle = nullptr;
  EXPECT_EQ(INT_PlayerFlag(1), 0);
  g_battle = saved;
}

}  // namespace
