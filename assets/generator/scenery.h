// The haunted house on its hill, shared by the normal scene, the start flash,
// the lightning flashes and the end picture: each passes its own light.
#pragma once

#include <cstdint>

#include "raster.h"

namespace gen {

// The colours the sprites are drawn on, so their boxes melt into the scene.
Rgb NightSky();     // the flat sky of rows 0 to 110
Rgb NightGround();  // the flat ground below the hill line

struct Mood {
  Rgb sky_top, sky_horizon;  // sky flat at sky_top down to row 110, then eased
  Rgb far_hills, near_hill, ground;
  Rgb silhouette;            // house, trees and graves
  Rgb window;                // lit window colour
  double window_glow = 0.5;  // strength of the light round each window
  double stars = 1.0;        // opacity of the stars
  bool ruined = false;       // the end picture's house has lost its roof
};

Mood NightMood();
void DrawSky(Image& img, const Mood& m);
void DrawStars(Image& img, const Mood& m, uint32_t seed);
void DrawFarHills(Image& img, const Mood& m);
// Hill, trees, house and graves, all in front of the sky.
void DrawHillAndHouse(Image& img, const Mood& m);

}  // namespace gen
