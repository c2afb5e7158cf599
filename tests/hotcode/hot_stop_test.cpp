// A loop that has become hot meets, in its last pass, an instruction the board cannot finish
// itself (a bus error, a write to flash, a register no model implements, an instruction that
// takes a UsageFault), or runs out of budget, or meets the run's condition: the board must stop
// or fault exactly where and as Unicorn alone does, and a UsageFault is the architecture's: its
// CFSR bit, the faulting instruction (or the ARM-state target) as the stacked PC, the stacked
// EPSR.T clear only for INVSTATE, escalated to HardFault unless SHCSR enables UsageFault.
#include <gtest/gtest.h>
#include <unicorn/unicorn.h>

#include <ostream>
#include <string>

#include "outcome.h"
#include "thumb_asm.h"

namespace corvale::sim::test {
namespace {

constexpr std::uint32_t kOrigin = 0x0801'0000;
constexpr std::uint32_t kTable = 0x2000'8000;  // the operand of each pass, by passes left
constexpr std::uint32_t kData = 0x2000'9000;   // RAM the instruction under test may use
constexpr std::uint32_t kCcr = 0xE000'ED14, kShcsr = 0xE000'ED24, kCfsr = 0xE000'ED28;
constexpr std::uint32_t kUnalignTrp = 1u << 3, kDiv0Trp = 1u << 4;  // CCR
constexpr std::uint32_t kUsgFaultEna = 1u << 18;                    // SHCSR
constexpr std::uint32_t kInvState = 1u << 17, kUnaligned = 1u << 24, kDivByZero = 1u << 25;
constexpr unsigned kPasses = 64;  // twice the visits that make a block hot
constexpr Cycle kBudget = 1'000'000;
// Operands standing for the address after the instruction under test, with and without the
// Thumb bit.
constexpr std::uint32_t kNextThumb = 0xFFFF'0001, kNextArm = 0xFFFF'0000;

// Runs: no fault, the loop runs to its end. UsageFault: the fault `cfsr` names, escalated to
// HardFault or (with `usage_fault_enabled`) taken as a UsageFault.
enum class End { Fault, NotModelled, Budget, Condition, Runs, UsageFault };

struct Case {
    const char *name;
    void (*op)(ThumbAsm &);   // the instruction under test; r1 is this pass's operand
    std::uint32_t good, bad;  // r1 in the passes before the last, and in the last
    std::uint32_t ccr_bits;   // set in SCB CCR before the run
    End end;
    std::uint32_t cfsr = 0;  // UsageFault: the CFSR bit it sets
    bool usage_fault_enabled = false;
};

// Encodings thumb_asm.h does not have (ARMv7-M A7.7): LDREX Rt, [Rn]: 111010000101 Rn | Rt 1111
// imm8; LDRT Rt, [Rn]: 111110000101 Rn | Rt 1110 imm8; VLDR Sd, [Rn]: 11101101 1 D 01 Rn | Vd
// 1010 imm8; VSTMIA Rn, {s0, s1}: 11101100 1 D 00 Rn | Vd 1010 imm8.
void ldrex(ThumbAsm &a) {
    a.t32(0xE851, 0x2F00);  // ldrex r2, [r1]
}
void ldrt(ThumbAsm &a) {
    a.t32(0xF851, 0x2E00);  // ldrt r2, [r1]
}
void vldr(ThumbAsm &a) {
    a.t32(0xED91, 0x0A00);  // vldr s0, [r1]
}
void vstm(ThumbAsm &a) {
    a.t32(0xEC81, 0x0A02);  // vstmia r1, {s0, s1}
}

const Case kCases[] = {
    {"LoadFromUnmapped", [](ThumbAsm &a) { a.ldst_imm16(true, 4, 0, 1, 0); }, kData, 0x5004'0000, 0,
     End::Fault},
    // Without PG the flash interface refuses it (PGSERR) and the run goes on.
    {"StoreToFlash", [](ThumbAsm &a) { a.ldst_imm16(false, 4, 0, 1, 0); }, kData, 0x0800'0100, 0,
     End::Runs},
    {"HalfwordStoreToUnmapped", [](ThumbAsm &a) { a.ldst_imm12(false, 1, false, 0, 1, 2); }, kData,
     0x6000'0000, 0, End::Fault},
    {"LdrdUnaligned", [](ThumbAsm &a) { a.ldrd_strd(true, 2, 3, 1, 0, true, true, false); }, kData,
     kData + 2, 0, End::UsageFault, kUnaligned},
    {"StrdUnalignedToUsageFault",
     [](ThumbAsm &a) { a.ldrd_strd(false, 2, 3, 1, 0, true, true, false); }, kData, kData + 1, 0,
     End::UsageFault, kUnaligned, true},
    {"LdmUnaligned", [](ThumbAsm &a) { a.ldm_stm32(true, false, false, 1, 0b1100); }, kData,
     kData + 1, 0, End::UsageFault, kUnaligned},
    {"StmUnaligned", [](ThumbAsm &a) { a.ldm_stm16(false, 1, 0b1100); }, kData, kData + 2, 0,
     End::UsageFault, kUnaligned},
    {"LdrexUnaligned", ldrex, kData, kData + 2, 0, End::UsageFault, kUnaligned},
    {"VldrUnaligned", vldr, kData, kData + 2, 0, End::UsageFault, kUnaligned},
    {"VstmUnaligned", vstm, kData, kData + 1, 0, End::UsageFault, kUnaligned},
    {"UnalignedLoadWithoutTrap", [](ThumbAsm &a) { a.ldst_imm16(true, 4, 0, 1, 0); }, kData,
     kData + 1, 0, End::Runs},
    {"UnalignedLoadWithTrap", [](ThumbAsm &a) { a.ldst_imm16(true, 4, 0, 1, 0); }, kData, kData + 1,
     kUnalignTrp, End::UsageFault, kUnaligned},
    {"UnalignedHalfwordStoreWithTrap", [](ThumbAsm &a) { a.ldst_imm12(false, 1, false, 0, 1, 0); },
     kData, kData + 3, kUnalignTrp, End::UsageFault, kUnaligned, true},
    {"UnalignedLdrtWithTrap", ldrt, kData, kData + 2, kUnalignTrp, End::UsageFault, kUnaligned},
    {"AlignedHalfwordWithTrap", [](ThumbAsm &a) { a.ldst_imm12(true, 1, false, 0, 1, 0); }, kData,
     kData + 2, kUnalignTrp, End::Runs},
    {"ByteWithTrap", [](ThumbAsm &a) { a.ldst_imm12(true, 0, false, 0, 1, 0); }, kData, kData + 3,
     kUnalignTrp, End::Runs},
    {"StmToUnmapped", [](ThumbAsm &a) { a.ldm_stm32(false, false, false, 1, 0b1100); }, kData,
     0x5004'0000, 0, End::Fault},
    {"BxToArmState", [](ThumbAsm &a) { a.bx(1, false); }, kNextThumb, kNextArm, 0, End::UsageFault,
     kInvState},
    {"BlxToArmStateToUsageFault", [](ThumbAsm &a) { a.bx(1, true); }, kNextThumb, kNextArm, 0,
     End::UsageFault, kInvState, true},
    {"PopPcToArmState",
     [](ThumbAsm &a) {
         a.push16(1u << 1, false);
         a.pop16(0, true);
     },
     kNextThumb, kNextArm, 0, End::UsageFault, kInvState},
    {"DivideByZeroWithTrap", [](ThumbAsm &a) { a.div(false, 0, 2, 1); }, 3, 0, kDiv0Trp,
     End::UsageFault, kDivByZero},
    {"SignedDivideByZeroWithTrap", [](ThumbAsm &a) { a.div(true, 0, 2, 1); }, 3, 0, kDiv0Trp,
     End::UsageFault, kDivByZero, true},
    {"DivideByZeroWithoutTrap", [](ThumbAsm &a) { a.div(false, 0, 2, 1); }, 3, 0, 0, End::Runs},
    {"RegisterNoModelImplements", [](ThumbAsm &a) { a.ldst_imm16(true, 4, 0, 1, 0); }, kData,
     0xE000'ED90, 0, End::NotModelled},
    {"BudgetRunsOut", [](ThumbAsm &a) { a.addsub3(false, false, 0, 0, 1); }, 1, 1, 0, End::Budget},
    {"ConditionMet", [](ThumbAsm &a) { a.ldst_imm16(false, 4, 6, 1, 0); }, kData, kData, 0,
     End::Condition},
};

// loop: ldr.w r1, [r7, r6, lsl #2]; movs r2, #5; <op>; next: adds r0, #1; sub.w r6, r6, #1;
//       cbz r6, park; b.w loop; park: b park
struct Program {
    std::vector<std::uint8_t> code;
    std::uint32_t op = 0, next = 0;  // the instruction under test, the one after it
};

Program assemble(const Case &c) {
    ThumbAsm a(kOrigin);
    const ThumbAsm::Label loop = a.label(), park = a.label();
    a.bind(loop);
    a.ldst_reg32(true, 2, false, 1, 7, 6, 2);
    a.imm8(0, 2, 5);
    Program p;
    p.op = a.here();
    c.op(a);
    p.next = a.here();
    a.imm8(2, 0, 1);
    a.dp_imm(SUB, false, 6, 6, 1);
    a.cbz(false, 6, park);
    a.b32(loop);
    a.bind(park);
    a.b16(park);
    p.code = a.finish();
    return p;
}

struct Trial {
    Outcome outcome;
    std::uint32_t cfsr = 0, stacked_pc = 0, stacked_xpsr = 0;
    Program program;
};

Trial run(const Case &c, bool hot, Cycle budget) {
    const auto owner = idle_core_board(hot);
    Board &board = *owner;
    const Program p = assemble(c);
    board.write_memory(kOrigin, p.code);
    auto operand = [&](std::uint32_t v) {
        return v == kNextThumb ? p.next | 1u : v == kNextArm ? p.next : v;
    };
    for (unsigned left = 1; left <= kPasses; ++left)
        board.write_u32(kTable + 4 * left, operand(left == 1 ? c.bad : c.good));
    board.write_u32(kCcr, board.read_u32(kCcr) | c.ccr_bits);
    if (c.usage_fault_enabled) board.write_u32(kShcsr, board.read_u32(kShcsr) | kUsgFaultEna);
    board.set_reg(UC_ARM_REG_R0, 0);
    board.set_reg(UC_ARM_REG_R6, kPasses);
    board.set_reg(UC_ARM_REG_R7, kTable);
    board.set_reg(UC_ARM_REG_PC, kOrigin);
    board.clear_access_log();
    StopReason stop;
    if (c.end == End::Condition)  // the store of pass 45 of 64
        stop = board.run_until([&] { return board.read_u32(kData) == 20; }, budget);
    else
        stop = board.run_for(budget);
    Trial r{outcome_of(board, stop), board.read_u32(kCfsr), 0, 0, p};
    if (c.end == End::UsageFault) {
        r.stacked_pc = board.read_u32(board.reg(UC_ARM_REG_SP) + 24);
        r.stacked_xpsr = board.read_u32(board.reg(UC_ARM_REG_SP) + 28);
    }
    return r;
}

void PrintTo(const Case &c, std::ostream *out) {
    *out << c.name;
}

class HotStop : public ::testing::TestWithParam<Case> {};

TEST_P(HotStop, IsReportedAsUnicornReportsIt) {
    const Case &c = GetParam();
    Cycle budget = kBudget;
    if (c.end == End::Budget) budget = run(c, false, kBudget).outcome.cycles * 3 / 4;
    const Trial unicorn = run(c, false, budget), hot = run(c, true, budget);
    const Outcome &off = unicorn.outcome, &on = hot.outcome;
    using Kind = StopReason::Kind;
    switch (c.end) {
        case End::Fault:
            EXPECT_EQ(off.stop.kind, Kind::Parked) << off.stop.message;
            EXPECT_EQ(off.stop.exception, "HardFault") << off.stop.message;
            EXPECT_EQ(off.regs[6], 1u) << "not in the last pass";
            break;
        case End::NotModelled:
            EXPECT_EQ(off.stop.kind, Kind::NotModelled) << off.stop.message;
            EXPECT_EQ(off.diagnostics.size(), 1u);
            break;
        case End::Budget:
            EXPECT_EQ(off.stop.kind, Kind::Budget) << off.stop.message;
            break;
        case End::Condition:
            EXPECT_EQ(off.stop.kind, Kind::Reached) << off.stop.message;
            break;
        case End::Runs:
            EXPECT_EQ(off.stop.kind, Kind::Parked) << off.stop.message;
            EXPECT_EQ(off.stop.exception, "") << off.stop.message;
            EXPECT_EQ(off.regs[6], 0u) << "the loop did not run to its end";
            break;
        case End::UsageFault:
            EXPECT_EQ(off.stop.kind, Kind::Parked) << off.stop.message;
            EXPECT_EQ(off.stop.exception, c.usage_fault_enabled ? "UsageFault" : "HardFault")
                << off.stop.message;
            EXPECT_EQ(off.regs[6], 1u) << "not in the last pass";
            EXPECT_EQ(unicorn.cfsr, c.cfsr) << std::hex << unicorn.cfsr;
            EXPECT_EQ(unicorn.stacked_pc,
                      c.cfsr == kInvState ? unicorn.program.next : unicorn.program.op)
                << std::hex << unicorn.stacked_pc;
            // EPSR.T as it was: clear only where that is the fault.
            EXPECT_EQ(unicorn.stacked_xpsr >> 24 & 1, c.cfsr == kInvState ? 0u : 1u)
                << std::hex << unicorn.stacked_xpsr;
            EXPECT_EQ(hot.cfsr, unicorn.cfsr);
            EXPECT_EQ(hot.stacked_pc, unicorn.stacked_pc);
            EXPECT_EQ(hot.stacked_xpsr, unicorn.stacked_xpsr);
            break;
    }
    // Under CCR.UNALIGN_TRP the board leaves all code to Unicorn (its alignment checks).
    if (c.ccr_bits & kUnalignTrp) {
        EXPECT_EQ(on.hot_blocks, 0u);
    } else {
        EXPECT_GE(on.hot_blocks, 20u) << "the loop did not run hot";
    }
    EXPECT_EQ(differences(off, on), "") << "(stop without hot code: " << off.stop.message << ")";
}

INSTANTIATE_TEST_SUITE_P(HotCode, HotStop, ::testing::ValuesIn(kCases),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
}  // namespace corvale::sim::test
