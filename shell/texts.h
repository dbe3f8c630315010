// The texts that more than one handler compares or shows, as CP932 bytes.
#pragma once

#include <string>

#include "platform/text.h"

namespace texts {

inline const std::string kTitlePrompt = plat::Cp932("Push Return Key , Start !!");
inline const std::string kSaved = plat::Cp932("記録完了！！");
// Another run saved a better record (or as good) while this game was played.
inline const std::string kRecordTaken = plat::Cp932("ほかのプレイが先に記録を更新した！！記録は保存されません");

}  // namespace texts
