// Blasts: a burst over the four tile rings around its point of impact, what it does to
// elements, soldiers and vehicles there, and the table of blasts set off later.
#include "sim/sim_local.h"

#include "battle/battle.h"
#include "data/data.h"
#include "sim/team_access.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace {

// Marks a free entry in both tables. A queued tile has passed OnMap and so is not negative, which
// means that it cannot equal this value once cast to u32.
constexpr u32 kFree = 0xFFFFFFFFu;

std::array<PendingBlast, kPendingBlastCount> MakeFreeTable() {
  std::array<PendingBlast, kPendingBlastCount> table{};
  // Zero-filled entries would read as blasts of weapon type 0, so each one has to be marked free
  // by hand.
  for (PendingBlast& entry : table) entry.weaponType = kFree;
  return table;
}

std::array<PendingBlast, kPendingBlastCount> g_pendingBlasts = MakeFreeTable();
// One past the highest entry in use, not the number of blasts waiting: with entries 0 and 2 taken
// it is 3. Free entries may lie below it.
i16 g_pendingBlastUsed = 0;
// The tile of each entry (kFree for a free one), so that a new blast's scan for entries
// on its tile reads 600 bytes, not the whole table.
std::array<u32, kPendingBlastCount> MakeFreeTiles() {
  std::array<u32, kPendingBlastCount> tiles{};
  tiles.fill(kFree);
  return tiles;
}
std::array<u32, kPendingBlastCount> g_pendingTiles = MakeFreeTiles();

// Both tables must change together, or the tile scan in COM_QueueBlast would match a blast that is
// gone. The used count is left to the caller.
void FreeEntry(i32 i) {
  g_pendingBlasts[i].weaponType = kFree;
  g_pendingTiles[i] = kFree;
}

bool OnMap(i32 tile) { return g_mapTiles && tile >= 0 && tile < g_mapTileCount; }

// Stands in where the map or the type table has no element. Everything but the -1 links is zero,
// so such a position counts as having no overhead cover. It is static because callers hold it by
// reference.
const ElementType& NoElement() {
  static const ElementType none = [] {
    ElementType e{};
    e.rubbleTo = e.crushTo = e.burnTo = -1;
    e.objectSprite = -1;
    return e;
  }();
  return none;
}

// The element standing at the position (the map's own, not a side's view of it).
const ElementType& ElementAt(i32 tile, u32 sub) {
  if (!OnMap(tile) || sub > 15 || !g_elementTypes) return NoElement();
  const i16 id = g_mapTiles[tile].elementIds[sub];
  if (id < 0 || id >= g_elementTypeCount) return NoElement();
  return g_elementTypes[id];
}

// The ammunition kind indexes the weapon's per-kind arrays such as blastValue and maxRange, so
// this must be tested before they are read.
bool ValidAmmo(u32 ammo) { return ammo <= 4; }

// Inside a building: the interior, or an edge that is not the outside.
bool InBuilding(u16 code) { return code == 256 || (code != 0 && code != 512); }

// The compass direction from the first position toward the second; 9 for the same
// element.
u8 DirectionToward(i32 tileA, u8 subA, i32 tileB, u8 subB) {
  i32 state = 0;
  const u8 d = Map_DirectionToPosition(tileA, static_cast<i8>(subA), tileB, static_cast<i8>(subB),
                                       &state);
  // In this file 8 means a blast from above, so the same-element result is moved to 9 to keep the
  // two apart.
  return d == 8 ? 9 : d;
}

// Within the blast's direction arc: the direction from the origin is the blast's own
// direction or one of its two neighbours. A blast from above or below has no arc.
bool InsideArc(i32 originTile, u8 originSub, i32 tile, u8 sub, i32 dir) {
  if (dir < 0 || dir > 7) return false;
  i32 state = 0;
  const i32 d = Map_DirectionToPosition(originTile, static_cast<i8>(originSub), tile,
                                        static_cast<i8>(sub), &state);
  if (d > 7) return false;
  // Adding 8 keeps the remainder from going negative across north: direction 0 against a blast
  // direction of 7 gives 1, and 7 against 0 gives 7, both neighbours.
  const i32 diff = (d - dir + 8) % 8;
  return diff == 0 || diff == 1 || diff == 7;
}

