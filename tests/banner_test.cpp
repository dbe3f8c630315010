// The banner: font size, colour cycles, centring and the zoom of its strip.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <limits>
#include <string>

#include "platform/text.h"
#include "scene/banner.h"
#include "tests/fixture.h"

using plat::TColor;
using plat::TRect;

namespace {

constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();

// Expected sizes follow 10 + streak / 2 in integer division, so an odd streak gives the size of
// the even one below it. The largest input gives 1073741823 + 10, which still fits 32 bits.
TEST(BannerGeometry, FontGrowsOnePointPerTwoRightAnswers) {
  struct Case { int32_t streak, points; };
  for (Case c : {Case{0, 10}, {1, 10}, {2, 11}, {3, 11}, {10, 15}, {20, 20}, {100, 60},
                 {999999999, 500000009}, {kMax, 1073741833}})
    EXPECT_EQ(scene::BannerFontSize(c.streak), c.points) << "streak " << c.streak;
}

// The cases pin (400 - tw) / 2 with the subtraction done first: width 101 gives 299 / 2 = 149,
// where 200 - 101 / 2 would give 150. Width 405 gives -5 / 2 = -2, where rounding down would give
// -3.
TEST(BannerGeometry, CentresTruncatingTowardZero) {
  struct Case { int32_t tw, x; };
  for (Case c : {Case{0, 200}, {100, 150}, {101, 149}, {401, 0}, {405, -2}, {1000, -300},
                 {kMax, -1073741623}})
    EXPECT_EQ(scene::BannerLeft(400, c.tw), c.x) << "width " << c.tw;
}

// The worked tables: the zoom's destination against the strip at (X, 10),
// TW wide, with X and TW those the canvas's font gives for the text.
TEST(BannerGeometry, ZoomRectanglesOfTheWorkedTables) {
  // grow_x is what each side gains, while top and bottom are final coordinates. With k = 4 - tick,
  // a miss grows by 10k sideways and 2k up and down; a streak grows by k * (streak + 9) and k *
  // (streak / 2 + 1). GREAT 10 at tick 0 has k = 4, so 4 * 19 = 76 and 4 * 6 = 24, giving rows -14
  // to 64.
  struct Row { const char* text; bool miss; int32_t streak, tick, grow_x, top, bottom; };
  const Row rows[] = {
      {"MISS", true, 0, 0, 40, 2, 48},       {"MISS", true, 0, 1, 30, 4, 46},
      {"MISS", true, 0, 2, 20, 6, 44},       {"MISS", true, 0, 3, 10, 8, 42},
      {"GREAT 1", false, 1, 0, 40, 6, 44},   {"GREAT 1", false, 1, 1, 30, 7, 43},
      {"GREAT 1", false, 1, 2, 20, 8, 42},   {"GREAT 1", false, 1, 3, 10, 9, 41},
      {"GREAT 10", false, 10, 0, 76, -14, 64}, {"GREAT 10", false, 10, 1, 57, -8, 58},
      {"GREAT 10", false, 10, 2, 38, -2, 52},  {"GREAT 10", false, 10, 3, 19, 4, 46},
      {"GREAT 20", false, 20, 0, 116, -34, 84}, {"GREAT 20", false, 20, 1, 87, -23, 73},
      {"GREAT 20", false, 20, 2, 58, -12, 62},  {"GREAT 20", false, 20, 3, 29, -1, 51},
  };
  plat::TBitmap scene(400, 300);
  for (const Row& r : rows) {
    // The size must be set before measuring, because the text width depends on the canvas font.
    scene.Canvas().Font.Size = scene::BannerFontSize(r.streak);
    const int32_t tw = scene.Canvas().TextWidth(plat::Cp932(r.text));
    ASSERT_GT(tw, 0);
    const int32_t x = scene::BannerLeft(400, tw);
    const scene::BannerZoom z = scene::BannerZoomRects(x, tw, r.streak, r.tick, r.miss);
    // The source strip is 30 rows high at every font size; taller text is not given a taller
    // strip.
    EXPECT_EQ(z.source, (TRect{x, 10, x + tw, 40})) << r.text << " tick " << r.tick;
    EXPECT_EQ(z.dest, (TRect{x - r.grow_x, r.top, x + tw + r.grow_x, r.bottom})) << r.text << " tick " << r.tick;
  }
}

TEST(BannerGeometry, ALongStreaksZoomIsClampedInto32Bits) {
  // k = 1: every coordinate still fits.
  EXPECT_EQ(scene::BannerZoomRects(-1000, 2400, 999999999, 3, false).dest,
            (TRect{-1000001008, -499999990, 1000001408, 500000040}));
  // k = 3 takes the sides past 32 bits; k = 8 (the start of a game) all four.
  EXPECT_EQ(scene::BannerZoomRects(-1000, 2400, 999999999, 1, false).dest,
            (TRect{kMin, -1499999990, kMax, 1500000040}));
  // A tick of -4 gives k = 8, and 8 * 500000000 overflows vertically as well.
  EXPECT_EQ(scene::BannerZoomRects(-1000, 2400, 999999999, -4, false).dest, (TRect{kMin, kMin, kMax, kMax}));
  // The widest text the font reports.
  const int32_t x = scene::BannerLeft(400, kMax);
  // Here the left edge is -1073741623, so adding the full width gives 1073742024 and the source
  // needs no clamping.
  EXPECT_EQ(scene::BannerZoomRects(x, kMax, 999999999, 5, false).source, (TRect{x, 10, 1073742024, 40}));
}

// Drives the scene tick by hand over a flat background, with the bats parked, the moon off and the
// zoom already over, so that pixel differences come from the banner. Tests set the banner, streak
// and steps on the form before calling Tick.
class BannerTest : public GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    form->bak.SetSize(400, 300, kBack);
    form->bat_x.fill(460);
    form->moon_on = false;
    form->effect_tick = 5;
  }
  // Queues the random values for a single tick, so each call leaves the scenery as it was and two
  // ticks can be compared pixel by pixel.
  void Tick() {
    random.Push({0, 1, 1, 1, 1, 1, 1});  // the moon, six bats staying parked
    form->Timer1Timer();
  }
  plat::TCanvas& Canvas() { return form->cg.Canvas(); }

  // Differs from every colour in the banner cycles and from the black box, so a pixel of this
  // value was not painted by the banner.
  static constexpr TColor kBack = 0x405060;
};

