// What a team sees and what its fire does: sight lines from its members, the effect of
// its weapons on another team, its firepower grades, the weapons behind the order
// buttons, its nearest threat and its exposure toward the enemy. Nothing here allocates.
#include "sim/sim_local.h"
#include "sim/team_access.h"

#include "battle/battle.h"
#include "data/data.h"
#include "net/net.h"

#include <algorithm>

using team_access::kNoSoldier;

namespace {

using team_access::ElementAt;

bool OnMap(u32 tile) { return g_mapTiles && tile < static_cast<u32>(g_mapTileCount); }

// An off-map tile reads as height 0. A sub-element of 16 or more, such as the 255 that stands for
// a whole tile, falls back to entry 5, which keeps the index inside the height array.
u8 GroundAt(u32 tile, u8 sub) {
  if (!OnMap(tile)) return 0;
  return g_mapTiles[tile].groundHeight[sub < 16 ? sub : 5];
}

u32 VehicleSize(const Team* team) {
  const VehicleType* type = team_access::VehicleTypeOf(team_access::VehicleOf(*team));
  return type ? static_cast<u32>(type->size) : 0;
}

// One end of a sight line.
struct SightEnd {
  // The order of these fields matters: SoldierEnd, TeamEnd and the place in TAI_CheckLineOfSight
  // fill them by position.
  u32 tile;
  u8 sub;
  u8 stance;
  u32 vehicle;  // the vehicle type's size, 0 for a man or a place
  u8 onGround;
};

SightEnd SoldierEnd(const Soldier* s) { return {s->tile, s->subElement, static_cast<u8>(s->stance), 0, 0}; }

// The posture stands in for a stance here. Only a mounted team passes a vehicle size and sets the
// last field; a team on foot is traced like a man at the team's position.
SightEnd TeamEnd(const Team* team) {
  const bool mounted = team_access::IsMounted(team);
  return {team->tile, team->subElement, team->posture, mounted ? VehicleSize(team) : 0,
          static_cast<u8>(mounted ? 1 : 0)};
}

// The traces of one sight question, keeping the one that got farthest or saw.
struct SightSearch {
  const Team* team;
  u32* sightTiles;
  u32* hindrance;
  bool seen = false;
  // Set once a trace sees and its two result positions coincide. Nothing can improve on that, so
  // later traces return at once and the callers' loops stop.
  bool full = false;
  // Starts below any real distance, so that a first trace that gets no farther than distance 0 is
  // still kept.
  i32 bestDistance = -1;
  u32 reachTile = 0, farTile = 0;
  u8 reachSub = 0, farSub = 0;

  void Trace(const SightEnd& a, const SightEnd& b) {
    if (full) return;
    u32 hind = 0, hTile = 0, rTile = 0;
    u8 hSub = 0, rSub = 0;
    const bool sees = Map_TraceTerrainLine(a.tile, a.sub, a.stance, a.vehicle, a.onGround, b.tile,
                                           b.sub, b.stance, b.vehicle, b.onGround, &hind, &hTile,
                                           &hSub, &rTile, &rSub, sightTiles) == 1;
    if (hindrance) *hindrance = hind;
    // Distance is measured from the team's own position, not from the observer in a, so the traces
    // of different members are compared from one origin.
    const i32 distance = Map_PositionDistance(static_cast<i32>(team->tile),
                                              static_cast<i8>(team->subElement),
                                              static_cast<i32>(rTile), static_cast<i8>(rSub), 0);
    // A trace that sees is kept even if it ends nearer than an earlier blocked one; a blocked
    // trace must beat the best distance so far. With 12 kept, a blocked 12 is dropped and a
    // blocked 13 replaces it.
    if (!sees && distance <= bestDistance) return;
    bestDistance = distance;
    farTile = rTile;
    farSub = rSub;
    reachTile = hTile;
    reachSub = hSub;
    if (sees) {
      seen = true;
      if (hTile == rTile && hSub == rSub) full = true;
    }
  }
};

// The members that look when only the key members should.
bool MemberLooks(const Team* team, const Soldier* s, u8 keyMembersOnly) {
  // All members look when the restriction is off, when there is no weapon holder, or when the team
  // has more than four members.
  if (keyMembersOnly == 0 || team->weaponHolder == kNoSoldier || team->memberCount > 4) return true;
  if (s->index == team->weaponHolder) return true;
  // This test does not depend on s: when it holds, the whole team looks. A team of three with an
  // assistant fails it, so just the weapon holder looks; the same team with assistant -1 passes,
  // and all three do.
  return (team->assistant == -1 && team->memberCount > 2) ||
         (team->fourthMember == kNoSoldier && team->memberCount > 3);
}

}  // namespace

