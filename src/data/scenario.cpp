// BattleScenario in memory: its defaults, texts, settings, supports, victory locations,
// control cells, named points, map and rosters.
#include "data/scenario.h"

#include <algorithm>
#include <cctype>
#include <cstring>

// Holds a scenario in memory between loading, editing and saving. Setters ignore a side or index
// out of range, and getters answer it with an empty or neutral value. The object owns its control
// cells, a linked list with one node per place, and its roster set, into which other sets are
// copied. Victory locations and named points sit in fixed arrays, with a count of the entries in
// use. The arrays are stored whole, so unused entries are kept in a defined state.
BattleScenario* g_battleScenario = nullptr;

namespace {

enum SupportKind { kOnCall = 0, kMortar = 1, kPlane = 2, kCas = 3 };

template <size_t N>
void CopyText(char (&field)[N], const char* text) {
  // Clearing the whole field leaves nothing of a longer old text behind the new one, and keeps the
  // last byte zero as terminator. A null text simply empties the field.
  std::memset(field, 0, N);
  if (text) Str_CopyN(field, text, N - 1);
}

// Equal without regard to case, over at most n characters.
bool SameName(const char* a, const char* b, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    // tolower is undefined for negative values other than EOF, so characters above 127 have to go
    // through unsigned char.
    const int ca = std::tolower(static_cast<unsigned char>(a[i]));
    const int cb = std::tolower(static_cast<unsigned char>(b[i]));
    if (ca != cb) return false;
    // The characters are equal at this point, so a zero means that both names end here. Without a
    // zero, the comparison stops after n characters.
    if (ca == 0) return true;
  }
  return true;
}

bool IsSide(i32 side) { return side == 0 || side == 1; }

// (-1, -1) cannot be mistaken for a point that was set, because SetNamedPoint raises negative
// coordinates to 0.
ScenarioPoint NoPoint() {
  ScenarioPoint p{};
  p.x = -1;
  p.y = -1;
  return p;
}

}  // namespace

BattleScenario::BattleScenario() {
  std::memset(texts_, 0, sizeof texts_);
  std::memset(&head_, 0, sizeof head_);
  head_.kind = 1;
  head_.version = kScenarioVersion;
  std::memset(victory_, 0, sizeof victory_);
  victoryCount_ = 0;
  cells_ = nullptr;
  std::memset(supports_, 0, sizeof supports_);
  timeLimit_ = 18000;
  setupTime_ = 6000;
  startMode_ = 1;
  mode_ = 2;
  flagsByte_ = 0;
  onCallFlag_[0] = onCallFlag_[1] = 0;
  std::memset(mapName_, 0, sizeof mapName_);
  sideTextFlag_[0] = sideTextFlag_[1] = 0;
  std::memset(sidePath_, 0, sizeof sidePath_);
  rosters_ = new RosterSet;
  // Zeroed points would look like real ones at (0, 0), so they get the empty value instead.
  for (ScenarioPoint& p : points_) p = NoPoint();
  pointCount_ = 0;
  extraWord_ = 0;
}

BattleScenario::~BattleScenario() {
  FreeControlCells();
  delete rosters_;
}

void BattleScenario::SetHead(const EngagementHead& head) {
  head_ = head;
  // The head may come from stored bytes that fill the field completely, so the last character is
  // given up for the terminator.
  head_.name[sizeof head_.name - 1] = '\0';
  head_.description[sizeof head_.description - 1] = '\0';
}

// ---------------------------------------------------------------------------
// Texts

void BattleScenario::SetText(i32 side, i32 paragraph, const char* text) {
  if (!IsSide(side) || paragraph < 0 || paragraph >= kScenarioParagraphs) return;
  // The paragraph is the first index and the side the second, the reverse of the parameter order.
  CopyText(texts_[paragraph][side], text);
}

const char* BattleScenario::GetText(i32 side, i32 paragraph) const {
  if (!IsSide(side) || paragraph < 0 || paragraph >= kScenarioParagraphs) return "";
  return texts_[paragraph][side];
}

void BattleScenario::ClearSideTexts(i32 side) {
  if (!IsSide(side)) return;
  for (auto& paragraph : texts_) std::memset(paragraph[side], 0, sizeof paragraph[side]);
}

bool BattleScenario::SideHasTexts(i32 side) const {
  if (!IsSide(side)) return false;
  for (const auto& paragraph : texts_)
    if (paragraph[side][0]) return true;
  return false;
}

