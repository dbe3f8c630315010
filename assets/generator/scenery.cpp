/*
 * Paints the night scene in layers onto one shared Image, back to front, with every colour and
 * light level taken from a Mood. The layers don't know about each other: DrawSky overwrites
 * pixels, so it goes first, then the stars, the far hills, and last the hill with its trees, house
 * and graves. Coordinates are fixed picture pixels with y growing downwards, so a smaller y is
 * higher up. Whatever looks random comes from seeded generators, so two moods give the same shapes
 * in a different light.
 */
#include "scenery.h"

#include <vector>

#include "detmath.h"
#include "rng.h"

namespace gen {
namespace {

constexpr int kSkyFlatRows = 110;
constexpr int kHorizon = 178;  // where the hills meet the flat ground

// The three waves add up to at most 19 rows either way, so the ridge stays between rows 131 and
// 169, above kHorizon.
double FarHillTop(double x) {
  return 150 + 10 * Sin(x * 0.021 + 0.7) + 6 * Sin(x * 0.057 + 2.1) + 3 * Sin(x * 0.13);
}

// The house's hill: a broad swell on the right of the picture.
double NearHillTop(double x) {
  // A parabola centred on x = 292 that reaches zero 120 pixels to each side, at 172 and 412. At x
  // = 232, d is -0.5 and swell 0.75, which lifts the ground 22.5 rows to 155.5 before the ripple.
  double d = (x - 292) / 120.0;
  double swell = 1.0 - d * d;
  // Without the clamp the parabola would go negative outside the swell and pull the ground below
  // the horizon.
  return kHorizon - (swell > 0 ? 30 * swell : 0) + 1.5 * Sin(x * 0.2);
}

// Draws one limb, then calls itself from the limb's tip until depth reaches 0. The angle is in
// radians from straight up, positive to the right. All limbs draw from the same rng, so one extra
// or reordered draw reshapes everything that grows after it.
void Branch(Image& img, Pt p, double angle, double length, double width, int depth, Rng& rng,
            Rgb c) {
  Pt q{p.x + length * Sin(angle), p.y - length * Cos(angle)};
  // A slight bend in the middle keeps the branches from looking ruled.
  Pt mid{(p.x + q.x) / 2 + rng.Range(-2, 2), (p.y + q.y) / 2 + rng.Range(-2, 2)};
  Stroke(img, p, mid, width, c);
  Stroke(img, mid, q, width * 0.85, c);
  if (depth == 0) return;
  int children = 2 + rng.Below(2);
  for (int i = 0; i < children; ++i) {
    // Children alternate left, right, left, so a fork opens to both sides; a third child shares
    // the left with the first.
    double spread = rng.Range(0.35, 0.75) * (i % 2 == 0 ? -1 : 1);
    // Each level keeps 0.62 of the width: a trunk of 6 ends in twigs of about 0.55 after five
    // levels.
    Branch(img, q, angle + spread, length * rng.Range(0.6, 0.78), width * 0.62, depth - 1, rng, c);
  }
}

// The height sets the scale rather than the exact top: the trunk takes 0.42 of it, 63 pixels for
// 150, and the branches add their own random lengths.
void Tree(Image& img, double x, double base, double height, uint64_t seed, Rgb c) {
  Rng rng(seed);
  Stroke(img, {x - 3, base + 4}, {x, base}, 7, c);  // roots into the ground
  Branch(img, {x, base}, rng.Range(-0.12, 0.12), height * 0.42, 6, 5, rng, c);
}

// The tilt is how many pixels the top is shifted sideways, not an angle.
void Grave(Image& img, double x, double base, double w, double h, double tilt, bool cross, Rgb c) {
  if (cross) {
    Stroke(img, {x, base}, {x + tilt, base - h}, w * 0.3, c);
    // The bar crosses at about 0.7 of the height, so it takes 0.7 of the tilt to stay centred on
    // the leaning post.
    Stroke(img, {x - w * 0.45 + tilt * 0.7, base - h * 0.68}, {x + w * 0.45 + tilt * 0.7, base - h * 0.72},
           w * 0.28, c);
    return;
  }
  // The slab stops w / 2 short of the top and the disc rounds it off. With w = 9 and h = 15 the
  // slab is 10.5 high and the disc ends exactly at 15.
  FillPolygon(img, {{x - w / 2, base}, {x - w / 2 + tilt, base - h + w / 2},
                    {x + w / 2 + tilt, base - h + w / 2}, {x + w / 2, base}}, c);
  FillDisc(img, x + tilt, base - h + w / 2, w / 2, c);
}

void Window(Image& img, const Mood& m, double x, double y, double w, double h, double light) {
  FillRect(img, x, y, x + w, y + h, Scale(m.window, light));
  // Panes: a dark cross.
  FillRect(img, x + w / 2 - 0.6, y, x + w / 2 + 0.6, y + h, m.silhouette, 0.9);
  FillRect(img, x, y + h / 2 - 0.6, x + w, y + h / 2 + 0.6, m.silhouette, 0.9);
  // The glow comes last because it adds light to what is already there, the cross included. Its
  // radius is three times the longer side, 39 for a 10 x 13 window.
  Glow(img, x + w / 2, y + h / 2, 3 * (w > h ? w : h), m.window, m.window_glow * light * 0.35);
}

// The walls end a few rows below the hill's top line, so no sky shows under them. A ruined house
// changes only its roofs and chimney; the windows and door are drawn either way, after the walls
// they lie on.
void House(Image& img, const Mood& m) {
  const Rgb c = m.silhouette;
  // Tower on the left, leaning outwards.
  FillPolygon(img, {{230, 162}, {233, 84}, {256, 82}, {258, 162}}, c);
  if (!m.ruined) {
    FillPolygon(img, {{227, 86}, {246, 63}, {261, 84}}, c);
    Stroke(img, {246, 64}, {247, 56}, 1.2, c);
  } else {
    FillPolygon(img, {{229, 86}, {236, 76}, {240, 81}, {247, 72}, {252, 80}, {259, 84}}, c);
  }
  // Main body, skewed a little to the right.
  FillPolygon(img, {{252, 164}, {254, 98}, {336, 95}, {340, 164}}, c);
  if (!m.ruined) {
    FillPolygon(img, {{244, 101}, {292, 64}, {346, 97}}, c);
    FillRect(img, 318, 70, 326, 90, c);  // chimney
  } else {
    FillPolygon(img, {{246, 101}, {262, 90}, {270, 95}, {284, 80}, {292, 92}, {304, 86},
                      {318, 97}, {346, 97}}, c);
    FillRect(img, 318, 78, 325, 96, c);
  }
  // A lower wing on the right with a sagging roof.
  FillPolygon(img, {{334, 166}, {335, 122}, {368, 126}, {370, 166}}, c);
  FillPolygon(img, {{330, 124}, {352, 108}, {374, 128}}, c);
  Window(img, m, 238, 98, 7, 10, 0.85);
  Window(img, m, 266, 108, 10, 13, 1.0);
  Window(img, m, 310, 107, 10, 13, 0.75);
  Window(img, m, 345, 136, 8, 9, 0.45);
  FillRect(img, 287, 113, 298, 126, Mix(c, m.window, 0.08));  // a dark window
  // The door, ajar: a thin slit of light.
  FillPolygon(img, {{286, 164}, {286, 144}, {292, 139}, {298, 144}, {298, 164}}, Mix(c, Hex(0), 0.5));
  FillRect(img, 292, 146, 293.2, 164, m.window, 0.55);
}

}  // namespace

Rgb NightSky() { return Hex(0x0C0A26); }
Rgb NightGround() { return Hex(0x12180F); }

// The glow, stars and ruined fields keep their defaults from Mood.
Mood NightMood() {
  Mood m;
  m.sky_top = NightSky();
  m.sky_horizon = Hex(0x3A2258);
  m.far_hills = Hex(0x1A1434);
  m.near_hill = Hex(0x10150E);
  m.ground = NightGround();
  m.silhouette = Hex(0x07070C);
  m.window = Hex(0xFFC65A);
  return m;
}

void DrawSky(Image& img, const Mood& m) {
  // Two equal stops give a flat colour, which the sprites' boxes need to blend in.
  VerticalGradient(img, 0, kSkyFlatRows, {m.sky_top, m.sky_top});
  for (int y = kSkyFlatRows; y < img.Height(); ++y) {
    double t = SmoothStep(kSkyFlatRows, kHorizon, y);
    for (int x = 0; x < img.Width(); ++x) img.Set(x, y, Mix(m.sky_top, m.sky_horizon, t));
  }
}

// Each star takes four draws whatever the mood, so a seed keeps its stars in place when only their
// opacity changes.
void DrawStars(Image& img, const Mood& m, uint32_t seed) {
  Rng rng(seed);
  for (int i = 0; i < 70; ++i) {
    double x = rng.Range(0, img.Width()), y = rng.Range(0, 150);
    // Stars fade towards the horizon: full strength down to row 90, 0.65 of it at row 120 and 0.3
    // at row 150.
    double bright = rng.Range(0.25, 0.8) * m.stars * (1.0 - SmoothStep(90, 150, y) * 0.7);
    Rgb c = Mix(Hex(0xC8D0FF), Hex(0xFFF4D8), rng.Unit());
    img.Blend(static_cast<int>(x), static_cast<int>(y), c, bright);
    if (i % 9 == 0 && y > 64) {  // a few brighter ones, away from the banner rows
      img.Blend(static_cast<int>(x) + 1, static_cast<int>(y), c, bright * 0.35);
      img.Blend(static_cast<int>(x) - 1, static_cast<int>(y), c, bright * 0.35);
      img.Blend(static_cast<int>(x), static_cast<int>(y) + 1, c, bright * 0.35);
      img.Blend(static_cast<int>(x), static_cast<int>(y) - 1, c, bright * 0.35);
    }
  }
}

void DrawFarHills(Image& img, const Mood& m) {
  // The outline starts and ends outside the picture and closes along row 182, which the ground
  // drawn later hides.
  std::vector<Pt> hill{{-1, kHorizon + 4.0}};
  for (int x = -1; x <= img.Width() + 1; x += 4) hill.push_back({double(x), FarHillTop(x)});
  hill.push_back({img.Width() + 1.0, kHorizon + 4.0});
  FillPolygon(img, hill, m.far_hills);
}

// The order matters: the trees come before the hill, which buries the foot of the right-hand one,
// and the ground comes after everything to cut off what reaches below row 180.
void DrawHillAndHouse(Image& img, const Mood& m) {
  Tree(img, 62, 178, 150, 11, m.silhouette);
  Tree(img, 148, 176, 96, 23, m.silhouette);
  Tree(img, 384, 170, 110, 37, m.silhouette);
  std::vector<Pt> hill{{150, kHorizon + 4.0}};
  for (int x = 150; x <= img.Width() + 1; x += 3) hill.push_back({double(x), NearHillTop(x)});
  hill.push_back({img.Width() + 1.0, kHorizon + 4.0});
  FillPolygon(img, hill, m.near_hill);
  House(img, m);
  // An iron fence down the slope, and the graves in front of it.
  for (int i = 0; i < 12; ++i) {
    // Posts start 2 rows below the hill line to leave no gap, and their tops vary between 9, 8 and
    // 7 rows above it.
    double x = 196 + i * 6.0, top = NearHillTop(x) - 9 + (i % 3);
    Stroke(img, {x, NearHillTop(x) + 2}, {x + 0.3 * (i % 2), top}, 1.1, m.silhouette);
  }
  Stroke(img, {195, NearHillTop(195) - 5}, {263, NearHillTop(263) - 6}, 1.0, m.silhouette);
  Grave(img, 176, 180, 9, 15, -1.5, false, m.silhouette);
  Grave(img, 200, 179, 8, 16, 1.0, true, m.silhouette);
  Grave(img, 222, 177, 10, 13, 2.0, false, m.silhouette);
  Grave(img, 355, 172, 8, 14, -2.0, true, m.silhouette);
  Grave(img, 110, 181, 8, 11, 1.5, false, m.silhouette);
  // Covers the hills' flat undersides and the tree roots. The blend below then leads into it, from
  // 1/6 ground at row 176 to 4/6 at row 179.
  FillRect(img, 0, kHorizon + 2, img.Width(), img.Height(), m.ground);
  // The hills meet the flat ground softly.
  for (int x = 0; x < img.Width(); ++x)
    for (int y = kHorizon - 2; y < kHorizon + 3; ++y) img.Blend(x, y, m.ground, (y - kHorizon + 3) / 6.0);
}

}  // namespace gen
