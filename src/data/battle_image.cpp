// The battle image: the Battle stored whole, item by item, as a client reads the host's;
// the battle file, the scenario record of a battle and the settings file.
#include "data/battle.h"

#include "core/bytes.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

// Stores a battle as one untagged run of bytes and reads it back, so the order of the calls in the
// writer and the reader is the format itself. The image starts with the fixed settings block, goes
// on with the engagement, the optional map-change log and holder codes, and ends with rosters,
// pools and status fields. Reading checks stored counts against the bytes left before it
// allocates. The file functions at the end wrap this in opening, closing and messages, and return
// 1 or -1.
constexpr u8 kEndOfSlots = 255;
constexpr size_t kEntryBytes = 16;
constexpr size_t kMapChangeBytes = 12;
constexpr size_t kHolderCodeBytes = 16;

// One field list serves both reading and writing, so the two cannot drift apart. The number is the
// byte offset within the block: controlGrid starts at 56 and has 6400 bytes before battleNumber at
// 6456.
struct SettingsLayout {
  static constexpr size_t kBytes = kSettingsBytes;
  template <class R, class W>
  static constexpr void Fields(R& r, W& w) {
    w.Num(0, r.head);
    w.Bytes(1, r.reserved1);
    w.Num(4, r.word4);
    w.Num(8, r.word8);
    w.Num(12, r.sideWords[0]);
    w.Num(24, r.sideWords[1]);
    w.Num(36, r.sideBytes[0]);
    w.Num(39, r.sideBytes[1]);
    w.Num(42, r.byte42);
    w.Num(43, r.timeLimited);
    w.Num(44, r.endWhenBeaten);
    w.Num(45, r.beatenGrace);
    w.Bytes(46, r.reserved46);
    w.Num(48, r.endTime);
    w.Num(52, r.word52);
    w.Bytes(56, r.controlGrid);
    w.Num(6456, r.battleNumber);
    w.Num(6458, r.battleTotal);
    w.Num(6460, r.flag);
  }
};

void Fatal(const char* path) { Battle_FatalOpen(path); }

[[noreturn]] void OutOfMemory() {
  Battle_FatalNoMemory();
  // Callers use the new pointer right after their check, so this must not return even if the fatal
  // message does.
  std::abort();
}

template <size_t N>
bool ReadText(ByteSource* in, char (&field)[N]) {
  if (!in->Bytes(field, N)) return false;
  // Ends the text even when the stored bytes hold no zero; a text that fills the whole field loses
  // its last character.
  field[N - 1] = '\0';
  return true;
}

// The field order must match ReadMapChange, and the total must stay kMapChangeBytes, because the
// padding record and the length check count in that size.
void WriteMapChange(const MapChange& c, ByteSink* out) {
  out->Num(c.tile);
  out->Num(c.element);
  out->Num(c.flags);
  out->Num(c.vehicleType);
  out->Num(c.facing);
  out->Num(c.value);
}

bool ReadMapChange(ByteSource* in, MapChange* c) {
  return in->Num(&c->tile) && in->Num(&c->element) && in->Num(&c->flags) &&
         in->Num(&c->vehicleType) && in->Num(&c->facing) && in->Num(&c->value);
}

// Item 17: the log of slot 0 when there is one, then the end byte.
bool ReadMapChangeLog(Battle* b, ByteSource* in) {
  u8 slot = 0;
  if (!in->Num(&slot)) return false;
  if (slot == kEndOfSlots) return true;
  if (slot != 0) return false;
  u16 n = 0;
  if (!in->Num(&n)) return false;
  // The count leaves out the zero record that the writer puts after the log. A count of 5
  // therefore stands for 6 records, or 72 bytes, and a count of 0 still has one.
  const size_t stored = static_cast<size_t>(n) + 1;
  // Checked before the old log is freed; it also covers the record reads below, whose results are
  // not tested.
  if (stored > in->left() / kMapChangeBytes) return false;
  delete[] b->mapChangeLog;
  b->mapChangeLog = new (std::nothrow) MapChange[kBattleImageLogCapacity]();
  if (!b->mapChangeLog) OutOfMemory();
  const size_t kept = std::min<size_t>(stored, kBattleImageLogCapacity);
  for (size_t i = 0; i < kept; ++i) ReadMapChange(in, &b->mapChangeLog[i]);
  // Steps over the records that do not fit, so that the cursor stands on the end byte.
  in->Take((stored - kept) * kMapChangeBytes);
  b->mapChangeCount = static_cast<u16>(std::min<i32>(n, kBattleImageLogKept));
  u8 end = 0;
  return in->Num(&end) && end == kEndOfSlots;
}

bool ReadHolderCodes(Battle* b, ByteSource* in) {
  u8 slot = 0;
  if (!in->Num(&slot)) return false;
  if (slot == kEndOfSlots) return true;
  // The length is tested first, so the old codes are freed only when all the new ones are there.
  if (slot != 0 || in->left() < kHolderCodeBytes) return false;
  delete[] b->holderCodes;
  b->holderCodes = new (std::nothrow) u8[kHolderCodeBytes];
  if (!b->holderCodes) OutOfMemory();
  in->Bytes(b->holderCodes, kHolderCodeBytes);
  u8 end = 0;
  return in->Num(&end) && end == kEndOfSlots;
}

}  // namespace