// Returns whether any trace saw. All the output pointers may be null. A target takes precedence
// over tile and subElement, which then serve just as the starting values of the results.
bool TAI_CheckLineOfSight(Team* team, Team* target, Soldier* targetSoldier, u8 useMembers,
                          u8 keyMembersOnly, u32 tile, u8 subElement, u32* reachTile,
                          u8* reachSub, u32* farTile, u8* farSub, u32* sightTiles,
                          u32* hindrance) {
  // The results are preset before the argument check, so that a refused call still leaves the
  // caller's own position in them.
  if (reachTile) *reachTile = tile;
  if (farTile) *farTile = tile;
  if (reachSub) *reachSub = subElement;
  if (farSub) *farSub = subElement;
  if (!team || (!target && tile == 0xFFFFFFFF)) return false;

  // A place has no stance of its own, so one is derived from the height of what stands there: the
  // block height for a whole tile (255), or else the element's height. The class is capped at 2,
  // and an element with flag 8 gets 2 whatever its height.
  SightEnd place{tile, subElement, 0, 0, 0};
  if (!target) {
    const ElementType* element = subElement == 255 ? nullptr : ElementAt(tile, subElement);
    u8 height = 0;
    if (subElement == 255)
      height = OnMap(tile) ? g_mapTiles[tile].blockHeight : 0;
    else if (element)
      height = element->height;
    i32 level = std::min(Map_HeightStepClass(height, 0), 2);
    if (element && (element->flags & 8)) level = 2;
    place.stance = static_cast<u8>(level);
  }

  SightSearch search{team, sightTiles, hindrance};
  // If no member gets to trace, these values go back to the caller unchanged.
  search.reachTile = search.farTile = tile;
  search.reachSub = search.farSub = subElement;
  const bool targetMounted = target && team_access::IsMounted(target);
  // The end points, from one observer: a foot target's men one by one unless only the
  // teams' positions are asked about.
  auto traceFrom = [&](const SightEnd& from) {
    if (!target) {
      search.Trace(from, place);
    } else if (targetMounted || (useMembers != 1 && !targetSoldier)) {
      search.Trace(from, TeamEnd(target));
    } else if (targetSoldier) {
      search.Trace(from, SoldierEnd(targetSoldier));
    } else {
      // The target walk needs its own cursor because it runs inside the walk over the observing
      // team. It starts again at 0 for each observer.
      u8 cursor = 0;
      while (Soldier* t = TAI_NextTeamMember(target, &cursor)) {
        search.Trace(from, SoldierEnd(t));
        if (search.full) break;
      }
    }
  };

  // Members look one by one only on foot and when asked for; a mounted team looks from its
  // vehicle's position.
  if (!team_access::IsMounted(team) && useMembers == 1) {
    u8 cursor = 0;
    while (Soldier* s = TAI_NextTeamMember(team, &cursor)) {
      if (!MemberLooks(team, s, keyMembersOnly)) continue;
      traceFrom(SoldierEnd(s));
      if (search.full) break;
    }
  } else {
    traceFrom(TeamEnd(team));
  }

  if (farTile) *farTile = search.farTile;
  if (farSub) *farSub = search.farSub;
  if (reachTile) *reachTile = search.full ? search.farTile : search.reachTile;
  if (reachSub) *reachSub = search.full ? search.farSub : search.reachSub;
  return search.seen;
}

