#include "platform/x11_output.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/rects.h"

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xlib-xcb.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#endif

namespace plat {

#if defined(SDL_VIDEO_DRIVER_X11)

namespace {

constexpr bool kLittleEndian = SDL_BYTEORDER == SDL_LIL_ENDIAN;

// What the server takes for a depth-24 ZPixmap: 32 bits a pixel in this
// machine's byte order is TBitmap's own layout.
bool TakesOurPixels(xcb_connection_t* c) {
  const xcb_setup_t* setup = xcb_get_setup(c);
  if (setup->image_byte_order != (kLittleEndian ? XCB_IMAGE_ORDER_LSB_FIRST : XCB_IMAGE_ORDER_MSB_FIRST))
    return false;
  const xcb_format_t* f = xcb_setup_pixmap_formats(setup);
  for (int i = 0, n = xcb_setup_pixmap_formats_length(setup); i < n; ++i)
    if (f[i].depth == 24) return f[i].bits_per_pixel == 32 && f[i].scanline_pad == 32;
  return false;
}

// Errors while a shared pixmap is set up are this code's to judge.
bool refused = false;
int NoteRefusal(Display*, XErrorEvent*) {
  refused = true;
  return 0;
}

// A pixmap of the server's whose pixels live in memory shared with us
// (MIT-SHM): the form paints its changed rectangles there and a present
// asks the server to copy them to the window, so no pixels go through the
// socket. The server reads them when it runs the copy, right after the
// flush wakes it; should it lag a whole clock period, a rectangle may show
// the next tick's pixels early, some still being painted, until that
// tick's own copy follows a moment later.
// The shared memory as mapped here: unmapped once the pixmap and every
// picture still using it (TBitmap::UseMemory's keeper) have let it go.
struct Mapping {
  void* address = nullptr;
  Mapping() = default;
  Mapping(const Mapping&) = delete;
  Mapping& operator=(const Mapping&) = delete;
  ~Mapping() {
    if (address) shmdt(address);
  }
};

class SharedPixmap {
 public:
  // nullptr where the server cannot share our memory: another machine,
  // another IPC namespace (a container), no MIT-SHM, or
  // HOLLOWMERE_NO_MITSHM=1.
  static std::unique_ptr<SharedPixmap> Create(Display* display, Window window, int32_t width, int32_t height) {
    const char* off = std::getenv("HOLLOWMERE_NO_MITSHM");
    if ((off && std::strcmp(off, "1") == 0) || !XShmQueryExtension(display) || XShmPixmapFormat(display) != ZPixmap)
      return nullptr;
    auto p = std::unique_ptr<SharedPixmap>(new SharedPixmap(display, width, height));
    return p->Attach(window) ? std::move(p) : nullptr;
  }

  ~SharedPixmap() { Release(); }

  uint32_t* Row(int32_t y) { return reinterpret_cast<uint32_t*>(info_.shmaddr) + static_cast<size_t>(y) * width_; }
  const uint32_t* Pixels() const { return reinterpret_cast<const uint32_t*>(info_.shmaddr); }
  std::shared_ptr<const void> Keeper() const { return mapping_; }
  Pixmap Id() const { return pixmap_; }
  bool Fits(int32_t width, int32_t height) const { return width == width_ && height == height_; }

 private:
  SharedPixmap(Display* display, int32_t width, int32_t height) : display_(display), width_(width), height_(height) {}

  bool Attach(Window window) {
    info_.shmid = shmget(IPC_PRIVATE, static_cast<size_t>(width_) * height_ * 4, IPC_CREAT | 0600);
    if (info_.shmid < 0) return false;
    void* at = shmat(info_.shmid, nullptr, 0);
    info_.shmaddr = at == reinterpret_cast<void*>(-1) ? nullptr : static_cast<char*>(at);
    if (info_.shmaddr) {
      mapping_ = std::make_shared<Mapping>();
      mapping_->address = at;
    }
    info_.readOnly = False;  // the server makes pixmaps only on memory it may write
    bool ok = info_.shmaddr != nullptr;
    if (ok) {
      refused = false;
      XErrorHandler previous = XSetErrorHandler(NoteRefusal);
      attached_ = XShmAttach(display_, &info_) != 0;
      XSync(display_, False);
      if (attached_ && !refused)
        pixmap_ = XShmCreatePixmap(display_, window, info_.shmaddr, &info_, static_cast<unsigned>(width_),
                                   static_cast<unsigned>(height_), 24);
      ok = attached_ && !refused && pixmap_ && SeesOurMemory();
      if (!ok) Release();  // still under our handler: what was refused is not freed twice in public
      XSync(display_, False);
      XSetErrorHandler(previous);
    }
    // Gone by itself once both sides let go, even if the game is killed.
    shmctl(info_.shmid, IPC_RMID, nullptr);
    return ok;
  }

