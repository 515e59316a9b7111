// Writing a recording: the seed and GameState, the orders and placements with their clock,
// the support calls; installing the recorded GameState; closing and deleting the files.
#include "data/recording.h"

#include "net/net.h"

#include <cstring>
#include <string>

// Writes a battle's recording to three files, .setup, .barrage and .orders, whose streams stay
// open in the Battle, and reads the .setup part back. Orders, placements and support calls go out
// as little-endian records led by a four-byte time or marker, each flushed as written. For a
// replay, Battle_UseRecordedGameState installs the recorded state and sets the live one aside in
// g_liveGameState; Battle_RestoreGameState swaps it back.
GameState* g_liveGameState = nullptr;

namespace {


void Fatal(const std::string& path) { Battle_FatalOpen(path.c_str()); }

// The stream, or null after the fatal report.
std::FILE* Open(const char* name, const char* extension, const char* mode) {
  const std::string path = std::string(name ? name : "") + extension;
  std::FILE* file = File_FOpenOptional(path.c_str(), mode);
  if (!file) Fatal(path);
  return file;
}

template <size_t N>
bool Put(std::FILE* file, const u8 (&bytes)[N], size_t n = N) {
  // The flush hands each record to the system at once, so it does not wait in the stream's buffer.
  // The error flag is sticky, so an earlier write error on the stream also makes later calls
  // return false.
  std::fwrite(bytes, 1, n, file);
  std::fflush(file);
  return std::ferror(file) == 0;
}

// Stores the lowest byte first: 258 becomes 2, 1, 0, 0. The cast to u32 lets negative markers be
// shifted as plain bits, so -1 becomes four bytes of 255.
void PutTime(u8* out, i32 time) {
  for (size_t i = 0; i < recording::kTimeBytes; ++i)
    out[i] = static_cast<u8>(static_cast<u32>(time) >> (8 * i));
}

i32 PlayersOf(const GameState& state) {
  // A network game counts the others plus this player, so otherPlayers = 3 gives 4; any other game
  // has 2.
  return state.networkGame == 1 ? static_cast<i32>(state.otherPlayers) + 1 : 2;
}

}  // namespace

i32 Battle_OpenRecording(Battle* battle, const GameState* gameState, const char* name) {
  if (!battle) return -1;
  std::FILE* setup = Open(name, ".setup", "wb");
  if (!setup) return -1;
  // Each stream goes into the battle as soon as it is open, so when a later file fails the earlier
  // ones can still be closed through the battle.
  battle->setupStream = setup;
  u8 seed[4];
  PutTime(seed, static_cast<i32>(battle->seed));
  Put(setup, seed);
  if (gameState) GameState_Write(gameState, setup);
  std::fflush(setup);

  std::FILE* barrage = Open(name, ".barrage", "wb");
  if (!barrage) return -1;
  battle->barrageStream = barrage;
  // Kind 0 writes the head with the map name; its side argument is not used.
  if (!net_IsClient()) Battle_RecordBarrage(&battle->mapBlock, barrage, 0, 0);

  std::FILE* orders = Open(name, ".orders", "wb");
  if (!orders) return -1;
  battle->ordersStream = orders;
  return 1;
}

bool Battle_ReadSeedAndState(Battle* battle, GameState* gameState, std::FILE* file) {
  u8 seed[4];
  if (!file || std::fread(seed, 1, sizeof seed, file) != sizeof seed) return false;
  // Without a battle the seed is still read and dropped, because the state begins right behind it.
  if (battle) battle->seed = bytes_internal::GetLittleEndian(seed, sizeof seed);
  return !gameState || GameState_Read(gameState, file);
}

i32 Battle_ReadSetupFile(Battle* battle, GameState* gameState, const char* name) {
  std::FILE* file = Open(name, ".setup", "rb");
  if (!file) return -1;
  Battle scratch{};
  Battle* into = battle ? battle : &scratch;
  if (!Battle_ReadSeedAndState(into, gameState, file)) {
    File_FClose(file);
    Fatal(std::string(name ? name : "") + ".setup");
    return -1;
  }
  // With a battle the stream stays open and belongs to it; without one it has to be closed here.
  if (battle)
    battle->setupStream = file;
  else
    File_FClose(file);
  return 1;
}

bool Battle_RecordOrder(const CommandRecord& record, i32 clock, std::FILE* file) {
  // No file means nothing is being recorded, which counts as success.
  if (!file) return true;
  u8 bytes[kOrderRecordBytes] = {};
  PutTime(bytes, clock);
  const recording::StoredOrder stored{record, 0};
  Bytes_Write<recording::OrderLayout>(stored, std::span<u8>(bytes), recording::kTimeBytes);
  return Put(file, bytes);
}

