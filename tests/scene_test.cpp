// The scene tick: sprite moves with scripted draws, the drawing order and
// geometry in cg's pixels, and the answer effect's background.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/application.h"
#include "platform/errors.h"
#include "tests/fixture.h"

using plat::TColor;

namespace {

// Solid colours, easy to tell apart in cg.
constexpr TColor kBack = 0x404040, kMoon = 0xC0C0C0, kBat = 0x0000C0, kZombie = 0x00C000,
                 kCat = 0xC00000, kDay = 0x00C0C0;

// A 24-bit bottom-up BMP of one colour.
std::string SolidBmp(int32_t w, int32_t h, TColor c) {
  // Rows in a BMP are padded to a multiple of four bytes: a width of 400 gives 1200 and needs no
  // padding, a width of 1 gives 3 and is rounded up to 4.
  const uint32_t row = (static_cast<uint32_t>(w) * 3 + 3) & ~3u, data = row * h;
  std::string b;
  // Appends the low bytes of v, lowest first, which is the byte order BMP headers use whatever the
  // machine's own order is.
  auto put = [&b](uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) b += static_cast<char>(v >> (8 * i));
  };
  // The pixels start at byte 54, after a 14-byte file header and a 40-byte info header. The height
  // written below is positive, which is what marks the rows as bottom-up.
  b += "BM";
  put(54 + data, 4), put(0, 4), put(54, 4);
  put(40, 4), put(w, 4), put(h, 4), put(1, 2), put(24, 2), put(0, 4), put(data, 4);
  put(2835, 4), put(2835, 4), put(0, 4), put(0, 4);
  // Starts as zeros so that the padding bytes after the last pixel stay zero.
  std::string line(row, '\0');
  for (int32_t x = 0; x < w; ++x) {
    line[x * 3] = static_cast<char>(c >> 16);  // blue first
    line[x * 3 + 1] = static_cast<char>(c >> 8);
    line[x * 3 + 2] = static_cast<char>(c);
  }
  for (int32_t y = 0; y < h; ++y) b += line;
  return b;
}

// Fixture for the sprite tests. Draws are scripted in the order a tick asks for them: moon, bats,
// zombies, cats, winged sprites. A parked entry takes one draw, its chance to come on stage, where
// 0 wins; a moving one takes its step and then its vertical draws.
class SceneTest : public GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    // Start-up may have left draws in the log; the counts and lists checked below must hold those
    // of the test's own ticks.
    random.Clear();
  }

  void Tick() { form->Timer1Timer(); }

  // One tick with the moon's draw and the six bats parked (each keeps its
  // chance to come back at 1), then `draws` for the other sprites. Every
  // scripted draw must be used up, no more.
  void TickParked(std::vector<int32_t> draws, int32_t moon_draw = 0) {
    // These seven draws are the 7 in the log check below. They fit only while the six bats stand
    // at 460: a bat on stage would take two draws and shift the script for whatever follows.
    random.Push({moon_draw, 1, 1, 1, 1, 1, 1});
    for (int32_t d : draws) random.Push({d});
    Tick();
    EXPECT_EQ(random.Pending(), 0u) << "fewer draws than scripted";
    // An empty queue alone would not show a tick that went on drawing after the script ran out, so
    // the log is counted too.
    EXPECT_EQ(random.Log().size(), 7 + draws.size()) << "more draws than scripted";
    random.Clear();
  }

  // 460 is the x at which a bat counts as parked, just right of 459, where it enters.
  void ParkBats() { form->bat_x.fill(460); }

  // Solid test sprites over a solid background; the effect already over.
  void UseSolidPictures() {
    // Sizes matter as much as colours here: the tests work out the edges of the drawn sprites from
    // them. An effect count of 5 is past the tick that loads the background from disk, which would
    // replace this one.
    form->bak.SetSize(400, 300, kBack);
    form->moon.SetSize(55, 69, kMoon);
    form->koumori.SetSize(37, 25, kBat);
    form->zonbi.SetSize(69, 99, kZombie);
    form->cat.SetSize(74, 39, kCat);
    form->day.SetSize(128, 128, kDay);
    form->effect_tick = 5;
  }

  TColor At(int32_t x, int32_t y) const { return form->cg.Picture.Pixel(x, y); }
};

