// Off-map support: when each kind of a side is open, the calls that mark a target, the
// cadence that fires at it, the replayed calls of a recording, the scatter of the rounds,
// and the vehicles that start the battle broken down.
#include "sim/sim_local.h"
#include "sim/team_access.h"

#include "ai/ai.h"
#include "battle/battle.h"
#include "core/geometry.h"
#include "data/data.h"
#include "front/front.h"
#include "net/net.h"
#include "view/view.h"

#include <cmath>
#include <cstdio>

namespace {

using namespace team_access;

// A tile is 40 pixels wide and holds 4 x 4 elements of 10 pixels, numbered 0 to 15 row by row.
constexpr i32 kTilePixels = 40;
constexpr u32 kOnCallWeaponType = 58;
constexpr i32 kOnCallItem = 3;
constexpr u32 kOnCallRange = 7000;
constexpr u32 kMortarRange = 2000;
constexpr i32 kPassRadius = 450;
constexpr u32 kNoCue = 0xFFFFFFFFu;
constexpr u32 kBreakDownText = 28781;

// g_supportExpiry's rows.
enum : i32 { kExpiryOnCall = 0, kExpiryMortar = 1, kExpiryCas = 2, kExpiryPlane = 3 };

bool IsBootCamp() { return g_gameState && g_gameState->gameKind == 4; }
bool Replaying() { return g_battle && g_battle->replaying; }

// Needs g_battle to be set. Replays, the boot camp and a battle without a stream write nothing, so
// a replayed call is not recorded a second time.
void Record(u32 kind, i8 side) {
  if (Replaying() || IsBootCamp() || !g_battle->barrageStream) return;
  Battle_RecordBarrage(&g_battle->mapBlock, g_battle->barrageStream, kind, side);
}

// The far edges are exclusive: on a map 100 tiles wide, x may be 3999 but not 4000.
bool PixelOnMap(i32 x, i32 y) {
  return x >= 0 && y >= 0 && x < g_mapWidth * kTilePixels && y < g_mapHeight * kTilePixels;
}

// Tiles are numbered row by row. With a map width of 100, pixel (95, 130) lies in column 2 and row
// 3, which is tile 302. The pixel must be on the map.
i32 TileOfPixel(i32 x, i32 y) { return y / kTilePixels * g_mapWidth + x / kTilePixels; }

// The pixel centre of an element of a tile.
void ElementCentre(i32 tile, u8 sub, i32* x, i32* y) {
  *x = *y = 0;
  // Without a map width the divisions below would fail, and the point stays (0, 0). Otherwise
  // element 5 of tile 302 on a map 100 wide has its centre at (95, 135).
  if (g_mapWidth <= 0) return;
  *x = tile % g_mapWidth * kTilePixels + sub % 4 * 10 + 5;
  *y = tile / g_mapWidth * kTilePixels + sub / 4 * 10 + 5;
}

// Null without a battle or for a side other than 0 and 1. The calls rely on this as their check of
// the side.
SideSupport* SupportOf(i8 side) {
  if (!g_battle || side < 0 || side > 1) return nullptr;
  return &g_battle->mapBlock.support[side];
}

// One kind's window, calls and availability as the driver sees them.
struct KindFields {
  u32 code;
  // A copy, while the pointers below lead into the SideSupport itself: writing through them
  // changes the battle's record, and they are valid only as long as it is.
  i32 expiry;
  i32* start;
  i32* calls;
  u8* available;
  i32* target;
};

// The side indexes g_supportExpiry unchecked, so callers must have made sure that it is 0 or 1. A
// code that is none of the first three is treated as the mortar.
KindFields Fields(SideSupport& s, u32 code, i8 side) {
  switch (code) {
    case kSupportPlane:
      return {code, g_supportExpiry[kExpiryPlane][side], &s.planeStart, &s.planeCalls,
              &s.planeAvailable, &s.planeTarget};
    case kSupportCas:
      return {code, g_supportExpiry[kExpiryCas][side], &s.casStart, &s.casCalls,
              &s.casAvailable, &s.casTarget};
    case kSupportOnCall:
      return {code, g_supportExpiry[kExpiryOnCall][side], &s.onCallStart, &s.onCallCalls,
              &s.onCallAvailable, &s.onCallTarget};
    default:
      return {code, g_supportExpiry[kExpiryMortar][side], &s.mortarStart, &s.mortarCalls,
              &s.mortarAvailable, &s.mortarTarget};
  }
}

// The local player's first team in use: where his side's support reports.
Team* LocalPlayersTeam() {
  const i32 player = g_gameState ? g_gameState->localPlayer : 0;
  if (player < 0 || player >= kMaxPlayers || !g_teams[player]) return nullptr;
  for (i32 t = 0; t < g_teamCount[player]; ++t)
    if (Team* team = TeamAt(static_cast<u8>(player), t); team && OnMap(*team)) return team;
  return nullptr;
}

// Only the local player's side gets the message, and only while he has a team on the map to speak
// it.
void ReportAvailable(const SideSupport& s, u32 code, i8 side) {
  const i32 localSide = g_gameState ? g_gameState->localSide : 0;
  if (side != localSide) return;
  Team* team = LocalPlayersTeam();
  if (!team) return;
  char line[128];
  if (code == kSupportPlane || code == kSupportCas) {
    // The aircraft's name comes from the vehicle slot of the side's commander. Without a commander
    // or a vehicle type the line starts with an empty name.
    const i8 owner = GameState_FindCommanderOfSide(side);
    const u8 slot = code == kSupportPlane ? s.planeVehicle : s.casVehicle;
    const VehicleType* type = owner >= 0 ? VehicleTypeOf(VehicleAt(static_cast<u8>(owner), slot))
                                         : nullptr;
    std::snprintf(line, sizeof line, "%s %s", type ? type->name : "",
                  Res_GetString(code == kSupportPlane ? 28779 : 28838));
    INT_TeamMessage(team, line, 1, code == kSupportPlane ? 49 : 50);
  } else {
    INT_TeamMessage(team, Res_GetString(code == kSupportOnCall ? 28834 : 28836), 1,
                    code == kSupportOnCall ? 48 : 47);
  }
}

// The clients hear only of the side that the host does not play.
void TellClients(u32 code, i8 side, u8 available) {
  const i32 localSide = g_gameState ? g_gameState->localSide : 0;
  if (net_IsHost() && side != localSide) INT_SendSupportAvailable(code, side, available);
}

// Acts only on a change of the available flag, so the clients, the player and the AI are told once
// per opening and once per closing instead of at every step.
void UpdateAvailability(SideSupport& s, u32 code, i8 side) {
  const KindFields k = Fields(s, code, side);
  if (*k.calls <= 0) return;
  // Both ends belong to the window: with start 100 and expiry 18100 it is open at 100 and at
  // 18100, and closed at 18101.
  const bool open = *k.start <= g_battleClock && g_battleClock <= k.expiry;
  if (open) {
    // A kind whose target is still set is not offered again. FireVolley frees an artillery target
    // when the mission's rounds run out, and COM_ClearAirTarget frees an aircraft's.
    if (*k.target != -1 || *k.available) return;
    *k.available = 1;
    TellClients(code, side, 1);
    ReportAvailable(s, code, side);
    INT_SetAiSupport(code, side, true);
    return;
  }
  // The artillery is not withdrawn before the battle's first unit of time.
  const bool artillery = code == kSupportOnCall || code == kSupportMortar;
  if (artillery && g_battleClock < 1) return;
  // Told only when it changes: the closed state holds for most of the battle.
  if (!*k.available) return;
  *k.available = 0;
  TellClients(code, side, 0);
  INT_SetAiSupport(code, side, false);
}

// Carries out the request that CallAircraft left behind. Aircraft are recorded here, when the pass
// starts, whereas the artillery is recorded at the call itself.
void StartRun(SideSupport& s, u32 code, i8 side) {
  const bool plane = code == kSupportPlane;
  u8& requested = plane ? s.planeRunRequested : s.casRunRequested;
  if (!requested) return;
  Record(code, side);
  i32 x = 0, y = 0;
  ElementCentre(plane ? s.planeTarget : s.casTarget, plane ? s.planeTargetSub : s.casTargetSub,
                &x, &y);
  INT_StartSupportEffect(x, y);
  INT_StartAircraftPass(code, x, y, side, plane ? s.planePassDirection : s.casPassDirection);
  // The flag is a reference into the support record. Clearing it keeps the next step from starting
  // the same pass again.
  requested = 0;
}

// Steps 3 to 5 of the live driver, which the replay shares.
void FireDue(SideSupport& s, i8 side) {
  // A negative strike time means that none is pending. Setting it back to -1 after the strike
  // makes each one happen once.
  if (s.planeStrikeTime >= 0 && g_battleClock >= s.planeStrikeTime) {
    i32 x = 0, y = 0;
    ElementCentre(s.planeTarget, s.planeTargetSub, &x, &y);
    COM_ExecuteAirStrike(side, x, y, 0);
    s.planeStrikeTime = -1;
  }
  if (s.casStrikeTime >= 0 && g_battleClock >= s.casStrikeTime) {
    i32 x = 0, y = 0;
    ElementCentre(s.casTarget, s.casTargetSub, &x, &y);
    COM_ExecuteAirStrike(side, x, y, 1);
    s.casStrikeTime = -1;
  }
  // The last salvo is stored unsigned, and widening it to i64 keeps the sum from wrapping and the
  // comparison signed. The test is strict: after a salvo at 1000 the next comes at 1151 at the
  // earliest.
  if (s.onCallTarget != -1 && g_battleClock > static_cast<i64>(s.onCallLastSalvo) + 150) {
    COM_FireOnCallSalvo(&s, side);
    s.onCallLastSalvo = static_cast<u32>(g_battleClock);
  }
  // The same test with a shorter pause: a volley at 1000 is followed by the next from 1021 on.
  if (s.mortarTarget != -1 && g_battleClock > static_cast<i64>(s.mortarLastRound) + 20) {
    COM_FireMortarRound(&s, side);
    s.mortarLastRound = static_cast<u32>(g_battleClock);
  }
}

// A call's pixel from outside: negatives count as 0; false off the map.
bool ArtilleryPoint(i8 side, i32* x, i32* y) {
  // Checking the side here lets both artillery calls dereference SupportOf without a test of their
  // own. The clamped values go back through the pointers, so the caller works out the tile from
  // them.
  if (!SupportOf(side)) return false;
  if (*x < 0) *x = 0;
  if (*y < 0) *y = 0;
  return PixelOnMap(*x, *y);
}

// The start of a pass of direction d, 450 pixels out from (x, y).
bool PassStartsOnMap(i32 x, i32 y, i32 d) {
  // The factor is a full turn divided by 128, so d runs from 0 to 127. The 160 adds a turn and a
  // quarter: d = 0 starts about 450 pixels towards larger y, and d = 32 about 450 pixels towards
  // smaller x.
  const float angle = static_cast<float>(d + 160) * 0.049087387f;
  const i32 sx = x + static_cast<i32>(std::cos(angle) * static_cast<float>(kPassRadius));
  const i32 sy = y + static_cast<i32>(std::sin(angle) * static_cast<float>(kPassRadius));
  return PixelOnMap(sx, sy);
}

// Sixteen draws of the second generator, then every direction in turn; -1 when no pass
// can start on the map (a central target on a small map).
i32 FindPassDirection(i32 x, i32 y) {
  for (i32 n = 0; n < 16; ++n) {
    const i32 d = Rand_Aux() & 127;
    if (PassStartsOnMap(x, y, d)) return d;
  }
  for (i32 d = 0; d < 128; ++d)
    if (PassStartsOnMap(x, y, d)) return d;
  return -1;
}

// Only books the pass: StartRun launches it at the next live step. Answers the pass direction, or
// -1 when refused, and a refusal leaves the support record and the caller's point untouched. On
// success x and y are moved to the centre of the element that was hit.
i32 CallAircraft(u32 code, i8 side, i32* x, i32* y) {
  SideSupport* s = SupportOf(side);
  if (!s || !x || !y || !PixelOnMap(*x, *y)) return -1;
  const bool plane = code == kSupportPlane;
  const KindFields k = Fields(*s, code, side);
  u8& requested = plane ? s->planeRunRequested : s->casRunRequested;
  // Refused while an earlier request waits to start or an earlier target is still set, because
  // both passes would share the same target fields.
  if (!*k.available || requested || *k.target != -1) return -1;
  // Row of the element times 4 plus its column: pixel (95, 130) is 15 and 10 pixels into its tile,
  // so row 1 and column 1 give element 5.
  const u8 sub = static_cast<u8>(*y % kTilePixels / 10 * 4 + *x % kTilePixels / 10);
  const i32 tile = TileOfPixel(*x, *y);
  i32 cx = 0, cy = 0;
  ElementCentre(tile, sub, &cx, &cy);
  const i32 d = FindPassDirection(cx, cy);
  // Found before anything is written, so a target that no pass can reach does not cost a call.
  if (d < 0) return -1;
  requested = 1;
  --*k.calls;
  *k.available = 0;
  *k.target = tile;
  (plane ? s->planeTargetSub : s->casTargetSub) = sub;
  (plane ? s->planePassDirection : s->casPassDirection) = static_cast<u16>(d);
  *x = cx;
  *y = cy;
  return d;
}

// Rounds of the fixed item at the target; the rounds left of the mission after them.
void FireVolley(SideSupport& s, i8 side, bool onCall) {
  i32& target = onCall ? s.onCallTarget : s.mortarTarget;
  if (target == -1 || g_mapWidth <= 0) return;
  u32& rounds = onCall ? s.onCallRounds : s.mortarRounds;
  // Item 3 fires the on-call support. The mortars have one item per side, 4 for side 0 and 5 for
  // side 1.
  WeaponItem* item = ItemAt(onCall ? kOnCallItem : 4 + side);
  const WeaponType* weapon = WeaponTypeOf(item);
  const u32 weaponType = item ? item->weaponType : 0;
  // At most six rounds fall in one volley, so a stock of 18 lasts for three.
  const i32 n = rounds < 6 ? static_cast<i32>(rounds) : 6;
  for (i32 i = 0; i < n; ++i) {
    i32 column = target % g_mapWidth;
    i32 row = target / g_mapWidth;
    // Gets the size of this volley, not the rounds left of the mission, because the pattern is
    // laid out over n rounds.
    COM_ScatterPoint(&column, &row, side, weaponType, n, static_cast<u32>(i));
    // Drawn before the map test, so a round that misses the map still uses up this draw. Moving it
    // would shift every later number of the generator.
    const u8 sub = static_cast<u8>(Rand_Next() % 16);
    if (column < 0 || row < 0 || column >= g_mapWidth || row >= g_mapHeight) continue;
    const i32 tile = row * g_mapWidth + column;
    // Drawn only for a round that lands on the map.
    const i32 time = g_battleClock + (5 * Rand_Next()) % 2;
    COM_RoundImpact(item, onCall ? kOnCallRange : kMortarRange, 1, 8, tile, sub, 2, nullptr,
                    nullptr, time, 0);
    const i16 spread = weapon ? Weap_BlastSpread(*weapon, 1) : 0;
    // Threat is entered for both shooter values, whichever side made the call.
    for (u8 shooter = 0; shooter < 2; ++shooter)
      COM_AddMTileThreat(static_cast<u32>(tile), spread, 1, 8, 0, shooter, nullptr);
  }
  // Cannot wrap below zero, since n is never more than the rounds left.
  rounds -= static_cast<u32>(n);
  // The count is unsigned, so both tests mean the same: the mission goes on while a round is left.
  if (onCall ? rounds != 0 : rounds >= 1) return;
  target = -1;
  // The stock for the next mission is drawn now, in whole volleys of six: 6, 12 or 18 rounds for
  // the on-call support, and 12, 18 or 24 for the mortar.
  rounds = static_cast<u32>((Rand_Next() % 3 + (onCall ? 1 : 2)) * 6);
  if (onCall && IsBootCamp()) g_battle->bootEventTime = g_battleClock + 50;
}

}  // namespace

