// The display's costs against memcpy of the same bytes in the same run: same-size
// copies of a 1024 x 768 surface, opaque and colour-keyed, and presenting the screen
// through SDL's software renderer on the offscreen driver (a whole frame, and a frame
// with one changed 100 x 100 rectangle). Ends with a summary against the targets.
#include "platform/platform.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

namespace {

constexpr int kWidth = 1024, kHeight = 768;
sys::Surface* g_source = nullptr;
sys::Surface* g_dest = nullptr;
sys::Surface* g_patch = nullptr;
sys::Surface* g_primary = nullptr;
std::vector<unsigned char> g_from, g_to;

// Half the pixels are the key, in runs, as a sprite with holes has them.
void Paint(sys::Surface* s, bool holes) {
  sys::Pixels p;
  sys::lock_surface(s, &p);
  for (int y = 0; y < p.height; ++y) {
    auto* row = reinterpret_cast<sys::u16*>(reinterpret_cast<unsigned char*>(p.data) + y * p.pitch);
    for (int x = 0; x < p.width; ++x)
      row[x] = holes && ((x / 7 + y) % 2 == 0) ? 0xFFFF : static_cast<sys::u16>(x * 31 + y);
  }
  sys::unlock_surface(s);
}

const sys::Rect kWhole{0, 0, kWidth, kHeight};

void Memcpy() {
  std::memcpy(g_to.data(), g_from.data(), g_from.size());
  benchmark::ClobberMemory();
}
void Opaque() { sys::blit_fast(g_dest, 0, 0, g_source, kWhole, false); }
void Keyed() { sys::blit_fast(g_dest, 0, 0, g_source, kWhole, true); }
void PresentFull() {
  sys::blit_fast(g_primary, 0, 0, g_source, kWhole, false);
  sys::present_display();
}
void PresentPatch() {
  sys::blit_fast(g_primary, 300, 200, g_patch, sys::Rect{0, 0, 100, 100}, false);
  sys::present_display();
}

void BM_Memcpy(benchmark::State& s) { for (auto _ : s) Memcpy(); }
void BM_OpaqueCopy(benchmark::State& s) { for (auto _ : s) Opaque(); }
void BM_KeyedCopy(benchmark::State& s) { for (auto _ : s) Keyed(); }
void BM_PresentFullFrame(benchmark::State& s) { for (auto _ : s) PresentFull(); }
void BM_PresentOneRectangle(benchmark::State& s) { for (auto _ : s) PresentPatch(); }
BENCHMARK(BM_Memcpy);
BENCHMARK(BM_OpaqueCopy);
BENCHMARK(BM_KeyedCopy);
BENCHMARK(BM_PresentFullFrame);
BENCHMARK(BM_PresentOneRectangle);

// Microseconds per call, the best of a few rounds.
double Time(const std::function<void()>& f) {
  double best = 1e30;
  for (int round = 0; round < 5; ++round) {
    const int calls = 200;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < calls; ++i) f();
    const std::chrono::duration<double, std::micro> took = std::chrono::steady_clock::now() - start;
    best = std::min(best, took.count() / calls);
  }
  return best;
}

sys::iptr QuietProc(sys::Window, sys::u32, sys::uptr, sys::iptr) { return 0; }

}  // namespace

int main(int argc, char** argv) {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  setenv("SDL_RENDER_DRIVER", "software", 1);
  // The driver's own window pixels, not a GL texture standing in for them: software
  // all the way down.
  setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 1);
  setenv("TQVM_WINDOWED", "1", 1);
  setenv("TQVM_DISPLAY", "sdl", 1);
  unsetenv("TQVM_MODES");
  unsetenv("TQVM_PIXELS");
  if (!sys::init()) return 1;
  sys::register_window_class("Bench", QuietProc);
  // A full-HD desktop by default, where 1024 x 768 shows at scale 1 between black bars;
  // TQVM_BENCH_WINDOW=2048x1536 measures scale 2.
  int windowWidth = 1920, windowHeight = 1080;
  if (const char* size = std::getenv("TQVM_BENCH_WINDOW"))
    if (std::sscanf(size, "%dx%d", &windowWidth, &windowHeight) != 2) return 1;
  sys::Window w = sys::create_window("Bench", "Bench", 0, 0, windowWidth, windowHeight, false);
  if (!w) return 1;
  sys::show_window(w, sys::Show::Show);
  if (!sys::display_open() || sys::set_display_mode(kWidth, kHeight) != sys::dderr::Ok ||
      sys::create_primary_surface(&g_primary) != sys::dderr::Ok ||
      sys::create_surface(kWidth, kHeight, &g_source) != sys::dderr::Ok ||
      sys::create_surface(kWidth, kHeight, &g_dest) != sys::dderr::Ok ||
      sys::create_surface(100, 100, &g_patch) != sys::dderr::Ok)
    return 1;
  sys::set_color_key(g_source, 0xFFFF);
  Paint(g_source, true);
  Paint(g_patch, false);
  g_from.assign(static_cast<size_t>(kWidth) * kHeight * 2, 1);
  g_to.assign(g_from.size(), 0);
  sys::present_display();

  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();

  const double memcpyUs = Time(Memcpy), opaqueUs = Time(Opaque), keyedUs = Time(Keyed);
  const double fullUs = Time(PresentFull), patchUs = Time(PresentPatch);
  std::printf("summary: memcpy %.1f us; opaque copy %.1f us (%.0f %% of memcpy's speed, target 60 %%); "
              "keyed copy %.1f us (%.0f %%, target 25 %%)\n",
              memcpyUs, opaqueUs, 100 * memcpyUs / opaqueUs, keyedUs, 100 * memcpyUs / keyedUs);
  const sys::PictureFit fit = sys::fit_picture(kWidth, kHeight, windowWidth, windowHeight);
  std::printf("summary: in a %d x %d window (picture %d x %d): present full frame %.3f ms (target "
              "2 ms); one 100 x 100 rectangle %.3f ms (target 0.3 ms)\n",
              windowWidth, windowHeight, fit.width, fit.height, fullUs / 1000, patchUs / 1000);
  sys::exit_process(0);
}
