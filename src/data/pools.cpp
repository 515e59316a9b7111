// Requisition pools: how many teams of each team type a side can draw, the battle's
// copies of them, and requisition with its substitutes.
#include "data/battle.h"

#include "data/tables.h"
#include "net/net.h"

#include <algorithm>
#include <cstring>

// Keeps pools of team types with counts and lets a battle draw on its own copies of them.
// BG_BuildRequisitionPools fills pools from the team type tables; a PoolSet then holds copies that
// point at a global pool by index. CheckSide refreshes the copies of one side, and
// BG_RequisitionTeams works on a copy, so the global pool keeps its counts. A copy made by Add has
// no entries until Refresh or Read fills it, so the pools have to be built first.
RequisitionPool g_requisitionPools[kPoolCount];
i32 g_requisitionPoolCount = 0;

namespace {

// Ends the entry list of a stored copy. Read tests for it before the range check, which would
// otherwise refuse it as an entry index.
constexpr u32 kEndOfEntries = 0xFFFFFFFFu;
constexpr u32 kArmyPoolText = 31066;
constexpr u32 kOpforPoolText = 31067;
// The stored size of a copy without entries: id, pool index, end marker and start total, four
// bytes each.
constexpr i32 kPoolCopyMinBytes = 16;

void ClearEntries(PoolEntry (&entries)[kPoolEntries]) {
  for (PoolEntry& e : entries) e = PoolEntry{kNoPoolTeam, {0, 0}, 0};
}

u32 SumCounts(const PoolEntry (&entries)[kPoolEntries]) {
  u32 total = 0;
  for (const PoolEntry& e : entries)
    if (e.teamType != kNoPoolTeam) total += e.count;
  return total;
}

const TeamType* TypeOf(i32 side, u16 type) {
  if (side < 0 || side > 1 || !g_teamTypes[side] || type >= g_teamTypeCount[side]) return nullptr;
  return &g_teamTypes[side][type];
}

// Each id's own alternatives; -1 leaves a slot empty.
struct Alternatives {
  i32 id;
  // Only the first count slots are used, and count includes a -1: the row for id 13 has four slots
  // but three real ids.
  i32 ids[10];
  i32 count;
};
const Alternatives kAlternatives[] = {
    {0, {1, 2}, 2},
    {1, {0, 2}, 2},
    {2, {0, 1}, 2},
    {7, {8, 9, 6, 11}, 4},
    {8, {7, 9, 6, 5}, 4},
    {9, {8, 7, 6, 5}, 4},
    {12, {38, 4, 5}, 3},
    {13, {14, 15, -1, 11}, 4},
    {14, {13, 15, 11}, 3},
    {15, {13, 14, 11}, 3},
    {16, {17, 18, 20, 21, 11}, 5},
    {17, {16, 18, 19, 21, 11}, 5},
    {18, {16, 17, 19, 20, 11}, 5},
    {19, {20, 21, 17, 18, 11}, 5},
    {20, {19, 21, 16, 18, 11}, 5},
    {21, {19, 20, 16, 17, 11}, 5},
    {26, {27, 28, 29, 30, 31, 32, 11}, 7},
    {27, {26, 28, 29, 30, 31, 32, 11}, 7},
    {28, {26, 27, 29, 30, 31, 32, 11}, 7},
    {29, {26, 27, 28, 30, 31, 32, 11}, 7},
    {30, {31, 32, 33, 34, 35, 36, 26, 27, 28, 29}, 10},
    {31, {30, 32, 33, 34, 35, 36, 26, 27, 28, 29}, 10},
    {32, {30, 31, 33, 34, 35, 36, 26, 27, 28, 29}, 10},
    {33, {34, 35, 36, 30, 31, 32, 11}, 7},
    {34, {33, 35, 36, 30, 31, 32, 11}, 7},
    {35, {33, 34, 36, 30, 31, 32, 11}, 7},
    {36, {33, 34, 35, 30, 31, 32, 11}, 7},
    {38, {12, 4, 5}, 3},
};
const i32 kCommonSequence[30] = {7,  8,  9,  6,  11, 4,  5,  10, 12, 13, 14, 15, 16, 17, 18,
                                 19, 20, 21, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 23};

bool InList(const i32 (&list)[30], i32 id) {
  return std::find(std::begin(list), std::end(list), id) != std::end(list);
}

}  // namespace

