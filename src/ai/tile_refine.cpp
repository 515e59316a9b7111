// The tile-level refinement of a cell path: the tile each intermediate cell is crossed by,
// and where none will do (or the ground is a bridge or marked), a small best-first search
// over tiles whose trimmed path is spliced into the chain.
#include "ai/ai_local.h"

#include <new>
#include <vector>

namespace {

constexpr i16 kNone = -1;
constexpr i32 kMaxInsertions = 100;
constexpr i64 kNoBest = 1000000;
constexpr u8 kCentrePos = 5;

i16 AsField(u16 i) { return static_cast<i16>(i); }
u16 AsIndex(i16 i) { return static_cast<u16>(i); }

RouteNode* NodeAt(u16 i) {
  RouteNode* n = Ai_RouteNodeAt(i);
  return n && n->inUse ? n : nullptr;
}

i32 SearchClass() {
  const i32 c = g_routeNodes.moverClass;
  return c >= 0 && c < 4 ? c : 0;
}

u32 FineCost(const AiLocation* a, const AiLocation* b) { return Ai_RefineStepCost(a, b); }

// The step cost memo: open addressing over a fixed table, emptied by moving the stamp on.
// The key is every field of both ends the step cost reads.
struct StepKey {
  i32 a[6];
  i32 b[6];
  u8 taskType;
  bool operator==(const StepKey&) const = default;
};

struct StepEntry {
  StepKey key;
  u32 cost;
  u32 stamp;
};

constexpr u32 kMemoSlots = 1u << 14;
constexpr u32 kMemoMostUsed = kMemoSlots / 4 * 3;

StepEntry g_memo[kMemoSlots];
u32 g_memoStamp = 1;
u32 g_memoUsed = 0;
i32 g_memoDepth = 0;

void KeyFields(const AiLocation* l, i32* f) {
  f[0] = l->cellX;
  f[1] = l->cellY;
  f[2] = l->tileX;
  f[3] = l->tileY;
  f[4] = l->tileIndex;
  f[5] = l->tilePos;
}

u32 HashOf(const StepKey& k) {
  // The tile and the element tell most steps apart.
  u32 h = k.taskType;
  for (const i32 f : {k.a[4], k.a[5], k.b[4], k.b[5]}) {
    h = (h ^ static_cast<u32>(f)) * 0x9E3779B1u;
    h ^= h >> 16;
  }
  return h;
}

// The tile's cost for the class; no way outside the grid.
u32 TileCostOf(const AiLocation* location, i32 moverClass) {
  const AiCell* cell = Ai_CellOf(location);
  if (!cell || location->subTile < -1 || location->subTile > 7) return kAiNoWay;
  return cell->tileCost[location->subTile + 1][moverClass];
}

// The cell-only location of the location's cell, moved to the sub-tile.
AiLocation CellTile(const AiLocation* location, i32 subTile, u8 tilePos) {
  AiLocation l;
  Ai_LocationSetCellOnly(&l, location->cellX, location->cellY);
  Ai_LocationSetSubTile(&l, subTile);
  Ai_LocationSetTilePos(&l, tilePos);
  return l;
}

bool SameTile(const AiLocation* a, const AiLocation* b) {
  return a->tileX == b->tileX && a->tileY == b->tileY;
}

i32 Wrap8(i32 d) { return ((d % 8) + 8) % 8; }

bool MarksCount(const AiCell* cell) { return !g_routeNodes.ignoreMarks && cell->anyMarked; }

// The weighted cost of standing on A between prev and B when it is below best, with the
// step onto A in c1; else best or more (and c1 may be 0 then). Either step costs at least 1:
// when that is already too dear, the simulation is not asked for it.
i64 CrossingCost(const AiLocation* prev, const AiLocation* a, const AiLocation* b, i64 best,
                 u32* c1) {
  *c1 = 0;
  const i64 mw = g_routeNodes.moveWeight, ew = g_routeNodes.exposureWeight;
  const u8 t = g_routeNodes.taskType;
  const bool bound = mw >= 0;
  const i64 exposure = ew * Ai_LocExposureCost(t, prev, a) + ew * Ai_LocExposureCost(t, a, b);
  if (bound && exposure + 2 * mw >= best) return best;
  *c1 = FineCost(prev, a);
  if (*c1 == 0) return best;
  const i64 known = mw * *c1 + exposure;
  if (bound && known + mw >= best) return best;
  const u32 u = FineCost(a, b);
  const u32 c2 = u == 0 ? kAiNoWay : u;
  return known + mw * c2;
}

}  // namespace

