// The route search: requests, one leg per call searched backward from the leg's target over
// the strategic cells, whole single-goal searches, and the task-type predicates that go with
// routes.
#include "ai/ai_local.h"

#include "data/data.h"

#include <new>
#include <vector>

// Works out a route leg by leg: SAI_SearchRoute runs SearchLeg for the current target, which links
// a straight step when that is good enough and otherwise spreads cell nodes from the target until
// one enters the start's cell. TryPath then refines that chain to tiles and TakePath joins it to
// the route; a finished leg moves from and target on, a failed one clears target. SAI_FindRoute
// wraps this for one goal and returns the smoothed result as a location chain. The node pool, open
// list and cell claims are shared, so one leg must finish before another begins.
i32 g_routeMaxSteps = 90;
// Limits open-list insertions per leg. It is tested between expansions only, so a leg can
// overshoot it by the up to eight neighbours of the last node.
i32 g_routeMaxOpen = 2000;
// Nonzero takes the straight step at any distance and caution, but still only when it has a cost
// and crosses no marks.
u8 g_aiAlwaysDirect = 0;
u64 g_routeSearchNodes = 0;

namespace {

constexpr i16 kNone = -1;
// The values of a node's list field. Expand reads it to know whether a claimed node must be taken
// out of the open list or the visited list.
constexpr i16 kOpen = 0;
constexpr i16 kVisited = 1;
constexpr i16 kPath = 2;

// Switch this only while the open list is empty: the heap and the sorted list are stored
// separately, and nodes held in one are not seen through the other.
bool g_sortedOpenList = false;
// Called with each node as it leaves the open list, just before it is expanded.
void (*g_expansionWatch)(u16 node) = nullptr;
AiLocation* g_routeAnswer = nullptr;

// Node fields are signed and pool indices unsigned. Chain walks rely on kNone turning into
// kAiNoNode through AsIndex, which is what ends them.
i16 AsField(u16 i) { return static_cast<i16>(i); }
u16 AsIndex(i16 i) { return static_cast<u16>(i); }
RouteNode* Node(u16 i) { return Ai_RouteNodeAt(i); }

u16 NewCellNode(const AiLocation* location, u16 parent, const AiLocation* goal, u8 level) {
  const u16 n = SAI_NewCellRouteNode(location, parent, goal, level);
  // Counts every node made, including those Expand gives back at once because they are too long or
  // no cheaper.
  if (n != kAiNoNode) ++g_routeSearchNodes;
  return n;
}

// The per-tile index of a location: its sub-tile + 1, the centre first.
i32 PositionOf(const AiLocation* l) {
  // Sub-tile -1 gives 0 and sub-tile 7 gives 8; a value outside that range falls back to the
  // centre's 0 rather than indexing past the tile costs.
  return l->subTile >= -1 && l->subTile <= 7 ? l->subTile + 1 : 0;
}

void Unclaim(u16 node) {
  const RouteNode* n = Node(node);
  if (!n) return;
  AiCell* cell = Ai_CellOf(&n->location);
  // The claim is cleared only if it is still this node's, so a cell since claimed by another node
  // keeps that claim.
  if (cell && cell->routeNode == node) cell->routeNode = kAiNoNode;
}

// The open list: a binary heap on (key, insertion serial), so that equal keys leave in the
// order they came and a node put back after a cheaper arrival goes behind them. The plain
// sorted list of the node code gives the same order and stays as the heap's reference.
class OpenList {
 public:
  // Forgets the entries without releasing their nodes; ReleaseAll does that. Old values may stay
  // in position_, which is why Remove checks the heap slot as well.
  void Clear() {
    heap_.clear();
    head_ = kAiNoNode;
    serial_ = 0;
  }
  bool Empty() const { return g_sortedOpenList ? head_ == kAiNoNode : heap_.empty(); }

  void Insert(u16 node) {
    if (g_sortedOpenList) {
      head_ = Ai_RouteListInsert(node, head_, kOpen, true);
      return;
    }
    RouteNode* n = Node(node);
    if (!n) return;
    n->list = kOpen;
    n->next = kNone;
    Grow(node);
    // A fresh serial on every insertion, so a reinserted node queues behind the nodes of equal key
    // already waiting.
    serials_[node] = ++serial_;
    position_[node] = static_cast<i32>(heap_.size());
    heap_.push_back(node);
    Up(heap_.size() - 1);
  }

