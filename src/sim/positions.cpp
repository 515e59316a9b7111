// Where a team or a soldier goes: the team's target, cover and retreat, a route through
// the strategic route search, and the best place around a centre.
#include "sim/positions.h"
#include "sim/team_access.h"

#include "ai/ai.h"
#include "app/app.h"
#include "battle/battle.h"
#include "front/front.h"
#include "platform/platform.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

using namespace team_access;

namespace {

constexpr i32 kNoTile = -1;

i32 Column(u32 tile) { return static_cast<i32>(tile) % g_mapWidth; }
i32 Row(u32 tile) { return static_cast<i32>(tile) / g_mapWidth; }

// The tile at the offset from the tile; -1 off the map.
i32 OffsetTile(u32 tile, i32 dx, i32 dy) {
  const i32 x = Column(tile) + dx;
  const i32 y = Row(tile) + dy;
  if (x < 0 || y < 0 || x >= g_mapWidth || y >= g_mapHeight) return kNoTile;
  return y * g_mapWidth + x;
}

u8 ElementFlags(u32 tile, u8 sub) {
  const ElementType* e = ElementAt(tile, sub);
  return e ? e->flags : 0;
}

bool TileBurns(u32 tile) { return (g_mapTiles[tile].fire & 16) != 0; }

i32 VehicleSize(const Vehicle* vehicle) {
  const VehicleType* type = vehicle ? VehicleTypeOf(*vehicle) : nullptr;
  return type ? type->size : 0;
}

Team* TeamOfSoldier(const Soldier& s) {
  return s.team >= 0 ? TeamAt(s.player, s.team) : nullptr;
}

}  // namespace

Team* COM_StoredTargetTeam(const TeamOrder& order) {
  if (order.targetTeam == 0xFFFF || order.targetPlayer >= g_numSides ||
      order.targetPlayer >= kMaxPlayers || order.targetTeam >= g_teamCount[order.targetPlayer])
    return nullptr;
  return TeamAt(order.targetPlayer, order.targetTeam);
}

Team* COM_TeamTargetTeam(Team* team) {
  if (!team) return nullptr;
  const TeamOrder& activity = team->currentActivity;
  Team* stored = COM_StoredTargetTeam(activity);
  if (stored && OnMap(*stored) && IsActive(*stored) && stored->player != team->player)
    return stored;
  if (activity.kind == 19) {
    if (!stored || !OnMap(*stored) || TAI_TeamOutOfAction(stored)) return nullptr;
    return stored;
  }
  if ((activity.kind == 17 || activity.kind == 8) && activity.targetTeam == 0xFFFF)
    return nullptr;
  return COM_ChooseTargetTeam(team, nullptr, 0);
}

u8 COM_RotateDirectionMask(u8 mask, u8 n) {
  const u32 k = n & 7u;
  return static_cast<u8>(((mask << k) | (mask >> ((8 - k) & 7))) & 0xFF);
}

u8 COM_RotateDirectionMaskBack(u8 mask, u8 n) {
  return COM_RotateDirectionMask(mask, static_cast<u8>((8 - (n & 7u)) & 7));
}

i8 COM_TeamKindCategory(i32 kind) {
  switch (kind) {
    case 0: return 17;
    case 1: return 18;
    case 2: return 19;
    case 3: case 7: case 8: return 1;
    case 4: return 0;
    case 5: return 4;
    case 6: return 2;
    case 9: case 10: return 3;
    case 11: return 6;
    case 12: return 7;
    case 13: case 16: case 19: return 14;
    case 14: case 17: case 20: return 15;
    case 15: case 18: case 21: return 16;
    case 22: case 23: case 24: case 25: case 37: case 38: return 8;
    case 26: case 30: case 33: return 11;
    case 27: case 31: case 34: return 12;
    case 28: case 29: case 32: case 35: case 36: return 13;
    default:
      std::snprintf(g_errorText, sizeof g_errorText, "%d team type given.", kind);
      return -1;
  }
}

i32 COM_FindCoverPosition(Team* team, u32 tile, u8 avoidMask, Soldier* soldier) {
  if (!team || !TileOnMap(tile) || g_mapWidth <= 0) return kNoTile;
  const Team* threat = COM_ChooseTargetTeam(team, nullptr, 1);
  const u32 threatTile = threat ? threat->tile : tile;
  const u8 home = team->player < kMaxPlayers ? g_homeEdgeDirection[team->player] : 0;
  const u8 arc = COM_RotateDirectionMask(0x83, home);

  i32 best = static_cast<i32>(tile);
  i32 bestDistance = 0;
  i32 bestValue = g_mapTiles[tile].defence[0];
  if (Kind(*team) == 3 || (soldier && soldier->state == 33)) bestValue = 0;
  const i32 d0 = Map_PositionDistance(static_cast<i32>(tile), 5, static_cast<i32>(threatTile), 5, 0);
  const bool vehicleTeam = IsVehicleTeam(*team);
  const bool breaking = team->runOrder.kind == 3 || team->runOrder.kind == 4;

  for (i32 ring = 1; ring <= 3; ++ring) {
    const TileRing& r = g_tileRings[ring];
    for (i32 k = 0; k < r.count && k < 24; ++k) {
      const i32 t = OffsetTile(tile, r.offsets[k][0], r.offsets[k][1]);
      if (t < 0) continue;
      i32 state = -1;
      const u8 dir = Map_DirectionToPosition(static_cast<i32>(tile), 5, t, 5, &state);
      if (dir > 7 || (avoidMask & (1u << dir)) || !(arc & (1u << dir))) continue;
      if (TileBurns(static_cast<u32>(t))) continue;
      i32 value = vehicleTeam ? 102 : g_mapTiles[t].defence[0];
      i32 d = Map_PositionDistance(t, 5, static_cast<i32>(threatTile), 5, 0);
      const bool breakingAway = breaking && threat && d0 < 15 && d >= 16;
      if (TAI_TeamCanLeaveMap(team, static_cast<u32>(t))) {
        d *= 4;
        value = 2000;
      } else if (breakingAway ||
                 (d >= d0 && d + std::max(value, 2 * value) > bestDistance + bestValue)) {
        // Only a tile that may win is traced: the sight line can at most double its value.
        u32 h = 0, ht = 0, rt = 0;
        u8 he = 0, re = 0;
        const u8 there = Map_TraceTerrainLine(static_cast<u32>(t), 5, 1, 0, 0, threatTile, 5, 1,
                                              0, 0, &h, &ht, &he, &rt, &re, nullptr);
        const u8 back = there ? Map_TraceTerrainLine(threatTile, 5, 1, 0, 0, static_cast<u32>(t),
                                                     5, 1, 0, 0, &h, &ht, &he, &rt, &re, nullptr)
                              : 0;
        if (!there || back != there) value *= 2;
      }
      if ((d + value > bestDistance + bestValue && d >= d0) ||
          (breaking && threat && d0 < 15 && d >= 16)) {
        best = t;
        bestDistance = d;
        bestValue = value;
      }
    }
  }
  return best;
}

