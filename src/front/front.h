// Front-end screens and dialogs: the screen-mode manager, the GameState, message boxes
// and the modal dialogs of the resource library, as the application frame calls them.
#pragma once

#include "app/app.h"

#include <string>

// GameState: the game set-up and session object, as far as the frame and the simulation
// read it.
// Pairs of per-side options hold side 0 from the "O" setting and side 1 from the "P" one.
struct GameState {
  u8 localSide;
  u8 localPlayer;
  u8 playerSide[10];  // side of each player in a two-player network game
  u32 networkGame;
  u32 gameKind;
  u8 replay;
  u8 offline;
  u8 zoomedView;
  u8 battleRealTime;
  char playerName[64];  // terminated
  u8 drawKIA;
  u8 endDeath;
  u8 endTimer;
  i32 timerValue;
  u8 endSuddenDeath;
  u8 endSuddenDeathWarning;
  i32 difficulty;
  i32 strength[2];
  u8 obeyOrders[2];
  u8 fear[2];
  u32 seeEnemy[2];
  u32 fullInfo[2];
  u8 initiative[2];
  u8 soldierMonitor;
  u8 endBattleMorale;
  u8 endCampaignMorale;
  u8 sideByComputer[2];  // 1 when the side is left to the computer
  char scenarioFile[260];  // the battle's scenario file, recorded at battle start
};
GameState* GameState_InitFromSettings(GameState* gameState);

// Screens
extern u32 g_screenMode;
void Screen_Init();
void Screen_InitWindowRects();
void Screen_GoToMode(u32 mode);
void Screen_EnterFirstMode();
// The pre-battle movie's clip and the mode after it; the times the flow was moved on.
extern i32 g_movieAfterMode;
extern i32 g_battleMovie;
extern u32 g_enterFirstModeCount;
void Screen_RunPendingMode();
void Screen_IdleTick();
u32 Screen_GetMode();
void Screen_RouteKey(const InputEvent* event);
void Screen_RouteMouse(const InputEvent* event);
void Screen_OnPaint();
void Screen_Redraw(i32 clearFirst);
void Screen_RestoreWindow();
void Screen_DeleteAll();
// The menu screens' 800 x 600 page, drawn off screen; the page rectangle is centred in
// the window port.
struct DrawPort;
extern DrawPort* g_backSurface;
extern sys::Rect g_pageRect;
void Screen_ClearWindow();  // the window port in colour 255
void List_FreeAll();

class CommandScreen {
 public:
  void RefreshIfShown();
};
extern CommandScreen* g_commandScreen;

class DebriefScreen {
 public:
  static bool SaveGame();
};

void App_RunOptionsSheet(i32 sheet);

// Whether the network chat panel is open; tests set it to stand in for the panel.
extern u8 g_chatPanelOpen;
void Chat_Init();
void Chat_Free();
bool Chat_IsOpen();
void Chat_OnKey(const InputEvent* event);

void Gadget_ResetArt();
void Gadget_LoadArt(i32 which);
void Gadget_FreeArt();

// Dialogs and boxes
int Dlg_MessageBox(HWindow owner, const char* text, const char* caption, u32 flags);
// Runs template `templateId` of the library modally: the procedure gets
// sys::msg::InitDialog, then the player's commands, until it calls Dlg_EndDialog.
// -1 when the template does not exist.
int Dlg_RunModal(const ResourceLibrary* module, u32 templateId, HWindow owner, DialogProc proc,
                 sys::iptr flag);
void Dlg_CenterWindow(HDialog dialog);
void Dlg_BringToFront(HDialog dialog);
[[noreturn]] void Dlg_FatalErrorAndQuit(const char* text);
bool Dlg_ConfirmQuit();
void Dlg_WarningBox(const char* text);
int Dlg_InsertDiskOrQuit();
void Dlg_ShowDiskFull();
void Dlg_ShowWriteProtected();
bool Dlg_ValidateFileName(char* text, HDialog dialog);
// No usable sound device: PlaySounds, PlayMusic and PlayVideos off, and with ShowDSAlert
// on the sound-device alert (dialog 274), ownerless when `atStartup` is set.
void Dlg_DisableSoundAndWarn(bool atStartup);
const char* Settings_FileErrorText();

// What a dialog procedure does to its dialog (the controls of its template).
void Dlg_EndDialog(HDialog dialog, i32 result);
bool Dlg_HasItem(HDialog dialog, i32 id);
bool Dlg_EnableItem(HDialog dialog, i32 id, bool enable);
void Dlg_SetItemText(HDialog dialog, i32 id, const char* text);
// Copies at most size - 1 characters; returns the length copied.
i32 Dlg_GetItemText(HDialog dialog, i32 id, char* buffer, i32 size);
void Dlg_LimitText(HDialog dialog, i32 id, i32 limit);
void Dlg_SetTitle(HDialog dialog, const char* title);
HWindow Dlg_GetParent(HDialog dialog);
// The modal dialog nesting depth (0 when none runs).
i32 Dlg_ModalDepth();

