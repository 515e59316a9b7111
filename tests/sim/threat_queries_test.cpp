// Region threat, contests in proportion, cover over directions and noting fire's
// direction.
#include "sim/team_fixture.h"

#include <ostream>
#include <string>

namespace {

using team_test::TeamWorld;
using team_test::TileAt;

// These tests run the COM_ calls for region threat, proportional contests, cover, contact
// directions and goal radius on hand-worked cases. Most cases build on a battle set up by
// TeamWorld, change a few team or region fields, make one call and compare the fields or result it
// leaves. What a call reports outward is read from the text in g_simHooks, so that text must be
// empty before the call. The contest and cover tests need no battle and run without the fixture.
class Threat : public TeamWorld {
 protected:
  void SetUp() override {
    TeamWorld::SetUp();
    // Cleared after the base set-up, so that no hook text from it or from an earlier test is left
    // when a test compares the whole string.
    g_simHooks.clear();
  }
  void TearDown() override {
    g_simHooks.clear();
    TeamWorld::TearDown();
  }
};

// One call and the single slot it should raise. The shooter's side and the slot marked present
// decide which: for side 0, presence in slot 3 draws the threat there, while presence in slot 2 is
// passed over and slot 1 takes it, as when nobody is present. For side 1 the slot without presence
// is 0.
struct MTileThreatCase {
  const char* name;
  u8 shooterSide;
  i32 presenceSlot;  // -1 none
  i16 amount;
  i16 count;
  u8 divisor;
  // 0 to 7 marks that bit, so 3 turns 0x01 into 0x09; 8 marks none and leaves the mask as it was,
  // though the threat still rises.
  i8 dir;
  i32 slot;
  i16 threat;  // from 256
  u8 directions;  // from 0x01
};
// GoogleTest finds this by argument type and prints the case's name in a failure, where it would
// otherwise dump the struct's raw bytes.
void PrintTo(const MTileThreatCase& c, std::ostream* os) { *os << c.name; }

class MTileThreat : public Threat, public ::testing::WithParamInterface<MTileThreatCase> {};

// Tile (4, 4) lies in region 5 of the 4 x 4 regions. Every slot starts at threat 256
// with direction 0 marked.
TEST_P(MTileThreat, RaisesTheThreatenedSlot) {
  const MTileThreatCase& c = GetParam();
  MTile& region = MTileAt(TileAt(4, 4));
  for (i32 s = 0; s < 10; ++s) {
    region.threat[s] = 256;
    region.threatDirections[s] = 0x01;
  }
  if (c.presenceSlot >= 0) region.presence[c.presenceSlot] = 1;
  COM_AddMTileThreat(TileAt(4, 4), c.amount, c.count, c.dir, c.divisor, c.shooterSide, nullptr);
  // All ten slots are checked, so a rise that spills into a neighbour fails too. threatFresh is
  // not set before the call: the 0 expected for the other slots rests on the fixture's starting
  // value.
  for (i32 s = 0; s < 10; ++s) {
    const bool hit = s == c.slot;
    EXPECT_EQ(region.threat[s], hit ? c.threat : 256) << s;
    EXPECT_EQ(region.threatDirections[s], hit ? c.directions : 0x01) << s;
    EXPECT_EQ(region.threatFresh[s], hit ? 1 : 0) << s;
  }
  // The whole log is compared, so the region is reported exactly once. That holds for count 0 as
  // well, where the threat stays 256 but the direction is still marked and the slot turns fresh.
  EXPECT_EQ(g_simHooks, "hook INT_MarkRegion 5 " + std::to_string(c.threat) + "\n");
}

// acc rises count times by amount / (divisor + 1) 512ths of the way to 512; the threat
// rises by acc: 128 twice by 64 gives 64 then 64 + 448 * 64 / 512 = 120, and 256 rises
// to 256 + 256 * 120 / 512 = 316.
INSTANTIATE_TEST_SUITE_P(
    Cases, MTileThreat,
    ::testing::Values(MTileThreatCase{"enemy_slot_present", 0, 3, 128, 2, 1, 3, 3, 316, 0x09},
                      MTileThreatCase{"enemy_absent_side_number", 0, -1, 128, 2, 1, 3, 1, 316,
                                      0x09},
                      MTileThreatCase{"own_presence_ignored", 0, 2, 128, 2, 1, 3, 1, 316, 0x09},
                      MTileThreatCase{"side_1_shooter", 1, 4, 128, 2, 1, 3, 4, 316, 0x09},
                      MTileThreatCase{"side_1_shooter_absent", 1, -1, 128, 2, 1, 3, 0, 316,
                                      0x09},
                      MTileThreatCase{"no_direction", 0, 3, 128, 2, 1, 8, 3, 316, 0x01},
                      MTileThreatCase{"divisor_zero", 0, 3, 64, 1, 0, 7, 3, 288, 0x81},
                      MTileThreatCase{"divided_truncates", 0, 3, 100, 1, 2, 0, 3, 272, 0x01},
                      MTileThreatCase{"count_zero", 0, 3, 128, 0, 1, 2, 3, 256, 0x05}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Threat, MTileThreatOffTheMapDoesNothing) {
  // Tiles of the 12 x 12 map run from 0 to 143, so 144 is the first one past the end.
  COM_AddMTileThreat(12 * 12, 128, 2, 3, 1, 0, nullptr);
  EXPECT_EQ(g_simHooks, "");
}

// (8, 8): r below 8 grades a's quarters 0..3; from 8 on v = 16 - r grades b's quarters.
TEST(ProportionalContest, GradesTheDrawInQuarters) {
  // At r = 13, v is 3, which lies in b's quarter 1 and gives 5. The top quarter of either side
  // gives 3: v of 6 to 8 (r 8 to 10) ends there just as r 6 and 7 do, so 7 never comes out.
  const i32 expected[16] = {0, 0, 1, 1, 2, 2, 3, 3, 3, 3, 3, 6, 6, 5, 5, 4};
  bool seen[16] = {};
  for (i32 seed = 1; seed < 2000; ++seed) {
    // The seed is played ahead to learn the draw and the one after it, then set again for the
    // call. If the call drew more or less than once, the next number would differ.
    Rand_SetSeed(seed);
    const i32 r = Rand_Next() % 16;
    const i32 next = Rand_Next();
    Rand_SetSeed(seed);
    EXPECT_EQ(COM_ProportionalContest(8, 8), expected[r]) << "r " << r;
    EXPECT_EQ(Rand_Next(), next) << "one draw";
    seen[r] = true;
  }
  // Guards the test itself: an r that no seed produced would leave its table entry unchecked.
  for (i32 r = 0; r < 16; ++r) EXPECT_TRUE(seen[r]) << r;
}

// With both sides 0 their sum is 0 and a remainder by it would be undefined. The answer is 3, the
// grade both sides share at their top, and the unchanged seed shows that nothing was drawn.
TEST(ProportionalContest, NothingToContestIsEvenWithoutADraw) {
  Rand_SetSeed(55);
  EXPECT_EQ(COM_ProportionalContest(0, 0), 3);
  EXPECT_EQ(Rand_GetSeed(), 55);
}

struct CoverCase {
  const char* name;
  u8 mask;
  u8 useProtection;
  i32 result;
};
void PrintTo(const CoverCase& c, std::ostream* os) { *os << c.name; }

class DirectionalCover : public ::testing::TestWithParam<CoverCase> {};

// With protection each direction counts cover * protection / 512, but a cover above 0 never falls
// below 1. Mask 0x1C takes directions 2 to 4: 300 * 0 gives 1, 400 * 128 / 512 gives 100 and 512
// stays 512, so 613 / 3 = 204. An empty mask has nothing to divide by and yields 512.
TEST_P(DirectionalCover, MeanOverTheMask) {
  const CoverCase& c = GetParam();
  const i32 cover[8] = {100, 200, 300, 400, 512, 0, 10, 50};
  const i32 protection[8] = {256, 512, 0, 128, 512, 512, 1, 0};
  EXPECT_EQ(COM_DirectionalCover(c.mask, cover, protection, c.useProtection), c.result);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DirectionalCover,
    ::testing::Values(CoverCase{"empty_mask_fully_covered", 0, 1, 512},
                      CoverCase{"plain_mean", 0x03, 0, 150},
                      CoverCase{"shielded_mean", 0x03, 1, 125},
                      CoverCase{"no_protection_keeps_one", 0x04, 1, 1},
                      CoverCase{"no_cover_stays_zero", 0x20, 1, 0},
                      CoverCase{"small_product_keeps_one", 0x40, 1, 1},
                      CoverCase{"three_directions_truncated", 0x1C, 1, 204},
                      CoverCase{"all_plain", 0xFF, 0, 196}),
    [](const auto& info) { return std::string(info.param.name); });

// Foot teams add the swept neighbour too: direction 2 in state 2 marks bits 2 and 3, 0x0C, and
// direction 0 in state 0 wraps round to bit 7. Vehicle teams mark the one bit only. A contact is
// skipped when its bits equal the old mask, not when they are merely contained in it: 0x04 against
// 0x0C leaves the mask alone but is still noted.
struct ContactCase {
  const char* name;
  bool vehicleTeam;
  bool withVehicle;
  i32 item;  // -1 none, 0 a rifle in hand, 1 a hand weapon that threatens vehicles,
             // 2 a vehicle's gun
  u8 dir;
  u8 state;
  u8 maskBefore;
  u8 maskAfter;
  bool noted;
};
void PrintTo(const ContactCase& c, std::ostream* os) { *os << c.name; }

class ContactDirection : public Threat, public ::testing::WithParamInterface<ContactCase> {};

TEST_P(ContactDirection, NotedOrIgnored) {
  const ContactCase& c = GetParam();
  Team& team = MakeTeam(1, c.vehicleTeam ? 1 : 0);
  // The team's kind alone is not enough: without a vehicle slot a vehicle team is handled as foot.
  if (c.withVehicle) team.vehicle = 0;
  team.contactMask = c.maskBefore;
  // Any value other than 100 would do; a contact that is ignored must leave it standing.
  team.contactTime = 7;
  team.stressWord = 0x1;
  weaponTypes_[1].value111 = 1;
  WeaponItem* item = nullptr;
  if (c.item >= 0) {
    item = &ItemNo(c.item);
    // The vehicle's gun shares weapon type 0 with the rifle, so of the fields set here only the
    // vehicle slot tells them apart; 255 stands for no vehicle.
    item->weaponType = c.item == 1 ? 1 : 0;
    item->vehicle = c.item == 2 ? 1 : 255;
  }
  COM_NoteContactDirection(&team, item, c.dir, c.state);
  EXPECT_EQ(team.contactMask, c.maskAfter);
  EXPECT_EQ(team.contactTime, c.noted ? 100 : 7);
  // Bit 0x800000 is added and the bit already there has to survive.
  EXPECT_EQ(team.stressWord, c.noted ? 0x800001u : 0x1u);
}

// Sweep state 0 adds the direction before, 2 the one after, 1 neither.
INSTANTIATE_TEST_SUITE_P(
    Cases, ContactDirection,
    ::testing::Values(ContactCase{"foot_half_way", false, false, 0, 2, 2, 0x01, 0x0D, true},
                      ContactCase{"foot_before", false, false, 0, 0, 0, 0x01, 0x81, true},
                      ContactCase{"foot_no_item", false, false, -1, 2, 1, 0x01, 0x05, true},
                      ContactCase{"already_that_mask", false, false, 0, 2, 2, 0x0C, 0x0C, false},
                      ContactCase{"covered_but_other_mask", false, false, 0, 2, 1, 0x0C, 0x0C,
                                  true},
                      ContactCase{"vehicle_ignores_rifle", true, true, 0, 2, 2, 0x01, 0x01,
                                  false},
                      ContactCase{"vehicle_ignores_no_item", true, true, -1, 2, 2, 0x01, 0x01,
                                  false},
                      ContactCase{"vehicle_notes_threat_weapon_one_bit", true, true, 1, 2, 2,
                                  0x01, 0x05, true},
                      ContactCase{"vehicle_notes_vehicle_gun", true, true, 2, 6, 0, 0x01, 0x41,
                                  true},
                      ContactCase{"vehicle_team_without_vehicle_is_foot", true, false, 0, 2, 2,
                                  0x01, 0x0D, true}),
    [](const auto& info) { return std::string(info.param.name); });

// The cases also fix which rule wins. A lone man gets 3 even in placement pass 2, where four men
// get 29. A precise goal gives 3 on the way, but is overruled once the goal is reached or in a
// trial placement. Three men with a gunner get 5, the radius of two.
struct RadiusCase {
  const char* name;
  i32 player;
  bool mounted;
  i32 members;
  bool gunner;
  bool reached;
  u8 precise;
  u8 activityPrecise;
  u8 facing;
  u8 settingUp;
  u16 trial;
  u16 pass;
  i16 radius;
};
void PrintTo(const RadiusCase& c, std::ostream* os) { *os << c.name; }

class GoalRadius : public Threat, public ::testing::WithParamInterface<RadiusCase> {};

// The team stands at (4, 4), its goal two tiles east at (6, 4): the goal sees the team
// to the west (6).
TEST_P(GoalRadius, ByKindSizeAndApproach) {
  const RadiusCase& c = GetParam();
  Team& team = MakeTeam(1, c.mounted ? 1 : 0, c.player);
  if (c.mounted) team.vehicle = 0;
  for (i32 k = 0; k < c.members; ++k) AddMember(team, k, k);
  if (c.gunner) team.weaponHolder = 0;
  team.tile = TileAt(4, 4);
  team.subElement = 5;
  team.goalTile = TileAt(6, 4);
  team.facing = c.facing;
  // An empty route is what counts as having reached the goal; the team's tile stays at (4, 4) in
  // both cases.
  team.routeCount = c.reached ? 0 : 3;
  team.currentActivity.preciseGoal = c.activityPrecise;
  g_battleSettingUp = c.settingUp;
  g_placementTrial = c.trial;
  g_placementPass = c.pass;
  const i16 r = COM_GoalRadius(&team, TileAt(6, 4), 5, TileAt(4, 4), 5, c.precise);
  // Put back by hand, since Threat's own TearDown clears only the hook text and a leftover value
  // would change the radius in later cases.
  g_battleSettingUp = 0;
  g_placementTrial = 0;
  g_placementPass = 0;
  EXPECT_EQ(r, c.radius);
}

// A reached foot team of four facing east (2): the approach from behind halves 9 to 4,
// then 4 / 2 + 4 = 6; facing north-west (7), one step beside the approach: 9 * 1.5 = 13,
// 13 / 2 + 4 = 10; facing north (0): 9 / 2 + 4 = 8. In a trial placement two facing
// east: 9 / 2 + 4 = 8, then 8 / 2 + 2 = 6.
INSTANTIATE_TEST_SUITE_P(
    Cases, GoalRadius,
    ::testing::Values(
        RadiusCase{"foot_four", 0, false, 4, false, false, 0, 0, 0, 0, 0, 0, 9},
        RadiusCase{"foot_two", 0, false, 2, false, false, 0, 0, 0, 0, 0, 0, 5},
        RadiusCase{"foot_three_with_gunner", 0, false, 3, true, false, 0, 0, 0, 0, 0, 0, 5},
        RadiusCase{"foot_three", 0, false, 3, false, false, 0, 0, 0, 0, 0, 0, 9},
        RadiusCase{"one_man", 0, false, 1, false, false, 0, 0, 0, 0, 0, 2, 3},
        RadiusCase{"precise_asked", 0, false, 4, false, false, 1, 0, 0, 0, 0, 0, 3},
        RadiusCase{"precise_activity", 0, false, 4, false, false, 0, 1, 0, 0, 0, 0, 3},
        RadiusCase{"reached_approach_from_behind", 0, false, 4, false, true, 1, 0, 2, 0, 0, 0,
                   6},
        RadiusCase{"reached_approach_beside", 0, false, 4, false, true, 0, 0, 7, 0, 0, 0, 10},
        RadiusCase{"reached_approach_across", 0, false, 4, false, true, 0, 0, 0, 0, 0, 0, 8},
        RadiusCase{"trial_reached_behind", 0, false, 2, false, true, 0, 0, 2, 0, 1, 0, 6},
        RadiusCase{"trial_not_reached", 0, false, 2, false, false, 1, 0, 0, 0, 1, 0, 9},
        RadiusCase{"mounted_on_the_way", 0, true, 2, false, false, 0, 0, 0, 0, 0, 0, 9},
        RadiusCase{"mounted_reached", 0, true, 2, false, true, 0, 0, 2, 0, 0, 0, 5},
        RadiusCase{"mounted_setting_up", 0, true, 2, false, false, 0, 0, 0, 1, 0, 0, 5},
        RadiusCase{"other_player", 1, false, 4, false, false, 0, 0, 0, 0, 0, 0, 15},
        RadiusCase{"placement_pass", 0, false, 4, false, false, 0, 0, 0, 0, 0, 2, 29}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Threat, GoalRadiusOffTheMapIsZero) {
  Team& team = MakeTeam(1);
  AddMember(team, 0, 0);
  AddMember(team, 1, 1);
  // 0 is below 3, the smallest radius among the cases above, so it cannot be mistaken for a real
  // one.
  EXPECT_EQ(COM_GoalRadius(&team, 12 * 12, 5, TileAt(4, 4), 5, 0), 0);
}

}  // namespace
