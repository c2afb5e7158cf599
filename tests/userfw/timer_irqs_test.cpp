// The timer_irqs user firmware: PWM on LD2 with a duty stepping every 100 ms, update interrupts
// in priority groups preempting (or not) each other, and input capture of a signal driven onto
// PA0, as a logic analyser on PA5 and the firmware's own counters see them.
#include <gtest/gtest.h>

#include <map>

#include "user_board.h"

namespace corvale::sim::test {
namespace {

constexpr Cycle kMs = 16'000;  // HSI
constexpr Cycle kPwmPeriod = kMs;

// The cycle of the firmware's last write setting CEN in the CR1 of the timer at `base`.
Cycle counter_start(const Board &board, std::uint32_t base) {
    Cycle at = 0;
    for (const Access &a : board.access_log())
        if (a.write && a.address == base && (a.value & 1)) at = a.cycle;
    return at;
}

TEST(TimerIrqs, PwmOnLd2StepsItsDutyByTenPercentEveryHundredPeriods) {
    UserBoard user("timer_irqs");
    user.run_seconds(1.15);
    // High time of each period, by duty: 100 periods of each step from 10% to 90%.
    std::map<Cycle, unsigned> widths;
    for (std::size_t i = 0; i + 1 < user.led.size(); ++i) {
        if (!user.led[i].high) continue;
        ASSERT_FALSE(user.led[i + 1].high);
        ++widths[user.led[i + 1].cycle - user.led[i].cycle];
        if (i + 2 < user.led.size()) {
            EXPECT_EQ(user.led[i + 2].cycle - user.led[i].cycle, kPwmPeriod) << "rise " << i;
        }
    }
    std::map<Cycle, unsigned> expected;
    for (Cycle tenth = 1; tenth <= 9; ++tenth) expected[tenth * kPwmPeriod / 10] = 100;
    expected[100 * kPwmPeriod] = 1;  // CCR1 1000, above ARR: high for the whole 100 ms
    EXPECT_EQ(widths, expected);
    // Low at 0% until the first step; each CCR1 write of the 100th update is preloaded and
    // takes effect at the 101st. After 100% comes 0% again.
    const Cycle start = counter_start(user.board, 0x4000'0000);
    ASSERT_FALSE(user.led.empty());
    EXPECT_TRUE(user.led.front().high);
    EXPECT_EQ(user.led.front().cycle, start + 101 * kPwmPeriod);
    EXPECT_FALSE(user.led.back().high);
    EXPECT_EQ(user.led.back().cycle, start + 1101 * kPwmPeriod);
    EXPECT_EQ(user.word("pwm_duty_percent"), 0u);
}

TEST(TimerIrqs, GroupPriorityPreemptsAndSubpriorityWaits) {
    UserBoard user("timer_irqs");
    user.run_seconds(0.503);  // TIM3 is idle at 503 ms; the timers start 0.03 ms after reset
    EXPECT_EQ(user.word("tim2_updates"), 502u);
    EXPECT_EQ(user.word("tim3_runs"), 100u);
    EXPECT_EQ(user.word("tim4_runs"), 71u);
    // TIM3's handler lasts a millisecond: each run holds one TIM2 update, which preempts it.
    EXPECT_EQ(user.word("tim2_preempted_tim3"), user.word("tim3_runs"));
    // TIM4 (same group, subpriority 1) comes due inside TIM3's handler every 35 ms, and waits.
    EXPECT_EQ(user.word("tim4_inside_tim3"), 0u);
}

TEST(TimerIrqs, CaptureTakesBothEdgesAndAnEdgeBeforeTheReadIsAnOvercapture) {
    UserBoard user("timer_irqs");
    user.run_seconds(0.01);
    // A pulse train on PA0: 250 us high, 750 us low, three times; then two edges 4 cycles apart.
    const Cycle half_tick = 8;  // edges between TIM5's 1 MHz ticks
    Cycle at = user.board.cycles();
    auto drive = [&](Cycle after, PinLevel level) {
        ASSERT_EQ(user.board.run_for(after).kind, StopReason::Kind::Budget);
        user.board.drive_pin("PA0", level);
    };
    drive(half_tick, PinLevel::High);
    for (int i = 0; i < 3; ++i) {
        drive(250 * 16, PinLevel::Low);
        drive(750 * 16, PinLevel::High);
    }
    user.run_seconds(0.0001);
    ASSERT_EQ(user.word("captures"), 7u);
    std::vector<std::uint32_t> ticks(7);
    for (unsigned i = 0; i < 7; ++i)
        ticks[i] = user.board.read_u32(user.board.symbol("capture_ticks") + 4 * i);
    for (unsigned i = 1; i < 7; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(ticks[i] - ticks[i - 1], i % 2 ? 250u : 750u);
    }
    // The first edge's count: 1 MHz ticks since TIM5's CEN write.
    const Cycle cen = counter_start(user.board, 0x4000'0C00);
    ASSERT_NE(cen, 0u);
    const Cycle first_edge = at + half_tick;
    EXPECT_NEAR(static_cast<double>(ticks[0]), static_cast<double>(first_edge - cen) / 16, 1.0);
    EXPECT_EQ(user.word("capture_overruns"), 0u);

    drive(100, PinLevel::Low);
    drive(4, PinLevel::High);
    user.run_seconds(0.001);
    EXPECT_EQ(user.word("captures"), 8u) << "the second edge overwrote CCR1 before the read";
    EXPECT_EQ(user.word("capture_overruns"), 1u);
}

TEST(TimerIrqs, TheSameCycleForCycleOnBothEngines) {
    std::vector<std::vector<Cycle>> runs;
    for (bool hot : {true, false}) {
        SCOPED_TRACE(hot ? "hot code" : "Unicorn only");
        BoardOptions options;
        options.run_hot_code = hot;
        UserBoard user("timer_irqs", options);
        user.run_seconds(0.25);
        std::vector<Cycle> seen;
        for (const Edge &e : user.led) seen.push_back(e.cycle);
        for (const Access &a : user.board.access_log())
            if (a.write && a.address == 0x4000'0010) seen.push_back(a.cycle);  // TIM2 SR clears
        seen.push_back(user.word("tim2_preempted_tim3"));
        runs.push_back(seen);
    }
    EXPECT_EQ(runs[0], runs[1]);
}

}  // namespace
}  // namespace corvale::sim::test
