// Hot loops whose IT block straddles a 1 KB boundary: Unicorn translates no block across one,
// so a block starts inside the IT block, in the middle of its ITSTATE. The board decodes that
// block in the IT block (a load its condition skips makes no access and takes no alignment
// fault) and its engine runs it with the ITSTATE it starts in: each instruction conditional, a
// narrow flag-setting form setting no flags. Both engines must finish each loop with the
// architecture's result.
#include <gtest/gtest.h>
#include <unicorn/unicorn.h>

#include <functional>
#include <ostream>

#include "outcome.h"
#include "thumb_asm.h"

namespace corvale::sim::test {
namespace {

constexpr std::uint32_t kOrigin = 0x0801'03FC;  // the IT instruction at 0x080103FE
constexpr std::uint32_t kBoundary = 0x0801'0400;
constexpr std::uint32_t kData = 0x2000'8000;     // r5: where a store in the IT block writes
constexpr std::uint32_t kUnaligned = kData + 2;  // r2: an LDRD there faults (UNALIGNED)
constexpr std::uint32_t kCalib = 0xE000'E01C;    // r4: SysTick CALIB, a register to read
constexpr unsigned kPasses = 100;  // r6 counts them down; after CMP r6, #50, CC is r6 < 50

struct Case {
    const char *name;
    unsigned compare;  // CMP r6 with this before the IT block
    // The IT instruction and the instructions it covers; the first of them at kBoundary.
    std::function<void(ThumbAsm &)> it_block;
    unsigned reg;  // after the loop, this register holds `value`
    std::uint32_t value;
};

void PrintTo(const Case &c, std::ostream *os) {
    *os << c.name;
}

Outcome run(const Case &c, bool hot) {
    // loop: cmp r6, #compare; <IT block>; subs r6, #1; bne loop; park: b park
    ThumbAsm a(kOrigin);
    const ThumbAsm::Label loop = a.label(), park = a.label();
    a.bind(loop);
    a.imm8(1, 6, c.compare);
    c.it_block(a);
    a.imm8(3, 6, 1);
    a.b16(loop, NE);
    a.bind(park);
    a.b16(park);

    const auto owner = idle_core_board(hot);
    Board &board = *owner;
    board.write_memory(kOrigin, a.finish());
    for (int id : {UC_ARM_REG_R0, UC_ARM_REG_R1, UC_ARM_REG_R3}) board.set_reg(id, 0);
    board.set_reg(UC_ARM_REG_R2, kUnaligned);
    board.set_reg(UC_ARM_REG_R4, kCalib);
    board.set_reg(UC_ARM_REG_R5, kData);
    board.set_reg(UC_ARM_REG_R6, kPasses);
    board.set_reg(UC_ARM_REG_PC, kOrigin);
    return outcome_of(board, board.run_for(1'000'000));
}

const Case kCases[] = {
    // ite cc; addcc r0, #1; addcs r0, #2
    {"IteAddsOneSkipped", 50,
     [](ThumbAsm &a) {
         a.it(CC, 2, 0);
         EXPECT_EQ(a.here(), kBoundary);
         a.imm8(2, 0, 1);
         a.imm8(2, 0, 2);
     },
     0, 49 * 1 + 51 * 2},
    // itete cc; strcc r0, [r5]; addcs r0, #2; addcc r1, #3; movcs r2, #7: four to come, a
    // store among them
    {"ItetePlusAStore", 50,
     [](ThumbAsm &a) {
         a.it(CC, 4, 0b010);
         EXPECT_EQ(a.here(), kBoundary);
         a.ldst_imm16(false, 4, 0, 5, 0);
         a.imm8(2, 0, 2);
         a.imm8(2, 1, 3);
         a.imm8(0, 2, 7);
     },
     0, 51 * 2},
    // ite eq (never: r6 is never 200); ldrdeq r0, r1, [r2] at an unaligned address, skipped;
    // addne r3, #1
    {"IteSkippedUnalignedLdrd", 200,
     [](ThumbAsm &a) {
         a.it(EQ, 2, 0);
         EXPECT_EQ(a.here(), kBoundary);
         a.ldrd_strd(true, 0, 1, 2, 0, true, true, false);
         a.imm8(2, 3, 1);
     },
     3, kPasses},
    // ite cc; ldrcc r1, [r4]; ldrcs r1, [r4]: reads of SysTick's CALIB, each by the load its
    // condition lets run, as the access log tells
    {"IteLoadsOneSkipped", 50,
     [](ThumbAsm &a) {
         a.it(CC, 2, 0);
         EXPECT_EQ(a.here(), kBoundary);
         a.ldst_imm16(true, 4, 1, 4, 0);
         a.ldst_imm16(true, 4, 1, 4, 0);
     },
     6, 0},
};

class ItStraddle : public ::testing::TestWithParam<Case> {};

TEST_P(ItStraddle, BlockStartingInsideTheItBlockRunsHotAsOnUnicorn) {
    const Case &c = GetParam();
    const Outcome off = run(c, false), on = run(c, true);
    EXPECT_EQ(off.stop.kind, StopReason::Kind::Parked) << off.stop.message;
    EXPECT_EQ(off.regs[c.reg], c.value);
    EXPECT_EQ(off.hot_blocks, 0u);
    // The loop's only runnable block is the one at the boundary, entered inside the IT block.
    EXPECT_GT(on.hot_blocks, 0u);
    EXPECT_EQ(differences(off, on), "") << "(stop with hot code: " << on.stop.message << ")";
}

INSTANTIATE_TEST_SUITE_P(Loops, ItStraddle, ::testing::ValuesIn(kCases),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
}  // namespace corvale::sim::test
