// The Cortex-M4 exception model on real code (tests/images/exception_probe.S): priorities,
// nesting, tail-chaining, masks, pending from ICSR, STIR and ISPR, the stacks and the FP frame,
// escalation, and a system reset.
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <unicorn/unicorn.h>

#include "probe_board.h"

namespace corvale::sim::test {
namespace {

using Marks = std::vector<std::uint32_t>;

// Each handler marks its entry, and a mark from 1000 up is left on the way out, so 1001 before
// 1000 shows the middle handler finishing before the outer one. The 1 comes last because the
// thread runs on only when all of them have returned.
TEST(Exceptions, ThreePrioritiesNestInOrder) {
    auto board = probe_board();
    const CallResult r = board->call("nest_probe");
    ASSERT_EQ(r.stop.kind, StopReason::Kind::Reached) << r.stop.message;
    // Each handler is preempted right after pending the more urgent one; each returns in turn.
    EXPECT_EQ(marks(*board), (Marks{100, 101, 102, 1001, 1000, 1}));
    // The low nine bits of IPSR hold the number of the active exception. Zero means the core is
    // back in thread mode, with no handler left active.
    EXPECT_EQ(board->reg(UC_ARM_REG_IPSR) & 0x1FFu, 0u);
}

TEST(Exceptions, TailChainingSkipsTheReturnAndEntry) {
    // SysTick counts down once a cycle: IRQ3 notes it at its end, IRQ4 at its start.
    Cycle gap[2] = {};
    // Each pass takes a fresh board, so the marks and the SysTick readings of the unchained run
    // cannot leak into the chained one.
    for (int chained = 0; chained < 2; ++chained) {
        auto board = probe_board();
        const CallResult r = board->call("tail_probe", {std::uint32_t(chained)});
        ASSERT_EQ(r.stop.kind, StopReason::Kind::Reached) << r.stop.message;
        EXPECT_EQ(marks(*board), (Marks{103, 104, 1})) << "chained " << chained;
        // SysTick counts down, so the earlier reading is the larger one and is the one subtracted
        // from. The other order would wrap around as an unsigned value.
        gap[chained] = board->read_u32(board->symbol("irq3_end")) -
                       board->read_u32(board->symbol("irq4_start"));
    }
    // From IRQ3's read to IRQ4's: IRQ3's last four instructions (the read, ldr, str, bx lr:
    // 2 + 2 + 2 + 3), then IRQ4's first load (2). Chained, 6 cycles lie between where a return and
    // an entry take 10 + 12, with the thread's pend in between.
    EXPECT_EQ(gap[1], 2u + 2u + 2u + 3u + 6u + 2u);
    // With gap[1] at 17 the bound is 17 + 10 + 12 - 6 = 33. The unchained gap must be strictly
    // above it, because the thread's own instructions also run between the return and the next
    // entry.
    EXPECT_GT(gap[0], gap[1] + 10u + 12u - 6u);
}

// The mode is handed to mask_probe as its argument and picks the mask it sets. The expected flag
// is compared with the probe's r0, and the name becomes the test's suffix, so it must be letters
// and digits.
struct MaskCase {
    const char *name;
    std::uint32_t mode;
    bool taken_under_mask;
};

class Masks : public testing::TestWithParam<MaskCase> {};

TEST_P(Masks, HoldBackAnInterruptUntilCleared) {
    auto board = probe_board();
    const CallResult r = board->call("mask_probe", {GetParam().mode});
    ASSERT_EQ(r.stop.kind, StopReason::Kind::Reached) << r.stop.message;
    EXPECT_EQ(r.r0, GetParam().taken_under_mask ? 1u : 0u);
    // The same marks are expected in every case: a mask delays the interrupt but must not lose it,
    // so 105 still comes once and before 1 even where r0 is 0.
    EXPECT_EQ(marks(*board), (Marks{105, 1})) << "taken, and before the thread's mark";
}

// BASEPRI blocks priorities whose number is equal to or higher than its own, so a mask at the
// interrupt's priority holds it back and a less urgent one lets it in. A write through BASEPRI_MAX
// takes effect only if it tightens the mask, so the interrupt stays blocked in that case.
INSTANTIATE_TEST_SUITE_P(Exceptions, Masks,
                         testing::Values(MaskCase{"None", 0, true}, MaskCase{"Primask", 1, false},
                                         MaskCase{"BasepriAtItsPriority", 2, false},
                                         MaskCase{"BasepriBelowIt", 3, true},
                                         MaskCase{"BasepriMaxDoesNotLowerTheMask", 4, false},
                                         MaskCase{"Faultmask", 5, false}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(Exceptions, NmiAndPendSvFromIcsrTakeNmiFirst) {
    auto board = probe_board();
    const CallResult r = board->call("icsr_probe");
    ASSERT_EQ(r.stop.kind, StopReason::Kind::Reached) << r.stop.message;
    // The marks 2 and 14 are the exception numbers of NMI and PendSV. NMI's fixed priority is
    // above every configurable one, so it goes first when both are pending.
    EXPECT_EQ(marks(*board), (Marks{2, 14, 1}));
    EXPECT_EQ(board->read_u32(0xE000'ED04) & ((1u << 31) | (1u << 28)), 0u)
        << "both pending bits cleared when taken";
}

TEST(Exceptions, IsprPendsADisabledInterruptUntilItIsEnabled) {
    auto board = probe_board();
    const CallResult r = board->call("ispr_probe");
    ASSERT_EQ(r.stop.kind, StopReason::Kind::Reached) << r.stop.message;
    // Each of these registers covers 32 lines: 85 = 2 * 32 + 21, hence register 2, bit 21. The
    // same bit is expected in IABR2 below.
    EXPECT_EQ(r.r0, 1u << 21) << "ISPR2 shows line 85 pending";
    EXPECT_EQ(marks(*board), (Marks{1, 185, 2}));
    const std::uint32_t icsr = board->read_u32(board->symbol("handler_state"));
    EXPECT_EQ(icsr & 0x1FFu, 16u + 85u) << "VECTACTIVE";
    EXPECT_NE(icsr & (1u << 11), 0u) << "RETTOBASE: the only active exception";
    EXPECT_EQ(board->read_u32(board->symbol("handler_state") + 4), 1u << 21) << "IABR2";
    EXPECT_EQ(board->read_u32(0xE000'E208), 0u) << "not pending once taken";
}

class FpFrame : public testing::TestWithParam<bool> {};

TEST_P(FpFrame, KeepsTheThreadsFpRegistersAcrossAHandlerThatUsesTheFpu) {
    const bool eager = GetParam();
    auto board = probe_board();
    const CallResult r = board->call("fp_probe", {eager ? 1u : 0u});
    ASSERT_EQ(r.stop.kind, StopReason::Kind::Reached) << r.stop.message;
    const std::uint32_t after = board->symbol("fp_after");
    // Every register gets its own bit pattern, S0 0x3F800000 up to S15 0x3F80000F, so a swapped or
    // shifted restore shows as well as a lost one. S0 to S15 are the ones the hardware frame
    // saves.
    for (std::uint32_t i = 0; i < 16; ++i)
        EXPECT_EQ(board->read_u32(after + 4 * i), 0x3F80'0000u + i) << "S" << i;
    EXPECT_EQ(board->read_u32(after + 64), 0x0100'0000u) << "FPSCR";
    EXPECT_NE(board->read_u32(after + 68) & 4u, 0u) << "CONTROL.FPCA set again";

    // The handler's record is five words: EXC_RETURN, then CONTROL and the lazy-stacking state on
    // entry, then the same two in reverse order after its own FP use.
    const std::uint32_t state = board->symbol("handler_state");
    EXPECT_EQ(board->read_u32(state), 0xFFFF'FFE9u) << "EXC_RETURN: thread, main stack, FP frame";
    EXPECT_EQ(board->read_u32(state + 4) & 4u, 0u) << "FPCA clear on entry";
    const std::uint32_t lspact = 1u;
    EXPECT_EQ(board->read_u32(state + 8) & lspact, eager ? 0u : lspact)
        << "lazy stacking reserves the FP area until the first FP instruction";
    // Clear in both modes by now: eager stacking never set it, and in lazy mode the handler's
    // first FP instruction has written the reserved area and cleared it.
    EXPECT_EQ(board->read_u32(state + 12) & lspact, 0u);
    EXPECT_NE(board->read_u32(state + 16) & 4u, 0u) << "the handler's FP use sets FPCA";
}

INSTANTIATE_TEST_SUITE_P(Exceptions, FpFrame, testing::Bool(),
                         [](const auto &info) { return info.param ? "Eager" : "Lazy"; });

TEST(Exceptions, ThreadOnTheProcessStackStacksThere) {
    auto board = probe_board();
    // Read before the call, while SP is still the main stack, to bound where the handler's SP may
    // lie.
    const std::uint32_t msp = board->reg(UC_ARM_REG_SP);
    const CallResult r = board->call("psp_probe");
    ASSERT_EQ(r.stop.kind, StopReason::Kind::Reached) << r.stop.message;
    const std::uint32_t psp_top = board->symbol("psp_top");
    const std::uint32_t state = board->symbol("handler_state");
    EXPECT_EQ(board->read_u32(state), 0xFFFF'FFFDu) << "EXC_RETURN: thread, process stack";
    EXPECT_EQ(board->read_u32(state + 8), psp_top - 32) << "the 8-word frame on the PSP";
    EXPECT_LT(board->read_u32(state + 4), msp) << "the handler on the main stack";
    // Together with the check above, the handler's SP must lie less than 64 bytes below the
    // starting main stack pointer. The thread's 32-byte frame is not there, as it went to the
    // process stack.
    EXPECT_GT(board->read_u32(state + 4), msp - 64) << "the handler on the main stack";
    EXPECT_EQ(r.r0, psp_top) << "the thread's SP after the return: the PSP, unstacked";
}

TEST(Exceptions, SystemResetKeepsRamAndRestartsAtTheResetVector) {
    auto board = probe_board();
    // The probe resets the chip and so never returns to its caller. The run ends parked in idle
    // instead, with the cycle budget as a limit.
    const CallResult r = board->call("reset_probe", {}, {}, 100'000);
    EXPECT_EQ(r.stop.kind, StopReason::Kind::Parked) << r.stop.message;
    EXPECT_EQ(r.stop.function, "idle");
    EXPECT_EQ(board->read_u32(board->symbol("survivor")), 0xC0FFEEu);
    // The first count is from the start-up inside probe_board, the second from the reset under
    // test. The counter can reach 2 only because RAM is kept.
    EXPECT_EQ(board->read_u32(board->symbol("resets")), 2u) << "Reset_Handler ran again";
    EXPECT_EQ(board->read_u32(0xE000'E010) & 1u, 0u) << "SysTick reset";
    EXPECT_EQ(board->reg(UC_ARM_REG_SP), board->read_u32(0) - 0u) << "SP from the vectors";
}

struct EscalationCase {
    const char *name;
    const char *probe;
    const char *words;
};

class Escalation : public testing::TestWithParam<EscalationCase> {};

// A fault that the current priority does not let in becomes a HardFault, and HFSR.FORCED tells it
// from one raised directly. Only the last mark is compared, 3 being HardFault's exception number,
// so earlier marks do not matter.
TEST_P(Escalation, ToHardFaultWhenTheFaultCannotBeTaken) {
    auto board = probe_board();
    const CallResult r = board->call(GetParam().probe, {}, {}, 100'000);
    EXPECT_EQ(r.stop.kind, StopReason::Kind::Parked) << r.stop.message;
    EXPECT_EQ(r.stop.exception, "HardFault");
    EXPECT_NE(r.stop.message.find(GetParam().words), std::string::npos) << r.stop.message;
    EXPECT_NE(board->read_u32(0xE000'ED2C) & (1u << 30), 0u) << "HFSR.FORCED";
    EXPECT_EQ(marks(*board).back(), 3u);
}

INSTANTIATE_TEST_SUITE_P(
    Exceptions, Escalation,
    testing::Values(EscalationCase{"SvcUnderPrimask", "svc_masked_probe", "SVC from"},
                    EscalationCase{"UsageFaultBelowTheRunningHandler", "udf_in_handler_probe",
                                   "UsageFault escalated, undefined instruction"}),
    [](const auto &info) { return std::string(info.param.name); });

// FAULTMASK raises the running priority to HardFault's own -1, so even the escalated fault cannot
// preempt. That is why the stop is a Fault with no marks, where the escalation cases above end
// Parked.
TEST(Exceptions, AFaultNoHandlerCanTakeLocksTheProcessorUp) {
    auto board = probe_board();
    const CallResult r = board->call("lockup_probe", {}, {}, 100'000);
    EXPECT_EQ(r.stop.kind, StopReason::Kind::Fault) << r.stop.message;
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test and the message may go on after it.
    EXPECT_EQ(r.stop.message.rfind("lockup: a fault with FAULTMASK set (UsageFault escalated, "
                                   "undefined instruction",
                                   0),
              0u)
        << r.stop.message;
    EXPECT_EQ(r.stop.pc, board->symbol("lockup_probe") + 2);
    EXPECT_TRUE(marks(*board).empty()) << "no handler ran";
}

}  // namespace
}  // namespace corvale::sim::test
