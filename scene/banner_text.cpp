#include "scene/banner_text.h"

#include <algorithm>

#include "scene/rects.h"

using plat::TRect;

namespace scene {
namespace {

bool SameFont(const plat::TCanvas::TFont& a, const plat::TCanvas::TFont& b) {
  return a.Size == b.Size && a.Color == b.Color && a.Bold == b.Bold && a.Italic == b.Italic;
}

}  // namespace

BannerText::Entry& BannerText::Find(const plat::TCanvas& canvas, int32_t x, int32_t y, const std::string& text,
                                    const TRect& box) {
  ++clock_;
  for (Entry& e : entries_) {
    if (e.used == 0 || e.x != x || e.y != y || !(e.box == box) || e.brush != canvas.Brush.Color ||
        !SameFont(e.font, canvas.Font) || e.text != text)
      continue;
    e.used = clock_;
    return e;
  }
  Entry& e = *std::min_element(entries_.begin(), entries_.end(),
                               [](const Entry& a, const Entry& b) { return a.used < b.used; });
  e.text = text;
  e.x = x, e.y = y, e.box = box;
  e.font = canvas.Font, e.brush = canvas.Brush.Color;
  e.used = clock_;
  // The text's pixels on a box depend only on where they lie in it, so the
  // box drawn on a picture of its own is the box drawn on the scene.
  e.picture.SetSize(box.Right - box.Left, box.Bottom - box.Top);
  plat::TCanvas& own = e.picture.Canvas();
  own.Font = canvas.Font;
  own.Brush = canvas.Brush;
  own.TextOut(x - box.Left, y - box.Top, text);
  return e;
}

void BannerText::Draw(plat::TCanvas& canvas, int32_t x, int32_t y, const std::string& text, const TRect& box,
                      const TRect& part) {
  const TRect cut = Intersect(part, box);
  if (IsEmpty(cut)) return;
  // Text in the box's colour is a plain fill: nothing to keep.
  if (canvas.Font.Color == canvas.Brush.Color) {
    canvas.TextOut(x, y, text, cut);
    return;
  }
  Entry& e = Find(canvas, x, y, text, box);
  canvas.CopyRect(cut, e.picture.Canvas(),
                  {cut.Left - box.Left, cut.Top - box.Top, cut.Right - box.Left, cut.Bottom - box.Top});
}

}  // namespace scene
