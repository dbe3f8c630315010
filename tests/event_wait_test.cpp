// The loop's wait on its window system connection: it ends as soon as the
// descriptor has something to read or hangs up, or a signal comes, and
// otherwise only when the time is up; a descriptor watched before no
// longer ends it.
#include "platform/event_wait.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <functional>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

struct Pipe {
  int read = -1, write = -1;
  Pipe() {
    int fds[2];
    if (pipe(fds) != 0) return;
    read = fds[0];
    write = fds[1];
  }
  ~Pipe() {
    CloseWrite();
    if (read >= 0) close(read);
  }
  void Put() { ASSERT_EQ(::write(write, "x", 1), 1); }
  void CloseWrite() {
    if (write >= 0) close(write);
    write = -1;
  }
};

void OnSignal(int) {}

struct Case {
  const char* name;
  int timeout_ms;
  // Before the wait: what is watched, and what another thread does
  // meanwhile (it is joined after the wait).
  std::function<void(plat::TFdWait& wait, Pipe& a, Pipe& b, std::FILE* file)> watch;
  std::function<void(Pipe& a, Pipe& b, pthread_t waiter)> meanwhile;
  int result;
  int at_least_ms, at_most_ms;
};

void After(int ms, const std::function<void()>& f) {
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  f();
}

TEST(FdWait, EndsOnInputHangUpOrSignalElseAtTheTimeout) {
  struct sigaction sa{}, old{};
  sa.sa_handler = OnSignal;  // no SA_RESTART: the wait is interrupted
  sigemptyset(&sa.sa_mask);
  ASSERT_EQ(sigaction(SIGUSR1, &sa, &old), 0);

  auto first = [](plat::TFdWait& w, Pipe& a, Pipe&, std::FILE*) { w.Watch(a.read); };
  auto nothing = [](Pipe&, Pipe&, pthread_t) {};
  const Case cases[] = {
      {"nothing to read", 40, first, nothing, 0, 39, 1000},
      {"no descriptor: a sleep", 40, [](plat::TFdWait& w, Pipe&, Pipe&, std::FILE*) { w.Watch(-1); }, nothing, 0,
       39, 1000},
      {"already readable", 5000,
       [](plat::TFdWait& w, Pipe& a, Pipe&, std::FILE*) {
         a.Put();
         w.Watch(a.read);
       },
       nothing, 1, 0, 1000},
      {"input while waiting", 5000, first, [](Pipe& a, Pipe&, pthread_t) { After(50, [&] { a.Put(); }); }, 1, 45,
       2000},
      {"hung up while waiting", 5000, first, [](Pipe& a, Pipe&, pthread_t) { After(50, [&] { a.CloseWrite(); }); },
       1, 45, 2000},
      {"a signal while waiting", 5000, first,
       [](Pipe&, Pipe&, pthread_t w) { After(50, [&] { pthread_kill(w, SIGUSR1); }); }, -1, 45, 2000},
      // The loop's sleep while input may wait: a stop signal still ends it.
      {"a signal while only sleeping", 5000, [](plat::TFdWait& w, Pipe&, Pipe&, std::FILE*) { w.Watch(-1); },
       [](Pipe&, Pipe&, pthread_t w) { After(50, [&] { pthread_kill(w, SIGUSR1); }); }, -1, 45, 2000},
      {"input on the descriptor watched before", 200,
       [](plat::TFdWait& w, Pipe& a, Pipe& b, std::FILE*) {
         w.Watch(b.read);
         w.Watch(a.read);
       },
       [](Pipe&, Pipe& b, pthread_t) { After(20, [&] { b.Put(); }); }, 0, 199, 2000},
      // epoll refuses a regular file: poll() waits instead, and a file is
      // always readable.
      {"a file epoll refuses", 5000, [](plat::TFdWait& w, Pipe&, Pipe&, std::FILE* f) { w.Watch(fileno(f)); },
       nothing, 1, 0, 1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Pipe a, b;
    ASSERT_GE(a.read, 0);
    ASSERT_GE(b.read, 0);
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    plat::TFdWait wait;
    c.watch(wait, a, b, file);
    const pthread_t self = pthread_self();
    std::thread other([&] { c.meanwhile(a, b, self); });
    const Clock::time_point t0 = Clock::now();
    const int result = wait.Wait(c.timeout_ms);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t0).count();
    other.join();
    EXPECT_EQ(result, c.result);
    EXPECT_GE(ms, c.at_least_ms);
    EXPECT_LE(ms, c.at_most_ms);
    std::fclose(file);
  }
  sigaction(SIGUSR1, &old, nullptr);
}

}  // namespace
