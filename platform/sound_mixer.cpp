#include "platform/sound_mixer.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <map>
#include <unordered_map>

#include "platform/alsa_messages.h"
#include "platform/application.h"
#include "platform/errors.h"
#include "platform/sound_sink.h"
#include "platform/timer.h"
#include "platform/wave_file.h"

namespace plat {
namespace {

constexpr int kChannelCount = 8;
// SDL's device: about 23 ms at 44.1 kHz; a sound starts at most that late,
// and the device wakes its thread half as often as with 512 frames.
constexpr int kBufferFrames = 1024;
constexpr int kMixBlockFrames = 256;

// One file's samples, decoded once and shared by every handle and every
// queued play of it, so freeing a handle never pulls samples from under a
// play.
struct DecodedWave {
  std::string path;
  std::vector<int16_t> samples;  // stereo S16 at kOutputRate
};
using WaveData = std::shared_ptr<const DecodedWave>;

// One play of a wave in a channel's queue.
struct QueueEntry {
  TWaveMix::Wave wave = 0;
  WaveData data;  // keeps the samples alive; never touched by the audio thread
  const int16_t* samples = nullptr;
  std::size_t frames = 0;
  std::size_t pos = 0;  // next frame to play
  int repeats_left = 0;
};

// A channel's queue. The audio thread only moves positions and `head`, so it
// never allocates or frees; the UI thread drops played entries (Compact)
// whenever it holds the lock anyway.
struct ChannelQueue {
  std::vector<QueueEntry> entries;
  std::size_t head = 0;  // entries before it have been played

  void Compact() {
    entries.erase(entries.begin(), entries.begin() + static_cast<std::ptrdiff_t>(head));
    head = 0;
  }

  // Adds the next `frames` frames of this queue to acc; a wave that ends
  // mid-buffer is followed by the next one in the same buffer, without a gap.
  void MixInto(int32_t* acc, int frames) {
    int done = 0;
    while (done < frames && head < entries.size()) {
      QueueEntry& e = entries[head];
      const std::size_t n = std::min<std::size_t>(frames - done, e.frames - e.pos);
      const int16_t* src = e.samples + 2 * e.pos;
      for (std::size_t i = 0; i < 2 * n; ++i) acc[2 * done + i] += src[i];
      e.pos += n;
      done += static_cast<int>(n);
      if (e.pos < e.frames) continue;
      if (e.repeats_left > 0 && e.frames > 0) {
        --e.repeats_left;
        e.pos = 0;
      } else {
        ++head;
      }
    }
  }
};
using Queues = std::array<ChannelQueue, kChannelCount>;

// Sums every channel with saturation: what the audio callback does.
void MixQueues(Queues& queues, int16_t* out, int frames) {
  int32_t acc[2 * kMixBlockFrames];
  while (frames > 0) {
    const int n = std::min(frames, kMixBlockFrames);
    std::fill_n(acc, 2 * n, 0);
    for (ChannelQueue& q : queues) q.MixInto(acc, n);
    for (int i = 0; i < 2 * n; ++i) out[i] = static_cast<int16_t>(std::clamp(acc[i], -32768, 32767));
    out += 2 * n;
    frames -= n;
  }
}

// Frames still to be mixed on the least busy of the open channels: 0 when
// one of them is idle, or none is open.
std::size_t LeastQueuedFrames(const Queues& queues, uint8_t channels) {
  std::size_t least = 0;
  bool any = false;
  for (int c = 0; c < kChannelCount; ++c) {
    if ((channels >> c & 1) == 0) continue;
    std::size_t frames = 0;
    const ChannelQueue& q = queues[c];
    for (std::size_t i = q.head; i < q.entries.size(); ++i) {
      const QueueEntry& e = q.entries[i];
      frames += e.frames - e.pos + static_cast<std::size_t>(e.repeats_left) * e.frames;
    }
    least = any ? std::min(least, frames) : frames;
    any = true;
  }
  return least;
}

uint64_t SteadyUs() {
  return static_cast<uint64_t>(
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
          .count());
}

// The one line a player without a sound card sees, once a run, with SDL's
// reason (the audio library's own lines are silenced).
void ReportSoundOff(const std::string& reason) {
  static bool reported = false;
  if (reported) return;
  reported = true;
  if (reason.empty()) std::fprintf(stderr, "hollowmere: no sound device, sound is off\n");
  else std::fprintf(stderr, "hollowmere: no sound device, sound is off (%s)\n", reason.c_str());
}

// Holds the device lock, when there is a device, for as long as it lives.
class QueueLock {
 public:
  explicit QueueLock(SDL_AudioDeviceID device) : device_(device) {
    if (device_ != 0) SDL_LockAudioDevice(device_);
  }
  ~QueueLock() {
    if (device_ != 0) SDL_UnlockAudioDevice(device_);
  }
  QueueLock(const QueueLock&) = delete;
  QueueLock& operator=(const QueueLock&) = delete;

