// The headless battle runner: the battle session's begin and the run driver's loading and
// steps, without a screen, sound or pacing.
#include "tools/battle_runner.h"
#include "tools/standing_orders.h"

#include "ai/ai.h"
#include "app/app.h"
#include "core/random.h"
#include "data/data.h"
#include "front/front.h"
#include "platform/platform.h"
#include "sim/sim.h"
#include "view/view.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// Runs one battle from start to end in a process without a display and returns its outcome:
// status, texts, digest lines, warnings and times. Arguments and script text are first parsed into
// options; the start-up then loads the game once per process, and each run resets the shared
// globals, sets up the scenario and steps the clock. In every turn the orders come first, from the
// recording, the script or the standing orders, then the command queue, the computer's side and
// the battle step, and last the observer and the digest. The battle, scenario and game state live
// in globals that outlast a run, so runs follow one another and never overlap. The shutdown frees
// them and lets a new start-up take place.
constexpr i32 kTextSize = 512;
// The longest battle: the step's own limit when the scenario sets none.
constexpr i32 kLongestBattle = 108000;

// The result of the one start-up try. A failed try is kept as well: later calls repeat its error
// until the shutdown clears the record.
struct StartUp {
  bool tried = false;
  bool ok = false;
  std::string error;
  std::string game;
};
StartUp g_startUp;

// The copy includes the closing zero and comes from malloc, so it belongs to the caller and would
// have to go back through free, not delete. Null when memory runs out.
char* HeapText(const std::string& text) {
  char* copy = static_cast<char*>(std::malloc(text.size() + 1));
  if (copy) std::memcpy(copy, text.c_str(), text.size() + 1);
  return copy;
}

// The steady clock does not jump when the system time is set, so differences between two values
// are usable; a single value has no meaning as a time of day.
u64 Now() {
  return static_cast<u64>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                              std::chrono::steady_clock::now().time_since_epoch())
                              .count());
}

// Accepts a word only when all of it is a decimal number within the range: "12x" stops before the
// end and an overflow sets errno. `out` is left alone on failure.
bool Number(const std::string& word, long long low, long long high, long long* out) {
  // strtoll would turn an empty word into 0 with nothing left over, which would pass as a number.
  if (word.empty()) return false;
  char* end = nullptr;
  errno = 0;
  const long long v = std::strtoll(word.c_str(), &end, 10);
  if (*end || errno || v < low || v > high) return false;
  *out = v;
  return true;
}

// Order types of the script, in the command queue's numbering; the mount order needs a
// carrier the script cannot name.
struct OrderType {
  const char* name;
  i32 type;
  u32 kind;
  u32 pace;
  u16 marker;
};
constexpr OrderType kOrderTypes[] = {
    {"move", 0, 2, 1, 53},   {"fast", 1, 2, 0, 54},    {"sneak", 2, 2, 2, 55},
    {"fire", 3, 15, 3, 56},  {"smoke", 4, 16, 3, 60},  {"defend", 5, 11, 3, 59},
    {"hide", 6, 14, 3, 59},  {"dig", 8, 12, 3, 0},
};
// The place in this list plus one becomes the call's type, so "oncall" is 1 and "plane" is 4. The
// switch in CallSupport depends on this order.
const char* const kCallKinds[] = {"oncall", "mortar", "cas", "plane"};

// The table is searched rather than indexed because its types have a gap: "dig" is the eighth
// entry but has type 8, and 7 is absent. Null for a type the script does not offer.
const OrderType* FindOrderType(i32 type) {
  for (const OrderType& t : kOrderTypes)
    if (t.type == type) return &t;
  return nullptr;
}

