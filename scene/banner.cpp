// The banner: the last step of the scene tick. Centred text that blinks
// through a colour cycle, with a zoom of its strip after each answer.
#include "scene/banner.h"

#include <algorithm>
#include <array>
#include <limits>
#include <string>

#include "platform/copy_batch.h"
#include "platform/text.h"
#include "scene/banner_text.h"
#include "scene/rects.h"
#include "shell/Unit1.h"

using plat::TColor;

namespace {

const std::string& MissText() {
  static const std::string miss = plat::Cp932("MISS");
  return miss;
}

}  // namespace

namespace scene {
namespace {

int32_t Clamp32(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

}  // namespace

int32_t BannerFontSize(int32_t streak) { return streak / 2 + 10; }

int32_t BannerLeft(int32_t w, int32_t tw) { return Clamp32((int64_t{w} - tw) / 2); }

BannerZoom BannerZoomRects(int32_t x, int32_t tw, int32_t streak, int32_t effect_tick, bool miss) {
  // A long streak's zoom runs far past 32 bits; only the scene's part of it
  // matters, and the platform clips that.
  const int64_t k = 4 - int64_t{effect_tick};
  const int64_t a = miss ? 10 * k : k * (int64_t{streak} + 9);
  const int64_t b = miss ? 2 * k : k * (int64_t{streak} / 2 + 1);
  const int64_t left = x, right = int64_t{x} + tw;
  return {
      {x, 10, Clamp32(right), 40},
      {Clamp32(left - a), Clamp32(10 - b), Clamp32(right + a), Clamp32(40 + b)},
  };
}

BannerPlan PlanBanner(plat::TCanvas& canvas, const std::string& banner, int32_t streak, int32_t effect_tick) {
  canvas.Font.Size = BannerFontSize(streak);
  const int32_t w = canvas.Bitmap().Width(), h = canvas.Bitmap().Height();
  BannerPlan p;
  p.miss = banner == MissText();
  p.tw = canvas.TextWidth(banner);
  p.x = BannerLeft(w, p.tw);
  if (p.tw > 0) {
    const int64_t bottom = int64_t{10} + canvas.TextHeight(banner);
    p.text = Clip({p.x, 10, p.x + p.tw, Clamp32(bottom)}, w, h);
  }
  p.zoomed = effect_tick < 4;
  if (p.zoomed) {
    p.zoom = BannerZoomRects(p.x, p.tw, streak, effect_tick, p.miss);
    p.zoom_reach = plat::CopyBatch::Reach(p.zoom.dest, w, h, p.zoom.source, w, h);
    p.zoom_reads = Clip(p.zoom.source, w, h);
  }
  return p;
}

}  // namespace scene

namespace {

constexpr std::array<TColor, 12> kGreatColours = {
    plat::clWhite,  plat::clBlack, plat::clYellow, plat::clBlack, plat::clLime,    plat::clBlack,
    plat::clAqua,   plat::clBlack, plat::clYellow, plat::clBlack, plat::clFuchsia, plat::clBlack,
};
constexpr std::array<TColor, 2> kMissColours = {plat::clRed, plat::clBlack};

// Advances the shared step within the cycle and returns its colour.
template <size_t N>
TColor NextColour(int32_t& step, const std::array<TColor, N>& cycle) {
  ++step;
  if (step >= static_cast<int32_t>(N)) step = 0;
  return cycle[step];
}

// The text only where the zoom leaves it showing or reads it.
void DrawBannerText(scene::BannerText& cache, plat::TCanvas& canvas, const scene::BannerPlan& p,
                    const std::string& banner) {
  if (!p.zoomed) {
    cache.Draw(canvas, p.x, 10, banner, p.text, p.text);
    return;
  }
  std::array<plat::TRect, 4> shown{};
  const size_t n = scene::Subtract(p.text, p.zoom_reach, shown);
  for (size_t i = 0; i < n; ++i) cache.Draw(canvas, p.x, 10, banner, p.text, shown[i]);
  cache.Draw(canvas, p.x, 10, banner, p.text, scene::Intersect(p.text, p.zoom_reads));
}

}  // namespace

void TForm1::DrawBanner() {
  plat::TCanvas& canvas = cg.Canvas();
  const scene::BannerPlan& plan = scene_painter_.Banner();
  canvas.Font.Size = scene::BannerFontSize(streak);
  canvas.Brush.Color = plat::clBlack;
  canvas.Font.Color = plan.miss ? NextColour(color_step, kMissColours) : NextColour(color_step, kGreatColours);
  DrawBannerText(banner_text_, canvas, plan, banner);
  if (plan.zoomed) canvas.CopyRect(plan.zoom.dest, canvas, plan.zoom.source);
  scene_painter_.EndTick(cg.Picture, banner);
}
