#include "platform/text.h"

#include <iconv.h>

#include <cerrno>
#include <algorithm>
#include <charconv>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "platform/termination.h"

namespace plat {
namespace {

// One converter per direction and thread, opened on first use and kept:
// every new caption is converted once to be drawn, and opening a converter
// looks up its modules and allocates each time.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {
    // Without the converter no text can be shown or typed: the program
    // cannot run at all. This happens first while static texts are converted.
    if (cd_ == kNone)
      FailToRun(std::string("cannot open the code page 932 converter (iconv ") + from + " to " + to +
                "): " + std::strerror(errno));
  }
  ~Converter() {
    if (cd_ != kNone) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  // In its initial state, whatever the last conversion stopped on.
  iconv_t Fresh() {
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    return cd_;
  }

 private:
  static inline const iconv_t kNone = reinterpret_cast<iconv_t>(-1);
  iconv_t cd_;
};

enum class Direction { kToUtf8, kToCp932 };

iconv_t ConverterFor(Direction direction) {
  if (direction == Direction::kToUtf8) {
    thread_local Converter to_utf8("UTF-8", "CP932");
    return to_utf8.Fresh();
  }
  thread_local Converter to_cp932("CP932", "UTF-8");
  return to_cp932.Fresh();
}

// Converts with iconv; on an unconvertible input either stops (strict) or
// writes U+FFFD and skips one byte (lenient, only for CP932 -> UTF-8).
std::optional<std::string> Convert(Direction direction, std::string_view in, bool lenient) {
  iconv_t cd = ConverterFor(direction);
  std::string out;
  char buf[256];
  char* src = const_cast<char*>(in.data());
  size_t src_left = in.size();
  std::optional<std::string> result;
  for (;;) {
    char* dst = buf;
    size_t dst_left = sizeof buf;
    size_t rc = iconv(cd, src_left ? &src : nullptr, &src_left, &dst, &dst_left);
    out.append(buf, dst - buf);
    if (rc != static_cast<size_t>(-1)) {
      if (src_left == 0) {
        result = std::move(out);
        break;
      }
      continue;
    }
    if (errno == E2BIG) continue;
    if (!lenient) break;
    out += "\xEF\xBF\xBD";  // U+FFFD for a byte that is not CP932
    ++src;
    --src_left;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  return result;
}

}  // namespace

std::optional<std::string> TryCp932(std::string_view utf8) {
  return Convert(Direction::kToCp932, utf8, false);
}

std::string Cp932(std::string_view utf8) {
  auto s = TryCp932(utf8);
  if (!s) throw std::invalid_argument("text has no CP932 form");
  return *s;
}

std::string Utf8(std::string_view cp932) { return *Convert(Direction::kToUtf8, cp932, true); }

void HoldKeyTextConverter() {
  // Never closed; should it fail to open, keys cost what they did.
  [[maybe_unused]] static const iconv_t held = iconv_open("UTF-8", "ISO-8859-1");
}

bool IsCp932LeadByte(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

namespace {

// The byte just past the character that starts at i (a lead byte at the very
// end stands alone).
size_t NextCharacter(std::string_view s, size_t i) {
  return std::min(s.size(), i + (IsCp932LeadByte(static_cast<unsigned char>(s[i])) ? 2 : 1));
}

// The byte where the character `count` characters on from byte i starts.
size_t Skip(std::string_view s, size_t i, size_t count) {
  for (; count > 0 && i < s.size(); --count) i = NextCharacter(s, i);
  return i;
}

}  // namespace

// Both walk the text without keeping anything per character: a caption may
// be megabytes long.
std::string_view Cp932Head(std::string_view s, size_t max_chars) {
  if (s.size() <= max_chars) return s;
  return s.substr(0, Skip(s, 0, max_chars));
}

std::string_view Cp932Middle(std::string_view s, size_t max_chars) {
  if (s.size() <= max_chars) return s;
  size_t count = 0;
  for (size_t i = 0; i < s.size(); i = NextCharacter(s, i)) ++count;
  if (count <= max_chars) return s;
  const size_t first = Skip(s, 0, (count - max_chars) / 2);
  return s.substr(first, Skip(s, first, max_chars) - first);
}

std::string IntToStr(int32_t n) {
  std::string text;
  AppendIntToStr(text, n);
  return text;
}

void AppendIntToStr(std::string& out, int32_t n) {
  char digits[12];  // "-2147483648"
  out.append(digits, std::to_chars(digits, digits + sizeof digits, n).ptr);
}

}  // namespace plat
