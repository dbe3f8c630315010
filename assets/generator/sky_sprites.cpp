// The moon and the winged sprite: both cross the sky, on the sky's colour.
#include "detmath.h"
#include "pictures.h"
#include "rng.h"
#include "scenery.h"

namespace gen {

Image Moon() {
  Image img(55, 69, NightSky());
  const double cx = 27.5, cy = 27.5, r = 22;
  Glow(img, cx, cy, r + 5, Hex(0x706890), 0.55);  // the halo fades out inside the picture
  FillDisc(img, cx, cy, r, Hex(0xF4F0DA));
  for (int y = 0; y < 55; ++y)  // mottled seas and a soft terminator
    for (int x = 0; x < 55; ++x) {
      double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
      if (dx * dx + dy * dy > r * r) continue;
      double k = 1.0 - 0.22 * SmoothStep(0.45, 0.75, Fbm(x, y, 14, 3, 3)) - 0.12 * Clamp01((dx + dy) / (2 * r));
      img.Set(x, y, Scale(img.Get(x, y), k));
    }
  const double craters[][3] = {{20, 21, 4.5}, {34, 33, 3.5}, {30, 16, 2.4}, {18, 36, 2.8}, {38, 22, 1.8}};
  for (const auto& c : craters) {
    FillDisc(img, c[0] + 0.6, c[1] + 0.6, c[2], Hex(0xFFFFF4), 0.45);  // lit rim
    FillDisc(img, c[0], c[1], c[2], Hex(0xB8B29E), 0.8);
  }
  return img;
}

Image WingedSprite() {
  Image img(128, 128, NightSky());
  const Rgb wing = Hex(0xBFE6FF), glow = Hex(0x7AB0FF), skin = Hex(0xFFD8C0), dress = Hex(0xF4F0FF);
  Glow(img, 64, 64, 58, glow, 0.45);
  // Four wings, swept back from the shoulders, translucent with a bright rim.
  const Pt shoulder{62, 58};
  struct W { double angle, length, width; };
  const W wings[] = {{-2.2, 30, 11}, {-2.7, 26, 9}, {2.6, 22, 8}, {2.2, 18, 7}};
  for (const W& w : wings) {
    Pt c{shoulder.x + Cos(w.angle) * w.length * 0.9, shoulder.y + Sin(w.angle) * w.length * 0.9};
    std::vector<Pt> outline = EllipsePath(c, w.length, w.width, w.angle);
    FillPolygon(img, outline, wing, 0.55);
    outline.push_back(outline.front());
    StrokePath(img, outline, 0.8, Hex(0xFFFFFF), 0.8);
    Stroke(img, shoulder, {c.x + Cos(w.angle) * w.length * 0.7, c.y + Sin(w.angle) * w.length * 0.7}, 0.7,
           Hex(0xFFFFFF), 0.6);
  }
  // Flying right: body tilted forward, dress trailing, arms reaching ahead.
  FillPolygon(img, {{64, 54}, {76, 56}, {80, 72}, {72, 86}, {58, 98}, {42, 104}, {50, 90}, {56, 72}}, dress);
  StrokePath(img, {{42, 104}, {58, 98}, {72, 86}}, 1.2, Hex(0xC8C4E8));
  Stroke(img, {44, 100}, {36, 104}, 2, skin);  // a bare foot
  Stroke(img, {70, 60}, {88, 56}, 3, skin);
  Stroke(img, {88, 56}, {96, 50}, 2.5, skin);
  FillDisc(img, 74, 46, 8, skin);
  FillEllipse(img, 70, 42, 9, 6, Hex(0xFFE080));  // golden hair
  Stroke(img, {64, 42}, {52, 48}, 3, Hex(0xFFE080));
  FillDisc(img, 78, 46, 1.2, Hex(0x304080));
  Stroke(img, {66, 32}, {82, 31}, 1.6, Hex(0xFFF0A0));  // halo
  FillEllipse(img, 74, 31.5, 9, 2.6, Hex(0xFFF0A0), 0.5);
  Rng rng(8);
  for (int i = 0; i < 18; ++i) {  // a trail of sparkles behind it
    double x = rng.Range(12, 56), y = rng.Range(70, 112);
    Glow(img, x, y, rng.Range(2, 5), Hex(0xFFFFFF), 0.9);
  }
  Stroke(img, {96, 50}, {112, 42}, 1.2, Hex(0xE0C060));  // a wand
  Glow(img, 113, 41, 7, Hex(0xFFF8C0), 1.2);
  return img;
}

}  // namespace gen
