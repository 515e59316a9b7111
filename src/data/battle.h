// Battle groups, their rosters and requisition pools, and the Battle object with its
// battle image: the records, their file forms and what the files of src/data/ call.
#pragma once

#include "data/data.h"
#include "core/bytes.h"
#include "data/map.h"
#include "data/setup.h"

#include "front/front.h"
#include "sim/sim.h"

#include <cstdio>
#include <memory>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

// ===========================================================================
// Byte streams of the data files (battle_bytes.cpp)

// Appends little-endian fields (the codec's integer rule) to a file read as one stream.
class ByteSink {
 public:
  template <class T>
  void Num(T value) {
    u8 bytes[sizeof(T)];
    bytes_internal::PutLittleEndian(bytes, static_cast<u32>(static_cast<std::make_unsigned_t<T>>(value)),
                                    sizeof(T));
    out_.insert(out_.end(), bytes, bytes + sizeof(T));
  }
  void Bytes(const void* data, size_t n);
  void Zeros(size_t n) { out_.insert(out_.end(), n, 0); }
  const std::vector<u8>& bytes() const { return out_; }
  // The bytes at the stream's position; false when not all went.
  bool WriteTo(std::FILE* file) const;

 private:
  std::vector<u8> out_;
};

// Takes little-endian fields from the front of a span; a take that does not fit fails
// and takes nothing.
class ByteSource {
 public:
  explicit ByteSource(std::span<const u8> in) : in_(in) {}
  template <class T>
  bool Num(T* value) {
    if (left() < sizeof(T)) return false;
    const u32 bits = bytes_internal::GetLittleEndian(in_.data() + at_, sizeof(T));
    *value = static_cast<T>(static_cast<std::make_unsigned_t<T>>(bits));
    at_ += sizeof(T);
    return true;
  }
  bool Bytes(void* out, size_t n);
  // The next n bytes in place (null when they are not there).
  const u8* Take(size_t n);
  size_t left() const { return in_.size() - at_; }
  size_t used() const { return at_; }

 private:
  std::span<const u8> in_;
  size_t at_ = 0;
};

// The data files' fatal reports: text 28465 naming a file that could not be opened, and
// "Not enough memory.". Both return when the fatal report does (tests).
void Battle_FatalOpen(const char* path);
void Battle_FatalNoMemory();

// The rest of a stream from its position, then the stream put back just after the `used`
// bytes a reader took of it.
bool Battle_StreamRest(std::FILE* file, std::vector<u8>* out);
bool Battle_StreamSeekAfter(std::FILE* file, size_t start, size_t used);

// Runs `read` (bool(ByteSource*)) over the rest of the stream and leaves the stream just
// after what it took.
template <class Read>
bool Battle_ReadFromStream(std::FILE* file, Read read) {
  if (!file) return false;
  const long start = std::ftell(file);
  std::vector<u8> rest;
  if (start < 0 || !Battle_StreamRest(file, &rest)) return false;
  ByteSource in(rest);
  const bool ok = read(&in);
  return Battle_StreamSeekAfter(file, static_cast<size_t>(start), in.used()) && ok;
}

// ===========================================================================
// Battle groups (groups.cpp)

constexpr i32 kGroupSlots = 15;
constexpr i32 kGroupRecordBytes = 165;
constexpr i32 kRequisitionIds = 39;

struct CommanderRecord {
  char name[28];
  u32 word;
};

struct BattleGroup {
  i32 id;
  char name[52];
  u32 word56;
  u8 side;  // 0 Army, 1 OPFOR, 255 none
  u32 word61;
  i32 slots[kGroupSlots];  // requisition id of the wanted team type, -1 empty
  CommanderRecord commander;
  u32 poolWord;
  u32 pool;  // into g_requisitionPools
};

extern BattleGroup* g_battleGroups;
extern i32 g_battleGroupCount;

void BG_ClearBattleGroup(BattleGroup* group);
// Two groups, one per side, with no team types; false when the allocation fails.
bool BG_CreateDefaultBattleGroups(BattleGroup** groups, i32* count);
void BG_FreeBattleGroups();
// The highest pointValue of a team type of either side whose teamKind is `id`, 0 when none.
u32 BG_TeamTypeValue(i32 id);
u32 BG_BattleGroupValue(const BattleGroup& group);
// The stored record of the group file.
void BG_WriteGroupRecord(const BattleGroup& group, ByteSink* out);
// "BGroups.odb" in the current folder.
bool BG_WriteBattleGroupFile(const BattleGroup* groups, i32 count);
// Dialog 10040: true for OK, with both values as they came.
bool BG_RunBattleGroupDialog(u32* group, u32* pool);

