// The application's clock and timers: periods in whole ticks of the
// desktop's 15.625 ms clock, ticks in order of due time, each timer keeping
// its rhythm, missed ticks coalesced, and errors in a handler reported
// without stopping the loop.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/application.h"
#include "platform/timer.h"

namespace {

using plat::Application;
using plat::kClockPeriodUs;

class Timers : public ::testing::Test {
 protected:
  void SetUp() override {
    Application().Initialize(plat::RunMode::Headless);
    Application().ClearDialogs();
    // Every case starts on a tick of the clock.
    Application().AdvanceClockTicks(1);
    start_ = Application().NowUs();
  }
  void TearDown() override { Application().ClearDialogs(); }
  uint64_t Since() const { return Application().NowUs() - start_; }
  uint64_t start_ = 0;
  std::string log;
};

TEST_F(Timers, IntervalsAreRaisedToTenMsAndRoundedUpToWholeClockPeriods) {
  struct Row {
    uint32_t interval_ms;
    uint64_t periods;
    int ticks_in_a_second;
  };
  const Row rows[] = {{5, 1, 64},  {10, 1, 64}, {15, 1, 64},    {16, 2, 32},
                      {31, 2, 32}, {32, 3, 21}, {1000, 64, 1}, {0, 1, 64}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.interval_ms);
    EXPECT_EQ(plat::ClockPeriodsOf(r.interval_ms), r.periods);
    plat::TTimer t;
    t.SetInterval(r.interval_ms);
    EXPECT_EQ(t.Interval(), r.interval_ms);
    EXPECT_EQ(t.PeriodUs(), r.periods * kClockPeriodUs);
    const uint64_t origin = Application().NowUs();
    std::vector<uint64_t> at;
    t.OnTimer = [&] { at.push_back(Application().NowUs() - origin); };
    Application().AdvanceBy(1000);
    ASSERT_EQ(static_cast<int>(at.size()), r.ticks_in_a_second);
    for (size_t i = 0; i < at.size(); ++i) EXPECT_EQ(at[i], (i + 1) * r.periods * kClockPeriodUs) << i;
  }
}

TEST_F(Timers, TheSecondTimerMakesASixtySecondGameExactlySixtySeconds) {
  plat::TTimer t;
  t.SetInterval(1000);
  int n = 0;
  t.OnTimer = [&] { ++n; };
  Application().AdvanceBy(59999);
  EXPECT_EQ(n, 59);
  Application().AdvanceBy(1);
  EXPECT_EQ(n, 60);
  EXPECT_EQ(Since(), 60'000'000u);
}

TEST_F(Timers, TicksOfOneClockPeriodGoInCreationOrder) {
  // Timer1, Timer2 and Timer3 of the game, created in either order.
  struct Row {
    std::vector<uint32_t> intervals;  // in creation order, named a, b, c
    std::string expected;             // over six clock periods
  };
  const Row rows[] = {
      {{5, 1000, 10}, "acacacacacac"},
      {{5, 32, 10}, "acacabcacacabc"},
      {{32, 5, 10}, "bcbcabcbcbcabc"},
      {{10, 16, 5}, "acabcacabcacabc"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.expected);
    std::string order;
    std::vector<std::unique_ptr<plat::TTimer>> timers;
    for (size_t i = 0; i < r.intervals.size(); ++i) {
      timers.push_back(std::make_unique<plat::TTimer>());
      timers.back()->SetInterval(r.intervals[i]);
      timers.back()->OnTimer = [&order, i] { order += static_cast<char>('a' + i); };
    }
    Application().AdvanceClockTicks(6);
    EXPECT_EQ(order, r.expected);
  }
}

