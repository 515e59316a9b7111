// The Battle object: its construction and destruction, its defaults and resets, and the
// small accessors of the module.
#include "data/battle.h"

#include "data/tables.h"
#include "front/front.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

// Manages the life of a battle and the records inside it. Battle_Recreate empties and deletes the
// old object, allocates a new one, lets Battle_Construct fill it and only then stores it in the
// holder. Battle_Construct overwrites owning pointers without freeing them, while the map resets
// free the map-change log and holder codes first, so those two must be null or owned before a
// reset. The engagement check and the team-type search depend on the global group and team-type
// tables and fail while these are null.
Battle* g_battle = nullptr;

namespace {

constexpr char kDefaultName[] = "Default";
constexpr char kDefaultDescription[] = "Default Description";
constexpr char kNoBriefingText[] = "No Text Here Yet";
const char* const kBriefingHeadings[2] = {"Army Briefing\n\n", "OPFOR Briefing\n\n"};

// Zeroing the whole field first leaves no old bytes behind a shorter text, and the N - 1 limit
// keeps the last byte as terminator.
template <size_t N>
void SetText(char (&field)[N], const char* text) {
  std::memset(field, 0, N);
  Str_CopyN(field, text, N - 1);
}

// Pointer and count are cleared together, so a second call on the same side is harmless.
void FreeEntries(EngagementRecord* record, i32 side) {
  delete[] record->entries[side];
  record->entries[side] = nullptr;
  record->entryCount[side] = 0;
}

// Leaves the settings' sideWords and sideBytes and the map block's support records untouched;
// callers that need those set do it themselves.
void ResetSettingsAndMap(Battle* b) {
  delete[] b->mapChangeLog;
  b->mapChangeLog = nullptr;
  b->mapChangeCount = kNoMapChangeLog;
  delete[] b->holderCodes;
  b->holderCodes = nullptr;
  std::memset(b->workGrid, 10, sizeof b->workGrid);

  BattleSettings& s = b->settings;
  s.head = 255;
  s.word4 = 0;
  s.word8 = 3;
  s.byte42 = 0;
  s.timeLimited = 1;
  s.endWhenBeaten = 0;
  s.beatenGrace = 0;
  s.endTime = 0;
  s.word52 = 0;
  // 10 is kHolderNobody, so no control cell belongs to a side after a reset.
  std::memset(s.controlGrid, 10, sizeof s.controlGrid);
  s.battleNumber = 0;
  s.battleTotal = 0;
  s.flag = 0;

  MapBlock& m = b->mapBlock;
  m.slot = -1;
  std::memset(m.head, 255, sizeof m.head);
  for (VictoryLocation& v : m.locations) {
    v.x = -1;
    v.y = -1;
    v.value = 0;
    std::memset(v.name, 0, sizeof v.name);
    v.holder = -1;
  }
  for (NamedPoint& p : m.points) {
    p.x = -1;
    p.y = -1;
    std::memset(p.name, 0, sizeof p.name);
  }
  std::memset(m.mapName, 0, sizeof m.mapName);
  std::memset(m.headerName, 0, sizeof m.headerName);
  m.mapWidth = -1;
  m.mapHeight = -1;
  std::memset(m.tail, 0, sizeof m.tail);
  std::memset(m.sideText, 0, sizeof m.sideText);
}

// Destroys the Battle left at exit.
struct ExitCleanup {
  ~ExitCleanup() {
    if (g_battle) {
      Battle_Destroy(g_battle);
      delete g_battle;
      g_battle = nullptr;
    }
    // The groups are global and not owned by the Battle, so they are freed even when no battle is
    // left.
    BG_FreeBattleGroups();
  }
} g_exitCleanup;

}  // namespace

// The result points into the battle and is valid only as long as the battle lives.
const char* Battle_GetMapName(const Battle* battle) {
  return battle ? battle->mapBlock.mapName : "";
}

// If the allocation fails, the old battle is already gone and *holder stays null, so callers must
// test it.
void Battle_Recreate(Battle** holder) {
  if (*holder) {
    Battle_Destroy(*holder);
    delete *holder;
    *holder = nullptr;
  }
  Battle* battle = new (std::nothrow) Battle{};
  if (!battle) return;
  Battle_Construct(battle);
  battle->status = 0;
  std::fill(std::begin(battle->replayTimes), std::end(battle->replayTimes), -1);
  *holder = battle;
}

