// Soldier records and the soldier queries and changes the rest of the simulation shares:
// finding a soldier, the hit chance of a shot, ammunition and firepower, display codes,
// surrender and leaving the battle.
#include "sim/team_access.h"

#include <algorithm>
#include <cstring>

namespace {

// Health counts upwards from fit to lost: 0, 1 and 2 are able, 3 and above are not. Type 255 marks
// an empty record, so a freshly initialised soldier, with type 255 and health 4, fails on both
// counts.
bool IsAble(const Soldier* s) { return s->soldierType != 255 && s->health < 3; }

// State 33 is set by SOL_Surrender, 34 and 35 by SOL_ChangeState. A new record's state 0xFFFFFFFF
// passes, so callers must also test the type and health.
bool InPlay(const Soldier* s) { return s->state != 33 && s->state != 34 && s->state != 35; }

// The MTile holding a map tile (column / 3, row / 3); -1 off the map.
i32 MTileOf(u32 tile) {
  // The width test protects the divisions below. Comparing as unsigned also rejects the no-tile
  // value 0xFFFFFFFF.
  if (g_mapWidth <= 0 || tile >= static_cast<u32>(g_mapTileCount)) return -1;
  const i32 t = static_cast<i32>(tile);
  // With a map 30 wide, tile 95 is row 3, column 5, which gives 1 * 10 + 1 = MTile 11.
  const i32 m = (t / g_mapWidth) / 3 * (g_mapWidth / 3) + (t % g_mapWidth) / 3;
  return m < g_mTileCount ? m : -1;
}

}  // namespace

void SOL_ResetSoldierSetup(SoldierSetup* part) {
  // Eight bytes take the seven letters and the terminating zero.
  std::memcpy(part->name, "Unknown", 8);
  part->soldierType = 255;
  part->memberSlot = 255;
  part->rank = -1;
  part->attrL = part->attrP = part->attrI = part->attrE = part->attrBM = 0;
  for (i32& award : part->awards) award = 0;
  part->woundCount = 0;
  part->worstHealth = 0;
  for (u16& counter : part->career) counter = 0;
  part->role = 0;
}

// Fills a record with "nothing here" values: all ones for tiles, 255 for sub-elements, -1 for
// teams. Nothing is written when the lookup finds no record.
void SOL_InitSoldierRecord(i16 index, u8 side, i8 player) {
  Soldier* s = team_access::SoldierAt(static_cast<u8>(player), static_cast<u32>(index));
  if (!s) return;
  SOL_ResetSoldierSetup(s);
  s->index = index;
  s->side = side;
  s->player = static_cast<u8>(player);
  s->state = 0xFFFFFFFF;
  s->team = -1;
  s->homeTeam = -1;
  s->health = 4;
  s->tile = s->destTile = s->prevTile1 = s->prevTile2 = 0xFFFFFFFF;
  s->subElement = s->destSubElement = s->prevSubElement1 = s->prevSubElement2 = 255;
  s->exposure = 0;
  s->nearEnemyDistance = 200;
  s->destDistance = 999;
  s->moveDistance = 999;
  for (SoldierAction* a : {&s->legAction, &s->handAction}) {
    a->code = 1;
    a->duration = 0;
    a->targetTile = 0xFFFFFFFF;
    a->targetSubElement = 255;
    a->direction = 0;
    a->sequence = 0;
  }
  // The default opponent is the other player: side 0 aims at player 1, any other side at player 0.
  s->target.targetPlayer = side == 0 ? 1 : 0;
  s->target.targetSoldier = 0xFFFF;
  s->target.targetVehicle = 255;
  // 0xFFFF is the no-team value that SOL_HitChance tests before it looks up the target team.
  s->target.targetTeam = 0xFFFF;
  s->target.rangingTarget = 0xFFFFFFFF;
  s->legMode = 5;
  s->fireStatus = 14;  // "Ambushing"
}

