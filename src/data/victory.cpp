// Victory locations: where they lie, who holds them, their points, and the result code
// of a battle or an engagement from their values and holders.
#include "data/battle.h"

#include "data/map.h"

#include <cstdlib>
#include <new>

namespace {

// One past the last index, so it can never be taken for a real location; callers compare with it
// before indexing.
constexpr i32 kNoLocation = kVictoryLocations;

bool IsOpforWin(u8 status) { return status == 2 || status == 4 || status == 12 || status == 14; }
bool IsArmyWin(u8 status) { return status == 3 || status == 5 || status == 13 || status == 15; }

// While the map is loaded, the side standing alone on the location's tile holds it; both sides or
// neither means nobody. Without a map, the stored control grid answers.
u8 HolderFromMap(const Battle& b, i32 i) {
  const VictoryLocation& v = b.mapBlock.locations[i];
  if (g_mTiles) {
    const i32 m = Battle_VictoryLocationMTile(b, i);
    const bool army = Map_IsSideInMTile(m, 0);
    const bool opfor = Map_IsSideInMTile(m, 1);
    if (army && !opfor) return kHolderArmy;
    if (opfor && !army) return kHolderOpfor;
    return kHolderNobody;
  }
  if (v.x < 0 || v.x >= kControlGridColumns || v.y < 0 || v.y >= kControlGridRows)
    return kHolderNobody;
  // The grid runs column by column, x times rows plus y, unlike the row order of
  // Battle_VictoryLocationMTile.
  return b.settings.controlGrid[v.x * kControlGridRows + v.y];
}

// Made on first use, then kept and owned by the battle. The codes start as nobody, so locations
// that scoring skips still hold a valid code.
u8* HolderCodes(Battle* b) {
  if (!b->holderCodes) {
    b->holderCodes = new (std::nothrow) u8[kVictoryLocations];
    if (!b->holderCodes) {
      Battle_FatalNoMemory();
      return nullptr;
    }
    for (i32 i = 0; i < kVictoryLocations; ++i) b->holderCodes[i] = kHolderNobody;
  }
  return b->holderCodes;
}

// Takes two neighbouring records, the army's first. Both get the same code, whose sign is from the
// army's view.
void StoreResult(Battle* b, i32 firstRecord, const i32* values) {
  i32 army = 0, opfor = 0;
  const i32 code = Battle_ResultCode(values, b->holderCodes, &army, &opfor);
  b->resultRecords[firstRecord][kResultPoints] = army;
  b->resultRecords[firstRecord + 1][kResultPoints] = opfor;
  b->resultRecords[firstRecord][kResultCode] = code;
  b->resultRecords[firstRecord + 1][kResultCode] = code;
}

}  // namespace

i32 Battle_VictoryLocationMTile(const Battle& battle, i32 i) {
  if (i < 0 || i >= kVictoryLocations) return -1;
  const VictoryLocation& v = battle.mapBlock.locations[i];
  // The map's width and height are three times the location grid's. A width of 240 gives 80
  // columns, so x 5, y 2 is tile 165.
  const i32 columns = g_mapWidth / 3;
  const i32 rows = g_mapHeight / 3;
  if (v.x < 0 || v.x >= columns || v.y < 0 || v.y >= rows) return -1;
  return columns * v.y + v.x;
}

// Entries without a positive value are unused and must not match, whatever coordinates they hold.
i32 Battle_FindVictoryLocation(i32 mTile, const Battle* battle) {
  if (!battle || mTile < 0) return kNoLocation;
  for (i32 i = 0; i < kVictoryLocations; ++i)
    if (battle->mapBlock.locations[i].value > 0 && Battle_VictoryLocationMTile(*battle, i) == mTile)
      return i;
  return kNoLocation;
}

bool Battle_IsVictoryLocation(i32 mTile, const Battle* battle) {
  return Battle_FindVictoryLocation(mTile, battle) != kNoLocation;
}

// Relies on the stored codes, so it is false until Battle_ScoreVictoryLocations has run with store
// set. The search goes on past a match with another holder.
bool Battle_IsVictoryLocationHeldBy(i32 mTile, u8 code, const Battle* battle) {
  if (!battle || !battle->holderCodes || mTile < 0) return false;
  for (i32 i = 0; i < kVictoryLocations; ++i)
    if (battle->mapBlock.locations[i].value > 0 && Battle_VictoryLocationMTile(*battle, i) == mTile &&
        battle->holderCodes[i] == code)
      return true;
  return false;
}