u32 COM_RetreatPosition(Team* team) {
  if (!team || !TileOnMap(team->tile)) return team ? team->tile : 0;
  const MTile* own = MTileOf(team->tile);
  const i32 region = own ? static_cast<i32>(own - g_mTiles) : -1;
  const u8 home = team->player < kMaxPlayers ? g_homeEdgeDirection[team->player] : 0;
  const i32 next = region >= 0 ? Map_StepMTile(home, region) : -1;
  u32 centre = team->tile;
  const bool fleeing = team->currentActivity.kind == 3 || team->currentActivity.kind == 4;
  const i32 threat = own && team->player < kMaxPlayers ? own->threat[team->player] : 0;
  if (next >= 0 && !(fleeing && threat >= 150)) {
    const i32 mw = g_mapWidth / 3;
    centre = static_cast<u32>(Map_MTileCellToTile(next % mw, next / mw, -1));
  }
  const i32 cover = COM_FindCoverPosition(team, centre, team->avoidMask, nullptr);
  return cover < 0 ? centre : static_cast<u32>(cover);
}

void COM_PlanTeamRoute(Team* team, u32 targetTile) {
  if (!team) return;
  const TeamType* type = TypeOf(*team);
  const u8 mover = Kind(*team) == 3 ? 1 : static_cast<u8>(type ? type->teamClass : 0);
  const i32 column = g_mapWidth > 0 ? static_cast<i32>(targetTile) % g_mapWidth : 0;
  i32 weight = 2;
  u8 fallbackSub = team->subElement;
  if (column == 0) {
    weight = team->side == 1 ? 3 : 0;
    fallbackSub = 4;
  } else if (column == g_mapWidth - 1) {
    weight = team->player == 1 ? 0 : 3;
    fallbackSub = 7;
  }
  AiLocation from;
  AiLocation to;
  Ai_LocationInitTileIndex(&from, static_cast<i32>(team->tile), 5, nullptr);
  Ai_LocationInitTileIndex(&to, static_cast<i32>(targetTile), 5, nullptr);
  AiLocation* found = SAI_FindRoute(&from, &to, static_cast<i8>(team->player), mover, weight);

  team->routeIndex = 0;
  for (Waypoint& w : team->route) w.tile = 0xFFFFFFFFu;
  i32 n = 0;
  if (found) {
    for (AiLocation* at = found; at && n < kTeamRouteWaypoints; at = at->next, ++n) {
      team->route[n].tile = static_cast<u32>(at->tileIndex);
      team->route[n].subElement = at->tilePos > 15 ? team->subElement : at->tilePos;
      team->route[n].flag = 0;
    }
    team->routeCount = static_cast<i16>(n > 0 ? n - 1 : 0);
    Ai_LocationFreeChain(found);
    delete found;
  } else {
    team->route[0] = {team->tile, team->subElement, 0};
    team->route[1] = {targetTile, fallbackSub, 0};
    team->routeCount = 1;
  }
  u8 cursor = 0;
  while (Soldier* s = TAI_NextTeamMember(team, &cursor))
    s->waypointIndex = team->routeCount == 0 ? 0 : 1;
  Ai_LocationFreeChain(&from);
  Ai_LocationFreeChain(&to);
}

namespace {

bool SoldierMayStand(u32 fromTile, u8 fromSub, u32 tile, u8 sub, i8 stance) {
  if (Map_IsPositionFree(static_cast<i32>(tile), static_cast<i8>(sub), static_cast<i32>(fromTile),
                         static_cast<i8>(fromSub), 0) != 0)
    return false;
  const ElementType* element = ElementAt(tile, sub);
  return element && element->soldierMove[stance >= 0 && stance < 3 ? stance : 0] != 0;
}

}  // namespace

namespace {

// Whether every element of the tile answers for itself, whoever stands there (no
// fortification answers for the side present), kept while the terrain is held.
class PlainTiles {
 public:
  static bool Within(i32 tile, i32 reach) {
    if (!Ready()) return false;
    for (i32 dy = -reach; dy <= reach; ++dy)
      for (i32 dx = -reach; dx <= reach; ++dx) {
        const i32 t = OffsetTile(static_cast<u32>(tile), dx, dy);
        if (t >= 0 && !Plain(t)) return false;
      }
    return true;
  }

 private:
  static bool Ready() {
    if (!registered_) registered_ = Map_OnTerrainHold(Empty);
    if (!registered_ || !g_elementTypes || !g_mapTiles) return false;
    if (plain_.size() != static_cast<size_t>(g_mapTileCount)) {
      if (!plain_.empty()) return false;  // the map cannot change while held
      plain_.assign(static_cast<size_t>(g_mapTileCount), -1);
    }
    return true;
  }

  static bool Plain(i32 tile) {
    i8& plain = plain_[static_cast<size_t>(tile)];
    if (plain < 0) {
      plain = 1;
      for (const i16 id : g_mapTiles[tile].elementIds)
        if (id < 0 || id >= g_elementTypeCount || (g_elementTypes[id].flags2 & (16 | 32)))
          plain = 0;
    }
    return plain != 0;
  }

  static void Empty() { std::vector<i8>().swap(plain_); }

  static inline bool registered_ = false;
  static inline std::vector<i8> plain_;
};

// A vehicle's cover at a place it was found to fit, toward the eight directions, kept while
// the terrain is held (emptied at both ends of the hold) under what it reads besides the
// terrain: the vehicle's type, hull and speed, whether its crew is a vehicle team and
// the snow gear of the crew's type. The walk reaches two tiles out; within that no element
// may answer for the side present. Not kept when the entry test would be made again (a
// crew facing outside the compass).
class HeldVehicleCovers {
 public:
  struct Covers {
    i32 cover[8];
    i32 protection[8];
    // A vehicle team's footprint value there (its element and those around it, farther
    // along the hull for a longer vehicle), once worked out: the same walk within a tile.
    i32 footprint;
    bool footprintKept;
  };

  static Covers* At(Vehicle* vehicle, const Team* team, u32 tile, u8 sub) {
    if (!Map_TerrainHeld() || (team && team->facing >= 8)) return nullptr;
    if (!registered_) registered_ = Map_OnTerrainHold(Empty);
    if (!registered_ || !PlainTiles::Within(static_cast<i32>(tile), 2)) return nullptr;
    const VehicleType* type = VehicleTypeOf(*vehicle);
    const bool vehicleTeam = team && BScreen_IsVehicleTeam(team);
    const TeamType* teamType = team ? TypeOf(*team) : nullptr;
    const u32 speedClass = vehicle->speed >= 70 ? 2 : vehicle->speed >= 30 ? 1 : 0;
    if (!type) return nullptr;
    u64 key = static_cast<u64>(tile) * 16 + sub;
    key = key * 256 + static_cast<u8>(vehicle->vehicleType);
    key = key * 8 + static_cast<u64>(Map_FacingToDirection(vehicle->hullFacing) & 7);
    key = key * 3 + speedClass;
    key = key * 2 + (vehicleTeam ? 1 : 0);
    key = key * 2 + (teamType && teamType->snowGear ? 1 : 0);
    auto it = covers_.find(key);
    if (it == covers_.end()) {
      if (covers_.size() >= kMostCovers) covers_.clear();
      Covers c{};
      for (u32 i = 0; i < 8; ++i)
        Veh_CoverAtEntered(vehicle, tile, sub, i, team, &c.cover[i], &c.protection[i]);
      it = covers_.emplace(key, c).first;
    }
    return &it->second;
  }

