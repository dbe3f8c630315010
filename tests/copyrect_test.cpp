// CopyRect geometry: scaling, mirroring, clipping on both pictures, a source
// that overlaps its destination, rectangles of any size, and the bitmap it
// draws on.
#include <chrono>
#include <climits>
#include <memory>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "platform/picture.h"
#include "tests/bmp_writer.h"

namespace {

using plat::TBitmap;
using plat::TRect;

// No coordinate pixel used here can equal this value: the largest picture is 400 by 300, whose
// last pixel holds 299 * 4096 + 399 = 1225103.
constexpr uint32_t kUntouched = 0xFFFFFF;

// A picture whose every pixel names its own coordinates.
TBitmap Coordinates(int32_t w, int32_t h) {
  TBitmap b(w, h);
  // Writes the raw pixels, so no colour conversion comes between a coordinate and its value.
  // Column 3 of row 2 holds 2 * 4096 + 3 = 8195, from which SrcX and SrcY take back 3 and 2; this
  // needs a width of at most 4096.
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) b.Row(y)[x] = static_cast<uint32_t>(y * 4096 + x);
  return b;
}
int32_t SrcX(uint32_t raw) { return raw % 4096; }
int32_t SrcY(uint32_t raw) { return raw / 4096; }

// ---- One axis: the rule read off a strip of ten pixels ----------------------

// A 6-pixel source strip (pixels '0'..'5') copied into a 10-pixel target
// strip ('.' where untouched). The same case runs across and down.
struct StripCase {
  const char* name;
  // Edges are half-open, and a from greater than its to means the span is walked backwards: 5 to 1
  // covers pixels 4, 3, 2, 1.
  int32_t d_from, d_to, s_from, s_to;
  const char* expected;
};

// Step i of a target span reads source step floor(i * source length / target length). For "3 to 7"
// the steps 0 to 6 give 0, 0, 0, 1, 1, 2, 2. In "4e9 wide from 2" column c is step c + 1999999995,
// so the change from pixel 0 to pixel 1, at step 2000000000, falls on column 5.
const StripCase kStrips[] = {
    {"same size", 2, 6, 0, 4, "..0123...."},
    {"doubled", 0, 8, 0, 4, "00112233.."},
    {"3 to 7", 0, 7, 0, 3, "0001122..."},
    {"halved", 0, 3, 0, 6, "024......."},
    {"6 to 4", 0, 4, 0, 6, "0134......"},
    {"reversed destination", 5, 1, 0, 4, ".3210....."},
    {"reversed source", 1, 5, 4, 0, ".3210....."},
    {"both reversed", 5, 1, 4, 0, ".0123....."},
    {"reversed and doubled", 8, 0, 0, 4, "33221100.."},
    {"reversed, one pixel wide", 5, 4, 0, 6, "....0....."},
    {"cut at the target's start", -2, 4, 0, 6, "2345......"},
    {"cut at the target's end", 7, 13, 0, 6, ".......012"},
    {"source past its end", 0, 8, 2, 10, "2345......"},
    {"source before its start, doubled", 0, 8, -2, 2, "....0011.."},
    {"reversed source past its end", 0, 4, 8, 4, "..54......"},
    {"destination outside", 10, 14, 0, 4, ".........."},
    {"source outside", 0, 4, 6, 10, ".........."},
    {"empty destination", 3, 3, 0, 4, ".........."},
    {"empty source", 0, 4, 2, 2, ".........."},
    {"4e9 wide from 2", -1999999995, 2000000005, 0, 2, "0000011111"},
    {"4e9 wide reversed from 2", 2000000005, -1999999995, 0, 2, "1111100000"},
    {"4 wide from a 4e9 wide source", 0, 4, -2000000000, 2000000000, "..0......."},
    {"whole range onto whole range", INT32_MIN, INT32_MAX, INT32_MIN, INT32_MAX, "012345...."},
    {"whole range reversed twice", INT32_MAX, INT32_MIN, INT32_MAX, INT32_MIN, "012345...."},
};

