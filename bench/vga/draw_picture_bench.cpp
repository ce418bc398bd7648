// One VGA picture of the form, in both dot clocks, and the same as a PNG: what the
// web page pays for each changed frame, and morvisk-replay for --png.
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/emulated/machine.h"
#include "platform/replay/picture_png.h"
#include "platform/vga/vga_picture.h"

namespace {

emulated::Machine PC;

// A screen with every glyph and attribute on it, so no cell is the cheap case.
void FillScreen() {
  emulated::ResetMachine(PC);
  for (int row = 0; row < emulated::kRows; ++row)
    for (int column = 0; column < emulated::kColumns; ++column) {
      const int i = row * emulated::kColumns + column;
      PC.cells[row][column] = {static_cast<uint8_t>(i), static_cast<uint8_t>(i * 7)};
    }
}

void DrawPicture(benchmark::State& state) {
  FillScreen();
  const auto dots = state.range(0) == 9 ? vga::DotClock::kNineDots : vga::DotClock::kEightDots;
  std::vector<uint8_t> rgba(static_cast<size_t>(vga::PictureWidth(dots)) * vga::kPictureHeight * 4);
  uint64_t milliseconds = 0;
  for (auto _ : state) {
    vga::DrawPicture(PC, dots, vga::PhaseAt(milliseconds += 16), true, rgba.data());
    benchmark::DoNotOptimize(rgba.data());
  }
}
BENCHMARK(DrawPicture)->Arg(8)->Arg(9)->Unit(benchmark::kMicrosecond);

void PicturePng(benchmark::State& state) {
  FillScreen();
  for (auto _ : state) benchmark::DoNotOptimize(replay::PicturePng(PC, vga::DotClock::kNineDots, 0, true, 1));
}
BENCHMARK(PicturePng)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
