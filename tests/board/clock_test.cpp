// Virtual seconds follow clock changes: each stretch of cycles counts at the rate it ran at.
#include <gtest/gtest.h>

#include "board/virtual_clock.h"

namespace corvale::sim {
namespace {

TEST(VirtualClock, SecondsSumEachRatesStretch) {
    VirtualClock clock(16'000'000);
    EXPECT_DOUBLE_EQ(clock.seconds_at(16'000'000), 1.0);
    clock.change(16'000'000, 100'000'000);  // one second at HSI, then the PLL
    clock.change(216'000'000, 8'000'000);   // two seconds at 100 MHz, then HSE
    struct Case {
        Cycle cycle;
        double seconds;
    };
    const Case cases[] = {{0, 0.0},          {8'000'000, 0.5},   {16'000'000, 1.0},
                          {66'000'000, 1.5}, {216'000'000, 3.0}, {224'000'000, 4.0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.cycle);
        EXPECT_DOUBLE_EQ(clock.seconds_at(c.cycle), c.seconds);
    }
    EXPECT_EQ(clock.hz(), 8'000'000u);
    clock.change(224'000'000, 8'000'000);  // no change of rate: nothing to record
    EXPECT_DOUBLE_EQ(clock.seconds_at(232'000'000), 5.0);
    clock.reset(16'000'000);
    EXPECT_DOUBLE_EQ(clock.seconds_at(32'000'000), 2.0);
}

}  // namespace
}  // namespace corvale::sim
