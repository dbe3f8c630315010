// The form's repaint after a clock period: only what changed (the scene
// after a scene tick, nothing after a status tick that rewrote the same
// texts, a digit under a new question), against a full repaint of the
// client area.
#include <benchmark/benchmark.h>

#include <string>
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

// A digit typed under a question not seen before: its caption is laid out
// and drawn for the first time, as for every key in play.
void BM_FormRepaintAfterNewCaption(benchmark::State& state) {
  auto form = MakeHeadlessForm();
  plat::TBitmap client;
  std::vector<plat::TRect> changed;
  form->FormKeyDown(13);  // the game starts
  form->PaintChanged(client, changed);
  int32_t n = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // More distinct questions than any text cache keeps.
    form->question = std::to_string(10 + n % 90) + "+" + std::to_string(10 + n / 90 % 90) + "=";
    form->answer.clear();
    ++n;
    state.ResumeTiming();
    form->FormKeyDown(97);  // numpad 1
    form->PaintChanged(client, changed);
    state.PauseTiming();
    DrainSound(*form);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_FormRepaintAfterNewCaption);

void BM_FormFullRepaint(benchmark::State& state) {
  auto form = MakeHeadlessForm();
  plat::TBitmap client;
  form->Timer3Timer();
  for (auto _ : state) form->PaintClient(client);
}
BENCHMARK(BM_FormFullRepaint);

}  // namespace
