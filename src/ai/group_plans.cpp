// Group roles, missions, anchors and targets; re-planning, the commitment of reserves, the
// re-choice of an operation, the release to the pool and the cease-fire answer.
#include "ai/ai_local.h"

#include "core/random.h"
#include "data/data.h"
#include "front/front.h"

#include <algorithm>

// Group planning runs in stages over the shared g_aiCommander. SAI_AssignGroupRoles draws a role
// template, SAI_MissionsForOperation turns pool and reserve roles into missions, and the anchor
// and target choices then score every grid cell, the lowest sum winning. Each stage reads what the
// one before left in the groups, so this order matters. During battle, groups are flagged for
// replanning, reserves are committed, or a changed operation sends groups back to the pool to ask
// for single missions. The counts of roles 10 and 11 are kept by hand beside the groups.
i32 g_aiReplanCalls = 0;

namespace {

// Roles are stored in the same mission field as the mission codes 0..8. Their numbers lie above
// that range, which is how IsMissionCode tells a group with a real mission from one still waiting.
constexpr i8 kRoleReserve = 11;
constexpr i8 kRolePool = 10;
constexpr i8 kRoleCommitted = 12;
// Scores start from this bound and must fall below it, so a cell or tile at 5000 or more is never
// chosen.
constexpr i32 kNoScore = 5000;

bool IsBand(i32 b) { return b >= 0 && b <= 2; }
bool IsMissionCode(i32 m) { return m >= 0 && m <= 8; }

AiGroup* GroupAt(i32 p, i32 g) { return &g_aiCommander.groups[p][g]; }

bool HasSteadyMember(const AiGroup* group) {
  for (i32 i = 0; i < group->memberCount && i < kAiGroups; ++i)
    if (group->members[i] && group->members[i]->goodMorale) return true;
  return false;
}

// ---------------------------------------------------------------------------
// Role templates: the roles of groups 0..3 and the counts of roles 7, 10 and 11.

struct RoleTemplate {
  i8 roles[4];
  u8 role7, role10, role11;
};

// The order must match the rows of kTemplates, since the value is used as the index.
enum { kTplA, kTplB, kTplC, kTplD, kTplE, kTplF, kTplG, kTplH };

// The three counts are copied to the commander without a recount, so each must agree with its row:
// row E holds one 7, two 10s and one 11.
constexpr RoleTemplate kTemplates[8] = {
    {{10, 11, 11, 11}, 0, 1, 3},  // A
    {{7, 11, 11, 10}, 1, 1, 2},   // B
    {{7, 11, 10, 11}, 1, 1, 2},   // C
    {{7, 10, 11, 11}, 1, 1, 2},   // D
    {{7, 11, 10, 10}, 1, 2, 1},   // E
    {{7, 10, 11, 10}, 1, 2, 1},   // F
    {{7, 10, 10, 11}, 1, 2, 1},   // G
    {{7, 10, 10, 10}, 1, 3, 0},   // H
};

// The computer's own player leans one template further toward holding back: it has no
// template B and reaches each of C..G one draw later.
i32 TemplateFor(i32 v, bool computer) {
  if (v >= 9) return kTplA;
  if (computer) {
    switch (v) {
      case 8: return kTplC;
      case 7: return kTplD;
      case 6: return kTplE;
      case 5: return kTplF;
      case 4:
      case 3: return kTplG;
      default: return kTplH;
    }
  }
  switch (v) {
    case 8: return kTplB;
    case 7: return kTplC;
    case 6: return kTplD;
    case 5: return kTplE;
    case 4:
    case 3: return kTplF;
    // For the other player G covers -2 to 2 and only lower values reach H, while the computer's
    // own player gets H for everything below 3.
    default: return v >= -2 ? kTplG : kTplH;
  }
}

// ---------------------------------------------------------------------------
// Conversions of pool and reserve roles into missions

// The first group (0..4) in the role, or -1.
i32 FirstInRole(i32 p, i8 role) {
  for (i32 g = 0; g < kAiGroups; ++g)
    if (GroupAt(p, g)->mission == role) return g;
  return -1;
}

// The last group (4 down to 0) in the role, or -1.
i32 LastInRole(i32 p, i8 role) {
  for (i32 g = kAiGroups - 1; g >= 0; --g)
    if (GroupAt(p, g)->mission == role) return g;
  return -1;
}

void GiveMission(AiGroup* group, i32 mission) {
  // The code is written after the clearing, so the clearing can't undo it.
  Ai_GroupClearMission(group);
  group->mission = static_cast<i8>(mission);
}

// Up to count groups in the role, first ones first, get the mission.
void Convert(i32 p, i8 role, i32 mission, i32 count) {
  for (i32 i = 0; i < count; ++i) {
    // A converted group no longer carries the role, so the next search finds the following one.
    // The commander's counts and the group's reserve flag are left alone.
    const i32 g = FirstInRole(p, role);
    if (g < 0) return;
    GiveMission(GroupAt(p, g), mission);
  }
}

// Operations 13..17: one lead group with its own mission, the other pool groups with
// theirs, the reserves to mission 0.
void ConvertWithLead(i32 p, i32 operation, i32 leadMission, i32 othersMission) {
  AiCommander& c = g_aiCommander;
  const i32 poolBefore = c.groupsRole10[p];
  // The count is remembered because the branch below may raise it when a reserve is promoted.
  if (poolBefore < 2) {
    // Too few pool groups: the last reserve leads.
    const i32 g = LastInRole(p, kRoleReserve);
    if (g >= 0) {
      AiGroup* lead = GroupAt(p, g);
      GiveMission(lead, leadMission);
      // The lead stops being a reserve in flag and in both counts, so a later commitment passes it
      // by.
      lead->reserve = 0;
      ++c.groupsRole10[p];
      --c.groupsRole11[p];
    }
    // With one pool group and three reserves, the last reserve leads and the counts become 2 and
    // 2. One pool group then gets the other mission and the two remaining reserves get mission 0.
    Convert(p, kRolePool, othersMission, operation == 14 ? poolBefore : c.groupsRole10[p] - 1);
  } else if (operation == 14) {
    // Enough pool groups for a broad front: no lead.
    Convert(p, kRolePool, othersMission, c.groupsRole10[p]);
  } else {
    // The lead is taken from the back and must be converted first, or the loop over the others
    // could use it up. With template E group 3 leads, group 2 gets the other mission and group 1,
    // the reserve, mission 0.
    const i32 g = LastInRole(p, kRolePool);
    if (g >= 0) GiveMission(GroupAt(p, g), leadMission);
    Convert(p, kRolePool, othersMission, c.groupsRole10[p] - 1);
  }
  // The count is read only now, so a reserve promoted to lead is already taken off.
  Convert(p, kRoleReserve, 0, c.groupsRole11[p]);
}

// ---------------------------------------------------------------------------
// Cell scoring

// The strategic cell (x, y) as a location at its centre tile.
AiLocation CellPlace(i32 x, i32 y) {
  AiLocation place;
  Ai_LocationInitCell(&place, x, y, -1, 5, nullptr);
  return place;
}

i32 CellIndex(i32 x, i32 y) { return y * g_aiGridWidth + x; }

// The group's strongest mover class present: 1, then 2, then 3, else 0.
i32 GroupMoverClass(const AiGroup* group) {
  if (group->classPresent[1]) return 1;
  if (group->classPresent[2]) return 2;
  if (group->classPresent[3]) return 3;
  return 0;
}

// The extra for standing near an earlier group's centre.
i32 CrowdingPenalty(i32 d) {
  // Distances 0 and 1 cost the same. The caller adds this up over the earlier groups, so one at
  // distance 1 and one at distance 3 cost 256 + 97 = 353.
  if (d < 2) return 256;
  switch (d) {
    case 2: return 128;
    case 3: return 97;
    case 4: return 64;
    case 5: return 33;
    case 6: return 13;
    default: return 0;
  }
}

// The tile of the cell (-1..7) cheapest to hold for the class: tile cost plus exposure,
// no-way tiles left out; -1 when none scores below 5000.
i8 BestSubTile(const AiCell* cell, i32 k) {
  i8 best = -1;
  u32 bestScore = kNoScore;
  if (!cell) return best;
  for (i32 s = -1; s <= 7; ++s) {
    const u32 cost = cell->tileCost[s + 1][k];
    if (cost == kAiNoWay) continue;
    const u32 score = cost + cell->exposure[s + 1][k];
    // The centre is tried first and a tie keeps the earlier tile. The failure value -1 is also the
    // centre's own number, so a cell without a usable tile falls back to its centre.
    if (score < bestScore) {
      bestScore = score;
      best = static_cast<i8>(s);
    }
  }
  return best;
}

}  // namespace

