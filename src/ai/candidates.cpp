// Candidate positions of a manoeuvre: scored cell lists with their sort and trims, the
// manoeuvre's temper, and the cut of a scored list by distance from the unit.
#include "ai/ai_local.h"

#include "core/random.h"

#include <new>
#include <vector>

namespace {

// Picks the cells a manoeuvre may head for. SAI_ChooseCandidateCell makes one candidate per grid
// cell, drops those that SAI_RejectCandidate refuses, scores the rest and leaves a trimmed list on
// the unit's goal. Lists are singly linked and owned by whoever holds the head; filters and sorts
// relink or delete nodes, so a caller must go on with the returned head. SAI_UsableCells has to
// run before the rejection, because on the way it sets goal flags that the rejection reads.
constexpr i16 kScoreLimit = 13999;

i16 KeyOf(const AiCandidate* c, i32 key) {
  switch (key) {
    case 0: return c->score;
    case 1: return c->routeCost;
    default: return c->baseScore;
  }
}

// The successor is read before the delete, so a caller can unlink and walk on in one step.
AiCandidate* FreeOne(AiCandidate* c) {
  AiCandidate* next = c->next;
  Ai_LocationFreeChain(&c->location);
  delete c;
  return next;
}

// Frees every candidate the test picks; the others keep their order.
template <typename Pick>
AiCandidate* FreeWhere(AiCandidate* list, Pick pick) {
  // The tail points at the link to be written next, so dropping the first node needs no special
  // case. The test runs exactly once per node, in list order; the truncation and the score cut
  // keep a counter or a flag in their test and depend on that.
  AiCandidate* head = nullptr;
  AiCandidate** tail = &head;
  while (list) {
    if (pick(list)) {
      list = FreeOne(list);
    } else {
      *tail = list;
      tail = &list->next;
      list = list->next;
    }
  }
  *tail = nullptr;
  return head;
}

// The bonus the distance cut lends a cell d octile cells from the unit.
i32 DistanceBonus(i32 d) {
  if (d <= 2) return 4;
  if (d <= 4) return 2;
  if (d <= 8) return 0;
  if (d <= 12) return -2;
  if (d <= 16) return -4;
  return -10;
}

// Saturates instead of wrapping, so a large sum cannot turn into a score of the opposite sign.
i16 Clamp16(i32 v) {
  return static_cast<i16>(v < -32768 ? -32768 : v > 32767 ? 32767 : v);
}

}  // namespace

// ---------------------------------------------------------------------------
// Lists

AiCandidate* Ai_NewCandidate(AiCandidate* next, const AiLocation* location) {
  // A failed allocation gives null, not an exception; callers test for it.
  AiCandidate* c = new (std::nothrow) AiCandidate{};
  if (!c) return nullptr;
  Ai_LocationInit(&c->location);
  if (location) {
    Ai_LocationCopyInit(&c->location, location);
    // A candidate stands for one place only, so the link to further locations is cleared after the
    // copy.
    Ai_LocationClearNext(&c->location);
  }
  c->next = next;
  return c;
}

// Puts the new candidate at the front of the unit's own list, without looking for duplicates. If
// the allocation fails, the list stays as it was.
void Ai_NewCandidate(AiUnit* unit, const AiLocation* place) {
  if (!unit || !place) return;
  if (AiCandidate* c = Ai_NewCandidate(unit->candidates, place)) unit->candidates = c;
}

// Both corners are inclusive. Each cell goes in at the front, so the list runs backwards and
// starts with (x1, y1). An empty rectangle gives null, the same answer as a failed allocation.
AiCandidate* SAI_BuildCandidateList(i32 x0, i32 y0, i32 x1, i32 y1) {
  AiCandidate* list = nullptr;
  for (i32 x = x0; x <= x1; ++x)
    for (i32 y = y0; y <= y1; ++y) {
      AiCandidate* c = Ai_NewCandidate(list, nullptr);
      if (!c) {
        // All or nothing: a partial list would silently leave out part of the rectangle.
        Ai_FreeCandidateList(&list);
        return nullptr;
      }
      Ai_LocationSetCell(&c->location, x, y, -1, 5, nullptr, 0);
      list = c;
    }
  return list;
}