// Level 4 puts cats 3 and 4 in use, streak 17 winged sprites 1 and 2. In both kinds, and among the
// zombies, the first entry is parked and the second moves, so both sorts of draw appear.
TEST_F(SceneTest, DrawsOneChanceForEachParkedEntryAndAMoveForEachMovingOne) {
  ParkBats();
  form->bat_x[2] = 200;
  form->zombies = 2;
  form->zombie_x[2] = 50;
  form->level = 4;
  form->cat_x[4] = 300;
  form->streak = 17;
  form->day_x[2] = 10;
  random.Push({1, 1, 1, 3, 1, 1, 1, 1});  // moon, bats 0-1 parked, bat 2 moves, bats 3-5 parked
  // Zombie 1 loses with 1 and zombie 2 takes 2 and 1; cat 3 loses with 1 and cat 4 takes 2 and 1;
  // winged 1 loses with 50 and winged 2 takes 4, 1 and 2. Steps are the draw plus 3, or plus 7 for
  // bats: bat 2 drew 3 and goes 10 left, winged 2 drew 4 and goes 7 right.
  random.Push({1, 2, 1, 1, 2, 1, 50, 4, 1, 2});
  Tick();
  const std::vector<int32_t> asked = {2,  20, 20, 6, 2, 20, 20, 20,  // moon, bats
                                      20, 6,  2,                     // zombies 1 (parked), 2
                                      20, 6,  2,                     // cats 3 (parked), 4
                                      100, 6, 2, 3};                 // winged 1 (parked), 2
  EXPECT_EQ(random.Asked(), asked);
  EXPECT_EQ(form->bat_x[2], 200 - 10);
  EXPECT_EQ(form->zombie_x[2], 50 + 5);
  EXPECT_EQ(form->cat_x[4], 300 - 5);
  EXPECT_EQ(form->day_x[2], 10 + 7);
}

TEST_F(SceneTest, AtTheTitleOnlyTheMoonAndTheBatsDraw) {
  // zombies 0, level 1, streak 0 after start-up; 2 and 15 still animate none.
  for (auto [level, streak] : {std::pair{1, 0}, {2, 15}}) {
    form->level = level;
    form->streak = streak;
    // With the six bats on stage, each asks for a step out of 6 and a direction out of 2. A
    // further 20 or 100 in the list would be the chance of a cat or a winged sprite.
    form->bat_x.fill(100);
    Tick();
    EXPECT_EQ(random.Asked(), (std::vector<int32_t>{2, 6, 2, 6, 2, 6, 2, 6, 2, 6, 2, 6, 2}));
    random.Clear();
  }
}

TEST_F(SceneTest, ABatParksComesBackAt459AndMovesSevenToTwelveLeft) {
  ParkBats();
  TickParked({});
  EXPECT_EQ(form->bat_x[0], 460) << "a losing chance leaves the bat parked";
  random.Push({0, 0, 1, 1, 1, 1, 1});  // bat 0 wins its chance
  Tick();
  EXPECT_EQ(form->bat_x[0], 459) << "sent on stage, not yet moved";
  random.Clear();

  struct Case { int32_t draw; int32_t x; };
  for (Case c : {Case{0, 452}, Case{5, 447}}) {
    form->bat_x[0] = 459;
    form->bat_y[0] = 40;
    // The first 0 is the moon's. Then come bat 0's step, 7 plus the draw, so 459 becomes 452 or
    // 447, and a 1 that moves it up 5.
    random.Push({0, c.draw, 1, 1, 1, 1, 1, 1});
    Tick();
    EXPECT_EQ(form->bat_x[0], c.x);
    EXPECT_EQ(form->bat_y[0], 35);
    random.Clear();
  }
}