// ===========================================================================
// Requisition pools (pools.cpp)

constexpr i32 kPoolEntries = 1024;
constexpr i32 kPoolCount = 4;
constexpr u16 kNoPoolTeam = 0xFFFF;
constexpr i32 kTeamsPerListedType = 150;

struct PoolEntry {
  u16 teamType;  // into the side's team types, 65535 empty
  u8 reserved[2];
  u32 count;
};

struct RequisitionPool {
  i32 id;
  char name[51];
  i8 side;
  PoolEntry entries[kPoolEntries];
};

extern RequisitionPool g_requisitionPools[kPoolCount];
extern i32 g_requisitionPoolCount;

// Four pools: per side the team types without a vehicle, then those with one.
bool BG_BuildRequisitionPools(RequisitionPool* pools);
u32 BG_PoolTotal(const RequisitionPool& pool);
// Accessors of pool i of g_requisitionPools: -1, null or false for i or j out of range.
i32 BG_PoolSide(i32 pool);
const PoolEntry* BG_PoolEntry(i32 pool, i32 entry);
bool BG_SetPoolEntry(i32 pool, i32 entry, u16 teamType, u32 count);
const char* BG_PoolName(i32 pool);
// Adds the used entries of `from` to `into` (a type already there adds its count, a new
// one takes the first empty entry); an `into` with id -1 takes over the header too.
// False when `into` has no room left for a type.
bool BG_MergePool(RequisitionPool* into, const RequisitionPool& from);

struct PoolCopy {
  u32 id;         // its position in its set
  u32 poolIndex;  // into g_requisitionPools
  PoolEntry entries[kPoolEntries];
  u32 startTotal;

  PoolCopy();
  u32 Total() const;
  i32 PercentLeft() const;
  // Takes over its pool's entries and total; false for a pool index out of range.
  bool Refresh();
  void Write(ByteSink* out) const;
  bool Read(ByteSource* in, u32 version);
};

// The side of the copy's pool, -1 for a pool index out of range.
i32 BG_PoolCopySide(const PoolCopy& copy);
// A team type of the wanted requisition id or a substitute; -1 when none is left.
i32 BG_RequisitionTeams(PoolCopy* copy, i32 requisitionId);
// The ids that may stand in for `id`: 30 slots, -1 where none was set.
void BG_SubstitutionList(i32 id, i32 (&list)[30]);

class PoolSet {
 public:
  PoolSet() = default;
  PoolSet(const PoolSet& other) { *this = other; }
  PoolSet& operator=(const PoolSet& other);
  void Clear() { copies_.clear(); }
  bool Add(u32 poolIndex);
  bool Contains(u32 poolIndex) const;
  bool CheckSide(i32 side);
  i32 count() const { return static_cast<i32>(copies_.size()); }
  PoolCopy* at(i32 i) { return i >= 0 && i < count() ? copies_[static_cast<size_t>(i)].get() : nullptr; }
  void Write(ByteSink* out) const;
  bool Read(ByteSource* in, u32 version);
  bool Write(std::FILE* file) const;
  bool Read(std::FILE* file, u32 version);

 private:
  std::vector<std::unique_ptr<PoolCopy>> copies_;
};

// ===========================================================================
// Rosters (rosters.cpp)

constexpr i32 kRosterBytes = 65383;

struct BattleGroupRoster {
  u8 side;
  u32 rosterId;
  SetupRecord setup;
  u32 battleGroup;  // into g_battleGroups
  u32 poolCopy;     // into the battle's pool set
  u32 ammoLevel;    // 0..3
  u32 ammoLevel2;
  u32 battleNumber;
  u8 refitted;
  u8 needsRequisition;
  u32 armyFlag;
};

// False for a battle group out of range.
bool BG_NewBattleGroupRoster(BattleGroupRoster* roster, u32 rosterId, u32 battleGroup,
                             u32 poolCopy, u32 battleNumber, u8 flag);
