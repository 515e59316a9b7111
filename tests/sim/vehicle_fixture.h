// A small battle for the vehicle rules: a 4 x 4 tile map of open ground, one player with
// a vehicle (slot 0) and its crew team (slot 0), a few soldiers and weapon items, and
// type tables made here. Every global the rules read is saved and put back.
#pragma once

#include "sim/rifle_w1.h"

#include <gtest/gtest.h>

#include "app/errors_fixture.h"
#include "core/random.h"
#include "data/data.h"
#include "sim/sim_local.h"

#include <memory>
#include <string>
#include <vector>

namespace vehicle_test {

// Each tile holds 4 x 4 elements, so the map is 16 x 16 elements and valid element coordinates run
// from 0 to 15.
constexpr i32 kMapSide = 4;  // tiles
constexpr i32 kSoldiers = 8;
constexpr i32 kTeams = 4;
constexpr i32 kVehicles = 3;
constexpr i32 kItems = 12;

// Each value is both an index into elements_ and the id that SetElement writes into a tile. kOpen
// must stay 0, because the zeroed tiles in SetUp count on it to be open ground, and kElementTypes
// must stay last, because it sizes the table. A new type also needs its properties set in SetUp,
// or it behaves as open ground.
enum : i16 {
  kOpen = 0,
  kWallElement = 1,    // wall, not a building
  kBuildingWall = 2,   // wall and building: impassable straight ahead of a long vehicle
  kNoTracks = 3,       // vehicleMove 0 for every class
  kBridge = 4,         // vehicleMove 0, bridge
  kInterior = 5,       // building interior
  kSunk = 6,
  kHigh = 7,           // height 20, cover 200 / protection 30 at every stance
  kSnow = 8,
  kRoofed = 9,         // roof 30
  kRough = 10,         // vehicleMove 4
  kOpaque = 11,        // blocks sight up to 100 above the ground
  kElementTypes = 12,
};


// Movement values are nonzero for every class, so ground is passable until a type in SetUp
// overrides them. The -1 values stand for no element type and no sprite; a 0 in the first three
// would name kOpen.
inline ElementType OpenGround() {
  ElementType e{};
  for (i32& v : e.vehicleMove) v = 10;
  for (i32& v : e.soldierMove) v = 5;
  e.rubbleTo = e.crushTo = e.burnTo = -1;
  e.objectSprite = -1;
  return e;
}

// The seed after n draws from `seed`, by the generator itself.
inline i32 SeedAfter(i32 seed, i32 n) {
  // The generator has one global seed, so it is kept and put back: asking for a future seed does
  // not disturb the caller's own sequence. With n = 0 no draw is made.
  const i32 saved = Rand_GetSeed();
  Rand_SetSeed(seed);
  for (i32 i = 0; i < n; ++i) Rand_Next();
  const i32 after = Rand_GetSeed();
  Rand_SetSeed(saved);
  return after;
}

// The texts a hit's consequences show: a crewman down or killed, the bail-out and the
// crew team's new name.
inline const char kVehicleLibrary[] = R"({
  "version": "1.0.0.0",
  "strings": {
    "28759": "Gun Crew",
    "28760": "Vehicle Crew",
    "28770": "%s has been killed!",
    "28771": "%s is down!",
    "28774": "Bailing out!",
    "28775": "Abandoning the gun!",
    "28805": "Tank Crew",
    "30025": "Caption One",
    "30026": "Caption Two",
    "30027": "Text missing"
  },
  "dialogs": {},
  "accelerators": {}
})";

// The vectors below own all the tables, and the rules reach them through raw global pointers set
// in SetUp. Tests may change entries freely, but must not resize a vector without also setting its
// global pointer and count again.
class VehicleWorld : public ::testing::Test {
 public:
  // The game run is started once for a suite, not for each test; the battle tables are rebuilt for
  // each test in SetUp.
  static void SetUpTestSuite() {
    run_ = std::make_unique<report_test::GameRun>();
    ASSERT_TRUE(run_->Start({}, kVehicleLibrary));
  }
  static void TearDownTestSuite() { run_.reset(); }

