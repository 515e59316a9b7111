// What a team sees and what its fire does. The weapon is the rifle of the weapon tests
// (brackets 20/40/80/160, values 100/90/60/40, base value 400); expected values were
// worked out by hand from the sight, fire-effect and weapon rules.
#include "sim/team_world.h"

#include "core/int_helpers.h"
#include "core/traits.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <vector>

namespace {

using crew_fire_test::UnitWorld;

enum : i16 { kOpen = 0, kOpaque = 1 };
enum : u32 { kRifle = 0, kMortar = 1, kGun = 2, kAntiTank = 3, kMachineGun = 4 };

WeaponType Rifle() {
  WeaponType w{};
  w.weaponClass = 1;
  w.burst = 1;
  w.roundsPerUnit = 10;
  for (i32& k : w.ammoKind) k = -1;
  w.ammoKind[0] = 0;
  w.baseValue[0] = 400;
  const i16 ends[4] = {20, 40, 80, 160};
  const i32 values[4] = {100, 90, 60, 40};
  for (i32 b = 0; b < 4; ++b) {
    w.bracketEnd[b][0] = ends[b];
    w.bracketValue[b][0] = values[b];
  }
  return w;
}

// A single row of ten tiles, open ground at height 0; whole tiles can be made walls.
class FireWorld : public ::testing::Test {
 protected:
  FireWorld() {
    elements_.assign(2, ElementType{});
    elements_[kOpaque].flags = 1;
    elements_[kOpaque].height = 30;
    savedElements_ = g_elementTypes;
    savedElementCount_ = g_elementTypeCount;
    g_elementTypes = elements_.data();
    g_elementTypeCount = 2;
    savedTiles_ = g_mapTiles;
    savedWidth_ = g_mapWidth;
    savedHeight_ = g_mapHeight;
    savedTileCount_ = g_mapTileCount;
    tiles_.assign(10, MapTile{});
    g_mapTiles = tiles_.data();
    g_mapWidth = 10;
    g_mapHeight = 1;
    g_mapTileCount = 10;

    WeaponType mortar = Rifle();
    mortar.weaponClass = 8;
    mortar.ammoKind[0] = -1;
    mortar.ammoKind[1] = 1;  // HE, fired indirectly
    mortar.baseValue[1] = 400;
    mortar.maxRange[1] = 300;
    mortar.ammoKind[3] = 1;
    mortar.maxRange[3] = 250;
    for (i32 b = 0; b < 4; ++b) {
      mortar.bracketEnd[b][1] = mortar.bracketEnd[b][0];
      mortar.bracketValue[b][1] = mortar.bracketValue[b][0];
      mortar.bracketEnd[b][3] = mortar.bracketEnd[b][0];
    }
    WeaponType gun = Rifle();
    gun.weaponClass = 9;
    gun.ammoKind[4] = 0;
    gun.bracketEnd[3][4] = 400;
    gun.flags = 0x40;
    WeaponType antiTank = Rifle();
    antiTank.weaponClass = 4;
    antiTank.ammoKind[0] = -1;
    antiTank.ammoKind[2] = 0;
    antiTank.bracketEnd[3][2] = 90;
    WeaponType mg = Rifle();
    mg.weaponClass = 7;
    mg.bracketEnd[3][0] = 300;
    world.SetWeaponTypes({Rifle(), mortar, gun, antiTank, mg});
  }
  ~FireWorld() override {
    g_elementTypes = savedElements_;
    g_elementTypeCount = savedElementCount_;
    g_mapTiles = savedTiles_;
    g_mapWidth = savedWidth_;
    g_mapHeight = savedHeight_;
    g_mapTileCount = savedTileCount_;
  }

  void Wall(i32 tile) {
    for (i16& id : tiles_[tile].elementIds) id = kOpaque;
  }
  void WallElement(i32 tile, i32 element) { tiles_[tile].elementIds[element] = kOpaque; }
  // A standing rifleman at element 5 of the tile, with rounds.
  Soldier& Rifleman(Team& team, i32 k, i32 soldier, u32 tile, i32 item) {
    Soldier& s = world.AddMember(team, k, soldier, 7);
    s.tile = tile;
    s.subElement = 5;
    s.stance = 2;
    s.attrE = 340;
    s.suppression = 1;
    world.Give(s, 0, item, kRifle);
    s.reserveAmmo[0][0] = 5;
    return s;
  }

  UnitWorld world;
  Team& team = world.team(0, 0);
  Team& enemy = world.team(1, 0);

