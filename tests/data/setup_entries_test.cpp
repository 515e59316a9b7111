// The set-up record: its stored form, and adding, filling, rating, removing, disbanding,
// moving and sorting its entries against a small table of team types.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "data/map.h"
#include "data/setup.h"
#include "data/game_data.h"

namespace {

// Places in teams_, which are also the type numbers given to SCN_AddSetupTeam. kTeamTypes must
// stay last, because it sizes the array.
enum : i16 {
  kRifles,
  kTanks,
  kGun,
  kPorters,
  kReserve,
  kReplacements,
  kSolo,   // one rifleman; tests set its member kind and ratings
  kHead,   // sort class 0: stays first in every sort
  kSortA,  // tests set the sort keys of these two
  kSortB,
  kTeamTypes
};
// Places in soldiers_. The tests lean on weapon slot 0: the rifleman has a weapon there, the
// porter has -1.
enum : u8 { kRifleman, kPorter, kCrewman };

TeamType MakeTeamType(const char* name, i32 teamKind, i16 pointValue, i32 sortClass,
                      std::initializer_list<std::pair<i8, i32>> slots, i16 fullStrength,
                      i8 vehicleType) {
  TeamType type{};
  std::strcpy(type.name, name);
  type.nationality = 0;
  type.teamKind = teamKind;
  type.pointValue = pointValue;
  type.experienceRating = 3;
  type.moraleRating = 2;
  type.sortClass = sortClass;
  // Type 0 is a real soldier type, the rifleman, so unused slots must say -1; left at zero they
  // would ask for riflemen.
  for (i8& soldierType : type.memberSoldierType) soldierType = -1;
  int q = 0;
  for (auto [soldierType, kind] : slots) {
    type.memberSoldierType[q] = soldierType;
    type.memberKind[q] = kind;
    ++q;
  }
  // May be smaller than the number of slots. The rifles list nine slots with a strength of 6, so a
  // new team gets six men.
  type.fullStrength = fullStrength;
  type.vehicleType = vehicleType;
  return type;
}

// Installs the type tables for both sides and a fixed seed; no name files, so every
// soldier is "Unknown" and naming draws nothing.
class SetupEntries : public ::testing::Test {
 protected:
  // Each test gets a new fixture, so types, seed and record start the same whatever an earlier
  // test changed.
  void SetUp() override {
    soldiers_[kRifleman] = {"Rifleman", {1, -1, -1, 2}};
    soldiers_[kPorter] = {"Porter", {-1, -1, -1, -1}};
    soldiers_[kCrewman] = {"Crewman", {3, -1, -1, -1}};
    std::strcpy(vehicles_[0].name, "Kestrel Medium Tank");
    // All crew slots ask for the same soldier type and kind, so a crewman's role has to come from
    // his seat.
    const std::pair<i8, i32> crew = {kCrewman, 2};
    teams_[kRifles] = MakeTeamType("Rifle Squad", 7, 100, 2,
                                   {{kRifleman, 1}, {kRifleman, 7}, {kRifleman, 7},
                                    {kRifleman, 7}, {kRifleman, 7}, {kRifleman, 7},
                                    {kRifleman, 7}, {kRifleman, 7}, {kRifleman, 7}},
                                   6, -1);
    teams_[kTanks] = MakeTeamType("Tank Platoon", 22, 300, 1, {crew, crew, crew, crew}, 4, 0);
    teams_[kGun] = MakeTeamType("Field Gun", 13, 150, 1, {crew, crew, crew, crew, crew}, 5, 0);
    teams_[kPorters] = MakeTeamType(
        "Porters", 10, 40, 3, {{kRifleman, 2}, {kPorter, 2}, {kPorter, 2}, {kPorter, 2}}, 4, -1);
    teams_[kReserve] = MakeTeamType("Reserve Squad", 9, 100, 2, {{kRifleman, 7}}, 1, -1);
    teams_[kReplacements] = MakeTeamType("Replacements", 7, 90, 2,
                                         {{kRifleman, 7}, {kRifleman, 7}, {kRifleman, 7},
                                          {kRifleman, 7}, {kRifleman, 7}, {kRifleman, 7}},
                                         6, -1);
    teams_[kSolo] = MakeTeamType("Solo", 7, 50, 2, {{kRifleman, 1}}, 1, -1);
    teams_[kHead] = MakeTeamType("Headquarters", 2, 200, 0, {{kRifleman, 1}}, 1, -1);
    teams_[kSortA] = MakeTeamType("Sort A", 7, 100, 2, {{kRifleman, 7}}, 1, -1);
    teams_[kSortB] = MakeTeamType("Sort B", 7, 100, 2, {{kRifleman, 7}}, 1, -1);
    tables_.Soldiers(soldiers_);
    tables_.Vehicles(vehicles_);
    // Tests change teams_ and vehicles_ after this point and the calls follow the change, so the
    // tables must refer to these arrays and not hold copies.
    tables_.Teams(teams_);
    // Fixes the draws: from seed 0 they run 1, 24836, 14008, 20239. The expected attributes rest
    // on this order, so a draw added or left out anywhere shifts them.
    Rand_SetSeed(0);
    SCN_ClearNameFlags();
    SCN_ResetSetupRecord(0, record_.get());
  }

  // The stored form lets a test compare two whole records at once, to show that a refused call
  // changed nothing.
  std::vector<u8> Bytes(const SetupRecord& record) {
    std::vector<u8> bytes(kSetupRecordBytes);
    SCN_WriteSetupRecord(record, bytes.data());
    return bytes;
  }

  // Counts the positions in use; 0xFFFF marks an empty one, and empty ones may lie between used
  // ones.
  i32 Members(const SetupTeamEntry& team) {
    i32 n = 0;
    for (u16 member : team.members) n += member != 0xFFFF;
    return n;
  }

