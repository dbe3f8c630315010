#include "platform/heap_pages.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace plat {

namespace {

#ifndef MADV_COLLAPSE
constexpr int MADV_COLLAPSE = 25;  // Linux 6.1; older headers lack it
#endif

constexpr uintptr_t kPage = kHugePageBytes;

// Main thread only: the loop's period hook calls Settle.
uintptr_t heap_start = 0, marked_from = 0, marked_to = 0;

// The blocks Start keeps below the boundary: held here so that they stay
// reachable (leak checkers) and are never freed.
constexpr size_t kFillBlock = 64 << 10;  // under glibc's mmap threshold: from brk
constexpr size_t kMaxFill = kPage / kFillBlock + 8;
std::array<void*, kMaxFill> fill{};
bool started = false;

// "never" is the only setting under which marking a range does nothing.
bool KernelMakesHugePages() {
  std::string line;
  std::getline(std::ifstream("/sys/kernel/mm/transparent_hugepage/enabled"), line);
  return !line.empty() && line.find("[never]") == std::string::npos;
}

// Where the heap begins: its line in our own map, read once.
uintptr_t HeapStart() {
  FILE* maps = std::fopen("/proc/self/maps", "re");
  if (!maps) return 0;
  char line[512];
  unsigned long from = 0, to = 0;
  uintptr_t start = 0;
  while (std::fgets(line, sizeof line, maps)) {
    if (std::strstr(line, "[heap]") && std::sscanf(line, "%lx-%lx", &from, &to) == 2) {
      start = from;
      break;
    }
  }
  std::fclose(maps);
  return start;
}

}  // namespace

void HeapPages::Start() {
  if (started) return;
  started = true;
  const uintptr_t start = HeapStart(), end = reinterpret_cast<uintptr_t>(::sbrk(0));
  if (start == 0 || end == static_cast<uintptr_t>(-1) || !KernelMakesHugePages()) return;
  const uintptr_t boundary = (end + kPage - 1) / kPage * kPage;
  // Each block comes from the top of the heap, just above the last; the
  // last ends a few bytes short of the boundary, so the next small block
  // is the first above it. A block from elsewhere (a sanitizer's or a
  // debugger's allocator) means there is no brk heap to arrange.
  bool brk_heap = false;
  size_t n = 0, tries = 0;
  for (size_t want = kFillBlock; n < fill.size() && tries < 2 * fill.size(); ++tries) {
    void* block = std::malloc(want);
    const auto at = reinterpret_cast<uintptr_t>(block);
    const bool from_brk = block && at >= start && at < boundary + kPage;
    brk_heap = brk_heap || from_brk;
    if (!from_brk || at >= boundary) {  // elsewhere, or already past it
      std::free(block);
      break;
    }
    if (at + want > boundary) {
      // Too long: given back (to the top it came from) for a shorter one
      // that leaves room for the next block's bookkeeping (16 bytes in
      // glibc), unless nothing useful fits.
      std::free(block);
      if (boundary - at <= 256) break;
      want = boundary - at - 64;
      continue;
    }
    fill[n++] = block;
    want = kFillBlock;
  }
  if (!brk_heap) return;
  mallopt(M_TOP_PAD, static_cast<int>(kPage));
  mallopt(M_TRIM_THRESHOLD, static_cast<int>(2 * kPage));
  heap_start = start;
  marked_from = marked_to = boundary;
}

void HeapPages::Settle() {
  // sbrk(0) is glibc's note of the heap's end: no system call.
  const auto end = reinterpret_cast<uintptr_t>(::sbrk(0));
  if (end == static_cast<uintptr_t>(-1)) return;
  if (heap_start == 0) {
    heap_start = HeapStart();
    if (heap_start == 0) return;
    marked_from = marked_to = (heap_start + kPage - 1) / kPage * kPage;
  }
  const uintptr_t to = end / kPage * kPage;
  // Given back (malloc trims the heap's top): what grows there again is a
  // new stretch, to be marked anew.
  if (to < marked_to) marked_to = std::max(marked_from, to);
  if (to <= marked_to) return;
  void* grown = reinterpret_cast<void*>(marked_to);
  const size_t length = to - marked_to;
  // Both fail harmlessly where there are no huge pages: the memory stays
  // as it was.
  ::madvise(grown, length, MADV_HUGEPAGE);
  ::madvise(grown, length, MADV_COLLAPSE);
  marked_to = to;
}

void HeapPages::Marked(uintptr_t& from, uintptr_t& to) {
  from = marked_from;
  to = marked_to;
}

}  // namespace plat
