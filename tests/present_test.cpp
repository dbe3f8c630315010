// The present step of the headless window: after each clock period in which
// a handler ran or input arrived, the main form's changed rectangles are
// presented, nothing when nothing changed, nothing while the window is
// hidden, and the whole picture when it is shown again.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "platform/application.h"
#include "platform/form.h"
#include "platform/timer.h"

namespace {

using plat::Application;
using plat::TRect;

class SmallForm : public plat::TForm {
 public:
  SmallForm() {
    ClientWidth = 120;
    ClientHeight = 80;
    label.SetBounds(10, 30, 60, 14);
    label.Color = plat::clNavy;
    label.Font.Color = plat::clWhite;
    label.Caption.assign(1, '0');
    OnKeyDown = [this](uint16_t, bool) { label.Caption.assign(1, label.Caption == "k" ? 'K' : 'k'); };
  }
  plat::TLabel label{this, "label"};
};

class Present : public ::testing::Test {
 protected:
  void SetUp() override {
    Application().Initialize(plat::RunMode::Headless);
    Application().SetMainForm(&form);
    timer.SetInterval(10);
    timer.OnTimer = [this] {
      ++ticks;
      if (changing) form.label.Caption = std::to_string(ticks);
    };
    // The first present shows the whole form.
    Application().AdvanceClockTicks(1);
    EXPECT_EQ(Count(), 1u);
    EXPECT_EQ(Application().Presents().last, (std::vector<TRect>{{0, 0, 120, 80}}));
    ticks = 0;
  }
  void TearDown() override {
    Application().SetWindowHidden(false);
    Application().OnDialog = nullptr;
    Application().ClearDialogs();
  }

  uint64_t Count() const { return Application().Presents().count; }
  // The presented picture is what a full repaint gives.
  void ExpectShownIsFull() {
    const plat::TBitmap full = form.Snapshot();
    const plat::TBitmap& shown = Application().Presents().shown;
    ASSERT_EQ(shown.Width(), full.Width());
    for (int32_t y = 0; y < full.Height(); ++y)
      for (int32_t x = 0; x < full.Width(); ++x) ASSERT_EQ(shown.Pixel(x, y), full.Pixel(x, y)) << x << "," << y;
  }

  SmallForm form;
  plat::TTimer timer;
  int ticks = 0;
  bool changing = false;
};

TEST_F(Present, OncePerClockPeriodThatChangedSomethingAndOnlyWhatChanged) {
  struct Row {
    const char* what;
    bool timer_on, changing;
    std::function<void(SmallForm&)> between;  // input in the middle of each period
    uint64_t presents;                        // over ten clock periods
  };
  const Row rows[] = {
      {"a tick that draws nothing new", true, false, nullptr, 0},
      {"a tick that changes the label", true, true, nullptr, 10},
      {"no tick and no input", false, false, nullptr, 0},
      {"a key that changes the label, no tick", false, false, [](SmallForm& f) { f.KeyDown(plat::vk::Space); }, 10},
      {"a key and a tick, both changing the label", true, true, [](SmallForm& f) { f.KeyDown(plat::vk::Space); },
       10},
      {"a key that changes nothing", false, false, [](SmallForm& f) { f.KeyDown(plat::vk::Tab); }, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    timer.SetEnabled(r.timer_on);
    changing = r.changing;
    const uint64_t before = Count();
    for (int period = 0; period < 10; ++period) {
      const uint64_t at_start = Count();
      if (r.between) {
        Application().AdvanceBy(7);
        r.between(form);
        // Input is presented at the end of its clock period, not before.
        EXPECT_EQ(Count(), at_start);
      }
      Application().AdvanceClockTicks(1);
      EXPECT_LE(Count(), at_start + 1);
      if (Count() > at_start) {
        // Only the label's rows changed.
        for (const TRect& rect : Application().Presents().last) {
          EXPECT_GE(rect.Top, form.label.Top);
          EXPECT_LE(rect.Bottom, form.label.Top + form.label.Height);
        }
      }
    }
    EXPECT_EQ(Count() - before, r.presents);
    ExpectShownIsFull();
  }
}

TEST_F(Present, NothingWhileHiddenWhileTheGameRunsOnThenTheWholePicture) {
  changing = true;
  Application().SetWindowHidden(true);
  Application().AdvanceClockTicks(10);
  EXPECT_EQ(ticks, 10);
  EXPECT_EQ(Count(), 1u);
  Application().SetWindowHidden(false);
  EXPECT_EQ(Count(), 1u) << "shown again: presented at the end of the period";
  Application().AdvanceClockTicks(1);
  EXPECT_EQ(Count(), 2u);
  EXPECT_EQ(Application().Presents().last, (std::vector<TRect>{{0, 0, 120, 80}}));
  ExpectShownIsFull();
  // Shown again with the timer stopped: still presented whole.
  timer.SetEnabled(false);
  Application().SetWindowHidden(true);
  form.label.Caption = "hidden";
  Application().SetWindowHidden(false);
  Application().AdvanceClockTicks(1);
  EXPECT_EQ(Count(), 3u);
  ExpectShownIsFull();
}

TEST_F(Present, GoesOnBehindAModalDialog) {
  changing = true;
  Application().OnDialog = [](const plat::DialogRecord&) { Application().AdvanceClockTicks(3); };
  Application().ShowMessage("wait");
  Application().OnDialog = nullptr;
  EXPECT_EQ(ticks, 3);
  EXPECT_EQ(Count(), 4u);
  ExpectShownIsFull();
}

TEST_F(Present, KeepsEachPresentedPictureOnlyWhenAsked) {
  changing = true;
  Application().AdvanceClockTicks(3);
  EXPECT_TRUE(Application().Presents().frames.empty());
  Application().KeepPresentedFrames(true);
  Application().AdvanceClockTicks(3);
  const auto& frames = Application().Presents().frames;
  ASSERT_EQ(frames.size(), 3u);
  auto same = [](const plat::TBitmap& a, const plat::TBitmap& b) {
    for (int32_t y = 0; y < a.Height(); ++y)
      if (!std::equal(a.Row(y), a.Row(y) + a.Width(), b.Row(y))) return false;
    return a.Width() == b.Width() && a.Height() == b.Height();
  };
  // Each tick wrote another number: each picture is its own.
  EXPECT_FALSE(same(frames[0].picture, frames[1].picture));
  EXPECT_FALSE(same(frames[1].picture, frames[2].picture));
  EXPECT_TRUE(same(frames[2].picture, Application().Presents().shown));
  EXPECT_EQ(frames[2].rects, Application().Presents().last);
}

}  // namespace
