// SDL keys as Windows virtual-key codes: what the game's handlers see.
// Called by the window backend for every key-down and key-up event.
#pragma once

#include <cstdint>

namespace plat {

// The virtual-key code of an SDL scancode and keycode: every key of a
// Japanese 109-key or a US/ISO 104/105-key keyboard, F13 to F24, the
// Japanese input keys and the usual media keys; 0 only for keys Windows has
// no code for. Letters and punctuation follow the layout's character, the
// other keys their place. Keypad digits are 96..105 and keypad Enter 13
// whatever the NumLock state.
uint16_t VirtualKeyFromSdl(int scancode, int keycode);

}  // namespace plat
