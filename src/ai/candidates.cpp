// Candidate positions of a manoeuvre: scored cell lists with their sort and trims, the
// manoeuvre's temper, and the cut of a scored list by distance from the unit.
#include "ai/ai_local.h"

#include "core/random.h"

#include <new>
#include <vector>

namespace {

constexpr i16 kScoreLimit = 13999;

i16 KeyOf(const AiCandidate* c, i32 key) {
  switch (key) {
    case 0: return c->score;
    case 1: return c->routeCost;
    default: return c->baseScore;
  }
}

AiCandidate* FreeOne(AiCandidate* c) {
  AiCandidate* next = c->next;
  Ai_LocationFreeChain(&c->location);
  delete c;
  return next;
}

// Frees every candidate the test picks; the others keep their order.
template <typename Pick>
AiCandidate* FreeWhere(AiCandidate* list, Pick pick) {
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

i16 Clamp16(i32 v) {
  return static_cast<i16>(v < -32768 ? -32768 : v > 32767 ? 32767 : v);
}

}  // namespace

// ---------------------------------------------------------------------------
// Lists

AiCandidate* Ai_NewCandidate(AiCandidate* next, const AiLocation* location) {
  AiCandidate* c = new (std::nothrow) AiCandidate{};
  if (!c) return nullptr;
  Ai_LocationInit(&c->location);
  if (location) {
    Ai_LocationCopyInit(&c->location, location);
    Ai_LocationClearNext(&c->location);
  }
  c->next = next;
  return c;
}

void Ai_NewCandidate(AiUnit* unit, const AiLocation* place) {
  if (!unit || !place) return;
  if (AiCandidate* c = Ai_NewCandidate(unit->candidates, place)) unit->candidates = c;
}

AiCandidate* SAI_BuildCandidateList(i32 x0, i32 y0, i32 x1, i32 y1) {
  AiCandidate* list = nullptr;
  for (i32 x = x0; x <= x1; ++x)
    for (i32 y = y0; y <= y1; ++y) {
      AiCandidate* c = Ai_NewCandidate(list, nullptr);
      if (!c) {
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

AiCandidate* Ai_RemoveCandidateAt(AiCandidate* list, const AiLocation* location) {
  if (AiCandidate* c = Ai_FindCandidateAt(list, location)) c->removed = 1;
  return Ai_RemoveMarkedCandidates(list);
}

AiCandidate* Ai_DropCandidatesAtOrBelow(AiCandidate* list, i32 t) {
  return FreeWhere(list, [t](const AiCandidate* c) { return c->score <= t; });
}

AiCandidate* Ai_TruncateCandidates(AiCandidate* list, i32 n) {
  i32 kept = 0;
  return FreeWhere(list, [&kept, n](const AiCandidate*) { return kept++ >= n; });
}

void Ai_FreeCandidateList(AiCandidate** list) {
  if (!list) return;
  while (*list) *list = FreeOne(*list);
}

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
  if ((order != 0 && order != 1) || key < 0 || key > 2) return list;
  if (!list || !list->next) return list;
  i32 lo = 32767, hi = -32768;
  for (AiCandidate* c = list; c; c = c->next) {
    if (c->score > kScoreLimit) c->score = kScoreLimit;
    if (c->score < -kScoreLimit) c->score = -kScoreLimit;
    const i32 k = KeyOf(c, key);
    if (k < lo) lo = k;
    if (k > hi) hi = k;
  }
  if (lo > kScoreLimit || hi < -kScoreLimit) return list;
  std::vector<AiCandidate*> buckets;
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
    AiCandidate*& b = buckets[static_cast<size_t>(order == 0 ? n - 1 - i : i)];
    while (AiCandidate* c = b) {
      b = c->next;
      c->next = result;
      result = c;
    }
  }
  return result;
}

AiCandidate* Ai_SortCandidateTies(AiCandidate* list, i32 order, i32 key) {
  AiCandidate* head = nullptr;
  AiCandidate** tail = &head;
  while (list) {
    AiCandidate* end = list;
    while (end->next && end->next->score == list->score) end = end->next;
    AiCandidate* rest = end->next;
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
  const i32 r = Rand_Next() % 128;
  if (!unit) return 2;
  const i32 rating = g_aiSim.traitToRating(static_cast<i32>(unit->morale));
  i32 v;
  if (unit->playerWord == 0) {
    const i32 posture = (unit->side == 0 || unit->side == 1) && unit->player < kAiPlayers
                            ? g_aiCommander.posture[unit->player]
                            : -1;
    v = r + (rating - 2) * 7 + (2 - posture) * 39;
  } else {
    v = r + (rating - 2) * 26;
  }
  if (v > 110) return 0;
  if (v > 71) return 1;
  if (v < 27) return 3;
  return 2;
}

AiCandidate* SAI_CutCandidatesByDistance(AiCandidate* list, const AiUnit* unit) {
  if (!unit || !unit->location) return list;
  for (AiCandidate* c = list; c; c = c->next)
    c->score = Clamp16(c->score +
                       DistanceBonus(Ai_CellOctileDistance(unit->location, &c->location)));
  list = Ai_SortCandidates(list, 1, 0);
  const i32 n = Ai_CountComputerUnits();
  list = Ai_TruncateCandidates(list, 300 / (n == 0 ? 20 : n));
  for (AiCandidate* c = list; c; c = c->next)
    c->score = Clamp16(c->score -
                       DistanceBonus(Ai_CellOctileDistance(unit->location, &c->location)));
  return list;
}
