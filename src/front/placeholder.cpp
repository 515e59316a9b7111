// Stand-ins for the front-end screens: the screen manager only keeps the mode number, and
// the routed input and screen switches go to the trace so the frame's routing can be
// checked.
#include "front/front.h"
#include "net/net.h"

#include <cstring>

u32 g_screenMode = 0;
CommandScreen* g_commandScreen = nullptr;
u8 g_chatPanelOpen = 0;

GameState* GameState_InitFromSettings(GameState* gameState) {
  std::memset(gameState, 0, sizeof *gameState);
  gameState->networkGame = net_IsHost() || net_IsClient() ? 1 : 0;
  if (const char* name = Settings_GetString(SETTING_PLAYER_NAME))
    Str_CopyN(gameState->playerName, name, sizeof gameState->playerName - 1);
  u32 side = Settings_Get(SETTING_PLAYER_SIDE);
  gameState->localSide = static_cast<u8>(side >= 2 ? 0 : side);
  gameState->endDeath = static_cast<u8>(Settings_Get(SETTING_END_DEATH));
  gameState->endTimer = static_cast<u8>(Settings_Get(SETTING_END_TIMER));
  gameState->timerValue = static_cast<i32>(Settings_Get(SETTING_TIMER_VAL));
  gameState->endSuddenDeath = static_cast<u8>(Settings_Get(SETTING_END_SDEATH));
  gameState->endSuddenDeathWarning = static_cast<u8>(Settings_Get(SETTING_END_SDWARN));
  gameState->difficulty = static_cast<i32>(Settings_Get(SETTING_DIFF_LEVEL));
  gameState->strength[0] = static_cast<i32>(Settings_Get(SETTING_STRENGTH_O));
  gameState->strength[1] = static_cast<i32>(Settings_Get(SETTING_STRENGTH_P));
  gameState->obeyOrders[0] = static_cast<u8>(Settings_Get(SETTING_OBEY_O));
  gameState->obeyOrders[1] = static_cast<u8>(Settings_Get(SETTING_OBEY_P));
  gameState->fear[0] = static_cast<u8>(Settings_Get(SETTING_FEAR_O));
  gameState->fear[1] = static_cast<u8>(Settings_Get(SETTING_FEAR_P));
  gameState->seeEnemy[0] = Settings_Get(SETTING_SEE_ENEMY_O);
  gameState->seeEnemy[1] = Settings_Get(SETTING_SEE_ENEMY_P);
  gameState->fullInfo[0] = Settings_Get(SETTING_FULL_INFO_O);
  gameState->fullInfo[1] = Settings_Get(SETTING_FULL_INFO_P);
  gameState->initiative[0] = static_cast<u8>(Settings_Get(SETTING_INITIATIVE_O));
  gameState->initiative[1] = static_cast<u8>(Settings_Get(SETTING_INITIATIVE_P));
  gameState->soldierMonitor = static_cast<u8>(Settings_Get(SETTING_SOLDIER_MON));
  gameState->endBattleMorale = static_cast<u8>(Settings_Get(SETTING_END_BAT_MOR));
  gameState->endCampaignMorale = static_cast<u8>(Settings_Get(SETTING_END_CAMP_MOR));
  // Fallen soldiers are always drawn in a game; the player's own DrawKIA stays in the file.
  gameState->drawKIA = 1;
  gameState->zoomedView = 0;
  gameState->battleRealTime = 1;
  return gameState;
}

// ---------------------------------------------------------------------------
// Screens

void Screen_Init() {}
void Screen_InitWindowRects() {}

void Screen_GoToMode(u32 mode) {
  g_screenMode = mode;
  sys::trace("screen mode=%u", mode);
}

void Screen_EnterFirstMode() { sys::trace("screen first"); }
void Screen_RunPendingMode() {}
void Screen_IdleTick() {}
u32 Screen_GetMode() { return g_screenMode; }

void Screen_RouteKey(const InputEvent* event) {
  sys::trace("event kind=%u key=0x%X x=%d y=%d flags=0x%04X", event->kind, event->key, 0, 0,
             event->flags);
}

void Screen_RouteMouse(const InputEvent* event) {
  sys::trace("event kind=%u key=0x%X x=%d y=%d flags=0x%04X", event->kind, event->key, event->x,
             event->y, event->flags);
}

void Screen_OnPaint() {
  // Nothing is drawn yet; the update region still has to be emptied.
  if (g_mainWindow) sys::validate_rect(g_mainWindow, nullptr);
}

void Screen_Redraw(i32) {}
void Screen_RestoreWindow() {}
void Screen_DeleteAll() {}
void List_FreeAll() {}

void CommandScreen::RefreshIfShown() {}

bool DebriefScreen::SaveGame() { return false; }

void App_RunOptionsSheet(i32) { sys::trace("hook App_RunOptionsSheet"); }

// ---------------------------------------------------------------------------
// Chat panel and gadget art

void Chat_Init() {}
void Chat_Free() {}
bool Chat_IsOpen() { return g_chatPanelOpen != 0; }
void Chat_OnKey(const InputEvent* event) { sys::trace("chat key=0x%02X", event->key); }

void Gadget_ResetArt() {}
void Gadget_LoadArt(i32) {}
void Gadget_FreeArt() {}

const char* Settings_FileErrorText() { return nullptr; }
