// The canvas's drawing: CopyRect, and text through font.cpp.
//
// CopyRect maps each axis on its own. Counting steps from the edge where
// the source's first pixel lands (Left, or Left - 1 for a reversed edge),
// destination step i reads source step floor(i * |sw| / |dw|). The steps
// that land inside the target and read inside the source form one range,
// found by division, so the work never depends on how big the rectangles
// are, only on the pixels drawn.
#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/font.h"
#include "platform/picture.h"

namespace plat {
namespace {

struct Axis {
  int64_t d0 = 0, s0 = 0;  // coordinates of step 0
  int ds = 1, ss = 1;      // direction of the steps
  int64_t n = 0, m = 0;    // destination and source lengths
};

Axis MakeAxis(int32_t d_from, int32_t d_to, int32_t s_from, int32_t s_to) {
  const int64_t dw = int64_t{d_to} - d_from, sw = int64_t{s_to} - s_from;
  Axis a;
  a.ds = dw > 0 ? 1 : -1;
  a.ss = sw > 0 ? 1 : -1;
  a.d0 = dw > 0 ? d_from : int64_t{d_from} - 1;
  a.s0 = sw > 0 ? s_from : int64_t{s_from} - 1;
  a.n = dw < 0 ? -dw : dw;
  a.m = sw < 0 ? -sw : sw;
  return a;
}

struct Range {
  int64_t lo = 0, hi = 0;  // [lo, hi)
  bool Empty() const { return lo >= hi; }
};

Range Intersect(Range a, Range b) { return {std::max(a.lo, b.lo), std::min(a.hi, b.hi)}; }

// The steps at which coordinate c0 + dir * step lies in [0, size).
Range StepsInside(int64_t c0, int dir, int32_t size) {
  return dir > 0 ? Range{-c0, size - c0} : Range{c0 - size + 1, c0 + 1};
}

// Coordinates reach 2^32 and lengths 2^33, so their products need 128 bits.
int64_t CeilDiv(__int128 a, int64_t b) { return static_cast<int64_t>((a + b - 1) / b); }

// For each destination coordinate first .. first + src.size() - 1 that is
// drawn, the source coordinate it reads.
struct Lookup {
  int32_t first = 0;
  std::vector<int32_t> src;
};

// Fills out (keeping its storage, so that a copy per tick allocates nothing
// after the first); out.src stays empty when nothing is drawn.
void MapAxis(const Axis& a, int32_t dst_size, int32_t src_size, Lookup& out) {
  out.src.clear();
  Range i = Intersect(StepsInside(a.d0, a.ds, dst_size), {0, a.n});
  Range k = Intersect(StepsInside(a.s0, a.ss, src_size), {0, a.m});
  if (i.Empty() || k.Empty()) return;
  i = Intersect(i, {CeilDiv(__int128{k.lo} * a.n, a.m), CeilDiv(__int128{k.hi} * a.n, a.m)});
  if (i.Empty()) return;
  const int64_t count = i.hi - i.lo;
  out.first = static_cast<int32_t>(a.ds > 0 ? a.d0 + i.lo : a.d0 - (i.hi - 1));
  out.src.resize(count);
  // floor(step * m / n) kept as quotient and remainder while stepping.
  const __int128 start = __int128{i.lo} * a.m;
  int64_t q = static_cast<int64_t>(start / a.n), r = static_cast<int64_t>(start % a.n);
  const int64_t dq = a.m / a.n, dr = a.m % a.n;
  for (int64_t step = 0; step < count; ++step) {
    const int64_t at = a.ds > 0 ? step : count - 1 - step;
    out.src[at] = static_cast<int32_t>(a.s0 + a.ss * q);
    q += dq, r += dr;
    if (r >= a.n) r -= a.n, ++q;
  }
}

bool IsStraightCopy(const Axis& a) { return a.n == a.m && a.ds == a.ss; }

// A straight copy of whole rows between pictures of one width is one block.
bool WholeRows(const TBitmap& to, const TBitmap& from, const Lookup& cols) {
  return cols.first == 0 && cols.src.front() == 0 && static_cast<int64_t>(cols.src.size()) == to.Width() &&
         to.Width() == from.Width();
}

// in[x - base] is source column x.
void GatherRow(const uint32_t* in, int32_t base, const Lookup& cols, bool straight, uint32_t* out) {
  if (straight) {
    std::memcpy(out, in + (cols.src.front() - base), cols.src.size() * sizeof(uint32_t));
    return;
  }
  const size_t count = cols.src.size();
  const int32_t* sx = cols.src.data();
  for (size_t j = 0; j < count; ++j) out[j] = in[sx[j] - base];
}

// The rows of the copy, each gathered once: a row that reads the same
// source row as the one above is that row again. in_row(y) gives source
// row y, its column base first.
template <typename InRow>
void WriteRows(TBitmap& to, const Lookup& cols, const Lookup& rows, bool straight, int32_t base, InRow in_row) {
  const size_t w = cols.src.size();
  for (size_t j = 0; j < rows.src.size(); ++j) {
    uint32_t* out = to.Row(rows.first + static_cast<int32_t>(j)) + cols.first;
    if (j > 0 && rows.src[j] == rows.src[j - 1])
      std::memcpy(out, out - to.Width(), w * sizeof(uint32_t));
    else
      GatherRow(in_row(rows.src[j]), base, cols, straight, out);
  }
}

}  // namespace

void TCanvas::CopyRect(const TRect& dest, TCanvas& src, const TRect& source) {
  const Axis ax = MakeAxis(dest.Left, dest.Right, source.Left, source.Right);
  const Axis ay = MakeAxis(dest.Top, dest.Bottom, source.Top, source.Bottom);
  if (ax.n == 0 || ax.m == 0 || ay.n == 0 || ay.m == 0) return;
  TBitmap& to = owner_;
  const TBitmap& from = src.owner_;
  // The canvas is drawn on from the UI thread only.
  static Lookup cols, rows;
  static std::vector<uint32_t> buffer;
  MapAxis(ax, to.Width(), from.Width(), cols);
  MapAxis(ay, to.Height(), from.Height(), rows);
  if (cols.src.empty() || rows.src.empty()) return;
  const bool straight = IsStraightCopy(ax);
  const size_t w = cols.src.size();
  to.AddDamage({cols.first, rows.first, cols.first + static_cast<int32_t>(w),
                rows.first + static_cast<int32_t>(rows.src.size())});
  if (&from != &to && straight && IsStraightCopy(ay) && WholeRows(to, from, cols)) {
    std::memcpy(to.Row(rows.first), from.Row(rows.src.front()), w * rows.src.size() * sizeof(uint32_t));
    return;
  }
  if (&from != &to) {
    WriteRows(to, cols, rows, straight, 0, [&from](int32_t y) { return from.Row(y); });
    return;
  }
  // Reading and writing one picture: the part read is set aside first
  // (for the banner's zoom, a strip of the scene, not the scene).
  const auto [c_lo, c_hi] = std::minmax_element(cols.src.begin(), cols.src.end());
  const auto [r_lo, r_hi] = std::minmax_element(rows.src.begin(), rows.src.end());
  const int32_t base = *c_lo, top = *r_lo;
  const size_t read_w = static_cast<size_t>(*c_hi - base + 1);
  buffer.resize(read_w * static_cast<size_t>(*r_hi - top + 1));
  for (int32_t y = top; y <= *r_hi; ++y)
    std::memcpy(buffer.data() + static_cast<size_t>(y - top) * read_w, from.Row(y) + base,
                read_w * sizeof(uint32_t));
  WriteRows(to, cols, rows, straight, base,
            [&](int32_t y) { return buffer.data() + static_cast<size_t>(y - top) * read_w; });
}

FontStyle TCanvas::Style() const { return FontStyle{Font.Size, 96, Font.Bold, Font.Italic}; }

void TCanvas::TextOut(int32_t x, int32_t y, const std::string& cp932) {
  const TRect all{0, 0, owner_.Width(), owner_.Height()};
  DrawTextPx(owner_, all, x, y, cp932, Style(), Font.Color, true, Brush.Color);
}

void TCanvas::TextOut(int32_t x, int32_t y, const std::string& cp932, const TRect& clip) {
  DrawTextPx(owner_, clip, x, y, cp932, Style(), Font.Color, true, Brush.Color);
}

int32_t TCanvas::TextWidth(const std::string& cp932) {
  const FontStyle style = Style();
  if (!width_.valid || width_.style != style || width_.text != cp932) {
    width_.px = TextWidthPx(cp932, style);
    width_.text.assign(cp932);  // in the storage it has
    width_.style = style;
    width_.valid = true;
  }
  return width_.px;
}

int32_t TCanvas::TextHeight(const std::string& cp932) {
  const FontStyle style = Style();
  if (!height_.valid || height_.style != style) {
    height_.px = TextHeightPx(cp932, style);
    height_.style = style;
    height_.valid = true;
  }
  return height_.px;
}

}  // namespace plat
