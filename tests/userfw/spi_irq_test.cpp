// The spi_irq user firmware: SPI1 by its interrupt on the product's board. The panel's bytes
// go out from the TXE interrupt while the error interrupt clears the overruns nobody reads; the
// sensor is read a byte per RXNE interrupt.
#include <gtest/gtest.h>

#include "devices/mpu9250.h"
#include "devices/spi_bus.h"
#include "devices/ssd1306.h"
#include "user_board.h"

namespace corvale::sim::test {
namespace {

constexpr std::uint32_t kSpi1Dr = 0x4001'300C;
constexpr Cycle kByte = 8 * 8;  // BR /8: a bit is eight cycles
constexpr std::size_t kSetUp = 18, kFrameBytes = 1024;

struct SpiIrqRun {
    UserBoard user{"spi_irq"};
    SpiIrqRun() {
        user.board.sensor().set_constant({0.12, -0.5, 0.86});
        const StopReason stop = user.board.run_for(400'000);
        EXPECT_EQ(stop.kind, StopReason::Kind::Stuck) << stop.message;  // done, asleep for good
    }
};

TEST(SpiIrq, ThePanelFromTxeAndTheSensorFromRxne) {
    SpiIrqRun run;
    UserBoard &user = run.user;
    for (const Diagnostic &d : user.board.diagnostics()) ADD_FAILURE() << d.message;
    // Each overrun is cleared as the next byte ends: one for every two bytes sent unread.
    EXPECT_EQ(user.lines(),
              (std::vector<std::string>{"who 0x71 overruns 521", "accel 1966 -8192 14090"}));
    const auto &brackets = user.board.spi_bus().transactions();
    ASSERT_EQ(brackets.size(), 3u);
    ASSERT_EQ(brackets[0].mosi.size(), kSetUp + kFrameBytes);
    EXPECT_EQ(brackets[0].mosi[0], 0xAE);
    EXPECT_EQ(brackets[0].mosi[kSetUp - 1], 0xAF);
    EXPECT_EQ(brackets[1].mosi, (std::vector<std::uint8_t>{0xF5, 0x00}));
    EXPECT_EQ(brackets[1].miso[1], 0x71);
    EXPECT_EQ(brackets[2].miso,
              (std::vector<std::uint8_t>{0x00, 0x07, 0xAE, 0xE0, 0x00, 0x37, 0x0A}));

    const PanelImage image = user.board.panel().panel_image();
    std::string stripes;
    for (unsigned x = 0; x < PanelImage::kWidth; ++x) stripes += x % 16 < 8 ? '#' : '.';
    for (unsigned y = 0; y < PanelImage::kHeight; y += 7)
        EXPECT_EQ(image.ascii(0, y, PanelImage::kWidth, y + 1), stripes + "\n") << "row " << y;
}

// A byte per interrupt: the handler writes the next byte after RXNE of the last, that is a
// frame plus the interrupt's entry and the handler's work after the write before.
TEST(SpiIrq, EachSensorByteWaitsForTheRxneInterrupt) {
    SpiIrqRun run;
    const auto &brackets = run.user.board.spi_bus().transactions();
    ASSERT_EQ(brackets.size(), 3u);
    std::vector<Cycle> writes;
    for (const Access &a : run.user.board.access_log())
        if (a.address == kSpi1Dr && a.write && a.cycle >= brackets[2].start &&
            a.cycle <= brackets[2].end)
            writes.push_back(a.cycle);
    ASSERT_EQ(writes.size(), 7u);
    for (std::size_t i = 1; i < writes.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_GE(writes[i] - writes[i - 1], kByte + 12);  // at least the exception entry
        EXPECT_LT(writes[i] - writes[i - 1], kByte + 80);
    }
}

}  // namespace
}  // namespace corvale::sim::test
