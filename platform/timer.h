// Timers with the behaviour of the Windows message timer: a tick is
// delivered on the UI thread when due, never while another handler runs;
// ticks that fall due meanwhile are delivered once afterwards, never stored
// up, and the timer keeps its rhythm.
#pragma once

#include <cstdint>
#include <functional>

namespace plat {

class TTimer {
 public:
  TTimer();
  ~TTimer();
  TTimer(const TTimer&) = delete;
  TTimer& operator=(const TTimer&) = delete;

  // Starting a timer (or changing the interval of a running one) schedules
  // its first tick one interval from now.
  void SetInterval(uint32_t ms);
  uint32_t Interval() const { return interval_; }
  void SetEnabled(bool on);
  bool Enabled() const { return enabled_; }

  std::function<void()> OnTimer;

  // Called by the application's loop only.
  uint64_t NextDue() const { return next_due_; }
  void Fire(uint64_t now);

 private:
  uint32_t interval_ = 1000;
  bool enabled_ = true;
  uint64_t next_due_ = 0;
};

// The earliest enabled timer due at or before `now`, or nullptr.
TTimer* EarliestDueTimer(uint64_t now);
// The time of the next tick of any enabled timer, or UINT64_MAX.
uint64_t NextTimerDue();

}  // namespace plat