 protected:
  void SetUp() override {
    // This must come before any global is written, or Restore would put back this fixture's own
    // pointers, which dangle once the test object is gone.
    Save();
    elements_.assign(kElementTypes, OpenGround());
    // In flags, 4 marks a wall and 8 a building, so kBuildingWall carries both. Movement values
    // stay at 10 for both wall types: what stops a vehicle there is the flags, not the movement.
    elements_[kWallElement].flags = 4;
    elements_[kWallElement].height = 20;
    elements_[kBuildingWall].flags = 4 | 8;
    elements_[kBuildingWall].height = 20;
    for (i32& v : elements_[kNoTracks].vehicleMove) v = 0;
    for (i32& v : elements_[kBridge].vehicleMove) v = 0;
    elements_[kBridge].flags = 128;
    elements_[kInterior].flags2 = 2;
    elements_[kSunk].flags = 16;
    elements_[kHigh].height = 20;
    for (i32& c : elements_[kHigh].cover) c = 200;
    for (i32& p : elements_[kHigh].protection) p = 30;
    elements_[kSnow].flags2 = 1;
    elements_[kRoofed].roof = 30;
    for (i32& v : elements_[kRough].vehicleMove) v = 4;
    elements_[kOpaque].flags = 1;
    elements_[kOpaque].height = 100;
    g_elementTypes = elements_.data();
    g_elementTypeCount = kElementTypes;

    tiles_.assign(kMapSide * kMapSide, MapTile{});
    // Level ground at 50 everywhere, so a height difference in a result comes from a test's
    // SetHeight or from the element types.
    for (MapTile& t : tiles_)
      for (u8& h : t.groundHeight) h = 50;
    g_mapTiles = tiles_.data();
    g_mapWidth = g_mapHeight = kMapSide;
    g_mapTileCount = kMapSide * kMapSide;
    mTiles_.assign(2, MTile{});
    g_mTiles = mTiles_.data();
    g_mTileCount = 1;
    // No tile rings: a blast here reaches no tile, and a mine's roll is the last draw.
    // A test before may have built them with the real tables.
    for (TileRing& ring : g_tileRings) ring = TileRing{};

    VehicleType tank{};
    // -1 marks an empty weapon place, since 0 is a real index into weaponTypes_.
    for (i32& w : tank.mount0WeaponType) w = -1;
    for (i32& w : tank.mount1WeaponType) w = -1;
    tank.mountCount = 1;
    tank.accel = 10;
    tank.speed = 300;
    tank.moveClass = 4;
    tank.size = 1;
    tank.mainGunMount = -1;
    tank.mainGunPlace = -1;
    // Four identical types. Vehicles share a type by index, so a test that changes
    // vehicleTypes_[0] changes every vehicle whose vehicleType is 0.
    vehicleTypes_.assign(4, tank);
    g_vehicleTypes = vehicleTypes_.data();
    g_vehicleTypeCount = static_cast<i8>(vehicleTypes_.size());

    weaponTypes_.assign(2, RifleW1());
    // Type 1 is the same rifle as type 0 except for its burst of 3.
    weaponTypes_[1].burst = 3;
    g_weaponTypes = weaponTypes_.data();
    g_weaponTypeCount = static_cast<i32>(weaponTypes_.size());

    items_.assign(kItems, WeaponItem{});
    for (i32 i = 0; i < kItems; ++i) {
      items_[i].index = static_cast<i16>(i);
      items_[i].weaponType = 0;
      // 0xFFFF and 255 mean no holder and no vehicle. The zeroes of a fresh record would instead
      // tie each item to soldier 0 and vehicle 0.
      items_[i].holder = 0xFFFF;
      items_[i].vehicle = 255;
    }
    g_weaponItems = items_.data();
    g_weaponItemCount = kItems;

    TeamType teamType{};
    teamTypes_.assign(2, teamType);
    g_teamTypes[0] = teamTypes_.data();
    g_teamTypeCount[0] = 2;
    g_teamTypes[1] = nullptr;
    g_teamTypeCount[1] = 0;

    soldiers_.assign(kSoldiers, Soldier{});
    for (i32 i = 0; i < kSoldiers; ++i) {
      Soldier& s = soldiers_[i];
      s.index = static_cast<i16>(i);
      s.soldierType = 0;
      s.health = 1;
      s.team = -1;
      s.homeTeam = -1;
      // No tile and no element: a soldier is off the map until a test or a rule places him.
      s.tile = 0xFFFFFFFFu;
      s.subElement = 255;
    }
    teams_.assign(kTeams, Team{});
    for (i32 i = 0; i < kTeams; ++i) {
      Team& t = teams_[i];
      t.index = static_cast<i16>(i);
      t.teamType = -1;
      // Empty member slots need 0xFFFF, because 0 would put soldier 0 in every slot of every team.
      for (u16& m : t.members) m = 0xFFFF;
      t.vehicle = 255;
    }
    vehicles_.assign(kVehicles, Vehicle{});
    // All players are emptied first and player 0 is filled afterwards, so no pointer or count from
    // outside the fixture stays visible to the rules.
    for (i32 p = 0; p < kMaxPlayers; ++p) {
      g_soldiers[p] = nullptr;
      g_teams[p] = nullptr;
      g_vehicles[p] = nullptr;
      g_soldierCount[p] = g_teamCount[p] = g_teamCapacity[p] = 0;
      g_vehicleCount[p] = 0;
    }
    g_soldiers[0] = soldiers_.data();
    g_soldierCount[0] = kSoldiers;
    g_teams[0] = teams_.data();
    g_teamCount[0] = g_teamCapacity[0] = kTeams;
    g_vehicles[0] = vehicles_.data();
    g_vehicleCount[0] = kVehicles;
    g_numSides = 2;
    g_battleSettingUp = 0;
    for (i32 i = 0; i < kVehicles; ++i) {
      // The call names a vehicle by index, so g_vehicles and its count are set before it. The
      // mount places are emptied after it, which makes 0xFFFF their final value whatever the call
      // leaves there.
      Veh_InitVehicleRecord(static_cast<i8>(i), 0, 0);
      for (auto& mount : vehicles_[i].mountItems)
        for (u16& item : mount) item = 0xFFFF;
    }

    // Vehicle 0 of type 0 at tile 5 (column 1, row 1), element 5, facing north, crewed by
    // team 0 (a tank team).
    Vehicle& v = vehicles_[0];
    v.vehicleType = 0;
    v.crewTeam = 0;
    // Tile 5 is column 1, row 1, and element 5 is again column 1, row 1 inside it, so the vehicle
    // stands at element coordinates (4 + 1, 4 + 1) = (5, 5).
    PlaceVehicle(v, 5, 5);
    Team& t = teams_[0];
    t.teamType = 0;
    t.teamKind = 22;
    t.vehicle = 0;
    t.tile = 5;
    t.subElement = 5;
    t.goalTile = 0xFFFFFFFFu;
    // Done last, so that tests comparing hook lines see only what their own calls recorded.
    g_simHooks.clear();
  }

