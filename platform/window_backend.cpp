/*
 * Connects SDL to the forms: it opens their windows, turns SDL events into form calls and sends
 * the painted pictures out. Pump sleeps until input or the next wake time, drains the event queue
 * through HandleWindowEvent and then matches text input to the focused control; Present shows what
 * changed. RunModal takes turns of the application loop inside its own loop, so Pump and Present
 * can run nested below a form's handler. The pointer modal_ follows that nesting and names the
 * topmost dialog's presenter, while main_ and main_form_ stand for the main window and are empty
 * when none is open.
 */
#include "platform/window_backend.h"

#include <SDL.h>

#include <algorithm>
#include <optional>
#include <utility>

#include "platform/form.h"
#include "platform/keys.h"
#include "platform/message_box.h"
#include "platform/preflight.h"
#include "platform/termination.h"
#include "platform/text.h"
#include "platform/timer.h"
#include "platform/window_frame.h"

namespace plat {
namespace {

// Without a tick or input the loop still looks up this often.
constexpr uint64_t kLongestWaitMs = 100;

// Task bars and switchers match a window to its menu entry by the window's
// class (X11 WM_CLASS, the Wayland app id): desktop/hollowmere.desktop.in
// names it in StartupWMClass. SDL would take the executable's file name,
// which a renamed copy changes. A class set by the user still wins.
constexpr const char* kWindowClass = "hollowmere";
constexpr const char* kAppName = "Hollowmere";  // volume controls, screensaver inhibition

// Must run before the video subsystem starts, since SDL picks up the class names then. The final 0
// tells SDL_setenv to keep a value already in the environment.
void NameTheApplication() {
  SDL_setenv("SDL_VIDEO_X11_WMCLASS", kWindowClass, 0);
  SDL_setenv("SDL_VIDEO_WAYLAND_WMCLASS", kWindowClass, 0);
  SDL_SetHint(SDL_HINT_APP_NAME, kAppName);
}

// The side buttons of a mouse (back, forward) mean nothing to the form.
std::optional<TMouseButton> FormButton(uint8_t sdl_button) {
  switch (sdl_button) {
    case SDL_BUTTON_LEFT: return TMouseButton::Left;
    case SDL_BUTTON_RIGHT: return TMouseButton::Right;
    case SDL_BUTTON_MIDDLE: return TMouseButton::Middle;
    default: return std::nullopt;
  }
}

// The surface borrows the bitmap's pixels without copying them, so the bitmap must outlive it, and
// SDL_FreeSurface leaves the pixels alone. The pitch of four bytes per pixel relies on rows lying
// back to back. RGB888 carries no alpha, so the top byte of a pixel is ignored.
SDL_Surface* SurfaceFromBitmap(const TBitmap& b) {
  return SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(b.Row(0)), b.Width(), b.Height(), 32,
                                            b.Width() * 4, SDL_PIXELFORMAT_RGB888);
}

// Whole seconds and the remainder are scaled apart, because c * 1'000'000 would overflow 64 bits
// after about five hours of a 1 GHz counter. At that rate c = 2'500'000'000 gives 2'000'000 from
// the seconds plus 500'000 from the remainder.
uint64_t CounterUs() {
  static const uint64_t per_second = SDL_GetPerformanceFrequency();
  const uint64_t c = SDL_GetPerformanceCounter();
  return c / per_second * 1'000'000 + c % per_second * 1'000'000 / per_second;
}

bool ShownAgain(uint8_t window_event) {
  return window_event == SDL_WINDOWEVENT_EXPOSED || window_event == SDL_WINDOWEVENT_SHOWN ||
         window_event == SDL_WINDOWEVENT_RESTORED;
}

}  // namespace

// The hints and class names come before SDL_InitSubSystem because SDL reads them while starting.
// Text input is stopped explicitly, since SDL may start with it on and text_input_on_ begins as
// false. The epoch is taken last, so setup time is not part of NowUs.
TApplication::Backend::Backend(WindowStats& stats) : stats_(stats) {
  InstallTerminationHandling();
  CheckCanRun();
  // Software presenting: through software OpenGL the same frame costs 5-10x.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  NameTheApplication();
  CheckVideoStarted(SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) == 0);
  HoldKeyTextConverter();
  WatchDisplayConnection();
  SDL_StopTextInput();
  epoch_ = CounterUs();
}

