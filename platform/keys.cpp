#include "platform/keys.h"

#include <SDL.h>

namespace plat {
namespace {

// Windows virtual-key codes without a plain character.
namespace code {
constexpr uint16_t Cancel = 0x03, Back = 0x08, Tab = 0x09, Clear = 0x0C, Return = 0x0D, Shift = 0x10,
                   Control = 0x11, Menu = 0x12, Pause = 0x13, Capital = 0x14, Kana = 0x15, Kanji = 0x19,
                   Escape = 0x1B, Convert = 0x1C, NonConvert = 0x1D, Space = 0x20, Prior = 0x21,
                   Next = 0x22, End = 0x23, Home = 0x24, Left = 0x25, Up = 0x26, Right = 0x27, Down = 0x28,
                   Select = 0x29, Execute = 0x2B, Snapshot = 0x2C, Insert = 0x2D, Delete = 0x2E, Help = 0x2F,
                   LWin = 0x5B, RWin = 0x5C, Apps = 0x5D, Sleep = 0x5F, Numpad0 = 0x60, Multiply = 0x6A,
                   Add = 0x6B, Separator = 0x6C, Subtract = 0x6D, Decimal = 0x6E, Divide = 0x6F, F1 = 0x70,
                   F13 = 0x7C, NumLock = 0x90, Scroll = 0x91, NecEqual = 0x92, BrowserBack = 0xA6,
                   BrowserForward = 0xA7, BrowserRefresh = 0xA8, BrowserStop = 0xA9, BrowserSearch = 0xAA,
                   BrowserFavorites = 0xAB, BrowserHome = 0xAC, VolumeMute = 0xAD, VolumeDown = 0xAE,
                   VolumeUp = 0xAF, MediaNext = 0xB0, MediaPrev = 0xB1, MediaStop = 0xB2, MediaPlay = 0xB3,
                   LaunchMail = 0xB4, LaunchMedia = 0xB5, LaunchApp1 = 0xB6, LaunchApp2 = 0xB7,
                   Oem1 = 0xBA, OemPlus = 0xBB, OemComma = 0xBC, OemMinus = 0xBD, OemPeriod = 0xBE,
                   Oem2 = 0xBF, Oem3 = 0xC0, Oem4 = 0xDB, Oem5 = 0xDC, Oem6 = 0xDD, Oem7 = 0xDE,
                   Oem102 = 0xE2, Alphanumeric = 0xF0, Katakana = 0xF1, Hiragana = 0xF2;
}

// The keypad by position: SDL gives a keypad key the same scancode with
// NumLock on or off, and players should not have to mind NumLock, so the
// digits stay digits where Windows would give Insert, End and so on.
uint16_t KeypadKey(int scancode) {
  if (scancode >= SDL_SCANCODE_KP_1 && scancode <= SDL_SCANCODE_KP_9)
    return static_cast<uint16_t>(code::Numpad0 + 1 + (scancode - SDL_SCANCODE_KP_1));
  switch (scancode) {
    case SDL_SCANCODE_KP_0: return code::Numpad0;
    case SDL_SCANCODE_KP_ENTER: return code::Return;
    case SDL_SCANCODE_KP_MULTIPLY: return code::Multiply;
    case SDL_SCANCODE_KP_PLUS: return code::Add;
    case SDL_SCANCODE_KP_MINUS: return code::Subtract;
    case SDL_SCANCODE_KP_PERIOD: return code::Decimal;
    case SDL_SCANCODE_KP_DIVIDE: return code::Divide;
    case SDL_SCANCODE_KP_COMMA: return code::Separator;
    case SDL_SCANCODE_KP_EQUALS: return code::NecEqual;
    default: return 0;
  }
}

// Keys whose keycode would mislead. The Japanese ro key types a backslash
// like the yen key, but Windows names it apart. On a Japanese layout the
// keys at the grave and Caps Lock places (半角/全角 and 英数) carry no
// character, while the same places type ` and lock capitals elsewhere.
uint16_t SpecialKey(int scancode, int keycode) {
  if (scancode == SDL_SCANCODE_INTERNATIONAL1) return code::Oem102;
  if (keycode != SDLK_UNKNOWN && keycode != SDL_SCANCODE_TO_KEYCODE(SDL_SCANCODE_UNKNOWN)) return 0;
  if (scancode == SDL_SCANCODE_GRAVE) return code::Kanji;
  if (scancode == SDL_SCANCODE_CAPSLOCK) return code::Alphanumeric;
  return 0;
}

// Keys that type a character, by that character, so that a letter is the
// letter the layout puts there. Punctuation takes the code a Windows US
// layout gives it, and the characters only a Japanese layout has the code
// the Windows Japanese layout gives their key.
uint16_t CharacterKey(int keycode) {
  if (keycode >= SDLK_a && keycode <= SDLK_z) return static_cast<uint16_t>('A' + (keycode - SDLK_a));
  if (keycode >= SDLK_0 && keycode <= SDLK_9) return static_cast<uint16_t>('0' + (keycode - SDLK_0));
  switch (keycode) {
    case SDLK_BACKSPACE: return code::Back;
    case SDLK_TAB: return code::Tab;
    case SDLK_RETURN: return code::Return;
    case SDLK_ESCAPE: return code::Escape;
    case SDLK_SPACE: return code::Space;
    case SDLK_DELETE: return code::Delete;
    case SDLK_SEMICOLON: return code::Oem1;
    case SDLK_COLON: return code::Oem1;
    case SDLK_EQUALS: return code::OemPlus;
    case SDLK_PLUS: return code::OemPlus;
    case SDLK_COMMA: return code::OemComma;
    case SDLK_MINUS: return code::OemMinus;
    case SDLK_PERIOD: return code::OemPeriod;
    case SDLK_SLASH: return code::Oem2;
    case SDLK_BACKQUOTE: return code::Oem3;
    case SDLK_AT: return code::Oem3;
    case SDLK_LEFTBRACKET: return code::Oem4;
    case SDLK_BACKSLASH: return code::Oem5;
    case 0xA5: return code::Oem5;  // ¥
    case SDLK_RIGHTBRACKET: return code::Oem6;
    case SDLK_QUOTE: return code::Oem7;
    case SDLK_CARET: return code::Oem7;
    default: return 0;
  }
}

// Every other key by the place SDL names: what a Windows US layout gives
// there, the Japanese keys as the Windows IME names them.
uint16_t PlaceKey(int scancode) {
  if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z)
    return static_cast<uint16_t>('A' + (scancode - SDL_SCANCODE_A));
  if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9)
    return static_cast<uint16_t>('1' + (scancode - SDL_SCANCODE_1));
  if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F12)
    return static_cast<uint16_t>(code::F1 + (scancode - SDL_SCANCODE_F1));
  if (scancode >= SDL_SCANCODE_F13 && scancode <= SDL_SCANCODE_F24)
    return static_cast<uint16_t>(code::F13 + (scancode - SDL_SCANCODE_F13));
  switch (scancode) {
    case SDL_SCANCODE_0: return '0';
    case SDL_SCANCODE_RETURN: case SDL_SCANCODE_RETURN2: return code::Return;
    case SDL_SCANCODE_ESCAPE: return code::Escape;
    case SDL_SCANCODE_BACKSPACE: return code::Back;
    case SDL_SCANCODE_TAB: return code::Tab;
    case SDL_SCANCODE_SPACE: return code::Space;
    case SDL_SCANCODE_MINUS: return code::OemMinus;
    case SDL_SCANCODE_EQUALS: return code::OemPlus;
    case SDL_SCANCODE_LEFTBRACKET: return code::Oem4;
    case SDL_SCANCODE_RIGHTBRACKET: return code::Oem6;
    case SDL_SCANCODE_BACKSLASH: case SDL_SCANCODE_NONUSHASH: return code::Oem5;
    case SDL_SCANCODE_SEMICOLON: return code::Oem1;
    case SDL_SCANCODE_APOSTROPHE: return code::Oem7;
    case SDL_SCANCODE_GRAVE: return code::Oem3;
    case SDL_SCANCODE_COMMA: return code::OemComma;
    case SDL_SCANCODE_PERIOD: return code::OemPeriod;
    case SDL_SCANCODE_SLASH: return code::Oem2;
    case SDL_SCANCODE_NONUSBACKSLASH: return code::Oem102;
    case SDL_SCANCODE_CAPSLOCK: return code::Capital;
    case SDL_SCANCODE_PRINTSCREEN: case SDL_SCANCODE_SYSREQ: return code::Snapshot;
    case SDL_SCANCODE_SCROLLLOCK: return code::Scroll;
    case SDL_SCANCODE_PAUSE: return code::Pause;
    case SDL_SCANCODE_INSERT: return code::Insert;
    case SDL_SCANCODE_HOME: return code::Home;
    case SDL_SCANCODE_PAGEUP: case SDL_SCANCODE_PRIOR: return code::Prior;
    case SDL_SCANCODE_DELETE: return code::Delete;
    case SDL_SCANCODE_END: return code::End;
    case SDL_SCANCODE_PAGEDOWN: return code::Next;
    case SDL_SCANCODE_RIGHT: return code::Right;
    case SDL_SCANCODE_LEFT: return code::Left;
    case SDL_SCANCODE_DOWN: return code::Down;
    case SDL_SCANCODE_UP: return code::Up;
    case SDL_SCANCODE_NUMLOCKCLEAR: return code::NumLock;
    case SDL_SCANCODE_APPLICATION: case SDL_SCANCODE_MENU: return code::Apps;
    case SDL_SCANCODE_EXECUTE: return code::Execute;
    case SDL_SCANCODE_HELP: return code::Help;
    case SDL_SCANCODE_SELECT: return code::Select;
    case SDL_SCANCODE_CANCEL: return code::Cancel;
    case SDL_SCANCODE_CLEAR: return code::Clear;
    case SDL_SCANCODE_SEPARATOR: return code::Separator;
    case SDL_SCANCODE_LCTRL: case SDL_SCANCODE_RCTRL: return code::Control;
    case SDL_SCANCODE_LSHIFT: case SDL_SCANCODE_RSHIFT: return code::Shift;
    case SDL_SCANCODE_LALT: case SDL_SCANCODE_RALT: case SDL_SCANCODE_MODE: return code::Menu;
    case SDL_SCANCODE_LGUI: return code::LWin;
    case SDL_SCANCODE_RGUI: return code::RWin;
    // The Japanese keys.
    case SDL_SCANCODE_INTERNATIONAL1: return code::Oem102;  // ろ
    case SDL_SCANCODE_INTERNATIONAL2: return code::Kana;    // カタカナ/ひらがな
    case SDL_SCANCODE_INTERNATIONAL3: return code::Oem5;    // ￥
    case SDL_SCANCODE_INTERNATIONAL4: return code::Convert;
    case SDL_SCANCODE_INTERNATIONAL5: return code::NonConvert;
    case SDL_SCANCODE_LANG1: return code::Kana;           // かな (한/영)
    case SDL_SCANCODE_LANG2: return code::Alphanumeric;   // 英数
    case SDL_SCANCODE_LANG3: return code::Katakana;
    case SDL_SCANCODE_LANG4: return code::Hiragana;
    case SDL_SCANCODE_LANG5: return code::Kanji;          // 半角/全角
    // Media and browser keys.
    case SDL_SCANCODE_MUTE: case SDL_SCANCODE_AUDIOMUTE: return code::VolumeMute;
    case SDL_SCANCODE_VOLUMEDOWN: return code::VolumeDown;
    case SDL_SCANCODE_VOLUMEUP: return code::VolumeUp;
    case SDL_SCANCODE_AUDIONEXT: return code::MediaNext;
    case SDL_SCANCODE_AUDIOPREV: return code::MediaPrev;
    case SDL_SCANCODE_AUDIOSTOP: return code::MediaStop;
    case SDL_SCANCODE_AUDIOPLAY: return code::MediaPlay;
    case SDL_SCANCODE_MAIL: return code::LaunchMail;
    case SDL_SCANCODE_MEDIASELECT: return code::LaunchMedia;
    case SDL_SCANCODE_COMPUTER: return code::LaunchApp1;
    case SDL_SCANCODE_CALCULATOR: return code::LaunchApp2;
    case SDL_SCANCODE_AC_SEARCH: return code::BrowserSearch;
    case SDL_SCANCODE_WWW: case SDL_SCANCODE_AC_HOME: return code::BrowserHome;
    case SDL_SCANCODE_AC_BACK: return code::BrowserBack;
    case SDL_SCANCODE_AC_FORWARD: return code::BrowserForward;
    case SDL_SCANCODE_AC_STOP: return code::BrowserStop;
    case SDL_SCANCODE_AC_REFRESH: return code::BrowserRefresh;
    case SDL_SCANCODE_AC_BOOKMARKS: return code::BrowserFavorites;
    case SDL_SCANCODE_SLEEP: return code::Sleep;
    default: return 0;
  }
}

}  // namespace

uint16_t VirtualKeyFromSdl(int scancode, int keycode) {
  if (uint16_t vk = KeypadKey(scancode)) return vk;
  if (uint16_t vk = SpecialKey(scancode, keycode)) return vk;
  if (!(keycode & SDLK_SCANCODE_MASK)) {
    if (uint16_t vk = CharacterKey(keycode)) return vk;
  } else if (uint16_t vk = PlaceKey(keycode & ~SDLK_SCANCODE_MASK)) {
    // A key without a character by what the layout makes it: a Caps Lock
    // turned into Ctrl counts as Ctrl.
    return vk;
  }
  return PlaceKey(scancode);
}

}  // namespace plat
