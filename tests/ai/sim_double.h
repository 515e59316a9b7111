// A table-driven stand-in for the simulation, put in the strategic layer's import table
// while a test runs: terrain per tile, blocked sight lines, firepower per pair, contact
// entries, exposure codes, scripted dice and order results. A test sets the answers it
// needs; everything else answers plainly (open ground, no fire, no contact).
#pragma once

#include "ai/imports.h"
#include "sim/sim.h"

#include <deque>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

struct SimDouble {
  // Clock and battle
  i32 clock = 0;
  i32 timeLimit = 0;
  u8 firstStepPending = 0;
  i32 cohesion[2] = {0, 0};

  // Terrain, per tile (the task type does not matter unless a function is set)
  i32 tileCost = 10;  // the path cost of a tile and of a step between two tiles
  std::map<i32, i32> tileCostAt;         // tile -> cost (0 impassable)
  std::function<i32(u8 taskType, i32 from, i32 to, u8 fromPos, u8 toPos)> stepCost;
  std::map<i32, u32> coverAt, defenceAt;  // tile -> level; 0 elsewhere
  std::map<i32, i32> buildingAt;          // tile -> building number; -1 elsewhere
  std::set<i32> bridges;
  i64 terrainQueries = 0;  // every terrain query answered

  // Teams
  std::map<const Team*, i8> exposure;         // INT_TeamExposure; 2 elsewhere
  std::map<const Team*, u32> exposureCode;    // TAI_TeamExposureCode; 2 elsewhere
  std::map<const Team*, bool> canFire;        // TAI_TeamCanFireAt; true elsewhere
  std::map<std::pair<const Team*, u32>, u16> weaponRange;  // (team, kind) -> range
  std::map<u32, u8> weaponRangeAmmunition;  // kind -> the ammunition last asked for
  std::map<std::pair<const Team*, const Team*>, u32> firepower;  // level a on b; 0 elsewhere
  std::map<std::pair<const Team*, const Team*>, i32> fireEffect;
  std::set<std::pair<const Team*, const Team*>> blockedSight;  // lines that fail
  std::map<std::pair<const Team*, const Team*>, TeamContactEntry> contacts;
  std::map<const Team*, i16> sightings, sizeClass;
  std::set<std::pair<const Team*, u32>> canLeaveMap;
  i32 placeResult = 1;
  std::vector<std::pair<const Team*, u32>> placed;  // (team, tile) of each placement
  i32 lifts = 0;

  // Scripted results
  std::deque<i32> dice;  // COM_RollDice512 answers in order; 256 when empty
  std::vector<std::pair<Team*, u32>> orderResults;  // INT_ReportOrderResult calls
  i32 pumps = 0;
  std::function<void()> onPump;  // runs inside each pump, after the count
  bool tracing = true;
  std::vector<std::string> trace;

  i64 fineQueries = 0;  // INT_PathStepCostFine calls

  // Sets both contact entries of two teams: known and in sight.
  void SeeEachOther(const Team* a, const Team* b);

  // The task types and tiles of each firepower query: {task type a, tile a, task type b,
  // tile b}.
  std::vector<std::vector<i32>> firepowerAsked;

  // Line of sight on the places the teams were put: with placeSetsTile a placement moves
  // the team to its tile (as the simulation does) and a lift takes it off again. When
  // sightLine is set it decides a check from the observer's tile to the target's (the
  // tile argument); blockedSight still refuses its pairs. Every check is listed with both
  // tiles and whether both teams stood on the map then.
  bool placeSetsTile = false;
  std::function<bool(u32 fromTile, u32 toTile)> sightLine;
  struct SightCheck {
    const Team* observer;
    const Team* target;
    u32 fromTile, toTile;
    bool bothPlaced;
    u8 observerFacing, targetFacing;
  };
  std::vector<SightCheck> sightChecks;
  std::map<const Team*, u32> onMap;  // team -> tile, while placed
  std::set<const Team*> cannotPlace;  // placements of these fail
  bool inTrials = false;                // between placementTrials(true) and (false)
  i32 placementsOutsideTrials = 0;

  // Support calls: COM_CallOnCallStrike (kind 1) and COM_CallMortarStrike (kind 2), in
  // order; each answers strikeResult.
  struct Strike {
    u32 kind;
    i8 side;
    i32 x, y;
  };
  std::vector<Strike> strikes;
  i32 strikeResult = 0;

  // A Team's leader level and mean morale; 0 elsewhere.
  std::map<const Team*, u8> leaderLevel;
  std::map<const Team*, u32> moraleAverage;
};

// The double in use; its answers are read while the table is installed.
SimDouble& Sim();

// Installs a fresh double in the import table for its lifetime; the simulation's
// operations come back afterwards.
class SimDoubleScope {
 public:
  SimDoubleScope();
  ~SimDoubleScope();
  SimDoubleScope(const SimDoubleScope&) = delete;
  SimDoubleScope& operator=(const SimDoubleScope&) = delete;
};
