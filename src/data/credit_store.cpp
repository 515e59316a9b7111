// The store-back of a side: the soldiers, vehicles and teams still fit to fight go back
// into the set-up record of the player's roster, and vehicles lost leave their wrecks in
// the map-change log.
#include "data/battle.h"

#include "data/map.h"
#include "data/tables.h"
#include "sim/sim.h"

namespace {

constexpr u32 kCaptured = 33;
constexpr u32 kGone = 34;
constexpr u32 kLedAway = 35;
constexpr u16 kNoSoldier = 0xFFFF;
constexpr u8 kNoVehicle = 255;
constexpr u8 kWreckKind = 7;

const TeamType* TypeOf(i32 player, const Team& team) {
  const i8 side = INT_PlayerToSide(static_cast<i8>(player));
  if (side < 0 || side > 1 || !g_teamTypes[side]) return nullptr;
  if (team.teamType < 0 || team.teamType >= g_teamTypeCount[side]) return nullptr;
  return &g_teamTypes[side][team.teamType];
}

// An empty slot's 65535 yields null, since a 16-bit signed count cannot reach it. The bound on
// set-up entries also lets callers use the same index in the record.
Soldier* SoldierAt(i32 player, u16 index) {
  if (!g_soldiers[player] || index >= kSetupSoldierEntries) return nullptr;
  if (index >= g_soldierCount[player]) return nullptr;
  return &g_soldiers[player][index];
}

// An index outside the item table counts as not lost, so a mount without an item is not marked.
bool IsLost(u16 item) {
  if (!g_weaponItems || item >= g_weaponItemCount) return false;
  return (g_weaponItems[item].flags & (2 | 4)) != 0;
}

bool VehicleClassIs(i8 type, i32 vehicleClass) {
  return type >= 0 && type < g_vehicleTypeCount && g_vehicleTypes[type].vehicleClass == vehicleClass;
}

// Tries the vehicle's own tile first (d = -1), then its eight neighbours, each stepped from the
// original tile, with 16 sub-elements per tile. The first place that accepts the vehicle is
// logged, which may differ from where it stood; if none does, nothing is logged.
void LogWreck(const Vehicle& v, Battle* battle) {
  for (i8 d = -1; d < 8; ++d) {
    i32 tile = static_cast<i32>(v.tile);
    u8 element = 0;
    if (d >= 0 && Map_StepPosition(d, &tile, &element, 0) != 1) continue;
    for (i32 sub = 0; sub < 16; ++sub) {
      if (SCN_PlaceVehicle(tile, sub, v.vehicleType, Map_FacingToDirection(v.hullFacing), false, v.index) != 1)
        continue;
      Battle_LogMapChange(static_cast<u32>(tile), static_cast<u8>(sub), kWreckKind, 0, 0, 0,
                          static_cast<u8>(v.vehicleType),
                          static_cast<u8>(Map_FacingToDirection(v.hullFacing)), -1, battle);
      return;
    }
  }
}

}  // namespace

// Undoes the battle's changes to the teams so that the store functions see them in their set-up
// shape. It has to run before them, because SCN_StoreTeams reads members, not formerMembers.
void SCN_RestoreTeamMembers(i32 player) {
  for (i32 t = 0; g_teams[player] && t < g_teamCount[player]; ++t) {
    Team& team = g_teams[player][t];
    if (team.status == 4) team.status = 0;
    // Must follow the reset of status 4: a team with a parent goes from 4 to 0 and then to 1, a
    // status that SCN_StoreTeams does not store.
    if (team.parentTeam >= 0 && team.status == 0) team.status = 1;
    const TeamType* type = TypeOf(player, team);
    for (i32 k = 0; k < kTeamMemberSlots; ++k) {
      // The former member replaces whoever holds the slot now, and clearing the former slot makes
      // a second run harmless to the members.
      if (team.formerMembers[k] != kNoSoldier) {
        team.members[k] = team.formerMembers[k];
        team.formerMembers[k] = kNoSoldier;
      }
      Soldier* s = SoldierAt(player, team.members[k]);
      // The state of a soldier marked gone is replaced by the kind his slot has in the team type;
      // without a known type it stays as it is.
      if (s && s->state == kGone && type) s->state = static_cast<u32>(type->memberKind[k]);
    }
  }
}