// ---------------------------------------------------------------------------
// The per-step drivers

void COM_DriveSupportLive(Battle* battle, i8 side) {
  // Availability is settled first, then requested aircraft start, and last the due strikes and
  // volleys fire. A target freed by a volley in this step is therefore offered again in the next
  // one at the earliest.
  if (!battle || side < 0 || side > 1) return;
  SideSupport& s = battle->mapBlock.support[side];
  for (u32 code : {kSupportPlane, kSupportCas, kSupportOnCall, kSupportMortar})
    UpdateAvailability(s, code, side);
  StartRun(s, kSupportPlane, side);
  StartRun(s, kSupportCas, side);
  FireDue(s, side);
}

// In a replay the start fields serve as the times of recorded calls. Availability and aircraft
// requests are left out, and only FireDue is shared with the live driver.
void COM_DriveSupportReplay(i8 side, Battle* battle) {
  if (!battle || side < 0 || side > 1) return;
  SideSupport& s = battle->mapBlock.support[side];
  for (u32 code : {kSupportPlane, kSupportCas, kSupportOnCall, kSupportMortar}) {
    // The KindFields is a temporary, but its pointer leads into s, so the reference stays valid
    // after the statement.
    i32& start = *Fields(s, code, side).start;
    if (start < 0 || start > g_battleClock) continue;
    // A negative start is skipped above, so each call is shown once.
    start = -1;
    INT_ShowReplayedCall(code, side);
  }
  FireDue(s, side);
}

