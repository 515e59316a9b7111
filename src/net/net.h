// The multiplayer network: the session roles and what the frame tells the session.
#pragma once

#include "app/app.h"

bool net_IsHost();
bool net_IsClient();
void net_ResetSession();
void net_Shutdown();
void net_SetAppStatus(u32 status, u32 fleeAnswer);
void dplay_UpdateSessionDesc(u32 allowJoin);
