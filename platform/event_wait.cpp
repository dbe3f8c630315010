#include "platform/event_wait.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <poll.h>
#include <sys/epoll.h>
#include <unistd.h>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xlib.h>
#endif

namespace plat {

TFdWait::~TFdWait() { Watch(-1); }

void TFdWait::Watch(int fd) {
  if (epoll_ >= 0) close(epoll_);
  epoll_ = -1;
  fd_ = fd;
  if (fd < 0) return;
  epoll_ = epoll_create1(EPOLL_CLOEXEC);
  epoll_event ev{};
  ev.events = EPOLLIN;
  if (epoll_ >= 0 && epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &ev) != 0) {
    close(epoll_);
    epoll_ = -1;
  }
}

int TFdWait::Wait(int timeout_ms) {
  int n;
  if (epoll_ >= 0) {
    epoll_event ev{};
    n = epoll_wait(epoll_, &ev, 1, timeout_ms);
  } else {
    pollfd p{fd_, POLLIN, 0};
    n = poll(&p, 1, timeout_ms);  // a negative fd only sleeps
  }
  return n < 0 ? -1 : (n > 0 ? 1 : 0);
}

void TEventWait::Use(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  if (display_ || !window) return;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  display_ = info.info.x11.display;
  connection_.Watch(ConnectionNumber(info.info.x11.display));
#else
  (void)window;
#endif
}

bool TEventWait::SdlHasEvents() const {
  return SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0;
}

bool TEventWait::Wait(int timeout_ms, bool wake_for_input) {
#if defined(SDL_VIDEO_DRIVER_X11)
  if (display_) {
    auto* display = static_cast<Display*>(display_);
    // Events Xlib has read already (with a reply, say) would never wake poll.
    // No flush here: Xlib's flush also tries a read, every period. Presents
    // flush what they send, and the pump below flushes SDL's own requests.
    bool readable = SdlHasEvents() || XEventsQueued(display, QueuedAlready) > 0;
    // A signal ends the wait like input: the caller looks. Input that may
    // wait is looked for once the time is up.
    if (!readable && wake_for_input) readable = connection_.Wait(timeout_ms) != 0;
    if (!readable && !wake_for_input) readable = nap_.Wait(timeout_ms) != 0 || connection_.Wait(0) != 0;
    const uint64_t now_us = SDL_GetTicks64() * 1000;
    const bool due = now_us - last_pump_us_ >= kPumpEveryUs;
    if (readable || due || SDL_IsTextInputActive()) {
      last_pump_us_ = now_us;
      SDL_PumpEvents();
    }
    return SdlHasEvents();
  }
#endif
  (void)wake_for_input;  // SDL's own wait ends for input regardless
  return SDL_WaitEventTimeout(nullptr, timeout_ms) != 0;
}

}  // namespace plat
