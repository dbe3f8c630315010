#include "platform/sound_mixer.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <limits>
#include <map>
#include <unordered_map>

#include "platform/alsa_messages.h"
#include "platform/application.h"
#include "platform/errors.h"
#include "platform/wave_file.h"

namespace plat {
namespace {

constexpr int kChannelCount = 8;
// About 23 ms at 44.1 kHz: a sound starts at most that late, and the
// device wakes its thread half as often as with 512 frames.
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
  // How this mixer holds SDL's audio: through the subsystem's reference
  // count, or initialised directly (the dummy fallback after the subsystem
  // itself failed).
  enum class AudioHold { None, SubSystem, Direct };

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
  SDL_AudioDeviceID device = 0;  // 0 while closed for being idle, too
  bool sound_on = false;          // a device could be opened
  int buffer_frames = kBufferFrames;
  AudioHold hold = AudioHold::None;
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

  // The real device, else SDL's dummy driver (which pulls the callback in
  // real time), else none. Falling back says so in one line; the game runs
  // silent. The dummy driver asked for by name is no failure.
  void OpenDevice() {
    SilenceAlsaMessages();
    const bool initialised = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    if (initialised) {
      hold = AudioHold::SubSystem;
      device = TryOpen();
      if (device != 0) return;
      // Re-initialising the driver in use would close other devices for nothing.
      const char* driver = SDL_GetCurrentAudioDriver();
      if (driver != nullptr && std::strcmp(driver, "dummy") == 0) return;
    }
    ReportSoundOff(SDL_GetError());
    SDL_AudioQuit();
    if (SDL_AudioInit("dummy") != 0) return;
    if (!initialised) hold = AudioHold::Direct;
    device = TryOpen();
  }

  // After an idle close. Should the device have gone meanwhile, sound is off.
  void Reopen() {
    device = TryOpen();
    if (device == 0) {
      sound_on = false;
      ReportSoundOff(SDL_GetError());
    }
  }

  bool QueuesEmpty() {
    QueueLock lock(device);
    return std::all_of(queues.begin(), queues.end(),
                       [](const ChannelQueue& q) { return q.head == q.entries.size(); });
  }

  void CloseDevice() {
    if (device != 0) SDL_CloseAudioDevice(device);  // waits for the callback to finish
    device = 0;
    if (hold == AudioHold::SubSystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    if (hold == AudioHold::Direct) SDL_AudioQuit();
    hold = AudioHold::None;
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
  Application().AddPeriodHook(this, [this](uint64_t now_us) { CloseIfIdle(now_us); });
  Application().AddInputLeeway(this, [this] { return QueuedAheadUs(); });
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
  if (impl_->output == Output::Device && impl_->device == 0 && impl_->sound_on) impl_->Reopen();
  // With no device nothing would ever drain a queue: the wave is dropped.
  if (impl_->output == Output::Device && impl_->device == 0) return;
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

uint64_t TWaveMix::QueuedAheadUs() const {
  const Impl& m = *impl_;
  if (!m.activated || (m.output == Output::Device && m.device == 0)) return 0;
  const uint64_t until = m.queued_until_us.load(std::memory_order_relaxed);
  const uint64_t now = m.Clock();
  return until > now ? until - now : 0;
}

int TWaveMix::SampleRate() const { return kOutputRate; }

int TWaveMix::BufferFrames() const { return impl_->buffer_frames; }

bool TWaveMix::HasDevice() const { return impl_->sound_on; }

bool TWaveMix::DeviceOpen() const { return impl_->device != 0; }

void TWaveMix::CloseIfIdle(uint64_t now_us) {
  Impl& m = *impl_;
  if (m.device == 0) return;
  if (m.played_since_check) {
    m.played_since_check = false;
    m.quiet_since_us = now_us;
    return;
  }
  // The queues are looked at (under the lock) only once the time is up.
  if (now_us - m.quiet_since_us < kIdleCloseUs || !m.QueuesEmpty()) return;
  SDL_CloseAudioDevice(m.device);
  m.device = 0;
  m.queued_until_us = 0;
}

}  // namespace plat
