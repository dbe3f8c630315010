// The scene tick repaints only what changed. Over a table of games, with
// the repaint check on, every tick is compared with the same tick composed
// from scratch (the check stops the run on the first differing pixel);
// every pixel a tick changes must be in cg's damage log, so that the form
// and the window can show just those; and where little moves, a tick
// repaints only a small part of the scene.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/form.h"
#include "platform/text.h"
#include "platform/verify.h"
#include "tests/fixture.h"

using plat::TBitmap;
using plat::TRect;

namespace {

void Type(TForm1& f, int32_t value) {
  for (char c : std::to_string(value)) f.KeyDown(static_cast<uint16_t>(plat::vk::Numpad0 + (c - '0')));
  f.KeyDown(plat::vk::Return);
}
void RightAnswer(TForm1& f) { Type(f, f.num_a + f.num_b); }
void WrongAnswer(TForm1& f) { Type(f, f.num_a + f.num_b + 1); }

// Every table entry on stage at the places the benchmark's worst case uses.
void StageEverything(TForm1& f, int32_t streak, int32_t grow) {
  f.moon_on = true;
  f.zombies = f.level = 150;
  f.streak = streak;
  f.banner = plat::Cp932("GREAT ") + plat::IntToStr(streak);
  for (int32_t i = 0; i < kSpriteTableSize; ++i) {
    f.bat_x[i] = 200, f.bat_y[i] = i;
    f.zombie_x[i] = 100 + i, f.zombie_y[i] = 100, f.zombie_grow[i] = grow;
    f.cat_x[i] = 200, f.cat_y[i] = 2 * i;
    f.day_x[i] = 100 + i, f.day_y[i] = i;
  }
}

struct Game {
  const char* name;
  int32_t ticks;
  // Before each tick: keys, the game clock and status, state set from outside.
  std::function<void(TForm1&, int32_t tick)> step;
  // The most ticks that may repaint more than a quarter of the scene.
  double busy_share;
  bool ends = false;  // runs to the end of the game (Timer1 stopped)
};

void PrintTo(const Game& g, std::ostream* os) { *os << g.name; }

const Game kGames[] = {
    {"Title", 400, [](TForm1&, int32_t) {}, 0.02},
    {"NormalPace", 900,
     [](TForm1& f, int32_t t) {
       if (t == 10) f.KeyDown(plat::vk::Return);
       if (t > 20 && t % 30 == 0) (t % 90 == 0 ? WrongAnswer : RightAnswer)(f);
       if (t % 64 == 0) f.Timer2Timer();
       // Someone else draws on the scene: the next tick starts afresh.
       if (t == 500) f.cg.Canvas().TextOut(100, 150, plat::Cp932("over the scene"));
     },
     0.3},
    {"LongStreakToTimeUp", 700,
     [](TForm1& f, int32_t t) {
       if (t == 5) f.KeyDown(plat::vk::Return);
       if (t > 15 && t % 2 == 0) RightAnswer(f);
       if (t > 15 && t % 4 == 0) f.Timer2Timer();
       f.Timer3Timer();  // the status lines, which end the game at 0
     },
     1.0, true},
    {"Crowded", 300,
     [](TForm1& f, int32_t t) {
       if (t == 0) {
         f.KeyDown(plat::vk::Return);
         f.zombies = 99, f.level = 99, f.streak = 114;
         f.banner = plat::Cp932("GREAT 114");
       }
       if (t % 50 == 25) RightAnswer(f);
     },
     1.0},
    {"HugeBanner", 200,
     [](TForm1& f, int32_t t) {
       f.streak = 999999999;
       f.banner = plat::Cp932("GREAT 999999999");
       if (t % 40 == 0) f.effect_tick = 0;  // the zoom, then the plain text
     },
     1.0},
    {"BannerChangesInPlace", 240,
     [](TForm1& f, int32_t t) {
       // One box, two captions; one caption, two sizes; the zoom now and
       // then: text drawn earlier in this tick's colour must not come back.
       f.banner = plat::Cp932(t % 10 < 5 ? "GREAT 12" : "GREAT 13");
       f.streak = t % 34 < 17 ? 12 : 14;
       if (t % 40 == 0) f.effect_tick = 0;
     },
     1.0},
    {"TwoCrowdsApart", 300,
     [](TForm1& f, int32_t t) {
       // More sprites than the region lists, in two groups at either end:
       // the scene between them is left alone.
       f.zombies = 36;
       for (int32_t i = 1; i <= 36; ++i) {
         f.zombie_x[i] = (i % 2 ? 0 : 290) + i % 9 * 3 + t % 2, f.zombie_y[i] = 150 + i;
         f.zombie_grow[i] = -10 + i % 7;
       }
     },
     0.05},
    {"ZoomOverACrowd", 150,
     [](TForm1& f, int32_t t) {
       if (t == 0) StageEverything(f, 200, 150);
       if (t % 5 == 0) f.effect_tick = 0;
     },
     1.0},
};

class SceneRepaint : public GameFixture, public ::testing::WithParamInterface<Game> {
 protected:
  void SetUp() override {
    plat::SetVerifyRepaint(true);
    GameFixture::SetUp();
  }
  void TearDown() override {
    GameFixture::TearDown();
    plat::SetVerifyRepaint(false);
  }
};

// Which pixels the log names.
std::vector<bool> LoggedMask(const TBitmap& b) {
  std::vector<bool> mask(static_cast<size_t>(b.Width() * b.Height()));
  for (const TRect& r : b.Damage())
    for (int32_t y = r.Top; y < r.Bottom; ++y)
      for (int32_t x = r.Left; x < r.Right; ++x) mask[static_cast<size_t>(y * b.Width() + x)] = true;
  return mask;
}

TEST_P(SceneRepaint, EveryTickAsIfComposedAfreshAndLogged) {
  const Game& game = GetParam();
  TBitmap& cg = form->cg.Picture;
  const int32_t area = cg.Width() * cg.Height();
  int32_t busy = 0, ticks = 0;
  for (int32_t t = 0; t < game.ticks && form->Timer1.Enabled(); ++t, ++ticks) {
    game.step(*form, t);
    if (!form->Timer1.Enabled()) break;
    const TBitmap before = cg;
    cg.ClearDamage();
    form->Timer1Timer();
    int32_t repainted = 0, unlogged = 0;
    const std::vector<bool> mask = LoggedMask(cg);
    for (int32_t y = 0; y < cg.Height(); ++y)
      for (int32_t x = 0; x < cg.Width(); ++x) {
        const bool logged = mask[static_cast<size_t>(y * cg.Width() + x)];
        repainted += logged;
        unlogged += !logged && cg.Row(y)[x] != before.Row(y)[x];
      }
    ASSERT_EQ(unlogged, 0) << "tick " << t << ": pixels changed outside the damage log";
    busy += repainted > area / 4;
  }
  EXPECT_GT(ticks, 100);
  EXPECT_EQ(!form->Timer1.Enabled(), game.ends) << "the game's end after " << ticks << " ticks";
  EXPECT_LE(busy, game.busy_share * ticks) << busy << " of " << ticks << " ticks repainted much of the scene";
}

INSTANTIATE_TEST_SUITE_P(Games, SceneRepaint, ::testing::ValuesIn(kGames),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