  // Must not be called on an empty list. In heap mode the node still reads kOpen afterwards, so
  // the caller has to put it on another list, as SearchLeg does.
  u16 Pop() {
    if (g_sortedOpenList) {
      const u16 node = head_;
      head_ = Ai_RouteListUnlink(node, head_, false);
      return node;
    }
    const u16 node = heap_.front();
    Take(0);
    return node;
  }

  void Remove(u16 node) {
    if (g_sortedOpenList) {
      head_ = Ai_RouteListUnlink(node, head_, false);
      return;
    }
    if (node >= position_.size()) return;
    const i32 at = position_[node];
    // A node that is not in the heap is ignored. Comparing the slot's content catches a position
    // left over from before a Clear.
    if (at < 0 || static_cast<size_t>(at) >= heap_.size() || heap_[at] != node) return;
    Take(static_cast<size_t>(at));
    if (RouteNode* n = Node(node)) n->list = kNone;
  }

  void ReleaseAll() {
    if (g_sortedOpenList) {
      Ai_FreeRouteNodes(head_);
      head_ = kAiNoNode;
      return;
    }
    for (const u16 node : heap_) {
      position_[node] = -1;
      Ai_ReleaseRouteNode(node);
    }
    heap_.clear();
  }

 private:
  // Keys are read live from the pool, so a node's key must not change while it is in the heap.
  // Expand therefore removes a node before overwriting it with a cheaper arrival.
  bool Before(u16 a, u16 b) const {
    const i32 ka = Node(a)->key, kb = Node(b)->key;
    return ka != kb ? ka < kb : serials_[a] < serials_[b];
  }
  void Grow(u16 node) {
    // Both tables are indexed by pool index and only grow, so they settle at the highest index
    // seen.
    if (node < position_.size()) return;
    position_.resize(static_cast<size_t>(node) + 1, -1);
    serials_.resize(static_cast<size_t>(node) + 1, 0);
  }
  void Place(size_t at, u16 node) {
    heap_[at] = node;
    position_[node] = static_cast<i32>(at);
  }
  // Moves larger parents down into the gap and writes the node once at the end; Place keeps
  // position_ in step with every move.
  void Up(size_t at) {
    const u16 node = heap_[at];
    while (at > 0) {
      const size_t parent = (at - 1) / 2;
      if (!Before(node, heap_[parent])) break;
      Place(at, heap_[parent]);
      at = parent;
    }
    Place(at, node);
  }
  void Down(size_t at) {
    const u16 node = heap_[at];
    const size_t size = heap_.size();
    for (;;) {
      size_t child = 2 * at + 1;
      if (child >= size) break;
      // The smaller child has to move up, otherwise it would end below its larger sibling.
      if (child + 1 < size && Before(heap_[child + 1], heap_[child])) ++child;
      if (!Before(heap_[child], node)) break;
      Place(at, heap_[child]);
      at = child;
    }
    Place(at, node);
  }
  void Take(size_t at) {
    position_[heap_[at]] = -1;
    const u16 last = heap_.back();
    heap_.pop_back();
    // The removed entry was the last one, so there is no gap to fill.
    if (at == heap_.size()) return;
    Place(at, last);
    // The last entry may come from another branch and be smaller than the gap's parent. With keys
    // 1, 10, 2, 11, 12, 3, 4, removing 11 puts 4 under 10, so it has to rise instead of sink.
    if (at > 0 && Before(last, heap_[(at - 1) / 2]))
      Up(at);
    else
      Down(at);
  }