std::string Strip(const TBitmap& b, bool down) {
  std::string out;
  for (int32_t i = 0; i < 10; ++i) {
    uint32_t raw = down ? b.Row(i)[0] : b.Row(0)[i];
    // The axis across the strip is 0, so adding both coordinates gives the index along it in
    // either direction: pixel 3 of a downward strip is 3 * 4096, which reads as 0 + 3.
    out += raw == kUntouched ? '.' : static_cast<char>('0' + SrcX(raw) + SrcY(raw));
  }
  return out;
}

TEST(CopyRect, StripsAcrossAndDown) {
  for (bool down : {false, true}) {
    for (const auto& c : kStrips) {
      SCOPED_TRACE(std::string(c.name) + (down ? ", down" : ", across"));
      TBitmap src = down ? Coordinates(1, 6) : Coordinates(6, 1);
      TBitmap dst(down ? 1 : 10, down ? 10 : 1, plat::FromRaw(kUntouched));
      const TRect d = down ? TRect{0, c.d_from, 1, c.d_to} : TRect{c.d_from, 0, c.d_to, 1};
      const TRect s = down ? TRect{0, c.s_from, 1, c.s_to} : TRect{c.s_from, 0, c.s_to, 1};
      dst.Canvas().CopyRect(d, src.Canvas(), s);
      EXPECT_EQ(Strip(dst, down), c.expected);
    }
  }
}

// ---- The scene's own copies ---------------------------------------------------

class SceneCopy : public ::testing::Test {
 protected:
  TBitmap scene{400, 300, plat::FromRaw(kUntouched)};
  bool Untouched(int32_t x, int32_t y) const { return scene.Row(y)[x] == kUntouched; }
};

// The moon's source runs 67 rows past its picture: those rows keep the scene.
TEST_F(SceneCopy, SourcePastItsPictureCopiesOnlyItsInside) {
  struct Case {
    int32_t x, y;
  };
  const TBitmap moon = Coordinates(55, 69);
  // The three places cover no clipping, the left and bottom edges, and the right and top edges. In
  // each, some rows past the picture are still on the scene: from y 200 the picture ends at 269,
  // leaving 31 rows that must stay untouched.
  for (Case c : {Case{100, 50}, Case{-30, 200}, Case{370, -20}}) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    scene.Fill({0, 0, 400, 300}, plat::FromRaw(kUntouched));
    TBitmap m = moon;
    scene.Canvas().CopyRect({c.x, c.y, c.x + 55, c.y + 136}, m.Canvas(), {0, 0, 55, 136});
    for (int32_t y = std::max(c.y, 0); y < std::min(c.y + 136, 300); ++y) {
      for (int32_t x = std::max(c.x, 0); x < std::min(c.x + 55, 400); ++x) {
        const uint32_t raw = scene.Row(y)[x];
        if (y - c.y < 69) {
          ASSERT_EQ(SrcX(raw), x - c.x);
          ASSERT_EQ(SrcY(raw), y - c.y);
        } else {
          ASSERT_TRUE(Untouched(x, y)) << x << "," << y;
        }
      }
    }
  }
}

// A zombie shrunk to grow -35 is one column wide, mirrored: its left column.
TEST_F(SceneCopy, ZombieOneColumnWide) {
  TBitmap zombie = Coordinates(69, 99);
  const int32_t x = 100, y = 50, g = -35;
  // Left is 135 and right 134, so the span is reversed and covers column 134 alone, which is x +
  // 34. Its single step is step 0 and reads source column 0. Top and bottom stay in order, 85 to
  // 114, so 99 source rows shrink to 29.
  scene.Canvas().CopyRect({x - g, y - g, x + 69 + g, y + 99 + g}, zombie.Canvas(), {0, 0, 69, 99});
  for (int32_t row = 0; row < 300; ++row) {
    const bool inside = row >= y - g && row < y + 99 + g;
    ASSERT_EQ(Untouched(x + 34, row), !inside) << row;
    if (inside) {
      ASSERT_EQ(SrcX(scene.Row(row)[x + 34]), 0);
    }
    ASSERT_TRUE(Untouched(x + 33, row) && Untouched(x + 35, row));
  }
  EXPECT_EQ(scene.Row(y - g)[x + 34], 0u);  // source (0, 0) on the top row
}

