// The sound mixer: our stand-in for the WaveMix pack's TWaveMix. Waves are
// opened from PCM WAVE files, decoded and converted to the output format
// once, and queued per channel; each starts when the one before it ended.
//
// Output goes to ALSA's default device, written by the UI thread itself at
// the end of every clock period (platform/sound_sink.h): the loop wakes
// then anyway, and a thread of the audio library would wake on its own
// for every buffer besides. Where that device cannot be opened it goes
// through SDL audio, whose thread pulls the mixer under the device lock
// and after each buffer says how long the queues will go on playing. With
// no sound device the mixer is silent, says so in one line on stderr, and
// nothing else changes. Called from the UI thread only.
//
// After kIdleCloseUs with nothing to play the device is closed, for other
// programs and so that nothing wakes for silence, and the next Play opens
// it again. The application's loop calls FeedOutput and CloseIfIdle once
// per clock period.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace plat {

class TWaveMix {
 public:
  using Wave = int32_t;  // a handle; 0 is no wave

  // How the mixer meets the output: the real device (with SDL's dummy
  // driver, or none, a clock that takes the sound unheard), or no device at
  // all, pulled by tests.
  enum class Output { Device, Manual };
  explicit TWaveMix(Output output = Output::Device);
  static constexpr uint64_t kIdleCloseUs = 3'000'000;
  ~TWaveMix();
  TWaveMix(const TWaveMix&) = delete;
  TWaveMix& operator=(const TWaveMix&) = delete;

  // Inactive, the device is paused: queues wait and Pull gives silence.
  void SetActivated(bool on);
  bool Activated() const;
  void SetChannels(uint8_t mask);  // bit n opens channel n (0 .. 7); closing empties its queue
  uint8_t Channels() const;

  // Reads and decodes a PCM WAVE file, once per path: later calls for the
  // same path reuse the samples but each gives a new handle. Throws
  // plat::Exception when it is missing or not PCM WAVE.
  Wave OpenWave(const std::string& utf8_path);
  // Appends the wave to the channel's queue, played loops + 1 times. Throws
  // when the mixer is not activated, the channel is not open or the wave
  // does not exist. Flags other than 0 also append; negative loops play once.
  // With no device at all the wave is recorded in PlayedPaths and dropped.
  void Play(int channel, Wave wave, int flags = 0, int loops = 0);
  // Takes the wave out of every queue and releases it. Throws for no wave.
  void FreeWave(Wave wave);

  // For tests and measurements.
  std::vector<std::string> QueuedPaths(int channel) const;  // head first
  std::vector<std::string> PlayedPaths() const;  // every Play, in order
  // Mixes the next frames (stereo S16 at SampleRate()) into out; what the
  // audio callback does. Manual output only; throws for Device output.
  void Pull(int16_t* out, int frames);
  int SampleRate() const;
  int BufferFrames() const;  // frames per buffer of SDL's device (at most 1024), or that a sink holds
  bool HasDevice() const;    // sound goes somewhere (a card, or a clock for SDL's dummy driver)
  bool DeviceOpen() const;   // ... and the device is open now, not closed while idle

  // Mixes what the device written by this thread has room for and writes
  // it; what the application's loop does at every period end. Returns
  // whether it should be called at the next period end too (the device is
  // open and the mixer active). Nothing with SDL's device or Manual output.
  bool FeedOutput();

  // For how long from now a wave played now would start no sooner than one
  // played at the end of that time. Written at period ends, the device
  // starts any wave played within the period at the same frame: the time
  // to the next clock tick. Through SDL's device: while every open channel
  // is still playing what it had queued (one device buffer is kept back);
  // 0 while a channel is idle or the device is closed. 0 while paused or
  // with no device. The
  // application's loop reads input only at the end of a clock period while
  // that period ends within this time.
  uint64_t QueuedAheadUs() const;
  // The same from `now_us` on the application's clock (SDL's device
  // follows the steady clock of its own thread instead).
  uint64_t QueuedAheadUs(uint64_t now_us) const;

  // Closes the device once nothing has been queued or heard for
  // kIdleCloseUs; `now_us` is any steady clock in microseconds.
  void CloseIfIdle(uint64_t now_us);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace plat