  std::vector<u16> heap_;
  std::vector<i32> position_;  // per node index, -1 outside the heap
  std::vector<u32> serials_;   // per node index
  u32 serial_ = 0;
  u16 head_ = kAiNoNode;
};

// Kept between searches so that a leg allocates nothing once the heap has grown.
OpenList g_open;

// One leg in progress.
struct Leg {
  RouteRequest* r;
  bool first;
  u16 tail;  // the route's last node before this leg (later legs)
  u16 goalNode;
  u32 directCost;
  bool straightBlocked;
  bool startWalledIn;
  u16 visited;
};

// The one way out of the cell search: both lists go back to the pool, and so does every
// claim their nodes held, and the target's.
void FreeLists(Leg& leg) {
  // The nodes of a path found are on neither list by now, since TryPath took them off, so they
  // survive this.
  g_open.ReleaseAll();
  Ai_FreeRouteNodes(leg.visited);
  leg.visited = kAiNoNode;
  AiCell* cell = Ai_CellOf(leg.r->target);
  if (cell && cell->routeNode == leg.goalNode) cell->routeNode = kAiNoNode;
}

// A null target marks the failure for good: later calls to SAI_SearchRoute on this request fail at
// once. The route built so far stays with the request until that is freed.
bool FailLeg(RouteRequest* r) {
  r->target = nullptr;
  return false;
}

// Step 13: the next leg starts where this one ended.
bool EndLeg(RouteRequest* r) {
  r->from = r->target;
  r->target = Ai_LocationNext(r->target);
  // True means the last waypoint is reached. False with a target still set means another call is
  // needed, which tells it apart from FailLeg's false.
  return r->target == nullptr;
}

// Joins the target's node g straight to the leg's start: on the first leg a new start node
// (stop point), otherwise the route's tail. False when the pool is exhausted.
bool LinkStraight(Leg& leg, u16 g) {
  RouteNode* gn = Node(g);
  if (leg.first) {
    const u16 s = NewCellNode(leg.r->from, g, leg.r->from, 1);
    RouteNode* sn = Node(s);
    if (!sn) return false;
    // Looked up again after a node has been made, instead of using the earlier pointer.
    gn = Node(g);
    sn->parent = kNone;
    sn->next = AsField(g);
    sn->list = kPath;
    gn->parent = AsField(s);
    leg.r->route = AsField(s);
  } else {
    Node(leg.tail)->next = AsField(g);
    gn->parent = AsField(leg.tail);
  }
  gn->next = kNone;
  gn->list = kPath;
  return true;
}

// Undoes LinkStraight when the tile search in between fails, so that g can go back to the open
// list as an unlinked node.
void UnlinkStraight(Leg& leg, u16 g) {
  if (leg.first) {
    Ai_ReleaseRouteNode(AsIndex(leg.r->route));
    leg.r->route = kNone;
  } else {
    Node(leg.tail)->next = kNone;
  }
  RouteNode* gn = Node(g);
  gn->parent = kNone;
  gn->next = kNone;
}

// The nodes of a chain, from first, following next.
std::vector<u16> ChainOf(u16 first) {
  std::vector<u16> chain;
  // The pool size bounds the walk, so a chain that loops back on itself still ends.
  const i32 bound = g_routeNodes.count;
  for (u16 i = first; i != kAiNoNode && static_cast<i32>(chain.size()) < bound;) {
    const RouteNode* n = Node(i);
    if (!n) break;
    chain.push_back(i);
    i = AsIndex(n->next);
  }
  return chain;
}

// Step 12: the path c -> ... -> g was found at refined cost r.
bool TakePath(Leg& leg, u16 c, u32 r) {
  RouteRequest* req = leg.r;
  // Must come before the chain is joined to the route: the search's leftovers go back to the pool
  // while the chain is on neither list.
  FreeLists(leg);
  const std::vector<u16> chain = ChainOf(c);
  // These nodes live on in the route, but their cells must be free again, because a later leg
  // fails when it finds its target's cell claimed.
  for (const u16 n : chain) Unclaim(n);
  const u16 g = chain.back();
  // The straight step wins when it costs at most ten twelfths of the refined path: against 120, a
  // direct cost of 100 passes (1200 <= 1200) and 101 does not. The products are 64-bit so that
  // large costs cannot overflow.
  const bool direct = leg.directCost > 0 &&
                      static_cast<u64>(leg.directCost) * 12 <= static_cast<u64>(r) * 10 &&
                      !leg.straightBlocked &&
                      (req->caution <= 1 || Ai_IsClass1TaskType(req->taskType));
  RouteNode* cn = Node(c);
  RouteNode* gn = Node(g);
  if (direct) {
    // Only the two ends are kept; the nodes between them are not part of a straight step.
    for (size_t i = 1; i + 1 < chain.size(); ++i) Ai_ReleaseRouteNode(chain[i]);
    if (leg.first) {
      cn->level = 1;
      cn->next = AsField(g);
      gn->parent = AsField(c);
      req->route = AsField(c);
    } else {
      Node(leg.tail)->next = AsField(g);
      gn->parent = AsField(leg.tail);
      // On later legs c stands where the tail already does, so it is dropped and the tail takes
      // over its link.
      Ai_ReleaseRouteNode(c);
    }
    req->nodeCount += 1;
  } else {
    if (leg.first) {
      cn->level = 1;
      req->route = AsField(c);
    } else {
      const u16 after = AsIndex(cn->next);
      Node(leg.tail)->next = AsField(after);
      Node(after)->parent = AsField(leg.tail);
      Ai_ReleaseRouteNode(c);
    }
    // The first node is either the start, counted when the request was made, or the dropped
    // duplicate of the tail. A chain of five nodes adds four.
    req->nodeCount += static_cast<u32>(chain.size() - 1);
  }
  return EndLeg(req);
}

// C (in from's cell) reached: turns the tree path into a chain and refines it; the refined
// cost, or 0 with every node back where it was and C freed.
u32 TryPath(Leg& leg, u16 c) {
  RouteNode* cn = Node(c);
  // The node was made at its cell's centre; the path has to begin at the exact place the leg
  // starts from.
  Ai_LocationAssign(&cn->location, leg.r->from);
  i32 count = 0;
  leg.visited = Ai_RouteListReversePath(c, leg.visited, &count, kPath);
  // The refinement moves the cell nodes to the tiles it picks and splices tile nodes in
  // before it may still fail: the tree is put back as it stood, not as it was left.
  struct Saved {
    u16 node;
    AiLocation location;
  };
  std::vector<Saved> saved;
  // Taken in chain order, from c at index 0 to the target's node last; the restore below depends
  // on that order.
  for (const u16 n : ChainOf(c)) saved.push_back({n, Node(n)->location});
  const u32 r = count > 0 ? Ai_RefineCellPath(c, leg.startWalledIn) : 0;
  if (r > 0) return r;

  for (const u16 n : ChainOf(c)) {
    bool original = false;
    for (const Saved& k : saved) original = original || k.node == n;
    // A node that was not in the chain before was spliced in by the refinement.
    if (!original) Ai_ReleaseRouteNode(n);
  }
  // Starts at 1 because c is not kept. The search ran backward, so each node's parent is the next
  // one in the saved order, and the target's node has none.
  for (size_t i = 1; i < saved.size(); ++i) {
    RouteNode* n = Node(saved[i].node);
    Ai_LocationAssign(&n->location, &saved[i].location);
    n->parent = i + 1 < saved.size() ? AsField(saved[i + 1].node) : kNone;
    leg.visited = Ai_RouteListInsert(saved[i].node, leg.visited, kVisited, false);
  }
  // Frees the start's cell, so that the search can enter it again from another neighbour and try a
  // different path.
  Unclaim(c);
  Ai_ReleaseRouteNode(c);
  return 0;
}

enum class Expansion { kGoOn, kFound, kFailed };

// Step 10's body for one open node n; on kFound the leg has been settled.
Expansion Expand(Leg& leg, u16 n, i32* insertions, bool* legDone) {
  RouteRequest* req = leg.r;
  const i32 cls = req->moverClass;
  const RouteNode* nn = Node(n);
  // What the loop needs from n is copied out first, so nothing is read through nn once nodes are
  // being made and released.
  const AiLocation here = nn->location;
  const u8 cameFrom = nn->dirFromParent;
  const AiCell* hereCell = Ai_CellOf(&here);
  const bool inTargetCell = Ai_SameCell(&here, req->target);
  for (i32 d = 0; d < 8; ++d) {
    // Skips the step straight back to the cell this node was reached from.
    if (cameFrom == static_cast<u8>(Ai_OppositeDir(d))) continue;
    const i32 nx = here.cellX + Ai_DirDx(d);
    const i32 ny = here.cellY + Ai_DirDy(d);
    AiCell* cell = Ai_CellAt(nx, ny);
    if (!cell) continue;
    const bool intoFrom = nx == req->from->cellX && ny == req->from->cellY;
    // Blocked passages do not count when leaving the target's cell or entering the start's;
    // whether such a path holds is left to the refinement in TryPath.
    if (hereCell->noPassage[d][cls] && !inTargetCell && !intoFrom) continue;

    AiLocation centre;
    Ai_LocationInitCell(&centre, nx, ny, -1, 5, nullptr);
    u16 c = NewCellNode(&centre, n, req->from, 0);
    if (c == kAiNoNode) return Expansion::kFailed;
    RouteNode* cn = Node(c);
    if (cn->steps > g_routeMaxSteps) {
      Ai_ReleaseRouteNode(c);
      continue;
    }
    // A cell holds one node at a time. The newcomer has to be strictly cheaper to replace it; at
    // equal cost the earlier node stays.
    if (cell->routeNode != kAiNoNode) {
      const u16 e = cell->routeNode;
      RouteNode* en = Node(e);
      if (!en || cn->totalCost >= en->totalCost) {
        Ai_ReleaseRouteNode(c);
        continue;
      }
      if (en->list == kOpen)
        g_open.Remove(e);
      else
        leg.visited = Ai_RouteListUnlink(e, leg.visited, false);
      // The cheaper data goes into the existing node e, so the cell's claim on that index stays
      // valid. If e had been visited, this reopens it.
      Ai_RouteNodeCopyInto(e, c);
      Ai_ReleaseRouteNode(c);
      c = e;
    } else {
      cell->routeNode = c;
    }

    if (intoFrom) {
      const u32 r = TryPath(leg, c);
      if (r > 0) {
        *legDone = TakePath(leg, c, r);
        return Expansion::kFound;
      }
      // The path could not be refined and c is gone, so it must not be inserted; the remaining
      // directions are still tried.
      continue;
    }
    g_open.Insert(c);
    ++*insertions;
  }
  return Expansion::kGoOn;
}

bool SearchLeg(RouteRequest* r) {
  Leg leg{};
  leg.r = r;
  // Compares pointers, not places: the first leg is the one whose target is the head of the
  // waypoint chain.
  leg.first = r->target == r->waypoints;
  leg.tail = kAiNoNode;
  leg.visited = kAiNoNode;
  if (leg.first) {
    r->from = r->start;
  } else {
    const std::vector<u16> route = ChainOf(AsIndex(r->route));
    if (route.empty()) return FailLeg(r);
    leg.tail = route.back();
  }
  const i32 cls = r->moverClass;
  AiCell* targetCell = Ai_CellOf(r->target);
  // The mover class indexes the cells' cost tables, so anything outside 0 to 3 is refused before
  // the first lookup.
  if (!targetCell || !Ai_CellOf(r->from) || cls < 0 || cls > 3) return FailLeg(r);

  const u16 g = NewCellNode(r->target, kAiNoNode, r->from, 1);
  if (g == kAiNoNode) return FailLeg(r);
  leg.goalNode = g;
  leg.directCost = Ai_LocMoveCost(r->taskType, r->from, r->target, true);
  leg.straightBlocked = Ai_StraightCrossesMarks(r->from, r->target, r->ignoreMarks);

  if (targetCell->routeNode != kAiNoNode) {
    Ai_ReleaseRouteNode(g);
    return FailLeg(r);
  }
  targetCell->routeNode = g;

  // A blocked target tile alone does not fail the leg; all eight tiles around it must be blocked
  // too.
  if (targetCell->tileCost[PositionOf(r->target)][cls] == kAiNoWay &&
      Ai_TileWalledIn(r->target, cls)) {
    Ai_ReleaseRouteNode(g);
    return FailLeg(r);
  }
  leg.startWalledIn = leg.first && Ai_TileWalledIn(r->from, cls);

  g_open.Clear();
  g_open.Insert(g);
  i32 insertions = 1;
  const i32 d = Ai_TileChebyshevDistance(r->from, r->target);

  const bool straightOk = leg.directCost > 0 && !leg.straightBlocked;
  // Takes the straight step without searching: up to 2 tiles for everyone, up to 6 at caution 1 or
  // less, and at any distance for vehicle task types. At caution 2, a target 5 tiles away is
  // searched.
  if (straightOk && (g_aiAlwaysDirect || (r->caution <= 1 && d <= 6) || d <= 2 ||
                     Ai_IsVehicleTaskType(r->taskType))) {
    g_open.Remove(g);
    targetCell->routeNode = kAiNoNode;
    if (!LinkStraight(leg, g)) {
      Ai_ReleaseRouteNode(g);
      return FailLeg(r);
    }
    r->nodeCount += 1;
    return EndLeg(r);
  }

  // Start and target share a cell but no straight step exists, so the cell search has nothing to
  // cross; a tile search between the two is tried first.
  if (leg.directCost == 0 && Ai_SameCell(r->from, r->target)) {
    g_open.Remove(g);
    if (LinkStraight(leg, g)) {
      const u16 firstNode = leg.first ? AsIndex(r->route) : leg.tail;
      if (Ai_TileSearch(firstNode, g, kAiNoNode) > 0) {
        targetCell->routeNode = kAiNoNode;
        r->nodeCount += static_cast<u32>(ChainOf(firstNode).size() - 1);
        return EndLeg(r);
      }
      UnlinkStraight(leg, g);
    }
    // The tile search found nothing, so g goes back as the root of the ordinary cell search. Its
    // cell is still claimed by it.
    g_open.Insert(g);
  }

  SAI_YieldToFrame();
  // The frame may have changed the ground and the cells' costs.
  Ai_StepMemoForget();
  Ai_CellNodeMemoForget();
  while (!g_open.Empty() && insertions < g_routeMaxOpen) {
    const u16 n = g_open.Pop();
    // Put on the visited list before expansion, so that FreeLists finds the node if the expansion
    // fails, and TryPath can take it from there for the path.
    leg.visited = Ai_RouteListInsert(n, leg.visited, kVisited, false);
    if (g_expansionWatch) g_expansionWatch(n);
    bool done = false;
    switch (Expand(leg, n, &insertions, &done)) {
      // TakePath has already freed both lists and moved the request on.
      case Expansion::kFound: return done;
      case Expansion::kFailed: FreeLists(leg); return FailLeg(r);
      case Expansion::kGoOn: break;
    }
  }

  // Exhausted: the straight step when it can be walked at all.
  FreeLists(leg);
  // The straight step is accepted here even if it crosses marks; only a zero cost rules it out.
  // The target's first node went with the lists, so a new one is made.
  if (leg.directCost == 0) return FailLeg(r);
  const u16 g2 = NewCellNode(r->target, kAiNoNode, r->from, 1);
  if (g2 == kAiNoNode || !LinkStraight(leg, g2)) {
    Ai_ReleaseRouteNode(g2);
    return FailLeg(r);
  }
  r->nodeCount += 1;
  return EndLeg(r);
}

// Null when the side is above 1, the side has no type table or the type index is outside it, so
// callers need only test the result.
const TeamType* TeamTypeOf(const Team* team) {
  if (!team || team->side > 1 || !g_teamTypes[team->side]) return nullptr;
  if (team->teamType < 0 || team->teamType >= g_teamTypeCount[team->side]) return nullptr;
  return &g_teamTypes[team->side][team->teamType];
}

}  // namespace

