// Carrying out a soldier's action when it falls due: its effect by code, the aim it
// keeps or loses, the exertion it costs, and the team's waypoint progress and the
// visibility that follow.
#include "sim/team_access.h"

#include "net/net.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

// Carries out one due action record of a soldier. COM_PerformSoldierAction finds the weapon in
// hand, applies the effect for the code, drops the aim unless the action keeps it, charges the
// exertion and then calls COM_AdvanceTeamWaypoint. That last step updates the team's count of
// arrived members, reacts to a lost target team or a parent team close by, and raises the
// visibility. It has to come last, because it reads the position, facing and cover that the effect
// may just have changed. A load or reload without rounds leaves a message in g_errorText and the
// later steps still run.
const i32 g_actionExertion[kActionCodeCount] = {0, 0, 0, 0, 0, 0, 2, 1, 1, 2, 0, 1,
                                                1, 0, 1, 2, 2, 2, 2, 8, 4, 16, 2};

namespace {

constexpr u32 kJammed = 1;
constexpr u32 kBroken = 2;
constexpr u32 kBeyondRepair = 4;
constexpr u32 kChambered = 8;
constexpr u32 kSetUp = 16;
// Set in a team's stressWord when the team its activity is aimed at is gone or no longer active.
constexpr u32 kRedecideBit = 1u << 23;

// Record 0 is the legs; every other value means the hands.
SoldierAction& Record(Soldier* s, i8 record) { return record == 0 ? s->legAction : s->handAction; }

bool IsActive(const Team* team) { return team->status == 0 || team->status == 6; }

// The reserve of a hand weapon's slot for an ammunition type; null outside the table.
i16* ReserveOf(Soldier* s, i32 slot, i32 ammo) {
  if (slot < 0 || slot >= 4 || ammo < 0 || ammo >= 5) return nullptr;
  return &s->reserveAmmo[slot][ammo];
}

// The vehicle stock a mounted weapon reloads from; null when the item's place or the
// ammunition type lies outside the vehicle's table.
i16* MountStockOf(Soldier* s, const WeaponItem* item, i32 ammo) {
  Vehicle* v = team_access::VehicleOfItem(*item, s->player);
  if (!v || item->mount >= 2 || item->mountSeat >= 3 || ammo < 0 || ammo >= 5) return nullptr;
  return &v->mountAmmo[item->mount][item->mountSeat][ammo];
}

void ClearAim(Soldier* s) {
  s->target.aimLevel = 0;
  s->target.rangingShots = 0;
}

// The chambered round is not part of roundsLoaded, so a burst of n takes n - 1 from the magazine.
// With a burst of 5 and 2 rounds loaded, n is min(5, 3) = 3, the magazine goes to 0 and the
// chamber is empty.
void Fire(Soldier* s, i8 record, WeaponItem* item, const WeaponType* type, bool singleRound) {
  u32 rounds = 1;
  // Type 57 is paid for from the soldier's reserve and type 55 costs nothing. Both skip the
  // chamber, wear and facing changes and resolve as one round.
  if (item->weaponType == 57) {
    if (i16* reserve = ReserveOf(s, s->target.slot, s->target.ammo); reserve && *reserve > 0)
      --*reserve;
  } else if (item->weaponType != 55) {
    item->flags &= ~kChambered;
    s->facing = Record(s, record).direction;
    i32 n = type ? type->burst : 1;
    n = std::min<i32>(n, item->roundsLoaded + 1);
    // A burst of 0 or less would put rounds back into the magazine: one round goes.
    n = std::max(n, 1);
    if (singleRound)
      item->roundsLoaded = 0;
    else
      item->roundsLoaded = static_cast<i16>(item->roundsLoaded - (n - 1));
    item->wear = COM_ModifyTrait(item->wear, type ? type->wearPerShot : 0);
    // Must be saved before the next line, which sets loadedAmmo to -1 once the magazine is empty.
    item->lastAmmoType = item->loadedAmmo;
    if (item->roundsLoaded < 1) item->loadedAmmo = -1;
    rounds = static_cast<u32>(n);
  }
  net_SendWeaponUpdate(item);
  COM_ResolveFire(s, record, rounds);
}

// Moves one round from magazine to chamber: 5 loaded rounds become 4 and one chambered. An empty
// magazine changes nothing but the error text.
void Load(Soldier* s, WeaponItem* item) {
  if (item->roundsLoaded < 1) {
    std::snprintf(g_errorText, sizeof g_errorText, "%s loaded weapon %d with no rounds", s->name,
                  item->index);
    return;
  }
  item->flags |= kChambered;
  --item->roundsLoaded;
}

// One unit of ammunition fills the magazine and the chamber: with 30 rounds per unit, 1 is
// chambered and 29 stay loaded. Rounds still in the magazine are overwritten, not returned to the
// reserve.
void Reload(Soldier* s, WeaponItem* item, const WeaponType* type, bool singleRound) {
  const i32 ammo = s->target.ammo;
  const i16 perUnit = type ? type->roundsPerUnit : 0;
  // A vehicle's weapon draws on the vehicle's stock and returns early, so the soldier's own
  // reserve and encumbrance stay as they are.
  if (item->vehicle < 255) {
    i16* stock = MountStockOf(s, item, ammo);
    if (!stock || *stock < 1) {
      std::snprintf(g_errorText, sizeof g_errorText,
                    "%s reload vehicluar weapon %d with no ammo of type %d.", s->name, item->index,
                    ammo);
      return;
    }
    item->flags |= kChambered;
    item->loadedAmmo = static_cast<i8>(ammo);
    item->roundsLoaded = static_cast<i16>(perUnit - 1);
    --*stock;
    return;
  }
  i16* reserve = ReserveOf(s, s->target.slot, ammo);
  if (!reserve || *reserve < 1) {
    std::snprintf(g_errorText, sizeof g_errorText,
                  "%s reloaded weapon %d with no ammo of type %d.", s->name, item->index, ammo);
    return;
  }
  item->lastAmmoType = item->loadedAmmo;
  item->flags |= kChambered;
  item->loadedAmmo = static_cast<i8>(ammo);
  item->roundsLoaded = singleRound ? 0 : static_cast<i16>(perUnit - 1);
  --*reserve;
  s->encumbrance = static_cast<i16>(s->encumbrance - (type ? type->magazineWeight : 0));
}

// The driver's or turner's moves spoil the aim of the gunner and his own.
void VehicleMoved(Soldier* s, Team* team) {
  if (team && team->weaponHolder != 0xFFFF)
    if (Soldier* gunner = team_access::SoldierAt(team->player, team->weaponHolder))
      ClearAim(gunner);
  ClearAim(s);
}

// Relies on the caller having limited the code to 1..22, since it indexes the table directly. With
// a base of 8 after the attribute step and a duration of 20 the amount is 8 * 20 * 0.1 = 16, which
// COM_ActionCost then raises for the load carried.
void AddExertion(Soldier* s, const SoldierAction& a, const Team* team) {
  const u32 code = a.code;
  if (code == SOL_ACT_REST) {
    s->exertion = 0;
    return;
  }
  // Digging legs suspend the charge for both records, so hand actions during digging are free as
  // well.
  if (s->legAction.code == SOL_ACT_DIG) return;
  const i32 hardest = s->hardestAction;
  // An index outside the table is tested first, so an unset hardestAction is replaced and never
  // read through. Equal exertion keeps the earlier action.
  if (hardest < 0 || hardest >= kActionCodeCount ||
      g_actionExertion[code] > g_actionExertion[hardest])
    s->hardestAction = static_cast<i32>(code);
  i32 base = g_actionExertion[code];
  if (code == SOL_ACT_MOVE_FAST && team && team->contactMask != 0) base += 8;
  base = COM_AdjustByAttribute(base, s->attrP, 64);
  const i32 amount = static_cast<i32>(std::trunc(static_cast<double>(a.duration) * base * 0.1));
  s->exertion = COM_ModifyTrait(s->exertion, COM_ActionCost(s, amount));
}

// Counts the leading members that have arrived, not all of them: the loop stops at the first one
// who is behind. With routeIndex 2 and waypoint indices 4, 4, 2, 4 the count is 2. For the first
// 10 clock units after stepTime the old count stands.
void FootTeamProgress(Team* team) {
  if (g_battleClock - team->stepTime <= 10) return;
  team->arrivedCount = 0;
  u8 cursor = 0;
  if (team->routeIndex < team->routeCount - 1) {
    while (Soldier* m = TAI_NextTeamMember(team, &cursor)) {
      if (m->waypointIndex <= team->routeIndex + 1) break;
      ++team->arrivedCount;
    }
    return;
  }
  while (Soldier* m = TAI_NextTeamMember(team, &cursor)) {
    // On the last leg the assistant counts as arrived wherever he is, so he cannot hold up the
    // team.
    if (!COM_IsNearTeamGoal(team, m, m->tile, m->subElement) && m->index != team->assistant)
      break;
    ++team->arrivedCount;
  }
}

void MovingTeamProgress(Team* team) {
  const u32 activity = team->currentActivity.kind;
  // A team that has reached a goal where it can leave the map gets no arrivals under these three
  // activities.
  if (TAI_TeamCanLeaveMap(team, team->goalTile) && INT_TeamReachedGoal(team) &&
      (activity == 14 || activity == 18 || activity == 11)) {
    team->arrivedCount = 0;
    return;
  }
  Vehicle* v = team_access::IsVehicleTeam(team) ? team_access::VehicleOf(team) : nullptr;
  if (!v) {
    FootTeamProgress(team);
    return;
  }
  team->arrivedCount = 0;
  if (team->routeIndex < team->routeCount - 1) {
    // A vehicle arrives with its whole crew at once, so the count is either 0 or memberCount.
    if (Veh_TeamAtWaypoint(v, static_cast<i16>(team->routeIndex + 1)))
      team->arrivedCount = team->memberCount;
    return;
  }
  if (COM_IsNearTeamGoal(team, nullptr, team->tile, team->subElement) ||
      Veh_TeamAtWaypoint(v, static_cast<i16>(team->routeIndex + 1))) {
    team->arrivedCount = team->memberCount;
    // The goal is moved to where the vehicle stopped, so a halt merely near the goal counts as
    // being on it.
    team->goalTile = team->tile;
    team->goalSubElement = team->subElement;
  }
}

}  // namespace