TApplication::Backend::~Backend() {
  // The presenter's X11 output frees its pixmaps and graphics context over SDL's display
  // connection. It has to go before SDL quits; left to the member destructors, it would go
  // afterwards.
  CloseMainWindow();
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER);
}

uint64_t TApplication::Backend::NowUs() const { return CounterUs() - epoch_; }

void TApplication::Backend::OpenMainWindow(TForm& form) {
  main_form_ = &form;
  SDL_Window* window = SDL_CreateWindow(Utf8(form.Caption).c_str(), form.ScreenLeft, form.ScreenTop,
                                        form.ClientWidth, form.ClientHeight, SDL_WINDOW_SHOWN);
  if (!window) FailToRun(std::string("cannot open the window: ") + SDL_GetError());
  UseDialogFrame(window);
  if (form.Icon && !form.Icon->Empty()) {
    if (SDL_Surface* icon = SurfaceFromBitmap(*form.Icon)) {
      // SDL keeps its own copy of the icon, so the borrowed surface can be freed at once.
      SDL_SetWindowIcon(window, icon);
      SDL_FreeSurface(icon);
    }
  }
  // Attach invalidates the form and marks the window whole, so the Present that follows sends the
  // complete first picture without waiting for a clock period.
  main_.Attach(window, &form);
  Present(nullptr);
}

void TApplication::Backend::CloseMainWindow() {
  if (main_.Window()) SDL_DestroyWindow(main_.Window());
  main_.Attach(nullptr, nullptr);
  main_form_ = nullptr;
}

void TApplication::Backend::Present(TMessageBoxForm* modal) {
  size_t rects = main_form_ ? main_.Present(*main_form_) : 0;
  if (modal && modal_) rects += modal_->Present(*modal);
  // Calls that sent nothing are not counted, so first_present_us is the time of the first picture
  // really sent. A call that updates both windows counts as one present.
  if (rects == 0) return;
  if (stats_.presents++ == 0) stats_.first_present_us = NowUs();
  stats_.rects += rects;
}

void TApplication::Backend::HandleWindowEvent(void* raw, TMessageBoxForm* modal) {
  SDL_Event& e = *static_cast<SDL_Event*>(raw);
  // SDL gives no window the id 0, so 0 stands for "no such window".
  uint32_t main_id = main_.Window() ? SDL_GetWindowID(main_.Window()) : 0;
  uint32_t modal_id = modal_ && modal_->Window() ? SDL_GetWindowID(modal_->Window()) : 0;
  auto target_form = [&](uint32_t window_id) -> TForm* {
    if (modal) return window_id == modal_id ? static_cast<TForm*>(modal) : nullptr;
    return window_id == main_id ? main_form_ : nullptr;
  };
  switch (e.type) {
    case SDL_QUIT:
      if (!modal && main_form_) main_form_->Close();
      break;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
        if (modal && e.window.windowID == modal_id) modal->Close();
        else if (!modal && e.window.windowID == main_id && main_form_) main_form_->Close();
      } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
        if (TForm* f = target_form(e.window.windowID)) f->Activate();
      } else if (ShownAgain(e.window.event)) {
        // Repaints bypass target_form: the main window can be uncovered while a dialog blocks its
        // input, and must still be redrawn.
        if (e.window.windowID == main_id) main_.PresentWholeNext();
        // A nonzero modal_id also proves that modal_ is set.
        if (modal_id && e.window.windowID == modal_id) modal_->PresentWholeNext();
      }
      break;
    case SDL_KEYDOWN: {
      TForm* f = target_form(e.key.windowID);
      uint16_t key = VirtualKeyFromSdl(e.key.keysym.scancode, e.key.keysym.sym);
      if (!f || key == 0) break;
      bool ctrl = (e.key.keysym.mod & KMOD_CTRL) != 0;
      if (modal) modal->KeyDown(key, ctrl);
      else f->KeyDown(key, ctrl);
      break;
    }
    case SDL_KEYUP: {
      TForm* f = target_form(e.key.windowID);
      uint16_t key = VirtualKeyFromSdl(e.key.keysym.scancode, e.key.keysym.sym);
      if (f && key != 0) f->KeyUp(key);
      break;
    }
    case SDL_TEXTINPUT:
      if (TForm* f = target_form(e.text.windowID)) f->TextInput(e.text.text);
      break;
    case SDL_MOUSEBUTTONDOWN:
      if (TForm* f = target_form(e.button.windowID); f && FormButton(e.button.button))
        f->MouseDown(e.button.x, e.button.y, *FormButton(e.button.button));
      break;
    case SDL_MOUSEBUTTONUP:
      if (TForm* f = target_form(e.button.windowID); f && FormButton(e.button.button))
        f->MouseUp(e.button.x, e.button.y, *FormButton(e.button.button));
      break;
    case SDL_MOUSEMOTION:
      if (TForm* f = target_form(e.motion.windowID)) f->MouseMove(e.motion.x, e.motion.y);
      break;
    default:
      break;
  }
}

