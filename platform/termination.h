// Every way the program ends other than its window closing: a signal asking
// it to stop (SIGTERM, SIGINT, SIGHUP), the X server going away, a start-up
// it cannot get through, an exception nobody caught. Window mode only: the
// headless tests install none of it, but FailToRun serves every mode.
#pragma once

#include <string>

namespace plat {

// Called by the window backend once, before SDL starts. The program owns its
// signals: SDL's own handlers are turned off, and the three stop signals only
// set a flag that the event pump polls (a second one ends the program at
// once); one that was ignored when the program started (nohup) stays ignored. SIGPIPE is ignored, so that a write to a dead X connection comes back
// as an error instead of killing the program without a word. An exception
// that escapes everything prints its text and ends with status 1 instead of
// abort().
void InstallTerminationHandling();

// Called by the window backend once the display is open: a lost X
// connection prints one line on stderr and ends the program with status 1
// at once, without running SDL's teardown against the dead connection; a
// single refused request (a window already gone) no longer ends the game.
void WatchDisplayConnection();

// Called by the event pump after each wait, in the main loop and in every
// modal loop alike. After a stop signal it ends the program there and then:
// a message box must not return into the handler that opened it, which
// might go on to write a file. Nothing is saved; SDL is shut down, then the
// process ends by the signal's own default action, so that the parent sees
// which signal ended it (a shell reports 128 + the signal's number). SDL's
// wait for events does not return early for a signal, so the pump must wait
// only a fraction of a second at a time (today at most 100 ms).
void EndIfRequested();

// The stop signal received so far, or 0.
int TerminationRequest();

// Prints "hollowmere: <message>" on stderr and ends with status 1 at once.
// For an environment the program cannot run in: no display, no font, no
// code page 932 converter, no file descriptors left.
[[noreturn]] void FailToRun(const std::string& utf8_message);

}  // namespace plat
