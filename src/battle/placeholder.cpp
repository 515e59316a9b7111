// Stand-ins for the battle screen controls: no battle ever runs on its own. The hooks the
// frame calls on settings changes and input trace what they receive, so the frame's
// routing can be checked.
#include "battle/battle.h"
#include "ai/ai.h"
#include "data/data.h"
#include "data/data_types.h"
#include "front/front.h"
#include "net/net.h"
#include "sim/sim.h"
#include "view/view.h"

#include <cstdio>

// Read by App_IsSuspended; App_Suspend and App_Resume set it whether or not a game state exists.
u8 g_appSuspended = 0;
u8 g_battleRunning = 0;
u8 g_battleHold = 0;
u8 g_inBattleStep = 0;
u8 g_uiModeBusy = 0;
u8 g_actorRebuildBusy = 0;
u32 g_endBattleKind = 0;

BattleTicker* g_battleTicker = nullptr;
StatusBox* g_statusBox = nullptr;
u8 g_chatLineOpen = 0;
ChatMessageRing g_chatMessages = {};
sys::Rect g_battleViewRect = {};

Selection* g_selection = nullptr;
InsetMap* g_insetMap = nullptr;
Overlay* g_overlay = nullptr;
SideMarker* g_sideMarkers[2] = {nullptr, nullptr};
ImageWidget* g_orderMarkerImages = nullptr;
ImageWidget* g_waypointImages = nullptr;

namespace {
void Hook(const char* name) { sys::trace("hook %s", name); }
}  // namespace

// ---------------------------------------------------------------------------
// Battle session and run state

void App_UpdateFrame() {
  // After App_EndBattle neither the tick nor the aircraft update runs. While the flag is set, the
  // tick goes first, so the aircraft update works on the state it leaves.
  if (!g_battleRunning) return;
  App_FrameTick();
  VActor_UpdateAircraft();
}

// Leaves g_battleHold as it was; the next App_RunBattle2 or App_RunBattle3 lifts it.
void App_EndBattle() {
  g_battleRunning = 0;
  g_battleClockOn = 0;
}

void App_AbandonBattle() { Hook("App_AbandonBattle"); }
bool App_IsBattleRunning() { return g_battleRunning != 0; }
bool App_IsBattleClockOn() { return g_battleClockOn != 0; }
bool App_IsBattleHeld() { return g_battleHold != 0; }

// Starts the clock and lifts the hold, but does not set g_battleRunning, so App_UpdateFrame still
// returns at once if no battle was running.
void App_RunBattle2() {
  g_battleClockOn = 1;
  g_battleHold = 0;
}

void App_RunBattle3() {
  g_battleClockOn = 1;
  g_battleHold = 0;
}

// Stops only the clock; the running and hold flags keep their values, so a running battle goes on
// ticking.
void App_ShowBattleTime() { g_battleClockOn = 0; }

bool App_IsSuspended() { return g_appSuspended != 0; }

void App_Suspend() {
  g_appSuspended = 1;
  if (g_gameState) net_SetAppStatus(2, 0);  // window inactive
}

void App_Resume() {
  g_appSuspended = 0;
  // 253 is 0xFD, the eight bits without the 2 that App_Suspend passes.
  if (g_gameState) net_SetAppStatus(253, 0);  // window inactive bit cleared
}

void BRun_TickerFitFrameTime(BattleTicker*, u32) {}

bool Boot_OnMenuCommand() {
  Hook("Boot_OnMenuCommand");
  return true;
}

void Boot_OnBattleStep() { Hook("Boot_OnBattleStep"); }

// A null unit is allowed and recorded as a dash. The answer is false either way.
bool Boot_OnGoalReport(AiUnit* unit) {
  if (unit)
    App_RecordCall(g_battleHooks, "hook Boot_OnGoalReport u%u", unit->unitNumber);
  else
    App_RecordCall(g_battleHooks, "hook Boot_OnGoalReport -");
  return false;
}

// ---------------------------------------------------------------------------
// Battle screen

