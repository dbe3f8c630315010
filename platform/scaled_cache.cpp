#include "platform/scaled_cache.h"

#include <algorithm>
#include <span>

namespace plat {

ScaledCache::ScaledCache(int32_t width, int32_t height) : width_(width), height_(height) {}

const TBitmap* ScaledCache::Find(TBitmap& src, const TRect& source, int32_t w, int32_t h, TRect& at) {
  if (w <= 0 || h <= 0 || w > width_ || h > height_) return nullptr;
  if (int64_t{w} * h > int64_t{width_} * height_ / 4) return nullptr;
  if (w == source.Right - source.Left && h == source.Bottom - source.Top) return nullptr;
  // A source past its picture copies only its inside part, which a plain
  // copy of the kept size would not.
  if (source.Left < 0 || source.Top < 0 || source.Left >= source.Right || source.Top >= source.Bottom ||
      source.Right > src.Width() || source.Bottom > src.Height())
    return nullptr;
  const Key key{&src, src.Writes(), source, w, h};
  size_t slot = SlotOf(key);
  for (; slots_[slot] != 0; slot = (slot + 1) % kSlots) {
    const Entry& e = entries_[static_cast<size_t>(slots_[slot] - 1)];
    if (e.key == key) {
      at = e.at;
      return &block_;
    }
  }

  const auto sources_end = sources_.begin() + static_cast<ptrdiff_t>(source_count_);
  auto known = std::find_if(sources_.begin(), sources_end, [&](const auto& s) { return s.first == &src; });
  const bool room = entries_.size() < kMaxEntries && (known != sources_end || source_count_ < kMaxSources);
  if (!room || !Place(w, h, at)) {
    // Full: worth starting again only if some of it can no longer be used.
    if (!AnySourceWritten()) return nullptr;
    Clear();
    slot = SlotOf(key);
    known = sources_.begin();
    Place(w, h, at);  // an empty block takes any size that passed the checks above
  }
  if (known == sources_.begin() + static_cast<ptrdiff_t>(source_count_))
    sources_[source_count_++] = {&src, key.writes};

  if (block_.Empty()) block_.SetSize(width_, height_);
  if (entries_.capacity() < kMaxEntries) entries_.reserve(kMaxEntries);
  // Through a batch of its own, whose storage is sized to the block once:
  // the canvas's would grow with each larger size.
  batch_.Begin(block_, std::span<const TRect>(&at, 1));
  batch_.Copy(at, src, source);
  batch_.Flush();
  block_.ClearDamage();  // no one paints the block itself
  entries_.push_back({key, at});
  slots_[slot] = static_cast<int32_t>(entries_.size());
  return &block_;
}

size_t ScaledCache::SlotOf(const Key& key) const {
  uint64_t v = reinterpret_cast<uintptr_t>(key.src) ^ key.writes * 0x9E3779B97F4A7C15u;
  for (int32_t n : {key.source.Left, key.source.Top, key.source.Right, key.source.Bottom, key.w, key.h})
    v = (v ^ static_cast<uint32_t>(n)) * 0x100000001B3u;
  return static_cast<size_t>(v ^ v >> 29) % kSlots;
}

bool ScaledCache::Place(int32_t w, int32_t h, TRect& at) {
  if (shelf_x_ + w > width_) {
    shelf_y_ += shelf_h_;
    shelf_x_ = shelf_h_ = 0;
  }
  if (shelf_y_ + h > height_) return false;
  at = {shelf_x_, shelf_y_, shelf_x_ + w, shelf_y_ + h};
  shelf_x_ += w;
  shelf_h_ = std::max(shelf_h_, h);
  return true;
}

bool ScaledCache::AnySourceWritten() const {
  for (size_t i = 0; i < source_count_; ++i)
    if (sources_[i].first->Writes() != sources_[i].second) return true;
  return false;
}

void ScaledCache::Clear() {
  entries_.clear();
  slots_.fill(0);
  source_count_ = 0;
  shelf_x_ = shelf_y_ = shelf_h_ = 0;
}

}  // namespace plat
