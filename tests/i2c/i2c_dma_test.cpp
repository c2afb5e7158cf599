// I2C1 fed and drained by DMA1 (I2C1_TX on stream 6, I2C1_RX on stream 0, channel 1): a whole
// frame goes to the I2C panel by DMA and shows there, with the polled write's bytes and wire
// time; the MPU9250's registers come in by DMA with LAST making the last byte the NACKed one.
#include <gtest/gtest.h>

#include "devices/i2c_bus.h"
#include "devices/mpu9250.h"
#include "devices/ssd1306.h"
#include "firmware_run.h"
#include "paths.h"
#include "periph/dma.h"

namespace corvale::test {
namespace {

constexpr std::uint32_t kI2c1Dr = 0x4000'5410;
constexpr std::uint32_t kFastCcr = 0x8000 | 13, kFastTrise = 5;  // 400 kHz at PCLK1 16 MHz

std::unique_ptr<sim::Board> i2c_board(bool panel, bool sensor) {
    sim::BoardOptions options;
    options.panel_on_i2c = panel;
    options.sensor_on_i2c = sensor;
    auto board = board_at(test_image("i2c_probe"), "main", options);
    call_ok(*board, "probe_i2c_init", {kFastCcr, kFastTrise});
    return board;
}

std::size_t dma_accesses(const sim::Board &board, std::uint32_t address, bool write) {
    std::size_t n = 0;
    for (const sim::Access &a : board.access_log())
        if (a.pc == sim::kDmaPc && a.write == write && a.address == address) n += a.repeat;
    return n;
}

TEST(I2cDma, AFrameWrittenByDmaShowsOnThePanelAsThePolledOneDoes) {
    auto board = i2c_board(true, false);
    board->write_memory(board->symbol("probe_buffer"),
                        {0x00, 0x8D, 0x14, 0x20, 0x00, 0x21, 0, 127, 0x22, 0, 7, 0xAF});
    ASSERT_EQ(call_ok(*board, "probe_i2c_write", {0x3C, 12}).r0, 0u);
    std::vector<std::uint8_t> frame = {0x40};
    for (unsigned i = 0; i < 1024; ++i) frame.push_back(static_cast<std::uint8_t>(i * 37 + 11));
    board->write_memory(board->symbol("probe_buffer"), frame);
    ASSERT_EQ(call_ok(*board, "probe_i2c_write", {0x3C, 1025}).r0, 0u);
    ASSERT_EQ(call_ok(*board, "probe_i2c_write_dma", {0x3C, 1025}).r0, 0u);

    const auto &t = board->i2c_bus().transactions();
    ASSERT_EQ(t.size(), 3u);
    const sim::I2cBus::Transaction &polled = t[1], &dma = t[2];
    EXPECT_EQ(dma.device, "SSD1306");
    EXPECT_EQ(dma.bytes, frame);
    EXPECT_EQ(dma.bytes, polled.bytes);
    EXPECT_TRUE(std::all_of(dma.acks.begin(), dma.acks.end(), [](bool a) { return a; }));
    // Both keep the bytes back to back: the same time on the wire to a few cycles.
    const auto length = [](const sim::I2cBus::Transaction &x) { return x.end - x.start; };
    EXPECT_LT(
        length(dma) > length(polled) ? length(dma) - length(polled) : length(polled) - length(dma),
        40u);
    EXPECT_EQ(dma_accesses(*board, kI2c1Dr, true), 1024u + 1);
    const sim::Ssd1306 &panel = board->panel();
    EXPECT_TRUE(panel.display_on());
    for (unsigned i = 0; i < 1024; ++i)
        for (unsigned bit = 0; bit < 8; ++bit)
            ASSERT_EQ(panel.ram_pixel(i % 128, (i / 128) * 8 + bit), (frame[1 + i] >> bit) & 1)
                << "byte " << i << " bit " << bit;
    for (const sim::Diagnostic &d : board->diagnostics()) ADD_FAILURE() << d.message;
}

class I2cDmaRead : public testing::TestWithParam<unsigned> {};

TEST_P(I2cDmaRead, SensorRegistersComeInByDmaAndLastNacksTheFinalByte) {
    const unsigned length = GetParam();
    auto board = i2c_board(false, true);
    board->sensor().set_constant({0.5, -0.25, 0.75});
    const std::uint8_t first = sim::mpu9250_reg::kAccelXoutH;
    ASSERT_EQ(call_ok(*board, "probe_i2c_read_dma", {0x68, first, length}).r0, 0u);
    const auto got = board->read_memory(board->symbol("probe_buffer"), length + 1);
    std::vector<std::uint8_t> want;
    for (unsigned i = 0; i < length; ++i)
        want.push_back(board->sensor().register_value(static_cast<std::uint8_t>(first + i)));
    want.push_back(0);  // nothing past the stream's last item
    EXPECT_EQ(got, want);
    const auto &t = board->i2c_bus().transactions();
    ASSERT_EQ(t.size(), 2u);
    EXPECT_TRUE(t[1].read);
    EXPECT_EQ(t[1].device, "MPU9250");
    ASSERT_EQ(t[1].bytes.size(), length) << "the master stopped after the NACKed byte";
    std::vector<bool> acks(length, true);
    acks.back() = false;
    EXPECT_EQ(t[1].acks, acks);
    EXPECT_EQ(dma_accesses(*board, kI2c1Dr, false), length);
    for (const sim::Diagnostic &d : board->diagnostics()) ADD_FAILURE() << d.message;
}

INSTANTIATE_TEST_SUITE_P(Lengths, I2cDmaRead, testing::Values(2u, 6u, 14u));

}  // namespace
}  // namespace corvale::test
