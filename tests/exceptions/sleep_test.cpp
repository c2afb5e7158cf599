// SysTick's interrupt, and the core asleep in WFI and WFE until an interrupt or event wakes it
// (tests/images/exception_probe.S). The processor clock is the 16 MHz HSI: 1 ms is 16000 cycles.
#include <gtest/gtest.h>
#include <unicorn/unicorn.h>

#include "probe_board.h"

namespace corvale::sim::test {
namespace {

constexpr Cycle kTick = 16'000;

TEST(SysTickInterrupt, CountsAHundredTicksInATenthOfASecondWithTheThreadRunningBetween) {
    auto board = probe_board();
    board->set_reg(UC_ARM_REG_PC, board->symbol("tick_main"));
    const Cycle start = board->cycles();
    // The extra half period ends the run midway between ticks 100 and 101, so the few cycles spent
    // on setting up the timer cannot change the count. In time it is 1,608,000 cycles, or 0.1005
    // s, inside the tolerance below.
    const StopReason stop = board->run_for(100 * kTick + kTick / 2);
    ASSERT_EQ(stop.kind, StopReason::Kind::Budget) << stop.message;
    EXPECT_NEAR(board->seconds(), 0.1, 0.001);
    EXPECT_EQ(board->read_u32(board->symbol("ticks")), 100u);
    // The thread's count at each tick grows: the handler returns and the thread runs on.
    const std::uint32_t seen = board->symbol("seen");
    // Starting from zero makes the first tick prove more than 1000 spins too. The counts are
    // indexed by tick number, so reading begins at word 1.
    std::uint32_t previous = 0;
    for (std::uint32_t tick = 1; tick <= 100; ++tick) {
        const std::uint32_t spins = board->read_u32(seen + 4 * tick);
        EXPECT_GT(spins, previous + 1000) << "tick " << tick;
        previous = spins;
    }
    EXPECT_GE(board->cycles() - start, 100 * kTick + kTick / 2);
    EXPECT_LT(board->cycles() - start, 100 * kTick + kTick / 2 + 16) << "to the block's end";
}

TEST(Sleep, WfiIsWokenBySysTickAndCostsTheChipsCycles) {
    auto board = probe_board();
    const Cycle start = board->cycles();
    const CallResult r = board->call("wfi_probe", {10});
    ASSERT_EQ(r.stop.kind, StopReason::Kind::Reached) << r.stop.message;
    EXPECT_EQ(r.r0, 10u);
    // Ten periods, asleep nearly all of them.
    EXPECT_GE(board->cycles() - start, 10 * kTick);
    // Waking and counting may add less than 1000 cycles over all ten periods, so the total must
    // fall from 160,000 up to 160,999.
    EXPECT_LT(board->cycles() - start, 10 * kTick + 1000);
    EXPECT_LT(board->instructions(), 1000u) << "no instructions run while asleep";
}

TEST(Sleep, WfiWithNothingEnabledSleepsForEver) {
    auto board = probe_board();
    // The budget is only a backstop: the board has to recognise that nothing can wake the core and
    // report Stuck, not run the budget out.
    const CallResult r = board->call("wfi_forever", {}, {}, 10 * kTick);
    EXPECT_EQ(r.stop.kind, StopReason::Kind::Stuck) << r.stop.message;
    EXPECT_EQ(r.stop.message, "sleeps for ever in wfi_forever: no enabled interrupt can wake it");
    EXPECT_EQ(r.stop.function, "wfi_forever");
}

TEST(Sleep, SleepingPastTheBudgetStopsThereAndSleepsOnInTheNextRun) {
    auto board = probe_board();
    board->set_reg(UC_ARM_REG_PC, board->symbol("sleep_main"));
    // 8000 cycles end the run in mid-sleep, before the first tick is due. The second run brings
    // the total to 168,000, ten and a half periods, so exactly ten ticks must have been counted
    // across the two.
    StopReason stop = board->run_for(kTick / 2);
    EXPECT_EQ(stop.kind, StopReason::Kind::Budget) << stop.message;
    EXPECT_EQ(board->read_u32(board->symbol("ticks")), 0u);
    stop = board->run_for(10 * kTick);
    EXPECT_EQ(stop.kind, StopReason::Kind::Budget) << stop.message;
    EXPECT_EQ(board->read_u32(board->symbol("ticks")), 10u);
}

// SEV sets the event register; the first WFE finds it set, clears it and goes straight on, which
// leaves the second with nothing to consume. One sleep gives 16,000 to 16,199 cycles, while
// sleeping in both would take about 32,000.
TEST(Sleep, WfeReturnsAtOnceAfterSevAndSleepsOtherwise) {
    auto board = probe_board();
    const Cycle start = board->cycles();
    const CallResult r = board->call("wfe_probe");
    ASSERT_EQ(r.stop.kind, StopReason::Kind::Reached) << r.stop.message;
    EXPECT_EQ(r.r0, 1u) << "the second WFE slept until the first tick";
    EXPECT_GE(board->cycles() - start, kTick);
    EXPECT_LT(board->cycles() - start, kTick + 200) << "the first WFE did not sleep";
}

TEST(Sleep, SleepOnExitSleepsAfterTheHandlerInsteadOfReturningToTheThread) {
    auto board = probe_board();
    board->set_reg(UC_ARM_REG_PC, board->symbol("sleeponexit_main"));
    // The 100 cycles past the tenth period leave time for the timer's setup and the last handler.
    const StopReason stop = board->run_for(10 * kTick + 100);
    ASSERT_EQ(stop.kind, StopReason::Kind::Budget) << stop.message;
    EXPECT_EQ(board->read_u32(board->symbol("ticks")), 10u);
    // Word 1 holds the thread's spin count as the first tick saw it. If any later handler had
    // returned to the thread, the final count would be higher.
    const std::uint32_t at_first_tick = board->read_u32(board->symbol("seen") + 4);
    EXPECT_GT(at_first_tick, 1000u) << "the thread ran until the first tick";
    EXPECT_EQ(board->read_u32(board->symbol("spins")), at_first_tick) << "and never again";
}

class WfeMasked : public testing::TestWithParam<bool> {};

// SEVONPEND makes an interrupt that becomes pending count as an event even while it is masked. WFE
// then returns without the handler running, so r0 stays 0. Without it the masked tick wakes
// nothing, and the board must report the endless sleep as Stuck.
TEST_P(WfeMasked, WakesOnAMaskedInterruptOnlyWithSevOnPend) {
    const bool sevonpend = GetParam();
    auto board = probe_board();
    const CallResult r = board->call("wfe_masked_probe", {sevonpend ? 1u : 0u}, {}, 10 * kTick);
    if (sevonpend) {
        ASSERT_EQ(r.stop.kind, StopReason::Kind::Reached) << r.stop.message;
        EXPECT_EQ(r.r0, 0u) << "woken, not taken";
    } else {
        EXPECT_EQ(r.stop.kind, StopReason::Kind::Stuck) << r.stop.message;
        EXPECT_NE(r.stop.message.find("sleeps for ever in wfe_masked_probe"), std::string::npos)
            << r.stop.message;
    }
}

INSTANTIATE_TEST_SUITE_P(Sleep, WfeMasked, testing::Bool(),
                         [](const auto &info) { return info.param ? "SevOnPend" : "Plain"; });

}  // namespace
}  // namespace corvale::sim::test
