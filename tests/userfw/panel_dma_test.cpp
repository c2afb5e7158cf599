// The panel_dma user firmware: the SSD1306's set-up and four frames from two buffers by SPI1_TX
// DMA (DMA2 stream 3) with the core asleep in WFI and the stream re-armed from its TC handler,
// then the MPU9250 read full duplex by DMA2 streams 2 and 3, in 8-bit and in 16-bit frames.
#include <gtest/gtest.h>

#include <cmath>

#include "devices/mpu9250.h"
#include "devices/spi_bus.h"
#include "devices/ssd1306.h"
#include "periph/dma.h"
#include "user_board.h"

namespace corvale::sim::test {
namespace {

constexpr std::uint32_t kSpi1Dr = 0x4001'300C;
constexpr Cycle kByte = 16;  // SCK PCLK2 / 2: eight bits of two cycles
constexpr std::size_t kSetUp = 18, kFrameBytes = 1024;

struct Accel {
    double x, y, z;
};

void PrintTo(const Accel &a, std::ostream *os) {
    *os << a.x << ", " << a.y << ", " << a.z << " g";
}

class PanelDma : public ::testing::TestWithParam<Accel> {
  protected:
    // The firmware ends asleep with nothing left to wake it: the board says so.
    void run(UserBoard &user) {
        const StopReason stop = user.board.run_for(400'000);
        ASSERT_EQ(stop.kind, StopReason::Kind::Stuck) << stop.message;
        EXPECT_EQ(stop.function, "main");
    }
};

// What the console shows: WHO_AM_I, four frames, the overrun the transmit-only frames left, and
// each axis the same in 8- and 16-bit frames, in LSBs of the +-2 g range.
TEST_P(PanelDma, ReadsTheSensorInBothFrameSizes) {
    const Accel &a = GetParam();
    UserBoard user("panel_dma");
    user.board.sensor().set_constant({a.x, a.y, a.z});
    run(user);
    const std::vector<std::string> lines = user.lines();
    ASSERT_EQ(lines.size(), 4u) << user.board.console();
    EXPECT_EQ(lines[0], "who 0x71 frames 4 ovr 1");
    const double g[3] = {a.x, a.y, a.z};
    for (unsigned k = 0; k < 3; ++k) {
        const long raw = std::lround(g[k] * 16384);
        EXPECT_EQ(lines[k + 1], fmt::format("axis {} {} {}", k, raw, raw));
    }
    // On the wire: the address byte with bit 7 set, then the dummy bytes, in each bracket.
    const auto &brackets = user.board.spi_bus().transactions();
    ASSERT_EQ(brackets.size(), 4u);
    const std::vector<std::uint8_t> who{0xF5, 0x00};
    EXPECT_EQ(brackets[1].mosi, who);
    EXPECT_EQ(brackets[1].miso[1], 0x71);
    EXPECT_EQ(brackets[2].mosi.size(), 7u);
    EXPECT_EQ(brackets[3].mosi.size(), 8u);  // four 16-bit frames
    EXPECT_EQ(brackets[2].mosi[0], 0xBB);
    EXPECT_EQ(brackets[3].mosi[0], 0xBB);
    for (std::size_t i = 1; i < 7; ++i) EXPECT_EQ(brackets[3].miso[i], brackets[2].miso[i]) << i;
}

INSTANTIATE_TEST_SUITE_P(Tilts, PanelDma,
                         ::testing::Values(Accel{0.12, -0.5, 0.86}, Accel{-1.0, 0.25, 0.0},
                                           Accel{0.0, 0.0, 1.0}));

// The panel's bracket: the set-up as commands, then 4096 data bytes back to back but for the
// re-arm in each TC handler; the last buffer (the left half lit) shows; the core slept through.
TEST(PanelDmaUpload, FramesLeaveBackToBackWhileTheCoreSleeps) {
    UserBoard user("panel_dma");
    ASSERT_EQ(user.board.run_until([&] { return user.word("frames_sent") >= 1; }, 200'000).kind,
              StopReason::Kind::Reached);
    const std::uint64_t instructions = user.board.instructions();
    const Cycle at = user.board.cycles();
    ASSERT_EQ(user.board.run_until([&] { return user.word("frames_sent") >= 4; }, 200'000).kind,
              StopReason::Kind::Reached);
    EXPECT_GE(user.board.cycles() - at, 3 * kFrameBytes * kByte);
    EXPECT_LT(user.board.instructions() - instructions, 200u) << "the core was not asleep";
    EXPECT_EQ(user.board.panel_uploads(), 4u);

    const PanelImage image = user.board.panel().panel_image();
    std::string half;
    for (unsigned x = 0; x < PanelImage::kWidth; ++x) half += x < 64 ? '#' : '.';
    half += '\n';
    for (unsigned y = 0; y < PanelImage::kHeight; y += 9)
        EXPECT_EQ(image.ascii(0, y, PanelImage::kWidth, y + 1), half) << "row " << y;

    std::vector<Cycle> writes;  // the DMA's writes of DR, one a byte
    for (const Access &a : user.board.access_log())
        if (a.pc == kDmaPc && a.address == kSpi1Dr && a.write)
            for (std::uint32_t r = 0; r < a.repeat; ++r) writes.push_back(a.cycle + r * a.period);
    ASSERT_EQ(writes.size(), kSetUp + 4 * kFrameBytes);
    // At each re-arm the shift register has gone idle: the first byte passes straight into it and
    // the second fills the transmit buffer one DMA item later; then a byte every frame time.
    unsigned rearms = 0;
    for (std::size_t i = kSetUp + 2; i < writes.size(); ++i) {
        const Cycle gap = writes[i] - writes[i - 1];
        const std::size_t in_frame = (i - kSetUp) % kFrameBytes;
        SCOPED_TRACE(i);
        if (in_frame == 0) {
            EXPECT_GT(gap, kByte);
            EXPECT_LT(gap, kByte + 120) << "the TC handler's re-arm";
            ++rearms;
        } else {
            EXPECT_EQ(gap, in_frame == 1 ? Dma::kItemCycles : kByte);
        }
    }
    EXPECT_EQ(rearms, 3u);
    ASSERT_EQ(user.board.run_until([&] { return user.word("rx_done") >= 1; }, 200'000).kind,
              StopReason::Kind::Reached);
    const auto &brackets = user.board.spi_bus().transactions();
    ASSERT_FALSE(brackets.empty());
    ASSERT_EQ(brackets[0].mosi.size(), kSetUp + 4 * kFrameBytes);
    for (std::size_t i = 0; i < brackets[0].dc.size(); ++i)
        ASSERT_EQ(brackets[0].dc[i], i >= kSetUp) << i;
}

}  // namespace
}  // namespace corvale::sim::test