TEST_F(SceneTest, SpritesEndTheirPassJustPastTheEdge) {
  ParkBats();
  struct Case { const char* what; int32_t start; int32_t draw; int32_t end; };
  // Bats leave below -100, zombies and winged sprites at 410 or more.
  for (Case c : {Case{"bat", -93, 0, -100}, Case{"bat", -94, 0, 460}}) {
    // The smallest step is 7: from -93 the bat lands on -100 and is still on stage, from -94 it
    // lands on -101 and is parked at 460.
    form->bat_x[0] = c.start;
    random.Push({0, c.draw, 0, 1, 1, 1, 1, 1});
    Tick();
    EXPECT_EQ(form->bat_x[0], c.end) << c.what << " from " << c.start;
    random.Clear();
  }
  // The last bat case left bat 0 parked at 460, as TickParked needs. A draw of 5 moves a zombie 8:
  // 401 ends at 409 and stays, 402 reaches 410 and is parked at -100.
  form->zombies = 1;
  for (Case c : {Case{"zombie", 401, 5, 409}, Case{"zombie", 402, 5, -100}}) {
    form->zombie_x[1] = c.start;
    TickParked({c.draw, 0});
    EXPECT_EQ(form->zombie_x[1], c.end) << c.what << " from " << c.start;
  }
  // A zombie left in use would be parked by now and take a draw meant for the winged sprite.
  form->zombies = 0;
  form->streak = 16;
  for (Case c : {Case{"winged", 401, 5, 409}, Case{"winged", 402, 5, -128}}) {
    form->day_x[1] = c.start;
    TickParked({c.draw, 0, 0});
    EXPECT_EQ(form->day_x[1], c.end) << c.what << " from " << c.start;
  }
}

TEST_F(SceneTest, AZombiePassKeepsItsTopEdgeWhileItGrows) {
  ParkBats();
  form->zombies = 1;
  form->zombie_y[1] = 150;
  form->zombie_grow[1] = 7;
  TickParked({3});
  EXPECT_EQ(form->zombie_grow[1], -10) << "each parked tick starts the size again";
  EXPECT_EQ(form->zombie_x[1], -100);
  TickParked({0});
  EXPECT_EQ(form->zombie_x[1], -99);

  // The drawn top edge is y minus grow, so it holds still as long as both change by the same
  // amount.
  const int32_t top = form->zombie_y[1] - form->zombie_grow[1];
  int32_t ticks = 0;
  while (form->zombie_x[1] != -100) {
    const int32_t x = form->zombie_x[1], y = form->zombie_y[1], g = form->zombie_grow[1];
    // Steps run through 3 to 8 pixels while the direction turns every three ticks, so six ticks
    // leave y and grow where they were. Fifteen such rounds bring x from -99 to 396, three more
    // ticks to 408, and the 94th would reach 414, past the edge.
    const int32_t step = ticks % 6, down = (ticks / 3) % 2;
    TickParked({step, down});
    // On the tick that ends the pass x goes back to -100, so the step cannot be checked; y and
    // grow still change on that tick.
    if (form->zombie_x[1] != -100) {
      EXPECT_EQ(form->zombie_x[1], x + step + 3);
    }
    EXPECT_EQ(form->zombie_y[1], y + (down ? -1 : 1));
    EXPECT_EQ(form->zombie_grow[1], g + (down ? -1 : 1));
    EXPECT_EQ(form->zombie_y[1] - form->zombie_grow[1], top);
    // Also bounds the loop, should the zombie fail to leave the stage.
    ASSERT_LT(++ticks, 200);
  }
  // 3 + 4 + ... + 8 = 33 pixels per six ticks: the 509 from -99 to 410 take 94.
  EXPECT_EQ(ticks, 94);
  const int32_t y = form->zombie_y[1];
  TickParked({1});
  EXPECT_EQ(form->zombie_grow[1], -10);
  EXPECT_EQ(form->zombie_y[1], y) << "the height is never set back";
}

TEST_F(SceneTest, LevelThreeWalksExactlyOneCat) {
  ParkBats();
  form->level = 3;
  // Were entry 2 in use, being on stage it would take two draws and TickParked's count would fail
  // as well.
  form->cat_x[2] = 100;  // below the entries in use: never touched
  TickParked({0});
  EXPECT_EQ(form->cat_x[3], 459);
  // The step is 2 + 3 = 5 to the left, and a second draw of 1 is one pixel up. The 0 in the next
  // tick brings the cat back down to 256.
  TickParked({2, 1});
  EXPECT_EQ(form->cat_x[3], 459 - 5);
  EXPECT_EQ(form->cat_y[3], 255);
  TickParked({5, 0});
  EXPECT_EQ(form->cat_x[3], 454 - 8);
  EXPECT_EQ(form->cat_y[3], 256);
  EXPECT_EQ(form->cat_x[2], 100);
  EXPECT_EQ(form->cat_x[4], 460);
}

