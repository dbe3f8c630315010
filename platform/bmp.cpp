// Windows BMP decoding. Every read goes through Bytes, which checks it
// against the data, so a damaged file can only end in EInvalidGraphic.
#include "platform/bmp.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/errors.h"
#include "platform/text.h"

namespace plat::bmp {
namespace {

// Turns the bytes of a BMP file into 0x00RRGGBB pixels, top row first. DecodeInto runs the steps
// in order: the header is parsed and validated, the palette is read for depths up to 8 bits, then
// the compression picks either the RLE decoder or the plain row decoder. The later steps rely on
// the header's checks of size, pixel count and depth and do not repeat them. The pixel loops use
// raw pointers, so the length they read is checked before they start.
enum Compression : uint32_t { kRgb = 0, kRle8 = 1, kRle4 = 2, kBitfields = 3, kAlphaBitfields = 6 };

constexpr size_t kFileHeaderSize = 14;
constexpr uint32_t kCoreHeaderSize = 12;

[[noreturn]] void Invalid() {
  throw EInvalidGraphic(Cp932("ビットマップ イメージは有効ではありません"));
}

// Little-endian reads that throw instead of running past the data.
class Bytes {
 public:
  Bytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool Has(uint64_t offset, uint64_t length) const {
    // Testing offset first keeps the subtraction from wrapping; offset + length could itself
    // overflow 64 bits and seem to fit.
    return offset <= size_ && length <= size_ - offset;
  }
  void Need(uint64_t offset, uint64_t length) const {
    if (!Has(offset, length)) Invalid();
  }
  uint8_t U8(uint64_t at) const {
    Need(at, 1);
    return data_[at];
  }
  uint16_t U16(uint64_t at) const {
    Need(at, 2);
    return static_cast<uint16_t>(data_[at] | data_[at + 1] << 8);
  }
  uint32_t U32(uint64_t at) const {
    Need(at, 4);
    return data_[at] | data_[at + 1] << 8 | data_[at + 2] << 16 | uint32_t{data_[at + 3]} << 24;
  }
  int32_t I32(uint64_t at) const { return static_cast<int32_t>(U32(at)); }
  const uint8_t* At(uint64_t at) const { return data_ + at; }  // after Need
  size_t Size() const { return size_; }

