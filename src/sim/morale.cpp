// Morale, suppression, fatigue, team stress and the team's morale reaction.
#include "sim/team_access.h"

#include "data/data.h"

#include <bit>
#include <cstdio>

using namespace team_access;

// Both clocks are shared by the whole battle: a throttled message from one team silences the same
// class of message from other teams until g_battleClock has moved on by more than 100.
i32 g_lastSuppressionMessageTime = 0;
i32 g_lastMoraleMessageTime = 0;

namespace {

// Bit fields of the team's stress word.
constexpr u32 kGunAttack = 0x3u;
// The fields from kGunAttack up to kTeamLoss are small counters, not flags. COM_AssessThreats
// spends one count per pass through CauseStress, so a cause goes on weighing on the team for as
// many passes as its count.
constexpr u32 kAmbushed = 0x3u << 2;
constexpr u32 kOutnumbered = 0x7u << 4;
constexpr u32 kOutnumber = 0x7u << 8;
constexpr u32 kTankAttack = 0x7u << 11;
constexpr u32 kEncircled = 0x3u << 14;
constexpr u32 kAmbushing = 0x3u << 16;
constexpr u32 kExposed = 0x3u << 18;
constexpr u32 kTeamLoss = 0x7u << 20;
constexpr u32 kRedecide = 1u << 23;
// Zero means no reaction is running. COM_UpdateTeamState raises it to a strength of 3, 5, 7 or 15
// and lets it run down again out of contact.
constexpr u32 kReaction = 0xFu << 24;
constexpr u32 kMessageLevel = 0xFu << 28;

// Shares its word with two countdowns in bits 3 to 5 and 6 to 7, which COM_AssessThreats runs
// down, so writes here must keep the other bits.
constexpr u32 kHeroicExample = 0x7u;  // in moraleBoostFlags

// Suppression states.
constexpr u8 kGood = 1;
// The values up to kCowered form a ladder, on which a decrement is one step of recovery. kStunned
// stands outside it and ends by its hold alone.
constexpr u8 kSuppressed = 2;
constexpr u8 kPinned = 3;
constexpr u8 kCowered = 4;
constexpr u8 kStunned = 5;

// Morale states.
constexpr i8 kRouted = 1;
// The order carries meaning: the code compares with kNormal and kBroken, and moves soldiers by
// adding or subtracting steps.
constexpr i8 kPanicky = 2;
constexpr i8 kBroken = 3;
constexpr i8 kNormal = 4;
constexpr i8 kHeroic = 5;
constexpr i8 kFanatic = 6;
constexpr i8 kBerserk = 7;

// Order and activity kinds.
constexpr u32 kRout = 3;
constexpr u32 kBreak = 4;
constexpr u32 kHide = 5;
constexpr u32 kTakeCover = 6;
constexpr u32 kDefend = 12;
constexpr u32 kMove = 14;
constexpr u32 kRun = 18;
constexpr u32 kAssault = 19;

// Shifts by the mask's lowest set bit: word 0x50 read with kOutnumbered (0x70) gives 5. The mask
// must not be zero, since a shift by 32 is undefined.
u32 Field(u32 word, u32 mask) { return (word & mask) >> std::countr_zero(mask); }
// A value too large for the field is cut, not clamped: 8 written to a three-bit field leaves 0.
void SetField(u32* word, u32 mask, u32 value) {
  *word = (*word & ~mask) | ((value << std::countr_zero(mask)) & mask);
}

// The suppression hold is the low four bits of stateDetail and the morale hold the next four. Both
// are countdowns from 0 to 15, and each setter keeps the other's bits.
u32 SuppressionHold(const Soldier& s) { return s.stateDetail & 0xFu; }
void SetSuppressionHold(Soldier& s, u32 v) { s.stateDetail = (s.stateDetail & ~0xFu) | (v & 0xFu); }
u32 MoraleHold(const Soldier& s) { return (s.stateDetail >> 4) & 0xFu; }
void SetMoraleHold(Soldier& s, u32 v) {
  s.stateDetail = (s.stateDetail & ~0xF0u) | ((v & 0xFu) << 4);
}

// A tile without a region or a player out of range reads as no threat, so callers need no check of
// their own.
i32 RegionThreat(u32 tile, u8 player) {
  const MTile* region = MTileOf(tile);
  return region && player < kMaxPlayers ? region->threat[player] : 0;
}

// The rating of the team as it was set up: its members' average morale then.
i32 SetupRating(const Team& team) { return team.setupMorale; }

bool Breaking(const Team& team) {
  return team.currentActivity.kind == kBreak || team.currentActivity.kind == kRout;
}

// A resource text with the soldier's name in place of its "%s".
void NamedText(char* out, size_t size, u32 id, const Soldier& soldier) {
  const char* text = Res_GetString(id);
  char name[sizeof soldier.name + 1];
  // The precision bounds the read to the array, so a name that fills it without a terminator is
  // still handled; the extra byte in the buffer takes the terminator.
  std::snprintf(name, sizeof name, "%.*s", static_cast<int>(sizeof soldier.name), soldier.name);
  size_t n = 0;
  bool used = false;
  // One byte is kept back for the terminator, so a long text is cut short; size must be at least
  // 1. A null text gives an empty line.
  for (const char* p = text ? text : ""; *p && n + 1 < size; ++p) {
    // The substitution is done by hand, once: a second "%s" or any other percent sign is copied as
    // plain text and never acts as a format.
    if (p[0] == '%' && p[1] == 's' && !used) {
      for (const char* q = name; *q && n + 1 < size; ++q) out[n++] = *q;
      used = true;
      ++p;
    } else {
      out[n++] = *p;
    }
  }
  out[n] = '\0';
}

void NamedMessage(Team* team, const Soldier& soldier, u32 id, u32 level, u32 kind) {
  char line[128];
  NamedText(line, sizeof line, id, soldier);
  INT_TeamMessage(team, line, level, kind);
}

// Puts the soldier at the top of the ladder with a full hold and clears his suppression. The flag
// it raises on the team can then hold up steadfast team mates in COM_UpdateMoraleState.
void BecomeBerserk(Soldier& s, Team* team) {
  s.moraleState = kBerserk;
  s.meritCount = static_cast<i16>(s.meritCount + 2);
  s.suppression = kGood;
  SetMoraleHold(s, MoraleHold(s) | 15);
  team->moraleBoostFlags = (team->moraleBoostFlags & ~kHeroicExample) | kHeroicExample;
  NamedMessage(team, s, 28427, 4, 0);
}

// Goes straight to Normal from whatever state he was in. Or-ing in the hold can lengthen it but
// not shorten it: 4 becomes 7.
void Rally(Soldier& s, Team* team) {
  s.moraleState = kNormal;
  SetMoraleHold(s, MoraleHold(s) | 3);
  NamedMessage(team, s, 28429, 4, 8);
}

// The surrender tests of a soldier's fall: the team gives up to the nearest enemy in sight
// when it is close, the odds are against it and it is nearly gone. Test B also asks the
// soldier's cover toward that enemy (or his state); test A asks a running reaction.
bool SurrenderTest(Team* team, const Soldier& s, bool testA) {
  const TeamContactRecord* record = ContactRecordOf(*team);
  // A negative team index marks that no enemy is in sight.
  if (!record || record->nearestInSightTeam < 0) return false;
  const i32 enemyPlayer = record->nearestInSightPlayer;
  const i32 enemyTeam = record->nearestInSightTeam;
  const TeamContactEntry* entry = ContactEntryOf(*team, enemyPlayer, enemyTeam);
  if (!entry || entry->distance >= 20) return false;
  // One count left in any of these four fields is enough to put the odds against the team.
  if ((team->stressWord & (kAmbushed | kOutnumbered | kEncircled | kExposed)) == 0) return false;
  if (testA && Field(team->stressWord, kReaction) <= 1) return false;
  if (team->memberCount >= 3) return false;
  if (!testA) {
    // The direction is checked before it indexes the cover. Cover of 250 or more toward the enemy
    // stops test B for a Broken or better soldier; a Panicky or Routed one may give up in spite of
    // it.
    const bool covered = entry->direction < 8 && s.cover[entry->direction] >= 250;
    if (covered && s.moraleState >= kBroken) return false;
  }
  if (!TAI_TeamMaySurrender(team, team->tile, 15)) return false;
  TAI_TeamSurrenders(team, static_cast<i8>(enemyPlayer), static_cast<i16>(enemyTeam));
  return true;
}

// True is the harsher answer for the soldier: FallRule then takes him a step down, and
// COM_UpdateMoraleState lifts him by a single step or not at all instead of rallying him.
bool CommandHolds(const Team& team, const Soldier& s) {
  return COM_CheckTrait(team.commandValue * 60, s.stress) > 2;
}

// Settles how far a soldier falls. Being sent here does not make a fall certain: a contest of m
// against t is held afresh, and a result below 4 leaves both state and hold as they were.
void FallRule(Soldier& s, Team* team, i32 m, i32 t) {
  const i32 f = COM_CheckTrait(m, t);
  if (f == 4) {
    SetMoraleHold(s, MoraleHold(s) | 3);
  } else if (f == 5) {
    if (s.moraleState >= kBroken && CommandHolds(*team, s)) {
      const i8 before = s.moraleState;
      --s.moraleState;
      // Just the step from Normal to Broken counts as a break; Heroic to Normal, for example, does
      // not.
      if (before == kNormal) {
        ++s.breakCount;
        if (team->commandValue < 2 && g_battleClock > g_lastMoraleMessageTime + 100) {
          NamedMessage(team, s, 28431, 4, 9);
          g_lastMoraleMessageTime = g_battleClock;
        }
      }
    }
    // The hold is lengthened even if he kept his state, so a soldier below Normal comes back to
    // this rule on the following passes.
    SetMoraleHold(s, MoraleHold(s) | 7);
  } else if (f == 6) {
    bool surrendered = false;
    if (s.moraleState < kBroken) {
      surrendered = SurrenderTest(team, s, true);
      if (!surrendered) {
        // The roll can lift a Panicky soldier to Broken; failing it he routs and is charged two
        // breaks. A soldier already Routed stays so.
        if (s.moraleState == kPanicky) {
          // The Panicky soldier's attrE may hold him at Broken.
          s.moraleState = COM_RollDice512() <= s.attrE ? kBroken : kRouted;
          if (s.moraleState == kRouted) {
            s.breakCount = static_cast<i16>(s.breakCount + 2);
            if (g_battleClock > g_lastMoraleMessageTime + 100) {
              NamedMessage(team, s, 28432, 3, 22);
              g_lastMoraleMessageTime = g_battleClock;
            }
          }
        }
      }
    } else {
      // The soldier's attrE may stop his fall at Broken.
      s.moraleState = COM_RollDice512() <= s.attrE ? kBroken
                                                   : static_cast<i8>(s.moraleState - 2);
      // Without the saving roll he drops two steps: Berserk 7 to Heroic 5, Normal 4 to Panicky 2,
      // Broken 3 to Routed 1. Only an end below Broken counts as a break.
      if (s.moraleState < kBroken) ++s.breakCount;
    }
    if (!surrendered) SetMoraleHold(s, 15);
  }
  // Runs after the fall so that test B sees the new state, and also for soldiers whom the contest
  // left unchanged.
  if (s.moraleState < kNormal) SurrenderTest(team, s, false);
}

// Spends one count of a cause and applies its amount; an empty counter changes nothing. A negative
// amount brings relief. A count of 3 thus works for three passes unless it is set again.
i32 CauseStress(Team* team, i32 stress, u32 mask, i32 amount) {
  const u32 count = Field(team->stressWord, mask);
  if (count == 0) return stress;
  SetField(&team->stressWord, mask, count - 1);
  return COM_ModifyTrait(stress, amount);
}

// The enemy team in sight nearest to the team, with its distance; false without one.
bool NearestInSight(const Team& team, i32* player, i32* index, i32* distance) {
  const TeamContactRecord* record = ContactRecordOf(team);
  if (!record || record->nearestInSightTeam < 0) return false;
  const TeamContactEntry* entry =
      ContactEntryOf(team, record->nearestInSightPlayer, record->nearestInSightTeam);
  // On failure the outputs are left untouched, so the caller's preset values stand.
  if (!entry) return false;
  *player = record->nearestInSightPlayer;
  *index = record->nearestInSightTeam;
  *distance = entry->distance;
  return true;
}

// Fills in an order without a target (0xFFFF and 255). The serial is left to COM_UpdateTeamState,
// which raises it once the order is complete.
void NewRunOrder(Team* team, u32 kind, u32 tile) {
  team->runOrder.kind = kind;
  team->runOrder.tile = tile;
  team->runOrder.targetTeam = 0xFFFF;
  team->runOrder.targetPlayer = 255;
}

// The tile a falling-back or breaking team makes for; a crew that abandons its gun or
// vehicle keeps its goal tile.
u32 FallBackTile(Team* team, bool breaking) {
  Vehicle* vehicle = VehicleOf(*team);
  // Asking for the tile has a lasting effect here: the crew leaves its gun at once, before the
  // caller has tested for surrender.
  if (IsGunCrew(*team) && vehicle) {
    TAI_CrewBailsOut(vehicle);
    return team->goalTile;
  }
  if (vehicle) {
    const bool immobilised = vehicle->damageFlags & 2;
    // An immobilised vehicle is given up only in contact and with a threatRating above 1.
    bool abandon = immobilised && team->contactMask != 0 && vehicle->threatRating > 1;
    // When breaking, any damage replaces that rule and contact no longer matters: a vehicle that
    // can still move is kept at a threatRating of 15 and abandoned at 25.
    if (breaking && vehicle->damageFlags != 0)
      abandon = vehicle->threatRating > (immobilised ? 1 : 20);
    if (abandon) {
      TAI_CrewBailsOut(vehicle);
      return team->goalTile;
    }
  }
  return COM_RetreatPosition(team);
}

// Surrender to the team's nearest enemy when the fall-back place allows it.
bool SurrendersAt(Team* team, u32 tile, i32 distance) {
  if (!TAI_TeamMaySurrender(team, tile, static_cast<i16>(distance))) return false;
  const TeamContactRecord* record = ContactRecordOf(*team);
  // The enemy in sight comes first, then the nearest known one. Without a record the surrender is
  // made to -1, -1.
  i8 player = -1;
  i16 enemy = -1;
  if (record && record->nearestInSightTeam >= 0) {
    player = static_cast<i8>(record->nearestInSightPlayer);
    enemy = record->nearestInSightTeam;
  } else if (record) {
    player = static_cast<i8>(record->nearestPlayer);
    enemy = record->nearestTeam;
  }
  TAI_TeamSurrenders(team, player, enemy);
  return true;
}

}  // namespace

