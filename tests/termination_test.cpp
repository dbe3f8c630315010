// The ways the program ends besides its window closing, each in a child
// process of its own (they install process-wide handlers and end the
// process): how it ends, and what it says on stderr.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <string>

#include "platform/errors.h"
#include "platform/termination.h"
#include "platform/text.h"

namespace {

struct Ending {
  bool signalled = false;
  int code = -1;  // the signal, or the exit status
  std::string err;
};

// Runs body in a child with stderr into a pipe. A body that returns exits 0.
Ending RunChild(const std::function<void()>& body) {
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) return {};
  const pid_t child = fork();
  if (child == 0) {
    close(pipe_fds[0]);
    dup2(pipe_fds[1], STDERR_FILENO);
    body();
    _exit(0);
  }
  close(pipe_fds[1]);
  Ending out;
  char buf[512];
  for (ssize_t n; (n = read(pipe_fds[0], buf, sizeof buf)) > 0;) out.err.append(buf, n);
  close(pipe_fds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  out.signalled = WIFSIGNALED(status);
  out.code = out.signalled ? WTERMSIG(status) : WEXITSTATUS(status);
  return out;
}

void Throw() { throw plat::Exception(plat::Cp932("記録が壊れた")); }

struct Case {
  const char* name;
  std::function<void()> body;
  bool signalled;
  int code;
  const char* err;  // the whole of stderr
};

const Case kCases[] = {
    {"NoRequestRunsOn",
     [] {
       plat::InstallTerminationHandling();
       plat::EndIfRequested();
     },
     false, 0, ""},
    {"RequestEndsAtTheNextPumpBySignal",
     [] {
       plat::InstallTerminationHandling();
       raise(SIGTERM);
       if (plat::TerminationRequest() != SIGTERM) _exit(3);  // the handler only noted it
       plat::EndIfRequested();
       _exit(4);
     },
     true, SIGTERM, ""},
    {"SecondSignalEndsAtOnce",
     [] {
       plat::InstallTerminationHandling();
       raise(SIGINT);
       raise(SIGHUP);
       _exit(4);
     },
     true, SIGHUP, ""},
    {"SignalIgnoredAtStartStaysIgnored",
     [] {
       signal(SIGHUP, SIG_IGN);
       plat::InstallTerminationHandling();
       raise(SIGHUP);
       plat::EndIfRequested();
       if (plat::TerminationRequest() != 0) _exit(3);
     },
     false, 0, ""},
    {"WriteToAClosedPipeFailsInsteadOfKilling",
     [] {
       plat::InstallTerminationHandling();
       int fds[2];
       if (pipe(fds) != 0) _exit(3);
       close(fds[0]);
       if (write(fds[1], "x", 1) != -1 || errno != EPIPE) _exit(4);
     },
     false, 0, ""},
    {"UncaughtExceptionIsOneLineNotAbort",
     [] {
       plat::InstallTerminationHandling();
       std::function<void()> f = Throw;
       [&]() noexcept { f(); }();
     },
     false, 1, "hollowmere: 記録が壊れた\n"},
    {"FailToRunNamesTheProblem", [] { plat::FailToRun("no display: DISPLAY is not set"); }, false, 1,
     "hollowmere: no display: DISPLAY is not set\n"},
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class Termination : public testing::TestWithParam<Case> {};

TEST_P(Termination, EndsAsExpected) {
  const Case& c = GetParam();
  const Ending e = RunChild(c.body);
  EXPECT_EQ(e.signalled, c.signalled);
  EXPECT_EQ(e.code, c.code) << (e.signalled ? "signal " : "status ") << e.code;
  EXPECT_EQ(e.err, c.err);
}

std::string CaseName(const testing::TestParamInfo<Case>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(Endings, Termination, testing::ValuesIn(kCases), CaseName);

}  // namespace
