// Rectangle arithmetic for the scene's repainting: what moved, what the
// banner covers.
#pragma once

#include "platform/rects.h"

namespace scene {

using plat::Bound;
using plat::Clip;
using plat::Intersect;
using plat::IsEmpty;
using plat::Subtract;

}  // namespace scene