// Men of vehicle teams are left out here, because COM_BlastOnTile strikes their vehicle through
// COM_BlastOnVehicle instead.
bool SoldierMayBeBlasted(const Soldier& s) {
  if (!(BRun_IsSoldierAble(&s) || s.state == 33)) return false;
  return !team_access::IsVehicleTeam(team_access::TeamOf(s));
}

}  // namespace

// ===========================================================================
// The pending-blast table

const PendingBlast* COM_PendingBlasts() { return g_pendingBlasts.data(); }
// This is the length of the stretch to walk, and readers must skip entries in it whose weapon type
// marks them free.
i16 COM_PendingBlastCount() { return g_pendingBlastUsed; }

void COM_ClearPendingBlasts() {
  for (i32 i = 0; i < kPendingBlastCount; ++i) FreeEntry(i);
  g_pendingBlastUsed = 0;
}

// Adds a blast for COM_RunPendingBlasts to set off once the clock reaches its time. It is dropped
// without notice when the tile is off the map, when a waiting blast on the same tile stands in for
// it, or when the table is full.
void COM_QueueBlast(u32 weaponType, u16 range, u8 ammo, i32 tile, u8 subElement, u8 dir,
                    i32 time) {
  if (!OnMap(tile)) return;
  for (i32 i = 0; i < g_pendingBlastUsed; ++i) {
    if (g_pendingTiles[i] != static_cast<u32>(tile)) continue;
    const PendingBlast& entry = g_pendingBlasts[i];
    const i16 d = Map_PositionDistance(tile, static_cast<i8>(subElement),
                                       static_cast<i32>(entry.tile),
                                       static_cast<i8>(entry.subElement), 0);
    // On the same tile, a waiting blast at distance 4 or less keeps the new one out whatever their
    // times. One farther than 8 does so when both are due at the same moment. At distance 6 the
    // new blast is queued either way.
    if (d <= 4 || (d > 8 && entry.time == time)) return;
  }
  // The search takes the lowest free entry, so gaps left by blasts already set off are filled
  // before the used stretch grows.
  for (i32 i = 0; i < kPendingBlastCount; ++i) {
    PendingBlast& entry = g_pendingBlasts[i];
    if (entry.weaponType != kFree) continue;
    entry = PendingBlast{weaponType, range, ammo, static_cast<u32>(tile), subElement, dir, time};
    g_pendingTiles[i] = static_cast<u32>(tile);
    if (i >= g_pendingBlastUsed) g_pendingBlastUsed = static_cast<i16>(i + 1);
    return;
  }
}

void COM_RunPendingBlasts(i32 clock) {
  // The count is read again on every pass: blasts queued meanwhile are seen in this walk.
  for (i32 i = 0; i < g_pendingBlastUsed; ++i) {
    // A copy, because the blast below may queue others and write to the table. The entry itself
    // stays taken until the blast is over, so no new blast can land in it and then be wiped by
    // FreeEntry.
    const PendingBlast entry = g_pendingBlasts[i];
    if (entry.weaponType == kFree || entry.time > clock) continue;
    // An entry whose weapon type can't be found is freed below without a burst.
    if (const WeaponType* weapon = team_access::WeaponTypeAt(entry.weaponType))
      COM_BlastAt(weapon, entry.range, entry.ammo, static_cast<i32>(entry.tile), entry.subElement,
                  entry.direction, nullptr, entry.time, kBlastFollowUp);
    FreeEntry(i);
    // Freeing the last entry also trims the free ones before it. With 5 in use and entries 2 and 3
    // already free, setting off entry 4 brings the count down to 2. Freeing an entry further down
    // leaves the count alone.
    if (i == g_pendingBlastUsed - 1)
      while (g_pendingBlastUsed > 0 && g_pendingBlasts[g_pendingBlastUsed - 1].weaponType == kFree)
        --g_pendingBlastUsed;
  }
}

// ===========================================================================
// Positions

i32 COM_OffsetTile(i32 dx, i32 dy, i32 tile) {
  // Eight units of offset make one tile, and the division drops the remainder toward zero: 20
  // moves two tiles, while 7 or -7 moves none. A target past the map's edge gives -1 and not the
  // clamped tile.
  if (!OnMap(tile) || g_mapWidth <= 0) return -1;
  u8 clampedX = 0, clampedY = 0;
  const i32 x = Map_ClampColumn(tile % g_mapWidth, dx / 8, &clampedX);
  const i32 y = Map_ClampRow(tile / g_mapWidth, dy / 8, &clampedY);
  if (clampedX || clampedY) return -1;
  return y * g_mapWidth + x;
}

