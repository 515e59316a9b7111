// The end of a battle: the tallies of losses each side caused, the result and its
// texts, the credit of every soldier, and a side's flight from the battle.
#include "data/battle.h"

#include "data/map.h"
#include "data/tables.h"
#include "front/front.h"
#include "sim/sim.h"

#include <cstring>

namespace {

// Counts each side's losses at the end of a battle into the opposing side's result record, then
// credits the soldiers and supplies the result texts. Battle_ConcludeBattle sets the order:
// locations and regions are settled first, then the tallies are made, and only then is the result
// computed and handed to the soldiers. The work runs over the global soldier, team and vehicle
// arrays of each player, and players who map to neither side 0 nor side 1 are left out of the
// counts. Battle_FleeSide marks a fleeing side's soldiers as captured, and the final tally may
// undo that mark.
constexpr u32 kNoState = 0xFFFFFFFFu;
constexpr u32 kCaptured = 33;
constexpr u32 kGone = 34;
constexpr u32 kLedAway = 35;
constexpr u8 kNoVehicle = 255;
constexpr size_t kTextSize = 256;

constexpr u32 kOperationTitle = 28828;
constexpr u32 kCampaignTitle = 28802;
constexpr u32 kBattlesLeft = 28803;
constexpr u32 kOperationTexts[3] = {28829, 28831, 28830};  // OPFOR ahead, even, Army ahead
constexpr u32 kCampaignTexts[3] = {28809, 28811, 28810};
// Middle of a run of nine texts: Battle_ResultCodeText adds a code from -4 to 4 to it.
constexpr u32 kDrawText = 28047;

// Leaves out the gun crews, kinds 13 to 21, which IsMountedTeam accepts. A team of kind 15 with a
// vehicle is mounted but is no vehicle team.
bool IsVehicleTeam(const Team& t) {
  return (t.teamKind == 1 || t.teamKind == 2 || t.teamKind >= 22) && t.vehicle != kNoVehicle;
}
bool IsMountedTeam(const Team& t) {
  return (t.teamKind == 1 || t.teamKind == 2 || t.teamKind >= 13) && t.vehicle != kNoVehicle;
}
bool IsGunCrew(const Team& t) { return t.teamKind >= 13 && t.teamKind <= 21; }

// The player number is not checked and must be a valid index; a team number outside the player's
// list gives null.
Team* TeamAt(i32 player, i32 team) {
  if (!g_teams[player] || team < 0 || team >= g_teamCount[player]) return nullptr;
  return &g_teams[player][team];
}

// The member kind of the soldier's place in his team's type; -1 when there is none.
i32 SlotKind(const Soldier& s, const Team* team, i32 side) {
  // Each index is checked before it is used, because the result leads through three tables: team,
  // team type and member slot.
  if (!team || side < 0 || side > 1 || !g_teamTypes[side]) return -1;
  if (team->teamType < 0 || team->teamType >= g_teamTypeCount[side]) return -1;
  if (s.teamSlot >= kTeamMemberSlots) return -1;
  return g_teamTypes[side][team->teamType].memberKind[s.teamSlot];
}

// Counters are 16 bits wide, so the cast brings 65535 back to 0.
void Count(i32* record, i32 counter) {
  Tally_Set(record, counter, static_cast<u16>(Tally_Get(record, counter) + 1));
}

void TallySoldiers(Battle* b, i32 player, i32 side, bool withResult) {
  // Losses are booked to the side that caused them: those of side 0 go into record 1.
  i32* record = b->resultRecords[1 - side];
  for (i32 i = 0; i < g_soldierCount[player]; ++i) {
    Soldier& s = g_soldiers[player][i];
    if (s.state == kNoState) continue;
    Team* team = TeamAt(player, s.team);
    if (team && team->noMessages == 1) continue;
    const i32 kind = SlotKind(s, team, side);
    const bool marked = kind >= 0 && SCN_IsMarkedKind(kind);
    const bool held = s.state == kCaptured || s.state == kLedAway;
    // A held soldier counts as captured only if lastTargetTeam names a team; otherwise he was held
    // without a captor.
    const bool captor = s.lastTargetTeam != -1;
    // The order decides, and a soldier counts once at most: health 4 comes before capture, and
    // capture before health 3. A held soldier without a captor can still count as out of action.
    if (s.health == 4)
      Count(record, marked ? kTallyMarkedKilled : kTallyKilled);
    else if (held && captor)
      Count(record, marked ? kTallyMarkedCaptured : kTallyCaptured);
    else if (s.health == 3)
      Count(record, marked ? kTallyMarkedOutOfAction : kTallyOutOfAction);
    // Only the final tally does this. A held soldier without a captor, for instance one marked by
    // Battle_FleeSide, gets his member kind back as his state, and his vehicle team's status
    // returns from 2 to 0.
    if (withResult && held && !captor) {
      if (kind >= 0) s.state = static_cast<u32>(kind);
      if (team && IsVehicleTeam(*team) && team->status == 2 && s.health < 3) team->status = 0;
    }
  }
}

bool EnemyNear(const Vehicle& v, i32 side) {
  // Keeps the divisions below valid: a width under 3 would give no whole column of blocks.
  if (g_mapWidth < 3 || v.tile >= static_cast<u32>(g_mapTileCount)) return false;
  // Tiles are grouped in blocks of 3 by 3. With a map width of 120, tile 1234 lies in column 34
  // and row 10, so in block column 11 and block row 3, and the index is 3 * 40 + 11 = 131.
  const i32 column = static_cast<i32>(v.tile) % g_mapWidth / 3;
  const i32 row = static_cast<i32>(v.tile) / g_mapWidth / 3;
  return Map_IsSideInMTile(row * (g_mapWidth / 3) + column, 1 - side);
}

void TallyVehicles(Battle* b, i32 player, i32 side) {
  i32* record = b->resultRecords[1 - side];
  for (i32 i = 0; i < g_vehicleCount[player]; ++i) {
    const Vehicle& v = g_vehicles[player][i];
    if (v.vehicleType < 0) continue;
    const Team* team = TeamAt(player, v.crewTeam);
    if (team && team->noMessages == 1) continue;
    // Any flag from 8 upwards means destroyed, whatever the lower bits say: 10 is destroyed, 6 is
    // only disabled.
    const bool destroyed = v.damageFlags >= 8;
    const bool disabled = (v.damageFlags & (2 | 4)) != 0;
    // The crew's kind is tested before the vehicle class, so a crewed gun is counted as a gun
    // whatever its class. Flag 2 alone does not count for it.
    if (team && IsGunCrew(*team)) {
      if (destroyed)
        Count(record, kTallyGunKnockedOut);
      else if ((v.damageFlags & 4) && EnemyNear(v, side))
        Count(record, kTallyGunCaptured);
    } else if (v.vehicleType < g_vehicleTypeCount && g_vehicleTypes[v.vehicleType].vehicleClass == 1) {
      // Class 1 counts when disabled even with no enemy near; the other vehicles below then count
      // for nothing.
      if (destroyed)
        Count(record, kTallyArmourKnockedOut);
      else if (disabled)
        Count(record, EnemyNear(v, side) ? kTallyArmourCaptured : kTallyArmourDisabled);
    } else {
      if (destroyed)
        Count(record, kTallyVehicleKnockedOut);
      else if (disabled && EnemyNear(v, side))
        Count(record, kTallyVehicleCaptured);
    }
  }
}

// The side of a player whose units this battle counts, -1 for any other.
i32 CountedSide(i32 player) {
  const i8 side = INT_PlayerToSide(static_cast<i8>(player));
  return side == 0 || side == 1 ? side : -1;
}

}  // namespace

