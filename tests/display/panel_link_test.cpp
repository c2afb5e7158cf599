// The panel link as a logic analyser on the SPI bus sees it: the start-up sequence and its wait,
// the page-by-page upload, and what the panel shows afterwards.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "devices/spi_bus.h"
#include "devices/ssd1306.h"
#include "display_fixture.h"

namespace corvale::test {
namespace {

using Transaction = sim::SpiBus::Transaction;

// The start-up commands and their parameters, in the order sent.
const std::vector<std::uint8_t> kStartUp = {
    0xAE, 0x20, 0x10, 0xB0, 0xC8, 0x00, 0x10, 0x40, 0x81, 0xFF, 0xA1, 0xA6, 0xA8, 0x3F, 0xA4,
    0xD3, 0x00, 0xD5, 0xF0, 0xD9, 0x22, 0xDA, 0x12, 0xDB, 0x20, 0x8D, 0x14, 0xAF, 0x2E};

// The product from reset to the accelerometer's set-up: SSD1306_Init has run, nothing else on
// the bus yet.
class PanelStartUpTest : public testing::Test {
  protected:
    void SetUp() override { board_ = board_at(firmware_elf(), "MPU9250_beginAccel"); }
    std::unique_ptr<sim::Board> board_;
};

TEST_F(PanelStartUpTest, CommandsOneBracketEachThenABlankUpload) {
    const auto &t = board_->spi_bus().transactions();
    ASSERT_EQ(t.size(), kStartUp.size() + 32);
    for (std::size_t i = 0; i < kStartUp.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(t[i].device, "SSD1306");
        EXPECT_EQ(t[i].mosi, std::vector<std::uint8_t>{kStartUp[i]});
        EXPECT_EQ(t[i].dc, std::vector<bool>{false}) << "parameters travel as commands";
    }
    std::vector<std::uint8_t> frame;
    ASSERT_TRUE(is_upload(t, kStartUp.size(), &frame));
    EXPECT_EQ(frame, std::vector<std::uint8_t>(1024, 0x00));
    EXPECT_EQ(board_->panel_uploads(), 1u);

    using sim::PinLevel;
    EXPECT_EQ(board_->pins().level(1), PinLevel::High) << "display deselected";
    EXPECT_EQ(board_->pins().level(0), PinLevel::High) << "sensor never selected";
}

// What a person sees after start-up: the panel is on, dark, at full contrast, not scrolling,
// and set up for the page layout the frame buffer uses.
TEST_F(PanelStartUpTest, PanelIsOnAndDark) {
    const sim::Ssd1306 &panel = board_->panel();
    EXPECT_TRUE(panel.display_on());
    EXPECT_FALSE(panel.entire_display_on());
    EXPECT_FALSE(panel.inverse());
    EXPECT_FALSE(panel.scrolling());
    EXPECT_TRUE(panel.charge_pump());
    EXPECT_EQ(panel.contrast(), 0xFF);
    EXPECT_EQ(panel.addressing_mode(), sim::AddressingMode::Horizontal);
    EXPECT_EQ(panel.multiplex_ratio(), 64u);
    EXPECT_EQ(panel.display_offset(), 0u);
    EXPECT_EQ(panel.start_line(), 0u);
    EXPECT_TRUE(panel.segment_remap());
    EXPECT_TRUE(panel.com_scan_reversed());
    EXPECT_EQ(panel.clock_setting(), 0xF0);
    EXPECT_EQ(panel.precharge(), 0x22);
    EXPECT_EQ(panel.com_pins(), 0x12);
    EXPECT_EQ(panel.vcomh(), 0x20);
    const sim::PanelImage image = panel.panel_image();
    EXPECT_TRUE(dark(image, 0, 0, 128, 64)) << image.ascii();
    EXPECT_EQ(image.brightness, 0xFF);
    for (const auto &d : board_->diagnostics()) ADD_FAILURE() << d.message;
}

// PA10 is made an output, then the countdown runs, and only then does the first command go out.
TEST_F(PanelStartUpTest, StartUpWaitLiesBetweenPinSetUpAndFirstCommand) {
    const auto &log = board_->access_log();
    std::vector<std::size_t> dc_init;
    for (std::size_t i = 0; i < log.size(); ++i) {
        if (board_->function_at(log[i].pc) == "OLED_DC_Pin_init") dc_init.push_back(i);
    }
    ASSERT_EQ(dc_init.size(), 6u) << "three read-modify-writes";
    const auto &moder_set = log[dc_init[3]];
    const auto &moder_clear = log[dc_init[5]];
    EXPECT_EQ(log[dc_init[1]].address, reg::kRccAhb1enr);
    EXPECT_TRUE(log[dc_init[1]].value & 1);
    EXPECT_EQ(moder_set.address, reg::kGpioaModer);
    EXPECT_EQ(moder_set.value & (3u << 20), 1u << 20);
    EXPECT_EQ(moder_clear.address, reg::kGpioaModer);
    EXPECT_EQ(moder_clear.value & (3u << 20), 1u << 20) << "MODER10 = 01: output";

    const auto first_dr = std::find_if(log.begin(), log.end(), [](const sim::Access &a) {
        return a.write && a.address == reg::kSpi1Dr;
    });
    ASSERT_NE(first_dr, log.end());
    EXPECT_EQ(first_dr->value, 0xAEu);
    ASSERT_GT(first_dr - log.begin(), static_cast<std::ptrdiff_t>(dc_init[5]))
        << "the first byte must follow the pin set-up";

    // Nothing touches a peripheral during the countdown: the next access after the pin set-up
    // is the first command's D/C write, at least 2500 passes of a load-decrement-store-test loop
    // later (four instructions of at least a cycle each).
    const sim::Access &next = log[dc_init[5] + 1];
    EXPECT_EQ(next.address, reg::kGpioaBsrr);
    EXPECT_EQ(next.value, 1u << 26) << "D/C low for the first command";
    EXPECT_GE(next.cycle - moder_clear.cycle, 2500u * 4);
    EXPECT_GE(first_dr->cycle, next.cycle);
}

// SSD1306_Init called on its own (after the SPI set-up): result 1, the record reset, the buffer
// cleared, whether or not a panel answers on the bus.
class InitResultTest : public testing::TestWithParam<bool> {};

TEST_P(InitResultTest, ReturnsOneAndHomesTheCursor) {
    sim::BoardOptions options;
    options.panel_present = GetParam();
    auto board = board_at(firmware_elf(), "main", options);
    for (const char *setup : {"SPI_Pins_Init", "Slave_Pins_init", "SPI_Configure"}) {
        call_ok(*board, setup);
    }
    board->write_memory(board->symbol("SSD1306"), {33, 0, 44, 0, 1, 0});  // X 33, Y 44, Inverted 1
    board->write_memory(board->symbol("SSD1306_Buffer"), std::vector<std::uint8_t>(1024, 0x5A));

    EXPECT_EQ(call_ok(*board, "SSD1306_Init").r0 & 0xFF, 1u);
    const auto record = read_symbol(*board, "SSD1306", 6);
    EXPECT_EQ(record, (std::vector<std::uint8_t>{0, 0, 0, 0, 1, 1}))
        << "CurrentX 0, CurrentY 0, Inverted untouched, Initialized 1";
    EXPECT_EQ(read_symbol(*board, "SSD1306_Buffer", 1024), std::vector<std::uint8_t>(1024, 0));
    EXPECT_EQ(board->spi_bus().transactions().size(), kStartUp.size() + 32);
    EXPECT_EQ(board->panel_uploads(), GetParam() ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Panel, InitResultTest, testing::Bool(),
                         [](const auto &info) { return info.param ? "Present" : "Absent"; });

// A single set pixel travels as one bit of one data byte, in its page, and lights exactly that
// pixel of the panel.
struct UploadCase {
    const char *name;
    std::uint32_t x, y;
    std::size_t byte;
    std::uint8_t value;
};

class SinglePixelUploadTest : public PanelStartUpTest,
                              public testing::WithParamInterface<UploadCase> {};

TEST_P(SinglePixelUploadTest, ReachesThePanelWhereItWasDrawn) {
    const UploadCase &c = GetParam();
    call_ok(*board_, "SSD1306_Fill", {kBlack});
    call_ok(*board_, "SSD1306_DrawPixel", {c.x, c.y, kWhite});
    board_->spi_bus().clear_transactions();
    call_ok(*board_, "SSD1306_UpdateScreen");

    const auto &t = board_->spi_bus().transactions();
    ASSERT_EQ(t.size(), 32u);
    std::vector<std::uint8_t> frame;
    ASSERT_TRUE(is_upload(t, 0, &frame));
    std::vector<std::uint8_t> expected(1024, 0x00);
    expected[c.byte] = c.value;
    EXPECT_EQ(frame, expected);

    sim::PanelImage lit;
    lit.lit[c.y * sim::PanelImage::kWidth + c.x] = true;
    EXPECT_EQ(board_->panel().panel_image().ascii(), lit.ascii());
}

INSTANTIATE_TEST_SUITE_P(Pixels, SinglePixelUploadTest,
                         testing::Values(UploadCase{"TopLeft", 0, 0, 0, 0x01},
                                         UploadCase{"BottomRight", 127, 63, 1023, 0x80},
                                         UploadCase{"FiveThirteen", 5, 13, 133, 0x20}),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
}  // namespace corvale::test
