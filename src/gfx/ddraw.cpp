// The display layer over the platform's virtual display: mode choice, the primary and
// off-screen surfaces, copies with the colour key and clipping, the pixel format, and
// the text of every display result.
#include "gfx/gfx.h"
#include "front/front.h"
#include "battle/battle.h"
#include "front/front.h"
#include "view/view.h"

#include <cstdio>
#include <cstring>

// Opens the virtual display, keeps a sorted list of its usable modes, and wraps surfaces in
// DDSurface records through which locks, contexts, copies and clips pass. dd_Init opens the
// display, sets the mode, makes the primary surface and only then reads the pixel format;
// dd_Release undoes this. A mode search rebuilds the global list, so a node pointer lives only
// until the next search. Results other than Ok mostly pass through Fail to dd_Fatal, while lost
// surfaces are restored and tried again a bounded number of times. The window port holds a copy of
// the primary's wrapper, so a release must tell the owner from the copy.
DisplayModeNode* g_displayModes = nullptr;
DisplayModeNode* g_currentMode = nullptr;
u32 g_fullScreen = 1;
i32 g_screenWidth = 1024;
i32 g_screenHeight = 768;
DDSurface g_primarySurface;

namespace {

constexpr u32 kRequiredDepth = 16;
constexpr i32 kLogLine = 1031;
// A memory surface is never lost or busy; the bound only keeps a wrong answer from
// hanging the game.
constexpr int kMaxRetries = 8;

// Pairs display_open with display_close: dd_Release closes only what EnsureObject has opened.
bool g_objectCreated = false;
bool g_clipperCreated = false;
bool g_cooperativeLevelSet = false;

// Also clears g_currentMode, which points into this list and would otherwise dangle. Since
// dd_EnumerateModes starts here, even a plain search forgets the current mode until SetMode stores
// a new one.
void FreeModes() {
  while (g_displayModes) {
    DisplayModeNode* next = g_displayModes->next;
    delete g_displayModes;
    g_displayModes = next;
  }
  g_currentMode = nullptr;
}

// The object stands for the display itself: without one there is nothing to create.
bool EnsureObject() {
  if (g_objectCreated) return true;
  if (!sys::display_open()) {
    dd_Fatal(0x887600DE);  // no display support
    return false;
  }
  g_objectCreated = true;
  return true;
}

void ShowNoModesAndShutdown() {
  Dlg_MessageBox(g_mainWindow, Res_GetString(30410), Res_GetString(30628), sys::mb::IconError);
  App_Shutdown();
}

// Returns true for Ok, in spite of its name, so callers write "if (!Fail(...)) return false". Any
// other code is reported through dd_Fatal before false comes back.
bool Fail(u32 result) {
  if (result == sys::dderr::Ok) return true;
  dd_Fatal(result);
  return false;
}

void FreeClipData(DDSurface* s) {
  delete s->clipData;
  s->clipData = nullptr;
}

// Overwrites the pointers without freeing them, so it suits only a wrapper whose clip list and
// context are already gone. Callers that replace the primary run FreeClipData first for this
// reason.
void ClearBookkeeping(DDSurface* s) {
  s->clipData = nullptr;
  s->pixels = nullptr;
  s->dc = nullptr;
  s->state = 0;
}

// All colour bits set: three fives make 15 bits, 0x7FFF; five, six and five make 16 bits, 0xFFFF.
// The answer follows g_pixel555 at the time of the call, so dd_Init must have set that before
// off-screen surfaces are made.
u16 WhiteKey() { return g_pixel555 ? 0x7FFF : 0xFFFF; }

}  // namespace

// ---------------------------------------------------------------------------
// Start-up, modes and shutdown

void dd_EnumerateModes() {
  FreeModes();
  for (const sys::DisplayMode& m : sys::display_modes()) {
    // The size test runs on the signed values, before the casts to unsigned, so a negative size is
    // dropped rather than turned into a huge one.
    if (static_cast<u32>(m.bits_per_pixel) != kRequiredDepth || m.width < 800 || m.height < 600) continue;
    auto* node = new DisplayModeNode{static_cast<u32>(m.width), static_cast<u32>(m.height),
                                     static_cast<u32>(m.bits_per_pixel),
                                     static_cast<u32>(m.refresh_rate), nullptr};
    // Behind every node of smaller or equal width: equal widths keep the display's order.
    DisplayModeNode** at = &g_displayModes;
    while (*at && (*at)->width <= node->width) at = &(*at)->next;
    // Links the node in through the pointer that led here, so the head needs no special case. With
    // 800 and 1024 listed, a second 800 lands between them.
    node->next = *at;
    *at = node;
  }
}

