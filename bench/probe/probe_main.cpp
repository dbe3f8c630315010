// The game in its real window for a fixed time, counting what it does: the
// rate of each timer, the CPU share, the time to the first complete frame
// and the peak memory. A build of its own, so the game itself reads no
// argument.  Usage: hollowmere_probe [seconds]
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "platform/application.h"
#include "platform/text.h"
#include "platform/timer.h"
#include "shell/Unit1.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

double CpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Counts a timer's ticks and passes each on.
void Count(plat::TTimer& t, long& n) {
  auto inner = t.OnTimer;
  t.OnTimer = [inner, &n] {
    ++n;
    inner();
  };
}

}  // namespace

int main(int argc, char** argv) {
  const auto start = Clock::now();
  const int seconds = argc > 1 ? std::atoi(argv[1]) : 10;
  plat::TApplication& app = plat::Application();
  app.Initialize(plat::RunMode::Window);
  app.Title = plat::Cp932("Hollowmere");
  auto form = std::make_unique<TForm1>();

  long n1 = 0, n2 = 0, n3 = 0;
  Count(form->Timer1, n1);
  Count(form->Timer2, n2);
  Count(form->Timer3, n3);

  // The run is measured from the first frame on, so start-up is not in it.
  double first_frame_ms = -1, cpu_at_first = 0;
  Clock::time_point first_frame;
  long n1_at_first = 0, n2_at_first = 0, n3_at_first = 0;
  plat::TTimer watch;
  watch.SetInterval(1);
  watch.OnTimer = [&] {
    if (first_frame_ms >= 0 || app.FramesPresented() == 0) return;
    first_frame = Clock::now();
    first_frame_ms = Seconds(start, first_frame) * 1000;
    cpu_at_first = CpuSeconds();
    n1_at_first = n1, n2_at_first = n2, n3_at_first = n3;
    watch.SetEnabled(false);
  };
  plat::TTimer stop;
  stop.SetInterval(static_cast<uint32_t>(seconds) * 1000);
  stop.OnTimer = [&] { form->Close(); };

  app.Run(*form);
  const double elapsed = Seconds(first_frame, Clock::now());
  const double cpu = CpuSeconds() - cpu_at_first;
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  std::printf("run                %.2f s at the title\n", elapsed);
  std::printf("Timer1 (5 ms)      %.1f ticks/s\n", (n1 - n1_at_first) / elapsed);
  std::printf("Timer2 (1000 ms)   %.2f ticks/s\n", (n2 - n2_at_first) / elapsed);
  std::printf("Timer3 (10 ms)     %.1f ticks/s\n", (n3 - n3_at_first) / elapsed);
  std::printf("frames presented   %.1f /s\n", app.FramesPresented() / elapsed);
  std::printf("CPU share          %.2f %% of one core\n", 100 * cpu / elapsed);
  std::printf("first frame        %.1f ms after main()\n", first_frame_ms);
  std::printf("peak memory        %.1f MB\n", u.ru_maxrss / 1024.0);
  form.reset();
  return 0;
}
