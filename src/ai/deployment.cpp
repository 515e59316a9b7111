// The computer's deployment: the choice of a cell and tile for a unit in its player's zone,
// and the initial placement of every unplaced unit with the presumed enemy positions.
#include "ai/ai_local.h"

#include "app/app.h"
#include "core/random.h"
#include "data/data.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

// Places units by giving every cell of a player's zone a score, taking the highest one and then
// picking a tile position inside it. The per-cell class values are the shared state: each choice
// usually lowers the values of the cell it takes, so later units are steered elsewhere and the
// order of placement matters. Guns go first because they must pass a view test, then the main
// body, then task types 17 to 19. The presumed enemy marks come last, after a second evaluation of
// the cells. A choice that finds no cell leaves the place unset, which callers detect with the
// grid check.
constexpr i32 kNoDirection = 255;
constexpr u32 kCellEffectBit = 0x10;  // AiCell cellFlags2: a lasting effect lies on the cell
constexpr i32 kPresumedMarks = 15;
constexpr u32 kPresumedNameText[2] = {32303, 32305};
// Index 7 is the eighth character; the name is padded to at least eight, so writing there leaves
// no gap before the terminator.
constexpr i32 kMarkLetter = 7;  // the name character that counts the marks

bool IsDirection(i32 d) { return d >= 0 && d <= 7; }
// The remainder of a negative number is negative in C++, hence the added 8: -2 becomes 6, and 9
// becomes 1.
i32 Wrap8(i32 d) { return ((d % 8) + 8) % 8; }

// Gives -1 for a player out of range or while the simulation has not supplied its lookup; the cell
// choice then picks nothing.
i32 ZoneSlotOf(i32 player) {
  if (player < 0 || player >= kAiPlayers || !g_aiSim.playerSlotToSide) return -1;
  return g_aiSim.playerSlotToSide(static_cast<i8>(player));
}

// An unset or off-grid place gives null, which the taking and counting helpers accept, so a failed
// choice needs no check of its own.
AiCellValue* RecordAt(const AiLocation* location) {
  return Ai_CellInGrid(location) ? Ai_CellValueAt(location) : nullptr;
}

// The flags keep the bonus that is part of classes 0 and 1, so that exactly this amount can be
// subtracted again.
i32 SpotBonus(const AiCellValue& record) {
  return static_cast<i32>((record.flags & kCellSpotMask) >> kCellSpotShift);
}

// The sum is formed in 32 bits and cut back to 16; nothing clamps it.
void AddTo(AiCellValue* record, i32 k, i32 delta) {
  record->classValue[k] = static_cast<i16>(record->classValue[k] + delta);
}

// The lowering of a chosen cell: more for a cell with a few buildings, where a second unit
// finds less room.
i32 TakenStep(const AiLocation* location) {
  // Two building tiles give 18, five give 15, and none or seven give 12.
  const i32 buildings = Ai_CellBuildingTiles(location, nullptr);
  if (buildings >= 1 && buildings <= 3) return 18;
  if (buildings >= 4 && buildings <= 6) return 15;
  return 12;
}

// sign -1 marks the cell taken, +1 gives it back: the classes 4, 6, 10, 11 by heavyStep,
// the guns' class 7 by gunStep, the others by the cell's step.
void ChangeTakenCell(AiCellValue* record, const AiLocation* location, i32 sign, i32 heavyStep,
                     i32 gunStep) {
  if (!record) return;
  const i32 v = TakenStep(location);
  for (const i32 k : {2, 3, 8, 9}) AddTo(record, k, sign * v);
  for (const i32 k : {4, 6, 10, 11}) AddTo(record, k, sign * heavyStep);
  AddTo(record, 7, sign * gunStep);
  // With a bonus of 5 and a step of 12, classes 0 and 1 move by 17. The flag bits stay untouched
  // here, so a later call with the opposite sign reads the same bonus and restores the same
  // amount.
  const i32 spot = SpotBonus(*record);
  for (const i32 k : {0, 1}) AddTo(record, k, sign * (spot + v));
}

