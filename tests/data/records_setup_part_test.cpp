// The set-up parts of the unit records: their stored bytes at their offsets, the round
// trip through a battle record, and the resets to the empty form.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "data/map.h"
#include "data/setup.h"
#include "data/tables.h"

namespace {

// Checks the stored form of the soldier, team and vehicle set-up parts from three sides. The
// offset tests fill a part with telling values, write it into a zeroed buffer and read single
// fields back through the little-endian helpers. The round-trip test goes the other way, from
// patterned bytes through a part and a battle record back to bytes, which also covers reserved
// bytes. The last tests fix what a read does to an unterminated name and which fields a reset
// clears or leaves alone.
u32 At32(const std::vector<u8>& bytes, size_t offset) {
  // The top byte is widened to u32 before the shift, because as an int a byte of 0x80 or more
  // would run into the sign bit. Bytes FE FF FF FF give 0xFFFFFFFE.
  return bytes[offset] | (bytes[offset + 1] << 8) | (bytes[offset + 2] << 16) |
         (static_cast<u32>(bytes[offset + 3]) << 24);
}
u16 At16(const std::vector<u8>& bytes, size_t offset) {
  return static_cast<u16>(bytes[offset] | (bytes[offset + 1] << 8));
}

// Arbitrary bytes, zero where a text ends, so a read keeps every byte.
std::vector<u8> PatternBytes(size_t size, u32 seed, std::initializer_list<size_t> terminators) {
  std::vector<u8> bytes(size);
  for (u8& byte : bytes) {
    // The unsigned product wraps, so a seed gives the same bytes on each run. Bits 16 to 23 are
    // used because the low bits of such a generator repeat quickly; seed 1 gives 0xC6 as its first
    // byte.
    seed = seed * 1103515245u + 12345u;
    byte = static_cast<u8>(seed >> 16);
  }
  // The zeros go in after the fill, so adding a terminator leaves the other bytes as they were.
  for (size_t at : terminators) bytes[at] = 0;
  return bytes;
}

// The values differ from each other and some are negative or have the top bit set, so a swapped
// field or a wrong sign or width shows up in the stored bytes.
SoldierSetup SampleSoldier() {
  SoldierSetup part{};
  std::strcpy(part.name, "Harlan Voss");
  part.soldierType = 7;
  part.memberSlot = 3;
  part.rank = 10;
  part.attrL = 301;
  part.attrP = -2;
  part.attrI = 250;
  part.attrE = 398;
  part.attrBM = 511;
  part.memberKind = 24;
  part.careerScore = -1234;
  for (int i = 0; i < 5; ++i) part.awards[i] = 100 + i;
  part.woundCount = 2;
  part.worstHealth = 3;
  for (int i = 0; i < 10; ++i) part.career[i] = static_cast<u16>(0xF000 + i);
  part.role = 33;
  for (u8& byte : part.reserved112) byte = 0x5A;
  return part;
}

TEST(SoldierSetupPart, FieldsAtTheirOffsets) {
  std::vector<u8> bytes(kSoldierSetupBytes);
  SCN_WriteSoldierSetup(SampleSoldier(), bytes.data());

  EXPECT_STREQ(reinterpret_cast<const char*>(bytes.data()), "Harlan Voss");
  EXPECT_EQ(bytes[26], 7);
  EXPECT_EQ(bytes[27], 3);
  EXPECT_EQ(bytes[28], 10);
  struct Field {
    size_t offset;
    u32 value;
  };
  // Signed values are compared by their bit pattern, so attrP of -2 is 0xFFFFFFFE. The awards are
  // 4 bytes apart: awards[4] lies at 60 + 4 * 4 = 76 and holds 104.
  const Field fields[] = {{32, 301},         {36, 0xFFFFFFFEu}, {40, 250}, {44, 398},
                          {48, 511},         {52, 24},          {60, 100}, {76, 104},
                          {80, 2},           {84, 3},           {108, 33}};
  for (const Field& field : fields)
    EXPECT_EQ(At32(bytes, field.offset), field.value) << "offset " << field.offset;
  // The score takes two bytes; -1234 is stored as 0xFB2E.
  EXPECT_EQ(At16(bytes, 56), static_cast<u16>(-1234));
  EXPECT_EQ(At16(bytes, 88), 0xF000);
  // The last of the ten counters, at 88 + 9 * 2 = 106.
  EXPECT_EQ(At16(bytes, 106), 0xF009);
  EXPECT_EQ(bytes[112], 0x5A);
  // The last reserved byte, 112 + 31, which is also the end of the record.
  EXPECT_EQ(bytes[143], 0x5A);
}

TEST(TeamSetupPart, FieldsAtTheirOffsets) {
  TeamSetup part{};
  std::strcpy(part.userName, "2nd Rifle Section");
  part.teamType = -1;
  // Slot 0 gets 0 and slot 1 gets 3, so the two reads at 34 and 36 show both the start and the
  // two-byte step of the array.
  for (int i = 0; i < kTeamMemberSlots; ++i) part.members[i] = static_cast<u16>(i * 3);
  part.members[27] = 0xFFFF;
  part.vehicle = 14;
  part.setupMorale = 280;
  part.setupE = 243;
  part.pointValue = 3000;
  part.setupBM = 198;
  part.noMessages = 1;
  part.tag = 0xDEADBEEF;

  std::vector<u8> bytes(kTeamSetupBytes);
  SCN_WriteTeamSetup(part, bytes.data());
  EXPECT_STREQ(reinterpret_cast<const char*>(bytes.data()), "2nd Rifle Section");
  EXPECT_EQ(At16(bytes, 32), 0xFFFF);
  EXPECT_EQ(At16(bytes, 34), 0);
  EXPECT_EQ(At16(bytes, 36), 3);
  // Slot 27 lies at 34 + 27 * 2 = 88.
  EXPECT_EQ(At16(bytes, 88), 0xFFFF);
  EXPECT_EQ(bytes[90], 14);
  EXPECT_EQ(At32(bytes, 92), 280u);
  EXPECT_EQ(At32(bytes, 96), 243u);
  EXPECT_EQ(At16(bytes, 100), 3000);
  EXPECT_EQ(At32(bytes, 104), 198u);
  EXPECT_EQ(bytes[108], 1);
  EXPECT_EQ(At32(bytes, 116), 0xDEADBEEFu);
}

TEST(VehicleSetupPart, FieldsAtTheirOffsets) {
  VehicleSetup part{};
  std::strcpy(part.name, "Kestrel Medium Tank");
  part.vehicleType = -1;
  part.weaponLost[0][2] = 1;
  part.weaponLost[1][0] = 1;
  part.startImmobilised = 1;
  part.startBrokenDown = 1;

  std::vector<u8> bytes(kVehicleSetupBytes);
  SCN_WriteVehicleSetup(part, bytes.data());
  EXPECT_STREQ(reinterpret_cast<const char*>(bytes.data()), "Kestrel Medium Tank");
  // The type of -1 is kept in one byte and so reads as 255.
  EXPECT_EQ(bytes[30], 255);
  // Weapon w of mount m lies at 31 + 3 * m + w: weaponLost[0][2] is byte 33 and weaponLost[1][0]
  // is byte 34.
  const u8 lost[6] = {0, 0, 1, 1, 0, 0};  // mount 0 weapons 0..2, then mount 1
  EXPECT_EQ(std::memcmp(bytes.data() + 31, lost, 6), 0);
  EXPECT_EQ(bytes[37], 1);
  EXPECT_EQ(bytes[38], 1);
}

// Stored bytes read and written again come back the same, reserved bytes included; so
// does a part copied into a battle record and back.
TEST(SetupParts, ReadWriteKeepsEveryByte) {
  {
    // Byte 25 ends the 26-byte name. It must be zero here, since the read terminates the name
    // there and any other value would not come back.
    const std::vector<u8> in = PatternBytes(kSoldierSetupBytes, 1, {25});
    // Left uninitialised on purpose of the check: a field that the read did not fill would hold no
    // defined value to write back.
    SoldierSetup part;
    SCN_ReadSoldierSetup(in.data(), &part);
    Soldier soldier{};
    // Assigning through the base reference replaces only the set-up part of the record and leaves
    // its battle fields alone.
    static_cast<SoldierSetup&>(soldier) = part;
    // A battle field is changed between the two copies to show that it does not reach the stored
    // bytes.
    soldier.health = 4;
    SoldierSetup back = soldier;
    std::vector<u8> out(kSoldierSetupBytes);
    SCN_WriteSoldierSetup(back, out.data());
    EXPECT_EQ(out, in);
  }
  {
    const std::vector<u8> in = PatternBytes(kTeamSetupBytes, 2, {31});
    TeamSetup part;
    SCN_ReadTeamSetup(in.data(), &part);
    Team team{};
    static_cast<TeamSetup&>(team) = part;
    team.status = 5;
    std::vector<u8> out(kTeamSetupBytes);
    SCN_WriteTeamSetup(team, out.data());
    EXPECT_EQ(out, in);
  }
  {
    const std::vector<u8> in = PatternBytes(kVehicleSetupBytes, 3, {29});
    VehicleSetup part;
    SCN_ReadVehicleSetup(in.data(), &part);
    Vehicle vehicle{};
    static_cast<VehicleSetup&>(vehicle) = part;
    vehicle.damageFlags = 8;
    std::vector<u8> out(kVehicleSetupBytes);
    SCN_WriteVehicleSetup(vehicle, out.data());
    EXPECT_EQ(out, in);
  }
}

// A name that fills its field without a terminator is cut to its longest length.
TEST(SetupParts, ReadNamesAreTerminated) {
  std::vector<u8> in(kSoldierSetupBytes, 'A');
  SoldierSetup part;
  SCN_ReadSoldierSetup(in.data(), &part);
  // The field holds 26 letters, so the read gives up the last one for the terminator.
  EXPECT_EQ(std::strlen(part.name), 25u);
  std::vector<u8> team(kTeamSetupBytes, 'B');
  TeamSetup teamPart;
  SCN_ReadTeamSetup(team.data(), &teamPart);
  EXPECT_EQ(std::strlen(teamPart.userName), 31u);
  std::vector<u8> vehicle(kVehicleSetupBytes, 'C');
  VehicleSetup vehiclePart;
  SCN_ReadVehicleSetup(vehicle.data(), &vehiclePart);
  EXPECT_EQ(std::strlen(vehiclePart.name), 29u);
}

TEST(SetupParts, SoldierResetKeepsKindAndCareerScore) {
  SoldierSetup part = SampleSoldier();
  SOL_ResetSoldierSetup(&part);
  EXPECT_STREQ(part.name, "Unknown");
  EXPECT_EQ(part.soldierType, 255);
  EXPECT_EQ(part.memberSlot, 255);
  EXPECT_EQ(part.rank, -1);
  EXPECT_EQ(part.attrL + part.attrP + part.attrI + part.attrE + part.attrBM, 0);
  for (i32 award : part.awards) EXPECT_EQ(award, 0);
  for (u16 counter : part.career) EXPECT_EQ(counter, 0);
  EXPECT_EQ(part.woundCount, 0);
  EXPECT_EQ(part.worstHealth, 0);
  EXPECT_EQ(part.role, 0u);
  EXPECT_EQ(part.memberKind, 24u);
  EXPECT_EQ(part.careerScore, -1234);
  // The reset leaves the reserved bytes as they were, up to the last of the 32.
  EXPECT_EQ(part.reserved112[31], 0x5A);
}

TEST(SetupParts, TeamAndVehicleResets) {
  TeamSetup team{};
  team.teamType = 4;
  team.vehicle = 2;
  team.setupMorale = team.setupE = team.setupBM = 300;
  team.pointValue = 120;
  team.members[5] = 17;
  team.reserved109[0] = 0x77;
  TAI_ResetTeamSetup(&team);
  EXPECT_STREQ(team.userName, "Unknown");
  EXPECT_EQ(team.teamType, -1);
  // The members start at zero, so this shows that the reset writes the empty mark into each slot
  // and does not merely clear it.
  for (u16 member : team.members) EXPECT_EQ(member, 0xFFFF);
  EXPECT_EQ(team.vehicle, 255);
  EXPECT_EQ(team.setupMorale + team.setupE + team.setupBM + team.pointValue, 0);
  EXPECT_EQ(team.reserved109[0], 0x77);

  VehicleSetup vehicle{};
  vehicle.vehicleType = 3;
  std::memset(vehicle.weaponLost, 1, sizeof vehicle.weaponLost);
  vehicle.startImmobilised = vehicle.startBrokenDown = 1;
  Veh_ResetVehicleSetup(&vehicle);
  EXPECT_STREQ(vehicle.name, "Unknown");
  EXPECT_EQ(vehicle.vehicleType, -1);
  std::vector<u8> bytes(kVehicleSetupBytes);
  SCN_WriteVehicleSetup(vehicle, bytes.data());
  // Bytes 31 to 36 are the six lost-weapon flags, 37 and 38 the two start flags; all eight were
  // set before the reset.
  for (int i = 31; i < 39; ++i) EXPECT_EQ(bytes[i], 0) << i;
}

}  // namespace
