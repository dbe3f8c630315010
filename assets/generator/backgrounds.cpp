// The scene's background and the pictures that briefly replace it.
#include "detmath.h"
#include "lightning.h"
#include "pictures.h"
#include "scenery.h"

namespace gen {
namespace {

constexpr int kW = 400, kH = 300;

// Keeps the question row (aqua text at y 128 to 157) readable.
void CalmQuestionRow(Image& img) { DarkenBand(img, 126, 160, 10, 0.72); }

Image Scene(const Mood& m, uint32_t star_seed) {
  Image img(kW, kH, m.sky_top);
  DrawSky(img, m);
  DrawStars(img, m, star_seed);
  DrawFarHills(img, m);
  DrawHillAndHouse(img, m);
  return img;
}

// Light from the whole sky: everything in the picture takes a tint of it.
void Wash(Image& img, Rgb c, double strength, int y0, int y1) {
  for (int y = y0; y < y1; ++y) {
    double k = strength * (1.0 - SmoothStep(y0, y1, y));
    for (int x = 0; x < kW; ++x) img.Add(x, y, c, k);
  }
}

}  // namespace

Image NormalScene() {
  Image img = Scene(NightMood(), 1234);
  CalmQuestionRow(img);
  return img;
}

Image StartFlash() {
  Mood m = NightMood();
  m.sky_top = Hex(0x2A0610);
  m.sky_horizon = Hex(0xE0521A);
  m.far_hills = Hex(0x5A1414);
  m.near_hill = Hex(0x1A0606);
  m.ground = Hex(0x1E0806);
  m.silhouette = Hex(0x0A0204);
  m.window = Hex(0xFFE070);
  m.window_glow = 1.2;
  m.stars = 0.3;
  Image img(kW, kH, m.sky_top);
  DrawSky(img, m);
  DrawStars(img, m, 77);
  Glow(img, 292, 170, 260, Hex(0xFF7A20), 0.55);  // the house burns with light from behind
  Glow(img, 292, 120, 120, Hex(0xFFC040), 0.35);
  DrawFarHills(img, m);
  DrawHillAndHouse(img, m);
  Wash(img, Hex(0xFF3010), 0.10, 0, kH);
  CalmQuestionRow(img);
  return img;
}

Image Lightning(int strength) {
  Mood m = NightMood();
  double s = strength / 3.0;
  m.sky_top = Mix(Hex(0x14103A), Hex(0x6A58C8), s * s);
  m.sky_horizon = Mix(Hex(0x4A3278), Hex(0xD8C8FF), s * s);
  m.far_hills = Mix(Hex(0x221A44), Hex(0x4A3C86), s);
  m.near_hill = Mix(Hex(0x12180F), Hex(0x262A3A), s);
  m.ground = Mix(NightGround(), Hex(0x2A2E40), s);
  m.stars = 1.0 - s;
  Image img(kW, kH, m.sky_top);
  DrawSky(img, m);
  DrawStars(img, m, 1234);
  const double xs[] = {118, 40, 206, 356, 300, 160, 250};
  int bolts = strength == 1 ? 1 : (strength == 2 ? 2 : 7);
  for (int i = 0; i < bolts; ++i)
    DrawBolt(img, xs[i], i < 2 ? -5 : 20.0 * (i % 3), 150 + 12 * (i % 2), i < 2 ? 2.6 : 1.8, 900 + i);
  DrawFarHills(img, m);
  DrawHillAndHouse(img, m);
  if (strength == 3) Wash(img, Hex(0xF0E8FF), 0.35, 0, kH);
  Wash(img, Hex(0x8070FF), 0.08 * strength, 0, 200);
  CalmQuestionRow(img);
  return img;
}

Image EndScene() {
  Mood m = NightMood();
  m.sky_top = Hex(0x1E1A44);
  m.sky_horizon = Hex(0xF09A5A);
  m.far_hills = Hex(0x4A2A48);
  m.near_hill = Hex(0x1A1420);
  m.ground = Hex(0x16121A);
  m.silhouette = Hex(0x0C0810);
  m.window = Hex(0x604030);
  m.window_glow = 0.1;
  m.stars = 0.35;
  m.ruined = true;
  Image img(kW, kH, m.sky_top);
  DrawSky(img, m);
  // Dawn: a band of rose over the horizon and the sun's rim behind the hills.
  for (int y = 40; y < 178; ++y) {
    double t = SmoothStep(40, 178, y);
    for (int x = 0; x < kW; ++x) img.Blend(x, y, Hex(0xC85A7A), 0.45 * t * (1 - t) * 4 * 0.5);
  }
  DrawStars(img, m, 4321);
  Glow(img, 120, 168, 150, Hex(0xFFB060), 0.45);
  FillDisc(img, 120, 166, 16, Hex(0xFFD890));
  DrawFarHills(img, m);
  DrawHillAndHouse(img, m);
  DarkenBand(img, 69, 190, 14, 0.45);  // the results are read here
  return img;
}

}  // namespace gen
