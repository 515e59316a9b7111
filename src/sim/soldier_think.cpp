// The soldier's decision cascade: the stages that settle a due leg or hand record, in a
// fixed order (which fixes the order of the draws), each settled turn ending with the
// rest roll; and the early stages of the cascade (out of action, prisoner, morale,
// weapon upkeep).
#include "sim/sim_local.h"

#include "sim/team_access.h"

#include <algorithm>

using namespace team_access;

namespace {

// Chooses the next action for a soldier's legs or hands. SOL_SoldierThink asks one stage after
// another; a stage that returns true has settled the record, and if none does the soldier rests.
// The stages share moraleState, suppression, legMode and the destination, so one that returns
// false may still have changed what the next one sees. The legs also look at the hands, to stand
// still for a shot. Moving ammunition and changing health take effect at once, while the chosen
// actions wait in the records until they fall due.
constexpr u32 kNoTile = 0xFFFFFFFFu;
constexpr u8 kLegs = 0;
constexpr u8 kHands = 1;

// legMode values
constexpr u32 kResting = 1;
// These values also appear as bare numbers in COM_AdvanceTeamWaypoint, which turns 4 into 5 on
// arrival, so both places have to agree.
constexpr u32 kMovingTo = 2;
constexpr u32 kLookingForCover = 3;
constexpr u32 kMovingToCover = 4;
constexpr u32 kInCover = 5;

// Activity kinds
constexpr u32 kDiggingIn = 2;
constexpr u32 kRout = 3;
constexpr u32 kBreak = 4;
// The team is walking to the captors' zone. PrisonerLegs sets this kind and changes it back to
// kRout when the team is freed.
constexpr u32 kLedAway = 20;

SoldierAction& Record(Soldier* s, u8 record) {
  return record == kLegs ? s->legAction : s->handAction;
}

bool OnBurningTile(const Soldier* s) { return TileOnMap(s->tile) && (g_mapTiles[s->tile].fire & 0x10); }

bool InCoverOrMovingThere(const Soldier* s) {
  return s->legMode == kMovingToCover || s->legMode == kInCover;
}

i32 DistanceTo(const Soldier* s, u32 tile, u8 subElement) {
  return Map_PositionDistance(static_cast<i32>(s->tile), static_cast<i8>(s->subElement),
                              static_cast<i32>(tile), static_cast<i8>(subElement), 0);
}

i32 TeamsApart(const Team& a, const Team& b) {
  return Map_PositionDistance(static_cast<i32>(a.tile), static_cast<i8>(a.subElement),
                              static_cast<i32>(b.tile), static_cast<i8>(b.subElement), 0);
}

// The element under the soldier lets him lie down.
bool ProneAllowedUnder(const Soldier* s) {
  // Index 0 of soldierMove is the prone stance, and a 0 there means he cannot lie on this element.
  // An invalid element type counts as not allowed.
  const i16 id = Map_ElementTypeAt(static_cast<i32>(s->tile), s->subElement);
  if (!g_elementTypes || id < 0 || id >= g_elementTypeCount) return false;
  return g_elementTypes[id].soldierMove[0] != 0;
}

// The weapon type in the slot the hands hold.
const WeaponType* WeaponInHand(const Soldier* s) {
  return WeaponTypeOf(ItemInSlot(*s, s->target.slot));
}

// ---------------------------------------------------------------------------
// Prisoners

struct Zone {
  i32 xMin, xMax, yMin, yMax;
};

// Returns false and leaves the zone untouched without a battle or for a side other than 0 and 1;
// the caller then plans no route.
bool ZoneOf(i32 side, Zone* zone) {
  if (!g_battle || side < 0 || side > 1) return false;
  *zone = {g_battle->zoneX[side][0], g_battle->zoneX[side][1], g_battle->zoneY[side][0],
           g_battle->zoneY[side][1]};
  return true;
}

u32 TileAt(i32 column, i32 row) { return static_cast<u32>(row * g_mapWidth + column); }

// An MTile covers 3 by 3 tiles. On a map 30 wide, tile 125 is column 5, row 4, which gives 4 / 3 *
// 10 + 5 / 3 = 11. A map narrower than 3 gives -1.
i32 MTileIndexOf(u32 tile) {
  if (g_mapWidth < 3) return -1;
  const i32 column = static_cast<i32>(tile) % g_mapWidth;
  const i32 row = static_cast<i32>(tile) / g_mapWidth;
  return row / 3 * (g_mapWidth / 3) + column / 3;
}

i32 PlayerCount() { return std::clamp(g_numSides, 0, kMaxPlayers); }

// A captor team of the other side near the routed prisoner's team; a later player's find
// replaces an earlier one's.
void LookForCaptor(Soldier* s, const Team& team) {
  const i32 captorSide = 1 - team.side;
  for (i32 p = 0; p < PlayerCount(); ++p) {
    if (INT_PlayerToSide(static_cast<i8>(p)) != captorSide || !g_teams[p]) continue;
    for (i32 i = 0; i < g_teamCount[p]; ++i) {
      const Team& captor = g_teams[p][i];
      // The first team that passes is taken, not the nearest. It must be closer than 40 and have
      // reaction level 0.
      if (!OnMap(captor) || !IsActive(captor) || ReactionLevel(captor) != 0) continue;
      if (TeamsApart(captor, team) < 40) {
        s->lastTargetTeam = static_cast<i16>(i);
        break;
      }
    }
  }
}

// An own team near enough frees the prisoner.
void LookForRescuer(Soldier* s, const Team& team) {
  const i32 p = team.player;
  if (p >= kMaxPlayers || !g_teams[p]) return;
  for (i32 i = 0; i < g_teamCount[p]; ++i) {
    const Team& own = g_teams[p][i];
    // A rescuer may have a reaction level of 1, but must come within 20, half the captor's reach.
    if (!OnMap(own) || !IsActive(own) || ReactionLevel(own) > 1 || (own.stressWord & 0x80))
      continue;
    if (TeamsApart(own, team) < 20) {
      s->lastTargetTeam = -1;
      return;
    }
  }
}

// Each call first updates who holds the soldier, then plans or follows the route, then forces the
// prisoner's posture and takes a step. In lastTargetTeam, -1 stands for free and any other value
// for held.
bool PrisonerLegs(Soldier* s, Team* team) {
  TeamOrder& activity = team->currentActivity;
  const i32 mTile = MTileIndexOf(team->tile);
  const i32 captorSide = 1 - team->side;
  // Rescue is looked for only while the team is led away and the captors' side is absent from its
  // MTile. Otherwise a routed team with none of its own player's presence there looks for a
  // captor.
  if (Map_IsSideInMTile(mTile, captorSide) || activity.kind != kLedAway) {
    const MTile* region = MTileOf(team->tile);
    const u8 ownPresence = region && team->player < 10 ? region->presence[team->player] : 0;
    if (activity.kind == kRout && ownPresence == 0) LookForCaptor(s, *team);
  } else {
    LookForRescuer(s, *team);
  }

  const bool freed = s->lastTargetTeam == -1;
  Zone own{}, captors{};
  const bool zones = ZoneOf(team->side, &own) && ZoneOf(captorSide, &captors);
  // Heads for the middle of the captors' zone: columns 10 to 20 give column 15. A missing route or
  // more than two stalls leads here too, so the route is planned anew.
  if ((activity.kind != kLedAway && !freed) || team->routeCount == 0 || s->routeStall > 2) {
    if (zones) {
      COM_PlanTeamRoute(team, TileAt(captors.xMin + (captors.xMax - captors.xMin) / 2,
                                     captors.yMin + (captors.yMax - captors.yMin) / 2));
    }
    activity.kind = kLedAway;
    s->destDistance = 999;
  } else if (activity.kind == kLedAway && freed) {
    // Home: the middle column of his own zone, halfway from its first row to the last
    // row of the captors' zone.
    if (zones)
      COM_PlanTeamRoute(team, TileAt(own.xMin + (own.xMax - own.xMin) / 2,
                                     own.yMin + (captors.yMax - own.yMin) / 2));
    activity.kind = kRout;
  } else {
    if (s->waypointIndex >= 0 && s->waypointIndex < team->routeCount &&
        s->waypointIndex < kTeamRouteWaypoints) {
      const Waypoint& w = team->route[s->waypointIndex];
      // Being within 5 of a waypoint counts as reaching it, and the next one becomes the
      // destination below.
      if (DistanceTo(s, w.tile, w.subElement) < 5) ++s->waypointIndex;
    }
    if (s->waypointIndex > team->routeCount) s->waypointIndex = team->routeCount;
  }

  // The index can equal routeCount, one past the last waypoint, so it is checked against the size
  // of the array before reading.
  if (s->waypointIndex >= 0 && s->waypointIndex < kTeamRouteWaypoints) {
    const Waypoint& w = team->route[s->waypointIndex];
    s->destTile = w.tile;
    s->destSubElement = w.subElement;
  }
  s->legMode = kMovingTo;
  s->moraleState = 3;
  // Suppression 4 makes SOL_SetRestAction write the cower code, which PrisonerBehaviour then
  // replaces for the hands of a led-away soldier.
  s->suppression = 4;
  s->stance = 2;
  if (activity.kind == kLedAway) {
    SOL_MoveStep(s, 20);
    team->status = 2;
  } else {
    SOL_MoveStep(s, 21);
  }
  return true;
}

// ---------------------------------------------------------------------------
// Morale

bool Stunned(Soldier* s, Team* team, u8 record) {
  // Health 4 is one of the two values that SOL_HealthCanAct rejects. A stunned man gets it on a
  // burning tile, or when his legs are due, he is not prone and the ground does not let him lie
  // down. Otherwise he lies down first and then rests.
  if (OnBurningTile(s)) {
    SOL_SetHealth(team, s, 4, 2);
  } else if (record == kHands || s->stance == 0) {
    SOL_SetRestAction(s, record);
  } else if (ProneAllowedUnder(s)) {
    SOL_SetStance(s, 0);
  } else {
    SOL_SetHealth(team, s, 4, 0);
  }
  return true;
}

// When the route already leads home this returns false, and the ordinary stages carry on along it.
// Otherwise the hands rest, while the legs try cover first, then a move, then rest.
bool Panicky(Soldier* s, Team* team, u8 record, Team* threat) {
  if (TAI_RouteLeadsHome(team)) return false;
  if (record == kHands) {
    SOL_SetRestAction(s, kHands);
    return true;
  }
  if (!InCoverOrMovingThere(s) && SOL_SeekCover(s, 19, 0, 1, threat, kNoTile)) return true;
  if (!SOL_MoveStep(s, 21)) SOL_SetRestAction(s, kLegs);
  return true;
}

bool Berserk(Soldier* s, Team* team, u8 record) {
  Team* target = COM_TeamTargetTeam(team);
  if (!target) {
    // Without a target the rage ends: morale falls to 6 and false lets the ordinary stages decide
    // this same turn.
    s->moraleState = 6;
    team->moraleBoostFlags &= ~7u;
    return false;
  }
  if (record == kHands) {
    s->target.targetTeam = static_cast<u16>(target->index);
    s->target.targetPlayer = target->player;
    // The hands fire at the team as a whole; a soldier or vehicle picked earlier is dropped.
    s->target.targetSoldier = kNoSoldier;
    s->target.targetVehicle = kNoVehicle;
    if (!SOL_ChooseFireAction(s)) SOL_SetRestAction(s, kHands);
    return true;
  }
  // The legs run for the target's tile and stop once they share it.
  if (s->tile == target->tile) {
    SOL_SetRestAction(s, kLegs);
    return true;
  }
  s->destTile = target->tile;
  s->destSubElement = target->subElement;
  s->legMode = kMovingTo;
  if (!SOL_MoveStep(s, 21)) SOL_SetRestAction(s, kLegs);
  return true;
}

bool BrokenOrCowered(Soldier* s, Team* team, u8 record, Team* threat) {
  const bool broken = s->moraleState == 3;
  if (record == kHands) {
    // Hands that are merely cowered return false, so such a soldier may still fire; broken ones
    // hide.
    if (!broken) return false;
    SOL_SetRestAction(s, kHands);
    // Set after the rest action, because SOL_SetRestAction reads the old fireStatus to decide
    // whether to change the slot in hand.
    s->fireStatus = 15;  // "Hiding"
    return true;
  }
  if (TAI_RouteLeadsHome(team)) return false;
  u8 kind = 19;
  // A broken soldier uses kind 21 when the threat is a vehicle team or is closer than 20.
  if (broken && threat &&
      (IsVehicleTeam(*threat) || DistanceTo(s, threat->tile, threat->subElement) < 20))
    kind = 21;
  if (InCoverOrMovingThere(s)) return SOL_MoveStep(s, kind);
  // The team's goal is made the destination before the cover search starts.
  s->destTile = team->goalTile;
  s->destSubElement = team->goalSubElement;
  if (broken && threat) return SOL_SeekCover(s, kind, 0, 1, threat, kNoTile);
  return SOL_SeekCover(s, 19, 0, 0, nullptr, kNoTile);
}

// ---------------------------------------------------------------------------
// Weapon upkeep

constexpr u32 kItemUnfit = 2 | 4;  // broken or lost

i32 ReserveRounds(const Soldier* s, i32 slot) {
  i32 sum = 0;
  for (i32 a = 0; a < 5; ++a) sum += s->reserveAmmo[slot][a];
  return sum;
}

// 0 an empty slot; 1 an unfit weapon or one without reserve rounds; else 1 + the rounds.
i32 SlotNeed(const Soldier* s, i32 slot) {
  // Adding 1 to the rounds lets callers test for "at most 1" to find every slot in want: 12
  // reserve rounds give 13, while an empty slot gives 0.
  const WeaponItem* item = ItemInSlot(*s, slot);
  if (!item) return 0;
  const i32 rounds = ReserveRounds(s, slot);
  if ((item->flags & kItemUnfit) || rounds == 0) return 1;
  return 1 + rounds;
}

i16 MaxReserve(const Soldier* s, i32 slot, i32 ammo) {
  // An unknown soldier type has a limit of 0, so nothing is topped up for him.
  if (!g_soldierTypes || s->soldierType >= g_soldierTypeCount) return 0;
  return g_soldierTypes[s->soldierType].ammoUnits[slot][ammo];
}

bool IsKeyMemberTwoOrFour(const Soldier* s, const Team* team) {
  if (!team) return false;
  return team->assistant == s->index || team->fourthMember == static_cast<u16>(s->index);
}

// The candidate's weapon in slot j goes to the soldier, with the bookkeeping of a weapon
// taken up.
void TakeOver(Soldier* s, Soldier* from, i32 j, WeaponItem* item) {
  // Both ends of the link change together, the giver's slot and the item's holder, so that one
  // soldier holds the item. Both encumbrances are worked out afresh afterwards.
  from->weaponSlots[j] = static_cast<i16>(0xFFFF);
  s->weaponSlots[j] = item->index;
  // Only a hand weapon in slot 0 is tied to the new owner's team as crew; in other slots the link
  // is cleared.
  if (item->vehicle == kNoVehicle) item->crew = j == 0 ? static_cast<u16>(s->team) : u16{0xFFFF};
  item->holder = static_cast<u16>(s->index);
  item->looseAmmoSlot = 255;
  item->groundTile = kNoTile;
  SOL_ResetEncumbrance(s);
  SOL_ResetEncumbrance(from);
}

// What moves from one fallen soldier; true when anything did.
bool GatherFrom(Soldier* s, Team* team, Soldier* from, i32 need[4], bool otherPlayer,
                bool movedBefore) {
  bool moved = false;
  for (i32 j = 0; j < 4; ++j) {
    // From another player's fallen only slot 1 is of use.
    if (otherPlayer && j != 1) continue;
    WeaponItem* item = ItemInSlot(*from, j);
    if (!item) continue;
    const WeaponItem* own = ItemInSlot(*s, j);
    if (own && own->weaponType == item->weaponType) {
      for (i32 a = 0; a < 5; ++a) {
        const i16 most = MaxReserve(s, j, a);
        // Rounds go over one at a time until the limit or the end of the supply: with a limit of
        // 6, 4 held and 5 on offer, 2 move and 3 stay behind.
        while (from->reserveAmmo[j][a] > 0 && s->reserveAmmo[j][a] < most) {
          --from->reserveAmmo[j][a];
          ++s->reserveAmmo[j][a];
          moved = true;
        }
      }
      // Marks the slot as served even when nothing moved, so no whole weapon is taken for it from
      // this or a later fallen soldier.
      need[j] = 2;
    }
    // A whole weapon changes hands only while nothing else has been gathered in this search, so at
    // most one is taken.
    if (movedBefore || moved || (item->flags & kItemUnfit) || need[j] > 1) continue;
    // A slot 0 weapon goes only to a member of kind 2 who is neither assistant nor fourth member,
    // with both men's encumbrance below 100.
    if (j == 0 && (s->memberKind != 2 || IsKeyMemberTwoOrFour(s, team) || s->encumbrance >= 100 ||
                   from->encumbrance >= 100))
      continue;
    const bool hadRounds = ReserveRounds(from, j) > 0;
    if (hadRounds) {
      // Whatever he held there is put down first, not overwritten while still his.
      if (WeaponItem* old = ItemInSlot(*s, j); old && old != item)
        SOL_DropWeapon(s, old, static_cast<i8>(j), 0);
    }
    for (i32 a = 0; a < 5; ++a) {
      s->reserveAmmo[j][a] = from->reserveAmmo[j][a];
      from->reserveAmmo[j][a] = 0;
    }
    if (hadRounds) {
      TakeOver(s, from, j, item);
      moved = true;
    }
  }
  return moved;
}

}  // namespace

