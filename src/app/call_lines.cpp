// Call lines of the placeholders and bridges.
#include "app/app.h"

// Formats each call's text once, cut at 319 characters, then appends it with a newline to the
// caller's string while lines are kept and sends it to the trace while one is open.
bool g_keepCallLines = true;

bool App_CallLinesWanted() { return g_keepCallLines || sys::trace_open(); }

void App_RecordCallV(std::string& lines, const char* format, va_list args) {
  const bool tracing = sys::trace_open();
  if (!g_keepCallLines && !tracing) return;
  char text[320];
  std::vsnprintf(text, sizeof text, format, args);
  if (g_keepCallLines) {
    lines += text;
    lines += '\n';
  }
  if (tracing) sys::trace("%s", text);
}

void App_RecordCall(std::string& lines, const char* format, ...) {
  va_list args;
  va_start(args, format);
  App_RecordCallV(lines, format, args);
  va_end(args);
}
