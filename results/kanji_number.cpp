#include "results/kanji_number.h"

#include "platform/text.h"

namespace {

std::string LastFour(const std::string& s) { return s.size() <= 4 ? s : s.substr(s.size() - 4); }

}  // namespace

std::string FormatKanjiNumber(int32_t n) {
  static const std::string kOku = plat::Cp932("億");
  static const std::string kMan = plat::Cp932("万");
  const std::string low = LastFour(plat::IntToStr(n));
  const std::string mid = LastFour(plat::IntToStr(n / 10000));
  const std::string high = LastFour(plat::IntToStr(n / 100000000));
  // Compared with the text "0", so a group "0000" counts as shown.
  if (high != "0") return high + kOku + mid + kMan + low;
  if (mid != "0") return mid + kMan + low;
  return low;
}
