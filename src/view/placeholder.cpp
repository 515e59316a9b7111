// Stand-ins for the battle view: there is nothing to draw or free.
#include "view/view.h"

WreckList* g_wreckList = nullptr;
FxSystem* g_fxSystem = nullptr;

void BView_ClearSpriteLayers() {}
void Rle_InitSpriteCache() {}
void MapView_DimScreen() {}
void VActor_DestroyWreckList(WreckList*) {}
void VActor_FreeTable() {}
void Fx_ResetEffects(FxSystem*) {}
