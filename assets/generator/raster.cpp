/*
 * Paints shapes into an image of floating-point colours. Each shape works out how much of a pixel
 * it covers, scales its opacity by that and hands the pixel to Blend, which drops anything outside
 * the image; Glow goes through Add instead. Pixel x spans x to x + 1, so distances are measured
 * from x + 0.5. Channels may rise above 1 while light piles up, and are only cut back when Packed
 * turns them into bytes.
 */
#include "raster.h"

#include "detmath.h"
#include "rng.h"

namespace gen {

Rgb Hex(uint32_t v) {
  return {((v >> 16) & 255) / 255.0, ((v >> 8) & 255) / 255.0, (v & 255) / 255.0};
}
Rgb Mix(Rgb a, Rgb b, double t) { return {Lerp(a.r, b.r, t), Lerp(a.g, b.g, t), Lerp(a.b, b.b, t)}; }
Rgb Scale(Rgb c, double k) { return {c.r * k, c.g * k, c.b * k}; }

Image::Image(int width, int height, Rgb fill)
    : w_(width), h_(height), px_(static_cast<size_t>(width) * height, fill) {}

void Image::Blend(int x, int y, Rgb c, double a) {
  if (!Inside(x, y) || a <= 0) return;
  px_[Index(x, y)] = Mix(px_[Index(x, y)], c, Clamp01(a));
}

// Adds light without a ceiling, so overlapping glows keep their full sum for later steps such as
// Scale.
void Image::Add(int x, int y, Rgb c, double a) {
  if (!Inside(x, y) || a <= 0) return;
  Rgb& p = px_[Index(x, y)];
  p = {p.r + c.r * a, p.g + c.g * a, p.b + c.b * a};
}

uint32_t Image::Packed(int x, int y) const {
  Rgb c = Get(x, y);
  // Clamps first, then rounds to nearest: 0.5 becomes 128 and 1.3 becomes 255.
  auto ch = [](double v) { return static_cast<uint32_t>(Clamp01(v) * 255.0 + 0.5); };
  return ch(c.r) << 16 | ch(c.g) << 8 | ch(c.b);
}

// Spreads the stops evenly over rows y0 to y1 - 1; at least two stops are needed.
void VerticalGradient(Image& img, int y0, int y1, const std::vector<Rgb>& stops) {
  for (int y = y0; y < y1; ++y) {
    double t = (y1 - 1 > y0) ? static_cast<double>(y - y0) / (y1 - 1 - y0) : 0.0;
    double pos = t * (stops.size() - 1);
    size_t i = static_cast<size_t>(pos);
    // The last row lands exactly on the last stop. Stepping back one keeps i + 1 in range, and the
    // fraction of 1 still yields that stop.
    if (i >= stops.size() - 1) i = stops.size() - 2;
    Rgb c = Mix(stops[i], stops[i + 1], pos - i);
    for (int x = 0; x < img.Width(); ++x) img.Set(x, y, c);
  }
}

// Coverage is the overlap of pixel and rectangle on each axis: from x 10.6 to 11.4, pixels 10 and
// 11 each get 0.4.
void FillRect(Image& img, double x0, double y0, double x1, double y1, Rgb c, double a) {
  for (int y = static_cast<int>(Floor(y0)); y < y1; ++y) {
    double cy = Clamp01(Clamp(y + 1.0, y0, y1) - Clamp(static_cast<double>(y), y0, y1));
    for (int x = static_cast<int>(Floor(x0)); x < x1; ++x) {
      double cx = Clamp01(Clamp(x + 1.0, x0, x1) - Clamp(static_cast<double>(x), x0, x1));
      img.Blend(x, y, c, a * cx * cy);
    }
  }
}

void FillEllipse(Image& img, double cx, double cy, double rx, double ry, Rgb c, double a) {
  double rmin = rx < ry ? rx : ry;
  for (int y = static_cast<int>(Floor(cy - ry - 1)); y <= cy + ry + 1; ++y) {
    for (int x = static_cast<int>(Floor(cx - rx - 1)); x <= cx + rx + 1; ++x) {
      double dx = (x + 0.5 - cx) / rx, dy = (y + 0.5 - cy) / ry;
      // Approximate distance to the outline in pixels, negative inside. It is exact for a circle;
      // a long ellipse gets a softer edge at its far ends. On the outline itself the coverage is
      // one half.
      double d = (std::sqrt(dx * dx + dy * dy) - 1.0) * rmin;
      img.Blend(x, y, c, a * Clamp01(0.5 - d));
    }
  }
}

static bool InsidePolygon(const std::vector<Pt>& pts, double x, double y) {
  bool in = false;
  for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
    const Pt &p = pts[i], &q = pts[j];
    // Counts edges crossed to the right of the point; an odd number means inside. Using > for both
    // ends counts a shared corner once and skips level edges, so the division never meets zero.
    if ((p.y > y) != (q.y > y) && x < (q.x - p.x) * (y - p.y) / (q.y - p.y) + p.x) in = !in;
  }
  return in;
}

