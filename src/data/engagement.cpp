// Scenario files read into a Battle, the head alone, and the stand-alone engagement files.
#include "data/scenario.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// The least space an entry is taken to need in a file. ReadRecordFields uses it to refuse entry
// counts the remaining bytes cannot hold, before memory is taken for them.
constexpr size_t kEntryBytes = 16;
constexpr u8 kForceSourceMark = 255;

void FatalOpen(const char* path) { Battle_FatalOpen(path); }

[[noreturn]] void OutOfMemory() {
  Battle_FatalNoMemory();
  std::abort();
}

// Takes exactly kHeadBytes, which leaves the file at the first byte after the head, where the body
// or map reader goes on. A shorter file fails before parsing.
bool ReadHeadBytes(std::FILE* file, EngagementHead* head) {
  u8 bytes[kHeadBytes];
  if (std::fread(bytes, 1, sizeof bytes, file) != sizeof bytes) return false;
  ByteSource in(bytes);
  return SCN_ReadHead(&in, head);
}

EngagementEntry* NewEntries(u32 count) {
  if (count == 0) return nullptr;
  EngagementEntry* entries = new (std::nothrow) EngagementEntry[count]();
  if (!entries) OutOfMemory();
  return entries;
}

// Items 3 to 13 of the battle image.
bool ReadRecordFields(ByteSource* in, EngagementRecord* e) {
  if (!in->Num(&e->battleCount) || !in->Num(&e->engagementMode) || !in->Num(&e->hasRosters) ||
      !in->Bytes(e->briefing, sizeof e->briefing))
    return false;
  // Text that fills its whole buffer would arrive without a terminator, so the last byte of both
  // briefings is forced to zero.
  e->briefing[0][kBriefingLength - 1] = '\0';
  e->briefing[1][kBriefingLength - 1] = '\0';
  u32 counts[2] = {0, 0};
  if (!in->Num(&e->sideSetting[0]) || !in->Num(&e->sideSetting[1]) || !in->Num(&counts[0]) ||
      !in->Num(&counts[1]))
    return false;
  // The sum is made in 64 bits because two 32-bit counts could wrap to a small number. With 160
  // bytes left, counts of 6 and 4 pass, while 6 and 5 fail. A refusal here comes before the old
  // lists are freed.
  if (static_cast<u64>(counts[0]) + counts[1] > in->left() / kEntryBytes) return false;
  Battle_FreeEngagementLists(e);
  for (i32 side = 0; side < 2; ++side) {
    e->entries[side] = NewEntries(counts[side]);
    e->entryCount[side] = counts[side];
    for (u32 i = 0; i < counts[side]; ++i) Battle_ReadEngagementEntry(in, &e->entries[side][i]);
  }
  return in->Num(&e->forceSource[0]) && in->Num(&e->forceSource[1]) &&
         in->Num(&e->currentBattle) && in->Num(&e->ammoLevel[0]) && in->Num(&e->ammoLevel[1]);
}

// Each side's entries from the scenario's rosters: the side's first roster and the group
// it was made from.
void EntriesFromRosters(EngagementRecord* e, RosterSet* rosters) {
  e->hasRosters = 1;
  Battle_FreeEngagementLists(e);
  for (i32 side = 0; side < 2; ++side) {
    const i32 n = rosters->CountSide(side);
    if (n <= 0) continue;
    e->entries[side] = NewEntries(static_cast<u32>(n));
    e->entryCount[side] = static_cast<u32>(n);
    // Looked up once per side, so the side's n entries all receive the same battle group.
    const i32 first = rosters->FirstRosterOfSide(side);
    for (i32 i = 0; i < n; ++i) {
      rosters->SetPlayerRoster(side, first);
      e->entries[side][i] = {rosters->at(first)->battleGroup, 0, 0, 0};
    }
  }
}

}  // namespace

