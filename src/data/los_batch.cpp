// The maintenance run that builds the visibility cache of every map named in "LOS.txt":
// each map is loaded with a small fixed force per side, whose teams serve as the sample
// observers and targets of the build.
#include "data/battle.h"
#include "data/map.h"
#include "data/setup.h"

#include "ai/ai.h"

#include <cstdio>
#include <cstring>
#include <vector>

u16 g_losRebuild = 0;

namespace {

constexpr i32 kListNameLength = 24;
constexpr u32 kOpenFailedText = 28465;
constexpr i32 kSampleRating = 3;
// The team type rows of each side's force: a foot team and a vehicle team.
constexpr i16 kSampleTypes[2][2] = {{0, 34}, {7, 34}};

void Fatal(const char* text) {
  std::snprintf(g_errorText, sizeof g_errorText, "%s", text);
  INT_FatalError(g_errorText);
}

// The map's name from one line of the list: up to the line's end, at most 24 characters.
bool MapName(const char* line, char (&name)[kListNameLength + 1]) {
  size_t n = std::strcspn(line, "\r\n");
  if (n > kListNameLength) n = kListNameLength;
  std::memcpy(name, line, n);
  name[n] = '\0';
  return n > 0;
}

i16 WeaponItemCount(const std::vector<SetupRecord>& records) {
  i32 items = 3;
  for (const SetupRecord& r : records) items += 3 * (r.soldierCount + 2 * r.vehicleCount) + 2;
  return static_cast<i16>(items);
}

}  // namespace

i32 Battle_LosBatchTool(void (*onFailed)(const char* mapName)) {
  const u16 trial = g_placementTrial;
  const u8 firstStep = g_firstStepPending, settingUp = g_battleSettingUp;
  const u8 regionsOpen = g_regionsAllOpen;
  g_placementTrial = 1;
  // The sample teams must stand in every cell of the map, whoever's zone it is.
  g_regionsAllOpen = 1;
  g_firstStepPending = 1;
  g_battleSettingUp = 1;
  g_losRebuild = 1;
  std::FILE* list = File_FOpenOptional("LOS.txt", "r");
  if (!list) {
    Res_FormatText(g_errorText, sizeof g_errorText, Res_GetString(kOpenFailedText), "%s",
                   "LOS.txt");
    INT_FatalError(g_errorText);
  }
  Battle_Recreate(&g_battle);
  g_numSides = 2;

  std::vector<SetupRecord> setup(2);
  for (u8 side = 0; side < 2; ++side) {
    SCN_ResetSetupRecord(side, &setup[side]);
    for (i16 type : kSampleTypes[side]) {
      const i32 team = SCN_AddSetupTeam(type, side, &setup[side], static_cast<u32>(setup[side].teamCount));
      SCN_FillSetupTeam(team, &setup[side], kSampleRating, kSampleRating, false);
    }
  }

  i32 failed = 0;
  char line[256];
  while (File_FGets(line, sizeof line, list)) {
    char name[kListNameLength + 1];
    if (!MapName(line, name)) continue;
    char path[kFilePathSize];
    Map_BuildMapFileName(name, path, sizeof path);
    if (Map_LoadMapTileData(path) != 1) {
      char text[96];
      std::snprintf(text, sizeof text, "Unable to load the map %s", name);
      Fatal(text);
    }
    SOL_AllocWeaponItems(WeaponItemCount(setup));
    for (u8 p = 0; p < 2; ++p) SCN_SetupSides(p, &setup[p], 128, false, false);
    if (!Ai_LoadStrategicGrid(name)) {
      ++failed;
      if (onFailed) onFailed(name);
    }
    SCN_ReleaseScenarioData();
  }
  File_FClose(list);
  g_losRebuild = 0;
  g_placementTrial = trial;
  g_firstStepPending = firstStep;
  g_battleSettingUp = settingUp;
  g_regionsAllOpen = regionsOpen;
  return failed;
}
