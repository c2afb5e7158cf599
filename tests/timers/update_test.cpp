// The update event of every timer kind at the period its prescaler, ARR and the APB clock give,
// to the cycle, taken as its interrupt on the line of RM0383 Table 37 by a core asleep in WFI;
// ARR's preload, down and centre-aligned counting, one-pulse mode.
#include <gtest/gtest.h>

#include "timer_board.h"

namespace corvale::sim::test {
namespace {

struct UpdateCase {
    const char *name;
    std::uint32_t base;
    unsigned irq;
    std::uint32_t psc, arr, cr1;
    std::uint32_t cfgr;  // RCC_CFGR: PPRE1 (bits 12:10), PPRE2 (15:13)
    Cycle period;        // processor cycles between updates
};

void PrintTo(const UpdateCase &c, std::ostream *os) {
    *os << c.name;
}

constexpr std::uint32_t kApb1Div2 = 4u << 10, kApb1Div4 = 5u << 10, kApb2Div8 = 6u << 13;
constexpr std::uint32_t kDown = 1u << 4, kCentre1 = 1u << 5;

// The HSI's 16 MHz drives HCLK; TIMxCLK is PCLK with an APB prescaler of 1, else twice PCLK.
const UpdateCase kCases[] = {
    {"TIM2", kTim2, 28, 15, 999, 0, 0, 16 * 1000},
    {"TIM2ApbHalf", kTim2, 28, 15, 999, 0, kApb1Div2, 16 * 1000},
    {"TIM2ApbQuarter", kTim2, 28, 15, 999, 0, kApb1Div4, 2 * 16 * 1000},
    {"TIM3", kTim3, 29, 1, 4999, 0, 0, 2 * 5000},
    {"TIM4Down", kTim4, 30, 3, 2499, kDown, 0, 4 * 2500},
    {"TIM5Wide", kTim5, 50, 0, 99'999, 0, 0, 100'000},
    {"TIM5Centre", kTim5, 50, 1, 3000, kCentre1, 0, 2 * 3000},
    {"TIM1", kTim1, 25, 7, 1249, 0, 0, 8 * 1250},
    {"TIM1ApbEighth", kTim1, 25, 7, 1249, 0, kApb2Div8, 4 * 8 * 1250},
    {"TIM9", kTim9, 24, 9, 699, 0, 0, 10 * 700},
    {"TIM10", kTim10, 25, 0, 8191, 0, 0, 8192},
    {"TIM11", kTim11, 26, 99, 99, 0, 0, 100 * 100},
};

class UpdateInterrupt : public testing::TestWithParam<UpdateCase> {};

TEST_P(UpdateInterrupt, ComesEveryPeriodToTheCycleOnItsLine) {
    const UpdateCase &c = GetParam();
    auto board = timer_board();
    call_ok(*board, "set_cfgr", {c.cfgr});
    call_ok(*board, "irq_enable", {c.irq});
    call_ok(*board, "timer_start", {c.base, c.psc, c.arr, c.cr1});
    const Cycle started = last_write(*board, c.base + kCr1);
    sleep_for(*board, 5 * c.period + c.period / 2);

    const std::vector<Cycle> handled = writes_in(*board, c.base + kSr, "Timer_Handler");
    ASSERT_EQ(handled.size(), 5u);
    // Entry and the handler's first instructions take the same few cycles each time.
    const Cycle latency = handled[0] - started - c.period;
    EXPECT_LT(latency, 40u);
    for (std::size_t k = 0; k < handled.size(); ++k)
        EXPECT_EQ(handled[k] - started, (k + 1) * c.period + latency) << "update " << k + 1;
    for (std::uint32_t k = 0; k < 5; ++k)
        EXPECT_EQ(board->read_u32(board->symbol("irq_numbers") + 4 * k), 16 + c.irq);
}

INSTANTIATE_TEST_SUITE_P(Timers, UpdateInterrupt, testing::ValuesIn(kCases),
                         [](const auto &info) { return std::string(info.param.name); });

// The updates' cycles after ARR is written mid-period, with and without ARPE.
std::vector<Cycle> periods_after_arr_write(bool arpe) {
    auto board = timer_board();
    call_ok(*board, "irq_enable", {28});
    call_ok(*board, "timer_start", {kTim2, 0, 9999, arpe ? 1u << 7 : 0u});
    const Cycle started = last_write(*board, kTim2 + kCr1);
    spin_for(*board, 3000);
    call_ok(*board, "poke", {kTim2 + kArr, 4999});
    sleep_for(*board, 20'000);
    std::vector<Cycle> out;
    for (Cycle c : writes_in(*board, kTim2 + kSr, "Timer_Handler")) out.push_back(c - started);
    return out;
}

TEST(ArrPreload, TakesEffectAtTheNextUpdateWithArpeAndAtOnceWithout) {
    const std::vector<Cycle> preloaded = periods_after_arr_write(true);
    ASSERT_GE(preloaded.size(), 3u);
    const Cycle latency = preloaded[0] - 10'000;
    EXPECT_EQ(preloaded[1] - preloaded[0], 5000u) << "the period after the update is the new one";
    EXPECT_EQ(preloaded[2] - preloaded[1], 5000u);

    const std::vector<Cycle> immediate = periods_after_arr_write(false);
    ASSERT_GE(immediate.size(), 3u);
    EXPECT_EQ(immediate[0], 5000u + latency) << "the running period ends at the new ARR";
    EXPECT_EQ(immediate[1] - immediate[0], 5000u);
}

// RM0383 6.2: the timer clock follows the APB prescaler at once. APB1 /4 mid-period: TIM2's
// clock halves (PCLK1 x 2 = HCLK / 2), and the ticks still to come take twice as long.
TEST(BusPrescaler, ChangedMidPeriodSlowsTheRestOfThePeriod) {
    auto board = timer_board();
    call_ok(*board, "irq_enable", {28});
    call_ok(*board, "timer_start", {kTim2, 0, 9999, 0});
    const Cycle started = last_write(*board, kTim2 + kCr1);
    spin_for(*board, 4000);
    call_ok(*board, "set_cfgr", {0b101u << 10});  // PPRE1 /4
    const Cycle slowed = last_write(*board, 0x4002'3808);
    sleep_for(*board, 50'000);
    const std::vector<Cycle> handled = writes_in(*board, kTim2 + kSr, "Timer_Handler");
    ASSERT_GE(handled.size(), 2u);
    const Cycle left = 10'000 - (slowed - started);  // ticks of the first period still to come
    const Cycle first = started + (slowed - started) + 2 * left;
    EXPECT_GE(handled[0], first);
    EXPECT_LT(handled[0], first + 40) << "the entry latency only";
    EXPECT_EQ(handled[1] - handled[0], 20'000u);
}

TEST(PscPreload, TakesEffectAtTheUpdateEvent) {
    auto board = timer_board();
    call_ok(*board, "irq_enable", {29});
    call_ok(*board, "timer_start", {kTim3, 0, 999, 0});
    spin_for(*board, 500);
    call_ok(*board, "poke", {kTim3 + kPsc, 3});  // x4 from the next period on
    sleep_for(*board, 10'000);
    const std::vector<Cycle> handled = writes_in(*board, kTim3 + kSr, "Timer_Handler");
    ASSERT_GE(handled.size(), 3u);
    EXPECT_EQ(handled[1] - handled[0], 4000u);
    EXPECT_EQ(handled[2] - handled[1], 4000u);
}

TEST(CentreAligned, CountsUpToArrAndBackWithDirReadOnly) {
    auto board = timer_board();
    call_ok(*board, "timer_start", {kTim3, 0, 100, kCentre1});
    const Cycle started = last_write(*board, kTim3 + kCr1);
    for (Cycle after : {60, 130, 199, 230, 290, 350}) {
        spin_for(*board, started + after - board->cycles());
        const Cycle t = (board->cycles() - started) % 200;  // one tick a cycle, 2 x ARR a round
        const bool down = t >= 100;
        SCOPED_TRACE(t);
        EXPECT_EQ(board->read_u32(kTim3 + kCnt), down ? 200 - t : t);
        EXPECT_EQ((board->read_u32(kTim3 + kCr1) >> 4) & 1u, down ? 1u : 0u) << "DIR";
    }
    call_ok(*board, "poke", {kTim3 + kCr1, kCentre1 | 1u});  // DIR 0 written: read-only here
    const Cycle t = (board->cycles() - started) % 200;
    EXPECT_EQ((board->read_u32(kTim3 + kCr1) >> 4) & 1u, t >= 100 ? 1u : 0u);
}

TEST(OnePulse, StopsAtTheFirstUpdateWithCenCleared) {
    auto board = timer_board();
    call_ok(*board, "irq_enable", {28});
    call_ok(*board, "timer_start", {kTim2, 0, 1999, 1u << 3});
    spin_for(*board, 10'000);
    EXPECT_EQ(writes_in(*board, kTim2 + kSr, "Timer_Handler").size(), 1u);
    EXPECT_EQ(board->read_u32(kTim2 + kCr1) & 1u, 0u) << "CEN";
    EXPECT_EQ(board->read_u32(kTim2 + kCnt), 0u);
}

TEST(UpdateRequest, UgSetsUifUnlessUrsAndUdisHoldsUpdatesBack) {
    auto board = timer_board();
    call_ok(*board, "poke", {kTim2 + kEgr, 1});
    EXPECT_EQ(board->read_u32(kTim2 + kSr) & 1u, 1u) << "UG sets UIF";
    call_ok(*board, "poke", {kTim2 + kSr, 0xFFFF'FFFE});
    EXPECT_EQ(board->read_u32(kTim2 + kSr) & 1u, 0u) << "written 0 clears";
    call_ok(*board, "poke", {kTim2 + kCr1, 1u << 2});  // URS
    call_ok(*board, "poke", {kTim2 + kEgr, 1});
    EXPECT_EQ(board->read_u32(kTim2 + kSr) & 1u, 0u) << "URS: only the counter sets UIF";
    call_ok(*board, "poke", {kTim2 + kArr, 99});
    call_ok(*board, "poke", {kTim2 + kCr1, 1u << 1 | 1u});  // UDIS, CEN
    board->run_for(1000);
    EXPECT_EQ(board->read_u32(kTim2 + kSr) & 1u, 0u) << "UDIS: no update event";
    EXPECT_LT(board->read_u32(kTim2 + kCnt), 100u) << "the counter still wraps at ARR";
}

// After a board reset, which starts the cycle count again, the timers count as from power-on:
// updates and compare matches alike.
TEST(BoardReset, TimersCountAgainFromCycleZero) {
    auto board = timer_board();
    call_ok(*board, "poke", {kTim2 + kCr1, 1});
    spin_for(*board, 50'000);
    EXPECT_GT(board->read_u32(kTim2 + kCnt), 49'000u);
    board->reset();
    ASSERT_EQ(board->run_until_symbol("idle", 10'000).kind, StopReason::Kind::Reached);
    call_ok(*board, "poke", {kTim2 + kArr, 999});
    call_ok(*board, "poke", {kTim2 + kCcr1, 500});
    call_ok(*board, "poke", {kTim2 + kCr1, 1});
    spin_for(*board, 700);
    EXPECT_EQ(board->read_u32(kTim2 + kSr) & 3u, 2u) << "CC1IF at CNT 500, no update yet";
    spin_for(*board, 400);
    EXPECT_EQ(board->read_u32(kTim2 + kSr) & 3u, 3u);
}

TEST(RepetitionCounter, Tim1MakesOneUpdateOfRcrPlusOneOverflows) {
    auto board = timer_board();
    call_ok(*board, "irq_enable", {25});
    call_ok(*board, "poke", {kTim1 + kRcr, 2});  // UG in timer_start loads it
    call_ok(*board, "timer_start", {kTim1, 0, 999, 0});
    sleep_for(*board, 10'000);
    const std::vector<Cycle> handled = writes_in(*board, kTim1 + kSr, "Timer_Handler");
    ASSERT_EQ(handled.size(), 3u);
    EXPECT_EQ(handled[1] - handled[0], 3000u);
    EXPECT_EQ(handled[2] - handled[1], 3000u);
}

// A fast timer whose flags nobody clears changes nothing that can be seen: the board skips its
// periods at once, and CNT, read after millions of them, is where stepping would have it.
TEST(QuietTimer, SkippedPeriodsLeaveCntWhereCountingWould) {
    auto board = timer_board();
    call_ok(*board, "poke", {kTim2 + kArr, 15});
    call_ok(*board, "poke", {kTim2 + kCcr1, 5});
    call_ok(*board, "poke", {kTim2 + kCr1, 1});
    const Cycle started = last_write(*board, kTim2 + kCr1);
    for (Cycle run : {1000u, 3'000'017u, 16'000'000u}) {
        spin_for(*board, run);
        const Cycle t = board->cycles() - started;
        SCOPED_TRACE(t);
        EXPECT_EQ(board->read_u32(kTim2 + kCnt), t % 16);
        EXPECT_EQ(board->read_u32(kTim2 + kSr) & 3u, 3u) << "UIF, CC1IF";
    }
    // Cleared, the flags come back at the next update and match.
    board->write_u32(kTim2 + kSr, 0);
    EXPECT_EQ(board->read_u32(kTim2 + kSr) & 3u, 0u);
    spin_for(*board, 40);
    EXPECT_EQ(board->read_u32(kTim2 + kSr) & 3u, 3u);
}

}  // namespace
}  // namespace corvale::sim::test