// ===========================================================================
// Soldiers

i32 COM_UpdateMoraleValue(Soldier* s) {
  if (!s) return 0;
  const Team* team = TeamOf(*s);
  // Both contests use the moraleValue of the previous call, so low morale lets stress build up,
  // which lowers morale further.
  const i32 r1 = COM_CheckTrait(s->moraleValue, s->stress);
  // A result of 3 is neutral. Here 0 passes -60 and 5 passes +40; the fatigue line below works at
  // half that strength, -30 and +20.
  s->threatStress = COM_ModifyTrait(s->threatStress, (5 * r1 - 15) * 4);
  const i32 r2 = COM_CheckTrait(s->moraleValue, s->fatigue);
  s->fatigueStress = COM_ModifyTrait(s->fatigueStress, (5 * r2 - 15) * 2);
  s->shockStress = COM_ModifyTrait(s->shockStress, -5);
  // Fatigue counts for half of its value, threat and shock in full.
  const i32 base =
      COM_ModifyTrait(s->attrBM, -((s->fatigueStress >> 1) + s->threatStress + s->shockStress));
  s->moraleBase = base;
  const i32 command = team ? team->commandValue : 0;
  // Command adds 30 a point, 90 for a commandValue of 3. moraleBase keeps the figure without it.
  s->moraleValue = COM_ModifyTrait(base, command * 60 / 2);
  return s->moraleValue;
}

