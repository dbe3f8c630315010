// Types answers into the focused window until SIGTERM, as a player would on
// the keypad: two or three digits 120 ms apart, then Enter, one answer every
// 0.6 s, guesses around the likeliest sums of the first levels, so some are
// right and most are wrong. One X connection for the whole run: a typist
// that connects for every answer (xdotool) costs the X server about 0.25 %
// of a core for its connections alone, which would be counted as the game's.
// An answer begun is finished before it stops.   Usage: hollowmere_typist
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <time.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>

namespace {

volatile std::sig_atomic_t stop_asked = 0;

void OnTerm(int) { stop_asked = 1; }

void AddMs(timespec& t, long ms) {
  t.tv_nsec += ms * 1000000L;
  t.tv_sec += t.tv_nsec / 1000000000L;
  t.tv_nsec %= 1000000000L;
}

// To the absolute time, a signal or not: the pace holds whatever runs late.
void SleepUntil(const timespec& t) {
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &t, nullptr) == EINTR) {
  }
}

void Tap(Display* d, KeyCode k) {
  XTestFakeKeyEvent(d, k, True, CurrentTime);
  XTestFakeKeyEvent(d, k, False, CurrentTime);
  XFlush(d);
}

}  // namespace

int main() {
  Display* d = XOpenDisplay(nullptr);
  if (!d) {
    std::fprintf(stderr, "hollowmere_typist: no X display\n");
    return 1;
  }
  int event_base = 0, error_base = 0, major = 0, minor = 0;
  if (!XTestQueryExtension(d, &event_base, &error_base, &major, &minor)) {
    std::fprintf(stderr, "hollowmere_typist: the X server has no XTEST\n");
    return 1;
  }
  std::signal(SIGTERM, OnTerm);
  std::array<KeyCode, 10> digit{};
  for (int i = 0; i < 10; ++i) digit[i] = XKeysymToKeycode(d, XK_KP_0 + i);
  const KeyCode enter = XKeysymToKeycode(d, XK_KP_Enter);
  static constexpr std::array<const char*, 10> kGuesses = {"11", "10", "12", "9", "13", "11", "8", "14", "10", "12"};

  timespec answer{};
  clock_gettime(CLOCK_MONOTONIC, &answer);
  for (size_t i = 0; !stop_asked; ++i) {
    timespec key = answer;
    for (const char* g = kGuesses[i % kGuesses.size()]; *g; ++g) {
      Tap(d, digit[static_cast<size_t>(*g - '0')]);
      AddMs(key, 120);
      SleepUntil(key);
    }
    Tap(d, enter);
    AddMs(answer, 600);
    SleepUntil(answer);
  }
  XCloseDisplay(d);
  return 0;
}