void COM_PerformSoldierAction(Battle* battle, Soldier* s, i8 record) {
  if (!s) return;
  SoldierAction& a = Record(s, record);
  const u32 code = a.code;
  if (code < 1 || code > 22) {
    std::snprintf(g_errorText, sizeof g_errorText, "Unknown action %d performed.",
                  static_cast<i32>(code));
    return;
  }
  if (g_combatLogTracing)
    COM_TraceMessage(__FILE__, __LINE__, "action %u:%d record %d code %u at %u.%u", s->player,
                     s->index, record, code, s->tile, s->subElement);
  Team* team = team_access::TeamOf(*s);

  WeaponItem* item = nullptr;
  i8 itemSlot = 0;
  bool singleRound = false;
  // Without a usable slot in the target data the weapon in slot 0 stands in. That can still be
  // null, hence the item tests in the cases below.
  if (s->target.slot != 255 && (item = team_access::ItemInSlot(*s, s->target.slot))) {
    itemSlot = static_cast<i8>(s->target.slot);
    const WeaponType* t = team_access::WeaponTypeOf(item);
    singleRound = t && (t->flags & 16) && (item->loadedAmmo == 1 || item->loadedAmmo == 2);
  } else {
    item = team_access::ItemInSlot(*s, 0);
  }
  const WeaponType* type = team_access::WeaponTypeOf(item);

  bool keepsAim = false;
  switch (code) {
    case SOL_ACT_REST:
      // Resting legs must not spoil the aim the hands are building up; resting hands give it up.
      keepsAim = record == 0;
      break;
    case SOL_ACT_TURN:
      s->facing = a.direction;
      break;
    case SOL_ACT_PRONE:
    case SOL_ACT_CROUCH:
    case SOL_ACT_STAND:
      // The three stance codes have to stay consecutive: the distance from prone is the stance, 0
      // to 2. SOL_StanceChanged follows because cover depends on the new stance.
      s->stance = code - SOL_ACT_PRONE;
      SOL_StanceChanged(s);
      break;
    case SOL_ACT_SETTING_UP:
      if (item) item->flags |= kSetUp;
      break;
    case SOL_ACT_AIM:
      s->target.aimLevel = COM_ModifyTrait(s->target.aimLevel, 50);
      keepsAim = true;
      break;
    case SOL_ACT_FIRE:
      if (item) Fire(s, record, item, type, singleRound);
      break;
    case SOL_ACT_LOAD:
      if (item) Load(s, item);
      break;
    case SOL_ACT_RELOAD:
      if (item && s->legAction.code != SOL_ACT_DIG) Reload(s, item, type, singleRound);
      break;
    case SOL_ACT_REPAIR:
      if (item) COM_RepairWeapon(s, itemSlot);
      break;
    case SOL_ACT_DRIVE:
      // The drive step needs the vehicle it drives.
      if (Vehicle* v = team_access::VehicleOf(team)) COM_VehicleDriveStep(battle, s, v);
      // Mounted teams skip the general ClearAim further down, so this call is what costs the
      // gunner and the driver their aim.
      VehicleMoved(s, team);
      keepsAim = true;
      break;
    case SOL_ACT_ROTATE:
      if (Vehicle* v = team_access::VehicleOf(team)) {
        COM_TurnVehicle(v, s);
        u8 cursor = 0;
        while (Soldier* m = TAI_NextTeamMember(team, &cursor)) m->teamThought = 1;
      }
      VehicleMoved(s, team);
      keepsAim = true;
      break;
    case SOL_ACT_MOVE_SLOW:
    case SOL_ACT_MOVE_AVG:
    case SOL_ACT_MOVE_FAST:
      // A weapon with a set-up time has to be set up again after any step.
      if (item && type && type->setupTime != 0) item->flags &= ~kSetUp;
      COM_SoldierMoveStep(battle, s);
      break;
    default:  // cower, loader, spotter, ammo, surrender, dig: nothing here
      break;
  }

  if (!keepsAim && !team_access::IsMounted(team)) ClearAim(s);
  AddExertion(s, a, team);
  // This sees mode 5 from an earlier action. When COM_AdvanceTeamWaypoint sets it below, the stall
  // count is cleared with the soldier's next action.
  if (s->legMode == 5) {
    s->destDistance = 999;
    s->routeStall = 0;
  }
  COM_AdvanceTeamWaypoint(s, record);
}