// ---------------------------------------------------------------------------
// Calls

i32 COM_CallOnCallStrike(i8 side, i32 x, i32 y) {
  if (!ArtilleryPoint(side, &x, &y)) return 0;
  SideSupport& s = *SupportOf(side);
  if (!s.onCallAvailable) return 0;
  // A call made while the battle is being set up is not charged against the side's calls.
  if (g_battleSettingUp != 1) --s.onCallCalls;
  s.onCallTarget = TileOfPixel(x, y);
  // Counting from the call makes the first salvo wait as long as the later ones: more than 150
  // clock units.
  s.onCallLastSalvo = static_cast<u32>(g_battleClock);
  Record(kSupportOnCall, side);
  return 1;
}

// Works like the on-call strike, but every accepted call is charged, and the first volley comes
// more than 20 clock units after it.
i32 COM_CallMortarStrike(i8 side, i32 x, i32 y) {
  if (!ArtilleryPoint(side, &x, &y)) return 0;
  SideSupport& s = *SupportOf(side);
  if (!s.mortarAvailable) return 0;
  --s.mortarCalls;
  s.mortarTarget = TileOfPixel(x, y);
  s.mortarLastRound = static_cast<u32>(g_battleClock);
  Record(kSupportMortar, side);
  return 1;
}