// Returns 2 without a target, 1 when the target is to be treated as armour, and 0 otherwise. The
// fire functions below pass the result on as the armour mode, and TAI_FireEffectAt also picks its
// formula by it. A result of 1 guarantees that target and its vehicle exist.
u32 TAI_CanHurtVehicle(Team* team, Team* target) {
  if (!target) return 2;
  Vehicle* vehicle = team_access::VehicleOf(*target);
  if (!team_access::IsMounted(target) || !vehicle) return 0;
  if (const VehicleType* type = team_access::VehicleTypeOf(vehicle);
      type && type->vehicleClass == 1) {
    // A type with two or more mounts is judged by its second mount's values, any other by its
    // first.
    const i32* top = type->mountCount >= 2 ? type->mount1Values : type->mount0Values;
    if (top[5 * 3 + 1] != 0) return 1;  // the top face, armour kind 1
  }
  if (!team) return 0;
  if (Vehicle* own = team_access::VehicleOf(*team); own && team_access::IsMounted(team)) {
    const i16 distance = Map_PositionDistance(static_cast<i32>(team->tile),
                                              static_cast<i8>(team->subElement),
                                              static_cast<i32>(target->tile),
                                              static_cast<i8>(target->subElement), 0);
    // Penetration has to exceed the armour: 80 against 80 does not count. Failing here is not
    // final, since a team of kind 5 still gets 1 below.
    if (Veh_GunPenetrationAt(own, static_cast<u32>(distance)) > Veh_ArmourToward(vehicle, 255, 1))
      return 1;
  }
  return team->teamKind == 5 ? 1 : 0;
}

namespace {

// Whether the soldier has rounds of type a for the weapon in the slot.
bool Supplied(const Soldier* s, const WeaponItem& item, i32 slot, i32 a, bool vehicleTeam) {
  const bool loaded = item.loadedAmmo == a;
  // Vehicle 255 marks a weapon that belongs to no vehicle. It is unusable while the soldier is in
  // a vehicle team. Slot 4 counts as supplied for every round type, and the slot < 4 test keeps it
  // from indexing the reserve.
  if (item.vehicle == 255)
    return !vehicleTeam && (loaded || slot == 4 || (slot < 4 && s->reserveAmmo[slot][a] > 0));
  if (loaded) return true;
  const Vehicle* v = team_access::VehicleOfItem(item, s->player);
  // Bounds for the mountAmmo index below. A mounted weapon whose indices lie outside them has just
  // its loaded round to offer.
  if (!v || item.mount > 1 || item.mountSeat > 2) return false;
  return v->mountAmmo[item.mount][item.mountSeat][a] > 0;
}

bool InVehicleTeam(const Soldier* s) {
  const Team* team = team_access::TeamOf(*s);
  return team && BScreen_IsVehicleTeam(team);
}

}  // namespace

// Returns the best effect of direct rounds and puts the best effect from above in topEffect, so
// that the caller can set each against different armour. Slot 255 means all slots and ammunition
// -1 all round types. The result is 0 if nothing qualifies.
i32 TAI_MemberFireEffect(Soldier* soldier, i32 range, Team* target, u32 armourMode,
                         i32* topEffect, u8 slot, i8 ammunition) {
  i32 top = 0;
  i32 best = 0;
  if (topEffect) *topEffect = 0;
  if (!soldier) return 0;
  bool plunging = false;
  if (target) {
    const ElementType* element = ElementAt(soldier->tile, soldier->subElement);
    const i32 level = element ? element->level : 0;
    // Eye height is ground plus 12 per level plus 2 per stance step: ground 10, level 1 and stance
    // 2 give (6 + 2) * 2 + 10 = 26.
    const u8 eye = static_cast<u8>((level * 6 + static_cast<i32>(soldier->stance)) * 2 +
                                   GroundAt(soldier->tile, soldier->subElement));
    i16 ratio = 0;
    Map_HeightModifier(eye, static_cast<i32>(target->tile), target->posture,
                       static_cast<i8>(target->subElement), static_cast<i16>(range), &ratio);
    // With a ratio above 4 every round counts as coming from above, so the direct result stays 0.
    // Without a target there is no height to compare and the flag stays false.
    plunging = ratio > 4;
  }
  const bool vehicleTeam = InVehicleTeam(soldier);
  for (i32 k = 0; k < 5; ++k) {
    if (slot != 255 && k != slot) continue;
    const WeaponItem* item = team_access::ItemAt(soldier->weaponSlots[k]);
    const WeaponType* type = team_access::WeaponTypeOf(item);
    if (!type || (item->flags & 4)) continue;
    for (i32 a = 0; a < 5; ++a) {
      // Smoke, type 3, has no effect to score and is skipped even when it is the type asked for.
      if (a == 3 || (ammunition != -1 && a != ammunition)) continue;
      if (!Supplied(soldier, *item, k, a, vehicleTeam)) continue;
      const i32 e = Weap_CappedEffect(*type, a, static_cast<i32>(armourMode), range);
      if (type->ammoKind[a] == 1 || plunging)
        top = std::max(top, e);
      else
        best = std::max(best, e);
    }
  }
  if (topEffect) *topEffect = top;
  return best;
}

