// SDL keys as Windows virtual-key codes: what the game's handlers see.
// Called by the window backend for every key-down event.
#pragma once

#include <cstdint>

namespace plat {

// The virtual-key code of an SDL scancode and keycode, 0 for keys the game
// never names. Keypad digits are 96..105 and keypad Enter 13 whatever the
// NumLock state.
uint16_t VirtualKeyFromSdl(int scancode, int keycode);

}  // namespace plat
