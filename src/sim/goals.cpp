// The strategic layer's goals as the battle reads them, and whether a team stands at its
// goal.
#include "sim/goals.h"

#include "sim/sim_local.h"
#include "sim/team_access.h"

#include "ai/ai.h"

#include <cstdio>

using namespace team_access;

namespace {

constexpr u8 kNoSubTile = 254;
constexpr u32 kMoveGoal = 1;
constexpr u8 kMountPoint = 3;
constexpr u8 kDismountPoint = 4;
constexpr u32 kAttack = 17;

}  // namespace

Team* COM_GoalTeam(AiGoal* goal) {
  Team* team = Ai_UnitTeam(Ai_GoalUnit(goal));
  if (!team) return nullptr;
  team->goal = goal;
  const u8 sub = static_cast<u8>(Ai_GoalSubTile(goal));
  team->goalSubPosition = sub == kNoSubTile ? Ai_GoalFacingByte(goal) : sub;
  // Goals of types 9 and 10 are not carried out. Their outcome is not reported here: the
  // goal may be freed by the report, and the slice still reads it for the order, so the
  // slice reports it after giving the order.
  const u32 type = Ai_GoalType(goal);
  if (type == 9 || type == 10) team->goal = nullptr;
  return team;
}

bool COM_GoalIsOpen(AiGoal* goal) { return Ai_GoalOpenWord(goal) == 0; }

bool COM_GoalIsPlayerOrder(AiGoal* goal) { return Ai_GoalIsPlayerOrder(goal); }

Team* COM_GoalTargetTeam(AiGoal* goal) { return Ai_UnitTeam(Ai_GoalTargetUnit(goal)); }

u32 COM_GoalPlace(AiGoal* goal, u8* subElement, u32 defaultTile, u8 defaultSub) {
  if (!goal) return 0xFFFFFFFFu;
  u8 sub = Ai_GoalTilePos(goal);
  if (sub >= kNoSubTile) sub = defaultSub;
  if (sub > 15) sub = 5;
  if (subElement) *subElement = sub;
  const i32 tile = Ai_GoalTileIndex(goal);
  return tile < 0 ? defaultTile : static_cast<u32>(tile);
}

i32 COM_GoalTypeToOrder(AiGoal* goal) {
  if (!goal) return 0;
  const u8 locationKind = Ai_UnitLocationKind(Ai_GoalUnit(goal));
  if (locationKind == kMountPoint) return 15;
  if (locationKind == kDismountPoint) return 16;
  const u32 type = Ai_GoalType(goal);
  switch (type) {
    case kMoveGoal:
      switch (Ai_GoalMovePace(goal)) {
        case 0: return 18;  // Run
        case 2: return 11;  // Sneak
        default: return 14;  // Move
      }
    case 5:
    case 9:
    case 10:
      return 0;
    case 6:
    case 7:
      return Ai_GoalIsSmoke(goal) == 1 ? 8 : 17;
    case 11: return 12;
    case 12: return 2;
    case 13: return 19;
    case 14: return 5;
    default:
      // Left in the shared text only: nothing shows or logs it.
      std::snprintf(g_errorText, sizeof g_errorText, "Unknown goal type %d received.",
                    static_cast<i32>(type));
      return 12;
  }
}

i8 COM_GoalMoveStyle(Team* team) {
  if (!team || !team->goal) return 2;
  switch (Ai_GoalStance(team->goal)) {
    case 1: return 1;
    case 2: return 0;
    default: return 2;
  }
}

bool COM_TakeGoalFacing(Team* team) {
  if (!team) return false;
  const i8 facing = Ai_GoalFacing(team->goal);
  if (facing < 0 || facing > 7) return false;
  team->facing = static_cast<u8>(facing);
  return true;
}

AiGoal* COM_NextGoalForOrder() { return SAI_NextTaskGoalForOrder(); }

bool COM_IsNearTeamGoal(Team* team, Soldier* soldier, u32 tile, u8 subElement) {
  if (!team) return false;
  const i8 sub = static_cast<i8>(subElement);
  i32 distance;
  i32 radius;
  const Soldier* holder =
      team->weaponHolder != kNoSoldier ? SoldierAt(team->player, team->weaponHolder) : nullptr;
  if (IsMounted(*team)) {
    const Vehicle* vehicle = VehicleOf(*team);
    const u32 fromTile = vehicle ? vehicle->tile : tile;
    const u8 fromSub = vehicle ? vehicle->subElement : subElement;
    radius = COM_GoalRadius(team, team->goalTile, team->goalSubElement, fromTile, fromSub, 0);
    distance = Map_PositionDistance(static_cast<i32>(tile), sub, static_cast<i32>(team->goalTile),
                                    static_cast<i8>(team->goalSubElement), 0);
  } else if (soldier && holder && team->assistant >= 0 && soldier->index == team->assistant) {
    radius = 3;
    distance = Map_PositionDistance(static_cast<i32>(tile), sub, static_cast<i32>(holder->destTile),
                                    static_cast<i8>(holder->destSubElement), 0);
  } else {
    radius = COM_GoalRadius(team, team->goalTile, team->goalSubElement, tile, subElement, 0);
    distance = Map_PositionDistance(static_cast<i32>(tile), sub, static_cast<i32>(team->goalTile),
                                    static_cast<i8>(team->goalSubElement), 0);
  }
  if (distance <= radius) return true;
  // An attacking team's soldier that has only just stepped counts as there.
  return team->givenOrder.kind == kAttack && team->currentActivity.kind == kAttack && soldier &&
         soldier->tile == tile && soldier->subElement == subElement &&
         g_battleClock - team->stepTime < 50;
}
