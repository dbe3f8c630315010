// The scene tick's painting: the copies of one tick, and the memory of
// where the last tick drew sprites and the banner, so that a tick repaints
// only there (and the form and the window show only that) instead of the
// whole scene. ComposeScene queues the tick's copies and composes them;
// DrawBanner draws the banner where the plan says, then ends the tick.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "platform/copy_batch.h"
#include "platform/dirty_rects.h"
#include "platform/picture.h"
#include "platform/scaled_cache.h"
#include "platform/types.h"
#include "scene/banner.h"

namespace scene {

class Painter {
 public:
  // One slot per table entry a sprite can be drawn from, so that where an
  // entry was and where it is now pair up.
  static constexpr int32_t kMoonSlot = 0, kBatSlots = 1, kZombieSlots = 7, kCatSlots = 107, kDaySlots = 207;
  static constexpr int32_t kSlots = 307;
  static constexpr int32_t kBackground = -1;

  // Forgets the last tick's copies; the memory of what it drew stays.
  void StartTick(const plat::TBitmap& cg);
  // Queues a copy onto the scene, in drawing order; slot says which entry
  // it draws (kBackground for bak).
  void Copy(int32_t slot, const plat::TRect& dest, plat::TBitmap& src, const plat::TRect& source);
  // Paints the queued copies onto cg where this tick's picture can differ
  // from the last: everywhere when bak or cg were written since the last
  // tick or on the first tick; else where sprites and the banner were and
  // are, leaving out what the banner will cover.
  void Compose(plat::TBitmap& cg, const plat::TBitmap& bak, const BannerPlan& banner);
  const BannerPlan& Banner() const { return banner_; }
  // After the banner: remembers what this tick drew and, with
  // plat::VerifyRepaint() on, checks cg against the whole tick drawn anew.
  void EndTick(plat::TBitmap& cg, const std::string& banner_text);

 private:
  struct Queued {
    plat::CopyBatch::Prepared copy;
    plat::TRect dest;  // as asked, for the check
    plat::TBitmap* src;
    plat::TRect source;
  };
  plat::CopyBatch::Prepared Prepare(const plat::TRect& dest, plat::TBitmap& src, const plat::TRect& source);
  std::span<const plat::TRect> Region(const plat::TBitmap& cg);
  void VerifyAgainstFull(plat::TBitmap& cg, const std::string& banner_text);

  plat::CopyBatch batch_;
  // The zombies' sizes, a few dozen in a game, fit with room to spare.
  plat::ScaledCache scaled_{1024, 1024};
  std::array<Queued, kSlots + 1> queued_{};  // the background and each entry at most once
  size_t queued_count_ = 0;
  int32_t width_ = 0, height_ = 0;
  BannerPlan banner_;

  // What the last tick drew, cut to the scene. Only the slots drawn this
  // tick and last are listed and visited: at the title that is a handful
  // of the 307, and a tick should touch little memory.
  std::array<plat::TRect, kSlots> last_{}, now_{};
  std::array<int16_t, kSlots> now_slots_{}, last_slots_{};
  size_t now_count_ = 0, last_count_ = 0;
  std::array<bool, kSlots> drawn_now_{}, drawn_last_{};  // the slot is listed
  plat::TRect last_text_, last_zoom_;
  bool first_ = true;
  uint64_t bak_writes_ = 0, cg_writes_ = 0;

  // More changed rectangles than this join the nearest; the batch could take
  // twice as many, but joining costs a look at each one listed.
  static constexpr size_t kMaxRegion = 32;
  plat::DirtyRects region_{kMaxRegion};
  plat::TBitmap before_, full_;  // for the check only
};

}  // namespace scene
