// Runs espeak-ng for the voice cues; runs on the build machine, not in the game.
#include "tools/voice_speaker.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

// Turns lines of text into 16-bit samples by running espeak-ng as child processes and keeping
// their wave files in a cache folder. Voice_SpeakAll drives it: it names each line by hash, starts
// a process for each distinct name with no file yet, waits for them, then reads every line's
// samples back from the cache. Start launches one process and Finish collects it, checks its
// output and renames it to the cache name. Voice_ReadWave checks a wave twice over: before it
// enters the cache and again when it is loaded.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// Raised whenever the way a line is spoken or stored changes, so old cache files are
// never taken for new ones.
constexpr const char* kCacheVersion = "espeak-ng-wave-1";
// Upper bound on espeak-ng processes running together; Voice_SpeakAll waits for the oldest before
// going past it.
constexpr size_t kAtOnce = 4;

// Always returns false, so a caller can report and leave in one statement. A null error just drops
// the text.
bool Fail(std::string* error, const std::string& text) {
  if (error) *error = text;
  return false;
}

// Reads a little-endian number by starting at the highest byte and shifting down. Bytes 22 56 00
// 00 (hex) give 0x5622, which is 22050. The caller must have checked that at + width lies inside
// b.
u32 Le(const std::string& b, size_t at, size_t width) {
  u32 v = 0;
  for (size_t i = width; i-- > 0;) v = v << 8 | static_cast<unsigned char>(b[at + i]);
  return v;
}

std::string ReadAll(const fs::path& path, bool* ok) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  std::string bytes;
  // The file is opened at its end, so the position is its size; -1 marks a failed open. An empty
  // file still counts as read.
  const std::streamoff size = in ? static_cast<std::streamoff>(in.tellg()) : -1;
  if (size >= 0) {
    bytes.resize(static_cast<size_t>(size));
    in.seekg(0);
    in.read(bytes.data(), size);
  }
  *ok = size >= 0 && static_cast<bool>(in);
  return bytes;
}

std::string Describe(const SpokenLine& line) {
  return "\"" + line.words + "\" in voice " + line.voice;
}

struct Running {
  pid_t pid;
  // Index into the caller's lines, and equally into the names built from them.
  size_t line;
  fs::path part;
};

// Waits for one espeak-ng run and puts its wave into place.
bool Finish(const Running& run, const std::vector<SpokenLine>& lines, const fs::path& target,
            std::string* error) {
  int status = 0;
  // A signal can interrupt the wait while the child still runs, so EINTR means wait again.
  while (waitpid(run.pid, &status, 0) < 0) {
    if (errno != EINTR) return Fail(error, std::string("waiting for espeak-ng: ") + std::strerror(errno));
  }
  std::error_code ec;
  // The exit status has meaning only after a normal exit, so WIFEXITED is tested first. A zero
  // exit without a file is also a failure.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || !fs::exists(run.part)) {
    fs::remove(run.part, ec);
    const std::string how = !WIFEXITED(status) ? "a signal"
                            : WEXITSTATUS(status) != 0 ? "exit status " + std::to_string(WEXITSTATUS(status))
                                                       : "no wave file written";
    return Fail(error, "espeak-ng ended with " + how + " speaking " + Describe(lines[run.line]));
  }
  // A bad wave never enters the cache, where every later build would trip over it.
  bool read = false;
  std::vector<i16> samples;
  std::string problem;
  const std::string bytes = ReadAll(run.part, &read);
  if (!read || !Voice_ReadWave(bytes, &samples, &problem) || samples.empty()) {
    fs::remove(run.part, ec);
    if (!read) problem = "cannot be read";
    if (samples.empty() && problem.empty()) problem = "no samples";
    return Fail(error, "espeak-ng wrote no usable wave speaking " + Describe(lines[run.line]) +
                           ": " + problem);
  }
  fs::rename(run.part, target, ec);
  if (ec) {
    // The message is built before the cleanup, because fs::remove overwrites ec.
    problem = target.string() + ": " + ec.message();
    fs::remove(run.part, ec);
    return Fail(error, problem);
  }
  return true;
}

bool Start(const SpokenLine& line, const fs::path& part, pid_t* pid, std::string* error) {
  const std::string speed = std::to_string(line.speed);
  const std::string pitch = std::to_string(line.pitch);
  const std::string out = part.string();
  std::vector<std::string> args = {"espeak-ng", "-v", line.voice, "-s", speed,
                                   "-p", pitch, "-w", out, line.words};
  // These pointers lead into the strings of args, which must stay unchanged until the spawn
  // returns. No shell is involved, so spaces and quotes in the words arrive as one argument.
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  const int rc = posix_spawnp(pid, "espeak-ng", nullptr, nullptr, argv.data(), environ);
  // posix_spawnp returns its error number instead of setting errno.
  if (rc == ENOENT)
    return Fail(error, "espeak-ng is not installed (scripts/bootstrap installs it)");
  if (rc != 0) return Fail(error, std::string("cannot start espeak-ng: ") + std::strerror(rc));
  return true;
}

}  // namespace

