// The periodic update of teams and soldiers: what changes slowly, spread over the passes
// so that each pass touches a quarter of every player's teams and soldiers; the decay of
// region threat and of fire and smoke spots; the test for players without teams.
#include "sim/team_access.h"

#include "data/data.h"
#include "front/front.h"

#include <algorithm>

using namespace team_access;

// Runs one branch of upkeep per call through COM_UpdateTeamsAndSoldiers: first-step setup, nothing
// while the clock stands still, a decay pass once 50 clock units have gone by, or an update pass.
// The update pass checks threats and exposure for a quarter derived from the clock, then updates
// windows of teams and soldiers that move along with per-player cursors kept between calls.
// COM_UpdateVehicleThreat leaves ratings on the vehicle for a later COM_CheckAbandonVehicle to
// read. After each branch but the idle one, the end test sets the battle status.
i32 g_lastDecayTime = 0;
// Slot at which the next team window of each player starts. It moves only in update passes, so a
// decay pass skips nobody.
i16 g_teamUpdateCursor[kMaxPlayers] = {};
i16 g_soldierUpdateCursor[kMaxPlayers] = {};

namespace {

constexpr u32 kReactionCountdown = 0x0F000000u;  // bits 24..27 of the stress word
constexpr i32 kDecayInterval = 50;
constexpr u32 kMountOrder = 15;
constexpr u32 kAttack = 17;
constexpr u32 kSmoke = 8;

constexpr u8 kMinor = 1;
constexpr u8 kImmobilized = 2;
constexpr u8 kAbandoned = 4;
constexpr u8 kDestroyed = 8;
constexpr u8 kBurning = 16;
constexpr u8 kExploded = 32;
constexpr u8 kBurnedOut = 64;

constexpr u32 kJammed = 1;
constexpr u32 kBroken = 2;
constexpr u32 kChambered = 8;

// The clamp keeps loops over players inside the arrays sized kMaxPlayers, whatever g_numSides
// holds.
i32 PlayerCount() { return std::clamp(g_numSides, 0, kMaxPlayers); }

// Without a game state, or for a side above 1, morale works as usual.
bool NoMoraleEffects(u8 side) {
  return g_gameState && side < 2 && g_gameState->noMoraleEffects[side] != 0;
}

// ---------------------------------------------------------------------------
// First step

void ResetTerrainEvents() {
  g_timedTerrainEventCount = 0;
  if (!g_timedTerrainEvents) return;
  for (i32 i = 0; i < kTimedTerrainEventCount; ++i) {
    TimedTerrainEvent& e = g_timedTerrainEvents[i];
    // An all-ones tile and a level of -1 mark the entry as empty, since 0 could be a real tile.
    e.tile = 0xFFFFFFFFu;
    e.subElement = 255;
    e.level = -1;
    e.explodeKind = 0;
    e.crater = 0;
    e.time = 0;
  }
}

void FirstStepInit() {
  for (i32 p = 0; p < PlayerCount(); ++p) {
    g_firstContact[p] = 0;
    TAI_ComputeForceMorale(static_cast<i8>(p));
    // The windows start again at slot 0, as a cursor left from an earlier battle could point past
    // the new teams.
    g_teamUpdateCursor[p] = 0;
    g_soldierUpdateCursor[p] = 0;
  }
  TAI_ComputeSideCohesion(0);
  TAI_ComputeSideCohesion(1);
  g_lastSuppressionMessageTime = g_lastMoraleMessageTime = 0;
  COM_AllocTeamContactTables();
  COM_UpdateArmourEdge();
  g_effectSlotCount = 0;
  for (i32 i = 0; i < kEffectSlotCount; ++i) Weap_ResetEffectSlot(i);
  ResetTerrainEvents();
  g_lastDecayTime = 0;
}

// ---------------------------------------------------------------------------
// Decay pass

void DecayThreat() {
  if (!g_mTiles) return;
  // Every player's slot decays, not only the first player of each side.
  for (i32 s = 0; s < PlayerCount(); ++s) {
    for (i32 m = 0; m < g_mTileCount; ++m) {
      MTile& region = g_mTiles[m];
      const i32 v = region.threat[s];
      i32 next = 0;
      if (v < 1) {
        next = 0;
      } else if (region.threatFresh[s] == 1) {
        // Fresh threat keeps three quarters once, then three sixteenths per pass: 100 goes to 75,
        // 14, 2 and 0. Clearing the mark here is what starts the fast fall.
        next = (3 * v) >> 2;
        region.threatFresh[s] = 0;
      } else {
        next = (3 * v) >> 4;
      }
      region.threat[s] = static_cast<i16>(next);
      INT_MarkRegion(m, next);
      // The directions go once the threat is down to 10 or less; in the run 100, 75, 14, 2 that
      // happens at 2.
      if (region.threat[s] <= 10) region.threatDirections[s] = 0;
    }
  }
}

void LowerAround(const EffectSlot& spot) {
  Weap_AddEffectSpot(spot.tile, spot.subElement, spot.spread, -1, 0, spot.kind);
}

void BurnDownSpots() {
  if (!g_effectSlots) return;
  // The bound is worked out anew on each turn because the trimming at the end of the loop body can
  // lower g_effectSlotCount.
  for (i32 i = 0; i < std::min(g_effectSlotCount, kEffectSlotCount); ++i) {
    EffectSlot& spot = g_effectSlots[i];
    if (spot.level == 0 || spot.timeLeft % 100 != 0) continue;
    // A spot is always made with a lifetime and a start level; one without either
    // would divide by zero, so it only burns down.
    if (spot.lifetime != 0 && spot.startLevel != 0 &&
        spot.timeLeft * 16 / spot.lifetime <= spot.level * 16 / spot.startLevel) {
      // The level falls when the share of time left, in sixteenths, is no more than the share of
      // level left. A spot with lifetime 800 and start level 4 drops at 800, 600, 400 and 200: at
      // 700 the time share is 14 against 12, so it waits.
      --spot.level;
      LowerAround(spot);
    }
    spot.timeLeft -= 100;
    // A spot ends when either its level or its time runs out, so one without a lifetime or start
    // level still goes away.
    if (spot.level < 1 || spot.timeLeft < 1) {
      // What remains on the spot's own tile is taken off step by step until the low four bits of
      // fire are 0. This must come before the reset, since LowerAround reads tile, spread and kind
      // from the slot.
      if (TileOnMap(spot.tile))
        while ((g_mapTiles[spot.tile].fire & 15) != 0) LowerAround(spot);
      if (spot.kind == 1) INT_UpdateAiCellFire(spot.tile);
      Weap_ResetEffectSlot(i);
    }
    // Only empty slots at the tail are trimmed. A gap in the middle stays, so the live spots keep
    // their indexes.
    while (g_effectSlotCount > 0 && g_effectSlots[g_effectSlotCount - 1].level == 0)
      --g_effectSlotCount;
  }
}

void DecayPass() {
  // The stamp is the actual clock, not the due time, so a late pass pushes the next one back and
  // missed intervals are not made up.
  g_lastDecayTime = g_battleClock;
  DecayThreat();
  INT_PumpDuringStep();
  BurnDownSpots();
  COM_UpdateArmourEdge();
  INT_PumpDuringStep();
}

// ---------------------------------------------------------------------------
// Update pass

// The quarters of the pass: all four at clock 0.
void QuarterRange(i32 n, bool all, i32 q, i32* begin, i32* end) {
  if (all) {
    *begin = 0;
    *end = std::max(n, 0);
  } else {
    COM_TeamQuarter(n, q, begin, end);
  }
}

// Slots cursor .. min(cursor + w, n) - 1 with w = max(n / 4, 1); the cursor moves on by
// w and back to 0 at the end.
template <typename Visit>
void RotatingWindow(i16* cursor, i32 n, Visit visit) {
  const i32 c = *cursor;
  // With 10 slots the window is 2 wide and a full round takes five passes; with 3 slots it is 1
  // wide. The minimum of 1 keeps a small player's cursor moving.
  const i32 w = std::max(n / 4, 1);
  // Both ends are bounded because n may have shrunk since the cursor was stored; the window is
  // then short or empty and the cursor goes back to 0.
  for (i32 i = std::max(c, 0); i < std::min(c + w, n); ++i) visit(i);
  const i32 next = c + w;
  *cursor = static_cast<i16>(next >= n ? 0 : next);
}

void UpdatePass(Battle* battle) {
  const i32 clock = g_battleClock;
  const bool all = clock == 0;
  // The quarter follows the clock: 10 gives 1, 30 gives 3, 40 gives 0 again. Unlike the cursors,
  // it moves on even when a decay pass takes the place of an update.
  const i32 q = (clock / 10) % 4;
  const i32 players = PlayerCount();

  u8 side = 0;
  for (i32 p = 0; p < players; ++p) {
    if (p == 0) side = static_cast<u8>(INT_PlayerToSide(0));
    i32 begin = 0;
    i32 end = 0;
    QuarterRange(g_teams[p] ? g_teamCount[p] : 0, all, q, &begin, &end);
    for (i32 slot = begin; slot < end; ++slot)
      COM_TeamThreatCheck(static_cast<i16>(slot), static_cast<i8>(p), side);
    INT_PumpDuringStep();
  }
  // A second loop, so that the threat checks of all players in this pass are done before any
  // exposure is updated.
  for (i32 p = 0; p < players; ++p) {
    i32 begin = 0;
    i32 end = 0;
    QuarterRange(g_teams[p] ? g_teamCount[p] : 0, all, q, &begin, &end);
    for (i32 slot = begin; slot < end; ++slot)
      COM_UpdateTeamExposure(TeamAt(static_cast<u8>(p), slot));
  }

  // At clock 0 only the threat and exposure checks run, for all teams; morale, the windows and the
  // fortifications wait for the next update pass.
  if (!all) {
    for (i32 p = 0; p < players; ++p) {
      TAI_ComputeForceMorale(static_cast<i8>(p));
      const i32 n = g_teams[p] ? g_teamCount[p] : 0;
      RotatingWindow(&g_teamUpdateCursor[p], n, [&](i32 slot) {
        COM_UpdateTeam(battle, TeamAt(static_cast<u8>(p), slot));
      });
      INT_PumpDuringStep();
    }
    for (i32 p = 0; p < players; ++p) {
      const i32 n = g_soldiers[p] ? g_soldierCount[p] : 0;
      RotatingWindow(&g_soldierUpdateCursor[p], n, [&](i32 slot) {
        COM_UpdateSoldier(battle, SoldierAt(static_cast<u8>(p), static_cast<u32>(slot)));
      });
      INT_PumpDuringStep();
    }
    TAI_ComputeSideCohesion(0);
    TAI_ComputeSideCohesion(1);
    for (FortificationSet* set : battle->fortifications)
      if (set) set->RevealSeen();
  }
  INT_PumpDuringStep();
}

u8 EndTest() {
  // Game kind 4 always reports 1, the value for a battle that goes on, and skips the player test,
  // so no player is set inactive here.
  if (g_gameState && g_gameState->gameKind == 4) return 1;
  return COM_CheckPlayersLeft();
}

// The weapon item of the vehicle type's main gun; the second item of the table when the
// type has none or its weapon does not burst with ammunition 1.
WeaponItem* MainGunItem(const Vehicle& vehicle) {
  const VehicleType* type = VehicleTypeOf(vehicle);
  WeaponItem* item = nullptr;
  // The bounds match the two mounts and three places of mountItems, so a type that marks a missing
  // gun with an index outside them reads nothing.
  if (type && type->mainGunMount >= 0 && type->mainGunMount < 2 && type->mainGunPlace >= 0 &&
      type->mainGunPlace < 3)
    item = ItemAt(vehicle.mountItems[type->mainGunMount][type->mainGunPlace]);
  const WeaponType* weapon = WeaponTypeOf(item);
  if (!weapon || weapon->blastValue[1] == -1) item = ItemAt(1);
  return item;
}

}  // namespace