// Returns -1 when the file does not open, 0 for a bad head, a version below kScenarioOldest or an
// unreadable body, and 1 on success. The record already holds the new head when a body read fails.
i32 Battle_LoadEngagement(const char* path, Battle* battle, bool full) {
  std::FILE* file = File_FOpenOptional(path, "rb");
  if (!file) {
    FatalOpen(path);
    return -1;
  }
  EngagementHead head{};
  if (!ReadHeadBytes(file, &head) || head.version < kScenarioOldest) {
    File_FClose(file);
    return 0;
  }
  SCN_HeadIntoRecord(head, &battle->engagement);
  // Without a scenario object there is nowhere to put the body, so the head alone counts as
  // success.
  if (!g_battleScenario) {
    File_FClose(file);
    return 1;
  }
  g_battleScenario->SetHead(head);
  const bool read = full ? g_battleScenario->ReadBody(file, true)
                         : g_battleScenario->ReadMapOnly(file, false);
  File_FClose(file);
  if (!read) return 0;
  battle->engagement.forceSource[0] = 10;
  if (full) EntriesFromRosters(&battle->engagement, &g_battleScenario->GetRosterSet());
  return 1;
}

// Stricter than Battle_LoadEngagement: a version below kScenarioVersion gives -1. The record is
// still filled from such a head, so callers must check the result before relying on it.
i32 Battle_ReadEngagementHead(const char* path, EngagementRecord* record) {
  std::FILE* file = File_FOpenOptional(path, "rb");
  if (!file) {
    FatalOpen(path);
    return -1;
  }
  EngagementHead head{};
  const bool read = ReadHeadBytes(file, &head);
  File_FClose(file);
  if (!read) return -1;
  SCN_HeadIntoRecord(head, record);
  return head.version >= kScenarioVersion ? 1 : -1;
}

i32 Battle_ReadEngagementFile(const char* path, BattleSettings* settings,
                              EngagementRecord* record) {
  std::FILE* file = File_FOpenOptional(path, "rb");
  if (!file) {
    FatalOpen(path);
    return -1;
  }
  std::vector<u8> bytes;
  const bool read = Battle_StreamRest(file, &bytes);
  File_FClose(file);
  if (!read) return 0;
  ByteSource in(bytes);
  const u8* block = in.Take(kSettingsBytes);
  EngagementHead head{};
  // The settings block is decoded after the head has parsed, so a file cut short in either leaves
  // both outputs untouched. The block points into bytes, which must therefore outlive the
  // decoding.
  if (!block || !SCN_ReadHead(&in, &head)) return 0;
  Battle_ReadSettings(block, settings);
  SCN_HeadIntoRecord(head, record);
  if (head.version < kScenarioVersion) return 0;
  return ReadRecordFields(&in, record) ? 1 : 0;
}

i32 Battle_WriteEngagementFile(const char* path, EngagementRecord* record) {
  EngagementRecord& e = *record;
  // Stamped before the file is opened, so the caller's record carries the current version even if
  // writing fails.
  e.version = kScenarioVersion;
  std::FILE* file = File_FOpenOptional(path, "wb");
  if (!file) {
    FatalOpen(path);
    return -1;
  }
  ByteSink out;
  SCN_WriteHead(SCN_HeadOfRecord(e), &out);
  out.Num(e.battleCount);
  out.Num(e.engagementMode);
  out.Num(e.hasRosters);
  out.Bytes(e.briefing, sizeof e.briefing);
  for (i32 side = 0; side < 2; ++side) {
    out.Num(e.sideSetting[side]);
    // A side without a list is written with count 0, whatever entryCount says, so the count
    // matches the entries that follow.
    const u32 n = e.entries[side] ? e.entryCount[side] : 0;
    out.Num(n);
    for (u32 i = 0; i < n; ++i) Battle_WriteEngagementEntry(e.entries[side][i], &out);
  }
  if (static_cast<u8>(e.forceSource[0]) < kForceSourceMark) {
    out.Num(u8{0});
    out.Num(e.forceSource[0]);
    out.Num(e.forceSource[1]);
    out.Num(kForceSourceMark);
  }
  out.Num(e.currentBattle);
  out.Num(e.ammoLevel[0]);
  out.Num(e.ammoLevel[1]);
  const bool written = out.WriteTo(file);
  File_FClose(file);
  return written ? 1 : -1;
}
