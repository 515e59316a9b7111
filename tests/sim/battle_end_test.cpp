// Whether a side has lost, and the end requests of both sides.
#include <gtest/gtest.h>

#include "data/data.h"
#include "sim/sim.h"

#include <memory>
#include <ostream>
#include <string>

namespace {

struct LostCase {
  const char* name;
  u8 status;
  u8 side;
  u8 ignoreScore;
  i32 score;  // the side's location score now; the other side's is the opposite of zero
  bool lost;
};
void PrintTo(const LostCase& c, std::ostream* os) { *os << c.name; }

class SideHasLost : public ::testing::TestWithParam<LostCase> {};

TEST_P(SideHasLost, ByStatusOrScore) {
  const LostCase& c = GetParam();
  auto battle = std::make_unique<Battle>();
  battle->status = c.status;
  battle->resultRecords[c.side][10] = c.score;
  battle->resultRecords[1 - c.side][10] = c.score == 0 ? 9 : 0;
  battle->resultRecords[c.side][9] = c.score == 0 ? 9 : 0;  // the score at the start
  EXPECT_EQ(INT_SideHasLost(battle.get(), c.side, c.ignoreScore), c.lost);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SideHasLost,
    ::testing::Values(LostCase{"status_2_side_0", 2, 0, 1, 5, true},
                      LostCase{"status_4_side_0", 4, 0, 1, 5, true},
                      LostCase{"status_14_side_0", 14, 0, 1, 5, true},
                      LostCase{"status_3_side_1", 3, 1, 1, 5, true},
                      LostCase{"status_5_side_1", 5, 1, 1, 5, true},
                      LostCase{"status_15_side_1", 15, 1, 1, 5, true},
                      LostCase{"other_sides_status_is_no_loss", 3, 0, 1, 5, false},
                      LostCase{"running_with_score", 1, 0, 0, 5, false},
                      LostCase{"running_no_score_side_0", 1, 0, 0, 0, true},
                      LostCase{"running_no_score_side_1", 1, 1, 0, 0, true},
                      LostCase{"no_score_ignored", 1, 1, 1, 0, false},
                      LostCase{"no_score_but_enemy_lost", 3, 0, 0, 0, false},
                      LostCase{"no_score_but_enemy_lost_15", 15, 0, 0, 0, false},
                      LostCase{"no_score_side_1_enemy_lost", 14, 1, 0, 0, false},
                      LostCase{"no_score_end_by_time", 7, 1, 0, 0, true}),
    [](const auto& info) { return std::string(info.param.name); });

struct RequestCase {
  const char* name;
  u8 first;
  u8 second;
  bool both;
  u32 waiting;  // left at 77 when both asked
};
void PrintTo(const RequestCase& c, std::ostream* os) { *os << c.name; }

class EndRequests : public ::testing::TestWithParam<RequestCase> {};

TEST_P(EndRequests, BothOrWhoIsWaiting) {
  const RequestCase& c = GetParam();
  auto battle = std::make_unique<Battle>();
  battle->endRequest[0] = c.first;
  battle->endRequest[1] = c.second;
  u32 waiting = 77;
  EXPECT_EQ(INT_BothSidesEndRequested(battle.get(), &waiting), c.both);
  EXPECT_EQ(waiting, c.waiting);
}

INSTANTIATE_TEST_SUITE_P(Cases, EndRequests,
                         ::testing::Values(RequestCase{"both", 1, 1, true, 77},
                                           RequestCase{"only_player_1", 0, 1, false, 1},
                                           RequestCase{"only_player_0", 1, 0, false, 2},
                                           RequestCase{"neither", 0, 0, false, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