std::string Voice_CacheName(const SpokenLine& line) {
  // The newlines keep neighbouring fields apart: speed 16 with pitch 0 and speed 1 with pitch 60
  // would otherwise both read "160".
  const std::string key = std::string(kCacheVersion) + '\n' + line.voice + '\n' +
                          std::to_string(line.speed) + '\n' + std::to_string(line.pitch) +
                          '\n' + line.words;
  std::uint64_t hash = 0xCBF29CE484222325ull;  // FNV-1a
  for (unsigned char c : key) {
    hash ^= c;
    hash *= 0x100000001B3ull;
  }
  char name[32];
  std::snprintf(name, sizeof name, "%016llx.wav", static_cast<unsigned long long>(hash));
  return name;
}

bool Voice_ReadWave(const std::string& b, std::vector<i16>* samples, std::string* error) {
  if (b.size() < 12 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 4, "WAVE") != 0)
    return Fail(error, "not a RIFF wave file");
  bool haveFormat = false;
  size_t at = 12;
  while (at + 8 <= b.size()) {
    const std::string id = b.substr(at, 4);
    const size_t size = Le(b, at + 4, 4);
    const size_t body = at + 8;
    // The loop condition guarantees body <= b.size(), so this subtraction cannot wrap; adding size
    // to body is left until the size is known to fit.
    if (size > b.size() - body) return Fail(error, "the " + id + " chunk runs past the end");
    if (id == "fmt ") {
      if (size < 16) return Fail(error, "the format chunk is too short");
      const u32 tag = Le(b, body, 2), channels = Le(b, body + 2, 2), rate = Le(b, body + 4, 4),
                bits = Le(b, body + 14, 2);
      if (tag != 1 || channels != 1 || rate != 22050 || bits != 16)
        return Fail(error, "not 22050 Hz 16-bit mono PCM (format " + std::to_string(tag) + ", " +
                               std::to_string(channels) + " channels, " + std::to_string(rate) +
                               " Hz, " + std::to_string(bits) + " bits)");
      haveFormat = true;
    } else if (id == "data") {
      if (!haveFormat) return Fail(error, "the data come before the format");
      // Two bytes make a sample; an odd last byte is dropped, so 5 bytes give 2 samples.
      samples->resize(size / 2);
      const unsigned char* in = reinterpret_cast<const unsigned char*>(b.data()) + body;
      for (i16& sample : *samples) {
        // Low byte first, then reinterpreted as signed: FF FF becomes 65535 and then -1.
        sample = static_cast<i16>(static_cast<u16>(in[0] | in[1] << 8));
        in += 2;
      }
      return true;
    }
    // RIFF chunks are padded to an even length that the size field leaves out: a 5-byte chunk
    // advances by 6.
    at = body + size + (size & 1);
  }
  return Fail(error, "no data chunk");
}

bool Voice_SpeakAll(const std::vector<SpokenLine>& lines, const std::string& cacheDir,
                    std::vector<std::vector<i16>>* samples, std::string* error) {
  const fs::path cache(cacheDir);
  std::error_code ec;
  fs::create_directories(cache, ec);
  if (ec) return Fail(error, cache.string() + ": " + ec.message());

  // The lines still to speak, without repeats.
  std::vector<size_t> missing;
  std::vector<std::string> names;
  for (size_t i = 0; i < lines.size(); ++i) {
    names.push_back(Voice_CacheName(lines[i]));
    bool seen = false;
    // Lines A, B, A leave only indices 0 and 1 in missing; the third shares A's file when the
    // samples are loaded.
    for (size_t j : missing) seen = seen || names[j] == names[i];
    if (!seen && !fs::exists(cache / names[i])) missing.push_back(i);
  }

  std::vector<Running> running;
  bool ok = true;
  // Starts are preferred while there is room; otherwise the oldest process is collected. After a
  // failure nothing new starts, but those already running are still waited for.
  for (size_t next = 0; next < missing.size() || !running.empty();) {
    if (ok && next < missing.size() && running.size() < kAtOnce) {
      const size_t i = missing[next++];
      // Beside the target and unique to this process, so builds may share the cache.
      const fs::path part =
          cache / (names[i] + "." + std::to_string(static_cast<long>(getpid())) + ".part");
      pid_t pid = 0;
      if (Start(lines[i], part, &pid, error))
        running.push_back({pid, i, part});
      else
        ok = false;
      continue;
    }
    // Reached with nothing running only after a failed start, when unstarted lines would otherwise
    // keep the loop going.
    if (running.empty()) break;
    const Running run = running.front();
    running.erase(running.begin());
    // Kept local so that a later failure cannot replace the first one reported.
    std::string problem;
    if (!Finish(run, lines, cache / names[run.line], &problem) && ok) {
      ok = false;
      if (error) *error = problem;
    }
  }
  if (!ok) return false;

  // One entry per input line, in the same order, repeats included.
  samples->assign(lines.size(), {});
  for (size_t i = 0; i < lines.size(); ++i) {
    const fs::path file = cache / names[i];
    bool read = false;
    const std::string bytes = ReadAll(file, &read);
    if (!read) return Fail(error, file.string() + ": cannot be read");
    std::string problem;
    // Files found in the cache earlier were only tested for existence, so their contents are
    // checked here.
    if (!Voice_ReadWave(bytes, &(*samples)[i], &problem))
      return Fail(error, file.string() + " (" + Describe(lines[i]) + "): " + problem);
    if ((*samples)[i].empty()) return Fail(error, file.string() + ": espeak-ng spoke nothing");
  }
  return true;
}