i32 COM_CallCasStrike(i8 side, i32* x, i32* y) { return CallAircraft(kSupportCas, side, x, y); }

i32 COM_CallPlaneStrike(i8 side, i32* x, i32* y) {
  return CallAircraft(kSupportPlane, side, x, y);
}

// Opens the window now and sets one call, replacing whatever was left instead of adding to it. The
// 18 rounds make three salvos of six. The next live step finds the window open and announces it.
void COM_GiveOnCallSupport(i8 side) {
  SideSupport* s = SupportOf(side);
  if (!s) return;
  s->onCallStart = g_battleClock;
  s->onCallCalls = 1;
  s->onCallDuration = 18000;
  g_supportExpiry[kExpiryOnCall][side] = g_battleClock + 18000;
  s->onCallRounds = 18;
}

void COM_GivePlaneSupport(i8 side) {
  SideSupport* s = SupportOf(side);
  if (!s) return;
  s->planeStart = g_battleClock;
  s->planeCalls = 1;
  s->planeDuration = 18000;
  // UpdateAvailability reads the closing time from here and not from planeDuration, so both have
  // to be set together.
  g_supportExpiry[kExpiryPlane][side] = g_battleClock + 18000;
}

// Kind 0 is the plane and any other value the CAS. With the target at -1 the kind can be called
// again, and 0xFFFF lies outside the pass directions 0 to 127.
void COM_ClearAirTarget(i8 side, u8 kind) {
  SideSupport* s = SupportOf(side);
  if (!s) return;
  (kind == 0 ? s->planeTarget : s->casTarget) = -1;
  (kind == 0 ? s->planePassDirection : s->casPassDirection) = 0xFFFF;
}

