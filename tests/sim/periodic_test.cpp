// The periodic update: which teams and soldiers each pass reaches, the decay of region
// threat and of fire spots, the test for players without teams, and the draws of the
// soldier and vehicle updates.
#include "sim/rifle_w1.h"
#include "sim/team_world.h"

#include "core/random.h"
#include "front/front.h"

#include <ostream>
#include <string>
#include <vector>

namespace {

using crew_fire_test::UnitWorld;

i32 Calls(const std::string& name) {
  const std::string key = "hook " + name + " ";
  i32 n = 0;
  for (size_t at = g_simHooks.find(key); at != std::string::npos; at = g_simHooks.find(key, at + 1))
    ++n;
  return n;
}

// How many draws of the game generator lie between the two seeds (at most 100).
i32 DrawsBetween(i32 before, i32 after) {
  Rand_SetSeed(before);
  for (i32 n = 0; n <= 100; ++n) {
    if (Rand_GetSeed() == after) return n;
    Rand_Next();
  }
  return -1;
}

// A 3 x 3 map (one MTile region), the world's two players with no team in play yet, a
// GameState with the morale rules off for both sides, and the battle clock at 10.
class Periodic : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = {g_mapTiles, g_mapWidth, g_mapHeight, g_mapTileCount, g_mTiles, g_mTileCount,
              g_effectSlots, g_effectSlotCount, g_gameState, g_battleClock, g_clockStep,
              g_lastDecayTime, g_firstStepPending};
    for (i32 p = 0; p < kMaxPlayers; ++p) {
      savedTeamCursor_[p] = g_teamUpdateCursor[p];
      savedSoldierCursor_[p] = g_soldierUpdateCursor[p];
      g_teamUpdateCursor[p] = g_soldierUpdateCursor[p] = 0;
      savedMorale_[p] = g_forceMorale[p];
    }
    g_mapTiles = tiles_.data();
    g_mapWidth = g_mapHeight = 3;
    g_mapTileCount = 9;
    g_mTiles = &region_;
    g_mTileCount = 1;
    g_effectSlots = spots_.data();
    for (i32 i = 0; i < kEffectSlotCount; ++i) Weap_ResetEffectSlot(i);
    g_effectSlotCount = 0;
    state_.noMoraleEffects[0] = state_.noMoraleEffects[1] = 1;
    for (u8& a : state_.playerActive) a = 1;
    g_gameState = &state_;
    g_battleClock = 10;
    g_clockStep = 5;
    g_lastDecayTime = 0;
    g_firstStepPending = 0;
    for (i32 p = 0; p < 2; ++p) {
      g_teamContacts[p] = nullptr;
      g_teamCount[p] = 0;
      g_soldierCount[p] = 0;
    }
    battle_.status = 1;
    g_simHooks.clear();
  }
  void TearDown() override {
    g_mapTiles = saved_.mapTiles;
    g_mapWidth = saved_.width;
    g_mapHeight = saved_.height;
    g_mapTileCount = saved_.tileCount;
    g_mTiles = saved_.mTiles;
    g_mTileCount = saved_.mTileCount;
    g_effectSlots = saved_.spots;
    g_effectSlotCount = saved_.spotCount;
    g_gameState = saved_.state;
    g_battleClock = saved_.clock;
    g_clockStep = saved_.clockStep;
    g_lastDecayTime = saved_.lastDecay;
    g_firstStepPending = saved_.firstStep;
    for (i32 p = 0; p < kMaxPlayers; ++p) {
      g_teamUpdateCursor[p] = savedTeamCursor_[p];
      g_soldierUpdateCursor[p] = savedSoldierCursor_[p];
      g_forceMorale[p] = savedMorale_[p];
    }
    g_simHooks.clear();
  }

  // Teams 0 .. n-1 of the player in action on the map's centre tile, soldier t the one
  // member of team t.
  void Field(i32 player, i32 n) {
    g_teamCount[player] = static_cast<i16>(n);
    g_soldierCount[player] = static_cast<i16>(n);
    for (i32 t = 0; t < n; ++t) {
      Team& team = world_.team(player, t);
      team.teamType = 0;
      team.status = 0;
      team.teamKind = 7;
      team.tile = 4;
      team.subElement = 5;
      Soldier& s = world_.AddMember(team, 0, t, 2);
      s.tile = 4;
      s.subElement = 5;
    }
  }

  u8 Run() {
    g_simHooks.clear();
    return COM_UpdateTeamsAndSoldiers(&battle_);
  }

  UnitWorld world_;
  std::vector<MapTile> tiles_ = std::vector<MapTile>(9);
  MTile region_{};
  std::vector<EffectSlot> spots_ = std::vector<EffectSlot>(kEffectSlotCount);
  GameState state_{};
  Battle battle_{};

 private:
  struct Saved {
    MapTile* mapTiles;
    i32 width, height, tileCount;
    MTile* mTiles;
    i32 mTileCount;
    EffectSlot* spots;
    i32 spotCount;
    GameState* state;
    i32 clock, clockStep, lastDecay;
    u8 firstStep;
  } saved_{};
  i16 savedTeamCursor_[kMaxPlayers] = {};
  i16 savedSoldierCursor_[kMaxPlayers] = {};
  i32 savedMorale_[kMaxPlayers] = {};
};

// ---------------------------------------------------------------------------
// Quarters and windows

struct QuarterCase {
  const char* name;
  i32 n;
  std::vector<std::pair<i32, i32>> quarters;
};
void PrintTo(const QuarterCase& c, std::ostream* os) { *os << c.name; }