// ===========================================================================
// Impact and blast

bool COM_RoundImpact(WeaponItem* item, u32 range, u32 ammo, i32 dir, i32 tile, u8 subElement,
                     u32 mode, Soldier* firer, u16* hits, i32 time, u32 flag) {
  // Recorded as the bridges record theirs: the tests of strikes and mines read it.
  char who[16] = "-";
  if (firer) std::snprintf(who, sizeof who, "%u:%d", firer->player, firer->index);
  INT_RecordBridge("hook COM_RoundImpact %d %u %u %d %d %u %u %s %d", item ? item->index : -1,
                   range, ammo, dir, tile, subElement, mode, who, time);
  // The call has been recorded by now, so refused impacts appear in the record too.
  if (!OnMap(tile) || subElement > 15 || !ValidAmmo(ammo)) return false;
  const WeaponType* weapon = team_access::WeaponTypeOf(item);
  if (!weapon) return false;
  // A blast value of -1 means that this ammunition does not burst; such rounds go on to the
  // ammunition 3 case below.
  if (weapon->blastValue[ammo] != -1) {
    // A round that struck a vehicle bursts one element short of it, toward the firer.
    if (mode == 1 && weapon->weaponClass != 8 && firer) {
      i32 t = tile;
      u8 e = subElement;
      i32 state = 0;
      const u8 d = Map_DirectionToPosition(tile, static_cast<i8>(subElement),
                                           static_cast<i32>(firer->tile),
                                           static_cast<i8>(firer->subElement), &state);
      // A direction of 8 or more means there is no way to step, as when the firer is on the same
      // element. If the step fails, the burst stays at the point of impact.
      if (d < 8 && Map_StepPosition(static_cast<i8>(d), &t, &e, 1) == 1) {
        tile = t;
        subElement = e;
      }
    }
    const WeaponType* burst = weapon;
    u32 burstAmmo = ammo;
    // Cover is judged after the step back, at the place where the round really bursts. Under open
    // sky the open-burst weapon with ammunition 1 replaces the round's own values, except for
    // ammunition 3 without flag 8. If that weapon is not found, the round keeps its own.
    if (ElementAt(tile, subElement).overheadCover == 0 && (ammo != 3 || (weapon->flags & 8))) {
      if (const WeaponType* open = team_access::WeaponTypeAt(kOpenBurstWeapon)) {
        burst = open;
        burstAmmo = 1;
      }
    }
    const i16 n = COM_BlastAt(burst, range, burstAmmo, tile, subElement, dir, firer, time, flag);
    // Added to the caller's tally, not stored over it, so one counter can serve several impacts.
    // The return value is true even when nobody was struck.
    if (hits) *hits = static_cast<u16>(*hits + n);
    return true;
  }
  if (ammo == 3) {
    // Ammunition 3 without a blast value still changes the terrain, 10 time units after the
    // impact.
    INT_ChangeTerrain(static_cast<u32>(tile), static_cast<i8>(subElement), 3, 3, time + 10, 0, 0,
                      0, 0, 0, 1, 0);
    return true;
  }
  return false;
}

