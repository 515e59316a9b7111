// The status icons of the soldier and team rows on the small battle of team_fixture.h:
// each case changes a plain able soldier, or a plain team, as far as its rule needs.
// Expected codes are read off the icon rules by hand.
#include "sim/team_fixture.h"

#include <ostream>

namespace team_test {
namespace {

// One row of the soldier table: a change and the icon code that must follow from it. The change
// works in place on a soldier, team and weapon the test has already set up, so a row states just
// what differs from the plain state.
struct SoldierCase {
  const char* name;
  // A plain function pointer, so the lambdas in the table must capture nothing. The team passed is
  // the soldier's own, even when the icon is asked for the other panel.
  void (*change)(Soldier& s, Team& own, WeaponItem& rifle);
  // Separates the rules that depend on whose panel is drawn: with the own team's status at 1, the
  // same soldier gives 57 in the other panel and 8 in his own, whereas a panicky man gives 13 in
  // both.
  bool otherPanel;  // shown in team 1's panel rather than his own
  i32 expected;
};
// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// SoldierCase. Without it a failing case would print its parameter as raw bytes.
void PrintTo(const SoldierCase& c, std::ostream* os) { *os << c.name; }

// Legs moving (any leg action but Rest and Dig).
void Walk(Soldier& s) { s.legAction.code = 2; }

// Many rows set two states at once to fix which rule wins. Health 4 with suppression 5 gives 1,
// not the 0 of suppression alone; state 34 with hand action 13 gives 39, not 3; leg action 22
// gives 66, but 64 once homeTeam is 3. Other rows sit on either side of a limit: with hand action
// 14 and fire status 2, duration 32 gives 4 and 33 gives 55. The reserve counts by ammo type: with
// target.ammo 1, rounds in reserveAmmo[0][1] give 24, while rounds in reserveAmmo[0][0] still give
// 27.
const SoldierCase kSoldierCases[] = {
    {"DeadEvenWhenStunned", [](Soldier& s, Team&, WeaponItem&) { s.health = 4; s.suppression = 5; }, false, 1},
    {"Incapacitated", [](Soldier& s, Team&, WeaponItem&) { s.health = 3; }, false, 0},
    {"Stunned", [](Soldier& s, Team&, WeaponItem&) { s.suppression = 5; }, false, 0},
    {"GonePanicky", [](Soldier& s, Team&, WeaponItem&) { s.state = 34; s.moraleState = 2; }, false, 39},
    {"GoneRoutedSurrendering", [](Soldier& s, Team&, WeaponItem&) { s.state = 34; s.moraleState = 1; s.handAction.code = 13; }, false, 39},
    {"GoneBroken", [](Soldier& s, Team&, WeaponItem&) { s.state = 34; s.moraleState = 3; }, false, 38},
    {"GoneNormal", [](Soldier& s, Team&, WeaponItem&) { s.state = 34; }, false, 38},
    {"Surrendering", [](Soldier& s, Team&, WeaponItem&) { s.handAction.code = 13; s.moraleState = 1; }, false, 3},
    {"RoutedWhileFiring", [](Soldier& s, Team&, WeaponItem&) { s.moraleState = 1; s.handAction.code = 12; s.fireStatus = 4; }, false, 2},
    {"SplitOffInAnotherPanel", [](Soldier&, Team& t, WeaponItem&) { t.status = 1; }, true, 57},
    {"SplitOffInHisOwnPanel", [](Soldier&, Team& t, WeaponItem&) { t.status = 1; }, false, 8},
    {"PanickyInAnotherPanel", [](Soldier& s, Team&, WeaponItem&) { s.moraleState = 2; }, true, 13},
    {"Panicky", [](Soldier& s, Team&, WeaponItem&) { s.moraleState = 2; Walk(s); }, false, 13},
    {"Passenger", [](Soldier& s, Team&, WeaponItem&) { s.homeTeam = 3; s.legAction.code = 22; }, false, 64},
    {"Digging", [](Soldier& s, Team&, WeaponItem&) { s.legAction.code = 22; }, false, 66},
    // Moving
    {"MovingBroken", [](Soldier& s, Team& t, WeaponItem&) { Walk(s); s.moraleState = 3; s.inContact = 1; t.currentActivity.kind = 14; }, false, 16},
    {"MovingInContact", [](Soldier& s, Team& t, WeaponItem&) { Walk(s); s.inContact = 1; t.currentActivity.kind = 15; }, false, 34},
    {"MovingToMount", [](Soldier& s, Team& t, WeaponItem&) { Walk(s); t.currentActivity.kind = 15; }, false, 62},
    {"Move", [](Soldier& s, Team& t, WeaponItem&) { Walk(s); t.currentActivity.kind = 14; }, false, 18},
    {"MoveWhileAiming", [](Soldier& s, Team& t, WeaponItem&) { Walk(s); s.handAction.code = 11; t.currentActivity.kind = 14; }, false, 34},
    {"RunWhileLoading", [](Soldier& s, Team& t, WeaponItem&) { Walk(s); s.handAction.code = 14; t.currentActivity.kind = 18; }, false, 34},
    {"Run", [](Soldier& s, Team& t, WeaponItem&) { Walk(s); t.currentActivity.kind = 18; }, false, 32},
    {"RunWithContact", [](Soldier& s, Team& t, WeaponItem&) { Walk(s); t.currentActivity.kind = 18; t.contactMask = 4; }, false, 33},
    {"MoveWithContactStays", [](Soldier& s, Team& t, WeaponItem&) { Walk(s); t.currentActivity.kind = 14; t.contactMask = 4; }, false, 18},
    {"SneakProne", [](Soldier& s, Team& t, WeaponItem&) { Walk(s); s.stance = 0; t.currentActivity.kind = 11; }, false, 12},
    {"SneakStanding", [](Soldier& s, Team& t, WeaponItem&) { Walk(s); s.stance = 2; t.currentActivity.kind = 11; }, false, 18},
    {"MovingInDefend", [](Soldier& s, Team& t, WeaponItem&) { Walk(s); s.handAction.code = 11; t.currentActivity.kind = 12; }, false, 31},
    // Standing
    {"StandingBrokenAiming", [](Soldier& s, Team&, WeaponItem&) { s.moraleState = 3; s.fireStatus = 1; }, false, 4},
    {"FireStatusNone", [](Soldier& s, Team&, WeaponItem&) { s.fireStatus = 0; }, false, 42},
    {"FireStatusDismounting", [](Soldier& s, Team&, WeaponItem&) { s.fireStatus = 31; }, false, 42},
    {"AimingSmoke", [](Soldier& s, Team&, WeaponItem&) { s.target.ammo = 3; s.handAction.code = 11; s.fireStatus = 1; }, false, 35},
    {"LoadingSmoke", [](Soldier& s, Team&, WeaponItem&) { s.target.ammo = 3; s.handAction.code = 14; s.fireStatus = 7; }, false, 8},
    {"Driving", [](Soldier& s, Team&, WeaponItem&) { s.handAction.code = 17; }, false, 36},
    {"Rotating", [](Soldier& s, Team&, WeaponItem&) { s.handAction.code = 18; }, false, 37},
    {"RepairingSoundWeapon", [](Soldier& s, Team&, WeaponItem&) { s.handAction.code = 16; s.target.slot = 0; s.fireStatus = 20; }, false, 21},
    {"RepairingBrokenWeapon", [](Soldier& s, Team&, WeaponItem& w) { s.handAction.code = 16; s.target.slot = 0; w.flags = 2; s.fireStatus = 20; }, false, 40},
    {"RepairingWithNoneSelected", [](Soldier& s, Team&, WeaponItem&) { s.handAction.code = 16; s.fireStatus = 20; }, false, 40},
    {"LoadingOnReload", [](Soldier& s, Team&, WeaponItem&) { s.handAction.code = 15; s.handAction.duration = 10; s.fireStatus = 2; }, false, 55},
    {"LoadingShort", [](Soldier& s, Team&, WeaponItem&) { s.handAction.code = 14; s.handAction.duration = 32; s.fireStatus = 2; }, false, 4},
    {"LoadingLong", [](Soldier& s, Team&, WeaponItem&) { s.handAction.code = 14; s.handAction.duration = 33; s.fireStatus = 2; }, false, 55},
    {"Assisting", [](Soldier& s, Team&, WeaponItem&) { s.fireStatus = 3; }, false, 56},
    {"BadShot", [](Soldier& s, Team&, WeaponItem&) { s.fireStatus = 16; }, false, 17},
    {"InsideMinimumRange", [](Soldier& s, Team&, WeaponItem&) { s.fireStatus = 24; }, false, 25},
    {"NoAmmoWithReserve", [](Soldier& s, Team&, WeaponItem&) { s.fireStatus = 26; s.target.slot = 0; s.target.ammo = 1; s.reserveAmmo[0][1] = 2; }, false, 24},
    {"NoAmmoAtAll", [](Soldier& s, Team&, WeaponItem&) { s.fireStatus = 26; s.target.slot = 0; s.target.ammo = 1; s.reserveAmmo[0][0] = 2; }, false, 27},
    {"NoAmmoNothingInHand", [](Soldier& s, Team&, WeaponItem&) { s.fireStatus = 26; }, false, 27},
    {"Mounting", [](Soldier& s, Team&, WeaponItem&) { s.fireStatus = 30; }, false, 62},
};

// TeamWorld already brings the GoogleTest base class, so the parameter comes through
// WithParamInterface; TestWithParam would add a second Test base.
class SoldierIcon : public TeamWorld, public ::testing::WithParamInterface<SoldierCase> {};

// Builds the plain soldier first and applies the row last, so that a row can override any of the
// defaults set here.
TEST_P(SoldierIcon, Code) {
  Team& own = MakeTeam(0);
  Team& other = MakeTeam(1);
  Soldier& s = AddMember(own, 0, 0);
  // Both men take the first place of their team but need different soldier numbers, 0 and 1. This
  // man is there so that the other panel belongs to a team with a member; no row changes him.
  AddMember(other, 0, 1);
  // The weapon goes into slot 0, which rows select by setting target.slot to 0. The row gets the
  // item itself, so it can break it: flags 2 turns the repairing code from 21 into 40.
  WeaponItem& rifle = Give(s, 0, 0);
  // Leg action 1 is rest, which leads to the standing rules. Rows about movement call Walk to
  // replace it with 2.
  s.legAction.code = 1;
  s.stance = 2;
  // 255 means that no weapon is selected. RepairingWithNoneSelected relies on this default and
  // expects the same 40 as a broken weapon.
  s.target.slot = 255;
  // SplitOffInHisOwnPanel and LoadingSmoke expect this 8 themselves; in the other rows an 8 means
  // that the rule under test did not apply.
  s.fireStatus = 7;  // Resting: 8
  GetParam().change(s, own, rifle);
  EXPECT_EQ(COM_SoldierStatusIcon(&s, GetParam().otherPanel ? &other : &own), GetParam().expected);
}

// The generator names each case after its row, as in Rules/SoldierIcon.Code/Stunned. GoogleTest
// requires these names to be unique and made of letters, digits and underscores, so a new row
// needs such a name.
INSTANTIATE_TEST_SUITE_P(Rules, SoldierIcon, ::testing::ValuesIn(kSoldierCases),
                         [](const auto& info) { return std::string(info.param.name); });

// One row of the team table. The change may touch the team, its weapon holder or both, since a
// small team can show its holder's code instead of one drawn from its orders.
struct TeamCase {
  const char* name;
  void (*change)(Team& t, Soldier& holder);
  // The size decides whether the holder speaks. For a fresh attack with an aiming holder, four men
  // on foot give the holder's 4 and five give the team's 5, but five men with a vehicle give 4
  // again.
  i32 members;  // members in all, the holder first
  u32 expected;
};
void PrintTo(const TeamCase& c, std::ostream* os) { *os << c.name; }

// The rows fix an order of precedence. Status comes before activity: status 2 with activity 19
// gives 53, not 34. Activity comes before the order: activity 13 under order 14 gives 41, not 18.
// Then newOrder splits most orders into a fresh and an old code, such as 18 and 48 for order 14,
// and stressFlag can alter a fresh one, as from 43 to 44 for order 12. Kind 22 counts as mounted
// only with a vehicle: destroyed, it gives 59 with one and 54 without.
const TeamCase kTeamCases[] = {
    {"Prisoners", [](Team& t, Soldier&) { t.status = 2; t.currentActivity.kind = 19; }, 2, 53},
    {"LeavingWhereItCannot", [](Team& t, Soldier&) { t.status = 4; }, 2, 39},
    {"DestroyedFootTeam", [](Team& t, Soldier&) { t.status = 5; }, 2, 54},
    {"DestroyedMountedTeam", [](Team& t, Soldier&) { t.status = 5; t.teamKind = 22; t.vehicle = 0; }, 2, 59},
    {"DestroyedKind22WithoutVehicle", [](Team& t, Soldier&) { t.status = 5; t.teamKind = 22; }, 2, 54},
    {"Riding", [](Team& t, Soldier&) { t.status = 6; }, 2, 64},
    {"Abandoned", [](Team& t, Soldier&) { t.status = 3; }, 2, 58},
    {"Resting", [](Team& t, Soldier&) { t.currentActivity.kind = 1; t.givenOrder.kind = 17; }, 2, 8},
    {"DiggingIn", [](Team& t, Soldier&) { t.currentActivity.kind = 2; }, 2, 66},
    {"Routing", [](Team& t, Soldier&) { t.currentActivity.kind = 3; }, 2, 16},
    {"TakingCover", [](Team& t, Soldier&) { t.currentActivity.kind = 6; }, 2, 16},
    {"Assaulting", [](Team& t, Soldier&) { t.currentActivity.kind = 19; }, 2, 34},
    {"HideDefending", [](Team& t, Soldier&) { t.givenOrder.kind = 5; t.currentActivity.kind = 12; t.newOrder = 1; }, 2, 45},
    {"HideFresh", [](Team& t, Soldier&) { t.givenOrder.kind = 5; t.newOrder = 1; }, 2, 15},
    {"HideFreshStressed", [](Team& t, Soldier&) { t.givenOrder.kind = 5; t.newOrder = 1; t.stressFlag = 1; }, 2, 16},
    {"HideOld", [](Team& t, Soldier&) { t.givenOrder.kind = 13; }, 2, 41},
    {"HidingUnderAMoveOrder", [](Team& t, Soldier&) { t.givenOrder.kind = 14; t.currentActivity.kind = 13; t.newOrder = 1; }, 2, 41},
    {"DefendFresh", [](Team& t, Soldier&) { t.givenOrder.kind = 12; t.newOrder = 1; }, 2, 43},
    {"DefendFreshStressed", [](Team& t, Soldier&) { t.givenOrder.kind = 12; t.newOrder = 1; t.stressFlag = 1; }, 2, 44},
    {"DefendingUnderAMoveOrder", [](Team& t, Soldier&) { t.givenOrder.kind = 14; t.currentActivity.kind = 12; t.newOrder = 1; }, 6, 42},
    {"AttackOld", [](Team& t, Soldier&) { t.givenOrder.kind = 17; }, 6, 46},
    {"AttackStressed", [](Team& t, Soldier&) { t.givenOrder.kind = 17; t.newOrder = 1; t.stressFlag = 1; }, 6, 46},
    {"SmokeFresh", [](Team& t, Soldier&) { t.givenOrder.kind = 8; t.newOrder = 1; }, 2, 35},
    {"SmokeOld", [](Team& t, Soldier&) { t.givenOrder.kind = 8; }, 2, 47},
    {"Mount", [](Team& t, Soldier&) { t.givenOrder.kind = 15; }, 2, 62},
    {"MoveFresh", [](Team& t, Soldier&) { t.givenOrder.kind = 14; t.newOrder = 1; }, 2, 18},
    {"MoveOld", [](Team& t, Soldier&) { t.givenOrder.kind = 14; }, 2, 48},
    {"RunFresh", [](Team& t, Soldier&) { t.givenOrder.kind = 18; t.newOrder = 1; }, 2, 49},
    {"RunOld", [](Team& t, Soldier&) { t.givenOrder.kind = 18; }, 2, 50},
    {"SneakFresh", [](Team& t, Soldier&) { t.givenOrder.kind = 11; t.newOrder = 1; }, 2, 51},
    {"SneakOld", [](Team& t, Soldier&) { t.givenOrder.kind = 11; }, 2, 52},
    {"OtherOrderNew", [](Team& t, Soldier&) { t.givenOrder.kind = 7; t.newOrder = 1; }, 6, 43},
    {"OtherOrderNewStressed", [](Team& t, Soldier&) { t.givenOrder.kind = 7; t.newOrder = 1; t.stressFlag = 1; }, 6, 44},
    {"OtherOrderOld", [](Team& t, Soldier&) { t.givenOrder.kind = 7; }, 6, 42},
    // The weapon holder speaking for a small team
    {"FourMenFreshAttackHolderAims", [](Team& t, Soldier& h) { t.givenOrder.kind = 17; t.newOrder = 1; h.fireStatus = 1; }, 4, 4},
    {"FiveMenFreshAttackHolderAims", [](Team& t, Soldier& h) { t.givenOrder.kind = 17; t.newOrder = 1; h.fireStatus = 1; }, 5, 5},
    {"MountedFiveMenHolderAims", [](Team& t, Soldier& h) { t.givenOrder.kind = 17; t.newOrder = 1; t.teamKind = 22; t.vehicle = 0; h.fireStatus = 1; }, 5, 4},
    {"HolderMovingSays31", [](Team& t, Soldier& h) { t.givenOrder.kind = 7; h.legAction.code = 2; t.currentActivity.kind = 7; }, 3, 31},
    {"HolderRestingSaysNothing", [](Team& t, Soldier& h) { t.givenOrder.kind = 17; t.newOrder = 1; h.fireStatus = 7; }, 4, 5},
    {"HolderInapt", [](Team& t, Soldier& h) { t.givenOrder.kind = 17; t.newOrder = 1; h.fireStatus = 1; h.health = 3; }, 4, 5},
    {"HolderNotAskedForSmoke", [](Team& t, Soldier& h) { t.givenOrder.kind = 8; t.newOrder = 1; h.fireStatus = 1; }, 4, 35},
    {"HolderSpeaksForOldAttack", [](Team& t, Soldier& h) { t.givenOrder.kind = 17; h.fireStatus = 8; }, 2, 9},
};

class TeamIcon : public TeamWorld, public ::testing::WithParamInterface<TeamCase> {};

// Makes as many plain members as the row asks for, then applies the row, so its change to the
// holder is not overwritten by the loop.
TEST_P(TeamIcon, Code) {
  Team& t = MakeTeam(0);
  for (i32 m = 0; m < GetParam().members; ++m) {
    // Place and soldier number run together, so the man in place 0 is also soldier 0.
    Soldier& s = AddMember(t, m, m);
    s.legAction.code = 1;
    s.stance = 2;
    s.target.slot = 255;
    // A resting holder has nothing to say, so the team's own rules decide until a row gives him
    // something else to do. A fresh attack by four men thus gives 5 with him resting and 4 with
    // him aiming.
    s.fireStatus = 7;
  }
  t.weaponHolder = 0;
  // Passes the same man that weaponHolder names, which holds because the loop gave him 0 both as
  // place and as number.
  GetParam().change(t, SoldierNo(0));
  EXPECT_EQ(COM_TeamStatusIcon(&t), GetParam().expected);
}

// The prefix can be the same as for the soldier cases because the suite name keeps the full names
// apart, as in Rules/TeamIcon.Code/Riding.
INSTANTIATE_TEST_SUITE_P(Rules, TeamIcon, ::testing::ValuesIn(kTeamCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace team_test
