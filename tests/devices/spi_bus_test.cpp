// The SPI bus: chip-select routing, D/C per byte, bracket records, conflicts and misframing.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "devices/mpu9250.h"
#include "devices/spi_bus.h"
#include "devices/ssd1306.h"
#include "fake_pins.h"

namespace corvale::sim {
namespace {

using testing::FakePins;
// Port-A pin numbers: both chip selects are active low, and D/C low means a command.
constexpr unsigned kCsSensor = 0, kCsPanel = 1, kDc = 10;
constexpr PinLevel kLow = PinLevel::Low, kHigh = PinLevel::High;

// Wires the real sensor and panel models to a real bus over fake pins. A test lowers a chip
// select, sends frames and raises it again; the bus routes the bytes by pin level and closes its
// record on the rising edge. Problems reported by the bus, and by the panel through it, collect in
// diags. FakePins starts with all lines high, so nothing is selected at first.
class SpiBusTest : public ::testing::Test {
  protected:
    FakePins pins;
    std::vector<Diagnostic> diags;
    Mpu9250 sensor{[](Cycle c) { return static_cast<double>(c) * 1e-6; }};
    Ssd1306 panel;
    // Keep this below pins and diags: members are built in this order and destroyed in reverse, so
    // both exist before the bus can use them and outlast it.
    SpiBus bus{pins, [this](const Diagnostic &d) { diags.push_back(d); }};
    Cycle now = 100;
    SpiFrameFormat mode0{};

