// What the recording and replay tests share: a Battle of two players with three teams
// each (and the teams of a third player left from an earlier battle), and the recording's
// files in the test's folder.
#pragma once

#include "battle_fixture.h"
#include "data/battle.h"
#include "sim/sim.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace recording_test {

class Recording : public battle_test::BattleData {
 protected:
  static constexpr i32 kTeams = 3;

  void SetUp() override {
    BattleData::SetUp();
    battle_ = std::make_unique<Battle>();
    std::memset(battle_.get(), 0, sizeof(Battle));
    battle_->replayTimes[1] = -1;
    g_battle = battle_.get();
    for (i32 p = 0; p < kMaxPlayers; ++p) {
      savedTeams_[p] = g_teams[p];
      savedTeamCount_[p] = g_teamCount[p];
      g_teams[p] = nullptr;
      g_teamCount[p] = 0;
    }
    for (i32 p = 0; p < 3; ++p) {
      teams_[p].resize(kTeams);
      for (i32 t = 0; t < kTeams; ++t) {
        teams_[p][t].index = static_cast<i16>(t);
        teams_[p][t].player = static_cast<u8>(p);
        teams_[p][t].teamType = static_cast<i16>(10 * p + t);
      }
      g_teams[p] = teams_[p].data();
      g_teamCount[p] = kTeams;
    }
    savedSides_ = g_numSides;
    g_numSides = 2;
    g_battleClock = 0;
    g_replayReadCount = {};
  }
  void TearDown() override {
    // Issued orders wait on the command queue, which owns them.
    Cmd_ClearPending();
    File_CloseBattleStreams();
    g_battle = nullptr;
    for (i32 p = 0; p < kMaxPlayers; ++p) {
      g_teams[p] = savedTeams_[p];
      g_teamCount[p] = savedTeamCount_[p];
    }
    g_numSides = savedSides_;
    g_battleClock = 0;
    g_netTestClient = false;
    BattleData::TearDown();
  }

  std::string Name() const { return (run_.root() / "rec").string(); }
  std::filesystem::path Path(const char* extension) const { return Name() + extension; }
  std::FILE* OpenOrders(const char* mode) const { return std::fopen(Path(".orders").c_str(), mode); }

  // Hooks of one name, in order.
  static std::vector<std::string> Hooks(const std::string& name) {
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < g_pendingHooks.size()) {
      size_t end = g_pendingHooks.find('\n', at);
      if (end == std::string::npos) end = g_pendingHooks.size();
      std::string line = g_pendingHooks.substr(at, end - at);
      if (line.rfind("hook " + name + " ", 0) == 0 || line == "hook " + name) lines.push_back(line);
      at = end + 1;
    }
    return lines;
  }

  std::unique_ptr<Battle> battle_;
  std::vector<Team> teams_[3];
  Team* savedTeams_[kMaxPlayers] = {};
  i16 savedTeamCount_[kMaxPlayers] = {};
  i32 savedSides_ = 2;
};

// Little-endian record bytes, written by hand as the files hold them.
class Bytes {
 public:
  Bytes& U8(u32 v) {
    b_.push_back(static_cast<u8>(v));
    return *this;
  }
  Bytes& U16(u32 v) { return U8(v).U8(v >> 8); }
  Bytes& U32(u32 v) { return U16(v).U16(v >> 16); }
  Bytes& Zeros(size_t n) {
    b_.insert(b_.end(), n, 0);
    return *this;
  }
  const std::vector<u8>& bytes() const { return b_; }

 private:
  std::vector<u8> b_;
};

}  // namespace recording_test
