/*
 * Models a sound output without playing anything: frames count as played at the given rate from
 * the first write on, so free space grows back as the supplied clock advances.
 */
#include <utility>

#include "platform/sound_sink.h"

namespace plat {
namespace {

class ClockSink final : public TSoundSink {
 public:
  ClockSink(int rate, std::function<uint64_t()> now_us)
      : rate_(static_cast<uint64_t>(rate)),
        now_us_(std::move(now_us)),
        capacity_(static_cast<int>((kSinkBufferUs * rate_ + 999'999) / 1'000'000)) {}

  int Space() override { return capacity_ - static_cast<int>(Held()); }

  bool Write(const int16_t* /*frames*/, int count) override {
    if (count <= 0) return true;
    if (Held() == 0) {  // run dry (or never started): playing starts now
      start_us_ = now_us_();
      written_ = 0;
    }
    written_ += static_cast<uint64_t>(count);
    return true;
  }

  int Capacity() const override { return capacity_; }

 private:
  // Frames written and not yet played.
  uint64_t Held() const {
    if (written_ == 0) return 0;
    // Rounds down, so a frame counts as played only once its whole time has passed: at 44100
    // frames a second, 1000 microseconds give 44.
    const uint64_t played = (now_us_() - start_us_) * rate_ / 1'000'000;
    return played >= written_ ? 0 : written_ - played;
  }

  // Must stay declared before capacity_, whose initialiser reads it.
  uint64_t rate_;
  std::function<uint64_t()> now_us_;
  int capacity_;
  uint64_t start_us_ = 0;
  uint64_t written_ = 0;  // since start_us_
};

}  // namespace

std::unique_ptr<TSoundSink> MakeClockSink(int rate, std::function<uint64_t()> now_us) {
  return std::make_unique<ClockSink>(rate, std::move(now_us));
}

}  // namespace plat
