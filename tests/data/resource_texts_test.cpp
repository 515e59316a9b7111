// The texts of the resource library as written in data/resources/strings: every file is a
// valid id table, every format text takes exactly the values its caller hands it, and the
// texts the program parses (order hotkeys, fonts, text styles) are in the shape it reads.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Text {
  std::string value;
  std::string file;
};

// Format texts and the conversions their callers pass, in order; every other text must
// be free of conversions, since it is shown as it stands.
const std::map<unsigned, std::vector<std::string>> kFormats = {
    {30625, {"s", "s", "d"}},  // source file name, extension, line
    {30626, {"s", "s"}},       // message, header
    {30012, {"s"}},            // picture name or path
    {30934, {"s"}},            // missing file
    {31125, {"s"}},            // missing data folder
    {30225, {"s"}},            // missing font face
    {30469, {"s", "s"}},       // file name format
    {2067, {"s"}},             // unreadable scenario file
    {28465, {"s"}},            // path of a file that cannot be opened
    {28573, {"s"}},
    {28680, {"s"}},
    {28681, {"s"}},
    {28705, {"s"}},
    {28750, {"s"}},
    {28425, {"s"}},  // 28425..28432: the soldier's name
    {28426, {"s"}},
    {28427, {"s"}},
    {28428, {"s"}},
    {28429, {"s"}},
    {28430, {"s"}},
    {28431, {"s"}},
    {28432, {"s"}},
    {28769, {"d", "d"}},  // team index, player
    {28770, {"s"}},
    {28771, {"s"}},
    {28772, {"s"}},  // the old team's name
    {2059, {"s"}},
    {144, {"s", "s", "s"}},  // hours, minutes, seconds
    {31395, {"s", "s"}},     // team name, vehicle status
    {32316, {"s", "d"}},     // unit name, running number
    {32317, {"s"}},
    {31213, {"s"}},  // battle clock
    {256, {"s"}},    // 256..262 and 30995: the goal's status name
    {257, {"s"}},
    {258, {"s"}},
    {259, {"s"}},
    {260, {"s"}},
    {261, {"s"}},
    {262, {"s"}},
    {30995, {"s"}},
    {19593, {"s", "f", "s"}},  // element name, height, cover class
    {31377, {"d"}},            // distance
    {30919, {"d"}},            // soldiers lost by fleeing
    {30593, {"c"}},            // the refused character
    {30258, {"d", "d", "d"}},  // width, height, bits per pixel
    {30253, {"s"}},            // the movie's file name
    {19466, {"s"}},
    {19467, {"s", "s"}},  // sender, line
    {19536, {"s"}},       // address
    {19565, {"s", "s"}},  // host version, own version
    {19574, {"s"}},       // page name
};

// Ids the program reaches by adding an index to a base: each of them must exist.
const std::vector<std::pair<unsigned, unsigned>> kIndexedRanges = {
    {21000, 21004}, {21011, 21037}, {30723, 30731}, {30650, 30658}, {2025, 2030},
    {2035, 2040},   {31066, 31067}, {31020, 31051}, {28043, 28051}, {256, 262},
    {295, 301},     {30249, 30256}, {30260, 30282}, {2094, 2099},   {19589, 19592},
    {19405, 19412}, {31398, 31401}, {19457, 19458},
};

std::vector<std::string> Split(const std::string& text) {
  std::vector<std::string> pieces;
  std::string piece;
  for (char c : text) {
    if (c == ';' || c == '\n' || c == '\r') {
      if (!piece.empty()) pieces.push_back(piece);  // strtok drops empty pieces
      piece.clear();
    } else {
      piece += c;
    }
  }
  if (!piece.empty()) pieces.push_back(piece);
  return pieces;
}