// The destination fields of an order at map pixel (x, y): its region, the tile's place in
// the region and the element.
void SetDestination(CommandRecord* record, i32 x, i32 y) {
  record->destinationX = x;
  record->destinationY = y;
  // A region is 3 x 3 tiles, 120 pixels a side. A map narrower than three tiles still counts as
  // one region.
  const i32 regionsX = std::max(g_mapWidth / 3, 1), regionsY = std::max(g_mapHeight / 3, 1);
  i32 column = x / 120, row = y / 120;
  // Tiles left over at the right or bottom edge join the last region. On a map 50 tiles wide there
  // are 16 regions; x = 1970 gives column 16, which becomes 15.
  if (column >= regionsX) --column;
  if (row >= regionsY) --row;
  record->regionColumn = static_cast<u32>(std::max(column, 0));
  record->regionRow = static_cast<u32>(std::max(row, 0));
  const i32 tileX = std::clamp(x / 40, 0, std::max(g_mapWidth - 1, 0));
  const i32 tileY = std::clamp(y / 40, 0, std::max(g_mapHeight - 1, 0));
  // The eight outer tiles of a region are numbered clockwise from the top middle, and 255 marks
  // the centre. Pixel (130, 50) lies in tile (3, 1), the left one of the middle row, which gives
  // 6.
  static constexpr u8 kPlace[9] = {7, 0, 1, 6, 255, 2, 5, 4, 3};
  record->regionSub = kPlace[(tileY % 3) * 3 + tileX % 3];
  // Elements are 10 pixels wide, four to a row of the tile. For (130, 50) both remainders are 10,
  // so the element is 1 x 4 + 1 = 5.
  record->subCell = static_cast<u8>(((y % 40) / 10) * 4 + (x % 40) / 10);
}

// A scripted order into the command queue; false when the team is not in the battle.
bool IssueOrder(const BattleScriptLine& line) {
  // The parser knows only the widest ranges for player and team; how many there really are is
  // known once the battle has started, so the check falls here, before the team table is indexed.
  if (line.a < 0 || line.a >= g_numSides || line.a >= kMaxPlayers || !g_teams[line.a] ||
      line.b < 0 || line.b >= g_teamCount[line.a])
    return false;
  Team* team = &g_teams[line.a][line.b];
  const OrderType* type = FindOrderType(line.type);
  // The type is looked up first, so that an unknown one takes no record from the queue.
  CommandRecord* record = type ? Cmd_NewRecord() : nullptr;
  if (!record) return false;
  record->orderType = type->type;
  Cmd_SetTeam(record, team);
  record->orderKind = type->kind;
  record->pace = type->pace;
  record->marker = type->marker;
  record->facingDirection = static_cast<u8>(line.facing);
  record->facingStep = static_cast<u16>(line.facing);
  record->moveParameter = 3;
  SetDestination(record, line.x, line.y);
  return Cmd_Issue(record);
}

bool CallSupport(const BattleScriptLine& line) {
  const i8 side = static_cast<i8>(line.b);
  // The CAS and plane calls take the point by address and may change it. They get copies, since
  // the script line is constant.
  i32 x = line.x, y = line.y;
  switch (line.type) {
    case 1: return COM_CallOnCallStrike(side, x, y) == 1;
    // The kinds report success differently: the on-call and mortar strikes with exactly 1, the CAS
    // and plane strikes with any value from 0 up. A 0 is therefore a refusal for the first two and
    // a success for the others.
    case 2: return COM_CallMortarStrike(side, x, y) == 1;
    case 3: return COM_CallCasStrike(side, &x, &y) >= 0;
    default: return COM_CallPlaneStrike(side, &x, &y) >= 0;
  }
}

fs::path ScenarioPath(const std::string& game, const std::string& name) {
  return fs::path(game) / "Data" / "Battles" / name;
}

// The recording's name when none is given: the scenario's name in the installation's
// temporary save folder.
std::string RecordingName(const BattleRunOptions& options) {
  // The name carries no extension; a replay looks for its files by adding .setup, .orders and
  // .barrage to it.
  if (!options.recording.empty()) return options.recording;
  const fs::path folder = fs::path(options.game) / "Games" / "Save" / "Temp";
  std::error_code ec;
  // The error code form keeps a folder that cannot be made from throwing out of the run.
  fs::create_directories(folder, ec);
  return (folder / options.scenario).string();
}

