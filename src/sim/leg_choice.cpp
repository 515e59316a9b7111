// The legs of a soldier: where he goes and how (the leg choice, moving with the team,
// the route, cover, flight), the step search toward his destination, the stance he
// takes, turning to watch, and the enemy near enough to go for.
#include "sim/sim_local.h"
#include "sim/team_access.h"

#include "data/data.h"

namespace {

using namespace team_access;

// Decides what a soldier's legs do next. SOL_ChooseLegAction goes by the team's current activity,
// SOL_MoveWithTeam chooses between route and cover, and both set a destination that SOL_MoveStep
// turns into one step, stance change or turn in the leg action. The soldier's legMode ties the
// calls together: 2 is following a route or fleeing, 4 going to cover, 5 arrived.
// SOL_CheckNearEnemy runs inside each step and may replace the destination, so a caller must not
// assume its own survives.
constexpr u32 kNoTile = 0xFFFFFFFFu;

constexpr u8 kSneak = SOL_ACT_MOVE_SLOW;
constexpr u8 kMove = SOL_ACT_MOVE_AVG;
constexpr u8 kRun = SOL_ACT_MOVE_FAST;

// Element flags.
constexpr u8 kWall = 4;
constexpr u8 kBuilding = 8;
constexpr u8 kSunk = 16;
constexpr u8 kBridge = 128;
// The same bits mean other things in the second flag byte, 8 and 16 being building and sunk in the
// first, so these two must be tested against flags2.
constexpr u8 kMined = 8;    // flags2
constexpr u8 kTrench = 16;  // flags2

u8 Flags(u32 tile, u8 sub) {
  const ElementType* e = ElementAt(tile, sub);
  return e ? e->flags : 0;
}
u8 Flags2(u32 tile, u8 sub) {
  const ElementType* e = ElementAt(tile, sub);
  return e ? e->flags2 : 0;
}
// False for a place without an element, so ground off the map allows no stance at all.
bool StanceAllowed(u32 tile, u8 sub, u32 stance) {
  const ElementType* e = ElementAt(tile, sub);
  return e && stance < 3 && e->soldierMove[stance] != 0;
}

// The class the path step costs take: the team type's, 1 for a vehicle's crew.
u8 MoverClass(const Team& team) {
  if (Kind(team) == 3) return 1;
  const TeamType* type = TypeOf(team);
  return static_cast<u8>(type ? type->teamClass : 0);
}

// The threat is kept per map region and per player, and is read for the team's own player. Places
// without a region count as 0.
i32 RegionThreat(const Team& team, u32 tile) {
  const MTile* region = MTileOf(tile);
  return region && team.player < kMaxPlayers ? region->threat[team.player] : 0;
}

// The direction toward the enemy's home edge.
u8 EnemyEdgeDirection(const Team& team) {
  // Side 0 reads entry 1 and the other side entry 0.
  return g_homeEdgeDirection[team.side == 0 ? 1 : 0] & 7;
}

// The team's first contact and what the team knows of it; null for none.
Team* FirstContact(const Team& team, const TeamContactEntry** entry) {
  // Cleared first so that an early return leaves no stale pointer. A team can still be returned
  // with the entry null, so callers test both.
  if (entry) *entry = nullptr;
  if (team.player >= kMaxPlayers || !g_teamContacts[team.player] || team.index < 0 ||
      team.index >= g_teamCapacity[team.player])
    return nullptr;
  const TeamContactRecord& record = g_teamContacts[team.player][team.index];
  if (record.nearestTeam < 0 || record.nearestPlayer >= kMaxPlayers) return nullptr;
  Team* enemy = TeamAt(record.nearestPlayer, record.nearestTeam);
  if (!enemy) return nullptr;
  if (entry && record.entries[record.nearestPlayer])
    *entry = &record.entries[record.nearestPlayer][record.nearestTeam];
  return enemy;
}

// The contact value of the first contact; 512 (no contact) without one.
i32 FirstContactValue(const Team& team) {
  // 512 stands for no contact, so a test such as below 30 fails by itself when nothing is known.
  const TeamContactEntry* entry = nullptr;
  return FirstContact(team, &entry) && entry ? entry->value : 512;
}

bool IsAt(const Soldier& s, u32 tile, u8 sub) { return s.tile == tile && s.subElement == sub; }

bool IsLastPlace(const Soldier& s, u32 tile, u8 sub) {
  return (tile == s.prevTile1 && sub == s.prevSubElement1) ||
         (tile == s.prevTile2 && sub == s.prevSubElement2);
}

// The place being left becomes the last place left.
void ShiftLastPlaces(Soldier& s) {
  // The older place must be overwritten first, or the last place left would be lost.
  s.prevTile2 = s.prevTile1;
  s.prevSubElement2 = s.prevSubElement1;
  s.prevTile1 = s.tile;
  s.prevSubElement1 = s.subElement;
}

// Relies on the three move codes lying together in rising order, from sneak to run.
bool IsMoveCode(u32 code) { return code >= kSneak && code <= kRun; }

// One candidate of the step search.
struct Step {
  // A tile of kNoTile marks a step not yet found, and the search tests that rather than the
  // duration.
  u32 tile = kNoTile;
  u8 sub = 255;
  u8 direction = 255;
  i32 duration = 0;
};

}  // namespace

// ===========================================================================
// The step

void SOL_CheckStepAround(u32 tile, u8 subElement, u32 destTile, u8 destSubElement, u8 direction,
                         u8* left, u8* right) {
  // A way round is open when the side step is not barred and brings the soldier nearer.
  auto open = [&](i32 turn) -> u8 {
    i32 t = static_cast<i32>(tile);
    u8 e = subElement;
    const i8 side = static_cast<i8>((direction + turn) & 7);
    if (Map_StepPosition(side, &t, &e, 1) != 1) return 0;
    // A cost of 0 means the step is barred. The check uses mover class 0, whatever team the
    // soldier belongs to.
    if (INT_PathStepCost(0, static_cast<i32>(tile), t, subElement, e) == 0) return 0;
    const i16 from = Map_PositionDistance(static_cast<i32>(tile), static_cast<i8>(subElement),
                                          static_cast<i32>(destTile),
                                          static_cast<i8>(destSubElement), 0);
    const i16 via = Map_PositionDistance(t, static_cast<i8>(e), static_cast<i32>(destTile),
                                         static_cast<i8>(destSubElement), 0);
    // An equal distance does not count as open, since it would not bring him nearer.
    return via < from ? 1 : 0;
  };
  // A direction above 7 has no neighbours to turn to, so both ways are reported closed.
  if (left) *left = direction <= 7 ? open(-1) : 0;
  if (right) *right = direction <= 7 ? open(1) : 0;
}