// Finds the tiles a burst can reach and passes each to COM_BlastOnTile, adding up the hits. The
// point of impact stays the origin for every tile, since distances and directions are measured
// from it.
i16 COM_BlastAt(const WeaponType* weapon, u32 range, u32 ammo, i32 tile, u32 subElement, i32 dir,
                Soldier* firer, i32 time, u32 flag) {
  if (!weapon || !OnMap(tile) || subElement > 15 || !ValidAmmo(ammo) || g_mapWidth <= 0) return 0;
  const i32 x = tile % g_mapWidth;
  const i32 y = tile / g_mapWidth;
  const i32 reach = weapon->maxRange[ammo];
  i32 hits = 0;
  // With a reach of 12, ring 2 begins at 10 and its elements are tried, while ring 3 begins at 18
  // and matters for vehicles alone.
  for (i32 r = 0; r < 4; ++r) {
    const TileRing& ring = g_tileRings[r];
    // No element of ring r lies nearer than 8r - 6: beyond the reach only a vehicle there
    // can be struck.
    const bool elementsInReach = r == 0 || 8 * r - 6 <= reach;
    // A square ring r tiles out has 8r tiles, so the outermost, ring 3, has 24.
    for (i32 k = 0; k < ring.count && k < 24; ++k) {
      const i32 nx = x + ring.offsets[k][0];
      const i32 ny = y + ring.offsets[k][1];
      // Tested by column and row, because a column of -1 would otherwise turn into the last tile
      // of the row above.
      if (nx < 0 || ny < 0 || nx >= g_mapWidth || ny >= g_mapHeight) continue;
      const i32 t = ny * g_mapWidth + nx;
      if (!elementsInReach && g_mapTiles[t].vehicleMask == 0) continue;
      hits += COM_BlastOnTile(t, tile, static_cast<u8>(subElement), weapon, range, ammo, dir,
                              firer, time, flag);
    }
  }
  return static_cast<i16>(hits);
}

