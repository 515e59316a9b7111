// Vehicle records, the crew's seats and places, armour, damage and the mounted weapons.
#include "sim/vehicles_local.h"
#include "sim/team_access.h"

#include "battle/battle.h"

#include <algorithm>
#include <cstring>

// ---------------------------------------------------------------------------
// Lookups

const VehicleType* Veh_TypeOf(const Vehicle* vehicle) {
  return team_access::VehicleTypeOf(vehicle);
}

Team* Veh_CrewTeamOf(const Vehicle* vehicle) {
  return vehicle ? team_access::TeamAt(vehicle->player, vehicle->crewTeam) : nullptr;
}

Soldier* Veh_PlayerSoldier(const Vehicle* vehicle, i32 slot) {
  return vehicle ? team_access::SoldierAt(vehicle->player, static_cast<u32>(slot)) : nullptr;
}

Soldier* Veh_SeatedSoldier(const Vehicle* vehicle, i32 seat) {
  if (seat < 0 || seat >= kVehicleCrewSeats) return nullptr;
  return Veh_PlayerSoldier(vehicle, vehicle->seats[seat]);
}

WeaponItem* Veh_MountItem(const Vehicle* vehicle, i32 mount, i32 place) {
  if (mount < 0 || mount > 1 || place < 0 || place > 2) return nullptr;
  return team_access::ItemAt(vehicle->mountItems[mount][place]);
}

const WeaponType* Veh_ItemWeaponType(const WeaponItem* item) {
  return team_access::WeaponTypeOf(item);
}

bool Veh_OnMap(i32 tile) { return team_access::TileOnMap(static_cast<u32>(tile)); }

const ElementType* Veh_ElementAt(i32 tile, u8 sub) {
  return Veh_OnMap(tile) ? team_access::ElementAt(static_cast<u32>(tile), sub) : nullptr;
}

namespace {

bool TwoMounts(const VehicleType& type) { return type.mountCount > 1; }

// A crewman who can act: a soldier type, health below 3, not captured, gone or led away.
bool Able(const Soldier* soldier) { return soldier && BRun_IsSoldierAble(soldier); }

// Seat empty or its crewman able.
bool EmptyOrAble(const Vehicle* vehicle, i32 seat) {
  const Soldier* s = Veh_SeatedSoldier(vehicle, seat);
  return !s || Able(s);
}

i32 WeaponTypeOfPlace(const VehicleType& type, i32 mount, i32 place) {
  return mount == 0 ? type.mount0WeaponType[place] : type.mount1WeaponType[place];
}

i16 StockOfPlace(const VehicleType& type, i32 mount, i32 place, i32 a) {
  return mount == 0 ? type.mount0Ammo[place][a] : type.mount1Ammo[place][a];
}

// Armour of one face (0..6) of a mount against armour kind 0..2.
i32 FaceArmour(const VehicleType& type, i32 mount, u32 face, i32 kind) {
  // Each face holds three values in a row, one for each armour kind: face 5 against kind 1 is
  // entry 5 * 3 + 1 = 16.
  const i32* values = mount == 0 ? type.mount0Values : type.mount1Values;
  return values[face * 3 + kind];
}

// A type whose main gun mount or place is out of range has no main gun. The outputs are written
// only when the answer is true.
bool MainGun(const VehicleType& type, i32* mount, i32* place) {
  if (type.mainGunMount < 0 || type.mainGunMount > 1 || type.mainGunPlace < 0 ||
      type.mainGunPlace > 2)
    return false;
  *mount = type.mainGunMount;
  *place = type.mainGunPlace;
  return true;
}

// The best bracket value of one mounted weapon at a range over the ammunition it still
// has; 0 for a place without a working item.
i32 PlacePenetration(const Vehicle* vehicle, i32 mount, i32 place, u32 distance) {
  const WeaponItem* item = Veh_MountItem(vehicle, mount, place);
  // Either bit rules the item out here. Bit 4 is the one LoseItem sets; Veh_HasWorkingWeapon looks
  // at that bit alone, so an item with just bit 2 still counts as working there.
  if (!item || (item->flags & (2 | 4))) return 0;
  const WeaponType* type = Veh_ItemWeaponType(item);
  if (!type) return 0;
  i32 best = 0;
  for (i32 a = 0; a < 5; ++a)
    if (vehicle->mountAmmo[mount][place][a] > 0)
      best = std::max(best, Weap_BracketValueAtRange(*type, a, static_cast<i32>(distance)));
  return best;
}

void LoseItem(WeaponItem* item) {
  item->flags |= 4;
  INT_SendWeapon(item);
}

i8 PickRandomOfClass(i32 vehicleClass, i8 group) {
  if ((group != 0 && group != 1) || !g_vehicleTypes) return -1;
  auto candidate = [&](i32 i) {
    const VehicleType& t = g_vehicleTypes[i];
    if (t.vehicleClass != vehicleClass) return false;
    const bool sideZero = t.subClass == 0 || t.subClass == 2 || t.subClass == 5;
    return group == 0 ? sideZero : !sideZero;
  };
  i32 n = 0;
  for (i32 i = 0; i < g_vehicleTypeCount; ++i) n += candidate(i) ? 1 : 0;
  if (n == 0) return -1;
  // The pick counts down over candidates only, since pick-- is not reached for other types. With
  // three candidates and a draw of 7, 7 % 3 = 1 skips the first and returns the second.
  i32 pick = Rand_Next() % n;
  for (i32 i = 0; i < g_vehicleTypeCount; ++i)
    if (candidate(i) && pick-- == 0) return static_cast<i8>(i);
  return -1;
}

}  // namespace

