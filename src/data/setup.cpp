// The set-up record of one player's force: its soldier, vehicle and team entries and
// their editing before a battle. The stored form is laid out with the set-up parts, in
// records.cpp.
#include "data/setup.h"

#include "core/int_helpers.h"
#include "core/random.h"
#include "core/traits.h"
#include "data/tables.h"
#include "sim/sim.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Draws start at 1, so entry 0 is never set, and a draw of 1000 or more is not recorded. One byte
// holds the flags of the eight nationalities 0 to 7.
u8 g_nameUsed[1000];

namespace {

// Marks an empty position in a team's member list. The other three markers work alike: 255 in a
// team's vehicle field means no vehicle, 255 as a soldier type means a free soldier entry, and the
// name length leaves out the closing zero.
constexpr u16 kNoMember = 0xFFFF;
constexpr u8 kNoVehicle = 255;
constexpr u8 kFreeSoldier = 255;
constexpr i32 kNameLength = 25;

// Indexed by nationality, so the order is fixed by the name files: nationality 1 reads
// RUNames.txt.
const char* const kNamePrefixes[8] = {"US", "RU", "BR", "FR", "PO", "GE", "IT", "JA"};

i8 PlayerSide(u8 player) { return INT_PlayerToSide(static_cast<i8>(player)); }

// Null for a side other than 0 and 1, a table that is not loaded, or a type outside the table. The
// -1 of a free team entry is caught here too, so callers need only test the result.
const TeamType* FindTeamType(i32 side, i32 type) {
  if (side < 0 || side > 1 || !g_teamTypes[side]) return nullptr;
  if (type < 0 || type >= g_teamTypeCount[side]) return nullptr;
  return &g_teamTypes[side][type];
}

// The side comes from the entry's own player, so player and teamType must both be set before this
// is asked.
const TeamType* EntryTeamType(const SetupTeamEntry& entry) {
  return FindTeamType(PlayerSide(entry.player), entry.teamType);
}

bool HasSlot0Weapon(u8 soldierType) {
  if (!g_soldierTypes || soldierType >= g_soldierTypeCount) return false;
  return g_soldierTypes[soldierType].weaponType[0] >= 0;
}

bool IsTeamFree(const SetupTeamEntry& entry) { return entry.teamType == -1; }

// Stricter than a test against kNoMember: a stored index of 420 or more is refused as well, so it
// never reaches the soldier array.
bool IsMember(u16 member) { return member < kSetupSoldierEntries; }

// Copies at most length characters and then a zero, so out needs room for length + 1 bytes.
void CopyName(char* out, const char* name, i32 length) {
  i32 n = 0;
  while (n < length && name[n]) ++n;
  std::memcpy(out, name, static_cast<size_t>(n));
  out[n] = '\0';
}

// The role a soldier gets from the kind of member slot he fills.
u32 RoleOfKind(u32 kind) {
  // Kinds without a case, among them 2 and 26, give 0 here; SCN_UpdateSetupTeam chooses the role
  // of those two itself.
  switch (kind) {
    case 1: case 5: return 2;
    case 3: return 1;
    case 4: return 3;
    case 6: return 12;
    case 7: return 14;
    case 8: return 15;
    case 9: return 13;
    case 10: return 4;
    case 11: return 16;
    case 12: return 17;
    case 13: return 8;
    case 14: return 18;
    case 15: return 19;
    case 16: return 20;
    case 17: return 21;
    case 18: return 22;
    case 19: return 23;
    case 20: return 10;
    case 21: return 24;
    case 22: return 25;
    case 23: return 26;
    case 24: return 27;
    case 25: return 28;
    case 28: return 29;
    case 29: return 30;
    case 30: return 31;
    case 31: return 32;
    case 32: return 33;
    default: return 0;
  }
}

// Rank multiplier of the attribute bonus of the kinds without a fixed bonus.
i32 BonusFactorOfKind(u32 kind) {
  // The product with the rank is the bonus: kind 15 at rank 8 gets 8 * 120 = 960, kind 10 at rank
  // 3 gets 3 * 10 = 30. Rank 0 gives no bonus whatever the factor.
  switch (kind) {
    case 15: case 24: case 28: return 120;
    case 16: case 29: case 30: return 20;
    case 18: return 80;
    case 23: case 31: case 32: return 45;
    default: return 10;
  }
}

i8 RankOfKind(u32 kind, i32 teamKind) {
  switch (kind) {
    case 1: case 6: case 12: return 4;
    case 4: case 24: return 10;
    // The one kind whose rank depends on the team it serves in.
    case 5:
      if (teamKind == 1 || teamKind == 2) return 8;
      if (teamKind >= 33 && teamKind <= 36) return 5;
      return 4;
    case 15: return 8;
    case 16: case 30: case 31: return 6;
    case 21: return 0;
    case 22: return 5;
    case 25: return 3;
    case 28: return 11;
    case 29: return 7;
    case 32: return 9;
    default: {
      // Of the ten remainders, 4 to 9 give rank 3, 3 gives rank 2, 1 and 2 give rank 1, and 0
      // gives rank 0.
      i32 r = Rand_Next() % 10;
      if (r >= 4) return 3;
      if (r == 3) return 2;
      return r >= 1 ? 1 : 0;
    }
  }
}

i32 RandomRating() {
  // Weighted towards the middle: ratings 2 and 3 have two of the seven remainders each, 1, 4 and 5
  // have one. Rating 0 is never drawn.
  switch (Rand_Next() % 7) {
    case 0: return 1;
    case 1: case 2: return 2;
    case 3: case 4: return 3;
    case 5: return 4;
    default: return 5;
  }
}

// With spread, the trait is modified by a random amount from -50 to 49. A rating of 0 draws
// nothing and keeps its plain trait.
i32 SpreadTrait(i32 rating, bool spread) {
  i32 trait = INT_RatingToTrait(static_cast<i8>(rating));
  if (spread && rating != 0) trait = COM_ModifyTrait(trait, Rand_Next() % 100 - 50);
  return trait;
}

// Counts read from a file may be anything; they never index beyond the entries.
void LowerSoldierCount(SetupRecord* record) {
  // The clamp must come first, as the loop reads the entry at count - 1. The loop then drops free
  // entries from the end only: with entries 8 and 9 free and 7 used, a count of 10 becomes 8,
  // while a gap further down stays counted.
  record->soldierCount = std::clamp<i16>(record->soldierCount, 0, kSetupSoldierEntries);
  while (record->soldierCount > 0 &&
         record->soldiers[record->soldierCount - 1].soldierType == kFreeSoldier)
    --record->soldierCount;
}

void LowerVehicleCount(SetupRecord* record) {
  // The count is unsigned, so only the upper bound needs a limit.
  record->vehicleCount = std::min<u8>(record->vehicleCount, kSetupVehicleEntries);
  while (record->vehicleCount > 0 && record->vehicles[record->vehicleCount - 1].vehicleType == -1)
    --record->vehicleCount;
}

void LowerTeamCount(SetupRecord* record) {
  record->teamCount = std::clamp<i16>(record->teamCount, 0, kSetupTeamEntries);
  while (record->teamCount > 0 && IsTeamFree(record->teams[record->teamCount - 1]))
    --record->teamCount;
}

// Searches the whole array and not just up to soldierCount, so gaps left by removed soldiers are
// used again before the count grows.
i32 FirstFreeSoldier(const SetupRecord& record) {
  for (i32 i = 0; i < kSetupSoldierEntries; ++i)
    if (record.soldiers[i].soldierType == kFreeSoldier) return i;
  return -1;
}

i32 FirstFreeVehicle(const SetupRecord& record) {
  for (i32 i = 0; i < kSetupVehicleEntries; ++i)
    if (record.vehicles[i].vehicleType == -1) return i;
  return -1;
}

i32 FirstFreeTeam(const SetupRecord& record) {
  for (i32 i = 0; i < kSetupTeamEntries; ++i)
    if (IsTeamFree(record.teams[i])) return i;
  return -1;
}

// Reads one whole line of the name file, however long; false at the end of the file.
bool ReadNameLine(std::FILE* file, char* line, i32 size) {
  if (!File_FGets(line, size, file)) return false;
  // No newline in the buffer means the line was longer than the buffer or is the last of the file.
  // The rest is read and dropped, so that one call always stands for one line and the name count
  // stays right.
  if (!std::strchr(line, '\n')) {
    char rest[64];
    while (File_FGets(rest, sizeof rest, file) && !std::strchr(rest, '\n')) {
    }
  }
  return true;
}

// Sort key of a team entry; a free entry sorts last.
struct TeamSortKey {
  i32 sortClass;
  i32 pointValue;
  i32 teamKind;
};

// An entry whose type cannot be found gets the same key as a free one. A lower class sorts first,
// then more points, then the higher team kind.
TeamSortKey SortKeyOf(const SetupTeamEntry& entry) {
  const TeamType* type = EntryTeamType(entry);
  if (IsTeamFree(entry) || !type) return {4, 0, -1};
  return {type->sortClass, entry.pointValue, type->teamKind};
}

}  // namespace

