// What a run driver sets and reads of the battle trace: its mode and the comparison's
// first difference.
#include "sim/sim_local.h"

// A new battle's trace: what an earlier comparison found says nothing about it.
void COM_SetCombatLogRecord(u8 record) {
  g_combatLogRecord = record ? 1 : 0;
  g_combatLogLineNumber = 0;
  g_combatLogMismatchLine = 0;
  g_combatLogMismatchClock = 0;
}

bool COM_CombatLogMismatch(i32* line, i32* clock) {
  if (line) *line = g_combatLogMismatchLine;
  if (clock) *clock = g_combatLogMismatchClock;
  return g_combatLogMismatchLine != 0;
}
