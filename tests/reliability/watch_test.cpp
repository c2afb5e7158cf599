// The board's watches on faulty firmware built from the product's own code (test image
// watch_probe): a recursion that runs the stack into the heap, a sensor write on an SPI1 that is
// off or disabled, a call into peripheral registers. Each must end in its report, naming the
// function and what it ran into; a long quiet delay, whose SysTick flag keeps changing, must not
// be taken for a stuck firmware, and a handler that returns must get back to thread mode.
#include <gtest/gtest.h>

#include <string>

#include "corvale/sim/board.h"
#include "paths.h"

namespace corvale::test {
namespace {

using sim::Board;
using sim::Cycle;
using sim::StopReason;

constexpr Cycle kBudget = 200'000'000;  // 12.5 s at 16 MHz: far beyond any of the faults

// A board at main of watch_probe with the fault chosen.
std::unique_ptr<Board> board_with_fault(std::uint32_t fault) {
    auto board = std::make_unique<Board>();
    board->load_elf(test_image("watch_probe"));
    const StopReason at_main = board->run_until_symbol("main", 1'000'000);
    EXPECT_EQ(at_main.kind, StopReason::Kind::Reached) << at_main.message;
    board->write_u32(board->symbol("watch_fault"), fault);
    return board;
}

bool contains(const std::string &text, const std::string &part) {
    return text.find(part) != std::string::npos;
}

// Fault 1 meets the end of .bss (no heap yet); fault 2 meets the break after an 8 KiB malloc.
struct OverflowCase {
    const char *name;
    std::uint32_t fault;
    const char *what;  // the floor as the report words it
};

class StackIntoHeap : public ::testing::TestWithParam<OverflowCase> {};

TEST_P(StackIntoHeap, StopsAtTheFirstFrameBelowTheFloor) {
    const OverflowCase &c = GetParam();
    auto board = board_with_fault(c.fault);
    const StopReason stop = board->run_for(kBudget);
    ASSERT_EQ(stop.kind, StopReason::Kind::StackOverflow) << stop.message;
    EXPECT_EQ(stop.function, "watch_recurse") << stop.message;
    EXPECT_TRUE(contains(stop.message, c.what)) << stop.message;
    EXPECT_EQ(board->read_u32(board->symbol("watch_done")), 0u);

    const std::uint32_t end = board->symbol("_end");
    const std::uint32_t floor = c.fault == 2 ? board->heap_break() : end;
    if (c.fault == 2) {
        // The block newlib handed out lies below the break and is 8 KiB long.
        const std::uint32_t block = board->read_u32(board->symbol("watch_block"));
        ASSERT_NE(block, 0u);
        EXPECT_GE(floor, block + 8192);
        EXPECT_GE(block, end);
    }
    const std::uint32_t sp = board->lowest_stack_pointer();
    EXPECT_LT(sp, floor);
    // Caught within one frame (64 bytes of locals plus saved registers) of the floor.
    EXPECT_GE(sp + 128, floor) << std::hex << "sp 0x" << sp << ", floor 0x" << floor;
    // The recursion got as deep as the room between the stack's top and the floor allows.
    const std::uint32_t depth = board->read_u32(board->symbol("watch_depth"));
    const std::uint32_t room = 0x2002'0000u - floor;
    EXPECT_GT(depth, room / 128) << "depth " << depth << " for " << room << " bytes";
    EXPECT_LE(depth, room / 64);
}

INSTANTIATE_TEST_SUITE_P(Watch, StackIntoHeap,
                         ::testing::Values(OverflowCase{"NoHeap", 1, "below the end of .bss"},
                                           OverflowCase{"AfterMalloc", 2,
                                                        "below the heap's break"}),
                         [](const auto &info) { return std::string(info.param.name); });

// Faults 3 and 4: the first byte of MPU9250_beginAccel's write waits for a TXE that never comes.
class StuckOnSpi : public ::testing::TestWithParam<std::uint32_t> {};

TEST_P(StuckOnSpi, NamesTheFunctionAndTheRegisterItPolls) {
    auto board = board_with_fault(GetParam());
    const Cycle start = board->cycles();
    const StopReason stop = board->run_for(kBudget);
    ASSERT_EQ(stop.kind, StopReason::Kind::Stuck) << stop.message;
    EXPECT_EQ(stop.function, "SPI_Write") << stop.message;
    EXPECT_TRUE(contains(stop.message, "SPI_Write")) << stop.message;
    EXPECT_TRUE(contains(stop.message, "SPI1 SR")) << stop.message;
    EXPECT_EQ(board->function_at(stop.pc), "SPI_Write");
    // Reported once the default span (1 s of virtual time) has passed, not much later.
    const double span = static_cast<double>(board->cycles() - start) / board->hclk_hz();
    EXPECT_GT(span, 1.0);
    EXPECT_LT(span, 1.01);
    EXPECT_TRUE(board->console().empty());
    EXPECT_EQ(board->read_u32(board->symbol("watch_done")), 0u);
}

INSTANTIATE_TEST_SUITE_P(Watch, StuckOnSpi, ::testing::Values(3u, 4u), [](const auto &info) {
    return info.param == 3 ? std::string("ClockOff") : std::string("Disabled");
});

TEST(Watch, QuietDelayLongerThanTheSpanIsNotStuck) {
    auto board = board_with_fault(5);
    const StopReason stop = board->run_until_symbol("fputs", kBudget);
    ASSERT_EQ(stop.kind, StopReason::Kind::Reached) << stop.message;
    EXPECT_GE(board->seconds(), 1.5);
    const StopReason end = board->run_for(kBudget / 10);
    EXPECT_EQ(end.kind, StopReason::Kind::Parked) << end.message;
    EXPECT_EQ(board->console(), "awake\n");
    EXPECT_EQ(board->read_u32(board->symbol("watch_done")), 1u);
}

// SVC_Handler returns through EXC_RETURN three times, and main carries on after each SVC.
TEST(Watch, HandlerReturnsToTheInstructionAfterSvc) {
    auto board = board_with_fault(6);
    const StopReason stop = board->run_for(kBudget);
    ASSERT_EQ(stop.kind, StopReason::Kind::Parked) << stop.message;
    EXPECT_EQ(stop.function, "Reset_Handler") << "main returned: " << stop.message;
    EXPECT_TRUE(stop.exception.empty()) << "back in thread mode: " << stop.exception;
    EXPECT_EQ(board->read_u32(board->symbol("watch_svcs")), 3u);
    EXPECT_EQ(board->read_u32(board->symbol("watch_done")), 1u);
}

// A call into SPI1's registers: MemManage (instruction access violation), escalated to HardFault
// since it is not enabled, and Default_Handler parks there.
TEST(Watch, FetchFromExecuteNeverFaults) {
    auto board = board_with_fault(7);
    const StopReason stop = board->run_for(kBudget);
    ASSERT_EQ(stop.kind, StopReason::Kind::Parked) << stop.message;
    EXPECT_EQ(stop.exception, "HardFault") << stop.message;
    EXPECT_TRUE(contains(stop.message, "MemManage escalated")) << stop.message;
    EXPECT_TRUE(contains(stop.message, "execute-never 0x40013000")) << stop.message;
    EXPECT_EQ(board->read_u32(board->symbol("watch_done")), 0u);
}

}  // namespace
}  // namespace corvale::test
