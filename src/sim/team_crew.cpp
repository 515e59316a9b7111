// A team's make-up: the record reset, who holds the key posts and the team weapon, the
// crew seats of a mounted team and their guns, the share of the team weapon's rounds,
// the shock of a loss, incoming fire, and what the team's firepower is worth.
#include "sim/sim_local.h"
#include "sim/team_access.h"

#include "battle/battle.h"
#include "data/data.h"

#include <cstring>

using team_access::kNoSoldier;

// -1, 255 and 0xFFFF stand for none, since index 0 is a real entry. The copy takes the seven
// letters of the name and its end mark, so userName must hold at least 8 bytes.
void TAI_ResetTeamSetup(TeamSetup* part) {
  std::memcpy(part->userName, "Unknown", 8);
  part->teamType = -1;
  for (u16& member : part->members) member = 0xFFFF;
  part->vehicle = 255;
  part->setupMorale = 0;
  part->setupE = 0;
  part->pointValue = 0;
  part->setupBM = 0;
  part->noMessages = 0;
  part->tag = 0;
}

// Brings one record to a known empty state. The capacity is the limit, not the team count, so a
// record can be prepared before it is counted in; an index outside the table is ignored.
void TAI_InitTeamRecord(i16 index, u8 side, i8 player) {
  if (player < 0 || player >= kMaxPlayers || !g_teams[player] || index < 0 ||
      index >= g_teamCapacity[player])
    return;
  Team& team = g_teams[player][index];
  team = Team{};
  team.player = static_cast<u8>(player);
  team.index = index;
  team.side = side;
  TAI_ResetTeamSetup(&team);
  for (u16& former : team.formerMembers) former = 0xFFFF;
  team.aiUnit = nullptr;
  team.teamKind = 0xFFFFFFFF;
  team.status = 0xFFFFFFFF;
  team.leaderMember = kNoSoldier;
  team.weaponHolder = kNoSoldier;
  team.assistant = -1;
  team.thirdMember = -1;
  team.fourthMember = kNoSoldier;
  team.parentTeam = -1;
  team.startVehicle = 255;
  for (Team*& passenger : team.passengers) passenger = nullptr;
  team.carrier = nullptr;
  team.mountState = 1;
  team.memberCount = 0;
  team.peakCommandValue = 0;
  team.newOrder = 0;
  team.goal = nullptr;
  for (TeamOrder* order :
       {&team.givenOrder, &team.previousActivity, &team.currentActivity, &team.runOrder}) {
    *order = TeamOrder{};
    order->kind = 12;  // Defend
    order->tile = team.tile;
    order->subElement = team.subElement;
    order->targetTeam = 0xFFFF;
    order->targetPlayer = 255;
  }
}

// ---------------------------------------------------------------------------
// Key posts

namespace {

// An empty post carries 0xFFFF, or -1 cast to it, which is no soldier's index and gives null; it
// therefore counts as vacant just like the post of a man who cannot act.
bool HoldsPost(const Team* team, u32 soldierSlot) {
  return team_access::CanAct(team_access::SoldierAt(team->player, soldierSlot));
}

}  // namespace

