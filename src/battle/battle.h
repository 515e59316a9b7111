// Battle screen controls: the battle session and its run state, the battle screen's
// input and panels, as the application frame calls them. Tests may set the flags below
// to stand in for a running battle.
#pragma once

#include "app/app.h"

#include <string>

// Battle session and run state
extern u8 g_appSuspended;
extern u8 g_battleRunning;
extern u8 g_battleHold;
extern u8 g_inBattleStep;
extern u8 g_uiModeBusy;
extern u8 g_actorRebuildBusy;
extern u32 g_endBattleKind;

void App_UpdateFrame();
void App_EndBattle();
void App_AbandonBattle();
bool App_IsBattleRunning();
bool App_IsBattleClockOn();
bool App_IsBattleHeld();
void App_RunBattle2();
void App_RunBattle3();
void App_ShowBattleTime();
bool App_IsSuspended();
void App_Suspend();
void App_Resume();

struct BattleTicker {
  u32 framePeriod;  // ms between battle-screen frames
  u32 chatWindow;   // ms between chat expiry passes
};
extern BattleTicker* g_battleTicker;
void BRun_TickerFitFrameTime(BattleTicker* ticker, u32 frameMs);

bool Boot_OnMenuCommand();
// The boot-camp lesson's event time has come in the battle step: the awaited action is
// complete (for now it only traces "hook Boot_OnBattleStep").
void Boot_OnBattleStep();
// Whether a boot-camp lesson claims the unit at this step (the goal review then ends its
// goals). No lesson claims one yet: it records "hook Boot_OnGoalReport u<n>" in
// g_battleHooks and answers false.
struct AiUnit;
bool Boot_OnGoalReport(AiUnit* unit);

// Battle screen
struct Team;
Team* BScreen_GetSelectedTeam();
void BScreen_CentreOnTeam(Team* team);
void BScreen_DropDeadFocusSoldier();
bool BScreen_IsSpriteReloadPending();
void BScreen_ReloadSoldierSprites();
void BScreen_EdgeScroll();
void BScreen_RunFrame(i32 a, i32 b);
void BScreen_FrameUpdate();
void BScreen_OnScrollKey(u32 virtualKey);
void BScreen_Layout(i32 mode);
void BScreen_OnShowVLsChanged();
void BScreen_OnShowTreesChanged();
void BScreen_OnDrawKiaChanged();
void BScreen_OnInsetMapChanged();
void BScreen_OnPlaySoundsChanged();
void BScreen_OnPlayMusicChanged();
void GSSolMon_Resize();
void GSSolMon_Refresh();
void GSSolMon_Invalidate();

bool MsgBox_IsShown();
bool MsgBox_IsKind2();
void MsgBox_Hide();

struct StatusBox {
  sys::Rect rect;
  u8 shown;
};
extern StatusBox* g_statusBox;
StatusBox* StatusBox_Create(StatusBox* box);
void StatusBox_FreePorts(StatusBox* box);

// Whether the battle chat input line is open; tests set it to stand in for the line.
extern u8 g_chatLineOpen;
bool Text_ChatLineIsOpen();
void Text_ChatLineKey(const InputEvent* event);
void Text_ExpireChatMessages();

// The ring of recent chat messages over the top of the battle view.
struct ChatMessageRow {
  u8 used;
  char text[131];
  i32 x;
  i32 y;
  u32 colour;     // palette index
  u32 timeAdded;  // milliseconds
};
struct ChatMessageRing {
  ChatMessageRow* rows;
  u16 capacity;
  u16 count;
  u16 last;  // the row written last
};
extern ChatMessageRing g_chatMessages;
extern sys::Rect g_battleViewRect;  // the battle view on the screen
// The battle message boxes' row height, the line height of multi-line text.
i16 MsgBox_GetRowHeight();
void BScreen_LayoutObserverRows(bool clear);

// In a replay, the pass of the side's Plane or CAS aircraft at its stored target and
// direction (until the battle screen exists: the pass and a trace line "hook <name>").
void uimodes_ShowPlanePassForSide(i8 side);
void uimodes_ShowCasPassForSide(i8 side);
// The computer's strikes and its end request, as the battle screen will show them. Until
// it exists each records "hook <name> <operands>" in g_battleHooks and the trace; outside a
// network game the two passes call the side's Plane or CAS strike at the map pixel.
void uimodes_StartPlanePass(i32 x, i32 y, i8 side);
void uimodes_StartCasPass(i32 x, i32 y, i8 side);
void uimodes_ShowMarkSmoke(i32 x, i32 y, i8 side);
void App_ReportEndRequest(i8 side, i32 outcome);
void uimodes_ResolveButtonHold(u32 now);
void uimodes_FinishWaypoints(u32 virtualKey);
void uimodes_ClearMode();

// Battle-screen objects the shutdown releases
struct Selection {};
struct InsetMap {};
struct Overlay {
  u8 shown;
};
struct SideMarker {};
struct ImageWidget {};
extern Selection* g_selection;
extern InsetMap* g_insetMap;
extern Overlay* g_overlay;
extern SideMarker* g_sideMarkers[2];
extern ImageWidget* g_orderMarkerImages;
extern ImageWidget* g_waypointImages;
void Sel_Destroy(Selection* selection);
void InsetMap_Destroy(InsetMap* insetMap);
void Overlay_Destroy(Overlay* overlay);
void SideMarker_Destroy(SideMarker* marker);
void ImageWidget_Destroy(ImageWidget* widget);
void VL_Free();

// Orders
void Cmd_CreateLists();
void Cmd_DestroyLists();

// What the simulation asks of the battle screen's rules
struct Soldier;
struct Team;
// Has a soldier type, health below 3 and a state other than 33, 34 and 35.
bool BRun_IsSoldierAble(const Soldier* soldier);
// Kind 1, 2 or 22 and above with a vehicle (gun crews are not).
bool BScreen_IsVehicleTeam(const Team* team);
// The slot is in use and the status is 0 (in action) or 6 (on a vehicle).
bool Sel_IsTeamActive(const Team* team);
// A 0..511 value quantised to the levels the inspection panel shows.
i32 Inspect_QuantiseTrait(i32 value);

// The battle message log and the tactical-map overlay's marks, as the simulation's
// bridges reach them. Until they exist each records its call as a line "hook <name>
// <operands>" in g_battleHooks and the trace.
extern std::string g_battleHooks;
void MsgLog_AddTeamMessage(Team* team, const char* line, u8 level);
void Overlay_DrawTileMark(i32 tile);
