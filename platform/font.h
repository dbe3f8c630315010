// The one font face of the program (a Japanese proportional gothic found
// through fontconfig) and text drawing. Used by the canvas and by the
// controls. Rendered texts are cached.
#pragma once

#include <cstdint>
#include <string>

#include "platform/types.h"

namespace plat {

class TBitmap;

// A font size is `size` at `dpi` dots per inch: points at 96 for the canvas,
// a character height in pixels at 72 for the controls.
struct FontStyle {
  int32_t size = 12;
  int32_t dpi = 72;
  bool bold = false;
  bool italic = false;
  friend bool operator==(const FontStyle&, const FontStyle&) = default;
};

// Width and height in pixels of a CP932 text, each saturating at INT32_MAX.
int32_t TextWidthPx(const std::string& cp932, const FontStyle& font);
int32_t TextHeightPx(const std::string& cp932, const FontStyle& font);
// The width DrawTextPx will draw the text at, for a caller about to draw it:
// a text not drawn before is drawn into the cache now instead of being
// measured apart first.
int32_t DrawnTextWidthPx(const std::string& cp932, const FontStyle& font);

// Draws a CP932 text with its top-left at (x, y) into dst, only inside clip
// (which is also cut to dst): glyphs in colour fg on a filled box of the
// text's size in colour box when has_box (else the glyphs blend over dst). Time and memory stay bounded for any size:
// sizes beyond the largest rendered one are drawn from that rendering,
// scaled up, and only the pixels inside clip are touched.
void DrawTextPx(TBitmap& dst, const TRect& clip, int32_t x, int32_t y, const std::string& cp932,
                const FontStyle& font, TColor fg, bool has_box, TColor box);

// The path of the face in use (for diagnostics and tests).
const std::string& FontPath();

}  // namespace plat