void FillPolygon(Image& img, const std::vector<Pt>& pts, Rgb c, double a) {
  if (pts.size() < 3) return;
  double x0 = pts[0].x, x1 = x0, y0 = pts[0].y, y1 = y0;
  for (const Pt& p : pts) {
    x0 = p.x < x0 ? p.x : x0, x1 = p.x > x1 ? p.x : x1;
    y0 = p.y < y0 ? p.y : y0, y1 = p.y > y1 ? p.y : y1;
  }
  for (int y = static_cast<int>(Floor(y0)); y <= y1; ++y) {
    // Skipping pixels off the picture avoids 16 tests each, which matters for shapes that reach
    // far outside.
    if (y < 0 || y >= img.Height()) continue;
    for (int x = static_cast<int>(Floor(x0)); x <= x1; ++x) {
      if (x < 0 || x >= img.Width()) continue;
      int hits = 0;
      // Samples a 4 x 4 grid within the pixel; sample 5, for instance, sits at (0.375, 0.375).
      for (int s = 0; s < 16; ++s)
        hits += InsidePolygon(pts, x + (s % 4 + 0.5) / 4, y + (s / 4 + 0.5) / 4);
      img.Blend(x, y, c, a * hits / 16.0);
    }
  }
}

static double SegmentDistance(Pt p, Pt q, double x, double y) {
  double vx = q.x - p.x, vy = q.y - p.y, len2 = vx * vx + vy * vy;
  // Clamping t to the ends of the segment gives strokes round caps, and a segment of no length
  // becomes a dot.
  double t = len2 > 0 ? Clamp01(((x - p.x) * vx + (y - p.y) * vy) / len2) : 0.0;
  double dx = x - (p.x + t * vx), dy = y - (p.y + t * vy);
  return std::sqrt(dx * dx + dy * dy);
}

void Stroke(Image& img, Pt p, Pt q, double width, Rgb c, double a) {
  double r = width / 2;
  int xa = static_cast<int>(Floor((p.x < q.x ? p.x : q.x) - r - 1));
  int xb = static_cast<int>((p.x > q.x ? p.x : q.x) + r + 1);
  int ya = static_cast<int>(Floor((p.y < q.y ? p.y : q.y) - r - 1));
  int yb = static_cast<int>((p.y > q.y ? p.y : q.y) + r + 1);
  for (int y = ya; y <= yb; ++y)
    for (int x = xa; x <= xb; ++x) {
      double d = SegmentDistance(p, q, x + 0.5, y + 0.5);
      // Thin lines fade instead of vanishing.
      double cover = width < 1 ? width * Clamp01(1.0 - d) : Clamp01(r - d + 0.5);
      img.Blend(x, y, c, a * cover);
    }
}

void StrokePath(Image& img, const std::vector<Pt>& pts, double width, Rgb c, double a) {
  // Segments are blended one by one, so a translucent path is denser where their caps overlap.
  for (size_t i = 1; i < pts.size(); ++i) Stroke(img, pts[i - 1], pts[i], width, c, a);
}

void Glow(Image& img, double cx, double cy, double r, Rgb c, double strength) {
  for (int y = static_cast<int>(Floor(cy - r)); y <= cy + r; ++y)
    for (int x = static_cast<int>(Floor(cx - r)); x <= cx + r; ++x) {
      double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
      // Falls off with the square: halfway out, a quarter of the strength remains. The radius must
      // be above zero.
      double f = 1.0 - std::sqrt(dx * dx + dy * dy) / r;
      if (f > 0) img.Add(x, y, c, strength * f * f);
    }
}

// Multiplies brightness by k between y0 and y1 and fades over `feather` rows outside them. With
// 126, 160 and 10 the fade starts at 116 and is gone by 170. The feather must be at least 1, as
// SmoothStep divides by it.
void DarkenBand(Image& img, int y0, int y1, int feather, double k) {
  for (int y = y0 - feather; y < y1 + feather; ++y) {
    if (y < 0 || y >= img.Height()) continue;
    double in = SmoothStep(y0 - feather, y0, y) * (1.0 - SmoothStep(y1, y1 + feather, y));
    double f = Lerp(1.0, k, in);
    for (int x = 0; x < img.Width(); ++x) img.Set(x, y, Scale(img.Get(x, y), f));
  }
}

double ValueNoise(double x, double y, double cell, uint32_t seed) {
  double fx = x / cell, fy = y / cell;
  int ix = static_cast<int>(Floor(fx)), iy = static_cast<int>(Floor(fy));
  // Easing the fractions flattens the slope at cell borders, so the grid does not show as creases.
  double tx = SmoothStep(0, 1, fx - ix), ty = SmoothStep(0, 1, fy - iy);
  double top = Lerp(Hash01(ix, iy, seed), Hash01(ix + 1, iy, seed), tx);
  double bottom = Lerp(Hash01(ix, iy + 1, seed), Hash01(ix + 1, iy + 1, seed), tx);
  return Lerp(top, bottom, ty);
}

double Fbm(double x, double y, double cell, int octaves, uint32_t seed) {
  double sum = 0, weight = 0, amp = 1;
  for (int o = 0; o < octaves; ++o) {
    // Each octave has its own seed, half the cell size and half the weight. Dividing by the total,
    // 1.875 for four octaves, keeps the result in the range of a single one.
    sum += amp * ValueNoise(x, y, cell, seed + o * 101u);
    weight += amp;
    amp *= 0.5;
    cell *= 0.5;
  }
  return sum / weight;
}

}  // namespace gen