// Takes the remembered next step when it still works, otherwise searches seven directions for a
// new one. True means he has arrived or a step was found, even if a stance change or a turn has to
// come first; false means no way on.
bool SOL_MoveStep(Soldier* soldier, u8 kind) {
  if (!soldier) return false;
  Soldier& s = *soldier;
  Team* team = TeamOf(s);
  if (!team || !TileOnMap(s.tile)) return false;

  // Under a regional threat above 20 any pace but a sneak becomes a run. A sneak is left alone.
  if (kind != kSneak && RegionThreat(*team, s.tile) > 20) kind = kRun;
  // Must come before the arrival test, because it may set a new destination at or near the enemy.
  SOL_CheckNearEnemy(&s);

  if (IsAt(s, s.destTile, s.destSubElement)) {
    s.legMode = 5;
    // Stance first, then a turn, and rest only when neither was started, so that resting does not
    // overwrite the action just begun.
    if (!SOL_SetStance(&s, SOL_ChooseStance(team, &s, 1, s.tile, s.subElement)) &&
        !SOL_StartTurn(&s, 255))
      SOL_SetRestAction(&s, 0);
    ShiftLastPlaces(s);
    return true;
  }

  // After three failed searches the rules loosen: barred steps are tried too, and a remembered
  // step without a duration is given 5.
  const bool stalled = s.routeStall > 2;
  Step step;
  if (s.nextStepTile != kNoTile) {
    const i32 t = COM_StepDuration(&s, kind, s.nextStepTile,
                                   static_cast<i8>(s.nextStepSubElement), nullptr, nullptr,
                                   nullptr);
    if (t > 0 || stalled) {
      // The remembered step is timed again at the present pace, since pace and ground may have
      // changed since it was chosen.
      step = {s.nextStepTile, s.nextStepSubElement, s.nextStepDirection, t > 0 ? t : 5};
    } else {
      s.nextStepTile = kNoTile;
      s.nextStepSubElement = 255;
      s.nextStepDirection = 255;
    }
  }

  if (step.tile == kNoTile) {
    const u8 mover = MoverClass(*team);
    i32 noState = -1;
    const u8 d0 = Map_DirectionToPosition(static_cast<i32>(s.tile), static_cast<i8>(s.subElement),
                                          static_cast<i32>(s.destTile),
                                          static_cast<i8>(s.destSubElement), &noState) & 7;
    u8 left = 0;
    u8 right = 0;
    SOL_CheckStepAround(s.tile, s.subElement, s.destTile, s.destSubElement, d0, &left, &right);
    i32 sense;
    // The side that alone is open sets the way the search turns.
    if (right && !left) sense = 1;
    else if (left && !right) sense = -1;
    else sense = (Rand_Next() & 1) ? 1 : -1;  // drawn only when neither way alone is open
    const bool wayRound = left != right;

    const ElementType* here = ElementAt(s.tile, s.subElement);
    const ElementType* dest = ElementAt(s.destTile, s.destSubElement);
    const bool destBridge = dest && (dest->flags & kBridge);
    Step best;
    // Starts below 0 so that a step with a score of 0 can still be chosen when nothing better is
    // there.
    i32 bestValue = -1;
    i32 sweepState = 1;
    i32 direction = d0;
    for (i32 i = 0; i < 7; ++i) {
      const i32 tries = i + 1;
      if (i > 0) {
        // With one side open and nothing found yet, the search sweeps steadily round that side
        // instead of swinging from side to side.
        if ((best.tile == kNoTile || stalled) && wayRound) {
          direction = Map_NextSweepDirection(direction, &sweepState, sense > 0 ? 1 : 0);
        } else {
          // The fan widens on both sides of the straight line. From direction 0 with sense 1 the
          // order is 0, 1, 7, 2, 6, 3, 5; straight back, 4, is not tried by the fan.
          const i32 k = (i + 1) / 2;
          direction = (d0 + ((i & 1) ? sense : -sense) * k) & 7;
        }
      }
      i32 tile = static_cast<i32>(s.tile);
      u8 sub = s.subElement;
      if (Map_StepPosition(static_cast<i8>(direction), &tile, &sub, 1) != 1) continue;
      const u32 ct = static_cast<u32>(tile);
      if (!stalled &&
          INT_PathStepCost(mover, static_cast<i32>(s.tile), tile, s.subElement, sub) == 0)
        continue;
      const ElementType* element = ElementAt(ct, sub);
      const bool building = element && (element->flags & kBuilding);
      const bool isDest = ct == s.destTile && sub == s.destSubElement;
      i32 t = COM_StepDuration(&s, kind, ct, static_cast<i8>(sub), nullptr, nullptr, nullptr);
      if (direction & 1) t = t * 45 / 64;
      if (building) t /= 2;
      // A duration of 0 means he cannot enter. If that place is his destination and his stance is
      // allowed there, he goes to leg mode 3 and the search ends; otherwise the next direction is
      // tried.
      if (t == 0) {
        if (isDest && StanceAllowed(ct, sub, s.stance)) {
          s.legMode = 3;
          break;
        }
        continue;
      }
      i32 score = COM_PlaceCoverScore(&s, nullptr, s.tile, s.subElement, ct, sub, s.threatMask,
                                      team->avoidMask, 0, 0, 0, 0, 0, 0,
                                      static_cast<i8>(s.stance), 0);
      // The ground is weighed through time and score. On the way to a bridge other ground counts
      // four times as long, mined ground eight times, while staying within sunk ground, going
      // straight ahead and entering a building raise the score.
      if (destBridge && !(element && (element->flags & kBridge))) t *= 4;
      if (element && (element->flags2 & kMined)) t *= 8;
      if (element && here && (element->flags & kSunk) && (here->flags & kSunk)) score *= 4;
      if (i == 0) score *= 2;
      if (building) score *= 2;
      // The more he is suppressed the more the score weighs against time: a suppression of 3
      // multiplies it by 4.
      if (s.suppression > 0) score *= s.suppression + 1;
      // The destination itself wins at once, without comparing its score.
      if (isDest) {
        best = {ct, sub, static_cast<u8>(direction), t};
        break;
      }
      // Cover gained per unit of time. A score of 1200 over a duration of 20 is worth 60, but on
      // mined ground the time becomes 160 and the worth 7.
      const i32 value = score / t;
      // The last two places are barred, which keeps him from walking back and forth between
      // neighbours.
      if (value > bestValue && !IsLastPlace(s, ct, sub)) {
        if (best.tile != kNoTile && tries > 3) break;
        best = {ct, sub, static_cast<u8>(direction), t};
        bestValue = value;
      }
      // Three directions are enough once one is usable; the wider ones serve when the first three
      // gave nothing. Candidates skipped earlier do not reach this test, so the search may run a
      // little longer.
      if (tries >= 3 && best.tile != kNoTile) break;
    }
    if (best.tile == kNoTile) {
      // Counts failed searches, which in time loosens the rules above.
      ++s.routeStall;
    } else {
      s.nextStepTile = best.tile;
      s.nextStepSubElement = best.sub;
      s.nextStepDirection = best.direction;
      step = best;
    }
  }

  bool result = false;
  if (step.tile != kNoTile && step.duration > 0) {
    result = true;
    SoldierAction& leg = s.legAction;
    // Carrying on toward the same place keeps the elapsed time and the sequence, and skips the
    // turn. Treating it as new would start the step over on each call.
    const bool sameStep = IsMoveCode(leg.code) && leg.targetTile == step.tile &&
                          leg.targetSubElement == step.sub;
    // The stance is chosen for the place he is about to enter, not for the one he stands on.
    bool started = SOL_SetStance(&s, SOL_ChooseStance(team, &s, kind, step.tile, step.sub));
    if (!started && !sameStep) started = SOL_StartTurn(&s, step.direction);
    if (!started) {
      const u32 hands = s.handAction.code;
      // A soldier at stance 0 whose hands are busy with his weapon stays where he is during
      // activity 17, so the found step is not started.
      if (s.stance == 0 && team->currentActivity.kind == 17 &&
          (hands == SOL_ACT_FIRE || hands == SOL_ACT_AIM || hands == SOL_ACT_LOAD)) {
        SOL_SetRestAction(&s, 0);
      } else {
        if (!sameStep) {
          ++leg.sequence;
          leg.elapsed = 0;
        }
        leg.code = kind;
        leg.duration = step.duration;
        leg.targetTile = step.tile;
        leg.targetSubElement = step.sub;
        leg.direction = step.direction;
      }
    }
  }
  if (s.legMode == 3 || IsMoveCode(s.legAction.code)) ShiftLastPlaces(s);
  return result;
}