  SoldierType soldiers_[3]{};
  VehicleType vehicles_[1]{};
  TeamType teams_[kTeamTypes]{};
  // Declared after the arrays, so it is destroyed before them and does not outlive what it was
  // given.
  tqvm_test::TypeTables tables_;
  tqvm_test::DataFolder noNameFiles_{0, {}};
  std::unique_ptr<SetupRecord> record_ = std::make_unique<SetupRecord>();
  std::unique_ptr<SetupRecord> other_ = std::make_unique<SetupRecord>();
};

// The top byte is widened to u32 before the shift; as an int, a byte of 128 or more would be
// shifted into the sign bit.
u32 At32(const std::vector<u8>& bytes, size_t offset) {
  return bytes[offset] | (bytes[offset + 1] << 8) | (bytes[offset + 2] << 16) |
         (static_cast<u32>(bytes[offset + 3]) << 24);
}
u16 At16(const std::vector<u8>& bytes, size_t offset) {
  return static_cast<u16>(bytes[offset] | (bytes[offset + 1] << 8));
}

TEST_F(SetupEntries, StoredRecordIs65352Bytes) {
  auto empty = std::make_unique<SetupRecord>();
  // The 0xCC filling serves twice: a byte the writer skips inside the record does not read as 0,
  // and a write past the end changes one of the 16 guard bytes.
  std::vector<u8> bytes(kSetupRecordBytes + 16, 0xCC);
  SCN_WriteSetupRecord(*empty, bytes.data());
  for (i32 i = 0; i < kSetupRecordBytes; ++i) ASSERT_EQ(bytes[i], 0) << "byte " << i;
  for (i32 i = kSetupRecordBytes; i < kSetupRecordBytes + 16; ++i) EXPECT_EQ(bytes[i], 0xCC);
}

TEST_F(SetupEntries, ReadThenWriteKeepsEveryByte) {
  std::vector<u8> in(kSetupRecordBytes);
  u32 seed = 7;
  for (u8& byte : in) {
    // A fixed arithmetic sequence, so each run uses the same bytes. The byte comes from bits 16 to
    // 23 of the state.
    seed = seed * 1103515245u + 12345u;
    byte = static_cast<u8>(seed >> 16);
  }
  // Texts end within their fields.
  for (int i = 0; i < kSetupSoldierEntries; ++i) in[148 * i + 4 + 25] = 0;
  for (int i = 0; i < kSetupVehicleEntries; ++i) in[62164 + 84 * i + 4 + 29] = 0;
  for (int i = 0; i < kSetupTeamEntries; ++i) in[63428 + 128 * i + 4 + 31] = 0;

  auto record = std::make_unique<SetupRecord>();
  // The bytes between fields are filled as well, so reading and writing must carry them through
  // for the comparison to hold.
  SCN_ReadSetupRecord(in.data(), record.get());
  EXPECT_EQ(Bytes(*record), in);
}

TEST_F(SetupEntries, AddedTeamStoredAtItsOffsets) {
  // Player 1, so that the player bytes checked below differ from the zeros around them.
  SCN_ResetSetupRecord(1, record_.get());
  ASSERT_EQ(SCN_AddSetupTeam(kRifles, 1, record_.get(), 0x01020304), 0);
  const std::vector<u8> bytes = Bytes(*record_);

  // The counts follow their arrays: 420 soldiers of 148 bytes end at 62160, 15 vehicles of 84
  // after 62164 end at 63424, and 15 teams of 128 after 63428 end at 65348.
  EXPECT_EQ(At16(bytes, 65348), 1);
  EXPECT_EQ(At16(bytes, 62160), 6);
  EXPECT_EQ(bytes[63424], 0);

  const SetupTeamEntry& team = record_->teams[0];
  const size_t t = 63428;
  EXPECT_EQ(At16(bytes, t), 0);
  EXPECT_EQ(bytes[t + 2], 1);
  EXPECT_STREQ(reinterpret_cast<const char*>(&bytes[t + 4]), "Rifle Squad");
  EXPECT_EQ(At16(bytes, t + 36), kRifles);
  // 28 positions of two bytes fill +38 to +94, where the vehicle byte follows. The first six hold
  // soldiers 0 to 5, the rest 0xFFFF.
  for (int p = 0; p < 28; ++p) EXPECT_EQ(At16(bytes, t + 38 + 2 * p), p < 6 ? p : 0xFFFF) << p;
  // The rifles' type has no vehicle, and 255 says so in the entry.
  EXPECT_EQ(bytes[t + 94], 255);
  EXPECT_EQ(At32(bytes, t + 96), static_cast<u32>(team.setupMorale));
  EXPECT_EQ(At32(bytes, t + 100), static_cast<u32>(team.setupE));
  EXPECT_EQ(At16(bytes, t + 104), 100);
  EXPECT_EQ(At32(bytes, t + 108), static_cast<u32>(team.setupBM));
  EXPECT_EQ(bytes[t + 112], 0);
  EXPECT_EQ(At32(bytes, t + 120), 0x01020304u);
  EXPECT_EQ(bytes[t + 124], 1);
  // The offsets above are compared with the entry itself, which would also hold for zeros; this
  // shows that the rating was worked out.
  EXPECT_GT(team.setupE, 0);

  // The leader's soldier entry.
  const SetupSoldierEntry& leader = record_->soldiers[0];
  EXPECT_EQ(At16(bytes, 0), 0);
  EXPECT_EQ(bytes[2], 1);
  EXPECT_STREQ(reinterpret_cast<const char*>(&bytes[4]), "Unknown");
  EXPECT_EQ(bytes[30], kRifleman);
  // The slot within the team, 0 for the leader; the second soldier's entry has 1 at the same
  // offset.
  EXPECT_EQ(bytes[31], 0);
  // The leader's rank: he is of kind 1, which has the fixed rank 4.
  EXPECT_EQ(bytes[32], 4);
  EXPECT_EQ(At32(bytes, 36), static_cast<u32>(leader.attrL));
  EXPECT_EQ(At32(bytes, 48), static_cast<u32>(leader.attrE));
  EXPECT_EQ(At32(bytes, 56), 1u);
  EXPECT_EQ(At32(bytes, 88), 1u);
  EXPECT_EQ(At32(bytes, 112), 2u);
  // The second soldier's entry starts 148 bytes on.
  EXPECT_EQ(At16(bytes, 148), 1);
  EXPECT_EQ(bytes[148 + 31], 1);
}

TEST_F(SetupEntries, FullStrengthLimitsTheMembers) {
  const i32 slot = SCN_AddSetupTeam(kRifles, 0, record_.get(), 0);
  ASSERT_EQ(slot, 0);
  const SetupTeamEntry& team = record_->teams[0];
  EXPECT_EQ(Members(team), 6);
  EXPECT_EQ(record_->soldierCount, 6);
  // The leader's slot comes first in the type, so position 0 has kind 1 and role 2, and the other
  // five have kind 7 and role 14.
  for (int p = 0; p < 6; ++p) {
    const SetupSoldierEntry& soldier = record_->soldiers[team.members[p]];
    EXPECT_EQ(soldier.memberSlot, p);
    EXPECT_EQ(soldier.memberKind, p == 0 ? 1u : 7u);
    EXPECT_EQ(soldier.role, p == 0 ? 2u : 14u);
    EXPECT_EQ(soldier.worstHealth, 1);
  }
  EXPECT_EQ(team.pointValue, 100);
  EXPECT_EQ(team.active, 1);

  // A full team needs nobody more.
  const std::vector<u8> before = Bytes(*record_);
  // The return value is the number of soldiers added. Six members already meet the full strength,
  // so the three further slots of the type are not filled.
  EXPECT_EQ(SCN_FillSetupTeam(0, record_.get(), 3, 2, true), 0);
  EXPECT_EQ(Bytes(*record_), before);

  // A fallen member's slot is filled again, in the empty position.
  ASSERT_TRUE(SCN_RemoveSetupSoldier(record_->teams[0].members[2], record_.get()));
  // The soldier's removal is given his entry and the record only. His number in the team is
  // cleared here, because the filling looks for an empty position.
  record_->teams[0].members[2] = 0xFFFF;
  EXPECT_EQ(SCN_FillSetupTeam(0, record_.get(), 3, 2, true), 1);
  EXPECT_EQ(Members(record_->teams[0]), 6);
  // The new man takes the gap at position 2 and not the end of the list, and his own entry names
  // the same position.
  EXPECT_EQ(record_->soldiers[record_->teams[0].members[2]].memberSlot, 2);
  EXPECT_EQ(record_->soldiers[record_->teams[0].members[2]].memberKind, 7u);
}

TEST_F(SetupEntries, AddingToAFullRecordChangesNothing) {
  for (int i = 0; i < kSetupTeamEntries; ++i)
    ASSERT_EQ(SCN_AddSetupTeam(kReserve, 0, record_.get(), 0), i);
  EXPECT_EQ(record_->teamCount, 15);
  const std::vector<u8> before = Bytes(*record_);
  // The seed is compared as well: a refused team must not use up draws, or later results would
  // change.
  const i32 seed = Rand_GetSeed();
  EXPECT_EQ(SCN_AddSetupTeam(kRifles, 0, record_.get(), 0), -1);
  EXPECT_EQ(Bytes(*record_), before);
  EXPECT_EQ(Rand_GetSeed(), seed);
}

// Both teams have crewmen of the same type and kind in the same slots. Only the team kind, 22 for
// the tanks and 13 for the gun, decides between the two sets of roles.
TEST_F(SetupEntries, TeamWithAVehicleAndCrewRoles) {
  ASSERT_EQ(SCN_AddSetupTeam(kTanks, 0, record_.get(), 0), 0);
  ASSERT_EQ(SCN_AddSetupTeam(kGun, 0, record_.get(), 0), 1);
  EXPECT_EQ(record_->vehicleCount, 2);
  EXPECT_EQ(record_->teams[0].vehicle, 0);
  EXPECT_EQ(record_->teams[1].vehicle, 1);
  EXPECT_STREQ(record_->vehicles[0].name, "Kestrel Medium Tank");
  EXPECT_EQ(record_->vehicles[0].vehicleType, 0);

  // A tank crew by seat; a gun crew takes the gun roles at seats 0 and 4.
  const u32 tankRoles[4] = {10, 1, 4, 6};
  for (int p = 0; p < 4; ++p)
    EXPECT_EQ(record_->soldiers[record_->teams[0].members[p]].role, tankRoles[p]) << p;
  const u32 gunRoles[5] = {8, 1, 4, 6, 9};
  for (int p = 0; p < 5; ++p)
    EXPECT_EQ(record_->soldiers[record_->teams[1].members[p]].role, gunRoles[p]) << p;
}

TEST_F(SetupEntries, NoFreeVehicleEntryLeavesTheTeamWithout) {
  // A vehicle entry is free by its type, not by the count, so setting each type to 0 is enough to
  // use them all up.
  for (int i = 0; i < kSetupVehicleEntries; ++i) record_->vehicles[i].vehicleType = 0;
  ASSERT_EQ(SCN_AddSetupTeam(kTanks, 0, record_.get(), 0), 0);
  // The missing vehicle does not refuse the team: it is made with its four men and 255 for the
  // vehicle.
  EXPECT_EQ(record_->teams[0].vehicle, 255);
  EXPECT_EQ(Members(record_->teams[0]), 4);
}

TEST_F(SetupEntries, FootSoldiersWithoutSlot0WeaponTakeRolesInTurn) {
  ASSERT_EQ(SCN_AddSetupTeam(kPorters, 0, record_.get(), 0), 0);
  // Role 4 goes to the rifleman, who has a weapon in slot 0. The three porters, who have none,
  // take 6, 8 and 18 in turn.
  const u32 roles[4] = {4, 6, 8, 18};
  for (int p = 0; p < 4; ++p)
    EXPECT_EQ(record_->soldiers[record_->teams[0].members[p]].role, roles[p]) << p;
}

TEST_F(SetupEntries, SeatRoles) {
  struct Case {
    i32 seat;
    bool gunCrew;
    u32 before;
    u32 after;
  };
  // A soldier in seat 1 who already has role 2 or 3 keeps it, while role 4 gives way to 1. Seat 7
  // has no role of its own and leaves 17 as it was.
  const Case cases[] = {{0, true, 0, 8},  {0, false, 0, 10}, {1, false, 2, 2}, {1, false, 3, 3},
                        {1, true, 4, 1},  {1, false, 0, 1},  {2, true, 0, 4},  {3, true, 0, 6},
                        {4, true, 0, 9},  {4, false, 0, 11}, {5, true, 0, 5},  {6, false, 0, 7},
                        {7, true, 17, 17}};
  for (const Case& c : cases) {
    SoldierSetup entry{};
    entry.role = c.before;
    SCN_SetSoldierRole(&entry, c.seat, c.gunCrew);
    EXPECT_EQ(entry.role, c.after) << "seat " << c.seat;
  }
}

TEST_F(SetupEntries, TeamAveragesCountBattlesAgainstMorale) {
  ASSERT_EQ(SCN_AddSetupTeam(kReplacements, 0, record_.get(), 0), 0);
  SetupTeamEntry& team = record_->teams[0];
  // Leaves two members, so that the averages can be checked by hand; the empty positions must not
  // count in the division.
  for (int p = 2; p < 6; ++p) {
    SCN_RemoveSetupSoldier(team.members[p], record_.get());
    team.members[p] = 0xFFFF;
  }
  SetupSoldierEntry& a = record_->soldiers[team.members[0]];
  SetupSoldierEntry& b = record_->soldiers[team.members[1]];
  a.attrBM = 300;
  a.attrE = 200;
  a.career[7] = 2;   // 300 - 40 = 260
  b.attrBM = 200;
  b.attrE = 101;
  b.career[7] = 9;   // 200 - 180 = 20 < 100: half of 200 counts
  SCN_UpdateSetupTeam(0, record_.get());
  // Each battle in career[7] takes 20 off, but no less than half of attrBM counts. That gives 260
  // and 100, so the team's morale is 180.
  EXPECT_EQ(team.setupMorale, (260 + 100) / 2);
  // (200 + 101) / 2 is 150: the half is dropped.
  EXPECT_EQ(team.setupE, 150);
  // The plain mean of attrBM, (300 + 200) / 2, with no battles taken off.
  EXPECT_EQ(team.setupBM, 250);
}

// Draw for draw from seed 0 (draws 1, 24836, 14008, 20239, ...), worked out by hand.
TEST_F(SetupEntries, SoldierAttributesFollowTheDraws) {
  SoldierSetup entry{};
  SCN_FillSoldierEntry(&entry, 0, 4, kRifleman, 10, 3, 2, true);
  // P: 201 moved 100/512 toward 511; I: 186 moved 235/512; E: 283 moved -42/512, + 120;
  // BM: 243 moved -11/512, + 120; L: (E + BM) / 3 + 240.
  EXPECT_EQ(entry.attrP, 261);
  EXPECT_EQ(entry.attrI, 335);
  // The third draw, 14008, gives 8 - 50 = -42. 283 * 42 / 512 is 23 whole, so 283 - 23 + 120 =
  // 380.
  EXPECT_EQ(entry.attrE, 380);
  // The fourth draw, 20239, gives 39 - 50 = -11. 243 * 11 / 512 is 5 whole, so 243 - 5 + 120 =
  // 358.
  EXPECT_EQ(entry.attrBM, 358);
  // (380 + 358) / 3 = 246, and 246 + 240 = 486. It uses E and BM with their bonuses already added,
  // so it has to come after them.
  EXPECT_EQ(entry.attrL, 486);
  EXPECT_EQ(entry.role, 3u);
  EXPECT_EQ(entry.rank, 10);
  EXPECT_EQ(entry.memberKind, 4u);
  EXPECT_EQ(entry.soldierType, kRifleman);
  EXPECT_STREQ(entry.name, "Unknown");
}

TEST_F(SetupEntries, RatingsOutsideTheScaleAreDrawnFirst) {
  SoldierSetup entry{};
  // 1 mod 7 = 1 gives experience 2; 24836 mod 7 = 0 gives morale 1; no spread.
  SCN_FillSoldierEntry(&entry, 0, 4, kRifleman, 10, 7, -1, false);
  EXPECT_EQ(entry.attrP, 243);
  EXPECT_EQ(entry.attrI, 308);
  EXPECT_EQ(entry.attrE, 243 + 120);
  EXPECT_EQ(entry.attrBM, 198 + 120);
  // (363 + 318) / 3 = 227, and 227 + 240 = 467.
  EXPECT_EQ(entry.attrL, 467);
}

TEST_F(SetupEntries, RatingZeroKeepsThePlainTrait) {
  SoldierSetup entry{};
  // Asks for spread, but a rating of 0 takes the trait of 140 unchanged and uses no draw for it.
  SCN_FillSoldierEntry(&entry, 0, 1, kRifleman, 4, 0, 0, true);
  // Kept now, because the seed is set back below to count the draws.
  const i32 seedAfterFill = Rand_GetSeed();
  EXPECT_EQ(entry.attrE, 140 + 80);
  EXPECT_EQ(entry.attrBM, 140 + 80);
  // Only P and I drew.
  Rand_SetSeed(0);
  Rand_Next();
  Rand_Next();
  EXPECT_EQ(Rand_GetSeed(), seedAfterFill);
}

TEST_F(SetupEntries, MemberKind2AttributeByWeapon) {
  SoldierSetup armed{};
  SCN_FillSoldierEntry(&armed, 0, 2, kRifleman, 3, 3, 2, false);
  SoldierSetup unarmed{};
  // Back to the same seed, so the two soldiers get the same draws and can differ only through the
  // weapon.
  Rand_SetSeed(0);
  SCN_FillSoldierEntry(&unarmed, 0, 2, kPorter, 3, 3, 2, false);
  // Rank 3 at 10 a rank.
  EXPECT_EQ(armed.attrE, 283 + 50 + 30);
  // The weapon in slot 0 makes the whole difference: 50 more with it, 20 less without. BM does not
  // depend on it.
  EXPECT_EQ(unarmed.attrE, 283 - 20 + 30);
  EXPECT_EQ(armed.attrBM, 243 + 30);
}

TEST_F(SetupEntries, RankByMemberKind) {
  struct Case {
    u32 kind;
    i32 teamKind;
    i8 rank;
  };
  // Only kind 5 is listed with several team kinds: 1 and 2 give rank 8, 33 and 36 give 5, and 37
  // and 7 give 4.
  const Case cases[] = {{1, 7, 4},   {6, 7, 4},   {12, 7, 4},  {4, 7, 10}, {24, 7, 10},
                        {5, 1, 8},   {5, 2, 8},   {5, 33, 5},  {5, 36, 5}, {5, 37, 4},
                        {5, 7, 4},   {15, 7, 8},  {16, 7, 6},  {30, 7, 6}, {31, 7, 6},
                        {21, 7, 0},  {22, 7, 5},  {25, 7, 3},  {28, 7, 11}, {29, 7, 7},
                        {32, 7, 9}};
  for (const Case& c : cases) {
    SCN_ResetSetupRecord(0, record_.get());
    // A fixed rank draws nothing: P and I are the only draws.
    const i32 seed = Rand_GetSeed();
    // Takes the two draws by hand to learn the seed they lead to, then goes back. If the call
    // below drew a rank as well, it would end on another seed.
    Rand_Next();
    Rand_Next();
    const i32 afterTwoDraws = Rand_GetSeed();
    Rand_SetSeed(seed);
    const i32 slot =
        SCN_AddSetupSoldier(record_.get(), kRifleman, c.kind, 0, c.teamKind, 3, 2, false);
    ASSERT_EQ(slot, 0);
    EXPECT_EQ(record_->soldiers[0].rank, c.rank) << "kind " << c.kind << " team " << c.teamKind;
    EXPECT_EQ(Rand_GetSeed(), afterTwoDraws) << "kind " << c.kind;
  }
}

// Kind 7 has no fixed rank: the draw 1 mod 10 gives rank 1, then P and I draw.
TEST_F(SetupEntries, OtherKindsDrawTheirRank) {
  ASSERT_EQ(SCN_AddSetupSoldier(record_.get(), kRifleman, 7, 0, 7, 3, 2, false), 0);
  const SetupSoldierEntry& soldier = record_->soldiers[0];
  EXPECT_EQ(soldier.rank, 1);
  // The rank took the first draw, so P uses 24836, the second.
  EXPECT_EQ(soldier.attrP, 289);
  EXPECT_EQ(soldier.attrI, 244);
  // Rank 1 adds 10 to the plain trait: 283 + 10 here and 243 + 10 for BM.
  EXPECT_EQ(soldier.attrE, 293);
  EXPECT_EQ(soldier.attrBM, 253);
  // (293 + 253) / 3 = 182, and 182 + 20 = 202.
  EXPECT_EQ(soldier.attrL, 202);
  EXPECT_EQ(record_->soldierCount, 1);
}

TEST_F(SetupEntries, AllSoldierEntriesUsed) {
  // Each type is set to a real one, so no entry is free, although the count was never raised.
  for (auto& soldier : record_->soldiers) soldier.soldierType = kRifleman;
  EXPECT_EQ(SCN_AddSetupSoldier(record_.get(), kRifleman, 7, 0, 7, 3, 2, false), -1);
  // The team entry is still taken and its number returned; it has no members, because no soldier
  // could be placed.
  ASSERT_EQ(SCN_AddSetupTeam(kRifles, 0, record_.get(), 0), 0);
  EXPECT_EQ(Members(record_->teams[0]), 0);
}

TEST_F(SetupEntries, RemovalsLowerTheCountsPastFreeEntries) {
  ASSERT_EQ(SCN_AddSetupTeam(kRifles, 0, record_.get(), 0), 0);
  EXPECT_FALSE(SCN_RemoveSetupSoldier(-1, record_.get()));
  EXPECT_FALSE(SCN_RemoveSetupSoldier(420, record_.get()));
  // The count is one past the last used entry, not the number of soldiers. With entry 3 gone,
  // entry 5 is still in use, so it stays 6.
  EXPECT_TRUE(SCN_RemoveSetupSoldier(3, record_.get()));
  EXPECT_EQ(record_->soldierCount, 6);
  EXPECT_TRUE(SCN_RemoveSetupSoldier(4, record_.get()));
  EXPECT_TRUE(SCN_RemoveSetupSoldier(5, record_.get()));
  // Freeing entry 5 lets the count fall past 4 and 3, which are already free, down to 3.
  EXPECT_EQ(record_->soldierCount, 3);
  // A freed entry keeps its old name, so a name does not show that an entry is in use.
  EXPECT_STREQ(record_->soldiers[5].name, "Unknown");

  ASSERT_EQ(SCN_AddSetupTeam(kTanks, 0, record_.get(), 0), 1);
  // 255 is the mark for no vehicle, and it is refused like an index outside the array.
  EXPECT_FALSE(SCN_RemoveSetupVehicle(255, record_.get()));
  EXPECT_TRUE(SCN_RemoveSetupVehicle(0, record_.get()));
  EXPECT_EQ(record_->vehicleCount, 0);
}

TEST_F(SetupEntries, DisbandFreesTheTeamItsSoldiersAndVehicle) {
  ASSERT_EQ(SCN_AddSetupTeam(kRifles, 0, record_.get(), 0), 0);
  ASSERT_EQ(SCN_AddSetupTeam(kTanks, 0, record_.get(), 0), 1);
  EXPECT_TRUE(SCN_DisbandSetupTeam(1, record_.get()));
  EXPECT_EQ(record_->teams[1].teamType, -1);
  EXPECT_EQ(record_->teamCount, 1);
  // The tanks' crew held entries 6 to 9 behind the six riflemen, so the count falls from 10 to 6.
  EXPECT_EQ(record_->soldierCount, 6);
  EXPECT_EQ(record_->vehicleCount, 0);
  EXPECT_EQ(record_->vehicles[0].vehicleType, -1);
  // A free entry is gone already; -1 is no team.
  EXPECT_TRUE(SCN_DisbandSetupTeam(1, record_.get()));
  EXPECT_FALSE(SCN_TryDisbandSetupTeam(-1, record_.get()));
  EXPECT_TRUE(SCN_TryDisbandSetupTeam(0, record_.get()));
  EXPECT_EQ(record_->teamCount, 0);
  EXPECT_EQ(record_->soldierCount, 0);
}

TEST_F(SetupEntries, MembersWhoMoveKeepTheTeamEntry) {
  ASSERT_EQ(SCN_AddSetupTeam(kReserve, 0, record_.get(), 0), 0);
  ASSERT_EQ(SCN_AddSetupTeam(kReplacements, 0, record_.get(), 0), 1);
  SetupTeamEntry& replacements = record_->teams[1];
  // Opens positions 3 to 5, all wanting a rifleman of kind 7, which is what the one man of the
  // reserve is.
  for (int p = 3; p < 6; ++p) {
    SCN_RemoveSetupSoldier(replacements.members[p], record_.get());
    replacements.members[p] = 0xFFFF;
  }
  const u16 mover = record_->teams[0].members[0];
  // False because the man found a place elsewhere and was not removed. The entry keeps its type
  // with no members, so the reserve can still be told from a free entry.
  EXPECT_FALSE(SCN_TryDisbandSetupTeam(0, record_.get()));
  EXPECT_EQ(record_->teams[0].teamType, kReserve);
  EXPECT_EQ(Members(record_->teams[0]), 0);
  // He keeps his soldier entry; only his number moves, to the first empty position, and his slot
  // is changed to match.
  EXPECT_EQ(replacements.members[3], mover);
  EXPECT_EQ(record_->soldiers[mover].memberSlot, 3);
  EXPECT_EQ(record_->soldiers[mover].soldierType, kRifleman);
}

TEST_F(SetupEntries, MoveMemberNeedsAMatchingEmptySlot) {
  ASSERT_EQ(SCN_AddSetupTeam(kPorters, 0, record_.get(), 0), 0);
  ASSERT_EQ(SCN_AddSetupTeam(kReplacements, 0, record_.get(), 0), 1);
  SCN_RemoveSetupSoldier(record_->teams[1].members[5], record_.get());
  record_->teams[1].members[5] = 0xFFFF;
  // A porter of kind 2 has no place among riflemen of kind 7.
  EXPECT_FALSE(SCN_MoveMemberToOtherTeam(0, 1, record_.get()));
  // Position 27 is the last of 28 and is empty in this team, so there is nobody to move.
  EXPECT_FALSE(SCN_MoveMemberToOtherTeam(0, 27, record_.get()));
  EXPECT_EQ(Members(record_->teams[0]), 4);
}

TEST_F(SetupEntries, SortByClassThenPointsThenKind) {
  // Position 0 counts 3000 points: only a smaller class takes it.
  ASSERT_EQ(SCN_AddSetupTeam(kPorters, 0, record_.get(), 10), 0);   // class 3
  ASSERT_EQ(SCN_AddSetupTeam(kRifles, 0, record_.get(), 11), 1);    // class 2, 100, kind 7
  ASSERT_EQ(SCN_AddSetupTeam(kReserve, 0, record_.get(), 12), 2);   // class 2, 100, kind 9
  ASSERT_EQ(SCN_AddSetupTeam(kGun, 0, record_.get(), 13), 3);       // class 1
  // Set on one team only, to show below that the flag moves along with its entry.
  record_->teams[2].active = 0;
  SCN_DisbandSetupTeam(0, record_.get());
  // The first free entry is used again, so the replacements land in entry 0, ahead of older teams.
  ASSERT_EQ(SCN_AddSetupTeam(kReplacements, 0, record_.get(), 14), 0);  // class 2, 90

  SCN_SortSetupTeams(record_.get());
  // The gun (class 1) takes the first place from the replacements in spite of its 3000 points. In
  // class 2 the two teams of 100 points go by kind, 9 before 7, and the 90 points come last.
  const u32 tags[4] = {13, 12, 11, 14};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(record_->teams[i].tag, tags[i]) << i;
    // The index inside an entry is written anew after the sort; it has to match the position.
    EXPECT_EQ(record_->teams[i].index, i);
  }
  EXPECT_EQ(record_->teams[1].active, 0);
  EXPECT_EQ(record_->teams[2].active, 1);
  EXPECT_EQ(record_->teams[4].teamType, -1);
  EXPECT_EQ(record_->teamCount, 4);
}

