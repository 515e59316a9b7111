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
