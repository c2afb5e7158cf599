// A timer's update interrupt arriving inside a hot loop (tests/images/timer_probe.S): the board
// syncs the timer at the interrupt's cycle through next_interrupt(), so the board's own engine
// and Unicorn alone take it at the same block boundary: the same trace, cycles and RAM.
#include <gtest/gtest.h>
#include <unicorn/unicorn.h>

#include "outcome.h"
#include "paths.h"

namespace corvale::sim::test {
namespace {

Outcome run_timer_loop(bool hot) {
    BoardOptions options;
    options.run_hot_code = hot;
    Board board(options);
    board.load_elf(corvale::test::test_image("timer_probe"));
    EXPECT_EQ(board.run_until_symbol("idle", 10'000).kind, StopReason::Kind::Reached);
    EXPECT_EQ(board.call("irq_enable", {28}).stop.kind, StopReason::Kind::Reached);
    EXPECT_EQ(board.call("timer_start", {0x4000'0000, 2, 332, 0}).stop.kind,
              StopReason::Kind::Reached);
    board.set_reg(UC_ARM_REG_PC, board.symbol("spin_loop"));
    const StopReason stop = board.run_for(40 * 999 + 17);
    return outcome_of(board, stop);
}

TEST(HotCode, TimerInterruptInsideAHotLoopRunsAsOnUnicornAlone) {
    const Outcome off = run_timer_loop(false), on = run_timer_loop(true);
    EXPECT_EQ(off.hot_blocks, 0u);
    EXPECT_GT(on.hot_blocks, 1000u);
    EXPECT_EQ(differences(off, on), "");
    std::size_t handled = 0;
    for (const Access &a : on.log) handled += a.write && a.address == 0x4000'0010;
    EXPECT_EQ(handled, 41u) << "40 updates and the clear in timer_start";
}

}  // namespace
}  // namespace corvale::sim::test