// ---------------------------------------------------------------------------

void SAI_AssignGroupRoles(i32 player) {
  if (!Ai_IsPlayerSlot(player)) return;
  AiCommander& c = g_aiCommander;
  const i32 r = Rand_Next() % 4;
  // The draw adds 0..3 to the tempo, and a higher sum holds more groups back. Tempo 5 with a draw
  // of 3 gives 8, which is template C for the computer's player and B for the other.
  const i8 v = static_cast<i8>(static_cast<u8>(r + c.profile[player].tempo));
  const bool computer = player == c.aiSide;
  AiGroup* rear = GroupAt(player, 4);
  // The fifth group stands outside the templates: it gets mission 3 at once, so no role conversion
  // touches it.
  GiveMission(rear, 3);
  const RoleTemplate& t = kTemplates[TemplateFor(v, computer)];
  for (i32 g = 0; g < 4; ++g) {
    AiGroup* group = GroupAt(player, g);
    GiveMission(group, t.roles[g]);
    // The flag outlives the role. Once the reserves have been given missions, it is what still
    // marks them for SAI_CommitReserves and keeps them out of replanning.
    if (t.roles[g] == kRoleReserve) group->reserve = 1;
  }
  c.groupsRole7[player] = t.role7;
  c.groupsRole10[player] = t.role10;
  c.groupsRole11[player] = t.role11;
}