// ---------------------------------------------------------------------------

void COM_TeamQuarter(i32 n, i32 quarter, i32* begin, i32* end) {
  n = std::max(n, 0);
  // Dividing late spreads the remainder: 10 teams give the bounds 0, 2, 5, 7, 10. With 3 teams the
  // first quarter is empty, yet the four quarters together still cover each slot once.
  const i32 bounds[5] = {0, n / 4, n / 2, 3 * n / 4, n};
  const i32 k = std::clamp(quarter, 0, 3);
  *begin = bounds[k];
  *end = bounds[k + 1];
}

u8 COM_UpdateTeamsAndSoldiers(Battle* battle) {
  if (!battle) return 1;
  // First-step setup comes before the test of the clock step, so it also runs while the clock
  // stands still. The flag is only read here, not cleared.
  if (g_firstStepPending == 1) {
    FirstStepInit();
  } else if (g_clockStep == 0) {
    // The idle branch leaves without the end test and keeps battle->status as it was.
    return 1;
  } else if (g_battleClock - g_lastDecayTime >= kDecayInterval) {
    // A decay pass takes the place of the update pass in this call; the two never run together.
    DecayPass();
  } else {
    UpdatePass(battle);
  }
  const u8 status = EndTest();
  battle->status = status;
  return status;
}

