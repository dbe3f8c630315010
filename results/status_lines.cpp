// The three status lines under the scene, rewritten every status tick, then the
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

// Each line is built in a buffer that keeps its capacity and copied into the
// caption only when it differs, so a steady tick allocates nothing.
void SetCaption(std::string& caption, const std::string& text) {
  if (caption != text) caption = text;
}

}  // namespace

void TForm1::Timer3Timer() {
  const StatusTexts& t = Texts();
  static std::string line;
  line.assign(t.level);
  plat::AppendIntToStr(line, level);
  line.append(t.countdown);
  plat::AppendIntToStr(line, time_left);
  line.append(t.seconds);
  plat::AppendIntToStr(line, AccuracyPercent());
  line.append(t.percent);
  SetCaption(main_l2.Caption, line);
  if (score > kDisplayLimit) score = kDisplayLimit;
  if (streak > kDisplayLimit) streak = kDisplayLimit;
  line.assign(t.score);
  AppendKanjiNumber(line, score);
  line.append(t.points);
  SetCaption(score_l.Caption, line);
  line.assign(t.hi_score).append(rec.name).append(t.holder);
  AppendKanjiNumber(line, rec.hi_score);
  line.append(t.hi_points);
  SetCaption(score_l2.Caption, line);
  if (time_left <= 0) EndGame();
}