bool BG_BuildRequisitionPools(RequisitionPool* pools) {
  for (i32 p = 0; p < kPoolCount; ++p) {
    RequisitionPool& pool = pools[p];
    // Each side has two neighbouring pools, the even one for teams without a vehicle and the odd
    // one for teams with one: p = 2 is side 1 without, p = 3 side 1 with.
    const i32 side = p / 2;
    const bool withVehicle = (p % 2) == 1;
    pool.id = 0;
    Str_CopyN(pool.name, Res_GetString(side == 0 ? kArmyPoolText : kOpforPoolText),
              sizeof pool.name - 1);
    pool.side = static_cast<i8>(side);
    ClearEntries(pool.entries);
    i32 next = 0;
    // Once the pool is full, the side's remaining types are left out without a report.
    for (i32 t = 0; t < g_teamTypeCount[side] && next < kPoolEntries; ++t) {
      if (!g_teamTypes[side]) break;
      if ((g_teamTypes[side][t].vehicleType != -1) != withVehicle) continue;
      pool.entries[next].teamType = static_cast<u16>(t);
      pool.entries[next].count = kTeamsPerListedType;
      ++next;
    }
  }
  g_requisitionPoolCount = kPoolCount;
  return true;
}

u32 BG_PoolTotal(const RequisitionPool& pool) { return SumCounts(pool.entries); }

namespace {

RequisitionPool* PoolAt(i32 pool) {
  return pool >= 0 && pool < g_requisitionPoolCount ? &g_requisitionPools[pool] : nullptr;
}

}  // namespace

i32 BG_PoolSide(i32 pool) { return PoolAt(pool) ? PoolAt(pool)->side : -1; }

const PoolEntry* BG_PoolEntry(i32 pool, i32 entry) {
  if (!PoolAt(pool) || entry < 0 || entry >= kPoolEntries) return nullptr;
  return &PoolAt(pool)->entries[entry];
}

bool BG_SetPoolEntry(i32 pool, i32 entry, u16 teamType, u32 count) {
  if (!PoolAt(pool) || entry < 0 || entry >= kPoolEntries) return false;
  PoolEntry& e = PoolAt(pool)->entries[entry];
  e.teamType = teamType;
  e.count = count;
  return true;
}

const char* BG_PoolName(i32 pool) { return PoolAt(pool) ? PoolAt(pool)->name : ""; }

// Adds counts for types the target already has and puts new types in its first free slot. It
// returns false when a new type finds no slot; entries merged before that stay merged.
bool BG_MergePool(RequisitionPool* into, const RequisitionPool& from) {
  // An id of -1 marks a target that has no identity yet; it takes over the source's. Later merges
  // keep it.
  if (into->id == -1) {
    into->id = from.id;
    std::memcpy(into->name, from.name, sizeof into->name);
    into->side = from.side;
  }
  for (const PoolEntry& add : from.entries) {
    // Without this skip an unused source entry would match a free target entry as the same type.
    if (add.teamType == kNoPoolTeam) continue;
    PoolEntry* same = nullptr;
    PoolEntry* empty = nullptr;
    for (PoolEntry& e : into->entries) {
      if (e.teamType == add.teamType) {
        same = &e;
        break;
      }
      if (!empty && e.teamType == kNoPoolTeam) empty = &e;
    }
    if (same) {
      same->count += add.count;
    } else if (empty) {
      *empty = add;
    } else {
      return false;
    }
  }
  return true;
}

PoolCopy::PoolCopy() : id(0), poolIndex(0), startTotal(0) { ClearEntries(entries); }

