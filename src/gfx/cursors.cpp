// The cursor slots and the choice between the game's cursor and the system's.
#include "gfx/cursors.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstring>

// Builds system cursors from images written as text in a JSON file, keeps them in slots and
// switches between them and the cursor found at the start. App_LoadCursors marks the resources as
// unread, so its first qdLoadCursor that needs them reads and checks the file; the images stay in
// a map from which each slot's cursor is created. Selection goes through qdSetCursor, which
// records the game's cursor and keeps the earlier one as the system's. App_SelectCursor and
// App_FreeCursors work on the filled slots, so loading comes first.
sys::Cursor g_cursors[kCursorSlots] = {};
u32 g_cursorsMarker = 0;
i32 g_cursorIndex = 0;
sys::Cursor g_gameCursor = nullptr;
sys::Cursor g_systemCursor = nullptr;
bool g_gameCursorShown = false;
bool g_cursorStateOnce = false;

namespace {

using Json = nlohmann::json;

struct PixelColour {
  char code;
  u16 colour;
};
// RGB 565 values: 0xF800 is all five red bits, and 0x8410 is about half of each channel (16 of 31,
// 32 of 63, 16 of 31), a middle grey.
const PixelColour kColours[] = {
    {'.', kCursorSeeThrough}, {'X', 0x0000}, {'o', 0xFFFF}, {'-', 0x8410},
    {'r', 0xF800},            {'y', 0xFFE0}, {'g', 0x07E0},
};

bool ColourOf(char code, u16* colour) {
  for (const PixelColour& c : kColours)
    if (c.code == code) {
      *colour = c.colour;
      return true;
    }
  return false;
}

// Ids are the decimal texts of 1 to 65535, as in the resource library.
bool ParseId(const std::string& text, u32* id) {
  // Five digits are enough for 65535 and keep the sum below from overflowing. Refusing a leading
  // zero rules out 0 itself and gives each id one spelling, so \"0128\" cannot compete with
  // \"128\".
  if (text.empty() || text.size() > 5 || text[0] == '0') return false;
  u32 value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<u32>(c - '0');
  }
  // Five digits can still be too large: 70000 passes the length test and is refused here.
  if (value > 0xFFFF) return false;
  *id = value;
  return true;
}

// Empty when the cursor is sound, else what is wrong with it.
std::string ReadCursor(const Json& entry, CursorImage* image) {
  if (!entry.is_object()) return "not an object";
  auto rows = entry.find("rows");
  if (rows == entry.end() || !rows->is_array() || rows->empty())
    return "needs \"rows\", a list of 1 to 32 texts";
  if (rows->size() > static_cast<size_t>(kCursorMaxSide))
    return "has " + std::to_string(rows->size()) + " rows; at most 32";
  const i32 height = static_cast<i32>(rows->size());
  i32 width = 0;
  // The first pass checks the shape only. Row 0 sets the width and the others must match it, so
  // the second pass can index every row by that width. Sizes count bytes, so a character outside
  // ASCII counts more than once.
  for (i32 y = 0; y < height; ++y) {
    const Json& row = (*rows)[static_cast<size_t>(y)];
    if (!row.is_string()) return "row " + std::to_string(y) + " is not a text";
    const std::string& text = row.get_ref<const std::string&>();
    if (y == 0) width = static_cast<i32>(text.size());
    if (text.empty() || text.size() > static_cast<size_t>(kCursorMaxSide))
      return "row " + std::to_string(y) + " is " + std::to_string(text.size()) +
             " pixels wide; 1 to 32";
    if (static_cast<i32>(text.size()) != width)
      return "row " + std::to_string(y) + " is " + std::to_string(text.size()) +
             " pixels wide, row 0 " + std::to_string(width);
  }
  auto hot = entry.find("hotspot");
  if (hot == entry.end() || !hot->is_array() || hot->size() != 2 ||
      !(*hot)[0].is_number_integer() || !(*hot)[1].is_number_integer())
    return "needs \"hotspot\", two integers";
  // Read as 64-bit and narrowed only after the range test, so a huge number cannot wrap into a
  // valid position. In a 32 by 32 image each coordinate may be 0 to 31.
  const i64 hx = (*hot)[0].get<i64>(), hy = (*hot)[1].get<i64>();
  if (hx < 0 || hy < 0 || hx >= width || hy >= height)
    return "hot spot " + std::to_string(hx) + "," + std::to_string(hy) +
           " lies outside its " + std::to_string(width) + " x " + std::to_string(height) +
           " image";
  image->width = width;
  image->height = height;
  image->hotX = static_cast<i32>(hx);
  image->hotY = static_cast<i32>(hy);
  // The image is already being filled when a bad pixel code is found, so a caller must discard it
  // whenever a problem text comes back.
  image->pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
  for (i32 y = 0; y < height; ++y) {
    const std::string& text = (*rows)[static_cast<size_t>(y)].get_ref<const std::string&>();
    for (i32 x = 0; x < width; ++x)
      if (!ColourOf(text[static_cast<size_t>(x)],
                    &image->pixels[static_cast<size_t>(y * width + x)]))
        return "row " + std::to_string(y) + " has '" + text.substr(static_cast<size_t>(x), 1) +
               "', which is no pixel code";
  }
  return {};
}

// The installation's cursor resources, read at the first load after App_LoadCursors
// began, and what was wrong with them.
std::map<u32, CursorImage> g_cursorResources;
bool g_cursorResourcesRead = false;