u8 COM_CheckPlayersLeft() {
  u8 result = 1;
  for (i32 p = 0; p < PlayerCount(); ++p) {
    bool inBattle = false;
    // One active team on the map is enough to keep a player in. A player without a team table
    // counts as having none.
    for (i32 t = 0; g_teams[p] && t < g_teamCount[p] && !inBattle; ++t) {
      const Team& team = g_teams[p][t];
      inBattle = OnMap(team) && IsActive(team);
    }
    if (inBattle) continue;
    const i8 side = INT_PlayerToSide(static_cast<i8>(p));
    // 14 means side 0 has a player without teams, 15 side 1. In a network game a player whose
    // commanderFlags entry is 0 gives 16 instead. Later players overwrite the result, so if player
    // 0 of side 0 and player 1 of side 1 are both out, outside that network case, 15 is returned.
    if (g_gameState && g_gameState->networkGame == 1 && g_gameState->commanderFlags[p] == 0)
      result = 16;
    else
      result = side == 0 ? 14 : side == 1 ? 15 : 16;
    // Done for each player without teams, not only for the one whose result is returned.
    GameState_SetPlayerActive(static_cast<u8>(p), 0);
  }
  return result;
}

void COM_UpdateTeam(Battle* battle, Team* team) {
  if (!team) return;
  if (OnMap(*team) && IsActive(*team)) {
    TAI_UpdateTeamTotals(team);
    TAI_ShareAmmoLoad(team);
    INT_UpdateAiUnitFromTeam(team);
    TAI_UpdateCommandValue(team);
    if (IsMounted(*team)) TAI_ReseatVehicleCrew(team);
    u16 grades[6] = {};
    // The array is used twice, with 0 for soft targets and 1 for armour, so the first grades must
    // be copied out before the second call.
    TAI_TeamFirepowerByRange(team, 0, grades);
    std::copy(std::begin(grades), std::end(grades), std::begin(team->firepowerSoft));
    TAI_TeamFirepowerByRange(team, 1, grades);
    std::copy(std::begin(grades), std::end(grades), std::begin(team->firepowerArmour));
    // With morale effects off, the team neither assesses threats nor changes state nor abandons
    // its vehicle, and the reaction countdown is wiped so that none stays pending.
    if (!NoMoraleEffects(team->side)) {
      COM_AssessThreats(team);
      COM_UpdateTeamState(team);
      if (IsVehicleTeam(*team)) COM_CheckAbandonVehicle(team);
    } else {
      team->stressWord &= ~kReactionCountdown;
    }
    // The answer is not used; the call is made for the order result it reports when the carrier is
    // gone or damaged.
    if (team->givenOrder.kind == kMountOrder) COM_CheckCarrier(team);
    const MTile* region = MTileOf(team->tile);
    // Contact is forgotten when the region has gone quiet and more than 50 clock units have
    // passed: a contact at 200 is dropped from 251 on.
    if (region && team->player < kMaxPlayers && region->threat[team->player] < 10 &&
        team->contactTime + 50 < g_battleClock) {
      team->contactMask = 0;
      team->contactNoticed = 0;
    }
    INT_SendTeamData(team);
    COM_CheckVictoryLocation(battle, team);
  }
  // Outside the block above, so a mounted team that is off the map or inactive still gets this
  // call, and with it the draws for explosion and burning out.
  if (IsMounted(*team)) COM_UpdateVehicleThreat(team);
}

