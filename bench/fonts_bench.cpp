// Drawing one 40-character line of text at the default size into a 16-bit screen, and
// measuring it; the line must draw in under 20 microseconds.
#include <benchmark/benchmark.h>

#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace {

const char kLine[] = "Team 3 moves to the ridge under fire: 42%";  // 40 characters + 1

void BM_DrawTextLine(benchmark::State& state) {
  sys::Font font = sys::open_font("DejaVu Sans", 12, static_cast<i32>(state.range(0)), false,
                                  false);
  if (!font) {
    state.SkipWithError("no font");
    return;
  }
  std::vector<u16> screen(1024 * 768, 0x1234);
  // The pitch counts bytes, so a row of 1024 16-bit pixels gives 2048.
  const sys::Pixels pixels{screen.data(), 1024 * 2, 1024, 768};
  const sys::Rect clip{0, 0, 1024, 768};
  // The literal holds 41 characters; the explicit length leaves out the final "%", so both
  // benchmarks work on exactly 40.
  const std::string_view text(kLine, 40);
  i32 y = 20;
  for (auto _ : state) {
    benchmark::DoNotOptimize(sys::draw_text(pixels, font, 10, y, text, 0xFFFF, clip));
    // Steps down 16 rows a pass, from 20 to 740, then starts again at 20: 46 positions, all with
    // their top inside the 768 rows.
    y = y >= 740 ? 20 : y + 16;
  }
  benchmark::DoNotOptimize(screen.data());
  sys::close_font(font);
}
// Each Arg is a run of its own, reaching open_font through state.range(0).
BENCHMARK(BM_DrawTextLine)->Arg(400)->Arg(700)->Unit(benchmark::kMicrosecond);

void BM_MeasureTextLine(benchmark::State& state) {
  sys::Font font = sys::open_font("DejaVu Sans", 12, 400, false, false);
  if (!font) {
    state.SkipWithError("no font");
    return;
  }
  const std::string_view text(kLine, 40);
  // The font is opened before the loop, so only the measuring is timed.
  for (auto _ : state) benchmark::DoNotOptimize(sys::text_width(font, text));
  sys::close_font(font);
}
BENCHMARK(BM_MeasureTextLine)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