// Refills vacant key posts from the men still able to act. It works around the one weapon found in
// slot 0: with none nothing changes, and with two the first holder is simply confirmed.
void TAI_RedistributeWeapons(Team* team) {
  if (!team) return;
  // Every slot is looked at: a dead man keeps his slot, and a hole may come before the
  // rest of the team.
  bool free[kTeamMemberSlots] = {};
  i32 able = 0;
  for (i32 k = 0; k < kTeamMemberSlots; ++k) {
    if (team_access::CanAct(team_access::MemberAt(*team, k))) {
      free[k] = true;
      ++able;
    }
  }

  Soldier* holder = nullptr;
  WeaponItem* item = nullptr;
  for (i32 k = 0; k < kTeamMemberSlots; ++k) {
    Soldier* s = team_access::MemberAt(*team, k);
    // A man who cannot act still counts as holder, since his weapon is the one to pass on; states
    // 34 and 35 are passed over with whatever they hold.
    if (!s || s->state == 34 || s->state == 35) continue;
    WeaponItem* held = team_access::ItemAt(s->weaponSlots[0]);
    if (!held) continue;
    if (holder) {
      // Two men with a weapon of their own in hand: the first keeps his.
      team->weaponHolder = static_cast<u16>(holder->index);
      return;
    }
    holder = s;
    item = held;
  }
  if (!holder) return;

  // The order is holder, assistant, fourth, third, and each further post needs one more able man:
  // with three able, thirdMember is left as it is.
  bool toFill[4] = {
      !HoldsPost(team, team->weaponHolder),
      able >= 2 && !HoldsPost(team, static_cast<u16>(team->assistant)),
      able >= 3 && !HoldsPost(team, team->fourthMember),
      able >= 4 && !HoldsPost(team, static_cast<u16>(team->thirdMember)),
  };
  i32 given = 0;
  auto takeFree = [&](const Soldier* s) {
    for (i32 k = 0; k < kTeamMemberSlots; ++k)
      if (team_access::MemberAt(*team, k) == s) free[k] = false;
    ++given;
  };
  if (toFill[0] && team_access::CanAct(holder)) {
    team->weaponHolder = static_cast<u16>(holder->index);
    holder->role = 4;
    takeFree(holder);
    toFill[0] = false;
  }

  static constexpr u32 kPreferredState[4] = {10, 26, 13, 14};
  for (i32 r = 0; r < 4; ++r) {
    if (!toFill[r]) continue;
    Soldier* m = nullptr;
    for (i32 k = 0; k < kTeamMemberSlots && !m; ++k) {
      if (!free[k]) continue;
      Soldier* s = team_access::MemberAt(*team, k);
      // The first free slot that fits wins, so a later man in the preferred state does not beat an
      // earlier one. Leader kinds outside that state are spared while men are plentiful: for r 0
      // with five able they are passed over, with one able anybody serves.
      if (able - given <= r + 1 || s->state == kPreferredState[r] ||
          !team_access::IsLeaderKind(s->memberKind) || r == 2)
        m = s;
    }
    if (!m) continue;
    switch (r) {
      case 0:
        if (m != holder) {
          SOL_DropWeapon(holder, item, 0, 0);
          SOL_TakeWeapon(m, item, 0);
        }
        team->weaponHolder = static_cast<u16>(m->index);
        m->role = 4;
        break;
      case 1: team->assistant = m->index; break;
      case 2: team->fourthMember = static_cast<u16>(m->index); break;
      case 3:
        team->thirdMember = m->index;
        m->role = 18;
        break;
    }
    takeFree(m);
  }
}

// ---------------------------------------------------------------------------
// Crew seats

namespace {

// The values index vehicle->seats and crewExposed and go to SCN_SetSoldierRole, so they must keep
// their numbers; kSeatOrder sets who chooses a gun first.
enum Seat : i32 {
  kDriver = 0,
  kCommander = 1,
  kGunner = 2,
  kLoader = 3,
  kAssistant = 4,
  kAssistantGunner = 5,
  kAssistantLoader = 6,
};

const i32* MountWeaponTypes(const VehicleType& type, i32 mount) {
  return mount == 0 ? type.mount0WeaponType : type.mount1WeaponType;
}

const WeaponType* PlaceWeaponType(const VehicleType& type, i32 mount, i32 place) {
  return team_access::WeaponTypeAt(MountWeaponTypes(type, mount)[place]);
}

bool BadFireStatus(u32 status) {
  return status == 16 || status == 17 || status == 21 || status == 24 || status == 26 ||
         status == 28;
}

// Puts the soldier into the seat, out of any other seat he held.
void Seat(Vehicle* vehicle, i32 seat, const Soldier* s) {
  for (i16& held : vehicle->seats)
    if (held == s->index) held = -1;
  vehicle->seats[seat] = s->index;
}

struct Place {
  i32 mount = -1;
  i32 place = -1;
  bool valid() const { return mount >= 0; }
};

// The seating pass of the crew seats over the places of one vehicle.
class GunPlaces {
 public:
  // A place starts as taken when its mount is missing, it has no weapon type or its gun has no
  // ammunition, so no seat is offered such a gun. Two mounts at most are used, the size of taken_.
  GunPlaces(Vehicle* vehicle, const VehicleType& type) : vehicle_(vehicle), type_(type) {
    mounts_ = type.mountCount > 2 ? 2 : type.mountCount;
    for (i32 m = 0; m < 2; ++m)
      for (i32 w = 0; w < 3; ++w)
        taken_[m][w] = m >= mounts_ || !PlaceWeaponType(type, m, w) ||
                       !SOL_SlotHasAmmo(vehicle, static_cast<i8>(m), static_cast<i8>(w));
  }