void COM_RequestResupply(i8 player) {
  if (!g_battle || player < 0 || player >= kMaxPlayers) return;
  g_battle->resupplyCount[player] = 0;
  g_battle->resupplyAvailable[player] = 0;
  g_battle->resupplyRequested[player] = 1;
}

// ---------------------------------------------------------------------------
// Salvos, volleys and their scatter

void COM_FireOnCallSalvo(SideSupport* support, i8 side) {
  if (support && side >= 0 && side <= 1) FireVolley(*support, side, true);
}

void COM_FireMortarRound(SideSupport* support, i8 side) {
  if (support && side >= 0 && side <= 1) FireVolley(*support, side, false);
}

// An offset of either sign that is usually small. With r = 31 its size is 0 to 30 in 51 of 100
// cases, 31 to 61 in 32, 62 to 92 in 14, and 93 to 123 in 3. An r of 0 gives 0.
i32 COM_RandomScatter(u32 r) {
  const i32 k = Rand_Next() % 100;
  const i32 scale = static_cast<i32>(r);
  const i32 base = k < 51 ? 0 : k < 83 ? scale : k < 97 ? 2 * scale : 3 * scale;
  // Drawn even when the scale is 0, so each call uses exactly three numbers of the generator.
  const i32 draw = Rand_Next();
  const i32 value = base + (scale > 0 ? draw % scale : 0);
  return (Rand_Next() & 1) ? -value : value;
}