 private:
  SDL_AudioDeviceID device_;
};

}  // namespace

struct TWaveMix::Impl {
  // Where the sound goes, chosen once at the first open: an ALSA device
  // or a clock (SDL's dummy driver asked for, or no device), both written
  // by this thread at each period end; or a device of SDL's, whose own
  // thread pulls the callback (the sound server SDL finds when ALSA's
  // default device cannot be opened, or another driver asked for by name).
  enum class Route { Alsa, Clock, Sdl };

  Output output;
  bool activated = false;
  uint8_t channels = 0;
  std::map<std::string, WaveData> cache;  // by path: each file decoded once
  std::unordered_map<Wave, WaveData> waves;
  Wave next_wave = 1;
  std::vector<WaveData> played;  // one per Play call, for PlayedPaths
  // Shared with the audio thread: the queues and the channel mask under the
  // device lock, queued_until_us without it.
  Queues queues;
  // Until when (on Clock) a wave played now starts no sooner than one
  // played later: every open channel still has more than a buffer queued.
  // Set after each mix; 0 once a queue may have been cut short.
  std::atomic<uint64_t> queued_until_us{0};
  Route route = Route::Clock;
  SDL_AudioDeviceID device = 0;  // 0 while closed for being idle, too
  bool holds_sdl_audio = false;  // the audio subsystem was initialised for it
  std::unique_ptr<TSoundSink> sink;  // nullptr while closed for being idle, too
  std::vector<int16_t> mixed;        // what a period's write mixes, made at open
  bool sound_on = false;             // a device could be opened
  int buffer_frames = kBufferFrames;
  bool played_since_check = true;  // for CloseIfIdle
  uint64_t quiet_since_us = 0;

  explicit Impl(Output out) : output(out) {}

  // Pulled output follows the application's clock (a test's virtual one);
  // the device's thread cannot read that, so a device uses the steady clock.
  uint64_t Clock() const { return output == Output::Manual ? Application().NowUs() : SteadyUs(); }

  // After a buffer is mixed (under the device lock). A device may ask for
  // its next buffer early, by up to one buffer: that much is kept back.
  void Mixed() {
    const uint64_t frames = LeastQueuedFrames(queues, channels);
    const uint64_t rate = kOutputRate;
    const uint64_t buffer = static_cast<uint64_t>(buffer_frames);
    queued_until_us.store(frames > buffer ? Clock() + (frames - buffer) * 1'000'000 / rate : 0,
                          std::memory_order_relaxed);
  }

  static void Callback(void* userdata, Uint8* stream, int len) {
    auto* m = static_cast<Impl*>(userdata);
    MixQueues(m->queues, reinterpret_cast<int16_t*>(stream), len / 4);
    m->Mixed();
  }

  bool Open() const { return device != 0 || sink != nullptr; }

  SDL_AudioDeviceID TryOpen() {
    SDL_AudioSpec want{};
    want.freq = kOutputRate;
    want.format = AUDIO_S16SYS;
    want.channels = kOutputChannels;
    want.samples = kBufferFrames;
    want.callback = Callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    const SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (id != 0) {
      buffer_frames = have.samples;
      sound_on = true;
      SDL_PauseAudioDevice(id, activated ? 0 : 1);
    }
    played_since_check = true;
    return id;
  }

  void UseSink(std::unique_ptr<TSoundSink> opened) {
    sink = std::move(opened);
    mixed.assign(2 * static_cast<std::size_t>(sink->Capacity()), 0);
    buffer_frames = sink->Capacity();
    sound_on = true;
    played_since_check = true;
  }

  // On the application's clock: the wall clock in the window, a test's
  // virtual one headless.
  void UseClock() {
    UseSink(MakeClockSink(kOutputRate, [] { return Application().NowUs(); }));
  }

  bool TryAlsa(std::string& error) {
    const char* name = std::getenv("AUDIODEV");  // SDL's name for the device, kept
    std::unique_ptr<TSoundSink> opened = OpenAlsaSink(name && *name ? name : "default", kOutputRate, error);
    if (!opened) return false;
    UseSink(std::move(opened));
    return true;
  }

