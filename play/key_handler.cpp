// The rules of play driven by the player's keys: Enter at the title starts
// the one game of a run, keypad digits build the answer, Enter judges it.
// The phase is read from main_l's caption each time, never stored.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

#include "platform/files.h"
#include "platform/form.h"
#include "platform/random.h"
#include "platform/text.h"
#include "shell/Unit1.h"
#include "shell/texts.h"

namespace {

constexpr size_t kMaxAnswerDigits = 9;
constexpr int32_t kMaxLevel = 99999999;
constexpr int32_t kCountLimit = 444444444;
constexpr int64_t kScoreLimit = 999999999;

bool IsKeypadDigit(uint16_t key) { return key >= plat::vk::Numpad0 && key <= plat::vk::Numpad9; }

// Counters the rules leave unbounded still must not overflow.
int32_t SaturatingIncrement(int32_t n) { return n < std::numeric_limits<int32_t>::max() ? n + 1 : n; }

void LoadBackground(TForm1& f, const char* relative) { f.bak.LoadFromFile(plat::DataPath(relative)); }

const char* ThunderPicture(int32_t streak_before) {
  if (streak_before <= 5) return "\\cg\\kaminari.bmp";
  if (streak_before <= 10) return "\\cg\\kaminari2.bmp";
  return "\\cg\\kaminari3.bmp";
}

void StartGame(TForm1& f) {
  f.PlayWave("start.wav");
  LoadBackground(f, "\\cg\\start.bmp");
  // Counted up by the scene: the start picture stays longer than a flash.
  f.effect_tick = -5;
  f.time_left = 60;
  f.level = 1;
  f.NewQuestion();
  f.answer.clear();
  f.main_l.Caption = f.question;
}

void RightAnswer(TForm1& f) {
  LoadBackground(f, ThunderPicture(f.streak));
  f.effect_tick = 0;
  f.level = f.level + f.streak / 2;
  f.streak = SaturatingIncrement(f.streak);
  // Held at the display limit here already, so no value can overflow.
  const int64_t added = (int64_t{f.level} + 1) * f.streak;
  f.score = static_cast<int32_t>(std::min(int64_t{f.score} + added, kScoreLimit));
  f.PlayWave("kaminari.wav");
  f.banner = "GREAT " + plat::IntToStr(f.streak);
  f.rec.hits = std::min(SaturatingIncrement(f.rec.hits), kCountLimit);
  // After the score: the answer that passes the bound scores with it.
  if (f.level > kMaxLevel) f.level = kMaxLevel;
}

void WrongAnswer(TForm1& f) {
  LoadBackground(f, plat::Random(2) == 0 ? "\\cg\\gya1.bmp" : "\\cg\\gya2.bmp");
  f.effect_tick = 0;
  f.level = std::max(f.level / 2, 1);
  f.zombies = SaturatingIncrement(f.zombies);
  f.streak = 0;
  f.banner = "MISS";
  f.rec.misses = std::min(SaturatingIncrement(f.rec.misses), kCountLimit);
  // Drawn apart from the picture: all four pairings occur.
  f.PlayWave(plat::Random(2) == 0 ? "gya1.wav" : "gya2.wav");
}

void NextQuestion(TForm1& f) {
  f.NewQuestion();
  f.answer.clear();
  f.main_l.Caption = f.question;
}

void JudgeAnswer(TForm1& f) {
  if (f.answer.empty()) f.answer = "0";
  // At most nine digits: always a valid int32_t.
  const int32_t given = std::stoi(f.answer);
  if (int64_t{given} == int64_t{f.num_a} + f.num_b)
    RightAnswer(f);
  else
    WrongAnswer(f);
  NextQuestion(f);
}

}  // namespace

void TForm1::FormKeyDown(uint16_t Key) {
  if (main_l.Caption.empty()) return;
  if (main_l.Caption == texts::kTitlePrompt && Key != plat::vk::Return) return;
  PlayWave("key.wav");
  if (!IsKeypadDigit(Key) && Key != plat::vk::Return) return;
  if (IsKeypadDigit(Key)) {
    if (answer.size() >= kMaxAnswerDigits) return;
    answer += static_cast<char>('0' + (Key - plat::vk::Numpad0));
    main_l.Caption = question + answer;
  }
  if (Key != plat::vk::Return) return;
  if (main_l.Caption == texts::kTitlePrompt) {
    StartGame(*this);
    return;
  }
  JudgeAnswer(*this);
}

void TForm1::NewQuestion() {
  num_a = plat::Random(10) + level;
  num_b = plat::Random(10) + level;
  question = plat::IntToStr(num_a) + "+" + plat::IntToStr(num_b) + "=";
}
