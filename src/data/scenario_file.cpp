// The scenario file: written and read item by item, little-endian, without padding.
#include "data/scenario.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

namespace {

// Turns a scenario into bytes and back one field at a time, so the stored layout does not depend
// on how the structs lie in memory. Write and ReadBody handle the same items in the same order and
// must be changed together. The head goes first and carries the version, which decides how the
// rest is read, so it must be loaded before ReadBody runs. ReadMapOnly stops after the map and
// also accepts files older than ReadBody does.
enum SupportKind { kOnCall = 0, kMortar = 1, kPlane = 2, kCas = 3 };
// The file stores the supports in this order.
constexpr SupportKind kFileSupportOrder[4] = {kPlane, kCas, kOnCall, kMortar};

// The stored bytes of a text field that is kept one byte longer in memory.
template <size_t N>
void WriteText(const char (&field)[N], ByteSink* out) {
  out->Bytes(field, N - 1);
}

template <size_t N>
bool ReadText(ByteSource* in, char (&field)[N]) {
  if (!in->Bytes(field, N - 1)) return false;
  // The stored text may use all N - 1 bytes without a zero, so the extra byte in memory has to end
  // it.
  field[N - 1] = '\0';
  return true;
}

bool ReadFileHead(std::FILE* file, EngagementHead* head) {
  u8 bytes[kHeadBytes];
  if (!file || std::fread(bytes, 1, sizeof bytes, file) != sizeof bytes) return false;
  ByteSource in(bytes);
  return SCN_ReadHead(&in, head);
}

}  // namespace

void SCN_WriteHead(const EngagementHead& head, ByteSink* out) {
  WriteText(head.name, out);
  WriteText(head.description, out);
  out->Num(head.kind);
  out->Num(head.version);
}

bool SCN_ReadHead(ByteSource* in, EngagementHead* head) {
  return ReadText(in, head->name) && ReadText(in, head->description) && in->Num(&head->kind) &&
         in->Num(&head->version);
}

EngagementHead SCN_HeadOfRecord(const EngagementRecord& record) {
  // The copies below take the sizes of the record's fields, so zeroing the head first leaves any
  // space beyond them empty.
  EngagementHead head{};
  std::memcpy(head.name, record.name, sizeof record.name);
  std::memcpy(head.description, record.description, sizeof record.description);
  head.kind = record.kind;
  head.version = record.version;
  return head;
}

void SCN_HeadIntoRecord(const EngagementHead& head, EngagementRecord* record) {
  std::memcpy(record->name, head.name, sizeof record->name);
  std::memcpy(record->description, head.description, sizeof record->description);
  // The copy takes as many bytes as the record's field holds and may cut a text short, so the
  // terminator is set afterwards.
  record->name[sizeof record->name - 1] = '\0';
  record->description[sizeof record->description - 1] = '\0';
  record->kind = head.kind;
  record->version = head.version;
}

void SCN_WriteVictoryRecord(const VictoryLocation& v, ByteSink* out) {
  out->Num(v.x);
  out->Num(v.y);
  out->Num(v.value);
  // The name is stored at its full size, last byte included, unlike the texts that go through
  // WriteText.
  out->Bytes(v.name, sizeof v.name);
  out->Num(v.holder);
}

bool SCN_ReadVictoryRecord(ByteSource* in, VictoryLocation* v) {
  if (!in->Num(&v->x) || !in->Num(&v->y) || !in->Num(&v->value) ||
      !in->Bytes(v->name, sizeof v->name) || !in->Num(&v->holder))
    return false;
  v->name[sizeof v->name - 1] = '\0';
  return true;
}

bool Battle_ReadVictoryLocations(VictoryLocation* records, u32 version, std::FILE* file) {
  if (version < kScenarioOldest || !file) return false;
  u8 bytes[kVictoryLocations * kVictoryRecordBytes];
  // All records are read as one block before the first is decoded, so a short file leaves the
  // caller's array untouched.
  if (std::fread(bytes, 1, sizeof bytes, file) != sizeof bytes) return false;
  ByteSource in(bytes);
  for (i32 i = 0; i < kVictoryLocations; ++i) SCN_ReadVictoryRecord(&in, &records[i]);
  return true;
}

