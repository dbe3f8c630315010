// A batch of opaque copies onto one picture, painted at Flush so that each
// pixel is written once, by the last copy that covers it. The picture is the
// one the copies would give one after another through TCanvas::CopyRect (the
// same nearest-neighbour steps, mirroring and clipping); the work follows the
// size of the target instead of the number and size of the copies. The scene
// tick sends its sprites through it: with every table entry on stage they
// cover the scene many times over.
#pragma once

#include <array>
#include <cstddef>
#include <climits>
#include <cstdint>

#include "platform/picture.h"
#include "platform/types.h"

namespace plat {

class CopyBatch {
 public:
  // More copies than this in one batch are painted in several batches.
  static constexpr size_t kMaxLayers = 320;

  // Starts a batch onto target, dropping anything not flushed.
  void Begin(plat::TBitmap& target);
  // Queues what target.Canvas().CopyRect(dest, src.Canvas(), source) would
  // draw. src must not be the target, and must outlive the batch unchanged.
  void Copy(const plat::TRect& dest, const plat::TBitmap& src, const plat::TRect& source);
  // Paints the batch and empties it.
  void Flush();

 private:
  // One axis of a copy, as CopyRect steps it: destination step i, counted from
  // d0 in direction ds, reads source step floor(i * m / n) from s0 in ss.
  struct Axis {
    int64_t d0 = 0, s0 = 0;
    int32_t ds = 1, ss = 1;
    int64_t n = 0, m = 0;
    int32_t lo = 0, hi = 0;  // the destination coordinates drawn, [lo, hi)
    int32_t SourceAt(int32_t d) const;
  };
  struct Layer {
    const plat::TBitmap* src = nullptr;
    Axis x, y;
    // The source row of the destination row being painted.
    mutable int32_t row_y = INT32_MIN;
    mutable const uint32_t* row = nullptr;
  };
  struct Span {
    int32_t lo, hi;
  };

  static bool MakeAxis(int32_t d_from, int32_t d_to, int32_t s_from, int32_t s_to, int32_t dst_size,
                       int32_t src_size, Axis& out);
  void PaintRow(int32_t y);
  void PaintSpan(const Layer& layer, int32_t y, int32_t lo, int32_t hi);

  plat::TBitmap* target_ = nullptr;
  std::array<Layer, kMaxLayers> layers_{};
  size_t count_ = 0;
  // The parts of the row not yet painted, left to right; each layer splits at
  // most one part in two.
  std::array<Span, kMaxLayers + 2> free_{}, next_free_{};
};

}  // namespace plat