void COM_UpdateSoldier(Battle*, Soldier* soldier) {
  if (!CanAct(soldier)) return;
  if (NoMoraleEffects(soldier->side)) {
    // These fixed values are the ones that the test at the end of this function takes for calm.
    soldier->suppression = 1;
    soldier->moraleState = 4;
  } else {
    COM_UpdateMoraleValue(soldier);
    COM_UpdateSuppression(soldier, 1);
    COM_UpdateMoraleState(soldier);
  }
  // Comes after the morale update because the weapon risk grows with a moraleState below 4.
  COM_UpdateWeaponState(soldier);
  COM_UpdateFatigue(soldier);
  Team* team = TeamOf(*soldier);
  soldier->avoidMask = COM_ThreatDirections(team, nullptr, 1);
  // Drawn only for a calm foot soldier in cover.
  if (!IsVehicleTeam(team) && soldier->legMode == 5 && soldier->moraleState >= 4 &&
      soldier->suppression == 1 && Rand_Next() % 5 == 0)
    soldier->legMode = 3;
}

bool COM_CheckCarrier(Team* team) {
  if (!team) return false;
  const Team* carrier = team->carrier;
  // The carrier's vehicle index is looked up under this team's own player, so both must belong to
  // the same player.
  const Vehicle* vehicle =
      carrier && carrier->vehicle != kNoVehicle ? VehicleAt(team->player, carrier->vehicle) : nullptr;
  if (!vehicle) {
    INT_ReportOrderResult(team, 12);
    return false;
  }
  // Any damage flag at all rules the carrier out, even a minor one, and is reported as 11; a
  // missing vehicle is reported as 12.
  if (vehicle->damageFlags != 0) {
    INT_ReportOrderResult(team, 11);
    return false;
  }
  return true;
}