// Notifications in the high word of a command's wparam: a button was clicked, a combo
// box's selection changed, an edit control refused a typed character (its limit).
enum : u32 { BN_CLICKED_NOTIFY = 0, CBN_SELCHANGE_NOTIFY = 1, EN_MAXTEXT_NOTIFY = 0x0501 };

// Check boxes and radio buttons.
void Dlg_CheckButton(HDialog dialog, i32 id, bool checked);
bool Dlg_IsButtonChecked(HDialog dialog, i32 id);
// Checks `checkedId` and unchecks the other radio buttons with ids first..last.
void Dlg_CheckRadioButton(HDialog dialog, i32 first, i32 last, i32 checkedId);

// Drop-down combo lists.
// Indices count from 0; -1 is "none". AddItem answers the new entry's index.
i32 Dlg_ComboAddItem(HDialog dialog, i32 id, const char* text, sys::iptr data);
void Dlg_ComboReset(HDialog dialog, i32 id);
bool Dlg_ComboSetSelection(HDialog dialog, i32 id, i32 index);  // -1 clears it
i32 Dlg_ComboGetSelection(HDialog dialog, i32 id);
i32 Dlg_ComboCount(HDialog dialog, i32 id);
sys::iptr Dlg_ComboGetItemData(HDialog dialog, i32 id, i32 index);  // -1 for no such entry

// Track bars: the position is held to the range.
void Dlg_TrackBarSetRange(HDialog dialog, i32 id, i32 low, i32 high);
void Dlg_TrackBarSetTick(HDialog dialog, i32 id, i32 position);
void Dlg_TrackBarSetPos(HDialog dialog, i32 id, i32 position);
i32 Dlg_TrackBarGetPos(HDialog dialog, i32 id);

// Report-style list views: rows of cells under titled columns, each row with its data.
void Dlg_ListViewAddColumn(HDialog dialog, i32 id, const char* title, i32 width);
// Inserts before row `index` (at the end when past it); the row's index, or -1.
i32 Dlg_ListViewInsertItem(HDialog dialog, i32 id, i32 index, const char* text, sys::iptr data);
void Dlg_ListViewSetItemText(HDialog dialog, i32 id, i32 row, i32 column, const char* text);
bool Dlg_ListViewSetSelection(HDialog dialog, i32 id, i32 row);
i32 Dlg_ListViewGetSelection(HDialog dialog, i32 id);
i32 Dlg_ListViewCount(HDialog dialog, i32 id);
sys::iptr Dlg_ListViewGetItemData(HDialog dialog, i32 id, i32 row);  // -1 for no such row

// A picture control's pixels (its own, in the display's format), for any thread: true
// with the view locked, and then one unlock is owed; the dialog shows the new pixels once
// unlocked.
bool Dlg_LockPicture(HDialog dialog, i32 id, sys::Pixels* pixels);
void Dlg_UnlockPicture(HDialog dialog, i32 id);

// A command the dialog sends itself; it arrives after the message being handled.
void Dlg_PostCommand(HDialog dialog, sys::uptr wparam);

// Notifications (DLG_NOTIFY_MESSAGE, lparam a DlgNotify*): property pages are told when
// they are shown, left, applied (OK) and reset (Cancel); a list view that a row was
// activated (double-click or Enter).
enum : u32 { DLG_NOTIFY_MESSAGE = 0x004E };
enum : i32 {
  LVN_ITEMACTIVATE_NOTIFY = -114, PSN_SETACTIVE_NOTIFY = -200, PSN_KILLACTIVE_NOTIFY = -201,
  PSN_APPLY_NOTIFY = -202, PSN_RESET_NOTIFY = -203,
};
struct DlgNotify {
  HDialog from;  // the page, or the dialog of the control
  i32 id;        // the control, 0 for a page
  i32 code;
  i32 item;      // the activated row, else -1
};

// A modal property sheet over its pages, with OK and Cancel: every page gets
// sys::msg::InitDialog when the sheet opens, the start page PSN_SETACTIVE. 1 for OK, 0 for
// Cancel or close, -1 when a page's template does not exist.
struct DlgPage {
  u32 templateId;
  const char* title;  // null: the template's caption
  DialogProc proc;
  void (*onRelease)(HDialog page);  // when the sheet lets the page go; may be null
};
int Dlg_RunPropertySheet(const ResourceLibrary* module, HWindow owner, const char* caption,
                         const DlgPage* pages, i32 count, i32 startPage);
// The sheet of a page (null for a dialog of its own): what a page centres or brings forward.
HDialog Dlg_GetSheet(HDialog page);
