// The scene tick: the background held by bak, the moon and the sprites,
// then the banner on top.
#include <algorithm>

#include "platform/files.h"
#include "platform/random.h"
#include "scene/banner.h"
#include "scene/painter.h"
#include "shell/Unit1.h"

using plat::Random;
using plat::TRect;
using scene::Painter;

namespace {

// The x of a sprite that is off stage, and the x that sends it on stage
// (one off, so that it counts as moving from the next tick on).
constexpr int32_t kBatParked = 460, kBatEnter = 459;
constexpr int32_t kZombieParked = -100, kZombieEnter = -99, kZombieStartGrow = -10;
constexpr int32_t kCatParked = 460, kCatEnter = 459;
constexpr int32_t kDayParked = -128, kDayEnter = -127;
constexpr int32_t kMoonStart = -60;

// The tables hold 100 entries; sprites counted beyond the last are left out.
constexpr int32_t kLastEntry = kSpriteTableSize - 1;

int32_t LastEntry(int32_t count) { return std::min(count, kLastEntry); }

// One draw of Random(2): 0 goes down (+), 1 goes up (-).
int32_t UpOrDown(int32_t step) { return Random(2) == 0 ? step : -step; }

void Copy(Painter& dest, int32_t slot, const TRect& to, plat::TBitmap& src, int32_t w, int32_t h) {
  dest.Copy(slot, to, src, TRect{0, 0, w, h});
}

void MoveMoon(GameState& s, Painter& cg, plat::TBitmap& moon) {
  ++s.moon_x;
  s.moon_y += UpOrDown(1);
  if (s.moon_x > 400) s.moon_x = kMoonStart;
  // The source is taller than the picture: only its 55 x 69 shows.
  if (s.moon_on) Copy(cg, Painter::kMoonSlot, {s.moon_x, s.moon_y, s.moon_x + 55, s.moon_y + 136}, moon, 55, 136);
}

void MoveBats(GameState& s, Painter& cg, plat::TBitmap& bat) {
  for (int32_t i = 0; i <= 5; ++i) {
    int32_t& x = s.bat_x[i];
    int32_t& y = s.bat_y[i];
    if (x == kBatParked) {
      if (Random(20) == 0) x = kBatEnter;
      continue;
    }
    x -= Random(6) + 7;
    y += UpOrDown(5);
    if (x < -100) x = kBatParked;
    Copy(cg, Painter::kBatSlots + i, {x, y, x + 37, y + 25}, bat, 37, 25);
  }
}

void MoveZombies(GameState& s, Painter& cg, plat::TBitmap& zombie) {
  for (int32_t i = 1; i <= LastEntry(s.zombies); ++i) {
    int32_t& x = s.zombie_x[i];
    int32_t& y = s.zombie_y[i];
    int32_t& g = s.zombie_grow[i];
    if (x == kZombieParked) {
      g = kZombieStartGrow;
      if (Random(20) == 0) x = kZombieEnter;
      continue;
    }
    x += Random(6) + 3;
    // Height and size move together, so the top edge stays put.
    const int32_t d = UpOrDown(1);
    y += d;
    g += d;
    if (x >= 410) x = kZombieParked;
    Copy(cg, Painter::kZombieSlots + i, {x - g, y - g, x + 69 + g, y + 99 + g}, zombie, 69, 99);
  }
}

void MoveCats(GameState& s, Painter& cg, plat::TBitmap& cat) {
  for (int32_t i = 3; i <= LastEntry(s.level); ++i) {
    int32_t& x = s.cat_x[i];
    int32_t& y = s.cat_y[i];
    if (x == kCatParked) {
      if (Random(20) == 0) x = kCatEnter;
      continue;
    }
    x -= Random(6) + 3;
    y += UpOrDown(1);
    if (x < -100) x = kCatParked;
    Copy(cg, Painter::kCatSlots + i, {x, y, x + 74, y + 39}, cat, 74, 39);
  }
}

void MoveWinged(GameState& s, Painter& cg, plat::TBitmap& day) {
  for (int32_t i = 1; i <= LastEntry(s.streak - 15); ++i) {
    int32_t& x = s.day_x[i];
    int32_t& y = s.day_y[i];
    if (x == kDayParked) {
      if (Random(100) == 0 && s.streak > 15) x = kDayEnter;
      continue;
    }
    x += Random(6) + 3;
    const bool down = Random(2) == 0;
    const int32_t step = Random(3) + 2;
    y += down ? step : -step;
    if (x >= 410) x = kDayParked;
    Copy(cg, Painter::kDaySlots + i, {x, y, x + 128, y + 128}, day, 128, 128);
  }
}

}  // namespace

void TForm1::Timer1Timer() {
  ComposeScene();
  DrawBanner();
}

void TForm1::ComposeScene() {
  // The normal background comes back once per effect, on the tick that
  // reaches 4. A failed load leaves the tick here; the count still moves on.
  ++effect_tick;
  if (effect_tick == 4) bak.LoadFromFile(plat::DataPath("\\cg\\tujyo.bmp"));
  if (effect_tick >= 5) effect_tick = 5;

  // Every copy is opaque: only the last one over a pixel needs painting,
  // and only where this tick's picture can differ from the last one's.
  Painter& painter = scene_painter_;
  painter.StartTick(cg.Picture);
  Copy(painter, Painter::kBackground, {0, 0, 400, 300}, bak, 400, 300);
  MoveMoon(*this, painter, moon);
  MoveBats(*this, painter, koumori);
  MoveZombies(*this, painter, zonbi);
  MoveCats(*this, painter, cat);
  MoveWinged(*this, painter, day);
  painter.Compose(cg.Picture, bak, scene::PlanBanner(cg.Canvas(), banner, streak, effect_tick));
}
