// The three status lines under the scene, rewritten every 10 ms, then the
// time-up test that ends the game.
#include <string>

#include "platform/text.h"
#include "results/kanji_number.h"
#include "shell/Unit1.h"

namespace {

constexpr int32_t kDisplayLimit = 999999999;

// The fixed pieces of the lines, converted once: this runs every tick.
struct StatusTexts {
  std::string level = plat::Cp932("LV:");
  std::string countdown = plat::Cp932(" 爆破まで後【");
  std::string seconds = plat::Cp932("】秒正解率：");
  std::string percent = plat::Cp932("％");
  std::string score = plat::Cp932("SCORE:");
  std::string points = plat::Cp932("点");
  std::string hi_score = plat::Cp932("(HI SCORE:");
  std::string holder = plat::Cp932("さん,");
  std::string hi_points = plat::Cp932("点)");
};

const StatusTexts& Texts() {
  static const StatusTexts texts;
  return texts;
}

}  // namespace

void TForm1::Timer3Timer() {
  const StatusTexts& t = Texts();
  main_l2.Caption = t.level + plat::IntToStr(level) + t.countdown + plat::IntToStr(time_left) + t.seconds +
                    plat::IntToStr(AccuracyPercent()) + t.percent;
  if (score > kDisplayLimit) score = kDisplayLimit;
  if (streak > kDisplayLimit) streak = kDisplayLimit;
  score_l.Caption = t.score + FormatKanjiNumber(score) + t.points;
  score_l2.Caption = t.hi_score + rec.name + t.holder + FormatKanjiNumber(rec.hi_score) + t.hi_points;
  if (time_left <= 0) EndGame();
}
