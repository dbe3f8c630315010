// The scene's batched copies give exactly the picture the same copies give
// one after another through the canvas's CopyRect.
#include "platform/copy_batch.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

using plat::TBitmap;
using plat::TRect;

namespace {

// Every pixel different, so that a copy reading the wrong pixel shows.
TBitmap Pattern(int32_t w, int32_t h, uint32_t seed) {
  TBitmap b(w, h);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) b.SetPixel(x, y, (seed * 0x10000 + static_cast<uint32_t>(y * w + x)) & 0xFFFFFF);
  return b;
}

struct Copy {
  TRect dest;
  const TBitmap* src;
  TRect source;
};

// Counts the pixels where batching and copying one by one disagree.
int32_t Mismatches(const std::vector<Copy>& copies, const TBitmap& start) {
  TBitmap one_by_one = start, batched = start;
  for (const Copy& c : copies)
    one_by_one.Canvas().CopyRect(c.dest, const_cast<TBitmap*>(c.src)->Canvas(), c.source);
  plat::CopyBatch compositor;
  compositor.Begin(batched);
  for (const Copy& c : copies) compositor.Copy(c.dest, *c.src, c.source);
  compositor.Flush();
  int32_t wrong = 0;
  for (int32_t y = 0; y < start.Height(); ++y)
    for (int32_t x = 0; x < start.Width(); ++x) wrong += one_by_one.Pixel(x, y) != batched.Pixel(x, y);
  return wrong;
}

TEST(CopyBatch, TheSceneSpritesAsTheTickCopiesThem) {
  const TBitmap back = Pattern(400, 300, 1), moon = Pattern(55, 69, 2), bat = Pattern(37, 25, 3),
                zombie = Pattern(69, 99, 4), cat = Pattern(74, 39, 5), day = Pattern(128, 128, 6);
  std::vector<Copy> copies = {{{0, 0, 400, 300}, &back, {0, 0, 400, 300}},
                              {{300, -20, 355, 116}, &moon, {0, 0, 55, 136}}};  // taller than its picture
  for (int32_t i = 0; i < 6; ++i) copies.push_back({{380 - 60 * i, 5 * i, 417 - 60 * i, 25 + 5 * i}, &bat, {0, 0, 37, 25}});
  // Sizes from shrunk past mirroring and flipping to larger than the scene.
  for (int32_t g : {-60, -50, -36, -35, -34, -10, 0, 17, 160}) {
    const int32_t x = 30 + 3 * g, y = 150;
    copies.push_back({{x - g, y - g, x + 69 + g, y + 99 + g}, &zombie, {0, 0, 69, 99}});
  }
  copies.push_back({{-50, 260, 24, 299}, &cat, {0, 0, 74, 39}});
  copies.push_back({{350, 200, 478, 328}, &day, {0, 0, 128, 128}});
  EXPECT_EQ(Mismatches(copies, TBitmap(400, 300, 0x777777)), 0);
}

TEST(CopyBatch, AnyCopiesAtAll) {
  // Rectangles of every kind: reversed, empty, outside, scaled either way,
  // reading past their picture; and more of them than one batch holds.
  std::mt19937 rng(20240601);
  auto coord = [&rng](int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(rng); };
  std::vector<TBitmap> sources;
  for (uint32_t i = 0; i < 6; ++i) sources.push_back(Pattern(coord(1, 90), coord(1, 90), 10 + i));
  for (int scene = 0; scene < 60; ++scene) {
    std::vector<Copy> copies;
    const int32_t count = scene % 10 == 0 ? 700 : coord(1, 40);
    for (int32_t c = 0; c < count; ++c) {
      const TBitmap& src = sources[coord(0, 5)];
      const TRect source{coord(-20, src.Width() + 20), coord(-20, src.Height() + 20), coord(-20, src.Width() + 20),
                         coord(-20, src.Height() + 20)};
      const TRect dest{coord(-150, 250), coord(-150, 200), coord(-150, 250), coord(-150, 200)};
      copies.push_back({dest, &src, source});
    }
    ASSERT_EQ(Mismatches(copies, Pattern(200, 150, 99)), 0) << "scene " << scene;
  }
}

TEST(CopyBatch, HugeRectanglesStayExact) {
  const TBitmap strip = Pattern(300, 30, 7);
  const std::vector<Copy> copies = {
      {{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}, &strip, {0, 0, 300, 30}},
      {{-1000001008, -499999990, 1000001408, 500000040}, &strip, {0, 0, 300, 30}},
      {{INT32_MAX, 40, INT32_MIN, 10}, &strip, {300, 30, 0, 0}},
  };
  for (const Copy& c : copies) EXPECT_EQ(Mismatches({c}, TBitmap(400, 300, 0x123456)), 0);
}

TEST(CopyBatch, MoreCopiesThanOneBatchHoldsAllShow) {
  // One pixel each, all different, so the first ones must survive the rest.
  const TBitmap src = Pattern(40, 40, 3);
  std::vector<Copy> copies;
  for (int32_t i = 0; i < 3 * static_cast<int32_t>(plat::CopyBatch::kMaxLayers); ++i) {
    const int32_t x = i % 40, y = i / 40;
    copies.push_back({{x, y, x + 1, y + 1}, &src, {39 - x, y, 40 - x, y + 1}});
  }
  EXPECT_EQ(Mismatches(copies, TBitmap(40, 40, 0)), 0);
}

TEST(CopyBatch, FlushPaintsOnlyTheCopiesSinceBegin) {
  TBitmap target(20, 10, 0x111111);
  const TBitmap red(20, 10, 0x0000FF);
  plat::CopyBatch c;
  c.Begin(target);
  c.Copy({0, 0, 20, 10}, red, {0, 0, 20, 10});
  c.Begin(target);  // drops the copy above
  c.Copy({5, 0, 10, 10}, red, {0, 0, 5, 10});
  EXPECT_EQ(target.Pixel(6, 5), 0x111111u) << "nothing drawn before Flush";
  c.Flush();
  EXPECT_EQ(target.Pixel(6, 5), 0x0000FFu);
  EXPECT_EQ(target.Pixel(4, 5), 0x111111u);
  c.Flush();  // empty: a no-op
  EXPECT_EQ(target.Pixel(4, 5), 0x111111u);
}

}  // namespace