// Moves a target tile to where one round of a volley falls. The offset is built as a along the
// side's home edge direction and c across it, randomly scattered, turned onto the map's axes and
// added to column and row in whole tiles.
void COM_ScatterPoint(i32* column, i32* row, i8 side, u32 weaponType, i32 rounds, u32 index) {
  if (!column || !row || side < 0 || side > 1) return;
  const WeaponType* type = WeaponTypeAt(weaponType);
  const i32 s = type ? type->maxRange[1] : 0;
  const bool onCall = weaponType == kOnCallWeaponType;
  const i32 i = static_cast<i32>(index);
  // Only side 0's on-call salvo of three or more rounds forms a circle. Other volleys of that size
  // form a line across the direction.
  const bool circle = rounds >= 3 && onCall && side == 0;
  i32 a = 0, c = 0;
  if (rounds < 3) {
    a = c = side;
  } else if (circle) {
    // Spreads the rounds evenly over a full turn: six rounds stand 60 degrees apart at radius s.
    const float turn = 6.2831855f * static_cast<float>(i) / static_cast<float>(rounds);
    a = static_cast<i32>(std::cos(turn) * static_cast<float>(s));
    c = static_cast<i32>(std::sin(turn) * static_cast<float>(s));
  } else {
    // A line centred on the target with steps of 2s: six rounds get -5s, -3s, -s, s, 3s and 5s.
    c = (2 * i - rounds + 1) * s;
  }
  // The scatter along the direction is wider than across it, as with 31 against 7 for side 0's
  // on-call support, so the hits form a long strip.
  a += COM_RandomScatter(side == 0 ? (onCall ? 31 : 26) : (onCall ? 42 : 32));
  c += COM_RandomScatter(side == 0 ? (onCall ? 7 : 13) : (onCall ? 9 : 17));
  const u8 direction = g_homeEdgeDirection[side];
  // A direction above 7 is not used as an index and counts as angle 0. The circle is not turned
  // either.
  const float theta = circle || direction > 7 ? 0.0f : g_dir8Angles[direction];
  const float across = theta + 1.5707964f;
  // Offsets are in eighths of a tile, and the shift by 3 rounds down, not towards zero: 20 moves
  // the round by 2 tiles and -20 by -3.
  const i16 dx = static_cast<i16>(static_cast<i32>(static_cast<float>(a) * std::cos(theta)) +
                                  static_cast<i32>(static_cast<float>(c) * std::cos(across)));
  const i16 dy = static_cast<i16>(static_cast<i32>(static_cast<float>(a) * std::sin(theta)) +
                                  static_cast<i32>(static_cast<float>(c) * std::sin(across)));
  *column += dx >> 3;
  *row += dy >> 3;
}

// ---------------------------------------------------------------------------
// Breakdowns at the start

