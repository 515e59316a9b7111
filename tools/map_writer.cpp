#include "tools/map_writer.h"

#include <cmath>
#include <fstream>
#include <sstream>

namespace {

// Element type rows of the sample elements.txt.
constexpr int16_t kOpen = 0;
constexpr int16_t kGrass = 1;
constexpr int16_t kPavedRoad = 2;
constexpr int16_t kDirtRoad = 3;
constexpr int16_t kLightWoods = 4;
constexpr int16_t kHeavyWoods = 5;
constexpr int16_t kStoneWall = 6;
constexpr int16_t kWoodenFloor = 7;
constexpr int16_t kStoneFloor = 8;
constexpr int16_t kDeepWater = 9;
constexpr int16_t kShallowWater = 10;
constexpr int16_t kPloughed = 15;
constexpr int16_t kLowHedge = 17;
constexpr int16_t kOrchard = 21;
constexpr int16_t kWheat = 22;
constexpr int16_t kRough = 23;
constexpr int16_t kCourtyard = 39;
constexpr int16_t kCobbles = 40;
constexpr int16_t kBrickWall = 33;
constexpr int16_t kBrickFloor = 35;
constexpr int16_t kMinefield = 43;
constexpr int16_t kMinedRoad = 44;
constexpr int16_t kFord = 112;
constexpr int16_t kStoneBridge = 124;
constexpr int16_t kWoodenBridge = 156;

}  // namespace

MapDraft::MapDraft(std::string mapName, int w, int h, int16_t fill, uint8_t ground)
    : name(std::move(mapName)),
      width(w),
      height(h),
      elements(static_cast<size_t>(w) * h * 16, fill),
      heights(static_cast<size_t>(w) * h * 16, ground) {}

void MapDraft::Set(int x, int y, int16_t element) {
  if (x < 0 || y < 0 || x >= width * 4 || y >= height * 4) return;
  elements[static_cast<size_t>(y) * width * 4 + x] = element;
}

void MapDraft::SetHeight(int x, int y, uint8_t h) {
  if (x < 0 || y < 0 || x >= width * 4 || y >= height * 4) return;
  heights[static_cast<size_t>(y) * width * 4 + x] = h;
}

int16_t MapDraft::ElementAt(int x, int y) const {
  return elements[static_cast<size_t>(y) * width * 4 + x];
}

uint8_t MapDraft::HeightAt(int x, int y) const {
  return heights[static_cast<size_t>(y) * width * 4 + x];
}

void MapDraft::Fill(int x0, int y0, int x1, int y1, int16_t element) {
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) Set(x, y, element);
}

void MapDraft::FillHeight(int x0, int y0, int x1, int y1, uint8_t h) {
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) SetHeight(x, y, h);
}

void MapDraft::Building(int x0, int y0, int x1, int y1, int16_t wall, int16_t floor) {
  Fill(x0, y0, x1, y1, wall);
  Fill(x0 + 1, y0 + 1, x1 - 1, y1 - 1, floor);
  const int door = (x0 + x1) / 2;
  Set(door, y1, floor);
}

void MapDraft::Hill(int cx, int cy, int radius, int ring, int step) {
  for (int y = cy - radius; y <= cy + radius; ++y)
    for (int x = cx - radius; x <= cx + radius; ++x) {
      if (x < 0 || y < 0 || x >= width * 4 || y >= height * 4) continue;
      const double d = std::sqrt(double(x - cx) * (x - cx) + double(y - cy) * (y - cy));
      if (d > radius) continue;
      const int rise = (static_cast<int>(radius - d) / ring + 1) * step;
      const int h = HeightAt(x, y) + rise;
      SetHeight(x, y, static_cast<uint8_t>(h > 254 ? 254 : h));
    }
}

std::string MapWriter_Text(const MapDraft& draft) {
  std::ostringstream out;
  out << "10\n" << draft.name << '\n' << draft.width << '\n' << draft.height << '\n'
      << draft.value5 << '\n' << draft.value6 << '\n';
  out << "tile, 16 element types row by row, 16 ground heights\n&\n";
  const int rowElements = draft.width * 4;
  for (int tile = 0; tile < draft.width * draft.height; ++tile) {
    const int x0 = tile % draft.width * 4;
    const int y0 = tile / draft.width * 4;
    out << tile;
    for (int e = 0; e < 16; ++e)
      out << ' ' << draft.elements[static_cast<size_t>(y0 + e / 4) * rowElements + x0 + e % 4];
    for (int e = 0; e < 16; ++e)
      out << ' '
          << int(draft.heights[static_cast<size_t>(y0 + e / 4) * rowElements + x0 + e % 4]);
    out << '\n';
  }
  out << "#\n";
  return out.str();
}

bool MapWriter_Write(const MapDraft& draft, const std::string& path, std::string* error) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  if (file) file << MapWriter_Text(draft);
  if (!file || !file.flush()) {
    if (error) *error = path + ": cannot be written";
    return false;
  }
  return true;
}

