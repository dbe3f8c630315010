// The game in its real window for a fixed time, counting what it does: the
// rate of each timer, the presents per second and per scene tick, the loop's
// wake-ups, the CPU share of the process (from /proc), the time to the
// first complete frame, the peak memory and the heap allocations per scene
// tick. A build of its own, so the game
// itself reads no argument.  Usage: hollowmere_probe [seconds]
// (PROBE_DEBUG=1: each changed scene tick that was not presented, on stderr)
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <new>
#include <sstream>
#include <string>

#include "platform/application.h"
#include "platform/text.h"
#include "platform/timer.h"
#include "shell/Unit1.h"

namespace {

std::atomic<uint64_t> allocations{0};

}  // namespace

// Every heap allocation of the process is counted (the audio thread's too).
void* operator new(std::size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// User and system time of this process, from /proc/self/stat.
double CpuSeconds() {
  std::ifstream in("/proc/self/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Fields after the command name, which may hold spaces: state is field 3.
  std::istringstream rest(stat.substr(stat.rfind(')') + 2));
  std::string field;
  unsigned long long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && rest >> field; ++i) {
    if (i == 14) utime = std::stoull(field);
    if (i == 15) stime = std::stoull(field);
  }
  return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

double ThreadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// VmHWM from /proc/self/status, in MB.
double PeakRssMb() {
  std::ifstream in("/proc/self/status");
  for (std::string line; std::getline(in, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
  return -1;
}

// The scene is 400 pixels wide, the window 398: a change in the last two
// columns is never seen.
bool SameInWindow(const plat::TBitmap& a, const plat::TBitmap& b, int32_t width) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
  const int32_t w = std::min(a.Width(), width);
  for (int32_t y = 0; y < a.Height(); ++y)
    if (!std::equal(a.Row(y), a.Row(y) + w, b.Row(y))) return false;
  return true;
}

// Counts a timer's ticks and passes each on.
void Count(plat::TTimer& t, long& n) {
  auto inner = t.OnTimer;
  t.OnTimer = [inner, &n] {
    ++n;
    inner();
  };
}

struct Counts {
  long n1 = 0, n2 = 0, n3 = 0;
  long changed = 0, changed_shown = 0;  // scene ticks that changed the picture; of them, presented
  uint64_t allocations = 0;
  double check_cpu = 0;  // the probe's own comparisons, taken out of the CPU share
  plat::TApplication::WindowStats stats;
  double cpu = 0;
  Clock::time_point at;
};

}  // namespace

int main(int argc, char** argv) {
  const auto start = Clock::now();
  const int seconds = argc > 1 ? std::atoi(argv[1]) : 10;
  plat::TApplication& app = plat::Application();
  app.Initialize(plat::RunMode::Window);
  // The application's clock starts here; its first present is timed on it.
  const double clock_start_ms = Seconds(start, Clock::now()) * 1000;
  app.Title = plat::Cp932("Hollowmere");
  auto form = std::make_unique<TForm1>();

  Counts now, first;
  Count(form->Timer1, now.n1);
  Count(form->Timer2, now.n2);
  Count(form->Timer3, now.n3);
  auto take = [&] {
    Counts c = now;
    c.stats = app.Stats();
    c.cpu = CpuSeconds();
    c.allocations = allocations.load();
    c.at = Clock::now();
    return c;
  };
  // The run is measured from the first scene tick on, so start-up is not in it.
  // A tick that leaves the scene as it was has nothing to present; one that
  // changes it must be presented before the next tick runs.
  bool started = false, pending = false;
  uint64_t presents_before = 0;
  plat::TBitmap previous;
  auto scene = form->Timer1.OnTimer;
  form->Timer1.OnTimer = [&, scene] {
    if (!started) first = take(), started = true;
    if (pending && app.Stats().presents > presents_before) ++now.changed_shown;
    else if (pending && std::getenv("PROBE_DEBUG")) std::fprintf(stderr, "missed tick %ld\n", now.n1);
    scene();
    const double check_start = ThreadCpuSeconds();
    pending = !SameInWindow(form->cg.Picture, previous, form->ClientWidth);
    if (pending) ++now.changed, previous = form->cg.Picture;
    now.check_cpu += ThreadCpuSeconds() - check_start;
    presents_before = app.Stats().presents;
  };
  plat::TTimer stop;
  stop.SetInterval(static_cast<uint32_t>(seconds) * 1000 + 20);
  stop.OnTimer = [&] { form->Close(); };

  app.Run(*form);
  // The last tick's picture was presented before the loop ended.
  if (pending && app.Stats().presents > presents_before) ++now.changed_shown;
  const Counts last = take();
  const double elapsed = Seconds(first.at, last.at);
  const double presents = static_cast<double>(last.stats.presents - first.stats.presents);
  const double ticks1 = static_cast<double>(last.n1 - first.n1);
  std::printf("run                %.2f s at the title\n", elapsed);
  std::printf("Timer1 (5 ms)      %.2f ticks/s\n", ticks1 / elapsed);
  std::printf("Timer2 (1000 ms)   %.2f ticks/s\n", (last.n2 - first.n2) / elapsed);
  std::printf("Timer3 (10 ms)     %.2f ticks/s\n", (last.n3 - first.n3) / elapsed);
  std::printf("presents           %.2f /s, %.3f per scene tick, %.2f rectangles each\n", presents / elapsed,
              presents / ticks1, (last.stats.rects - first.stats.rects) / presents);
  std::printf("changed scene ticks %.1f /s, %.3f of them presented\n", (last.changed - first.changed) / elapsed,
              static_cast<double>(last.changed_shown - first.changed_shown) / (last.changed - first.changed));
  std::printf("loop wake-ups      %.1f /s\n", (last.stats.wakeups - first.stats.wakeups) / elapsed);
  std::printf("heap allocations   %.2f per scene tick\n", (last.allocations - first.allocations) / ticks1);
  const double checks = last.check_cpu - first.check_cpu;
  std::printf("CPU share          %.2f %% of one core (/proc/self/stat; the probe's checks, %.2f %%, taken out)\n",
              100 * (last.cpu - first.cpu - checks) / elapsed, 100 * checks / elapsed);
  std::printf("first frame        %.1f ms after main()\n", clock_start_ms + last.stats.first_present_us / 1000.0);
  std::printf("peak memory        %.1f MB (VmHWM)\n", PeakRssMb());
  form.reset();
  return 0;
}
