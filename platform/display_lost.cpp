/*
 * Makes a lost X server connection end the process at once with status 1.
 */
#include "platform/display_lost.h"

#include <SDL.h>
#include <unistd.h>

#include <cstring>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xlib.h>
#endif

namespace plat {
namespace {

#if defined(SDL_VIDEO_DRIVER_X11)
int DisplayClosed(Display*) {
  static const char kLine[] = "hollowmere: the display closed\n";
  // Unbuffered, since _exit flushes no stdio and runs no exit handlers that might use the dead
  // connection.
  ssize_t ignored = ::write(STDERR_FILENO, kLine, sizeof kLine - 1);
  (void)ignored;
  ::_exit(1);
}
#endif

}  // namespace

void EndWhenDisplayCloses() {
#if defined(SDL_VIDEO_DRIVER_X11)
  const char* driver = SDL_GetCurrentVideoDriver();
  // The driver is null until SDL's video is initialised; a call before that installs nothing.
  if (driver != nullptr && std::strcmp(driver, "x11") == 0) XSetIOErrorHandler(DisplayClosed);
#endif
}

}  // namespace plat