// ---------------------------------------------------------------------------

void SOL_SoldierThink(Soldier* s, i8 record) {
  if (!s) return;
  Team* team = TeamOf(*s);
  if (record != kLegs) {
    bool settled = SOL_OutOfActionCheck(s, kHands) || SOL_PrisonerBehaviour(s, kHands);
    if (!settled && team && team->vehicle != kNoVehicle) {
      settled = SOL_CrewThink(s);
      // Runs whether or not the crew stage settled the hands; if it did not, the morale stage and
      // those after it still follow.
      SOL_CrewAfterThink(s);
    }
    if (!settled) settled = SOL_MoraleBehaviour(s, kHands);
    if (!settled) {
      settled = SOL_ChooseFireAction(s);
      const u32 code = s->handAction.code;
      // A soldier who aims or fires turns toward the target at once, before the action itself
      // falls due.
      if (code == SOL_ACT_AIM || code == SOL_ACT_FIRE) s->facing = s->handAction.direction;
    }
    if (!settled) settled = SOL_WeaponUpkeep(s);
    if (!settled) SOL_SetRestAction(s, kHands);
    SOL_MaybeRest(s, kHands);
    return;
  }

  // No rest roll on these exits: the crew step drives a vehicle team's vehicle, a digging
  // team's legs keep their action, and so do a mounted crew's.
  if (team && IsVehicleTeam(*team)) return;
  // These stages run ahead of the digging and mounted exits, so a casualty, prisoner or morale
  // failure still changes the legs there. Those exits skip just the ordinary leg choice and the
  // rest roll.
  const bool acted = SOL_OutOfActionCheck(s, kLegs) || SOL_PrisonerBehaviour(s, kLegs) ||
                     SOL_MoraleBehaviour(s, kLegs);
  if (team && team->currentActivity.kind == kDiggingIn) return;
  if (team && IsMounted(*team)) return;
  if (!acted) {
    const WeaponType* weapon = WeaponInHand(s);
    // While the hands fire a weapon without flag bit 1, the legs rest instead of choosing a move.
    if (s->handAction.code == SOL_ACT_FIRE && weapon && !(weapon->flags & 1))
      SOL_SetRestAction(s, kLegs);
    else if (!SOL_ChooseLegAction(s))
      SOL_SetRestAction(s, kLegs);
  }
  SOL_MaybeRest(s, kLegs);
}

