// A loop that has become hot meets, in its last pass, an instruction the board cannot finish
// itself (a bus error, a write to flash, an unaligned multiple transfer, a branch to ARM state,
// a register no model implements), or runs out of budget, or meets the run's condition: the
// board must stop or fault exactly where and as Unicorn alone does.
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
constexpr std::uint32_t kCcr = 0xE000'ED14;
constexpr unsigned kPasses = 64;  // twice the visits that make a block hot
constexpr Cycle kBudget = 1'000'000;
// Operands standing for the address after the instruction under test, with and without the
// Thumb bit.
constexpr std::uint32_t kNextThumb = 0xFFFF'0001, kNextArm = 0xFFFF'0000;

// AsUnicorn: the board leaves the instruction to Unicorn, which does not trap it (a Cortex-M4
// takes a UsageFault); hot or not, the run must go on alike.
enum class End { Fault, NotModelled, Budget, Condition, AsUnicorn };

struct Case {
    const char *name;
    void (*op)(ThumbAsm &);   // the instruction under test; r1 is this pass's operand
    std::uint32_t good, bad;  // r1 in the passes before the last, and in the last
    std::uint32_t ccr_bits;   // set in SCB CCR before the run
    End end;
};

const Case kCases[] = {
    {"LoadFromUnmapped", [](ThumbAsm &a) { a.ldst_imm16(true, 4, 0, 1, 0); }, kData, 0x5004'0000, 0,
     End::Fault},
    {"StoreToFlash", [](ThumbAsm &a) { a.ldst_imm16(false, 4, 0, 1, 0); }, kData, 0x0800'0100, 0,
     End::Fault},
    {"HalfwordStoreToUnmapped", [](ThumbAsm &a) { a.ldst_imm12(false, 1, false, 0, 1, 2); }, kData,
     0x6000'0000, 0, End::Fault},
    {"LdrdUnaligned", [](ThumbAsm &a) { a.ldrd_strd(true, 2, 3, 1, 0, true, true, false); }, kData,
     kData + 2, 0, End::AsUnicorn},
    {"LdmUnaligned", [](ThumbAsm &a) { a.ldm_stm32(true, false, false, 1, 0b1100); }, kData,
     kData + 1, 0, End::AsUnicorn},
    {"StmToUnmapped", [](ThumbAsm &a) { a.ldm_stm32(false, false, false, 1, 0b1100); }, kData,
     0x5004'0000, 0, End::Fault},
    {"BxToArmState", [](ThumbAsm &a) { a.bx(1, false); }, kNextThumb, kNextArm, 0, End::Fault},
    {"PopPcToArmState",
     [](ThumbAsm &a) {
         a.push16(1u << 1, false);
         a.pop16(0, true);
     },
     kNextThumb, kNextArm, 0, End::Fault},
    {"DivideByZeroWithTrap", [](ThumbAsm &a) { a.div(false, 0, 2, 1); }, 3, 0, 1u << 4,
     End::AsUnicorn},
    {"UnalignedLoadWithTrap", [](ThumbAsm &a) { a.ldst_imm16(true, 4, 0, 1, 0); }, kData, kData + 1,
     1u << 3, End::AsUnicorn},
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
    std::uint32_t next = 0;
};

Program assemble(const Case &c) {
    ThumbAsm a(kOrigin);
    const ThumbAsm::Label loop = a.label(), park = a.label();
    a.bind(loop);
    a.ldst_reg32(true, 2, false, 1, 7, 6, 2);
    a.imm8(0, 2, 5);
    c.op(a);
    Program p;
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

Outcome run(const Case &c, bool hot, Cycle budget) {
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
    return outcome_of(board, stop);
}

void PrintTo(const Case &c, std::ostream *out) {
    *out << c.name;
}

class HotStop : public ::testing::TestWithParam<Case> {};

TEST_P(HotStop, IsReportedAsUnicornReportsIt) {
    const Case &c = GetParam();
    Cycle budget = kBudget;
    if (c.end == End::Budget) budget = run(c, false, kBudget).cycles * 3 / 4;
    const Outcome off = run(c, false, budget), on = run(c, true, budget);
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
        case End::AsUnicorn:
            EXPECT_EQ(off.stop.kind, Kind::Parked) << off.stop.message;
            break;
    }
    EXPECT_GE(on.hot_blocks, 20u) << "the loop did not run hot";
    EXPECT_EQ(differences(off, on), "") << "(stop without hot code: " << off.stop.message << ")";
}

INSTANTIATE_TEST_SUITE_P(HotCode, HotStop, ::testing::ValuesIn(kCases),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
}  // namespace corvale::sim::test