  bool Free(Place p) const { return p.valid() && !taken_[p.mount][p.place]; }
  void Take(Place p) {
    if (p.valid()) taken_[p.mount][p.place] = true;
  }
  WeaponItem* Item(Place p) const {
    return team_access::ItemAt(vehicle_->mountItems[p.mount][p.place]);
  }

  // The first free place (mount 0 only, or every mount) whose weapon fits.
  template <class Fits>
  Place First(bool hullOnly, Fits fits) const {
    const i32 last = hullOnly ? (mounts_ > 0 ? 1 : 0) : mounts_;
    for (i32 m = 0; m < last; ++m)
      for (i32 w = 0; w < 3; ++w) {
        const WeaponType* wt = PlaceWeaponType(type_, m, w);
        if (!taken_[m][w] && wt && fits(*wt)) return {m, w};
      }
    return {};
  }

  // Picks a place for the man in this seat. Drivers and loaders get the first weapon of their role
  // or of class 12; commander and gunners start from the main gun and fall back by role. The
  // caller must take the returned place itself.
  Place ForSeat(i32 seat, Soldier* c) {
    if (seat == kDriver || seat == kAssistant)
      return First(true, [](const WeaponType& w) { return w.crewRole == 1 || w.weaponClass == 12; });
    if (seat == kLoader || seat == kAssistantLoader)
      return First(false, [](const WeaponType& w) { return w.crewRole == 3 || w.weaponClass == 12; });

    Place candidate;
    const Place mainGun = MainGun();
    if (Free(mainGun)) {
      candidate = mainGun;
    } else if (mainGun.valid()) {
      // The main gun is gone, so the first place of mount 1 stands in; mount 0 does so only on a
      // one-mount vehicle or for the assistant gunner.
      if (mounts_ == 2 && Free({1, 0}))
        candidate = {1, 0};
      else if ((mounts_ == 1 || seat == kAssistantGunner) && Free({0, 0}))
        candidate = {0, 0};
    }
    Place chosen;
    if (candidate.valid() && TAI_CrewmanTakesGun(vehicle_, Item(candidate), c)) {
      chosen = candidate;
    } else {
      const i32 role = seat == kCommander ? 3 : 2;
      chosen = First(false, [role](const WeaponType& w) { return w.crewRole == role; });
      if (!chosen.valid() && !candidate.valid() &&
          (type_.vehicleClass == 5 || type_.vehicleClass == 3))
        chosen = First(false, [](const WeaponType& w) { return w.crewRole == 1; });
      if (!chosen.valid() && seat == kCommander)
        chosen = First(false, [](const WeaponType& w) { return w.weaponClass == 12; });
      if (!chosen.valid()) chosen = candidate;
    }
    // The candidate is withdrawn even when he got another weapon, so the seats after him are not
    // offered it.
    Take(candidate);
    return chosen;
  }

