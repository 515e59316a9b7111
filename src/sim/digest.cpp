// A digest of the battle's units: every field of every soldier, team, vehicle and weapon
// item, and the generator's seed. Two runs that should be the same battle must give the
// same digest, so links between records enter as the (player, slot) they name, never as
// addresses.
#include "sim/sim_local.h"

#include "data/data.h"
#include "sim/fire.h"
#include "sim/queues.h"

#include <cstdio>
#include <type_traits>

namespace {

// FNV-1a over the little-endian bytes of each field, in declaration order.
struct Digest {
  // Each byte is folded in before the multiply, so order counts as well as content, and the u64 is
  // meant to wrap. From a start of zero, leading zero bytes would leave no trace.
  u64 value = 14695981039346656037ull;
  void Byte(u8 b) {
    value ^= b;
    value *= 1099511628211ull;
  }
};

// Takes integers only, so a pointer field does not compile here and no address can slip in. A bool
// does not compile either, having no make_unsigned form, which is why the links below write
// u8{...}.
template <typename T>
  requires std::is_integral_v<T>
void Mix(Digest& d, T v) {
  using U = std::make_unsigned_t<T>;
  // The bytes come from shifts, not from memory, so the host's byte order has no effect. An i16 of
  // -2 gives FE and then FF. The width counts too: widening a field changes the digest even when
  // its value stays the same.
  U u = static_cast<U>(v);
  for (u32 i = 0; i < sizeof(T); ++i) d.Byte(static_cast<u8>(u >> (8 * i)));
}

// The overloads for records are declared further down and are still found, because Digest lives in
// the same unnamed namespace. An array goes in whole, unused tail included.
template <typename T, size_t N>
void Mix(Digest& d, const T (&array)[N]) {
  for (size_t i = 0; i < N; ++i) Mix(d, array[i]);
}

// Where a team link points: its player and slot, or (255, 0xFFFF) for none.
void MixLink(Digest& d, const Team* team) {
  // A missing link still adds bytes. If it added none, a list of nothing and then team A would
  // give the same digest as A and then nothing.
  if (!team) {
    Mix(d, u8{255});
    Mix(d, u16{0xFFFF});
    return;
  }
  Mix(d, team->player);
  Mix(d, team->index);
}

template <size_t N>
void MixLink(Digest& d, Team* const (&teams)[N]) {
  for (size_t i = 0; i < N; ++i) MixLink(d, teams[i]);
}

// The strategic layer's records are its own; here only whether there is one.
void MixLink(Digest& d, const AiGoal* goal) { Mix(d, u8{goal != nullptr}); }
// Two different units give the same byte, so only gaining or losing the link shows.
void MixLink(Digest& d, const AiUnit* unit) { Mix(d, u8{unit != nullptr}); }

// Grown fields must join the lists below.
static_assert(sizeof(Soldier) == 1088, "a Soldier field changed: update its digest list");
// These checks see the size alone. A field that fits into padding, or two that swap places, will
// pass, so the list has to be updated by hand. Team holds pointers, so its size also assumes one
// pointer width.
static_assert(sizeof(Team) == 952, "a Team field changed: update its digest list");
static_assert(sizeof(Vehicle) == 360, "a Vehicle field changed: update its digest list");
static_assert(sizeof(WeaponItem) == 36, "a WeaponItem field changed: update its digest list");

// The sequence number tells a restarted action from one that simply ran on: SOL_CrewStartDrive,
// for one, raises it at each fresh start.
void Mix(Digest& d, const SoldierAction& r) {
  Mix(d, r.code);
  Mix(d, r.elapsed);
  Mix(d, r.duration);
  Mix(d, r.targetTile);
  Mix(d, r.targetSubElement);
  Mix(d, r.direction);
  Mix(d, r.sequence);
}

// The target is named by stored numbers, not by pointers, so its fields can go in as they stand.
void Mix(Digest& d, const SoldierTarget& r) {
  Mix(d, r.slot);
  Mix(d, r.ammo);
  Mix(d, r.fireMode);
  Mix(d, r.targetSoldier);
  Mix(d, r.targetVehicle);
  Mix(d, r.targetTeam);
  Mix(d, r.targetPlayer);
  Mix(d, r.targetTile);
  Mix(d, r.targetSubElement);
  Mix(d, r.rangingTarget);
  Mix(d, r.rangingShots);
  Mix(d, r.sightObstruction);
  Mix(d, r.range);
  Mix(d, r.direction);
  Mix(d, r.sweepState);
  Mix(d, r.targetCover);
  Mix(d, r.targetProtection);
  Mix(d, r.sightSamples);
  Mix(d, r.aimLevel);
  Mix(d, r.blind);
  Mix(d, r.hitChance);
  Mix(d, r.shotCover);
  Mix(d, r.effect);
}

void Mix(Digest& d, const TeamOrder& r) {
  Mix(d, r.kind);
  Mix(d, r.tile);
  Mix(d, r.subElement);
  Mix(d, r.targetTeam);
  Mix(d, r.targetPlayer);
  Mix(d, r.serial);
  Mix(d, r.preciseGoal);
}

void Mix(Digest& d, const Waypoint& r) {
  Mix(d, r.tile);
  Mix(d, r.subElement);
  Mix(d, r.flag);
}

// Reserved fields go in as well, so a stray write into one shows up as a difference.
void Mix(Digest& d, const SoldierSetup& r) {
  Mix(d, r.name);
  Mix(d, r.soldierType);
  Mix(d, r.memberSlot);
  Mix(d, r.rank);
  Mix(d, r.reserved29);
  Mix(d, r.attrL);
  Mix(d, r.attrP);
  Mix(d, r.attrI);
  Mix(d, r.attrE);
  Mix(d, r.attrBM);
  Mix(d, r.memberKind);
  Mix(d, r.careerScore);
  Mix(d, r.reserved58);
  Mix(d, r.awards);
  Mix(d, r.woundCount);
  Mix(d, r.worstHealth);
  Mix(d, r.career);
  Mix(d, r.role);
  Mix(d, r.reserved112);
}

void Mix(Digest& d, const TeamSetup& r) {
  Mix(d, r.userName);
  Mix(d, r.teamType);
  Mix(d, r.members);
  Mix(d, r.vehicle);
  Mix(d, r.reserved91);
  Mix(d, r.setupMorale);
  Mix(d, r.setupE);
  Mix(d, r.pointValue);
  Mix(d, r.reserved102);
  Mix(d, r.setupBM);
  Mix(d, r.noMessages);
  Mix(d, r.reserved109);
  Mix(d, r.tag);
}

void Mix(Digest& d, const VehicleSetup& r) {
  Mix(d, r.name);
  Mix(d, r.vehicleType);
  Mix(d, r.weaponLost);
  Mix(d, r.startImmobilised);
  Mix(d, r.startBrokenDown);
  Mix(d, r.reserved39);
}

// The cast picks the overload for the inherited part; without it the call would come straight back
// here without end. The order of the lines is part of the digest, so values compare only between
// builds that share the same list.
void Mix(Digest& d, const Soldier& r) {
  Mix(d, static_cast<const SoldierSetup&>(r));
  Mix(d, r.index);
  Mix(d, r.side);
  Mix(d, r.player);
  Mix(d, r.state);
  Mix(d, r.team);
  Mix(d, r.homeTeam);
  Mix(d, r.teamSlot);
  Mix(d, r.vehicleKillsClass1);
  Mix(d, r.vehicleKillsOther);
  Mix(d, r.vehicleKillsClass4);
  Mix(d, r.infantryCasualtiesCaused);
  Mix(d, r.crewCasualtiesCaused);
  Mix(d, r.meritCount);
  Mix(d, r.breakCount);
  Mix(d, r.reserveAmmo);
  Mix(d, r.weaponSlots);
  Mix(d, r.ammoLevel);
  Mix(d, r.armourValue);
  Mix(d, r.armourChance);
  Mix(d, r.health);
  Mix(d, r.suppression);
  Mix(d, r.moraleState);
  Mix(d, r.stateDetail);
  Mix(d, r.fatigue);
  Mix(d, r.exertion);
  Mix(d, r.cover);
  Mix(d, r.protection);
  Mix(d, r.stance);
  Mix(d, r.tile);
  Mix(d, r.subElement);
  Mix(d, r.facing);
  Mix(d, r.nextStepTile);
  Mix(d, r.nextStepSubElement);
  Mix(d, r.nextStepDirection);
  Mix(d, r.avoidMask);
  Mix(d, r.threatMask);
  Mix(d, r.stress);
  Mix(d, r.moraleValue);
  Mix(d, r.moraleBase);
  Mix(d, r.shockStress);
  Mix(d, r.threatStress);
  Mix(d, r.fatigueStress);
  Mix(d, r.legAction);
  Mix(d, r.handAction);
  Mix(d, r.waypointIndex);
  Mix(d, r.destTile);
  Mix(d, r.destSubElement);
  Mix(d, r.destValue);
  Mix(d, r.prevTile1);
  Mix(d, r.prevSubElement1);
  Mix(d, r.prevTile2);
  Mix(d, r.prevSubElement2);
  Mix(d, r.routeStall);
  Mix(d, r.destDistance);
  Mix(d, r.moveDistance);
  Mix(d, r.target);
  Mix(d, r.shotProtection);
  Mix(d, r.lastTargetTeam);
  Mix(d, r.lastTargetTile);
  Mix(d, r.legMode);
  Mix(d, r.fireStatus);
  Mix(d, r.hardestAction);
  Mix(d, r.exposure);
  Mix(d, r.visibility);
  Mix(d, r.nearEnemyDistance);
  Mix(d, r.baseLoad);
  Mix(d, r.encumbrance);
  Mix(d, r.encumbranceLoad);
  Mix(d, r.flankFlag);
  Mix(d, r.inContact);
  Mix(d, r.nearEnemySoldier);
  Mix(d, r.nearEnemyPlayer);
  Mix(d, r.nearEnemyVehicle);
  Mix(d, r.nearEnemyVehiclePlayer);
  Mix(d, r.teamThought);
}

// Passengers and carrier go through MixLink and enter as player and slot, while goal and aiUnit
// enter only as present or absent. A plain Mix would not compile for these pointers.
void Mix(Digest& d, const Team& r) {
  Mix(d, static_cast<const TeamSetup&>(r));
  Mix(d, r.index);
  Mix(d, r.player);
  Mix(d, r.side);
  Mix(d, r.teamKind);
  Mix(d, r.teamName);
  Mix(d, r.status);
  Mix(d, r.ammoLevel);
  Mix(d, r.memberCount);
  Mix(d, r.passengerCount);
  Mix(d, r.commandValue);
  Mix(d, r.peakCommandValue);
  Mix(d, r.commandSource);
  Mix(d, r.leadershipValue);
  Mix(d, r.leaderMember);
  Mix(d, r.weaponHolder);
  Mix(d, r.assistant);
  Mix(d, r.thirdMember);
  Mix(d, r.fourthMember);
  Mix(d, r.scanArc);
  Mix(d, r.facing);
  Mix(d, r.preferredFacing);
  Mix(d, r.tile);
  Mix(d, r.subElement);
  Mix(d, r.goalTile);
  Mix(d, r.goalSubElement);
  Mix(d, r.cover);
  Mix(d, r.protection);
  Mix(d, r.contactNoticed);
  Mix(d, r.seenThreat);
  Mix(d, r.seenThreatHandled);
  Mix(d, r.alertState);
  Mix(d, r.contactMask);
  Mix(d, r.contactTime);
  Mix(d, r.exposureSum);
  Mix(d, r.avoidMask);
  Mix(d, r.inSightMask);
  Mix(d, r.avgExperience);
  Mix(d, r.avgMorale);
  Mix(d, r.avgFatigue);
  Mix(d, r.posture);
  Mix(d, r.morale);
  Mix(d, r.stressWord);
  Mix(d, r.moraleBoostFlags);
  Mix(d, r.stress);
  Mix(d, r.stressFlag);
  MixLink(d, r.goal);
  Mix(d, r.goalSubPosition);
  Mix(d, r.newOrder);
  Mix(d, r.givenOrder);
  Mix(d, r.routeCount);
  Mix(d, r.routeIndex);
  Mix(d, r.route);
  Mix(d, r.runOrder);
  Mix(d, r.currentActivity);
  Mix(d, r.previousActivity);
  Mix(d, r.stepTime);
  Mix(d, r.arrivedCount);
  MixLink(d, r.aiUnit);
  MixLink(d, r.passengers);
  MixLink(d, r.carrier);
  Mix(d, r.mountState);
  Mix(d, r.exposure);
  Mix(d, r.teamVisibility);
  Mix(d, r.parentTeam);
  Mix(d, r.startVehicle);
  Mix(d, r.formerMembers);
  Mix(d, r.flankers);
  Mix(d, r.firepowerSoft);
  Mix(d, r.firepowerArmour);
  Mix(d, r.mineWarned);
  Mix(d, r.netHasAmmo);
  Mix(d, r.bailedOut);
  Mix(d, r.passengersUnloaded);
}

// What the driver's search remembers belongs here as much as the position does: stepSearchFails,
// for example, decides which side is probed first, so two runs that differ in it can part at a
// later step.
void Mix(Digest& d, const Vehicle& r) {
  Mix(d, static_cast<const VehicleSetup&>(r));
  Mix(d, r.index);
  Mix(d, r.side);
  Mix(d, r.player);
  Mix(d, r.crewTeam);
  Mix(d, r.mountItems);
  Mix(d, r.mountAmmo);
  Mix(d, r.hullFacing);
  Mix(d, r.hullGoalFacing);
  Mix(d, r.hullAimFacing);
  Mix(d, r.turretFacing);
  Mix(d, r.turretGoalFacing);
  Mix(d, r.turretAimFacing);
  Mix(d, r.seats);
  Mix(d, r.crewExposed);
  Mix(d, r.bogLevel);
  Mix(d, r.damageFlags);
  Mix(d, r.cover);
  Mix(d, r.protection);
  Mix(d, r.driveState);
  Mix(d, r.speed);
  Mix(d, r.tile);
  Mix(d, r.subElement);
  Mix(d, r.frontTile);
  Mix(d, r.frontSubElement);
  Mix(d, r.driveDirection);
  Mix(d, r.stepDuration);
  Mix(d, r.driveSerial);
  Mix(d, r.stepSearchFails);
  Mix(d, r.blockedByVehicle);
  Mix(d, r.destTile);
  Mix(d, r.previousTile);
  Mix(d, r.previousSubElement);
  Mix(d, r.groundHeights);
  Mix(d, r.stuckReports);
  Mix(d, r.threatFacing);
  Mix(d, r.threatRating);
  Mix(d, r.smokeUsed);
  Mix(d, r.targetedByThreat);
  Mix(d, r.crewCapacity);
  Mix(d, r.avoidMaskCopy);
  Mix(d, r.threatDirections);
}

// The holder and the vehicle are kept as numbers, so no MixLink is needed here.
void Mix(Digest& d, const WeaponItem& r) {
  Mix(d, r.index);
  Mix(d, r.weaponType);
  Mix(d, r.holder);
  Mix(d, r.groundTile);
  Mix(d, r.crew);
  Mix(d, r.looseAmmoSlot);
  Mix(d, r.vehicle);
  Mix(d, r.mount);
  Mix(d, r.mountSeat);
  Mix(d, r.flags);
  Mix(d, r.loadedAmmo);
  Mix(d, r.lastAmmoType);
  Mix(d, r.roundsLoaded);
  Mix(d, r.wear);
}

void Mix(Digest& d, const EffectSlot& r) {
  Mix(d, r.tile);
  Mix(d, r.subElement);
  Mix(d, r.level);
  Mix(d, r.startLevel);
  Mix(d, r.spread);
  Mix(d, r.extra);
  Mix(d, r.kind);
  Mix(d, r.timeLeft);
  Mix(d, r.lifetime);
}

void Mix(Digest& d, const TimedTerrainEvent& r) {
  Mix(d, r.tile);
  Mix(d, r.subElement);
  Mix(d, r.level);
  Mix(d, r.explodeKind);
  Mix(d, r.crater);
  Mix(d, r.rubble);
  Mix(d, r.crush);
  Mix(d, r.time);
  Mix(d, r.extra);
}

void Mix(Digest& d, const PendingBlast& r) {
  Mix(d, r.weaponType);
  Mix(d, r.range);
  Mix(d, r.ammo);
  Mix(d, r.tile);
  Mix(d, r.subElement);
  Mix(d, r.direction);
  Mix(d, r.time);
}

// Only the entries between tail and head are live; the rest is stale.
void Mix(Digest& d, const DelayedHitQueue& q) {
  Mix(d, q.head);
  Mix(d, q.tail);
  // Walks the ring from tail up to, but not including, head. With capacity 8, tail 6 and head 1 it
  // takes 6, 7 and 0; equal ends mean empty. A queue without storage adds just its two ends.
  for (u32 i = q.tail; q.kind && i != q.head; i = (i + 1) % static_cast<u32>(q.capacity)) {
    Mix(d, q.kind[i]);
    Mix(d, q.target[i]);
    Mix(d, q.player[i]);
    Mix(d, q.time[i]);
    Mix(d, q.value[i]);
  }
}

// Sounds still waiting count as battle state. Head and tail enter as raw positions, so the same
// sounds held elsewhere in the ring give another digest.
void Mix(Digest& d, const DelayedSoundQueue& q) {
  Mix(d, q.head);
  Mix(d, q.tail);
  for (u32 i = q.tail; q.sound && i != q.head; i = (i + 1) % static_cast<u32>(q.capacity)) {
    Mix(d, q.sound[i]);
    Mix(d, q.time[i]);
    Mix(d, q.tile[i]);
    Mix(d, q.subElement[i]);
  }
}

// The two queues above have no such check: a new column there must be added to its loop by hand.
static_assert(sizeof(EffectSlot) == 24, "an EffectSlot field changed: update its digest list");
static_assert(sizeof(TimedTerrainEvent) == 24,
              "a TimedTerrainEvent field changed: update its digest list");
static_assert(sizeof(PendingBlast) == 20, "a PendingBlast field changed: update its digest list");

}  // namespace

