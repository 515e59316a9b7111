// Stand-ins for the battle view: there is nothing to draw or free.
#include "view/view.h"

#include "core/random.h"
#include "data/data.h"
#include "data/data_types.h"
#include "platform/platform.h"

#include <cstdarg>
#include <cstdio>

DrawPort* g_mapImagePort = nullptr;
WreckList* g_wreckList = nullptr;
FxSystem* g_fxSystem = nullptr;

void BView_ClearSpriteLayers() {}
void Rle_InitSpriteCache() {}
void MapView_DimScreen() {}
void VActor_DestroyWreckList(WreckList*) {}
void VActor_FreeTable() {}
void Fx_ResetEffects(FxSystem*) {}

namespace {
i32 g_fitWidth = 0;
i32 g_fitHeight = 0;
bool g_fitFits = true;
}  // namespace

void MapView_SetFitSize(i32 width, i32 height, bool fits) {
  g_fitWidth = width;
  g_fitHeight = height;
  g_fitFits = fits;
}

// Writes the size set for it (or the requested one); no map is read yet.
bool MapView_FitScreenToMap(i32 requestedHeight, i32 requestedWidth) {
  // Each axis falls back on its own: with 800 x 0 set, ScreenX becomes 800 and ScreenY the
  // requested height. The height comes first in this function's parameters, unlike in
  // MapView_SetFitSize.
  Settings_SetIntText(SETTING_SCREEN_X, g_fitWidth > 0 ? g_fitWidth : requestedWidth);
  Settings_SetIntText(SETTING_SCREEN_Y, g_fitHeight > 0 ? g_fitHeight : requestedHeight);
  return g_fitFits;
}

// ---------------------------------------------------------------------------
// Actors and draw lists

std::string g_viewHooks;

namespace {

// Declared apart from its definition to carry the format attribute, which lets the compiler check
// the operands of a call against its format string.
void Hook(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Hook(const char* format, ...) {
  va_list args;
  va_start(args, format);
  App_RecordCallV(g_viewHooks, format, args);
  va_end(args);
}

i32 g_hitFalls = 0;

}  // namespace

void Actor_ResetTeamActors(Team* team) { Hook("hook Actor_ResetTeamActors %s", App_CallRef(team).text); }
void Actor_QueueSoldierAction(Soldier* soldier, u8 player, i32 time, u8 record) {
  Hook("hook Actor_QueueSoldierAction %s %u %d %u", App_CallRef(soldier).text, player, time, record);
}

void Actor_ShowSoldierHit(Soldier* soldier, i32 severity, i32 time, i32 kind) {
  i32 sound;
  // The severity test comes first, so hits of severity 3 or more do not advance the counter. Both
  // branches draw exactly once, which keeps the generator in step whichever sound is chosen. A
  // draw of 30 gives 124 + 4 = 128 on a 17th fall and 55 + 12 = 67 otherwise.
  if (severity < 3 && ++g_hitFalls % 17 == 0)
    sound = 124 + Rand_Next() % 13;  // the voice of every 17th fall
  else
    sound = 55 + Rand_Next() % 18;  // the hit sound
  Hook("hook Actor_ShowSoldierHit %s %d %d %d sound %d", App_CallRef(soldier).text, severity, time,
       kind, sound);
}
// Without this, the first voice of a new battle would depend on the falls counted in the one
// before.
void Actor_ResetHitCounter() { g_hitFalls = 0; }

void VActor_ShowVehicleHit(Vehicle* vehicle, i32 a, u8 damage, i32 b) {
  Hook("hook VActor_ShowVehicleHit %s %d %u %d", App_CallRef(vehicle).text, a, damage, b);
}
void VActor_ReportVehicleStatus(Vehicle* vehicle, u8 damage) {
  Hook("hook VActor_ReportVehicleStatus %s %u", App_CallRef(vehicle).text, damage);
}
void BView_MarkRegion(i32 region, u16 value) { Hook("hook BView_MarkRegion %d %u", region, value); }
void BView_AddDrawItem(u8 layer, i32 image, i32 priority, i32 x, i32 y) {
  Hook("hook BView_AddDrawItem %u %d %d %d %d", layer, image, priority, x, y);
}
void Fx_StartBurningEffect(i16 spot) {
  if (spot < 0 || spot > 499) return;
  Hook("hook Fx_StartBurningEffect %d", spot);
}

// The element's centre in pixels: elements are 10 pixels, four to a tile side.
void MapView_ElementCellCentre(u32 tile, u8 subElement, i32* x, i32* y) {
  // A width of 1 stands in while there is no map, since both results below divide by it.
  const u32 width = g_mapWidth > 0 ? static_cast<u32>(g_mapWidth) : 1;
  // On a map 5 tiles wide, tile 7 is column 2, row 1, and element 6 is column 2, row 1 inside it:
  // x = (8 + 2) * 10 + 5 = 105 and y = (4 + 1) * 10 + 5 = 55. Either pointer may be null.
  if (x) *x = static_cast<i32>(((tile % width) * 4 + subElement % 4) * 10 + 5);
  if (y) *y = static_cast<i32>(((tile / width) * 4 + subElement / 4) * 10 + 5);
}
