// The battle's unit arrays and the set-up parts the records share with the set-up
// entries, the roster files and the debriefing.
#include "data/setup.h"

#include <cstring>
#include <type_traits>

Soldier* g_soldiers[kMaxPlayers];
i16 g_soldierCount[kMaxPlayers];
Team* g_teams[kMaxPlayers];
i16 g_teamCount[kMaxPlayers];
i16 g_teamCapacity[kMaxPlayers];
Vehicle* g_vehicles[kMaxPlayers];
u8 g_vehicleCount[kMaxPlayers];

// The parts are laid out as stored, so a whole part may be assigned from one record to
// another; the stored bytes still come from the writers below.
static_assert(sizeof(SoldierSetup) == kSoldierSetupBytes);
static_assert(sizeof(TeamSetup) == kTeamSetupBytes);
static_assert(sizeof(VehicleSetup) == kVehicleSetupBytes);
// The arrays are allocated zero-filled and copied as bytes.
static_assert(std::is_trivially_copyable_v<Soldier> && std::is_trivially_copyable_v<Team> &&
              std::is_trivially_copyable_v<Vehicle>);

namespace {

void Put16(u8* out, u16 value) {
  out[0] = static_cast<u8>(value);
  out[1] = static_cast<u8>(value >> 8);
}

void Put32(u8* out, u32 value) {
  for (int i = 0; i < 4; ++i) out[i] = static_cast<u8>(value >> (8 * i));
}

u16 Get16(const u8* in) { return static_cast<u16>(in[0] | (in[1] << 8)); }

u32 Get32(const u8* in) {
  return static_cast<u32>(in[0]) | (static_cast<u32>(in[1]) << 8) |
         (static_cast<u32>(in[2]) << 16) | (static_cast<u32>(in[3]) << 24);
}

void SetUnknown(char* name) { std::memcpy(name, "Unknown", 8); }

}  // namespace

void SCN_WriteSoldierSetup(const SoldierSetup& part, u8* out) {
  std::memcpy(out + 0, part.name, 26);
  out[26] = part.soldierType;
  out[27] = part.memberSlot;
  out[28] = static_cast<u8>(part.rank);
  std::memcpy(out + 29, part.reserved29, 3);
  Put32(out + 32, static_cast<u32>(part.attrL));
  Put32(out + 36, static_cast<u32>(part.attrP));
  Put32(out + 40, static_cast<u32>(part.attrI));
  Put32(out + 44, static_cast<u32>(part.attrE));
  Put32(out + 48, static_cast<u32>(part.attrBM));
  Put32(out + 52, part.memberKind);
  Put16(out + 56, static_cast<u16>(part.careerScore));
  std::memcpy(out + 58, part.reserved58, 2);
  for (int i = 0; i < 5; ++i) Put32(out + 60 + 4 * i, static_cast<u32>(part.awards[i]));
  Put32(out + 80, static_cast<u32>(part.woundCount));
  Put32(out + 84, static_cast<u32>(part.worstHealth));
  for (int i = 0; i < 10; ++i) Put16(out + 88 + 2 * i, part.career[i]);
  Put32(out + 108, part.role);
  std::memcpy(out + 112, part.reserved112, 32);
}

void SCN_ReadSoldierSetup(const u8* in, SoldierSetup* part) {
  std::memcpy(part->name, in + 0, 26);
  part->name[25] = '\0';
  part->soldierType = in[26];
  part->memberSlot = in[27];
  part->rank = static_cast<i8>(in[28]);
  std::memcpy(part->reserved29, in + 29, 3);
  part->attrL = static_cast<i32>(Get32(in + 32));
  part->attrP = static_cast<i32>(Get32(in + 36));
  part->attrI = static_cast<i32>(Get32(in + 40));
  part->attrE = static_cast<i32>(Get32(in + 44));
  part->attrBM = static_cast<i32>(Get32(in + 48));
  part->memberKind = Get32(in + 52);
  part->careerScore = static_cast<i16>(Get16(in + 56));
  std::memcpy(part->reserved58, in + 58, 2);
  for (int i = 0; i < 5; ++i) part->awards[i] = static_cast<i32>(Get32(in + 60 + 4 * i));
  part->woundCount = static_cast<i32>(Get32(in + 80));
  part->worstHealth = static_cast<i32>(Get32(in + 84));
  for (int i = 0; i < 10; ++i) part->career[i] = Get16(in + 88 + 2 * i);
  part->role = Get32(in + 108);
  std::memcpy(part->reserved112, in + 112, 32);
}

