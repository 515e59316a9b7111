// The battle's unit arrays, the set-up parts the records share with the set-up entries,
// the roster files and the debriefing, and the stored form of the set-up record.
#include "data/setup.h"

#include <cstring>
#include <span>
#include <type_traits>

#include "core/bytes.h"

Soldier* g_soldiers[kMaxPlayers];
i16 g_soldierCount[kMaxPlayers];
Team* g_teams[kMaxPlayers];
i16 g_teamCount[kMaxPlayers];
i16 g_teamCapacity[kMaxPlayers];
Vehicle* g_vehicles[kMaxPlayers];
u8 g_vehicleCount[kMaxPlayers];

// The parts are laid out as stored, so a whole part may be assigned from one record to
// another; the stored bytes still come from the layouts below.
static_assert(sizeof(SoldierSetup) == kSoldierSetupBytes);
static_assert(sizeof(TeamSetup) == kTeamSetupBytes);
static_assert(sizeof(VehicleSetup) == kVehicleSetupBytes);
// The arrays are allocated zero-filled and copied as bytes.
static_assert(std::is_trivially_copyable_v<Soldier> && std::is_trivially_copyable_v<Team> &&
              std::is_trivially_copyable_v<Vehicle>);

namespace {

// The set-up parts as stored; each begins its battle record and its set-up entry.

struct SoldierSetupLayout {
  static constexpr size_t kBytes = kSoldierSetupBytes;
  template <class R, class W>
  static constexpr void Fields(R& r, W& w) {
    w.Text(0, r.name);
    w.Num(26, r.soldierType);
    w.Num(27, r.memberSlot);
    w.Num(28, r.rank);
    w.Bytes(29, r.reserved29);
    w.Num(32, r.attrL);
    w.Num(36, r.attrP);
    w.Num(40, r.attrI);
    w.Num(44, r.attrE);
    w.Num(48, r.attrBM);
    w.Num(52, r.memberKind);
    w.Num(56, r.careerScore);
    w.Bytes(58, r.reserved58);
    w.Num(60, r.awards);
    w.Num(80, r.woundCount);
    w.Num(84, r.worstHealth);
    w.Num(88, r.career);
    w.Num(108, r.role);
    w.Bytes(112, r.reserved112);
  }
};

struct TeamSetupLayout {
  static constexpr size_t kBytes = kTeamSetupBytes;
  template <class R, class W>
  static constexpr void Fields(R& r, W& w) {
    w.Text(0, r.userName);
    w.Num(32, r.teamType);
    w.Num(34, r.members);
    w.Num(90, r.vehicle);
    w.Num(91, r.reserved91);
    w.Num(92, r.setupMorale);
    w.Num(96, r.setupE);
    w.Num(100, r.pointValue);
    w.Bytes(102, r.reserved102);
    w.Num(104, r.setupBM);
    w.Num(108, r.noMessages);
    w.Bytes(109, r.reserved109);
    w.Num(116, r.tag);
  }
};

struct VehicleSetupLayout {
  static constexpr size_t kBytes = kVehicleSetupBytes;
  template <class R, class W>
  static constexpr void Fields(R& r, W& w) {
    w.Text(0, r.name);
    w.Num(30, r.vehicleType);
    w.Num(31, r.weaponLost);  // mount 0 weapons 0..2, then mount 1
    w.Num(37, r.startImmobilised);
    w.Num(38, r.startBrokenDown);
    w.Bytes(39, r.reserved39);
  }
};

// The set-up record: each entry is a small head and the entry's set-up part.

struct SoldierEntryLayout {
  static constexpr size_t kBytes = 148;
  template <class R, class W>
  static constexpr void Fields(R& r, W& w) {
    w.Num(0, r.index);
    w.Num(2, r.player);
    w.Num(3, r.headReserved);
    w.Part(4, r, SoldierSetupLayout{});
  }
};

struct VehicleEntryLayout {
  static constexpr size_t kBytes = 84;
  template <class R, class W>
  static constexpr void Fields(R& r, W& w) {
    w.Num(0, r.index);
    w.Num(1, r.player);
    w.Bytes(2, r.headReserved);
    w.Part(4, r, VehicleSetupLayout{});
  }
};

struct TeamEntryLayout {
  static constexpr size_t kBytes = 128;
  template <class R, class W>
  static constexpr void Fields(R& r, W& w) {
    w.Num(0, r.index);
    w.Num(2, r.player);
    w.Num(3, r.headReserved);
    w.Part(4, r, TeamSetupLayout{});
    w.Num(124, r.active);
    w.Bytes(125, r.tailReserved);
  }
};

struct SetupRecordLayout {
  static constexpr size_t kBytes = kSetupRecordBytes;
  template <class R, class W>
  static constexpr void Fields(R& r, W& w) {
    w.Parts(0, r.soldiers, SoldierEntryLayout{});
    w.Num(62160, r.soldierCount);
    w.Bytes(62162, r.reserved62162);
    w.Parts(62164, r.vehicles, VehicleEntryLayout{});
    w.Num(63424, r.vehicleCount);
    w.Bytes(63425, r.reserved63425);
    w.Parts(63428, r.teams, TeamEntryLayout{});
    w.Num(65348, r.teamCount);
    w.Bytes(65350, r.reserved65350);
  }
};

// The callers hand over exactly the part's bytes, so the walk always fits.
template <class L, class R>
void Write(const R& record, u8* out) {
  Bytes_Write<L>(record, std::span<u8>(out, L::kBytes), 0);
}

template <class L, class R>
void Read(const u8* in, R* record) {
  Bytes_Read<L>(std::span<const u8>(in, L::kBytes), 0, record);
}

}  // namespace

void SCN_WriteSoldierSetup(const SoldierSetup& part, u8* out) {
  Write<SoldierSetupLayout>(part, out);
}

void SCN_ReadSoldierSetup(const u8* in, SoldierSetup* part) { Read<SoldierSetupLayout>(in, part); }

void SCN_WriteTeamSetup(const TeamSetup& part, u8* out) { Write<TeamSetupLayout>(part, out); }

void SCN_ReadTeamSetup(const u8* in, TeamSetup* part) { Read<TeamSetupLayout>(in, part); }

void SCN_WriteVehicleSetup(const VehicleSetup& part, u8* out) {
  Write<VehicleSetupLayout>(part, out);
}

void SCN_ReadVehicleSetup(const u8* in, VehicleSetup* part) { Read<VehicleSetupLayout>(in, part); }

void SCN_WriteSetupRecord(const SetupRecord& record, u8* out) {
  Write<SetupRecordLayout>(record, out);
}

void SCN_ReadSetupRecord(const u8* in, SetupRecord* record) {
  Read<SetupRecordLayout>(in, record);
}
