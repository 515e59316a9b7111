// Status icons of the battle screen's soldier and team rows. The host works them out
// and sends them with its soldier and team updates; a client shows what it received.
#include "sim/sim_local.h"
#include "sim/team_access.h"

namespace {

using namespace team_access;

// Values compared with a soldier's action codes. kActRest and kActDig are tested on the legs, the
// others on the hands.
enum : u32 {
  kActRest = 1,
  kActAim = 11,
  kActFire = 12,
  kActSurrender = 13,
  kActLoad = 14,
  kActReload = 15,
  kActRepair = 16,
  kActDrive = 17,
  kActRotate = 18,
  kActDig = 22,
};

// One set of values serves both givenOrder.kind and currentActivity.kind, which can differ for the
// same team.
enum : u32 {
  kOrderRest = 1,
  kOrderDigIn = 2,
  kOrderRout = 3,
  kOrderBreak = 4,
  kOrderHide = 5,
  kOrderTakeCover = 6,
  kOrderSmoke = 8,
  kOrderSneak = 11,
  kOrderDefend = 12,
  kOrderHold = 13,
  kOrderMove = 14,
  kOrderMount = 15,
  kOrderAttack = 17,
  kOrderRun = 18,
  kOrderAssault = 19,
};

constexpr u8 kAmmoSmoke = 3;

// By fire status 1..30; 0 stands for the two that depend on more than the status.
constexpr i32 kFireStatusCodes[31] = {
    42, 4,  0,  56, 5,  7,  6,  8,  9,  10, 11, 12, 13, 14, 15, 16,
    17, 18, 19, 20, 40, 22, 23, 24, 25, 26, 0,  28, 29, 30, 62,
};

// Any rounds of the selected ammunition for the weapon in hand.
bool HasRoundsInHand(const Soldier& s) {
  const i32 slot = s.target.slot;
  const WeaponItem* item = ItemInSlot(s, slot);
  // An ammunition index above 4 counts as no rounds, so Supplied is asked only about 0 to 4.
  if (!item || s.target.ammo > 4) return false;
  return Supplied(s, slot, *item, s.target.ammo);
}

// Icon for a soldier whose legs rest. What the hands do is tried first, and the fire status
// decides only when no hand action has answered.
i32 StandingCode(const Soldier& s) {
  const u32 hand = s.handAction.code;
  if (s.target.ammo == kAmmoSmoke && (hand == kActAim || hand == kActFire)) return 35;
  if (hand == kActDrive) return 36;
  if (hand == kActRotate) return 37;
  if (hand == kActRepair && s.target.slot != 255) {
    const WeaponItem* item = ItemInSlot(s, s.target.slot);
    // Only an item with flag bit 2 clear shows 21. A repair with any other item, or with an empty
    // slot, falls through to the fire status.
    if (item && !(item->flags & 2)) return 21;
  }
  const u32 status = s.fireStatus;
  // Keeps the index inside the 31 entries of the table.
  if (status < 1 || status > 30) return 42;
  // Statuses 2 and 26 hold 0 in the table, so both must be answered before the lookup at the end.
  if (status == 2) {
    if (hand == kActReload) return 55;
    return s.handAction.duration < 33 ? 4 : 55;
  }
  if (status == 26) return HasRoundsInHand(s) ? 24 : 27;
  return kFireStatusCodes[status];
}

// Icon for a soldier whose legs neither rest nor dig. Morale states below 3 were answered by the
// caller, so 3 is the lowest that arrives here.
i32 MovingCode(const Soldier& s, const Team* own) {
  if (s.moraleState == 3) return 16;
  if (s.inContact == 1) return 34;
  // A soldier without a team gets kind 0, which matches no order and ends at 31. It also means
  // that own is not null wherever the run order matches.
  const u32 a = own ? own->currentActivity.kind : 0;
  if (a == kOrderMount) return 62;
  if (a == kOrderMove || a == kOrderRun) {
    const u32 hand = s.handAction.code;
    if (hand == kActAim || hand == kActFire || hand == kActLoad) return 34;
    if (a == kOrderRun) return own->contactMask != 0 ? 33 : 32;
    return 18;
  }
  if (a == kOrderSneak) return s.stance == 0 ? 12 : 18;
  return 31;
}

// The first match wins: the team's status, then tests that mix the current activity with the given
// order, and last the given order alone.
u32 OrdersCode(const Team& t) {
  const u32 g = t.givenOrder.kind;
  const u32 a = t.currentActivity.kind;
  const bool stressed = t.stressFlag != 0;
  // A stressed team never counts as fresh: a new move order shows 18 when calm and 48 when
  // stressed.
  const bool fresh = t.newOrder == 1 && !stressed;
  switch (t.status) {
    case 2:
      return 53;
    case 4:
      return TAI_TeamCanLeaveMap(const_cast<Team*>(&t), t.goalTile) && !stressed ? 38 : 39;
    case 5:
      return IsMounted(t) ? 59 : 54;
    case 6:
      return 64;
    case 3:
      return 58;
    default:
      break;
  }
  if (a == kOrderRest) return 8;
  if (a == kOrderDigIn) return 66;
  if (a == kOrderRout || a == kOrderBreak || a == kOrderTakeCover) return 16;
  if (a == kOrderAssault) return 34;
  // Must stand before the next test, which also matches a given hide order and would answer 41, 15
  // or 16 instead of 45.
  if (g == kOrderHide && a == kOrderDefend) return 45;
  if (g == kOrderHide || g == kOrderHold || a == kOrderHide || a == kOrderHold) {
    if (t.newOrder == 1 && (g == kOrderHide || g == kOrderHold)) return stressed ? 16 : 15;
    return 41;
  }
  if (g == kOrderDefend || a == kOrderDefend) {
    if (t.newOrder == 1 && g == kOrderDefend) return stressed ? 44 : 43;
    return 42;
  }
  switch (g) {
    case kOrderAttack:
      return fresh ? 5 : 46;
    case kOrderSmoke:
      return fresh ? 35 : 47;
    case kOrderMount:
      return 62;
    case kOrderMove:
      return fresh ? 18 : 48;
    case kOrderRun:
      return fresh ? 49 : 50;
    case kOrderSneak:
      return fresh ? 51 : 52;
    default:
      if (t.newOrder == 1) return stressed ? 44 : 43;
      return 42;
  }
}

// The holder's own codes that say more than the team's order does.
bool HolderSpeaks(i32 h) {
  switch (h) {
    case 4: case 9: case 10: case 13: case 14: case 17: case 19: case 21: case 22:
    case 23: case 24: case 25: case 26: case 27: case 28: case 29: case 31: case 37:
    case 40: case 55:
      return true;
    default:
      return false;
  }
}

}  // namespace

