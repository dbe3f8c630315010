// Code page 932 text. Every game string is a std::string of CP932 bytes;
// conversion to UTF-8 happens only where text meets SDL (drawing, typing)
// and the file system.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace plat {

// UTF-8 source text as CP932 bytes. For the program's own literals, which are
// all representable; throws std::invalid_argument otherwise.
std::string Cp932(std::string_view utf8);

// UTF-8 text as CP932 bytes, or nothing when a character has no CP932 form.
std::optional<std::string> TryCp932(std::string_view utf8);

// CP932 bytes as UTF-8. Bytes that are not valid CP932 become U+FFFD.
std::string Utf8(std::string_view cp932);

// SDL turns the Latin-1 text of each X key event into UTF-8 through iconv,
// and glibc unloads a converter's module soon after its last descriptor
// closes: each key press loaded it again (a dlopen, its mappings and
// relocations). This holds one such descriptor for the program's life, so
// the module stays loaded. Harmless to call again.
void HoldKeyTextConverter();

// True when b starts a double-byte CP932 character.
bool IsCp932LeadByte(unsigned char b);

// At most max_chars whole characters of a CP932 text: the first ones, or
// those in its middle (as many skipped at either end, within one).
std::string_view Cp932Head(std::string_view cp932, size_t max_chars);
std::string_view Cp932Middle(std::string_view cp932, size_t max_chars);

// Decimal text of a 32-bit integer, as Delphi's IntToStr writes it.
std::string IntToStr(int32_t n);
// The same text added to the end of `out`, with no temporary: for texts
// rebuilt every tick into a buffer that keeps its capacity.
void AppendIntToStr(std::string& out, int32_t n);

}  // namespace plat
