// The status lines under the scene, the caps of score and streak, and the
// grouping of numbers by 億 and 万.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "platform/text.h"
#include "results/kanji_number.h"
#include "tests/allocation_count.h"
#include "tests/fixture.h"

namespace {

using plat::Cp932;

TEST(FormatKanjiNumber, GroupsByOkuAndMan) {
  struct Row {
    int32_t n;
    const char* utf8;
  };
  // Digits are grouped in fours from the right, and the groups after the first keep their leading
  // zeros: 100005 splits into 10 and 0005, giving 10万0005. The int32_t minimum has a row because
  // its magnitude, 2147483648, does not fit in int32_t, so plain negation would overflow.
  const Row rows[] = {
      {0, "0"},
      {7, "7"},
      {9999, "9999"},
      {10000, "1万0000"},
      {12345, "1万2345"},
      {50000, "5万0000"},
      {100005, "10万0005"},
      {99999999, "9999万9999"},
      {100000000, "1億0000万0000"},
      {123456789, "1億2345万6789"},
      {999999999, "9億9999万9999"},
      {2147483647, "21億4748万3647"},
      {-5, "-5"},
      {-12345, "-1万2345"},
      // A sign survives only in a group of four characters or fewer.
      {-999, "-999"},
      {-9999, "9999"},
      {-50000, "-5万0000"},
      {-100000000, "-1億0000万0000"},
      {-123456789, "-1億2345万6789"},
      {std::numeric_limits<int32_t>::min(), "-21億4748万3648"},
  };
  for (const Row& r : rows) EXPECT_EQ(FormatKanjiNumber(r.n), Cp932(r.utf8)) << r.n;
}

class StatusLines : public GameFixture {};

// Compares raw CP932 bytes, so this check does not lean on the Cp932() conversion the other tests
// use.
TEST_F(StatusLines, ExactBytesOfTheThreeLines) {
  form->level = 12;
  form->time_left = 7;
  form->rec.hits = 5;  // (500 + 100) div 7 = 85
  form->rec.misses = 1;
  form->score = 123456789;
  form->rec.name.clear();
  form->rec.hi_score = 0;
  form->Timer3Timer();
  EXPECT_EQ(form->main_l2.Caption,
            "LV:12 \x94\x9a\x94\x6a\x82\xdc\x82\xc5\x8c\xe3\x81\x79"
            "7\x81\x7a\x95\x62\x90\xb3\x89\xf0\x97\xa6\x81\x46"
            "85\x81\x93");
  // The literals are split because a hex escape takes in every hex digit that follows: unsplit,
  // \xad2345 would be read as one escape.
  EXPECT_EQ(form->score_l.Caption, "SCORE:1\x89\xad" "2345\x96\x9c" "6789\x93\x5f");
  EXPECT_EQ(form->score_l2.Caption, "(HI SCORE:\x82\xb3\x82\xf1,0\x93\x5f)");
}

TEST_F(StatusLines, ShowTheStartValuesFromTheFirstTick) {
  form->rec.name = Cp932("山田");
  form->rec.hi_score = 2147483647;
  // Goes through the fixture's clock instead of calling Timer3Timer directly. Level, time and
  // score are not set here, so the expected 1, 60 and 0 are the starting state.
  Ticks(1);
  EXPECT_EQ(form->main_l2.Caption, Cp932("LV:1 爆破まで後【60】秒正解率：100％"));
  EXPECT_EQ(form->score_l.Caption, Cp932("SCORE:0点"));
  EXPECT_EQ(form->score_l2.Caption, Cp932("(HI SCORE:山田さん,21億4748万3647点)"));
}

TEST_F(StatusLines, FollowEveryChange) {
  struct Row {
    int32_t level, time_left, hits, misses, hi_score;
    const char* line, *hi_line;
  };
  // The percentage fits (100 * hits + 100) div (hits + misses + 1): 0 and 1 give 100 div 2 = 50, 0
  // and 100 give 100 div 101 = 0. With 444444444 hits the product passes the int32_t range, yet
  // 100 must come out.
  const Row rows[] = {
      {99999999, 0, 0, 1, -5, "LV:99999999 爆破まで後【0】秒正解率：50％", "(HI SCORE:名さん,-5点)"},
      {5, -1, 0, 100, -12345, "LV:5 爆破まで後【-1】秒正解率：0％", "(HI SCORE:名さん,-1万2345点)"},
      {31507, 59, 444444444, 0, 10000, "LV:31507 爆破まで後【59】秒正解率：100％", "(HI SCORE:名さん,1万0000点)"},
  };
  form->rec.name = Cp932("名");
  // The same form serves all rows, so a caption left over from the row before fails the next one.
  for (const Row& r : rows) {
    SCOPED_TRACE(r.line);
    form->level = r.level;
    form->time_left = r.time_left;
    form->rec.hits = r.hits;
    form->rec.misses = r.misses;
    form->rec.hi_score = r.hi_score;
    form->Timer3Timer();
    EXPECT_EQ(form->main_l2.Caption, Cp932(r.line));
    EXPECT_EQ(form->score_l2.Caption, Cp932(r.hi_line));
  }
}

TEST_F(StatusLines, HoldScoreAndStreakAtTheDisplayLimit) {
  struct Row {
    int32_t score, streak, score_after, streak_after;
    const char* score_line;
  };
  // The cap is written back to the fields, not just to the caption. Score and streak are capped
  // independently: the last row lowers the streak and leaves the score at 0.
  const Row rows[] = {
      {999999999, 999999999, 999999999, 999999999, "SCORE:9億9999万9999点"},
      {1000000000, 1000000000, 999999999, 999999999, "SCORE:9億9999万9999点"},
      {2147483647, 2147483647, 999999999, 999999999, "SCORE:9億9999万9999点"},
      {999999998, 5, 999999998, 5, "SCORE:9億9999万9998点"},
      {0, 1000000000, 0, 999999999, "SCORE:0点"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.score);
    form->score = r.score;
    form->streak = r.streak;
    form->Timer3Timer();
    EXPECT_EQ(form->score, r.score_after);
    EXPECT_EQ(form->streak, r.streak_after);
    EXPECT_EQ(form->score_l.Caption, Cp932(r.score_line));
  }
}

// The status tick runs every clock period: once its lines have been as long
// as they get, rewriting them allocates nothing, whether the values move or
// stay.
TEST_F(StatusLines, TickAllocatesNothingOnceTheLinesHaveGrown) {
  struct Row {
    const char* what;
    int32_t score, hi_score, score_step;
  };
  const Row rows[] = {
      {"at the title", 0, 0, 0},
      {"a big score counting up", 123456789, 999999999, 1111},
      {"the capped score", 2147483647, 2147483647, 0},
  };
  form->rec.name = Cp932("山田太郎");
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    form->score = r.score;
    form->rec.hi_score = r.hi_score;
    form->time_left = 60;
    // This uncounted tick lets the captions grow first. It also brings the capped row's score down
    // to 999999999 before the loop.
    form->Timer3Timer();
    alloc_count::Start();
    for (int i = 0; i < 50; ++i) {
      // Runs from 59 down to 10, so the number keeps two digits and ends at the 【10】 checked
      // below.
      form->time_left = 59 - i;
      form->rec.hits = i;
      form->rec.misses = i / 3;
      form->score += r.score_step;
      form->Timer3Timer();
    }
    // Counting stops before the checks, which build strings of their own.
    const long n = alloc_count::Stop();
    EXPECT_EQ(n, 0);
    // The skipped copies still leave the last values on show.
    EXPECT_NE(form->main_l2.Caption.find(Cp932("【10】")), std::string::npos) << form->main_l2.Caption;
    EXPECT_EQ(form->score_l.Caption, Cp932("SCORE:") + FormatKanjiNumber(form->score) + Cp932("点"));
  }
}

}  // namespace