bool BG_RequisitionRoster(BattleGroupRoster* roster);
// The group's slots that no team entry (by its tag, the slot) fills yet.
bool BG_RequisitionMissingTeams(BattleGroupRoster* roster);
void BG_WriteBattleGroupRoster(const BattleGroupRoster& roster, ByteSink* out);
// False for a short form or one whose counts, levels or indices do not fit a roster.
bool BG_ReadBattleGroupRoster(BattleGroupRoster* roster, ByteSource* in);
i32 BG_RosterTeamValue(const BattleGroupRoster& roster);
void BG_SetRosterLevel(BattleGroupRoster* roster, u32 level);
bool BG_VehicleEntryArmed(const SetupVehicleEntry& vehicle);
void BG_RefitRoster(BattleGroupRoster* roster);
void BG_ClearRefitFlag(BattleGroupRoster* roster);
// Teams back into the roster's pool copy; false when the copy is full or out of range.
bool BG_ReturnRosterTeams(BattleGroupRoster* roster, bool returnFlag);
u32 BG_RosterFirepowerGrade(const BattleGroupRoster& roster);

class RosterSet {
 public:
  RosterSet();
  RosterSet(const RosterSet& other) { *this = other; }
  RosterSet& operator=(const RosterSet& other);
  void Clear();
  void CopyWithCount(const RosterSet& other, i32 count);
  i32 AddRoster(u32 group, u32 poolCopy, u32 battleNumber, u8 flag);
  bool RequisitionAll();
  bool SetPlayerRoster(i32 player, i32 roster);
  void NameAllSoldiers(i32 roster);
  i32 SideValue(i32 side) const;
  i32 FirstRosterOfSide(i32 side) const;
  i32 CountSide(i32 side) const;
  i32 FindRosterByGroup(u32 group) const;
  i32 FindRosterById(u32 id) const;
  i32 count() const { return static_cast<i32>(rosters_.size()); }
  BattleGroupRoster* at(i32 i) {
    return i >= 0 && i < count() ? rosters_[static_cast<size_t>(i)].get() : nullptr;
  }
  const BattleGroupRoster* at(i32 i) const {
    return i >= 0 && i < count() ? rosters_[static_cast<size_t>(i)].get() : nullptr;
  }
  void Write(ByteSink* out) const;
  bool Read(ByteSource* in);
  bool Write(std::FILE* file) const;
  bool Read(std::FILE* file);

  i32 playerRoster[kMaxPlayers];  // roster of each player slot, -1 none

 private:
  std::vector<std::unique_ptr<BattleGroupRoster>> rosters_;
};

// ===========================================================================
// The Battle (battle.cpp, battle_image.cpp)

constexpr u32 kImageVersion = 20060511;
constexpr u32 kOldestVersion = 20060228;
constexpr i32 kBattleImageLogCapacity = 2000;  // entries of the log's 24000 bytes
constexpr i32 kBattleImageLogKept = 1999;
constexpr u16 kNoMapChangeLog = 0xFFFF;
constexpr i32 kSettingsBytes = 6464;

void Battle_SetEngagementDefaults(EngagementRecord* record);
void Battle_FreeEngagementLists(EngagementRecord* record);
Battle* Battle_Construct(Battle* battle);
void Battle_ResetMapBlockForEditor(Battle* battle);
// 0..3 for the battle-group screen.
i32 Battle_SideForceSource(Battle* const* holder, i32 side);
i32 Battle_FirstSideWithForce(const EngagementRecord& record);
bool Battle_IsValidEngagement(EngagementRecord* record);
// "Field" texts of the set-up forms: kind 1 a text, 2 and 3 a number 1..159, 4 1..3.
bool Battle_IsValidField(i32 kind, const char* text);
i32 Battle_FindTeamType(i32 side, i32 id);
u32 Battle_GroupPool(const BattleGroup& group);
void Battle_ClearTwoBytes(u8* first, u8* second);
i32 Battle_SecondReplayTime(const Battle& battle);
void Battle_SetScenarioFileName(const char* name);

// The image on bytes: the writer appends, the reader takes what it needs.
void Battle_WriteBattleImageBytes(Battle* battle, ByteSink* out, bool setVersion);
bool Battle_ReadBattleImageBytes(Battle* battle, ByteSource* in);
void Battle_WriteSettings(const BattleSettings& settings, u8* out);
void Battle_ReadSettings(const u8* in, BattleSettings* settings);
// The 16-byte battle-group entry of the image and the engagement files.
void Battle_WriteEngagementEntry(const EngagementEntry& entry, ByteSink* out);
bool Battle_ReadEngagementEntry(ByteSource* in, EngagementEntry* entry);

// ===========================================================================
// The start-up load and the scenario's victory values (scenario_start.cpp)

