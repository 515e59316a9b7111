// The record of the calls that reach the layer from outside, and its events in the
// battle trace.
#include "ai/ai_local.h"

#include <cstdarg>
#include <cstdio>

std::string g_aiHooks;

void Ai_Hook(const char* format, ...) {
  va_list args;
  va_start(args, format);
  App_RecordCallV(g_aiHooks, format, args);
  va_end(args);
}

AiRef Ai_UnitRef(const AiUnit* unit) {
  AiRef r{};
  if (unit)
    std::snprintf(r.text, sizeof r.text, "u%u", unit->unitNumber);
  else
    std::snprintf(r.text, sizeof r.text, "-");
  return r;
}

AiRef Ai_GoalRef(const AiGoal* goal) {
  AiRef r{};
  if (goal)
    std::snprintf(r.text, sizeof r.text, "g%u", goal->type);
  else
    std::snprintf(r.text, sizeof r.text, "-");
  return r;
}

void Ai_Trace(const char* format, ...) {
  if (!g_aiSim.tracing || !g_aiSim.tracing() || !g_aiSim.traceLine) return;
  char line[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  g_aiSim.traceLine(line);
}
