// The commander's posture and its operation: the doctrine a slot starts from, the score
// that moves it one level at a time, and the scored, partly random choice of an operation
// of the posture's family.
#include "ai/ai_local.h"

#include "core/random.h"
#include "data/data.h"
#include "front/front.h"

#include <algorithm>

namespace {

// Rates how boldly a player slot should act, on a scale from 0, the boldest, to 4, and picks an
// operation to match. A table by side and battle group kinds gives the starting posture.
// SAI_PostureScore then adds up firepower, losses and missing unit classes and moves at most one
// level from the stored posture. It returns the result without storing it, and has an operation
// chosen when there is none or when the posture changed. The choice adds a preference, an
// evaluation and a random part, and draws again among equal best scores.
constexpr u8 kNoEntry = 255;
// Size of both kind dimensions of the doctrine; BattleGroupKind lets no kind outside it through.
constexpr i32 kKinds = 6;

// [side][own kind][enemy kind] -> starting posture.
constexpr u8 kDoctrine[2][kKinds][kKinds] = {
    {
        {0, 1, 0, 0, 0, 1},
        {1, 0, 0, 0, 1, 3},
        {1, 2, 1, 1, 3, 3},
        {1, 1, 1, 1, 1, 3},
        {1, 1, 0, 0, 0, 1},
        {0, 0, 0, 0, 0, 1},
    },
    {
        {1, 2, 0, 0, 1, 1},
        {1, 2, 0, 0, 1, 3},
        {3, 2, 1, 1, 3, 4},
        {3, 3, 0, 1, 1, 4},
        {2, 1, 0, 1, 1, 3},
        {1, 1, 1, 1, 1, 2},
    },
};

// Marks a posture outside the operation's family. Rows 1 to 7 have values for postures 3 and 4,
// rows 9 to 17 for 0 to 2. Rows 0 and 8 have none, and SAI_ChooseOperation scores them without the
// table.
constexpr u8 X = kNoEntry;
// [operation][posture]; the first choice's and the re-choice's.
constexpr u8 kFirstPreference[kAiOperations][5] = {
    {X, X, X, X, X}, {X, X, X, 2, 1}, {X, X, X, 2, 2}, {X, X, X, 4, 2}, {X, X, X, 4, 3},
    {X, X, X, 3, 4}, {X, X, X, 3, 3}, {X, X, X, 1, 4}, {X, X, X, X, X}, {1, 1, 3, X, X},
    {2, 2, 4, X, X}, {2, 2, 3, X, X}, {3, 3, 4, X, X}, {4, 4, 5, X, X}, {4, 5, 5, X, X},
    {5, 3, 1, X, X}, {3, 4, 2, X, X}, {5, 5, 2, X, X},
};
constexpr u8 kRechoicePreference[kAiOperations][5] = {
    {X, X, X, X, X}, {X, X, X, 1, 1}, {X, X, X, 2, 2}, {X, X, X, 2, 2}, {X, X, X, 4, 3},
    {X, X, X, 3, 4}, {X, X, X, 3, 3}, {X, X, X, 4, 4}, {X, X, X, X, X}, {3, 2, 3, X, X},
    {2, 3, 5, X, X}, {2, 3, 4, X, X}, {3, 4, 5, X, X}, {4, 5, 3, X, X}, {5, 5, 4, X, X},
    {4, 2, 1, X, X}, {1, 1, 2, X, X}, {5, 4, 2, X, X},
};

// Also takes a posture of 255, which is out of range and gives kNoEntry instead of a read past the
// table.
u8 Preference(const u8 (&table)[kAiOperations][5], i32 posture, i32 operation) {
  if (posture < 0 || posture > 4 || operation < 0 || operation >= kAiOperations) {
    return kNoEntry;
  }
  return table[operation][posture];
}

i32 SideOfSlot(i32 slot) { return g_aiSim.playerToSide(static_cast<i8>(slot)); }

// The kind of the battle group the side's roster was made from; -1 when there is none or
// the group file gave a kind the doctrine has no row for.
i32 BattleGroupKind(i32 side) {
  u32 kind = 0;
  if (!Battle_SideGroupKind(g_battle, side, &kind)) return -1;
  return kind < static_cast<u32>(kKinds) ? static_cast<i32>(kind) : -1;
}

// A posture from the score, one level at most; a higher score means a bolder posture.
u8 Transition(u8 p, i16 v) {
  // The limits for leaving and returning lie apart, so a score near one does not swing the posture
  // to and fro. From 0 a score below 6 leads to 1, but the way back needs 10: scores 6 to 9 keep
  // either posture.
  switch (p) {
    case 0: return v < 6 ? 1 : 0;
    case 1: return v >= 10 ? 0 : v < 1 ? 2 : 1;
    case 2: return v >= 5 ? 1 : v < -4 ? 3 : 2;
    case 3: return v >= 0 ? 2 : v < -9 ? 4 : 3;
    case 4: return v >= -5 ? 3 : 4;
    default: return kNoEntry;
  }
}

bool Below1(i16 n) { return n <= 0; }

}  // namespace