void COM_AdvanceTeamWaypoint(Soldier* s, i8 record) {
  if (!s) return;
  Team* team = team_access::TeamOf(*s);
  if (!team) return;
  const u32 code = Record(s, record).code;
  const bool firing = s->handAction.code == SOL_ACT_FIRE;
  const i32 since = g_battleClock - team->stepTime;
  // Some orders count as done by time or by a shot, not by place, and then the whole team arrives
  // at once. A pending newOrder blocks this.
  switch (team->runOrder.kind) {
    case 2:  // digging in: the slice completes it
      break;
    case 5:
    case 12:
      if (since > 100 && team->newOrder == 0) team->arrivedCount = team->memberCount;
      break;
    case 8:
      if (firing && s->target.ammo == 3 && team->newOrder == 0)
        team->arrivedCount = team->memberCount;
      break;
    case 17:
      if (since > 300 && firing && team->newOrder == 0) team->arrivedCount = team->memberCount;
      break;
    default:
      MovingTeamProgress(team);
      break;
  }

  if (team->currentActivity.targetTeam != 0xFFFF) {
    const Team* target =
        team_access::TeamAt(team->currentActivity.targetPlayer, team->currentActivity.targetTeam);
    if (!target || target->teamType == -1 || !IsActive(target)) team->stressWord |= kRedecideBit;
  }
  // A team with status 1 rejoins its parent when the acting soldier, not the team's own position,
  // is within 24 of the parent.
  if (team->status == 1 && team->parentTeam != -1 && !(team->stressWord & 0x80)) {
    Team* join = team_access::TeamAt(team->player, team->parentTeam);
    if (join && join->teamType != -1 && IsActive(join) &&
        Map_PositionDistance(static_cast<i32>(join->tile), static_cast<i8>(join->subElement),
                             static_cast<i32>(s->tile), static_cast<i8>(s->subElement), 1) <= 24) {
      INT_SetAiUnitStatus(join, 0);
      TAI_TakeFirstMember(join, team);
    }
  }

  // The cover toward his facing, with its protection, as the threat queries combine it.
  const u8 direction = static_cast<u8>(Map_FacingToDirection(s->facing));
  const i32 c = COM_DirectionalCover(static_cast<u8>(1u << direction), s->cover, s->protection, 1);
  const i32 visibility = code < static_cast<u32>(kActionCodeCount) ? g_actionVisibility[code] : 0;
  // Cover divides the visibility in whole steps of 256: a visibility of 200 stays 200 with cover
  // 255 and drops to 100 with cover 300.
  i32 gain = visibility / (c / 256 + 1);
  if (team_access::IsVehicleTeam(team))
    gain = COM_ModifyTrait(gain, gain);
  else if (team->teamKind == 4 && code != SOL_ACT_MOVE_FAST)
    gain /= 2;
  if (gain < 128) gain = COM_AdjustByAttribute(gain, 512 - s->attrE, 64);
  team->teamVisibility = COM_ModifyTrait(team->teamVisibility, gain);
  s->visibility = COM_ModifyTrait(s->visibility, gain);
  // Reaching the chosen place turns moving to cover (4) into being in cover (5).
  if (s->tile == s->destTile && s->subElement == s->destSubElement && s->legMode == 4)
    s->legMode = 5;
}

