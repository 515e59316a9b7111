// Battle groups: the formations of team-type slots a side fights with, the default two,
// their value, the maintenance file of groups and the dialog that picks a group and a
// pool for each side.
#include "data/battle.h"

#include "data/tables.h"
#include "front/front.h"

#include <zlib.h>

#include <cstring>
#include <new>

// Owned array of groups, released with delete[], so a replacement must come from new[]. The count
// below must change together with it, because the dialog indexes the array by that count.
BattleGroup* g_battleGroups = nullptr;
i32 g_battleGroupCount = 0;

namespace {

// Text number of the first default group's name. Group i takes this number plus i, so 31066 and
// 31067 are used.
constexpr u32 kFirstGroupText = 31066;
constexpr char kGroupFileName[] = "BGroups.odb";
constexpr char kGroupFileHeader[] = "TQVM Battle Group File Version 1.000\r\n";
static_assert(sizeof kGroupFileHeader - 1 == 38, "the header line is 38 bytes");

constexpr u32 kGroupDialog = 10040;
constexpr i32 kArmyGroupCombo = 1105;
constexpr i32 kArmyPoolCombo = 1106;
constexpr i32 kOpforGroupCombo = 1107;
constexpr i32 kOpforPoolCombo = 1108;

}  // namespace

// Marks a record as empty: side 255 belongs to neither army, so FillCombos passes over it. Slots
// become -1 because 0 is a valid team type id.
void BG_ClearBattleGroup(BattleGroup* group) {
  std::memset(group, 0, sizeof *group);
  group->id = -1;
  group->side = 255;
  for (i32& slot : group->slots) slot = -1;
}

// The caller's pointer must be null or come from new[], since the old array is deleted. That
// happens after the new one is complete, so a failed allocation leaves the caller's groups and
// count as they were.
bool BG_CreateDefaultBattleGroups(BattleGroup** groups, i32* count) {
  BattleGroup* made = new (std::nothrow) BattleGroup[2];
  if (!made) return false;
  for (i32 i = 0; i < 2; ++i) {
    BattleGroup& g = made[i];
    BG_ClearBattleGroup(&g);
    g.id = i;
    Str_CopyN(g.name, Res_GetString(kFirstGroupText + static_cast<u32>(i)), sizeof g.name - 1);
    g.side = static_cast<u8>(i);
    Str_CopyN(g.commander.name, "Commander", sizeof g.commander.name - 1);
    g.poolWord = static_cast<u32>(i);
    // Group 0 gets pool 0 and group 1 gets pool 2.
    g.pool = static_cast<u32>(2 * i);
  }
  delete[] *groups;
  *groups = made;
  *count = 2;
  return true;
}

void BG_FreeBattleGroups() {
  delete[] g_battleGroups;
  g_battleGroups = nullptr;
  g_battleGroupCount = 0;
}

// Searches both sides' tables and keeps the highest value found for the id. If one row gives 40
// and another 55, the result is 55. Ids out of range or without a row are worth 0.
u32 BG_TeamTypeValue(i32 id) {
  if (id < 0 || id >= kRequisitionIds) return 0;
  i32 best = 0;
  for (i32 side = 0; side < 2; ++side) {
    if (!g_teamTypes[side]) continue;
    for (i32 t = 0; t < g_teamTypeCount[side]; ++t) {
      const TeamType& type = g_teamTypes[side][t];
      if (type.teamKind == id && type.pointValue > best) best = type.pointValue;
    }
  }
  return static_cast<u32>(best);
}

// A team type held in several slots counts once per slot: two slots worth 40 and one worth 55 give
// 135.
u32 BG_BattleGroupValue(const BattleGroup& group) {
  u32 value = 0;
  for (i32 slot : group.slots)
    if (slot != -1) value += BG_TeamTypeValue(slot);
  return value;
}

// Writes field by field, so struct padding stays out of the file. The order of the calls is the
// record layout, and changing it changes the file format.
void BG_WriteGroupRecord(const BattleGroup& g, ByteSink* out) {
  out->Num(g.id);
  out->Bytes(g.name, sizeof g.name);
  out->Num(g.word56);
  out->Num(g.side);
  out->Num(g.word61);
  for (i32 slot : g.slots) out->Num(slot);
  out->Bytes(g.commander.name, sizeof g.commander.name);
  out->Num(g.commander.word);
  out->Num(g.poolWord);
  out->Num(g.pool);
}