void SAI_MissionsForOperation(i32 player) {
  if (!Ai_IsPlayerSlot(player)) return;
  const AiCommander& c = g_aiCommander;
  const i32 op = c.operation[player];
  const i32 pool = c.groupsRole10[player];
  const i32 reserves = c.groupsRole11[player];
  switch (op) {
    // Below operation 8 the reserves take mission 1, and only the pool's mission differs between
    // the cases.
    case 0: case 1: case 2: case 3: case 4: case 6:
      Convert(player, kRolePool, 0, pool);
      Convert(player, kRoleReserve, 1, reserves);
      break;
    case 5:
      Convert(player, kRolePool, 1, pool);
      Convert(player, kRoleReserve, 1, reserves);
      break;
    case 7:
      Convert(player, kRolePool, 2, pool);
      Convert(player, kRoleReserve, 1, reserves);
      break;
    // From operation 8 on the reserves take mission 0. Groups with role 7 are touched by none of
    // the conversions.
    case 8: case 9: case 10: case 11:
      Convert(player, kRolePool, 4, pool);
      Convert(player, kRoleReserve, 0, reserves);
      break;
    case 12:
      Convert(player, kRolePool, 5, pool);
      Convert(player, kRoleReserve, 0, reserves);
      break;
    case 13: ConvertWithLead(player, op, 8, 5); break;
    case 14: ConvertWithLead(player, op, 5, 5); break;
    case 15: ConvertWithLead(player, op, 4, 5); break;
    case 16: ConvertWithLead(player, op, 0, 5); break;
    case 17: ConvertWithLead(player, op, 4, 4); break;
    // An unknown operation leaves the roles standing.
    default: break;
  }
}

