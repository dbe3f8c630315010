// Forked lightning bolts.
#pragma once

#include <cstdint>

#include "raster.h"

namespace gen {

// A bolt from (x, top) down to about `bottom`, with its glow and a few forks.
void DrawBolt(Image& img, double x, double top, double bottom, double width, uint64_t seed);

}  // namespace gen
