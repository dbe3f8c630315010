#include "platform/heap_pages.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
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

constexpr const char* kFreshHeap = "HOLLOWMERE_FRESH_HEAP";

// In a fresh process (the test below runs this binary again with
// kFreshHeap set), before anything else: the game's start (Start, then a
// window's libraries making a few MB of small blocks, the heap growing
// once more), then whether every one of those blocks lies on a stretch
// marked for huge pages. Exits with the number that do not, at most 99:
// a few, from what the process freed before Start, are used again first.
[[gnu::constructor]] void FreshHeapChild() {
  if (!std::getenv(kFreshHeap)) return;
  HeapPages::Start();
  std::vector<char*> blocks;
  blocks.reserve(40000);
  uint32_t seed = 12345;
  for (size_t total = 0; total < (size_t{3} << 20);) {
    seed = seed * 1103515245u + 12345u;
    const size_t size = 16 + (seed >> 16) % 2000;
    blocks.push_back(static_cast<char*>(std::malloc(size)));
    std::memset(blocks.back(), 1, size);
    total += size;
  }
  // The last of them may lie in the stretch the heap has only begun: the
  // next growth makes it whole.
  std::vector<char*> later;
  const uintptr_t brk = reinterpret_cast<uintptr_t>(::sbrk(0));
  while (reinterpret_cast<uintptr_t>(::sbrk(0)) == brk && later.size() < 4096)
    later.push_back(static_cast<char*>(std::malloc(4000)));
  HeapPages::Settle();
  const auto marked = MarkedRanges();
  int unmarked = 0;
  for (char* b : blocks) {
    const auto at = reinterpret_cast<uintptr_t>(b);
    unmarked += std::none_of(marked.begin(), marked.end(), [at](auto r) { return at >= r.first && at < r.second; });
  }
  std::_Exit(std::min(unmarked, 99));
}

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

// What the window's libraries allocate first would lie before the heap's
// first 2 MB boundary, where no huge page can be, without Start.
TEST(HeapPages, StartPutsTheFirstBlocksOnHugePages) {
  if (!KernelHasHugePages()) GTEST_SKIP() << "no transparent huge pages in this kernel";
#ifdef HOLLOWMERE_ADDRESS_SANITIZER
  GTEST_SKIP() << "the sanitizer's allocator has no brk heap";
#endif
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::setenv(kFreshHeap, "1", 1);
    ::execl("/proc/self/exe", "hollowmere_tests", "--gtest_list_tests", static_cast<char*>(nullptr));
    std::_Exit(127);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  // Of about 3,000 blocks; without Start, 99 or more in every run tried.
  EXPECT_LT(WEXITSTATUS(status), 30) << "blocks not on a marked stretch (99: 99 or more)";
}

}  // namespace