// The direction a member of the role stands from the group's centre; none for the centre
// and without an axis.
i32 RoleDirection(i32 axis, i32 role) {
  if (!IsDirection(axis)) return kNoDirection;
  // For axis 1 the roles 0, 2, 3 and 4 give 1, 7, 3 and 5. Role 1 and a unit without a role fall
  // to the default.
  switch (role) {
    case 0: return axis;
    case 2: return Wrap8(axis - 2);
    case 3: return Wrap8(axis + 2);
    case 4: return Wrap8(axis + 4);
    default: return kNoDirection;
  }
}

// A place's tile coordinates; a place named only by its cell stands at the cell's centre.
void TileOf(const AiLocation* l, i32* x, i32* y) {
  // A cell is three tiles wide, so cell 4 covers tiles 12 to 14 and its centre is 13.
  if (l->tileX >= 0 && l->tileY >= 0) {
    *x = l->tileX;
    *y = l->tileY;
  } else {
    *x = l->cellX * 3 + 1;
    *y = l->cellY * 3 + 1;
  }
}

// Projects an offset on a direction: positive lies ahead, negative behind, zero exactly abeam.
i32 Dot(i32 x, i32 y, i32 d) { return x * Ai_DirDx(d) + y * Ai_DirDy(d); }

// A unit that is not a member gets -1, a role the formation score treats as neutral outside the
// special missions.
i32 RoleIn(const AiGroup* group, const AiUnit* unit) {
  const i8 i = Ai_GroupMemberIndex(group, unit);
  return i >= 0 ? group->memberRole[i] : -1;
}

i32 AxisOf(i32 player) {
  return player >= 0 && player < kAiPlayers ? g_aiCommander.axisDirection[player] : kNoDirection;
}

// Without the lookup the level is 0, which gives the full three rings where the count is 3 minus
// the level.
i32 LeaderLevel(const AiUnit* unit) {
  return g_aiSim.teamLeaderLevel ? g_aiSim.teamLeaderLevel(unit->team) : 0;
}

// Only the average may be missing, and counts as 0 then; the conversion to a rating is called
// unconditionally and must be set.
i32 MoraleRating(const AiUnit* unit) {
  const u32 morale = g_aiSim.teamMoraleAverage ? g_aiSim.teamMoraleAverage(unit->team) : 0;
  return g_aiSim.traitToRating(static_cast<i32>(morale));
}

// Rings of the weight on row 17 for r = 1 .. count around the unit, the centre included.
void Rings(const AiUnit* unit, i32 weight, i32 count) {
  // The squares overlap, so cells near the unit collect the weight from several of them. A count
  // of zero or less adds nothing, as for a leader level of 3.
  for (i32 r = 1; r <= count; ++r)
    Ai_AddClassValueInSquare(weight, 17, unit->player, unit->location, r, true);
}

