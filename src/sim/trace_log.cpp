// Battle trace log: "Combat.dbg", recorded or compared line by line.
#include "sim/sim_local.h"

#include <cstdarg>
#include <cstring>

char g_combatLogLine[kCombatLogLineSize];
std::FILE* g_combatLogFile = nullptr;
u8 g_combatLogOn = 0;
u32 g_combatLogMask = 0;
i32 g_combatLogStart = 0;
u8 g_combatLogRecord = 1;
u8 g_combatLogOpened = 0;
u8 g_combatLogTracing = 0;
std::clock_t g_combatLogLastWrite = 0;
std::clock_t g_combatLogTotalTime = 0;
std::clock_t g_combatLogSinceWrite = 0;
i32 g_combatLogLineNumber = 0;
i32 g_combatLogMismatchLine = 0;
i32 g_combatLogMismatchClock = 0;

namespace {

const char kCombatLogName[] = "Combat.dbg";

// The file name of a source path, cut to six characters. Both separators count:
// callers pass __FILE__, which has forward slashes here.
void ShortSourceName(const char* sourcePath, char* name) {
  const char* start = sourcePath ? sourcePath : "";
  for (const char* c = start; *c; ++c)
    if (*c == '\\' || *c == '/') start = c + 1;
  Str_CopyN(name, start, 6);
}

void ReportMismatch(const char* recorded) {
  g_combatLogMismatchLine = g_combatLogLineNumber;
  g_combatLogMismatchClock = g_battleClock;
  std::snprintf(g_errorText, sizeof g_errorText,
                "Combat.dbg differs at line %d, clock %d: recorded \"%s\", now \"%s\".",
                g_combatLogMismatchLine, g_combatLogMismatchClock, recorded, g_combatLogLine);
  Log_Message(g_errorText, __FILE__, __LINE__);
}

}  // namespace

bool COM_OpenCombatLog() {
  g_combatLogFile = sys::open_file(kCombatLogName, "w+");
  if (!g_combatLogFile) return false;
  g_combatLogOn = 1;
  return true;
}

bool COM_OpenCombatLogForCompare() {
  // A new comparison: a mismatch of an earlier one says nothing about this one.
  g_combatLogLineNumber = 0;
  g_combatLogMismatchLine = 0;
  g_combatLogMismatchClock = 0;
  g_combatLogFile = sys::open_file(kCombatLogName, "r");
  return g_combatLogFile != nullptr;
}

void COM_FlushCombatLog() {
  // While comparing, a line written as it stands is checked like every traced line, or
  // the recorded trace would run ahead of the replay's from the first one.
  if (!g_combatLogRecord && g_combatLogOpened && g_combatLogFile) {
    COM_CompareCombatLogLine();
    return;
  }
  if (g_combatLogOn != 1 || !g_combatLogFile) return;
  std::clock_t start = std::clock();
  g_combatLogSinceWrite = start - g_combatLogLastWrite;
  std::fprintf(g_combatLogFile, "%s\n", g_combatLogLine);
  std::fflush(g_combatLogFile);
  g_combatLogLastWrite = std::clock();
  g_combatLogTotalTime += g_combatLogLastWrite - start;
}

i32 COM_CompareCombatLogLine() {
  char recorded[kCombatLogReadLength + 1] = "";
  bool read = g_combatLogFile && std::fgets(recorded, sizeof recorded, g_combatLogFile);
  ++g_combatLogLineNumber;
  i32 result;
  if (read) {
    // Cut the newline, and a carriage return before it from a trace made on Windows.
    size_t length = std::strlen(recorded);
    if (length > 0 && recorded[length - 1] == '\n') recorded[--length] = '\0';
    if (length > 0 && recorded[length - 1] == '\r') recorded[--length] = '\0';
    result = std::strcmp(recorded, g_combatLogLine);
  } else {
    recorded[0] = '\0';
    result = 1;  // the recorded trace has ended: this line differs from nothing
  }
  if (result != 0 && g_combatLogMismatchLine == 0) ReportMismatch(recorded);
  return result;
}

void COM_CloseCombatLog() {
  if (g_combatLogFile) std::fclose(g_combatLogFile);
  g_combatLogFile = nullptr;
  g_combatLogOn = 0;
}

void COM_CombatLog(const char* sourcePath, i16 line, i32 category, u16 kind) {
  if (kind == COMBAT_LOG_SHUT) {
    COM_CloseCombatLog();
    g_combatLogOpened = 0;
    return;
  }
  if (category != 0 && (static_cast<u32>(category) & g_combatLogMask) == 0) return;
  if (g_combatLogStart != 0 && g_combatLogStart > g_battleClock) return;

  char name[8];
  ShortSourceName(sourcePath, name);
  long seed = Rand_GetSeed();
  switch (kind) {
    case COMBAT_LOG_BEGIN:
      std::snprintf(g_combatLogLine, sizeof g_combatLogLine, "B: %s, %d, %ld", name, line, seed);
      break;
    case COMBAT_LOG_MESSAGE: {
      char text[kCombatLogLineSize];
      Str_CopyN(text, g_combatLogLine, sizeof text - 1);
      // "M: %s, %d, %ld, %s", the text appended by hand so that a long one is cut cleanly.
      int head = std::snprintf(g_combatLogLine, sizeof g_combatLogLine, "M: %s, %d, %ld, ", name,
                               line, seed);
      Str_CopyN(g_combatLogLine + head, text, sizeof g_combatLogLine - 1 - head);
      break;
    }
    case COMBAT_LOG_END:
      std::snprintf(g_combatLogLine, sizeof g_combatLogLine, "E: %s, %d, %ld", name, line, seed);
      break;
    default:
      return;
  }

  if (g_combatLogRecord) {
    if (!g_combatLogFile && !g_combatLogOpened) {
      COM_OpenCombatLog();
      g_combatLogOpened = 1;
    }
    u8 wasOn = g_combatLogOn;
    g_combatLogOn = 1;
    COM_FlushCombatLog();
    g_combatLogOn = wasOn;
  } else {
    if (!g_combatLogFile && !g_combatLogOpened) {
      COM_OpenCombatLogForCompare();
      g_combatLogOpened = 1;
    }
    COM_CompareCombatLogLine();
  }
}

void COM_TraceMessage(const char* sourcePath, i16 line, const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vsnprintf(g_combatLogLine, sizeof g_combatLogLine, format, args);
  va_end(args);
  COM_CombatLog(sourcePath, line, 0, COMBAT_LOG_MESSAGE);
}

void COM_TraceText(const char* sourcePath, i16 line, const char* text) {
  if (!g_combatLogTracing || !text) return;
  COM_TraceMessage(sourcePath, line, "%s", text);
}
