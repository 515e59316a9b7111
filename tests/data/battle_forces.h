// A battle's forces for the tests of another subsystem: a Battle with its roster and pool
// sets and the battle groups its rosters name, put in place of the program's own for the
// object's life.
#pragma once

#include "data/battle.h"

#include <memory>
#include <vector>

namespace battle_forces_test {

class Forces {
 public:
  explicit Forces(size_t groupCount) : battle(std::make_unique<Battle>()), groups(groupCount) {
    savedBattle_ = g_battle;
    savedGroups_ = g_battleGroups;
    savedGroupCount_ = g_battleGroupCount;
    battle->rosters = &rosters;
    battle->pools = &pools;
    g_battle = battle.get();
    g_battleGroups = groups.data();
    g_battleGroupCount = static_cast<i32>(groups.size());
  }
  ~Forces() {
    g_battle = savedBattle_;
    g_battleGroups = savedGroups_;
    g_battleGroupCount = savedGroupCount_;
  }
  Forces(const Forces&) = delete;
  Forces& operator=(const Forces&) = delete;

  std::unique_ptr<Battle> battle;
  RosterSet rosters;
  PoolSet pools;
  std::vector<BattleGroup> groups;

 private:
  Battle* savedBattle_;
  BattleGroup* savedGroups_;
  i32 savedGroupCount_;
};

}  // namespace battle_forces_test
