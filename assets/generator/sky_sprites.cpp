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
  // Four wings, swept back, translucent with veins.
  struct W { Pt tip; Pt back; double a; };
  const W wings[] = {{{30, 14}, {44, 40}, 0.55}, {{20, 44}, {42, 56}, 0.5},
                     {{56, 10}, {60, 40}, 0.35}, {{28, 76}, {48, 64}, 0.4}};
  for (const W& w : wings) {
    FillPolygon(img, {{60, 58}, w.back, w.tip, {(w.tip.x + 60) / 2 - 6, (w.tip.y + 58) / 2 + 6}}, wing, w.a);
    Stroke(img, {60, 58}, w.tip, 1, Hex(0xFFFFFF), 0.7);
  }
  // Flying right: body tilted forward, arms reaching ahead.
  FillPolygon(img, {{58, 58}, {72, 54}, {80, 80}, {66, 92}, {52, 84}}, dress);
  FillPolygon(img, {{52, 84}, {66, 92}, {60, 100}, {44, 94}}, Hex(0xD8D4F0));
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