Team* BScreen_GetSelectedTeam() { return nullptr; }
void BScreen_CentreOnTeam(Team*) { Hook("BScreen_CentreOnTeam"); }
void BScreen_DropDeadFocusSoldier() {}
bool BScreen_IsSpriteReloadPending() { return false; }
void BScreen_ReloadSoldierSprites() {}
void BScreen_EdgeScroll() {}
void BScreen_RunFrame(i32, i32) {}
void BScreen_FrameUpdate() {}
void BScreen_OnScrollKey(u32 virtualKey) { sys::trace("scroll key=0x%02X", virtualKey); }
void BScreen_Layout(i32) { Hook("BScreen_Layout"); }
void BScreen_OnShowVLsChanged() { Hook("BScreen_OnShowVLsChanged"); }
void BScreen_OnShowTreesChanged() { Hook("BScreen_OnShowTreesChanged"); }
void BScreen_OnDrawKiaChanged() { Hook("BScreen_OnDrawKiaChanged"); }
void BScreen_OnInsetMapChanged() { Hook("BScreen_OnInsetMapChanged"); }
void BScreen_OnPlaySoundsChanged() { Hook("BScreen_OnPlaySoundsChanged"); }
void BScreen_OnPlayMusicChanged() { Hook("BScreen_OnPlayMusicChanged"); }
void GSSolMon_Resize() { Hook("GSSolMon_Resize"); }
void GSSolMon_Refresh() { Hook("GSSolMon_Refresh"); }
void GSSolMon_Invalidate() { Hook("GSSolMon_Invalidate"); }

bool MsgBox_IsShown() {
  Hook("MsgBox_IsShown");
  return false;
}

bool MsgBox_IsKind2() {
  Hook("MsgBox_IsKind2");
  return false;
}

void MsgBox_Hide() { Hook("MsgBox_Hide"); }

// Fills in a box the caller provides and hands the same pointer back; nothing is allocated and
// g_statusBox is not set. The box must not be null.
StatusBox* StatusBox_Create(StatusBox* box) {
  box->rect = sys::Rect{0, 0, 400, 30};
  box->shown = 0;
  return box;
}

void StatusBox_FreePorts(StatusBox*) {}

bool Text_ChatLineIsOpen() { return g_chatLineOpen != 0; }
void Text_ChatLineKey(const InputEvent* event) { sys::trace("chatline key=0x%02X", event->key); }
void Text_ExpireChatMessages() {}

namespace {
// The pass at the side's stored target element; nothing without a target.
void ShowStoredPass(const char* name, i8 side, bool plane) {
  // Traced before the checks, so a call that starts no pass still shows up.
  Hook(name);
  // side indexes support[] and is signed, so both ends are checked: -1 and 2 stop here.
  if (!g_battle || side < 0 || side > 1) return;
  const SideSupport& s = g_battle->mapBlock.support[side];
  const i32 tile = plane ? s.planeTarget : s.casTarget;
  // A negative tile means no stored target. It has to stop here, because the cast below would turn
  // -1 into 4294967295.
  if (tile < 0) return;
  i32 x = 0, y = 0;
  MapView_ElementCellCentre(static_cast<u32>(tile), plane ? s.planeTargetSub : s.casTargetSub, &x,
                            &y);
  if (plane)
    VActor_StartPlanePass(x, y, side, s.planePassDirection);
  else
    VActor_StartCasPass(x, y, side, s.casPassDirection);
}
}  // namespace

void uimodes_ShowPlanePassForSide(i8 side) { ShowStoredPass("uimodes_ShowPlanePassForSide", side, true); }
void uimodes_ShowCasPassForSide(i8 side) { ShowStoredPass("uimodes_ShowCasPassForSide", side, false); }
void uimodes_StartPlanePass(i32 x, i32 y, i8 side) {
  App_RecordCall(g_battleHooks, "hook uimodes_StartPlanePass %d %d %d", x, y, side);
  // With networkGame at 1 the call is only recorded; without a game state the strike goes ahead. x
  // and y go by address, but they are this function's own copies, so a change to them does not
  // reach the caller.
  if (!(g_gameState && g_gameState->networkGame == 1)) COM_CallPlaneStrike(side, &x, &y);
}
void uimodes_StartCasPass(i32 x, i32 y, i8 side) {
  App_RecordCall(g_battleHooks, "hook uimodes_StartCasPass %d %d %d", x, y, side);
  if (!(g_gameState && g_gameState->networkGame == 1)) COM_CallCasStrike(side, &x, &y);
}
void uimodes_ShowMarkSmoke(i32 x, i32 y, i8 side) {
  App_RecordCall(g_battleHooks, "hook uimodes_ShowMarkSmoke %d %d %d", x, y, side);
}
void App_ReportEndRequest(i8 side, i32 outcome) {
  App_RecordCall(g_battleHooks, "hook App_ReportEndRequest %d %d", side, outcome);
}
void uimodes_ResolveButtonHold(u32) {}
void uimodes_FinishWaypoints(u32 virtualKey) {
  sys::trace("hook uimodes_FinishWaypoints key=0x%X", virtualKey);
}
void uimodes_ClearMode() {}