// Gives each entry its fixed index and its player, then empties it. Later edits refer to soldiers
// and vehicles by these positions in the arrays.
void SCN_ResetSetupRecord(u8 player, SetupRecord* record) {
  for (i32 i = 0; i < kSetupSoldierEntries; ++i) {
    record->soldiers[i].index = static_cast<u16>(i);
    record->soldiers[i].player = player;
    SOL_ResetSoldierSetup(&record->soldiers[i]);
  }
  for (i32 i = 0; i < kSetupVehicleEntries; ++i) {
    record->vehicles[i].index = static_cast<u8>(i);
    record->vehicles[i].player = player;
    Veh_ResetVehicleSetup(&record->vehicles[i]);
  }
  for (i32 i = 0; i < kSetupTeamEntries; ++i) {
    record->teams[i].index = static_cast<u16>(i);
    record->teams[i].player = player;
    TAI_ResetTeamSetup(&record->teams[i]);
  }
  record->soldierCount = 0;
  record->vehicleCount = 0;
  record->teamCount = 0;
}

// Returns -1 with the record untouched when the type is unknown or no team entry is free. Running
// out of soldiers or vehicles does not fail the call: the team is then added with fewer members or
// without a vehicle.
i32 SCN_AddSetupTeam(i16 teamType, u8 player, SetupRecord* record, u32 tag) {
  const TeamType* type = FindTeamType(PlayerSide(player), teamType);
  if (!type) return -1;
  const i32 slot = FirstFreeTeam(*record);
  if (slot < 0) return -1;

  SetupTeamEntry& entry = record->teams[slot];
  TAI_ResetTeamSetup(&entry);
  // Player and team type have to be in place before SCN_FillSetupTeam, which looks up the type
  // through the entry.
  entry.player = player;
  entry.index = static_cast<u16>(slot);
  entry.active = 1;
  entry.teamType = teamType;
  entry.pointValue = type->pointValue;
  entry.noMessages = 0;
  entry.tag = tag;
  // A team put into a gap leaves the count alone: with a count of 5 and slot 2 free, the result is
  // max(5, 3) = 5.
  record->teamCount = static_cast<i16>(std::max<i32>(record->teamCount, slot + 1));

  // The type's own ratings are passed on; one outside 0 to 5 is replaced by a random rating for
  // each soldier.
  SCN_FillSetupTeam(slot, record, type->experienceRating, type->moraleRating, true);

  entry.vehicle = kNoVehicle;
  if (type->vehicleType >= 0) {
    const i32 vehicle = FirstFreeVehicle(*record);
    if (vehicle >= 0) {
      SetupVehicleEntry& car = record->vehicles[vehicle];
      Veh_ResetVehicleSetup(&car);
      if (g_vehicleTypes && type->vehicleType < g_vehicleTypeCount)
        CopyName(car.name, g_vehicleTypes[type->vehicleType].name, 29);
      // Setting the type is what claims the vehicle entry, since FirstFreeVehicle looks for -1.
      car.vehicleType = type->vehicleType;
      record->vehicleCount = static_cast<u8>(std::max<i32>(record->vehicleCount, vehicle + 1));
      entry.vehicle = static_cast<u8>(vehicle);
    }
  }

  CopyName(entry.userName, type->name, 31);
  // Must follow the vehicle assignment: members of kind 2 get crew roles only when the entry has a
  // vehicle. It also works out the team averages from the new soldiers.
  SCN_UpdateSetupTeam(slot, record);
  return slot;
}

