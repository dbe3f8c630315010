#include <alsa/asoundlib.h>

#include <cerrno>

#include "platform/sound_sink.h"

namespace plat {
namespace {

class AlsaSink final : public TSoundSink {
 public:
  AlsaSink(snd_pcm_t* pcm, int capacity) : pcm_(pcm), capacity_(capacity) {}
  ~AlsaSink() override { snd_pcm_close(pcm_); }
  AlsaSink(const AlsaSink&) = delete;
  AlsaSink& operator=(const AlsaSink&) = delete;

  int Space() override {
    if (lost_) return -1;
    snd_pcm_sframes_t avail = snd_pcm_avail(pcm_);
    if (avail < 0) {
      if (!Recover(static_cast<int>(avail))) return -1;
      avail = snd_pcm_avail(pcm_);
      if (avail < 0) return Recover(static_cast<int>(avail)) ? 0 : -1;
    }
    return avail > capacity_ ? capacity_ : static_cast<int>(avail);
  }

  bool Write(const int16_t* frames, int count) override {
    if (lost_) return false;
    for (int tries = 0; count > 0 && tries < 2; ++tries) {
      const snd_pcm_sframes_t n = snd_pcm_writei(pcm_, frames, static_cast<snd_pcm_uframes_t>(count));
      if (n == -EAGAIN) return true;  // full after all: the rest waits for the next period
      if (n < 0) {
        if (!Recover(static_cast<int>(n))) return false;
        continue;
      }
      frames += 2 * n;
      count -= static_cast<int>(n);
    }
    return true;
  }

  int Capacity() const override { return capacity_; }

 private:
  // An underrun (the UI thread came too late) or a suspend is mended at
  // once and without waiting; anything else means the device has gone.
  bool Recover(int err) {
    if (err == -EPIPE) return Prepared();
    if (err == -ESTRPIPE) {
      const int r = snd_pcm_resume(pcm_);
      return r == -EAGAIN || r == 0 || Prepared();  // still waking up: the next period tries again
    }
    if (err == -EAGAIN) return true;
    lost_ = true;
    return false;
  }

  bool Prepared() {
    if (snd_pcm_prepare(pcm_) == 0) return true;
    lost_ = true;
    return false;
  }

  snd_pcm_t* pcm_;
  int capacity_;
  bool lost_ = false;
};

// The device's hardware side: interleaved stereo S16 at exactly `rate`
// (the plug layer of "default" converts), a buffer of `buffer` frames in
// `periods` periods. Returns the buffer it came to, 0 when refused.
long SetHardware(snd_pcm_t* pcm, unsigned rate, snd_pcm_uframes_t buffer, unsigned periods, std::string& error) {
  snd_pcm_hw_params_t* hw = nullptr;
  snd_pcm_hw_params_alloca(&hw);
  snd_pcm_uframes_t period = 0;
  snd_pcm_hw_free(pcm);  // set up by an earlier try
  int err = snd_pcm_hw_params_any(pcm, hw);
  if (err >= 0) err = snd_pcm_hw_params_set_access(pcm, hw, SND_PCM_ACCESS_RW_INTERLEAVED);
  if (err >= 0) err = snd_pcm_hw_params_set_format(pcm, hw, SND_PCM_FORMAT_S16);
  if (err >= 0) err = snd_pcm_hw_params_set_channels(pcm, hw, 2);
  if (err >= 0) err = snd_pcm_hw_params_set_rate(pcm, hw, rate, 0);
  if (err >= 0) err = snd_pcm_hw_params_set_buffer_size_near(pcm, hw, &buffer);
  if (err >= 0) {
    period = buffer / periods;
    err = snd_pcm_hw_params_set_period_size_near(pcm, hw, &period, nullptr);
  }
  if (err >= 0) err = snd_pcm_hw_params(pcm, hw);
  if (err >= 0) err = snd_pcm_get_params(pcm, &buffer, &period);
  if (err < 0) {
    error = snd_strerror(err);
    return 0;
  }
  return static_cast<long>(buffer);
}

// Starts playing with the first frame written, and after an underrun stops
// (to be prepared again) rather than play the stale buffer round.
bool SetSoftware(snd_pcm_t* pcm, snd_pcm_uframes_t buffer, std::string& error) {
  snd_pcm_sw_params_t* sw = nullptr;
  snd_pcm_sw_params_alloca(&sw);
  int err = snd_pcm_sw_params_current(pcm, sw);
  if (err >= 0) err = snd_pcm_sw_params_set_start_threshold(pcm, sw, 1);
  if (err >= 0) err = snd_pcm_sw_params_set_stop_threshold(pcm, sw, buffer);
  if (err >= 0) err = snd_pcm_sw_params(pcm, sw);
  if (err >= 0) err = snd_pcm_prepare(pcm);
  if (err < 0) {
    error = snd_strerror(err);
    return false;
  }
  return true;
}

}  // namespace

unsigned ChoosePeriods(std::span<const unsigned> periods, long limit, const std::function<long(unsigned)>& install) {
  unsigned oversized = 0, current = 0;  // current: what the device is set up with now
  for (const unsigned n : periods) {
    const long buffer = install(n);
    current = buffer > 0 ? n : 0;
    if (!current) continue;
    if (buffer <= limit) return n;
    if (!oversized) oversized = n;
  }
  if (oversized && oversized != current && install(oversized) <= 0) return 0;
  return oversized;
}

std::unique_ptr<TSoundSink> OpenAlsaSink(const std::string& name, int rate, std::string& error) {
  snd_pcm_t* pcm = nullptr;
  const int err = snd_pcm_open(&pcm, name.c_str(), SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK);
  if (err < 0) {
    error = snd_strerror(err);
    return nullptr;
  }
  // A sound server's plug-in wakes its server, and a thread of its own in
  // the game, once a period; PipeWire also runs its whole graph at the
  // period's length (rounded down to a power of two). So there the buffer
  // is in as few periods as the plug-in takes without making the buffer
  // longer: two for PipeWire's (a period of 23 ms, a 21 ms quantum); for
  // PulseAudio's, which takes no fewer than three, that comes to three of
  // one clock period each. A card may report where it plays only per
  // period: there it is four, so that how much the buffer holds is known
  // to within a few ms.
  const auto target = static_cast<snd_pcm_uframes_t>(kSinkBufferUs * static_cast<unsigned>(rate) / 1'000'000);
  long buffer = 0;
  auto install = [&](unsigned periods) {
    return buffer = SetHardware(pcm, static_cast<unsigned>(rate), target, periods, error);
  };
  const long limit = static_cast<long>(target + target / 4);
  static constexpr unsigned kServer[] = {2, 3}, kCard[] = {4};
  const unsigned periods = ChoosePeriods(snd_pcm_type(pcm) == SND_PCM_TYPE_IOPLUG ? std::span<const unsigned>(kServer)
                                                                                 : std::span<const unsigned>(kCard),
                                         limit, install);
  if (!periods || !SetSoftware(pcm, static_cast<snd_pcm_uframes_t>(buffer), error)) {
    snd_pcm_close(pcm);
    return nullptr;
  }
  error.clear();  // an earlier try's
  return std::make_unique<AlsaSink>(pcm, static_cast<int>(buffer));
}

}  // namespace plat
