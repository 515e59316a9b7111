// Simple decisions for the tests of the battle step's own timing: each records its call
// in g_simHooks and the trace ("hook SOL_SoldierThink player:index record", "hook
// TAI_TeamThink player:index"), a soldier's record rests for a fixed time that can be worked out by
// hand, and a team runs its given order as it stands. The periodic update only records
// "hook COM_UpdateTeamsAndSoldiers" and lets the battle go on; tests that want the real
// one put COM_UpdateTeamsAndSoldiers back into g_periodicUpdate.
#pragma once

#include "platform/platform.h"
#include "sim/sim_local.h"

#include <string>

namespace step_test {

// The hand record's code and duration; the legs rest for 3 units.
inline u32 g_handCode = SOL_ACT_REST;
inline i32 g_handDuration = 3;

inline void StandInSoldierThink(Soldier* soldier, i8 record) {
  const std::string line = "hook SOL_SoldierThink " + std::to_string(soldier->player) + ":" +
                           std::to_string(soldier->index) + " " + std::to_string(record);
  g_simHooks += line + "\n";
  sys::trace("%s", line.c_str());
  SoldierAction& a = record == 0 ? soldier->legAction : soldier->handAction;
  a.code = record == 0 ? static_cast<u32>(SOL_ACT_REST) : g_handCode;
  a.duration = record == 0 ? 3 : g_handDuration;
  a.targetTile = soldier->tile;
  a.targetSubElement = soldier->subElement;
  a.direction = static_cast<u8>(soldier->facing / 16);
  ++a.sequence;
}

inline u8 StandInTeamThink(Battle*, Team* team) {
  const std::string line =
      "hook TAI_TeamThink " + std::to_string(team->player) + ":" + std::to_string(team->index);
  g_simHooks += line + "\n";
  sys::trace("%s", line.c_str());
  team->runOrder = team->givenOrder;
  team->currentActivity = team->givenOrder;
  return 0;
}

inline u8 StandInPeriodicUpdate(Battle*) {
  g_simHooks += "hook COM_UpdateTeamsAndSoldiers\n";
  sys::trace("hook COM_UpdateTeamsAndSoldiers");
  return 1;
}

// Puts the stand-ins in for its lifetime.
class StandIns {
 public:
  StandIns() : soldier_(g_soldierThink), team_(g_teamThink), update_(g_periodicUpdate) {
    g_soldierThink = StandInSoldierThink;
    g_teamThink = StandInTeamThink;
    g_periodicUpdate = StandInPeriodicUpdate;
    g_handCode = SOL_ACT_REST;
    g_handDuration = 3;
  }
  ~StandIns() {
    g_soldierThink = soldier_;
    g_teamThink = team_;
    g_periodicUpdate = update_;
  }
  StandIns(const StandIns&) = delete;
  StandIns& operator=(const StandIns&) = delete;

 private:
  SoldierThinkFn soldier_;
  TeamThinkFn team_;
  PeriodicUpdateFn update_;
};

}  // namespace step_test