  // ALSA's default device (through a sound server's plug-in where there is
  // one), else whatever SDL finds, else nothing: a player without a sound
  // card is told in one line and the game runs silent, its sounds taken by
  // the clock. The dummy driver asked for by name is no failure.
  void OpenDevice() {
    SilenceAlsaMessages();
    const char* asked = std::getenv("SDL_AUDIODRIVER");
    const std::string driver = asked ? asked : "";
    if (driver == "dummy") {
      route = Route::Clock;
      UseClock();
      return;
    }
    std::string reason;
    if (driver.empty() || driver == "alsa") {
      route = Route::Alsa;
      if (TryAlsa(reason)) return;
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
      holds_sdl_audio = true;
      device = TryOpen();
      if (device != 0) {
        route = Route::Sdl;
        return;
      }
      reason = SDL_GetError();
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      holds_sdl_audio = false;
    } else {
      reason = SDL_GetError();
    }
    ReportSoundOff(reason);
    route = Route::Clock;
    UseClock();
  }

  // After an idle close. Should the device have gone meanwhile, sound is off.
  void Reopen() {
    std::string reason;
    switch (route) {
      case Route::Clock:
        UseClock();
        return;
      case Route::Alsa:
        if (TryAlsa(reason)) return;
        break;
      case Route::Sdl:
        device = TryOpen();
        if (device != 0) return;
        reason = SDL_GetError();
        break;
    }
    sound_on = false;
    ReportSoundOff(reason);
  }

  // Fills the sink up: what a wave played since the last write starts
  // with. A device that has gone leaves its sound to the clock, silent,
  // until the next open after an idle close tries it again.
  bool Feed() {
    if (!sink || !activated) return false;
    int room = sink->Space();
    if (room < 0) {
      UseClock();
      room = sink->Space();
    }
    if (room > 0) {
      MixQueues(queues, mixed.data(), room);
      if (!sink->Write(mixed.data(), room)) UseClock();
    }
    return true;
  }

  bool QueuesEmpty() {
    QueueLock lock(device);
    return std::all_of(queues.begin(), queues.end(),
                       [](const ChannelQueue& q) { return q.head == q.entries.size(); });
  }

  void CloseDevice() {
    if (device != 0) SDL_CloseAudioDevice(device);  // waits for the callback to finish
    device = 0;
    sink.reset();
    if (holds_sdl_audio) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    holds_sdl_audio = false;
  }

  const WaveData& Find(Wave wave) const {
    const auto it = waves.find(wave);
    if (it == waves.end()) throw Exception("no such wave");
    return it->second;
  }