// Everything a battle leaves behind, so that the next one starts as in a fresh process.
void ReleaseBattle() {
  SCN_ReleaseScenarioData();
  Map_FreeMapTiles();
  COM_SetCombatLogRecord(1);
  g_combatLogTracing = 0;
}

}  // namespace

bool BattleRunner_StartUp(const std::string& game, std::string* error) {
  if (g_startUp.tried) {
    if (!g_startUp.ok && error) *error = g_startUp.error;
    // The loaded data belong to one installation, so a second one is refused. The comparison is by
    // spelling: the same folder reached through ".." or a link counts as another. A relative path
    // is resolved against the current folder, which the start-up changes, so callers do best with
    // absolute paths such as BattleRunner_ParseArgs produces.
    if (g_startUp.ok && fs::absolute(game) != fs::absolute(g_startUp.game)) {
      if (error) *error = "the process already runs battles of " + g_startUp.game;
      return false;
    }
    return g_startUp.ok;
  }
  // Marked before the work begins, so a start-up that stops halfway is not run a second time over
  // what it has already loaded.
  g_startUp.tried = true;
  g_startUp.game = game;
  auto fail = [&](const std::string& why) {
    g_startUp.error = why;
    if (error) *error = why;
    return false;
  };
  std::error_code ec;
  if (game.empty() || !fs::is_directory(game, ec))
    return fail("no installation folder " + game);
  if (!fs::exists(fs::path(game) / "TQResourceDLL.json", ec))
    return fail(game + " holds no resource library (TQResourceDLL.json)");
  // Has to be in the environment before sys::init, which brings up the platform.
  setenv("TQVM_DISPLAY", "headless", 1);
  // The runner takes no input: a script of the headless back end would only end it.
  unsetenv("TQVM_SCRIPT");
  if (!sys::init()) return fail("the headless platform did not start");
  // Nobody reads the calls' lines in a battle run: keeping them would only grow them.
  g_keepCallLines = false;
  const std::string home = sys::to_game_path(fs::absolute(game).string()) + "\\";
  g_homeFolder = HeapText(home);
  g_driveRoot = HeapText("\\");
  Res_LoadLibrary();
  if (!Res_GetModule()) return fail("the resource library of " + game + " did not load");
  if (!sys::set_current_folder(home)) return fail(game + " cannot be entered");
  File_InitVolumes();
  Path_InitDataFolders();
  if (Battle_InitGameData() != 1) return fail("the game data of " + game + " did not load");
  // The game data loads once a process; tables freed since are loaded again.
  if (!g_elementTypes && Tbl_LoadDataTables() != 1)
    return fail("the type tables of " + game + " did not load");
  // The settings as the table's defaults give them: a run depends on no player's file.
  g_gameState = GameState_InitFromSettings(new GameState);
  // Set only after every step has succeeded; each earlier return leaves the record as a failed try
  // with its reason.
  g_startUp.ok = true;
  return true;
}

void BattleRunner_ShutDown() {
  if (g_battle) {
    // The streams are closed while the battle they belong to still exists.
    File_CloseBattleStreams();
    Battle_Destroy(g_battle);
    delete g_battle;
    g_battle = nullptr;
  }
  delete g_battleScenario;
  g_battleScenario = nullptr;
  delete g_gameState;
  g_gameState = nullptr;
  g_keepCallLines = true;
  // With the record cleared, the next call to BattleRunner_StartUp does the full work again and
  // may name another installation.
  g_startUp = StartUp{};
}

