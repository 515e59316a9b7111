// The sample meeting engagement for the benchmarks of the simulation's rules.
#pragma once

#include "ai/ai.h"
#include "app/app.h"
#include "battle/battle.h"
#include "core/random.h"
#include "data/data.h"
#include "data/units_setup.h"
#include "front/front.h"
#include "sample_installation.h"
#include "sim/meeting_place.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>

namespace bench_support {

// Opens the sample installation, then loads the game data. The && keeps that order and skips the
// second step when the first fails. MeetingBattle needs both done beforehand, since it builds its
// path from g_install.
inline bool OpenMeetingInstallation() {
  return OpenSampleInstallation() && Battle_InitGameData() == 1;
}

// The meeting engagement built from seed 1 on its map (its units placed facing each other
// when asked), contact tables allocated and the step's set-up call made; released when
// it goes.
class MeetingBattle {
 public:
  // Each early return leaves ok_ false and n_ zero but still counts as a finished construction, so
  // the destructor runs. Callers test ok() before using the battle.
  MeetingBattle(benchmark::State& state, bool placeSides, i32 clockStep) {
    const std::string path = (g_install->game / "Data" / "Battles" / "VelmontMeeting").string();
    g_battleScenario = new BattleScenario;
    Battle_Recreate(&g_battle);
    units_test::SideRosters sides;
    if (Battle_LoadEngagement(path.c_str(), g_battle, true) != 1 ||
        !units_test::FindSideRosters(&sides)) {
      state.SkipWithError("the meeting engagement did not load with a roster for each side");
      return;
    }
    const std::string map =
        std::string(Path_GetBuffer(1)) + g_battleScenario->GetMapName() + ".txt";
    if (Map_LoadMapTileData(map.c_str()) != 1) {
      state.SkipWithError("the meeting engagement's map did not load");
      return;
    }
    g_gameState = &gameState_;
    g_numSides = 2;
    // Seeded before the weapon items and sides are built, so any random draws made there repeat
    // from one construction to the next.
    Rand_SetSeed(1);
    units_test::MakeWeaponItems(sides);
    units_test::BuildSides(sides);
    if (placeSides) meeting_test::PlaceSides();
    COM_AllocTeamContactTables();
    // The larger of the two sides' soldier counts: 30 and 42 would give 42, so an index below n()
    // can lie past the end of the smaller side.
    n_ = static_cast<u16>(std::max(g_soldierCount[0], g_soldierCount[1]));
    g_battleClock = 0;
    g_clockStep = clockStep;
    // Both flags are up for this single step at clock 0 and down again afterwards, so later steps
    // run as ordinary ones.
    g_firstStepPending = 1;
    g_battleSettingUp = 1;
    COM_RunBattleStep(g_battle, 0);
    g_firstStepPending = 0;
    g_battleSettingUp = 0;
    ok_ = true;
  }
  ~MeetingBattle() {
    SCN_ReleaseScenarioData();
    Map_FreeMapTiles();
    g_gameState = nullptr;
    delete g_battleScenario;
    g_battleScenario = nullptr;
  }
  // g_gameState points into this object, so a copy would leave the global tied to the first one's
  // lifetime.
  MeetingBattle(const MeetingBattle&) = delete;
  MeetingBattle& operator=(const MeetingBattle&) = delete;

  bool ok() const { return ok_; }
  u16 n() const { return n_; }

 private:
  GameState gameState_{};
  u16 n_ = 0;
  bool ok_ = false;
};

}  // namespace bench_support