 private:
  static constexpr size_t kMostCovers = size_t{1} << 20;

  static void Empty() { std::unordered_map<u64, Covers>().swap(covers_); }

  static inline bool registered_ = false;
  static inline std::unordered_map<u64, Covers> covers_;
};

// Veh_MayEnter with what only the terrain decides kept while it is held: whether the
// footprint fits with that hull and its entry score, under the vehicle's type, its step
// search flag and whether its crew may go into interiors. Live where another vehicle stands
// within a tile of the place (it may block it), at the crew's goal under a move order (the
// place may be left from there) or where an element within a tile answers for the side
// present. Like the test itself, it lifts the vehicle's own mark and puts it back.
class HeldEntries {
 public:
  static bool MayEnter(Vehicle* vehicle, Team* team, u32 tile, u8 sub, u32 hull, u8* blocked,
                       u16* score) {
    const bool placed = Stands(*vehicle);
    const bool standsThere = placed && vehicle->tile == tile && vehicle->subElement == sub &&
                             static_cast<u32>(Map_FacingToDirection(vehicle->hullFacing)) == hull;
    if (placed && !standsThere && TileOnMap(tile)) ++ownMarkTouches_;
    const Entry* kept = Find(vehicle, team, tile, sub, hull);
    if (!kept) return Veh_MayEnter(vehicle, static_cast<i32>(tile), sub, hull, blocked, score);
    *blocked = 0;
    if (standsThere) return true;
    if (placed) {
      Map_ClearOccupied(static_cast<i32>(vehicle->tile), static_cast<i8>(vehicle->subElement), 3);
      Map_SetOccupied(static_cast<i32>(vehicle->tile), static_cast<i8>(vehicle->subElement), 3,
                      static_cast<u8>(vehicle->side));
    }
    *score = kept->score;
    return kept->fits;
  }

 private:
  struct Entry {
    bool fits;
    u16 score;
  };

  static const Entry* Find(Vehicle* vehicle, Team* team, u32 tile, u8 sub, u32 hull) {
    // At the crew's goal under a move order (11, 14, 18) the place may be left from.
    const u32 order = team ? team->currentActivity.kind : 0;
    if (!Map_TerrainHeld() || hull > 7 ||
        (team && tile == team->goalTile && (order == 11 || order == 14 || order == 18)))
      return nullptr;
    if (!registered_) registered_ = Map_OnTerrainHold(Empty);
    if (!registered_ || !VehicleTypeOf(*vehicle) || !PlainTiles::Within(static_cast<i32>(tile), 1))
      return nullptr;
    if (scoring_ != vehicle) return nullptr;
    for (const u32 at : others_)
      if (std::abs(Column(at) - Column(tile)) <= 1 && std::abs(Row(at) - Row(tile)) <= 1)
        return nullptr;
    const bool interiorBarred = TAI_IsVehicleCrewTeam(team) && team->teamKind != 13 &&
                                team->teamKind != 16 && team->teamKind != 19;
    u64 key = static_cast<u64>(tile) * 16 + sub;
    key = key * 8 + hull;
    key = key * 256 + static_cast<u8>(vehicle->vehicleType);
    key = key * 2 + (vehicle->stepSearchFails != 0 ? 1 : 0);
    key = key * 2 + (TAI_IsVehicleCrewTeam(team) ? 1 : 0);
    key = key * 2 + (interiorBarred ? 1 : 0);
    auto it = entries_.find(key);
    if (it == entries_.end()) {
      if (entries_.size() >= kMostEntries) entries_.clear();
      // The test's own walk, without the vehicles it could meet (there are none near).
      u16 score = 100;
      bool fits = true;
      for (i32 d = -1; d < 8 && fits; ++d) {
        const u32 direction = d < 0 ? 255u : static_cast<u32>(d);
        fits = Veh_CanMoveTo(vehicle, tile, sub, direction, hull, &score) != 0;
      }
      it = entries_.emplace(key, Entry{fits, score}).first;
    }
    return &it->second;
  }

  static constexpr size_t kMostEntries = size_t{1} << 20;

 public:
  // Where the other vehicles stand, looked up once a scoring: none moves during one.
  static void Begin(const Vehicle* vehicle) {
    scoring_ = vehicle;
    others_.clear();
    for (i32 p = 0; p < kMaxPlayers; ++p)
      for (i32 i = 0; g_vehicles[p] && i < g_vehicleCount[p]; ++i) {
        const Vehicle& other = g_vehicles[p][i];
        if (&other != vehicle && other.vehicleType >= 0 && Stands(other))
          others_.push_back(other.tile);
      }
  }
  static void End() { scoring_ = nullptr; }
  // How often an entry test lifted the vehicle's own mark and put it back.
  static u32 OwnMarkTouches() { return ownMarkTouches_; }

 private:
  static void Empty() { std::unordered_map<u64, Entry>().swap(entries_); }