// The zero runs are padding that Battle_ReadEngagementEntry skips. An entry must stay kEntryBytes
// long, since the image reader limits the entry counts by that size.
void Battle_WriteEngagementEntry(const EngagementEntry& e, ByteSink* out) {
  out->Num(e.battleGroup);
  out->Num(e.state);
  out->Zeros(3);
  out->Num(e.battleIndex);
  out->Num(e.flag);
  out->Zeros(3);
}

bool Battle_ReadEngagementEntry(ByteSource* in, EngagementEntry* e) {
  return in->Num(&e->battleGroup) && in->Num(&e->state) && in->Take(3) &&
         in->Num(&e->battleIndex) && in->Num(&e->flag) && in->Take(3);
}

void Battle_WriteSettings(const BattleSettings& settings, u8* out) {
  Bytes_Write<SettingsLayout>(settings, std::span<u8>(out, kSettingsBytes), 0);
}

void Battle_ReadSettings(const u8* in, BattleSettings* settings) {
  Bytes_Read<SettingsLayout>(std::span<const u8>(in, kSettingsBytes), 0, settings);
}

void Battle_WriteBattleImageBytes(Battle* b, ByteSink* out, bool setVersion) {
  EngagementRecord& e = b->engagement;
  u8 settings[kSettingsBytes];
  Battle_WriteSettings(b->settings, settings);
  out->Bytes(settings, sizeof settings);
  // This changes the battle's own record, not just the output; without setVersion the engagement's
  // present version is stored. The image version further down is set in either case.
  if (setVersion) e.version = kImageVersion;
  out->Bytes(e.name, sizeof e.name);
  out->Bytes(e.description, sizeof e.description);
  out->Num(e.kind);
  out->Num(e.version);
  out->Num(e.battleCount);
  out->Num(e.engagementMode);
  out->Num(e.hasRosters);
  out->Bytes(e.briefing, sizeof e.briefing);
  for (u32 v : e.sideSetting) out->Num(v);
  for (u32 v : e.entryCount) out->Num(v);
  for (i32 side = 0; side < 2; ++side)
    for (u32 i = 0; i < e.entryCount[side] && e.entries[side]; ++i) Battle_WriteEngagementEntry(e.entries[side][i], out);
  out->Num(e.forceSource[0]);
  out->Num(e.forceSource[1]);
  out->Num(e.currentBattle);
  for (u32 v : e.ammoLevel) out->Num(v);
  out->Bytes(b->scenarioPath, sizeof b->scenarioPath);
  for (const auto& record : b->resultRecords)
    for (i32 v : record) out->Num(v);
  b->imageVersion = kImageVersion;
  out->Num(b->imageVersion);

  if (b->mapChangeCount != kNoMapChangeLog && b->mapChangeLog) {
    // The count is capped at the log's capacity and does not include the zero record written after
    // the loop.
    const u16 n = std::min<u16>(b->mapChangeCount, kBattleImageLogCapacity);
    out->Num(u8{0});
    out->Num(n);
    for (u16 i = 0; i < n; ++i) WriteMapChange(b->mapChangeLog[i], out);
    out->Zeros(kMapChangeBytes);
  }
  // Written with or without a log. Standing alone, it tells the reader that there is none; the
  // holder codes work the same way.
  out->Num(kEndOfSlots);
  if (b->holderCodes) {
    out->Num(u8{0});
    out->Bytes(b->holderCodes, kHolderCodeBytes);
  }
  out->Num(kEndOfSlots);

  // Missing rosters or pools are written as default-made ones, so that the items behind them keep
  // their place.
  if (b->rosters)
    b->rosters->Write(out);
  else
    RosterSet().Write(out);
  if (b->pools)
    b->pools->Write(out);
  else
    PoolSet().Write(out);
  out->Num(b->afterPools);
  out->Bytes(b->workGrid, sizeof b->workGrid);
  out->Num(b->status);
  out->Bytes(b->endRequest, sizeof b->endRequest);
  out->Bytes(b->playerActive, sizeof b->playerActive);
  out->Num(b->afterActive);
  out->Num(b->afterActiveWord);
  out->Num(b->beforeReplayTimes);
}