bool BattleScenario::ReadHead(std::FILE* file) {
  EngagementHead head{};
  if (!ReadFileHead(file, &head)) return false;
  // The head is kept even when its version is too old and the result is false. ReadMapOnly can
  // then use that version to choose the old layout.
  head_ = head;
  return head_.version >= kScenarioOldest;
}

bool BattleScenario::Write(std::FILE* file) {
  if (!file) return false;
  ByteSink out;
  Write(&out);
  return out.WriteTo(file);
}

void BattleScenario::Write(ByteSink* out) {
  // With an older version in the head nothing reaches the sink, so the version must be at least
  // kScenarioVersion before saving.
  if (head_.version < kScenarioVersion) return;
  SCN_WriteHead(head_, out);
  WriteText(mapName_, out);
  for (const VictoryLocation& v : victory_) SCN_WriteVictoryRecord(v, out);
  for (const ControlCell* c = cells_; c; c = c->next) {
    // A cell takes 1 + 3 + 4 + 4 + 4 = 16 bytes, with zeros in the unused places.
    out->Num(c->code);
    out->Zeros(3);
    out->Num(c->x);
    out->Num(c->y);
    out->Zeros(4);
  }
  // The reader knows the end of the list by a code byte of 255, the first byte of this value. No
  // cell may therefore use 255 as its code. Twelve zeros fill the end entry up to 16 bytes.
  out->Num(u32{0xFFFFFFFF});
  out->Zeros(kControlCellBytes - 4);
  out->Num(pointCount_);
  // All entries are written whatever pointCount_ says, so this part has a fixed size.
  for (const ScenarioPoint& p : points_) {
    out->Num(p.x);
    out->Num(p.y);
    WriteText(p.name, out);
  }
  for (SupportKind kind : kFileSupportOrder)
    for (const ScenarioSupport& s : supports_[kind]) {
      out->Num(s.count);
      out->Num(s.second);
      out->Num(s.minutes);
    }
  out->Num(timeLimit_);
  out->Num(setupTime_);
  out->Num(extraWord_);
  out->Num(startMode_);
  // Only the low byte of mode_ is stored; ReadBody leaves the upper bytes in memory as they are.
  out->Num(static_cast<u8>(mode_));
  out->Num(flagsByte_);
  out->Num(onCallFlag_[0]);
  out->Num(onCallFlag_[1]);
  WriteText(sidePath_[0], out);
  WriteText(sidePath_[1], out);
  // The flags must be raised before they are written, because the reader learns from them whether
  // texts follow. A flag that is already set stays set even without texts.
  for (i32 side = 0; side < 2; ++side)
    if (SideHasTexts(side)) sideTextFlag_[side] = 1;
  out->Num(sideTextFlag_[0]);
  out->Num(sideTextFlag_[1]);
  // One flag is enough to store the texts of both sides, and ReadBody applies the same test.
  if (AnySideTextFlag())
    for (i32 side = 0; side < 2; ++side)
      for (const auto& paragraph : texts_) WriteText(paragraph[side], out);
  rosters_->Write(out);
}

bool BattleScenario::ReadBody(std::FILE* file, bool full) {
  return Battle_ReadFromStream(file, [&](ByteSource* in) { return ReadBody(in, full); });
}

