// A 5 x 7 pixel font for the credits lettering (ASCII).
#pragma once

#include <string>

#include "raster.h"

namespace gen {

// Draws text with its top-left at (x, y), each font pixel `scale` pixels
// square. Throws for a character the font lacks, so no lettering is silently lost.
void DrawText(Image& img, int x, int y, int scale, const std::string& text, Rgb c);
int TextWidth(const std::string& text, int scale);

}  // namespace gen
