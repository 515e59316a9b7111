// Movie playback: the platform layer decodes the clip, the frame due is written into the
// movie surface and copied centred onto the primary each idle step, and the clip's clock
// is the program's (virtual when headless, so a run repeats exactly).
#include "sound/movie.h"

#include "front/front.h"

#include <cstdio>
#include <cstring>

const char* g_movieClips[kMovieClipCount] = {};
MovieState g_movie;

namespace {

// The fatal texts of opening a clip.
constexpr u32 kPlayerText = 30249;      // the decoder's state cannot be made
constexpr u32 kNoDisplayText = 30251;   // no primary surface to play onto
constexpr u32 kOpenText = 30253;        // the file is missing or no movie ("%s": its name)
constexpr u32 kNoVideoText = 30254;     // no picture stream that can be decoded
constexpr u32 kFormatText = 30255;      // a picture size or format that cannot be shown
constexpr u32 kFirstFrameText = 30256;  // the first picture does not decode

constexpr u32 kMovieScreenMode = 26;
constexpr i32 kBlitCallerLine = 398;
// Sound queued ahead of the picture: a quarter of a second, read in pieces of 1024 frames.
constexpr int kSoundLead = kMovieSampleRate / 4;
constexpr int kSoundPiece = 1024;
constexpr int kSoundPiecesPerStep = 16;

const char* const kClipNames[kMovieClipCount] = {
    "OrloLogo.avi",           "Amer-attack.avi",        "Germ-attack.avi",
    "meeting-engagement.avi", "battle-continues.avi",   "night-turn.avi",
    "Amer-victory_total.avi", "Amer-victory_major.avi", "Amer-victory_major.avi",
    "Amer-draw.avi",          "Amer-defeat.avi",        "Germ-victory_total.avi",
    "Germ-victory_major.avi", "Germ-victory_major.avi", "Germ-draw.avi",
    "Germ-defeat.avi",
};

void ClearState() {
  g_movie.playing = 0;
  g_movie.running = 0;
  g_movie.skipRequest = 0;
  g_movie.file = nullptr;
  g_movie.info = sys::MovieInfo{};
  g_movie.source = g_movie.dest = sys::Rect{};
  g_movie.playedMs = g_movie.runStartMs = 0;
  g_movie.audio = nullptr;
  g_movie.pendingSound.clear();
  g_movie.soundTaken = 0;
}

// Frees what an unfinished open made, then ends the program on the text.
void FailOpen(u32 textId, const char* fileName) {
  if (g_movie.surface.surface) dd_ReleaseSurface(&g_movie.surface);
  sys::movie_close(g_movie.file);
  ClearState();
  if (fileName) {
    Res_FormatText(g_errorText, sizeof g_errorText, Res_GetString(textId), "%s", fileName);
    Err_Fatal(g_errorText);
  } else {
    Err_Fatal(Res_GetString(textId));
  }
}

// The next frame into the movie surface.
sys::MovieFrame DecodeFrame(u32 ms) {
  if (!dd_LockSurface(&g_movie.surface)) return sys::MovieFrame::Failed;
  const sys::Pixels target{g_movie.surface.pixels, g_movie.surface.pitch,
                           static_cast<i32>(g_movie.surface.width),
                           static_cast<i32>(g_movie.surface.height)};
  const sys::MovieFrame result =
      sys::movie_frame_at(g_movie.file, static_cast<i32>(ms), target, sys::display_masks());
  dd_UnlockSurface(&g_movie.surface);
  return result;
}

// Sound that the clip's time has passed unheard (no stream, or a stop that dropped what
// was queued) is read and dropped: the sound keeps to the picture and none piles up.
void SkipSoundTo(u32 ms) {
  const i64 due = static_cast<i64>(ms) * kMovieSampleRate / 1000;
  std::vector<i16> scrap(static_cast<size_t>(kSoundPiece) * kMovieChannels);
  while (g_movie.soundTaken < due) {
    const i64 left = due - g_movie.soundTaken;
    const int want = left < kSoundPiece ? static_cast<int>(left) : kSoundPiece;
    const int got = sys::movie_read_audio(g_movie.file, scrap.data(), want);
    if (got == 0) return;
    g_movie.soundTaken += got;
  }
}

// Keeps a quarter of a second of the clip's sound queued on the stream.
void FeedSound() {
  SkipSoundTo(Movie_ClipTime());
  if (!g_movie.audio) return;
  std::vector<i16>& pending = g_movie.pendingSound;
  for (int piece = 0; piece < kSoundPiecesPerStep; ++piece) {
    if (sys::audio_stream_queued_frames(g_movie.audio) >= kSoundLead) return;
    if (pending.empty()) {
      pending.resize(static_cast<size_t>(kSoundPiece) * kMovieChannels);
      const int got = sys::movie_read_audio(g_movie.file, pending.data(), kSoundPiece);
      pending.resize(static_cast<size_t>(got) * kMovieChannels);
      if (got == 0) return;
      g_movie.soundTaken += got;
    }
    const int frames = static_cast<int>(pending.size() / kMovieChannels);
    if (!sys::audio_stream_write(g_movie.audio, pending.data(), frames)) return;
    pending.clear();
  }
}

// The part of the centred frame that lies on the screen: a clip larger than the screen
// shows its middle.
bool VisibleCopy(sys::Rect* from, sys::Rect* to) {
  i32 width = 0, height = 0;
  if (!dd_GetSurfaceSize(&g_primarySurface, &width, &height)) return false;
  *from = g_movie.source;
  *to = g_movie.dest;
  if (to->left < 0) {
    from->left -= to->left;
    to->left = 0;
  }
  if (to->top < 0) {
    from->top -= to->top;
    to->top = 0;
  }
  if (to->right > width) {
    from->right -= to->right - width;
    to->right = width;
  }
  if (to->bottom > height) {
    from->bottom -= to->bottom - height;
    to->bottom = height;
  }
  return to->left < to->right && to->top < to->bottom;
}

void EndOfClip() {
  sys::trace("movie end");
  if (Screen_GetMode() == kMovieScreenMode) {
    Movie_Stop();
    Movie_Release();
    Movie_ClearSkip();
  } else {
    Screen_EnterFirstMode();
  }
}

}  // namespace

