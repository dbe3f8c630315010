// The application object: title, main form, event loop, clock and default
// error handler. Handlers run one at a time on this thread; an exception
// that leaves one is reported in the error box and the loop runs on.
//
// Two ways to run: Window (a real SDL window, the wall clock) for the game,
// and Headless (no display, a virtual clock, dialogs answered by a hook)
// for tests. Both run on the desktop's clock (platform/timer.h): at the end
// of each clock period in which a handler ran or input arrived, the due
// ticks are delivered and then the main form's changed picture is presented.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/picture.h"
#include "platform/types.h"

namespace plat {

class TForm;
class TMessageBoxForm;

enum class RunMode { Window, Headless };

struct DialogRecord {
  enum class Kind { Message, Error } kind;
  std::string caption;  // CP932
  std::string text;     // CP932, as shown
};

class TApplication {
 public:
  TApplication();
  ~TApplication();

  // Chooses the mode before any form exists. Window mode sets SDL up.
  void Initialize(RunMode mode);
  RunMode Mode() const { return mode_; }

  std::string Title;  // CP932; the caption of every message box

  // Shows the form and runs the loop until it closes (Window mode).
  void Run(TForm& main_form);

  // The application's clock, from its start: wall time in Window mode, the
  // virtual clock in Headless mode. Its clock ticks lie at whole multiples
  // of kClockPeriodUs.
  uint64_t NowUs() const;
  uint64_t NowMs() const { return NowUs() / 1000; }
  // Headless: moves the virtual clock forward, ending every clock period on
  // the way: its due ticks in order, then the present step.
  void AdvanceBy(uint64_t ms);
  // Headless: moves the virtual clock to the n-th clock tick from now.
  void AdvanceClockTicks(uint64_t n);

  // Runs a handler; an exception leaving it goes to ShowException.
  void Dispatch(const std::function<void()>& handler);
  // The error box: the message (full stop rule applied), the title as
  // caption, a stop icon, one OK button. Modal.
  void ShowException(const std::exception& e);
  // The simple message dialog: the title as caption, no icon, one OK. Modal.
  void ShowMessage(const std::string& cp932_text);

  // Headless: every dialog shown, and the hook that answers each one (it may
  // advance the clock: timer ticks go on behind a modal dialog).
  const std::vector<DialogRecord>& Dialogs() const { return dialogs_; }
  void ClearDialogs() { dialogs_.clear(); }
  std::function<void(const DialogRecord&)> OnDialog;

  // The main form, once Run or SetMainForm has named it.
  TForm* MainForm() const { return main_form_; }
  void SetMainForm(TForm* form) { main_form_ = form; }

  // Headless: what the present step showed. It paints the main form with
  // TForm::PaintChanged after each clock period in which anything ran, as
  // the window does, and presents the changed rectangles.
  struct PresentedFrame {
    uint64_t at_us;  // NowUs of the present
    std::vector<TRect> rects;
    TBitmap picture;
  };
  struct PresentLog {
    uint64_t count = 0;         // presents so far
    std::vector<TRect> last;    // the rectangles of the latest present
    TBitmap shown;              // the picture as presented, kept up to date
    std::vector<PresentedFrame> frames;  // each present, with KeepPresentedFrames on
  };
  const PresentLog& Presents() const { return presents_; }
  void ClearPresents();
  // Off by default: a copy of each presented picture costs 570 KB.
  void KeepPresentedFrames(bool on) { keep_frames_ = on; }
  // Headless: the window minimised or hidden (true) or shown again. Hidden,
  // the game runs on and nothing is presented; shown again, it is presented
  // whole at the end of the next clock period.
  void SetWindowHidden(bool hidden);

  // Window mode, for measurements: presents and the loop's wake-ups so far,
  // and when the first complete frame was presented (NowUs; 0 before).
  struct WindowStats {
    uint64_t presents = 0;
    uint64_t rects = 0;
    uint64_t wakeups = 0;
    uint64_t first_present_us = 0;
  };
  const WindowStats& Stats() const { return stats_; }
  uint64_t FramesPresented() const { return stats_.presents; }

  // Window mode: called at the end of every clock period, after the
  // present, for work by time (the sound mixer writes the period's sound
  // and closes an idle device). A hook that returns true has the loop end
  // the next clock period too, with no timer due or input come. Removed by
  // owner.
  using PeriodHook = std::function<bool(uint64_t now_us)>;
  void AddPeriodHook(const void* owner, PeriodHook hook);
  void RemovePeriodHooks(const void* owner);

  // Window mode: for how long from now input may lie unread without
  // changing what it does (µs). What input draws is shown at the end of its
  // clock period anyway; a sound it plays may have to wait behind those
  // queued, and the sound mixer says how long. While the period ends within
  // every owner's leeway, input is read then, in the wake-up that ends the
  // period, instead of waking the loop on its own. With no owner input is
  // read as it comes. Removed by owner.
  // The leeway is asked for at `now_us` on the application's clock.
  using InputLeeway = std::function<uint64_t(uint64_t now_us)>;
  void AddInputLeeway(const void* owner, InputLeeway leeway);
  void RemoveInputLeeway(const void* owner);
  // Whether a wait from `now_us` until `wake_us` may leave input unread.
  bool InputMayWaitUntil(uint64_t wake_us, uint64_t now_us) const;

  struct Backend;
  Backend* backend() { return backend_.get(); }

 private:
  void ShowDialog(DialogRecord::Kind kind, const std::string& text);
  void DeliverDueTimers(uint64_t now_us);
  void Turn(TMessageBoxForm* modal);
  void AdvanceTo(uint64_t target_us);
  void PresentHeadless();

  RunMode mode_ = RunMode::Headless;
  uint64_t virtual_us_ = 0;
  // A handler ran or input arrived in the clock period that ends at
  // period_end_us_: there may be something to present.
  bool busy_ = false;
  uint64_t period_end_us_ = 0;
  bool hooks_want_next_ = false;  // a period hook asked for the next period's end
  bool hidden_ = false, present_whole_ = false, keep_frames_ = false;
  std::vector<TRect> changed_;
  PresentLog presents_;
  WindowStats stats_;
  TForm* main_form_ = nullptr;
  std::vector<DialogRecord> dialogs_;
  std::vector<std::pair<const void*, PeriodHook>> period_hooks_;
  std::vector<std::pair<const void*, InputLeeway>> input_leeways_;
  std::unique_ptr<Backend> backend_;
  friend struct Backend;
};

// The one application object.
TApplication& Application();

}  // namespace plat
