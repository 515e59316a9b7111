// Rosters: a battle group turned into a set-up record whose teams come from a pool copy,
// and the set of rosters of a scenario or a battle with the roster of each player.
#include "data/battle.h"

#include "core/int_helpers.h"
#include "core/random.h"
#include "data/tables.h"
#include "net/net.h"

#include <algorithm>
#include <cstring>

namespace {

// Turns battle groups into rosters by drawing their teams from a pool copy, and later scores them,
// returns the teams or saves them. BG_NewBattleGroupRoster sets up an empty record marked as
// needing requisition; BG_RequisitionRoster then draws a team per used group slot and clears the
// mark. Group and pool copy are kept as indexes and looked up in global tables at each use, so
// those must be loaded first. RosterSet owns the rosters and maps players to indexes among them.
// The queries at the end start from a Battle and follow that map.
constexpr u16 kNoMember = 0xFFFF;
constexpr u8 kNoVehicle = 255;
constexpr u8 kNoSoldierType = 255;
constexpr u8 kNoMemberSlot = 255;
constexpr i32 kFirepowerRanges[6] = {20, 30, 60, 120, 240, 480};
constexpr i32 kFirepowerPerGrade = 180;

const BattleGroup* GroupOf(const BattleGroupRoster& roster) {
  if (!g_battleGroups || roster.battleGroup >= static_cast<u32>(g_battleGroupCount)) return nullptr;
  return &g_battleGroups[roster.battleGroup];
}

PoolCopy* PoolCopyOf(const BattleGroupRoster& roster) {
  if (!g_battle || !g_battle->pools) return nullptr;
  // poolCopy is unsigned but at() takes a signed index. Capping it first keeps a value such as
  // 0xFFFFFFFF from becoming -1 in the cast.
  return g_battle->pools->at(static_cast<i32>(std::min<u32>(roster.poolCopy, 0x7FFFFFFF)));
}

const char* TeamTypeName(i32 side, i32 type) {
  // The name only goes into trace text, so a side or type outside the tables gives an empty string
  // instead of an error.
  if (side < 0 || side > 1 || !g_teamTypes[side] || type < 0 || type >= g_teamTypeCount[side])
    return "";
  return g_teamTypes[side][type].name;
}

bool HasSoldierType(const SetupSoldierEntry& s) {
  // 255 marks an empty entry and is ruled out before the table is consulted. The answer is also
  // false while no soldier table is loaded.
  return s.soldierType != kNoSoldierType && g_soldierTypes && s.soldierType < g_soldierTypeCount;
}

bool HasVehicleType(const SetupVehicleEntry& v) {
  return v.vehicleType >= 0 && g_vehicleTypes && v.vehicleType < g_vehicleTypeCount;
}

// Every count, index and type of the record within what the record and the tables hold.
bool SetupRecordFits(const SetupRecord& r, i32 side) {
  if (r.soldierCount < 0 || r.soldierCount > kSetupSoldierEntries) return false;
  if (r.vehicleCount > kSetupVehicleEntries) return false;
  if (r.teamCount < 0 || r.teamCount > kSetupTeamEntries) return false;
  // The loops cover the whole arrays, not just the entries below the counts, so entries past a
  // count must also hold valid values or their empty markers.
  for (const SetupSoldierEntry& s : r.soldiers) {
    if (s.soldierType != kNoSoldierType && (!g_soldierTypes || s.soldierType >= g_soldierTypeCount))
      return false;
    if (s.memberSlot != kNoMemberSlot && s.memberSlot >= kTeamMemberSlots) return false;
  }
  for (const SetupVehicleEntry& v : r.vehicles)
    if (v.vehicleType != -1 && !HasVehicleType(v)) return false;
  // side indexes g_teamTypes unchecked here; the caller must have made sure that it is 0 or 1.
  for (const SetupTeamEntry& t : r.teams) {
    if (t.teamType != -1 &&
        (!g_teamTypes[side] || t.teamType < 0 || t.teamType >= g_teamTypeCount[side]))
      return false;
    if (t.vehicle != kNoVehicle && t.vehicle >= kSetupVehicleEntries) return false;
    // Members are indexes into the soldier entries of the same record, with 0xFFFF for an empty
    // place.
    for (u16 m : t.members)
      if (m != kNoMember && m >= kSetupSoldierEntries) return false;
  }
  return true;
}

bool HasTeam(const SetupRecord& r) {
  for (i32 i = 0; i < r.teamCount && i < kSetupTeamEntries; ++i)
    if (r.teams[i].teamType != -1) return true;
  return false;
}

// Requisitions group slot k into the roster; false when no team came.
bool RequisitionSlot(BattleGroupRoster* roster, PoolCopy* copy, i32 k, i32 id) {
  const i32 type = BG_RequisitionTeams(copy, id);
  if (type < 0) return false;
  net_Trace("Team %d %s Requisitioned.\n", type, TeamTypeName(roster->side, type));
  // The slot number goes in with the team. BG_RequisitionMissingTeams compares entry tags with
  // slot numbers to see which slots are filled.
  SCN_AddSetupTeam(static_cast<i16>(type), roster->side, &roster->setup, static_cast<u32>(k));
  return true;
}

}  // namespace