AiCandidate* Ai_FindCandidateAt(AiCandidate* list, const AiLocation* location) {
  if (!location) return nullptr;
  for (AiCandidate* c = list; c; c = c->next)
    if (Ai_SameCell(&c->location, location)) return c;
  return nullptr;
}

i32 Ai_CountCandidates(const AiCandidate* list) {
  i32 n = 0;
  for (; list; list = list->next) ++n;
  return n;
}

AiCandidate* Ai_RemoveMarkedCandidates(AiCandidate* list) {
  return FreeWhere(list, [](const AiCandidate* c) { return c->removed != 0; });
}

// Marks the first match only, but the sweep that follows also frees candidates which were marked
// earlier.
AiCandidate* Ai_RemoveCandidateAt(AiCandidate* list, const AiLocation* location) {
  if (AiCandidate* c = Ai_FindCandidateAt(list, location)) c->removed = 1;
  return Ai_RemoveMarkedCandidates(list);
}

// Tests each candidate by itself, so the list need not be sorted; a score equal to t goes too.
AiCandidate* Ai_DropCandidatesAtOrBelow(AiCandidate* list, i32 t) {
  return FreeWhere(list, [t](const AiCandidate* c) { return c->score <= t; });
}

// Keeps the first n in list order, so the list should be sorted beforehand. With n = 2 the counter
// reads 0 and 1 for the survivors, and the third node meets 2 >= 2; n of 0 or less frees the whole
// list.
AiCandidate* Ai_TruncateCandidates(AiCandidate* list, i32 n) {
  i32 kept = 0;
  return FreeWhere(list, [&kept, n](const AiCandidate*) { return kept++ >= n; });
}

void Ai_FreeCandidateList(AiCandidate** list) {
  if (!list) return;
  while (*list) *list = FreeOne(*list);
}

// Once one score is at or below t, that node and everything behind it go, whatever their scores.
// Scores 9, 4, 7 with t = 5 leave only 9, where Ai_DropCandidatesAtOrBelow would leave 9 and 7.
AiCandidate* Ai_CutCandidatesAtScore(AiCandidate* list, i32 t) {
  bool cut = false;
  return FreeWhere(list, [&cut, t](const AiCandidate* c) {
    if (c->score <= t) cut = true;
    return cut;
  });
}

// A bucket per key value, each filled at its front in list order; emptying the buckets
// onto the result's front from the far end keeps equal keys in list order.
AiCandidate* Ai_SortCandidates(AiCandidate* list, i32 order, i32 key) {
  // Order 0 puts the lowest key first, order 1 the highest. Any other order or key hands the list
  // back untouched.
  if ((order != 0 && order != 1) || key < 0 || key > 2) return list;
  if (!list || !list->next) return list;
  i32 lo = 32767, hi = -32768;
  for (AiCandidate* c = list; c; c = c->next) {
    // The clamp changes the stored scores, also when another key is sorted by. It must come before
    // KeyOf is read, since the second pass has to find the same key inside the range measured
    // here.
    if (c->score > kScoreLimit) c->score = kScoreLimit;
    if (c->score < -kScoreLimit) c->score = -kScoreLimit;
    const i32 k = KeyOf(c, key);
    if (k < lo) lo = k;
    if (k > hi) hi = k;
  }
  if (lo > kScoreLimit || hi < -kScoreLimit) return list;
  std::vector<AiCandidate*> buckets;
  // No link has been changed yet, so running out of memory costs only the sorting; the list comes
  // back whole.
  try {
    buckets.assign(static_cast<size_t>(hi - lo + 1), nullptr);
  } catch (const std::bad_alloc&) {
    return list;
  }
  while (list) {
    AiCandidate* c = list;
    list = c->next;
    AiCandidate*& b = buckets[static_cast<size_t>(KeyOf(c, key) - lo)];
    c->next = b;
    b = c;
  }
  AiCandidate* result = nullptr;
  const i32 n = hi - lo + 1;
  for (i32 i = 0; i < n; ++i) {
    // The bucket emptied last ends up at the head. Keys 5, 3, 5 in order 1: bucket 3 goes first,
    // then both fives land in front of it, the earlier five foremost.
    AiCandidate*& b = buckets[static_cast<size_t>(order == 0 ? n - 1 - i : i)];
    while (AiCandidate* c = b) {
      b = c->next;
      c->next = result;
      result = c;
    }
  }
  return result;
}

