#include "platform/sound_mixer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <thread>

#include "platform/application.h"
#include "platform/errors.h"
#include "platform/sound_sink.h"
#include "platform/timer.h"
#include "tests/wave_writer.h"

namespace {

using plat::TWaveMix;
using Wave = TWaveMix::Wave;

// A stretch of equal samples in the mixer's output.
struct Stretch {
  int value;
  int start;
  int length;
  bool operator==(const Stretch&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Stretch& r) {
  return os << "{" << r.value << " at " << r.start << " for " << r.length << "}";
}

// The left channel as runs; both channels must carry the same signal.
std::vector<Stretch> Stretches(const std::vector<int16_t>& stereo) {
  std::vector<Stretch> runs;
  for (std::size_t f = 0; f < stereo.size() / 2; ++f) {
    EXPECT_EQ(stereo[2 * f], stereo[2 * f + 1]) << "frame " << f;
    const int v = stereo[2 * f];
    if (runs.empty() || runs.back().value != v)
      runs.push_back({v, static_cast<int>(f), 1});
    else
      ++runs.back().length;
  }
  return runs;
}

// Pulls in uneven pieces so waves end and start inside a buffer.
std::vector<int16_t> PullFrames(TWaveMix& mix, int frames, int piece = 37) {
  std::vector<int16_t> out(2 * frames, -1);
  for (int at = 0; at < frames; at += piece) mix.Pull(out.data() + 2 * at, std::min(piece, frames - at));
  return out;
}

class MixerTest : public testing::Test {
 protected:
  MixerTest() {
    mix.SetActivated(true);
    mix.SetChannels(1);
  }
  std::string Path(const std::string& name, int frames, int16_t value) {
    return dir.File(name, wavetest::Constant(frames, value));
  }
  Wave Open(const std::string& name, int frames, int16_t value) { return mix.OpenWave(Path(name, frames, value)); }