 private:
  Place MainGun() const {
    const i32 m = type_.mainGunMount;
    const i32 w = type_.mainGunPlace;
    if (m < 0 || m >= mounts_ || w < 0 || w > 2) return {};
    return {m, w};
  }

  Vehicle* vehicle_;
  const VehicleType& type_;
  i32 mounts_ = 0;
  bool taken_[2][3] = {};
};

}  // namespace

// For the gun already in slot 0 a bad fire status means no; for another gun it means yes, as does
// hand action 1. A man whose target slot is not 0 accepts whatever is offered.
bool TAI_CrewmanTakesGun(Vehicle* vehicle, WeaponItem* item, Soldier* soldier) {
  if (!vehicle || !item || !soldier) return false;
  if (soldier->target.slot != 0) return true;
  if (soldier->weaponSlots[0] == item->index) return !BadFireStatus(soldier->fireStatus);
  return soldier->handAction.code == 1 || BadFireStatus(soldier->fireStatus);
}

// Matches the men already in the seats with the guns of the vehicle; it moves nobody between
// seats. The first pass hands out guns, the second updates roles and sends the results once all
// seats are settled, and the posts come last.
void TAI_AssignCrewSeats(Team* team) {
  if (!team) return;
  Vehicle* vehicle = team_access::VehicleOf(*team);
  const VehicleType* type = team_access::VehicleTypeOf(vehicle);
  if (!type) return;
  GunPlaces places(vehicle, *type);
  const bool gunCrew = team_access::IsGunCrew(*team);

  team->weaponHolder = kNoSoldier;
  team->assistant = -1;
  team->fourthMember = kNoSoldier;
  team->thirdMember = -1;

  i16 slotZeroBefore[kVehicleCrewSeats];
  // The gunner chooses first, the driver and his assistant last. The first man to get a gun
  // becomes weaponHolder, so this order also decides that post.
  static constexpr i32 kSeatOrder[kVehicleCrewSeats] = {
      kGunner, kAssistantGunner, kCommander, kLoader, kAssistantLoader, kDriver, kAssistant};
  for (i32 seat : kSeatOrder) {
    Soldier* c = team_access::SoldierAt(team->player, static_cast<u16>(vehicle->seats[seat]));
    slotZeroBefore[seat] = c ? c->weaponSlots[0] : -1;
    if (!team_access::CanAct(c) || c->moraleState < 4) continue;
    const Place p = places.ForSeat(seat, c);
    // The old gun is released before the new one is booked: if he gets the same gun back,
    // releasing it later would erase him as its holder.
    if (WeaponItem* own = team_access::ItemAt(c->weaponSlots[0])) own->holder = kNoSoldier;
    c->weaponSlots[0] = -1;
    if (!p.valid()) continue;
    WeaponItem* gun = places.Item(p);
    places.Take(p);
    if (!gun) continue;
    c->weaponSlots[0] = gun->index;
    gun->holder = static_cast<u16>(c->index);
    if (team->weaponHolder == kNoSoldier) team->weaponHolder = static_cast<u16>(c->index);
  }

  for (i32 seat = 0; seat < kVehicleCrewSeats; ++seat) {
    Soldier* c = team_access::SoldierAt(team->player, static_cast<u16>(vehicle->seats[seat]));
    if (!c) continue;
    if (!team_access::IsLeaderKind(c->memberKind)) SCN_SetSoldierRole(c, seat, gunCrew);
    SOL_CrewAfterThink(c);
    for (i32 slot = 0; slot < 3; ++slot)
      if (WeaponItem* w = team_access::ItemAt(c->weaponSlots[slot])) INT_SendWeapon(w);
    if (c->weaponSlots[0] != slotZeroBefore[seat]) SOL_SetRestAction(c, 1);
    INT_SendSoldier(c);
  }

  // Posts follow the seats only when somebody got a gun; otherwise all four stay empty. The
  // commander counts as fourth member only while exposed.
  if (team->weaponHolder != kNoSoldier) {
    team->assistant = vehicle->seats[kLoader];
    team->thirdMember = vehicle->seats[kAssistantGunner];
    team->fourthMember = vehicle->crewExposed[kCommander] == 1
                             ? static_cast<u16>(vehicle->seats[kCommander])
                             : kNoSoldier;
  }
  INT_SendTeamData(team);
}

