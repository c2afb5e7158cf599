// The uptime_clock user firmware on its clock set-ups: what it reads back from RCC, the
// console's bit time from a BRR worked out from PCLK1, and the timers on each bus's timer clock
// (twice PCLK when the bus is divided, HCLK with TIMPRE) keeping pace with the SysTick millisecond
// tick.
#include <gtest/gtest.h>

#include <cmath>

#include "user_board.h"

namespace corvale::sim::test {
namespace {

struct ClockCase {
    const char *image;
    std::uint64_t hclk;
    unsigned apb1, apb2;
};

void PrintTo(const ClockCase &c, std::ostream *os) {
    *os << c.image;
}

class UptimeClock : public ::testing::TestWithParam<ClockCase> {};

TEST_P(UptimeClock, TicksAndTimersAgreeAndTheConsoleKeepsItsRate) {
    const ClockCase &c = GetParam();
    UserBoard user(c.image);
    user.run_seconds(0.002);  // on HSI until the set-up switches
    EXPECT_EQ(user.board.hclk_hz(), c.hclk);
    for (const Diagnostic &d : user.board.diagnostics()) ADD_FAILURE() << d.message;
    user.run_seconds(0.348);

    const std::vector<std::string> lines = user.lines();
    ASSERT_GE(lines.size(), 4u) << user.board.console();
    EXPECT_EQ(lines[0], fmt::format("clock {} Hz apb1 /{} apb2 /{}", c.hclk, c.apb1, c.apb2));
    for (unsigned k = 1; k <= 3; ++k)
        EXPECT_EQ(lines[k], fmt::format("up {} ms tim2 {} tim9 {}", 100 * k, k, 10 * k));

    // Every bit lasts BRR PCLK1 periods, BRR = PCLK1 / 115200 rounded: within 1% of the rate
    // (0.8% at 4 MHz, BRR 35).
    const std::uint64_t pclk1 = c.hclk / c.apb1;
    const Cycle bit = (pclk1 + 57'600) / 115'200 * c.apb1;
    const double bit_seconds = static_cast<double>(bit) / static_cast<double>(c.hclk);
    EXPECT_NEAR(bit_seconds * 115'200, 1.0, 0.01);
    std::vector<Cycle> line_starts;
    bool at_line_start = true;
    for (const SerialByte &b : user.board.console_bytes()) {
        ASSERT_EQ(b.bit_cycles, bit);
        if (at_line_start) line_starts.push_back(b.start);
        at_line_start = b.value == '\n';
    }
    // The reports come 100 ms apart to the microsecond: the TIM2 update paces them.
    const Cycle period = c.hclk / 10, microsecond = c.hclk / 1'000'000;
    for (std::size_t k = 2; k < 4; ++k) {
        SCOPED_TRACE(k);
        const Cycle gap = line_starts[k] - line_starts[k - 1];
        EXPECT_LT(gap > period ? gap - period : period - gap, microsecond);
    }
}

// Wait states raised after the switch to 100 MHz: the board says what the chip would do.
TEST(UptimeClockFault, TooFewWaitStatesAtTheSwitchAreReported) {
    UserBoard user("uptime_clock5");
    user.run_seconds(0.002);
    ASSERT_EQ(user.board.hclk_hz(), 100'000'000u);
    std::vector<std::string> reports;
    for (const Diagnostic &d : user.board.diagnostics()) reports.push_back(d.message);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0],
              "FLASH HCLK 100 MHz needs 3 wait states (RM0383 3.4.1 at 2.7-3.6 V) but LATENCY is "
              "0: the chip's flash reads would fail");
}

INSTANTIATE_TEST_SUITE_P(ClockSetUps, UptimeClock,
                         ::testing::Values(ClockCase{"uptime_clock0", 16'000'000, 1, 1},
                                           ClockCase{"uptime_clock1", 100'000'000, 2, 1},
                                           ClockCase{"uptime_clock2", 84'000'000, 4, 2},
                                           ClockCase{"uptime_clock3", 96'000'000, 4, 2},
                                           ClockCase{"uptime_clock4", 4'000'000, 1, 1}),
                         [](const auto &info) { return std::string(info.param.image); });

}  // namespace
}  // namespace corvale::sim::test
