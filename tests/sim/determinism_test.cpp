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
    0xa5b369f796d0dfa1ull, 0xa01a6a19267238faull, 0x089509d21fa2dcc9ull,
    0x6aa9e831adce5bf4ull, 0x97de81f3d984f8b4ull, 0x4258cde198b87e58ull,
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
    // The battle runs the real periodic update; only the decisions stand in.
    g_periodicUpdate = COM_UpdateTeamsAndSoldiers;
    LoadMapAndPlace();
    FirstUpdate();
  }

  // The battle start's pass of the periodic update, which resets its schedule, spots and
  // events for the new battle.
  void FirstUpdate() {
    g_firstStepPending = 1;
    COM_UpdateTeamsAndSoldiers(&battle_);
    g_firstStepPending = 0;
  }

  // The engagement's map, and the units placed by the test where the start placement
  // would put them.
  void LoadMapAndPlace() {
    ASSERT_NO_FATAL_FAILURE(LoadMap());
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
    COM_UpdateTeamsAndSoldiers(&battle_);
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

// The same battle on the soldiers' and teams' own decisions, from the set-up call on:
// each team ordered to move on the other side's start column, and each team's contact
// table showing the nearest enemy team in sight, so that the fire choice, the leg choice
// and the team pass all run. No scripted actions.
class DecidingBattle : public Determinism {
 protected:
  void SetUp() override {
    Determinism::SetUp();
    if (HasFatalFailure()) return;
    g_soldierThink = SOL_SoldierThink;
    g_teamThink = TAI_TeamThink;
    Prepare();
  }

  void Prepare() {
    ASSERT_EQ(COM_AllocTeamContactTables(), 1);
    for (i32 p = 0; p < 2; ++p) {
      for (i32 t = 0; t < g_teamCount[p]; ++t) {
        Team& team = g_teams[p][t];
        if (team.teamType == -1) continue;
        const u32 row = team.tile / static_cast<u32>(g_mapWidth);
        const u32 goal = row * static_cast<u32>(g_mapWidth) + (p == 0 ? 31u : 26u);
        TAI_SetTeamOrder(&team, 14, goal, 5, nullptr, 1, 0);
        SeeNearestEnemy(team);
      }
    }
    g_simHooks.clear();
  }

  static void SeeNearestEnemy(const Team& team) {
    const i32 q = 1 - team.player;
    TeamContactRecord& record = g_teamContacts[team.player][team.index];
    i32 best = -1;
    i16 bestDistance = 0;
    for (i32 t = 0; t < g_teamCount[q]; ++t) {
      const Team& enemy = g_teams[q][t];
      if (enemy.teamType == -1) continue;
      const i16 d = Map_PositionDistance(static_cast<i32>(team.tile),
                                         static_cast<i8>(team.subElement),
                                         static_cast<i32>(enemy.tile),
                                         static_cast<i8>(enemy.subElement), 0);
      if (best < 0 || d < bestDistance) {
        best = t;
        bestDistance = d;
      }
    }
    if (best < 0) return;
    TeamContactEntry& e = record.entries[q][best];
    e.distance = bestDistance;
    e.direction = team.player == 0 ? 2 : 6;
    e.value = 20;
    e.inSight = 1;
    e.known = 1;
    record.nearestTeam = record.nearestInSightTeam = record.nearestKnownTeam =
        static_cast<i16>(best);
    record.nearestPlayer = record.nearestInSightPlayer = record.nearestKnownPlayer =
        static_cast<u8>(q);
  }

  std::array<u64, kSteps / kEvery> RunDeciding() {
    std::array<u64, kSteps / kEvery> digests{};
    g_clockStep = 1;
    for (i32 step = 0; step < kSteps; ++step) {
      COM_RunBattleStep(&battle_, n_);
      g_simHooks.clear();
      if ((step + 1) % kEvery == 0) digests[static_cast<size_t>(step / kEvery)] = COM_BattleDigest();
    }
    return digests;
  }
};

// Worked out once from the run and reviewed like those above.
constexpr std::array<u64, kSteps / kEvery> kDecidingDigests = {
    0x72c2070b1d432076ull, 0x559a82fea40abaeeull, 0x81f745cdd207d8c3ull,
    0xae0664023804247cull, 0x39b23b904625609full, 0x9deed47806eb7607ull,
};

TEST_F(DecidingBattle, TheDecidingBattleGivesTheCommittedDigestsTwiceInOneProcess) {
  const auto first = RunDeciding();
  if (first != kDecidingDigests) Print(first);
  EXPECT_EQ(first, kDecidingDigests);
  StartAgain();
  Prepare();
  EXPECT_EQ(RunDeciding(), first);
}

}  // namespace
