/*
 * Answers the AI layer's simulation calls from data that a test sets, and logs many of the calls
 * for later checks. The table's lambdas capture nothing: they reach their state through Sim() at
 * call time, so a test can change an answer after the table is installed. Constructing a
 * SimDoubleScope creates the double and then fills g_aiSim, and destroying it puts the simulation
 * back before the double is freed. Lookups that find no entry give a fixed fallback.
 */
#include "ai/sim_double.h"

namespace {

// Owned by the live SimDoubleScope and null outside one. There is room for one double, so scopes
// must not overlap.
SimDouble* g_double = nullptr;

// The result takes the fallback's type, so callers spell it out, as in i16{0}, to fix what their
// lambda returns.
template <class Map, class Key, class Value>
Value Find(const Map& map, const Key& key, Value fallback) {
  const auto found = map.find(key);
  return found == map.end() ? fallback : found->second;
}

// A stored 0 is returned as it is, not replaced by the default, so it can mark a tile impassable.
i32 TileCost(i32 tile) { return Find(Sim().tileCostAt, tile, Sim().tileCost); }

AiSimImports DoubleTable() {
  AiSimImports t{};
  t.battleClock = [] { return Sim().clock; };
  t.timeLimit = [] { return Sim().timeLimit; };
  t.firstStepPending = [] { return Sim().firstStepPending; };
  t.cohesion = [](u8 side) { return side < 2 ? Sim().cohesion[side] : 0; };
  t.contactEntry = [](const Team* a, const Team* b) -> const TeamContactEntry* {
    const auto found = Sim().contacts.find({a, b});
    // The pointer leads into the map itself. Adding other contacts leaves it valid; erasing this
    // entry does not.
    return found == Sim().contacts.end() ? nullptr : &found->second;
  };
  t.teamSightings = [](const Team* team) { return Find(Sim().sightings, team, i16{0}); };
  t.teamSizeClass = [](const Team* team) { return Find(Sim().sizeClass, team, i16{0}); };
  t.playerToSide = [](i8 player) -> i8 { return player < 0 ? -1 : player; };
  t.playerSlotToSide = [](i8 slot) { return slot; };
  t.sideToPlayerSlot = [](i8 value) { return value; };
  t.playerEndRequested = [](Battle*, u8, i8) {};
  t.teamExposure = [](const AiUnit* unit) -> i8 {
    if (!unit || !unit->team) return -1;
    return Find(Sim().exposure, static_cast<const Team*>(unit->team), i8{2});
  };
  // Counts the limits that v has reached: 162 gives 0, 163 gives 1, 300 gives 4, and 351 or more
  // gives 5.
  t.traitToRating = [](i32 v) -> i8 {
    const i32 limits[5] = {163, 215, 257, 299, 351};
    i8 r = 0;
    while (r < 5 && v >= limits[r]) ++r;
    return r;
  };
  t.computeForceMorale = [](i8) -> u32 { return 256; };
  t.teamStrengthLevel = [](Team*) -> u32 { return 512; };
  t.teamAverageCover = [](Team*) { return 0; };
  t.soldierHealthWeight = [](Soldier*) -> u32 { return 512; };
  t.soldierAverageCover = [](Soldier*) { return 0; };
  t.teamCanFireAt = [](Team* team, u32) { return Find(Sim().canFire, static_cast<const Team*>(team), true); };
  t.teamExposureCode = [](Team* team) {
    return Find(Sim().exposureCode, static_cast<const Team*>(team), u32{2});
  };
  t.teamCanLeaveMap = [](Team* team, u32 tile) {
    return Sim().canLeaveMap.count({team, tile}) > 0;
  };
  t.orderWeaponRange = [](Team* team, u32 kind, u16* out, u8 ammunition) {
    // Noted before the lookup, so a query that finds no range still leaves its ammunition here.
    Sim().weaponRangeAmmunition[kind] = ammunition;
    const auto found = Sim().weaponRange.find({team, kind});
    if (found == Sim().weaponRange.end()) return false;
    if (out) *out = found->second;
    return true;
  };
  t.fireEffectOn = [](Team* team, Soldier*, Team* target, i32, u8, u8, u8, i32*, i8) {
    return Find(Sim().fireEffect, std::pair<const Team*, const Team*>{team, target}, 0);
  };
  t.checkLineOfSight = [](Team* team, Team* target, Soldier*, u8, u8, u32 tile, u8, u32* reachTile,
                          u8* reachSub, u32* farTile, u8* farSub, u32*, u32*) {
    const auto from = Sim().onMap.find(team);
    // A team that is not placed looks from its own tile field, and a null team from tile 0.
    const u32 fromTile = from == Sim().onMap.end() ? (team ? team->tile : 0) : from->second;
    Sim().sightChecks.push_back(
        {team, target, fromTile, tile, from != Sim().onMap.end() && Sim().onMap.count(target) > 0,
         team ? team->facing : u8{255}, target ? target->facing : u8{255}});
    // Pairs are ordered: blocking {a, b} leaves b's view of a open. A blocked pair stays blocked
    // whatever sightLine would say.
    bool seen = Sim().blockedSight.count({team, target}) == 0;
    if (seen && Sim().sightLine) seen = Sim().sightLine(fromTile, tile);
    // These outputs carry 1 or 0 for seen or not, not real tile indexes.
    if (reachTile) *reachTile = seen ? 1 : 0;
    if (farTile) *farTile = seen ? 1 : 0;
    if (reachSub) *reachSub = 0;
    if (farSub) *farSub = 0;
    return seen;
  };
  t.placeTeam = [](Team* team, u32 tile, u8 sub, u8) {
    // Logged before any refusal, so placed lists attempts, including those that fail.
    Sim().placed.emplace_back(team, tile);
    if (!Sim().inTrials) ++Sim().placementsOutsideTrials;
    if (Sim().cannotPlace.count(team)) return 0;
    if (Sim().placeSetsTile && Sim().placeResult && team) {
      team->tile = tile;
      team->subElement = sub;
      Sim().onMap[team] = tile;
    }
    return Sim().placeResult;
  };
  t.placementTrials = [](bool on) { Sim().inTrials = on; };
  t.liftTeam = [](Team* team) {
    ++Sim().lifts;
    // The team keeps its tile field, so a later sight check still starts there but is logged with
    // bothPlaced false.
    Sim().onMap.erase(team);
  };
  t.vehicleCrewSeatOf = [](Soldier*, Vehicle*) -> u32 { return 65535; };
  t.teamLeaderLevel = [](const Team* team) { return Find(Sim().leaderLevel, team, u8{0}); };
  t.teamMoraleAverage = [](const Team* team) { return Find(Sim().moraleAverage, team, u32{0}); };
  t.tileCoverLevel = [](u8, i32 tile, i8) {
    ++Sim().terrainQueries;
    return Find(Sim().coverAt, tile, u32{0});
  };
  t.tileDefenceLevel = [](u8, i32 tile, i8) {
    ++Sim().terrainQueries;
    return Find(Sim().defenceAt, tile, u32{0});
  };
  t.tileBuilding = [](i32 tile) {
    ++Sim().terrainQueries;
    return Find(Sim().buildingAt, tile, -1);
  };
  t.isBridgeTile = [](i32 tile) {
    ++Sim().terrainQueries;
    return Sim().bridges.count(tile) > 0;
  };
  t.pathStepCost = [](u8 type, i32 from, i32 to, u8 fromPos, u8 toPos) {
    ++Sim().terrainQueries;
    // A test's function replaces the tile costs entirely, including the rule that cost 0 blocks a
    // step.
    if (Sim().stepCost) return Sim().stepCost(type, from, to, fromPos, toPos);
    const i32 a = TileCost(from), b = TileCost(to);
    // Either end at 0 blocks the step. Otherwise it costs the truncated mean: 10 and 15 give 12.
    // Staying on one tile costs that tile.
    return a == 0 || b == 0 ? 0 : (from == to ? a : (a + b) / 2);
  };
  t.pathStepCostFine = [](u8 type, i32 from, i32 to, u8 fromPos, u8 toPos) -> u32 {
    ++Sim().terrainQueries;
    // A fine query counts in both totals, so fineQueries is a part of terrainQueries.
    ++Sim().fineQueries;
    if (Sim().stepCost) return static_cast<u32>(Sim().stepCost(type, from, to, fromPos, toPos));
    const i32 a = TileCost(from), b = TileCost(to);
    return a == 0 || b == 0 ? 0u : static_cast<u32>(from == to ? a : (a + b) / 2);
  };
  t.firepowerLevelAt = [](Team* a, u8 typeA, i32 tileA, Team* b, u8 typeB, i32 tileB) {
    Sim().firepowerAsked.push_back({typeA, tileA, typeB, tileB});
    return Find(Sim().firepower, std::pair<const Team*, const Team*>{a, b}, u32{0});
  };
  // One question per tile, through the table, so that a test's own answer holds for both.
  t.firepowerLevelsAt = [](Team* a, u8 typeA, i32 tileA, u8 typeB, const i32* tiles, i32 count,
                           u32* levels) {
    // Team b is passed as null, so the double's own answer comes from the {a, nullptr} entry, not
    // from a pair naming a real target. Through that entry, each tile also adds a row to
    // firepowerAsked.
    for (i32 i = 0; i < count; ++i)
      levels[i] = g_aiSim.firepowerLevelAt(a, typeA, tileA, nullptr, typeB, tiles[i]);
  };
  t.isRegionOpenToSide = [](i32, i32, i8, u8) { return true; };
  t.reportOrderResult = [](Team* team, u32 result) { Sim().orderResults.emplace_back(team, result); };
  t.callOnCallStrike = [](i8 side, i32 x, i32 y) {
    Sim().strikes.push_back({1, side, x, y});
    return Sim().strikeResult;
  };
  t.callMortarStrike = [](i8 side, i32 x, i32 y) {
    Sim().strikes.push_back({2, side, x, y});
    return Sim().strikeResult;
  };
  t.rollDice512 = [] {
    // Rolls are used up from the front: a queue of 3, 500 answers 3, then 500, then 256 from there
    // on.
    if (Sim().dice.empty()) return 256;
    const i32 v = Sim().dice.front();
    Sim().dice.pop_front();
    return v;
  };
  t.pumpDuringStep = [] {
    ++Sim().pumps;
    if (Sim().onPump) Sim().onPump();
  };
  t.tracing = [] { return Sim().tracing; };
  t.traceLine = [](const char* text) { Sim().trace.emplace_back(text); };
  return t;
}

}  // namespace

// Writes both directions because lookups use ordered pairs, and replaces entries already there.
void SimDouble::SeeEachOther(const Team* a, const Team* b) {
  TeamContactEntry e{};
  e.inSight = 1;
  e.known = 1;
  contacts[{a, b}] = e;
  contacts[{b, a}] = e;
}

// Without a scope this gives one shared idle double, whose changes last until the program ends.
SimDouble& Sim() {
  static SimDouble idle;
  return g_double ? *g_double : idle;
}

SimDoubleScope::SimDoubleScope() {
  g_double = new SimDouble;
  g_aiSim = DoubleTable();
}

SimDoubleScope::~SimDoubleScope() {
  // Must come before the delete, so that the import table no longer leads to the double when it
  // goes.
  Ai_UseSimulation();
  delete g_double;
  g_double = nullptr;
}
