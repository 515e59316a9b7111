// Replaying a recording: the orders and placements at their clock, the support calls at
// theirs. Every team, player and side a file names is checked against the battle first.
#include "data/recording.h"

#include <string>

// Feeds a recording back into the battle as its clock advances. After Battle_OpenReplayFiles,
// Battle_ReplayOrders issues the orders and placements that are due, and Battle_ReplayBarrages
// copies due support calls into the map block. Both expect records in time order, but they wait
// differently: the order stream is wound back to a record that is still to come, while the barrage
// stream stays behind the time it has read, which is kept in replayTimes[1].
ReplayReadCount g_replayReadCount = {};

namespace {

bool ReadExactly(std::FILE* file, u8* out, size_t n) {
  // Counts what was asked for, before the read, so a short read is counted in full.
  ++g_replayReadCount.reads;
  g_replayReadCount.bytes += static_cast<u32>(n);
  return std::fread(out, 1, n, file) == n;
}

bool ReadTime(std::FILE* file, i32* time) {
  u8 bytes[recording::kTimeBytes];
  if (!ReadExactly(file, bytes, sizeof bytes)) return false;
  *time = static_cast<i32>(bytes_internal::GetLittleEndian(bytes, sizeof bytes));
  return true;
}

// The team of a player and index in this battle, null when the battle has none such.
Team* BattleTeam(u32 player, u32 index) {
  // The player must be within both the battle's sides and the array, since the number comes from a
  // file.
  if (player >= static_cast<u32>(g_numSides) || player >= static_cast<u32>(kMaxPlayers)) return nullptr;
  if (!g_teams[player] || index >= static_cast<u32>(g_teamCount[player])) return nullptr;
  return &g_teams[player][index];
}

enum class Step { Issued, Later, Failed };

// One record at the stream's position; a failure leaves the stream at its start.
Step ReplayOne(i32 clock, std::FILE* file) {
  const long start = std::ftell(file);
  auto fail = [&] {
    std::fseek(file, start, SEEK_SET);
    return Step::Failed;
  };
  i32 time = 0;
  if (start < 0 || !ReadTime(file, &time)) return fail();
  // A later record is wound back so that a following call reads it again. It also holds up
  // everything behind it.
  if (time > clock) {
    std::fseek(file, start, SEEK_SET);
    return Step::Later;
  }
  // The marker is tested before negative times are refused, but after the clock test, so a marker
  // above the clock would pass for a later record.
  if (time == kTeamStateTime) {
    u8 bytes[recording::TeamStateLayout::kBytes];
    recording::TeamState state{};
    if (!ReadExactly(file, bytes, sizeof bytes) ||
        !Bytes_Read<recording::TeamStateLayout>(std::span<const u8>(bytes), 0, &state))
      return fail();
    Team* team = BattleTeam(state.player, state.team);
    if (!team) return fail();
    if (team->facing != state.facing) team->facing = state.facing;
    Cmd_SetTeamState(team, state.tile, state.subCell);
    return Step::Issued;
  }
  if (time < 0) return fail();
  u8 bytes[recording::OrderLayout::kBytes];
  if (!ReadExactly(file, bytes, sizeof bytes)) return fail();
  CommandRecord* record = Cmd_NewRecord();
  if (!record) return fail();
  // Starts from the fresh record, so fields the layout does not cover keep their new values.
  recording::StoredOrder stored{*record, 0};
  const bool read = Bytes_Read<recording::OrderLayout>(std::span<const u8>(bytes), 0, &stored);
  // The links and team pointers are this session's, not the file's.
  stored.record.pathTeam = nullptr;
  stored.record.team = stored.record.target = nullptr;
  stored.record.next = stored.record.previous = nullptr;
  *record = stored.record;
  Team* team = nullptr;
  Team* target = nullptr;
  // The count is checked here because the record's waypoint array has only kCommandWaypoints
  // places.
  bool known = read && stored.record.waypointCount >= 0 &&
               stored.record.waypointCount <= kCommandWaypoints;
  // Player 255 or index 65535 stands for no team: the pointer stays null and the order is still
  // issued. Any other pair must name a team of this battle.
  if (known && record->teamPlayer < 255 && record->teamIndex < 65535) {
    team = BattleTeam(record->teamPlayer, record->teamIndex);
    known = team != nullptr;
  }
  if (known && record->targetPlayer < 255 && record->targetIndex < 65535) {
    target = BattleTeam(record->targetPlayer, record->targetIndex);
    known = target != nullptr;
  }
  if (!known) {
    // The record has not been issued yet, so it has to be given back here.
    Cmd_FreeRecord(record);
    return fail();
  }
  if (team) Cmd_SetTeam(record, team);
  if (target) Cmd_SetTarget(record, target);
  Cmd_IssueRecorded(record);
  return Step::Issued;
}

}  // namespace

