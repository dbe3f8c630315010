// Preloaded into the game by the real-window runs: its monotonic clocks run
// HOLLOWMERE_CLOCK_SPEED times as fast, so that a 60-second game reaches its
// end screen in a few seconds.
#include <dlfcn.h>
#include <time.h>

#include <cstdlib>

namespace {

using ClockGettime = int (*)(clockid_t, struct timespec*);

ClockGettime Real() {
  static const ClockGettime real = reinterpret_cast<ClockGettime>(dlsym(RTLD_NEXT, "clock_gettime"));
  return real;
}

long long Nanoseconds(const timespec& ts) { return ts.tv_sec * 1000000000LL + ts.tv_nsec; }

long long Speed() {
  static const long long speed = [] {
    const char* s = std::getenv("HOLLOWMERE_CLOCK_SPEED");
    const long long v = s ? std::atoll(s) : 1;
    return v > 0 ? v : 1;
  }();
  return speed;
}

// The moment from which time runs faster, on the monotonic clock.
long long Start() {
  static const long long start = [] {
    timespec ts{};
    Real()(CLOCK_MONOTONIC, &ts);
    return Nanoseconds(ts);
  }();
  return start;
}

}  // namespace

extern "C" int clock_gettime(clockid_t id, struct timespec* ts) {
  const int rc = Real()(id, ts);
  if (rc != 0 || (id != CLOCK_MONOTONIC && id != CLOCK_MONOTONIC_RAW && id != CLOCK_BOOTTIME)) return rc;
  const long long start = Start();
  const long long fast = start + (Nanoseconds(*ts) - start) * Speed();
  ts->tv_sec = fast / 1000000000LL;
  ts->tv_nsec = fast % 1000000000LL;
  return rc;
}
