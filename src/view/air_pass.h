// Aircraft passes of the off-map supports: each side's Plane and CAS aircraft flies a
// straight line over its target, and the simulation learns when it arrives and when it
// has gone (air_pass.cpp).
#pragma once

#include "view/view.h"

struct AirPass {
  i32 active;
  i32 targetX, targetY;          // the strike point, map pixels
  i32 startTime, lastMoveTime;   // battle clock
  i32 steps;                     // steps taken back from the start point
  float posX, posY;              // map pixels
  float heading;                 // the facing 0..127 of the flight
  float velX, velY;              // the move per clock unit
  i32 x, y;                      // the position truncated, as the aircraft is drawn
};

// Per side.
extern AirPass g_planePasses[2];
extern AirPass g_casPasses[2];