// Folds the unit digest in as a single number, then adds what lives outside the units. When two
// runs agree in COM_UnitDigest but not here, the difference lies in the clock, the effects, the
// timed events, the blasts or the queues.
u64 COM_BattleDigest() {
  Digest d;
  Mix(d, COM_UnitDigest());
  Mix(d, g_battleClock);
  // Free entries keep stale fields: only the live ones, with their index, enter.
  Mix(d, g_effectSlotCount);
  // A null array is skipped, so the digest can be taken before the effects are allocated; the
  // count above still enters.
  for (i32 i = 0; g_effectSlots && i < kEffectSlotCount; ++i)
    if (g_effectSlots[i].tile != 0xFFFFFFFFu) {
      // Without the index, the same effect in another slot would pass as equal.
      Mix(d, i);
      Mix(d, g_effectSlots[i]);
    }
  Mix(d, g_timedTerrainEventCount);
  for (i32 i = 0; g_timedTerrainEvents && i < kTimedTerrainEventCount; ++i)
    if (g_timedTerrainEvents[i].tile != 0xFFFFFFFFu) {
      Mix(d, i);
      Mix(d, g_timedTerrainEvents[i]);
    }
  Mix(d, COM_PendingBlastCount());
  const PendingBlast* blasts = COM_PendingBlasts();
  // A blast has its free mark in weaponType, where the two lists above have it in tile.
  for (i32 i = 0; blasts && i < kPendingBlastCount; ++i)
    if (blasts[i].weaponType != 0xFFFFFFFFu) {
      Mix(d, i);
      Mix(d, blasts[i]);
    }
  Mix(d, g_delayedHits);
  Mix(d, g_delayedSounds);
  return d.value;
}