bool BG_NewBattleGroupRoster(BattleGroupRoster* roster, u32 rosterId, u32 battleGroup,
                             u32 poolCopy, u32 battleNumber, u8 flag) {
  // Group and side are checked before the first write, so a false return leaves the roster as it
  // was.
  if (!g_battleGroups || battleGroup >= static_cast<u32>(g_battleGroupCount)) return false;
  const u8 side = g_battleGroups[battleGroup].side;
  if (side > 1) return false;
  roster->side = side;
  roster->rosterId = rosterId;
  SCN_ResetSetupRecord(side, &roster->setup);
  roster->battleGroup = battleGroup;
  roster->poolCopy = poolCopy;
  // Without a battle the level is 3, the highest that BG_ReadBattleGroupRoster accepts.
  BG_SetRosterLevel(roster, g_battle ? g_battle->engagement.ammoLevel[side] : 3);
  roster->battleNumber = battleNumber;
  roster->refitted = flag;
  for (SetupTeamEntry& t : roster->setup.teams) t.active = 0;
  roster->needsRequisition = 1;
  // The flag follows from the side alone: 1 for side 0, 0 for side 1.
  roster->armyFlag = side == 0 ? 1 : 0;
  return true;
}

bool BG_RequisitionRoster(BattleGroupRoster* roster) {
  const BattleGroup* group = GroupOf(*roster);
  PoolCopy* copy = PoolCopyOf(*roster);
  if (!group || !copy) return false;
  net_Trace("\nRequisitioning Starting Units for %s Battle Group\n", group->name);
  // Slots holding -1 are unused. A slot for which the pool yields no team is passed over, and the
  // loop goes on with the next.
  for (i32 k = 0; k < kGroupSlots; ++k)
    if (group->slots[k] != -1) RequisitionSlot(roster, copy, k, group->slots[k]);
  net_Trace("\n**************\n\n");
  // One team is enough for success. Slots left open can be tried again with
  // BG_RequisitionMissingTeams; with no team at all, needsRequisition keeps its value.
  if (!HasTeam(roster->setup)) return false;
  roster->needsRequisition = 0;
  return true;
}

// The slots of the group that no team entry of the roster fills yet.
bool BG_RequisitionMissingTeams(BattleGroupRoster* roster) {
  const BattleGroup* group = GroupOf(*roster);
  PoolCopy* copy = PoolCopyOf(*roster);
  if (!group || !copy) return false;
  for (i32 k = 0; k < kGroupSlots; ++k) {
    if (group->slots[k] == -1) continue;
    bool filled = false;
    // An entry without a team does not fill a slot, even if its tag happens to equal k.
    for (const SetupTeamEntry& t : roster->setup.teams)
      filled = filled || (t.teamType != -1 && t.tag == static_cast<u32>(k));
    if (!filled) RequisitionSlot(roster, copy, k, group->slots[k]);
  }
  // True means that the group and pool copy were found, not that all slots are filled now.
  // needsRequisition is left alone.
  return true;
}

// The order of these calls is the stored layout. BG_ReadBattleGroupRoster takes the fields in the
// same order, so a change here needs the same change there.
void BG_WriteBattleGroupRoster(const BattleGroupRoster& r, ByteSink* out) {
  out->Num(r.side);
  out->Num(r.rosterId);
  u8 setup[kSetupRecordBytes];
  SCN_WriteSetupRecord(r.setup, setup);
  out->Bytes(setup, sizeof setup);
  out->Num(r.battleGroup);
  out->Num(r.poolCopy);
  out->Num(r.ammoLevel);
  out->Num(r.ammoLevel2);
  out->Num(r.battleNumber);
  out->Num(r.refitted);
  out->Num(r.needsRequisition);
  out->Num(r.armyFlag);
}

