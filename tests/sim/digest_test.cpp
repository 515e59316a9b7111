// The unit digest: the same units give the same digest wherever they lie in memory, and
// any one field changed changes it.
#include <gtest/gtest.h>

#include "core/random.h"
#include "data/data.h"
#include "sim/sim.h"
#include "sim/saved_unit_tables.h"

#include <functional>
#include <string>
#include <vector>

namespace {

// Two players with two soldiers, two team slots and one vehicle each, and four items.
class UnitDigest : public ::testing::Test {
 protected:
  // As the first member it is built before SetUp repoints the global tables, and destroyed after
  // the vectors those tables point into.
  sim_test::SavedUnitTables saved_;
  void SetUp() override {
    Install(soldiers_, teams_, vehicles_, items_);
    // The seed enters the digest, as the Seed case shows, so it gets a fixed start.
    Rand_SetSeed(7);
  }
  // Points the global tables into the caller's vectors, without copying. The vectors must hold at
  // least 4 soldiers, 4 team slots and 2 vehicles, and outlive the digest calls. Player p gets the
  // pair from p * 2: player 1 has soldiers 2 and 3.
  void Install(std::vector<Soldier>& soldiers, std::vector<Team>& teams,
               std::vector<Vehicle>& vehicles, std::vector<WeaponItem>& items) {
    for (i32 p = 0; p < 2; ++p) {
      g_soldiers[p] = &soldiers[p * 2];
      g_soldierCount[p] = 2;
      g_teams[p] = &teams[p * 2];
      g_teamCount[p] = 1;
      // One more slot than the count: team 1 of each side lies beyond the count but within the
      // capacity. The carrier link and the TeamSlotBeyondTheCount case both use such a slot.
      g_teamCapacity[p] = 2;
      g_vehicles[p] = &vehicles[p];
      g_vehicleCount[p] = 1;
      for (i32 t = 0; t < 2; ++t) {
        g_teams[p][t].player = static_cast<u8>(p);
        g_teams[p][t].index = static_cast<i16>(t);
      }
    }
    // Team 0 of player 0 rides in team 1 of player 1.
    g_teams[0][0].carrier = &g_teams[1][1];
    // The same ride seen from the carrier, so both directions of the link enter the setup.
    g_teams[1][1].passengers[0] = &g_teams[0][0];
    g_weaponItems = items.data();
    g_weaponItemCount = static_cast<i32>(items.size());
  }

  std::vector<Soldier> soldiers_ = std::vector<Soldier>(4);
  std::vector<Team> teams_ = std::vector<Team>(4);
  std::vector<Vehicle> vehicles_ = std::vector<Vehicle>(2);
  std::vector<WeaponItem> items_ = std::vector<WeaponItem>(4);
};

TEST_F(UnitDigest, LinksCountAsTheSlotTheyNameNotTheirAddress) {
  const u64 here = COM_UnitDigest();
  EXPECT_EQ(COM_UnitDigest(), here);
  std::vector<Soldier> soldiers(4);
  std::vector<Team> teams(4);
  std::vector<Vehicle> vehicles(2);
  std::vector<WeaponItem> items(4);
  // The first vectors are still alive here, so the second set cannot share their addresses. An
  // equal digest therefore shows that addresses stay out of it.
  Install(soldiers, teams, vehicles, items);
  EXPECT_EQ(COM_UnitDigest(), here);
  // The same link to another slot is another battle.
  g_teams[0][0].carrier = &g_teams[1][0];
  EXPECT_NE(COM_UnitDigest(), here);
}

struct FieldCase {
  std::string name;
  // Runs in the test body, after SetUp, so the tables it writes through are already installed.
  std::function<void()> change;
};

void PrintTo(const FieldCase& c, std::ostream* os) { *os << c.name; }

class UnitDigestField : public UnitDigest, public ::testing::WithParamInterface<FieldCase> {};

// A case has to write a value other than the one SetUp leaves, or the two digests would be equal.
TEST_P(UnitDigestField, ChangesWhenTheFieldDoes) {
  const u64 before = COM_UnitDigest();
  GetParam().change();
  EXPECT_NE(COM_UnitDigest(), before);
}

// Without a name generator the tests are numbered, and PrintTo supplies the readable name.
// TeamGoalPresent stores a team's address merely as a non-null pointer; no AiGoal lies there.
// SoldierCount changes no soldier, only how many the table claims, 2 to 1.
INSTANTIATE_TEST_SUITE_P(
    Fields, UnitDigestField,
    ::testing::Values(
        FieldCase{"SoldierSetupName", [] { g_soldiers[0][0].name[25] = 'x'; }},
        FieldCase{"SoldierSetupLastReserved", [] { g_soldiers[1][1].reserved112[31] = 1; }},
        FieldCase{"SoldierIndex", [] { g_soldiers[0][1].index = 1; }},
        FieldCase{"SoldierReserveAmmoLast", [] { g_soldiers[0][0].reserveAmmo[3][4] = 1; }},
        FieldCase{"SoldierLegActionSequence", [] { g_soldiers[0][0].legAction.sequence = 2; }},
        FieldCase{"SoldierTargetLastSample", [] { g_soldiers[1][0].target.sightSamples[126] = 5; }},
        FieldCase{"SoldierLastField", [] { g_soldiers[1][1].teamThought = 1; }},
        FieldCase{"TeamSetupTag", [] { g_teams[0][1].tag = 9; }},
        FieldCase{"TeamRouteLastWaypoint", [] { g_teams[1][0].route[39].subElement = 3; }},
        FieldCase{"TeamGivenOrderSerial", [] { g_teams[0][0].givenOrder.serial = 4; }},
        FieldCase{"TeamSlotBeyondTheCount", [] { g_teams[1][1].morale = 12; }},
        FieldCase{"TeamLastField", [] { g_teams[0][0].passengersUnloaded = 1; }},
        FieldCase{"TeamGoalPresent",
                  [] { g_teams[0][1].goal = reinterpret_cast<AiGoal*>(&g_teams[0][1]); }},
        FieldCase{"VehicleSetupLastReserved", [] { g_vehicles[0][0].reserved39[40] = 1; }},
        FieldCase{"VehicleMountAmmo", [] { g_vehicles[1][0].mountAmmo[1][2][4] = 3; }},
        FieldCase{"VehicleLastField", [] { g_vehicles[0][0].threatDirections = 8; }},
        FieldCase{"ItemFirstField", [] { g_weaponItems[0].index = 3; }},
        FieldCase{"ItemLastField", [] { g_weaponItems[3].wear = 1; }},
        FieldCase{"SoldierCount", [] { g_soldierCount[1] = 1; }},
        FieldCase{"Seed", [] { Rand_Next(); }}));

}  // namespace
