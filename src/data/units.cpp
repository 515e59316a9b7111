// A battle's soldiers, vehicles, teams and weapon items, built from each player's set-up
// record, and their release at the end of a battle.
#include "data/data.h"
#include "data/map.h"
#include "data/setup.h"

#include "ai/ai.h"
#include "app/app.h"
#include "core/random.h"
#include "sim/sim.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Index of the item SCN_CreateWeaponItem made last; -1 until it has made one.
i32 g_lastWeaponItem = -1;

namespace {

// Also stored in the signed weaponSlots of a soldier, where it reads back as -1.
constexpr u16 kNoSoldier = 0xFFFF;
constexpr u8 kNoVehicle = 255;
constexpr u8 kNoSoldierType = 255;
// Found in an item's weaponType, this marks the item as free for SCN_CreateWeaponItem to take.
constexpr u32 kFreeItem = 0xFFFFFFFFu;
constexpr u32 kNoWeaponItemText = 28705;
constexpr u32 kBadWeaponTypeText = 28750;
constexpr i16 kCrushedGround = 16;
const char kNoMemoryText[] = "Not enough memory.";

[[noreturn]] void OutOfMemory() {
  std::snprintf(g_errorText, sizeof g_errorText, "%s", kNoMemoryText);
  INT_FatalError(g_errorText);
}

[[noreturn]] void FatalWith(u32 textId, const char* word) {
  Res_FormatText(g_errorText, sizeof g_errorText, Res_GetString(textId), "%s", word);
  INT_FatalError(g_errorText);
}

// Zero-filled; null for none, fatal when memory runs out.
template <class R>
R* AllocRecords(i32 count) {
  // No constructor runs, so R must be a type for which zero bytes are a valid start. The memory
  // comes from calloc and has to go back through std::free, never delete.
  if (count <= 0) return nullptr;
  R* records = static_cast<R*>(std::calloc(static_cast<size_t>(count), sizeof(R)));
  if (!records) OutOfMemory();
  return records;
}

// The record's counts are read from files: held to the entries it has.
i32 SoldierEntries(const SetupRecord& record) {
  return std::clamp<i32>(record.soldierCount, 0, kSetupSoldierEntries);
}
i32 VehicleEntries(const SetupRecord& record) {
  return std::min<i32>(record.vehicleCount, kSetupVehicleEntries);
}
i32 TeamEntries(const SetupRecord& record) {
  return std::clamp<i32>(record.teamCount, 0, kSetupTeamEntries);
}

// One reserve: a draw per unit, the unit carried at or below the chance, and the first
// always.
i16 DrawReserve(i32 units, i32 ammoChance) {
  i16 carried = 0;
  for (i32 u = 0; u < units; ++u) {
    // The draw is at most 127, so a chance of 127 carries every unit. A draw is made even for a
    // unit certain to be carried, so the number of draws depends on units alone.
    const i32 draw = Rand_Next() % 128;
    // While nothing is carried the chance is ignored, so any positive unit count yields at least
    // 1.
    if (draw <= ammoChance || carried == 0) ++carried;
  }
  return carried;
}

const VehicleType* VehicleTypeOf(i32 type) {
  if (!g_vehicleTypes || type < 0 || type >= g_vehicleTypeCount) return nullptr;
  return &g_vehicleTypes[type];
}

const i32* MountWeapons(const VehicleType& type, i32 mount) {
  return mount == 0 ? type.mount0WeaponType : type.mount1WeaponType;
}

// Points at rows of five ammunition types, read as [weapon][ammo type].
const i16 (*MountAmmo(const VehicleType& type, i32 mount))[5] {
  return mount == 0 ? type.mount0Ammo : type.mount1Ammo;
}

// Items for every weapon the type mounts on vehicle v.
void CreateMountItems(u8 player, u8 v, const VehicleType& type) {
  Vehicle& vehicle = g_vehicles[player][v];
  // Goes through both mounts whatever the type's mountCount says; a mount without a weapon is
  // passed over by its negative entry.
  for (i32 m = 0; m < 2; ++m)
    for (i32 w = 0; w < 3; ++w) {
      const i32 weapon = MountWeapons(type, m)[w];
      if (weapon < 0) continue;
      // Making the item takes a unit out of the vehicle's mountAmmo, so for ordinary vehicles that
      // reserve must be drawn before this runs.
      const i32 item = SCN_CreateWeaponItem(weapon, kNoSoldier, -1, static_cast<i8>(player),
                                            kNoSoldier, v, static_cast<i8>(m),
                                            static_cast<i8>(w));
      vehicle.mountItems[m][w] = static_cast<u16>(item);
      // A lost weapon still gets its item and its place in mountItems; flag 4 tells it apart.
      if (vehicle.weaponLost[m][w] == 1) g_weaponItems[item].flags |= 4;
    }
}

// An aircraft slot: a random type of its class for the side's group, and its weapons.
// Without such a type the slot stays empty and the side has no such aircraft.
void BuildAircraft(u8 player, u8 side, u8 v, bool cas) {
  Vehicle& vehicle = g_vehicles[player][v];
  const i8 type = cas ? Veh_PickRandomType7(static_cast<i8>(side))
                      : Veh_PickRandomType(static_cast<i8>(side));
  // Catches a negative pick as well as one past the table, and either way the slot gets type -1.
  const VehicleType* vType = VehicleTypeOf(type);
  u8 index = kNoVehicle;
  vehicle.vehicleType = vType ? type : -1;
  if (vType) {
    CreateMountItems(player, v, *vType);
    index = v;
  }
  // Only sides 0 and 1 have a support entry. It is written even when no type was found, so that
  // 255 replaces whatever index stood there.
  if (g_battle && side < 2) {
    if (cas)
      g_battle->mapBlock.support[side].casVehicle = index;
    else
      g_battle->mapBlock.support[side].planeVehicle = index;
  }
}

// Must list the same kinds as SCN_IsMarkedKind, or a team's value and its leader check would
// disagree about who leads.
bool IsLeaderKind(u32 kind) {
  switch (kind) {
    case 1: case 3: case 4: case 5: case 6: case 12: case 15: case 18: case 20: case 22:
    case 24: case 28:
      return true;
    default:
      return false;
  }
}

// A vehicle alone is not enough: teams of other kinds have their weapons redistributed instead of
// their crew reseated.
bool GetsCrewSeats(const Team& team) {
  const bool kind = team.teamKind == 1 || team.teamKind == 2 || team.teamKind >= 13;
  return kind && team.vehicle != kNoVehicle;
}

// Team slot i of the player empty again.
void EmptyTeam(u8 player, u8 side, i16 i) {
  // For a team given up after its set-up was copied in, as well as for slots that start out empty.
  TAI_ResetTeamSetup(&g_teams[player][i]);
  TAI_InitTeamRecord(i, side, static_cast<i8>(player));
}

bool OnMap(i32 tile) { return g_mapTiles && tile >= 0 && tile < g_mapTileCount; }

// Crushes one element unless its type stands up to a vehicle.
void CrushElement(i32 tile, u8 element) {
  i16& id = g_mapTiles[tile].elementIds[element];
  // These element types keep their id, and the tile is not recomputed since nothing changed.
  if (id == 9 || id == 124 || id == 156 || id == 157) return;
  id = kCrushedGround;
  // The tile's derived data depends on its elements, so it is recomputed after each one that
  // changes.
  Map_RecomputeTile(tile, g_battleSettingUp != 0, 1);
}

// Crushes the element one step from (tile, element) in direction d; a step off the map
// crushes nothing. The position reached, when on the map.
bool CrushStep(i32 tile, u8 element, i32 d, i32* outTile, u8* outElement) {
  // The step works on copies because Map_StepPosition moves the position it is given. On failure
  // the out parameters stay as they were.
  i32 t = tile;
  u8 e = element;
  if (Map_StepPosition(static_cast<i8>(d), &t, &e, 1) != 1 || !OnMap(t) || e > 15) return false;
  CrushElement(t, e);
  if (outTile) *outTile = t;
  if (outElement) *outElement = e;
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// Soldiers

i32 SCN_BuildSoldiers(u8 player, SetupRecord* record, i32 ammoChance) {
  // Returns 1 on every path, even with no record, so the result tells a caller nothing about
  // whether soldiers were built.
  if (!record || player >= kMaxPlayers) return 1;
  const u8 side = static_cast<u8>(INT_PlayerToSide(static_cast<i8>(player)));
  const i32 count = SoldierEntries(*record);
  std::free(g_soldiers[player]);
  g_soldiers[player] = AllocRecords<Soldier>(count);
  g_soldierCount[player] = static_cast<i16>(count);
  for (i32 i = 0; i < count; ++i) {
    SOL_InitSoldierRecord(static_cast<i16>(i), side, static_cast<i8>(player));
    Soldier& s = g_soldiers[player][i];
    // Copied after the init so that the record's values win over any defaults. Only the
    // SoldierSetup part is replaced; the battle fields follow below.
    static_cast<SoldierSetup&>(s) = record->soldiers[i];
    // Read as a signed 16-bit number, so a stored 65535 counts as -1 and becomes 0.
    if (static_cast<i16>(s.career[4]) < 0) s.career[4] = 0;
    // The slot stays in the array as an empty soldier, which keeps the member indexes in the team
    // entries valid.
    if (s.soldierType == kNoSoldierType) continue;
    if (!g_soldierTypes || s.soldierType >= g_soldierTypeCount) {
      s.soldierType = kNoSoldierType;  // a type this table does not have: no soldier
      continue;
    }
    const SoldierType& type = g_soldierTypes[s.soldierType];

    s.target.slot = 255;
    s.target.ammo = 255;
    // Reserves are drawn before the weapon items are made, because each item loads its first unit
    // from them. The target starts at the first weapon slot and ammunition type with a reserve;
    // row 3 is left out as it has no weapon item. DrawReserve always grants one unit, so this
    // choice depends on the type, not on chance.
    for (i32 k = 0; k < 4; ++k)
      for (i32 t = 0; t < 5; ++t) {
        s.reserveAmmo[k][t] = DrawReserve(type.ammoUnits[k][t], ammoChance);
        if (k != 3 && s.reserveAmmo[k][t] > 0 && s.target.slot == 255) {
          s.target.slot = static_cast<u8>(k);
          s.target.ammo = static_cast<u8>(t);
        }
      }
    for (i32 k = 0; k < 3; ++k) {
      i32 item = kNoSoldier;
      // The item is made with this soldier and slot, which is how SCN_CreateWeaponItem finds the
      // reserve row to load from.
      if (type.weaponType[k] >= 0)
        item = SCN_CreateWeaponItem(type.weaponType[k], static_cast<u16>(i), static_cast<i8>(k),
                                    static_cast<i8>(player), kNoSoldier, kNoVehicle, -1, -1);
      s.weaponSlots[k] = static_cast<i16>(item);
    }

    s.health = static_cast<u32>(s.worstHealth);
    s.fatigue = 0;
    s.weaponSlots[3] = 1;
    s.weaponSlots[4] = 0;
    s.tile = 0;
    s.subElement = 0;
    s.suppression = 1;
    s.moraleState = 4;
    s.nextStepTile = 0xFFFFFFFFu;
    s.nextStepSubElement = 255;
    // The same formula by which SCN_SoldierValue prices him, with career[7] as the number of
    // battles.
    s.moraleValue = s.moraleBase = std::max(s.attrBM / 2, s.attrBM - 20 * s.career[7]);
    for (i32 a = 0; a < 2; ++a) {
      s.armourValue[a] = type.armourValue[a];
      s.armourChance[a] = type.armourChance[a];
    }
    s.baseLoad = type.baseLoad;
  }
  return 1;
}

// ---------------------------------------------------------------------------
// Vehicles

i32 SCN_BuildVehicles(u8 player, SetupRecord* record, i32 ammoChance, bool hasPlane,
                      bool hasCas) {
  if (!record || player >= kMaxPlayers) return 1;
  const u8 side = static_cast<u8>(INT_PlayerToSide(static_cast<i8>(player)));
  const i32 entries = VehicleEntries(*record);
  // Aircraft are added behind the record's own vehicles, so the vehicle indexes in the team
  // entries need no shifting.
  const i32 n = entries + (hasPlane ? 1 : 0) + (hasCas ? 1 : 0);
  std::free(g_vehicles[player]);
  g_vehicles[player] = AllocRecords<Vehicle>(n);
  g_vehicleCount[player] = static_cast<u8>(n);
  // With 5 entries and both aircraft, n is 7, the CAS aircraft takes slot 5 and the plane slot 6.
  // With only one of them, n is 6 and it takes slot 5.
  const i32 casSlot = hasCas ? (hasPlane ? n - 2 : n - 1) : -1;
  const i32 planeSlot = hasPlane ? n - 1 : -1;
  for (i32 i = 0; i < n; ++i) {
    const u8 v = static_cast<u8>(i);
    Veh_InitVehicleRecord(static_cast<i8>(i), side, static_cast<i8>(player));
    // Aircraft have no entry in the record, so they must branch off before the copy below.
    if (i == planeSlot || i == casSlot) {
      BuildAircraft(player, side, v, i == casSlot);
      continue;
    }
    Vehicle& vehicle = g_vehicles[player][i];
    static_cast<VehicleSetup&>(vehicle) = record->vehicles[i];
    const VehicleType* type = VehicleTypeOf(vehicle.vehicleType);
    if (!type) {
      vehicle.vehicleType = -1;  // none, or one this table does not have
      continue;
    }
    // The reserves must stand before CreateMountItems, which loads one unit of each weapon from
    // them.
    for (i32 m = 0; m < 2; ++m)
      for (i32 w = 0; w < 3; ++w)
        for (i32 t = 0; t < 5; ++t)
          vehicle.mountAmmo[m][w][t] = DrawReserve(MountAmmo(*type, m)[w][t], ammoChance);
    CreateMountItems(player, v, *type);
    // Both states set the same damage flag; only a breakdown raises bogLevel as well.
    if (vehicle.startImmobilised == 1 || vehicle.startBrokenDown == 1) vehicle.damageFlags |= 2;
    if (vehicle.startBrokenDown == 1) vehicle.bogLevel = 3;
  }
  return 1;
}

// ---------------------------------------------------------------------------
// Teams

i32 SCN_BuildTeams(u8 player, SetupRecord* record) {
  if (!record || player >= kMaxPlayers) return 1;
  const u8 side = static_cast<u8>(INT_PlayerToSide(static_cast<i8>(player)));
  // Room for one team per soldier and vehicle. It reads the counts that SCN_BuildSoldiers and
  // SCN_BuildVehicles leave behind, so both must have run for this player.
  const i32 capacity = g_vehicleCount[player] + g_soldierCount[player];
  g_teamCount[player] = 0;
  std::free(g_teams[player]);
  g_teams[player] = AllocRecords<Team>(capacity);
  g_teamCapacity[player] = static_cast<i16>(capacity);
  if (capacity == 0) return 1;

  const i32 entries = TeamEntries(*record);
  // Counts only vehicles from the record; the aircraft behind them can therefore never be claimed
  // as a team's vehicle.
  const i32 vehicleEntries = std::min<i32>(VehicleEntries(*record), g_vehicleCount[player]);
  const i32 soldiers = g_soldierCount[player];
  const bool haveTypes = side < 2 && g_teamTypes[side];
  for (i32 i = 0; i < capacity; ++i) {
    const i16 slot = static_cast<i16>(i);
    TAI_InitTeamRecord(slot, side, static_cast<i8>(player));
    // Slots beyond the record's entries are initialised and left empty.
    if (i >= entries) continue;
    Team& team = g_teams[player][i];
    static_cast<TeamSetup&>(team) = record->teams[i];
    if (team.teamType < 0) continue;
    if (!haveTypes || team.teamType >= g_teamTypeCount[side]) {
      EmptyTeam(player, side, slot);  // a type this table does not have
      continue;
    }
    const TeamType& type = g_teamTypes[side][team.teamType];

    team.teamKind = static_cast<u32>(type.teamKind);
    std::snprintf(team.teamName, sizeof team.teamName, "%.32s", type.name);
    team.status = 0;
    // Valued from the record's entry, not from the copy in team. Links the call clears in the
    // record still stand in team.members, so the loop below makes its own checks.
    team.pointValue = static_cast<i16>(SCN_TeamEntryValue(player, record, i, nullptr));
    team.noMessages = 0;

    for (i32 k = 0; k < kTeamMemberSlots; ++k) {
      u16& member = team.members[k];
      if (member == kNoSoldier) continue;
      // An index past the player's soldiers is treated like an empty soldier: the link is dropped.
      Soldier* soldier = member < soldiers ? &g_soldiers[player][member] : nullptr;
      if (!soldier || soldier->soldierType == kNoSoldierType) {
        member = kNoSoldier;  // no such soldier
        continue;
      }
      // The team type has no use for this slot, so the soldier himself is taken out of the battle,
      // not just out of the team.
      if (type.memberSoldierType[k] < 0) {
        soldier->soldierType = kNoSoldierType;
        soldier->state = 0xFFFFFFFFu;
        member = kNoSoldier;
      } else if (soldier->team == -1) {
        soldier->team = slot;
        soldier->teamSlot = static_cast<u8>(k);
        soldier->state = soldier->memberKind;
      } else {
        member = kNoSoldier;  // already in another team
      }
    }

    if (team.vehicle != kNoVehicle) {
      Vehicle* vehicle = team.vehicle < vehicleEntries ? &g_vehicles[player][team.vehicle] : nullptr;
      // A team type without a vehicle removes the one its entry names, and the next test then
      // empties the team.
      if (vehicle && type.vehicleType < 0) vehicle->vehicleType = -1;
      // crewTeam is -1 until a team claims the vehicle, so a second claimant is emptied too.
      if (!vehicle || vehicle->vehicleType < 0 || vehicle->crewTeam != -1) {
        EmptyTeam(player, side, slot);
        continue;
      }
      vehicle->crewTeam = slot;
    }

    bool leaderKind = false;
    // Members join in a second pass, once the vehicle is settled, because a team that fails there
    // is emptied and must have nobody joined to it.
    for (i32 k = 0; k < kTeamMemberSlots; ++k) {
      if (team.members[k] == kNoSoldier) continue;
      Soldier* soldier = &g_soldiers[player][team.members[k]];
      // Reads the state that the first pass set from memberKind, before TAI_AddMemberToTeam is
      // given the soldier.
      leaderKind = leaderKind || IsLeaderKind(soldier->state);
      u8 changed = 0;
      TAI_AddMemberToTeam(&team, soldier, &changed);
    }
    // Not fatal: the lack is logged and the man in slot 0 leads.
    if (!leaderKind) {
      std::snprintf(g_errorText, sizeof g_errorText, "NO LEADER TeamName :%s UserName :%s: ",
                    type.name, team.userName);
      Log_Message(g_errorText, "Tai/T_SCN_Teams", 619);
      team.leaderMember = team.members[0];
    }

    if (team.vehicle != kNoVehicle) {
      Vehicle& vehicle = g_vehicles[player][team.vehicle];
      // Uses memberCount, so it has to follow the loop that joins the members.
      if (const VehicleType* vType = VehicleTypeOf(vehicle.vehicleType))
        vehicle.crewCapacity = static_cast<u8>(vType->value125[1] + team.memberCount);
    }
    team.arrivedCount = 0;
    team.preferredFacing = 255;
    // One past the last team built, not a tally: with teams in slots 0 and 4 only, the count is 5.
    // Loops up to it must skip slots whose teamType is negative.
    g_teamCount[player] = static_cast<i16>(i + 1);

    // Totals and morale come after this step, so that they see the seats and weapons as finally
    // handed out.
    if (GetsCrewSeats(team))
      TAI_ReseatVehicleCrew(&team);
    else
      TAI_RedistributeWeapons(&team);
    TAI_UpdateTeamTotals(&team);
    TAI_UpdateTeamMorale(&team);
  }
  return 1;
}

// The order is fixed: teams take their capacity from the soldier and vehicle counts and link to
// those records by index.
i32 SCN_SetupSides(u8 player, SetupRecord* record, i32 ammoChance, bool hasPlane, bool hasCas) {
  SCN_BuildSoldiers(player, record, ammoChance);
  SCN_BuildVehicles(player, record, ammoChance, hasPlane, hasCas);
  return SCN_BuildTeams(player, record);
}

// ---------------------------------------------------------------------------
// Weapon items

i32 SCN_CreateWeaponItem(i32 weaponType, u16 soldier, i8 slot, i8 player, u16 holder,
                         u8 vehicle, i8 mount, i8 mountWeapon) {
  // Takes the first free item from the front, so an item that has been freed is used again before
  // later ones.
  i32 index = 0;
  while (g_weaponItems && index < g_weaponItemCount && g_weaponItems[index].weaponType != kFreeItem)
    ++index;
  // FatalWith does not return, so below this point both the item index and the weapon type are
  // within their tables.
  if (!g_weaponItems || index >= g_weaponItemCount) FatalWith(kNoWeaponItemText, "player weapons");
  if (!g_weaponTypes || weaponType < 0 || weaponType >= g_weaponTypeCount)
    FatalWith(kBadWeaponTypeText, "Campaign");

  WeaponItem& item = g_weaponItems[index];
  item.weaponType = static_cast<u32>(weaponType);
  // Mind the names: the soldier argument goes into item.holder, and the holder argument into
  // item.crew.
  item.holder = soldier;
  item.crew = holder;
  item.vehicle = vehicle;
  // A mount or seat of -1, as passed for a soldier's own weapon, is stored as 255.
  item.mount = static_cast<u8>(mount);
  item.mountSeat = static_cast<u8>(mountWeapon);
  item.loadedAmmo = -1;
  item.lastAmmoType = -1;
  // Bit 8 says a round is loaded; it is cleared here because a reused item may still have it, and
  // set again below if the reserve supplies one.
  item.flags = (item.flags & ~8u) | 16u;

  // The owner's reserve for this weapon, when it has one.
  i16* reserve = nullptr;
  const bool playerOk = player >= 0 && player < kMaxPlayers;
  // A vehicle takes precedence: when one is given, the soldier's reserve is not looked at.
  if (vehicle != kNoVehicle) {
    if (playerOk && g_vehicles[player] && vehicle < g_vehicleCount[player] && mount >= 0 &&
        mount < 2 && mountWeapon >= 0 && mountWeapon < 3)
      reserve = g_vehicles[player][vehicle].mountAmmo[mount][mountWeapon];
  } else if (soldier != kNoSoldier) {
    if (playerOk && g_soldiers[player] && soldier < g_soldierCount[player] && slot >= 0 && slot < 4)
      reserve = g_soldiers[player][soldier].reserveAmmo[slot];
  }
  const i16 rounds = g_weaponTypes[weaponType].roundsPerUnit;
  item.roundsLoaded = rounds;
  // Loads from the first ammunition type in stock. With 30 rounds per unit and reserves 0, 2, 1,
  // type 1 is loaded, its reserve drops to 1 and roundsLoaded is 29. With no stock, loadedAmmo
  // stays -1 and roundsLoaded stays 30.
  for (i32 t = 0; reserve && t < 5; ++t) {
    if (reserve[t] <= 0) continue;
    --reserve[t];
    item.loadedAmmo = static_cast<i8>(t);
    item.lastAmmoType = static_cast<i8>(t);
    item.flags |= 8u;
    item.roundsLoaded = static_cast<i16>(rounds - 1);
    break;
  }
  g_lastWeaponItem = index;
  return index;
}

// ---------------------------------------------------------------------------
// Placing a vehicle

i32 SCN_PlaceVehicle(i32 tile, i32 subElement, i32 vehicleType, i32 facing, bool clear,
                     i32 vehicle) {
  // Two modes share these checks. Without clear it answers whether the vehicle could stand there;
  // with clear it crushes the ground for it and asks nothing about entry. A result of 0 means
  // refused.
  if (tile < -1 || tile > 230400 || subElement < -1 || subElement > 16 || vehicleType < -1 ||
      vehicleType > 120 || facing < -1 || facing > 10)
    return 0;
  // The ranges above let -1, the tile count, element 16 and types past the table through;
  // each would index past its table.
  const VehicleType* type = VehicleTypeOf(vehicleType);
  if (!OnMap(tile) || subElement < 0 || subElement > 15 || !type) return 0;
  const u8 element = static_cast<u8>(subElement);

  if (!clear) {
    // The vehicle as it would stand there: of the given type, not yet placed.
    Vehicle probe{};
    probe.vehicleType = static_cast<i8>(vehicleType);
    // 255 stands for no vehicle, used when the caller names none.
    probe.index = static_cast<u8>(vehicle >= 0 && vehicle < 255 ? vehicle : 255);
    probe.player = 255;
    probe.side = -1;
    probe.crewTeam = -1;
    probe.tile = 0xFFFFFFFFu;
    probe.subElement = 255;
    probe.previousTile = 0xFFFFFFFFu;
    probe.frontTile = 0xFFFFFFFFu;
    u8 blocked = 0;
    u16 score = 0;
    if (!Veh_MayEnter(&probe, tile, element, static_cast<u32>(facing), &blocked, &score))
      return 0;
    // Even where the vehicle may enter, a tile with fire bit 32 or 64 set is refused.
    return (g_mapTiles[tile].fire & (32 | 64)) == 0 ? 1 : 0;
  }

  // Crushed ground needs its element type in the table.
  if (!g_elementTypes || kCrushedGround >= g_elementTypeCount) return 0;
  CrushElement(tile, element);
  // Crushes the ring of eight around the vehicle's element; directions that lead off the map are
  // skipped.
  for (i32 d = 0; d < 8; ++d) {
    i32 next = 0;
    u8 nextElement = 0;
    if (!CrushStep(tile, element, d, &next, &nextElement)) continue;
    // Only a type larger than size 1 crushes further, and only ahead. Facing 2, it goes on from
    // the element in direction 2 with steps 2, 1 and 3. A facing of -1 or above 7 matches no
    // direction, so the ring is all it gets.
    if (d != facing || type->size <= 1) continue;
    CrushStep(next, nextElement, d, nullptr, nullptr);
    CrushStep(next, nextElement, (d + 7) % 8, nullptr, nullptr);
    CrushStep(next, nextElement, (d + 1) % 8, nullptr, nullptr);
  }
  return 1;
}

// Speed counts only from driveState 5 up; below that the class is 2 for state 4 and 1 otherwise.
// By speed, 300 gives 2, 301 gives 3, 400 gives 4 and 500 gives 5. An unknown type counts as speed
// 0 and gets 2.
i32 SCN_VehicleSpeedClass(const Vehicle* vehicle) {
  if (!vehicle) return 1;
  if (vehicle->driveState == 4) return 2;
  if (vehicle->driveState < 5) return 1;
  const VehicleType* type = VehicleTypeOf(vehicle->vehicleType);
  const i32 speed = type ? type->speed : 0;
  if (speed > 499) return 5;
  if (speed > 399) return 4;
  if (speed > 300) return 3;
  return 2;
}

// ---------------------------------------------------------------------------
// Helpers no battle step uses

bool SCN_IsTeamPresent(const Team* team) {
  // Status 0, 1 and 4 count as present.
  return team && team->teamType >= 0 && (team->status < 2 || team->status == 4);
}

void SCN_ReseatPlayerCrews(u8 player) {
  if (player >= kMaxPlayers || !g_teams[player]) return;
  for (i32 t = 0; t < g_teamCount[player]; ++t) {
    Team& team = g_teams[player][t];
    // g_teamCount takes in empty slots, hence the teamType test.
    if (team.teamType >= 0 && GetsCrewSeats(team)) TAI_ReseatVehicleCrew(&team);
  }
}

// Replaces the player's teams with empty ones at the capacity SCN_BuildTeams would use. The count
// stays 0, so loops over g_teamCount see none of them.
i32 SCN_AllocEmptyTeams(u8 player) {
  if (player >= kMaxPlayers) return 1;
  const u8 side = static_cast<u8>(INT_PlayerToSide(static_cast<i8>(player)));
  const i32 capacity = g_soldierCount[player] + g_vehicleCount[player];
  std::free(g_teams[player]);
  g_teams[player] = AllocRecords<Team>(capacity);
  g_teamCapacity[player] = static_cast<i16>(capacity);
  g_teamCount[player] = 0;
  for (i32 i = 0; i < capacity; ++i) EmptyTeam(player, side, static_cast<i16>(i));
  return 1;
}

// ---------------------------------------------------------------------------
// Release

void SCN_ReleaseScenarioData() {
  // The AI reset and the contact tables come first, while the teams still exist.
  SAI_ResetForBattle();
  COM_FreeTeamContactTables();
  for (i32 player = 0; player < kMaxPlayers; ++player) {
    std::free(g_teams[player]);
    // Nulling each pointer and zeroing its count keeps later loops and the std::free at the head
    // of the next build off released memory.
    g_teams[player] = nullptr;
    g_teamCount[player] = 0;
    g_teamCapacity[player] = 0;
    std::free(g_vehicles[player]);
    g_vehicles[player] = nullptr;
    g_vehicleCount[player] = 0;
    std::free(g_soldiers[player]);
    g_soldiers[player] = nullptr;
    g_soldierCount[player] = 0;
  }
  SOL_FreeWeaponItems();
  Map_FreeMapTiles();
  COM_CombatLog(__FILE__, __LINE__, 0, COMBAT_LOG_SHUT);
}