TEST_F(SetupEntries, FirstPlaceKeepsItsTeamAgainstMorePoints) {
  ASSERT_EQ(SCN_AddSetupTeam(kReplacements, 0, record_.get(), 1), 0);  // class 2, 90
  ASSERT_EQ(SCN_AddSetupTeam(kRifles, 0, record_.get(), 2), 1);        // class 2, 100
  ASSERT_EQ(SCN_AddSetupTeam(kPorters, 0, record_.get(), 3), 2);       // class 3
  SCN_SortSetupTeams(record_.get());
  // The rifles have 100 points against 90, but in first place the replacements count 3000. Only
  // the later places are ordered by the type's own points.
  EXPECT_EQ(record_->teams[0].tag, 1u);
  EXPECT_EQ(record_->teams[1].tag, 2u);
  EXPECT_EQ(record_->teams[2].tag, 3u);
}

TEST_F(SetupEntries, MoveTeamToAnotherRecord) {
  SCN_ResetSetupRecord(1, other_.get());
  ASSERT_EQ(SCN_AddSetupTeam(kRifles, 0, record_.get(), 0), 0);
  ASSERT_EQ(SCN_AddSetupTeam(kTanks, 0, record_.get(), 5), 1);
  // Fills soldier entries 0 to 3 of the destination, so the crew must get new numbers there.
  ASSERT_EQ(SCN_AddSetupTeam(kPorters, 1, other_.get(), 0), 0);
  // A copy, not a reference, because the move frees this entry in the source record.
  const SetupSoldierEntry driver = record_->soldiers[record_->teams[1].members[0]];

  // The destination comes before the source. The result is the team's entry in the destination,
  // here 1, as the porters hold 0.
  EXPECT_EQ(SCN_MoveSetupTeam(1, other_.get(), record_.get()), 1);
  const SetupTeamEntry& moved = other_->teams[1];
  EXPECT_EQ(moved.teamType, kTanks);
  EXPECT_EQ(moved.tag, 5u);
  EXPECT_EQ(moved.index, 1);
  // Soldiers and team take the player of the record they join; the tag goes along unchanged.
  EXPECT_EQ(moved.player, 1);
  EXPECT_EQ(moved.vehicle, 0);
  EXPECT_EQ(other_->vehicles[0].vehicleType, 0);
  // The crew sat in entries 6 to 9 of the source and sits in 4 to 7 here, so the member numbers
  // have to be written anew.
  for (int p = 0; p < 4; ++p) EXPECT_EQ(moved.members[p], 4 + p);
  EXPECT_EQ(std::memcmp(other_->soldiers[4].name, driver.name, sizeof driver.name), 0);
  EXPECT_EQ(other_->soldiers[4].attrE, driver.attrE);
  EXPECT_EQ(other_->soldiers[4].player, 1);
  EXPECT_EQ(other_->soldierCount, 8);
  EXPECT_EQ(other_->vehicleCount, 1);
  EXPECT_EQ(other_->teamCount, 2);
  EXPECT_EQ(record_->teams[1].teamType, -1);
  EXPECT_EQ(record_->teamCount, 1);
  EXPECT_EQ(record_->soldierCount, 6);
  EXPECT_EQ(record_->vehicleCount, 0);
}