// Each list is preceded by its count, so a record cannot pass from one player's list to the next
// unnoticed. A list with no storage adds only its numbers.
u64 COM_UnitDigest() {
  Digest d;
  for (i32 p = 0; p < kMaxPlayers; ++p) {
    Mix(d, g_soldierCount[p]);
    for (i32 i = 0; g_soldiers[p] && i < g_soldierCount[p]; ++i) Mix(d, g_soldiers[p][i]);
    Mix(d, g_vehicleCount[p]);
    for (i32 i = 0; g_vehicles[p] && i < g_vehicleCount[p]; ++i) Mix(d, g_vehicles[p][i]);
    Mix(d, g_teamCount[p]);
    Mix(d, g_teamCapacity[p]);
    // Teams run to the capacity, not the count, so slots beyond the count enter with whatever they
    // hold.
    for (i32 i = 0; g_teams[p] && i < g_teamCapacity[p]; ++i) Mix(d, g_teams[p][i]);
  }
  Mix(d, g_weaponItemCount);
  for (i32 i = 0; g_weaponItems && i < g_weaponItemCount; ++i) Mix(d, g_weaponItems[i]);
  // A run that has drawn one random number too many shows it here, even while its units still
  // match.
  Mix(d, Rand_GetSeed());
  return d.value;
}

