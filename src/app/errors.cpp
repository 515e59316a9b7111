// Fatal errors, warnings, the assertion report and the plain-text logs in the Temp
// folder; also the version texts of the program and of the resource library.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/app_local.h"
#include "data/data.h"
#include "front/front.h"
#include "gfx/gfx.h"
#include "sound/sound.h"

#ifndef TQVM_VERSION
#define TQVM_VERSION "1.0.0.1"
#endif

u32 g_fatalErrorShown = 0;
u32 g_reportBoxUp = 0;
u32 g_clipboardEmptied = 0;
char g_gameVersionText[256];
char g_resourceVersionText[256];
char g_errorText[512];

namespace {

constexpr u32 kReportMessageLength = 95;

char g_reportHeader[512];
char g_reportMessage[kReportMessageLength + 1];
char g_reportClipText[1024];
char g_logPath[512];
char g_sourceName[256];
char g_sourceExtension[256];
i32 g_reportMode = 0;

// Report dialog (template 10000) and its controls.
constexpr u32 kReportDialog = 10000;
constexpr i32 kButtonQuit = 10001;
constexpr i32 kButtonContinue = 10002;
constexpr i32 kButtonCopy = 10003;
constexpr i32 kHeaderControl = 10005;
constexpr i32 kMessageControl = 10007;
constexpr i32 kButtonIgnore = 10008;

constexpr u32 kHeaderText = 30625;
constexpr u32 kClipboardText = 30626;
constexpr u32 kErrorCaption = 30628;
constexpr u32 kWarnWithArgText = 2067;

const char* OrEmpty(const char* text) { return text ? text : ""; }

// The replay error log is named after the battle's map and the second its sides were
// set up.
const char* ReplayMapName() { return Battle_GetMapName(g_battle); }
// The second at which the battle's sides were set up: the seed is the clock's milliseconds
// then (a replay's the recorded one); 0 without a battle.
i32 ReplaySetUpSeconds() { return g_battle ? static_cast<i32>(g_battle->seed / 1000) : 0; }

HWindow BoxOwner() { return App_IsMinimized() ? nullptr : App_GetMainWindow(); }

// Before the resource library is open (an allocation failing that early) asking for
// the caption would end the program on the missing text instead of showing the error.
const char* ErrorCaption() {
  return Res_GetModule() ? OrEmpty(Res_GetString(kErrorCaption)) : "Torvane Error";
}

// Name and extension of a source path as the report shows them: the folder is
// dropped, the extension keeps its dot.
void SplitSourcePath(const char* path) {
  path = OrEmpty(path);
  const char* name = path;
  for (const char* p = path; *p; ++p)
    if (*p == '\\' || *p == '/' || *p == ':') name = p + 1;
  const char* dot = std::strrchr(name, '.');
  size_t nameLength = dot ? static_cast<size_t>(dot - name) : std::strlen(name);
  if (nameLength >= sizeof g_sourceName) nameLength = sizeof g_sourceName - 1;
  std::memcpy(g_sourceName, name, nameLength);
  g_sourceName[nameLength] = '\0';
  std::snprintf(g_sourceExtension, sizeof g_sourceExtension, "%s", dot ? dot : "");
}

// Text 30625 with name, extension and line; with the version when asked.
void FormatHeader(char* header, size_t size, const char* sourcePath, i32 line, bool withVersion) {
  SplitSourcePath(sourcePath);
  Res_FormatText(header, size, Res_GetString(kHeaderText), "%s%s%d", g_sourceName,
                 g_sourceExtension, static_cast<int>(line));
  if (withVersion) {
    size_t used = std::strlen(header);
    std::snprintf(header + used, size - used, " VER: %s", App_GetGameVersionText());
  }
}

void AppendLogLine(const char* logName, const char* text, const char* sourcePath, i32 line,
                   bool withVersion) {
  const char* folder = g_logVolume ? File_GetVolumePath(*g_logVolume) : nullptr;
  if (!folder) return;
  std::snprintf(g_logPath, sizeof g_logPath, "%s%s", folder, logName);
  std::FILE* file = sys::open_file(g_logPath, "a+");
  if (!file) return;
  char header[512];
  FormatHeader(header, sizeof header, sourcePath, line, withVersion);
  std::fprintf(file, "%s: %s\n", header, OrEmpty(text));
  std::fclose(file);
}

// Puts the report on the clipboard; false only when its block could not be made.
bool CopyReportToClipboard() {
  if (!sys::clipboard_open()) return true;
  if (!g_clipboardEmptied) {
    sys::clipboard_empty();
    g_clipboardEmptied = 1;
  }
  Res_FormatText(g_reportClipText, sizeof g_reportClipText, Res_GetString(kClipboardText), "%s%s",
                 g_reportMessage, g_reportHeader);
  size_t length = std::strlen(g_reportClipText);
  char* block = static_cast<char*>(std::calloc(length + 1, 1));
  if (!block) {
    sys::clipboard_close();
    Dlg_MessageBox(BoxOwner(), "Could not allocate heap memory.", "Torvane Error",
                   sys::mb::IconError);
    return false;
  }
  std::memcpy(block, g_reportClipText, length);
  sys::clipboard_set_text(block);
  std::free(block);
  sys::clipboard_close();
  return true;
}

// Four numbers "a.b.c.d" as the two words of the two halves of a file version.
bool FormatVersion(const char* version, char* text) {
  text[0] = '\0';
  unsigned parts[4];
  if (!version ||
      std::sscanf(version, "%u.%u.%u.%u", &parts[0], &parts[1], &parts[2], &parts[3]) != 4)
    return false;
  std::snprintf(text, 256, "%d.%d.%d.%d", static_cast<int>(parts[0] & 0xFFFF),
                static_cast<int>(parts[1] & 0xFFFF), static_cast<int>(parts[2] & 0xFFFF),
                static_cast<int>(parts[3] & 0xFFFF));
  return true;
}

}  // namespace