  // The globals are put back here, while the vectors still exist; they are destroyed with the test
  // object after this returns.
  void TearDown() override { Restore(); }

  // Front and centre start at the same element. The footprint is marked on the map, but an earlier
  // mark is not lifted: a test that moves a placed vehicle must clear the old place with
  // Map_ClearOccupied first.
  void PlaceVehicle(Vehicle& v, u32 tile, u8 sub) {
    v.tile = v.frontTile = tile;
    v.subElement = v.frontSubElement = sub;
    Map_SetOccupied(static_cast<i32>(tile), static_cast<i8>(sub), 3, 0);
  }

  // Soldier `soldier` in member slot `slot` of team 0 and, unless seat is 7, in that seat
  // of vehicle 0.
  Soldier& Crew(i32 soldier, i32 slot, i32 seat) {
    // The link is made both ways, soldier to team and team to soldier. Tile and homeTeam are left
    // alone, so the soldier stays off the map until the vehicle's refresh or the test places him.
    Soldier& s = soldiers_[soldier];
    s.team = 0;
    s.teamSlot = static_cast<u8>(slot);
    teams_[0].members[slot] = static_cast<u16>(soldier);
    if (seat < 7) vehicles_[0].seats[seat] = static_cast<i16>(soldier);
    return s;
  }

