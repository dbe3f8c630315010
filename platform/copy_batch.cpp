#include "platform/copy_batch.h"

#include <algorithm>
#include <cstring>

namespace plat {
namespace {

struct Range {
  int64_t lo, hi;  // [lo, hi)
};

Range Intersect(Range a, Range b) { return {std::max(a.lo, b.lo), std::min(a.hi, b.hi)}; }

// The steps at which c0 + dir * step lies within [0, size).
Range StepsInside(int64_t c0, int32_t dir, int32_t size) {
  return dir > 0 ? Range{-c0, size - c0} : Range{c0 - size + 1, c0 + 1};
}

// Coordinates reach 2^32 and lengths 2^33: their products need 128 bits.
int64_t CeilDiv(__int128 a, int64_t b) { return static_cast<int64_t>((a + b - 1) / b); }

}  // namespace

bool CopyBatch::MakeAxis(int32_t d_from, int32_t d_to, int32_t s_from, int32_t s_to, int32_t dst_size,
                          int32_t src_size, Axis& a) {
  const int64_t dw = int64_t{d_to} - d_from, sw = int64_t{s_to} - s_from;
  if (dw == 0 || sw == 0) return false;
  a.ds = dw > 0 ? 1 : -1;
  a.ss = sw > 0 ? 1 : -1;
  // A reversed edge: the first pixel lands just inside it.
  a.d0 = dw > 0 ? d_from : int64_t{d_from} - 1;
  a.s0 = sw > 0 ? s_from : int64_t{s_from} - 1;
  a.n = dw > 0 ? dw : -dw;
  a.m = sw > 0 ? sw : -sw;
  Range i = Intersect(StepsInside(a.d0, a.ds, dst_size), {0, a.n});
  const Range k = Intersect(StepsInside(a.s0, a.ss, src_size), {0, a.m});
  if (i.lo >= i.hi || k.lo >= k.hi) return false;
  // Only the steps that read inside the source picture draw.
  i = Intersect(i, {CeilDiv(__int128{k.lo} * a.n, a.m), CeilDiv(__int128{k.hi} * a.n, a.m)});
  if (i.lo >= i.hi) return false;
  a.lo = static_cast<int32_t>(a.ds > 0 ? a.d0 + i.lo : a.d0 - (i.hi - 1));
  a.hi = static_cast<int32_t>(a.ds > 0 ? a.d0 + i.hi : a.d0 - i.lo + 1);
  return true;
}

int32_t CopyBatch::Axis::SourceAt(int32_t d) const {
  const int64_t step = ds > 0 ? d - d0 : d0 - d;
  // Most sprites are copied at their own size; few products need 128 bits.
  int64_t q;
  if (n == m)
    q = step;
  else if (step < (int64_t{1} << 31) && m < (int64_t{1} << 31))
    q = step * m / n;
  else
    q = static_cast<int64_t>(__int128{step} * m / n);
  return static_cast<int32_t>(s0 + ss * q);
}

void CopyBatch::Begin(plat::TBitmap& target) {
  target_ = &target;
  count_ = 0;
}

void CopyBatch::Copy(const plat::TRect& dest, const plat::TBitmap& src, const plat::TRect& source) {
  Layer layer{&src, {}, {}};
  if (!MakeAxis(dest.Left, dest.Right, source.Left, source.Right, target_->Width(), src.Width(), layer.x) ||
      !MakeAxis(dest.Top, dest.Bottom, source.Top, source.Bottom, target_->Height(), src.Height(), layer.y))
    return;
  if (count_ == kMaxLayers) Flush();
  layers_[count_++] = layer;
}

void CopyBatch::Flush() {
  if (count_ > 0) {
    for (int32_t y = 0; y < target_->Height(); ++y) PaintRow(y);
    // Written row by row, past the picture's own logging: the form repaints from this.
    target_->AddDamage({0, 0, target_->Width(), target_->Height()});
  }
  count_ = 0;
}

void CopyBatch::PaintRow(int32_t y) {
  Span* parts = free_.data();
  Span* next = next_free_.data();
  size_t count = 1;
  parts[0] = {0, target_->Width()};
  // From the top layer down, each paints what is still free under it.
  for (size_t l = count_; l-- > 0 && count > 0;) {
    const Layer& layer = layers_[l];
    if (y < layer.y.lo || y >= layer.y.hi) continue;
    size_t left = 0;
    for (size_t p = 0; p < count; ++p) {
      const Span part = parts[p];
      const int32_t lo = std::max(part.lo, layer.x.lo), hi = std::min(part.hi, layer.x.hi);
      if (lo >= hi) {
        next[left++] = part;
        continue;
      }
      PaintSpan(layer, y, lo, hi);
      if (part.lo < lo) next[left++] = {part.lo, lo};
      if (hi < part.hi) next[left++] = {hi, part.hi};
    }
    std::swap(parts, next);
    count = left;
  }
}

void CopyBatch::PaintSpan(const Layer& layer, int32_t y, int32_t lo, int32_t hi) {
  const Axis& ax = layer.x;
  if (layer.row_y != y) layer.row = layer.src->Row(layer.y.SourceAt(y)), layer.row_y = y;
  const uint32_t* src = layer.row;
  uint32_t* dst = target_->Row(y);
  if (ax.n == ax.m && ax.ds == ax.ss) {  // unscaled, unmirrored: the common sprite
    const uint32_t* from = src + ax.SourceAt(lo);
    if (hi - lo < 8)
      std::copy(from, from + (hi - lo), dst + lo);
    else
      std::memcpy(dst + lo, from, sizeof(uint32_t) * static_cast<size_t>(hi - lo));
    return;
  }
  // floor(step * m / n) kept as quotient and remainder while stepping.
  const int64_t first = ax.ds > 0 ? lo - ax.d0 : ax.d0 - lo;
  int64_t q, r;
  if (first < (int64_t{1} << 31) && ax.m < (int64_t{1} << 31)) {
    q = first * ax.m / ax.n, r = first * ax.m % ax.n;
  } else {
    const __int128 start = __int128{first} * ax.m;
    q = static_cast<int64_t>(start / ax.n), r = static_cast<int64_t>(start % ax.n);
  }
  const int64_t dq = ax.m / ax.n, dr = ax.m % ax.n;
  for (int32_t d = lo; d < hi; ++d) {
    dst[d] = src[ax.s0 + ax.ss * q];
    if (ax.ds > 0) {
      q += dq, r += dr;
      if (r >= ax.n) r -= ax.n, ++q;
    } else {
      q -= dq, r -= dr;
      if (r < 0) r += ax.n, --q;
    }
  }
}

}  // namespace plat
