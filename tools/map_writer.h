// Map text files for the sample installation: a draft painted element by element and
// written in the form the game's map loader reads.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct MapDraft {
  MapDraft(std::string name, int width, int height, int16_t fill, uint8_t ground);

  // Element coordinates: x 0..4 * width - 1, y 0..4 * height - 1; outside is ignored.
  void Set(int x, int y, int16_t element);
  void SetHeight(int x, int y, uint8_t height);
  void Fill(int x0, int y0, int x1, int y1, int16_t element);  // inclusive corners
  void FillHeight(int x0, int y0, int x1, int y1, uint8_t height);
  // A building: a wall ring round a floor, with a door gap in the south wall.
  void Building(int x0, int y0, int x1, int y1, int16_t wall, int16_t floor);
  // A round hill: the ground rises by `step` every `ring` elements toward the top.
  void Hill(int cx, int cy, int radius, int ring, int step);
  int16_t ElementAt(int x, int y) const;
  uint8_t HeightAt(int x, int y) const;

  std::string name;
  int width;
  int height;
  int value5 = 0;
  int value6 = 0;
  std::vector<int16_t> elements;
  std::vector<uint8_t> heights;
};

std::string MapWriter_Text(const MapDraft& draft);
bool MapWriter_Write(const MapDraft& draft, const std::string& path, std::string* error);

// The two sample maps, data/maps/<name>.txt.
MapDraft MapWriter_TestMap();
MapDraft MapWriter_BattleMap();
