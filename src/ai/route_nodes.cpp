// The route nodes: one growable pool addressed by 16-bit index, the nodes' costs and sort
// key, the lists chained through `next`, the straight-line estimate, finished routes,
// smoothing and the debug drawing of the node graph.
#include "ai/ai_local.h"

#include "front/front.h"

#include <new>
#include <vector>

// Path searches take nodes from a shared array, price them against a parent and a goal, keep them
// in index-linked lists ordered by key, and turn the winning parent chain into a route that can
// then be smoothed, walked and drawn. A new node reads the weights, mover class and task type
// stored in the pool, so these must be set before nodes are created. Links are indices because
// growth moves the array, and a RouteNode pointer does not survive it. Between
// Ai_CellNodeMemoEnter and Ai_CellNodeMemoLeave, directions and estimates already worked out are
// reused.
RouteNodePool g_routeNodes = {};

namespace {

constexpr i16 kNone = -1;

const AiRouteDebugDrawer* g_debugDrawer = nullptr;

// Node fields hold signed links and callers hold unsigned indices. The two casts keep the bits, so
// -1 in a field and 0xFFFF outside are the same "no node".
i16 AsField(u16 i) { return static_cast<i16>(i); }
u16 AsIndex(i16 i) { return static_cast<u16>(i); }

void ConstructNode(RouteNode* n) {
  *n = RouteNode{};
  Ai_LocationReset(&n->location);
  n->dirFromParent = 255;
  n->dirToGoal = 255;
  n->list = kNone;
  n->parent = kNone;
  n->next = kNone;
}

// False when the pool cannot grow (memory, or past the 16-bit indices).
bool Grow() {
  const i32 count = g_routeNodes.nodes ? g_routeNodes.count : 0;
  const i32 size = count + (g_routeNodes.nodes ? kRouteNodesGrowth : kRouteNodesAtStart);
  if (size > kRouteNodesMax) return false;
  RouteNode* nodes = new (std::nothrow) RouteNode[size];
  if (!nodes) return false;
  for (i32 i = 0; i < count; ++i) nodes[i] = g_routeNodes.nodes[i];
  for (i32 i = count; i < size; ++i) ConstructNode(&nodes[i]);
  // From here every RouteNode pointer or reference taken earlier is dead, while indices stay good
  // because nodes keep their positions.
  delete[] g_routeNodes.nodes;
  g_routeNodes.nodes = nodes;
  g_routeNodes.count = static_cast<i16>(size);
  return true;
}

void EnsurePool() {
  if (!g_routeNodes.nodes) Ai_ResetRouteNodePool();
}

// Negative links and indices past the end give null, so callers can pass an end-of-list link
// without testing it first. It does not look at inUse; InUse does.
RouteNode* At(i32 i) {
  EnsurePool();
  if (i < 0 || i >= g_routeNodes.count) return nullptr;
  return &g_routeNodes.nodes[i];
}

RouteNode* InUse(i32 i) {
  RouteNode* n = At(i);
  return n && n->inUse ? n : nullptr;
}

i64 Truncate7(i64 v) { return v / 7; }  // C++ division truncates toward zero

// The cell node memo. Every field of a place is in its key, so that only the very same
// question finds an answer.
struct PlaceKey {
  i32 f[7];
  bool operator==(const PlaceKey&) const = default;
};

PlaceKey KeyOf(const AiLocation* l) {
  return PlaceKey{{l->cellX, l->cellY, l->subTile, l->tileX, l->tileY, l->tileIndex, l->tilePos}};
}

// One remembered answer about the way to a goal, with everything it was asked for. Terrain cost
// and exposure are not part of the key, so only the stamp makes an answer stale when those change.
struct GoalTerms {
  PlaceKey at, goal;
  i8 moverClass;
  i16 moveWeight, exposureWeight;
  u32 stamp;
  u8 dirToGoal;
  u32 estimateCost;
  i16 estimate;
};

struct ParentDir {
  PlaceKey parent, at;
  u32 stamp;
  u8 dir;
};

// Each cell keeps one goal answer and nine parent directions. Several places within a cell share
// these slots, so the full place keys are compared before an answer is used.
struct CellMemo {
  GoalTerms goal;
  ParentDir fromParent[9];  // by the parent's cell offset
};

std::vector<CellMemo> g_cellMemo;
u32 g_cellMemoStamp = 1;
i32 g_cellMemoDepth = 0;

// The same terms for tile nodes, in a small table by place: a tile search meets the
// same tiles again from other parents.
constexpr size_t kTileTermSlots = 4096;
std::vector<GoalTerms> g_tileTerms;

// The table holds one entry per slot. Two places that hash alike simply overwrite each other,
// which costs a recomputation but never gives a wrong answer, as NewNode checks the whole key.
GoalTerms* TileTermsOf(const AiLocation* l) {
  if (g_cellMemoDepth <= 0 || g_tileTerms.empty()) return nullptr;
  const u32 h = static_cast<u32>(l->tileIndex) * 2654435761u ^
                static_cast<u32>(l->tilePos + 16 * (l->subTile + 1)) * 40503u;
  return &g_tileTerms[(h >> 8) % kTileTermSlots];
}

CellMemo* CellMemoOf(const AiLocation* l) {
  if (g_cellMemoDepth <= 0 || !Ai_CellOf(l)) return nullptr;
  // Row by row: with a grid 50 wide, cell x 4, y 3 is entry 154.
  const size_t i = static_cast<size_t>(l->cellY) * static_cast<size_t>(g_aiGridWidth) +
                   static_cast<size_t>(l->cellX);
  return i < g_cellMemo.size() ? &g_cellMemo[i] : nullptr;
}

u8 DirFromParent(CellMemo* memo, const AiLocation* parent, const AiLocation* at) {
  const i32 dx = parent->cellX - at->cellX, dy = parent->cellY - at->cellY;
  // Only the parent's own cell and its eight neighbours have a slot; a parent further off is
  // computed directly.
  if (!memo || dx < -1 || dx > 1 || dy < -1 || dy > 1) return Ai_DirectionTo(parent, at);
  // A parent one cell to the left (dx -1, dy 0) uses slot 3, and one in the same cell uses slot 4.
  ParentDir& e = memo->fromParent[(dy + 1) * 3 + dx + 1];
  const PlaceKey p = KeyOf(parent), a = KeyOf(at);
  if (e.stamp != g_cellMemoStamp || !(e.parent == p) || !(e.at == a))
    e = ParentDir{p, a, g_cellMemoStamp, Ai_DirectionTo(parent, at)};
  return e.dir;
}

// The common part of both creators; dir is the tile-level step direction, or -1 at cell
// level.
u16 NewNode(const AiLocation* location, u16 parent, const AiLocation* goal, u8 level,
            bool tileLevel, u8 dir) {
  // The node is taken before any reference into the pool is formed, since taking one may grow and
  // move the array.
  const u16 index = Ai_TakeRouteNode();
  if (index == kAiNoNode) return kAiNoNode;
  RouteNodePool& pool = g_routeNodes;
  RouteNode& n = pool.nodes[index];
  Ai_LocationAssign(&n.location, location);
  CellMemo* memo = tileLevel ? nullptr : CellMemoOf(&n.location);
  GoalTerms* terms = nullptr;
  if (tileLevel && goal) {
    terms = TileTermsOf(&n.location);
  } else if (memo && goal) {
    terms = &memo->goal;
  }
  if (terms) {
    const PlaceKey at = KeyOf(&n.location), to = KeyOf(goal);
    // Any difference in place, goal, mover or weights, or an older stamp, refills the whole entry,
    // so fields from two different questions never mix.
    if (terms->stamp != g_cellMemoStamp || !(terms->at == at) || !(terms->goal == to) ||
        terms->moverClass != pool.moverClass || terms->moveWeight != pool.moveWeight ||
        terms->exposureWeight != pool.exposureWeight) {
      *terms = GoalTerms{};
      terms->at = at;
      terms->goal = to;
      terms->moverClass = pool.moverClass;
      terms->moveWeight = pool.moveWeight;
      terms->exposureWeight = pool.exposureWeight;
      terms->dirToGoal = Ai_DirectionTo(&n.location, goal);
      terms->estimateCost = Ai_StraightLineCost(&n.location, goal, pool.moverClass,
                                                pool.moveWeight, pool.exposureWeight, tileLevel);
      terms->estimate = static_cast<i16>(!Ai_CellOf(&n.location) ? 0
                                         : tileLevel ? Ai_TileDistance(&n.location, goal)
                                                     : Ai_CellOctileDistance(&n.location, goal));
      terms->stamp = g_cellMemoStamp;
    }
  }
  n.dirToGoal = terms ? terms->dirToGoal : goal ? Ai_DirectionTo(&n.location, goal) : 255;
  // A node without a parent starts a search at zero cost. kAiNoNode lands here too, because At
  // finds nothing for it.
  const RouteNode* p = parent == index ? nullptr : At(parent);
  if (!p) {
    n.moveCost = n.exposureCost = n.stepCost = n.totalCost = 0;
    n.steps = 0;
    n.dirFromParent = 255;
  } else {
    n.dirFromParent = tileLevel ? dir : DirFromParent(memo, &p->location, &n.location);
    // The step factor is counted in sevenths: 7 is the plain price, less for a class 1 mover
    // keeping its direction and for steps toward the goal. At cell level such a mover going
    // straight at the goal gets 6 - 2 = 4, so it pays 4/7.
    i64 s = 7;
    if (Ai_IsClass1TaskType(pool.taskType) && n.dirFromParent == p->dirFromParent)
      s = tileLevel ? 5 : 6;
    if (n.dirFromParent == n.dirToGoal)
      s -= 2;
    else if (n.dirToGoal != 255 && (n.dirFromParent == static_cast<u8>(Ai_DirCcw(n.dirToGoal)) ||
                                    n.dirFromParent == static_cast<u8>(Ai_DirCw(n.dirToGoal))))
      s -= 1;
    const AiCell* cell = Ai_CellOf(&n.location);
    // Integer division: 7 becomes 2 and 4 becomes 1. The smallest factor reaching this line is 3,
    // so a bridge step never becomes free through it.
    if (cell && cell->hasBridge) s /= 3;
    // Marks make a step dear rather than forbidden. A cell with three marked places and a factor
    // of 7 gets 3 * 7 * 25 = 525, or 75 times the plain price; a marked tile costs 25 times its
    // price.
    if (!pool.ignoreMarks && cell) {
      if (!tileLevel && cell->anyMarked)
        s = static_cast<i64>(cell->markedCount) * s * 25;
      else if (tileLevel && Ai_CellTileMarked(&n.location))
        s *= 25;
    }
    i64 move = 0;
    if (tileLevel) {
      move = static_cast<i64>(pool.moveWeight) * Ai_RefineStepCost(&p->location, &n.location) * s;
    } else if (cell && n.dirFromParent < 8 && pool.moverClass >= 0 && pool.moverClass < 4) {
      // The node's own cell toward the step's direction, though the leg will be walked
      // the other way.
      move = static_cast<i64>(pool.moveWeight) * cell->moveCost[n.dirFromParent][pool.moverClass] *
             s;
    }
    // Dividing after multiplying keeps the precision of the sevenths: weight 2, cost 10 and factor
    // 5 give 100 / 7 = 14.
    n.moveCost = static_cast<u32>(Truncate7(move));
    n.exposureCost = static_cast<u32>(
        Truncate7(static_cast<i64>(Ai_LocExposureCost(pool.taskType, &p->location, &n.location)) *
                  pool.exposureWeight * s));
    n.stepCost = n.moveCost + n.exposureCost;
    n.totalCost = p->totalCost + n.stepCost;
    n.steps = static_cast<i16>(p->steps + 1);
  }
  if (terms) {
    n.estimateCost = terms->estimateCost;
    n.estimate = terms->estimate;
  } else if (goal) {
    n.estimateCost = Ai_StraightLineCost(&n.location, goal, pool.moverClass, pool.moveWeight,
                                         pool.exposureWeight, tileLevel);
    const i32 e = !Ai_CellOf(&n.location) ? 0
                  : tileLevel           ? Ai_TileDistance(&n.location, goal)
                                        : Ai_CellOctileDistance(&n.location, goal);
    n.estimate = static_cast<i16>(e);
  } else {
    n.estimateCost = 0;
    n.estimate = 0;
  }
  // The lists sort on this, lowest first: cost so far plus estimated cost to go, with 15 for each
  // step made or still expected. Three steps, an estimate of 4, and costs of 150 and 200 give 7 *
  // 15 + 350 = 455.
  n.key = (n.steps + n.estimate) * 15 + static_cast<i32>(n.estimateCost + n.totalCost);
  n.level = level;
  n.parent = p ? AsField(parent) : kNone;
  n.next = kNone;
  n.list = kNone;
  // Ai_TakeRouteNode only chooses a slot; this flag is what reserves it.
  n.inUse = 1;
  return index;
}

// The predecessor of node in the list from head: -1 when node is the head, -2 when it is
// not in the list.
i32 FindBefore(i32 node, i32 head) {
  i32 before = -1;
  i32 at = head;
  // The guard ends the walk after as many links as the pool has nodes, so a chain closed on itself
  // cannot hang it.
  for (i32 guard = 0; at != kNone && guard < g_routeNodes.count; ++guard) {
    if (at == node) return before;
    const RouteNode* n = At(at);
    if (!n) break;
    before = at;
    at = n->next;
  }
  return -2;
}

struct Point {
  i32 x, y;
};

// A tile is 40 pixels wide with sixteen positions in a 4 by 4 grid, and 255 means its middle.
// Position 6 is column 2, row 1, so it lies at +25, +15. Zoom is applied after the origin is
// subtracted, so the origin is in unzoomed pixels.
Point NodePoint(const AiLocation& l, i32 originX, i32 originY, bool zoomed) {
  Point p{l.tileX * 40 - originX, l.tileY * 40 - originY};
  if (l.tilePos == 255) {
    p.x += 20;
    p.y += 20;
  } else {
    p.x += (l.tilePos % 4) * 10 + 5;
    p.y += (l.tilePos / 4) * 10 + 5;
  }
  if (zoomed) {
    p.x *= 2;
    p.y *= 2;
  }
  return p;
}

u8 ListColour(i16 list) {
  switch (list) {
    case 2: return 90;
    case 1: return 58;
    case 0: return 26;
    default: return 255;
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// The pool

void Ai_ResetRouteNodePool() {
  delete[] g_routeNodes.nodes;
  g_routeNodes = RouteNodePool{};
  g_routeNodes.cursor = kNone;
  g_routeNodes.taskType = 255;
  g_routeNodes.moverClass = -1;  // 255 as a byte
  g_routeNodes.moveWeight = -1;
  g_routeNodes.exposureWeight = -1;
  g_routeNodes.ignoreMarks = 0;
  Grow();
}

RouteNode* Ai_RouteNodeAt(u16 i) { return At(i); }

u16 Ai_TakeRouteNode() {
  EnsurePool();
  RouteNodePool& pool = g_routeNodes;
  const i32 count = pool.nodes ? pool.count : 0;
  // The search goes round from the slot after the cursor, so a node just released is usually not
  // reused at once. With the cursor at -1 it begins at slot 0.
  for (i32 n = 1; n <= count; ++n) {
    const i32 i = (pool.cursor + n) % count;
    if (i == pool.cursor) break;
    if (!pool.nodes[i].inUse) {
      pool.cursor = static_cast<i16>(i);
      return AsIndex(pool.cursor);
    }
  }
  if (!pool.nodes || !Grow()) return kAiNoNode;
  // The old count is the index of the first node that Grow added.
  pool.cursor = static_cast<i16>(count);
  return AsIndex(pool.cursor);
}

// Returns the successor, which is left in the node, so a chain can be released link by link. The
// cell's reference is cleared only when it names this node, as another node may have claimed the
// cell since.
u16 Ai_ReleaseRouteNode(u16 i) {
  RouteNode* n = At(i);
  if (!n) return kAiNoNode;
  n->inUse = 0;
  AiCell* cell = Ai_CellOf(&n->location);
  if (cell && cell->routeNode == i) cell->routeNode = kAiNoNode;
  return AsIndex(n->next);
}

void Ai_FreeRouteNodes(u16 i) {
  // Bounded: a chain closed on itself still ends.
  for (i32 guard = 0; i != kAiNoNode && guard < g_routeNodes.count; ++guard)
    i = Ai_ReleaseRouteNode(i);
}

// Only the flags are cleared; indices kept by units and cells are not touched here.
void Ai_ReleaseAllRouteNodes() {
  EnsurePool();
  for (i32 i = 0; i < g_routeNodes.count; ++i) g_routeNodes.nodes[i].inUse = 0;
}

void Ai_ReleaseRoute(AiUnit* unit) {
  if (!unit) return;
  Ai_FreeRouteNodes(unit->routeNode);
  unit->routeNode = kAiNoNode;
  unit->routeNodeNext = kAiNoNode;
}

// ---------------------------------------------------------------------------
// Node creation

u16 SAI_NewCellRouteNode(const AiLocation* location, u16 parent, const AiLocation* goal,
                         u8 level) {
  return NewNode(location, parent, goal, level, false, 255);
}

u16 SAI_NewTileRouteNode(const AiLocation* location, u16 parent, const AiLocation* goal,
                         u8 level, u8 dir) {
  return NewNode(location, parent, goal, level, true, dir);
}

// Scopes nest, and just the outermost entry sizes the tables and makes old answers stale. Each
// call needs a matching Ai_CellNodeMemoLeave, after which, at depth zero, lookups find nothing and
// terms are computed directly.
void Ai_CellNodeMemoEnter() {
  if (g_cellMemoDepth++ > 0) return;
  const size_t cells = g_aiGridWidth > 0 && g_aiGridHeight > 0
                           ? static_cast<size_t>(g_aiGridWidth) * static_cast<size_t>(g_aiGridHeight)
                           : 0;
  if (g_cellMemo.size() != cells) g_cellMemo.assign(cells, CellMemo{});
  if (g_tileTerms.size() != kTileTermSlots) g_tileTerms.assign(kTileTermSlots, GoalTerms{});
  Ai_CellNodeMemoForget();
}

void Ai_CellNodeMemoLeave() {
  if (g_cellMemoDepth > 0) --g_cellMemoDepth;
}

// Raising the stamp makes every entry stale without touching the tables. Zero is skipped because
// it marks entries that were never filled.
void Ai_CellNodeMemoForget() {
  if (++g_cellMemoStamp == 0) {
    // The stamp wrapped: old entries could pass for new ones.
    for (CellMemo& m : g_cellMemo) {
      m.goal.stamp = 0;
      for (ParentDir& d : m.fromParent) d.stamp = 0;
    }
    for (GoalTerms& t : g_tileTerms) t.stamp = 0;
    g_cellMemoStamp = 1;
  }
}

// ---------------------------------------------------------------------------
// Lists

u16 Ai_RouteListInsert(u16 node, u16 head, i16 tag, bool sorted) {
  RouteNode* n = InUse(node);
  if (!n) return head;
  n->list = tag;
  if (!sorted || head == kAiNoNode) {
    n->next = AsField(head);
    return node;
  }
  i32 before = -1;
  i32 at = AsField(head);
  for (i32 guard = 0; at != kNone && guard < g_routeNodes.count; ++guard) {
    const RouteNode* a = At(at);
    // Equal keys are passed over, so a newcomer goes behind them: 20 put into 10, 20, 30 lands
    // just before 30.
    if (!a || a->key > n->key) break;
    before = at;
    at = a->next;
  }
  n->next = static_cast<i16>(at);
  if (before < 0) return node;
  At(before)->next = AsField(node);
  return head;
}

// A node not found in the list leaves everything unchanged. With keepParent set, the old successor
// is written into parent; otherwise parent stays as it was.
u16 Ai_RouteListUnlink(u16 node, u16 head, bool keepParent) {
  RouteNode* n = At(node);
  if (!n || head == kAiNoNode) return head;
  const i32 before = FindBefore(AsField(node), AsField(head));
  if (before == -2) return head;
  const i16 next = n->next;
  if (before >= 0) At(before)->next = next;
  else head = AsIndex(next);
  if (keepParent) n->parent = next;
  n->next = kNone;
  n->list = kNone;
  return head;
}

// Cuts the list just before node. The cut-off part stays chained from node and in use, so the
// caller still has to release it; when node is the head, nothing is left of the list.
u16 Ai_RouteListCut(u16 node, u16 head) {
  if (head == kAiNoNode || !At(node)) return head;
  const i32 before = FindBefore(AsField(node), AsField(head));
  if (before == -1) return kAiNoNode;
  if (before >= 0) At(before)->next = kNone;
  return head;
}

// Follows the parents from end and makes them the next links, so the route begins at end and
// finishes at the search's starting node. If C came from B and B from A, the result is C, B, A
// with a count of 3, and parent now names the node before. The end node must already have no
// successor. The return value is the head of what remains of the list.
u16 Ai_RouteListReversePath(u16 end, u16 head, i32* count, i16 tag) {
  if (count) *count = 0;
  RouteNode* e = At(end);
  if (!e || e->next != kNone || head == kAiNoNode) return head;
  i32 n = 0;
  i32 previous = kNone;
  i32 at = AsField(end);
  for (i32 guard = 0; at != kNone && guard < g_routeNodes.count; ++guard) {
    RouteNode* node = At(at);
    if (!node) break;
    // The parent is read first because it is overwritten below, and the node is unlinked before
    // its next link changes, or the rest of the list would be lost.
    const i16 parent = node->parent;
    if (at != AsField(end)) head = Ai_RouteListUnlink(AsIndex(static_cast<i16>(at)), head, false);
    node->next = parent;
    node->parent = static_cast<i16>(previous);
    node->list = tag;
    previous = at;
    at = parent;
    ++n;
  }
  if (count) *count = n;
  return head;
}

// Links, list tag and costs are copied too, so the copy points at the same successor although
// nothing in the list points to it.
bool Ai_RouteNodeCopyInto(u16 to, u16 from) {
  RouteNode* t = At(to);
  const RouteNode* f = InUse(from);
  if (!t || !f) return false;
  if (t == f) return true;
  // The plain copy would replace the target's location as well, so that is set aside, put back and
  // then updated through Ai_LocationAssign.
  AiLocation location = t->location;
  *t = *f;
  t->location = location;
  Ai_LocationAssign(&t->location, &f->location);
  t->inUse = 1;
  return true;
}

// ---------------------------------------------------------------------------
// Finished routes

u16 Ai_RouteNodeNext(u16 i) {
  const RouteNode* n = InUse(i);
  return n ? AsIndex(n->next) : kAiNoNode;
}

bool Ai_RouteNodeLocation(u16 i, AiLocation* out) {
  const RouteNode* n = InUse(i);
  if (!n || !out) return false;
  Ai_LocationAssign(out, &n->location);
  return true;
}

// ---------------------------------------------------------------------------
// Measures

u32 Ai_StraightLineCost(const AiLocation* a, const AiLocation* b, i8 moverClass, i16 moveWeight,
                        i16 exposureWeight, bool perTile) {
  if (!a || !b || moverClass < 0 || moverClass > 3) return 0;
  AiLocation walker;
  Ai_LocationCopyInit(&walker, a);
  i64 sum = 0;
  for (;;) {
    const bool there = perTile ? walker.tileX == b->tileX && walker.tileY == b->tileY
                               : walker.cellX == b->cellX && walker.cellY == b->cellY;
    if (there) break;
    const i8 d = perTile ? Ai_StepTileToward(&walker, b) : Ai_StepCellToward(&walker, b);
    if (d < 0) break;
    const AiCell* cell = Ai_CellOf(&walker);
    if (!cell) break;
    i64 c, e;
    if (perTile) {
      // Sub-tiles -1 to 7 map to entries 0 to 8; anything else falls back to entry 0.
      const i32 p = walker.subTile >= -1 && walker.subTile <= 7 ? walker.subTile + 1 : 0;
      c = cell->tileCost[p][moverClass];
      e = cell->exposure[p][moverClass];
    } else {
      // The cost of entering from the cell it came from.
      c = cell->moveCost[Ai_OppositeDir(d)][moverClass];
      e = cell->avgExposure[moverClass];
    }
    // Weights 2 and 1 with cost 10 and exposure 4 add 5 * (20 + 4) = 120. A plain cell step in
    // NewNode has a movement factor of 1, so the estimate outweighs real cost and draws the search
    // toward the goal.
    sum += 5 * (moveWeight * c + exposureWeight * e);
  }
  Ai_LocationFreeChain(&walker);
  return static_cast<u32>(sum);
}

bool Ai_StraightCrossesMarks(const AiLocation* a, const AiLocation* b, u8 ignoreMarks) {
  if (ignoreMarks || !a || !b) return false;
  AiLocation walker;
  Ai_LocationCopyInit(&walker, a);
  bool marked = false;
  for (;;) {
    // Tested before the arrival check, so both the first and the last cell count.
    const AiCell* cell = Ai_CellOf(&walker);
    if (cell && cell->anyMarked) {
      marked = true;
      break;
    }
    if (walker.cellX == b->cellX && walker.cellY == b->cellY) break;
    if (Ai_StepCellToward(&walker, b) < 0) break;
  }
  Ai_LocationFreeChain(&walker);
  return marked;
}

// ---------------------------------------------------------------------------
// Smoothing

bool SAI_SmoothRoute(u16 head, u8 taskType, i16 moveWeight, i16 exposureWeight, u8 ignoreMarks) {
  RouteNode* first = At(head);
  if (!first || first->next == kNone || !At(first->next)) return false;
  const i32 bound = g_routeNodes.count;

  i32 guard = 0;
  // Until now moveCost held the weighted price of the step from the parent. The comparison below
  // needs the unweighted cost of the leg to the next node, so it is replaced first.
  for (RouteNode* n = first; n && n->next != kNone && guard < bound; ++guard) {
    RouteNode* next = At(n->next);
    if (!next) break;
    n->moveCost = Ai_LocMoveCost(taskType, &n->location, &next->location, true);
    n = next;
  }

  i32 a = AsField(head);
  guard = 0;
  while (guard++ < bound) {
    RouteNode* na = At(a);
    RouteNode* nb = na ? At(na->next) : nullptr;
    RouteNode* nc = nb ? At(nb->next) : nullptr;
    if (!nc) break;
    // A middle node of level 1 is kept whatever it costs, and no shortcut is made across marks.
    if (nb->level == 1 || Ai_StraightCrossesMarks(&na->location, &nc->location, ignoreMarks)) {
      a = na->next;
      continue;
    }
    const i64 keep =
        (static_cast<i64>(na->moveCost) + nb->moveCost) * moveWeight +
        (static_cast<i64>(Ai_LocExposureCost(taskType, &na->location, &nb->location)) +
         Ai_LocExposureCost(taskType, &nb->location, &nc->location)) *
            exposureWeight;
    const u32 d = Ai_LocMoveCost(taskType, &na->location, &nc->location, true);
    const i64 direct = static_cast<i64>(d) * moveWeight +
                       static_cast<i64>(Ai_LocExposureCost(taskType, &na->location,
                                                           &nc->location)) *
                           exposureWeight;
    // Legs of 10 and 8 at weight 2 with exposures 3 and 3 at weight 1 cost 42; a direct leg of 12
    // with exposure 5 costs 29, so the middle node goes. A direct cost of 0 is not accepted as a
    // shortcut, and a tie keeps the node.
    if (d != 0 && direct < keep) {
      const i16 c = nb->next;
      Ai_ReleaseRouteNode(AsIndex(na->next));
      na->next = c;
      // The position stays at a, so the longer leg is tried against the following node and can
      // replace several in a row.
      na->moveCost = d;
      nc->parent = static_cast<i16>(a);
    } else {
      a = na->next;
    }
  }

  i16 steps = 0;
  guard = 0;
  for (RouteNode* n = first; n && guard < bound; ++guard) {
    n->steps = steps++;
    n = n->next == kNone ? nullptr : At(n->next);
  }
  return true;
}

// ---------------------------------------------------------------------------
// Debug drawing

void Ai_SetRouteDebugDrawer(const AiRouteDebugDrawer* drawer) {
  Ai_Hook("hook Ai_SetRouteDebugDrawer %d", drawer ? 1 : 0);
  g_debugDrawer = drawer;
}

void Ai_DrawRouteDebug() {
  Ai_Hook("hook Ai_DrawRouteDebug");
  if (!g_gameState || !g_gameState->routeLinesOption) return;
  if (!g_debugDrawer || !g_debugDrawer->viewFrame || !g_debugDrawer->thickLine) return;
  i32 originX = 0, originY = 0, left = 0, top = 0, right = 0, bottom = 0;
  g_debugDrawer->viewFrame(&originX, &originY, &left, &top, &right, &bottom);
  const bool zoomed = g_gameState->zoomedView != 0;
  auto inside = [&](Point p) { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; };
  EnsurePool();
  for (i32 i = 0; i < g_routeNodes.count; ++i) {
    const RouteNode& n = g_routeNodes.nodes[i];
    if (!n.inUse) continue;
    const RouteNode* next = InUse(n.next);
    if (!next) continue;
    const Point a = NodePoint(n.location, originX, originY, zoomed);
    const Point b = NodePoint(next->location, originX, originY, zoomed);
    const u8 colour = ListColour(n.list);
    // The line is drawn from an end that is inside the view. A link with both ends outside is
    // skipped, even if it would cross the view.
    if (inside(a))
      g_debugDrawer->thickLine(a.x, a.y, b.x, b.y, 3, colour);
    else if (inside(b))
      g_debugDrawer->thickLine(b.x, b.y, a.x, a.y, 3, colour);
  }
}