// ===========================================================================
// Stance and turning

u8 SOL_ChooseStance(Team* team, Soldier* soldier, u8 kind, u32 tile, u8 subElement) {
  // The early answers come in order of weight: no soldier or state 33 gives 2, full suppression
  // gives 0, and without a team he keeps the stance he has.
  if (!soldier) return 2;
  Soldier& s = *soldier;
  if (s.state == 33) return 2;
  if (s.suppression == 5) return 0;
  if (!team) return static_cast<u8>(s.stance < 3 ? s.stance : 2);

  const bool danger = team->contactMask != 0 || RegionThreat(*team, tile) > 20;
  // Directions to avoid matter only while the team is exposed at all.
  const bool avoid = team->avoidMask != 0 && team->exposureSum > 0;
  const bool pressed = s.moraleState == 2 || s.suppression >= 3 || (danger && s.legMode == 4);
  const u32 activity = team->currentActivity.kind;
  const bool hiding = activity == 5 || activity == 11;

  i32 threat;
  // The direction to cover against comes from the contacts, then from the directions to avoid, and
  // at last from the enemy's edge, so there is one to measure by even without contact.
  if (team->contactMask) threat = Map_DirectionFromMask(team->contactMask, team->side);
  else if (team->avoidMask) threat = Map_DirectionFromMask(team->avoidMask, team->side);
  else threat = EnemyEdgeDirection(*team);
  i32 bestCover = -1, bestProtection = -1;
  u8 coverStance = 2, protectionStance = 2;
  // Finds the stance with the best cover and the one with the best protection separately. Ties
  // keep the lower stance number, and both stay 2 when no stance is allowed here.
  for (u8 st = 0; st < 3; ++st) {
    if (!StanceAllowed(tile, subElement, st)) continue;
    i32 cover = 0, protection = 0;
    Map_CoverAtPosition(static_cast<i32>(tile), subElement, static_cast<i8>(st),
                        static_cast<i8>(threat), team->side, &cover, &protection);
    if (cover > bestCover) bestCover = cover, coverStance = st;
    if (protection > bestProtection) bestProtection = protection, protectionStance = st;
  }

  u8 stance;
  if (s.legMode == 2) {
    // On the route without danger or mines the team's goal sets the style: 1 gives stance 1, 2
    // gives stance 0 and 0 gives stance 2. Hiding activities take the best cover instead.
    if (!danger && !(Flags2(tile, subElement) & kMined)) {
      if (hiding) {
        stance = coverStance;
      } else {
        const i8 style = COM_GoalMoveStyle(team);
        stance = style == 1 ? 1 : style == 2 ? 0 : 2;
      }
    } else {
      // In danger or on mined ground a runner keeps stance 1 and any slower mover goes to 0.
      stance = kind == kRun ? 1 : 0;
    }
  } else if (pressed) {
    stance = protectionStance;
  } else if (danger || avoid) {
    if (kind == kRun) {
      stance = 1;
    } else {
      stance = protectionStance;
      if (stance == 0) {
        stance = 0;
        // Stance 0 is raised to 1 in three cases: an enemy closer than 10, a sunk trench he
        // already occupies, or a wall of height 2 or more one step toward the threat.
        const bool foxhole = IsAt(s, tile, subElement) && (Flags(tile, subElement) & kSunk) &&
                             (Flags2(tile, subElement) & kTrench);
        bool wall = false;
        if (threat >= 0 && threat <= 7) {
          i32 t = static_cast<i32>(tile);
          u8 e = subElement;
          if (Map_StepPosition(static_cast<i8>(threat), &t, &e, 1) == 1) {
            const ElementType* w = ElementAt(static_cast<u32>(t), e);
            wall = w && (w->flags & kWall) && w->height >= 2;
          }
        }
        if (s.nearEnemyDistance < 10 || foxhole || wall) stance = 1;
      }
    }
  } else {
    stance = hiding ? coverStance : 1;
  }

  const u32 hands = s.handAction.code;
  // Aiming or firing overrides the choice with stance 1 for slot 0 or a weapon with flag 4.
  // Mounted teams and pressed soldiers keep what was chosen above.
  if (!IsMounted(*team) && !pressed && (hands == SOL_ACT_AIM || hands == SOL_ACT_FIRE)) {
    const WeaponItem* item = s.target.slot < 5 ? ItemInSlot(s, s.target.slot) : nullptr;
    const WeaponType* weapon = item ? WeaponTypeOf(*item) : nullptr;
    if (s.target.slot == 0 || (weapon && (weapon->flags & 4))) stance = 1;
  }

  if (!StanceAllowed(tile, subElement, stance)) {
    // The substitutes for each stance, nearest first: a barred 0 tries 1 and then 2. When neither
    // is allowed the barred stance is returned as it is, so callers may still get one.
    static const u8 kNearest[3][2] = {{1, 2}, {0, 2}, {1, 0}};
    for (const u8 other : kNearest[stance])
      if (StanceAllowed(tile, subElement, other)) return other;
  }
  return stance;
}

u8 SOL_PickWatchDirection(Team* team, u8 facing, u8 mask) {
  // A facing already in the mask is kept, which spares a needless turn and any random draw.
  if (facing <= 7 && (mask & (1u << facing))) return facing;
  if (!team) return facing;
  const TeamContactEntry* entry = nullptr;
  // The first contact wins over the mask: its direction is returned even when the mask lacks it.
  if (FirstContact(*team, &entry) && entry && entry->direction <= 7) return entry->direction;
  const u8 edge = EnemyEdgeDirection(*team);
  if (mask & (1u << edge)) return edge;
  if (mask == 0) return facing;
  // The way round is a coin toss.
  const u8 clockwise = static_cast<u8>(Rand_Next() & 1);
  i32 direction = edge;
  i32 state = 1;
  // The sweep carries a state besides the direction, so sixteen calls are allowed for eight
  // directions before the old facing is kept.
  for (i32 i = 0; i < 16; ++i) {
    direction = Map_NextSweepDirection(direction, &state, clockwise);
    if (mask & (1u << (direction & 7))) return static_cast<u8>(direction & 7);
  }
  return facing;
}