bool IsNumber(const std::string& s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// The conversions of a printf format in order, with their length modifier ("ld", "s").
// A stray '%' that starts no conversion comes back as "?".
std::vector<std::string> Conversions(const std::string& text) {
  std::vector<std::string> out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') continue;
    size_t j = i + 1;
    while (j < text.size() && std::string("-+ #0").find(text[j]) != std::string::npos) ++j;
    while (j < text.size() && (std::isdigit(static_cast<unsigned char>(text[j])) || text[j] == '*'))
      ++j;
    if (j < text.size() && text[j] == '.') {
      ++j;
      while (j < text.size() &&
             (std::isdigit(static_cast<unsigned char>(text[j])) || text[j] == '*'))
        ++j;
    }
    std::string length;
    while (j < text.size() && std::string("hlLqjzt").find(text[j]) != std::string::npos)
      length += text[j++];
    if (j >= text.size() || std::string("diouxXeEfFgGaAcspn%").find(text[j]) == std::string::npos) {
      out.push_back("?");
      i = j;
      continue;
    }
    if (text[j] != '%') out.push_back(length + text[j]);
    else if (j != i + 1) out.push_back("?");  // "%5%" is no literal percent sign
    i = j;
  }
  return out;
}

class ResourceTexts : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    texts_ = new std::map<unsigned, Text>();
    problems_ = new std::vector<std::string>();
    // Without TQVM_DATA_DIR the sources next to this test are read.
    const char* data = std::getenv("TQVM_DATA_DIR");
    fs::path root = data && *data ? fs::path(data)
                                  : fs::path(__FILE__).parent_path().parent_path().parent_path() /
                                        "data";
    fs::path folder = root / "resources" / "strings";
    std::vector<fs::path> files;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec))
      if (entry.path().extension() == ".json") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    if (files.empty()) problems_->push_back(folder.string() + ": no text files");
    for (const fs::path& file : files) Load(file);
  }
  static void TearDownTestSuite() {
    delete texts_;
    delete problems_;
  }

  static void Load(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    const std::string name = file.filename().string();
    std::vector<std::string> keys;  // the parser keeps only the last of repeated keys
    auto watch = [&keys](int depth, nlohmann::json::parse_event_t event, nlohmann::json& value) {
      if (depth == 1 && event == nlohmann::json::parse_event_t::key)
        keys.push_back(value.get<std::string>());
      return true;
    };
    nlohmann::json table = nlohmann::json::parse(buffer.str(), watch, false);
    if (table.is_discarded() || !table.is_object()) {
      problems_->push_back(name + ": not a JSON object");
      return;
    }
    std::set<std::string> seen;
    for (const std::string& key : keys)
      if (!seen.insert(key).second) problems_->push_back(name + ": id " + key + " given twice");
    for (auto it = table.begin(); it != table.end(); ++it) {
      unsigned long id = IsNumber(it.key()) && it.key().size() <= 5 ? std::stoul(it.key()) : 0;
      if (id < 1 || id > 65535 || it.key()[0] == '0') {
        problems_->push_back(name + ": \"" + it.key() + "\" is not an id");
        continue;
      }
      if (!it.value().is_string()) {
        problems_->push_back(name + ": text " + it.key() + " is not a text");
        continue;
      }
      auto [at, fresh] = texts_->emplace(static_cast<unsigned>(id), Text{it.value(), name});
      if (!fresh)
        problems_->push_back("text " + it.key() + " is in " + at->second.file + " and " + name);
    }
  }

  const std::string* Find(unsigned id) const {
    auto it = texts_->find(id);
    return it == texts_->end() ? nullptr : &it->second.value;
  }

  static std::map<unsigned, Text>* texts_;
  static std::vector<std::string>* problems_;
};

std::map<unsigned, Text>* ResourceTexts::texts_ = nullptr;
std::vector<std::string>* ResourceTexts::problems_ = nullptr;

TEST_F(ResourceTexts, FilesAreIdTablesWithEachIdOnce) {
  for (const std::string& p : *problems_) ADD_FAILURE() << p;
  EXPECT_GT(texts_->size(), 400u);
}

TEST_F(ResourceTexts, EveryTextFitsTheLoadBuffer) {
  for (const auto& [id, text] : *texts_) {
    EXPECT_FALSE(text.value.empty()) << id;
    EXPECT_LE(text.value.size(), 511u) << id;
  }
  // Read into 64-character buffers before the text cache exists.
  for (unsigned id : {30025u, 30026u, 30027u}) {
    const std::string* t = Find(id);
    ASSERT_NE(t, nullptr) << id;
    EXPECT_LT(t->size(), 64u) << id;
  }
}

TEST_F(ResourceTexts, WindowClassMatchesTheSingleInstanceSearch) {
  const std::string* t = Find(30550);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(*t, "ZAV3EzaRidivo");
}

