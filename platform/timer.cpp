#include "platform/timer.h"

#include <algorithm>
#include <vector>

#include "platform/application.h"

namespace plat {
namespace {

std::vector<TTimer*>& Timers() {
  static std::vector<TTimer*> timers;
  return timers;
}

}  // namespace

TTimer::TTimer() {
  Timers().push_back(this);
  next_due_ = Application().NowMs() + interval_;
}

TTimer::~TTimer() { std::erase(Timers(), this); }

void TTimer::SetInterval(uint32_t ms) {
  interval_ = std::max<uint32_t>(ms, 1);
  next_due_ = Application().NowMs() + interval_;
}

void TTimer::SetEnabled(bool on) {
  if (on && !enabled_) next_due_ = Application().NowMs() + interval_;
  enabled_ = on;
}

void TTimer::Fire(uint64_t now) {
  // Missed ticks are coalesced into this one; the rhythm stays.
  uint64_t late = now >= next_due_ ? (now - next_due_) / interval_ + 1 : 1;
  next_due_ += late * interval_;
  if (OnTimer) Application().Dispatch(OnTimer);
}

TTimer* EarliestDueTimer(uint64_t now) {
  TTimer* best = nullptr;
  for (TTimer* t : Timers())
    if (t->Enabled() && t->NextDue() <= now && (!best || t->NextDue() < best->NextDue())) best = t;
  return best;
}

uint64_t NextTimerDue() {
  uint64_t next = UINT64_MAX;
  for (TTimer* t : Timers())
    if (t->Enabled()) next = std::min(next, t->NextDue());
  return next;
}

}  // namespace plat