// With weighArmour 0 the result is the raw effect; otherwise it is what is left after armour, with
// 0 for no effect. A null soldier means the whole team, taking the best member rather than the
// sum.
i32 TAI_FireEffectOn(Team* team, Soldier* soldier, Team* target, i32 range, u8 weighArmour,
                     u8 slot, u8 facingArmour, i32* outChance, i8 ammunition) {
  if (!team) {
    if (outChance) *outChance = 0;
    return 0;
  }
  const u32 k = TAI_CanHurtVehicle(team, target);
  // Both stay 0 against men, without a target, or when armour is not weighed, so the formulas
  // below need no separate case.
  i32 armour = 0;
  i32 topArmour = 0;
  if (k == 1 && weighArmour == 1) {
    Vehicle* vehicle = team_access::VehicleOf(*target);
    // 255 is kept when the facing does not matter. Otherwise the direction runs from the target to
    // the firing team, which picks the side turned toward the fire.
    u8 direction = 255;
    if (facingArmour == 1) {
      i32 state = 0;
      direction = Map_DirectionToPosition(static_cast<i32>(target->tile),
                                          static_cast<i8>(target->subElement),
                                          static_cast<i32>(team->tile),
                                          static_cast<i8>(team->subElement), &state);
    }
    armour = Veh_ArmourToward(vehicle, direction, 1);
    topArmour = Veh_ArmourToward(vehicle, 8, 1);
  }

  i32 direct = 0;
  i32 fromAbove = 0;
  if (soldier) {
    direct = TAI_MemberFireEffect(soldier, range, target, k, &fromAbove, slot, ammunition);
  } else {
    u8 cursor = 0;
    while (Soldier* s = TAI_NextTeamMember(team, &cursor)) {
      i32 top = 0;
      direct = std::max(direct, TAI_MemberFireEffect(s, range, target, k, &top, slot, ammunition));
      fromAbove = std::max(fromAbove, top);
    }
  }
  // The chance is the better of the two paths, each against its own armour. It is set before the
  // return below, so callers that do not weigh armour get it too.
  if (outChance)
    *outChance = std::max(INT_PenetrationChance(fromAbove, topArmour),
                          INT_PenetrationChance(direct, armour));
  if (weighArmour == 0) return std::max(direct, fromAbove);

  // Effect 70 against armour 80 gives 90 - 80 = 10. Against armour 100 it gives -10, which becomes
  // 0, or 1 for a team under order kind 17, because 100 is less than 2 * 70.
  i32 d = direct * 9 / 7 - armour;
  if (d < 1) d = team->givenOrder.kind == 17 && armour < 2 * direct ? 1 : 0;
  i32 i = fromAbove * 9 / 7 - topArmour;
  if (i < 1) i = 0;
  return std::max(i, d);
}