// Chooses the cell by class value plus formation score, lowers it for those who follow, then sets
// the sub-tile. The out place must be initialised beforehand, since its chain is freed first. The
// unit may be null, as for the presumed marks, when no group is used.
void ChooseDeployLocation(AiUnit* unit, i32 taskType, i32 side, i32 player, AiLocation* out,
                          bool useGroup, i32 teamLevel) {
  if (!out) return;
  Ai_LocationFreeChain(out);
  Ai_LocationInit(out);

  // Mission 255 lies outside 0 to 8, so without a group the formation score is 0 and the class
  // value alone decides.
  i32 mission = 255, role = -1, axis = kNoDirection;
  AiLocation anchor;
  Ai_LocationInit(&anchor);
  bool cramped = false;
  if (useGroup) {
    const bool ownSide = unit && (unit->side == 0 || unit->side == 1);
    const AiGroup* group = ownSide ? Ai_GroupOf(player, unit->groupIndex) : nullptr;
    if (group) {
      mission = static_cast<u8>(group->mission);
      role = RoleIn(group, unit);
      Ai_LocationCopyInit(&anchor, &group->centre);
    }
    if (ownSide) axis = AxisOf(player);
    const i32 slot = ZoneSlotOf(player);
    const i32 cells = slot >= 0 && slot < kAiPlayers ? g_sectorForces.cellsByPlayer[slot] : 0;
    // A zone of 18 cells is cramped for mission 5 but not for mission 2; below 15 cells it is
    // cramped for every mission. An unknown slot counts as zero cells and so as cramped too.
    cramped = (side != 0 && side != 1) || cells < 15 ||
              (cells < 20 && mission >= 4 && mission <= 8);
  }

  const i32 unitClass = taskType >= 0 && taskType <= 20 ? Ai_TaskTypeClass(taskType) : -1;
  const i32 slot = ZoneSlotOf(player);
  AiCellValue* chosen = nullptr;
  if (unitClass >= 0 && unitClass < 12 && slot >= 0) {
    // A cell must beat -1000 to be chosen at all.
    i32 best = -1000;
    AiLocation cell;
    for (i32 y = 0; y < g_aiGridHeight; ++y)
      for (i32 x = 0; x < g_aiGridWidth; ++x) {
        Ai_LocationSetCell(&cell, x, y, -1, 5, nullptr);
        AiCellValue* record = Ai_CellValueAt(&cell);
        // Cells of other zones are skipped, however good their values are.
        if (!record || record->zoneSlot != slot) continue;
        i32 value = record->classValue[unitClass];
        if (useGroup) value += SAI_FormationCellScore(axis, mission, role, &anchor, &cell, cramped);
        // The strict comparison keeps the first of equal cells, in order of rows and then columns.
        if (value > best) {
          best = value;
          chosen = record;
          Ai_LocationCopyInit(out, &cell);
        }
      }
  }
  if (!chosen) return;

  i8 subTile;
  // Missions 3 and 7 take their score from the formation but their sub-tile from the building
  // rule, like units without a group.
  if (useGroup && mission != 3 && mission != 7) {
    // In a cramped zone the cell keeps its values, so further members can still gather in it.
    if (!cramped) SAI_MarkCellTaken(chosen, out);
    const i32 moverClass = unit ? unit->moverClass : Ai_MoverClass(taskType);
    subTile = SAI_FormationSubTile(out, player, taskType, moverClass, axis, mission, role,
                                   &anchor, cramped);
  } else {
    SAI_MarkCellTaken(chosen, out);
    // The flag makes the spacing squares a one-time effect per cell: a second unit choosing the
    // same cell lowers its class values again but adds no more squares.
    if (!useGroup && !(chosen->flags & kCellTaken)) {
      // The spacing tendency is kept per side; a third player's slot reads its side's.
      const i32 spacingSide = player < 2 ? player : g_aiSim.playerToSide(static_cast<i8>(player));
      const i32 spacing = spacingSide == 0 || spacingSide == 1 ? g_aiSpacing[spacingSide] : 0;
      // Spacing 1 with level 3 gives n = 2, so squares 1 and 2 get -1. Spacing 0 with level 1
      // gives n = -1, which becomes one square of +1. At n = 0 nothing is added.
      i32 n = spacing + teamLevel - 2;
      i32 weight = -1;
      if (n < 0) {
        weight = 1;
        n = -n;
      }
      for (i32 r = 1; r <= n; ++r) Ai_AddClassValueInSquare(weight, 22, player, out, r, true);
      chosen->flags |= kCellTaken;
    }
    subTile = SAI_BuildingSubTile(out, taskType);
  }
  Ai_LocationSetSubTile(out, subTile);
}

// Counts the units standing on cells with a spot bonus. With a budget of 2 the first leaves 1, and
// the second clears the bonuses of the whole zone, so later units find none to count.
void SpotRule(i32 player, const AiLocation* location, i32* budget) {
  const AiCellValue* record = RecordAt(location);
  if (!record || SpotBonus(*record) == 0) return;
  if (*budget == 1) SAI_ClearSpotBonuses(player);
  --*budget;
}