// ---------------------------------------------------------------------------
// Requests

RouteRequest* SAI_NewRouteRequest(const AiLocation* start, i16 k, u8* allowedCells, u8 player,
                                  u8 moverClass, u8 taskType, const AiLocation* goal,
                                  AiLocation* waypoints, i32 mode) {
  RouteRequest* r = new (std::nothrow) RouteRequest{};
  if (!r) return nullptr;
  r->caution = k;
  // Higher caution shifts weight from movement to exposure, with movement never below 1: k 3 gives
  // 2 and 3, k 5 gives 1 and 5.
  r->moveWeight = static_cast<i16>(5 - k < 1 ? 1 : 5 - k);
  r->exposureWeight = k;
  r->allowedCells = allowedCells;
  r->player = player;
  r->taskType = taskType;
  r->moverClass = moverClass;
  r->start = start ? Ai_NewLocationCopy(start) : nullptr;
  if (waypoints) {
    // A waypoint chain is adopted, not copied, and freed with the request; goal is then ignored. A
    // lone goal is copied instead.
    r->waypoints = waypoints;
    AiLocation* last = waypoints;
    while (last->next) last = last->next;
    r->finalGoal = last;
  } else {
    r->waypoints = goal ? Ai_NewLocationCopy(goal) : nullptr;
    r->finalGoal = r->waypoints;
  }
  r->target = r->waypoints;
  if ((start && !r->start) || (!waypoints && goal && !r->waypoints)) {
    Ai_FreeRouteRequest(r, true);
    return nullptr;
  }
  r->from = nullptr;
  r->route = kNone;
  // The start node counts from the outset; each leg adds only the nodes after its first.
  r->nodeCount = 1;
  // Mode 1 settles it. Otherwise task types from 8 up, except 17, respect marks at any caution,
  // and the rest ignore them from caution 3: type 8 at k 5 gives 0, type 17 at k 3 gives 1.
  if (mode == 1)
    r->ignoreMarks = 1;
  else if (taskType >= 8 && taskType != 17)
    r->ignoreMarks = 0;
  else
    r->ignoreMarks = k >= 3 ? 1 : 0;
  return r;
}

