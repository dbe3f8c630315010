// Sending a picture's changed rectangles straight to an X11 window.
//
// SDL's own path (SDL_UpdateWindowSurfaceRects) copies the picture into a
// shared-memory surface and then waits for the X server to finish reading
// it (XSync) on every frame: a round trip and a second sleep per clock
// period. Here nothing is waited for. Where the server can share our memory
// (MIT-SHM, the same machine and IPC namespace) the picture lives in a
// shared pixmap (the presenter lends its memory to the form's picture) and
// the server is asked to copy the rectangles to the window. The scene,
// shown in place (TForm::InPlaceImage), has a shared pixmap of its own: what
// no control lies over is copied to the window from where it was drawn,
// not through the form's picture. Elsewhere the rectangles go into the
// request stream (PutImage). Both go through the
// XCB connection under SDL's Xlib display, flushed with a write only.
// TWindowPresenter uses this whenever the window is on X11 with a 24-bit
// true-colour visual whose pixels are laid out like TBitmap's, and SDL's
// path otherwise (Wayland, other depths). HOLLOWMERE_NO_MITSHM=1 turns the
// shared pixmaps off.
#pragma once

#include <cstdint>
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

  // The shared pixmap's pixels for a picture of this size, for the form
  // to paint into (TBitmap::UseMemory); nullptr where there is none. Memory
  // handed out before is gone once a call asks for another size.
  uint32_t* Memory(int32_t width, int32_t height);

  // Pixels of a second shared pixmap, for the picture of the image the
  // window shows in place (TForm::InPlaceImage), and what keeps them mapped
  // for as long as the picture uses them; no pixels where there are none.
  // The pixmap is made again when another size is asked for.
  struct Lent {
    uint32_t* pixels = nullptr;
    std::shared_ptr<const void> keeper;
  };
  Lent ImageMemory(int32_t width, int32_t height);

  // Sends the rectangles of the form's `picture` (window coordinates,
  // clipped to the picture); returns at once. The picture may change as
  // soon as this returns: what is sent has been copied, unless the picture
  // is the shared pixmap's own (then the server reads it where it is).
  void Put(const TBitmap& picture, const std::vector<TRect>& rects);
  // The same for rectangles of the window where `picture` shows with its
  // top-left at (left, top), clipped to it: from the second shared pixmap
  // when the picture uses its pixels.
  void PutAt(const TBitmap& picture, int32_t left, int32_t top, const std::vector<TRect>& rects);
  // Sends what was put.
  void Flush();

 private:
  struct Impl;
  explicit TX11Output(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace plat
