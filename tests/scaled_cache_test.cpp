// A kept size drawn with a plain copy gives exactly the scaled copy from
// the source, wherever it lands on the target; what cannot be kept so is
// refused; a written source is never drawn from stale pixels; and keeping
// new sizes allocates nothing once the block exists.
#include "platform/scaled_cache.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/allocation_count.h"
#include "tests/pattern.h"

using plat::TBitmap;
using plat::TRect;

namespace {

// The pixels differing between the scaled copy of source onto dest and the
// plain copy of the kept rectangle, on a 160 x 120 target.
int32_t Mismatches(TBitmap& src, const TRect& source, const TBitmap& kept, const TRect& at, const TRect& dest) {
  TBitmap scaled(160, 120, plat::clBlack), plain(160, 120, plat::clBlack);
  scaled.Canvas().CopyRect(dest, src.Canvas(), source);
  plain.Canvas().CopyRect(dest, const_cast<TBitmap&>(kept).Canvas(), at);
  int32_t n = 0;
  for (int32_t y = 0; y < 120; ++y)
    for (int32_t x = 0; x < 160; ++x) n += scaled.Row(y)[x] != plain.Row(y)[x];
  return n;
}

struct Size {
  const char* name;
  TRect source;  // of a 69 x 99 picture
  int32_t w, h;
};

void PrintTo(const Size& s, std::ostream* os) { *os << s.name; }

class Kept : public ::testing::TestWithParam<Size> {};

TEST_P(Kept, DrawsAsTheScaledCopyWhereverItLands) {
  const Size& s = GetParam();
  TBitmap src = Pattern(69, 99, 3);
  plat::ScaledCache cache(256, 256);
  TRect at;
  const TBitmap* kept = cache.Find(src, s.source, s.w, s.h, at);
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(at.Right - at.Left, s.w);
  EXPECT_EQ(at.Bottom - at.Top, s.h);
  // Inside the target, and cut by each of its edges.
  const TRect places[] = {{10, 10, 10 + s.w, 10 + s.h},
                          {-17, -23, -17 + s.w, -23 + s.h},
                          {160 - s.w / 2, 120 - s.h / 3, 160 - s.w / 2 + s.w, 120 - s.h / 3 + s.h}};
  for (const TRect& dest : places)
    EXPECT_EQ(Mismatches(src, s.source, *kept, at, dest), 0) << "at " << dest.Left << "," << dest.Top;
  // Asked again, the same pixels are found where they were.
  TRect again;
  EXPECT_EQ(cache.Find(src, s.source, s.w, s.h, again), kept);
  EXPECT_EQ(again.Left, at.Left);
  EXPECT_EQ(again.Top, at.Top);
}

const Size kSizes[] = {
    {"Grown", {0, 0, 69, 99}, 89, 119},
    {"Shrunk", {0, 0, 69, 99}, 49, 79},
    {"TinyFromWhole", {0, 0, 69, 99}, 3, 2},
    {"WiderOnly", {0, 0, 69, 99}, 100, 99},
    {"PartOfTheSource", {5, 7, 60, 90}, 70, 41},
};

INSTANTIATE_TEST_SUITE_P(Sizes, Kept, ::testing::ValuesIn(kSizes),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ScaledCache, RefusesWhatAPlainCopyWouldNotDrawTheSame) {
  struct Refused {
    const char* what;
    TRect source;
    int32_t w, h;
  };
  const Refused cases[] = {
      {"its own size", {0, 0, 69, 99}, 69, 99},
      {"mirrored", {0, 0, 69, 99}, -49, 79},
      {"empty", {0, 0, 69, 99}, 0, 79},
      {"an empty source", {10, 10, 10, 50}, 40, 40},
      {"a source past the picture", {-5, 0, 69, 99}, 89, 119},
      {"a source past the far edge", {0, 0, 69, 100}, 89, 119},
      {"more than a quarter of the block", {0, 0, 69, 99}, 200, 90},
      {"wider than the block", {0, 0, 69, 99}, 300, 2},
  };
  TBitmap src = Pattern(69, 99, 4);
  plat::ScaledCache cache(256, 256);
  for (const Refused& c : cases) {
    TRect at{};
    EXPECT_EQ(cache.Find(src, c.source, c.w, c.h, at), nullptr) << c.what;
  }
}

// The source written after a size was kept, with the block not full and
// with it full: the next Find shows the new pixels.
TEST(ScaledCache, AWrittenSourceIsKeptAnew) {
  for (const bool fill_first : {false, true}) {
    TBitmap src = Pattern(69, 99, 5);
    plat::ScaledCache cache(160, 160);
    const TRect source{0, 0, 69, 99};
    TRect at;
    ASSERT_NE(cache.Find(src, source, 60, 80, at), nullptr);
    if (fill_first) {
      // 60 + 60 columns on the first shelf, then no room for another 80 rows.
      ASSERT_NE(cache.Find(src, source, 60, 81, at), nullptr);
      ASSERT_EQ(cache.Find(src, source, 61, 80, at), nullptr) << "the block should be full";
    }
    src.Canvas().CopyRect({0, 0, 69, 99}, Pattern(69, 99, 6).Canvas(), source);
    const TBitmap* kept = cache.Find(src, source, 61, 80, at);
    ASSERT_NE(kept, nullptr) << (fill_first ? "full" : "not full");
    EXPECT_EQ(Mismatches(src, source, *kept, at, {0, 0, 61, 80}), 0) << (fill_first ? "full" : "not full");
    kept = cache.Find(src, source, 60, 80, at);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(Mismatches(src, source, *kept, at, {0, 0, 60, 80}), 0) << (fill_first ? "full" : "not full");
  }
}

TEST(ScaledCache, KeepsNewSizesWithoutAllocating) {
  TBitmap src = Pattern(69, 99, 7);
  plat::ScaledCache cache(1024, 1024);
  TRect at;
  ASSERT_NE(cache.Find(src, {0, 0, 69, 99}, 70, 100, at), nullptr);
  alloc_count::Start();
  int32_t kept = 0;
  for (int32_t g = -30; g <= 30; ++g)
    kept += cache.Find(src, {0, 0, 69, 99}, 69 + 2 * g + 1, 99 + 2 * g, at) != nullptr;
  EXPECT_EQ(alloc_count::Stop(), 0);
  EXPECT_EQ(kept, 61);
}

}  // namespace
