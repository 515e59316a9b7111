// The later passes of a manoeuvre's position choice: each candidate rated by the
// engagement it would give and by an estimated straight walk to it, the decision to stay,
// and the pick of the next position with the target to face from there. Both rating
// passes stop after a fixed number of candidates and go on at the goal's cursor.
#include "ai/ai_local.h"

#include <climits>

namespace {

constexpr i16 kUnreachable = 13999;
// A target rating costs two full target choices per candidate; a walk is cheap.
constexpr i32 kTargetsPerCall = 12;
constexpr i32 kWalksPerCall = 1002;
constexpr u8 kMoveStepArrived = 6;

// Rows band(a) * 5 + band(b), a column per attitude 0 bold .. 3 cautious.
constexpr i16 kTargetGain[25][4] = {
    {3, 5, 6, 8},     {4, 6, 10, 12},  {5, 9, 12, 16},  {15, 11, 14, 18}, {20, 15, 15, 20},
    {2, 4, 6, 8},     {3, 5, 9, 10},   {7, 10, 12, 12}, {15, 12, 10, 14}, {18, 14, 11, 15},
    {0, 0, 1, 3},     {0, 1, 3, 4},    {5, 5, 5, 5},    {14, 10, 7, 7},   {16, 12, 9, 9},
    {-1, -2, -3, -6}, {0, 0, -1, -4},  {1, 1, 0, -2},   {7, 4, 2, 1},     {10, 8, 7, 3},
    {-2, -4, -5, -9}, {0, -1, -3, -7}, {0, 0, -2, -5},  {3, 1, -1, -3},   {6, 4, 1, -1},
};

// A change of engaged firepower, in fifths, in five bands around no change.
i32 Band(i32 x) {
  if (x < -4) return 0;
  if (x < 0) return 1;
  if (x == 0) return 2;
  if (x <= 4) return 3;
  return 4;
}

// The bonus of a walk of t AI steps: the first row whose bound t does not pass.
struct WalkBand {
  i32 upTo;
  i32 bonus;
};
constexpr WalkBand kWalkBold[] = {{1, 5},   {3, 3},    {5, 0},       {8, -4},
                                  {12, -6}, {16, -10}, {INT_MAX, -20}};
constexpr WalkBand kWalkKeen[] = {{0, 5}, {1, 4},  {2, 3},        {3, 2},
                                  {4, 0}, {5, -1}, {10, -5},      {INT_MAX, -15}};
constexpr WalkBand kWalkSteady[] = {{1, 8},  {2, 2},   {3, 1},        {4, 0},
                                    {5, -1}, {10, -10}, {INT_MAX, -25}};
constexpr WalkBand kWalkCautious[] = {{2, 6},  {3, 3},   {4, 1},    {5, -1},
                                      {8, -4}, {12, -8}, {16, -10}, {INT_MAX, -20}};

template <size_t N>
i32 WalkBonusIn(const WalkBand (&bands)[N], i64 t) {
  for (const WalkBand& b : bands)
    if (t <= b.upTo) return b.bonus;
  return bands[N - 1].bonus;
}

i32 WalkTimeBonus(i32 attitude, i64 t) {
  switch (attitude) {
    case 0: return WalkBonusIn(kWalkBold, t);
    case 1: return WalkBonusIn(kWalkKeen, t);
    case 2: return WalkBonusIn(kWalkSteady, t);
    case 3: return WalkBonusIn(kWalkCautious, t);
    default: return 0;
  }
}

i16 Clamp16(i64 v) {
  return static_cast<i16>(v < -32768 ? -32768 : v > 32767 ? 32767 : v);
}

AiGoal* GoalOf(AiUnit* unit) { return unit ? unit->goal : nullptr; }

// What a cell without a target costs: less when the unit's own side leads, more when the
// other does; bold tempers mind it more, cautious ones less.
i32 NoTargetPenalty(const AiUnit* unit, u8 attitude) {
  const u8 leading = g_aiCommander.leadingSide;
  i32 p = leading == 255 ? 2 : leading == unit->player ? 0 : 5;
  switch (attitude) {
    case 0:
    case 1: p += 3; break;
    case 2: p -= 2; break;
    case 3: p -= 5; break;
    default: break;
  }
  return p;
}

bool InContact(const AiUnit* u) { return (u->senseFlags & AIS_IN_CONTACT) != 0; }

// Some real unit of the unit's side and player, the unit itself among them, is in contact.
bool AnyOfPlayerInContact(const AiUnit* unit) {
  for (const AiUnit* u = g_aiUnits; u; u = u->next)
    if (u->isReal && u->side == unit->side && u->player == unit->player && InContact(u))
      return true;
  return false;
}

void SetDestination(AiGoal* goal, const AiLocation* place) {
  if (goal->destination)
    Ai_LocationAssign(goal->destination, place);
  else
    goal->destination = Ai_NewLocationCopy(place);
}

// One candidate of the walk pass, the scratch node holding the walk's sums.
void RateWalk(AiUnit* unit, u8 attitude, AiCandidate* c, u16 node, bool anyInContact,
              bool selfInContact) {
  RouteNode* n = Ai_RouteNodeAt(node);
  if (n) {
    Ai_LocationAssign(&n->location, &c->location);
    n->moveCost = 0;
    n->exposureCost = 0;
  }
  i32 steps = 0;
  if (!n || !SAI_WalkCostToCell(unit, node, &steps)) {
    c->routeCost = kUnreachable;
  } else {
    i64 e = steps == 0 ? static_cast<i64>(n->exposureCost) : n->exposureCost / steps;
    if (e < 0 || e > 128) e = 128;
    const i64 safety = 128 - e;
    i64 t = unit->vehicleValue == 0 ? static_cast<i64>(n->moveCost)
                                    : n->moveCost / unit->vehicleValue;
    if (t < steps) t = steps;
    if (!anyInContact)
      t -= 2;
    else if (!selfInContact)
      t -= 1;
    i64 score = c->score;
    if (attitude <= 1)
      score += safety / 13;
    else if (attitude <= 3)
      score += safety / 7;
    score += WalkTimeBonus(attitude, t);
    c->score = Clamp16(score);
    c->routeCost = n->moveCost <= 14000 ? static_cast<i16>(n->moveCost) : kUnreachable;
  }
  c->finalScore = c->score;
  c->routeGain = Clamp16(static_cast<i64>(c->score) - c->targetGain - c->baseScore);
}

}  // namespace

