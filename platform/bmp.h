// Windows BMP decoding, used by TBitmap::LoadFromMemory only. Written by hand
// (not SDL_LoadBMP) so that every length and offset is checked: any bytes
// either decode or throw EInvalidGraphic, never read outside the data and
// never allocate more than kMaxPixels pixels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/pixel_memory.h"

namespace plat::bmp {

inline constexpr int64_t kMaxPixels = int64_t{16} << 20;

struct Image {
  int32_t width = 0, height = 0;
  Pixels pixels;  // 0x00RRGGBB, top row first
};

// Decodes a whole BMP file (BITMAPFILEHEADER first). Throws EInvalidGraphic.
Image Decode(const uint8_t* data, size_t size);
// The same into out, reusing its pixels' storage: for a caller that loads
// pictures of one size again and again. After a throw out is unspecified.
void DecodeInto(const uint8_t* data, size_t size, Image& out);

}  // namespace plat::bmp