void COM_CheckAbandonVehicle(Team* team) {
  Vehicle* vehicle = VehicleOf(team);
  if (!vehicle) return;
  const u8 flags = vehicle->damageFlags;
  // Only a vehicle with minor damage or one that cannot move is considered. A crew that has
  // already left is not asked again.
  if ((flags & (kMinor | kImmobilized)) == 0 || (flags & kAbandoned) != 0) return;
  // Drawn only for a Minor or Immobilized vehicle not yet abandoned.
  if (COM_CheckTrait(team->avgMorale, team->stress) != 6) return;
  const bool immobilized = (flags & kImmobilized) != 0;
  // One reason suffices: stuck while in contact with a threat, targeted by a threat rated above
  // 20, stuck without a working weapon, or out of ammunition. The ratings come from an earlier
  // COM_UpdateVehicleThreat, since COM_UpdateTeam makes that call after this one.
  const bool bails = (immobilized && team->contactMask != 0 && vehicle->threatRating > 1) ||
                     (vehicle->targetedByThreat == 1 && vehicle->threatRating > 20 && flags != 0) ||
                     (immobilized && !Veh_HasWorkingWeapon(vehicle)) || team->ammoLevel == 0;
  if (bails) TAI_CrewBailsOut(vehicle);
}

void COM_UpdateVehicleThreat(Team* team) {
  Vehicle* vehicle = VehicleOf(team);
  if (!vehicle) return;
  // The old facing is kept for comparison, because the field is reset before the search and the
  // smoke rule further down needs to know whether it changed.
  const i16 before = vehicle->threatFacing;
  vehicle->threatFacing = -1;
  vehicle->threatRating = 0;
  for (i32 q = 0; q < PlayerCount(); ++q) {
    if (!g_teams[q] || INT_PlayerToSide(static_cast<i8>(q)) == static_cast<i8>(team->side)) continue;
    for (i32 t = 0; t < g_teamCount[q]; ++t) {
      Team* enemy = TeamAt(static_cast<u8>(q), t);
      if (!enemy || !OnMap(*enemy) || !IsActive(*enemy)) continue;
      const TeamContactEntry* entry = ContactEntryOf(*team, q, t);
      if (!entry || entry->known != 1) continue;
      // An enemy whose fire would have no effect on this team at the contact's distance is no
      // threat, however many points it is worth.
      if (TAI_FireEffectOn(enemy, nullptr, team, entry->distance, 1, 255, 1, nullptr, -1) <= 0)
        continue;
      const TeamType* type = TypeOf(*enemy);
      const bool targets = enemy->currentActivity.targetTeam == static_cast<u16>(team->index) &&
                           enemy->currentActivity.targetPlayer == team->player;
      i32 rating = type ? type->pointValue : 0;
      // Being aimed at doubles the rating, so an enemy of 30 points that targets this team
      // outranks one of 50 that does not, 60 to 50.
      if (targets) rating *= 2;
      // Strictly greater, so the first of two equal threats stays, and a team worth no points
      // never sets a facing.
      if (rating > vehicle->threatRating) {
        vehicle->threatRating = rating;
        vehicle->threatFacing = static_cast<i16>(Map_FacingToPosition(
            static_cast<i32>(vehicle->tile), static_cast<i8>(vehicle->subElement), 5, 5,
            static_cast<i32>(enemy->tile), static_cast<i8>(enemy->subElement), 5, 5));
        vehicle->targetedByThreat = targets ? 1 : 0;
      }
    }
  }
  // Without a rated threat the contact directions serve instead. Eight directions are scaled to
  // 128 facings, so direction 3 becomes 48. The rating stays 0.
  if (vehicle->threatFacing == -1 && team->contactMask != 0)
    vehicle->threatFacing =
        static_cast<i16>(Map_DirectionFromMask(team->contactMask, team->side) * 128 / 8);
  // A threat from a new facing lets the vehicle use smoke again.
  if (vehicle->threatFacing != before) vehicle->smokeUsed = 0;
  vehicle->avoidMaskCopy = COM_ThreatDirections(team, nullptr, 1);
  vehicle->threatDirections = COM_ThreatDirections(team, nullptr, 0);
  const u32 activity = team->currentActivity.kind;
  // The aim is dropped only when there is no target team and the activity is neither attack nor
  // smoke, as those two may aim without one.
  if (!COM_TeamTargetTeam(team) && activity != kAttack && activity != kSmoke)
    vehicle->hullAimFacing = vehicle->turretAimFacing = -1;

  // Both draws only for a burning vehicle; the first only while it is still whole.
  const u8 flags = vehicle->damageFlags;
  if ((flags & kBurning) && !(flags & (kExploded | kDestroyed)) && Rand_Next() % 100 == 1) {
    Veh_ApplyDamage(vehicle, 0, kExploded, 1);
    if (WeaponItem* gun = MainGunItem(*vehicle))
      COM_RoundImpact(gun, 0, 1, 8, static_cast<i32>(team->tile), team->subElement, 2, nullptr,
                      nullptr, g_battleClock, 0);
  }
  // The flags are read again and not taken from the copy above, as the explosion may have changed
  // them. One draw in 10000 puts the fire out for good by swapping burning for burned out.
  if ((vehicle->damageFlags & kBurning) && Rand_Next() % 10000 == 1) {
    vehicle->damageFlags = static_cast<u8>((vehicle->damageFlags & ~kBurning) | kBurnedOut);
    Veh_ApplyDamage(vehicle, 0, kBurnedOut, 1);
  }
}