i16 COM_BlastOnTile(i32 tile, i32 originTile, u8 originSub, const WeaponType* weapon, u32 range,
                    u32 ammo, i32 dir, Soldier* firer, i32 time, u32 flag) {
  if (!weapon || !OnMap(tile) || !OnMap(originTile) || !ValidAmmo(ammo)) return 0;
  const ElementType& origin = ElementAt(originTile, originSub);
  // This decides the ammunition of the follow-up blasts queued below: 4 for an open burst, 1 for
  // any other.
  const bool open = weapon->weaponClass == 5 || weapon->weaponClass == 14 ||
                    (origin.overheadCover == 0 && origin.explode != 1);
  const i32 reach = weapon->maxRange[ammo];
  const i32 blastValue = weapon->blastValue[ammo];
  const MapTile& mapTile = g_mapTiles[tile];
  i32 hits = 0;

  // No element of a tile r rings out lies nearer than 8r - 6 half-elements.
  const i32 ring = std::max(std::abs(tile % g_mapWidth - originTile % g_mapWidth),
                            std::abs(tile / g_mapWidth - originTile / g_mapWidth));
  const bool inReach = ring == 0 || 8 * ring - 6 <= reach;

  // When the tile is out of reach the whole element loop is skipped, but the vehicle part after it
  // still runs.
  for (u8 e = 0; inReach && e < 16; ++e) {
    const i16 distance = Map_PositionDistance(tile, static_cast<i8>(e), originTile,
                                              static_cast<i8>(originSub), 0);
    if (distance > reach) continue;
    const ElementType& element = ElementAt(tile, e);
    const bool atOrigin = tile == originTile && e == originSub;
    // Direct damage falls on the element at the point of impact alone. The others can catch fire,
    // queue a follow-up or have their soldiers struck.
    bool damageElement = atOrigin;
    u8 destroyed = 0;

    // Drawn only for incendiary rounds (ammunition 4 with flag 64): one time in four.
    if (ammo == 4 && (weapon->flags & 64) && Rand_Next() % 4 == 0 &&
        !InsideArc(originTile, originSub, tile, e, dir)) {
      // The random draw comes before the arc test, so it is used up even for elements inside the
      // arc. Swapping the two would shift every later random result.
      INT_ChangeTerrain(static_cast<u32>(tile), static_cast<i8>(e), 1, 4, time, 0, 0, 0, 0, 1, 1,
                        0);
      // The fire takes the place of the blast damage on this element.
      damageElement = false;
    }

    // Blasts from the table carry the follow-up flag and queue no more, which ends the chain after
    // one step. Neighbouring uncovered elements ask for one each, and COM_QueueBlast thins them
    // out by distance.
    if (!(flag & kBlastFollowUp) && tile != originTile && element.overheadCover == 0)
      COM_QueueBlast(kOpenBurstWeapon, 0, open ? 4 : 1, tile, e, 9, time + 5);

    if (damageElement) {
      const i32 value = Weap_BracketValueAtRange(*weapon, static_cast<i32>(ammo),
                                                 range != 0 ? static_cast<i32>(range) : distance);
      // A building struck from above resists with its roof; everything else resists with its first
      // protection value.
      const bool buildingHitFromAbove = (element.flags & 8) && dir == 8;
      const i32 resistance = buildingHitFromAbove ? element.roof : element.protection[0];
      bool destroy = false;
      if ((ammo == 1 || ammo == 2) && value > 1) {
        // Drawn for HE and HT rounds of a value above 1 only.
        const i32 contest = COM_ProportionalContest(value, resistance);
        // The contest is drawn even where another condition settles the matter. Against a
        // resistance of 4, a value of 9 destroys whatever was drawn, as 9 is more than twice 4.
        destroy = contest < 3 || element.overheadCover == 0 || value > 2 * resistance ||
                  (element.explode == 1 && blastValue >= 2);
      }
      if (element.flags2 & 8) destroy = true;
      // This comes last and so overrules the lines above: an element with explode 1 withstands any
      // weapon with a blast value below 2.
      if (element.explode == 1 && blastValue < 2) destroy = false;
      destroyed = destroy ? 1 : 0;
      // A destroyed element takes one of two paths, rubble or plain destruction, never both. The
      // terrain change is made even if it stands, with both marks at 0.
      const bool rubble = destroy && element.explode >= 3;
      INT_ChangeTerrain(static_cast<u32>(tile), static_cast<i8>(e), blastValue,
                        static_cast<i8>(ammo), time, destroy && !rubble ? 1 : 0, rubble ? 1 : 0, 0,
                        0, 0, 1, 0);
    }

    // Ammunition 2 gets at soldiers only when the origin element is at least 2 high with a second
    // protection value of 11 or more. The terrain has been dealt with by this point.
    if (ammo == 2 && (origin.height < 2 || origin.protection[1] < 11)) continue;
    // The masks hold one bit per element, which saves searching all soldiers for an empty one.
    if (!((mapTile.occupantMask1 | mapTile.occupantMask2) & (1u << e))) continue;
    // All sides are searched, so the firer's own men can be struck as well.
    for (i32 p = 0; p < g_numSides && p < kMaxPlayers; ++p) {
      if (!g_soldiers[p]) continue;
      for (i32 i = 0; i < g_soldierCount[p]; ++i) {
        Soldier& s = g_soldiers[p][i];
        if (s.tile != static_cast<u32>(tile) || s.subElement != e || !SoldierMayBeBlasted(s))
          continue;
        hits += COM_BlastOnSoldier(&s, originTile, originSub, weapon, static_cast<i32>(range),
                                   static_cast<i32>(ammo), dir, firer, destroyed);
      }
    }
  }

  if (mapTile.vehicleMask != 0) {
    for (i32 p = 0; p < g_numSides && p < kMaxPlayers; ++p) {
      if (!g_vehicles[p]) continue;
      for (i32 i = 0; i < g_vehicleCount[p]; ++i) {
        Vehicle& v = g_vehicles[p][i];
        if (v.tile != static_cast<u32>(tile) || v.vehicleType < 0) continue;
        const Team* crew = team_access::TeamAt(p, v.crewTeam);
        // A vehicle without a mounted crew is passed over, and the search goes on to the side's
        // next one.
        if (!team_access::IsMounted(crew)) continue;
        hits += COM_BlastOnVehicle(&v, originTile, originSub, weapon, static_cast<i32>(range),
                                   static_cast<i32>(ammo), dir, firer);
        // At most one vehicle of each side is struck on a tile.
        break;
      }
    }
  }
  return static_cast<i16>(hits);
}

