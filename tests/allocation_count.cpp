/*
 * Replaces the program's global operator new and delete with malloc and free, and counts the calls
 * to new made between Start and Stop.
 */
#include "tests/allocation_count.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<bool> g_counting{false};
std::atomic<long> g_allocations{0};
}  // namespace

void* operator new(std::size_t size) {
  if (g_counting.load(std::memory_order_relaxed)) g_allocations.fetch_add(1, std::memory_order_relaxed);
  // malloc(0) may return null, which would look like exhausted memory here.
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace alloc_count {

void Start() {
  g_allocations = 0;
  g_counting = true;
}

long Stop() {
  g_counting = false;
  return g_allocations;
}

}  // namespace alloc_count
