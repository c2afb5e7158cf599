// EXTI and SYSCFG as firmware meets them (tests/images/ports_probe.S): an edge on the pin EXTICR
// selects, by RTSR and FTSR, pends its line where IMR allows it; SWIER pends a line by software;
// PR clears by writing 1. Line 7 from port D is used: its interrupt, EXTI9_5, stays disabled in
// the NVIC, so what is pending stays there to be read.
#include <gtest/gtest.h>

#include <vector>

#include "ports_board.h"

namespace corvale::sim {
namespace {

using test::kExti;
constexpr std::uint32_t kLine7 = 1u << 7;

struct TriggerCase {
    const char *name;
    std::uint32_t rtsr, ftsr, imr;
    unsigned exticr_port;  // the port EXTICR2 selects for line 7 (3: D)
    bool after_rise,
        after_fall;  // PR7 after PD7 rises, and after it then falls (PR cleared between)
};

class Triggers : public ::testing::TestWithParam<TriggerCase> {};

TEST_P(Triggers, PendLine7OnTheEdgesChosen) {
    const TriggerCase &c = GetParam();
    auto board = test::ports_board();
    test::store(*board, test::kSyscfg + test::kExticr1 + 4, c.exticr_port << 12);  // EXTI7
    test::store(*board, kExti + test::kRtsr, c.rtsr);
    test::store(*board, kExti + test::kFtsr, c.ftsr);
    test::store(*board, kExti + test::kImr, c.imr);
    board->drive_pin("PD7", PinLevel::High);
    EXPECT_EQ((test::load(*board, kExti + test::kPr) & kLine7) != 0, c.after_rise) << "rise";
    test::store(*board, kExti + test::kPr, kLine7);
    board->drive_pin("PD7", PinLevel::Low);
    EXPECT_EQ((test::load(*board, kExti + test::kPr) & kLine7) != 0, c.after_fall) << "fall";
    test::store(*board, kExti + test::kPr, kLine7);
    EXPECT_EQ(test::load(*board, kExti + test::kPr) & kLine7, 0u) << "cleared by writing 1";
}

INSTANTIATE_TEST_SUITE_P(
    Exti, Triggers,
    ::testing::Values(TriggerCase{"Rising", kLine7, 0, kLine7, 3, true, false},
                      TriggerCase{"Falling", 0, kLine7, kLine7, 3, false, true},
                      TriggerCase{"Both", kLine7, kLine7, kLine7, 3, true, true},
                      TriggerCase{"Neither", 0, 0, kLine7, 3, false, false},
                      TriggerCase{"Masked", kLine7, kLine7, 0, 3, false, false},
                      TriggerCase{"OtherPortSelected", kLine7, kLine7, kLine7, 1, false, false}),
    [](const auto &info) { return std::string(info.param.name); });

// SWIER: a 0-to-1 write pends the line if IMR allows it, the bit reads 1 until PR is cleared
// (by writing 1: writing 0 to PR changes nothing); the interrupt line follows PR.
TEST(Exti, SoftwareTriggerPendsUntilClearedByWritingOne) {
    struct Case {
        const char *name;
        std::uint32_t imr;
        std::uint32_t pr_after;
    };
    for (const Case &c : {Case{"unmasked", kLine7, kLine7}, Case{"masked", 0, 0}}) {
        SCOPED_TRACE(c.name);
        auto board = test::ports_board();
        test::store(*board, kExti + test::kImr, c.imr);
        test::store(*board, kExti + test::kSwier, kLine7);
        EXPECT_EQ(test::load(*board, kExti + test::kPr), c.pr_after);
        EXPECT_EQ(test::load(*board, kExti + test::kSwier), kLine7);
        test::store(*board, kExti + test::kPr, 0);
        EXPECT_EQ(test::load(*board, kExti + test::kPr), c.pr_after) << "a 0 leaves it";
        test::store(*board, kExti + test::kPr, kLine7);
        EXPECT_EQ(test::load(*board, kExti + test::kPr), 0u);
        EXPECT_EQ(test::load(*board, kExti + test::kSwier), 0u) << "cleared with PR";
    }
}

// The EXTI15_10 line into the NVIC stays pending while PR holds line 13, whose handler clears it:
// a software trigger of line 13 runs the handler once.
TEST(Exti, SoftwareTriggerOfLine13RunsItsHandlerOnce) {
    auto board = test::ports_board();
    test::store(*board, kExti + test::kSwier, 1u << 13);
    ASSERT_EQ(board->run_for(20'000).kind, StopReason::Kind::Budget);
    EXPECT_EQ(board->read_u32(board->symbol("button_irqs")), 1u);
    EXPECT_TRUE(board->led_on());
    EXPECT_EQ(board->read_u32(kExti + test::kPr), 0u);
}

// SYSCFG's clock gates EXTICR: with SYSCFGEN off the selection of port D is lost.
TEST(Exti, ExticrIgnoresWritesWhileSyscfgIsOff) {
    auto board = test::ports_board();
    test::store(*board, test::kRccApb2Enr, 0);
    test::store(*board, test::kSyscfg + test::kExticr1 + 4, 3u << 12);
    test::store(*board, test::kRccApb2Enr, 1u << 14);
    EXPECT_EQ(test::load(*board, test::kSyscfg + test::kExticr1 + 4), 0u);
    test::store(*board, kExti + test::kRtsr, kLine7);
    test::store(*board, kExti + test::kImr, kLine7);
    board->drive_pin("PD7", PinLevel::High);
    EXPECT_EQ(test::load(*board, kExti + test::kPr), 0u) << "line 7 still follows PA7";
}

}  // namespace
}  // namespace corvale::sim
