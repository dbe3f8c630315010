// SDL keys to Windows virtual-key codes, for every key of the keyboards a
// player may have: the scancode and keycode pairs are those SDL reports
// under X11 for each layout (US and Japanese measured under Xvfb).
#include <SDL_keycode.h>
#include <SDL_scancode.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/keys.h"

namespace {

using plat::VirtualKeyFromSdl;

// The keycode SDL gives a key that types no character.
constexpr int Named(SDL_Scancode s) { return SDL_SCANCODE_TO_KEYCODE(s); }
// Scancode 0 with SDL's scancode bit set, so the value is 0x40000000 and not SDLK_UNKNOWN, which
// is 0.
constexpr int kNoCharacter = Named(SDL_SCANCODE_UNKNOWN);

// One key as SDL reports it and the Windows code expected for it. The scancode says where the key
// sits, the keycode what the layout puts there; the mapping needs both, as the layout tests below
// show.
struct KeyCase {
  const char* what;
  SDL_Scancode scancode;
  int keycode;
  uint16_t vk;
};

// Uses EXPECT, so one wrong key does not hide the others in the table. The message gives the
// scancode in decimal and the keycode in hex, enough to find the row.
void ExpectAll(std::initializer_list<KeyCase> cases) {
  for (const KeyCase& k : cases)
    EXPECT_EQ(VirtualKeyFromSdl(k.scancode, k.keycode), k.vk)
        << k.what << " (scancode " << k.scancode << ", keycode 0x" << std::hex << k.keycode << ")";
}

// The keycode of a letter is its lower-case character, but Windows uses the upper-case one as the
// code: SDLK_a is 97 and must give 65.
TEST(VirtualKey, LettersAndDigitsOfTheMainKeyboard) {
  for (int i = 0; i < 26; ++i) {
    const auto s = static_cast<SDL_Scancode>(SDL_SCANCODE_A + i);
    EXPECT_EQ(VirtualKeyFromSdl(s, SDLK_a + i), 'A' + i) << static_cast<char>('a' + i);
  }
  for (int d = 0; d < 10; ++d) {
    // SDL orders the digit scancodes from 1 to 9 with 0 after them, whereas the keycodes and the
    // Windows codes begin at 0. So 0 needs its own case, and d = 1 gives SDL_SCANCODE_1.
    const auto s = d == 0 ? SDL_SCANCODE_0 : static_cast<SDL_Scancode>(SDL_SCANCODE_1 + d - 1);
    EXPECT_EQ(VirtualKeyFromSdl(s, SDLK_0 + d), '0' + d) << d;
  }
}

// The left and right Shift, Ctrl and Alt keys share one code per pair, and AltGr counts as Alt
// even when its keycode is SDLK_MODE. The two Windows keys stay apart as 91 and 92. Keys that
// reach SDL under two scancodes, such as Menu and Print Screen, must give the same code under
// either.
TEST(VirtualKey, UsLayout) {
  ExpectAll({
      {"Backspace", SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, 8},
      {"Tab", SDL_SCANCODE_TAB, SDLK_TAB, 9},
      {"Enter", SDL_SCANCODE_RETURN, SDLK_RETURN, 13},
      {"Escape", SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, 27},
      {"Space", SDL_SCANCODE_SPACE, SDLK_SPACE, 32},
      {"-", SDL_SCANCODE_MINUS, SDLK_MINUS, 189},
      {"=", SDL_SCANCODE_EQUALS, SDLK_EQUALS, 187},
      {"[", SDL_SCANCODE_LEFTBRACKET, SDLK_LEFTBRACKET, 219},
      {"]", SDL_SCANCODE_RIGHTBRACKET, SDLK_RIGHTBRACKET, 221},
      {"\\", SDL_SCANCODE_BACKSLASH, SDLK_BACKSLASH, 220},
      {";", SDL_SCANCODE_SEMICOLON, SDLK_SEMICOLON, 186},
      {"'", SDL_SCANCODE_APOSTROPHE, SDLK_QUOTE, 222},
      {"`", SDL_SCANCODE_GRAVE, SDLK_BACKQUOTE, 192},
      {",", SDL_SCANCODE_COMMA, SDLK_COMMA, 188},
      {".", SDL_SCANCODE_PERIOD, SDLK_PERIOD, 190},
      {"/", SDL_SCANCODE_SLASH, SDLK_SLASH, 191},
      {"Caps Lock", SDL_SCANCODE_CAPSLOCK, SDLK_CAPSLOCK, 20},
      {"Left Shift", SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, 16},
      {"Right Shift", SDL_SCANCODE_RSHIFT, SDLK_RSHIFT, 16},
      {"Left Ctrl", SDL_SCANCODE_LCTRL, SDLK_LCTRL, 17},
      {"Right Ctrl", SDL_SCANCODE_RCTRL, SDLK_RCTRL, 17},
      {"Left Alt", SDL_SCANCODE_LALT, SDLK_LALT, 18},
      {"Right Alt", SDL_SCANCODE_RALT, SDLK_RALT, 18},
      {"AltGr", SDL_SCANCODE_RALT, SDLK_MODE, 18},
      {"Left Windows", SDL_SCANCODE_LGUI, SDLK_LGUI, 91},
      {"Right Windows", SDL_SCANCODE_RGUI, SDLK_RGUI, 92},
      {"Menu", SDL_SCANCODE_APPLICATION, SDLK_APPLICATION, 93},
      {"Menu (evdev KEY_MENU)", SDL_SCANCODE_MENU, SDLK_MENU, 93},
      {"Print Screen", SDL_SCANCODE_PRINTSCREEN, SDLK_PRINTSCREEN, 44},
      {"SysRq (Alt+Print Screen)", SDL_SCANCODE_SYSREQ, SDLK_SYSREQ, 44},
      {"Scroll Lock", SDL_SCANCODE_SCROLLLOCK, SDLK_SCROLLLOCK, 145},
      {"Pause", SDL_SCANCODE_PAUSE, SDLK_PAUSE, 19},
      {"Insert", SDL_SCANCODE_INSERT, SDLK_INSERT, 45},
      {"Delete", SDL_SCANCODE_DELETE, SDLK_DELETE, 46},
      {"Home", SDL_SCANCODE_HOME, SDLK_HOME, 36},
      {"End", SDL_SCANCODE_END, SDLK_END, 35},
      {"Page Up", SDL_SCANCODE_PAGEUP, SDLK_PAGEUP, 33},
      {"Page Down", SDL_SCANCODE_PAGEDOWN, SDLK_PAGEDOWN, 34},
      {"Left", SDL_SCANCODE_LEFT, SDLK_LEFT, 37},
      {"Up", SDL_SCANCODE_UP, SDLK_UP, 38},
      {"Right", SDL_SCANCODE_RIGHT, SDLK_RIGHT, 39},
      {"Down", SDL_SCANCODE_DOWN, SDLK_DOWN, 40},
      {"Num Lock", SDL_SCANCODE_NUMLOCKCLEAR, SDLK_NUMLOCKCLEAR, 144},
      {"ISO < key", SDL_SCANCODE_NONUSBACKSLASH, SDLK_LESS, 226},
      {"ISO # key", SDL_SCANCODE_NONUSHASH, SDLK_HASH, 220},
  });
}

// SDL numbers F1 to F12 and F13 to F24 in two separate runs, hence two loops. The Windows codes
// form a single run from 112 to 135, so F13 is 112 + 12 = 124.
TEST(VirtualKey, FunctionKeysOneToTwentyFour) {
  for (int i = 0; i < 12; ++i) {
    const auto s = static_cast<SDL_Scancode>(SDL_SCANCODE_F1 + i);
    EXPECT_EQ(VirtualKeyFromSdl(s, Named(s)), 112 + i) << "F" << i + 1;
  }
  for (int i = 0; i < 12; ++i) {
    const auto s = static_cast<SDL_Scancode>(SDL_SCANCODE_F13 + i);
    EXPECT_EQ(VirtualKeyFromSdl(s, Named(s)), 124 + i) << "F" << i + 13;
  }
}

// What SDL 2.26 reports on X11 with the jp106 model and the jp layout.
TEST(VirtualKey, JapaneseLayout) {
  // The character decides before the place: ^ sits where a US keyboard has = but gives 222, not
  // 187, and @ on the [ place gives 192, not 219. Two keys both report a backslash, and there the
  // scancode must tell them apart, 220 for INTERNATIONAL3 and 226 for INTERNATIONAL1. Without a
  // character, the grave place gives 0x19 and Caps Lock 0xF0, unlike the 192 and 20 of the US
  // table.
  ExpectAll({
      {"半角/全角", SDL_SCANCODE_GRAVE, kNoCharacter, 0x19},
      {"- (ほ)", SDL_SCANCODE_MINUS, SDLK_MINUS, 189},
      {"^ (へ)", SDL_SCANCODE_EQUALS, SDLK_CARET, 222},
      {"￥ (ー)", SDL_SCANCODE_INTERNATIONAL3, SDLK_BACKSLASH, 220},
      {"@ (゛)", SDL_SCANCODE_LEFTBRACKET, SDLK_AT, 192},
      {"[ (゜)", SDL_SCANCODE_RIGHTBRACKET, SDLK_LEFTBRACKET, 219},
      {"; (れ)", SDL_SCANCODE_SEMICOLON, SDLK_SEMICOLON, 186},
      {": (け)", SDL_SCANCODE_APOSTROPHE, SDLK_COLON, 186},
      {"] (む)", SDL_SCANCODE_BACKSLASH, SDLK_RIGHTBRACKET, 221},
      {"\\ (ろ)", SDL_SCANCODE_INTERNATIONAL1, SDLK_BACKSLASH, 226},
      {"英数 (Caps Lock)", SDL_SCANCODE_CAPSLOCK, kNoCharacter, 0xF0},
      {"無変換", SDL_SCANCODE_INTERNATIONAL5, Named(SDL_SCANCODE_INTERNATIONAL5), 29},
      {"変換", SDL_SCANCODE_INTERNATIONAL4, Named(SDL_SCANCODE_INTERNATIONAL4), 28},
      {"カタカナ/ひらがな", SDL_SCANCODE_INTERNATIONAL2, Named(SDL_SCANCODE_INTERNATIONAL2), 0x15},
  });
}

// The same Japanese keys under a US layout carry no character at all.
TEST(VirtualKey, JapaneseKeysUnderAUsLayout) {
  // The scancode alone must be enough here. INTERNATIONAL3 and INTERNATIONAL1 give the same 220
  // and 226 as with their characters, and LANG1 and LANG5 agree with the kana and 半角/全角 keys of
  // the Japanese layout.
  ExpectAll({
      {"￥", SDL_SCANCODE_INTERNATIONAL3, kNoCharacter, 220},
      {"ろ", SDL_SCANCODE_INTERNATIONAL1, kNoCharacter, 226},
      {"かな (LANG1)", SDL_SCANCODE_LANG1, Named(SDL_SCANCODE_LANG1), 0x15},
      {"英数 (LANG2)", SDL_SCANCODE_LANG2, Named(SDL_SCANCODE_LANG2), 0xF0},
      {"カタカナ (LANG3)", SDL_SCANCODE_LANG3, Named(SDL_SCANCODE_LANG3), 0xF1},
      {"ひらがな (LANG4)", SDL_SCANCODE_LANG4, Named(SDL_SCANCODE_LANG4), 0xF2},
      {"半角/全角 (LANG5)", SDL_SCANCODE_LANG5, Named(SDL_SCANCODE_LANG5), 0x19},
  });
}

// Letters follow the layout's character; keys whose character Windows has
// no code for keep the code of their place.
TEST(VirtualKey, OtherLayouts) {
  // Some rows follow the character: a on the Q place gives A, and + gives 187, the code of the US
  // = key. Others fall back on the place: & on the 1 place gives 1, and й, which is 0x439, gives
  // Q. A remapped Caps Lock follows its keycode, so it acts as Ctrl or Escape and not as 20.
  ExpectAll({
      {"AZERTY a on the Q place", SDL_SCANCODE_Q, SDLK_a, 'A'},
      {"AZERTY & on the 1 place", SDL_SCANCODE_1, SDLK_AMPERSAND, '1'},
      {"AZERTY à on the 0 place", SDL_SCANCODE_0, 0xE0, '0'},
      {"QWERTZ z on the Y place", SDL_SCANCODE_Y, SDLK_z, 'Z'},
      {"QWERTZ ü", SDL_SCANCODE_LEFTBRACKET, 0xFC, 219},
      {"QWERTZ +", SDL_SCANCODE_RIGHTBRACKET, SDLK_PLUS, 187},
      {"QWERTZ #", SDL_SCANCODE_BACKSLASH, SDLK_HASH, 220},
      {"Russian й on the Q place", SDL_SCANCODE_Q, 0x439, 'Q'},
      {"Russian ё on the grave place", SDL_SCANCODE_GRAVE, 0x451, 192},
      {"Caps Lock made a Ctrl", SDL_SCANCODE_CAPSLOCK, SDLK_LCTRL, 17},
      {"Caps Lock made an Escape", SDL_SCANCODE_CAPSLOCK, SDLK_ESCAPE, 27},
      {"a yen keysym", SDL_SCANCODE_INTERNATIONAL3, 0xA5, 220},
  });
}

// SDL reports a keypad key with its own scancode in both NumLock states;
// with NumLock off the keycode may name the navigation key instead. The
// digits stay digits either way, so the game's keypad works with NumLock off.
TEST(VirtualKey, KeypadWithNumLockOnAndOff) {
  // Both keycodes of a key are paired with one expected code, so the scancode has to win over the
  // keycode for the keypad.
  struct Pad {
    SDL_Scancode scancode;
    int on, off;  // keycodes with NumLock on and off
    uint16_t vk;
  };
  // With NumLock off, the 4 key may arrive as SDLK_LEFT, which would be 37 on the arrow key but
  // must stay 100 here. Likewise the period stays 110 and does not become Delete, 46. Keypad Enter
  // gives 13, the same as the main Enter, so the game cannot tell them apart.
  const Pad pads[] = {
      {SDL_SCANCODE_KP_0, SDLK_KP_0, SDLK_INSERT, 96},     {SDL_SCANCODE_KP_1, SDLK_KP_1, SDLK_END, 97},
      {SDL_SCANCODE_KP_2, SDLK_KP_2, SDLK_DOWN, 98},       {SDL_SCANCODE_KP_3, SDLK_KP_3, SDLK_PAGEDOWN, 99},
      {SDL_SCANCODE_KP_4, SDLK_KP_4, SDLK_LEFT, 100},      {SDL_SCANCODE_KP_5, SDLK_KP_5, SDLK_CLEAR, 101},
      {SDL_SCANCODE_KP_6, SDLK_KP_6, SDLK_RIGHT, 102},     {SDL_SCANCODE_KP_7, SDLK_KP_7, SDLK_HOME, 103},
      {SDL_SCANCODE_KP_8, SDLK_KP_8, SDLK_UP, 104},        {SDL_SCANCODE_KP_9, SDLK_KP_9, SDLK_PAGEUP, 105},
      {SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD, SDLK_DELETE, 110},
      {SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, SDLK_KP_ENTER, 13},
      {SDL_SCANCODE_KP_PLUS, SDLK_KP_PLUS, SDLK_KP_PLUS, 107},
      {SDL_SCANCODE_KP_MINUS, SDLK_KP_MINUS, SDLK_KP_MINUS, 109},
      {SDL_SCANCODE_KP_MULTIPLY, SDLK_KP_MULTIPLY, SDLK_KP_MULTIPLY, 106},
      {SDL_SCANCODE_KP_DIVIDE, SDLK_KP_DIVIDE, SDLK_KP_DIVIDE, 111},
      {SDL_SCANCODE_KP_COMMA, SDLK_KP_COMMA, SDLK_KP_COMMA, 108},
      {SDL_SCANCODE_KP_EQUALS, SDLK_KP_EQUALS, SDLK_KP_EQUALS, 0x92},
  };
  // Each key is tried with both keycodes; for those that do not change with NumLock, such as Enter
  // and plus, the two checks are the same.
  for (const Pad& p : pads) {
    EXPECT_EQ(VirtualKeyFromSdl(p.scancode, p.on), p.vk) << "NumLock on, scancode " << p.scancode;
    EXPECT_EQ(VirtualKeyFromSdl(p.scancode, p.off), p.vk) << "NumLock off, scancode " << p.scancode;
  }
}

// Sleep is 95, directly below the 96 of the keypad 0, so a code one too high there would type a
// digit into the game.
TEST(VirtualKey, MediaAndBrowserKeys) {
  ExpectAll({
      {"Mute", SDL_SCANCODE_AUDIOMUTE, SDLK_AUDIOMUTE, 173},
      {"Volume down", SDL_SCANCODE_VOLUMEDOWN, SDLK_VOLUMEDOWN, 174},
      {"Volume up", SDL_SCANCODE_VOLUMEUP, SDLK_VOLUMEUP, 175},
      {"Next track", SDL_SCANCODE_AUDIONEXT, SDLK_AUDIONEXT, 176},
      {"Previous track", SDL_SCANCODE_AUDIOPREV, SDLK_AUDIOPREV, 177},
      {"Stop", SDL_SCANCODE_AUDIOSTOP, SDLK_AUDIOSTOP, 178},
      {"Play", SDL_SCANCODE_AUDIOPLAY, SDLK_AUDIOPLAY, 179},
      {"Mail", SDL_SCANCODE_MAIL, SDLK_MAIL, 180},
      {"Calculator", SDL_SCANCODE_CALCULATOR, SDLK_CALCULATOR, 183},
      {"Browser back", SDL_SCANCODE_AC_BACK, SDLK_AC_BACK, 166},
      {"Browser home", SDL_SCANCODE_AC_HOME, SDLK_AC_HOME, 172},
      {"Sleep", SDL_SCANCODE_SLEEP, SDLK_SLEEP, 95},
  });
}

// Whatever key SDL names, only the keypad digits give 96..105, only the two
// Enter keys 13 and only Tab 9: codes the game and the form act on.
TEST(VirtualKey, TheCodesTheGameActsOnComeOnlyFromTheirKeys) {
  // Walks through the whole range of scancodes, including numbers that name no key, so a stray
  // mapping cannot hide among keys the tables above leave out.
  for (int s = 0; s < SDL_NUM_SCANCODES; ++s) {
    const auto sc = static_cast<SDL_Scancode>(s);
    // Neither keycode carries a character: for Return the first is the scancode with SDL's bit
    // set, not SDLK_RETURN. Enter, Tab and the keypad digits must therefore be recognised by
    // scancode alone.
    for (int keycode : {Named(sc), kNoCharacter}) {
      const uint16_t vk = VirtualKeyFromSdl(s, keycode);
      // The keypad digits run from KP_1 to KP_9 with KP_0 last, so this range covers all ten;
      // starting it at KP_0 would make it empty.
      const bool pad_digit = s >= SDL_SCANCODE_KP_1 && s <= SDL_SCANCODE_KP_0;
      // SDL has a second Return scancode besides the main and the keypad Enter, and it must give
      // 13 too.
      const bool enter = s == SDL_SCANCODE_RETURN || s == SDL_SCANCODE_RETURN2 || s == SDL_SCANCODE_KP_ENTER;
      // Comparing the two conditions checks both directions at once: a keypad digit must land in
      // 96 to 105, and another key must stay out of it. The checks for 13 and 9 work the same way.
      EXPECT_EQ(vk >= 96 && vk <= 105, pad_digit) << "scancode " << s;
      EXPECT_EQ(vk == 13, enter) << "scancode " << s;
      EXPECT_EQ(vk == 9, s == SDL_SCANCODE_TAB) << "scancode " << s;
    }
  }
}

}  // namespace