void Movie_InitClipNames() {
  for (i32 i = 0; i < kMovieClipCount; ++i) g_movieClips[i] = kClipNames[i];
}

void Movie_Init() {
  Movie_InitClipNames();
  ClearState();
}

void Movie_Shutdown() {
  if (g_movie.playing) Movie_Release();
}

bool Movie_ClipPath(i32 clip, char* path) {
  path[0] = '\0';
  if (clip < 0 || clip >= kMovieClipCount || !g_movieClips[clip]) return false;
  const char* folder = File_GetVolumePath(g_videosVolume ? *g_videosVolume : kNoVolume);
  const int n = std::snprintf(path, kFilePathSize, "%s\\%s", folder ? folder : "", g_movieClips[clip]);
  if (n < 0 || static_cast<u32>(n) >= kFilePathSize) {
    path[0] = '\0';
    return false;
  }
  return true;
}

void Movie_Play(i32 clip) {
  if (g_movie.playing) return;
  char path[kFilePathSize];
  char number[24];
  std::snprintf(number, sizeof number, "number %d", clip);  // no such clip
  const char* name =
      clip >= 0 && clip < kMovieClipCount && g_movieClips[clip] ? g_movieClips[clip] : number;
  if (!Movie_ClipPath(clip, path)) return FailOpen(kOpenText, name);
  if (!g_primarySurface.surface) return FailOpen(kNoDisplayText, nullptr);

  std::string error;
  sys::MovieFailure failure = sys::MovieFailure::None;
  g_movie.file = sys::movie_open(path, kMovieSampleRate, kMovieChannels, &g_movie.info,
                                 &failure, &error);
  if (!g_movie.file) {
    switch (failure) {
      case sys::MovieFailure::NoVideo: return FailOpen(kNoVideoText, nullptr);
      case sys::MovieFailure::Format: return FailOpen(kFormatText, nullptr);
      case sys::MovieFailure::Memory: return FailOpen(kPlayerText, nullptr);
      default: return FailOpen(kOpenText, name);
    }
  }
  if (!dd_CreateOffscreenSurface(&g_movie.surface, g_movie.info.width, g_movie.info.height))
    return FailOpen(kFormatText, nullptr);
  // The first picture is there before the clip runs.
  if (DecodeFrame(0) != sys::MovieFrame::Shown) return FailOpen(kFirstFrameText, nullptr);

  g_movie.source = sys::Rect{0, 0, g_movie.info.width, g_movie.info.height};
  g_movie.dest = g_movie.source;
  i32 width = 0, height = 0;
  dd_GetSurfaceSize(&g_primarySurface, &width, &height);
  const sys::Rect screen{0, 0, width, height};
  Geom_CenterRect(&g_movie.dest, &screen);
  g_movie.playing = 1;
  g_movie.skipRequest = 0;
  sys::trace("movie open clip=%d width=%d height=%d at=%d,%d,%d,%d", clip, g_movie.info.width,
             g_movie.info.height, g_movie.dest.left, g_movie.dest.top, g_movie.dest.right,
             g_movie.dest.bottom);
}

