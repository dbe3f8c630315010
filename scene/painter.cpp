#include "scene/painter.h"

#include <algorithm>

#include "platform/verify.h"
#include "scene/rects.h"

using plat::TRect;

namespace scene {

void Painter::StartTick(const plat::TBitmap& cg) {
  queued_count_ = 0;
  width_ = cg.Width(), height_ = cg.Height();
}

void Painter::Copy(int32_t slot, const TRect& dest, plat::TBitmap& src, const TRect& source) {
  if (queued_count_ == queued_.size()) return;
  Queued& q = queued_[queued_count_++];
  q = {Prepare(dest, src, source), dest, &src, source};
  if (slot == kBackground) return;
  now_[slot] = q.copy.Reach();
  // Listed once, also should a tick have ended before EndTick.
  if (!drawn_now_[slot]) now_slots_[now_count_++] = static_cast<int16_t>(slot);
  drawn_now_[slot] = true;
}

// A sprite drawn at another size than its own reads its pixels from the
// copy kept at that size: the same pixels, without stepping through the
// source for each one.
plat::CopyBatch::Prepared Painter::Prepare(const TRect& dest, plat::TBitmap& src, const TRect& source) {
  TRect at;
  if (const plat::TBitmap* kept = scaled_.Find(src, source, dest.Right - dest.Left, dest.Bottom - dest.Top, at))
    return plat::CopyBatch::Prepare(dest, width_, height_, *kept, at);
  return plat::CopyBatch::Prepare(dest, width_, height_, src, source);
}

// The rectangles to repaint: each entry where it was and where it is, one
// box when the two overlap, and where the last banner was. Boxes join when
// that costs no more pixels, and past the list's cap where it costs fewest:
// with many sprites on stage, their boxes pile up where they walk and the
// rest of the scene is left alone.
std::span<const TRect> Painter::Region(const plat::TBitmap& cg) {
  region_.Reset({0, 0, cg.Width(), cg.Height()});
  auto add_slot = [&](int32_t s) {
    const TRect& was = last_[s];
    const TRect& is = now_[s];
    if (!IsEmpty(Intersect(was, is))) {
      region_.Add(Bound(was, is));
    } else {
      region_.Add(was);
      region_.Add(is);
    }
  };
  // Each slot once: those drawn last tick (with where they are now), then
  // those drawn only now. The order changes which boxes are listed, not
  // what they cover.
  for (size_t i = 0; i < last_count_; ++i) add_slot(last_slots_[i]);
  for (size_t i = 0; i < now_count_; ++i)
    if (!drawn_last_[now_slots_[i]]) add_slot(now_slots_[i]);
  region_.Add(last_text_);
  region_.Add(last_zoom_);
  return region_.Rects();
}

void Painter::Compose(plat::TBitmap& cg, const plat::TBitmap& bak, const BannerPlan& banner) {
  banner_ = banner;
  if (plat::VerifyRepaint()) before_ = cg;
  const bool everything = first_ || bak.Writes() != bak_writes_ || cg.Writes() != cg_writes_;
  first_ = false;
  bak_writes_ = bak.Writes();

  // What the banner covers is drawn by it: the text's box, and what the zoom
  // writes except the strip it reads.
  std::array<TRect, 5> holes{};
  size_t hole_count = 0;
  if (!IsEmpty(banner.text)) holes[hole_count++] = banner.text;
  if (banner.zoomed) {
    std::array<TRect, 4> pieces{};
    const size_t n = Subtract(banner.zoom_reach, banner.zoom_reads, pieces);
    for (size_t i = 0; i < n; ++i) holes[hole_count++] = pieces[i];
  }
  const std::span<const TRect> hole_list(holes.data(), hole_count);
  if (everything) {
    const TRect all{0, 0, cg.Width(), cg.Height()};
    batch_.Begin(cg, std::span<const TRect>(&all, 1), hole_list);
  } else {
    batch_.Begin(cg, Region(cg), hole_list);
  }
  for (size_t i = 0; i < queued_count_; ++i) batch_.Copy(queued_[i].copy);
  batch_.Flush();
}

void Painter::EndTick(plat::TBitmap& cg, const std::string& banner_text) {
  if (plat::VerifyRepaint()) VerifyAgainstFull(cg, banner_text);
  for (size_t i = 0; i < last_count_; ++i) {
    last_[last_slots_[i]] = TRect{};
    drawn_last_[last_slots_[i]] = false;
  }
  for (size_t i = 0; i < now_count_; ++i) {
    const int16_t slot = now_slots_[i];
    last_[slot] = now_[slot];
    now_[slot] = TRect{};
    drawn_now_[slot] = false;
    drawn_last_[slot] = true;
  }
  std::copy_n(now_slots_.begin(), now_count_, last_slots_.begin());
  last_count_ = now_count_;
  now_count_ = 0;
  last_text_ = banner_.text;
  last_zoom_ = banner_.zoomed ? banner_.zoom_reach : TRect{};
  cg_writes_ = cg.Writes();
}

// The tick as it would be with no memory: every copy one after another onto
// the picture as it stood before the tick, then the whole banner.
void Painter::VerifyAgainstFull(plat::TBitmap& cg, const std::string& banner_text) {
  full_ = before_;
  plat::TCanvas& canvas = full_.Canvas();
  for (size_t i = 0; i < queued_count_; ++i)
    canvas.CopyRect(queued_[i].dest, queued_[i].src->Canvas(), queued_[i].source);
  canvas.Font = cg.Canvas().Font;
  canvas.Brush = cg.Canvas().Brush;
  canvas.TextOut(banner_.x, 10, banner_text);
  if (banner_.zoomed) canvas.CopyRect(banner_.zoom.dest, canvas, banner_.zoom.source);
  plat::CheckSameAsFull("scene", cg, full_);
}

}  // namespace scene