TEST_F(Timers, OverdueTicksGoEarliestDueFirstThenInCreationOrder) {
  plat::TTimer a, b, c;
  for (plat::TTimer* t : {&a, &b, &c}) t->SetInterval(10);
  a.SetEnabled(false);
  b.SetEnabled(false);
  Application().AdvanceClockTicks(2);
  Application().AdvanceBy(1);
  // a and b start a millisecond after c's last tick: their first tick comes
  // a period after c's next one.
  a.SetEnabled(true);
  b.SetEnabled(true);
  ASSERT_EQ(c.NextDueUs(), start_ + 3 * kClockPeriodUs);
  ASSERT_EQ(a.NextDueUs(), start_ + 4 * kClockPeriodUs);
  // The loop comes round late, with all three overdue.
  const uint64_t late = start_ + 6 * kClockPeriodUs;
  std::string order;
  for (plat::TTimer* t = plat::EarliestDueTimer(late); t; t = plat::EarliestDueTimer(late)) {
    order += t == &a ? 'a' : t == &b ? 'b' : 'c';
    t->Fire(late);
  }
  EXPECT_EQ(order, "cab");
}

TEST_F(Timers, MissedTicksAreDeliveredOnceAndTheRhythmStays) {
  struct Row {
    uint32_t interval_ms;
    uint64_t late_us;       // how long after the due tick the loop comes round
    uint64_t next_due_us;   // from the tick that was due
  };
  const Row rows[] = {
      {10, 0, kClockPeriodUs},                // on time
      {10, 35'000, 3 * kClockPeriodUs},       // two ticks missed: one delivered
      {16, 35'000, 4 * kClockPeriodUs},       // a two-period timer stays on its own grid
      {1000, 999'999, 64 * kClockPeriodUs},   // late by almost a period of its own
      {1000, 1'000'000, 128 * kClockPeriodUs},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::to_string(r.interval_ms) + " ms, late " + std::to_string(r.late_us));
    plat::TTimer t;
    t.SetInterval(r.interval_ms);
    int n = 0;
    t.OnTimer = [&] { ++n; };
    const uint64_t due = t.NextDueUs();
    t.Fire(due + r.late_us);
    EXPECT_EQ(n, 1);
    EXPECT_EQ(t.NextDueUs(), due + r.next_due_us);
  }
}

TEST_F(Timers, ADisabledTimerStaysSilentAndRestartsOnTheClockAtLeastOnePeriodLater) {
  struct Row {
    uint64_t off_ticks, off_ms;  // how long it stays off: clock ticks, then ms
    uint64_t first_us;           // its first tick after it is on again
  };
  const Row rows[] = {
      {0, 100, 25'000},                                   // 6.4 periods: off the clock's grid
      {2, 0, kClockPeriodUs},                             // on the grid: one period
      {1, 1, 2 * kClockPeriodUs - 1000},                  // just past a tick: almost two
      {0, 15, 2 * kClockPeriodUs - 15'000},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(::testing::Message() << r.off_ticks << " ticks " << r.off_ms << " ms");
    Application().AdvanceClockTicks(1);
    plat::TTimer t;
    t.SetInterval(10);
    std::vector<uint64_t> at;
    t.OnTimer = [&] { at.push_back(Application().NowUs()); };
    t.SetEnabled(false);
    Application().AdvanceClockTicks(r.off_ticks);
    Application().AdvanceBy(r.off_ms);
    ASSERT_TRUE(at.empty());
    const uint64_t on_at = Application().NowUs();
    t.SetEnabled(true);
    Application().AdvanceBy(100);
    ASSERT_FALSE(at.empty());
    EXPECT_EQ(at.front() - on_at, r.first_us);
  }
}

TEST_F(Timers, AHandlerThatThrowsIsReportedAndTheTimerRunsOn) {
  plat::TTimer t;
  t.SetInterval(10);
  int n = 0;
  t.OnTimer = [&] {
    ++n;
    throw std::runtime_error("boom");
  };
  Application().AdvanceClockTicks(3);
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
  // 50 ms: the ticks at 15.625, 31.25 and 46.875 ms.
  Application().OnDialog = [](const plat::DialogRecord&) { Application().AdvanceBy(50); };
  Application().ShowMessage("wait");
  Application().OnDialog = nullptr;
  EXPECT_EQ(n, 3);
}

}  // namespace
