// The scenario builder. A source is lines of "<keyword> <values>"; blank lines and lines
// beginning with '#' are skipped; a text runs to the end of its line. data/README.md
// lists the keywords.
#include "tools/scenario_builder.h"

#include "core/random.h"
#include "data/data.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// Turns scenario text into a filled BattleScenario, then into the bytes of a scenario file, and
// does so for a whole folder of sources. Builder::Run reads the text line by line, Split cuts each
// line up and Take acts on its keyword. Most values go straight into the scenario, while the head,
// the orders, the seed and the teams wait in the builder until the last line has been read. The
// first fault ends the run with its line number in the error, and by then the scenario may be
// partly filled. ScenarioBuilder_FileBytes passes the result through a temporary file, and
// ScenarioBuilder_WriteAll calls it once per source.
constexpr u32 kDefaultSeed = 1;
// The copy into a location's name field has no other length check than this limit.
constexpr size_t kLocationNameLength = 19;
constexpr size_t kMapNameLength = 23;

// The values are kept in two forms: numbers are read from words, free text from rest, so that the
// spacing inside a name survives. "location 10 5 100 Old Mill" has five words and the rest "10 5
// 100 Old Mill".
struct Line {
  int number;
  std::string keyword;
  std::vector<std::string> words;  // after the keyword
  std::string rest;                // everything after the keyword, as written
};

// A team line waiting for the end of Run. It keeps its line number so that a refusal found only
// then can still name the right line.
struct Team {
  int line;
  u8 side;
  std::string type;
};

class Builder {
 public:
  Builder(BattleScenario* scenario, std::string* error) : s_(scenario), error_(error) {}

  bool Run(const std::string& source) {
    // Starts from the scenario's own head, so head fields that no keyword sets keep their values
    // when the head is put back below.
    head_ = s_->GetHead();
    std::istringstream in(source);
    std::string text;
    int number = 0;
    while (std::getline(in, text)) {
      ++number;
      // ScenarioBuilder_WriteAll reads sources in binary, so a line ending of CR LF leaves its CR
      // here. It would otherwise become part of names and texts.
      if (!text.empty() && text.back() == '\r') text.pop_back();
      const size_t start = text.find_first_not_of(" \t");
      if (start == std::string::npos || text[start] == '#') continue;
      if (!Take(Split(number, text.substr(start)))) return false;
    }
    if (!head_.name[0]) return Fail(number, "no \"name\" line");
    if (!s_->GetMapName()[0]) return Fail(number, "no \"map\" line");
    s_->SetHead(head_);
    for (int side = 0; side < 2; ++side)
      for (int p = 0; p < kScenarioParagraphs; ++p)
        if (!orders_[side][p].empty()) s_->SetText(side, p, orders_[side][p].c_str());
    // The forces last, from the seed, so that the soldiers do not depend on line order
    // elsewhere in the file.
    SCN_BeginScenarioForces(s_);
    // A seed line counts wherever it stands, even below the team lines, because no team is added
    // before this point.
    Rand_SetSeed(static_cast<i32>(seed_));
    // Teams go in in source order, and the first refusal ends the build. The type is checked here
    // and not in Take.
    for (const Team& team : teams_)
      if (SCN_AddScenarioTeam(s_, team.side, team.type.c_str()) < 0)
        return Fail(team.line, "team type \"" + team.type + "\" is not one of the side's, or the side has 15 teams");
    return true;
  }

 private:
  // Expects text that begins with the keyword, as Run has cut the leading blanks. "name  Hill 10"
  // gives the keyword "name" and the rest "Hill 10". Blanks at the end of the line stay in rest
  // but do not show in words.
  static Line Split(int number, const std::string& text) {
    Line line{number, {}, {}, {}};
    const size_t end = text.find_first_of(" \t");
    line.keyword = text.substr(0, end);
    if (end != std::string::npos) {
      const size_t rest = text.find_first_not_of(" \t", end);
      if (rest != std::string::npos) line.rest = text.substr(rest);
    }
    std::istringstream words(line.rest);
    for (std::string w; words >> w;) line.words.push_back(w);
    return line;
  }

  // The result is always false, so a caller can report and leave in one return statement. A null
  // error pointer only drops the text.
  bool Fail(int line, const std::string& what) {
    if (error_) *error_ = "line " + std::to_string(line) + ": " + what;
    return false;
  }

