// The picture in memory and its loading from a file. Its canvas's drawing
// lives in canvas.cpp.
#include "platform/picture.h"

#include <fcntl.h>
#include <time.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <utility>

#include "platform/bmp.h"
#include "platform/errors.h"
#include "platform/recent_pictures.h"
#include "platform/text.h"

namespace plat {
namespace {

// Larger than any bitmap the decoder accepts (16 Mi pixels at 32 bits, plus
// headers and palette), so reading stops long before memory runs out.
constexpr size_t kMaxFileBytes = size_t{80} << 20;

// The path as the error text shows it: CP932 where it can be, else only its
// ASCII characters.
std::string PathForMessage(const std::string& utf8_path) {
  if (auto cp = TryCp932(utf8_path)) return *cp;
  std::string ascii;
  for (char ch : utf8_path)
    if (static_cast<unsigned char>(ch) < 0x80) ascii += ch;
  return ascii;
}

[[noreturn]] void ThrowCannotOpen(const std::string& utf8_path) {
  throw EFOpenError(Cp932("ファイル ") + PathForMessage(utf8_path) + Cp932(" を開けません"));
}

// Kept between loads, per thread: the flash pictures are loaded on every
// answer, and reading and decoding into storage of the right size costs no
// allocation and no clearing. Storage grown past kKeptBytes (a huge
// picture) is given back once the load is done.
constexpr size_t kKeptBytes = size_t{4} << 20;
struct LoadStorage {
  std::string bytes;
  bmp::Image image;  // decoded into; then swapped with the picture's own pixels
  RecentPictures recent;
};
LoadStorage& Storage() {
  thread_local LoadStorage storage;
  return storage;
}
void Trim(LoadStorage& s) {
  if (s.bytes.capacity() > kKeptBytes) std::string().swap(s.bytes);
  if (s.image.pixels.capacity() * sizeof(uint32_t) > kKeptBytes) Pixels().swap(s.image.pixels);
}

// A regular file, opened, with its stamp. Opened non-blocking, so that a
// FIFO opens at once and is then refused instead of waiting for a writer.
class PictureFile {
 public:
  explicit PictureFile(const std::string& utf8_path) : fd_(::open(utf8_path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)) {
    if (fd_ < 0) ThrowCannotOpen(utf8_path);
    struct stat st {};
    if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
      ::close(fd_);
      ThrowCannotOpen(utf8_path);
    }
    stamp_ = StampOf(st);
  }
  ~PictureFile() { ::close(fd_); }
  PictureFile(const PictureFile&) = delete;
  PictureFile& operator=(const PictureFile&) = delete;

  const FileStamp& Stamp() const { return stamp_; }

  // Its bytes, at most kMaxFileBytes of them.
  void Read(std::string& bytes) const {
    bytes.resize(std::min<size_t>(static_cast<size_t>(std::max<int64_t>(stamp_.size, 0)), kMaxFileBytes));
    size_t got = 0;
    while (got < bytes.size()) {
      ssize_t n = ::read(fd_, bytes.data() + got, bytes.size() - got);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      got += static_cast<size_t>(n);
    }
    bytes.resize(got);
  }

