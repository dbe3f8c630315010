// The makers' credits (red lettering on black) and the program's icon.
#include "detmath.h"
#include "pictures.h"
#include "pixel_font.h"

namespace gen {
namespace {

void Centred(Image& img, int y, int scale, const std::string& text, Rgb c) {
  DrawText(img, (img.Width() - TextWidth(text, scale)) / 2, y, scale, text, c);
}

// Blood runs down from the feet of the title's letters: (letter, column) pairs
// of a font pixel on the bottom row, at scale 4.
void Drips(Image& img, int left, int foot, Rgb c) {
  const int at[][3] = {{0, 0, 9}, {1, 2, 14}, {3, 1, 6}, {4, 4, 11}, {6, 3, 16}, {7, 0, 8}, {9, 4, 12}};
  for (const auto& a : at) {
    double x = left + a[0] * 24 + a[1] * 4 + 2;
    Stroke(img, {x, double(foot)}, {x, foot + double(a[2])}, 2.2, c);
    FillDisc(img, x, foot + a[2] + 1.0, 2.0, c);
  }
}

}  // namespace

Image Credits() {
  Image img(300, 150, Hex(0x000000));
  const Rgb red = Hex(0xE01010), dark_red = Hex(0x901010);
  Centred(img, 16, 4, "HOLLOWMERE", red);
  Drips(img, (300 - TextWidth("HOLLOWMERE", 4)) / 2, 16 + 7 * 4 - 1, red);
  Centred(img, 68, 2, "by the Hollowmere team", red);
  Centred(img, 98, 1, "programming / pictures / sounds:", dark_red);
  Centred(img, 112, 2, "the Hollowmere team", red);
  return img;
}

Image Icon() {
  Image img(32, 32, Hex(0x10103A));
  FillDisc(img, 24, 8, 5, Hex(0xF0E8B0));
  FillRect(img, 0, 26, 32, 32, Hex(0x183010));
  const Rgb house = Hex(0x000000);
  FillRect(img, 6, 14, 24, 27, house);
  FillPolygon(img, {{3, 15}, {15, 5}, {27, 15}}, house);
  FillRect(img, 19, 6, 22, 12, house);
  FillRect(img, 9, 17, 12, 20, Hex(0xFFC030));
  FillRect(img, 17, 17, 20, 20, Hex(0xFFC030));
  FillRect(img, 13, 21, 16, 27, Hex(0x802010));
  return img;
}

}  // namespace gen
