// The rules of play through the form's keys: the phases, the answer's
// digits, judging, scoring, the flash pictures, the sounds and the random
// draws in their order, and a picture that fails to load.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "platform/files.h"
#include "platform/picture.h"
#include "platform/text.h"
#include "shell/texts.h"
#include "tests/bmp_writer.h"
#include "tests/fixture.h"
#include "tests/wave_writer.h"

namespace {

using plat::IntToStr;
using Names = std::vector<std::string>;

// These are Windows virtual-key codes, the numbers that VirtualKeyFromSdl produces in
// tests/keys_test.cpp. The keypad 5 is 96 + 5 = 101 while the main-row 5 is 48 + 5 = 53, so the
// form can tell the two apart.
constexpr uint16_t kEnter = 13, kBackspace = 8;
constexpr uint16_t Pad(int digit) { return static_cast<uint16_t>(96 + digit); }
constexpr uint16_t MainRow(int digit) { return static_cast<uint16_t>(48 + digit); }

// Each picture in its own colour, so bak's pixels tell which file it holds.
const std::pair<const char*, plat::TColor> kPictures[] = {
    {"tujyo.bmp", 0x102030},     {"start.bmp", 0x204060},     {"kaminari.bmp", 0x00FFFF},
    {"kaminari2.bmp", 0x00C0FF}, {"kaminari3.bmp", 0x0080FF}, {"gya1.bmp", 0x0000FF},
    {"gya2.bmp", 0xFF00FF}};
// The order matters: SetUp numbers the waves by their place here, and
// HeldKeyQueueDrainsInOrderBeforeTheClockTick expects the samples of the first and the last by
// value.
const char* const kSounds[] = {"key.wav", "start.wav", "kaminari.wav", "gya1.wav", "gya2.wav", "time.wav"};

// Holds the scripted draws, the typed keys and the checks together: a test pushes the draws a key
// will use, sends the key, then reads the form, bak, the new sounds and the log of draws.
class Play : public GameFixture {
 protected:
  // SetUp below creates the form itself, once the pictures, sounds and record are on disk.
  bool CreateFormInSetUp() const override { return false; }

  void SetUp() override {
    GameFixture::SetUp();
    for (auto [name, colour] : kPictures) WriteFile(std::string("cg/") + name, bmptest::Solid24(4, 3, colour));
    // The value is raised before each file is written, so key.wav holds 2000, start.wav 3000 and
    // so on up to 7000 for time.wav.
    int16_t value = 1000;
    for (const char* name : kSounds) WriteFile(std::string("dat/") + name, wavetest::Constant(100, value += 1000));
    // The tests compare hits and misses as absolute numbers, so the record must begin with both at
    // zero, also after Restart.
    WriteFile("dat/my.dat", "Tester\r\n100\r\n1\r\n0\r\n0\r\n");
    CreateForm();
    ASSERT_TRUE(Dialogs().empty());
  }

  // A fresh form at the title, as after start-up.
  void Restart() {
    CreateForm();
    // A count kept from the old form could lie past the end of a shorter list, and the iterator
    // range in NewSounds would then be invalid.
    sounds_seen_ = 0;
    random.Clear();
    plat::Application().ClearDialogs();
  }

  // Enter at the title; the first question (level 1) is 1+a+1+b.
  void StartGame(int32_t a, int32_t b) {
    // The draws must be queued before Enter, because that key draws the operands. Level 1 is added
    // to each draw: 2 and 3 give the question 3+4=.
    random.Push({a, b});
    Key(kEnter);
    // A failed ASSERT in a helper returns from the helper alone; the test that called it runs on.
    ASSERT_NE(form->main_l.Caption, texts::kTitlePrompt);
    // Drops the start's own draws and sounds from the records, so what a test reads next comes
    // from its own keys.
    random.ClearLog();
    NewSounds();
  }