bool BG_ReadBattleGroupRoster(BattleGroupRoster* r, ByteSource* in) {
  // The size of the whole record is checked once, which is why the reads below ignore their
  // results and the bytes from Take go straight to SCN_ReadSetupRecord.
  if (in->left() < static_cast<size_t>(kRosterBytes)) return false;
  in->Num(&r->side);
  in->Num(&r->rosterId);
  SCN_ReadSetupRecord(in->Take(kSetupRecordBytes), &r->setup);
  in->Num(&r->battleGroup);
  in->Num(&r->poolCopy);
  in->Num(&r->ammoLevel);
  in->Num(&r->ammoLevel2);
  in->Num(&r->battleNumber);
  in->Num(&r->refitted);
  in->Num(&r->needsRequisition);
  in->Num(&r->armyFlag);
  // The side is tested first because SetupRecordFits uses it as an index. On failure the roster is
  // already overwritten and must be thrown away, as RosterSet::Read does.
  return r->side <= 1 && r->ammoLevel <= 3 && SetupRecordFits(r->setup, r->side);
}

i32 BG_RosterTeamValue(const BattleGroupRoster& roster) {
  i32 value = 0;
  // All entries are added without a look at teamType, so unused ones must hold a pointValue of 0
  // for the total to be right.
  for (const SetupTeamEntry& t : roster.setup.teams) value += t.pointValue;
  return value;
}

bool BG_VehicleEntryArmed(const SetupVehicleEntry& v) {
  if (!HasVehicleType(v)) return false;
  const VehicleType& type = g_vehicleTypes[v.vehicleType];
  // Each of the two mounts has three weapon places with five ammunition counts each. A single
  // weapon type of 0 or more, or a single positive count, makes the vehicle armed.
  for (i32 m = 0; m < 3; ++m) {
    if (type.mount0WeaponType[m] >= 0 || type.mount1WeaponType[m] >= 0) return true;
    for (i32 a = 0; a < 5; ++a)
      if (type.mount0Ammo[m][a] > 0 || type.mount1Ammo[m][a] > 0) return true;
  }
  return false;
}

// Keeps both levels equal. They are read separately: BG_ReturnRosterTeams uses ammoLevel,
// RosterSet_PlayerVehicleReadiness uses ammoLevel2.
void BG_SetRosterLevel(BattleGroupRoster* roster, u32 level) {
  roster->ammoLevel = level;
  roster->ammoLevel2 = level;
}

void BG_RefitRoster(BattleGroupRoster* roster) {
  for (SetupSoldierEntry& s : roster->setup.soldiers) {
    if (s.soldierType == kNoSoldierType) continue;
    // Halves the score, then takes off one more while it is still positive: 9 becomes 4 and then
    // 3, 3 becomes 1 and then 0, and 1 becomes 0 at once.
    s.careerScore = static_cast<i16>(s.careerScore / 2);
    if (s.careerScore > 0) s.careerScore = static_cast<i16>(s.careerScore - 1);
  }
  roster->refitted = 1;
}

void BG_ClearRefitFlag(BattleGroupRoster* roster) { roster->refitted = 0; }

bool BG_ReturnRosterTeams(BattleGroupRoster* roster, bool returnFlag) {
  PoolCopy* copy = PoolCopyOf(*roster);
  if (!copy) return false;
  const bool low = roster->ammoLevel == 0;
  // The chance in percent that a team goes back to the pool: 100 with returnFlag or 75 without,
  // and 75 or 50 when the ammunition level is 0.
  const i32 threshold = returnFlag ? (low ? 75 : 100) : (low ? 50 : 75);
  for (i32 i = 0; i < roster->setup.teamCount && i < kSetupTeamEntries; ++i) {
    const i16 type = roster->setup.teams[i].teamType;
    if (type < 0) continue;
    // A remainder of 74 returns the team at a threshold of 75, while 75 loses it. At 100 no team
    // is lost, since the remainder stays below 100.
    if (Rand_Next() % 100 >= threshold) continue;
    PoolEntry* same = nullptr;
    PoolEntry* empty = nullptr;
    // The search for the same type goes past empty entries and only remembers the first one.
    // Taking that at once could give one type two entries.
    for (PoolEntry& e : copy->entries) {
      if (e.teamType == static_cast<u16>(type)) {
        same = &e;
        break;
      }
      if (!empty && e.teamType == kNoPoolTeam) empty = &e;
    }
    if (same) {
      same->count += 1;
    } else if (empty) {
      empty->teamType = static_cast<u16>(type);
      empty->count = 1;
    } else {
      return false;
    }
  }
  // The number moves on to the following battle: a settings number of 4 and a current battle of 2
  // give 7.
  roster->battleNumber = g_battle ? g_battle->settings.battleNumber +
                                        g_battle->engagement.currentBattle + 1
                                  : 1;
  // Teams that failed their roll vanish here, as they are now neither in the roster nor in the
  // pool. The empty roster then has to be requisitioned again.
  SCN_ResetSetupRecord(roster->side, &roster->setup);
  roster->needsRequisition = 1;
  return true;
}

