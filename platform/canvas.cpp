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

Lookup MapAxis(const Axis& a, int32_t dst_size, int32_t src_size) {
  Range i = Intersect(StepsInside(a.d0, a.ds, dst_size), {0, a.n});
  Range k = Intersect(StepsInside(a.s0, a.ss, src_size), {0, a.m});
  if (i.Empty() || k.Empty()) return {};
  i = Intersect(i, {CeilDiv(__int128{k.lo} * a.n, a.m), CeilDiv(__int128{k.hi} * a.n, a.m)});
  if (i.Empty()) return {};
  Lookup out;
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
  return out;
}

bool IsStraightCopy(const Axis& a) { return a.n == a.m && a.ds == a.ss; }

// A straight copy of whole rows between pictures of one width is one block.
bool WholeRows(const TBitmap& to, const TBitmap& from, const Lookup& cols) {
  return cols.first == 0 && cols.src.front() == 0 && static_cast<int64_t>(cols.src.size()) == to.Width() &&
         to.Width() == from.Width();
}

void GatherRow(const uint32_t* in, const Lookup& cols, bool straight, uint32_t* out) {
  if (straight) {
    std::memcpy(out, in + cols.src.front(), cols.src.size() * sizeof(uint32_t));
    return;
  }
  const size_t count = cols.src.size();
  const int32_t* sx = cols.src.data();
  for (size_t j = 0; j < count; ++j) out[j] = in[sx[j]];
}

}  // namespace

void TCanvas::CopyRect(const TRect& dest, TCanvas& src, const TRect& source) {
  const Axis ax = MakeAxis(dest.Left, dest.Right, source.Left, source.Right);
  const Axis ay = MakeAxis(dest.Top, dest.Bottom, source.Top, source.Bottom);
  if (ax.n == 0 || ax.m == 0 || ay.n == 0 || ay.m == 0) return;
  TBitmap& to = owner_;
  const TBitmap& from = src.owner_;
  const Lookup cols = MapAxis(ax, to.Width(), from.Width());
  const Lookup rows = MapAxis(ay, to.Height(), from.Height());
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
    for (size_t j = 0; j < rows.src.size(); ++j)
      GatherRow(from.Row(rows.src[j]), cols, straight, to.Row(rows.first + j) + cols.first);
    return;
  }
  // Reading and writing one picture: gather everything before writing.
  std::vector<uint32_t> buffer(w * rows.src.size());
  for (size_t j = 0; j < rows.src.size(); ++j)
    GatherRow(from.Row(rows.src[j]), cols, straight, buffer.data() + j * w);
  for (size_t j = 0; j < rows.src.size(); ++j)
    std::memcpy(to.Row(rows.first + j) + cols.first, buffer.data() + j * w, w * sizeof(uint32_t));
}

FontStyle TCanvas::Style() const { return FontStyle{Font.Size, 96, Font.Bold, Font.Italic}; }

void TCanvas::TextOut(int32_t x, int32_t y, const std::string& cp932) {
  const TRect all{0, 0, owner_.Width(), owner_.Height()};
  DrawTextPx(owner_, all, x, y, cp932, Style(), Font.Color, true, Brush.Color);
}

int32_t TCanvas::TextWidth(const std::string& cp932) { return TextWidthPx(cp932, Style()); }

}  // namespace plat
