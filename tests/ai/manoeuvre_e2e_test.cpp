// The computer's units on their own, without a commander: the tick, the manoeuvre and
// the order bridge together on the double, with the test playing the simulation (a leg
// ends with the team standing at its destination).
#include "ai/ai_world.h"

#include "core/random.h"
#include "sim/sim.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

constexpr i32 kSeed = 4242;
// AI steps the foot unit may take at this seed to choose, move and settle; it takes 9:
// it holds first (the hold roll at step 0), chooses at 7, arrives at 8 and hides at 9.
constexpr i32 kStepBound = 60;

struct Out {
  u32 type;
  i32 order;
  i32 aiClock;
};

// A 30 x 30 map of open ground (10 x 10 cells) with one building cell, (4, 1), of
// defence 80, and an objective of nobody's in cell (5, 2), next to it.
class ManoeuvreE2e : public ::testing::Test {
 protected:
  ManoeuvreE2e() : world_(30, 30) {
    savedSeed_ = Rand_GetSeed();
    Rand_SetSeed(kSeed);
    for (i32 x = 12; x <= 14; ++x)
      for (i32 y = 3; y <= 5; ++y) {
        world_.sim().defenceAt[world_.Tile(x, y)] = 80;
        world_.sim().coverAt[world_.Tile(x, y)] = 60;
        world_.sim().buildingAt[world_.Tile(x, y)] = 1;
      }
    Ai_ComputeCellData();
    SAI_AddObjective(10, 5, 2, 20);
  }
  ~ManoeuvreE2e() override { Rand_SetSeed(savedSeed_); }

  // A computer unit; its Team has no members, so the order bridge touches no soldier.
  AiUnit* Unit(u8 player, i32 x, i32 y, u8 taskType) {
    Team* team = world_.AddTeam(player, x, y, taskType);
    team->members[0] = 0xFFFF;
    AiUnit* unit = world_.AddUnit(team);
    unit->controlMode = 0;
    return unit;
  }

  // One pass of the battle: the clock moves on, the layer ticks, and the simulation takes
  // every task goal handed out. A leg puts the team at its destination and ends done.
  void Pass() {
    world_.sim().clock += 10;
    SAI_Tick(1);
    while (AiGoal* task = SAI_NextTaskGoalForOrder()) {
      AiUnit* unit = Ai_GoalUnit(task);
      Team* team = Ai_UnitTeam(unit);
      const i32 order = COM_GoalTypeToOrder(task);
      if (team) {
        team->goal = task;
        team->givenOrder.kind = static_cast<u32>(order);
      }
      outs_[unit].push_back({task->type, order, g_aiClock});
      if (task->type == GOAL_MOVE_LEG && team && moves_) {
        const i32 tile = Ai_GoalTileIndex(task);
        team->tile = static_cast<u32>(tile);
        team->subElement = Ai_GoalTilePos(task);
        SAI_OnUnitMoved(unit, tile, Ai_GoalTilePos(task));
        INT_ReportOrderResult(team, 0);
      }
    }
  }

  AiWorld world_;
  i32 savedSeed_;
  bool moves_ = true;
  std::map<AiUnit*, std::vector<Out>> outs_;
};

