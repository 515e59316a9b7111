// AI units: one per Team of either side and one per contact mark; their creation and
// deletion, the task-type defaults, the unit lists, the setters the simulation keeps them
// current with, goal assignment and a team's move to a new tile.
#include "ai/ai_local.h"

#include "data/data.h"
#include "front/front.h"
#include "sound/sound.h"
#include "view/view.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

// Keeps the AI units in one master list and derives the active and per-side lists from it. A new
// unit is filled in completely, pushed at the head, and then the derived lists are rebuilt.
// Deletion runs the other way: goals end while the unit is still listed, its memory goes, it is
// unlinked, and the lists are built afresh. Because ending a goal can delete further units, walks
// that end goals work on a snapshot and check each unit again through the unlink count. The
// setters ignore values outside their ranges, apart from the soldier count, which is clamped.
AiUnit* g_aiUnits{};
AiUnit* g_aiActiveUnits{};
AiUnit* g_aiSideUnits[2]{};
AiUnit* g_aiSideAllUnits[2]{};
// Taken by real units only, for the number in their name. Ai_DeleteAllUnits leaves it running,
// while g_aiNextUnitNumber, which contact marks use up too, starts again at 0.
i16 g_aiUnitNameCounter = 1;
u16 g_aiNextUnitNumber{};
u16 g_aiUnitLosses[2]{};
u8 g_aiListsDirty{};
i16 g_aiSuppressReports{};

