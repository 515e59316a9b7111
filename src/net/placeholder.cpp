// Stand-ins for the network: this machine is never in a session.
#include "net/net.h"

bool net_IsHost() { return false; }
bool net_IsClient() { return false; }
void net_ResetSession() {}
void net_Shutdown() {}
void net_SetAppStatus(u32, u32) {}
void dplay_UpdateSessionDesc(u32) {}
void net_SendAudioCue(u32, i8, i32, i32) {}