i16 SAI_TargetGainBonus(i32 attitude, i32 a, i32 b) {
  if (attitude < 0 || attitude > 3) return 0;
  return kTargetGain[Band(a) * 5 + Band(b)][attitude];
}

bool SAI_RateCandidateTargets(AiUnit* unit) {
  AiGoal* goal = GoalOf(unit);
  if (!goal) return false;
  const i32 penalty = NoTargetPenalty(unit, goal->attitude);
  i32 f1 = 0, f2 = 0, own = 0, other = 0;
  SAI_EvaluateEngagement(unit->side, &f1, &f2, &own, &other);
  AiCandidate* c = goal->ratingCursor ? goal->ratingCursor : goal->candidates;
  for (i32 counted = 0; c; c = c->next, ++counted) {
    if (counted == kTargetsPerCall) {
      goal->ratingCursor = c;
      return false;
    }
    i32 g1 = 0, g2 = 0;
    const AiUnit* target = SAI_EvaluateAt(unit, &c->location, &g1, &g2, &own, &other);
    const i32 a = (g1 - f1) / 5, b = (g2 - f2) / 5;
    i64 score = static_cast<i64>(c->score) + (target ? 2 : -penalty);
    score += SAI_TargetGainBonus(goal->attitude, a, b);
    c->score = Clamp16(score);
    c->targetGain = Clamp16(static_cast<i64>(c->score) - c->baseScore);
  }
  goal->ratingCursor = nullptr;
  return SAI_DecideStayOrMove(unit);
}

bool SAI_DecideStayOrMove(AiUnit* unit) {
  AiGoal* goal = GoalOf(unit);
  if (!goal) return false;
  // The drop below may free the candidate a cursor would point to.
  goal->ratingCursor = nullptr;
  goal->candidates = Ai_DropCandidatesAtOrBelow(goal->candidates, -100);
  goal->candidates = Ai_SortCandidates(goal->candidates, 1, 0);
  const AiCandidate* own = Ai_FindCandidateAt(goal->candidates, unit->location);
  if (!own) return true;
  i32 o[4];
  SAI_EvaluateEngagement(unit->side, &o[0], &o[1], &o[2], &o[3]);
  if (!SAI_EvaluateAt(unit, &own->location, &o[0], &o[1], &o[2], &o[3])) return true;
  if (own->score >= goal->candidates->score) {
    SetDestination(goal, unit->location);
    Ai_FreeCandidateList(&goal->candidates);
    goal->moveStep = kMoveStepArrived;
    return false;
  }
  goal->candidates = Ai_CutCandidatesAtScore(goal->candidates, own->score - 1);
  return true;
}