namespace {

constexpr u32 kNameText = 32316;
constexpr u32 kMarkNameText = 32317;
constexpr u32 kNoUnitText = 32315;
constexpr u32 kTiredRunCue = 95;
constexpr u32 kLeavesMapCue = 80;
constexpr i32 kTiredFatigue = 341;
constexpr u32 kSenseTaskBit = AIS_TASK_BIT;
constexpr u32 kReachKinds = 8;

struct TaskRow {
  u8 moverClass;
  u8 isVehicle;
  i16 sizeClass;
  // One figure for both kinds of target: SetTaskType copies it to the armour and the soft maximum.
  i16 maxFirepower;
  u16 soldierCount;
};

// Indexed by task type 0..20.
constexpr TaskRow kTaskRows[21] = {
    {0, 0, 1, 2, 1},  {0, 0, 3, 3, 7},  {0, 0, 2, 3, 3},  {0, 0, 3, 1, 8},  {0, 0, 1, 3, 2},
    {0, 0, 1, 3, 1},  {0, 0, 2, 6, 3},  {0, 0, 2, 3, 4},  {2, 1, 4, 5, 3},  {2, 1, 4, 5, 3},
    {2, 1, 4, 5, 3},  {1, 1, 4, 15, 4}, {1, 1, 4, 15, 4}, {1, 1, 4, 15, 4}, {3, 1, 2, 6, 5},
    {3, 1, 2, 6, 5},  {3, 1, 2, 6, 5},  {0, 0, 1, 2, 1},  {2, 1, 4, 5, 3},  {1, 1, 4, 15, 4},
    {2, 1, 4, 5, 3},
};

// Goal handlers may delete units while a walk over the list is under way; every unlink
// counts here, so a walk knows when to check that a unit it kept is still there.
u32 g_unlinks = 0;

// Units whose deletion is under way: a goal handler that deletes one of them again
// changes nothing.
constexpr i32 kMaxNestedDeletions = 16;
// Used as a stack: nested deletions push and pop in pairs, so the unit being finished is on top.
const AiUnit* g_deleting[kMaxNestedDeletions];
i32 g_deletingCount = 0;

// Compares addresses and never reads through the argument, so it can be asked about a pointer
// whose unit may already be freed.
bool InMasterList(const AiUnit* unit) {
  for (const AiUnit* u = g_aiUnits; u; u = u->next)
    if (u == unit) return true;
  return false;
}

bool BeingDeleted(const AiUnit* unit) {
  for (i32 i = 0; i < g_deletingCount; ++i)
    if (g_deleting[i] == unit) return true;
  return false;
}

// The units of a list as it stands now, and the unlink count then.
struct UnitWalk {
  // Plain pointers without ownership: any of them may be freed during the walk, so ask StillThere
  // before reading through one.
  std::vector<AiUnit*> units;
  u32 unlinks;
};

// The link member picks the chain to follow, so one function serves both the master list and a
// side's list. The copy matters because every deletion rewrites the links of the derived lists.
UnitWalk SnapshotList(AiUnit* head, AiUnit* AiUnit::*link) {
  UnitWalk walk{{}, g_unlinks};
  for (AiUnit* u = head; u; u = u->*link) walk.units.push_back(u);
  return walk;
}

// Whether a unit of the snapshot is still in the battle.
bool StillThere(const UnitWalk& walk, const AiUnit* unit) {
  // With no unlink since the snapshot, the answer costs one comparison. After one, the master list
  // is searched, whichever list the snapshot came from.
  return g_unlinks == walk.unlinks || InMasterList(unit);
}

bool IsGunTaskType(i32 t) { return t >= 14 && t <= 16; }

// The caller owns the result and must free it with delete[]. It is null when memory runs out; the
// text itself must not be null.
char* HeapCopy(const char* text) {
  const size_t n = std::strlen(text);
  char* copy = new (std::nothrow) char[n + 1];
  if (copy) std::memcpy(copy, text, n + 1);
  return copy;
}

void FreeUnitLocation(AiUnit* unit) {
  // The chain hanging from the location goes before the location itself, and the pointer is
  // cleared so that a second call does nothing.
  if (!unit->location) return;
  Ai_LocationFreeChain(unit->location);
  delete unit->location;
  unit->location = nullptr;
}

// The TeamType of a real unit's Team; null when the Team's index is outside its side's table.
const TeamType* TeamTypeOf(const Team* team) {
  if (!team || team->side > 1 || !g_teamTypes[team->side]) return nullptr;
  if (team->teamType < 0 || team->teamType >= g_teamTypeCount[team->side]) return nullptr;
  return &g_teamTypes[team->side][team->teamType];
}

// An invalid type changes nothing at all. Otherwise the goals end first, while the unit still has
// the type they were given under, and then every default that depends on the type is written
// again.
void SetTaskType(AiUnit* unit, i32 t) {
  if (!Ai_IsValidTaskType(t)) return;
  Ai_EndUnitGoals(unit, 6);
  const i32 old = unit->taskType;
  // The flag outlasts this call: Ai_SetUnitMorale holds goodMorale at 0 for as long as it is set.
  // Going from 14 to 8 counts as a demotion through the gun test, even though both rows have
  // isVehicle 1.
  if ((Ai_IsVehicleTaskType(old) && !Ai_IsVehicleTaskType(t)) ||
      (IsGunTaskType(old) && !IsGunTaskType(t))) {
    unit->flags |= AIU_DEMOTED;
    unit->goodMorale = 0;
  }
  unit->senseFlags |= kSenseTaskBit;
  unit->taskType = static_cast<u8>(t);
  const TaskRow& row = kTaskRows[t];
  unit->moverClass = row.moverClass;
  unit->isVehicle = row.isVehicle;
  unit->sizeClass = row.sizeClass;
  unit->maxFirepowerArmour = row.maxFirepower;
  unit->maxFirepowerSoft = static_cast<u16>(row.maxFirepower);
  unit->soldierCount = row.soldierCount;
  // The bit was set for every type above, so types 7 and 20 have to take it off afterwards.
  if (t == 7 || t == 20) unit->senseFlags &= ~kSenseTaskBit;
  if (IsGunTaskType(t)) unit->vehicleValue = 0;

  Team* team = unit->team;
  // A unit without a Team, such as a contact mark, keeps the table's figures and the delay it
  // already had.
  if (!team) return;
  if (const TeamType* type = TeamTypeOf(team)) {
    // The Team's own type overrides the table, again with one firepower for both kinds of target.
    const u16 firepower = static_cast<u16>(type->value90[0]);
    unit->maxFirepowerArmour = static_cast<i16>(firepower);
    unit->maxFirepowerSoft = firepower;
    unit->soldierCount = static_cast<u16>(type->value90[1]);
  }
  // Without the callback the rating is 0 and the delay (0 + 2) * 15 = 30, the same as a new unit
  // starts with. A rating of 4 gives 90.
  const i32 rating = g_aiSim.traitToRating ? g_aiSim.traitToRating(team->avgExperience) : 0;
  unit->initiativeDelay = static_cast<u16>((rating + 2) * 15);
}

// The weapon reach entries of kinds 0..7: where each keeps its present bit and its 7-bit
// reach. Kinds 3 and 7 have their present bit at the top of one word and their reach at
// the bottom of the next.
struct ReachEntry {
  u32 AiUnit::*flagWord;
  i32 flagBit;
  u32 AiUnit::*reachWord;
  i32 reachShift;
};
// Each kind takes eight bits, the present bit just below its seven reach bits. Kind 1, for
// example, has bit 15 and then bits 16 to 22. Bits 0 to 6 of senseFlags lie outside the table, so
// writes here must leave them alone.
constexpr ReachEntry kReach[kReachKinds] = {
    {&AiUnit::senseFlags, 7, &AiUnit::senseFlags, 8},
    {&AiUnit::senseFlags, 15, &AiUnit::senseFlags, 16},
    {&AiUnit::senseFlags, 23, &AiUnit::senseFlags, 24},
    {&AiUnit::senseFlags, 31, &AiUnit::reachB, 0},
    {&AiUnit::reachB, 7, &AiUnit::reachB, 8},
    {&AiUnit::reachB, 15, &AiUnit::reachB, 16},
    {&AiUnit::reachB, 23, &AiUnit::reachB, 24},
    {&AiUnit::reachB, 31, &AiUnit::reachC, 0},
};

// An absent weapon loses only its present bit and the old reach stays in the word.
// Ai_UnitWeaponReach therefore means something only while Ai_UnitHasWeaponKind is true.
void SetReach(AiUnit* unit, u32 kind, bool present, u32 reach) {
  const ReachEntry& e = kReach[kind];
  if (!present) {
    unit->*e.flagWord &= ~(1u << e.flagBit);
    return;
  }
  unit->*e.flagWord |= 1u << e.flagBit;
  u32& word = unit->*e.reachWord;
  // Only the entry's seven bits are replaced. For kind 1 and a reach of 20, bits 16 to 22 are
  // cleared and 20 << 16 is put in. A reach above 127 would lose its high bits here (130 would
  // become 2), which is why Ai_RefreshUnitReach caps it first.
  word = (word & ~(0x7Fu << e.reachShift)) | ((reach & 0x7Fu) << e.reachShift);
}

// Vehicle task types fire at two thirds of the team's firepower.
i32 VehicleScaled(const AiUnit* unit, i32 value) {
  // Multiplies before dividing, so 100 gives 66 rather than 0; the fraction is dropped, and a
  // value of 1 becomes 0.
  return value != 0 && Ai_IsVehicleTaskType(unit->taskType) ? value * 2 / 3 : value;
}

void PlayCueAtTeam(const Team* team, u32 cue) {
  i32 x = 0, y = 0;
  MapView_ElementCellCentre(team->tile, team->subElement, &x, &y);
  Snd_PlaySideAt(cue, static_cast<i8>(team->player), x, y);
}

// The facing a vehicle takes at a move's end within one cell: none while an enemy it
// knows can see the place.
void ChooseShortMoveFacing(AiUnit* unit, const AiGoal* goal) {
  if (!unit->location || !goal->destination) return;
  // Longer moves leave destFacing at the -1 that SAI_AssignUnitGoal has just put there.
  if (!Ai_WithinCells(unit->location, goal->destination, 1)) return;
  u8 d = Ai_DirectionTo(unit->location, goal->destination);
  // Mover class 0 skips the enemy check and takes the direction of the move as its facing. For the
  // other classes, the first enemy that can see the place turns d to 255, which also ends the
  // loop.
  if (unit->moverClass != 0 && unit->side < 2) {
    for (AiUnit* e = g_aiSideUnits[1 - unit->side]; e && d != 255; e = e->nextRealOfSide) {
      if (!(e->senseFlags & AIS_IN_CONTACT)) continue;
      // Two real units go by what the unit's team sees; a contact mark by the cells.
      const bool seen = unit->isReal && e->isReal
                            ? Ai_TeamKnownAndSeen(unit->team, e->team)
                            : Ai_CellsSeeEachOther(unit->location, e->location, unit->isVehicle,
                                                   e->isVehicle);
      if (seen) d = 255;
    }
  }
  if (d != 255) unit->destFacing = static_cast<i8>(d);
}

// Returns the unit that stood before the deleted one in the master list. Null means that the
// deleted unit was the head or that the deletion was refused.
AiUnit* DeleteUnit(i32 reason, AiUnit* unit) {
  // Search by address first: a unit not in the list is not touched.
  if (!unit || !InMasterList(unit) || BeingDeleted(unit)) return nullptr;
  // Ending goals can delete another unit, whose goals end in turn. At sixteen levels the deletion
  // is refused and the unit stays in the list, untouched.
  if (g_deletingCount >= kMaxNestedDeletions) return nullptr;
  g_deleting[g_deletingCount++] = unit;

  // Must come first: the goal handlers may still read the unit's name, location and Team, and
  // everything below takes the unit apart.
  Ai_EndUnitGoals(unit, reason);
  SAI_LeaveGroup(unit);
  delete[] unit->name;
  unit->name = nullptr;
  FreeUnitLocation(unit);
  Ai_ReleaseRoute(unit);
  unit->routeNode = kAiNoNode;
  unit->routeNodeNext = kAiNoNode;
  SAI_FreeMovePlan(unit);
  Ai_FreeCandidateList(&unit->candidates);
  g_aiListsDirty = 1;
  // Contact marks are not losses; only real units of side 0 or 1 count.
  if (unit->isReal && unit->side < 2) ++g_aiUnitLosses[unit->side];

  // Looked for only now, because the goal handlers above may have deleted the neighbour that stood
  // here when the call began.
  AiUnit* before = nullptr;
  // Walks the pointers that lead to units rather than the units, so the head needs no case of its
  // own.
  for (AiUnit** link = &g_aiUnits; *link; link = &(*link)->next) {
    if (*link == unit) {
      *link = unit->next;
      break;
    }
    before = *link;
  }
  ++g_unlinks;
  Ai_LocationFreeChain(&unit->assumedLocation);
  // A Team never keeps a freed unit.
  if (unit->team && unit->team->aiUnit == unit) unit->team->aiUnit = nullptr;
  --g_deletingCount;
  delete unit;
  // Until this call the derived lists may still lead to the freed unit. The rebuild reads the
  // master list alone, which no longer holds it.
  Ai_RebuildUnitLists();
  return before;
}

}  // namespace

