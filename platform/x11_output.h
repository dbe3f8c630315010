// Sending a picture's changed rectangles straight to an X11 window.
//
// SDL's own path (SDL_UpdateWindowSurfaceRects) copies the picture into a
// shared-memory surface and then waits for the X server to finish reading
// it (XSync) on every frame: a round trip and a second sleep per clock
// period. Here nothing is waited for. Where the server can share our memory
// (MIT-SHM, the same machine and IPC namespace) the rectangles are written
// into a shared pixmap and the server is asked to copy them to the window;
// elsewhere they go into the request stream (PutImage). Both go through the
// XCB connection under SDL's Xlib display, flushed with a write only.
// TWindowPresenter uses this whenever the window is on X11 with a 24-bit
// true-colour visual whose pixels are laid out like TBitmap's, and SDL's
// path otherwise (Wayland, other depths). HOLLOWMERE_NO_MITSHM=1 turns the
// shared pixmap off.
#pragma once

#include <memory>
#include <vector>

#include "platform/picture.h"

struct SDL_Window;

namespace plat {

class TX11Output {
 public:
  // nullptr when the window is not an X11 window this can draw on.
  static std::unique_ptr<TX11Output> For(SDL_Window* window);
  ~TX11Output();
  TX11Output(const TX11Output&) = delete;
  TX11Output& operator=(const TX11Output&) = delete;

  // Sends the rectangles of `picture` (window coordinates, clipped to the
  // picture) and flushes; returns at once. The picture may change as soon
  // as this returns: what is sent has been copied.
  void Put(const TBitmap& picture, const std::vector<TRect>& rects);

 private:
  struct Impl;
  explicit TX11Output(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace plat
