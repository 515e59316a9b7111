// The commander's reading of the sector table: how well an operation suits the ground, the
// operation's target sector, the sectors of the slot's five groups, a group's next mission
// and the cell it goes for. Operations 1..7 are judged on the slot's own sectors, 9..17 on
// the enemy's and the neutral ground.
#include "ai/ai_local.h"

#include "core/random.h"

#include <algorithm>

namespace {

// In a target, a flank of kNone leaves only the depth band fixed, and kNone as the side stands for
// the neutral ground.
constexpr i8 kNone = -1;          // 255 in a sector list
constexpr i32 kNeutral = -1;      // the side of the cells in no zone
constexpr i32 kLateWindow = 3000;  // clock units before the time limit
constexpr i32 kMeanClass = 4;

// The sector table as the rules name it. Band indices are signed bytes; the getters answer
// -1 or 0 outside the table.
i8 B(i32 v) { return static_cast<i8>(v); }
// The flank comes first and the depth second in these helpers, although the loops below mostly run
// the depth outside.
i32 N(i32 f, i32 d, i32 player) { return Ai_SectorCells(B(f), B(d), player); }
i32 X(i32 f, i32 d, i32 s) { return Ai_SectorExposure(B(f), B(d), s, kMeanClass); }
i32 T(i32 f, i32 d, i32 s) { return Ai_SectorTileCost(B(f), B(d), s, kMeanClass); }
i32 V(i32 f, i32 d, i32 s) { return Ai_SectorObjectiveValue(B(f), B(d), s); }
i32 O(i32 f, i32 d, i32 s) { return Ai_SectorObjectives(B(f), B(d), s); }
i32 Nf(i32 f, i32 player) { return Ai_SectorFlankCells(B(f), player); }
i32 Xf(i32 f, i32 s) { return Ai_SectorFlankExposure(B(f), s, kMeanClass); }
i32 Tf(i32 f, i32 s) { return Ai_SectorFlankTileCost(B(f), s, kMeanClass); }
i32 Vf(i32 f, i32 s) { return Ai_SectorFlankObjectiveValue(B(f), s); }
i32 Of(i32 f, i32 s) { return Ai_SectorFlankObjectives(B(f), s); }
i32 Nd(i32 d, i32 player) { return Ai_SectorDepthCells(B(d), player); }
i32 Xd(i32 d, i32 s) { return Ai_SectorDepthExposure(B(d), s, kMeanClass); }
i32 Td(i32 d, i32 s) { return Ai_SectorDepthTileCost(B(d), s, kMeanClass); }
i32 Vd(i32 d, i32 s) { return Ai_SectorDepthObjectiveValue(B(d), s); }
// The neutral figures of a flank band (the depth is not looked at) and of the whole zone.
i32 Nn(i32 f) { return N(f, 0, kNeutral); }
i32 Xn(i32 f) { return X(f, 0, kNeutral); }
i32 Tn(i32 f) { return T(f, 0, kNeutral); }
i32 Vn(i32 f) { return V(f, 0, kNeutral); }
i32 On(i32 f) { return O(f, 0, kNeutral); }
i32 NdN() { return Nd(0, kNeutral); }
i32 XdN() { return Xd(0, kNeutral); }
i32 TdN() { return Td(0, kNeutral); }
i32 VdN() { return Vd(0, kNeutral); }

// The evaluation's running result: sums of bytes wrap as signed bytes.
struct Score {
  i8 a = 0;
  // The sum is cut to a signed byte at each step: 100 + 30 comes out as -126.
  void Add(i32 v) { a = B(a + v); }
  void Set(i32 v) { a = B(v); }
};

// 3 above 100, 1 above 0, -3 otherwise.
i32 ByValue(i32 t) { return t > 100 ? 3 : t > 0 ? 1 : -3; }

// Needs cells in the two forward own bands and in the neutral ground, else 0. With exposures of 60
// in front and 40 behind it gives 3, with 60 and 70 it gives -3. The comparisons are strict, so an
// exposure of exactly 50 at the front gives 0.
i8 Evaluate1(i32 k) {
  if (Nd(1, k) < 1 || Nd(0, k) < 1 || NdN() < 1) return 0;
  const i32 e0 = Xd(0, k), e1 = Xd(1, k), en = XdN();
  if (en > 50 && e0 < 50) return 3;
  if (e0 > 50) return e1 < 50 ? 3 : e1 == 50 ? 0 : -3;
  return 0;
}

// Own sectors, depth outer and flank inner; a sector without cells ends its depth's row.
template <typename Visit>
void ScanOwnSectors(i32 k, Visit visit) {
  for (i32 d = 0; d < 3; ++d) {
    for (i32 f = 0; f < 3; ++f) {
      if (N(f, d, k) < 1) break;
      // False from the visitor ends the whole scan, while an empty sector ends only the row of its
      // depth.
      if (!visit(f, d)) return;
    }
  }
}

// One sector with exposure below 25 and some objective value is enough for 3; without one the
// result is 0.
i8 Evaluate2(i32 k) {
  Score s;
  ScanOwnSectors(k, [&](i32 f, i32 d) {
    if (X(f, d, k) < 25 && V(f, d, k) > 0) {
      s.Set(3);
      return false;
    }
    return true;
  });
  return s.a;
}

// One point for each sector with exposure below 50 and some value, so at most 9.
i8 Evaluate3(i32 k) {
  Score s;
  ScanOwnSectors(k, [&](i32 f, i32 d) {
    if (X(f, d, k) < 50 && V(f, d, k) > 0) s.Add(1);
    return true;
  });
  return s.a;
}

// The flanks are tried in order, and an empty one ends the search with 0 even if a later flank
// would qualify.
i8 Evaluate4(i32 k) {
  for (i32 f = 0; f < 3; ++f) {
    if (Nf(f, k) < 1) return 0;
    if (Xf(f, k) < 50 && Vf(f, k) > 100) return 3;
  }
  return 0;
}

// A sector with exposure below 25 gives 1 point, plus 2 if the value from its depth to the rear is
// above 100, or 1 if it is above 0. The scan stops once 4 is reached; since 3 can still grow by 3,
// the highest result is 6.
i8 Evaluate5(i32 k) {
  Score s;
  ScanOwnSectors(k, [&](i32 f, i32 d) {
    if (X(f, d, k) < 25) {
      s.Add(1);
      i32 behind = 0;
      for (i32 e = d; e < 3; ++e) behind += V(f, e, k);
      if (behind > 100) {
        s.Add(2);
      } else if (behind > 0) {
        s.Add(1);
      }
    }
    return s.a < 4;
  });
  return s.a;
}

i8 Evaluate6(i32 k) {
  if (Nd(0, k) < 1 || Nd(1, k) < 1 || Nd(2, k) < 1 || NdN() < 1) return 0;
  const i32 e0 = Xd(0, k), e1 = Xd(1, k), e2 = Xd(2, k), en = XdN();
  const i32 q1 = Vd(1, k), q2 = Vd(2, k);
  if (e0 <= 50) return e1 > 50 && e2 > 50 ? -3 : 0;
  // Here the front is already known to be exposed. With neutral exposure 60, second band 30 and
  // values 80 and 40, the sum of 120 gives 3.
  if (en > 50 && e1 < 50) return B(ByValue(q1 + q2));
  if (e1 <= 50) return 0;
  if (e2 < 50) return B(ByValue(q2));
  return e2 > 50 ? -3 : 0;
}

i8 Evaluate7(i32 k) {
  Score s;
  for (i32 f = 0; f < 3; ++f) {
    if (Nf(f, k) < 1) return s.a;
    // A covered flank of value counts double when the neutral ground before it is exposed. Two
    // such flanks reach 4 and end the loop.
    if (Xf(f, k) < 50 && Vf(f, k) > 50) s.Add(Xf(f, kNeutral) > 50 ? 2 : 1);
    if (s.a >= 4) return s.a;
  }
  return s.a;
}

// Without cells in the enemy's front band the result is 0, whatever the neutral ground offers.
// Otherwise the two parts add up to at most 6: 2 for the band and 4 for the neutral ground.
i8 Evaluate9(i32 o) {
  if (Nd(0, o) < 1) return 0;
  Score s;
  const i32 x = Xd(0, o), c = Td(0, o), v = Vd(0, o);
  if (v <= 0) {
    s.Set(-1);
  } else {
    s.Set((x > 50 ? 1 : 0) + (c > 50 ? 1 : 0));
  }
  if (NdN() >= 1) {
    s.Add(VdN() > 0 ? 2 : -1);
    if (XdN() < 50) s.Add(1);
    if (TdN() > 50) s.Add(1);
  }
  return s.a;
}

// The enemy's forward centre sector: -1 (or -2) without objective value, else 2 for its
// exposure and 1 for its going.
void ForwardCentre(Score* s, i32 o, i32 noValue) {
  const i32 x = X(1, 0, o), c = T(1, 0, o), v = V(1, 0, o);
  if (v <= 0) {
    s->Set(noValue);
  } else {
    s->Set((x > 50 ? 2 : 0) + (c > 50 ? 1 : 0));
  }
}

// Adds up the enemy's forward centre, low exposure on the flanks beside it, and the neutral
// centre. Neutral flanks count the other way round, for high exposure. Parts without cells are
// left out instead of making the result 0.
i8 Evaluate10(i32 o) {
  Score s;
  if (N(1, 0, o) >= 1) {
    ForwardCentre(&s, o, -1);
    if (X(0, 0, o) < 50) s.Add(1);
    if (X(2, 0, o) < 50) s.Add(1);
  }
  if (Nn(1) < 1) return s.a;
  if (Vn(1) > 0) s.Add(2);
  if (Xn(1) < 50) s.Add(1);
  if (Tn(1) > 50) s.Add(1);
  if (Nn(0) >= 1 && Xn(0) > 50) s.Add(1);
  if (Nn(2) < 1) return s.a;
  if (Xn(2) > 50) s.Add(1);
  return s.a;
}

// Rewards the two flanks rather than the centre: low exposure on the neutral ground there counts
// 2, and an enemy flank sector counts when it is exposed. That sector is looked at only if the
// neutral flank before it has cells.
i8 Evaluate11(i32 o) {
  Score s;
  if (N(1, 0, o) >= 1) ForwardCentre(&s, o, -2);
  if (Nn(0) >= 1) {
    if (Vn(0) > 0) s.Add(1);
    if (Xn(0) < 50) s.Add(2);
    if (Tn(0) > 50) s.Add(1);
    if (N(0, 0, o) >= 1) {
      if (X(0, 0, o) > 50) s.Add(1);
      if (T(0, 0, o) < 50) s.Add(1);
    }
  }
  if (Nn(2) < 1) return s.a;
  if (Vn(2) > 0) s.Add(1);
  if (Xn(2) < 50) s.Add(2);
  if (Tn(2) > 50) s.Add(1);
  if (N(2, 0, o) < 1) return s.a;
  if (X(2, 0, o) > 50) s.Add(1);
  if (T(2, 0, o) < 50) s.Add(1);
  return s.a;
}

// A flanking attack on flank t, supported from flank `support` (else the centre). With
// exposedSupport the neutral ground of the support counts when it is exposed (> 50),
// otherwise when it is covered (< 50).
i8 FlankAttack(i32 k, i32 o, i32 t, i32 support, bool exposedSupport) {
  Score s;
  if (Nf(t, o) + Nn(t) < 1) return 0;
  if (Nn(t) >= 1) {
    // An objective value below 100 is what earns points here, for the neutral ground as for the
    // enemy's flank.
    s.Set(Vn(t) < 100 ? 2 : 0);
    if (Xn(t) < 50) s.Add(2);
    if (Tn(t) > 50) s.Add(1);
  }
  if (Nf(t, o) >= 1) {
    if (Vf(t, o) < 100) s.Add(2);
    if (Xf(t, o) < 50) s.Add(2);
    if (Tf(t, o) > 50) s.Add(1);
  }
  const auto supportFrom = [&](i32 f) {
    if (X(f, 0, k) < 50) s.Add(1);
    if (Nn(f) >= 1 && (exposedSupport ? Xn(f) > 50 : Xn(f) < 50)) s.Add(1);
  };
  // If the supporting flank has no forward cells the centre takes its place, and if that has none
  // either the support adds nothing.
  if (N(support, 0, k) >= 1) {
    supportFrom(support);
  } else if (N(1, 0, k) >= 1) {
    supportFrom(1);
  }
  return s.a;
}

// Judges the attack on flank 0 supported from 2 and its mirror image, and keeps the better one.
i8 EvaluateFlanks(i32 k, i32 o, bool exposedSupport) {
  const i8 left = FlankAttack(k, o, 0, 2, exposedSupport);
  const i8 right = FlankAttack(k, o, 2, 0, exposedSupport);
  return std::max(left, right);
}

// Both flanks go into one sum, unlike EvaluateFlanks. Exposure of 50 or more costs a point on
// either side's ground, while a low tile cost does so only on the neutral ground.
i8 Evaluate14(i32 k, i32 o) {
  Score s;
  for (i32 f = 0; f <= 2; f += 2) {
    if (Nf(f, o) + Nn(f) < 1) continue;
    if (Nn(f) >= 1) {
      if (Vn(f) < 100) s.Add(1);
      s.Add(Xn(f) < 50 ? 1 : -1);
      s.Add(Tn(f) > 50 ? 1 : -1);
    }
    if (Nf(f, o) >= 1) {
      if (Vf(f, o) < 100) s.Add(1);
      s.Add(Xf(f, o) < 50 ? 1 : -1);
      if (Tf(f, o) > 50) s.Add(1);
    }
  }
  if (N(1, 0, k) < 1) return s.a;
  if (X(1, 0, k) < 50) s.Add(1);
  if (Nn(1) < 1) return s.a;
  if (Xn(1) > 50) s.Add(1);
  return s.a;
}

i8 Evaluate17(i32 o) {
  Score s;
  if (Nf(1, o) >= 1) {
    const i32 v = Vf(1, o);
    // The steps fall with value: 99 gives 3, 150 gives 1 and 200 gives -2.
    s.Set(v < 100 ? 3 : v < 200 ? 1 : -2);
    s.Add(Xf(1, o) < 50 ? 2 : -1);
    if (Tf(1, o) > 50) s.Add(1);
  }
  if (Nn(1) < 1) return s.a;
  s.Add(Vn(1) < 100 ? 1 : -1);
  if (Xn(1) < 50) s.Add(1);
  if (Tn(1) > 50) s.Add(1);
  return s.a;
}

bool IsOperation(i32 code) { return code >= 0 && code < kAiOperations; }

// ---------------------------------------------------------------------------
// Target sector

void SetTarget(SectorLists* lists, i32 flank, i32 depth, i32 side) {
  // Entry 5 is the target; entries 0 to 4 belong to the groups and are filled by
  // SAI_ChooseSectors.
  lists->flank[5] = B(flank);
  lists->depth[5] = B(depth);
  lists->side[5] = B(side);
}

// With band set, the cells of the whole depth count and f is ignored. If no depth has any, 1 is
// returned.
i32 FirstDepthWithCells(i32 f, i32 k, bool band) {
  for (i32 d = 0; d < 3; ++d) {
    if ((band ? Nd(d, k) : N(f, d, k)) >= 1) return d;
  }
  return 1;
}

// The own sector with cells of the lowest score, depth outer and flank inner, against a
// start of 100; (1, 1) when none is lower. Scores are signed bytes.
template <typename ScoreOf>
void LowestOwnSector(i32 k, ScoreOf score, i32* flank, i32* depth) {
  i8 best = 100;
  *flank = 1;
  *depth = 1;
  for (i32 d = 0; d < 3; ++d) {
    for (i32 f = 0; f < 3; ++f) {
      if (N(f, d, k) < 1) continue;
      const i8 s = B(score(f, d));
      // Only a strictly lower score replaces the best, so on a tie the sector scanned first wins:
      // the more forward one, then the lower flank.
      if (s < best) {
        best = s;
        *flank = f;
        *depth = d;
      }
    }
  }
}

// Counts the objectives of a flank at depth d and everything behind it.
i32 ObjectivesFrom(i32 f, i32 d, i32 k) {
  i32 sum = 0;
  for (i32 e = d; e < 3; ++e) sum += O(f, e, k);
  return sum;
}

// A tie gives the centre, and so do two flanks that both kept their start of 100.
i32 FlankOfLower(i8 left, i8 right) { return left < right ? 0 : left > right ? 2 : 1; }

// The ladder of operations 10 to 13 on flank p; `third` says whether the posture allows
// its third step.
void CentreLadder(SectorLists* lists, i32 p, i32 o, i32 posture, bool third) {
  // The first three steps ask for a value above 50 and a suitable posture; the next four take the
  // first ground that has cells, whatever its value. With posture 1, neutral ground worth 80 is
  // passed over at first and chosen only if no valuable enemy sector follows.
  if (Nn(p) >= 1 && posture >= 2 && Vn(p) > 50) return SetTarget(lists, p, kNone, kNone);
  if (N(p, 0, o) >= 1 && posture >= 1 && V(p, 0, o) > 50) return SetTarget(lists, p, 0, o);
  if (N(p, 1, o) >= 1 && third && V(p, 1, o) > 50) return SetTarget(lists, p, 1, o);
  if (Nn(p) >= 1) return SetTarget(lists, p, kNone, kNone);
  if (N(p, 0, o) >= 1) return SetTarget(lists, p, 0, o);
  if (N(p, 1, o) >= 1) return SetTarget(lists, p, 1, o);
  if (N(p, 2, o) >= 1) return SetTarget(lists, p, 2, o);
  SetTarget(lists, p, 1, o);
}

// The enemy depth of an attack on flank p: a valuable band at the posture's reach first,
// then the first band with cells.
i32 EnemyDepthLadder(i32 p, i32 o, i32 posture, i32 rearMin) {
  // The front band needs only some value, the two behind it more than 50. rearMin is the posture
  // from which the rear band may be picked for its value.
  if (N(p, 0, o) >= 1 && posture >= 2 && V(p, 0, o) > 0) return 0;
  if (N(p, 1, o) >= 1 && posture >= 1 && V(p, 1, o) > 50) return 1;
  if (N(p, 2, o) >= 1 && posture >= rearMin && V(p, 2, o) > 50) return 2;
  if (N(p, 0, o) >= 1) return 0;
  if (N(p, 1, o) >= 1) return 1;
  return N(p, 2, o) >= 1 ? 2 : 1;
}

// ---------------------------------------------------------------------------
// Group sectors

struct Place {
  i32 flank;
  i32 depth;
};

i32 Mirror(i32 f) { return Ai_MirrorFlank(f); }
i32 AtMost2(i32 d) { return d > 2 ? 2 : d; }
template <typename T, size_t n>
T Nth(const T (&list)[n], i32 i) {
  // An index past the end repeats the last entry, so lists may be shorter than the number of
  // groups. Negative indices are not caught.
  return list[i < static_cast<i32>(n) ? i : static_cast<i32>(n) - 1];
}

// The random flank of one plan, drawn when first asked for.
class RandomFlank {
 public:
  i32 Get() {
    // The flank is kept after the first draw, so a later Mirror of it within the same plan is
    // truly the opposite one. A plan that does not ask uses up no random number.
    if (value_ < 0) value_ = Ai_RandomFlank();
    return value_;
  }

