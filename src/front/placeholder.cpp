// Stand-ins for the front-end screens: the screen manager only keeps the mode number, and
// the routed input and screen switches go to the trace so the frame's routing can be
// checked.
#include "front/front.h"
#include "core/bytes.h"
#include "gfx/gfx.h"
#include "net/net.h"
#include "sound/sound.h"

#include <cstdio>

#include <cstring>

// Fills a game state from the settings, converts it to and from a fixed byte record for files,
// answers questions about players and sides, and switches screen modes. Screen_InitWindowRects
// opens the window port, and Screen_Init centres the page in that port, so it has to run after the
// port exists or changes. Screen_GoToMode stores the mode and either draws a page through the back
// surface or starts a movie. Screen_EnterFirstMode asks NextMode for the following mode and hands
// it to Screen_GoToMode. The idle step keeps a running movie moving.
u32 g_screenMode = 0;
CommandScreen* g_commandScreen = nullptr;
u8 g_chatPanelOpen = 0;

// Clears the whole state first, so a field not set below starts at zero. Calling this on a state
// in use therefore discards its battle data, names and paths too.
GameState* GameState_InitFromSettings(GameState* gameState) {
  std::memset(gameState, 0, sizeof *gameState);
  // The || binds tighter than the ?:, so this gives 1 when either call is true and 0 otherwise.
  gameState->networkGame = net_IsHost() || net_IsClient() ? 1 : 0;
  if (const char* name = Settings_GetString(SETTING_PLAYER_NAME))
    Str_CopyN(gameState->playerName, name, sizeof gameState->playerName - 1);
  u32 side = Settings_Get(SETTING_PLAYER_SIDE);
  // localSide indexes two-element arrays such as seeEnemy, so a stored value of 2 or more falls
  // back to side 0: 1 stays 1, 5 becomes 0.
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
  gameState->noMoraleEffects[0] = static_cast<u8>(Settings_Get(SETTING_FEAR_O));
  gameState->noMoraleEffects[1] = static_cast<u8>(Settings_Get(SETTING_FEAR_P));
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
  gameState->sidePlayerCount[0] = gameState->sidePlayerCount[1] = 1;
  return gameState;
}

// ---------------------------------------------------------------------------
// The GameState as a recording stores it

namespace {

// One field list serves both directions: GameState_Write and GameState_Read pass this type to the
// byte helpers, so the two cannot drift apart. The first number of each entry is its byte offset
// in the record. Moving an offset changes the stored format and makes existing recordings read
// wrongly.
struct GameStateLayout {
  static constexpr size_t kBytes = kGameStateBytes;
  template <class R, class W>
  static constexpr void Fields(R& r, W& w) {
    w.Num(0, r.localSide);
    w.Num(1, r.networkSide);
    w.Num(2, r.localPlayer);
    w.Bytes(3, r.reserved3);
    w.Num(4, r.localPosition);
    w.Num(8, r.playerSide);
    w.Bytes(18, r.reserved18);
    // Ten slots of four bytes each fill offsets 20 to 59, which is why the next field starts at
    // 60.
    w.Num(20, r.slotSide);
    w.Num(60, r.commanderFlags);
    w.Num(70, r.playerActive);
    w.Num(80, r.sidePlayerCount);
    w.Num(88, r.networkGame);
    w.Num(92, r.playerLimit);
    w.Num(96, r.otherPlayers);
    w.Num(100, r.gameKind);
    w.Num(104, r.difficulty);
    w.Num(108, r.strength);
    w.Num(116, r.seeEnemy);
    w.Num(124, r.fullInfo);
    w.Num(132, r.obeyOrders);
    w.Num(134, r.noMoraleEffects);
    w.Num(136, r.initiative);
    w.Num(138, r.endDeath);
    w.Num(139, r.endTimer);
    w.Num(140, r.endSuddenDeath);
    w.Num(141, r.endSuddenDeathWarning);
    w.Num(142, r.endBattleMorale);
    w.Bytes(143, r.reserved143);
    w.Num(144, r.timerValue);
    w.Num(148, r.routeLinesOption);
    w.Num(149, r.gridOption);
    w.Num(150, r.showBothSides);
    w.Num(151, r.orderMenuOption);
    w.Num(152, r.sideByComputer);
    w.Num(154, r.moraleWarnings);
    w.Num(156, r.debugClick);
    w.Num(157, r.recordedGame);
    w.Num(158, r.replay);
    w.Num(159, r.regionsOpenOption);
    w.Num(160, r.offline);
    w.Num(161, r.userBattle);
    w.Text(162, r.baseName);
    w.Text(422, r.savedGamePath);
    w.Text(682, r.scenarioFile);
    w.Text(942, r.playerName);
    w.Text(968, r.netName);
    // Nine names of 26 bytes each: the last starts at 994 + 26 * 8 = 1202 and ends just before
    // 1228, where the reserved bytes begin.
    for (size_t i = 0; i < 9; ++i) w.Text(994 + 26 * i, r.otherNames[i]);
    w.Bytes(1228, r.reserved1228);
    w.Num(1240, r.zoomedView);
    w.Bytes(1241, r.reserved1241);
    w.Num(1242, r.battleRealTime);
    w.Bytes(1243, r.reserved1243);
    w.Num(1244, r.warningMargin);
    w.Bytes(1248, r.reserved1248);
    w.Num(1250, r.netPlayerId);
    w.Num(1252, r.directPlayId);
    w.Bytes(1256, r.reserved1256);
    w.Text(1516, r.tempPath);
  }
};

}  // namespace

