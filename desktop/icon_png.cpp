// icon_png BMP SCALE OUT.png: the program's icon for the desktop's icon
// theme. Each pixel becomes a SCALE x SCALE block, so the picture stays as
// crisp as the window's own icon. The bytes depend on the BMP alone: an
// indexed PNG with stored deflate blocks and no time or text chunks.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/bmp.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Writes the most significant byte first, the order PNG uses for its lengths, sizes and CRCs and
// zlib for its Adler-32.
void Put32Be(Bytes& b, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) b.push_back(static_cast<uint8_t>(v >> shift));
}

// Covers b from `from` to its end, so Chunk can sum a chunk in place while leaving out the bytes
// before it.
uint32_t Crc32(const Bytes& b, size_t from) {
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      // Works from the low bit up, which is why the polynomial is in its reflected form and the
      // shifts go right.
      for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  uint32_t c = 0xFFFFFFFFu;
  for (size_t i = from; i < b.size(); ++i) c = table[(c ^ b[i]) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

uint32_t Adler32(const Bytes& b) {
  uint32_t s1 = 1, s2 = 0;
  for (uint8_t v : b) {
    // Reducing at every byte keeps both sums below 65521, so they cannot overflow and each fits
    // its 16-bit half. The single byte 5 gives s1 = 6 and s2 = 6, hence 0x00060006.
    s1 = (s1 + v) % 65521;
    s2 = (s2 + s1) % 65521;
  }
  return s2 << 16 | s1;
}

// `type` must hold at least four characters. The length counts the data alone, while the CRC
// covers type and data, so its start is noted after the length is written.
void Chunk(Bytes& png, const char* type, const Bytes& data) {
  Put32Be(png, static_cast<uint32_t>(data.size()));
  const size_t crc_from = png.size();
  png.insert(png.end(), type, type + 4);
  png.insert(png.end(), data.begin(), data.end());
  Put32Be(png, Crc32(png, crc_from));
}

// A zlib stream of stored blocks: no compressor whose output could vary.
Bytes ZlibStored(const Bytes& raw) {
  Bytes z = {0x78, 0x01};
  size_t at = 0;
  // The body runs once even for empty input, because the stream needs a final block.
  do {
    // A stored block's length field has 16 bits, so longer data is split.
    const size_t n = std::min<size_t>(raw.size() - at, 65535);
    z.push_back(at + n == raw.size() ? 1 : 0);
    z.push_back(static_cast<uint8_t>(n));
    z.push_back(static_cast<uint8_t>(n >> 8));
    // The length is repeated as its complement: 300 is written 2C 01, then D3 FE.
    z.push_back(static_cast<uint8_t>(~n));
    z.push_back(static_cast<uint8_t>(~n >> 8));
    z.insert(z.end(), raw.begin() + static_cast<std::ptrdiff_t>(at), raw.begin() + static_cast<std::ptrdiff_t>(at + n));
    at += n;
  } while (at < raw.size());
  Put32Be(z, Adler32(raw));
  return z;
}

// The picture's colours in order of first appearance, and each pixel's index.
struct Indexed {
  std::vector<uint32_t> palette;
  std::vector<uint8_t> index;
  int bits = 1;
};

Indexed Index(const plat::bmp::Image& img) {
  Indexed out;
  for (uint32_t c : img.pixels) {
    size_t i = 0;
    while (i < out.palette.size() && out.palette[i] != c) ++i;
    if (i == out.palette.size()) out.palette.push_back(c);
    // Checked before the cast below: the 257th colour gets i = 256, which would wrap to index 0.
    if (i > 255) throw std::runtime_error("more than 256 colours");
    out.index.push_back(static_cast<uint8_t>(i));
  }
  while ((1u << out.bits) < out.palette.size()) out.bits *= 2;
  return out;
}

// Filter type 0 rows, each source pixel repeated `scale` times each way.
Bytes Scanlines(const Indexed& ix, int width, int height, int scale) {
  const int out_width = width * scale;
  // Rounded up to whole bytes: 10 pixels at 1 bit take 2.
  const size_t row_bytes = (static_cast<size_t>(out_width) * ix.bits + 7) / 8;
  Bytes raw;
  for (int y = 0; y < height * scale; ++y) {
    raw.push_back(0);
    Bytes row(row_bytes, 0);
    for (int x = 0; x < out_width; ++x) {
      const uint8_t v = ix.index[static_cast<size_t>(y / scale) * width + x / scale];
      const size_t bit = static_cast<size_t>(x) * ix.bits;
      // The leftmost pixel takes the highest bits: at 4 bits, x = 0 shifts by 4 and x = 1 by 0. As
      // bits is 1, 2, 4 or 8, an index never straddles two bytes.
      row[bit / 8] |= static_cast<uint8_t>(v << (8 - ix.bits - bit % 8));
    }
    raw.insert(raw.end(), row.begin(), row.end());
  }
  return raw;
}

// The chunk order matters: IHDR comes first, PLTE before IDAT, and IEND last.
Bytes EncodePng(const plat::bmp::Image& img, int scale) {
  const Indexed ix = Index(img);
  Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  Bytes header;
  Put32Be(header, static_cast<uint32_t>(img.width * scale));
  Put32Be(header, static_cast<uint32_t>(img.height * scale));
  header.insert(header.end(), {static_cast<uint8_t>(ix.bits), 3, 0, 0, 0});  // indexed, no interlace
  Chunk(png, "IHDR", header);
  Bytes palette;
  for (uint32_t c : ix.palette) palette.insert(palette.end(), {uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c)});
  Chunk(png, "PLTE", palette);
  Chunk(png, "IDAT", ZlibStored(Scanlines(ix, img.width, img.height, scale)));
  Chunk(png, "IEND", {});
  return png;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s ICON.bmp SCALE OUT.png\n", argv[0]);
    return 2;
  }
  try {
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) throw std::runtime_error(std::string("cannot read ") + argv[1]);
    const Bytes bmp((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const int scale = std::stoi(argv[2]);
    if (scale < 1 || scale > 64) throw std::runtime_error("scale out of range");
    const Bytes png = EncodePng(plat::bmp::Decode(bmp.data(), bmp.size()), scale);
    // Opened only once encoding has succeeded, so a bad BMP or scale leaves an existing output
    // file untouched.
    std::ofstream out(argv[3], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    // Flushing here brings out a failed write while it can still change the exit code; the
    // destructor would drop it silently.
    if (!out.flush()) throw std::runtime_error(std::string("cannot write ") + argv[3]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "icon_png: %s\n", e.what());
    return 1;
  }
  return 0;
}