// ---------------------------------------------------------------------------
// Task types

i32 Ai_MoverClass(i32 taskType) {
  return Ai_IsValidTaskType(taskType) ? kTaskRows[taskType].moverClass : -1;
}

bool Ai_IsValidTaskType(i32 taskType) { return taskType >= 0 && taskType <= 20; }

i32 Ai_MoverCostClass(i32 moverClass) {
  constexpr i32 kCostClass[4] = {1, 12, 10, 15};
  return moverClass >= 0 && moverClass < 4 ? kCostClass[moverClass] : -1;
}

// ---------------------------------------------------------------------------
// Creation and deletion

AiUnit* Ai_NewUnit(const char* name, u8 side, u8 player, const AiLocation* location, Team* team,
                   u8 isReal, u8 taskType, u8 fixed) {
  Ai_Hook("hook Ai_NewUnit \"%s\" %u %u %d %u %d", name ? name : "", side, player,
          team ? team->index : -1, isReal, taskType);
  // Refused before anything is allocated or any number is taken.
  if (side > 1 || isReal > 1) return nullptr;
  AiUnit* unit = new (std::nothrow) AiUnit{};
  if (!unit) return nullptr;

  char text[256];
  if (isReal) {
    const i16 number = g_aiUnitNameCounter++;
    Res_FormatText(text, sizeof text, Res_GetString(kNameText), "%s %d", name ? name : "",
                   static_cast<i32>(number));
  } else {
    Res_FormatText(text, sizeof text, Res_GetString(kMarkNameText), "%s", name ? name : "");
  }
  unit->name = HeapCopy(text);
  unit->location = new (std::nothrow) AiLocation{};
  if (!unit->name || !unit->location) {
    // Either allocation may have failed, and deleting null does nothing. The unit is in no list
    // yet, so there is nothing to unlink.
    delete[] unit->name;
    delete unit->location;
    delete unit;
    return nullptr;
  }

  unit->side = side;
  unit->player = player;
  // In a network game every unit counts as player controlled, whichever player owns it. Without a
  // game state none does, and the unit starts with control mode 0.
  const bool playerControlled =
      g_gameState && (player == g_gameState->localPlayer || g_gameState->networkGame);
  unit->controlMode = playerControlled ? 2 : 0;
  unit->playerWord = playerControlled ? 1 : 0;
  unit->unitNumber = g_aiNextUnitNumber++;
  unit->facing = static_cast<i8>(254);
  // Lies outside the valid range of 0 to 20, and remains if SetTaskType refuses the type passed
  // in.
  unit->taskType = 255;
  unit->isReal = isReal;
  unit->flags = AIU_WANTS_STEPS | AIU_WANTS_COMPANION;
  unit->senseFlags = kSenseTaskBit;
  unit->initiativeDelay = 30;
  unit->assignTime = 1;
  unit->lastContactTime = 0xFFFFFFFFu;
  unit->destFacing = -1;
  unit->routeNode = kAiNoNode;
  unit->routeNodeNext = kAiNoNode;
  unit->vehicleValue = 140;
  unit->team = team;
  unit->senseFlags |= AIS_NEVER_HELD;
  if (Ai_UnitCanFire(unit)) unit->senseFlags |= AIS_CAN_FIRE;
  unit->flags &= ~AIU_FIXED;
  // Has to run after the Team is set, since it reads the Team's type, and before the branches
  // below, which copy its maximum firepower or override its soldier count and delay.
  SetTaskType(unit, taskType);
  // A fixed unit keeps control mode 1 for good, because Ai_SetUnitControlMode and
  // Ai_SetUnitPlayerControlled both refuse units with this flag.
  if (fixed) {
    unit->flags |= AIU_FIXED;
    unit->firepowerArmour = 0;
    unit->firepowerSoft = 0;
    unit->morale = 0;
    unit->goodMorale = 0;
    unit->soldierCount = 1;
    unit->initiativeDelay = 30000;
    unit->controlMode = 1;
    unit->playerWord = 1;
  } else {
    unit->firepowerArmour = unit->maxFirepowerArmour;
    unit->firepowerSoft = unit->maxFirepowerSoft;
    unit->morale = 512;
    unit->strength = 512;
    unit->goodMorale = 1;
  }
  // Both the current and the assumed location get set up on either path. The AIU_UNPLACED bit also
  // serves Ai_SetAllDeleteMarks as a working mark, so it records a missing place only until that
  // function next runs.
  if (location) {
    Ai_LocationCopyInit(unit->location, location);
    Ai_LocationCopyInit(&unit->assumedLocation, location);
    unit->flags &= ~AIU_UNPLACED;
  } else {
    Ai_LocationInit(unit->location);
    Ai_LocationInit(&unit->assumedLocation);
    unit->flags |= AIU_UNPLACED;
  }
  // New units go to the head, so a walk of the master list already under way does not meet them.
  // The derived lists know nothing of the unit until the rebuild that follows.
  unit->next = g_aiUnits;
  g_aiUnits = unit;
  Ai_RebuildUnitLists();
  Ai_RefreshUnitReach(unit);
  // Zero would be a valid group, so having none must be written explicitly.
  unit->groupIndex = -1;
  return unit;
}

