// Simple decisions for the tests of the battle step's own timing: each records its call
// in g_simHooks and the trace ("hook SOL_SoldierThink player:index record", "hook
// TAI_TeamThink player:index"), a soldier's record rests for a fixed time that can be worked out by
// hand, and a team runs its given order as it stands.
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

// Puts the stand-ins in for its lifetime.
class StandIns {
 public:
  StandIns() : soldier_(g_soldierThink), team_(g_teamThink) {
    g_soldierThink = StandInSoldierThink;
    g_teamThink = StandInTeamThink;
    g_handCode = SOL_ACT_REST;
    g_handDuration = 3;
  }
  ~StandIns() {
    g_soldierThink = soldier_;
    g_teamThink = team_;
  }
  StandIns(const StandIns&) = delete;
  StandIns& operator=(const StandIns&) = delete;

 private:
  SoldierThinkFn soldier_;
  TeamThinkFn team_;
};

}  // namespace step_test