// Searches player by player, then by index, and returns the first match. State and health are not
// tested, so a casualty whose record still holds the position can be returned. A miss is logged as
// an error.
Soldier* SOL_FindSoldierAt(u32 tile, u8 subElement) {
  for (i32 p = 0; p < g_numSides && p < kMaxPlayers; ++p) {
    if (!g_soldiers[p]) continue;
    for (i32 i = 0; i < g_soldierCount[p]; ++i) {
      Soldier* s = &g_soldiers[p][i];
      if (s->tile == tile && s->subElement == subElement) return s;
    }
  }
  std::snprintf(g_errorText, sizeof g_errorText, "%s", Res_GetString(28754));
  Log_Message(g_errorText, "Tai/T_SOL_Utilities", 479);
  return nullptr;
}

// Builds a weapon value from range and ammunition and a skill k from the soldier's condition, then
// merges them. This is not a pure query: it draws a random number, may clear the caller's aimLevel
// and updates the soldier's last target, so an extra call changes later results.
i32 SOL_HitChance(Soldier* s, SoldierTarget* t) {
  if (t->ammo == 255) return 0;
  Team* target =
      t->targetTeam != 0xFFFF ? team_access::TeamAt(t->targetPlayer, t->targetTeam) : nullptr;
  const WeaponItem* item = team_access::ItemInSlot(*s, t->slot);
  const WeaponType* w = team_access::WeaponTypeOf(item);
  Team* own = team_access::TeamOf(*s);
  const i32 m = MTileOf(s->tile);
  // A soldier off the map or with a player number out of range gets threat 0. The same h serves
  // the aim roll and the cover penalty below.
  const i32 h = m >= 0 && s->player < kMaxPlayers ? g_mTiles[m].threat[s->player] : 0;

  // Drawn on every shot, so that a replay draws the same numbers whatever the team.
  if (Rand_Next() % 100 < h && !team_access::IsMounted(own)) t->aimLevel = 0;
  // Read after the roll, so that aim lost to the threat counts in this shot.
  i32 a = t->aimLevel;
  // Tested after the draw, so a shot without a usable weapon still uses up one random number.
  // Ammunition types run from 0 to 4.
  if (!w || t->ammo > 4) return 0;

  i16 range = t->range;
  // Only the local copy is doubled: a range of 150 is looked up as 300 while the caller's shot
  // keeps 150.
  if (w->weaponClass == 10 && s->stance == 0) range = static_cast<i16>(range * 2);

  i32 value = Weap_ValueAtRange(*w, t->ammo, range);
  if (t->blind == 1) value >>= 1;
  if (a == 0 && (w->flags & 1) == 0 && t->rangingShots == 0) value = COM_ModifyTrait(value, -100);

  i32 k = s->attrE;
  // The weapon holder gains a quarter of the fourth member's attrE while that man's hand action is
  // 8: attrE 200 gives a modifier of 50.
  if (own && own->weaponHolder == static_cast<u16>(s->index) && own->fourthMember != 0xFFFF) {
    const Soldier* spotter = team_access::SoldierAt(s->player, own->fourthMember);
    if (spotter && spotter->handAction.code == 8) k = COM_ModifyTrait(k, spotter->attrE >> 2);
  }
  // Health 0 gives +100, 1 gives 0 and 2 gives -100. The next two lines are neutral at suppression
  // 1 and moraleState 4.
  k = COM_ModifyTrait(k, 100 - 100 * static_cast<i32>(s->health));
  k = COM_ModifyTrait(k, 100 - 100 * s->suppression);
  k = COM_ModifyTrait(k, 100 * (s->moraleState - 4));

  const u8 toward = Map_OppositeDirection(t->direction);
  if (toward < 10 && s->cover[toward] < 500) k = COM_ModifyTrait(k, -h);

  if (team_access::IsVehicleTeam(own)) {
    if (const Vehicle* v = team_access::VehicleOf(own)) {
      // A value of 300 falls to 150 above speed 20 and to 200 from 6 to 20; below 6 it stays.
      if (v->speed > 20) value /= 2;
      else if (v->speed >= 6) value = 2 * value / 3;
    }
  }

  if (target) {
    // Must run before the next line overwrites the remembered team, or the penalty for an unaimed
    // shot at a new target would never apply.
    if (target->index != s->lastTargetTeam && a == 0) k = COM_ModifyTrait(k, -50);
    s->lastTargetTeam = target->index;
    s->lastTargetTile = target->tile;
  } else {
    s->lastTargetTeam = -1;
    // Firing again at the remembered tile earns a bonus. A team target also stores its tile, so a
    // following shot at that tile without a team gets it too.
    if (s->lastTargetTile == t->targetTile) k = COM_ModifyTrait(k, 128);
    else s->lastTargetTile = t->targetTile;
  }

  if (own) k = COM_AdjustByAttribute(k, own->morale, 77);

  // Aim cannot exceed the soldier's skill: aim 400 with k 250 counts as 250.
  a = std::min(a, k);
  i32 c = COM_ModifyTrait(value, a);

  const u32 legs = s->legAction.code;
  if (legs == 19 || legs == 20) c = COM_ModifyTrait(c, -100);
  else if (legs == 21) c = COM_ModifyTrait(c, w->burst <= 1 ? -200 : -100);

  // A zero chance skips this step. With k at 300 the modifier is -40 against a team that is not a
  // vehicle team, and +44 otherwise.
  if (c != 0)
    c = COM_ModifyTrait(c, target && !team_access::IsVehicleTeam(target) ? k - 340 : k - 256);
  c = COM_ModifyTrait(c, 50 * t->rangingShots);
  if ((s->state == 2 || (own && own->teamKind == 10)) && item->weaponType == 55)
    c = COM_ModifyTrait(c, -100);
  return c;
}

