// The game clock: the countdown and its tick sound during play only, the
// owl's two tests and the moon's two, with their draws in order.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "shell/texts.h"
#include "tests/fixture.h"
#include "tests/wave_writer.h"

namespace {

using Draws = std::vector<int32_t>;

class Clock : public GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    WriteFile("dat/time.wav", wavetest::Constant(100, 500));
    // Neither the owl nor the moon draws unless a test asks for it.
    form->fukurou.Visible = false;
    form->moon_on = true;
    form->moon_x = 100;
    random.Clear();
  }
  void Play() { form->main_l.Caption = "3+4="; }
  int TimeSounds() const {
    int n = 0;
    for (const std::string& s : Sounds()) n += s == "time.wav";
    return n;
  }
};

TEST_F(Clock, NoCountdownAtTheTitleWhileOwlAndMoonStillCome) {
  ASSERT_EQ(form->main_l.Caption, texts::kTitlePrompt);
  Advance(3000);
  EXPECT_EQ(form->time_left, 60);
  EXPECT_EQ(TimeSounds(), 0);
  EXPECT_GE(random.Asked().size(), 3u) << "the owl is tested on every tick";
  form->fukurou.Visible = false;
  form->moon_on = false;
  form->moon_x = -60;
  random.Clear();
  random.Push({0, 0});  // the owl shows, the moon comes on
  form->Timer2Timer();
  EXPECT_TRUE(form->fukurou.Visible);
  EXPECT_TRUE(form->moon_on);
  EXPECT_EQ(form->time_left, 60);
  EXPECT_EQ(TimeSounds(), 0);
}

TEST_F(Clock, CountsDownOncePerTickDuringPlay) {
  Play();
  Advance(3000);
  EXPECT_EQ(form->time_left, 57);
  EXPECT_EQ(TimeSounds(), 3);
}

TEST_F(Clock, LastSecondReachesZeroWithItsSound) {
  Play();
  form->time_left = 1;
  form->Timer2Timer();
  EXPECT_EQ(form->time_left, 0);
  EXPECT_EQ(Sounds(), (std::vector<std::string>{"time.wav"}));
}

TEST_F(Clock, OwlHidesThenMayShowInTheSameTick) {
  struct Row {
    bool visible_before;
    Draws draws;
    bool visible_after;
  };
  const Row rows[] = {
      {true, {0, 0}, true},   // hidden, then shown again at once
      {true, {0, 7}, false},  // hidden and stays hidden
      {true, {7}, true},      // stays: no second test while visible
      {false, {0}, true},     // a hidden owl is tested once
      {false, {29}, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(::testing::PrintToString(r.draws));
    form->fukurou.Visible = r.visible_before;
    random.Clear();
    for (int32_t d : r.draws) random.Push({d});
    form->Timer2Timer();
    EXPECT_EQ(form->fukurou.Visible, r.visible_after);
    EXPECT_EQ(random.Asked(), Draws(r.draws.size(), 30));
    EXPECT_EQ(random.Pending(), 0u);
  }
}

TEST_F(Clock, MoonGoesOffAtTheRightEdgeAndComesOnNearEitherEnd) {
  struct Row {
    bool on_before;
    int32_t x_before;
    Draws moon_draw;  // empty: no Random(2) may be drawn
    bool on_after;
    int32_t x_after, y_after;
  };
  const Row rows[] = {
      {true, 399, {}, true, 399, 77},   {true, 400, {0}, true, -60, 5},    {true, 400, {1}, false, 400, 77},
      {true, -60, {}, true, -60, 77},   {false, -49, {}, false, -49, 77},  {false, 399, {}, false, 399, 77},
      {false, -50, {0}, true, -60, 5},  {false, -60, {0}, true, -60, 5},   {false, -60, {1}, false, -60, 77},
      {false, 400, {0}, true, -60, 5},  {false, 400, {1}, false, 400, 77},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::to_string(r.on_before) + " at " + std::to_string(r.x_before));
    form->fukurou.Visible = false;
    form->moon_on = r.on_before;
    form->moon_x = r.x_before;
    form->moon_y = 77;
    random.Clear();
    random.Push({29});  // the owl stays hidden
    for (int32_t d : r.moon_draw) random.Push({d});
    form->Timer2Timer();
    EXPECT_EQ(form->moon_on, r.on_after);
    EXPECT_EQ(form->moon_x, r.x_after);
    EXPECT_EQ(form->moon_y, r.y_after);
    Draws asked{30};
    if (!r.moon_draw.empty()) asked.push_back(2);
    EXPECT_EQ(random.Asked(), asked);
  }
}

TEST_F(Clock, DrawsOwlThenMoonInOrder) {
  Play();
  form->fukurou.Visible = true;
  form->moon_on = false;
  form->moon_x = -55;
  random.Push({0, 3, 0});
  form->Timer2Timer();
  EXPECT_EQ(random.Asked(), (Draws{30, 30, 2}));
  EXPECT_FALSE(form->fukurou.Visible);
  EXPECT_TRUE(form->moon_on);
  EXPECT_EQ(form->time_left, 59);
}

}  // namespace