  static inline bool registered_ = false;
  static inline std::unordered_map<u64, Entry> entries_;
  static inline const Vehicle* scoring_ = nullptr;
  static inline std::vector<u32> others_;
  static inline u32 ownMarkTouches_ = 0;  // wraps round: only differences are read
};

// standChecked: the caller found just now that the soldier may stand there. mortar, when
// given, keeps whether the team holds a mortar (-1 not yet asked) for a caller that scores
// many places for one soldier or vehicle: the weapon search is dear.
i32 PlaceCoverScore(Soldier* soldier, Vehicle* vehicle, u32 fromTile, u8 fromSub, u32 tile,
                    u8 sub, u8 maskA, u8 maskB, i16 weight, u8 a, u8 b, u8 c, u8 d, i32 base,
                    i8 stance, u8 wantInterior, bool standChecked, i8* mortar = nullptr) {
  if (!TileOnMap(tile) || (!soldier && !vehicle)) return 0;
  const ElementType* element = ElementAt(tile, sub);
  Team* team = nullptr;
  i32 player = 0;
  u32 setup = 0;
  i32 s1 = 100;
  i32 s2 = 100;
  if (soldier) {
    if (!standChecked && !SoldierMayStand(fromTile, fromSub, tile, sub, stance)) return 0;
    team = TeamOfSoldier(*soldier);
    player = soldier->player;
    // The weapon's set-up time only counts once the battle runs.
    if (!g_battleSettingUp) {
      if (const WeaponItem* item = ItemAt(soldier->weaponSlots[0]))
        if (const WeaponType* wt = WeaponTypeOf(*item)) setup = static_cast<u32>(std::max(wt->setupTime, 0));
      if (team && (team->contactMask || team->givenOrder.kind == 12 || team->givenOrder.kind == 5))
        setup = 0;
    }
  } else {
    team = vehicle->crewTeam >= 0 ? TeamAt(vehicle->player, vehicle->crewTeam) : nullptr;
    player = vehicle->player;
    u8 blocked = 0;
    u16 score1 = 100;
    u16 score2 = 100;
    const u32 hull = static_cast<u32>(Map_FacingToDirection(vehicle->hullFacing));
    if (!HeldEntries::MayEnter(vehicle, team, tile, sub, hull, &blocked, &score1)) return 0;
    const u32 teamFacing = team ? team->facing & 7u : hull;
    if (!HeldEntries::MayEnter(vehicle, team, tile, sub, teamFacing, &blocked, &score2)) return 0;
    s1 = score1;
    s2 = score2;
  }

  const VehicleType* vtype = vehicle ? VehicleTypeOf(*vehicle) : nullptr;
  const bool vehicleTeam = team && IsVehicleTeam(*team);
  HeldVehicleCovers::Covers* kept =
      vehicle && !soldier ? HeldVehicleCovers::At(vehicle, team, tile, sub) : nullptr;
  i32 footprint = 0;
  if (vehicle && vehicleTeam && vtype && element && kept && kept->footprintKept) {
    footprint = kept->footprint;
  } else if (vehicle && vehicleTeam && vtype && element) {
    const i32 mc = std::clamp<i32>(vtype->moveClass, 0, 4);
    const i32 hull = Map_FacingToDirection(vehicle->hullFacing) & 7;
    const i32 back = (hull + 4) & 7;
    footprint = element->vehicleMove[mc];
    for (i32 i = 0; i < 8; ++i) {
      const bool alongHull = i == hull || i == back || ((i - hull) & 7) == 1 ||
                             ((hull - i) & 7) == 1 || ((i - back) & 7) == 1 ||
                             ((back - i) & 7) == 1;
      i32 steps = 1;
      if (alongHull) steps += (vtype->size >= 2 ? 1 : 0) + (vtype->size >= 3 ? 1 : 0);
      i32 t = static_cast<i32>(tile);
      u8 e = sub;
      i32 result = 1;
      for (i32 k = 0; k < steps; ++k) result = Map_StepPosition(static_cast<i8>(i), &t, &e, 1);
      const ElementType* reached = result == 1 ? ElementAt(static_cast<u32>(t), e) : nullptr;
      if (!reached) {
        footprint = 0;
        break;
      }
      footprint += reached->vehicleMove[mc] >> 2;
    }
    if (kept) {
      kept->footprint = footprint;
      kept->footprintKept = true;
    }
  }

  // A mortar team keeps out from under a roof unless it means to go in.
  i32 roofShift = 0;
  if (team && !wantInterior && element && (element->flags & 64)) {
    u16 range = 0;
    bool holds;
    if (mortar && *mortar >= 0) {
      holds = *mortar == 1;
    } else {
      holds = TAI_OrderWeaponRange(team, 2, &range, 255);
      if (mortar) *mortar = holds ? 1 : 0;
    }
    if (holds) {
      roofShift = Map_BuildingCodeAt(static_cast<i32>(tile), sub) != 0 ? 3 : 1;
      if (team->contactMask == 0) roofShift += 2;
    }
  }

  i32 sumC = 0;
  i32 sumP = 0;
  i32 soldierCover[8] = {};
  i32 soldierProtection[8] = {};
  if (!vehicle)
    SOL_ElementCoverAround(soldier, static_cast<i32>(tile), sub, static_cast<u8>(stance), 1,
                           soldierCover, soldierProtection);
  for (u32 i = 0; i < 8; ++i) {
    i32 cv = 0;
    i32 pv = 0;
    if (vehicle) {
      // Without a soldier the vehicle was found to fit here above.
      if (soldier) {
        Veh_CoverAt(vehicle, tile, sub, i, &cv, &pv);
      } else if (kept) {
        cv = kept->cover[i];
        pv = kept->protection[i];
      } else {
        Veh_CoverAtEntered(vehicle, tile, sub, i, team, &cv, &pv);
      }
      if (vehicleTeam) {
        if (footprint == 0) {
          cv = pv = 0;
        } else {
          cv = std::max((cv + 100) / footprint, 1);
          pv = std::max((pv + 20) / footprint, 1);
        }
      } else if (cv != 0) {
        cv += 50;
      }
    } else {
      cv = soldierCover[i];
      pv = soldierProtection[i];
    }
    cv >>= roofShift;
    pv >>= roofShift;
    if (maskA & (1u << i)) {
      cv *= 2;
      pv *= 2;
    } else if (!(maskB & (1u << i))) {
      cv /= 4;
      pv /= 4;
    }
    sumC += cv;
    sumP += pv;
  }
  const i32 roof = element ? element->roof : 0;
  const i32 cover = ((sumC + roof) * s1 / 100) * s2 / 100;
  const i32 protection = ((sumP + 3 * roof) * s1 / 100) * s2 / 100;
  const u8 facing = team ? team->facing : 0;
  const i32 v = COM_PositionCoverValue(cover, protection, weight, fromTile, fromSub, tile, sub, a,
                                       b, c, d, wantInterior, facing, static_cast<i8>(player), setup);
  i32 result = v >= base ? v - base : 1;
  if (tile == fromTile && sub == fromSub && team && team->contactMask == 0 &&
      team->currentActivity.kind == 17 && c == 1)
    result *= 2;
  return result;
}

}  // namespace

i32 COM_PlaceCoverScore(Soldier* soldier, Vehicle* vehicle, u32 fromTile, u8 fromSub,
                        u32 tile, u8 sub, u8 maskA, u8 maskB, i16 weight, u8 a, u8 b, u8 c,
                        u8 d, i32 base, i8 stance, u8 wantInterior) {
  return PlaceCoverScore(soldier, vehicle, fromTile, fromSub, tile, sub, maskA, maskB, weight, a,
                         b, c, d, base, stance, wantInterior, false);
}

namespace {

// Each candidate's distance from a centre (heights counted) and its direction from it,
// for the sixteen elements of ring 0 and then of ring 1's tiles in turn, kept while the
// terrain is held (emptied at both ends of the hold).
class HeldGeometry {
 public:
  struct Around {
    i16 distance[144];
    u8 direction[144];
  };

