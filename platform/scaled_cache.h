// Pictures kept at the sizes they are drawn at. A sprite that grows and
// shrinks tick by tick is drawn at a few dozen sizes over and over; stepping
// through its source for every pixel of every tick costs several times a
// plain copy. Each size is scaled once into a block of memory taken on first
// use, and copies read from there: nothing is allocated after that, and
// once the block is full, sizes not yet kept are drawn from the source.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/copy_batch.h"
#include "platform/picture.h"
#include "platform/types.h"

namespace plat {

class ScaledCache {
 public:
  // The block holds width x height pixels; no one size may take more than a
  // quarter of it.
  ScaledCache(int32_t width, int32_t height);

  // Where CopyRect(dest, src, source) finds its pixels already scaled, for a
  // dest of w x h: the block, with `at` set to a w x h rectangle of it that a
  // plain copy onto dest draws exactly as the scaled copy would. nullptr for
  // a copy at its own size, a mirrored or empty one, a source reaching past
  // its picture, or no room. src must outlive the cache; when it is written
  // to, its kept sizes are made anew.
  const TBitmap* Find(TBitmap& src, const TRect& source, int32_t w, int32_t h, TRect& at);

 private:
  struct Key {
    const TBitmap* src = nullptr;
    uint64_t writes = 0;
    TRect source;
    int32_t w = 0, h = 0;
    bool operator==(const Key&) const = default;
  };
  struct Entry {
    Key key;
    TRect at;
  };
  static constexpr size_t kMaxEntries = 512, kSlots = 1024;  // slots: a power of two, well above entries
  static constexpr size_t kMaxSources = 8;

  size_t SlotOf(const Key& key) const;
  bool Place(int32_t w, int32_t h, TRect& at);
  bool AnySourceWritten() const;
  void Clear();

  int32_t width_, height_;
  TBitmap block_;  // sized on first use
  CopyBatch batch_;
  std::vector<Entry> entries_;
  std::array<int32_t, kSlots> slots_{};  // index + 1 into entries_, 0 for none
  // The pictures kept from, with their write counts when first kept.
  std::array<std::pair<const TBitmap*, uint64_t>, kMaxSources> sources_{};
  size_t source_count_ = 0;
  // Packing: sizes go left to right along a shelf as tall as its tallest.
  int32_t shelf_x_ = 0, shelf_y_ = 0, shelf_h_ = 0;
};

}  // namespace plat