 private:
  const uint8_t* data_;
  size_t size_;
};

// One colour channel of a 16- or 32-bit pixel, scaled to 8 bits.
struct Channel {
  uint32_t mask = 0;
  int shift = 0;
  uint32_t max = 0;
  static Channel From(uint32_t mask) {
    // An empty mask has 32 trailing zeros, and shifting a 32-bit value by 32 is undefined, so it
    // gets shift 0.
    Channel c{mask, mask ? std::countr_zero(mask) : 0, 0};
    c.max = mask >> c.shift;
    return c;
  }
  uint32_t Get(uint32_t px) const {
    // A channel with no mask reads as 0, which also keeps the division below from dividing by
    // zero.
    if (max == 0) return 0;
    // 64 bits, because a wide mask can give a value that overflows 32 bits when multiplied by 255.
    uint64_t v = (px & mask) >> shift;
    return static_cast<uint32_t>((v * 255 + max / 2) / max);
  }
};

struct Header {
  int32_t width = 0, height = 0;
  bool top_down = false;
  int bits = 0;
  uint32_t compression = kRgb;
  uint32_t colors_used = 0;
  uint64_t palette_at = 0;
  int palette_entry = 4;  // bytes per palette entry
  uint64_t pixels_at = 0;
  Channel red, green, blue;
};

// RLE is accepted only bottom-up, as DecodeRle turns the rows over without looking at top_down.
bool ValidDepth(const Header& h) {
  switch (h.compression) {
    case kRgb: return h.bits == 1 || h.bits == 4 || h.bits == 8 || h.bits == 16 || h.bits == 24 || h.bits == 32;
    case kRle8: return h.bits == 8 && !h.top_down;
    case kRle4: return h.bits == 4 && !h.top_down;
    case kBitfields:
    case kAlphaBitfields: return h.bits == 16 || h.bits == 32;
    default: return false;
  }
}

// Sizes here are unsigned 16-bit, so the rows are always bottom-up. colors_used stays 0, which
// ReadPalette takes as a full palette.
void ReadCoreHeader(const Bytes& b, Header& h) {
  h.width = b.U16(18);
  h.height = b.U16(20);
  h.bits = b.U16(24);
  h.palette_at = kFileHeaderSize + kCoreHeaderSize;
  h.palette_entry = 3;
}

// BITMAPINFOHEADER and its longer V2..V5 forms. The masks of BI_BITFIELDS
// follow a 40-byte header, and lie inside the longer ones.
void ReadInfoHeader(const Bytes& b, uint32_t size, Header& h) {
  if (size != 40 && size != 52 && size != 56 && size != 108 && size != 124) Invalid();
  b.Need(kFileHeaderSize, size);
  h.width = b.I32(18);
  int32_t height = b.I32(22);
  // This value has no positive counterpart in 32 bits, so the negation below would overflow.
  if (height == INT32_MIN) Invalid();
  h.top_down = height < 0;
  h.height = height < 0 ? -height : height;
  h.bits = b.U16(28);
  h.compression = b.U32(30);
  h.colors_used = b.U32(46);
  uint64_t end = kFileHeaderSize + size;
  h.palette_at = end;
  if (h.compression == kBitfields || h.compression == kAlphaBitfields) {
    const uint64_t masks = kFileHeaderSize + 40;
    h.red = Channel::From(b.U32(masks));
    h.green = Channel::From(b.U32(masks + 4));
    h.blue = Channel::From(b.U32(masks + 8));
    if (size == 40) h.palette_at = masks + (h.compression == kAlphaBitfields ? 16 : 12);
  } else if (h.bits == 16) {
    // Without masks in the file, 16-bit pixels are read as 5-5-5 and the top bit is ignored.
    h.red = Channel::From(0x7C00), h.green = Channel::From(0x03E0), h.blue = Channel::From(0x001F);
  } else if (h.bits == 32) {
    h.red = Channel::From(0xFF0000), h.green = Channel::From(0xFF00), h.blue = Channel::From(0xFF);
  }
}

Header ReadHeader(const Bytes& b) {
  if (b.U8(0) != 'B' || b.U8(1) != 'M') Invalid();
  Header h;
  uint32_t size = b.U32(kFileHeaderSize);
  if (size == kCoreHeaderSize)
    ReadCoreHeader(b, h);
  else
    ReadInfoHeader(b, size, h);
  h.pixels_at = b.U32(10);
  if (h.pixels_at < kFileHeaderSize + size) Invalid();
  if (h.width <= 0 || h.height <= 0) Invalid();
  // Multiplied in 64 bits and checked before any pixel storage is sized: 4096 x 4096 just passes.
  if (int64_t{h.width} * h.height > kMaxPixels) Invalid();
  // From here on bits is 1, 4, 8, 16, 24 or 32. ReadPalette's shift and DecodeRow's switch, which
  // has no default, depend on that.
  if (!ValidDepth(h)) Invalid();
  return h;
}

// The colours of a palettized picture, 2^bits of them; indices past the
// stored palette show black.
std::vector<uint32_t> ReadPalette(const Bytes& b, const Header& h) {
  if (h.bits > 8) return {};
  const uint32_t full = 1u << h.bits;
  // A 4-bit picture that declares 10 colours reads 10 entries and leaves 6 black; 0 or more than
  // 16 reads all 16.
  const uint32_t count = (h.colors_used == 0 || h.colors_used > full) ? full : h.colors_used;
  b.Need(h.palette_at, uint64_t{count} * h.palette_entry);
  // Full size even for a short palette, so that pixel indices can be looked up without a bounds
  // check.
  std::vector<uint32_t> palette(full, 0);
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* e = b.At(h.palette_at + uint64_t{i} * h.palette_entry);
    palette[i] = uint32_t{e[2]} << 16 | uint32_t{e[1]} << 8 | e[0];
  }
  return palette;
}

uint32_t MaskedPixel(const Header& h, uint32_t px) {
  return h.red.Get(px) << 16 | h.green.Get(px) << 8 | h.blue.Get(px);
}

// Checks nothing itself: the caller must have made sure that the whole row lies inside the data.
void DecodeRow(const Header& h, const std::vector<uint32_t>& palette, const uint8_t* in,
               uint32_t* out) {
  const int32_t w = h.width;
  switch (h.bits) {
    case 1:
    case 4:
    case 8: {
      const int per_byte = 8 / h.bits;
      const uint32_t mask = (1u << h.bits) - 1;
      for (int32_t x = 0; x < w; ++x) {
        // The leftmost pixel sits in the highest bits: at 4 bits, x = 0 shifts by 4 and x = 1 by
        // 0.
        int shift = 8 - h.bits * (x % per_byte + 1);
        out[x] = palette[(in[x / per_byte] >> shift) & mask];
      }
      break;
    }
    case 16:
      for (int32_t x = 0; x < w; ++x) out[x] = MaskedPixel(h, in[2 * x] | in[2 * x + 1] << 8);
      break;
    case 24: {
      int32_t x = 0;
      // Blue, green, red read as one little-endian word are 0x..RRGGBB
      // already: one load a pixel instead of three. The last pixel's word
      // would reach past the row.
      if constexpr (std::endian::native == std::endian::little) {
        // At width 3 the row has 9 bytes: pixel 1 loads bytes 3 to 6, but pixel 2 would load 6 to
        // 9, so the loop below takes it byte by byte.
        for (; x + 1 < w; ++x) {
          uint32_t word;
          std::memcpy(&word, in + 3 * x, sizeof word);
          out[x] = word & 0xFFFFFF;
        }
      }
      for (; x < w; ++x) out[x] = uint32_t{in[3 * x + 2]} << 16 | uint32_t{in[3 * x + 1]} << 8 | in[3 * x];
      break;
    }
    case 32:
      for (int32_t x = 0; x < w; ++x) {
        const uint8_t* p = in + 4 * x;
        out[x] = MaskedPixel(h, p[0] | p[1] << 8 | p[2] << 16 | uint32_t{p[3]} << 24);
      }
      break;
  }
}

// Rows are padded to 4 bytes; the last row's padding may be missing.
void DecodeUncompressed(const Bytes& b, const Header& h, const std::vector<uint32_t>& palette,
                        Image& img) {
  // Bits are rounded up to bytes, then to the stride: 10 pixels at 1 bit take 2 bytes in a stride
  // of 4.
  const uint64_t row_bytes = (uint64_t{static_cast<uint32_t>(h.width)} * h.bits + 7) / 8;
  const uint64_t stride = (row_bytes + 3) / 4 * 4;
  // Comes before the resize, so a file too short for its declared size throws without allocating
  // the picture.
  b.Need(h.pixels_at, stride * (h.height - 1) + row_bytes);
  // Every pixel is written below: storage kept from an earlier picture
  // needs no clearing first.
  img.pixels.resize(static_cast<size_t>(h.width) * h.height);
  for (int32_t r = 0; r < h.height; ++r) {
    int32_t y = h.top_down ? r : h.height - 1 - r;
    DecodeRow(h, palette, b.At(h.pixels_at + stride * r), img.pixels.data() + int64_t{y} * h.width);
  }
}

// RLE8 / RLE4 into palette indices, bottom row first. Pixels the codes skip
// keep index 0. The data must end with the end-of-bitmap code unless the
// codes have already passed the top row.
class RleDecoder {
 public:
  // Keeps a reference to b, which must outlive the decoder. Run moves the index buffer out, so a
  // decoder serves for one run.
  RleDecoder(const Bytes& b, const Header& h)
      : b_(b), w_(h.width), h_(h.height), four_(h.compression == kRle4), at_(h.pixels_at),
        index_(static_cast<size_t>(h.width) * h.height, 0) {}

