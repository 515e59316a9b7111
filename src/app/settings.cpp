// The settings table and its file TQVM.INI. Every change is written through at once, so
// the file keeps the player's choices even when the program ends without its shutdown.
#include "app/app_local.h"
#include "front/front.h"
#include "gfx/gfx.h"
#include "sound/sound.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

// Keeps the player's options in one table and mirrors them to an INI file. Settings_OpenFile picks
// the file and opens the gate g_settingsFileOpen; until then reads and writes report failure.
// Settings_LoadAtStartup then fills the table, falls back to defaults, and may ask for a display
// mode before it builds g_gameState. Later changes go through Settings_Set or Settings_SetString,
// which update the entry, mark it loaded and write it at once. Settings_SaveAll writes just the
// loaded entries.
GameState* g_gameState = nullptr;
// Set by Settings_OpenFile. The file is not held open: each read and write passes this path on.
char g_settingsPath[kSettingsPathSize] = {};
// Gates the read and write functions; clearing it is all that Settings_CloseFile does.
u32 g_settingsFileOpen = 0;

namespace {

constexpr char kSection[] = "TQVM";
// Ends in a backslash so the file name can be appended directly once the variable is expanded.
constexpr char kProfileFolder[] = "%USERPROFILE%\\Application Data\\Quorvallen\\Torvane Velmont\\";
constexpr char kSettingsFileName[] = "TQVM.INI";

// One pointer per default text: an entry holding it owns no heap copy.
constexpr char kDefaultScreenX[] = "1024";
constexpr char kDefaultScreenY[] = "768";
constexpr char kDefaultPlayerName[] = "Commander";

}  // namespace

// The value goes in twice, as current value and as default, so an entry is usable before the file
// has been read.
#define SETTING_NUMBER(id, key, type, value) {id, key, type, value, value, nullptr, nullptr, 0}
#define SETTING_BOOL(id, key, value) SETTING_NUMBER(id, key, SETTING_TYPE_BOOL, value)
#define SETTING_INT(id, key, value) SETTING_NUMBER(id, key, SETTING_TYPE_INT, value)

// FindSetting uses the id as the index, so each entry must stand at the position its id names. A
// bool may also hold 2, which Settings_WriteBool preserves.
SettingEntry g_settingsTable[SETTING_COUNT] = {
    SETTING_BOOL(0, "ShowDSAlert", 1),
    SETTING_BOOL(1, "ShowQHelp", 1),
    SETTING_BOOL(2, "PlaySounds", 1),
    SETTING_BOOL(3, "PlayMusic", 1),
    SETTING_BOOL(4, "PlayVideos", 0),
    SETTING_INT(5, "GameSpeed", 0),
    SETTING_INT(6, "Scroll", 1),
    SETTING_INT(7, "OutlineType", 0),
    SETTING_INT(8, "BarType", 0),
    // The screen size counts as unread until the file or the display choice gives it.
    {9, "ScreenX", SETTING_TYPE_TEXT, 0, 0, nullptr, kDefaultScreenX, 0},
    {10, "ScreenY", SETTING_TYPE_TEXT, 0, 0, nullptr, kDefaultScreenY, 0},
    SETTING_BOOL(11, "Save", 0),
    SETTING_BOOL(12, "ShowTrees", 1),
    SETTING_BOOL(13, "DrawKIA", 1),
    SETTING_BOOL(14, "Expanded", 1),
    SETTING_INT(15, "StaticFPS", 10),
    SETTING_BOOL(16, "RussVox", 1),
    SETTING_BOOL(17, "GerVox", 1),
    SETTING_BOOL(18, "InsetMap", 1),
    SETTING_INT(19, "InsetX", 2000),
    SETTING_INT(20, "InsetY", 2000),
    SETTING_INT(21, "IType", 2),
    {22, "PlayerName", SETTING_TYPE_TEXT, 0, 0, kDefaultPlayerName, kDefaultPlayerName, 0},
    SETTING_INT(23, "PlayerSide", 0),
    SETTING_BOOL(24, "EndDeath", 0),
    SETTING_BOOL(25, "EndTimer", 1),
    SETTING_INT(26, "TimerVal", 24000),
    SETTING_BOOL(27, "EndSDeath", 1),
    SETTING_BOOL(28, "EndSDWarn", 1),
    SETTING_INT(29, "DiffLevel", 3),
    SETTING_INT(30, "StrengthP", 2),
    SETTING_INT(31, "StrengthO", 2),
    SETTING_BOOL(32, "ObeyP", 0),
    SETTING_BOOL(33, "ObeyO", 0),
    SETTING_BOOL(34, "FearP", 0),
    SETTING_BOOL(35, "FearO", 0),
    SETTING_BOOL(36, "SeeEnemyP", 2),
    SETTING_BOOL(37, "SeeEnemyO", 2),
    SETTING_BOOL(38, "FullInfoP", 2),
    SETTING_BOOL(39, "FullInfoO", 2),
    SETTING_BOOL(40, "InitiativeP", 1),
    SETTING_BOOL(41, "InitiativeO", 1),
    SETTING_BOOL(42, "SoldierMon", 0),
    SETTING_BOOL(43, "EndBatMor", 0),
    SETTING_BOOL(44, "EndCampMor", 1),
    SETTING_INT(45, "NetLobbyConnectType", 0),
    SETTING_INT(46, "Volume", 0),
    SETTING_BOOL(47, "VoiceCues", 1),
    SETTING_BOOL(48, "ShowVLs", 1),
};

