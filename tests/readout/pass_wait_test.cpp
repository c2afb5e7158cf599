// The pause between passes, to the clock: from the panel's chip select rising after an upload's
// last page to the sensor's falling for the next pass's sample read, delay(30) and the few
// instructions around it, nothing else.
#include <gtest/gtest.h>

#include <vector>

#include "readout_fixture.h"

namespace corvale::test {
namespace {

constexpr std::uint32_t kSysTickCtrl = 0xE000'E010;

// The clocks of the gap at 16 MHz, under the board's cycle table (sim/src/cpu/timing.h: a load
// or store 2, ALU 1, a taken branch its cost + 2, POP of N registers 1 + N), from the image's
// code:
// - CS rise to the SysTick start (CTRL = 5): 27. The rest of SSD1306_Write_Multi_Data (the BSRR
//   store 2, bx lr 3), the page loop's end (cmp, add, bne not taken: 3), pop {r3-r5, pc} 7,
//   movs r0, #30 and bl delay 4, delay's set-up up to the CTRL store (mov, movw, str LOAD,
//   movs, movs, str VAL: 8).
constexpr sim::Cycle kToSysTickStart = 27;
// - 30 wraps of a 16000-clock period (LOAD 15999): the 30th comes 480000 clocks after the start.
constexpr sim::Cycle kThirtyPeriods = 30 * 16000;
// - The poll that sees the 30th wrap: the loop reads CTRL every 6 clocks (ldr 2, lsls 1, bpl
//   taken 3) and the first read after a wrap comes 12 clocks after the one that saw it; from
//   the first poll, 6 clocks after the start, the read that sees wrap k lags it by 2, 4, 0, 2,
//   4, 0, ... clocks: by 0 for the 30th.
constexpr sim::Cycle kLastWrapSeenAfter = 0;
// - That read to the sensor's CS fall: 39. The read 2, lsls 1, bpl not taken 1, adds 1, b 3,
//   cmp 1, blt not taken 1, mov.w, movs, str CTRL = 0 4, bx lr 3, the loop's b 3, bl
//   MPU9250_accelUpdate 3, push 3, ldr 2, movs, movs, strb 4, bl Slave_Select 3, cbnz not taken
//   1, ldr 2, mov.w 1 up to the BSRR store.
constexpr sim::Cycle kToSensorSelect = 39;

constexpr std::size_t kStartUpBrackets = 29 + 32 + 2;  // panel start-up, the two range writes
constexpr std::size_t kPassBrackets = 1 + 32;          // the sample read, then the upload

TEST_F(ReadoutTest, PassWaitsDelayThirtyToTheClock) {
    feed({all_axes(0x4000)});
    run_to_upload(5);
    const auto &t = board_->spi_bus().transactions();
    ASSERT_GT(t.size(), kStartUpBrackets + 3 * kPassBrackets);

    // Each gap, from the end of pass k's upload to the start of pass k + 1's sample read.
    for (std::size_t k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        const auto &last_page = t[kStartUpBrackets + kPassBrackets * k + 32];
        const auto &next_read = t[kStartUpBrackets + kPassBrackets * (k + 1)];
        ASSERT_TRUE(is_upload(t, kStartUpBrackets + kPassBrackets * k + 1));
        ASSERT_EQ(next_read.device, "MPU9250");
        EXPECT_EQ(next_read.start - last_page.end,
                  kToSysTickStart + kThirtyPeriods + kLastWrapSeenAfter + kToSensorSelect);

        // Where the time goes: SysTick starts 27 clocks into the gap.
        std::vector<sim::Cycle> starts;
        for (const sim::Access &a : board_->access_log()) {
            if (a.write && a.address == kSysTickCtrl && a.value == 5 && a.cycle > last_page.end &&
                a.cycle < next_read.start) {
                starts.push_back(a.cycle);
            }
        }
        EXPECT_EQ(starts, std::vector<sim::Cycle>{last_page.end + kToSysTickStart});
    }
}

}  // namespace
}  // namespace corvale::test
