// Every value the sensor can send (test image sensor_sweep): all 65,536 counts in each of the
// four ranges through MPU9250_accelX, the readout's "ax=%0.2f" and SSD1306_Puts at the top left.
// Every text must fit the readout's 30-byte line buffer zz, the 2 g range's (the product's) at
// most 8 characters, and SSD1306_Puts must never refuse one. About 84 s of virtual time.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "corvale/sim/board.h"
#include "paths.h"

namespace corvale::test {
namespace {

using sim::Board;
using sim::StopReason;

constexpr sim::Cycle kBudget = 3'200'000'000;  // 200 s at 16 MHz
constexpr std::uint32_t kCounts = 65'536;
constexpr std::uint32_t kLineBuffer = 30;  // zz: 29 characters and the terminator

// What the image should find, from the host's own formatting of the same exact values (a
// reading is -count * range / 32768, exact in a float and a double; glibc and newlib both round
// the exact binary value): the longest text and how many texts differ from the previous count's.
struct Expected {
    std::uint32_t max_length = 0;
    std::uint32_t changes = 0;
};
Expected expected_for(float range) {
    Expected e;
    std::string previous;
    for (std::uint32_t raw = 0; raw < kCounts; ++raw) {
        const auto count = static_cast<std::int16_t>(raw);
        // Negated as an int, so a zero count reads +0.0 ("ax=0.00"), not -0.0.
        const float reading = static_cast<float>(-static_cast<int>(count)) * range / 32768.0f;
        char text[64];
        const int n = std::snprintf(text, sizeof text, "ax=%.2f", static_cast<double>(reading));
        e.max_length = std::max(e.max_length, static_cast<std::uint32_t>(n));
        if (raw == 0 || previous != text) ++e.changes;
        previous = text;
    }
    return e;
}

template <typename T>
std::vector<T> array_at(Board &board, const char *symbol, std::size_t n) {
    const auto bytes = board.read_memory(board.symbol(symbol), n * sizeof(T));
    std::vector<T> out(n);
    std::memcpy(out.data(), bytes.data(), bytes.size());
    return out;
}

TEST(SensorSweep, EveryCountOfEveryRangeFitsTheLineAndIsDrawn) {
    sim::BoardOptions options;
    options.access_log_capacity = 0;
    Board board(options);
    board.load_elf(test_image("sensor_sweep"));
    const StopReason stop = board.run_for(kBudget);
    ASSERT_EQ(stop.kind, StopReason::Kind::Parked) << stop.message;
    EXPECT_EQ(stop.function, "Reset_Handler") << "main returned: " << stop.message;
    ASSERT_EQ(board.read_u32(board.symbol("sweep_done")), 1u);
    EXPECT_EQ(board.read_u32(board.symbol("sweep_texts")), 4 * kCounts);

    const auto max_length = array_at<std::uint32_t>(board, "sweep_max_length", 4);
    const auto refusals = array_at<std::uint32_t>(board, "sweep_refusals", 4);
    const auto refused_count = array_at<std::int32_t>(board, "sweep_refused_count", 4);
    const auto min_reading = array_at<float>(board, "sweep_min_reading", 4);
    const auto max_reading = array_at<float>(board, "sweep_max_reading", 4);
    const float ranges[4] = {2.0f, 4.0f, 8.0f, 16.0f};
    std::uint32_t drawn = 0;
    for (unsigned r = 0; r < 4; ++r) {
        SCOPED_TRACE(std::to_string(static_cast<int>(ranges[r])) + " g");
        EXPECT_LT(max_length[r], kLineBuffer);
        EXPECT_EQ(refusals[r], 0u) << "first refused at count " << refused_count[r];
        // Readings run from -32767 counts' worth (count 0x7FFF) to the full range (0x8000).
        EXPECT_EQ(min_reading[r], -32767.0f * ranges[r] / 32768.0f);
        EXPECT_EQ(max_reading[r], ranges[r]);
        const Expected e = expected_for(ranges[r]);
        EXPECT_EQ(max_length[r], e.max_length);
        drawn += e.changes;
    }
    EXPECT_LE(max_length[0], 8u) << "the product's range";
    // The image drew a text wherever it changed from one count to the next: as often as the
    // host's formatting of the same values changes, so every range's texts change where they
    // should.
    EXPECT_EQ(board.read_u32(board.symbol("sweep_drawn")), drawn);
    EXPECT_TRUE(board.console().empty()) << board.console();
}

}  // namespace
}  // namespace corvale::test
