#include "platform/copy_batch.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/rects.h"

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

// a / b and a % b for a >= 0, b > 0. The sprites' numbers fit in 32 bits,
// where a division costs a fraction of a 64-bit one; every scaled copy and
// block needs a few.
struct QuotRem {
  int64_t q, r;
};
QuotRem DivMod(int64_t a, int64_t b) {
  if (static_cast<uint64_t>(a) <= UINT32_MAX && static_cast<uint64_t>(b) <= UINT32_MAX) {
    const uint32_t a32 = static_cast<uint32_t>(a), b32 = static_cast<uint32_t>(b);
    return {a32 / b32, a32 % b32};
  }
  return {a / b, a % b};
}

// ceil(k * n / m) for k >= 0. Coordinates reach 2^32 and lengths 2^33, so
// the product may need 128 bits, though the sprites' never do.
int64_t CeilMulDiv(int64_t k, int64_t n, int64_t m) {
  constexpr int64_t kSmall = int64_t{1} << 31;
  if (k < kSmall && n < kSmall) return DivMod(k * n + m - 1, m).q;
  return static_cast<int64_t>((__int128{k} * n + m - 1) / m);
}

// Walks the source coordinate floor(step * m / n) of an axis destination
// coordinate by destination coordinate, one division at the start only.
struct Walk {
  int64_t q = 0, r = 0, dq = 0, dr = 0, n = 1, s0 = 0;
  int32_t ds = 1, ss = 1;
  int32_t At() const { return static_cast<int32_t>(s0 + ss * q); }
  void Next() {
    if (ds > 0) {
      q += dq, r += dr;
      if (r >= n) r -= n, ++q;
    } else {
      q -= dq, r -= dr;
      if (r < 0) r += n, --q;
    }
  }
};

template <typename Axis>
Walk WalkFrom(const Axis& a, int32_t d) {
  Walk w;
  const int64_t first = a.ds > 0 ? d - a.d0 : a.d0 - d;
  if (first < (int64_t{1} << 31) && a.m < (int64_t{1} << 31)) {
    const QuotRem start = DivMod(first * a.m, a.n);
    w.q = start.q, w.r = start.r;
  } else {
    const __int128 start = __int128{first} * a.m;
    w.q = static_cast<int64_t>(start / a.n), w.r = static_cast<int64_t>(start % a.n);
  }
  const QuotRem step = DivMod(a.m, a.n);
  w.dq = step.q, w.dr = step.r, w.n = a.n, w.s0 = a.s0, w.ds = a.ds, w.ss = a.ss;
  return w;
}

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
  if (a.n == a.m)
    i = Intersect(i, k);
  else
    i = Intersect(i, {CeilMulDiv(k.lo, a.n, a.m), CeilMulDiv(k.hi, a.n, a.m)});
  if (i.lo >= i.hi) return false;
  a.lo = static_cast<int32_t>(a.ds > 0 ? a.d0 + i.lo : a.d0 - (i.hi - 1));
  a.hi = static_cast<int32_t>(a.ds > 0 ? a.d0 + i.hi : a.d0 - i.lo + 1);
  return true;
}

int32_t CopyBatch::Axis::LinearAt(int32_t d) const {
  return static_cast<int32_t>(s0 + ss * (ds > 0 ? d - d0 : d0 - d));
}

CopyBatch::Prepared CopyBatch::Prepare(const TRect& dest, int32_t target_w, int32_t target_h, const TBitmap& src,
                                       const TRect& source) {
  Prepared p;
  p.layer_.src = &src;
  p.drawn_ = MakeAxis(dest.Left, dest.Right, source.Left, source.Right, target_w, src.Width(), p.layer_.x) &&
             MakeAxis(dest.Top, dest.Bottom, source.Top, source.Bottom, target_h, src.Height(), p.layer_.y);
  return p;
}