void Movie_Start() {
  if (!g_movie.playing || g_movie.running) return;
  g_movie.running = 1;
  g_movie.runStartMs = sys::millis();
  // Without audio output the clip plays silently.
  if (!g_movie.audio && g_movie.info.has_audio)
    g_movie.audio = sys::audio_stream_open(kMovieSampleRate, kMovieChannels);
}

void Movie_Stop() {
  if (!g_movie.playing) return;
  if (g_movie.running) g_movie.playedMs += sys::millis() - g_movie.runStartMs;
  g_movie.running = 0;
  sys::audio_stream_close(g_movie.audio);
  g_movie.audio = nullptr;
}

void Movie_Release() {
  if (!g_movie.playing) return;
  sys::audio_stream_close(g_movie.audio);
  sys::movie_close(g_movie.file);
  dd_ReleaseSurface(&g_movie.surface);
  ClearState();
  sys::trace("movie release");
}

u32 Movie_ClipTime() {
  return g_movie.playedMs + (g_movie.running ? sys::millis() - g_movie.runStartMs : 0);
}

bool Movie_Update() {
  if (!g_movie.playing) return true;
  // The wait for the next frame is the main loop's frame tick, never longer.
  const sys::MovieFrame frame =
      g_movie.skipRequest ? sys::MovieFrame::End : DecodeFrame(Movie_ClipTime());
  if (frame == sys::MovieFrame::End) {
    EndOfClip();
    return true;
  }
  if (frame == sys::MovieFrame::Failed) return false;
  sys::Rect from, to;
  if (VisibleCopy(&from, &to))
    dd_BlitSurface(&g_primarySurface, &to, &g_movie.surface, &from, 0, kBlitCallerLine);
  if (g_movie.running) FeedSound();
  return true;
}

bool Movie_IsPlaying() { return g_movie.playing != 0; }
bool Movie_IsRunning() { return g_movie.running != 0; }
void Movie_RequestSkip() { g_movie.skipRequest = 1; }
void Movie_ClearSkip() { g_movie.skipRequest = 0; }
bool Movie_SkipRequested() { return g_movie.skipRequest != 0; }

void Movie_CheckSkip() {
  if (!g_movie.skipRequest) return;
  if (Screen_GetMode() == kMovieScreenMode) {
    Movie_Stop();
    Movie_Release();
    Movie_ClearSkip();
  } else {
    Screen_EnterFirstMode();
  }
}
