// Soldier turns on the placed meeting engagement, frozen: an idle rifleman, a rifleman
// whose team sees an enemy foot team (he aims, turns, fires), and a soldier whose legs
// search a step toward a place six tiles off. For each turn, the number of draws of the generator and
// the records the turn wrote must match decision_turns.golden, which was reviewed once by
// hand against the rules; any change of a draw or a result fails here. After a deliberate
// change of the rules, TQVM_WRITE_GOLDEN=1 writes the file anew, to be reviewed again in
// the same commit.
#include "sim/meeting_battle.h"
#include "sim/meeting_place.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

// The draws between two seeds of the generator; -1 beyond 10000.
i32 DrawsBetween(i32 before, i32 after) {
  i32 seed = before;
  for (i32 n = 0; n <= 10000; ++n) {
    if (seed == after) return n;
    seed = Rand_MulMod8(seed, 31415621) + 1;
  }
  return -1;
}

std::filesystem::path GoldenPath() {
  return std::filesystem::path(__FILE__).parent_path() / "decision_turns.golden";
}

void Describe(std::ostream& out, const char* name, const SoldierAction& a) {
  out << " " << name << "=" << a.code << "/" << a.duration << "/" << a.targetTile << "."
      << int{a.targetSubElement} << "/" << int{a.direction} << "/" << a.sequence;
}

// The records a turn writes, one line.
std::string Describe(const Soldier& s, i32 draws) {
  std::ostringstream out;
  out << "draws=" << draws;
  Describe(out, "legs", s.legAction);
  Describe(out, "hands", s.handAction);
  const SoldierTarget& t = s.target;
  out << " legMode=" << s.legMode << " fireStatus=" << s.fireStatus << " facing=" << int{s.facing}
      << " stance=" << s.stance << " dest=" << s.destTile << "." << int{s.destSubElement}
      << " next=" << static_cast<i32>(s.nextStepTile) << "." << int{s.nextStepSubElement}
      << " stall=" << s.routeStall << " target=" << int{t.slot} << "/" << int{t.ammo} << "/"
      << t.fireMode << "/" << t.targetPlayer + 0 << ":" << t.targetTeam << ":" << t.targetSoldier
      << "/" << static_cast<i32>(t.targetTile) << "." << int{t.targetSubElement} << "/range "
      << t.range << "/hit " << t.hitChance << "/effect " << t.effect << "/blind " << t.blind;
  return out.str();
}

class DecisionTurns : public meeting_test::Meeting {
 protected:
  void SetUp() override {
    Meeting::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NO_FATAL_FAILURE(LoadMap());
    meeting_test::PlaceSides();
    ASSERT_EQ(COM_AllocTeamContactTables(), 1);
    g_battleSettingUp = 0;
    g_battleClock = 100;
  }

  // The first soldier of player 0 in a rifle team (kind 7) with a weapon in slot 0.
  Soldier* Rifleman() {
    for (i32 i = 0; i < g_soldierCount[0]; ++i) {
      Soldier& s = g_soldiers[0][i];
      if (s.soldierType == 255 || s.team < 0 || s.weaponSlots[0] < 0) continue;
      if (g_teams[0][s.team].teamKind == 7) return &s;
    }
    return nullptr;
  }

  // The nearest foot team of player 1 in sight of the team, contact value 20.
  void SeeEnemyFootTeam(const Team& team) {
    TeamContactRecord& record = g_teamContacts[0][team.index];
    for (i32 t = 0; t < g_teamCount[1]; ++t) {
      const Team& enemy = g_teams[1][t];
      if (enemy.teamType == -1 || enemy.vehicle != 255) continue;
      TeamContactEntry& e = record.entries[1][t];
      e.distance = Map_PositionDistance(static_cast<i32>(team.tile),
                                        static_cast<i8>(team.subElement),
                                        static_cast<i32>(enemy.tile),
                                        static_cast<i8>(enemy.subElement), 0);
      e.direction = 2;
      e.value = 20;
      e.inSight = 1;
      e.known = 1;
      record.nearestTeam = record.nearestInSightTeam = record.nearestKnownTeam =
          static_cast<i16>(t);
      record.nearestPlayer = record.nearestInSightPlayer = record.nearestKnownPlayer = 1;
      return;
    }
  }

  // Runs one turn of the record from seed 1 and adds its line.
  void Turn(const char* name, Soldier* s, i8 record) {
    Rand_SetSeed(1);
    SOL_SoldierThink(s, record);
    lines_ << name << " " << Describe(*s, DrawsBetween(1, Rand_GetSeed())) << "\n";
  }

  void Compare() {
    const std::string got = lines_.str();
    if (const char* write = std::getenv("TQVM_WRITE_GOLDEN"); write && *write == '1') {
      std::ofstream(GoldenPath()) << got;
      GTEST_SKIP() << "wrote " << GoldenPath();
    }
    std::ifstream in(GoldenPath());
    ASSERT_TRUE(in) << "no " << GoldenPath();
    std::stringstream want;
    want << in.rdbuf();
    EXPECT_EQ(got, want.str());
  }

  std::ostringstream lines_;
};

TEST_F(DecisionTurns, FrozenTurnsDrawAndWriteAsReviewed) {
  Soldier* rifleman = Rifleman();
  ASSERT_NE(rifleman, nullptr);
  Team& team = g_teams[0][rifleman->team];

  // Idle: no contact, both records.
  Turn("idle-hands", rifleman, 1);
  Turn("idle-legs", rifleman, 0);

  // His team sees an enemy foot team: the hands choose, then, the action run out, choose
  // again.
  // His legs at rest where he lies, so that he counts as standing still.
  SeeEnemyFootTeam(team);
  rifleman->legAction.code = SOL_ACT_REST;
  rifleman->destTile = rifleman->tile;
  rifleman->destSubElement = rifleman->subElement;
  rifleman->handAction.elapsed = 0;
  Turn("seen-hands", rifleman, 1);
  Turn("seen-hands-again", rifleman, 1);
  // Turned toward the enemy and lying still: his aim run out, he fires.
  Turn("seen-legs", rifleman, 0);
  rifleman->legAction.code = SOL_ACT_REST;
  rifleman->handAction.code = SOL_ACT_AIM;
  rifleman->handAction.elapsed = 0;
  Turn("aimed-hands", rifleman, 1);

  // A step toward a place six tiles east of the team, the team moving there.
  Soldier* mover = rifleman;
  for (i32 i = 0; i < g_soldierCount[0]; ++i) {
    Soldier& s = g_soldiers[0][i];
    if (&s != rifleman && s.team == rifleman->team && s.soldierType != 255) mover = &s;
  }
  const u32 place = team.tile + 6;
  TAI_SetTeamOrder(&team, 14, place, 5, nullptr, 1, 0);
  TAI_TeamThink(&battle_, &team);
  g_simHooks.clear();
  mover->destTile = place;
  mover->destSubElement = 5;
  mover->destDistance = 999;
  mover->legMode = 2;
  mover->legAction.code = SOL_ACT_REST;
  Turn("step-legs", mover, 0);

  Compare();
}

}  // namespace