bool BG_WriteBattleGroupFile(const BattleGroup* groups, i32 count) {
  if (count < 0 || (count > 0 && !groups)) return false;
  ByteSink records;
  for (i32 i = 0; i < count; ++i) BG_WriteGroupRecord(groups[i], &records);
  // compressBound gives the worst-case size for the buffer. compress then replaces packedSize with
  // the size really used, which is what the file stores and writes.
  uLongf packedSize = compressBound(static_cast<uLong>(records.bytes().size()));
  std::vector<u8> packed(packedSize);
  if (compress(packed.data(), &packedSize, records.bytes().data(),
               static_cast<uLong>(records.bytes().size())) != Z_OK)
    return false;
  ByteSink file;
  file.Bytes(kGroupFileHeader, sizeof kGroupFileHeader - 1);
  file.Num(static_cast<u32>(count));
  file.Num(static_cast<u32>(packedSize));
  file.Bytes(packed.data(), packedSize);
  // Opened once the whole image is ready, so a failed compression does not touch an existing file.
  std::FILE* stream = File_FOpenOptional(kGroupFileName, "wb");
  if (!stream) return false;
  bool ok = file.WriteTo(stream);
  // The close stands first so that it runs even after a failed write. Its result counts too, as
  // buffered data may fail to reach the disk until then.
  return File_FClose(stream) == 0 && ok;
}

// ===========================================================================
// Dialog 10040

namespace {

struct GroupDialogState {
  u32* group;
  u32* pool;
};
// Points at a local of BG_RunBattleGroupDialog and is valid just while the dialog runs.
GroupDialogState* g_groupDialog = nullptr;

// The row carries the array index as its data, because each combo shows one side's items and row
// numbers differ from array indexes. A negative row means that nothing was added to select.
void AddRow(HDialog dialog, i32 combo, const char* text, i32 data, bool selected) {
  const i32 row = Dlg_ComboAddItem(dialog, combo, text, data);
  if (selected && row >= 0) Dlg_ComboSetSelection(dialog, combo, row);
}

void FillCombos(HDialog dialog) {
  for (i32 i = 0; i < g_battleGroupCount; ++i) {
    const BattleGroup& g = g_battleGroups[i];
    if (g.side > 1) continue;
    const i32 combo = g.side == 0 ? kArmyGroupCombo : kOpforGroupCombo;
    AddRow(dialog, combo, g.name, i, static_cast<u32>(i) == *g_groupDialog->group);
  }
  for (i32 i = 0; i < g_requisitionPoolCount; ++i) {
    const RequisitionPool& p = g_requisitionPools[i];
    if (p.side != 0 && p.side != 1) continue;
    const i32 combo = p.side == 0 ? kArmyPoolCombo : kOpforPoolCombo;
    AddRow(dialog, combo, p.name, i, static_cast<u32>(i) == *g_groupDialog->pool);
  }
}

sys::iptr GroupDialogProc(HDialog dialog, u32 message, sys::uptr wparam, sys::iptr) {
  switch (message) {
    case sys::msg::InitDialog:
      FillCombos(dialog);
      return 1;
    case sys::msg::Command: {
      const i32 id = sys::low_word(wparam);
      if (id == sys::id::Ok || id == sys::id::Cancel) {
        Dlg_EndDialog(dialog, id);
        return 1;
      }
      return 0;
    }
  }
  return 0;
}

}  // namespace

bool BG_RunBattleGroupDialog(u32* group, u32* pool) {
  GroupDialogState state{group, pool};
  // Must be set before the dialog runs, since FillCombos reads the current choices through it
  // during initialisation.
  g_groupDialog = &state;
  const int result = Dlg_RunModal(Res_GetModule(), kGroupDialog, App_GetMainWindow(),
                                  GroupDialogProc, 0);
  g_groupDialog = nullptr;
  return result == sys::id::Ok;
}