void SOL_MaybeRest(Soldier* s, i8 record) {
  const u8 r8 = record == kLegs ? kLegs : kHands;
  const i32 k = s->legMode == kResting ? 8 : 5;
  // Drawn before any test, so each call uses exactly one random number whatever the outcome.
  const i32 r = Rand_Next() % 50;
  const u32 code = Record(s, r8).code;
  const i32 weight = code < static_cast<u32>(kActionCodeCount) ? g_actionExertion[code] : 0;
  // Fatigue 440 leaves 72. With exertion 8 and k = 5 he rests when r + 40 exceeds 72, which is 17
  // of the 50 draws; already resting, k = 8 makes it 41 of 50. Routed, panicked and berserk
  // soldiers are excluded.
  if (512 - s->fatigue < r + k * weight && s->moraleState >= 3 && s->moraleState <= 6) {
    if (r8 == kLegs) s->legMode = kResting;
    SOL_SetRestAction(s, r8);
  }
}

bool SOL_OutOfActionCheck(Soldier* s, i8 record) {
  const u8 r8 = record == kLegs ? kLegs : kHands;
  if (s->health == 3 || s->health == 4) {
    // The legs bring him down to prone first. Even when SOL_SetStance finds him already going down
    // and returns false, the turn counts as settled.
    if (r8 == kLegs && s->stance != 0)
      SOL_SetStance(s, 0);
    else
      SOL_SetRestAction(s, r8);
    return true;
  }
  const Team* team = TeamOf(*s);
  if (team && team->status >= 5) {
    SOL_SetRestAction(s, r8);
    return true;
  }
  return false;
}

