// The soldier's decision cascade: the order of its stages, the rest roll that ends a
// settled turn, out of action, prisoners, morale and weapon upkeep. Expected values are
// worked out by hand; seeds: 1 draws 24836 first (36 mod 50), 0 draws 1, 12345678 draws
// 11755 (5 mod 50).
#include "sim/positions_world.h"

#include <ostream>
#include <string>

namespace {

using positions_test::kGround;
using positions_test::kNoStanding;
using team_test::TileAt;

// All three constants fit seed * 31415621 + 1 taken modulo 100000000: seed 0 gives 1 and seed 1
// gives 31415622. The tests compare the seed with them to prove that exactly one draw was made, so
// a second draw added to a tested path fails them even when the result is unchanged.
constexpr i32 kSeed1Next = 31415622;  // the seed after one draw from seed 1
constexpr i32 kSeed0Next = 1;
constexpr i32 kSeed12345678Next = 41036039;

// Base fixture for the whole cascade: one soldier, me_, in slot 0 of team_, standing on the same
// element as his team. Tile (4, 4) with subElement 5 is element (4 * 4 + 1, 4 * 4 + 1) = (17, 17),
// the point from which the tests measure their distances.
class Think : public positions_test::PositionsWorld {
 protected:
  void SetUp() override {
    PositionsWorld::SetUp();
    // Soldier type 0 carries at most 5 rounds of ammunition type 0 in slot 1.
    soldierTypes_[0].ammoUnits[1][0] = 5;
    soldierTypes_[0].ammoUnits[0][0] = 5;
    team_ = &MakeTeam(0);
    team_->tile = TileAt(4, 4);
    team_->subElement = 5;
    me_ = &Member(*team_, 0, 0, 17, 17);
  }

  // An able, rested member with attributes 256 at element (x, y).
  Soldier& Member(Team& team, i32 slot, i32 index, i32 x, i32 y) {
    Soldier& s = AddMember(team, slot, index, x, y);
    // The expected durations rest on these 256s: a rest lasts 100 - 256 / 10 = 75 and going prone
    // takes 4. Changing the attributes here shifts the numbers in the tests further down.
    s.attrP = s.attrI = 256;
    s.suppression = 1;
    s.stance = 2;
    s.legMode = 2;
    s.lastTargetTeam = -1;
    // Both records start as the same finished-looking rest, so a test that wants to prove a stage
    // set Rest must first put another code in the record.
    s.legAction = SoldierAction{SOL_ACT_REST, 0, 75, s.tile, s.subElement, 0, 0};
    s.handAction = s.legAction;
    // 255 names none of the four weapon slots, so a member has no weapon in hand until a test such
    // as GiveRifle selects slot 0.
    s.target.slot = 255;
    return s;
  }

  // A fallen member of the team at element (x, y) with a rifle of type `type` in `slot`
  // and `rounds` reserve rounds of type 0 for it.
  Soldier& Fallen(Team& team, i32 slot, i32 index, i32 x, i32 y, i32 weaponSlot, u32 type,
                  i16 rounds) {
    Soldier& f = Member(team, slot, index, x, y);
    f.health = 4;
    // Must be above zero: a fallen soldier with ammoLevel 0 is passed over by the upkeep search,
    // whatever reserve rounds he holds.
    f.ammoLevel = 50;
    Give(f, weaponSlot, type);
    f.reserveAmmo[weaponSlot][0] = rounds;
    return f;
  }

