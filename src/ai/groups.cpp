// The commander's manoeuvre groups: their members, how each player's units are formed
// into groups at the battle start and let go again, and the profile a player's battle
// group gives its commander.
#include "ai/ai_local.h"

#include "core/random.h"
#include "data/data.h"

namespace {

bool IsHeavy(i32 taskType) { return taskType >= 17 && taskType <= 19; }

// The groups of every slot in use; the table has ten.
i32 SlotsInUse() { return g_numSides < 0 ? 0 : (g_numSides > kAiPlayers ? kAiPlayers : g_numSides); }

// ---------------------------------------------------------------------------
// Forming one player's groups

class Former {
 public:
  Former(i32 player, i32 side) : player_(player), side_(side) {}

  // The units of the player not yet in a group, in list order.
  template <class Visit>
  void ForUnassigned(Visit visit) const {
    if (!Ai_IsSide(side_)) return;
    for (AiUnit* u = g_aiSideUnits[side_]; u; u = u->nextRealOfSide)
      if (u->isReal && u->player == player_ && u->groupIndex == -1 && !visit(u)) return;
  }
  // The strongest (highest firepowerArmour, the last of equals) unassigned unit that passes.
  template <class Pass>
  AiUnit* Strongest(Pass pass) const {
    AiUnit* best = nullptr;
    ForUnassigned([&](AiUnit* u) {
      if (pass(u) && (!best || u->firepowerArmour >= best->firepowerArmour)) best = u;
      return true;
    });
    return best;
  }
  // The weakest, the first of equals.
  template <class Pass>
  AiUnit* Weakest(Pass pass) const {
    AiUnit* best = nullptr;
    ForUnassigned([&](AiUnit* u) {
      if (pass(u) && (!best || u->firepowerArmour < best->firepowerArmour)) best = u;
      return true;
    });
    return best;
  }
  template <class Pass>
  AiUnit* First(Pass pass) const {
    AiUnit* found = nullptr;
    ForUnassigned([&](AiUnit* u) {
      if (pass(u)) found = u;
      return !found;
    });
    return found;
  }
  // The unassigned unit at position n (1 the first), null when fewer are left.
  AiUnit* Nth(i32 n) const {
    AiUnit* found = nullptr;
    ForUnassigned([&](AiUnit* u) {
      if (--n == 0) found = u;
      return !found;
    });
    return found;
  }

  AiGroup* Group(i32 g) const { return &g_aiCommander.groups[player_][g]; }

  // The player's units of task type 17..19 standing in groups 1..3.
  i32 HeavyInLineGroups() const {
    if (!Ai_IsSide(side_)) return 0;
    i32 n = 0;
    for (const AiUnit* u = g_aiSideUnits[side_]; u; u = u->nextRealOfSide)
      if (u->isReal && u->player == player_ && IsHeavy(u->taskType) && u->groupIndex >= 1 &&
          u->groupIndex <= 3)
        ++n;
    return n;
  }

