// The posting file: the new record as four lines of text beside the program,
// ready to be pasted into a post.
#include <string>

#include "platform/files.h"
#include "platform/save_file.h"
#include "platform/text.h"
#include "results/kanji_number.h"
#include "shell/Unit1.h"

namespace {

std::string PostingText(const tmy& rec, int32_t accuracy) {
  const std::string crlf = "\r\n";
  return plat::Cp932("★Tessarune・データ") + crlf +
         rec.name + plat::Cp932("さん") + crlf +
         plat::Cp932("得点：") + FormatKanjiNumber(rec.hi_score) + plat::Cp932("点") + crlf +
         plat::Cp932("正解率：") + plat::IntToStr(accuracy) + plat::Cp932("％") + crlf;
}

}  // namespace

void TForm1::WritePostingFile() {
  // Replaced whole, as the record file is: a failed write keeps the old one.
  plat::TSaveFile file(plat::DataPath(plat::Cp932("\\投稿.txt")));
  file.Replace(PostingText(rec, AccuracyPercent()));
}