AiUnit* Ai_DeleteUnitWithReason(i32 reason, AiUnit* unit) { return DeleteUnit(reason, unit); }

void Ai_DeleteUnit(AiUnit* unit) {
  Ai_Hook("hook Ai_DeleteUnit %s", Ai_UnitRef(unit).text);
  // Reason 22 makes Ai_EndUnitGoals end other units' goals against this one with 30; reason 31,
  // used by Ai_DeleteUnitGone, makes it 32.
  DeleteUnit(22, unit);
}

void Ai_DeleteUnitGone(AiUnit* unit) {
  Ai_Hook("hook Ai_DeleteUnitGone %s", Ai_UnitRef(unit).text);
  DeleteUnit(31, unit);
}

void Ai_DeleteAllUnits() {
  const i16 suppressed = g_aiSuppressReports;
  g_aiSuppressReports = 1;
  while (AiUnit* unit = g_aiUnits) {
    // The tie to the Team is cut on both sides first, so the goal handlers run by the deletion
    // find a unit without a Team.
    if (unit->team && unit->team->aiUnit == unit) unit->team->aiUnit = nullptr;
    unit->team = nullptr;
    if (BeingDeleted(unit)) break;  // called from inside that unit's own deletion
    DeleteUnit(22, unit);
  }
  // Puts back the earlier value rather than 0, so a caller that had already suppressed reports
  // keeps them suppressed.
  g_aiSuppressReports = suppressed;
  // Each real unit deleted above was counted as a loss, so the counts can be cleared only after
  // the loop.
  g_aiUnitLosses[0] = g_aiUnitLosses[1] = 0;
  g_aiNextUnitNumber = 0;
}

AiUnit* Ai_CloneUnit(const AiUnit* unit) {
  if (!unit) return nullptr;
  // A member-by-member copy: apart from the location, replaced below, pointers such as the name
  // still lead to the original's data. The clone joins no list and must not outlive what it
  // shares.
  AiUnit* clone = new (std::nothrow) AiUnit(*unit);
  if (!clone) return nullptr;
  clone->location = new (std::nothrow) AiLocation{};
  if (!clone->location) {
    delete clone;
    return nullptr;
  }
  if (unit->location)
    Ai_LocationCopyInit(clone->location, unit->location);
  else
    Ai_LocationInit(clone->location);
  return clone;
}

void Ai_FreeClone(AiUnit* clone) {
  if (!clone) return;
  // Frees only what Ai_CloneUnit allocated. DeleteUnit would not do: it ignores a unit outside the
  // master list.
  FreeUnitLocation(clone);
  delete clone;
}

// ---------------------------------------------------------------------------
// Goals of a unit

