#include "platform/window_backend.h"

#include <SDL.h>

#include <algorithm>
#include <optional>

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

constexpr uint64_t kFrameMs = 16;

// Task bars and switchers match a window to its menu entry by the window's
// class (X11 WM_CLASS, the Wayland app id): desktop/hollowmere.desktop.in
// names it in StartupWMClass. SDL would take the executable's file name,
// which a renamed copy changes. A class set by the user still wins.
constexpr const char* kWindowClass = "hollowmere";
constexpr const char* kAppName = "Hollowmere";  // volume controls, screensaver inhibition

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

SDL_Surface* SurfaceFromBitmap(const TBitmap& b) {
  return SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(b.Row(0)), b.Width(), b.Height(), 32,
                                            b.Width() * 4, SDL_PIXELFORMAT_RGB888);
}

}  // namespace

TApplication::Backend::Backend() {
  InstallTerminationHandling();
  CheckCanRun();
  // Software presenting: through software OpenGL the same frame costs 5-10x.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  NameTheApplication();
  CheckVideoStarted(SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) == 0);
  WatchDisplayConnection();
  SDL_StopTextInput();
}

TApplication::Backend::~Backend() {
  CloseMainWindow();
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER);
}

uint64_t TApplication::Backend::WallMs() { return SDL_GetTicks64(); }

void TApplication::Backend::OpenMainWindow(TForm& form) {
  main_form_ = &form;
  main_window_ = SDL_CreateWindow(Utf8(form.Caption).c_str(), form.ScreenLeft, form.ScreenTop,
                                  form.ClientWidth, form.ClientHeight, SDL_WINDOW_SHOWN);
  if (!main_window_) FailToRun(std::string("cannot open the window: ") + SDL_GetError());
  UseDialogFrame(main_window_);
  if (form.Icon && !form.Icon->Empty()) {
    if (SDL_Surface* icon = SurfaceFromBitmap(*form.Icon)) {
      SDL_SetWindowIcon(main_window_, icon);
      SDL_FreeSurface(icon);
    }
  }
  Present(main_window_, form, main_buffer_);
}

void TApplication::Backend::CloseMainWindow() {
  if (main_window_) SDL_DestroyWindow(main_window_);
  main_window_ = nullptr;
  main_form_ = nullptr;
}

void TApplication::Backend::Present(SDL_Window* window, TForm& form, TBitmap& buffer) {
  form.PaintClient(buffer);
  SDL_Surface* target = SDL_GetWindowSurface(window);
  SDL_Surface* source = SurfaceFromBitmap(buffer);
  if (target && source) {
    SDL_BlitSurface(source, nullptr, target, nullptr);
    SDL_UpdateWindowSurface(window);
    ++frames_presented;
  }
  if (source) SDL_FreeSurface(source);
}

void TApplication::Backend::PresentIfDue(TForm& main, TMessageBoxForm* modal) {
  uint64_t now = WallMs();
  if (now - last_present_ < kFrameMs) return;
  last_present_ = now;
  if (main_window_) Present(main_window_, main, main_buffer_);
  if (modal && modal_window_) Present(modal_window_, *modal, modal_buffer_);
}

void TApplication::Backend::HandleWindowEvent(void* raw, TMessageBoxForm* modal) {
  SDL_Event& e = *static_cast<SDL_Event*>(raw);
  uint32_t main_id = main_window_ ? SDL_GetWindowID(main_window_) : 0;
  uint32_t modal_id = modal_window_ ? SDL_GetWindowID(modal_window_) : 0;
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
      } else if (e.window.event == SDL_WINDOWEVENT_EXPOSED) {
        last_present_ = 0;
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

void TApplication::Backend::PumpOnce(TMessageBoxForm* modal) {
  uint64_t now = WallMs();
  uint64_t wake = std::min(NextTimerDue(), last_present_ + kFrameMs);
  int timeout = wake <= now ? 0 : static_cast<int>(std::min<uint64_t>(wake - now, 100));
  SDL_Event e;
  if (SDL_WaitEventTimeout(&e, timeout)) {
    HandleWindowEvent(&e, modal);
    while (SDL_PollEvent(&e)) HandleWindowEvent(&e, modal);
  }
  EndIfRequested();
  // Typing (and the IME) only while an edit box has the focus.
  TForm* focus_form = modal ? static_cast<TForm*>(modal) : main_form_;
  bool want = focus_form && dynamic_cast<TEdit*>(focus_form->ActiveControl()) != nullptr;
  if (want != text_input_on_) {
    want ? SDL_StartTextInput() : SDL_StopTextInput();
    text_input_on_ = want;
  }
}

void TApplication::Backend::RunModal(const DialogRecord& record, TForm* main) {
  TMessageBoxForm box(record.caption, record.text, record.kind == DialogRecord::Kind::Error);
  int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
  if (main_window_) {
    int mx, my, mw, mh;
    SDL_GetWindowPosition(main_window_, &mx, &my);
    SDL_GetWindowSize(main_window_, &mw, &mh);
    x = mx + (mw - box.ClientWidth) / 2;
    y = my + (mh - box.ClientHeight) / 2;
  }
  SDL_Window* previous = modal_window_;
  modal_window_ = SDL_CreateWindow(Utf8(record.caption).c_str(), x, y, box.ClientWidth,
                                   box.ClientHeight, SDL_WINDOW_SHOWN | SDL_WINDOW_ALWAYS_ON_TOP);
  if (!modal_window_) {
    modal_window_ = previous;
    return;
  }
  SDL_RaiseWindow(modal_window_);
  last_present_ = 0;
  while (!box.Answered()) {
    PumpOnce(&box);
    Application().DeliverDueTimers(WallMs());
    if (main) PresentIfDue(*main, &box);
    else if (WallMs() - last_present_ >= kFrameMs) {
      last_present_ = WallMs();
      Present(modal_window_, box, modal_buffer_);
    }
    if (main && main->Closed()) break;
  }
  SDL_DestroyWindow(modal_window_);
  modal_window_ = previous;
  last_present_ = 0;
}

}  // namespace plat
