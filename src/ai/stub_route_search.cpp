// Stand-in until the route search lands: no search finds anything; whole searches answer
// the chain set by SAI_SetRouteAnswer.
#include "ai/ai_local.h"

#include "data/data.h"

#include <algorithm>
#include <vector>

// Lets a caller plant the route and the allowed cells that the search functions then hand back.
// SAI_SetRouteAnswer and SAI_SetAllowedCellsAnswer store bare pointers, which must stay valid
// until replaced, since nothing here copies or frees them. Without a planted set,
// Ai_RouteAllowedCells permits every cell; without a planted chain, SAI_FindRoute returns null.
// Stepwise searches do not use the planted chain: no request is created and SAI_SearchRoute
// answers false.
i32 g_routeMaxSteps = 90;
i32 g_routeMaxOpen = 2000;
u8 g_aiAlwaysDirect = 0;

// ---------------------------------------------------------------------------
// What the position choice asks of parts still to come

namespace {
const u8* g_allowedCellsAnswer = nullptr;
u8* AllCells() {
  static std::vector<u8> all;
  // Refilled on each call, so bits a caller cleared are set again; the minimum of one byte keeps
  // data() pointing at real storage when the size is 0.
  all.assign(static_cast<size_t>(std::max(1, Ai_CellBitSetBytes())), 0xFF);
  return all.data();
}
}  // namespace

bool Ai_UnitIgnoresMarks(const AiUnit*) { return false; }
const u8* Ai_RouteAllowedCells(const AiUnit*) {
  return g_allowedCellsAnswer ? g_allowedCellsAnswer : AllCells();
}
void SAI_SetAllowedCellsAnswer(const u8* set) { g_allowedCellsAnswer = set; }

namespace {
AiLocation* g_routeAnswer = nullptr;
}
AiLocation* SAI_FindRoute(AiLocation* from, AiLocation* to, i8 player, u8 moverKind, i32 weight) {
  // The hook gets the arguments, with -1 for a null location; they have no effect on the answer.
  Ai_Hook("hook SAI_FindRoute %d %d %d %u %d", from ? from->tileIndex : -1,
          to ? to->tileIndex : -1, player, moverKind, weight);
  return g_routeAnswer;
}
void SAI_SetRouteAnswer(AiLocation* chain) { g_routeAnswer = chain; }

RouteRequest* SAI_NewRouteRequest(const AiLocation*, i16, u8*, u8, u8, u8, const AiLocation*,
                                  AiLocation*, i32) {
  return nullptr;
}
bool SAI_SearchRoute(RouteRequest*) { return false; }
void Ai_FreeRouteRequest(RouteRequest*, bool) {}
void SAI_FreeMovePlan(AiUnit* unit) {
  if (unit) unit->routeRequest = nullptr;
}
bool Ai_TileWalledIn(const AiLocation*, i32) { return false; }
bool Ai_IsTaskType4or11to16or19(i32 t) { return t == 4 || (t >= 11 && t <= 16) || t == 19; }