// ---------------------------------------------------------------------------
// Records and set-up

void Veh_ResetVehicleSetup(VehicleSetup* part) {
  // Eight bytes take in the seven letters and the closing zero.
  std::memcpy(part->name, "Unknown", 8);
  part->vehicleType = -1;
  std::memset(part->weaponLost, 0, sizeof part->weaponLost);
  part->startImmobilised = 0;
  part->startBrokenDown = 0;
}

void Veh_InitVehicleRecord(i8 index, u8 side, i8 player) {
  if (player < 0 || player >= kMaxPlayers || index < 0 || !g_vehicles[player]) return;
  Vehicle& v = g_vehicles[player][index];
  v.index = static_cast<u8>(index);
  v.side = static_cast<i8>(side);
  v.player = static_cast<u8>(player);
  v.crewTeam = -1;
  std::memcpy(v.name, "Unknown", 8);
  v.vehicleType = -1;
  std::memset(v.weaponLost, 0, sizeof v.weaponLost);
  v.startImmobilised = 0;
  v.startBrokenDown = 0;
  for (i16& seat : v.seats) seat = -1;
  v.hullAimFacing = -1;
  v.turretAimFacing = -1;
  v.threatFacing = -1;
  // All bits set means no position yet, so a fresh record must be given a place before its tile is
  // used as an index.
  v.tile = v.frontTile = v.previousTile = 0xFFFFFFFFu;
  v.subElement = v.frontSubElement = v.previousSubElement = 255;
  v.driveDirection = -1;
  v.driveState = 2;
  v.speed = 0;
  v.crewCapacity = 0;
}

i8 Veh_PickRandomType(i8 group) { return PickRandomOfClass(6, group); }
i8 Veh_PickRandomType7(i8 group) { return PickRandomOfClass(7, group); }

// Works from the setup and the type's listed ammunition, not from a live vehicle's stock. The
// result is the best single weapon and ammunition kind that can reach the range, not a sum; 0
// means none can.
i32 Veh_SetupWeaponValue(const VehicleSetup& vehicle, i32 range, i32 mode) {
  if (!g_vehicleTypes || vehicle.vehicleType < 0 || vehicle.vehicleType >= g_vehicleTypeCount)
    return 0;
  const VehicleType& type = g_vehicleTypes[vehicle.vehicleType];
  i32 best = 0;
  for (i32 m = 0; m < 2; ++m)
    for (i32 p = 0; p < 3; ++p) {
      const i32 w = WeaponTypeOfPlace(type, m, p);
      if (w < 0 || w >= g_weaponTypeCount || !g_weaponTypes || vehicle.weaponLost[m][p] != 0)
        continue;
      const WeaponType& weapon = g_weaponTypes[w];
      for (i32 a = 0; a < 5; ++a)
        if (StockOfPlace(type, m, p, a) > 0 && Weap_CanReach(weapon, -1, a, range))
          best = std::max(best, Weap_EffectAtRange(weapon, range, mode, a));
    }
  return best;
}

