// A tiny Windows BMP writer for tests that need pictures of their own.
#pragma once

#include <cstdint>
#include <string>

#include "platform/types.h"
#include "tests/wave_writer.h"

namespace bmptest {

// A 24-bit bitmap of one colour (a TColor, $00BBGGRR).
inline std::string Solid24(int32_t w, int32_t h, plat::TColor c) {
  const int32_t row = (w * 3 + 3) / 4 * 4;
  std::string b = "BM";
  wavetest::Put32(b, static_cast<uint32_t>(54 + row * h));
  wavetest::Put32(b, 0);
  wavetest::Put32(b, 54);
  wavetest::Put32(b, 40);
  wavetest::Put32(b, static_cast<uint32_t>(w));
  wavetest::Put32(b, static_cast<uint32_t>(h));
  wavetest::Put16(b, 1);
  wavetest::Put16(b, 24);
  for (int i = 0; i < 6; ++i) wavetest::Put32(b, 0);
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      b.push_back(static_cast<char>(c >> 16 & 0xFF));  // blue, green, red
      b.push_back(static_cast<char>(c >> 8 & 0xFF));
      b.push_back(static_cast<char>(c & 0xFF));
    }
    b.append(static_cast<size_t>(row - w * 3), '\0');
  }
  return b;
}

}  // namespace bmptest
