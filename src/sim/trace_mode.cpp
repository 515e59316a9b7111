// What a run driver sets and reads of the battle trace: its mode and the comparison's
// first difference.
#include "sim/sim_local.h"

void COM_SetCombatLogRecord(u8 record) { g_combatLogRecord = record ? 1 : 0; }

bool COM_CombatLogMismatch(i32* line, i32* clock) {
  if (line) *line = g_combatLogMismatchLine;
  if (clock) *clock = g_combatLogMismatchClock;
  return g_combatLogMismatchLine != 0;
}