  // A whole decimal number within [low, high].
  bool Number(const Line& l, size_t i, long long low, long long high, long long* out) {
    if (i >= l.words.size()) return Fail(l.number, "\"" + l.keyword + "\" needs more values");
    const std::string& w = l.words[i];
    char* end = nullptr;
    // strtoll reports overflow through errno and does not clear it on success, so an older error
    // would make a good number fail.
    errno = 0;
    const long long v = std::strtoll(w.c_str(), &end, 10);
    // A character left at end refuses "12x", and errno refuses what does not fit a long long. With
    // a range of 0 to 159, "159" passes and "160" fails.
    if (w.empty() || *end || errno || v < low || v > high)
      return Fail(l.number, "\"" + w + "\" is not a number of " + std::to_string(low) + " to " +
                                std::to_string(high));
    *out = v;
    return true;
  }

  // Army gives 0 and OPFOR gives 1, in exactly this spelling. Take also uses the result as the
  // first index of orders_.
  bool Side(const Line& l, size_t i, u8* side) {
    if (i < l.words.size() && l.words[i] == "Army") *side = 0;
    else if (i < l.words.size() && l.words[i] == "OPFOR") *side = 1;
    else return Fail(l.number, "\"" + l.keyword + "\" needs a side, Army or OPFOR");
    return true;
  }

  // The text after the first n words.
  static std::string TextAfter(const Line& l, size_t n) {
    // Drops one word per round and leaves the spacing of what follows alone. With n = 3, "10 5 100
    // Old  Mill" becomes "5 100 Old  Mill", then "100 Old  Mill", then "Old  Mill".
    std::string text = l.rest;
    for (size_t i = 0; i < n; ++i) {
      size_t at = text.find_first_not_of(" \t");
      at = text.find_first_of(" \t", at);
      // When the dropped word ends the text, the result is empty; location, point and team refuse
      // an empty text.
      text = at == std::string::npos ? "" : text.substr(text.find_first_not_of(" \t", at));
    }
    return text;
  }

  // The count must match exactly, so a stray extra word is a fault and is not silently ignored.
  bool Words(const Line& l, size_t n) {
    if (l.words.size() == n) return true;
    return Fail(l.number, "\"" + l.keyword + "\" takes " + std::to_string(n) + " values");
  }

  // The field must have room for capacity + 1 bytes; the callers pass its size less one.
  bool TextField(const Line& l, char* field, size_t capacity) {
    if (l.rest.empty()) return Fail(l.number, "\"" + l.keyword + "\" needs a text");
    if (l.rest.size() > capacity)
      return Fail(l.number, "the text is longer than " + std::to_string(capacity) + " characters");
    // Clearing the whole field supplies the closing zero and removes the tail of a longer text set
    // by an earlier line.
    std::memset(field, 0, capacity + 1);
    std::memcpy(field, l.rest.data(), l.rest.size());
    return true;
  }

