// Windows BMP output: 24-bit, or palettized at 8 or 4 bits per pixel with a
// palette chosen by median cut. Bottom-up rows, BITMAPINFOHEADER.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "little_endian.h"
#include "raster.h"

namespace gen {

Bytes EncodeBmp24(const Image& img);
// `keep` colours (0xRRGGBB) enter the palette exactly: a sprite's background
// must match the scene it is copied onto, not a box average.
Bytes EncodeBmpPalettized(const Image& img, int bits, const std::vector<uint32_t>& keep);
// Palette of at most max_colours for the given pixels, keep colours first.
std::vector<uint32_t> MedianCutPalette(const std::vector<uint32_t>& pixels, size_t max_colours,
                                       const std::vector<uint32_t>& keep);

void WriteFile(const std::string& path, const Bytes& bytes);

}  // namespace gen