// Scores fire between two given tiles, which need not be where the teams stand, on a scale of 0 to
// 512. A null team scores 0.
i32 TAI_FireEffectAt(Team* team, u32 fromTile, Team* target, u32 targetTile) {
  if (!team) return 0;
  const u32 k = TAI_CanHurtVehicle(team, target);
  const i16 d = Map_PositionDistance(static_cast<i32>(fromTile), 5, static_cast<i32>(targetTile), 5, 1);
  i32 result = 0;
  if (k == 0) {
    i32 firepower = 0;
    i32 effect = 0;
    u8 cursor = 0;
    while (Soldier* s = TAI_NextTeamMember(team, &cursor)) {
      // Against men the members' firepower adds up, while the effect that decides how much cover
      // counts is that of the best single weapon, direct or from above.
      firepower += SOL_BestFirepowerAt(s, d, 0);
      i32 top = 0;
      effect = std::max(effect, TAI_MemberFireEffect(s, d, target, 0, &top, 255, -1));
      effect = std::max(effect, top);
    }
    i32 state = 0;
    const u8 toward = Map_DirectionToPosition(static_cast<i32>(targetTile), 5,
                                              static_cast<i32>(fromTile), 5, &state);
    // A direction outside the ten entries gives no protection and no cover. The target cannot be
    // null here, because a missing target makes k 2.
    const i32 protection = toward < 10 ? target->protection[toward] : 0;
    const i32 cover = toward < 10 ? target->cover[toward] : 0;
    // With firepower 100 and cover 256, an effect below the protection gives 256 * 200 / 512 =
    // 100. An effect more than 10 above it ignores cover and gives 200; in between, half the cover
    // counts and the result is 384 * 200 / 512 = 150.
    if (effect < protection)
      result = (512 - cover) * 2 * firepower / 512;
    else if (effect > protection + 10)
      result = 2 * firepower;
    else
      result = (512 - cover / 2) * 2 * firepower / 512;
  } else if (k == 1) {
    i32 chance = 0;
    TAI_FireEffectOn(team, nullptr, target, d, 1, 255, 1, &chance, -1);
    result = static_cast<i32>(INT_LevelToTrait(chance));
  } else {
    u8 cursor = 0;
    while (Soldier* s = TAI_NextTeamMember(team, &cursor)) result += SOL_BestFirepowerAt(s, d, 2);
  }
  return std::clamp(result, 0, 512);
}

// Grades the sum over all members, not the best man. A null team gets the grade of 0.
u32 TAI_TeamFirepowerGrade(Team* team, i32 range, u32 mode) {
  if (!team) return INT_ValueToGrade(0);
  i32 sum = 0;
  u8 cursor = 0;
  while (Soldier* s = TAI_NextTeamMember(team, &cursor))
    sum += SOL_BestFirepowerAt(s, range, static_cast<i32>(mode));
  return INT_ValueToGrade(sum);
}

void TAI_TeamFirepowerByRange(Team* team, u32 mode, u16 out[6]) {
  // The first range limit, then the midpoints of the limits 20, 40, ... 640.
  static constexpr i32 kRanges[6] = {20, 30, 60, 120, 240, 480};
  for (i32 i = 0; i < 6; ++i) out[i] = static_cast<u16>(TAI_TeamFirepowerGrade(team, kRanges[i], mode));
}

// One member who can fire is enough, so the walk stops at the first.
bool TAI_TeamCanFireAt(Team* team, u32 tile) {
  if (!team) return false;
  u8 cursor = 0;
  while (Soldier* s = TAI_NextTeamMember(team, &cursor))
    if (SOL_CanFireAtRange(s, 255, static_cast<i32>(tile))) return true;
  return false;
}

bool TAI_TeamFightsAtShortRange(Team* team) {
  if (!team) return false;
  u8 cursor = 0;
  while (Soldier* s = TAI_NextTeamMember(team, &cursor)) {
    const u32 code = s->handAction.code;
    // The range is looked at only when a target team is set; 0xFFFF means none.
    if ((code == 11 || code == 12) && s->target.targetTeam != 0xFFFF && s->target.range <= 6)
      return true;
  }
  return false;
}

namespace {

// The range of a round: the reach of HE and smoke fire, the last bracket otherwise.
i32 RangeFor(const WeaponType& type, i32 a) {
  return a == 1 || a == 3 ? type.maxRange[a] : type.bracketEnd[3][a];
}

}  // namespace

