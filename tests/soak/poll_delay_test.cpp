// The poll_delay user firmware: LD2 toggled every 1.5 s by a wait that polls a timer (TIM2's
// count, TIM11's update flag a thousand and a half times, SysTick's VAL on HCLK / 8). Such a wait
// is on a clock, not stuck, for longer than the board's stuck limit (1 s), and it keeps the timer's
// pace. Among the long runs: each wait is stepped read by read, seconds of virtual time.
#include <gtest/gtest.h>

#include "user_board.h"

namespace corvale::sim::test {
namespace {

class PollDelay : public ::testing::TestWithParam<const char *> {};

TEST_P(PollDelay, Ld2TogglesEveryOneAndAHalfSeconds) {
    UserBoard user(GetParam());
    user.run_seconds(4.6);
    EXPECT_EQ(user.word("poll_blinks"), 3u);
    ASSERT_EQ(user.led.size(), 3u);
    const Cycle period = 24'000'000;  // 1.5 s of HSI
    for (std::size_t i = 1; i < user.led.size(); ++i) {
        SCOPED_TRACE(i);
        const Cycle gap = user.led[i].cycle - user.led[i - 1].cycle;
        EXPECT_LT(gap > period ? gap - period : period - gap, 1600u) << "within a tick of TIM2";
    }
}

// Fast-forward skips the polls that cannot see a change; a count that ticks is seen at its tick.
TEST_P(PollDelay, FastForwardLeavesTheToggleWhereStepping) {
    std::vector<Cycle> toggles[2];
    for (bool skip : {true, false}) {
        BoardOptions options;
        options.fast_forward = skip;
        UserBoard user(GetParam(), options);
        user.run_seconds(1.55);
        for (const Edge &e : user.led) toggles[skip].push_back(e.cycle);
    }
    ASSERT_EQ(toggles[0].size(), 1u);
    EXPECT_EQ(toggles[1], toggles[0]);
}

INSTANTIATE_TEST_SUITE_P(Waits, PollDelay,
                         ::testing::Values("poll_delay0", "poll_delay1", "poll_delay2"),
                         [](const auto &info) { return std::string(info.param); });

}  // namespace
}  // namespace corvale::sim::test
