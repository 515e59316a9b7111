// Stand-ins for the network: this machine is never in a session, unless a test makes it
// a client.
#include "net/net.h"

#include "data/data_types.h"

#include <cstdarg>
#include <cstdio>

// Answers the session queries for a machine outside any session and turns most of the host's
// senders into recorded lines. Those senders format their operands through Hook, which passes them
// to App_RecordCallV along with g_netHooks. net_Trace goes its own way, keeping its raw text in
// g_netTraceText and sending an escaped copy to the trace. The remaining calls have empty bodies
// and leave no record.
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
  // Longer texts are cut to 511 characters, both in the kept text and in the trace.
  char text[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  g_netTraceText += text;
  std::string line;
  // Escaping the line ends keeps one call on one trace line; g_netTraceText has the real ones.
  for (const char* c = text; *c; ++c) line += *c == '\n' ? std::string("\\n") : std::string(1, *c);
  // The text goes in as an argument, not as the format, so a percent sign in it is not
  // interpreted.
  sys::trace("hook net_Trace %s", line.c_str());
}

void net_SendBailout(Team*) {}
void net_SendType63(Team*) {}

// ---------------------------------------------------------------------------
// The host's senders

std::string g_netHooks;

namespace {

// The separate declaration carries the format attribute, which lets the compiler check each
// caller's operands against its format.
void Hook(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Hook(const char* format, ...) {
  va_list args;
  va_start(args, format);
  App_RecordCallV(g_netHooks, format, args);
  va_end(args);
}

}  // namespace

void net_SendSoldierUpdate(Soldier* soldier) {
  // App_CallRef returns a temporary that lives until Hook has returned, so its text is used inside
  // the call and not kept.
  Hook("hook net_SendSoldierUpdate %s", App_CallRef(soldier).text);
}
void net_SendWeaponUpdate(WeaponItem* item) {
  // A null item is recorded as -1.
  Hook("hook net_SendWeaponUpdate %d", item ? item->index : -1);
}
void net_SendReport(Team* team, const char* text, u32 level) {
  // A null text is recorded as an empty pair of quotes; quotes inside a text are not escaped.
  Hook("hook net_SendReport %s \"%s\" %u", App_CallRef(team).text, text ? text : "", level);
}
void net_SendVehicleUpdate(Vehicle* vehicle) {
  Hook("hook net_SendVehicleUpdate %s", App_CallRef(vehicle).text);
}
void net_SendSoldierEntry(i16 soldier, i8 player, u32 time, i8 record) {
  // The operands swap places here to give the player:index form, so soldier 5 of player 1 reads
  // 1:5.
  Hook("hook net_SendSoldierEntry %d:%d %u %d", player, soldier, time, record);
}
void net_SendSoldierPain(Soldier* soldier, i32 severity, i32 a, i32 b) {
  Hook("hook net_SendSoldierPain %s %d %d %d", App_CallRef(soldier).text, severity, a, b);
}
void net_SendVehiclePain(Vehicle* vehicle, i32 a, u8 damage, i32 b) {
  Hook("hook net_SendVehiclePain %s %d %u %d", App_CallRef(vehicle).text, a, damage, b);
}
void net_SendTeamUpdate(Team* team) { Hook("hook net_SendTeamUpdate %s", App_CallRef(team).text); }
void net_SendTeamData(Team* team) { Hook("hook net_SendTeamData %s", App_CallRef(team).text); }
void net_SendVictoryLocation(i32 player, i32 index, i32 side) {
  Hook("hook net_SendVictoryLocation %d %d %d", player, index, side);
}
void net_SendGameTime() { Hook("hook net_SendGameTime"); }
i32 net_SendSetupTime() {
  Hook("hook net_SendSetupTime");
  return 0;
}
void net_SendUpdateTimer() { Hook("hook net_SendUpdateTimer"); }
void net_RegisterNewTeam(Team* team) { Hook("hook net_RegisterNewTeam %s", App_CallRef(team).text); }
void net_SendType61(Team* team, u32 zero, i32 tile, u8 subElement, i32 minusOne) {
  Hook("hook net_SendType61 %s %u %d %u %d", App_CallRef(team).text, zero, tile, subElement, minusOne);
}
void net_SendSmoke(i32 spot) { Hook("hook net_SendSmoke %d", spot); }
void net_SendExplosion(i32 event) { Hook("hook net_SendExplosion %d", event); }
void net_Nop() {}
