// The computer opponent's own list of the battle's victory locations: where each lies on
// the strategic grid, what it is worth and which side holds it. Newest first.
#include "ai/ai_local.h"

#include "front/front.h"

#include <new>

// Head of a singly linked list that owns its entries and the location copy in each;
// Ai_FreeObjectives releases both.
AiObjective* g_aiObjectives = nullptr;

// Null asks for the first entry, so a walk starts with null and must stop when null comes back, or
// it begins again.
AiObjective* Ai_NextObjective(const AiObjective* objective) {
  return objective ? objective->next : g_aiObjectives;
}

// Only the cell is compared, not the sub-tile. With two entries in one cell the newer one is
// found.
AiObjective* Ai_FindObjectiveAt(const AiLocation* location) {
  if (!location) return nullptr;
  for (AiObjective* o = g_aiObjectives; o; o = o->next)
    if (o->location && o->location->cellX == location->cellX &&
        o->location->cellY == location->cellY)
      return o;
  return nullptr;
}

void SAI_AddObjective(u8 owner, i32 cellX, i32 cellY, i32 value) {
  Ai_Hook("hook SAI_AddObjective %u %d %d %d", owner, cellX, cellY, value);
  AiLocation place;
  Ai_LocationInitCell(&place, cellX, cellY, -1, 5, nullptr);
  if (!Ai_CellInGrid(&place)) return;
  const u32 kind = g_gameState ? g_gameState->gameKind : 0;
  // In game kinds 2 and 3 a value of exactly 50 counts as 100; other values stay as given.
  if (value == 50 && (kind == 2 || kind == 3)) value = 100;
  AiObjective* objective = new (std::nothrow) AiObjective{};
  if (!objective) return;
  // The entry is linked in only once its location exists, so the list holds no half-made entries.
  objective->location = Ai_NewLocationCopy(&place);
  if (!objective->location) {
    delete objective;
    return;
  }
  objective->value = value;
  objective->owner = owner;
  objective->next = g_aiObjectives;
  g_aiObjectives = objective;
  if (AiCell* cell = Ai_CellAt(cellX, cellY)) cell->hasObjective = 1;
}

bool SAI_SetObjectiveOwner(i32 cellX, i32 cellY, i8 owner) {
  Ai_Hook("hook SAI_SetObjectiveOwner %d %d %d", cellX, cellY, owner);
  // Only -1, 0 and 1 are accepted, and -1 is stored as kAiNobody.
  if (owner < -1 || owner > 1) return false;
  AiLocation place;
  Ai_LocationSetCellOnly(&place, cellX, cellY);
  if (!Ai_CellInGrid(&place)) return false;
  AiObjective* objective = Ai_FindObjectiveAt(&place);
  if (!objective) return false;
  objective->owner = owner == -1 ? kAiNobody : static_cast<u8>(owner);
  return true;
}

AiObjective* SAI_ObjectiveNear(const AiLocation* location, i32 side, i32 facing, i32 r) {
  if (!location) return nullptr;
  AiObjective* found = nullptr;
  bool settled = false;
  for (AiObjective* o = g_aiObjectives; o; o = o->next) {
    if (!o->location) continue;
    // An objective the side does not hold counts up to 2 * r, and a later one replaces an earlier
    // one until one within r ends the search.
    if (o->owner != side && Ai_WithinCells(location, o->location, 2 * r)) {
      found = o;
      settled = true;
      if (Ai_WithinCells(location, o->location, r)) break;
    } else if (!settled && Ai_WithinCells(location, o->location, r)) {
      const u8 toward = Ai_DirectionTo(location, o->location);
      const i32 d = toward == 255 ? -1 : toward;
      if (d == facing) {
        found = o;
        settled = true;
      } else if ((d + 1) % 8 == facing || (d - 1 < 0 ? 7 : d - 1) == facing) {
        found = o;
      }
    }
  }
  return found;
}

void Ai_FreeObjectives() {
  AiObjective* o = g_aiObjectives;
  g_aiObjectives = nullptr;
  while (o) {
    // The successor must be read before the entry is deleted.
    AiObjective* after = o->next;
    Ai_FreeLocation(o->location);
    delete o;
    o = after;
  }
}
