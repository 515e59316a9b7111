// Battle view rendering: the sprite layers, the sprite cache, wrecks and effects, as the
// application frame starts and frees them.
#pragma once

#include "app/app.h"

#include <string>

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

// ---------------------------------------------------------------------------
// The actors and draw lists the simulation's bridges reach. Until the battle view has
// them each records its call as a line "hook <name> <operands>" in g_viewHooks and the
// trace (a unit record as player:index, none as "-").
extern std::string g_viewHooks;

struct Soldier;
struct Team;
struct Vehicle;
// Puts the actors of the team's living members at their soldiers' places.
void Actor_ResetTeamActors(Team* team);
void Actor_QueueSoldierAction(Soldier* soldier, u8 player, i32 time, u8 record);
// The fall (severity below 3) and the hit sound. Draws one number of the game's
// generator, also before the actors exist, so that every run draws alike: mod 13 for the
// voice on every 17th fall, else mod 18 for the hit sound; the line names the sound.
void Actor_ShowSoldierHit(Soldier* soldier, i32 severity, i32 time, i32 kind);
// Starts the hit counter again (a new battle).
void Actor_ResetHitCounter();
void VActor_ShowVehicleHit(Vehicle* vehicle, i32 a, u8 damage, i32 b);
void VActor_ReportVehicleStatus(Vehicle* vehicle, u8 damage);
void BView_MarkRegion(i32 region, u16 value);
void BView_AddDrawItem(u8 layer, i32 image, i32 priority, i32 x, i32 y);
// Burning spot 0..499 of the effect table (others ignored).
void Fx_StartBurningEffect(i16 spot);

// The pixel centre of a map tile's element (0..15) on the battle map image.
void MapView_ElementCellCentre(u32 tile, u8 subElement, i32* x, i32* y);

// ---------------------------------------------------------------------------
// Aircraft passes (air_pass.cpp): the pass of a side's Plane or CAS aircraft over a map
// pixel from an approach direction (1/128 turn); it sets the side's strike time in the
// Battle and clears the side's air target once it has flown 100 pixels off the map. A
// new start while the side's pass flies only moves its target.
void VActor_StartPlanePass(i32 x, i32 y, i8 side, u16 direction);
void VActor_StartCasPass(i32 x, i32 y, i8 side, u16 direction);
// Moves every pass by the clock units passed since its last move: the battle session's
// frame calls it in the game, the headless runner after each battle step.
void VActor_UpdateAircraft();
// Ends every pass (a new battle).
void VActor_ResetAirPasses();
