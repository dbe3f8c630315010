// Checks that the program can run here at all, made once in Window mode by
// the window backend before the window opens. A failure ends the program
// through FailToRun, with a line that names the problem, rather than letting
// it run invisibly or abort later.
#pragma once

namespace plat {

// Before SDL's video starts: enough free file descriptors for the display,
// the fonts and the files; a display to show the window on (DISPLAY or
// WAYLAND_DISPLAY, unless SDL_VIDEODRIVER names a driver explicitly); a font
// face that opens.
void CheckCanRun();

// Right after SDL's video started (started = what SDL said): it must have
// reached a screen, not fallen back on its own to a driver that draws
// nowhere.
void CheckVideoStarted(bool started);

}  // namespace plat
