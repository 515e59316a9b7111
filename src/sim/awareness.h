// The periodic update of teams and soldiers and the enemy check it runs in quarters.
#pragma once

#include "app/app.h"
#include "data/data_types.h"

// Per player: set by the enemy check when a team of the player first sees an enemy.
extern u8 g_firstContact[kMaxPlayers];

// The enemy check of one team slot of a player; side is the side whose sight is worked
// out this round (the periodic update passes player 0's), the other side copies it.
void COM_TeamThreatCheck(i16 slot, i8 player, u8 side);
// Each player's armour stress term, from the armour both sides field.
void COM_UpdateArmourEdge();