bool SOL_CanFireAtRange(Soldier* s, u8 slot, i32 targetTile) {
  constexpr i32 kSmoke = 3;
  auto distanceFor = [&](const WeaponType& type) -> i32 {
    // Without a target tile the reach test uses the weapon's own minimum range for ammunition type
    // 3.
    if (targetTile == -1) return type.minRange[kSmoke];
    return Map_PositionDistance(static_cast<i32>(s->tile), static_cast<i8>(s->subElement),
                                targetTile, 5, 0);
  };
  if (slot != 255) {
    const WeaponItem* item = team_access::ItemInSlot(*s, slot);
    const WeaponType* type = team_access::WeaponTypeOf(item);
    if (!type || slot > 3) return false;
    if (!team_access::Supplied(*s, slot, *item, kSmoke, item->vehicle != 255)) return false;
    return Weap_CanReach(*type, -1, kSmoke, distanceFor(*type));
  }
  const bool vehicleTeam = team_access::IsVehicleTeam(team_access::TeamOf(*s));
  for (i32 i = 0; i < 4; ++i) {
    const WeaponItem* item = team_access::ItemInSlot(*s, i);
    const WeaponType* type = team_access::WeaponTypeOf(item);
    // In a vehicle team only items attached to a vehicle count; vehicle 255 means unattached.
    if (!type || (item->flags & 4) || (item->vehicle == 255 && vehicleTeam)) continue;
    if (team_access::Supplied(*s, i, *item, kSmoke) &&
        Weap_CanReach(*type, -1, kSmoke, distanceFor(*type)))
      return true;
  }
  return false;
}

