// The application object: title, main form, event loop, clock and default
// error handler. Handlers run one at a time on this thread; an exception
// that leaves one is reported in the error box and the loop runs on.
//
// Two ways to run: Window (a real SDL window, the wall clock) for the game,
// and Headless (no display, a virtual clock, dialogs answered by a hook)
// for tests.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace plat {

class TForm;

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

  // Milliseconds on the application's clock: wall time in Window mode, the
  // virtual clock in Headless mode.
  uint64_t NowMs() const;
  // Headless: moves the virtual clock forward, delivering every tick that
  // falls due on the way, in order of due time.
  void AdvanceBy(uint64_t ms);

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

  // Window mode: frames presented so far (for measurements).
  uint64_t FramesPresented() const;

  struct Backend;
  Backend* backend() { return backend_.get(); }

 private:
  void ShowDialog(DialogRecord::Kind kind, const std::string& text);
  void DeliverDueTimers(uint64_t now);

  RunMode mode_ = RunMode::Headless;
  uint64_t virtual_now_ = 0;
  TForm* main_form_ = nullptr;
  std::vector<DialogRecord> dialogs_;
  std::unique_ptr<Backend> backend_;
  friend struct Backend;
};

// The one application object.
TApplication& Application();

}  // namespace plat