void Ai_EndUnitGoals(AiUnit* unit, i32 reason) {
  if (!unit) return;
  // The unit's own goals end first; the walk below then deals with the goals of others that refer
  // to it.
  SAI_EndTaskGoal(unit, reason);
  SAI_EndAssignedGoal(unit, reason);
  // Reason 22 gives 30 for both kinds of goal and 31 gives 32 for both. Any other reason, such as
  // the 6 of a changed task type, gives 2 for the task goal and 32 for the fire goal.
  const i32 taskReason = reason == 22 ? 30 : reason == 31 ? 32 : 2;
  const i32 fireReason = reason == 22 ? 30 : 32;
  const UnitWalk walk = SnapshotList(g_aiUnits, &AiUnit::next);
  for (AiUnit* u : walk.units) {
    if (!StillThere(walk, u)) continue;
    // An assigned goal only loses its target here and lives on, while a task goal aimed at the
    // unit is ended below.
    if (u->goal && u->goal->targetUnit == unit) u->goal->targetUnit = nullptr;
    AiGoal* task = u->taskGoal;
    if (!task) continue;
    if (task->partnerUnit == unit) task->partnerUnit = nullptr;
    if (task->targetUnit != unit) continue;
    if (task->type == GOAL_ATTACK_UNIT && u->goal && u->goal->type == GOAL_FIRE)
      SAI_EndAssignedGoal(u, fireReason);
    // Ending the fire goal just before may have deleted u, so it is checked a second time before
    // it is used.
    if (StillThere(walk, u)) SAI_EndTaskGoal(u, taskReason);
  }
}

void SAI_AssignUnitGoal(AiUnit* unit, AiGoal* goal) {
  Ai_Hook("hook SAI_AssignUnitGoal %s %s", Ai_UnitRef(unit).text, Ai_GoalRef(goal).text);
  if (!unit || !goal) return;
  // A goal of any other type is turned away before the unit is touched. It is neither stored nor
  // freed, so it stays with the caller.
  switch (goal->type) {
    case 2: case 3: case 4: case 5: case 6: case 7: case 8:
    case 11: case 12: case 14: case 15: case 16:
      break;
    default:
      return;
  }
  // The old plan and goals must go before the new goal is stored, or ending the assigned goal
  // would end the new one.
  SAI_FreeMovePlan(unit);
  SAI_EndAssignedGoal(unit, 2);
  SAI_EndTaskGoal(unit, 2);
  unit->goal = goal;
  goal->autonomous = 0;
  unit->assignTime = static_cast<u32>(g_aiClock);
  unit->flags &= ~AIU_TOOK_INITIATIVE;
  // A move keeps the route the unit already holds; other goals give it up and reset both node
  // cursors.
  if (goal->type != GOAL_MOVE) {
    Ai_ReleaseRoute(unit);
    unit->routeNode = kAiNoNode;
    unit->routeNodeNext = kAiNoNode;
  }
  unit->destFacing = -1;
  if (goal->type != GOAL_MOVE) return;

  ChooseShortMoveFacing(unit, goal);
  Team* team = unit->team;
  if (!team) return;
  // A pace other than 0 plays no cue, however tired the team is.
  if (goal->pace == 0 && team->avgFatigue >= kTiredFatigue) PlayCueAtTeam(team, kTiredRunCue);
  // A missing destination gives -1, which skips the question whether the team would leave the map.
  const i32 tile = goal->destination ? goal->destination->tileIndex : -1;
  if (tile >= 0 && g_aiSim.teamCanLeaveMap &&
      g_aiSim.teamCanLeaveMap(team, static_cast<u32>(tile)))
    PlayCueAtTeam(team, kLeavesMapCue);
}

// Legs are written from slot 1 on and slot 0 is left to the caller. With at most 39 legs the array
// needs room for 40 entries. The result counts the legs alone.
i32 SAI_CopyMoveWaypoints(AiUnit* unit, Waypoint* waypoints) {
  if (!unit || !waypoints || !unit->taskGoal || unit->taskGoal->type != GOAL_MOVE_LEG) return 0;
  constexpr i32 kMaxLegs = 39;
  i32 n = 0;
  for (const AiGoal* leg = unit->taskGoal; leg && n < kMaxLegs; leg = leg->next) {
    Waypoint& w = waypoints[1 + n];
    const AiLocation* d = leg->destination;
    // A leg without a destination is still written, with tile 0xFFFFFFFF and sub-element 5, so
    // slots and legs stay in step.
    w.tile = static_cast<u32>(d ? d->tileIndex : -1);
    w.subElement = d ? d->tilePos : 5;
    w.flag = leg->legLevel;
    ++n;
  }
  return n;
}

// ---------------------------------------------------------------------------
// Lists

void Ai_RebuildUnitLists() {
  // Each variable holds the address where the next unit of its list must be written, at first the
  // list head itself. Units are appended that way, so every derived list keeps the order of the
  // master list.
  AiUnit** active = &g_aiActiveUnits;
  AiUnit** all[2] = {&g_aiSideAllUnits[0], &g_aiSideAllUnits[1]};
  AiUnit** real[2] = {&g_aiSideUnits[0], &g_aiSideUnits[1]};
  for (AiUnit* u = g_aiUnits; u; u = u->next) {
    u->nextActive = u->nextOfSide = u->nextRealOfSide = nullptr;
    if (u->isReal) {
      *active = u;
      active = &u->nextActive;
    }
    // A unit of another side can still be in the active list, but is in neither side's lists.
    if (u->side > 1) continue;
    *all[u->side] = u;
    all[u->side] = &u->nextOfSide;
    if (u->isReal) {
      *real[u->side] = u;
      real[u->side] = &u->nextRealOfSide;
    }
  }
  *active = nullptr;
  // Closes each list at its last link. For a list that received no unit that link is the head, so
  // an emptied list loses its stale pointer.
  for (i32 s = 0; s < 2; ++s) *all[s] = *real[s] = nullptr;
}