// 30 x 30 tiles: a road, a hill with height steps, a wood, a walled house and a pond, each
// in its own quarter so that tests can aim lines across one feature at a time.
MapDraft MapWriter_TestMap() {
  MapDraft map("Proving Ground", 30, 30, kGrass, 10);
  map.Fill(0, 58, 119, 61, kDirtRoad);             // east-west road through the middle
  map.Hill(30, 30, 20, 4, 4);                      // north-west: a stepped hill
  map.Fill(72, 8, 104, 40, kLightWoods);           // north-east: a wood with a dense core
  map.Fill(80, 16, 96, 32, kHeavyWoods);
  map.Building(16, 76, 39, 99, kStoneWall, kStoneFloor);  // south-west: a walled house
  map.Fill(76, 76, 103, 103, kShallowWater);       // south-east: a pond
  map.Fill(82, 82, 97, 97, kDeepWater);
  map.FillHeight(76, 76, 103, 103, 8);
  return map;
}

// 90 x 60 tiles: a river with a bridge and a ford, a main road, a walled village, woods,
// two hills (one terraced in steep steps), farm land and a minefield before the ford.
MapDraft MapWriter_BattleMap() {
  MapDraft map("Velmont Crossing", 90, 60, kGrass, 20);
  const int w = 360, h = 240;
  // Farm land and rough ground.
  map.Fill(10, 150, 90, 220, kPloughed);
  map.Fill(100, 170, 170, 230, kWheat);
  map.Fill(280, 10, 340, 60, kRough);
  map.Fill(150, 150, 200, 165, kOrchard);
  for (int x = 10; x <= 90; ++x) map.Set(x, 149, kLowHedge);
  // Hills: a broad one in the north-west, a steep terraced one east of the river.
  map.Hill(70, 50, 45, 5, 3);
  map.Hill(300, 170, 36, 6, 8);
  // Woods.
  map.Fill(180, 10, 230, 70, kLightWoods);
  map.Fill(192, 22, 218, 58, kHeavyWoods);
  map.Fill(20, 90, 60, 130, kLightWoods);
  map.Fill(300, 90, 350, 130, kLightWoods);
  // The river, running north to south east of the village, a little to and fro.
  for (int y = 0; y < h; ++y) {
    const int centre = 250 + static_cast<int>(6 * std::sin(y / 20.0));
    map.Fill(centre - 6, y, centre + 6, y, kShallowWater);
    map.Fill(centre - 3, y, centre + 3, y, kDeepWater);
    map.FillHeight(centre - 6, y, centre + 6, y, 14);
  }
  // Main road west to east across a stone bridge; a dirt road north to south through
  // the village, crossing the river at a ford further south.
  map.Fill(0, 118, w - 1, 121, kPavedRoad);
  for (int x = 238; x <= 262; ++x)
    for (int y = 118; y <= 121; ++y) {
      map.Set(x, y, kStoneBridge);
      map.SetHeight(x, y, 20);
    }
  map.Fill(148, 0, 151, h - 1, kDirtRoad);
  map.Fill(152, 200, 262, 203, kDirtRoad);
  for (int x = 238; x <= 262; ++x)
    for (int y = 200; y <= 203; ++y) {
      map.Set(x, y, kFord);
      map.SetHeight(x, y, 16);
    }
  // The ford's west approach is mined, the road and the fields on both sides of it, short
  // of the river bank.
  map.Fill(216, 192, 235, 215, kMinefield);
  map.Fill(216, 200, 235, 203, kMinedRoad);
  // A footbridge of wood north of the road.
  for (int x = 238; x <= 262; ++x)
    for (int y = 60; y <= 61; ++y) {
      map.Set(x, y, kWoodenBridge);
      map.SetHeight(x, y, 20);
    }
  // The village: a square, walled houses round it, a walled farmyard.
  map.Fill(120, 100, 180, 140, kCobbles);
  map.FillHeight(110, 90, 190, 150, 20);
  map.Fill(140, 108, 159, 131, kCourtyard);
  map.Fill(148, 100, 151, 140, kDirtRoad);
  map.Fill(120, 118, 180, 121, kPavedRoad);
  map.Building(122, 102, 137, 115, kBrickWall, kBrickFloor);
  map.Building(162, 102, 177, 115, kBrickWall, kBrickFloor);
  map.Building(122, 124, 135, 139, kStoneWall, kStoneFloor);
  map.Building(164, 124, 179, 139, kStoneWall, kWoodenFloor);
  map.Building(126, 84, 145, 97, kBrickWall, kBrickFloor);
  map.Building(156, 80, 171, 97, kStoneWall, kStoneFloor);
  // Farmyard wall with a gate, a barn inside.
  map.Fill(184, 126, 220, 126, kStoneWall);
  map.Fill(184, 150, 220, 150, kStoneWall);
  map.Fill(184, 126, 184, 150, kStoneWall);
  map.Fill(220, 126, 220, 150, kStoneWall);
  map.Fill(184, 136, 184, 139, kOpen);
  map.Building(196, 132, 215, 145, kBrickWall, kWoodenFloor);
  return map;
}
