// One whole game under a million random keys spread over its 60 seconds of
// virtual time: after every key and every timer tick each bound of the game
// state holds, and the game ends by itself. Under the sanitizer build the
// library assertions also stop any index past the end of a sprite table.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "platform/form.h"
#include "platform/random.h"
#include "platform/text.h"
#include "shell/texts.h"
#include "tests/bmp_writer.h"
#include "tests/fixture.h"
#include "tests/wave_writer.h"

namespace {

constexpr int64_t kKeys = 1'000'000;
constexpr int64_t kKeysPerMs = 17;  // a million keys over about 59 s of the game
constexpr int64_t kKeysPerDrain = 4096;
constexpr uint32_t kKeySeed = 20240517, kGameSeed = 7;

constexpr int32_t kMaxLevel = 99999999;
constexpr int32_t kMaxCount = 444444444;
constexpr int32_t kMaxScore = 999999999;
constexpr int32_t kTable = 100;

// Who is at the keyboard. A monkey presses random keypad digits and Enter; a
// player types the right sum and Enter, which takes the level, the score and
// the streak to their bounds and fills every sprite table. Both also press
// any other key now and then.
enum class Hands { Monkey, Player };

// Every table full makes the scene tick its dearest, so the player plays
// only as long as the climb to the level's bound takes.
Hands HandsAt(int64_t key) {
  if (key < 100'000) return Hands::Monkey;  // zombies past the table's end
  if (key < 500'000) return Hands::Player;  // to the level's and the score's bound
  return Hands::Monkey;                     // the streak broken, the level halved down
}

class Keyboard {
 public:
  explicit Keyboard(const TForm1& form) : form_(form) {}

  // 45 % keypad digits, 10 % Enter, 45 % any other code of 0 .. 255.
  uint16_t Next(int64_t key) {
    const int roll = Pick(100);
    if (roll < 55 && HandsAt(key) == Hands::Player) return RightKey();
    if (roll < 45) return static_cast<uint16_t>(plat::vk::Numpad0 + Pick(10));
    if (roll < 55) return plat::vk::Return;
    return OtherKey();
  }

 private:
  int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(gen_); }

  uint16_t OtherKey() {
    for (;;) {
      const auto code = static_cast<uint16_t>(Pick(256));
      if (code != plat::vk::Return && (code < plat::vk::Numpad0 || code > plat::vk::Numpad9)) return code;
    }
  }

  // The next key of the right answer; Enter once it is typed, or to get past
  // an answer that can no longer be right.
  uint16_t RightKey() const {
    const std::string sum = std::to_string(int64_t{form_.num_a} + form_.num_b);
    const std::string& typed = form_.answer;
    if (typed.size() < sum.size() && sum.compare(0, typed.size(), typed) == 0)
      return static_cast<uint16_t>(plat::vk::Numpad0 + (sum[typed.size()] - '0'));
    return plat::vk::Return;
  }

  const TForm1& form_;
  std::mt19937 gen_{kKeySeed};
};

// The highs the game reached: the soak must have reached every bound it
// claims to test.
struct Highs {
  int32_t level = 0, streak = 0, score = 0, zombies = 0;
};

// Every Enter loads a flash picture and every key queues a sound, which the
// drain then mixes: with the shipped 400 x 300 pictures and 30 ms sounds a
// million keys took 16 minutes under the sanitizers, nearly all of it
// decoding the same files again and again. The soak is about the game's
// state, so the flash pictures and the sounds here are small ones (the real
// files are the bad-files test's business); the start, normal and end
// pictures stay the shipped ones.
const char* const kFlashPictures[] = {"kaminari.bmp", "kaminari2.bmp", "kaminari3.bmp", "gya1.bmp", "gya2.bmp"};
const char* const kSounds[] = {"key.wav", "start.wav", "kaminari.wav", "gya1.wav", "gya2.wav", "time.wav", "on.wav"};

class Soak : public GameFixture {
 protected:
  bool CreateFormInSetUp() const override { return false; }

  void SetUp() override {
    GameFixture::SetUp();
    plat::TColor colour = 0x203040;
    for (const char* name : kFlashPictures)
      WriteFile(std::string("cg/") + name, bmptest::Solid24(40, 30, colour += 0x101010));
    int16_t level = 1000;
    for (const char* name : kSounds) WriteFile(std::string("dat/") + name, wavetest::Constant(16, level += 500));
    CreateForm();
    // The real generator, seeded fixed: every draw is the game's own.
    plat::SetRandomSource(nullptr);
    plat::SeedRandom(kGameSeed);
    Watch(form->Timer1, "scene tick", /*tables=*/true, /*score=*/false);
    Watch(form->Timer2, "clock tick", false, false);
    Watch(form->Timer3, "status tick", false, true);
  }

  // Runs the bounds after every tick of the timer.
  void Watch(plat::TTimer& timer, const char* what, bool tables, bool score) {
    auto handler = timer.OnTimer;
    timer.OnTimer = [this, handler, what, tables, score] {
      handler();
      Check(what, tables, score);
    };
  }

  void Check(const char* what, bool tables, bool score) {
    if (!violation_.empty()) return;
    std::ostringstream out;
    StateBounds(out, score);
    if (tables) TableBounds(out);
    if (!out.str().empty()) violation_ = std::string(what) + " near key " + std::to_string(key_) + ":" + out.str();
    highs_.level = std::max(highs_.level, form->level);
    highs_.streak = std::max(highs_.streak, form->streak);
    highs_.score = std::max(highs_.score, form->score);
    highs_.zombies = std::max(highs_.zombies, form->zombies);
  }

  static void Bound(std::ostream& out, const char* name, int64_t v, int64_t lo, int64_t hi) {
    if (v < lo || v > hi) out << " " << name << "=" << v << " not in " << lo << ".." << hi;
  }

  void StateBounds(std::ostream& out, bool score) const {
    const TForm1& f = *form;
    Bound(out, "level", f.level, 1, kMaxLevel);
    Bound(out, "rec.hits", f.rec.hits, 0, kMaxCount);
    Bound(out, "rec.misses", f.rec.misses, 0, kMaxCount);
    // Between status ticks the rules let the score pass its display bound.
    Bound(out, "score", f.score, 0, score ? kMaxScore : INT32_MAX);
    Bound(out, "streak", f.streak, 0, INT32_MAX);
    Bound(out, "zombies", f.zombies, 0, INT32_MAX);
    Bound(out, "effect_tick", f.effect_tick, -5, 5);
    Bound(out, "color_step", f.color_step, 0, 11);
    Bound(out, "moon_x", f.moon_x, -60, 400);
    Bound(out, "time_left", f.time_left, 0, 60);
    if (f.answer.size() > 9 || !std::all_of(f.answer.begin(), f.answer.end(), [](char c) {
          return c >= '0' && c <= '9';
        }))
      out << " answer=" << f.answer;
    if (f.main_l.Caption == texts::kTitlePrompt || f.main_l.Caption.empty()) return;
    // During play: the question names its operands, both drawn from the level.
    const std::string question = plat::IntToStr(f.num_a) + "+" + plat::IntToStr(f.num_b) + "=";
    if (f.question != question) out << " question=" << f.question << " for " << question;
    Bound(out, "num_a", f.num_a, f.level, int64_t{f.level} + 9);
    Bound(out, "num_b", f.num_b, f.level, int64_t{f.level} + 9);
    if (f.main_l.Caption != f.question + f.answer) out << " main_l=" << f.main_l.Caption;
  }

  // The entries the scene never animates keep their start values.
  void TableBounds(std::ostream& out) const {
    const TForm1& f = *form;
    for (int i = 6; i < kTable; ++i)
      if (f.bat_x[i] != 0 || f.bat_y[i] != 0) out << " bat " << i << " touched";
    if (f.zombie_x[0] != -100 || f.zombie_y[0] != 156 || f.zombie_grow[0] != 0) out << " zombie 0 touched";
    for (int i = 0; i < 3; ++i)
      if (f.cat_x[i] != 460 || f.cat_y[i] != 256) out << " cat " << i << " touched";
    if (f.day_x[0] != -128 || f.day_y[0] != 15) out << " winged 0 touched";
  }

  // Plays what the sound queue holds, as the device would, in large pulls:
  // listing the queue costs more than mixing it.
  void DrainSounds() {
    constexpr int kFrames = 1 << 20;
    static std::vector<int16_t> buffer(2 * kFrames);
    for (int i = 0; i < 1000 && !form->WaveMix1.QueuedPaths(0).empty(); ++i)
      form->WaveMix1.Pull(buffer.data(), kFrames);
    if (violation_.empty() && !form->WaveMix1.QueuedPaths(0).empty()) violation_ = "the sound queue does not drain";
  }

  bool Ended() const {
    return form->main_l.Caption.empty() && !form->Timer1.Enabled() && !form->Timer2.Enabled() &&
           !form->Timer3.Enabled();
  }

  int64_t key_ = 0;
  std::string violation_;
  Highs highs_;
};

TEST_F(Soak, AMillionRandomKeysOverOneGameKeepEveryBound) {
  Keyboard keyboard(*form);
  Key(plat::vk::Return);  // the game starts with the first key
  ASSERT_NE(form->main_l.Caption, texts::kTitlePrompt);
  for (key_ = 1; key_ < kKeys; ++key_) {
    Key(keyboard.Next(key_));
    Check("key", false, false);
    if (key_ % kKeysPerMs == 0) Advance(1);
    if (key_ % kKeysPerDrain == 0) DrainSounds();
    ASSERT_TRUE(violation_.empty()) << violation_;
  }
  // The game runs out by itself.
  for (int ms = 0; ms < 3000 && !Ended(); ++ms) Advance(1);
  ASSERT_TRUE(violation_.empty()) << violation_;
  EXPECT_TRUE(Ended());
  EXPECT_LE(form->time_left, 0);
  EXPECT_TRUE(form->about_b.Visible) << "the results are drawn";
  EXPECT_TRUE(form->entry_box.Visible) << "a score at its bound beats the shipped record";
  EXPECT_TRUE(Dialogs().empty()) << Dialogs().front().text;
  DrainSounds();
  EXPECT_TRUE(violation_.empty()) << violation_;

  // Every bound was met, and every table filled past its end.
  EXPECT_EQ(highs_.level, kMaxLevel);
  EXPECT_EQ(highs_.score, kMaxScore);
  EXPECT_GT(highs_.streak - 15, kTable);
  EXPECT_GT(highs_.zombies, kTable);
  EXPECT_GT(form->rec.misses, 0);
}

}  // namespace