// Runs one leg. Callers with several waypoints repeat the call while it returns false and target
// is still set.
bool SAI_SearchRoute(RouteRequest* r) {
  if (!r) return false;
  // The pool's first creation clears the search parameters: it must not happen under the
  // search's first node.
  if (!g_routeNodes.nodes) Ai_ResetRouteNodePool();
  // The pool holds one set of parameters for all requests, so they are set again on every call.
  g_routeNodes.taskType = r->taskType;
  g_routeNodes.moverClass = static_cast<i8>(r->moverClass);
  g_routeNodes.moveWeight = r->moveWeight;
  g_routeNodes.exposureWeight = r->exposureWeight;
  g_routeNodes.ignoreMarks = r->ignoreMarks;
  if (!r->allowedCells || !r->waypoints || !r->target || !r->start) return FailLeg(r);
  Ai_CellNodeMemoEnter();
  Ai_StepMemoEnter();
  const bool done = SearchLeg(r);
  Ai_StepMemoLeave();
  Ai_CellNodeMemoLeave();
  return done;
}

void Ai_FreeRouteRequest(RouteRequest* r, bool freeSelf) {
  if (!r) return;
  Ai_FreeLocation(r->start);
  Ai_FreeLocation(r->waypoints);
  Ai_FreeRouteNodes(AsIndex(r->route));
  // finalGoal, target and from point into the start or the waypoint chain, so they are cleared
  // with them and not freed themselves. allowedCells stays with the caller.
  r->start = r->waypoints = r->finalGoal = r->target = r->from = nullptr;
  r->route = kNone;
  if (freeSelf) delete r;
}

