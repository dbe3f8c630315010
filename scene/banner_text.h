// The banner's text, drawn once per caption, size and colour and then copied:
// the text takes the next colour of its cycle every tick, but a box that may
// fill half the scene costs a blend per pixel to draw and a plain copy to
// show again. DrawBanner calls Draw for each part of the text box it needs.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/picture.h"
#include "platform/types.h"

namespace scene {

class BannerText {
 public:
  // More than the colours of the longest cycle; its dark steps, text in
  // the box's colour, are a fill and kept nowhere.
  static constexpr size_t kEntries = 8;

  // What canvas.TextOut(x, y, text, part) gives, for a part inside box, the
  // text's box (x, y and its size) cut to the picture: drawn with the
  // canvas's font and brush on the first call for them, copied afterwards.
  // Costs a copy of the box per entry in use.
  void Draw(plat::TCanvas& canvas, int32_t x, int32_t y, const std::string& text, const plat::TRect& box,
            const plat::TRect& part);

 private:
  struct Entry {
    std::string text;
    int32_t x = 0, y = 0;
    plat::TRect box;
    plat::TCanvas::TFont font;
    plat::TColor brush = 0;
    uint64_t used = 0;  // 0: never drawn
    plat::TBitmap picture;  // the box
  };
  Entry& Find(const plat::TCanvas& canvas, int32_t x, int32_t y, const std::string& text, const plat::TRect& box);

  std::array<Entry, kEntries> entries_;
  uint64_t clock_ = 0;
};

}  // namespace scene