TEST_F(SetupEntries, MoveTeamRefusedWhenItDoesNotFit) {
  SCN_ResetSetupRecord(1, other_.get());
  ASSERT_EQ(SCN_AddSetupTeam(kRifles, 0, record_.get(), 0), 0);
  // Leaves 5 free entries for a team of six: one short, so a check off by one would show.
  for (int i = 0; i < kSetupSoldierEntries - 5; ++i) other_->soldiers[i].soldierType = kPorter;
  const std::vector<u8> source = Bytes(*record_);
  const std::vector<u8> destination = Bytes(*other_);
  EXPECT_EQ(SCN_MoveSetupTeam(0, other_.get(), record_.get()), -1);
  // Both records are compared whole, so a refused move may not leave some soldiers copied or
  // removed.
  EXPECT_EQ(Bytes(*record_), source);
  EXPECT_EQ(Bytes(*other_), destination);
  // Entry 3 holds no team, which is refused in the same way.
  EXPECT_EQ(SCN_MoveSetupTeam(3, other_.get(), record_.get()), -1);
}

TEST_F(SetupEntries, TeamEntryNameIsTheTypeName) {
  std::strcpy(teams_[kRifles].name, "A Team Type Name Of Thirty-Two C");
  ASSERT_EQ(SCN_AddSetupTeam(kRifles, 0, record_.get(), 0), 0);
  // The type's name has 32 characters and the entry's field 32 bytes: 31 characters stay, the last
  // a space, and then the terminator.
  EXPECT_STREQ(record_->teams[0].userName, "A Team Type Name Of Thirty-Two ");
  std::strcpy(record_->teams[0].userName, "Own name");
  std::strcpy(teams_[kRifles].name, "Rifle Squad");
  // The name is replaced even where the team had been given one of its own.
  SCN_SetTeamEntryName(0, &record_->teams[0]);
  EXPECT_STREQ(record_->teams[0].userName, "Rifle Squad");
}