// Sets the soldier's suppression from the threat on his tile, lessened by cover, against his
// morale. Holds delay recovery, and the team's message level keeps its warnings from repeating.
void COM_UpdateSuppression(Soldier* s, u8 takeTeamStress) {
  if (!s) return;
  Team* team = TeamOf(*s);
  if (!team) return;
  const u8 before = s->suppression;

  i32 t = RegionThreat(s->tile, s->player);
  if (IsVehicleTeam(*team)) {
    Vehicle* vehicle = VehicleOf(*team);
    const i16 seat = vehicle ? Veh_CrewSlotOf(s, vehicle) : -1;
    // A crew member in an unexposed seat feels no threat from the tile. The seat range is checked
    // before it indexes crewExposed.
    if (seat >= 0 && seat < kVehicleCrewSeats && vehicle->crewExposed[seat] == 0) t = 0;
  }
  const MTile* region = MTileOf(s->tile);
  const u8 directions = region && s->player < kMaxPlayers ? region->threatDirections[s->player] : 0;
  const i32 c = COM_DirectionalCover(directions, s->cover, s->protection, 1);
  // The divisor is a whole number, so cover from 129 to 255 changes nothing. Cover of 300 divides
  // by 2 and turns a threat of 90 into 45.
  if (c > 128) t = t / (c / 128);

  if (takeTeamStress == 1) s->stress = team->stress;

  i32 pinnedScore = 0;
  i32 resting = 0;
  u8 cursor = 0;
  // The soldier himself is counted too, in his state from before this update.
  while (Soldier* member = TAI_NextTeamMember(team, &cursor)) {
    if (member->suppression == kPinned) pinnedScore += 1;
    if (member->suppression == kCowered) pinnedScore += 2;
    if (member->legMode == 1) ++resting;
  }

  i32 r = COM_CheckTrait(COM_AdjustByAttribute(s->moraleValue, team->morale, 52) >> 1, t);
  // Soldiers above Normal shrug off the threat, whatever the contest said.
  if (s->moraleState > kNormal || t == 0) r = 0;

  const u32 hold = SuppressionHold(*s);
  const bool contact = team->contactMask != 0;
  const u32 level = Field(team->stressWord, kMessageLevel);
  switch (r) {
    case 0:
      // Recovery waits until the hold has run out; then this result clears suppression in one go,
      // while results 1 and 2 take one step at most.
      if (hold == 0) s->suppression = kGood;
      break;
    case 1:
      if (s->suppression > kGood && hold == 0) --s->suppression;
      break;
    // The chance of a step shrinks with depth: one in two when Suppressed, one in four when
    // Cowered.
    case 2:
      // Drawn only for a suppressed soldier whose hold has run out.
      if (s->suppression > kGood && hold == 0 && Rand_Next() % s->suppression == 0)
        --s->suppression;
      break;
    case 4:
      if (s->suppression == kStunned) break;
      // Sets the state outright, so a Pinned or Cowered soldier comes up to Suppressed here even
      // while his hold runs.
      s->suppression = kSuppressed;
      SetSuppressionHold(*s, hold | 3);
      break;
    case 5:
      if (s->suppression == kStunned) break;
      // The score must reach the team's size: in a team of four, two Cowered soldiers score 4 and
      // suffice.
      if (before != kPinned && team->status != 1 && contact && pinnedScore >= team->memberCount) {
        if (level == 0 && g_battleClock > g_lastSuppressionMessageTime + 100) {
          INT_TeamMessage(team, Res_GetString(28010), 2, 5);
          g_lastSuppressionMessageTime = g_battleClock;
        }
        // The level is raised even if the clock held the message back, so the warning is not given
        // late.
        SetField(&team->stressWord, kMessageLevel, 4);
      }
      s->suppression = kPinned;
      SetSuppressionHold(*s, hold | 7);
      break;
    case 6:
      if (s->suppression == kStunned) break;
      if (before != kCowered && team->status != 1 && contact && pinnedScore > team->memberCount) {
        // Levels up to 4 pass, so this graver warning can follow the pinned one; level 15 then
        // blocks both until it has run down far enough.
        if (level <= 4 && g_battleClock > g_lastSuppressionMessageTime + 100) {
          INT_TeamMessage(team, Res_GetString(28421), 2, 6);
          g_lastSuppressionMessageTime = g_battleClock;
        }
        SetField(&team->stressWord, kMessageLevel, 15);
      }
      s->suppression = kCowered;
      SetSuppressionHold(*s, hold | 15);
      break;
    default:
      break;
  }

  // The hold loses a count in the pass that sets it: 3 is stored as 2, and recovery is possible on
  // the third pass after.
  if (SuppressionHold(*s) != 0) SetSuppressionHold(*s, SuppressionHold(*s) - 1);
  // Checked after the countdown, so the stun ends in the same pass as its hold.
  if (s->suppression == kStunned && SuppressionHold(*s) == 0)
    s->suppression = IsVehicleTeam(*team) ? kGood : kCowered;

  // Read again because the cases above may have changed it. The level drops per soldier updated,
  // not per team pass.
  const u32 levelNow = Field(team->stressWord, kMessageLevel);
  if (!contact && levelNow != 0 && pinnedScore == 0)
    SetField(&team->stressWord, kMessageLevel, levelNow - 1);

  // A running team that is tired, with half its members in legMode 1 (two of five are enough), is
  // marked for a new decision unless a reaction is under way.
  if (resting >= team->memberCount / 2 && team->avgFatigue >= 341 &&
      Field(team->stressWord, kReaction) == 0 && team->givenOrder.kind == kRun)
    team->stressWord |= kRedecide;

  // Comparing with the state at entry reports one net change, however many steps were taken.
  if (s->suppression != before) SOL_StanceChanged(s);
}