// Works out how strongly the blast reaches a target, 0 meaning not at all. Away from the origin, m
// weighs for a hit and q against it, so the chance is m in q + m. The value returned is then
// settled from distance, protection and cover.
i32 COM_BlastValueAt(i32 tile, u8 subElement, i32 originTile, u8 originSub, i32 range,
                     i32 ammo, const WeaponType* weapon, i32 v, bool isVehicle, i32 protection) {
  if (!weapon || !ValidAmmo(static_cast<u32>(ammo))) return 0;
  const i32 reference = Weap_BlastValueAtDistance(*weapon, ammo, weapon->minRange[ammo]);
  // At the very point of impact the full value applies without a draw.
  if (tile == originTile && subElement == originSub) return reference;
  const ElementType& at = ElementAt(tile, subElement);
  const ElementType& origin = ElementAt(originTile, originSub);
  i32 d = Map_PositionDistance(tile, static_cast<i8>(subElement), originTile,
                               static_cast<i8>(originSub), 0);
  i32 k = 0;
  if (isVehicle) {
    // A vehicle counts as 2 nearer than its position; a distance of 1 is left as it is.
    if (d >= 2) d -= 2;
    k = 2;
  } else {
    k = at.overheadCover == 1 ? 2 : at.overheadCover;
  }
  const bool heBeyond40 = weapon->ammoKind[ammo] == 1 && range > 40;
  i32 m = 512;
  if (k > 0) {
    const i32 radius = weapon->maxRange[ammo];
    // With k 2, radius 10 and distance 6 this gives 50 * (10 - 3 + 1) = 400. The division comes
    // first, so a k of 3 counts as 33.
    m = (100 / k) * (radius - d / 2 + 1);
    if (range > 40) m /= std::max(at.level, 0) + 1;
    // Nothing to strike with: no draw (q + m could be 0).
    if (m <= 0) return 0;
  }
  // Within distance 4 the exposure is scaled up: 100 at distance 2 becomes 250. The cap of 450
  // then leaves q at 62 or more before the next adjustment.
  i32 f = (d > 0 && d < 5) ? v * 5 / d : v;
  f = std::min(f, 450);
  i32 q = 512 - f;
  // An origin with cover 0 takes 100 off q and one with cover 1 takes 50, so a hit becomes
  // likelier. Where q sinks to 0, m is still above 0 and the remainder below stays defined.
  if (heBeyond40) q = std::max(q + (origin.overheadCover - 2) * 50, 0);
  i32 e = Weap_BlastValueAtDistance(*weapon, ammo, d);
  // A blast stronger than the protection, from an origin at least 2 high, doubles the weight for a
  // hit and adds the surplus. A reference of 60 against 20 adds 40 for ammunition 1 or 2, and 20
  // for the rest.
  if (protection > 0 && reference > protection && origin.height >= 2) {
    m *= 2;
    e += (ammo == 1 || ammo == 2) ? reference - protection : (reference - protection) / 2;
  }
  // With q 112 and m 400, 400 of 512 draws are hits. The draw is made before e is looked at, so a
  // value of 0 uses up a random number too.
  if (!(Rand_Next() % (q + m) < m && e > 0)) return 0;
  const bool outside = Map_BuildingCodeAt(tile, subElement) == 0;
  if ((ammo == 1 && outside) || heBeyond40) {
    // The distance value is replaced here: 512 without cover, otherwise 2e / k, so 30 stays 30 at
    // k 2 and drops to 15 at k 4.
    e = k == 0 ? 512 : 2 * e / k;
    if (origin.overheadCover == 1 && heBeyond40) e *= 2;
  }
  return e;
}

// Returns 1 when the blast reaches the soldier at all, even if he comes through unhurt;
// COM_DamageSoldier decides on the injury.
i16 COM_BlastOnSoldier(Soldier* soldier, i32 originTile, u8 originSub, const WeaponType* weapon,
                       i32 range, i32 ammo, i32 dir, Soldier* firer, u8 destroyed) {
  if (!soldier || !weapon) return 0;
  const i32 tile = static_cast<i32>(soldier->tile);
  const u8 sub = soldier->subElement;
  const u16 originCode = Map_BuildingCodeAt(originTile, originSub);
  const u16 ownCode = Map_BuildingCodeAt(tile, sub);
  const bool inside = InBuilding(originCode);
  if (inside) {
    // A burst from above into a building spares men outside it or on its outer edge, as long as
    // the element held.
    if (!destroyed && dir == 8 && (ownCode == 0 || ownCode == 512)) return 0;
  } else {
    // Seen from the soldier, the direction of the burst chooses which of his protection values
    // counts.
    dir = DirectionToward(tile, sub, originTile, originSub);
  }
  if (dir < 0 || dir > 9) dir = 9;
  const bool atOrigin = tile == originTile && sub == originSub;
  const ElementType& origin = ElementAt(originTile, originSub);
  i32 v = 512;
  if (!atOrigin) {
    const i32 building = (ElementAt(tile, sub).flags & 8) ? 1 : 0;
    // Stance 1 in a building that still stands gives 150 + 32 + 100 = 282. At the origin the 512
    // is kept, though COM_BlastValueAt returns there before using it.
    v = static_cast<i32>(soldier->stance) * 150 + 80 * destroyed + 32 * building + 100;
    if (origin.roof > 0 && dir == 9) v /= 4;
  }
  i32 protection = soldier->protection[dir];
  i32 e = COM_BlastValueAt(tile, sub, originTile, originSub, range, ammo, weapon, v, false,
                           protection);
  if (e < 1) return 0;
  // COM_DamageSoldier gets a copy it can write to, because e is needed unchanged for the
  // suppression test.
  i32 effect = e;
  const i32 grade = (inside || atOrigin) ? 4 : 2;
  const i32 kind = weapon->weaponClass == 5 ? 2 : 1;
  const i16 result =
      COM_DamageSoldier(soldier, firer, &effect, &protection, static_cast<i8>(dir), grade, kind);
  if (result == 0) {
    if (team_access::IsVehicleTeam(team_access::TeamOf(*soldier)))
      e /= 2;
    else if (ownCode == 256)
      e *= 2;
    // A higher attrP makes suppression less likely: 96 draws from 0 to 3, so an e of 2 succeeds on
    // 0 and 1. Below 32 the draw is 0 and any e left above 0 is enough.
    if (e > Rand_Next() % (soldier->attrP / 32 + 1)) {
      soldier->suppression = 5;
      soldier->stateDetail |= 2;
    }
  }
  return 1;
}