 private:
  i32 value_ = -1;
};

// The own sectors with cells of the three lowest scores X / 10 - 2 * O + 5 * d (a start
// of 100, strictly lower wins, depth outer, flank inner), sorted forward first; missing
// ones repeat the best, and with none at all every one is (1, 1).
void ThreeBestSectors(i32 k, Place (&best)[3]) {
  i8 score[3] = {100, 100, 100};
  i32 found = 0;
  for (i32 d = 0; d < 3; ++d) {
    for (i32 f = 0; f < 3; ++f) {
      if (N(f, d, k) < 1) continue;
      // Exposure 40 with one objective at depth 1 gives 4 - 2 + 5 = 7.
      const i8 s = B(X(f, d, k) / 10 - 2 * O(f, d, k) + 5 * d);
      for (i32 i = 0; i < 3; ++i) {
        // Filled places with an equal or lower score are passed, so an equal newcomer ranks
        // behind. The first place left gets the sector, and the ones after it move down by one.
        if (i < found && s >= score[i]) continue;
        if (i >= found && s >= 100) break;
        for (i32 j = 2; j > i; --j) {
          score[j] = score[j - 1];
          best[j] = best[j - 1];
        }
        score[i] = s;
        best[i] = {f, d};
        found = found < 3 ? found + 1 : 3;
        break;
      }
    }
  }
  if (found == 0) best[0] = {1, 1};
  for (i32 i = std::max(found, 1); i < 3; ++i) best[i] = best[0];
  // After this the first entry is the most forward of the three, not necessarily the one with the
  // lowest score. The stable sort keeps the score order within one depth.
  std::stable_sort(std::begin(best), std::end(best),
                   [](const Place& a, const Place& b) { return a.depth < b.depth; });
}

// dF and dB by flank f: the forward band when it has cells, else the level band with the
// rear behind it for a slot other than the AI side's.
void DepthsByFlank(i32 k, i32 f, i32* dF, i32* dB) {
  if (N(f, 0, k) < 1) {
    *dF = 1;
    *dB = k != Ai_AiSide() && N(f, 2, k) >= 1 ? 2 : 1;
  } else {
    *dF = 0;
    *dB = 1;
  }
}

// Moves a group out of a sector without cells, either to the centre flank at its depth or to depth
// 1 on its flank, whichever has more cells. With 3 and 5 cells the flank is kept and the depth
// becomes 1; a tie goes to the centre. The target entry is not touched.
void Repair(SectorLists* lists, i32 k) {
  for (i32 e = 0; e < kAiGroups; ++e) {
    const i32 f = lists->flank[e], d = lists->depth[e];
    if (N(f, d, k) >= 1) continue;
    const i32 a = N(1, d, k);
    const i32 b = N(f, 1, k);
    if (a < 1 && b < 1) {
      lists->flank[e] = 1;
      lists->depth[e] = 1;
    } else if (a < b) {
      lists->depth[e] = 1;
    } else {
      lists->flank[e] = 1;
    }
  }
}

bool IsLate(i32 k) {
  if (k != 0 && k != 1) return true;
  if (g_aiCommander.points.current[k] <= 0) return true;
  const i32 limit = g_aiSim.timeLimit();
  // A limit of 0 means there is none. The subtraction is done in 64 bits so that it cannot
  // overflow, and a clock past the limit counts as late too.
  return limit != 0 && static_cast<i64>(limit) - g_aiSim.battleClock() <= kLateWindow;
}

}  // namespace

