// A hot loop whose IT block straddles a 1 KB boundary: Unicorn translates no block across one,
// so a block starts inside the IT block, in the middle of its ITSTATE. The board must leave that
// block to Unicorn and run on; each engine must finish the loop with the architecture's result.
#include <gtest/gtest.h>
#include <unicorn/unicorn.h>

#include "outcome.h"
#include "thumb_asm.h"

namespace corvale::sim::test {
namespace {

constexpr std::uint32_t kOrigin = 0x0801'03FC;  // ITE CC at 0x080103FE, ADDCC at 0x08010400
constexpr unsigned kPasses = 100;

Outcome run(bool hot) {
    // loop: cmp r6, #50; ite cc; addcc r0, #1; addcs r0, #2; subs r6, #1; bne loop; park: b park
    ThumbAsm a(kOrigin);
    const ThumbAsm::Label loop = a.label(), park = a.label();
    a.bind(loop);
    a.imm8(1, 6, 50);
    a.it(CC, 2, 0);
    EXPECT_EQ(a.here(), 0x0801'0400u);
    a.imm8(2, 0, 1);
    a.imm8(2, 0, 2);
    a.imm8(3, 6, 1);
    a.b16(loop, NE);
    a.bind(park);
    a.b16(park);

    const auto owner = idle_core_board(hot);
    Board &board = *owner;
    board.write_memory(kOrigin, a.finish());
    board.set_reg(UC_ARM_REG_R0, 0);
    board.set_reg(UC_ARM_REG_R6, kPasses);
    board.set_reg(UC_ARM_REG_PC, kOrigin);
    return outcome_of(board, board.run_for(1'000'000));
}

TEST(ItStraddle, LoopFinishesAlikeOnBothEngines) {
    std::uint32_t expected = 0;
    for (unsigned r6 = kPasses; r6 > 0; --r6) expected += r6 < 50 ? 1 : 2;
    const Outcome off = run(false), on = run(true);
    EXPECT_EQ(off.stop.kind, StopReason::Kind::Parked) << off.stop.message;
    EXPECT_EQ(off.regs[0], expected);
    EXPECT_EQ(differences(off, on), "") << "(stop with hot code: " << on.stop.message << ")";
}

}  // namespace
}  // namespace corvale::sim::test
