// The Nucleo's user button and LED on the virtual board, with tests/images/ports_probe.S: B1
// pulls PC13 low, EXTI line 13 (port C, falling edge) takes the EXTI15_10 interrupt, whose
// handler toggles LD2 on PA5 and clears the pending bit; an EMR event wakes WFE.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "corvale/sim/board.h"
#include "ports_board.h"

namespace corvale::sim {
namespace {

constexpr Cycle kExceptionEntry = 12;  // ARMv7-M: the Cortex-M4's interrupt latency

struct Edge {
    unsigned pin;
    PinLevel level;
    Cycle cycle;
};

TEST(Button, PressTakesTheExti15To10InterruptWhoseHandlerTogglesTheLed) {
    auto board = test::ports_board();
    std::vector<Edge> edges;
    board->on_pin([&](unsigned pin, PinLevel level, Cycle cycle) {
        edges.push_back({pin, level, cycle});
    });
    EXPECT_EQ(board->pin("PC13"), PinLevel::High) << "released: the board's pull-up";
    EXPECT_FALSE(board->led_on());
    ASSERT_EQ(board->run_for(20'000).kind, StopReason::Kind::Budget) << "asleep in WFE";

    for (int press = 1; press <= 3; ++press) {
        SCOPED_TRACE(press);
        edges.clear();
        const Cycle pressed_at = board->cycles();
        board->press_button(true);
        EXPECT_TRUE(board->button_pressed());
        EXPECT_EQ(board->pin("PC13"), PinLevel::Low);
        const StopReason entered = board->run_until_symbol("EXTI15_10_IRQHandler", 100'000);
        ASSERT_EQ(entered.kind, StopReason::Kind::Reached) << entered.message;
        EXPECT_EQ(board->cycles(), pressed_at + kExceptionEntry) << "woken and taken at once";
        ASSERT_EQ(board->run_until_symbol("led_store", 1000).kind, StopReason::Kind::Reached);
        const Cycle store_at = board->cycles();
        ASSERT_EQ(board->run_for(50'000).kind, StopReason::Kind::Budget);

        ASSERT_EQ(edges.size(), 2u) << "PC13 falls, then PA5 changes";
        EXPECT_EQ(edges[0].pin, pin_id('C', 13));
        EXPECT_EQ(edges[0].cycle, pressed_at);
        EXPECT_EQ(edges[1].pin, pin_id('A', 5));
        EXPECT_EQ(edges[1].cycle, store_at) << "at the handler's store to ODR";
        EXPECT_EQ(board->led_on(), press % 2 == 1);
        EXPECT_EQ(board->read_u32(board->symbol("button_irqs")), static_cast<unsigned>(press))
            << "once per press: the handler's write of 1 cleared PR";
        EXPECT_EQ(board->read_u32(0x4001'3C14), 0u) << "EXTI PR";

        board->press_button(false);  // a rising edge: FTSR only, no interrupt
        EXPECT_EQ(board->pin("PC13"), PinLevel::High);
        ASSERT_EQ(board->run_for(50'000).kind, StopReason::Kind::Budget);
        EXPECT_EQ(board->read_u32(board->symbol("button_irqs")), static_cast<unsigned>(press));
    }
}

// EXTI line 13 as an event only (IMR clear, EMR set): the press wakes WFE once, no interrupt.
TEST(Button, AnEventWakesWfeWithoutAnInterrupt) {
    auto board = test::ports_board();
    test::store(*board, test::kExti + test::kImr, 0);
    test::store(*board, test::kExti + test::kEmr, 1u << 13);
    const StopReason before = board->run_for(20'000);
    EXPECT_EQ(before.kind, StopReason::Kind::Budget) << "asleep, an edge may come";
    const std::uint32_t wakeups = board->read_u32(board->symbol("wakeups"));
    board->press_button(true);
    EXPECT_EQ(board->run_for(20'000).kind, StopReason::Kind::Budget);
    EXPECT_EQ(board->read_u32(board->symbol("wakeups")) - wakeups, 1u);
    EXPECT_EQ(board->read_u32(board->symbol("button_irqs")), 0u);
    EXPECT_EQ(board->read_u32(test::kExti + test::kPr), 0u) << "an event pends nothing";
    EXPECT_FALSE(board->led_on());
}

// With neither an interrupt nor an event on any pin line, nothing can wake the core.
TEST(Button, WithNoLineArmedWfeSleepsForEver) {
    auto board = test::ports_board();
    test::store(*board, test::kExti + test::kImr, 0);
    const StopReason stop = board->run_for(20'000);
    EXPECT_EQ(stop.kind, StopReason::Kind::Stuck);
    EXPECT_NE(stop.message.find("sleeps for ever in idle"), std::string::npos) << stop.message;
}

// Polling the button's IDR bit for seconds is waiting for the outside, not a stuck poll loop
// (fast-forward carries it); once pressed, the poll ends.
TEST(Button, PollingItsInputIsNeverStuck) {
    auto board = test::ports_board();
    const CallResult waiting = board->call("poll_button", {}, {}, 48'000'000);  // 3 s at 16 MHz
    EXPECT_EQ(waiting.stop.kind, StopReason::Kind::Budget) << waiting.stop.message;
    EXPECT_GT(board->fast_forwarded_reads(), 1'000'000u);
    board->press_button(true);
    const CallResult pressed = board->call("poll_button", {}, {}, 1000);
    EXPECT_EQ(pressed.stop.kind, StopReason::Kind::Reached) << pressed.stop.message;
}

}  // namespace
}  // namespace corvale::sim
