// The weapon-item table, its standard items, and putting weapons down and taking them up
// with the loose-ammunition pool. Expected values are worked out by hand from the item
// rules.
#include "sim/soldier_world.h"

#include <string>
#include <vector>

namespace {

using soldier_world::World;

// Runs each test on its own weapon-item table and type table in place of the global ones. SetUp
// puts the real pointers and counts aside and starts from no table at all; TearDown puts them
// back, so tests that run later see the globals as they were.
class ItemTable : public ::testing::TestWithParam<i16> {
 protected:
  void SetUp() override {
    savedItems_ = g_weaponItems;
    savedCount_ = g_weaponItemCount;
    savedTypes_ = g_weaponTypes;
    savedTypeCount_ = g_weaponTypeCount;
    g_weaponItems = nullptr;
    g_weaponItemCount = 0;
    g_weaponTypes = types_.data();
    g_weaponTypeCount = static_cast<i32>(types_.size());
  }
  void TearDown() override {
    // The free must come before the restore: it works on the table the global points to, so the
    // other order would release the saved table and leak the test's own.
    SOL_FreeWeaponItems();
    g_weaponItems = savedItems_;
    g_weaponItemCount = savedCount_;
    g_weaponTypes = savedTypes_;
    g_weaponTypeCount = savedTypeCount_;
  }
  // The standard items name weapon types up to 58, so sixty entries keep those indices within the
  // table.
  std::vector<WeaponType> types_ = std::vector<WeaponType>(60);
  WeaponItem* savedItems_ = nullptr;
  i32 savedCount_ = 0;
  WeaponType* savedTypes_ = nullptr;
  i32 savedTypeCount_ = 0;
};

TEST_P(ItemTable, StandardItemsComeFirstAndTheRestAreFree) {
  const i16 count = GetParam();
  // Leaves a used mark and nine units in the loose-ammunition pool, so the zeros expected below
  // show that allocating the items also clears the pool.
  g_looseAmmoUsed[3] = 1;
  g_looseAmmo[3][2] = 9;
  ASSERT_EQ(SOL_AllocWeaponItems(count), 1);
  ASSERT_EQ(g_weaponItemCount, count);
  EXPECT_EQ(g_looseAmmoUsed[3], 0);
  EXPECT_EQ(g_looseAmmo[3][2], 0);

  // Created in this order, owned by nobody.
  const u32 standard[6] = {55, 57, 58, 58, 22, 4};
  for (i32 i = 0; i < 6; ++i) {
    const WeaponItem& item = g_weaponItems[i];
    EXPECT_EQ(item.weaponType, standard[i]) << "item " << i;
    EXPECT_EQ(item.holder, 0xFFFF) << "item " << i;
    EXPECT_EQ(item.crew, 0xFFFF) << "item " << i;
    // A standard item belongs to no vehicle, written as 255. The free entries below hold 0
    // instead, because the item reset does not touch this field.
    EXPECT_EQ(item.vehicle, 255) << "item " << i;
    EXPECT_EQ(item.groundTile, 0xFFFFFFFF) << "item " << i;
  }
  // With a count of 6 this loop makes no pass: the standard items fill the table exactly.
  for (i32 i = 6; i < count; ++i) {
    const WeaponItem& item = g_weaponItems[i];
    EXPECT_EQ(item.index, i);
    EXPECT_EQ(item.weaponType, 0xFFFFFFFF) << "item " << i;
    EXPECT_EQ(item.holder, 0xFFFF);
    EXPECT_EQ(item.groundTile, 0xFFFFFFFF);
    EXPECT_EQ(item.crew, 0xFFFF);
    EXPECT_EQ(item.looseAmmoSlot, 255);
    EXPECT_EQ(item.mount, 255);
    EXPECT_EQ(item.mountSeat, 255);
    EXPECT_EQ(item.loadedAmmo, -1);
    EXPECT_EQ(item.vehicle, 0);  // the zero of the fresh table
  }
}

INSTANTIATE_TEST_SUITE_P(Counts, ItemTable, ::testing::Values(6, 10, 400));

using ItemTableRelease = ItemTable;

// The second call starts from a null table, and the fixture's TearDown makes a third. A TEST_F has
// no parameter, so GetParam must not be called here.
TEST_F(ItemTableRelease, FreeingTwiceIsHarmless) {
  ASSERT_EQ(SOL_AllocWeaponItems(8), 1);
  SOL_FreeWeaponItems();
  EXPECT_EQ(g_weaponItems, nullptr);
  EXPECT_EQ(g_weaponItemCount, 0);
  SOL_FreeWeaponItems();
  EXPECT_EQ(g_weaponItems, nullptr);
}

using Items = World;

TEST_F(Items, ResetKeepsSetUpAndTheVehicle) {
  WeaponItem& item = items_[7];
  item.weaponType = 3;
  item.holder = 2;
  item.groundTile = 5;
  item.crew = 1;
  item.looseAmmoSlot = 4;
  item.vehicle = 3;
  item.mount = 1;
  item.mountSeat = 2;
  // The sum is 31. The reset keeps only the bit 16, which marks the weapon as set up, so 31
  // becomes 16.
  item.flags = 1 | 2 | 4 | 8 | 16;
  item.loadedAmmo = 2;
  item.roundsLoaded = 6;
  item.wear = 100;
  Weap_InitWeaponItem(7);
  EXPECT_EQ(item.index, 7);
  EXPECT_EQ(item.weaponType, 0xFFFFFFFF);
  EXPECT_EQ(item.holder, 0xFFFF);
  EXPECT_EQ(item.groundTile, 0xFFFFFFFF);
  EXPECT_EQ(item.crew, 0xFFFF);
  EXPECT_EQ(item.looseAmmoSlot, 255);
  EXPECT_EQ(item.vehicle, 3);
  EXPECT_EQ(item.mount, 255);
  EXPECT_EQ(item.mountSeat, 255);
  EXPECT_EQ(item.flags, 16u);
  EXPECT_EQ(item.loadedAmmo, -1);
  EXPECT_EQ(item.roundsLoaded, 0);
  EXPECT_EQ(item.wear, 0);
}

// Base 5; slot 0 his own rifle with 3 + 1 + 2 magazines of weight 2 and the rifle's 7;
// slot 1 a rifle someone else holds, one magazine; slot 2 a vehicle gun, not carried.
TEST_F(Items, EncumbranceCountsCarriedMagazinesAndOwnWeapons) {
  Soldier& s = S(0, 0);
  s.baseLoad = 5;
  Give(s, 0, 6);
  const i16 reserve0[5] = {3, 1, 0, 2, 0};
  std::memcpy(s.reserveAmmo[0], reserve0, sizeof reserve0);
  // Changing the holder takes the rifle's 7 out of the load, but the magazine for it still adds 2:
  // ammunition counts by slot, not by who holds the weapon.
  Give(s, 1, 7).holder = 3;
  s.reserveAmmo[1][0] = 1;
  // Vehicle 0 is a real index, since none is 255. The link keeps out the gun and its four
  // magazines, which would otherwise add 8.
  Give(s, 2, 8).vehicle = 0;
  s.reserveAmmo[2][0] = 4;
  SOL_ResetEncumbrance(&s);
  EXPECT_EQ(s.encumbrance, 5 + 12 + 7 + 2);
  EXPECT_EQ(s.encumbranceLoad, 26);
}

struct DropCase {
  const char* name;
  i8 dropSlot;
  u8 keepAmmo;
  i32 poolInUse;  // loose slots 0..n-1 taken before the drop
  i8 takeSlot;
  u8 looseSlot;   // the item's after the drop
  // The dropped units replace the taker's own and are not added to them: 3 over 1 gives 3, not 4.
  // Without a loose slot his own five ones stay.
  std::array<i16, 5> takerGets;
};

void PrintTo(const DropCase& c, std::ostream* os) { *os << c.name; }

class DropAndTake : public World, public ::testing::WithParamInterface<DropCase> {};

TEST_P(DropAndTake, TheReserveGoesWithTheWeaponOrIsLost) {
  const DropCase& c = GetParam();
  const std::array<i16, 5> dropped = {3, 1, 0, 2, 0};
  const std::array<i16, 5> own = {1, 1, 1, 1, 1};
  // Takes slots from the front, so the drop must find the first free one: with one in use it gets
  // slot 1.
  for (i32 k = 0; k < c.poolInUse; ++k) {
    g_looseAmmoUsed[k] = 1;
    g_looseAmmo[k][0] = 5;
  }
  Soldier& a = S(0, 0);
  a.tile = 4;
  WeaponItem& item = Give(a, c.dropSlot, 6);
  item.crew = 0;
  std::memcpy(a.reserveAmmo[c.dropSlot], dropped.data(), sizeof dropped);

  SOL_DropWeapon(&a, &item, c.dropSlot, c.keepAmmo);
  EXPECT_EQ(a.weaponSlots[c.dropSlot], static_cast<i16>(0xFFFF));
  // The dropper's reserve is emptied even in the cases where the units are lost.
  for (i16 units : a.reserveAmmo[c.dropSlot]) EXPECT_EQ(units, 0);
  EXPECT_EQ(item.looseAmmoSlot, c.looseSlot);
  EXPECT_EQ(item.groundTile, 4u);
  EXPECT_EQ(item.holder, 0xFFFF);
  EXPECT_EQ(item.crew, 0xFFFF);

  Soldier& b = S(0, 2);
  // A team other than the dropper's, so that the crew link of 1 below can only come from the
  // taker.
  b.team = 1;
  std::memcpy(b.reserveAmmo[c.takeSlot], own.data(), sizeof own);
  SOL_TakeWeapon(&b, &item, c.takeSlot);
  EXPECT_EQ(b.weaponSlots[c.takeSlot], 6);
  std::array<i16, 5> got;
  std::memcpy(got.data(), b.reserveAmmo[c.takeSlot], sizeof got);
  EXPECT_EQ(got, c.takerGets);
  EXPECT_EQ(item.holder, 2);
  EXPECT_EQ(item.groundTile, 0xFFFFFFFF);
  EXPECT_EQ(item.looseAmmoSlot, 255);
  // Only a weapon taken into slot 0 is linked to the taker's team; in other slots the crew stays
  // empty.
  EXPECT_EQ(item.crew, c.takeSlot == 0 ? 1 : 0xFFFF);
  // The values 20 and 255 are not pool slots, so there is nothing to index or to find released.
  if (c.looseSlot < kLooseAmmoSlots) {
    EXPECT_EQ(g_looseAmmoUsed[c.looseSlot], 0);
    for (i16 units : g_looseAmmo[c.looseSlot]) EXPECT_EQ(units, 0);
  }
  for (i32 k = 0; k < c.poolInUse; ++k) EXPECT_EQ(g_looseAmmoUsed[k], 1) << "slot " << k;
}

// Slot 0 passes its reserve on even with keepAmmo at 0; slot 1 does so only with keepAmmo at 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, DropAndTake,
    ::testing::Values(
        DropCase{"Slot0IntoSlot2", 0, 0, 0, 2, 0, {3, 1, 0, 2, 0}},
        DropCase{"Slot0IntoSlot0", 0, 0, 0, 0, 0, {3, 1, 0, 2, 0}},
        DropCase{"Slot0SkipsAUsedLooseSlot", 0, 0, 1, 1, 1, {3, 1, 0, 2, 0}},
        DropCase{"Slot1WithoutKeepLosesIt", 1, 0, 0, 1, 255, {1, 1, 1, 1, 1}},
        DropCase{"Slot1WithKeepKeepsIt", 1, 1, 0, 3, 0, {3, 1, 0, 2, 0}},
        DropCase{"FullPoolLosesIt", 0, 0, kLooseAmmoSlots, 0, 20, {1, 1, 1, 1, 1}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Items, AVehicleWeaponTakesNoLooseSlotAndLeavesTheReserve) {
  Soldier& a = S(0, 0);
  a.tile = 4;
  WeaponItem& item = Give(a, 0, 6);
  item.vehicle = 0;
  a.reserveAmmo[0][1] = 4;
  // Slot 0 and keepAmmo at 1 would each save the reserve of a carried weapon; the vehicle link
  // overrides both.
  SOL_DropWeapon(&a, &item, 0, 1);
  EXPECT_EQ(item.looseAmmoSlot, 255);
  EXPECT_EQ(g_looseAmmoUsed[0], 0);
  EXPECT_EQ(a.reserveAmmo[0][1], 4);
  EXPECT_EQ(item.groundTile, 4u);
  EXPECT_EQ(item.holder, 0xFFFF);
}

TEST_F(Items, PuttingDownLightensTheLoad) {
  Soldier& a = S(0, 0);
  a.baseLoad = 5;
  WeaponItem& item = Give(a, 0, 6);
  a.reserveAmmo[0][0] = 3;
  SOL_ResetEncumbrance(&a);
  ASSERT_EQ(a.encumbrance, 5 + 6 + 7);
  SOL_DropWeapon(&a, &item, 0, 0);
  EXPECT_EQ(a.encumbrance, 5);
  // The load is not recomputed by the test after the drop or the take, so both calls must do it
  // themselves. The three magazines come back through the pool: 3 x 2 = 6, plus the rifle's 7.
  SOL_TakeWeapon(&a, &item, 1);
  EXPECT_EQ(a.encumbrance, 5 + 6 + 7);
}

}  // namespace
