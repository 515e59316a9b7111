// Message boxes and the modal loop of the dialogs: the procedure sees the messages a
// dialog window would get, the player's keys and clicks reach its controls while the main
// window keeps painting, and the headless script's dialog answers press its buttons.
#include "front/dialogs.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// A press that nobody ends the dialog with is given up on after this many answers.
constexpr int kMaxRounds = 32;
// How long the loop waits for input before it looks at its picture controls again.
constexpr u32 kRedrawMs = 30;

i32 g_modalDepth = 0;

const char* OrEmpty(const char* text) { return text ? text : ""; }

bool IsButton(const char* kind) {
  return kind && (std::strcmp(kind, "button") == 0 || std::strcmp(kind, "defbutton") == 0);
}

int FirstButton(const DialogTemplate* dialogTemplate) {
  for (u32 i = 0; i < dialogTemplate->controlCount; ++i)
    if (IsButton(dialogTemplate->controls[i].kind)) return dialogTemplate->controls[i].id;
  return sys::id::Cancel;
}

void PutTypedText(DialogRec* dialog, const std::string& text) {
  for (DlgControl& c : dialog->controls) {
    if (c.kind != DlgKind::Edit) continue;
    c.text = text;
    if (c.limit > 0 && c.text.size() > static_cast<size_t>(c.limit))
      c.text.resize(static_cast<size_t>(c.limit));
    c.caret = static_cast<i32>(c.text.size());
    dialog->dirty = true;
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

namespace {

constexpr u32 kSoundAlertDialog = 274;
constexpr i32 kDontShowAgain = 1038;

sys::iptr SoundAlertProc(HDialog dialog, u32 message, sys::uptr wparam, sys::iptr) {
  switch (message) {
    case sys::msg::InitDialog:
      Dlg_CheckButton(dialog, kDontShowAgain, Settings_Get(SETTING_SHOW_DS_ALERT) == 0);
      return 1;
    case sys::msg::Command:
      if (sys::low_word(wparam) == sys::id::Ok) {
        Settings_Set(SETTING_SHOW_DS_ALERT, Dlg_IsButtonChecked(dialog, kDontShowAgain) ? 0 : 1);
        Dlg_EndDialog(dialog, 1);
        return 1;
      }
      if (sys::low_word(wparam) == sys::id::Cancel) {
        Dlg_EndDialog(dialog, 0);
        return 1;
      }
      return 0;
  }
  return 0;
}

}  // namespace

void Dlg_DisableSoundAndWarn(bool atStartup) {
  Settings_Set(SETTING_PLAY_SOUNDS, 0);
  Settings_Set(SETTING_PLAY_MUSIC, 0);
  Settings_Set(SETTING_PLAY_VIDEOS, 0);
  if (!Settings_Get(SETTING_SHOW_DS_ALERT)) return;
  Dlg_RunModal(Res_GetModule(), kSoundAlertDialog, atStartup ? nullptr : App_GetMainWindow(),
               SoundAlertProc, 0);
}


// ---------------------------------------------------------------------------
// Modal dialogs

namespace {

bool IsKeyInput(u32 message) {
  return message >= sys::msg::KeyFirst && message <= sys::msg::KeyLast;
}
bool IsMouseInput(u32 message) {
  return message >= sys::msg::MouseFirst && message <= sys::msg::MouseLast;
}

void Press(DialogRec* dialog, int button) {
  dialog->lastCommand = button;
  if (button == 0)
    Dlg_Send(dialog, sys::msg::SysCommand, sys::syscmd::Close, 0);
  else
    Dlg_Send(dialog, sys::msg::Command, static_cast<sys::uptr>(button & 0xFFFF), 0);
}

// A message taken while the dialog is up: input goes to the dialog, the main window's
// close to the dialog's own close, everything else (paint, activation) to its window.
void Route(DialogRec* dialog, const sys::Message& m) {
  if (IsKeyInput(m.message) || IsMouseInput(m.message)) {
    if (m.message == sys::msg::KeyDown || m.message == sys::msg::SysKeyDown)
      sys::translate_message(m);
    Dlg_HandleInput(dialog, m.message, m.wparam, m.lparam);
    return;
  }
  if (m.message == sys::msg::SysCommand && m.wparam == sys::syscmd::Close) {
    dialog->lastCommand = 0;
    Dlg_Send(dialog, sys::msg::SysCommand, sys::syscmd::Close, 0);
    return;
  }
  sys::dispatch_message(m);
  if (m.message == sys::msg::Paint) dialog->dirty = true;
}

bool PicturesChanged(DialogRec* dialog) {
  bool changed = false;
  for (DialogRec* rec : {dialog, Dlg_InputTarget(dialog)})
    for (DlgControl& c : rec->controls)
      if (c.picture) {
        std::lock_guard<std::mutex> guard(c.picture->lock);
        changed = changed || c.picture->changed;
      }
  return changed;
}

// Runs the dialog until its procedure ends it. Script answers (of `answerId`) come first;
// then the player's input; a headless run with no input left presses `fallback`.
void RunLoop(DialogRec* dialog, int answerId, int fallback) {
  int rounds = 0;
  bool byInput = false;
  while (!dialog->ended) {
    Dlg_DeliverPosted(dialog);
    if (dialog->ended) break;
    if (dialog->dirty || PicturesChanged(dialog)) Dlg_Draw(dialog);
    if (sys::dialog_answer_waiting(answerId)) {
      if (rounds++ >= kMaxRounds) break;
      sys::DialogAnswer answer = sys::next_dialog_answer(answerId, fallback);
      if (answer.has_text) PutTypedText(Dlg_InputTarget(dialog), answer.text);
      Press(dialog, answer.button);
      byInput = false;
      continue;
    }
    sys::Message m;
    if (sys::peek_message(&m)) {
      if (m.message == sys::msg::Quit) {
        sys::post_quit_message(static_cast<int>(m.wparam));  // for the loop outside
        break;
      }
      Route(dialog, m);
      byInput = true;
      continue;
    }
    if (!sys::script_has_timed_lines()) {
      if (rounds++ >= kMaxRounds) break;
      Press(dialog, sys::next_dialog_answer(answerId, fallback).button);
      byInput = false;
      continue;
    }
    sys::wait_message_until(sys::millis() + kRedrawMs);
  }
  if (!dialog->ended) {
    dialog->lastCommand = 0;
    Dlg_Send(dialog, sys::msg::SysCommand, sys::syscmd::Close, 0);
    if (!dialog->ended) dialog->result = 0;
  }
  // A dialog the player ended gets the line a script answer gets.
  if (byInput)
    sys::trace("dialog id=%d button=%d", answerId, dialog->lastCommand < 0 ? 0 : dialog->lastCommand);
}

// Puts the page back to the screen and lets the main window paint it again.
void TakeDown(DialogRec* dialog) {
  Dlg_RestoreUnder(dialog);
  if (g_mainWindow) sys::invalidate_rect(g_mainWindow, nullptr);
  // The record dies here; nobody may keep pointing at it.
  for (DialogRec* rec : {dialog, Dlg_InputTarget(dialog)}) {
    if (g_openDialogWindow == rec) g_openDialogWindow = nullptr;
    if (g_frontDialogWindow == rec) g_frontDialogWindow = nullptr;
  }
  for (auto& page : dialog->pages) {
    if (g_openDialogWindow == page.get()) g_openDialogWindow = nullptr;
    if (g_frontDialogWindow == page.get()) g_frontDialogWindow = nullptr;
  }
}

HWindow UsableOwner(HWindow owner) {
  // Nested dialogs and dialogs over a minimised window have no owner to stay in front of.
  const bool ownerUsable = g_modalDepth == 0 && !(owner && sys::is_minimized(owner));
  return ownerUsable ? owner : nullptr;
}

// The first control that takes the focus, as the dialog manager gives it at the start.
void FocusFirst(DialogRec* dialog) {
  if (dialog->focusRec) return;
  DialogRec* page = Dlg_InputTarget(dialog);
  for (DialogRec* rec : {page, dialog})
    for (i32 i = 0; i < static_cast<i32>(rec->controls.size()); ++i) {
      const DlgControl& c = rec->controls[i];
      if (!c.enabled || c.kind == DlgKind::Static || c.kind == DlgKind::Group ||
          c.kind == DlgKind::Picture)
        continue;
      if (c.kind == DlgKind::Radio && !c.checked) continue;
      dialog->focusRec = rec;
      dialog->focus = i;
      if (rec->controls[i].kind == DlgKind::Edit && !rec->controls[i].text.empty())
        rec->controls[i].allSelected = true;
      return;
    }
}

}  // namespace

int Dlg_RunModal(const ResourceLibrary* module, u32 templateId, HWindow owner, DialogProc proc,
                 sys::iptr flag) {
  const DialogTemplate* dialogTemplate = Res_FindDialog(module, templateId);
  if (!dialogTemplate || !proc) return -1;

  DialogRec dialog;
  if (!Dlg_Build(&dialog, dialogTemplate)) return -1;
  Dlg_PlaceCentred(&dialog);
  dialog.proc = proc;
  dialog.parent = UsableOwner(owner);
  dialog.lParam = flag;

  ++g_modalDepth;
  App_DisableScreenSaver();
  Dlg_Send(&dialog, sys::msg::InitDialog, 0, flag);
  if (!dialog.ended) {
    FocusFirst(&dialog);
    RunLoop(&dialog, static_cast<int>(templateId), FirstButton(dialogTemplate));
  }
  TakeDown(&dialog);
  App_RestoreScreenSaver();
  --g_modalDepth;
  return dialog.result;
}

void Dlg_EndDialog(HDialog dialog, i32 result) {
  if (!dialog) return;
  dialog->ended = true;
  dialog->result = result;
}

HWindow Dlg_GetParent(HDialog dialog) { return dialog ? dialog->parent : nullptr; }

HDialog Dlg_GetSheet(HDialog page) { return page ? page->sheet : nullptr; }

i32 Dlg_ModalDepth() { return g_modalDepth; }

void Dlg_CenterWindow(HDialog dialog) {
  if (!dialog) return;
  // The parent of every dialog is the full-screen main window (or none: the desktop),
  // so centred on the parent is centred on the screen. A page moves with its sheet.
  if (dialog->sheet) return;
  Dlg_PlaceCentred(dialog);
}

void Dlg_BringToFront(HDialog dialog) { g_openDialogWindow = dialog; }

// ---------------------------------------------------------------------------
// Property sheets

namespace {

// Around the pages: a margin, the row of tabs above them and the OK and Cancel buttons
// below, in dialog units like the templates.
constexpr i32 kSheetMargin = 4, kSheetTabRows = 12, kSheetButtonRow = 14, kSheetButton = 50;

sys::iptr SheetProc(HDialog sheet, u32 message, sys::uptr wparam, sys::iptr) {
  auto notifyAll = [&](i32 code) {
    for (auto& page : sheet->pages) {
      DlgNotify notify{page.get(), 0, code, -1};
      Dlg_Send(page.get(), DLG_NOTIFY_MESSAGE, 0, reinterpret_cast<sys::iptr>(&notify));
    }
  };
  if (message == sys::msg::Command && sys::low_word(wparam) == sys::id::Ok) {
    if (DialogRec* page = Dlg_InputTarget(sheet); page != sheet) {
      DlgNotify notify{page, 0, PSN_KILLACTIVE_NOTIFY, -1};
      Dlg_Send(page, DLG_NOTIFY_MESSAGE, 0, reinterpret_cast<sys::iptr>(&notify));
    }
    notifyAll(PSN_APPLY_NOTIFY);
    Dlg_EndDialog(sheet, 1);
    return 1;
  }
  if ((message == sys::msg::Command && sys::low_word(wparam) == sys::id::Cancel) ||
      (message == sys::msg::SysCommand && wparam == sys::syscmd::Close)) {
    notifyAll(PSN_RESET_NOTIFY);
    Dlg_EndDialog(sheet, 0);
    return 1;
  }
  return 0;
}

DlgControl SheetControl(DlgKind kind, i32 id, const char* text, const sys::Rect& rect) {
  DlgControl c;
  c.kind = kind;
  c.id = id;
  c.text = text;
  c.rect = rect;
  return c;
}

}  // namespace

int Dlg_RunPropertySheet(const ResourceLibrary* module, HWindow owner, const char* caption,
                         const DlgPage* pages, i32 count, i32 startPage) {
  if (!pages || count <= 0) return -1;
  DialogRec sheet;
  sheet.title = OrEmpty(caption);
  sheet.proc = SheetProc;
  sheet.parent = UsableOwner(owner);
  i32 unitX = 0, unitY = 0;
  Dlg_Units(&unitX, &unitY);
  const i32 margin = kSheetMargin * unitX / 4;
  const i32 tabs = kSheetTabRows * unitY / 8;
  i32 width = 0, height = 0;
  for (i32 i = 0; i < count; ++i) {
    const DialogTemplate* t = Res_FindDialog(module, pages[i].templateId);
    if (!t || !pages[i].proc) return -1;
    auto page = std::make_unique<DialogRec>();
    if (!Dlg_Build(page.get(), t)) return -1;
    page->proc = pages[i].proc;
    page->sheet = &sheet;
    page->parent = nullptr;
    if (pages[i].title) page->title = pages[i].title;
    const i32 w = page->frame.right - page->frame.left - 2 * kDlgBorder;
    const i32 h = page->frame.bottom - page->frame.top - 2 * kDlgBorder - Dlg_CaptionHeight();
    // A page's frame is its area within the sheet's client.
    page->frame = {margin, margin + tabs, margin + w, margin + tabs + h};
    width = std::max(width, w);
    height = std::max(height, h);
    sheet.pages.push_back(std::move(page));
  }
  for (auto& page : sheet.pages)  // every page as large as the largest
    page->frame = {margin, margin + tabs, margin + width, margin + tabs + height};
  const i32 buttonHeight = kSheetButtonRow * unitY / 8, buttonWidth = kSheetButton * unitX / 4;
  const i32 clientWidth = width + 2 * margin;
  const i32 buttonsTop = margin + tabs + height + margin;
  const i32 clientHeight = buttonsTop + buttonHeight + margin;
  sheet.controls.push_back(SheetControl(DlgKind::Tabs, -1, "", {margin, margin, margin + width, margin + tabs}));
  DlgControl ok = SheetControl(DlgKind::Button, sys::id::Ok, "OK",
                               {clientWidth - margin - 2 * buttonWidth - margin, buttonsTop,
                                clientWidth - margin - buttonWidth - margin, buttonsTop + buttonHeight});
  ok.isDefault = true;
  sheet.controls.push_back(std::move(ok));
  sheet.controls.push_back(SheetControl(DlgKind::Button, sys::id::Cancel, "Cancel",
                                        {clientWidth - margin - buttonWidth, buttonsTop,
                                         clientWidth - margin, buttonsTop + buttonHeight}));
  sheet.frame = {0, 0, clientWidth + 2 * kDlgBorder,
                 clientHeight + Dlg_CaptionHeight() + 2 * kDlgBorder};
  Dlg_PlaceCentred(&sheet);

  ++g_modalDepth;
  for (auto& page : sheet.pages) Dlg_Send(page.get(), sys::msg::InitDialog, 0, 0);
  const i32 start = startPage >= 0 && startPage < count ? startPage : 0;
  sheet.current = start;
  {
    DialogRec* page = sheet.pages[start].get();
    DlgNotify notify{page, 0, PSN_SETACTIVE_NOTIFY, -1};
    Dlg_Send(page, DLG_NOTIFY_MESSAGE, 0, reinterpret_cast<sys::iptr>(&notify));
  }
  if (!sheet.ended) {
    FocusFirst(&sheet);
    RunLoop(&sheet, static_cast<int>(pages[start].templateId), sys::id::Ok);
  }
  for (i32 i = 0; i < count; ++i)
    if (pages[i].onRelease) pages[i].onRelease(sheet.pages[i].get());
  TakeDown(&sheet);
  --g_modalDepth;
  return sheet.result;
}

// ---------------------------------------------------------------------------
// Test seam

HDialog Dlg_TestOpen(const ResourceLibrary* module, u32 templateId, DialogProc proc,
                     sys::iptr flag) {
  const DialogTemplate* dialogTemplate = Res_FindDialog(module, templateId);
  if (!dialogTemplate) return nullptr;
  auto* dialog = new DialogRec;
  if (!Dlg_Build(dialog, dialogTemplate)) {
    delete dialog;
    return nullptr;
  }
  Dlg_PlaceCentred(dialog);
  dialog->proc = proc;
  dialog->lParam = flag;
  Dlg_Send(dialog, sys::msg::InitDialog, 0, flag);
  FocusFirst(dialog);
  return dialog;
}

void Dlg_TestClose(HDialog dialog) { delete dialog; }
