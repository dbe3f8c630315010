/*
 * Turns an Image into the bytes of a BMP and writes byte buffers to disk. Both encoders start with
 * Headers and then append the rows from the bottom up, padded to a multiple of four bytes. The
 * palettized path first gathers the packed 0xRRGGBB pixels, lets MedianCutPalette reduce them to a
 * palette, and maps each distinct colour to its nearest entry. Headers and pixel loops must agree
 * on row length and palette size, which is why both take them from RowBytes and the same entry
 * count.
 */
#include "bmp_file.h"
#include "little_endian.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <stdexcept>

namespace gen {
namespace {

// Rounds a row up to whole 32-bit words: 37 pixels at 8 bits are 296 bits, which gives 10 words or
// 40 bytes.
uint32_t RowBytes(int width, int bits) { return ((width * bits + 31) / 32) * 4; }

Bytes Headers(const Image& img, int bits, uint32_t palette_entries) {
  // The pixels follow a 14-byte file header, a 40-byte info header and four bytes per palette
  // entry: 54 without a palette, 1078 with 256 entries.
  uint32_t offset = 14 + 40 + palette_entries * 4;
  uint32_t image_size = RowBytes(img.Width(), bits) * img.Height();
  Bytes b;
  b.push_back('B');
  b.push_back('M');
  Put32(b, offset + image_size);
  Put32(b, 0);
  Put32(b, offset);
  Put32(b, 40);
  Put32(b, img.Width());
  Put32(b, img.Height());  // positive: bottom-up
  Put16(b, 1);
  Put16(b, bits);
  Put32(b, 0);  // BI_RGB
  Put32(b, image_size);
  Put32(b, 2835);  // 72 dpi
  Put32(b, 2835);
  Put32(b, bits <= 8 ? palette_entries : 0);
  Put32(b, 0);
  return b;
}

int Channel(uint32_t c, int ch) { return (c >> (16 - 8 * ch)) & 255; }

// Squared distance is enough because the results are only compared with each other.
int Distance(uint32_t a, uint32_t b) {
  int d = 0;
  for (int ch = 0; ch < 3; ++ch) d += (Channel(a, ch) - Channel(b, ch)) * (Channel(a, ch) - Channel(b, ch));
  return d;
}

// A group of distinct colours that will share one palette entry.
struct Box {
  std::vector<std::pair<uint32_t, uint64_t>> colours;  // colour, count
  int WidestChannel(int* range) const {
    int best = 0;
    *range = -1;
    for (int ch = 0; ch < 3; ++ch) {
      int lo = 255, hi = 0;
      for (auto& [c, n] : colours) lo = std::min(lo, Channel(c, ch)), hi = std::max(hi, Channel(c, ch));
      if (hi - lo > *range) *range = hi - lo, best = ch;
    }
    return best;
  }
  uint64_t Count() const {
    uint64_t n = 0;
    for (auto& e : colours) n += e.second;
    return n;
  }
  // Mean weighted by pixel count; adding n / 2 rounds to nearest. The box must not be empty, or n
  // would be zero.
  uint32_t Average() const {
    uint64_t sum[3] = {0, 0, 0}, n = Count();
    for (auto& [c, k] : colours)
      for (int ch = 0; ch < 3; ++ch) sum[ch] += Channel(c, ch) * k;
    uint32_t out = 0;
    for (int ch = 0; ch < 3; ++ch) out = out << 8 | static_cast<uint32_t>((sum[ch] + n / 2) / n);
    return out;
  }
};

// Splits the box that is both most populous and widest, at its weighted median.
bool SplitOne(std::vector<Box>& boxes) {
  // An index past the end means that no box can be split, which happens once each holds a single
  // colour.
  size_t pick = boxes.size();
  double best = 0;
  for (size_t i = 0; i < boxes.size(); ++i) {
    int range = 0;
    boxes[i].WidestChannel(&range);
    double score = static_cast<double>(range) * static_cast<double>(boxes[i].Count());
    if (boxes[i].colours.size() > 1 && score > best) best = score, pick = i;
  }
  if (pick == boxes.size()) return false;
  Box& box = boxes[pick];
  int range = 0, ch = box.WidestChannel(&range);
  // A stable sort fixes the order of colours that tie in this channel, so the cut does not depend
  // on the library's sorting.
  std::stable_sort(box.colours.begin(), box.colours.end(),
                   [ch](auto& a, auto& b) { return Channel(a.first, ch) < Channel(b.first, ch); });
  uint64_t half = box.Count() / 2, run = 0;
  // The cut stays between 1 and size - 1, so neither half is empty. With counts 5, 1, 1, 1 the
  // half is 4, the first colour already reaches it, and the cut is 1.
  size_t cut = 1;
  for (; cut < box.colours.size() - 1; ++cut) {
    run += box.colours[cut - 1].second;
    if (run >= half) break;
  }
  Box upper;
  upper.colours.assign(box.colours.begin() + cut, box.colours.end());
  box.colours.resize(cut);
  // This may reallocate the vector and leave `box` dangling, so the lower half is trimmed before
  // it.
  boxes.push_back(std::move(upper));
  return true;
}

}  // namespace

std::vector<uint32_t> MedianCutPalette(const std::vector<uint32_t>& pixels, size_t max_colours,
                                       const std::vector<uint32_t>& keep) {
  // Kept colours are left out of the count, so they neither pull on the averages nor use up
  // splits. The map's ascending order gives the first box a fixed starting order.
  std::map<uint32_t, uint64_t> counts;
  for (uint32_t p : pixels)
    if (std::find(keep.begin(), keep.end(), p) == keep.end()) ++counts[p];
  std::vector<uint32_t> palette = keep;
  if (counts.empty()) return palette;
  std::vector<Box> boxes(1);
  boxes[0].colours.assign(counts.begin(), counts.end());
  while (keep.size() + boxes.size() < max_colours && SplitOne(boxes)) {
  }
  for (const Box& b : boxes) palette.push_back(b.Average());
  return palette;
}

Bytes EncodeBmp24(const Image& img) {
  Bytes b = Headers(img, 24, 0);
  uint32_t pad = RowBytes(img.Width(), 24) - img.Width() * 3;
  for (int y = img.Height() - 1; y >= 0; --y) {
    for (int x = 0; x < img.Width(); ++x) {
      uint32_t c = img.Packed(x, y);
      b.push_back(c & 255);
      b.push_back((c >> 8) & 255);
      b.push_back((c >> 16) & 255);
    }
    b.insert(b.end(), pad, 0);
  }
  return b;
}

Bytes EncodeBmpPalettized(const Image& img, int bits, const std::vector<uint32_t>& keep) {
  std::vector<uint32_t> pixels;
  for (int y = 0; y < img.Height(); ++y)
    for (int x = 0; x < img.Width(); ++x) pixels.push_back(img.Packed(x, y));
  const uint32_t entries = 1u << bits;
  std::vector<uint32_t> palette = MedianCutPalette(pixels, entries, keep);
  // Each distinct colour is searched for once. Ties go to the lower index, so a kept colour, at
  // distance 0 near the front, maps to itself.
  std::map<uint32_t, uint8_t> nearest;
  for (uint32_t p : pixels) {
    if (nearest.count(p)) continue;
    size_t best = 0;
    for (size_t i = 1; i < palette.size(); ++i)
      if (Distance(p, palette[i]) < Distance(p, palette[best])) best = i;
    nearest[p] = static_cast<uint8_t>(best);
  }
  Bytes b = Headers(img, bits, entries);
  // The table is written at full length with zeros after the last colour, because the pixel offset
  // in the header counts all entries.
  for (uint32_t i = 0; i < entries; ++i) Put32(b, i < palette.size() ? palette[i] : 0);  // BGR0
  uint32_t row_bytes = RowBytes(img.Width(), bits);
  for (int y = img.Height() - 1; y >= 0; --y) {
    Bytes row(row_bytes, 0);
    for (int x = 0; x < img.Width(); ++x) {
      uint8_t index = nearest[img.Packed(x, y)];
      // At 4 bits the left pixel of a pair takes the high half of the byte: indices 3 and 10 give
      // 0x3A.
      if (bits == 8) row[x] = index;
      else row[x / 2] |= (x % 2 == 0) ? index << 4 : index;
    }
    b.insert(b.end(), row.begin(), row.end());
  }
  return b;
}

void WriteFile(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // A failed open is caught here too, since the stream stays in its failed state through the
  // write.
  if (!out) throw std::runtime_error("cannot write " + path);
}

}  // namespace gen
