// Carrying out a soldier's actions when they fall due, and the team's waypoint progress
// that follows each (soldier_act.cpp).
#pragma once

#include "sim/sim.h"

struct Battle;

// Action codes of a SoldierAction record.
enum SoldierActionCode : u32 {
  SOL_ACT_NONE = 0,
  SOL_ACT_REST = 1,
  SOL_ACT_COWER = 2,
  SOL_ACT_TURN = 3,
  SOL_ACT_PRONE = 4,
  SOL_ACT_CROUCH = 5,
  SOL_ACT_STAND = 6,
  SOL_ACT_LOADER = 7,
  SOL_ACT_SPOTTER = 8,
  SOL_ACT_AMMO = 9,
  SOL_ACT_SETTING_UP = 10,
  SOL_ACT_AIM = 11,
  SOL_ACT_FIRE = 12,
  SOL_ACT_SURRENDER = 13,
  SOL_ACT_LOAD = 14,
  SOL_ACT_RELOAD = 15,
  SOL_ACT_REPAIR = 16,
  SOL_ACT_DRIVE = 17,
  SOL_ACT_ROTATE = 18,
  SOL_ACT_MOVE_SLOW = 19,
  SOL_ACT_MOVE_AVG = 20,
  SOL_ACT_MOVE_FAST = 21,
  SOL_ACT_DIG = 22,
};
constexpr i32 kActionCodeCount = 23;

// Exertion base per action code.
extern const i32 g_actionExertion[kActionCodeCount];

// Performs the leg (0) or hand (1) record's action.
void COM_PerformSoldierAction(Battle* battle, Soldier* soldier, i8 record);
void COM_RepairWeapon(Soldier* soldier, i8 slot);
void COM_AdvanceTeamWaypoint(Soldier* soldier, i8 record);