// The foot unit three cells from the building goes there, legs out as move orders,
// arrives, ends the manoeuvre with 7 and hides.
TEST_F(ManoeuvreE2e, AFootUnitMovesIntoTheOnlyBuildingAndHides) {
  AiUnit* unit = Unit(1, 4, 4, 1);  // cell (1, 1)
  ASSERT_EQ(Ai_CellOctileDistance(unit->location, g_aiObjectives->location), 4);
  i16 chosen = 0;
  bool sawChoice = false;
  i32 arrivedAt = -1;
  const std::string ended7 = "u" + std::to_string(unit->unitNumber) + " g8 ended 7";
  bool endedWith7 = false;
  size_t traceSeen = 0, outsBefore = 0;
  for (i32 pass = 0; pass < kStepBound * 10 && arrivedAt < 0; ++pass) {
    Pass();
    const AiGoal* goal = unit->goal;
    if (!sawChoice && goal && goal->type == GOAL_MANOEUVRE && goal->moveStep >= 4 &&
        !Ai_SameCell(goal->destination, unit->location)) {
      sawChoice = true;
      chosen = goal->scoreParts[3];
      const AiCandidate* own = Ai_FindCandidateAt(goal->candidates, unit->location);
      ASSERT_NE(own, nullptr) << "its own cell stays among the candidates";
      EXPECT_GT(chosen, own->finalScore);
      EXPECT_EQ(goal->destination->cellX, 4);
      EXPECT_EQ(goal->destination->cellY, 1);
    }
    // Holding in place may come first: the hide that counts follows the end with 7.
    if (!endedWith7) {
      for (size_t i = traceSeen; i < world_.sim().trace.size(); ++i)
        if (world_.sim().trace[i].find(ended7) != std::string::npos) {
          endedWith7 = true;
          outsBefore = outs_[unit].size();
        }
      traceSeen = world_.sim().trace.size();
    }
    if (endedWith7 && outs_[unit].size() > outsBefore) arrivedAt = outs_[unit].back().aiClock;
  }
  ASSERT_TRUE(sawChoice);
  ASSERT_TRUE(endedWith7);
  ASSERT_GE(arrivedAt, 0) << "no hide within " << kStepBound << " AI steps";
  RecordProperty("ai_steps", arrivedAt);
  EXPECT_LE(arrivedAt, kStepBound);
  std::vector<i32> legOrders;
  for (const Out& o : outs_[unit])
    if (o.type == GOAL_MOVE_LEG) legOrders.push_back(o.order);
  ASSERT_FALSE(legOrders.empty());
  for (i32 order : legOrders) EXPECT_TRUE(order == 18 || order == 14 || order == 11) << order;
  EXPECT_EQ(unit->location->cellX, 4);
  EXPECT_EQ(unit->location->cellY, 1);
  EXPECT_EQ(outs_[unit].back().type, GOAL_HIDE);
}

// A gun that cannot move never gets a leg, however long it manoeuvres.
TEST_F(ManoeuvreE2e, AGunWithoutVehicleValueNeverGetsALeg) {
  AiUnit* gun = Unit(1, 4, 4, 14);
  ASSERT_EQ(gun->vehicleValue, 0);
  for (i32 pass = 0; pass < kStepBound * 10; ++pass) Pass();
  ASSERT_FALSE(outs_[gun].empty());
  for (const Out& o : outs_[gun]) EXPECT_NE(o.type, GOAL_MOVE_LEG);
  EXPECT_EQ(Ai_UnitLocation(gun)->tileIndex, world_.Tile(4, 4));
}

// Two foot units leg toward the building side by side; when the one ahead is fired at,
// the one on open ground within a cell of it ends its leg with 4.
TEST_F(ManoeuvreE2e, AMovingFootUnitBesideOneFiredAtStops) {
  moves_ = false;  // the legs stay under way
  AiUnit* a = Unit(1, 4, 4, 1);
  AiUnit* b = Unit(1, 5, 7, 1);  // cell (1, 2)
  for (i32 pass = 0; pass < kStepBound * 10; ++pass) {
    Pass();
    if (Ai_GoalIsType(a->taskGoal, GOAL_MOVE_LEG) && Ai_GoalIsType(b->taskGoal, GOAL_MOVE_LEG))
      break;
  }
  ASSERT_TRUE(Ai_GoalIsType(a->taskGoal, GOAL_MOVE_LEG));
  ASSERT_TRUE(Ai_GoalIsType(b->taskGoal, GOAL_MOVE_LEG));
  ASSERT_TRUE(Ai_WithinCells(a->location, b->location, 1));
  AiUnit* shooter = Unit(0, 25, 25, 1);
  ASSERT_LT(Ai_LocDefence(b->taskType, b->location, -1), 53u) << "open ground";
  SAI_OnFireFromUnit(shooter, world_.Tile(25, 25), a, Ai_UnitTileIndex(a));
  EXPECT_EQ(b->taskGoal, nullptr);
  // Off the computer's side (no commander) the leg's end with 4 ends the manoeuvre too.
  const std::string ended = "u" + std::to_string(b->unitNumber) + " g8 ended 4";
  bool found = false;
  for (const std::string& line : world_.sim().trace)
    found = found || line.find(ended) != std::string::npos;
  EXPECT_TRUE(found);
}

}  // namespace