bool SOL_StartTurn(Soldier* soldier, u8 direction) {
  if (!soldier) return false;
  Soldier& s = *soldier;
  Team* team = TeamOf(s);
  u8 target = direction;
  // 255 lets the soldier choose for himself. Busy hands decide, so he faces what they work on;
  // idle hands turn him toward contacts, then toward what he avoids unless the order is 12 or 5,
  // then the way the team faces.
  if (direction == 255) {
    if (s.handAction.code == SOL_ACT_REST || s.handAction.code == 0) {
      if (team && team->contactMask)
        target = SOL_PickWatchDirection(team, s.facing, team->contactMask);
      else if (team && s.avoidMask && team->givenOrder.kind != 12 && team->givenOrder.kind != 5)
        target = SOL_PickWatchDirection(team, s.facing, s.avoidMask);
      else
        target = team ? static_cast<u8>(team->facing & 7) : s.facing;
    } else {
      target = s.handAction.direction;
    }
  }
  // False covers both an unusable facing and one already right, and callers take it as leave to do
  // something else.
  if (target > 7 || s.facing > 7 || target == s.facing) return false;
  // The soldier keeps no half-step of his facing: he turns by whole directions.
  u8 next = s.facing;
  i32 nextState = -1;
  // The action turns him to the next direction handed back here, not to the target at once; a wide
  // turn needs further calls.
  const u16 steps = Map_SweepStepsBetween(s.facing, -1, target, -1, &next, &nextState);
  SoldierAction& leg = s.legAction;
  // The same turn already under way is left running, and false is returned because nothing new was
  // started.
  if (leg.code == SOL_ACT_TURN && leg.direction == next) return false;
  leg.code = SOL_ACT_TURN;
  leg.elapsed = 0;
  // A turn at stance 0 takes 5 however small it is. Otherwise one step or less costs nothing and a
  // wider turn 3.
  leg.duration = s.stance == 0 ? 5 : steps <= 1 ? 0 : 3;
  leg.targetTile = s.tile;
  leg.targetSubElement = s.subElement;
  leg.direction = next;
  ++leg.sequence;
  return true;
}

// ===========================================================================
// The near enemy

bool SOL_CheckNearEnemy(Soldier* soldier) {
  if (!soldier) return false;
  Soldier& s = *soldier;
  // 200 stands for no enemy near. It must be set before the early exits, since the stance and
  // cover code read this distance afterwards.
  s.nearEnemyDistance = 200;
  auto clear = [&] {
    // Forgets the noted enemy but leaves the distance alone. It returns false so that the exits
    // can end with it.
    s.nearEnemySoldier = 0xFFFF;
    s.nearEnemyPlayer = -1;
    s.nearEnemyVehicle = 255;
    s.nearEnemyVehiclePlayer = -1;
    s.inContact = 0;
    return false;
  };
  Team* team = TeamOf(s);
  if (!team || !CanAct(&s)) return clear();
  const TeamContactEntry* entry = nullptr;
  Team* enemy = FirstContact(*team, &entry);
  // A contact value of 30 or more is too weak to act on, and the soldier is cleared.
  if (!enemy || !entry || entry->value >= 30) return clear();

  // Measured from the team's goal to the enemy, not from the soldier. The vehicle tests below
  // depend on this distance.
  const i16 d = Map_PositionDistance(static_cast<i32>(team->goalTile),
                                     static_cast<i8>(team->goalSubElement),
                                     static_cast<i32>(enemy->tile),
                                     static_cast<i8>(enemy->subElement), 0);
  auto noteVehicle = [&] {
    s.nearEnemyVehicle = enemy->vehicle;
    s.nearEnemyVehiclePlayer = static_cast<i8>(enemy->player);
    s.inContact = 1;
    return true;
  };
  Soldier* near = nullptr;
  if (IsVehicleTeam(*enemy)) {
    const bool charges = s.reserveAmmo[3][1] > 0 || s.reserveAmmo[3][4] >= 1;
    const i32 kind = Kind(*team);
    // A soldier with charges goes for a vehicle only when it lies 7 to 15 from the goal and his
    // team is not of kind 5 or 10.
    if (charges && kind != 5 && kind != 10 && d >= 7 && d <= 15) {
      // The dice are thrown only for a soldier below Heroic.
      const bool bold = s.moraleState >= 5 || COM_RollDice512() < s.moraleValue;
      const Vehicle* vehicle = VehicleOf(*enemy);
      const i32 hull = vehicle ? Map_FacingToDirection(vehicle->hullFacing) : -1;
      if (bold && vehicle && hull != entry->direction) {
        // A fixed 8 rather than the real distance. It is below the limit of 10 used elsewhere, so
        // he runs and does not stay at stance 0.
        s.nearEnemyDistance = 8;
        const i16 far = Map_PositionDistance(static_cast<i32>(s.tile), static_cast<i8>(s.subElement),
                                             static_cast<i32>(vehicle->tile),
                                             static_cast<i8>(vehicle->subElement), 0);
        // He heads for the middle of the line to the vehicle, not for the vehicle itself.
        i32 tile = static_cast<i32>(s.tile);
        u8 sub = s.subElement;
        Map_PointAlongLine(static_cast<i32>(s.tile), static_cast<i8>(s.subElement),
                           static_cast<i32>(vehicle->tile), static_cast<i8>(vehicle->subElement),
                           static_cast<i16>(far / 2), &tile, &sub);
        s.destTile = static_cast<u32>(tile);
        s.destSubElement = sub;
        return noteVehicle();
      }
    }
    // Tests whether going up to 8 nearer would make the team's fire count, but not closer than 8:
    // a goal distance of 20 tries 12, and 10 tries 8. He moves only if fire from the goal has no
    // effect and this enemy is the ordered target.
    const i32 nearRange = d - 8 > 8 ? d - 8 : 8;
    if (TAI_FireEffectOn(team, nullptr, enemy, nearRange, 1, 255, 0, nullptr, -1) > 0 &&
        TAI_FireEffectOn(team, nullptr, enemy, d, 1, 255, 0, nullptr, -1) <= 0 &&
        COM_StoredTargetTeam(team->givenOrder) == enemy) {
      s.nearEnemyDistance = 8;
      const Vehicle* vehicle = VehicleOf(*enemy);
      const u32 vt = vehicle ? vehicle->tile : enemy->tile;
      const u8 vs = vehicle ? vehicle->subElement : enemy->subElement;
      const i16 far = Map_PositionDistance(static_cast<i32>(s.tile), static_cast<i8>(s.subElement),
                                           static_cast<i32>(vt), static_cast<i8>(vs), 0);
      i32 tile = static_cast<i32>(s.tile);
      u8 sub = s.subElement;
      // He goes at most 8 along the line, or the whole way when the vehicle is closer than that.
      Map_PointAlongLine(static_cast<i32>(s.tile), static_cast<i8>(s.subElement),
                         static_cast<i32>(vt), static_cast<i8>(vs),
                         static_cast<i16>(far < 8 ? far : 8), &tile, &sub);
      s.destTile = static_cast<u32>(tile);
      s.destSubElement = sub;
      return noteVehicle();
    }
  } else {
    for (i32 k = 0; k < kTeamMemberSlots; ++k) {
      Soldier* m = MemberAt(*enemy, k);
      // Only members who can act are considered. The start value of 200 makes anyone closer than
      // that the first candidate, and ties keep the earlier slot.
      if (!m || !CanAct(m)) continue;
      const i16 dm = Map_PositionDistance(static_cast<i32>(s.tile), static_cast<i8>(s.subElement),
                                          static_cast<i32>(m->tile),
                                          static_cast<i8>(m->subElement), 0);
      if (dm < s.nearEnemyDistance) {
        s.nearEnemyDistance = dm;
        near = m;
      }
    }
  }
  // Also ends the vehicle case, where no soldier is picked when neither approach applied.
  if (s.nearEnemyDistance >= 9 || !near) return clear();

  if (s.moraleState >= 4) {
    const bool inBuilding = Flags(s.tile, s.subElement) & kBuilding;
    const bool enemyInBuilding = Flags(near->tile, near->subElement) & kBuilding;
    const bool moving = s.legMode == 2 || s.legMode == 4;
    bool readyGun = false;
    if (s.target.slot < 5) {
      const WeaponItem* item = ItemInSlot(s, s.target.slot);
      const WeaponType* weapon = item ? WeaponTypeOf(*item) : nullptr;
      readyGun = weapon && item->loadedAmmo >= 0 && !(weapon->flags & 2);
    }
    // He holds his place when he is in a building and the enemy is not, or when he stands still
    // with a loaded weapon and more than 5 between them. The distance stays as measured, so other
    // code still knows the enemy is close.
    if ((inBuilding && !enemyInBuilding) || (s.nearEnemyDistance > 5 && !moving && readyGun)) {
      s.inContact = 0;
      return false;
    }
    // From here his destination is the enemy's own place, which overwrites any route or cover he
    // was heading for.
    s.destTile = near->tile;
    s.destSubElement = near->subElement;
    s.nearEnemySoldier = static_cast<u16>(near->index);
    s.nearEnemyPlayer = static_cast<i8>(near->player);
    s.inContact = 1;
    return true;
  }
  // Morale below 4 does not close in. Such a soldier surrenders, provided the enemy team is active
  // and its reaction level below 2, and his team's totals are counted again.
  if (IsActive(*enemy) && ReactionLevel(*enemy) < 2) {
    SOL_Surrender(&s, static_cast<i8>(enemy->player), enemy->index, 0);
    TAI_UpdateTeamTotals(team);
  }
  s.inContact = 0;
  return false;
}

