// Subsystem 8, multiplayer network. Until its issue lands these are placeholders: this
// machine is never in a network game.
#pragma once

#include "app/app.h"

bool net_IsHost();
bool net_IsClient();
void net_ResetSession();
void net_Shutdown();
void net_SetAppStatus(u32 status, u32 fleeAnswer);
void dplay_UpdateSessionDesc(u32 allowJoin);
