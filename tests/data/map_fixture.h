// A small element table and in-memory maps for the map tests.
#pragma once

#include "data/map.h"
#include "data/setup.h"
#include "data/game_data.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace map_test {

// The sample data: the base data and maps path buffers point at data/tables and
// data/maps for the object's life; the map loaded meanwhile is freed with it.
class SampleData {
 public:
  SampleData() = default;
  ~SampleData() { Map_FreeMapTiles(); }
  SampleData(const SampleData&) = delete;
  SampleData& operator=(const SampleData&) = delete;

  const std::string& maps() const { return maps_.path(); }
  std::string MapPath(const char* name) const { return maps_.path() + name + ".txt"; }

 private:
  tqvm_test::DataFolder tables_{0, tqvm_test::SampleDataFolder("tables")};
  tqvm_test::DataFolder maps_{1, tqvm_test::SampleDataFolder("maps")};
};

enum : i16 {
  kOpen = 0,
  kFloor = 1,      // building floor
  kWall = 2,       // building wall
  kNoClass2 = 3,   // impassable to vehicle class 2 only
  kOpaque = 4,     // blocks sight up to its top
  kTypes = 160,    // room for every id the sample maps use
};

inline ElementType OpenElement() {
  ElementType type{};
  for (i32& v : type.vehicleMove) v = 10;
  for (i32& v : type.soldierMove) v = 5;
  type.rubbleTo = type.crushTo = type.burnTo = -1;
  type.objectSprite = -1;
  return type;
}

class MapFixture {
 public:
  MapFixture() : types_(kTypes, OpenElement()) {
    types_[kFloor].flags = 8;
    types_[kFloor].height = 24;
    types_[kWall].flags = 8 | 4;
    types_[kWall].height = 24;
    types_[kNoClass2].vehicleMove[2] = 0;
    types_[kOpaque].flags = 1;
    types_[kOpaque].height = 30;
    tables_.Elements(types_.data(), kTypes);
    Map_BuildTileRings();
  }
  ~MapFixture() {
    Map_FreeMapTiles();
    g_mapWidth = g_mapHeight = 0;
  }
  MapFixture(const MapFixture&) = delete;
  MapFixture& operator=(const MapFixture&) = delete;

  // An open map at one ground height.
  void Build(i32 width, i32 height, u8 ground) {
    Map_FreeMapTiles();
    g_mapWidth = width;
    g_mapHeight = height;
    g_mapTileCount = width * height;
    g_mTileCount = g_mapTileCount / 3 / 3;
    g_mapTiles = static_cast<MapTile*>(std::calloc(g_mapTileCount, sizeof(MapTile)));
    g_mTiles = static_cast<MTile*>(std::calloc(g_mTileCount + 1, sizeof(MTile)));
    for (i32 t = 0; t < g_mapTileCount; ++t)
      for (i32 e = 0; e < 16; ++e) g_mapTiles[t].groundHeight[e] = ground;
  }

  ElementType& type(i16 id) { return types_[id]; }

 private:
  std::vector<ElementType> types_;
  tqvm_test::TypeTables tables_;
};

}  // namespace map_test