bool TApplication::Backend::Pump(uint64_t wake_us, TMessageBoxForm* modal, bool wake_for_input) {
  const uint64_t now = NowUs();
  // Rounded up: waking before the clock tick would only mean a second wake-up.
  const uint64_t wait_ms = wake_us <= now ? 0 : std::min((wake_us - now + 999) / 1000, kLongestWaitMs);
  ++stats_.wakeups;
  waiter_.Use(modal_ ? modal_->Window() : main_.Window());
  const bool got = waiter_.Wait(static_cast<int>(wait_ms), wake_for_input);
  if (got) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) HandleWindowEvent(&e, modal);
  }
  EndIfRequested();  // a stop signal is seen after every wait, tick or not
  if (!got) return false;
  UpdateTextInput(modal);
  return true;
}

// Typing (and the IME) only while an edit box has the focus.
void TApplication::Backend::UpdateTextInput(TMessageBoxForm* modal) {
  TForm* focus_form = modal ? static_cast<TForm*>(modal) : main_form_;
  // The cast of a null control is null too, so a form without an active control counts as not
  // typing.
  bool want = focus_form && dynamic_cast<TEdit*>(focus_form->ActiveControl()) != nullptr;
  if (want != text_input_on_) {
    want ? SDL_StartTextInput() : SDL_StopTextInput();
    text_input_on_ = want;
  }
}

void TApplication::Backend::RunModal(const DialogRecord& record, TForm* main) {
  TMessageBoxForm box(record.caption, record.text, record.kind == DialogRecord::Kind::Error);
  int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
  if (main_.Window()) {
    int mx, my, mw, mh;
    SDL_GetWindowPosition(main_.Window(), &mx, &my);
    SDL_GetWindowSize(main_.Window(), &mw, &mh);
    // A 300x200 box over an 800x600 window at (100, 50) opens at (350, 250). Without a main window
    // SDL centres it on the screen.
    x = mx + (mw - box.ClientWidth) / 2;
    y = my + (mh - box.ClientHeight) / 2;
  }
  SDL_Window* window = SDL_CreateWindow(Utf8(record.caption).c_str(), x, y, box.ClientWidth, box.ClientHeight,
                                        SDL_WINDOW_SHOWN | SDL_WINDOW_ALWAYS_ON_TOP);
  if (!window) return;
  SDL_RaiseWindow(window);
  // A dialog opened from a dialog's handler has a presenter of its own.
  TWindowPresenter presenter;
  presenter.Attach(window, &box);
  // The outer dialog's presenter is kept here and put back after the loop, before this local one
  // is destroyed, so modal_ does not outlive what it points to. The loop also ends when the main
  // form closes with the box still unanswered.
  TWindowPresenter* previous = std::exchange(modal_, &presenter);
  Present(&box);
  while (!box.Answered() && !(main && main->Closed())) Application().Turn(&box);
  modal_ = previous;
  SDL_DestroyWindow(window);
  // The closed dialog may have covered either window, so both are sent whole next time.
  if (modal_) modal_->PresentWholeNext();
  main_.PresentWholeNext();
}

}  // namespace plat
