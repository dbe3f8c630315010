// The heap's small objects on 2 MB pages. After each clock period's sleep
// the processor's page translations have gone cold, and a period touches
// the heap across dozens of 4 KB pages: SDL's and Xlib's buffers, the
// controls, the fonts' coverage masks, the scene's bookkeeping. Marked for
// transparent huge pages (where the kernel has them) and collapsed into
// them, that is a few translations. The heap grows by brk, and each growth
// is a new stretch the kernel has not been told about: Settle tells it.
// Only whole, aligned 2 MB stretches can be huge pages, and the heap starts
// at a random place and holds a few MB: left to itself, what the window's
// libraries allocate first lies in the partial stretch before the first
// boundary, often the whole of what a period touches. Start moves it past.
#pragma once

#include <cstdint>

#include "platform/huge_pages.h"

namespace plat {

class HeapPages {
 public:
  // Before the window's libraries allocate: fills the heap up to the next
  // 2 MB boundary with blocks kept for good (never touched, so they cost
  // address space, not memory), so that the small blocks allocated next lie
  // in whole stretches, and has malloc grow the heap by at least 2 MB at a
  // time (and give back only past 4 MB free), so that what is in use lies
  // in stretches Settle marks. Once per process; without huge pages, or
  // with another allocator than glibc's brk heap, it does nothing.
  static void Start();
  // Marks the whole 2 MB stretches of the heap grown since the last call
  // and collapses them into huge pages. Cheap when it has not grown by one;
  // without huge pages, or without a heap, it does nothing. A collapse
  // copies the stretch (about 2 ms per huge page on a VM, a handful of
  // times a run): called at a period's end, it takes from the idle rest of
  // the period, not from a tick.
  static void Settle();
  // The whole 2 MB stretches marked so far, [from, to); from == to for none.
  static void Marked(uintptr_t& from, uintptr_t& to);
};

}  // namespace plat
