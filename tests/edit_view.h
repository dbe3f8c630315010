// What part of its text an edit box shows: its inside compared with the
// same text and caret in a box wide enough never to scroll. Used by the
// control tests and by the name entry tests.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/form.h"

namespace edittest {

inline constexpr int32_t kFrame = 2;  // the sunken border inside the box's rectangle

// A form holding one 400-pixel edit box, the reference for any box of the
// same height and font.
class WideEdit {
 public:
  WideEdit(const plat::TEdit& like) {
    form.ClientWidth = 420;
    form.ClientHeight = like.Height + 20;
    edit.SetBounds(10, 10, 400, like.Height);
    edit.Font = like.Font;
    edit.MaxLength = like.MaxLength;
    form.TabOrder = {&edit};
  }
  plat::TForm form;
  plat::TEdit edit{&form, "wide"};
};

inline plat::TRect Inside(const plat::TControl& c) {
  return {c.ClientLeft() + kFrame, c.ClientTop() + kFrame, c.ClientLeft() + c.Width - kFrame,
          c.ClientTop() + c.Height - kFrame};
}

struct View {
  int32_t scroll = -1;      // pixels of the wide picture's text left of the box; -1: no window of it matches
  int32_t caret = INT32_MIN;  // the caret's column in the box, client coordinates
  int32_t ink_left = INT32_MAX, ink_right = INT32_MIN;  // the text's outermost inked columns, ditto
};

// Finds the columns of the wide picture that the box shows. The wide box is
// painted once with and once without the focus to find its caret.
inline View Compare(const plat::TBitmap& shown, const plat::TControl& box, WideEdit& wide) {
  View v;
  wide.form.SetFocus(&wide.edit);
  const plat::TBitmap with_caret = wide.form.Snapshot();
  wide.form.SetFocus(nullptr);
  const plat::TBitmap without = wide.form.Snapshot();
  wide.form.SetFocus(&wide.edit);
  const plat::TRect in = Inside(box), win = Inside(wide.edit);
  const int32_t to_wide = win.Left - in.Left;
  for (int32_t s = 0; s + (in.Right - in.Left) <= win.Right - win.Left && v.scroll < 0; ++s) {
    bool same = true;
    for (int32_t y = 0; y < in.Bottom - in.Top && same; ++y)
      for (int32_t x = in.Left; x < in.Right && same; ++x)
        same = shown.Pixel(x, in.Top + y) == with_caret.Pixel(x + to_wide + s, win.Top + y);
    if (same) v.scroll = s;
  }
  if (v.scroll < 0) return v;
  const int32_t back = to_wide + v.scroll;  // wide column minus this, a column of the box
  for (int32_t x = win.Left; x < win.Right; ++x)
    for (int32_t y = win.Top; y < win.Bottom; ++y) {
      if (with_caret.Pixel(x, y) != without.Pixel(x, y)) v.caret = x - back;
      if (without.Pixel(x, y) != plat::clWhite) {
        v.ink_left = std::min(v.ink_left, x - back);
        v.ink_right = std::max(v.ink_right, x - back);
      }
    }
  return v;
}

}  // namespace edittest
