#include "platform/pixel_memory.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <map>
#include <mutex>
#include <new>

namespace plat {

namespace {

constexpr size_t kBlockAlign = 4096;  // rows start where a copy reads them whole

size_t RoundUp(size_t n, size_t to) { return (n + to - 1) / to * to; }

// One mapping, aligned to a huge page, carved first-fit; free runs are
// joined with their neighbours as they come back.
struct Region {
  char* base = nullptr;
  size_t size = 0;
  std::map<size_t, size_t> free;  // offset -> length

  bool Holds(const void* p) const {
    const auto at = reinterpret_cast<uintptr_t>(p), from = reinterpret_cast<uintptr_t>(base);
    return at >= from && at < from + size;
  }
  bool WhollyFree() const { return free.size() == 1 && free.begin()->second == size; }

  void* Take(size_t bytes) {
    for (auto it = free.begin(); it != free.end(); ++it) {
      if (it->second < bytes) continue;
      const size_t offset = it->first, left = it->second - bytes;
      free.erase(it);
      if (left > 0) free.emplace(offset + bytes, left);
      return base + offset;
    }
    return nullptr;
  }

  void Give(const void* p, size_t bytes) {
    size_t offset = static_cast<size_t>(static_cast<const char*>(p) - base), length = bytes;
    auto next = free.lower_bound(offset);
    if (next != free.end() && offset + length == next->first) {
      length += next->second;
      next = free.erase(next);
    }
    if (next != free.begin()) {
      auto before = std::prev(next);
      if (before->first + before->second == offset) {
        offset = before->first;
        length += before->second;
        free.erase(before);
      }
    }
    free.emplace(offset, length);
  }
};

class Arena {
 public:
  void* Allocate(size_t bytes) {
    const size_t rounded = RoundUp(bytes, kBlockAlign);
    std::lock_guard<std::mutex> lock(mutex_);
    for (Region& r : regions_) {
      if (void* p = r.Take(rounded)) return Used(p, rounded);
    }
    Region fresh;
    if (!Map(RoundUp(rounded, PixelMemory::kRegionBytes), fresh)) return nullptr;
    regions_.push_back(std::move(fresh));
    return Used(regions_.back().Take(rounded), rounded);
  }

  // False for memory not from a region.
  bool Free(void* p, size_t bytes) {
    const size_t rounded = RoundUp(bytes, kBlockAlign);
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = std::find_if(regions_.begin(), regions_.end(), [p](const Region& r) { return r.Holds(p); });
    if (it == regions_.end()) return false;
    try {
      it->Give(p, rounded);
    } catch (const std::bad_alloc&) {
      // No memory for the free list's entry: the block stays out of use
      // rather than freeing throwing.
    }
    used_ -= rounded;
    // One region of the usual size is kept for the next pictures; anything
    // more (a huge picture's, or a second) goes back to the system.
    if (it->WhollyFree() && (regions_.size() > 1 || it->size > PixelMemory::kRegionBytes)) {
      ::munmap(it->base, it->size);
      mapped_ -= it->size;
      regions_.erase(it);
    }
    return true;
  }

  PixelMemory::Usage InUse() {
    std::lock_guard<std::mutex> lock(mutex_);
    return {mapped_, used_};
  }

 private:
  void* Used(void* p, size_t bytes) {
    used_ += bytes;
    return p;
  }

  // A mapping of `size` bytes aligned to a huge page: mapped a huge page
  // larger, then trimmed at both ends.
  bool Map(size_t size, Region& out) {
    const size_t align = kHugePageBytes;
    void* raw = ::mmap(nullptr, size + align, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) return false;
    const auto start = reinterpret_cast<uintptr_t>(raw);
    const uintptr_t aligned = RoundUp(start, align);
    if (aligned > start) ::munmap(raw, aligned - start);
    if (const uintptr_t tail = start + size + align - (aligned + size); tail > 0)
      ::munmap(reinterpret_cast<void*>(aligned + size), tail);
    out.base = reinterpret_cast<char*>(aligned);
    out.size = size;
    out.free.emplace(0, size);
    // Without huge pages (none in this kernel, or turned off) the memory is
    // just memory.
    ::madvise(out.base, size, MADV_HUGEPAGE);
    mapped_ += size;
    return true;
  }

  std::mutex mutex_;
  std::vector<Region> regions_;
  size_t mapped_ = 0, used_ = 0;
};

// Never destroyed: pictures held in statics give their pixels back after
// any destructor order would have taken it away.
Arena& TheArena() {
  static Arena* arena = new Arena;
  return *arena;
}

}  // namespace

void* PixelMemory::Allocate(size_t bytes) {
  if (kRegions && bytes >= kLargeBytes) {
    if (void* p = TheArena().Allocate(bytes)) return p;
  }
  return ::operator new(bytes);
}

void PixelMemory::Free(void* p, size_t bytes) noexcept {
  if (!p) return;
  if (kRegions && bytes >= kLargeBytes && TheArena().Free(p, bytes)) return;
  ::operator delete(p);
}

PixelMemory::Usage PixelMemory::InUse() { return TheArena().InUse(); }

}  // namespace plat
