// The bus as rows: one pass of the product, the I2C panel's uploads, the words of single
// brackets, and from a pixel to the data byte that set it.
#include <gtest/gtest.h>

#include "devices/mpu9250.h"
#include "web_fixture.h"

namespace corvale::test {
namespace {

using sim::SpiBus;
using sim::web::BusRow;
using sim::web::BusRows;
using sim::web::Session;

// Every pixel of the last frame against the bit of the byte its source row gave it: a wrong
// column, page, bit order or walk shows as a pixel whose byte says otherwise. The live map and
// the frame's own rows must name the same byte.
void expect_pixels_follow_their_bytes(const Session &session) {
    const sim::web::PastView frame = session.seek(session.board().cycles() - 1);
    ASSERT_FALSE(frame.rebuilt);
    unsigned lit = 0;
    for (unsigned y = 0; y < sim::PanelImage::kHeight; ++y) {
        for (unsigned x = 0; x < sim::PanelImage::kWidth; ++x) {
            SCOPED_TRACE(fmt::format("pixel ({}, {})", x, y));
            const auto source = frame.pixel_source(x, y);
            ASSERT_TRUE(source);
            const auto live = session.pixel_source(x, y);
            ASSERT_TRUE(live);
            EXPECT_EQ(live->row, source->row);
            EXPECT_EQ(live->byte, source->byte);
            const BusRow *row = session.rows().find(source->row);
            ASSERT_NE(row, nullptr);
            ASSERT_LT(source->byte, row->to_device().size());
            const std::uint8_t byte = row->to_device()[source->byte];
            const auto bit = frame.controller.ram_bit_at(x, y, frame.state.cycles);
            ASSERT_TRUE(bit);
            ASSERT_EQ(((byte >> (bit->row % 8)) & 1) != 0, frame.state.panel.at(x, y));
            lit += frame.state.panel.at(x, y);
        }
    }
    EXPECT_GT(lit, 100u) << "a panel with something on it";
}

TEST(BusRowsPass, IsTheSensorReadAndTheThirtyTwoBracketUpload) {
    Session session(firmware_elf(), {}, {0.12, -0.5, 0.86});
    session.advance_frames(3, kFrameBudget);
    const auto rows = session.last_frame_rows();
    ASSERT_EQ(rows.size(), 33u);

    const BusRow &read = rows[0];
    EXPECT_EQ(read.device, "MPU9250");
    EXPECT_EQ(read.text, "MPU9250 read ACCEL_XOUT_H, 6 bytes");
    ASSERT_EQ(read.to_device().size(), 7u);
    EXPECT_EQ(read.to_device()[0], 0x80 | sim::mpu9250_reg::kAccelXoutH);
    const auto answer = read.from_device();
    for (unsigned i = 0; i < 6; ++i)
        EXPECT_EQ(answer[1 + i], session.board().sensor().reg(sim::mpu9250_reg::kAccelXoutH + i));

    for (unsigned page = 0; page < 8; ++page) {
        SCOPED_TRACE(page);
        const BusRow *r = &rows[1 + 4 * page];
        EXPECT_EQ(r[0].text, fmt::format("SSD1306 command B{}", page));
        EXPECT_EQ(r[1].text, "SSD1306 command 00");
        EXPECT_EQ(r[2].text, "SSD1306 command 10");
        EXPECT_EQ(r[3].text, fmt::format("SSD1306 data, page {}, 128 bytes", page));
        ASSERT_TRUE(r[3].ram_start);
        EXPECT_EQ(*r[3].ram_start, (sim::Ssd1306::RamPointer{0, page}));
        EXPECT_FALSE(r[0].ram_start);
    }
    for (std::size_t i = 1; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].index, rows[i - 1].index + 1);
        EXPECT_LT(rows[i - 1].end, rows[i].start);
    }
    // The panel as mounted shows RAM column x at the viewer's x (segment re-map): pixel (5, 20)
    // is bit 4 of byte 5 of page 2's data.
    const auto source = session.pixel_source(5, 20);
    ASSERT_TRUE(source);
    EXPECT_EQ(source->row, rows[1 + 4 * 2 + 3].index);
    EXPECT_EQ(source->byte, 5u);
    expect_pixels_follow_their_bytes(session);
}

