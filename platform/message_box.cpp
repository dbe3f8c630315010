/*
 * Lays out a small dialog from measured text: optional icon on the left, text beside it, OK button
 * centred below. The button, Enter, Space and Escape all end in Close, which only sets the flag
 * that Answered reports.
 */
#include "platform/message_box.h"

#include <algorithm>
#include <cstdlib>

namespace plat {
namespace {

// A red disc with a white cross, drawn once.
void DrawStopIcon(TBitmap& b) {
  b.SetSize(32, 32, clBtnFace);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      // Doubled coordinates put the centre between pixels 15 and 16: x runs from -31 to 31, and
      // the limit 30 means a radius of 15 pixels.
      int dx = 2 * x - 31, dy = 2 * y - 31;
      int d2 = dx * dx + dy * dy;
      if (d2 <= 30 * 30) b.SetPixel(x, y, d2 >= 27 * 27 ? 0x000080 : 0x0000E0);
      int ax = x - 16, ay = y - 16;
      if (d2 < 26 * 26 && (std::abs(ax - ay) <= 1 || std::abs(ax + ay + 1) <= 1) && std::abs(ax) < 7 &&
          std::abs(ay) < 7)
        b.SetPixel(x, y, clWhite);
    }
}

}  // namespace

TMessageBoxForm::TMessageBoxForm(const std::string& caption, const std::string& text, bool stop_icon) {
  Caption = caption;
  text_.Caption = text;
  text_.Font = {12, clBlack, false, false};
  text_.Transparent = true;
  int32_t tw = TextWidthPx(text, text_.Font.Style());
  int32_t th = std::max(TextHeightPx(text, text_.Font.Style()), 12);
  int32_t left = 16;
  if (stop_icon) {
    DrawStopIcon(icon_.Picture);
    icon_.SetBounds(14, 14, 32, 32);
    left = 58;
  } else {
    icon_.Visible = false;
  }
  // The shorter of text and icon sets no height: a 12-pixel line beside the icon starts at 14 +
  // (32 - 12) / 2 = 24.
  int32_t body_h = std::max(th, stop_icon ? 32 : 0);
  text_.SetBounds(left, 14 + (body_h - th) / 2, tw, th);
  ClientWidth = std::clamp(left + tw + 24, 160, 760);
  ok_.Caption = "OK";
  ok_.Font = {12, clBlack, false, false};
  ok_.SetBounds((ClientWidth - 75) / 2, 14 + body_h + 14, 75, 23);
  ok_.OnClick = [this] { Close(); };
  ClientHeight = ok_.Top + ok_.Height + 12;
  TabOrder = {&ok_};
  // Enter and Space reach the focused OK button; Escape closes as well.
  OnKeyDown = [this](uint16_t key, bool) {
    if (key == vk::Return || key == vk::Space) Close();
  };
  SetFocus(&ok_);
}

// Escape is taken before the form passes the key on, so it closes the box even while OK has the
// focus.
void TMessageBoxForm::KeyDown(uint16_t key, bool ctrl) {
  if (key == vk::Escape)
    Close();
  else
    TForm::KeyDown(key, ctrl);
}

}  // namespace plat
