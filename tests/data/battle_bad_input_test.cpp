// The readers of the battle image, the roster set and the pool set given broken files:
// every truncation of a valid one, and counts and indices that do not fit, are refused
// without reading or allocating past what the bytes hold.
#include "battle_fixture.h"

#include <memory>

namespace {

using battle_test::Put16;
using battle_test::Put32;

// The image below: one Army entry, a log of two changes, holder codes, no roster and one
// pool copy with one used entry. Offsets from the item sizes: entry counts after settings
// 6464, head 320, 1, 4, 1, briefings 8192 and sides 8.
constexpr size_t kEntryCountsAt = 14990;
constexpr size_t kLogAt = 15448 + 16 + 4;          // after one 16-byte entry and the version
constexpr size_t kHoldersAt = kLogAt + 3 + 3 * 12 + 1;
constexpr size_t kRosterCountAt = kHoldersAt + 1 + 16 + 1;
constexpr size_t kPoolCountAt = kRosterCountAt + 4;
constexpr size_t kPoolEntryIndexAt = kPoolCountAt + 4 + 8;

class BadInput : public battle_test::BattleData {
 protected:
  void SetUp() override {
    BattleData::SetUp();
    MakeGroupsAndPools();
    Battle_Recreate(&g_battle);
    ASSERT_NE(g_battle, nullptr);
  }
  std::vector<u8> Image() {
    Battle* b = g_battle;
    b->engagement.entries[0] = new EngagementEntry[1]{{0, 0, 0, -1}};
    b->engagement.entryCount[0] = 1;
    b->mapChangeLog = new MapChange[kBattleImageLogCapacity]();
    b->mapChangeCount = 2;
    b->holderCodes = new u8[16]();
    b->pools->Add(1);
    b->pools->at(0)->entries[3] = PoolEntry{1, {0, 0}, 5};
    ByteSink out;
    Battle_WriteBattleImageBytes(b, &out, true);
    return out.bytes();
  }
  bool ReadImage(const std::vector<u8>& bytes, size_t length) {
    ByteSource in(std::span<const u8>(bytes.data(), length));
    return Battle_ReadBattleImageBytes(g_battle, &in);
  }
  std::vector<u8> RosterSetBytes() {
    g_battle->pools->Add(0);
    EXPECT_TRUE(g_battle->pools->at(0)->Refresh());
    g_battleGroups[0].slots[0] = 7;
    g_battleGroups[0].slots[1] = 22;  // no tanks in the foot pool: an Assault Squad instead
    g_battle->rosters->AddRoster(0, 0, 1, 0);
    EXPECT_TRUE(g_battle->rosters->RequisitionAll());
    ByteSink out;
    g_battle->rosters->Write(&out);
    return out.bytes();
  }
};

TEST_F(BadInput, EveryTruncationOfAnImageIsRefused) {
  std::vector<u8> image = Image();
  ASSERT_EQ(battle_test::At32(image, kPoolEntryIndexAt), 3u);  // the offsets above hold
  for (size_t length = 0; length < image.size(); ++length)
    ASSERT_FALSE(ReadImage(image, length)) << length;
  EXPECT_TRUE(ReadImage(image, image.size()));
}

TEST_F(BadInput, EveryTruncationOfARosterSetIsRefused) {
  std::vector<u8> bytes = RosterSetBytes();
  ASSERT_EQ(bytes.size(), 4u + 65383u);
  RosterSet set;
  for (size_t length = 0; length < bytes.size(); ++length) {
    ByteSource in(std::span<const u8>(bytes.data(), length));
    ASSERT_FALSE(set.Read(&in)) << length;
    ASSERT_EQ(set.count(), 0) << length;
  }
  ByteSource in(bytes);
  EXPECT_TRUE(set.Read(&in));
}

TEST_F(BadInput, EveryTruncationOfAPoolSetIsRefused) {
  PoolSet pools;
  pools.Add(0);
  pools.Add(3);
  ASSERT_TRUE(pools.at(0)->Refresh());
  ASSERT_TRUE(pools.at(1)->Refresh());
  ByteSink out;
  pools.Write(&out);
  const std::vector<u8>& bytes = out.bytes();
  ASSERT_EQ(bytes.size(), 4u + (16 + 5 * 12) + (16 + 2 * 12));
  PoolSet back;
  for (size_t length = 0; length < bytes.size(); ++length) {
    ByteSource in(std::span<const u8>(bytes.data(), length));
    ASSERT_FALSE(back.Read(&in, kImageVersion)) << length;
  }
  ByteSource in(bytes);
  EXPECT_TRUE(back.Read(&in, kImageVersion));
}

struct Patch {
  const char* name;
  size_t at;
  u32 value;
  int width;  // 1, 2 or 4 bytes
  friend void PrintTo(const Patch& p, std::ostream* os) { *os << p.name; }
};

void Apply(const Patch& p, std::vector<u8>* bytes, size_t base) {
  if (p.width == 1) (*bytes)[base + p.at] = static_cast<u8>(p.value);
  if (p.width == 2) Put16(bytes, base + p.at, static_cast<u16>(p.value));
  if (p.width == 4) Put32(bytes, base + p.at, p.value);
}

std::string PatchName(const ::testing::TestParamInfo<Patch>& info) { return info.param.name; }

class BadImage : public BadInput, public ::testing::WithParamInterface<Patch> {};

TEST_P(BadImage, IsRefused) {
  std::vector<u8> image = Image();
  ASSERT_TRUE(ReadImage(image, image.size()));
  Apply(GetParam(), &image, 0);
  EXPECT_FALSE(ReadImage(image, image.size()));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadImage,
    ::testing::Values(Patch{"ArmyEntriesPastTheFile", kEntryCountsAt, 0xFFFFFFFF, 4},
                      Patch{"OpforEntriesPastTheFile", kEntryCountsAt + 4, 0x10000000, 4},
                      Patch{"EntryCountsThatWrapTogether", kEntryCountsAt + 4, 0xFFFFFFFF, 4},
                      Patch{"LogLongerThanTheFile", kLogAt + 1, 0xFFFF, 2},
                      Patch{"LogSlot1", kLogAt, 1, 1},
                      Patch{"HolderSlot2", kHoldersAt, 2, 1},
                      Patch{"RostersPastTheFile", kRosterCountAt, 1, 4},
                      Patch{"ManyRosters", kRosterCountAt, 0xFFFFFFFF, 4},
                      Patch{"ManyPoolCopies", kPoolCountAt, 0xFFFFFFFF, 4},
                      Patch{"PoolEntry1024", kPoolEntryIndexAt, 1024, 4},
                      Patch{"PoolEntryMinus2", kPoolEntryIndexAt, 0xFFFFFFFE, 4}),
    PatchName);

// Offsets within a roster: the set-up record from byte 5; its soldier entries of 148
// bytes (type at 30, member slot at 31), the soldier count at 62160, vehicle entries of
// 84 bytes from 62164 (type at 34), the vehicle count at 63424, team entries of 128 bytes
// from 63428 (type at 36, members from 38, vehicle at 94), the team count at 65348; the
// ammunition level at 65365.
constexpr size_t kSetup = 5;
class BadRoster : public BadInput, public ::testing::WithParamInterface<Patch> {};

TEST_P(BadRoster, IsRefused) {
  std::vector<u8> bytes = RosterSetBytes();
  RosterSet set;
  {
    ByteSource in(bytes);
    ASSERT_TRUE(set.Read(&in));
  }
  Apply(GetParam(), &bytes, 4);
  ByteSource in(bytes);
  EXPECT_FALSE(set.Read(&in));
  EXPECT_EQ(set.count(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadRoster,
    ::testing::Values(Patch{"Side2", 0, 2, 1},
                      Patch{"AmmunitionLevel4", 65365, 4, 4},
                      Patch{"SoldierCount421", kSetup + 62160, 421, 2},
                      Patch{"SoldierCountMinus1", kSetup + 62160, 0xFFFF, 2},
                      Patch{"VehicleCount16", kSetup + 63424, 16, 1},
                      Patch{"TeamCount16", kSetup + 65348, 16, 2},
                      Patch{"SoldierTypePastTheTable", kSetup + 148 + 30, 1, 1},
                      Patch{"MemberSlot28", kSetup + 31, 28, 1},
                      Patch{"VehicleTypePastTheTable", kSetup + 62164 + 84 * 14 + 34, 1, 1},
                      Patch{"TeamTypePastTheTable", kSetup + 63428 + 128 + 36, 7, 2},
                      Patch{"MemberIndex420", kSetup + 63428 + 38 + 2 * 27, 420, 2},
                      Patch{"TeamVehicle15", kSetup + 63428 + 128 * 14 + 94, 15, 1}),
    PatchName);

}  // namespace