// Soldiers keep their battle index in the record, so team member numbers remain valid. Each entry
// visited is reset first, and a soldier who is not stored leaves a reset entry behind.
i32 SCN_StoreSoldiers(i32 player, SetupRecord* record) {
  record->soldierCount = 0;
  for (i32 i = 0; g_soldiers[player] && i < g_soldierCount[player] && i < kSetupSoldierEntries; ++i) {
    SetupSoldierEntry& entry = record->soldiers[i];
    entry.index = static_cast<u16>(i);
    entry.player = static_cast<u8>(player);
    SOL_ResetSoldierSetup(&entry);
    Soldier& s = g_soldiers[player][i];
    if (s.soldierType == 255) continue;
    const bool fit = s.health < 3 && s.state != kCaptured && s.state != kLedAway;
    // A captured soldier whose lastTargetTeam is -1 is stored after all, whatever his health.
    const bool slipped = s.state == kCaptured && s.lastTargetTeam == -1;
    if (!fit && !slipped) continue;
    static_cast<SoldierSetup&>(entry) = s;
    // Clearing the state here lets SCN_StoreTeams, which turns captured soldiers away, keep this
    // one in his team if his health is below 3.
    if (s.state == kCaptured) s.state = 0;
    // The count is the last stored index plus one, gaps included: storing soldiers 0 and 4 gives
    // 5.
    record->soldierCount = static_cast<i16>(i + 1);
  }
  return 1;
}

// Sorts each vehicle into one of three outcomes: stored, lost with a wreck logged, or lost without
// a trace. As with soldiers, the entry index equals the battle index and the count covers gaps.
i32 SCN_StoreVehicles(i32 player, SetupRecord* record, i32, Battle* battle) {
  record->vehicleCount = 0;
  for (i32 i = 0; g_vehicles[player] && i < g_vehicleCount[player] && i < kSetupVehicleEntries; ++i) {
    SetupVehicleEntry& entry = record->vehicles[i];
    entry.index = static_cast<u8>(i);
    entry.player = static_cast<u8>(player);
    Veh_ResetVehicleSetup(&entry);
    Vehicle& v = g_vehicles[player][i];
    // Flags 3 pass as whole. Flags 6 fail that test but pass as immobile, unless the vehicle class
    // is 6. Flags 4 or 8 pass neither, and the vehicle is lost.
    const bool whole = v.vehicleType >= 0 && v.damageFlags < 4 && v.bogLevel != 4;
    const bool immobile = v.vehicleType >= 0 && (v.damageFlags & 2) && v.damageFlags < 8 &&
                          v.bogLevel != 4 && !VehicleClassIs(v.vehicleType, 6);
    if (whole || immobile) {
      // The lost weapons and the start condition are set on the vehicle before the copy below, so
      // that the copy carries them. A bogLevel of 3 takes precedence over the immobilised flag.
      for (i32 m = 0; m < 2; ++m)
        for (i32 w = 0; w < 3; ++w) v.weaponLost[m][w] = IsLost(v.mountItems[m][w]) ? 1 : 0;
      if (v.bogLevel == 3)
        v.startBrokenDown = 1;
      else if (v.damageFlags & 2)
        v.startImmobilised = 1;
      static_cast<VehicleSetup&>(entry) = v;
      record->vehicleCount = static_cast<u8>(i + 1);
      continue;
    }
    // From here on the vehicle is lost. A wreck needs a type, a bogLevel other than 4, a crew team
    // within the table whose kind is 1, 2 or at least 22 and which still has a vehicle, and a
    // vehicle class other than 4 and 6.
    if (v.vehicleType < 0 || v.bogLevel == 4) continue;
    if (!g_teams[player] || v.crewTeam < 0 || v.crewTeam >= g_teamCount[player]) continue;
    const Team& crew = g_teams[player][v.crewTeam];
    const bool vehicleTeam = crew.teamKind == 1 || crew.teamKind == 2 || crew.teamKind >= 22;
    if (!vehicleTeam || crew.vehicle == kNoVehicle) continue;
    if (VehicleClassIs(v.vehicleType, 4) || VehicleClassIs(v.vehicleType, 6)) continue;
    LogWreck(v, battle);
  }
  return 1;
}

