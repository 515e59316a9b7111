// The installed team tables give every team a task type (its team class) that moves as
// its team does, and the two sides' tables together hold every task type.
#include "support/install_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kTaskTypes = 21;
constexpr int kFoot = -1;

// Per task type: the terrain's movement class of its team class (-1 on foot, else the
// vehicle's: 0 pushed, 1 truck, 2 armoured car, 3 half-track, 4 tracked) and the strategic
// layer's mover class (0 foot, 1 tracked armour, 2 wheels and half-tracks, 3 guns).
struct TaskTypeClasses {
  int movement;
  int mover;
};
constexpr TaskTypeClasses kClasses[kTaskTypes] = {
    {kFoot, 0}, {kFoot, 0}, {kFoot, 0}, {kFoot, 0}, {kFoot, 0}, {kFoot, 0}, {kFoot, 0},
    {kFoot, 0}, {1, 2},     {2, 2},     {3, 2},     {4, 1},     {4, 1},     {4, 1},
    {0, 3},     {0, 3},     {0, 3},     {kFoot, 0}, {3, 2},     {4, 1},     {3, 2}};

using Table = std::vector<std::vector<std::string>>;

// The rows of an installed table, split at its tabs; empty when its count line and its
// rows disagree.
Table ReadTable(const fs::path& path) {
  const std::vector<std::string> lines = tqvm_test::ReadLines(path);
  if (lines.empty()) return {};
  const size_t count = static_cast<size_t>(std::atoi(lines[0].c_str()));
  if (count == 0 || lines.size() < count + 1) return {};
  Table rows;
  for (size_t i = 1; i <= count; ++i) {
    std::vector<std::string> columns;
    std::stringstream in(lines[i]);
    for (std::string column; std::getline(in, column, '\t');) columns.push_back(column);
    rows.push_back(columns);
  }
  return rows;
}

// Columns, counted from 1 as the tables' description counts them.
constexpr size_t kTeamClassColumn = 15;
constexpr size_t kTeamVehicleColumn = 73;
constexpr size_t kMoveClassColumn = 121;

class SampleTaskTypes : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string error;
    inst_ = tqvm_test::MakeInstallationFromData(false, &error).release();
    ASSERT_TRUE(inst_) << error;
    const fs::path base = inst_->game / "Data" / "Base";
    teams_[0] = ReadTable(base / "blueteams.txt");
    teams_[1] = ReadTable(base / "redteams.txt");
    vehicles_ = ReadTable(base / "vehicles.txt");
  }
  static void TearDownTestSuite() {
    delete inst_;
    inst_ = nullptr;
  }

  static int Column(const std::vector<std::string>& row, size_t column) {
    return column <= row.size() ? std::atoi(row[column - 1].c_str()) : -9999;
  }

  static tqvm_test::Installation* inst_;
  static Table teams_[2];
  static Table vehicles_;
};

tqvm_test::Installation* SampleTaskTypes::inst_ = nullptr;
Table SampleTaskTypes::teams_[2];
Table SampleTaskTypes::vehicles_;

// The two class tables above agree: foot is mover 0, tracked 1, the other vehicles 2 and
// the pushed guns 3.
TEST_F(SampleTaskTypes, TheTwoClassTablesAgree) {
  for (int t = 0; t < kTaskTypes; ++t) {
    const int movement = kClasses[t].movement;
    const int mover = movement == kFoot ? 0 : movement == 4 ? 1 : movement == 0 ? 3 : 2;
    EXPECT_EQ(kClasses[t].mover, mover) << "task type " << t;
  }
}

