// Battle view rendering: the sprite layers, the sprite cache, wrecks and effects, as the
// application frame starts and frees them.
#pragma once

#include "app/app.h"

struct DrawPort;
// The port holding the whole battle map image; null until the battle view draws one.
extern DrawPort* g_mapImagePort;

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
// Fits the screen to the battle map: writes the ScreenX and ScreenY settings and says
// whether that size fits. Until the battle map exists it writes the size set by
// MapView_SetFitSize (or the requested size when none is set) and answers true.
bool MapView_FitScreenToMap(i32 requestedHeight, i32 requestedWidth);
void MapView_SetFitSize(i32 width, i32 height, bool fits);

struct Team;
// Puts the actors of the team's living members at their soldiers' places (nothing to do
// until the battle view has actors).
void Actor_ResetTeamActors(Team* team);
