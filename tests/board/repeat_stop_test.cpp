// Stops asked for again and again on code that has already run: the profile of a pass (a stop
// at each call and at its return address, pass after pass) depends on them.
#include <gtest/gtest.h>
#include <unicorn/unicorn.h>

#include "corvale/sim/board.h"
#include "paths.h"

namespace corvale::sim {
namespace {

constexpr Cycle kPassBudget = 2'000'000;  // a pass of the readout loop is about 0.5 M cycles

// Each call of the sensor read returns to the same address in main; stopping there must work on
// the third and later passes too, when that code was translated under other stop addresses.
TEST(RepeatStop, ReturnAddressIsReachedEveryPass) {
    Board board;
    board.load_elf(corvale::test::firmware_elf());
    const std::uint32_t entry = board.symbol("MPU9250_accelUpdate");
    std::uint32_t ret = 0;
    Cycle previous = 0;
    for (int pass = 0; pass < 5; ++pass) {
        SCOPED_TRACE(pass);
        const StopReason at = board.run_until_symbol("MPU9250_accelUpdate", kPassBudget);
        ASSERT_EQ(at.kind, StopReason::Kind::Reached) << at.message;
        ASSERT_EQ(board.reg(UC_ARM_REG_PC), entry);
        const std::uint32_t lr = board.reg(UC_ARM_REG_LR) & ~1u;
        if (pass > 0) {
            EXPECT_EQ(lr, ret);
        }
        ret = lr;
        const StopReason back = board.run_until_address(ret, kPassBudget);
        ASSERT_EQ(back.kind, StopReason::Kind::Reached) << back.message;
        EXPECT_EQ(board.reg(UC_ARM_REG_PC), ret);
        if (pass > 1) {
            EXPECT_LT(board.cycles() - previous, kPassBudget / 2);
        }
        previous = board.cycles();
    }
}

// A run condition that reads the PC sees the block about to run, also when that block was
// translated and run before (Unicorn leaves its PC behind within translated code).
TEST(RepeatStop, ConditionSeesThePcOfEachBlock) {
    Board board;
    board.load_elf(corvale::test::firmware_elf());
    const std::uint32_t entry = board.symbol("SSD1306_UpdateScreen");
    for (int pass = 0; pass < 4; ++pass) {
        SCOPED_TRACE(pass);
        const auto uploads = board.panel_uploads();
        const StopReason stop =
            board.run_until([&] { return board.reg(UC_ARM_REG_PC) == entry; }, kPassBudget);
        ASSERT_EQ(stop.kind, StopReason::Kind::Reached) << stop.message;
        EXPECT_EQ(board.reg(UC_ARM_REG_PC), entry);
        EXPECT_EQ(board.function_at(board.reg(UC_ARM_REG_PC)), "SSD1306_UpdateScreen");
        // One stop per upload: the previous one completed before this stop.
        if (pass > 0) {
            EXPECT_EQ(board.panel_uploads(), uploads + 1);
        }
        ASSERT_EQ(board.run_for(1000).kind, StopReason::Kind::Budget);
    }
}

}  // namespace
}  // namespace corvale::sim