// Takes one random number per player in ascending order; entries beyond the number of sides keep
// their value.
void DrawSpotBudgets(i32* budget) {
  const i32 players = std::clamp(g_numSides, 0, kAiPlayers);
  for (i32 p = 0; p < players; ++p) budget[p] = SAI_SpotBudgetFromRoll(Rand_Next() % 100);
}

bool IsGunType(i32 t) { return t >= 14 && t <= 16; }

// The ten tries of a gun until it sees enough ahead; a failed try gives its cell back,
// the gun's own class only half.
bool PlaceGun(AiUnit* unit, i32 player) {
  bool useGroup = false;
  for (i32 attempt = 1; attempt <= 10; ++attempt) {
    // Asked again on each try, and the last answer is returned so the caller knows whether the gun
    // stands with its group.
    useGroup = SAI_UnitUsesGroupAnchor(unit);
    AiLocation tried;
    Ai_LocationInit(&tried);
    ChooseDeployLocation(unit, unit->taskType, unit->side, player, &tried, useGroup,
                         LeaderLevel(unit));
    // The place is stored before the test because a successful test replaces it with the tile the
    // team really took.
    Ai_LocationAssign(unit->location, &tried);
    if (SAI_TestPlacementView(unit, player, &tried)) break;
    // Taking the cell cost the gun class 100 and 50 comes back, so a cell worth 80 is worth 30 on
    // the next try and others get their chance. After the tenth try the last place stays, even
    // without the view.
    if (attempt < 10) ChangeTakenCell(RecordAt(&tried), &tried, 1, 100, 50);
  }
  return useGroup;
}

}  // namespace

// Returns a bonus or penalty between -100 and 50 that is added to the cell's class value. Distance
// is the larger of the two cell offsets, so diagonal neighbours count as 1.
i32 SAI_FormationCellScore(i32 axis, i32 mission, i32 role, const AiLocation* anchor,
                           const AiLocation* candidate, bool cramped) {
  if (mission < 0 || mission > 8 || !anchor || !candidate) return 0;
  const i32 ax = candidate->cellX - anchor->cellX, ay = candidate->cellY - anchor->cellY;
  const i32 d = std::max(std::abs(ax), std::abs(ay));
  i32 cx, cy, anx, any;
  TileOf(candidate, &cx, &cy);
  TileOf(anchor, &anx, &any);
  const i32 tx = cx - anx, ty = cy - any;
  const bool hasAxis = IsDirection(axis);
  // Measured in tiles, unlike the line tests below, which use cell offsets. Without a valid
  // direction nothing is ahead.
  const auto ahead = [&](i32 dir) { return IsDirection(dir) && Dot(tx, ty, dir) > 0; };

  // Mission 3 prefers cells near the centre but not in front of it: at distance 2 a cell behind
  // scores 20 and one ahead -20.
  if (mission == 3) {
    const bool front = hasAxis && ahead(axis);
    if (d < 3) return front ? -20 : 20;
    if (d <= 4) return front ? -30 : 10;
    return front ? -50 : 0;
  }
  if (mission == 7) {
    // Abreast means at most one step forward or back along the axis, so the favoured cells form a
    // band across it.
    const bool abreast = hasAxis && std::abs(Dot(ax, ay, axis)) <= 1;
    if (d < 3) return abreast ? 20 : -10;
    if (d <= 4) return abreast ? 10 : -20;
    return -40;
  }
  // In a cramped zone roles no longer count: the centre's cell gets 50, its neighbours 0, the rest
  // -100.
  if (cramped) return d == 0 ? 50 : d == 1 ? 0 : -100;
  if (role == 1) return d == 0 ? 50 : d == 1 ? 20 : d == 2 ? -10 : -100;
  if (role != 0 && role != 2 && role != 3 && role != 4) return 0;

  // For the outer roles the neighbour cell in the role's own direction is best. Straight out in
  // that direction, distances 1, 2, 3 and 4 give 50, 20, 10 and -100. Without an axis there is no
  // such direction, so distances below 3 are neutral and the rest get -100.
  const i32 dir = RoleDirection(axis, role);
  if (d == 0) return 0;
  if (IsDirection(dir) && ax == Ai_DirDx(dir) && ay == Ai_DirDy(dir)) return 50;
  bool inLine = false;
  if (hasAxis)
    inLine = role == 0 || role == 4 ? std::abs(Dot(ax, ay, Wrap8(axis + 2))) <= 1
                                    : std::abs(Dot(ax, ay, axis)) <= 1;
  if (d < 3 && inLine && ahead(dir)) return 20;
  if (d > 3 || !inLine) return d < 3 ? 0 : -100;
  return ahead(dir) ? 10 : -100;
}