TEST_F(BannerTest, TheTwelveStepCycleBlinksForEveryTextButMiss) {
  // Colours are stored as blue, green, red from the high byte down, so 0x00FFFF is yellow. The
  // step advances before the colour is picked: starting at 0, the first tick shows entry 1, and
  // the white of entry 0 comes on the 12th.
  const TColor cycle[12] = {0xFFFFFF, 0, 0x00FFFF, 0, 0x00FF00, 0, 0xFFFF00, 0, 0x00FFFF, 0, 0xFF00FF, 0};
  // An empty text, a trailing space and lower case all take the long cycle, so the match with MISS
  // is exact.
  for (const char* text : {"GREAT 5", "", "MISS ", "miss"}) {
    form->banner = plat::Cp932(text);
    form->color_step = 0;
    for (int32_t i = 1; i <= 13; ++i) {
      Tick();
      EXPECT_EQ(form->color_step, i % 12) << '"' << text << '"';
      EXPECT_EQ(Canvas().Font.Color, cycle[i % 12]) << '"' << text << "\" tick " << i;
    }
  }
}

TEST_F(BannerTest, MissAlternatesRedAndBlackAndChangingCycleKeepsTheStep) {
  struct Case { const char* text; int32_t step_before; int32_t step_after; TColor colour; };
  const Case cases[] = {
      {"MISS", 0, 1, 0x000000}, {"MISS", 1, 0, 0x0000FF},    // its own cycle
      {"MISS", 5, 0, 0x0000FF}, {"MISS", 11, 0, 0x0000FF},   // from a right answer: red first
      {"GREAT 1", 0, 1, 0x000000}, {"GREAT 1", 1, 2, 0x00FFFF},  // back from a miss
  };
  for (const Case& c : cases) {
    form->banner = plat::Cp932(c.text);
    form->color_step = c.step_before;
    Tick();
    EXPECT_EQ(form->color_step, c.step_after) << c.text << " from " << c.step_before;
    EXPECT_EQ(Canvas().Font.Color, c.colour) << c.text << " from " << c.step_before;
  }
}

TEST_F(BannerTest, DrawsCentredOnABlackBoxAtTheStreaksSize) {
  form->banner = plat::Cp932("GREAT 20");
  form->streak = 20;
  form->color_step = 1;  // next: yellow
  Tick();
  EXPECT_EQ(Canvas().Font.Size, 20);
  EXPECT_EQ(Canvas().Brush.Color, plat::clBlack);
  // Measured after the tick, which has set the font size for this streak.
  const int32_t tw = Canvas().TextWidth(form->banner);
  const int32_t x = (400 - tw) / 2;
  int32_t yellow = 0;
  for (int32_t y = 10; y < 40; ++y)
    for (int32_t px = x; px < x + tw; ++px) yellow += form->cg.Picture.Pixel(px, y) == plat::clYellow;
  EXPECT_GT(yellow, 20) << "the glyphs";
  EXPECT_EQ(form->cg.Picture.Pixel(x, 11), plat::clBlack) << "the box";
  // The right edge is exclusive: x + tw is already background, as is x - 1.
  EXPECT_EQ(form->cg.Picture.Pixel(x - 1, 11), kBack);
  EXPECT_EQ(form->cg.Picture.Pixel(x + tw, 11), kBack);
  EXPECT_EQ(form->cg.Picture.Pixel(200, 9), kBack);
}