// Can be called on a new team or on one with losses. It first matches present members to the
// type's slots, then creates soldiers for the slots left over.
i32 SCN_FillSetupTeam(i32 team, SetupRecord* record, i32 experienceRating, i32 moraleRating,
                      bool spread) {
  if (team < 0 || team >= kSetupTeamEntries) return 0;
  SetupTeamEntry& entry = record->teams[team];
  const TeamType* type = EntryTeamType(entry);
  if (!type) return 0;

  // Slots the present members already fill need no new soldier.
  bool filled[kTeamMemberSlots] = {};
  // Each member takes at most one slot, and type and kind must both agree. If the team type has
  // two equal slots and one such soldier is present, the second slot still counts as open.
  for (u16 member : entry.members) {
    if (!IsMember(member)) continue;
    const SetupSoldierEntry& soldier = record->soldiers[member];
    for (i32 q = 0; q < kTeamMemberSlots; ++q) {
      if (!filled[q] && type->memberSoldierType[q] >= 0 &&
          static_cast<u8>(type->memberSoldierType[q]) == soldier.soldierType &&
          static_cast<u32>(type->memberKind[q]) == soldier.memberKind) {
        filled[q] = true;
        break;
      }
    }
  }

  // Bounds the positions searched below, so a bad strength in the table cannot lead outside the
  // member array.
  const i32 fullStrength = std::clamp<i32>(type->fullStrength, 0, kTeamMemberSlots);
  i32 added = 0;
  for (i32 q = 0; q < kTeamMemberSlots; ++q) {
    if (filled[q] || type->memberSoldierType[q] < 0) continue;
    // The new soldier goes to the first empty position, which need not be q. With full strength 5
    // and positions 0, 1 and 3 taken, the next two soldiers go to 2 and 4, and then the loop ends.
    i32 position = 0;
    while (position < fullStrength && entry.members[position] != kNoMember) ++position;
    if (position >= fullStrength) break;
    const i32 soldier = SCN_AddSetupSoldier(
        record, static_cast<u8>(type->memberSoldierType[q]), static_cast<u32>(type->memberKind[q]),
        type->nationality, type->teamKind, experienceRating, moraleRating, spread);
    // No soldier entry is free, so later slots would fail too. Members added so far stay.
    if (soldier < 0) break;
    entry.members[position] = static_cast<u16>(soldier);
    record->soldiers[soldier].memberSlot = static_cast<u8>(position);
    added = 1;
  }
  return added;
}