// Scores the centre and the eight sides of the chosen cell and returns the best, -1 being the
// centre. As a side effect the location's sub-tile is reset to the centre; the caller sets the
// result afterwards.
i8 SAI_FormationSubTile(AiLocation* location, i32 player, i32 taskType, i32 moverClass,
                        i32 axis, i32 mission, i32 role, const AiLocation* anchor,
                        bool cramped) {
  (void)mission;
  (void)cramped;
  if (!location) return -1;
  Ai_LocationSetSubTile(location, -1);
  const AiCell* cell = Ai_CellOf(location);
  if (!cell) return -1;
  const i32 mc = moverClass >= 0 && moverClass < 4 ? moverClass : 0;

  i32 preferred = kNoDirection;
  // In the group's own cell a member takes the side of its role; from another cell it leans toward
  // the group's centre.
  if (anchor && Ai_SameCell(location, anchor)) {
    preferred = RoleDirection(axis, role);
  } else {
    const u8 d = Ai_DirectionTo(location, anchor);
    preferred = IsDirection(d) ? d : kNoDirection;
  }
  const i32 rear = IsDirection(axis) ? Wrap8(axis + 4) : kNoDirection;
  const bool foot = (taskType >= 0 && taskType <= 6) || taskType == 17;
  const i32 side = player != 0 ? 1 : 0;

  // One below the score of a barred position, so the centre is taken over first and remains the
  // answer when all nine are barred.
  i32 best = -1001;
  i8 bestSub = -1;
  AiLocation tile;
  for (i32 s = -1; s <= 7; ++s) {
    i32 score = 0;
    // Without a preferred direction the centre takes its place and gets the 50.
    if (s == (preferred == kNoDirection ? -1 : preferred)) {
      score = 50;
    } else if (IsDirection(preferred) && IsDirection(s) &&
               (s == Wrap8(preferred - 1) || s == Wrap8(preferred + 1))) {
      score = 25;
    } else if (IsDirection(rear) && IsDirection(s) &&
               (s == rear || s == Wrap8(rear - 1) || s == Wrap8(rear + 1))) {
      score = -25;
    }
    Ai_LocationCopyInit(&tile, location);
    Ai_LocationSetSubTile(&tile, s);
    // The per-position arrays begin with the centre, so sub-tile -1 reads entry 0 and sub-tile 7
    // entry 8.
    const i32 position = s + 1;
    if (cell->tileCost[position][mc] == kAiNoWay || (cell->cellFlags2 & kCellEffectBit)) {
      score = -1000;
    } else if (Ai_LocationBuilding(&tile) < 0) {
      // Low exposure adds a little: 128 adds 0, 58 adds 10 and 2 adds 18. A neighbour side at 2
      // thus reaches 43 and still loses to the preferred side at 128 with 50.
      score += (128 - static_cast<i32>(cell->exposure[position][mc])) / 7;
    } else if (foot) {
      score += 15;
    } else {
      score = -1000;
    }
    // A position held by a unit in the side's list is barred, whatever it scored before.
    for (const AiUnit* u = g_aiSideAllUnits[side]; u; u = u->nextOfSide)
      if (u->location && Ai_SameCellAndSubTile(u->location, &tile)) score = -1000;
    if (score > best) {
      best = score;
      bestSub = static_cast<i8>(s);
    }
  }
  return bestSub;
}

