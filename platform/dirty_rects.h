// A short list of rectangles to repaint, clipped to bounds: the form's
// client rectangles after a clock period, the scene's after a tick. A
// rectangle joins one it overlaps or touches when their bounding box costs
// no more pixels than the two apart (a sprite's old and new place become
// one); past the list's cap a rectangle joins the one it adds the fewest
// pixels to. The form's is filled by the controls' CollectChanges and read
// by TForm::PaintChanged. Allocates only on its first use.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/types.h"

namespace plat {

class DirtyRects {
 public:
  static constexpr size_t kMaxRects = 16;  // the form's cap

  explicit DirtyRects(size_t max_rects = kMaxRects) : max_rects_(max_rects > 0 ? max_rects : 1) {}

  // Empties the list; later rectangles are cut to bounds.
  void Reset(const TRect& bounds);
  void Add(const TRect& r);
  const std::vector<TRect>& Rects() const { return rects_; }
  bool Empty() const { return rects_.empty(); }

 private:
  void Remove(size_t i);
  size_t max_rects_;
  TRect bounds_;
  std::vector<TRect> rects_;
};

}  // namespace plat