// ---------------------------------------------------------------------------
// The step cost memo

u32 Ai_RefineStepCost(const AiLocation* a, const AiLocation* b) {
  const u8 taskType = g_routeNodes.taskType;
  if (g_memoDepth <= 0 || !a || !b) return Ai_LocMoveCost(taskType, a, b, true);
  StepKey key{};
  KeyFields(a, key.a);
  KeyFields(b, key.b);
  key.taskType = taskType;
  u32 slot = HashOf(key) & (kMemoSlots - 1);
  for (; g_memo[slot].stamp == g_memoStamp; slot = (slot + 1) & (kMemoSlots - 1))
    if (g_memo[slot].key == key) return g_memo[slot].cost;
  const u32 cost = Ai_LocMoveCost(taskType, a, b, true);
  if (g_memoUsed < kMemoMostUsed) {
    g_memo[slot] = StepEntry{key, cost, g_memoStamp};
    ++g_memoUsed;
  }
  return cost;
}

void Ai_StepMemoEnter() {
  if (g_memoDepth++ == 0) Ai_StepMemoForget();
}

void Ai_StepMemoLeave() {
  if (g_memoDepth > 0) --g_memoDepth;
}

void Ai_StepMemoForget() {
  g_memoUsed = 0;
  if (++g_memoStamp == 0) {
    // The stamp wrapped: old entries could pass for new ones.
    for (StepEntry& e : g_memo) e.stamp = 0;
    g_memoStamp = 1;
  }
}

// ---------------------------------------------------------------------------
// Visited cells

VisitedCell* Ai_NewVisitedCell(const AiLocation* location) {
  VisitedCell* v = new (std::nothrow) VisitedCell;
  if (!v) return nullptr;
  Ai_LocationSetCellOnly(&v->cell, location ? location->cellX : -1,
                         location ? location->cellY : -1);
  for (i16& n : v->nodes) n = kNone;
  v->count = 0;
  v->next = nullptr;
  return v;
}

VisitedCell* Ai_RecordVisitedNode(VisitedCell* list, const AiLocation* location, u16 node,
                                  bool* ok) {
  if (ok) *ok = false;
  if (!location || location->subTile < -1 || location->subTile > 7) return list;
  VisitedCell* last = nullptr;
  VisitedCell* v = list;
  for (; v && !Ai_SameCell(&v->cell, location); v = v->next) last = v;
  if (!v) {
    v = Ai_NewVisitedCell(location);
    if (!v) return list;
    if (last) last->next = v;
    else list = v;
  }
  v->nodes[location->subTile + 1] = AsField(node);
  ++v->count;
  if (ok) *ok = true;
  return list;
}

u16 Ai_FindVisitedNode(const VisitedCell* list, const AiLocation* location) {
  if (!location || location->subTile < -1 || location->subTile > 7) return kAiNoNode;
  for (const VisitedCell* v = list; v; v = v->next)
    if (Ai_SameCell(&v->cell, location)) return AsIndex(v->nodes[location->subTile + 1]);
  return kAiNoNode;
}

void Ai_FreeVisitedCells(VisitedCell* list) {
  while (list) {
    VisitedCell* after = list->next;
    Ai_LocationFreeChain(&list->cell);
    delete list;
    list = after;
  }
}

// ---------------------------------------------------------------------------
// Entry tiles

