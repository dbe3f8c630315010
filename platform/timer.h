// Timers with the behaviour of the Windows message timer on the desktop's
// clock. The clock ticks every kClockPeriodUs; a timer's interval is raised
// to at least 10 ms and rounded up to whole clock periods, and its ticks fall
// due on the clock's ticks. A tick is delivered on the UI thread when due,
// never while another handler runs; ticks that fall due meanwhile are
// delivered once afterwards, never stored up, and the timer keeps its
// rhythm. Ticks due in the same clock period go earliest first, ties in the
// order the timers were created.
//
// Times here are microseconds on the application's clock (see
// TApplication::NowUs), whose clock ticks lie at whole multiples of
// kClockPeriodUs.
#pragma once

#include <cstdint>
#include <functional>

namespace plat {

// The period of the desktop's clock: 15.625 ms, 64 ticks a second, the
// default of every NT-family Windows.
inline constexpr uint64_t kClockPeriodUs = 15625;
// Windows raises every timer interval to at least this.
inline constexpr uint32_t kMinTimerIntervalMs = 10;

// The period, in whole clock periods, of a timer of the given interval.
uint64_t ClockPeriodsOf(uint32_t interval_ms);
// The first clock tick after `us` (strictly later).
uint64_t ClockTickAfter(uint64_t us);
// The first clock tick at or after `us`.
uint64_t ClockTickAtOrAfter(uint64_t us);

class TTimer {
 public:
  TTimer();
  ~TTimer();
  TTimer(const TTimer&) = delete;
  TTimer& operator=(const TTimer&) = delete;

  // Starting a timer (or changing the interval of a running one) schedules
  // its first tick on the first clock tick at least one period from now.
  void SetInterval(uint32_t ms);
  uint32_t Interval() const { return interval_; }
  // The interval as the clock delivers it.
  uint64_t PeriodUs() const { return period_us_; }
  void SetEnabled(bool on);
  bool Enabled() const { return enabled_; }

  std::function<void()> OnTimer;

  // Called by the application's loop only.
  uint64_t NextDueUs() const { return next_due_; }
  void Fire(uint64_t now_us);

 private:
  void Schedule();
  uint32_t interval_ = 1000;
  uint64_t period_us_ = 0;
  bool enabled_ = true;
  uint64_t next_due_ = 0;
};

// The enabled timer due at or before `now_us` that is delivered first, or
// nullptr.
TTimer* EarliestDueTimer(uint64_t now_us);
// The time of the next tick of any enabled timer, or UINT64_MAX.
uint64_t NextTimerDue();

}  // namespace plat
