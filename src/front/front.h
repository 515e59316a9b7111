// Front-end screens and dialogs: the screen-mode manager, the GameState, message boxes
// and the modal dialogs of the resource library, as the application frame calls them.
#pragma once

#include "app/app.h"

#include <cstdio>
#include <string>

// GameState: the game set-up and session object, as far as the frame, the game data and
// the simulation read it. A recording stores it as 1776 bytes, each field at its offset
// (the comment); the reserved bytes are kept as read.
// Pairs of per-side options hold side 0 from the "O" setting and side 1 from the "P" one.
constexpr u32 kGameStateBytes = 1776;
struct GameState {
  u8 localSide;          // 0
  u8 networkSide;        // 1: the local side as the network screen set it
  u8 localPlayer;        // 2
  u8 reserved3[1];
  i32 localPosition;     // 4
  u8 playerSide[10];     // 8: side of each player in a two-player network game
  u8 reserved18[2];
  // 20: each player's position in a network game (0, 2, 4 ... side 0; 1, 3, 5 ... side 1),
  // read as the slot's side code with three or more players and, in its low half, as the
  // player's roster index.
  u32 slotSide[10];
  u8 commanderFlags[10]; // 60
  u8 playerActive[10];   // 70
  u32 sidePlayerCount[2];  // 80
  u32 networkGame;       // 88
  u32 playerLimit;       // 92
  u32 otherPlayers;      // 96: the player count is this + 1
  u32 gameKind;          // 100: 4 a boot-camp lesson
  i32 difficulty;        // 104
  i32 strength[2];       // 108
  u32 seeEnemy[2];       // 116
  u32 fullInfo[2];       // 124
  u8 obeyOrders[2];      // 132
  u8 noMoraleEffects[2];  // 134: the fear option; set, the side's morale never changes
  u8 initiative[2];      // 136
  u8 endDeath;           // 138
  u8 endTimer;           // 139
  u8 endSuddenDeath;     // 140
  u8 endSuddenDeathWarning;  // 141
  u8 endBattleMorale;    // 142
  u8 reserved143[1];
  i32 timerValue;        // 144
  u8 routeLinesOption;   // 148: no operation sets it
  u8 gridOption;         // 149: cleared when the command screen loads a game
  u8 showBothSides;      // 150: both sides' units and information (a replay's GameState)
  u8 orderMenuOption;    // 151: no operation sets it
  u8 sideByComputer[2];  // 152: 1 when the side is left to the computer
  u8 moraleWarnings[2];  // 154
  u8 debugClick;         // 156
  u8 recordedGame;       // 157
  u8 replay;             // 158: 1 while a recorded GameState is installed
  u8 regionsOpenOption;  // 159: every map region counts as open (the first session flag)
  u8 offline;            // 160: the network tests then report no network game
  u8 userBattle;         // 161
  char baseName[260];    // 162: the scenario base name
  char savedGamePath[260];  // 422
  char scenarioFile[260];   // 682: the battle's scenario file, recorded at battle start
  char playerName[26];   // 942
  char netName[26];      // 968
  char otherNames[9][26];  // 994
  u8 reserved1228[12];
  u8 zoomedView;         // 1240
  u8 reserved1241[1];
  u8 battleRealTime;     // 1242
  u8 reserved1243[1];
  u32 warningMargin;     // 1244
  u8 reserved1248[2];
  u16 netPlayerId;       // 1250
  u32 directPlayId;      // 1252
  u8 reserved1256[260];
  char tempPath[260];    // 1516: the temporary recording
  // Copies of settings, not stored with a recording.
  u8 drawKIA;
  u8 soldierMonitor;
  u8 endCampaignMorale;
};
// The 1776 bytes at the stream's position; true unless the stream's error flag is set.
bool GameState_Write(const GameState* gameState, std::FILE* file);
bool GameState_Read(GameState* gameState, std::FILE* file);
// The roster index the GameState holds for a player of a network game: the low half of
// the player's position word (offset 20); -1 for a player outside 0..9.
i16 GameState_PlayerRosterIndex(const GameState* gameState, i32 player);
// The GameState's player count of the side (0 for a side other than 0 and 1).
u32 GameState_GetSidePlayerCount(const GameState* gameState, i32 side);
// The local player's side always sees the enemy (seeEnemy), once the battle runs in real
// time.
bool GameState_IsEnemyAlwaysShown();
// The player commanding the side (whose vehicles carry its air support); -1 none.
i8 GameState_FindCommanderOfSide(i8 side);
// Whether player 0..9 of g_gameState is still in play (false without a GameState or for
// another player), and marking it.
bool GameState_IsPlayerActive(i32 player);
void GameState_SetPlayerActive(u8 player, u8 active);

// CommandRecord: one player order, as the orders file carries it. The links, the team
// pointers and the waypoint block's path team are the battle screen's and are not stored.
struct Team;
constexpr i32 kCommandWaypoints = 20;
struct CommandWaypoint {
  i32 x;
  i32 y;
};
struct CommandRecord {
  i32 orderType;  // -1 not set
  u32 teamType;
  i32 waypointCursor;
  u8 pathShown;
  u8 reserved5[3];
  CommandWaypoint waypoints[kCommandWaypoints];
  i32 waypointCount;
  Team* pathTeam;
  i32 destinationX;
  i32 destinationY;
  u16 marker;
  u16 facingStep;
  Team* team;
  u16 teamIndex;  // 65535 none
  u8 teamPlayer;  // 255 none
  Team* target;
  u16 targetIndex;  // 65535 none
  u8 targetPlayer;  // 255 none
  u32 reserved1;
  u8 reserved2;
  u8 subCell;
  u8 facingDirection;
  u32 orderKind;
  u32 regionColumn;
  u32 regionRow;
  u8 regionSub;
  u16 reserved3;
  u16 reserved4;
  u16 speedCode;
  u32 moveParameter;
  u32 pace;
  u16 hideParameter;
  u32 reserved5b;
  u8 copyFlag;
  CommandRecord* next;
  CommandRecord* previous;
};
// The command queue's operations are the game data's (data/data.h).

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
// A 320 x 30 panel with one line of text, centred on the surface (null: the window
// port), for progress of long work; the text is traced as "message panel text=...".
void Screen_DrawMessagePanel(DrawPort* surface, const char* text);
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