bool TAI_IsVehicleCrewTeam(Team* team) {
  return team && team->teamKind >= 13 && team->teamKind <= 21 && team->vehicle != 255;
}

// ---------------------------------------------------------------------------
// Crew

i16 Veh_CrewSlotOf(Soldier* soldier, Vehicle* vehicle) {
  // Seats hold soldier indices and only the index is compared, so the soldier must belong to the
  // vehicle's own player, or an equal index could match by chance. 7 means he has no seat.
  for (i16 s = 0; s < kVehicleCrewSeats; ++s)
    if (vehicle->seats[s] != -1 && vehicle->seats[s] == soldier->index) return s;
  return 7;
}

// Answers the seat whose work this crewman should do now, which differs from his own when he
// stands in for a comrade who cannot act. Nothing is moved here; the seats array stays as it is.
u32 Veh_CrewSeatOf(Soldier* soldier, Vehicle* vehicle) {
  const i16 seat = Veh_CrewSlotOf(soldier, vehicle);
  switch (seat) {
    case 1: {
      const Team* team = team_access::TeamOf(*soldier);
      const Soldier* driver = Veh_SeatedSoldier(vehicle, 0);
      // The order of these tests is the priority. On the move, an empty or disabled seat 0 comes
      // first. With no working weapon left, seat 2 is not considered while seat 0 is filled. Only
      // then does an empty or disabled seat 2 draw him over.
      if (team && Veh_IsMoveKind(team->currentActivity.kind) && !Able(driver)) return 0;
      if (!Veh_HasWorkingWeapon(vehicle) && driver) return Able(driver) ? 1 : 0;
      if (!Able(Veh_SeatedSoldier(vehicle, 2))) return 2;
      return !driver || Able(driver) ? 1 : 0;
    }
    case 0: {
      const VehicleType* type = Veh_TypeOf(vehicle);
      if (!type || TwoMounts(*type)) return 0;
      // Seat 0 steps in only when seats 1 and 2 are both filled by men who cannot act and seat 3
      // is filled. An able man in seat 3 then moves to 2, so this one takes 3; if seat 3 is
      // disabled too, he takes 2 himself.
      if (EmptyOrAble(vehicle, 2) || EmptyOrAble(vehicle, 1) || !Veh_SeatedSoldier(vehicle, 3))
        return 0;
      return Able(Veh_SeatedSoldier(vehicle, 3)) ? 3 : 2;
    }
    case 4:
      // Seat 4 stands in for a disabled man in seat 0, but not for an empty seat.
      return EmptyOrAble(vehicle, 0) ? 4 : 0;
    case 3:
      return EmptyOrAble(vehicle, 2) || EmptyOrAble(vehicle, 1) ? 3 : 2;
    default:
      return static_cast<u32>(seat);
  }
}

