/*
 * Holds the switch for repaint checking and compares two bitmaps pixel by pixel, aborting at the
 * first difference in row order. CheckSameAsFull does not look at the switch itself.
 */
#include "platform/verify.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/picture.h"

namespace plat {
namespace {

// The environment is read once, on the first call, and only the exact text "1" counts;
// SetVerifyRepaint then writes through the returned reference.
bool& Flag() {
  static bool on = [] {
    const char* v = std::getenv("HOLLOWMERE_VERIFY_REPAINT");
    return v && std::strcmp(v, "1") == 0;
  }();
  return on;
}

}  // namespace

bool VerifyRepaint() { return Flag(); }
void SetVerifyRepaint(bool on) { Flag() = on; }

void CheckSameAsFull(const char* what, const TBitmap& partial, const TBitmap& full) {
  // Equal sizes come first because the loops index both bitmaps by the full one's bounds.
  if (partial.Width() != full.Width() || partial.Height() != full.Height()) {
    std::fprintf(stderr, "hollowmere: %s repaint is %dx%d, the full one %dx%d\n", what, partial.Width(),
                 partial.Height(), full.Width(), full.Height());
    std::abort();
  }
  for (int32_t y = 0; y < full.Height(); ++y)
    for (int32_t x = 0; x < full.Width(); ++x)
      if (partial.Row(y)[x] != full.Row(y)[x]) {
        std::fprintf(stderr, "hollowmere: %s repaint differs from a full one at (%d, %d): %06x, not %06x\n",
                     what, x, y, partial.Row(y)[x], full.Row(y)[x]);
        std::abort();
      }
}

}  // namespace plat