bool SOL_PrisonerBehaviour(Soldier* s, i8 record) {
  if (s->state != 33) return false;
  Team* team = TeamOf(*s);
  if (record != kLegs) {
    SOL_SetRestAction(s, kHands);
    // The rest action fills in the timing and may write the cower code, so the surrender code has
    // to be set after it.
    if (team && team->currentActivity.kind == kLedAway) s->handAction.code = SOL_ACT_SURRENDER;
    return true;
  }
  if (!team) {
    SOL_SetRestAction(s, kLegs);
    return true;
  }
  return PrisonerLegs(s, team);
}

bool SOL_MoraleBehaviour(Soldier* s, i8 record) {
  const u8 r8 = record == kLegs ? kLegs : kHands;
  Team* team = TeamOf(*s);
  if (!team || IsVehicleTeam(*team)) return false;
  // The threat is chosen even on paths that make no use of it.
  Team* threat = COM_ChooseTargetTeam(team, s, 1);
  const u32 activity = team->currentActivity.kind;
  if (activity == kBreak || OnBurningTile(s)) {
    if (s->moraleState > 3) s->moraleState = 3;
    // A soldier already in cover is sent looking again, so he leaves a burning tile; one on his
    // way to cover keeps going.
    if (s->legMode != kMovingToCover) s->legMode = kLookingForCover;
  }
  if (activity == kRout) s->moraleState = 1;
  // Stun outranks every morale state, including the rout just set above.
  if (s->suppression == 5) return Stunned(s, team, r8);
  switch (s->moraleState) {
    case 2:
      return Panicky(s, team, r8, threat);
    case 1:
      if (r8 == kLegs)
        SOL_Flee(s);
      else
        SOL_SetRestAction(s, kHands);
      return true;
    case 7:
      return Berserk(s, team, r8);
    default:
      break;
  }
  if (s->moraleState == 3 || s->suppression == 4) return BrokenOrCowered(s, team, r8, threat);
  return false;
}