// Returns the weapon with the longest range for this round type, the first one found on a tie, or
// null. Class -1 accepts every class.
WeaponItem* TAI_BestWeaponOfClass(Team* team, i32 weaponClass, i8 ammunition) {
  if (!team || ammunition < 0 || ammunition > 4) return nullptr;
  const i32 a = ammunition;
  const bool mounted = team_access::IsMounted(team) && team_access::VehicleOf(*team);
  const bool client = net_IsClient();
  WeaponItem* best = nullptr;
  i32 bestRange = 0;
  u8 cursor = 0;
  while (Soldier* s = TAI_NextTeamMember(team, &cursor)) {
    // Ends the walk rather than skipping the man, so in a mounted team nobody after the first
    // member with a home team is considered. The result therefore depends on the member order.
    if (mounted && s->homeTeam >= 0) break;
    for (i32 k = 0; k < 4; ++k) {
      if (s->weaponSlots[k] < 0 || s->weaponSlots[k] > 4999) continue;
      WeaponItem* item = team_access::ItemAt(s->weaponSlots[k]);
      const WeaponType* type = team_access::WeaponTypeOf(item);
      if (!type || (weaponClass != -1 && type->weaponClass != weaponClass)) continue;
      // On a client, a weapon with ranging shots on the current target counts even if no rounds of
      // the type are recorded for it.
      bool counts = s->reserveAmmo[k][a] > 0 || item->loadedAmmo == a ||
                    (client && s->target.slot == k && s->target.rangingShots != 0);
      if (!counts && item->mount <= 1 && item->mountSeat <= 2)
        if (const Vehicle* v = team_access::VehicleOfItem(*item, s->player))
          counts = v->mountAmmo[item->mount][item->mountSeat][a] > 0;
      if (!counts) continue;
      const i32 range = RangeFor(*type, a);
      // The null test lets a first weapon with range 0 be chosen.
      if (!best || range > bestRange) {
        best = item;
        bestRange = range;
      }
    }
  }
  return best;
}

// Returns whether the team has a weapon for the button; with a null outRange that is all it does.
// A true result can still come with range 0.
bool TAI_OrderWeaponRange(Team* team, u32 button, u16* outRange, u8 teamKind) {
  struct Try {
    i32 weaponClass;
    i8 ammunition;
    bool withoutFlag40;
  };
  // One row per button, tried from left to right; the first weapon found wins even if a later
  // entry would reach farther. Button 4 tries class 9 with rounds 0, 2 and 4, the last refused for
  // a type with flag 0x40, and then class 4 with round 2.
  static constexpr Try kButtons[10][4] = {
      {{1, 0, false}, {2, 0, false}, {3, 0, false}},
      {{7, 0, false}},
      {{8, 1, false}},
      {{5, 4, false}},
      {{9, 0, false}, {9, 2, false}, {9, 4, true}, {4, 2, false}},
      {{9, 1, false}},
      {{-1, 3, false}},
      {{8, 3, false}, {15, 3, false}},
      {{10, 1, false}},
      {{15, 1, false}},
  };
  // Entries used in each row above, to be kept in step with it. The unused entries are zero-filled
  // and would otherwise search for class 0.
  static constexpr i32 kTries[10] = {3, 1, 1, 1, 4, 1, 1, 2, 1, 1};
  if (!team || button > 9) return false;
  WeaponItem* found = nullptr;
  i8 ammunition = 0;
  for (i32 i = 0; i < kTries[button] && !found; ++i) {
    const Try& t = kButtons[button][i];
    WeaponItem* item = TAI_BestWeaponOfClass(team, t.weaponClass, t.ammunition);
    const WeaponType* type = team_access::WeaponTypeOf(item);
    if (!type || (t.withoutFlag40 && (type->flags & 0x40))) continue;
    found = item;
    ammunition = t.ammunition;
  }
  if (!found) return false;
  if (!outRange) return true;
  const WeaponType& type = *team_access::WeaponTypeOf(found);
  i32 range = RangeFor(type, ammunition);
  // The order of these tests matters. For kind 13, buttons 0, 1, 2 and 5 are already 0 before the
  // last test, so the first bracket's end applies to button 4 when it found round 0.
  if (teamKind == 9 || teamKind == 11 || teamKind == 12 || teamKind == 13 || teamKind == 19) {
    // Buttons these teams do not use.
    if (button == 0 || button == 2)
      range = 0;
    else if (button == 1)
      range = teamKind == 9 ? range : 0;
    else if (button == 5 && (teamKind == 12 || teamKind == 13))
      range = 0;
    else if (teamKind == 13 && ammunition == 0)
      range = type.bracketEnd[0][0];
  }
  *outRange = static_cast<u16>(range);
  return true;
}