// Rebuilds the seating from nothing: first by memberKind, then commander, driver and gunner from
// the men left free, and at the end TAI_AssignCrewSeats gives out the guns.
void TAI_ReseatVehicleCrew(Team* team) {
  if (!team) return;
  Vehicle* vehicle = team_access::VehicleOf(*team);
  if (!vehicle) return;
  for (i16& seat : vehicle->seats) seat = -1;

  // Every member slot is looked at, past a hole or a man who cannot act.
  bool free[kTeamMemberSlots] = {};
  i32 counted = 0;
  Soldier* commander = nullptr;
  for (i32 k = 0; k < kTeamMemberSlots; ++k) {
    Soldier* s = team_access::MemberAt(*team, k);
    if (!s || s->homeTeam >= 0) continue;
    if (!team_access::CanAct(s)) {
      s->role = 0xFFFFFFFF;
      continue;
    }
    if (!commander || s->rank > commander->rank) commander = s;
    free[k] = true;
    ++counted;
    // Apart from the first man of kind 20, those seated here stay free and may still be moved to
    // one of the seats filled below; Seat then empties the one they leave.
    switch (s->memberKind) {
      case 10: case 11:
        Seat(vehicle, vehicle->seats[kGunner] == -1 ? kGunner : kAssistantGunner, s);
        break;
      case 20:
        if (vehicle->seats[kDriver] == -1) {
          Seat(vehicle, kDriver, s);
          free[k] = false;
        } else {
          Seat(vehicle, kAssistant, s);
        }
        break;
      case 26:
        Seat(vehicle, vehicle->seats[kLoader] == -1 ? kLoader : kAssistantLoader, s);
        break;
      default: break;
    }
  }
  auto takeFree = [&](const Soldier* s) {
    for (i32 k = 0; k < kTeamMemberSlots; ++k)
      if (team_access::MemberAt(*team, k) == s) free[k] = false;
  };
  auto firstFree = [&]() -> Soldier* {
    for (i32 k = 0; k < kTeamMemberSlots; ++k)
      if (free[k]) return team_access::MemberAt(*team, k);
    return nullptr;
  };

  if (counted >= 2 && vehicle->seats[kCommander] == -1) {
    Seat(vehicle, kCommander, commander);
    commander->role = 2;
    takeFree(commander);
  }
  const bool gunCrew = team_access::IsGunCrewKind(team->teamKind);
  if (vehicle->seats[kDriver] == -1 && !gunCrew) {
    // He is no longer free: the gunner's seat below must not take him back out of it.
    if (Soldier* s = firstFree()) {
      Seat(vehicle, kDriver, s);
      s->role = 10;
      takeFree(s);
    }
  }
  const VehicleType* type = team_access::VehicleTypeOf(vehicle);
  if (!type || type->mainGunMount == -1 || type->mainGunPlace == -1) return;
  // One or two men are used up as driver, or as commander and driver, so nobody is pulled into the
  // gunner's seat.
  if (counted < 3 && !gunCrew) {
    TAI_AssignCrewSeats(team);
    return;
  }
  if (vehicle->seats[kGunner] == -1) {
    if (Soldier* s = firstFree()) {
      Seat(vehicle, kGunner, s);
      s->role = 4;
      takeFree(s);
    }
  }
  TAI_AssignCrewSeats(team);
}

// ---------------------------------------------------------------------------
// Ammunition, shock and fire

