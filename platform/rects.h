// Rectangle arithmetic for repainting: what moved, what covers what.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/types.h"

namespace plat {

inline bool IsEmpty(const TRect& r) { return r.Left >= r.Right || r.Top >= r.Bottom; }

inline TRect Intersect(const TRect& a, const TRect& b) {
  return {std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right),
          std::min(a.Bottom, b.Bottom)};
}

inline TRect Clip(const TRect& r, int32_t w, int32_t h) { return Intersect(r, {0, 0, w, h}); }

inline TRect Bound(const TRect& a, const TRect& b) {
  if (IsEmpty(a)) return b;
  if (IsEmpty(b)) return a;
  return {std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right),
          std::max(a.Bottom, b.Bottom)};
}

// a without b, as up to four rectangles (above, below, left, right);
// returns how many.
inline size_t Subtract(const TRect& a, const TRect& b, std::array<TRect, 4>& out) {
  if (IsEmpty(a)) return 0;
  const TRect cut = Intersect(a, b);
  if (IsEmpty(cut)) {
    out[0] = a;
    return 1;
  }
  size_t n = 0;
  auto add = [&](const TRect& r) {
    if (!IsEmpty(r)) out[n++] = r;
  };
  add({a.Left, a.Top, a.Right, cut.Top});
  add({a.Left, cut.Bottom, a.Right, a.Bottom});
  add({a.Left, cut.Top, cut.Left, cut.Bottom});
  add({cut.Right, cut.Top, a.Right, cut.Bottom});
  return n;
}

}  // namespace plat