  std::vector<uint8_t> Run() {
    // Codes come in byte pairs. A nonzero first byte is a run length; after a zero, the second
    // byte means end of row (0), end of bitmap (1), a jump right and up (2), or a count of literal
    // pixels (3 and more).
    while (y_ < h_) {
      uint8_t n = b_.U8(at_), c = b_.U8(at_ + 1);
      at_ += 2;
      if (n > 0) {
        Repeat(n, c);
      } else if (c == 0) {
        x_ = 0, ++y_;
      } else if (c == 1) {
        break;
      } else if (c == 2) {
        x_ += b_.U8(at_), y_ += b_.U8(at_ + 1);
        at_ += 2;
      } else {
        Literal(c);
      }
    }
    return std::move(index_);
  }

 private:
  void Put(int64_t x, uint8_t v) {
    // Pixels past the right edge are dropped, not wrapped into the next row. x_ still advances,
    // until an end-of-row code resets it.
    if (x < w_ && y_ < h_) index_[static_cast<size_t>(y_) * w_ + x] = v;
  }
  void Repeat(uint8_t n, uint8_t c) {
    // In RLE4 the two halves of the byte alternate, high half first: 0x5A with n = 3 writes 5, 10,
    // 5.
    for (int k = 0; k < n; ++k) Put(x_ + k, four_ ? (k % 2 ? c & 15 : c >> 4) : c);
    x_ += n;
  }
  void Literal(uint8_t n) {
    const uint64_t bytes = four_ ? (n + 1) / 2 : n;
    // Literal data is padded to an even length: 5 pixels in RLE4 take 3 bytes and at_ moves on by
    // 4. The padding byte must be present.
    const uint64_t padded = (bytes + 1) / 2 * 2;
    b_.Need(at_, padded);
    const uint8_t* p = b_.At(at_);
    for (int k = 0; k < n; ++k) Put(x_ + k, four_ ? (k % 2 ? p[k / 2] & 15 : p[k / 2] >> 4) : p[k]);
    x_ += n;
    at_ += padded;
  }