void COM_UpdateWeaponState(Soldier* soldier) {
  if (!soldier) return;
  const Team* team = TeamOf(*soldier);
  const Soldier* assistant =
      team && team->assistant >= 0 ? SoldierAt(team->player, static_cast<u32>(team->assistant))
                                   : nullptr;
  // Each step of morale below 4 counts 1, for the soldier and for the assistant alike: morale 2
  // and 1 give 2 + 3 = 5, which adds 50 to the wear in the risk below.
  i32 handicap = soldier->moraleState < 4 ? 4 - soldier->moraleState : 0;
  if (assistant && assistant->moraleState < 4) handicap += 4 - assistant->moraleState;
  for (i32 slot = 0; slot < 5; ++slot) {
    WeaponItem* item = ItemInSlot(*soldier, slot);
    // Only a worn, loaded weapon that names this soldier as holder goes on. The others are skipped
    // whole, so they do not cool here either.
    if (!item || item->wear <= 0 || (item->flags & kChambered) == 0 ||
        item->holder != static_cast<u16>(soldier->index))
      continue;
    const WeaponType* type = WeaponTypeOf(*item);
    if (!type) continue;
    i32 skill = soldier->attrE;
    // The assistant's skill counts only for an item with a crew entry; 0xFFFF means none.
    if (item->crew != 0xFFFF && assistant) skill = COM_ModifyTrait(soldier->attrE, assistant->attrE);
    // Lower reliability raises the base risk: 400 gives 112, and a wear of 30 with a handicap of 5
    // modifies it by 80.
    const i32 risk = COM_ModifyTrait(512 - type->reliability, item->wear + 10 * handicap);
    // Drawn only for a worn weapon of his own with a round chambered.
    const i32 outcome = COM_CheckTrait(skill, risk);
    // Outcome 6 breaks the weapon and 5 jams it. The item is sent only then, so cooling alone
    // sends nothing.
    if (outcome == 6 || outcome == 5) {
      item->flags |= outcome == 6 ? kBroken : kJammed;
      INT_SendWeapon(item);
    }
    // Cooling comes after the check, so the risk is taken from the wear before this pass. It stops
    // at 0, and from then on the weapon is skipped.
    item->wear = std::max(0, item->wear - type->cooling);
  }
}