void Ai_EntryTiles(u16 cur, u16 prev, u16 next, i8* tiles, i32 moverClass) {
  if (!tiles) return;
  tiles[0] = tiles[1] = tiles[2] = kAiNoEntryTile;
  const RouteNode* c = NodeAt(cur);
  if (!c) return;
  const RouteNode* n = NodeAt(next);
  const RouteNode* p = NodeAt(prev);
  if (!n || !p) {
    tiles[0] = c->location.subTile;
    return;
  }
  const i32 dIn = Ai_DirectionTo(&p->location, &c->location);
  const i32 dOut = Ai_DirectionTo(&c->location, &n->location);
  // The rim tile on the inside of a turn goes first.
  i32 order[3] = {dOut, dOut - 1, dOut + 1};
  const bool straightIn = dIn % 2 == 0;
  const i32 turn = Wrap8(dOut - dIn);
  if ((straightIn && turn == 2) || (!straightIn && turn == 3)) {
    order[0] = dOut + 1;
    order[1] = dOut;
    order[2] = dOut - 1;
  } else if ((straightIn && turn == 6) || (!straightIn && turn == 5)) {
    order[0] = dOut - 1;
    order[1] = dOut;
    order[2] = dOut + 1;
  }
  for (i32 i = 0; i < 3; ++i) tiles[i] = static_cast<i8>(Wrap8(order[i]));
  const AiCell* cell = Ai_CellOf(&c->location);
  if (!cell || moverClass < 0 || moverClass > 3) return;
  // Stable: equal costs keep the order above.
  for (i32 i = 1; i < 3; ++i)
    for (i32 j = i; j > 0 && cell->tileCost[tiles[j] + 1][moverClass] <
                                 cell->tileCost[tiles[j - 1] + 1][moverClass];
         --j) {
      const i8 t = tiles[j];
      tiles[j] = tiles[j - 1];
      tiles[j - 1] = t;
    }
}

// ---------------------------------------------------------------------------
// Trimming and splicing

u16 Ai_TrimTilePath(u16 head, u16 cur, u16 next, const i8* tiles, bool final) {
  const RouteNode* c = NodeAt(cur);
  const RouteNode* nx = NodeAt(next);
  if (!NodeAt(head)) return head;
  const bool testCuts = !final && c && nx && tiles && tiles[0] != kAiNoEntryTile;
  const i64 mw = g_routeNodes.moveWeight, ew = g_routeNodes.exposureWeight;
  const u8 taskType = g_routeNodes.taskType;
  u16 before = kAiNoNode;
  u16 at = head;
  for (i32 guard = 0; at != kAiNoNode && guard < g_routeNodes.count; ++guard) {
    RouteNode* n = NodeAt(at);
    if (!n) break;
    const u16 after = AsIndex(n->next);
    if (testCuts && after != kAiNoNode && Ai_SameCell(&n->location, &c->location)) {
      const i8 s = n->location.subTile;
      const bool entry = s == tiles[0] || s == tiles[1] || s == tiles[2];
      const u32 cost = entry ? FineCost(&n->location, &nx->location) : 0;
      if (cost != 0) {
        bool cut = s == tiles[0];
        if (!cut) {
          const i64 a = static_cast<i64>(Ai_LocExposureCost(taskType, &n->location,
                                                            &nx->location)) *
                            ew +
                        mw * cost;
          const AiLocation first = CellTile(&n->location, tiles[0], kCentrePos);
          const u32 u = FineCost(&first, &nx->location);
          const u32 firstCost = u == 0 ? kAiNoWay : u;
          const i64 b = static_cast<i64>(Ai_LocExposureCost(taskType, &first, &nx->location)) *
                            ew +
                        mw * firstCost;
          const i64 reached = static_cast<i64>(n->totalCost) - n->stepCost;
          cut = firstCost == kAiNoWay || a <= reached + b;
        }
        if (cut) {
          Ai_FreeRouteNodes(after);
          n->next = kNone;
          break;
        }
      }
    }
    RouteNode* b = NodeAt(before);
    if (b && b->dirFromParent == n->dirFromParent) {
      // A run in one direction keeps its first node only.
      b->next = AsField(after);
      if (RouteNode* a = NodeAt(after)) a->parent = AsField(before);
      n->next = kNone;
      Ai_ReleaseRouteNode(at);
      at = after;
      continue;
    }
    before = at;
    at = after;
  }
  return head;
}

