// The fire choice: the fire rules with their statuses, the moving grade, ammunition use,
// the member pick, the fights at arm's length, area fire near friends and the slot scan.
#include "sim/positions_world.h"

#include "front/front.h"

#include <cstring>
#include <memory>
#include <ostream>
#include <vector>

namespace {

using positions_test::PositionsWorld;
using team_test::TileAt;

constexpr u32 kLongRifle = 4;    // the positions world's rifle: AP to 1600, no fire on the move
constexpr u32 kMovingRifle = 5;  // the same rifle, fires on the move
constexpr u32 kMortar = 6;       // class 8, HE and smoke indirect
constexpr u32 kGrenades = 7;     // thrown charges, HE to 20
constexpr u32 kAntiTank = 8;     // class 6, HT
constexpr i32 kHandToHand = 55;
constexpr i32 kCharge = 57;

WeaponType Filler() {
  WeaponType w{};
  for (i32& k : w.ammoKind) k = -1;
  for (i32& b : w.blastValue) b = -1;
  return w;
}

// One bracket of value 100 out to `reach` for each listed ammunition slot, in mode `mode`.
void Reach(WeaponType& w, u8 a, i32 mode, i16 reach) {
  w.ammoKind[a] = mode;
  w.baseValue[a] = 400;
  for (i32 b = 0; b < 4; ++b) {
    w.bracketEnd[b][a] = reach;
    w.bracketValue[b][a] = 100;
  }
}

WeaponType Mortar() {
  WeaponType w = Filler();
  w.weaponClass = 8;
  w.roundsPerUnit = 1;
  w.burst = 1;
  w.fireTime = 10;
  Reach(w, 1, 1, 800);
  Reach(w, 3, 1, 800);
  w.blastValue[1] = 100;
  return w;
}

WeaponType Grenades() {
  WeaponType w = Filler();
  w.weaponClass = 3;
  w.roundsPerUnit = 1;
  w.burst = 1;
  w.fireTime = 10;
  Reach(w, 1, 0, 20);
  w.blastValue[1] = 100;
  return w;
}

WeaponType HandToHand() {
  WeaponType w = Filler();
  w.weaponClass = 1;
  Reach(w, 0, 0, 4);
  Reach(w, 1, 0, 4);
  return w;
}

WeaponType Charge() {
  WeaponType w = Filler();
  w.weaponClass = 3;
  Reach(w, 1, 0, 10);
  Reach(w, 4, 1, 10);
  return w;
}

struct Scene {
  Team* own;
  Soldier* firer;
  WeaponItem* rifle;
  Team* enemy;
  Soldier* foe;
  Vehicle* ownVehicle;
  Vehicle* enemyVehicle;
};

// How many draws took the generator from `seed` to where it stands now (at most 10).
i32 DrawsSince(i32 seed) {
  const i32 after = Rand_GetSeed();
  Rand_SetSeed(seed);
  i32 n = 0;
  while (Rand_GetSeed() != after && n < 10) {
    Rand_Next();
    ++n;
  }
  Rand_SetSeed(after);
  return n;
}

void SetOrders(Team& team, u32 kind, u32 tile, u8 sub, u16 targetTeam = 0xFFFF,
               u8 targetPlayer = 255) {
  TeamOrder order{};
  order.kind = kind;
  order.tile = tile;
  order.subElement = sub;
  order.targetTeam = targetTeam;
  order.targetPlayer = targetPlayer;
  team.givenOrder = team.runOrder = team.currentActivity = team.previousActivity = order;
}

class FireChoice : public PositionsWorld {
 protected:
  void SetUp() override {
    PositionsWorld::SetUp();
    weaponTypes_.resize(58, Filler());
    weaponTypes_[kMovingRifle] = weaponTypes_[kLongRifle];
    weaponTypes_[kMovingRifle].flags = 1;
    weaponTypes_[kMortar] = Mortar();
    weaponTypes_[kGrenades] = Grenades();
    weaponTypes_[kAntiTank] = Filler();
    weaponTypes_[kAntiTank].weaponClass = 6;
    weaponTypes_[kAntiTank].roundsPerUnit = 10;
    weaponTypes_[kAntiTank].burst = 1;
    Reach(weaponTypes_[kAntiTank], 2, 0, 800);
    weaponTypes_[kHandToHand] = HandToHand();
    weaponTypes_[kCharge] = Charge();
    g_weaponTypes = weaponTypes_.data();
    g_weaponTypeCount = static_cast<i32>(weaponTypes_.size());
    for (i32& e : g_armourEdge) e = 0;
    std::memcpy(savedLooseUsed_, g_looseAmmoUsed, sizeof savedLooseUsed_);
    savedState_ = g_gameState;
    state_ = std::make_unique<GameState>();
    g_gameState = state_.get();
  }

  void TearDown() override {
    g_gameState = savedState_;
    std::memcpy(g_looseAmmoUsed, savedLooseUsed_, sizeof savedLooseUsed_);
    g_soldiers[2] = nullptr;
    g_teams[2] = nullptr;
    g_soldierCount[2] = g_teamCount[2] = g_teamCapacity[2] = 0;
    g_numSides = 2;
    PositionsWorld::TearDown();
  }

  // Player 0's rifle team 0 with its rifleman at element (4, 4), standing, facing east,
  // Good, at rest at his destination, on a Move order to his own place; player 1's team
  // 0 with one exposed soldier 32 elements east of him. No contact yet.
  Scene Build() {
    Scene sc{};
    Team& own = MakeTeam(0);
    own.tile = TileAt(1, 1);
    own.subElement = 0;
    own.exposure = 2;
    SetOrders(own, 14, own.tile, 0);
    Soldier& s = Rifleman(own, 0, 0, 4, 4);
    s.stance = 2;
    s.suppression = 1;
    s.nearEnemyDistance = 200;
    s.nearEnemySoldier = 0xFFFF;
    s.nearEnemyPlayer = -1;
    s.nearEnemyVehicle = 255;
    s.nearEnemyVehiclePlayer = -1;
    s.facing = 32;
    s.attrE = 256;
    s.legAction.code = SOL_ACT_REST;
    s.handAction.code = SOL_ACT_REST;
    s.destTile = s.tile;
    s.destSubElement = s.subElement;
    s.target.slot = 0;
    s.target.ammo = 0;
    s.target.targetTeam = 0xFFFF;
    s.target.targetSoldier = 0xFFFF;
    s.target.targetVehicle = 255;
    s.target.targetTile = 0xFFFFFFFFu;
    sc.rifle = &ItemNo(s.weaponSlots[0]);
    sc.rifle->weaponType = kLongRifle;
    sc.rifle->flags = 16;
    Team& enemy = MakeTeam(0, 0, 1);
    enemy.tile = TileAt(9, 1);
    enemy.subElement = 0;
    SetOrders(enemy, 12, enemy.tile, 0);
    Soldier& e = AddMember(enemy, 0, 0, 36, 4);
    e.exposure = 1;
    e.stance = 2;
    sc.own = &own;
    sc.firer = &s;
    sc.enemy = &enemy;
    sc.foe = &e;
    sc.ownVehicle = &VehicleNo(0, 0);
    sc.enemyVehicle = &VehicleNo(0, 1);
    return sc;
  }