  static const Around* Of(u32 centreTile, u8 centreSub) {
    if (!Map_TerrainHeld()) return nullptr;
    if (!registered_) registered_ = Map_OnTerrainHold(Empty);
    if (!registered_) return nullptr;
    const u64 key = static_cast<u64>(centreTile) * 256 + centreSub;
    auto it = around_.find(key);
    if (it == around_.end()) {
      if (around_.size() >= kMostCentres) around_.clear();
      Around a{};
      for (i32 ring = 0, index = 0; ring <= 1; ++ring) {
        const TileRing& r = g_tileRings[ring];
        for (i32 k = 0; k < r.count && k < 24 && index < 144; ++k, index += 16) {
          const i32 ti = OffsetTile(centreTile, r.offsets[k][0], r.offsets[k][1]);
          if (ti < 0) continue;
          for (u8 s = 0; s < 16; ++s) {
            a.distance[index + s] =
                Map_PositionDistance(ti, static_cast<i8>(s), static_cast<i32>(centreTile),
                                     static_cast<i8>(centreSub), 1);
            i32 state = -1;
            a.direction[index + s] = Map_DirectionToPosition(
                static_cast<i32>(centreTile), static_cast<i8>(centreSub), ti, static_cast<i8>(s),
                &state);
          }
        }
      }
      it = around_.emplace(key, a).first;
    }
    return &it->second;
  }

 private:
  static constexpr size_t kMostCentres = size_t{1} << 18;

  static void Empty() { std::unordered_map<u64, Around>().swap(around_); }

  static inline bool registered_ = false;
  static inline std::unordered_map<u64, Around> around_;
};

// The scoring itself; the caller checked the team, the place and the centre. goalQueries,
// when given, counts the goal radius queries asked.
i32 ScorePositionLive(Team* team, Soldier* soldier, Vehicle* vehicle, u32* place, u8* placeSub,
                      u32 centreTile, u8 centreSub, u8 flagA, u8 flagB, i32 crowdWeight,
                      Team* threatTeam, u32 threatTile, u8 flagD, u8 nearMode, u8 tightRadius,
                      i32* goalQueries = nullptr) {
  struct Scoring {
    explicit Scoring(const Vehicle* v) {
      if (v && Map_TerrainHeld()) HeldEntries::Begin(v);
    }
    ~Scoring() { HeldEntries::End(); }
  } scoring(vehicle);
  const bool settingUp = g_battleSettingUp != 0;
  // A soldier's scoring only reads the map; a vehicle's entry test touches its own mark.
  const bool deferStepCost = settingUp && soldier && !vehicle;
  const u32 fromTile = settingUp ? 0xFFFFFFFFu : *place;
  const u8 fromSub = settingUp ? 255 : *placeSub;

  u8 maskA = team->contactMask;
  if (maskA == 0) maskA = static_cast<u8>(team->avoidMask | (1u << (team->facing & 7)));
  u8 maskB = soldier ? soldier->threatMask : vehicle ? vehicle->threatDirections : 0;
  if (maskB == 0) maskB = TAI_EnemyDirection(team, nullptr);

  const i32 ownSize = vehicle && !soldier ? VehicleSize(vehicle) : 0;
  const Vehicle* threatVehicle = threatTeam ? VehicleOf(*threatTeam) : nullptr;
  const i32 threatSize = VehicleSize(threatVehicle);
  const u16 centreCode = Map_BuildingCodeAt(static_cast<i32>(centreTile), centreSub);
  const u8 wantInterior = centreCode == 256 && team->newOrder == 1 ? 1 : 0;
  const i8 stance = centreCode != 0 ? 1 : 0;

  const bool mounted = IsMounted(*team);
  const bool vehicleTeam = IsVehicleTeam(*team);
  const bool gunCrew = IsGunCrew(*team);
  const bool threatMounted = threatTeam && IsMounted(*threatTeam);
  const TeamType* type = TypeOf(*team);
  const u8 teamClass = static_cast<u8>(type ? type->teamClass : 0);
  const i8 regionPlayer = g_numSides <= 2 ? static_cast<i8>(team->side)
                                          : INT_PlayerSlotToSide(static_cast<i8>(team->player));
  const u8 regionSide = team->side == 0 ? 1 : 0;
  const bool bridgeGoal =
      TileOnMap(team->goalTile) && (ElementFlags(team->goalTile, team->goalSubElement) & 128);

  // Where the other live members are bound: each takes three quarters off a place's score.
  struct Destination {
    u32 tile;
    u8 sub;
  };
  Destination others[kTeamMemberSlots];
  i32 otherCount = 0;
  if (!vehicleTeam && soldier) {
    u8 cursor = 0;
    while (Soldier* other = TAI_NextTeamMember(team, &cursor))
      if (other != soldier && otherCount < kTeamMemberSlots)
        others[otherCount++] = {other->destTile, other->destSubElement};
  }

  i8 mortar = -1;  // whether the team holds a mortar, once asked
  i32 radiusByDirection[256];
  std::fill(std::begin(radiusByDirection), std::end(radiusByDirection), -1);
  // Only ring 1's first eight tiles have a place in the kept geometry.
  const HeldGeometry::Around* geometry =
      g_tileRings[0].count <= 1 && g_tileRings[1].count <= 8
          ? HeldGeometry::Of(centreTile, centreSub)
          : nullptr;
  i32 best = 0;
  for (i32 ring = 0, index = 0; ring <= 1; ++ring) {
    const TileRing& r = g_tileRings[ring];
    for (i32 k = 0; k < r.count && k < 24; ++k, index += 16) {
      const i32 ti = OffsetTile(centreTile, r.offsets[k][0], r.offsets[k][1]);
      if (ti < 0) continue;
      const u32 t = static_cast<u32>(ti);
      if (TileBurns(t)) continue;
      if (nearMode) {
        if (!COM_IsRegionOpenToSide(Column(t) / 3, Row(t) / 3, regionPlayer, regionSide)) continue;
        if (vehicleTeam && (Row(t) == 0 || Row(t) == g_mapHeight - 1)) continue;
      }
      for (u8 s = 0; s < 16; ++s) {
        const i16 weight =
            settingUp ? 0
                      : Map_PositionDistance(ti, static_cast<i8>(s), static_cast<i32>(fromTile),
                                             static_cast<i8>(fromSub), 1);
        if ((ElementFlags(t, s) & 128) && !bridgeGoal) continue;
        const i16 dc = geometry ? geometry->distance[index + s]
                                : Map_PositionDistance(ti, static_cast<i8>(s),
                                                       static_cast<i32>(centreTile),
                                                       static_cast<i8>(centreSub), 1);
        if (tightRadius && dc > 3) continue;
        // The goal radius depends on the candidate only through its direction from the
        // centre, so it is asked once a direction: the goal query is dear.
        i32 state = -1;
        const u8 dir = geometry ? geometry->direction[index + s]
                                : Map_DirectionToPosition(static_cast<i32>(centreTile),
                                                          static_cast<i8>(centreSub), ti,
                                                          static_cast<i8>(s), &state);
        if (radiusByDirection[dir] < 0) {
          radiusByDirection[dir] = COM_GoalRadius(team, centreTile, centreSub, t, s, 0);
          if (goalQueries) ++*goalQueries;
        }
        if (dc > radiusByDirection[dir]) continue;
        // A soldier scores nothing on an element taken or one he cannot stand on (the cover
        // score's first tests): the step cost and the sight line are not worked out for it.
        if (soldier && !SoldierMayStand(fromTile, fromSub, t, s, stance)) continue;
        if (settingUp && !deferStepCost &&
            INT_PathStepCost(teamClass, ti, static_cast<i32>(centreTile), s, centreSub) == 0)
          continue;

        u8 sight = 0;
        if (flagA || flagB) {
          if (t == threatTile || (threatTeam && t == threatTeam->tile)) {
            sight = 1;
          } else {
            u32 h = 0, ht = 0, rt = 0;
            u8 he = 0, re = 0;
            if (threatTeam)
              sight = Map_TraceTerrainLine(t, s, 1, static_cast<u32>(ownSize), mounted ? 1 : 0,
                                           threatTeam->tile, threatTeam->subElement,
                                           threatTeam->posture, static_cast<u32>(threatSize),
                                           threatMounted ? 1 : 0, &h, &ht, &he, &rt, &re,
                                           nullptr) == 1;
            else
              sight = Map_TraceTerrainLine(t, 255, 1, static_cast<u32>(ownSize), mounted ? 1 : 0,
                                           threatTile, 255, 2, 0, 0, &h, &ht, &he, &rt, &re,
                                           nullptr) == 1;
          }
        }

        i32 penalty;
        if ((soldier && soldier->state == 2) || gunCrew)
          penalty = 0;
        else if (vehicleTeam)
          penalty = Veh_PositionScore(vehicle, t, s);
        else
          penalty = COM_CrowdingTerm(t, static_cast<i8>(s), static_cast<u32>(crowdWeight),
                                     fromTile, 0);
        const i32 base = dc + penalty;

        // A soldier was found just above to be free to stand there.
        i32 score = PlaceCoverScore(soldier, vehicle, fromTile, fromSub, t, s, maskA, maskB,
                                    weight, flagA, flagB, sight, flagD, base, stance,
                                    wantInterior, soldier != nullptr, &mortar);
        if (!vehicleTeam && soldier) {
          for (i32 k2 = 0; k2 < otherCount; ++k2)
            if (others[k2].tile == t && others[k2].sub == s) score /= 4;
        } else if (vehicleTeam && !nearMode && score > 1) {
          bool enemyNear = false;
          for (i32 q = 0; q < g_numSides && q < kMaxPlayers && !enemyNear; ++q) {
            if (INT_PlayerToSide(static_cast<i8>(q)) == team->side || !g_vehicles[q]) continue;
            for (i32 v = 0; v < g_vehicleCount[q] && !enemyNear; ++v) {
              const Vehicle& other = g_vehicles[q][v];
              if (!VehicleTypeOf(other) || other.damageFlags >= 4 || other.bogLevel == 4) continue;
              const Team* crew = other.crewTeam >= 0 ? TeamAt(other.player, other.crewTeam) : nullptr;
              if (!crew || crew->noMessages != 0) continue;
              enemyNear = Map_PositionDistance(ti, static_cast<i8>(s), static_cast<i32>(other.tile),
                                               static_cast<i8>(other.subElement), 0) <= 10;
            }
          }
          if (enemyNear) score = 1;
        }
        // Outside set-up every positive score draws once, in candidate order.
        if (!settingUp && score > 0) score += Rand_Next() % (score / 32 + 1);
        // Nothing draws while setting up, so the dear step cost only matters for a place
        // that would win.
        if (deferStepCost && score > best &&
            INT_PathStepCost(teamClass, ti, static_cast<i32>(centreTile), s, centreSub) == 0)
          continue;
        if (score > best) {
          best = score;
          *place = t;
          *placeSub = s;
        }
      }
    }
  }
  return best;
}

}  // namespace