u32 BG_RosterFirepowerGrade(const BattleGroupRoster& roster) {
  i32 sum = 0;
  const SetupRecord& r = roster.setup;
  // Six ranges with two passes each make twelve samples per soldier and vehicle, all added into
  // one sum.
  for (i32 range : kFirepowerRanges) {
    for (i32 pass = 0; pass < 2; ++pass) {
      for (i32 i = 0; i < r.soldierCount && i < kSetupSoldierEntries; ++i)
        if (HasSoldierType(r.soldiers[i])) sum += SOL_SetupFirepowerAt(r.soldiers[i], range, pass);
      for (i32 i = 0; i < r.vehicleCount && i < kSetupVehicleEntries; ++i)
        if (HasVehicleType(r.vehicles[i])) sum += Veh_SetupWeaponValue(r.vehicles[i], range, pass);
    }
  }
  // The integer division drops the remainder, so a sum of 1799 passes 9 to the grade function, and
  // 1800 passes 10.
  return INT_ValueToGrade(sum / kFirepowerPerGrade);
}

// ===========================================================================
// RosterSet

RosterSet::RosterSet() { std::fill(std::begin(playerRoster), std::end(playerRoster), -1); }

RosterSet& RosterSet::operator=(const RosterSet& other) {
  if (this == &other) return *this;
  CopyWithCount(other, other.count());
  return *this;
}

// playerRoster is left alone, so its indexes may name rosters that are gone until it is set again.
void RosterSet::Clear() { rosters_.clear(); }

void RosterSet::CopyWithCount(const RosterSet& other, i32 count) {
  // Copying a set onto itself would otherwise clear the very rosters that are to be copied.
  if (this == &other) return;
  rosters_.clear();
  // Each roster is duplicated, so the two sets share nothing afterwards. A count above the number
  // present copies all of them, and a negative one copies none.
  for (i32 i = 0; i < count && i < other.count(); ++i)
    rosters_.push_back(std::make_unique<BattleGroupRoster>(*other.at(i)));
  std::copy(std::begin(other.playerRoster), std::end(other.playerRoster), playerRoster);
}

i32 RosterSet::AddRoster(u32 group, u32 poolCopy, u32 battleNumber, u8 flag) {
  auto roster = std::make_unique<BattleGroupRoster>();
  // The id is the index the roster will get, the count before it is added. The roster joins the
  // set only on success, so a failure changes nothing.
  if (!BG_NewBattleGroupRoster(roster.get(), static_cast<u32>(count()), group, poolCopy,
                               battleNumber, flag))
    return -1;
  rosters_.push_back(std::move(roster));
  return count() - 1;
}

bool RosterSet::RequisitionAll() {
  // Stops at the first roster that gets no team. Those before it keep the teams they drew.
  for (auto& r : rosters_)
    if (!BG_RequisitionRoster(r.get())) return false;
  return true;
}

bool RosterSet::SetPlayerRoster(i32 player, i32 roster) {
  if (player < 0 || player >= kMaxPlayers || !at(roster)) return false;
  playerRoster[player] = roster;
  const SetupRecord& r = at(roster)->setup;
  // The soldiers are recorded under the player number here, whereas NameAllSoldiers records them
  // under the roster's side.
  for (i32 i = 0; i < r.soldierCount && i < kSetupSoldierEntries; ++i)
    SCN_RecordSoldier(static_cast<u8>(player), i, r.soldiers[i], 0);
  return true;
}

void RosterSet::NameAllSoldiers(i32 roster) {
  const BattleGroupRoster* r = at(roster);
  if (!r) return;
  for (i32 i = 0; i < r->setup.soldierCount && i < kSetupSoldierEntries; ++i)
    SCN_RecordSoldier(r->side, i, r->setup.soldiers[i], 0);
}

i32 RosterSet::SideValue(i32 side) const {
  i32 value = 0;
  for (const auto& r : rosters_)
    if (r->side == side) value += BG_RosterTeamValue(*r);
  return value;
}

i32 RosterSet::FirstRosterOfSide(i32 side) const {
  for (i32 i = 0; i < count(); ++i)
    if (at(i)->side == side) return i;
  return -1;
}