#undef SETTING_INT
#undef SETTING_BOOL
#undef SETTING_NUMBER

namespace {

// The one range check for ids. The caller chooses the text of the fatal error and must handle the
// null that follows it.
SettingEntry* FindSetting(u32 id, u32 errorText) {
  if (id >= SETTING_COUNT) {
    Err_Fatal(Res_GetString(errorText));
    return nullptr;
  }
  return &g_settingsTable[id];
}

// Takes over the new text, which must be the entry's default or a block from malloc or calloc,
// since a later call frees it. An entry still without a text is fine, because free ignores null.
void ReplaceText(SettingEntry* entry, const char* text) {
  if (entry->text != entry->defaultText) std::free(const_cast<char*>(entry->text));
  entry->text = text;
}

// A frame rate of 0 or less would divide by zero wherever it is used.
u32 CheckedValue(const SettingEntry& entry, u32 value) {
  // The cast is needed because values are unsigned: -5 is stored as 4294967291 and would pass as
  // positive. With it, -5 or 0 gives the default of 10.
  if (entry.id == SETTING_STATIC_FPS && static_cast<i32>(value) <= 0) return entry.defaultValue;
  return value;
}

// Reads one entry from the file; true when the read succeeded. An entry of an unknown
// type is not read, and is the fatal error `unknownTypeText` when that is not 0.
bool ReadEntry(SettingEntry* entry, u32 unknownTypeText) {
  switch (entry->type) {
    case SETTING_TYPE_BOOL:
    case SETTING_TYPE_INT: {
      u32 value = entry->value;
      // With the key and address given here, this fails only while the file is closed. A key
      // absent from the file is therefore no failure; the default is handed down as its fallback.
      if (!Settings_ReadInt(entry->key, &value, entry->defaultValue)) return false;
      entry->value = CheckedValue(*entry, value);
      return true;
    }
    case SETTING_TYPE_TEXT: {
      char* text = nullptr;
      u32 length = Settings_ReadString(entry->key, &text, entry->defaultText);
      // The buffer is adopted even when it is empty, so it cannot leak, but an empty text still
      // reports failure. Settings_ResetMissing then puts the default back, "Commander" for an
      // empty PlayerName.
      if (text) ReplaceText(entry, text);
      return length != 0;
    }
    default:
      if (unknownTypeText) Err_Fatal(Res_GetString(unknownTypeText));
      return false;
  }
}

// Leaves the loaded flag alone; the caller decides whether the default counts as set.
void SetToDefault(SettingEntry* entry) {
  if (entry->type == SETTING_TYPE_TEXT)
    ReplaceText(entry, entry->defaultText);
  else
    entry->value = entry->defaultValue;
}

// Failed and UnknownType are kept apart because WriteOrFail reports them with different texts.
enum class WriteResult { Written, Failed, UnknownType };

WriteResult WriteEntry(const SettingEntry& entry) {
  u32 written;
  switch (entry.type) {
    case SETTING_TYPE_BOOL:
      written = Settings_WriteBool(entry.key, entry.value);
      break;
    case SETTING_TYPE_INT:
      written = Settings_WriteInt(entry.key, entry.value);
      break;
    case SETTING_TYPE_TEXT:
      written = Settings_WriteString(entry.key, entry.text);
      break;
    default:
      return WriteResult::UnknownType;
  }
  return written ? WriteResult::Written : WriteResult::Failed;
}

// False after a fatal error.
bool WriteOrFail(const SettingEntry& entry) {
  switch (WriteEntry(entry)) {
    case WriteResult::Written:
      return true;
    case WriteResult::Failed:
      Err_Fatal(Res_GetString(30239));
      return false;
    case WriteResult::UnknownType:
      Err_Fatal(Res_GetString(2053));
      return false;
  }
  return false;
}

// Marks the entry set and writes it through; once the file is closed only the table changes.
void StoreSet(SettingEntry* entry) {
  // Marked even when the file is closed, so the entry counts as set and is included if
  // Settings_SaveAll runs with the file open.
  entry->loaded = 1;
  if (g_settingsFileOpen) WriteOrFail(*entry);
}

// Uses malloc to match the free in ReplaceText. Null means no memory, and Settings_SetString then
// falls back to the default.
char* HeapCopy(const char* text) {
  size_t size = std::strlen(text) + 1;
  char* copy = static_cast<char*>(std::malloc(size));
  if (copy) std::memcpy(copy, text, size);
  return copy;
}

bool StorePath(const std::string& path) {
  // A path of exactly kSettingsPathSize characters is refused too, as the terminator needs the
  // last byte.
  if (path.size() >= kSettingsPathSize) return false;
  std::memcpy(g_settingsPath, path.c_str(), path.size() + 1);
  return true;
}

// The frame rate to divide by.
i32 StaticFps() {
  i32 fps = static_cast<i32>(Settings_Get(SETTING_STATIC_FPS));
  // Keeps the divisions 60 / fps from dividing by zero even when Settings_Get gives 0 after an
  // error.
  return fps > 0 ? fps : 10;
}

}  // namespace