// Lines are appended to `out`, which is not cleared: after an error it still holds the lines read
// before the bad one.
bool BattleRunner_ParseScript(const std::string& text, std::vector<BattleScriptLine>* out,
                              std::string* error) {
  std::istringstream in(text);
  std::string raw;
  int number = 0;
  // The counter is captured by reference, so the message names the line being read when the
  // failure occurs.
  auto fail = [&](const std::string& why) {
    if (error) *error = "script line " + std::to_string(number) + ": " + why;
    return false;
  };
  while (std::getline(in, raw)) {
    // Blank lines and comments count too, so the number matches what an editor shows.
    ++number;
    std::istringstream words(raw);
    std::vector<std::string> w;
    for (std::string word; words >> word;) w.push_back(word);
    if (w.empty() || w[0][0] == '#') continue;
    BattleScriptLine line{};
    long long v = 0;
    if (!Number(w[0], 0, kLongestBattle, &v)) return fail("\"" + w[0] + "\" is no clock of 0 to 108000");
    line.clock = static_cast<i32>(v);
    if (w.size() >= 2 && w[1] == "order") {
      // For example "100 order 0 2 move 400 300 4": at clock 100, team 2 of player 0 moves to
      // (400, 300) facing 4. Without the last word there are 7 and the facing is 0.
      if (w.size() != 7 && w.size() != 8)
        return fail("an order is <clock> order <player> <team> <type> <x> <y> [<facing>]");
      line.kind = BattleScriptLine::Order;
      line.type = -1;
      for (const OrderType& t : kOrderTypes)
        if (w[4] == t.name) line.type = t.type;
      if (line.type < 0) return fail("\"" + w[4] + "\" is no order type");
    } else if (w.size() >= 2 && w[1] == "call") {
      if (w.size() != 6) return fail("a call is <clock> call <kind> <side> <x> <y>");
      line.kind = BattleScriptLine::Call;
      line.type = 0;
      for (i32 k = 0; k < 4; ++k)
        if (w[2] == kCallKinds[k]) line.type = k + 1;
      if (line.type == 0) return fail("\"" + w[2] + "\" is no support kind");
    } else {
      return fail("a line is an order or a call");
    }
    const bool order = line.kind == BattleScriptLine::Order;
    // An order has its player at word 2, its team at 3 and its point at 5 and 6; a call has its
    // side at word 3 and its point at 4 and 5. For a call the player stays 0 and the side goes
    // into `b`.
    const size_t at = order ? 2 : 3;
    long long a = 0, b = 0, x = 0, y = 0, facing = 0;
    if (order && !Number(w[at], 0, kMaxPlayers - 1, &a)) return fail("the player is 0 to 9");
    if (order && !Number(w[at + 1], 0, 32767, &b)) return fail("the team is a slot 0 to 32767");
    if (!order && !Number(w[at], 0, 1, &b)) return fail("the side is 0 or 1");
    const size_t px = order ? at + 3 : at + 1;
    if (!Number(w[px], 0, 1 << 20, &x) || !Number(w[px + 1], 0, 1 << 20, &y))
      return fail("a point is two map pixels of 0 or more");
    if (order && w.size() == 8 && !Number(w[7], 0, 7, &facing)) return fail("a facing is 0 to 7");
    // The range checks above make these narrowing casts lossless.
    line.a = static_cast<i32>(a);
    line.b = static_cast<i32>(b);
    line.x = static_cast<i32>(x);
    line.y = static_cast<i32>(y);
    line.facing = static_cast<i32>(facing);
    // Equal clocks are allowed and keep their order. The run walks the list with one index and
    // never looks back, so an earlier clock further down would be issued late.
    if (!out->empty() && out->back().clock > line.clock) return fail("the clocks go backwards");
    out->push_back(line);
  }
  return true;
}

