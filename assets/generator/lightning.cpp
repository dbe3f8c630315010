/*
 * Builds a bolt as a jagged line of points and paints it in layers of light. DrawBolt makes the
 * main path with Jagged, paints it with Channel, then grows forks from points on that path at half
 * the width. A single seeded generator feeds every step in order, so adding or moving a draw
 * reshapes all that follows.
 */
#include "lightning.h"

#include <vector>

#include "detmath.h"
#include "rng.h"

namespace gen {
namespace {

// Midpoint displacement: each pass halves the segments and kicks the middles sideways.
std::vector<Pt> Jagged(Pt a, Pt b, double roughness, Rng& rng) {
  std::vector<Pt> pts{a, b};
  double kick = roughness;
  // Five passes turn 2 points into 3, 5, 9, 17 and 33. The kick shrinks each time, from 60 to 33
  // to about 18, so large bends come first and fine ones last.
  for (int pass = 0; pass < 5; ++pass) {
    std::vector<Pt> next{pts[0]};
    for (size_t i = 1; i < pts.size(); ++i) {
      Pt m{(pts[i - 1].x + pts[i].x) / 2 + rng.Range(-kick, kick), (pts[i - 1].y + pts[i].y) / 2};
      next.push_back(m);
      next.push_back(pts[i]);
    }
    pts.swap(next);
    kick *= 0.55;
  }
  return pts;
}

void Channel(Image& img, const std::vector<Pt>& pts, double width) {
  // Each faint glow is added to the last, so closely spaced points build up a halo before the core
  // is stroked over it.
  for (const Pt& p : pts) Glow(img, p.x, p.y, width * 9, Hex(0x8A6CFF), 0.05);
  StrokePath(img, pts, width * 2.6, Hex(0xB9A8FF), 0.45);
  StrokePath(img, pts, width, Hex(0xFFFFFF));
}

}  // namespace

void DrawBolt(Image& img, double x, double top, double bottom, double width, uint64_t seed) {
  Rng rng(seed);
  std::vector<Pt> main = Jagged({x, top}, {x + rng.Range(-40, 40), bottom}, 60, rng);
  Channel(img, main, width);
  int forks = 2 + rng.Below(3);
  for (int f = 0; f < forks; ++f) {
    // Starting at index 4 of the 33 points keeps forks off the very top, and the range stops well
    // short of the lower end.
    const Pt& from = main[4 + rng.Below(static_cast<int>(main.size()) / 2)];
    double len = rng.Range(30, 70), side = rng.Unit() < 0.5 ? -1 : 1;
    Pt to{from.x + side * len * rng.Range(0.5, 1.0), from.y + len};
    std::vector<Pt> fork = Jagged(from, to, 18, rng);
    Channel(img, fork, width * 0.5);
  }
  Glow(img, x, top, 90, Hex(0x6048C8), 0.35);
}

}  // namespace gen
