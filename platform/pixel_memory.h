// Storage for pictures' pixels. Every clock period the scene reads the
// background and the sprites after the loop's sleep, when the processor's
// page translations have gone cold; from memory the kernel may back with
// 2 MB pages (transparent huge pages, where it has them) a tick's copies
// look up a few translations instead of one per 4 KB page. Large blocks
// are carved out of regions of that memory; small ones, and every block
// when no region can be mapped, come from the ordinary heap.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

#include "platform/huge_pages.h"
#include "platform/sanitizers.h"

namespace plat {

class PixelMemory {
 public:
  // Under AddressSanitizer every block comes from the heap, where a read
  // past a picture's end is caught.
#ifdef HOLLOWMERE_ADDRESS_SANITIZER
  static constexpr bool kRegions = false;
#else
  static constexpr bool kRegions = true;
#endif
  // Blocks of at least this many bytes come from the regions.
  static constexpr size_t kLargeBytes = size_t{256} << 10;
  // Regions are mapped in multiples of this, each aligned to a huge page;
  // one wholly free region is kept for the next pictures, any more go back.
  static constexpr size_t kRegionBytes = size_t{8} << 20;

  // Never null; throws std::bad_alloc as operator new does.
  static void* Allocate(size_t bytes);
  static void Free(void* p, size_t bytes) noexcept;

  // Bytes mapped as regions now, and how many of them are handed out.
  struct Usage {
    size_t mapped = 0, used = 0;
  };
  static Usage InUse();
};

// A std::allocator that takes its memory from PixelMemory. Stateless: any
// two compare equal, so vectors swap and move their storage as usual.
template <class T>
struct PixelAllocator {
  using value_type = T;
  PixelAllocator() = default;
  template <class U>
  PixelAllocator(const PixelAllocator<U>&) noexcept {}  // NOLINT: rebinding converts implicitly
  T* allocate(size_t n) {
    if (n > SIZE_MAX / sizeof(T)) throw std::bad_array_new_length();
    return static_cast<T*>(PixelMemory::Allocate(n * sizeof(T)));
  }
  void deallocate(T* p, size_t n) noexcept { PixelMemory::Free(p, n * sizeof(T)); }
  template <class U>
  bool operator==(const PixelAllocator<U>&) const noexcept {
    return true;
  }
};

// A picture's pixels, 0x00RRGGBB, top row first.
using Pixels = std::vector<uint32_t, PixelAllocator<uint32_t>>;

}  // namespace plat
