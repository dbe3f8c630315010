#include "platform/dirty_rects.h"

#include <algorithm>
#include <cstdint>

namespace plat {
namespace {

TRect Union(const TRect& a, const TRect& b) {
  return {std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right),
          std::max(a.Bottom, b.Bottom)};
}

int64_t Area(const TRect& r) { return int64_t{r.Right - r.Left} * (r.Bottom - r.Top); }

bool OverlapOrTouch(const TRect& a, const TRect& b) {
  return a.Left <= b.Right && b.Left <= a.Right && a.Top <= b.Bottom && b.Top <= a.Bottom;
}

bool Contains(const TRect& outer, const TRect& r) {
  return outer.Left <= r.Left && outer.Top <= r.Top && r.Right <= outer.Right && r.Bottom <= outer.Bottom;
}

// Whether painting the two as their bounding box costs no more than apart.
bool WorthJoining(const TRect& a, const TRect& b) {
  return OverlapOrTouch(a, b) && Area(Union(a, b)) <= Area(a) + Area(b);
}

}  // namespace

void DirtyRects::Reset(const TRect& bounds) {
  bounds_ = bounds;
  if (rects_.capacity() < max_rects_) rects_.reserve(max_rects_);
  rects_.clear();
}

void DirtyRects::Add(const TRect& r) {
  TRect c{std::max(r.Left, bounds_.Left), std::max(r.Top, bounds_.Top), std::min(r.Right, bounds_.Right),
          std::min(r.Bottom, bounds_.Bottom)};
  if (c.Left >= c.Right || c.Top >= c.Bottom) return;
  for (;;) {
    // A joined rectangle may now reach others: look again from the start.
    for (size_t i = 0; i < rects_.size();) {
      // Already covered (with whatever it took in): nothing to add.
      if (Contains(rects_[i], c)) return;
      if (!WorthJoining(rects_[i], c)) {
        ++i;
        continue;
      }
      c = Union(rects_[i], c);
      Remove(i);
      i = 0;
    }
    if (rects_.size() < max_rects_) break;
    // Full: joined with the one it adds the fewest pixels to.
    size_t best = 0;
    int64_t best_cost = INT64_MAX;
    for (size_t i = 0; i < rects_.size(); ++i) {
      const int64_t cost = Area(Union(rects_[i], c)) - Area(rects_[i]);
      if (cost < best_cost) best = i, best_cost = cost;
    }
    c = Union(rects_[best], c);
    Remove(best);
  }
  rects_.push_back(c);
}

void DirtyRects::Remove(size_t i) {
  rects_[i] = rects_.back();
  rects_.pop_back();
}

}  // namespace plat
