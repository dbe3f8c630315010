// The least that showing a frame every clock period costs on this machine,
// for bench/cpu_share.sh to set beside the game: a window of the game's
// size, a shared pixmap, and each 15.625 ms period a sleep to the period's
// end, a look at the connection, one copy request of a 64 x 64 square
// (about what the title's smallest frames send) and a write. Nothing is
// drawn. What this costs, itself and the X server, no program that shows
// every period's picture can save. Runs until SIGTERM.
//   Usage: hollowmere_floor
#include <X11/Xlib-xcb.h>
#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>
#include <poll.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <time.h>
#include <xcb/xcb.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>

namespace {

constexpr long kPeriodNs = 15625000;  // the game's clock period
constexpr int kWidth = 398, kHeight = 358, kSide = 64;

volatile std::sig_atomic_t stop_asked = 0;

void OnTerm(int) { stop_asked = 1; }

void AddNs(timespec& t, long ns) {
  t.tv_nsec += ns;
  t.tv_sec += t.tv_nsec / 1000000000L;
  t.tv_nsec %= 1000000000L;
}

}  // namespace

int main() {
  Display* d = XOpenDisplay(nullptr);
  if (!d) {
    std::fprintf(stderr, "hollowmere_floor: no X display\n");
    return 1;
  }
  if (!XShmQueryExtension(d)) {
    std::fprintf(stderr, "hollowmere_floor: the X server shares no memory (MIT-SHM)\n");
    return 1;
  }
  const Window window = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, kWidth, kHeight, 0, 0, 0);
  XMapWindow(d, window);
  XShmSegmentInfo info{};
  info.shmid = shmget(IPC_PRIVATE, size_t{kWidth} * kHeight * 4, IPC_CREAT | 0600);
  void* at = info.shmid < 0 ? reinterpret_cast<void*>(-1) : shmat(info.shmid, nullptr, 0);
  if (at == reinterpret_cast<void*>(-1)) {
    std::fprintf(stderr, "hollowmere_floor: no shared memory\n");
    return 1;
  }
  info.shmaddr = static_cast<char*>(at);
  info.readOnly = False;
  XShmAttach(d, &info);
  const Pixmap pixmap = XShmCreatePixmap(d, window, info.shmaddr, &info, kWidth, kHeight, 24);
  XSync(d, False);
  shmctl(info.shmid, IPC_RMID, nullptr);  // gone with this process
  xcb_connection_t* c = XGetXCBConnection(d);
  const xcb_gcontext_t gc = xcb_generate_id(c);
  const uint32_t no_exposures = 0;
  xcb_create_gc(c, gc, static_cast<xcb_drawable_t>(window), XCB_GC_GRAPHICS_EXPOSURES, &no_exposures);
  xcb_flush(c);

  std::signal(SIGTERM, OnTerm);
  pollfd connection{ConnectionNumber(d), POLLIN, 0};
  timespec next{};
  clock_gettime(CLOCK_MONOTONIC, &next);
  for (long frame = 0; !stop_asked; ++frame) {
    AddNs(next, kPeriodNs);
    if (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr) == EINTR) continue;
    if (poll(&connection, 1, 0) > 0)
      while (XPending(d)) {
        XEvent e;
        XNextEvent(d, &e);
      }
    // A square that moves, as a sprite would.
    const auto x = static_cast<int16_t>(frame * 3 % (kWidth - kSide));
    const auto y = static_cast<int16_t>(frame % (kHeight - kSide));
    xcb_copy_area(c, static_cast<xcb_drawable_t>(pixmap), static_cast<xcb_drawable_t>(window), gc, x, y, x, y,
                  kSide, kSide);
    xcb_flush(c);
  }
  XCloseDisplay(d);
  return 0;
}
