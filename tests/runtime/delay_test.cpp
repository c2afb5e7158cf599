// delay(ms) on the board, measured in processor clocks: ms periods of 16000
// clocks, never less, plus a few dozen clocks of set-up; SysTick programmed
// with whole-register writes only, left stopped with LOAD 15999, and its
// exception never taken.

#include "runtime_fixture.h"

namespace corvale::test {
namespace {

constexpr std::uint32_t kCtrl = 0xE000E010, kLoad = 0xE000E014, kVal = 0xE000E018;
constexpr sim::Cycle kPeriod = 16000;
constexpr sim::Cycle kOverhead = 200;  // call, set-up and return: a few dozen clocks

struct DelayCase {
    int ms;
    sim::Cycle periods;
};

void PrintTo(const DelayCase &c, std::ostream *os) {
    *os << "delay(" << c.ms << ")";
}

class DelayTest : public ProbeAtMain, public testing::WithParamInterface<DelayCase> {};

TEST_P(DelayTest, LastsWholePeriodsAndLeavesSysTickStopped) {
    board().clear_access_log();
    const sim::Cycle before = board().cycles();
    const auto result = board().call("delay", {static_cast<std::uint32_t>(GetParam().ms)});
    const sim::Cycle elapsed = board().cycles() - before;
    ASSERT_EQ(result.stop.kind, sim::StopReason::Kind::Reached) << describe(result.stop);

    EXPECT_GE(elapsed, GetParam().periods * kPeriod);
    EXPECT_LT(elapsed, GetParam().periods * kPeriod + kOverhead);

    // Whole-register writes LOAD, VAL, CTRL = 5, then only reads of CTRL, then
    // CTRL = 0.
    std::vector<const sim::Access *> systick;
    for (const auto &a : board().access_log())
        if (a.address >= kCtrl && a.address <= kVal + 4) systick.push_back(&a);
    ASSERT_GE(systick.size(), 4u);
    auto write_of = [](const sim::Access *a, std::uint32_t address, std::uint32_t value) {
        return a->write && a->address == address && a->value == value && a->size == 4;
    };
    EXPECT_TRUE(write_of(systick[0], kLoad, 15999));
    EXPECT_TRUE(write_of(systick[1], kVal, 0));
    EXPECT_TRUE(write_of(systick[2], kCtrl, 5));
    EXPECT_TRUE(write_of(systick.back(), kCtrl, 0));
    for (std::size_t i = 3; i + 1 < systick.size(); ++i) {
        EXPECT_FALSE(systick[i]->write);
        EXPECT_EQ(systick[i]->address, kCtrl);
    }
    EXPECT_EQ(systick.size() == 4, GetParam().periods == 0) << "polls only when there is a wait";
}

INSTANTIATE_TEST_SUITE_P(Durations, DelayTest,
                         testing::Values(DelayCase{1, 1}, DelayCase{2, 2}, DelayCase{30, 30},
                                         DelayCase{0, 0}, DelayCase{-5, 0}),
                         [](const auto &info) {
                             const int ms = info.param.ms;
                             return (ms < 0 ? "Minus" : "") + std::to_string(ms < 0 ? -ms : ms) +
                                    "ms";
                         });

}  // namespace
}  // namespace corvale::test
