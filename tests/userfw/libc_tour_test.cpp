// The libc_tour user firmware: newlib's float and double formatting, libm, 64-bit arithmetic,
// setjmp/longjmp, the heap and qsort/sscanf on the board, each line against the same
// computation by the host's C library.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "user_board.h"

namespace corvale::sim::test {
namespace {

// Each test boots its own board through tour_lines, which runs the image until it sleeps for good
// and returns the console's lines. The tests pick lines by index, so they check the count of nine
// first. Start cycles of the console bytes, the heap break and the address of _end come back only
// through the pointers a caller passes.
std::vector<std::string> tour_lines(bool hot, std::vector<Cycle> *bytes = nullptr,
                                    std::uint32_t *heap_break = nullptr,
                                    std::uint32_t *bss_end = nullptr) {
    BoardOptions options;
    options.run_hot_code = hot;
    UserBoard user("libc_tour", options);
    const StopReason stop = user.board.run_for(16'000 * 60);
    EXPECT_EQ(stop.kind, StopReason::Kind::Stuck) << stop.message;  // done: WFI for ever
    if (bytes)
        for (const SerialByte &b : user.board.console_bytes()) bytes->push_back(b.start);
    if (heap_break) *heap_break = user.board.heap_break();
    if (bss_end) *bss_end = user.board.symbol("_end");
    return user.lines();
}

std::string format(const char *pattern, auto... values) {
    char text[160];
    std::snprintf(text, sizeof text, pattern, values...);
    return text;
}

TEST(LibcTour, FormattingMathAndSixtyFourBitArithmeticAsTheHostComputesThem) {
    const std::vector<std::string> lines = tour_lines(true);
    ASSERT_EQ(lines.size(), 9u);
    // Kept in float so that the products below round to single precision before they widen for
    // printf; in double the later digits would differ.
    const float third = 1.0f / 3.0f;
    const double two = 2.0;
    EXPECT_EQ(lines[0],
              format("float %.7f %e %g", static_cast<double>(third),
                     static_cast<double>(third * 1e-9f), static_cast<double>(third * 3e7f)));
    EXPECT_EQ(lines[1],
              format("double %.15f %.12e %.17g", std::sqrt(two), std::exp(two), 0.1 + 0.2));
    EXPECT_EQ(lines[2], format("libm %.10f %.10f %.10f %.10f", std::sin(two), std::atan2(two, -1.0),
                               std::log10(two * 50.0), std::pow(two, 0.5) - std::sqrt(two)));
    // The float arguments choose the single-precision overloads, to match sinf and sqrtf on the
    // board.
    EXPECT_EQ(lines[3], format("sinf %.6f sqrtf %.6f", static_cast<double>(std::sin(2.0f)),
                               static_cast<double>(std::sqrt(third))));
    // Division truncates toward zero: -1234567890123 / 97 gives -12727504021, remainder -86.
    const std::int64_t big = -1234567890123LL, divisor = 97;
    // Bit 63 is set, so a signed division or shift on the board would show here.
    const std::uint64_t ubig = 0xFEDCBA9876543210ULL;
    EXPECT_EQ(lines[4], fmt::format("int64 {} {} {} {:016x} {}", big / divisor, big % divisor,
                                    ubig / 1000003u, ubig >> 7, big * divisor));
    EXPECT_EQ(lines[7], "qsort -7 -7 0 3 19 42 1000; sscanf 3: 123 4.25 corvale");
    EXPECT_EQ(lines[8], "done");
}

TEST(LibcTour, LongjmpLeavesFiveFramesAndNewlibsSetjmpKeepsNoFpRegisters) {
    const std::vector<std::string> lines = tour_lines(true);
    ASSERT_EQ(lines.size(), 9u);
    // newlib's setjmp saves R4-R11, SP and LR only: S16 keeps what the deepest call wrote.
    EXPECT_EQ(lines[5], "longjmp 50 from depth 5, s16 -3.00");
}

TEST(LibcTour, HeapBlocksLieBetweenTheEndOfBssAndTheBreak) {
    std::uint32_t heap_break = 0, bss_end = 0;
    const std::vector<std::string> lines = tour_lines(true, nullptr, &heap_break, &bss_end);
    ASSERT_EQ(lines.size(), 9u);
    unsigned lowest = 0, highest_end = 0;
    // A result of 2 also proves the text before the addresses: sscanf stops at the first literal
    // that differs, leaving fewer conversions.
    ASSERT_EQ(std::sscanf(lines[6].c_str(), "heap 4 intact, list sum 190, blocks %x to %x", &lowest,
                          &highest_end),
              2)
        << lines[6];
    EXPECT_GE(lowest, bss_end);
    // Equality is allowed: the last block may end exactly at the break.
    EXPECT_LE(highest_end, heap_break);
}

TEST(LibcTour, TheSameCycleForCycleOnBothEngines) {
    std::vector<Cycle> hot, unicorn;
    // Both runs finish within this statement, so the two vectors are filled before their cycles
    // are compared; equal text alone could hide a timing difference.
    EXPECT_EQ(tour_lines(true, &hot), tour_lines(false, &unicorn));
    EXPECT_EQ(hot, unicorn);
}

}  // namespace
}  // namespace corvale::sim::test