void SAI_ChooseGroupAnchors(i32 player, const SectorLists* lists) {
  if (!Ai_IsPlayerSlot(player) || !lists || !g_aiCells) return;
  AiCommander& c = g_aiCommander;
  const AiLocation* centre = &c.zoneCentre[player];
  const i32 axis = c.axisDirection[player];
  for (i32 g = 0; g < kAiGroups; ++g) {
    AiGroup* group = GroupAt(player, g);
    // A group that still holds a role is scored as if it had mission 0.
    const i32 m = IsMissionCode(group->mission) ? group->mission : 0;
    i8 l = IsBand(lists->flank[g]) ? lists->flank[g] : 1;
    i8 d = IsBand(lists->depth[g]) ? lists->depth[g] : 1;
    // A sector of fewer than two cells gives up its flank or its depth for the middle band,
    // whichever leaves more cells. With 4 cells for the middle flank and 3 for the middle depth
    // the flank moves; a tie moves the depth.
    if (Ai_SectorCells(l, d, player) < 2) {
      const i32 a = Ai_SectorCells(1, d, player);
      const i32 b = Ai_SectorCells(l, 1, player);
      if (a <= 1 && b <= 1) {
        l = 1;
        d = 1;
      } else if (a > b) {
        l = 1;
      } else {
        d = 1;
      }
    }
    i32 best = kNoScore;
    AiLocation winner;
    Ai_LocationInit(&winner);
    for (i32 y = 0; y < g_aiGridHeight; ++y) {
      for (i32 x = 0; x < g_aiGridWidth; ++x) {
        const AiLocation cell = CellPlace(x, y);
        const AiCellValue* value = Ai_CellValueAt(&cell);
        // Only cells of the player's own zone can become an anchor.
        if (!value || value->zoneSlot < 0 ||
            g_aiSim.sideToPlayerSlot(value->zoneSlot) != player)
          continue;
        const i32 lateral = Ai_CellSideOf(centre, &cell, axis);
        const i32 depth = Ai_CellDepthOf(centre, &cell, axis);
        i32 s = Ai_CellAreaExposure(&cell);
        // A cell outside the wanted sector is made dearer but not excluded, so a clearly better
        // one can still win.
        if (lateral != l || depth != d) s += 128;
        const i32 index = CellIndex(x, y);
        const i32 e = value->enemyDistance;
        switch (m) {
          case 0:
            // Gains are subtracted because the lowest score wins; here the value of nearby
            // objectives counts double.
            s += -2 * Ai_ObjectiveValueNear(&cell, 1) + Ai_CellViewWeight(index, -1, -1, 1);
            break;
          case 1:
            s += -Ai_ObjectiveValueBehind(&cell, axis) - Ai_ObjectiveValueNear(&cell, 1) +
                 Ai_CellViewWeight(index, 0, 1, 1);
            break;
          case 2:
            s += -2 * Ai_ObjectiveValueBehind(&cell, axis) + Ai_CellViewWeight(index, 0, -1, 0);
            break;
          case 3: s += Ai_CellViewWeight(index, -1, -1, -1); break;
          case 4:
          // Each step of enemy distance costs 5, which pulls these anchors toward the front.
          case 8: s += -Ai_ObjectiveValueNear(&cell, 1) + 5 * e; break;
          case 5: {
            // The middle is charged the sum of both grid dimensions, which pushes the group to a
            // flank and there toward the edge. On a 20 by 20 grid a middle cell pays 200, a flank
            // cell three from the edge 15.
            const i32 room = lateral == 1 ? g_aiGridHeight + g_aiGridWidth
                                          : Ai_CellsToEdge(&cell, axis, lateral);
            s += 5 * e + 5 * room;
            break;
          }
          default: s += 10 * e; break;  // 6, 7
        }
        // Groups 1..3 keep clear of the groups before them, except those with mission 7 or 3.
        // Group 4 is placed without regard to the others.
        if (g >= 1 && g <= 3) {
          for (i32 h = 0; h < g; ++h) {
            const AiGroup* earlier = GroupAt(player, h);
            if (earlier->mission == 7 || earlier->mission == 3) continue;
            s += CrowdingPenalty(Ai_CellDistance(&cell, &earlier->centre));
          }
        }
        // Equal scores keep the cell found first, going row by row.
        if (s < best) {
          best = s;
          winner = cell;
        }
      }
    }
    // If no cell qualified, the group keeps the anchor it had.
    if (best < kNoScore) Ai_GroupSetAnchor(group, &winner);
  }
}

namespace {

// One depth band forward of the default; in front of the forward band lies the ground of
// no zone, which has no depth.
void BandForward(i32 defaultDepth, i32* side, i32* depth) {
  *depth = defaultDepth - 1;
  // Depth 2 becomes 1, and depth 0 leaves the zone: side and depth both turn to -1. A depth that
  // was already -1 ends up there as well.
  if (*depth < 0) {
    *side = -1;
    *depth = -1;
  }
}

}  // namespace

