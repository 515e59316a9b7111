// The rest and stance changes of the action records and the cost of an action, worked out
// by hand from the record rules.
#include "sim/soldier_world.h"

#include <string>

namespace {

using soldier_world::World;

// The second argument of SOL_SetRestAction picks the record: 0 the legs, 1 the hands. Leaving code
// 5 raises the sequence from 4 to 5 and aims the action at the soldier's own tile, element and
// facing. The duration drops by a tenth of attrP, truncated: 305 / 10 = 30.
TEST_F(World, RestStartsANewActionOnlyWhenNotResting) {
  Soldier& s = S(0, 0);
  s.attrP = 305;  // 100 - 30
  s.tile = 7;
  s.subElement = 9;
  s.facing = 3;
  s.legAction = SoldierAction{5, 12, 20, 1, 1, 1, 4};
  SOL_SetRestAction(&s, 0);
  EXPECT_EQ(s.legAction.code, 1u);
  EXPECT_EQ(s.legAction.duration, 70);
  EXPECT_EQ(s.legAction.elapsed, 0);
  EXPECT_EQ(s.legAction.sequence, 5);
  EXPECT_EQ(s.legAction.targetTile, 7u);
  EXPECT_EQ(s.legAction.targetSubElement, 9);
  EXPECT_EQ(s.legAction.direction, 3);
  // A nonzero elapsed time shows that a second call leaves the running rest alone; a restart would
  // put it back to 0 and raise the sequence to 6.
  s.legAction.elapsed = 33;
  SOL_SetRestAction(&s, 0);
  EXPECT_EQ(s.legAction.sequence, 5);
  EXPECT_EQ(s.legAction.elapsed, 33);
}

// Suppression 4 turns the rest into code 2. The sequence rises only if the record did not hold
// code 1 before the call, so repeating the call on a cowering soldier counts as a new action.
TEST_F(World, ACoweringSoldierCowers) {
  Soldier& s = S(0, 0);
  s.suppression = 4;
  SOL_SetRestAction(&s, 1);
  EXPECT_EQ(s.handAction.code, 2u);
  EXPECT_EQ(s.handAction.duration, 100);
  EXPECT_EQ(s.handAction.sequence, 0);  // from Rest: no new action
  SOL_SetRestAction(&s, 1);
  EXPECT_EQ(s.handAction.sequence, 1);  // from Cower it is one
}

// The defaults describe a man on foot who carries nothing. A slotBefore of 9 lies outside the four
// carried slots, so a 9 afterward means that the slot was kept.
struct HandCase {
  const char* name;
  u8 slot;  // the slot in hand afterward
  std::array<bool, 4> carried = {false, false, false, false};
  i16 slot3He = 0;
  u32 teamKind = 7;
  bool vehicle = false;
  u32 fireStatus = 0;
  u8 slotBefore = 9;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case's name instead
// of its raw bytes.
void PrintTo(const HandCase& c, std::ostream* os) { *os << c.name; }

class SlotInHand : public World, public ::testing::WithParamInterface<HandCase> {};

TEST_P(SlotInHand, ChosenAgainAtRest) {
  const HandCase& c = GetParam();
  Soldier& s = S(0, 0);
  // Each weapon's loaded ammo equals its slot number, so the ammo expected below also tells which
  // weapon it was read from.
  for (i32 i = 0; i < 4; ++i)
    if (c.carried[i]) Give(s, i, 6 + i).loadedAmmo = static_cast<i8>(i);
  s.reserveAmmo[3][1] = c.slot3He;
  s.fireStatus = c.fireStatus;
  s.target.slot = c.slotBefore;
  // These four values differ from the ones a new choice writes, so the checks can tell a reset
  // target from an untouched one.
  s.target.ammo = 7;
  s.target.fireMode = 3;
  s.target.targetSoldier = 2;
  s.target.targetVehicle = 1;
  T(0, 0).teamKind = c.teamKind;
  if (c.vehicle) T(0, 0).vehicle = 0;
  SOL_SetRestAction(&s, 1);
  EXPECT_EQ(s.target.slot, c.slot);
  // With 255 the slot itself may change, from 9 to 255, yet the rest of the target stays as it
  // was.
  if (c.slot == c.slotBefore || c.slot == 255) {
    EXPECT_EQ(s.target.targetSoldier, 2);  // nothing else changes
    EXPECT_EQ(s.target.fireMode, 3u);
    return;
  }
  // The ammo comes from a carried weapon, otherwise it is 255: slot 1 carried gives 1, while slot
  // 3 chosen by its reserve alone gives 255. The test for less than 4 keeps slot 4 from indexing
  // past the array.
  EXPECT_EQ(s.target.ammo, c.slot < 4 && c.carried[c.slot] ? c.slot : 255);
  EXPECT_EQ(s.target.fireMode, 0u);
  EXPECT_EQ(s.target.targetSoldier, 0xFFFF);
  EXPECT_EQ(s.target.targetVehicle, 255);
}

HandCase Hand(const char* name, u8 slot, std::array<bool, 4> carried) {
  HandCase c;
  c.name = name;
  c.slot = slot;
  c.carried = carried;
  return c;
}

// The change runs after the name, slot and carried weapons are set, so it can override any field
// of the case.
template <class F>
HandCase Hand(const char* name, u8 slot, std::array<bool, 4> carried, F change) {
  HandCase c = Hand(name, slot, carried);
  change(c);
  return c;
}

// Slots are tried in rising order; when none fits, the result is 4 on foot and 255 with a vehicle.
// Slot 2 counts for team kind 13 in a vehicle but not for kind 22. Fire status 19 keeps even slot
// 9, whereas 26 keeps the old slot only if a weapon is there: 1 stays although slot 0 is carried,
// but an empty 2 gives way to 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, SlotInHand,
    ::testing::Values(
        Hand("Slot0First", 0, {true, true, true, true}),
        Hand("ThenSlot1", 1, {false, true, true, false}),
        Hand("ThenSlot2", 2, {false, false, true, true}),
        Hand("Slot3ByItsHeReserve", 3, {false, false, false, false}, [](auto& c) { c.slot3He = 1; }),
        Hand("Slot3NeedsTheReserve", 4, {false, false, false, true}),
        Hand("NothingForAFootSoldier", 4, {false, false, false, false}),
        Hand("NotSlot2InATank", 255, {false, false, true, false}, [](auto& c) { c.teamKind = 22; c.vehicle = true; }),
        Hand("Slot2ForAGunCrew", 2, {false, false, true, false}, [](auto& c) { c.teamKind = 13; c.vehicle = true; }),
        Hand("NothingForAGunCrew", 255, {false, false, false, false}, [](auto& c) { c.teamKind = 13; c.vehicle = true; }),
        Hand("NoWeaponKeepsTheSlot", 9, {true, false, false, false}, [](auto& c) { c.fireStatus = 19; }),
        Hand("NoAmmoKeepsACarriedSlot", 1, {true, true, false, false}, [](auto& c) { c.fireStatus = 26; c.slotBefore = 1; }),
        Hand("NoAmmoInAnEmptySlotChoosesAgain", 0, {true, false, false, false}, [](auto& c) { c.fireStatus = 26; c.slotBefore = 2; })),
    [](const auto& info) { return std::string(info.param.name); });

// The last two fields are not read when changed is false. legCode is the leg action already
// running when the new stance is asked for.
struct StanceCase {
  const char* name;
  u32 from;
  u32 to;
  u32 legCode;
  i32 attrI;
  bool changed;
  u32 code;
  i32 duration;
};

void PrintTo(const StanceCase& c, std::ostream* os) { *os << c.name; }

class Stance : public World, public ::testing::WithParamInterface<StanceCase> {};

TEST_P(Stance, CodeAndDuration) {
  const StanceCase& c = GetParam();
  Soldier& s = S(0, 0);
  s.stance = c.from;
  s.attrI = c.attrI;
  s.tile = 4;
  s.subElement = 6;
  s.facing = 5;
  s.legAction = SoldierAction{c.legCode, 8, 40, 0, 0, 0, 3};
  EXPECT_EQ(SOL_SetStance(&s, c.to), c.changed);
  EXPECT_EQ(s.stance, c.from);  // changes only when the action is carried out
  // A refused request leaves the leg record alone. That covers asking for the present stance and
  // asking to stand while code 6, the change to standing, is already running.
  if (!c.changed) {
    EXPECT_EQ(s.legAction.code, c.legCode);
    EXPECT_EQ(s.legAction.sequence, 3);
    return;
  }
  EXPECT_EQ(s.legAction.code, c.code);
  // The extra depends on both stances. At attrI 256 the base is 4: prone to stand adds 14 for 18,
  // prone to crouch adds 10 for 14, crouch to stand adds 4 for 8, and going down adds nothing.
  EXPECT_EQ(s.legAction.duration, c.duration);
  EXPECT_EQ(s.legAction.elapsed, 0);
  EXPECT_EQ(s.legAction.sequence, 4);
  EXPECT_EQ(s.legAction.targetTile, 4u);
  EXPECT_EQ(s.legAction.targetSubElement, 6);
  EXPECT_EQ(s.legAction.direction, 5);
}

// attrI 256: 2 + 256 / 128 = 4 before the extra; attrI 0: 6; attrI 511: 2.
INSTANTIATE_TEST_SUITE_P(
    Cases, Stance,
    ::testing::Values(StanceCase{"StandToProne", 2, 0, 1, 256, true, 4, 4},
                      StanceCase{"ProneToCrouch", 0, 1, 1, 256, true, 5, 14},
                      StanceCase{"StandToCrouch", 2, 1, 1, 256, true, 5, 4},
                      StanceCase{"ProneToStand", 0, 2, 1, 256, true, 6, 18},
                      StanceCase{"CrouchToStand", 1, 2, 1, 256, true, 6, 8},
                      StanceCase{"CrouchToStandDull", 1, 2, 1, 0, true, 6, 10},
                      StanceCase{"CrouchToStandSharp", 1, 2, 1, 511, true, 6, 6},
                      StanceCase{"OtherMeansProne", 1, 7, 1, 256, true, 4, 4},
                      StanceCase{"AlreadyThere", 1, 1, 1, 256, false, 0, 0},
                      StanceCase{"AlreadyOnTheWay", 1, 2, 6, 256, false, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

struct CostCase {
  const char* name;
  i32 amount;
  i16 load;
  i32 attrP;
  i32 cost;
};

void PrintTo(const CostCase& c, std::ostream* os) { *os << c.name; }

class ActionCost : public World, public ::testing::WithParamInterface<CostCase> {};

// The expected costs fit amount + amount x load / (attrP / 10 + 1) in whole numbers: 10 + 10 x 20
// / 31 = 16, and for attrP 9 the divisor is 1, so 4 + 4 x 3 = 16. An amount of 0 costs nothing,
// but any other result below 1 becomes 1, as with -5.
TEST_P(ActionCost, LoadWeighsByPhysique) {
  const CostCase& c = GetParam();
  Soldier& s = S(0, 0);
  s.encumbranceLoad = c.load;
  s.attrP = c.attrP;
  EXPECT_EQ(COM_ActionCost(&s, c.amount), c.cost);
}

// attrP 300: divisor 31.
INSTANTIATE_TEST_SUITE_P(
    Cases, ActionCost,
    ::testing::Values(CostCase{"Nothing", 0, 20, 300, 0}, CostCase{"Unloaded", 10, 0, 300, 10},
                      CostCase{"Loaded", 10, 20, 300, 16}, CostCase{"Weak", 4, 3, 9, 16},
                      CostCase{"AtLeastOne", -5, 20, 300, 1}, CostCase{"SmallStaysOne", 1, 0, 300, 1}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
