#include "platform/x11_output.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <algorithm>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#endif

namespace plat {

#if defined(SDL_VIDEO_DRIVER_X11)

struct TX11Output::Impl {
  Display* display = nullptr;
  Window window = 0;
  Visual* visual = nullptr;
  GC gc = nullptr;
  XImage* image = nullptr;  // a view of the picture's pixels, never owning them
  const uint32_t* pixels = nullptr;
  int width = 0, height = 0;

  ~Impl() {
    DropImage();
    if (gc) XFreeGC(display, gc);
  }

  void DropImage() {
    if (!image) return;
    image->data = nullptr;  // the pixels are the picture's
    XDestroyImage(image);
    image = nullptr;
  }

  // The view is made again only when the picture's pixels move.
  bool Wrap(const TBitmap& picture) {
    const uint32_t* p = picture.Row(0);
    if (image && p == pixels && picture.Width() == width && picture.Height() == height) return true;
    DropImage();
    pixels = p;
    width = picture.Width();
    height = picture.Height();
    image = XCreateImage(display, visual, 24, ZPixmap, 0, reinterpret_cast<char*>(const_cast<uint32_t*>(p)),
                         static_cast<unsigned>(width), static_cast<unsigned>(height), 32, width * 4);
    if (!image) return false;
    // TBitmap's pixels are 0x00RRGGBB words in this machine's byte order.
    image->byte_order = SDL_BYTEORDER == SDL_LIL_ENDIAN ? LSBFirst : MSBFirst;
    return true;
  }
};

std::unique_ptr<TX11Output> TX11Output::For(SDL_Window* window) {
  if (!window) return nullptr;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return nullptr;
  auto impl = std::make_unique<Impl>();
  impl->display = info.info.x11.display;
  impl->window = info.info.x11.window;
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(impl->display, impl->window, &attributes)) return nullptr;
  const Visual* v = attributes.visual;
  if (attributes.depth != 24 || v->red_mask != 0xff0000 || v->green_mask != 0xff00 || v->blue_mask != 0xff)
    return nullptr;
  impl->visual = attributes.visual;
  impl->gc = XCreateGC(impl->display, impl->window, 0, nullptr);
  if (!impl->gc) return nullptr;
  return std::unique_ptr<TX11Output>(new TX11Output(std::move(impl)));
}

void TX11Output::Put(const TBitmap& picture, const std::vector<TRect>& rects) {
  if (picture.Empty() || !impl_->Wrap(picture)) return;
  for (const TRect& r : rects) {
    const int left = std::max(r.Left, 0), top = std::max(r.Top, 0);
    const int right = std::min(r.Right, picture.Width()), bottom = std::min(r.Bottom, picture.Height());
    if (left >= right || top >= bottom) continue;
    XPutImage(impl_->display, impl_->window, impl_->gc, impl_->image, left, top, left, top,
              static_cast<unsigned>(right - left), static_cast<unsigned>(bottom - top));
  }
  XFlush(impl_->display);
}

#else

struct TX11Output::Impl {};
std::unique_ptr<TX11Output> TX11Output::For(SDL_Window*) { return nullptr; }
void TX11Output::Put(const TBitmap&, const std::vector<TRect>&) {}

#endif

TX11Output::TX11Output(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
TX11Output::~TX11Output() = default;

}  // namespace plat