bool dd_Init() {
  if (!EnsureObject()) return false;
  g_cooperativeLevelSet = true;
  // The mode comes before the primary surface, whose size is read back from the display, and the
  // colour masks are read last, once the mode is in force.
  if (!dd_SetModeFromSettings()) return false;
  if (!dd_CreatePrimarySurface()) return false;
  dd_CreateClipper();
  const sys::PixelMasks masks = sys::display_masks();
  g_pixel555 = masks.red == 0x7C00 && masks.green == 0x03E0 && masks.blue == 0x001F ? 1 : 0;
  return true;
}

// The surface is released while the display is still open. Clearing g_objectCreated lets a later
// EnsureObject open the display again.
void dd_Release() {
  FreeModes();
  FreeClipData(&g_primarySurface);
  if (g_primarySurface.surface) {
    sys::release_surface(g_primarySurface.surface);
    g_primarySurface.surface = nullptr;
  }
  g_clipperCreated = false;
  g_cooperativeLevelSet = false;
  if (g_objectCreated) sys::display_close();
  g_objectCreated = false;
}

// Needs an exact match of both sizes; among equal sizes the first one the display listed wins. In
// a window it returns true with *node null, so a caller that needs a node must test it as well.
bool dd_FindMode(i32 width, i32 height, DisplayModeNode** node) {
  if (node) *node = nullptr;
  if (!EnsureObject()) return false;
  dd_EnumerateModes();
  if (!g_fullScreen) return true;
  if (!g_displayModes) {
    ShowNoModesAndShutdown();
    return false;
  }
  for (DisplayModeNode* m = g_displayModes; m; m = m->next) {
    if (static_cast<i32>(m->width) == width && static_cast<i32>(m->height) == height) {
      if (node) *node = m;
      return true;
    }
  }
  return false;
}

namespace {

// The mode no smaller than any before it in both directions, among those within the cap.
DisplayModeNode* Largest(u32 maxWidth, u32 maxHeight) {
  DisplayModeNode* best = nullptr;
  u32 bestWidth = 0, bestHeight = 0;
  for (DisplayModeNode* m = g_displayModes; m; m = m->next) {
    if (m->width > maxWidth || m->height > maxHeight) continue;
    // Both sizes must hold up, so width alone does not win: after 1280 x 1024, a 1360 x 768 mode
    // is passed over because 768 is below 1024. Equal sizes replace the best, so the last of them
    // is returned.
    if (m->width >= bestWidth && m->height >= bestHeight) {
      best = m;
      bestWidth = m->width;
      bestHeight = m->height;
    }
  }
  return best;
}

// Stores the node even when it is null; width and height are written only on success, so they keep
// the caller's values on failure.
bool Report(DisplayModeNode* m, i32* width, i32* height, DisplayModeNode** node) {
  if (node) *node = m;
  if (!m) return false;
  if (width) *width = static_cast<i32>(m->width);
  if (height) *height = static_cast<i32>(m->height);
  return true;
}

}  // namespace

bool dd_ChooseDisplayMode(i32* width, i32* height, DisplayModeNode** node) {
  if (node) *node = nullptr;
  if (!EnsureObject()) return false;
  dd_EnumerateModes();
  // The list starts at 800 x 600 and the cap ends there, so only a mode of exactly that size can
  // be chosen.
  return Report(Largest(800, 600), width, height, node);
}

bool dd_FindLargestMode(i32* width, i32* height, DisplayModeNode** node) {
  if (node) *node = nullptr;
  if (!EnsureObject()) return false;
  dd_EnumerateModes();
  if (!g_displayModes) {
    ShowNoModesAndShutdown();
    return false;
  }
  // The caps are the largest unsigned value, so no mode is left out for its size.
  return Report(Largest(~0u, ~0u), width, height, node);
}

bool dd_FindModeOrLargest(i32 width, i32 height) {
  if (width == 0) return dd_FindLargestMode(nullptr, nullptr, nullptr);
  return dd_FindMode(width, height, nullptr);
}

