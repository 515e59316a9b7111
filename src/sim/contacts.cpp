// The per-team contact tables the enemy check fills and the threat queries read.
#include "sim/sim_local.h"

#include "data/data.h"

#include <cstdlib>

// Indexed by player. Each block holds capacity times player count records, and each record owns
// one entry array per player; a player without team capacity has a null block.
TeamContactRecord* g_teamContacts[kMaxPlayers] = {};
i32 g_armourEdge[kMaxPlayers] = {};

namespace {

// Records per player as allocated: the release walks these, whatever the capacities and
// the number of players became since.
i32 g_contactRecords[kMaxPlayers] = {};

[[noreturn]] void OutOfMemory() {
  std::snprintf(g_errorText, sizeof g_errorText, "%s", "Not enough memory.");
  INT_FatalError(g_errorText);
}

// Clamped because the result bounds loops over arrays of kMaxPlayers.
i32 PlayerCount() {
  if (g_numSides < 0) return 0;
  return g_numSides < kMaxPlayers ? g_numSides : kMaxPlayers;
}

}  // namespace

// Frees the old tables first, so it can run again after capacities change. With two players of
// capacities 10 and 15, player 0 gets 20 records and player 1 gets 30, each with two arrays of 15
// entries. A failed allocation does not return.
i32 COM_AllocTeamContactTables() {
  COM_FreeTeamContactTables();
  const i32 players = PlayerCount();
  i32 largest = 0;
  for (i32 p = 0; p < players; ++p)
    if (g_teamCapacity[p] > largest) largest = g_teamCapacity[p];
  for (i32 p = 0; p < players; ++p) {
    const i32 records = (g_teamCapacity[p] > 0 ? g_teamCapacity[p] : 0) * players;
    g_contactRecords[p] = records;
    if (records > 0) {
      g_teamContacts[p] =
          static_cast<TeamContactRecord*>(std::calloc(static_cast<size_t>(records),
                                                      sizeof(TeamContactRecord)));
      if (!g_teamContacts[p]) OutOfMemory();
    }
    for (i32 r = 0; r < records; ++r) {
      TeamContactRecord& record = g_teamContacts[p][r];
      for (i32 q = 0; q < players && largest > 0; ++q) {
        record.entries[q] = static_cast<TeamContactEntry*>(
            std::calloc(static_cast<size_t>(largest), sizeof(TeamContactEntry)));
        if (!record.entries[q]) OutOfMemory();
      }
      // The zeros from calloc would name team 0 and player 0, so "none" is written explicitly.
      record.nearestTeam = record.nearestInSightTeam = record.nearestKnownTeam = -1;
      record.nearestPlayer = record.nearestInSightPlayer = record.nearestKnownPlayer = 255;
    }
    g_armourEdge[p] = 0;
  }
  return 1;
}

void COM_FreeTeamContactTables() {
  for (i32 p = 0; p < kMaxPlayers; ++p) {
    TeamContactRecord* records = g_teamContacts[p];
    if (records) {
      // The records hold the only pointers to their entry arrays, so those go first. Slots past
      // the player count are still null, which free accepts.
      for (i32 r = 0; r < g_contactRecords[p]; ++r)
        for (TeamContactEntry*& entries : records[r].entries) {
          std::free(entries);
          entries = nullptr;
        }
      std::free(records);
    }
    g_teamContacts[p] = nullptr;
    g_contactRecords[p] = 0;
  }
}