u8 SAI_DoctrinePosture(i32 side) {
  if (!Ai_IsSide(side)) return 3;
  const i32 own = BattleGroupKind(side);
  const i32 enemy = BattleGroupKind(1 - side);
  // Without both battle groups the doctrine has nothing to go on: as for no side.
  if (own < 0 || enemy < 0) return 3;
  // For side 0 with own kind 2 against kind 4 this gives 3.
  return kDoctrine[side][own][enemy];
}

u8 SAI_OperationPreference(i32 posture, i32 operation) {
  return Preference(kFirstPreference, posture, operation);
}

u8 SAI_RechoicePreference(i32 posture, i32 operation) {
  return Preference(kRechoicePreference, posture, operation);
}

i16 SAI_FirepowerRatio(i32 slot) {
  if (!Ai_IsPlayerSlot(slot)) return 0;
  const ForceCount* f = g_aiCommander.forces;
  const i32 other = SideOfSlot(slot) == 0 ? 1 : 0;
  const i32 armour = f[slot].firepowerArmour;
  const i32 soft = f[other].firepowerSoft;
  // Without soft firepower on the other side the armour value itself stands in for the quotient,
  // which also avoids a division by zero. 50 against 8 gives 6; 50 against 0 gives 50, cut to 10.
  const i32 ratio = soft == 0 ? armour : armour / soft;
  return static_cast<i16>(ratio > 10 ? 10 : ratio);
}

bool Ai_IsOutgunned(i32 side) {
  if (!Ai_IsSide(side)) return false;
  const ForceCount* f = g_aiCommander.forces;
  // A side counts as outgunned until it has three times the other's armour firepower. With 10
  // against 4 both sides are outgunned, since 10 < 12 and 4 < 30.
  return static_cast<i32>(f[side].firepowerArmour) < 3 * static_cast<i32>(f[1 - side].firepowerArmour);
}

i16 SAI_SoldierLossPercent(i32 side, i32 slot) {
  if (!Ai_IsSide(side) || !Ai_IsPlayerSlot(slot)) return 100;
  const i32 start = g_aiCommander.startForces[slot].soldiers;
  // A slot that started with nobody has lost nothing measurable.
  if (start == 0) return 0;
  const i32 now = g_aiCommander.forces[slot].soldiers;
  // 40 at the start and 30 now give 25; a slot that has grown gives a negative loss.
  return static_cast<i16>((start - now) * 100 / start);
}

i16 SAI_FirepowerLossPercent(i32 side, i32 slot) {
  if (!Ai_IsSide(side) || !Ai_IsPlayerSlot(slot)) return 100;
  const ForceCount& s = g_aiCommander.startForces[slot];
  const ForceCount& f = g_aiCommander.forces[slot];
  // Armour and soft firepower count equally. A start of 60 and 40 averages 50; 30 and 30 now
  // average 30, a loss of 40 percent.
  const i32 a = (s.firepowerArmour + s.firepowerSoft) / 2;
  const i32 b = (f.firepowerArmour + f.firepowerSoft) / 2;
  // A start counted without firepower (no first step pending then) has nothing to lose.
  if (a == 0) return 0;
  return static_cast<i16>((a - b) * 100 / a);
}

i16 SAI_RosterPoolPercent(i32 rosterIndex) {
  return static_cast<i16>(std::max(Battle_RosterPoolPercent(g_battle, rosterIndex), 0));
}

bool Ai_IsPosture34(i32 posture) { return posture == 3 || posture == 4; }
bool Ai_IsPosture012(i32 posture) { return posture >= 0 && posture <= 2; }

