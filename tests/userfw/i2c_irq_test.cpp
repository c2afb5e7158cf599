// The i2c_irq user firmware: I2C1 by its event and error interrupts, with the panel and the
// sensor on I2C: the absent address's NACK (AF in the error interrupt), the panel's set-up and
// frame, the 1-, 2- (POS) and 6-byte receive sequences, at 100 kHz and in fast mode with DUTY 0
// and 1; what the bus carried, its timing and what the console and the panel show.
#include <gtest/gtest.h>

#include <cmath>

#include "devices/i2c_bus.h"
#include "devices/mpu9250.h"
#include "devices/ssd1306.h"
#include "user_board.h"

namespace corvale::sim::test {
namespace {

struct SpeedCase {
    const char *image;
    Cycle scl;  // one SCL period in HCLK cycles (PCLK1 16 MHz)
};

void PrintTo(const SpeedCase &c, std::ostream *os) {
    *os << c.image;
}

class I2cIrq : public ::testing::TestWithParam<SpeedCase> {
  protected:
    static BoardOptions on_i2c() {
        BoardOptions o;
        o.panel_on_i2c = o.sensor_on_i2c = true;
        return o;
    }
    void run(UserBoard &user) {
        const StopReason stop = user.board.run_for(3'000'000);
        ASSERT_EQ(stop.kind, StopReason::Kind::Stuck) << stop.message;  // done, asleep for good
        EXPECT_EQ(stop.function, "main");
    }
};

std::string acks(const I2cBus::Transaction &t) {
    std::string s;
    for (bool a : t.acks) s += a ? 'a' : 'n';
    return s;
}

TEST_P(I2cIrq, TransfersCarryTheSequencesAcknowledgesAndFigures) {
    const SpeedCase &c = GetParam();
    UserBoard user(c.image, on_i2c());
    user.board.sensor().set_constant({0.12, -0.5, 0.86});
    run(user);
    for (const Diagnostic &d : user.board.diagnostics()) ADD_FAILURE() << d.message;
    EXPECT_EQ(user.lines(), (std::vector<std::string>{"0x50 nack", "who 0x71", "x 1966",
                                                      "accel 1966 -8192 14090"}));
    EXPECT_EQ(user.word("nack_seen"), 1u);

    const auto &t = user.board.i2c_bus().transactions();
    struct Expected {
        const char *device;
        unsigned address;
        bool read;
        std::size_t bytes;
        std::string acks;
    };
    const Expected expected[] = {
        {"none", 0x50, false, 0, ""},
        {"SSD1306", 0x3C, false, 17, std::string(17, 'a')},
        {"SSD1306", 0x3C, false, 1025, std::string(1025, 'a')},
        {"MPU9250", 0x68, false, 1, "a"},
        {"MPU9250", 0x68, true, 1, "n"},  // one byte: ACK cleared before ADDR clears
        {"MPU9250", 0x68, false, 1, "a"},
        {"MPU9250", 0x68, true, 2, "an"},  // POS: the NACK on the second
        {"MPU9250", 0x68, false, 1, "a"},
        {"MPU9250", 0x68, true, 6, "aaaaan"},  // ACK cleared at BTF with three to go
    };
    ASSERT_EQ(t.size(), std::size(expected));
    for (std::size_t i = 0; i < t.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(t[i].device, expected[i].device);
        EXPECT_EQ(t[i].address, expected[i].address);
        EXPECT_EQ(t[i].read, expected[i].read);
        EXPECT_EQ(t[i].bytes.size(), expected[i].bytes);
        EXPECT_EQ(acks(t[i]), expected[i].acks);
        EXPECT_EQ(t[i].ack, i != 0);
    }
    // A byte is nine SCL periods, START one. Past the handlers' work between the address and the
    // first data byte (ADDR, then TXE: some 180 cycles at any speed), the TXE interrupt keeps
    // the frame's bytes back to back.
    const Cycle frame = t[2].end - t[2].start, on_the_wire = (1 + 1026 * 9) * c.scl;
    ASSERT_GE(frame, on_the_wire);
    EXPECT_LT(frame - on_the_wire, 200u);
    // The repeated START follows the register byte: the read begins where the write ends.
    EXPECT_EQ(t[4].start, t[3].end);
    EXPECT_EQ(t[8].start, t[7].end);
}

INSTANTIATE_TEST_SUITE_P(Speeds, I2cIrq,
                         ::testing::Values(SpeedCase{"i2c_irq0", 2 * 80},   // standard, CCR 80
                                           SpeedCase{"i2c_irq1", 3 * 14},   // fast, DUTY 0
                                           SpeedCase{"i2c_irq2", 25 * 2}),  // fast, DUTY 1
                         [](const auto &info) { return std::string(info.param.image); });

// The frame lands in the panel's RAM through the 0x40 control byte: a box round the edge.
TEST(I2cIrqPanel, TheFrameShowsABoxRoundTheEdge) {
    BoardOptions o;
    o.panel_on_i2c = o.sensor_on_i2c = true;
    UserBoard user("i2c_irq2", o);
    ASSERT_EQ(user.board.run_for(3'000'000).kind, StopReason::Kind::Stuck);
    const PanelImage image = user.board.panel().panel_image();
    const std::string full(PanelImage::kWidth, '#');
    const std::string sides = "#" + std::string(PanelImage::kWidth - 2, '.') + "#";
    for (unsigned y = 0; y < PanelImage::kHeight; ++y) {
        const bool edge = y == 0 || y == PanelImage::kHeight - 1;
        ASSERT_EQ(image.ascii(0, y, PanelImage::kWidth, y + 1), (edge ? full : sides) + "\n")
            << "row " << y;
    }
}

}  // namespace
}  // namespace corvale::sim::test