  // Item `item` of weapon type w at a place of vehicle 0.
  void Mount(i32 item, i32 mount, i32 place, u32 w = 0) {
    // Item and vehicle must agree: the item records its vehicle, mount and place, and the
    // vehicle's place records the item. An item already at that place is not detached.
    items_[item].weaponType = w;
    items_[item].vehicle = 0;
    items_[item].mount = static_cast<u8>(mount);
    items_[item].mountSeat = static_cast<u8>(place);
    vehicles_[0].mountItems[mount][place] = static_cast<u16>(item);
  }

  // Element coordinates: x = column x 4 + element column, y likewise.
  static i32 TileOf(i32 x, i32 y) { return (y / 4) * kMapSide + x / 4; }
  // Together with TileOf, (6, 5) gives tile 1 x 4 + 1 = 5 and element 1 x 4 + 2 = 6. Nothing
  // checks the range: x = 16, y = 0 gives tile 4, the first of the next row.
  static u8 ElementOf(i32 x, i32 y) { return static_cast<u8>((y % 4) * 4 + x % 4); }
  void SetElement(i32 x, i32 y, i16 type) { tiles_[TileOf(x, y)].elementIds[ElementOf(x, y)] = type; }
  void SetHeight(i32 x, i32 y, u8 h) { tiles_[TileOf(x, y)].groundHeight[ElementOf(x, y)] = h; }

  // The hook lines recorded so far that begin with "hook <name>".
  std::vector<std::string> Hooks(const std::string& name) const {
    std::vector<std::string> out;
    size_t at = 0;
    // The trailing space keeps a name from matching a longer one that begins with it; a hook
    // without arguments has no space and is matched whole below. The scan steps from newline to
    // newline, so every recorded line must end with one.
    const std::string prefix = "hook " + name + " ";
    while (at < g_simHooks.size()) {
      const size_t end = g_simHooks.find('\n', at);
      const std::string line = g_simHooks.substr(at, end - at);
      if (line.rfind(prefix, 0) == 0 || line == "hook " + name) out.push_back(line);
      at = end + 1;
    }
    return out;
  }

  std::vector<ElementType> elements_;
  std::vector<MapTile> tiles_;
  std::vector<MTile> mTiles_;
  std::vector<VehicleType> vehicleTypes_;
  std::vector<WeaponType> weaponTypes_;
  std::vector<WeaponItem> items_;
  std::vector<TeamType> teamTypes_;
  std::vector<Soldier> soldiers_;
  std::vector<Team> teams_;
  std::vector<Vehicle> vehicles_;