i32 Ai_CountUnits() {
  i32 n = 0;
  for (const AiUnit* u = g_aiUnits; u; u = u->next) ++n;
  return n;
}

i32 Ai_CountComputerUnits() {
  i32 n = 0;
  for (const AiUnit* u = g_aiUnits; u; u = u->next)
    if (u->isReal && u->controlMode == 0) ++n;
  return n;
}

u16 Ai_UnitLosses(i32 side) { return side == 0 || side == 1 ? g_aiUnitLosses[side] : 0; }

// Numbers are 16 bits wide and wrap after 65535. Should two units share one, the newer is found,
// since it stands nearer the head.
AiUnit* Ai_FindUnitByNumber(u16 number) {
  for (AiUnit* u = g_aiUnits; u; u = u->next)
    if (u->unitNumber == number) return u;
  return nullptr;
}

// Pass null to start. The unit passed must still exist, because its next link is read.
AiUnit* Ai_NextContactMark(const AiUnit* after) {
  for (AiUnit* u = after ? after->next : g_aiUnits; u; u = u->next)
    if (!u->isReal) return u;
  return nullptr;
}

// Walks contact marks only, and compares the player, not the side.
AiUnit* Ai_NextUnnumberedUnit(const AiUnit* after, i32 player) {
  if (player != 0 && player != 1) return nullptr;
  for (AiUnit* u = Ai_NextContactMark(after); u; u = Ai_NextContactMark(u))
    if (u->player == player) return u;
  return nullptr;
}

void Ai_SetAllDeleteMarks(bool on) {
  for (AiUnit* u = g_aiUnits; u; u = u->next) {
    if (on)
      u->flags |= AIU_UNPLACED;
    else
      u->flags &= ~AIU_UNPLACED;
  }
}

AiUnit* Ai_NextMarkedUnit(const AiUnit* after) {
  for (AiUnit* u = after ? after->next : g_aiUnits; u; u = u->next)
    if (u->flags & AIU_UNPLACED) return u;
  return nullptr;
}

void Ai_DropOtherPresumedMarks(const AiLocation* place) {
  // Clears bits left from earlier use first, since the loop at the end deletes every unit that has
  // the bit.
  Ai_SetAllDeleteMarks(false);
  // Presumed marks without a location are chosen too, and with a null place all presumed marks
  // are.
  for (AiUnit* u = g_aiUnits; u; u = u->next)
    if ((u->senseFlags & AIS_PRESUMED_MARK) && !(u->location && place && Ai_SameCell(u->location, place)))
      u->flags |= AIU_UNPLACED;
  // Starts from the head each time, because a deletion may take other units with it and leave a
  // kept cursor dangling.
  while (AiUnit* u = Ai_NextMarkedUnit(nullptr)) {
    // Taken off before the deletion, so that a unit DeleteUnit refuses is not found again for
    // ever.
    u->flags &= ~AIU_UNPLACED;
    DeleteUnit(22, u);
  }
}

// ---------------------------------------------------------------------------
// Weapon reach

void Ai_RefreshUnitReach(AiUnit* unit) {
  if (!unit) return;
  for (u32 kind = 0; kind < kReachKinds; ++kind) {
    // The ammunition the range is asked for: any for kinds 6 and 7, 8 for kind 4.
    const u8 ammunition = kind >= 6 ? 255 : kind == 4 ? 8 : 1;
    // Divided by 24 below: 500 gives 20, and from 3048 on the result stays at 127. A unit without
    // a Team has every kind marked absent.
    u16 range = 0;
    const bool present = unit->team && g_aiSim.orderWeaponRange &&
                         g_aiSim.orderWeaponRange(unit->team, kind, &range, ammunition);
    // Ranges past 127 cells hold at the most the entry can keep.
    SetReach(unit, kind, present, std::min<u32>(range / 24u, 0x7Fu));
  }
}

bool Ai_UnitHasWeaponKind(const AiUnit* unit, i32 kind) {
  if (!unit || kind < 0 || kind >= static_cast<i32>(kReachKinds)) return false;
  const ReachEntry& e = kReach[kind];
  return ((unit->*e.flagWord >> e.flagBit) & 1u) != 0;
}

i32 Ai_UnitWeaponReach(const AiUnit* unit, i32 kind) {
  if (!unit || kind < 0 || kind >= static_cast<i32>(kReachKinds)) return 0;
  const ReachEntry& e = kReach[kind];
  return static_cast<i32>((unit->*e.reachWord >> e.reachShift) & 0x7Fu);
}

// ---------------------------------------------------------------------------
// Accessors

AiGoal* Ai_UnitGoal(const AiUnit* unit) { return unit ? unit->goal : nullptr; }
AiGoal* Ai_UnitTaskGoal(const AiUnit* unit) { return unit ? unit->taskGoal : nullptr; }
Team* Ai_UnitTeam(const AiUnit* unit) { return unit ? unit->team : nullptr; }
// Gives the player field, not the side field.
i8 Ai_UnitSide(const AiUnit* unit) { return unit ? static_cast<i8>(unit->player) : -1; }
i8 Ai_UnitFacing(const AiUnit* unit) { return unit ? unit->facing : -1; }
AiLocation* Ai_UnitLocation(AiUnit* unit) { return unit ? unit->location : nullptr; }