void SCN_WriteTeamSetup(const TeamSetup& part, u8* out) {
  std::memcpy(out + 0, part.userName, 32);
  Put16(out + 32, static_cast<u16>(part.teamType));
  for (int i = 0; i < kTeamMemberSlots; ++i) Put16(out + 34 + 2 * i, part.members[i]);
  out[90] = part.vehicle;
  out[91] = part.reserved91;
  Put32(out + 92, static_cast<u32>(part.setupMorale));
  Put32(out + 96, static_cast<u32>(part.setupE));
  Put16(out + 100, static_cast<u16>(part.pointValue));
  std::memcpy(out + 102, part.reserved102, 2);
  Put32(out + 104, static_cast<u32>(part.setupBM));
  out[108] = part.noMessages;
  std::memcpy(out + 109, part.reserved109, 7);
  Put32(out + 116, part.tag);
}

void SCN_ReadTeamSetup(const u8* in, TeamSetup* part) {
  std::memcpy(part->userName, in + 0, 32);
  part->userName[31] = '\0';
  part->teamType = static_cast<i16>(Get16(in + 32));
  for (int i = 0; i < kTeamMemberSlots; ++i) part->members[i] = Get16(in + 34 + 2 * i);
  part->vehicle = in[90];
  part->reserved91 = in[91];
  part->setupMorale = static_cast<i32>(Get32(in + 92));
  part->setupE = static_cast<i32>(Get32(in + 96));
  part->pointValue = static_cast<i16>(Get16(in + 100));
  std::memcpy(part->reserved102, in + 102, 2);
  part->setupBM = static_cast<i32>(Get32(in + 104));
  part->noMessages = in[108];
  std::memcpy(part->reserved109, in + 109, 7);
  part->tag = Get32(in + 116);
}

void SCN_WriteVehicleSetup(const VehicleSetup& part, u8* out) {
  std::memcpy(out + 0, part.name, 30);
  out[30] = static_cast<u8>(part.vehicleType);
  for (int mount = 0; mount < 2; ++mount)
    for (int weapon = 0; weapon < 3; ++weapon)
      out[31 + 3 * mount + weapon] = part.weaponLost[mount][weapon];
  out[37] = part.startImmobilised;
  out[38] = part.startBrokenDown;
  std::memcpy(out + 39, part.reserved39, 41);
}

void SCN_ReadVehicleSetup(const u8* in, VehicleSetup* part) {
  std::memcpy(part->name, in + 0, 30);
  part->name[29] = '\0';
  part->vehicleType = static_cast<i8>(in[30]);
  for (int mount = 0; mount < 2; ++mount)
    for (int weapon = 0; weapon < 3; ++weapon)
      part->weaponLost[mount][weapon] = in[31 + 3 * mount + weapon];
  part->startImmobilised = in[37];
  part->startBrokenDown = in[38];
  std::memcpy(part->reserved39, in + 39, 41);
}

void SOL_ResetSoldierSetup(SoldierSetup* part) {
  SetUnknown(part->name);
  part->soldierType = 255;
  part->memberSlot = 255;
  part->rank = -1;
  part->attrL = part->attrP = part->attrI = part->attrE = part->attrBM = 0;
  for (i32& award : part->awards) award = 0;
  part->woundCount = 0;
  part->worstHealth = 0;
  for (u16& counter : part->career) counter = 0;
  part->role = 0;
}

void TAI_ResetTeamSetup(TeamSetup* part) {
  SetUnknown(part->userName);
  part->teamType = -1;
  for (u16& member : part->members) member = 0xFFFF;
  part->vehicle = 255;
  part->setupMorale = 0;
  part->setupE = 0;
  part->pointValue = 0;
  part->setupBM = 0;
  part->noMessages = 0;
  part->tag = 0;
}

void Veh_ResetVehicleSetup(VehicleSetup* part) {
  SetUnknown(part->name);
  part->vehicleType = -1;
  std::memset(part->weaponLost, 0, sizeof part->weaponLost);
  part->startImmobilised = 0;
  part->startBrokenDown = 0;
}