// Reorders only neighbours of equal score by a second key. The list has to be sorted by score
// already, or equal scores that lie apart are treated as separate runs.
AiCandidate* Ai_SortCandidateTies(AiCandidate* list, i32 order, i32 key) {
  AiCandidate* head = nullptr;
  AiCandidate** tail = &head;
  while (list) {
    AiCandidate* end = list;
    while (end->next && end->next->score == list->score) end = end->next;
    AiCandidate* rest = end->next;
    // The run is cut off from the rest, so the sort sees nothing beyond it; the rest was saved
    // just before.
    end->next = nullptr;
    AiCandidate* run = Ai_SortCandidates(list, order, key);
    *tail = run;
    while (*tail) tail = &(*tail)->next;
    list = rest;
  }
  return head;
}

// ---------------------------------------------------------------------------
// The choice

u8 SAI_ChooseAttitude(AiUnit* unit) {
  // The draw comes before the null test, so a call without a unit still uses up one random number.
  const i32 r = Rand_Next() % 128;
  if (!unit) return 2;
  const i32 rating = g_aiSim.traitToRating(static_cast<i32>(unit->morale));
  i32 v;
  if (unit->playerWord == 0) {
    // Without a valid side and player the posture is -1, which adds (2 + 1) * 39 = 117 and so
    // pushes the result strongly towards 0.
    const i32 posture = (unit->side == 0 || unit->side == 1) && unit->player < kAiPlayers
                            ? g_aiCommander.posture[unit->player]
                            : -1;
    // A higher rating and a lower posture both raise v. With r = 60, rating 3 and posture 2 it is
    // 60 + 7 + 0 = 67, which gives attitude 2.
    v = r + (rating - 2) * 7 + (2 - posture) * 39;
  } else {
    // Here rating alone shifts the draw, and far harder: r = 60 and rating 4 make 112, attitude 0.
    v = r + (rating - 2) * 26;
  }
  // The results index kTempers. From high v to low they run 0, 1, 2, 3, with 27 to 71 as the
  // middle band for 2.
  if (v > 110) return 0;
  if (v > 71) return 1;
  if (v < 27) return 3;
  return 2;
}

// The distance bonus is lent for the sort and the trim only and then taken back. The survivors
// keep the order of the lent scores, so the returned scores need not be descending. The old score
// returns exactly as long as no clamp was hit in between.
AiCandidate* SAI_CutCandidatesByDistance(AiCandidate* list, const AiUnit* unit) {
  if (!unit || !unit->location) return list;
  for (AiCandidate* c = list; c; c = c->next)
    c->score = Clamp16(c->score +
                       DistanceBonus(Ai_CellOctileDistance(unit->location, &c->location)));
  list = Ai_SortCandidates(list, 1, 0);
  const i32 n = Ai_CountComputerUnits();
  // The units share a budget of 300 candidates: 4 units keep 75 each. A count of zero is replaced
  // by 20, which avoids a division by zero and keeps 15.
  list = Ai_TruncateCandidates(list, 300 / (n == 0 ? 20 : n));
  for (AiCandidate* c = list; c; c = c->next)
    c->score = Clamp16(c->score -
                       DistanceBonus(Ai_CellOctileDistance(unit->location, &c->location)));
  return list;
}

// ---------------------------------------------------------------------------
// Usable cells and rejection

