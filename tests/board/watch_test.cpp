// The board's watches: a stack that runs into the heap, a poll loop that never ends, and an
// access to a register no model implements.
#include <gtest/gtest.h>
#include <unicorn/unicorn.h>

#include <string>

#include "core_image.h"

namespace corvale::sim {
namespace {

// Each test takes a fresh board, calls one routine of the core image by its symbol name and judges
// the StopReason that comes back. The kind is asserted first, so that a wrong stop prints its
// message before the details are compared.
TEST(Watch, StackBelowTheHeapBreakIsAnOverflow) {
    auto board = test::core_board();
    const std::uint32_t brk = 0x2001'F000;
    // Poking the break directly needs no allocation: it leaves 0x20020000 - 0x2001F000 = 4096
    // bytes for the stack to use up.
    board->write_u32(board->symbol("__sbrk_heap_end"), brk);
    const StopReason stop = board->call("stack_eater").stop;
    ASSERT_EQ(stop.kind, StopReason::Kind::StackOverflow) << stop.message;
    EXPECT_NE(stop.message.find("below the heap's break 0x2001f000"), std::string::npos)
        << stop.message;
    EXPECT_NE(stop.message.find("stack_eater"), std::string::npos) << stop.message;
    EXPECT_LT(board->lowest_stack_pointer(), brk);
    // The lowest pointer must lie from 0x2001EFE0 up to just under 0x2001F000, so one step below
    // the break may take at most 32 bytes, eight registers.
    EXPECT_GE(board->lowest_stack_pointer(), brk - 32)
        << "caught at the first push below the break";
    EXPECT_EQ(board->heap_break(), brk);
}

TEST(Watch, StackTracksItsLowestPointWithoutComplaint) {
    auto board = test::core_board();
    const std::uint32_t top = board->reg(UC_ARM_REG_SP);
    EXPECT_EQ(board->lowest_stack_pointer(), 0x2002'0000u);
    ASSERT_EQ(board->call("int_sum", {1, 2, 3, 4}).stop.kind, StopReason::Kind::Reached);
    // Equality is allowed because a routine that pushes nothing leaves the mark where it was.
    EXPECT_LE(board->lowest_stack_pointer(), top);
}

// The parameter is fast_forward; both settings must give the same message and meet the same cycle
// bounds.
class Stuck : public ::testing::TestWithParam<bool> {};

TEST_P(Stuck, PollingARegisterThatNeverChangesIsReportedInWords) {
    BoardOptions options;
    options.fast_forward = GetParam();
    options.stuck_after_seconds_x1000 = 100;
    auto board = test::core_board(options);
    const Cycle start = board->cycles();
    const StopReason stop = board->call("stuck_probe", {}, {}, 100'000'000).stop;
    ASSERT_EQ(stop.kind, StopReason::Kind::Stuck) << stop.message;
    EXPECT_EQ(stop.message, "stuck in stuck_probe polling SysTick CTRL (0xe000e010) for 0.100 s");
    EXPECT_EQ(stop.function, "stuck_probe");
    // 0.1 s at 16 MHz, and not much more.
    EXPECT_GE(board->cycles() - start, 1'600'000u);
    // The 100 spare cycles also keep fast-forwarding from jumping well past the limit.
    EXPECT_LT(board->cycles() - start, 1'600'100u);
}

INSTANTIATE_TEST_SUITE_P(Watch, Stuck, ::testing::Bool(),
                         [](const auto &info) { return info.param ? "FastForward" : "Stepping"; });

TEST(Watch, UnmodelledRegisterStopsAStrictRunAndWarnsOtherwise) {
    auto strict = test::core_board();
    const StopReason stop = strict->call("mpu_probe").stop;
    ASSERT_EQ(stop.kind, StopReason::Kind::NotModelled) << stop.message;
    EXPECT_NE(stop.message.find("0xe000ed90"), std::string::npos) << stop.message;
    EXPECT_NE(stop.message.find("mpu_probe"), std::string::npos) << stop.message;
    // Two bytes in leaves room for just one 16-bit Thumb instruction before the access, so
    // changing the start of mpu_probe can move this.
    EXPECT_EQ(stop.pc, strict->symbol("mpu_probe") + 2);

    BoardOptions lenient_options;
    lenient_options.strict = false;
    auto lenient = test::core_board(lenient_options);
    const CallResult r = lenient->call("mpu_probe");
    EXPECT_EQ(r.stop.kind, StopReason::Kind::Reached) << r.stop.message;
    // Asserted rather than expected, since back() on an empty container is undefined.
    ASSERT_FALSE(lenient->diagnostics().empty());
    EXPECT_EQ(lenient->diagnostics().back().kind, Diagnostic::Kind::NotModelled);
    EXPECT_EQ(lenient->diagnostics().back().address, 0xE000'ED90u);
}

}  // namespace
}  // namespace corvale::sim
