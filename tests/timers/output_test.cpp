// The channels' outputs on their pins, as a logic analyser on the pin listener sees them: PWM
// duty and polarity, toggle on match, TIM1's MOE; input capture of the timer's own output edges
// through the pin (IC2 mapped on TI1, which the pin feeds in alternate-function mode).
#include <gtest/gtest.h>

#include "timer_board.h"

namespace corvale::sim::test {
namespace {

struct Edge {
    PinLevel level;
    Cycle cycle;
};

// The edges of PA<pin> from here on.
std::shared_ptr<std::vector<Edge>> watch(Board &board, unsigned pin) {
    auto edges = std::make_shared<std::vector<Edge>>();
    board.on_pin([edges, pin](unsigned p, PinLevel level, Cycle cycle) {
        if (p == pin) edges->push_back({level, cycle});
    });
    return edges;
}

// Channel 1 of `base` in output mode `ocm` with CCR1, CC1E and CC1P as given, running with ARR.
void start_channel(Board &board, std::uint32_t base, unsigned ocm, std::uint32_t ccr,
                   std::uint32_t arr, bool inverted) {
    call_ok(board, "poke", {base + kCcmr1, ocm << 4});
    call_ok(board, "poke", {base + kCcr1, ccr});
    call_ok(board, "poke", {base + kCcer, inverted ? 3u : 1u});
    call_ok(board, "poke", {base + kArr, arr});
    call_ok(board, "poke", {base + kCr1, 1});
}

struct PwmCase {
    const char *name;
    unsigned ocm;  // 6 PWM 1, 7 PWM 2
    bool inverted;
    std::uint32_t ccr;
    Cycle high;  // cycles high of every 1000
};

void PrintTo(const PwmCase &c, std::ostream *os) {
    *os << c.name;
}

const PwmCase kPwm[] = {
    {"Pwm1", 6, false, 250, 250},
    {"Pwm2", 7, false, 250, 750},
    {"Pwm1Inverted", 6, true, 250, 750},
    {"Pwm1Tiny", 6, false, 1, 1},
};

class PwmOnPin : public testing::TestWithParam<PwmCase> {};

TEST_P(PwmOnPin, IsHighForItsShareOfEveryPeriod) {
    const PwmCase &c = GetParam();
    auto board = timer_board();
    call_ok(*board, "pin_af", {0, 1});  // PA0: TIM2_CH1
    auto edges = watch(*board, 0);
    start_channel(*board, kTim2, c.ocm, c.ccr, 999, c.inverted);
    const Cycle started = last_write(*board, kTim2 + kCr1);
    spin_for(*board, 5500);
    ASSERT_GE(edges->size(), 8u);
    // Every rising edge is 1000 cycles after the last, every fall `high` after its rise.
    std::vector<Cycle> rises, falls;
    for (const Edge &e : *edges)  // from CEN on (PWM 1 is active from CC1E on while CNT < CCR1)
        if (e.cycle > started) (e.level == PinLevel::High ? rises : falls).push_back(e.cycle);
    for (std::size_t i = 1; i < rises.size(); ++i) EXPECT_EQ(rises[i] - rises[i - 1], 1000u);
    for (Cycle rise : rises) {
        const auto fall = std::upper_bound(falls.begin(), falls.end(), rise);
        if (fall != falls.end()) {
            EXPECT_EQ(*fall - rise, c.high) << "rise at " << rise - started;
        }
    }
    // The counter's ticks: CNT 0 one period after CEN, CCR1 one tick before it.
    const Cycle edge_of_ref = c.ocm == 6 ? (c.inverted ? rises[0] : falls[0]) : rises[0];
    EXPECT_EQ((edge_of_ref - started) % 1000, c.ccr);
}

INSTANTIATE_TEST_SUITE_P(Timers, PwmOnPin, testing::ValuesIn(kPwm),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(OutputCompare, ToggleOnMatchFlipsThePinOncePerPeriodAtCcr) {
    auto board = timer_board();
    call_ok(*board, "pin_af", {6, 2});  // PA6: TIM3_CH1
    auto edges = watch(*board, 6);
    start_channel(*board, kTim3, 3, 100, 499, false);
    const Cycle started = last_write(*board, kTim3 + kCr1);
    spin_for(*board, 2400);
    ASSERT_EQ(edges->size(), 5u);
    for (std::size_t i = 0; i < edges->size(); ++i) {
        EXPECT_EQ((*edges)[i].cycle - started, 100 + 500 * i);
        EXPECT_EQ((*edges)[i].level, i % 2 == 0 ? PinLevel::High : PinLevel::Low);
    }
    EXPECT_EQ(board->read_u32(kTim3 + kSr) & 2u, 2u) << "CC1IF";
}

TEST(OutputCompare, ForcedLevelsAndTheAlternateFunctionDecideThePin) {
    auto board = timer_board();
    start_channel(*board, kTim2, 5, 0, 999, false);  // forced active
    EXPECT_EQ(board->pins().level(0), PinLevel::Low) << "PA0 not yet in AF1";
    call_ok(*board, "pin_af", {0, 2});
    EXPECT_EQ(board->pins().level(0), PinLevel::Low) << "AF2 is TIM5's";
    call_ok(*board, "pin_af", {0, 1});
    EXPECT_EQ(board->pins().level(0), PinLevel::High);
    call_ok(*board, "poke", {kTim2 + kCcmr1, 4u << 4});  // forced inactive
    EXPECT_EQ(board->pins().level(0), PinLevel::Low);
}

TEST(AdvancedTimer, OutputsOnlyWithMoeAndABreakClearsIt) {
    auto board = timer_board();
    call_ok(*board, "poke", {0x4002'0024, 1});         // GPIOA AFRH: PA8 AF1, TIM1_CH1
    call_ok(*board, "poke", {kGpioaModer, 2u << 16});  // PA8 alternate function
    start_channel(*board, kTim1, 5, 0, 999, false);
    EXPECT_EQ(board->pins().level(8), PinLevel::Low) << "MOE clear";
    call_ok(*board, "poke", {kTim1 + kBdtr, 1u << 15});
    EXPECT_EQ(board->pins().level(8), PinLevel::High);
    call_ok(*board, "poke", {kTim1 + kEgr, 1u << 7});  // BG
    EXPECT_EQ(board->pins().level(8), PinLevel::Low);
    EXPECT_EQ(board->read_u32(kTim1 + kBdtr) & (1u << 15), 0u);
    EXPECT_EQ(board->read_u32(kTim1 + kSr) & (1u << 7), 1u << 7) << "BIF";
}

TEST(InputCapture, CapturesCntAtTheFallingEdgesOfTheChannelsOwnPin) {
    auto board = timer_board();
    call_ok(*board, "pin_af", {0, 1});
    // CH1 PWM 1 at CCR1 300 on PA0; CH2 captures TI1 (CC2S 10), falling edges (CC2P).
    call_ok(*board, "poke", {kTim2 + kCcmr1, 6u << 4 | 2u << 8});
    call_ok(*board, "poke", {kTim2 + kCcr1, 300});
    call_ok(*board, "poke", {kTim2 + kCcer, 1u | 1u << 4 | 1u << 5});
    call_ok(*board, "poke", {kTim2 + kArr, 999});
    call_ok(*board, "poke", {kTim2 + kCr1, 1});
    spin_for(*board, 800);
    const std::uint32_t sr = board->read_u32(kTim2 + kSr);
    EXPECT_EQ(sr & (1u << 2), 1u << 2) << "CC2IF";
    EXPECT_EQ(sr & (1u << 10), 0u) << "no overcapture yet";
    spin_for(*board, 1000);
    EXPECT_EQ(board->read_u32(kTim2 + kSr) & (1u << 10), 1u << 10) << "CC2OF: not read between";
    EXPECT_EQ(board->read_u32(kTim2 + kCcr2), 300u) << "CNT at the fall";
    EXPECT_EQ(board->read_u32(kTim2 + kSr) & (1u << 2), 0u) << "reading CCR2 cleared CC2IF";
    call_ok(*board, "poke", {kTim2 + kCcr2, 5});
    EXPECT_EQ(board->read_u32(kTim2 + kCcr2), 300u) << "read-only in capture mode";
}

}  // namespace
}  // namespace corvale::sim::test
