// Counts the heap allocations made through operator new while counting is
// on. The test program's operator new is replaced in allocation_count.cpp;
// every form of it ends up there.
#pragma once

namespace alloc_count {

void Start();
// The allocations since Start; stops counting.
long Stop();

}  // namespace alloc_count