// The I2C form: one transfer of a control byte and all of RAM in horizontal mode, on a panel
// without segment re-map or reversed COM scan (the next upload is under way: the frame's rows
// are what set the panel shown).
TEST(BusRowsPass, MapsTheI2cPanelsUploadsPastTheirControlByte) {
    sim::BoardOptions options;
    options.panel_on_i2c = true;
    Session session(test_image("i2c_panel"), options);
    session.advance_frames(2, kFrameBudget);
    const auto rows = session.last_frame_rows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_TRUE(rows[0].i2c());
    EXPECT_EQ(rows[0].text, "SSD1306 data, page 0, 1024 bytes");
    EXPECT_EQ(rows[0].first_data_byte, 1u);
    EXPECT_EQ(session.rows().find(0)->text.rfind("SSD1306 command AE 8D 14 20 00", 0), 0u)
        << "the set-up: " << session.rows().find(0)->text;
    const auto source = session.pixel_source(0, 0);
    ASSERT_TRUE(source);
    EXPECT_EQ(source->byte, 1u + 7 * 128 + 127) << "RAM column 127, row 63 at the top left";
    expect_pixels_follow_their_bytes(session);
}

sim::SpiBus::Transaction spi(const char *device, std::vector<std::uint8_t> mosi,
                             std::vector<bool> dc = {}) {
    sim::SpiBus::Transaction t;
    t.device = device;
    t.mosi = std::move(mosi);
    t.miso.assign(t.mosi.size(), 0xFF);
    t.dc = std::move(dc);
    t.data_mode = !t.dc.empty() && t.dc.front();
    return t;
}

TEST(BusRowsWords, NameRegistersCommandsAndTheUnselected) {
    struct Case {
        sim::SpiBus::Transaction t;
        const char *words;
    };
    const Case cases[] = {
        {spi("MPU9250", {0x6B, 0x00}), "MPU9250 write PWR_MGMT_1 00"},
        {spi("MPU9250", {0xF5, 0xFF}), "MPU9250 read WHO_AM_I, 1 byte"},
        {spi("MPU9250", {0xA0, 0xFF, 0xFF}), "MPU9250 read register 0x20, 2 bytes"},
        {spi("MPU9250", {0x1C}), "MPU9250 write ACCEL_CONFIG, no data"},
        {spi("SSD1306", {0xAE, 0xD5, 0x80}, {false, false, false}), "SSD1306 command AE D5 80"},
        {spi("SSD1306", {0x01, 0x02}, {true, true}), "SSD1306 data, 2 bytes"},
        {spi("SSD1306", {0xB0, 0xFF, 0x0F}, {false, true, true}),
         "SSD1306, command B0, data FF 0F"},
        {spi("none", {0x12}), "no device selected: 12"},
    };
    for (const Case &c : cases) EXPECT_EQ(BusRows::describe(c.t), c.words);

    sim::I2cBus::Transaction select;
    select.device = "MPU9250";
    select.address = 0x68;
    select.ack = true;
    select.bytes = {0x3B};
    EXPECT_EQ(BusRows::describe(select, std::nullopt), "MPU9250 select ACCEL_XOUT_H");
    sim::I2cBus::Transaction read = select;
    read.read = true;
    read.bytes.assign(6, 0);
    EXPECT_EQ(BusRows::describe(read, 0x3B), "MPU9250 read ACCEL_XOUT_H, 6 bytes");
    sim::I2cBus::Transaction nobody;
    nobody.device = "none";
    nobody.address = 0x50;
    EXPECT_EQ(BusRows::describe(nobody, std::nullopt), "0x50 write: no acknowledge");
}

}  // namespace
}  // namespace corvale::test