namespace {

constexpr u32 kLoadShift = 23;
constexpr u32 kLoadMask = 0xFFu << kLoadShift;
constexpr u32 kEffectBit = 1u << 4;  // of the second flag word

// What an attitude makes of a cell: the weights of objectives the player holds and does not hold,
// the divisor of the defence term, and the amount added for staying put. A defence of 60 is worth
// 6 with divisor 10 and 12 with divisor 5, so the divisor must not be zero.
struct Temper {
  i32 ownWeight, enemyWeight, defenceDivisor, ownCell;
};
constexpr Temper kTempers[4] = {{0, 10, 10, -5}, {1, 8, 10, 0}, {4, 2, 5, 2}, {5, 1, 5, -2}};

// Bits are numbered row by row: in a grid 10 wide, cell (3, 2) is bit 23, the top bit of byte 2.
// Cells off the grid are ignored.
void SetCellBit(u8* set, i32 x, i32 y) {
  if (!set || x < 0 || y < 0 || x >= g_aiGridWidth || y >= g_aiGridHeight) return;
  const i32 bit = y * g_aiGridWidth + x;
  set[bit / 8] = static_cast<u8>(set[bit / 8] | (1u << (bit % 8)));
}

// Index into a cell's avgTileCost; classes of 4 and above use the costs of class 0.
i32 ClassOf(const AiUnit* unit) { return unit->moverClass < 4 ? unit->moverClass : 0; }

// The cell a friend stands in or is bound for: its move or manoeuvre destination, else its
// leg's destination, else its place.
const AiLocation* BoundFor(const AiUnit* u) {
  if (u->goal && (u->goal->type == GOAL_MOVE || u->goal->type == GOAL_MANOEUVRE) &&
      u->goal->destination)
    return u->goal->destination;
  if (u->taskGoal && u->taskGoal->type == GOAL_MOVE_LEG && u->taskGoal->destination)
    return u->taskGoal->destination;
  return u->location;
}

bool IsFriend(const AiUnit* u, const AiUnit* unit) {
  return u != unit && u->isReal && u->side == unit->side && u->player == unit->player;
}

}  // namespace

// The union of what the known units of other sides see from their places. The caller frees the
// set; null means there was no memory for it.
u8* Ai_CellsSeenByKnownEnemies(i32 side, u32 vehicle) {
  u8* seen = Ai_NewCellBitSet();
  if (!seen) return nullptr;
  for (const AiUnit* u = g_aiUnits; u; u = u->next) {
    if (u->side == side || !Ai_IsKnown(u)) continue;
    if (const u8* sees = Ai_CellVisibilitySet(u->location, vehicle ? 1 : 0, 0))
      Ai_CellBitSetOr(seen, sees, false);
  }
  return seen;
}

// Works through its side effects, the narrowed set and the goal's flags; the result is true on all
// paths.
bool SAI_RestrictUsableCells(AiUnit* unit, u8* set) {
  if (!unit || !set) return true;
  const bool outgunned = Ai_IsOutgunned(unit->player);
  // The unit's own cell may have failed the load or mark test in SAI_UsableCells, so it is put
  // back.
  SetCellBit(set, Ai_UnitCellX(unit), Ai_UnitCellY(unit));
  AiGoal* goal = unit->goal;
  const bool leading = g_aiCommander.leadingSide == unit->player;
  if ((leading || outgunned) && unit->moverClass == 0 && SAI_CountObjectivesUnderFire(unit) > 2 &&
      Ai_LocationBuilding(unit->location) >= 0 && goal)
    goal->flags |= AIG_BUILDINGS_ONLY;
  const i32 enemy = 1 - unit->side;
  // With no known enemy to react to, and its side not leading, the unit is tied to the objectives
  // by a flag that SAI_NearObjectives reads. The flag is cleared below as soon as this case no
  // longer holds.
  if (!Ai_SideHasKnownUnits(enemy) && g_aiCommander.leadingSide != unit->side) {
    if (goal) goal->flags |= AIG_NEAR_OBJECTIVES;
    return true;
  }
  if (goal) goal->flags &= ~AIG_NEAR_OBJECTIVES;
  if (leading || outgunned) return true;
  // The first threatened objective decides: the set is narrowed once and the loop ends. Without
  // such an objective the set stays as it is.
  for (AiObjective* o = g_aiObjectives; o; o = Ai_NextObjective(o)) {
    if (!SAI_FindThreatToLocation(enemy, o->location)) continue;
    if (u8* seen = Ai_CellsSeenByKnownEnemies(unit->side, unit->isVehicle)) {
      Ai_CellBitSetAnd(set, seen, false);
      Ai_FreeCellBitSet(seen);
    }
    // Narrowing may have taken the unit's own cell out again.
    SetCellBit(set, Ai_UnitCellX(unit), Ai_UnitCellY(unit));
    return true;
  }
  return true;
}

