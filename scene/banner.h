// The banner's geometry, kept pure so that it can be checked against the
// worked tables without a canvas.
#pragma once

#include <cstdint>
#include <string>

#include "platform/picture.h"
#include "platform/types.h"

namespace scene {

// streak div 2 + 10 points; streak is never negative.
int32_t BannerFontSize(int32_t streak);

// The left edge that centres a text of width tw on a scene of width w,
// truncated toward zero (a text wider than the scene gets a negative x).
int32_t BannerLeft(int32_t w, int32_t tw);

struct BannerZoom {
  plat::TRect source;  // the 30-row strip that holds the text
  plat::TRect dest;    // the strip grown on every side, centred on it
};

// The zoom of the text drawn at (x, 10) with width tw. Computed in 64 bits;
// every coordinate is clamped into the 32-bit range.
BannerZoom BannerZoomRects(int32_t x, int32_t tw, int32_t streak, int32_t effect_tick, bool miss);

// Where this tick's banner lands on the scene, known before the scene is
// composed, so that the composition can leave out what the banner covers.
struct BannerPlan {
  bool miss = false;
  int32_t x = 0, tw = 0;
  plat::TRect text;  // the text's box, cut to the scene (empty: no text)
  bool zoomed = false;
  BannerZoom zoom;
  plat::TRect zoom_reach;  // what the zoom writes
  plat::TRect zoom_reads;  // the strip it reads, cut to the scene
};

// Sets the canvas's font size for the banner and measures the text on it.
BannerPlan PlanBanner(plat::TCanvas& canvas, const std::string& banner, int32_t streak, int32_t effect_tick);

}  // namespace scene
