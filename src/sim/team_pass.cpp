// The team pass: the team's own decision that may replace its given order, and the
// handlers that turn the order being run into the team's current activity.
#include "sim/team_access.h"

#include "front/front.h"

#include <algorithm>

using namespace team_access;

// Turns one team's orders into its activity. TAI_TeamThink asks TAI_DecideTeamOrder first; when
// that sets stressFlag its run order stands, otherwise the given order is copied over it, and the
// kind of the run order then picks a handler. Handlers write the result through
// TAI_SetTeamActivity, so data goes from givenOrder to runOrder to currentActivity, and the
// activity's serial goes back to the given order. The global below is shared by all teams and
// holds for the team last passed to SetSeesAll, so it must be refreshed before it is read for
// another one.
u8 g_sideSeesAllEnemies = 0;

namespace {

constexpr u32 kNoTile = 0xFFFFFFFFu;
constexpr u16 kNoTeam = 0xFFFF;
constexpr u32 kHeldBit = 0x80;
constexpr u32 kRedecideBit = 1u << 23;
constexpr u32 kReactionBits = 0x0F000000;
// Three two-bit fields of stressWord, at bits 2-3, 14-15 and 18-19; one set bit in any of them
// satisfies the test in DecideAfterFirstContact.
constexpr u32 kAmbushedEncircledExposed = 0xC | 0xC000 | 0xC0000;
constexpr u32 kNoCue = 0xFFFFFFFFu;
constexpr u8 kSunkElement = 16;

// For these kinds TAI_SetRunningOrder keeps the stored route whatever its caller asks, and
// changing from one of them to another in TAI_DoMove keeps the members' waypoint progress.
bool IsMoveKind(u32 kind) { return kind == 18 || kind == 14 || kind == 11; }

// Wider than IsMoveKind: kinds 2, 15 and 19 count as moving too, so a digging team can also be
// interrupted by its first contact.
bool IsMovingActivity(u32 kind) {
  return kind == 2 || kind == 11 || kind == 14 || kind == 15 || kind == 18 || kind == 19;
}

// The run orders that go to TAI_DoMove. Kind 19 is left out because it has its own handler,
// although IsMovingActivity counts it as moving.
bool IsMovingHandlerKind(u32 kind) {
  switch (kind) {
    case 3: case 4: case 5: case 6: case 11: case 14: case 15: case 16: case 18: case 20:
      return true;
    default:
      return false;
  }
}

void SetSeesAll(const Team& team) {
  g_sideSeesAllEnemies =
      g_gameState && team.side < 2 && g_gameState->seeEnemy[team.side] == 1 ? 1 : 0;
}

bool ObeysOrders(const Team& team) {
  return g_gameState && team.side < 2 && g_gameState->obeyOrders[team.side] == 1;
}

// Replaces bits 24 to 27 and leaves the rest of the word alone. The level has to stay within 0 to
// 15, since a larger one would spill into bit 28 and above; level 5 becomes 0x05000000.
void SetReactionLevel(Team* team, u32 level) {
  team->stressWord = (team->stressWord & ~kReactionBits) | (level << 24);
}

// The given order is reported as interrupted.
void React(Team* team) { INT_ReportOrderResult(team, 2); }

void Say(Team* team, u32 text, u32 level, u32 cue) {
  INT_TeamMessage(team, Res_GetString(text), level, cue);
}

// The threat the team's own player holds for the region of its tile.
i32 RegionThreat(const Team& team) {
  const MTile* region = MTileOf(team.tile);
  return region && team.player < kMaxPlayers ? region->threat[team.player] : 0;
}

i16 Distance(u32 tileA, u8 subA, u32 tileB, u8 subB, u8 withHeight) {
  return Map_PositionDistance(static_cast<i32>(tileA), static_cast<i8>(subA),
                              static_cast<i32>(tileB), static_cast<i8>(subB), withHeight);
}

// Callers that turn the result into a direction bit check that it is below 8 first. The sweep
// state starts at -1 in a local and is thrown away, so no sweep carries over between calls.
u8 DirectionTo(u32 tileA, u8 subA, u32 tileB, u8 subB) {
  i32 noSweep = -1;
  return Map_DirectionToPosition(static_cast<i32>(tileA), static_cast<i8>(subA),
                                 static_cast<i32>(tileB), static_cast<i8>(subB), &noSweep);
}

void ResetWaypointsToZero(Team* team) {
  u8 cursor = 0;
  while (Soldier* s = TAI_NextTeamMember(team, &cursor)) s->waypointIndex = 0;
}

void MembersStayPut(Team* team) {
  u8 cursor = 0;
  while (Soldier* s = TAI_NextTeamMember(team, &cursor)) {
    s->destTile = s->tile;
    s->destSubElement = s->subElement;
  }
}

// The goal moves to where the team stands when it is elsewhere.
void GoalToTeam(Team* team, u32 orderKind) {
  // Only the tile is compared, so a team already on its goal tile keeps its goal sub-element.
  // Members are told to stay where they are only if the given order itself is of this kind; under
  // an own decision they keep their destinations.
  if (team->goalTile == team->tile) return;
  team->goalTile = team->tile;
  team->goalSubElement = team->subElement;
  if (team->givenOrder.kind == orderKind) MembersStayPut(team);
}

// The own decision's run order of kind K at a place; Attack keeps the goal and route.
void RunAt(Team* team, u32 kind, u32 tile, u8 sub) {
  TeamOrder& run = team->runOrder;
  run.kind = kind;
  run.tile = tile;
  run.subElement = sub;
  run.targetTeam = kNoTeam;
  run.preciseGoal = 0;
  // TAI_TeamThink raises the serial once more after an own decision, so the number can step by
  // two. It is a stamp for matching an activity to its order, not a count of orders.
  ++run.serial;
  if (kind == 17) return;
  team->goalTile = tile;
  team->goalSubElement = sub;
  team->routeCount = 0;
}

void RunAtOwnPlace(Team* team, u32 kind) { RunAt(team, kind, team->tile, team->subElement); }

void Decided(Team* team) { team->stressFlag = 1; }

bool IsSunk(u32 tile, u8 sub) {
  const i16 type = Map_ElementTypeAt(static_cast<i32>(tile), sub);
  if (!g_elementTypes || type < 0 || type >= g_elementTypeCount) return false;
  return (g_elementTypes[type].flags & kSunkElement) != 0;
}

// The team before its first contact (foot teams only).
void DecideBeforeFirstContact(Team* team, i32 threat, bool moving) {
  const TeamContactRecord* record = ContactRecordOf(*team);
  Team* seen = nullptr;
  TeamContactEntry* entry = nullptr;
  if (record && record->nearestInSightTeam >= 0) {
    seen = TeamAt(record->nearestInSightPlayer, record->nearestInSightTeam);
    entry = seen ? ContactEntryOf(*team, seen->player, seen->index) : nullptr;
    // Keeps the two pointers in step: an enemy without a contact entry is dropped, so the code
    // below may read entry whenever seen is set.
    if (!entry) seen = nullptr;
  }

  if (team->contactMask == 0 && threat < 51) {
    if (team->alertState == 1 && seen) {
      const i16 d = entry->distance;
      const TeamContactEntry* back = ContactEntryOf(*seen, team->player, team->index);
      // The distance is compared with the enemy's grade (0..10) as the rule stands.
      if (moving && back && back->inSight &&
          d <= seen->firepowerSoft[Weap_RangeBand(d)]) {
        React(team);
        Decided(team);
        // With average cover of 284 or more and ammunition left, or when it already faces the
        // enemy, the team defends on the spot. Otherwise it looks for cover, and -1 means that
        // none was found.
        if ((TAI_AverageCover(team) < 284 || !TAI_TeamHasAmmo(team)) &&
            team->facing != entry->direction) {
          const i32 cover = COM_FindCoverPosition(team, team->tile, team->contactMask, nullptr);
          if (cover != -1)
            RunAt(team, 18, static_cast<u32>(cover), 5);
          else
            RunAtOwnPlace(team, 12);
        } else {
          RunAtOwnPlace(team, 12);
        }
        Say(team, 30756, 2, 7);
      }
    } else if (seen && entry->distance <= 30 && seen->firepowerSoft[1] >= 1) {
      SetReactionLevel(team, 1);
      team->contactNoticed = 1;
      const bool runningAtIt =
          team->currentActivity.kind == 18 && team->facing == entry->direction;
      // A team already in activity 18 towards the enemy goes on, and so does one without
      // ammunition. The reaction level and contactNoticed set above remain in both cases, so the
      // next pass uses the later rules.
      if (moving && TAI_TeamHasAmmo(team) && !runningAtIt) {
        React(team);
        Decided(team);
        RunAtOwnPlace(team, 12);
        Say(team, 28764, 2, 7);
      }
    }
    return;
  }

  // Reached with a contact direction known or a region threat of 51 or more. A standing team only
  // notes the contact, because there is no movement to break off.
  team->contactNoticed = 1;
  if (!moving) return;
  // The report may give the team a new order, which clears the decision of a team with a
  // command value: it is marked after the report, as in every other branch.
  SetReactionLevel(team, 1);
  React(team);
  Decided(team);
  // Stays -1 when no search is made, so a team with good cover and ammunition takes the same
  // defend-in-place path as one whose search failed.
  i32 cover = -1;
  if (TAI_AverageCover(team) < 199 || !TAI_TeamHasAmmo(team))
    cover = COM_FindCoverPosition(team, team->tile, team->contactMask, nullptr);
  if (cover != -1) {
    RunAt(team, 18, static_cast<u32>(cover), 5);
  } else {
    RunAtOwnPlace(team, 12);
    const i32 toward = Map_DirectionFromMask(team->contactMask, team->side);
    if (toward >= 0) team->facing = static_cast<u8>(toward);
  }
  Say(team, 28761, 2, 4);
}

// Answering the enemy the team fears most: fire back, or break off when it cannot.
void AnswerFire(Battle* battle, Team* team) {
  Team* enemy = COM_ChooseTargetTeam(team, nullptr, 1);
  if (!enemy) return;
  const i16 d = Distance(team->tile, team->subElement, enemy->tile, enemy->subElement, 1);
  // The first effect test has the enemy as shooter: one beyond distance 50, or without effect on
  // this team, is ignored. The next test swaps the roles and decides between firing back and
  // breaking off.
  if (d >= 51 || TAI_FireEffectOn(enemy, nullptr, team, d, 1, 255, 0, nullptr, -1) == 0) return;

  if (TAI_FireEffectOn(team, nullptr, enemy, d, 1, 255, 0, nullptr, -1) != 0) {
    // The dice are rolled before the target test, as the rule reads.
    if (TAI_CheckThreatReaction(battle, team)) return;
    TeamOrder& run = team->runOrder;
    if (run.targetTeam == static_cast<u16>(enemy->index) && run.targetPlayer == enemy->player)
      return;
    React(team);
    // Written field by field because RunAt would clear the target team and, for kind 17, return
    // before dropping the route. The goal is left to TAI_DoFireOrder, which moves it to the team's
    // own tile.
    run.kind = 17;
    run.tile = enemy->tile;
    run.subElement = enemy->subElement;
    run.targetTeam = static_cast<u16>(enemy->index);
    run.targetPlayer = enemy->player;
    run.preciseGoal = 0;
    ++run.serial;
    team->routeCount = 0;
    SetReactionLevel(team, 1);
    Decided(team);
    return;
  }

  if (IsMounted(*team) || Map_BuildingCodeAt(static_cast<i32>(team->tile), team->subElement) != 0 ||
      IsSunk(team->tile, team->subElement))
    return;
  const u8 toward = DirectionTo(team->tile, team->subElement, enemy->tile, enemy->subElement);
  // One bit for the enemy's direction: direction 3 gives 8. A result of 8 or more would not fit
  // the mask and gives 0.
  const u8 mask = toward < 8 ? static_cast<u8>(1u << toward) : 0;
  const i32 cover = COM_FindCoverPosition(team, team->tile, mask, nullptr);
  // Nothing is reported or changed if the team is already in activity 4, has nowhere to go, or
  // would be sent to the tile it stands on.
  if (team->currentActivity.kind == 4 || cover == -1 || static_cast<u32>(cover) == team->tile)
    return;
  INT_ReportOrderResult(team, 5);
  RunAt(team, 4, static_cast<u32>(cover), 5);
  SetReactionLevel(team, 5);
  Decided(team);
  const Vehicle* vehicle = IsVehicleTeam(*enemy) ? VehicleOf(*enemy) : nullptr;
  if (d < 20 && vehicle && !(vehicle->damageFlags & 2)) Say(team, 28762, 0, 45);
}

// The vehicle team's threat, exhaustion, answering fire, and the order-specific checks.
void DecideAfterFirstContact(Battle* battle, Team* team, bool redecide) {
  // The handled flag lets one sighting stop the vehicle once. The return below also ends the
  // decision when the vehicle was not stopped, so none of the later checks run in that pass.
  if (IsVehicleTeam(*team) && team->seenThreat == 1 && team->seenThreatHandled == 0) {
    team->seenThreatHandled = 1;
    if (team->currentActivity.kind == 14 && TAI_TeamHasAmmo(team)) {
      React(team);
      RunAtOwnPlace(team, 12);
      SetReactionLevel(team, 1);
      Decided(team);
    }
    return;
  }

  if (team->givenOrder.kind == 18 && team->avgFatigue >= 341 && redecide) {
    // A team whose run order is already rest does not repeat the message, though the rest order is
    // written again.
    if (team->runOrder.kind != 1) Say(team, 28007, 4, 26);
    INT_ReportOrderResult(team, 4);
    RunAtOwnPlace(team, 1);
    SetReactionLevel(team, 1);
    Decided(team);
    return;
  }

  // This may already have written a new run order. The assault check below tests stressFlag for
  // that, and the movement check reads the run order afterwards, so a change to kind 17 or 4 makes
  // it pass over the team.
  AnswerFire(battle, team);

  if (team->givenOrder.kind == 19 && team->stressFlag == 0) {
    if (TAI_CheckThreatReaction(battle, team)) return;
    React(team);
    // Only the kind changes; the tile and target already in the run order carry over to the fire
    // order.
    team->runOrder.kind = 17;
    SetReactionLevel(team, 1);
    Decided(team);
    Say(team, 28763, 2, 29);
    return;
  }

  const u32 run = team->runOrder.kind;
  if ((run == 14 || run == 18) && !IsMounted(*team)) {
    if (TAI_CheckThreatReaction(battle, team)) return;
    const u8 d = DirectionTo(team->tile, team->subElement, team->runOrder.tile,
                             team->runOrder.subElement);
    // Stops a foot team that is heading towards a contact while its cover on that side is good.
    // The direction picks both the bit and the cover entry: 2 tests bit value 4 and cover[2]. The
    // check for below 8 must come first, as it guards the shift and the array.
    if (d < 8 && (team->contactMask & (1u << d)) && team->cover[d] >= 257 &&
        (team->stressWord & kAmbushedEncircledExposed) && ReactionLevel(*team) == 0) {
      React(team);
      RunAtOwnPlace(team, 12);
      SetReactionLevel(team, 1);
      Decided(team);
      Say(team, 28764, 2, 40);
    }
    return;
  }

  if (team->givenOrder.kind == 17) {
    const Team* target = COM_StoredTargetTeam(team->givenOrder);
    if (!target || target->exposure != 0 || g_sideSeesAllEnemies) return;
    // The report may give the team a new order: the attack keeps the place it was given.
    const u32 tile = team->givenOrder.tile;
    const u8 sub = team->givenOrder.subElement;
    INT_ReportOrderResult(team, 8);
    TeamOrder& order = team->runOrder;
    order.kind = 17;
    order.tile = tile;
    order.subElement = sub;
    // No target team and player 255 are the pair TAI_SetTeamActivity also uses for "no target", so
    // an attack on a team that has gone out of view goes on against the place.
    order.targetTeam = kNoTeam;
    order.targetPlayer = 255;
    team->routeCount = 0;
    SetReactionLevel(team, 1);
    Decided(team);
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// The pass

u8 TAI_TeamThink(Battle* battle, Team* team) {
  if (!team) return 0;
  // Saved before the held check, so a held team ends the pass with equal previous and current
  // activities.
  team->previousActivity = team->currentActivity;
  SetSeesAll(*team);
  // Must come before the decision, since TAI_CheckThreatReaction weighs the command value. A
  // changed value also recomputes the team totals, even for a held team.
  TAI_UpdateCommandValue(team);
  if ((team->stressWord & kHeldBit) || team->status == 2) return 1;

  TeamOrder& run = team->runOrder;
  const TeamOrder& given = team->givenOrder;
  if (TAI_DecideTeamOrder(battle, team) == 1) {
    ++run.serial;
    // An own decision is not a new order from outside: with the flag down, TAI_DoFireOrder gives
    // no spoken answer, and TAI_DoMove restarts waypoints only when the team was not moving
    // before.
    team->newOrder = 0;
  } else {
    run.kind = given.kind;
    run.tile = given.tile;
    run.subElement = given.subElement;
    run.targetTeam = given.targetTeam;
    run.targetPlayer = given.targetPlayer;
    run.preciseGoal = given.preciseGoal;
    run.serial = given.serial;
  }

  const u32 kind = run.kind;
  if (IsMovingHandlerKind(kind)) {
    const u8 result = TAI_DoMove(team, kind);
    // Matching the two flags means the vehicle check reacts only to a threat seen after this move
    // was handled; once the threat is gone, the check is armed again.
    team->seenThreatHandled = team->seenThreat;
    // Carries the serial back so that a number raised by an own decision is not undone when a
    // later pass copies the given order.
    team->givenOrder.serial = team->currentActivity.serial;
    return result;
  }

  u8 result = 0;
  switch (kind) {
    case 1: result = TAI_DoRest(team); break;
    case 2: result = TAI_DoDigIn(team); break;
    case 7: result = TAI_DoFireOrder(team, static_cast<u32>(-1)); break;
    case 8: result = TAI_DoFireOrder(team, 3); break;
    case 12: result = TAI_DoDefend(team); break;
    case 17: result = TAI_DoFireOrder(team, 0); break;
    case 19: result = TAI_DoAssault(team); break;
    default: break;  // 9, 10, 13: the activity stays as it is
  }
  // A move that the own decision interrupted keeps the members' route progress.
  if (!(IsMoveKind(given.kind) && given.kind != run.kind)) ResetWaypointsToZero(team);
  team->givenOrder.serial = team->currentActivity.serial;
  return result;
}

u8 TAI_DecideTeamOrder(Battle* battle, Team* team) {
  if (!team) return 0;
  SetSeesAll(*team);
  team->stressFlag = 0;
  const bool redecide = (team->stressWord & kRedecideBit) != 0;

  if (ObeysOrders(*team)) {
    // An obeying team leaves here with stressFlag at 0, so TAI_TeamThink runs the given order
    // unchanged.
    SetReactionLevel(team, 0);
  } else if (ReactionLevel(*team) >= 2) {
    // A route that leads home and avoids the threat is left alone. Otherwise the team halts where
    // it is, with kind 5 if it was in activity 5 or 11 and 12 if not. A run order of kind 4 is
    // kept but still counts as decided, which stops the given order from replacing it.
    if (TAI_RouteFacesThreat(team) || !TAI_RouteLeadsHome(team)) {
      const u32 activity = team->currentActivity.kind;
      const u32 fallback = activity == 5 || activity == 11 ? 5 : 12;
      if (team->currentActivity.tile == team->givenOrder.tile &&
          team->currentActivity.tile != team->runOrder.tile)
        INT_ReportOrderResult(team, 5);
      if (team->runOrder.kind != 4)
        TAI_SetRunningOrder(team, fallback, team->tile, team->subElement, 1);
      Decided(team);
    }
  } else {
    const i32 threat = RegionThreat(*team);
    const bool moving = IsMovingActivity(team->currentActivity.kind);
    if (!IsVehicleTeam(*team) && team->contactNoticed == 0)
      DecideBeforeFirstContact(team, threat, moving);
    else
      DecideAfterFirstContact(battle, team, redecide);
  }

  // Has to follow the decision. Set earlier, it would send a foot team with a fresh contact
  // straight to DecideAfterFirstContact and skip its first reaction.
  if (team->contactNoticed == 0 && team->contactMask != 0) team->contactNoticed = 1;
  // State 1 lasts for a single decision, so the alert branch in DecideBeforeFirstContact cannot
  // repeat until the state is raised again.
  if (team->alertState == 1) team->alertState = 2;
  return team->stressFlag;
}

// Unlike RunAt, this keeps the route for move kinds and, on request, for others. It does not set
// stressFlag; a caller that wants the order to survive the pass has to do so.
void TAI_SetRunningOrder(Team* team, u32 kind, u32 tile, u8 subElement, u8 keepRoute) {
  if (!team) return;
  TeamOrder& run = team->runOrder;
  ++run.serial;
  run.kind = kind;
  run.tile = tile;
  run.subElement = subElement;
  run.targetTeam = kNoTeam;
  run.preciseGoal = 0;
  if (kind != 17 && kind != 8) {
    team->goalTile = tile;
    team->goalSubElement = subElement;
  }
  if (!IsMoveKind(kind) && keepRoute == 0) team->routeCount = 0;
}

bool TAI_SetTeamActivity(Team* team, u32 kind, Team* target, u32 tile, u8 subElement) {
  if (!team) return false;
  TeamOrder& activity = team->currentActivity;
  const u16 targetTeam = target ? static_cast<u16>(target->index) : kNoTeam;
  const u8 targetPlayer = target ? target->player : 255;
  // With no target the stored player has no meaning and is not compared.
  const bool sameTarget =
      activity.targetTeam == targetTeam && (!target || activity.targetPlayer == targetPlayer);
  if (activity.kind == kind && sameTarget && activity.tile == tile &&
      activity.subElement == subElement) {
    // The serial follows the run order even when nothing else changes, while false tells the
    // handlers that there is nothing to restart.
    activity.serial = team->runOrder.serial;
    return false;
  }
  activity.kind = kind;
  activity.targetTeam = targetTeam;
  activity.targetPlayer = targetPlayer;
  activity.tile = tile;
  activity.subElement = subElement;
  activity.serial = team->runOrder.serial;
  // For kinds 7, 8 and 17 the tile is what is fired at, so copying it would make the target the
  // team's goal. Kind 2 has its goal set by GoalToTeam before this call.
  if (kind != 2 && kind != 7 && kind != 8 && kind != 17) {
    team->goalTile = tile;
    team->goalSubElement = subElement;
    activity.preciseGoal = team->runOrder.preciseGoal;
  }
  return true;
}

// ---------------------------------------------------------------------------
// The handlers

u8 TAI_DoRest(Team* team) {
  if (!team) return 0;
  return TAI_SetTeamActivity(team, 1, nullptr, team->goalTile, team->goalSubElement) ? 1 : 0;
}

u8 TAI_DoDigIn(Team* team) {
  if (!team) return 0;
  const TeamOrder& run = team->runOrder;
  if (run.targetTeam == kNoTeam) {
    if (!TAI_CanDigIn(team, run.tile)) {
      INT_ReportOrderResult(team, 17);
      return 0;
    }
    TAI_StartDigging(team, run.tile);
  }
  GoalToTeam(team, 2);
  return TAI_SetTeamActivity(team, 2, nullptr, team->goalTile, team->goalSubElement) ? 1 : 0;
}

u8 TAI_DoMove(Team* team, u32 kind) {
  if (!team) return 0;
  const TeamOrder& run = team->runOrder;
  const i16 d = Distance(run.tile, run.subElement, team->tile, team->subElement, 0);
  // Closer than 6 counts as arrived. Kinds 6, 14 and 18 pass to TAI_DoDefend, which at this
  // distance chooses 12; kind 11 becomes 5, and the others keep their kind.
  if (d < 6) {
    if (kind == 6 || kind == 14 || kind == 18) return TAI_DoDefend(team);
    const u32 arrived = kind == 11 ? 5 : kind;
    return TAI_SetTeamActivity(team, arrived, nullptr, run.tile, run.subElement) ? 1 : 0;
  }
  // Read before TAI_SetTeamActivity overwrites it; the test below needs to know whether the team
  // was already moving.
  const u32 previous = team->currentActivity.kind;
  if (!TAI_SetTeamActivity(team, kind, nullptr, run.tile, run.subElement)) return 0;
  if (team->newOrder == 1 || (IsMoveKind(kind) && !IsMoveKind(previous))) {
    // The next waypoint, capped at routeCount: with a count of 3, index 0 gives 1 and index 3
    // stays at 3.
    const i16 next = std::min<i16>(team->routeCount, static_cast<i16>(team->routeIndex + 1));
    u8 cursor = 0;
    while (Soldier* s = TAI_NextTeamMember(team, &cursor)) {
      s->waypointIndex = next;
      s->prevTile1 = kNoTile;
    }
    if (IsMounted(*team))
      if (Vehicle* vehicle = VehicleOf(*team)) vehicle->previousTile = kNoTile;
  }
  return 1;
}

u8 TAI_DoDefend(Team* team) {
  if (!team) return 0;
  const TeamOrder& run = team->runOrder;
  const i16 d = Distance(run.tile, run.subElement, team->tile, team->subElement, 0);
  // Up to 9 the team counts as in place. From 10 to 13 it moves only for a precise goal, and from
  // 14 on it moves in any case: 12 gives kind 14 if precise, otherwise 12.
  const u32 kind = d > 9 && (run.preciseGoal == 1 || d >= 14) ? 14 : 12;
  return TAI_SetTeamActivity(team, kind, nullptr, run.tile, run.subElement) ? 1 : 0;
}

u8 TAI_DoAssault(Team* team) {
  if (!team) return 0;
  Team* target = COM_StoredTargetTeam(team->runOrder);
  const u32 tile = target ? target->tile : team->runOrder.tile;
  return TAI_ChooseAssaultActivity(team, target, tile);
}

u8 TAI_ChooseAssaultActivity(Team* team, Team* target, u32 tile) {
  if (!team) return 0;
  if (target && (!OnMap(*target) || !IsActive(*target))) target = nullptr;
  const u8 sub = target ? target->subElement : 5;
  const i16 d = Distance(team->tile, team->subElement, tile, sub, 0);
  // Firing needs a target that is still there. Without one the team keeps a movement kind even
  // when it is close to the place.
  if (d < 6 && target) return TAI_SetTeamActivity(team, 17, target, tile, sub) ? 1 : 0;
  i32 next = static_cast<i32>(team->tile);
  Map_StepPosition(static_cast<i8>(DirectionTo(team->tile, team->subElement, tile, sub)), &next,
                   nullptr, 0);
  // Looks one step ahead: cover of 150 or more on the next tile selects kind 14, less selects 18.
  // The map check comes first because the tile is used as an index.
  const bool covered = TileOnMap(static_cast<u32>(next)) && g_mapTiles[next].cover[0] >= 150;
  return TAI_SetTeamActivity(team, covered ? 14 : 18, target, tile, sub) ? 1 : 0;
}

u8 TAI_DoFireOrder(Team* team, u32 ammunition) {
  if (!team) return 0;
  const TeamOrder& run = team->runOrder;
  Team* target = ammunition == 3 ? nullptr : COM_StoredTargetTeam(run);
  u32 tile = run.tile;
  u8 sub = run.subElement;
  if (target) {
    tile = target->tile;
    sub = target->subElement;
  } else if (ammunition == 3 && !TAI_TeamCanFireAt(team, tile)) {
    // Refused before GoalToTeam, so a smoke order that cannot be carried out leaves the goal
    // untouched.
    INT_ReportOrderResult(team, 10);
    return 0;
  }
  GoalToTeam(team, 17);
  const u8 result = TAI_ChooseFireActivity(g_battle, team, target, tile, sub, ammunition);

  const TeamOrder& activity = team->currentActivity;
  // The result is settled by now. What follows only decides what the team says or reports about a
  // new order that did become activity 17.
  if (team->newOrder != 1 || team->stressFlag != 0 || (team->stressWord & kRedecideBit) ||
      team->alertState == 1 || activity.kind != 17)
    return result;
  // Taken from the activity and not from the order, because TAI_ChooseFireActivity drops a target
  // that it may not fire at.
  Team* aim = COM_StoredTargetTeam(activity);
  const u32 placeTile = aim ? aim->tile : activity.tile;
  const u8 placeSub = aim ? aim->subElement : activity.subElement;
  const i16 d = Distance(team->tile, team->subElement, placeTile, placeSub, 1);
  const bool vehicleTarget = aim && IsVehicleTeam(*aim);

  if (!TAI_TeamHasAmmo(team)) {
    Say(team, 28004, 4, 24);
    INT_ReportOrderResult(team, 9);
    return result;
  }
  if (!vehicleTarget && TAI_TeamFirepowerGrade(team, d, 0) == 0) {
    Say(team, 28005, 4, 25);
    return result;
  }
  if (vehicleTarget) {
    const u32 grade = TAI_TeamFirepowerGrade(team, d, TAI_CanHurtVehicle(team, aim));
    // Asks again at a fixed distance of 12. If there would be an effect there, the text is the
    // same as for a soft target out of reach. If not, a vehicle team says 28012 and a foot team
    // goes on to the checks below.
    if (grade == 0 && TAI_FireEffectOn(team, nullptr, aim, 12, 1, 255, 0, nullptr, -1) != 0) {
      Say(team, 28005, 4, 25);
      return result;
    }
    if (grade == 0 && IsVehicleTeam(*team)) {
      Say(team, 28012, 4, kNoCue);
      return result;
    }
  }
  if (aim && TAI_FireEffectAt(team, team->tile, aim, aim->tile) == 0) {
    Say(team, 28006, 4, 27);
    return result;
  }
  if (team->ammoLevel >= 128) {
    i32 pinned = 0;
    u8 cursor = 0;
    while (const Soldier* s = TAI_NextTeamMember(team, &cursor))
      if (s->suppression >= 3) ++pinned;
    // More than half must be pinned, with the half rounded down: 3 of 4 members, or 3 of 5.
    if (pinned > team->memberCount / 2) Say(team, 28010, 2, 44);
  } else {
    Say(team, 28011, 4, 23);
  }
  return result;
}

u8 TAI_ChooseFireActivity(Battle*, Team* team, Team* target, u32 tile, u8 subElement,
                          u32 ammunition) {
  if (!team) return 0;
  SetSeesAll(*team);
  u32 reachTile = 0, farTile = 0, hindrance = 0;
  u8 reachSub = 0, farSub = 0;
  const u8 sight = TAI_CheckLineOfSight(team, target, nullptr, 1, 0, target ? kNoTile : tile,
                                        subElement, &reachTile, &reachSub, &farTile, &farSub,
                                        nullptr, &hindrance)
                       ? 1
                       : 0;
  const u8 a = DirectionTo(team->tile, team->subElement, tile, 5);

  if (target) {
    if (TeamContactEntry* entry = ContactEntryOf(*team, target->player, target->index))
      entry->inSight = sight;
    if (!OnMap(*target) || !IsActive(*target))
      return TAI_SetTeamActivity(team, 12, nullptr, team->goalTile, team->goalSubElement) ? 1 : 0;
    tile = target->tile;
    subElement = target->subElement;
    // The place was read from the target just above, so a hidden enemy is dropped as a target
    // while the fire still goes to where it stands.
    if (target->exposure == 0 && !g_sideSeesAllEnemies) target = nullptr;
  }
  const u32 kind = ammunition == 3 ? 8 : ammunition == static_cast<u32>(-1) ? 7 : 17;

  if (!sight) {
    const u32 given = team->givenOrder.kind;
    // Judged by the given order, so a team firing by its own decision under some other order is
    // not stopped here for lack of sight.
    const bool blind =
        (given == 17 && !TAI_OrderWeaponRange(team, 2, nullptr, 255) &&
         !TAI_OrderWeaponRange(team, 9, nullptr, 255)) ||
        (given == 8 && !TAI_OrderWeaponRange(team, 7, nullptr, 255));
    if (blind) {
      // Only a foot team inside a building looks for an edge that faces the target.
      if (!IsMounted(*team) && TileOnMap(team->tile) &&
          g_mapTiles[team->tile].buildingCode != 0) {
        i32 best = g_mapTiles[team->tile].cover[0];
        u32 found = kNoTile;
        i32 state = -1;
        const i32 left = Map_NextSweepDirection(a, &state, 0);
        const i32 right = Map_NextSweepDirection(a, &state, 1);
        for (i32 d = 0; d < 8; ++d)
          if (d == a || d == left || d == right)
            TAI_TryBuildingEdgeTile(static_cast<u8>(d), a, team->tile, &best, &found);
        if (found != kNoTile) {
          // Kinds 7, 8 and 17 leave the goal alone, so the edge tile becomes the goal while the
          // activity keeps pointing at the target.
          const u8 result = TAI_SetTeamActivity(team, kind, target, tile, subElement) ? 1 : 0;
          team->goalTile = found;
          team->goalSubElement = 5;
          team->currentActivity.preciseGoal = 0;
          return result;
        }
      }
      const u8 result =
          TAI_SetTeamActivity(team, 12, nullptr, team->goalTile, team->goalSubElement) ? 1 : 0;
      INT_CheckGoalAttack(team);
      return result;
    }
  }

  const u8 result = TAI_SetTeamActivity(team, kind, target, tile, subElement) ? 1 : 0;
  if (IsMounted(*team)) {
    if (Vehicle* vehicle = VehicleOf(*team)) {
      const TeamOrder& activity = team->currentActivity;
      const i16 facing = static_cast<i16>(Map_FacingToPosition(
          static_cast<i32>(vehicle->tile), static_cast<i8>(vehicle->subElement), 0, 0,
          static_cast<i32>(activity.tile), static_cast<i8>(activity.subElement), 0, 0));
      vehicle->turretAimFacing = facing;
      const VehicleType* type = VehicleTypeOf(*vehicle);
      // Only a vehicle type with exactly one mount also gets its hull aimed at the target;
      // otherwise the field gets -1.
      vehicle->hullAimFacing = type && type->mountCount == 1 ? facing : static_cast<i16>(-1);
    }
  }
  return result;
}

void TAI_TryBuildingEdgeTile(u8 direction, u8 targetDirection, u32 tile, i32* bestValue,
                             u32* bestTile) {
  if (!bestValue || !bestTile || targetDirection >= 8 || !TileOnMap(tile)) return;
  i32 next = static_cast<i32>(tile);
  if (Map_StepPosition(static_cast<i8>(direction), &next, nullptr, 0) != 1) return;
  if (!TileOnMap(static_cast<u32>(next))) return;
  const MapTile& edge = g_mapTiles[next];
  const u16 code = edge.buildingCode;
  if (code == 0 || code == 256 || code == 512 || !(code & (1u << targetDirection))) return;
  const i32 value = edge.cover[0];
  // A tile is taken if it matches the best so far or reaches 201. Starting from 180, an edge of
  // 150 is refused and one of 190 becomes the new best; above 200, a later tile can replace a
  // better one.
  if (value < *bestValue && value < 201) return;
  *bestValue = value;
  *bestTile = static_cast<u32>(next);
}

// ---------------------------------------------------------------------------
// The checks

bool TAI_CheckThreatReaction(Battle*, Team* team) {
  if (!team) return true;
  if (ObeysOrders(*team)) return true;
  const i32 threat = RegionThreat(*team);
  // Command 4, threat 40, morale 200 and experience 100 give (120 - 80 + 200 + 100) / 3 = 113. A
  // roll above that returns false and the team acts; at or below it the team holds back, but only
  // if the threat exceeds 20.
  const i32 x = (30 * team->commandValue - 2 * threat + team->morale + team->avgExperience) / 3;
  if (COM_RollDice512() > x) return false;
  return threat > 20;
}

bool TAI_RouteFacesThreat(Team* team) {
  if (!team) return false;
  const u8 home = team->side < kMaxPlayers ? g_homeEdgeDirection[team->side] : 255;
  const i32 last = std::min<i32>(team->routeCount, kTeamRouteWaypoints - 1);
  for (i32 w = team->routeIndex + 1; w <= last; ++w) {
    if (w < 0) continue;
    const Waypoint& point = team->route[w];
    const u8 d = DirectionTo(team->tile, team->subElement, point.tile, point.subElement);
    // The home direction is exempt, so a team may still go home through a direction it would
    // otherwise avoid.
    if (d < 8 && (team->avoidMask & (1u << d)) && d != home) return true;
  }
  return false;
}

bool TAI_RouteLeadsHome(Team* team) {
  if (!team) return false;
  if (team->routeCount == 0 && team->runOrder.tile != team->currentActivity.tile) return false;
  if (g_mapWidth <= 0) return true;
  const u32 width = static_cast<u32>(g_mapWidth);
  const i32 column = static_cast<i32>(team->tile % width);
  const u8 home = team->side < kMaxPlayers ? g_homeEdgeDirection[team->side] : 255;
  const i32 end = std::min<i32>(team->routeCount, kTeamRouteWaypoints);
  for (i32 w = std::max<i32>(team->routeIndex, 0); w < end; ++w) {
    const i32 c = static_cast<i32>(team->route[w].tile % width);
    // Drifting back by two columns is tolerated. With home direction 2 and the team in column 20,
    // a waypoint in column 18 passes and one in 17 fails; direction 6 mirrors this. Other home
    // directions are not tested.
    if (home == 2 && c + 2 < column) return false;
    if (home == 6 && c - 2 > column) return false;
  }
  return true;
}
