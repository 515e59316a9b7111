// The multiplayer network: the session roles and what the frame tells the session.
#pragma once

#include "app/app.h"

#include <string>

bool net_IsHost();
bool net_IsClient();
void net_ResetSession();
void net_Shutdown();
void net_SetAppStatus(u32 status, u32 fleeAnswer);
void dplay_UpdateSessionDesc(u32 allowJoin);
// As host, the audio cue a client plays as a voice cue of that player (-1, -1: no position).
void net_SendAudioCue(u32 soundId, i8 player, i32 x, i32 y);
// The network trace sink; for now every text is kept in g_netTraceText as well.
void net_Trace(const char* format, ...) __attribute__((format(printf, 1, 2)));
extern std::string g_netTraceText;
// Set by tests: this machine plays as a network client.
extern bool g_netTestClient;

struct Soldier;
struct Team;
struct WeaponItem;
// The network copies of a soldier and a weapon item, the bail-out notice and the member
// transfer notice (host only; nothing outside a session).
void net_SendSoldierUpdate(Soldier* soldier);
void net_SendWeaponUpdate(WeaponItem* item);
void net_SendBailout(Team* team);
void net_SendType63(Team* team);

// ---------------------------------------------------------------------------
// The host's senders the simulation's bridges reach. None sends anything until the
// network exists; each records its call as a line "hook <name> <operands>" in
// g_netHooks and the trace (a unit record as player:index, none as "-").
extern std::string g_netHooks;

struct Vehicle;
void net_SendReport(Team* team, const char* text, u32 level);
void net_SendVehicleUpdate(Vehicle* vehicle);
void net_SendSoldierEntry(i16 soldier, i8 player, u32 time, i8 record);
void net_SendSoldierPain(Soldier* soldier, i32 severity, i32 a, i32 b);
void net_SendVehiclePain(Vehicle* vehicle, i32 a, u8 damage, i32 b);
void net_SendTeamUpdate(Team* team);
void net_SendTeamData(Team* team);
void net_SendVictoryLocation(i32 player, i32 index, i32 side);
void net_SendGameTime();
// Nothing was sent: 0.
i32 net_SendSetupTime();
void net_SendUpdateTimer();
void net_RegisterNewTeam(Team* team);
void net_SendType61(Team* team, u32 zero, i32 tile, u8 subElement, i32 minusOne);
void net_SendSmoke(i32 spot);
void net_SendExplosion(i32 event);
void net_Nop();
