// The end bookkeeping of a battle: whether a side has lost, the end requests, the end
// texts, the force ratio, the reset of the Battle's run-time state before the next one,
// the setters the screens and the network use, and the text sheets.
#include "sim/sim_local.h"

#include "data/data.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// Battle statuses that end the battle as a loss of side 0, and of side 1.
bool IsLossOf(u8 side, u8 status) {
  // The two status lists share no value, so a status can't count as a loss of both sides; a side
  // other than 0 is read as side 1.
  if (side == 0) return status == 2 || status == 4 || status == 14;
  return status == 3 || status == 5 || status == 15;
}

// Words of a result record.
constexpr i32 kPointsWord = 7;
constexpr i32 kCodeWord = 8;
constexpr i32 kScoreStartWord = 9;
constexpr i32 kScoreNowWord = 10;
// INT_SetResultRecord copies this many words, so the score words at 9 and 10 travel with the rest
// of the record.
constexpr i32 kResultWords = 11;
constexpr i32 kResultRecordCount = 4;

constexpr i32 kVictoryLocationCount = 16;
constexpr u8 kNeutralCell = 10;

u32 ReasonText(u8 status) {
  // Indexed by status - 2, with one entry for each status from 2 to 15: status 2 gives 28783 and
  // status 7, index 5, gives 28787. Other statuses get id 0.
  static const u32 kTexts[] = {28783, 28784, 28832, 28833, 28016, 28787, 28788,
                               28789, 28790, 28791, 28785, 28786, 28839, 28840};
  return status >= 2 && status <= 15 ? kTexts[status - 2] : 0;
}

const char* ReasonOf(u8 status) {
  // Id 0 stands for no text, which sends statuses 16 and 17 and unknown ones to the literals
  // below.
  if (const u32 id = ReasonText(status)) return Res_GetString(id);
  if (status == 16) return "WARNING Non commander platoon has lost.";
  if (status == 17) return "WARNING Non commander platoon force morale got too low.";
  return "ERROR:  Unknown Reason";
}

i32 CohesionPercent(const Battle& battle, i32 side) {
  const i32 start = battle.cohesionStart[side];
  // The product is formed in 64 bits so a large cohesion can't overflow. The division truncates,
  // so 150 of 400 shows as 37, and a start value of zero or less gives 0 instead of a division by
  // zero.
  return start > 0 ? static_cast<i32>(static_cast<i64>(g_cohesion[side]) * 100 / start) : 0;
}

void ResetSupport(SideSupport& s) {
  s.planeAvailable = s.planeRunRequested = s.casAvailable = s.casRunRequested = 0;
  s.mortarAvailable = s.onCallAvailable = 0;
  s.planeStrikeTime = s.planeStart = s.planeTarget = -1;
  s.casStrikeTime = s.casStart = s.casTarget = -1;
  s.mortarStart = s.mortarTarget = s.onCallStart = s.onCallTarget = -1;
  s.planeTargetSub = s.planeVehicle = s.casTargetSub = s.casVehicle = 255;
  s.planePassDirection = s.casPassDirection = 0xFFFF;
  s.mortarLastRound = s.onCallLastSalvo = 0;
}

// Reads one line without its end (a CR before the LF goes too), keeping at most
// size - 1 characters; false when the read met the end of the file.
bool ReadLineCut(std::FILE* file, char* out, i32 size) {
  i32 length = 0;
  for (;;) {
    const int c = File_FGetc(file);
    if (c == EOF) {
      // The characters read before the end of the file stay in out although false is returned, so
      // the caller decides whether an unterminated last line counts.
      out[length] = '\0';
      return false;
    }
    if (c == '\n') break;
    // Characters past the limit are still read and dropped, so the next call starts at the next
    // line and not inside this one.
    if (length < size - 1) out[length++] = static_cast<char>(c);
  }
  if (length > 0 && out[length - 1] == '\r') --length;
  out[length] = '\0';
  return true;
}

}  // namespace

bool INT_SideHasLost(const Battle* battle, u8 side, u8 ignoreScore) {
  if (!battle || side > 1) return false;
  if (IsLossOf(side, battle->status)) return true;
  const u8 other = static_cast<u8>(1 - side);
  // The score test counts when the status doesn't already name the other side as the loser. With a
  // status that ends nothing and both current scores at zero, both sides are reported as having
  // lost.
  return ignoreScore == 0 && battle->resultRecords[side][kScoreNowWord] == 0 &&
         !IsLossOf(other, battle->status);
}

