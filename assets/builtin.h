// The pictures stored with the program: Windows BMP files built into the
// executable (the sprites at 8 bits per pixel, the icon at 4).
#pragma once

#include <cstddef>

namespace assets {

struct Blob {
  const unsigned char* data;
  size_t size;
};

Blob OwlBmp();      // fukurou, 24 x 55
Blob CreditsBmp();  // Image1, 300 x 150
Blob BatBmp();      // koumori, 37 x 25
Blob ZombieBmp();   // zonbi, 69 x 99
Blob CatBmp();      // cat, 74 x 39
Blob MoonBmp();     // moon, 55 x 69
Blob DayBmp();      // day, 128 x 128
Blob IconBmp();     // the program's icon, 32 x 32, 16 colours

}  // namespace assets