// Mode 0 only lifts the crewman's mark from the map, mode 1 puts him at his place at once and
// marks it, and mode 2 starts a walk there that lasts for duration. Modes 1 and 2 share the search
// for the place.
void Veh_PlaceCrewman(Vehicle* vehicle, Soldier* soldier, i16 seat, i32 mode, u32 duration) {
  if (mode == 0) {
    Map_ClearOccupied(static_cast<i32>(soldier->tile), static_cast<i8>(soldier->subElement), 0);
    return;
  }
  i32 d = Veh_HullDirection(vehicle);
  const i32 goal = Map_FacingToDirection(vehicle->hullGoalFacing);
  // While the hull is still turning, the places are laid out for the next direction of the turn,
  // not the present one, so the crew keep ahead of it.
  if (goal != d) {
    i32 noState = -1;
    const u8 clockwise = Map_SweepReached(d, -1, goal, -1) ? 1 : 0;
    d = Map_NextSweepDirection(d, &noState, clockwise);
  }
  // Places are taken around the vehicle's front position. Seats 0, 1 and 2 stand at the left rear,
  // straight behind and right rear; 3 and 4 at the left and right; 5 and 6 at the right and left
  // front.
  switch (seat) {
    case 0: d = Veh_Clockwise(Map_OppositeDirection(d)); break;
    case 1: d = Map_OppositeDirection(d); break;
    case 2: d = Veh_Anticlockwise(Map_OppositeDirection(d)); break;
    case 3: d = Veh_Clockwise(Map_OppositeDirection(d), 2); break;
    case 4: d = Veh_Anticlockwise(Map_OppositeDirection(d), 2); break;
    case 5: d = Veh_Clockwise(d); break;
    case 6: d = Veh_Anticlockwise(d); break;
    default: break;
  }
  i32 tile = static_cast<i32>(vehicle->frontTile);
  u8 sub = vehicle->frontSubElement;
  {
    i32 t = tile;
    u8 e = sub;
    // A step off the map is not taken: the crewman stays at the front position.
    if (Map_StepPosition(static_cast<i8>(d), &t, &e, 1) == 1) {
      tile = t;
      sub = e;
    }
  }
  if (mode == 2) {
    // A man already at his place gets no new action, so repeated calls do not restart it.
    if (soldier->tile == static_cast<u32>(tile) && soldier->subElement == sub) return;
    soldier->legAction.code = 20;
    soldier->legAction.targetTile = static_cast<u32>(tile);
    soldier->legAction.targetSubElement = sub;
    soldier->legAction.duration = static_cast<i32>(duration);
    soldier->legAction.elapsed = 0;
    soldier->destTile = static_cast<u32>(tile);
    soldier->destSubElement = sub;
    INT_SoldierActionStarted(static_cast<u16>(soldier->index), static_cast<i8>(soldier->player),
                             static_cast<u32>(g_battleClock), 0);
  } else if (mode == 1) {
    soldier->tile = soldier->destTile = static_cast<u32>(tile);
    soldier->subElement = soldier->destSubElement = sub;
    Map_SetOccupied(tile, static_cast<i8>(sub), 0, soldier->side);
    SOL_SetRestAction(soldier, 0);
    soldier->exertion = COM_ModifyTrait(
        soldier->exertion, COM_ActionCost(soldier, COM_AdjustByAttribute(30, soldier->attrP, 64)));
  }
}

void Veh_SeatCrew(Vehicle* vehicle, u32 mode, i32 duration) {
  for (i16 s = 0; s < kVehicleCrewSeats; ++s) {
    Soldier* soldier = Veh_SeatedSoldier(vehicle, s);
    // Empty seats and men who cannot act are passed over. In mode 0 this leaves a disabled man's
    // mark on the map.
    if (!Able(soldier)) continue;
    if (g_battleSettingUp) soldier->exposure = 0;
    Veh_PlaceCrewman(vehicle, soldier, s, static_cast<i32>(mode), static_cast<u32>(duration));
  }
}

bool Veh_CanFireWeaponInHand(Vehicle* vehicle, Soldier* soldier) {
  const VehicleType* type = Veh_TypeOf(vehicle);
  i32 mount = 0, place = 0;
  if (!type || !MainGun(*type, &mount, &place)) return false;
  const u8 slot = soldier->target.slot;
  // A negative slot has to be refused before the cast below: -1 as u16 is 65535, the value that
  // marks an empty mount place, and two empties would then match.
  if (slot >= 5 || soldier->weaponSlots[slot] < 0) return false;
  if (static_cast<u16>(soldier->weaponSlots[slot]) != vehicle->mountItems[mount][place])
    return false;
  const WeaponType* weapon = Veh_ItemWeaponType(Veh_MountItem(vehicle, mount, place));
  return weapon && weapon->weaponClass == 9;
}

// ---------------------------------------------------------------------------
// Armour and damage

u32 Veh_ArmourFacing(Vehicle* vehicle, i8 mount, u32 direction) {
  if (direction == 8) return 5;
  if (direction == 9) return 6;
  const i32 m = Map_FacingToDirection(mount == 1 ? vehicle->turretFacing : vehicle->hullFacing);
  // Faces run from 0 at the front to 4 at the rear, with left and right alike. For a mount facing
  // 6 and direction 1, (1 - 6) & 7 = 3, so the face is 3.
  const i32 apart = (static_cast<i32>(direction) - m) & 7;
  return static_cast<u32>(std::min(apart, 8 - apart));
}