void COM_UpdateMoraleState(Soldier* s) {
  if (!s) return;
  Team* team = TeamOf(*s);
  // Leaving here also freezes the morale hold, so it does not run out while he is stunned.
  if (!team || IsVehicleTeam(*team) || s->suppression == kStunned) return;

  const i32 m = COM_ModifyTrait(s->moraleValue, team->morale / 2);
  i32 stress = s->stress;
  const bool contact = team->contactMask != 0;
  if (stress > 0 && contact) stress = COM_ModifyTrait(stress, 100);
  const MTile* region = MTileOf(s->tile);
  const i32 casualties = region && s->player < kMaxPlayers ? region->casualties[s->player] : 0;
  const i32 t = COM_ModifyTrait(stress, 20 * casualties);
  // The present state scales his morale: with m at 400, Broken gives 300, Normal 400, Heroic 500,
  // and Fanatic's 600 is capped at 512.
  i32 a = s->moraleState * m / 4;
  if (a > 512) a = 512;
  const i32 b = COM_ModifyTrait(a, team->commandValue * 60 / 2);

  const bool inCover = s->legMode == 5;
  // While his hold runs, a soldier below Normal skips the recovery contest and faces FallRule
  // again.
  bool fall = MoraleHold(*s) != 0 && s->moraleState < kNormal;
  if (!fall) {
    i32 r = COM_CheckTrait(b, t);
    const i32 i = COM_CheckTrait(s->attrI, t);
    const Soldier* leader = team->leaderMember != kNoSoldier
                                ? SoldierAt(team->player, team->leaderMember)
                                : nullptr;
    // A Berserk leader, or a good example for a soldier whose attrI contest came out above 3,
    // cancels the fall and counts as the best result.
    const bool heldUp = (i > 3 && (team->moraleBoostFlags & kHeroicExample)) ||
                        (leader && leader->moraleState == kBerserk);
    if (heldUp)
      r = 0;
    else if (r > 3)
      fall = true;

    if (!fall) {
      // Climbing back takes legMode 5 and a team that is neither breaking nor routing.
      const bool belowInCover = s->moraleState < kNormal && inCover && !Breaking(*team);
      if (r == 0) {
        // Heroics need an enemy in contact and a recent loss, that is, a kTeamLoss count not yet
        // spent.
        const bool heroics = contact && !Breaking(*team) && (team->stressWord & kTeamLoss);
        if (!heroics) {
          if (s->moraleState < kNormal && i < 2 && s->stress > 0 && inCover &&
              MoraleHold(*s) == 0 && !Breaking(*team)) {
            s->moraleState = kNormal;
            SetMoraleHold(*s, MoraleHold(*s) | 3);
          }
        } else {
          const i32 e = COM_CheckTrait(s->attrE, s->moraleValue);
          if (e == 0) {
            s->suppression = kGood;
            if (s->moraleState == kHeroic) {
              s->moraleState = kFanatic;
              SetMoraleHold(*s, MoraleHold(*s) | 8);
              ++s->meritCount;
              NamedMessage(team, *s, 28425, 4, 3);
            } else if (s->moraleState <= kNormal) {
              // A Normal or lower soldier jumps directly to Heroic; Fanatic and Berserk ones keep
              // their state on this result.
              s->moraleState = kHeroic;
              SetMoraleHold(*s, MoraleHold(*s) | 5);
              ++s->meritCount;
              NamedMessage(team, *s, 28426, 4, 2);
            }
          } else if (e == 5) {
            if (s->moraleState == kHeroic || s->moraleState == kFanatic ||
                (team->moraleBoostFlags & kHeroicExample))
              BecomeBerserk(*s, team);
          } else if (e == 6) {
            // The check keeps a Berserk soldier from collecting the merit and the message again.
            if (s->moraleState != kBerserk) BecomeBerserk(*s, team);
          }
        }
      } else if (r == 1) {
        if (belowInCover) {
          if (CommandHolds(*team, *s))
            ++s->moraleState;
          else
            Rally(*s, team);
        }
      } else if (r == 2 || r == 3) {
        if (belowInCover && !CommandHolds(*team, *s)) Rally(*s, team);
      }
    }
  }
  // The fall is judged on m, not b: the scaling by his state and the extra command bonus do not
  // help him here.
  if (fall) FallRule(*s, team, m, t);
  if (MoraleHold(*s) != 0) SetMoraleHold(*s, MoraleHold(*s) - 1);
}