TEST_F(ResourceTexts, ConversionParserReadsPrintfFormats) {
  const std::pair<const char*, std::vector<std::string>> cases[] = {
      {"plain", {}},
      {"100%% sure", {}},
      {"%s%s line %d", {"s", "s", "d"}},
      {"%-20s\t%4d %.1f %ld %c", {"s", "d", "f", "ld", "c"}},
      {"half %", {"?"}},
      {"%y", {"?"}},
      {"%5%", {"?"}},
  };
  for (const auto& [text, want] : cases) EXPECT_EQ(Conversions(text), want) << text;
}

TEST_F(ResourceTexts, FormatsTakeExactlyTheValuesTheirCallersPass) {
  for (const auto& [id, want] : kFormats) {
    const std::string* t = Find(id);
    ASSERT_NE(t, nullptr) << id;
    EXPECT_EQ(Conversions(*t), want) << id << ": " << *t;
  }
  for (const auto& [id, text] : *texts_) {
    if (!kFormats.count(id)) {
      EXPECT_TRUE(Conversions(text.value).empty()) << id << " is shown as is: " << text.value;
    }
  }
}

TEST_F(ResourceTexts, IndexedRangesHaveNoGaps) {
  for (const auto& [first, last] : kIndexedRanges)
    for (unsigned id = first; id <= last; ++id) EXPECT_NE(Find(id), nullptr) << id;
}

TEST_F(ResourceTexts, OrderHotkeysGiveNineDistinctKeyPairs) {
  std::set<char> used;
  for (unsigned id = 30723; id <= 30731; ++id) {
    const std::string* t = Find(id);
    ASSERT_NE(t, nullptr) << id;
    std::vector<std::string> pieces = Split(*t);
    ASSERT_GE(pieces.size(), 3u) << id << ": " << *t;
    for (size_t k : {1u, 2u}) {
      ASSERT_EQ(pieces[k].size(), 1u) << id << ": " << *t;
      char key = pieces[k][0];
      // Digits recall groups and '~' opens the chat line on the same screen.
      EXPECT_FALSE(key >= '0' && key <= '9') << id;
      EXPECT_NE(key, '~') << id;
      EXPECT_TRUE(used.insert(key).second) << id << ": key '" << key << "' given twice";
    }
  }
}

TEST_F(ResourceTexts, FontRowsAreNumberAndFace) {
  std::set<long> numbers;
  for (unsigned id = 21000; id <= 21004; ++id) {
    const std::string* t = Find(id);
    ASSERT_NE(t, nullptr) << id;
    std::vector<std::string> pieces = Split(*t);
    ASSERT_GE(pieces.size(), 2u) << id << ": " << *t;
    ASSERT_TRUE(IsNumber(pieces[0])) << id << ": " << *t;
    numbers.insert(std::stol(pieces[0]));
    EXPECT_LE(pieces[1].size(), 59u) << id;
  }
  EXPECT_EQ(numbers.size(), 5u) << "a font number is given twice";
}

TEST_F(ResourceTexts, StyleRowsAreLabelFontFaceBitsAndSize) {
  std::set<long> fonts = {0, 1, 2, 1000, 1001};
  for (unsigned id = 21000; id <= 21004; ++id)
    if (const std::string* t = Find(id)) {
      std::vector<std::string> pieces = Split(*t);
      if (!pieces.empty() && IsNumber(pieces[0])) fonts.insert(std::stol(pieces[0]));
    }
  for (unsigned id = 21011; id <= 21037; ++id) {
    const std::string* t = Find(id);
    ASSERT_NE(t, nullptr) << id;
    std::vector<std::string> pieces = Split(*t);
    ASSERT_EQ(pieces.size(), 4u) << id << ": " << *t;
    for (size_t k = 1; k < 4; ++k) ASSERT_TRUE(IsNumber(pieces[k])) << id << ": " << *t;
    EXPECT_TRUE(fonts.count(std::stol(pieces[1]))) << id << ": unknown font " << pieces[1];
    EXPECT_LE(std::stol(pieces[2]), 7) << id << ": face bits are bold, italic, underline";
    long size = std::stol(pieces[3]);
    EXPECT_GE(size, 6) << id;
    EXPECT_LE(size, 72) << id;
  }
}

}  // namespace
