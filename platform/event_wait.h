// Waiting for input on the window system's connection without running
// SDL's event pump on every wake-up.
//
// SDL_WaitEventTimeout pumps X11 before and after each wait: several reads
// of an empty socket, locks and checks, 64 times a second at the title
// where no input ever comes. On X11 this waits on the connection itself
// (TFdWait) and pumps SDL only when the connection has something to read,
// when SDL's queue already holds events, while text input is on (the input
// method talks over its own channel, which only SDL's pump reads), and at
// least every kPumpEveryUs anyway, for the little SDL does by time (a focus
// change it holds back briefly). Elsewhere it is SDL_WaitEventTimeout.
#pragma once

#include <cstdint>

struct SDL_Window;

namespace plat {

// Waiting for one descriptor to become readable, through an epoll set made
// once. poll() registers with the descriptor and unregisters again on every
// call, and on this loop that is every clock period and every input.
// Without epoll it waits with poll().
class TFdWait {
 public:
  TFdWait() = default;
  ~TFdWait();
  TFdWait(const TFdWait&) = delete;
  TFdWait& operator=(const TFdWait&) = delete;

  // The descriptor to wait on from now on; -1 for none.
  void Watch(int fd);
  // Until the descriptor is readable or hung up (1), `timeout_ms` has passed
  // (0), or a signal came (-1). Without a descriptor it only sleeps.
  int Wait(int timeout_ms);

 private:
  int fd_ = -1;
  int epoll_ = -1;  // watching fd_, or -1: poll()
};

class TEventWait {
 public:
  static constexpr uint64_t kPumpEveryUs = 100'000;

  // The connection of this window's display (any window of the program).
  void Use(SDL_Window* window);
  // Waits until input may be there or `timeout_ms` has passed, then pumps
  // SDL's events when there may be some. Without `wake_for_input` only the
  // time (or a signal) ends the wait, and input that came meanwhile is read
  // after it. Returns whether SDL's queue holds events.
  bool Wait(int timeout_ms, bool wake_for_input = true);

 private:
  bool SdlHasEvents() const;
  void* display_ = nullptr;  // X11 Display*, or nullptr: SDL's own wait
  TFdWait connection_;
  TFdWait nap_;  // watches nothing: a sleep that a signal ends
  uint64_t last_pump_us_ = 0;
};

}  // namespace plat
