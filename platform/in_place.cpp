/*
 * Divides a changed rectangle between what is painted and what is taken straight from the image.
 * Reset forgets the controls lying over the image, so AddOver has to follow it; Split then sweeps
 * downwards in bands ending at control edges.
 */
#include "platform/in_place.h"

#include <algorithm>
#include <array>

#include "platform/rects.h"

namespace plat {

void InPlaceSplit::Reset(const TRect& shown) {
  shown_ = shown;
  over_.clear();
}

void InPlaceSplit::AddOver(const TRect& bounds) {
  const TRect r = Intersect(bounds, shown_);
  if (!IsEmpty(r)) over_.push_back(r);
}

void InPlaceSplit::Split(const TRect& r, std::vector<TRect>& painted, std::vector<TRect>& in_place) const {
  const TRect inside = Intersect(r, shown_);
  std::array<TRect, 4> around;
  const size_t n = Subtract(r, shown_, around);
  painted.insert(painted.end(), around.begin(), around.begin() + static_cast<ptrdiff_t>(n));
  if (IsEmpty(inside)) return;
  // Set only by this call, so a band never joins a rectangle the caller's lists already held.
  std::vector<TRect>* last = nullptr;
  // Image rows 0 to 100 under a control on rows 20 to 50 give 0-20 in place, 20-50 painted, 50-100
  // in place.
  for (int32_t y = inside.Top; y < inside.Bottom;) {
    // The band from y down to the next edge of a control over these columns.
    bool crossed = false;
    int32_t end = inside.Bottom;
    for (const TRect& o : over_) {
      if (o.Right <= inside.Left || o.Left >= inside.Right || o.Bottom <= y) continue;
      if (o.Top <= y) {
        crossed = true;
        end = std::min(end, o.Bottom);
      } else {
        end = std::min(end, o.Top);
      }
    }
    std::vector<TRect>& into = crossed ? painted : in_place;
    if (last == &into && into.back().Bottom == y)
      into.back().Bottom = end;
    else
      into.push_back({inside.Left, y, inside.Right, end});
    last = &into;
    y = end;
  }
}

}  // namespace plat