bool SAI_RateCandidateRoutes(AiUnit* unit) {
  AiGoal* goal = GoalOf(unit);
  if (!goal) return false;
  const bool selfInContact = InContact(unit);
  const bool anyInContact = selfInContact || AnyOfPlayerInContact(unit);
  AiCandidate* c = goal->ratingCursor ? goal->ratingCursor : goal->candidates;
  const u16 node = SAI_NewCellRouteNode(c ? &c->location : nullptr, kAiNoNode, nullptr, 0);
  for (i32 counted = 0; c; c = c->next, ++counted) {
    if (counted == kWalksPerCall) {
      goal->ratingCursor = c;
      Ai_ReleaseRouteNode(node);
      return false;
    }
    RateWalk(unit, goal->attitude, c, node, anyInContact, selfInContact);
  }
  goal->ratingCursor = nullptr;
  Ai_ReleaseRouteNode(node);
  return SAI_PickNextPosition(unit);
}

bool SAI_WalkCostToCell(AiUnit* unit, u16 node, i32* steps) {
  if (steps) *steps = 0;
  if (!unit || node == kAiNoNode) return false;
  RouteNode* n = Ai_RouteNodeAt(node);
  if (!n || !Ai_CellOf(unit->location) || unit->moverClass > 3) return false;
  // Cell by cell: a place without tiles steps by the cells' own directions.
  AiLocation at;
  Ai_LocationInit(&at);
  Ai_LocationSetCellOf(&at, unit->location);
  const i32 mover = unit->moverClass;
  // Every step comes one cell nearer, so a walk longer than this never ends.
  const i32 longest = g_aiGridWidth + g_aiGridHeight;
  i32 count = 0;
  while (!Ai_SameCell(&at, &n->location)) {
    const i8 d = Ai_StepCellToward(&at, &n->location);
    const AiCell* cell = d < 0 || count >= longest ? nullptr : Ai_CellOf(&at);
    if (!cell) {
      if (steps) *steps = count;
      return false;
    }
    n->moveCost += cell->moveCost[Ai_OppositeDir(d)][mover];
    n->exposureCost += cell->avgExposure[mover];
    ++count;
  }
  if (steps) *steps = count;
  return true;
}

bool SAI_PickNextPosition(AiUnit* unit) {
  AiGoal* goal = GoalOf(unit);
  if (!goal) return false;
  AiCandidate* list = Ai_SortCandidates(goal->candidates, 1, 0);
  const AiCandidate* d = Ai_FindCandidateAt(list, goal->destination);
  list = Ai_CutCandidatesAtScore(list, d ? d->score - 1 : -10);
  list = Ai_SortCandidateTies(list, 0, 1);
  goal->candidates = list;
  goal->ratingCursor = nullptr;
  if (list) {
    SetDestination(goal, &list->location);
    goal->scoreParts[0] = list->baseScore;
    goal->scoreParts[1] = list->targetGain;
    goal->scoreParts[2] = list->routeGain;
    goal->scoreParts[3] = list->finalScore;
  } else {
    AiLocation centre;
    Ai_LocationInit(&centre);
    Ai_LocationSetCell(&centre, Ai_UnitCellX(unit), Ai_UnitCellY(unit), -1, 5, nullptr);
    SetDestination(goal, &centre);
    for (i16& part : goal->scoreParts) part = 0;
  }
  SAI_AimFromDestination(unit);
  return true;
}

void SAI_AimFromDestination(AiUnit* unit) {
  AiGoal* goal = GoalOf(unit);
  if (!goal || !goal->destination) return;
  i32 o[4];
  SAI_EvaluateEngagement(unit->side, &o[0], &o[1], &o[2], &o[3]);
  AiUnit* target = SAI_EvaluateAt(unit, goal->destination, &o[0], &o[1], &o[2], &o[3]);
  goal->targetUnit = target;
  i32 subTile = -1;
  if (target) {
    const u8 d = Ai_DirectionTo(goal->destination, target->location);
    if (d < 8) subTile = d;
  }
  Ai_LocationSetSubTile(goal->destination, subTile);
}