i32 Ai_UnitTileIndex(AiUnit* unit) {
  if (!unit || !unit->location) return -1;
  AiLocation* l = unit->location;
  // A location may know its cell but not its tile yet. Setting the sub-tile to the value it
  // already has lets the index be worked out, so this getter can change the location.
  if (l->tileIndex < 0 && l->cellX >= 0 && l->cellY >= 0) Ai_LocationSetSubTile(l, l->subTile);
  return l->tileIndex;
}

u8 Ai_UnitLocationKind(const AiUnit* unit) {
  const AiGoal* goal = unit ? unit->goal : nullptr;
  if (!goal) return 0;
  if (goal->type == GOAL_MOVE_TO_MOUNT) return 3;
  if (goal->type == GOAL_DISMOUNT) return 4;
  return 0;
}

AiUnit* Ai_FirstUnit() { return g_aiUnits; }

const char* Ai_UnitName(const AiUnit* unit) {
  return unit && unit->name ? unit->name : Res_GetString(kNoUnitText);
}
i32 Ai_UnitCellX(const AiUnit* unit) { return unit && unit->location ? unit->location->cellX : -1; }
i32 Ai_UnitCellY(const AiUnit* unit) { return unit && unit->location ? unit->location->cellY : -1; }
i8 Ai_UnitSubTile(const AiUnit* unit) {
  return unit && unit->location ? unit->location->subTile : -1;
}
u16 Ai_UnitRouteNode(const AiUnit* unit) { return unit ? unit->routeNode : kAiNoNode; }
u32 Ai_UnitMorale(const AiUnit* unit) { return unit ? unit->morale : 0; }
u32 Ai_UnitStrength(const AiUnit* unit) { return unit ? unit->strength : 0; }

// ---------------------------------------------------------------------------
// Setters

void Ai_SetUnitControlMode(AiUnit* unit, u32 mode) {
  Ai_Hook("hook Ai_SetUnitControlMode %s %u", Ai_UnitRef(unit).text, mode);
  if (!unit || mode > 2 || (unit->flags & AIU_FIXED)) return;
  unit->controlMode = mode;
}

void Ai_SetUnitPlayerControlled(AiUnit* unit, u32 word) {
  Ai_Hook("hook Ai_SetUnitPlayerControlled %s %u", Ai_UnitRef(unit).text, word);
  if (!unit || word > 2 || (unit->flags & AIU_FIXED)) return;
  unit->playerWord = word;
}

void Ai_SetUnitFacing(AiUnit* unit, u8 facing) {
  Ai_Hook("hook Ai_SetUnitFacing %s %u", Ai_UnitRef(unit).text, facing);
  // Takes the directions 0 to 7 and the special values 254 and 255. A new unit starts with 254,
  // stored as -2.
  if (!unit || (facing > 7 && facing < 254)) return;
  unit->facing = static_cast<i8>(facing);
}

void Ai_SetUnitFirepower(AiUnit* unit, i16 armour, i16 soft) {
  Ai_Hook("hook Ai_SetUnitFirepower %s %d %d", Ai_UnitRef(unit).text, armour, soft);
  if (!unit) return;
  // Where both reductions apply, 300 becomes 200 and then 160. The fraction is dropped at each
  // step.
  i32 a = VehicleScaled(unit, armour);
  i32 s = VehicleScaled(unit, soft);
  if (unit->taskType == 8) {
    a = a * 4 / 5;
    s = s * 4 / 5;
  }
  // The reduced values are compared, and one out of range discards both. When a team's firepower
  // rises, the maximum therefore has to be set before the current value.
  if (a < 0 || a > unit->maxFirepowerArmour || s < 0 || s > unit->maxFirepowerSoft) return;
  unit->firepowerArmour = static_cast<i16>(a);
  unit->firepowerSoft = static_cast<u16>(s);
}

void Ai_SetUnitMaxFirepower(AiUnit* unit, i16 armour, i16 soft) {
  Ai_Hook("hook Ai_SetUnitMaxFirepower %s %d %d", Ai_UnitRef(unit).text, armour, soft);
  // The limit of 3000 applies to the values as given, before scaling. Current firepower is not
  // lowered to fit a smaller maximum.
  if (!unit || armour < 0 || armour > 3000 || soft < 0 || soft > 3000) return;
  unit->maxFirepowerArmour = static_cast<i16>(VehicleScaled(unit, armour));
  unit->maxFirepowerSoft = static_cast<u16>(VehicleScaled(unit, soft));
}

void Ai_SetUnitStatusWord(AiUnit* unit, u32 word) {
  Ai_Hook("hook Ai_SetUnitStatusWord %s %u", Ai_UnitRef(unit).text, word);
  if (!unit || word > 1) return;
  // Only a real change ends resting; writing the same word again leaves it alone.
  if (unit->statusWord != word) unit->flags &= ~AIU_RESTING;
  unit->statusWord = static_cast<u16>(word);
}

void Ai_SetUnitVehicleValue(AiUnit* unit, i32 value) {
  Ai_Hook("hook Ai_SetUnitVehicleValue %s %d", Ai_UnitRef(unit).text, value);
  if (!unit || value < 0 || value > 0xFFFF) return;
  unit->vehicleValue = static_cast<u16>(value);
}

void Ai_SetUnitMorale(AiUnit* unit, i32 morale) {
  Ai_Hook("hook Ai_SetUnitMorale %s %d", Ai_UnitRef(unit).text, morale);
  if (!unit || morale < 0 || morale > 512) return;
  unit->morale = static_cast<u32>(morale);
  // 128 is not yet good morale, 129 is. A demoted unit never gets there, even at 512.
  unit->goodMorale = morale > 128 && !(unit->flags & AIU_DEMOTED) ? 1 : 0;
}