i32 Ai_MirrorFlank(i32 flank) {
  return flank == 0 ? 2 : flank == 2 ? 0 : flank == 1 ? 1 : 255;
}

i8 SAI_EvaluateOperation(i32 slot, i32 other, i32 operation) {
  // Operations 0 and 8 have no rating and give 0, like unknown codes. 12 and 16, and likewise 13
  // and 15, share one rating and differ only in how the target sector is chosen.
  switch (operation) {
    case 1: return Evaluate1(slot);
    case 2: return Evaluate2(slot);
    case 3: return Evaluate3(slot);
    case 4: return Evaluate4(slot);
    case 5: return Evaluate5(slot);
    case 6: return Evaluate6(slot);
    case 7: return Evaluate7(slot);
    case 9: return Evaluate9(other);
    case 10: return Evaluate10(other);
    case 11: return Evaluate11(other);
    case 12:
    case 16: return EvaluateFlanks(slot, other, true);
    case 13:
    case 15: return EvaluateFlanks(slot, other, false);
    case 14: return Evaluate14(slot, other);
    case 17: return Evaluate17(other);
    default: return 0;
  }
}

void SAI_AssessSectors(i32 k, i32 o, SectorLists* lists) {
  // Fills only the target entry, which SAI_ChooseSectors reads, so this has to run first. With an
  // invalid slot or operation the lists stay as they were.
  if (!lists || !Ai_IsPlayerSlot(k)) return;
  const i32 op = g_aiCommander.operation[k];
  if (!IsOperation(op)) return;
  const i32 posture = g_aiCommander.posture[k];
  i32 f = 1, d = 1;
  switch (op) {
    case 0:
    case 8: return SetTarget(lists, 1, 1, k);
    case 1:
    case 7: return SetTarget(lists, kNone, FirstDepthWithCells(0, k, true), k);
    case 2:
    case 3:
      LowestOwnSector(k, [k](i32 sf, i32 sd) { return X(sf, sd, k) / 10 - 2 * O(sf, sd, k) + 5 * sd; },
                      &f, &d);
      return SetTarget(lists, f, d, k);
    case 4: {
      // As with the sectors, a flank must score strictly below 100 to be chosen; otherwise the
      // centre stays.
      i8 best = 100;
      for (i32 band = 0; band < 3; ++band) {
        if (Nf(band, k) < 1) continue;
        const i8 s = B(Xf(band, k) / 10 - 2 * Of(band, k));
        if (s < best) {
          best = s;
          f = band;
        }
      }
      return SetTarget(lists, f, FirstDepthWithCells(f, k, false), k);
    }
    case 5:
      LowestOwnSector(
          k, [k](i32 sf, i32 sd) { return X(sf, sd, k) / 10 + 5 * sd - 2 * ObjectivesFrom(sf, sd, k); },
          &f, &d);
      return SetTarget(lists, f, d, k);
    case 6: {
      // Without rear cells and with less than 100 of value there, the middle band is the only
      // choice.
      if (Nd(2, k) < 1 && Vd(2, k) < 100) return SetTarget(lists, kNone, 1, k);
      // Compares how much the exposure grows from band to band: 30, 60 and 70 give 3 and 1, so the
      // smaller rise leads to depth 2. On a tie the middle band wins if it holds any value.
      const i32 a = (Xd(1, k) - Xd(0, k)) / 10;
      const i32 b = (Xd(2, k) - Xd(1, k)) / 10;
      d = a < b ? 1 : a > b ? 2 : Vd(1, k) > 0 ? 1 : 2;
      return SetTarget(lists, kNone, d, k);
    }
    case 9:
      // The first two steps need the posture and a value above 100. After that the enemy's middle
      // band is taken before its front band.
      if (NdN() >= 1 && posture >= 2 && VdN() > 100) return SetTarget(lists, kNone, kNone, kNone);
      if (Nd(0, o) >= 1 && posture >= 1 && Vd(0, o) > 100) return SetTarget(lists, kNone, 0, o);
      if (Nd(1, o) >= 1) return SetTarget(lists, kNone, 1, o);
      return SetTarget(lists, kNone, 0, o);
    case 10:
    case 11: return CentreLadder(lists, 1, o, posture, posture == 0);
    case 12:
    case 13: {
      i8 left = 100, right = 100;
      // A flank takes part only if both its neutral and its enemy ground have cells; otherwise it
      // keeps 100. Two missing flanks tie and lead to the centre.
      if (Nn(0) > 0 && Nf(0, o) >= 1) left = B(Xn(0) / 10 + 2 * On(0) + Xf(0, o) / 10 + 2 * Of(0, o));
      if (Nn(2) > 0 && Nf(2, o) >= 1) right = B(Xn(2) / 10 + 2 * On(2) + Xf(2, o) / 10 + 2 * Of(2, o));
      return CentreLadder(lists, FlankOfLower(left, right), o, posture, posture >= 0);
    }
    case 14:
    case 15:
    case 16: {
      i8 left = 100, right = 100;
      if (Nf(0, o) >= 1) left = B(Xf(0, o) / 10 + 2 * Of(0, o));
      if (Nf(2, o) >= 1) right = B(Xf(2, o) / 10 + 2 * Of(2, o));
      f = FlankOfLower(left, right);
      return SetTarget(lists, f, EnemyDepthLadder(f, o, posture, 0), o);
    }
    case 17: return SetTarget(lists, 1, EnemyDepthLadder(1, o, posture, 1), o);
    default: return;
  }
}