i16 COM_BlastOnVehicle(Vehicle* vehicle, i32 originTile, u8 originSub, const WeaponType* weapon,
                       i32 range, i32 ammo, i32 dir, Soldier* firer) {
  if (!vehicle || !weapon || !g_vehicleTypes || vehicle->vehicleType < 0 ||
      vehicle->vehicleType >= g_vehicleTypeCount)
    return 0;
  const VehicleType& type = g_vehicleTypes[vehicle->vehicleType];
  const i32 tile = static_cast<i32>(vehicle->tile);
  const u8 sub = vehicle->subElement;
  // A larger target is easier to reach: a size of 10 gives 180.
  const i32 v = type.targetSize * 8 + 100;
  // Farther than 3 from the burst, the side facing it is worked out anew; nearer, the direction
  // passed in is kept.
  if (team_access::IsVehicleTeam(team_access::TeamAt(vehicle->player, vehicle->crewTeam)) &&
      Map_PositionDistance(tile, static_cast<i8>(sub), originTile, static_cast<i8>(originSub), 0) >
          3)
    dir = DirectionToward(tile, sub, originTile, originSub);
  if (dir < 0 || dir > 9) dir = 9;
  // 0 is the hull and 1 the turret. With fewer than two mounts it stays 0 and nothing is drawn.
  u8 location = 0;
  if (type.mountCount >= 2) {
    if (dir == 8) {
      // From above with a turret: one time in two the turret.
      location = Rand_Next() % 2 == 0 ? 1 : 0;
    } else if (Veh_BehindWall(vehicle, dir, 0)) {
      // The wall covers the hull, so the turret takes the hit unless the direction is 9.
      location = dir == 9 ? 0 : 1;
    } else {
      // Otherwise three in four the hull.
      location = (Rand_Next() % 4 < 3 || dir == 9) ? 0 : 1;
    }
  }
  i32 protection = vehicle->protection[dir];
  i32 e = COM_BlastValueAt(tile, sub, originTile, originSub, range, ammo, weapon, v, true,
                           protection);
  if (e < 1) return 0;
  // Compass directions have an armour face to look up. From above, face 5 is passed directly, and
  // for direction 9 face 6.
  if (dir < 8) {
    const bool gunRound = ammo == 0 || (ammo == 4 && weapon->weaponClass == 9);
    if (gunRound && Veh_BehindWall(vehicle, dir, 0)) e /= 2;
    const i8 face = static_cast<i8>(Veh_ArmourFacing(vehicle, static_cast<i8>(location),
                                                     static_cast<u32>(dir)));
    COM_DamageVehicle(vehicle, firer, static_cast<u8>(ammo), &e, &protection, static_cast<i8>(dir),
                      2, location, face, 1, weapon);
  } else {
    COM_DamageVehicle(vehicle, firer, static_cast<u8>(ammo), &e, &protection, static_cast<i8>(dir),
                      3, location, dir == 8 ? 5 : 6, 2, weapon);
  }
  return 1;
}
