#include "platform/heap_pages.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/sanitizers.h"
#include "tests/vm_flags.h"

namespace {

using plat::HeapPages;

// Small blocks come from the heap's brk area: grown by a few huge pages,
// filled, settled, and still holding what they held.
TEST(HeapPages, GrownHeapIsMarkedAndKeepsItsContents) {
  if (!KernelHasHugePages()) GTEST_SKIP() << "no transparent huge pages in this kernel";
#ifdef HOLLOWMERE_ADDRESS_SANITIZER
  GTEST_SKIP() << "the sanitizer's allocator has no brk heap";
#endif
  HeapPages::Settle();
  uintptr_t from0 = 0, to0 = 0;
  HeapPages::Marked(from0, to0);

  // Until the heap itself has grown by 8 MB: what earlier tests freed is
  // used up first.
  std::vector<char*> blocks;
  const size_t block = 32 << 10;  // under glibc's mmap threshold: from brk
  const uintptr_t brk0 = reinterpret_cast<uintptr_t>(::sbrk(0));
  while (reinterpret_cast<uintptr_t>(::sbrk(0)) < brk0 + 4 * plat::kHugePageBytes && blocks.size() < 8192) {
    blocks.push_back(static_cast<char*>(std::malloc(block)));
    std::memset(blocks.back(), static_cast<int>(blocks.size() & 0xFF), block);
  }
  HeapPages::Settle();
  uintptr_t from = 0, to = 0;
  HeapPages::Marked(from, to);
  EXPECT_EQ(from, from0) << "where marking starts does not move";
  EXPECT_GE(to, to0 + plat::kHugePageBytes) << "8 MB of growth holds whole huge pages";
  EXPECT_LE(to, reinterpret_cast<uintptr_t>(::sbrk(0)));
  EXPECT_EQ(from % plat::kHugePageBytes, 0u);
  EXPECT_EQ(to % plat::kHugePageBytes, 0u);
  for (uintptr_t at = std::max(from, to0); at < to; at += plat::kHugePageBytes)
    EXPECT_TRUE(MarkedForHugePages(at)) << std::hex << at << ": " << VmFlagsAt(at);

  int changed = 0;
  for (size_t i = 0; i < blocks.size(); ++i)
    for (size_t j = 0; j < block; j += 4096) changed += blocks[i][j] != static_cast<char>((i + 1) & 0xFF);
  EXPECT_EQ(changed, 0) << "collapsing moved the contents, not changed them";

  // Nothing grew: nothing more is marked.
  HeapPages::Settle();
  uintptr_t from2 = 0, to2 = 0;
  HeapPages::Marked(from2, to2);
  EXPECT_EQ(to2, to);
  for (char* b : blocks) std::free(b);
}

}  // namespace