void TAI_ShareAmmoLoad(Team* team) {
  if (!team) return;
  // Loads go back to each man's own encumbrance first, so a second call does not add the share
  // twice and the returns below leave plain loads.
  u8 cursor = 0;
  while (Soldier* s = TAI_NextTeamMember(team, &cursor)) s->encumbranceLoad = s->encumbrance;

  Soldier* holder = team_access::SoldierAt(team->player, team->weaponHolder);
  if (!holder) return;
  const WeaponItem* item = team_access::ItemAt(holder->weaponSlots[0]);
  const WeaponType* type = team_access::WeaponTypeOf(item);
  if (!type || item->vehicle != 255) return;
  i32 sum = 0;
  for (i32 a = 0; a < 5; ++a) sum += holder->reserveAmmo[0][a] * type->magazineWeight;
  const i16 load = static_cast<i16>(sum);

  i32 bearers = 0;
  cursor = 0;
  while (Soldier* s = TAI_NextTeamMember(team, &cursor))
    if (s != holder && s->state == 2) ++bearers;
  if (bearers < 1) return;
  cursor = 0;
  // A load of 90 over four bearers adds 90 / 4 = 22 to each, while the holder sheds the full 90.
  while (Soldier* s = TAI_NextTeamMember(team, &cursor))
    if (s != holder && s->state == 2)
      s->encumbranceLoad = static_cast<i16>(s->encumbrance + load / bearers);
  holder->encumbranceLoad = static_cast<i16>(holder->encumbrance - load);
}

// Levels 2, 3 and 4 cost 1/32, 1/16 and 1/8 of the amount: 320 gives -10, -20 and -40. Other
// levels cost nothing, yet the search for a leader still runs.
void TAI_ApplyMoraleShock(Team* team, i32 amount, u32 level) {
  if (!team) return;
  i32 change = 0;
  switch (level) {
    case 2: change = -(amount >> 5); break;
    case 3: change = -(amount >> 4); break;
    case 4: change = -(amount >> 3); break;
    default: break;
  }
  for (i32 k = 0; k < kTeamMemberSlots; ++k) {
    Soldier* s = team_access::MemberAt(*team, k);
    if (!s) continue;
    if (change != 0) s->moraleValue = COM_ModifyTrait(s->moraleValue, change);
    if (!team_access::IsLeaderKind(s->state) || !team_access::CanAct(s)) continue;
    const Soldier* leader = team_access::SoldierAt(team->player, team->leaderMember);
    if (!leader || leader->rank < s->rank) team->leaderMember = static_cast<u16>(s->index);
  }
}

void TAI_NoteIncomingFire(Team* shooter, Team* target, i8 direction) {
  if (!shooter || !target) return;
  if (BScreen_IsVehicleTeam(shooter))
    target->stressWord |= 0x3800;  // Tank Attack
  else if (team_access::IsGunCrew(*shooter))
    target->stressWord |= 0x3;  // Gun Attack

  const bool toward = direction >= 0 && direction <= 9;
  const i32 cover = toward ? target->cover[direction] : 0;
  // An ambush needs three things: no contact noticed yet, cover below 256 and a recorded distance
  // under 80. Without a record neither team is marked.
  if (toward && target->contactNoticed == 0 && cover < 256) {
    const TeamContactEntry* entry = nullptr;
    if (target->player < kMaxPlayers && shooter->player < kMaxPlayers &&
        g_teamContacts[target->player] && target->index >= 0 &&
        target->index < g_teamCapacity[target->player] && shooter->index >= 0) {
      // An entry row is taken to be as long as the largest team capacity of any player, so the
      // shooter's index is checked against that, not against his own player's capacity.
      i32 largest = 0;
      for (i32 p = 0; p < kMaxPlayers; ++p)
        if (g_teamCapacity[p] > largest) largest = g_teamCapacity[p];
      const TeamContactRecord& record = g_teamContacts[target->player][target->index];
      if (record.entries[shooter->player] && shooter->index < largest)
        entry = &record.entries[shooter->player][shooter->index];
    }
    if (entry && entry->distance < 80) {
      target->stressWord |= 0xC;        // Ambushed
      shooter->stressWord |= 0x30000;   // Ambushing
    }
  }
  if (toward && cover < 100) target->stressWord |= 0xC0000;  // Exposed
  INT_ReportFireOnTeam(shooter, target, target->tile);
}

