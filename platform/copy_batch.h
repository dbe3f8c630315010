// A batch of opaque copies onto one picture, painted at Flush so that each
// pixel is written once, by the last copy that covers it. The picture is the
// one the copies would give one after another through TCanvas::CopyRect (the
// same nearest-neighbour steps, mirroring and clipping); the work follows the
// size of what is painted instead of the number and size of the copies. The
// scene tick sends its background and sprites through it, limited to the
// parts of the scene that changed: with every table entry on stage they
// cover the scene many times over.
//
// How: the rows are swept top to bottom with, per column, the topmost copy
// over it (its owner). Owners change only on rows where a copy starts or
// ends, and only within that copy's columns; a run of columns with one owner
// is painted as one block over all the rows it lasts.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/picture.h"
#include "platform/types.h"

namespace plat {

class CopyBatch {
 public:
  // More copies than this in one batch are painted in several batches.
  static constexpr size_t kMaxLayers = 320;
  // A region of more rectangles than this is painted as their bounding box;
  // holes past kMaxHoles are painted over as if not listed.
  static constexpr size_t kMaxRegion = 64, kMaxHoles = 8;

  class Prepared;

  // The rectangle of a target_w x target_h picture that CopyRect(dest, src,
  // source) writes when src is src_w x src_h; empty when it writes nothing.
  static TRect Reach(const TRect& dest, int32_t target_w, int32_t target_h, const TRect& source, int32_t src_w,
                     int32_t src_h);
  // A copy onto a target_w x target_h picture worked out once, for a caller
  // that needs its Reach before it queues it.
  static Prepared Prepare(const TRect& dest, int32_t target_w, int32_t target_h, const TBitmap& src,
                          const TRect& source);

  // Starts a batch onto the whole of target, dropping anything not flushed.
  void Begin(TBitmap& target);
  // Starts a batch that paints only the pixels of target inside some
  // rectangle of region and outside every rectangle of holes (both may
  // overlap). The other pixels keep what they hold.
  void Begin(TBitmap& target, std::span<const TRect> region, std::span<const TRect> holes = {});
  // Queues what target.Canvas().CopyRect(dest, src.Canvas(), source) would
  // draw. src must not be the target, and must outlive the batch unchanged.
  void Copy(const TRect& dest, const TBitmap& src, const TRect& source);
  // The same for a prepared copy; the target must have the size it was
  // prepared for.
  void Copy(const Prepared& copy);
  // Paints the batch and empties it. The region's rectangles (the whole
  // target without one), cut to what the copies reach, go into the target's
  // damage log; holes are not taken out of them.
  void Flush();

 private:
  // One axis of a copy, as CopyRect steps it: destination step i, counted from
  // d0 in direction ds, reads source step floor(i * m / n) from s0 in ss.
  struct Axis {
    int64_t d0 = 0, s0 = 0;
    int32_t ds = 1, ss = 1;
    int64_t n = 0, m = 0;
    int32_t lo = 0, hi = 0;  // the destination coordinates drawn, [lo, hi)
    bool Linear() const { return n == m; }
    // The source coordinate of destination coordinate d (linear axes only).
    int32_t LinearAt(int32_t d) const;
  };
  struct Layer {
    const TBitmap* src = nullptr;
    Axis x, y;
  };

 public:
  class Prepared {
   public:
    TRect Reach() const { return drawn_ ? TRect{layer_.x.lo, layer_.y.lo, layer_.x.hi, layer_.y.hi} : TRect{}; }

   private:
    friend class CopyBatch;
    Layer layer_;
    bool drawn_ = false;
  };

 private:
  // Columns [lo, hi) owned by layer owner - 1 (0: none) since row birth.
  struct Run {
    int32_t lo, hi;
    uint16_t owner;
    int32_t birth;
  };
  struct Span {
    int32_t lo, hi;
  };
  // Rows [y0, y1) paint the spans [first, first + count) of spans_.
  struct Band {
    int32_t y0, y1;
    size_t first, count;
  };

  static bool MakeAxis(int32_t d_from, int32_t d_to, int32_t s_from, int32_t s_to, int32_t dst_size,
                       int32_t src_size, Axis& out);
  void BuildBands();
  void AddBandSpans(int32_t y0, int32_t y1);
  void LogDamage();
  void Sweep();
  void ListEvents(TRect clip);
  Span AddLayer(size_t l);
  Span RemoveLayer(size_t l);
  void Reassign(size_t below);
  void Resplice(int32_t lo, int32_t hi, int32_t y);
  void Close(const Run& run, int32_t y);
  void PaintBlock(const Layer& layer, int32_t x0, int32_t x1, int32_t y0, int32_t y1);

  TBitmap* target_ = nullptr;
  std::array<Layer, kMaxLayers> layers_{};
  size_t count_ = 0;

  bool whole_ = true;
  std::array<TRect, kMaxRegion> region_{};
  std::array<TRect, kMaxHoles> holes_{};
  size_t region_count_ = 0, holes_count_ = 0;

  // Working storage of Flush, kept between batches so that a tick allocates
  // nothing once the sizes are known.
  std::vector<Band> bands_;
  std::vector<Span> spans_, scratch_spans_;
  std::vector<uint16_t> owner_;  // per column
  std::array<uint64_t, (kMaxLayers + 63) / 64> active_{};  // the layers over the current row
  std::vector<Span> orphans_, next_orphans_;  // columns whose owner ended, not yet given a new one
  std::vector<Run> runs_, new_runs_;
  std::vector<int32_t> start_head_, end_head_;  // per row: the first layer starting, ending there
  std::array<int32_t, kMaxLayers> start_next_{}, end_next_{};
  std::vector<int32_t> columns_;  // the source columns of one block
};

}  // namespace plat
