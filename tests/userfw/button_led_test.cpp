// The button_led user firmware: B1 through EXTI15_10 with a 20 ms SysTick debounce toggling LD2,
// the core asleep in WFI. Presses as a hand makes them (clean, bouncing, a glitch, twice), and
// when LD2 changes, as a logic analyser on PA5 records it.
#include <gtest/gtest.h>

#include "user_board.h"

namespace corvale::sim::test {
namespace {

constexpr Cycle kMs = 16'000;  // HSI

// One change of B1: after `after_us` microseconds, pressed or released.
struct Touch {
    unsigned after_us;
    bool pressed;
};

struct PressCase {
    const char *name;
    std::vector<Touch> touches;
    unsigned presses, edges, glitches;
    std::vector<unsigned> led_ms;  // LD2's changes, in ms after the first touch (rounded down)
};

void PrintTo(const PressCase &c, std::ostream *os) {
    *os << c.name;
}

class ButtonLed : public ::testing::TestWithParam<PressCase> {};

TEST_P(ButtonLed, OneToggleOfLd2PerDebouncedPress) {
    const PressCase &c = GetParam();
    UserBoard user("button_led");
    user.run_seconds(0.05);
    const std::uint64_t instructions_idle = user.board.instructions();
    const Cycle first = user.board.cycles();
    for (const Touch &t : c.touches) {
        ASSERT_EQ(user.board.run_for(Cycle{t.after_us} * kMs / 1000).kind,
                  StopReason::Kind::Budget);
        user.board.press_button(t.pressed);
    }
    user.run_seconds(0.1);
    EXPECT_EQ(user.word("button_presses"), c.presses);
    EXPECT_EQ(user.word("button_edges"), c.edges) << "EXTI interrupts: the first edge of each";
    EXPECT_EQ(user.word("button_bounces_ignored"), c.glitches);
    std::vector<unsigned> led_ms;
    for (const Edge &e : user.led) led_ms.push_back(static_cast<unsigned>((e.cycle - first) / kMs));
    EXPECT_EQ(led_ms, c.led_ms);
    // Asleep but for the 1 kHz tick and the button: about 20 instructions a millisecond.
    const double ms = static_cast<double>(user.board.cycles() - first) / kMs;
    EXPECT_LT(static_cast<double>(user.board.instructions() - instructions_idle) / ms, 40.0);
}

// Edges come 1 ms apart or more after a tick; the toggle follows the first falling edge by
// 19-20 ms (the tick that counts the 20th millisecond).
INSTANTIATE_TEST_SUITE_P(
    Presses, ButtonLed,
    ::testing::Values(PressCase{"Clean", {{1000, true}, {150'000, false}}, 1, 1, 0, {20}},
                      PressCase{"Bouncing",
                                {{1000, true},
                                 {300, false},
                                 {400, true},
                                 {200, false},
                                 {500, true},
                                 {150'000, false},
                                 {300, true},
                                 {300, false}},
                                1,
                                2,
                                1,
                                {20}},  // the release's bounce is a falling edge: debounced away
                      PressCase{"Glitch", {{1000, true}, {5000, false}}, 0, 1, 1, {}},
                      PressCase{"Twice",
                                {{1000, true}, {100'000, false}, {100'000, true}, {100'000, false}},
                                2,
                                2,
                                0,
                                {20, 220}}),
    [](const auto &info) { return std::string(info.param.name); });

}  // namespace
}  // namespace corvale::sim::test