// The rank is settled before the entry is filled because the attribute bonus may be a multiple of
// it. For kinds without a fixed rank this draws a random number.
i32 SCN_AddSetupSoldier(SetupRecord* record, u8 soldierType, u32 memberKind, i8 nationality,
                        i32 teamKind, i32 experienceRating, i32 moraleRating, bool spread) {
  const i32 slot = FirstFreeSoldier(*record);
  if (slot < 0) return -1;
  SetupSoldierEntry& entry = record->soldiers[slot];
  SOL_ResetSoldierSetup(&entry);
  const i8 rank = RankOfKind(memberKind, teamKind);
  SCN_FillSoldierEntry(&entry, nationality, memberKind, soldierType, rank, experienceRating,
                       moraleRating, spread);
  record->soldierCount = static_cast<i16>(std::max<i32>(record->soldierCount, slot + 1));
  return slot;
}

void SCN_FillSoldierEntry(SoldierSetup* entry, i8 nationality, u32 memberKind, u8 soldierType,
                          i8 rank, i32 experienceRating, i32 moraleRating, bool spread) {
  i32 qE = experienceRating;
  i32 qB = moraleRating;
  // Ratings 0 to 5 are taken as given; anything else asks for a random one. The replaced value
  // feeds all the attributes below, so they agree with each other.
  if (qE < 0 || qE > 5) qE = RandomRating();
  if (qB < 0 || qB > 5) qB = RandomRating();

  i32 bonus;
  // These kinds have a fixed bonus that ignores the rank; the others multiply the rank by their
  // factor.
  switch (memberKind) {
    case 1: case 5: entry->role = 2; bonus = 80; break;
    case 3: entry->role = 1; bonus = 45; break;
    case 4: entry->role = 3; bonus = 120; break;
    case 6: entry->role = 12; bonus = 80; break;
    case 22: entry->role = 25; bonus = 80; break;
    default:
      entry->role = RoleOfKind(memberKind);
      bonus = rank * BonusFactorOfKind(memberKind);
      break;
  }

  entry->worstHealth = 1;
  entry->rank = rank;
  entry->memberKind = memberKind;
  entry->careerScore = 0;
  entry->soldierType = soldierType;

  // For ratings 3 and 2 and a bonus of 80, attrP starts from 200 to 299 with a modifier of 20 * 5
  // = 100, and attrI from 150 to 249 with 75 + 80 + 40 = 195.
  entry->attrP = COM_ModifyTrait(200 + Rand_Next() % 100, 20 * (qE + qB));
  entry->attrI = COM_ModifyTrait(150 + Rand_Next() % 100, 25 * qE + bonus + 20 * qB);
  entry->attrE = SpreadTrait(qE, spread);
  // Kind 2 is the only kind whose attrE depends on its weapon: 50 more with a weapon in slot 0, 20
  // less without.
  if (memberKind == 2) entry->attrE += HasSlot0Weapon(soldierType) ? 50 : -20;
  entry->attrE += bonus;
  entry->attrBM = SpreadTrait(qB, spread) + bonus;
  // Needs the finished attrE and attrBM, which already contain the bonus. With 200 and 160 and a
  // bonus of 45 this gives 360 / 3 + 90 = 210.
  entry->attrL = (entry->attrE + entry->attrBM) / 3 + 2 * bonus;

  SCN_PickSoldierName(nationality, entry);
}