// Picks the nearest enemy team that the soldier can hurt and that can hurt his team. Any mounted
// enemy is preferred to men on foot: with men at 5 and a vehicle at 20, the vehicle is chosen.
// Without a result the distance is 30.
Team* TAI_NearestContactTeam(Team* team, Soldier* soldier, i16* outDistance) {
  if (outDistance) *outDistance = 30;
  if (!team || !soldier || team->player >= kMaxPlayers || !g_teamContacts[team->player] ||
      team->index < 0 || team->index >= g_teamCapacity[team->player])
    return nullptr;
  const TeamContactRecord& record = g_teamContacts[team->player][team->index];
  Team* chosen = nullptr;
  bool chosenMounted = false;
  i32 chosenDistance = 0;
  for (i32 p = 0; p < g_numSides && p < kMaxPlayers; ++p) {
    if (INT_PlayerToSide(static_cast<i8>(p)) == static_cast<i8>(team->side)) continue;
    if (!record.entries[p] || !g_teams[p]) continue;
    for (i32 t = 0; t < g_teamCount[p] && t < g_teamCapacity[p]; ++t) {
      const TeamContactEntry& entry = record.entries[p][t];
      // The contact table filters first, which spares the costlier checks below for teams out of
      // sight or at 40 and beyond.
      if (!entry.inSight || entry.distance >= 40) continue;
      Team* enemy = &g_teams[p][t];
      if (enemy->tile == 0xFFFFFFFF || !Sel_IsTeamActive(enemy)) continue;
      if (TAI_FireEffectOn(team, soldier, enemy, entry.distance, 1, 255, 0, nullptr, -1) == 0 ||
          TAI_FireEffectOn(enemy, nullptr, team, entry.distance, 1, 255, 0, nullptr, -1) == 0)
        continue;
      const bool mounted = team_access::IsMounted(enemy);
      i32 distance = 0;
      if (mounted) {
        distance = Map_PositionDistance(static_cast<i32>(soldier->tile),
                                        static_cast<i8>(soldier->subElement),
                                        static_cast<i32>(enemy->tile),
                                        static_cast<i8>(enemy->subElement), 0);
        // A mounted enemy has to be nearer only than another mounted one; it replaces a foot team
        // at any distance.
        if (chosen && chosenMounted && distance >= chosenDistance) continue;
      } else {
        if (chosenMounted) continue;
        // A foot team is as near as its nearest man, not its team position. If the walk yields
        // nobody, the team is passed over.
        i32 nearest = -1;
        u8 cursor = 0;
        while (Soldier* m = TAI_NextTeamMember(enemy, &cursor)) {
          const i32 md = Map_PositionDistance(static_cast<i32>(soldier->tile),
                                              static_cast<i8>(soldier->subElement),
                                              static_cast<i32>(m->tile),
                                              static_cast<i8>(m->subElement), 0);
          if (nearest < 0 || md < nearest) nearest = md;
        }
        if (nearest < 0) continue;
        distance = nearest;
        if (chosen && distance >= chosenDistance) continue;
      }
      chosen = enemy;
      chosenMounted = mounted;
      chosenDistance = distance;
    }
  }
  if (chosen && outDistance) *outDistance = static_cast<i16>(chosenDistance);
  return chosen;
}

namespace {

// Top of whatever stands at the position, in the same units as EyeAt. On one spot the two differ
// by height minus twice the stance, so an element of height 4 is level with the eye of a man at
// stance 2.
i32 TopAt(u32 tile, u8 sub, const ElementType** element) {
  *element = ElementAt(tile, sub);
  const i32 level = *element ? (*element)->level : 0;
  const i32 height = *element ? (*element)->height : 0;
  return GroundAt(tile, sub) + 12 * level + height;
}

i32 EyeAt(u32 tile, u8 sub, i32 stance) {
  const ElementType* element = ElementAt(tile, sub);
  const i32 level = element ? element->level : 0;
  return 2 * (6 * level + stance) + GroundAt(tile, sub);
}

}  // namespace

