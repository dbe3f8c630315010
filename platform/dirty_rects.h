// The client rectangles the form must repaint after a clock period: a short
// list, clipped to the client area. A rectangle joins one it overlaps or
// touches when their bounding box costs no more pixels than the two apart
// (a sprite's old and new place become one); past kMaxRects a rectangle
// joins the one it adds the fewest pixels to. Filled by the controls' CollectChanges, read by
// TForm::PaintChanged. Allocates only on its first use.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/types.h"

namespace plat {

class DirtyRects {
 public:
  static constexpr size_t kMaxRects = 16;

  // Empties the list; later rectangles are cut to bounds.
  void Reset(const TRect& bounds);
  void Add(const TRect& r);
  const std::vector<TRect>& Rects() const { return rects_; }
  bool Empty() const { return rects_.empty(); }

 private:
  void Remove(size_t i);
  TRect bounds_;
  std::vector<TRect> rects_;
};

}  // namespace plat