// Multiplies by 16, so level 5 becomes 80. The i8 is widened first and cannot overflow.
i32 COM_ScaleLevel(i8 v) { return v * 128 / 8; }

// The same classes as IsArmouredClass in paths.cpp; a class added to one list has to be considered
// for the other.
bool COM_IsHeavyWeaponClass(u8 teamClass) {
  return teamClass == 9 || teamClass == 11 || teamClass == 12 || teamClass == 13 ||
         teamClass == 19;
}

i32 COM_GradedEffect(i32 resistance, i32 amount) {
  // The die is cast before the amount is looked at, even for an amount below 10.
  const i32 d = COM_RollDice512();
  if (amount < 10) return 0;
  static constexpr i32 kEffects[5][5] = {
      {40, 20, 0, 0, 0},      {80, 40, 20, 0, 0},     {120, 60, 30, 0, 0},
      {160, 80, 40, 20, 0},   {240, 120, 60, 30, 0},
  };
  // The amount picks the row, with each limit belonging to the row above it: 19 is still row 0, 20
  // is row 1.
  const i32 row = amount < 20 ? 0 : amount < 50 ? 1 : amount < 100 ? 2 : amount < 200 ? 3 : 4;
  const i32 v = resistance;
  // A high roll against the resistance gives the stronger effect. With resistance 100 and amount
  // 60, a roll above 150 gives 120, above 100 gives 60, above 50 gives 30, and anything lower
  // gives 0.
  const i32 column = d > (3 * v) >> 1 ? 0 : d > v ? 1 : d > v >> 1 ? 2 : d > v >> 2 ? 3 : 4;
  return kEffects[row][column];
}
