// The battle map file: its header, the tile parser and loading. The map's tiles, MTiles,
// geometry, sight lines and tile queries are in data/data.h, which the simulation reads.
#pragma once

#include "data/data.h"

#include "app/app.h"

#include <cstddef>
#include <cstdio>

// ===========================================================================
// The map file (map.cpp)

struct MapHeader {
  char name[50];
  i32 width;
  i32 height;
  i32 value5;  // the numbers of lines 5 and 6 of the map file, kept as read
  i32 value6;
};

void Map_BuildTileRings();
void Map_BuildMapFileName(const char* mapName, char* path, size_t size);
// The Battle's map from the maps folder into `pathBuffer` (260 characters) and loaded;
// then each MTile's presence from the Battle's control grid. 1 or the loader's result.
i32 Map_LoadMapTiles(const Battle* battle, char* pathBuffer);
// Each region's presence bytes from the control grid: its holder's byte set, the rest
// clear.
void Map_SetRegionPresence(const Battle* battle);
i32 Map_ParseTileSection(std::FILE* file, const char* path, bool perElementHeights);
i32 Map_ReadMapHeader(const char* path, MapHeader* header);
void Map_RecomputeAllTiles();
i32 SCN_ReadTextLine(char* buffer, i32 n, std::FILE* file);
i32 SCN_ReadTextLineBare(char* buffer, i32 n, std::FILE* file);
