// What each side can see and threaten: the per-step sightings update, the cells' threat
// values, the fading of fire-direction marks and the cell rectangles.
#include "ai/ai_local.h"

#include "front/front.h"

#include <algorithm>
#include <vector>

namespace {

// Works out which units see which cells and keeps the results as threat levels packed into each
// cell, fading fire-direction marks and pruned contact marks. SAI_UpdateSightings is the per-step
// entry: it fades the fire marks, refreshes the contacts, then flags outdated contact marks and
// deletes them together at the end. Ai_UpdateGridOccupancy rebuilds the threat values in a working
// copy and writes them back once the units are folded in. Sighting counts live in three bits of a
// unit's flags. The rectangle helpers need nothing but the grid size.
constexpr u32 kThreatMax = 127;
// The four seven-bit threat fields fill bits 0 to 27. These top four bits lie outside them and
// survive each rebuild.
constexpr u32 kThreatKeptBits = 0xF0000000u;
constexpr u32 kSightingShift = 20;
constexpr u32 kSightingMask = 7u << kSightingShift;
constexpr i32 kSightingRange = 6;  // octile cells

// A value put into the seven bits of a threat field: start values reach 128 on open
// ground (256 for the vehicle class on buildings) and the combination gives 128, whose low
// seven bits would read as no threat at all.
u32 Saturated(i32 value) {
  if (value < 0) return 0;
  return value > static_cast<i32>(kThreatMax) ? kThreatMax : static_cast<u32>(value);
}

// Kind 0 uses shifts 0 and 7 for the two sides, any other kind 14 and 21. For side 1 and kind 1
// that is 7 * (1 + 2) = 21.
u32 ThreatShift(i32 side, i32 kind) { return static_cast<u32>(7 * (side + (kind ? 2 : 0))); }

void StoreThreat(u32* threat, i32 side, i32 kind, i32 value) {
  const u32 shift = ThreatShift(side, kind);
  *threat = (*threat & ~(0x7Fu << shift)) | (Saturated(value) << shift);
}

u32 ThreatOf(u32 threat, i32 side, i32 kind) { return (threat >> ThreatShift(side, kind)) & 0x7Fu; }

// Real units of the side, in list order, taken before anything may rebuild the lists.
std::vector<AiUnit*> RealUnitsOf(i32 side) {
  std::vector<AiUnit*> units;
  if (!Ai_IsSide(side)) return units;
  for (AiUnit* u = g_aiSideUnits[side]; u; u = u->nextRealOfSide) units.push_back(u);
  return units;
}

bool StandsOnBuilding(const AiUnit* unit) {
  return unit->location && Ai_LocationBuilding(unit->location) != -1;
}

void CountSighting(AiUnit* unit) {
  // Masking after the addition keeps a carry out of the neighbouring flag bits, so a count of 7 is
  // followed by 0.
  const u32 n = (((unit->flags & kSightingMask) >> kSightingShift) + 1) & 7u;
  unit->flags = (unit->flags & ~kSightingMask) | (n << kSightingShift);
}

bool InContact(const AiUnit* unit) { return (unit->senseFlags & AIS_IN_CONTACT) != 0; }

void DeleteMarkedUnits() {
  // The search starts from the head each time, because the unit just deleted cannot serve as the
  // place to go on from.
  while (AiUnit* u = Ai_NextMarkedUnit(nullptr)) {
    u->flags &= ~AIU_UNPLACED;
    Ai_DeleteUnitWithReason(22, u);
  }
}

}  // namespace

u32 Ai_UnitSightings(const AiUnit* unit) {
  return unit ? (unit->flags & kSightingMask) >> kSightingShift : 0;
}

u32 Ai_ThreatValue(const AiCell* cell, i32 side, i32 kind) {
  return cell && Ai_IsSide(side) ? ThreatOf(cell->threat, side, kind) : 0;
}

void SAI_UpdateSightings() {
  Ai_Hook("hook SAI_UpdateSightings");
  const AiProfileScope timed(kAiSlotSightings);
  // A boot-camp lesson has no commander.
  if (!(g_gameState && g_gameState->gameKind == 4)) SAI_CommanderUpdate();
  for (i32 x = 0; x < g_aiGridWidth; ++x)
    for (i32 y = 0; y < g_aiGridHeight; ++y) {
      const AiCell* cell = Ai_CellAt(x, y);
      if (!cell || cell->fireDirs == 0) continue;
      AiLocation place;
      Ai_LocationInitCell(&place, x, y, -1, 5, nullptr);
      SAI_FadeFireMarks(&place, 0);
      SAI_FadeFireMarks(&place, 1);
    }
  SAI_UpdateContacts();
  // Delete marks are cleared first so that DeleteMarkedUnits takes just what the loop below flags.
  Ai_SetAllDeleteMarks(false);
  for (AiUnit* c = Ai_NextContactMark(nullptr); c; c = Ai_NextContactMark(c)) {
    if (!Ai_IsSide(c->side) || !c->location) continue;
    for (AiUnit* own = g_aiSideUnits[c->side]; own; own = own->nextRealOfSide)
      if (InContact(own) && own->location && Ai_SameCell(own->location, c->location)) {
        // The mark is only flagged here, as deleting it now would change the lists these loops are
        // walking.
        c->flags |= AIU_UNPLACED;
        break;
      }
    for (AiUnit* e = g_aiSideUnits[1 - c->side]; e; e = e->nextRealOfSide) {
      if (!e->location || !Ai_CellsSeeEachOther(e->location, c->location, e->isVehicle,
                                                c->isVehicle))
        continue;
      if (Ai_CellOctileDistance(e->location, c->location) > kSightingRange) continue;
      // The count belongs to the seeing unit, not to the mark, and goes up for each mark it sees
      // within range. A unit at 5 that sees another mark reaches 6 and flags that one.
      CountSighting(e);
      if (Ai_UnitSightings(e) >= 6) c->flags |= AIU_UNPLACED;
    }
  }
  DeleteMarkedUnits();
}

