// Bits 1:0 of the stack pointers are always zero (ARMv7-M B1.4.1): MSR MSP and MSR PSP write
// R[n]<31:2>:'00' (unprivileged thread mode's write is ignored), any other write to SP drops them
// too, and an MRS right after reads the aligned value; inside an IT block the write follows the
// condition. On both engines.
#include <gtest/gtest.h>
#include <unicorn/unicorn.h>

#include <ostream>

#include "outcome.h"
#include "thumb_asm.h"

namespace corvale::sim::test {
namespace {

constexpr std::uint32_t kOrigin = 0x0801'0000;
constexpr std::uint32_t kValue = 0x2000'801F, kBefore = 0x2000'6000;

struct Case {
    const char *name;
    std::uint16_t h1, h2;  // the write: a 32-bit one, or a 16-bit one in h1 (h2 0)
    unsigned sysm;         // the stack pointer it writes, for MRS: 8 MSP (SP here), 9 PSP
    unsigned it;           // 0: no IT block; 1: IT EQ taken; 2: IT EQ skipped
    bool unprivileged;
    std::uint32_t expected;
};

// msr msp, r0 (F380 8808); msr psp, r0 (F380 8809); mov sp, r0 (4685); add sp, r2 (4495);
// add.w sp, sp, #1 (F10D 0D01); r0 = kValue, r2 = 0x1F, SP and PSP kBefore.
const Case kCases[] = {
    {"MsrMsp", 0xF380, 0x8808, 8, 0, false, 0x2000'801C},
    {"MsrPsp", 0xF380, 0x8809, 9, 0, false, 0x2000'801C},
    {"MsrPspInItTaken", 0xF380, 0x8809, 9, 1, false, 0x2000'801C},
    {"MsrPspInItSkipped", 0xF380, 0x8809, 9, 2, false, kBefore},
    {"MsrMspUnprivileged", 0xF380, 0x8808, 8, 0, true, kBefore},
    {"MovSp", 0x4685, 0, 8, 0, false, 0x2000'801C},
    {"MovSpInItTaken", 0x4685, 0, 8, 1, false, 0x2000'801C},
    {"AddSpRegister", 0x4495, 0, 8, 0, false, kBefore + 0x1C},
    {"AddSpImmediate", 0xF10D, 0x0D01, 8, 0, false, kBefore},
};

void PrintTo(const Case &c, std::ostream *out) {
    *out << c.name;
}

class StackPointer : public ::testing::TestWithParam<Case> {};

TEST_P(StackPointer, ClearsBitsOneAndZero) {
    const Case &c = GetParam();
    for (bool hot : {false, true}) {
        SCOPED_TRACE(hot ? "hot" : "Unicorn alone");
        // movs r1, #1; [cmp r3, #0; it eq]; <write>; mrs r1, <sp>; movs r3, #1; park: b park
        ThumbAsm a(kOrigin);
        const ThumbAsm::Label park = a.label();
        a.imm8(0, 1, 1);
        if (c.it) {
            a.imm8(1, 3, 0);
            a.it(EQ, 1, 0);
        }
        if (c.h2)
            a.t32(c.h1, c.h2);
        else
            a.t16(c.h1);
        a.t32(0xF3EF, static_cast<std::uint16_t>(0x8100 | c.sysm));
        a.imm8(0, 3, 1);
        a.bind(park);
        a.b16(park);
        const auto owner = idle_core_board(hot);
        Board &board = *owner;
        board.write_memory(kOrigin, a.finish());
        const int id = c.sysm == 8 ? UC_ARM_REG_MSP : UC_ARM_REG_PSP;
        board.set_reg(id, kBefore);
        board.set_reg(UC_ARM_REG_R0, kValue);
        board.set_reg(UC_ARM_REG_R2, 0x1F);
        board.set_reg(UC_ARM_REG_R3, c.it == 2 ? 1 : 0);
        if (c.unprivileged) board.set_reg(UC_ARM_REG_CONTROL, 1);  // nPRIV
        board.set_reg(UC_ARM_REG_PC, kOrigin);
        const StopReason stop = board.run_for(1'000);
        EXPECT_EQ(stop.kind, StopReason::Kind::Parked) << stop.message;
        // Unprivileged code reads MSP and PSP as 0; SP is the main stack pointer.
        const int read = c.unprivileged ? UC_ARM_REG_SP : id;
        EXPECT_EQ(board.reg(read), c.expected) << std::hex << board.reg(read);
        EXPECT_EQ(board.reg(UC_ARM_REG_R1), c.unprivileged ? 0u : c.expected);
        EXPECT_EQ(board.reg(UC_ARM_REG_R3), 1u);
    }
}

INSTANTIATE_TEST_SUITE_P(Board, StackPointer, ::testing::ValuesIn(kCases),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
}  // namespace corvale::sim::test