bool INT_BothSidesEndRequested(const Battle* battle, u32* outWaiting) {
  if (battle && battle->endRequest[0] && battle->endRequest[1]) return true;
  // Gives 2 when side 0 has asked and side 1 has not; 1 in the other cases, a null battle
  // included. It is left untouched when both have asked.
  if (outWaiting) *outWaiting = battle && battle->endRequest[0] ? 2 : 1;
  return false;
}

void INT_PlayerEndRequested(Battle* battle, u8 value, i8 player) {
  if (!battle || player < 0 || player >= g_numSides || player >= kMaxPlayers) return;
  battle->endRequest[player] = value;
}

i32 INT_SideScoreChange(const Battle* battle, i8 side) {
  if (!battle || side < 0 || side > 1) return 0;
  return battle->resultRecords[side][kScoreNowWord] - battle->resultRecords[side][kScoreStartWord];
}

void INT_BuildBattleEndText(const Battle* battle, char* reason, char* result, char* score) {
  // Emptied before the null test, so a caller who passes no battle or leaves out one buffer finds
  // empty strings instead of old text.
  for (char* text : {reason, result, score})
    if (text) text[0] = '\0';
  if (!battle || !reason || !result || !score) return;
  std::snprintf(reason, kBattleEndTextSize, "%s (Army Cohesion %d%%, OPFOR Cohesion %d%%)",
                ReasonOf(battle->status), CohesionPercent(*battle, 0), CohesionPercent(*battle, 1));
  const i32 armyCode = battle->resultRecords[0][kCodeWord];
  const i32 opforCode = battle->resultRecords[1][kCodeWord];
  // Code 4 of the first record is tested before code -4 of the second and wins if both are
  // present; other combinations give 28794.
  const u32 resultId = armyCode == 4 ? 28793 : opforCode == -4 ? 28792 : 28794;
  std::snprintf(result, kBattleEndTextSize, "%s", Res_GetString(resultId));
  // The sign of the first record's code alone picks this text. The points are halved by integer
  // division, so 7 points are shown as 3.
  const u32 scoreId = armyCode < 0 ? 28806 : armyCode > 0 ? 28807 : 28808;
  std::snprintf(score, kBattleEndTextSize, "%s (Army Score = %d, OPFOR Score = %d)",
                Res_GetString(scoreId), battle->resultRecords[0][kPointsWord] / 2,
                battle->resultRecords[1][kPointsWord] / 2);
}

// Clears run-time state in place: the Battle stays allocated, and its settings, scenario path,
// result records and end requests are kept.
void INT_ResetBattleState(Battle** holder) {
  Battle* b = holder ? *holder : nullptr;
  if (!b) return;
  b->status = 0;
  std::fill(std::begin(b->replayTimes), std::end(b->replayTimes), -1);
  b->mapChangeCount = 0xFFFF;
  std::fill(std::begin(b->workGrid), std::end(b->workGrid), kNeutralCell);
  for (SideSupport& s : b->mapBlock.support) ResetSupport(s);
  // The sets and streams are the Battle's own: clearing the handles alone would lose them.
  for (FortificationSet*& set : b->fortifications) {
    delete set;
    set = nullptr;
  }
  b->beforeReplayTimes = 0;
  b->replaying = 0;
  for (std::FILE** stream : {&b->setupStream, &b->barrageStream, &b->ordersStream}) {
    // The handle is nulled after closing, so a second reset doesn't close the same stream again.
    if (*stream) File_FClose(*stream);
    *stream = nullptr;
  }
  b->seed = 0;
  b->lastReplayTime = -1;
}

void INT_SetFirstReplayTime(Battle** holder, i32 time) {
  if (holder && *holder) (*holder)->replayTimes[0] = time;
}

void INT_SetNextBarrageTime(Battle** holder, i32 time) {
  if (holder && *holder) (*holder)->replayTimes[1] = time;
}

void INT_SetSupportMarkTime(Battle** holder, i32 time) {
  if (holder && *holder) (*holder)->replayTimes[2] = time;
}

void INT_SetBattleStatus(Battle** holder, u8 status) {
  if (holder && *holder) (*holder)->status = status;
}

void INT_SetVictoryOwnerEntry(Battle** holder, i8 index, u8 code, i8 slot) {
  Battle* b = holder ? *holder : nullptr;
  // The Battle keeps the holder codes of one slot, 0.
  if (!b || !b->holderCodes || slot != 0 || index < 0 || index >= kVictoryLocationCount) return;
  b->holderCodes[index] = code;
}

