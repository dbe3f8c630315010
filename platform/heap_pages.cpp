#include "platform/heap_pages.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace plat {

namespace {

#ifndef MADV_COLLAPSE
constexpr int MADV_COLLAPSE = 25;  // Linux 6.1; older headers lack it
#endif

constexpr uintptr_t kPage = kHugePageBytes;

// Main thread only: the loop's period hook calls Settle.
uintptr_t heap_start = 0, marked_from = 0, marked_to = 0;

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