 private:
  // For the tables only pointers and counts are kept, as SetUp redirects the globals and leaves
  // the old tables untouched. The tile rings are kept by value, because SetUp overwrites them in
  // place. A global newly changed by the fixture needs a field here and a line in both Save and
  // Restore.
  struct Saved {
    ElementType* elementTypes;
    i16 elementTypeCount;
    MapTile* mapTiles;
    i32 mapWidth, mapHeight, mapTileCount;
    MTile* mTiles;
    i32 mTileCount;
    VehicleType* vehicleTypes;
    i8 vehicleTypeCount;
    WeaponType* weaponTypes;
    i32 weaponTypeCount;
    WeaponItem* weaponItems;
    i32 weaponItemCount;
    TeamType* teamTypes[2];
    i16 teamTypeCount[2];
    Soldier* soldiers[kMaxPlayers];
    i16 soldierCount[kMaxPlayers];
    Team* teams[kMaxPlayers];
    i16 teamCount[kMaxPlayers];
    i16 teamCapacity[kMaxPlayers];
    Vehicle* vehicles[kMaxPlayers];
    u8 vehicleCount[kMaxPlayers];
    i32 numSides;
    u8 settingUp;
    // SetUp sets neither the seed nor the clock. They are saved because tests may change them, and
    // a test that depends on either must set it itself.
    i32 seed;
    i32 clock;
    TileRing tileRings[4];
  };
  void Save() {
    // The values follow the field order of Saved, so a field added or moved there must be matched
    // here. The seven empty braces are the per-player arrays, filled by the loop below, and the
    // last one is the tile rings.
    s_ = Saved{g_elementTypes, g_elementTypeCount, g_mapTiles, g_mapWidth, g_mapHeight,
               g_mapTileCount, g_mTiles, g_mTileCount, g_vehicleTypes, g_vehicleTypeCount,
               g_weaponTypes, g_weaponTypeCount, g_weaponItems, g_weaponItemCount,
               {g_teamTypes[0], g_teamTypes[1]}, {g_teamTypeCount[0], g_teamTypeCount[1]},
               {}, {}, {}, {}, {}, {}, {}, g_numSides, g_battleSettingUp, Rand_GetSeed(),
               g_battleClock, {}};
    for (i32 r = 0; r < 4; ++r) s_.tileRings[r] = g_tileRings[r];
    for (i32 p = 0; p < kMaxPlayers; ++p) {
      s_.soldiers[p] = g_soldiers[p];
      s_.soldierCount[p] = g_soldierCount[p];
      s_.teams[p] = g_teams[p];
      s_.teamCount[p] = g_teamCount[p];
      s_.teamCapacity[p] = g_teamCapacity[p];
      s_.vehicles[p] = g_vehicles[p];
      s_.vehicleCount[p] = g_vehicleCount[p];
    }
  }
  void Restore() {
    g_elementTypes = s_.elementTypes;
    g_elementTypeCount = s_.elementTypeCount;
    g_mapTiles = s_.mapTiles;
    g_mapWidth = s_.mapWidth;
    g_mapHeight = s_.mapHeight;
    g_mapTileCount = s_.mapTileCount;
    g_mTiles = s_.mTiles;
    g_mTileCount = s_.mTileCount;
    g_vehicleTypes = s_.vehicleTypes;
    g_vehicleTypeCount = s_.vehicleTypeCount;
    g_weaponTypes = s_.weaponTypes;
    g_weaponTypeCount = s_.weaponTypeCount;
    g_weaponItems = s_.weaponItems;
    g_weaponItemCount = s_.weaponItemCount;
    for (i32 side = 0; side < 2; ++side) {
      g_teamTypes[side] = s_.teamTypes[side];
      g_teamTypeCount[side] = s_.teamTypeCount[side];
    }
    for (i32 p = 0; p < kMaxPlayers; ++p) {
      g_soldiers[p] = s_.soldiers[p];
      g_soldierCount[p] = s_.soldierCount[p];
      g_teams[p] = s_.teams[p];
      g_teamCount[p] = s_.teamCount[p];
      g_teamCapacity[p] = s_.teamCapacity[p];
      g_vehicles[p] = s_.vehicles[p];
      g_vehicleCount[p] = s_.vehicleCount[p];
    }
    g_numSides = s_.numSides;
    g_battleSettingUp = s_.settingUp;
    Rand_SetSeed(s_.seed);
    g_battleClock = s_.clock;
    for (i32 r = 0; r < 4; ++r) g_tileRings[r] = s_.tileRings[r];
    g_simHooks.clear();
  }
  Saved s_{};
  // One object shared by every suite built on this class; each suite fills it at its start and
  // releases it at its end.
  static inline std::unique_ptr<report_test::GameRun> run_;
};

}  // namespace vehicle_test
