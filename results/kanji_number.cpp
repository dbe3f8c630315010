#include "results/kanji_number.h"

#include <charconv>
#include <string_view>

#include "platform/text.h"

namespace {

// The last four characters of the decimal text of n, written into `digits`.
std::string_view LastFour(char (&digits)[12], int32_t n) {
  const char* end = std::to_chars(digits, digits + sizeof digits, n).ptr;
  const char* begin = end - digits <= 4 ? digits : end - 4;
  return {begin, static_cast<size_t>(end - begin)};
}

}  // namespace

std::string FormatKanjiNumber(int32_t n) {
  std::string text;
  AppendKanjiNumber(text, n);
  return text;
}

void AppendKanjiNumber(std::string& out, int32_t n) {
  static const std::string kOku = plat::Cp932("億");
  static const std::string kMan = plat::Cp932("万");
  char low_digits[12], mid_digits[12], high_digits[12];
  const std::string_view low = LastFour(low_digits, n);
  const std::string_view mid = LastFour(mid_digits, n / 10000);
  const std::string_view high = LastFour(high_digits, n / 100000000);
  // Compared with the text "0", so a group "0000" counts as shown.
  if (high != "0") out.append(high).append(kOku).append(mid).append(kMan);
  else if (mid != "0") out.append(mid).append(kMan);
  out.append(low);
}
