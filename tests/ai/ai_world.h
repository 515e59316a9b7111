// A small battle for the strategic layer's tests: a map of open ground, team tables of two
// players with one team type per task type, the GameState, and the simulation double in
// the import table. Everything is put back when the world goes. A unit's name is a
// resource text: the layer's texts are loaded once for the whole program (units_test.cpp).
#pragma once

#include "ai/ai_local.h"
#include "ai/sim_double.h"
#include "data/data.h"
#include "front/front.h"

#include <vector>

class AiWorld {
 public:
  // A map of width x height tiles; the strategic grid is built for it unless noGrid.
  AiWorld(i32 width, i32 height, bool noGrid = false);
  ~AiWorld();
  AiWorld(const AiWorld&) = delete;
  AiWorld& operator=(const AiWorld&) = delete;

  // A team of the player (side = player) on the tile; its team type is the task type's
  // (firepower value 10, soldier count 5 unless set), team kind as given.
  Team* AddTeam(u8 player, i32 tileX, i32 tileY, u8 taskType, i32 teamKind = 0);
  // The team's real unit, made as the start placement makes it (Ai_NewUnit with the
  // team's place).
  AiUnit* AddUnit(Team* team);
  // Both at once.
  AiUnit* AddUnitAt(u8 player, i32 tileX, i32 tileY, u8 taskType, i32 teamKind = 0);
  TeamType& TypeOf(u8 side, u8 taskType) { return types_[side][taskType]; }
  i32 Tile(i32 x, i32 y) const { return y * width_ + x; }
  // The centre tile of cell (x, y), element 5.
  static AiLocation CellCentre(i32 x, i32 y) {
    AiLocation place;
    Ai_LocationInitCell(&place, x, y, -1, 5, nullptr);
    return place;
  }

  SimDouble& sim() { return Sim(); }
  GameState& gameState() { return *g_gameState; }

 private:
  SimDoubleScope scope_;
  i32 width_;
  std::vector<MapTile> tiles_;
  std::vector<Team> teams_[2];
  std::vector<TeamType> types_[2];
  // What the world replaced, put back at the end.
  i32 savedWidth_, savedHeight_, savedCount_;
  MapTile* savedTiles_;
  Team* savedTeams_[kMaxPlayers];
  i16 savedTeamCount_[kMaxPlayers];
  i16 savedTeamCapacity_[kMaxPlayers];
  TeamType* savedTypes_[2];
  i16 savedTypeCount_[2];
  GameState* savedGameState_;
  GameState gameState_{};
};