bool BattleRunner_ParseArgs(const std::vector<std::string>& args, BattleRunOptions* options,
                            std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  bool recordGiven = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& name = args[i];
    // Every option takes a value, so the arguments are read in pairs and no option can stand alone
    // at the end.
    if (i + 1 >= args.size()) return fail("option " + name + " needs a value");
    const std::string& value = args[++i];
    long long v = 0;
    if (name == "--game") {
      options->game = value;
    } else if (name == "--scenario") {
      options->scenario = value;
    } else if (name == "--seed") {
      if (!Number(value, 0, 2147483647, &v)) return fail("--seed takes 0 to 2147483647");
      options->seedGiven = true;
      options->seed = static_cast<u32>(v);
    } else if (name == "--end-clock") {
      if (!Number(value, 0, kLongestBattle, &v)) return fail("--end-clock takes 0 to 108000");
      options->endClock = static_cast<i32>(v);
    } else if (name == "--record" || name == "--replay") {
      // One flag serves both options, so giving the same one twice is refused as well.
      if (recordGiven) return fail("--record and --replay name one recording");
      recordGiven = true;
      options->recording = value;
      options->replay = name == "--replay";
    } else if (name == "--commander") {
      if (!Number(value, 0, 1, &v)) return fail("--commander takes side 0 or 1");
      options->commanderSide = static_cast<i32>(v);
    } else if (name == "--digest-interval") {
      if (!Number(value, 1, kLongestBattle, &v)) return fail("--digest-interval takes 1 to 108000");
      options->digestInterval = static_cast<i32>(v);
    } else if (name == "--trace") {
      if (value == "record") options->trace = BattleRunOptions::TraceRecord;
      else if (value == "compare") options->trace = BattleRunOptions::TraceCompare;
      else return fail("--trace takes record or compare");
    } else if (name == "--script") {
      std::ifstream in(value, std::ios::binary);
      std::stringstream text;
      text << in.rdbuf();
      // `in` is bad when the file did not open. An empty file sets the failure on `text` instead,
      // so it passes here and gives an empty script.
      if (!in) return fail("the script " + value + " cannot be read");
      if (!BattleRunner_ParseScript(text.str(), &options->script, error)) return false;
    } else {
      return fail("unknown option " + name);
    }
  }
  if (options->game.empty()) return fail("--game names the installation");
  // The start-up enters the installation's folder: paths of the command line are taken
  // from where it was given.
  options->game = fs::absolute(options->game).string();
  // An empty name has to stay empty, because that is how RecordingName knows to choose one.
  if (!options->recording.empty()) options->recording = fs::absolute(options->recording).string();
  if (options->scenario.empty()) return fail("--scenario names a battle of Data/Battles");
  if (options->replay && (options->seedGiven || !options->script.empty()))
    return fail("a replay takes its seed and orders from the recording");
  return true;
}