bool GameState_Write(const GameState* gameState, std::FILE* file) {
  if (!gameState || !file) return false;
  // Zeroed so that a byte no field covers is written as 0 rather than as stack contents.
  u8 bytes[kGameStateBytes] = {};
  if (!Bytes_Write<GameStateLayout>(*gameState, std::span<u8>(bytes), 0)) return false;
  std::fwrite(bytes, 1, sizeof bytes, file);
  // The stream's error flag stays set once raised, so an earlier failure on the same file also
  // makes this return false.
  return std::ferror(file) == 0;
}

bool GameState_Read(GameState* gameState, std::FILE* file) {
  if (!gameState || !file) return false;
  u8 bytes[kGameStateBytes];
  // A short record is refused before anything is decoded, leaving the caller's state untouched.
  if (std::fread(bytes, 1, sizeof bytes, file) != sizeof bytes) return false;
  // Decoding goes into a copy, so a failed decode does not leave the caller with a half-read
  // state. Starting from the current state also keeps the fields the layout does not list:
  // drawKIA, soldierMonitor and endCampaignMorale.
  GameState read = *gameState;
  if (!Bytes_Read<GameStateLayout>(std::span<const u8>(bytes), 0, &read)) return false;
  *gameState = read;
  return std::ferror(file) == 0;
}

// Returns the low 16 bits of the slot's value as a signed number: 0x00020005 gives 5, and low bits
// of 0xFFFF give -1, the same answer as for a null state or a player outside 0 to 9.
i16 GameState_PlayerRosterIndex(const GameState* gameState, i32 player) {
  if (!gameState || player < 0 || player >= 10) return -1;
  return static_cast<i16>(gameState->slotSide[player] & 0xFFFF);
}

u32 GameState_GetSidePlayerCount(const GameState* gameState, i32 side) {
  if (!gameState || side < 0 || side > 1) return 0;
  return gameState->sidePlayerCount[side];
}

// Both battleRealTime and the local side's seeEnemy must be exactly 1; another nonzero value
// counts as no. The localSide test also keeps the index inside the two-element array.
bool GameState_IsEnemyAlwaysShown() {
  if (!g_gameState || g_gameState->battleRealTime != 1 || g_gameState->localSide > 1) return false;
  return g_gameState->seeEnemy[g_gameState->localSide] == 1;
}

// No network games yet: each side is played by the player of its number.
i8 GameState_FindCommanderOfSide(i8 side) { return side; }

bool GameState_IsPlayerActive(i32 player) {
  if (!g_gameState || player < 0 || player >= 10) return false;
  return g_gameState->playerActive[player] != 0;
}

// The player is unsigned, so only the upper bound needs a test. The value is stored as given, and
// GameState_IsPlayerActive takes any nonzero value as active.
void GameState_SetPlayerActive(u8 player, u8 active) {
  if (g_gameState && player < 10) g_gameState->playerActive[player] = active;
}

