// Subsystem 3, tactical battle simulation: what other subsystems may call. Everything
// else in src/sim/ is private.
#pragma once

struct AiUnit;

#include "app/app.h"

#include <cstdio>
#include <ctime>

// ===========================================================================
// Battle step and slice driver (only the clock until the step driver lands)

// Battle time in clock units (one unit = 0.1 s); 0 at the start of a battle.
extern i32 g_battleClock;

// ===========================================================================
// Trait checks, dice and trait scales
//
// Traits live on 0..511. Every function here is pure apart from the game generator, and
// replays depend on each drawing exactly the numbers it draws, in this order.

// 1..511, triangular with its peak at 256: two draws.
i32 COM_RollDice512();
// Quality 2..7 (7 best) of die d against value v.
i32 COM_GradeRoll(i32 d, i32 v);
// Contest 0..6: 0 a wins overwhelmingly, 3 even, 6 b wins overwhelmingly. Values outside
// 0..512 give 3 with the complaint in g_errorText and draw nothing.
i32 COM_CheckTrait(i32 a, i32 b);
// Moves v by p 512ths of the way to 511 (p >= 1) or to 0 (p <= 0); clamped to 0..511.
i32 COM_ModifyTrait(i32 v, i32 p);
// v weighted by an attribute with strength k (k = 64: v * (attribute + 256) / 512 as
// target); k = 0 leaves v.
i32 COM_AdjustByAttribute(i32 v, i32 attribute, i32 k);
// The 0..5 rating of the rosters and screens.
i32 INT_RatingToTrait(i8 rating);
i8 INT_TraitToRating(i32 v);
// Chance out of 128 that penetration p beats armour a, before the roll's random offset.
i32 INT_PenetrationChance(i32 p, i32 a);
// Level of a less the share of it that the level of b takes away.
i32 INT_ReduceLevelBy(i32 a, i32 b);
struct Team;
// The rank byte and attrL of the team's leader; false without a team, a team kind or a
// leader.
bool INT_TeamLeaderRank(const Team* team, u8* rank, i32* leadership);
// The exposure code of the unit's team (0 Hidden .. 4 Exposed); 4 whenever the opposing
// side is played by the computer; -1 without a team.
i8 INT_TeamExposure(const AiUnit* unit);

// ===========================================================================
// Battle trace log
//
// "Combat.dbg" in the current folder. Recording writes one line per traced point;
// comparing reads the recorded trace back line by line, and the first line that
// differs is reported with its line number and the battle clock, so the first
// divergence of a replay shows.

enum : u16 {
  COMBAT_LOG_BEGIN = 0,
  COMBAT_LOG_MESSAGE = 1,  // carries the text left in g_combatLogLine
  COMBAT_LOG_END = 2,
  COMBAT_LOG_SHUT = 3,
};

constexpr u32 kCombatLogLineSize = 256;
// Longest recorded line that comparing reads, newline included.
constexpr u32 kCombatLogReadLength = 238;

extern char g_combatLogLine[kCombatLogLineSize];
extern std::FILE* g_combatLogFile;
extern u8 g_combatLogOn;       // 1 while the file is open for writing
extern u32 g_combatLogMask;    // a category other than 0 is traced only with a bit in here
extern i32 g_combatLogStart;   // not 0: nothing is traced before this battle clock
extern u8 g_combatLogRecord;   // 1 record (the start value), 0 compare
extern u8 g_combatLogOpened;   // opened in this run; cleared when shut
// Time spent writing, by the standard clock.
extern std::clock_t g_combatLogLastWrite;
extern std::clock_t g_combatLogTotalTime;
extern std::clock_t g_combatLogSinceWrite;
// Comparing: recorded lines read so far, and the first that differed (0 none) with the
// battle clock at that moment.
extern i32 g_combatLogLineNumber;
extern i32 g_combatLogMismatchLine;
extern i32 g_combatLogMismatchClock;

void COM_CombatLog(const char* sourcePath, i16 line, i32 category, u16 kind);
bool COM_OpenCombatLog();
bool COM_OpenCombatLogForCompare();
// Writes g_combatLogLine as one line while the log is on.
void COM_FlushCombatLog();
// 0 when the next recorded line equals g_combatLogLine.
i32 COM_CompareCombatLogLine();
void COM_CloseCombatLog();

// ===========================================================================
// Player and side utilities, scales (the pure helpers)

// Level 0..127 of a trait value, and back.
u32 INT_TraitToLevel(i32 v);
u32 INT_LevelToTrait(i32 level);
// Grade 0..10 of a value.
u32 INT_ValueToGrade(i32 v);
// 0..127: one draw.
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

// ===========================================================================
// Placeholders of later Parts

// Frees effect spot index (0..499) of g_effectSlots; other indices are ignored.
void Weap_ResetEffectSlot(i32 index);
// Lets the frame tick pump messages and draw during a long step (does nothing yet).
void INT_PumpDuringStep();
// A map tile's terrain changed: tells the layers that keep their own copy (nothing yet).
void INT_TileChanged(i32 tile, bool minedRemoved, u8 notify);