void INT_SetResultRecord(Battle** holder, i8 index, const i32* record) {
  Battle* b = holder ? *holder : nullptr;
  if (!b || !record || index < 0 || index >= kResultRecordCount) return;
  // The caller's record must hold at least eleven words, since the copy reads that many without a
  // length to check.
  std::copy(record, record + kResultWords, b->resultRecords[index]);
}

i32 INT_ForceRatioCodeOfValues(i32 armyValue, i32 opforValue) {
  const i32 larger = std::max(armyValue, opforValue);
  const i32 smaller = std::min(armyValue, opforValue);
  static const double kThresholds[] = {0.4, 0.8, 1.2, 1.6, 2.0, 2.4, 2.8, 3.2, 3.6};
  i32 c = 9;
  // Without a force on the smaller side the ratio is unbounded; with none on either the
  // forces are even.
  if (smaller > 0 || larger <= 0) {
    // The larger value is divided by the smaller, so q is never below 1 and c is at least 2.
    // Values 300 and 100 give q = 3.0, which passes seven thresholds: code 17 with the army ahead,
    // 2 with it behind. Equal forces give 7, and a force facing none gives 19 or 0.
    const float q = smaller > 0 ? static_cast<float>(larger) / static_cast<float>(smaller) : 1.0f;
    c = 0;
    for (double threshold : kThresholds)
      if (static_cast<double>(q) >= threshold) ++c;
  }
  return armyValue > opforValue ? 10 + c : 9 - c;
}

i32 INT_ForceRatioCode(Battle* const* holder) {
  const Battle* b = holder ? *holder : nullptr;
  // Without a battle the result is that of two empty forces, the even code 7.
  if (!b) return INT_ForceRatioCodeOfValues(0, 0);
  return INT_ForceRatioCodeOfValues(RosterSet_SideValue(b->rosters, 0),
                                    RosterSet_SideValue(b->rosters, 1));
}

void INT_RebaseScenarioPath(Battle** holder) {
  Battle* b = holder ? *holder : nullptr;
  if (!b) return;
  const char* folder = g_opsVolume ? File_GetVolumePath(*g_opsVolume) : nullptr;
  const char* name = b->scenarioPath;
  for (const char* at = b->scenarioPath; *at; ++at)
    if (*at == '\\' || *at == '/') name = at + 1;
  // Searched from the file name on, so a dot in a folder name is not taken for the start of the
  // extension.
  const char* dot = std::strrchr(name, '.');
  const i32 nameLength = static_cast<i32>(dot ? dot - name : static_cast<i64>(std::strlen(name)));
  char path[sizeof b->scenarioPath];
  // Built in a separate buffer because name points into scenarioPath, and printing a string over
  // itself is undefined. No separator is inserted, so the folder text must bring its own.
  std::snprintf(path, sizeof path, "%s%.*s", folder ? folder : "", nameLength, name);
  std::memcpy(b->scenarioPath, path, sizeof path);
}

i32 INT_ReadTextSheet(const char* path, TextSheet* sheet) {
  if (!path || !sheet) return -1;
  std::FILE* file = File_FOpenRetry(path, "r");
  if (!file) return -1;
  std::snprintf(sheet->path, sizeof sheet->path, "%s", path);
  sheet->lineCount = 0;
  char first[1001];
  // The path and a line count of 0 are already stored here, so a sheet rejected for its first line
  // keeps them.
  if (!File_FGets(first, sizeof first, file) || std::atoi(first) != 11) {
    File_FClose(file);
    return -1;
  }
  // When the file ends within the title, the title keeps what was read and the subtitle is
  // emptied.
  bool more = ReadLineCut(file, sheet->title, sizeof sheet->title);
  if (more) more = ReadLineCut(file, sheet->subtitle, sizeof sheet->subtitle);
  else sheet->subtitle[0] = '\0';
  // A blank line doesn't advance the count, so the next line overwrites its buffer. Reading stops
  // at the capacity, and the remaining lines are ignored.
  while (more && sheet->lines && sheet->lineCount < sheet->lineCapacity) {
    char* line = sheet->lines[sheet->lineCount];
    more = ReadLineCut(file, line, kTextSheetLineSize);
    // The line whose read meets the end of the file is not kept.
    if (more && line[0] != '\0') ++sheet->lineCount;
  }
  File_FClose(file);
  return 1;
}