i32 RosterSet::CountSide(i32 side) const {
  i32 n = 0;
  for (const auto& r : rosters_) n += r->side == side ? 1 : 0;
  return n;
}

i32 RosterSet::FindRosterByGroup(u32 group) const {
  for (i32 i = 0; i < count(); ++i)
    if (at(i)->battleGroup == group) return i;
  return -1;
}

i32 RosterSet::FindRosterById(u32 id) const {
  for (i32 i = 0; i < count(); ++i)
    if (at(i)->rosterId == id) return i;
  return -1;
}

void RosterSet::Write(ByteSink* out) const {
  out->Num(static_cast<u32>(rosters_.size()));
  for (const auto& r : rosters_) BG_WriteBattleGroupRoster(*r, out);
}

bool RosterSet::Read(ByteSource* in) {
  Clear();
  // The player map is not part of the stored data. After a read it is all -1, and SetPlayerRoster
  // has to assign the players anew.
  std::fill(std::begin(playerRoster), std::end(playerRoster), -1);
  u32 n = 0;
  // The count is held against the bytes left before anything is allocated: with room for three
  // records, a count of 4 fails here. Dividing avoids the overflow that multiplying the count
  // could bring.
  if (!in->Num(&n) || n > in->left() / kRosterBytes) return false;
  for (u32 i = 0; i < n; ++i) {
    auto roster = std::make_unique<BattleGroupRoster>();
    if (!BG_ReadBattleGroupRoster(roster.get(), in)) {
      // A bad record discards the good ones before it, so a failed read leaves an empty set and
      // not half of one.
      Clear();
      return false;
    }
    rosters_.push_back(std::move(roster));
  }
  return true;
}

bool RosterSet::Write(std::FILE* file) const {
  ByteSink out;
  Write(&out);
  return out.WriteTo(file);
}

bool RosterSet::Read(std::FILE* file) {
  return Battle_ReadFromStream(file, [&](ByteSource* in) { return Read(in); });
}

bool RosterSet_PlayerVehicleReadiness(const RosterSet* rosters, i32 player, u32* readiness) {
  if (!rosters || !readiness || player < 0 || player >= kMaxPlayers) return false;
  const BattleGroupRoster* roster = rosters->at(rosters->playerRoster[player]);
  if (!roster) return false;
  *readiness = roster->ammoLevel2;
  return true;
}

// ---------------------------------------------------------------------------
// What the computer opponent reads of the forces

namespace {

const BattleGroupRoster* RosterOf(const Battle* battle, i32 roster) {
  return battle && battle->rosters ? battle->rosters->at(roster) : nullptr;
}

const BattleGroup* SideGroup(const Battle* battle, i32 side) {
  const BattleGroupRoster* roster = RosterOf(battle, Battle_SideRoster(battle, side));
  if (!roster || !g_battleGroups || roster->battleGroup >= static_cast<u32>(g_battleGroupCount))
    return nullptr;
  return &g_battleGroups[roster->battleGroup];
}

}  // namespace

i32 Battle_SideRoster(const Battle* battle, i32 side) {
  if (!battle || !battle->rosters || side < 0 || side >= kMaxPlayers) return -1;
  // The side number serves as the player number in this map, which is why it is checked against
  // kMaxPlayers.
  return battle->rosters->playerRoster[side];
}

bool Battle_SideGroupKind(const Battle* battle, i32 side, u32* kind) {
  const BattleGroup* group = SideGroup(battle, side);
  if (!group || !kind) return false;
  *kind = group->word56;
  return true;
}

bool Battle_SideCommanderBytes(const Battle* battle, i32 side, u8 (&bytes)[4]) {
  const BattleGroup* group = SideGroup(battle, side);
  if (!group) return false;
  // The lowest byte comes first: a word of 0x04030201 gives 1, 2, 3, 4.
  for (i32 i = 0; i < 4; ++i) bytes[i] = static_cast<u8>(group->commander.word >> (8 * i));
  return true;
}

i32 Battle_RosterSideLevel(const Battle* battle, i32 roster) {
  const BattleGroupRoster* r = RosterOf(battle, roster);
  return r ? static_cast<i32>(r->ammoLevel) : -1;
}

i32 Battle_RosterPoolPercent(const Battle* battle, i32 roster) {
  const BattleGroupRoster* r = RosterOf(battle, roster);
  if (!r || !battle->pools) return -1;
  const PoolCopy* copy = battle->pools->at(static_cast<i32>(r->poolCopy));
  // -1 means that no pool copy was found, which callers must keep apart from a real share of 0
  // percent.
  return copy ? copy->PercentLeft() : -1;
}