void SAI_FreeMovePlan(AiUnit* unit) {
  if (!unit || !unit->routeRequest) return;
  RouteRequest* r = unit->routeRequest;
  unit->routeRequest = nullptr;
  // The request does not free its cell bits, so they are released here before it goes.
  Ai_FreeCellBitSet(r->allowedCells);
  r->allowedCells = nullptr;
  Ai_FreeRouteRequest(r, true);
}

// Looks only at the eight neighbours, not at the tile itself. Neighbours without a cell count as
// blocked, while a null location or a bad class gives false.
bool Ai_TileWalledIn(const AiLocation* location, i32 moverClass) {
  if (!location || moverClass < 0 || moverClass > 3) return false;
  for (i32 d = 0; d < 8; ++d) {
    AiLocation at;
    Ai_LocationInitTile(&at, location->tileX + Ai_DirDx(d), location->tileY + Ai_DirDy(d), 5,
                        nullptr);
    const AiCell* cell = Ai_CellOf(&at);
    if (cell && cell->tileCost[PositionOf(&at)][moverClass] != kAiNoWay) return false;
  }
  return true;
}

// ---------------------------------------------------------------------------
// Whole searches

AiLocation* SAI_FindRoute(AiLocation* start, AiLocation* goal, i8 side, u8 taskType, i32 k) {
  Ai_Hook("hook SAI_FindRoute %d %d %d %u %d", start ? start->tileIndex : -1,
          goal ? goal->tileIndex : -1, side, taskType, k);
  // A preset answer serves exactly one call, before the arguments are even checked, and the caller
  // then owns the chain.
  if (AiLocation* answer = g_routeAnswer) {
    g_routeAnswer = nullptr;
    return answer;
  }
  const i32 moverClass = Ai_MoverClass(taskType);
  if (!start || !goal || moverClass < 0 || !g_aiCells || g_aiGridWidth <= 0 ||
      g_aiGridHeight <= 0)
    return nullptr;
  // Elongated maps get larger limits by the whole-number ratio of their sides: 40 by 100 gives 2,
  // so 180 steps and 4000 insertions, while 60 by 40 gives 1.
  i32 a = g_aiGridWidth / g_aiGridHeight;
  if (a < 1) a = g_aiGridHeight / g_aiGridWidth;
  g_routeMaxSteps = 90 * a;
  g_routeMaxOpen = 2000 * a;

  i32 rect[4];
  Ai_CellRect(start, rect, -1);
  u8* allowed = Ai_CellRectBits(rect);
  if (!allowed) return nullptr;
  RouteRequest* r = SAI_NewRouteRequest(start, static_cast<i16>(k), allowed, static_cast<u8>(side),
                                        static_cast<u8>(moverClass), taskType, goal, nullptr, 0);
  if (!r) {
    Ai_FreeCellBitSet(allowed);
    return nullptr;
  }
  AiLocation* chain = nullptr;
  if (SAI_SearchRoute(r) &&
      SAI_SmoothRoute(AsIndex(r->route), taskType, r->moveWeight, r->exposureWeight, 0)) {
    AiLocation** at = &chain;
    const i32 bound = g_routeNodes.count;
    i32 n = 0;
    // The route's nodes go back to the pool with the request, so their locations are copied into a
    // chain of their own. The count bounds the walk if the links loop.
    for (u16 i = AsIndex(r->route); n < bound; ++n) {
      const RouteNode* node = Node(i);
      if (!node || !node->inUse) break;
      AiLocation* l = Ai_NewLocationCopy(&node->location);
      if (!l) break;
      *at = l;
      at = &l->next;
      i = AsIndex(node->next);
    }
  }
  Ai_FreeRouteRequest(r, true);
  Ai_FreeCellBitSet(allowed);
  if (chain) {
    // The ends take the tile position the caller gave, when it is 15 or less, in place of the one
    // from the route node.
    if (start->tilePos <= 15) chain->tilePos = start->tilePos;
    AiLocation* last = chain;
    while (last->next) last = last->next;
    if (goal->tilePos <= 15) last->tilePos = goal->tilePos;
  }
  return chain;
}

