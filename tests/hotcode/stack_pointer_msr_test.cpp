// MSR MSP and MSR PSP write the stack pointers with bits 1:0 zero (ARMv7-M B1.4.1, the MSR
// pseudocode's R[n]<31:2>:'00'), an MRS right after reads the aligned value; unprivileged thread
// mode's write is ignored; inside an IT block the write follows the condition. On both engines.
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
    unsigned sysm;  // 8 MSP, 9 PSP
    unsigned it;    // 0: no IT block; 1: IT EQ taken; 2: IT EQ skipped
    bool unprivileged;
    std::uint32_t expected;
};

const Case kCases[] = {
    {"Msp", 8, 0, false, 0x2000'801C},          {"Psp", 9, 0, false, 0x2000'801C},
    {"PspInItTaken", 9, 1, false, 0x2000'801C}, {"PspInItSkipped", 9, 2, false, kBefore},
    {"MspUnprivileged", 8, 0, true, kBefore},
};

void PrintTo(const Case &c, std::ostream *out) {
    *out << c.name;
}

class StackPointerMsr : public ::testing::TestWithParam<Case> {};

TEST_P(StackPointerMsr, ClearsBitsOneAndZero) {
    const Case &c = GetParam();
    for (bool hot : {false, true}) {
        SCOPED_TRACE(hot ? "hot" : "Unicorn alone");
        // movs r1, #1; [cmp r2, #0; it eq]; msr <sp>, r0; mrs r1, <sp>; movs r3, #1; park: b park
        ThumbAsm a(kOrigin);
        const ThumbAsm::Label park = a.label();
        a.imm8(0, 1, 1);
        if (c.it) {
            a.imm8(1, 2, 0);
            a.it(EQ, 1, 0);
        }
        a.t32(0xF380, static_cast<std::uint16_t>(0x8800 | c.sysm));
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
        board.set_reg(UC_ARM_REG_R2, c.it == 2 ? 1 : 0);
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

INSTANTIATE_TEST_SUITE_P(Board, StackPointerMsr, ::testing::ValuesIn(kCases),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
}  // namespace corvale::sim::test
