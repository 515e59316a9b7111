// A soldier's step: its time, carrying it out (occupancy, progress, splitting off and
// joining, leaving the battle), what a team crossing an element does to the ground, and
// the capture of victory locations after every move.
#include "sim/team_access.h"

#include "ai/ai.h"

namespace {

using team_access::ElementAt;

constexpr i32 kCaptureText = 28767;
constexpr i32 kContestText = 28768;
constexpr i32 kMineText = 28797;
constexpr i32 kEnemyLostText = 28798;
constexpr u8 kBurning = 16;
// The same value as kMinedElement, but tested in flags, not flags2, so the two must not be
// swapped.
constexpr u8 kBuildingElement = 8;
constexpr u8 kMinedElement = 8;  // flags2
constexpr u8 kNoOwner = 255;
constexpr i32 kMineItem = 1;     // the second weapon item fires every mine
constexpr i32 kMineAmmo = 1;

// Level x 12 + ground height of the element (centre for an unset one).
i32 HeightAt(u32 tile, u8 sub) {
  // Any sub above 15 reads element 5, which keeps the index inside the tile's 16 elements. Level 2
  // with ground height 3 gives 27; without an element type the level counts as 0.
  const u8 e = sub > 15 ? 5 : sub;
  const ElementType* type = ElementAt(tile, e);
  return (type ? type->level * 12 : 0) + g_mapTiles[tile].groundHeight[e];
}

u8 DirectionBetween(u32 tileA, u8 subA, u32 tileB, u8 subB) {
  i32 noSweep = -1;
  return Map_DirectionToPosition(static_cast<i32>(tileA), static_cast<i8>(subA),
                                 static_cast<i32>(tileB), static_cast<i8>(subB), &noSweep);
}

// The MTile holding the tile, -1 off the MTile grid.
i32 MTileIndexOf(u32 tile) {
  // An MTile covers 3 x 3 tiles, numbered row by row. With a map width of 12, tile 50 is column 2,
  // row 4, so MTile 4. Where the width is no multiple of 3, the leftover right-hand columns belong
  // to no MTile and give -1.
  if (!team_access::TileOnMap(tile) || !g_mTiles || g_mapWidth < 3) return -1;
  const i32 column = static_cast<i32>(tile) % g_mapWidth;
  const i32 row = static_cast<i32>(tile) / g_mapWidth;
  const i32 columns = g_mapWidth / 3;
  const i32 index = (row / 3) * columns + column / 3;
  if (column / 3 >= columns || index >= g_mTileCount) return -1;
  return index;
}

bool MovesToGoal(u32 kind) { return kind == 11 || kind == 14 || kind == 18; }

const TeamType* TypeOfTeam(const Team* team) { return team ? team_access::TypeOf(*team) : nullptr; }

// The first active team of the player standing in the MTile.
Team* FirstActiveTeamIn(i32 player, i32 mTile) {
  if (player < 0 || player >= kMaxPlayers || !g_teams[player]) return nullptr;
  for (i32 i = 0; i < g_teamCount[player]; ++i) {
    Team& t = g_teams[player][i];
    if (team_access::OnMap(t) && team_access::IsActive(t) && MTileIndexOf(t.tile) == mTile)
      return &t;
  }
  return nullptr;
}

void ClearMine(u32 tile, u8 sub) {
  INT_ChangeTerrain(tile, static_cast<i8>(sub), -1, -1, g_battleClock, 0, 0, 1, 0, 0, 1, 0);
}

}  // namespace

// A mine that goes off lands the round of the second weapon item at the element.
void COM_MineGoesOff(u32 tile, u8 sub, u32 ammo) {
  WeaponItem* item = team_access::ItemAt(kMineItem);
  if (!item) return;
  COM_RoundImpact(item, 0, ammo, 8, static_cast<i32>(tile), sub, 2, nullptr, nullptr,
                  g_battleClock, 0);
}

