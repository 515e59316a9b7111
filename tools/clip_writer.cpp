// Writes AVI clips through FFmpeg's own libraries: the installation builder runs on the
// build machine, so it links them directly.
#include "tools/clip_writer.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/error.h>
}

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <system_error>

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// Raised whenever a title card is drawn or sounds differently, so cached clips are made anew.
constexpr int kTitleCardVersion = 1;

// Returns false in every case, so a caller can store the text and leave in one return statement; a
// null `error` just drops the text.
bool Fail(std::string* error, const std::string& text) {
  if (error) *error = text;
  return false;
}

std::string AvText(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

// Frees what the writer made, whatever step it stopped at.
struct Writer {
  // Owns both streams below, which are freed with it and are only borrowed here.
  AVFormatContext* format = nullptr;
  AVCodecContext* video = nullptr;
  AVCodecContext* audio = nullptr;
  AVStream* videoStream = nullptr;
  AVStream* audioStream = nullptr;
  // One frame and one packet serve both encoders in turn, so each use must finish before the next
  // one starts.
  AVFrame* frame = nullptr;
  AVPacket* packet = nullptr;
  // Set once avio_open has succeeded; it tells the destructor that `pb` has to be closed.
  bool fileOpen = false;

  ~Writer() {
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&video);
    avcodec_free_context(&audio);
    // The output is closed while `format` still exists, because `pb` is a field of it and
    // avformat_free_context does not close it.
    if (format) {
      if (fileOpen) avio_closep(&format->pb);
      avformat_free_context(format);
    }
  }

  // Hands the encoder's packets to the file; a null frame drains it.
  int Drain(AVCodecContext* codec, AVStream* stream, const AVFrame* in) {
    int result = avcodec_send_frame(codec, in);
    if (result < 0) return result;
    // One frame may yield no packet or several, so packets are taken until the encoder wants more
    // input (EAGAIN) or, after a null frame, has nothing left (EOF). Both count as success.
    for (;;) {
      result = avcodec_receive_packet(codec, packet);
      if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return 0;
      if (result < 0) return result;
      // The encoder stamps packets in its own time base, while the muxer may have chosen another
      // for the stream when the header was written.
      av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
      packet->stream_index = stream->index;
      // Takes over the packet's data and leaves the packet blank, ready for the next receive. It
      // also orders video and audio packets by time.
      result = av_interleaved_write_frame(format, packet);
      if (result < 0) return result;
    }
  }
};

// Opens an encoder and adds a matching stream to `format`. `setUp` runs between allocation and
// opening, the only moment when size, rate and format can be chosen. The caller owns the returned
// context; null means failure, with the text in `error`.
AVCodecContext* OpenEncoder(AVFormatContext* format, AVCodecID id,
                            const std::function<void(AVCodecContext*)>& setUp, AVStream** stream,
                            std::string* error) {
  const AVCodec* codec = avcodec_find_encoder(id);
  // Fail yields a bool, so the comma operator discards it and returns a null pointer instead.
  if (!codec) return Fail(error, std::string("no encoder ") + avcodec_get_name(id)), nullptr;
  AVCodecContext* context = avcodec_alloc_context3(codec);
  if (!context) return Fail(error, "out of memory"), nullptr;
  setUp(context);
  // Must be set before opening: some containers want the codec's header data once in the file
  // header and not in the packets.
  if (format->oformat->flags & AVFMT_GLOBALHEADER) context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  int result = avcodec_open2(context, codec, nullptr);
  if (result >= 0) {
    *stream = avformat_new_stream(format, nullptr);
    if (!*stream) result = AVERROR(ENOMEM);
  }
  if (result >= 0) {
    (*stream)->time_base = context->time_base;
    // Copied after opening, because the encoder only then has its final parameters and extra data
    // for the file header.
    result = avcodec_parameters_from_context((*stream)->codecpar, context);
  }
  if (result < 0) {
    // Only the context is freed here; a stream already added stays with `format` and goes when
    // that is freed.
    avcodec_free_context(&context);
    Fail(error, std::string(avcodec_get_name(id)) + ": " + AvText(result));
    return nullptr;
  }
  return context;
}