// A foot type's team has no vehicle; any other type's team has a vehicle of the type's
// movement class.
TEST_F(SampleTaskTypes, EveryTeamClassMovesAsItsTaskType) {
  ASSERT_FALSE(vehicles_.empty());
  const char* const files[2] = {"blueteams.txt", "redteams.txt"};
  for (int side = 0; side < 2; ++side) {
    ASSERT_FALSE(teams_[side].empty()) << files[side];
    for (size_t r = 0; r < teams_[side].size(); ++r) {
      const std::vector<std::string>& row = teams_[side][r];
      const std::string where = std::string(files[side]) + " row " + std::to_string(r) + " (" +
                                (row.empty() ? "" : row[0]) + ")";
      const int taskType = Column(row, kTeamClassColumn);
      ASSERT_TRUE(taskType >= 0 && taskType < kTaskTypes) << where << ": " << taskType;
      const int vehicle = Column(row, kTeamVehicleColumn);
      const int movement = kClasses[taskType].movement;
      if (movement == kFoot) {
        EXPECT_EQ(vehicle, -1) << where << ": a foot task type with a vehicle";
        continue;
      }
      ASSERT_TRUE(vehicle >= 0 && static_cast<size_t>(vehicle) < vehicles_.size())
          << where << ": task type " << taskType << " without a vehicle";
      EXPECT_EQ(Column(vehicles_[static_cast<size_t>(vehicle)], kMoveClassColumn), movement)
          << where << ": task type " << taskType << " on vehicle " << vehicle;
    }
  }
}

TEST_F(SampleTaskTypes, TheTwoSidesCoverEveryTaskType) {
  std::set<int> present;
  for (const Table& table : teams_)
    for (const auto& row : table) present.insert(Column(row, kTeamClassColumn));
  for (int t = 0; t < kTaskTypes; ++t) EXPECT_EQ(present.count(t), 1u) << "task type " << t;
}

}  // namespace

namespace {

constexpr size_t kTeamKindColumn = 6;
constexpr size_t kBehaviourColumn = 79;
constexpr size_t kCrossesDiagonalsColumn = 80;

bool IsVehicleSampleKind(int kind) { return kind >= 33 && kind <= 35; }

// The visibility build's set-up names types 0 and 34 for Army and 7 and 34 for OPFOR: the
// first of each side must be a foot type and the second a vehicle the build takes as its
// vehicle sample, or that side's sets cannot be built.
TEST_F(SampleTaskTypes, TheVisibilitySetUpFindsAFootAndAVehicleSample) {
  struct Sample {
    int side;
    size_t row;
    bool vehicle;
  };
  const Sample samples[] = {{0, 0, false}, {0, 34, true}, {1, 7, false}, {1, 34, true}};
  for (const Sample& s : samples) {
    ASSERT_LT(s.row, teams_[s.side].size()) << "side " << s.side << " row " << s.row;
    const std::vector<std::string>& row = teams_[s.side][s.row];
    const std::string where = "side " + std::to_string(s.side) + " row " + std::to_string(s.row);
    const int kind = Column(row, kTeamKindColumn);
    const int taskType = Column(row, kTeamClassColumn);
    ASSERT_TRUE(taskType >= 0 && taskType < kTaskTypes) << where;
    EXPECT_EQ(IsVehicleSampleKind(kind), s.vehicle) << where << ": kind " << kind;
    EXPECT_EQ(Column(row, kTeamVehicleColumn) >= 0, s.vehicle) << where;
    EXPECT_EQ(kClasses[taskType].movement != kFoot, s.vehicle) << where;
  }
}

// The strategic layer's own rules need foot teams that engage at once (behaviour code 3),
// a tank (task type 11, 12, 13 or 19) that crosses diagonals and one that keeps to its
// lane, on both sides.
TEST_F(SampleTaskTypes, EachSideHasTheBehavioursTheStrategicLayerTellsApart) {
  for (int side = 0; side < 2; ++side) {
    bool engagingFoot = false, diagonalTank = false, laneTank = false;
    for (const auto& row : teams_[side]) {
      const int taskType = Column(row, kTeamClassColumn);
      if (taskType < 0 || taskType >= kTaskTypes) continue;
      const bool foot = kClasses[taskType].movement == kFoot;
      const bool tank = kClasses[taskType].mover == 1;
      engagingFoot = engagingFoot || (foot && Column(row, kBehaviourColumn) == 3);
      diagonalTank = diagonalTank || (tank && Column(row, kCrossesDiagonalsColumn) == 1);
      laneTank = laneTank || (tank && Column(row, kCrossesDiagonalsColumn) == 0);
    }
    EXPECT_TRUE(engagingFoot) << "side " << side;
    EXPECT_TRUE(diagonalTank) << "side " << side;
    EXPECT_TRUE(laneTank) << "side " << side;
  }
}

}  // namespace