  const Bytes& b_;
  const int64_t w_, h_;
  const bool four_;
  uint64_t at_;
  int64_t x_ = 0, y_ = 0;
  std::vector<uint8_t> index_;
};

void DecodeRle(const Bytes& b, const Header& h, const std::vector<uint32_t>& palette, Image& img) {
  std::vector<uint8_t> index = RleDecoder(b, h).Run();
  img.pixels.assign(index.size(), 0);
  for (int32_t r = 0; r < h.height; ++r) {
    const uint8_t* in = index.data() + static_cast<size_t>(r) * h.width;
    uint32_t* out = img.pixels.data() + static_cast<size_t>(h.height - 1 - r) * h.width;
    // Indices stay below 16 for RLE4 and 256 for RLE8, the exact palette sizes ReadPalette gives
    // for those depths.
    for (int32_t x = 0; x < h.width; ++x) out[x] = palette[in[x]];
  }
}

}  // namespace

Image Decode(const uint8_t* data, size_t size) {
  Image img;
  DecodeInto(data, size, img);
  return img;
}

void DecodeInto(const uint8_t* data, size_t size, Image& img) {
  Bytes b(data, size);
  Header h = ReadHeader(b);
  std::vector<uint32_t> palette = ReadPalette(b, h);
  // Set only after the header and palette have been read, so an error there leaves img as it was.
  // A later throw can leave the new size beside pixels that do not match it.
  img.width = h.width;
  img.height = h.height;
  if (h.compression == kRle8 || h.compression == kRle4)
    DecodeRle(b, h, palette, img);
  else
    DecodeUncompressed(b, h, palette, img);
}

}  // namespace plat::bmp