void SAI_ChooseSectors(i32 k, i32 o, SectorLists* lists) {
  (void)o;
  // Places the five groups around the target entry, so SAI_AssessSectors must have filled that
  // before. An invalid slot or operation changes nothing.
  if (!lists || !Ai_IsPlayerSlot(k)) return;
  const i32 op = g_aiCommander.operation[k];
  if (!IsOperation(op)) return;
  for (i32 e = 0; e < kAiGroups; ++e) lists->side[e] = B(k);
  const i32 f5 = lists->flank[5];
  const i32 d5 = lists->depth[5];
  const bool role7 = g_aiCommander.groupsRole7[k] != 0;
  // With the role 7 flag the leading group stands one band nearer the front, but not beyond band
  // 0.
  const auto fwd = [role7](i32 d) { return role7 ? std::max(d - 1, 0) : d; };
  const bool own = k == Ai_AiSide();
  RandomFlank r;
  const AiGroup* groups = g_aiCommander.groups[k];

  Place lead{1, 1};
  Place rear{1, 1};
  Place member[4] = {};  // groups 1..3 at 1..3
  // Groups 1..3 in order: a reserve group is j-th of the reserves, the others i-th of
  // the line.
  const auto walk = [&](auto line, auto reserve) {
    i32 i = 0, j = 0;
    for (i32 g = 1; g <= 3; ++g) {
      member[g] = groups[g].reserve ? reserve(j++, groups[g]) : line(i++, groups[g]);
    }
  };

  switch (op) {
    case 0:
    case 8:
      walk([](i32, const AiGroup&) { return Place{1, 1}; },
           [](i32, const AiGroup&) { return Place{1, 1}; });
      break;
    case 1:
    case 6:
    case 7:
    case 9: {
      // The target of operation 9 lies outside the slot's own ground, so its depth cannot be used
      // here and the groups start from the own front band.
      const i32 dF = op == 9 ? 0 : d5;
      const i32 dB = own ? 1 : AtMost2(dF + 1);
      i32 a = 1, b = 1;
      i8 scoreA = 100, scoreB = 100;
      bool hasA = false, hasB = false;
      for (i32 f = 0; f < 3; ++f) {
        if (N(f, dF, k) < 1) continue;
        i32 s = X(f, dF, k) / 10 - 2 * O(f, dF, k);
        // Capped before the cut to a byte, because a larger value could wrap to a negative one and
        // win.
        if (s > 100) s = 99;
        const i8 sb = B(s);
        if (sb < scoreA) {
          if (hasA) {
            // The former best moves to second place when a better flank turns up.
            b = a;
            scoreB = scoreA;
            hasB = true;
          }
          a = f;
          scoreA = sb;
          hasA = true;
        } else if (sb < scoreB) {
          b = f;
          scoreB = sb;
          hasB = true;
        }
      }
      if (!hasB) b = a;
      // The flanks 0, 1 and 2 add up to 3, so this yields the one left over: 0 and 2 give 1. With
      // only one usable flank all three are that flank.
      i32 c = 3 - a - b;
      if (b == a) c = a;
      const i32 lineFlanks[4] = {a, b, c, a};
      const i32 reserveFlanks[3] = {c, b, a};
      lead = {a, fwd(dF)};
      walk([&](i32 i, const AiGroup&) { return Place{Nth(lineFlanks, i), dF}; },
           [&](i32 j, const AiGroup&) { return Place{Nth(reserveFlanks, j), dB}; });
      rear = {a, dB};
      // These operations have a target without a flank; it is filled in with the best own one.
      lists->flank[5] = B(a);
      break;
    }
    case 2:
    case 5: {
      const i32 dB = own ? 1 : AtMost2(d5 + 1);
      i32 u = 1, w = Mirror(f5);
      // A target on the centre has no opposite flank, so a random flank and its mirror serve the
      // reserves.
      if (f5 != 0 && f5 != 2) {
        w = r.Get();
        u = Mirror(w);
      }
      const i32 reserveFlanks[3] = {u, w, f5};
      lead = {f5, fwd(d5)};
      walk([&](i32, const AiGroup&) { return Place{f5, d5}; },
           [&](i32 j, const AiGroup&) { return Place{Nth(reserveFlanks, j), dB}; });
      rear = {f5, dB};
      break;
    }
    case 3: {
      Place best[3];
      ThreeBestSectors(k, best);
      const Place s1 = best[0];
      lead = role7 ? Place{s1.flank, fwd(s1.depth)} : s1;
      // Normally the leading group takes the first sector and the others begin with the second.
      // With the role 7 flag the lead moves forward and the others begin with the first.
      const Place sequence[3] = {role7 ? best[0] : best[1], role7 ? best[1] : best[2],
                                 role7 ? best[2] : best[0]};
      // The line groups are counted beforehand so that the reserves carry on in the sequence where
      // the line ends: after two line groups the first reserve takes the third entry.
      i32 lines = 0;
      for (i32 g = 1; g <= 3; ++g) lines += groups[g].reserve ? 0 : 1;
      walk([&](i32 i, const AiGroup&) { return Nth(sequence, i); },
           [&](i32 j, const AiGroup&) { return Nth(sequence, lines + j); });
      rear = {s1.flank, AtMost2(s1.depth + 1)};
      break;
    }
    case 4: {
      const i32 dB1 = own ? 1 : AtMost2(d5 + 1);
      const i32 dB2 = own ? 1 : AtMost2(d5 + 2);
      const Place linePlaces[3] = {{f5, d5}, {f5, dB1}, {f5, d5}};
      lead = {f5, fwd(d5)};
      walk([&](i32 i, const AiGroup&) { return Nth(linePlaces, i); },
           [&](i32 j, const AiGroup&) {
             if (j > 0) return Place{f5, dB2};
             // The first reserve covers a neighbouring flank: the centre beside an outer target, a
             // random flank beside a central one.
             return Place{f5 == 1 ? r.Get() : 1, dB1};
           });
      rear = {f5, dB1};
      break;
    }
    case 10:
    case 11: {
      i32 dF = 0, dB = 1;
      DepthsByFlank(k, 1, &dF, &dB);
      const auto flankScore = [&](i32 f) -> i8 {
        if (N(f, dF, k) < 1) return 100;
        // Operation 10 lowers the score for own objectives, while 11 raises it and adds the
        // neutral ground in front. A flank without cells counts as 100.
        if (op == 10) return B(X(f, dF, k) / 10 - 2 * O(f, dF, k));
        i32 s = X(f, dF, k) / 10 + 2 * O(f, dF, k);
        if (Nn(f) >= 1) s += Xn(f) / 10 + 2 * On(f);
        return B(s);
      };
      const i8 sL = flankScore(0), sR = flankScore(2);
      i32 fA = 1, fB = 1;
      if (sL < sR) {
        fA = 0;
        // A score of 100 on the other side means it is not usable, so the centre becomes the
        // second flank.
        fB = sR == 100 ? 1 : 2;
      } else if (sL > sR) {
        fA = 2;
        fB = sL == 100 ? 1 : 0;
      } else if (sL != 100) {
        fA = r.Get();
        fB = Mirror(fA);
      }
      if (op == 10) {
        const i32 lineFlanks[3] = {fA, fB, 1};
        lead = {1, dF};
        walk(
            [&](i32 i, const AiGroup& g) {
              // Mission 4 fixes the place whatever the order, yet the group still uses up its line
              // number, so the next one gets the following entry.
              return g.mission == 4 ? Place{1, dF} : Place{Nth(lineFlanks, i), dF};
            },
            [&](i32 j, const AiGroup&) { return Place{Nth(lineFlanks, j), dB}; });
      } else {
        const i32 lineFlanks[3] = {fB, 1, fA};
        const i32 reserveFlanks[4] = {1, fB, fA, 1};
        lead = {fB, dF};
        walk(
            [&](i32 i, const AiGroup& g) {
              return g.mission == 4 ? Place{fA, dF} : Place{Nth(lineFlanks, i), dF};
            },
            [&](i32 j, const AiGroup&) { return Place{Nth(reserveFlanks, j), dB}; });
      }
      rear = {1, dB};
      break;
    }
    case 12:
    case 14: {
      i32 dF = 0, dB = 1;
      DepthsByFlank(k, 1, &dF, &dB);
      // Operations 12 and 14 swap two places: in 12 the first line group without mission 5 goes
      // opposite the target and the centre comes second, in 14 it is the other way round.
      const i32 fM = op == 12 ? Mirror(f5) : 1;
      const i32 fX = op == 12 ? 1 : Mirror(f5);
      const i32 lineFlanks[3] = {fM, fX, f5};
      const i32 reserveFlanks[4] = {fM, fX, f5, fX};
      lead = {role7 ? f5 : fM, dF};
      i32 attackers = 0;
      walk(
          [&](i32 i, const AiGroup& g) {
            if (g.mission != 5) return Place{Nth(lineFlanks, i), dF};
            ++attackers;
            // Groups with mission 5 go to the target flank, except that the second one in
            // operation 14 takes the opposite flank.
            return Place{op == 14 && attackers == 2 ? fX : f5, dF};
          },
          [&](i32 j, const AiGroup&) { return Place{Nth(reserveFlanks, j), dB}; });
      rear = {fX, dB};
      break;
    }
    case 13:
    case 15:
    case 16: {
      i32 dF = 0, dB = 1;
      // The depths are read on the target flank here and then used for the opposite flank as well;
      // Repair moves a group that ends up without cells.
      DepthsByFlank(k, f5, &dF, &dB);
      const i32 reserveFlanks[3] = {f5, Mirror(f5), 1};
      lead = {Mirror(f5), dF};
      walk([&](i32, const AiGroup& g) { return Place{g.mission == 5 ? f5 : Mirror(f5), dF}; },
           [&](i32 j, const AiGroup&) { return Place{Nth(reserveFlanks, j), dB}; });
      rear = {f5, dB};
      break;
    }
    case 17: {
      i32 dF = 0, dB = 1;
      DepthsByFlank(k, 1, &dF, &dB);
      lead = {1, dF};
      walk([&](i32, const AiGroup&) { return Place{1, dF}; },
           [&](i32 j, const AiGroup&) {
             // The first reserve joins the line in the centre. The next two stand behind it on a
             // random flank and its mirror.
             if (j == 0) return Place{1, dF};
             if (j == 1) return Place{r.Get(), dB};
             if (j == 2) return Place{Mirror(r.Get()), dB};
             return Place{1, dB};
           });
      rear = {1, dB};
      break;
    }
    default: return;
  }
  const Place places[kAiGroups] = {lead, member[1], member[2], member[3], rear};
  for (i32 e = 0; e < kAiGroups; ++e) {
    lists->flank[e] = B(places[e].flank);
    lists->depth[e] = B(places[e].depth);
  }
  // Last of all, since the places above were worked out from flank and depth without checking each
  // sector for cells.
  Repair(lists, k);
}

