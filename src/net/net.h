// The multiplayer network: the session roles and what the frame tells the session.
#pragma once

#include "app/app.h"

bool net_IsHost();
bool net_IsClient();
void net_ResetSession();
void net_Shutdown();
void net_SetAppStatus(u32 status, u32 fleeAnswer);
void dplay_UpdateSessionDesc(u32 allowJoin);
// As host, the audio cue a client plays as a voice cue of that player (-1, -1: no position).
void net_SendAudioCue(u32 soundId, i8 player, i32 x, i32 y);
