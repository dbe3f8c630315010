// A tiny software rasteriser: an RGB picture of doubles and anti-aliased
// shapes blended onto it. Enough to draw every picture of the game.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace gen {

struct Rgb {
  double r = 0, g = 0, b = 0;
};
Rgb Hex(uint32_t rrggbb);
Rgb Mix(Rgb a, Rgb b, double t);
Rgb Scale(Rgb c, double k);

struct Pt {
  double x = 0, y = 0;
};

class Image {
 public:
  Image(int width, int height, Rgb fill);
  int Width() const { return w_; }
  int Height() const { return h_; }
  Rgb Get(int x, int y) const { return px_[Index(x, y)]; }
  void Set(int x, int y, Rgb c) { px_[Index(x, y)] = c; }
  bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < w_ && y < h_; }
  // Blends c over the pixel with opacity a (clamped); outside pixels are ignored.
  void Blend(int x, int y, Rgb c, double a);
  // Adds light: c times a, added to the pixel.
  void Add(int x, int y, Rgb c, double a);
  // 0xRRGGBB of a pixel, each channel rounded from [0, 1].
  uint32_t Packed(int x, int y) const;

 private:
  size_t Index(int x, int y) const { return static_cast<size_t>(y) * w_ + x; }
  int w_, h_;
  std::vector<Rgb> px_;
};

// A vertical gradient over rows y0..y1-1 through evenly spaced colours.
void VerticalGradient(Image& img, int y0, int y1, const std::vector<Rgb>& stops);
void FillRect(Image& img, double x0, double y0, double x1, double y1, Rgb c, double a = 1);
void FillEllipse(Image& img, double cx, double cy, double rx, double ry, Rgb c, double a = 1);
inline void FillDisc(Image& img, double cx, double cy, double r, Rgb c, double a = 1) {
  FillEllipse(img, cx, cy, r, r, c, a);
}
// Even-odd fill, 4 x 4 samples a pixel.
void FillPolygon(Image& img, const std::vector<Pt>& pts, Rgb c, double a = 1);
// A round-capped line of the given width.
void Stroke(Image& img, Pt p, Pt q, double width, Rgb c, double a = 1);
void StrokePath(Image& img, const std::vector<Pt>& pts, double width, Rgb c, double a = 1);
// Additive light falling off as (1 - d/r)^2 from the centre.
void Glow(Image& img, double cx, double cy, double r, Rgb c, double strength);
// Multiplies rows y0..y1-1 by a factor that eases from 1 at the edges to k in
// the middle over `feather` rows.
void DarkenBand(Image& img, int y0, int y1, int feather, double k);
// Smooth value noise in [0, 1] with the given cell size, and a few octaves of it.
double ValueNoise(double x, double y, double cell, uint32_t seed);
double Fbm(double x, double y, double cell, int octaves, uint32_t seed);

}  // namespace gen