bool Battle_RecordTeamState(const Team* team, u32 tile, u8 subCell, std::FILE* file) {
  if (!team || !file) return false;
  u8 bytes[kTeamStateRecordBytes] = {};
  // The marker stands where an order has its clock; the replay tells the two record types apart by
  // it.
  PutTime(bytes, kTeamStateTime);
  const recording::TeamState state{team->player, static_cast<u16>(team->index), team->facing,
                                   tile, subCell};
  Bytes_Write<recording::TeamStateLayout>(state, std::span<u8>(bytes), recording::kTimeBytes);
  return Put(file, bytes);
}

bool Battle_RecordBarrage(const MapBlock* mapBlock, std::FILE* file, u32 kind, i32 side) {
  // This comes before the argument checks, so a client gets true even without a file.
  if (net_IsClient()) return true;
  if (!file || !mapBlock || kind > 4) return false;
  if (kind == 0) {
    u8 head[recording::kBarrageHeadBytes] = {};
    PutTime(head, kBarrageHeadMarker);
    std::memcpy(head + recording::kTimeBytes, mapBlock->mapName, recording::kMapNameBytes);
    return Put(file, head);
  }
  if (side < 0 || side > 1) return false;
  const SideSupport& s = mapBlock->support[side];
  // Sized for the longest call: 4 bytes of time, 4 of kind, 1 of side and 12 of artillery values.
  // An air call has 7 value bytes, so only 16 are written.
  u8 bytes[21] = {};
  PutTime(bytes, g_battleClock);
  bytes_internal::PutLittleEndian(bytes + 4, kind, 4);
  bytes[8] = static_cast<u8>(side);
  std::span<u8> values(bytes + 9, sizeof bytes - 9);
  if (kind == 1 || kind == 2) {
    const recording::ArtilleryCall call =
        kind == 1 ? recording::ArtilleryCall{static_cast<u32>(s.onCallTarget), s.onCallLastSalvo,
                                             s.onCallRounds}
                  : recording::ArtilleryCall{static_cast<u32>(s.mortarTarget), s.mortarLastRound,
                                             s.mortarRounds};
    Bytes_Write<recording::ArtilleryCallLayout>(call, values, 0);
  } else {
    const recording::AirCall call =
        kind == 3 ? recording::AirCall{s.casPassDirection, static_cast<u32>(s.casTarget),
                                       s.casTargetSub}
                  : recording::AirCall{s.planePassDirection, static_cast<u32>(s.planeTarget),
                                       s.planeTargetSub};
    Bytes_Write<recording::AirCallLayout>(call, values, 0);
  }
  return Put(file, bytes, 9 + recording::CallValueBytes(kind));
}

i32 Battle_UseRecordedGameState(GameState* recorded) {
  if (!recorded) return 0;
  const i32 players = PlayersOf(*recorded);
  // The count is checked before any global is changed, so a refusal leaves the live state in
  // place.
  if (players < 1 || players > kMaxPlayers) return 0;
  if (GameState* live = g_gameState) {
    g_liveGameState = live;
    // These fields stay those of the running session, so paths and names from the recording do not
    // replace them.
    recorded->regionsOpenOption = live->regionsOpenOption;
    recorded->offline = live->offline;
    std::memcpy(recorded->baseName, live->baseName, sizeof recorded->baseName);
    std::memcpy(recorded->savedGamePath, live->savedGamePath, sizeof recorded->savedGamePath);
    std::memcpy(recorded->scenarioFile, live->scenarioFile, sizeof recorded->scenarioFile);
  }
  g_gameState = recorded;
  g_numSides = players;
  recorded->replay = 1;
  return 1;
}

bool Battle_RestoreGameState() {
  if (!g_liveGameState) return true;
  // The recorded state is owned here once installed and must come from new. The comparison keeps
  // the live state from being deleted.
  if (g_gameState != g_liveGameState) delete g_gameState;
  g_gameState = g_liveGameState;
  g_liveGameState = nullptr;
  g_numSides = PlayersOf(*g_gameState);
  g_gameState->replay = 0;
  return true;
}

void File_CloseBattleStreams() {
  if (!g_battle) return;
  for (std::FILE** stream : {&g_battle->setupStream, &g_battle->barrageStream,
                             &g_battle->ordersStream}) {
    if (*stream) File_FClose(*stream);
    *stream = nullptr;
  }
}

u32 File_DeleteSavedBattle() {
  // The streams are closed first because some platforms refuse to delete an open file.
  File_CloseBattleStreams();
  const std::string base = g_gameState ? g_gameState->baseName : "";
  u32 result = 0;
  for (const char* extension : {".barrage", ".orders", ".setup", ""}) {
    const u32 status = File_DeleteSaveTempFile((base + extension).c_str());
    // All four deletions are tried even after one fails; the first nonzero status is returned.
    if (result == 0) result = status;
  }
  return result;
}
