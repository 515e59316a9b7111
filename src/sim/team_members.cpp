// Membership changes of a team: mounting and unloading, splitting off and returning,
// taking over a fallen member, surrender, the crew bailing out, and a soldier's health.
#include "sim/team_access.h"

#include "battle/battle.h"
#include "net/net.h"
#include "view/view.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

using namespace team_access;

namespace {

// Soldiers change teams, fall, surrender or leave their vehicle here, and the team records are
// kept in step. A team holds its men as indices in `members`, 0xFFFF marking an empty slot, and a
// man holds his team's index, so a move has to write both sides. Splitting off and bailing out
// claim a free team slot first, and `parentTeam` links the new team to the old one. SOL_SetHealth
// leads to TAI_OnMemberDown, which follows those links to rejoin a team that is down to one man.
constexpr u32 kTeamLossBits = 0x700000;
constexpr u32 kTeamLossRedecide = 0xF00000;
constexpr u32 kReactionBits = 0x0F000000;
constexpr i32 kKilledText = 28770;
constexpr i32 kDownText = 28771;
constexpr i32 kSplitNameText = 28772;
constexpr i32 kBailOutText = 28774;
constexpr i32 kAbandonGunText = 28775;
constexpr i32 kSurrenderText = 28776;
constexpr i32 kGunCrewName = 28759;
constexpr i32 kVehicleCrewName = 28760;
constexpr i32 kTankCrewName = 28805;
// Besides selecting the direction of a transfer, this value is stored as the order kind of an
// unloaded team, and TAI_SetTeamOrder unloads passengers on the same number.
constexpr u32 kUnloading = 16;
constexpr u32 kMounting = 15;

// Answers -1 when all slots are taken, which TAI_TransferMembers uses to stop filling a team.
i32 FirstEmptySlot(const Team& team) {
  for (i32 k = 0; k < kTeamMemberSlots; ++k)
    if (team.members[k] == kNoSoldier) return k;
  return -1;
}

// The index must belong to a real soldier: -1 casts to 0xFFFF and would match the first empty
// slot.
i32 SlotOf(const Team& team, i16 soldier) {
  for (i32 k = 0; k < kTeamMemberSlots; ++k)
    if (team.members[k] == static_cast<u16>(soldier)) return k;
  return -1;
}

bool HasMembers(const Team& team) {
  return std::any_of(std::begin(team.members), std::end(team.members),
                     [](u16 m) { return m != kNoSoldier; });
}

// Counts what TAI_NextTeamMember yields from a fresh cursor, not the stored memberCount; the two
// need not agree while a loss is being handled.
i32 LiveCount(Team* team) {
  i32 n = 0;
  u8 cursor = 0;
  while (TAI_NextTeamMember(team, &cursor)) ++n;
  return n;
}

// The first team slot of the player that holds no team; -1 none.
i32 FreeTeamSlot(u8 player) {
  if (player >= kMaxPlayers || !g_teams[player]) return -1;
  // The search runs to the capacity, not to g_teamCount, so it finds holes between teams as well
  // as slots past the last one. A caller that takes the slot must then call GrowTeamCount.
  for (i32 t = 0; t < g_teamCapacity[player]; ++t)
    if (g_teams[player][t].teamType == -1) return t;
  return -1;
}

// The count is one past the highest slot used and is never lowered here: with a count of 5, slot 7
// makes it 8 and slot 3 leaves it at 5.
void GrowTeamCount(u8 player, i32 slot) {
  if (g_teamCount[player] < slot + 1) g_teamCount[player] = static_cast<i16>(slot + 1);
}

// The text with its first "%s" replaced by the argument (at most `argumentSize`
// characters of it: record names need not end inside their field), at most `size` - 1
// characters; "%%" stands for "%", any other conversion is copied as it stands.
void FormatName(char* out, size_t size, const char* text, const char* argument,
                size_t argumentSize) {
  size_t n = 0;
  bool used = false;
  // One place stays reserved for the terminator, so text that is too long is cut and the loop
  // simply runs on without writing.
  auto put = [&](char c) {
    if (n + 1 < size) out[n++] = c;
  };
  for (const char* p = text ? text : ""; *p; ++p) {
    if (p[0] == '%' && p[1] == '%') {
      put('%');
      ++p;
    } else if (p[0] == '%' && p[1] == 's' && !used) {
      for (size_t i = 0; i < argumentSize && argument[i]; ++i) put(argument[i]);
      used = true;
      ++p;
    } else {
      put(*p);
    }
  }
  if (size) out[n] = '\0';
}

// The text goes in as an argument, not as the format, so a percent sign in a name is copied
// literally. Null gives an empty string.
void CopyText(char* out, size_t size, const char* text) {
  std::snprintf(out, size, "%s", text ? text : "");
}

// Run (18) to the cover at `tile`, without storing the order: the route, then what
// giving the order does besides; the facing it chooses is always kept.
void RunForCover(Team* team, u32 tile) {
  COM_PlanTeamRoute(team, tile);
  TAI_StartOrder(team, 18, 1, true);
}

// Moves the soldier from the giver's slot into the receiver.
void GiveBack(Team* receiver, Team* giver, i32 slot) {
  Soldier* s = MemberAt(*giver, slot);
  // The slot is emptied and the count lowered even if the index no longer leads to a soldier, so a
  // stale entry is cleared as well.
  giver->members[slot] = kNoSoldier;
  --giver->memberCount;
  if (!s) return;
  u8 changed = 0;
  // He goes back into the slot numbered by his own teamSlot, the one TAI_DetachSoldier emptied,
  // and not into the first free one. The receiver's note of him as a former member is then
  // dropped, but only if it names him.
  TAI_AddMemberToTeam(receiver, s, &changed);
  if (s->teamSlot < kTeamMemberSlots &&
      receiver->formerMembers[s->teamSlot] == static_cast<u16>(s->index))
    receiver->formerMembers[s->teamSlot] = kNoSoldier;
}

// The grades by range kept in the team: mode 0 soft targets, mode 1 armour.
void RefreshFirepower(Team* team) {
  u16 grades[6] = {};
  TAI_TeamFirepowerByRange(team, 0, grades);
  std::copy(std::begin(grades), std::end(grades), std::begin(team->firepowerSoft));
  TAI_TeamFirepowerByRange(team, 1, grades);
  std::copy(std::begin(grades), std::end(grades), std::begin(team->firepowerArmour));
}

// Called once for each able member, so the fallen man's goods are shared out over successive
// calls. A member with the same weapon type gets one round of each ammunition kind per call: with
// 3 rounds and two such members, each gains 1 and 1 stays. The first member whose slot holds no
// item takes the weapon and all rounds still left.
void TakeOverWeapons(Soldier* member, Soldier* fallen) {
  for (i32 k = 0; k < 4; ++k) {
    WeaponItem* theirs = ItemAt(fallen->weaponSlots[k]);
    if (!theirs) continue;
    WeaponItem* mine = ItemAt(member->weaponSlots[k]);
    if (mine) {
      // A member carrying another weapon type in this slot takes nothing from it, since the rounds
      // are counted per slot.
      if (mine->weaponType != theirs->weaponType) continue;
      for (i32 a = 0; a < 5; ++a) {
        // Both ends of the 16-bit count are guarded: the giver never drops below zero and the
        // taker never passes 32767.
        if (fallen->reserveAmmo[k][a] <= 0 || member->reserveAmmo[k][a] >= 32767) continue;
        --fallen->reserveAmmo[k][a];
        ++member->reserveAmmo[k][a];
      }
    } else {
      // The item and its rounds change hands: he who fell keeps neither.
      member->weaponSlots[k] = fallen->weaponSlots[k];
      theirs->holder = static_cast<u16>(member->index);
      for (i32 a = 0; a < 5; ++a) {
        member->reserveAmmo[k][a] = static_cast<i16>(
            std::min(32767, member->reserveAmmo[k][a] + fallen->reserveAmmo[k][a]));
        fallen->reserveAmmo[k][a] = 0;
      }
      // With the slot at -1, ItemAt answers null for the next member, so the weapon cannot be
      // taken twice.
      fallen->weaponSlots[k] = -1;
    }
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// Mounting and unloading

void TAI_TransferMembers(Team* receiver, Team* giver, u32 kind) {
  // Mounting moves the giver's soldiers into the receiver and notes the giver as their homeTeam;
  // unloading uses that note to pick out the men who belong to the receiver. Several teams can
  // therefore ride in one carrier and still be told apart.
  if (!receiver || !giver) return;
  for (i32 k = 0; k < kTeamMemberSlots; ++k) {
    Soldier* s = MemberAt(*giver, k);
    if (!s) continue;
    if (kind == kUnloading && s->homeTeam != receiver->index) continue;
    const i32 slot = FirstEmptySlot(*receiver);
    // A full receiver ends the transfer; the men not yet moved stay with the giver, and their
    // records are unchanged.
    if (slot < 0) break;
    giver->members[k] = kNoSoldier;
    --giver->memberCount;
    receiver->members[slot] = static_cast<u16>(s->index);
    s->team = receiver->index;
    ++receiver->memberCount;
    // Once unloaded a man has no home team, so a later unloading does not pick him again unless he
    // has mounted anew.
    s->homeTeam = kind == kMounting ? giver->index : static_cast<i16>(-1);
  }
  // Men who mount need no place on the map of their own here; the rest puts unloaded men beside
  // the carrier.
  if (kind != kUnloading) return;

  u8 cursor = 0;
  while (Soldier* s = TAI_NextTeamMember(receiver, &cursor)) {
    u32 tile = giver->tile;
    u8 sub = giver->subElement;
    // All three positions start at the carrier. Only the current one is then moved a step, so the
    // previous and destination tiles still name the carrier's place.
    s->tile = s->prevTile1 = s->destTile = tile;
    s->subElement = s->prevSubElement1 = s->destSubElement = sub;
    s->facing = giver->facing;
    i32 state = 1;
    const i32 direction = Map_NextSweepDirection(giver->facing & 7, &state, 1);
    i32 t = static_cast<i32>(tile);
    u8 e = sub;
    // Only an answer of 1 moves him; otherwise he stays on the carrier's own position.
    if (Map_StepPosition(static_cast<i8>(direction), &t, &e, 1) == 1) {
      s->tile = static_cast<u32>(t);
      s->subElement = e;
    }
    for (SoldierAction* action : {&s->legAction, &s->handAction}) {
      action->targetTile = s->tile;
      action->targetSubElement = s->subElement;
      action->direction = giver->facing;
    }
    s->legAction.code = 19;
    INT_SoldierActionStarted(static_cast<u16>(s->index), static_cast<i8>(s->player),
                             static_cast<u32>(g_battleClock), 0);
  }
  TAI_UpdateTeamPosition(receiver);
  // The goal and all four order records are set to where the team now stands, so none of them
  // still points to a place from before the ride.
  receiver->goalTile = receiver->tile;
  receiver->goalSubElement = receiver->subElement;
  for (TeamOrder* order : {&receiver->currentActivity, &receiver->previousActivity,
                           &receiver->runOrder, &receiver->givenOrder}) {
    order->tile = receiver->tile;
    order->subElement = receiver->subElement;
  }
  receiver->status = giver->status;
  INT_SendTeam(receiver);
  net_SendType63(receiver);
  Actor_ResetTeamActors(receiver);
}

// Answers false and changes nothing unless the team has a vehicle and its mountState is 3.
// Passengers whose own mountState is not 3 keep their link.
bool TAI_UnloadPassengers(Team* carrier, u8 placeBeside) {
  if (!carrier || carrier->vehicle == kNoVehicle || carrier->mountState != 3) return false;
  // A network client updates only the links, states and order kind; moving the soldiers and
  // sending the team to cover are left out there.
  const bool client = net_IsClient();
  for (Team*& link : carrier->passengers) {
    Team* p = link;
    if (!p || p->mountState != 3) continue;
    if (!client) TAI_TransferMembers(p, carrier, kUnloading);
    p->givenOrder.kind = kUnloading;
    p->mountState = 1;
    p->carrier = nullptr;
    if (placeBeside && !client) TAI_PlaceUnloadedTeam(p, carrier);
    link = nullptr;
  }
  carrier->mountState = 1;
  // Closes the gaps left by unloaded teams while keeping the order: empty, P, empty, Q becomes P,
  // Q, empty, empty. Each link is cleared before it is written back, so a team that need not move
  // survives.
  i32 to = 0;
  for (i32 from = 0; from < 4; ++from) {
    Team* p = carrier->passengers[from];
    carrier->passengers[from] = nullptr;
    if (p) carrier->passengers[to++] = p;
  }
  return true;
}

// Run after the soldiers have been transferred, since it looks for an able man in the team itself.
// A team with none gets status 5 and no route; one with no cover within reach keeps the carrier's
// status and stays put.
void TAI_PlaceUnloadedTeam(Team* team, Team* carrier) {
  if (!team || !carrier) return;
  bool able = false;
  for (i32 k = 0; k < kTeamMemberSlots && !able; ++k) {
    const Soldier* s = MemberAt(*team, k);
    able = s && BRun_IsSoldierAble(s);
  }
  if (team->memberCount < 1 || !able) {
    team->status = 5;
    return;
  }
  team->status = carrier->status;
  const i32 cover = COM_FindCoverPosition(team, team->tile, carrier->avoidMask, nullptr);
  if (cover < 0) return;
  RunForCover(team, static_cast<u32>(cover));
}

// ---------------------------------------------------------------------------
// Surrender

bool TAI_TeamMaySurrender(Team* team, u32 tile, i16 distance) {
  // More than a test: when the answer is true, the active friendly teams near by have already
  // surrendered. The team asked about is left out of that and remains for the caller to handle.
  if (!team || team->player >= kMaxPlayers) return false;
  if (team->status == 2 || team->status == 4 || team->status == 5 || IsMounted(*team))
    return false;
  const TeamContactRecord* contact =
      g_teamContacts[team->player] && team->index >= 0 ? &g_teamContacts[team->player][team->index]
                                                       : nullptr;
  if (!contact || contact->nearestKnownTeam < 0) return false;
  const Team* enemy = TeamAt(contact->nearestKnownPlayer, contact->nearestKnownTeam);
  // The nearest known enemy needs at least a third of this team's strength: 3 enemies are enough
  // against 9 men but not against 10.
  if (!enemy || 3 * enemy->memberCount < team->memberCount || enemy->status == 2) return false;
  // Below 50 any tile will do; from 50 to 79 the tile must be the team's own.
  if (distance >= 50 && !(tile == team->tile && distance < 80)) return false;
  if (!(team->stressWord & (0xCC000 | 0x7C)) && team->avgMorale >= 128) return false;
  // Low reaction levels need lower morale: an average of 110 is refused at level 1 but passes at
  // level 2. At 128 or more, the line above also asks for one of its stress bits.
  if (ReactionLevel(*team) <= 1 && team->avgMorale >= 102) return false;

  auto near = [team](const Team& other) {
    return &other != team && Sel_IsTeamActive(&other) &&
           Map_PositionDistance(static_cast<i32>(team->tile), static_cast<i8>(team->subElement),
                                static_cast<i32>(other.tile), static_cast<i8>(other.subElement),
                                0) < 21;
  };
  Team* teams = g_teams[team->player];
  const i32 count = teams ? g_teamCount[team->player] : 0;
  // All neighbours are asked before one is made to surrender, so a single steady team refuses for
  // the group and leaves it unchanged.
  for (i32 t = 0; t < count; ++t)
    if (near(teams[t]) && (ReactionLevel(teams[t]) < 2 || teams[t].morale > 256)) return false;
  for (i32 t = 0; t < count; ++t)
    if (near(teams[t]))
      TAI_TeamSurrenders(&teams[t], static_cast<i8>(contact->nearestInSightPlayer),
                         contact->nearestKnownTeam);
  return true;
}

void TAI_TeamSurrenders(Team* team, i8 captorPlayer, i16 captorTeam) {
  if (!team || team->status == 2 || team->status == 4 || team->status == 5 || IsMounted(*team))
    return;
  for (i32 k = 0; k < kTeamMemberSlots; ++k) {
    Soldier* s = MemberAt(*team, k);
    if (s && BRun_IsSoldierAble(s)) SOL_Surrender(s, captorPlayer, captorTeam, 1);
  }
  // Men who split off earlier give up too, but with -1 for both captor values, as no captor is
  // known for them.
  for (u16 former : team->formerMembers) {
    Soldier* s = former == kNoSoldier ? nullptr : SoldierAt(team->player, former);
    if (s && BRun_IsSoldierAble(s)) SOL_Surrender(s, -1, -1, 1);
  }
  // This status also makes a second call return at once.
  team->status = 2;
  TAI_UpdateTeamTotals(team);
  INT_ReleaseTeamFromOpponent(team);
  INT_TeamMessage(team, Res_GetString(kSurrenderText), 1, 11);
}

// ---------------------------------------------------------------------------
// Bail-out

Team* TAI_CrewBailsOut(Vehicle* vehicle) {
  if (!vehicle) return nullptr;
  Team* crew = TeamAt(vehicle->player, vehicle->crewTeam);
  if (!crew) return nullptr;
  // After a bail-out crewTeam names the wreck's team, so a repeated call returns that same team
  // and does nothing more.
  if (vehicle->damageFlags & 4) return crew;
  // The slot first: without one the vehicle team stays as it is.
  const i32 slot = FreeTeamSlot(crew->player);
  if (slot < 0) return crew;
  // Passengers must leave first: TAI_UnloadPassengers refuses a team without a vehicle, and the
  // copy below would otherwise carry their links into the wreck's record.
  if (crew->mountState == 3) {
    TAI_UnloadPassengers(crew, 1);
    crew->passengersUnloaded = 1;
  }
  GrowTeamCount(crew->player, slot);

  // The new record stays with the vehicle, while the soldiers keep the old one. That way their
  // team index remains right and only the copy has to be emptied.
  Team* wreck = &g_teams[crew->player][slot];
  *wreck = *crew;
  wreck->index = static_cast<i16>(slot);
  std::fill(std::begin(wreck->members), std::end(wreck->members), kNoSoldier);
  wreck->memberCount = 0;
  wreck->goal = nullptr;
  wreck->aiUnit = nullptr;
  wreck->parentTeam = crew->index;
  wreck->mountState = 1;
  wreck->commandValue = wreck->leadershipValue = 0;
  wreck->exposure = 4;
  wreck->status = vehicle->damageFlags < 8 ? 3 : 5;
  // Bit 4 marks the bail-out as done for the check at the top. Flags of 2 give the wreck status 3
  // and become 6; flags of 8 give status 5 and become 12.
  vehicle->damageFlags = static_cast<u8>(vehicle->damageFlags | 4);
  vehicle->crewTeam = static_cast<i16>(slot);
  std::fill(std::begin(vehicle->seats), std::end(vehicle->seats), static_cast<i16>(-1));

  INT_TeamMessage(crew, Res_GetString(IsVehicleTeam(*crew) ? kBailOutText : kAbandonGunText), 2,
                  1);

  // Kept in a local because the later steps still need the old kind after the team's own has been
  // replaced.
  const i32 kind = Kind(*crew);
  if (!(kind >= 13 && kind <= 21)) {
    const TeamType* type = TypeOf(*crew);
    // The crew is renamed only while it still bears its type's name, so a name of its own
    // survives. Gun crews are renamed regardless.
    if (type && std::strncmp(crew->userName, type->name, sizeof crew->userName) == 0) {
      const char* name = Res_GetString(kind == 1 || kind == 2 ? kTankCrewName : kVehicleCrewName);
      CopyText(crew->userName, sizeof crew->userName, name);
      CopyText(crew->teamName, sizeof crew->teamName, name);
    }
    // The slot number doubles as the direction, so the first eight men step out to different sides
    // instead of onto one spot.
    for (i32 k = 0; k < 8; ++k) {
      Soldier* s = MemberAt(*crew, k);
      if (!s) continue;
      i32 tile = static_cast<i32>(s->tile);
      u8 sub = s->subElement;
      // A step off the map is not taken: he stays where he is.
      if (Map_StepPosition(static_cast<i8>(k), &tile, &sub, 1) != 1) continue;
      s->tile = static_cast<u32>(tile);
      s->subElement = sub;
      Map_SetOccupied(tile, static_cast<i8>(sub), 1, s->side);
      SOL_SetStance(s, 0);
      INT_SoldierActionStarted(static_cast<u16>(s->index), static_cast<i8>(s->player),
                               static_cast<u32>(g_battleClock), 0);
    }
  } else {
    const char* name = Res_GetString(kGunCrewName);
    CopyText(crew->userName, sizeof crew->userName, name);
    CopyText(crew->teamName, sizeof crew->teamName, name);
  }

  for (i32 k = 0; k < kTeamMemberSlots; ++k) {
    Soldier* s = MemberAt(*crew, k);
    if (!s) continue;
    // A weapon tied to a vehicle stays behind: the man's slot and the item's holder are both
    // cleared, so neither still points to the other.
    for (i32 w = 0; w < 3; ++w) {
      WeaponItem* item = ItemAt(s->weaponSlots[w]);
      if (!item || item->vehicle == kNoVehicle) continue;
      s->weaponSlots[w] = -1;
      item->holder = kNoSoldier;
    }
    SOL_SetRestAction(s, 1);
  }

  const i32 newKind = kind == 1 || kind == 2 ? 0 : 3;
  INT_ChangeTeamKind(crew, newKind);
  crew->teamKind = static_cast<u32>(newKind);
  INT_SetAiUnitVehicleValue(crew, 140);
  INT_ReportOrderResult(crew, 14);
  // The old vehicle is remembered before the link is cut; swapping these two lines would lose it.
  crew->startVehicle = crew->vehicle;
  crew->vehicle = kNoVehicle;
  crew->bailedOut = 1;
  crew->stressWord = (crew->stressWord & ~kReactionBits) | kTeamLossBits | kReactionBits;

  // Comes after the change of kind and the cut link, so the run to cover is started for a team
  // without a vehicle.
  const i32 cover = COM_FindCoverPosition(crew, crew->tile, crew->avoidMask, nullptr);
  if (cover >= 0) RunForCover(crew, static_cast<u32>(cover));

  INT_RegisterNewTeam(wreck);
  net_SendBailout(wreck);
  return wreck;
}

// ---------------------------------------------------------------------------
// Splitting off and joining

Team* TAI_DetachSoldier(Team* team, Soldier* soldier) {
  if (!team || !soldier) return nullptr;
  const i32 slot = SlotOf(*team, soldier->index);
  // The new team's slot first: without one nothing changes.
  const i32 free = FreeTeamSlot(team->player);
  if (slot < 0 || free < 0) return nullptr;
  const u16 me = static_cast<u16>(soldier->index);

  // The post he held is vacated. TAI_RedistributeWeapons follows for the weapon holder, the
  // assistant and the fourth member, but not for the third.
  if (team->weaponHolder == me) {
    team->weaponHolder = kNoSoldier;
    TAI_RedistributeWeapons(team);
  } else if (team->assistant == soldier->index) {
    team->assistant = -1;
    TAI_RedistributeWeapons(team);
  } else if (team->fourthMember == me) {
    team->fourthMember = kNoSoldier;
    TAI_RedistributeWeapons(team);
  } else if (team->thirdMember == soldier->index) {
    team->thirdMember = -1;
  }
  if (team->leaderMember == me) team->leaderMember = kNoSoldier;
  team->members[slot] = kNoSoldier;
  // The parent remembers him under the same slot number that he keeps in the new team.
  // TAI_OnMemberDown and TAI_TeamSurrenders find him through this entry.
  team->formerMembers[slot] = me;

  // The record is reset before anything is written into it; done later, this would wipe the copied
  // orders and route.
  TAI_InitTeamRecord(static_cast<i16>(free), team->side, static_cast<i8>(team->player));
  Team* split = &g_teams[team->player][free];
  split->index = static_cast<i16>(free);
  split->player = team->player;
  split->side = team->side;
  split->members[slot] = me;
  split->teamType = team->teamType;
  split->teamKind = team->teamKind;
  split->stressWord = team->stressWord;
  split->moraleBoostFlags = team->moraleBoostFlags;
  split->stress = team->stress;
  split->givenOrder = team->givenOrder;
  split->currentActivity = team->currentActivity;
  split->runOrder = team->runOrder;
  split->goalTile = team->goalTile;
  split->goalSubElement = team->goalSubElement;
  split->routeCount = team->routeCount;
  std::copy(std::begin(team->route), std::end(team->route), std::begin(split->route));
  // State 33 gives the new team status 2, the one a surrendered team carries.
  split->status = soldier->state == 33 ? 2 : 1;
  split->exposure = static_cast<u8>(soldier->exposure);
  FormatName(split->userName, sizeof split->userName, Res_GetString(kSplitNameText),
             team->userName, sizeof team->userName);
  split->memberCount = 1;
  split->parentTeam = team->index;

  soldier->team = static_cast<i16>(free);
  GrowTeamCount(team->player, free);

  TAI_UpdateTeamPosition(split);
  TAI_UpdateTeamTotals(split);
  TAI_UpdateTeamMorale(split);
  RefreshFirepower(split);
  INT_RegisterNewTeam(split);
  TAI_UpdateTeamPosition(team);
  TAI_UpdateTeamTotals(team);
  TAI_UpdateTeamMorale(team);
  return split;
}

void TAI_AddMemberToTeam(Team* team, Soldier* soldier, u8* leaderChanged) {
  if (!team || !soldier || soldier->teamSlot >= kTeamMemberSlots) return;
  team->members[soldier->teamSlot] = static_cast<u16>(soldier->index);
  soldier->team = team->index;
  static constexpr u32 kLeaderKinds[] = {1, 3, 4, 5, 6, 12, 15, 18, 20, 22, 24, 28};
  if (std::find(std::begin(kLeaderKinds), std::end(kLeaderKinds), soldier->state) !=
      std::end(kLeaderKinds)) {
    const Soldier* leader =
        team->leaderMember == kNoSoldier ? nullptr : SoldierAt(team->player, team->leaderMember);
    // Only a higher rank displaces a leader, so at equal rank the present one stays. The flag is
    // only ever set, so the caller has to clear it beforehand.
    if (!leader || leader->rank < soldier->rank) {
      team->leaderMember = static_cast<u16>(soldier->index);
      if (leaderChanged) *leaderChanged = 1;
    }
  }
  // He joins the route two points past the team's index, limited to the route's count: with 5
  // points, index 1 gives 3 and index 4 gives 5. Without a route he gets 0.
  soldier->waypointIndex = team->routeCount > 0
                               ? static_cast<i16>(std::min<i32>(team->routeCount, team->routeIndex + 2))
                               : static_cast<i16>(0);
  TAI_RedistributeWeapons(team);
  if (g_placementTrial) return;
  TAI_UpdateTeamPosition(team);
  TAI_UpdateTeamTotals(team);
  TAI_UpdateTeamMorale(team);
}

void TAI_TakeFirstMember(Team* receiver, Team* giver) {
  if (!receiver || !giver) return;
  const i32 slot = [&] {
    for (i32 k = 0; k < kTeamMemberSlots; ++k)
      if (giver->members[k] != kNoSoldier) return k;
    return -1;
  }();
  if (slot < 0) return;
  GiveBack(receiver, giver, slot);
  // A giver left without members is reset, so no empty split team lingers.
  if (!HasMembers(*giver)) TAI_InitTeamRecord(giver->index, giver->side, static_cast<i8>(giver->player));
}

// ---------------------------------------------------------------------------
// A member down, and health

void TAI_OnMemberDown(Team* team, Soldier* soldier) {
  if (!team || !soldier) return;
  Team* t = team;
  const i32 live = LiveCount(team);
  if (live == 1) {
    // The last man of an original team calls back the men who split off, one from each of their
    // teams. The last man of a split team goes back to his parent instead.
    if (team->parentTeam < 0) {
      for (u16 former : team->formerMembers) {
        const Soldier* s = former == kNoSoldier ? nullptr : SoldierAt(team->player, former);
        Team* split = s ? TeamAt(team->player, s->team) : nullptr;
        if (split && split != team) TAI_TakeFirstMember(team, split);
      }
    } else if (Team* parent = TeamAt(team->player, team->parentTeam)) {
      u8 cursor = 0;
      if (TAI_NextTeamMember(team, &cursor)) {
        // The iterator leaves its cursor one past the slot it returned, hence the minus one.
        GiveBack(parent, team, cursor - 1);
        if (!HasMembers(*team))
          TAI_InitTeamRecord(team->index, team->side, static_cast<i8>(team->player));
      }
      // From here on the parent is the team to be updated, as the split one may just have been
      // reset.
      t = parent;
    }
  } else if (live > 1) {
    const bool foot = !IsMounted(*team);
    if (foot) TAI_RedistributeWeapons(team);
    // The shock is shared out over the team: an attrL of 60 gives 160, which is 20 for each man in
    // a team of 8 and 40 in a team of 4.
    const i32 shock = team->memberCount > 0 ? (soldier->attrL + 100) / team->memberCount : 0;
    u8 cursor = 0;
    while (Soldier* s = TAI_NextTeamMember(team, &cursor)) {
      s->shockStress = COM_ModifyTrait(s->shockStress, shock);
      if (foot && BRun_IsSoldierAble(s)) TakeOverWeapons(s, soldier);
    }
  }
  if (!IsVehicleTeam(*t))
    Map_ClearOccupied(static_cast<i32>(soldier->tile), static_cast<i8>(soldier->subElement), 1);
  if (IsMounted(*t)) {
    if (Vehicle* vehicle = VehicleOf(*t)) {
      bool seated = false;
      // One able man in a seat is enough to keep the vehicle manned by reseating. With none, bit 8
      // and status 5 are set, and passengers still aboard share that status.
      for (i16 seat : vehicle->seats) {
        const Soldier* s = seat >= 0 ? SoldierAt(t->player, static_cast<u32>(seat)) : nullptr;
        if (s && BRun_IsSoldierAble(s)) seated = true;
      }
      if (seated) {
        TAI_ReseatVehicleCrew(t);
      } else {
        vehicle->damageFlags = static_cast<u8>(vehicle->damageFlags | 8);
        t->status = 5;
        t->passengerCount = 0;
        if (t->mountState == 3)
          for (Team* p : t->passengers)
            if (p) p->status = 5;
      }
    }
  }
  SOL_SetRestAction(soldier, 1);
  SOL_SetRestAction(soldier, 0);
  TAI_UpdateTeamPosition(t);
  TAI_UpdateTeamTotals(t);
  TAI_UpdateTeamMorale(t);
  if (t->memberCount == 0) {
    RefreshFirepower(t);
    t->commandValue = 0;
    INT_ReleaseTeamFromOpponent(t);
    INT_PlaySoundCue(39, t);
  }
}

bool SOL_SetHealth(Team* team, Soldier* soldier, u32 health, u32 cause) {
  if (!team || !soldier) return false;
  // Health only gets worse here, and a man at 3 or 4 is not changed again, so a loss is handled
  // once. The answer is true only when this call puts him down.
  const u32 old = soldier->health;
  if (old > 2 || health <= old) return false;
  const bool down = health == 3 || health == 4;
  if (down) {
    if (health == 4) {
      soldier->suppression = 1;
      soldier->moraleState = 4;
    } else {
      soldier->suppression = 4;
      soldier->moraleState = 2;
    }
    if (team->leaderMember == static_cast<u16>(soldier->index) && soldier->rank >= 3) {
      team->leaderMember = kNoSoldier;
      TAI_ApplyMoraleShock(team, soldier->attrL, old);
      char text[96];
      FormatName(text, sizeof text, Res_GetString(health == 4 ? kKilledText : kDownText),
                 soldier->name, sizeof soldier->name);
      const i32 rank = soldier->rank;
      // Ranks of 10 and above give 15, 8 and 9 give 14, 4 to 7 give 13; only rank 3 is left for
      // 12, as lower ranks do not get here.
      const u32 cue = rank >= 10 ? 15 : rank >= 8 ? 14 : rank >= 4 ? 13 : 12;
      INT_TeamMessage(team, text, 1, cue);
      INT_ReportOrderResult(team, 2);
    }
  }
  // Stored before TAI_OnMemberDown is called, so that whatever it runs sees the new value.
  soldier->health = health;
  // The drop grows with the new value: 40 at health 1, 80 at 2 and 120 at 3. At 4 the trait is
  // simply set to zero.
  soldier->attrP = COM_ModifyTrait(soldier->attrP, -40 * static_cast<i32>(health));
  if (health == 4) soldier->attrP = 0;
  bool result = false;
  if (down && old < 3) {
    result = true;
    soldier->stance = 0;
    team->stressWord |= kTeamLossRedecide;
    TAI_OnMemberDown(team, soldier);
    if (MTile* region = MTileOf(soldier->tile); region && soldier->player < kMaxPlayers)
      ++region->casualties[soldier->player];
    // The threat grows with the fallen man's rank, rank 4 giving 70, and is entered with the
    // opposite side's number.
    COM_AddMTileThreat(soldier->tile, static_cast<i16>((soldier->rank + 10) * 5), 1, 8, 0,
                       static_cast<u8>(1 - (soldier->side & 1)), team);
    soldier->target.slot = 255;
  }
  INT_SoldierHit(soldier, static_cast<i32>(old), static_cast<u32>(g_battleClock) + 3, cause);
  return result;
}