// ---------------------------------------------------------------------------
// Roles and attribute bonuses by member kind

struct KindCase {
  const char* name;
  u32 kind;
  u32 role;      // given when the soldier entry is made
  u32 teamRole;  // given by the team update (an armed rifleman on foot for kind 2)
  i32 bonus;     // at rank 3
};
void PrintTo(const KindCase& c, std::ostream* out) { *out << c.name; }

// Uses the types and seed of SetupEntries; the parameter is added beside its Test base and not
// through TestWithParam.
class KindRoles : public SetupEntries, public ::testing::WithParamInterface<KindCase> {};

// Experience 3 (trait 283) and morale 2 (243) without spread: E and BM are the plain traits
// plus the bonus; kind 2 adds 50 for the rifle in slot 0.
TEST_P(KindRoles, RoleAndBonusOfTheKind) {
  const KindCase& c = GetParam();
  SoldierSetup entry{};
  SCN_FillSoldierEntry(&entry, 0, c.kind, kRifleman, 3, 3, 2, false);
  EXPECT_EQ(entry.role, c.role);
  // For kind 2 the row's bonus is the rank's part alone, 30, and the rifle's 50 is added here; BM
  // below gets only the 30.
  EXPECT_EQ(entry.attrE, 283 + c.bonus + (c.kind == 2 ? 50 : 0));
  EXPECT_EQ(entry.attrBM, 243 + c.bonus);

  // Changing the type before the team is added is enough, because the slot's kind is read when the
  // member is made.
  teams_[kSolo].memberKind[0] = static_cast<i32>(c.kind);
  ASSERT_EQ(SCN_AddSetupTeam(kSolo, 0, record_.get(), 0), 0);
  EXPECT_EQ(record_->soldiers[record_->teams[0].members[0]].role, c.teamRole);
}