  Team* team_ = nullptr;
  Soldier* me_ = nullptr;
};

// ---------------------------------------------------------------------------
// Durations

TEST_F(Think, AimTimeIsTwentyPlusADrawOfTwoPlusTheIntelligenceTerm) {
  Rand_SetSeed(1);
  EXPECT_EQ(SOL_AimTime(me_), 24);  // 20 + 0 + 256 / 64
  Rand_SetSeed(0);
  // Seed 0 draws 1, which is odd, so the two-way draw adds 1: 20 + 1 + 4 = 25. Seed 1 draws the
  // even 24836 and adds nothing.
  EXPECT_EQ(SOL_AimTime(me_), 25);
  EXPECT_EQ(Rand_GetSeed(), kSeed0Next);
}

TEST_F(Think, StanceTimeBaseDependsOnIntelligenceOnly) {
  // Higher intelligence shortens the time: 6 at 0, 4 at 256 and 2 at 511. LegsStages expects the
  // same 4 as the duration of going prone.
  EXPECT_EQ(SOL_StanceTimeBase(me_), 4);
  me_->attrI = 0;
  EXPECT_EQ(SOL_StanceTimeBase(me_), 6);
  me_->attrI = 511;
  EXPECT_EQ(SOL_StanceTimeBase(me_), 2);
  // The test sets no seed itself; it relies on the fixture leaving the seed at 1.
  EXPECT_EQ(Rand_GetSeed(), 1) << "no draw";
}

TEST_F(Think, RepairTimeAndReloadExtraDrawOnceAndShiftTheSkillTerm) {
  Rand_SetSeed(1);
  // The skill term is (512 - 256) shifted right by 5, which is 8; the draw adds 6 and the fixed
  // part is 50.
  EXPECT_EQ(SOL_RepairTime(256), 64);  // 8 + 6 + 50
  EXPECT_EQ(Rand_GetSeed(), kSeed1Next);
  Rand_SetSeed(1);
  EXPECT_EQ(SOL_ReloadExtra(256), 5);  // 4 + 1
  // A skill above 512: -88 shifted right by 6 is -2 (a division would give -1).
  Rand_SetSeed(0);
  EXPECT_EQ(SOL_ReloadExtra(600), -1);  // -2 + 1
  Rand_SetSeed(0);
  // Here -88 is shifted right by 5: -2.75 rounds down to -3. A division would round towards zero
  // to -2 and give 49, so the shift has to stay a shift for skills above 512.
  EXPECT_EQ(SOL_RepairTime(600), 48);  // -3 + 1 + 50
}

TEST_F(Think, HealthAndStallTests) {
  // The limit lies between 2 and 3: a wounded soldier (2) still acts, while an incapacitated (3)
  // or dead (4) one does not.
  EXPECT_TRUE(SOL_HealthCanAct(1));
  EXPECT_TRUE(SOL_HealthCanAct(2));
  EXPECT_FALSE(SOL_HealthCanAct(3));
  EXPECT_FALSE(SOL_HealthCanAct(4));
  me_->routeStall = 2;
  EXPECT_FALSE(SOL_RouteStalled(me_));
  me_->routeStall = 3;
  EXPECT_TRUE(SOL_RouteStalled(me_));
}

// ---------------------------------------------------------------------------
// The rest roll

struct RollCase {
  const char* name;
  // Selects the action record: 0 is the legs, 1 the hands. SOL_MaybeRest, SOL_SoldierThink and
  // SOL_MoraleBehaviour take the same number.
  i8 record;
  u32 code;
  // Mode 1 means the legs are already resting, which raises the factor on the action's weight from
  // 5 to 8 and makes a further rest likelier.
  u32 legMode;
  i32 fatigue;
  i8 morale;
  i32 seed;
  i32 seedAfter;
  bool rests;
};

void PrintTo(const RollCase& c, std::ostream* os) { *os << c.name; }

class RestRoll : public Think, public ::testing::WithParamInterface<RollCase> {};

// The soldier rests when the roll exceeds 512 - fatigue. At fatigue 400 that leaves 112: a moving
// Run scores 5 * 16 = 80, so seed 1 gives 116 and rests while seed 0 gives 81 and stays; with
// resting legs 8 * 16 + 1 = 129 rests even on seed 0. For the hands at fatigue 500, 12 is left:
// Fire gives 36 + 5 = 41 and rests, or 5 + 5 = 10 and stays.
TEST_P(RestRoll, RestsOnlyWhenTiredEnoughAndInMoraleThreeToSix) {
  const RollCase& c = GetParam();
  Soldier& s = *me_;
  SoldierAction& a = c.record == 0 ? s.legAction : s.handAction;
  // Duration 9 and sequence 7 are markers. A rest must replace the 9 with 75 and raise the
  // sequence by exactly one, while a soldier who stays keeps his 9.
  a = SoldierAction{c.code, 0, 9, s.tile, s.subElement, 0, 7};
  s.legMode = c.legMode;
  s.fatigue = c.fatigue;
  s.moraleState = c.morale;
  Rand_SetSeed(c.seed);
  SOL_MaybeRest(&s, c.record);
  // The morale check must not skip the draw: even the berserk, panicky and routed cases, which
  // cannot rest at fatigue 511, move the seed on. Skipping it would change the random numbers of
  // everything that follows.
  EXPECT_EQ(Rand_GetSeed(), c.seedAfter) << "one draw, whatever the outcome";
  if (c.rests) {
    EXPECT_EQ(a.code, SOL_ACT_REST);
    EXPECT_EQ(a.duration, 75);  // 100 - 256 / 10
    EXPECT_EQ(a.sequence, 8);
    if (c.record == 0) {
      EXPECT_EQ(s.legMode, 1u);
    }
  } else {
    EXPECT_EQ(a.code, c.code);
    EXPECT_EQ(a.duration, 9);
    EXPECT_EQ(s.legMode, c.legMode);
  }
}

// 512 - fatigue against r + k x weight: Run weighs 16, Fire 1; k is 8 resting, else 5.
INSTANTIATE_TEST_SUITE_P(
    Cases, RestRoll,
    ::testing::Values(
        RollCase{"Fatigue400RunMovingSeed1Rests", 0, 21, 2, 400, 4, 1, kSeed1Next, true},
        RollCase{"Fatigue400RunMovingSeed0Stays", 0, 21, 2, 400, 4, 0, kSeed0Next, false},
        RollCase{"Fatigue400RunRestingSeed0Rests", 0, 21, 1, 400, 4, 0, kSeed0Next, true},
        RollCase{"Fatigue400RunRestingSeed1Rests", 0, 21, 1, 400, 4, 1, kSeed1Next, true},
        RollCase{"Fatigue500HandsFireSeed1Rests", 1, 12, 2, 500, 4, 1, kSeed1Next, true},
        RollCase{"Fatigue500HandsFireSeed12345678Stays", 1, 12, 2, 500, 4, 12345678,
                 kSeed12345678Next, false},
        RollCase{"Fatigue0RunRestingNeverRests", 0, 21, 1, 0, 4, 1, kSeed1Next, false},
        RollCase{"BrokenRests", 0, 21, 1, 400, 3, 1, kSeed1Next, true},
        RollCase{"FanaticRests", 0, 21, 1, 400, 6, 1, kSeed1Next, true},
        RollCase{"BerserkNeverRests", 0, 21, 1, 511, 7, 1, kSeed1Next, false},
        RollCase{"PanickyNeverRests", 1, 12, 1, 511, 2, 1, kSeed1Next, false},
        RollCase{"RoutedNeverRests", 0, 21, 1, 511, 1, 1, kSeed1Next, false}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Which stage settles the hands

constexpr u32 kAnyStatus = 0xFFFFFFFFu;

struct HandsCase {
  const char* name;
  // A plain function pointer, so the lambdas in the table cannot capture. It takes a Think because
  // HandsStages is defined after this struct and needs it complete; the lambdas cast back down,
  // which is valid because the test passes its own HandsStages object.
  void (*arrange)(Think& world, Team& team, Soldier& s);
  u32 code;
  u32 fireStatus;  // kAnyStatus: whatever the fire stage leaves
  bool crewStepAsked;  // the crew follow-up set the seated gunner's showing byte
  bool weaponTaken;  // the fallen comrade's rifle (if any) is now his
};

void PrintTo(const HandsCase& c, std::ostream* os) { *os << c.name; }

// Think's helpers are protected and the table's lambdas are not members, so this class offers them
// public access.
class HandsStages : public Think, public ::testing::WithParamInterface<HandsCase> {
 public:
  // The test's own access for the arrange functions.
  Soldier& FallenNear(Team& team) { return Fallen(team, 1, 1, 19, 17, 1, 0, 4); }
  // Seat 2 is the gunner's, and crewExposed[2] is the byte the test watches for the same seat.
  void SeatAsGunner(Soldier& s) { VehicleNo(0, s.player).seats[2] = s.index; }
  Team& NewTeam(i32 index, i16 type) { return MakeTeam(index, type); }
};

TEST_P(HandsStages, TheFirstStageThatSettlesEndsTheTurn) {
  const HandsCase& c = GetParam();
  me_->fireStatus = 0;
  // 7 is a marker: any other value afterwards shows that the crew step wrote the byte.
  VehicleNo(0, me_->player).crewExposed[2] = 7;
  c.arrange(*this, *team_, *me_);
  g_simHooks.clear();
  // Seeded after the arrangement, so nothing done while arranging can use up the single draw that
  // is checked at the end.
  Rand_SetSeed(1);
  SOL_SoldierThink(me_, 1);
  EXPECT_EQ(me_->handAction.code, c.code);
  if (c.fireStatus != kAnyStatus) {
    EXPECT_EQ(me_->fireStatus, c.fireStatus);
  }
  EXPECT_EQ(VehicleNo(0, me_->player).crewExposed[2] != 7, c.crewStepAsked);
  // Soldier 1 is the comrade made by FallenNear. Cases without him are recognised by soldierType
  // 255 and skip the weapon check.
  const Soldier& fallen = SoldierNo(1);
  if (fallen.soldierType != 255) {
    EXPECT_EQ(fallen.weaponSlots[1] == -1, c.weaponTaken);
  }
  // Settling early ends the stages but not the turn: even the dead prisoner's hands reach the rest
  // roll. The legs differ, since LegsStages has cases that end without it.
  EXPECT_EQ(Rand_GetSeed(), kSeed1Next) << "the rest roll draws once at the end";
}

// The soldier carries nothing, so that the fire stage has nothing to fire and his
// weapon upkeep takes the fallen comrade's rifle; his ammoLevel 0 makes him look.
INSTANTIATE_TEST_SUITE_P(
    Cases, HandsStages,
    ::testing::Values(
        HandsCase{"DeadPrisonerIsOutOfActionFirst",
                  [](Think&, Team& t, Soldier& s) {
                    // Dead and led away at once, so both stages apply. Rest instead of Surrender
                    // shows that out of action is decided before the prisoner stage.
                    s.health = 4;
                    s.state = 33;
                    t.currentActivity.kind = 20;
                  },
                  SOL_ACT_REST, 0, false, false},
        HandsCase{"TeamStatusSixRestsBeforeUpkeep",
                  [](Think& w, Team& t, Soldier&) {
                    // The fallen comrade is bait: if upkeep ran before the team status was looked
                    // at, the hands would end in Ammo and the rifle would be taken.
                    t.status = 6;
                    static_cast<HandsStages&>(w).FallenNear(t);
                  },
                  SOL_ACT_REST, 0, false, false},
        HandsCase{"TeamStatusFiveRestsBeforeUpkeep",
                  [](Think& w, Team& t, Soldier&) {
                    t.status = 5;
                    static_cast<HandsStages&>(w).FallenNear(t);
                  },
                  SOL_ACT_REST, 0, false, false},
        HandsCase{"PrisonerLedAwaySurrendersBeforeMorale",
                  [](Think&, Team& t, Soldier& s) {
                    s.state = 33;
                    // Broken morale would set fireStatus 15. The expected 0 shows that the
                    // prisoner stage settled the hands before morale was consulted.
                    s.moraleState = 3;
                    t.currentActivity.kind = 20;
                  },
                  SOL_ACT_SURRENDER, 0, false, false},
        HandsCase{"PrisonerInATeamWithAVehicleIsNoCrew",
                  [](Think&, Team& t, Soldier& s) {
                    s.state = 33;
                    t.vehicle = 0;
                  },
                  SOL_ACT_REST, 0, false, false},
        HandsCase{"CrewStepIsAskedBeforeMorale",
                  [](Think& w, Team& t, Soldier& s) {
                    t.vehicle = 0;  // a rifle team riding a vehicle: neither vehicle team nor mounted
                    // Seated as its gunner: the turret's turning kind lays nothing.
                    static_cast<HandsStages&>(w).SeatAsGunner(s);
                    // Morale 3 gives the next stage something to do. The changed crew byte
                    // together with fireStatus 15 shows that the crew step ran without settling
                    // the turn and that morale settled it afterwards.
                    s.moraleState = 3;
                  },
                  SOL_ACT_REST, 15, true, false},
        HandsCase{"BrokenHidesBeforeUpkeep",
                  [](Think& w, Team& t, Soldier& s) {
                    s.moraleState = 3;
                    static_cast<HandsStages&>(w).FallenNear(t);
                  },
                  SOL_ACT_REST, 15, false, false},
        HandsCase{"UpkeepWhenNothingEarlierSettles",
                  [](Think& w, Team& t, Soldier&) { static_cast<HandsStages&>(w).FallenNear(t); },
                  SOL_ACT_AMMO, 29, false, true},
        HandsCase{"IdleSoldierRests",
                  [](Think&, Team&, Soldier& s) {
                    // Starts from Reload, so that ending in Rest proves the idle ending replaced
                    // the action. The ammoLevel of 300 keeps upkeep from looking for ammunition.
                    s.handAction.code = SOL_ACT_RELOAD;
                    s.ammoLevel = 300;
                  },
                  SOL_ACT_REST, kAnyStatus, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Think, UpkeepAmmoActionLastsAHundredFromZero) {
  Fallen(*team_, 1, 1, 19, 17, 1, 0, 4);
  // Leftover progress from the previous action. If it were not cleared, the new Ammo action would
  // begin with 30 of its 100 already spent.
  me_->handAction.elapsed = 30;
  me_->handAction.sequence = 4;
  Rand_SetSeed(0);  // the rest roll's 1 keeps the Ammo action (weight 2: 1 + 10 < 512)
  SOL_SoldierThink(me_, 1);
  EXPECT_EQ(me_->handAction.code, SOL_ACT_AMMO);
  EXPECT_EQ(me_->handAction.duration, 100);
  EXPECT_EQ(me_->handAction.elapsed, 0);
  EXPECT_EQ(me_->handAction.sequence, 5);
}

// A weaponless soldier's fire stage refuses (no weapon), leaving the due Fire action as it
// was: the fire stage's Aim or Fire turns him to its direction; another action does not.
TEST_F(Think, AnAimOrFireLeftAfterTheFireStageTurnsTheSoldier) {
  // High enough that upkeep does not look for ammunition, so the hands fall through to Rest once
  // the fire stage has refused.
  me_->ammoLevel = 300;
  me_->facing = 2;
  // The sixth value is the action's direction. It differs from the facing of 2, so a facing of 6
  // afterwards can only have been copied from this action.
  me_->handAction = SoldierAction{SOL_ACT_FIRE, 0, 5, me_->tile, me_->subElement, 6, 3};
  SOL_SoldierThink(me_, 1);
  EXPECT_EQ(me_->facing, 6);
  EXPECT_EQ(me_->handAction.code, SOL_ACT_REST);

  // The first turn left him facing 6, so the facing is put back before the Reload half; otherwise
  // its check for 2 would fail.
  me_->facing = 2;
  me_->handAction = SoldierAction{SOL_ACT_RELOAD, 0, 5, me_->tile, me_->subElement, 6, 3};
  SOL_SoldierThink(me_, 1);
  EXPECT_EQ(me_->facing, 2);
}

// ---------------------------------------------------------------------------
// Berserk soldiers

class Berserk : public Think {
 protected:
  void SetUp() override {
    Think::SetUp();
    me_->moraleState = 7;
    // Team 1 of player 1. The order names its target by both team and player, and both must be set
    // for the berserk soldier to have one.
    Team& enemy = MakeTeam(1, 0, 1);
    enemy.tile = TileAt(8, 4);
    enemy.subElement = 9;
    team_->currentActivity.targetTeam = 1;
    team_->currentActivity.targetPlayer = 1;
  }
};

TEST_F(Berserk, LegsRestOnTheTargetTeamsTile) {
  me_->tile = TileAt(8, 4);
  // A marker far from both teams: it must survive, because a berserk soldier who has arrived rests
  // without being given a destination.
  me_->destTile = TileAt(0, 0);
  me_->legAction.code = SOL_ACT_MOVE_FAST;
  EXPECT_TRUE(SOL_MoraleBehaviour(me_, 0));
  EXPECT_EQ(me_->legAction.code, SOL_ACT_REST);
  EXPECT_EQ(me_->destTile, TileAt(0, 0)) << "no new destination";
  EXPECT_EQ(me_->moraleState, 7);
}

TEST_F(Berserk, LegsHeadForTheTargetTeamsPlace) {
  EXPECT_TRUE(SOL_MoraleBehaviour(me_, 0));
  EXPECT_EQ(me_->destTile, TileAt(8, 4));
  EXPECT_EQ(me_->destSubElement, 9);
}

// ---------------------------------------------------------------------------
// Which stage settles the legs, and where the legs turn ends without a rest roll

struct LegsCase {
  // As in HandsCase, this takes the base fixture and the lambdas cast to LegsStages where they
  // need GiveRifle.
  const char* name;
  void (*arrange)(Think& world, Team& team, Soldier& s);
  u32 code;
  i32 duration;
  bool rollDrawn;
};

void PrintTo(const LegsCase& c, std::ostream* os) { *os << c.name; }

class LegsStages : public Think, public ::testing::WithParamInterface<LegsCase> {
 public:
  // A rifle in slot 0, in hand; its type has no flag bits, so it cannot fire on the move.
  void GiveRifle(Soldier& s) {
    Give(s, 0, 0);
    s.target.slot = 0;
  }
};

// Each case starts from Move Fast with duration 6, so finding both unchanged means the legs turn
// did nothing. A new duration names the outcome: 4 for going prone, 75 for a rest. The seed tells
// whether the turn reached the rest roll or returned before it.
TEST_P(LegsStages, TheLegsTurnSettlesOrEndsAsWritten) {
  const LegsCase& c = GetParam();
  me_->legAction = SoldierAction{SOL_ACT_MOVE_FAST, 0, 6, me_->tile, me_->subElement, 0, 0};
  c.arrange(*this, *team_, *me_);
  Rand_SetSeed(1);
  SOL_SoldierThink(me_, 0);
  EXPECT_EQ(me_->legAction.code, c.code);
  EXPECT_EQ(me_->legAction.duration, c.duration);
  EXPECT_EQ(Rand_GetSeed(), c.rollDrawn ? kSeed1Next : 1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LegsStages,
    ::testing::Values(
        LegsCase{"VehicleTeamMemberDoesNothingEvenDead",
                 [](Think&, Team& t, Soldier& s) {
                   t.teamKind = 22;
                   t.vehicle = 0;
                   // Death would normally send the legs prone. Leaving them untouched shows that
                   // the vehicle team check comes before the out of action check.
                   s.health = 4;
                 },
                 SOL_ACT_MOVE_FAST, 6, false},
        LegsCase{"DiggingTeamKeepsTheAction",
                 [](Think&, Team& t, Soldier& s) {
                   t.currentActivity.kind = 2;
                   s.legAction.code = SOL_ACT_DIG;
                 },
                 SOL_ACT_DIG, 6, false},
        LegsCase{"DeadMemberOfADiggingTeamGoesProneWithoutRoll",
                 [](Think&, Team& t, Soldier& s) {
                   // The reverse order for digging: a dead digger is still laid down, because out
                   // of action is handled first, but the digging team's turn then ends without the
                   // rest roll.
                   t.currentActivity.kind = 2;
                   s.health = 4;
                 },
                 SOL_ACT_PRONE, 4, false},
        LegsCase{"MountedCrewEndsWithoutRoll",
                 [](Think&, Team& t, Soldier&) {
                   t.teamKind = 14;
                   t.vehicle = 0;
                 },
                 SOL_ACT_MOVE_FAST, 6, false},
        LegsCase{"DeadStandingSoldierFirstGoesProne",
                 [](Think&, Team&, Soldier& s) { s.health = 4; }, SOL_ACT_PRONE, 4, true},
        LegsCase{"DeadProneSoldierRests",
                 [](Think&, Team&, Soldier& s) {
                   s.health = 3;
                   // Stance 0 is already prone, so the legs go straight to Rest. Health 3 shows
                   // that the incapacitated are treated like the dead here.
                   s.stance = 0;
                 },
                 SOL_ACT_REST, 75, true},
        LegsCase{"TeamStatusSixRestsTheLegs", [](Think&, Team& t, Soldier&) { t.status = 6; },
                 SOL_ACT_REST, 75, true},
        LegsCase{"FiringAWeaponThatForbidsMovingRestsTheLegs",
                 [](Think& w, Team&, Soldier& s) {
                   static_cast<LegsStages&>(w).GiveRifle(s);
                   s.handAction.code = SOL_ACT_FIRE;
                 },
                 SOL_ACT_REST, 75, true}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Prisoners

// Own zone (side 0) columns 0..5, rows 8..11; the captors' (side 1) columns 6..11, rows
// 0..3. The prisoner's team stands at element (17, 17), tile (4, 4).
class Prisoner : public Think {
 protected:
  // The prisoner starts held by captor team 2 and led away (activity kind 20) along an existing
  // route. Each zone is given as first and last column and row, from which the destinations of a
  // freed and of a captured man are worked out.
  void SetUp() override {
    Think::SetUp();
    g_battle->zoneX[0][0] = 0;
    g_battle->zoneX[0][1] = 5;
    g_battle->zoneX[1][0] = 6;
    g_battle->zoneX[1][1] = 11;
    g_battle->zoneY[0][0] = 8;
    g_battle->zoneY[0][1] = 11;
    g_battle->zoneY[1][0] = 0;
    g_battle->zoneY[1][1] = 3;
    me_->state = 33;
    me_->lastTargetTeam = 2;
    team_->status = 2;
    team_->currentActivity.kind = 20;
    // routeCount is the index of the last waypoint, not the number of entries: route[0] is the
    // starting place, and one waypoint means route[1] is also filled.
    team_->routeCount = 1;
    team_->route[0] = {team_->tile, 5, 0};
    team_->route[1] = {kOldDest, 5, 0};
    me_->waypointIndex = 1;
  }

  // A team of `player` in slot `index` whose place is element (x, y).
  Team& TeamAtElement(i32 index, i32 player, i32 x, i32 y) {
    Team& t = MakeTeam(index, 0, player);
    t.tile = TileAt(x / 4, y / 4);
    // The element's place inside its 4 by 4 tile, counted row by row. Element (26, 17) becomes
    // tile (6, 4) and subElement 1 * 4 + 2 = 6.
    t.subElement = static_cast<u8>((y % 4) * 4 + x % 4);
    return t;
  }

  // Differs from both computed destinations, home at (2, 6) and the captors' centre at (8, 1), so
  // a test can tell an old route that is followed from a new one.
  static constexpr u32 kOldDest = TileAt(9, 1);
};

TEST_F(Prisoner, HandsSurrenderWithTheRestDurationWhileLedAway) {
  EXPECT_TRUE(SOL_PrisonerBehaviour(me_, 1));
  EXPECT_EQ(me_->handAction.code, SOL_ACT_SURRENDER);
  EXPECT_EQ(me_->handAction.duration, 75);
  // Activity 3 is the rout: the same captured soldier no longer holds his hands up, yet the
  // prisoner stage still settles them, now with Rest.
  team_->currentActivity.kind = 3;
  EXPECT_TRUE(SOL_PrisonerBehaviour(me_, 1));
  EXPECT_EQ(me_->handAction.code, SOL_ACT_REST);
}

TEST_F(Prisoner, OnlyACapturedSoldierIsAPrisoner) {
  me_->state = 7;
  EXPECT_FALSE(SOL_PrisonerBehaviour(me_, 0));
  EXPECT_FALSE(SOL_PrisonerBehaviour(me_, 1));
}

TEST_F(Prisoner, FreedPrisonerRoutsToHisZonesMiddleColumnAtTheHalfwayRow) {
  // One element counts 2 in distances, so 26 - 17 = 9 elements are 18 away.
  TeamAtElement(1, 0, 26, 17);  // 18 away
  EXPECT_TRUE(SOL_PrisonerBehaviour(me_, 0));
  EXPECT_EQ(me_->lastTargetTeam, -1);
  EXPECT_EQ(team_->currentActivity.kind, 3u);
  // Column 0 + (5 - 0) / 2 = 2; row 8 + (3 - 8) / 2 = 8 - 2 = 6.
  const u32 home = TileAt(2, 6);
  EXPECT_EQ(team_->routeCount, 1);
  EXPECT_EQ(team_->route[1].tile, home);
  EXPECT_EQ(me_->destTile, home);
  EXPECT_EQ(me_->legMode, 2u);
  // Freedom does not restore his nerve: he runs home broken, with suppression 4, and upright.
  EXPECT_EQ(me_->moraleState, 3);
  EXPECT_EQ(me_->suppression, 4);
  EXPECT_EQ(me_->stance, 2u);
}

struct RescueCase {
  const char* name;
  i32 x;
  u32 status;
  // The byte from bit 24 up is the team's reaction, of which 0 and 1 are calm enough to free a
  // prisoner and 2 is not. Bit 7 alone also rules the team out.
  u32 stressWord;
  bool captorsInMTile;
  bool frees;
};

void PrintTo(const RescueCase& c, std::ostream* os) { *os << c.name; }

class Rescue : public Prisoner, public ::testing::WithParamInterface<RescueCase> {};

// The distance must be below 20: x 26 is 18 away and frees, x 27 is exactly 20 and does not. The
// other cases stay at 18 and change one condition each, so a failure points to that condition.
TEST_P(Rescue, AnOwnActiveCalmTeamNearerThanTwentyFreesHim) {
  const RescueCase& c = GetParam();
  Team& own = TeamAtElement(1, 0, c.x, 17);
  own.status = c.status;
  own.stressWord = c.stressWord;
  // One captor player present in the prisoner's MTile is enough to stop the rescue, however near
  // the own team is.
  if (c.captorsInMTile) MTileAt(team_->tile).presence[3] = 1;  // a player of side 1
  EXPECT_TRUE(SOL_PrisonerBehaviour(me_, 0));
  if (c.frees) {
    EXPECT_EQ(me_->lastTargetTeam, -1);
    EXPECT_EQ(team_->currentActivity.kind, 3u);
    EXPECT_EQ(me_->destTile, TileAt(2, 6));
  } else {
    EXPECT_EQ(me_->lastTargetTeam, 2);
    EXPECT_EQ(team_->currentActivity.kind, 20u);
    EXPECT_EQ(me_->destTile, kOldDest) << "he follows the route he has";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Rescue,
    ::testing::Values(RescueCase{"At18Frees", 26, 0, 0, false, true},
                      RescueCase{"At20DoesNot", 27, 0, 0, false, false},
                      RescueCase{"StatusSixFrees", 26, 6, 0, false, true},
                      RescueCase{"StatusOneDoesNot", 26, 1, 0, false, false},
                      RescueCase{"ReactionOneFrees", 26, 0, 1u << 24, false, true},
                      RescueCase{"ReactionTwoDoesNot", 26, 0, 2u << 24, false, false},
                      RescueCase{"StressBit7DoesNot", 26, 0, 0x80, false, false},
                      RescueCase{"NotWhileCaptorsShareTheMTile", 26, 0, 0, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Prisoner, RoutedPrisonerIsTakenByACaptorNearerThanForty) {
  team_->currentActivity.kind = 3;
  me_->lastTargetTeam = -1;
  // The distant captor has the lower index, at 54 + 27 = 81, so a search that took the first team
  // it met without measuring would pick the wrong one.
  TeamAtElement(0, 1, 44, 44);  // far
  TeamAtElement(3, 1, 36, 17);            // 38 away
  EXPECT_TRUE(SOL_PrisonerBehaviour(me_, 0));
  EXPECT_EQ(me_->lastTargetTeam, 3);
  EXPECT_EQ(team_->currentActivity.kind, 20u);
  // The captors' zone centre: row 0 + 3 / 2 = 1, column 6 + 5 / 2 = 8.
  EXPECT_EQ(team_->route[1].tile, TileAt(8, 1));
  EXPECT_EQ(me_->destTile, TileAt(8, 1));
  EXPECT_EQ(team_->status, 2u);
}

TEST_F(Prisoner, NoCaptorAtFortyOrWhileHisSideHoldsTheMTile) {
  team_->currentActivity.kind = 3;
  me_->lastTargetTeam = -1;
  // 20 elements of 2 make exactly 40, which is already too far; the limit is strict.
  Team& captor = TeamAtElement(3, 1, 37, 17);  // 40 away
  EXPECT_TRUE(SOL_PrisonerBehaviour(me_, 0));
  EXPECT_EQ(me_->lastTargetTeam, -1);
  EXPECT_EQ(team_->currentActivity.kind, 3u);

  captor.tile = TileAt(5, 4);  // near now, but his own player is present in the MTile
  MTileAt(team_->tile).presence[0] = 1;
  EXPECT_TRUE(SOL_PrisonerBehaviour(me_, 0));
  EXPECT_EQ(me_->lastTargetTeam, -1);

  MTileAt(team_->tile).presence[0] = 0;
  // Stricter than the rescue: a team with reaction 1 may free a prisoner but not take one. The
  // presence was cleared just before, so the reaction alone refuses here.
  captor.stressWord = 1u << 24;  // a captor still reacting takes no one
  EXPECT_TRUE(SOL_PrisonerBehaviour(me_, 0));
  EXPECT_EQ(me_->lastTargetTeam, -1);
}

TEST_F(Prisoner, FollowsTheRouteOneWaypointAtATime) {
  team_->routeCount = 2;
  // SubElement 6 of tile (4, 4) is element (18, 17), one element away. That counts as reached, so
  // the next waypoint becomes the destination in the same call.
  team_->route[1] = {TileAt(4, 4), 6, 0};  // 2 away
  team_->route[2] = {TileAt(4, 9), 5, 0};
  EXPECT_TRUE(SOL_PrisonerBehaviour(me_, 0));
  EXPECT_EQ(me_->waypointIndex, 2);
  EXPECT_EQ(me_->destTile, TileAt(4, 9));
  // An index past the end of the route is brought back to the last waypoint instead of reading
  // beyond it.
  me_->waypointIndex = 5;
  EXPECT_TRUE(SOL_PrisonerBehaviour(me_, 0));
  EXPECT_EQ(me_->waypointIndex, 2);
}

TEST_F(Prisoner, AStalledOrRoutelessPrisonerIsLedToTheCaptorsAgain) {
  // 3 is the first value that counts as stalled. The old route is then dropped and a new one laid
  // to the centre of the captors' zone.
  me_->routeStall = 3;
  EXPECT_TRUE(SOL_PrisonerBehaviour(me_, 0));
  EXPECT_EQ(team_->route[1].tile, TileAt(8, 1));
}

// ---------------------------------------------------------------------------
// Morale

TEST_F(Think, BerserkWithoutATargetTurnsFanaticAndLosesTheLowBoostBits) {
  me_->moraleState = 7;
  // 0x2F loses its three lowest bits (0x07) and becomes 0x28, so bits 3 and 5 must survive. The
  // call returns false although it changed morale, which leaves the legs to later stages.
  team_->moraleBoostFlags = 0x2F;
  team_->currentActivity.targetTeam = 0xFFFF;
  team_->currentActivity.targetPlayer = 255;
  EXPECT_FALSE(SOL_MoraleBehaviour(me_, 0));
  EXPECT_EQ(me_->moraleState, 6);
  EXPECT_EQ(team_->moraleBoostFlags, 0x28u);
  EXPECT_EQ(me_->legAction.code, SOL_ACT_REST);
}

struct StunCase {
  const char* name;
  i8 record;
  bool burning;
  u32 stance;
  // The element type placed under the soldier. It decides the legs' fate, since a stunned man dies
  // where the ground refuses his stance or lying down.
  i16 element;
  u32 health;
  u32 legCode;
  u32 handCode;
};

void PrintTo(const StunCase& c, std::ostream* os) { *os << c.name; }

// Element type 3: crouching and standing, but no prone movement.
constexpr i16 kNoProne = 3;

class Stun : public Think, public ::testing::WithParamInterface<StunCase> {
 protected:
  void SetUp() override {
    Think::SetUp();
    // The new entry is meant to have index kNoProne, so the base fixture must have set up exactly
    // three element types before it. Adding one there means changing the constant.
    elements_.push_back(ElementType{});
    // soldierMove is indexed by stance: 0 prone, 1 crouched, 2 standing. Entry 0 is left at zero,
    // which forbids lying down.
    elements_[kNoProne].soldierMove[1] = elements_[kNoProne].soldierMove[2] = 1;
    // push_back may move the vector's storage, so the global pointer and count have to be set
    // again after it.
    g_elementTypes = elements_.data();
    g_elementTypeCount = static_cast<i16>(elements_.size());
  }
};

TEST_P(Stun, AStunnedSoldierRestsGoesProneOrDies) {
  const StunCase& c = GetParam();
  // Suppression 5 is stunned; at 4 the soldier is merely cowering and this stage leaves his hands
  // alone.
  me_->suppression = 5;
  me_->stance = c.stance;
  me_->legAction.code = SOL_ACT_MOVE_AVG;
  me_->handAction.code = SOL_ACT_AIM;
  if (c.burning) TileNo(me_->tile).fire = 0x10;
  SetElement(me_->tile, me_->subElement, c.element);
  EXPECT_TRUE(SOL_MoraleBehaviour(me_, c.record));
  EXPECT_EQ(me_->health, c.health);
  // Once he is dead the action codes are not compared, so the zeros in those table rows mean
  // nothing. For a survivor both are checked, to show that a call for one record leaves the other
  // untouched.
  if (c.health != 4) {
    EXPECT_EQ(me_->legAction.code, c.legCode);
    EXPECT_EQ(me_->handAction.code, c.handCode);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Stun,
    ::testing::Values(
        StunCase{"OnABurningTileDies", 0, true, 0, kGround, 4, 0, 0},
        StunCase{"HandsOnABurningTileDie", 1, true, 2, kGround, 4, 0, 0},
        StunCase{"HandsRest", 1, false, 2, kNoStanding, 1, SOL_ACT_MOVE_AVG, SOL_ACT_REST},
        StunCase{"ProneLegsRest", 0, false, 0, kNoStanding, 1, SOL_ACT_REST, SOL_ACT_AIM},
        StunCase{"StandingGoesProne", 0, false, 2, kGround, 1, SOL_ACT_PRONE, SOL_ACT_AIM},
        StunCase{"CrouchedWhereNoOneLiesDownDies", 0, false, 1, kNoProne, 4, 0, 0},
        StunCase{"StandingWhereNoOneStandsDies", 0, false, 2, kNoStanding, 4, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Think, ABrokenSoldiersHandsRestHidingACoweredOnesDoNot) {
  me_->moraleState = 3;
  me_->handAction.code = SOL_ACT_AIM;
  EXPECT_TRUE(SOL_MoraleBehaviour(me_, 1));
  EXPECT_EQ(me_->handAction.code, SOL_ACT_REST);
  EXPECT_EQ(me_->fireStatus, 15u);

  me_->moraleState = 4;
  me_->suppression = 4;
  // Cleared, because the broken half of the test left 15 behind and the check below would
  // otherwise read that.
  me_->fireStatus = 0;
  EXPECT_FALSE(SOL_MoraleBehaviour(me_, 1));
  EXPECT_EQ(me_->fireStatus, 0u);
}

TEST_F(Think, RoutSetsRoutedAndTheHandsRest) {
  team_->currentActivity.kind = 3;
  me_->handAction.code = SOL_ACT_AIM;
  EXPECT_TRUE(SOL_MoraleBehaviour(me_, 1));
  EXPECT_EQ(me_->moraleState, 1);
  EXPECT_EQ(me_->handAction.code, SOL_ACT_REST);
}

TEST_F(Think, BreakOrFireDropsMoraleToBrokenAndLooksForCover) {
  team_->currentActivity.kind = 4;
  me_->moraleState = 5;
  SOL_MoraleBehaviour(me_, 1);
  EXPECT_EQ(me_->moraleState, 3);
  EXPECT_EQ(me_->legMode, 3u);

  // The order to break is withdrawn, so from here the burning tile alone has to bring morale down
  // to broken.
  team_->currentActivity.kind = 0;
  TileNo(me_->tile).fire = 0x10;
  me_->moraleState = 6;
  me_->legMode = 4;
  SOL_MoraleBehaviour(me_, 1);
  EXPECT_EQ(me_->moraleState, 3);
  EXPECT_EQ(me_->legMode, 4u) << "already moving to cover";

  // The tile is still burning. Morale 2 is already below broken, and setting it to 3 would improve
  // it.
  me_->moraleState = 2;
  SOL_MoraleBehaviour(me_, 1);
  EXPECT_EQ(me_->moraleState, 2) << "never raised";
}

TEST_F(Think, AVehicleTeamMembersMoraleStagesNeverAct) {
  team_->teamKind = 22;
  team_->vehicle = 0;
  // A rout and a stun together would each act on a soldier on foot. Membership of a vehicle team
  // is checked before both, so morale keeps its starting 4.
  team_->currentActivity.kind = 3;
  me_->suppression = 5;
  EXPECT_FALSE(SOL_MoraleBehaviour(me_, 1));
  EXPECT_EQ(me_->moraleState, 4);
}

TEST_F(Think, APanickySoldiersHandsRest) {
  me_->moraleState = 2;
  me_->handAction.code = SOL_ACT_AIM;
  // No route, and the order's place is not where the team is now: not on the way home.
  team_->routeCount = 0;
  team_->runOrder.tile = 5;
  team_->currentActivity.tile = 6;
  EXPECT_TRUE(SOL_MoraleBehaviour(me_, 1));
  EXPECT_EQ(me_->handAction.code, SOL_ACT_REST);
}

TEST_F(Think, APanickySoldierWhoseRouteLeadsHomeBehavesNormally) {
  me_->moraleState = 2;
  me_->handAction.code = SOL_ACT_AIM;
  // No route and already at the order's place: nothing on the way leads away from home.
  team_->routeCount = 0;
  team_->runOrder.tile = 5;
  team_->currentActivity.tile = 5;
  EXPECT_FALSE(SOL_MoraleBehaviour(me_, 1));
  EXPECT_FALSE(SOL_MoraleBehaviour(me_, 0));
  EXPECT_EQ(me_->handAction.code, SOL_ACT_AIM);
}

// ---------------------------------------------------------------------------
// Weapon upkeep

TEST_F(Think, RoundsMoveOneAtATimeUpToTheSoldierTypesMaximum) {
  me_->ammoLevel = 100;
  Give(*me_, 1, 0);
  // With 2 rounds and a maximum of 5 he can take 3, so the fallen man's 10 become 7.
  me_->reserveAmmo[1][0] = 2;
  Soldier& fallen = Fallen(*team_, 1, 1, 19, 17, 1, 0, 10);
  fallen.reserveAmmo[1][1] = 3;  // none of type 1 allowed
  const i16 hisItem = fallen.weaponSlots[1];
  EXPECT_TRUE(SOL_WeaponUpkeep(me_));
  EXPECT_EQ(me_->reserveAmmo[1][0], 5);
  EXPECT_EQ(fallen.reserveAmmo[1][0], 7);
  EXPECT_EQ(me_->reserveAmmo[1][1], 0);
  EXPECT_EQ(fallen.reserveAmmo[1][1], 3);
  EXPECT_EQ(fallen.weaponSlots[1], hisItem) << "rounds moved: the weapon stays";
  EXPECT_EQ(me_->handAction.code, SOL_ACT_AMMO);
  EXPECT_EQ(me_->fireStatus, 29u);
}

TEST_F(Think, AFullSlotsOldItemIsPutDownBeforeTheNewOneIsTaken) {
  // Distinct weights, so the final load shows that rounds and weapon were both counted for the new
  // type.
  weaponTypes_[3].magazineWeight = 2;
  weaponTypes_[3].value113[4] = 7;
  // He is not low on ammunition; the broken item in slot 1 is the reason he looks at all.
  me_->ammoLevel = 300;
  WeaponItem& old = Give(*me_, 1, 0);
  old.flags = 2;  // broken
  me_->reserveAmmo[1][0] = 3;
  Soldier& fallen = Fallen(*team_, 1, 1, 19, 17, 1, 3, 4);
  WeaponItem& his = ItemNo(fallen.weaponSlots[1]);
  EXPECT_TRUE(SOL_WeaponUpkeep(me_));
  EXPECT_EQ(me_->weaponSlots[1], his.index);
  EXPECT_EQ(his.holder, 0);
  EXPECT_EQ(his.groundTile, 0xFFFFFFFFu);
  EXPECT_EQ(his.crew, 0xFFFF);
  EXPECT_EQ(fallen.weaponSlots[1], -1);
  EXPECT_EQ(old.holder, 0xFFFF) << "the old item is no longer his";
  EXPECT_EQ(old.groundTile, me_->tile);
  // The 3 old rounds are given up with the old weapon. Kept, they would have let him take just 2
  // more to reach his maximum of 5, instead of the fallen man's 4.
  EXPECT_EQ(me_->reserveAmmo[1][0], 4);
  EXPECT_EQ(fallen.reserveAmmo[1][0], 0);
  EXPECT_EQ(me_->encumbrance, 15);  // 4 rounds x 2 + the weapon's 7
}

TEST_F(Think, AWeaponIsTakenOnlyWithRoundsForIt) {
  Soldier& fallen = Fallen(*team_, 1, 1, 19, 17, 1, 0, 0);
  EXPECT_FALSE(SOL_WeaponUpkeep(me_));
  EXPECT_EQ(me_->weaponSlots[1], -1);
  EXPECT_NE(fallen.weaponSlots[1], -1);
}

struct SlotZeroCase {
  const char* name;
  u32 memberKind;
  i16 ownLoad;
  i16 theirLoad;
  // Selects which key post he holds. Members in those posts are refused the team weapon even when
  // kind and load would allow it.
  i32 keyMember;  // 2 second, 4 fourth, 0 neither
  bool taken;
};

void PrintTo(const SlotZeroCase& c, std::ostream* os) { *os << c.name; }

class SlotZero : public Think, public ::testing::WithParamInterface<SlotZeroCase> {};

// Both loads must be below 100: 99 on each side passes and 100 on either refuses. Slot 0 also
// records the taker's team as the weapon's crew, while a slot 1 weapon gets 0xFFFF there.
TEST_P(SlotZero, OnlyAnUnburdenedMemberOfKindTwoTakesTheTeamWeapon) {
  const SlotZeroCase& c = GetParam();
  me_->memberKind = c.memberKind;
  me_->encumbrance = c.ownLoad;
  if (c.keyMember == 2) team_->assistant = me_->index;
  if (c.keyMember == 4) team_->fourthMember = static_cast<u16>(me_->index);
  Soldier& fallen = Fallen(*team_, 1, 1, 19, 17, 0, 0, 4);
  fallen.encumbrance = c.theirLoad;
  const i16 item = fallen.weaponSlots[0];
  EXPECT_EQ(SOL_WeaponUpkeep(me_), c.taken);
  EXPECT_EQ(me_->weaponSlots[0] == item, c.taken);
  if (c.taken) {
    EXPECT_EQ(ItemNo(item).crew, static_cast<u16>(team_->index));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SlotZero,
    ::testing::Values(SlotZeroCase{"KindTwoTakes", 2, 0, 0, 0, true},
                      SlotZeroCase{"KindTwoAt99Takes", 2, 99, 99, 0, true},
                      SlotZeroCase{"KindOneDoesNot", 1, 0, 0, 0, false},
                      SlotZeroCase{"OwnLoad100DoesNot", 2, 100, 0, 0, false},
                      SlotZeroCase{"TheirLoad100DoesNot", 2, 0, 100, 0, false},
                      SlotZeroCase{"SecondKeyMemberDoesNot", 2, 0, 0, 2, false},
                      SlotZeroCase{"FourthKeyMemberDoesNot", 2, 0, 0, 4, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Think, FromOtherPlayersOnlySlotOneIsTaken) {
  // Kind 2 would be allowed a slot 0 weapon from his own team, so the refusal below is due to the
  // other player and not to his kind.
  me_->memberKind = 2;
  Team& theirs = MakeTeam(0, 0, 1);
  Soldier& fallen = Fallen(theirs, 0, 0, 19, 17, 2, 0, 4);
  Give(fallen, 0, 0);
  fallen.reserveAmmo[0][0] = 4;
  Give(fallen, 3, 0);
  fallen.reserveAmmo[3][0] = 4;
  EXPECT_FALSE(SOL_WeaponUpkeep(me_));
  for (i32 j = 0; j < 4; ++j) EXPECT_EQ(me_->weaponSlots[j], -1) << j;

  Give(fallen, 1, 0);
  fallen.reserveAmmo[1][0] = 4;
  EXPECT_TRUE(SOL_WeaponUpkeep(me_));
  EXPECT_NE(me_->weaponSlots[1], -1);
  EXPECT_EQ(fallen.weaponSlots[1], -1);
}

TEST_F(Think, OtherPlayersAreNotSearchedWhileASlotHasRounds) {
  Team& theirs = MakeTeam(0, 0, 1);
  Soldier& fallen = Fallen(theirs, 0, 0, 19, 17, 1, 0, 4);
  Give(*me_, 0, 0);
  // A single round in one slot is enough to keep him from searching other players' fallen, even
  // though ammoLevel 100 makes him look among his own.
  me_->reserveAmmo[0][0] = 1;
  me_->ammoLevel = 100;
  EXPECT_FALSE(SOL_WeaponUpkeep(me_));
  EXPECT_NE(fallen.weaponSlots[1], -1);
  EXPECT_EQ(me_->weaponSlots[1], -1);
}

struct CandidateCase {
  const char* name;
  i32 x;
  i32 y;
  u8 height;  // ground height under the fallen soldier
  u32 health;
  u32 state;
  i32 ammoLevel;
  bool taken;
};

void PrintTo(const CandidateCase& c, std::ostream* os) { *os << c.name; }

class Candidate : public Think, public ::testing::WithParamInterface<CandidateCase> {};

// The limit is below 9, with two units per element. (21, 17) is 8 away; (21, 18) adds half of 2
// and reaches 9. A height of 4 adds 1 and is too far, while 3 / 4 rounds down to 0 and stays at 8.
TEST_P(Candidate, AFallenSoldierNearerThanNineWithAmmunitionIsSearched) {
  const CandidateCase& c = GetParam();
  Soldier& fallen = Fallen(*team_, 1, 1, c.x, c.y, 1, 0, 4);
  TileNo(fallen.tile).groundHeight[fallen.subElement] = c.height;
  fallen.health = c.health;
  fallen.state = c.state;
  fallen.ammoLevel = c.ammoLevel;
  EXPECT_EQ(SOL_WeaponUpkeep(me_), c.taken);
  EXPECT_EQ(me_->weaponSlots[1] != -1, c.taken);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Candidate,
    // Distance: the longer leg + half the shorter + a quarter of the height difference.
    ::testing::Values(CandidateCase{"DeadAt8", 21, 17, 0, 4, 7, 50, true},
                      CandidateCase{"IncapacitatedAt8", 21, 17, 0, 3, 7, 50, true},
                      CandidateCase{"At9AslantIsTooFar", 21, 18, 0, 4, 7, 50, false},
                      CandidateCase{"At8PlusHeight4IsTooFar", 21, 17, 4, 4, 7, 50, false},
                      CandidateCase{"At8PlusHeight3IsNear", 21, 17, 3, 4, 7, 50, true},
                      CandidateCase{"WoundedIsNoCandidate", 19, 17, 0, 2, 7, 50, false},
                      CandidateCase{"CapturedIsNoCandidate", 19, 17, 0, 4, 33, 50, false},
                      CandidateCase{"WithoutAmmoLevelIsNoCandidate", 19, 17, 0, 4, 7, 0, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Think, UpkeepLooksOnlyWhenLowOnAmmunitionOrASlotIsUnfit) {
  Give(*me_, 1, 0);
  me_->reserveAmmo[1][0] = 2;
  // Not low enough to start a search, although slot 1 could still hold 3 more rounds.
  me_->ammoLevel = 170;
  Soldier& fallen = Fallen(*team_, 1, 1, 19, 17, 1, 0, 4);
  EXPECT_FALSE(SOL_WeaponUpkeep(me_));
  EXPECT_EQ(fallen.reserveAmmo[1][0], 4);

  // The unfit slot merely starts the search. What he gains goes to slot 1, which fills from 2 to
  // 5, although slot 2 was the reason for looking.
  Give(*me_, 2, 0).flags = 4;  // a lost weapon in slot 2
  EXPECT_TRUE(SOL_WeaponUpkeep(me_));
  EXPECT_EQ(me_->reserveAmmo[1][0], 5);
}

TEST_F(Think, AMountedCrewKeepsNoUpkeep) {
  team_->teamKind = 14;
  team_->vehicle = 0;
  // A rifle with rounds lies within reach and his ammoLevel is 0, so without the mounted check he
  // would take it.
  Fallen(*team_, 1, 1, 19, 17, 1, 0, 4);
  EXPECT_FALSE(SOL_WeaponUpkeep(me_));
  EXPECT_EQ(me_->weaponSlots[1], -1);
}

}  // namespace