  // The firer's team knows the enemy team at the distance with the contact value.
  void Contact(Scene& sc, i16 distance, i32 value, u8 inSight = 0) {
    TeamContactEntry& e = Entry(*sc.own, 1, 0);
    e.distance = distance;
    e.value = value;
    e.inSight = inSight;
    e.direction = 2;
  }

  // The activity's target is the enemy team.
  static void TargetEnemy(Scene& sc, u32 kind) {
    SetOrders(*sc.own, kind, sc.own->tile, 0, 0, 1);
  }

  // A third player, of side 0 in a network game, with one team and one soldier.
  Soldier& Ally(i32 x, i32 y) {
    g_numSides = 3;
    state_->networkGame = 1;
    state_->playerSide[0] = 0;
    state_->playerSide[1] = 1;
    state_->playerSide[2] = 0;
    allySoldiers_.assign(1, Soldier{});
    allyTeams_.assign(1, Team{});
    EmptyTeam(allyTeams_[0], 2, 0);
    allyTeams_[0].teamType = 0;
    allyTeams_[0].teamKind = 7;
    allyTeams_[0].status = 0;
    Soldier& a = allySoldiers_[0];
    a.player = 2;
    a.side = 0;
    a.soldierType = 0;
    a.health = 1;
    a.state = 7;
    a.team = 0;
    for (i16& w : a.weaponSlots) w = -1;
    Place(a, x, y);
    allyTeams_[0].tile = a.tile;
    allyTeams_[0].subElement = a.subElement;
    allyTeams_[0].members[0] = 0;
    allyTeams_[0].memberCount = 1;
    g_soldiers[2] = allySoldiers_.data();
    g_teams[2] = allyTeams_.data();
    g_soldierCount[2] = 1;
    g_teamCount[2] = 1;
    g_teamCapacity[2] = 1;
    return a;
  }

  Team& AllyTeam() { return allyTeams_[0]; }
  std::unique_ptr<GameState> state_;

