// Message boxes and the modal dialog runner. A dialog is the controls of its library
// template held in memory; its procedure sees the messages a dialog window would get,
// and the player's presses come from the platform's dialog answers.
#include "front/front.h"

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

struct DialogRec {
  struct Item {
    i32 id;
    std::string kind;
    std::string text;
    bool enabled;
    i32 limit;  // 0: no limit set
  };
  const DialogTemplate* dialogTemplate = nullptr;
  std::vector<Item> items;
  std::string title;
  bool ended = false;
  i32 result = 0;
  HWindow parent = nullptr;
  sys::iptr lParam = 0;
};

namespace {

// A press that nobody ends the dialog with is given up on after this many answers.
constexpr int kMaxRounds = 32;

i32 g_modalDepth = 0;

const char* OrEmpty(const char* text) { return text ? text : ""; }

DialogRec::Item* FindItem(HDialog dialog, i32 id) {
  if (!dialog) return nullptr;
  for (DialogRec::Item& item : dialog->items)
    if (item.id == id) return &item;
  return nullptr;
}

bool IsButton(const char* kind) {
  return kind && (std::strcmp(kind, "button") == 0 || std::strcmp(kind, "defbutton") == 0);
}

int FirstButton(const DialogTemplate* dialogTemplate) {
  for (u32 i = 0; i < dialogTemplate->controlCount; ++i)
    if (IsButton(dialogTemplate->controls[i].kind)) return dialogTemplate->controls[i].id;
  return sys::id::Cancel;
}

void PutTypedText(DialogRec* dialog, const std::string& text) {
  for (DialogRec::Item& item : dialog->items) {
    if (item.kind != "edit") continue;
    item.text = text;
    if (item.limit > 0 && item.text.size() > static_cast<size_t>(item.limit))
      item.text.resize(static_cast<size_t>(item.limit));
    return;
  }
}

HWindow BoxOwner() { return App_GetMainWindow(); }

int CaptionedBox(u32 textId, u32 captionId, u32 flags) {
  return Dlg_MessageBox(BoxOwner(), OrEmpty(Res_GetString(textId)),
                        OrEmpty(Res_GetString(captionId)), flags);
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

void TrimBlanks(char* text) {
  size_t start = 0;
  while (IsBlank(text[start])) ++start;
  size_t end = std::strlen(text);
  while (end > start && IsBlank(text[end - 1])) --end;
  std::memmove(text, text + start, end - start);
  text[end - start] = '\0';
}

bool IsReservedDeviceName(const char* text) {
  // The device names stay reserved whatever extension follows them.
  std::string base(text, std::strcspn(text, "."));
  while (!base.empty() && IsBlank(base.back())) base.pop_back();
  for (char& c : base) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (base == "CON" || base == "PRN" || base == "AUX" || base == "NUL") return true;
  if (base.size() == 4 && (base.compare(0, 3, "COM") == 0 || base.compare(0, 3, "LPT") == 0))
    return base[3] >= '1' && base[3] <= '9';
  return false;
}

bool IsAcceptableFileName(const char* text) {
  if (!*text) return false;
  if (text[std::strspn(text, " \t.")] == '\0') return false;
  for (const char* p = text; *p; ++p)
    if (static_cast<unsigned char>(*p) < 0x20 || std::strchr("\\/:*?\"<>|", *p)) return false;
  return !IsReservedDeviceName(text);
}

}  // namespace

// ---------------------------------------------------------------------------
// Boxes

int Dlg_MessageBox(HWindow owner, const char* text, const char* caption, u32 flags) {
  // A box owned by a minimised window would stay out of sight.
  if (g_mainWindow && sys::is_minimized(g_mainWindow)) owner = nullptr;
  App_DisableScreenSaver();
  g_openDialogCaption = caption;
  int answer = sys::message_box(owner, text, caption, flags);
  g_openDialogCaption = nullptr;
  App_RestoreScreenSaver();
  return answer;
}

[[noreturn]] void Dlg_FatalErrorAndQuit(const char* text) {
  Err_Fatal(text);
  App_Shutdown();
  sys::exit_process(0);
}

bool Dlg_ConfirmQuit() {
  return CaptionedBox(30389, 30014, sys::mb::YesNo | sys::mb::IconQuestion) == sys::id::Yes;
}

void Dlg_WarningBox(const char* text) {
  Dlg_MessageBox(BoxOwner(), OrEmpty(text), OrEmpty(Res_GetString(30014)),
                 sys::mb::Ok | sys::mb::IconWarning);
}

int Dlg_InsertDiskOrQuit() {
  int answer = CaptionedBox(30024, 30008, sys::mb::OkCancel);
  if (answer == 0) App_Shutdown();  // no box could be shown: nobody can insert the disk
  return answer;
}

void Dlg_ShowDiskFull() { CaptionedBox(30020, 30008, sys::mb::Ok); }
void Dlg_ShowWriteProtected() { CaptionedBox(30021, 30008, sys::mb::Ok); }

bool Dlg_ValidateFileName(char* text, HDialog dialog) {
  TrimBlanks(text);
  if (IsAcceptableFileName(text)) return true;
  HWindow owner = dialog ? Dlg_GetParent(dialog) : BoxOwner();
  Dlg_MessageBox(owner, "That name cannot be used for a file.", OrEmpty(Res_GetString(30014)),
                 sys::mb::Ok | sys::mb::IconWarning);
  return false;
}

void Dlg_DisableSoundAndWarn(bool) {}

// ---------------------------------------------------------------------------
// Modal dialogs

int Dlg_RunModal(const ResourceLibrary* module, u32 templateId, HWindow owner, DialogProc proc,
                 sys::iptr flag) {
  const DialogTemplate* dialogTemplate = Res_FindDialog(module, templateId);
  if (!dialogTemplate || !proc) return -1;

  DialogRec dialog;
  dialog.dialogTemplate = dialogTemplate;
  dialog.title = OrEmpty(dialogTemplate->caption);
  for (u32 i = 0; i < dialogTemplate->controlCount; ++i) {
    const DialogControl& control = dialogTemplate->controls[i];
    dialog.items.push_back({control.id, OrEmpty(control.kind), OrEmpty(control.text), true, 0});
  }
  // Nested dialogs and dialogs over a minimised window have no owner to stay in front of.
  bool ownerUsable = g_modalDepth == 0 && !(owner && sys::is_minimized(owner));
  dialog.parent = ownerUsable ? owner : nullptr;
  dialog.lParam = flag;

  ++g_modalDepth;
  App_DisableScreenSaver();
  proc(&dialog, sys::msg::InitDialog, 0, flag);
  int fallback = FirstButton(dialogTemplate);
  for (int round = 0; round < kMaxRounds && !dialog.ended; ++round) {
    sys::DialogAnswer answer = sys::next_dialog_answer(static_cast<int>(templateId), fallback);
    if (answer.has_text) PutTypedText(&dialog, answer.text);
    if (answer.button == 0)
      proc(&dialog, sys::msg::SysCommand, sys::syscmd::Close, 0);
    else
      proc(&dialog, sys::msg::Command, static_cast<sys::uptr>(answer.button & 0xFFFF), 0);
  }
  if (!dialog.ended) {
    proc(&dialog, sys::msg::SysCommand, sys::syscmd::Close, 0);
    if (!dialog.ended) dialog.result = 0;
  }
  App_RestoreScreenSaver();
  --g_modalDepth;

  // The record dies here; nobody may keep pointing at it.
  if (g_openDialogWindow == &dialog) g_openDialogWindow = nullptr;
  if (g_frontDialogWindow == &dialog) g_frontDialogWindow = nullptr;
  return dialog.result;
}

void Dlg_EndDialog(HDialog dialog, i32 result) {
  if (!dialog) return;
  dialog->ended = true;
  dialog->result = result;
}

bool Dlg_HasItem(HDialog dialog, i32 id) { return FindItem(dialog, id) != nullptr; }

bool Dlg_EnableItem(HDialog dialog, i32 id, bool enable) {
  DialogRec::Item* item = FindItem(dialog, id);
  if (!item) return false;
  item->enabled = enable;
  return true;
}

void Dlg_SetItemText(HDialog dialog, i32 id, const char* text) {
  if (DialogRec::Item* item = FindItem(dialog, id)) item->text = OrEmpty(text);
}

i32 Dlg_GetItemText(HDialog dialog, i32 id, char* buffer, i32 size) {
  if (!buffer || size <= 0) return 0;
  buffer[0] = '\0';
  DialogRec::Item* item = FindItem(dialog, id);
  if (!item) return 0;
  size_t length = item->text.size();
  if (length > static_cast<size_t>(size - 1)) length = static_cast<size_t>(size - 1);
  std::memcpy(buffer, item->text.data(), length);
  buffer[length] = '\0';
  return static_cast<i32>(length);
}

void Dlg_LimitText(HDialog dialog, i32 id, i32 limit) {
  if (DialogRec::Item* item = FindItem(dialog, id)) item->limit = limit > 0 ? limit : 0;
}

void Dlg_SetTitle(HDialog dialog, const char* title) {
  if (dialog) dialog->title = OrEmpty(title);
}

HWindow Dlg_GetParent(HDialog dialog) { return dialog ? dialog->parent : nullptr; }

i32 Dlg_ModalDepth() { return g_modalDepth; }

void Dlg_CenterWindow(HDialog) {}

void Dlg_BringToFront(HDialog dialog) { g_openDialogWindow = dialog; }