    void SetUp() override {
        // The line starts high, so this is a real change, and tests begin in command mode.
        pins.set(kDc, kLow, 0);
        bus.attach_sensor(&sensor);
        bus.attach_panel(&panel);
    }
    // Sends one frame at the current chip-select levels and moves the clock by its length, 8 or 16
    // times bit_cycles. The caller must have set the pins.
    std::uint16_t frame(std::uint16_t mosi, const SpiFrameFormat &f) {
        const Cycle start = now;
        now += (f.sixteen_bit ? 16 : 8) * f.bit_cycles;
        return bus.exchange(mosi, f, start, now);
    }
    // Sends the bytes as mode-0 frames inside one chip-select pulse. The clock moves 4 cycles
    // before each edge, so the falling edge is at the caller's now + 4 and the rising edge at the
    // final now.
    std::vector<std::uint8_t> bracket(unsigned cs, const std::vector<std::uint8_t> &bytes) {
        pins.set(cs, kLow, now += 4);
        std::vector<std::uint8_t> miso;
        for (auto b : bytes) miso.push_back(static_cast<std::uint8_t>(frame(b, mode0)));
        pins.set(cs, kHigh, now += 4);
        return miso;
    }
    std::size_t count(Diagnostic::Kind kind) const {
        return std::count_if(diags.begin(), diags.end(),
                             [kind](const Diagnostic &d) { return d.kind == kind; });
    }
};

// A bracket still open at the end is no record yet, but it is reported as unfinished with its
// bytes; an open bracket with no frame in it is nothing.
TEST_F(SpiBusTest, OpenBracketsAreReportedAsUnfinished) {
    // A closed bracket comes first, to show that it stays out of the unfinished list.
    bracket(kCsSensor, {0x75 | 0x80, 0xFF});
    pins.set(kCsPanel, kLow, now += 4);
    EXPECT_TRUE(bus.unfinished().empty()) << "no frame yet";
    const Cycle opened = now;
    frame(0xAE, mode0);
    pins.set(kCsSensor, kLow, now += 4);  // opened after the frame: nothing in it
    const auto open = bus.unfinished();
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(open[0].device, SpiBus::kPanelName);
    EXPECT_EQ(open[0].start, opened);
    // Zero stands for an end that has not come yet.
    EXPECT_EQ(open[0].end, 0u);
    EXPECT_EQ(open[0].mosi, (std::vector<std::uint8_t>{0xAE}));
    EXPECT_EQ(bus.transactions().size(), 1u) << "only the closed bracket is recorded";
}

TEST_F(SpiBusTest, ChipSelectRoutesBytesAndRecordsBrackets) {
    EXPECT_EQ(bracket(kCsSensor, {0x75 | 0x80, 0xFF}), (std::vector<std::uint8_t>{0x00, 0x71}));
    // Taken before the call, since bracket moves the clock on; it must equal the recorded start.
    const Cycle panel_low = now + 4;
    EXPECT_EQ(bracket(kCsPanel, {0xAF}),
              (std::vector<std::uint8_t>{0xFF}));  // panel never drives MISO
    EXPECT_TRUE(panel.display_on());
    EXPECT_EQ(sensor.register_value(0x6B), 0x01);  // the panel's byte did not reach the sensor

    const auto &t = bus.transactions();
    ASSERT_EQ(t.size(), 2u);
    EXPECT_EQ(t[0].device, "MPU9250");
    EXPECT_EQ(t[0].mosi, (std::vector<std::uint8_t>{0xF5, 0xFF}));
    EXPECT_EQ(t[0].miso, (std::vector<std::uint8_t>{0x00, 0x71}));
    EXPECT_EQ(t[1].device, "SSD1306");
    EXPECT_EQ(t[1].mosi, std::vector<std::uint8_t>{0xAF});
    EXPECT_FALSE(t[1].data_mode);
    EXPECT_EQ(t[1].start, panel_low);
    EXPECT_EQ(t[1].end, now);
    EXPECT_TRUE(diags.empty());
}

TEST_F(SpiBusTest, DataCommandLineSampledAtEachByte) {
    pins.set(kCsPanel, kLow, now);
    frame(0x81, mode0);  // contrast command
    pins.set(kDc, kHigh, now);
    frame(0x12, mode0);  // D/C high: display data, which drops the waiting command
    pins.set(kDc, kLow, now);
    frame(0xA7, mode0);  // a command again
    pins.set(kCsPanel, kHigh, now);
    EXPECT_EQ(panel.ram()[0], 0x12);
    // The data byte cancelled the waiting contrast command, so the contrast is still at its reset
    // value instead of 0x12.
    EXPECT_EQ(panel.contrast(), 0x7F);
    EXPECT_TRUE(panel.inverse());
    ASSERT_EQ(bus.transactions().size(), 1u);
    const auto &t = bus.transactions()[0];
    // The single flag is false although the middle byte was data; for a mixed bracket, read dc,
    // which has one entry per byte.
    EXPECT_FALSE(t.data_mode);
    EXPECT_EQ(t.dc, (std::vector<bool>{false, true, false}));
    ASSERT_EQ(count(Diagnostic::Kind::GuestError), 1u);  // the dropped command, via the bus
}

TEST_F(SpiBusTest, CommandParametersSurviveChipSelectBrackets) {
    // The command and its parameter arrive in separate brackets, so the panel must keep a
    // half-received command when it is deselected.
    bracket(kCsPanel, {0x81});
    bracket(kCsPanel, {0x3F});
    EXPECT_EQ(panel.contrast(), 0x3F);
    EXPECT_EQ(bus.transactions().size(), 2u);
}

TEST_F(SpiBusTest, NothingSelectedOrAbsentDeviceReadsHigh) {
    // With both chip selects high the frame still gets a record, under the name none, and MISO
    // reads as an undriven high line.
    EXPECT_EQ(frame(0x00, mode0), 0xFF);
    ASSERT_EQ(bus.transactions().size(), 1u);
    EXPECT_EQ(bus.transactions()[0].device, "none");
    EXPECT_EQ(bus.transactions()[0].mosi, std::vector<std::uint8_t>{0x00});
    EXPECT_EQ(panel.ram()[0], 0x00);
    EXPECT_EQ(sensor.register_value(0x6B), 0x01);

    bus.attach_sensor(nullptr);
    EXPECT_EQ(bracket(kCsSensor, {0xBB, 0xFF, 0xFF}),
              (std::vector<std::uint8_t>{0xFF, 0xFF, 0xFF}));
    bus.attach_panel(nullptr);
    bracket(kCsPanel, {0xAE});  // nobody there: no crash, bracket still recorded
    // The name belongs to the chip-select line, so it stays even with no device attached.
    EXPECT_EQ(bus.transactions().back().device, "SSD1306");
    EXPECT_TRUE(diags.empty());
}

TEST_F(SpiBusTest, BothSelectedIsOneConflictPerOverlap) {
    pins.set(kCsSensor, kLow, now);
    pins.set(kCsPanel, kLow, now);
    pins.set(kCsPanel, kHigh, now);
    pins.set(kCsSensor, kHigh, now);
    EXPECT_TRUE(diags.empty());  // chip selects low with no clock: no traffic, no record
    EXPECT_TRUE(bus.transactions().empty());

    pins.set(kCsSensor, kLow, now);
    pins.set(kCsPanel, kLow, now);
    EXPECT_EQ(frame(0xF5, mode0), 0x00);
    EXPECT_EQ(frame(0xFF, mode0), 0x71);  // MISO is the sensor's answer
    pins.set(kCsPanel, kHigh, now);
    pins.set(kCsSensor, kHigh, now);
    // Two frames within one overlap make one report, and each selected device still gets its own
    // record.
    ASSERT_EQ(count(Diagnostic::Kind::BusConflict), 1u);
    // The first entry is the conflict, so it must be reported before the panel complains about the
    // bytes.
    EXPECT_NE(diags[0].message.find("PA0 and PA1"), std::string::npos);
    // The panel took both bytes as commands: 0xF5 unknown, 0xFF unknown.
    EXPECT_EQ(count(Diagnostic::Kind::GuestError), 2u);
    ASSERT_EQ(bus.transactions().size(), 2u);

    // Both lines went high in between, so this is a new overlap and is reported again.
    pins.set(kCsSensor, kLow, now);
    pins.set(kCsPanel, kLow, now);
    frame(0xFF, mode0);
    EXPECT_EQ(count(Diagnostic::Kind::BusConflict), 2u);
}

TEST_F(SpiBusTest, RecordingOffStillTellsListeners) {
    std::vector<std::string> closed;
    bus.on_transaction = [&](const SpiBus::Transaction &t) { closed.push_back(t.device); };
    std::vector<std::pair<std::uint16_t, std::uint16_t>> frames;
    // Called per frame with the values as master and device exchanged them, before any grouping
    // into brackets.
    bus.on_frame_bits = [&](std::uint16_t mosi, std::uint16_t miso, const SpiFrameFormat &, Cycle,
                            Cycle) {
        frames.push_back({mosi, miso});
    };
    bus.set_recording(false);
    bracket(kCsSensor, {0xF5, 0xFF});
    frame(0x42, mode0);
    EXPECT_TRUE(bus.transactions().empty());
    // The unselected frame reaches the listener as well, so turning recording off affects the
    // stored history and not the callbacks.
    EXPECT_EQ(closed, (std::vector<std::string>{"MPU9250", "none"}));
    using F = std::pair<std::uint16_t, std::uint16_t>;
    EXPECT_EQ(frames, (std::vector<F>{{0xF5, 0x00}, {0xFF, 0x71}, {0x42, 0xFF}}));
}

// Frames as the master writes them, the bytes the device must receive in wire order, and whether a
// mode report is due.
struct FramingCase {
    const char *name;
    SpiFrameFormat format;
    std::vector<std::uint16_t> frames;
    std::vector<std::uint8_t> device_saw;
    bool reported;
};

class SpiFramingTest : public SpiBusTest, public ::testing::WithParamInterface<FramingCase> {};

TEST_P(SpiFramingTest, DeviceSeesBytesAsTheWireCarriesThem) {
    const auto &c = GetParam();
    pins.set(kCsPanel, kLow, now);
    for (auto f : c.frames) frame(f, c.format);
    pins.set(kCsPanel, kHigh, now);
    ASSERT_EQ(bus.transactions().size(), 1u);
    EXPECT_EQ(bus.transactions()[0].mosi, c.device_saw);
    // One report is expected however many frames are sent, because the format does not change
    // within a case.
    EXPECT_EQ(count(Diagnostic::Kind::BusMode), c.reported ? 1u : 0u);
}

SpiFrameFormat framing(bool cpol, bool cpha, bool lsb, bool sixteen) {
    // Fields not set here, bit_cycles among them, keep their defaults.
    SpiFrameFormat f;
    f.cpol = cpol;
    f.cpha = cpha;
    f.lsb_first = lsb;
    f.sixteen_bit = sixteen;
    return f;
}

// LSB first reverses the whole frame: 0x01 arrives as 0x80, and the 16-bit 0x0001 as 80 00. In
// mode 1 the device sees the stream one bit late: FF with a leading 0 is 7F, 00 after a 1 is 80,
// and 81 after a 0 is 40. Modes 2 and 3 deliver the byte intact but are still reported. The names
// become part of the test names, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Framings, SpiFramingTest,
    ::testing::Values(
        FramingCase{"Mode0", framing(0, 0, 0, 0), {0xA5, 0x01}, {0xA5, 0x01}, false},
        FramingCase{"LsbFirst", framing(0, 0, 1, 0), {0x01, 0xAF}, {0x80, 0xF5}, true},
        FramingCase{"SixteenBit", framing(0, 0, 0, 1), {0xAEAF}, {0xAE, 0xAF}, true},
        FramingCase{"SixteenBitLsbFirst",
                    framing(0, 0, 1, 1),
                    {0x0001, 0x8000},
                    {0x80, 0x00, 0x00, 0x01},
                    true},
        // One bit late: the bit before each frame (the last one on the wire, 0 at first) leads.
        FramingCase{"Mode1", framing(0, 1, 0, 0), {0xFF, 0x00, 0x81}, {0x7F, 0x80, 0x40}, true},
        FramingCase{"Mode2", framing(1, 0, 0, 0), {0xA5}, {0xA5}, true},
        FramingCase{"Mode3", framing(1, 1, 0, 0), {0xA5}, {0xA5}, true}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(SpiBusTest, LsbFirstMasterReadsTheAnswerReversed) {
    const auto lsb = framing(0, 0, 1, 0);
    pins.set(kCsSensor, kLow, now);
    frame(0xAF, lsb);                   // 0xF5 bit-reversed: the sensor sees a read of WHO_AM_I
    EXPECT_EQ(frame(0xFF, lsb), 0x8E);  // 0x71 bit-reversed
    pins.set(kCsSensor, kHigh, now);
    ASSERT_EQ(count(Diagnostic::Kind::BusMode), 1u);
    EXPECT_NE(diags[0].message.find("bit-reversed"), std::string::npos) << diags[0].message;
}

TEST_F(SpiBusTest, SixteenBitFrameReadsTwoRegisters) {
    // Address byte and first register in one frame, then two registers per frame, high first.
    const auto sixteen = framing(0, 0, 0, 1);
    pins.set(kCsSensor, kLow, now);
    // The bus splits the frame into F5 and FF; the answers 00 and 71 come back joined as 0x0071.
    EXPECT_EQ(frame(0xF5FF, sixteen), 0x0071);
    pins.set(kCsSensor, kHigh, now);
    // A new bracket makes the next byte an address again. F4 starts at 0x74, and the second frame
    // carries on with 0x75 and 0x76.
    pins.set(kCsSensor, kLow, now);
    EXPECT_EQ(frame(0xF4FF, sixteen), 0x0000);  // FIFO_R_W
    EXPECT_EQ(frame(0xFFFF, sixteen), 0x7100);  // WHO_AM_I, then reserved 0x76
    pins.set(kCsSensor, kHigh, now);
}

TEST_F(SpiBusTest, ModeReportedOncePerChange) {
    pins.set(kCsPanel, kLow, now);
    // Reports fall on the first, third and last entries. Returning to mode 0 is not reported, but
    // it ends the earlier misframing, so the same LSB-first format counts as new afterwards.
    const SpiFrameFormat sequence[] = {framing(0, 0, 1, 0),
                                       framing(0, 0, 1, 0),
                                       framing(0, 0, 0, 1),
                                       framing(0, 0, 0, 1),
                                       mode0,
                                       mode0,
                                       framing(0, 0, 1, 0)};
    for (const auto &f : sequence) frame(0xE3, f);
    pins.set(kCsPanel, kHigh, now);
    EXPECT_EQ(count(Diagnostic::Kind::BusMode), 3u);
    // Unselected frames reach no device and are not judged.
    frame(0xE3, framing(1, 1, 0, 0));
    EXPECT_EQ(count(Diagnostic::Kind::BusMode), 3u);
}

}  // namespace
}  // namespace corvale::sim