// Two counters share a word, the even one in the low half: counter 5 is the high half of
// record[2].
u16 Tally_Get(const i32* record, i32 counter) {
  const u32 word = static_cast<u32>(record[counter / 2]);
  return static_cast<u16>(counter % 2 ? word >> 16 : word);
}

void Tally_Set(i32* record, i32 counter, u16 value) {
  u32 word = static_cast<u32>(record[counter / 2]);
  // Replaces one half and keeps the other, so the neighbouring counter is not disturbed.
  word = counter % 2 ? (word & 0xFFFFu) | static_cast<u32>(value) << 16 : (word & 0xFFFF0000u) | value;
  record[counter / 2] = static_cast<i32>(word);
}

void Tally_Clear(i32* record) {
  for (i32 k = 0; k < kTallyCounters; ++k) Tally_Set(record, k, 0);
}

// Sums each counter separately in 16 bits, so an overflow cannot carry into its neighbour.
void Tally_Add(i32* target, const i32* source) {
  for (i32 k = 0; k < kTallyCounters; ++k)
    Tally_Set(target, k, static_cast<u16>(Tally_Get(target, k) + Tally_Get(source, k)));
}

void Battle_ComputeTallies(Battle* battle, bool withResult, bool store) {
  // Both records start from zero, so repeated calls do not add up. Without withResult the soldiers
  // and teams are only read.
  Tally_Clear(battle->resultRecords[0]);
  Tally_Clear(battle->resultRecords[1]);
  for (i32 p = 0; p < kMaxPlayers; ++p) {
    const i32 side = CountedSide(p);
    if (side >= 0 && g_soldiers[p]) TallySoldiers(battle, p, side, withResult);
  }
  for (i32 p = 0; p < kMaxPlayers; ++p) {
    const i32 side = CountedSide(p);
    if (side >= 0 && g_vehicles[p]) TallyVehicles(battle, p, side);
  }
  Battle_ScoreVictoryLocations(battle, store, nullptr, nullptr);
}