// The two roles differ for kinds 2 and 26 only: their entries start with 0, and adding the team
// gives them 4 and 6. Kinds 0, 27 and 33 stay at 0 throughout.
INSTANTIATE_TEST_SUITE_P(
    Table, KindRoles,
    ::testing::Values(
        KindCase{"Kind0", 0, 0, 0, 30}, KindCase{"Kind1", 1, 2, 2, 80},
        KindCase{"Kind2", 2, 0, 4, 30}, KindCase{"Kind3", 3, 1, 1, 45},
        KindCase{"Kind4", 4, 3, 3, 120}, KindCase{"Kind5", 5, 2, 2, 80},
        KindCase{"Kind6", 6, 12, 12, 80}, KindCase{"Kind7", 7, 14, 14, 30},
        KindCase{"Kind8", 8, 15, 15, 30}, KindCase{"Kind9", 9, 13, 13, 30},
        KindCase{"Kind10", 10, 4, 4, 30}, KindCase{"Kind11", 11, 16, 16, 30},
        KindCase{"Kind12", 12, 17, 17, 30}, KindCase{"Kind13", 13, 8, 8, 30},
        KindCase{"Kind14", 14, 18, 18, 30}, KindCase{"Kind15", 15, 19, 19, 360},
        KindCase{"Kind16", 16, 20, 20, 60}, KindCase{"Kind17", 17, 21, 21, 30},
        KindCase{"Kind18", 18, 22, 22, 240}, KindCase{"Kind19", 19, 23, 23, 30},
        KindCase{"Kind20", 20, 10, 10, 30}, KindCase{"Kind21", 21, 24, 24, 30},
        KindCase{"Kind22", 22, 25, 25, 80}, KindCase{"Kind23", 23, 26, 26, 135},
        KindCase{"Kind24", 24, 27, 27, 360}, KindCase{"Kind25", 25, 28, 28, 30},
        KindCase{"Kind26", 26, 0, 6, 30}, KindCase{"Kind27", 27, 0, 0, 30},
        KindCase{"Kind28", 28, 29, 29, 360}, KindCase{"Kind29", 29, 30, 30, 60},
        KindCase{"Kind30", 30, 31, 31, 60}, KindCase{"Kind31", 31, 32, 32, 135},
        KindCase{"Kind32", 32, 33, 33, 135}, KindCase{"Kind33", 33, 0, 0, 30}),
    [](const ::testing::TestParamInfo<KindCase>& info) { return std::string(info.param.name); });

