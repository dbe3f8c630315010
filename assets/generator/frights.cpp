// The two pictures of a wrong answer: a ghost's face, and a skull with dead
// hands bursting out of the ground.
#include "detmath.h"
#include "pictures.h"
#include "rng.h"

namespace gen {
namespace {

constexpr int kW = 400, kH = 300;

// Squaring t holds the inner colour longer: halfway out only a quarter of the outer colour is
// mixed in, and from `radius` onwards it is all outer.
void RadialBackdrop(Image& img, Pt centre, double radius, Rgb inner, Rgb outer) {
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      double dx = x - centre.x, dy = y - centre.y;
      double t = Clamp01(std::sqrt(dx * dx + dy * dy) / radius);
      img.Set(x, y, Mix(inner, outer, t * t));
    }
}

// Multiplies all three channels of a pixel by one random factor, so brightness varies but the hue
// does not, and black stays black. The callers run it last so that the grain covers the finished
// picture.
void Grain(Image& img, double amount, uint64_t seed) {
  Rng rng(seed);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) img.Set(x, y, Scale(img.Get(x, y), 1.0 + rng.Range(-amount, amount)));
}

// A hollow socket: black, with a soft rim of shadow round it.
void Socket(Image& img, double cx, double cy, double rx, double ry, Rgb rim) {
  // The widest and faintest ellipse goes first, so each smaller one covers its middle and leaves a
  // ring of shadow.
  FillEllipse(img, cx, cy, rx * 1.35, ry * 1.3, rim, 0.35);
  FillEllipse(img, cx, cy, rx * 1.12, ry * 1.1, rim, 0.5);
  FillEllipse(img, cx, cy, rx, ry, Hex(0x000000));
}

// Order matters: the skin is shaded before the features go on, so the sockets, red points and
// mouth keep their own colours.
void GhostFace(Image& img) {
  const Rgb pale = Hex(0xDDE8E2);
  Glow(img, 200, 160, 230, Hex(0x7FD8C8), 0.35);
  FillEllipse(img, 200, 168, 128, 168, pale);
  // Shade the face: darker towards its edge, mottled by noise.
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      // Here r is 0 at the centre of the face and 1 on its outline. The limit of 1.02 takes in the
      // softened edge pixels but leaves the backdrop alone.
      double dx = (x - 200) / 128.0, dy = (y - 168) / 168.0, r = std::sqrt(dx * dx + dy * dy);
      if (r > 1.02) continue;
      // Edge darkening starts at r = 0.55 and reaches 0.45 at the outline, so the factor there is
      // 0.55 before the noise is taken off.
      double shade = 1.0 - 0.45 * SmoothStep(0.55, 1.0, r) - 0.18 * Fbm(x, y, 40, 4, 7);
      img.Set(x, y, Scale(img.Get(x, y), shade));
    }
  const Rgb shadow = Hex(0x4A6A66);
  FillEllipse(img, 130, 205, 34, 46, shadow, 0.25);  // hollow cheeks
  FillEllipse(img, 270, 205, 34, 46, shadow, 0.25);
  Socket(img, 148, 128, 34, 44, shadow);
  Socket(img, 252, 128, 34, 44, shadow);
  FillDisc(img, 150, 136, 3.5, Hex(0xFF3020), 0.9);  // pinpoints deep in the sockets
  FillDisc(img, 250, 136, 3.5, Hex(0xFF3020), 0.9);
  Glow(img, 150, 136, 12, Hex(0xFF2010), 0.5);
  Glow(img, 250, 136, 12, Hex(0xFF2010), 0.5);
  FillPolygon(img, {{194, 176}, {200, 160}, {206, 176}, {200, 182}}, shadow, 0.7);  // nose
  // The scream: a long open mouth that runs off the picture.
  FillEllipse(img, 200, 262, 44, 70, shadow, 0.45);
  // The lower edge would lie at 264 + 62 = 326, below the last row, which cuts the mouth off at
  // the bottom.
  FillEllipse(img, 200, 264, 36, 62, Hex(0x000000));
}

// Draws a forearm, palm and five fingers from `base`. Angle 0 points straight up and positive
// angles lean right, because y grows downwards; all lengths scale with `size`.
void Hand(Image& img, Pt base, double angle, double size, uint64_t seed) {
  Rng rng(seed);
  const Rgb skin = Hex(0x7E8E58), dark = Hex(0x1A1A0A);
  Pt wrist{base.x + Sin(angle) * size * 1.6, base.y - Cos(angle) * size * 1.6};
  Pt palm{wrist.x + Sin(angle) * size * 0.45, wrist.y - Cos(angle) * size * 0.45};
  for (int pass = 0; pass < 2; ++pass) {  // dark outline first, then the flesh
    double grow = pass == 0 ? 3 : 0;
    Rgb c = pass == 0 ? dark : skin;
    Stroke(img, base, wrist, size * 0.55 + grow, c);
    FillEllipse(img, palm.x, palm.y, size * 0.42 + grow / 2, size * 0.42 + grow / 2, c);
    for (int f = 0; f < 5; ++f) {
      // Four fingers fan out from -0.51 to 0.45 radians around the hand's angle. The fifth, the
      // thumb, gets 0.77 + 0.5 = 1.27 and is shorter.
      double a = angle + (f - 1.6) * 0.32 + (f == 4 ? 0.5 : 0);
      double len = size * (f == 4 ? 0.55 : 0.8 + 0.1 * (f == 1 || f == 2));
      Pt knuckle{palm.x + Sin(a) * size * 0.3, palm.y - Cos(a) * size * 0.3};
      Pt mid{knuckle.x + Sin(a) * len * 0.55, knuckle.y - Cos(a) * len * 0.55};
      // The first two fingers bend further left and the others further right, so the tips spread
      // apart.
      double curl = a + (f < 2 ? -0.5 : 0.5) * rng.Range(0.6, 1.0);
      Pt tip{mid.x + Sin(curl) * len * 0.5, mid.y - Cos(curl) * len * 0.5};
      Stroke(img, knuckle, mid, size * 0.17 + grow, c);
      Stroke(img, mid, tip, size * 0.14 + grow, c);
      if (pass == 1) FillDisc(img, tip.x, tip.y, size * 0.05, Hex(0x2A2010));  // broken nails
    }
  }
  Stroke(img, {base.x - size * 0.12, base.y}, {wrist.x - size * 0.1, wrist.y}, size * 0.1, Hex(0xA8B878), 0.4);
}

