// Any bytes as a BMP: they load into a picture, or raise EInvalidGraphic and
// leave the old picture.
#include <cstddef>
#include <cstdint>

#include "platform/errors.h"
#include "platform/picture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  plat::TBitmap b(3, 2, plat::clRed);
  try {
    b.LoadFromMemory(data, size);
    if (b.Width() < 0 || b.Height() < 0) __builtin_trap();
    // Touch every pixel, so a short buffer shows.
    uint32_t sum = 0;
    for (int32_t y = 0; y < b.Height(); ++y)
      for (int32_t x = 0; x < b.Width(); ++x) sum += b.Row(y)[x];
    (void)sum;
  } catch (const plat::EInvalidGraphic&) {
    if (b.Width() != 3 || b.Height() != 2 || b.Pixel(2, 1) != plat::clRed) __builtin_trap();
  }
  return 0;
}
