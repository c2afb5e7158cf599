// Channels on ports B and C: TIM4's PWM on PB6, and TIM3 capturing edges the board drives on
// PC6 (Board::drive_pin) at cycles of the test's choosing: CCR1 holds CNT at the edge's cycle.
#include <gtest/gtest.h>

#include "timer_board.h"

namespace corvale::sim::test {
namespace {

constexpr std::uint32_t kRccAhb1enr = 0x4002'3830, kGpiob = 0x4002'0400, kGpioc = 0x4002'0800;

// Pin n of the port at `gpio` in alternate-function mode with function af (n < 8).
void alternate(Board &board, std::uint32_t gpio, unsigned n, unsigned af) {
    call_ok(board, "poke", {kRccAhb1enr, 0x7});  // GPIOAEN-GPIOCEN
    call_ok(board, "poke", {gpio + 0x20, af << (4 * n)});
    call_ok(board, "poke", {gpio, 2u << (2 * n)});
}

TEST(PortPins, Tim4PwmShowsOnPb6) {
    auto board = timer_board();
    alternate(*board, kGpiob, 6, 2);
    std::vector<std::pair<PinLevel, Cycle>> edges;
    board->on_pin([&](unsigned pin, PinLevel level, Cycle cycle) {
        if (pin == pin_id('B', 6)) edges.emplace_back(level, cycle);
    });
    call_ok(*board, "poke", {kTim4 + kCcmr1, 6u << 4});
    call_ok(*board, "poke", {kTim4 + kCcr1, 40});
    call_ok(*board, "poke", {kTim4 + kArr, 99});
    call_ok(*board, "poke", {kTim4 + kCcer, 1});
    call_ok(*board, "poke", {kTim4 + kCr1, 1});
    const Cycle started = last_write(*board, kTim4 + kCr1);
    spin_for(*board, 1000);
    ASSERT_GE(edges.size(), 10u);
    EXPECT_EQ(edges[0].first, PinLevel::High) << "active from CC1E on while CNT < CCR1";
    for (std::size_t i = 1; i < edges.size(); ++i) {
        const Cycle at = edges[i].second - started;
        EXPECT_EQ(at % 100, edges[i].first == PinLevel::High ? 0u : 40u) << "edge " << i;
    }
}

struct CaptureCase {
    const char *name;
    std::uint32_t ccer;  // CC1E with CC1P/CC1NP
    unsigned psc;        // IC1PSC: every 1st, 2nd, 4th, 8th edge
    unsigned captured;   // which of the edges (rise, fall, rise, fall) the last capture is
    std::uint32_t captures;
};

void PrintTo(const CaptureCase &c, std::ostream *os) {
    *os << c.name;
}

const CaptureCase kCaptures[] = {
    {"Rising", 0x1, 0, 2, 2},
    {"Falling", 0x3, 0, 3, 2},
    {"Both", 0xB, 0, 3, 4},
    {"BothEverySecond", 0xB, 1, 3, 2},
};

class PinCapture : public testing::TestWithParam<CaptureCase> {};

TEST_P(PinCapture, CopiesCntAtTheEdgesCycle) {
    const CaptureCase &c = GetParam();
    auto board = timer_board();
    alternate(*board, kGpioc, 6, 2);                             // PC6: TIM3_CH1
    call_ok(*board, "poke", {kTim3 + kCcmr1, 1u | c.psc << 2});  // CC1S 01: IC1 on TI1
    call_ok(*board, "poke", {kTim3 + kCcer, c.ccer});
    call_ok(*board, "poke", {kTim3 + kCr1, 1});
    const Cycle started = last_write(*board, kTim3 + kCr1);
    std::vector<Cycle> edges;
    std::uint32_t flags = 0;
    for (unsigned i = 0; i < 4; ++i) {
        spin_for(*board, 300 + 77 * i);
        edges.push_back(board->cycles());
        board->drive_pin("PC6", i % 2 == 0 ? PinLevel::High : PinLevel::Low);
        flags += (board->read_u32(kTim3 + kSr) >> 1) & 1u;
        if (i == 1) call_ok(*board, "poke", {kTim3 + kSr, 0});
    }
    EXPECT_EQ(board->read_u32(kTim3 + kCcr1), (edges[c.captured] - started) % 0x10000);
    EXPECT_GE(flags, 1u);
    const bool overcaptured = (board->read_u32(kTim3 + kSr) >> 9) & 1u;
    EXPECT_EQ(overcaptured, c.captures == 4) << "two captures after SR was cleared, unread";
}

INSTANTIATE_TEST_SUITE_P(Timers, PinCapture, testing::ValuesIn(kCaptures),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
}  // namespace corvale::sim::test