// ---------------------------------------------------------------------------
// The table

u32 Settings_Get(u32 id) {
  SettingEntry* entry = FindSetting(id, 30239);
  // A text entry gives 0 without an error, unlike Settings_Set, which treats the wrong type as
  // fatal.
  if (!entry || entry->type == SETTING_TYPE_TEXT) return 0;
  return entry->value;
}

u32 Settings_GetInt(u32 id) { return Settings_Get(id); }

// The pointer belongs to the table and goes stale when the entry's text is next replaced.
const char* Settings_GetString(u32 id) {
  SettingEntry* entry = FindSetting(id, 30239);
  if (!entry || entry->type != SETTING_TYPE_TEXT) return nullptr;
  return entry->text;
}

i32 Settings_GetIntFromText(u32 id) {
  const char* text = Settings_GetString(id);
  if (!text) return 0;
  // strtol stops at the first character that is no digit, so "1024" gives 1024 and "abc" gives 0.
  // The limits below matter where long is wider than 32 bits.
  long number = std::strtol(text, nullptr, 10);
  if (number > INT_MAX) return INT_MAX;
  if (number < INT_MIN) return INT_MIN;
  return static_cast<i32>(number);
}

// The quiet counterpart of Settings_Get: an index out of range gives 0 instead of a fatal error.
u32 Settings_GetByIndex(u32 index) {
  if (index >= SETTING_COUNT || g_settingsTable[index].type == SETTING_TYPE_TEXT) return 0;
  return g_settingsTable[index].value;
}

