// Where the sound mixer's frames go when the UI thread writes them itself,
// at the end of every clock period, instead of a thread of the audio
// library waking for every buffer: an ALSA device opened without blocking,
// or a clock that plays nothing (SDL's dummy driver asked for by name, or
// no device at all) but takes the frames in real time all the same.
//
// A sink holds about kSinkBufferUs of frames. The mixer fills it at each
// period end, so what it holds falls to about two clock periods before the
// next: enough for a late wake-up, and for a sound server that reads a
// quantum of ~21 ms at a time.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "platform/timer.h"

namespace plat {

inline constexpr uint64_t kSinkBufferUs = 3 * kClockPeriodUs;

class TSoundSink {
 public:
  virtual ~TSoundSink() = default;
  // Stereo S16 frames that may be written now without waiting; -1 once the
  // device has gone (unplugged, its server stopped).
  virtual int Space() = 0;
  // Writes frames (at most Space()); false once the device has gone.
  virtual bool Write(const int16_t* frames, int count) = 0;
  // Frames it holds at most.
  virtual int Capacity() const = 0;
};

// The ALSA device `name` ("default" unless AUDIODEV names one), stereo S16
// at `rate` frames a second. nullptr with the reason in `error` when it
// cannot be opened so.
std::unique_ptr<TSoundSink> OpenAlsaSink(const std::string& name, int rate, std::string& error);

// Of `periods` (fewest first), the first a device takes with its buffer at
// most `limit` frames, else the first it takes at all. `install(n)` sets the
// device up with n periods and returns the buffer it came to (0: refused);
// the device is left set up with the count returned (0: none taken).
unsigned ChoosePeriods(std::span<const unsigned> periods, long limit, const std::function<long(unsigned)>& install);

// Takes frames as a device would play them at `rate`, by `now_us` (any
// steady clock in µs); after it has run dry it starts again with the next
// write, as a device does after an underrun.
std::unique_ptr<TSoundSink> MakeClockSink(int rate, std::function<uint64_t()> now_us);

}  // namespace plat
