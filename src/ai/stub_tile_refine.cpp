// Stand-in until the tile refinement lands: a cell path costs its fine steps as they
// stand.
#include "ai/ai_local.h"

#include "data/data.h"

#include <algorithm>
#include <vector>

u32 Ai_RefineCellPath(u16 first, bool startWalledIn) {
  RouteNode* a = Ai_RouteNodeAt(first);
  if (!a || !Ai_RouteNodeAt(static_cast<u16>(a->next))) return 0;
  if (startWalledIn && Ai_RouteNodeAt(static_cast<u16>(a->next))->next == -1) return 2000;
  u32 total = 0;
  for (RouteNode* b = Ai_RouteNodeAt(static_cast<u16>(a->next)); b;
       a = b, b = Ai_RouteNodeAt(static_cast<u16>(b->next))) {
    const u32 c = Ai_LocMoveCost(g_routeNodes.taskType, &a->location, &b->location, true);
    if (c == 0) return 0;
    total += c;
  }
  return total;
}
u32 Ai_TileSearch(u16, u16, u16) { return 0; }
