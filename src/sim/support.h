// Off-map support inside the simulation (support.cpp): one salvo or volley, the scatter
// of its rounds, and the forwarders that tell the layers around the battle about calls
// and availability.
#pragma once

#include "sim/sim.h"

struct Battle;
struct SideSupport;
class RosterSet;

// Support kind codes, as the ".barrage" stream and the clients carry them.
enum : u32 { kSupportOnCall = 1, kSupportMortar = 2, kSupportCas = 3, kSupportPlane = 4 };

void COM_FireOnCallSalvo(SideSupport* support, i8 side);
void COM_FireMortarRound(SideSupport* support, i8 side);
// The player's roster `vehicleReadiness`; 2 (no breakdowns) without a roster.
u32 COM_PlayerVehicleReadiness(const RosterSet* rosters, i8 player);

// Forwarders (each records its hook line; the first three do nothing more until the
// layers behind them exist).
void INT_SendSupportAvailable(u32 kind, i8 side, u8 available);
void INT_SetAiSupport(u32 kind, i8 side, bool enabled);
void INT_StartSupportEffect(i32 x, i32 y);
// The battle view's pass of the side's aircraft over map pixel (x, y), which sets the
// strike time.
void INT_StartAircraftPass(u32 kind, i32 x, i32 y, i8 side, u16 passDirection);
// A replayed call shown on the battle screen; an aircraft's pass starts there.
void INT_ShowReplayedCall(u32 kind, i8 side);