  WaveData Load(const std::string& path) {
    const auto it = cache.find(path);
    if (it != cache.end()) return it->second;
    auto data = std::make_shared<DecodedWave>(DecodedWave{path, DecodeWaveFile(path)});
    cache.emplace(path, data);
    return data;
  }
};

TWaveMix::TWaveMix(Output output) : impl_(std::make_unique<Impl>(output)) {
  if (output != Output::Device) return;
  impl_->OpenDevice();
  Application().AddPeriodHook(this, [this](uint64_t now_us) {
    const bool again = FeedOutput();
    CloseIfIdle(now_us);
    return again && impl_->Open();
  });
  Application().AddInputLeeway(this, [this](uint64_t now_us) { return QueuedAheadUs(now_us); });
}

// The device stops before impl_ (and with it every wave) is freed.
TWaveMix::~TWaveMix() {
  Application().RemovePeriodHooks(this);
  Application().RemoveInputLeeway(this);
  impl_->CloseDevice();
}

void TWaveMix::SetActivated(bool on) {
  impl_->activated = on;
  if (!on) impl_->queued_until_us = 0;
  if (impl_->device != 0) SDL_PauseAudioDevice(impl_->device, on ? 0 : 1);
}

bool TWaveMix::Activated() const { return impl_->activated; }

void TWaveMix::SetChannels(uint8_t mask) {
  QueueLock lock(impl_->device);
  impl_->channels = mask;
  impl_->queued_until_us = 0;
  // A closed channel stops: its queue would otherwise hold waves forever.
  for (int c = 0; c < kChannelCount; ++c) {
    if ((mask >> c & 1) == 0) impl_->queues[c] = ChannelQueue{};
  }
}

uint8_t TWaveMix::Channels() const { return impl_->channels; }

TWaveMix::Wave TWaveMix::OpenWave(const std::string& utf8_path) {
  if (impl_->next_wave == std::numeric_limits<Wave>::max()) throw Exception("too many waves");
  WaveData data = impl_->Load(utf8_path);
  const Wave wave = impl_->next_wave++;
  impl_->waves.emplace(wave, std::move(data));
  return wave;
}

void TWaveMix::Play(int channel, Wave wave, int /*flags*/, int loops) {
  if (!impl_->activated) throw Exception("sound mixer is not activated");
  if (channel < 0 || channel >= kChannelCount || (impl_->channels >> channel & 1) == 0)
    throw Exception("sound channel is not open");
  const WaveData& data = impl_->Find(wave);
  impl_->played.push_back(data);
  if (impl_->output == Output::Device && !impl_->Open() && impl_->sound_on) impl_->Reopen();
  // With no device nothing would ever drain a queue: the wave is dropped.
  if (impl_->output == Output::Device && !impl_->Open()) return;
  impl_->played_since_check = true;
  QueueEntry entry{wave, data, data->samples.data(), data->samples.size() / 2, 0, std::max(loops, 0)};
  QueueLock lock(impl_->device);
  ChannelQueue& queue = impl_->queues[channel];
  queue.Compact();
  queue.entries.push_back(std::move(entry));
}

void TWaveMix::FreeWave(Wave wave) {
  impl_->Find(wave);
  {
    QueueLock lock(impl_->device);
    for (ChannelQueue& queue : impl_->queues) {
      queue.Compact();
      std::erase_if(queue.entries, [wave](const QueueEntry& e) { return e.wave == wave; });
    }
    impl_->queued_until_us = 0;
  }
  impl_->waves.erase(wave);
}

std::vector<std::string> TWaveMix::QueuedPaths(int channel) const {
  std::vector<std::string> paths;
  if (channel < 0 || channel >= kChannelCount) return paths;
  QueueLock lock(impl_->device);
  const ChannelQueue& queue = impl_->queues[channel];
  for (std::size_t i = queue.head; i < queue.entries.size(); ++i) paths.push_back(queue.entries[i].data->path);
  return paths;
}

std::vector<std::string> TWaveMix::PlayedPaths() const {
  std::vector<std::string> paths;
  paths.reserve(impl_->played.size());
  for (const WaveData& data : impl_->played) paths.push_back(data->path);
  return paths;
}

void TWaveMix::Pull(int16_t* out, int frames) {
  if (impl_->output != Output::Manual) throw Exception("sound mixer output is not manual");
  if (frames <= 0) return;
  // An inactive mixer is a paused device: silence, and the queues wait.
  if (!impl_->activated) {
    std::fill_n(out, 2 * frames, int16_t{0});
    return;
  }
  MixQueues(impl_->queues, out, frames);
  impl_->Mixed();
}

bool TWaveMix::FeedOutput() { return impl_->Feed(); }

uint64_t TWaveMix::QueuedAheadUs() const { return QueuedAheadUs(Application().NowUs()); }

uint64_t TWaveMix::QueuedAheadUs(uint64_t now_us) const {
  const Impl& m = *impl_;
  if (!m.activated) return 0;
  if (m.output == Output::Device) {
    if (!m.sound_on) return 0;
    // Written only at period ends, a sink starts a wave played now exactly
    // where it would start one played at the end of the period.
    if (m.route != Impl::Route::Sdl) return ClockTickAfter(now_us) - now_us;
    if (m.device == 0) return 0;
  }
  const uint64_t until = m.queued_until_us.load(std::memory_order_relaxed);
  const uint64_t now = m.Clock();
  return until > now ? until - now : 0;
}

int TWaveMix::SampleRate() const { return kOutputRate; }

int TWaveMix::BufferFrames() const { return impl_->buffer_frames; }

bool TWaveMix::HasDevice() const { return impl_->sound_on; }

bool TWaveMix::DeviceOpen() const { return impl_->Open(); }

void TWaveMix::CloseIfIdle(uint64_t now_us) {
  Impl& m = *impl_;
  if (!m.Open()) return;
  if (m.played_since_check) {
    m.played_since_check = false;
    m.quiet_since_us = now_us;
    return;
  }
  // The queues are looked at (under the lock) only once the time is up.
  if (now_us - m.quiet_since_us < kIdleCloseUs || !m.QueuesEmpty()) return;
  if (m.device != 0) SDL_CloseAudioDevice(m.device);
  m.device = 0;
  m.sink.reset();
  m.queued_until_us = 0;
}

}  // namespace plat
