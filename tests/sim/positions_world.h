// The team world with what the target and position queries read besides: element types
// (0 open ground, 1 a building element of level 1 with a roof, 2 ground no soldier can
// stand on), the tile rings, the scan-arc masks, and contact tables that the tests fill.
#pragma once

#include "ai/ai.h"
#include "sim/team_fixture.h"

#include <algorithm>
#include <array>
#include <vector>

namespace positions_test {

using team_test::TeamWorld;
using team_test::TileAt;

inline constexpr i16 kGround = 0;
inline constexpr i16 kBuilding = 1;
inline constexpr i16 kNoStanding = 2;

// A long rifle: one bracket of effect 100 out to 1600, loaded.
inline WeaponType LongRifle() {
  WeaponType w{};
  w.weaponClass = 1;
  w.burst = 1;
  w.roundsPerUnit = 10;
  w.fireTime = 10;
  w.loadTime = 20;
  for (i32& k : w.ammoKind) k = -1;
  w.ammoKind[0] = 0;
  w.baseValue[0] = 400;
  const i16 ends[4] = {400, 800, 1200, 1600};
  for (i32 b = 0; b < 4; ++b) {
    w.bracketEnd[b][0] = ends[b];
    w.bracketValue[b][0] = 100;
  }
  return w;
}

// The tile rings as the map loader builds them: ring r walks the square at distance r
// clockwise from due north; and the neighbours of each element within its tile.
inline void BuildRings() {
  g_tileRings[0] = TileRing{};
  g_tileRings[0].count = 1;
  for (i32 r = 1; r <= 3; ++r) {
    TileRing& ring = g_tileRings[r];
    ring = TileRing{};
    i32 x = 0, y = -r, n = 0;
    auto put = [&] { ring.offsets[n][0] = x, ring.offsets[n][1] = y, ++n; };
    for (; x < r; ++x) put();
    for (; y < r; ++y) put();
    for (; x > -r; --x) put();
    for (; y > -r; --y) put();
    for (; x < 0; ++x) put();
    ring.count = n;
  }
  for (i32 e = 0; e < 16; ++e) {
    u16 mask = 0;
    for (i32 dy = -1; dy <= 1; ++dy)
      for (i32 dx = -1; dx <= 1; ++dx) {
        const i32 c = e % 4 + dx, r = e / 4 + dy;
        if ((dx || dy) && c >= 0 && c < 4 && r >= 0 && r < 4) mask |= static_cast<u16>(1u << (r * 4 + c));
      }
    g_elementNeighbourMask[e] = mask;
  }
}

class PositionsWorld : public TeamWorld {
 protected:
  void SetUp() override {
    TeamWorld::SetUp();
    std::copy(std::begin(g_tileRings), std::end(g_tileRings), savedRings_);
    std::copy(std::begin(g_elementNeighbourMask), std::end(g_elementNeighbourMask), savedNeighbours_);
    std::copy(std::begin(g_scanArcMasks), std::end(g_scanArcMasks), savedArcs_);
    BuildRings();
    const u8 arcs[6] = {0, 0x01, 0x83, 0xC7, 0xEF, 0xFF};
    std::copy(std::begin(arcs), std::end(arcs), g_scanArcMasks);
    elements_.assign(3, ElementType{});
    for (ElementType& e : elements_)
      for (i32& m : e.soldierMove) m = 1;
    elements_[kBuilding].roof = 1;
    elements_[kBuilding].level = 1;
    for (i32& m : elements_[kNoStanding].soldierMove) m = 0;
    savedElements_ = g_elementTypes;
    savedElementCount_ = g_elementTypeCount;
    g_elementTypes = elements_.data();
    g_elementTypeCount = static_cast<i16>(elements_.size());
    savedAllOpen_ = g_regionsAllOpen;
    g_regionsAllOpen = 0;
    SAI_SetBestDirectionAnswer(2);
    SAI_SetRouteAnswer(nullptr);
    weaponTypes_.push_back(LongRifle());
    g_weaponTypes = weaponTypes_.data();
    g_weaponTypeCount = static_cast<i32>(weaponTypes_.size());

    for (i32 p = 0; p < 2; ++p) {
      records_[p].assign(team_test::kTeamSlots, TeamContactRecord{});
      for (i32 t = 0; t < team_test::kTeamSlots; ++t) {
        TeamContactRecord& r = records_[p][t];
        r.nearestTeam = r.nearestInSightTeam = r.nearestKnownTeam = -1;
        r.nearestPlayer = r.nearestInSightPlayer = r.nearestKnownPlayer = 255;
        entries_[p][t].assign(2 * team_test::kTeamSlots, TeamContactEntry{});
        for (i32 q = 0; q < 2; ++q)
          r.entries[q] = entries_[p][t].data() + q * team_test::kTeamSlots;
      }
      g_teamContacts[p] = records_[p].data();
    }
    g_simHooks.clear();
    g_aiHooks.clear();
    Rand_SetSeed(1);
  }

  void TearDown() override {
    // The rings and masks are the map loader's: a later test may read them unbuilt.
    std::copy(std::begin(savedRings_), std::end(savedRings_), g_tileRings);
    std::copy(std::begin(savedNeighbours_), std::end(savedNeighbours_), g_elementNeighbourMask);
    std::copy(std::begin(savedArcs_), std::end(savedArcs_), g_scanArcMasks);
    g_elementTypes = savedElements_;
    g_elementTypeCount = savedElementCount_;
    g_regionsAllOpen = savedAllOpen_;
    SAI_SetBestDirectionAnswer(-128);
    SAI_SetRouteAnswer(nullptr);
    g_simHooks.clear();
    g_aiHooks.clear();
    TeamWorld::TearDown();
  }

  // What team `team` of player `player` knows of team t of player q.
  TeamContactEntry& Entry(const Team& team, i32 q, i32 t) {
    return g_teamContacts[team.player][team.index].entries[q][t];
  }

  // An able member with the loaded long rifle at element (x, y).
  Soldier& Rifleman(Team& team, i32 slot, i32 index, i32 x, i32 y) {
    Soldier& s = AddMember(team, slot, index, x, y);
    WeaponItem& item = Give(s, 0, static_cast<u32>(weaponTypes_.size() - 1));
    item.loadedAmmo = 0;
    item.roundsLoaded = 5;
    return s;
  }

  void SetElement(u32 tile, u8 sub, i16 type) { TileNo(tile).elementIds[sub] = type; }

  std::vector<ElementType> elements_;

 private:
  TileRing savedRings_[4] = {};
  u16 savedNeighbours_[16] = {};
  u8 savedArcs_[6] = {};
  std::array<std::vector<TeamContactRecord>, 2> records_;
  std::array<std::array<std::vector<TeamContactEntry>, team_test::kTeamSlots>, 2> entries_;
  ElementType* savedElements_ = nullptr;
  i16 savedElementCount_ = 0;
  u8 savedAllOpen_ = 0;
};

}  // namespace positions_test