namespace {

// A width of 0 asks for the largest mode, whatever the height. Both callers return early in a
// window, so the success without a node that dd_FindMode gives there does not arise here.
bool SetMode(i32 width, i32 height) {
  DisplayModeNode* node = nullptr;
  const bool found = width == 0 ? dd_FindLargestMode(nullptr, nullptr, &node)
                                : dd_FindMode(width, height, &node);
  if (!found || !node) {
    dd_Fatal(sys::dderr::InvalidMode);
    return false;
  }
  if (!Fail(sys::set_display_mode(static_cast<i32>(node->width), static_cast<i32>(node->height))))
    return false;
  // Stored only after the display took the mode. The search above has already cleared
  // g_currentMode, so a refused mode leaves it null.
  g_currentMode = node;
  return true;
}

}  // namespace

bool dd_SetModeFromSettings() {
  if (!g_fullScreen) return true;
  g_screenWidth = Settings_GetIntFromText(SETTING_SCREEN_X);
  g_screenHeight = Settings_GetIntFromText(SETTING_SCREEN_Y);
  return SetMode(g_screenWidth, g_screenHeight);
}

bool dd_SetDisplayMode(i32 width, i32 height) {
  if (!g_fullScreen) return true;
  return SetMode(width, height);
}

bool dd_ApplyScreenSettings() {
  // The settings are read before and after MapView_FitScreenToMap, because that call may change
  // them. The second pair sets the mode; the first is written back at the end when the widths
  // differ, so the player's own choice survives.
  const i32 playerWidth = Settings_GetIntFromText(SETTING_SCREEN_X);
  const i32 playerHeight = Settings_GetIntFromText(SETTING_SCREEN_Y);
  if (!MapView_FitScreenToMap(playerHeight, playerWidth)) return false;
  const i32 width = Settings_GetIntFromText(SETTING_SCREEN_X);
  const i32 height = Settings_GetIntFromText(SETTING_SCREEN_Y);
  if (dd_IsWindowed()) return true;
  // The clip list goes first: dd_CreatePrimarySurface clears that pointer without freeing it. The
  // old surface is released before the mode changes and a new one is made for the new size.
  FreeClipData(&g_primarySurface);
  if (g_primarySurface.surface) {
    sys::release_surface(g_primarySurface.surface);
    g_primarySurface.surface = nullptr;
  }
  if (!dd_SetDisplayMode(width, height) || !dd_CreatePrimarySurface()) return false;
  dd_ResizeWindowPort(width, height);
  if (width != playerWidth) {
    Settings_SetIntText(SETTING_SCREEN_X, playerWidth);
    Settings_SetIntText(SETTING_SCREEN_Y, playerHeight);
  }
  return true;
}

// Does nothing in a window or when the primary already has this size. Otherwise it drops the old
// primary, and the new one is made only if the mode was set.
bool dd_SwitchTo800x600() {
  if (!g_fullScreen) return true;
  if (g_primarySurface.surface && g_primarySurface.width == 800 && g_primarySurface.height == 600)
    return true;
  FreeClipData(&g_primarySurface);
  if (g_primarySurface.surface) {
    sys::release_surface(g_primarySurface.surface);
    g_primarySurface.surface = nullptr;
  }
  return dd_SetDisplayMode(800, 600) && dd_CreatePrimarySurface();
}

bool dd_IsWindowed() { return !g_fullScreen; }
// The virtual screen takes every mode: the desktop's own depth plays no part.
bool dd_IsDisplayUsable() { return g_fullScreen != 0 || sys::screen_bits_per_pixel() == 16; }
// A constant false, since the required depth is 16.
bool dd_IsPaletteDepth() { return kRequiredDepth == 8; }
// A constant false; the lock and copy functions deal with a lost surface themselves, by restoring
// and trying again.
bool dd_TestCooperativeLevel() { return false; }

void dd_RestoreAllSurfaces() {
  TBX_RestoreSurfaces();
  qdRestoreAllPorts();
}

DDSurface* dd_GetPrimarySurface() { return &g_primarySurface; }

sys::Rect g_windowRects[4] = {};

void dd_ResizeWindowPort(i32 width, i32 height) {
  for (sys::Rect& r : g_windowRects) r = sys::Rect{0, 0, width, height};
  // Makes another port current first, because closing the current port would leave none.
  // g_windowPort is cleared before the new port is opened, so a refusal leaves null there and not
  // the closed port.
  qdSetPort(g_backSurface);
  qdClosePort(g_windowPort);
  g_windowPort = nullptr;
  DrawPort* port = nullptr;
  if (!qdOpenPort(&port, PORT_WINDOW, &g_windowRects[0])) return;
  g_windowPort = port;
  qdSetPort(port);
  if (!App_IsSuspended()) Screen_ClearWindow();
}

void dd_OnFatalError() {}

// ---------------------------------------------------------------------------
// Surfaces