  // Takes the characters 0 to 9 and sends keypad codes, since main-row digits do not reach the
  // answer (see KeysByPhase). An empty string sends no key, which leaves the answer empty.
  void Type(const std::string& digits) {
    for (char c : digits) Key(Pad(c - '0'));
  }

  // The sounds queued since the last call.
  Names NewSounds() {
    Names all = Sounds();
    // Copies what lies beyond the count from the previous call, then moves the count to the end.
    // Calling it and ignoring the result therefore discards the sounds so far.
    Names tail(all.begin() + static_cast<std::ptrdiff_t>(sounds_seen_), all.end());
    sounds_seen_ = all.size();
    return tail;
  }

  // The picture file whose pixels bak holds, or "?" when none matches.
  std::string BakPicture() const {
    // Reads the files from disk at each call, so a test that moved pictures away must put them
    // back first. The colours differ from file to file, which leaves at most one match.
    for (auto [name, colour] : kPictures) {
      plat::TBitmap file;
      file.LoadFromFile(Path(std::string("cg/") + name).string());
      if (SamePixels(file, form->bak)) return name;
    }
    return "?";
  }

  static bool SamePixels(const plat::TBitmap& a, const plat::TBitmap& b) {
    // Sizes are compared first, so the loops below ask both bitmaps for pixels within the same
    // bounds.
    if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
    for (int32_t y = 0; y < a.Height(); ++y)
      for (int32_t x = 0; x < a.Width(); ++x)
        if (a.Pixel(x, y) != b.Pixel(x, y)) return false;
    return true;
  }

  // Sets up a question directly (the state the rules read), in play.
  void Pose(int32_t level, int32_t streak, int32_t a, int32_t b) {
    // Score, zombies, banner and record stay as they were; a test that checks those after several
    // poses must reset them itself or allow for the earlier ones. The operands need not follow
    // from the level.
    form->level = level;
    form->streak = streak;
    form->num_a = a;
    form->num_b = b;
    form->question = IntToStr(a) + "+" + IntToStr(b) + "=";
    form->answer.clear();
    // Several tests pose straight from the title without StartGame, so the caption has to be the
    // question here. An empty caption would mean the ended phase, in which keys do nothing.
    form->main_l.Caption = form->question;
  }