// ---------------------------------------------------------------------------
// Firepower

namespace {

// Share of a member kind in the team's strength. A kind not listed weighs 0, so its loss costs
// nothing.
i32 KindWeight(i32 kind) {
  switch (kind) {
    case 0: case 7: case 8: case 11: case 13: case 14: case 17: case 21: case 25: case 26:
    case 27:
      return 2;
    case 1: case 5: case 6: case 18: case 22:
      return 4;
    case 2: case 3: case 9: case 10: case 12: case 16: case 19: case 20: case 23: case 29:
    case 30: case 31:
      return 3;
    case 4: case 15: case 24: case 28: case 32:
      return 6;
    default:
      return 0;
  }
}

}  // namespace

// Scales the type's point value by ammunition and by the share of strength left. Teams that have
// no tile, are inactive, of kind 3 or without ammunition are worth 0.
i32 TAI_TeamFirepower(Team* team, u8 reduce) {
  if (!team || team->tile == 0xFFFFFFFF || (team->status != 0 && team->status != 6) ||
      team->teamKind == 3 || team->ammoLevel == 0)
    return 0;
  const TeamType* type = team_access::TypeOf(*team);
  if (!type) return 0;
  i16 f = type->pointValue;
  // Below 51 a quarter counts, from 51 to 101 half: a value of 200 at level 60 becomes 100.
  if (team->ammoLevel < 51)
    f = static_cast<i16>(f / 4);
  else if (team->ammoLevel < 102)
    f = static_cast<i16>(f / 2);

  Vehicle* vehicle = team_access::VehicleOf(*team);
  const bool immobilized = vehicle && (vehicle->damageFlags & 2);
  if (reduce == 1 &&
      (team_access::IsGunCrew(*team) || (BScreen_IsVehicleTeam(team) && immobilized) ||
       ((team->stressWord >> 24) & 0xF) > 1))
    f = static_cast<i16>(f / 4);

  i16 total = 0;
  i16 loss = 0;
  const i32 strength = type->fullStrength < 0    ? 0
                       : type->fullStrength > 28 ? 28
                                                 : type->fullStrength;
  // Slot k is matched with place k of the type's list, so an empty slot counts as lost just like a
  // man who is not able.
  for (i32 k = 0; k < strength; ++k) {
    const i32 kind = type->memberKind[k];
    const i32 w = KindWeight(kind);
    total = static_cast<i16>(total + w);
    const Soldier* s = team_access::MemberAt(*team, k);
    if (s && BRun_IsSoldierAble(s)) continue;
    loss = static_cast<i16>(loss + (kind == 2 && team->weaponHolder != kNoSoldier ? 1 : w));
  }

  if (type->vehicleType != -1) {
    total = static_cast<i16>(total + 20);
    // Only a team that should have a vehicle can have lost it.
    if (!vehicle) loss = static_cast<i16>(loss + 20);
  }
  if (immobilized) loss = static_cast<i16>(loss + 5);
  if (const VehicleType* vt = team_access::VehicleTypeOf(vehicle)) {
    const WeaponItem* main = vt->mountCount >= 2 ? team_access::ItemAt(vehicle->mountItems[1][0])
                                                 : team_access::ItemAt(vehicle->mountItems[0][0]);
    // The two flags do not add up: flag 4 costs 10 and hides flag 2, which alone costs 8.
    if (main && (main->flags & 4))
      loss = static_cast<i16>(loss + 10);
    else if (main && (main->flags & 2))
      loss = static_cast<i16>(loss + 8);
  }
  if (total == 0) return 0;
  // With total 40, loss 10 and f 120 this is 30 * 120 / 40 = 90; dividing last keeps the fraction
  // from being cut to 0.
  return static_cast<i16>(total - loss) * f / total;
}