// Picks the first position that suits the type: open ground for types 7 to 13 and 18 to 20, a
// building for the others. A cell without buildings, or without a suitable position, gives the
// centre.
i8 SAI_BuildingSubTile(const AiLocation* location, i32 taskType) {
  if (!location || Ai_CellBuildingTiles(location, nullptr) == 0) return -1;
  const bool wantsOpen = (taskType >= 7 && taskType <= 13) || taskType == 18 ||
                         taskType == 19 || taskType == 20;
  for (const i32 s : {-1, 0, 4, 2, 6, 1, 3, 5, 7}) {
    const bool building = Ai_SubTileBuilding(location, s) >= 0;
    // True for a building when one is wanted and for open ground when that is wanted.
    if (building != wantsOpen) return static_cast<i8>(s);
  }
  return -1;
}

void SAI_MarkCellTaken(AiCellValue* record, const AiLocation* location) {
  ChangeTakenCell(record, location, -1, 100, 100);
}

// Exact counterpart of the marking as long as the cell's buildings and bonus bits are unchanged in
// between; a failed gun try uses its own, smaller gun step instead.
void SAI_UnmarkCellTaken(AiCellValue* record, const AiLocation* location) {
  ChangeTakenCell(record, location, 1, 100, 100);
}

void SAI_ClearSpotBonuses(i32 player) {
  const i32 slot = ZoneSlotOf(player);
  AiLocation cell;
  for (i32 y = 0; y < g_aiGridHeight; ++y)
    for (i32 x = 0; x < g_aiGridWidth; ++x) {
      Ai_LocationSetCell(&cell, x, y, -1, 5, nullptr);
      AiCellValue* record = Ai_CellValueAt(&cell);
      if (!record || record->zoneSlot != slot) continue;
      const i32 spot = SpotBonus(*record);
      // Subtracted before the bits are wiped, since they are the record of the amount; a second
      // call then finds 0 and changes nothing.
      AddTo(record, 0, -spot);
      AddTo(record, 1, -spot);
      record->flags &= ~kCellSpotMask;
    }
}

// Takes back the pull of guns within two cells once a companion stands there. Row, radius and last
// argument match the +2 laid when a gun is deployed, and clearing the flag keeps the next unit
// nearby from subtracting it again.
void SAI_ReleaseCompanionPull(AiUnit* unit) {
  if (!unit || unit->side > 1 || !Ai_CellInGrid(unit->location)) return;
  for (AiUnit* w = g_aiSideUnits[unit->side]; w; w = w->nextRealOfSide) {
    if (w->player != unit->player || !IsGunType(w->taskType) ||
        !(w->flags & AIU_WANTS_COMPANION) || !Ai_CellInGrid(w->location) ||
        Ai_WithinCells(w->location, unit->location, 2) == false)
      continue;
    Ai_AddClassValueInSquare(-2, 6, w->player, w->location, 2, false);
    w->flags &= ~AIU_WANTS_COMPANION;
  }
}