class Quarters : public ::testing::TestWithParam<QuarterCase> {};

TEST_P(Quarters, EachBoundIsAnIntegerDivisionOfTheCount) {
  const QuarterCase& c = GetParam();
  for (i32 q = 0; q < 4; ++q) {
    i32 begin = -1;
    i32 end = -1;
    COM_TeamQuarter(c.n, q, &begin, &end);
    EXPECT_EQ(std::make_pair(begin, end), c.quarters[static_cast<size_t>(q)]) << q;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Periodic, Quarters,
    ::testing::Values(QuarterCase{"ThreeTeams", 3, {{0, 0}, {0, 1}, {1, 2}, {2, 3}}},
                      QuarterCase{"OneTeam", 1, {{0, 0}, {0, 0}, {0, 0}, {0, 1}}},
                      // n / 2 is 3, not twice n / 4.
                      QuarterCase{"SixTeams", 6, {{0, 1}, {1, 3}, {3, 4}, {4, 6}}},
                      QuarterCase{"EightTeams", 8, {{0, 2}, {2, 4}, {4, 6}, {6, 8}}},
                      QuarterCase{"NoTeam", 0, {{0, 0}, {0, 0}, {0, 0}, {0, 0}}}));

// Markers: a team whose exposure was updated falls from Seen (3) to Covered, as nobody
// sees it; a team the window reached has its reaction countdown cleared (the morale
// rules are off); a soldier the window reached is Good (1) again.
class Windows : public Periodic {
 protected:
  void SetUp() override {
    Periodic::SetUp();
    Field(0, 3);
    Field(1, 1);
  }
  void Mark() {
    for (i32 p = 0; p < 2; ++p)
      for (i32 t = 0; t < 3; ++t) {
        world_.team(p, t).exposure = 3;
        world_.team(p, t).stressWord = 0x05000000u;
        world_.soldier(p, t).exposure = 3;
        world_.soldier(p, t).suppression = 5;
      }
  }
  std::vector<i32> Exposed(i32 player, i32 n) {
    std::vector<i32> out;
    for (i32 t = 0; t < n; ++t)
      if (world_.team(player, t).exposure != 3) out.push_back(t);
    return out;
  }
  std::vector<i32> Windowed(i32 player, i32 n) {
    std::vector<i32> out;
    for (i32 t = 0; t < n; ++t)
      if (world_.team(player, t).stressWord == 0) out.push_back(t);
    return out;
  }
  std::vector<i32> SoldiersWindowed() {
    std::vector<i32> out;
    for (i32 i = 0; i < 3; ++i)
      if (world_.soldier(0, i).suppression == 1) out.push_back(i);
    return out;
  }
};

TEST_F(Windows, APlayerWithThreeTeamsGetsItsQuartersAndOneTeamPerWindow) {
  struct Pass {
    i32 clock;
    std::vector<i32> exposed0;  // player 0's teams in the quarter
    std::vector<i32> exposed1;  // player 1's one team is in quarter 3 alone
    std::vector<i32> window0;
    std::vector<i32> soldiers0;
  };
  // The team cursor starts at 2 so that the window and the quarters part ways.
  g_teamUpdateCursor[0] = 2;
  const std::vector<Pass> passes = {
      {10, {0}, {}, {2}, {0}},
      {20, {1}, {}, {0}, {1}},
      {30, {2}, {0}, {1}, {2}},
      {40, {}, {}, {2}, {0}},
  };
  for (const Pass& pass : passes) {
    Mark();
    g_battleClock = pass.clock;
    EXPECT_EQ(Run(), 1) << pass.clock;
    EXPECT_EQ(Exposed(0, 3), pass.exposed0) << pass.clock;
    EXPECT_EQ(Exposed(1, 1), pass.exposed1) << pass.clock;
    EXPECT_EQ(Windowed(0, 3), pass.window0) << pass.clock;
    EXPECT_EQ(Windowed(1, 1), std::vector<i32>{0}) << pass.clock;
    EXPECT_EQ(SoldiersWindowed(), pass.soldiers0) << pass.clock;
  }
  EXPECT_EQ(g_lastDecayTime, 0);
}

TEST_F(Windows, TheClockZeroCallRunsAllFourQuartersAndNoWindow) {
  Mark();
  g_battleClock = 0;
  g_forceMorale[0] = 777;
  g_cohesion[0] = 888;
  EXPECT_EQ(Run(), 1);
  EXPECT_EQ(Exposed(0, 3), (std::vector<i32>{0, 1, 2}));
  EXPECT_EQ(Exposed(1, 1), std::vector<i32>{0});
  EXPECT_EQ(Windowed(0, 3), std::vector<i32>{});
  EXPECT_EQ(Windowed(1, 1), std::vector<i32>{});
  EXPECT_EQ(SoldiersWindowed(), std::vector<i32>{});
  EXPECT_EQ(g_teamUpdateCursor[0], 0);
  EXPECT_EQ(g_soldierUpdateCursor[0], 0);
  EXPECT_EQ(g_forceMorale[0], 777);
  EXPECT_EQ(g_cohesion[0], 888);
}

TEST_F(Windows, AHeldClockDoesNothing) {
  Mark();
  g_clockStep = 0;
  battle_.status = 9;
  EXPECT_EQ(Run(), 1);
  EXPECT_EQ(battle_.status, 9);
  EXPECT_EQ(Exposed(0, 3), std::vector<i32>{});
  EXPECT_EQ(Windowed(0, 3), std::vector<i32>{});
}

// ---------------------------------------------------------------------------
// Decay

struct DecayCase {
  const char* name;
  i16 threat;
  u8 fresh;
  i16 after;
  bool directionsKept;
};
void PrintTo(const DecayCase& c, std::ostream* os) { *os << c.name; }

class Decay : public Periodic, public ::testing::WithParamInterface<DecayCase> {};

TEST_P(Decay, AFreshThreatLosesAQuarterAnOldOneThirteenSixteenths) {
  const DecayCase& c = GetParam();
  Field(0, 1);
  Field(1, 1);
  for (i32 s = 0; s < 2; ++s) {
    region_.threat[s] = c.threat;
    region_.threatFresh[s] = c.fresh;
    region_.threatDirections[s] = 0x41;
  }
  g_battleClock = 120;
  g_lastDecayTime = 70;
  EXPECT_EQ(Run(), 1);
  EXPECT_EQ(g_lastDecayTime, 120);
  for (i32 s = 0; s < 2; ++s) {
    EXPECT_EQ(region_.threat[s], c.after) << s;
    EXPECT_EQ(region_.threatFresh[s], 0) << s;
    EXPECT_EQ(region_.threatDirections[s], c.directionsKept ? 0x41 : 0) << s;
  }
  EXPECT_EQ(Calls("INT_MarkRegion"), 2);
  EXPECT_NE(g_simHooks.find("hook INT_MarkRegion 0 " + std::to_string(c.after) + "\n"),
            std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Periodic, Decay,
    ::testing::Values(DecayCase{"Fresh100", 100, 1, 75, true},
                      DecayCase{"Old100", 100, 0, 18, true},
                      DecayCase{"Fresh14ClearsDirections", 14, 1, 10, false},
                      DecayCase{"Old60KeepsDirectionsAt11", 60, 0, 11, true},
                      DecayCase{"Old50ClearsAt9", 50, 0, 9, false},
                      DecayCase{"NegativeBecomesZero", -4, 0, 0, false}));

TEST_F(Periodic, FortyNineUnitsAfterTheLastDecayIsAnUpdatePass) {
  Field(0, 1);
  Field(1, 1);
  region_.threat[0] = 100;
  region_.threatFresh[0] = 1;
  g_battleClock = 119;
  g_lastDecayTime = 70;
  Run();
  EXPECT_EQ(region_.threat[0], 100);
  EXPECT_EQ(g_lastDecayTime, 70);
}

// Every player's slot decays, the third player's too; slots from the number of players
// on are left alone.
TEST_F(Periodic, DecayReachesEveryPlayerSlot) {
  Field(0, 1);
  Field(1, 1);
  g_numSides = 3;
  for (i32 s = 0; s < 4; ++s) {
    region_.threat[s] = 100;
    region_.threatFresh[s] = 1;
  }
  g_battleClock = 50;
  COM_UpdateTeamsAndSoldiers(&battle_);
  EXPECT_EQ(region_.threat[0], 75);
  EXPECT_EQ(region_.threat[1], 75);
  EXPECT_EQ(region_.threat[2], 75);
  EXPECT_EQ(region_.threatFresh[2], 0);
  EXPECT_EQ(region_.threat[3], 100);
  EXPECT_EQ(region_.threatFresh[3], 1);
}

// A fire spot of start intensity 4 and total time 800 on a tile burning at level 6: it
// drops a level where remaining x 16 / 800 <= intensity x 16 / 4 (800: 16 <= 16, 600:
// 12 <= 12, 400: 8 <= 8, 200: 4 <= 4) and, spent, lowers its tile until nothing burns.
// The smoke spot in front of it, at a remaining time off the hundreds, is never touched.
TEST_F(Periodic, AFireSpotBurnsDownByItsShareOfTimeLeft) {
  Field(0, 1);
  Field(1, 1);
  EffectSlot& smoke = spots_[0];
  smoke.tile = 0;
  smoke.subElement = 5;
  smoke.level = 3;
  smoke.startLevel = 3;
  smoke.kind = 0;
  smoke.timeLeft = 750;
  smoke.lifetime = 900;
  EffectSlot& fire = spots_[1];
  fire.tile = 4;
  fire.subElement = 5;
  fire.level = 4;
  fire.startLevel = 4;
  fire.kind = 1;
  fire.timeLeft = 800;
  fire.lifetime = 800;
  g_effectSlotCount = 2;
  tiles_[4].fire = 16 | 6;

  struct After {
    i32 level;
    i32 timeLeft;
    i32 tileFire;
  };
  const std::vector<After> passes = {
      {3, 700, 5}, {3, 600, 5}, {2, 500, 4}, {2, 400, 4}, {1, 300, 3}, {1, 200, 3},
  };
  for (size_t k = 0; k < passes.size(); ++k) {
    g_battleClock = 50 * static_cast<i32>(k + 1);
    Run();
    EXPECT_EQ(fire.level, passes[k].level) << k;
    EXPECT_EQ(fire.timeLeft, passes[k].timeLeft) << k;
    EXPECT_EQ(tiles_[4].fire, 16 | passes[k].tileFire) << k;
    EXPECT_EQ(Calls("INT_UpdateAiCellFire"), 0) << k;
  }
  g_battleClock = 350;
  Run();
  EXPECT_EQ(fire.level, 0);
  EXPECT_EQ(fire.tile, 0xFFFFFFFFu);
  EXPECT_EQ(tiles_[4].fire, 0);
  EXPECT_EQ(Calls("INT_UpdateAiCellFire"), 1);
  EXPECT_EQ(g_effectSlotCount, 1);
  EXPECT_EQ(smoke.level, 3);
  EXPECT_EQ(smoke.timeLeft, 750);
  EXPECT_EQ(tiles_[0].fire, 0);
}

// ---------------------------------------------------------------------------
// The end test

struct EndCase {
  const char* name;
  std::vector<u32> statuses0;  // player 0's teams; 99 an unused slot
  std::vector<u32> statuses1;
  u32 networkGame;
  u8 commander1;  // player 1 commands his side
  u32 gameKind;
  u8 expected;
  std::vector<u8> active;  // players 0 and 1 afterwards
};
void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }

class EndTest : public Periodic, public ::testing::WithParamInterface<EndCase> {
 protected:
  void Teams(i32 player, const std::vector<u32>& statuses) {
    Field(player, static_cast<i32>(statuses.size()));
    for (size_t t = 0; t < statuses.size(); ++t) {
      Team& team = world_.team(player, static_cast<i32>(t));
      if (statuses[t] == 99)
        team.teamType = -1;
      else
        team.status = statuses[t];
    }
  }
};

TEST_P(EndTest, APlayerWithoutAnActiveTeamEndsTheBattle) {
  const EndCase& c = GetParam();
  g_battleClock = 0;
  Teams(0, c.statuses0);
  Teams(1, c.statuses1);
  state_.networkGame = c.networkGame;
  state_.playerSide[0] = 0;
  state_.playerSide[1] = 1;
  state_.commanderFlags[0] = 1;
  state_.commanderFlags[1] = c.commander1;
  state_.gameKind = c.gameKind;
  EXPECT_EQ(Run(), c.expected);
  EXPECT_EQ(battle_.status, c.expected);
  EXPECT_EQ(std::vector<u8>(state_.playerActive, state_.playerActive + 2), c.active);
}

INSTANTIATE_TEST_SUITE_P(
    Periodic, EndTest,
    ::testing::Values(
        EndCase{"BothInAction", {0}, {0}, 0, 1, 0, 1, {1, 1}},
        EndCase{"OnAVehicleCounts", {6, 2}, {0}, 0, 1, 0, 1, {1, 1}},
        EndCase{"SideZeroBeaten", {2, 3, 4, 5}, {0}, 0, 1, 0, 14, {0, 1}},
        EndCase{"AnUnusedSlotDoesNotCount", {99}, {0}, 0, 1, 0, 14, {0, 1}},
        EndCase{"SideOneBeaten", {0}, {1}, 0, 1, 0, 15, {1, 0}},
        EndCase{"BothBeatenTheLastCounts", {2}, {3}, 0, 1, 0, 15, {0, 0}},
        EndCase{"NetworkNonCommander", {0}, {2}, 1, 0, 0, 16, {1, 0}},
        EndCase{"NetworkCommander", {0}, {2}, 1, 1, 0, 15, {1, 0}},
        EndCase{"BootCampGoesOn", {2}, {0}, 0, 1, 4, 1, {1, 1}}));

// ---------------------------------------------------------------------------
// The first-step initialisation

TEST_F(Periodic, TheFirstStepResetsTheScheduleSpotsAndEvents) {
  Field(0, 2);
  Field(1, 1);
  g_teamUpdateCursor[0] = 1;
  g_soldierUpdateCursor[1] = 3;
  g_lastDecayTime = 40;
  g_firstContact[0] = 1;
  g_lastSuppressionMessageTime = 33;
  g_lastMoraleMessageTime = 44;
  spots_[7].level = 2;
  spots_[7].tile = 3;
  g_effectSlotCount = 8;
  std::vector<TimedTerrainEvent> events(kTimedTerrainEventCount);
  events[5].tile = 2;
  events[5].subElement = 4;
  events[5].level = 3;
  events[5].crater = 1;
  events[5].time = 90;
  TimedTerrainEvent* savedEvents = g_timedTerrainEvents;
  const i32 savedEventCount = g_timedTerrainEventCount;
  g_timedTerrainEvents = events.data();
  g_timedTerrainEventCount = 6;
  g_firstStepPending = 1;
  g_clockStep = 0;  // the initialisation runs while the clock is held too
  region_.threat[0] = 100;

  EXPECT_EQ(Run(), 1);
  EXPECT_EQ(g_teamUpdateCursor[0], 0);
  EXPECT_EQ(g_soldierUpdateCursor[1], 0);
  EXPECT_EQ(g_lastDecayTime, 0);
  EXPECT_EQ(g_firstContact[0], 0);
  EXPECT_EQ(g_lastSuppressionMessageTime, 0);
  EXPECT_EQ(g_lastMoraleMessageTime, 0);
  EXPECT_EQ(g_effectSlotCount, 0);
  EXPECT_EQ(spots_[7].level, 0);
  EXPECT_EQ(spots_[7].tile, 0xFFFFFFFFu);
  EXPECT_EQ(g_timedTerrainEventCount, 0);
  EXPECT_EQ(events[5].tile, 0xFFFFFFFFu);
  EXPECT_EQ(events[5].subElement, 255);
  EXPECT_EQ(events[5].level, -1);
  EXPECT_EQ(events[5].crater, 0);
  EXPECT_EQ(events[5].time, 0);
  EXPECT_NE(g_teamContacts[0], nullptr);
  EXPECT_EQ(region_.threat[0], 100);  // no decay or update pass with it

  COM_FreeTeamContactTables();
  g_timedTerrainEvents = savedEvents;
  g_timedTerrainEventCount = savedEventCount;
}

// ---------------------------------------------------------------------------
// Draws of the soldier and vehicle updates

struct SoldierDrawCase {
  const char* name;
  u32 legMode;
  u32 health;
  u32 teamKind;  // the soldier's team, with a vehicle from kind 13 on
  i32 draws;
};
void PrintTo(const SoldierDrawCase& c, std::ostream* os) { *os << c.name; }

class SoldierDraw : public Periodic, public ::testing::WithParamInterface<SoldierDrawCase> {};

// The morale rules are off, so the soldier is Good and Normal; the mod-5 draw comes only
// for a foot soldier in cover, and a draw of 0 sends him looking for better cover.
TEST_P(SoldierDraw, OnlyACalmFootSoldierInCoverDraws) {
  const SoldierDrawCase& c = GetParam();
  Field(0, 1);
  Team& team = world_.team(0, 0);
  team.teamKind = c.teamKind;
  team.vehicle = c.teamKind >= 13 ? 0 : 255;
  team.avoidMask = 0x24;
  g_soldierCount[0] = 1;
  Soldier& s = world_.AddMember(team, 0, 0, 2);
  s.health = c.health;
  s.suppression = 4;
  s.moraleState = 2;
  for (const bool zero : {false, true}) {
    // A seed whose first draw is (or is not) a multiple of 5.
    i32 seed = 1;
    for (;; ++seed) {
      Rand_SetSeed(seed);
      if ((Rand_Next() % 5 == 0) == zero) break;
    }
    s.legMode = c.legMode;
    Rand_SetSeed(seed);
    COM_UpdateSoldier(&battle_, &s);
    EXPECT_EQ(DrawsBetween(seed, Rand_GetSeed()), c.draws) << zero;
    const bool moves = c.draws == 1 && zero;
    EXPECT_EQ(s.legMode, moves ? 3u : c.legMode) << zero;
  }
  if (c.health < 3) {
    EXPECT_EQ(s.suppression, 1);
    EXPECT_EQ(s.moraleState, 4);
    EXPECT_EQ(s.avoidMask, 0x24);
  } else {
    EXPECT_EQ(s.suppression, 4);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Periodic, SoldierDraw,
    ::testing::Values(SoldierDrawCase{"InCoverOnFoot", 5, 1, 7, 1},
                      SoldierDrawCase{"NotInCover", 4, 1, 7, 0},
                      SoldierDrawCase{"InAVehicleTeam", 5, 1, 22, 0},
                      SoldierDrawCase{"AGunCrewIsOnFoot", 5, 1, 13, 1},
                      SoldierDrawCase{"OutOfAction", 5, 3, 7, 0}));

struct VehicleDrawCase {
  const char* name;
  u8 damage;
  i32 draws;
};
void PrintTo(const VehicleDrawCase& c, std::ostream* os) { *os << c.name; }

class VehicleDraw : public Periodic, public ::testing::WithParamInterface<VehicleDrawCase> {};

// Without a crew team the damage itself changes nothing, so the draws can be counted.
TEST_P(VehicleDraw, OnlyABurningVehicleDraws) {
  const VehicleDrawCase& c = GetParam();
  Field(0, 1);
  Team& team = world_.team(0, 0);
  team.teamKind = 22;
  team.vehicle = 0;
  Vehicle& v = world_.vehicle(0, 0);
  v.crewTeam = -1;
  v.damageFlags = c.damage;
  Rand_SetSeed(5);
  COM_UpdateVehicleThreat(&team);
  EXPECT_EQ(DrawsBetween(5, Rand_GetSeed()), c.draws);
  EXPECT_EQ(v.threatFacing, -1);
  EXPECT_EQ(v.threatRating, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Periodic, VehicleDraw,
    ::testing::Values(VehicleDrawCase{"Whole", 0, 0}, VehicleDrawCase{"Immobilized", 2, 0},
                      VehicleDrawCase{"Burning", 16, 2},
                      VehicleDrawCase{"BurningAndExploded", 16 | 32, 1},
                      VehicleDrawCase{"BurningAndDestroyed", 16 | 8, 1}));

struct FacingCase {
  const char* name;
  u8 contactMask;
  i16 before;     // the threat facing the last pass left
  u32 activity;   // the team's current activity
  i16 expected;
  bool smokeKept;
  bool aimKept;
};
void PrintTo(const FacingCase& c, std::ostream* os) { *os << c.name; }

class ThreatFacing : public Periodic, public ::testing::WithParamInterface<FacingCase> {};

// No enemy team is known, so the facing comes from the contact directions alone (east is
// facing 32); the smoke byte goes with a changed facing, and the aim with no target team
// outside Attack and Smoke.
TEST_P(ThreatFacing, WithoutAKnownThreatTheContactDirectionsGiveTheFacing) {
  const FacingCase& c = GetParam();
  Field(0, 1);
  Team& team = world_.team(0, 0);
  team.teamKind = 22;
  team.vehicle = 0;
  team.contactMask = c.contactMask;
  team.avoidMask = 0x30;
  team.currentActivity.kind = c.activity;
  Vehicle& v = world_.vehicle(0, 0);
  v.crewTeam = -1;
  v.threatFacing = c.before;
  v.threatRating = 40;
  v.smokeUsed = 1;
  v.hullAimFacing = 12;
  v.turretAimFacing = 20;
  COM_UpdateVehicleThreat(&team);
  EXPECT_EQ(v.threatFacing, c.expected);
  EXPECT_EQ(v.threatRating, 0);
  EXPECT_EQ(v.smokeUsed, c.smokeKept ? 1 : 0);
  EXPECT_EQ(v.avoidMaskCopy, 0x30);
  EXPECT_EQ(v.hullAimFacing, c.aimKept ? 12 : -1);
  EXPECT_EQ(v.turretAimFacing, c.aimKept ? 20 : -1);
}

INSTANTIATE_TEST_SUITE_P(
    Periodic, ThreatFacing,
    ::testing::Values(FacingCase{"NoContact", 0, -1, 0, -1, true, false},
                      FacingCase{"ContactEastIsNew", 0x04, -1, 0, 32, false, false},
                      FacingCase{"ContactEastAsBefore", 0x04, 32, 0, 32, true, false},
                      FacingCase{"ContactLost", 0, 32, 0, -1, false, false},
                      FacingCase{"AttackKeepsTheAim", 0x04, 32, 17, 32, true, true},
                      FacingCase{"SmokeKeepsTheAim", 0, -1, 8, -1, true, true}));

struct RatingCase {
  const char* name;
  u8 known;
  bool targetsIt;  // the enemy's activity is aimed at the vehicle team
  i32 rating;
  i16 facing;
  u8 targeted;
};
void PrintTo(const RatingCase& c, std::ostream* os) { *os << c.name; }

class ThreatRating : public Periodic, public ::testing::WithParamInterface<RatingCase> {};

// An enemy rifle team of point value 30 two tiles east of the vehicle, which its rifle
// can hurt: known, it rates 30, or 60 when it has the vehicle team as its target, and
// the vehicle faces east (32).
TEST_P(ThreatRating, AKnownEnemyThatCanHurtTheTeamRatesItsPointValue) {
  const RatingCase& c = GetParam();
  TeamType type{};
  type.pointValue = 30;
  world_.SetTeamTypes({type});
  world_.SetWeaponTypes({RifleW1()});
  Field(0, 1);
  Field(1, 1);
  Team& team = world_.team(0, 0);
  team.teamKind = 22;
  team.vehicle = 0;
  team.tile = 0;
  Vehicle& v = world_.vehicle(0, 0);
  v.crewTeam = -1;
  v.tile = 0;
  v.subElement = 5;
  Team& enemy = world_.team(1, 0);
  enemy.tile = 2;
  Soldier& rifleman = world_.soldier(1, 0);
  rifleman.tile = 2;
  WeaponItem& rifle = world_.Give(rifleman, 0, 6, 0);
  rifle.flags = 8;
  rifle.loadedAmmo = 0;
  rifleman.reserveAmmo[0][0] = 10;
  if (c.targetsIt) {
    enemy.currentActivity.targetTeam = 0;
    enemy.currentActivity.targetPlayer = 0;
  } else {
    enemy.currentActivity.targetTeam = 0xFFFF;
    enemy.currentActivity.targetPlayer = 255;
  }
  // Open ground under everyone, for the sight heights.
  std::vector<ElementType> ground(1);
  struct Elements {
    ElementType* saved = g_elementTypes;
    i16 count = g_elementTypeCount;
    ~Elements() {
      COM_FreeTeamContactTables();
      g_elementTypes = saved;
      g_elementTypeCount = count;
    }
  } restore;
  g_elementTypes = ground.data();
  g_elementTypeCount = 1;
  ASSERT_EQ(COM_AllocTeamContactTables(), 1);
  TeamContactEntry& entry = g_teamContacts[0][0].entries[1][0];
  entry.distance = 16;
  entry.known = c.known;
  ASSERT_GT(TAI_FireEffectOn(&enemy, nullptr, &team, 16, 1, 255, 1, nullptr, -1), 0);
  COM_UpdateVehicleThreat(&team);
  EXPECT_EQ(v.threatRating, c.rating);
  EXPECT_EQ(v.threatFacing, c.facing);
  EXPECT_EQ(v.targetedByThreat, c.targeted);
}

INSTANTIATE_TEST_SUITE_P(Periodic, ThreatRating,
                         ::testing::Values(RatingCase{"Known", 1, false, 30, 32, 0},
                                           RatingCase{"KnownAndAimingAtIt", 1, true, 60, 32, 1},
                                           RatingCase{"NotKnown", 0, true, 0, -1, 0}));

struct AbandonCase {
  const char* name;
  u8 damage;
  bool draws;
};
void PrintTo(const AbandonCase& c, std::ostream* os) { *os << c.name; }

class Abandon : public Periodic, public ::testing::WithParamInterface<AbandonCase> {};

// The crew's trait check is drawn only for a Minor or Immobilized vehicle not yet
// abandoned.
TEST_P(Abandon, OnlyADamagedVehicleStillManned) {
  const AbandonCase& c = GetParam();
  Field(0, 1);
  Team& team = world_.team(0, 0);
  team.teamKind = 22;
  team.vehicle = 0;
  team.ammoLevel = 512;
  team.avgMorale = 500;
  team.stress = 0;
  Vehicle& v = world_.vehicle(0, 0);
  v.crewTeam = -1;
  v.damageFlags = c.damage;
  Rand_SetSeed(3);
  COM_CheckAbandonVehicle(&team);
  const i32 draws = DrawsBetween(3, Rand_GetSeed());
  if (c.draws) {
    EXPECT_GE(draws, 1);
  } else {
    EXPECT_EQ(draws, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Periodic, Abandon,
                         ::testing::Values(AbandonCase{"Whole", 0, false},
                                           AbandonCase{"Minor", 1, true},
                                           AbandonCase{"Immobilized", 2, true},
                                           AbandonCase{"AlreadyAbandoned", 1 | 4, false},
                                           AbandonCase{"DestroyedOnly", 8, false}));

TEST_F(Periodic, ABurningVehicleBurnsOutOnADrawOfOneInTenThousand) {
  Field(0, 1);
  Team& team = world_.team(0, 0);
  team.teamKind = 22;
  team.vehicle = 0;
  Vehicle& v = world_.vehicle(0, 0);
  v.crewTeam = -1;
  // A seed whose second draw is 1 modulo 10000 and first is not 1 modulo 100.
  i32 seed = 1;
  for (;; ++seed) {
    Rand_SetSeed(seed);
    const i32 first = Rand_Next();
    if (first % 100 != 1 && Rand_Next() % 10000 == 1) break;
  }
  v.damageFlags = 16 | 8;
  Rand_SetSeed(seed);
  COM_UpdateVehicleThreat(&team);
  EXPECT_EQ(v.damageFlags, 16 | 8);  // its only draw was the first
  v.damageFlags = 16 | 1;
  Rand_SetSeed(seed);
  COM_UpdateVehicleThreat(&team);
  EXPECT_EQ(v.damageFlags, 64 | 1);
}

// ---------------------------------------------------------------------------
// Team steps: the carrier, old contacts, the weapons' wear

struct CarrierCase {
  const char* name;
  bool carrier;
  u8 carrierVehicle;  // 255 none
  u8 damage;
  bool expected;
  i32 result;  // the order's result, 0 none
};
void PrintTo(const CarrierCase& c, std::ostream* os) { *os << c.name; }

class Carrier : public Periodic, public ::testing::WithParamInterface<CarrierCase> {};

TEST_P(Carrier, AMountingTeamNeedsAWholeCarrierVehicle) {
  const CarrierCase& c = GetParam();
  Field(0, 2);
  Team& rider = world_.team(0, 0);
  Team& carrier = world_.team(0, 1);
  carrier.vehicle = c.carrierVehicle;
  world_.vehicle(0, 1).damageFlags = c.damage;
  rider.carrier = c.carrier ? &carrier : nullptr;
  EXPECT_EQ(COM_CheckCarrier(&rider), c.expected);
  EXPECT_EQ(Calls("INT_ReportOrderResult"), c.result ? 1 : 0);
  if (c.result) {
    EXPECT_NE(g_simHooks.find("hook INT_ReportOrderResult 0:0 " + std::to_string(c.result)),
              std::string::npos);
  }
}

INSTANTIATE_TEST_SUITE_P(Periodic, Carrier,
                         ::testing::Values(CarrierCase{"Whole", true, 1, 0, true, 0},
                                           CarrierCase{"Damaged", true, 1, 1, false, 11},
                                           CarrierCase{"WithoutAVehicle", true, 255, 0, false, 12},
                                           CarrierCase{"WithoutACarrier", false, 1, 0, false, 12}));

struct ContactCase {
  const char* name;
  i16 threat;
  i32 age;  // clock - contactTime
  bool cleared;
};
void PrintTo(const ContactCase& c, std::ostream* os) { *os << c.name; }

class OldContact : public Periodic, public ::testing::WithParamInterface<ContactCase> {};

// The window's team update forgets a contact once its region is calm and the contact is
// more than 50 units old.
TEST_P(OldContact, IsForgottenInACalmRegion) {
  const ContactCase& c = GetParam();
  Field(0, 1);
  Field(1, 1);
  Team& team = world_.team(0, 0);
  team.contactMask = 0x10;
  team.contactNoticed = 1;
  g_battleClock = 10;
  team.contactTime = g_battleClock - c.age;
  region_.threat[0] = c.threat;
  COM_UpdateTeam(&battle_, &team);
  EXPECT_EQ(team.contactMask, c.cleared ? 0 : 0x10);
  EXPECT_EQ(team.contactNoticed, c.cleared ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(Periodic, OldContact,
                         ::testing::Values(ContactCase{"CalmAndOld", 9, 51, true},
                                           ContactCase{"ThreatTen", 10, 51, false},
                                           ContactCase{"FiftyUnitsOld", 9, 50, false}));

// With the morale rules on the reaction countdown is the morale rules' own; with them off
// it is cleared.
TEST_F(Periodic, TheMoraleSwitchClearsTheReactionCountdown) {
  Field(0, 1);
  Team& team = world_.team(0, 0);
  team.stressWord = 0x0A000123u;
  COM_UpdateTeam(&battle_, &team);
  EXPECT_EQ(team.stressWord & 0x0F000000u, 0u);
  EXPECT_EQ(team.stressWord & 0xFFu, 0x23u);
}

struct TeamReachCase {
  const char* name;
  i16 teamType;
  u32 status;
  u32 kind;  // 22 with a vehicle: mounted
  bool updated;          // the team steps ran (the team went to the clients)
  bool vehicleThreat;    // the vehicle's threat was worked out again
};
void PrintTo(const TeamReachCase& c, std::ostream* os) { *os << c.name; }

class TeamReach : public Periodic, public ::testing::WithParamInterface<TeamReachCase> {};

// The team steps need a team in play; the vehicle's threat is kept for every mounted team.
TEST_P(TeamReach, AnInactiveTeamKeepsOnlyItsVehiclesThreat) {
  const TeamReachCase& c = GetParam();
  Field(0, 1);
  Team& team = world_.team(0, 0);
  team.teamType = c.teamType;
  team.status = c.status;
  team.teamKind = c.kind;
  team.vehicle = c.kind == 22 ? 0 : 255;
  Vehicle& v = world_.vehicle(0, 0);
  v.crewTeam = -1;
  v.threatRating = 40;
  COM_UpdateTeam(&battle_, &team);
  EXPECT_EQ(Calls("INT_SendTeamData"), c.updated ? 1 : 0);
  EXPECT_EQ(v.threatRating, c.vehicleThreat ? 0 : 40);
}

INSTANTIATE_TEST_SUITE_P(
    Periodic, TeamReach,
    ::testing::Values(TeamReachCase{"InAction", 0, 0, 7, true, false},
                      TeamReachCase{"OnAVehicle", 0, 6, 7, true, false},
                      TeamReachCase{"Prisoners", 0, 2, 7, false, false},
                      TeamReachCase{"MountedInAction", 0, 0, 22, true, true},
                      TeamReachCase{"MountedButDestroyed", 0, 5, 22, false, true},
                      TeamReachCase{"UnusedSlot", -1, 0, 7, false, false}));

struct WearCase {
  const char* name;
  i32 wear;
  u32 flags;
  bool held;  // by the soldier himself
  i32 draws;  // at least one when the trait check runs, else none
  i32 wearAfter;
};
void PrintTo(const WearCase& c, std::ostream* os) { *os << c.name; }

class Wear : public Periodic, public ::testing::WithParamInterface<WearCase> {};

// Cooling 40; only a worn weapon with a round chambered in his own hands is checked.
TEST_P(Wear, AChamberedWornWeaponIsCheckedAndCools) {
  const WearCase& c = GetParam();
  Field(0, 1);
  WeaponType rifle{};
  rifle.reliability = 500;
  rifle.cooling = 40;
  world_.SetWeaponTypes({rifle});
  Soldier& s = world_.soldier(0, 0);
  s.attrE = 300;
  WeaponItem& item = world_.Give(s, 0, 6, 0);
  item.wear = c.wear;
  item.flags = c.flags;
  if (!c.held) item.holder = 5;
  Rand_SetSeed(11);
  COM_UpdateWeaponState(&s);
  const i32 draws = DrawsBetween(11, Rand_GetSeed());
  if (c.draws == 0) {
    EXPECT_EQ(draws, 0);
  } else {
    EXPECT_GE(draws, 1);
  }
  EXPECT_EQ(item.wear, c.wearAfter);
  EXPECT_EQ(item.flags & 8, c.flags & 8);
}

INSTANTIATE_TEST_SUITE_P(Periodic, Wear,
                         ::testing::Values(WearCase{"Chambered", 100, 8, true, 1, 60},
                                           WearCase{"CoolsToZero", 30, 8, true, 1, 0},
                                           WearCase{"Cool", 0, 8, true, 0, 0},
                                           WearCase{"NothingChambered", 100, 0, true, 0, 100},
                                           WearCase{"InAnotherHand", 100, 8, false, 0, 100}));

// ---------------------------------------------------------------------------
// Small operations

struct GradedCase {
  const char* name;
  i32 amount;
  i32 die;  // the roll wanted
  i32 expected;
};
void PrintTo(const GradedCase& c, std::ostream* os) { *os << c.name; }

class Graded : public ::testing::TestWithParam<GradedCase> {};

// Against a resistance of 200 the bands are d > 300, 200 < d <= 300, 100 < d <= 200,
// 50 < d <= 100 and d <= 50.
TEST_P(Graded, TheAmountsRowAndTheDiesBandGiveTheEffect) {
  const GradedCase& c = GetParam();
  i32 seed = 1;
  for (;; ++seed) {
    Rand_SetSeed(seed);
    if (COM_RollDice512() == c.die) break;
  }
  Rand_SetSeed(seed);
  EXPECT_EQ(COM_GradedEffect(200, c.amount), c.expected);
  EXPECT_EQ(DrawsBetween(seed, Rand_GetSeed()) >= 1, true);
}

INSTANTIATE_TEST_SUITE_P(
    Periodic, Graded,
    ::testing::Values(GradedCase{"BelowTenIsNothing", 9, 400, 0},
                      GradedCase{"TenAboveOneAndAHalf", 10, 301, 40},
                      GradedCase{"TenAtOneAndAHalf", 10, 300, 20},
                      GradedCase{"TenAtTheResistance", 19, 200, 0},
                      GradedCase{"TwentyAtTheResistance", 20, 200, 20},
                      GradedCase{"FortyNineAtHalf", 49, 100, 0},
                      GradedCase{"FiftyAboveTheResistance", 50, 201, 60},
                      GradedCase{"HundredJustAboveAQuarter", 100, 51, 20},
                      GradedCase{"HundredAtAQuarter", 199, 50, 0},
                      GradedCase{"TwoHundredAboveHalf", 200, 101, 60},
                      GradedCase{"TwoHundredAtHalf", 500, 100, 30}));

TEST(PeriodicSmall, ScaleLevelAndHeavyWeaponClasses) {
  EXPECT_EQ(COM_ScaleLevel(3), 48);
  EXPECT_EQ(COM_ScaleLevel(-1), -16);
  std::vector<u8> heavy;
  for (i32 c = 0; c < 30; ++c)
    if (COM_IsHeavyWeaponClass(static_cast<u8>(c))) heavy.push_back(static_cast<u8>(c));
  EXPECT_EQ(heavy, (std::vector<u8>{9, 11, 12, 13, 19}));
}

}  // namespace
