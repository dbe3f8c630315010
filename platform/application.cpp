#include "platform/application.h"

#include <algorithm>

#include "platform/errors.h"
#include "platform/form.h"
#include "platform/heap_pages.h"
#include "platform/timer.h"
#include "platform/verify.h"
#include "platform/window_backend.h"

namespace plat {

TApplication& Application() {
  static TApplication app;
  return app;
}

TApplication::TApplication() = default;
TApplication::~TApplication() = default;

void TApplication::Initialize(RunMode mode) {
  mode_ = mode;
  if (mode_ == RunMode::Window && !backend_) {
    HeapPages::Start();  // before SDL and Xlib make their first blocks
    backend_ = std::make_unique<Backend>(stats_);
  }
  // Each headless test starts with a shown window and an empty log.
  busy_ = false;
  hidden_ = present_whole_ = keep_frames_ = false;
  ClearPresents();
}

uint64_t TApplication::NowUs() const { return mode_ == RunMode::Window ? backend_->NowUs() : virtual_us_; }

void TApplication::AdvanceBy(uint64_t ms) { AdvanceTo(virtual_us_ + ms * 1000); }

void TApplication::AdvanceClockTicks(uint64_t n) {
  if (n > 0) AdvanceTo(ClockTickAfter(virtual_us_) + (n - 1) * kClockPeriodUs);
}

void TApplication::AdvanceTo(uint64_t target_us) {
  // Idle periods are skipped: only a busy one or a due tick ends a period.
  for (;;) {
    const uint64_t next = busy_ ? ClockTickAfter(virtual_us_) : NextTimerDue();
    if (next > target_us) break;
    virtual_us_ = std::max(virtual_us_, next);
    DeliverDueTimers(virtual_us_);
    PresentHeadless();
  }
  virtual_us_ = std::max(virtual_us_, target_us);
}

void TApplication::PresentHeadless() {
  if (!busy_) return;
  busy_ = false;
  if (!main_form_ || hidden_) return;
  TBitmap& shown = presents_.shown;
  if (!main_form_->PaintChanged(shown, changed_) && !present_whole_) return;
  if (present_whole_) changed_.assign(1, {0, 0, shown.Width(), shown.Height()});
  present_whole_ = false;
  ++presents_.count;
  presents_.last = changed_;
  if (keep_frames_) presents_.frames.push_back({virtual_us_, changed_, shown});
  if (VerifyRepaint()) CheckSameAsFull("headless present", shown, main_form_->Snapshot());
}

void TApplication::ClearPresents() {
  presents_.count = 0;
  presents_.last.clear();
  presents_.frames.clear();
}

void TApplication::SetWindowHidden(bool hidden) {
  if (hidden_ && !hidden) present_whole_ = busy_ = true;
  hidden_ = hidden;
}

void TApplication::DeliverDueTimers(uint64_t now_us) {
  // Each due timer once, earliest first; Fire moves it past `now_us`.
  while (TTimer* t = EarliestDueTimer(now_us)) t->Fire(now_us);
}

void TApplication::Dispatch(const std::function<void()>& handler) {
  try {
    handler();
  } catch (const std::exception& e) {
    ShowException(e);
  }
  // After the handler: a modal loop inside it presents and clears the mark.
  busy_ = true;
}

void TApplication::ShowException(const std::exception& e) {
  ShowDialog(DialogRecord::Kind::Error, ErrorBoxText(e.what()));
}

void TApplication::ShowMessage(const std::string& text) { ShowDialog(DialogRecord::Kind::Message, text); }

void TApplication::ShowDialog(DialogRecord::Kind kind, const std::string& text) {
  DialogRecord record{kind, Title, text};
  if (mode_ == RunMode::Headless) {
    dialogs_.push_back(record);
    if (OnDialog) OnDialog(record);
    return;
  }
  dialogs_.push_back(record);
  backend_->RunModal(record, main_form_);
}

void TApplication::Run(TForm& main_form) {
  main_form_ = &main_form;
  if (mode_ != RunMode::Window) return;
  backend_->OpenMainWindow(main_form);
  main_form.Activate();
  // The heap grows as pictures, fonts and sounds first come: each period
  // end looks whether it has grown by a huge page (a pointer read if not).
  AddPeriodHook(this, [](uint64_t) {
    HeapPages::Settle();
    return false;
  });
  while (!main_form.Closed()) Turn(nullptr);
  RemovePeriodHooks(this);
  backend_->CloseMainWindow();
}

// One turn of the window's loop (and of a modal dialog's): wait for input
// or the end of the clock period and handle the input; once the period has
// ended, deliver its due ticks and present what they and the input drew.
// The fast timers share the period's one wake-up, and so does input that
// may wait for it (AddInputLeeway).
void TApplication::Turn(TMessageBoxForm* modal) {
  const bool was_busy = busy_;
  uint64_t wake = was_busy ? period_end_us_ : NextTimerDue();
  if (hooks_want_next_) wake = std::min(wake, period_end_us_);
  const bool input = backend_->Pump(wake, modal, !InputMayWaitUntil(wake, NowUs()));
  const uint64_t now = NowUs();
  // Input after idle periods is shown at the end of its own period.
  if (input && !was_busy && NextTimerDue() > now) period_end_us_ = std::max(period_end_us_, ClockTickAfter(now));
  busy_ = busy_ || input;
  if (now < period_end_us_) return;
  period_end_us_ = ClockTickAfter(now);
  DeliverDueTimers(now);
  if (busy_) backend_->Present(modal);
  busy_ = false;
  hooks_want_next_ = false;
  for (auto& [owner, hook] : period_hooks_) hooks_want_next_ = hook(now) || hooks_want_next_;
}

// Only a wake-up that ends the clock period now under way may read input
// that came before it: a later one would show what it draws a period late.
bool TApplication::InputMayWaitUntil(uint64_t wake_us, uint64_t now_us) const {
  if (input_leeways_.empty() || wake_us > ClockTickAfter(now_us)) return false;
  return std::all_of(input_leeways_.begin(), input_leeways_.end(),
                     [&](const auto& l) { return wake_us <= now_us + l.second(now_us); });
}

void TApplication::AddInputLeeway(const void* owner, InputLeeway leeway) {
  input_leeways_.emplace_back(owner, std::move(leeway));
}

void TApplication::RemoveInputLeeway(const void* owner) {
  std::erase_if(input_leeways_, [owner](const auto& l) { return l.first == owner; });
}

void TApplication::AddPeriodHook(const void* owner, PeriodHook hook) {
  period_hooks_.emplace_back(owner, std::move(hook));
}

void TApplication::RemovePeriodHooks(const void* owner) {
  std::erase_if(period_hooks_, [owner](const auto& h) { return h.first == owner; });
}

}  // namespace plat
