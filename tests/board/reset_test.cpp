// Reset and boot: SP and PC come from the vector table, the reset sequence reaches main with
// initialised memory and the FPU open, and a returning main parks in the reset handler.
#include <gtest/gtest.h>
#include <unicorn/unicorn.h>

#include <cstring>
#include <memory>

#include "corvale/sim/board.h"
#include "paths.h"

namespace corvale::sim {
namespace {

TEST(Reset, TakesStackPointerAndEntryFromTheVectorTable) {
    Board board;
    board.load_elf(test::test_image("runtime_probe"));
    const std::uint32_t sp = board.read_u32(0x0800'0000);
    const std::uint32_t entry = board.read_u32(0x0800'0004);
    EXPECT_EQ(board.reg(UC_ARM_REG_SP), sp);
    EXPECT_EQ(board.reg(UC_ARM_REG_PC), entry & ~1u);
    EXPECT_EQ(entry & ~1u, board.symbol("Reset_Handler"));
    EXPECT_EQ(board.cycles(), 0u);
}

TEST(Reset, BootsToMainWithDataCopiedAndFpuOpen) {
    Board board;
    board.load_elf(test::test_image("runtime_probe"));
    const StopReason stop = board.run_until_symbol("main", 1'000'000);
    ASSERT_EQ(stop.kind, StopReason::Kind::Reached) << stop.message;
    EXPECT_EQ(stop.function, "main");
    EXPECT_EQ(board.reg(UC_ARM_REG_SP), 0x2002'0000u);
    EXPECT_EQ(board.read_u32(board.symbol("probe_data_word")), 0xC0DE5AA5u);
    EXPECT_GT(board.cycles(), 0u);
    EXPECT_GT(board.instructions(), 0u);

    const StopReason done = board.run_until_symbol("probe_done", 1'000'000);
    ASSERT_EQ(done.kind, StopReason::Kind::Reached) << done.message;
    EXPECT_EQ(board.read_u32(board.symbol("probe_cpacr_at_main")) & 0x00F0'0000u, 0x00F0'0000u);
    float out = 0;
    const std::uint32_t bits = board.read_u32(board.symbol("probe_float_out"));
    std::memcpy(&out, &bits, 4);
    EXPECT_FLOAT_EQ(out, 1.5f * 2.5f + 0.25f);
}

TEST(Reset, ReturningMainParksInTheResetHandler) {
    Board board;
    board.load_elf(test::test_image("runtime_probe"));
    const StopReason stop = board.run_for(2'000'000);
    ASSERT_EQ(stop.kind, StopReason::Kind::Parked) << stop.message;
    EXPECT_EQ(stop.function, "Reset_Handler");
    EXPECT_EQ(stop.exception, "");
    EXPECT_NE(stop.message.find("main returned"), std::string::npos) << stop.message;
    EXPECT_EQ(board.read_u32(board.symbol("probe_main_entries")), 1u);
}

// A reset vector with bit 0 clear asks for ARM state, which a Cortex-M4 lacks: its first
// instruction takes an INVSTATE UsageFault, escalated to HardFault (no fault is enabled at
// reset), with the reset vector's address as the stacked PC; the report says so in words.
TEST(Reset, ArmStateResetVectorTakesInvstateAsHardFault) {
    auto board = std::make_unique<Board>();
    board->load_elf(test::test_image("board_core"));
    const std::uint32_t entry = board->read_u32(0x0800'0004) & ~1u;
    board->write_u32(0x0800'0004, entry);
    board->reset();
    const StopReason stop = board->run_for(10'000);
    EXPECT_EQ(stop.kind, StopReason::Kind::Parked) << stop.message;
    EXPECT_EQ(stop.exception, "HardFault") << stop.message;
    EXPECT_NE(stop.message.find("reset vector"), std::string::npos) << stop.message;
    EXPECT_NE(stop.message.find("INVSTATE"), std::string::npos) << stop.message;
    EXPECT_EQ(board->read_u32(0xE000'ED28), 1u << 17);  // CFSR INVSTATE
    EXPECT_EQ(board->read_u32(0xE000'ED2C), 1u << 30);  // HFSR FORCED
    EXPECT_EQ(board->read_u32(board->reg(UC_ARM_REG_SP) + 24), entry);
}

}  // namespace
}  // namespace corvale::sim