 private:
  std::vector<ElementType> elements_;
  std::vector<MapTile> tiles_;
  ElementType* savedElements_ = nullptr;
  i16 savedElementCount_ = 0;
  MapTile* savedTiles_ = nullptr;
  i32 savedWidth_ = 0, savedHeight_ = 0, savedTileCount_ = 0;
};

// ---------------------------------------------------------------------------
// Sight

class TeamSight : public FireWorld {
 protected:
  TeamSight() {
    team.teamKind = 7;
    team.tile = 0;
    team.subElement = 5;
    team.posture = 2;
    Wall(3);
  }
  bool Look(u8 useMembers, u8 keyOnly) {
    farTile = reachTile = 0xEEEE;
    return TAI_CheckLineOfSight(&team, nullptr, nullptr, useMembers, keyOnly, 9, 5, &reachTile,
                                &reachSub, &farTile, &farSub, tiles, &hindrance);
  }
  u32 reachTile = 0, farTile = 0, hindrance = 0;
  u8 reachSub = 0, farSub = 0;
  u32 tiles[127] = {};
};

TEST_F(TeamSight, NoTargetAndNoPlaceSeesNothing) {
  EXPECT_FALSE(TAI_CheckLineOfSight(&team, nullptr, nullptr, 1, 0, 0xFFFFFFFF, 255, nullptr,
                                    nullptr, nullptr, nullptr, nullptr, nullptr));
}

struct FilterCase {
  const char* name;
  u8 keyOnly;
  bool holder;       // the blocked man at tile 0 holds the team weapon
  bool second;       // the team has its second key member
  bool fourth;
  i16 memberCount;
  bool sees;
};

void PrintTo(const FilterCase& c, std::ostream* os) { *os << c.name; }

class KeyMemberSight : public TeamSight, public ::testing::WithParamInterface<FilterCase> {};

// The weapon holder stands behind the wall at tile 3; the other man (tile 5) sees the place
// at tile 9.
TEST_P(KeyMemberSight, OnlyTheKeyMembersLook) {
  const FilterCase& c = GetParam();
  Soldier& holder = Rifleman(team, 0, 0, 0, 10);
  Soldier& other = Rifleman(team, 1, 1, 5, 11);
  if (c.holder) team.weaponHolder = static_cast<u16>(holder.index);
  if (c.second) team.assistant = other.index;
  if (c.fourth) team.fourthMember = static_cast<u16>(other.index);
  team.memberCount = c.memberCount;
  EXPECT_EQ(Look(1, c.keyOnly), c.sees);
  if (!c.sees) {
    EXPECT_EQ(farTile, 3u);  // where the holder's line stops
    EXPECT_EQ(reachTile, 3u);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Filter, KeyMemberSight,
    ::testing::Values(FilterCase{"everyone looks", 0, true, true, true, 2, true},
                      FilterCase{"two men, both key members", 1, true, true, true, 2, false},
                      FilterCase{"no weapon holder", 1, false, true, true, 2, true},
                      FilterCase{"five men", 1, true, true, true, 5, true},
                      FilterCase{"no second key member of three", 1, true, false, true, 3, true},
                      FilterCase{"no second key member of two", 1, true, false, true, 2, false},
                      FilterCase{"no fourth key member of four", 1, true, true, false, 4, true},
                      FilterCase{"no fourth key member of three", 1, true, true, false, 3, false}));

TEST_F(TeamSight, FarthestLineIsKept) {
  Wall(7);
  // Slot 0 at tile 5 stops at the wall of tile 7; slot 1 at tile 0 stops at tile 3.
  Rifleman(team, 0, 0, 5, 10);
  Rifleman(team, 1, 1, 0, 11);
  EXPECT_FALSE(Look(1, 0));
  EXPECT_EQ(farTile, 7u);
  EXPECT_EQ(reachTile, 7u);
}

TEST_F(TeamSight, FullSightEndsTheSearch) {
  // Slot 0 at tile 5 sees the place; the blocked man of slot 1 is not traced, so the
  // sample tiles are those of the first line (5, 6, 7, 8, 9).
  Rifleman(team, 0, 0, 5, 10);
  Rifleman(team, 1, 1, 0, 11);
  EXPECT_TRUE(Look(1, 0));
  EXPECT_EQ(farTile, 9u);
  EXPECT_EQ(reachTile, 9u);
  EXPECT_EQ(reachSub, 5);
  EXPECT_EQ(tiles[0], 5u);
}

TEST_F(TeamSight, WithoutMembersTheTeamLooksFromItsPosition) {
  Rifleman(team, 0, 0, 5, 10);
  // The team's own position is tile 0, behind the wall.
  EXPECT_FALSE(Look(0, 0));
  EXPECT_EQ(farTile, 3u);
  // A mounted team always looks from its position.
  VehicleType halftrack{};
  halftrack.size = 1;
  world.SetVehicleTypes({halftrack});
  team.teamKind = 1;
  team.vehicle = 0;
  EXPECT_FALSE(Look(1, 0));
}

TEST_F(TeamSight, EachMemberOfAFootTargetIsLookedAt) {
  Rifleman(team, 0, 0, 0, 10);
  enemy.teamKind = 7;
  Soldier& hidden = Rifleman(enemy, 0, 0, 6, 20);   // behind the wall
  Soldier& seen = Rifleman(enemy, 1, 1, 2, 21);     // before it
  u32 reach = 0, far = 0;
  u8 reachS = 0, farS = 0;
  EXPECT_TRUE(TAI_CheckLineOfSight(&team, &enemy, nullptr, 1, 0, 0xFFFFFFFF, 255, &reach, &reachS,
                                   &far, &farS, nullptr, nullptr));
  EXPECT_EQ(far, 2u);
  // Asked about one man only: the hidden one.
  EXPECT_FALSE(TAI_CheckLineOfSight(&team, &enemy, &hidden, 1, 0, 0xFFFFFFFF, 255, &reach,
                                    &reachS, &far, &farS, nullptr, nullptr));
  (void)seen;
}

TEST_F(TeamSight, TeamsPositionsOnlyWhenMembersAreNotAsked) {
  Rifleman(team, 0, 0, 1, 10);
  // The target team stands at tile 2, before the wall; its men are behind it.
  enemy.teamKind = 7;
  enemy.tile = 2;
  enemy.subElement = 5;
  enemy.posture = 2;
  Rifleman(enemy, 0, 0, 6, 20);
  Rifleman(enemy, 1, 1, 8, 21);
  EXPECT_FALSE(TAI_CheckLineOfSight(&team, &enemy, nullptr, 1, 0, 0xFFFFFFFF, 255, nullptr,
                                    nullptr, nullptr, nullptr, nullptr, nullptr));
  EXPECT_TRUE(TAI_CheckLineOfSight(&team, &enemy, nullptr, 0, 0, 0xFFFFFFFF, 255, nullptr,
                                   nullptr, nullptr, nullptr, nullptr, nullptr));
}

// ---------------------------------------------------------------------------
// Armour mode

TEST_F(FireWorld, ArmourModeOfTheTarget) {
  VehicleType tank{};
  tank.vehicleClass = 1;
  tank.mountCount = 2;
  tank.mount1Values[5 * 3 + 1] = 30;  // turret top, armour kind 1
  VehicleType hullTopOnly = tank;
  hullTopOnly.mount1Values[5 * 3 + 1] = 0;
  hullTopOnly.mount0Values[5 * 3 + 1] = 30;
  VehicleType carrier{};
  carrier.vehicleClass = 2;
  carrier.mountCount = 1;
  carrier.mount0Values[5 * 3 + 1] = 30;
  world.SetVehicleTypes({tank, hullTopOnly, carrier});
  struct Case {
    const char* name;
    u32 shooterKind;
    u32 targetKind;
    u8 targetVehicle;
    i8 vehicleType;
    u32 expected;
  };
  const Case cases[] = {
      {"foot target", 7, 7, 255, 0, 0},
      {"vehicle kind without a vehicle", 7, 22, 255, 0, 0},
      {"foot team owning a vehicle", 7, 7, 0, 0, 0},
      {"tank with a top", 7, 22, 0, 0, 1},
      {"gun crew's gun with a top", 7, 13, 0, 0, 1},
      {"only the hull has a top", 7, 22, 0, 1, 0},
      {"only the hull has a top, anti-tank team", 5, 22, 0, 1, 1},
      {"carrier of another class, rifles", 7, 2, 0, 2, 0},
      {"carrier of another class, anti-tank team", 5, 2, 0, 2, 1},
  };
  team.teamKind = 7;
  for (const Case& c : cases) {
    team.teamKind = c.shooterKind;
    enemy.teamKind = c.targetKind;
    enemy.vehicle = c.targetVehicle;
    world.vehicle(1, 0).vehicleType = c.vehicleType;
    EXPECT_EQ(TAI_CanHurtVehicle(&team, &enemy), c.expected) << c.name;
  }
  EXPECT_EQ(TAI_CanHurtVehicle(&team, nullptr), 2u);
}

// ---------------------------------------------------------------------------
// A member's effect

class MemberEffect : public FireWorld {
 protected:
  MemberEffect() {
    team.teamKind = 7;
    enemy.teamKind = 7;
    enemy.tile = 3;
    enemy.subElement = 5;
    enemy.posture = 2;
  }
};

TEST_F(MemberEffect, BestDirectAndTopEffectOfSuppliedWeapons) {
  // The rifle at 23: bracket value 99; soft (mode 0) max(min(99, 20), 9) = 20, armoured 99.
  Soldier& s = Rifleman(team, 0, 0, 0, 10);
  struct Case {
    const char* name;
    i16 reserve;
    i8 loaded;
    u32 flags;
    u8 slot;
    i8 ammunition;
    u32 mode;
    i32 direct;
  };
  const Case cases[] = {
      {"soft", 5, -1, 0, 255, -1, 0, 20},
      {"armoured", 5, -1, 0, 255, -1, 1, 99},
      {"no rounds", 0, -1, 0, 255, -1, 0, 0},
      {"loaded only", 0, 0, 0, 255, -1, 0, 20},
      {"lost weapon", 5, -1, 4, 255, -1, 0, 0},
      {"broken still counts", 5, -1, 2, 255, -1, 0, 20},
      {"its slot", 5, -1, 0, 0, -1, 0, 20},
      {"another slot", 5, -1, 0, 1, -1, 0, 0},
      {"its ammunition", 5, -1, 0, 255, 0, 0, 20},
      {"other ammunition", 5, -1, 0, 255, 1, 0, 0},
  };
  for (const Case& c : cases) {
    s.reserveAmmo[0][0] = c.reserve;
    world.item(10).loadedAmmo = c.loaded;
    world.item(10).flags = c.flags;
    i32 top = -1;
    EXPECT_EQ(TAI_MemberFireEffect(&s, 23, &enemy, c.mode, &top, c.slot, c.ammunition), c.direct)
        << c.name;
    EXPECT_EQ(top, 0) << c.name;
  }
}

TEST_F(MemberEffect, IndirectRoundsAndFireFromAboveGoToTheTop) {
  Soldier& s = world.AddMember(team, 0, 0, 12);
  s.tile = 0;
  s.subElement = 5;
  s.stance = 2;
  world.Give(s, 1, 12, kMortar);
  s.reserveAmmo[1][1] = 3;
  i32 top = 0;
  // HE at 23 in mode 1: the bracket value 99.
  EXPECT_EQ(TAI_MemberFireEffect(&s, 23, &enemy, 1, &top, 255, -1), 0);
  EXPECT_EQ(top, 99);

  // A rifleman on ground 60 above the target: (64 - 4) x 10 / 24 = 25 above 4.
  Soldier& high = Rifleman(team, 1, 1, 0, 10);
  world.item(10).weaponType = kRifle;
  for (u8& h : g_mapTiles[0].groundHeight) h = 60;
  EXPECT_EQ(TAI_MemberFireEffect(&high, 23, &enemy, 1, &top, 255, -1), 0);
  EXPECT_EQ(top, 99);
  // On ground 1 above it: (5 - 4) x 10 / 24 = 0, direct fire.
  for (u8& h : g_mapTiles[0].groundHeight) h = 1;
  EXPECT_EQ(TAI_MemberFireEffect(&high, 23, &enemy, 1, &top, 255, -1), 99);
  EXPECT_EQ(top, 0);
}

TEST_F(MemberEffect, PersonalWeaponsDoNotFireFromAVehicleTeam) {
  Soldier& s = Rifleman(team, 0, 0, 0, 10);
  s.team = team.index;
  team.teamKind = 22;
  team.vehicle = 0;
  EXPECT_EQ(TAI_MemberFireEffect(&s, 23, &enemy, 0, nullptr, 255, -1), 0);
  // The vehicle's own gun fires with the vehicle's rounds.
  WeaponItem& gun = world.Mount(world.vehicle(0, 0), 1, 0, 13, kRifle, 0, 20);
  s.weaponSlots[1] = gun.index;
  EXPECT_EQ(TAI_MemberFireEffect(&s, 23, &enemy, 0, nullptr, 255, -1), 20);
  world.vehicle(0, 0).mountAmmo[1][0][0] = 0;
  EXPECT_EQ(TAI_MemberFireEffect(&s, 23, &enemy, 0, nullptr, 255, -1), 0);
}

// ---------------------------------------------------------------------------
// Fire effect on a team

TEST_F(MemberEffect, SoftTargetEffectWithAndWithoutArmour) {
  Soldier& s = Rifleman(team, 0, 0, 0, 10);
  i32 chance = -1;
  // Without armour weighed: the effect 20; weighed (no armour): 20 x 9 / 7 = 25, and a
  // chance of 384 x 20 / 20 held to 128.
  EXPECT_EQ(TAI_FireEffectOn(&team, &s, &enemy, 23, 0, 255, 0, &chance, -1), 20);
  EXPECT_EQ(chance, 128);
  EXPECT_EQ(TAI_FireEffectOn(&team, &s, &enemy, 23, 1, 255, 0, &chance, -1), 25);
  EXPECT_EQ(chance, 128);
  EXPECT_EQ(TAI_FireEffectOn(&team, &s, &enemy, 23, 1, 255, 0, nullptr, -1), 25);
}

TEST_F(MemberEffect, TheBestMemberCounts) {
  Rifleman(team, 0, 0, 0, 10).reserveAmmo[0][0] = 0;  // no rounds
  Rifleman(team, 1, 1, 0, 11);
  Soldier& mortarman = world.AddMember(team, 2, 2, 12);
  world.Give(mortarman, 1, 12, kMortar);
  mortarman.reserveAmmo[1][1] = 3;
  // The mortar's HE against soft targets: the blast at its centre (bracket value 100) x
  // its reach 300, from above; it beats the rifle's 20.
  EXPECT_EQ(TAI_FireEffectOn(&team, nullptr, &enemy, 23, 0, 255, 0, nullptr, -1), 30000);
  // Without the mortar: the first man has no rounds, 20 from the second.
  mortarman.health = 4;
  EXPECT_EQ(TAI_FireEffectOn(&team, nullptr, &enemy, 23, 0, 0, 0, nullptr, -1), 20);
  world.soldier(0, 1).health = 3;
  EXPECT_EQ(TAI_FireEffectOn(&team, nullptr, &enemy, 23, 0, 255, 0, nullptr, -1), 0);
}

// A tank target: class 1 with a turret top, armour kind 1 of A on every face of both
// mounts and T on top.
class ArmouredTarget : public MemberEffect {
 protected:
  void Armour(i32 a, i32 top) {
    VehicleType tank{};
    tank.vehicleClass = 1;
    tank.mountCount = 2;
    for (i32 face = 0; face < 5; ++face)
      tank.mount0Values[face * 3 + 1] = tank.mount1Values[face * 3 + 1] = a;
    tank.mount0Values[5 * 3 + 1] = tank.mount1Values[5 * 3 + 1] = top;
    world.SetVehicleTypes({tank});
    enemy.teamKind = 22;
    enemy.vehicle = 0;
  }
};

TEST_F(ArmouredTarget, ArmourIsTakenFromTheEffectAndTheChanceComesApart) {
  Soldier& s = Rifleman(team, 0, 0, 0, 10);
  struct Case {
    const char* name;
    i32 armour;
    u32 order;
    i32 effect;
    i32 chance;
  };
  // D = 99 (mode 1): 99 x 9 / 7 = 127 less the armour. Chance: p < a gives
  // (1024 x 99 - 896 a) / (99 + a); 100 gives 11776 / 199 = 59.
  const Case cases[] = {
      {"armour 100", 100, 12, 27, 59},
      {"armour 130, defending", 130, 12, 0, 0},
      {"armour 130, attacking", 130, 17, 1, 0},
      {"armour 200, attacking", 200, 17, 0, 0},
  };
  for (const Case& c : cases) {
    Armour(c.armour, 30);
    team.givenOrder.kind = c.order;
    i32 chance = -1;
    EXPECT_EQ(TAI_FireEffectOn(&team, &s, &enemy, 23, 1, 255, 0, &chance, -1), c.effect) << c.name;
    EXPECT_EQ(chance, c.chance) << c.name;
  }
  // Not weighed: the raw effect.
  EXPECT_EQ(TAI_FireEffectOn(&team, &s, &enemy, 23, 0, 255, 0, nullptr, -1), 99);
}

// ---------------------------------------------------------------------------
// Effect at a place and firepower grades

TEST_F(MemberEffect, EffectAtAPlaceWeighsCoverAndProtection) {
  // Two riflemen at 16 (tile 0 to tile 2): firepower 340 x 78 / 340 = 78 each, F = 156;
  // their best effect E = 20. The target is seen from the west (direction 6).
  Rifleman(team, 0, 0, 0, 10);
  Rifleman(team, 1, 1, 0, 11);
  struct Case {
    const char* name;
    i32 protection;
    i32 cover;
    i32 expected;
  };
  const Case cases[] = {
      {"protection above the effect", 30, 256, 156},   // (512 - 256) x 312 / 512
      {"effect well above", 5, 256, 312},              // 2F
      {"effect near the protection", 15, 256, 234},    // (512 - 128) x 312 / 512
      {"at the edge, P + 10", 10, 256, 234},
  };
  for (const Case& c : cases) {
    enemy.protection[6] = c.protection;
    enemy.cover[6] = c.cover;
    EXPECT_EQ(TAI_FireEffectAt(&team, 0, &enemy, 2), c.expected) << c.name;
  }
  Rifleman(team, 2, 2, 0, 12);
  Rifleman(team, 3, 3, 0, 13);
  enemy.protection[6] = 5;
  EXPECT_EQ(TAI_FireEffectAt(&team, 0, &enemy, 2), 512);  // 624 held to 512
}

TEST_F(MemberEffect, GradesAtTheSixRanges) {
  for (i32 k = 0; k < 3; ++k) Rifleman(team, k, k, 0, 10 + k);
  // Soft effects of the rifle: 20: 100 x 400/512 = 78; 30: 95 x 350/512 = 64;
  // 60: 75 x 250/512 = 36; 120: 50 x 150/512 = 14; 240 and 480 out of range. Three men:
  // 234, 192, 108, 42, 0, 0, graded below 291, 221, 161 and 71.
  const u16 expected[6] = {7, 6, 5, 4, 0, 0};
  u16 grades[6] = {};
  TAI_TeamFirepowerByRange(&team, 0, grades);
  for (i32 i = 0; i < 6; ++i) EXPECT_EQ(grades[i], expected[i]) << i;
  EXPECT_EQ(TAI_TeamFirepowerGrade(&team, 60, 0), 5u);
}

// ---------------------------------------------------------------------------
// Weapons behind the order buttons

struct ButtonCase {
  const char* name;
  u32 button;
  u8 teamKind;
  bool found;
  u16 range;
};

void PrintTo(const ButtonCase& c, std::ostream* os) { *os << c.name; }

class OrderButtons : public FireWorld, public ::testing::WithParamInterface<ButtonCase> {};

// The team: a rifleman (class 1 AP, range 160), a mortarman (class 8 HE, reach 300; smoke
// 250), a machine gunner (class 7, 300), a gunner whose class-9 gun fires SP (flag 0x40,
// 400) and an anti-tank man (class 4 HT, 90).
TEST_P(OrderButtons, RangeOfTheButtonsWeapon) {
  const ButtonCase& c = GetParam();
  Rifleman(team, 0, 0, 0, 10);
  Soldier& mortar = world.AddMember(team, 1, 1, 12);
  world.Give(mortar, 0, 11, kMortar);
  mortar.reserveAmmo[0][1] = 2;
  mortar.reserveAmmo[0][3] = 2;
  Soldier& mg = world.AddMember(team, 2, 2, 11);
  world.Give(mg, 0, 12, kMachineGun).loadedAmmo = 0;
  Soldier& gunner = world.AddMember(team, 3, 3, 13);
  world.Give(gunner, 0, 13, kGun);
  gunner.reserveAmmo[0][4] = 2;
  Soldier& at = world.AddMember(team, 4, 4, 5);
  world.Give(at, 0, 14, kAntiTank);
  at.reserveAmmo[0][2] = 1;
  u16 range = 0xEEEE;
  EXPECT_EQ(TAI_OrderWeaponRange(&team, c.button, &range, c.teamKind), c.found);
  if (c.found) {
    EXPECT_EQ(range, c.range);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Buttons, OrderButtons,
    ::testing::Values(
        ButtonCase{"rifles", 0, 7, true, 160}, ButtonCase{"machine gun", 1, 7, true, 300},
        ButtonCase{"mortar HE", 2, 7, true, 300},
        ButtonCase{"no flame thrower", 3, 7, false, 0},
        // The gun's SP rounds are passed over (flag 0x40): the anti-tank HT weapon.
        ButtonCase{"gun falls back to anti-tank", 4, 7, true, 90},
        ButtonCase{"no gun HE", 5, 7, false, 0}, ButtonCase{"smoke of any class", 6, 7, true, 250},
        ButtonCase{"mortar smoke", 7, 7, true, 250}, ButtonCase{"no grenade", 8, 7, false, 0},
        ButtonCase{"rifles of a machine-gun team", 0, 11, true, 0},
        ButtonCase{"machine gun of an assault team", 1, 9, true, 300},
        ButtonCase{"machine gun of a mortar team", 1, 12, true, 0},
        ButtonCase{"mortar of a gun crew", 2, 13, true, 0},
        ButtonCase{"machine gun of a gun crew", 1, 13, true, 0},
        ButtonCase{"anti-tank of a gun crew", 4, 13, true, 90},
        ButtonCase{"smoke of a mortar team", 6, 12, true, 250},
        ButtonCase{"kind not adjusted", 0, 10, true, 160}));

TEST_F(FireWorld, OrderButtonWithoutARangeWanted) {
  Rifleman(team, 0, 0, 0, 10);
  EXPECT_TRUE(TAI_OrderWeaponRange(&team, 0, nullptr, 7));
  EXPECT_FALSE(TAI_OrderWeaponRange(&team, 10, nullptr, 7));
}

TEST_F(FireWorld, GunCrewsArmourPiercingButtonGivesTheShortRange) {
  Soldier& gunner = world.AddMember(team, 0, 0, 13);
  world.Give(gunner, 0, 13, kGun);
  gunner.reserveAmmo[0][0] = 4;
  u16 range = 0;
  ASSERT_TRUE(TAI_OrderWeaponRange(&team, 4, &range, 13));
  EXPECT_EQ(range, 20);  // the first bracket
  ASSERT_TRUE(TAI_OrderWeaponRange(&team, 4, &range, 7));
  EXPECT_EQ(range, 160);
}

TEST_F(FireWorld, ShortRangeFightingIsAimingWithinSix) {
  Soldier& s = Rifleman(team, 0, 0, 0, 10);
  struct Case {
    u32 hands;
    u16 targetTeam;
    i16 range;
    bool expected;
  };
  const Case cases[] = {{11, 2, 6, true},  {12, 2, 3, true},     {11, 2, 7, false},
                        {5, 2, 3, false},  {11, 0xFFFF, 3, false}};
  for (const Case& c : cases) {
    s.handAction.code = c.hands;
    s.target.targetTeam = c.targetTeam;
    s.target.range = c.range;
    EXPECT_EQ(TAI_TeamFightsAtShortRange(&team), c.expected) << c.hands << " " << c.range;
  }
}

}  // namespace

namespace {

// ---------------------------------------------------------------------------
// Smoke reach, range score, nearest threat and exposure

TEST_F(FireWorld, TeamFiresSmokeWhenAMemberCan) {
  Rifleman(team, 0, 0, 0, 10);
  EXPECT_FALSE(TAI_TeamCanFireAt(&team, 0xFFFFFFFF));  // rifles fire no smoke
  WeaponType mortar = g_weaponTypes[kMortar];
  mortar.baseValue[3] = 100;
  world.SetWeaponTypes({Rifle(), mortar});
  Soldier& m = world.AddMember(team, 1, 1, 12);
  world.Give(m, 0, 11, kMortar);
  m.reserveAmmo[0][3] = 2;
  EXPECT_TRUE(TAI_TeamCanFireAt(&team, 0xFFFFFFFF));
  m.health = 3;
  EXPECT_FALSE(TAI_TeamCanFireAt(&team, 0xFFFFFFFF));
}

TEST_F(FireWorld, RangeScoreByTheNearestBracket) {
  WeaponType rifle = Rifle();
  rifle.useFlags = 2;  // direct fire at soft targets only
  world.SetWeaponTypes({rifle});
  Rifleman(team, 0, 0, 0, 10);
  struct Case {
    u32 mode;
    i16 distance;
    u32 score;
  };
  const Case cases[] = {{0, 15, 10}, {0, 20, 10}, {0, 21, 7}, {0, 60, 5},
                        {0, 160, 2}, {0, 161, 0}, {1, 15, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(TAI_BestRangeScore(&team, c.mode, c.distance), c.score) << c.mode << " " << c.distance;
  world.item(10).flags = 2;  // broken
  EXPECT_EQ(TAI_BestRangeScore(&team, 0, 15), 0u);
}

class NearestThreat : public FireWorld {
 protected:
  NearestThreat() {
    for (TeamContactRecord& r : records) r.entries[1] = entries;
    g_teamContacts[0] = records;
    team.teamKind = 7;
    team.tile = 0;
    team.subElement = 5;
    shooter = &Rifleman(team, 0, 0, 0, 10);
    VehicleType carrier{};
    carrier.vehicleClass = 2;
    carrier.mountCount = 1;
    world.SetVehicleTypes({carrier});
    // Foot enemies at tiles 2 and 3 (16 and 24 from the shooter), a carrier at tile 4.
    for (i32 t = 0; t < 3; ++t) {
      Team& e = world.team(1, t);
      e.teamType = 0;
      e.status = 0;
      e.teamKind = 7;
      e.tile = static_cast<u32>(2 + t);
      e.subElement = 5;
      e.posture = 2;
      entries[t].distance = static_cast<i16>(8 * (2 + t));
      entries[t].inSight = 1;
    }
    Rifleman(world.team(1, 0), 0, 0, 2, 20);
    Rifleman(world.team(1, 1), 0, 1, 3, 21);
    Team& carrierTeam = world.team(1, 2);
    carrierTeam.teamKind = 1;
    carrierTeam.vehicle = 0;
    Soldier& driver = world.AddMember(carrierTeam, 0, 2, 20);
    driver.tile = 4;
    driver.subElement = 5;
    WeaponItem& mg = world.Mount(world.vehicle(1, 0), 0, 0, 22, kRifle, 0, 50);
    driver.weaponSlots[0] = mg.index;
  }
  TeamContactRecord records[crew_fire_test::kTeams] = {};
  TeamContactEntry entries[crew_fire_test::kTeams] = {};
  Soldier* shooter = nullptr;
};

TEST_F(NearestThreat, MountedEnemyBeatsNearerFootEnemies) {
  // A foot enemy nearer still, after the carrier in the table.
  Team& near = world.team(1, 3);
  near.teamType = 0;
  near.status = 0;
  near.teamKind = 7;
  near.tile = 1;
  near.subElement = 5;
  Rifleman(near, 0, 3, 1, 23);
  entries[3].distance = 8;
  entries[3].inSight = 1;
  i16 distance = 0;
  EXPECT_EQ(TAI_NearestContactTeam(&team, shooter, &distance), &world.team(1, 2));
  EXPECT_EQ(distance, 32);
}

TEST_F(NearestThreat, NearestFootEnemyWithoutAVehicle) {
  struct Case {
    const char* name;
    u8 carrierSeen;
    u8 firstSeen;
    i16 firstDistance;  // in the contact entry
    i16 firstRounds;    // the first enemy's rifle rounds
    i32 expected;       // team slot of player 1, -1 none
    i16 distance;
  };
  const Case cases[] = {
      {"the nearest", 0, 1, 16, 5, 0, 16},
      {"not in sight", 0, 0, 16, 5, 1, 24},
      {"entry too far", 0, 1, 40, 5, 1, 24},
      {"cannot hurt us", 0, 1, 16, 0, 1, 24},
  };
  for (const Case& c : cases) {
    entries[2].inSight = c.carrierSeen;
    entries[0].inSight = c.firstSeen;
    entries[0].distance = c.firstDistance;
    world.soldier(1, 0).reserveAmmo[0][0] = c.firstRounds;
    i16 distance = 0;
    Team* found = TAI_NearestContactTeam(&team, shooter, &distance);
    EXPECT_EQ(found, c.expected < 0 ? nullptr : &world.team(1, c.expected)) << c.name;
    EXPECT_EQ(distance, c.distance) << c.name;
  }
  i16 distance = 0;
  EXPECT_EQ(TAI_NearestContactTeam(&team, nullptr, &distance), nullptr);
  EXPECT_EQ(distance, 30);
}

TEST_F(FireWorld, FootTeamExposedTowardItsContacts) {
  Soldier& s = Rifleman(team, 0, 0, 0, 10);
  team.inSightMask = 1 << 2;  // enemies to the east
  EXPECT_TRUE(TAI_TeamExposedToContacts(&team));
  s.stance = 0;  // prone: his eye is at the ground
  EXPECT_FALSE(TAI_TeamExposedToContacts(&team));
  s.stance = 2;
  s.subElement = 7;  // the next element east is the wall of tile 1
  Wall(1);
  EXPECT_FALSE(TAI_TeamExposedToContacts(&team));
  team.inSightMask = 1 << 6;  // the west is open
  EXPECT_TRUE(TAI_TeamExposedToContacts(&team));
  team.inSightMask = 0;
  EXPECT_FALSE(TAI_TeamExposedToContacts(&team));
}

TEST_F(FireWorld, VehicleTeamMaskedWithinTwoSteps) {
  VehicleType carrier{};
  carrier.size = 2;
  world.SetVehicleTypes({carrier});
  team.teamKind = 1;
  team.vehicle = 0;
  team.tile = 0;
  team.subElement = 5;
  team.posture = 2;
  team.inSightMask = 1 << 2;
  EXPECT_TRUE(TAI_TeamExposedToContacts(&team));
  team.subElement = 6;  // the second step east is the wall of tile 1
  Wall(1);
  EXPECT_FALSE(TAI_TeamExposedToContacts(&team));
  // Two open steps, then a wall as the third element: masked by nothing, seen by nobody.
  team.subElement = 4;
  WallElement(0, 7);
  EXPECT_FALSE(TAI_TeamExposedToContacts(&team));
}

}  // namespace

namespace {

TEST_F(FireWorld, MainGunThatPiercesTheWeakestFaceMakesTheTargetArmoured) {
  VehicleType tank{};
  tank.vehicleClass = 1;
  tank.mountCount = 2;
  for (i32 w = 0; w < 3; ++w) tank.mount0WeaponType[w] = tank.mount1WeaponType[w] = -1;
  tank.mount1WeaponType[0] = kRifle;
  tank.mainGunMount = 1;
  tank.mainGunPlace = 0;
  VehicleType carrier{};
  carrier.vehicleClass = 2;
  carrier.mountCount = 1;
  world.SetVehicleTypes({tank, carrier});
  team.teamKind = 22;
  team.vehicle = 0;
  team.tile = 0;
  team.subElement = 5;
  world.Mount(world.vehicle(0, 0), 1, 0, 10, kRifle, 0, 20);
  enemy.teamKind = 1;
  enemy.vehicle = 0;
  enemy.tile = 3;
  enemy.subElement = 5;
  world.vehicle(1, 0).vehicleType = 1;
  // At 24 the gun's bracket value is 100 - 4 / 20 x 10 = 98.
  struct Case {
    i32 armour;
    u32 expected;
  };
  for (const Case& c : {Case{90, 1}, Case{97, 1}, Case{98, 0}, Case{120, 0}}) {
    for (i32 face = 0; face < 5; ++face) g_vehicleTypes[1].mount0Values[face * 3 + 1] = c.armour;
    g_vehicleTypes[1].mount0Values[0 * 3 + 1] = c.armour + 50;  // a stronger front
    EXPECT_EQ(TAI_CanHurtVehicle(&team, &enemy), c.expected) << c.armour;
  }
}

}  // namespace
