// Level, grade and rating scales and the small integer arithmetic that the game data and
// the simulation compute with.
#pragma once

#include "core/types.h"

// Level 0..127 of a trait value, and back.
u32 INT_TraitToLevel(i32 v);
u32 INT_LevelToTrait(i32 level);
// Grade 0..10 of a value.
u32 INT_ValueToGrade(i32 v);
// 0..127: one draw of the game generator.
u32 INT_Rand128();
// Arcsine of a / b in hundredths of a radian.
i32 INT_ArcSin100(i32 a, i32 b);
// Integer square root, rounded up from a little below the half.
i32 INT_ISqrt(i32 v);
// Length of (a, b) for 0 <= b <= a without a square root; 0 outside that.
u32 INT_ApproxHypot(i32 a, i32 b);
// Predicates of a team type's class byte.
bool INT_IsBonusTeamClass(u8 teamClass);
bool INT_IsClass6or7(u8 teamClass);
bool INT_IsClass8(u8 teamClass);
bool INT_IsClass9(u8 teamClass);
bool INT_IsCodeNot025(u8 code);
// 0..7 in "US", "RU", "BR", "FR", "PO", "GE", "IT", "JA"; 0 when absent.
i8 INT_NationIndex(const char* code);
// 0 even slots, 1 odd slots, 10 for slot 10, -1 above.
i8 INT_PlayerSlotParity(u8 slot);