TEST_F(SceneTest, AWingedSpriteAtStreakSixteenFirstWinsItsChance) {
  ParkBats();
  form->streak = 16;
  form->day_x[0] = 50;
  // The chance is one in 100, so values from both ends of the losing range are tried.
  for (int32_t lose : {1, 57, 99}) {
    TickParked({lose});
    EXPECT_EQ(form->day_x[1], -128);
  }
  TickParked({0});
  EXPECT_EQ(form->day_x[1], -127);
  // A winged sprite takes three draws: the step less 3, the direction, and the vertical distance
  // less 2. From y 15 this goes down 3 to 18, and the next tick goes up 4 to 14.
  TickParked({2, 0, 1});  // right 5, down 1 + 2
  EXPECT_EQ(form->day_x[1], -122);
  EXPECT_EQ(form->day_y[1], 18);
  TickParked({0, 1, 2});  // right 3, up 2 + 2
  EXPECT_EQ(form->day_x[1], -119);
  EXPECT_EQ(form->day_y[1], 14);
  EXPECT_EQ(form->day_x[0], 50);
  EXPECT_EQ(form->day_x[2], -128);
}

TEST_F(SceneTest, TheMoonWrapsFrom400ToMinus60AndMovesWhileHidden) {
  ParkBats();
  form->moon_on = false;
  struct Case { int32_t x; int32_t draw; int32_t next_x; int32_t dy; };
  // The wrap comes a tick after the edge is reached: 399 moves to 400 and stays there, and the
  // next tick goes from 400 to -60 instead of moving on. The vertical move happens on the wrapping
  // tick too.
  for (Case c : {Case{-60, 0, -59, 1}, Case{399, 1, 400, -1}, Case{400, 0, -60, 1}}) {
    form->moon_x = c.x;
    form->moon_y = 5;
    TickParked({}, c.draw);
    EXPECT_EQ(form->moon_x, c.next_x) << "from " << c.x;
    EXPECT_EQ(form->moon_y, 5 + c.dy);
  }
}

TEST_F(SceneTest, CountsPastTheTablesLeaveTheSurplusOut) {
  ParkBats();
  form->zombies = 150;
  form->level = 150;
  form->streak = 300;
  // Parked draws for zombies 1 to 99, cats 3 to 99 and winged sprites 1 to 99. TickParked's count
  // fails if an entry is missed or one past the table takes part.
  std::vector<int32_t> chances(99 + 97 + 99, 1);
  TickParked(chances);
  EXPECT_EQ(form->zombie_grow[99], -10) << "the last entry takes part";
}

TEST_F(SceneTest, LaterKindsCoverEarlierOnes) {
  UseSolidPictures();
  ParkBats();
  form->moon_on = true;
  // A tick moves the sprites before drawing them, so each start position is set back by the move
  // that the script below gives it.
  form->moon_x = 99, form->moon_y = 101;                     // to (100, 100)
  form->bat_x[0] = 127, form->bat_y[0] = 115;                // to (120, 120)
  form->zombies = 1;
  form->zombie_x[1] = 127, form->zombie_y[1] = 129;          // to (130, 130), size 0
  form->zombie_grow[1] = -1;
  form->level = 3;
  form->cat_x[3] = 143, form->cat_y[3] = 139;                // to (140, 140)
  form->streak = 16;
  form->day_x[1] = 147, form->day_y[1] = 148;                // to (150, 150)
  // Moon up; bat 0 moves 7 left and 5 down; bats 1 to 5 lose; then zeros give the zombie, the cat
  // and the winged sprite their smallest steps, downwards. TickParked cannot serve here because
  // bat 0 is on stage.
  random.Push({1, 0, 0, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0});
  Tick();
  ASSERT_EQ(random.Pending(), 0u);
  EXPECT_EQ(At(50, 50), kBack);
  EXPECT_EQ(At(105, 105), kMoon);
  EXPECT_EQ(At(125, 125), kBat);     // over the moon
  EXPECT_EQ(At(135, 135), kZombie);  // over moon and bat
  EXPECT_EQ(At(145, 142), kCat);     // over moon, bat and zombie
  EXPECT_EQ(At(152, 152), kDay);     // over all of them
  // The zombie's bottom left corner, 130 + 99 - 1 = 228, which shows it drawn at its natural size
  // for a grow of 0.
  EXPECT_EQ(At(130, 228), kZombie);
  EXPECT_EQ(At(129, 228), kBack);
}