// The tests run from the most to the least overriding, so a soldier with health 4 shows 1 whatever
// else is true. Without a panelTeam the 57 for a soldier of another team is skipped.
i32 COM_SoldierStatusIcon(const Soldier* soldier, const Team* panelTeam) {
  if (!soldier) return 0;
  const Soldier& s = *soldier;
  if (s.health == 4) return 1;
  if (s.health == 3 || s.suppression == 5) return 0;
  if (s.state == 34) return s.moraleState < 3 ? 39 : 38;
  if (s.handAction.code == kActSurrender) return 3;
  if (s.moraleState == 1) return 2;
  const Team* own = TeamOf(s);
  if (own && own->status == 1 && panelTeam && own->index != panelTeam->index) return 57;
  if (s.moraleState < 3) return 13;
  if (s.homeTeam >= 0) return 64;
  if (s.legAction.code == kActDig) return 66;
  if (s.legAction.code == kActRest) return StandingCode(s);
  return MovingCode(s, own);
}

// The order's code stands unless it is 5, 42, 43 or 46 and the team is mounted or has at most four
// members. Then an able weapon holder may replace it: with order code 42, a holder's 55 is shown,
// but his 8 is not in HolderSpeaks and 42 stays.
u32 COM_TeamStatusIcon(const Team* team) {
  if (!team) return 42;
  const u32 c = OrdersCode(*team);
  const bool small = IsMounted(*team) || team->memberCount <= 4;
  if (small && (c == 5 || c == 42 || c == 43 || c == 46)) {
    const Soldier* holder =
        team->weaponHolder == kNoSoldier ? nullptr : SoldierAt(team->player, team->weaponHolder);
    if (CanAct(holder)) {
      const i32 h = COM_SoldierStatusIcon(holder, team);
      if (HolderSpeaks(h)) return static_cast<u32>(h);
    }
  }
  return c;
}