bool SOL_WeaponUpkeep(Soldier* s) {
  Team* team = TeamOf(*s);
  if (team && IsMounted(*team)) return false;
  i32 need[4];
  for (i32 j = 0; j < 4; ++j) need[j] = SlotNeed(s, j);
  const bool slotUnfit = need[0] == 1 || need[1] == 1 || need[2] == 1;
  if (s->ammoLevel >= 170 && !slotUnfit) return false;
  // Other players' fallen are searched only when the first three slots are all in want. It is
  // decided once, before anything is gathered, and holds for the whole search.
  const bool othersToo = need[0] <= 1 && need[1] <= 1 && need[2] <= 1;

  bool moved = false;
  for (i32 p = 0; p < PlayerCount(); ++p) {
    const bool otherPlayer = p != s->player;
    if (otherPlayer && !othersToo) continue;
    for (i32 i = 0; i < g_soldierCount[p]; ++i) {
      Soldier* from = SoldierAt(static_cast<u8>(p), static_cast<u32>(i));
      if (!from || from == s) continue;
      // Only soldiers out of action, not prisoners, still in a team and with ammunition left can
      // give anything.
      if ((from->health != 3 && from->health != 4) || from->state >= 33 || from->team < 0 ||
          from->ammoLevel <= 0 || !TileOnMap(from->tile))
        continue;
      if (Map_PositionDistance(static_cast<i32>(s->tile), static_cast<i8>(s->subElement),
                               static_cast<i32>(from->tile), static_cast<i8>(from->subElement),
                               1) >= 9)
        continue;
      if (GatherFrom(s, team, from, need, otherPlayer, moved)) {
        moved = true;
        if (Team* theirs = TeamOf(*from)) TAI_UpdateTeamMorale(theirs);
      }
    }
  }
  if (!moved) return false;
  SoldierAction& hands = s->handAction;
  // The rounds have already moved; this action just keeps the hands busy for its duration.
  hands.code = SOL_ACT_AMMO;
  hands.duration = 100;
  hands.elapsed = 0;
  ++hands.sequence;
  s->fireStatus = 29;
  return true;
}

// An attrI of 256 adds 256 >> 6 = 4, so aiming takes 24 or 25.
i32 SOL_AimTime(Soldier* s) { return 20 + Rand_Next() % 2 + ((512 - s->attrI) >> 6); }

// The same formula as in SOL_SetStance before its extra time: attrI 128 gives 2 + 3 = 5. Change
// both together.
i32 SOL_StanceTimeBase(Soldier* s) { return 2 + ((512 - s->attrI) >> 7); }

i32 SOL_RepairTime(i32 skill) {
  // Skill 256 gives a base of 8, and so a time of 58 to 67.
  const i32 base = (512 - skill) >> 5;
  return base + Rand_Next() % 10 + 50;
}

i32 SOL_ReloadExtra(i32 skill) {
  // Skill 256 gives a base of 4, and so 4 to 8 on top of the reload.
  const i32 base = (512 - skill) >> 6;
  return base + Rand_Next() % 5;
}

bool SOL_HealthCanAct(u8 health) { return health != 3 && health != 4; }

// PrisonerLegs tests the same limit directly when it decides to plan a new route.
bool SOL_RouteStalled(const Soldier* s) { return s->routeStall > 2; }