// Run this only on fresh storage or after Battle_Destroy: a live battle would lose its rosters,
// pools, lists and streams unfreed.
Battle* Battle_Construct(Battle* battle) {
  battle->rosters = new RosterSet;
  battle->pools = new PoolSet;
  Battle_SetEngagementDefaults(&battle->engagement);
  // These pointers must be null before the map block reset below, which calls delete[] on both.
  battle->mapChangeCount = kNoMapChangeLog;
  battle->mapChangeLog = nullptr;
  battle->holderCodes = nullptr;
  if (g_battleScenario) Battle_ResetMapBlock(battle);
  for (SideSupport& s : battle->mapBlock.support) s = SideSupport{};
  battle->forceSourceCode = -1;
  std::fill(std::begin(battle->fortifications), std::end(battle->fortifications), nullptr);
  battle->setupStream = battle->barrageStream = battle->ordersStream = nullptr;
  battle->lastReplayTime = -1;
  return battle;
}

// Frees the contents but not the Battle itself. Each pointer is nulled after its release, so a
// repeated call finds nothing to free.
void Battle_Destroy(Battle* battle) {
  if (!battle) return;
  for (i32 side = 0; side < 2; ++side)
    if (battle->engagement.entryCount[side] || battle->engagement.entries[side])
      FreeEntries(&battle->engagement, side);
  delete[] battle->mapChangeLog;
  battle->mapChangeLog = nullptr;
  delete[] battle->holderCodes;
  battle->holderCodes = nullptr;
  for (FortificationSet*& f : battle->fortifications) {
    delete f;
    f = nullptr;
  }
  for (std::FILE** stream : {&battle->setupStream, &battle->barrageStream, &battle->ordersStream}) {
    if (*stream) File_FClose(*stream);
    *stream = nullptr;
  }
  delete battle->pools;
  battle->pools = nullptr;
  delete battle->rosters;
  battle->rosters = nullptr;
}

// Drops the entry pointers without freeing them; a record that owns lists needs
// Battle_FreeEngagementLists first.
void Battle_SetEngagementDefaults(EngagementRecord* r) {
  SetText(r->name, kDefaultName);
  SetText(r->description, kDefaultDescription);
  r->kind = 1;
  r->version = kImageVersion;
  r->battleCount = 1;
  r->engagementMode = 0;
  // With no rosters and no entries, a default record does not pass Battle_IsValidEngagement until
  // both are filled in.
  r->hasRosters = 0;
  for (i32 side = 0; side < 2; ++side) {
    std::memset(r->briefing[side], 0, kBriefingLength);
    std::snprintf(r->briefing[side], kBriefingLength, "%s%s", kBriefingHeadings[side],
                  kNoBriefingText);
    r->sideSetting[side] = 0;
    r->entryCount[side] = 0;
    r->entries[side] = nullptr;
    r->ammoLevel[side] = 3;
    r->forceSource[side] = -1;
  }
  r->currentBattle = 0;
}

void Battle_FreeEngagementLists(EngagementRecord* record) {
  FreeEntries(record, 0);
  FreeEntries(record, 1);
}

void Battle_ResetMapBlock(Battle* battle) { ResetSettingsAndMap(battle); }

void Battle_ResetMapBlockForEditor(Battle* battle) {
  ResetSettingsAndMap(battle);
  BattleSettings& s = battle->settings;
  for (i32 side = 0; side < 2; ++side) {
    s.sideWords[side][0] = 2;
    s.sideWords[side][1] = 1;
    s.sideWords[side][2] = 1;
    std::memset(s.sideBytes[side], 0, sizeof s.sideBytes[side]);
  }
  // Must follow the shared reset, which sets these two fields the other way round.
  s.byte42 = 1;
  s.timeLimited = 0;
}

void Battle_ResetStatus(Battle* b) {
  b->status = 0;
  std::fill(std::begin(b->endRequest), std::end(b->endRequest), u8{0});
  std::fill(std::begin(b->playerActive), std::end(b->playerActive), u8{1});
  // Morale values are kept per player, the cohesion values below per side. All stay 0 until
  // Battle_SetStartThresholds computes them.
  for (i32* values : {b->forceMoraleStart, b->forceMorale35, b->forceMorale25})
    std::fill(values, values + kMaxPlayers, 0);
  b->afterActive = 0;
  b->afterActiveWord = 0;
  for (i32* values : {b->cohesionStart, b->cohesion35, b->cohesion25}) std::fill(values, values + 2, 0);
}