// A crew is a gun crew unless its team kind is 1, 2 or 22 and above: seats 0 and 4 show it.
TEST_F(SetupEntries, GunCrewByTeamKind) {
  struct Case {
    i32 teamKind;
    u32 seat0, seat4;
  };
  // 2 against 3 and 21 against 22 are the edges of the range for gun crews.
  const Case cases[] = {{1, 10, 11}, {2, 10, 11}, {3, 8, 9},    {13, 8, 9},
                        {21, 8, 9},  {22, 10, 11}, {40, 10, 11}};
  for (const Case& c : cases) {
    // A reset before each case puts the team back at entry 0; without it the teams would pile up
    // in the record.
    SCN_ResetSetupRecord(0, record_.get());
    teams_[kGun].teamKind = c.teamKind;
    ASSERT_EQ(SCN_AddSetupTeam(kGun, 0, record_.get(), 0), 0);
    const SetupTeamEntry& team = record_->teams[0];
    EXPECT_EQ(record_->soldiers[team.members[0]].role, c.seat0) << "team kind " << c.teamKind;
    EXPECT_EQ(record_->soldiers[team.members[4]].role, c.seat4) << "team kind " << c.teamKind;
  }
}

// ---------------------------------------------------------------------------
// Drawn ratings and ranks: the first draw of each seed, from the generator's rule

// Experience outside 0..5 is drawn (r = draw mod 7); kind 4 adds 120 to the trait.
TEST_F(SetupEntries, DrawnRatingByRemainder) {
  struct Case {
    i32 seed;
    i32 draw;  // the first draw of the seed
    i32 attrE;
  };
  // The seven remainders fall on five ratings: 0 gives 1, 1 and 2 give 2, 3 and 4 give 3, 5 gives
  // 4 and 6 gives 5. The middle ratings are thus the likelier ones.
  const Case cases[] = {
      {1, 24836, 198 + 120},  // r 0: rating 1
      {0, 1, 243 + 120},      // r 1: rating 2
      {4, 5924, 243 + 120},   // r 2: rating 2
      {8, 11847, 283 + 120},  // r 3: rating 3
      {7, 19779, 283 + 120},  // r 4: rating 3
      {3, 8972, 331 + 120},   // r 5: rating 4
      {2, 16904, 398 + 120},  // r 6: rating 5
  };
  for (const Case& c : cases) {
    Rand_SetSeed(c.seed);
    SoldierSetup entry{};
    // Experience -1 forces the draw, while morale 2 is within the scale and uses none, so the
    // experience draw is the seed's first.
    SCN_FillSoldierEntry(&entry, 0, 4, kRifleman, 10, -1, 2, false);
    EXPECT_EQ(entry.attrE, c.attrE) << "draw " << c.draw << " mod 7 = " << c.draw % 7;
  }
}

// A kind without a fixed rank draws it first: r = draw mod 10.
TEST_F(SetupEntries, DrawnRankByRemainder) {
  struct Case {
    i32 seed;
    i32 draw;
    i8 rank;
  };
  // The remainders 0, 1, 2, 3, 4 and 9 give the ranks 0, 1, 1, 2, 3 and 3.
  const Case cases[] = {{12, 17770, 0}, {0, 1, 1},      {3, 8972, 1},
                        {18, 12713, 2}, {2, 16904, 3}, {5, 30759, 3}};
  for (const Case& c : cases) {
    SCN_ResetSetupRecord(0, record_.get());
    // Set for each case just before the add, so that the rank gets the first draw of this seed and
    // not a later one of the case before.
    Rand_SetSeed(c.seed);
    ASSERT_EQ(SCN_AddSetupSoldier(record_.get(), kRifleman, 7, 0, 7, 3, 2, false), 0);
    EXPECT_EQ(record_->soldiers[0].rank, c.rank)
        << "draw " << c.draw << " mod 10 = " << c.draw % 10;
  }
}

// A new team's members take the type's experience and morale ratings, with spread. From
// seed 0 the draws are 1 (P), 24836 (I), 14008 (BM: 8 - 50 = -42); experience 0 draws
// nothing. Kind 1: rank 4, bonus 80.
TEST_F(SetupEntries, NewMembersTakeTheTypesRatingsWithSpread) {
  teams_[kSolo].experienceRating = 0;
  teams_[kSolo].moraleRating = 5;
  ASSERT_EQ(SCN_AddSetupTeam(kSolo, 0, record_.get(), 0), 0);
  const SetupSoldierEntry& soldier = record_->soldiers[record_->teams[0].members[0]];
  EXPECT_EQ(soldier.attrE, 140 + 80);
  // 398 * 42 is 16716, and shifted by 9 that is 32, so BM is 398 - 32 + 80 = 446. The brackets are
  // needed because >> binds more loosely than the minus.
  EXPECT_EQ(soldier.attrBM, 398 - (398 * 42 >> 9) + 80);
  // I: 186 moved by 25 * 0 + 80 + 20 * 5 = 180 512ths toward 511.
  EXPECT_EQ(soldier.attrI, 186 + ((512 - 186) * 180 >> 9));
}

// ---------------------------------------------------------------------------
// Filling a team: a present member strikes out the first slot of his soldier type and kind

TEST_F(SetupEntries, RefillTakesTheSlotNoPresentMemberFills) {
  struct Case {
    const char* what;
    i16 teamType;
    i32 position;  // whose soldier went
    u8 soldierType;
    u32 memberKind;
  };
  // When the rifles lose position 2, the leader strikes out slot 0 and the four others slots 1 to
  // 4, so slot 5 is the first left and asks for kind 7. When the leader goes, the five riflemen
  // strike out 1 to 5 and slot 0 is left.
  const Case cases[] = {
      {"the leader of the rifles", kRifles, 0, kRifleman, 1},
      {"a rifleman of the rifles", kRifles, 2, kRifleman, 7},
      {"the rifleman of the porters", kPorters, 0, kRifleman, 2},
      {"a porter of the porters", kPorters, 3, kPorter, 2},
  };
  for (const Case& c : cases) {
    SCN_ResetSetupRecord(0, record_.get());
    ASSERT_EQ(SCN_AddSetupTeam(c.teamType, 0, record_.get(), 0), 0);
    SetupTeamEntry& team = record_->teams[0];
    const i32 members = Members(team);
    ASSERT_TRUE(SCN_RemoveSetupSoldier(team.members[c.position], record_.get()));
    team.members[c.position] = 0xFFFF;

    // Only one man may come back: the rifles' type has three more slots, but its full strength
    // stops the filling.
    EXPECT_EQ(SCN_FillSetupTeam(0, record_.get(), 3, 2, false), 1) << c.what;
    EXPECT_EQ(Members(team), members) << c.what;
    ASSERT_NE(team.members[c.position], 0xFFFF) << c.what;
    const SetupSoldierEntry& soldier = record_->soldiers[team.members[c.position]];
    EXPECT_EQ(soldier.soldierType, c.soldierType) << c.what;
    EXPECT_EQ(soldier.memberKind, c.memberKind) << c.what;
    // The man takes the empty position even when the slot that asked for him is another one.
    EXPECT_EQ(soldier.memberSlot, c.position) << c.what;
  }
}