// The caller owns the returned set. Null means no unit or no memory, and SAI_RejectCandidate then
// refuses all cells but the unit's own.
u8* SAI_UsableCells(AiUnit* unit, u8* out, i32 want) {
  if (!unit) return nullptr;
  Ai_UpdateCellLoads(unit);
  u8* set = Ai_NewCellBitSet();
  if (!set) return nullptr;
  const i32 c = ClassOf(unit);
  const bool ignoresMarks = Ai_UnitIgnoresMarks(unit);
  for (i32 x = 0; x < g_aiGridWidth; ++x)
    for (i32 y = 0; y < g_aiGridHeight; ++y) {
      const AiCell* cell = Ai_CellAt(x, y);
      const i32 load = static_cast<i32>((cell->cellFlags & kLoadMask) >> kLoadShift);
      // Load and size together may reach 9: size 3 fits on a load of 6 but not of 7. An average
      // cost of 1000 or more counts as impassable, as it does in SAI_RejectCandidate.
      if (load + unit->sizeClass > 9 || cell->avgTileCost[c] >= 1000 ||
          (cell->anyMarked && !ignoresMarks))
        continue;
      SetCellBit(set, x, y);
    }
  if (want) {
    SAI_RestrictUsableCells(unit, set);
    if (out) *out = 1;
  }
  return set;
}

// A friend claims a cell by standing in it or by having it as move or manoeuvre destination.
// Destinations of single legs do not count here, though BoundFor does follow them.
bool Ai_CellUnclaimed(const AiUnit* unit, const AiCandidate* candidate) {
  if (!unit || !candidate) return true;
  for (const AiUnit* u = g_aiUnits; u; u = u->next) {
    if (!IsFriend(u, unit)) continue;
    if (Ai_SameCell(u->location, &candidate->location)) return false;
    if (u->goal && (u->goal->type == GOAL_MOVE || u->goal->type == GOAL_MANOEUVRE) &&
        Ai_SameCell(u->goal->destination, &candidate->location))
      return false;
  }
  return true;
}

// Binding only while the goal carries the flag. Up to 3 cells from an objective is near enough; 4
// to 6 cells need a mutual view as well.
bool SAI_NearObjectives(const AiUnit* unit, const AiCandidate* candidate) {
  if (!unit || !candidate || !unit->goal || !(unit->goal->flags & AIG_NEAR_OBJECTIVES))
    return true;
  for (const AiObjective* o = g_aiObjectives; o; o = o->next) {
    const i32 d = Ai_CellOctileDistance(&candidate->location, o->location);
    if (d <= 3) return true;
    if (d <= 6 && Ai_CellsSeeEachOther(&candidate->location, o->location, unit->isVehicle, 0))
      return true;
  }
  return false;
}

// Vehicle task types are exempt. Others need a defence above 52 or a cell no enemy sees, which the
// query reports as a negative number.
bool SAI_CellSafeEnough(const AiUnit* unit, const AiCandidate* candidate) {
  if (!unit || !candidate) return true;
  if (Ai_IsVehicleTaskType(unit->taskType)) return true;
  return Ai_LocDefence(unit->taskType, &candidate->location, -1) > 52 ||
         SAI_EnemySeesLocation(unit, &candidate->location, false) < 0;
}

bool SAI_RejectCandidate(AiUnit* unit, const AiCandidate* candidate, const u8* usable) {
  if (!unit || !candidate) return true;
  const AiLocation* at = &candidate->location;
  // The unit's own cell passes before all other tests, so staying put remains a choice when
  // nothing else qualifies.
  if (Ai_SameCell(at, unit->location)) return false;
  const u8* allowed = Ai_RouteAllowedCells(unit);
  if (!allowed || !Ai_CellBitSetHas(allowed, at->cellX, at->cellY)) return true;
  if (!usable || !Ai_CellBitSetHas(usable, at->cellX, at->cellY)) return true;
  if (!SAI_NearObjectives(unit, candidate)) return true;
  if (unit->goal && (unit->goal->flags & AIG_BUILDINGS_ONLY) && Ai_CellBuilding(at) < 0)
    return true;
  if (!SAI_CellSafeEnough(unit, candidate)) return true;
  const AiCell* cell = Ai_CellOf(at);
  if (!cell || cell->avgTileCost[ClassOf(unit)] >= 1000) return true;
  const i32 d = Ai_CellOctileDistance(unit->location, at);
  switch (unit->taskType) {
    // These task types move at most 2 cells in one manoeuvre; the others are limited only in group
    // 4, to 4 cells.
    case 7: case 14: case 15: case 16: case 20: return d > 2;
    default: return unit->groupIndex == 4 && d > 4;
  }
}

// ---------------------------------------------------------------------------
// Scoring