bool BattleScenario::ReadBody(ByteSource* in, bool full) {
  // The version comes from a head loaded earlier. A failure further down leaves the scenario
  // partly overwritten, so it should not be used after a false result.
  if (head_.version < kScenarioOldest) return false;
  if (!ReadText(in, mapName_)) return false;
  victoryCount_ = 0;
  for (i32 i = 0; i < kVictoryLocations; ++i) {
    if (!SCN_ReadVictoryRecord(in, &victory_[i])) return false;
    // Counted up to the last used record, so that an unused one before it hides nothing.
    if (victory_[i].value > 0) victoryCount_ = i + 1;
  }

  // As SetControlCell enters them, with the nodes found by place: a file may hold any
  // number of cells, and a search of the list for each would take its square.
  FreeControlCells();
  std::unordered_map<u64, ControlCell*> byPlace;
  ControlCell** tail = &cells_;
  for (;;) {
    u8 code = 0;
    u32 x = 0, y = 0;
    if (!in->Num(&code)) return false;
    if (code == kEndOfControlCells) {
      // The code byte has already been taken, so 15 of the 16 bytes of the end entry remain to be
      // skipped.
      if (!in->Take(kControlCellBytes - 1)) return false;
      break;
    }
    if (!in->Take(3) || !in->Num(&x) || !in->Num(&y) || !in->Take(4)) return false;
    // Without full the cells are still read past to reach what follows, but the list stays empty.
    if (!full) continue;
    // x fills the upper half of the key and y the lower, so (1, 2) and (2, 1) differ. A new place
    // yields a null node, which the code below fills in through the reference.
    ControlCell*& node = byPlace[static_cast<u64>(x) << 32 | y];
    if (node) {
      // A repeated place keeps its first position in the list and takes the later code.
      node->code = code;
    } else {
      node = *tail = new ControlCell{code, x, y, nullptr};
      tail = &node->next;
    }
  }

  i32 points = 0;
  // The count is checked before it is stored, so pointCount_ never exceeds the array on account of
  // a damaged file.
  if (!in->Num(&points) || points < 0 || points > kNamedPoints) return false;
  pointCount_ = points;
  for (ScenarioPoint& p : points_)
    if (!in->Num(&p.x) || !in->Num(&p.y) || !ReadText(in, p.name)) return false;
  for (SupportKind kind : kFileSupportOrder)
    for (ScenarioSupport& s : supports_[kind])
      if (!in->Num(&s.count) || !in->Num(&s.second) || !in->Num(&s.minutes)) return false;
  u8 modeByte = 0;
  if (!in->Num(&timeLimit_) || !in->Num(&setupTime_) || !in->Num(&extraWord_) ||
      !in->Num(&startMode_) || !in->Num(&modeByte) || !in->Num(&flagsByte_) ||
      !in->Num(&onCallFlag_[0]) || !in->Num(&onCallFlag_[1]) || !ReadText(in, sidePath_[0]) ||
      !ReadText(in, sidePath_[1]) || !in->Num(&sideTextFlag_[0]) || !in->Num(&sideTextFlag_[1]))
    return false;
  // Replaces the low byte only: 0x102 with a stored byte of 5 becomes 0x105.
  mode_ = (mode_ & 0xFFFFFF00u) | modeByte;
  if (AnySideTextFlag())
    for (i32 side = 0; side < 2; ++side)
      for (auto& paragraph : texts_)
        if (!ReadText(in, paragraph[side])) return false;
  return rosters_->Read(in);
}

bool BattleScenario::ReadMapOnly(std::FILE* file, bool readHead) {
  if (readHead) {
    EngagementHead head{};
    if (!ReadFileHead(file, &head)) return false;
    head_ = head;
  }
  bool ok = false;
  // Files before kScenarioOldest hold a four-byte map number where later ones hold a name. Version
  // 0 is treated like the later ones.
  if (head_.version != 0 && head_.version < kScenarioOldest) {
    u8 bytes[4];
    ok = file && std::fread(bytes, 1, sizeof bytes, file) == sizeof bytes;
    // The bytes are joined lowest first: 5, 1, 0, 0 give 261. The top byte is cast before its
    // shift, since shifting it as a signed int could reach the sign bit.
    SetBuiltInMap(ok ? static_cast<u32>(bytes[0] | bytes[1] << 8 | bytes[2] << 16 |
                                        static_cast<u32>(bytes[3]) << 24)
                     : 0);
  } else {
    char name[kScenarioMapName] = {};
    ok = file && std::fread(name, 1, sizeof name, file) == sizeof name;
    // The old map name is replaced only after a complete read. The name may fill all its stored
    // bytes, so the terminator goes into the extra one.
    if (ok) {
      std::memcpy(mapName_, name, sizeof name);
      mapName_[kScenarioMapName] = '\0';
    }
  }
  // The control cells of the previous content are dropped even if the map could not be read.
  FreeControlCells();
  return ok;
}
