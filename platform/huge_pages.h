// The size of the kernel's transparent huge pages on x86-64, the unit in
// which the pictures' regions and the heap are marked for them.
#pragma once

#include <cstddef>

namespace plat {

inline constexpr size_t kHugePageBytes = size_t{2} << 20;

}  // namespace plat