// Turns the exertion since the last call into fatigue, then takes off recovery by the hardest
// action in that time. Exertion of 80 adds 10; an action of 5 gives back 5. Actions above 18 give
// no recovery.
i32 COM_UpdateFatigue(Soldier* s) {
  if (!s) return 0;
  s->fatigue = COM_ModifyTrait(s->fatigue, s->exertion >> 3);
  s->exertion = 0;
  const i32 recovery = s->hardestAction == 1 ? 10 : (s->hardestAction >= 2 && s->hardestAction <= 18) ? 5 : 0;
  s->fatigue = COM_ModifyTrait(s->fatigue, -recovery);
  // Back to the lightest action, so a soldier who does nothing until the next call recovers the
  // full 10.
  s->hardestAction = 1;
  return s->fatigue;
}

// ===========================================================================
// Teams

i16 COM_TeamStrengthSeen(Team* seer, Team* other) {
  if (!seer || !other) return 0;
  const i16 d = Map_PositionDistance(static_cast<i32>(seer->tile), static_cast<i8>(seer->subElement),
                                     static_cast<i32>(other->tile),
                                     static_cast<i8>(other->subElement), 1);
  const i16 w = static_cast<i16>(other->memberCount * other->avgExperience / 256);
  // Strength fades with distance, by one more share per 64: at 130 the divisor is 3, so a strength
  // of 10 counts as 3.
  const i16 divisor = static_cast<i16>((d >> 6) + 1);
  const bool armoured = (Kind(*other) == 1 || Kind(*other) == 2 || Kind(*other) >= 13) &&
                        other->vehicle != kNoVehicle;
  // A distance from -64 to -1 would make the divisor zero.
  if (divisor == 0) return 0;
  if (armoured) return static_cast<i16>(static_cast<i16>(w + seer->pointValue + 5) / divisor);
  return static_cast<i16>(w / divisor);
}