i8 SAI_NextGroupMission(i32 k, i32 g) {
  if (!Ai_IsPlayerSlot(k) || g < 0 || g >= kAiGroups) return kNone;
  const AiGroup& group = g_aiCommander.groups[k][g];
  const i32 m = group.mission;
  // Late in the battle nothing is drawn: missions 0 to 3 turn into 6, and all others, none
  // included, into 4.
  if (IsLate(k)) return m >= 0 && m <= 3 ? 6 : 4;
  const i32 p = g_aiCommander.posture[k];
  const i32 b = g_aiCommander.profile[k].boldness;
  const auto r8 = [] { return Rand_Next() % 8; };
  switch (m) {
    case 0:
    case 2:
    // A higher posture makes 6 less likely and boldness more likely. With posture 1 and boldness 2
    // the draws 0 to 4 give 6, which is 5 in 8.
    case 8: return r8() + 3 * p - b <= 5 ? 6 : 0;
    case 1:
      if (r8() + 3 * p - b <= 0) return 6;
      return Ai_GroupExposed(&group) ? 0 : 1;
    case 4:
    // With posture 1 the draws 2 and 3 lead to 6, so the chance is one half.
    case 5: return Rand_Next() % 4 + p > 2 ? 6 : 4;
    case 6: return 6;
    case 10:
    case 12: {
      const i32 v = r8() + 3 * p - b;
      return v <= 0 ? 4 : v > 10 ? 0 : 6;
    }
    default: return kNone;  // 3, 7, 9, 11, above 12 and none
  }
}