// True as soon as one direction in inSightMask, bits 0 to 7, is open. A mounted team is tested
// once from its position, a team on foot man by man.
bool TAI_TeamExposedToContacts(Team* team) {
  if (!team) return false;
  const u8 directions = team->inSightMask;
  if (directions == 0) return false;

  if (team_access::IsMounted(team)) {
    i32 eye = EyeAt(team->tile, team->subElement, team->posture);
    // Two units are one stance step in EyeAt.
    if (team_access::IsGunCrew(*team) && VehicleSize(team) < 2) eye -= 2;
    for (i32 d = 0; d < 8; ++d) {
      if (!(directions & (1 << d))) continue;
      i32 tile = static_cast<i32>(team->tile);
      u8 sub = team->subElement;
      bool masked = false;
      bool offMap = false;
      // The first two positions in the direction must not mask the vehicle: a top above the eye
      // does, and so does one level with it whose cover is 200 or more. Map_StepPosition moves
      // tile and sub in place, so the third step below goes on from here.
      for (i32 step = 0; step < 2 && !masked && !offMap; ++step) {
        if (Map_StepPosition(static_cast<i8>(d), &tile, &sub, 1) != 1) {
          offMap = true;
          break;
        }
        const ElementType* element = nullptr;
        const i32 top = TopAt(static_cast<u32>(tile), sub, &element);
        if (top > eye || (top == eye && element && element->cover[1] >= 200)) masked = true;
      }
      if (masked || offMap) continue;
      // The third position decides. It leaves the vehicle exposed if its top is below the eye, or
      // level with it with cover under 200. Running off the map on any step drops the direction.
      if (Map_StepPosition(static_cast<i8>(d), &tile, &sub, 1) != 1) continue;
      const ElementType* element = nullptr;
      const i32 top = TopAt(static_cast<u32>(tile), sub, &element);
      if (top < eye || (top == eye && element && element->cover[1] < 200)) return true;
    }
    return false;
  }

  u8 cursor = 0;
  while (Soldier* s = TAI_NextTeamMember(team, &cursor)) {
    const ElementType* own = nullptr;
    const i32 top = TopAt(s->tile, s->subElement, &own);
    if (own && (own->flags & 8)) continue;
    i32 stance = static_cast<i32>(s->stance);
    // An element with flag 16 holds the man to stance 1 at most, which lowers his eye and makes
    // him easier to cover.
    if (own && (own->flags & 16) && stance > 1) stance = 1;
    const i32 eye = EyeAt(s->tile, s->subElement, stance);
    // His own element is tested before any direction, since it covers him all round. At stance 2,
    // height 4 reaches his eye and covers him; height 3 is one short and does so only with cover
    // of 100 or more.
    if (top >= eye || (top == eye - 1 && own && own->cover[0] >= 100)) continue;
    for (i32 d = 0; d < 8; ++d) {
      if (!(directions & (1 << d))) continue;
      i32 tile = static_cast<i32>(s->tile);
      u8 sub = s->subElement;
      if (Map_StepPosition(static_cast<i8>(d), &tile, &sub, 1) != 1) continue;
      const ElementType* next = nullptr;
      const i32 nextTop = TopAt(static_cast<u32>(tile), sub, &next);
      // For men a single step decides. The neighbour must rise at least one unit above the eye to
      // cover him, and at exactly one unit it also needs cover of 100 or more.
      if (nextTop < eye + 1 || (nextTop == eye + 1 && next && next->cover[0] < 100)) return true;
    }
  }
  return false;
}

// Scores how well the best supplied weapon suits the distance: 10 in its first range bracket, then
// 7, 5 and 2, and 0 when nothing reaches.
u32 TAI_BestRangeScore(Team* team, u32 mode, i16 distance) {
  if (!team) return 0;
  static constexpr u32 kScores[4] = {10, 7, 5, 2};
  // Any mode other than 0 or 1 gives no bit, so no weapon passes the useFlags test and the score
  // is 0.
  const i32 modeBit = mode == 0 ? 2 : mode == 1 ? 4 : 0;
  u32 best = 0;
  u8 cursor = 0;
  while (Soldier* s = TAI_NextTeamMember(team, &cursor)) {
    const bool vehicleTeam = InVehicleTeam(s);
    for (i32 k = 0; k < 5; ++k) {
      const WeaponItem* item = team_access::ItemAt(s->weaponSlots[k]);
      const WeaponType* type = team_access::WeaponTypeOf(item);
      if (!type || (item->flags & 6) || !(type->useFlags & modeBit)) continue;
      for (i32 a = 0; a < 5; ++a) {
        if (a == 3 || type->ammoKind[a] == -1 || !Supplied(s, *item, k, a, vehicleTeam)) continue;
        // The first bracket that reaches counts. With ends 4, 10, 20 and 40, a distance of 12
        // falls in the third and scores 5; without the break the later, lower scores would be
        // compared for nothing.
        for (i32 b = 0; b < 4; ++b)
          if (type->bracketEnd[b][a] >= distance) {
            best = std::max(best, kScores[b]);
            break;
          }
      }
    }
  }
  return best;
}