namespace {

// What a kept set-up scoring answers, and what a kept answer repeats of the live scoring:
// the goal radius queries it asked (for their records) and, for a vehicle, the entry test's
// putting back of the vehicle's own mark where it stood.
struct KeptScoring {
  i32 best = 0;
  u32 place = 0;
  u8 placeSub = 0;
  i32 goalQueries = 0;
  bool touchedMark = false;
};

// The kept set-up scorings of soldiers and vehicles, by key, scoped to the terrain's hold
// (emptied when the build holds the terrain and when it lets go).
class KeptScorings {
 public:
  // False when nothing can be kept (the store could not register with the hold).
  static bool Ready() {
    if (!registered_) registered_ = Map_OnTerrainHold(Empty);
    return registered_ && g_elementTypes;
  }

  static const KeptScoring* Find(const std::string& key) {
    const auto it = answers_.find(key);
    return it == answers_.end() ? nullptr : &it->second;
  }

  static void Keep(const std::string& key, const KeptScoring& answer) {
    // A bound on the memory: emptying only costs the answers again.
    if (answers_.size() >= kMostAnswers) answers_.clear();
    answers_.emplace(key, answer);
  }

 private:
  static constexpr size_t kMostAnswers = size_t{1} << 20;

  static void Empty() { std::unordered_map<std::string, KeptScoring>().swap(answers_); }

  static inline bool registered_ = false;
  static inline std::unordered_map<std::string, KeptScoring> answers_;
};

// The start of both keys below: which scoring it is (kind, team, scorer), the call's
// operands, the placement switches and the session, and the live answers of the team
// queries every set-up scoring asks (what INT_TeamReachedGoal reads, without its call and
// its record; whether the team holds a mortar).
template <class Put>
void PutScoringCall(const Put& put, char kind, Team* team, const void* scorer, u32 centreTile,
                    u8 centreSub, i32 crowdWeight, u8 flagD, u8 nearMode, u8 tightRadius) {
  put(kind);
  put(reinterpret_cast<uintptr_t>(team));
  put(reinterpret_cast<uintptr_t>(scorer));
  put(centreTile);
  put(centreSub);
  put(crowdWeight);
  put(flagD);
  put(nearMode);
  put(tightRadius);
  put(g_placementTrial);
  put(g_placementPass);
  put(g_numSides);
  put(g_regionsAllOpen);
  put(g_gameState ? g_gameState->networkGame : u8{0});
  put(g_gameState ? g_gameState->localPlayer : u8{0});
  put(INT_PlayerSlotToSide(static_cast<i8>(team->player)));
  const AiGoal* aiGoal = Ai_UnitGoal(team->aiUnit);
  put(team->routeIndex);
  put(team->routeCount);
  put(Ai_GoalType(aiGoal));
  put(Ai_GoalTileIndex(aiGoal));
  put(centreTile == team->goalTile && TAI_TeamCanLeaveMap(team, centreTile));
  u16 range = 0;
  put(TAI_OrderWeaponRange(team, 2, &range, 255));
}

// A soldier's scoring while setting up draws nothing and writes nothing but the place it
// finds. While the visibility build holds the terrain, its answer is kept under every
// other input it reads: the team's and the soldier's fields, the live answers of the team
// queries it asks, where the other members are bound on the candidates' tiles, and the
// occupancy of the tiles within two of the centre, as far as a candidate's cover reaches.
// Of the queries the scoring asks only the goal radius's own one is recorded
// (INT_TeamReachedGoal), once a radius: a kept answer asks it again as many times while
// calls are recorded. It stands aside where an element answers for the side present (a
// fortification).
class ScoreMemo {
 public:

