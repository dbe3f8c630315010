// Types answers into the focused window until SIGTERM, as a player would on
// the keypad: each answer's digits KEY_MS apart, then Enter, one answer
// every ANSWER_MS, the answers given in turn. One X connection for the
// whole run: a typist that connects for every answer (xdotool) costs the X
// server about 0.25 % of a core for its connections alone, which would be
// counted as the game's. An answer begun is finished before it stops.
//   Usage: hollowmere_typist ANSWER_MS KEY_MS ANSWER...
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <time.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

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

bool Digits(const std::string& s) {
  return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos;
}

}  // namespace

int main(int argc, char** argv) {
  const long answer_ms = argc > 2 ? std::atol(argv[1]) : 0, key_ms = argc > 2 ? std::atol(argv[2]) : 0;
  const std::vector<std::string> answers(argv + std::min(argc, 3), argv + argc);
  bool usable = answer_ms > 0 && key_ms >= 0 && !answers.empty();
  for (const std::string& a : answers) usable = usable && Digits(a);
  if (!usable) {
    std::fprintf(stderr, "usage: hollowmere_typist ANSWER_MS KEY_MS ANSWER...  (answers in digits)\n");
    return 2;
  }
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

  timespec answer{};
  clock_gettime(CLOCK_MONOTONIC, &answer);
  for (size_t i = 0; !stop_asked; ++i) {
    timespec key = answer;
    for (const char c : answers[i % answers.size()]) {
      Tap(d, digit[static_cast<size_t>(c - '0')]);
      AddMs(key, key_ms);
      SleepUntil(key);
    }
    Tap(d, enter);
    AddMs(answer, answer_ms);
    SleepUntil(answer);
  }
  XCloseDisplay(d);
  return 0;
}