TRect CopyBatch::Reach(const TRect& dest, int32_t target_w, int32_t target_h, const TRect& source, int32_t src_w,
                       int32_t src_h) {
  Axis x, y;
  if (!MakeAxis(dest.Left, dest.Right, source.Left, source.Right, target_w, src_w, x) ||
      !MakeAxis(dest.Top, dest.Bottom, source.Top, source.Bottom, target_h, src_h, y))
    return {};
  return {x.lo, y.lo, x.hi, y.hi};
}

void CopyBatch::Begin(TBitmap& target) {
  target_ = &target;
  // A block's source columns never outnumber the target's.
  const size_t width = static_cast<size_t>(std::max(target.Width(), 0));
  if (columns_.capacity() < width) columns_.reserve(width);
  count_ = 0;
  whole_ = true;
  region_count_ = holes_count_ = 0;
}

void CopyBatch::Begin(TBitmap& target, std::span<const TRect> region, std::span<const TRect> holes) {
  Begin(target);
  whole_ = false;
  const int32_t w = target.Width(), h = target.Height();
  auto keep = [w, h](const TRect& r, auto& into, size_t& n) {
    const TRect c = Clip(r, w, h);
    if (!IsEmpty(c)) into[n++] = c;
  };
  if (region.size() > kMaxRegion) {
    TRect all = region.front();
    for (const TRect& r : region)
      all = {std::min(all.Left, r.Left), std::min(all.Top, r.Top), std::max(all.Right, r.Right),
             std::max(all.Bottom, r.Bottom)};
    keep(all, region_, region_count_);
  } else {
    for (const TRect& r : region) keep(r, region_, region_count_);
  }
  for (size_t i = 0; i < std::min(holes.size(), kMaxHoles); ++i) keep(holes[i], holes_, holes_count_);
  // Left to right, so that a band's rectangles merge in one pass.
  std::sort(region_.begin(), region_.begin() + region_count_,
            [](const TRect& a, const TRect& b) { return a.Left < b.Left; });
}

void CopyBatch::Copy(const TRect& dest, const TBitmap& src, const TRect& source) {
  Copy(Prepare(dest, target_->Width(), target_->Height(), src, source));
}

void CopyBatch::Copy(const Prepared& copy) {
  if (!copy.drawn_) return;
  if (count_ == kMaxLayers) Flush();
  layers_[count_++] = copy.layer_;
}

void CopyBatch::Flush() {
  if (count_ > 0 && !target_->Empty()) {
    BuildBands();
    if (!bands_.empty()) {
      LogDamage();
      Sweep();
    }
  }
  count_ = 0;
}

// ---- The region as bands of rows with the same spans ----------------------

void CopyBatch::BuildBands() {
  bands_.clear();
  spans_.clear();
  // Room for the most any region can need, so that a tick never allocates
  // when its region is split more finely than any before it.
  constexpr size_t kMaxBands = 2 * (kMaxRegion + kMaxHoles), kMaxBandSpans = kMaxRegion + kMaxHoles;
  if (bands_.capacity() < kMaxBands) bands_.reserve(kMaxBands);
  if (spans_.capacity() < kMaxBands * kMaxBandSpans) spans_.reserve(kMaxBands * kMaxBandSpans);
  if (scratch_spans_.capacity() < kMaxBandSpans) scratch_spans_.reserve(kMaxBandSpans);
  const int32_t w = target_->Width(), h = target_->Height();
  if (whole_) {
    bands_.push_back({0, h, 0, 1});
    spans_.push_back({0, w});
    return;
  }
  std::array<int32_t, 2 * (kMaxRegion + kMaxHoles)> ys{};
  size_t n = 0;
  for (size_t i = 0; i < region_count_; ++i) ys[n++] = region_[i].Top, ys[n++] = region_[i].Bottom;
  for (size_t i = 0; i < holes_count_; ++i) ys[n++] = holes_[i].Top, ys[n++] = holes_[i].Bottom;
  std::sort(ys.begin(), ys.begin() + n);
  n = static_cast<size_t>(std::unique(ys.begin(), ys.begin() + n) - ys.begin());
  for (size_t i = 0; i + 1 < n; ++i) AddBandSpans(ys[i], ys[i + 1]);
}

