// The readout loop of the real image, end to end: raw sensor bytes in, the panel's text out.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "readout_fixture.h"

namespace corvale::test {
namespace {

using Lines = std::vector<std::string>;

TEST_F(ReadoutTest, CounterShowsThePassBeforeItsIncrement) {
    feed({axes(0x4000, 0xC000, 0x2000)});
    run_to_upload(4);
    EXPECT_TRUE(dark(frames_[0].image, 0, 0, 128, 64)) << "the start-up upload is blank";
    EXPECT_EQ(pass(0).lines, (Lines{"ax=-1.00", "ay=1.00", "az=-0.50", "0"}));
    EXPECT_EQ(pass(1).lines, (Lines{"ax=-1.00", "ay=1.00", "az=-0.50", "1"}));
    EXPECT_EQ(pass(2).lines.at(3), "2");
}

// Readings are shown rounded to hundredths, halves to the even digit, a negative value that
// rounds to zero with its sign, a zero count without one.
struct ReadingCase {
    const char *name;
    std::uint16_t count;
    const char *text;
};

class ReadingTest : public ReadoutTest, public testing::WithParamInterface<ReadingCase> {};

TEST_P(ReadingTest, LinesShowTheRoundedReading) {
    const ReadingCase &c = GetParam();
    feed({all_axes(c.count)});
    run_to_upload(2);
    const std::string text = c.text;
    EXPECT_EQ(pass(0).lines, (Lines{"ax=" + text, "ay=" + text, "az=" + text, "0"}));
}

INSTANTIATE_TEST_SUITE_P(
    Counts, ReadingTest,
    testing::Values(ReadingCase{"Zero", 0x0000, "0.00"},
                    ReadingCase{"MostNegativeCount", 0x8000, "2.00"},
                    ReadingCase{"MostPositiveCount", 0x7FFF, "-2.00"},
                    ReadingCase{"OneCount", 0x0001, "-0.00"},
                    ReadingCase{"MinusOneCount", 0xFFFF, "0.00"},
                    ReadingCase{"EighthRoundsDown", static_cast<std::uint16_t>(-2048), "0.12"},
                    ReadingCase{"ThreeEighthsRoundsUp", static_cast<std::uint16_t>(-6144), "0.38"},
                    ReadingCase{"NegativeFiveEighths", 10240, "-0.62"},
                    ReadingCase{"FifteenEighths", static_cast<std::uint16_t>(-30720), "1.88"}),
    [](const auto &info) { return std::string(info.param.name); });

// A line that loses its minus sign is one character shorter: nothing of the older text may stay
// to the right of it, and a sign that comes back shows in full, every time the sign changes.
TEST_F(ReadoutTest, ShorterReadingLeavesNoStaleCharacter) {
    const auto minus_002 = static_cast<std::uint16_t>(328);  // -0.0200 g
    const auto plus_001 = static_cast<std::uint16_t>(-164);  // +0.0100 g
    feed({axes(minus_002, 0, 0), axes(plus_001, 0, 0), axes(minus_002, 0, 0), axes(plus_001, 0, 0),
          axes(plus_001, 0, 0)});
    run_to_upload(6);
    for (std::size_t k = 0; k < 5; ++k) {
        SCOPED_TRACE(k);
        const bool negative = k == 0 || k == 2;
        EXPECT_EQ(pass(k).lines.at(0), negative ? "ax=-0.02" : "ax=0.01");
        const unsigned end = negative ? 56 : 49;
        EXPECT_TRUE(dark(pass(k).image, end, 0, 128, 10)) << pass(k).image.ascii(0, 0, 128, 10);
    }
}

// Past 65535 the counter starts again at 0, shown alone on its line.
TEST_F(ReadoutTest, CounterWrapsToACleanZero) {
    feed({all_axes(0)});
    on_upload_ = [this](std::size_t uploads) {
        if (uploads == 2) board_->write_memory(board_->symbol("count"), {0xFF, 0xFF});
    };
    run_to_upload(5);
    EXPECT_EQ(pass(0).lines.at(3), "0");
    EXPECT_EQ(pass(1).lines.at(3), "65535");
    EXPECT_EQ(pass(2).lines.at(3), "0");
    EXPECT_TRUE(dark(pass(2).image, 7, 30, 128, 40)) << pass(2).image.ascii(0, 30, 128, 40);
    EXPECT_EQ(pass(3).lines.at(3), "1");
}

// Whatever the readings, the four lines keep to their cells: the longest reading is 8
// characters (56 columns), the counter 5 (35 columns), and rows 40 to 63 are never lit.
TEST_F(ReadoutTest, NothingIsDrawnOutsideTheFourLines) {
    feed({all_axes(0x7FFF), all_axes(0x8000), axes(0x0001, 0xFFFF, 0x4000), all_axes(0x7FFF),
          axes(0, 0x8000, 0x7FFF), all_axes(0x1234)});
    on_upload_ = [this](std::size_t uploads) {
        if (uploads == 4) board_->write_memory(board_->symbol("count"), {0xFE, 0xFF});  // 65534
    };
    run_to_upload(8);
    for (std::size_t k = 0; k + 1 < frames_.size(); ++k) {
        SCOPED_TRACE(k);
        const sim::PanelImage &image = pass(k).image;
        EXPECT_TRUE(dark(image, 0, 40, 128, 64)) << image.ascii(0, 40, 128, 64);
        EXPECT_TRUE(dark(image, 56, 0, 128, 30));
        EXPECT_TRUE(dark(image, 35, 30, 128, 40));
        EXPECT_EQ(pass(k).lines.size(), 4u);
    }
    EXPECT_EQ(pass(4).lines.at(3), "65535") << "the widest counter was on the panel";
    EXPECT_EQ(pass(5).lines.at(3), "0");
}

// newlib takes its conversion work areas from the heap in the first passes and reuses them:
// the break then stays where it is, inside the heap's room.
TEST_F(ReadoutTest, HeapStopsGrowingAfterTheFirstPasses) {
    feed({all_axes(0), all_axes(0x7FFF), axes(1, 0x8000, 0xFFFF), all_axes(0x4000),
          all_axes(0x0148), axes(0x2800, 0xF800, 0x8800)});
    run_to_upload(13);
    const std::uint32_t settled = pass(3).heap_break;
    const std::uint32_t heap_start = board_->symbol("_end");
    const std::uint32_t heap_limit = board_->symbol("_estack") - board_->symbol("_Min_Stack_Size");
    EXPECT_GT(settled, heap_start);
    EXPECT_LE(settled, heap_limit);
    for (std::size_t k = 3; k + 1 < frames_.size(); ++k) {
        EXPECT_EQ(pass(k).heap_break, settled) << "pass " << k;
    }
    EXPECT_TRUE(board_->console().empty()) << board_->console();
}

// One pass on the bus: the sensor's sample read, then the full-screen upload, nothing else.
TEST_F(ReadoutTest, PassIsOneSampleReadThenOneUpload) {
    feed({all_axes(0x4000)});
    run_to_upload(4);
    const auto &t = board_->spi_bus().transactions();
    constexpr std::size_t kStartUp = 29 + 32 + 2;  // panel start-up, then the two range writes
    ASSERT_GE(t.size(), kStartUp + 2 * 33);
    EXPECT_EQ(t[kStartUp - 2].mosi, (std::vector<std::uint8_t>{0x6A, 0x10}));
    EXPECT_EQ(t[kStartUp - 1].mosi, (std::vector<std::uint8_t>{0x1C, 0x00}));
    for (std::size_t k = 0; k < 2; ++k) {
        SCOPED_TRACE(k);
        const std::size_t first = kStartUp + 33 * k;
        EXPECT_EQ(t[first].device, "MPU9250");
        EXPECT_EQ(t[first].mosi,
                  (std::vector<std::uint8_t>{0xBB, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
        EXPECT_TRUE(is_upload(t, first + 1));
    }
}

}  // namespace
}  // namespace corvale::test
