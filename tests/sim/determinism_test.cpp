// A battle repeats bit for bit: from one seed, the same scripted actions give the same
// units, effect spots, terrain events, pending blasts and timed queues every 100 steps,
// in every build, and again in a second battle of the same process.
#include "sim/meeting_battle.h"
#include "sim/meeting_place.h"

#include "sim/actions.h"
#include "sim/fire.h"
#include "sim/queues.h"
#include "sim/teams.h"

#include <array>
#include <cinttypes>

namespace {

constexpr i32 kSteps = 600;
constexpr i32 kEvery = 100;
constexpr i32 kScriptPeriod = 20;

// Worked out once from the run and reviewed: any change to a rule's draws or arithmetic
// moves them. A deliberate change of the rules updates them in the same commit.
constexpr std::array<u64, kSteps / kEvery> kDigests = {
    0xc1ca17be94432816ull, 0x1f5a5903ffeb2bfdull, 0x6096b9868e551c80ull,
    0x58917803b563e606ull, 0x20b66a9aaf279098ull, 0x361dff247acd6495ull,
};

// The first soldier of the other side who can still act, counted from `from`.
Soldier* EnemyOf(const Soldier& s, i32 from) {
  const i32 p = 1 - s.player;
  const i32 count = g_soldierCount[p];
  for (i32 k = 0; k < count; ++k) {
    Soldier& e = g_soldiers[p][(from + k) % count];
    if (e.soldierType != 255 && e.health < 3) return &e;
  }
  return nullptr;
}

// Every soldier's legs get a Move, Dig or Drive and his hands aim at an enemy's place;
// the stand-in decision then chooses Fire for the hands whenever they fall due.
void GiveActions(i32 step) {
  for (i32 p = 0; p < 2; ++p) {
    for (i32 i = 0; i < g_soldierCount[p]; ++i) {
      Soldier& s = g_soldiers[p][i];
      if (s.soldierType == 255 || s.health >= 3 || s.team < 0) continue;
      const Team& team = g_teams[p][s.team];
      SoldierAction& legs = s.legAction;
      legs.elapsed = 0;
      legs.targetTile = s.tile;
      legs.targetSubElement = s.subElement;
      if (team.vehicle != 255 && s.teamSlot == 0) {
        legs.code = SOL_ACT_DRIVE;
        legs.duration = 6;
      } else if ((i + step / kScriptPeriod) % 3 == 0) {
        legs.code = SOL_ACT_MOVE_AVG;
        legs.duration = 4;
        legs.targetSubElement = static_cast<u8>(s.subElement ^ 1);
        legs.direction = (s.subElement & 1) ? 6 : 2;
      } else if ((i + step / kScriptPeriod) % 3 == 1) {
        legs.code = SOL_ACT_DIG;
        legs.duration = 10;
      } else {
        legs.code = SOL_ACT_REST;
        legs.duration = 5;
      }
      ++legs.sequence;
      if (Soldier* e = EnemyOf(s, i + step)) {
        SoldierTarget& t = s.target;
        t.fireMode = 0;
        t.targetVehicle = 255;
        if (i % 3 == 0) {
          // Fire at the ground a few elements ahead, where bursts change the terrain.
          t.targetSoldier = 65535;
          t.targetTeam = 65535;
          t.targetTile = s.tile + static_cast<u32>((p == 0 ? 1 : -1) * 2);
          t.targetSubElement = 5;
        } else {
          t.targetSoldier = e->index;
          t.targetPlayer = static_cast<u8>(e->player);
          t.targetTeam = static_cast<u16>(e->team);
          t.targetTile = e->tile;
          t.targetSubElement = e->subElement;
        }
        t.range = Map_PositionDistance(static_cast<i32>(s.tile), static_cast<i8>(s.subElement),
                                       static_cast<i32>(t.targetTile),
                                       static_cast<i8>(t.targetSubElement), 0);
      }
    }
  }
}

// Off-map fire the script calls in: a burst queued at a soldier of side 1 and a timed
// strike at one of side 0, so that blasts, terrain events and both timed queues take part.
void CallInFire(i32 step) {
  Soldier* a = EnemyOf(g_soldiers[0][0], step);
  Soldier* b = EnemyOf(g_soldiers[1][0], step);
  if (a) COM_QueueBlast(58, 0, 0, static_cast<i32>(a->tile), a->subElement, 8, g_battleClock + 3);
  if (b && g_weaponItems && g_weaponItemCount > 0) {
    WeaponItem* rifle = b->weaponSlots[0] >= 0 ? &g_weaponItems[b->weaponSlots[0]] : nullptr;
    COM_TimedStrikeAt(static_cast<i32>(b->tile), b->subElement, g_battleClock + 10, rifle, 0);
  }
}

class Determinism : public meeting_test::Meeting {
 protected:
  void SetUp() override {
    Meeting::SetUp();
    if (HasFatalFailure()) return;
    LoadMapAndPlace();
  }

  // The engagement's map, and the units placed by the test where the start placement
  // would put them.
  void LoadMapAndPlace() {
    const std::filesystem::path map = std::filesystem::path(tqvm_test::EnvOr("TQVM_DATA_DIR")) /
                                      "maps" / (std::string(scenario_.GetMapName()) + ".txt");
    ASSERT_EQ(Map_LoadMapTileData(map.c_str()), 1) << g_errorText;
    ASSERT_GE(g_mapWidth, 60);
    ASSERT_GE(g_mapHeight, 40);
    meeting_test::PlaceSides();
  }

  // From the set-up call on: 600 calls at clock step 1, the digest after every 100th.
  std::array<u64, kSteps / kEvery> Run() {
    std::array<u64, kSteps / kEvery> digests{};
    g_clockStep = 1;
    step_test::g_handCode = SOL_ACT_FIRE;
    step_test::g_handDuration = 5;
    for (i32 step = 0; step < kSteps; ++step) {
      if (step % kScriptPeriod == 0) GiveActions(step);
      if (step % kEvery == 50) CallInFire(step);
      COM_RunBattleStep(&battle_, n_);
      g_simHooks.clear();
      if ((step + 1) % kEvery == 0) digests[static_cast<size_t>(step / kEvery)] = COM_BattleDigest();
    }
    return digests;
  }

  // The next battle of the same process: the units released and built again from the
  // same seed, then the set-up call.
  void StartAgain() {
    SCN_ReleaseScenarioData();
    units_test::SideRosters sides;
    ASSERT_TRUE(units_test::FindSideRosters(&sides));
    Rand_SetSeed(1);
    ASSERT_TRUE(units_test::MakeWeaponItems(sides));
    units_test::BuildSides(sides);
    LoadMapAndPlace();
    g_battleClock = 0;
    g_sliceIndex = 0;
    g_firstStepPending = 1;
    g_battleSettingUp = 1;
    COM_RunBattleStep(&battle_, 0);
    g_firstStepPending = 0;
  }
};

void Print(const std::array<u64, kSteps / kEvery>& digests) {
  for (u64 d : digests) std::printf("    0x%016" PRIx64 "ull,\n", d);
}

TEST_F(Determinism, TheScriptedBattleGivesTheCommittedDigestsTwiceInOneProcess) {
  const auto first = Run();
  if (first != kDigests) Print(first);
  EXPECT_EQ(first, kDigests);
  StartAgain();
  EXPECT_EQ(Run(), kDigests);
}

}  // namespace