// The name is set to "Unknown" first, so every early return, a missing file and an empty list
// leave a usable name.
void SCN_PickSoldierName(i8 nationality, SoldierSetup* entry) {
  std::memcpy(entry->name, "Unknown", 8);
  if (nationality < 0 || nationality > 7) return;
  const char* folder = Path_GetBuffer(0);
  if (!folder) return;
  char path[kFilePathSize];
  const int n =
      std::snprintf(path, sizeof path, "%s%sNames.txt", folder, kNamePrefixes[nationality]);
  if (n < 0 || static_cast<size_t>(n) >= sizeof path) return;
  std::FILE* file = File_FOpenOptional(path, "r");
  if (!file) return;

  char line[256];
  // The first line of the file holds the number of names; text that is no number reads as 0 and
  // skips the draw.
  const i32 count = ReadNameLine(file, line, sizeof line) ? std::atoi(line) : 0;
  if (count > 0) {
    const u8 bit = static_cast<u8>(1u << nationality);
    i32 k = Rand_Next() % count + 1;
    // One second draw only, and its result stands even if that name is used too. Names can
    // therefore repeat, but a list with every name taken cannot cause an endless loop.
    if (k < 1000 && (g_nameUsed[k] & bit)) k = Rand_Next() % count + 1;
    if (k < 1000) g_nameUsed[k] |= bit;

    // An empty line ends the names: the name is the last one before it.
    char name[kNameLength + 1] = "";
    // Reads k lines and keeps the last, so k = 3 gives the third name. If the file ends early, the
    // last name read is kept, although the flag was set for k.
    for (i32 i = 0; i < k && ReadNameLine(file, line, sizeof line); ++i) {
      if (line[0] == '\n' || line[0] == '\r' || line[0] == '\0') break;
      // The name ends at the first tab, so text after a tab is not part of it, and is cut to 25
      // characters.
      const size_t length = std::min<size_t>(std::strcspn(line, "\t\r\n"), kNameLength);
      std::memcpy(name, line, length);
      name[length] = '\0';
    }
    // Copies all 26 bytes, so the entry's name field must hold at least that many.
    if (name[0]) std::memcpy(entry->name, name, sizeof name);
  }
  File_FClose(file);
}

// Clears the flags of all nationalities at once. SCN_BeginScenarioForces calls it so that each
// scenario starts with unused names.
void SCN_ClearNameFlags() { std::memset(g_nameUsed, 0, sizeof g_nameUsed); }