  // An attach in another IPC namespace can name some other segment: the
  // server must read back what we wrote.
  bool SeesOurMemory() {
    constexpr uint32_t kMark = 0x00a5c35a;
    Row(0)[0] = kMark;
    XImage* image = XGetImage(display_, pixmap_, 0, 0, 1, 1, AllPlanes, ZPixmap);
    if (!image) return false;
    const bool same = !refused && (XGetPixel(image, 0, 0) & 0xffffff) == kMark;
    XDestroyImage(image);
    return same;
  }

  void Release() {
    if (pixmap_) XFreePixmap(display_, pixmap_);
    if (attached_) XShmDetach(display_, &info_);
    mapping_.reset();
    pixmap_ = 0;
    attached_ = false;
    info_.shmaddr = nullptr;
  }

  Display* display_;
  int32_t width_, height_;
  XShmSegmentInfo info_{};
  std::shared_ptr<Mapping> mapping_;
  bool attached_ = false;
  Pixmap pixmap_ = 0;
};

}  // namespace

struct TX11Output::Impl {
  Display* display = nullptr;
  xcb_connection_t* c = nullptr;  // the one SDL's Xlib display uses
  xcb_window_t window = 0;
  xcb_gcontext_t gc = 0;
  size_t max_bytes = 0;          // of image data in one request
  std::vector<uint32_t> rows;    // a rectangle's rows, packed; grows, never shrinks
  bool try_shared = true;
  std::unique_ptr<SharedPixmap> shared;  // the form's picture
  std::unique_ptr<SharedPixmap> image;   // the image the window shows in place

  ~Impl() {
    shared.reset();
    image.reset();
    if (gc) xcb_free_gc(c, gc);
  }

  // A shared pixmap for a picture of this size, made again when the size
  // changes; nullptr once the server has turned one down.
  SharedPixmap* Shared(std::unique_ptr<SharedPixmap>& slot, int32_t width, int32_t height) {
    if (slot && slot->Fits(width, height)) return slot.get();
    slot.reset();
    if (try_shared && width > 0 && height > 0) slot = SharedPixmap::Create(display, window, width, height);
    try_shared = slot != nullptr;
    return slot.get();
  }

  // Rectangle r of the window from the pixmap, whose pixel (0, 0) shows at (left, top).
  void CopyArea(const SharedPixmap& pixmap, const TRect& r, int32_t left, int32_t top) {
    xcb_copy_area(c, static_cast<xcb_drawable_t>(pixmap.Id()), window, gc, static_cast<int16_t>(r.Left - left),
                  static_cast<int16_t>(r.Top - top), static_cast<int16_t>(r.Left), static_cast<int16_t>(r.Top),
                  static_cast<uint16_t>(r.Right - r.Left), static_cast<uint16_t>(r.Bottom - r.Top));
  }

  // Rectangle r of the window through the request stream, from the picture
  // whose pixel (0, 0) shows at (left, top). A whole picture may not fit
  // one request: it goes in bands of rows.
  void PutImage(const TBitmap& picture, const TRect& r, int32_t left, int32_t top) {
    const int32_t width = r.Right - r.Left;
    const int32_t band = static_cast<int32_t>(std::max<size_t>(1, max_bytes / (size_t{4} * width)));
    for (int32_t y = r.Top; y < r.Bottom; y += band) {
      const int32_t height = std::min(band, r.Bottom - y);
      const size_t n = static_cast<size_t>(width) * height;
      if (rows.size() < n) rows.resize(n);
      for (int32_t i = 0; i < height; ++i)
        std::copy_n(picture.Row(y + i - top) + (r.Left - left), width, rows.data() + static_cast<size_t>(i) * width);
      xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, window, gc, static_cast<uint16_t>(width),
                    static_cast<uint16_t>(height), static_cast<int16_t>(r.Left), static_cast<int16_t>(y), 0, 24,
                    static_cast<uint32_t>(n * 4), reinterpret_cast<const uint8_t*>(rows.data()));
    }
  }
};

