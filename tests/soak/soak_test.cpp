// The product image for 70,000 passes of its loop, past the counter's wrap at 65,536 (about 48
// minutes of the board's clock). Pass k gets the raw counts X = k, Y = -k and Z = 0x9E37 * k
// (mod 65,536), so every count the sensor can send reaches every axis, the smallest magnitudes
// first. At the end: no fault or warning, all four panel lines as the last pass drew them (the
// counter after its wrap, with nothing left of "65535"), the heap break where the first passes
// left it, and the stack never within 256 bytes of the heap. The access log and the bus record
// are off: 70,000 passes would fill gigabytes.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>

#include "corvale/sim/board.h"
#include "devices/mpu9250.h"
#include "devices/spi_bus.h"
#include "paths.h"
#include "screen_reader.h"

namespace corvale::test {
namespace {

using sim::Board;
using sim::StopReason;

constexpr std::uint32_t kPasses = 70'000;
constexpr std::uint32_t kSettlePasses = 16;    // newlib's conversion has its work areas by then
constexpr sim::Cycle kPassBudget = 2'000'000;  // 125 ms at 16 MHz; a pass takes about 41

std::array<std::uint16_t, 3> counts_of_pass(std::uint32_t k) {
    return {static_cast<std::uint16_t>(k), static_cast<std::uint16_t>(0u - k),
            static_cast<std::uint16_t>(k * 0x9E37u)};
}

// The four lines pass k leaves on the panel: the readings of its counts (-count / 16384 g in the
// 2 g range, exact in a float and in a double) and the counter before its increment. The
// firmware blanks what a shorter text leaves of a longer one, so nothing older shows.
std::array<std::string, 4> lines_of_pass(std::uint32_t k) {
    const auto counts = counts_of_pass(k);
    static const char *const kNames[3] = {"ax=", "ay=", "az="};
    std::array<std::string, 4> lines;
    for (unsigned axis = 0; axis < 3; ++axis) {
        const int count = static_cast<std::int16_t>(counts[axis]);
        const double g = static_cast<double>(-count) / 16384;  // int negation: 0 reads +0.0
        char text[32];
        std::snprintf(text, sizeof text, "%s%.2f", kNames[axis], g);
        lines[axis] = text;
    }
    lines[3] = std::to_string(k % 65'536);
    return lines;
}

TEST(Soak, SeventyThousandPassesPastTheCounterWrap) {
    sim::BoardOptions options;  // strict: an access no model implements would stop the run
    options.access_log_capacity = 0;
    Board board(options);
    board.load_elf(firmware_elf());
    board.spi_bus().set_recording(false);
    std::uint32_t settled_break = 0;
    // Upload 1 is SSD1306_Init's blank screen; upload k + 2 ends pass k. The sample for pass k
    // is set while the board stands at the end of pass k - 1 (or of the start-up).
    for (std::uint32_t k = 0; k < kPasses; ++k) {
        const auto c = counts_of_pass(k);
        board.sensor().set_raw_sample(
            {static_cast<std::uint8_t>(c[0] >> 8), static_cast<std::uint8_t>(c[0]),
             static_cast<std::uint8_t>(c[1] >> 8), static_cast<std::uint8_t>(c[1]),
             static_cast<std::uint8_t>(c[2] >> 8), static_cast<std::uint8_t>(c[2])});
        const StopReason stop =
            board.run_until([&] { return board.panel_uploads() >= k + 2; }, kPassBudget);
        ASSERT_EQ(stop.kind, StopReason::Kind::Reached) << "pass " << k << ": " << stop.message;
        // The panel along the way: at round numbers and across the counter's wrap.
        if (k % 10'000 == 0 || k == 65'535 || k == 65'536) {
            const auto lines = lines_of_pass(k);
            for (unsigned i = 0; i < 4; ++i) {
                ASSERT_EQ(read_line(board, i), lines[i]) << "pass " << k << ", line " << i;
            }
        }
        if (k + 1 == kSettlePasses) settled_break = board.heap_break();
        if (k + 1 > kSettlePasses) {
            ASSERT_EQ(board.heap_break(), settled_break) << "the heap grew in pass " << k;
        }
    }

    EXPECT_EQ(board.panel_uploads(), kPasses + 1u);
    const auto last = lines_of_pass(kPasses - 1);
    for (unsigned i = 0; i < 4; ++i) EXPECT_EQ(read_line(board, i), last[i]) << "line " << i;
    EXPECT_EQ(last[3], "4463");  // 70,000 passes show 0 to 65535, then 0 to 4463
    ASSERT_NE(settled_break, 0u) << "newlib's conversion never took heap";
    const std::uint32_t lowest_sp = board.lowest_stack_pointer();
    EXPECT_GE(lowest_sp, settled_break + 256u)
        << std::hex << "lowest sp 0x" << lowest_sp << ", break 0x" << settled_break;
    EXPECT_TRUE(board.console().empty()) << board.console();
    for (const auto &d : board.diagnostics()) {
        EXPECT_EQ(d.kind, sim::Diagnostic::Kind::Info) << d.message;
    }

    const std::uint32_t heap_start = board.symbol("_end");
    std::printf(
        "soak: %u passes in %.1f s of virtual time, heap %u bytes (break 0x%08x), lowest "
        "sp 0x%08x: %u bytes above the break\n",
        kPasses, board.seconds(), settled_break - heap_start, settled_break, lowest_sp,
        lowest_sp - settled_break);
}

}  // namespace
}  // namespace corvale::test
