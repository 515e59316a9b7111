// The sound listener (pan and volume from a map position) and the operations the main
// thread posts sounds with.
#include "sound/sound_local.h"

#include "battle/battle.h"
#include "front/front.h"
#include "gfx/gfx.h"
#include "net/net.h"
#include "sim/sim.h"
#include "view/view.h"

#include <cstdlib>
#include <mutex>

// Turns map positions into pan and volume and posts sound requests to the sound thread. Posting
// goes through PostRequest or PostPlain, which first copy the settings, map size and listener to
// where the sound thread reads them. That thread gets its listener through Snd_ListenerPanVolume,
// from a copy guarded by g_listenerMutex. Side cues sent over the net are forwarded before the
// check for local playing, so a host that cannot play still tells its clients.
SoundListener* g_soundListener = nullptr;

namespace {

// The listener as the sound thread's ambient sounds see it.
std::mutex g_listenerMutex;
SoundListener g_listenerCopy;

bool CanPlay() { return g_soundThread && g_soundThread->GetState() == 0; }

void PostRequest(u32 message, SoundRequest* request, sys::iptr lParam) {
  Snd_RefreshShared();
  // A request that was posted is no longer this side's to free; only a refused one is deleted
  // here.
  if (!g_soundThread->Post(message, reinterpret_cast<sys::uptr>(request), lParam)) delete request;
}

void PostPlain(u32 message, sys::iptr lParam) {
  Snd_RefreshShared();
  g_soundThread->Post(message, 0, lParam);
}

SoundRequest* PositionalRequest(u32 id, i32 bank, i32 x, i32 y, bool quieter) {
  i32 pan = 0, volume = 0;
  u32 frequency = 22050;
  // Without a listener the sound stays centred at volume 0, the loudest that ComputePanVolume
  // gives.
  if (g_soundListener) g_soundListener->ComputePanVolume(&pan, &volume, &frequency, x, y, quieter);
  return Snd_NewRequest(id, bank, 0, pan, volume);
}

// Steps 1 and 2 of a side cue: the host tells its clients; a private cue of another
// player stays unheard here. False when it is not to be played.
bool ForwardSideCue(u32 id, i8 player, i32 x, i32 y) {
  const bool local = g_gameState && player == static_cast<i8>(g_gameState->localPlayer);
  const bool isPrivate = Snd_IsPrivateCue(id);
  // A private cue of the local player is played here and not sent; one of another player is sent
  // and not played; a cue that is not private is both sent and played.
  if (net_IsHost() && !(local && isPrivate)) net_SendAudioCue(id, player, x, y);
  return !(isPrivate && !local);
}

}  // namespace

// ---------------------------------------------------------------------------
// Listener

SoundListener::SoundListener() = default;

SoundListener::SoundListener(const sys::Rect& view) { SetView(&view); }

void SoundListener::SetView(const sys::Rect* view) {
  // Without the map image there are no scales: positions are then unheard as positions.
  if (!view || !g_mapImagePort) {
    enabled = 0;
  } else {
    centreX = (view->left + view->right) / 2;
    centreY = (view->top + view->bottom) / 2;
    margin = sys::Rect{centreX - 200, centreY - 200, centreX + 200, centreY + 200};
    const sys::Rect& map = g_mapImagePort->portRect;
    scaleX = map.right - map.left - 200;
    scaleY = map.bottom - map.top - 200;
    // Both scales are divisors in ComputePanVolume, so a map 200 or less across in either
    // direction turns the listener off.
    enabled = scaleX > 0 && scaleY > 0 ? 1 : 0;
  }
  // Only the listener in use may overwrite the copy, and under the lock, since the sound thread
  // may be reading it.
  if (this == g_soundListener) {
    std::lock_guard<std::mutex> lock(g_listenerMutex);
    g_listenerCopy = *this;
  }
}

void SoundListener::ComputePanVolume(i32* pan, i32* volume, u32* frequency, i32 x, i32 y,
                                     bool quieter) const {
  *pan = 0;
  *volume = 0;
  *frequency = 22050;
  // A -1 in either coordinate stands for no position and leaves the sound centred at volume 0.
  if (!enabled || x == -1 || y == -1) return;
  const i64 dx = static_cast<i64>(x) - centreX;
  const i64 adx = dx < 0 ? -dx : dx;
  if (adx > 100) {
    // The first 100 units to each side stay centred. With scaleX 1800, a sound 280 to the right
    // gives 180 * 10000 / 1800 = 1000, and one as far to the left -1000.
    const i64 p = (adx - 100) * 10000 / scaleX;
    *pan = static_cast<i32>(dx < 0 ? -p : p);
  }
  const i64 dy = static_cast<i64>(y) - centreY;
  const i64 ady = dy < 0 ? -dy : dy;
  i64 v = 0;
  if (ady > 300) v = (ady - 300) * -10000 / scaleY;
  // Sideways distance also lowers the volume. With scaleY 1800 and 390 units up or down, v is
  // -500; a pan of 1000 takes off 25 more, giving -525, and quieter makes that -577.
  v -= std::abs(*pan) / 40;
  if (quieter) v += v / 10;
  if (v < -1800) v = -1800;
  *volume = static_cast<i32>(v);
}