u32 Settings_IsLoaded(u32 id) {
  SettingEntry* entry = FindSetting(id, 2055);
  return entry ? entry->loaded : 0;
}

void Settings_Set(u32 id, u32 value) {
  // Only sides 0 and 1 are stored; 2 or more becomes 0.
  if (id == SETTING_PLAYER_SIDE && value >= 2) value = 0;
  SettingEntry* entry = FindSetting(id, 30239);
  if (!entry) return;
  if (entry->type == SETTING_TYPE_TEXT) {
    Err_Fatal(Res_GetString(2053));
    return;
  }
  // The checked value is what gets stored and written, so a bad frame rate does not reach the file
  // from here.
  entry->value = CheckedValue(*entry, value);
  StoreSet(entry);
}

void Settings_SetInt(u32 id, u32 value) { Settings_Set(id, value); }
void Settings_SetBool(u32 id, u32 value) { Settings_Set(id, value); }

void Settings_SetString(u32 id, const char* text) {
  SettingEntry* entry = FindSetting(id, 30239);
  if (!entry) return;
  if (entry->type != SETTING_TYPE_TEXT) {
    Err_Fatal(Res_GetString(2053));
    return;
  }
  // Copied before ReplaceText frees the old text, so a caller may pass the very pointer
  // Settings_GetString returned. Null restores the default.
  char* copy = text ? HeapCopy(text) : nullptr;
  ReplaceText(entry, copy ? copy : entry->defaultText);
  StoreSet(entry);
}

void Settings_SetIntText(u32 id, i32 number) {
  // The longest number, -2147483648, takes 11 characters and a terminator.
  char text[16];
  std::snprintf(text, sizeof text, "%d", number);
  Settings_SetString(id, text);
}

u32 Settings_Toggle(u32 id) {
  SettingEntry* entry = FindSetting(id, 30239);
  if (!entry) return 0;
  if (entry->type != SETTING_TYPE_BOOL) {
    Err_Fatal(Res_GetString(2057));
    return 0;
  }
  // A bool holding 2 goes to 0 and then to 1; toggling does not bring the 2 back.
  u32 value = entry->value == 0 ? 1 : 0;
  Settings_Set(id, value);
  return value;
}

u32 Settings_GetGameSpeed() { return Settings_Get(SETTING_GAME_SPEED); }

u32 Settings_ShouldPlayVideos() {
  // A network game overrides the player's choice without changing the stored setting.
  if (g_gameState && g_gameState->networkGame == 1) return 0;
  return Settings_Get(SETTING_PLAY_VIDEOS);
}

u8 Settings_PlayMusic() { return static_cast<u8>(Settings_Get(SETTING_PLAY_MUSIC)); }
u8 Settings_ShowQHelp() { return static_cast<u8>(Settings_Get(SETTING_SHOW_QHELP)); }
u8 Settings_ShowTrees() { return static_cast<u8>(Settings_Get(SETTING_SHOW_TREES)); }
u8 Settings_ShowVLs() { return static_cast<u8>(Settings_Get(SETTING_SHOW_VLS)); }
// Whole division: 10 gives 6, 11 gives 5 and 24 gives 2.
u32 Settings_FramePeriod() { return static_cast<u32>(60 / StaticFps()); }

