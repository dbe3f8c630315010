// The banner: the last step of the scene tick. Centred text that blinks
// through a colour cycle, with a zoom of its strip after each answer.
#include "scene/banner.h"

#include <algorithm>
#include <array>
#include <limits>
#include <string>

#include "platform/text.h"
#include "shell/Unit1.h"

using plat::TColor;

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

}  // namespace scene

namespace {

constexpr std::array<TColor, 12> kGreatColours = {
    plat::clWhite,  plat::clBlack, plat::clYellow, plat::clBlack, plat::clLime,    plat::clBlack,
    plat::clAqua,   plat::clBlack, plat::clYellow, plat::clBlack, plat::clFuchsia, plat::clBlack,
};
constexpr std::array<TColor, 2> kMissColours = {plat::clRed, plat::clBlack};

const std::string& MissText() {
  static const std::string miss = plat::Cp932("MISS");
  return miss;
}

// Advances the shared step within the cycle and returns its colour.
template <size_t N>
TColor NextColour(int32_t& step, const std::array<TColor, N>& cycle) {
  ++step;
  if (step >= static_cast<int32_t>(N)) step = 0;
  return cycle[step];
}

}  // namespace

void TForm1::DrawBanner() {
  plat::TCanvas& canvas = cg.Canvas();
  canvas.Font.Size = scene::BannerFontSize(streak);
  canvas.Brush.Color = plat::clBlack;
  const bool miss = banner == MissText();
  canvas.Font.Color = miss ? NextColour(color_step, kMissColours) : NextColour(color_step, kGreatColours);

  const int32_t tw = canvas.TextWidth(banner);
  const int32_t x = scene::BannerLeft(cg.Picture.Width(), tw);
  canvas.TextOut(x, 10, banner);

  if (effect_tick < 4) {
    const scene::BannerZoom zoom = scene::BannerZoomRects(x, tw, streak, effect_tick, miss);
    canvas.CopyRect(zoom.dest, canvas, zoom.source);
  }
}
