// The record layouts of the recording files, shared by their writer and the replay.
#pragma once

#include "data/battle.h"

#include "core/bytes.h"
#include "sim/sim.h"

namespace recording {

constexpr size_t kTimeBytes = 4;
constexpr size_t kBarrageHeadBytes = 28;
constexpr size_t kMapNameBytes = 24;

// An order after its time. The path team is an address: stored as 0, dropped on reading.
struct StoredOrder {
  CommandRecord record;
  u32 pathTeamWord;
};

struct WaypointLayout {
  static constexpr size_t kBytes = 8;
  template <class R, class W>
  static constexpr void Fields(R& r, W& w) {
    w.Num(0, r.x);
    w.Num(4, r.y);
  }
};

struct OrderLayout {
  static constexpr size_t kBytes = kOrderRecordBytes - kTimeBytes;
  template <class R, class W>
  static constexpr void Fields(R& s, W& w) {
    auto& r = s.record;
    w.Num(0, r.orderType);
    w.Num(4, r.teamType);
    // The 176-byte waypoint block.
    w.Num(8, r.waypointCursor);
    w.Num(12, r.pathShown);
    w.Bytes(13, r.reserved5);
    w.Parts(16, r.waypoints, WaypointLayout{});
    w.Num(176, r.waypointCount);
    w.Num(180, s.pathTeamWord);
    w.Num(184, r.destinationX);
    w.Num(188, r.destinationY);
    w.Num(192, r.marker);
    w.Num(194, r.facingStep);
    w.Num(196, r.teamIndex);
    w.Num(198, r.teamPlayer);
    w.Num(199, r.targetIndex);
    w.Num(201, r.targetPlayer);
    w.Num(202, r.reserved1);
    w.Num(206, r.reserved2);
    w.Num(207, r.subCell);
    w.Num(208, r.facingDirection);
    w.Num(209, r.orderKind);
    w.Num(213, r.regionColumn);
    w.Num(217, r.regionRow);
    w.Num(221, r.regionSub);
    w.Num(222, r.reserved3);
    w.Num(224, r.reserved4);
    w.Num(226, r.speedCode);
    w.Num(228, r.moveParameter);
    w.Num(232, r.pace);
    w.Num(236, r.hideParameter);
    w.Num(238, r.reserved5b);
    w.Num(242, r.copyFlag);
  }
};

// A team's placement after its time: the facing byte, then the tile and sub-cell.
struct TeamState {
  u8 player;
  u16 team;
  u8 facing;
  u32 tile;
  u8 subCell;
};

struct TeamStateLayout {
  static constexpr size_t kBytes = kTeamStateRecordBytes - kTimeBytes;
  template <class R, class W>
  static constexpr void Fields(R& r, W& w) {
    w.Num(0, r.player);
    w.Num(1, r.team);
    w.Num(3, r.facing);
    w.Num(4, r.tile);
    w.Num(8, r.subCell);
  }
};

// The three values of a support call, by kind: the artillery's target tile, last volley
// and rounds left; the aircraft's pass direction, target tile and sub-element.
struct ArtilleryCall {
  u32 target;
  u32 lastVolley;
  u32 rounds;
};
struct ArtilleryCallLayout {
  static constexpr size_t kBytes = 12;
  template <class R, class W>
  static constexpr void Fields(R& r, W& w) {
    w.Num(0, r.target);
    w.Num(4, r.lastVolley);
    w.Num(8, r.rounds);
  }
};
struct AirCall {
  u16 passDirection;
  u32 target;
  u8 targetSub;
};
struct AirCallLayout {
  static constexpr size_t kBytes = 7;
  template <class R, class W>
  static constexpr void Fields(R& r, W& w) {
    w.Num(0, r.passDirection);
    w.Num(2, r.target);
    w.Num(6, r.targetSub);
  }
};

inline bool IsArtillery(u32 kind) { return kind == 1 || kind == 2; }
inline size_t CallValueBytes(u32 kind) {
  return IsArtillery(kind) ? ArtilleryCallLayout::kBytes : AirCallLayout::kBytes;
}

}  // namespace recording