u32 COM_PlayerVehicleReadiness(const RosterSet* rosters, i8 player) {
  // 2 is the ready value, so a player for whom the rosters give no answer has no breakdowns.
  u32 readiness = 2;
  return RosterSet_PlayerVehicleReadiness(rosters, player, &readiness) ? readiness : 2;
}

// Each vehicle of a player's teams with status 0 is drawn on its own: 3 chances in 10 at readiness
// 1, and 6 in 10 at readiness 0.
void COM_BreakDownVehiclesAtStart(Battle* battle) {
  if (!battle) return;
  for (i32 p = 0; p < kMaxPlayers; ++p) {
    if (!g_teams[p]) continue;
    const u32 readiness = COM_PlayerVehicleReadiness(battle->rosters, static_cast<i8>(p));
    bool first = true;
    for (i32 t = 0; t < g_teamCount[p]; ++t) {
      Team* team = TeamAt(static_cast<u8>(p), t);
      if (!team || team->status != 0 || !IsVehicleTeam(*team)) continue;
      Vehicle* vehicle = VehicleOf(*team);
      if (!vehicle) continue;
      // A ready roster draws nothing.
      if (readiness >= 2) continue;
      const i32 below = readiness == 1 ? 3 : 6;
      if (Rand_Next() % 10 >= below) continue;
      vehicle->damageFlags |= 2;
      // Cue 46 goes with a player's first breakdown only. Later ones show the text with kNoCue, so
      // several breakdowns do not repeat it.
      INT_TeamMessage(team, Res_GetString(kBreakDownText), 1, first ? 46 : kNoCue);
      first = false;
    }
  }
}

// ---------------------------------------------------------------------------
// Forwarders

void INT_SendSupportAvailable(u32 kind, i8 side, u8 available) {
  INT_RecordBridge("hook server_SendBarrageAvailableToAll %u %d %u", kind, side, available);
}

// Writes the bridge line first and then calls the AI's switch for the kind. The letters and both
// tables are indexed by kind code, so their orders must change together.
void INT_SetAiSupport(u32 kind, i8 side, bool enabled) {
  static const char kLetters[] = "?CDBA";  // by kind code: OnCall C, Mortar D, CAS B, Plane A
  INT_RecordBridge("hook SAI_%sSupport%c %d", enabled ? "Enable" : "Disable",
                   kLetters[kind <= 4 ? kind : 0], side);
  using Switch = void (*)(i8);
  static const Switch kEnable[] = {nullptr, SAI_EnableSupportC, SAI_EnableSupportD,
                                   SAI_EnableSupportB, SAI_EnableSupportA};
  static const Switch kDisable[] = {nullptr, SAI_DisableSupportC, SAI_DisableSupportD,
                                    SAI_DisableSupportB, SAI_DisableSupportA};
  // Kinds above 4 are recorded with a question mark and go no further. Kind 0 has a null entry and
  // calls nothing either.
  if (kind > 4) return;
  if (const Switch s = enabled ? kEnable[kind] : kDisable[kind]) s(side);
}

void INT_StartSupportEffect(i32 x, i32 y) {
  INT_RecordBridge("hook Fx_StartEffect 198 4 %d %d", x, y);
}

// Any kind other than the plane starts a CAS pass.
void INT_StartAircraftPass(u32 kind, i32 x, i32 y, i8 side, u16 passDirection) {
  const bool plane = kind == kSupportPlane;
  INT_RecordBridge("hook VActor_Start%sPass %d %u", plane ? "Plane" : "Cas", side, passDirection);
  if (plane)
    VActor_StartPlanePass(x, y, side, passDirection);
  else
    VActor_StartCasPass(x, y, side, passDirection);
}

// For the two artillery kinds the bridge line is all that happens here. Only the aircraft kinds
// also start something on the screen.
void INT_ShowReplayedCall(u32 kind, i8 side) {
  static const char* const kNames[] = {"", "OnCallSmoke", "MortarSmoke", "CasPass", "PlanePass"};
  INT_RecordBridge("hook uimodes_Show%sForSide %d", kNames[kind <= 4 ? kind : 0], side);
  if (kind == kSupportPlane) uimodes_ShowPlanePassForSide(side);
  if (kind == kSupportCas) uimodes_ShowCasPassForSide(side);
}