void SAI_FadeFireMarks(const AiLocation* location, i32 side) {
  if (!location || !Ai_IsSide(side)) return;
  const std::vector<AiUnit*> enemies = RealUnitsOf(1 - side);
  auto sees = [location](const AiUnit* e) {
    return e->location && Ai_CellsSeeEachOther(e->location, location, e->isVehicle, 1);
  };
  if (Ai_CellBuilding(location) != -1) {
    for (i32 d = 0; d < 8; ++d) {
      if (!Ai_FireDirMarked(side, location, d)) continue;
      for (const AiUnit* e : enemies) {
        if (!sees(e)) continue;
        const i32 toward = Ai_DirectionTo(location, e->location);
        // Above 7 is none of the eight directions, so such an enemy fades nothing.
        if (toward > 7) continue;
        // An enemy covers its own direction and both neighbours. Adding 7 steps one back without
        // going negative: toward 0 covers 7, 0 and 1.
        if (d == toward || d == (toward + 1) % 8 || d == (toward + 7) % 8) {
          // In a building a direction decays at most once per call, however many enemies look from
          // there. On open ground each seeing enemy causes a decay.
          Ai_DecayFireDirs(side, location, d);
          break;
        }
      }
    }
    return;
  }
  for (const AiUnit* e : enemies)
    if (sees(e)) Ai_DecayFireDirs(side, location, -1);
}

bool Ai_UpdateGridOccupancy() {
  // Units outer and cells inner, so that each unit's fire is asked for all the cells it
  // sees in one go; every cell still folds the units in list order.
  struct CellThreat {
    AiCell* cell;
    AiLocation centre;
    u32 threat;
    bool markCounted;
  };
  std::vector<CellThreat> cells;
  cells.reserve(static_cast<size_t>(std::max(0, g_aiGridWidth * g_aiGridHeight)));
  for (i32 x = 0; x < g_aiGridWidth; ++x)
    for (i32 y = 0; y < g_aiGridHeight; ++y) {
      AiCell* cell = Ai_CellAt(x, y);
      if (!cell) continue;
      CellThreat& c = cells.emplace_back();
      c.cell = cell;
      Ai_LocationInitCell(&c.centre, x, y, -1, 5, nullptr);
      c.threat = cell->threat & kThreatKeptBits;
      c.markCounted = false;
      for (i32 side = 0; side < 2; ++side) {
        // Both sides start from the same ground values; unit fire is then combined into the field
        // of the side it threatens.
        StoreThreat(&c.threat, side, 0, static_cast<i32>(cell->avgExposure[0]));
        StoreThreat(&c.threat, side, 1, static_cast<i32>(cell->avgExposure[1]));
      }
    }
  std::vector<CellThreat*> seen;
  std::vector<const AiLocation*> places;
  // Sized for the whole grid, the most cells one unit can see, so both buffers hold any firepower
  // answer.
  std::vector<u32> foot(cells.size()), armour(cells.size());
  for (const AiUnit* u = g_aiUnits; u; u = u->next) {
    if (!Ai_IsSide(u->side) || !u->location) continue;
    const bool mark = !u->isReal;
    if (!mark && !InContact(u)) continue;
    seen.clear();
    places.clear();
    for (CellThreat& c : cells) {
      // At most one mark counts per cell: the first in list order to bring fire, whichever side it
      // belongs to.
      if (mark && c.markCounted) continue;
      if (!Ai_CellsSeeEachOther(u->location, &c.centre, u->isVehicle, 1)) continue;
      seen.push_back(&c);
      places.push_back(&c.centre);
    }
    const i32 count = static_cast<i32>(seen.size());
    Ai_UnitFirepowerLevels(u, u->taskType, u->location, 1, places.data(), count, foot.data());
    // A mark whose halved fire is 0 brings nothing, its armour fire unasked.
    if (mark) {
      // The three arrays are closed up together so that index i still means the same cell in each.
      // Fire of 1 halves to 0 and is dropped, leaving the cell open to a later mark.
      i32 kept = 0;
      for (i32 i = 0; i < count; ++i) {
        i32 f = static_cast<i32>(foot[static_cast<size_t>(i)]);
        if (u->taskType == 4 && (u->senseFlags & AIS_PRESUMED_MARK)) f = 0;
        if (f / 2 == 0) continue;
        seen[static_cast<size_t>(kept)] = seen[static_cast<size_t>(i)];
        places[static_cast<size_t>(kept)] = places[static_cast<size_t>(i)];
        foot[static_cast<size_t>(kept)] = foot[static_cast<size_t>(i)];
        ++kept;
      }
      seen.resize(static_cast<size_t>(kept));
      places.resize(static_cast<size_t>(kept));
    }
    const i32 fired = static_cast<i32>(seen.size());
    Ai_UnitFirepowerLevels(u, u->taskType, u->location, 12, places.data(), fired,
                           armour.data());
    const i32 other = 1 - u->side;
    const bool onBuilding = StandsOnBuilding(u);
    for (i32 i = 0; i < fired; ++i) {
      CellThreat& c = *seen[static_cast<size_t>(i)];
      i32 f = static_cast<i32>(foot[static_cast<size_t>(i)]);
      if (u->taskType == 4 && (u->senseFlags & AIS_PRESUMED_MARK)) f = 0;
      if (mark) {
        f /= 2;
        c.markCounted = true;
      }
      // The halvings stack: fire of 9 from a mark on a building becomes 4, then 2.
      if (onBuilding) f /= 2;
      StoreThreat(&c.threat, other, 0,
                  Ai_CombineThreat(f, static_cast<i32>(ThreatOf(c.threat, other, 0))));
      const i32 g = static_cast<i32>(armour[static_cast<size_t>(i)]);
      StoreThreat(&c.threat, other, 1,
                  Ai_CombineThreat(g, static_cast<i32>(ThreatOf(c.threat, other, 1))));
    }
  }
  for (CellThreat& c : cells) {
    // Cells with this flag give up their start values as well as all unit fire.
    if (c.cell->cellFlags2 & 0x10u) c.threat &= kThreatKeptBits;
    c.cell->threat = c.threat;
  }
  g_aiListsDirty = 0;
  return true;
}