void Err_Fatal(const char* text) {
  if (g_fatalErrorShown) return;
  g_reportBoxUp = 1;
  qdReleaseAllPorts();
  dd_OnFatalError();
  Snd_PostStop();
  HWindow owner = BoxOwner();
  u32 flags = sys::mb::IconError | sys::mb::SetForeground;
  if (!owner) flags |= sys::mb::TaskModal;
  Dlg_MessageBox(owner, OrEmpty(text), ErrorCaption(), flags);
  g_fatalErrorShown = 1;
  App_Shutdown();
}

void Err_Warning(const char* text) {
  if (g_fatalErrorShown) return;
  g_reportBoxUp = 1;
  HWindow owner = BoxOwner();
  Snd_PostStop();
  u32 flags = sys::mb::IconWarning | sys::mb::SetForeground;
  if (!owner) flags |= sys::mb::TaskModal;
  Dlg_MessageBox(owner, OrEmpty(text), ErrorCaption(), flags);
  g_reportBoxUp = 0;
  Snd_PostResume();
}

void Err_Warn(const char* text) { Err_Warning(text); }

void Err_WarnWithArg(const char* text) {
  // The text may itself have been formatted into the shared buffer.
  char value[sizeof g_errorText];
  std::snprintf(value, sizeof value, "%s", OrEmpty(text));
  Res_FormatText(g_errorText, sizeof g_errorText, Res_GetString(kWarnWithArgText), "%s", value);
  Err_Warning(g_errorText);
}

int Err_Assert(const char* text, const char* sourcePath, i32 line, i32 mode) {
  if (g_fatalErrorShown || g_reportBoxUp) return 2;
  g_reportBoxUp = 1;
  qdReleaseAllPorts();
  Snd_PostStop();

  FormatHeader(g_reportHeader, sizeof g_reportHeader, sourcePath, line, true);
  Str_CopyN(g_reportMessage, OrEmpty(text), kReportMessageLength);
  g_reportMode = mode;

  int result = Dlg_RunModal(Res_GetModule(), kReportDialog, App_GetMainWindow(),
                            Err_ReportDialogProc, g_reportMode);
  if (result == 1) {
    g_fatalErrorShown = 1;
    App_Shutdown();
    return result;
  }
  if (result == 4 && !(g_battle && g_battle->replaying) && DebriefScreen::SaveGame()) {
    g_fatalErrorShown = 1;
    App_Shutdown();
    return result;
  }
  Snd_PostResume();
  g_reportBoxUp = 0;
  g_openDialogWindow = nullptr;
  return result;
}