 private:
  // How many entries of Sounds() NewSounds has already handed out; Restart sets it back to zero.
  size_t sounds_seen_ = 0;
};

// The state a key may change, to see that a key changed nothing else.
struct Snapshot {
  // Pictures, sounds, dialogs and draws are not part of this; tests that need them check them
  // separately.
  int32_t level, streak, score, zombies, time_left, effect_tick, num_a, num_b;
  std::string question, answer, banner, caption;
  tmy rec;
  // Compares member by member, so a field added above joins the comparison by itself, provided
  // Take fills it.
  bool operator==(const Snapshot&) const = default;
};
// The values go in by position, in the order Snapshot declares them. Swapping two of the int32_t
// members would still compile. The strings are copied, so a snapshot keeps its values when the
// form changes.
Snapshot Take(const TForm1& f) {
  return {f.level,    f.streak, f.score,  f.zombies, f.time_left,    f.effect_tick, f.num_a,
          f.num_b,    f.question, f.answer, f.banner, f.main_l.Caption, f.rec};
}

// A right answer first raises the level by half the old streak, rounded down, then adds one to the
// streak and scores (level + 1) * streak. In the seventh row level 7 and streak 6 become 10 and 7,
// which adds 11 * 7 = 77. The wrong answer halves the level from 10 to 5, clears the streak and
// leaves the score alone.
TEST_F(Play, WorkedRunOfSevenRightOneWrongOneRight) {
  struct Row {
    bool right;
    std::vector<int32_t> draws;  // a wrong answer's picture and sound first, then the next operands
    const char* picture;
    const char* sound;
    int32_t level, streak, added, score, zombies;
  };
  const Row rows[] = {
      {true, {3, 4}, "kaminari.bmp", "kaminari.wav", 1, 1, 2, 2, 0},
      {true, {0, 9}, "kaminari.bmp", "kaminari.wav", 1, 2, 4, 6, 0},
      {true, {5, 5}, "kaminari.bmp", "kaminari.wav", 2, 3, 9, 15, 0},
      {true, {9, 0}, "kaminari.bmp", "kaminari.wav", 3, 4, 16, 31, 0},
      {true, {1, 2}, "kaminari.bmp", "kaminari.wav", 5, 5, 30, 61, 0},
      {true, {7, 3}, "kaminari.bmp", "kaminari.wav", 7, 6, 48, 109, 0},
      {true, {8, 8}, "kaminari2.bmp", "kaminari.wav", 10, 7, 77, 186, 0},
      {false, {0, 1, 9, 0}, "gya1.bmp", "gya2.wav", 5, 0, 0, 186, 1},
      {true, {2, 6}, "kaminari.bmp", "kaminari.wav", 5, 1, 6, 192, 1},
  };
  StartGame(0, 0);
  int n = 0;
  for (const Row& r : rows) {
    SCOPED_TRACE("answer " + std::to_string(++n));
    const int32_t score_before = form->score;
    // Typing nothing counts as the answer 0, which is wrong for any question here, since both
    // operands are at least 1.
    const std::string typed = r.right ? IntToStr(form->num_a + form->num_b) : "";
    for (int32_t d : r.draws) random.Push({d});
    Type(typed);
    Key(kEnter);
    EXPECT_EQ(BakPicture(), r.picture);
    EXPECT_EQ(form->level, r.level);
    EXPECT_EQ(form->streak, r.streak);
    EXPECT_EQ(form->score - score_before, r.added);
    EXPECT_EQ(form->score, r.score);
    EXPECT_EQ(form->zombies, r.zombies);
    EXPECT_EQ(form->effect_tick, 0);
    EXPECT_EQ(form->banner, r.right ? "GREAT " + IntToStr(r.streak) : "MISS");
    // Leftover draws would shift the operands of the next row, so a rule that draws too little
    // shows up here and not one answer later.
    EXPECT_EQ(random.Pending(), 0u) << "every scripted draw is used";
    // The next question comes from the new level.
    const int32_t a = r.level + r.draws[r.draws.size() - 2], b = r.level + r.draws.back();
    EXPECT_EQ(form->main_l.Caption, IntToStr(a) + "+" + IntToStr(b) + "=");
    EXPECT_EQ(form->question, form->main_l.Caption);
    EXPECT_TRUE(form->answer.empty());
    // One key sound for each digit typed and one for Enter, followed by the sound of the
    // judgement.
    Names expected(typed.size() + 1, "key.wav");
    expected.push_back(r.sound);
    EXPECT_EQ(NewSounds(), expected);
  }
  EXPECT_EQ(form->rec.hits, 8);
  EXPECT_EQ(form->rec.misses, 1);
  EXPECT_EQ(form->AccuracyPercent(), 90);
}

// Enter, a keypad digit, a main-row digit and Backspace in each phase.
TEST_F(Play, KeysByPhase) {
  enum class Phase { Title, Playing, Ended };
  enum class Effect { None, Starts, Judged, DigitAdded };
  struct Row {
    Phase phase;
    uint16_t key;
    Effect effect;
    Names sounds;
  };
  const Row rows[] = {
      {Phase::Title, kEnter, Effect::Starts, {"key.wav", "start.wav"}},
      {Phase::Title, Pad(5), Effect::None, {}},
      {Phase::Title, MainRow(5), Effect::None, {}},
      {Phase::Title, kBackspace, Effect::None, {}},
      {Phase::Playing, kEnter, Effect::Judged, {"key.wav", "gya1.wav"}},
      {Phase::Playing, Pad(5), Effect::DigitAdded, {"key.wav"}},
      {Phase::Playing, MainRow(5), Effect::None, {"key.wav"}},
      {Phase::Playing, kBackspace, Effect::None, {"key.wav"}},
      {Phase::Ended, kEnter, Effect::None, {}},
      {Phase::Ended, Pad(5), Effect::None, {}},
      {Phase::Ended, MainRow(5), Effect::None, {}},
      {Phase::Ended, kBackspace, Effect::None, {}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE("phase " + std::to_string(static_cast<int>(r.phase)) + ", key " + std::to_string(r.key));
    Restart();
    if (r.phase != Phase::Title) StartGame(2, 3);  // 3+4=
    // Gives Backspace something it could delete and the digit something to follow. It also makes
    // Enter a wrong answer, 1 instead of 7.
    if (r.phase == Phase::Playing) Type("1");
    // Clearing the caption is enough to put the form in the ended phase; the other fields keep the
    // values of a running game.
    if (r.phase == Phase::Ended) form->main_l.Caption.clear();
    random.Clear();
    // Four draws cover the longest case, a wrong answer with picture, sound and two operands. A
    // start uses two, and Restart throws the rest away.
    random.Push({0, 0, 0, 0});
    NewSounds();
    const Snapshot before = Take(*form);
    Key(r.key);
    EXPECT_EQ(NewSounds(), r.sounds);
    const Snapshot after = Take(*form);
    switch (r.effect) {
      case Effect::None:
        // In play, Backspace and the main-row digit land here as well: they make the key sound,
        // yet the typed 1 stays as it is.
        EXPECT_EQ(after, before);
        EXPECT_TRUE(random.Log().empty());
        break;
      case Effect::Starts:
        EXPECT_EQ(after.caption, "1+1=");
        EXPECT_EQ(after.time_left, 60);
        EXPECT_EQ(after.effect_tick, -5);
        EXPECT_EQ(random.Asked(), (std::vector<int32_t>{10, 10}));
        break;
      case Effect::Judged:
        EXPECT_EQ(after.zombies, before.zombies + 1);
        // Halving level 1 would give 0, but the level is held at 1, so two zero draws pose 1+1=.
        EXPECT_EQ(after.caption, "1+1=");
        break;
      case Effect::DigitAdded:
        EXPECT_EQ(after.answer, "15");
        EXPECT_EQ(after.caption, "3+4=15");
        EXPECT_TRUE(random.Log().empty());
        break;
    }
    EXPECT_TRUE(Dialogs().empty());
  }
}

// Odd values are planted first to show that Enter overwrites them. The operands come from the
// reset level: 1 + 6 and 1 + 2 give 7+3=, where the planted level 7 would have given 13+9=.
TEST_F(Play, StartOfTheGameSetsOnlyTheStartValues) {
  form->time_left = 17;
  form->effect_tick = 5;
  form->level = 7;
  random.Push({6, 2});
  Key(kEnter);
  EXPECT_EQ(BakPicture(), "start.bmp");
  EXPECT_EQ(form->effect_tick, -5);
  EXPECT_EQ(form->time_left, 60);
  EXPECT_EQ(form->level, 1);
  EXPECT_EQ(form->question, "7+3=");
  EXPECT_EQ(form->main_l.Caption, "7+3=");
  EXPECT_TRUE(form->answer.empty());
  EXPECT_EQ(form->score, 0);
  EXPECT_EQ(form->streak, 0);
  EXPECT_EQ(form->zombies, 0);
  EXPECT_TRUE(form->banner.empty());
  EXPECT_EQ(form->rec, (tmy{"Tester", 100, 1, 0, 0}));
}

TEST_F(Play, HeldEnterAtTheTitleStartsThenAnswersNothingWrongly) {
  // The first two draws pose 1+1=. The second Enter takes 1, 0, 4, 4: picture, sound gya1.wav and
  // the question 5+5=. The third takes 0, 1, 2, 2: picture, sound gya2.wav and 3+3=. Each empty
  // answer is judged as a miss.
  random.Push({0, 0, 1, 0, 4, 4, 0, 1, 2, 2});
  Keys({kEnter, kEnter, kEnter});
  EXPECT_EQ(form->zombies, 2);
  EXPECT_EQ(form->rec.misses, 2);
  EXPECT_EQ(form->main_l.Caption, "3+3=");
  EXPECT_EQ(random.Asked(), (std::vector<int32_t>{10, 10, 2, 2, 10, 10, 2, 2, 10, 10}));
  EXPECT_EQ(Sounds(), (Names{"key.wav", "start.wav", "key.wav", "gya1.wav", "key.wav", "gya2.wav"}));
}

TEST_F(Play, WrongAnswerDrawsPictureThenSoundThenOperands) {
  struct Row {
    int32_t picture_draw, sound_draw;
    const char* picture;
    const char* sound;
  };
  // Picture and sound are drawn separately, so all four pairs can occur, also one picture with the
  // other's sound.
  for (const Row& r : {Row{0, 0, "gya1.bmp", "gya1.wav"}, Row{0, 1, "gya1.bmp", "gya2.wav"},
                       Row{1, 0, "gya2.bmp", "gya1.wav"}, Row{1, 1, "gya2.bmp", "gya2.wav"}}) {
    SCOPED_TRACE(std::string(r.picture) + " with " + r.sound);
    // The answer would be 18, so 5 is wrong. Level 8 is halved to 4 before the operands are drawn,
    // and the draws 3 and 7 give 7+11=; the old level would have given 11+15=.
    Pose(8, 3, 9, 9);
    random.Clear();
    random.Push({r.picture_draw, r.sound_draw, 3, 7});
    Type("5");
    Key(kEnter);
    EXPECT_EQ(BakPicture(), r.picture);
    EXPECT_EQ(NewSounds(), (Names{"key.wav", "key.wav", r.sound}));
    EXPECT_EQ(random.Asked(), (std::vector<int32_t>{2, 2, 10, 10}));
    EXPECT_EQ(form->main_l.Caption, "7+11=") << "operands drawn last, from the halved level";
  }
}

TEST_F(Play, RightAnswerDrawsOnlyTheOperands) {
  StartGame(2, 3);
  random.Push({4, 0});
  Answer(7);
  // No draw from 2 may appear: those choose the picture and sound of a wrong answer, while the
  // picture of a right one follows from the streak.
  EXPECT_EQ(random.Asked(), (std::vector<int32_t>{10, 10}));
  EXPECT_EQ(form->main_l.Caption, "5+1=");
}

TEST_F(Play, AnswerDigitEdges) {
  struct Row {
    std::string typed;
    bool right;
    std::string why;
  };
  // The digits are compared as a number, so 007 equals 7, and 70 is not cut down to the 7 it
  // begins with.
  for (const Row& r : {Row{"007", true, "leading zeros count for nothing"}, Row{"7", true, "plain"},
                       Row{"", false, "no digit is the answer 0"}, Row{"0", false, "zero"},
                       Row{"70", false, "a digit too many"}, Row{"000000007", true, "nine digits"}}) {
    SCOPED_TRACE(r.why);
    Restart();
    StartGame(2, 3);  // 3+4=
    random.Push({0, 0, 0, 0});
    Type(r.typed);
    Key(kEnter);
    EXPECT_EQ(form->streak, r.right ? 1 : 0);
    EXPECT_EQ(form->zombies, r.right ? 0 : 1);
    EXPECT_EQ(form->rec.hits, r.right ? 1 : 0);
    EXPECT_EQ(form->rec.misses, r.right ? 0 : 1);
  }
}

TEST_F(Play, TenthDigitGivesOnlyTheKeySound) {
  StartGame(2, 3);
  // Nine digits are the most the answer takes. The largest such number, 999999999, still fits an
  // int32_t, which ten digits need not.
  Type("123456789");
  EXPECT_EQ(form->main_l.Caption, "3+4=123456789");
  const Snapshot before = Take(*form);
  Key(Pad(0));
  EXPECT_EQ(Take(*form), before);
  EXPECT_EQ(NewSounds(), (Names(10, "key.wav")));
}

TEST_F(Play, ThunderPictureFollowsTheStreakBeforeTheAnswer) {
  struct Row {
    int32_t streak_before;
    const char* picture;
  };
  // The rows sit on both sides of each change: a streak of 6 brings the second picture and 11 the
  // third. The streak counted is the one before this answer adds to it.
  for (Row r : {Row{0, "kaminari.bmp"}, Row{5, "kaminari.bmp"}, Row{6, "kaminari2.bmp"},
                Row{10, "kaminari2.bmp"}, Row{11, "kaminari3.bmp"}, Row{500, "kaminari3.bmp"}}) {
    SCOPED_TRACE(r.streak_before);
    Pose(1, r.streak_before, 1, 1);
    Answer(2);
    EXPECT_EQ(BakPicture(), r.picture);
  }
}

TEST_F(Play, LevelBounds) {
  struct Row {
    int32_t level, streak;
    bool right;
    int32_t level_after, score_added;
  };
  // A wrong answer halves the level, rounding down, but never below 1: 3 becomes 1 and 1 stays 1.
  // A right one is held at 99999999. In the last row 99999998 + 2 / 2 reaches the bound exactly
  // and scores (99999999 + 1) * 3 = 300000000.
  const Row rows[] = {
      {1, 0, false, 1, 0},
      {3, 7, false, 1, 0},
      {10, 0, false, 5, 0},
      {99999999, 0, false, 49999999, 0},
      {99999999, 0, true, 99999999, 100000000},
      // Passes the bound: scored with 100000000, then held.
      {99999999, 2, true, 99999999, 300000003},
      {99999998, 2, true, 99999999, 300000000},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::to_string(r.level) + (r.right ? " right" : " wrong"));
    form->score = 0;
    form->zombies = 0;
    Pose(r.level, r.streak, r.level + 1, r.level + 2);
    random.Push({0, 0, 0, 0});
    // Pose gave the operands level + 1 and level + 2, so their sum is 2 * level + 3. A right
    // answer uses two of the four draws, and the Clear below removes the others before the next
    // row.
    if (r.right)
      Answer(2 * r.level + 3);
    else
      Key(kEnter);
    EXPECT_EQ(form->level, r.level_after);
    EXPECT_EQ(form->score, r.score_added);
    random.Clear();
  }
}

// The largest operands are 99999999 + 9 = 100000008, with the sum 200000016. That is still nine
// digits, so a question at the highest level can be typed and answered.
TEST_F(Play, OperandsAtTheHeldLevelTakeANineDigitAnswer) {
  Pose(99999999, 2, 99999999, 99999999);
  random.Push({9, 9});
  Answer(199999998);
  ASSERT_EQ(form->level, 99999999);
  EXPECT_EQ(form->main_l.Caption, "100000008+100000008=");
  random.Push({0, 0});
  Answer(200000016);
  EXPECT_EQ(form->streak, 4);
  EXPECT_EQ(form->rec.hits, 2);
}

// Starting at the limit shows that neither count passes it, and starting one below shows that the
// last step up to it is still made. Each answer moves on to a new question, hence the fresh Pose
// every time.
TEST_F(Play, CountsAreHeldAtNineFours) {
  form->rec.hits = 444444444;
  form->rec.misses = 444444444;
  Pose(1, 0, 1, 1);
  Answer(2);
  Pose(1, 0, 1, 1);
  Key(kEnter);
  EXPECT_EQ(form->rec.hits, 444444444);
  EXPECT_EQ(form->rec.misses, 444444444);
  form->rec.hits = 444444443;
  Pose(1, 0, 1, 1);
  Answer(2);
  EXPECT_EQ(form->rec.hits, 444444444);
}

TEST_F(Play, ScoreSaturatesAtTheDisplayLimit) {
  struct Row {
    int32_t score, level, streak, score_after, streak_after, level_after;
  };
  // The third row needs care with int32_t: the level counts as 99999999 + 10 for scoring, so the
  // gain is 100000010 * 21 = 2100000210, and adding it to 999999999 would pass 2147483647. The
  // last row also starts with the streak at that maximum, where it must stay and not wrap.
  const Row rows[] = {
      {999999000, 1, 0, 999999002, 1, 1},
      {999999998, 1, 0, 999999999, 1, 1},
      {999999999, 99999999, 20, 999999999, 21, 99999999},
      {999999999, 99999999, 999999999, 999999999, 1000000000, 99999999},
      // Values past the display limit still cannot overflow.
      {2147483647, 99999999, 2147483647, 999999999, 2147483647, 99999999},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::to_string(r.score) + " with streak " + std::to_string(r.streak));
    form->score = r.score;
    Pose(r.level, r.streak, r.level, r.level);
    random.Push({0, 0});
    Answer(2 * r.level);
    EXPECT_EQ(form->score, r.score_after);
    EXPECT_EQ(form->streak, r.streak_after);
    EXPECT_EQ(form->level, r.level_after);
  }
}