// ---------------------------------------------------------------------------
// Screens

DrawPort* g_backSurface = nullptr;
// Where the page lands in the window port: set by Screen_Init, used by DrawModePage as the copy's
// destination.
sys::Rect g_pageRect = {};

namespace {

constexpr i32 kPageWidth = 800;
constexpr i32 kPageHeight = 600;
constexpr i32 kTextLeft = 40;
constexpr i32 kTextBaseline = 300;
// These are colour indices, not brightness: 0 is white and 255 black, so a fill with 0 would give
// a white page.
constexpr u32 kWhite = 0;
constexpr u32 kBlack = 255;

// A black page naming the mode, drawn on the back surface and shown in the window port.
void DrawModePage(u32 mode) {
  if (!g_backSurface || !g_windowPort) return;
  DrawPort* previous = qdCurrentPort();
  const sys::Rect page{0, 0, kPageWidth, kPageHeight};
  Pal_FillRect(&page, kBlack, g_backSurface);
  qdSetPort(g_backSurface);
  // If drawing cannot begin, only the text is lost; the black page is still copied to the window.
  if (qdBeginDraw()) {
    char text[32];
    std::snprintf(text, sizeof text, "Screen mode %u", mode);
    qdForeColorIndex(g_backSurface, kWhite, 1);
    qdMoveTo(kTextLeft, kTextBaseline);
    qdDrawPortText(text);
    qdEndDraw();
  }
  // Source and destination are both 800 by 600, so the page is moved to its place without scaling.
  qdCopyBits(qdGetPortPixMap(g_backSurface), qdGetPortPixMap(g_windowPort), &page, &g_pageRect,
             COPY_OPAQUE, nullptr);
  qdSetPort(previous);
}

}  // namespace

void Screen_Init() {
  // The back surface is created once, while the page position below is worked out again on each
  // call.
  if (!g_backSurface) {
    const sys::Rect page{0, 0, kPageWidth, kPageHeight};
    DrawPort* port = nullptr;
    if (qdCreatePort(&port, 0, &page) == 0) g_backSurface = port;
  }
  g_pageRect = sys::Rect{0, 0, kPageWidth, kPageHeight};
  if (g_windowPort) {
    const sys::Rect& window = g_windowPort->portRect;
    // Half the spare width goes on each side: a window 1024 wide from 0 gives (1024 - 800) / 2 =
    // 112. In a window 640 wide the result is -80, so the page overhangs equally left and right.
    const i32 left = window.left + (window.right - window.left - kPageWidth) / 2;
    const i32 top = window.top + (window.bottom - window.top - kPageHeight) / 2;
    g_pageRect = sys::Rect{left, top, left + kPageWidth, top + kPageHeight};
  }
}

void Screen_InitWindowRects() {
  i32 width = 0, height = 0;
  if (!dd_GetSurfaceSize(&g_primarySurface, &width, &height)) return;
  // Each window rectangle covers the whole primary surface from its origin; the first one then
  // sizes the port.
  for (sys::Rect& r : g_windowRects) r = sys::Rect{0, 0, width, height};
  qdClosePort(g_windowPort);
  DrawPort* port = nullptr;
  if (!qdOpenPort(&port, PORT_WINDOW, &g_windowRects[0])) return;
  g_windowPort = port;
  qdSetPort(port);
  Screen_ClearWindow();
}

void Screen_ClearWindow() {
  if (g_windowPort) Pal_FillRect(&g_windowPort->portRect, kBlack, g_windowPort);
}