// The banner's zoom reads the strip from the scene it draws on: the result
// must be what a copy through a separate picture gives.
TEST(CopyRectOverlap, SameCanvasReadsAsThroughACopy) {
  struct Case {
    const char* name;
    TRect dest, source;
  };
  // The two shifts go opposite ways, so an in-place copy in one fixed order would smear at least
  // one of them. The mirror needs more than a choice of order: once columns 399 down to 200 are
  // written from 0 to 199, column 199 would read 200, which already holds a new value.
  const Case cases[] = {
      {"MISS zoom, k 3", {150 - 30, 10 - 6, 250 + 30, 40 + 6}, {150, 10, 250, 40}},
      {"streak 20 zoom, k 3", {100 - 87, 10 - 23, 300 + 87, 40 + 23}, {100, 10, 300, 40}},
      {"strip wider than the scene", {-60, -5, 460, 55}, {-20, 10, 420, 40}},
      {"shift right by one", {1, 0, 400, 300}, {0, 0, 399, 300}},
      {"shift left and up by one", {0, 0, 399, 299}, {1, 1, 400, 300}},
      {"mirror in place", {400, 0, 0, 300}, {0, 0, 400, 300}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TBitmap scene = Coordinates(400, 300);
    TBitmap expected = scene;
    TBitmap separate = scene;
    expected.Canvas().CopyRect(c.dest, separate.Canvas(), c.source);
    scene.Canvas().CopyRect(c.dest, scene.Canvas(), c.source);
    for (int32_t y = 0; y < 300; ++y)
      ASSERT_TRUE(std::equal(scene.Row(y), scene.Row(y) + 400, expected.Row(y))) << "row " << y;
  }
}

// ---- Against the rule applied pixel by pixel ----------------------------------

// The rule taken literally: every step of both spans, no clipping cleverness.
void NaiveCopy(TBitmap& dst, const TRect& d, const TBitmap& src, const TRect& s) {
  auto axis = [](int64_t from, int64_t to, int64_t& start, int& dir, int64_t& len) {
    dir = to >= from ? 1 : -1;
    // A backward span begins one before its from edge, as edges lie between pixels: 5 to 1 starts
    // at 4 and takes 4 steps.
    start = to >= from ? from : from - 1;
    len = to >= from ? to - from : from - to;
  };
  int64_t dx0, dy0, sx0, sy0, n, h, m, sh;
  int ddx, ddy, sdx, sdy;
  axis(d.Left, d.Right, dx0, ddx, n), axis(d.Top, d.Bottom, dy0, ddy, h);
  axis(s.Left, s.Right, sx0, sdx, m), axis(s.Top, s.Bottom, sy0, sdy, sh);
  // An empty source has to stop here. With m at 0 the loops would still run, and each step would
  // read source column sx0 and paint it.
  if (n == 0 || h == 0 || m == 0 || sh == 0) return;
  for (int64_t j = 0; j < h; ++j) {
    for (int64_t i = 0; i < n; ++i) {
      const int64_t dx = dx0 + ddx * i, dy = dy0 + ddy * j;
      // The factors are non-negative, so integer division rounds down, and i below n keeps the
      // source step below m.
      const int64_t sx = sx0 + sdx * (i * m / n), sy = sy0 + sdy * (j * sh / h);
      // A pixel off the target is skipped but its step still counts, so clipping does not move the
      // source of the pixels that remain.
      if (dx < 0 || dy < 0 || dx >= dst.Width() || dy >= dst.Height()) continue;
      if (sx < 0 || sy < 0 || sx >= src.Width() || sy >= src.Height()) continue;
      dst.Row(dy)[dx] = src.Row(sy)[sx];
    }
  }
}

TEST(CopyRect, RandomRectanglesMatchTheRuleTakenLiterally) {
  std::mt19937 rng(7);
  // Gives -14 to 26, so edges fall before, in and after pictures at most 9 pixels wide, and spans
  // can come out reversed or empty. The fixed seed repeats the same rectangles on each run.
  auto coord = [&] { return static_cast<int32_t>(rng() % 41) - 14; };
  for (int round = 0; round < 4000; ++round) {
    const bool same = round % 4 == 0;
    TBitmap src = Coordinates(7, 5);
    TBitmap dst = same ? src : TBitmap(9, 6, plat::FromRaw(kUntouched));
    const TRect d{coord(), coord(), coord(), coord()}, s{coord(), coord(), coord(), coord()};
    TBitmap expected = dst;
    // Runs before CopyRect, because in a same-picture round it reads dst, which must still hold
    // its old pixels.
    NaiveCopy(expected, d, same ? dst : src, s);
    dst.Canvas().CopyRect(d, same ? dst.Canvas() : src.Canvas(), s);
    for (int32_t y = 0; y < dst.Height(); ++y)
      ASSERT_TRUE(std::equal(dst.Row(y), dst.Row(y) + dst.Width(), expected.Row(y)))
          << "round " << round << " dest (" << d.Left << "," << d.Top << ")-(" << d.Right << ","
          << d.Bottom << ") source (" << s.Left << "," << s.Top << ")-(" << s.Right << ","
          << s.Bottom << ")";
  }
}

// ---- Size does not cost -------------------------------------------------------

TEST(CopyRect, HugeRectanglesCostOnlyTheirVisiblePixels) {
  TBitmap banner = Coordinates(400, 30);
  TBitmap scene(400, 300, plat::FromRaw(kUntouched));
  const auto start = std::chrono::steady_clock::now();
  for (int k = 0; k < 10; ++k) {
    scene.Canvas().CopyRect({-2000000000, 10, 2000000000, 40}, banner.Canvas(), {0, 0, 400, 30});
    scene.Canvas().CopyRect({2000000000, -2000000000, -2000000000, 2000000000}, scene.Canvas(),
                            {0, 0, 400, 300});
  }
  const auto ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  EXPECT_LT(ms, 500.0) << "walking every pixel of these rectangles would take minutes";
  // Column c of the first copy reads floor((c + 2e9) * 400 / 4e9) = 200.
  scene.Fill({0, 0, 400, 300}, plat::FromRaw(kUntouched));
  scene.Canvas().CopyRect({-2000000000, 10, 2000000000, 40}, banner.Canvas(), {0, 0, 400, 30});
  // One source column covers 10 million target columns, so all 400 visible ones fall within column
  // 200, and both ends of the row read the same.
  EXPECT_EQ(SrcX(scene.Row(10)[0]), 200);
  EXPECT_EQ(SrcX(scene.Row(39)[399]), 200);
  EXPECT_EQ(scene.Row(9)[0], kUntouched);
  EXPECT_EQ(scene.Row(40)[0], kUntouched);
}

// ---- The bitmap under the canvas ----------------------------------------------

TEST(Bitmap, CopyOwnsItsCanvasAndKeepsItsSettings) {
  TBitmap a(4, 3, plat::clRed);
  a.Canvas().Font.Size = 33;
  a.Canvas().Brush.Color = plat::clNavy;
  TBitmap b = a;
  // A canvas still tied to a would send drawing made through b into a's pixels, and the copy from
  // blue below would then show in a.
  EXPECT_EQ(&b.Canvas().Bitmap(), &b);
  EXPECT_EQ(b.Canvas().Font.Size, 33);
  EXPECT_EQ(b.Canvas().Brush.Color, plat::clNavy);
  TBitmap blue(4, 3, plat::clBlue);
  b.Canvas().CopyRect({0, 0, 4, 3}, blue.Canvas(), {0, 0, 4, 3});
  EXPECT_EQ(b.Pixel(0, 0), plat::clBlue);
  EXPECT_EQ(a.Pixel(0, 0), plat::clRed);

  TBitmap c;
  c = a;
  EXPECT_EQ(&c.Canvas().Bitmap(), &c);
  EXPECT_EQ(c.Canvas().Font.Size, 33);
  EXPECT_EQ(c.Width(), 4);
  EXPECT_EQ(c.Pixel(3, 2), plat::clRed);
}

// The presenter lends the window's shared memory to the form's picture:
// writes land there, and nothing that takes its own pixels keeps writing
// into memory it was lent.
TEST(Bitmap, LentMemoryHoldsThePictureUntilItsOwnIsTaken) {
  // The raw form of each colour is read from a bitmap, so the memory checks depend on no channel
  // order.
  const uint32_t red = TBitmap(1, 1, plat::clRed).Row(0)[0];
  const uint32_t blue = TBitmap(1, 1, plat::clBlue).Row(0)[0];
  std::vector<uint32_t> memory(4 * 3, blue);
  TBitmap b;
  b.UseMemory(memory.data(), 4, 3);
  ASSERT_TRUE(b.Uses(memory.data()));
  EXPECT_EQ(b.Width(), 4);
  EXPECT_EQ(b.Pixel(3, 2), plat::clBlue) << "what the memory holds is the picture";
  EXPECT_EQ(b.Damage(), (std::vector<plat::TRect>{{0, 0, 4, 3}}));
  // Paints columns 1 and 2 of row 1, which are memory[5] and memory[6]; memory[7] lies past the
  // right edge and stays blue.
  b.Fill({1, 1, 3, 2}, plat::clRed);
  EXPECT_EQ(memory[1 * 4 + 1], red);
  EXPECT_EQ(memory[1 * 4 + 3], blue);

  TBitmap copy = b;
  EXPECT_FALSE(copy.Lent());
  copy.Fill({0, 0, 4, 3}, plat::clWhite);
  EXPECT_EQ(memory[0], blue) << "a copy writes to pixels of its own";
  EXPECT_EQ(b.Pixel(1, 1), plat::clRed);

  struct Case {
    const char* what;
    void (*take_own)(TBitmap&);
  };
  const Case cases[] = {
      {"SetSize", [](TBitmap& p) { p.SetSize(4, 3, plat::clBlack); }},
      {"assignment", [](TBitmap& p) { p = TBitmap(4, 3, plat::clBlack); }},
      {"a load",
       [](TBitmap& p) {
         const std::string file = bmptest::Solid24(4, 3, plat::clBlack);
         p.LoadFromMemory(file.data(), file.size());
       }},
  };
  for (const Case& c : cases) {
    std::fill(memory.begin(), memory.end(), blue);
    TBitmap p;
    // What keeps the memory mapped (the window's shared pixmap may go first).
    const auto keeper = std::make_shared<int>(0);
    p.UseMemory(memory.data(), 4, 3, keeper);
    // One count is held by this loop and one by p, so a drop to 1 below means p gave up its share.
    EXPECT_EQ(keeper.use_count(), 2) << c.what << ": held while lent";
    c.take_own(p);
    EXPECT_FALSE(p.Lent()) << c.what;
    EXPECT_EQ(keeper.use_count(), 1) << c.what << ": let go with the memory";
    EXPECT_EQ(p.Pixel(0, 0), plat::clBlack) << c.what;
    p.Fill({0, 0, 4, 3}, plat::clRed);
    EXPECT_EQ(memory[0], blue) << c.what << ": the lent memory is let go";
  }
}

TEST(Bitmap, FillIsClippedAndPixelsOutsideAreIgnored) {
  TBitmap b(5, 4, plat::clBlack);
  b.Fill({-10, 2, 2, 100}, plat::clYellow);
  b.Fill({3, 3, 1, 1}, plat::clWhite);  // reversed: nothing
  // If columns were not checked, then with rows stored end to end x 5 of row 0 would land on
  // column 0 of row 1, and x -1 before the first pixel.
  b.SetPixel(-1, 0, plat::clWhite);
  b.SetPixel(5, 0, plat::clWhite);
  const char* expected[] = {".....", ".....", "yy...", "yy..."};
  for (int32_t y = 0; y < 4; ++y)
    for (int32_t x = 0; x < 5; ++x)
      EXPECT_EQ(b.Pixel(x, y), expected[y][x] == 'y' ? plat::clYellow : plat::clBlack) << x << "," << y;
  EXPECT_EQ(b.Pixel(0, 4), TBitmap::kNoPixel);
  b.SetSize(2, 1, plat::clAqua);
  EXPECT_EQ(b.Width(), 2);
  EXPECT_EQ(b.Pixel(1, 0), plat::clAqua);
  // A negative width leaves an empty bitmap even though the height is positive.
  b.SetSize(-3, 7);
  EXPECT_TRUE(b.Empty());
}

}  // namespace
