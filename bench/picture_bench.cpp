// The copies and texts one scene tick does: the background, a scaled
// zombie, the banner at an ordinary and at an enormous size.
#include <benchmark/benchmark.h>

#include "platform/picture.h"
#include "platform/text.h"

namespace {

plat::TBitmap Gradient(int32_t w, int32_t h) {
  plat::TBitmap b(w, h);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) b.SetPixel(x, y, static_cast<plat::TColor>(x * 7 + y * 131));
  return b;
}

void BM_CopyRect400x300(benchmark::State& state) {
  plat::TBitmap from = Gradient(400, 300), to(400, 300);
  for (auto _ : state) {
    to.Canvas().CopyRect({0, 0, 400, 300}, from.Canvas(), {0, 0, 400, 300});
    benchmark::DoNotOptimize(to.Row(0));
  }
}
BENCHMARK(BM_CopyRect400x300);

// A grown zombie: 69 x 99 stretched by 20 pixels on every side.
void BM_CopyRectZombieScaled(benchmark::State& state) {
  plat::TBitmap zombie = Gradient(69, 99), scene(400, 300);
  for (auto _ : state) {
    scene.Canvas().CopyRect({180, 130, 269, 239}, zombie.Canvas(), {0, 0, 69, 99});
    benchmark::DoNotOptimize(scene.Row(0));
  }
}
BENCHMARK(BM_CopyRectZombieScaled);

void TextOutAt(benchmark::State& state, int32_t points) {
  plat::TBitmap scene(400, 300);
  plat::TCanvas& c = scene.Canvas();
  c.Font.Size = points;
  c.Brush.Color = plat::clBlack;
  const std::string banner = "GREAT 999999999";
  int step = 0;
  for (auto _ : state) {
    c.Font.Color = (++step & 1) ? plat::clYellow : plat::clBlack;  // blinks as the banner does
    const int32_t x = (400 - c.TextWidth(banner)) / 2;
    c.TextOut(x, 10, banner);
    benchmark::DoNotOptimize(scene.Row(10));
  }
}
void BM_TextOut20pt(benchmark::State& state) { TextOutAt(state, 20); }
void BM_TextOut500000000pt(benchmark::State& state) { TextOutAt(state, 500000000); }
BENCHMARK(BM_TextOut20pt);
BENCHMARK(BM_TextOut500000000pt);

}  // namespace