// Sets the members' roles again from their positions and recomputes the team averages. Call it
// after the members or the vehicle change, or both go stale.
void SCN_UpdateSetupTeam(i32 team, SetupRecord* record) {
  if (team < 0 || team >= kSetupTeamEntries) return;
  SetupTeamEntry& entry = record->teams[team];
  const TeamType* type = EntryTeamType(entry);
  const bool hasVehicle = entry.vehicle != kNoVehicle;
  bool gunCrew = true;
  // Only matters for seats 0 and 4 of a team with a vehicle, see SCN_SetSoldierRole. Without a
  // known type it stays true.
  if (type) gunCrew = !(type->teamKind == 1 || type->teamKind == 2 || type->teamKind >= 22);

  i32 count = 0;
  i32 moraleSum = 0;
  i32 eSum = 0;
  i32 bmSum = 0;
  i32 unarmed = 0;
  for (i32 position = 0; position < kTeamMemberSlots; ++position) {
    const u16 member = entry.members[position];
    if (!IsMember(member)) continue;
    SetupSoldierEntry& soldier = record->soldiers[member];
    ++count;
    // Each point in career[7] costs 20, but at least half of attrBM is kept: from 200, a value of
    // 3 gives 140 and a value of 8 gives 100 instead of 40.
    moraleSum += std::max(soldier.attrBM / 2, soldier.attrBM - 20 * soldier.career[7]);
    eSum += soldier.attrE;
    bmSum += soldier.attrBM;

    // The kind comes from the team type's slot at this position, not from the soldier's own
    // memberKind.
    const i32 kind = type ? type->memberKind[position] : 0;
    if (kind < 1 || kind > 32) {
      soldier.role = 0;
    } else if (kind == 26) {
      soldier.role = 6;
    } else if (kind == 14) {
      soldier.role = 18;
    } else if (kind == 2) {
      if (hasVehicle) {
        SCN_SetSoldierRole(&soldier, position, gunCrew);
      } else if (HasSlot0Weapon(soldier.soldierType)) {
        soldier.role = 4;
      } else {
        // Soldiers of kind 2 without a slot 0 weapon share out roles in order of position: the
        // first gets 6, the second 8, all later ones 18.
        soldier.role = unarmed == 0 ? 6 : unarmed == 1 ? 8 : 18;
        ++unarmed;
      }
    } else {
      soldier.role = RoleOfKind(static_cast<u32>(kind));
    }
  }
  // Guards the division; a team without members keeps its former averages.
  if (count > 0) {
    entry.setupMorale = moraleSum / count;
    entry.setupE = eSum / count;
    entry.setupBM = bmSum / count;
  }
}

// The seat is the member's position in the team. Seats above 6 keep the role they have.
void SCN_SetSoldierRole(SoldierSetup* entry, i32 seat, bool gunCrew) {
  switch (seat) {
    case 0: entry->role = gunCrew ? 8 : 10; break;
    case 1:
      // A role of 1 to 3 given earlier is kept, and any other becomes 1.
      if (entry->role < 1 || entry->role > 3) entry->role = 1;
      break;
    case 2: entry->role = 4; break;
    case 3: entry->role = 6; break;
    case 4: entry->role = gunCrew ? 9 : 11; break;
    case 5: entry->role = 5; break;
    case 6: entry->role = 7; break;
    default: break;
  }
}

// Frees the soldier entry only. A team that lists this soldier still holds his index, so the
// caller has to clear that position, as DisbandTeam does.
bool SCN_RemoveSetupSoldier(i32 soldier, SetupRecord* record) {
  if (soldier < 0 || soldier >= kSetupSoldierEntries) return false;
  SOL_ResetSoldierSetup(&record->soldiers[soldier]);
  LowerSoldierCount(record);
  return true;
}

bool SCN_RemoveSetupVehicle(u8 vehicle, SetupRecord* record) {
  if (vehicle >= kSetupVehicleEntries) return false;
  Veh_ResetVehicleSetup(&record->vehicles[vehicle]);
  LowerVehicleCount(record);
  return true;
}