  wavetest::TempDir dir;
  TWaveMix mix{TWaveMix::Output::Manual};
};

TEST_F(MixerTest, QueuedWavesPlayOneAfterAnotherWithoutGaps) {
  const Wave a = Open("a.wav", 300, 1000), b = Open("b.wav", 200, 2000), c = Open("c.wav", 100, 3000);
  for (Wave w : {a, b, c}) mix.Play(0, w);
  EXPECT_EQ(mix.QueuedPaths(0).size(), 3u);

  const std::vector<int16_t> first = PullFrames(mix, 350);
  EXPECT_EQ(mix.QueuedPaths(0), (std::vector<std::string>{dir.Path() / "b.wav", dir.Path() / "c.wav"}));
  std::vector<int16_t> all = first;
  const std::vector<int16_t> rest = PullFrames(mix, 350);
  all.insert(all.end(), rest.begin(), rest.end());

  EXPECT_EQ(Stretches(all), (std::vector<Stretch>{{1000, 0, 300}, {2000, 300, 200}, {3000, 500, 100}, {0, 600, 100}}));
  EXPECT_TRUE(mix.QueuedPaths(0).empty());
}

TEST_F(MixerTest, AWaveQueuedTwiceOrLoopedPlaysEachTime) {
  const std::string path = Path("a.wav", 100, 1000);
  const Wave first = mix.OpenWave(path), second = mix.OpenWave(path);
  const Wave looped = Open("b.wav", 50, 2000);
  mix.Play(0, first);
  mix.Play(0, first);
  mix.Play(0, second);
  mix.Play(0, looped, 0, 2);
  EXPECT_EQ(mix.QueuedPaths(0), (std::vector<std::string>{path, path, path, dir.Path() / "b.wav"}));
  EXPECT_EQ(Stretches(PullFrames(mix, 500)), (std::vector<Stretch>{{1000, 0, 300}, {2000, 300, 150}, {0, 450, 50}}));
}

TEST_F(MixerTest, PlayedPathsRecordsEveryAcceptedPlayInOrder) {
  const Wave a = Open("a.wav", 10, 1), b = Open("b.wav", 10, 2);
  mix.Play(0, a);
  mix.Play(0, b);
  EXPECT_THROW(mix.Play(1, b), plat::Exception);
  mix.Play(0, a);
  PullFrames(mix, 100);
  const std::string pa = dir.Path() / "a.wav", pb = dir.Path() / "b.wav";
  EXPECT_EQ(mix.PlayedPaths(), (std::vector<std::string>{pa, pb, pa}));
}

// The first sample of a wave leaves the mixer in the very next buffer.
TEST_F(MixerTest, PlayOnAnIdleQueueStartsAtTheNextPull) {
  std::vector<int16_t> ramp;
  for (int i = 1; i <= 600; ++i) ramp.insert(ramp.end(), {static_cast<int16_t>(i), static_cast<int16_t>(-i)});
  const Wave w = mix.OpenWave(dir.File("ramp.wav", wavetest::Wave({}, wavetest::Samples16(ramp))));
  PullFrames(mix, 1000);  // the mixer has been running, silent
  mix.Play(0, w);
  std::vector<int16_t> buffer(2 * mix.BufferFrames());
  mix.Pull(buffer.data(), mix.BufferFrames());
  EXPECT_EQ(std::vector<int16_t>(buffer.begin(), buffer.begin() + 6), (std::vector<int16_t>{1, -1, 2, -2, 3, -3}));
  EXPECT_LE(mix.BufferFrames(), 1024);
  EXPECT_EQ(mix.SampleRate(), 44100);
}

struct FreeCase {
  const char* name;
  int freed;          // index into a, b, c
  int pulled_before;  // frames played before FreeWave
  std::vector<Stretch> then;  // what the next pulls give
};
void PrintTo(const FreeCase& c, std::ostream* os) { *os << c.name; }

class FreeWaveTest : public MixerTest, public testing::WithParamInterface<FreeCase> {};

TEST_P(FreeWaveTest, TakesTheWaveOutAndTheNextStartsAtOnce) {
  const FreeCase& c = GetParam();
  const Wave waves[] = {Open("a.wav", 300, 1000), Open("b.wav", 200, 2000), Open("c.wav", 100, 3000)};
  for (Wave w : waves) mix.Play(0, w);
  mix.Play(0, waves[1]);
  PullFrames(mix, c.pulled_before);
  mix.FreeWave(waves[c.freed]);
  EXPECT_EQ(Stretches(PullFrames(mix, 600)), c.then);
  EXPECT_THROW(mix.Play(0, waves[c.freed]), plat::Exception);
  EXPECT_THROW(mix.FreeWave(waves[c.freed]), plat::Exception);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FreeWaveTest,
    testing::Values(FreeCase{"Playing", 0, 100, {{2000, 0, 200}, {3000, 200, 100}, {2000, 300, 200}, {0, 500, 100}}},
                    FreeCase{"QueuedTwice", 1, 100, {{1000, 0, 200}, {3000, 200, 100}, {0, 300, 300}}},
                    FreeCase{"LastInQueue", 2, 0, {{1000, 0, 300}, {2000, 300, 300}}},
                    FreeCase{"AlreadyPlayed", 0, 350, {{2000, 0, 150}, {3000, 150, 100}, {2000, 250, 200}, {0, 450, 150}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MixerTest, FreeWaveLeavesOtherHandlesOfTheSameFile) {
  const std::string path = Path("a.wav", 100, 1000);
  const Wave first = mix.OpenWave(path), second = mix.OpenWave(path);
  EXPECT_NE(first, second);
  mix.Play(0, first);
  mix.Play(0, second);
  mix.FreeWave(first);
  EXPECT_EQ(mix.QueuedPaths(0), std::vector<std::string>{path});
  EXPECT_EQ(Stretches(PullFrames(mix, 150)), (std::vector<Stretch>{{1000, 0, 100}, {0, 100, 50}}));
}

TEST_F(MixerTest, FreeWaveEmptiesEveryChannel) {
  mix.SetChannels(0b101);
  const Wave a = Open("a.wav", 100, 1000), b = Open("b.wav", 100, 2000);
  mix.Play(0, a);
  mix.Play(2, a);
  mix.Play(2, b);
  mix.FreeWave(a);
  EXPECT_TRUE(mix.QueuedPaths(0).empty());
  EXPECT_EQ(mix.QueuedPaths(2), std::vector<std::string>{dir.Path() / "b.wav"});
}

// One named call on a mixer that has a wave open: a case of the tables below.
struct MixerCall {
  const char* name;
  std::function<void(TWaveMix&, Wave)> call;
};
void PrintTo(const MixerCall& c, std::ostream* os) { *os << c.name; }

class MixerErrorTest : public MixerTest, public testing::WithParamInterface<MixerCall> {};

TEST_P(MixerErrorTest, ThrowsAndQueuesNothing) {
  const Wave w = Open("a.wav", 100, 1000);
  EXPECT_THROW(GetParam().call(mix, w), plat::Exception);
  EXPECT_TRUE(mix.QueuedPaths(0).empty());
  EXPECT_TRUE(mix.PlayedPaths().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MixerErrorTest,
    testing::Values(MixerCall{"PlayOnClosedChannel", [](TWaveMix& m, Wave w) { m.Play(1, w); }},
                    MixerCall{"PlayBelowChannelZero", [](TWaveMix& m, Wave w) { m.Play(-1, w); }},
                    MixerCall{"PlayPastChannelSeven", [](TWaveMix& m, Wave w) { m.Play(8, w); }},
                    MixerCall{"PlayWhenNotActivated",
                              [](TWaveMix& m, Wave w) {
                                m.SetActivated(false);
                                m.Play(0, w);
                              }},
                    MixerCall{"PlayNoWave", [](TWaveMix& m, Wave) { m.Play(0, 0); }},
                    MixerCall{"PlayUnknownWave", [](TWaveMix& m, Wave w) { m.Play(0, w + 1); }},
                    MixerCall{"FreeNoWave", [](TWaveMix& m, Wave) { m.FreeWave(0); }},
                    MixerCall{"FreeUnknownWave", [](TWaveMix& m, Wave w) { m.FreeWave(w + 1); }},
                    MixerCall{"OpenMissingFile", [](TWaveMix& m, Wave) { m.OpenWave("/nonexistent/key.wav"); }},
                    MixerCall{"PullDeviceOutput",
                              [](TWaveMix&, Wave) {
                                TWaveMix device(TWaveMix::Output::Device);
                                int16_t out[4];
                                device.Pull(out, 2);
                              }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MixerTest, OpenWaveRejectsAFileThatIsNotPcmWave) {
  EXPECT_THROW(mix.OpenWave(dir.File("text.wav", "hello")), plat::Exception);
  // A failed open is not cached: the file once fixed opens.
  const Wave w = mix.OpenWave(dir.File("text.wav", wavetest::Constant(10, 5)));
  mix.Play(0, w);
  EXPECT_EQ(Stretches(PullFrames(mix, 10)), (std::vector<Stretch>{{5, 0, 10}}));
}

TEST_F(MixerTest, EachFileIsDecodedOnce) {
  const std::string path = Path("a.wav", 100, 1000);
  mix.OpenWave(path);
  std::filesystem::remove(path);
  const Wave again = mix.OpenWave(path);
  mix.Play(0, again);
  EXPECT_EQ(Stretches(PullFrames(mix, 100)), (std::vector<Stretch>{{1000, 0, 100}}));
}

struct SumCase {
  int16_t a, b, expected;
};

class MixerSumTest : public MixerTest, public testing::WithParamInterface<SumCase> {};

TEST_P(MixerSumTest, ChannelsAddWithSaturation) {
  mix.SetChannels(0b11);
  mix.Play(0, Open("a.wav", 100, GetParam().a));
  mix.Play(1, Open("b.wav", 50, GetParam().b));
  EXPECT_EQ(Stretches(PullFrames(mix, 100)), (std::vector<Stretch>{{GetParam().expected, 0, 50}, {GetParam().a, 50, 50}}));
}

INSTANTIATE_TEST_SUITE_P(Sums, MixerSumTest,
                         testing::Values(SumCase{1000, 2000, 3000}, SumCase{-1000, 300, -700},
                                         SumCase{30000, 30000, 32767}, SumCase{-30000, -30000, -32768}));

TEST_F(MixerTest, ClosingAChannelDropsItsQueue) {
  mix.SetChannels(0b11);
  const Wave a = Open("a.wav", 100, 1000);
  mix.Play(0, a);
  mix.Play(1, a);
  mix.SetChannels(0b01);
  EXPECT_EQ(mix.Channels(), 0b01);
  EXPECT_TRUE(mix.QueuedPaths(1).empty());
  EXPECT_EQ(mix.QueuedPaths(0).size(), 1u);
  mix.SetChannels(0b11);
  EXPECT_EQ(Stretches(PullFrames(mix, 100)), (std::vector<Stretch>{{1000, 0, 100}}));
}

TEST_F(MixerTest, DeactivatedMixerIsSilentAndKeepsItsQueue) {
  mix.Play(0, Open("a.wav", 100, 1000));
  mix.SetActivated(false);
  EXPECT_FALSE(mix.Activated());
  EXPECT_EQ(Stretches(PullFrames(mix, 50)), (std::vector<Stretch>{{0, 0, 50}}));
  mix.SetActivated(true);
  EXPECT_EQ(Stretches(PullFrames(mix, 150)), (std::vector<Stretch>{{1000, 0, 100}, {0, 100, 50}}));
}

// What the loop counts on when it leaves input unread: a wave played at any
// time within QueuedAheadUs of now comes out exactly as one played at once.
// Two mixers run side by side on one schedule of pulls, a buffer every
// 23 ms (a little faster than real time, as SDL's dummy driver pulls); one
// plays a short key wave at once, the other as late as the leeway allows,
// or later.
struct LeewayCase {
  const char* name;
  std::vector<int> queued_ms;  // waves queued on channel 0 first, each its own level
  int loops;                   // of the first of them
  uint8_t channels;
  int key_at_ms;    // when the leeway is read and the first mixer plays
  bool early_pull;  // the device asks for one buffer early, a moment later
  int beyond_ms;    // the second mixer plays this long after the leeway ends
  bool leeway;      // expected: some leeway
  bool same;        // expected: both mixers give the same samples
};
void PrintTo(const LeewayCase& c, std::ostream* os) { *os << c.name; }

class LeewayTest : public testing::TestWithParam<LeewayCase> {};

TEST_P(LeewayTest, AWavePlayedWithinItStartsWhereItWouldAtOnce) {
  const LeewayCase& c = GetParam();
  wavetest::TempDir dir;
  TWaveMix at_once{TWaveMix::Output::Manual}, later{TWaveMix::Output::Manual};
  Wave key_once = 0, key_later = 0;
  int queued_total_ms = 0;
  for (TWaveMix* mix : {&at_once, &later}) {
    mix->SetActivated(true);
    mix->SetChannels(c.channels);
    for (std::size_t i = 0; i < c.queued_ms.size(); ++i) {
      const std::string name = "q" + std::to_string(i) + ".wav";
      const int16_t level = static_cast<int16_t>(1000 * (i + 1));
      mix->Play(0, mix->OpenWave(dir.File(name, wavetest::Constant(c.queued_ms[i] * 441 / 10, level))),
                0, i == 0 ? c.loops : 0);
    }
    (mix == &at_once ? key_once : key_later) = mix->OpenWave(dir.File("key.wav", wavetest::Constant(1323, 7000)));
  }
  for (std::size_t i = 0; i < c.queued_ms.size(); ++i) queued_total_ms += c.queued_ms[i] * (i == 0 ? c.loops + 1 : 1);

  const int frames = at_once.BufferFrames();
  std::vector<int16_t> out_once, out_later, buffer(2 * frames);
  auto pull_both = [&] {
    at_once.Pull(buffer.data(), frames);
    out_once.insert(out_once.end(), buffer.begin(), buffer.end());
    later.Pull(buffer.data(), frames);
    out_later.insert(out_later.end(), buffer.begin(), buffer.end());
  };
  int later_at_ms = -1;
  for (int t = 0; t < queued_total_ms + 600; ++t) {
    if (t % 23 == 0) pull_both();
    if (t == c.key_at_ms) {
      const uint64_t leeway_us = at_once.QueuedAheadUs();
      EXPECT_EQ(later.QueuedAheadUs(), leeway_us);
      EXPECT_EQ(leeway_us > 0, c.leeway) << leeway_us << " us";
      EXPECT_LE(leeway_us, static_cast<uint64_t>(queued_total_ms - c.key_at_ms) * 1000);
      at_once.Play(0, key_once);
      later_at_ms = t + static_cast<int>(leeway_us / 1000) + c.beyond_ms;
    }
    if (c.early_pull && t == c.key_at_ms + 1) pull_both();
    if (t == later_at_ms) later.Play(0, key_later);
    plat::Application().AdvanceBy(1);
  }
  ASSERT_GE(later_at_ms, 0);
  EXPECT_EQ(out_once == out_later, c.same);
  // Both heard the key wave in full.
  for (const auto* out : {&out_once, &out_later})
    EXPECT_EQ(std::count(out->begin(), out->end(), int16_t{7000}), 2 * 1323);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LeewayTest,
    testing::Values(LeewayCase{"ALongWavePlaying", {500}, 0, 1, 100, false, 0, true, true},
                    LeewayCase{"SeveralWavesQueued", {200, 150, 100}, 0, 1, 60, false, 0, true, true},
                    LeewayCase{"ALoopedWave", {100}, 3, 1, 50, false, 0, true, true},
                    LeewayCase{"ADeviceThatAsksEarly", {500}, 0, 1, 100, true, 0, true, true},
                    LeewayCase{"AWaveAboutToEnd", {40}, 0, 1, 0, false, 0, false, true},
                    LeewayCase{"NothingQueued", {}, 0, 1, 30, false, 0, false, true},
                    LeewayCase{"AnotherOpenChannelIdle", {500}, 0, 0b11, 100, false, 0, false, true},
                    LeewayCase{"PlayedWellAfterTheLeeway", {500}, 0, 1, 100, false, 100, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Whatever may cut the queue short, or stop it, takes the leeway away at
// once, before the next buffer is mixed.
class LeewayResetTest : public MixerTest, public testing::WithParamInterface<MixerCall> {};

TEST_P(LeewayResetTest, EndsTheLeeway) {
  const Wave w = Open("long.wav", 44100, 1000);
  mix.Play(0, w);
  PullFrames(mix, mix.BufferFrames());
  ASSERT_GT(mix.QueuedAheadUs(), 900'000u);
  GetParam().call(mix, w);
  EXPECT_EQ(mix.QueuedAheadUs(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, LeewayResetTest,
    testing::Values(MixerCall{"FreeingTheWave", [](TWaveMix& m, Wave w) { m.FreeWave(w); }},
                    MixerCall{"Deactivating", [](TWaveMix& m, Wave) { m.SetActivated(false); }},
                    MixerCall{"ClosingTheChannel", [](TWaveMix& m, Wave) { m.SetChannels(0b10); }},
                    MixerCall{"OpeningAnotherChannel", [](TWaveMix& m, Wave) { m.SetChannels(0b11); }}),
    [](const auto& info) { return std::string(info.param.name); });

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value != nullptr)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  ~ScopedEnv() {
    if (old_)
      setenv(name_, old_->c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// How long the device takes to play the wave at path out of its
// queue; nullopt when it is still queued after two seconds.
std::optional<std::chrono::milliseconds> DrainTime(TWaveMix& mix, const std::string& path) {
  const Wave w = mix.OpenWave(path);
  const auto start = std::chrono::steady_clock::now();
  mix.Play(0, w);
  EXPECT_EQ(mix.QueuedPaths(0), std::vector<std::string>{path});
  while (!mix.QueuedPaths(0).empty()) {
    const auto elapsed = std::chrono::steady_clock::now() - start;
    if (elapsed > std::chrono::seconds(2)) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
}

// SDL's own device, pulled by its thread: the way out when ALSA's default
// device cannot be opened and SDL finds a sound server, or a driver is
// asked for by name. Here SDL's disk driver, which pulls in real time
// into a file.
class SdlDevice : public testing::Test {
 protected:
  wavetest::TempDir dir;
  ScopedEnv driver{"SDL_AUDIODRIVER", "disk"};
  ScopedEnv file{"SDL_DISKAUDIOFILE", (dir.Path() / "out.raw").c_str()};
};

TEST_F(SdlDevice, DrainsTheQueueInAboutRealTime) {
  TWaveMix mix(TWaveMix::Output::Device);
  ASSERT_TRUE(mix.HasDevice());
  EXPECT_LE(mix.BufferFrames(), 1024);
  EXPECT_GT(mix.BufferFrames(), 0);
  mix.SetActivated(true);
  mix.SetChannels(1);
  EXPECT_FALSE(mix.FeedOutput()) << "SDL's thread pulls; nothing is written at period ends";
  const auto took = DrainTime(mix, dir.File("tenth.wav", wavetest::Constant(4410, 1000)));
  ASSERT_TRUE(took.has_value());
  EXPECT_GE(took->count(), 70);
  EXPECT_LE(took->count(), 1000);
}

// Through SDL's device the leeway follows the wall clock: what is left of a
// 5 s wave, less the buffers mixed ahead and the one kept in hand, within
// the slack a busy machine gives the audio thread; and it shrinks as the
// wave plays.
TEST_F(SdlDevice, LeewayIsWhatIsLeftOfTheWaveAndShrinks) {
  TWaveMix mix(TWaveMix::Output::Device);
  mix.SetActivated(true);
  mix.SetChannels(1);
  EXPECT_EQ(mix.QueuedAheadUs(), 0u);
  const Wave w = mix.OpenWave(dir.File("five.wav", wavetest::Constant(5 * 44100, 1000)));
  const auto start = std::chrono::steady_clock::now();
  mix.Play(0, w);
  int64_t last_ms = 5000;
  for (int pause_ms : {100, 300}) {
    std::this_thread::sleep_for(std::chrono::milliseconds(pause_ms));
    const auto leeway_ms = static_cast<int64_t>(mix.QueuedAheadUs() / 1000);
    const auto left_ms =
        5000 - std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    EXPECT_GT(leeway_ms, left_ms - 150) << "after " << pause_ms << " ms";
    EXPECT_LT(leeway_ms, left_ms + 150) << "after " << pause_ms << " ms";
    EXPECT_LT(leeway_ms, last_ms);
    last_ms = leeway_ms;
  }
}

// Frees and plays while the audio thread mixes, and is destroyed mid-wave:
// run under the sanitizers or valgrind, a race or a use after free shows.
TEST_F(SdlDevice, FreeAndDestroyWhilePlaying) {
  const std::string path = dir.File("a.wav", wavetest::Constant(300, 1000));
  TWaveMix mix(TWaveMix::Output::Device);
  mix.SetActivated(true);
  mix.SetChannels(1);
  const Wave kept = mix.OpenWave(path);
  for (int i = 0; i < 200; ++i) {
    const Wave w = mix.OpenWave(path);
    mix.Play(0, kept);
    mix.Play(0, w);
    if (i % 3 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    mix.FreeWave(w);
  }
  EXPECT_EQ(mix.PlayedPaths().size(), 400u);
  const std::vector<std::string> queued = mix.QueuedPaths(0);
  EXPECT_FALSE(queued.empty());
  EXPECT_LE(queued.size(), 200u);
  for (const std::string& p : queued) EXPECT_EQ(p, path);
}

// The clock of a device written at period ends, on the application's
// (here virtual) clock: steps of time, frames written, room left after.
struct ClockStep {
  uint64_t advance_us;
  int write;
  int room_after;
};
struct ClockCase {
  const char* name;
  std::vector<ClockStep> steps;
};
void PrintTo(const ClockCase& c, std::ostream* os) { *os << c.name; }

class ClockSinkTest : public testing::TestWithParam<ClockCase> {};

TEST_P(ClockSinkTest, TakesFramesAsADevicePlaysThem) {
  auto sink = plat::MakeClockSink(44100, [] { return plat::Application().NowUs(); });
  ASSERT_EQ(sink->Capacity(), 2068);  // 46.875 ms at 44.1 kHz, rounded up
  EXPECT_EQ(sink->Space(), 2068);
  std::vector<int16_t> frames(2 * 2068);
  for (const ClockStep& step : GetParam().steps) {
    plat::Application().AdvanceBy(step.advance_us / 1000);
    ASSERT_TRUE(sink->Write(frames.data(), step.write));
    EXPECT_EQ(sink->Space(), step.room_after) << "after " << step.advance_us << " us, " << step.write << " frames";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ClockSinkTest,
    testing::Values(ClockCase{"FilledItPlaysOnInRealTime", {{0, 2068, 0}, {10'000, 0, 441}, {20'000, 441, 882}}},
                    ClockCase{"FilledAtEachWrite", {{0, 2068, 0}, {20'000, 882, 0}, {20'000, 882, 0}}},
                    ClockCase{"RunDryItStartsAgainWithTheNextWrite", {{0, 100, 1968}, {50'000, 0, 2068},
                                                                       {50'000, 500, 1568}, {5'000, 0, 1788}}},
                    ClockCase{"NothingWrittenNothingHeld", {{0, 0, 2068}, {100'000, 0, 2068}}}),
    [](const auto& info) { return std::string(info.param.name); });

// A device written by this thread at period ends: SDL's dummy driver asked
// for by name, and the default (no card here: ALSA's default device and
// SDL both fail, and the clock takes the sound). The tests' clock is
// virtual and the loop's period ends are called by hand.
class SinkTest : public testing::TestWithParam<const char*> {
 protected:
  // Ends clock periods, writing at each, until `path` has left the queue:
  // the time that took, in µs; 0 when it was still queued after 2 s.
  uint64_t FeedUntilMixed(TWaveMix& mix, const std::string& path) {
    const uint64_t start = plat::Application().NowUs();
    mix.Play(0, mix.OpenWave(path));
    for (uint64_t t = 0; t <= 2'000'000; t += plat::kClockPeriodUs) {
      EXPECT_TRUE(mix.FeedOutput());
      if (mix.QueuedPaths(0).empty()) return plat::Application().NowUs() - start;
      plat::Application().AdvanceClockTicks(1);
    }
    return 0;
  }
  ScopedEnv driver{"SDL_AUDIODRIVER", GetParam()};
  wavetest::TempDir dir;
};

// The mixer runs a sink's buffer ahead of the clock: a 1 s wave has been
// mixed out of its queue within a period of the clock coming within a
// buffer of its end. Neither at once nor at half speed.
TEST_P(SinkTest, MixesABufferAheadOfTheClock) {
  TWaveMix mix(TWaveMix::Output::Device);
  ASSERT_TRUE(mix.HasDevice());
  ASSERT_TRUE(mix.DeviceOpen());
  const uint64_t buffer_us = static_cast<uint64_t>(mix.BufferFrames()) * 1'000'000 / 44100;
  EXPECT_NEAR(static_cast<double>(buffer_us), static_cast<double>(plat::kSinkBufferUs), 30);
  mix.SetActivated(true);
  mix.SetChannels(1);
  const uint64_t took = FeedUntilMixed(mix, dir.File("second.wav", wavetest::Constant(44100, 1000)));
  EXPECT_GE(took + plat::kClockPeriodUs, 1'000'000 - buffer_us);
  EXPECT_LE(took, 1'000'000 - buffer_us + plat::kClockPeriodUs);
}

// Written only at period ends, the device starts a wave played anywhere in
// a period at the same frame: input may wait for the period's end.
TEST_P(SinkTest, LeewayIsTheTimeToTheNextClockTick) {
  TWaveMix mix(TWaveMix::Output::Device);
  EXPECT_EQ(mix.QueuedAheadUs(), 0u) << "inactive";
  mix.SetActivated(true);
  mix.SetChannels(1);
  for (uint64_t into_ms : {0u, 1u, 7u, 15u}) {
    plat::Application().AdvanceClockTicks(1);
    plat::Application().AdvanceBy(into_ms);
    EXPECT_EQ(mix.QueuedAheadUs(), plat::kClockPeriodUs - 1000 * into_ms) << into_ms << " ms into the period";
  }
  mix.SetActivated(false);
  EXPECT_EQ(mix.QueuedAheadUs(), 0u);
  EXPECT_FALSE(mix.FeedOutput()) << "paused: nothing to write";
}

// The loop asks, with the time it read, whether input may wait for a
// wake-up: with the device written at period ends, until the period's end
// from any moment of it, and no further.
TEST_P(SinkTest, InputMayWaitForThePeriodsEndFromAnyMomentOfIt) {
  TWaveMix mix(TWaveMix::Output::Device);
  mix.SetActivated(true);
  mix.SetChannels(1);
  // The application's own clock late in the period before: the leeway is
  // the one at the time asked about, not at the clock's.
  plat::Application().AdvanceClockTicks(1);
  plat::Application().AdvanceBy(15);
  const uint64_t tick = plat::ClockTickAfter(plat::Application().NowUs());
  for (uint64_t into : {0u, 1u, 7'000u, 15'624u}) {
    const uint64_t now = tick + into;
    EXPECT_TRUE(plat::Application().InputMayWaitUntil(tick + plat::kClockPeriodUs, now)) << into << " us in";
    EXPECT_FALSE(plat::Application().InputMayWaitUntil(tick + 2 * plat::kClockPeriodUs, now)) << into << " us in";
  }
}

// The device closes after a quiet spell and opens again for the next wave,
// which is then mixed in real time; a Play restarts the quiet time.
TEST_P(SinkTest, ClosesWhenQuietAndPlayOpensItAgain) {
  TWaveMix mix(TWaveMix::Output::Device);
  mix.SetActivated(true);
  mix.SetChannels(1);
  mix.CloseIfIdle(0);
  mix.CloseIfIdle(TWaveMix::kIdleCloseUs);
  ASSERT_FALSE(mix.DeviceOpen());
  EXPECT_FALSE(mix.FeedOutput()) << "closed: nothing to write";
  const uint64_t took = FeedUntilMixed(mix, dir.File("half.wav", wavetest::Constant(22050, 1000)));
  EXPECT_TRUE(mix.DeviceOpen());
  EXPECT_GE(took + 2 * plat::kClockPeriodUs, 500'000 - plat::kSinkBufferUs);
  EXPECT_LE(took, 500'000);
  const uint64_t played_at = 10 * TWaveMix::kIdleCloseUs;
  mix.CloseIfIdle(played_at);
  mix.CloseIfIdle(played_at + TWaveMix::kIdleCloseUs - 1);
  EXPECT_TRUE(mix.DeviceOpen());
  mix.CloseIfIdle(played_at + TWaveMix::kIdleCloseUs);
  EXPECT_FALSE(mix.DeviceOpen());
}

INSTANTIATE_TEST_SUITE_P(Drivers, SinkTest, testing::Values("dummy", nullptr),
                         [](const auto& info) { return std::string(info.param ? info.param : "default"); });

// ALSA's devices, through a configuration of the tests' own: the file
// plug-in over the null device, so that every frame written is kept.
// Without AUDIODEV the default device is opened, else the one it names.
struct AlsaCase {
  const char* name;
  const char* audiodev;
  const char* heard_in;  // the file the frames reach
};
void PrintTo(const AlsaCase& c, std::ostream* os) { *os << c.name; }

class AlsaDevice : public testing::TestWithParam<AlsaCase> {
 protected:
  AlsaDevice() {
    std::string conf;
    for (const char* pcm : {"default", "hm_named"})
      conf += std::string("pcm.") + (pcm == std::string("default") ? "!" : "") + pcm +
              " { type file slave.pcm \"hm_null\" file \"" + (dir.Path() / pcm).string() + ".raw\" format raw }\n";
    conf += "pcm.hm_null { type null }\n";
    wavetest::WriteFile(dir.Path() / "asound.conf", conf);
  }
  wavetest::TempDir dir;
  ScopedEnv config{"ALSA_CONFIG_PATH", (dir.Path() / "asound.conf").c_str()};
  ScopedEnv driver{"SDL_AUDIODRIVER", nullptr};
  ScopedEnv device{"AUDIODEV", GetParam().audiodev};
};

TEST_P(AlsaDevice, GetsEveryFrameInOrder) {
  {
    TWaveMix mix(TWaveMix::Output::Device);
    ASSERT_TRUE(mix.HasDevice());
    mix.SetActivated(true);
    mix.SetChannels(1);
    mix.Play(0, mix.OpenWave(dir.File("a.wav", wavetest::Constant(3000, 1234))));
    mix.Play(0, mix.OpenWave(dir.File("b.wav", wavetest::Constant(2000, -2222))));
    for (int period = 0; period < 10; ++period) ASSERT_TRUE(mix.FeedOutput());
    EXPECT_TRUE(mix.QueuedPaths(0).empty());
  }  // closing the device leaves the file complete
  for (const char* pcm : {"default", "hm_named"}) {
    const std::filesystem::path raw = dir.Path() / (std::string(pcm) + ".raw");
    if (pcm != std::string(GetParam().heard_in)) {
      EXPECT_FALSE(std::filesystem::exists(raw)) << pcm;
      continue;
    }
    std::ifstream in(raw, std::ios::binary);
    std::vector<int16_t> frames;
    for (int16_t v; in.read(reinterpret_cast<char*>(&v), sizeof v);) frames.push_back(v);
    const std::vector<Stretch> runs = Stretches(frames);
    ASSERT_GE(runs.size(), 3u);
    EXPECT_EQ(runs[0], (Stretch{1234, 0, 3000}));
    EXPECT_EQ(runs[1], (Stretch{-2222, 3000, 2000}));
    EXPECT_EQ(runs[2].value, 0) << "silence after the waves, written while the device stays open";
    EXPECT_EQ(runs.size(), 3u);
  }
}

INSTANTIATE_TEST_SUITE_P(Devices, AlsaDevice,
                         testing::Values(AlsaCase{"TheDefault", nullptr, "default"},
                                         AlsaCase{"NamedByAudiodev", "hm_named", "hm_named"}),
                         [](const auto& info) { return std::string(info.param.name); });

// How many periods a device is set up with: the fewest it takes without a
// longer buffer, and the device left set up with the count chosen. Each fake
// device answers a count of periods with the buffer it would come to.
struct PeriodsCase {
  const char* name;
  std::vector<unsigned> tries;
  std::map<unsigned, long> buffer_for;  // missing: refused
  unsigned chosen;
  std::vector<unsigned> installs;  // every set-up, in order
};
void PrintTo(const PeriodsCase& c, std::ostream* os) { *os << c.name; }

class Periods : public testing::TestWithParam<PeriodsCase> {};

TEST_P(Periods, FewestThatKeepTheBuffer) {
  const PeriodsCase& c = GetParam();
  constexpr long kLimit = 2067 + 2067 / 4;
  std::vector<unsigned> installs;
  const unsigned chosen = plat::ChoosePeriods(c.tries, kLimit, [&](unsigned n) {
    installs.push_back(n);
    const auto it = c.buffer_for.find(n);
    return it == c.buffer_for.end() ? 0L : it->second;
  });
  EXPECT_EQ(chosen, c.chosen);
  EXPECT_EQ(installs, c.installs);
  if (chosen) {
    EXPECT_EQ(installs.back(), chosen) << "the device must be left set up as chosen";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Devices, Periods,
    testing::Values(PeriodsCase{"TakesTwo", {2, 3}, {{2, 2067}, {3, 2067}}, 2, {2}},
                    PeriodsCase{"MakesTwoIntoThreeLongerOnes", {2, 3}, {{2, 3099}, {3, 2067}}, 3, {2, 3}},
                    PeriodsCase{"RefusesTwo", {2, 3}, {{3, 2067}}, 3, {2, 3}},
                    PeriodsCase{"RoundsTheBufferALittle", {2, 3}, {{2, 2112}}, 2, {2}},
                    PeriodsCase{"EveryCountLonger", {2, 3}, {{2, 3099}, {3, 4000}}, 2, {2, 3, 2}},
                    PeriodsCase{"LongerThenRefused", {2, 3}, {{2, 3099}}, 2, {2, 3, 2}},
                    PeriodsCase{"OnlyTheLastTakenLonger", {2, 3}, {{3, 4000}}, 3, {2, 3}},
                    PeriodsCase{"NoneTaken", {2, 3}, {}, 0, {2, 3}},
                    PeriodsCase{"ACard", {4}, {{4, 2048}}, 4, {4}}),
    [](const auto& info) { return std::string(info.param.name); });

// The device closes after a quiet spell and opens again for the next wave.
// Times are given to CloseIfIdle directly.
struct IdleCase {
  const char* name;
  bool play_long_wave;      // a 5 s wave is still queued at the checks
  uint64_t second_check_us;  // after the first check at 0
  bool open_after;
};

class IdleClose : public testing::TestWithParam<IdleCase> {};

TEST_P(IdleClose, ClosesOnlyWhenQuietLongEnough) {
  const IdleCase& c = GetParam();
  ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
  wavetest::TempDir dir;
  TWaveMix mix(TWaveMix::Output::Device);
  mix.SetActivated(true);
  mix.SetChannels(1);
  if (c.play_long_wave) mix.Play(0, mix.OpenWave(dir.File("long.wav", wavetest::Constant(5 * 44100, 100))));
  const uint64_t t0 = 1'000'000'000;
  mix.CloseIfIdle(t0);
  EXPECT_TRUE(mix.DeviceOpen());
  mix.CloseIfIdle(t0 + c.second_check_us);
  EXPECT_EQ(mix.DeviceOpen(), c.open_after);
  EXPECT_TRUE(mix.HasDevice());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IdleClose,
    testing::Values(IdleCase{"JustBeforeTheTime", false, TWaveMix::kIdleCloseUs - 1, true},
                    IdleCase{"AtTheTime", false, TWaveMix::kIdleCloseUs, false},
                    IdleCase{"WhileAWaveIsQueued", true, TWaveMix::kIdleCloseUs, true},
                    IdleCase{"LongAfterWithAWaveQueued", true, 10 * TWaveMix::kIdleCloseUs, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