// ===========================================================================
// The route, cover and flight

namespace {

TeamTarget TargetOf(const Team* team) {
  // No team becomes slot 0xFFFF and player 255, the marks for no target.
  if (!team) return {0xFFFF, 255};
  return {static_cast<u16>(team->index), team->player};
}

// The soldier's own target team when it is active.
Team* SoldierTargetTeam(const Soldier& s) {
  // The player is checked against both the sides in play and the table size before it is used as
  // an index.
  if (s.target.targetTeam == 0xFFFF || s.target.targetPlayer >= g_numSides ||
      s.target.targetPlayer >= kMaxPlayers)
    return nullptr;
  Team* t = TeamAt(s.target.targetPlayer, s.target.targetTeam);
  return t && s.target.targetTeam < g_teamCount[s.target.targetPlayer] && IsActive(*t) ? t
                                                                                        : nullptr;
}

void SetDestination(Soldier& s, u32 tile, u8 sub) {
  // The comparison must come before the new place is stored. A changed destination resets the
  // distance to 999, so the old one is not taken for progress toward the new.
  if (s.destTile != tile || s.destSubElement != sub) s.destDistance = 999;
  s.destTile = tile;
  s.destSubElement = sub;
}

bool NearRouteEnd(const Team& team, const Soldier& s) {
  // True on the last leg as well as past it: with a route count of 4 it starts at waypoint 3.
  // Without a route any index from 0 up counts.
  return s.waypointIndex >= team.routeCount - 1;
}

i16 DistanceTo(const Soldier& s, u32 tile, u8 sub) {
  return Map_PositionDistance(static_cast<i32>(s.tile), static_cast<i8>(s.subElement),
                              static_cast<i32>(tile), static_cast<i8>(sub), 0);
}

}  // namespace

void SOL_FollowTeamRoute(Team* team, Soldier* soldier) {
  if (!team || !soldier) return;
  Soldier& s = *soldier;
  // The route count may equal the size of the array, so the last usable index is held one below
  // it.
  const i16 last = team->routeCount < kTeamRouteWaypoints ? team->routeCount
                                                         : static_cast<i16>(kTeamRouteWaypoints - 1);
  if (last >= 1 && s.waypointIndex >= 0 && s.waypointIndex <= last) {
    const Waypoint& here = team->route[s.waypointIndex];
    const i16 d = DistanceTo(s, here.tile, here.subElement);
    // The first waypoint counts as reached from 6 away, the others from 3.
    bool advance = d <= (s.waypointIndex == 0 ? 6 : 3);
    // He may also cut the corner when the next waypoint is already nearer and can be entered from
    // here. A flagged waypoint does not allow this and has to be reached.
    if (!advance && s.waypointIndex < last && !here.flag) {
      const Waypoint& next = team->route[s.waypointIndex + 1];
      advance = DistanceTo(s, next.tile, next.subElement) < d &&
                INT_PathStepCost(MoverClass(*team), static_cast<i32>(s.tile),
                                 static_cast<i32>(next.tile), s.subElement, next.subElement) > 0;
    }
    if (advance) ++s.waypointIndex;
  }
  // Waypoint 0 is not walked to. An index outside 1 to last sends him to the goal, and he rejoins
  // the route one past the team's own index, held to the route count: at team index 2 of 5 he gets
  // 3.
  if (s.waypointIndex >= 1 && s.waypointIndex <= last) {
    const Waypoint& w = team->route[s.waypointIndex];
    SetDestination(s, w.tile, w.subElement);
  } else {
    SetDestination(s, team->goalTile, team->goalSubElement);
    const i32 next = team->routeIndex + 1;
    s.waypointIndex = static_cast<i16>(next < team->routeCount ? next : team->routeCount);
  }
}