// Looks through the other teams in order for an empty slot of the same soldier type and kind and
// takes the first. The soldier's own entry stays where it is; only the index changes hands, so the
// member lists never hold him twice.
bool SCN_MoveMemberToOtherTeam(i32 team, i32 position, SetupRecord* record) {
  if (team < 0 || team >= kSetupTeamEntries || position < 0 || position >= kTeamMemberSlots)
    return false;
  const u16 member = record->teams[team].members[position];
  if (!IsMember(member)) return false;
  SetupSoldierEntry& soldier = record->soldiers[member];
  for (i32 other = 0; other < kSetupTeamEntries; ++other) {
    SetupTeamEntry& to = record->teams[other];
    if (other == team || IsTeamFree(to)) continue;
    const TeamType* type = EntryTeamType(to);
    if (!type) continue;
    for (i32 q = 0; q < kTeamMemberSlots; ++q) {
      if (to.members[q] != kNoMember || type->memberSoldierType[q] < 0) continue;
      if (static_cast<u8>(type->memberSoldierType[q]) != soldier.soldierType ||
          static_cast<u32>(type->memberKind[q]) != soldier.memberKind)
        continue;
      to.members[q] = member;
      soldier.memberSlot = static_cast<u8>(q);
      record->teams[team].members[position] = kNoMember;
      return true;
    }
  }
  return false;
}

namespace {

// Removes the team's vehicle and, member by member, moves (when allowed) or removes its
// soldiers; the entry itself goes only when nobody moved and every soldier went.
bool DisbandTeam(i32 team, SetupRecord* record, bool tryMoving) {
  SetupTeamEntry& entry = record->teams[team];
  // A free entry counts as gone, which makes a repeated call harmless.
  if (IsTeamFree(entry)) return true;
  // The vehicle goes first and is not given back, even if the team entry itself then stays.
  if (entry.vehicle != kNoVehicle && SCN_RemoveSetupVehicle(entry.vehicle, record))
    entry.vehicle = kNoVehicle;
  bool allGone = true;
  bool moved = false;
  for (i32 position = 0; position < kTeamMemberSlots; ++position) {
    const u16 member = entry.members[position];
    if (member == kNoMember) continue;
    if (tryMoving && SCN_MoveMemberToOtherTeam(team, position, record)) {
      moved = true;
    } else if (SCN_RemoveSetupSoldier(member, record)) {
      entry.members[position] = kNoMember;
    } else {
      allGone = false;
    }
  }
  // After a move the entry stays although its positions may all be empty by now. A second call
  // then finds nobody left to move and frees it.
  if (moved || !allGone) return false;
  TAI_ResetTeamSetup(&entry);
  LowerTeamCount(record);
  return true;
}

}  // namespace

// Members who fit an open slot elsewhere are kept. False can also mean that the team was emptied
// but its entry remains.
bool SCN_TryDisbandSetupTeam(i32 team, SetupRecord* record) {
  if (team < 0 || team >= kSetupTeamEntries) return false;
  return DisbandTeam(team, record, true);
}

// Moves nobody, so the soldiers are lost with the team.
bool SCN_DisbandSetupTeam(i32 team, SetupRecord* record) {
  if (team < 0 || team >= kSetupTeamEntries) return false;
  return DisbandTeam(team, record, false);
}

// An exchange sort: after each pass of i, place i is settled. A class 1 team with 50 points comes
// before one with 30, and both before a class 2 team with 90.
void SCN_SortSetupTeams(SetupRecord* record) {
  for (i32 i = 0; i < kSetupTeamEntries; ++i) {
    for (i32 j = i + 1; j < kSetupTeamEntries; ++j) {
      SetupTeamEntry& a = record->teams[i];
      SetupTeamEntry& b = record->teams[j];
      TeamSortKey ka = SortKeyOf(a);
      const TeamSortKey kb = SortKeyOf(b);
      // The first place keeps its team unless a clearly better one comes.
      if (i == 0) ka.pointValue = 3000;
      // With 3000 as its points, the team in place 0 gives way to a lower class, but within its
      // own class hardly ever: 40 points there hold against 90.
      const bool exchange =
          kb.sortClass < ka.sortClass ||
          (kb.sortClass == ka.sortClass && kb.pointValue > ka.pointValue) ||
          (kb.pointValue == ka.pointValue && ka.teamKind < kb.teamKind &&
           kb.sortClass <= ka.sortClass);
      if (!exchange) continue;
      // Only the set-up part and the active flag change places; index and player belong to the
      // place. The member indexes travel along and still point to the right soldiers.
      std::swap(static_cast<TeamSetup&>(a), static_cast<TeamSetup&>(b));
      std::swap(a.active, b.active);
    }
  }
  // The full count doubles as the sign that no free entry was found yet, so the first free index
  // is kept and later ones are ignored.
  record->teamCount = kSetupTeamEntries;
  for (i32 i = 0; i < kSetupTeamEntries; ++i) {
    record->teams[i].index = static_cast<u16>(i);
    if (IsTeamFree(record->teams[i]) && record->teamCount == kSetupTeamEntries)
      record->teamCount = static_cast<i16>(i);
  }
}

