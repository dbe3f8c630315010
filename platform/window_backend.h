// The SDL side of the application in Window mode: the wall clock, the main
// window, the windows of modal dialogs, events and presenting. Only
// application.cpp uses it; its loop (TApplication::Turn) calls Pump, then,
// at the end of each clock period, Present.
#pragma once

#include <cstdint>

#include "platform/application.h"
#include "platform/event_wait.h"
#include "platform/window_present.h"

struct SDL_Window;

namespace plat {

class TForm;
class TMessageBoxForm;

struct TApplication::Backend {
  explicit Backend(WindowStats& stats);
  ~Backend();

  // Microseconds since the backend was set up.
  uint64_t NowUs() const;

  void OpenMainWindow(TForm& form);
  void CloseMainWindow();

  // Waits for input until `wake_us` (NowUs) at the latest, then handles
  // every pending event; without `wake_for_input`, input does not end the
  // wait. With a modal dialog up, input for the main window is ignored.
  // Returns whether any event was handled.
  bool Pump(uint64_t wake_us, TMessageBoxForm* modal, bool wake_for_input = true);
  // Shows the changed picture of the main window and of the dialog.
  void Present(TMessageBoxForm* modal);
  void RunModal(const DialogRecord& record, TForm* main);

 private:
  void HandleWindowEvent(void* event, TMessageBoxForm* modal);
  void UpdateTextInput(TMessageBoxForm* modal);

  WindowStats& stats_;
  uint64_t epoch_ = 0;
  TForm* main_form_ = nullptr;
  TWindowPresenter main_;
  TWindowPresenter* modal_ = nullptr;  // the topmost dialog's
  TEventWait waiter_;
  bool text_input_on_ = false;
};

}  // namespace plat