// ---------------------------------------------------------------------------
// Battle-screen objects and orders

void Sel_Destroy(Selection*) {}
void InsetMap_Destroy(InsetMap*) {}
void Overlay_Destroy(Overlay*) {}
void SideMarker_Destroy(SideMarker*) {}
void ImageWidget_Destroy(ImageWidget*) {}
void VL_Free() {}

void Cmd_CreateLists() {}
void Cmd_DestroyLists() {}

// The boxes' default text size 10, plus 2.
i16 MsgBox_GetRowHeight() { return 12; }
// Places the rows down the view; with `clear` empties them.
void BScreen_LayoutObserverRows(bool clear) {
  for (u16 i = 0; i < g_chatMessages.capacity; ++i) {
    ChatMessageRow& row = g_chatMessages.rows[i];
    row.x = g_battleViewRect.left + 10;
    // Rows sit 32 apart, starting 16 below the view's top: with top 100, row 2 lands at 180. The
    // position is stored, so it follows a changed g_battleViewRect only when this runs again.
    row.y = g_battleViewRect.top + 16 + 32 * i;
    if (clear) {
      row.used = 0;
      // The leading NUL is enough to make the text empty; the characters after it stay.
      row.text[0] = '\0';
    }
  }
}

// The battle screen's unit rules the simulation asks about.
bool BRun_IsSoldierAble(const Soldier* soldier) {
  // All conditions must hold: health 2 passes and 3 fails, and states 33 to 35 fail whatever the
  // health. The soldier must not be null.
  return soldier->soldierType != 255 && soldier->health < 3 && soldier->state != 33 &&
         soldier->state != 34 && soldier->state != 35;
}

bool BScreen_IsVehicleTeam(const Team* team) {
  // Kinds 3 to 21 fail even with a vehicle, and a vehicle value of 255 fails for every kind.
  return (team->teamKind == 1 || team->teamKind == 2 || team->teamKind >= 22) &&
         team->vehicle < 255;
}

bool Sel_IsTeamActive(const Team* team) {
  return team->teamType != -1 && (team->status == 0 || team->status == 6);
}

// The first limit at or above the value decides: 100 passes 5 and 51, stops at 102 and gives 162.
// 461 still gives 398, while 462 gives 511.
i32 Inspect_QuantiseTrait(i32 value) {
  static constexpr i32 kLimits[] = {5, 51, 102, 153, 205, 256, 307, 358, 410, 461};
  static constexpr i32 kLevels[] = {36, 114, 162, 198, 229, 256, 283, 314, 350, 398};
  if (value <= 0) return 0;
  for (i32 i = 0; i < 10; ++i)
    if (value <= kLimits[i]) return kLevels[i];
  return 511;
}

// ---------------------------------------------------------------------------
// The message log and the overlay's marks

std::string g_battleHooks;

// A null line is recorded as an empty text, since %s must not get a null pointer; a null team
// becomes a dash in place of player and index.
void MsgLog_AddTeamMessage(Team* team, const char* line, u8 level) {
  if (team)
    App_RecordCall(g_battleHooks, "hook MsgLog_AddTeamMessage %d:%d \"%s\" %u", team->player,
                   team->index, line ? line : "", level);
  else
    App_RecordCall(g_battleHooks, "hook MsgLog_AddTeamMessage - \"%s\" %u", line ? line : "",
                   level);
}

void Overlay_DrawTileMark(i32 tile) {
  App_RecordCall(g_battleHooks, "hook Overlay_DrawTileMark %d", tile);
}