// Returns the direction from the location to the first known enemy in list order that sees it with
// a firepower level above 13, not to the strongest one. The result is -1 if there is none or the
// arguments do not fit.
i8 SAI_EnemySeesLocation(const AiUnit* unit, const AiLocation* location, bool needReal) {
  if (!unit || !location || !Ai_IsSide(unit->side)) return -1;
  if (needReal && !unit->isReal) return -1;
  for (AiUnit* e = g_aiSideAllUnits[1 - unit->side]; e; e = e->nextOfSide) {
    if (!Ai_IsKnown(e) || !e->location) continue;
    if (!Ai_CellsSeeEachOther(e->location, location, 1, unit->isVehicle)) continue;
    if (Ai_UnitFirepowerLevel(e, e->taskType, e->location, unit, unit->taskType, location) > 13)
      return static_cast<i8>(Ai_DirectionTo(location, e->location));
  }
  return -1;
}

// Fills rect with first row, first column, last row and last column, all inclusive. A radius of
// -1, also in its unsigned 16-bit form 65535, or a null location gives the whole grid.
void Ai_CellRect(const AiLocation* location, i32* rect, i32 radius) {
  if (!rect) return;
  rect[0] = 0;
  rect[1] = 0;
  rect[2] = g_aiGridHeight - 1;
  rect[3] = g_aiGridWidth - 1;
  if (radius == -1 || radius == 65535 || !location) return;
  auto span = [radius](i32 centre, i32 size, i32* first, i32* last) {
    // A span wider than the axis keeps the full range: radius 2 needs 5 cells, so an axis of 4 is
    // taken whole.
    if (2 * radius + 1 > size) return;
    *first = centre - radius;
    *last = centre + radius;
    // The span is clipped, not shifted: centre 1 with radius 2 on 10 cells gives 0 to 3. After the
    // width test a centre inside the grid can overrun only one end.
    if (*first < 0) {
      *first = 0;
    } else if (*last > size - 1) {
      *last = size - 1;
    }
  };
  span(location->cellX, g_aiGridWidth, &rect[1], &rect[3]);
  span(location->cellY, g_aiGridHeight, &rect[0], &rect[2]);
}

u8* Ai_CellRectBits(const i32* rect) {
  if (!rect) return nullptr;
  u8* set = Ai_NewCellBitSet();
  if (!set) return nullptr;
  const i32 cells = g_aiGridWidth * g_aiGridHeight;
  for (i32 row = rect[0]; row <= rect[2]; ++row)
    for (i32 column = rect[1]; column <= rect[3]; ++column) {
      if (row < 0 || column < 0 || row >= g_aiGridHeight || column >= g_aiGridWidth) continue;
      // Bits run row by row, lowest bit first: with a width of 20, row 2 and column 3 is bit 43,
      // which is bit 3 of byte 5.
      const i32 bit = row * g_aiGridWidth + column;
      if (bit < cells) set[bit / 8] = static_cast<u8>(set[bit / 8] | (1u << (bit % 8)));
    }
  return set;
}