i32 Veh_ArmourToward(Vehicle* vehicle, u8 direction, i8 armourKind) {
  const VehicleType* type = Veh_TypeOf(vehicle);
  i32 least = 10000;
  // An armour kind outside the table's three finds no armour.
  if (!type || armourKind < 0 || armourKind > 2) return least;
  if (direction == 8) {
    least = FaceArmour(*type, 0, 5, armourKind);
    if (TwoMounts(*type)) least = std::min(least, FaceArmour(*type, 1, 5, armourKind));
    return least;
  }
  // Direction 255 goes through all eight and keeps the thinnest face. With two mounts, hull and
  // turret are both measured, each by its own facing, and the lesser counts.
  for (u32 d = 0; d < 8; ++d) {
    if (direction != 255 && direction != d) continue;
    least = std::min(least, FaceArmour(*type, 0, Veh_ArmourFacing(vehicle, 0, d), armourKind));
    if (TwoMounts(*type))
      least = std::min(least, FaceArmour(*type, 1, Veh_ArmourFacing(vehicle, 1, d), armourKind));
  }
  return least;
}

i32 Veh_GunPenetrationAt(Vehicle* vehicle, u32 distance) {
  const VehicleType* type = Veh_TypeOf(vehicle);
  i32 mount = 0, place = 0;
  if (!type || !MainGun(*type, &mount, &place)) return 0;
  i32 best = PlacePenetration(vehicle, mount, place, distance);
  // Other weapons are asked only when the main gun gives 0, for instance because it is lost or out
  // of ammunition.
  if (best != 0) return best;
  const i32 mounts = std::min<i32>(type->mountCount, 2);
  for (i32 m = 0; m < mounts; ++m)
    for (i32 p = 0; p < 3; ++p) best = std::max(best, PlacePenetration(vehicle, m, p, distance));
  return best;
}

// Applies one hit to the hull (mount 0) or turret (mount 1). result is revised on the way down, so
// the order of the blocks matters: a weapon hit can rise to 8 and then runs the block for 8. The
// final result joins damageFlags near the end, so the early tests see earlier damage only. Returns
// 1 when result comes in at 8 or more and no such damage was there before.
u8 Veh_ApplyDamage(Vehicle* vehicle, i8 mount, u8 result, u8 quiet) {
  Team* team = Veh_CrewTeamOf(vehicle);
  const VehicleType* type = Veh_TypeOf(vehicle);
  if (!team || !type) return 0;
  const i32 m = mount == 1 ? 1 : 0;
  u8 answer = 0;
  bool hit = false;

  if (result == 2 && type->accel == 0) result = 1;
  if (result != 0 && team->mountState == 3) {
    TAI_UnloadPassengers(team, 1);
    team->passengersUnloaded = 1;
  }

  // Each crewman is hit with a chance of 1 in k, and each injury raises k by one. With k at 1, the
  // first man in the struck part is certain to be hit and the next has a chance of 1 in 2.
  i32 k = 1;
  if (result == 1) {
    k = 3;
  } else if (result == 2) {
    k = 4;
    if (vehicle->bogLevel == 1 || vehicle->bogLevel == 2) vehicle->bogLevel = 0;
    // For a vehicle crew team the hit now counts as a weapon hit, yet k stays at 4.
    if (team->teamKind >= 13 && team->teamKind <= 21 && team->vehicle != 255) result = 1;
  } else if (result == 8) {
    k = 2;
  }

  if (vehicle->damageFlags < 8 && result >= 8) {
    answer = 1;
    if (result == 16)
      Weap_AddEffectSpot(vehicle->tile, vehicle->subElement, 1, 8, 0, 0);
  }
  if (vehicle->damageFlags <= 2 && result > 2)
    SCN_PlaceVehicle(static_cast<i32>(vehicle->tile), vehicle->subElement, vehicle->vehicleType,
                     Veh_HullDirection(vehicle), true, vehicle->index);

  if (result == 1) {
    // One of the three places is drawn. If it is empty nothing is lost and hit stays false, which
    // can bring in the sure injury further down.
    if (WeaponItem* item = Veh_MountItem(vehicle, m, Rand_Next() % 3)) {
      LoseItem(item);
      hit = true;
    }
    if (!Veh_HasWorkingWeapon(vehicle) &&
        ((vehicle->damageFlags & 2) || TAI_IsVehicleCrewTeam(team)))
      result = 8;
  }

  if (result >= 8) {
    INT_ChangeTerrain(team->tile, static_cast<i8>(team->subElement), 3, 1, g_battleClock, 1, 0, 0,
                      0, 0, 1, 0);
    for (i32 mm = 0; mm < 2; ++mm)
      for (i32 p = 0; p < 3; ++p)
        if (WeaponItem* item = Veh_MountItem(vehicle, mm, p)) LoseItem(item);
    vehicle->damageFlags |= 2;
  }

  const bool two = TwoMounts(*type);
  for (i32 slot = 0; slot < kTeamMemberSlots; ++slot) {
    Soldier* soldier = Veh_PlayerSoldier(vehicle, team->members[slot]);
    if (!soldier) continue;
    // The draw comes before the seat test, so a man in the other part of the vehicle uses up a
    // random number as well.
    if (Rand_Next() % k != 0) continue;
    const i16 s = Veh_CrewSlotOf(soldier, vehicle);
    // Seats 1 to 3 belong to the turret only on types with two mounts. On a single mount everyone
    // counts as hull crew, and a turret hit passes them all by.
    const bool turretSeat = (s == 1 || s == 2 || s == 3) && two;
    if (m == 1 ? !turretSeat : turretSeat) continue;
    SOL_SetHealth(team, soldier, static_cast<u32>(2 + Rand_Next() % 3), 1);
    ++k;
    hit = true;
    if (m == 0 && result < 2) result = 2;
  }

  if ((vehicle->damageFlags & 2) || result >= 8) {
    vehicle->speed = 0;
    vehicle->driveState = 2;
  }

  if (!quiet) {
    // If neither the weapon draw nor the crew draws struck anything, the first filled seat in the
    // order for that part takes the injury. A quiet call leaves this out along with
    // INT_VehicleHit.
    if (!hit) {
      static constexpr i32 kHull[] = {4, 0};
      static constexpr i32 kTurret[] = {3, 1, 2};
      const i32* order = m == 0 ? kHull : kTurret;
      const i32 count = m == 0 ? 2 : 3;
      for (i32 i = 0; i < count; ++i)
        if (Soldier* soldier = Veh_SeatedSoldier(vehicle, order[i])) {
          SOL_SetHealth(team, soldier, 2, 1);
          break;
        }
    }
    INT_VehicleHit(vehicle, m, result);
  }

  // Damage bits add up over hits and are not cleared here. The crew bail out after this, when the
  // flags already show the hit.
  vehicle->damageFlags |= result;
  if (result == 2) INT_SetAiUnitVehicleValue(team, 0);
  if (result >= 8) TAI_CrewBailsOut(vehicle);
  return answer;
}

