// The commander's reading of the sector table: operation evaluations of each family, the
// target sector ladders, the groups' sectors with their final repair, the next mission and
// the mission target. The table is filled by hand; every expected value is worked out
// from the figures in the comments.
#include "ai/ai_world.h"

#include "core/random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>

namespace {

// Slot 1 (side 1) plans against side 0.
constexpr i32 kSlot = 1;
constexpr i32 kEnemy = 0;

// A sector of side s: n cells, mean exposure x and movement cost c (every class, so also
// the mean entry), objective value v in `objectives` objectives.
void Sector(i32 f, i32 d, i32 s, i32 n, i32 x, i32 c = 0, i32 v = 0, i32 objectives = 0) {
  SectorForceTable& t = g_sectorForces;
  t.cells[f][d][s] = n;
  for (i32 k = 0; k < 5; ++k) {
    t.exposure[f][d][s][k] = x;
    t.tileCost[f][d][s][k] = c;
  }
  t.objectiveValue[f][d][s] = v;
  t.objectives[f][d][s] = objectives;
}
void Own(i32 f, i32 d, i32 n, i32 x, i32 c = 0, i32 v = 0, i32 objectives = 0) {
  Sector(f, d, kSlot, n, x, c, v, objectives);
}
void Foe(i32 f, i32 d, i32 n, i32 x, i32 c = 0, i32 v = 0, i32 objectives = 0) {
  Sector(f, d, kEnemy, n, x, c, v, objectives);
}
// The neutral ground of flank band f.
void Neutral(i32 f, i32 n, i32 x, i32 c = 0, i32 v = 0, i32 objectives = 0) {
  SectorForceTable& t = g_sectorForces;
  t.neutralCells[f] = n;
  for (i32 k = 0; k < 5; ++k) {
    t.neutralExposure[f][k] = x;
    t.neutralTileCost[f][k] = c;
  }
  t.neutralObjectiveValue[f] = v;
  t.neutralObjectives[f] = objectives;
}
// A whole depth band of own sectors alike.
void OwnRow(i32 d, i32 n, i32 x, i32 c = 0, i32 v = 0) {
  for (i32 f = 0; f < 3; ++f) Own(f, d, n, x, c, v);
}
void FoeBand(i32 f, i32 n, i32 x, i32 c = 0, i32 v = 0) {
  for (i32 d = 0; d < 3; ++d) Foe(f, d, n, x, c, v);
}

class Operations : public ::testing::Test {
 protected:
  Operations() : world_(9, 9, true) {}
  void SetUp() override {
    saved_ = g_aiCommander;
    savedSectors_ = g_sectorForces;
    g_sectorForces = SectorForceTable{};
    AiCommander& c = g_aiCommander;
    c.aiSide = kSlot;
    c.enemySide = kEnemy;
    c.posture[kSlot] = 2;
    c.groupsRole7[kSlot] = 0;
    for (i32 g = 0; g < kAiGroups; ++g) {
      c.groups[kSlot][g].reserve = 0;
      c.groups[kSlot][g].mission = 0;
    }
  }
  void TearDown() override {
    g_aiCommander = saved_;
    g_sectorForces = savedSectors_;
  }
  static i32 Evaluate(i32 op) { return SAI_EvaluateOperation(kSlot, kEnemy, op); }
  AiWorld world_;
  AiCommander saved_;
  SectorForceTable savedSectors_;
};

// ---------------------------------------------------------------------------
// Evaluation

struct EvalCase {
  const char* name;
  void (*arrange)();
  i32 op;
  i32 value;
};
void PrintTo(const EvalCase& c, std::ostream* os) { *os << c.name; }

class Evaluation : public Operations, public ::testing::WithParamInterface<EvalCase> {};

TEST_P(Evaluation, ScoresTheGround) {
  GetParam().arrange();
  EXPECT_EQ(Evaluate(GetParam().op), GetParam().value);
}

// Own depth bands exposed 30, 60 and 60 (means of three alike sectors).
void OwnDepths30_60_60() {
  OwnRow(0, 2, 30);
  OwnRow(1, 2, 60);
  OwnRow(2, 2, 60);
}
// The same with neutral ground exposed 90 on every flank.
void OwnDepthsAndNeutral() {
  OwnDepths30_60_60();
  for (i32 f = 0; f < 3; ++f) Neutral(f, 1, 90);
}
// A flank attack's ground. Left: neutral value 50 (< 100: 2), exposure 30 (+2), going 60
// (+1); the enemy's band 0 exposure 30 (+2), going 20, value 3 x 50 = 150; support from
// own (2, 0) exposed 30 (+1), whose neutral flank is exposed 60 (+1 only for 12 and 16).
// Right: neutral value 0 (2), exposure 60, going 0; no enemy band 2; support from own
// (1, 0) (none at (0, 0)) exposed 70, no neutral centre. L = 9 (or 8), R = 2.
void FlankGround() {
  Neutral(0, 1, 30, 60, 50);
  FoeBand(0, 1, 30, 20, 50);
  Own(2, 0, 1, 30);
  Neutral(2, 1, 60, 0, 0);
  Own(1, 0, 1, 70);
}

INSTANTIATE_TEST_SUITE_P(
    Operations, Evaluation,
    ::testing::Values(
        EvalCase{"Fallback0", OwnDepthsAndNeutral, 0, 0},
        EvalCase{"Fallback8", FlankGround, 8, 0},
        EvalCase{"CodeAbove17", FlankGround, 18, 0},
        // Neutral 90 > 50 and forward 30 < 50: 3.
        EvalCase{"Op1NeutralExposedForwardCovered", OwnDepthsAndNeutral, 1, 3},
        EvalCase{"Op1EmptyNeutralZone", OwnDepths30_60_60, 1, 0},
        // Forward 60 > 50 and level 60 > 50: -3.
        EvalCase{"Op1ForwardAndLevelExposed",
                 [] {
                   OwnRow(0, 1, 60);
                   OwnRow(1, 1, 60);
                   Neutral(1, 1, 10);
                 },
                 1, -3},
        EvalCase{"Op1LevelExactly50",
                 [] {
                   OwnRow(0, 1, 60);
                   OwnRow(1, 1, 50);
                   Neutral(1, 1, 10);
                 },
                 1, 0},
        // Forward 30 <= 50, level and rear 60 > 50: -3.
        EvalCase{"Op6ForwardCoveredRestExposed", OwnDepthsAndNeutral, 6, -3},
        EvalCase{"Op6EmptyNeutralZone", OwnDepths30_60_60, 6, 0},
        // Forward 60, neutral 90, level 30 < 50: by the level and rear value 60 + 50: 3.
        EvalCase{"Op6ByLevelAndRearValue",
                 [] {
                   OwnRow(0, 1, 60);
                   OwnRow(1, 1, 30, 0, 20);
                   OwnRow(2, 1, 60);
                   Own(0, 2, 1, 60, 0, 50);
                   for (i32 f = 0; f < 3; ++f) Neutral(f, 1, 90);
                 },
                 6, 3},
        // Forward and level 60, neutral 10, rear 30 < 50: by the rear value 0: -3.
        EvalCase{"Op6ByRearValue",
                 [] {
                   OwnRow(0, 1, 60);
                   OwnRow(1, 1, 60, 0, 40);
                   OwnRow(2, 1, 30);
                   Neutral(1, 1, 10);
                 },
                 6, -3},
        // Only (2, 0) qualifies, but (1, 0) has no cells and ends the forward row.
        EvalCase{"Op2ScanStopsAtAnEmptySector",
                 [] {
                   Own(0, 0, 1, 30, 0, 5);
                   Own(2, 0, 1, 20, 0, 5);
                 },
                 2, 0},
        EvalCase{"Op2FirstCoveredValuableSector",
                 [] {
                   Own(0, 0, 1, 30, 0, 5);
                   Own(1, 0, 1, 20, 0, 0);
                   Own(2, 0, 1, 20, 0, 5);
                 },
                 2, 3},
        EvalCase{"Op3AllNineSectors",
                 [] {
                   for (i32 d = 0; d < 3; ++d) OwnRow(d, 1, 10, 0, 5);
                 },
                 3, 9},
        // (1, 0) without cells ends the forward row after (0, 0): 1 + 3 + 3.
        EvalCase{"Op3CountsOnlyScannedSectors",
                 [] {
                   for (i32 d = 0; d < 3; ++d) OwnRow(d, 1, 10, 0, 5);
                   Own(1, 0, 0, 10, 0, 5);
                 },
                 3, 7},
        // Band 0: exposure 30, value 3 x 50 = 150 > 100.
        EvalCase{"Op4CoveredValuableBand",
                 [] {
                   for (i32 d = 0; d < 3; ++d) Own(0, d, 1, 30, 0, 50);
                 },
                 4, 3},
        EvalCase{"Op4StopsAtAnEmptyBand",
                 [] {
                   for (i32 d = 0; d < 3; ++d) Own(1, d, 1, 30, 0, 50);
                 },
                 4, 0},
        // (0, 0): 1 + 2 (60 + 50 behind > 100) = 3; (1, 0): +1 and nothing behind: 4,
        // which ends it before (2, 0) could add 3 more.
        EvalCase{"Op5StopsAt4",
                 [] {
                   Own(0, 0, 1, 20, 0, 60);
                   Own(0, 1, 1, 90, 0, 50);
                   Own(1, 0, 1, 10);
                   Own(2, 0, 1, 10, 0, 200);
                 },
                 5, 4},
        // (1, 0) has value 5 behind it: 3 + 1 + 1 = 5, just past 4.
        EvalCase{"Op5PassesJustAbove4",
                 [] {
                   Own(0, 0, 1, 20, 0, 60);
                   Own(0, 1, 1, 90, 0, 50);
                   Own(1, 0, 1, 10);
                   Own(1, 2, 1, 90, 0, 5);
                   Own(2, 0, 1, 10, 0, 200);
                 },
                 5, 5},
        // Band 0 (exposure 30, value 60): the band mean (300 + 3 x 30) / 7 = 55 > 50: +2;
        // band 1 alike but mean 90 / 7: +1; band 2 has no cells.
        EvalCase{"Op7ByTheBandMeans",
                 [] {
                   for (i32 d = 0; d < 3; ++d) {
                     Own(0, d, 1, 30, 0, 20);
                     Own(1, d, 1, 30, 0, 20);
                   }
                   Neutral(0, 1, 300);
                 },
                 7, 3},
        // Enemy forward exposure 60 (+1), going 20, value 10: 1; neutral value 0 (-1),
        // exposure 30 (+1), going 60 (+1).
        EvalCase{"Op9WithNeutralGround",
                 [] {
                   for (i32 f = 0; f < 3; ++f) Foe(f, 0, 1, 60, 20, 10);
                   for (i32 f = 0; f < 3; ++f) Neutral(f, 1, 30, 60);
                 },
                 9, 2},
        EvalCase{"Op9EmptyNeutralZone",
                 [] {
                   for (i32 f = 0; f < 3; ++f) Foe(f, 0, 1, 60, 20, 10);
                 },
                 9, 1},
        EvalCase{"Op9NoForwardValue",
                 [] {
                   for (i32 f = 0; f < 3; ++f) Foe(f, 0, 1, 60, 20, 0);
                   for (i32 f = 0; f < 3; ++f) Neutral(f, 1, 30, 60);
                 },
                 9, 0},
        // Enemy (1, 0): exposure 60 (2), going 60 (1), value 10; (0, 0) exposed 30 (+1)
        // and (2, 0) empty, so 0 (+1): 5. No neutral centre: it ends there, though the
        // neutral left is exposed.
        EvalCase{"Op10StopsBeforeTheNeutralCentre",
                 [] {
                   Foe(1, 0, 1, 60, 60, 10);
                   Foe(0, 0, 1, 30);
                   Neutral(0, 1, 60);
                 },
                 10, 5},
        // As above with a neutral centre of value 10 (+2), exposure 30 (+1), going 60
        // (+1) and the exposed neutral left (+1): 10; no neutral right.
        EvalCase{"Op10WithTheNeutralCentre",
                 [] {
                   Foe(1, 0, 1, 60, 60, 10);
                   Foe(0, 0, 1, 30);
                   Neutral(0, 1, 60);
                   Neutral(1, 1, 30, 60, 10);
                 },
                 10, 10},
        // Enemy (1, 0) without value: -2. Neutral left: value 10 (+1), exposure 30 (+2),
        // going 60 (+1); enemy (0, 0) exposed 60 (+1), going 30 (+1): 4; no neutral right.
        EvalCase{"Op11LeftOnly",
                 [] {
                   Foe(1, 0, 1, 60, 60, 0);
                   Neutral(0, 1, 30, 60, 10);
                   Foe(0, 0, 1, 60, 30);
                 },
                 11, 4},
        EvalCase{"Op12ExposedSupport", FlankGround, 12, 9},
        EvalCase{"Op16ExposedSupport", FlankGround, 16, 9},
        EvalCase{"Op13CoveredSupport", FlankGround, 13, 8},
        EvalCase{"Op15CoveredSupport", FlankGround, 15, 8},
        // Left: neutral value 50 (+1), exposure 30 (+1), going 20 (-1); enemy band 0
        // value 150, exposure 60 (-1), going 60 (+1): 1. No right; no own centre.
        EvalCase{"Op14NoOwnCentre",
                 [] {
                   Neutral(0, 1, 30, 20, 50);
                   FoeBand(0, 1, 60, 60, 50);
                 },
                 14, 1},
        // As above with own (1, 0) exposed 30 (+1) and a neutral centre exposed 60 (+1).
        EvalCase{"Op14WithCentre",
                 [] {
                   Neutral(0, 1, 30, 20, 50);
                   FoeBand(0, 1, 60, 60, 50);
                   Own(1, 0, 1, 30);
                   Neutral(1, 1, 60);
                 },
                 14, 3},
        // Enemy centre band value 150 (1), exposure 30 (+2), going 60 (+1); neutral centre
        // value 100 (-1), exposure 30 (+1), going 0.
        EvalCase{"Op17CentreBand",
                 [] {
                   FoeBand(1, 1, 30, 60, 50);
                   Neutral(1, 1, 30, 0, 100);
                 },
                 17, 4},
        EvalCase{"Op17HeavilyHeldCentre",
                 [] { FoeBand(1, 1, 30, 60, 90); },
                 17, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Target sector

struct TargetCase {
  const char* name;
  void (*arrange)();
  i32 op;
  i32 posture;
  i32 flank, depth, side;  // -1 for 255
};
void PrintTo(const TargetCase& c, std::ostream* os) { *os << c.name; }

class TargetSector : public Operations, public ::testing::WithParamInterface<TargetCase> {};

TEST_P(TargetSector, FollowsItsLadder) {
  const TargetCase& c = GetParam();
  c.arrange();
  g_aiCommander.operation[kSlot] = static_cast<u8>(c.op);
  g_aiCommander.posture[kSlot] = static_cast<u8>(c.posture);
  SectorLists lists;
  for (i32 i = 0; i < 6; ++i) lists.flank[i] = lists.depth[i] = lists.side[i] = -1;
  SAI_AssessSectors(kSlot, kEnemy, &lists);
  EXPECT_EQ(lists.flank[5], c.flank);
  EXPECT_EQ(lists.depth[5], c.depth);
  EXPECT_EQ(lists.side[5], c.side);
  for (i32 i = 0; i < 5; ++i) {
    EXPECT_EQ(lists.flank[i], -1);
    EXPECT_EQ(lists.depth[i], -1);
    EXPECT_EQ(lists.side[i], -1);
  }
}

// Left and right both: enemy band exposure 30 and one objective, neutral exposure 30 and
// one objective: 3 + 2 (+ 3 + 2 with the neutral terms) on each side.
void EvenFlanks() {
  for (i32 f = 0; f <= 2; f += 2) {
    Foe(f, 0, 1, 30, 0, 10, 1);
    Foe(f, 1, 1, 30, 0, 60);
    Foe(f, 2, 1, 30);
    Neutral(f, 1, 30, 0, 0, 1);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Operations, TargetSector,
    ::testing::Values(
        TargetCase{"Op0", [] {}, 0, 2, 1, 1, kSlot},
        TargetCase{"Op8", [] {}, 8, 0, 1, 1, kSlot},
        TargetCase{"Op1FirstDepthWithCells", [] { Own(2, 2, 1, 0); }, 1, 3, -1, 2, kSlot},
        TargetCase{"Op7NoCellsLevel", [] {}, 7, 3, -1, 1, kSlot},
        // Scores X / 10 - 2 O + 5 d: (0, 0) 20, (2, 1) 5 - 6 + 5 = 4, (1, 2) 10.
        TargetCase{"Op2LowestScore",
                   [] {
                     Own(0, 0, 1, 200);
                     Own(2, 1, 1, 50, 0, 0, 3);
                     Own(1, 2, 1, 0);
                   },
                   2, 3, 2, 1, kSlot},
        // (1, 0) with 5 objectives behind it in flank 1: 0 + 0 - 10 wins over (2, 1).
        TargetCase{"Op5ObjectivesBehind",
                   [] {
                     Own(1, 0, 1, 0);
                     Own(1, 2, 1, 300, 0, 0, 5);
                     Own(2, 1, 1, 50, 0, 0, 3);
                   },
                   5, 3, 1, 0, kSlot},
        TargetCase{"Op3NoCells", [] {}, 3, 4, 1, 1, kSlot},
        // Band 2 (exposure 60, 2 objectives: 6 - 4 = 2) beats band 0 (30: 3); its first
        // depth with cells is 1.
        TargetCase{"Op4BandThenDepth",
                   [] {
                     Own(0, 0, 1, 90);
                     Own(2, 1, 1, 180, 0, 0, 2);
                   },
                   4, 3, 2, 1, kSlot},
        // Rear band empty and worth 0: level.
        TargetCase{"Op6NoRear", [] { OwnRow(0, 1, 0); }, 6, 3, -1, 1, kSlot},
        // a = (60 - 30) / 10 = 3, b = (70 - 60) / 10 = 1: a > b, the rear.
        TargetCase{"Op6RisingExposure",
                   [] {
                     OwnRow(0, 1, 30);
                     OwnRow(1, 1, 60);
                     OwnRow(2, 1, 70);
                   },
                   6, 3, -1, 2, kSlot},
        // a = b = 0 and level value 0: the rear.
        TargetCase{"Op6EvenWithoutLevelValue",
                   [] {
                     OwnRow(0, 1, 30);
                     OwnRow(1, 1, 30);
                     OwnRow(2, 1, 30);
                   },
                   6, 3, -1, 2, kSlot},
        TargetCase{"Op9ValuableNeutral", [] { Neutral(1, 1, 0, 0, 101); }, 9, 2, -1, -1, -1},
        TargetCase{"Op9ValuableNeutralNeedsPosture2",
                   [] {
                     Neutral(1, 1, 0, 0, 101);
                     Foe(0, 1, 1, 0);
                   },
                   9, 1, -1, 1, kEnemy},
        TargetCase{"Op9Default", [] {}, 9, 0, -1, 0, kEnemy},
        // Posture 0 takes the valuable level centre; posture 1 prefers the forward one.
        TargetCase{"Op10LevelCentreInPosture0",
                   [] {
                     Foe(1, 0, 1, 0, 0, 60);
                     Foe(1, 1, 1, 0, 0, 60);
                   },
                   10, 0, 1, 1, kEnemy},
        TargetCase{"Op10ForwardCentreInPosture1",
                   [] {
                     Foe(1, 0, 1, 0, 0, 60);
                     Foe(1, 1, 1, 0, 0, 60);
                   },
                   10, 1, 1, 0, kEnemy},
        TargetCase{"Op11NeutralCentreWithoutValue",
                   [] {
                     Neutral(1, 1, 0);
                     Foe(1, 0, 1, 0, 0, 10);
                   },
                   11, 2, 1, -1, -1},
        TargetCase{"Op11NothingThere", [] {}, 11, 2, 1, 1, kEnemy},
        // Even flanks: the centre; the ladder then finds no neutral centre, takes (1, 0).
        TargetCase{"Op12EvenFlanksGiveTheCentre",
                   [] {
                     EvenFlanks();
                     Foe(1, 0, 1, 0);
                   },
                   12, 2, 1, 0, kEnemy},
        TargetCase{"Op13EvenFlanksGiveTheCentre",
                   [] {
                     EvenFlanks();
                     Foe(1, 0, 1, 0);
                   },
                   13, 2, 1, 0, kEnemy},
        // Left lower (neutral exposure 20: 9 against 10): flank 0. Its neutral ground and
        // forward sector are worth too little (0, 10), its level sector (60) is taken.
        TargetCase{"Op12LowerLeft",
                   [] {
                     EvenFlanks();
                     Neutral(0, 1, 20, 0, 0, 1);
                   },
                   12, 2, 0, 1, kEnemy},
        TargetCase{"Op14EvenFlanksGiveTheCentre", [] { EvenFlanks(); }, 14, 2, 1, 1, kEnemy},
        TargetCase{"Op15EvenFlanksGiveTheCentre", [] { EvenFlanks(); }, 15, 2, 1, 1, kEnemy},
        TargetCase{"Op16NoEnemyFlanksGiveTheCentre", [] {}, 16, 2, 1, 1, kEnemy},
        // Right band lower (exposure 0): flank 2; at posture 2 its forward value 10 > 0.
        TargetCase{"Op14LowerRightForward",
                   [] {
                     EvenFlanks();
                     for (i32 d = 0; d < 3; ++d) g_sectorForces.exposure[2][d][kEnemy][4] = 0;
                   },
                   14, 2, 2, 0, kEnemy},
        // At posture 1: the level sector of value 60 > 50.
        TargetCase{"Op14LowerRightLevel",
                   [] {
                     EvenFlanks();
                     for (i32 d = 0; d < 3; ++d) g_sectorForces.exposure[2][d][kEnemy][4] = 0;
                   },
                   14, 1, 2, 1, kEnemy},
        TargetCase{"Op17RearNeedsPosture1",
                   [] { Foe(1, 2, 1, 0, 0, 60); },
                   17, 1, 1, 2, kEnemy},
        TargetCase{"Op17FirstBandWithCells",
                   [] {
                     Foe(1, 1, 1, 0, 0, 0);
                     Foe(1, 2, 1, 0, 0, 60);
                   },
                   17, 0, 1, 1, kEnemy}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Operations, ACodeAbove17LeavesTheListsAlone) {
  g_aiCommander.operation[kSlot] = 18;
  SectorLists lists;
  for (i32 i = 0; i < 6; ++i) lists.flank[i] = lists.depth[i] = lists.side[i] = 7;
  SAI_AssessSectors(kSlot, kEnemy, &lists);
  SAI_ChooseSectors(kSlot, kEnemy, &lists);
  for (i32 i = 0; i < 6; ++i) {
    EXPECT_EQ(lists.flank[i], 7);
    EXPECT_EQ(lists.depth[i], 7);
    EXPECT_EQ(lists.side[i], 7);
  }
}

// ---------------------------------------------------------------------------
// Group sectors

class GroupSectors : public Operations {
 protected:
  // The lists after the choice, from a target sector (f5, d5).
  SectorLists Choose(i32 op, i32 f5, i32 d5) {
    g_aiCommander.operation[kSlot] = static_cast<u8>(op);
    SectorLists lists;
    for (i32 i = 0; i < 6; ++i) lists.flank[i] = lists.depth[i] = lists.side[i] = -1;
    lists.flank[5] = static_cast<i8>(f5);
    lists.depth[5] = static_cast<i8>(d5);
    lists.side[5] = kSlot;
    SAI_ChooseSectors(kSlot, kEnemy, &lists);
    return lists;
  }
  static void Reserve(i32 g) { g_aiCommander.groups[kSlot][g].reserve = 1; }
  static void Mission(i32 g, i32 m) { g_aiCommander.groups[kSlot][g].mission = static_cast<i8>(m); }
  static void AllOwnCells() {
    for (i32 d = 0; d < 3; ++d) OwnRow(d, 1, 0);
  }
  static void ExpectPlaces(const SectorLists& l, const i32 (&places)[5][2]) {
    for (i32 e = 0; e < 5; ++e) {
      EXPECT_EQ(l.flank[e], places[e][0]) << "entry " << e;
      EXPECT_EQ(l.depth[e], places[e][1]) << "entry " << e;
      EXPECT_EQ(l.side[e], kSlot) << "entry " << e;
    }
  }
};

TEST_F(GroupSectors, FinalRepairMovesEmptySectorsToTheCentreOrLevel) {
  // Operation 2 at (0, 0) for the AI side: every entry (0, 0) but the rear (0, 1).
  const struct {
    const char* what;
    i32 centreForward, leftLevel;  // cells of (1, 0) and (0, 1); (0, 0) has none
    i32 entries[2], rear[2];
  } cases[] = {
      {"level band fuller: depth 1", 1, 2, {0, 1}, {0, 1}},
      {"centre as full: flank 1", 2, 2, {1, 0}, {0, 1}},
      {"centre fuller: flank 1", 3, 1, {1, 0}, {0, 1}},
      {"neither: (1, 1), the rear too", 0, 0, {1, 1}, {1, 1}},
  };
  for (const auto& c : cases) {
    g_sectorForces = SectorForceTable{};
    Own(1, 0, c.centreForward, 0);
    Own(0, 1, c.leftLevel, 0);
    const SectorLists l = Choose(2, 0, 0);
    for (i32 e = 0; e < 4; ++e) {
      EXPECT_EQ(l.flank[e], c.entries[0]) << c.what << ", entry " << e;
      EXPECT_EQ(l.depth[e], c.entries[1]) << c.what << ", entry " << e;
    }
    EXPECT_EQ(l.flank[4], c.rear[0]) << c.what;
    EXPECT_EQ(l.depth[4], c.rear[1]) << c.what;
  }
}

TEST_F(GroupSectors, FallbackOperationsPutEveryGroupInTheMiddle) {
  AllOwnCells();
  const SectorLists l = Choose(8, 0, 2);
  ExpectPlaces(l, {{1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}});
  EXPECT_EQ(l.flank[5], 0);
}

// Scores at depth 1: flank 0 exposure 300 (30), flank 1 100 (10), flank 2 200 with an
// objective (18): a = 1, b = 2, c = 0. Not the AI side: dB = 2. Groups 1 and 3 in line
// (a, b), group 2 reserve (c).
TEST_F(GroupSectors, Operation1RanksTheFlanksOfTheFrontDepth) {
  AllOwnCells();
  Own(0, 1, 1, 300);
  Own(1, 1, 1, 100);
  Own(2, 1, 1, 200, 0, 0, 1);
  g_aiCommander.aiSide = kEnemy;
  Reserve(2);
  SectorLists l = Choose(1, -1, 1);
  ExpectPlaces(l, {{1, 1}, {1, 1}, {0, 2}, {2, 1}, {1, 2}});
  EXPECT_EQ(l.flank[5], 1);
  // Groups in role 7 bring the lead one band forward; the AI side's reserve stays level.
  g_aiCommander.groupsRole7[kSlot] = 1;
  g_aiCommander.aiSide = kSlot;
  l = Choose(7, -1, 1);
  ExpectPlaces(l, {{1, 0}, {1, 1}, {0, 1}, {2, 1}, {1, 1}});
}

// Operation 9 ranks the flanks of the forward depth. Scores X / 10: ties keep the first
// flank found; a score above 100 counts as 99; one flank alone gives a = b = c.
TEST_F(GroupSectors, Operation9RanksForwardFlanksWithTiesAndTheCap) {
  const struct {
    const char* what;
    i32 exposure[3];  // of (f, 0); -1 no cells
    i32 levelCells;
    i32 places[5][2];
  } cases[] = {
      // 10, 30, 10: a = 0, b = 2, c = 1.
      {"tie", {100, 300, 100}, 1, {{0, 0}, {0, 0}, {2, 0}, {1, 0}, {0, 1}}},
      // 150 counts as 99, above 98: a = 1, b = 0, c = 2, whose empty (2, 0) the repair
      // moves to the centre.
      {"cap", {1500, 980, -1}, 1, {{1, 0}, {1, 0}, {0, 0}, {1, 0}, {1, 1}}},
      // Fuller level sectors would draw any group on flank 0 or 2 back to depth 1.
      {"alone", {-1, 500, -1}, 2, {{1, 0}, {1, 0}, {1, 0}, {1, 0}, {1, 1}}},
  };
  for (const auto& c : cases) {
    g_sectorForces = SectorForceTable{};
    AllOwnCells();
    OwnRow(1, c.levelCells, 0);
    for (i32 f = 0; f < 3; ++f) Own(f, 0, c.exposure[f] < 0 ? 0 : 1, std::max(c.exposure[f], 0));
    const SectorLists l = Choose(9, -1, -1);
    for (i32 e = 0; e < 5; ++e) {
      EXPECT_EQ(l.flank[e], c.places[e][0]) << c.what << ", entry " << e;
      EXPECT_EQ(l.depth[e], c.places[e][1]) << c.what << ", entry " << e;
    }
    EXPECT_EQ(l.flank[5], c.places[4][0]) << c.what;
  }
}

// Operation 3: every own sector exposed 500 (50 + 5 d) but (0, 1) at 0 (5), (1, 0) at 100
// (10) and (2, 2) at 0 (10, found after (1, 0)): sorted forward first S1 (1, 0), S2
// (0, 1), S3 (2, 2). Line groups 1 and 3 take the sequence first, reserve group 2 goes on.
TEST_F(GroupSectors, Operation3SpreadsOverTheThreeBestSectors) {
  for (i32 d = 0; d < 3; ++d) OwnRow(d, 1, 500);
  Own(0, 1, 1, 0);
  Own(1, 0, 1, 100);
  Own(2, 2, 1, 0);
  Reserve(2);
  SectorLists l = Choose(3, -1, -1);
  ExpectPlaces(l, {{1, 0}, {0, 1}, {1, 0}, {2, 2}, {1, 1}});
  // Groups in role 7: the lead one band forward (already there), the groups from S1 on.
  g_aiCommander.groupsRole7[kSlot] = 1;
  l = Choose(3, -1, -1);
  ExpectPlaces(l, {{1, 0}, {1, 0}, {2, 2}, {0, 1}, {1, 1}});
  // One sector with cells stands for all three; the rear behind it has none and is
  // drawn back to the level band by the repair.
  g_sectorForces = SectorForceTable{};
  g_aiCommander.groupsRole7[kSlot] = 0;
  Own(2, 1, 1, 0);
  l = Choose(3, -1, -1);
  ExpectPlaces(l, {{2, 1}, {2, 1}, {2, 1}, {2, 1}, {2, 1}});
}

// Rows of the group table on ground where every own sector has cells (so no repair),
// groups 1..3 with the missions and reserve flags given.
TEST_F(GroupSectors, RowsOfTheTable) {
  const struct {
    const char* what;
    i32 op, f5, d5;
    bool aiSide, role7;
    i32 missions[3];
    bool reserve[3];
    void (*arrange)();
    i32 places[5][2];
  } cases[] = {
      // Reserves on the centre, then the mirror of flank 0, at dB = 1.
      {"op 2 on flank 0", 2, 0, 0, false, false, {0, 0, 0}, {false, true, true}, [] {},
       {{0, 0}, {0, 0}, {1, 1}, {2, 1}, {0, 1}}},
      // Line: (2, 0), (2, dB1 = 1); the first reserve (1, dB1); the rear (2, dB1).
      {"op 4 on flank 2", 4, 2, 0, false, false, {0, 0, 0}, {false, false, true}, [] {},
       {{2, 0}, {2, 0}, {2, 1}, {1, 1}, {2, 1}}},
      // sL = 0 below sR = 30: fA = 0, fB = 2. The lead on fB, mission 4 on fA, the
      // second line group on the centre, the first reserve on the centre at dB.
      {"op 11", 11, 1, 0, true, false, {4, 0, 0}, {false, false, true},
       [] { Own(2, 0, 1, 300); }, {{2, 0}, {0, 0}, {1, 0}, {1, 1}, {1, 1}}},
      // fM = 0, fX = 1; with groups in role 7 the lead goes to flank 2 itself.
      {"op 12 on flank 2", 12, 2, 0, true, true, {5, 0, 0}, {false, false, true}, [] {},
       {{2, 0}, {2, 0}, {1, 0}, {0, 1}, {1, 1}}},
      {"op 13 on flank 0", 13, 0, 0, true, false, {5, 1, 0}, {false, false, true}, [] {},
       {{2, 0}, {0, 0}, {2, 0}, {0, 1}, {0, 1}}},
      // Own (0, 0) empty: dF = 1 and, not the AI side with cells at (0, 2), dB = 2.
      {"op 16 on an empty forward flank", 16, 0, 0, false, false, {5, 1, 0},
       {false, false, true}, [] { Own(0, 0, 0, 0); },
       {{2, 1}, {0, 1}, {2, 1}, {0, 2}, {0, 2}}},
  };
  for (const auto& c : cases) {
    g_sectorForces = SectorForceTable{};
    AllOwnCells();
    c.arrange();
    g_aiCommander.aiSide = c.aiSide ? kSlot : kEnemy;
    g_aiCommander.groupsRole7[kSlot] = c.role7 ? 1 : 0;
    for (i32 g = 1; g <= 3; ++g) {
      Mission(g, c.missions[g - 1]);
      g_aiCommander.groups[kSlot][g].reserve = c.reserve[g - 1] ? 1 : 0;
    }
    const SectorLists l = Choose(c.op, c.f5, c.d5);
    for (i32 e = 0; e < 5; ++e) {
      EXPECT_EQ(l.flank[e], c.places[e][0]) << c.what << ", entry " << e;
      EXPECT_EQ(l.depth[e], c.places[e][1]) << c.what << ", entry " << e;
    }
  }
}

// Operation 17: the first reserve at the front, then a random flank and its mirror at
// the back, from one draw.
TEST_F(GroupSectors, Operation17DrawsOneRandomFlank) {
  AllOwnCells();
  Reserve(1);
  Reserve(2);
  Reserve(3);
  for (i32 seed = 1; seed <= 8; ++seed) {
    Rand_SetSeed(seed);
    const i32 r = Rand_Next() % 2 == 0 ? 0 : 2;
    const i32 after = Rand_Next();
    Rand_SetSeed(seed);
    const SectorLists l = Choose(17, 1, 0);
    const i32 m = 2 - r;
    ExpectPlaces(l, {{1, 0}, {1, 0}, {r, 1}, {m, 1}, {1, 1}});
    EXPECT_EQ(Rand_Next(), after) << "seed " << seed;
  }
}

// Operation 10, the forward centre without cells: dF = 1 and, not the AI side with a
// rear centre, dB = 2. Own flank 0 at depth 1 exposure 100 (10) below flank 2's 300 (30):
// fA = 0, fB = 2. Group 1 has mission 4 and stays in the centre; group 2 is the second
// line group (fB), group 3 the first reserve (fA).
TEST_F(GroupSectors, Operation10ByTheCentreAndTheFlankScores) {
  AllOwnCells();
  Own(1, 0, 0, 0);
  Own(0, 1, 1, 100);
  Own(2, 1, 1, 300);
  g_aiCommander.aiSide = kEnemy;
  Mission(1, 4);
  Reserve(3);
  const SectorLists l = Choose(10, 1, 0);
  // The lead (1, 1) and the rear (1, 2) are as chosen.
  ExpectPlaces(l, {{1, 1}, {1, 1}, {2, 1}, {0, 2}, {1, 2}});
}

// Operation 14 on flank 0 (fM = 1, fX = 2): the second group of mission 5 takes fX.
TEST_F(GroupSectors, Operation14SecondAttackerTakesTheOtherFlank) {
  AllOwnCells();
  Mission(1, 5);
  Mission(2, 5);
  Mission(3, 1);
  const SectorLists l = Choose(14, 0, 0);
  // Group 3 is the third line group: f5.
  ExpectPlaces(l, {{1, 0}, {0, 0}, {2, 0}, {0, 0}, {2, 1}});
}

// ---------------------------------------------------------------------------
// Next mission

class NextMission : public Operations {
 protected:
  void SetUp() override {
    Operations::SetUp();
    g_aiCommander.points.current[kSlot] = 100;
    world_.sim().timeLimit = 10000;
    world_.sim().clock = 6999;  // 3001 left
  }
  static i32 Next(i32 mission, i32 posture, i32 boldness) {
    g_aiCommander.groups[kSlot][2].mission = static_cast<i8>(mission);
    g_aiCommander.posture[kSlot] = static_cast<u8>(posture);
    g_aiCommander.profile[kSlot].boldness = static_cast<i8>(boldness);
    return SAI_NextGroupMission(kSlot, 2);
  }
};

// Boldnesses that put r8 + 3p - b (r8 0..7) on one side of each threshold.
TEST_F(NextMission, ByMissionPostureAndBoldness) {
  const struct {
    i32 mission, posture, boldness, next;
  } cases[] = {
      {0, 0, 10, 6},  {0, 0, -10, 0}, {2, 2, 10, 6},  {8, 3, 0, 0},   {1, 0, 10, 6},
      {1, 1, -10, 1}, {4, 3, 0, 6},   {5, 3, 0, 6},   {6, 4, -50, 6}, {10, 0, 10, 4},
      {12, 0, -20, 0}, {12, 0, -3, 6}, {3, 0, 0, -1},  {7, 0, 0, -1},  {9, 0, 0, -1},
      {11, 0, 0, -1}, {13, 0, 0, -1}, {-1, 0, 0, -1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Next(c.mission, c.posture, c.boldness), c.next)
        << "mission " << c.mission << " posture " << c.posture << " boldness " << c.boldness;
  }
}

// Missions 4 and 5 in posture 0 go on to 6 only when r4 (one draw, mod 4) is 3.
TEST_F(NextMission, AdvanceByTheFourSidedDraw) {
  for (i32 seed = 1; seed <= 40; ++seed) {
    Rand_SetSeed(seed);
    const i32 r4 = Rand_Next() % 4;
    const i32 after = Rand_Next();
    Rand_SetSeed(seed);
    EXPECT_EQ(Next(4, 0, 0), r4 == 3 ? 6 : 4) << "seed " << seed;
    EXPECT_EQ(Rand_Next(), after) << "seed " << seed;
  }
}

TEST_F(NextMission, LateOrWithoutPointsTheGroupsFallBackOrHold) {
  const struct {
    const char* what;
    i32 clock, limit, points;
  } cases[] = {
      {"3000 left", 7000, 10000, 100},
      {"past the limit", 12000, 10000, 100},
      {"no points", 0, 0, 0},
  };
  for (const auto& c : cases) {
    world_.sim().clock = c.clock;
    world_.sim().timeLimit = c.limit;
    g_aiCommander.points.current[kSlot] = c.points;
    Rand_SetSeed(5);
    const i32 first = Rand_Next();
    Rand_SetSeed(5);
    for (i32 m : {0, 1, 2, 3}) EXPECT_EQ(Next(m, 0, 50), 6) << c.what << ", mission " << m;
    for (i32 m : {4, 5, 6, 8, 10, 12, -1}) EXPECT_EQ(Next(m, 0, 50), 4) << c.what << ", mission " << m;
    EXPECT_EQ(Rand_Next(), first) << c.what;
  }
  // No time limit: not late.
  world_.sim().clock = 50000;
  world_.sim().timeLimit = 0;
  g_aiCommander.points.current[kSlot] = 1;
  EXPECT_EQ(Next(6, 0, 0), 6);
  EXPECT_EQ(Next(3, 0, 0), -1);
}

// ---------------------------------------------------------------------------
// Mission target, on open ground: 60 x 60 tiles, 20 x 20 cells all alike.

class MissionTarget : public ::testing::Test {
 protected:
  MissionTarget() : world_(60, 60) {}
  void SetUp() override {
    saved_ = g_aiCommander;
    g_aiCommander.points.current[kSlot] = 100;
    g_aiCommander.axisDirection[kSlot] = 255;
    for (i32 g = 0; g < kAiGroups; ++g) {
      AiGroup& group = g_aiCommander.groups[kSlot][g];
      group.target = nullptr;
      for (u8& c : group.classPresent) c = 0;
    }
    Ai_LocationInitCell(&Group().centre, 10, 10, -1, 5, nullptr);
  }
  void TearDown() override {
    for (i32 g = 0; g < kAiGroups; ++g) g_aiCommander.groups[kSlot][g].target = nullptr;
    g_aiCommander = saved_;
  }
  static AiGroup& Group(i32 g = 2) { return g_aiCommander.groups[kSlot][g]; }
  AiWorld world_;
  AiCommander saved_;
};

TEST_F(MissionTarget, NoneForOtherMissionsOrWhenTheGroupIsBest) {
  for (i32 m : {2, 3, 5, 7, 8, 10, -1}) EXPECT_EQ(SAI_MissionTarget(kSlot, 2, m), nullptr) << m;
  // Missions 0 and 1: the own cell's -25 beats every neighbour's +5.
  EXPECT_EQ(SAI_MissionTarget(kSlot, 2, 0), nullptr);
  EXPECT_EQ(SAI_MissionTarget(kSlot, 2, 1), nullptr);
}

// Mission 4: the own cell pays 100, a neighbour 1: the first neighbour found, columns
// outer and rows inner, is (9, 9); another group's target there adds 50, so (9, 10).
TEST_F(MissionTarget, NearestCheapCellFirstFoundUnlessAnotherGroupTargetsIt) {
  AiLocation* first = SAI_MissionTarget(kSlot, 2, 4);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->cellX, 9);
  EXPECT_EQ(first->cellY, 9);
  AiLocation taken;
  Ai_LocationInitCell(&taken, 9, 9, -1, 5, nullptr);
  Group(1).target = &taken;
  AiLocation* second = SAI_MissionTarget(kSlot, 2, 6);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->cellX, 9);
  EXPECT_EQ(second->cellY, 10);
  // The group's own target does not count against it.
  Group(1).target = nullptr;
  Group(2).target = &taken;
  AiLocation* own = SAI_MissionTarget(kSlot, 2, 4);
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(own->cellY, 9);
  Group(2).target = nullptr;
  Ai_FreeLocation(first);
  Ai_FreeLocation(second);
  Ai_FreeLocation(own);
}

// The sub-tile of least movement cost plus exposure for the group's mover class, among
// those not closed (2000).
TEST_F(MissionTarget, CheapestOpenSubTileOfTheGroupsClass) {
  AiLocation at;
  Ai_LocationSetCellOnly(&at, 9, 9);
  AiCell* cell = Ai_CellOf(&at);
  ASSERT_NE(cell, nullptr);
  Group().classPresent[2] = 1;
  Group().classPresent[3] = 1;
  for (i32 s = 0; s < 9; ++s) {
    cell->tileCost[s][2] = 50;
    cell->exposure[s][2] = 50;
  }
  cell->tileCost[0][2] = kAiNoWay;  // the centre tile, exposure 0, closed
  cell->exposure[0][2] = 0;
  cell->tileCost[4][2] = 60;  // sub-tile 3: 60 + 10
  cell->exposure[4][2] = 10;
  cell->tileCost[7][2] = 30;  // sub-tile 6: 30 + 40, as cheap but later
  cell->exposure[7][2] = 40;
  cell->tileCost[4][3] = 0;  // class 3 is not the group's
  AiLocation* place = SAI_MissionTarget(kSlot, 2, 4);
  ASSERT_NE(place, nullptr);
  EXPECT_EQ(place->cellX, 9);
  EXPECT_EQ(place->cellY, 9);
  EXPECT_EQ(place->subTile, 3);
  Ai_FreeLocation(place);
  for (i32 s = 0; s < 9; ++s) cell->tileCost[s][2] = kAiNoWay;
  EXPECT_EQ(SAI_MissionTarget(kSlot, 2, 4), nullptr);
}

// Mission 0 with an enemy objective of value 40 two cells east: the cells beside it count
// 3 x 40 = 120 against their score, divided by 8, or by 3 once the slot is late. The own
// cell scores e - 25 (e the area exposure / 5); (11, 9) e - 15 + 5 while in time, but
// e - 40 + 5 late, and it is the first of the cells beside the objective.
TEST_F(MissionTarget, ObjectivesWeighMoreWhenLate) {
  AiLocation at;
  Ai_LocationInitCell(&at, 12, 10, -1, 5, nullptr);
  AiObjective* objective = new AiObjective{};
  objective->location = Ai_NewLocationCopy(&at);
  objective->value = 40;
  objective->owner = kEnemy;
  g_aiObjectives = objective;
  EXPECT_EQ(SAI_MissionTarget(kSlot, 2, 0), nullptr);
  g_aiCommander.points.current[kSlot] = 0;
  AiLocation* late = SAI_MissionTarget(kSlot, 2, 0);
  ASSERT_NE(late, nullptr);
  EXPECT_EQ(late->cellX, 11);
  EXPECT_EQ(late->cellY, 9);
  Ai_FreeLocation(late);
  Ai_FreeObjectives();
}

TEST(OperationsMirror, FlanksMirrorAndTheRestIsNone) {
  const i32 cases[][2] = {{0, 2}, {2, 0}, {1, 1}, {3, 255}, {-1, 255}, {255, 255}};
  for (const auto& c : cases) EXPECT_EQ(Ai_MirrorFlank(c[0]), c[1]) << c[0];
}

}  // namespace