// The caller's array must have room for kReadyWeaponsMax entries, as no bound is checked here.
// Pairs come out in slot order, then ammunition order.
i32 SOL_ReadyWeapons(Soldier* s, ReadyWeapon* ready) {
  i32 count = 0;
  for (i32 slot = 0; slot < 4; ++slot) {
    const WeaponItem* item = team_access::ItemInSlot(*s, slot);
    const WeaponType* type = team_access::WeaponTypeOf(item);
    if (!type || (item->flags & 4)) continue;
    for (i32 a = 0; a < 5; ++a)
      if (team_access::Supplied(*s, slot, *item, a)) ready[count++] = {type, a};
  }
  return count;
}

i32 SOL_BestOfReadyWeaponsAt(const Soldier* s, const ReadyWeapon* ready, i32 count, i32 range,
                             i32 targetKind) {
  if (s->moraleState < 4) return 0;
  i32 best = 0;
  for (i32 i = 0; i < count; ++i) {
    const ReadyWeapon& w = ready[i];
    if (!Weap_CanReach(*w.type, -1, w.ammo, range)) continue;
    // The best single pair counts, not the sum. attrE 170 with an effect of 200 gives 34000 / 340
    // = 100.
    best = std::max(best, s->attrE * Weap_EffectAtRange(*w.type, range, targetKind, w.ammo) / 340);
  }
  // A record that was never filled has suppression 0; it counts as unsuppressed.
  return best / std::max<i32>(1, s->suppression);
}

i32 SOL_BestFirepowerAt(Soldier* s, i32 range, i32 targetKind) {
  ReadyWeapon ready[kReadyWeaponsMax];
  // Arguments are evaluated before the call begins, so the array is filled by the time it is read.
  return SOL_BestOfReadyWeaponsAt(s, ready, SOL_ReadyWeapons(s, ready), range, targetKind);
}

// Rates a setup by the weapons and ammunition of its soldier type rather than by carried items,
// and so applies neither morale nor suppression.
i32 SOL_SetupFirepowerAt(const SoldierSetup& e, i32 range, i32 targetKind) {
  if (!g_soldierTypes || e.soldierType >= g_soldierTypeCount) return 0;
  const SoldierType& st = g_soldierTypes[e.soldierType];
  i32 best = 0;
  for (i32 slot = 0; slot < 4; ++slot) {
    const WeaponType* type = team_access::WeaponTypeAt(st.weaponType[slot]);
    if (!type) continue;
    for (i32 a = 0; a < 5; ++a) {
      if (st.ammoUnits[slot][a] <= 0 || !Weap_CanReach(*type, -1, a, range)) continue;
      best = std::max(best, e.attrE * Weap_EffectAtRange(*type, range, targetKind, a) / 340);
    }
  }
  return best;
}

bool SOL_HasAmmo(Soldier* s, i8 slot) {
  const i32 first = slot == -1 ? 0 : slot;
  const i32 last = slot == -1 ? 3 : slot;
  if (first < 0 || last > 3) return false;
  for (i32 i = first; i <= last; ++i) {
    const WeaponItem* item = team_access::ItemInSlot(*s, i);
    if (!item || (item->flags & 4)) continue;
    // Ammunition type 3, the one SOL_CanFireAtRange asks about, does not count here.
    for (i32 a : {0, 1, 2, 4})
      if (team_access::Supplied(*s, i, *item, a)) return true;
  }
  return false;
}

bool SOL_SlotHasAmmo(Vehicle* v, i8 mount, i8 place) {
  if (!v || mount < 0 || mount > 1 || place < 0 || place > 2) return false;
  const WeaponItem* item = team_access::ItemAt(v->mountItems[mount][place]);
  if (!item || (item->flags & (2 | 4))) return false;
  // A loaded round is enough, even when the mount's stock is empty.
  if (item->roundsLoaded > 0) return true;
  for (i16 units : v->mountAmmo[mount][place])
    if (units >= 1) return true;
  return false;
}

u32 SOL_HealthWeight(Soldier* s) {
  switch (s->health) {
    case 1: return 512;
    case 2: return 283;
    case 3: return 114;
    default: return 0;
  }
}

