// The handlers a player drives: the status tick, a digit key, a judged
// answer, and the road from a key to its sound; and single scene ticks timed
// one by one, for the median and the 99th percentile of a tick.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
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

std::unique_ptr<TForm1> MakePlayingForm() {
  auto form = MakeHeadlessForm();
  form->FormKeyDown(13);  // the game starts
  return form;
}

void BM_StatusTick(benchmark::State& state) {
  auto form = MakePlayingForm();
  for (auto _ : state) form->Timer3Timer();
}
BENCHMARK(BM_StatusTick);

void BM_DigitKey(benchmark::State& state) {
  auto form = MakePlayingForm();
  for (auto _ : state) {
    form->answer.clear();
    form->FormKeyDown(97);
    state.PauseTiming();
    DrainSound(*form);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_DigitKey);

// Enter with the right sum typed: judging, the flash picture read from disk,
// the sounds queued, the next question.
void BM_AnswerEnter(benchmark::State& state) {
  auto form = MakePlayingForm();
  for (auto _ : state) {
    state.PauseTiming();
    form->answer = std::to_string(form->num_a + form->num_b);
    form->streak = 0;
    form->level = 1;
    DrainSound(*form);
    state.ResumeTiming();
    form->FormKeyDown(13);
  }
}
BENCHMARK(BM_AnswerEnter);

// A key on an idle queue: the handler's time is all that comes before the
// sound, which then leaves the mixer at the first frame of the next buffer.
void BM_KeyToFirstSample(benchmark::State& state) {
  auto form = MakePlayingForm();
  std::vector<int16_t> buffer(2 * form->WaveMix1.BufferFrames());
  for (auto _ : state) {
    state.PauseTiming();
    DrainSound(*form);
    form->answer.clear();
    state.ResumeTiming();
    form->FormKeyDown(97);
    state.PauseTiming();
    form->WaveMix1.Pull(buffer.data(), form->WaveMix1.BufferFrames());
    // key.wav is 30 ms: still queued after one buffer only if it started in it.
    if (form->WaveMix1.QueuedPaths(0).size() != 1) state.SkipWithError("the key sound did not start");
    state.ResumeTiming();
  }
  state.counters["buffer_ms"] = 1000.0 * form->WaveMix1.BufferFrames() / form->WaveMix1.SampleRate();
}
BENCHMARK(BM_KeyToFirstSample);

// Scene ticks one by one through a game's worth of play at the title and in
// a crowded game; counters give the median and the 99th percentile.
void SceneTicks(benchmark::State& state, bool crowded) {
  auto form = MakePlayingForm();
  if (crowded) {
    form->zombies = 99, form->level = 99, form->streak = 114;
    form->banner = plat::Cp932("GREAT 114");
  }
  std::vector<double> us;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    form->Timer1Timer();
    us.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
  }
  std::sort(us.begin(), us.end());
  state.counters["p50_us"] = us[us.size() / 2];
  state.counters["p99_us"] = us[us.size() * 99 / 100];
}
void BM_SceneTicksTitle(benchmark::State& state) { SceneTicks(state, false); }
void BM_SceneTicksCrowded(benchmark::State& state) { SceneTicks(state, true); }
BENCHMARK(BM_SceneTicksTitle)->Iterations(12000);
BENCHMARK(BM_SceneTicksCrowded)->Iterations(12000);

}  // namespace
