// The clip writer: the clip descriptions it refuses, and the cache that lets a build tree
// encode each sample clip once.
#include "support/install_fixture.h"
#include "tools/clip_writer.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

namespace fs = std::filesystem;
using tqvm_test::ReadFile;
using tqvm_test::TempFolder;
using tqvm_test::WriteFile;

// One row of the refusal table. The json text is written out as the clips.json of a fresh data
// folder, and fault is looked up as a substring of the error, so a row can hold just the part of
// the message it cares about.
struct BadDescription {
  const char* name;
  const char* json;
  const char* fault;  // a part of the message
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// BadDescription. Without it a failing case is printed as raw bytes.
void PrintTo(const BadDescription& b, std::ostream* os) { *os << b.name; }

class RefusedDescription : public ::testing::TestWithParam<BadDescription> {};

TEST_P(RefusedDescription, NamesTheFileAndTheFault) {
  TempFolder root("clips");
  const fs::path data = root.path() / "data";
  // The description is read from videos/clips.json below the data folder, while the clips go to
  // Videos below the game folder. The case of the letter matters on a case-sensitive file system.
  ASSERT_TRUE(WriteFile(data / "videos" / "clips.json", GetParam().json));
  fs::create_directories(root.path() / "game" / "Videos");
  std::string error;
  EXPECT_FALSE(Clip_WriteInstallationClips(data.string(), (root.path() / "game").string(), "",
                                           &error));
  EXPECT_NE(error.find("clips.json"), std::string::npos) << error;
  EXPECT_NE(error.find(GetParam().fault), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(
    Table, RefusedDescription,
    ::testing::Values(
        BadDescription{"NoList", R"({"clip": []})", "\"clips\" list"},
        BadDescription{"NoName", R"({"clips": [{"tone": 300}]})", "\"file\" name"},
        BadDescription{"AFolderInTheName", R"({"clips": [{"file": "../x.avi"}]})",
                       "\"../x.avi\" is no plain file name"},
        BadDescription{"ToneTooHigh", R"({"clips": [{"file": "a.avi", "tone": 20000}]})",
                       "a.avi: a size, length, tone or colour out of range"},
        BadDescription{"WidthOfOne", R"({"clips": [{"file": "a.avi", "width": 1}]})",
                       "a.avi: a size"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ClipCache, EncodesOnceAndCopiesAfterwards) {
  TempFolder root("clip-cache");
  const fs::path data = root.path() / "data";
  ASSERT_TRUE(WriteFile(data / "videos" / "clips.json",
                        R"({"clips": [{"file": "a.avi", "width": 32, "height": 16, "seconds": 1}]})"));
  const fs::path cache = root.path() / "cache";
  std::string error;
  // Both games share one cache folder: the first run fills it and the second finds the clip there,
  // so a single entry is expected afterwards.
  for (const char* game : {"one", "two"}) {
    fs::create_directories(root.path() / game / "Videos");
    ASSERT_TRUE(Clip_WriteInstallationClips(data.string(), (root.path() / game).string(),
                                            cache.string(), &error))
        << error;
  }
  std::vector<fs::path> cached;
  for (const auto& entry : fs::directory_iterator(cache)) cached.push_back(entry.path());
  ASSERT_EQ(cached.size(), 1u);  // no part file left behind
  // A cached clip stands in for the clip itself: marked, it is what the second game got.
  const std::string bytes = ReadFile(cached[0]);
  EXPECT_EQ(ReadFile(root.path() / "two" / "Videos" / "a.avi"), bytes);
  // The mark changes the content of the cached file but not its name. If the third game were given
  // a newly encoded clip, its bytes would lack the mark and the comparison below would fail.
  ASSERT_TRUE(WriteFile(cached[0], bytes + "mark"));
  fs::create_directories(root.path() / "three" / "Videos");
  ASSERT_TRUE(Clip_WriteInstallationClips(data.string(), (root.path() / "three").string(),
                                          cache.string(), &error));
  EXPECT_EQ(ReadFile(root.path() / "three" / "Videos" / "a.avi"), bytes + "mark");
  // Without a cache the clip is encoded anew, the same bytes as before.
  fs::create_directories(root.path() / "four" / "Videos");
  ASSERT_TRUE(Clip_WriteInstallationClips(data.string(), (root.path() / "four").string(), "",
                                          &error));
  // This comparison holds only while encoding is deterministic: a time stamp or random value in
  // the clip would break it.
  EXPECT_EQ(ReadFile(root.path() / "four" / "Videos" / "a.avi"), bytes);
}

TEST(ClipCache, WithoutADescriptionNothingIsWritten) {
  TempFolder root("clip-none");
  fs::create_directories(root.path() / "game" / "Videos");
  std::string error;
  // The data folder is never created here, so a missing clips.json has to count as success with
  // nothing to do, unlike a malformed one, which is refused.
  EXPECT_TRUE(Clip_WriteInstallationClips((root.path() / "data").string(),
                                          (root.path() / "game").string(), "", &error));
  // fs::is_empty throws when the path does not exist, which is why the Videos folder is made
  // beforehand.
  EXPECT_TRUE(fs::is_empty(root.path() / "game" / "Videos"));
}

}  // namespace
