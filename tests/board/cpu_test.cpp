// The processor the board runs and its exception entry: a Cortex-M4 (an ARMv8-M instruction is
// undefined), SVC and faults entered as the hardware does (frame, IPSR, EXC_RETURN, fault
// status, escalation), and the parked reports in words.
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <unicorn/unicorn.h>

#include <string>

#include "core_image.h"

namespace corvale::sim {
namespace {

constexpr std::uint32_t kCfsr = 0xE000'ED28, kHfsr = 0xE000'ED2C, kBfar = 0xE000'ED38;
constexpr std::uint32_t kForced = 1u << 30;
constexpr std::uint32_t kPreciseBusError = (1u << 9) | (1u << 15);  // PRECISERR, BFARVALID
constexpr std::uint32_t kUndefInstr = 1u << 16, kNoCp = 1u << 19;

std::uint32_t read_word(Board &board, std::uint32_t address) {
    const CallResult r = board.call("read_word", {address});
    EXPECT_EQ(r.stop.kind, StopReason::Kind::Reached) << r.stop.message;
    return r.r0;
}

TEST(Cpu, RunsACortexM4ThatRejectsArmv8mInstructions) {
    auto board = test::core_board();
    EXPECT_EQ(board->reg(UC_ARM_REG_XPSR) & 0xFF00'01FFu, 0x0100'0000u)
        << "M-profile xPSR: Thumb only";
    const StopReason stop = board->call("tt_probe").stop;
    ASSERT_EQ(stop.kind, StopReason::Kind::Parked) << stop.message;
    EXPECT_EQ(stop.exception, "HardFault");
    EXPECT_NE(stop.message.find("undefined instruction"), std::string::npos) << stop.message;
    EXPECT_NE(stop.message.find("in tt_probe"), std::string::npos) << stop.message;
    EXPECT_EQ(read_word(*board, kCfsr), kUndefInstr);
}

struct FaultCase {
    const char *name;
    const char *entry;         // function to call
    const char *at;            // label of the instruction that raises it
    bool boot;                 // run the reset sequence (which opens the FPU) first
    std::uint32_t shcsr;       // fault enables set before the call
    const char *exception;     // the handler mode it parks in
    unsigned number;           // its exception number (IPSR)
    const char *words;         // expected in the report
    std::uint32_t cfsr, hfsr;  // fault status expected
};

class Faults : public ::testing::TestWithParam<FaultCase> {};

TEST_P(Faults, EnterTheHandlerAsTheHardwareDoesAndPark) {
    const FaultCase &c = GetParam();
    auto board = test::core_board({}, c.boot);
    if (c.shcsr) {
        ASSERT_EQ(board->call("set_shcsr", {c.shcsr}).stop.kind, StopReason::Kind::Reached);
    }
    const std::uint32_t sp_before = board->reg(UC_ARM_REG_SP) & ~7u;
    const StopReason stop = board->call(c.entry).stop;

    ASSERT_EQ(stop.kind, StopReason::Kind::Parked) << stop.message;
    EXPECT_EQ(stop.exception, c.exception);
    EXPECT_EQ(stop.function, "Default_Handler");
    EXPECT_EQ(stop.pc, board->symbol("Default_Handler"));
    const std::string mode = std::string(" in ") + c.exception + " handler mode: ";
    EXPECT_EQ(stop.message.rfind("parked in Default_Handler (0x", 0), 0u) << stop.message;
    EXPECT_NE(stop.message.find(mode), std::string::npos) << stop.message;
    EXPECT_NE(stop.message.find(c.words), std::string::npos) << stop.message;
    EXPECT_NE(stop.message.find(c.entry), std::string::npos) << stop.message;
    EXPECT_EQ(board->reg(UC_ARM_REG_IPSR) & 0x1FFu, c.number);
    EXPECT_EQ(board->reg(UC_ARM_REG_LR), 0xFFFF'FFF9u);

    // The 8-word frame below the caller's stack; its return address is the instruction that
    // faulted, or the one after SVC.
    const std::uint32_t sp = board->reg(UC_ARM_REG_SP);
    EXPECT_EQ(sp, sp_before - 32);
    const std::uint32_t at = board->symbol(c.at);
    EXPECT_EQ(board->read_u32(sp + 24), c.number == 11 ? at + 2 : at);
    EXPECT_NE(board->read_u32(sp + 28) & (1u << 24), 0u) << "the stacked xPSR keeps the Thumb bit";

    EXPECT_EQ(read_word(*board, kCfsr), c.cfsr);
    EXPECT_EQ(read_word(*board, kHfsr), c.hfsr);
    if (c.cfsr & kPreciseBusError) {
        EXPECT_EQ(read_word(*board, kBfar), 0x6000'0000u);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cpu, Faults,
    ::testing::Values(
        FaultCase{"Svc", "svc_probe", "svc_at", true, 0, "SVCall", 11, "SVC from svc_probe", 0, 0},
        FaultCase{
            "BusFaultEscalates", "bus_fault_probe", "bus_fault_at", true, 0, "HardFault", 3,
            "BusFault escalated, bus error on a 4-byte read at 0x60000000 from bus_fault_probe",
            kPreciseBusError, kForced},
        FaultCase{"BusFaultEnabled", "bus_fault_probe", "bus_fault_at", true, 1u << 17, "BusFault",
                  5, "BusFault: bus error on a 4-byte read at 0x60000000", kPreciseBusError, 0},
        FaultCase{"UndefinedEscalates", "udf_probe", "udf_at", true, 0, "HardFault", 3,
                  "UsageFault escalated, undefined instruction", kUndefInstr, kForced},
        FaultCase{"UndefinedEnabled", "udf_probe", "udf_at", true, 1u << 18, "UsageFault", 6,
                  "UsageFault: undefined instruction", kUndefInstr, 0},
        FaultCase{
            "FpuClosed", "fp_probe", "fp_at", false, 0, "HardFault", 3,
            "UsageFault escalated, floating-point instruction \"vadd.f32 s0, s0, s1\" while CPACR "
            "denies the FPU (NOCP)",
            kNoCp, kForced}),
    [](const auto &info) { return std::string(info.param.name); });

// A stack pointer in flash (or its alias at 0): the frame cannot be pushed, and flash, the
// vector table above all, stays as it was, so a reset boots as before.
TEST(Cpu, ExceptionWithTheStackInFlashStopsAndLeavesFlashAlone) {
    for (const std::uint32_t sp : {0x0800'0040u, 0x0000'0040u}) {
        SCOPED_TRACE(sp);
        auto board = test::core_board();
        const Cycle boot_cycles = board->cycles();
        const auto flash_before = board->read_memory(0x0800'0000, 0x100);
        board->set_reg(UC_ARM_REG_SP, sp);
        board->set_reg(UC_ARM_REG_PC, board->symbol("svc_probe"));
        const StopReason stop = board->run_for(1'000);
        ASSERT_EQ(stop.kind, StopReason::Kind::Fault) << stop.message;
        EXPECT_NE(stop.message.find(fmt::format("cannot push the SVCall exception frame: the stack "
                                                "pointer 0x{:08x} is outside RAM",
                                                sp)),
                  std::string::npos)
            << stop.message;
        EXPECT_EQ(board->read_memory(0x0800'0000, 0x100), flash_before);

        board->reset();
        ASSERT_EQ(board->run_until_symbol("idle", 10'000).kind, StopReason::Kind::Reached);
        EXPECT_EQ(board->cycles(), boot_cycles);
    }
}

TEST(Cpu, FloatingPointBeforeSystemInitFaultsInTheRealImage) {
    // main straight after reset, without the reset sequence: its first FP instruction faults.
    Board board;
    board.load_elf(corvale::test::test_image("runtime_probe"));
    board.set_reg(UC_ARM_REG_PC, board.symbol("main"));
    const StopReason stop = board.run_for(100'000);
    ASSERT_EQ(stop.kind, StopReason::Kind::Parked) << stop.message;
    EXPECT_EQ(stop.exception, "HardFault");
    EXPECT_EQ(stop.function, "Default_Handler");
    EXPECT_NE(stop.message.find("(NOCP) in main"), std::string::npos) << stop.message;
    EXPECT_EQ(board.read_u32(board.symbol("probe_main_entries")), 1u)
        << "code before the FP instruction ran";
}

TEST(Cpu, SvcInTheRealImageParksInSvcallMode) {
    Board board;
    board.load_elf(corvale::test::test_image("runtime_probe"));
    ASSERT_EQ(board.run_until_symbol("probe_done", 1'000'000).kind, StopReason::Kind::Reached);
    const StopReason stop = board.call("probe_svc").stop;
    ASSERT_EQ(stop.kind, StopReason::Kind::Parked) << stop.message;
    EXPECT_EQ(stop.exception, "SVCall");
    EXPECT_EQ(stop.function, "Default_Handler");
}

TEST(Cpu, BranchToSelfInThreadModeIsParked) {
    auto board = test::core_board({}, false);
    const StopReason stop = board->run_until_symbol("Default_Handler", 10'000);
    ASSERT_EQ(stop.kind, StopReason::Kind::Parked) << stop.message;
    EXPECT_EQ(stop.function, "idle");
    EXPECT_EQ(stop.exception, "");
    EXPECT_NE(stop.message.find("in idle (0x"), std::string::npos) << stop.message;
    EXPECT_NE(stop.message.find("in thread mode"), std::string::npos) << stop.message;
}

TEST(Cpu, XpsrWriteSetsTheFlagsAndTheGeBits) {
    // Unicorn's own xPSR write keeps the old GE bits; an exception return unstacks all of it.
    auto board = test::core_board();
    for (const std::uint32_t xpsr : {0x810F'0000u, 0x2105'0000u, 0x0100'0000u}) {
        board->set_reg(UC_ARM_REG_XPSR, xpsr);
        EXPECT_EQ(board->reg(UC_ARM_REG_XPSR) & 0xF10F'0000u, xpsr) << fmt::format("{:08x}", xpsr);
    }
}

}  // namespace
}  // namespace corvale::sim
