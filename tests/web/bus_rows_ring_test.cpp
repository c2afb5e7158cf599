// The rows a small ring keeps, once it has wrapped many times, against the same rows of one that
// never wrapped, both fed the same brackets: a slot written over must hold its new row only
// (bytes, D/C, words, RAM mapping, register), and pixels must find the same bytes through it.
#include <gtest/gtest.h>

#include "view/trace.h"
#include "web_fixture.h"

namespace corvale::test {
namespace {

using sim::I2cBus;
using sim::SpiBus;
using sim::web::BusRow;
using sim::web::BusRows;

struct RingCase {
    const char *name;
    std::string image;
    bool on_i2c;
    std::size_t capacity;
    sim::Cycle cycles;
};

void PrintTo(const RingCase &c, std::ostream *os) {
    *os << c.name;
}

class BusRowsRing : public ::testing::TestWithParam<RingCase> {};

void expect_same_row(const BusRow &got, const BusRow &want) {
    EXPECT_EQ(got.index, want.index);
    EXPECT_EQ(got.device, want.device);
    EXPECT_EQ(got.text, want.text);
    EXPECT_EQ(got.start, want.start);
    EXPECT_EQ(got.end, want.end);
    EXPECT_EQ(got.trace_line(), want.trace_line());
    EXPECT_EQ(got.ram_start, want.ram_start);
    EXPECT_EQ(got.first_data_byte, want.first_data_byte);
    EXPECT_EQ(got.data_bytes, want.data_bytes);
    EXPECT_EQ(got.sensor_register, want.sensor_register);
}

TEST_P(BusRowsRing, WrittenOverSlotsHoldTheirNewRowsOnly) {
    const RingCase &c = GetParam();
    sim::BoardOptions options;
    options.panel_on_i2c = c.on_i2c;
    options.sensor_on_i2c = c.on_i2c;
    options.strict = false;
    sim::Board board(options);
    board.load_elf(c.image);
    BusRows all(1u << 20), ring(c.capacity);
    // Both take the brackets as they close, reading the panel's pointer at the same moment.
    all.attach(board);
    const auto all_spi = board.spi_bus().on_transaction;
    const auto all_i2c = board.i2c_bus().on_transaction;
    ring.attach(board);
    const auto ring_spi = board.spi_bus().on_transaction;
    const auto ring_i2c = board.i2c_bus().on_transaction;
    board.spi_bus().on_transaction = [&](const SpiBus::Transaction &t) {
        all_spi(t);
        ring_spi(t);
    };
    board.i2c_bus().on_transaction = [&](const I2cBus::Transaction &t) {
        all_i2c(t);
        ring_i2c(t);
    };
    board.run_for(c.cycles);

    ASSERT_EQ(ring.next_index(), all.next_index());
    ASSERT_GT(ring.next_index(), 3 * c.capacity) << "the ring went round several times";
    ASSERT_EQ(ring.first_kept(), ring.next_index() - c.capacity);
    EXPECT_EQ(ring.find(ring.first_kept() - 1), nullptr) << "a row written over is gone";
    const auto kept = ring.since(0);
    ASSERT_EQ(kept.size(), c.capacity);
    for (const BusRow &row : kept) {
        SCOPED_TRACE(row.index);
        expect_same_row(row, *all.find(row.index));
    }
    for (unsigned y = 0; y < sim::PanelImage::kHeight; y += 3) {
        for (unsigned x = 0; x < sim::PanelImage::kWidth; x += 5) {
            SCOPED_TRACE(fmt::format("pixel ({}, {})", x, y));
            const auto got = ring.pixel_source(x, y);
            const auto want = all.pixel_source(x, y);
            // The newest row that set the byte: found through the ring while it is kept, and
            // then no older row is.
            const bool kept_there = want && want->row >= ring.first_kept();
            ASSERT_EQ(got.has_value(), kept_there);
            if (!got) continue;
            EXPECT_EQ(got->row, want->row);
            EXPECT_EQ(got->byte, want->byte);
        }
    }
}

// Capacities that are no multiple of a pass (33 brackets of the product: 1 sensor read, 8 pages
// of 3 commands and 128 data bytes), so slots change between short and long rows and between
// devices; the I2C panel's 1025-byte transfers between the set-up's short ones.
INSTANTIATE_TEST_SUITE_P(
    Capacities, BusRowsRing,
    ::testing::Values(RingCase{"product_7", firmware_elf(), false, 7, 20'000'000},
                      RingCase{"product_50", firmware_elf(), false, 50, 20'000'000},
                      RingCase{"i2c_panel_3", test_image("i2c_panel"), true, 3, 20'000'000}),
    [](const auto &info) { return std::string(info.param.name); });

}  // namespace
}  // namespace corvale::test