// The panel's text goes to the trace as well, so that a headless run shows its progress.
void Screen_DrawMessagePanel(DrawPort* surface, const char* text) {
  if (!text) text = "";
  sys::trace("message panel text=\"%s\"", text);
  DrawPort* port = surface ? surface : g_windowPort;
  if (!port) return;
  const sys::Rect& area = port->portRect;
  sys::Rect panel;
  // The panel is 320 by 30 and centred: in an 800 by 600 port it runs from 240,285 to 560,315.
  panel.left = area.left + (area.right - area.left - 320) / 2;
  panel.top = area.top + (area.bottom - area.top - 30) / 2;
  panel.right = panel.left + 320;
  panel.bottom = panel.top + 30;
  Pal_FillRect(&panel, kBlack, port);
  const sys::Rect inner{panel.left + 3, panel.top + 3, panel.right - 3, panel.bottom - 3};
  Pal_FillRect(&inner, 239, port);
  const u32 outline[3] = {245, 240, 244};
  // Three rings, each one pixel thick and one pixel further in, exactly fill the 3-pixel border
  // left around the inner area. Right and bottom are exclusive, hence the - 1 on those edges.
  for (i32 i = 0; i < 3; ++i) {
    const sys::Rect r{panel.left + i, panel.top + i, panel.right - i, panel.bottom - i};
    const sys::Rect edges[4] = {{r.left, r.top, r.right, r.top + 1},
                                {r.left, r.bottom - 1, r.right, r.bottom},
                                {r.left, r.top, r.left + 1, r.bottom},
                                {r.right - 1, r.top, r.right, r.bottom}};
    for (const sys::Rect& e : edges) Pal_FillRect(&e, outline[i], port);
  }
  DrawPort* previous = nullptr;
  qdGetPort(&previous);
  qdSetPort(port);
  if (qdBeginDraw()) {
    // The style is set before the text is measured, so that the width used for centring belongs to
    // the style drawn. A text 100 wide starts 110 pixels into the panel.
    Text_SetStyle(20);
    const i32 width = Text_GetWidth(text);
    const i32 middle = (panel.top + panel.bottom) / 2;
    Text_DrawShadowedColor(text, panel.left + (320 - width) / 2, middle + 4, 240);
    qdEndDraw();
  }
  if (previous) qdSetPort(previous);
}

// ---------------------------------------------------------------------------
// Movie screens: mode 7 plays the logo movie (clip 0) and mode 32 `g_battleMovie`, from
// entering the mode to leaving it. The flow knows only the way through them: after the
// loading page (15) the logo when movies play, then 8; after 32 `g_movieAfterMode`.
// Movies advance at the idle step. Tests read how often the flow was moved on.

i32 g_movieAfterMode = 0;
i32 g_battleMovie = 0;
u32 g_enterFirstModeCount = 0;

namespace {

bool IsMovieMode(u32 mode) { return mode == 7 || mode == 32; }

// Zero means there is nowhere to go on to, and Screen_EnterFirstMode then stays where it is. That
// covers mode 15 with movies off, mode 32 while g_movieAfterMode is 0, and modes not listed here.
u32 NextMode(u32 mode) {
  if (mode == 15) return Settings_ShouldPlayVideos() ? 7 : 0;
  if (mode == 7) return 8;
  if (mode == 32) return static_cast<u32>(g_movieAfterMode);
  return 0;
}

}  // namespace

void Screen_GoToMode(u32 mode) {
  // Must run while g_screenMode still holds the mode being left, since that decides whether a
  // movie has to be stopped. Going to the same movie mode again skips this and simply starts the
  // clip anew.
  if (mode != g_screenMode && IsMovieMode(g_screenMode)) {
    Movie_Stop();
    Movie_Release();
    Screen_ClearWindow();
  }
  g_screenMode = mode;
  sys::trace("screen mode=%u", mode);
  if (!IsMovieMode(mode)) {
    DrawModePage(mode);
    return;
  }
  Screen_ClearWindow();
  Movie_Play(mode == 7 ? 0 : g_battleMovie);
  Movie_Start();
}

// Takes at most one step per call: from 15 with movies on, the first call leads to 7 and the
// second to 8, and a third only raises the counter and writes the trace.
void Screen_EnterFirstMode() {
  ++g_enterFirstModeCount;
  sys::trace("screen first");
  if (u32 next = NextMode(g_screenMode)) Screen_GoToMode(next);
}
void Screen_RunPendingMode() {}
void Screen_IdleTick() { Movie_Update(); }
u32 Screen_GetMode() { return g_screenMode; }

// A key has no position, so zeros keep its trace line in the same form as that of a mouse event.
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
// The page goes with the screens; the window port stays until the ports are closed.
void Screen_DeleteAll() {
  qdClosePort(g_backSurface);
  // Null makes DrawModePage do nothing and lets a later Screen_Init create a new surface.
  g_backSurface = nullptr;
}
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