 private:
  GameState* savedState_ = nullptr;
  u8 savedLooseUsed_[kLooseAmmoSlots] = {};
  std::vector<Soldier> allySoldiers_;
  std::vector<Team> allyTeams_;
};

// ---------------------------------------------------------------------------
// The moving grade

struct GradeCase {
  const char* name;
  u32 legs;
  bool atDestination;
  u8 grade;
};
void PrintTo(const GradeCase& c, std::ostream* os) { *os << c.name; }

class MovingGrade : public FireChoice, public ::testing::WithParamInterface<GradeCase> {};

TEST_P(MovingGrade, FollowsTheLegs) {
  const GradeCase& c = GetParam();
  Scene sc = Build();
  sc.firer->legAction.code = c.legs;
  if (!c.atDestination) sc.firer->destTile = TileAt(5, 5);
  EXPECT_EQ(SOL_MovingGrade(sc.firer), c.grade);
}

INSTANTIATE_TEST_SUITE_P(
    Legs, MovingGrade,
    ::testing::Values(GradeCase{"RestingAtTheDestination", SOL_ACT_REST, true, 0},
                      GradeCase{"RestingShortOfTheDestination", SOL_ACT_REST, false, 1},
                      GradeCase{"Moving", SOL_ACT_MOVE_AVG, true, 1},
                      GradeCase{"Running", SOL_ACT_MOVE_FAST, true, 2}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// The fire rules

struct RuleCase {
  const char* name;
  void (*arrange)(FireChoice&, Scene&);
  u8 moving;
  u32 status;  // 0: the soldier may fire
};
void PrintTo(const RuleCase& c, std::ostream* os) { *os << c.name; }

class FireRules : public FireChoice, public ::testing::WithParamInterface<RuleCase> {
 public:
  // Exposed for the case table.
  using FireChoice::Contact;
  using FireChoice::TargetEnemy;
};

TEST_P(FireRules, RefuseWithTheirStatus) {
  const RuleCase& c = GetParam();
  Scene sc = Build();
  c.arrange(*this, sc);
  sc.firer->fireStatus = 0;
  const bool allowed = SOL_CheckFireRules(sc.own, sc.firer, c.moving);
  EXPECT_EQ(allowed, c.status == 0);
  EXPECT_EQ(sc.firer->fireStatus, c.status);
}

void Mounted(Scene& sc) {
  sc.own->teamKind = 22;
  sc.own->vehicle = 0;
  sc.ownVehicle->crewTeam = 0;
}
void Slope(Scene& sc, u8 west, u8 east) {
  u8* h = sc.ownVehicle->groundHeights;
  h[0] = h[3] = h[6] = west;
  h[2] = h[5] = h[8] = east;
}
// The enemy's cover and protection toward the firer's team (the enemy stands east).
void EnemyCover(Scene& sc, i32 cover, i32 protection) {
  sc.enemy->cover[6] = cover;
  sc.enemy->protection[6] = protection;
}
void FirstContact() {
  TeamContactRecord& r = g_teamContacts[0][0];
  r.nearestTeam = 0;
  r.nearestPlayer = 1;
}

INSTANTIATE_TEST_SUITE_P(
    Ladder, FireRules,
    ::testing::Values(
        RuleCase{"DamagedVehicleHasLostItsWeapon",
                 [](FireChoice&, Scene& sc) {
                   Mounted(sc);
                   sc.ownVehicle->damageFlags = 4;
                 },
                 0, 25},
        RuleCase{"SlopeOfSixAlongTheHullIsSteep",
                 [](FireChoice&, Scene& sc) {
                   Mounted(sc);
                   Slope(sc, 6, 0);
                 },
                 0, 28},
        RuleCase{"SlopeOfFiveIsNotSteep",
                 [](FireChoice&, Scene& sc) {
                   Mounted(sc);
                   Slope(sc, 9, 4);
                 },
                 0, 0},
        RuleCase{"TurretAcrossTheHullIgnoresTheSlope",
                 [](FireChoice&, Scene& sc) {
                   Mounted(sc);
                   Slope(sc, 6, 0);
                   sc.ownVehicle->turretFacing = 32;
                 },
                 0, 0},
        RuleCase{"SniperWithoutFirstContactAmbushes",
                 [](FireChoice&, Scene& sc) { sc.own->teamKind = 4; }, 0, 14},
        RuleCase{"SniperWithAFirstContactAt31Ambushes",
                 [](FireChoice& f, Scene& sc) {
                   sc.own->teamKind = 4;
                   FirstContact();
                   static_cast<FireRules&>(f).Contact(sc, 100, 31);
                 },
                 0, 14},
        RuleCase{"SniperWithAFirstContactAt30Fires",
                 [](FireChoice& f, Scene& sc) {
                   sc.own->teamKind = 4;
                   FirstContact();
                   static_cast<FireRules&>(f).Contact(sc, 100, 30);
                 },
                 0, 0},
        RuleCase{"HiddenSniperInCoverFires",
                 [](FireChoice&, Scene& sc) {
                   sc.own->teamKind = 4;
                   sc.own->exposure = 0;
                   sc.firer->legMode = 5;
                   sc.firer->visibility = 50;
                 },
                 0, 0},
        RuleCase{"NoTargetAndNoPlace",
                 [](FireChoice&, Scene& sc) { sc.own->currentActivity.tile = 0xFFFFFFFFu; }, 0,
                 10},
        RuleCase{"MovingWhileProne", [](FireChoice&, Scene& sc) { sc.firer->stance = 0; }, 1,
                 11},
        RuleCase{"ProneAtRestMayFire", [](FireChoice&, Scene& sc) { sc.firer->stance = 0; }, 0,
                 0},
        RuleCase{"BreakingTeam", [](FireChoice&, Scene& sc) { sc.own->currentActivity.kind = 4; },
                 0, 12},
        RuleCase{"DefendWithoutTarget",
                 [](FireChoice&, Scene& sc) { sc.own->currentActivity.kind = 12; }, 0, 10},
        RuleCase{"InContactFiresWhateverTheActivity",
                 [](FireChoice&, Scene& sc) {
                   sc.own->currentActivity.kind = 12;
                   sc.firer->inContact = 1;
                 },
                 0, 0},
        RuleCase{"DefendBeyondTheAmbushRangeOf300",
                 [](FireChoice& f, Scene& sc) {
                   FireRules::TargetEnemy(sc, 12);
                   static_cast<FireRules&>(f).Contact(sc, 301, 0);
                 },
                 0, 14},
        RuleCase{"DefendAtTheAmbushRange",
                 [](FireChoice& f, Scene& sc) {
                   FireRules::TargetEnemy(sc, 12);
                   static_cast<FireRules&>(f).Contact(sc, 300, 0);
                 },
                 0, 0},
        RuleCase{"HiddenDefendBeyondTwoThirdsOfTheRange",
                 [](FireChoice& f, Scene& sc) {
                   FireRules::TargetEnemy(sc, 12);
                   sc.own->exposure = 0;
                   static_cast<FireRules&>(f).Contact(sc, 201, 0);
                 },
                 0, 14},
        RuleCase{"HiddenDefendAtTwoThirdsOfTheRange",
                 [](FireChoice& f, Scene& sc) {
                   FireRules::TargetEnemy(sc, 12);
                   sc.own->exposure = 0;
                   static_cast<FireRules&>(f).Contact(sc, 200, 0);
                 },
                 0, 0},
        RuleCase{"MachineGunsAmbushOut600",
                 [](FireChoice& f, Scene& sc) {
                   FireRules::TargetEnemy(sc, 7);
                   sc.own->teamKind = 11;
                   static_cast<FireRules&>(f).Contact(sc, 600, 0);
                 },
                 0, 0},
        RuleCase{"HideWithAContactOf101",
                 [](FireChoice& f, Scene& sc) {
                   FireRules::TargetEnemy(sc, 5);
                   static_cast<FireRules&>(f).Contact(sc, 50, 101);
                 },
                 0, 14},
        RuleCase{"SneakWithAContactOf100",
                 [](FireChoice& f, Scene& sc) {
                   FireRules::TargetEnemy(sc, 11);
                   static_cast<FireRules&>(f).Contact(sc, 50, 100);
                 },
                 0, 0},
        RuleCase{"HiddenAndHidingFromATargetCoveredOver340",
                 [](FireChoice& f, Scene& sc) {
                   FireRules::TargetEnemy(sc, 5);
                   sc.own->exposure = 0;
                   EnemyCover(sc, 341, 0);
                   static_cast<FireRules&>(f).Contact(sc, 50, 51);
                 },
                 0, 14},
        RuleCase{"HiddenAndHidingFromATargetCovered340",
                 [](FireChoice& f, Scene& sc) {
                   FireRules::TargetEnemy(sc, 5);
                   sc.own->exposure = 0;
                   EnemyCover(sc, 340, 0);
                   static_cast<FireRules&>(f).Contact(sc, 50, 51);
                 },
                 0, 0},
        RuleCase{"HiddenInTakeCoverWithAContactOf101",
                 [](FireChoice& f, Scene& sc) {
                   FireRules::TargetEnemy(sc, 6);
                   sc.own->exposure = 0;
                   static_cast<FireRules&>(f).Contact(sc, 50, 101);
                 },
                 0, 14},
        // c 100, p 256: w = 50; 96 / 32 x 50 = 150 > 120.
        RuleCase{"BadShotAtACoveredTarget",
                 [](FireChoice& f, Scene& sc) {
                   FireRules::TargetEnemy(sc, 14);
                   EnemyCover(sc, 100, 256);
                   static_cast<FireRules&>(f).Contact(sc, 50, 96);
                 },
                 0, 16},
        // 95 / 32 x 50 = 100.
        RuleCase{"ShotAtACoveredTargetSeenBetter",
                 [](FireChoice& f, Scene& sc) {
                   FireRules::TargetEnemy(sc, 14);
                   EnemyCover(sc, 100, 256);
                   static_cast<FireRules&>(f).Contact(sc, 50, 95);
                 },
                 0, 0},
        // Without protection w = min(c, 1) = 1: 3872 / 32 = 121.
        RuleCase{"BadShotThroughTheCoverFloor",
                 [](FireChoice& f, Scene& sc) {
                   FireRules::TargetEnemy(sc, 14);
                   EnemyCover(sc, 100, 0);
                   static_cast<FireRules&>(f).Contact(sc, 50, 3872);
                 },
                 0, 16},
        RuleCase{"AnAttackIgnoresTheBadShot",
                 [](FireChoice& f, Scene& sc) {
                   FireRules::TargetEnemy(sc, 17);
                   EnemyCover(sc, 100, 256);
                   static_cast<FireRules&>(f).Contact(sc, 50, 96);
                 },
                 0, 0},
        RuleCase{"AnAttackingTargetIsNoBadShot",
                 [](FireChoice& f, Scene& sc) {
                   FireRules::TargetEnemy(sc, 14);
                   EnemyCover(sc, 100, 256);
                   SetOrders(*sc.enemy, 17, sc.own->tile, 0, 0, 0);
                   static_cast<FireRules&>(f).Contact(sc, 50, 96);
                 },
                 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// The suppression draw: rand() % (suppression + 1) must be 0, drawn only when the soldier
// is not Good and an enemy stands within 10.
struct SuppressionCase {
  const char* name;
  u8 suppression;
  i16 nearEnemy;
  i32 seed;
  bool draws;
  bool allowed;
};
void PrintTo(const SuppressionCase& c, std::ostream* os) { *os << c.name; }

class SuppressionRule : public FireChoice,
                        public ::testing::WithParamInterface<SuppressionCase> {};

TEST_P(SuppressionRule, DrawsOnlyWhenItMatters) {
  const SuppressionCase& c = GetParam();
  Scene sc = Build();
  sc.firer->suppression = c.suppression;
  sc.firer->nearEnemyDistance = c.nearEnemy;
  Rand_SetSeed(c.seed);
  sc.firer->fireStatus = 0;
  EXPECT_EQ(SOL_CheckFireRules(sc.own, sc.firer, 0), c.allowed);
  EXPECT_EQ(sc.firer->fireStatus, c.allowed ? 0u : 13u);
  EXPECT_EQ(Rand_GetSeed() != c.seed, c.draws);
}

INSTANTIATE_TEST_SUITE_P(
    Draws, SuppressionRule,
    ::testing::Values(
        // Seed 1 draws 24836: 24836 % 3 = 2.
        SuppressionCase{"SuppressedWithAnEnemyAt10IsHeldBack", 2, 10, 1, true, false},
        // Seed 5 draws 30759: 30759 % 3 = 0.
        SuppressionCase{"SuppressedWithALuckyDraw", 2, 10, 5, true, true},
        SuppressionCase{"SuppressedWithTheNearestEnemyAt11", 2, 11, 1, false, true},
        SuppressionCase{"GoodWithAnEnemyAt5", 1, 5, 1, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Ammunition

TEST_F(FireChoice, RoundsCountReserveUnitsAndTheLoadedRounds) {
  Scene sc = Build();
  SoldierTarget& t = sc.firer->target;
  t.slot = 0;
  sc.firer->reserveAmmo[0][0] = 2;
  sc.rifle->flags |= 8;
  // 2 units of 10, the chambered round and 5 loaded.
  EXPECT_EQ(SOL_RoundsOfAmmoType(sc.rifle, sc.firer, &t, 0), 26);
  sc.firer->reserveAmmo[0][1] = 3;
  EXPECT_EQ(SOL_RoundsOfAmmoType(sc.rifle, sc.firer, &t, 1), 30);
  EXPECT_EQ(SOL_RoundsOfAmmoType(nullptr, sc.firer, &t, 0), 0);
  // The fixed items: 0 always has a round, 1 counts no loaded rounds.
  WeaponItem& fixed0 = ItemNo(0);
  fixed0.weaponType = kLongRifle;
  EXPECT_EQ(SOL_RoundsOfAmmoType(&fixed0, sc.firer, &t, 0), 1);
  WeaponItem& fixed1 = ItemNo(1);
  fixed1.weaponType = kLongRifle;
  fixed1.loadedAmmo = 0;
  fixed1.roundsLoaded = 5;
  EXPECT_EQ(SOL_RoundsOfAmmoType(&fixed1, sc.firer, &t, 0), 20);
}

TEST_F(FireChoice, RoundsOfAVehicleWeaponComeFromItsMount) {
  Scene sc = Build();
  WeaponItem& gun = ItemNo(12);
  gun.weaponType = kLongRifle;
  gun.vehicle = 0;
  gun.mount = 1;
  gun.mountSeat = 2;
  gun.loadedAmmo = 0;
  gun.roundsLoaded = 1;
  sc.ownVehicle->mountAmmo[1][2][0] = 3;
  sc.firer->reserveAmmo[0][0] = 9;
  EXPECT_EQ(SOL_RoundsOfAmmoType(&gun, sc.firer, &sc.firer->target, 0), 31);
}

struct AmmoUseCase {
  const char* name;
  u32 weapon;
  u8 slot;
  i16 units;      // reserve units of the slot's HE (AP for the rifle)
  i16 range;
  u8 atVehicle;
  i32 sinceStep;  // battle clock less the team's step time
  i32 seed;
  i8 use;
  u8 reason;
  i32 draws;
};
void PrintTo(const AmmoUseCase& c, std::ostream* os) { *os << c.name; }

class AmmoUse : public FireChoice, public ::testing::WithParamInterface<AmmoUseCase> {};

TEST_P(AmmoUse, SavesOrFires) {
  const AmmoUseCase& c = GetParam();
  Scene sc = Build();
  WeaponType& w = weaponTypes_[c.weapon];
  WeaponItem& item = c.slot == 0 ? *sc.rifle : Give(*sc.firer, c.slot, c.weapon);
  item.weaponType = c.weapon;
  item.loadedAmmo = -1;
  item.roundsLoaded = 0;
  const u8 a = c.weapon == kLongRifle ? 0 : 1;
  sc.firer->reserveAmmo[c.slot][a] = c.units;
  SoldierTarget t = sc.firer->target;
  t.slot = c.slot;
  t.ammo = a;
  t.range = c.range;
  t.targetVehicle = c.atVehicle ? 0 : 255;
  sc.own->stepTime = g_battleClock - c.sinceStep;
  Rand_SetSeed(c.seed);
  u8 reason = 0;
  const i8 use = SOL_CheckAmmoUse(sc.firer, &item, &w, &t, &reason);
  const i32 draws = DrawsSince(c.seed);
  EXPECT_EQ(use, c.use);
  EXPECT_EQ(reason, c.reason);
  EXPECT_EQ(draws, c.draws);
}

// The rifle fires 15 bursts a minute (10 rounds a unit, fire 10, load 20): 29 rounds or
// fewer leave m below 2. The grenades fire 30 a minute, so any handful leaves m = 0.
INSTANTIATE_TEST_SUITE_P(
    Rules, AmmoUse,
    ::testing::Values(
        AmmoUseCase{"NoRoundsLeft", kLongRifle, 0, 0, 100, 0, 100, 1, -1, 26, 0},
        AmmoUseCase{"PlentyOfRoundsFire", kLongRifle, 0, 3, 2000, 0, 100, 1, 1, 0, 0},
        AmmoUseCase{"FewRoundsJustAfterTheStepFire", kLongRifle, 0, 1, 2000, 0, 50, 1, 1, 0, 0},
        AmmoUseCase{"FewRoundsWithinTheSecondLimitFire", kLongRifle, 0, 1, 800, 0, 100, 1, 1, 0,
                    0},
        // Seed 1: dice 4 + 184 + 1 = 189, below attrE 256.
        AmmoUseCase{"FewRoundsFarOffSaveOnALowDice", kLongRifle, 0, 1, 2000, 0, 100, 1, 0, 23,
                    2},
        AmmoUseCase{"FewMortarRoundsSave", kMortar, 0, 4, 300, 0, 100, 1, 0, 23, 0},
        AmmoUseCase{"FiveMortarRoundsFire", kMortar, 0, 5, 300, 0, 100, 1, 1, 0, 0},
        // One charge: seed 1 draws 24836 % 5 = 1, not above 1.
        AmmoUseCase{"ChargesKeptWhenTheDrawIsNotAboveTheRounds", kGrenades, 3, 1, 10, 0, 100, 1,
                    1, 0, 1},
        // Seed 5 draws 30759 % 5 = 4, above 1.
        AmmoUseCase{"ChargesSavedWhenTheDrawExceedsTheRounds", kGrenades, 3, 1, 10, 0, 100, 5,
                    0, 23, 1},
        AmmoUseCase{"FourChargesNeverSaved", kGrenades, 3, 4, 10, 0, 100, 5, 1, 0, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// A weapon of flag bit 2 saves 4 times in 5 at anything but a vehicle.
struct SavingCase {
  const char* name;
  u8 atVehicle;
  i32 seed;
  i8 use;
  bool draws;
};
void PrintTo(const SavingCase& c, std::ostream* os) { *os << c.name; }

class FourInFive : public FireChoice, public ::testing::WithParamInterface<SavingCase> {};

TEST_P(FourInFive, SavesUnlessTheDrawIsFour) {
  const SavingCase& c = GetParam();
  Scene sc = Build();
  WeaponType& w = weaponTypes_[kLongRifle];
  w.flags = 4;
  sc.rifle->loadedAmmo = -1;
  sc.rifle->roundsLoaded = 0;
  sc.firer->reserveAmmo[0][0] = 1;
  SoldierTarget t = sc.firer->target;
  t.slot = 0;
  t.ammo = 0;
  t.range = 100;
  t.targetVehicle = c.atVehicle ? 0 : 255;
  Rand_SetSeed(c.seed);
  u8 reason = 0;
  EXPECT_EQ(SOL_CheckAmmoUse(sc.firer, sc.rifle, &w, &t, &reason), c.use);
  EXPECT_EQ(reason, c.use == 0 ? 23 : 0);
  EXPECT_EQ(Rand_GetSeed() != c.seed, c.draws);
}

INSTANTIATE_TEST_SUITE_P(
    Draws, FourInFive,
    ::testing::Values(SavingCase{"SeedOneDrawsOneAndSaves", 0, 1, 0, true},
                      SavingCase{"SeedFiveDrawsFourAndFires", 0, 5, 1, true},
                      // Seed 18 draws 12713: 12713 % 5 = 3.
                      SavingCase{"SeedEighteenDrawsThreeAndSaves", 0, 18, 0, true},
                      SavingCase{"AVehicleTargetDrawsNothing", 1, 1, 1, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FireChoice, AMortarTeamOutOfHeAndSmokeDropsTheMortarAndBecomesRifles) {
  Scene sc = Build();
  sc.own->teamKind = 12;
  sc.rifle->weaponType = kMortar;
  sc.rifle->loadedAmmo = -1;
  sc.rifle->roundsLoaded = 0;
  SoldierTarget t = sc.firer->target;
  t.slot = 0;
  t.range = 300;
  t.targetTile = sc.enemy->tile;
  u8 reason = 0;
  SOL_SelectAmmoForSlot(sc.own, sc.firer, sc.rifle, nullptr, &t, &reason);
  EXPECT_EQ(reason, 26);
  EXPECT_EQ(sc.firer->weaponSlots[0], -1);
  EXPECT_EQ(sc.rifle->groundTile, sc.firer->tile);
  EXPECT_EQ(sc.own->teamKind, 7u);
  EXPECT_NE(g_simHooks.find("hook INT_ChangeTeamKind 0:0 7"), std::string::npos);
}

TEST_F(FireChoice, AMortarTeamWithSmokeLeftKeepsItsMortar) {
  Scene sc = Build();
  sc.own->teamKind = 12;
  sc.rifle->weaponType = kMortar;
  sc.rifle->loadedAmmo = -1;
  sc.rifle->roundsLoaded = 0;
  sc.firer->reserveAmmo[0][3] = 1;
  SoldierTarget t = sc.firer->target;
  t.slot = 0;
  t.range = 300;
  t.targetTile = sc.enemy->tile;
  u8 reason = 0;
  SOL_SelectAmmoForSlot(sc.own, sc.firer, sc.rifle, nullptr, &t, &reason);
  EXPECT_EQ(reason, 26);
  EXPECT_EQ(sc.firer->weaponSlots[0], sc.rifle->index);
  EXPECT_EQ(sc.own->teamKind, 12u);
}

// HT at a soldier counts only where a wall or building gives it something to burst on.
struct OpenGroundCase {
  const char* name;
  bool wallOnTheTile;
  u8 reason;
  u8 ammo;
};
void PrintTo(const OpenGroundCase& c, std::ostream* os) { *os << c.name; }

class OpenGround : public FireChoice, public ::testing::WithParamInterface<OpenGroundCase> {};

TEST_P(OpenGround, HtRoundsNeedSomethingToHit) {
  const OpenGroundCase& c = GetParam();
  Scene sc = Build();
  ElementType wall{};
  wall.flags = 4;
  elements_.push_back(wall);
  g_elementTypes = elements_.data();
  g_elementTypeCount = static_cast<i16>(elements_.size());
  if (c.wallOnTheTile) SetElement(sc.foe->tile, 15, static_cast<i16>(elements_.size() - 1));
  SetOrders(*sc.own, 17, sc.own->tile, 0, 0, 1);
  weaponTypes_[kAntiTank].weaponClass = 1;
  sc.rifle->weaponType = kAntiTank;
  sc.rifle->loadedAmmo = -1;
  sc.rifle->roundsLoaded = 0;
  sc.firer->reserveAmmo[0][2] = 2;
  SoldierTarget t = sc.firer->target;
  t.slot = 0;
  t.targetTeam = 0;
  t.targetPlayer = 1;
  t.targetSoldier = 0;
  t.targetTile = sc.foe->tile;
  t.targetSubElement = sc.foe->subElement;
  SOL_MeasureTarget(sc.firer, &t);
  u8 reason = 99;
  SOL_ChooseBestAmmo(sc.own, sc.firer, &t, &reason);
  EXPECT_EQ(reason, c.reason);
  EXPECT_EQ(t.ammo, c.ammo);
  EXPECT_EQ(t.targetTile == 0xFFFFFFFFu, c.reason != 0);
}

INSTANTIATE_TEST_SUITE_P(
    Tiles, OpenGround,
    ::testing::Values(OpenGroundCase{"OpenGroundIsWorthNothing", false, 21, 2},
                      OpenGroundCase{"AWallOnTheTileGivesItsValue", true, 0, 2}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// The member pick

TEST_F(FireChoice, AMemberIsPickedByTheRunningTotalOfWeights) {
  // The firer at (0, 0), the members in the far corner: more than 100 away, so the
  // weights are 512 less cover: 256 and 512, sum 768.
  Scene sc = Build();
  Place(*sc.firer, 0, 0);
  Place(*sc.foe, 46, 44);
  for (i32& c : sc.foe->cover) c = 256;
  Soldier& second = AddMember(*sc.enemy, 1, 1, 44, 46);
  second.exposure = 1;
  struct Pick {
    i32 seed;
    i16 member;
  };
  // Seed 0 draws 1: 1 % 768 = 1 < 256, the first. Seed 1 draws 24836: 24836 % 768 = 260.
  for (const Pick& p : {Pick{0, 0}, Pick{1, 1}}) {
    SoldierTarget t = sc.firer->target;
    t.targetTeam = 0;
    t.targetPlayer = 1;
    t.targetSoldier = 0xFFFF;
    Rand_SetSeed(p.seed);
    ASSERT_TRUE(SOL_PickTargetMember(sc.firer, &t)) << "seed " << p.seed;
    EXPECT_EQ(t.targetSoldier, p.member) << "seed " << p.seed;
    EXPECT_EQ(t.targetTile, SoldierNo(p.member, 1).tile) << "seed " << p.seed;
  }
}

TEST_F(FireChoice, ADrawEqualToTheFirstWeightPassesToTheNextMember) {
  // Weights 1 (cover 511) and 512: seed 0 draws 1, 1 % 513 = 1, and the first running
  // total 1 does not exceed it.
  Scene sc = Build();
  Place(*sc.firer, 0, 0);
  Place(*sc.foe, 46, 44);
  for (i32& c : sc.foe->cover) c = 511;
  Soldier& second = AddMember(*sc.enemy, 1, 1, 44, 46);
  second.exposure = 1;
  SoldierTarget t = sc.firer->target;
  t.targetTeam = 0;
  t.targetPlayer = 1;
  Rand_SetSeed(0);
  ASSERT_TRUE(SOL_PickTargetMember(sc.firer, &t));
  EXPECT_EQ(t.targetSoldier, 1);
}

TEST_F(FireChoice, AWallBetweenLeavesNoLineAndTheAttackAsksAgain) {
  // A wall across the line: no member can be seen, the team that does not see its
  // attack's target stops to defend, asks for a new decision, and the fallback area fire
  // at the team's place has no line either: "No LOS", blind.
  Scene sc = Build();
  ElementType wall{};
  wall.flags = 1;
  wall.height = 40;
  elements_.push_back(wall);
  g_elementTypes = elements_.data();
  g_elementTypeCount = static_cast<i16>(elements_.size());
  for (u32 row = 0; row < 3; ++row)
    for (u8 e = 0; e < 16; ++e) SetElement(TileAt(5, static_cast<i32>(row)), e, 3);
  SetOrders(*sc.own, 17, sc.own->tile, 0, 0, 1);
  SoldierTarget t = sc.firer->target;
  t.slot = 0;
  Rand_SetSeed(1);
  EXPECT_EQ(SOL_FindTargetForWeapon(sc.own, sc.firer, &t), 8);
  EXPECT_EQ(t.blind, 1);
  EXPECT_EQ(t.targetTeam, 0xFFFF);
  EXPECT_EQ(sc.own->runOrder.kind, 12u);
  EXPECT_EQ(sc.own->stepTime, g_battleClock);
  EXPECT_NE(sc.own->stressWord & (1u << 23), 0u);
  EXPECT_NE(g_simHooks.find("hook INT_CheckGoalAttack 0:0"), std::string::npos);
}

TEST_F(FireChoice, APickedMemberAlwaysWeighsSomething) {
  // Member 0 is fully covered (weight 0 and no nearness bonus), member 1 hidden, member 2
  // the only one with a weight: whatever the draw, he is the pick.
  Scene sc = Build();
  for (i32& c : sc.foe->cover) c = 512;
  Soldier& hidden = AddMember(*sc.enemy, 1, 1, 36, 8);
  hidden.exposure = 0;
  Soldier& open = AddMember(*sc.enemy, 2, 2, 40, 8);
  open.exposure = 1;
  for (i32 seed : {0, 1, 5, 7, 12345}) {
    SoldierTarget t = sc.firer->target;
    t.targetTeam = 0;
    t.targetPlayer = 1;
    Rand_SetSeed(seed);
    ASSERT_TRUE(SOL_PickTargetMember(sc.firer, &t)) << "seed " << seed;
    EXPECT_EQ(t.targetSoldier, 2) << "seed " << seed;
  }
}

TEST_F(FireChoice, NoMemberWithWeightMeansNoPickAndNoDraw) {
  Scene sc = Build();
  for (i32& c : sc.foe->cover) c = 512;
  SoldierTarget t = sc.firer->target;
  t.targetTeam = 0;
  t.targetPlayer = 1;
  Rand_SetSeed(1);
  EXPECT_FALSE(SOL_PickTargetMember(sc.firer, &t));
  EXPECT_EQ(Rand_GetSeed(), 1);
}

// ---------------------------------------------------------------------------
// Stored targets outside the tables

TEST_F(FireChoice, AStoredTargetOfPlayer12IsNoTarget) {
  // An Attack at a place whose stored target names player 12 fires at the place.
  Scene sc = Build();
  const u32 place = TileAt(9, 9);
  SetOrders(*sc.own, 17, place, 5, 0, 12);
  SoldierTarget t = sc.firer->target;
  t.slot = 0;
  EXPECT_EQ(SOL_FindTargetForWeapon(sc.own, sc.firer, &t), 5);
  EXPECT_EQ(t.targetTeam, 0xFFFF);
  EXPECT_EQ(t.targetTile, place);
}

TEST_F(FireChoice, AStoredTargetAtTheTeamCountIsNoTarget) {
  // Player 1 has one team: slot 1 is beyond its team count, however real it looks.
  Scene sc = Build();
  Team& ghost = TeamNo(1, 1);
  EmptyTeam(ghost, 1, 1);
  ghost.teamType = 0;
  ghost.teamKind = 7;
  ghost.status = 0;
  ghost.tile = TileAt(8, 8);
  ASSERT_EQ(g_teamCount[1], 1);
  const u32 place = TileAt(9, 9);
  SetOrders(*sc.own, 17, place, 5, 1, 1);
  SoldierTarget t = sc.firer->target;
  t.slot = 0;
  EXPECT_EQ(SOL_FindTargetForWeapon(sc.own, sc.firer, &t), 5);
  EXPECT_EQ(t.targetTeam, 0xFFFF);
  EXPECT_EQ(t.targetTile, place);
  // The fire rules likewise see no target team and fire at the activity's place.
  sc.own->currentActivity.kind = 12;
  sc.firer->fireStatus = 0;
  EXPECT_FALSE(SOL_CheckFireRules(sc.own, sc.firer, 0));
  EXPECT_EQ(sc.firer->fireStatus, 10u);
}

// ---------------------------------------------------------------------------
// The fire stage: what a soldier's turn chooses

struct StageCase {
  const char* name;
  void (*arrange)(FireChoice&, Scene&);
  i32 status;  // -1: not checked (a shot found goes on to the weapon handling)
  u8 slot;
  i32 ammo;   // -1: not checked
  i32 range;  // -1: not checked
  i32 fireMode;
  i32 aimedAt;  // the target soldier (slot 4) or vehicle (slot 3); -1: not checked
};
void PrintTo(const StageCase& c, std::ostream* os) { *os << c.name; }

class FireStage : public FireChoice, public ::testing::WithParamInterface<StageCase> {
 public:
  // Exposed for the case table.
  using FireChoice::AddMember;
  using FireChoice::Ally;
  using FireChoice::AllyTeam;
  using FireChoice::Give;
  using FireChoice::Place;
};

TEST_P(FireStage, Chooses) {
  const StageCase& c = GetParam();
  Scene sc = Build();
  c.arrange(*this, sc);
  Rand_SetSeed(1);
  SOL_ChooseFireAction(sc.firer);
  if (c.status >= 0) {
    EXPECT_EQ(sc.firer->fireStatus, static_cast<u32>(c.status));
  }
  EXPECT_EQ(sc.firer->target.slot, c.slot);
  if (c.ammo >= 0) {
    EXPECT_EQ(sc.firer->target.ammo, c.ammo);
  }
  if (c.range >= 0) {
    EXPECT_EQ(sc.firer->target.range, c.range);
  }
  if (c.fireMode >= 0) {
    EXPECT_EQ(sc.firer->target.fireMode, static_cast<u32>(c.fireMode));
  }
  if (c.aimedAt >= 0 && c.slot == 4) {
    EXPECT_EQ(sc.firer->target.targetSoldier, c.aimedAt);
    EXPECT_EQ(sc.firer->target.targetPlayer, 1);
  }
  if (c.aimedAt >= 0 && c.slot == 3) {
    EXPECT_EQ(sc.firer->target.targetVehicle, c.aimedAt);
    EXPECT_EQ(sc.firer->target.targetPlayer, 1);
  }
}

// An Attack order at the tile of element (x, y), with no stored target: area fire.
void AttackPlace(Scene& sc, i32 x, i32 y) {
  SetOrders(*sc.own, 17, TileAt(x / 4, y / 4), static_cast<u8>((y % 4) * 4 + x % 4));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FireStage,
    ::testing::Values(
        StageCase{"NoWeaponIsNoWeaponAndNoSlot",
                  [](FireChoice&, Scene& sc) { sc.firer->weaponSlots[0] = -1; }, 19, 255, -1, -1,
                  -1, -1},
        StageCase{"RunningWithARifleThatCannotFireOnTheMove",
                  [](FireChoice&, Scene& sc) { sc.firer->legAction.code = SOL_ACT_MOVE_FAST; },
                  17, 0, -1, -1, -1, -1},
        // Slot 1's rifle fires on the move, but slot 0 faces away first and stops the scan.
        StageCase{"MovingAndFacingAwayStopsTheScan",
                  [](FireChoice& f, Scene& sc) {
                    sc.firer->legAction.code = SOL_ACT_MOVE_AVG;
                    sc.rifle->weaponType = kMovingRifle;
                    WeaponItem& second =
                        static_cast<FireStage&>(f).Give(*sc.firer, 1, kMovingRifle);
                    second.flags = 16;
                    second.loadedAmmo = 0;
                    second.roundsLoaded = 5;
                    // A broken item in a slot the scan never reaches leaves no reason.
                    static_cast<FireStage&>(f).Give(*sc.firer, 2, kMovingRifle).flags = 2;
                    sc.firer->facing = 0;
                    SetOrders(*sc.own, 17, sc.own->tile, 0, 0, 1);
                  },
                  17, 0, -1, -1, -1, -1},
        // Seed 1's first draw 24836 & 1 = 0: AP.
        StageCase{"AnEnemyWithinFiveAndTheRifleUnloadedIsHandToHand",
                  [](FireChoice& f, Scene& sc) {
                    sc.rifle->loadedAmmo = -1;
                    sc.rifle->roundsLoaded = 0;
                    sc.firer->weaponSlots[1] = sc.rifle->index;
                    sc.firer->weaponSlots[0] = -1;
                    sc.firer->inContact = 1;
                    sc.firer->nearEnemyDistance = 5;
                    sc.firer->nearEnemySoldier = 0;
                    sc.firer->nearEnemyPlayer = 1;
                    static_cast<FireStage&>(f).Place(*sc.foe, 6, 4);
                  },
                  -1, 4, 0, 2, 0, 0},
        StageCase{"AnEnemyVehicleWithinEightAndHeChargesOnly",
                  [](FireChoice&, Scene& sc) {
                    sc.firer->inContact = 1;
                    sc.firer->nearEnemyDistance = 8;
                    sc.firer->nearEnemyVehicle = 0;
                    sc.firer->nearEnemyVehiclePlayer = 1;
                    sc.firer->reserveAmmo[3][1] = 2;
                    Vehicle& v = *sc.enemyVehicle;
                    v.player = 1;
                    v.tile = sc.firer->tile;
                    v.subElement = 3;
                  },
                  -1, 3, 1, 8, 0, 0},
        StageCase{"AnEnemyVehicleWithinEightAndSpChargesThrowsThemIndirectly",
                  [](FireChoice&, Scene& sc) {
                    sc.firer->inContact = 1;
                    sc.firer->nearEnemyDistance = 8;
                    sc.firer->nearEnemyVehicle = 0;
                    sc.firer->nearEnemyVehiclePlayer = 1;
                    sc.firer->reserveAmmo[3][1] = 2;
                    sc.firer->reserveAmmo[3][4] = 1;
                    Vehicle& v = *sc.enemyVehicle;
                    v.player = 1;
                    v.tile = sc.firer->tile;
                    v.subElement = 3;
                  },
                  -1, 3, 4, 8, 1, 0},
        StageCase{"AreaFireWhereAComradeStands",
                  [](FireChoice& f, Scene& sc) {
                    AttackPlace(sc, 40, 40);
                    // Loaded: refused, the weapon then has nothing to be worked on.
                    sc.rifle->flags = 16 | 8;
                    Soldier& mate = static_cast<FireStage&>(f).AddMember(*sc.own, 1, 1, 41, 41);
                    mate.stance = 2;
                  },
                  9, 0, -1, -1, -1, -1},
        StageCase{"AreaFireWhereAnAllyOfAnotherPlayerStands",
                  [](FireChoice& f, Scene& sc) {
                    AttackPlace(sc, 40, 40);
                    sc.rifle->flags = 16 | 8;
                    static_cast<FireStage&>(f).Ally(41, 41);
                    static_cast<FireStage&>(f).AllyTeam().tile = TileAt(0, 11);
                  },
                  9, 0, -1, -1, -1, -1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FireChoice, AreaFireWhereOnlyAnEnemyStandsIsChosen) {
  // The counterpart of the comrade on the target tile: the enemy's soldier there is fair
  // game, and the place is kept for the shot.
  Scene sc = Build();
  AttackPlace(sc, 40, 40);
  Place(*sc.foe, 41, 41);
  Rand_SetSeed(1);
  ASSERT_TRUE(SOL_ChooseTargetAndWeapon(sc.own, sc.firer, 0));
  EXPECT_EQ(sc.firer->fireStatus, 5u);
  EXPECT_EQ(sc.firer->target.targetTile, TileAt(10, 10));
  EXPECT_EQ(sc.firer->target.slot, 0);
}

// Two equal rifles at one place: slot 0 wins outright (v 78 > 0, no draw); slot 1 only
// when rand() % (78 / 4 + 1) + 78 exceeds 78. Each slot's rounds draw twice for the hit
// chance, so the tie-break is the fifth draw: 25104 % 20 = 4 from seed 1, 14560 % 20 = 0
// from seed 11.
struct TieCase {
  const char* name;
  i32 seed;
  u8 slot;
};
void PrintTo(const TieCase& c, std::ostream* os) { *os << c.name; }

class TieBreak : public FireChoice, public ::testing::WithParamInterface<TieCase> {};

TEST_P(TieBreak, TheLaterSlotNeedsAPositiveDraw) {
  const TieCase& c = GetParam();
  Scene sc = Build();
  AttackPlace(sc, 40, 40);
  WeaponItem& second = Give(*sc.firer, 1, kLongRifle);
  second.flags = 16;
  second.loadedAmmo = 0;
  second.roundsLoaded = 5;
  Rand_SetSeed(c.seed);
  ASSERT_TRUE(SOL_ChooseTargetAndWeapon(sc.own, sc.firer, 0));
  EXPECT_EQ(sc.firer->target.slot, c.slot);
  EXPECT_EQ(sc.firer->fireStatus, 5u);
  EXPECT_EQ(DrawsSince(c.seed), 5);
}

INSTANTIATE_TEST_SUITE_P(Draws, TieBreak,
                         ::testing::Values(TieCase{"DrawOfFourGivesTheLaterSlot", 1, 1},
                                           TieCase{"DrawOfZeroKeepsTheFirstSlot", 11, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FireChoice, MovingAndFacingTheTargetFires) {
  // The counterpart of the scan stopped by the facing: facing east toward the enemy.
  Scene sc = Build();
  sc.firer->legAction.code = SOL_ACT_MOVE_AVG;
  sc.rifle->weaponType = kMovingRifle;
  SetOrders(*sc.own, 17, sc.own->tile, 0, 0, 1);
  Rand_SetSeed(1);
  ASSERT_TRUE(SOL_ChooseTargetAndWeapon(sc.own, sc.firer, 1));
  EXPECT_EQ(sc.firer->fireStatus, 4u);
  EXPECT_EQ(sc.firer->target.targetSoldier, 0);
  EXPECT_EQ(sc.firer->target.targetPlayer, 1);
}

TEST_F(FireChoice, ALoadedRifleInReachKeepsTheSoldierOutOfHandToHand) {
  Scene sc = Build();
  sc.firer->weaponSlots[1] = sc.rifle->index;
  sc.firer->weaponSlots[0] = -1;
  sc.firer->inContact = 1;
  sc.firer->nearEnemyDistance = 5;
  sc.firer->nearEnemySoldier = 0;
  sc.firer->nearEnemyPlayer = 1;
  EXPECT_FALSE(SOL_ChooseNearTarget(sc.own, sc.firer));
  sc.rifle->roundsLoaded = 0;
  EXPECT_TRUE(SOL_ChooseNearTarget(sc.own, sc.firer));
  EXPECT_EQ(sc.firer->target.slot, 4);
}

// The friendly-fire guard of the fire stage: a bursting or distant shot is held back when
// any active team of the firer's side, of whichever player, stands within 10 of the place.
TEST_F(FireChoice, AShotNearAnAlliedTeamIsHeldBack) {
  Scene sc = Build();
  AttackPlace(sc, 40, 40);
  Ally(20, 40);  // its soldier well away from the target tile
  Team& ally = AllyTeam();
  ally.tile = TileAt(9, 10);  // 8 from the place
  ally.subElement = 5;
  Rand_SetSeed(1);
  EXPECT_FALSE(SOL_ChooseFireAction(sc.firer));
  EXPECT_EQ(sc.firer->fireStatus, 9u);
  EXPECT_EQ(sc.firer->target.targetTile, 0xFFFFFFFFu);
}

TEST_F(FireChoice, AShotNearAnEnemyTeamIsNotHeldBack) {
  Scene sc = Build();
  AttackPlace(sc, 40, 40);
  sc.enemy->tile = TileAt(9, 10);
  sc.enemy->subElement = 5;
  Rand_SetSeed(1);
  SOL_ChooseFireAction(sc.firer);
  EXPECT_NE(sc.firer->fireStatus, 9u);
  EXPECT_EQ(sc.firer->target.targetTile, TileAt(10, 10));
}


// A gun crew's member who neither holds the gun nor is its second key member shows
// "Assisting" whatever he found, unless he hides.
TEST_F(FireChoice, AGunCrewHelperShowsAssisting) {
  Scene sc = Build();
  sc.own->teamKind = 14;
  sc.own->vehicle = 0;
  sc.ownVehicle->crewTeam = 0;
  sc.firer->weaponSlots[0] = -1;
  EXPECT_FALSE(SOL_ChooseFireAction(sc.firer));
  EXPECT_EQ(sc.firer->fireStatus, 3u);
  // The gun's holder keeps his own reason.
  sc.own->weaponHolder = static_cast<u16>(sc.firer->index);
  SOL_ChooseFireAction(sc.firer);
  EXPECT_EQ(sc.firer->fireStatus, 19u);
}


// The line of fire at a vehicle takes the vehicle type's size as the target's height
// class: the trace leaves out the zone next to a large vehicle, so a wall close in front
// of it hides a small one only.
TEST_F(FireChoice, TheLineOfFireAtAVehicleTakesItsSize) {
  Scene sc = Build();
  ElementType wall{};
  wall.flags = 1;
  wall.height = 40;
  elements_.push_back(wall);
  g_elementTypes = elements_.data();
  g_elementTypeCount = static_cast<i16>(elements_.size());
  for (u8 e = 0; e < 16; ++e) SetElement(TileAt(8, 1), e, 3);
  Vehicle& v = *sc.enemyVehicle;
  v.tile = TileAt(9, 1);
  v.subElement = 0;
  SoldierTarget t = sc.firer->target;
  t.targetVehicle = 0;
  t.targetPlayer = 1;
  t.targetTeam = 0xFFFF;
  vehicleTypes_[0].size = 0;
  EXPECT_FALSE(SOL_CheckLineOfFire(sc.own, sc.firer, &t, v.tile, v.subElement, 2, 0));
  vehicleTypes_[0].size = 3;
  EXPECT_TRUE(SOL_CheckLineOfFire(sc.own, sc.firer, &t, v.tile, v.subElement, 2, 0));
}

}  // namespace
