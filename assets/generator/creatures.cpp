// The owl, the bat and the cat: small sprites on the scene's own colours.
#include "detmath.h"
#include "pictures.h"
#include "scenery.h"

namespace gen {

Image Owl() {
  Image img(24, 55, NightSky());
  const Rgb bark = Hex(0x2A1E16), feather = Hex(0x5A4632), belly = Hex(0x8A7050);
  Stroke(img, {-2, 45}, {26, 43}, 4, bark);  // the branch it sits on
  Stroke(img, {14, 44}, {17, 56}, 3, bark);
  FillEllipse(img, 12, 30, 9, 14, feather);
  FillEllipse(img, 12, 33, 6, 10, belly);
  for (int i = 0; i < 4; ++i)  // breast feathers
    Stroke(img, {9.0 + (i % 2) * 3, 29.0 + i * 4}, {11.0 + (i % 2) * 3, 30.0 + i * 4}, 0.9, feather, 0.8);
  FillEllipse(img, 12, 16, 9, 8, feather);
  FillPolygon(img, {{4, 12}, {5, 4}, {9, 10}}, feather);  // ear tufts
  FillPolygon(img, {{20, 12}, {19, 4}, {15, 10}}, feather);
  FillEllipse(img, 8.2, 16, 3.8, 3.8, Hex(0xFFD02A));
  FillEllipse(img, 15.8, 16, 3.8, 3.8, Hex(0xFFD02A));
  FillDisc(img, 8.4, 16.2, 1.7, Hex(0x000000));
  FillDisc(img, 15.6, 16.2, 1.7, Hex(0x000000));
  img.Blend(8, 15, Hex(0xFFFFFF), 0.8);
  img.Blend(15, 15, Hex(0xFFFFFF), 0.8);
  FillPolygon(img, {{11, 19}, {13, 19}, {12, 22.5}}, Hex(0xD09030));  // beak
  for (int t = 0; t < 3; ++t) Stroke(img, {9.0 + t * 2.5, 42}, {9.0 + t * 2.5, 45}, 1, Hex(0xC09030));
  return img;
}

Image Bat() {
  Image img(37, 25, NightSky());
  const Rgb body = Hex(0x1E1428), membrane = Hex(0x2E2040), bone = Hex(0x140C1C);
  // Each wing: a fan of finger bones with scalloped membrane between them.
  for (int side = -1; side <= 1; side += 2) {
    auto X = [side](double dx) { return 18.5 + side * dx; };
    FillPolygon(img, {{X(2), 9}, {X(8), 4}, {X(13), 2}, {X(18), 5}, {X(17.5), 10}, {X(14), 11},
                      {X(12), 15}, {X(8), 13}, {X(6), 17}, {X(3), 14}}, membrane);
    Stroke(img, {X(2), 9}, {X(13), 2}, 1.2, bone);
    Stroke(img, {X(13), 2}, {X(18), 5}, 0.9, bone);
    Stroke(img, {X(8), 4}, {X(12), 15}, 0.8, bone);
    Stroke(img, {X(8), 4}, {X(6), 17}, 0.8, bone);
  }
  FillEllipse(img, 18.5, 11, 3.4, 5.5, body);
  FillDisc(img, 18.5, 6.5, 2.8, body);
  FillPolygon(img, {{16, 5}, {16.5, 1.5}, {18, 4.5}}, body);  // ears
  FillPolygon(img, {{21, 5}, {20.5, 1.5}, {19, 4.5}}, body);
  img.Set(17, 6, Hex(0xFF3030));
  img.Set(19, 6, Hex(0xFF3030));
  return img;
}

Image Cat() {
  Image img(74, 39, NightGround());
  const Rgb fur = Hex(0x050508), rim = Hex(0x3A4260);
  // Drawn twice: the rim of moonlight one pixel up, then the black body over it.
  for (int pass = 0; pass < 2; ++pass) {
    double dy = pass == 0 ? -1.0 : 0.0;
    Rgb c = pass == 0 ? rim : fur;
    FillEllipse(img, 38, 20 + dy, 20, 8, c);                       // body
    FillDisc(img, 14, 15 + dy, 8, c);                              // head, to the left
    FillPolygon(img, {{8, 10 + dy}, {8.5, 2 + dy}, {13, 8 + dy}}, c);    // ears
    FillPolygon(img, {{16, 8 + dy}, {20, 2 + dy}, {21, 11 + dy}}, c);
    StrokePath(img, {{56, 18 + dy}, {63, 12 + dy}, {65, 5 + dy}, {62, 2 + dy}}, 3.2, c);  // tail up
    // Legs mid-stride, walking left.
    Stroke(img, {24, 24 + dy}, {18, 36}, 3, c);
    Stroke(img, {30, 25 + dy}, {31, 36}, 3, c);
    Stroke(img, {48, 24 + dy}, {44, 36}, 3, c);
    Stroke(img, {53, 23 + dy}, {58, 35}, 3, c);
  }
  FillEllipse(img, 11, 14, 1.8, 1.4, Hex(0xFFE020));
  FillEllipse(img, 17, 14, 1.8, 1.4, Hex(0xFFE020));
  FillRect(img, 10.6, 13, 11.4, 15.2, Hex(0x000000));
  FillRect(img, 16.6, 13, 17.4, 15.2, Hex(0x000000));
  for (int w = -1; w <= 1; ++w) Stroke(img, {9, 18}, {1, 17.0 + w * 2}, 0.5, Hex(0x9098B0), 0.7);
  return img;
}

}  // namespace gen