void Skull(Image& img) {
  const Rgb bone = Hex(0xE8DCBC), shade = Hex(0x6A5040);
  Glow(img, 200, 105, 120, Hex(0xFF6040), 0.4);
  FillEllipse(img, 200, 96, 64, 60, bone);
  FillPolygon(img, {{150, 110}, {250, 110}, {238, 160}, {214, 172}, {186, 172}, {162, 160}}, bone);
  // Shades the bone by its distance from a bright spot at (214, 70). Despite its name, `lit` is
  // the amount of shade: 0 leaves the bone as it is, 1 mixes in 60 percent. This has to precede
  // the sockets and teeth, which are not meant to be shaded.
  for (int y = 30; y < 180; ++y)
    for (int x = 130; x < 270; ++x) {
      double dx = (x - 214) / 90.0, dy = (y - 70) / 110.0;
      double lit = Clamp01(std::sqrt(dx * dx + dy * dy));
      Rgb p = img.Get(x, y);
      // Picks out bone by its colour: the red backdrop and its glow have high red too, but far
      // less green than 0.7.
      if (p.r > 0.75 && p.g > 0.7) img.Set(x, y, Mix(p, Mix(p, shade, 0.6), lit));
    }
  Socket(img, 176, 108, 18, 20, shade);
  Socket(img, 224, 108, 18, 20, shade);
  FillPolygon(img, {{200, 124}, {191, 142}, {200, 139}, {209, 142}}, Hex(0x000000));
  FillRect(img, 172, 150, 228, 160, Hex(0x100404));
  // Teeth are 5.5 wide at a pitch of 7, so the dark bar shows through as gaps of 1.5. The last
  // ends at 227.5, just inside the bar.
  for (int t = 0; t < 8; ++t) FillRect(img, 173 + t * 7, 149, 178.5 + t * 7, 158 - (t % 2) * 2, bone);
  Stroke(img, {216, 40}, {206, 62}, 1.4, shade);  // a crack in the cranium
  Stroke(img, {206, 62}, {212, 76}, 1.2, shade);
}

}  // namespace

Image GhostFright() {
  Image img(kW, kH, Hex(0));
  RadialBackdrop(img, {200, 150}, 260, Hex(0x12403C), Hex(0x020608));
  GhostFace(img);
  Grain(img, 0.06, 5);
  return img;
}

Image HandsFright() {
  Image img(kW, kH, Hex(0));
  RadialBackdrop(img, {200, 120}, 280, Hex(0xE0201A), Hex(0x300000));
  // One generator serves the rays, the ridge and the clods in turn, so an extra draw in one
  // changes those after it.
  Rng rng(61);
  for (int i = 0; i < 24; ++i) {  // rays of light bursting from the skull
    double a = i * 2 * kPi / 24 + rng.Range(-0.05, 0.05);
    // A length of 420 passes every corner of the picture, the farthest being about 276 away, so no
    // ray's end is visible.
    FillPolygon(img, {{200, 110}, {200 + 420 * Sin(a - 0.04), 110 - 420 * Cos(a - 0.04)},
                      {200 + 420 * Sin(a + 0.04), 110 - 420 * Cos(a + 0.04)}}, Hex(0xFF6040), 0.12);
  }
  Skull(img);
  // The outline begins and ends just outside the picture, so its softened side and bottom edges
  // stay out of sight.
  std::vector<Pt> earth{{-1, 301}, {-1, 246}};
  for (int x = 0; x <= 400; x += 8) earth.push_back({double(x), 240 + 8 * Sin(x * 0.05) + rng.Range(-3, 3)});
  earth.push_back({401, 301});
  // The hands start at y 262 to 270, below the ridge's lowest possible point of 251, so the earth
  // painted afterwards hides where the arms begin.
  Hand(img, {58, 262}, -0.35, 44, 1);
  Hand(img, {122, 270}, 0.12, 52, 2);
  Hand(img, {290, 268}, -0.1, 54, 3);
  Hand(img, {350, 262}, 0.4, 44, 4);
  FillPolygon(img, earth, Hex(0x120404));
  for (int i = 0; i < 30; ++i)  // clods thrown up by the hands
    FillDisc(img, rng.Range(20, 380), rng.Range(200, 250), rng.Range(1, 3.5), Hex(0x1A0806));
  Grain(img, 0.05, 9);
  return img;
}

}  // namespace gen