// Needs the soldiers and vehicles of the same record stored first: it completes the soldier
// entries with their place in the team and looks up the start vehicle among the vehicle entries.
// All team entries are reset, also those past the battle's team count.
i32 SCN_StoreTeams(i32 player, SetupRecord* record) {
  record->teamCount = 0;
  for (i32 i = 0; i < kSetupTeamEntries; ++i) {
    SetupTeamEntry& entry = record->teams[i];
    entry.index = static_cast<u16>(i);
    entry.player = static_cast<u8>(player);
    TAI_ResetTeamSetup(&entry);
    if (!g_teams[player] || i >= g_teamCount[player]) continue;
    Team& team = g_teams[player][i];
    const TeamType* type = TypeOf(player, team);
    if (!type) continue;
    // Teams of other statuses, and teams with a parent, leave only the reset entry.
    if (team.status != 0 && team.status != 2 && team.status != 4) continue;
    if (team.parentTeam >= 0) continue;
    bool kept = false;
    for (i32 k = 0; k < kTeamMemberSlots; ++k) {
      const u16 member = team.members[k];
      // Every soldier entry of the record can be a member, not only the first 201.
      Soldier* s = SoldierAt(player, member);
      if (s && s->soldierType != 255 && s->health < 3 && s->state != kCaptured && s->state != kLedAway) {
        SetupSoldierEntry& soldier = record->soldiers[member];
        soldier.soldierType = static_cast<u8>(type->memberSoldierType[k]);
        soldier.memberKind = static_cast<u32>(type->memberKind[k]);
        soldier.memberSlot = static_cast<u8>(k);
        kept = true;
        continue;
      }
      // A member who cannot go on is struck from both sides: his soldier entry is marked empty and
      // his slot in the team cleared. The bound keeps the number of an empty slot from being used
      // as an index.
      if (member < kSetupSoldierEntries) record->soldiers[member].soldierType = 255;
      team.members[k] = kNoSoldier;
    }
    // Without a single fit member the team itself loses its type, and its entry stays reset.
    if (!kept) {
      team.teamType = -1;
      continue;
    }
    // The record entry shows whether the vehicle was stored, and the battle's vehicle gives its
    // damage. A team goes back with its start vehicle or with none, whatever it used at the end of
    // the battle.
    const bool startVehicleKept = team.startVehicle != kNoVehicle &&
                                  team.startVehicle < kSetupVehicleEntries &&
                                  record->vehicles[team.startVehicle].vehicleType >= 0 &&
                                  g_vehicles[player] && team.startVehicle < g_vehicleCount[player] &&
                                  g_vehicles[player][team.startVehicle].damageFlags < 8;
    team.vehicle = startVehicleKept ? team.startVehicle : kNoVehicle;
    static_cast<TeamSetup&>(entry) = team;
    record->teamCount = static_cast<i16>(i + 1);
    SCN_UpdateSetupTeam(i, record);
  }
  return 1;
}

// Runs the steps for each player who has a roster; having no battle or no rosters counts as
// success. A result other than 1 stops the run, and players handled before keep what was stored.
i32 SCN_StoreSide(Battle* battle) {
  if (!battle || !battle->rosters) return 1;
  for (i32 p = 0; p < kMaxPlayers; ++p) {
    BattleGroupRoster* roster = battle->rosters->at(battle->rosters->playerRoster[p]);
    if (!roster) continue;
    SCN_RestoreTeamMembers(p);
    SetupRecord* record = &roster->setup;
    i32 result = SCN_StoreSoldiers(p, record);
    if (result == 1) result = SCN_StoreVehicles(p, record, Battle_CurrentSlot(), battle);
    if (result == 1) result = SCN_StoreTeams(p, record);
    if (result != 1) return result;
    // Sorting waits until the teams are stored, because SCN_StoreTeams writes team i to entry i.
    SCN_SortSetupTeams(record);
  }
  return 1;
}
