// Requisition pools: the default four, pool copies and their file form, the share left,
// and requisition of one team with its substitutes.
#include "battle_fixture.h"

#include <memory>

namespace {

using battle_test::At16;
using battle_test::At32;

class Pools : public battle_test::BattleData {
 protected:
  void SetUp() override {
    BattleData::SetUp();
    MakeGroupsAndPools();
  }
  // A copy of pool `pool` holding only the given entries.
  std::unique_ptr<PoolCopy> Copy(u32 pool, std::initializer_list<std::pair<u16, u32>> entries) {
    auto copy = std::make_unique<PoolCopy>();
    copy->poolIndex = pool;
    i32 j = 0;
    for (auto [type, count] : entries) {
      copy->entries[j].teamType = type;
      copy->entries[j].count = count;
      ++j;
    }
    copy->startTotal = copy->Total();
    return copy;
  }
  std::vector<u8> Bytes(const PoolCopy& copy) {
    ByteSink out;
    copy.Write(&out);
    return out.bytes();
  }
};

// Types 0, 2, 3, 4 and 6 have no vehicle, 1 and 5 one (kTeamTypeRows).
TEST_F(Pools, TheDefaultPoolsSplitEachSidesTeamTypesByVehicle) {
  EXPECT_EQ(g_requisitionPoolCount, 4);
  const u16 footTypes[] = {0, 2, 3, 4, 6};
  const u16 vehicleTypes[] = {1, 5};
  for (int p = 0; p < 4; ++p) {
    const RequisitionPool& pool = g_requisitionPools[p];
    EXPECT_EQ(pool.id, 0) << p;
    EXPECT_EQ(pool.side, p / 2) << p;
    EXPECT_STREQ(pool.name, p < 2 ? "Army Battle Group" : "OPFOR Battle Group");
    std::vector<u16> listed;
    for (const PoolEntry& e : pool.entries) {
      if (e.teamType == 0xFFFF) {
        EXPECT_EQ(e.count, 0u);
        continue;
      }
      EXPECT_EQ(e.count, 150u) << p;
      listed.push_back(e.teamType);
    }
    if (p % 2 == 0)
      EXPECT_EQ(listed, std::vector<u16>(std::begin(footTypes), std::end(footTypes))) << p;
    else
      EXPECT_EQ(listed, std::vector<u16>(std::begin(vehicleTypes), std::end(vehicleTypes))) << p;
    EXPECT_EQ(pool.entries[listed.size()].teamType, 0xFFFF) << p;  // the rest stays empty
  }
  EXPECT_EQ(BG_PoolTotal(g_requisitionPools[0]), 750u);
}

TEST_F(Pools, MergingAddsCountsAndFillsEmptyEntries) {
  RequisitionPool into{};
  into.id = -1;
  for (PoolEntry& e : into.entries) e = PoolEntry{0xFFFF, {0, 0}, 0};
  into.entries[0] = PoolEntry{3, {0, 0}, 2};
  into.entries[2] = PoolEntry{1, {0, 0}, 1};
  ASSERT_TRUE(BG_MergePool(&into, g_requisitionPools[2]));  // OPFOR foot types 0 2 3 4 6
  EXPECT_STREQ(into.name, "OPFOR Battle Group");
  EXPECT_EQ(into.side, 1);
  EXPECT_EQ(into.id, 0);
  EXPECT_EQ(into.entries[0].count, 152u);    // type 3 was there
  EXPECT_EQ(into.entries[1].teamType, 0);    // the first empty entry
  EXPECT_EQ(into.entries[2].count, 1u);      // untouched
  EXPECT_EQ(into.entries[3].teamType, 2);
  EXPECT_EQ(into.entries[5].teamType, 6);
  EXPECT_EQ(BG_PoolTotal(into), 753u);
  std::strcpy(into.name, "Kept");
  ASSERT_TRUE(BG_MergePool(&into, g_requisitionPools[1]));
  EXPECT_STREQ(into.name, "Kept");  // a pool with an id keeps its header
  EXPECT_EQ(into.entries[2].count, 151u);
}

TEST_F(Pools, EntryAccessorsStayInsideThePools) {
  EXPECT_TRUE(BG_SetPoolEntry(3, 1023, 5, 9));
  EXPECT_EQ(BG_PoolEntry(3, 1023)->count, 9u);
  EXPECT_FALSE(BG_SetPoolEntry(3, 1024, 5, 9));
  EXPECT_FALSE(BG_SetPoolEntry(4, 0, 5, 9));
  EXPECT_EQ(BG_PoolEntry(0, -1), nullptr);
  EXPECT_EQ(BG_PoolSide(3), 1);
  EXPECT_EQ(BG_PoolSide(-1), -1);
  EXPECT_STREQ(BG_PoolName(1), "Army Battle Group");
}

TEST_F(Pools, AnEmptyCopyIsSixteenBytes) {
  auto copy = Copy(3, {});
  copy->id = 9;
  copy->startTotal = 40;
  std::vector<u8> bytes = Bytes(*copy);
  ASSERT_EQ(bytes.size(), 16u);
  EXPECT_EQ(At32(bytes, 0), 9u);
  EXPECT_EQ(At32(bytes, 4), 3u);
  EXPECT_EQ(At32(bytes, 8), 0xFFFFFFFFu);
  EXPECT_EQ(At32(bytes, 12), 40u);
}

TEST_F(Pools, ACopyWritesItsUsedEntriesWithTheirIndices) {
  auto copy = Copy(0, {});
  copy->entries[5] = PoolEntry{2, {0, 0}, 7};
  copy->entries[1023] = PoolEntry{4, {0, 0}, 1};
  std::vector<u8> bytes = Bytes(*copy);
  ASSERT_EQ(bytes.size(), 16u + 2 * 12);
  EXPECT_EQ(At32(bytes, 8), 5u);
  EXPECT_EQ(At16(bytes, 12), 2);
  EXPECT_EQ(At32(bytes, 16), 7u);
  EXPECT_EQ(At32(bytes, 20), 1023u);
  EXPECT_EQ(At32(bytes, 32), 0xFFFFFFFFu);
  PoolCopy back;
  back.entries[7].teamType = 3;  // cleared by the read
  ByteSource in(bytes);
  ASSERT_TRUE(back.Read(&in, kImageVersion));
  EXPECT_EQ(in.left(), 0u);
  EXPECT_EQ(back.entries[7].teamType, 0xFFFF);
  EXPECT_EQ(back.entries[1023].teamType, 4);
  EXPECT_EQ(back.entries[5].count, 7u);
}

// A copy holds 1024 entries: index 1024 and above names none of them.
TEST_F(Pools, AnEntryIndexPastTheCopyIsRefused) {
  for (u32 index : {1024u, 0xFFFFFFFEu}) {
    auto copy = Copy(0, {});
    copy->entries[0] = PoolEntry{2, {0, 0}, 7};
    std::vector<u8> bytes = Bytes(*copy);
    battle_test::Put32(&bytes, 8, index);
    PoolCopy back;
    ByteSource in(bytes);
    EXPECT_FALSE(back.Read(&in, kImageVersion)) << index;
  }
}

TEST_F(Pools, PercentLeft) {
  auto copy = Copy(0, {});
  EXPECT_EQ(copy->PercentLeft(), 0);  // start total 0
  ASSERT_TRUE(copy->Refresh());
  EXPECT_EQ(copy->startTotal, 750u);
  EXPECT_EQ(copy->PercentLeft(), 100);
  copy->entries[0].count -= 1;  // 749 of 750
  EXPECT_EQ(copy->PercentLeft(), 99);
  copy->entries[0].count += 2;  // more than at the start
  EXPECT_EQ(copy->PercentLeft(), 100);
  copy->startTotal = 0;
  EXPECT_EQ(copy->PercentLeft(), 100);  // the current total still exceeds it
}

TEST_F(Pools, AnOpforCopyGivesItsFirstMatchAndKeepsTheCount) {
  // Pool 2 is OPFOR: types 0 (id 7, 100 points) and 4 (id 7, 140 points).
  auto copy = Copy(2, {{0, 3}, {4, 2}});
  EXPECT_EQ(BG_RequisitionTeams(copy.get(), 7), 0);
  EXPECT_EQ(copy->entries[0].count, 3u);
  EXPECT_EQ(copy->entries[1].count, 2u);
}

TEST_F(Pools, AnArmyCopyGivesItsMostValuableMatch) {
  auto copy = Copy(0, {{0, 3}, {4, 2}});
  EXPECT_EQ(BG_RequisitionTeams(copy.get(), 7), 4);
  EXPECT_EQ(copy->entries[1].count, 1u);
  EXPECT_EQ(copy->entries[0].count, 3u);
}

// Id 7's list is 8, 9, 6, 11 then the common sequence cut after 26 entries (up to 33),
// so 34 and 23 do not stand in for it.
TEST_F(Pools, AnArmyCopyWithoutCountTakesTheBestListedSubstitute) {
  // Rifle Squad (7) none left, Scout (8, 60), Mortar (9, 90), Gun Truck (34, 500),
  // Sniper (25, in no list, 400).
  auto copy = Copy(0, {{0, 0}, {2, 4}, {3, 1}, {5, 9}, {6, 9}});
  EXPECT_EQ(BG_RequisitionTeams(copy.get(), 7), 3);
  EXPECT_EQ(copy->entries[2].count, 0u);
  EXPECT_EQ(BG_RequisitionTeams(copy.get(), 7), 2);
  EXPECT_EQ(copy->entries[1].count, 3u);
  EXPECT_EQ(g_netTraceText, "");
}

TEST_F(Pools, NoTeamAndNoSubstituteIsTracedAndGivesMinusOne) {
  // Id 37 has no own list, and the common sequence holds neither 37 nor 22.
  auto copy = Copy(1, {{1, 5}});
  EXPECT_EQ(BG_RequisitionTeams(copy.get(), 37), -1);
  EXPECT_EQ(copy->entries[0].count, 5u);
  EXPECT_EQ(g_netTraceText, "No teams of type 37 could were availble to requisition.\n");
}

struct ListCase {
  const char* name;
  i32 id;
  std::vector<i32> head;  // the first entries
  i32 last;               // entry 29
  friend void PrintTo(const ListCase& c, std::ostream* os) { *os << c.name; }
};

class SubstitutionLists : public ::testing::TestWithParam<ListCase> {};

TEST_P(SubstitutionLists, OwnAlternativesThenTheCommonSequence) {
  const ListCase& c = GetParam();
  i32 list[30];
  BG_SubstitutionList(c.id, list);
  for (size_t i = 0; i < c.head.size(); ++i) EXPECT_EQ(list[i], c.head[i]) << i;
  EXPECT_EQ(list[29], c.last);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SubstitutionLists,
    ::testing::Values(ListCase{"NoneOfItsOwn", 37, {7, 8, 9, 6, 11, 4}, 23},
                      ListCase{"Thirteen", 13, {14, 15, -1, 11, 7, 8}, 33},
                      ListCase{"Zero", 0, {1, 2, 7, 8}, 35},
                      ListCase{"TenOfItsOwn", 30, {31, 32, 33, 34, 35, 36, 26, 27, 28, 29, 7}, 27},
                      ListCase{"ThirtyEight", 38, {12, 4, 5, 7}, 34}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Pools, APoolSetAddsCopiesAndRefreshesASide) {
  PoolSet set;
  ASSERT_TRUE(set.Add(2));
  ASSERT_TRUE(set.Add(1));
  EXPECT_EQ(set.at(1)->id, 1u);
  EXPECT_TRUE(set.Contains(1));
  EXPECT_FALSE(set.Contains(0));
  ASSERT_TRUE(set.CheckSide(1));
  EXPECT_EQ(set.at(0)->startTotal, 750u);
  EXPECT_EQ(set.at(1)->startTotal, 0u);  // side 0's: not refreshed
  ByteSink out;
  set.Write(&out);
  PoolSet back;
  ByteSource in(out.bytes());
  ASSERT_TRUE(back.Read(&in, kImageVersion));
  ASSERT_EQ(back.count(), 2);
  EXPECT_EQ(back.at(0)->entries[4].teamType, 6);
  EXPECT_EQ(back.at(0)->entries[4].count, 150u);
}

}  // namespace
