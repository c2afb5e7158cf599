// The timer test image (tests/images/timer_probe.S) on a fresh board with every timer's clock
// on, and what its accesses show: when CEN was set, when the handler cleared the flags.
#pragma once

#include <gtest/gtest.h>
#include <unicorn/unicorn.h>

#include <memory>
#include <vector>

#include "corvale/sim/board.h"
#include "paths.h"

namespace corvale::sim::test {

// RM0383 Table 1; offsets 12.4, 13.4, 14.4.
inline constexpr std::uint32_t kTim1 = 0x4001'0000, kTim2 = 0x4000'0000, kTim3 = 0x4000'0400,
                               kTim4 = 0x4000'0800, kTim5 = 0x4000'0C00, kTim9 = 0x4001'4000,
                               kTim10 = 0x4001'4400, kTim11 = 0x4001'4800;
inline constexpr std::uint32_t kCr1 = 0x00, kSmcr = 0x08, kDier = 0x0C, kSr = 0x10, kEgr = 0x14,
                               kCcmr1 = 0x18, kCcmr2 = 0x1C, kCcer = 0x20, kCnt = 0x24, kPsc = 0x28,
                               kArr = 0x2C, kRcr = 0x30, kCcr1 = 0x34, kCcr2 = 0x38, kBdtr = 0x44;
inline constexpr std::uint32_t kGpioaModer = 0x4002'0000, kRccApb1enr = 0x4002'3840;

inline std::unique_ptr<Board> timer_board(BoardOptions options = {}) {
    auto board = std::make_unique<Board>(options);
    board->load_elf(corvale::test::test_image("timer_probe"));
    const StopReason stop = board->run_until_symbol("idle", 10'000);
    EXPECT_EQ(stop.kind, StopReason::Kind::Reached) << stop.message;
    return board;
}

inline void call_ok(Board &board, const char *function, std::initializer_list<std::uint32_t> a) {
    const CallResult r = board.call(function, a);
    ASSERT_EQ(r.stop.kind, StopReason::Kind::Reached) << function << ": " << r.stop.message;
}

// Runs the core asleep in WFI for `cycles`.
inline void sleep_for(Board &board, Cycle cycles) {
    board.set_reg(UC_ARM_REG_PC, board.symbol("sleep_loop"));
    const StopReason stop = board.run_for(cycles);
    EXPECT_EQ(stop.kind, StopReason::Kind::Budget) << stop.message;
}

// Runs the core awake in a counting loop for `cycles`: a call() after it starts at once.
inline void spin_for(Board &board, Cycle cycles) {
    board.set_reg(UC_ARM_REG_PC, board.symbol("spin_loop"));
    const StopReason stop = board.run_for(cycles);
    EXPECT_EQ(stop.kind, StopReason::Kind::Budget) << stop.message;
}

// The cycles of the firmware's writes to `address` made in `function`.
inline std::vector<Cycle> writes_in(const Board &board, std::uint32_t address,
                                    const char *function) {
    std::vector<Cycle> out;
    for (const Access &a : board.access_log())
        if (a.write && a.address == address && board.function_at(a.pc) == function)
            out.push_back(a.cycle);
    return out;
}

// The cycle of the last firmware write to `address`.
inline Cycle last_write(const Board &board, std::uint32_t address) {
    Cycle at = 0;
    for (const Access &a : board.access_log())
        if (a.write && a.address == address) at = a.cycle;
    return at;
}

}  // namespace corvale::sim::test