// Answers 0 for a barred step, otherwise its time. outPosture stays 255 unless the current stance
// alone bars the element and another would pass. The random draw comes after the early bars, so
// those leave the dice sequence untouched.
i32 COM_StepDuration(Soldier* s, u32 moveKind, u32 tile, i8 sub, u8* outPosture, u32* outTile,
                     u8* outSub) {
  if (outPosture) *outPosture = 255;
  if (outTile) *outTile = tile;
  if (outSub) *outSub = static_cast<u8>(sub);
  if (!s || !team_access::TileOnMap(tile) || sub < 0 || sub > 15 ||
      !team_access::TileOnMap(s->tile))
    return 0;
  const u8 target = static_cast<u8>(sub);
  const u8 dir = DirectionBetween(s->tile, s->subElement, tile, target);

  // Fire bars entry only from a tile that is not burning, so a soldier already in flames can still
  // move through them.
  if ((g_mapTiles[tile].fire & kBurning) && !(g_mapTiles[s->tile].fire & kBurning)) return 0;
  const i32 free = Map_IsPositionFree(static_cast<i32>(tile), sub, static_cast<i32>(s->tile),
                                      static_cast<i8>(s->subElement), 0);
  const bool isDestination = tile == s->destTile && target == s->destSubElement;
  // A result of 2 always bars the step. 1 and 3 bar it only as the final destination, so he may
  // pass through but not stop there; COM_SoldierMoveStep repeats this rule.
  if (free == 2 || ((free == 1 || free == 3) && isDestination)) return 0;

  const ElementType* element = ElementAt(tile, target);
  if (!element) return 0;
  const u32 stance = s->stance < 3 ? s->stance : 2;
  i32 c = element->soldierMove[stance];
  if (c == 0) {
    if (outPosture) {
      // Stance 1 is offered first, then 0, then 2.
      if (element->soldierMove[1] != 0) *outPosture = 1;
      else if (element->soldierMove[0] != 0) *outPosture = 0;
      else if (element->soldierMove[2] != 0) *outPosture = 2;
    }
    return 0;
  }

  // Odd directions are the diagonals, so a cost of 10 becomes 14.
  if (dir == 1 || dir == 3 || dir == 5 || dir == 7) {
    // The cost wraps to 16 bits as the step time always has.
    c = static_cast<i16>(static_cast<i64>(c * 1.412));
    if (c == 0) return 0;
  }
  if (free == 3) c *= 3;
  // Stance 0 pays fourfold on a mined element, but COM_SoldierMoveStep then passes flag 1 to
  // COM_CrossElement, which sets off no mine on foot.
  if (stance == 0 && (element->flags2 & kMinedElement)) c *= 4;

  if (!(element->flags & kBuildingElement)) {
    const i32 hTarget = HeightAt(tile, target);
    const i32 hOwn = HeightAt(s->tile, s->subElement);
    // Each unit of climb adds half the cost, each unit of descent an eighth. A cost of 8 becomes
    // 16 going up 2 and 10 going down 2.
    if (hTarget > hOwn) c += ((hTarget - hOwn) * c) >> 1;
    else c += ((hOwn - hTarget) * c) >> 3;
  }

  // attrP shortens the step: 0 adds 8, 256 adds 4 and 512 adds nothing.
  i32 t = c + ((512 - s->attrP) >> 6);
  // A step that is not barred takes a random bit of time.
  t += Rand_Next() & 1;
  t += 5;
  if (s->health != 1) t = t * 3 / 2;

  const i32 e = COM_ActionCost(s, t) - t;
  // Half the action cost, with both halves rounded down: t = 21 and a cost of 30 give e = 9 and d
  // = 10 + 4 = 14.
  i32 d = t / 2 + e / 2;

  const Team* team = team_access::TeamOf(*s);
  if (moveKind == SOL_ACT_MOVE_FAST) {
    // Fast movement takes a third of the time, or a quarter when the team has contact or the man
    // is routed, and never less than 3.
    const bool calm = (!team || team->contactMask == 0) && s->moraleState != 1;
    d = calm ? d / 3 : d / 4;
    return d < 3 ? 3 : d;
  }
  if (d >= 10 || !team || team->memberCount < 2) return d;
  const u8 toTeam = DirectionBetween(s->tile, s->subElement, team->tile, team->subElement);
  const u8 toGoal = DirectionBetween(team->tile, team->subElement, team->goalTile,
                                     team->goalSubElement);
  // Keeps a team together: a quick man for whom the team does not lie in the direction of its
  // goal, so one ahead or off to the side, is slowed to 10. One straight behind keeps his shorter
  // time.
  return toTeam != toGoal ? 10 : d;
}

i32 COM_BaseStepTime(Soldier* s) {
  const i32 bit = Rand_Next() & 1;
  return bit + ((512 - s->attrP) >> 6) + 5;
}