bool BattleScenario::AnySideTextFlag() const { return sideTextFlag_[0] || sideTextFlag_[1]; }

u8 BattleScenario::GetSideTextFlag(i32 side) const { return IsSide(side) ? sideTextFlag_[side] : 0; }

void BattleScenario::SetSideTextFlag(i32 side, u8 value) {
  if (IsSide(side)) sideTextFlag_[side] = value;
}

// ---------------------------------------------------------------------------
// Settings and supports

void BattleScenario::SetSidePath(i32 side, const char* path) {
  if (IsSide(side)) CopyText(sidePath_[side], path);
}

const char* BattleScenario::GetSidePath(i32 side) const { return IsSide(side) ? sidePath_[side] : ""; }

void BattleScenario::SetOnCallFlag(i32 side, u8 value) {
  if (IsSide(side)) onCallFlag_[side] = value;
}

u8 BattleScenario::GetOnCallFlag(i32 side) const { return IsSide(side) ? onCallFlag_[side] : 0; }

// Makes a setter and a getter for each support kind, which differ only in the row of supports_
// they use. For a bad side the setter does nothing and the getter gives three zeros. The getter
// writes through all three pointers, so none may be null.
#define SCENARIO_SUPPORT(Name, kind)                                                        \
  void BattleScenario::Set##Name##Support(u32 count, u32 second, u32 minutes, i32 side) { \
    if (IsSide(side)) supports_[kind][side] = {count, second, minutes};                    \
  }                                                                                        \
  void BattleScenario::Get##Name##Support(u32* count, u32* second, u32* minutes, i32 side) \
      const {                                                                              \
    const ScenarioSupport s = IsSide(side) ? supports_[kind][side] : ScenarioSupport{};    \
    *count = s.count;                                                                      \
    *second = s.second;                                                                    \
    *minutes = s.minutes;                                                                  \
  }
SCENARIO_SUPPORT(OnCall, kOnCall)
SCENARIO_SUPPORT(Mortar, kMortar)
SCENARIO_SUPPORT(Plane, kPlane)
SCENARIO_SUPPORT(Cas, kCas)
#undef SCENARIO_SUPPORT

// ---------------------------------------------------------------------------
// Victory locations

void BattleScenario::ClearVictoryLocations() {
  // Only the value is reset, since a value above 0 is what marks a record as used when a file is
  // read. Position and name stay until the record is overwritten.
  for (VictoryLocation& v : victory_) v.value = 0;
  victoryCount_ = 0;
}

void BattleScenario::AddVictoryLocation(const VictoryLocation& location) {
  // Once the array is full, further locations are dropped without notice.
  if (victoryCount_ >= kVictoryLocations) return;
  victory_[victoryCount_] = location;
  victory_[victoryCount_].name[sizeof location.name - 1] = '\0';
  ++victoryCount_;
}

i32 BattleScenario::GetVictoryLocations(VictoryLocation* out, i32 max) const {
  // With 3 locations stored, a max of 10 gives 3, a max of 2 gives 2, and a negative max gives 0.
  const i32 n = std::clamp(std::min(max, victoryCount_), 0, kVictoryLocations);
  for (i32 i = 0; i < n; ++i) out[i] = victory_[i];
  return n;
}

const VictoryLocation* BattleScenario::VictoryRecord(i32 i) const {
  // The limit is the size of the array and not victoryCount_, so unused records can be reached as
  // well.
  return i >= 0 && i < kVictoryLocations ? &victory_[i] : nullptr;
}

// ---------------------------------------------------------------------------
// Control cells

void BattleScenario::SetControlCell(u8 code, u32 x, u32 y) {
  // link addresses the pointer that leads to the current node. When the loop runs out, it
  // addresses the null at the end, so appending works the same for an empty list.
  ControlCell** link = &cells_;
  for (; *link; link = &(*link)->next) {
    // A place already in the list just gets the new code. This keeps one cell per place, on which
    // FindControlCell and RemoveControlCell rely when they stop at the first match.
    if ((*link)->x == x && (*link)->y == y) {
      (*link)->code = code;
      return;
    }
  }
  *link = new ControlCell{code, x, y, nullptr};
}

