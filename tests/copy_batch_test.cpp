// The scene's batched copies give exactly the picture the same copies give
// one after another through the canvas's CopyRect, inside the region they
// are limited to, and nothing outside it; what they paint is in the damage
// log.
#include "platform/copy_batch.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "scene/banner.h"
#include "tests/pattern.h"

using plat::TBitmap;
using plat::TRect;

namespace {

struct Copy {
  TRect dest;
  const TBitmap* src;
  TRect source;
};

bool Inside(const std::vector<TRect>& rects, int32_t x, int32_t y) {
  for (const TRect& r : rects)
    if (x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom) return true;
  return false;
}

// A batch limited to region minus holes (the whole picture when region is
// empty), checked against the copies one by one.
struct Batch {
  std::vector<Copy> copies;
  std::vector<TRect> region, holes;
  std::vector<TRect> painted = {};  // what it paints, when not region (a region folded into its box)
};

// Counts the pixels where the batch and the copies one by one disagree:
// inside the region the batch must give the one-by-one picture, outside it
// the picture as it was; every pixel that changed must lie in the log.
int32_t Mismatches(const Batch& b, const TBitmap& start) {
  TBitmap one_by_one = start, batched = start;
  for (const Copy& c : b.copies)
    one_by_one.Canvas().CopyRect(c.dest, const_cast<TBitmap*>(c.src)->Canvas(), c.source);
  batched.ClearDamage();
  plat::CopyBatch compositor;
  if (b.region.empty())
    compositor.Begin(batched);
  else
    compositor.Begin(batched, b.region, b.holes);
  for (const Copy& c : b.copies) compositor.Copy(c.dest, *c.src, c.source);
  compositor.Flush();
  const std::vector<TRect> logged = batched.Damage();
  int32_t wrong = 0;
  for (int32_t y = 0; y < start.Height(); ++y)
    for (int32_t x = 0; x < start.Width(); ++x) {
      const std::vector<TRect>& area = b.painted.empty() ? b.region : b.painted;
      const bool painted = b.region.empty() || (Inside(area, x, y) && !Inside(b.holes, x, y));
      const TBitmap& expected = painted ? one_by_one : start;
      wrong += expected.Pixel(x, y) != batched.Pixel(x, y);
      wrong += batched.Pixel(x, y) != start.Pixel(x, y) && !Inside(logged, x, y);
    }
  return wrong;
}

// The scene's pictures, each pixel its own colour.
struct Pictures {
  TBitmap back = Pattern(400, 300, 1), moon = Pattern(55, 69, 2), bat = Pattern(37, 25, 3),
          zombie = Pattern(69, 99, 4), cat = Pattern(74, 39, 5), day = Pattern(128, 128, 6);
};
const Pictures& Scene() {
  static const Pictures p;
  return p;
}

// The copies of a tick with every table entry on stage: the background,
// zombies of size offset grow, cats and winged sprites a pixel apart.
std::vector<Copy> Crowd(int32_t grow, int32_t shift) {
  const Pictures& p = Scene();
  std::vector<Copy> c = {{{0, 0, 400, 300}, &p.back, {0, 0, 400, 300}},
                         {{100 + shift, 5, 155 + shift, 141}, &p.moon, {0, 0, 55, 136}}};
  for (int32_t i = 0; i < 6; ++i) c.push_back({{190 - shift, i, 227 - shift, 25 + i}, &p.bat, {0, 0, 37, 25}});
  for (int32_t i = 1; i < 100; ++i) {
    const int32_t x = 100 + i + shift, y = 100;
    c.push_back({{x - grow, y - grow, x + 69 + grow, y + 99 + grow}, &p.zombie, {0, 0, 69, 99}});
  }
  for (int32_t i = 3; i < 100; ++i) c.push_back({{200 - shift, 2 * i, 274 - shift, 2 * i + 39}, &p.cat, {0, 0, 74, 39}});
  for (int32_t i = 1; i < 100; ++i)
    c.push_back({{100 + i + shift, i, 228 + i + shift, i + 128}, &p.day, {0, 0, 128, 128}});
  return c;
}

struct Case {
  const char* name;
  std::function<Batch()> make;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class CopyBatchTable : public ::testing::TestWithParam<Case> {};

TEST_P(CopyBatchTable, GivesTheCopiesOneByOneInsideItsRegion) {
  EXPECT_EQ(Mismatches(GetParam().make(), TBitmap(400, 300, 0x777777)), 0);
}

const Case kCases[] = {
    {"SceneSprites",
     [] {
       const Pictures& p = Scene();
       Batch b;
       b.copies = {{{0, 0, 400, 300}, &p.back, {0, 0, 400, 300}},
                   {{300, -20, 355, 116}, &p.moon, {0, 0, 55, 136}}};  // taller than its picture
       for (int32_t i = 0; i < 6; ++i)
         b.copies.push_back({{380 - 60 * i, 5 * i, 417 - 60 * i, 25 + 5 * i}, &p.bat, {0, 0, 37, 25}});
       // Sizes from shrunk past mirroring and flipping to larger than the scene.
       for (int32_t g : {-60, -50, -36, -35, -34, -10, 0, 17, 160}) {
         const int32_t x = 30 + 3 * g, y = 150;
         b.copies.push_back({{x - g, y - g, x + 69 + g, y + 99 + g}, &p.zombie, {0, 0, 69, 99}});
       }
       b.copies.push_back({{-50, 260, 24, 299}, &p.cat, {0, 0, 74, 39}});
       b.copies.push_back({{350, 200, 478, 328}, &p.day, {0, 0, 128, 128}});
       return b;
     }},
    {"MirroredAndScaled",
     [] {
       // Every combination of reversed edges and of shrinking and growing on
       // each axis, overlapping, under a region with a hole in the middle.
       const Pictures& p = Scene();
       Batch b{{{{0, 0, 400, 300}, &p.back, {0, 0, 400, 300}}}, {{20, 10, 380, 290}}, {{150, 100, 250, 200}}};
       int32_t i = 0;
       for (int32_t w : {-150, -69, -40, 40, 69, 150})
         for (int32_t h : {-200, -99, -30, 30, 99, 200}) {
           const int32_t x = 10 + 11 * i, y = 5 + 7 * i;
           b.copies.push_back({{x, y, x + w, y + h}, &p.zombie, {0, 0, 69, 99}});
           // The source reversed too, and reading past its picture.
           b.copies.push_back({{x + 30, y, x + 30 + w / 2, y + h / 2}, &p.cat, {80, 45, -5, -3}});
           ++i;
         }
       return b;
     }},
    {"ClipRegions",
     [] {
       // Overlapping, touching, outside and empty rectangles, holes across
       // and beside them, over the crowd.
       Batch b{Crowd(40, 0),
               {{0, 0, 50, 300}, {40, 20, 120, 60}, {120, 20, 200, 60}, {300, 250, 500, 400}, {-20, -20, 10, 10},
                {200, 200, 200, 250}, {100, 100, 300, 220}},
               {{0, 30, 400, 35}, {110, 110, 130, 300}, {150, -10, 160, 400}}};
       return b;
     }},
    {"PartialRecomposition",
     [] {
       // A tick's region: where each sprite was and is now.
       Batch b{Crowd(-10, 7), {}, {}};
       for (const Copy& c : Crowd(-10, 0)) {
         if (c.src == &Scene().back) continue;
         b.region.push_back(c.dest);
       }
       b.region.resize(std::min(b.region.size(), plat::CopyBatch::kMaxRegion));
       return b;
     }},
    {"ManyRegionRectanglesFoldIntoTheirBox",
     [] {
       Batch b{Crowd(0, 3), {}, {}, {{0, 0, 302, 202}}};
       for (int32_t i = 0; i < 100; ++i) b.region.push_back({3 * i, 2 * i, 3 * i + 5, 2 * i + 4});
       return b;
     }},
    {"ZoomOverACrowd",
     [] {
       // The scene left out under the text and the zoom, but the strip read.
       const scene::BannerZoom z = scene::BannerZoomRects(-197, 795, 200, 1, false);
       const TRect reach = plat::CopyBatch::Reach(z.dest, 400, 300, z.source, 400, 300);
       Batch b{Crowd(150, 0), {{0, 0, 400, 300}}, {{0, 10, 400, 40}}};
       const TRect strip{0, 10, 400, 40};
       b.holes = {{reach.Left, reach.Top, reach.Right, strip.Top}, {reach.Left, strip.Bottom, reach.Right, reach.Bottom}};
       return b;
     }},
    {"HugeBanner",
     [] {
       // The whole picture under a text box as tall as the scene.
       Batch b{Crowd(150, 2), {{0, 0, 400, 300}}, {{0, 10, 400, 300}}};
       b.copies.push_back({{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}, &Scene().cat, {0, 0, 74, 39}});
       return b;
     }},
};

INSTANTIATE_TEST_SUITE_P(Batches, CopyBatchTable, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CopyBatch, AnyCopiesAtAll) {
  // Rectangles of every kind: reversed, empty, outside, scaled either way,
  // reading past their picture; more of them than one batch holds; random
  // regions and holes.
  std::mt19937 rng(20240601);
  auto coord = [&rng](int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(rng); };
  std::vector<TBitmap> sources;
  for (uint32_t i = 0; i < 6; ++i) sources.push_back(Pattern(coord(1, 90), coord(1, 90), 10 + i));
  for (int scene = 0; scene < 80; ++scene) {
    Batch b;
    const int32_t count = scene % 10 == 0 ? 700 : coord(1, 40);
    for (int32_t c = 0; c < count; ++c) {
      const TBitmap& src = sources[coord(0, 5)];
      const TRect source{coord(-20, src.Width() + 20), coord(-20, src.Height() + 20), coord(-20, src.Width() + 20),
                         coord(-20, src.Height() + 20)};
      const TRect dest{coord(-150, 250), coord(-150, 200), coord(-150, 250), coord(-150, 200)};
      b.copies.push_back({dest, &src, source});
    }
    if (scene % 2 == 1) {
      for (int32_t r = coord(1, 12); r > 0; --r)
        b.region.push_back({coord(-20, 200), coord(-20, 150), coord(-20, 220), coord(-20, 170)});
      for (int32_t h = coord(0, 4); h > 0; --h)
        b.holes.push_back({coord(-20, 200), coord(-20, 150), coord(-20, 220), coord(-20, 170)});
    }
    ASSERT_EQ(Mismatches(b, Pattern(200, 150, 99)), 0) << "scene " << scene;
  }
}

TEST(CopyBatch, HugeRectanglesStayExact) {
  const TBitmap strip = Pattern(300, 30, 7);
  const std::vector<Copy> copies = {
      {{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}, &strip, {0, 0, 300, 30}},
      {{-1000001008, -499999990, 1000001408, 500000040}, &strip, {0, 0, 300, 30}},
      {{INT32_MAX, 40, INT32_MIN, 10}, &strip, {300, 30, 0, 0}},
  };
  for (const Copy& c : copies) EXPECT_EQ(Mismatches({{c}, {}, {}}, TBitmap(400, 300, 0x123456)), 0);
}

TEST(CopyBatch, MoreCopiesThanOneBatchHoldsAllShow) {
  // One pixel each, all different, so the first ones must survive the rest.
  const TBitmap src = Pattern(40, 40, 3);
  Batch b;
  for (int32_t i = 0; i < 3 * static_cast<int32_t>(plat::CopyBatch::kMaxLayers); ++i) {
    const int32_t x = i % 40, y = i / 40;
    b.copies.push_back({{x, y, x + 1, y + 1}, &src, {39 - x, y, 40 - x, y + 1}});
  }
  EXPECT_EQ(Mismatches(b, TBitmap(40, 40, 0)), 0);
  b.region = {{5, 5, 30, 12}};
  b.holes = {{10, 0, 12, 40}};
  EXPECT_EQ(Mismatches(b, TBitmap(40, 40, 0)), 0);
}

TEST(CopyBatch, ReachIsWhatCopyRectWrites) {
  const Pictures& p = Scene();
  for (const Copy& c : Crowd(150, 0)) {
    TBitmap target(400, 300, 0);
    target.ClearDamage();
    target.Canvas().CopyRect(c.dest, const_cast<TBitmap*>(c.src)->Canvas(), c.source);
    const TRect logged = target.Damage().empty() ? TRect{} : target.Damage().front();
    EXPECT_EQ(plat::CopyBatch::Reach(c.dest, 400, 300, c.source, c.src->Width(), c.src->Height()), logged);
    EXPECT_EQ(plat::CopyBatch::Prepare(c.dest, 400, 300, *c.src, c.source).Reach(), logged);
  }
  // The moon's source runs past its picture: only its 69 rows are written.
  EXPECT_EQ(plat::CopyBatch::Reach({10, 20, 65, 156}, 400, 300, {0, 0, 55, 136}, p.moon.Width(), p.moon.Height()),
            (TRect{10, 20, 65, 89}));
  EXPECT_EQ(plat::CopyBatch::Reach({10, 20, 65, 156}, 400, 300, {0, 0, 0, 136}, 55, 69), TRect{});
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

// The canvas's copy of a picture onto itself (the banner's zoom) reads it as
// through a separate buffer: the same as copying from a twin.
TEST(CopyRectOntoItself, EqualsACopyFromATwin) {
  struct Zoom {
    int32_t x, tw, streak, tick;
    bool miss;
  };
  const Zoom zooms[] = {{170, 60, 0, 1, true},       {150, 100, 10, 2, false},  {-197, 795, 200, 1, false},
                        {-197, 795, 200, 3, false},  {-40, 480, 114, 0, false}, {-1073741623, INT32_MAX, 999999999, -4, false},
                        {-1073741623, INT32_MAX, 999999999, 3, false}};
  for (const Zoom& z : zooms) {
    TBitmap scene = Pattern(400, 300, 8);
    const TBitmap twin = scene;
    TBitmap expected = scene;
    const scene::BannerZoom r = scene::BannerZoomRects(z.x, z.tw, z.streak, z.tick, z.miss);
    expected.Canvas().CopyRect(r.dest, const_cast<TBitmap&>(twin).Canvas(), r.source);
    scene.Canvas().CopyRect(r.dest, scene.Canvas(), r.source);
    int32_t wrong = 0;
    for (int32_t y = 0; y < 300; ++y)
      for (int32_t x = 0; x < 400; ++x) wrong += scene.Pixel(x, y) != expected.Pixel(x, y);
    EXPECT_EQ(wrong, 0) << "streak " << z.streak << " tick " << z.tick;
  }
}

}  // namespace