void dd_ReadSurfaceDesc(DDSurface* s) {
  i32 pitch = 0, width = 0, height = 0;
  // On failure the wrapper keeps its former sizes.
  if (!Fail(sys::surface_desc(s->surface, &pitch, &width, &height))) return;
  s->pitch = pitch;
  s->width = static_cast<u32>(width);
  s->height = static_cast<u32>(height);
}

// Unlike dd_ReadSurfaceDesc, a failure here is returned quietly, without the fatal report, and the
// wrapper is not changed.
bool dd_GetSurfaceSize(DDSurface* s, i32* width, i32* height) {
  if (!s || !s->surface) return false;
  return sys::surface_desc(s->surface, nullptr, width, height) == sys::dderr::Ok;
}

bool dd_CreateOffscreenSurface(DDSurface* s, i32 width, i32 height) {
  if (!s) return false;
  sys::Surface* made = nullptr;
  if (!Fail(sys::create_surface(width, height, &made))) return false;
  s->surface = made;
  dd_ReadSurfaceDesc(s);
  // Every off-screen surface gets white as its colour key, so white pixels are left out of keyed
  // copies.
  if (!dd_SetColorKey(s, WhiteKey())) return false;
  s->sharesPrimary = 0;
  ClearBookkeeping(s);
  return true;
}

// Does not release a former primary; the caller must do so first, or its pointer is overwritten.
bool dd_CreatePrimarySurface() {
  sys::Surface* made = nullptr;
  if (!Fail(sys::create_primary_surface(&made))) return false;
  g_primarySurface.surface = made;
  g_primarySurface.sharesPrimary = 1;
  dd_ReadSurfaceDesc(&g_primarySurface);
  ClearBookkeeping(&g_primarySurface);
  return true;
}

// The wrapper's own clip list and context are freed in either case; only the platform surface may
// be shared. Returns 1 whatever happens, null included.
u32 dd_ReleaseSurface(DDSurface* s) {
  if (!s) return 1;
  FreeClipData(s);
  if (s->dc) {
    delete s->dc;
    s->dc = nullptr;
  }
  // A copy of the primary's wrapper does not own the primary.
  if (s->surface && s != &g_primarySurface && s->surface == g_primarySurface.surface) {
    s->surface = nullptr;
    return 1;
  }
  sys::release_surface(s->surface);
  s->surface = nullptr;
  return 1;
}

// Failure is reported here, yet the raw result is returned too. The retry loops ignore it and
// simply try their operation again.
u32 dd_RestoreSurface(DDSurface* s) {
  const u32 result = sys::restore_surface(s ? s->surface : nullptr);
  Fail(result);
  return result;
}

bool dd_SetColorKey(DDSurface* s, u16 key) {
  for (int attempt = 0; attempt < kMaxRetries; ++attempt) {
    const u32 result = sys::set_color_key(s ? s->surface : nullptr, key);
    // Only a busy surface is tried again; any other result ends the loop at once. Eight busy
    // answers in a row become a fatal report.
    if (result == sys::dderr::WasStillDrawing) continue;
    return Fail(result);
  }
  return Fail(sys::dderr::WasStillDrawing);
}

// The pixel pointer holds only until dd_UnlockSurface clears it, so each successful lock needs its
// unlock. A lost surface is restored before the next try; other failures are reported at once.
bool dd_LockSurface(DDSurface* s) {
  if (!s) return false;
  for (int attempt = 0; attempt < kMaxRetries; ++attempt) {
    sys::Pixels px;
    const u32 result = sys::lock_surface(s->surface, &px);
    if (result == sys::dderr::SurfaceLost) {
      dd_RestoreSurface(s);
      continue;
    }
    if (!Fail(result)) return false;
    s->pixels = px.data;
    return true;
  }
  return Fail(sys::dderr::SurfaceLost);
}

bool dd_UnlockSurface(DDSurface* s) {
  if (!s) return false;
  if (!Fail(sys::unlock_surface(s->surface))) return false;
  s->pixels = nullptr;
  return true;
}

// A drawing context is the locked pixels for the drawing context of the platform.
bool dd_GetSurfaceDC(DDSurface* s) {
  if (!s) return false;
  for (int attempt = 0; attempt < kMaxRetries; ++attempt) {
    sys::Pixels px;
    const u32 result = sys::lock_surface(s->surface, &px);
    if (result == sys::dderr::SurfaceLost) {
      dd_RestoreSurface(s);
      continue;
    }
    if (result == sys::dderr::WasStillDrawing) continue;
    if (!Fail(result)) return false;
    // The context is a heap copy, since px ends with this call. The wrapper owns it until
    // dd_ReleaseSurfaceDC deletes it and ends the lock.
    s->dc = new sys::Pixels(px);
    return true;
  }
  return Fail(sys::dderr::SurfaceLost);
}

