// Stand-ins for the network: this machine is never in a session, unless a test makes it
// a client.
#include "net/net.h"

#include <cstdarg>
#include <cstdio>

bool net_IsHost() { return false; }
bool net_IsClient() { return g_netTestClient; }
void net_ResetSession() {}
void net_Shutdown() {}
void net_SetAppStatus(u32, u32) {}
void dplay_UpdateSessionDesc(u32) {}
void net_SendAudioCue(u32, i8, i32, i32) {}

std::string g_netTraceText;
bool g_netTestClient = false;

// Keeps the text and writes "hook net_Trace <text>" to the trace, line ends as \n.
void net_Trace(const char* format, ...) {
  char text[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  g_netTraceText += text;
  std::string line;
  for (const char* c = text; *c; ++c) line += *c == '\n' ? std::string("\\n") : std::string(1, *c);
  sys::trace("hook net_Trace %s", line.c_str());
}

void net_SendSoldierUpdate(Soldier*) {}
void net_SendWeaponUpdate(WeaponItem*) {}
void net_SendBailout(Team*) {}
void net_SendType63(Team*) {}
