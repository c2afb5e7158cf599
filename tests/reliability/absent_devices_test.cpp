// The product image with its sensor, its panel or both missing from the bus. The firmware
// detects neither: it runs its loop unchanged, a missing sensor reads as six 0xFF bytes (count -1
// on each axis, +2/32768 g, shown as "0.00"), and a missing panel still gets every upload on the
// wire. Each configuration is compared with the same run on a complete board.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "corvale/sim/board.h"
#include "devices/mpu9250.h"
#include "devices/spi_bus.h"
#include "paths.h"
#include "screen_reader.h"

namespace corvale::test {
namespace {

using sim::Board;
using sim::BoardOptions;
using sim::SpiBus;
using sim::StopReason;

// Whole passes rather than a fixed time, so both runs stop at the same point of the loop however
// long their passes take (formatting a reading takes longer or shorter with its value). Bus
// transactions: the start-up's (29 panel commands, the first upload's 32 brackets, two range
// writes), then per pass the sample read and the upload's 32 brackets.
constexpr std::size_t kPasses = 24;
constexpr std::size_t kTransactions = 29 + 32 + 2 + kPasses * (1 + 32);
constexpr sim::Cycle kPassBudget = 2'000'000;  // 125 ms at 16 MHz; a pass takes about 32 ms

struct ProductRun {
    std::unique_ptr<Board> board;
    StopReason stop;
};

ProductRun run_product(bool sensor, bool panel) {
    BoardOptions options;
    options.sensor_present = sensor;
    options.panel_present = panel;
    ProductRun r{std::make_unique<Board>(options), {}};
    r.board->load_elf(firmware_elf());
    r.board->sensor().set_constant({0.25, -0.5, 1.0});  // unused when absent
    const SpiBus &bus = r.board->spi_bus();
    r.stop = r.board->run_until([&bus] { return bus.transactions().size() >= kTransactions; },
                                kPasses * kPassBudget);
    return r;
}

std::vector<const SpiBus::Transaction *> brackets_of(Board &board, const std::string &device) {
    std::vector<const SpiBus::Transaction *> out;
    for (const auto &t : board.spi_bus().transactions()) {
        if (t.device == device) out.push_back(&t);
    }
    return out;
}

float float_at(Board &board, const char *symbol) {
    const auto bytes = board.read_memory(board.symbol(symbol), 4);
    float value;
    std::memcpy(&value, bytes.data(), 4);
    return value;
}

struct AbsentCase {
    const char *name;
    bool sensor;
    bool panel;
};

class AbsentDevice : public ::testing::TestWithParam<AbsentCase> {};

TEST_P(AbsentDevice, FirmwareRunsOnUnchanged) {
    const AbsentCase &c = GetParam();
    ProductRun reference = run_product(true, true);
    ProductRun run = run_product(c.sensor, c.panel);
    Board &board = *run.board;
    ASSERT_EQ(reference.stop.kind, StopReason::Kind::Reached) << reference.stop.message;
    ASSERT_EQ(run.stop.kind, StopReason::Kind::Reached) << run.stop.message;

    // The loop went round as often as on the complete board, within the same budget.
    const auto count = board.read_memory(board.symbol("count"), 2);
    EXPECT_EQ(count, reference.board->read_memory(reference.board->symbol("count"), 2));
    EXPECT_GE(count[0], 20u);
    EXPECT_TRUE(board.console().empty()) << board.console();

    // The same transactions, byte for byte on MOSI, to both devices whether they are there or
    // not; only what comes back (and so the text drawn) may differ.
    const auto sensor_io = brackets_of(board, "MPU9250");
    const auto reference_sensor_io = brackets_of(*reference.board, "MPU9250");
    ASSERT_EQ(sensor_io.size(), reference_sensor_io.size());
    for (std::size_t i = 0; i < sensor_io.size(); ++i) {
        ASSERT_EQ(sensor_io[i]->mosi, reference_sensor_io[i]->mosi) << "sensor bracket " << i;
    }
    const auto panel_io = brackets_of(board, "SSD1306");
    const auto reference_panel_io = brackets_of(*reference.board, "SSD1306");
    ASSERT_EQ(panel_io.size(), reference_panel_io.size());
    for (std::size_t i = 0; i < panel_io.size(); ++i) {
        ASSERT_EQ(panel_io[i]->dc, reference_panel_io[i]->dc) << "panel bracket " << i;
        if (c.sensor) {
            ASSERT_EQ(panel_io[i]->mosi, reference_panel_io[i]->mosi) << "panel bracket " << i;
        }
    }

    // The last upload on the wire is the frame buffer: its 8 data brackets hold its 8 pages.
    const auto buffer = board.read_memory(board.symbol("SSD1306_Buffer"), 1024);
    std::vector<std::uint8_t> sent;
    for (auto it = panel_io.rbegin(); it != panel_io.rend() && sent.size() < 1024; ++it) {
        if ((*it)->data_mode) sent.insert(sent.begin(), (*it)->mosi.begin(), (*it)->mosi.end());
    }
    EXPECT_EQ(sent, buffer);

    const float ax = float_at(board, "ax"), ay = float_at(board, "ay"), az = float_at(board, "az");
    if (!c.sensor) {
        EXPECT_EQ(board.read_memory(board.symbol("accelBuf"), 6),
                  std::vector<std::uint8_t>(6, 0xFF));
        for (float g : {ax, ay, az}) EXPECT_EQ(g, 2.0f / 32768.0f);
    } else {
        EXPECT_EQ(ax, float_at(*reference.board, "ax"));
        EXPECT_EQ(az, float_at(*reference.board, "az"));
    }
    if (c.panel) {
        const std::vector<std::string> lines = read_lines(board);
        ASSERT_GE(lines.size(), 4u);
        EXPECT_EQ(lines[0], "ax=0.00");
        EXPECT_EQ(lines[1], "ay=0.00");
        EXPECT_EQ(lines[2], "az=0.00");
        EXPECT_EQ(lines[3], std::to_string(count[0] - 1));
    } else {
        EXPECT_EQ(board.panel_uploads(), 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(Faults, AbsentDevice,
                         ::testing::Values(AbsentCase{"NoSensor", false, true},
                                           AbsentCase{"NoPanel", true, false},
                                           AbsentCase{"Neither", false, false}),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
}  // namespace corvale::test