// The position is tested again here because it may have been taken since the step was timed. If
// barred he stays put, yet the victory location and element checks at the end still run for where
// he stands.
void COM_SoldierMoveStep(Battle* battle, Soldier* s) {
  if (!s) return;
  SoldierAction& leg = s->legAction;
  const i32 free = Map_IsPositionFree(static_cast<i32>(leg.targetTile),
                                      static_cast<i8>(leg.targetSubElement),
                                      static_cast<i32>(s->tile), static_cast<i8>(s->subElement), 0);
  const bool isDestination = leg.targetTile == s->destTile && leg.targetSubElement == s->destSubElement;
  const bool moves = !(free == 2 || ((free == 1 || free == 3) && isDestination));

  if (moves) {
    // Must come before s->tile and s->subElement are overwritten, as it needs the old position to
    // move the occupancy.
    Map_MoveOccupant(static_cast<i32>(leg.targetTile), static_cast<i8>(leg.targetSubElement),
                     static_cast<i32>(s->tile), static_cast<i8>(s->subElement), 1, s->side);
    s->facing = leg.direction;
    s->tile = leg.targetTile;
    s->subElement = leg.targetSubElement;
    s->nextStepTile = 0xFFFFFFFFu;
    s->nextStepSubElement = 255;
    s->nextStepDirection = 255;
    SOL_StanceChanged(s);
    Team* team = team_access::TeamOf(*s);
    TAI_UpdateTeamPosition(team);
    // Rearms the mine message once the team's tile has no mines. It reads team->tile, so the team
    // position has to be updated first.
    if (team && (!team_access::TileOnMap(team->tile) || g_mapTiles[team->tile].mined == 0))
      team->mineWarned = 0;

    const i16 d = Map_PositionDistance(static_cast<i32>(s->tile), static_cast<i8>(s->subElement),
                                       static_cast<i32>(s->destTile),
                                       static_cast<i8>(s->destSubElement), 0);
    // destDistance holds the nearest he has come and routeStall the steps since. From 8, moving to
    // 9 and back to 8 counts two stalls; reaching 7 clears them. In legMode 5 each step counts as
    // a stall.
    if (d < s->destDistance && s->legMode != 5) {
      if (s->destDistance == 999) {
        const WeaponType* weapon =
            s->target.slot < 4
                ? team_access::WeaponTypeOf(team_access::ItemInSlot(*s, s->target.slot))
                : nullptr;
        if (weapon && (weapon->weaponClass == 7 || weapon->weaponClass == 8)) s->moveDistance = d;
      }
      s->routeStall = 0;
      s->destDistance = d;
    } else {
      ++s->routeStall;
    }

    if (team) {
      const i16 fromTeam = Map_PositionDistance(
          static_cast<i32>(s->tile), static_cast<i8>(s->subElement), static_cast<i32>(team->tile),
          static_cast<i8>(team->subElement), 1);
      // He splits off at 31 or more, while a lone detached man rejoins only at 24 or less. The gap
      // stops him from switching back and forth at the boundary.
      if (fromTeam >= 31 && team->memberCount >= 2) {
        TAI_DetachSoldier(team, s);
      } else if (team->status == 1 && team->memberCount == 1 && team->parentTeam >= 0 &&
                 !(team->stressWord & (1u << 7))) {
        Team* join = team_access::TeamAt(team->player, team->parentTeam);
        if (join && team_access::OnMap(*join) && team_access::IsActive(*join) &&
            Map_PositionDistance(static_cast<i32>(s->tile), static_cast<i8>(s->subElement),
                                 static_cast<i32>(join->tile), static_cast<i8>(join->subElement),
                                 1) <= 24) {
          INT_SetAiUnitStatus(join, 0);
          TAI_TakeFirstMember(join, team);
        }
      }
    }

    // Fetched again because splitting off or joining above may have changed his team.
    team = team_access::TeamOf(*s);
    if (team) {
      const bool own = SOL_InOwnZone(s, static_cast<i32>(s->tile));
      const bool leave = TAI_TeamCanLeaveMap(team, team->goalTile);
      const bool belowNormal = s->moraleState < 4;
      // In his own zone a man below moraleState 4 needs neither the team's permission nor its
      // arrival. Others need permission plus a reached goal, state 33 or teamKind 3.
      if (own && (leave || belowNormal)) {
        const bool arrived =
            MovesToGoal(team->currentActivity.kind) && INT_TeamReachedGoal(team);
        if (arrived || belowNormal || s->state == 33 || team->teamKind == 3) SOL_ChangeState(s);
      }
    }
  }

  if (Team* team = team_access::TeamOf(*s)) {
    COM_CheckVictoryLocation(battle, team);
    COM_CrossElement(team, s->stance == 0 ? 1 : 0, s->facing, s->tile, s->subElement);
  }
}