// Puts the team on the map for a trial, counts how many of seven cells ahead it can see and lifts
// it again. Four are needed. On success the unit's location becomes the tile where the team stood.
bool SAI_TestPlacementView(AiUnit* unit, i32 player, AiLocation* location) {
  if (!unit || !unit->team || !location) return false;
  const i32 axis = unit->side == 0 || unit->side == 1 ? AxisOf(player) : kNoDirection;
  Team* team = unit->team;
  if (!g_aiSim.placeTeam(team, static_cast<u32>(location->tileIndex), 5, 0)) return false;

  struct Probe {
    i32 ahead, sideways, turn;
  };
  // Three cells straight ahead at 2, 4 and 6, and pairs two cells to the left and right at 2 and
  // 4. For the turn just the sign is read.
  static constexpr Probe kProbes[7] = {{2, 0, 0}, {4, 0, 0},  {6, 0, 0}, {2, 2, -2},
                                       {2, 2, 2}, {4, 2, -2}, {4, 2, 2}};
  AiLocation probes[7];
  i32 seen = 0;
  for (i32 i = 0; i < 7; ++i) {
    AiLocation& probe = probes[i];
    Ai_LocationCopyInit(&probe, location);
    Ai_StepCellsAhead(&probe, axis, kProbes[i].ahead);
    if (kProbes[i].turn < 0) Ai_StepCellsLeft(&probe, axis, kProbes[i].sideways);
    if (kProbes[i].turn > 0) Ai_StepCellsRight(&probe, axis, kProbes[i].sideways);
    if (!Ai_CellInGrid(&probe)) continue;
    bool repeated = false;
    for (i32 j = 0; j < i; ++j) repeated = repeated || Ai_SameCell(&probes[j], &probe);
    // Probes that end in the same cell count once, so one visible cell cannot fill several of the
    // four places.
    if (repeated) continue;
    u32 reachTile = 0, farTile = 0, hindrance = 0;
    u8 reachSub = 0, farSub = 0;
    if (g_aiSim.checkLineOfSight(team, nullptr, nullptr, 1, 1,
                                 static_cast<u32>(probe.tileIndex), 5, &reachTile, &reachSub,
                                 &farTile, &farSub, nullptr, &hindrance))
      ++seen;
  }
  // Read while the team still stands, as it may have been put on another tile than the one asked
  // for.
  const i32 standing = static_cast<i32>(team->tile);
  g_aiSim.liftTeam(team);
  if (seen < 4 || g_mapWidth <= 0) return false;
  // On a map 90 tiles wide, tile 1000 is column 10 and row 11, which is cell 3, 3.
  const i32 cellX = standing % g_mapWidth / 3, cellY = standing / g_mapWidth / 3;
  Ai_LocationSetCell(unit->location, cellX, cellY,
                     static_cast<i8>(Map_TileToMTileSub(standing)), 5, nullptr);
  return true;
}

// Types 7 and 20 are placed on their own even inside a group. A group needs a mission from 0 to 8
// and a centre on the grid to serve as an anchor.
bool SAI_UnitUsesGroupAnchor(const AiUnit* unit) {
  if (!unit || unit->taskType == 7 || unit->taskType == 20) return false;
  const AiGroup* group = Ai_GroupOf(unit->player, unit->groupIndex);
  return group && group->mission >= 0 && group->mission <= 8 && Ai_CellInGrid(&group->centre);
}

// For rolls from 0 to 99 the budgets 0, 1, 2 and 3 come up 10, 50, 30 and 10 times in a hundred; 9
// gives 0 and 10 gives 1.
i32 SAI_SpotBudgetFromRoll(i32 r) { return r < 10 ? 0 : r < 60 ? 1 : r < 90 ? 2 : 3; }

void SAI_SpotRule(i32 player, const AiLocation* location, i32* budget) {
  if (budget) SpotRule(player, location, budget);
}