void SAI_AssignGroupTargets(i32 player, i32 enemy, const SectorLists* lists) {
  if (!Ai_IsPlayerSlot(player) || !lists || !g_aiCells) return;
  AiCommander& c = g_aiCommander;
  const i32 op = c.operation[player];
  const i32 pAxis = c.axisDirection[player];
  // The operation's target side: none stays none, anything but a side is the player's own.
  i32 targetSide = lists->side[5];
  // Entry 5 of the sector lists describes the operation as a whole; entries 0..3 belong to the
  // groups.
  if (targetSide != 0 && targetSide != 1 && targetSide != -1) targetSide = player;
  const i32 defaultFlank = IsBand(lists->flank[5]) ? lists->flank[5] : 1;
  i32 defaultDepth = lists->depth[5];
  // A missing depth means the forward band, except on the ground of no zone, where having none is
  // correct.
  if (!IsBand(defaultDepth) && targetSide != -1) defaultDepth = 0;

  for (i32 g = 0; g < 4; ++g) {
    AiGroup* group = GroupAt(player, g);
    const i32 m = group->mission;
    i32 t = -1, l = lists->flank[g], d = -1;
    switch (m) {
      case 2:
        t = player;
        // Mission 2 aims into the player's own zone, one band behind the group's sector and no
        // deeper than the last band.
        d = std::min(lists->depth[g] + 1, 2);
        break;
      case 4:
      case 5:
        t = targetSide;
        d = defaultDepth;
        if (op == 11 && m == 4) l = 1;
        // In operation 15 mission 4 belongs to the lead, which therefore aims one band ahead of
        // the groups with mission 5.
        if (op == 15 && m == 4) BandForward(defaultDepth, &t, &d);
        break;
      case 6:
      case 7:
        t = targetSide;
        // On the operation's own flank the group aims one band past the target. If that isn't yet
        // the enemy's zone, it goes straight to the enemy's forward band; on other flanks it aims
        // one band ahead.
        if (l == defaultFlank && op >= 8 && op <= 17) {
          d = std::min(defaultDepth + 1, 2);
          if (t != enemy) {
            t = enemy;
            d = 0;
          }
        } else {
          BandForward(defaultDepth, &t, &d);
        }
        break;
      case 8:
        t = -1;
        d = -1;
        break;
      default: continue;  // 0, 1, 3 and the roles: no target
    }
    // Too small a sector borrows a neighbouring band.
    if (Ai_SectorCells(static_cast<i8>(l), static_cast<i8>(d), t) < 2) {
      // The ground of no zone has no depth bands to borrow from, so the choice is between its
      // middle flank and the enemy's zone.
      if (t == -1) {
        const i32 a = Ai_SectorCells(1, static_cast<i8>(d), -1);
        const i32 b = Ai_SectorCells(static_cast<i8>(l), 0, enemy);
        if (a <= 1 && b <= 1) {
          l = 1;
          t = enemy;
          d = 1;
        } else if (a <= b) {
          t = enemy;
          d = 1;
        } else {
          l = 1;
        }
      } else {
        const i32 a = Ai_SectorCells(1, static_cast<i8>(d), t);
        const i32 b = Ai_SectorCells(static_cast<i8>(l), 1, t);
        if (a <= 1 && b <= 1) {
          l = 1;
          d = 1;
        } else if (a > b) {
          l = 1;
        } else {
          d = 1;
        }
      }
    }
    const i32 k = GroupMoverClass(group);
    // The entry after the players' own holds the centre of the ground of no zone.
    const AiLocation* centre = &c.zoneCentre[t == -1 ? kAiPlayers : t];
    const i32 tAxis = t == -1 ? -1 : c.axisDirection[t];
    i32 best = kNoScore;
    AiLocation winner;
    Ai_LocationInit(&winner);
    for (i32 y = 0; y < g_aiGridHeight; ++y) {
      for (i32 x = 0; x < g_aiGridWidth; ++x) {
        const AiLocation cell = CellPlace(x, y);
        const AiCellValue* value = Ai_CellValueAt(&cell);
        if (!value || value->zoneSlot != t) continue;
        // The flank is judged along the player's own axis, the depth along that of the side whose
        // zone is aimed at.
        const i32 lateral = Ai_CellSideOf(centre, &cell, pAxis);
        const i32 depth = t == -1 ? -1 : Ai_CellDepthOf(centre, &cell, tAxis);
        i32 s = Ai_CellAreaExposure(&cell);
        if (lateral != l || depth != d) s += 128;
        const i32 near = Ai_ObjectiveValueNear(&cell, 1);
        switch (m) {
          case 2:
            // The distance to the anchor counts here, so the anchors have to be chosen before the
            // targets.
            s += Ai_CellDistance(&cell, &group->anchor) - Ai_ObjectiveValueBehind(&cell, pAxis) -
                 near;
            break;
          case 4:
          case 5: s += -near - Ai_ObjectiveValueNear(&cell, 0); break;
          case 6:
          case 7: s += -near + Ai_CellViewWeight(CellIndex(x, y), 0, -1, -1); break;
          default: s += Ai_CellViewWeight(CellIndex(x, y), 0, -1, 0); break;  // 8
        }
        if (s >= best) continue;
        // Vehicle classes refuse a cell with buildings. The test comes after the score, so tiles
        // are counted only for cells that would otherwise win.
        if ((k == 1 || k == 2) && Ai_CellBuildingTiles(&cell, nullptr) > 0) continue;
        best = s;
        winner = cell;
      }
    }
    // Without a qualifying cell the group keeps its mission and is given no target here.
    if (best >= kNoScore) continue;
    const i8 sub = BestSubTile(Ai_CellOf(&winner), k);
    AiLocation target;
    Ai_LocationInitCell(&target, winner.cellX, winner.cellY, sub, 5, nullptr);
    Ai_GroupSetMissionAt(group, m, &target);
  }
}