// The first matching condition wins, so the order sets the priority: casualty, morale,
// suppression, heavy fatigue, wound, then light fatigue.
i32 SOL_ConditionCode(Soldier* s) {
  if (s->health == 3 || s->health == 4) return static_cast<i32>(s->health);
  // moraleState 2 gives 10. At suppression 5 the morale code is passed over and the next line
  // returns 8.
  if (s->moraleState != 4 && s->suppression != 5) return s->moraleState + 8;
  if (s->suppression != 1) return s->suppression + 3;
  if (s->fatigue > 340) return 16;
  if (s->health == 2) return 2;
  if (s->fatigue < 171) return 1;
  return 17;
}

bool SOL_InOwnZone(Soldier* s, i32 tile) {
  i32 side;
  // A surrendered soldier is matched against the other side's zone. This comes first so that it
  // also holds when his health is 3 or worse.
  if (s->state == 33) side = 1 - (s->side & 1);
  else if (s->health >= 3 || s->moraleState == 1) side = s->side & 1;
  else return false;
  if (!g_battle || g_mapWidth <= 0 || tile < 0) return false;
  const i32 x = tile % g_mapWidth;
  const i32 y = tile / g_mapWidth;
  // Both edges belong to the zone. On a map 40 wide, tile 85 is x 5, y 2.
  return x >= g_battle->zoneX[side][0] && x <= g_battle->zoneX[side][1] &&
         y >= g_battle->zoneY[side][0] && y <= g_battle->zoneY[side][1];
}

i32 SOL_RoleTextId(const SoldierSetup* e, const TeamType* teamType) {
  // Roles 0 and 2 depend on the soldier and the team type; 0 marks them here.
  static constexpr i32 kText[34] = {
      0,     31022, 0,     31023, 31029, 31030, 31045, 31045, 31032, 31046, 31039, 31046,
      31025, 31028, 31026, 31027, 31030, 31031, 31033, 31034, 31035, 31036, 31037, 31038,
      31040, 31041, 31042, 31043, 31044, 31047, 31048, 31049, 31050, 31051};
  // Roles 0 and 2 must be settled before the table is read, since their entries are 0. A role of
  // 34 or more falls back to 31046.
  const u32 role = e->role;
  if (role == 0) return e->memberKind != 0 ? 31046 : 31020;
  if (role == 2) return teamType && teamType->vehicleType != -1 ? 31024 : 31021;
  return role < 34 ? kText[role] : 31046;
}

u8 SOL_SoldiersInSight(Soldier* a, Soldier* b) {
  auto vehicleValue = [](const Soldier* s) -> u32 {
    const Team* team = team_access::TeamOf(*s);
    if (!team_access::IsMounted(team)) return 0;
    const Vehicle* v = team_access::VehicleOf(team);
    if (!v || !g_vehicleTypes || v->vehicleType < 0 || v->vehicleType >= g_vehicleTypeCount)
      return 0;
    return static_cast<u32>(g_vehicleTypes[v->vehicleType].size);
  };
  auto onGround = [](const Soldier* s) -> u8 {
    return team_access::IsMounted(team_access::TeamOf(*s)) ? 1 : 0;
  };
  // The trace needs places for these results, but only its return value is used.
  u32 hindrance = 0, hinderedTile = 0, reachedTile = 0;
  u8 hinderedElement = 0, reachedElement = 0;
  return Map_TraceTerrainLine(a->tile, a->subElement, static_cast<u8>(a->stance), vehicleValue(a),
                              onGround(a), b->tile, b->subElement, static_cast<u8>(b->stance),
                              vehicleValue(b), onGround(b), &hindrance, &hinderedTile,
                              &hinderedElement, &reachedTile, &reachedElement, nullptr);
}

