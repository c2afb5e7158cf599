// An access's instruction as the access log names it, when an IT block holds a load whose
// condition fails and another load of the same register follows: the access is the one that ran.
// Unicorn alone runs this straight-line code (the board names the instruction itself).
#include <gtest/gtest.h>
#include <unicorn/unicorn.h>

#include "outcome.h"
#include "thumb_asm.h"

namespace corvale::sim::test {
namespace {

constexpr std::uint32_t kOrigin = 0x0801'0000;
constexpr std::uint32_t kSysTickVal = 0xE000'E018;

struct Case {
    const char *name;
    Cond first;       // the IT block's condition for its first load; r0 = 1, compared with 0
    bool first_runs;  // so: that load runs (NE) or is skipped (EQ)
};

class ItAccess : public ::testing::TestWithParam<Case> {};

TEST_P(ItAccess, IsCreditedToTheLoadThatRan) {
    const Case &c = GetParam();
    ThumbAsm a(kOrigin);
    a.movw(9, kSysTickVal & 0xFFFF);
    a.movt(9, kSysTickVal >> 16);
    a.imm8(0, 0, 1);      // movs r0, #1
    a.imm8(1, 0, 0);      // cmp r0, #0: NE holds
    a.it(c.first, 2, 0);  // ITE <first>: the second load has the opposite condition
    const std::uint32_t first = a.here();
    a.ldst_imm12(true, 2, false, 1, 9, 0);  // ldr<first>.w r1, [r9]
    const std::uint32_t second = a.here();
    a.ldst_imm12(true, 2, false, 2, 9, 0);  // ldr<opposite>.w r2, [r9]
    const ThumbAsm::Label park = a.label();
    a.bind(park);
    a.b16(park);

    const auto owner = idle_core_board(false);
    Board &board = *owner;
    board.write_memory(kOrigin, a.finish());
    board.set_reg(UC_ARM_REG_PC, kOrigin);
    board.clear_access_log();
    EXPECT_EQ(board.run_for(1'000).kind, StopReason::Kind::Parked);

    std::vector<Access> reads;
    for (const Access &x : board.access_log())
        if (x.address == kSysTickVal) reads.push_back(x);
    ASSERT_EQ(reads.size(), 1u);
    EXPECT_EQ(reads[0].pc, c.first_runs ? first : second) << std::hex << reads[0].pc;
}

INSTANTIATE_TEST_SUITE_P(Board, ItAccess,
                         ::testing::Values(Case{"FirstSkipped", EQ, false},
                                           Case{"SecondSkipped", NE, true}),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
}  // namespace corvale::sim::test
