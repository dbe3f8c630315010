// One scene tick (composition and banner) at the title and at the heaviest
// stage the game allows.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/application.h"
#include "platform/files.h"
#include "platform/random.h"
#include "platform/text.h"
#include "bench/headless_form.h"
#include "shell/Unit1.h"

namespace {

// The 99th percentile of the repetitions (run with --benchmark_repetitions).
double P99(const std::vector<double>& v) {
  std::vector<double> sorted = v;
  std::sort(sorted.begin(), sorted.end());
  return sorted[std::min(sorted.size() - 1, static_cast<size_t>(0.99 * static_cast<double>(sorted.size())))];
}

void BM_SceneTickTitle(benchmark::State& state) {
  auto form = MakeHeadlessForm();
  for (int i = 0; i < 1000; ++i) form->Timer1Timer();  // past the start-up effect
  for (auto _ : state) form->Timer1Timer();
}
BENCHMARK(BM_SceneTickTitle)->ComputeStatistics("p99", P99);

// Every table entry on stage and moving, the moon on.
// A zombie's pass lasts at most 170 ticks, so its size offset stays within
// -180 .. 160: 150 is near the largest, -10 the size each pass starts from.
void StageEverything(GameState& s, int32_t streak, int32_t grow) {
  s.moon_on = true;
  s.moon_x = 100;
  s.zombies = s.level = 150;
  s.streak = streak;
  s.banner = plat::Cp932("GREAT ") + plat::IntToStr(streak);
  for (int32_t i = 0; i < kSpriteTableSize; ++i) {
    s.bat_x[i] = 200, s.bat_y[i] = i;
    s.zombie_x[i] = 100 + i, s.zombie_y[i] = 100, s.zombie_grow[i] = grow;
    s.cat_x[i] = 200, s.cat_y[i] = 2 * i;
    s.day_x[i] = 100 + i, s.day_y[i] = i;
  }
}

// With zoom 1 the zoom runs at its widest (the first tick after an answer);
// with 0 the effect is over and only the plain banner stays.
void BM_SceneTickWorst(benchmark::State& state) {
  auto form = MakeHeadlessForm();
  StageEverything(*form, static_cast<int32_t>(state.range(0)), static_cast<int32_t>(state.range(1)));
  const GameState staged = *form;
  for (int i = 0; i < 3; ++i) form->Timer1Timer();  // the banner's first rendering
  const int32_t effect = state.range(2) != 0 ? 0 : 5;
  for (auto _ : state) {
    // Back on stage each time, so no sprite ever parks; the banner's colour
    // goes on through its cycle, dark and coloured steps alike.
    const int32_t colour = form->color_step;
    static_cast<GameState&>(*form) = staged;
    form->effect_tick = effect;
    form->color_step = colour;
    form->Timer1Timer();
  }
}
BENCHMARK(BM_SceneTickWorst)
    ->ComputeStatistics("p99", P99)
    ->ArgNames({"streak", "grow", "zoom"})
    ->Args({200, 150, 1})
    ->Args({200, 150, 0})
    ->Args({999999999, 150, 1})
    ->Args({999999999, 150, 0})
    ->Args({200, -10, 1});

}  // namespace