void SOL_Surrender(Soldier* s, i8 captorPlayer, i16 captorTeam, u8 quiet) {
  // Since the state becomes 33 below, a second call for the same soldier does nothing.
  if (s->soldierType == 255 || s->health >= 3 || !InPlay(s)) return;
  for (i32 slot = 0; slot < 4; ++slot)
    if (WeaponItem* item = team_access::ItemInSlot(*s, slot))
      SOL_DropWeapon(s, item, static_cast<i8>(slot), 0);
  s->state = 33;
  s->stance = 2;  // hands up
  SOL_SetRestAction(s, 1);
  SOL_SetRestAction(s, 0);
  s->breakCount += 2;
  s->target.slot = 255;
  // Set after the rest actions, which would otherwise replace the hand code.
  s->handAction.code = 13;
  // Keeps the captor for SOL_ChangeState, which later chooses between states 34 and 35 by it.
  s->lastTargetTeam = captorTeam;
  if (captorTeam != -1) {
    const Team* captor = team_access::TeamAt(captorPlayer, captorTeam);
    if (captor && captor->leaderMember != 0xFFFF)
      if (Soldier* leader = team_access::SoldierAt(captorPlayer, captor->leaderMember))
        ++leader->meritCount;
  }
  if (!quiet) {
    if (Team* team = team_access::TeamOf(*s)) {
      // A team with no free slot keeps him: he surrenders inside it.
      if (team->memberCount == 1) team->status = 2;
      else TAI_DetachSoldier(team, s);
      u32 word = team->stressWord;
      // Raises the four-bit field at bit 24 to at least 4: 2 becomes 4, while 6 stays. The other
      // bits are kept.
      if (((word >> 24) & 15) < 4) word = (word & ~(15u << 24)) | (4u << 24);
      word |= 31u << 18;
      team->stressWord = word;
      INT_PlaySoundCue(10, team);
    }
  }
  INT_SoldierActionStarted(static_cast<u16>(s->index), static_cast<i8>(s->player),
                           static_cast<u32>(g_battleClock), 1);
}

// Call once per departing soldier: each call takes one from the team's memberCount, even when the
// state does not change, as for a casualty.
void SOL_ChangeState(Soldier* s) {
  bool leaves = false;
  if (IsAble(s) && InPlay(s)) {
    s->state = 34;
    leaves = true;
  } else if (s->state == 33 && s->health <= 2) {
    // A prisoner without a captor team leaves with 34, like an able soldier; one with a captor
    // gets 35.
    s->state = s->lastTargetTeam == -1 ? 34 : 35;
    leaves = true;
  }
  if (leaves) Map_ClearOccupied(static_cast<i32>(s->tile), static_cast<i8>(s->subElement), 1);

  Team* team = team_access::TeamOf(*s);
  if (!team) return;
  if (--team->memberCount == 0) {
    // An emptied team is refilled with the first former member still able and in play, taken from
    // his present team. Totals, position and route are then worked out again.
    for (u16 slot : team->formerMembers) {
      const Soldier* former = slot == 0xFFFF ? nullptr : team_access::SoldierAt(s->player, slot);
      if (!former || !IsAble(former) || !InPlay(former)) continue;
      if (Team* giver = team_access::TeamOf(*former)) TAI_TakeFirstMember(team, giver);
      TAI_UpdateTeamTotals(team);
      TAI_UpdateTeamPosition(team);
      COM_PlanTeamRoute(team, team->goalTile);
      break;
    }
  }
  for (u16 slot : team->members) {
    const Soldier* m = slot == 0xFFFF ? nullptr : team_access::SoldierAt(s->player, slot);
    // One able member in play, or one living prisoner, keeps the team going. The soldier who just
    // left has state 34 or 35 and does not count.
    if (m && ((IsAble(m) && InPlay(m)) || (m->state == 33 && m->health <= 2))) return;
  }
  team->status = 4;
  INT_ReportOrderResult(team, 13);
  // Cleared before the team is sent, so that INT_SendTeam sees it without its unit.
  team->aiUnit = nullptr;
  INT_SendTeam(team);
}
