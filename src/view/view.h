// Battle view rendering: the sprite layers, the sprite cache, wrecks and effects, as the
// application frame starts and frees them.
#pragma once

#include "app/app.h"

struct WreckList {};
struct FxSystem {};
extern WreckList* g_wreckList;
extern FxSystem* g_fxSystem;

void BView_ClearSpriteLayers();
void Rle_InitSpriteCache();
void MapView_DimScreen();
void VActor_DestroyWreckList(WreckList* list);
void VActor_FreeTable();
void Fx_ResetEffects(FxSystem* fx);
