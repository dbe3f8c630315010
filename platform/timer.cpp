/*
 * Keeps one list of live timers, which each joins when constructed and leaves when destroyed. The
 * loop can ask NextTimerDue when to wake, take a timer from EarliestDueTimer and call its Fire,
 * which moves the due time on before dispatching OnTimer. The list has no lock, so it belongs to
 * one thread.
 */
#include "platform/timer.h"

#include <algorithm>
#include <vector>

#include "platform/application.h"

namespace plat {
namespace {

// In creation order: that is the order of ties.
std::vector<TTimer*>& Timers() {
  static std::vector<TTimer*> timers;
  return timers;
}

}  // namespace

// Rounds up: 50 ms is 3.2 periods and gives 4.
uint64_t ClockPeriodsOf(uint32_t interval_ms) {
  const uint64_t us = uint64_t{std::max(interval_ms, kMinTimerIntervalMs)} * 1000;
  return (us + kClockPeriodUs - 1) / kClockPeriodUs;
}

uint64_t ClockTickAfter(uint64_t us) { return (us / kClockPeriodUs + 1) * kClockPeriodUs; }

uint64_t ClockTickAtOrAfter(uint64_t us) { return (us + kClockPeriodUs - 1) / kClockPeriodUs * kClockPeriodUs; }

TTimer::TTimer() {
  Timers().push_back(this);
  SetInterval(interval_);
}

TTimer::~TTimer() { std::erase(Timers(), this); }

void TTimer::SetInterval(uint32_t ms) {
  interval_ = ms;
  period_us_ = ClockPeriodsOf(ms) * kClockPeriodUs;
  Schedule();
}

void TTimer::SetEnabled(bool on) {
  if (on && !enabled_) Schedule();
  enabled_ = on;
}

void TTimer::Schedule() { next_due_ = ClockTickAtOrAfter(Application().NowUs() + period_us_); }

void TTimer::Fire(uint64_t now_us) {
  // Missed ticks are coalesced into this one; the rhythm stays.
  const uint64_t late = now_us >= next_due_ ? (now_us - next_due_) / period_us_ + 1 : 1;
  // Lands strictly after now_us: with a period of 15625, due at 31250 and fired at 65000, late is
  // 3 and the next tick is 78125.
  next_due_ += late * period_us_;
  if (OnTimer) Application().Dispatch(OnTimer);
}

TTimer* EarliestDueTimer(uint64_t now_us) {
  TTimer* best = nullptr;
  for (TTimer* t : Timers())
    if (t->Enabled() && t->NextDueUs() <= now_us && (!best || t->NextDueUs() < best->NextDueUs())) best = t;
  return best;
}

uint64_t NextTimerDue() {
  uint64_t next = UINT64_MAX;
  for (TTimer* t : Timers())
    if (t->Enabled()) next = std::min(next, t->NextDueUs());
  return next;
}

}  // namespace plat