  // Every branch returns, so only an unknown keyword reaches the end. A repeated name, description
  // or seed replaces the earlier one, while location, orders and team lines add up.
  bool Take(const Line& l) {
    long long a = 0, b = 0, c = 0, d = 0;
    u8 side = 0;
    const std::string& k = l.keyword;
    if (k == "name") return TextField(l, head_.name, sizeof head_.name - 1);
    if (k == "description") return TextField(l, head_.description, sizeof head_.description - 1);
    if (k == "map") {
      if (!Words(l, 1)) return false;
      if (l.rest.size() > kMapNameLength) return Fail(l.number, "a map name has at most 23 characters");
      s_->SetMapName(l.rest.c_str());
      return true;
    }
    if (k == "seed") {
      if (!Words(l, 1) || !Number(l, 0, 0, 2147483647, &a)) return false;
      seed_ = static_cast<u32>(a);
      return true;
    }
    if (k == "time-limit" || k == "setup-time") {
      // -1 is allowed and reaches the setter as 0xFFFFFFFF after the cast to u32.
      if (!Words(l, 1) || !Number(l, 0, -1, 2147483647, &a)) return false;
      (k == "time-limit" ? s_->SetTimeLimit(static_cast<u32>(a)) : s_->SetSetupTime(static_cast<u32>(a)));
      return true;
    }
    if (k == "start-mode" || k == "flags") {
      // The range 0 to 255 is what a u8 can hold, so the casts below lose nothing.
      if (!Words(l, 1) || !Number(l, 0, 0, 255, &a)) return false;
      (k == "start-mode" ? s_->SetStartMode(static_cast<u8>(a)) : s_->SetFlagsByte(static_cast<u8>(a)));
      return true;
    }
    if (k == "mode") {
      if (!Words(l, 1) || !Number(l, 0, 0, 255, &a)) return false;
      s_->SetMode(static_cast<u32>(a));
      return true;
    }
    if (k == "location") {
      if (!Number(l, 0, 0, 159, &a) || !Number(l, 1, 0, 39, &b) || !Number(l, 2, 50, 200, &c))
        return false;
      const std::string name = TextAfter(l, 3);
      if (name.empty() || name.size() > kLocationNameLength)
        return Fail(l.number, "a location needs a name of 1 to 19 characters");
      // Tested before the add, so a full list is reported and not added to.
      if (s_->VictoryLocationCount() >= kVictoryLocations) return Fail(l.number, "a 17th location");
      // The empty braces zero the name, which is why the copy below does not write a closing zero.
      VictoryLocation v{static_cast<i32>(a), static_cast<i32>(b), static_cast<i32>(c), {}, -1};
      std::memcpy(v.name, name.data(), name.size());
      s_->AddVictoryLocation(v);
      return true;
    }
    if (k == "point") {
      if (!Number(l, 0, 0, 159, &a) || !Number(l, 1, 0, 39, &b)) return false;
      const std::string name = TextAfter(l, 2);
      // A negative result from SetNamedPoint is the refusal; only the empty name is tested here.
      if (name.empty() || s_->SetNamedPoint(name.c_str(), static_cast<i32>(a), static_cast<i32>(b)) < 0)
        return Fail(l.number, "a point needs a name of 1 to 32 characters, and 16 at most");
      return true;
    }
    if (k == "support") {
      // The order is kind, side and three numbers: "support Mortar OPFOR 3 10 30" calls
      // SetMortarSupport(3, 10, 30, 1). The kind is checked last, by the chain below.
      if (!Words(l, 5) || !Side(l, 1, &side) || !Number(l, 2, 0, 99, &a) ||
          !Number(l, 3, 0, 99, &b) || !Number(l, 4, 0, 9999, &c))
        return false;
      const u32 n = static_cast<u32>(a), second = static_cast<u32>(b), minutes = static_cast<u32>(c);
      const std::string& kind = l.words[0];
      if (kind == "OnCall") s_->SetOnCallSupport(n, second, minutes, side);
      else if (kind == "Mortar") s_->SetMortarSupport(n, second, minutes, side);
      else if (kind == "Plane") s_->SetPlaneSupport(n, second, minutes, side);
      else if (kind == "CAS") s_->SetCasSupport(n, second, minutes, side);
      else return Fail(l.number, "support kind \"" + kind + "\" is not OnCall, Mortar, Plane or CAS");
      return true;
    }
    if (k == "oncall-from-start") {
      if (!Words(l, 1) || !Side(l, 0, &side)) return false;
      // The line can only set the flag; no keyword clears it again.
      s_->SetOnCallFlag(side, 1);
      return true;
    }
    if (k == "zone") {
      u8 code = 10;
      // Comes before the count check because words[0] is read next, which needs at least one word.
      if (l.words.empty()) return Fail(l.number, "\"zone\" needs Army, OPFOR or neutral");
      if (l.words[0] == "Army") code = 0;
      else if (l.words[0] == "OPFOR") code = 1;
      else if (l.words[0] != "neutral") return Fail(l.number, "\"zone\" needs Army, OPFOR or neutral");
      // The first corner must be read first, since a and b are the lower limits of the second. The
      // rectangle therefore cannot be turned round, and both corners belong to it: "zone Army 10 5
      // 12 6" sets 3 × 2 = 6 cells.
      if (!Words(l, 5) || !Number(l, 1, 0, 159, &a) || !Number(l, 2, 0, 39, &b) ||
          !Number(l, 3, a, 159, &c) || !Number(l, 4, b, 39, &d))
        return false;
      for (long long y = b; y <= d; ++y)
        for (long long x = a; x <= c; ++x) s_->SetControlCell(code, static_cast<u32>(x), static_cast<u32>(y));
      return true;
    }
    if (k == "path") {
      if (!Side(l, 0, &side)) return false;
      const std::string path = TextAfter(l, 1);
      // Only the length is checked; a line with just the side sets an empty path.
      if (path.size() > static_cast<size_t>(kSidePathLength))
        return Fail(l.number, "a path has at most 260 characters");
      s_->SetSidePath(side, path.c_str());
      return true;
    }
    if (k == "orders") {
      // Paragraphs count from 1 in the source and from 0 in orders_.
      if (!Side(l, 0, &side) || !Number(l, 1, 1, kScenarioParagraphs, &a)) return false;
      std::string& paragraph = orders_[side][a - 1];
      // Each further line for the same side and paragraph is joined with CR LF, so one without
      // text adds a line break. The two bytes of each break count towards the length limit below.
      paragraph += (paragraph.empty() ? "" : "\r\n") + TextAfter(l, 2);
      if (paragraph.size() > static_cast<size_t>(kParagraphLength))
        return Fail(l.number, "a paragraph has at most 4084 characters");
      return true;
    }
    if (k == "team") {
      if (!Side(l, 0, &side)) return false;
      const std::string type = TextAfter(l, 1);
      if (type.empty()) return Fail(l.number, "\"team\" needs a team type");
      teams_.push_back({l.number, side, type});
      return true;
    }
    return Fail(l.number, "unknown keyword \"" + k + "\"");
  }