u32 Ai_SpliceTilePath(u16 head, u16 prev, u16 cur) {
  RouteNode* p = NodeAt(prev);
  RouteNode* c = NodeAt(cur);
  if (!p || !c) return 0;
  if (RouteNode* h = NodeAt(head); h && Ai_SameCellAndSubTile(&h->location, &p->location))
    head = Ai_ReleaseRouteNode(head);
  if (!NodeAt(head)) return FineCost(&p->location, &c->location);

  p->next = AsField(head);
  NodeAt(head)->parent = AsField(prev);
  u32 sum = 0;
  bool passable = true;
  u16 last = prev;
  for (i32 guard = 0; guard < g_routeNodes.count; ++guard) {
    const RouteNode* a = NodeAt(last);
    const RouteNode* b = a ? NodeAt(AsIndex(a->next)) : nullptr;
    if (!b) break;
    const u32 cost = FineCost(&a->location, &b->location);
    if (cost == 0) passable = false;
    sum += cost;
    last = AsIndex(a->next);
  }
  if (!passable) return 0;

  RouteNode* l = NodeAt(last);
  c->parent = l->parent;
  if (l->location.subTile != c->location.subTile)
    Ai_LocationSetSubTile(&c->location, l->location.subTile);
  const u16 before = AsIndex(l->parent);
  l->next = kNone;
  Ai_ReleaseRouteNode(last);
  if (RouteNode* b = NodeAt(before)) b->next = AsField(cur);
  return sum;
}

// ---------------------------------------------------------------------------
// The local tile search

