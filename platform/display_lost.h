// When the X display goes away under the game (the session ends, the server
// stops), Xlib's default handler calls exit(), whose static destructors then
// close the window on the dead connection: SDL waits there for an answer
// forever, spinning a core. The window backend calls EndWhenDisplayCloses()
// once the video driver is up, so the program ends at once instead.
#pragma once

namespace plat {

// With the X11 video driver: a lost display ends the process with status 1
// and one line on stderr, without running destructors (the record is written
// atomically, so nothing is left half-saved). Otherwise does nothing.
void EndWhenDisplayCloses();

}  // namespace plat