sys::iptr Err_ReportDialogProc(HDialog dialog, u32 message, sys::uptr wparam, sys::iptr) {
  switch (message) {
    case sys::msg::InitDialog: {
      Dlg_BringToFront(dialog);
      // Quit and Continue stay usable whatever the mode: without them the player
      // could not leave the report.
      bool quit = Dlg_EnableItem(dialog, kButtonQuit, true);
      bool proceed = Dlg_EnableItem(dialog, kButtonContinue, true);
      if (!quit || !proceed) {
        Dlg_EndDialog(dialog, -1);
        return 0;
      }
      Dlg_SetItemText(dialog, kHeaderControl, g_reportHeader);
      Dlg_SetItemText(dialog, kMessageControl, g_reportMessage);
      Dlg_CenterWindow(dialog);
      return 1;
    }
    case sys::msg::Command:
      switch (static_cast<i32>(sys::low_word(wparam))) {
        case kButtonQuit:
          Dlg_EndDialog(dialog, 1);
          return 1;
        case kButtonContinue:
          Dlg_EndDialog(dialog, 2);
          return 1;
        case kButtonIgnore:
          Dlg_EndDialog(dialog, 3);
          return 1;
        case kButtonCopy:
          if (CopyReportToClipboard()) Dlg_EndDialog(dialog, 4);
          return 1;
      }
      return 0;
    case sys::msg::SysCommand:
      if ((wparam & 0xFFF0) == sys::syscmd::Close) {
        Dlg_EndDialog(dialog, 0);
        return 1;
      }
      return 0;
  }
  return 0;
}

void Log_Message(const char* text, const char* sourcePath, i32 line) {
  AppendLogLine("GenericMessage.txt", text, sourcePath, line, true);
}

void Log_ResupplyMessage(const char* text, const char* sourcePath, i32 line) {
  AppendLogLine("ResupplyMessage.txt", text, sourcePath, line, false);
}

void Log_ReplayError(const char* text, const char* sourcePath, i32 line) {
  char logName[128];
  std::snprintf(logName, sizeof logName, "Replay_%sErrors%d.txt", ReplayMapName(),
                ReplaySetUpSeconds());
  AppendLogLine(logName, text, sourcePath, line, true);
}

void Log_DeleteGenericMessages() {
  const char* folder = g_logVolume ? File_GetVolumePath(*g_logVolume) : nullptr;
  if (!folder) return;
  std::snprintf(g_logPath, sizeof g_logPath, "%sGenericMessage.txt", folder);
  sys::remove_file(g_logPath);
}

char* Res_DupString(u32 id) {
  // Through a buffer of the size every resource text fits in.
  char buffer[512];
  Str_CopyN(buffer, OrEmpty(Res_GetString(id)), sizeof buffer - 1);
  size_t size = std::strlen(buffer) + 1;
  char* copy = static_cast<char*>(std::malloc(size));
  if (!copy) {
    App_OnOutOfMemory();
    return nullptr;
  }
  std::memcpy(copy, buffer, size);
  return copy;
}

bool App_GetModuleVersionText(HModule module, char* text) {
  if (!module || module == App_GetModule()) return FormatVersion(TQVM_VERSION, text);
  return FormatVersion(Res_LibraryVersion(static_cast<const ResourceLibrary*>(module)), text);
}

const char* App_GetGameVersionText() {
  App_GetModuleVersionText(nullptr, g_gameVersionText);
  return g_gameVersionText;
}

const char* App_GetResourceVersionText() {
  App_GetModuleVersionText(Res_GetModule(), g_resourceVersionText);
  return g_resourceVersionText;
}
