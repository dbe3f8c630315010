// When the window's loop may leave input unread until the wake-up that ends
// the clock period: only while that wake-up ends the period now under way
// and lies within every owner's leeway.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <vector>

#include "platform/application.h"
#include "platform/timer.h"

namespace {

using plat::Application;
using plat::kClockPeriodUs;

struct WaitCase {
  const char* name;
  std::vector<uint64_t> leeways_us;  // one owner each
  uint64_t now_us;
  uint64_t wake_us;
  bool may_wait;
};
void PrintTo(const WaitCase& c, std::ostream* os) { *os << c.name; }

class InputWait : public testing::TestWithParam<WaitCase> {};

TEST_P(InputWait, OnlyToThisPeriodsEndWithinEveryLeeway) {
  const WaitCase& c = GetParam();
  std::vector<int> owners(c.leeways_us.size());
  for (std::size_t i = 0; i < owners.size(); ++i)
    Application().AddInputLeeway(&owners[i], [us = c.leeways_us[i]](uint64_t) { return us; });
  EXPECT_EQ(Application().InputMayWaitUntil(c.wake_us, c.now_us), c.may_wait);
  for (const int& owner : owners) Application().RemoveInputLeeway(&owner);
  EXPECT_FALSE(Application().InputMayWaitUntil(c.wake_us, c.now_us)) << "an owner was left behind";
}

constexpr uint64_t kNow = 10 * kClockPeriodUs + 1000;
constexpr uint64_t kEnd = 11 * kClockPeriodUs;  // of the period under way

INSTANTIATE_TEST_SUITE_P(
    Cases, InputWait,
    testing::Values(WaitCase{"NoOwnerReadsAtOnce", {}, kNow, kEnd, false},
                    WaitCase{"WithinTheLeeway", {500'000}, kNow, kEnd, true},
                    WaitCase{"JustWithinTheLeeway", {kEnd - kNow}, kNow, kEnd, true},
                    WaitCase{"JustPastTheLeeway", {kEnd - kNow - 1}, kNow, kEnd, false},
                    WaitCase{"NoLeeway", {0}, kNow, kEnd, false},
                    WaitCase{"AWakeUpInALaterPeriod", {500'000}, kNow, kEnd + kClockPeriodUs, false},
                    WaitCase{"AWakeUpAlreadyDue", {0}, kNow, kNow, true},
                    WaitCase{"OneOwnerOfTwoWithout", {500'000, 1000}, kNow, kEnd, false},
                    WaitCase{"TwoOwnersWithLeeway", {500'000, 20'000}, kNow, kEnd, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