 private:
  i32 player_;
  i32 side_;
};

// Task types 17..19, strongest first, one to each of groups 1..min(H, 3); how many.
i32 FormHeavyGroups(const Former& f, i32 heavy) {
  i32 taken = 0;
  for (i32 k = 1; k <= heavy && k <= 3; ++k) {
    AiUnit* u = f.Strongest([](const AiUnit* v) { return IsHeavy(v->taskType); });
    if (!u) break;
    if (Ai_GroupAddMember(f.Group(k), u)) ++taken;
  }
  return taken;
}

// The reserve: the weakest units of the light types, c0 of them.
i32 FillGroupZero(const Former& f, i32 units) {
  static constexpr u8 kTypes[] = {9, 10, 2, 1, 0, 3};
  const i32 wanted = units < 6 ? 0 : (units < 11 ? 1 : 2);
  i32 taken = 0;
  for (const u8 type : kTypes) {
    while (taken < wanted) {
      AiUnit* u = f.Weakest([type](const AiUnit* v) { return v->taskType == type; });
      if (!u || !Ai_GroupAddMember(f.Group(0), u)) break;
      u->flags |= AIU_RESERVE;
      ++taken;
    }
  }
  return taken;
}

// The support group: guns and fire units whatever the force's size, up to three; then
// foot units only as the size asks.
i32 FillGroupFour(const Former& f, i32 units) {
  static constexpr u8 kTypes[] = {16, 15, 14, 7, 20, 6, 0, 1};
  const i32 wanted = units < 7 ? 0 : (units < 11 ? 1 : (units < 14 ? 2 : 3));
  i32 taken = 0;
  for (i32 i = 0; i < 8; ++i) {
    const u8 type = kTypes[i];
    while (taken < 3 && (i < 5 || taken < wanted)) {
      AiUnit* u = f.First([type](const AiUnit* v) { return v->taskType == type; });
      if (!u || !Ai_GroupAddMember(f.Group(4), u)) break;
      ++taken;
    }
  }
  return taken;
}

// The strongest unassigned unit of the class in turn (1, 2, 3, then 0 when withClassZero);
// the class moves on while it has none left. Null past the last class.
AiUnit* NextOfClass(const Former& f, i32* c, bool withClassZero) {
  while (*c >= 0) {
    const i32 k = *c;
    AiUnit* u = f.Strongest([k](const AiUnit* v) { return v->moverClass == k; });
    if (u) return u;
    if (*c == 0) *c = -1;
    else if (*c < 3) ++*c;
    else *c = withClassZero ? 0 : -1;
  }
  return nullptr;
}

bool HasRoom(const Former& f, i32 g, const i32* quota) {
  return f.Group(g)->memberCount < quota[g];
}

// One unit to each group in turn, strongest of each class first.
void DealUnitsToGroups(const Former& f, i32 rest, i32 n, const i32* quota) {
  i32 c = 1;
  i32 g = 1;
  for (i32 i = 0; i < rest; ++i) {
    AiUnit* u = NextOfClass(f, &c, true);
    if (!u) return;
    while (g <= n && !HasRoom(f, g, quota)) ++g;
    if (g > n) return;
    Ai_GroupAddMember(f.Group(g), u);
    g = g < n ? g + 1 : 1;
  }
}

// Each group filled to its quota before the next, strongest of classes 1..3 first, then
// the rest at random.
void FillGroupsInOrder(const Former& f, i32 rest, i32 n, const i32* quota) {
  i32 c = 1;
  i32 g = 1;
  for (i32 i = 0; i < rest; ++i) {
    while (g <= n && !HasRoom(f, g, quota)) ++g;
    if (g > n) return;
    AiUnit* u = c >= 0 ? NextOfClass(f, &c, false) : nullptr;
    if (!u) {
      const i32 r = Rand_Next() % (rest - i);
      u = f.Nth(r + 1);
      if (!u) return;
    }
    Ai_GroupAddMember(f.Group(g), u);
  }
}

void FormPlayerGroups(i32 p) {
  AiCommander& cmd = g_aiCommander;
  for (i32 g = 0; g < kAiGroups; ++g) Ai_GroupResetNumbered(&cmd.groups[p][g], g);

  const i32 side = g_aiSim.playerToSide(static_cast<i8>(p));
  const Former f(p, side);
  const i32 units = cmd.forces[p].units;
  const i32 heavy = cmd.forces[p].heavyUnits;
  const i32 n = heavy > 2 || units >= 9 ? 3 : (heavy > 1 || units >= 5 ? 2 : 1);
  // The bias of every player is 0.
  const bool fillByClass =
      static_cast<i8>(Rand_Next() % 5 + cmd.profile[p].daring) >= 0;

  const i32 h1 = FormHeavyGroups(f, heavy);
  const i32 h0 = FillGroupZero(f, units);
  const i32 h4 = FillGroupFour(f, units);

  const i32 rest = units - h1 - h0 - h4;
  if (n >= 1 && n <= 3 && rest >= 1 && rest <= 5 * n && Ai_IsSide(side)) {
    const i32 total = rest + f.HeavyInLineGroups();
    i32 quota[4] = {0, 0, 0, 0};
    for (i32 g = 1; g <= n; ++g) {
      const i32 q = total / n + (g <= total % n ? 1 : 0);
      quota[g] = q > kAiGroups ? kAiGroups : q;
    }
    if (fillByClass)
      DealUnitsToGroups(f, rest, n, quota);
    else
      FillGroupsInOrder(f, rest, n, quota);
  }

  cmd.reserveCommitted[p] = 0;
  cmd.groupsRole7[p] = 0;
  cmd.groupsRole10[p] = 0;
  cmd.groupsRole11[p] = 0;
}

// How readily an operation is open to a commander before its daring: 16, 12, 8 or 4.
i32 AvailabilityBase(i32 code) {
  switch (code) {
    case 0: case 8: return 16;
    case 1: case 2: case 9: case 10: case 11: return 12;
    case 3: case 4: case 5: case 12: case 13: case 14: return 8;
    default: return 4;
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// The record

void Ai_GroupConstruct(AiGroup* group) {
  if (!group) return;
  Ai_LocationInit(&group->anchor);
  Ai_LocationInit(&group->centre);
  group->target = nullptr;
  group->route = nullptr;
  group->stepTarget = nullptr;
  group->routeNext = nullptr;
  Ai_GroupReset(group);
}

void Ai_GroupDestroy(AiGroup* group) {
  if (!group) return;
  Ai_GroupReset(group);
  Ai_LocationFreeChain(&group->anchor);
  Ai_LocationFreeChain(&group->centre);
}

void Ai_GroupReset(AiGroup* group) {
  if (!group) return;
  group->number = -1;
  group->memberCount = 0;
  for (i32 i = 0; i < kAiGroups; ++i) {
    group->members[i] = nullptr;
    group->memberRole[i] = -1;
  }
  for (u8& c : group->classPresent) c = 0;
  Ai_LocationReset(&group->centre);
  Ai_LocationReset(&group->anchor);
  Ai_GroupClearMission(group);
  Ai_GroupEndMission(group);
  group->reserve = 0;
}

void Ai_GroupResetNumbered(AiGroup* group, i32 n) {
  if (!group) return;
  Ai_GroupReset(group);
  if (n >= 0 && n < kAiGroups) group->number = static_cast<i8>(n);
}

void Ai_GroupClearMission(AiGroup* group) {
  if (!group) return;
  group->mission = -1;
  group->replan = 0;
  if (group->target) {
    if (Ai_CellInGrid(group->target)) Ai_LocationReset(group->target);
    Ai_FreeLocation(group->target);
    group->target = nullptr;
  }
  Ai_FreeLocation(group->route);
  group->route = nullptr;
  group->routeNext = nullptr;
}

bool Ai_GroupSetMissionAt(AiGroup* group, i32 mission, const AiLocation* location) {
  if (!group) return false;
  Ai_GroupClearMission(group);
  if (mission < 0 || mission > 8 || !Ai_LocationHasTile(location)) return false;
  group->target = Ai_NewLocationCopy(location);
  if (!group->target) return false;
  group->mission = static_cast<i8>(mission);
  return true;
}

bool Ai_GroupAddMember(AiGroup* group, AiUnit* unit) {
  if (!group) return false;
  bool added = false;
  if (unit && group->memberCount >= 0 && group->memberCount < kAiGroups) {
    group->members[group->memberCount++] = unit;
    unit->groupIndex = group->number;
    added = true;
  }
  Ai_GroupUpdateClasses(group);
  return added;
}

bool Ai_GroupRemoveMember(AiGroup* group, AiUnit* unit) {
  if (!group) return false;
  const i32 count = group->memberCount < 0 ? 0 : (group->memberCount > kAiGroups ? kAiGroups : group->memberCount);
  i32 at = -1;
  for (i32 i = 0; i < count && at < 0; ++i)
    if (unit && group->members[i] == unit) at = i;
  if (at >= 0) {
    for (i32 i = at; i + 1 < count; ++i) {
      group->members[i] = group->members[i + 1];
      group->memberRole[i] = group->memberRole[i + 1];
    }
    group->members[count - 1] = nullptr;
    group->memberRole[count - 1] = -1;
    group->memberCount = static_cast<i8>(count - 1);
    unit->groupIndex = -1;
  }
  Ai_GroupUpdateClasses(group);
  return at >= 0;
}

// ---------------------------------------------------------------------------
// Forming and letting go

// Groups belong to player slots: in a battle of three or more players a side holds
// several slots' groups.
void SAI_LeaveGroup(AiUnit* unit) {
  if (!unit || unit->groupIndex < 0 || unit->groupIndex >= kAiGroups ||
      unit->player >= kAiPlayers)
    return;
  Ai_GroupRemoveMember(&g_aiCommander.groups[unit->player][unit->groupIndex], unit);
}

void SAI_FormGroups() {
  for (i32 p = 0; p < SlotsInUse(); ++p) FormPlayerGroups(p);
}

// After the units are deleted the groups may still name them: they are emptied without
// a look at a member, and every slot's, whatever the number of players now.
void SAI_DisbandGroups(bool unitsGone) {
  AiCommander& cmd = g_aiCommander;
  const i32 slots = unitsGone ? kAiPlayers : SlotsInUse();
  bool removing = !unitsGone;
  for (i32 p = 0; p < slots; ++p) {
    for (i32 g = 0; g < kAiGroups; ++g) {
      AiGroup* group = &cmd.groups[p][g];
      while (removing && group->memberCount > 0)
        removing = Ai_GroupRemoveMember(group, group->members[0]);
      Ai_GroupReset(group);
    }
    cmd.reserveCommitted[p] = 0;
    cmd.groupsRole7[p] = 0;
    cmd.groupsRole10[p] = 0;
    cmd.groupsRole11[p] = 0;
  }
}

void Ai_FillProfile(i32 slot) {
  if (slot < 0 || slot >= kAiPlayers) return;
  CommanderProfile& profile = g_aiCommander.profile[slot];
  u8 bytes[4] = {};
  if (Battle_SideCommanderBytes(g_battle, g_aiSim.playerToSide(static_cast<i8>(slot)), bytes)) {
    profile.tempo = bytes[1];
    profile.boldness = static_cast<i8>(bytes[2]);
    profile.daring = static_cast<i8>(bytes[3]);
  }
  // One draw per operation, also without a battle group, so that the draws stay in step.
  for (i32 c = 0; c < kAiOperations; ++c) {
    const i8 chance = static_cast<i8>(AvailabilityBase(c) + profile.daring);
    profile.operationAvailable[c] = chance > Rand_Next() % 10 ? 1 : 0;
  }
}
