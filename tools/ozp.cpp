// Pack archives for installations and tests; runs on the build machine, not in the game.
#include "tools/ozp.h"
#include "tools/file_write.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <system_error>

#include "core/ozp_layout.h"

namespace {

namespace fs = std::filesystem;

// Offsets and sizes go into u32 fields, so 4294967295 is the highest file position an entry can
// state.
constexpr std::uint64_t kLimit = 0xFFFFFFFFull;

bool Fail(std::string* error, const std::string& text) {
  if (error) *error = text;
  return false;
}

struct Entry {
  char name[kOzpNameBytes];
  u32 offset;
  u32 size;
};

struct ArchiveFile {
  // Serves twice: the source folder under archives/ and the stem of the .ozp file.
  const char* name;
  const char* folder;  // of the installation
};

const ArchiveFile kArchives[] = {
    {"FT", "LocalFX"},       {"Guns", "Graphics"},    {"Tanks", "Graphics"},
    {"Shadows", "Graphics"}, {"Effects", "LocalFX"},  {"Wrecks", "Graphics"},
};

// Backslash is refused although it is printable ASCII.
bool IsPlainName(const std::string& name) {
  return std::all_of(name.begin(), name.end(),
                     [](char c) { return c >= 0x20 && c < 0x7F && c != '\\'; });
}

}  // namespace

bool Ozp_Build(const std::vector<OzpMember>& members, std::string* archive, std::string* error) {
  // Running file position of the next member's bytes, starting right after the directory: with two
  // members, 4 + 2 * 264 = 532.
  std::uint64_t offset = kOzpCountBytes + kOzpEntryBytes * members.size();
  // Sized for every entry, so none of the writes below can fail.
  std::string directory(static_cast<std::size_t>(offset), '\0');
  const std::span<u8> out(reinterpret_cast<u8*>(directory.data()), directory.size());
  Bytes_Write<OzpCountLayout>(static_cast<u32>(members.size()), out, 0);
  std::size_t at = kOzpCountBytes;
  for (const OzpMember& member : members) {
    if (member.name.empty() || member.name.size() >= kOzpNameBytes ||
        member.name.find('\0') != std::string::npos)
      return Fail(error, "member \"" + member.name + "\": a name needs 1 to 255 bytes, no NUL");
    // Tested in 64 bits before the casts below, so neither the offset nor the size can be cut to
    // 32 bits.
    if (offset + member.bytes.size() > kLimit)
      return Fail(error, "member \"" + member.name + "\": the archive would pass 4 GiB");
    // Zero-filled because copy() writes no terminator; the length test above leaves at least one
    // NUL at the end of the name.
    Entry entry{};
    member.name.copy(entry.name, member.name.size());
    entry.offset = static_cast<u32>(offset);
    entry.size = static_cast<u32>(member.bytes.size());
    Bytes_Write<OzpEntryLayout>(entry, out, at);
    at += kOzpEntryBytes;
    offset += member.bytes.size();
  }
  if (offset > kLimit) return Fail(error, "the archive would pass 4 GiB");
  // The caller's string is first touched here, after the last check, so a failed build leaves it
  // as it was.
  archive->clear();
  archive->reserve(static_cast<std::size_t>(offset));
  *archive += directory;
  // Must follow the order of the directory loop, or the stored offsets would point at the wrong
  // bytes.
  for (const OzpMember& member : members) *archive += member.bytes;
  return true;
}

bool Ozp_Write(const std::string& path, const std::vector<OzpMember>& members,
               std::string* error) {
  std::string archive;
  if (!Ozp_Build(members, &archive, error)) {
    if (error) *error = path + ": " + *error;
    return false;
  }
  return Tools_WriteWholeFile(path, archive, error);
}

bool Ozp_ReadFolder(const std::string& folder, std::vector<OzpMember>* members,
                    std::string* error) {
  members->clear();
  std::error_code ec;
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    const std::string name = entry.path().filename().string();
    if (!entry.is_regular_file(ec))
      return Fail(error, entry.path().string() + ": only plain files can be archived");
    if (!IsPlainName(name))
      return Fail(error, entry.path().string() + ": a member name must be printable ASCII");
    files.push_back(entry.path());
  }
  // A folder that cannot be opened yields an end iterator, so the loop is skipped and the error
  // shows up here.
  if (ec) return Fail(error, folder + ": " + ec.message());
  // Directory order is unspecified; sorting gives the same archive for the same folder on any
  // machine.
  std::sort(files.begin(), files.end(),
            [](const fs::path& a, const fs::path& b) { return a.filename() < b.filename(); });
  for (const fs::path& file : files) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return Fail(error, file.string() + ": cannot be read");
    OzpMember member;
    member.name = file.filename().string();
    member.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) return Fail(error, file.string() + ": cannot be read");
    members->push_back(std::move(member));
  }
  return true;
}

// Works through kArchives in order and stops at the first failure; archives written before it stay
// in place.
bool Ozp_WriteInstallationArchives(const std::string& dataDir, const std::string& gameDir,
                                   std::string* error) {
  for (const ArchiveFile& archive : kArchives) {
    const fs::path source = fs::path(dataDir) / "archives" / archive.name;
    std::vector<OzpMember> members;
    std::error_code ec;
    // Without a source folder, members stays empty and an archive with a zero count is still
    // written.
    if (fs::exists(source, ec) && !Ozp_ReadFolder(source.string(), &members, error)) return false;
    const fs::path folder = fs::path(gameDir) / archive.folder;
    // Several archives share a folder; one that already exists is not an error here.
    fs::create_directories(folder, ec);
    if (ec) return Fail(error, folder.string() + ": " + ec.message());
    if (!Ozp_Write((folder / (std::string(archive.name) + ".ozp")).string(), members, error))
      return false;
  }
  return true;
}
