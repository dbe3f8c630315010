#include "platform/event_wait.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <poll.h>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xlib.h>
#endif

namespace plat {

void TEventWait::Use(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  if (display_ || !window) return;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  display_ = info.info.x11.display;
  fd_ = ConnectionNumber(info.info.x11.display);
#else
  (void)window;
#endif
}

bool TEventWait::SdlHasEvents() const {
  return SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0;
}

bool TEventWait::Wait(int timeout_ms) {
#if defined(SDL_VIDEO_DRIVER_X11)
  if (display_) {
    auto* display = static_cast<Display*>(display_);
    // Events Xlib has read already (with a reply, say) would never wake poll.
    // No flush here: Xlib's flush also tries a read, every period. Presents
    // flush what they send, and the pump below flushes SDL's own requests.
    bool readable = SdlHasEvents() || XEventsQueued(display, QueuedAlready) > 0;
    if (!readable) {
      pollfd p{fd_, POLLIN, 0};
      const int n = poll(&p, 1, timeout_ms);
      // A signal (n < 0, EINTR) ends the wait like input: the caller looks.
      readable = n != 0;
    }
    const uint64_t now_us = SDL_GetTicks64() * 1000;
    const bool due = now_us - last_pump_us_ >= kPumpEveryUs;
    if (readable || due || SDL_IsTextInputActive()) {
      last_pump_us_ = now_us;
      SDL_PumpEvents();
    }
    return SdlHasEvents();
  }
#endif
  return SDL_WaitEventTimeout(nullptr, timeout_ms) != 0;
}

}  // namespace plat