i32 Battle_CurrentSlot() { return 0; }

// Kind 1 uses forceSource[0] for both sides. With sources {0, 1}, battle number 0 and flag 0, kind
// 2 gives 2 for side 0 and 1 for side 1, while kind 1 gives 2 for both.
i32 Battle_SideForceSource(Battle* const* holder, i32 side) {
  const Battle* b = holder ? *holder : nullptr;
  if (!b || side < 0 || side > 1) return 3;
  if (b->engagement.kind != 1 && (b->settings.battleNumber != 0 || b->settings.flag != 0)) return 0;
  const i8 source = b->engagement.forceSource[b->engagement.kind == 1 ? 0 : side];
  if (source == 1) return 1;
  if (source == 0) return 2;
  return 3;
}

i32 Battle_FirstSideWithForce(const EngagementRecord& record) {
  // The cast turns -1 into 255, so only an unset side 0 gives 1; side 1 is not examined.
  return static_cast<u8>(record.forceSource[0]) < 255 ? 0 : 1;
}

// Besides checking, this can modify the record: an out-of-range entry flag is replaced by -1
// instead of being refused, even if a later check fails.
bool Battle_IsValidEngagement(EngagementRecord* r) {
  if (r->kind < 1 || r->kind > 3) return false;
  if (r->battleCount < 1 || r->battleCount > 25) return false;
  if (r->engagementMode > 2 || r->hasRosters != 1) return false;
  // Last battle index an entry may name: currentBattle 2 with battleCount 3 allows 2 to 4. The
  // count was checked to be at least 1, so the subtraction cannot move it below currentBattle.
  const u32 last = r->currentBattle + r->battleCount - 1;
  for (i32 side = 0; side < 2; ++side) {
    if (r->sideSetting[side] > 2 || r->entryCount[side] < 1 || !r->entries[side]) return false;
    for (u32 i = 0; i < r->entryCount[side]; ++i) {
      EngagementEntry& e = r->entries[side][i];
      if (!g_battleGroups || e.battleGroup >= static_cast<u32>(g_battleGroupCount)) return false;
      if (g_battleGroups[e.battleGroup].side != side) return false;
      if (e.state != -1 && e.state != 0) return false;
      if (e.battleIndex < r->currentBattle || e.battleIndex > last) return false;
      if (r->version > 19990323 && (e.flag < -1 || e.flag > 0)) e.flag = -1;
    }
  }
  for (i32 side = 0; side < 2; ++side) {
    if (r->ammoLevel[side] > 3) return false;
    if (r->forceSource[side] < -1 || r->forceSource[side] > 10) return false;
  }
  return r->currentBattle <= 24;
}

bool Battle_IsValidField(i32 kind, const char* text) {
  const bool empty = !text || !*text;
  // atoi stops at the first non-digit, so "12a" counts as 12, and text without a leading number
  // gives 0, which the numeric kinds refuse.
  const i32 number = empty ? 0 : std::atoi(text);
  switch (kind) {
    case 1: return !empty;
    case 2:
    case 3: return !empty && number >= 1 && number <= 159;
    case 4: return !empty && number >= 1 && number <= 3;
    default: return true;
  }
}

// Returns an index into the side's table, the first match if several types share the id.
i32 Battle_FindTeamType(i32 side, i32 id) {
  if (side < 0 || side > 1 || !g_teamTypes[side]) return -1;
  for (i32 t = 0; t < g_teamTypeCount[side]; ++t)
    if (g_teamTypes[side][t].teamKind == id) return t;
  return -1;
}

u32 Battle_GroupPool(const BattleGroup& group) { return group.pool; }

void Battle_ClearTwoBytes(u8* first, u8* second) {
  *first = 255;
  *second = 255;
}

i32 Battle_SecondReplayTime(const Battle& battle) { return battle.replayTimes[1]; }

// A null name stores an empty one; without a game state the call does nothing.
void Battle_SetScenarioFileName(const char* name) {
  if (g_gameState) Str_CopyN(g_gameState->scenarioFile, name ? name : "", sizeof g_gameState->scenarioFile - 1);
}