u32 PoolCopy::Total() const { return SumCounts(entries); }

i32 PoolCopy::PercentLeft() const {
  const u32 current = Total();
  // This also covers a copy that started at zero and has since gained teams, so the division below
  // never sees a zero total.
  if (current > startTotal) return 100;
  if (startTotal == 0) return 0;
  // The product is taken in 64 bits because a count above 42,949,672 times 100 overflows 32. The
  // result is rounded down: 3 of 8 gives 37.
  return static_cast<i32>(static_cast<u64>(current) * 100 / startTotal);
}

// Resets the copy to the pool's present state, slot for slot, undoing earlier draws. The start
// total is taken anew, so PercentLeft counts from here.
bool PoolCopy::Refresh() {
  if (poolIndex >= static_cast<u32>(g_requisitionPoolCount)) return false;
  const RequisitionPool& pool = g_requisitionPools[poolIndex];
  for (i32 j = 0; j < kPoolEntries; ++j) {
    if (pool.entries[j].teamType != kNoPoolTeam)
      entries[j] = pool.entries[j];
    else
      entries[j] = PoolEntry{kNoPoolTeam, {0, 0}, 0};
  }
  startTotal = BG_PoolTotal(pool);
  return true;
}

void PoolCopy::Write(ByteSink* out) const {
  out->Num(id);
  out->Num(poolIndex);
  // Only used slots are stored, each led by its index, so entries return to the same slots on
  // reading.
  for (u32 j = 0; j < static_cast<u32>(kPoolEntries); ++j) {
    const PoolEntry& e = entries[j];
    if (e.teamType == kNoPoolTeam) continue;
    out->Num(j);
    out->Num(e.teamType);
    out->Bytes(e.reserved, sizeof e.reserved);
    out->Num(e.count);
  }
  out->Num(kEndOfEntries);
  out->Num(startTotal);
}

bool PoolCopy::Read(ByteSource* in, u32) {
  // The stream names only the used slots, so all others have to be emptied beforehand.
  ClearEntries(entries);
  if (!in->Num(&id) || !in->Num(&poolIndex)) return false;
  for (;;) {
    u32 j = 0;
    if (!in->Num(&j)) return false;
    if (j == kEndOfEntries) break;
    // The index comes from the stream and has to be checked before it selects an entry.
    if (j >= static_cast<u32>(kPoolEntries)) return false;
    PoolEntry& e = entries[j];
    if (!in->Num(&e.teamType) || !in->Bytes(e.reserved, sizeof e.reserved) || !in->Num(&e.count))
      return false;
  }
  return in->Num(&startTotal);
}

i32 BG_PoolCopySide(const PoolCopy& copy) {
  if (copy.poolIndex >= static_cast<u32>(g_requisitionPoolCount)) return -1;
  const i8 side = g_requisitionPools[copy.poolIndex].side;
  return side == 0 || side == 1 ? side : -1;
}

// Puts the id's own alternatives first and fills the rest from the common sequence, whose tail is
// cut to fit. Id 0 gets 1 and 2, then 28 common ids, so 36 and 23 drop out.
void BG_SubstitutionList(i32 id, i32 (&list)[30]) {
  std::fill(std::begin(list), std::end(list), -1);
  i32 next = 0;
  for (const Alternatives& a : kAlternatives) {
    if (a.id != id) continue;
    for (i32 k = 0; k < a.count; ++k) list[next++] = a.ids[k];
    break;
  }
  for (i32 k = 0; next < 30; ++k) list[next++] = kCommonSequence[k];
}