// Source entries are freed as they are copied, and the team gets new soldier and vehicle indexes
// because its old ones mean nothing in the destination.
i32 SCN_MoveSetupTeam(i32 team, SetupRecord* destination, SetupRecord* source) {
  if (team < 0 || team >= kSetupTeamEntries || IsTeamFree(source->teams[team])) return -1;
  SetupTeamEntry& entry = source->teams[team];

  // Everything must fit before anything moves, so a refused move leaves both records.
  i32 soldiers = 0;
  for (u16 member : entry.members)
    if (IsMember(member)) ++soldiers;
  i32 freeSoldiers = 0;
  for (const SetupSoldierEntry& soldier : destination->soldiers)
    if (soldier.soldierType == kFreeSoldier) ++freeSoldiers;
  // An index of 15 or more counts as no vehicle, so it neither blocks the move nor reaches the
  // array.
  const bool hasVehicle = entry.vehicle < kSetupVehicleEntries;
  if (freeSoldiers < soldiers || FirstFreeTeam(*destination) < 0 ||
      (hasVehicle && FirstFreeVehicle(*destination) < 0))
    return -1;

  // Rewrites the member list in the source entry itself, from source to destination indexes. The
  // entry is copied only afterwards, so it arrives with the new indexes.
  for (u16& member : entry.members) {
    if (!IsMember(member)) {
      member = kNoMember;
      continue;
    }
    const i32 to = FirstFreeSoldier(*destination);
    // Copies the set-up part alone, so the destination entry keeps its own index and player. The
    // copy must come before the reset of the source.
    static_cast<SoldierSetup&>(destination->soldiers[to]) = source->soldiers[member];
    SOL_ResetSoldierSetup(&source->soldiers[member]);
    destination->soldierCount = static_cast<i16>(std::max<i32>(destination->soldierCount, to + 1));
    LowerSoldierCount(source);
    member = static_cast<u16>(to);
  }
  if (hasVehicle) {
    const i32 to = FirstFreeVehicle(*destination);
    static_cast<VehicleSetup&>(destination->vehicles[to]) = source->vehicles[entry.vehicle];
    Veh_ResetVehicleSetup(&source->vehicles[entry.vehicle]);
    destination->vehicleCount = static_cast<u8>(std::max<i32>(destination->vehicleCount, to + 1));
    LowerVehicleCount(source);
    entry.vehicle = static_cast<u8>(to);
  } else {
    entry.vehicle = kNoVehicle;
  }
  const i32 to = FirstFreeTeam(*destination);
  static_cast<TeamSetup&>(destination->teams[to]) = entry;
  destination->teams[to].active = entry.active;
  // The last step for the entry, after its set-up part and active flag were copied. The source's
  // team count can drop only once it is free.
  TAI_ResetTeamSetup(&entry);
  destination->teamCount = static_cast<i16>(std::max<i32>(destination->teamCount, to + 1));
  LowerTeamCount(source);
  return to;
}

// The side follows from the player passed in, not from the one in the entry. With an unknown type
// the old name stays.
void SCN_SetTeamEntryName(u8 player, SetupTeamEntry* entry) {
  if (const TeamType* type = FindTeamType(PlayerSide(player), entry->teamType))
    CopyName(entry->userName, type->name, 31);
}