bool SOL_SeekCover(Soldier* soldier, u8 kind, u8 flagA, u8 flagB, Team* threatTeam,
                   u32 threatTile) {
  if (!soldier) return false;
  Soldier& s = *soldier;
  Team* team = TeamOf(s);
  if (!team) return false;

  // The threat is looked for in order: the team passed in, the first contact, then the soldier's
  // own target. Without one, and with no threat tile apart from his own, both flags are dropped
  // because there is nothing to hide from.
  Team* threat = threatTeam && IsActive(*threatTeam) ? threatTeam : nullptr;
  if (!threat) {
    Team* first = FirstContact(*team, nullptr);
    if (first && first->status < 2) threat = first;
  }
  if (!threat) threat = SoldierTargetTeam(s);
  if (!threat && (threatTile == kNoTile || threatTile == s.tile)) flagA = flagB = 0;

  Soldier* holder = team->weaponHolder != 0xFFFF ? SoldierAt(team->player, team->weaponHolder)
                                                 : nullptr;
  // The assistant of the weapon holder goes to him instead of seeking cover alone, as long as his
  // morale is 4 or more.
  if (holder && holder != &s && team->assistant == s.index && s.moraleState >= 4)
    return SOL_MoveToCoverNear(team, holder, &s);

  // In contact there is no cover search: the destination was already set by the near-enemy check,
  // and he runs for it.
  if (s.inContact) return SOL_MoveStep(&s, kRun);
  const TeamTarget target = TargetOf(threat);
  s.threatMask = COM_ThreatDirections(team, &target, 0);
  // Goes in as his own place and comes back as the best one found. It becomes the destination only
  // for a score above 0, so a failed search leaves him on his old way.
  u32 place = s.tile;
  u8 placeSub = s.subElement;
  const bool isHolder = team->weaponHolder == static_cast<u16>(s.index);
  s.destValue = COM_ScorePosition(team, &s, nullptr, &place, &placeSub, s.destTile,
                                  s.destSubElement, flagA, flagB, isHolder ? 0 : s.attrE, threat,
                                  threatTile, 0, 0, 0);
  if (s.destValue > 0) SetDestination(s, place, placeSub);
  const u8 stepKind = s.nearEnemyDistance < 10 ? kRun : kind;
  // The mode changes to cover only at the end of the route; earlier he still counts as marching.
  // It is set before the step because the stance choice reads it.
  if (!IsAt(s, s.destTile, s.destSubElement) && NearRouteEnd(*team, s)) s.legMode = 4;
  return SOL_MoveStep(&s, stepKind);
}

bool SOL_MoveToCoverNear(Team* team, Soldier* holder, Soldier* member) {
  if (!team || !holder || !member) return false;
  Soldier& m = *member;
  // The member copies the holder's pace so that they stay together, and activity 18 makes him run
  // in any case.
  u8 kind = kMove;
  if (holder->legAction.code == kRun || team->currentActivity.kind == 18) kind = kRun;
  else if (holder->legAction.code == kSneak) kind = kSneak;

  // While the holder marches, the member shares his destination and mode and no cover is scored.
  if (holder->legMode == 2) {
    SetDestination(m, holder->destTile, holder->destSubElement);
    m.legMode = 2;
  } else if (holder->state != 34) {
    Team* threat = holder->target.targetTeam != 0xFFFF ? SoldierTargetTeam(*holder) : nullptr;
    const TeamTarget target = TargetOf(threat);
    m.threatMask = COM_ThreatDirections(team, &target, 0);
    // An assistant already within 3 of the holder and in or on the way to cover is left alone,
    // which saves him from changing places on each call.
    const bool settled = DistanceTo(m, holder->tile, holder->subElement) <= 3 &&
                         (m.legMode == 4 || m.legMode == 5);
    if (team->assistant == m.index && !settled) {
      u32 place = m.tile;
      u8 placeSub = m.subElement;
      i32 score = COM_ScorePosition(team, &m, nullptr, &place, &placeSub, holder->tile,
                                    holder->subElement, 0, 0, m.attrE, threat, kNoTile, 0, 0, 1);
      // The first search sets the last argument and this one clears it, as a second try when
      // nothing scored above 0. If both fail he keeps his old destination but still goes to mode
      // 4.
      if (score <= 0)
        score = COM_ScorePosition(team, &m, nullptr, &place, &placeSub, holder->tile,
                                  holder->subElement, 0, 0, m.attrE, threat, kNoTile, 0, 0, 0);
      m.legMode = 4;
      if (score > 0) {
        m.destValue = score;
        SetDestination(m, place, placeSub);
      }
    }
  } else {
    SetDestination(m, holder->destTile, holder->destSubElement);
  }
  return SOL_MoveStep(&m, kind);
}

void SOL_Flee(Soldier* soldier) {
  if (!soldier) return;
  Soldier& s = *soldier;
  Team* team = TeamOf(s);
  if (!team) return;
  // A man fleeing from a team of two or more gets a team of his own, so that his flight does not
  // drag the others along. The route mark is cleared on it, so a route is planned for him alone.
  if (team->memberCount >= 2 && team->currentActivity.kind != 3) {
    // Without a free team slot he flees within his own team.
    if (Team* split = TAI_DetachSoldier(team, &s)) {
      split->stressWord &= ~(1u << 7);
      team = split;
    }
  }
  if (team->aiUnit) INT_ReportOrderResult(team, 5);
  // Bit 7 marks that the flight route was planned. It is planned once, and later calls just follow
  // it.
  if (!(team->stressWord & (1u << 7)) && g_battle) {
    const i32 own = team->side == 0 ? 0 : 1;
    const i32 other = 1 - own;
    // Midway between the first value of his own zone and the second of the other side's: 10 and 90
    // give 50. The tile is then y times the map width plus x, so x 50 and y 20 on a map 100 wide
    // is tile 2050.
    const i32 x = g_battle->zoneX[own][0] + (g_battle->zoneX[other][1] - g_battle->zoneX[own][0]) / 2;
    const i32 y = g_battle->zoneY[own][0] + (g_battle->zoneY[other][1] - g_battle->zoneY[own][0]) / 2;
    if (x >= 0 && y >= 0 && x < g_mapWidth && y < g_mapHeight)
      COM_PlanTeamRoute(team, static_cast<u32>(y * g_mapWidth + x));
    team->stressWord |= 1u << 7;
  }
  if (s.waypointIndex >= 0 && s.waypointIndex < kTeamRouteWaypoints &&
      s.waypointIndex <= team->routeCount && team->route[s.waypointIndex].tile != kNoTile)
    SetDestination(s, team->route[s.waypointIndex].tile, 5);

  if (s.legMode == 2) {
    Team* parent = team->parentTeam >= 0 ? TeamAt(team->player, team->parentTeam) : nullptr;
    // The load is tested again before each slot, so he stops dropping as soon as three times his
    // encumbrance no longer exceeds attrP. This needs leg mode 2 from before the call, since the
    // mode is set further down.
    for (i8 slot = 0; slot < 4 && s.encumbrance * 3 > s.attrP; ++slot) {
      WeaponItem* item = ItemAt(s.weaponSlots[slot]);
      if (!item) continue;
      SOL_DropWeapon(&s, item, slot, 0);
      // Losing slot 0 leaves a weapon behind, so the team he came from shares out its weapons
      // again.
      if (slot == 0 && parent) TAI_RedistributeWeapons(parent);
      if (s.state != 33) SOL_SetRestAction(&s, 1);
    }
  }

  const TeamContactEntry* entry = nullptr;
  const bool fleeing = team->currentActivity.kind == 3 || ReactionLevel(*team) >= 2;
  // He gives up only when the contact is close in value and he flees or his team's reaction level
  // is 2 or more. State 33 ends the outer loop, so he surrenders to one player.
  if (s.state != 33 && fleeing && FirstContact(*team, &entry) && entry && entry->value < 20) {
    for (i32 p = 0; p < g_numSides && p < kMaxPlayers && s.state != 33; ++p) {
      if (INT_PlayerToSide(static_cast<i8>(p)) == team->side || !g_teams[p]) continue;
      for (i32 t = 0; t < g_teamCount[p]; ++t) {
        Team* enemy = TeamAt(static_cast<u8>(p), t);
        // The captor must be able to take him: on the map, active, with a reaction level below 2
        // and within 15.
        if (!enemy || !OnMap(*enemy) || !IsActive(*enemy) || ReactionLevel(*enemy) >= 2) continue;
        if (DistanceTo(s, enemy->tile, enemy->subElement) > 15) continue;
        SOL_Surrender(&s, static_cast<i8>(p), static_cast<i16>(t), 0);
        break;
      }
    }
  }
  if (s.state == 33) return;
  // In flight a waypoint counts as reached from 6 away, wider than on an ordinary march.
  if (DistanceTo(s, s.destTile, s.destSubElement) <= 6 && s.waypointIndex < team->routeCount)
    ++s.waypointIndex;
  // Mode and suppression are set before the step because the stance choice reads both. A
  // suppression of 5 would put him at stance 0 there.
  s.legMode = 2;
  s.suppression = 1;
  SOL_MoveStep(&s, kRun);
}