// ---- digest lines
namespace {

// The same start as Digest's own, which makes the running hash a plain FNV-1a over the text of the
// lines.
constexpr u64 kLineHashStart = 14695981039346656037ull;

void HashLine(DigestLines* lines, const char* text) {
  // Takes up the hash where the last line left it, so the order of the lines counts too.
  Digest d{lines->hash};
  for (const char* c = text; *c; ++c) d.Byte(static_cast<u8>(*c));
  // The line's text has no newline of its own; this one keeps "ab", "c" apart from "a", "bc".
  d.Byte('\n');
  lines->hash = d.value;
}

}  // namespace

// With the next clock at 0, the first call from clock 0 on is due at once. An interval of zero or
// less turns the lines off.
void COM_StartDigestLines(DigestLines* lines, i32 interval) {
  *lines = DigestLines{interval, 0, kLineHashStart, 0};
}

// `out` must have room for kDigestLineSize characters and is left untouched when the result is
// false.
bool COM_DigestLineIfDue(DigestLines* lines, char* out) {
  if (lines->interval <= 0 || g_battleClock < lines->nextClock) return false;
  std::snprintf(out, kDigestLineSize, "%d %016llx", g_battleClock,
                static_cast<unsigned long long>(COM_BattleDigest()));
  // Goes to the next multiple of the interval, so late calls do not shift the later ones. With
  // interval 100, clock 250 gives 300 and clock 300 gives 400; intervals skipped in between get no
  // line.
  lines->nextClock = (g_battleClock / lines->interval + 1) * lines->interval;
  HashLine(lines, out);
  ++lines->count;
  return true;
}

// Sums up the lines so far in one number. The end line is not hashed itself and changes nothing in
// `lines`.
void COM_DigestEndLine(const DigestLines* lines, char* out) {
  std::snprintf(out, kDigestLineSize, "end %d %016llx", g_battleClock,
                static_cast<unsigned long long>(lines->hash));
}
// ---- end of the digest lines
