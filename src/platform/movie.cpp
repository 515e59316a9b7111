// Clip decoding through FFmpeg: one demuxer feeds the video decoder from a queue of its
// packets and decodes the sound as it passes, so pictures and sound may be read at
// their own pace.
#include "platform/platform.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <cerrno>
#include <cstring>
#include <deque>
#include <vector>

namespace sys {

// Plays a clip by pull: the caller asks for the picture due at a time and for a number of sound
// frames, and either request reads packets from the one demuxer as needed. Video packets met on
// the way wait in a queue until a picture is wanted, while sound is decoded and resampled at once
// into a sample buffer. Reading for one side therefore fills the store of the other. movie_open
// must come first and movie_close last; nothing here locks, so calls on one clip must not overlap.
struct MovieFile {
  AVFormatContext* format = nullptr;
  AVCodecContext* video = nullptr;
  AVCodecContext* audio = nullptr;
  int videoIndex = -1;
  int audioIndex = -1;
  AVRational videoBase{1, 1};
  std::deque<AVPacket*> videoPackets;
  AVPacket* packet = nullptr;
  AVFrame* decoded = nullptr;  // a picture not yet due, when `pending`
  bool pending = false;
  bool videoDrained = false;   // the decoder has given its last picture
  bool inputEnded = false;
  SwsContext* scaler = nullptr;
  std::vector<u8> rgb;  // the picture last written, 3 bytes a pixel
  i64 shownIndex = -1;
  SwrContext* resampler = nullptr;
  AVFrame* sound = nullptr;
  std::vector<i16> samples;  // decoded, not yet read
  size_t samplesRead = 0;
  int channels = 0;
  int rate = 0;
  bool audioDrained = false;
  MovieInfo info;
};

namespace {

std::string AvText(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

// The caller owns the context returned; null stands for a missing decoder as well as for one that
// would not open.
AVCodecContext* OpenDecoder(AVStream* stream) {
  const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
  if (!codec) return nullptr;
  AVCodecContext* context = avcodec_alloc_context3(codec);
  if (!context) return nullptr;
  if (avcodec_parameters_to_context(context, stream->codecpar) < 0 ||
      avcodec_open2(context, codec, nullptr) < 0) {
    avcodec_free_context(&context);
    return nullptr;
  }
  return context;
}

// Resampled sound of one decoded frame onto the end of the queue.
void QueueSound(MovieFile* m, const AVFrame* frame) {
  // This is an upper bound that counts sound still held in the resampler. The buffer grows by it
  // and is cut back below to what was really written; a null frame flushes that held sound.
  const int room = swr_get_out_samples(m->resampler, frame ? frame->nb_samples : 0);
  if (room <= 0) return;
  const size_t old = m->samples.size();
  m->samples.resize(old + static_cast<size_t>(room) * static_cast<size_t>(m->channels));
  u8* out[1] = {reinterpret_cast<u8*>(m->samples.data() + old)};
  const int got = swr_convert(m->resampler, out, room,
                              frame ? const_cast<const u8**>(frame->extended_data) : nullptr,
                              frame ? frame->nb_samples : 0);
  m->samples.resize(old + static_cast<size_t>(got > 0 ? got : 0) * static_cast<size_t>(m->channels));
}

// A null packet tells the decoder that no more input comes, which makes it give up its last
// frames.
void DecodeSound(MovieFile* m, const AVPacket* packet) {
  if (!m->audio || m->audioDrained) return;
  if (avcodec_send_packet(m->audio, packet) < 0 && packet) return;  // a bad packet is skipped
  for (;;) {
    int result = avcodec_receive_frame(m->audio, m->sound);
    // Reached only after the null packet. The tail of the resampler must be fetched before
    // audioDrained is set, since that flag stops all further decoding.
    if (result == AVERROR_EOF) {
      QueueSound(m, nullptr);
      m->audioDrained = true;
      return;
    }
    // Usually the decoder just wants another packet; a real error also ends this round only.
    if (result < 0) return;
    QueueSound(m, m->sound);
    av_frame_unref(m->sound);
  }
}

// Reads one packet: the video's are queued, the sound's decoded. False at the end.
bool ReadPacket(MovieFile* m) {
  if (m->inputEnded) return false;
  // Any read error counts as the end of the input, and the sound decoder is flushed here, once.
  if (av_read_frame(m->format, m->packet) < 0) {
    m->inputEnded = true;
    DecodeSound(m, nullptr);
    return false;
  }
  if (m->packet->stream_index == m->videoIndex) {
    // The queue needs a packet of its own, because m->packet is emptied below and used again for
    // the next read.
    if (AVPacket* copy = av_packet_clone(m->packet)) m->videoPackets.push_back(copy);
  } else if (m->packet->stream_index == m->audioIndex) {
    DecodeSound(m, m->packet);
  }
  av_packet_unref(m->packet);
  return true;
}

// The next picture into m->decoded; false when there is none left.
bool DecodePicture(MovieFile* m) {
  // Asks the decoder first and feeds it only when it wants input, as one packet may yield no
  // picture or several.
  for (;;) {
    if (m->videoDrained) return false;
    int result = avcodec_receive_frame(m->video, m->decoded);
    if (result == 0) return true;
    if (result == AVERROR_EOF) {
      m->videoDrained = true;
      return false;
    }
    if (result != AVERROR(EAGAIN)) return false;
    // Sound packets passed while looking for video are decoded into m->samples, so they are not
    // lost to movie_read_audio.
    while (m->videoPackets.empty() && ReadPacket(m)) {
    }
    if (m->videoPackets.empty()) {
      // With the input at its end, the null packet makes the decoder hand out the pictures it held
      // back, then report the end.
      avcodec_send_packet(m->video, nullptr);  // drain
      continue;
    }
    AVPacket* next = m->videoPackets.front();
    m->videoPackets.pop_front();
    avcodec_send_packet(m->video, next);  // a bad packet is skipped
    // The decoder keeps its own reference to the data, so the packet taken from the queue is freed
    // here whether or not it was accepted.
    av_packet_free(&next);
  }
}

// The index of the frame that starts at `ms` or just before it.
i64 FrameIndexAt(const MovieInfo& info, i64 ms) {
  // Multiplied before dividing, in 64 bits, to keep the fraction: at 30000/1001 frames a second,
  // 1000 ms gives 29, and at 25/1, 100 ms gives 2.
  return ms * info.rate_num / (1000 * static_cast<i64>(info.rate_den));
}

i64 IndexOfDecoded(const MovieFile* m) {
  i64 pts = m->decoded->best_effort_timestamp;
  if (pts == AV_NOPTS_VALUE) pts = m->decoded->pts;
  // With no time at all the picture is taken to follow the one last shown.
  if (pts == AV_NOPTS_VALUE) return m->shownIndex + 1;
  // Streams need not start at zero; without this the first picture would not get index 0.
  const i64 start = m->format->streams[m->videoIndex]->start_time;
  if (start != AV_NOPTS_VALUE) pts -= start;
  // Rounded to the nearest frame: containers store times in their own units.
  const AVRational perFrame{m->info.rate_den, m->info.rate_num};
  // At 30 frames a second in a container counting milliseconds, frame 1 is stored as 33, which is
  // 0.99 frames; cutting off would make it frame 0 again.
  return av_rescale_q_rnd(pts, m->videoBase, perFrame,
                          static_cast<AVRounding>(AV_ROUND_NEAR_INF | AV_ROUND_PASS_MINMAX));
}

// Position of the lowest set bit: 0xF800 gives 11. An empty mask gives 0 instead of looping
// forever.
int MaskShift(u32 mask) {
  int shift = 0;
  while (mask && !(mask & 1u)) {
    mask >>= 1;
    ++shift;
  }
  return shift;
}
// Length of the run of ones from the lowest set bit: 0xF800 gives 5, 0x07E0 gives 6.
int MaskBits(u32 mask) {
  mask >>= MaskShift(mask);
  int bits = 0;
  while (mask & 1u) {
    mask >>= 1;
    ++bits;
  }
  return bits;
}

bool ConvertDecoded(MovieFile* m) {
  const AVFrame* f = m->decoded;
  // The scaler is reused until the size or format of the decoded pictures changes. Output is
  // always the size found at opening, so a change within the stream cannot overrun m->rgb.
  m->scaler = sws_getCachedContext(m->scaler, f->width, f->height,
                                   static_cast<AVPixelFormat>(f->format), m->info.width,
                                   m->info.height, AV_PIX_FMT_RGB24, SWS_POINT, nullptr, nullptr,
                                   nullptr);
  if (!m->scaler) return false;
  u8* planes[4] = {m->rgb.data(), nullptr, nullptr, nullptr};
  int strides[4] = {m->info.width * 3, 0, 0, 0};
  return sws_scale(m->scaler, f->data, f->linesize, 0, f->height, planes, strides) > 0;
}

void WritePixels(const MovieFile* m, const Pixels& target, const PixelMasks& masks) {
  const int rs = MaskShift(masks.red), gs = MaskShift(masks.green), bs = MaskShift(masks.blue);
  const int rb = MaskBits(masks.red), gb = MaskBits(masks.green), bb = MaskBits(masks.blue);
  // The picture is cropped to the target from the top left, not scaled.
  const i32 width = target.width < m->info.width ? target.width : m->info.width;
  const i32 height = target.height < m->info.height ? target.height : m->info.height;
  for (i32 y = 0; y < height; ++y) {
    const u8* in = m->rgb.data() + static_cast<size_t>(y) * static_cast<size_t>(m->info.width) * 3;
    // The pitch counts bytes, not pixels, hence the step through a byte pointer.
    u16* out = reinterpret_cast<u16*>(reinterpret_cast<u8*>(target.data) +
                                      static_cast<std::ptrdiff_t>(y) * target.pitch);
    // Each colour keeps its top bits, so a mask may have at most 8 of them. With 5-6-5 masks, 200,
    // 100, 50 become 25, 25, 6 and pack to 0xCB26.
    for (i32 x = 0; x < width; ++x, in += 3)
      out[x] = static_cast<u16>(((in[0] >> (8 - rb)) << rs) | ((in[1] >> (8 - gb)) << gs) |
                                ((in[2] >> (8 - bb)) << bs));
  }
}

}  // namespace

MovieFile* movie_open(const std::string& game_path, int audio_rate, int audio_channels,
                      MovieInfo* info, MovieFailure* failure, std::string* error) {
  av_log_set_level(AV_LOG_QUIET);
  const std::string path = to_native_path(game_path);
  // Holds the reason that fail() reports; it is moved on before each stage, so a new step must sit
  // under the right one.
  MovieFailure why = MovieFailure::File;
  if (failure) *failure = MovieFailure::None;
  // movie_close copes with a half-built clip, so every early exit can go through here without its
  // own cleanup.
  auto fail = [&](MovieFile* m, const std::string& text) -> MovieFile* {
    if (error) *error = text;
    if (failure) *failure = why;
    movie_close(m);
    return nullptr;
  };
  auto* m = new MovieFile;
  int result = avformat_open_input(&m->format, path.c_str(), nullptr, nullptr);
  if (result < 0) {
    m->format = nullptr;
    return fail(m, result == AVERROR(ENOENT) ? error_text(ENOENT) : AvText(result));
  }
  result = avformat_find_stream_info(m->format, nullptr);
  if (result < 0) return fail(m, AvText(result));
  // Also covers a video stream for which no decoder opens.
  why = MovieFailure::NoVideo;
  m->videoIndex = av_find_best_stream(m->format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  if (m->videoIndex < 0) return fail(m, "no video stream");
  AVStream* vs = m->format->streams[m->videoIndex];
  m->video = OpenDecoder(vs);
  if (!m->video) return fail(m, "no decoder for the video stream");
  why = MovieFailure::Format;
  if (m->video->width < 1 || m->video->height < 1 || m->video->width > 8192 ||
      m->video->height > 8192)
    return fail(m, "the video has no usable size");
  m->videoBase = vs->time_base;
  // The average rate is preferred; the stream's base rate serves when the average is unknown.
  AVRational rate = vs->avg_frame_rate;
  if (rate.num <= 0 || rate.den <= 0) rate = vs->r_frame_rate;
  if (rate.num <= 0 || rate.den <= 0) return fail(m, "the video has no frame rate");
  m->info.width = m->video->width;
  m->info.height = m->video->height;
  m->info.rate_num = rate.num;
  m->info.rate_den = rate.den;
  // The frame count is taken from the stream, else worked out from the stream's duration, else
  // from that of the whole container.
  i64 frames = vs->nb_frames;
  if (frames <= 0 && vs->duration != AV_NOPTS_VALUE)
    frames = av_rescale_q(vs->duration, vs->time_base, AVRational{rate.den, rate.num});
  if (frames <= 0 && m->format->duration != AV_NOPTS_VALUE)
    frames = av_rescale_q(m->format->duration, AV_TIME_BASE_Q, AVRational{rate.den, rate.num});
  if (frames <= 0) return fail(m, "the video has no length");
  // 250 frames at 25/1 give 250 * 1000 / 25 = 10000 ms.
  m->info.duration_ms = static_cast<i32>(
      av_rescale(frames, 1000 * static_cast<i64>(rate.den), rate.num));

  m->audioIndex = av_find_best_stream(m->format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
  // Sound is optional: from here to has_audio a failure leaves the clip silent but does not fail
  // the opening.
  if (m->audioIndex >= 0 && audio_rate > 0 && audio_channels > 0) {
    m->audio = OpenDecoder(m->format->streams[m->audioIndex]);
    if (m->audio) {
      AVChannelLayout out{};
      av_channel_layout_default(&out, audio_channels);
      if (swr_alloc_set_opts2(&m->resampler, &out, AV_SAMPLE_FMT_S16, audio_rate,
                              &m->audio->ch_layout, m->audio->sample_fmt, m->audio->sample_rate,
                              0, nullptr) < 0 ||
          swr_init(m->resampler) < 0) {
        // Both go together, since a null m->audio is what the other functions take as "no sound".
        swr_free(&m->resampler);
        avcodec_free_context(&m->audio);
      }
      av_channel_layout_uninit(&out);
    }
  }
  m->info.has_audio = m->audio != nullptr;
  m->channels = audio_channels;
  m->rate = audio_rate;
  m->packet = av_packet_alloc();
  m->decoded = av_frame_alloc();
  m->sound = av_frame_alloc();
  why = MovieFailure::Memory;
  if (!m->packet || !m->decoded || !m->sound) return fail(m, "out of memory");
  m->rgb.assign(static_cast<size_t>(m->info.width) * static_cast<size_t>(m->info.height) * 3, 0);
  if (info) *info = m->info;
  return m;
}

// Moves forward only. At 25 frames a second with picture 0 shown, 100 ms makes 2 due: pictures 1
// and 2 are converted and only 2 is written. At 110 ms picture 3 is decoded but stays pending, and
// the answer is Same.
MovieFrame movie_frame_at(MovieFile* m, i32 ms, const Pixels& target, const PixelMasks& masks) {
  if (!m) return MovieFrame::Failed;
  if (ms >= m->info.duration_ms) return MovieFrame::End;
  const i64 due = FrameIndexAt(m->info, ms < 0 ? 0 : ms);
  bool fresh = false;
  for (;;) {
    if (!m->pending) {
      // The pictures may run out before the duration does; the last one then stays up as Same.
      if (!DecodePicture(m)) break;
      m->pending = true;
    }
    const i64 index = IndexOfDecoded(m);
    if (index > due && m->shownIndex >= 0) break;  // not due yet; the first frame shows at once
    if (index <= m->shownIndex) {  // a picture out of order is dropped
      av_frame_unref(m->decoded);
      m->pending = false;
      continue;
    }
    if (!ConvertDecoded(m)) return MovieFrame::Failed;
    m->shownIndex = index;
    av_frame_unref(m->decoded);
    m->pending = false;
    fresh = true;
    if (index >= due) break;
  }
  // Nothing is written to the target for Same, so the caller must still have the earlier picture.
  if (!fresh) return m->shownIndex >= 0 ? MovieFrame::Same : MovieFrame::Failed;
  WritePixels(m, target, masks);
  return MovieFrame::Shown;
}

// Counts frames, one sample for each channel, and returns fewer than asked for when the sound runs
// out; 0 also when there is none.
int movie_read_audio(MovieFile* m, i16* samples, int frames) {
  if (!m || !m->audio || frames <= 0) return 0;
  const size_t wanted = static_cast<size_t>(frames) * static_cast<size_t>(m->channels);
  while (m->samples.size() - m->samplesRead < wanted && !m->audioDrained) {
    // The read that meets the end has already flushed the sound decoder, so the last samples are
    // counted below.
    if (!ReadPacket(m) && m->inputEnded) break;
  }
  size_t have = m->samples.size() - m->samplesRead;
  if (have > wanted) have = wanted;
  // Only whole frames are handed out, or the channels would swap places in the next read.
  have -= have % static_cast<size_t>(m->channels);
  std::memcpy(samples, m->samples.data() + m->samplesRead, have * sizeof(i16));
  m->samplesRead += have;
  // Drop what was read once it is most of the queue, so the queue does not grow.
  if (m->samplesRead > 65536 && m->samplesRead * 2 > m->samples.size()) {
    // Erasing moves all that is left, so it waits until enough is read: with 70000 of 100000
    // values read, 30000 are moved.
    m->samples.erase(m->samples.begin(), m->samples.begin() + static_cast<std::ptrdiff_t>(m->samplesRead));
    m->samplesRead = 0;
  }
  return static_cast<int>(have / static_cast<size_t>(m->channels));
}

void movie_close(MovieFile* m) {
  if (!m) return;
  // Packets still queued belong to the clip and are not freed by the deque.
  for (AVPacket*& p : m->videoPackets) av_packet_free(&p);
  av_packet_free(&m->packet);
  av_frame_free(&m->decoded);
  av_frame_free(&m->sound);
  sws_freeContext(m->scaler);
  swr_free(&m->resampler);
  avcodec_free_context(&m->video);
  avcodec_free_context(&m->audio);
  if (m->format) avformat_close_input(&m->format);
  delete m;
}

}  // namespace sys