// ===========================================================================
// Moving with the team and the leg choice

namespace {

// The flanking arcs turn by the low byte of the activity's target slot.
u8 ArcTurn(const Team& team) { return static_cast<u8>(team.currentActivity.targetTeam & 0xFF); }

bool InMask(u8 mask, u8 direction) { return direction <= 7 && (mask & (1u << direction)); }

u8 DirectionBetween(u32 tileA, u8 subA, u32 tileB, u8 subB) {
  i32 noState = -1;
  return Map_DirectionToPosition(static_cast<i32>(tileA), static_cast<i8>(subA),
                                 static_cast<i32>(tileB), static_cast<i8>(subB), &noState);
}

void StopFlanking(Team& team, Soldier& s) {
  // The team counts its flankers, so the mark and the count have to change together; the test
  // keeps the count from going below 0.
  if (team.flankers > 0) --team.flankers;
  s.flankFlag = 0;
}

bool NearGoal(Team& team, Soldier& s) { return COM_IsNearTeamGoal(&team, &s, s.tile, s.subElement); }

bool FollowRouteAndStep(Team& team, Soldier& s, u8 kind) {
  SOL_FollowTeamRoute(&team, &s);
  s.legMode = 2;
  return SOL_MoveStep(&s, kind);
}

}  // namespace

bool SOL_MoveWithTeam(Soldier* soldier, u8 kind, u8 flagA, u8 flagB, u8 threatPlayer,
                      u16 threatTeam, u32 threatTile) {
  if (!soldier) return false;
  Soldier& s = *soldier;
  Team* teamPtr = TeamOf(s);
  if (!teamPtr) return false;
  Team& team = *teamPtr;
  // The threat comes from an order or an activity: a player or slot outside the tables
  // is none.
  Team* threat = nullptr;
  if (threatTeam != 0xFFFF && threatPlayer < g_numSides && threatPlayer < kMaxPlayers &&
      threatTeam < g_teamCount[threatPlayer])
    threat = TeamAt(threatPlayer, threatTeam);

  Soldier* holder = team.weaponHolder != 0xFFFF ? SoldierAt(team.player, team.weaponHolder)
                                                : nullptr;
  // Once the holder is past the route's end, the assistant goes to cover near him. If that finds
  // no step he carries on with the ordinary choice below.
  if (holder && holder != &s && team.assistant == s.index && s.moraleState >= 4 &&
      holder->waypointIndex >= team.routeCount && SOL_MoveToCoverNear(&team, holder, &s))
    return true;

  const u32 activity = team.currentActivity.kind;
  // Fewer than half the members may be flanking for the flank code to run. In a team of 5 the
  // limit is 2, and once it is reached a flanker who comes through here gives up his mark.
  if (team.flankers < team.memberCount / 2) {
    const i16 fromTeam = DistanceTo(s, team.tile, team.subElement);
    if (s.flankFlag == 1) {
      // A flanker turns back when he is 9 or more from the team and the way to it lies in the wide
      // arc, five of the eight directions, during activity 14 or 18.
      const bool turnsBack =
          (activity == 14 || activity == 18) && fromTeam >= 9 &&
          InMask(COM_RotateDirectionMask(0xC7, ArcTurn(team)),
                 DirectionBetween(s.tile, s.subElement, team.tile, team.subElement));
      if (turnsBack) {
        StopFlanking(team, s);
      } else if (DistanceTo(s, team.goalTile, team.goalSubElement) >= 13 && !NearGoal(team, s)) {
        if (s.legMode == 4) return SOL_MoveStep(&s, kind);
      } else {
        StopFlanking(team, s);
      }
    } else if (s.legMode == 2 && s.state != 2) {
      // The dice come after his own tests and before the team's.
      const i32 dice = COM_RollDice512();
      // Joining needs luck against attrE, a distance of 5 or more from the team, activity 14 and a
      // place in the narrow arc of three directions. An attrE of 256 passes the dice about half
      // the time.
      if (dice <= s.attrE && fromTeam >= 5 && activity == 14 &&
          InMask(COM_RotateDirectionMask(0x83, ArcTurn(team)),
                 DirectionBetween(team.tile, team.subElement, s.tile, s.subElement))) {
        // His own place becomes the destination first, so the cover search starts from where he
        // stands and not from the route.
        SetDestination(s, s.tile, s.subElement);
        s.flankFlag = 1;
        ++team.flankers;
        s.legMode = 4;
        return SOL_SeekCover(&s, kind, flagA, flagB, threat, threatTile);
      }
    }
  } else if (s.flankFlag == 1) {
    StopFlanking(team, s);
  }

  if (s.legMode == 4) {
    // The call is read as free when it returns 0.
    const bool destFree = Map_IsPositionFree(static_cast<i32>(s.destTile),
                                             static_cast<i8>(s.destSubElement),
                                             static_cast<i32>(s.tile),
                                             static_cast<i8>(s.subElement), 0) == 0;
    if (!destFree || s.inContact) return SOL_SeekCover(&s, kind, flagA, flagB, threat, threatTile);
    // In cover mode a taken place, an enemy in contact or a contact value below 30 calls for a new
    // cover search; otherwise he goes on to the goal or the route.
    if (FirstContactValue(team) < 30) return SOL_SeekCover(&s, kind, flagA, flagB, threat, threatTile);
    if (NearRouteEnd(team, s) && NearGoal(team, s)) {
      const i16 last = team.routeCount;
      // At the goal, a flagged last waypoint has its index moved past the end, so the route no
      // longer holds him there.
      if (last >= 0 && last < kTeamRouteWaypoints && team.route[last].flag &&
          s.waypointIndex <= last)
        ++s.waypointIndex;
      return SOL_MoveStep(&s, kind);
    }
    return FollowRouteAndStep(team, s, kind);
  }
  if (s.legMode == 5) {
    if (s.inContact) return SOL_SeekCover(&s, kind, flagA, flagB, threat, threatTile);
    if (NearRouteEnd(team, s) && NearGoal(team, s)) {
      // Arrived and near the goal, he takes his own place as destination, so the step sees him as
      // arrived and only stance and facing can change.
      SetDestination(s, s.tile, s.subElement);
      return SOL_MoveStep(&s, kind);
    }
    return FollowRouteAndStep(team, s, kind);
  }
  const bool routeGoesOn = s.waypointIndex < team.routeCount;
  // The ordinary march: on while the route continues or the goal is still far, unless an enemy is
  // in contact. Otherwise he looks for cover around the goal.
  if ((routeGoesOn || !NearGoal(team, s)) && !s.inContact) return FollowRouteAndStep(team, s, kind);
  SetDestination(s, team.goalTile, team.goalSubElement);
  return SOL_SeekCover(&s, kind, flagA, flagB, threat, threatTile);
}