 private:
  int fd_;
  FileStamp stamp_;
};

int64_t WallClockSeconds() {
  struct timespec now {};
  ::clock_gettime(CLOCK_REALTIME, &now);
  return now.tv_sec;
}

// The stamp of a regular file at the path, without opening it.
std::optional<FileStamp> StampAt(const std::string& utf8_path) {
  struct stat st {};
  if (::stat(utf8_path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return StampOf(st);
}

}  // namespace

TBitmap::TBitmap() : canvas_(*this) {}

TBitmap::TBitmap(int32_t width, int32_t height, TColor fill) : canvas_(*this) {
  SetSize(width, height, fill);
}

// The canvas belongs to its own bitmap; only its settings travel.
TBitmap::TBitmap(const TBitmap& other)
    : width_(other.width_),
      height_(other.height_),
      pixels_(other.data_, other.data_ + other.PixelCount()),
      data_(pixels_.data()),
      canvas_(*this) {
  canvas_.Font = other.canvas_.Font;
  canvas_.Brush = other.canvas_.Brush;
}

// writes_ is not copied: it goes on counting, and assigning a picture with
// pixels is one more write (the damage logged below).
// cppcheck-suppress operatorEqVarError
TBitmap& TBitmap::operator=(const TBitmap& other) {
  if (this == &other) return *this;
  pixels_.assign(other.data_, other.data_ + other.PixelCount());
  UseOwnPixels();
  width_ = other.width_;
  height_ = other.height_;
  canvas_.Font = other.canvas_.Font;
  canvas_.Brush = other.canvas_.Brush;
  AddDamage({0, 0, width_, height_});
  return *this;
}

void TBitmap::SetSize(int32_t width, int32_t height, TColor fill) {
  width_ = std::max(width, 0);
  height_ = std::max(height, 0);
  pixels_.assign(PixelCount(), ToRaw(fill));
  UseOwnPixels();
  AddDamage({0, 0, width_, height_});
}

// The storage, the bytes read included, is trimmed on every way out; a file
// that fails to open has not grown it. A file whose stamp is a settled one
// is shown from what is kept without opening it: a change of the file, its
// mode included, would have given it a new stamp, and so would its removal
// (the open below then fails as before).
void TBitmap::LoadFromFile(const std::string& utf8_path) {
  LoadStorage& storage = Storage();
  if (const std::optional<FileStamp> stamp = StampAt(utf8_path)) {
    if (const RecentPictures::Picture* kept = storage.recent.FindByStamp(*stamp)) {
      ShowKept(kept->width, kept->height, kept->pixels);
      return;
    }
  }
  const PictureFile file(utf8_path);
  const RecentPictures::Picture* seen = storage.recent.FindByStamp(file.Stamp());
  if (!seen) {
    const int64_t read_at = WallClockSeconds();
    file.Read(storage.bytes);
    seen = storage.recent.FindByBytes(storage.bytes, file.Stamp(), read_at);
    if (!seen) {
      Decode(storage.bytes.data(), storage.bytes.size());
      storage.recent.Keep(storage.bytes, file.Stamp(), read_at, width_, height_, data_);
    }
  }
  Trim(storage);
  if (seen)
    ShowKept(seen->width, seen->height, seen->pixels);
  else
    AddDamage({0, 0, width_, height_});
}

void TBitmap::ShowKept(int32_t width, int32_t height, std::shared_ptr<const Pixels> pixels) {
  width_ = width;
  height_ = height;
  keeper_.reset();
  kept_ = std::move(pixels);
  data_ = const_cast<uint32_t*>(kept_->data());  // written only after OwnKeptPixels
  AddDamage({0, 0, width_, height_});
}

void TBitmap::OwnKeptPixels() {
  pixels_.assign(kept_->begin(), kept_->end());
  UseOwnPixels();
}

void TBitmap::LoadFromMemory(const void* data, size_t size) {
  Decode(data, size);
  Trim(Storage());
  AddDamage({0, 0, width_, height_});
}

void TBitmap::Decode(const void* data, size_t size) {
  LoadStorage& storage = Storage();
  // Into the spare storage, so that a picture that fails to decode leaves
  // this one as it was.
  bmp::Image& image = storage.image;
  try {
    bmp::DecodeInto(static_cast<const uint8_t*>(data), size, image);
  } catch (...) {
    Trim(storage);
    throw;
  }
  width_ = image.width;
  height_ = image.height;
  pixels_.swap(image.pixels);
  UseOwnPixels();
}

void TBitmap::UseMemory(uint32_t* pixels, int32_t width, int32_t height, std::shared_ptr<const void> keeper) {
  width_ = std::max(width, 0);
  height_ = std::max(height, 0);
  pixels_.clear();
  pixels_.shrink_to_fit();
  data_ = pixels;
  keeper_ = std::move(keeper);
  kept_.reset();
  AddDamage({0, 0, width_, height_});
}

void TBitmap::UseOwnPixels() {
  data_ = pixels_.data();
  keeper_.reset();
  kept_.reset();
}

void TBitmap::AddDamage(const TRect& r) {
  const TRect c{std::max(r.Left, 0), std::max(r.Top, 0), std::min(r.Right, width_), std::min(r.Bottom, height_)};
  if (c.Left >= c.Right || c.Top >= c.Bottom) return;
  ++writes_;
  if (damage_.capacity() < kMaxDamage) damage_.reserve(kMaxDamage);
  if (damage_.size() < kMaxDamage) {
    damage_.push_back(c);
    return;
  }
  TRect all = c;
  for (const TRect& d : damage_)
    all = {std::min(all.Left, d.Left), std::min(all.Top, d.Top), std::max(all.Right, d.Right),
           std::max(all.Bottom, d.Bottom)};
  damage_.assign(1, all);
}

TColor TBitmap::Pixel(int32_t x, int32_t y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return kNoPixel;
  return FromRaw(Row(y)[x]);
}

void TBitmap::SetPixel(int32_t x, int32_t y, TColor c) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  Row(y)[x] = ToRaw(c);
  AddDamage({x, y, x + 1, y + 1});
}

void TBitmap::Fill(const TRect& r, TColor c) {
  int32_t left = std::max(r.Left, 0), right = std::min(r.Right, width_);
  int32_t top = std::max(r.Top, 0), bottom = std::min(r.Bottom, height_);
  if (left >= right || top >= bottom) return;
  uint32_t raw = ToRaw(c);
  for (int32_t y = top; y < bottom; ++y) std::fill(Row(y) + left, Row(y) + right, raw);
  AddDamage({left, top, right, bottom});
}

}  // namespace plat
