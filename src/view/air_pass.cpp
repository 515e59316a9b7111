// Aircraft passes: the start point out beyond the map edge, the strike time the
// simulation waits for, and the flight until the aircraft has left the map.
#include "view/air_pass.h"

#include "data/data.h"
#include "sim/sim.h"

#include <algorithm>
#include <cmath>

AirPass g_planePasses[2] = {};
AirPass g_casPasses[2] = {};

namespace {

constexpr i32 kTilePixels = 40;
// The view's step: not 2 pi / 128.
constexpr float kRadiansPerFacing = 0.0489375f;
constexpr float kStartDistance = 450.0f;
constexpr float kPlaneStep = 100.0f;
constexpr float kCasStep = 50.0f;
constexpr i32 kWait = 40;
constexpr i32 kArrivalLead = 35;
constexpr i32 kOffMapMargin = 100;

// Facing 0 points up the map, whose y grows downwards: 96 * 0.0489375 = 4.70 radians is close to
// three quarters of a turn, so the cosine is near 0 and the sine near -1.
float ScreenAngle(i32 facing) { return static_cast<float>(facing + 96) * kRadiansPerFacing; }

i32 MapRight() { return g_mapWidth * kTilePixels; }
i32 MapBottom() { return g_mapHeight * kTilePixels; }

bool InsideMap(float x, float y) {
  return 0.0f < x && x < static_cast<float>(MapRight()) && 0.0f < y &&
         y < static_cast<float>(MapBottom());
}

// The strike time of the side's kind in the Battle; null without one.
i32* StrikeTime(i8 side, bool plane) {
  if (!g_battle) return nullptr;
  SideSupport& s = g_battle->mapBlock.support[side];
  return plane ? &s.planeStrikeTime : &s.casStrikeTime;
}

// The start point is found by walking back from the target in whole steps until off the map. The
// same step is later the speed per clock unit, so the step count is also flight time. A running
// pass takes the new target but keeps its path and strike time.
void StartPass(AirPass& pass, i32 x, i32 y, i8 side, u16 direction, bool plane) {
  pass.targetX = x;
  pass.targetY = y;
  // A pass begun at a later clock belongs to an earlier battle.
  if (pass.active && pass.startTime <= g_battleClock) return;
  pass.active = 1;
  pass.startTime = pass.lastMoveTime = g_battleClock;
  const float step = plane ? kPlaneStep : kCasStep;
  const float back = ScreenAngle((direction + 64) % 128);
  const float backX = std::cos(back);
  const float backY = std::sin(back);
  float sx = static_cast<float>(x) + kStartDistance * backX;
  float sy = static_cast<float>(y) + kStartDistance * backY;
  // Example: a plane coming from the right to a target at x = 1000 on a map 2000 pixels wide
  // begins near 1450, is outside near 2050 after 6 steps and takes one more. So steps is 7 and the
  // strike time is the start time + 7 + 35.
  pass.steps = 0;
  while (InsideMap(sx, sy)) {
    sx += step * backX;
    sy += step * backY;
    ++pass.steps;
  }
  sx += step * backX;
  sy += step * backY;
  ++pass.steps;
  if (i32* strike = StrikeTime(side, plane)) *strike = pass.startTime + pass.steps + kArrivalLead;
  pass.posX = sx;
  pass.posY = sy;
  pass.x = static_cast<i32>(sx);
  pass.y = static_cast<i32>(sy);
  pass.heading = static_cast<float>(direction);
  const float ahead = ScreenAngle(direction);
  pass.velX = step * std::cos(ahead);
  pass.velY = step * std::sin(ahead);
}

void UpdatePass(AirPass& pass, i8 side, u8 kind) {
  if (!pass.active) return;
  // A clock behind the start time belongs to another battle, so the pass is dropped without
  // clearing that battle's air target.
  if (g_battleClock < pass.startTime) {
    pass.active = 0;
    return;
  }
  // lastMoveTime begins at the start time, so the aircraft stands still for 40 clock units. With a
  // start at 100, an update at 130 returns early, and a first move at 143 covers 3 units.
  const i32 flightStart = pass.startTime + kWait;
  const i32 from = std::max(pass.lastMoveTime, flightStart);
  if (g_battleClock <= from) return;
  const float units = static_cast<float>(g_battleClock - from);
  pass.posX += pass.velX * units;
  pass.posY += pass.velY * units;
  pass.x = static_cast<i32>(pass.posX);
  pass.y = static_cast<i32>(pass.posY);
  pass.lastMoveTime = g_battleClock;
  if (pass.x < -kOffMapMargin || pass.x > MapRight() + kOffMapMargin || pass.y < -kOffMapMargin ||
      pass.y > MapBottom() + kOffMapMargin) {
    pass.active = 0;
    COM_ClearAirTarget(side, kind);
  }
}

}  // namespace

void VActor_StartPlanePass(i32 x, i32 y, i8 side, u16 direction) {
  // This check also covers the support index in StrikeTime, which does not test the side itself.
  if (side >= 0 && side <= 1) StartPass(g_planePasses[side], x, y, side, direction, true);
}

void VActor_StartCasPass(i32 x, i32 y, i8 side, u16 direction) {
  if (side >= 0 && side <= 1) StartPass(g_casPasses[side], x, y, side, direction, false);
}

void VActor_UpdateAircraft() {
  for (i8 side = 0; side < 2; ++side) UpdatePass(g_casPasses[side], side, 1);
  for (i8 side = 0; side < 2; ++side) UpdatePass(g_planePasses[side], side, 0);
}

void VActor_ResetAirPasses() {
  for (AirPass& pass : g_planePasses) pass = AirPass{};
  for (AirPass& pass : g_casPasses) pass = AirPass{};
}