// 5 × 7 capitals, digits and the few marks the clip names use; a row is 5 bits, the
// leftmost pixel the highest.
struct Glyph {
  char c;
  std::uint8_t rows[7];
};
const Glyph kGlyphs[] = {
    {'A', {14, 17, 17, 31, 17, 17, 17}}, {'B', {30, 17, 17, 30, 17, 17, 30}},
    {'C', {14, 17, 16, 16, 16, 17, 14}}, {'D', {30, 17, 17, 17, 17, 17, 30}},
    {'E', {31, 16, 16, 30, 16, 16, 31}}, {'F', {31, 16, 16, 30, 16, 16, 16}},
    {'G', {14, 17, 16, 23, 17, 17, 15}}, {'H', {17, 17, 17, 31, 17, 17, 17}},
    {'I', {14, 4, 4, 4, 4, 4, 14}},      {'J', {7, 2, 2, 2, 2, 18, 12}},
    {'K', {17, 18, 20, 24, 20, 18, 17}}, {'L', {16, 16, 16, 16, 16, 16, 31}},
    {'M', {17, 27, 21, 21, 17, 17, 17}}, {'N', {17, 17, 25, 21, 19, 17, 17}},
    {'O', {14, 17, 17, 17, 17, 17, 14}}, {'P', {30, 17, 17, 30, 16, 16, 16}},
    {'Q', {14, 17, 17, 17, 21, 18, 13}}, {'R', {30, 17, 17, 30, 20, 18, 17}},
    {'S', {15, 16, 16, 14, 1, 1, 30}},   {'T', {31, 4, 4, 4, 4, 4, 4}},
    {'U', {17, 17, 17, 17, 17, 17, 14}}, {'V', {17, 17, 17, 17, 17, 10, 4}},
    {'W', {17, 17, 17, 21, 21, 21, 10}}, {'X', {17, 17, 10, 4, 10, 17, 17}},
    {'Y', {17, 17, 10, 4, 4, 4, 4}},     {'Z', {31, 1, 2, 4, 8, 16, 31}},
    {'0', {14, 17, 19, 21, 25, 17, 14}}, {'1', {4, 12, 4, 4, 4, 4, 14}},
    {'2', {14, 17, 1, 2, 4, 8, 31}},     {'3', {31, 2, 4, 2, 1, 17, 14}},
    {'4', {2, 6, 10, 18, 31, 2, 2}},     {'5', {31, 16, 30, 1, 1, 17, 14}},
    {'6', {6, 8, 16, 30, 17, 17, 14}},   {'7', {31, 1, 2, 4, 8, 8, 8}},
    {'8', {14, 17, 17, 14, 17, 17, 14}}, {'9', {14, 17, 17, 15, 1, 2, 12}},
    {'-', {0, 0, 0, 31, 0, 0, 0}},       {'_', {0, 0, 0, 0, 0, 0, 31}},
    {'.', {0, 0, 0, 0, 0, 12, 12}},
};

// Lower case is folded to capitals first, since the table holds no small letters.
const Glyph* FindGlyph(char c) {
  if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  for (const Glyph& g : kGlyphs)
    if (g.c == c) return &g;
  return nullptr;  // drawn as a blank
}

// The title centred, each font pixel a square of `scale` pixels.
void DrawTitle(const std::string& title, int width, int height, std::uint32_t ink,
               std::vector<std::uint32_t>* pixels) {
  const int chars = static_cast<int>(title.size());
  if (chars == 0) return;
  // A character takes 6 columns, 5 of glyph and 1 of gap, and 16 pixels are kept as margin. Ten
  // characters on a width of 320 give 304 / 60 = 5, capped to 4; twenty give 304 / 120 = 2.
  int scale = (width - 16) / (chars * 6);
  if (scale > 4) scale = 4;
  if (scale < 1) scale = 1;
  // The last character needs no gap, hence the minus 1: ten characters at scale 4 are 59 * 4 = 236
  // pixels wide, so `left` is 42 on a width of 320.
  const int textWidth = (chars * 6 - 1) * scale;
  const int left = (width - textWidth) / 2;
  const int top = (height - 7 * scale) / 2;
  for (int i = 0; i < chars; ++i) {
    const Glyph* g = FindGlyph(title[static_cast<size_t>(i)]);
    // A character without a glyph still uses up its 6 columns, so the text around it stays in
    // place.
    if (!g) continue;
    for (int row = 0; row < 7; ++row)
      for (int col = 0; col < 5; ++col) {
        // Column 0 tests bit 16 and column 4 tests bit 1, so a row value of 14 (8 + 4 + 2) inks
        // columns 1 to 3.
        if (!(g->rows[row] & (16 >> col))) continue;
        for (int dy = 0; dy < scale; ++dy)
          for (int dx = 0; dx < scale; ++dx) {
            const int x = left + (i * 6 + col) * scale + dx;
            const int y = top + row * scale + dy;
            // A title too long even at scale 1 starts left of the picture: 60 characters on a
            // width of 320 are 359 pixels, so `left` is -19. This test cuts off both ends instead
            // of writing outside the buffer.
            if (x >= 0 && x < width && y >= 0 && y < height)
              (*pixels)[static_cast<size_t>(y) * static_cast<size_t>(width) +
                        static_cast<size_t>(x)] = ink;
          }
      }
  }
}