// A member moves only to an empty slot that wants both his soldier type and his kind.
TEST_F(SetupEntries, MoveMemberByTheSlotsTypeAndKind) {
  struct Case {
    const char* what;
    i8 slotType;
    i32 slotKind;
    bool moves;
  };
  const Case cases[] = {{"same type and kind", kRifleman, 7, true},
                        {"same type, other kind", kRifleman, 1, false},
                        {"other type, same kind", kPorter, 7, false}};
  for (const Case& c : cases) {
    SCN_ResetSetupRecord(0, record_.get());
    ASSERT_EQ(SCN_AddSetupTeam(kReserve, 0, record_.get(), 0), 0);
    ASSERT_EQ(SCN_AddSetupTeam(kReplacements, 0, record_.get(), 0), 1);
    SetupTeamEntry& replacements = record_->teams[1];
    SCN_RemoveSetupSoldier(replacements.members[5], record_.get());
    replacements.members[5] = 0xFFFF;
    // Changes what the empty position asks for after the team was filled; the five present members
    // are not touched by it.
    teams_[kReplacements].memberSoldierType[5] = c.slotType;
    teams_[kReplacements].memberKind[5] = c.slotKind;
    const u16 mover = record_->teams[0].members[0];

    EXPECT_EQ(SCN_MoveMemberToOtherTeam(0, 0, record_.get()), c.moves) << c.what;
    EXPECT_EQ(replacements.members[5], c.moves ? mover : 0xFFFF) << c.what;
    // After a refusal both sides must be as before: the man still in his team, and the position
    // still empty.
    EXPECT_EQ(record_->teams[0].members[0], c.moves ? 0xFFFF : mover) << c.what;
  }
}

// ---------------------------------------------------------------------------
// Sorting: the exchange rule on one pair of entries behind a first entry that never moves

struct SortKeys {
  // The three values of a team type that decide the order, in the order in which they are
  // compared.
  i32 sortClass;
  i16 pointValue;
  i32 teamKind;
};

struct SortCase {
  const char* name;
  // first describes the team at position 1 before the sort, second the one at position 2.
  SortKeys first, second;
  bool exchanged;
};
void PrintTo(const SortCase& c, std::ostream* out) { *out << c.name; }

class SortPair : public SetupEntries, public ::testing::WithParamInterface<SortCase> {
 protected:
  // Writes into the installed types, so it has to run before the sort; the entries hold only the
  // type's number for class and kind.
  void SetKeys(i16 type, const SortKeys& keys) {
    teams_[type].sortClass = keys.sortClass;
    teams_[type].pointValue = keys.pointValue;
    teams_[type].teamKind = keys.teamKind;
  }
};

TEST_P(SortPair, ExchangesByClassThenPointsThenKind) {
  const SortCase& c = GetParam();
  SetKeys(kSortA, c.first);
  SetKeys(kSortB, c.second);
  // Class 0 keeps this team in front, so the 3000 points that count for position 0 do not touch
  // the pair behind it.
  ASSERT_EQ(SCN_AddSetupTeam(kHead, 0, record_.get(), 0), 0);
  ASSERT_EQ(SCN_AddSetupTeam(kSortA, 0, record_.get(), 1), 1);
  ASSERT_EQ(SCN_AddSetupTeam(kSortB, 0, record_.get(), 2), 2);
  SCN_SortSetupTeams(record_.get());
  EXPECT_EQ(record_->teams[0].tag, 0u);
  EXPECT_EQ(record_->teams[1].tag, c.exchanged ? 2u : 1u);
  EXPECT_EQ(record_->teams[2].tag, c.exchanged ? 1u : 2u);
  EXPECT_EQ(record_->teamCount, 3);
}

// The rows change one key at a time or set two against each other: with a smaller class even 10
// points go before 500, and the kind counts only where class and points are equal.
INSTANTIATE_TEST_SUITE_P(
    Table, SortPair,
    ::testing::Values(
        SortCase{"SmallerClassComesFirst", {2, 100, 7}, {1, 100, 7}, true},
        SortCase{"LargerClassStaysBehind", {1, 100, 7}, {2, 100, 7}, false},
        SortCase{"SmallerClassFirstWhateverItsPoints", {2, 500, 7}, {1, 10, 7}, true},
        SortCase{"MorePointsInTheSameClassComeFirst", {2, 90, 7}, {2, 100, 7}, true},
        SortCase{"FewerPointsStayBehind", {2, 100, 7}, {2, 90, 7}, false},
        SortCase{"MorePointsInALargerClassStayBehind", {1, 90, 7}, {2, 100, 7}, false},
        SortCase{"EqualPointsLargerKindComesFirst", {2, 100, 7}, {2, 100, 9}, true},
        SortCase{"EqualPointsSmallerKindStaysBehind", {2, 100, 9}, {2, 100, 7}, false},
        SortCase{"LargerKindInALargerClassStaysBehind", {1, 100, 7}, {2, 100, 9}, false},
        SortCase{"EqualKeysStay", {2, 100, 7}, {2, 100, 7}, false}),
    [](const ::testing::TestParamInfo<SortCase>& info) { return std::string(info.param.name); });

// A free entry sorts as class 4: a team of a larger class goes behind every free entry
// and out of the count.
TEST_F(SetupEntries, FreeEntriesSortAsClassFour) {
  struct Case {
    i32 sortClass;
    i32 position;
    i16 teamCount;
  };
  // Class 4 ties with the free entries and stays at position 1. Class 5 goes behind all of them to
  // position 14, and the count of 1 then covers only the headquarters.
  const Case cases[] = {{4, 1, 2}, {5, kSetupTeamEntries - 1, 1}};
  for (const Case& c : cases) {
    SCN_ResetSetupRecord(0, record_.get());
    teams_[kSortA].sortClass = c.sortClass;
    ASSERT_EQ(SCN_AddSetupTeam(kHead, 0, record_.get(), 0), 0);
    ASSERT_EQ(SCN_AddSetupTeam(kSortA, 0, record_.get(), 1), 1);
    SCN_SortSetupTeams(record_.get());
    EXPECT_EQ(record_->teams[c.position].tag, 1u) << "class " << c.sortClass;
    EXPECT_EQ(record_->teams[c.position].teamType, kSortA) << "class " << c.sortClass;
    EXPECT_EQ(record_->teamCount, c.teamCount) << "class " << c.sortClass;
  }
}

// ---------------------------------------------------------------------------

TEST_F(SetupEntries, NamesAreCutToTheirFields) {
  // 30 characters for a field of 30 bytes: the last letter is cut so that the terminator fits,
  // which leaves 29.
  std::strcpy(vehicles_[0].name, "A Vehicle Type Name Of ThirtyC");
  ASSERT_EQ(SCN_AddSetupTeam(kTanks, 0, record_.get(), 0), 0);
  EXPECT_STREQ(record_->vehicles[0].name, "A Vehicle Type Name Of Thirty");
  std::strcpy(teams_[kTanks].name, "A Team Type Name Of Thirty-Two C");
  SCN_SetTeamEntryName(0, &record_->teams[0]);
  EXPECT_STREQ(record_->teams[0].userName, "A Team Type Name Of Thirty-Two ");
}

}  // namespace