void ReadCursorResources() {
  // Set before the file is opened, so a missing file is tried once per load and not again for each
  // slot.
  g_cursorResourcesRead = true;
  // Old images go first; otherwise a file removed since the last load would leave its cursors in
  // use.
  g_cursorResources.clear();
  const std::string path = std::string(g_homeFolder ? g_homeFolder : "") + kCursorFileName;
  std::FILE* file = sys::open_file(path.c_str(), "rb");
  // Without the file the program has no cursors of its own and shows the system's.
  if (!file) return;
  std::string content;
  char chunk[16384];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0) content.append(chunk, n);
  std::fclose(file);
  std::vector<std::string> problems;
  g_cursorResources = qdParseCursorResources(content, &problems);
  for (const std::string& problem : problems) {
    std::string text = std::string(kCursorFileName) + ": " + problem;
    Err_Warning(text.c_str());
  }
}

}  // namespace

std::map<u32, CursorImage> qdParseCursorResources(const std::string& content,
                                                  std::vector<std::string>* problems) {
  std::map<u32, CursorImage> cursors;
  // With exceptions off, malformed text yields a discarded value, which the next test catches.
  Json root = Json::parse(content, nullptr, /*allow_exceptions=*/false);
  if (root.is_discarded() || !root.is_object() || !root.contains("cursors") ||
      !root["cursors"].is_object()) {
    if (problems) problems->push_back("not a JSON object with an object \"cursors\"");
    return cursors;
  }
  // A bad entry is reported and skipped, and the rest still load. The caller may pass null for
  // problems to ignore the reports.
  for (auto it = root["cursors"].begin(); it != root["cursors"].end(); ++it) {
    u32 id = 0;
    if (!ParseId(it.key(), &id)) {
      if (problems) problems->push_back("\"" + it.key() + "\" is not a cursor id of 1 to 65535");
      continue;
    }
    CursorImage image;
    std::string problem = ReadCursor(it.value(), &image);
    if (problem.empty())
      cursors[id] = std::move(image);
    else if (problems)
      problems->push_back("cursor " + it.key() + " " + problem);
  }
  return cursors;
}

sys::Cursor qdLoadCursor(u32 id) {
  // Tested before the file is read. With slot i holding resource 128 + i, these ids leave slots 11
  // to 29 empty.
  if (id >= 139 && id <= 157) return nullptr;
  if (!g_cursorResourcesRead) ReadCursorResources();
  auto it = g_cursorResources.find(id);
  if (it == g_cursorResources.end()) return nullptr;
  const CursorImage& image = it->second;
  sys::Pixels pixels;
  pixels.data = const_cast<u16*>(image.pixels.data());
  pixels.width = image.width;
  pixels.height = image.height;
  // The pitch is in bytes, two per pixel: a row 32 wide takes 64.
  pixels.pitch = image.width * 2;
  const std::string name = std::to_string(id);
  return sys::create_cursor(pixels, kCursorSeeThrough, image.hotX, image.hotY, name.c_str());
}

sys::Cursor qdSetCursor(sys::Cursor cursor) {
  sys::Cursor before = sys::set_cursor(cursor);
  // Only a null g_systemCursor is filled, so later calls, whose previous cursor is one of the
  // game's, do not overwrite it.
  if (!g_systemCursor) g_systemCursor = before;
  g_gameCursor = cursor;
  return before;
}

void qdDisposeCursor(sys::Cursor) {}

void App_LoadCursors() {
  // Each start reads the installation's resources afresh.
  g_cursorResourcesRead = false;
  for (i32 i = 0; i < kCursorSlots; ++i)
    g_cursors[i] = qdLoadCursor(kCursorResourceBase + static_cast<u32>(i));
  qdSetCursor(g_cursors[0]);
  g_cursorIndex = 0;
  g_cursorsMarker = kCursorsLoaded;
}

void App_SelectCursor(i32 slot) {
  // An empty slot is ignored, so the present cursor stays and g_cursorIndex keeps naming the slot
  // last selected.
  if (slot < 0 || slot >= kCursorSlots || slot == g_cursorIndex || !g_cursors[slot]) return;
  qdSetCursor(g_cursors[slot]);
  g_cursorIndex = slot;
}

void App_FreeCursors() {
  if (g_cursorsMarker != kCursorsLoaded) return;
  constexpr i32 kFinalSlot = 9;
  // Moves to slot 9, if it is filled, before the slots are passed to qdDisposeCursor.
  if (g_cursorIndex != kFinalSlot && g_cursors[kFinalSlot]) {
    qdSetCursor(g_cursors[kFinalSlot]);
    g_cursorIndex = kFinalSlot;
  }
  for (sys::Cursor cursor : g_cursors) qdDisposeCursor(cursor);
}

void qdShowGameCursor() {
  if (!g_gameCursor) return;
  sys::Cursor before = sys::set_cursor(g_gameCursor);
  if (!g_systemCursor) g_systemCursor = before;
  g_gameCursorShown = true;
}

// g_gameCursor is left alone, so qdShowGameCursor can bring the game's cursor back.
void qdRestoreSystemCursor() { sys::set_cursor(g_systemCursor); }

void qdShowCursorState(bool show) {
  if (!show) {
    sys::set_cursor(g_systemCursor);
    return;
  }
  // The first show needs only a game cursor. After that the flag is used up, and another show has
  // no effect until qdShowGameCursor sets it again.
  if (g_gameCursorShown || (!g_cursorStateOnce && g_gameCursor)) {
    qdShowCursor();
    sys::set_cursor(g_gameCursor);
    g_gameCursorShown = false;
    g_cursorStateOnce = true;
  }
}

sys::Cursor qdGetCursor() { return g_gameCursor; }

// Takes effect at the next qdShowGameCursor, or at a qdShowCursorState that passes its test.
void qdSetCursorValue(sys::Cursor cursor) { g_gameCursor = cursor; }

void qdShowCursor() { sys::show_cursor(true); }
