// A picture for copy tests: every pixel different, so that a copy reading
// the wrong pixel shows.
#pragma once

#include <cstdint>

#include "platform/picture.h"

inline plat::TBitmap Pattern(int32_t w, int32_t h, uint32_t seed) {
  plat::TBitmap b(w, h);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) b.SetPixel(x, y, (seed * 0x10000 + static_cast<uint32_t>(y * w + x)) & 0xFFFFFF);
  return b;
}
