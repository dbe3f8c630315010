#include "platform/termination.h"

#include <SDL.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>

#include "platform/text.h"

#include <X11/Xlib.h>  // last: its macros (None, Status, Bool) would clash with the headers above

namespace plat {
namespace {

constexpr int kStopSignals[] = {SIGTERM, SIGINT, SIGHUP};

volatile std::sig_atomic_t requested = 0;

// Only async-signal-safe calls here.
void WriteStderr(const char* line) {
  const ssize_t n = ::write(STDERR_FILENO, line, std::strlen(line));
  (void)n;
}

void OnStopSignal(int sig) {
  if (requested != 0) {  // asked twice: no more waiting for the loop
    std::signal(sig, SIG_DFL);
    std::raise(sig);
    return;
  }
  requested = sig;
}

void SetDisposition(int sig, void (*handler)(int)) {
  struct sigaction sa {};
  sa.sa_handler = handler;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;  // library calls in flight go on; the pump sees the flag
  sigaction(sig, &sa, nullptr);
}

// Started with a signal ignored (nohup, or as a background job of a script),
// the program was asked not to be stopped by it.
bool Ignored(int sig) {
  struct sigaction old {};
  return sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN;
}

// Xlib's default handler calls exit(), whose handlers would run SDL's
// teardown on the dead connection and spin there.
int OnDisplayLost(Display*) {
  WriteStderr("hollowmere: lost the connection to the X server; ending\n");
  _exit(1);
}

// A request the server refused (a window that was destroyed a moment
// before, as a closing message box's can be): Xlib's default handler, which
// SDL's own falls back to, would end the game for it. Told once, then the
// game goes on; the record is never at stake here.
int OnRequestRefused(Display*, XErrorEvent* e) {
  static bool told = false;
  if (!told) {
    told = true;
    char line[120];
    std::snprintf(line, sizeof line, "hollowmere: the X server refused a request (error %d, request %d); going on\n",
                  e->error_code, e->request_code);
    WriteStderr(line);
  }
  return 0;
}

[[noreturn]] void OnTerminate() {
  std::string what = "an unexpected error";
  if (std::exception_ptr e = std::current_exception()) {
    try {
      std::rethrow_exception(e);
    } catch (const std::exception& ex) {
      what = ex.what();
      try {
        what = Utf8(what);  // the run time's messages are CP932
      } catch (...) {
      }
    } catch (...) {
    }
  }
  FailToRun(what);
}

[[noreturn]] void EndBySignal(int sig) {
  SDL_Quit();
  SetDisposition(sig, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  std::raise(sig);
  _exit(128 + sig);  // not reached: the default action of each stop signal ends the process
}

}  // namespace

void InstallTerminationHandling() {
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  for (int sig : kStopSignals)
    if (!Ignored(sig)) SetDisposition(sig, OnStopSignal);
  SetDisposition(SIGPIPE, SIG_IGN);
  std::set_terminate(OnTerminate);
}

void WatchDisplayConnection() {
  XSetIOErrorHandler(OnDisplayLost);
  XSetErrorHandler(OnRequestRefused);
}

int TerminationRequest() { return requested; }

void EndIfRequested() {
  if (const int sig = requested) EndBySignal(sig);
}

void FailToRun(const std::string& utf8_message) {
  std::fflush(stdout);
  std::fprintf(stderr, "hollowmere: %s\n", utf8_message.c_str());
  _exit(1);
}

}  // namespace plat
