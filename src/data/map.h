// The battle map: map tiles and MTiles, map geometry, terrain heights and line of
// sight, and tile queries.
#pragma once

#include "data/data.h"

#include "app/app.h"

#include <cstddef>
#include <cstdio>

// ===========================================================================
// Map tiles, MTiles and the map file (map.cpp)

struct MapHeader {
  char name[50];
  i32 width;
  i32 height;
  i32 value5;  // the numbers of lines 5 and 6 of the map file, kept as read
  i32 value6;
};

struct TileRing {
  i32 count;
  i32 offsets[24][2];  // (column, row)
};

extern i32 g_mTileCount;
extern MTile* g_mTiles;
extern TileRing g_tileRings[4];
extern u16 g_elementNeighbourMask[16];
// Set while the battle is being set up: vehicles do not block sight then.
extern u8 g_battleSettingUp;

void Map_BuildTileRings();
void Map_BuildMapFileName(const char* mapName, char* path, size_t size);
// The Battle's map from the maps folder into `pathBuffer` (260 characters) and loaded;
// then each MTile's presence from the Battle's control grid. 1 or the loader's result.
i32 Map_LoadMapTiles(const Battle* battle, char* pathBuffer);
i32 Map_ParseTileSection(std::FILE* file, const char* path, bool perElementHeights);
i32 Map_ReadMapHeader(const char* path, MapHeader* header);
void Map_RecomputeTile(i32 tile, bool full, u8 notify);
void Map_RecomputeAllTiles();
i32 SCN_ReadTextLine(char* buffer, i32 n, std::FILE* file);
i32 SCN_ReadTextLineBare(char* buffer, i32 n, std::FILE* file);

// ===========================================================================
// Map geometry (map_geometry.cpp)

extern i32 g_compassOffsets[8][2];  // (column, row) step of each direction

i32 Map_ClampColumn(i32 x, i32 dx, u8* clamped);
i32 Map_ClampRow(i32 y, i32 dy, u8* clamped);
bool Map_IsEdgeCellFacing(i32 direction, i32 element);
i16 Map_PositionDistance(i32 tileA, i8 elementA, i32 tileB, i8 elementB, u8 withHeight);
i16 Map_Distance3D(i32 tileA, i8 elementA, i32 tileB, i8 elementB, u8 withHeight);
double Map_FineDistance(i32 tileA, i8 elementA, i8 fxA, i8 fyA, i32 tileB, i8 elementB, i8 fxB,
                        i8 fyB, u8 withHeight);
i32 Map_FacingToPosition(i32 tileA, i8 elementA, i8 fxA, i8 fyA, i32 tileB, i8 elementB, i8 fxB,
                         i8 fyB);
u8 Map_DirectionToPosition(i32 tileA, i8 elementA, i32 tileB, i8 elementB, i32* state);
i32 Map_FacingToDirection(i32 facing);
void Map_PointAlongLine(i32 tileA, i8 elementA, i32 tileB, i8 elementB, i16 k, i32* tile,
                        u8* element);
void Map_TraceSightSamples(i32 tileA, i8 elementA, i8 fxA, i8 fyA, i32 tileB, i8 elementB,
                           i8 fxB, i8 fyB, float t, i32* tile, u8* element, i8* fx, i8* fy);
u8 Map_OppositeDirection(i32 direction);
i32 Map_OppositeFacing(i32 facing);
i32 Map_AddFacing(i32 facing, i32 delta, u8 add);
u8 Map_TurnSense(i32 from, i32 to);
i16 Map_TurnFacingToward(i32 current, i32 target, u16* newFacing);
i32 Map_NextSweepDirection(i32 direction, i32* state, u8 clockwise);
bool Map_SweepSameHeading(i32 dirA, i32 stateA, i32 dirB, i32 stateB);
bool Map_SweepNear(i32 dirA, i32 stateA, i32 dirB, i32 stateB);
bool Map_SweepReached(i32 dirA, i32 stateA, i32 dirB, i32 stateB);
u16 Map_SweepStepsBetween(i32 dirA, i32 stateA, i32 dirB, i32 stateB, u8* firstDirection,
                          i32* firstState);
u8 Map_DirectionMask(i32 direction, i32 state);
i32 Map_DirectionFromMask(u8 mask, i32 side);
i32 Map_StepMTile(i32 direction, i32 mTile);
i32 Map_MTileCellToTile(i32 mColumn, i32 mRow, i32 cell);
u8 Map_TileToMTileSub(i32 tile);

// Terrain heights and line of sight (terrain_los.cpp)
u8 Map_LineHeightAt(i32 tileA, i8 elementA, u8 heightA, i32 tileB, i8 elementB, u8 heightB,
                    i32 tileP, i8 elementP);
bool Map_SightSampleClear(i32 tile, u8 element, u8 lineHeight, i32* hindrance, i8 mode);
// The previous sample that Map_SightSampleClear compares with; the walk leaves its last
// one here, and whoever samples outside the walk sets them first.
extern i32 g_sightPreviousTile;
extern u8 g_sightPreviousElement;
extern u8 g_sightPreviousHeight;
i32 Map_HeightStepClass(u8 a, u8 b);
i32 Map_HeightModifier(u8 eyeHeight, i32 tile, u8 stanceClass, i8 element, i16 distance,
                       i16* ratio);

// Tile queries (tile_queries.cpp)
i32 Map_OccupancyAt(i32 tile, i8 element, u8 mode);
i32 Map_IsPositionFree(i32 tile, i8 element, i32 ownTile, i8 ownElement, u8 mode);
void Map_SetOccupied(i32 tile, i8 element, i32 kind, u8 side);
void Map_ClearOccupied(i32 tile, i8 element, i32 kind);
void Map_MoveOccupant(i32 newTile, i8 newElement, i32 oldTile, i8 oldElement, i32 kind,
                      u8 side);
u8 Map_OccupantSideAt(i32 tile, i8 element);
i16 Map_ElementTypeAt(i32 tile, u8 element);
u16 Map_BuildingCodeAt(i32 tile, u8 element);
bool Map_TileHasMarkedElement(i32 tile);
void Map_ElementCoverPair(i16 ownType, i16 neighbourType, i8 stance, i32* cover,
                          i32* protection);
u8 Map_CoverAtPosition(i32 tile, u8 element, i8 stance, i8 threatDirection, u8 side,
                       i32* cover, i32* protection);
i32 Map_TileFireLevel(i32 tile);
bool Map_IsSideInMTile(i32 mTile, i32 side);
i32 Map_SidePresenceSlot(i32 mTile, i32 side);
i32 Map_ScaleByLevel(i32 value, i32 trait);
