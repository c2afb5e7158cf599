// The irq_latency user firmware: the order its handlers ran in for each experiment, the cycles
// its DWT counter measured, and its restart after SYSRESETREQ, as its console shows them.
#include <gtest/gtest.h>

#include <algorithm>

#include "user_board.h"

namespace corvale::sim::test {
namespace {

// One pass, the reset and the second start's line; then it sleeps with nothing to wake it.
void run(UserBoard &user) {
    const StopReason stop = user.board.run_for(16'000 * 20);
    EXPECT_EQ(stop.kind, StopReason::Kind::Stuck) << stop.message;
    EXPECT_EQ(stop.function, "main");
}

std::vector<std::string> latency_lines(bool hot = true) {
    BoardOptions options;
    options.run_hot_code = hot;
    UserBoard user("irq_latency", options);
    run(user);
    return user.lines();
}

TEST(IrqLatency, HandlersRunInTheOrderPrioritiesAndMasksGive) {
    const std::vector<std::string> lines = latency_lines();
    const struct {
        const char *line;
        const char *why;
    } kOrders[] = {
        {"latency: L", "STIR pends EXTI0"},
        {"chain: AB", "EXTI1 then EXTI2, pended together: the lower number first"},
        {"preempt: CDc", "EXTI4 pended inside EXTI3 preempts it at once"},
        {"basepri: D-Cc", "BASEPRI 0x60 holds EXTI3 (0x80) back until cleared, not EXTI4"},
        {"primask: -D", "PRIMASK holds back EXTI4 too"},
        {"group: BA", "same group: the lower subpriority (EXTI2, 0x80) first, no preemption"},
        {"vtor: R", "the RAM table's entry"},
        {"after reset: SFTRSTF, VTOR 00000000", "SYSRESETREQ: a system reset, VTOR at 0"},
    };
    for (const auto &o : kOrders) {
        EXPECT_NE(std::find(lines.begin(), lines.end(), o.line), lines.end())
            << o.line << ": " << o.why;
    }
}

TEST(IrqLatency, CycleCountsFromTheCounterAreEntryAndTailChainTimes) {
    const std::vector<std::string> lines = latency_lines();
    // From the CYCCNT load to the one in EXTI0's handler: LDR 2, LDR 2, STR 2, LDR 2, MOVS 1,
    // STR to STIR 2, DSB 1, ISB 3, exception entry 12, the handler's LDR of the address 2. An FP
    // context lazily stacked costs nothing at entry; stacked at once (LSPEN clear) S0-S15 and
    // FPSCR take 17 cycles more: 29 in all from the pend (Cortex-M4's 12 + 17).
    EXPECT_NE(std::find(lines.begin(), lines.end(), "latency cycles 29, FP lazy 29, FP eager 46"),
              lines.end());
    // From EXTI1's load to EXTI2's: LDR 2, LDR 2, STR 2, POP {r3, pc} 3 + refill 2, the
    // tail-chain 6 (no return and entry, 22), EXTI2's first LDR 2.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "chain cycles 19"), lines.end());
}

TEST(IrqLatency, TheSameCycleForCycleOnBothEngines) {
    std::vector<std::vector<Cycle>> runs;
    for (bool hot : {true, false}) {
        BoardOptions options;
        options.run_hot_code = hot;
        UserBoard user("irq_latency", options);
        run(user);
        std::vector<Cycle> seen;
        for (const SerialByte &b : user.board.console_bytes()) seen.push_back(b.start);
        unsigned reads = 0;
        for (const Access &a : user.board.access_log()) {
            if (a.address != 0xE000'1004 || a.write) continue;
            seen.push_back(a.cycle);  // CYCCNT reads
            ++reads;
        }
        EXPECT_EQ(reads, 10u) << "three latencies' two, EXTI1's and EXTI2's twice (chain, group)";
        runs.push_back(seen);
    }
    EXPECT_EQ(runs[0], runs[1]);
    EXPECT_EQ(latency_lines(true), latency_lines(false));
}

}  // namespace
}  // namespace corvale::sim::test