void Snd_ListenerPanVolume(i32* pan, i32* volume, i32 x, i32 y) {
  std::lock_guard<std::mutex> lock(g_listenerMutex);
  u32 frequency = 0;
  g_listenerCopy.ComputePanVolume(pan, volume, &frequency, x, y, false);
}

void Snd_RefreshShared() {
  g_soundShared.playSounds = Settings_Get(SETTING_PLAY_SOUNDS) != 0;
  g_soundShared.playMusic = Settings_Get(SETTING_PLAY_MUSIC) != 0;
  g_soundShared.volume = static_cast<i32>(Settings_Get(SETTING_VOLUME));
  g_soundShared.voiceCues = Settings_Get(SETTING_VOICE_CUES) != 0;
  g_soundShared.russVox = Settings_Get(SETTING_RUSS_VOX) != 0;
  g_soundShared.screenMode = Screen_GetMode();
  g_soundShared.clockOn = App_IsBattleClockOn() ? 1 : 0;
  g_soundShared.mapRight = g_mapImagePort ? g_mapImagePort->portRect.right : -1;
  g_soundShared.mapBottom = g_mapImagePort ? g_mapImagePort->portRect.bottom : -1;
  if (g_soundListener) {
    std::lock_guard<std::mutex> lock(g_listenerMutex);
    g_listenerCopy = *g_soundListener;
  }
}

// ---------------------------------------------------------------------------
// Posting operations

void Snd_PlayCue(u32 id, i32, i32 music) {
  if (!CanPlay()) return;
  PostRequest(SND_MSG_PLAY_CUE, Snd_NewRequest(id, -1, music != 0, 0, 0), 0);
}

void Snd_PlayAt(u32 id, i32 x, i32 y) {
  if (!CanPlay()) return;
  PostRequest(SND_MSG_PLAY_CUE, PositionalRequest(id, -1, x, y, false), 0);
}

void Snd_PlaySideCue(u32 id, i8 player, i32) {
  if (!CanPlay()) return;
  PostRequest(SND_MSG_PLAY_VOICE, Snd_NewRequest(id, INT_PlayerToSide(player), 0, 0, 0), 0);
}

void Snd_PlaySideAt(u32 id, i8 player, i32 x, i32 y) {
  if (!g_gameState || !g_gameState->battleRealTime) return;
  if (!ForwardSideCue(id, player, x, y)) return;
  if (!CanPlay()) return;
  SoundRequest* request = PositionalRequest(id, INT_PlayerToSide(player), x, y, false);
  // A side cue is played at -400 or lower: -100 becomes -400, -500 becomes -900, and -1600 would
  // reach -2000 but is held at -1800.
  request->volume = request->volume < -399 ? request->volume - 400 : -400;
  if (request->volume < -1800) request->volume = -1800;
  PostRequest(SND_MSG_PLAY_VOICE, request, 0);
}

void Snd_PlaySideCueNet(u32 id, i8 player, i32 ignored) {
  if (!ForwardSideCue(id, player, -1, -1)) return;
  Snd_PlaySideCue(id, player, ignored);
}

void Snd_StartMusic() {
  if (!CanPlay()) return;
  // The stop is posted ahead of the music request so that it does not end the music that request
  // starts.
  PostPlain(SND_MSG_STOP_ALL, 0);
  PostRequest(SND_MSG_MUSIC, Snd_NewRequest(0, -1, 0, 0, 0), 1);
}

void Snd_StopMusic(u32 id) {
  // Stopping asks only that the thread exists, not that it is in state 0 as CanPlay does; resume
  // and suspend do the same.
  if (!g_soundThread) return;
  PostRequest(SND_MSG_MUSIC, Snd_NewRequest(id, -1, 0, 0, 0), 0);
}

void Snd_PostResume() {
  if (g_soundThread) PostPlain(SND_MSG_RESUME, 0);
}

void Snd_PostStop() {
  if (g_soundThread) PostPlain(SND_MSG_SUSPEND, 0);
}

void Snd_AmbientTick() {
  if (!CanPlay()) return;
  // A client hears the host's world: one chance a second is enough.
  static u32 lastClientTick = 0;
  static bool ticked = false;
  if (net_IsClient()) {
    const u32 now = sys::millis();
    // ticked lets the first call through whatever the clock says. The unsigned difference stays
    // right when the millisecond counter wraps: from 0xFFFFFF00 to 0x100 is 512, still too soon.
    if (ticked && now - lastClientTick < 1000) return;
    lastClientTick = now;
    ticked = true;
  }
  PostPlain(SND_MSG_AMBIENT, 0);
}
