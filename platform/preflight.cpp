/*
 * Tests the program's needs by trying them: descriptors are opened until enough are held, the
 * display variables are read, and one letter is measured to exercise the font. CheckCanRun does
 * this before SDL video starts, and CheckVideoStarted then judges the driver SDL ended up with.
 * Problems are reported through FailToRun.
 */
#include "platform/preflight.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "platform/font.h"
#include "platform/termination.h"
#include "platform/text.h"

namespace plat {
namespace {

// The X connection, up to eight opened font sizes, a file being read or
// saved (with its folder), the sound server, with room to spare. Measured:
// about a dozen in use at the title.
constexpr int kFileDescriptorsNeeded = 32;

// A variable set to the empty string counts as unset.
bool Set(const char* name) {
  const char* v = std::getenv(name);
  return v != nullptr && *v != '\0';
}

std::string DisplayNames() {
  std::string out;
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"})
    if (Set(name)) out += std::string(out.empty() ? "" : ", ") + name + "=" + std::getenv(name);
  return out;
}

void CheckFileDescriptors() {
  std::vector<int> probe;
  int err = 0;
  while (probe.size() < kFileDescriptorsNeeded) {
    const int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      // Saved at once, because the close calls below may change errno.
      err = errno;
      break;
    }
    probe.push_back(fd);
  }
  const size_t free_fds = probe.size();
  for (int fd : probe) ::close(fd);
  // Only an exhausted process or system limit fails the check; if /dev/null cannot be opened for
  // another reason, it passes. With 20 descriptors free, the 21st open fails and the message says
  // 20.
  if (err == EMFILE || err == ENFILE)
    FailToRun("too few file descriptors left: " + std::to_string(free_fds) + " free, " +
              std::to_string(kFileDescriptorsNeeded) + " needed (raise ulimit -n)");
}

void CheckDisplayNamed() {
  if (Set("SDL_VIDEODRIVER") || Set("DISPLAY") || Set("WAYLAND_DISPLAY")) return;
  FailToRun("no display: neither DISPLAY nor WAYLAND_DISPLAY is set");
}

void CheckFont() {
  if (FontPath().empty())
    FailToRun("no usable font: fontconfig finds no font face (install fonts-ipafont-gothic)");
  try {
    TextHeightPx("A", FontStyle{});
  } catch (const std::exception& e) {
    FailToRun("no usable font: " + Utf8(e.what()));
  }
}

}  // namespace

void CheckCanRun() {
  CheckFileDescriptors();
  CheckDisplayNamed();
  CheckFont();
}

void CheckVideoStarted(bool started) {
  if (!started) FailToRun(std::string("cannot open the display: ") + SDL_GetError());
  // A driver named explicitly may draw nowhere, so offscreen and dummy are accepted here.
  if (Set("SDL_VIDEODRIVER")) return;
  const char* driver = SDL_GetCurrentVideoDriver();
  for (const char* nowhere : {"offscreen", "dummy"})
    if (driver != nullptr && std::strcmp(driver, nowhere) == 0)
      FailToRun("cannot open the display (" + DisplayNames() + ")");
}

}  // namespace plat