void CopyBatch::AddBandSpans(int32_t y0, int32_t y1) {
  const size_t first = spans_.size();
  for (size_t i = 0; i < region_count_; ++i) {
    const TRect& r = region_[i];
    if (r.Top > y0 || r.Bottom < y1) continue;
    if (spans_.size() > first && r.Left <= spans_.back().hi)
      spans_.back().hi = std::max(spans_.back().hi, r.Right);
    else
      spans_.push_back({r.Left, r.Right});
  }
  for (size_t i = 0; i < holes_count_; ++i) {
    const TRect& hole = holes_[i];
    if (hole.Top > y0 || hole.Bottom < y1) continue;
    scratch_spans_.assign(spans_.begin() + static_cast<ptrdiff_t>(first), spans_.end());
    spans_.resize(first);
    for (const Span& s : scratch_spans_) {
      if (s.lo < std::min(s.hi, hole.Left)) spans_.push_back({s.lo, std::min(s.hi, hole.Left)});
      if (std::max(s.lo, hole.Right) < s.hi) spans_.push_back({std::max(s.lo, hole.Right), s.hi});
    }
  }
  const size_t count = spans_.size() - first;
  if (count == 0) return;
  // A band just above with the same spans grows instead.
  if (!bands_.empty()) {
    Band& last = bands_.back();
    if (last.y1 == y0 && last.count == count &&
        std::equal(spans_.begin() + static_cast<ptrdiff_t>(first), spans_.end(),
                   spans_.begin() + static_cast<ptrdiff_t>(last.first),
                   [](const Span& a, const Span& b) { return a.lo == b.lo && a.hi == b.hi; })) {
      last.y1 = y1;
      spans_.resize(first);
      return;
    }
  }
  bands_.push_back({y0, y1, first, count});
}

