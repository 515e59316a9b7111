// Contact marks: the contact update that keeps each real unit's contact bits and leaves a
// mark where an enemy was last known, the battle-start clean-up of marks in plain view,
// and the reveal of a unit that gives itself away.
#include "ai/ai_local.h"


#include <vector>

namespace {

constexpr u32 kMarkNameText[2] = {32027, 32028};
constexpr u32 kContactResultShift = 7;
constexpr u32 kPreviousBits = 0x7Eu;  // flags bits 1..6
// Cover of 51 towards an observer removes a mark, 52 keeps it.
constexpr u32 kPlainViewCover = 52;

bool InContact(const AiUnit* unit) { return (unit->senseFlags & AIS_IN_CONTACT) != 0; }
bool WasInContact(const AiUnit* unit) { return (unit->flags & 0x2u) != 0; }
bool WasIdentified(const AiUnit* unit) { return (unit->flags & 0x4u) != 0; }

// Real units in list order, taken before a new mark rebuilds the lists.
std::vector<AiUnit*> ActiveUnits() {
  std::vector<AiUnit*> units;
  for (AiUnit* u = g_aiActiveUnits; u; u = u->nextActive) units.push_back(u);
  return units;
}

bool KnownUnitInCell(const AiUnit* unit) {
  if (unit->side > 1) return true;  // no list to leave a mark in
  for (const AiUnit* u = g_aiSideAllUnits[unit->side]; u; u = u->nextOfSide)
    if (u != unit && Ai_IsKnown(u) && u->location && Ai_SameCell(u->location, unit->location))
      return true;
  return false;
}

void LeaveMark(const AiUnit* unit) {
  const bool identified = WasIdentified(unit);
  // An unidentified contact leaves a mark of type 1 without firepower, morale or strength, so the
  // mark reveals no more than was known.
  AiUnit* mark = Ai_NewUnit(Res_GetString(kMarkNameText[unit->side]), unit->side, unit->player,
                            unit->location, nullptr, 0, identified ? unit->taskType : u8{1}, 0);
  if (!mark || !identified) return;
  // The firepower setters scale the copied values for vehicles once more.
  Ai_SetUnitMaxFirepower(mark, unit->maxFirepowerArmour,
                         static_cast<i16>(unit->maxFirepowerSoft));
  Ai_SetUnitFirepower(mark, unit->firepowerArmour, static_cast<i16>(unit->firepowerSoft));
  Ai_SetUnitMorale(mark, static_cast<i32>(unit->morale));
  Ai_SetUnitStrengthLevel(mark, static_cast<i32>(unit->strength));
  mark->goodMorale = unit->goodMorale;
  Ai_SetUnitSoldierCount(mark, unit->soldierCount);
}

i32 TileOf(const AiLocation* place) {
  if (place->tileIndex >= 0) return place->tileIndex;
  AiLocation derived{};
  Ai_LocationInitCell(&derived, place->cellX, place->cellY, place->subTile, place->tilePos,
                      nullptr);
  return derived.tileIndex;
}

}  // namespace

void SAI_UpdateContacts() {
  // Moves last time's contact and identified bits up by one, so sense bits of 3 become 6 in flags.
  // This must be done before the loop below overwrites them, as the lost contacts are found by
  // comparing the two.
  for (AiUnit* u = g_aiUnits; u; u = u->next)
    u->flags = (u->flags & ~kPreviousBits) | ((u->senseFlags & 0x3u) << 1);

  const std::vector<AiUnit*> units = ActiveUnits();
  for (AiUnit* u : units) {
    u8 identified = 0;
    const u32 r = SAI_UnitHasContact(u, &identified) ? 1 : 0;
    u->flags = (u->flags & ~AIU_CONTACT_RESULT) | (r << kContactResultShift);
    u->senseFlags = (u->senseFlags & ~(AIS_IN_CONTACT | AIS_IDENTIFIED)) |
                    (r ? u32{AIS_IN_CONTACT} : 0u) | (identified ? u32{AIS_IDENTIFIED} : 0u);
    // Only a contact that is new since the last update calls for a recheck.
    if (r && !WasInContact(u)) SAI_RecheckEngagements();
  }

  // Runs after all units have their new bits. Only a unit that was in contact and no longer is can
  // leave a mark, and not where a known unit of its side shares the cell.
  for (AiUnit* u : units) {
    if (InContact(u) || !WasInContact(u) || !u->location) continue;
    if (!KnownUnitInCell(u)) LeaveMark(u);
  }

  for (AiUnit* u = g_aiActiveUnits; u; u = u->nextActive)
    if (InContact(u) && u->location)
      Ai_MarkFireDirs(u->player, u->location, u->location->subTile, 3);
}

void SAI_PruneVisibleMarks() {
  // Old delete marks are cleared first, since the closing loop deletes whatever carries one.
  Ai_SetAllDeleteMarks(false);
  for (AiUnit* m = Ai_NextContactMark(nullptr); m; m = Ai_NextContactMark(m)) {
    if (!m->location) continue;
    const i32 observers = m->player == 0 ? 1 : 0;
    const u8 type = m->taskType == 255 ? u8{1} : m->taskType;
    const i32 tile = TileOf(m->location);
    if (tile < 0) continue;
    for (const AiUnit* o = g_aiSideUnits[observers]; o; o = o->nextRealOfSide) {
      if (!o->location || !Ai_CellsSeeEachOther(o->location, m->location, o->isVehicle, 1))
        continue;
      const i8 toward = static_cast<i8>(Ai_DirectionTo(m->location, o->location));
      if (g_aiSim.tileCoverLevel(type, tile, toward) < kPlainViewCover) {
        // One observer with a clear view is enough, so the search stops there.
        m->flags |= AIU_UNPLACED;
        break;
      }
    }
  }
  // Deleting waits until the walk over the marks is finished, because it would pull units out from
  // under that walk. Each round starts again from the beginning for the same reason.
  while (AiUnit* u = Ai_NextMarkedUnit(nullptr)) {
    u->flags &= ~AIU_UNPLACED;
    Ai_DeleteUnitWithReason(22, u);
  }
}

void SAI_RevealUnit(AiUnit* unit) {
  if (!unit || unit->controlMode == 0) return;
  // Holds only until the next SAI_UpdateContacts. If that finds no contact, the bits set here
  // count as the previous state and an active unit can leave an identified mark.
  unit->senseFlags |= AIS_IN_CONTACT | AIS_IDENTIFIED;
}
