// Stand-ins for the battle view: there is nothing to draw or free.
#include "view/view.h"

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
  Settings_SetIntText(SETTING_SCREEN_X, g_fitWidth > 0 ? g_fitWidth : requestedWidth);
  Settings_SetIntText(SETTING_SCREEN_Y, g_fitHeight > 0 ? g_fitHeight : requestedHeight);
  return g_fitFits;
}

void Actor_ResetTeamActors(Team*) {}