  BattleScenario* s_;
  std::string* error_;
  EngagementHead head_{};
  u32 seed_ = kDefaultSeed;
  // Indexed by side, then paragraph. Run passes on only those that are not empty, so the others
  // stay as the scenario has them.
  std::string orders_[2][kScenarioParagraphs];
  std::vector<Team> teams_;
};

}  // namespace

bool ScenarioBuilder_Build(const std::string& source, BattleScenario* scenario,
                           std::string* error) {
  return Builder(scenario, error).Run(source);
}

std::vector<unsigned char> ScenarioBuilder_FileBytes(const std::string& source,
                                                     std::string* error) {
  // A new scenario for each source, so nothing carries over from the one before.
  BattleScenario scenario;
  if (!ScenarioBuilder_Build(source, &scenario, error)) return {};
  // Write needs a FILE, so the bytes take the way through a temporary file, which disappears when
  // it is closed.
  std::FILE* file = std::tmpfile();
  if (!file) {
    if (error) *error = "no temporary file";
    return {};
  }
  std::vector<unsigned char> bytes;
  // The flush brings out write errors still held back by buffering. On a failure bytes stays
  // empty, which is the sign of a fault to the caller.
  if (scenario.Write(file) && std::fflush(file) == 0) {
    std::rewind(file);
    unsigned char chunk[16384];
    for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, file)) > 0;)
      bytes.insert(bytes.end(), chunk, chunk + n);
  }
  std::fclose(file);
  if (bytes.empty() && error) *error = "the scenario could not be written";
  return bytes;
}

bool ScenarioBuilder_WriteAll(const std::string& dataDir, const std::string& outDir,
                              std::string* error) {
  std::error_code ec;
  std::vector<fs::path> sources;
  // If the folder cannot be opened, ec is set and the loop has no rounds; the test follows after
  // it.
  for (const auto& entry : fs::directory_iterator(fs::path(dataDir) / "battles", ec))
    if (entry.is_regular_file() && entry.path().extension() == ".txt") sources.push_back(entry.path());
  if (ec) {
    if (error) *error = dataDir + "/battles: " + ec.message();
    return false;
  }
  // Directory order is not defined. Sorting makes the order of building, and so the fault reported
  // first, the same on each run.
  std::sort(sources.begin(), sources.end());
  // The result is not tested here: a folder that could not be made shows up below as a file that
  // cannot be written.
  fs::create_directories(outDir, ec);
  for (const fs::path& path : sources) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::string fault;
    const std::vector<unsigned char> bytes = ScenarioBuilder_FileBytes(text.str(), &fault);
    if (bytes.empty()) {
      if (error) *error = path.string() + ": " + fault;
      return false;
    }
    // The stem drops the extension, so "Hill.txt" is written as "Hill".
    std::ofstream out(fs::path(outDir) / path.stem(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Flushing before the stream closes lets a failed open, write or flush be reported. Scenarios
    // written before the fault stay in the folder.
    if (!out.flush()) {
      if (error) *error = (fs::path(outDir) / path.stem()).string() + ": cannot be written";
      return false;
    }
  }
  return true;
}