// The chance out of 128 that a round is issued, by a roster's ammunition level.
extern u32 g_ammoChanceTable[4];
// Set by the first Battle_InitGameData: later calls load nothing.
extern bool g_gameDataLoaded;
// The scenario's victory-location values where they lie in 50..200, else 0.
extern i32 g_victoryValues[kVictoryLocations];
void Battle_LoadVictoryValues(Battle* battle);

// ===========================================================================
// The battle start (battle_start.cpp)

// The start values of force morale and cohesion and their 35 % and 25 % thresholds, from
// g_forceMorale and g_cohesion.
void Battle_SetStartThresholds(Battle* battle);

// ===========================================================================
// Recordings and replay (recording.cpp, replay.cpp): ".setup" (seed and GameState),
// ".orders" (orders and team placements with their clock), ".barrage" (support calls).

constexpr i32 kBarrageHeadMarker = -999;
constexpr i32 kNoMoreBarrages = 0x7FFFFFFF;
constexpr size_t kOrderRecordBytes = 247;     // with its time
constexpr size_t kTeamStateRecordBytes = 13;  // with its time
constexpr i32 kTeamStateTime = -1;

// The player's own GameState while a recorded one is installed; null otherwise.
extern GameState* g_liveGameState;

// 1, or -1 after the fatal report of a file that cannot be created (text 28465).
i32 Battle_OpenRecording(Battle* battle, const GameState* gameState, const char* name);
i32 Battle_OpenReplayFiles(Battle* battle, const char* name);
// Battle or gameState may be null; -1 after the fatal report of a missing or short file.
i32 Battle_ReadSetupFile(Battle* battle, GameState* gameState, const char* name);
// False when the seed or the GameState could not be read whole.
bool Battle_ReadSeedAndState(Battle* battle, GameState* gameState, std::FILE* file);
// The team's player, index and facing, then the tile and sub-cell of its placement.
bool Battle_RecordTeamState(const Team* team, u32 tile, u8 subCell, std::FILE* file);
// 1, or 0 for null or a recorded player count outside 1..10 (nothing is installed then).
i32 Battle_UseRecordedGameState(GameState* recorded);
bool Battle_RestoreGameState();
void File_CloseBattleStreams();
u32 File_DeleteSavedBattle();

// ===========================================================================
// Control grid, holders and side zones (zones.cpp)

struct MapSummary {
  u32 version;
  u32 word;
  VictoryLocation locations[kVictoryLocations];
  char mapName[24];
  MapHeader header;
  u8 grid[kControlGridCells];
  u8 holders[kVictoryLocations];
};

void Battle_FillControlGrid(u8* grid, MapBlock* mapBlock, u8* holderCodes);
void Battle_AssignWholeMap(Battle* battle, i32 slot, u8 code);
void Battle_HoldersFromGrid(Battle* battle);
void Battle_ChooseEntryPoints(Battle* battle);
// Two result records of 11 words: the counters (13 u16, two to a word), the value points,
// the result code, the location score at the start and the score now.
void Battle_ResetResultRecords(i32* first, i32* second);
void Battle_TransferLocationsOnCollapse(Battle* battle);
void Battle_SettleRegionControl(Battle* battle);
bool Map_IsRegionDefensible(i32 column, i32 row);
void Map_GiveRegionsAround(Battle* battle, i32 location, i32 side);
bool Map_FillMapSummary(Battle* battle, MapSummary* summary, i32 mapIndex);
i32 Battle_RateForceBalance(const EngagementRecord& record);


// ===========================================================================
// Operations of modules still to come (battle_pending.cpp): each records its call and
// writes "hook <name> <operands>" to the trace; g_pendingHooks keeps the lines.

extern std::string g_pendingHooks;


// ===========================================================================
// After the battle: deployment zones, the map list, victory locations, result records
// and tallies, the end of a battle, soldier credit, the debriefing table, the map-change
// log and the store-back of a side (deploy_zones.cpp, maplist.cpp, victory.cpp,
// tally.cpp, credit.cpp, credit_store.cpp, map_changes.cpp, victory_btd.cpp)

// g_mapNames (data.h): the ".bgm" files of the maps folder without the extension; an
// empty entry ends the list.
constexpr i32 kMapNameCount = kMapListEntries;
constexpr i32 kMapNameLength = sizeof g_mapNames[0];
// Always true; a name that does not fit an entry is logged and left out.
bool Map_ListMaps();

bool Battle_HasDeploymentZones(const u8* grid, i32 columns, i32 rows);
// Thirds: Army west, neutral in the middle, OPFOR east.
void Battle_DefaultDeploymentZones(u8* grid, i32 columns, i32 rows);