namespace {

i32 ScoreCell(AiUnit* unit, const AiGoal* goal, const AiCandidate* c, const Temper& temper,
              bool endPhase) {
  const AiLocation* at = &c->location;
  i32 score = 0;
  // Staying is worth 1, plus 1 when unthreatened, 2 when engaged, and the temper's share. With
  // both, attitude 2 gets 1 + 1 + 2 + 2 = 6 and attitude 0 gets -1. Any other cell that is already
  // the destination gets 3, which favours keeping to a plan.
  if (Ai_SameCell(at, unit->location)) {
    score = 1;
    if (Ai_CellThreat(unit->side, unit->location, unit->moverClass) == 0) score += 1;
    if (Ai_UnitIsEngaged(unit)) score += 2;
    score += temper.ownCell;
  } else if (goal->destination && Ai_SameCell(at, goal->destination)) {
    score = 3;
  }
  score += static_cast<i32>(Ai_LocDefence(unit->taskType, at, -1)) / temper.defenceDivisor;
  const AiObjective* objective = Ai_FindObjectiveAt(at);
  // An objective adds factor times weight. In the end phase an unclaimed own objective 5 cells
  // away gives attitude 2 4 * 4 = 16, and one not held by the player 5 * 2 = 10.
  if (objective) {
    const bool own = objective->owner == unit->player;
    const i32 w = own ? temper.ownWeight : temper.enemyWeight;
    const bool near = Ai_CellOctileDistance(unit->location, at) <= 2;
    i32 factor;
    if (!endPhase)
      factor = near ? 2 : 1;
    else if (Ai_CellUnclaimed(unit, c))
      factor = near ? 6 : own ? 4 : 5;
    else
      factor = near ? 5 : own ? 3 : 4;
    score += factor * w;
  }
  if (!objective && Ai_KnownUnitInCell(1 - unit->side, at)) score -= 5;
  const AiCell* cell = Ai_CellOf(at);
  if (cell && (cell->cellFlags2 & kEffectBit)) score -= 30;
  // Counts the soldiers who would share the cell, friends on their way included. A unit of 6
  // joining a friend of 8 makes 14, which costs 8 points.
  i32 n = unit->soldierCount;
  for (const AiUnit* u = g_aiUnits; u; u = u->next)
    if (IsFriend(u, unit) && Ai_SameCell(BoundFor(u), at)) n += u->soldierCount;
  if (n > 10) score += (10 - n) * 2;
  return score;
}

}  // namespace

// True means that the goal now holds a non-empty candidate list. On failure moveStep and
// ratingCursor are reset, so no rating carries on over an old list.
bool SAI_ChooseCandidateCell(AiUnit* unit) {
  AiGoal* goal = unit ? unit->goal : nullptr;
  if (!goal) return false;
  // A goal made without a temper (255) counts as steady.
  const Temper& temper = kTempers[goal->attitude < 4 ? goal->attitude : 2];
  AiCandidate* list = SAI_BuildCandidateList(0, 0, g_aiGridWidth - 1, g_aiGridHeight - 1);
  if (!list) {
    goal->moveStep = 0;
    goal->ratingCursor = nullptr;
    return false;
  }
  u8 restricted = 0;
  u8* usable = SAI_UsableCells(unit, &restricted, 1);
  // Candidates are marked first and swept afterwards, so the walk does not free the node it stands
  // on.
  for (AiCandidate* c = list; c; c = c->next)
    if (SAI_RejectCandidate(unit, c, usable)) c->removed = 1;
  list = Ai_RemoveMarkedCandidates(list);
  Ai_FreeCandidateList(&goal->candidates);
  // Cleared together with the old list, so that the cursor cannot refer to a freed candidate.
  goal->ratingCursor = nullptr;
  Ai_FreeCellBitSet(usable);
  const bool endPhase = SAI_InEndPhase() != 0;
  for (AiCandidate* c = list; c; c = c->next) {
    c->score = Clamp16(ScoreCell(unit, goal, c, temper, endPhase));
    // Keeps the plain cell score for sort key 2, whatever later happens to score.
    c->baseScore = c->score;
  }
  list = SAI_CutCandidatesByDistance(list, unit);
  goal->candidates = list;
  if (!list) {
    goal->moveStep = 0;
    goal->ratingCursor = nullptr;
    return false;
  }
  return true;
}