std::unique_ptr<TX11Output> TX11Output::For(SDL_Window* window) {
  if (!window) return nullptr;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return nullptr;
  Display* display = info.info.x11.display;
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display, info.info.x11.window, &attributes)) return nullptr;
  const Visual* v = attributes.visual;
  if (attributes.depth != 24 || v->red_mask != 0xff0000 || v->green_mask != 0xff00 || v->blue_mask != 0xff)
    return nullptr;
  auto impl = std::make_unique<Impl>();
  impl->c = XGetXCBConnection(display);
  if (!impl->c || !TakesOurPixels(impl->c)) return nullptr;
  impl->window = static_cast<xcb_window_t>(info.info.x11.window);
  // In 4-byte units, with the request's own 24 bytes.
  const size_t max_request = size_t{xcb_get_maximum_request_length(impl->c)} * 4;
  if (max_request <= 24 + 4 * 4096) return nullptr;
  impl->max_bytes = max_request - 24;
  impl->display = display;
  impl->gc = xcb_generate_id(impl->c);
  // No GraphicsExpose or NoExpose event after each copy: it would wake the loop.
  const uint32_t no_exposures = 0;
  xcb_create_gc(impl->c, impl->gc, impl->window, XCB_GC_GRAPHICS_EXPOSURES, &no_exposures);
  return std::unique_ptr<TX11Output>(new TX11Output(std::move(impl)));
}

uint32_t* TX11Output::Memory(int32_t width, int32_t height) {
  SharedPixmap* shared = impl_->Shared(impl_->shared, width, height);
  return shared ? shared->Row(0) : nullptr;
}

TX11Output::Lent TX11Output::ImageMemory(int32_t width, int32_t height) {
  SharedPixmap* image = impl_->Shared(impl_->image, width, height);
  if (!image) return {};
  return {image->Row(0), image->Keeper()};
}

void TX11Output::Put(const TBitmap& picture, const std::vector<TRect>& rects) {
  if (picture.Empty()) return;
  SharedPixmap* shared = impl_->Shared(impl_->shared, picture.Width(), picture.Height());
  for (const TRect& cut : rects) {
    const TRect r = Clip(cut, picture.Width(), picture.Height());
    if (IsEmpty(r)) continue;
    if (!shared) {
      impl_->PutImage(picture, r, 0, 0);
      continue;
    }
    if (!picture.Uses(shared->Row(0)))
      for (int32_t y = r.Top; y < r.Bottom; ++y)
        std::copy(picture.Row(y) + r.Left, picture.Row(y) + r.Right, shared->Row(y) + r.Left);
    impl_->CopyArea(*shared, r, 0, 0);
  }
}

void TX11Output::PutAt(const TBitmap& picture, int32_t left, int32_t top, const std::vector<TRect>& rects) {
  const SharedPixmap* image = impl_->image.get();
  if (image && !picture.Uses(image->Pixels())) image = nullptr;
  for (const TRect& cut : rects) {
    const TRect r = Intersect(cut, {left, top, left + picture.Width(), top + picture.Height()});
    if (IsEmpty(r)) continue;
    if (image)
      impl_->CopyArea(*image, r, left, top);
    else
      impl_->PutImage(picture, r, left, top);
  }
}

// Only a write: Xlib's own flush would also try a read every time.
void TX11Output::Flush() { xcb_flush(impl_->c); }

#else

struct TX11Output::Impl {};
std::unique_ptr<TX11Output> TX11Output::For(SDL_Window*) { return nullptr; }
uint32_t* TX11Output::Memory(int32_t, int32_t) { return nullptr; }
TX11Output::Lent TX11Output::ImageMemory(int32_t, int32_t) { return {}; }
void TX11Output::Put(const TBitmap&, const std::vector<TRect>&) {}
void TX11Output::PutAt(const TBitmap&, int32_t, int32_t, const std::vector<TRect>&) {}
void TX11Output::Flush() {}

#endif

TX11Output::TX11Output(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
TX11Output::~TX11Output() = default;

}  // namespace plat