void Settings_SetStaticFPS(u32 value) { Settings_Set(SETTING_STATIC_FPS, value); }
void Settings_SetShowTrees(u32 value) { Settings_Set(SETTING_SHOW_TREES, value); }
void Settings_SetShowVLs(u32 value) { Settings_Set(SETTING_SHOW_VLS, value); }
void Settings_SetIType(u32 value) { Settings_Set(SETTING_ITYPE, value); }
void Settings_SetOutlineType(u32 value) { Settings_Set(SETTING_OUTLINE_TYPE, value); }
void Settings_SetBarType(u32 value) { Settings_Set(SETTING_BAR_TYPE, value); }
u32 Settings_GetIType() { return Settings_Get(SETTING_ITYPE); }

u8 GameState_IsZoomedView(const GameState* gameState) {
  return gameState ? gameState->zoomedView : 0;
}

// ---------------------------------------------------------------------------
// The file and the whole table

bool Settings_OpenFile() {
  g_settingsFileOpen = 0;

  // A file the player keeps in the profile folder wins; that folder is never made.
  std::string profile = sys::expand_environment(kProfileFolder) + kSettingsFileName;
  if (profile.size() < kSettingsPathSize) {
    // "r+b" opens only a file that already exists and can be written, so a read-only one is passed
    // over for the local file.
    if (std::FILE* file = sys::open_file(profile, "r+b")) {
      std::fclose(file);
      StorePath(profile);
      g_settingsFileOpen = 1;
      return true;
    }
  }

  std::string local = sys::current_folder();
  // Adds the separator only where it is missing, as the root of a drive already ends in one.
  if (!local.empty() && local.back() != '\\') local += '\\';
  local += kSettingsFileName;
  if (local.size() < kSettingsPathSize) {
    // Append mode creates a missing file and leaves an existing one as it is.
    if (std::FILE* file = sys::open_file(local, "ab")) {
      std::fclose(file);
      StorePath(local);
      g_settingsFileOpen = 1;
      return true;
    }
  }

  // Reached when both paths are too long or cannot be opened; the gate stays closed.
  Err_Fatal(Res_GetString(30239));
  return false;
}

u32 Settings_CloseFile() {
  g_settingsFileOpen = 0;
  return 1;
}

bool Settings_ReadAll() {
  bool all = true;
  // Goes on after a failure so that each entry gets its own loaded flag. The 0 keeps an unknown
  // type from being fatal here.
  for (SettingEntry& entry : g_settingsTable) {
    entry.loaded = ReadEntry(&entry, 0) ? 1 : 0;
    if (!entry.loaded) all = false;
  }
  return all;
}

void Settings_ResetMissing() {
  for (SettingEntry& entry : g_settingsTable) {
    // Reads every entry again, not just the failed ones, so a change not yet written to the file
    // would be lost.
    if (!ReadEntry(&entry, 2052)) SetToDefault(&entry);
    // Set for defaults as well, so the save that follows puts the complete table into the file.
    entry.loaded = 1;
  }
  Settings_SaveAll();
}

void Settings_SaveAll() {
  // Without the file (closed, or never found) there is nothing a write could fail on.
  if (!g_settingsFileOpen) return;
  for (const SettingEntry& entry : g_settingsTable) {
    // Entries not loaded are skipped; the screen size may still have a null text then, which
    // Settings_WriteString refuses. The first failure ends the loop, so one fault raises one fatal
    // error.
    if (entry.loaded && !WriteOrFail(entry)) return;
  }
}

// Puts the default texts back instead of null, so the entries stay readable and a second call
// frees nothing.
void Settings_FreeStrings() {
  for (SettingEntry& entry : g_settingsTable)
    if (entry.type == SETTING_TYPE_TEXT) ReplaceText(&entry, entry.defaultText);
}