u8 SAI_PostureScore(i32 slot, bool firstTime) {
  if (!Ai_IsPlayerSlot(slot)) return kNoEntry;
  const i32 s = SideOfSlot(slot);
  if (!Ai_IsSide(s)) return kNoEntry;
  const i32 o = 1 - s;
  AiCommander& c = g_aiCommander;
  if (firstTime) c.posture[slot] = c.doctrinePosture[s];

  const ForceCount& own = c.forces[slot];
  const ForceCount& ownStart = c.startForces[slot];
  const ForceCount& enemy = c.forces[o];
  i16 v = c.profile[slot].boldness;
  // Brings each sum back to 16 bits, the type Transition takes.
  auto add = [&v](i32 term) { v = static_cast<i16>(v + term); };

  const u32 kind = g_gameState ? g_gameState->gameKind : 0;
  if (kind == 1 || kind == 4) {
    add(5);
  } else {
    // Below level 3 the pool adds nothing. From there on a pool of 80 percent adds 6, and an empty
    // one takes off 2.
    if (Battle_RosterSideLevel(g_battle, c.rosterIndex[slot]) >= 3)
      add(SAI_RosterPoolPercent(c.rosterIndex[slot]) / 10 - 2);
  }
  add(SAI_FirepowerRatio(slot) - SAI_FirepowerRatio(o));
  // The order matters: while neither side has three times the other's armour, both tests hold and
  // this first one decides, adding 2.
  if (Ai_IsOutgunned(o)) {
    add(2);
  } else if (Ai_IsOutgunned(slot)) {
    add(-2);
  }
  if (c.leadingSide == slot) {
    add(2);
  } else if (c.leadingSide == o) {
    add(-2);
  }
  // Own losses weigh twice as much as the enemy's. Losses of 40 and 60 percent average 50, which
  // costs 5 here but adds just 2 when the enemy has them.
  add(-(((SAI_SoldierLossPercent(s, slot) + SAI_FirepowerLossPercent(s, slot)) / 2) / 10));
  add(((SAI_SoldierLossPercent(o, o) + SAI_FirepowerLossPercent(o, o)) / 2) / 20);
  if (Below1(own.heavyUnits)) add(-3);
  // A class the slot did not have at the start is not held against it.
  if (Below1(own.unitsByClass[0]) && ownStart.unitsByClass[0] > 0) add(-2);
  if (Below1(own.unitsByClass[1]) && ownStart.unitsByClass[1] > 0) add(-2);
  const auto noMovers = [](const ForceCount& f) {
    return Below1(f.unitsByClass[1]) && Below1(f.unitsByClass[3]) && Below1(f.unitsByClass[2]);
  };
  if (own.unitsByClass[1] > 0 && noMovers(enemy)) add(4);
  if (enemy.unitsByClass[1] > 0 && noMovers(own)) add(-4);

  const u8 p = c.posture[slot];
  u8 result = Transition(p, v);
  if (firstTime) {
    // At the first scoring a set side flag overrides the score: the slot's own keeps the posture
    // at 2 or bolder, otherwise the other side's keeps it at 3 or more cautious.
    if (c.sideFlag[s] != kNoEntry) {
      if (result == 3 || result == 4) result = 2;
    } else if (c.sideFlag[o] != kNoEntry) {
      if (result <= 2) result = 3;
    }
  }
  if (c.operation[slot] == kNoEntry) {
    SAI_ChooseOperation(slot, o, result);
  } else if (result != p) {
    SAI_RechooseOperation(slot, o, result);
  }
  return result;
}

void SAI_ChooseOperation(i32 slot, i32 otherSide, i32 posture) {
  if (!Ai_IsPlayerSlot(slot)) return;
  AiCommander& c = g_aiCommander;
  if (!Ai_IsSide(SideOfSlot(slot)) || !Ai_IsSide(otherSide) || posture < 0 || posture > 4) {
    // Unusable arguments settle on operation 0 and return without SAI_ApplyOperation.
    c.operation[slot] = 0;
    return;
  }
  const bool forward = posture <= 2;  // the family 8..17
  i8 scores[kAiOperations];
  for (i32 code = 0; code < kAiOperations; ++code) {
    const bool inFamily = forward ? code >= 8 : code <= 7;
    if (!c.profile[slot].operationAvailable[code] || !inFamily) {
      // An operation that is unavailable or of the other family cannot win, as SAI_BestScoreIndex
      // treats -1 as no candidate.
      scores[code] = -1;
    } else if (code == 0 || code == 8) {
      // The family's fallback: it wins when no other candidate scores above 0, or shares the draw
      // with those at 0.
      scores[code] = 0;
    } else {
      // Adds 0 to 5, enough to overturn small differences in preference. Each candidate scored
      // this way takes one number from the generator, so availability changes what later draws
      // return.
      const u8 random = static_cast<u8>(Rand_Next() % 6);
      const u8 sum = static_cast<u8>(random + SAI_OperationPreference(posture, code) +
                                     static_cast<u8>(SAI_EvaluateOperation(slot, otherSide, code)));
      // The sum is kept in a byte, and the cast back restores the sign: 2 + 3 + 252, for an
      // evaluation of -4, wraps to 1.
      scores[code] = static_cast<i8>(sum);
    }
  }
  c.operation[slot] = SAI_BestScoreIndex(scores);
  SAI_ApplyOperation(slot, otherSide);
}

u8 SAI_BestScoreIndex(const i8 (&scores)[kAiOperations]) {
  i32 best = -1;
  for (i8 s : scores) best = s > best ? s : best;
  if (best == -1) return 0;
  i32 n = 0;
  for (i8 s : scores) n += s == best ? 1 : 0;
  // A single best score draws no random number. With equal bests at codes 3, 5 and 9, a draw of 4
  // gives 4 % 3 = 1 and so code 5.
  i32 pick = n == 1 ? 0 : Rand_Next() % n;
  for (i32 code = 0; code < kAiOperations; ++code) {
    if (scores[code] != best) continue;
    if (pick == 0) return static_cast<u8>(code);
    --pick;
  }
  return 0;
}