std::string ReadText(const fs::path& path, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return Fail(error, path.string() + ": cannot be read"), std::string();
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

}  // namespace

// Checks the spec, opens the encoders, writes the header, then encodes picture by picture with the
// matching sound after each, and finally drains both encoders and writes the trailer. The streams
// have to exist before the header, and the trailer must come last.
bool Clip_Write(const std::string& path, const ClipSpec& spec, std::string* error) {
  if (spec.width < 2 || spec.height < 2 || spec.width > 4096 || spec.height > 4096)
    return Fail(error, path + ": a clip is 2 to 4096 pixels a side");
  if (spec.framesPerSecond < 1 || spec.framesPerSecond > 120 || spec.frameCount < 1)
    return Fail(error, path + ": needs 1 to 120 frames a second and at least one frame");
  // A sample rate of 0 means a silent clip, and `channels` is then not looked at.
  if (spec.sampleRate != 0 &&
      (spec.sampleRate < 8000 || spec.sampleRate > 96000 || spec.channels < 1 || spec.channels > 2))
    return Fail(error, path + ": sound is 8000 to 96000 samples a second, 1 or 2 channels");
  if (!spec.drawFrame) return Fail(error, path + ": nothing draws the frames");

  // This level applies to FFmpeg in the whole process, not just to this clip.
  av_log_set_level(AV_LOG_ERROR);
  // Its destructor cleans up on every return below, and on success it is also what closes the
  // file.
  Writer w;
  // The format is named outright and not left to the file name, because cached clips are first
  // written under a name ending in .part.
  int result = avformat_alloc_output_context2(&w.format, nullptr, "avi", path.c_str());
  if (result < 0 || !w.format) return Fail(error, path + ": " + AvText(result));

  w.video = OpenEncoder(
      w.format, AV_CODEC_ID_FFV1,
      [&](AVCodecContext* c) {
        c->width = spec.width;
        c->height = spec.height;
        // This is 0x00RRGGBB in native 32-bit words, the layout `drawFrame` fills, so rows can be
        // copied without conversion.
        c->pix_fmt = AV_PIX_FMT_0RGB32;
        // One tick is one picture, which lets the frame index serve as the timestamp.
        c->time_base = AVRational{1, spec.framesPerSecond};
        c->framerate = AVRational{spec.framesPerSecond, 1};
        // Every picture is a key frame, so none depends on an earlier one.
        c->gop_size = 1;
      },
      &w.videoStream, error);
  if (!w.video) return Fail(error, path + ": " + *error);

  const bool sound = spec.sampleRate != 0;
  if (sound) {
    w.audio = OpenEncoder(
        w.format, AV_CODEC_ID_PCM_S16LE,
        [&](AVCodecContext* c) {
          c->sample_fmt = AV_SAMPLE_FMT_S16;
          c->sample_rate = spec.sampleRate;
          av_channel_layout_default(&c->ch_layout, spec.channels);
          // One tick is one sample frame, so the running sample count serves as the timestamp.
          c->time_base = AVRational{1, spec.sampleRate};
        },
        &w.audioStream, error);
    if (!w.audio) return Fail(error, path + ": " + *error);
  }

  w.frame = av_frame_alloc();
  w.packet = av_packet_alloc();
  if (!w.frame || !w.packet) return Fail(error, path + ": out of memory");
  result = avio_open(&w.format->pb, path.c_str(), AVIO_FLAG_WRITE);
  if (result < 0) return Fail(error, path + ": " + AvText(result));
  w.fileOpen = true;
  result = avformat_write_header(w.format, nullptr);
  if (result < 0) return Fail(error, path + ": " + AvText(result));

  std::vector<std::uint32_t> pixels;
  std::vector<std::int16_t> samples;
  // Multiplied in 64 bits before dividing, so long clips do not overflow and the rounding happens
  // once: 45 pictures at 15 a second and 22050 Hz make 66150 sample frames.
  const std::int64_t totalSamples =
      sound ? static_cast<std::int64_t>(spec.frameCount) * spec.sampleRate / spec.framesPerSecond
            : 0;
  std::int64_t samplesDone = 0;
  for (int i = 0; i < spec.frameCount && result >= 0; ++i) {
    // The buffer is sized and blackened for each picture, so `drawFrame` never sees the one
    // before.
    pixels.assign(static_cast<size_t>(spec.width) * static_cast<size_t>(spec.height), 0);
    spec.drawFrame(i, &pixels);
    // Lets go of the previous buffer and resets all fields, so format and size must be set again
    // before a new buffer is requested. The encoder may still hold its own reference to the old
    // data.
    av_frame_unref(w.frame);
    w.frame->format = AV_PIX_FMT_0RGB32;
    w.frame->width = spec.width;
    w.frame->height = spec.height;
    result = av_frame_get_buffer(w.frame, 0);
    if (result < 0) break;
    // Copied row by row because FFmpeg may pad rows for alignment, making linesize larger than
    // width * 4.
    for (int y = 0; y < spec.height; ++y)
      std::memcpy(w.frame->data[0] + static_cast<std::ptrdiff_t>(y) * w.frame->linesize[0],
                  pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(spec.width),
                  static_cast<size_t>(spec.width) * 4);
    w.frame->pts = i;
    result = w.Drain(w.video, w.videoStream, w.frame);
    // On an error, `continue` leads to the loop condition, which ends the loop; the message is
    // made after it.
    if (result < 0 || !sound) continue;

    // The sound up to the end of this picture, in one frame of samples.
    const std::int64_t until =
        static_cast<std::int64_t>(i + 1) * spec.sampleRate / spec.framesPerSecond;
    // Taking the difference of running totals keeps rounding from building up. At 24 pictures a
    // second and 22050 Hz the counts run 918, 919, 919, 919, which is exactly 3675 after four
    // pictures.
    const int count = static_cast<int>((until < totalSamples ? until : totalSamples) - samplesDone);
    if (count <= 0) continue;
    // Zeros are silence, which is what the stream carries when `makeSound` is not set.
    samples.assign(static_cast<size_t>(count) * static_cast<size_t>(spec.channels), 0);
    if (spec.makeSound) spec.makeSound(samplesDone, count, &samples);
    av_frame_unref(w.frame);
    w.frame->format = AV_SAMPLE_FMT_S16;
    w.frame->sample_rate = spec.sampleRate;
    // Sample count, format and channel layout must all be set before av_frame_get_buffer, which
    // works out the buffer size from them.
    w.frame->nb_samples = count;
    result = av_channel_layout_copy(&w.frame->ch_layout, &w.audio->ch_layout);
    if (result >= 0) result = av_frame_get_buffer(w.frame, 0);
    if (result < 0) break;
    std::memcpy(w.frame->data[0], samples.data(), samples.size() * sizeof(std::int16_t));
    // Stamped with the count before this block is added, so the timestamp is that of its first
    // sample.
    w.frame->pts = samplesDone;
    samplesDone += count;
    result = w.Drain(w.audio, w.audioStream, w.frame);
  }
  // A null frame makes the encoder give up what it still holds; this has to happen before the
  // trailer closes the stream data.
  if (result >= 0) result = w.Drain(w.video, w.videoStream, nullptr);
  if (result >= 0 && sound) result = w.Drain(w.audio, w.audioStream, nullptr);
  if (result >= 0) result = av_write_trailer(w.format);
  if (result < 0) return Fail(error, path + ": " + AvText(result));
  return true;
}