// A picture that fails to load ends the key's handling at the load.
TEST_F(Play, FailedFlashPictureLeavesTheQuestionToAnswerAgain) {
  struct Row {
    std::vector<const char*> removed;
    std::string typed, answer_after;
    size_t draws;  // made before the load failed
  };
  // A right answer fails before any draw and keeps its 7. A wrong one has already drawn which
  // picture to show, and its empty answer has become 0. Both wrong pictures are removed, so the
  // load fails whichever is drawn.
  const Row rows[] = {{{"kaminari.bmp"}, "7", "7", 0}, {{"gya1.bmp", "gya2.bmp"}, "", "0", 1}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.removed[0]);
    Restart();
    StartGame(2, 3);  // 3+4=
    for (const char* name : r.removed) std::filesystem::rename(Path(std::string("cg/") + name), Path(name));
    Type(r.typed);
    NewSounds();
    Snapshot before = Take(*form);
    plat::Application().ClearDialogs();
    random.Push({0, 0, 0, 0});
    Key(kEnter);
    // The answer is the one field allowed to differ. Level, streak, score, counts and question
    // must be untouched, or the retry below would judge the same answer twice.
    before.answer = r.answer_after;
    EXPECT_EQ(Take(*form), before);
    EXPECT_EQ(NewSounds(), (Names{"key.wav"}));
    // ASSERT and not EXPECT, because the next line reads the first entry.
    ASSERT_EQ(Dialogs().size(), 1u);
    EXPECT_EQ(Dialogs()[0].kind, plat::DialogRecord::Kind::Error);
    EXPECT_EQ(random.Log().size(), r.draws);
    // With the picture back the same answer is judged.
    for (const char* name : r.removed) std::filesystem::rename(Path(name), Path(std::string("cg/") + name));
    EXPECT_EQ(BakPicture(), "start.bmp") << "the failed load keeps the old picture";
    random.Clear();
    random.Push({0, 0, 0, 0});
    // Nothing is typed again: the answer left by the failed attempt is what gets judged now, and
    // it counts once.
    Key(kEnter);
    EXPECT_EQ(form->rec.hits + form->rec.misses, 1);
    EXPECT_EQ(form->main_l.Caption, "1+1=");
  }
}