// ---------------------------------------------------------------------------
// Weapons and ammunition

bool Veh_HasWorkingWeapon(Vehicle* vehicle) {
  // Ammunition is not looked at: a weapon with none left still counts as working.
  const VehicleType* type = Veh_TypeOf(vehicle);
  if (!type) return false;
  const i32 mounts = std::min<i32>(type->mountCount, 2);
  for (i32 m = 0; m < mounts; ++m)
    for (i32 p = 0; p < 3; ++p) {
      const WeaponItem* item = Veh_MountItem(vehicle, m, p);
      if (item && !(item->flags & 4)) return true;
    }
  return false;
}

bool Veh_HasAmmo(Vehicle* vehicle) {
  const VehicleType* type = Veh_TypeOf(vehicle);
  i32 mount = 0, place = 0;
  // A type without a main gun has no ammunition by this test, but once it has one, a round in any
  // mounted weapon is enough.
  if (!type || !MainGun(*type, &mount, &place)) return false;
  for (i32 m = 0; m < 2; ++m)
    for (i32 p = 0; p < 3; ++p) {
      if (vehicle->mountItems[m][p] == 0xFFFF || vehicle->weaponLost[m][p] != 0) continue;
      for (i32 a = 0; a < 5; ++a)
        if (vehicle->mountAmmo[m][p][a] > 0) return true;
    }
  return false;
}

bool Veh_FindWeaponPlace(Vehicle* vehicle, u16 item, u8* mount, u8* place) {
  // 0xFFFF marks an empty place, so searching for it would find the first gap instead of a weapon.
  if (item == 0xFFFF) return false;
  for (u8 m = 0; m < 2; ++m)
    for (u8 p = 0; p < 3; ++p)
      if (vehicle->mountItems[m][p] == item) {
        *mount = m;
        *place = p;
        return true;
      }
  return false;
}
