/*
 * Exercises the allocator behind picture pixels: blocks of many sizes, joining of freed
 * neighbours, four threads at once, and a picture's own storage. Take allocates a block and fills
 * it from its seed; Intact works the same words out again later, so a block written through
 * another one fails. The usage counters are shared by all tests, so each check compares them with
 * a reading taken earlier in the same test. Free is given the byte count that Allocate got. Builds
 * without regions skip the region checks or expect the used count to stay put.
 */
#include "platform/pixel_memory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <random>
#include <thread>
#include <vector>

#include "tests/vm_flags.h"

namespace {

using plat::PixelMemory;

constexpr size_t kLarge = PixelMemory::kLargeBytes;
constexpr size_t kRegion = PixelMemory::kRegionBytes;

// A block filled with a pattern of its own, checked whole later: blocks
// handed out twice, or overlapping, show as a pattern overwritten.
struct Block {
  uint32_t* p = nullptr;
  size_t bytes = 0;
  uint32_t seed = 0;

  void Fill() const {
    // The multiplier is odd, so modulo 2^32 two different seeds never give the same word at the
    // same index.
    for (size_t i = 0; i < bytes / 4; ++i) p[i] = seed * 0x9E3779B1u + static_cast<uint32_t>(i);
  }
  bool Intact() const {
    for (size_t i = 0; i < bytes / 4; ++i)
      if (p[i] != seed * 0x9E3779B1u + static_cast<uint32_t>(i)) return false;
    return true;
  }
};

Block Take(size_t bytes, uint32_t seed) {
  Block b{static_cast<uint32_t*>(PixelMemory::Allocate(bytes)), bytes, seed};
  b.Fill();
  return b;
}

TEST(PixelMemory, BlocksOfEverySizeHoldTheirPixelsAndAllComeBack) {
  const PixelMemory::Usage before = PixelMemory::InUse();
  struct Case {
    const char* name;
    size_t bytes;
    bool from_region;
  };
  // The limit is inclusive: kLarge itself comes from a region, kLarge - 4 does not.
  const Case cases[] = {
      {"a small sprite", 4 * 37 * 25, false},
      {"just under the large size", kLarge - 4, false},
      {"the large size", kLarge, true},
      {"a scene", 4 * 400 * 300, true},
      {"not a whole page", kLarge + 4, true},
      {"the scaled block", 4 * 1024 * 1024, true},
      {"more than a region", kRegion + 4096, true},
  };
  std::vector<Block> blocks;
  uint32_t seed = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Read anew for each case, because the blocks of the earlier cases are still held and counted.
    const PixelMemory::Usage at = PixelMemory::InUse();
    blocks.push_back(Take(c.bytes, seed++));
    const uintptr_t address = reinterpret_cast<uintptr_t>(blocks.back().p);
    EXPECT_EQ(address % alignof(std::max_align_t), 0u);
    if (c.from_region && PixelMemory::kRegions) {
      EXPECT_EQ(address % 4096, 0u) << "rows of a large picture start on a page";
      // At least, not exactly: a size such as kLarge + 4 is no whole number of pages and may count
      // for more.
      EXPECT_GE(PixelMemory::InUse().used, at.used + c.bytes);
    } else {
      EXPECT_EQ(PixelMemory::InUse().used, at.used);
    }
  }
  // Checked only after the last block is taken, so that a later block laid over an earlier one
  // shows.
  for (size_t i = 0; i < blocks.size(); ++i) EXPECT_TRUE(blocks[i].Intact()) << cases[i].name;
  for (const Block& b : blocks) PixelMemory::Free(b.p, b.bytes);
  const PixelMemory::Usage after = PixelMemory::InUse();
  EXPECT_EQ(after.used, before.used);
  // The region made for the block larger than a region went back.
  EXPECT_LE(after.mapped, std::max(before.mapped, kRegion));
}

// Neighbours given back join: a block as large as both fits where they were.
TEST(PixelMemory, FreedNeighboursJoin) {
  if (!PixelMemory::kRegions) GTEST_SKIP() << "every block from the heap in this build";
  const size_t mb = size_t{1} << 20;
  const Block a = Take(mb, 1), b = Take(mb, 2), c = Take(mb, 3);
  ASSERT_EQ(reinterpret_cast<char*>(b.p), reinterpret_cast<char*>(a.p) + mb) << "first fit, in order";
  const PixelMemory::Usage with_three = PixelMemory::InUse();
  PixelMemory::Free(b.p, b.bytes);
  // With b already free, giving back a has to join it to the free block after it. c stays held, so
  // the gap is exactly 2 MB.
  PixelMemory::Free(a.p, a.bytes);
  const Block both = Take(2 * mb, 4);
  EXPECT_EQ(both.p, a.p);
  EXPECT_EQ(PixelMemory::InUse().mapped, with_three.mapped) << "no new region for it";
  EXPECT_TRUE(c.Intact());
  PixelMemory::Free(both.p, both.bytes);
  PixelMemory::Free(c.p, c.bytes);
}

// The loader keeps pictures on its own thread while the scene loads on the
// main one: blocks taken and given back at once never meet.
TEST(PixelMemory, ThreadsTakingAndGivingBackAtOnce) {
  const PixelMemory::Usage before = PixelMemory::InUse();
  std::vector<std::thread> threads;
  // Each thread writes only its own element, and the sums are read after the joins, so no lock is
  // needed.
  std::vector<int> bad(4, 0);
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([t, &bad] {
      std::mt19937 random(static_cast<uint32_t>(t));
      std::vector<Block> held;
      for (int i = 0; i < 200; ++i) {
        if (!held.empty() && random() % 3 == 0) {
          const size_t k = random() % held.size();
          bad[t] += !held[k].Intact();
          PixelMemory::Free(held[k].p, held[k].bytes);
          held.erase(held.begin() + static_cast<std::ptrdiff_t>(k));
        } else {
          // Sizes run from kLarge to kLarge + 63 pages of 4096, never below the large size. Steps
          // stay under 200, so seeds differ across threads: thread 2 at step 15 uses 2015.
          held.push_back(Take(kLarge + 4096 * (random() % 64), static_cast<uint32_t>(t * 1000 + i)));
        }
      }
      for (const Block& b : held) {
        bad[t] += !b.Intact();
        PixelMemory::Free(b.p, b.bytes);
      }
    });
  }
  for (std::thread& th : threads) th.join();
  for (int t = 0; t < 4; ++t) EXPECT_EQ(bad[t], 0) << "thread " << t;
  EXPECT_EQ(PixelMemory::InUse().used, before.used);
}

TEST(PixelMemory, APictureVectorUsesIt) {
  const PixelMemory::Usage before = PixelMemory::InUse();
  {
    plat::Pixels scene(400 * 300, 7);
    if (!PixelMemory::kRegions) GTEST_SKIP() << "every block from the heap in this build";
    EXPECT_GE(PixelMemory::InUse().used, before.used + scene.size() * 4);
    if (KernelHasHugePages()) {
      const auto at = reinterpret_cast<uintptr_t>(scene.data());
      EXPECT_TRUE(MarkedForHugePages(at)) << VmFlagsAt(at);
    }
    plat::Pixels moved = std::move(scene);
    EXPECT_EQ(moved.back(), 7u);
  }
  // Both pictures have left their scope, so the block must have come back after the move.
  EXPECT_EQ(PixelMemory::InUse().used, before.used);
}

}  // namespace
