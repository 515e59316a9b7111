// The runner's standing orders: each team moves to the nearest victory location its side
// does not hold, or defends where it stands when there is none. They go out as command
// records, so they are recorded and a replay repeats them; the strategic layer turns the
// move's arrival into a defend goal.
#include "tools/standing_orders.h"

#include "ai/ai.h"

#include "data/data.h"
#include "front/front.h"

#include <vector>

namespace {

constexpr u16 kNoMember = 0xFFFF;
constexpr u8 kHolderOfNobody = 10;
constexpr i16 kNormalPace = 1;

enum class Stage : u8 { None, Moving, Defending };
using Standing = Stage;

// Per player, per team slot; made afresh for another battle.
struct Book {
  std::vector<Standing> teams[kMaxPlayers];
  const Team* tables[kMaxPlayers] = {};
  const Battle* battle = nullptr;
} g_book;

void Forget() {
  for (auto& t : g_book.teams) t.clear();
  for (auto& t : g_book.tables) t = nullptr;
  g_book.battle = nullptr;
}

// Another Battle or another battle's team tables start the book again.
void Refresh() {
  if (g_book.battle != g_battle) Forget();
  g_book.battle = g_battle;
  for (i32 p = 0; p < kMaxPlayers; ++p) {
    const i32 count = g_teams[p] && g_teamCount[p] > 0 ? g_teamCount[p] : 0;
    if (g_book.tables[p] != g_teams[p]) {
      g_book.teams[p].clear();
      g_book.tables[p] = g_teams[p];
    }
    if (static_cast<i32>(g_book.teams[p].size()) < count)
      g_book.teams[p].resize(static_cast<size_t>(count));
  }
}

Standing* Entry(const Team& team) {
  if (team.player >= kMaxPlayers || team.index < 0) return nullptr;
  auto& teams = g_book.teams[team.player];
  if (static_cast<size_t>(team.index) >= teams.size()) return nullptr;
  return &teams[static_cast<size_t>(team.index)];
}

bool OnMap(const Team& team) {
  return g_mapWidth > 0 && g_mapHeight > 0 &&
         team.tile < static_cast<u32>(g_mapWidth) * static_cast<u32>(g_mapHeight);
}

// A team that can take an order: in the battle, with members, in action, on the map.
bool Orderable(const Team& team) {
  return team.teamType != -1 && team.members[0] != kNoMember &&
         (team.status == 0 || team.status == 6) && OnMap(team);
}

struct Place {
  i32 location = -1;  // -1 none
  i32 column = 0;     // MTile column and row
  i32 row = 0;
  i32 tile = -1;
};

// The nearest victory location the side does not hold, measured to its MTile's centre
// tile; on equal distances the lower index.
Place NearestUnheld(const Team& team, u8 side) {
  Place best;
  if (!g_battle) return best;
  const i32 columns = g_mapWidth / 3;
  const i32 rows = g_mapHeight / 3;
  i32 nearest = 0;
  for (i32 i = 0; i < kVictoryLocations; ++i) {
    const VictoryLocation& v = g_battle->mapBlock.locations[i];
    if (v.value <= 0 || v.x < 0 || v.x >= columns || v.y < 0 || v.y >= rows) continue;
    const u8 holder = g_battle->holderCodes ? g_battle->holderCodes[i] : kHolderOfNobody;
    if (holder == side) continue;
    const i32 tile = Map_MTileCellToTile(v.x, v.y, -1);
    const i32 d = Map_PositionDistance(static_cast<i32>(team.tile),
                                       static_cast<i8>(team.subElement), tile, 5, 0);
    if (best.location >= 0 && d >= nearest) continue;
    best = {i, v.x, v.y, tile};
    nearest = d;
  }
  return best;
}

// The team defends where it stands now.
void DefendHere(Team& team) {
  CommandRecord* record = Cmd_NewRecord();
  if (!record) return;
  Cmd_SetTeam(record, &team);
  record->orderType = 5;   // Defend
  record->orderKind = 11;  // defend
  record->facingDirection = static_cast<u8>(team.facing & 7);
  record->facingStep = static_cast<u16>(team.facing & 7);
  record->destinationX = static_cast<i32>(team.tile % static_cast<u32>(g_mapWidth)) * 40 +
                         (team.subElement % 4) * 10 + 5;
  record->destinationY = static_cast<i32>(team.tile / static_cast<u32>(g_mapWidth)) * 40 +
                         (team.subElement / 4) * 10 + 5;
  Cmd_Issue(record);
}

void MoveTo(Team& team, const Place& place) {
  CommandRecord* record = Cmd_NewRecord();
  if (!record) return;
  Cmd_SetTeam(record, &team);
  record->orderType = 0;  // Move
  record->orderKind = 2;  // move
  record->pace = static_cast<u32>(kNormalPace);
  record->regionColumn = static_cast<u32>(place.column);
  record->regionRow = static_cast<u32>(place.row);
  record->regionSub = 255;  // the centre tile
  record->subCell = 5;
  record->destinationX = (place.column * 3 + 1) * 40 + 15;
  record->destinationY = (place.row * 3 + 1) * 40 + 15;
  Cmd_Issue(record);
}

void Give(u8 side) {
  Refresh();
  for (i32 p = 0; p < g_numSides && p < kMaxPlayers; ++p) {
    if (!g_teams[p]) continue;
    for (i32 t = 0; t < g_teamCount[p]; ++t) {
      Team& team = g_teams[p][t];
      if (team.side != side || !Orderable(team)) continue;
      Standing* standing = Entry(team);
      if (!standing || *standing != Stage::None) continue;
      const Place place = NearestUnheld(team, side);
      if (place.location >= 0) {
        *standing = Stage::Moving;
        MoveTo(team, place);
      } else {
        *standing = Stage::Defending;
        DefendHere(team);
      }
    }
  }
}

}  // namespace

void Runner_IssueStandingOrders(u8 side) { Give(side); }

void Runner_ResetStandingOrders() { Forget(); }