// Holder codes of victory locations and control cells.
constexpr u8 kHolderArmy = 0;
constexpr u8 kHolderOpfor = 1;
constexpr u8 kHolderNobody = 10;

// The MTile of location i, -1 when the location lies off the map.
i32 Battle_VictoryLocationMTile(const Battle& battle, i32 i);
// 3 for a value of 200, 2 for 100, 1 for 50, else 0.
i32 Battle_LocationValuePoints(i32 value);
i32 Battle_SumLocationValues(const Battle& battle);
// The result code -4..4 (positive an Army lead) of 16 values and their holder codes;
// each side's value points go to armyPoints and opforPoints.
i32 Battle_ResultCode(const i32* values, const u8* holders, i32* armyPoints, i32* opforPoints);
// The map's ".btd" file (version, 16 locations when 20060228 or later, the side texts)
// into the map block: 1, or -1 for a file that is missing or short (logged).
i32 Battle_ReadMapBtdFile(MapBlock* mapBlock, const char* path);
bool Battle_SideHoldsNoLocation(const Battle& battle, u8 side);
// The current battle's result into result records 0 and 1 (from the map block), the
// engagement's into 2 and 3 (from g_victoryValues).
void Battle_ComputeBattleResult(Battle* battle);
void Battle_ComputeEngagementResult(Battle* battle);

// A result record (Battle::resultRecords) is 11 words: the 13 u16 tally counters two to a
// word (the lower half first, as stored), the side's value points, its result code, its
// victory-location score at the start of the battle and its score now.
using ResultRecord = i32[11];
constexpr i32 kTallyCounters = 13;
enum TallyCounter : i32 {
  kTallyKilled = 0,  // soldiers of other kinds
  kTallyOutOfAction = 1,
  kTallyCaptured = 2,
  kTallyArmourKnockedOut = 3,  // vehicles of class 1
  kTallyArmourDisabled = 4,
  kTallyArmourCaptured = 5,
  kTallyVehicleKnockedOut = 6,  // other vehicles
  kTallyVehicleCaptured = 7,
  kTallyGunKnockedOut = 8,  // vehicles of gun crews
  kTallyGunCaptured = 9,
  kTallyMarkedKilled = 10,  // soldiers of marked kinds
  kTallyMarkedOutOfAction = 11,
  kTallyMarkedCaptured = 12,
};
enum ResultWord : i32 {
  kResultPoints = 7,
  kResultCode = 8,
  kResultStartScore = 9,
  kResultScore = 10,
};
u16 Tally_Get(const i32* record, i32 counter);
void Tally_Set(i32* record, i32 counter, u16 value);
void Tally_Clear(i32* record);
// Counter by counter, wrapping at 16 bits.
void Tally_Add(i32* target, const i32* source);

void Battle_ComputeTallies(Battle* battle, bool withResult, bool store);
bool Battle_ConcludeBattle(Battle* battle);
// Texts of at least 256 bytes each.
void Battle_GetResultTexts(Battle* battle, char* title, char* text, u8* flag);
// Texts 28043..28051 for the result codes -4..4.
const char* Battle_ResultCodeText(i32 code);

// The debriefing table: per player and soldier index the set-up part and whether the
// soldier was captured or left the battle.
struct DebriefSoldier {
  SoldierSetup part;
  u8 gone;
};
extern DebriefSoldier g_debriefSoldiers[kMaxPlayers][kSetupSoldierEntries];
void SCN_RecordSoldier(u8 player, i32 index, const SoldierSetup& part, u8 gone);
extern const i16 g_awardThresholds[5];
void SCN_CreditSoldier(Battle* battle, Soldier* soldier, i16 outcome);

constexpr i32 kMapChangeCapacity = 2000;
void Battle_ReplayMapChanges(Battle* battle);

// Survivors back into the set-up record of each player's roster.
i32 SCN_StoreSide(Battle* battle);
void SCN_RestoreTeamMembers(i32 player);
i32 SCN_StoreSoldiers(i32 player, SetupRecord* record);
i32 SCN_StoreVehicles(i32 player, SetupRecord* record, i32 slot, Battle* battle);
i32 SCN_StoreTeams(i32 player, SetupRecord* record);

// Stand-ins (battle_pending.cpp) for what later modules define.
struct WreckList;
void VActor_AddWreck(WreckList* list, i32 vehicleType, u32 tile, u8 element, u8 facing);
void BView_PlaceTimedMarks();