TEST_F(SceneTest, TheMoonShowsItsOwnPictureAndNothingBelowIt) {
  UseSolidPictures();
  ParkBats();
  form->moon_on = true;
  form->moon_x = 199, form->moon_y = 51;  // to (200, 50)
  TickParked({}, 1);
  EXPECT_EQ(At(200, 50), kMoon);
  // The moon's last pixel: 200 + 55 - 1 = 254 across and 50 + 69 - 1 = 118 down. Row 185 further
  // below is the last of 136 rows counted from 50.
  EXPECT_EQ(At(254, 118), kMoon);
  EXPECT_EQ(At(255, 118), kBack);
  EXPECT_EQ(At(200, 119), kBack) << "the 136-row source holds only 69 rows of moon";
  EXPECT_EQ(At(254, 185), kBack);
  EXPECT_EQ(At(199, 50), kBack);
}

TEST_F(SceneTest, AShrunkZombieIsMirroredThenAlsoUpsideDown) {
  // Quadrants tell the picture's sides apart.
  constexpr TColor kTL = 0x102030, kTR = 0x405060, kBL = 0x708090, kBR = 0xA0B0C0;
  UseSolidPictures();
  ParkBats();
  for (int32_t y = 0; y < 99; ++y)
    for (int32_t x = 0; x < 69; ++x)
      form->zonbi.SetPixel(x, y, y < 49 ? (x < 34 ? kTL : kTR) : (x < 34 ? kBL : kBR));
  form->zombies = 1;
  // The drawn width is 69 + 2g and the height 99 + 2g, and a negative one mirrors that direction.
  // At -33 the width is 3; at -36 it is -3 while the height is still 27, so left and right swap;
  // at -52 they are -35 and -5, so both swap.
  struct Case { int32_t g; TColor first, last; };  // first and last pixel of the drawn span
  for (Case c : {Case{-30, kTL, kBR}, Case{-33, kTL, kBR}, Case{-36, kTR, kBL}, Case{-48, kTR, kBL},
                 Case{-52, kBR, kTL}, Case{-55, kBR, kTL}}) {
    form->zombie_x[1] = 97;   // to 100
    form->zombie_y[1] = 99;   // to 100, with the size
    // A vertical draw of 0 adds 1 to both y and the size, so both start one short.
    form->zombie_grow[1] = c.g - 1;
    TickParked({0, 0});
    ASSERT_EQ(form->zombie_grow[1], c.g);
    const int32_t x = 100, y = 100, g = c.g;
    // Once mirrored, the right edge lies left of the left one: for -36 they are 133 and 136, so
    // the span is columns 133 to 135.
    const int32_t l = std::min(x - g, x + 69 + g), r = std::max(x - g, x + 69 + g) - 1;
    const int32_t t = std::min(y - g, y + 99 + g), b = std::max(y - g, y + 99 + g) - 1;
    EXPECT_EQ(At(l, t), c.first) << "grow " << g;
    EXPECT_EQ(At(r, b), c.last) << "grow " << g;
    EXPECT_EQ(At(l - 1, t), kBack) << "grow " << g;
    EXPECT_EQ(At(r + 1, b), kBack) << "grow " << g;
  }
}

// The answer effect: which picture the background step copies, and when the
// normal background is read from disk.
class SceneEffectTest : public SceneTest {
 protected:
  static constexpr TColor kFlash = 0x2020E0, kStart = 0xE02020;
  void SetUp() override {
    SceneTest::SetUp();
    // Keeps bats and moon out of the way, so that the sampled pixel shows the background.
    form->bat_x.fill(460);
    form->moon_on = false;
  }
  // Tests rewrite the file in a new colour between ticks; the colour that later shows tells when
  // it was read.
  void PutNormalBackground(TColor c) { WriteFile("cg/tujyo.bmp", SolidBmp(400, 300, c)); }
  // A pixel no sprite or banner reaches while the bats are parked.
  TColor Background() const { return At(200, 290); }
};

