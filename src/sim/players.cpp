// Which side a player or a player slot fights on, and the slot of a side.
#include "sim/sim_local.h"

#include "data/data.h"
#include "front/front.h"

i8 INT_PlayerToSide(i8 player) {
  if (player < 0) return -1;
  if (!g_gameState || g_gameState->networkGame != 1) return player;
  // A number past the ten players names no side byte.
  if (player >= 10) return -1;
  return static_cast<i8>(g_gameState->playerSide[player]);
}

i8 INT_PlayerSlotToSide(i8 slot) {
  if (!g_gameState || g_gameState->networkGame != 1 || slot < 0 || slot >= g_numSides ||
      slot >= kMaxPlayers)
    return slot;
  if (g_numSides < 3) return static_cast<i8>(g_gameState->playerSide[slot]);
  return static_cast<i8>(g_gameState->slotSide[slot]);
}

i8 INT_SideToPlayerSlot(i8 value) {
  if (!g_gameState || g_gameState->networkGame != 1 || g_numSides < 3) return value;
  // No slot of that side: the value itself, as outside such games.
  i8 slot = value;
  for (i32 s = 0; s < g_numSides && s < kMaxPlayers; ++s)
    if (static_cast<i32>(g_gameState->slotSide[s]) == value) slot = static_cast<i8>(s);
  return slot;
}