ClipSpec Clip_TitleCardSpec(const TitleCard& card) {
  ClipSpec spec;
  spec.width = card.width;
  spec.height = card.height;
  spec.framesPerSecond = card.framesPerSecond;
  spec.frameCount = card.framesPerSecond * card.seconds;
  spec.sampleRate = 22050;
  spec.channels = 2;
  const int frames = spec.frameCount;
  // The card is captured by value, since the returned spec outlives the argument.
  spec.drawFrame = [card, frames](int frame, std::vector<std::uint32_t>* pixels) {
    std::fill(pixels->begin(), pixels->end(), card.background);
    DrawTitle(card.title, card.width, card.height, card.ink, pixels);
    // The bar: how far the clip has run.
    const int barTop = card.height - card.height / 16;
    // Counting from frame + 1 makes the bar visible at once and full at the end: with width 320
    // and 45 frames it is 7 pixels wide on the first frame and 320 on the last.
    const int barRight = card.width * (frame + 1) / frames;
    for (int y = barTop; y < card.height; ++y)
      for (int x = 0; x < barRight; ++x)
        (*pixels)[static_cast<size_t>(y) * static_cast<size_t>(card.width) +
                  static_cast<size_t>(x)] = card.ink;
  };
  spec.makeSound = [card](std::int64_t first, int count, std::vector<std::int16_t>* samples) {
    // The phase advance per sample; its 22050 must match the `sampleRate` set above, or the pitch
    // shifts.
    const double step = 2.0 * 3.14159265358979323846 * card.toneHz / 22050.0;
    for (int i = 0; i < count; ++i) {
      // The phase comes from the sample's position in the whole clip, so the tone runs on without
      // a click where one block meets the next.
      const auto value = static_cast<std::int16_t>(std::lround(6000.0 * std::sin(step * static_cast<double>(first + i))));
      (*samples)[static_cast<size_t>(i) * 2] = value;
      (*samples)[static_cast<size_t>(i) * 2 + 1] = value;
    }
  };
  return spec;
}