// Rebuilds the team's stress from the balance of forces, the counters in its stress word, vehicle
// state and the condition of its members. It also spends those counters, so an extra call shortens
// their effect.
i32 COM_AssessThreats(Team* team) {
  if (!team) return 0;
  // Sums over the active teams of the team's own player and of every other player.
  u16 own = 1;
  // Both sums start at 1, so a map without active teams compares as even.
  u16 enemy = 1;
  for (i32 p = 0; p < kMaxPlayers; ++p) {
    if (!g_teams[p]) continue;
    for (i32 i = 0; i < g_teamCount[p]; ++i) {
      Team* other = TeamAt(static_cast<u8>(p), i);
      if (!other || !OnMap(*other) || !IsActive(*other)) continue;
      const u16 seen = static_cast<u16>(COM_TeamStrengthSeen(team, other));
      if (p == team->player)
        own = static_cast<u16>(own + seen);
      else
        enemy = static_cast<u16>(enemy + seen);
    }
  }
  const i32 o = static_cast<i16>(own);
  const i32 e = static_cast<i16>(enemy);
  i32 stress = 0;
  // The ratios in whole numbers: x * 0.5 > y is x > 2y, x * 0.75 > y is 3x > 4y.
  if (o > 2 * e) {
    // More than two to one fills the counter with 7, more than four to three with 3, and the
    // opposite counter is cleared. Own 9 against 4 gives 7, 6 against 4 gives 3; 5 against 4
    // leaves both to run down.
    SetField(&team->stressWord, kOutnumber, 7);
    SetField(&team->stressWord, kOutnumbered, 0);
  } else if (e > 2 * o) {
    SetField(&team->stressWord, kOutnumbered, 7);
    SetField(&team->stressWord, kOutnumber, 0);
    // Weak command makes the odds worse: a commandValue of 1 adds 200, and 3 or more adds nothing.
    if (team->commandValue < 3) stress = (3 - team->commandValue) * 100;
  } else if (3 * o > 4 * e) {
    SetField(&team->stressWord, kOutnumber, 3);
    SetField(&team->stressWord, kOutnumbered, 0);
  } else if (4 * o < 3 * e) {
    SetField(&team->stressWord, kOutnumbered, 3);
    SetField(&team->stressWord, kOutnumber, 0);
    if (team->commandValue < 3) stress = (3 - team->commandValue) * 50;
  }

  for (i32 d = 0; d < 8; ++d) {
    if (!(team->contactMask & (1u << d))) continue;
    // The opposite direction and its two neighbours: contact in direction 1 is matched against 4,
    // 5 and 6.
    const u8 across = static_cast<u8>((1u << ((d + 3) % 8)) | (1u << ((d + 4) % 8)) |
                                      (1u << ((d + 5) % 8)));
    if (team->contactMask & across) {
      SetField(&team->stressWord, kEncircled, 3);
      break;
    }
  }

  const Vehicle* vehicle = VehicleOf(*team);
  const bool vehicleTeam = IsVehicleTeam(*team);
  // Read before kExposed is spent below, or its last count would be lost to the team loss amount.
  const bool exposed = Field(team->stressWord, kExposed) != 0;
  stress = CauseStress(team, stress, kAmbushed, 300);
  stress = CauseStress(team, stress, kOutnumbered, 100);
  stress = CauseStress(team, stress, kEncircled, 300);
  stress = CauseStress(team, stress, kGunAttack, 50);
  const bool tankProof = Kind(*team) == 5 || Kind(*team) >= 16;
  stress = CauseStress(team, stress, kTankAttack, !tankProof ? 200 : vehicleTeam ? 50 : 100);
  // A vehicle team's count is not spent here, yet it still raises its team loss amount to 250.
  if (!vehicleTeam) stress = CauseStress(team, stress, kExposed, 150);
  stress = CauseStress(team, stress, kTeamLoss, exposed ? 250 : vehicleTeam ? 100 : 150);

  if (vehicleTeam && vehicle) {
    if ((vehicle->damageFlags & 2) && vehicle->avoidMaskCopy != 0)
      stress = COM_ModifyTrait(stress, 200);
    if (vehicle->damageFlags & 1) stress = COM_ModifyTrait(stress, 100);
    if (vehicle->bogLevel != 0) stress = COM_ModifyTrait(stress, 50 * vehicle->bogLevel);
  } else if (Kind(*team) == 3) {
    stress = COM_ModifyTrait(stress, 200);
  }

  stress = CauseStress(team, stress, kAmbushing, -150);
  stress = CauseStress(team, stress, kOutnumber, -100);
  {
    // Two countdowns that ease stress by 200 and 100 for each pass they last.
    const u32 boost = (team->moraleBoostFlags >> 3) & 7;
    if (boost) {
      team->moraleBoostFlags = (team->moraleBoostFlags & ~(7u << 3)) | ((boost - 1) << 3);
      stress = COM_ModifyTrait(stress, -200);
    }
    const u32 boost2 = (team->moraleBoostFlags >> 6) & 3;
    if (boost2) {
      team->moraleBoostFlags = (team->moraleBoostFlags & ~(3u << 6)) | ((boost2 - 1) << 6);
      stress = COM_ModifyTrait(stress, -100);
    }
  }

  // A calm team leaves rout or hiding by itself. On foot, a routing team hides if its cover toward
  // the other side's home edge is above 350; otherwise it goes on routing.
  if (stress < 50) {
    const bool mounted = IsMounted(*team);
    const u32 activity = team->currentActivity.kind;
    if (activity == kRout && !mounted) {
      const u8 other = team->side == 0 ? 1 : 0;
      const u8 edge = g_homeEdgeDirection[other] & 7;
      if (team->cover[edge] > 350) team->currentActivity.kind = kHide;
    } else if ((activity == kRout && mounted) ||
               (activity == kHide && team->givenOrder.kind != kHide)) {
      team->currentActivity.kind = kTakeCover;
    }
  }

  if (team->player < kMaxPlayers) stress = COM_ModifyTrait(stress, g_armourEdge[team->player]);

  // Guards the divisions below. Shares are whole numbers: with four members, 50 / n is 12.
  if (team->memberCount > 0) {
    const i32 n = team->memberCount;
    for (i32 slot = 0; slot < kTeamMemberSlots; ++slot) {
      if (team->formerMembers[slot] != kNoSoldier) stress += 50 / n;
      const Soldier* s = MemberAt(*team, slot);
      if (!s) continue;
      if (s->health == 3 || s->health == 4) stress += 50 / n;
      // Comes on top of the line above, so health 4 weighs two shares.
      if (s->health == 4) stress += 50 / n;
      // Panicky adds two shares and Routed three.
      if (s->moraleState == kPanicky || s->moraleState == kRouted)
        stress += (4 - s->moraleState) * (50 / n);
      if (s->suppression != kGood) stress += 20 / n;
    }
  }

  // Exposure scales the total in fifths: at 0 a fifth remains, at 4 the whole. 300 with an
  // exposure of 1 becomes 120.
  stress = (team->exposure + 1) * stress;
  team->stress = stress / 5;
  return team->stress;
}