// Fields go straight into the battle as they are read, so a false result can leave it partly
// overwritten.
bool Battle_ReadBattleImageBytes(Battle* b, ByteSource* in) {
  EngagementRecord& e = b->engagement;
  const u8* settings = in->Take(kSettingsBytes);
  if (!settings) return false;
  Battle_ReadSettings(settings, &b->settings);
  if (!ReadText(in, e.name) || !ReadText(in, e.description) || !in->Num(&e.kind) ||
      !in->Num(&e.version) || !in->Num(&e.battleCount) || !in->Num(&e.engagementMode) ||
      !in->Num(&e.hasRosters) || !ReadText(in, e.briefing[0]) || !ReadText(in, e.briefing[1]))
    return false;
  // The counts wait in locals, because entryCount still describes the old lists until they are
  // freed.
  u32 counts[2] = {0, 0};
  if (!in->Num(&e.sideSetting[0]) || !in->Num(&e.sideSetting[1]) || !in->Num(&counts[0]) ||
      !in->Num(&counts[1]))
    return false;
  // The sum is taken in 64 bits, as two large 32-bit counts could wrap round to a small one and
  // pass.
  if (static_cast<u64>(counts[0]) + counts[1] > in->left() / kEntryBytes) return false;
  Battle_FreeEngagementLists(&e);
  for (i32 side = 0; side < 2; ++side) {
    if (counts[side] == 0) continue;
    e.entries[side] = new (std::nothrow) EngagementEntry[counts[side]]();
    if (!e.entries[side]) OutOfMemory();
    e.entryCount[side] = counts[side];
    for (u32 i = 0; i < counts[side]; ++i) Battle_ReadEngagementEntry(in, &e.entries[side][i]);
  }
  if (!in->Num(&e.forceSource[0]) || !in->Num(&e.forceSource[1]) || !in->Num(&e.currentBattle) ||
      !in->Num(&e.ammoLevel[0]) || !in->Num(&e.ammoLevel[1]) || !ReadText(in, b->scenarioPath))
    return false;
  for (auto& record : b->resultRecords)
    for (i32& v : record)
      if (!in->Num(&v)) return false;
  // Must be known before the pools are read, since their reader takes the image version.
  if (!in->Num(&b->imageVersion)) return false;
  if (!ReadMapChangeLog(b, in) || !ReadHolderCodes(b, in)) return false;

  if (!b->rosters) b->rosters = new RosterSet;
  if (!b->pools) b->pools = new PoolSet;
  if (!b->rosters->Read(in) || !b->pools->Read(in, b->imageVersion)) return false;
  return in->Num(&b->afterPools) && in->Bytes(b->workGrid, sizeof b->workGrid) &&
         in->Num(&b->status) && in->Bytes(b->endRequest, sizeof b->endRequest) &&
         in->Bytes(b->playerActive, sizeof b->playerActive) && in->Num(&b->afterActive) &&
         in->Num(&b->afterActiveWord) && in->Num(&b->beforeReplayTimes);
}

bool Battle_WriteBattleImage(Battle* battle, std::FILE* file, bool setVersion) {
  ByteSink out;
  Battle_WriteBattleImageBytes(battle, &out, setVersion);
  return out.WriteTo(file);
}

bool Battle_ReadBattleImage(Battle* battle, std::FILE* file) {
  return Battle_ReadFromStream(file,
                              [&](ByteSource* in) { return Battle_ReadBattleImageBytes(battle, in); });
}

i32 Battle_LoadBattleFile(Battle* battle, const char* path) {
  std::FILE* file = File_FOpenOptional(path, "rb");
  if (!file) {
    Fatal(path);
    return -1;
  }
  const bool ok = Battle_ReadBattleImage(battle, file);
  File_FClose(file);
  if (!ok) {
    std::snprintf(g_errorText, sizeof g_errorText, "The battle file %s is damaged.", path);
    Err_Warning(g_errorText);
  }
  // Runs after a damaged read as well, which brings only a warning and the result -1.
  Battle_ResetStatus(battle);
  Battle_LoadVictoryValues(battle);
  // An image older than kImageVersion is read into the battle but still answers -1, without a
  // message.
  return ok && battle->imageVersion >= kImageVersion ? 1 : -1;
}

i32 Battle_WriteScenarioFile(Battle* battle, const char* path) {
  std::FILE* file = File_FOpenOptional(path, "wb");
  if (!file) {
    Fatal(path);
    return -1;
  }
  if (battle->engagement.kind == 1 && g_battleScenario) {
    // Puts the battle's current rosters into the scenario first, so that the file holds these and
    // not the ones it was loaded with.
    if (battle->rosters) g_battleScenario->SetRosterSet(*battle->rosters);
    g_battleScenario->Write(file);
  }
  File_FClose(file);
  return 1;
}

i32 Battle_ReadSettingsFile(BattleSettings* settings, const char* path) {
  std::FILE* file = File_FOpenOptional(path, "rb");
  if (!file) {
    Fatal(path);
    return -1;
  }
  u8 bytes[kSettingsBytes];
  const bool whole = std::fread(bytes, 1, sizeof bytes, file) == sizeof bytes;
  File_FClose(file);
  // A short file leaves the caller's settings as they were.
  if (!whole) return -1;
  Battle_ReadSettings(bytes, settings);
  // The version tested is that of the current battle, as the block carries none; the settings are
  // already filled in when this gives -1.
  return g_battle && g_battle->imageVersion >= kImageVersion ? 1 : -1;
}