void Ai_SetUnitStrengthLevel(AiUnit* unit, i32 level) {
  Ai_Hook("hook Ai_SetUnitStrengthLevel %s %d", Ai_UnitRef(unit).text, level);
  if (!unit || level < 0 || level > 512) return;
  unit->strength = static_cast<u32>(level);
}

void Ai_SetUnitSoldierCount(AiUnit* unit, i32 count) {
  Ai_Hook("hook Ai_SetUnitSoldierCount %s %d", Ai_UnitRef(unit).text, count);
  // Clamps where the other setters refuse: 40 is stored as 28 and -3 as 0.
  if (unit) unit->soldierCount = static_cast<u16>(std::clamp(count, 0, 28));
}

void Ai_SetUnitTaskType(AiUnit* unit, i32 taskType) {
  Ai_Hook("hook Ai_SetUnitTaskType %s %d", Ai_UnitRef(unit).text, taskType);
  if (unit) SetTaskType(unit, taskType);
}

void Ai_SetUnitGroup(AiUnit* unit, i32 group) {
  // -1 is ignored like any other value outside 0 to 4, so leaving a group goes through
  // Ai_ClearUnitGroup.
  if (unit && group >= 0 && group <= 4) unit->groupIndex = static_cast<i8>(group);
}

void Ai_ClearUnitGroup(AiUnit* unit) {
  if (unit) unit->groupIndex = -1;
}

void Ai_SetUnitStepped(AiUnit* unit, bool on) {
  if (!unit) return;
  if (on)
    unit->flags |= AIU_STEPPED;
  else
    unit->flags &= ~AIU_STEPPED;
}

void Ai_SetUnitWantsSteps(AiUnit* unit, bool on) {
  if (!unit) return;
  if (on) {
    unit->flags |= AIU_WANTS_STEPS;
    return;
  }
  unit->flags &= ~AIU_WANTS_STEPS;
  // Withdrawing the wish also ends a manoeuvre already under way, and the unit gives up its token
  // before the goal ends.
  if (unit->goal && unit->goal->type == GOAL_MANOEUVRE) {
    unit->flags &= ~AIU_MANOEUVRE_TOKEN;
    SAI_EndAssignedGoal(unit, 2);
  }
}

// ---------------------------------------------------------------------------
// Places

bool Ai_WithinFireRange(const AiUnit* unit, const AiLocation* target, const AiLocation* from) {
  if (!unit) return false;
  // Units not run by the computer pass before the places are looked at, so for them even null
  // places give true.
  if (unit->controlMode != 0) return true;
  if (!target || !from) return false;
  const u8 d = Ai_DirectionTo(from, target);
  return Ai_TileDistance(from, target) <= static_cast<i32>(Ai_CellFireRange(from, d));
}

// No route nodes exist yet, so the cursor always lands on "none".
void Ai_AdvanceOnRoute(AiUnit* unit, const AiGoal* goal) {
  if (!unit || !goal || !unit->location) return;
  Ai_LocationAssign(unit->location, goal->destination);
  unit->routeNodeNext = kAiNoNode;
}

void SAI_OnUnitMoved(AiUnit* unit, i32 tileIndex, u8 tilePos) {
  Ai_Hook("hook SAI_OnUnitMoved %s %d %u", Ai_UnitRef(unit).text, tileIndex, tilePos);
  if (!unit || !unit->location) return;
  AiLocation place;
  Ai_LocationInitTileIndex(&place, tileIndex, tilePos, nullptr);

  // A vehicle coming close calls off what nearby computer units do that cannot hurt it.
  if (Ai_IsVehicleTaskType(unit->taskType) && unit->side < 2) {
    const UnitWalk walk = SnapshotList(g_aiSideUnits[1 - unit->side], &AiUnit::nextRealOfSide);
    for (AiUnit* e : walk.units) {
      // Ending one unit's goal may have deleted a later unit of the snapshot or the moving unit
      // itself, so both are checked on every round.
      if (!StillThere(walk, e) || !StillThere(walk, unit)) continue;
      if (e->controlMode != 0 || (e->flags & AIU_FIXED) || !e->location) continue;
      if (Ai_CellDistance(e->location, unit->location) >= 2) continue;
      if (!e->taskGoal || e->taskGoal->type == GOAL_MOVE_LEG) continue;
      const i32 effect = e->team && unit->team && g_aiSim.fireEffectOn
                             ? g_aiSim.fireEffectOn(e->team, nullptr, unit->team, 40, 1, 255, 0,
                                                    nullptr, -1)
                             : 0;
      // The effect is also 0 when either unit lacks a Team or the callback is not set, and the
      // task goal ends then too.
      if (effect == 0) SAI_EndTaskGoal(e, 2);
    }
    if (!StillThere(walk, unit)) return;
  }

  const i32 occupancy = Ai_CellSideOccupancy(&place);
  // Folds the value into 0 to 3 even when it is negative, since % keeps the sign: -1 becomes 3 and
  // 5 becomes 1.
  Ai_SetCellOccupant(&place, static_cast<u32>((occupancy % 4 + 4) % 4));
  if (Ai_SameCellAndSubTile(&place, unit->location)) Ai_FreeCandidateList(&unit->candidates);
  // Must be worked out before the assignment below overwrites the old place.
  const bool cellChanged = !Ai_SameCell(&place, unit->location);
  Ai_LocationAssign(unit->location, &place);
  if (!cellChanged) return;
  // The move plan, candidates and rating position were made for the old cell, so the goal starts
  // over from the new one. A step within the same cell returns above and keeps them.
  if (AiGoal* goal = unit->goal) {
    SAI_FreeMovePlan(unit);
    goal->moveStep = 0;
    Ai_FreeCandidateList(&goal->candidates);
    goal->ratingCursor = nullptr;
  }
  SAI_UpdateContacts();
  g_aiListsDirty = 1;
}
