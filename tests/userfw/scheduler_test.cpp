// The scheduler user firmware: three unprivileged threads on their process stacks, switched in
// PendSV from SysTick and SVC calls, as its console shows them.
#include <gtest/gtest.h>

#include <cfenv>
#include <cstdio>
#include <string>

#include "user_board.h"

namespace corvale::sim::test {
namespace {

constexpr double kRunSeconds = 0.15;  // the threads end at tick 111, the console's last line later

// Thread B's sum of 1/k^2 for k = 1 .. terms, in float rounded toward zero.
std::string sum_toward_zero(unsigned terms) {
    const int mode = std::fegetround();
    std::fesetround(FE_TOWARDZERO);
    volatile unsigned last = terms;  // not folded at compile time, in the default mode
    float sum = 0.0f;
    for (unsigned k = 1; k <= last; ++k) sum += 1.0f / static_cast<float>(k * k);
    volatile float result = sum;
    std::fesetround(mode);
    char text[32];
    std::snprintf(text, sizeof text, "%.7f", static_cast<double>(result + 0.0f));
    return text;
}

TEST(Scheduler, ThreadStacksInBssAreNoStackOverflow) {
    UserBoard user("scheduler");
    user.run_seconds(0.004);  // the first round of switches through all four stacks
    const std::uint32_t main_stack_low = user.board.lowest_stack_pointer();
    EXPECT_GT(main_stack_low, user.board.heap_break()) << "the main stack's depth only";
    EXPECT_GT(main_stack_low, user.board.symbol("_ZN12_GLOBAL__N_17threadsE"));
}

TEST(Scheduler, EachThreadKeepsItsRegistersFpscrAndControl) {
    UserBoard user("scheduler");
    user.run_seconds(kRunSeconds);
    const std::vector<std::string> lines = user.lines();
    ASSERT_EQ(lines.size(), 7u) << user.board.console();
    EXPECT_EQ(lines[0], "scheduler: FPCCR c0000000") << "ASPEN and LSPEN at reset";
    // B's rounds under round-toward-zero: the sums, 2/3 rounded down, the mode kept in FPSCR
    // (with IXC) across every switch, and 3 ms sleeps between them.
    unsigned last_tick = 0;
    for (unsigned round = 1; round <= 3; ++round) {
        SCOPED_TRACE(round);
        const std::string &line = lines[round];
        const std::string expected = "B: round " + std::to_string(round) + " sum " +
                                     sum_toward_zero(200 * round) + " 2/3 3f2aaaaa FPSCR 00c00010";
        EXPECT_EQ(line.substr(0, expected.size()), expected);
        const unsigned tick = static_cast<unsigned>(std::stoul(line.substr(line.rfind(' '))));
        if (round > 1) {
            EXPECT_GE(tick, last_tick + 3) << "slept 3 ms";
        }
        last_tick = tick;
    }
    // A: R1, R4-R12 and S0-S31 unchanged across slices and a yield; FPCA set in its CONTROL.
    EXPECT_EQ(lines[4], "A: 6 rounds, 0 registers changed, CONTROL 7");
    // C never used the FPU: its CONTROL has no FPCA, whatever the thread before it did.
    EXPECT_EQ(lines[5], "C: done after A and B, CONTROL 3 IPSR 0");
    EXPECT_EQ(lines[6], "idle: all done at tick 111, 235 switches, SVC's CONTROL 1");
}

TEST(Scheduler, TheSameCycleForCycleOnBothEngines) {
    std::vector<std::vector<Cycle>> runs;
    for (bool hot : {true, false}) {
        SCOPED_TRACE(hot ? "hot code" : "Unicorn only");
        BoardOptions options;
        options.run_hot_code = hot;
        UserBoard user("scheduler", options);
        user.run_seconds(kRunSeconds);
        std::vector<Cycle> seen;
        for (const SerialByte &b : user.board.console_bytes()) seen.push_back(b.start);
        seen.push_back(user.board.instructions());
        runs.push_back(seen);
        EXPECT_EQ(user.lines().size(), 7u);
    }
    EXPECT_EQ(runs[0], runs[1]);
}

}  // namespace
}  // namespace corvale::sim::test
