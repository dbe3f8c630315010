// The SDL side of the application in Window mode: the main window, the
// windows of modal dialogs, events and presenting. Only application.cpp
// uses it.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/application.h"
#include "platform/picture.h"

struct SDL_Window;

namespace plat {

class TForm;
class TMessageBoxForm;

struct TApplication::Backend {
  Backend();
  ~Backend();

  static uint64_t WallMs();

  void OpenMainWindow(TForm& form);
  void CloseMainWindow();

  // Waits for events until the next timer tick or present is due, then
  // handles every pending event. With a modal dialog up, input for the main
  // window is ignored.
  void PumpOnce(TMessageBoxForm* modal);
  // Repaints and presents the main window (and the dialog) when a frame is
  // due: presenting follows the display's pace, never more than ~60 a second.
  void PresentIfDue(TForm& main, TMessageBoxForm* modal);
  void RunModal(const DialogRecord& record, TForm* main);

  uint64_t frames_presented = 0;

 private:
  void Present(SDL_Window* window, TForm& form, TBitmap& buffer);
  void HandleWindowEvent(void* event, TMessageBoxForm* modal);

  SDL_Window* main_window_ = nullptr;
  TForm* main_form_ = nullptr;
  TBitmap main_buffer_;
  SDL_Window* modal_window_ = nullptr;
  TBitmap modal_buffer_;
  uint64_t last_present_ = 0;
  bool text_input_on_ = false;
};

}  // namespace plat
