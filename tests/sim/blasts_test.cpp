// Blasts: the pending-blast table (its limit, the drop rules, setting off and shrinking),
// tile offsets, the blast value where nothing can strike, and the follow-up blasts of a
// burst in open ground.
#include "fire_world.h"

#include <ostream>

namespace {

using fire_test::FireWorld;
using fire_test::kShelter;
// Height 20, protection 30 at every stance: HT rounds reach the soldiers in it.
constexpr i16 kHighElement = vehicle_test::kHigh;

class Blasts : public FireWorld {};

i32 UsedEntries() {
  i32 n = 0;
  for (i32 i = 0; i < kPendingBlastCount; ++i)
    if (COM_PendingBlasts()[i].weaponType != 0xFFFFFFFFu) ++n;
  return n;
}

TEST_F(Blasts, TheTableTakes150AndDropsThe151st) {
  // Two entries a tile, six half-elements apart (elements 0 and 10), each at its own time.
  for (i32 i = 0; i < kPendingBlastCount; ++i)
    COM_QueueBlast(58, 0, 1, i / 2, i % 2 ? 10 : 0, 9, 200 + i);
  EXPECT_EQ(COM_PendingBlastCount(), 150);
  EXPECT_EQ(UsedEntries(), 150);
  COM_QueueBlast(58, 0, 1, 80, 0, 9, 500);
  EXPECT_EQ(UsedEntries(), 150);
  for (i32 i = 0; i < kPendingBlastCount; ++i) EXPECT_NE(COM_PendingBlasts()[i].tile, 80u);
  COM_ClearPendingBlasts();
  EXPECT_EQ(COM_PendingBlastCount(), 0);
  EXPECT_EQ(UsedEntries(), 0);
}

struct DropCase {
  const char* name;
  i32 tile;
  u8 sub;
  i32 time;
  bool kept;
};
void PrintTo(const DropCase& c, std::ostream* os) { *os << c.name; }

class DropRules : public FireWorld, public ::testing::WithParamInterface<DropCase> {};

// The entry already queued: tile 40, element 0, time 300.
TEST_P(DropRules, AgainstAnEntryOnTile40) {
  const DropCase& c = GetParam();
  COM_QueueBlast(58, 0, 1, 40, 0, 9, 300);
  COM_QueueBlast(58, 7, 4, c.tile, c.sub, 3, c.time);
  ASSERT_EQ(UsedEntries(), c.kept ? 2 : 1);
  if (c.kept) {
    const PendingBlast& e = COM_PendingBlasts()[1];
    EXPECT_EQ(e.weaponType, 58u);
    EXPECT_EQ(e.range, 7);
    EXPECT_EQ(e.ammo, 4);
    EXPECT_EQ(e.tile, static_cast<u32>(c.tile));
    EXPECT_EQ(e.subElement, c.sub);
    EXPECT_EQ(e.direction, 3);
    EXPECT_EQ(e.time, c.time);
    EXPECT_EQ(COM_PendingBlastCount(), 2);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DropRules,
    ::testing::Values(DropCase{"SameElement", 40, 0, 300, false},
                      DropCase{"Distance2", 40, 1, 310, false},
                      DropCase{"Distance3Diagonal", 40, 5, 310, false},
                      DropCase{"Distance4", 40, 2, 310, false},
                      DropCase{"Distance6", 40, 3, 310, true},
                      DropCase{"Distance9SameTime", 40, 15, 300, false},
                      DropCase{"Distance9OtherTime", 40, 15, 301, true},
                      DropCase{"NextTileSameTime", 41, 0, 300, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Blasts, DueEntriesGoOffAndTheCountShrinksPastFreeEntries) {
  COM_QueueBlast(58, 0, 1, 10, 5, 9, 110);
  COM_QueueBlast(58, 0, 1, 30, 5, 9, 120);
  COM_QueueBlast(58, 0, 1, 50, 5, 9, 110);
  COM_RunPendingBlasts(109);
  EXPECT_EQ(UsedEntries(), 3);
  COM_RunPendingBlasts(110);
  EXPECT_EQ(UsedEntries(), 1);
  EXPECT_EQ(COM_PendingBlasts()[1].tile, 30u);
  EXPECT_EQ(COM_PendingBlastCount(), 2);
  COM_RunPendingBlasts(125);
  EXPECT_EQ(COM_PendingBlastCount(), 0);
}

TEST_F(Blasts, AnHeBurstInOpenGroundQueuesThreeFollowUpsThatQueueNone) {
  // The burst of type 58 reaches 4 half-elements from element 0 of tile (4, 4): one
  // element in each of the tiles north, west and north-west (the first one reached of
  // each; the others lie within 4 of it on the same tile); none on its own tile.
  const u32 origin = FireWorld::Tile(4, 4);
  items_[3].weaponType = 58;
  u16 hits = 0;
  ASSERT_TRUE(COM_RoundImpact(&items_[3], 0, 1, 8, static_cast<i32>(origin), 0, 2, nullptr, &hits,
                              140, 0));
  ASSERT_EQ(COM_PendingBlastCount(), 3);
  const struct {
    u32 tile;
    u8 sub;
  } want[3] = {{FireWorld::Tile(4, 3), 8}, {FireWorld::Tile(3, 4), 2}, {FireWorld::Tile(3, 3), 15}};
  for (i32 i = 0; i < 3; ++i) {
    const PendingBlast& e = COM_PendingBlasts()[i];
    EXPECT_EQ(e.weaponType, 58u);
    EXPECT_EQ(e.tile, want[i].tile) << i;
    EXPECT_EQ(e.subElement, want[i].sub) << i;
    EXPECT_EQ(e.ammo, 4);  // in the open
    EXPECT_EQ(e.direction, 9);
    EXPECT_EQ(e.time, 145);
  }
  COM_RunPendingBlasts(145);
  EXPECT_EQ(COM_PendingBlastCount(), 0);
  COM_RunPendingBlasts(200);
  EXPECT_EQ(COM_PendingBlastCount(), 0);
}

TEST_F(Blasts, ARoundWithoutBlastOrSmokeMakesNothing) {
  items_[3].weaponType = 0;  // the rifle: AP does not burst
  EXPECT_FALSE(COM_RoundImpact(&items_[3], 20, 0, 2, 40, 5, 0, nullptr, nullptr, 140, 0));
  EXPECT_FALSE(COM_RoundImpact(&items_[3], 20, 0, 2, -1, 5, 0, nullptr, nullptr, 140, 0));
  EXPECT_EQ(COM_PendingBlastCount(), 0);
}

struct OffsetCase {
  const char* name;
  i32 dx, dy, tile, want;
};
void PrintTo(const OffsetCase& c, std::ostream* os) { *os << c.name; }

class Offsets : public FireWorld, public ::testing::WithParamInterface<OffsetCase> {};

TEST_P(Offsets, EighthsOfATile) {
  const OffsetCase& c = GetParam();
  EXPECT_EQ(COM_OffsetTile(c.dx, c.dy, c.tile), c.want);
}

// Tile 40 is (4, 4) on the 9 x 9 map.
INSTANTIATE_TEST_SUITE_P(
    Cases, Offsets,
    ::testing::Values(OffsetCase{"None", 0, 0, 40, 40}, OffsetCase{"SevenEighthsStay", 7, -7, 40, 40},
                      OffsetCase{"OneEast", 8, 0, 40, 41}, OffsetCase{"TwoSouth", 0, 16, 40, 58},
                      OffsetCase{"OneNorthWest", -8, -15, 40, 30},
                      OffsetCase{"ToTheEdge", 32, 0, 40, 44},
                      OffsetCase{"PastTheEastEdge", 40, 0, 40, -1},
                      OffsetCase{"PastTheNorthEdge", 0, -40, 40, -1},
                      OffsetCase{"FromTheCornerOutward", -8, 0, 0, -1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Blasts, NoBlastValueAndNoDrawWhereNothingCanStrike) {
  const WeaponType* burst = &g_weaponTypes[58];
  const i32 origin = static_cast<i32>(FireWorld::Tile(4, 4));
  // Element 3 of the tile east of the origin, under cover 2: d = 14, so with reach 4
  // m = 50 x (4 - 7 + 1) < 0.
  const i32 east = static_cast<i32>(FireWorld::Tile(5, 4));
  tiles_[east].elementIds[3] = kShelter;
  Rand_SetSeed(4321);
  EXPECT_EQ(COM_BlastValueAt(east, 3, origin, 0, 0, 1, burst, 300, false, 0), 0);
  EXPECT_EQ(Rand_GetSeed(), 4321);
  // A vehicle counts 2 less of the distance: d = 12 gives m = 50 x (4 - 6 + 1) < 0 too.
  EXPECT_EQ(COM_BlastValueAt(east, 3, origin, 0, 0, 1, burst, 300, true, 0), 0);
  EXPECT_EQ(Rand_GetSeed(), 4321);
  // At the point of impact the value is the reference, read at minRange 0, undrawn.
  EXPECT_EQ(COM_BlastValueAt(origin, 0, origin, 0, 0, 1, burst, 300, false, 0), 200);
  EXPECT_EQ(Rand_GetSeed(), 4321);
  // Nearer under the same cover m is positive: one draw.
  tiles_[origin].elementIds[3] = kShelter;
  COM_BlastValueAt(origin, 3, origin, 0, 0, 1, burst, 300, false, 0);
  EXPECT_EQ(Rand_GetSeed(), vehicle_test::SeedAfter(4321, 1));
}

struct StruckCase {
  const char* name;
  u32 ammo;
  u32 health;
  u32 state;
  bool vehicleTeam;
  i16 originElement;  // the element type at the point of impact
  i16 want;           // soldiers struck
};
void PrintTo(const StruckCase& c, std::ostream* os) { *os << c.name; }

class Struck : public FireWorld, public ::testing::WithParamInterface<StruckCase> {};

// An enemy soldier standing at the point of impact, element 5 of tile (4, 4); the burst
// of type 58 is struck at full value there.
TEST_P(Struck, AtThePointOfImpact) {
  const StruckCase& c = GetParam();
  const u32 tile = FireWorld::Tile(4, 4);
  tiles_[tile].elementIds[5] = c.originElement;
  Soldier& s = Enemy(0, tile, 5);
  s.health = c.health;
  s.state = c.state;
  s.attrP = 256;
  if (c.vehicleTeam) {
    enemyTeams_[0].teamKind = 22;
    enemyTeams_[0].vehicle = 0;
  }
  Rand_SetSeed(11);
  EXPECT_EQ(COM_BlastOnTile(static_cast<i32>(tile), static_cast<i32>(tile), 5, &g_weaponTypes[58],
                            0, c.ammo, 8, nullptr, 140, kBlastFollowUp),
            c.want);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Struck,
    ::testing::Values(StruckCase{"HeStrikesHim", 1, 1, 0, false, 0, 1},
                      StruckCase{"AWoundedManToo", 1, 2, 0, false, 0, 1},
                      StruckCase{"NotTheFallen", 1, 3, 0, false, 0, 0},
                      StruckCase{"APrisonerIsStruck", 1, 1, 33, false, 0, 1},
                      StruckCase{"NotOneWhoLeft", 1, 1, 34, false, 0, 0},
                      StruckCase{"NotInAVehicleTeam", 1, 1, 0, true, 0, 0},
                      StruckCase{"HtSparesOnLowGround", 2, 1, 0, false, 0, 0},
                      StruckCase{"HtSparesInATallThinElement", 2, 1, 0, false, fire_test::kTallThin, 0},
                      StruckCase{"HtStrikesInAHighStrongElement", 2, 1, 0, false, kHighElement, 1}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
