// The application's clock and timers: ticks in order of due time, each timer
// keeping its rhythm, missed ticks coalesced, and errors in a handler
// reported without stopping the loop.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/application.h"
#include "platform/timer.h"

namespace {

using plat::Application;

class Timers : public ::testing::Test {
 protected:
  void SetUp() override {
    Application().Initialize(plat::RunMode::Headless);
    Application().ClearDialogs();
  }
  void TearDown() override { Application().ClearDialogs(); }
  std::string log;
};

TEST_F(Timers, DeliversDueTicksInOrderOfDueTime) {
  plat::TTimer fast, slow;
  fast.SetInterval(5);
  slow.SetInterval(10);
  fast.OnTimer = [&] { log += 'f'; };
  slow.OnTimer = [&] { log += 's'; };
  Application().AdvanceBy(20);
  // Due times: f 5 10 15 20, s 10 20; equal due times keep creation order.
  EXPECT_EQ(log, "ffsffs");
}

TEST_F(Timers, CountsExactlyOverASecondOfVirtualTime) {
  plat::TTimer t1, t2, t3;
  t1.SetInterval(5);
  t2.SetInterval(1000);
  t3.SetInterval(10);
  int n1 = 0, n2 = 0, n3 = 0;
  t1.OnTimer = [&] { ++n1; };
  t2.OnTimer = [&] { ++n2; };
  t3.OnTimer = [&] { ++n3; };
  Application().AdvanceBy(1000);
  EXPECT_EQ(n1, 200);
  EXPECT_EQ(n2, 1);
  EXPECT_EQ(n3, 100);
}

TEST_F(Timers, ADisabledTimerStaysSilentAndRestartsOneIntervalLater) {
  plat::TTimer t;
  t.SetInterval(10);
  int n = 0;
  t.OnTimer = [&] { ++n; };
  t.SetEnabled(false);
  Application().AdvanceBy(100);
  EXPECT_EQ(n, 0);
  t.SetEnabled(true);
  Application().AdvanceBy(9);
  EXPECT_EQ(n, 0);
  Application().AdvanceBy(1);
  EXPECT_EQ(n, 1);
}

TEST_F(Timers, MissedTicksAreDeliveredOnceAndTheRhythmStays) {
  plat::TTimer t;
  t.SetInterval(10);
  std::vector<uint64_t> due;
  t.OnTimer = [&] { due.push_back(t.NextDue()); };
  uint64_t start = Application().NowMs();
  // The loop was busy for 35 ms: one tick, then the next on the old grid.
  t.Fire(start + 35);
  EXPECT_EQ(due.size(), 1u);
  EXPECT_EQ(t.NextDue(), start + 40);
}

TEST_F(Timers, AHandlerThatThrowsIsReportedAndTheTimerRunsOn) {
  plat::TTimer t;
  t.SetInterval(10);
  int n = 0;
  t.OnTimer = [&] {
    ++n;
    throw std::runtime_error("boom");
  };
  Application().AdvanceBy(30);
  EXPECT_EQ(n, 3);
  ASSERT_EQ(Application().Dialogs().size(), 3u);
  EXPECT_EQ(Application().Dialogs()[0].text, "boom.");
  EXPECT_EQ(Application().Dialogs()[0].kind, plat::DialogRecord::Kind::Error);
}

TEST_F(Timers, TicksGoOnBehindAModalDialog) {
  plat::TTimer t;
  t.SetInterval(10);
  int n = 0;
  t.OnTimer = [&] { ++n; };
  Application().OnDialog = [](const plat::DialogRecord&) { Application().AdvanceBy(50); };
  Application().ShowMessage("wait");
  Application().OnDialog = nullptr;
  EXPECT_EQ(n, 5);
}

}  // namespace