// Works through the list in order and stops at the first failure, leaving clips already written in
// place. It creates only the cache folder, so the Videos folder must already exist.
bool Clip_WriteInstallationClips(const std::string& dataDir, const std::string& gameDir,
                                 const std::string& cacheDir, std::string* error) {
  const fs::path description = fs::path(dataDir) / "videos" / "clips.json";
  std::error_code ec;
  if (!fs::exists(description, ec)) return true;
  const std::string text = ReadText(description, error);
  if (text.empty()) return false;
  // Parsing without exceptions turns malformed text into a discarded value, which then fails the
  // object test below.
  Json root = Json::parse(text, nullptr, false);
  const std::string where = description.string() + ": ";
  if (!root.is_object() || !root.contains("clips") || !root["clips"].is_array())
    return Fail(error, where + "needs an object with a \"clips\" list");

  for (const Json& entry : root["clips"]) {
    if (!entry.is_object() || !entry.contains("file") || !entry["file"].is_string())
      return Fail(error, where + "each clip needs a \"file\" name");
    TitleCard card;
    const std::string file = entry["file"].get<std::string>();
    // Separators are refused so that the name stays a single path component, both under Videos and
    // in the cache name.
    if (file.empty() || file.find('/') != std::string::npos || file.find('\\') != std::string::npos)
      return Fail(error, where + "\"" + file + "\" is no plain file name");
    // Only the last extension is dropped: "a.b.avi" gives "a.b", and a name without a dot is kept
    // whole.
    card.title = file.substr(0, file.rfind('.'));
    // A missing key is fine and leaves the default; a value that is no integer or lies out of
    // range gives false and leaves `value` unchanged.
    auto number = [&](const char* key, int* value, int low, int high) {
      if (!entry.contains(key)) return true;
      if (!entry[key].is_number_integer()) return false;
      const auto v = entry[key].get<long long>();
      if (v < low || v > high) return false;
      *value = static_cast<int>(v);
      return true;
    };
    int background = static_cast<int>(card.background);
    if (!number("width", &card.width, 2, 4096) || !number("height", &card.height, 2, 4096) ||
        !number("seconds", &card.seconds, 1, 60) || !number("tone", &card.toneHz, 20, 10000) ||
        !number("background", &background, 0, 0xFFFFFF))
      return Fail(error, where + file + ": a size, length, tone or colour out of range");
    card.background = static_cast<std::uint32_t>(background);

    const fs::path target = fs::path(gameDir) / "Videos" / file;
    if (cacheDir.empty()) {
      if (!Clip_Write(target.string(), Clip_TitleCardSpec(card), error)) return false;
      continue;
    }
    // The cache name says everything the clip is made of, the writer's drawing included.
    std::ostringstream key;
    // With the defaults, intro.avi becomes v1-intro-320x240-3s-440hz-203040.avi. Frame rate and
    // ink are left out because the description cannot set them, so changing their defaults calls
    // for a higher kTitleCardVersion. std::hex stays in force once given, so the colour comes
    // last.
    key << "v" << kTitleCardVersion << '-' << card.title << '-' << card.width << 'x' << card.height << '-' << card.seconds << "s-"
        << card.toneHz << "hz-" << std::hex << card.background << ".avi";
    const fs::path cached = fs::path(cacheDir) / key.str();
    if (!fs::exists(cached, ec)) {
      fs::create_directories(cacheDir, ec);
      // Written aside and renamed: tests build installations side by side.
      fs::path part = cached;
      // The random number gives each process its own part file, and keeping it in the cache folder
      // lets the rename stay within one file system.
      part += "." + std::to_string(std::random_device{}()) + ".part";
      if (!Clip_Write(part.string(), Clip_TitleCardSpec(card), error)) return false;
      fs::rename(part, cached, ec);
      if (ec) return Fail(error, cached.string() + ": " + ec.message());
    }
    // Runs on a cache hit as well, so the installation's copy is refreshed on every call.
    fs::copy_file(cached, target, fs::copy_options::overwrite_existing, ec);
    if (ec) return Fail(error, target.string() + ": " + ec.message());
  }
  return true;
}
