// A team's fire level on no particular target, asked for many tiles at once, on the
// sample meeting engagement: each tile's level must be what the plain way gives (every
// member soldier, every weapon and round asked again at that tile's range).
#include "sim/meeting_battle.h"
#include "sim/meeting_place.h"

#include "core/int_helpers.h"
#include "sim/soldiers.h"
#include "sim/team_access.h"
#include "sim/teams.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

using meeting_test::Meeting;

// The plain way: per soldier the best of its supplied weapons and rounds that reach.
i32 PlainBest(Soldier* s, i32 range, i32 kind) {
  i32 best = 0;
  for (i32 slot = 0; slot < 4; ++slot) {
    const WeaponItem* item = team_access::ItemInSlot(*s, slot);
    const WeaponType* type = team_access::WeaponTypeOf(item);
    if (!type || (item->flags & 4)) continue;
    for (i32 a = 0; a < 5; ++a) {
      if (!team_access::Supplied(*s, slot, *item, a) || !Weap_CanReach(*type, -1, a, range))
        continue;
      best = std::max(best, s->attrE * Weap_EffectAtRange(*type, range, kind, a) / 340);
    }
  }
  if (s->moraleState < 4) return 0;
  return best / std::max<i32>(1, s->suppression);
}

u32 PlainLevel(Team* firer, i32 firerTile, i32 kind, i32 targetTile) {
  const i32 range = Map_PositionDistance(firerTile, 5, targetTile, 5, 1);
  i32 sum = 0;
  u8 cursor = 0;
  while (Soldier* s = TAI_NextTeamMember(firer, &cursor)) sum += PlainBest(s, range, kind);
  return INT_TraitToLevel(sum);
}

class FirepowerLevels : public Meeting {
 protected:
  // The engagement's map, the units placed where the start placement would put them.
  void LoadMapAndPlace() {
    ASSERT_NO_FATAL_FAILURE(LoadMap());
    ASSERT_GE(g_mapTileCount, 60 * 40);
    meeting_test::PlaceSides();
  }
};

TEST_F(FirepowerLevels, EachTilesLevelIsThePlainOneForEveryTeamOfTheMeeting) {
  ASSERT_NO_FATAL_FAILURE(LoadMapAndPlace());
  // Soldiers the rules weigh differently: shaken, one whose first weapon is put away, and
  // suppressed by differing amounts; all thirty times as able as they are, so that the
  // teams' levels spread over 0..127 with the range rather than staying at the lowest few.
  i32 changed = 0;
  for (i32 p = 0; p < 2; ++p)
    for (i32 i = 0; i < g_teamCount[p]; ++i) {
      u8 cursor = 0;
      i32 k = 0;
      while (Soldier* m = TAI_NextTeamMember(&g_teams[p][i], &cursor)) {
        m->attrE = static_cast<decltype(m->attrE)>(m->attrE * 30);
        m->suppression = static_cast<decltype(m->suppression)>(1 + (13 * (i + k++)) % 4);
      }
      cursor = 0;
      Soldier* s = TAI_NextTeamMember(&g_teams[p][i], &cursor);
      if (!s) continue;
      switch (changed++ % 4) {
        case 0: s->suppression = 1; break;
        case 1: s->moraleState = 2; break;
        case 2:
          if (WeaponItem* item = team_access::ItemInSlot(*s, 0)) item->flags |= 4;
          break;
        default: break;
      }
    }
  std::vector<i32> tiles;
  for (i32 t = 0; t < g_mapTileCount; t += 7) tiles.push_back(t);
  tiles.push_back(-1);  // off the map: range 0
  i32 teams = 0;
  std::set<u32> seen;
  i32 between = 0;  // levels neither 0 nor 127: where the range decides
  for (i32 p = 0; p < 2; ++p)
    for (i32 i = 0; i < g_teamCount[p]; ++i) {
      Team* team = &g_teams[p][i];
      u8 cursor = 0;
      if (!TAI_NextTeamMember(team, &cursor)) continue;
      ++teams;
      const i32 from = static_cast<i32>(team->tile);
      for (const u8 targetClass : {u8{1}, u8{12}}) {
        SCOPED_TRACE("player " + std::to_string(p) + " team " + std::to_string(i) + " class " +
                     std::to_string(targetClass));
        std::vector<u32> levels(tiles.size(), 999u);
        INT_FirepowerLevelsAt(team, 1, from, targetClass, tiles.data(),
                              static_cast<i32>(tiles.size()), levels.data());
        std::vector<u32> plain;
        for (const i32 t : tiles) plain.push_back(PlainLevel(team, from, targetClass == 12, t));
        ASSERT_EQ(levels, plain);
        seen.insert(levels.begin(), levels.end());
        between += static_cast<i32>(
            std::count_if(levels.begin(), levels.end(), [](u32 v) { return v > 0 && v < 127; }));
        for (size_t k = 0; k < tiles.size(); k += 97)
          EXPECT_EQ(INT_FirepowerLevelAt(team, 1, from, nullptr, targetClass, tiles[k]), plain[k]);
      }
    }
  EXPECT_GE(teams, 10);
  // Levels that vary with the range, not one value for all.
  EXPECT_GE(between, 500) << between;  // of 22 x 773 tiles
  EXPECT_GE(seen.size(), 4u);
}

// Without a firer team the level is the target tile's own, tile by tile.
TEST_F(FirepowerLevels, WithoutAFirerEachTileIsAskedAlone) {
  ASSERT_NO_FATAL_FAILURE(LoadMapAndPlace());
  std::vector<i32> tiles;
  for (i32 t = 3; t < g_mapTileCount; t += 131) tiles.push_back(t);
  for (const u8 firerClass : {u8{1}, u8{12}}) {
    std::vector<u32> levels(tiles.size(), 999u);
    INT_FirepowerLevelsAt(nullptr, firerClass, 200, 1, tiles.data(),
                          static_cast<i32>(tiles.size()), levels.data());
    for (size_t k = 0; k < tiles.size(); ++k)
      EXPECT_EQ(levels[k], INT_FirepowerLevelAt(nullptr, firerClass, 200, nullptr, 1, tiles[k]));
  }
}

}  // namespace