void SAI_ChooseGroupMission(i32 player, i32 g) {
  if (!Ai_IsPlayerSlot(player) || g < 0 || g >= kAiGroups) return;
  const i32 m = SAI_NextGroupMission(player, g);
  // Any other answer leaves the group's present mission untouched, since nothing has been cleared
  // yet.
  if (!IsMissionCode(m)) return;
  AiGroup* group = GroupAt(player, g);
  Ai_GroupClearMission(group);
  Ai_GroupEndMission(group);
  // The target is looked for after the old mission is ended. The location returned belongs to this
  // function, which frees it once the mission is set.
  AiLocation* target = SAI_MissionTarget(player, g, m);
  if (target) {
    Ai_GroupSetMissionAt(group, m, target);
    Ai_FreeLocation(target);
  } else {
    group->mission = static_cast<i8>(m);
  }
}

void SAI_Replan() {
  ++g_aiReplanCalls;
  const i32 p = g_aiCommander.aiSide;
  if (!Ai_IsSide(p)) return;
  // The rear group is never asked; reserves wait for their commitment.
  for (i32 g = 0; g < 4; ++g) {
    AiGroup* group = GroupAt(p, g);
    // One member with good morale is enough. Only a flag is raised here; the new mission is chosen
    // elsewhere.
    if (!HasSteadyMember(group) || group->reserve || group->mission == 7) continue;
    group->replan = 1;
  }
}

bool SAI_ShouldCommitReserve(i32 player) {
  const i32 side = g_aiSim.playerToSide(static_cast<i8>(player));
  if (!Ai_IsSide(side)) return false;
  if (!Ai_IsSide(player)) return true;
  const AiCommander& c = g_aiCommander;
  if (c.points.current[player] < 1) return true;
  const i32 clock = g_aiSim.battleClock();
  const i32 timeLimit = g_aiSim.timeLimit();
  // With a time limit, the reserves are released for certain once 3000 or less of it remains.
  if (timeLimit != 0 && timeLimit - clock < 3001) return true;
  const i32 tempo = c.profile[player].tempo;
  // A posture that differs from the one at the start brings the moment forward by a tenth of the
  // limit.
  const i32 w = c.posture[player] == c.startPosture[player] ? 0 : -100;
  const i32 loss =
      (SAI_FirepowerLossPercent(side, player) + SAI_SoldierLossPercent(side, player)) / 2;
  const i64 limit = g_gameState && g_gameState->endTimer ? g_gameState->timerValue : 18000;
  // A long limit and a high tempo pass 32 bits.
  const i64 moment = limit * ((tempo + 12) * 25 + w - 25 * (loss / 5)) / 1000;
  // With a limit of 18000, tempo 5, an unchanged posture and 20 percent loss, the factor is 17 *
  // 25 - 25 * 4 = 325 and the moment 5850. Losses count in steps of five percent, and each step
  // brings it forward.
  if (clock <= moment) return false;
  // Past the moment each call is a new draw: tempo 5 gives a chance of 20 percent, and from tempo
  // 15 on it is zero.
  return Rand_Next() % 100 < (15 - tempo) * 2;
}

void SAI_CommitReserves(i32 player) {
  if (!Ai_IsPlayerSlot(player)) return;
  AiCommander& c = g_aiCommander;
  // The mark is set for any player slot, even one that isn't a side and has no groups moved below.
  c.reserveCommitted[player] = 1;
  if (!Ai_IsSide(player)) return;
  for (i32 g = 0; g < kAiGroups; ++g) {
    AiGroup* group = GroupAt(player, g);
    // The search goes by the flag, because the reserves may long since carry a mission instead of
    // role 11.
    if (!group->reserve) continue;
    group->reserve = 0;
    GiveMission(group, kRoleCommitted);
    // Role 12 is no mission, so the group is flagged to ask for one. Both counts move with it to
    // stay in step.
    group->replan = 1;
    ++c.groupsRole10[player];
    --c.groupsRole11[player];
  }
}

