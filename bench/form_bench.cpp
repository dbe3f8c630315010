// The form's repaint after a clock period: only what changed (the scene
// after a scene tick, nothing after a status tick that rewrote the same
// texts), against a full repaint of the client area.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/headless_form.h"
#include "platform/form.h"

namespace {

enum class Period { SceneTick, StatusTick };

void Repaint(benchmark::State& state, Period period) {
  auto form = MakeHeadlessForm();
  plat::TBitmap client;
  std::vector<plat::TRect> changed;
  form->Timer3Timer();
  form->PaintChanged(client, changed);
  int64_t pixels = 0;
  for (auto _ : state) {
    state.PauseTiming();
    period == Period::SceneTick ? form->Timer1Timer() : form->Timer3Timer();
    state.ResumeTiming();
    form->PaintChanged(client, changed);
    for (const plat::TRect& r : changed) pixels += int64_t{r.Right - r.Left} * (r.Bottom - r.Top);
  }
  state.counters["px_per_period"] = benchmark::Counter(static_cast<double>(pixels) / state.iterations());
}
void BM_FormRepaintAfterSceneTick(benchmark::State& state) { Repaint(state, Period::SceneTick); }
void BM_FormRepaintAfterStatusTick(benchmark::State& state) { Repaint(state, Period::StatusTick); }
BENCHMARK(BM_FormRepaintAfterSceneTick);
BENCHMARK(BM_FormRepaintAfterStatusTick);

void BM_FormFullRepaint(benchmark::State& state) {
  auto form = MakeHeadlessForm();
  plat::TBitmap client;
  form->Timer3Timer();
  for (auto _ : state) form->PaintClient(client);
}
BENCHMARK(BM_FormFullRepaint);

}  // namespace