bool SOL_ChooseLegAction(Soldier* soldier) {
  if (!soldier) return false;
  Soldier& s = *soldier;
  Team* teamPtr = TeamOf(s);
  if (!teamPtr) return false;
  Team& team = *teamPtr;

  const u32 hands = s.handAction.code;
  const bool reloading = hands == SOL_ACT_RELOAD;
  // Busy hands hold the legs to a change of stance. Aiming does so with any weapon, firing and
  // loading unless the weapon has flag 1.
  if (hands == SOL_ACT_AIM || hands == SOL_ACT_FIRE || hands == SOL_ACT_LOAD) {
    const WeaponItem* item = s.target.slot < 5 ? ItemInSlot(s, s.target.slot) : nullptr;
    const WeaponType* weapon = item ? WeaponTypeOf(*item) : nullptr;
    if (hands == SOL_ACT_AIM || !weapon || !(weapon->flags & 1))
      return SOL_SetStance(&s, SOL_ChooseStance(&team, &s, 1, s.tile, s.subElement));
  }

  // A man split off alone, and not in flight, follows the team he came from. A new route is
  // planned when that team has moved, when there is no route, or after more than two stalls;
  // orders 11 and 5 are followed with 11, others with 18.
  if (team.status == 1 && team.memberCount == 1 && team.parentTeam >= 0 &&
      !(team.stressWord & (1u << 7))) {
    Team* followed = TeamAt(team.player, team.parentTeam);
    if (followed && IsActive(*followed) &&
        !(team.goalTile == followed->tile && team.routeCount > 0 && s.routeStall <= 2)) {
      COM_PlanTeamRoute(&team, followed->tile);
      const u32 order = followed->givenOrder.kind == 11 || followed->givenOrder.kind == 5 ? 11 : 18;
      TAI_SetTeamOrder(&team, order, followed->tile, followed->subElement, nullptr, 1, 0);
      INT_SetAiUnitStatus(followed, 1);
    }
  }

  const TeamOrder& act = team.currentActivity;
  bool result = false;
  switch (act.kind) {
    case 1:
      SetDestination(s, s.tile, s.subElement);
      s.legMode = 1;
      result = SOL_MoveWithTeam(&s, kMove, 0, 1, 255, 0xFFFF, kNoTile);
      // Activity 1 reports success even when no step was found, having put the legs to rest.
      if (!result) {
        SOL_SetRestAction(&s, 0);
        result = true;
      }
      break;
    // Activity 2 starts no leg action and returns false unless something earlier returned, leaving
    // the soldier in mode 1.
    case 2:
      SetDestination(s, s.tile, s.subElement);
      s.legMode = 1;
      break;
    case 3:
    case 20:
      SOL_Flee(&s);
      result = true;
      break;
    case 4: case 5: case 6: case 7: case 8: case 11: case 12: case 14: case 15: case 16:
    case 17: case 18: case 19: {
      const u32 k = act.kind;
      const u8 flagB = k == 4 || k == 11 || (k == 5 && ReactionLevel(team) > 1) ? 1 : 0;
      const u8 flagA = k == 7 || k == 8 || k == 17 || k == 19 ? 1 : 0;
      u8 kind;
      // The first matching rule wins: careful activities sneak, then an unexposed team of kind 4
      // outside activity 18, then 18 runs. After that contact means a sneak, and without it the
      // reaction level picks a move or a run.
      if (k == 11 || k == 5 || k == 12) kind = kSneak;
      else if (Kind(team) == 4 && team.exposure == 0 && k != 18) kind = kSneak;
      else if (k == 18) kind = kRun;
      else if (team.contactMask) kind = kSneak;
      else kind = ReactionLevel(team) <= 1 ? kMove : kRun;
      // Must be read before the move, which changes the mode.
      const bool wasInCover = s.legMode == 5;
      result = SOL_MoveWithTeam(&s, kind, flagA, flagB, act.targetPlayer, act.targetTeam, act.tile);
      if (wasInCover && s.legMode == 2 && k != 18) {
        // Leaving cover outside a Run is the one time these dice are thrown.
        if (COM_RollDice512() < s.attrE) {
          // Spreads out the start so that the men do not all rise together: slot 3 waits 12, and
          // in a team of 6 the leader waits 24 more on top of his own share.
          i32 delay = 4 * s.teamSlot;
          if (team.leaderMember == static_cast<u16>(s.index)) delay += 4 * team.memberCount;
          s.legAction.duration += delay;
        }
      }
      break;
    }
    // An activity outside the list above runs with the team, without a threat and with both flags
    // off.
    default:
      result = SOL_MoveWithTeam(&s, kRun, 0, 0, 255, 0xFFFF, kNoTile);
      break;
  }

  // A reload goes on only with legs that rest, dig or change stance. If this call set him walking
  // or turning, the hands are put to rest.
  const u32 legs = s.legAction.code;
  if (reloading && s.handAction.code == SOL_ACT_RELOAD && legs != SOL_ACT_REST &&
      legs != SOL_ACT_PRONE && legs != SOL_ACT_CROUCH && legs != SOL_ACT_STAND &&
      legs != SOL_ACT_DIG)
    SOL_SetRestAction(&s, 1);
  return result;
}