void SAI_RechooseOperation(i32 player, i32 enemy, i32 posture) {
  if (!Ai_IsPlayerSlot(player)) return;
  AiCommander& c = g_aiCommander;
  const CommanderProfile& profile = c.profile[player];
  const bool postureKnown = posture >= 0 && posture <= 4;
  const i32 previous = c.operation[player];
  i8 scores[kAiOperations];
  for (i32 code = 0; code < kAiOperations; ++code) {
    const bool family012 = code >= 8;
    // Postures 0..2 admit only operations from 8 up, postures 3 and 4 only those below. An unknown
    // posture excludes neither family.
    if (!profile.operationAvailable[code] || (posture >= 0 && posture <= 2 && !family012) ||
        (posture >= 3 && posture <= 4 && family012)) {
      scores[code] = -1;
      continue;
    }
    // The first operation of each family scores a flat 0, without a draw, and serves as the
    // fallback when nothing scores higher.
    if (code == 0 || code == 8) {
      scores[code] = 0;
      continue;
    }
    // Without a known posture there is no preference to add, so the first available operation that
    // needs scoring ends the choice with operation 0.
    if (!postureKnown) {
      c.operation[player] = 0;
      return;
    }
    // The running operation gets 5 extra, as much as the best draw, which keeps the choice from
    // flickering. A draw of 3, this bonus, a preference of 4 and an evaluation of 10 make 22.
    u8 sum = static_cast<u8>(Rand_Next() % 6 + (code == previous ? 5 : 0));
    sum = static_cast<u8>(sum + SAI_RechoicePreference(posture, code));
    sum = static_cast<u8>(sum + static_cast<u8>(SAI_EvaluateOperation(player, enemy, code)));
    // The sum wraps at eight bits and is then read as signed, so a total of 130 would count as
    // -126. The parts have to stay small.
    scores[code] = static_cast<i8>(sum);
  }
  c.operation[player] = SAI_BestScoreIndex(scores);
  // An unchanged operation leaves the groups at their missions.
  if (c.operation[player] != previous) SAI_ReleaseGroupsToPool(player);
}

void SAI_ReleaseGroupsToPool(i32 player) {
  if (!Ai_IsSide(player)) return;
  // Back to the pool: at the next step each asks for a mission of its own.
  for (i32 g = 0; g < kAiGroups; ++g) {
    AiGroup* group = GroupAt(player, g);
    // Reserves wait for their commitment, and groups with mission 7 or 3 keep what they are doing.
    if (group->reserve || group->mission == 7 || group->mission == 3) continue;
    GiveMission(group, kRolePool);
  }
}

bool SAI_WantsCeaseFire() {
  Ai_Hook("hook SAI_WantsCeaseFire");
  return Ai_CeaseFireAnswer();
}

bool Ai_CeaseFireAnswer() {
  const AiCommander& c = g_aiCommander;
  bool accept = false;
  // From phase 2 on the answer is yes even if nobody asked.
  if (c.phase >= 2) {
    accept = true;
  } else {
    const bool asked = g_battle && c.enemySide < kMaxPlayers && g_battle->endRequest[c.enemySide];
    if (asked && c.phase == 1) {
      accept = true;
    } else if (asked) {
      const bool noLimit = !g_gameState || !g_gameState->endTimer;
      const bool singleBattle = g_gameState && g_gameState->gameKind == 1;
      // This needs a battle without a time limit, game kind 1 and points that have been steady for
      // more than 30.
      if (noLimit && singleBattle && Ai_PointsSteadyTime() > 30) {
        accept = true;
      } else if (c.points.startTotal >= 1 && Ai_IsSide(c.aiSide)) {
        // The computer must hold at least the whole starting total. With a total of 8, holding 8
        // gives 100 and accepts, while 7 gives 87 and refuses.
        accept = c.points.current[c.aiSide] * 100 / c.points.startTotal >= 100;
      }
    }
  }
  if (!accept) return false;
  // Accepting also acts on the game, so this must not be called just to look up the answer.
  SAI_FleeWhenBeaten();
  return true;
}