  static bool Applies(Team* team, Soldier* soldier, Vehicle* vehicle, u32 centreTile, u8 flagA,
                      u8 flagB, Team* threatTeam) {
    if (!Map_TerrainHeld() || !g_battleSettingUp || !soldier || vehicle || flagA || flagB ||
        threatTeam)
      return false;
    if (IsVehicleTeam(*team) || TeamOfSoldier(*soldier) != team || soldier->threatMask == 0)
      return false;
    return KeptScorings::Ready() && PlainTiles::Within(static_cast<i32>(centreTile), 1);
  }

  // Everything the scoring reads besides the held terrain, in a fixed order.
  static void Key(std::string* key, Team* team, Soldier* soldier, u32 centreTile, u8 centreSub,
                  i32 crowdWeight, u8 flagD, u8 nearMode, u8 tightRadius) {
    // At most some 60 bytes of the team's and the soldier's, 5 a member bound near and
    // 8 a tile: well within the buffer.
    char bytes[1024];
    size_t n = 0;
    const auto put = [&bytes, &n](auto v) {
      static_assert(sizeof v <= 8);
      if (n + sizeof v <= sizeof bytes) std::memcpy(bytes + n, &v, sizeof v);
      n += sizeof v;
    };
    PutScoringCall(put, 'S', team, soldier, centreTile, centreSub, crowdWeight, flagD, nearMode,
                   tightRadius);

    put(team->player);
    put(team->side);
    put(team->teamKind);
    put(team->teamType);
    put(team->vehicle);
    put(team->facing);
    put(team->contactMask);
    put(team->avoidMask);
    put(team->newOrder);
    put(team->goalTile);
    put(team->goalSubElement);
    put(team->memberCount);
    put(team->weaponHolder);
    put(team->currentActivity.preciseGoal);
    const TeamType* type = TypeOf(*team);
    put(type ? type->teamClass : u8{0});
    put(type ? type->snowGear : u8{0});
    put(type ? type->experienceRating : i8{0});
    put(TileOnMap(team->goalTile) ? ElementFlags(team->goalTile, team->goalSubElement) : u8{0});

    // Of the soldier, what his cover and his crowding read, as far as it can matter: his
    // facing only within his arc, his stance only beside a vehicle.
    const bool facingArc = soldier->stance == 0 && soldier->legAction.code == 1;
    put(soldier->side);
    put(soldier->player);
    put(facingArc);
    if (facingArc) put(soldier->facing);
    put(soldier->state == 2);
    put(soldier->suppression);
    put(soldier->fireStatus == 15);
    put(soldier->attrE);
    put(std::max<i8>(soldier->moraleState, 4));
    put(soldier->threatMask);

    // The other members bound to a candidate's tile, in member order.
    u8 cursor = 0;
    while (Soldier* other = TAI_NextTeamMember(team, &cursor)) {
      if (other == soldier || !WithinOne(other->destTile, centreTile)) continue;
      put(other->destTile);
      put(other->destSubElement);
    }
    put(u8{0xFF});
    const i8 regionPlayer = g_numSides <= 2 ? static_cast<i8>(team->side)
                                            : INT_PlayerSlotToSide(static_cast<i8>(team->player));
    const u8 regionSide = team->side == 0 ? 1 : 0;
    bool vehicleNear = false;
    for (i32 dy = -2; dy <= 2; ++dy)
      for (i32 dx = -2; dx <= 2; ++dx) {
        const i32 t = OffsetTile(centreTile, dx, dy);
        if (t < 0) continue;
        // Beyond the candidates' tiles a vehicle's mark only counts for the shelter it
        // gives a soldier of its side; on them any mark takes the element.
        const MapTile& m = g_mapTiles[t];
        const u16 sideMarks = soldier->side == 1 ? m.occupantSideMask : ~m.occupantSideMask;
        const u16 shelter = static_cast<u16>(m.vehicleMask & sideMarks);
        put(shelter);
        vehicleNear = vehicleNear || shelter != 0;
        if (std::abs(dx) <= 1 && std::abs(dy) <= 1) {
          put(m.vehicleMask);
          put(m.occupantMask1);
          put(m.occupantMask2);
          put(m.fire);
          put(COM_IsRegionOpenToSide(Column(static_cast<u32>(t)) / 3,
                                     Row(static_cast<u32>(t)) / 3, regionPlayer, regionSide));
        }
      }
    if (vehicleNear) put(soldier->stance);
    key->assign(bytes, std::min(n, sizeof bytes));
    // A key that did not fit would name another scoring: none is kept under it.
    if (n > sizeof bytes) key->clear();
  }


 private:
  static bool WithinOne(u32 tile, u32 centre) {
    return TileOnMap(tile) && std::abs(Column(tile) - Column(centre)) <= 1 &&
           std::abs(Row(tile) - Row(centre)) <= 1;
  }
};

bool g_checkKeptScorings = false;
i32 g_keptScoringsChecked = 0;
i32 g_keptScoringMismatches = 0;

// A vehicle's scoring while setting up draws nothing; of what it writes, only the entry
// test's lifting and putting back of a standing vehicle's own mark reaches beyond the place
// it finds. While the visibility build holds the terrain its answer is kept under what it
// reads besides the terrain: the team record (all but where the team stands), whether the
// vehicle stands, the vehicle record (all but the places it came from or makes
// for, and what its own place alone decides: ground heights, cover), the marks around the
// centre and the other vehicles near it. Of the queries it asks, only the goal radius's is
// recorded, as for a soldier. Live under a move order (the entry test asks one of its own)
// and where an element answers for the side present.
class VehicleScoreMemo {
 public:
  static bool Applies(Team* team, Soldier* soldier, Vehicle* vehicle, u32 centreTile, u8 flagA,
                      u8 flagB, Team* threatTeam, u8 nearMode) {
    if (!Map_TerrainHeld() || !g_battleSettingUp || soldier || !vehicle || flagA || flagB ||
        threatTeam || !nearMode)
      return false;
    const u32 order = team->currentActivity.kind;
    if (order == 11 || order == 14 || order == 18) return false;
    if (VehicleOf(*team) != vehicle || !VehicleTypeOf(*vehicle)) return false;
    return KeptScorings::Ready() && PlainTiles::Within(static_cast<i32>(centreTile), kReach);
  }