// Each valued location is worth 10 to its holder or 5 to each side when nobody holds it: one each
// and one open gives 15 to 15. Without store, the battle is left unchanged.
void Battle_ScoreVictoryLocations(Battle* battle, bool store, i32* armyPoints, i32* opforPoints) {
  i32 army = 0, opfor = 0;
  if (!battle) {
    if (armyPoints) *armyPoints = 0;
    if (opforPoints) *opforPoints = 0;
    return;
  }
  u8* codes = store ? HolderCodes(battle) : nullptr;
  for (i32 i = 0; i < kVictoryLocations; ++i) {
    if (battle->mapBlock.locations[i].value < 1) continue;
    if (codes) codes[i] = kHolderNobody;
    u8 holder = HolderFromMap(*battle, i);
    // A battle already won gives the winner every location, whoever stands on it.
    if (IsOpforWin(battle->status)) {
      opfor += 10;
      holder = kHolderOpfor;
    } else if (IsArmyWin(battle->status)) {
      army += 10;
      holder = kHolderArmy;
    } else if (holder == kHolderArmy) {
      army += 10;
    } else if (holder == kHolderOpfor) {
      opfor += 10;
    } else {
      army += 5;
      opfor += 5;
      holder = kHolderNobody;
    }
    if (codes) codes[i] = holder;
  }
  if (store) {
    battle->resultRecords[0][kResultScore] = army;
    battle->resultRecords[1][kResultScore] = opfor;
  }
  if (armyPoints) *armyPoints = army;
  if (opforPoints) *opforPoints = opfor;
}

// Only these exact values earn points; a value of 75 earns 0.
i32 Battle_LocationValuePoints(i32 value) {
  switch (value) {
    case 200: return 3;
    case 100: return 2;
    case 50: return 1;
    default: return 0;
  }
}

i32 Battle_SumLocationValues(const Battle& battle) {
  i32 sum = 0;
  for (const VictoryLocation& v : battle.mapBlock.locations) sum += v.value;
  return sum;
}

// Code from -4 to 4, positive for the army. If the army holds a 200, the opfor a 50 and nobody a
// 100, the points are 3 and 1 of 6, or 50 and 16 percent; the gap of 34 gives 2. Only a side with
// all the points against none reaches 4.
i32 Battle_ResultCode(const i32* values, const u8* holders, i32* armyPoints, i32* opforPoints) {
  i32 points[2] = {0, 0};
  i32 total = 0;
  for (i32 i = 0; i < kVictoryLocations; ++i) {
    const i32 p = Battle_LocationValuePoints(values[i]);
    total += p;
    const u8 holder = holders ? holders[i] : kHolderNobody;
    // The holder code is the index into points, so kHolderArmy has to be 0 and kHolderOpfor 1.
    if (holder == kHolderArmy || holder == kHolderOpfor) points[holder] += p;
  }
  if (armyPoints) *armyPoints = points[0];
  if (opforPoints) *opforPoints = points[1];
  // Avoids dividing by zero when no location earns points; the result is then 0.
  if (total == 0) total = 1;
  const i32 army = points[0] * 100 / total;
  const i32 opfor = points[1] * 100 / total;
  if (army == opfor) return 0;
  const i32 d = std::abs(army - opfor);
  const i32 size = d < 26 ? 1 : d < 76 ? 2 : d < 100 ? 3 : 4;
  return army > opfor ? size : -size;
}

// Uses the holders stored earlier, so scoring with store set has to come first; with no codes
// stored, the result is 0.
void Battle_ComputeBattleResult(Battle* battle) {
  i32 values[kVictoryLocations];
  for (i32 i = 0; i < kVictoryLocations; ++i) values[i] = battle->mapBlock.locations[i].value;
  StoreResult(battle, 0, values);
}

// Same holders, but with the values in g_victoryValues and the result in records 2 and 3.
void Battle_ComputeEngagementResult(Battle* battle) { StoreResult(battle, 2, g_victoryValues); }