// An answer no search took is the layer's to free.
void SAI_SetRouteAnswer(AiLocation* chain) {
  // Setting the same chain again must not free it; passing null drops a waiting answer.
  if (g_routeAnswer != chain) Ai_FreeLocation(g_routeAnswer);
  g_routeAnswer = chain;
}

// ---------------------------------------------------------------------------
// Task-type predicates and what the position choice asks of a unit's request

bool Ai_UnitIgnoresMarks(const AiUnit* unit) {
  // Both must hold: a class 1 task type and a team whose type has this value set to 1. A unit
  // without a valid team respects marks.
  if (!unit || !Ai_IsClass1TaskType(unit->taskType)) return false;
  const TeamType* type = TeamTypeOf(unit->team);
  return type && type->value74[6] == 1;
}

bool Ai_IsTaskType4or11to16or19(i32 t) { return t == 4 || (t >= 11 && t <= 16) || t == 19; }

// The bits still belong to the unit's request and are gone after SAI_FreeMovePlan.
const u8* Ai_RouteAllowedCells(const AiUnit* unit) {
  return unit && unit->routeRequest ? unit->routeRequest->allowedCells : nullptr;
}

// ---------------------------------------------------------------------------
// Test switches

void Ai_SetRouteOpenListSorted(bool sorted) { g_sortedOpenList = sorted; }
void Ai_SetRouteExpansionWatch(void (*watch)(u16 node)) { g_expansionWatch = watch; }