// Scores the cells in a square around the group's centre, lowest best, then picks a sub-tile in
// the winner. Null means the group has nowhere better to go or no valid place; otherwise the
// caller owns the returned location.
AiLocation* SAI_MissionTarget(i32 k, i32 g, i32 mission) {
  if (!Ai_IsPlayerSlot(k) || g < 0 || g >= kAiGroups) return nullptr;
  const bool late = IsLate(k);
  i32 radius, costDivisor, distanceWeight, ownCellBonus, axisBonus, objectiveDivisor;
  if (mission == 0 || mission == 1) {
    radius = 2;
    costDivisor = 5;
    // Missions 0 and 1 search close by, and the bonus of -25 holds the group where it is unless
    // another cell is clearly better. Missions 4 and 6 reach farther and are pushed off their own
    // cell by 100.
    distanceWeight = 5;
    ownCellBonus = -25;
    axisBonus = 0;
    objectiveDivisor = late ? 3 : 8;
  } else if (mission == 4 || mission == 6) {
    radius = 6;
    costDivisor = 10;
    distanceWeight = 1;
    ownCellBonus = 100;
    axisBonus = 25;
    objectiveDivisor = late ? 1 : 3;
  } else {
    return nullptr;
  }
  const AiGroup* groups = g_aiCommander.groups[k];
  AiLocation centre = groups[g].centre;
  // The copied struct still carries the link to the original's successor, which does not belong to
  // this copy.
  centre.next = nullptr;
  if (!Ai_CellInGrid(&centre)) return nullptr;
  const i32 axis = g_aiCommander.axisDirection[k];
  const i32 x0 = std::max(centre.cellX - radius, 0);
  const i32 x1 = std::min(centre.cellX + radius, g_aiGridWidth - 1);
  const i32 y0 = std::max(centre.cellY - radius, 0);
  const i32 y1 = std::min(centre.cellY + radius, g_aiGridHeight - 1);
  i32 best = 5000;
  i32 bestX = -1, bestY = -1;
  for (i32 x = x0; x <= x1; ++x) {
    for (i32 y = y0; y <= y1; ++y) {
      AiLocation cell;
      Ai_LocationSetCellOnly(&cell, x, y);
      // For mission 4 before the late phase, exposure 200, objective value 90 and distance 4 give
      // 20 - 30 + 4 = -6.
      i32 score = Ai_CellAreaExposure(&cell) / costDivisor -
                  Ai_ObjectiveValueNearForSide(&cell, 1, k) / objectiveDivisor +
                  Ai_CellDistance(&cell, &centre) * distanceWeight;
      if (Ai_SameCell(&cell, &centre)) score += ownCellBonus;
      if (Ai_IsExactlyAhead(&centre, &cell, axis)) score += axisBonus;
      for (i32 other = 1; other <= 3; ++other) {
        // A cell that is already the target of another of the groups 1 to 3 is made dearer by 50,
        // which spreads the groups out without forbidding it.
        if (other != g && Ai_SameCell(groups[other].target, &cell)) score += 50;
      }
      if (score < best) {
        best = score;
        bestX = x;
        bestY = y;
      }
    }
  }
  // Staying on the present cell is reported as no target.
  if (bestX < 0 || (bestX == centre.cellX && bestY == centre.cellY)) return nullptr;
  AiLocation winner;
  Ai_LocationSetCellOnly(&winner, bestX, bestY);
  const AiCell* cell = Ai_CellOf(&winner);
  if (!cell) return nullptr;
  const u8* present = groups[g].classPresent;
  // The first class present in the order 1, 2, 3 stands for the whole group when its ground is
  // judged, with 0 if none is.
  const i32 c = present[1] ? 1 : present[2] ? 2 : present[3] ? 3 : 0;
  i32 subTile = -2;
  u32 lowest = 0;
  // The tables are shifted by one, so sub-tiles -1 to 7 use entries 0 to 8. Impassable ones are
  // skipped, and -2 remains only if all of them are.
  for (i32 s = -1; s < 8; ++s) {
    const u32 cost = cell->tileCost[s + 1][c];
    if (cost == kAiNoWay) continue;
    const u32 v = cost + cell->exposure[s + 1][c];
    if (subTile == -2 || v < lowest) {
      lowest = v;
      subTile = s;
    }
  }
  if (subTile == -2) return nullptr;
  AiLocation place;
  Ai_LocationInit(&place);
  Ai_LocationInitCell(&place, bestX, bestY, static_cast<i8>(subTile), 5, nullptr);
  return Ai_NewLocationCopy(&place);
}