// Gives the result that the team's standing morale would suggest, on the same scale as the
// contest, lower being better. Morale 300 with a force morale of 100 makes 350, band 4.
i32 COM_TeamMoraleBand(Team* team) {
  if (!team) return 6;
  const i32 force = team->player < kMaxPlayers ? g_forceMorale[team->player] : 0;
  const i32 v = team->morale + force / 2;
  if (v > 512) return 0;
  if (v > 384) return 3;
  if (v > 340) return 4;
  if (v >= 257) return 5;
  return 6;
}

// Weighs pressure against the team's resolve and turns a bad result into a new order, a retreat or
// surrender. It reads team->stress, so COM_AssessThreats should have run before it.
void COM_UpdateTeamState(Team* team) {
  if (!team) return;
  TAI_UpdateTeamMorale(team);
  if (Field(team->stressWord, kReaction) == 0) team->stressFlag = 0;

  i32 enemyPlayer = -1, enemyTeam = -1, d = 500;
  const bool inSight = NearestInSight(*team, &enemyPlayer, &enemyTeam, &d);
  if (!inSight || d > 500) d = 500;
  const bool contact = team->contactMask != 0;
  const bool mounted = IsMounted(*team);
  const bool gunCrew = IsGunCrew(*team);

  // Closeness adds pressure, 60 at a distance of 20 and none at 500, while a quarter of the team's
  // experience takes it away.
  i32 p = COM_ModifyTrait(team->stress, ((500 - d) >> 3) - (team->avgExperience >> 2));
  if (team->exposure == 0) p -= 100;
  if (!contact) p -= 50;
  if (mounted) p -= 100;
  if (gunCrew && d < 30) p += 100;
  // Off the trait scale the contest would call a team under no pressure (or crushing
  // pressure) even; it is at the end of the scale instead.
  if (p < 0) p = 0;
  if (p > 512) p = 512;

  const i32 resolve = COM_ModifyTrait(team->morale, team->commandValue * 30);
  i32 r = COM_CheckTrait(COM_ModifyTrait(resolve, SetupRating(*team) / 8), p);
  // The band can only soften the result, and good morale makes that likelier: morale 300 passes on
  // rolls up to 375.
  const i32 b = COM_TeamMoraleBand(team);
  // The dice are rolled only when the band would soften the outcome.
  if (b < r && COM_RollDice512() <= team->morale * 5 / 4) r = b;

  const i32 threat = RegionThreat(team->tile, team->player);
  // The value before this pass. It keeps messages from repeating while a reaction runs, and or-ing
  // into it cannot shorten the countdown.
  const u32 reaction = Field(team->stressWord, kReaction);
  bool ordered = false;
  switch (r) {
    case 3:
      if (team->givenOrder.kind == kAssault && threat > 20) {
        NewRunOrder(team, kDefend, team->tile);
        team->stressFlag = 1;
        INT_ReportOrderResult(team, 6);
        INT_TeamMessage(team, Res_GetString(28424), 2, 29);
        SetField(&team->stressWord, kReaction, reaction | 3);
        ordered = true;
      }
      break;
    case 4: {
      const u32 activity = team->currentActivity.kind;
      if (activity == kTakeCover || activity == kHide || activity == kBreak) break;
      if (threat < 21 && !contact) break;
      u32 tile = team->tile;
      // A gun crew takes cover where it stands instead of looking for another tile.
      if (!gunCrew) {
        const i32 found = COM_FindCoverPosition(team, team->tile, team->avoidMask, nullptr);
        if (found >= 0) tile = static_cast<u32>(found);
      }
      NewRunOrder(team, kTakeCover, tile);
      ordered = true;
      // Cover on the spot is ordered quietly; only a move away counts as a reaction.
      if (tile != team->tile) {
        team->stressFlag = 1;
        if (reaction == 0 && team->status == 0)
          INT_TeamMessage(team, Res_GetString(28423), 2, 4);
        INT_ReportOrderResult(team, 6);
        SetField(&team->stressWord, kReaction, reaction | 5);
      }
      break;
    }
    case 5: {
      const u32 activity = team->currentActivity.kind;
      if (activity == kHide || activity == kBreak) break;
      if (threat < 11 && !contact) break;
      const u32 tile = FallBackTile(team, false);
      if (SurrendersAt(team, tile, d)) break;
      // The order already names this tile, so its kind changes and no new route is planned.
      if (team->runOrder.tile == tile) {
        team->runOrder.kind = mounted ? kTakeCover : kHide;
        team->runOrder.targetTeam = 0xFFFF;
        team->runOrder.targetPlayer = 255;
      } else {
        NewRunOrder(team, kMove, tile);
        COM_PlanTeamRoute(team, tile);
      }
      team->stressFlag = 1;
      if (reaction == 0 && team->status == 0) INT_TeamMessage(team, Res_GetString(28009), 2, 35);
      INT_ReportOrderResult(team, 6);
      SetField(&team->stressWord, kReaction, reaction | 7);
      ordered = true;
      break;
    }
    case 6: {
      const u32 tile = FallBackTile(team, true);
      if (SurrendersAt(team, tile, d)) break;
      // A team already breaking keeps its order and route, but its countdown is still renewed to
      // 15 below.
      if (team->currentActivity.kind != kBreak) {
        if (reaction == 0 && team->status == 0)
          INT_TeamMessage(team, Res_GetString(28420), 2, 35);
        NewRunOrder(team, kBreak, tile);
        team->stressFlag = 1;
        COM_PlanTeamRoute(team, tile);
        INT_ReportOrderResult(team, 5);
        ordered = true;
      }
      SetField(&team->stressWord, kReaction, 15);
      break;
    }
    default:
      if (reaction == 0) team->stressFlag = 0;
      break;
  }
  if (r >= 3) team->peakCommandValue = team->commandValue;

  // Read again, as the cases above may have set it. In contact it does not fall.
  const u32 countdown = Field(team->stressWord, kReaction);
  if (countdown != 0 && !contact) {
    const i16 toGoal = Map_PositionDistance(static_cast<i32>(team->tile),
                                            static_cast<i8>(team->subElement),
                                            static_cast<i32>(team->goalTile),
                                            static_cast<i8>(team->goalSubElement), 0);
    // Far from its goal the team keeps its reaction until the last count, which may lapse
    // anywhere.
    if (toGoal <= 21 || countdown == 1) {
      // A commandValue of 3 succeeds three times in nine. The second draw divides by 7 less the
      // rating, so the rating must stay below 7; a rating of 4 gives one chance in three.
      bool down = Rand_Next() % 9 < team->commandValue;
      // The second draw only when the leader's command did not bring it down.
      if (!down) down = Rand_Next() % (7 - INT_TraitToRating(SetupRating(*team))) == 0;
      if (down) SetField(&team->stressWord, kReaction, countdown - 1);
    }
  }
  // Raised once per pass, after the order's fields have been filled in.
  if (ordered) ++team->runOrder.serial;
}
