// What reaches the window after a key: the start picture, the thunder flash
// of a right answer and the shock of a wrong one are each on screen for as
// many presented frames as they last scene ticks, one frame a clock period
// (while anything on stage moves, each tick's picture is presented).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/application.h"
#include "platform/form.h"
#include "platform/timer.h"
#include "tests/bmp_writer.h"
#include "tests/fixture.h"

namespace {

using plat::Application;
using plat::TColor;

// Whole-scene pictures, each in its own colour.
const std::pair<const char*, TColor> kPictures[] = {
    {"tujyo.bmp", 0x102030},     {"start.bmp", 0x204060}, {"kaminari.bmp", 0x00FFFF}, {"kaminari2.bmp", 0x00C0FF},
    {"kaminari3.bmp", 0x0080FF}, {"gya1.bmp", 0x0000FF},  {"gya2.bmp", 0xFF00FF}};

class Flash : public GameFixture {
 protected:
  bool CreateFormInSetUp() const override { return false; }
  void SetUp() override {
    GameFixture::SetUp();
    for (auto [name, colour] : kPictures) WriteFile(std::string("cg/") + name, bmptest::Solid24(400, 300, colour));
    CreateForm();
  }
  void TearDown() override {
    Application().KeepPresentedFrames(false);
    GameFixture::TearDown();
  }

  // Whether a presented frame shows the picture of this colour as the
  // scene's background (sprites and the banner cover a little of it).
  static bool Shows(const plat::TBitmap& frame, TColor colour) {
    int32_t n = 0;
    for (int32_t y = 0; y < 300; ++y)
      for (int32_t x = 0; x < 400; ++x) n += frame.Pixel(x, y) == colour;
    return n > 400 * 300 * 3 / 4;
  }

  void StartPlay() {
    random.Push({2, 3});
    Key(plat::vk::Return);
    Ticks(9);  // the start picture is gone
  }
};

TEST_F(Flash, EachEffectIsPresentedForAsManyFramesAsItLastsTicks) {
  struct Row {
    const char* what;
    bool in_play;
    std::vector<int32_t> draws;  // for the key's random draws
    bool right;
    TColor colour;
    int frames;
  };
  const Row rows[] = {
      {"the start picture", false, {2, 3}, false, 0x204060, 8},
      {"a right answer's thunder", true, {1, 1}, true, 0x00FFFF, 3},
      {"a wrong answer's shock", true, {1, 1, 4, 4}, false, 0xFF00FF, 3},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    CreateForm();
    random.Clear();
    Ticks(4);  // past the background's load after start-up
    if (r.in_play) StartPlay();
    // The moon moves a pixel a tick: every tick has a picture of its own.
    form->moon_on = true;
    form->moon_x = 100;
    form->moon_y = 100;
    Application().ClearPresents();
    Application().KeepPresentedFrames(true);
    Application().AdvanceBy(3);  // keys come between clock ticks
    for (int32_t d : r.draws) random.Push({d});
    const uint64_t key_at = Application().NowUs();
    if (!r.in_play)
      Key(plat::vk::Return);
    else
      Answer(r.right ? form->num_a + form->num_b : 9999);
    Ticks(12);
    const auto& frames = Application().Presents().frames;
    ASSERT_GE(frames.size(), static_cast<size_t>(r.frames + 1));
    // From the first frame after the key, and one frame a clock tick.
    int shown = 0;
    while (shown < static_cast<int>(frames.size()) && Shows(frames[shown].picture, r.colour)) ++shown;
    EXPECT_EQ(shown, r.frames);
    EXPECT_EQ(frames[0].at_us, plat::ClockTickAfter(key_at));
    for (int i = 1; i <= shown; ++i) EXPECT_EQ(frames[i].at_us - frames[i - 1].at_us, plat::kClockPeriodUs) << i;
    for (size_t i = shown; i < frames.size(); ++i) EXPECT_FALSE(Shows(frames[i].picture, r.colour)) << i;
    // 3 ticks: 46.875 ms on screen.
    EXPECT_EQ(frames[shown].at_us - frames[0].at_us, r.frames * plat::kClockPeriodUs);
    Application().KeepPresentedFrames(false);
  }
}

}  // namespace