void CopyBatch::LogDamage() {
  TRect reach{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
  for (size_t l = 0; l < count_; ++l) {
    const Layer& a = layers_[l];
    reach = {std::min(reach.Left, a.x.lo), std::min(reach.Top, a.y.lo), std::max(reach.Right, a.x.hi),
             std::max(reach.Bottom, a.y.hi)};
  }
  if (whole_) {
    target_->AddDamage(reach);
    return;
  }
  for (size_t i = 0; i < region_count_; ++i) {
    const TRect& r = region_[i];
    target_->AddDamage({std::max(r.Left, reach.Left), std::max(r.Top, reach.Top), std::min(r.Right, reach.Right),
                        std::min(r.Bottom, reach.Bottom)});
  }
}

// ---- The sweep -------------------------------------------------------------

void CopyBatch::Sweep() {
  const int32_t w = target_->Width(), h = target_->Height();
  TRect clip{w, bands_.front().y0, 0, bands_.back().y1};
  for (const Span& s : spans_) clip.Left = std::min(clip.Left, s.lo), clip.Right = std::max(clip.Right, s.hi);
  owner_.assign(static_cast<size_t>(w), 0);
  active_.fill(0);
  runs_.reserve(static_cast<size_t>(w) + 1);
  new_runs_.reserve(static_cast<size_t>(w) + 1);
  runs_.assign(1, Run{0, w, 0, clip.Top});
  start_head_.assign(static_cast<size_t>(h), -1);
  end_head_.assign(static_cast<size_t>(h), -1);
  ListEvents(clip);
  for (int32_t y = clip.Top; y < clip.Bottom; ++y) {
    if (start_head_[y] < 0 && end_head_[y] < 0) continue;
    int32_t lo = w, hi = 0;
    auto widen = [&lo, &hi](Span changed) {
      if (changed.lo < changed.hi) lo = std::min(lo, changed.lo), hi = std::max(hi, changed.hi);
    };
    for (int32_t l = end_head_[y]; l >= 0; l = end_next_[l]) widen(RemoveLayer(static_cast<size_t>(l)));
    for (int32_t l = start_head_[y]; l >= 0; l = start_next_[l]) widen(AddLayer(static_cast<size_t>(l)));
    Resplice(lo, hi, y);
  }
  for (const Run& run : runs_) Close(run, clip.Bottom);
}

// Cuts each layer to the part of the target that is painted and lists on
// which row it starts and ends. Rows between bands are never painted: a
// layer that starts or ends there does so at the next band's first row or
// the last one's end, so that its owners change once for the whole gap.
void CopyBatch::ListEvents(TRect clip) {
  for (size_t l = count_; l-- > 0;) {
    Layer& a = layers_[l];
    a.x.lo = std::max(a.x.lo, clip.Left), a.x.hi = std::min(a.x.hi, clip.Right);
    const auto first = std::upper_bound(bands_.begin(), bands_.end(), a.y.lo,
                                        [](int32_t row, const Band& b) { return row < b.y1; });
    const auto after = std::lower_bound(bands_.begin(), bands_.end(), a.y.hi,
                                        [](const Band& b, int32_t row) { return b.y0 < row; });
    if (first == bands_.end() || after == bands_.begin()) continue;
    a.y.lo = std::max(a.y.lo, first->y0), a.y.hi = std::min(a.y.hi, std::prev(after)->y1);
    if (a.x.lo >= a.x.hi || a.y.lo >= a.y.hi) continue;
    start_next_[l] = start_head_[a.y.lo];
    start_head_[a.y.lo] = static_cast<int32_t>(l);
    if (a.y.hi < clip.Bottom) {
      end_next_[l] = end_head_[a.y.hi];
      end_head_[a.y.hi] = static_cast<int32_t>(l);
    }
  }
}

namespace {

// The first column in [x, hi) that v owns, else hi. A layer under others
// shows in few of its columns: four at a time are passed over while no
// 16-bit lane of the owners equals v.
int32_t SkipNotOwned(const uint16_t* owner, int32_t x, int32_t hi, uint16_t v) {
  constexpr uint64_t kOnes = 0x0001000100010001, kHighs = 0x8000800080008000;
  const uint64_t vs = v * kOnes;
  for (; x + 4 <= hi; x += 4) {
    uint64_t word;
    std::memcpy(&word, owner + x, sizeof word);
    word ^= vs;
    if (((word - kOnes) & ~word & kHighs) != 0) break;
  }
  while (x < hi && owner[x] != v) ++x;
  return x;
}

}  // namespace

// Returns the columns whose owner changed.
CopyBatch::Span CopyBatch::AddLayer(size_t l) {
  const Layer& a = layers_[l];
  active_[l >> 6] |= uint64_t{1} << (l & 63);
  const uint16_t v = static_cast<uint16_t>(l + 1);
  uint16_t* owner = owner_.data();
  int32_t lo = a.x.lo, hi = a.x.hi;  // locals: the stores below may not reach them
  // A layer that starts under others changes only where it shows.
  while (lo < hi && owner[lo] > v) ++lo;
  while (hi > lo && owner[hi - 1] > v) --hi;
  for (int32_t x = lo; x < hi; ++x) owner[x] = std::max(owner[x], v);
  return {lo, hi};
}

CopyBatch::Span CopyBatch::RemoveLayer(size_t l) {
  const Layer& a = layers_[l];
  active_[l >> 6] &= ~(uint64_t{1} << (l & 63));
  const uint16_t v = static_cast<uint16_t>(l + 1);
  uint16_t* owner = owner_.data();
  const int32_t lo = a.x.lo, hi = a.x.hi;
  orphans_.clear();
  for (int32_t x = SkipNotOwned(owner, lo, hi, v); x < hi; x = SkipNotOwned(owner, x + 1, hi, v)) {
    owner[x] = 0;
    if (!orphans_.empty() && orphans_.back().hi == x)
      ++orphans_.back().hi;
    else
      orphans_.push_back({x, x + 1});
  }
  if (orphans_.empty()) return {0, 0};
  const Span changed{orphans_.front().lo, orphans_.back().hi};
  Reassign(l);
  return changed;
}

// Nothing above the layer that ended covered its columns: each goes to the
// highest layer below it that is still over the row.
void CopyBatch::Reassign(size_t below) {
  for (size_t word = below >> 6;; --word) {
    uint64_t bits = active_[word];
    if (word == below >> 6) bits &= (uint64_t{1} << (below & 63)) - 1;
    while (bits != 0) {
      const size_t k = word * 64 + 63 - static_cast<size_t>(__builtin_clzll(bits));
      bits &= ~(uint64_t{1} << (k & 63));
      const int32_t lo = layers_[k].x.lo, hi = layers_[k].x.hi;
      const uint16_t v = static_cast<uint16_t>(k + 1);
      next_orphans_.clear();
      for (const Span& o : orphans_) {
        const int32_t from = std::max(o.lo, lo), to = std::min(o.hi, hi);
        if (from >= to) {
          next_orphans_.push_back(o);
          continue;
        }
        std::fill(owner_.begin() + from, owner_.begin() + to, v);
        if (o.lo < from) next_orphans_.push_back({o.lo, from});
        if (to < o.hi) next_orphans_.push_back({to, o.hi});
      }
      std::swap(orphans_, next_orphans_);
      if (orphans_.empty()) return;
    }
    if (word == 0) return;
  }
}

// Owners changed on row y within columns [lo, hi): the runs there are cut
// anew; one that comes out the same goes on, the others are painted up to y.
// Runs reaching past [lo, hi) are split at its edges, their outer parts
// going on unchanged, so that only the changed columns are looked at.
void CopyBatch::Resplice(int32_t lo, int32_t hi, int32_t y) {
  if (lo >= hi) return;
  auto by_lo = [](int32_t x, const Run& r) { return x < r.lo; };
  const size_t a = static_cast<size_t>(std::upper_bound(runs_.begin(), runs_.end(), lo, by_lo) - runs_.begin()) - 1;
  const size_t b = static_cast<size_t>(std::upper_bound(runs_.begin(), runs_.end(), hi - 1, by_lo) - runs_.begin());
  new_runs_.clear();
  if (runs_[a].lo < lo) new_runs_.push_back({runs_[a].lo, lo, runs_[a].owner, runs_[a].birth});
  const size_t scanned = new_runs_.size();
  const uint16_t* owner = owner_.data();
  for (int32_t x = lo; x < hi;) {
    const int32_t from = x;
    const uint16_t o = owner[x];
    // Four columns at a time through the long runs.
    const uint64_t four = o * uint64_t{0x0001000100010001};
    uint64_t word;
    while (x + 4 <= hi && (std::memcpy(&word, owner + x, sizeof word), word == four)) x += 4;
    while (x < hi && owner[x] == o) ++x;
    new_runs_.push_back({from, x, o, y});
  }
  size_t j = scanned;
  for (size_t i = a; i < b; ++i) {
    const Run old{std::max(runs_[i].lo, lo), std::min(runs_[i].hi, hi), runs_[i].owner, runs_[i].birth};
    while (j < new_runs_.size() && new_runs_[j].lo < old.lo) ++j;
    if (j < new_runs_.size() && new_runs_[j].lo == old.lo && new_runs_[j].hi == old.hi &&
        new_runs_[j].owner == old.owner)
      new_runs_[j].birth = old.birth;
    else
      Close(old, y);
  }
  if (runs_[b - 1].hi > hi) new_runs_.push_back({hi, runs_[b - 1].hi, runs_[b - 1].owner, runs_[b - 1].birth});
  const size_t old_count = b - a, count = new_runs_.size();
  if (count > old_count)
    runs_.insert(runs_.begin() + static_cast<ptrdiff_t>(b), count - old_count, Run{});
  else
    runs_.erase(runs_.begin() + static_cast<ptrdiff_t>(a + count), runs_.begin() + static_cast<ptrdiff_t>(b));
  std::copy(new_runs_.begin(), new_runs_.end(), runs_.begin() + static_cast<ptrdiff_t>(a));
}

// Paints a run from its birth up to row y, inside the region.
void CopyBatch::Close(const Run& run, int32_t y) {
  if (run.owner == 0 || run.birth >= y) return;
  const Layer& layer = layers_[run.owner - 1];
  auto band = std::upper_bound(bands_.begin(), bands_.end(), run.birth,
                               [](int32_t row, const Band& b) { return row < b.y1; });
  for (; band != bands_.end() && band->y0 < y; ++band) {
    const int32_t y0 = std::max(run.birth, band->y0), y1 = std::min(y, band->y1);
    for (size_t s = band->first; s < band->first + band->count; ++s) {
      const int32_t x0 = std::max(run.lo, spans_[s].lo), x1 = std::min(run.hi, spans_[s].hi);
      if (x0 < x1) PaintBlock(layer, x0, x1, y0, y1);
    }
  }
}

namespace {

// Short runs are the common case: a call to memcpy costs more than them.
inline void CopyPixels(uint32_t* out, const uint32_t* in, size_t w) {
  if (w <= 16) {
    for (size_t i = 0; i < w; ++i) out[i] = in[i];
    return;
  }
  std::memcpy(out, in, w * sizeof(uint32_t));
}

// One row of a block from its source row; the column mode is fixed per block.
enum class Cols { Straight, Reversed, Table };

template <Cols kMode>
inline void PaintRow(uint32_t* out, const uint32_t* in, int32_t sx, const int32_t* table, size_t w) {
  if constexpr (kMode == Cols::Straight) {
    CopyPixels(out, in + sx, w);
  } else if constexpr (kMode == Cols::Reversed) {
    for (size_t i = 0; i < w; ++i) out[i] = in[sx - static_cast<int32_t>(i)];
  } else {
    for (size_t i = 0; i < w; ++i) out[i] = in[table[i]];
  }
}

// Rows read one source row after another (a copy at its own height).
template <Cols kMode>
void PaintLinearRows(uint32_t* out, ptrdiff_t out_stride, const uint32_t* in, ptrdiff_t in_step, int32_t rows,
                     int32_t sx, const int32_t* table, size_t w) {
  for (int32_t r = 0; r < rows; ++r, out += out_stride, in += in_step) PaintRow<kMode>(out, in, sx, table, w);
}

// Rows stepped by the scale; a source row shown again is the row above.
template <Cols kMode>
void PaintScaledRows(uint32_t* out, ptrdiff_t out_stride, const TBitmap& src, Walk rows_walk, int32_t rows,
                     int32_t sx, const int32_t* table, size_t w) {
  int32_t last = INT32_MIN;
  for (int32_t r = 0; r < rows; ++r, out += out_stride, rows_walk.Next()) {
    const int32_t row = rows_walk.At();
    if (row == last)
      CopyPixels(out, out - out_stride, w);
    else
      PaintRow<kMode>(out, src.Row(row), sx, table, w);
    last = row;
  }
}

template <Cols kMode>
void PaintRows(const TBitmap& src, bool rows_linear, int32_t sy, int32_t dy, const Walk& walk, uint32_t* out,
               ptrdiff_t out_stride, int32_t rows, int32_t sx, const int32_t* table, size_t w) {
  if (rows_linear)
    PaintLinearRows<kMode>(out, out_stride, src.Row(sy), dy * static_cast<ptrdiff_t>(src.Width()), rows, sx, table,
                           w);
  else
    PaintScaledRows<kMode>(out, out_stride, src, walk, rows, sx, table, w);
}

// A block a few columns wide (the edge of a sprite under others, often as
// tall as the scene): per row a fixed number of reads through the block's
// source columns, and no test against the row above, which would cost more.
template <int W>
void PaintNarrowRows(uint32_t* out, ptrdiff_t out_stride, const TBitmap& src, bool rows_linear, int32_t sy,
                     int32_t dy, Walk rows_walk, int32_t rows, const int32_t* cols) {
  if (rows_linear) {
    const uint32_t* in = src.Row(sy);
    const ptrdiff_t in_step = dy * static_cast<ptrdiff_t>(src.Width());
    for (int32_t r = 0; r < rows; ++r, out += out_stride, in += in_step)
      for (int i = 0; i < W; ++i) out[i] = in[cols[i]];
    return;
  }
  for (int32_t r = 0; r < rows; ++r, out += out_stride, rows_walk.Next()) {
    const uint32_t* in = src.Row(rows_walk.At());
    for (int i = 0; i < W; ++i) out[i] = in[cols[i]];
  }
}

constexpr size_t kNarrow = 4;

template <typename Axis>
void PaintNarrow(const Axis& ax, const TBitmap& src, int32_t x0, size_t w, bool rows_linear, int32_t sy,
                 int32_t dy, const Walk& walk, uint32_t* out, ptrdiff_t stride, int32_t rows) {
  std::array<int32_t, kNarrow> cols{};
  if (ax.Linear()) {
    const int32_t sx = ax.LinearAt(x0), step = ax.ds * ax.ss;
    for (size_t i = 0; i < w; ++i) cols[i] = sx + step * static_cast<int32_t>(i);
  } else {
    Walk c = WalkFrom(ax, x0);
    for (size_t i = 0; i < w; ++i, c.Next()) cols[i] = c.At();
  }
  switch (w) {
    case 1: return PaintNarrowRows<1>(out, stride, src, rows_linear, sy, dy, walk, rows, cols.data());
    case 2: return PaintNarrowRows<2>(out, stride, src, rows_linear, sy, dy, walk, rows, cols.data());
    case 3: return PaintNarrowRows<3>(out, stride, src, rows_linear, sy, dy, walk, rows, cols.data());
    default: return PaintNarrowRows<4>(out, stride, src, rows_linear, sy, dy, walk, rows, cols.data());
  }
}

}  // namespace

void CopyBatch::PaintBlock(const Layer& layer, int32_t x0, int32_t x1, int32_t y0, int32_t y1) {
  const Axis& ax = layer.x;
  const Axis& ay = layer.y;
  const size_t w = static_cast<size_t>(x1 - x0);
  const bool rows_linear = ay.Linear();
  const int32_t sy = rows_linear ? ay.LinearAt(y0) : 0, dy = ay.ds * ay.ss;
  const Walk walk = rows_linear ? Walk{} : WalkFrom(ay, y0);
  uint32_t* out = target_->Row(y0) + x0;
  const ptrdiff_t stride = target_->Width();
  const int32_t rows = y1 - y0;
  if (w <= kNarrow) {
    PaintNarrow(ax, *layer.src, x0, w, rows_linear, sy, dy, walk, out, stride, rows);
    return;
  }
  if (ax.Linear()) {
    const int32_t sx = ax.LinearAt(x0);
    if (ax.ds == ax.ss)
      PaintRows<Cols::Straight>(*layer.src, rows_linear, sy, dy, walk, out, stride, rows, sx, nullptr, w);
    else
      PaintRows<Cols::Reversed>(*layer.src, rows_linear, sy, dy, walk, out, stride, rows, sx, nullptr, w);
    return;
  }
  // The block's source columns, stepped once for all its rows.
  columns_.resize(w);
  Walk cols = WalkFrom(ax, x0);
  for (size_t i = 0; i < w; ++i, cols.Next()) columns_[i] = cols.At();
  PaintRows<Cols::Table>(*layer.src, rows_linear, sy, dy, walk, out, stride, rows, 0, columns_.data(), w);
}

}  // namespace plat
