// Calls into the image per the AAPCS, and run budgets that always end a run.
#include <gtest/gtest.h>
#include <unicorn/unicorn.h>

#include "core_image.h"

namespace corvale::sim {
namespace {

TEST(Call, IntegerArgumentsInR0ToR3AndResultInR0) {
    auto board = test::core_board();
    // Read before the call, which has to put both registers back.
    const std::uint32_t pc = board->reg(UC_ARM_REG_PC), sp = board->reg(UC_ARM_REG_SP);
    const CallResult r = board->call("int_sum", {1, 20, 300, 0xFFFF'F000});
    ASSERT_EQ(r.stop.kind, StopReason::Kind::Reached) << r.stop.message;
    // 321 is 0x141, so the sum is 0xFFFFF141 and does not wrap.
    EXPECT_EQ(r.r0, 321u + 0xFFFF'F000u);
    // The processor is back where it was, so the program can go on.
    EXPECT_EQ(board->reg(UC_ARM_REG_PC), pc);
    EXPECT_EQ(board->reg(UC_ARM_REG_SP), sp);
}

TEST(Call, FloatArgumentsInS0UpAndResultInS0) {
    auto board = test::core_board();
    // The empty first list leaves the integer registers without arguments; the floats give -3 +
    // 0.25 = -2.75.
    const CallResult r = board->call("float_fma", {}, {1.5f, -2.0f, 0.25f});
    ASSERT_EQ(r.stop.kind, StopReason::Kind::Reached) << r.stop.message;
    EXPECT_FLOAT_EQ(r.s0, 1.5f * -2.0f + 0.25f);
}

TEST(Call, RealImageFunctionReturnsItsResult) {
    Board board;
    board.load_elf(corvale::test::test_image("runtime_probe"));
    ASSERT_EQ(board.run_until_symbol("probe_done", 1'000'000).kind, StopReason::Kind::Reached);
    const std::uint32_t end = board.symbol("_end");
    // An increment of 0 moves nothing and returns the current break, which is still _end because
    // startup has taken no heap.
    const CallResult first = board.call("probe_sbrk", {0});
    ASSERT_EQ(first.stop.kind, StopReason::Kind::Reached) << first.stop.message;
    EXPECT_EQ(first.r0, end);
    EXPECT_EQ(board.heap_break(), end);
}

TEST(Budget, EndsARunThatNeverStopsByItself) {
    auto board = test::core_board();
    // count_forever: adds (1) + taken branch (1 + 2): 4 cycles a pass, one block.
    board->set_reg(UC_ARM_REG_PC, board->symbol("count_forever"));
    // Starting from 0 makes R0 the number of passes made.
    board->set_reg(UC_ARM_REG_R0, 0);
    const Cycle start = board->cycles();
    // The budget is no multiple of 4, so the run overshoots to the end of a pass: 251 passes, 1004
    // cycles.
    const StopReason stop = board->run_for(1001);
    ASSERT_EQ(stop.kind, StopReason::Kind::Budget) << stop.message;
    EXPECT_GE(board->cycles() - start, 1001u);
    EXPECT_LT(board->cycles() - start, 1001u + 4);
    EXPECT_EQ(board->reg(UC_ARM_REG_R0), (board->cycles() - start) / 4);

    // The function never returns, so the call can end only through its own budget, the last
    // argument.
    const CallResult call = board->call("count_forever", {}, {}, 10'000);
    EXPECT_EQ(call.stop.kind, StopReason::Kind::Budget) << call.stop.message;
}

TEST(Budget, RunUntilAConditionOrItsBudget) {
    auto board = test::core_board();
    board->set_reg(UC_ARM_REG_PC, board->symbol("count_forever"));
    board->set_reg(UC_ARM_REG_R0, 0);
    // Fifty passes need about 200 cycles, far below the budget. R0 being exactly 50 shows that the
    // condition is tested after every pass, not just now and then.
    const StopReason met =
        board->run_until([&] { return board->reg(UC_ARM_REG_R0) >= 50; }, 100'000);
    ASSERT_EQ(met.kind, StopReason::Kind::Reached) << met.message;
    EXPECT_EQ(board->reg(UC_ARM_REG_R0), 50u);
    // The program goes on from where the last run stopped; a condition that never holds leaves the
    // budget as the only way out.
    const StopReason never = board->run_until([] { return false; }, 2000);
    EXPECT_EQ(never.kind, StopReason::Kind::Budget) << never.message;
}

}  // namespace
}  // namespace corvale::sim