TEST_F(SceneEffectTest, AFlashShowsThreeTicksAndTheNormalBackgroundIsReadOnTheFourth) {
  form->bak.SetSize(400, 300, kFlash);
  form->effect_tick = 0;
  PutNormalBackground(0x111111);
  for (int tick = 1; tick <= 3; ++tick) {
    Tick();
    EXPECT_EQ(Background(), kFlash) << "tick " << tick;
  }
  // The count goes from 0 to 3 in the first three ticks, and the load happens as it becomes 4. An
  // earlier read would show 0x111111, a second one 0x333333.
  PutNormalBackground(0x222222);
  Tick();
  EXPECT_EQ(Background(), 0x222222u) << "read on the fourth tick, not before";
  EXPECT_EQ(form->effect_tick, 4);
  PutNormalBackground(0x333333);
  for (int tick = 5; tick <= 20; ++tick) Tick();
  EXPECT_EQ(Background(), 0x222222u) << "read once per effect";
  EXPECT_EQ(form->effect_tick, 5);
}

TEST_F(SceneEffectTest, TheStartPictureShowsEightTicks) {
  form->bak.SetSize(400, 300, kStart);
  // Eight ticks bring the count from -5 to 3, and the ninth makes it 4 and loads the normal
  // background.
  form->effect_tick = -5;
  PutNormalBackground(0x222222);
  for (int tick = 1; tick <= 8; ++tick) {
    Tick();
    EXPECT_EQ(Background(), kStart) << "tick " << tick;
  }
  Tick();
  EXPECT_EQ(Background(), 0x222222u);
}

TEST_F(SceneEffectTest, AnAnswerDuringAFlashStartsItAgain) {
  form->bak.SetSize(400, 300, kFlash);
  form->effect_tick = 0;
  PutNormalBackground(0x222222);
  Tick(), Tick();
  // What an answer does: a new flash picture and the count from 0.
  form->bak.SetSize(400, 300, kStart);
  // Without this the count would go on from 2 and the new flash would be replaced on its second
  // tick.
  form->effect_tick = 0;
  for (int tick = 1; tick <= 3; ++tick) {
    Tick();
    EXPECT_EQ(Background(), kStart) << "tick " << tick << " of the new flash";
  }
  Tick();
  EXPECT_EQ(Background(), 0x222222u);
}

TEST_F(SceneEffectTest, AFailedLoadIsReportedOnceAndTheFlashStays) {
  form->bak.SetSize(400, 300, kFlash);
  form->effect_tick = 3;
  WriteFile("cg/tujyo.bmp", "not a picture");
  // A marker colour: if the failing tick drew anything at the sampled pixel, it would be gone.
  form->cg.Picture.SetSize(400, 300, 0x777777);
  const int32_t step = form->color_step;
  // Dispatch turns an exception from the tick into an error dialog, so the test can go on and
  // count the reports.
  const auto tick = [this] { plat::Application().Dispatch([this] { Tick(); }); };

  tick();
  ASSERT_EQ(Dialogs().size(), 1u);
  EXPECT_EQ(Dialogs()[0].kind, plat::DialogRecord::Kind::Error);
  // The count moves on before the load is tried, so a failure is not repeated on the next tick.
  EXPECT_EQ(form->effect_tick, 4);
  EXPECT_EQ(Background(), 0x777777u) << "the rest of the tick is not drawn";
  EXPECT_EQ(form->color_step, step) << "nor the banner";

  PutNormalBackground(0x222222);  // too late for this effect
  for (int i = 0; i < 10; ++i) tick();
  EXPECT_EQ(Dialogs().size(), 1u);
  EXPECT_EQ(form->effect_tick, 5);
  EXPECT_EQ(Background(), kFlash);
}

TEST_F(SceneEffectTest, AMissingNormalBackgroundIsAnOpenError) {
  form->effect_tick = 3;
  std::filesystem::remove(Path("cg/tujyo.bmp"));
  // Called without Dispatch, so the exception itself reaches the test.
  EXPECT_THROW(Tick(), plat::EFOpenError);
}

}  // namespace
