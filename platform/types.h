// Colours and rectangles shared by pictures, text and controls.
#pragma once

#include <cstdint>

namespace plat {

// A colour as $00BBGGRR: red in the low byte, blue in the high one.
using TColor = uint32_t;
inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clRed = 0x0000FF;
inline constexpr TColor clLime = 0x00FF00;
inline constexpr TColor clBlue = 0xFF0000;
inline constexpr TColor clYellow = 0x00FFFF;
inline constexpr TColor clFuchsia = 0xFF00FF;
inline constexpr TColor clAqua = 0xFFFF00;
inline constexpr TColor clNavy = 0x800000;
inline constexpr TColor clSilver = 0xC0C0C0;
inline constexpr TColor clGray = 0x808080;
inline constexpr TColor clBtnFace = 0xC8D0D4;    // the classic dialog grey
inline constexpr TColor clWindowText = clBlack;

// (Left, Top)-(Right, Bottom); Right and Bottom lie just outside.
struct TRect {
  int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
  friend bool operator==(const TRect&, const TRect&) = default;
};

// TColor <-> the stored pixel form 0x00RRGGBB.
inline constexpr uint32_t ToRaw(TColor c) {
  return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}
inline constexpr TColor FromRaw(uint32_t raw) { return ToRaw(raw & 0xFFFFFF); }

}  // namespace plat
