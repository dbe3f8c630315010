#include "platform/recent_pictures.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using plat::FileStamp;
using plat::RecentPictures;

constexpr int64_t kReadAt = 1'000'000;
constexpr int64_t kSettle = RecentPictures::kSettleSeconds;

FileStamp Stamp(int64_t changed_s, int64_t modified_s) {
  return {.device = 8,
          .inode = 1234,
          .size = 4,
          .modified_s = modified_s,
          .modified_ns = 500,
          .changed_s = changed_s,
          .changed_ns = 700};
}

const plat::Pixels kPixels = {1, 2, 3, 4, 5, 6};

// A picture read once is found again by its file's stamp only when the
// stamp is the file's as it was read and the file had settled by then.
TEST(RecentPictures, FoundByStampOnlyWhenTheFileHadSettled) {
  struct Case {
    const char* name;
    FileStamp kept;
    FileStamp looked_up;
    bool found;
  };
  const FileStamp old = Stamp(kReadAt - 3600, kReadAt - 7200);
  const auto with = [&](auto change) {
    FileStamp s = old;
    change(s);
    return s;
  };
  const Case cases[] = {
      {"unchanged since long before the read", old, old, true},
      {"changed just long enough before", Stamp(kReadAt - kSettle, kReadAt - 7200),
       Stamp(kReadAt - kSettle, kReadAt - 7200), true},
      {"changed a second before the read", Stamp(kReadAt - 1, kReadAt - 7200), Stamp(kReadAt - 1, kReadAt - 7200),
       false},
      {"changed as it was read", Stamp(kReadAt, kReadAt), Stamp(kReadAt, kReadAt), false},
      {"modification time set in the future", Stamp(kReadAt - 3600, kReadAt + 3600),
       Stamp(kReadAt - 3600, kReadAt + 3600), false},
      {"changed since, in the same second", old, with([](FileStamp& s) { s.changed_ns += 1; }), false},
      {"modified since", old, with([](FileStamp& s) { s.modified_s += 1; }), false},
      {"another size", old, with([](FileStamp& s) { s.size += 1; }), false},
      {"another file", old, with([](FileStamp& s) { s.inode += 1; }), false},
      {"another disk", old, with([](FileStamp& s) { s.device += 1; }), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecentPictures recent;
    recent.Keep("BMxx", c.kept, kReadAt, 3, 2, kPixels.data());
    const RecentPictures::Picture* p = recent.FindByStamp(c.looked_up);
    ASSERT_EQ(p != nullptr, c.found);
    if (p) {
      EXPECT_EQ(*p->pixels, kPixels);
      EXPECT_EQ(p->width, 3);
      EXPECT_EQ(p->height, 2);
    }
  }
}

// A file changed too recently to trust its stamp is found by its bytes,
// and the read stamps the picture anew: settled by a later read, its stamp
// then finds it without reading.
TEST(RecentPictures, FoundByBytesAndStampedByTheRead) {
  RecentPictures recent;
  const FileStamp fresh = Stamp(kReadAt - 1, kReadAt - 1);
  recent.Keep("BMaa", fresh, kReadAt, 3, 2, kPixels.data());
  EXPECT_EQ(recent.FindByStamp(fresh), nullptr);
  EXPECT_EQ(recent.FindByBytes("BMab", fresh, kReadAt), nullptr);
  ASSERT_NE(recent.FindByBytes("BMaa", fresh, kReadAt), nullptr);
  EXPECT_EQ(recent.FindByStamp(fresh), nullptr);  // still too soon
  ASSERT_NE(recent.FindByBytes("BMaa", fresh, kReadAt + 60), nullptr);
  ASSERT_NE(recent.FindByStamp(fresh), nullptr);
  // Read with another stamp (the file replaced by one of the same bytes):
  // the old stamp no longer finds it.
  const FileStamp replaced = Stamp(kReadAt - 3600, kReadAt - 3600);
  ASSERT_NE(recent.FindByBytes("BMaa", replaced, kReadAt + 60), nullptr);
  EXPECT_EQ(recent.FindByStamp(fresh), nullptr);
  EXPECT_NE(recent.FindByStamp(replaced), nullptr);
}

// One more picture than it keeps pushes out the one used least recently;
// a picture too large to keep is not kept.
TEST(RecentPictures, KeepsTheMostRecentlyUsed) {
  RecentPictures recent;
  const auto bytes = [](size_t i) { return "BM" + std::to_string(i); };
  const auto stamp = [](size_t i) {
    FileStamp s = Stamp(kReadAt - 3600, kReadAt - 3600);
    s.inode = i;
    return s;
  };
  for (size_t i = 0; i < RecentPictures::kCount; ++i)
    recent.Keep(bytes(i), stamp(i), kReadAt, 3, 2, kPixels.data());
  ASSERT_NE(recent.FindByStamp(stamp(0)), nullptr);  // now the most recently used
  recent.Keep(bytes(99), stamp(99), kReadAt, 3, 2, kPixels.data());
  EXPECT_NE(recent.FindByStamp(stamp(0)), nullptr);
  EXPECT_EQ(recent.FindByStamp(stamp(1)), nullptr);
  EXPECT_EQ(recent.FindByBytes(bytes(1), stamp(1), kReadAt), nullptr);
  for (size_t i = 2; i < RecentPictures::kCount; ++i) EXPECT_NE(recent.FindByStamp(stamp(i)), nullptr) << i;
  EXPECT_NE(recent.FindByStamp(stamp(99)), nullptr);

  const std::vector<uint32_t> large(RecentPictures::kMaxBytes / sizeof(uint32_t) + 1);
  recent.Keep("BMlarge", stamp(100), kReadAt, static_cast<int32_t>(large.size()), 1, large.data());
  EXPECT_EQ(recent.FindByStamp(stamp(100)), nullptr);
  const std::string long_file(RecentPictures::kMaxBytes + 1, 'x');
  recent.Keep(long_file, stamp(101), kReadAt, 3, 2, kPixels.data());
  EXPECT_EQ(recent.FindByStamp(stamp(101)), nullptr);
}

// Pixels a picture still reads are not written over when a new picture
// takes their place; pixels no one reads are.
TEST(RecentPictures, KeepsPixelsStillReadWhereTheyAre) {
  const plat::Pixels newer = {9, 8, 7, 6, 5, 4};
  const FileStamp first = Stamp(kReadAt - 3600, kReadAt - 3600);
  const auto stamp = [&](size_t i) {
    FileStamp s = first;
    s.inode = i;
    return s;
  };
  for (const bool still_read : {true, false}) {
    SCOPED_TRACE(still_read ? "still read" : "read by no one");
    RecentPictures recent;
    recent.Keep("BM0", first, kReadAt, 3, 2, kPixels.data());
    std::shared_ptr<const plat::Pixels> reader = recent.FindByStamp(first)->pixels;
    const plat::Pixels* storage = reader.get();
    if (!still_read) reader.reset();
    // Pushes every picture out, the first one first.
    for (size_t i = 1; i <= RecentPictures::kCount; ++i)
      recent.Keep("BM" + std::to_string(i), stamp(i), kReadAt, 3, 2, newer.data());
    if (still_read) {
      EXPECT_EQ(*reader, kPixels);
    }
    bool reused = false;
    for (size_t i = 1; i <= RecentPictures::kCount; ++i) {
      const RecentPictures::Picture* p = recent.FindByStamp(stamp(i));
      ASSERT_NE(p, nullptr);
      EXPECT_EQ(*p->pixels, newer);
      reused = reused || p->pixels.get() == storage;
    }
    EXPECT_EQ(reused, !still_read);
  }
}

}  // namespace