// Returns a team type, not a slot, or -1 when neither the wanted kind nor a substitute is left.
i32 BG_RequisitionTeams(PoolCopy* copy, i32 requisitionId) {
  const i32 side = BG_PoolCopySide(*copy);
  if (side < 0) return -1;
  i32 chosen = -1;
  i32 bestValue = 0;
  for (i32 j = 0; j < kPoolEntries; ++j) {
    const PoolEntry& e = copy->entries[j];
    const TeamType* type = e.teamType == kNoPoolTeam ? nullptr : TypeOf(side, e.teamType);
    if (!type || e.count < 1 || type->teamKind != requisitionId) continue;
    // Side 1 takes the first match in slot order and leaves its count as it was; side 0 searches
    // on for the highest point value.
    if (side == 1) return e.teamType;
    // The first match is accepted whatever its value, even zero or less. On a tie the lower slot
    // stays chosen.
    if (chosen < 0 || type->pointValue > bestValue) {
      chosen = j;
      bestValue = type->pointValue;
    }
  }
  if (chosen < 0) {
    i32 list[30];
    BG_SubstitutionList(requisitionId, list);
    for (i32 j = 0; j < kPoolEntries; ++j) {
      const PoolEntry& e = copy->entries[j];
      const TeamType* type = e.teamType == kNoPoolTeam ? nullptr : TypeOf(side, e.teamType);
      // Only membership in the list matters, not the place in it: the substitute with the highest
      // point value wins, even over one of the id's own alternatives.
      if (!type || e.count == 0 || !InList(list, type->teamKind)) continue;
      if (chosen < 0 || type->pointValue > bestValue) {
        chosen = j;
        bestValue = type->pointValue;
      }
    }
  }
  if (chosen < 0) {
    net_Trace("No teams of type %d could were availble to requisition.\n", requisitionId);
    return -1;
  }
  // Both searches skip entries with a count of zero, so this cannot wrap below zero.
  copy->entries[chosen].count -= 1;
  return copy->entries[chosen].teamType;
}

PoolSet& PoolSet::operator=(const PoolSet& other) {
  // Clearing the copies first would destroy the source when a set is assigned to itself.
  if (this == &other) return *this;
  copies_.clear();
  for (const auto& c : other.copies_) copies_.push_back(std::make_unique<PoolCopy>(*c));
  return *this;
}

bool PoolSet::Add(u32 poolIndex) {
  auto copy = std::make_unique<PoolCopy>();
  // The id is the copy's position in the set at the time it is added.
  copy->id = static_cast<u32>(copies_.size());
  copy->poolIndex = poolIndex;
  copies_.push_back(std::move(copy));
  return true;
}

bool PoolSet::Contains(u32 poolIndex) const {
  for (const auto& c : copies_)
    if (c->poolIndex == poolIndex) return true;
  return false;
}

bool PoolSet::CheckSide(i32 side) {
  for (auto& c : copies_) {
    // A copy whose pool index is out of range reports side -1, so a check of side 0 or 1 passes
    // over it.
    if (BG_PoolCopySide(*c) != side) continue;
    if (!c->Refresh()) return false;
  }
  return true;
}

void PoolSet::Write(ByteSink* out) const {
  out->Num(static_cast<u32>(copies_.size()));
  for (const auto& c : copies_) c->Write(out);
}

bool PoolSet::Read(ByteSource* in, u32 version) {
  copies_.clear();
  u32 n = 0;
  if (!in->Num(&n)) return false;
  // Bounds the count by what the stream can still hold before anything is allocated: 100 bytes
  // left allow at most 6 copies.
  if (n > in->left() / kPoolCopyMinBytes) return false;
  for (u32 i = 0; i < n; ++i) {
    auto copy = std::make_unique<PoolCopy>();
    if (!copy->Read(in, version)) {
      // Earlier copies are dropped too, so a failed read leaves an empty set and not a partial
      // one.
      copies_.clear();
      return false;
    }
    copies_.push_back(std::move(copy));
  }
  return true;
}

bool PoolSet::Write(std::FILE* file) const {
  ByteSink out;
  Write(&out);
  return out.WriteTo(file);
}

bool PoolSet::Read(std::FILE* file, u32 version) {
  return Battle_ReadFromStream(file, [&](ByteSource* in) { return Read(in, version); });
}