namespace {

struct StepMemoScope {
  StepMemoScope() { Ai_StepMemoEnter(); }
  ~StepMemoScope() { Ai_StepMemoLeave(); }
  StepMemoScope(const StepMemoScope&) = delete;
  StepMemoScope& operator=(const StepMemoScope&) = delete;
};

// A tile search that found no way, within one search and with no frame run since: asked
// again from the same places, it would find none again. Everything the search reads of
// the nodes and the pool is in the key.
struct FailedSearch {
  i32 places[3][6];
  i8 subTiles[3];
  bool hasNext;
  u8 level;
  u8 taskType, ignoreMarks;
  i8 moverClass;
  i16 moveWeight, exposureWeight;
  bool operator==(const FailedSearch&) const = default;
};

std::vector<FailedSearch> g_failedSearches;
u32 g_failedSearchesStamp = 0;

FailedSearch FailedSearchKey(const RouteNode* p, const RouteNode* c, const RouteNode* n) {
  FailedSearch k{};
  const RouteNode* nodes[3] = {p, c, n};
  for (i32 i = 0; i < 3; ++i) {
    if (!nodes[i]) continue;
    KeyFields(&nodes[i]->location, k.places[i]);
    k.subTiles[i] = nodes[i]->location.subTile;
  }
  k.hasNext = n != nullptr;
  k.level = c->level;
  k.taskType = g_routeNodes.taskType;
  k.ignoreMarks = g_routeNodes.ignoreMarks;
  k.moverClass = g_routeNodes.moverClass;
  k.moveWeight = g_routeNodes.moveWeight;
  k.exposureWeight = g_routeNodes.exposureWeight;
  return k;
}

bool KnownToFail(const FailedSearch& k) {
  if (g_memoDepth <= 0 || g_failedSearchesStamp != g_memoStamp) return false;
  for (const FailedSearch& f : g_failedSearches)
    if (f == k) return true;
  return false;
}

void RecordFailure(const FailedSearch& k) {
  if (g_memoDepth <= 0) return;
  if (g_failedSearchesStamp != g_memoStamp) {
    g_failedSearches.clear();
    g_failedSearchesStamp = g_memoStamp;
  }
  if (g_failedSearches.size() < 1024) g_failedSearches.push_back(k);
}

u32 TileSearch(u16 prev, u16 cur, u16 next) {
  RouteNode* p = NodeAt(prev);
  RouteNode* c = NodeAt(cur);
  if (!p || !c || !Ai_CellOf(&c->location)) return 0;
  const i32 moverClass = SearchClass();
  const bool final = !NodeAt(next);
  const FailedSearch key = FailedSearchKey(p, c, NodeAt(next));
  if (KnownToFail(key)) return 0;

  VisitedCell* cells = Ai_NewVisitedCell(&c->location);
  if (!cells) return 0;
  i8 tiles[3];
  Ai_EntryTiles(cur, prev, final ? kAiNoNode : next, tiles, moverClass);
  const AiLocation start = CellTile(&c->location, tiles[0],
                                    final ? c->location.tilePos : kCentrePos);
  if (!Ai_CellOf(&start)) {
    Ai_FreeVisitedCells(cells);
    return 0;
  }
  // Nodes made below may move the pool: prev is read through this copy.
  AiLocation goal;
  Ai_LocationCopyInit(&goal, &p->location);

  u16 open = kAiNoNode;
  u16 visited = kAiNoNode;
  u16 reached = kAiNoNode;
  bool failed = false;
  const u16 s = SAI_NewTileRouteNode(&start, kAiNoNode, &goal, c->level, 255);
  bool recorded = false;
  if (s != kAiNoNode) cells = Ai_RecordVisitedNode(cells, &start, s, &recorded);
  if (!recorded) {
    Ai_ReleaseRouteNode(s);
    failed = true;
  } else {
    open = Ai_RouteListInsert(s, open, 0, true);
  }
  i32 insertions = 1;
  SAI_YieldToFrame();
  // The frame may have changed the ground and the cells' costs.
  Ai_StepMemoForget();
  Ai_CellNodeMemoForget();

  while (!failed && open != kAiNoNode && insertions < kMaxInsertions) {
    const u16 n = open;
    open = Ai_RouteListUnlink(n, open, false);
    visited = Ai_RouteListInsert(n, visited, 1, false);
    const RouteNode& nn = *Ai_RouteNodeAt(n);
    const i32 back = nn.dirFromParent < 8 ? Ai_OppositeDir(nn.dirFromParent) : -1;
    const i32 tileX = nn.location.tileX, tileY = nn.location.tileY;
    for (i32 d = 0; d < 8 && !failed; ++d) {
      if (d == back) continue;
      AiLocation to;
      Ai_LocationInitTile(&to, tileX + Ai_DirDx(d), tileY + Ai_DirDy(d), kCentrePos, nullptr);
      if (!Ai_CellOf(&to)) continue;
      const bool atPrev = SameTile(&to, &goal);
      if (!atPrev && TileCostOf(&to, moverClass) == kAiNoWay) continue;
      const u16 cn = SAI_NewTileRouteNode(&to, n, &goal, 0, static_cast<u8>(d));
      if (cn == kAiNoNode) {
        failed = true;
        break;
      }
      RouteNode& cc = *Ai_RouteNodeAt(cn);
      if (cc.moveCost == 0) {
        Ai_ReleaseRouteNode(cn);
        continue;
      }
      // A step no cheaper than the tile's own node goes whichever way it can be walked:
      // the simulation need not be asked about it.
      const u16 e = atPrev ? kAiNoNode : Ai_FindVisitedNode(cells, &to);
      RouteNode* en = e != kAiNoNode ? NodeAt(e) : nullptr;
      if (e != kAiNoNode && (!en || cc.totalCost >= en->totalCost)) {
        Ai_ReleaseRouteNode(cn);
        continue;
      }
      // The search runs toward prev but the route is walked from it, and a step's cost
      // need not be the same both ways (a vehicle may leave a tile it cannot enter): the
      // step must also be walkable the way the route will take it, or the splice below
      // refuses the path that was found.
      if (FineCost(&to, &Ai_RouteNodeAt(n)->location) == 0) {
        Ai_ReleaseRouteNode(cn);
        continue;
      }
      if (atPrev) {
        reached = cn;
        break;
      }
      u16 into = cn;
      if (e != kAiNoNode) {
        if (en->list == 0) open = Ai_RouteListUnlink(e, open, false);
        else visited = Ai_RouteListUnlink(e, visited, false);
        Ai_RouteNodeCopyInto(e, cn);
        Ai_ReleaseRouteNode(cn);
        into = e;
      } else {
        bool ok = false;
        cells = Ai_RecordVisitedNode(cells, &to, cn, &ok);
        if (!ok) {
          Ai_ReleaseRouteNode(cn);
          failed = true;
          break;
        }
      }
      open = Ai_RouteListInsert(into, open, 0, true);
      ++insertions;
    }
    if (reached != kAiNoNode) break;
  }

  u32 result = 0;
  if (reached != kAiNoNode) {
    // A node of the path may have gone back to the open list with a cheaper way in;
    // the path must leave both lists whole.
    u16 i = AsIndex(Ai_RouteNodeAt(reached)->parent);
    for (i32 guard = 0; guard < g_routeNodes.count; ++guard) {
      RouteNode* a = NodeAt(i);
      if (!a) break;
      if (a->list == 0) {
        open = Ai_RouteListUnlink(i, open, false);
        visited = Ai_RouteListInsert(i, visited, 1, false);
      }
      i = AsIndex(a->parent);
    }
    i32 count = 0;
    visited = Ai_RouteListReversePath(reached, visited, &count, 2);
    Ai_FreeRouteNodes(open);
    Ai_FreeRouteNodes(visited);
    const u16 head = Ai_TrimTilePath(reached, cur, next, tiles, final);
    result = Ai_SpliceTilePath(head, prev, cur);
    if (result == 0) {
      // What hangs from prev goes, and prev leads to cur again.
      p = NodeAt(prev);
      c = NodeAt(cur);
      if (p->next != AsField(cur)) Ai_FreeRouteNodes(AsIndex(p->next));
      p->next = AsField(cur);
      c->parent = AsField(prev);
    }
  } else {
    Ai_FreeRouteNodes(open);
    Ai_FreeRouteNodes(visited);
    if (!failed) RecordFailure(key);
  }
  Ai_FreeVisitedCells(cells);
  Ai_LocationFreeChain(&goal);
  return result;
}

// ---------------------------------------------------------------------------
// Refinement along a cell path

u32 RefineCellPath(u16 first, bool startWalledIn) {
  RouteNode* a = NodeAt(first);
  if (!a || !NodeAt(AsIndex(a->next))) return 0;
  u16 prev = first;
  if (startWalledIn) {
    prev = AsIndex(a->next);
    if (!NodeAt(AsIndex(NodeAt(prev)->next))) return kAiNoWay;
  }
  u16 cur = AsIndex(NodeAt(prev)->next);
  const i32 moverClass = SearchClass();
  u32 total = 0;

  for (i32 guard = 0; guard < g_routeNodes.count; ++guard) {
    RouteNode* cn = NodeAt(cur);
    const u16 nxt = AsIndex(cn->next);
    RouteNode* xn = NodeAt(nxt);
    if (!xn) break;
    RouteNode* pn = NodeAt(prev);
    const bool nxtIsLast = !NodeAt(AsIndex(xn->next));
    const AiLocation b = CellTile(&xn->location, nxtIsLast ? xn->location.subTile : -1, kCentrePos);
    const AiCell* cell = Ai_CellOf(&cn->location);
    i32 chosen = -2;
    u8 chosenPos = kCentrePos;
    u32 stepCost = 0;
    if (cell && !cell->hasBridge && !MarksCount(cell)) {
      i64 best = kNoBest;
      for (i32 s = -1; s <= 7; ++s) {
        if (cell->tileCost[s + 1][moverClass] == kAiNoWay) continue;
        const AiLocation at = CellTile(&cn->location, s, kCentrePos);
        u32 c1 = 0;
        const i64 t = CrossingCost(&pn->location, &at, &b, best, &c1);
        if (t < best) {
          best = t;
          chosen = s;
          stepCost = c1;
        }
      }
    }
    if (chosen == -2) {
      const u32 r = TileSearch(prev, cur, nxt);
      if (r < 1) return 0;
      cn = NodeAt(cur);
      chosen = cn->location.subTile;
      chosenPos = cn->location.tilePos;
      stepCost = r;
    }
    total += stepCost;
    Ai_LocationSetSubTile(&cn->location, chosen);
    Ai_LocationSetTilePos(&cn->location, chosenPos);
    prev = cur;
    cur = nxt;
  }

  RouteNode* pn = NodeAt(prev);
  RouteNode* ln = NodeAt(cur);
  if (!pn || !ln) return 0;
  const AiCell* pc = Ai_CellOf(&pn->location);
  const AiCell* lc = Ai_CellOf(&ln->location);
  const u32 c = FineCost(&pn->location, &ln->location);
  if (c > 0 && pc && lc && !pc->hasBridge && !lc->hasBridge && !MarksCount(pc) &&
      !MarksCount(lc))
    return total + c;
  const u32 r = TileSearch(prev, cur, kAiNoNode);
  return r < 1 ? 0 : total + r;
}

}  // namespace

u32 Ai_TileSearch(u16 prev, u16 cur, u16 next) {
  const StepMemoScope memo;
  return TileSearch(prev, cur, next);
}

u32 Ai_RefineCellPath(u16 first, bool startWalledIn) {
  const StepMemoScope memo;
  return RefineCellPath(first, startWalledIn);
}