TEST_F(Play, FailedStartPictureKeepsTheTitle) {
  std::filesystem::remove(Path("cg/start.bmp"));
  const Snapshot before = Take(*form);
  Key(kEnter);
  EXPECT_EQ(Take(*form), before);
  EXPECT_EQ(form->main_l.Caption, texts::kTitlePrompt);
  // Both sounds are queued before the picture is loaded, so they are heard although the game does
  // not start. The operands are drawn after the load, hence the empty log.
  EXPECT_EQ(Sounds(), (Names{"key.wav", "start.wav"}));
  ASSERT_EQ(Dialogs().size(), 1u);
  EXPECT_EQ(Dialogs()[0].kind, plat::DialogRecord::Kind::Error);
  EXPECT_TRUE(random.Log().empty());
  WriteFile("cg/start.bmp", bmptest::Solid24(4, 3, 0x204060));
  random.Push({0, 0});
  Key(kEnter);
  EXPECT_EQ(form->main_l.Caption, "1+1=");
}

// A held key queues one sound per repeat; the clock's tick waits behind them.
TEST_F(Play, HeldKeyQueueDrainsInOrderBeforeTheClockTick) {
  StartGame(0, 0);
  // Room for 1300 frames of two samples each: twelve key sounds and one tick, 100 frames apiece.
  std::vector<int16_t> out(2 * 1300);
  form->WaveMix1.Pull(out.data(), 200);  // the start's two sounds
  ASSERT_TRUE(form->WaveMix1.QueuedPaths(0).empty());
  // The last three presses come after the ninth digit. They leave the answer alone but still queue
  // their sound.
  for (int i = 0; i < 12; ++i) Key(Pad(1));
  EXPECT_EQ(form->answer, "111111111");
  Advance(1000);
  ASSERT_EQ(form->time_left, 59);
  Names expected(12, "key.wav");
  expected.push_back("time.wav");
  EXPECT_EQ(NewSounds(), expected);
  auto queued = [&] {
    Names names;
    for (const std::string& p : form->WaveMix1.QueuedPaths(0)) names.push_back(std::filesystem::path(p).filename().string());
    return names;
  };
  EXPECT_EQ(queued(), expected);
  // Each wave lasts 100 frames: pull five key sounds, then the rest.
  form->WaveMix1.Pull(out.data(), 500);
  EXPECT_EQ(queued(), Names(expected.begin() + 5, expected.end()));
  // The first pull filled 500 frames, or 1000 samples, so the second goes on from there for the
  // remaining 800 frames.
  form->WaveMix1.Pull(out.data() + 1000, 800);
  EXPECT_TRUE(queued().empty());
  const int16_t key_value = 2000, time_value = 7000;
  // Frame 1199 is the last of the twelve key waves and 1200 the first of the tick. The factor 2
  // steps over both channels and reads the first.
  EXPECT_EQ(out[2 * 1199], key_value);
  EXPECT_EQ(out[2 * 1200], time_value) << "the tick sounds after the last key";
  EXPECT_EQ(out[2 * 1299], time_value);
}

TEST_F(Play, WithoutSoundFilesTheGameRunsTheSameSilently) {
  for (const char* name : kSounds) std::filesystem::remove(Path(std::string("dat/") + name));
  Restart();
  // 2 and 3 pose 3+4=, and 0, 0 follow the right answer. The wrong one takes 1 for the picture, 1
  // for the sound and 5, 5 for 6+6=. The sound is drawn even with no file to play; otherwise the
  // question would be 2+6=.
  random.Push({2, 3, 0, 0, 1, 1, 5, 5});
  Key(kEnter);
  Answer(7);
  Key(kEnter);
  EXPECT_EQ(BakPicture(), "gya2.bmp");
  Advance(1000);
  EXPECT_EQ(form->level, 1);
  EXPECT_EQ(form->score, 2);
  EXPECT_EQ(form->zombies, 1);
  EXPECT_EQ(form->time_left, 59);
  EXPECT_EQ(form->main_l.Caption, "6+6=");
  EXPECT_TRUE(Sounds().empty());
  EXPECT_TRUE(Dialogs().empty());
}

}  // namespace