// Units already on the grid keep their place but still add their influence to the cells, so those
// placed after them react to it. The budget array is indexed by player.
void SAI_DeployPlayer(i32 player, i32* spotBudget) {
  if (player < 0 || player >= kAiPlayers) return;
  const i32 side = g_aiSim.playerToSide(static_cast<i8>(player));
  if ((side != 0 && side != 1) || !spotBudget) return;
  const auto eachUnit = [&](auto&& body) {
    for (AiUnit* u = g_aiSideUnits[side]; u; u = u->nextRealOfSide)
      if (u->player == player && u->location) body(u);
  };
  eachUnit([&](AiUnit* u) {
    if (!IsGunType(u->taskType)) return;
    // The place is tested first, so a gun already standing is not moved and counts as outside a
    // group.
    const bool useGroup = !Ai_CellInGrid(u->location) && PlaceGun(u, player);
    // Checked again because the search can end without a cell; members of a group lay no influence
    // of their own.
    if (!Ai_CellInGrid(u->location) || useGroup) return;
    Ai_AddClassValueInSquare(2, 6, u->player, u->location, 2, false);
    Rings(u, 1, 3 - LeaderLevel(u));
    // A rating of 2 gives two squares, a rating of 3 none.
    Rings(u, 1, 2 * (3 - MoraleRating(u)));
  });
  for (const bool support : {false, true}) {
    eachUnit([&](AiUnit* u) {
      const bool late = u->taskType >= 17 && u->taskType <= 19;
      // The first pass leaves out types 14 to 19, the second takes 17 to 19; guns had their own
      // pass above.
      if (support ? !late : (u->taskType >= 14 && u->taskType <= 19)) return;
      bool useGroup = false;
      if (!Ai_CellInGrid(u->location)) {
        useGroup = SAI_UnitUsesGroupAnchor(u);
        AiLocation chosen;
        Ai_LocationInit(&chosen);
        ChooseDeployLocation(u, u->taskType, u->side, player, &chosen, useGroup, LeaderLevel(u));
        Ai_LocationAssign(u->location, &chosen);
      }
      if (!useGroup && u->taskType == 6) SAI_ReleaseCompanionPull(u);
      if (Ai_CellInGrid(u->location) && !useGroup) {
        if (support) {
          Rings(u, -1, 2 * LeaderLevel(u));
        } else {
          Rings(u, 1, 3 - LeaderLevel(u));
          Rings(u, 1, 2 * (3 - MoraleRating(u)));
        }
      }
      // Runs for grouped units and those placed beforehand too, since they also occupy a bonus
      // cell.
      SpotRule(player, u->location, &spotBudget[player]);
    });
  }
}

void SAI_LayPresumedMarks(i32 side, i32* spotBudget) {
  if ((side != 0 && side != 1) || !spotBudget) return;
  // Long enough for the counting letter whatever the text's length.
  char name[256] = {};
  // Padding with blanks to eight characters makes sure the counting position exists even for a
  // short text.
  std::snprintf(name, sizeof name, "%-8s", Res_GetString(kPresumedNameText[side]));
  for (i32 k = 0; k < kPresumedMarks; ++k) {
    AiLocation place;
    Ai_LocationInit(&place);
    // The side serves as the player here. Level 2 cancels the 2 subtracted in the spacing sum, so
    // the side's spacing tendency alone sets the number of squares.
    ChooseDeployLocation(nullptr, 1, side, side, &place, false, 2);
    SpotRule(side, &place, &spotBudget[side]);
    // The first mark keeps the plain text; the others run from B to O.
    if (k > 0) name[kMarkLetter] = static_cast<char>('A' + k);
    AiUnit* mark = Ai_NewUnit(name, static_cast<u8>(side), static_cast<u8>(side), &place,
                              nullptr, 0, 1, 0);
    Ai_SetAllFireDirs(side, &place, 3);
    if (mark) mark->senseFlags |= AIS_PRESUMED_MARK;
  }
}

void SAI_InitialEvaluation() {
  // Zeroed because the marks below read the entries of both sides even if fewer players were
  // drawn.
  i32 spotBudget[kAiPlayers] = {};
  Ai_EvaluateAllCells();
  DrawSpotBudgets(spotBudget);
  const i32 players = std::clamp(g_numSides, 0, kAiPlayers);
  for (i32 p = 0; p < players; ++p) SAI_DeployPlayer(p, spotBudget);
  // The deployment has changed the class values and used up the budgets, so both are renewed
  // before the marks are laid.
  Ai_EvaluateAllCells();
  DrawSpotBudgets(spotBudget);
  for (i32 s = 0; s < 2; ++s) SAI_LayPresumedMarks(s, spotBudget);
}

void SAI_ChooseDeployLocation(AiUnit* unit, u8 taskType, u8 side, u8 player, AiLocation* out,
                              u8 useGroup, u16 teamLevel) {
  Ai_Hook("hook SAI_ChooseDeployLocation %s %u %u %u %u %u", Ai_UnitRef(unit).text, taskType,
          side, player, useGroup, teamLevel);
  // Forwards after recording; the deployment code above calls the inner function directly and
  // leaves no record.
  ChooseDeployLocation(unit, taskType, side, player, out, useGroup != 0, teamLevel);
}
