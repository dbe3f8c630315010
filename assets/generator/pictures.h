// Every picture of the game, drawn from scratch.
#pragma once

#include "raster.h"

namespace gen {

// The 400 x 300 backgrounds of cg/.
Image NormalScene();            // tujyo
Image StartFlash();             // start
Image Lightning(int strength);  // kaminari (1), kaminari2 (2), kaminari3 (3)
Image GhostFright();            // gya1
Image HandsFright();            // gya2
Image EndScene();               // end2

// The pictures built into the program.
Image Owl();
Image Bat();
Image Zombie();
Image Cat();
Image Moon();
Image WingedSprite();
Image Credits();
Image Icon();

}  // namespace gen