ControlCell* BattleScenario::FindControlCell(u32 x, u32 y) const {
  for (ControlCell* c = cells_; c; c = c->next)
    if (c->x == x && c->y == y) return c;
  return nullptr;
}

bool BattleScenario::HasControlCell(u8 code, u32 x, u32 y) const {
  const ControlCell* c = FindControlCell(x, y);
  return c && c->code == code;
}

void BattleScenario::RemoveControlCell(u32 x, u32 y) {
  // Going through the address of each link lets the first node be unhooked like any other, without
  // a special case for cells_.
  for (ControlCell** link = &cells_; *link; link = &(*link)->next) {
    if ((*link)->x == x && (*link)->y == y) {
      ControlCell* gone = *link;
      *link = gone->next;
      delete gone;
      return;
    }
  }
}

void BattleScenario::FreeControlCells() {
  while (cells_) {
    // The successor must be fetched before the node is deleted. cells_ ends up null, so the list
    // can be filled again.
    ControlCell* next = cells_->next;
    delete cells_;
    cells_ = next;
  }
}

// ---------------------------------------------------------------------------
// Named points

i32 BattleScenario::FindNamedPoint(i32 x, i32 y) const {
  for (i32 i = 0; i < pointCount_ && i < kNamedPoints; ++i)
    if (points_[i].x == x && points_[i].y == y) return i;
  return -1;
}

ScenarioPoint BattleScenario::GetNamedPoint(i32 i) const {
  return i >= 0 && i < pointCount_ && i < kNamedPoints ? points_[i] : NoPoint();
}

ScenarioPoint BattleScenario::GetNamedPointAt(i32 x, i32 y) const {
  // A place without a point gives index -1, which GetNamedPoint turns into the empty point.
  return GetNamedPoint(FindNamedPoint(x, y));
}

i32 BattleScenario::SetNamedPoint(const char* name, i32 x, i32 y) {
  // A name that is too long is refused, not shortened.
  if (!name || std::strlen(name) > kPointNameLength) return -1;
  // Clamping has to come before the search: (-5, 10) is stored as (0, 10), and searching for the
  // raw values would miss that point and add a second one.
  x = std::max(x, 0);
  y = std::max(y, 0);
  i32 i = FindNamedPoint(x, y);
  if (i < 0) {
    // Only a new point needs room. Renaming an existing one works even when the array is full.
    if (pointCount_ >= kNamedPoints) return -1;
    i = pointCount_++;
  }
  points_[i].x = x;
  points_[i].y = y;
  CopyText(points_[i].name, name);
  return i;
}

bool BattleScenario::RemoveNamedPoint(i32 x, i32 y) {
  const i32 i = FindNamedPoint(x, y);
  // A point that is not there counts as removed, so the result is true in both cases.
  if (i < 0) return true;
  // The points behind move down to keep the used part free of gaps: removing index 1 of 4 turns 2
  // and 3 into 1 and 2. Indexes kept from before may now name another point.
  for (i32 k = i; k + 1 < pointCount_; ++k) points_[k] = points_[k + 1];
  --pointCount_;
  points_[pointCount_] = NoPoint();
  return true;
}

// ---------------------------------------------------------------------------
// Map

void BattleScenario::SetMapName(const char* name) { CopyText(mapName_, name); }

void BattleScenario::SetMapByIndex(i32 i) {
  if (i < 0 || i >= kMapListEntries) return;
  // A name in the list may fill its entry without a terminator; the extra zero byte supplies one.
  char name[sizeof g_mapNames[0] + 1] = {};
  std::memcpy(name, g_mapNames[i], sizeof g_mapNames[i]);
  SetMapName(name);
}

i32 BattleScenario::FindMapIndex() const {
  if (!mapName_[0]) return -1;
  // The first empty name ends the list, so entries after it are not searched.
  for (i32 i = 0; i < kMapListEntries && g_mapNames[i][0]; ++i)
    if (SameName(g_mapNames[i], mapName_, sizeof g_mapNames[i])) return i;
  return -1;
}

// The built-in list of the oldest files is not known: every index names no map.
void BattleScenario::SetBuiltInMap(u32) { SetMapName(""); }

// ---------------------------------------------------------------------------
// Rosters

void BattleScenario::SetRosterSet(const RosterSet& other) { SetRosterSet(other, other.count()); }

void BattleScenario::SetRosterSet(const RosterSet& other, i32 count) {
  rosters_->CopyWithCount(other, count);
}