bool Battle_ConcludeBattle(Battle* battle) {
  Battle_TransferLocationsOnCollapse(battle);
  Battle_SettleRegionControl(battle);
  Battle_SettleRegionControl(battle);
  Battle_ComputeTallies(battle, true, true);
  File_CloseBattleStreams();
  Battle_ComputeBattleResult(battle);

  const i32 local = g_gameState && g_gameState->localSide == 1 ? 1 : 0;
  const i32 r = battle->resultRecords[local][kResultCode];
  i16 outcome[2] = {0, 0};
  // Codes from -1 to 1 leave both sides at 0. A code of 3 gives side 0 a 2 and side 1 a -2; a code
  // of -3 gives the reverse.
  if (r >= 2) {
    outcome[0] = static_cast<i16>(r - 1);
    outcome[1] = static_cast<i16>(1 - r);
  } else if (r <= -2) {
    outcome[1] = static_cast<i16>(-r - 1);
    outcome[0] = static_cast<i16>(r + 1);
  }
  for (i32 p = 0; p < kMaxPlayers; ++p) {
    if (!g_soldiers[p]) continue;
    const i32 side = CountedSide(p);
    // Players outside the two sides are still credited, with an outcome of 0.
    const i16 won = side >= 0 ? outcome[side] : 0;
    for (i32 i = 0; i < g_soldierCount[p]; ++i) {
      Soldier& s = g_soldiers[p][i];
      if (s.state == kNoState) continue;
      SCN_CreditSoldier(battle, &s, won);
      ++s.career[7];
    }
  }
  // The loop variable is a reference to the stored pointer, so the null reaches the battle and no
  // deleted set stays behind.
  for (FortificationSet*& set : battle->fortifications) {
    delete set;
    set = nullptr;
  }
  return true;
}

const char* Battle_ResultCodeText(i32 code) {
  if (code < -4 || code > 4) return "";
  // Added as signed numbers so that negative codes work: -4 gives 28043 and 4 gives 28051.
  return Res_GetString(static_cast<u32>(static_cast<i32>(kDrawText) + code));
}

void Battle_GetResultTexts(Battle* battle, char* title, char* text, u8* flag) {
  // Both buffers must hold kTextSize characters. They are emptied first because the branch below
  // returns without writing any text.
  title[0] = '\0';
  text[0] = '\0';
  *flag = 0;
  if (battle->beforeReplayTimes) {
    i32 values[kVictoryLocations];
    for (i32 i = 0; i < kVictoryLocations; ++i) values[i] = battle->mapBlock.locations[i].value;
    Battle_ResultCode(values, battle->holderCodes, &battle->resultRecords[0][kResultPoints],
                      &battle->resultRecords[1][kResultPoints]);
    return;
  }
  const bool campaign = battle->engagement.engagementMode == 2;
  const i32 left = static_cast<i32>(battle->engagement.battleCount) - battle->settings.battleNumber;
  std::snprintf(title, kTextSize, "%s %d %s", Res_GetString(campaign ? kCampaignTitle : kOperationTitle),
                left, Res_GetString(kBattlesLeft));
  // The text follows the sign of the code in the third record: -2 picks entry 0, 0 picks entry 1
  // and 2 picks entry 2.
  const i32 r = battle->resultRecords[2][kResultCode];
  const u32* texts = campaign ? kCampaignTexts : kOperationTexts;
  std::snprintf(text, kTextSize, "%s", Res_GetString(texts[r < 0 ? 0 : r == 0 ? 1 : 2]));
}

// Returns how many soldiers can still flee; without apply it only counts and changes nothing.
i32 Battle_FleeSide(Battle* battle, i32 side, bool apply) {
  if (g_battleSettingUp) return 0;
  i32 able = 0;
  for (i32 p = 0; p < kMaxPlayers; ++p) {
    if (CountedSide(p) != side) continue;
    for (i32 i = 0; g_soldiers[p] && i < g_soldierCount[p]; ++i) {
      Soldier& s = g_soldiers[p][i];
      if (s.soldierType == 255 || s.health >= 3) continue;
      // Soldiers already held or gone are passed over, so a second applied call does not count
      // those taken by the first.
      if (s.state == kCaptured || s.state == kGone || s.state == kLedAway) continue;
      ++able;
      if (!apply) continue;
      s.state = kCaptured;
      s.legAction.elapsed = 0;
      s.handAction.elapsed = 0;
    }
    // Includes gun crews, through IsMountedTeam. The final tally sets the status back only for
    // vehicle teams.
    for (i32 t = 0; apply && g_teams[p] && t < g_teamCount[p]; ++t)
      if (IsMountedTeam(g_teams[p][t])) g_teams[p][t].status = 2;
  }
  // Set even when no able soldier was found; the value tells which side fled.
  if (apply) battle->status = side == 0 ? 4 : 5;
  return able;
}
