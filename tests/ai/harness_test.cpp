// The layer and the simulation's order bridge together, on the double: the tick hands out
// task goals, the simulation's goal table turns each into a team order and its order-end
// bridge answers on the real Team, and what reaches the command queue is counted.
#include "ai/ai_world.h"

#include "data/data.h"
#include "sim/sim.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

i32 Count(const std::string& text, const std::string& line) {
  i32 n = 0;
  for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) ++n;
  return n;
}

struct Order {
  AiUnit* unit;
  AiGoal* task;
  i32 kind;
};

class Harness : public ::testing::Test {
 protected:
  Harness() : world_(30, 21) {}
  void SetUp() override {
    // Without members the order bridge touches no soldier.
    own_ = world_.AddTeam(0, 4, 4, 1);
    own_->members[0] = 0xFFFF;
    enemy_ = world_.AddTeam(1, 10, 4, 1);
    enemy_->members[0] = 0xFFFF;
    unit_ = world_.AddUnit(own_);
    target_ = world_.AddUnit(enemy_);
    ASSERT_NE(unit_, nullptr);
    ASSERT_NE(target_, nullptr);
    baseReports_ = Cmd_HookLines();
  }
  // The player's order as the command queue gives it: the unit is held by it.
  void Assign(AiGoal* goal) {
    ASSERT_NE(goal, nullptr);
    Ai_SetUnitControlMode(unit_, 1);
    SAI_AssignUnitGoal(unit_, goal);
  }
  // Ticks until a task goal of the unit goes out as an order (at most 20 ticks): the
  // simulation takes it as its slice does.
  Order Out() {
    for (i32 i = 0; i < 20; ++i) {
      world_.sim().clock += 5;
      SAI_Tick(1);
      while (AiGoal* task = SAI_NextTaskGoalForOrder()) {
        // As the slice does: the team carries the goal and is given its order.
        Team* team = Ai_UnitTeam(Ai_GoalUnit(task));
        const i32 kind = COM_GoalTypeToOrder(task);
        if (team) {
          team->goal = task;
          team->givenOrder.kind = static_cast<u32>(kind);
        }
        if (Ai_GoalUnit(task) == unit_) return {unit_, task, kind};
      }
    }
    return {nullptr, nullptr, -1};
  }
  // The command queue's reports since the test began.
  std::string Reports() const { return std::string(Cmd_HookLines()).substr(baseReports_.size()); }

  AiWorld world_;
  Team* own_ = nullptr;
  Team* enemy_ = nullptr;
  AiUnit* unit_ = nullptr;
  AiUnit* target_ = nullptr;
  std::string baseReports_;
};

// Dig in: order 2; the end of digging (result 17) reaches the command queue as the dig-in
// goal's end with 36, once, however long the battle goes on.
TEST_F(Harness, ADigInEndsOnceWith36) {
  Assign(SAI_GoalHold(unit_, 5, 2));
  const Order o = Out();
  ASSERT_NE(o.task, nullptr);
  EXPECT_EQ(Ai_GoalType(o.task), GOAL_DIG_IN);
  EXPECT_EQ(o.kind, 2);
  INT_ReportOrderResult(own_, 17);
  EXPECT_EQ(Count(Reports(), "hook Cmd_OnGoalOutcome g12 36\n"), 1) << Reports();
  EXPECT_EQ(Ai_UnitGoal(unit_), nullptr);
  for (i32 i = 0; i < 10; ++i) {
    world_.sim().clock += 5;
    SAI_Tick(1);
    while (SAI_NextTaskGoalForOrder()) {
    }
  }
  EXPECT_EQ(Count(Reports(), "g12 36"), 1) << Reports();
}

// Defend: order 12; a done order (result 0) leaves the defend task running and reports
// nothing.
TEST_F(Harness, ADefendStaysOnResult0) {
  Assign(SAI_GoalDefend(unit_, 2, 0, 1000));
  const Order o = Out();
  ASSERT_NE(o.task, nullptr);
  EXPECT_EQ(Ai_GoalType(o.task), GOAL_DEFEND);
  EXPECT_EQ(o.kind, 12);
  INT_ReportOrderResult(own_, 0);
  EXPECT_EQ(Ai_UnitTaskGoal(unit_), o.task);
  EXPECT_EQ(own_->goal, o.task);
  ASSERT_NE(Ai_UnitGoal(unit_), nullptr);
  EXPECT_EQ(Ai_GoalType(Ai_UnitGoal(unit_)), GOAL_DEFEND);
  EXPECT_EQ(Count(Reports(), "hook Cmd_OnGoalOutcome"), 0) << Reports();
}

// Fire at a unit: the fire goal's step attacks the target, order 17 aimed at its team.
TEST_F(Harness, AFireOrderAtAUnitAttacks) {
  const AiLocation* at = Ai_UnitLocation(target_);
  ASSERT_NE(at, nullptr);
  Assign(SAI_GoalFireAt(unit_, at->cellX, at->cellY, at->subTile, target_, at->tilePos));
  const Order o = Out();
  ASSERT_NE(o.task, nullptr);
  EXPECT_EQ(Ai_GoalType(o.task), GOAL_ATTACK_UNIT);
  EXPECT_EQ(o.kind, 17);
  EXPECT_EQ(Ai_UnitTeam(Ai_GoalTargetUnit(o.task)), enemy_);
}

}  // namespace