BattleOutcome BattleRunner_Run(const BattleRunOptions& options) {
  BattleOutcome out;
  const u64 wallStart = Now();
  if (!BattleRunner_StartUp(options.game, &out.error)) return out;
  const fs::path scenario = ScenarioPath(options.game, options.scenario);
  std::error_code ec;
  // A name with a slash is refused even if it leads to a file: battles are taken from Data/Battles
  // itself, not from folders below or beside it.
  if (options.scenario.find('/') != std::string::npos || !fs::is_regular_file(scenario, ec)) {
    out.error = "no battle " + options.scenario + " in " + (fs::path(options.game) / "Data" / "Battles").string();
    return out;
  }
  const std::string recording = RecordingName(options);
  // Looked for before any battle state is touched, so a missing file ends the run with nothing to
  // undo.
  if (options.replay)
    for (const char* extension : {".setup", ".orders", ".barrage"})
      if (!fs::is_regular_file(recording + extension, ec)) {
        out.error = "no recording " + recording + extension;
        return out;
      }

  // The runner's own GameState: no local player on either side, the computer's sides.
  if (!g_gameState) g_gameState = GameState_InitFromSettings(new GameState);
  GameState* live = g_gameState;
  // The settings are built in a separate object and copied over, which drops all that the last run
  // changed while the address in g_gameState stays the same.
  GameState fresh{};
  GameState_InitFromSettings(&fresh);
  *live = fresh;
  live->localPlayer = 255;
  // With commanderSide 1, side 0 is not the computer's and gets the standing orders in the loop
  // below. Any other value leaves both sides to the computer.
  live->sideByComputer[0] = options.commanderSide == 1 ? 0 : 1;
  live->sideByComputer[1] = 1;
  live->battleRealTime = 0;
  Str_CopyN(live->scenarioFile, sys::to_game_path(recording).c_str(), sizeof live->scenarioFile - 1);

  Battle_Recreate(&g_battle);
  Battle* battle = g_battle;
  if (!battle) {
    out.error = "no memory for the battle";
    return out;
  }
  // What the front end does before every battle: the run-time state of the last one goes.
  INT_ResetBattleState(&g_battle);
  Runner_ResetStandingOrders();
  VActor_ResetAirPasses();
  battle->replaying = options.replay ? 1 : 0;
  if (options.seedGiven) Battle_SetStartSeed(options.seed);
  // The two switches together give the three modes: off is 0 and 1, recording is 1 and 1,
  // comparing is 1 and 0.
  g_combatLogTracing = options.trace == BattleRunOptions::TraceOff ? 0 : 1;
  COM_SetCombatLogRecord(options.trace == BattleRunOptions::TraceCompare ? 0 : 1);

  // The scenario the front end would hold: the set-up reads the file into it.
  if (!g_battleScenario) g_battleScenario = new BattleScenario;
  if (Battle_SetupFromScenario(battle, scenario.string().c_str(), nullptr) != 1) {
    out.error = "the battle " + options.scenario + " cannot be read";
    ReleaseBattle();
    return out;
  }
  g_clockStep = 1;
  battle->status = 1;
  g_battleClock = 0;
  // Emptied so that a text from an earlier battle does not end up in this one's error.
  g_errorText[0] = '\0';
  const u64 startBegin = Now();
  if (Battle_Start(battle) != 1) {
    // The start's own message has been shown (its box text goes to standard error).
    out.error = std::string("the battle start was refused") + (g_errorText[0] ? ": " : "") +
                g_errorText;
    File_CloseBattleStreams();
    if (options.replay) Battle_RestoreGameState();
    ReleaseBattle();
    return out;
  }
  out.startNanos = Now() - startBegin;
  out.started = true;
  INT_ApplyMapFortifications(battle);
  // The slice is the largest soldier count of any side: counts of 40 and 55 give 55. Without sides
  // the -1 becomes 65535 in the cast.
  i32 largest = g_numSides > 0 ? 0 : -1;
  for (i32 p = 0; p < g_numSides && p < kMaxPlayers; ++p) largest = std::max<i32>(largest, g_soldierCount[p]);
  const u16 slice = static_cast<u16>(largest);
  // This call with clock -1 comes before the observer and the first digest line, so both already
  // see what it applies.
  if (options.replay) Battle_ReplayOrders(-1, battle->ordersStream);
  if (options.observe) options.observe(g_battleClock);

  DigestLines digest;
  COM_StartDigestLines(&digest, options.digestInterval);
  char line[kDigestLineSize];
  if (COM_DigestLineIfDue(&digest, line)) out.digestLines.push_back(line);

  // The step ends the battle at its time limit; a battle it never ends stops one unit
  // after the limit, or after the longest there is without one.
  const u32 limit = g_battleScenario ? g_battleScenario->GetTimeLimit() : 0;
  // The upper bound keeps the limit one below the largest i32, so the clock can still pass it and
  // the loop's test can become true.
  const i32 lastClock = limit >= 1 && limit <= 0x7FFFFFFEu ? static_cast<i32>(limit) : kLongestBattle;
  char reason[kTextSize] = "", result[kTextSize] = "", score[kTextSize] = "";
  size_t next = 0;
  u8 lastStatus = 1;
  bool ended = false;
  while (!ended) {
    // A negative end clock means none. With 0 the loop stops before its first step, and the
    // outcome shows the battle as it started.
    if (options.endClock >= 0 && g_battleClock >= options.endClock) break;
    // The comparison is strict, so with a limit of 600 the step at clock 600 still runs and can
    // end the battle itself; the loop gives up at 601.
    if (g_battleClock > lastClock) break;
    if (options.replay) Battle_ReplayOrders(g_battleClock, battle->ordersStream);
    // Takes every line that is due, not just one per turn, so several lines of the same clock go
    // in together in script order.
    for (; !options.replay && next < options.script.size() &&
           options.script[next].clock <= g_battleClock;
         ++next) {
      const BattleScriptLine& s = options.script[next];
      const bool done = s.kind == BattleScriptLine::Order ? IssueOrder(s) : CallSupport(s);
      // A refusal is noted and the run goes on: the team may be gone or the support used up by
      // then.
      if (!done)
        out.warnings.push_back("clock " + std::to_string(g_battleClock) + ": the " +
                               (s.kind == BattleScriptLine::Order ? "order" : "call") +
                               " of script line " + std::to_string(next + 1) + " was refused");
    }
    // A side left to the computer manoeuvres on its own; a side that is not gets the
    // runner's standing orders as player orders (recorded, so a replay repeats them).
    if (!options.replay)
      for (u8 side = 0; side < 2; ++side)
        if (!live->sideByComputer[side]) Runner_IssueStandingOrders(side);
    // Runs after all sources of orders, so what was queued this turn is handled before the step
    // and not a turn later.
    Cmd_ProcessPending(battle);
    SAI_Tick(1);
    if (g_gameState) g_gameState->battleRealTime = 1;
    const u64 stepBegin = options.timeSteps ? Now() : 0;
    COM_RunBattleStep(battle, slice);
    VActor_UpdateAircraft();
    const u64 stepEnd = options.timeSteps ? Now() : 0;
    ++out.steps;
    if (options.observe) options.observe(g_battleClock);
    if (COM_DigestLineIfDue(&digest, line)) out.digestLines.push_back(line);
    if (options.timeSteps) {
      const u64 digestEnd = Now();
      out.stepNanos.push_back(stepEnd - stepBegin);
      // This span begins at the end of the step, so it contains the observer's time as well as the
      // digest's.
      out.digestNanos += digestEnd - stepEnd;
    }
    const u8 status = battle->status;
    if (status != 1) {
      INT_BuildBattleEndText(battle, reason, result, score);
      // Statuses 16 and 17 do not end the battle. Each is reported when it appears and not again
      // while it lasts; a change from 16 to 17, or a return after status 1, gives a new warning.
      if (status == 16 || status == 17) {
        if (status != lastStatus) out.warnings.push_back(reason);
      } else {
        ended = true;
      }
    }
    lastStatus = status;
  }
  out.status = battle->status;
  out.clock = g_battleClock;
  // Only a battle that ended by its status is concluded and has texts. One stopped by a clock
  // keeps its running status and leaves reason, result and score empty.
  if (ended) {
    out.reason = reason;
    out.result = result;
    out.score = score;
    Battle_ConcludeBattle(battle);
  }
  COM_DigestEndLine(&digest, line);
  out.digestEnd = line;
  // Read before ReleaseBattle sets the combat log's switches back.
  COM_CombatLogMismatch(&out.traceMismatchLine, &out.traceMismatchClock);
  File_CloseBattleStreams();
  // A replay calls this on both ways out once Battle_Start has been tried, here and after a
  // refused start, each time after the streams are closed.
  if (options.replay) Battle_RestoreGameState();
  if (g_gameState) g_gameState->battleRealTime = 0;
  ReleaseBattle();
  out.wallNanos = Now() - wallStart;
  return out;
}

// Texts that are empty get no line, and a mismatch line of 0 means that the traces did not differ.
// Times are left out, so equal outcomes give equal reports however fast the machine was.
std::string BattleRunner_Report(const BattleOutcome& outcome) {
  std::string text = "status " + std::to_string(outcome.status) + "\nclock " +
                     std::to_string(outcome.clock) + "\n";
  if (!outcome.reason.empty()) text += "reason " + outcome.reason + "\n";
  if (!outcome.result.empty()) text += "result " + outcome.result + "\n";
  if (!outcome.score.empty()) text += "score " + outcome.score + "\n";
  for (const std::string& w : outcome.warnings) text += "warning " + w + "\n";
  if (outcome.traceMismatchLine != 0)
    text += "trace differs at line " + std::to_string(outcome.traceMismatchLine) + ", clock " +
            std::to_string(outcome.traceMismatchClock) + "\n";
  text += "digest " + outcome.digestEnd + "\n";
  return text;
}