void Settings_LoadAtStartup() {
  if (!Settings_ReadAll()) Settings_ResetMissing();

  bool chooseDisplay = false;
  // In whole numbers this is true only for a rate of 6. Storing 11 gives 60 / 11 = 5, so the next
  // start does not come through here again.
  if (60 / StaticFps() == 10) {
    Settings_Set(SETTING_STATIC_FPS, 11);
    chooseDisplay = true;
  } else if (!g_settingsTable[SETTING_SCREEN_X].loaded ||
             !g_settingsTable[SETTING_SCREEN_Y].loaded ||
             !dd_FindMode(Settings_GetIntFromText(SETTING_SCREEN_X),
                          Settings_GetIntFromText(SETTING_SCREEN_Y), nullptr) ||
             (sys::key_state(sys::vk::Control) & 0x8000)) {
    // Also reached when the stored size is no known display mode, or when Control is held down
    // during the start.
    chooseDisplay = true;
  }
  if (!chooseDisplay) {
    g_gameState = GameState_InitFromSettings(new GameState);
    return;
  }

  i32 width = 0;
  i32 height = 0;
  if (!dd_ChooseDisplayMode(&width, &height, nullptr)) {
    // Without a mode the start ends here, and g_gameState is not created.
    Err_Fatal(Res_GetString(2054));
    return;
  }
  Settings_Set(SETTING_GAME_SPEED, 0);
  Settings_SetIntText(SETTING_SCREEN_X, width);
  Settings_SetIntText(SETTING_SCREEN_Y, height);
  // Reads the table back from the file, which works because the three settings above have already
  // been written through.
  Settings_ResetMissing();
  // Comes after the new size is stored, so the state is built from the chosen mode.
  g_gameState = GameState_InitFromSettings(new GameState);
  Snd_InitDirectSound(1);
  App_RunOptionsSheet(0);
  Settings_SaveAll();
}

// ---------------------------------------------------------------------------
// Section "TQVM" of the file

u32 Settings_ReadInt(const char* key, u32* value, u32 fallback) {
  // On failure the caller's value is left untouched.
  if (!g_settingsFileOpen || !key || !value) return 0;
  *value = static_cast<u32>(
      sys::profile_read_int(g_settingsPath, kSection, key, static_cast<i32>(fallback)));
  return 1;
}

u32 Settings_ReadBool(const char* key, u32* value, u32 fallback) {
  // Read as a number and not reduced to 0 or 1, so a stored 2 comes back as 2.
  return Settings_ReadInt(key, value, fallback);
}

u32 Settings_ReadString(const char* key, char** text, const char* fallback) {
  if (!g_settingsFileOpen || !key || !text || !fallback) return 0;
  // The caller owns this buffer and releases it with free. It is zeroed, and the copy below is
  // limited to one byte less, which leaves room for the terminator.
  char* buffer = static_cast<char*>(std::calloc(kSettingsTextSize, 1));
  if (!buffer) return 0;
  std::string value;
  if (!sys::profile_read(g_settingsPath, kSection, key, &value)) value = fallback;
  Str_CopyN(buffer, value.c_str(), kSettingsTextSize - 1);
  *text = buffer;
  // An empty text returns 0 although the buffer was handed over, so the caller must look at the
  // pointer as well.
  return static_cast<u32>(std::strlen(buffer));
}

u32 Settings_WriteBool(const char* key, u32 value) {
  if (!g_settingsFileOpen || !key) return 0;
  // Some bools default to 2 (the realism options); that value must survive a save.
  const char* text = value == 0 ? "0" : value == 2 ? "2" : "1";
  return sys::profile_write(g_settingsPath, kSection, key, text) ? 1 : 0;
}

u32 Settings_WriteInt(const char* key, u32 value) {
  if (!g_settingsFileOpen || !key) return 0;
  char text[16];
  // Written as signed, so 4294967295 is stored as -1, and Settings_ReadInt casts it back to the
  // same bits.
  std::snprintf(text, sizeof text, "%d", static_cast<i32>(value));
  return sys::profile_write(g_settingsPath, kSection, key, text) ? 1 : 0;
}

u32 Settings_WriteString(const char* key, const char* text) {
  // A null text is refused, but an empty one is written.
  if (!g_settingsFileOpen || !key || !text) return 0;
  return sys::profile_write(g_settingsPath, kSection, key, text) ? 1 : 0;
}
