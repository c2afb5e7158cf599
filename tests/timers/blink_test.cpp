// A firmware that blinks LD2 (PA5) from TIM2's update interrupt every 500 ms while asleep in WFI
// (tests/images/blink_tim2.S): the LED toggles every 8 000 000 cycles of the 16 MHz HSI, to the
// cycle, and the core runs a handful of instructions per blink.
#include <gtest/gtest.h>

#include "corvale/sim/board.h"
#include "paths.h"

namespace corvale::sim::test {
namespace {

TEST(Blink, Ld2TogglesEveryHalfSecondFromTim2WhileTheCoreSleeps) {
    BoardOptions options;
    options.access_log_capacity = 0;
    Board board(options);
    board.load_elf(corvale::test::test_image("blink_tim2"));
    std::vector<std::pair<PinLevel, Cycle>> edges;
    board.on_pin([&](unsigned pin, PinLevel level, Cycle cycle) {
        if (pin == 5) edges.emplace_back(level, cycle);
    });
    const StopReason stop = board.run_for(16'000'000 * 3 + 1000);  // 3 s
    ASSERT_EQ(stop.kind, StopReason::Kind::Budget) << stop.message;
    ASSERT_EQ(edges.size(), 6u);
    for (std::size_t i = 0; i < edges.size(); ++i) {
        EXPECT_EQ(edges[i].first, i % 2 == 0 ? PinLevel::High : PinLevel::Low);
        if (i > 0) {
            EXPECT_EQ(edges[i].second - edges[i - 1].second, 8'000'000u);
        }
    }
    EXPECT_LT(edges[0].second - 8'000'000u, 100u) << "the first a period after CEN";
    EXPECT_LT(board.instructions(), 200u);
}

}  // namespace
}  // namespace corvale::sim::test