bool dd_ReleaseSurfaceDC(DDSurface* s) {
  // Without a held context nothing is unlocked, so a lock taken by dd_LockSurface must be ended by
  // dd_UnlockSurface.
  if (!s || !s->dc) return false;
  delete s->dc;
  s->dc = nullptr;
  return Fail(sys::unlock_surface(s->surface));
}

bool dd_BlitSurface(DDSurface* dest, const sys::Rect* destRect, DDSurface* source,
                    const sys::Rect* sourceRect, u32 transparent, i32 callerLine) {
  const i32 sourceWidth = sourceRect->right - sourceRect->left;
  const i32 sourceHeight = sourceRect->bottom - sourceRect->top;
  const i32 destWidth = destRect->right - destRect->left;
  const i32 destHeight = destRect->bottom - destRect->top;
  // Starting as lost makes the loop run the first time; after that only a lost result repeats it,
  // with the destination restored before each new try.
  u32 result = sys::dderr::SurfaceLost;
  for (int attempt = 0; attempt < kMaxRetries && result == sys::dderr::SurfaceLost; ++attempt) {
    if (attempt > 0) dd_RestoreSurface(dest);
    // A stretched or clipped copy goes the slow way, which knows no colour key.
    if (sourceWidth != destWidth || sourceHeight != destHeight || dest->clipData) {
      result = sys::blit(dest->surface, *destRect, source->surface, *sourceRect);
    } else {
      // Takes just the destination's corner, as the sizes are equal here. Only the value 1 turns
      // the colour key on; any other number copies opaque.
      result = sys::blit_fast(dest->surface, destRect->left, destRect->top, source->surface,
                              *sourceRect, transparent == 1);
    }
  }
  if (result == sys::dderr::Ok) return true;
  std::snprintf(g_errorText, sizeof g_errorText,
                "Line :%d CORRECT SRC Height :%d: Width:%d: DEST Rect Height :%d: Width:%d:",
                callerLine, sourceHeight, sourceWidth, destHeight, destWidth);
  // Logged before dd_Fatal, which is given only the result code and so cannot tell the sizes or
  // the calling line.
  Log_Message(g_errorText, "Tools/ddraw_glue", kLogLine);
  dd_Fatal(result);
  return false;
}

// Ignores its flags and uses the general copy even for equal sizes, so the colour key is never
// applied.
bool dd_BlitSurfaceFlags(DDSurface* dest, const sys::Rect* destRect, DDSurface* source,
                         const sys::Rect* sourceRect, u32) {
  u32 result = sys::dderr::SurfaceLost;
  for (int attempt = 0; attempt < kMaxRetries && result == sys::dderr::SurfaceLost; ++attempt) {
    if (attempt > 0) dd_RestoreSurface(dest);
    result = sys::blit(dest->surface, *destRect, source->surface, *sourceRect);
  }
  return Fail(result);
}

void dd_CreateClipper() { g_clipperCreated = true; }

bool dd_SetClipRegion(DDSurface* s, const std::vector<sys::Rect>* region) {
  if (!s) return false;
  if (region) {
    auto* copy = new std::vector<sys::Rect>(*region);
    // The platform takes the new list before the old copy is freed, so a refusal leaves the
    // wrapper's former clip in place. A region that is empty but not null still sets clipData and
    // so keeps copies on the slower path.
    if (!Fail(sys::set_clip_list(s->surface, *copy))) {
      delete copy;
      return false;
    }
    FreeClipData(s);
    s->clipData = copy;
    return true;
  }
  FreeClipData(s);
  return Fail(sys::set_clip_list(s->surface, {}));
}

void dd_SetScreenClipper(const std::vector<sys::Rect>* region) {
  // Both wrappers of the screen carry the clip, so copies onto either take the clipped
  // path; each keeps its own copy of the rectangles, freed with its surface.
  if (g_windowPort) dd_SetClipRegion(&g_windowPort->surface, region);
  dd_SetClipRegion(&g_primarySurface, region);
}

// ---------------------------------------------------------------------------
// Errors (the pixel format's helpers are in pixel_format.cpp)

void dd_Fatal(u32 result) { Err_Fatal(dd_ErrorText(result)); }
