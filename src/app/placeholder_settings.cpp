// The settings table in memory only, until the settings file comes: every value starts
// at its default and nothing is read or written. Text settings keep their default text;
// the u32 interface cannot carry their pointers.
#include "app/app.h"
#include "front/front.h"

// Null until Settings_LoadAtStartup has run, so code that may be called earlier has to test it.
GameState* g_gameState = nullptr;

namespace {

// The type decides which calls work on an entry: text entries are closed to Settings_Get and
// Settings_Set, and only kBool entries can be toggled.
enum SettingType : u32 { kBool = 0, kInt = 1, kText = 2 };

// value is what the getters and setters use, while defaultText is filled in only for kText
// entries, whose two numbers stay 0.
struct SettingEntry {
  u32 id;
  const char* key;
  u32 type;
  u32 value;
  u32 defaultValue;
  const char* defaultText;
};

// The id of every entry equals its index.
SettingEntry g_settingsTable[SETTING_COUNT] = {
    {0, "ShowDSAlert", kBool, 1, 1, nullptr},
    {1, "ShowQHelp", kBool, 1, 1, nullptr},
    {2, "PlaySounds", kBool, 1, 1, nullptr},
    {3, "PlayMusic", kBool, 1, 1, nullptr},
    {4, "PlayVideos", kBool, 0, 0, nullptr},
    {5, "GameSpeed", kInt, 0, 0, nullptr},
    {6, "Scroll", kInt, 1, 1, nullptr},
    {7, "OutlineType", kInt, 0, 0, nullptr},
    {8, "BarType", kInt, 0, 0, nullptr},
    {9, "ScreenX", kText, 0, 0, "1024"},
    {10, "ScreenY", kText, 0, 0, "768"},
    {11, "Save", kBool, 0, 0, nullptr},
    {12, "ShowTrees", kBool, 1, 1, nullptr},
    {13, "DrawKIA", kBool, 1, 1, nullptr},
    {14, "Expanded", kBool, 1, 1, nullptr},
    {15, "StaticFPS", kInt, 10, 10, nullptr},
    {16, "RussVox", kBool, 1, 1, nullptr},
    {17, "GerVox", kBool, 1, 1, nullptr},
    {18, "InsetMap", kBool, 1, 1, nullptr},
    {19, "InsetX", kInt, 2000, 2000, nullptr},
    {20, "InsetY", kInt, 2000, 2000, nullptr},
    {21, "IType", kInt, 2, 2, nullptr},
    {22, "PlayerName", kText, 0, 0, "Commander"},
    {23, "PlayerSide", kInt, 0, 0, nullptr},
    {24, "EndDeath", kBool, 0, 0, nullptr},
    {25, "EndTimer", kBool, 1, 1, nullptr},
    {26, "TimerVal", kInt, 24000, 24000, nullptr},
    {27, "EndSDeath", kBool, 1, 1, nullptr},
    {28, "EndSDWarn", kBool, 1, 1, nullptr},
    {29, "DiffLevel", kInt, 3, 3, nullptr},
    {30, "StrengthP", kInt, 2, 2, nullptr},
    {31, "StrengthO", kInt, 2, 2, nullptr},
    {32, "ObeyP", kBool, 0, 0, nullptr},
    {33, "ObeyO", kBool, 0, 0, nullptr},
    {34, "FearP", kBool, 0, 0, nullptr},
    {35, "FearO", kBool, 0, 0, nullptr},
    {36, "SeeEnemyP", kBool, 2, 2, nullptr},
    {37, "SeeEnemyO", kBool, 2, 2, nullptr},
    {38, "FullInfoP", kBool, 2, 2, nullptr},
    {39, "FullInfoO", kBool, 2, 2, nullptr},
    {40, "InitiativeP", kBool, 1, 1, nullptr},
    {41, "InitiativeO", kBool, 1, 1, nullptr},
    {42, "SoldierMon", kBool, 0, 0, nullptr},
    {43, "EndBatMor", kBool, 0, 0, nullptr},
    {44, "EndCampMor", kBool, 1, 1, nullptr},
    {45, "NetLobbyConnectType", kInt, 0, 0, nullptr},
    {46, "Volume", kInt, 0, 0, nullptr},
    {47, "VoiceCues", kBool, 1, 1, nullptr},
    {48, "ShowVLs", kBool, 1, 1, nullptr},
};

constexpr u32 kPlayerSide = 23;

// The id is used directly as the table index, so entries must stay in id order without gaps. An id
// past the end raises the fatal error, and callers still have to handle null in case that call
// returns.
SettingEntry* FindSetting(u32 id) {
  if (id >= SETTING_COUNT) {
    Err_Fatal(Res_GetString(30239));
    return nullptr;
  }
  return &g_settingsTable[id];
}

}  // namespace

bool Settings_OpenFile() { return true; }
u32 Settings_CloseFile() { return 1; }

// Needs the table in place, and allocates a new GameState on each call, so it belongs once at
// startup.
void Settings_LoadAtStartup() { g_gameState = GameState_InitFromSettings(new GameState); }

void Settings_SaveAll() {}
void Settings_FreeStrings() {}

// A bad id and a text entry both give 0, which callers cannot tell from a stored 0. Asking for
// entry 9, for example, returns 0 and not 1024.
u32 Settings_Get(u32 id) {
  SettingEntry* entry = FindSetting(id);
  if (!entry || entry->type == kText) return 0;
  return entry->value;
}

void Settings_Set(u32 id, u32 value) {
  // The side can only be 0 or 1; anything larger is stored as 0.
  if (id == kPlayerSide && value >= 2) value = 0;
  SettingEntry* entry = FindSetting(id);
  if (!entry || entry->type == kText) return;
  entry->value = value;
}

// The value is stored as given and not reduced to 0 or 1, which matters because some kBool
// entries, such as 36 to 39, start at 2.
void Settings_SetBool(u32 id, u32 value) { Settings_Set(id, value); }

// Returns the new value. A value of 2 goes to 0 first and to 1 on the next call. An entry that is
// not kBool raises a fatal error and is left unchanged.
u32 Settings_Toggle(u32 id) {
  SettingEntry* entry = FindSetting(id);
  if (!entry) return 0;
  if (entry->type != kBool) {
    Err_Fatal(Res_GetString(2057));
    return 0;
  }
  entry->value = entry->value == 0 ? 1 : 0;
  return entry->value;
}

// Without a game state the view counts as not zoomed.
u8 GameState_IsZoomedView(const GameState* gameState) { return gameState ? gameState->zoomedView : 0; }