// On foot, flag 1 passes over a mine, or clears it if the team is a mine clearer, while flag 0
// risks setting it off. A mounted team instead works on the elements beside its path, and on the
// centre one only if it is a clearer.
void COM_CrossElement(Team* team, u8 flag, u8 dir, u32 tile, u8 sub) {
  if (!team) return;
  const TeamType* type = TypeOfTeam(team);
  const bool clearer = type && type->mineClearer != 0;
  if (team_access::IsMounted(*team)) {
    if (clearer) COM_VehicleOnElement(team, flag, dir, tile, sub);
    // The sweep state carries over between the two calls that turn dir leftwards, so it is reset
    // before turning right.
    i32 sweep = 1;
    i32 left = Map_NextSweepDirection(dir, &sweep, 0);
    left = Map_NextSweepDirection(left, &sweep, 0);
    i32 t = static_cast<i32>(tile);
    u8 e = sub;
    // When the left-hand step fails, the right-hand element is skipped as well.
    if (Map_StepPosition(static_cast<i8>(left), &t, &e, 1) != 1) return;
    COM_VehicleOnElement(team, flag, dir, static_cast<u32>(t), e);
    sweep = 1;
    i32 right = Map_NextSweepDirection(dir, &sweep, 1);
    right = Map_NextSweepDirection(right, &sweep, 1);
    // The right-hand element is stepped from the left-hand one, not from the centre.
    if (Map_StepPosition(static_cast<i8>(right), &t, &e, 1) != 1) return;
    COM_VehicleOnElement(team, flag, dir, static_cast<u32>(t), e);
    return;
  }

  const ElementType* element = ElementAt(tile, sub);
  if (!element || !(element->flags2 & kMinedElement)) return;
  if (clearer && flag == 1) {
    ClearMine(tile, sub);
    return;
  }
  if (flag != 0) return;
  // A mine under a soldier on his feet goes off one time in three.
  if (Rand_Next() % 3 != 0) return;
  COM_MineGoesOff(tile, sub, kMineAmmo);
  // One message per stay on mined ground; COM_SoldierMoveStep clears mineWarned.
  if (!team->mineWarned) {
    INT_TeamMessage(team, Res_GetString(kMineText), 1, 42);
    team->mineWarned = 1;
  }
}

void COM_CheckVictoryLocation(Battle* battle, Team* team) {
  if (!battle || !team || team->teamKind == 4 || g_battleSettingUp || team->status != 0) return;
  const i32 m = MTileIndexOf(team->tile);
  if (m < 0) return;
  const u8 side = static_cast<u8>(team->side & 1);
  const u8 enemySide = static_cast<u8>(1 - side);

  i32 enemySlot = -1;
  Team* enemy = nullptr;
  if (Map_IsSideInMTile(m, enemySide)) {
    enemySlot = Map_SidePresenceSlot(m, enemySide);
    // The presence mark alone is not trusted: an enemy counts only if an active team of his is
    // found in the MTile.
    if (enemySlot >= 0) enemy = FirstActiveTeamIn(INT_SideToPlayerSlot(static_cast<i8>(enemySlot)), m);
  }

  bool changed = false;
  u8 owner = kNoOwner;
  i32 text = kContestText;
  u32 kind = 37;
  // Held by the enemy with his team present, the location becomes contested; with none present it
  // is captured. An unowned one is captured only without an enemy, and one already held by this
  // side stays unchanged.
  if (Battle_IsVictoryLocation(m, battle) &&
      (Battle_IsVictoryLocationHeldBy(m, enemySide, battle) ||
       (!enemy && !Battle_IsVictoryLocationHeldBy(m, side, battle)))) {
    changed = true;
    if (!enemy) {
      u8 cursor = 0;
      while (Soldier* member = TAI_NextTeamMember(team, &cursor)) ++member->meritCount;
      text = kCaptureText;
      kind = 38;
      owner = side;
    }
    // The packet carries the owner just set, 255 while contested.
    INT_SendVictoryLocation(team->player, Battle_FindVictoryLocation(m, battle), owner);
  }

  MTile& region = g_mTiles[m];
  // Drops an enemy mark that no active team backs up. This and the own mark are updated in every
  // MTile entered, with or without a victory location.
  if (!enemy && enemySlot >= 0 && enemySlot < kMaxPlayers) region.presence[enemySlot] = 0;
  const i8 ownSlot = INT_PlayerSlotToSide(static_cast<i8>(team->player));
  if (ownSlot >= 0 && ownSlot < kMaxPlayers) region.presence[ownSlot] = 1;

  if (!changed) return;
  // Scores are renewed before INT_SideHasLost is asked, so that the new ownership counts. If the
  // enemy has lost, that message replaces the capture or contest text.
  Battle_ScoreVictoryLocations(battle, true, nullptr, nullptr);
  const i32 columns = g_mapWidth / 3;
  // Splits the index back into column and row: with 4 columns, MTile 6 is column 2, row 1.
  SAI_SetObjectiveOwner(m % columns, m / columns, owner == kNoOwner ? -1 : static_cast<i8>(owner));
  if (INT_SideHasLost(battle, enemySide, 0))
    INT_TeamMessage(team, Res_GetString(kEnemyLostText), 1, 41);
  else
    INT_TeamMessage(team, Res_GetString(static_cast<u32>(text)), 1, kind);
}

// Tiles are 40 pixels wide with 4 x 4 elements of 10: (25, 57) gives 2 + 4 * 1 = 6. Coordinates
// must not be negative, as the remainder would keep the sign.
i32 COM_PixelToElement(i32 x, i32 y) { return (x % 40) / 10 + 4 * ((y % 40) / 10); }
