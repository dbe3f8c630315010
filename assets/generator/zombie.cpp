// The zombie: a green shambling figure, arms held forward, walking right.
#include "detmath.h"
#include "pictures.h"
#include "scenery.h"

namespace gen {
namespace {

const Rgb kSkin = Hex(0x6E9A48), kSkinDark = Hex(0x3E5A28), kShirt = Hex(0x3A4A66),
          kTrousers = Hex(0x4A3424), kOutline = Hex(0x0A0C06);

void Limb(Image& img, Pt a, Pt b, Pt c, double width, Rgb colour) {
  Stroke(img, a, b, width + 2, kOutline);
  Stroke(img, b, c, width + 2, kOutline);
  Stroke(img, a, b, width, colour);
  Stroke(img, b, c, width * 0.9, colour);
}

}  // namespace

Image Zombie() {
  Image img(69, 99, NightGround());
  // Back leg and back arm first, so the front ones cover them.
  Limb(img, {30, 62}, {24, 78}, {20, 94}, 7, Mix(kTrousers, Hex(0), 0.3));
  FillEllipse(img, 21, 95, 5, 2.5, kOutline);
  Limb(img, {36, 30}, {50, 31}, {64, 28}, 5, kSkinDark);
  // Torso in a torn shirt, leaning forward.
  FillPolygon(img, {{24, 30}, {44, 27}, {46, 62}, {26, 64}}, kOutline);
  FillPolygon(img, {{25.5, 31}, {43, 28.5}, {44.5, 60}, {27, 62}}, kShirt);
  FillPolygon(img, {{30, 62}, {33, 52}, {36, 60}, {40, 50}, {44, 60}}, kSkinDark);  // rips at the hem
  Stroke(img, {34, 32}, {37, 46}, 1, Hex(0x202838));
  Limb(img, {36, 62}, {42, 78}, {40, 94}, 7.5, kTrousers);
  FillEllipse(img, 43, 95, 6, 2.5, kOutline);
  Limb(img, {40, 32}, {53, 36}, {66, 35}, 5.5, kSkin);
  for (int f = 0; f < 3; ++f) Stroke(img, {65, 34.0 + f}, {68.5, 35.5 + f * 1.5}, 1, kSkin);
  // Head thrust forward, jaw hanging.
  FillEllipse(img, 44, 16, 10, 11, kOutline);
  FillEllipse(img, 44, 16, 8.8, 9.8, kSkin);
  FillEllipse(img, 40, 12, 5, 3, Hex(0x5A8A3A), 0.6);
  FillDisc(img, 48, 13, 2.6, Hex(0x101008));  // sunken eye
  FillDisc(img, 48.3, 13.2, 1, Hex(0xF0F060));
  FillDisc(img, 41, 13.5, 2.2, Hex(0x101008));
  FillEllipse(img, 48, 21.5, 3.5, 2.4, Hex(0x200808));  // gaping mouth
  Stroke(img, {36, 8}, {44, 5}, 1.2, Hex(0x303018));  // wisps of hair
  Stroke(img, {38, 6}, {41, 2}, 1, Hex(0x303018));
  FillDisc(img, 36.5, 21, 2, kSkinDark);  // a torn ear
  return img;
}

}  // namespace gen