  static void Key(std::string* key, Team* team, Vehicle* vehicle, u32 centreTile, u8 centreSub,
                  i32 crowdWeight, u8 flagD, u8 nearMode, u8 tightRadius) {
    key->clear();
    const auto put = [key](const auto& v) {
      key->append(reinterpret_cast<const char*>(&v), sizeof v);
    };
    PutScoringCall(put, 'V', team, vehicle, centreTile, centreSub, crowdWeight, flagD, nearMode,
                   tightRadius);

    // Copied byte for byte, so that the padding is the record's own.
    Team t;
    std::memcpy(static_cast<void*>(&t), team, sizeof t);
    t.tile = 0;
    t.subElement = 0;
    put(t);
    if (const TeamType* type = TypeOf(*team)) put(*type);
    Vehicle v;
    std::memcpy(static_cast<void*>(&v), vehicle, sizeof v);
    v.frontTile = v.previousTile = v.destTile = 0;
    v.frontSubElement = v.previousSubElement = v.destSubElement = 0;
    std::memset(v.groundHeights, 0, sizeof v.groundHeights);
    std::memset(v.cover, 0, sizeof v.cover);
    std::memset(v.protection, 0, sizeof v.protection);
    put(v);
    put(Stands(*vehicle));
    put(*VehicleTypeOf(*vehicle));

    // Another vehicle near may block a place: where it stands and how long it is.
    for (i32 p = 0; p < kMaxPlayers; ++p)
      for (i32 i = 0; g_vehicles[p] && i < g_vehicleCount[p]; ++i) {
        const Vehicle& other = g_vehicles[p][i];
        if (&other == vehicle || other.vehicleType < 0 || !Near(other.tile, centreTile) ||
            !Stands(other))
          continue;
        put(p);
        put(i);
        put(other.vehicleType);
        put(other.tile);
        put(other.subElement);
        const VehicleType* otherType = VehicleTypeOf(other);
        put(otherType ? otherType->size : i32{0});
      }
    put(i32{-1});
    const i8 regionPlayer = g_numSides <= 2 ? static_cast<i8>(team->side)
                                            : INT_PlayerSlotToSide(static_cast<i8>(team->player));
    const u8 regionSide = team->side == 0 ? 1 : 0;
    for (i32 dy = -kReach; dy <= kReach; ++dy)
      for (i32 dx = -kReach; dx <= kReach; ++dx) {
        const i32 at = OffsetTile(centreTile, dx, dy);
        if (at < 0) continue;
        const MapTile& m = g_mapTiles[at];
        put(m.vehicleMask);
        put(m.occupantMask1);
        put(m.occupantMask2);
        put(m.occupantSideMask);
        put(m.fire);
        put(m.mined);
        if (std::abs(dx) <= 1 && std::abs(dy) <= 1)
          put(COM_IsRegionOpenToSide(Column(static_cast<u32>(at)) / 3,
                                     Row(static_cast<u32>(at)) / 3, regionPlayer, regionSide));
      }
  }


 private:
  static constexpr i32 kReach = 3;

  static bool Near(u32 tile, u32 centre) {
    return TileOnMap(tile) && std::abs(Column(tile) - Column(centre)) <= kReach &&
           std::abs(Row(tile) - Row(centre)) <= kReach;
  }

};

}  // namespace

void COM_CheckKeptScorings(bool check) {
  g_checkKeptScorings = check;
  g_keptScoringsChecked = 0;
  g_keptScoringMismatches = 0;
}

i32 COM_KeptScoringsChecked() { return g_keptScoringsChecked; }
i32 COM_KeptScoringMismatches() { return g_keptScoringMismatches; }

i32 COM_ScorePosition(Team* team, Soldier* soldier, Vehicle* vehicle, u32* place, u8* placeSub,
                      u32 centreTile, u8 centreSub, u8 flagA, u8 flagB, i32 crowdWeight,
                      Team* threatTeam, u32 threatTile, u8 flagD, u8 nearMode,
                      u8 tightRadius) {
  if (!team || !place || !placeSub || !TileOnMap(centreTile) || g_mapWidth <= 0) return 0;
  static std::string key;  // its room is kept from call to call
  key.clear();
  if (VehicleScoreMemo::Applies(team, soldier, vehicle, centreTile, flagA, flagB, threatTeam,
                                nearMode))
    VehicleScoreMemo::Key(&key, team, vehicle, centreTile, centreSub, crowdWeight, flagD,
                          nearMode, tightRadius);
  else if (ScoreMemo::Applies(team, soldier, vehicle, centreTile, flagA, flagB, threatTeam))
    ScoreMemo::Key(&key, team, soldier, centreTile, centreSub, crowdWeight, flagD, nearMode,
                   tightRadius);
  if (key.empty())
    return ScorePositionLive(team, soldier, vehicle, place, placeSub, centreTile, centreSub,
                             flagA, flagB, crowdWeight, threatTeam, threatTile, flagD, nearMode,
                             tightRadius);

  const auto answer = [place, placeSub](const KeptScoring& a) {
    if (a.best > 0) {
      *place = a.place;
      *placeSub = a.placeSub;
    }
    return a.best;
  };
  const KeptScoring* kept = KeptScorings::Find(key);
  if (kept && !g_checkKeptScorings) {
    // The queries answer as they did; asked again only for their records.
    if (g_keepCallLines || sys::trace_open())
      for (i32 k = 0; k < kept->goalQueries; ++k) INT_TeamReachedGoal(team);
    if (kept->touchedMark) {
      Map_ClearOccupied(static_cast<i32>(vehicle->tile), static_cast<i8>(vehicle->subElement), 3);
      Map_SetOccupied(static_cast<i32>(vehicle->tile), static_cast<i8>(vehicle->subElement), 3,
                      static_cast<u8>(vehicle->side));
    }
    return answer(*kept);
  }
  KeptScoring live;
  live.place = *place;
  live.placeSub = *placeSub;
  const u32 touches = HeldEntries::OwnMarkTouches();
  live.best = ScorePositionLive(team, soldier, vehicle, &live.place, &live.placeSub, centreTile,
                                centreSub, flagA, flagB, crowdWeight, threatTeam, threatTile,
                                flagD, nearMode, tightRadius, &live.goalQueries);
  live.touchedMark = HeldEntries::OwnMarkTouches() != touches;
  if (kept) {
    ++g_keptScoringsChecked;
    if (live.best != kept->best || live.goalQueries != kept->goalQueries ||
        live.touchedMark != kept->touchedMark ||
        (live.best > 0 && (live.place != kept->place || live.placeSub != kept->placeSub)))
      ++g_keptScoringMismatches;
  } else {
    KeptScorings::Keep(key, live);
  }
  return answer(live);
}
