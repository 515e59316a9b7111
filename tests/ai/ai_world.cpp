/*
 * Swaps a small made-up battle into the program's globals for as long as an AiWorld lives. The
 * constructor saves the map, team, team type and GameState globals and points them at storage the
 * object owns; AddTeam then fills the next free team slot and AddUnit makes the strategic unit for
 * it. The destructor empties the layer and puts the saved values back. Worlds that overlap must
 * end in reverse order, or the globals are left pointing into one that is gone.
 */
#include "ai/ai_world.h"

#include <cstring>

namespace {
// The globals point into vectors of this size, so these must not grow later; AddTeam has room for
// 64 teams a side.
constexpr i32 kTeamsPerPlayer = 64;
}

AiWorld::AiWorld(i32 width, i32 height, bool noGrid) : width_(width) {
  savedWidth_ = g_mapWidth;
  savedHeight_ = g_mapHeight;
  savedCount_ = g_mapTileCount;
  savedTiles_ = g_mapTiles;
  for (i32 p = 0; p < kMaxPlayers; ++p) {
    savedTeams_[p] = g_teams[p];
    savedTeamCount_[p] = g_teamCount[p];
    savedTeamCapacity_[p] = g_teamCapacity[p];
    g_teams[p] = nullptr;
    g_teamCount[p] = 0;
    g_teamCapacity[p] = 0;
  }
  savedTypes_[0] = g_teamTypes[0];
  savedTypes_[1] = g_teamTypes[1];
  savedTypeCount_[0] = g_teamTypeCount[0];
  savedTypeCount_[1] = g_teamTypeCount[1];
  savedGameState_ = g_gameState;

  SAI_ResetForBattle();
  tiles_.assign(static_cast<size_t>(width) * static_cast<size_t>(height), MapTile{});
  g_mapWidth = width;
  g_mapHeight = height;
  g_mapTileCount = width * height;
  g_mapTiles = tiles_.data();
  for (i32 side = 0; side < 2; ++side) {
    teams_[side].assign(kTeamsPerPlayer, Team{});
    for (i32 i = 0; i < kTeamsPerPlayer; ++i) {
      Team& t = teams_[side][static_cast<size_t>(i)];
      t.teamType = -1;
      t.index = static_cast<i16>(i);
      t.player = static_cast<u8>(side);
      t.side = static_cast<u8>(side);
      t.vehicle = 255;
      for (u16& m : t.members) m = 0xFFFF;
    }
    g_teams[side] = teams_[side].data();
    g_teamCapacity[side] = kTeamsPerPlayer;
    types_[side].assign(21, TeamType{});
    // Type number and class are equal here, so AddTeam can store a task type directly as teamType,
    // and AddUnit gets the same number back as the class.
    for (i32 type = 0; type < 21; ++type) {
      TeamType& tt = types_[side][static_cast<size_t>(type)];
      tt.teamClass = static_cast<i8>(type);
      tt.value90[0] = 10;
      tt.value90[1] = 5;
    }
    g_teamTypes[side] = types_[side].data();
    g_teamTypeCount[side] = 21;
  }
  gameState_.localPlayer = 255;
  g_gameState = &gameState_;
  // The world's grid needs no visibility table; the table's own tests clear this.
  Ai_SetVisibilityTableBlank(true);
  if (!noGrid) Ai_LoadStrategicGrid("world");
}

AiWorld::~AiWorld() {
  // The layer is emptied while the globals still point at this world's tiles and teams. Those
  // vectors and the simulation double are members, so they outlive this body; scope_ is declared
  // first and therefore goes last.
  SAI_ResetForBattle();
  g_mapWidth = savedWidth_;
  g_mapHeight = savedHeight_;
  g_mapTileCount = savedCount_;
  g_mapTiles = savedTiles_;
  for (i32 p = 0; p < kMaxPlayers; ++p) {
    g_teams[p] = savedTeams_[p];
    g_teamCount[p] = savedTeamCount_[p];
    g_teamCapacity[p] = savedTeamCapacity_[p];
  }
  g_teamTypes[0] = savedTypes_[0];
  g_teamTypes[1] = savedTypes_[1];
  g_teamTypeCount[0] = savedTypeCount_[0];
  g_teamTypeCount[1] = savedTypeCount_[1];
  g_gameState = savedGameState_;
  g_aiHooks.clear();
  Ai_SetVisibilityTableBlank(false);
}

Team* AiWorld::AddTeam(u8 player, i32 tileX, i32 tileY, u8 taskType, i32 teamKind) {
  // Only the lowest bit picks the table: player 2 would join side 0, with its own number kept in
  // t.player.
  const u8 side = player & 1;
  const i16 index = g_teamCount[side];
  Team& t = teams_[side][static_cast<size_t>(index)];
  t.player = player;
  t.side = side;
  t.teamType = taskType;
  t.teamKind = static_cast<u32>(teamKind);
  t.members[0] = 0;
  t.memberCount = 5;
  t.tile = static_cast<u32>(Tile(tileX, tileY));
  t.subElement = 5;
  t.morale = 400;
  t.avgExperience = 300;
  t.mountState = 1;
  std::snprintf(t.userName, sizeof t.userName, "Team %d.%d", side, index);
  g_teamCount[side] = static_cast<i16>(index + 1);
  return &t;
}

AiUnit* AiWorld::AddUnit(Team* team) {
  AiLocation place;
  Ai_LocationInitTileIndex(&place, static_cast<i32>(team->tile), team->subElement, nullptr);
  // The team must not be null and its teamType must be below 21. The constructor's -1 means no
  // type and gives class 0.
  const TeamType* type = team->teamType >= 0 ? &types_[team->side][static_cast<size_t>(team->teamType)] : nullptr;
  team->aiUnit = Ai_NewUnit(team->userName, team->side, team->player, &place, team, 1,
                            static_cast<u8>(type ? type->teamClass : 0), 0);
  return team->aiUnit;
}

AiUnit* AiWorld::AddUnitAt(u8 player, i32 tileX, i32 tileY, u8 taskType, i32 teamKind) {
  return AddUnit(AddTeam(player, tileX, tileY, taskType, teamKind));
}
