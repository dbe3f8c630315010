// Where the window can show an image straight from its picture's memory:
// the parts of a changed rectangle inside the image's shown area that no
// control over the image crosses. The rest is painted into the form's
// picture as usual. Rows a control crosses are painted across the whole
// changed rectangle's width: a few wider rectangles cost less than many.
#pragma once

#include <vector>

#include "platform/types.h"

namespace plat {

class InPlaceSplit {
 public:
  // The image's shown area, clipped to the client; no controls over it yet.
  void Reset(const TRect& shown);
  // The bounds of a control painted over the image.
  void AddOver(const TRect& bounds);
  // Appends r's parts: to painted what must be painted into the form's
  // picture, to in_place what the window takes from the image. Adjacent
  // rows of one kind stay one rectangle.
  void Split(const TRect& r, std::vector<TRect>& painted, std::vector<TRect>& in_place) const;

 private:
  TRect shown_{};
  std::vector<TRect> over_;  // kept between resets: nothing allocated per tick
};

}  // namespace plat