i32 Battle_OpenReplayFiles(Battle* battle, const char* name) {
  if (!battle) return -1;
  const std::string base = name ? name : "";
  for (auto [extension, stream] : {std::pair{".barrage", &battle->barrageStream},
                                   std::pair{".orders", &battle->ordersStream}}) {
    const std::string path = base + extension;
    *stream = File_FOpenOptional(path.c_str(), "rb");
    if (!*stream) {
      Battle_FatalOpen(path.c_str());
      return -1;
    }
  }
  Battle_LoadVictoryValues(battle);
  return 1;
}

bool Battle_ReplayOrders(i32 clock, std::FILE* file) {
  // After the last record ReplayOne fails and winds back, which clears the end-of-file flag. So
  // the next call gets past this test, tries again and returns false again.
  if (!file || std::feof(file) || std::ferror(file)) return false;
  for (;;) {
    switch (ReplayOne(clock, file)) {
      case Step::Issued:
        continue;
      case Step::Later:
        return true;
      case Step::Failed:
        return false;
    }
  }
}

bool Battle_ReplayBarrages(Battle* battle, std::FILE* file) {
  if (!battle || !file) return false;
  i32& next = battle->replayTimes[1];
  // A value of -1 means that no time has been read yet. The call that finds the head returns true
  // and leaves -1 in place, so the next call reads the first real time.
  while (next == -1) {
    const long start = std::ftell(file);
    i32 time = 0;
    u8 name[recording::kMapNameBytes];
    const bool read = start >= 0 && ReadTime(file, &time);
    // The map name is read only to move past it; it is not compared with the battle's map.
    if (read && time == kBarrageHeadMarker && ReadExactly(file, name, sizeof name)) return true;
    if (!read || time == kBarrageHeadMarker) {
      if (start >= 0) std::fseek(file, start, SEEK_SET);
      return false;
    }
    next = time;
  }
  if (next > g_battleClock) return false;
  do {
    // The record's time has already been consumed, so this position is at its kind. Winding back
    // to it fits with next, which still holds that time.
    const long start = std::ftell(file);
    u8 head[5];
    if (start < 0 || !ReadExactly(file, head, sizeof head)) return false;
    const u32 kind = bytes_internal::GetLittleEndian(head, 4);
    const u32 side = head[4];
    // The artillery values are the longer set, 12 bytes against 7, so the buffer holds either.
    u8 values[recording::ArtilleryCallLayout::kBytes];
    const bool known = kind >= 1 && kind <= 4 && side <= 1;
    if (!known || !ReadExactly(file, values, recording::CallValueBytes(kind))) {
      std::fseek(file, start, SEEK_SET);
      return false;
    }
    SideSupport& s = battle->mapBlock.support[side];
    const std::span<const u8> in(values, recording::CallValueBytes(kind));
    // The start is set to the recorded time, not the present clock, so a call replayed late keeps
    // its original start.
    if (recording::IsArtillery(kind)) {
      recording::ArtilleryCall call{};
      Bytes_Read<recording::ArtilleryCallLayout>(in, 0, &call);
      (kind == 1 ? s.onCallTarget : s.mortarTarget) = static_cast<i32>(call.target);
      (kind == 1 ? s.onCallLastSalvo : s.mortarLastRound) = call.lastVolley;
      (kind == 1 ? s.onCallRounds : s.mortarRounds) = call.rounds;
      (kind == 1 ? s.onCallStart : s.mortarStart) = next;
    } else {
      recording::AirCall call{};
      Bytes_Read<recording::AirCallLayout>(in, 0, &call);
      (kind == 3 ? s.casPassDirection : s.planePassDirection) = call.passDirection;
      (kind == 3 ? s.casTarget : s.planeTarget) = static_cast<i32>(call.target);
      (kind == 3 ? s.casTargetSub : s.planeTargetSub) = call.targetSub;
      (kind == 3 ? s.casStart : s.planeStart) = next;
    }
    i32 time = 0;
    // At the end of the file the end value takes the place of a time. With the clock at 500 and
    // times 480, 500 and 620, two calls are applied and 620 waits in next.
    next = ReadTime(file, &time) ? time : kNoMoreBarrages;
  } while (next <= g_battleClock);
  return true;
}
