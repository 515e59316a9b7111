// Placeholders of the decisions and periodic rules the battle step runs on, until their
// modules exist. Each adds one line "hook <name> <operands>" to g_simHooks and to the
// trace, a unit record written as player:index, and does the least the step needs.
#include "sim/sim_local.h"

#include "platform/platform.h"

#include <charconv>
#include <cstdarg>
#include <cstdio>

u32 g_placeholderHandCode = SOL_ACT_REST;
// A small fixed duration, so that when an action falls due can be worked out by hand.
i32 g_placeholderHandDuration = 3;

namespace {

void Hook(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Hook(const char* format, ...) {
  va_list args;
  va_start(args, format);
  App_RecordCallV(g_simHooks, format, args);
  va_end(args);
}

constexpr i32 kLegDuration = 3;

}  // namespace

// Rests the record for 3 clock units (the hand record takes g_placeholderHandCode for
// g_placeholderHandDuration).
void SOL_SoldierThink(Soldier* soldier, i8 record) {
  if (!soldier) return;
  // Every due record comes here, several a soldier in one call: no formatting.
  if (g_keepCallLines || sys::trace_open()) {
    char line[48] = "hook SOL_SoldierThink ";
    char* at = line + 22;
    char* end = line + sizeof line - 1;
    at = std::to_chars(at, end, soldier->player).ptr;
    *at++ = ':';
    at = std::to_chars(at, end, soldier->index).ptr;
    *at++ = ' ';
    at = std::to_chars(at, end, record).ptr;
    *at = '\0';
    if (g_keepCallLines) {
      g_simHooks.append(line, static_cast<size_t>(at - line));
      g_simHooks += '\n';
    }
    sys::trace("%s", line);
  }
  SoldierAction& a = record == 0 ? soldier->legAction : soldier->handAction;
  a.code = record == 0 ? static_cast<u32>(SOL_ACT_REST) : g_placeholderHandCode;
  a.duration = record == 0 ? kLegDuration : g_placeholderHandDuration;
  a.targetTile = soldier->tile;
  a.targetSubElement = soldier->subElement;
  a.direction = static_cast<u8>(soldier->facing / 16);
  ++a.sequence;
}

// The team runs its given order as it stands: no decision of its own.
u8 TAI_TeamThink(Battle*, Team* team) {
  if (!team) return 0;
  Hook("hook TAI_TeamThink %d:%d", team->player, team->index);
  team->runOrder = team->givenOrder;
  team->currentActivity = team->givenOrder;
  return 0;
}

// Nothing changes yet; the battle goes on.
u8 COM_UpdateTeamsAndSoldiers(Battle*) {
  Hook("hook COM_UpdateTeamsAndSoldiers");
  return 1;
}

void COM_DriveSupportLive(Battle*, i8 side) { Hook("hook COM_DriveSupportLive %d", side); }
void COM_DriveSupportReplay(i8 side, Battle*) { Hook("hook COM_DriveSupportReplay %d", side); }
void COM_BreakDownVehiclesAtStart(Battle*) { Hook("hook COM_BreakDownVehiclesAtStart"); }

void COM_UpdateSuppression(Soldier* soldier, u8 takeTeamStress) {
  if (soldier)
    Hook("hook COM_UpdateSuppression %d:%d %u", soldier->player, soldier->index, takeTeamStress);
  else
    Hook("hook COM_UpdateSuppression - %u", takeTeamStress);
}
