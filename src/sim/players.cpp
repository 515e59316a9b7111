// Which side a player fights on.
#include "sim/sim_local.h"

#include "front/front.h"

i8 INT_PlayerToSide(i8 player) {
  if (player < 0) return -1;
  if (!g_gameState || g_gameState->networkGame != 1) return player;
  // A number past the ten players names no side byte.
  if (player >= 10) return -1;
  return static_cast<i8>(g_gameState->playerSide[player]);
}