// The zoom in pixels: the tick's picture equals the plain banner with the
// strip copied onto the expected rectangle.
class BannerZoomTest : public BannerTest {
 protected:
  // Renders the banner twice, plain and then zoomed by factor k, and builds the expected picture
  // by stretching the strip of the plain one. Both ticks start from colour step 1, because a
  // different colour would make the pictures differ for another reason.
  void ExpectZoomed(const char* text, int32_t streak, int32_t k) {
    form->banner = plat::Cp932(text);
    form->streak = streak;
    form->color_step = 1;
    form->effect_tick = 5;
    Tick();
    plat::TBitmap expected = form->cg.Picture;

    form->color_step = 1;
    form->effect_tick = 3 - k;  // the tick makes it 4 - k
    Tick();
    const plat::TBitmap& actual = form->cg.Picture;

    const int32_t tw = Canvas().TextWidth(form->banner);
    const int32_t x = scene::BannerLeft(400, tw);
    const bool miss = std::string(text) == "MISS";
    // Worked out separately from BannerZoomRects, in 64 bits before the casts. For GREAT 10 with k
    // = 2, a = 2 * 19 = 38 and b = 2 * 6 = 12.
    const int64_t a = miss ? 10 * k : k * (int64_t{streak} + 9), b = miss ? 2 * k : k * (streak / 2 + 1);
    const TRect dest{static_cast<int32_t>(x - a), static_cast<int32_t>(10 - b),
                     static_cast<int32_t>(x + tw + a), static_cast<int32_t>(40 + b)};
    // Kept before the copy below alters expected; the second count needs it to prove that the zoom
    // changed something.
    const plat::TBitmap plain = expected;
    expected.Canvas().CopyRect(dest, expected.Canvas(), TRect{x, 10, x + tw, 40});

    int32_t differs_from_plain = 0, mismatches = 0;
    for (int32_t y = 0; y < 300; ++y)
      for (int32_t px = 0; px < 400; ++px) {
        mismatches += actual.Pixel(px, y) != expected.Pixel(px, y);
        differs_from_plain += actual.Pixel(px, y) != plain.Pixel(px, y);
      }
    EXPECT_EQ(mismatches, 0) << text << " k " << k;
    EXPECT_GT(differs_from_plain, 0) << text << " k " << k << ": the zoom shows";
  }
};

TEST_F(BannerZoomTest, StretchesTheStripOverThePlainText) {
  for (int32_t k : {3, 2, 1}) {
    ExpectZoomed("MISS", 0, k);
    ExpectZoomed("GREAT 10", 10, k);
  }
}

TEST_F(BannerZoomTest, StopsOnTheTickThatBringsTheNormalBackBack) {
  form->banner = plat::Cp932("MISS");
  form->color_step = 1;
  // The tick raises this to 4, where k is 0 and the strip is no longer stretched.
  form->effect_tick = 3;
  Tick();
  ASSERT_EQ(form->effect_tick, 4);
  const plat::TBitmap fourth = form->cg.Picture;
  form->color_step = 1;
  Tick();
  ASSERT_EQ(form->effect_tick, 5);
  int32_t differ = 0;
  for (int32_t y = 0; y < 300; ++y)
    for (int32_t x = 0; x < 400; ++x) differ += fourth.Pixel(x, y) != form->cg.Picture.Pixel(x, y);
  EXPECT_EQ(differ, 0) << "the plain banner, as on every later tick";
}

TEST_F(BannerZoomTest, ABannerWiderThanTheSceneIsCutOffOnBothSides) {
  form->banner = plat::Cp932("GREAT 200");
  form->streak = 200;
  // Sets the font for streak 200, size 110, so that the width measured next is the real one.
  Tick();
  const int32_t tw = Canvas().TextWidth(form->banner);
  ASSERT_GT(tw, 400);
  for (int32_t y : {12, 20})
    for (int32_t x : {0, 399}) EXPECT_NE(form->cg.Picture.Pixel(x, y), kBack) << x << ", " << y;
  ExpectZoomed("GREAT 200", 200, 2);
}

TEST_F(BannerTest, TheLongestStreakDrawsInBoundedTime) {
  form->banner = plat::Cp932("GREAT 999999999");
  form->streak = 999999999;
  // Ten ticks take this from -4 to 5, so the first eight are zoomed, with k from 8 down to 1, and
  // the last two are plain.
  form->effect_tick = -5;  // the largest zoom there is
  form->color_step = 3;    // next: lime
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 10; ++i) Tick();
  const auto elapsed = std::chrono::steady_clock::now() - start;
  EXPECT_LT(elapsed, std::chrono::milliseconds(2000)) << "an unbounded rendering takes far longer";
  EXPECT_EQ(Canvas().Font.Size, 500000009);
  EXPECT_EQ(Canvas().TextWidth(form->banner), kMax);
  // Whatever part of the giant text lands on the top of the scene covers it.
  const TColor top = form->cg.Picture.Pixel(200, 20);
  EXPECT_NE(top, kBack);
}

}  // namespace