// The contest sets skill against unreliability. A result of 0 or 1 mends the fault, 6 makes it one
// grade worse, and 2 to 5 leave the weapon as it was for another try.
void COM_RepairWeapon(Soldier* s, i8 slot) {
  if (!s) return;
  WeaponItem* item = team_access::ItemInSlot(*s, slot);
  if (!item) return;
  const WeaponType* type = team_access::WeaponTypeOf(item);
  const i32 reliability = type ? type->reliability : 0;
  i32 skill = COM_ModifyTrait(s->attrE, 100);
  const Team* team = team_access::TeamOf(*s);
  if (item->crew != 0xFFFF && team && team->assistant != -1)
    if (const Soldier* assistant = team_access::SoldierAt(team->player, team->assistant))
      skill = COM_ModifyTrait(skill, assistant->attrE / 4);
  // Low morale makes the repair harder: state 2 gives (4 - 2) * 3 = 6, so the opposing value is
  // moved by 206 for a broken weapon and by 56 for a jammed one.
  const i32 bonus = s->moraleState < 4 ? (4 - s->moraleState) * 3 : 0;
  // A jam that turns into a break keeps its jammed bit, so breaks are handled first and the jam
  // needs a later repair of its own.
  if (item->flags & kBroken) {
    const i32 r = COM_CheckTrait(skill, COM_ModifyTrait(512 - reliability, bonus + 200));
    if (r <= 1)
      item->flags &= ~kBroken;
    else if (r == 6)
      item->flags |= kBeyondRepair;
  } else if (item->flags & kJammed) {
    const i32 r = COM_CheckTrait(skill, COM_ModifyTrait(512 - reliability, bonus + 50));
    if (r <= 1)
      item->flags &= ~kJammed;
    else if (r == 6)
      item->flags |= kBroken;
  }
}
