// The SSD1306 model's command decoder, addressing modes and frame counting.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ssd1306_fixture.h"

namespace corvale::sim {
namespace {

using testing::kPanelInit;
using testing::PanelDriver;

class Ssd1306Test : public ::testing::Test {
  protected:
    void SetUp() override {
        // Collects each report in order, so tests can check both that nothing was reported and
        // exactly what was. Only the fixture's own panel is hooked; tests that build a local
        // Ssd1306 do not fill this list.
        panel.on_misuse = [this](const std::string &m) { misuse.push_back(m); };
    }
    Ssd1306 panel;
    PanelDriver drive{panel};
    std::vector<std::string> misuse;
};

TEST_F(Ssd1306Test, PowerOnState) {
    EXPECT_FALSE(panel.display_on());
    EXPECT_EQ(panel.addressing_mode(), AddressingMode::Page);
    EXPECT_EQ(panel.contrast(), 0x7F);
    EXPECT_EQ(panel.multiplex_ratio(), 64u);
    EXPECT_EQ(panel.start_line(), 0u);
    EXPECT_EQ(panel.display_offset(), 0u);
    EXPECT_FALSE(panel.segment_remap());
    EXPECT_FALSE(panel.com_scan_reversed());
    EXPECT_EQ(panel.com_pins(), 0x12);
    EXPECT_EQ(panel.clock_setting(), 0x80);
    EXPECT_EQ(panel.precharge(), 0x22);
    EXPECT_EQ(panel.vcomh(), 0x20);
    EXPECT_FALSE(panel.charge_pump());
    EXPECT_FALSE(panel.scrolling());
    EXPECT_EQ(panel.column_end(), 127u);
    EXPECT_EQ(panel.page_end(), 7u);
    EXPECT_EQ(panel.scroll_area_rows(), 64u);
}

TEST_F(Ssd1306Test, FirmwareStartUpSequenceParameterBytesAcrossBrackets) {
    // commands() deselects the panel after each byte, so a command waiting for its parameter must
    // keep waiting across the bracket.
    drive.commands(kPanelInit);
    // The streamed message is evaluated only when the check fails, that is when the list has a
    // first element.
    EXPECT_TRUE(misuse.empty()) << misuse.front();
    EXPECT_TRUE(panel.display_on());
    // The parameter was 0x10. Only its low two bits select the mode, and 00 is horizontal.
    EXPECT_EQ(panel.addressing_mode(), AddressingMode::Horizontal);
    EXPECT_EQ(panel.contrast(), 0xFF);
    EXPECT_TRUE(panel.segment_remap());
    EXPECT_TRUE(panel.com_scan_reversed());
    EXPECT_FALSE(panel.inverse());
    EXPECT_FALSE(panel.entire_display_on());
    // The parameter holds the number of rows less one: 0x3F + 1 = 64.
    EXPECT_EQ(panel.multiplex_ratio(), 64u);
    EXPECT_EQ(panel.clock_setting(), 0xF0);
    EXPECT_EQ(panel.com_pins(), 0x12);
    EXPECT_TRUE(panel.charge_pump());
    EXPECT_FALSE(panel.scrolling());
    // 0x10 was taken as 0x20's parameter and 0x20 as 0xDB's, not as commands: the page-mode
    // column commands 0x00/0x10 at orders 6 and 7 left the column at 0.
    EXPECT_EQ(panel.vcomh(), 0x20);
    EXPECT_EQ(panel.column(), 0u);
}

TEST_F(Ssd1306Test, ParametersThatLookLikeCommandsAreParameters) {
    struct Case {
        std::vector<std::uint8_t> bytes;
        const char *what;
        std::function<bool(const Ssd1306 &)> holds;
    };
    // Many cases end with a complete command after the parameters, which shows that the decoder
    // took exactly the right number of bytes. Values worth working out: 0x48 masked to 6 bits is
    // 72 - 64 = 8, and 0x7F is start line command 0x40 plus 63.
    const Case cases[] = {
        {{0xAF, 0x81, 0xAE},
         "contrast 0xAE, display stays on",
         [](const Ssd1306 &p) { return p.contrast() == 0xAE && p.display_on(); }},
        {{0xA8, 0x1F, 0xA7},
         "mux 32, then inverse",
         [](const Ssd1306 &p) { return p.multiplex_ratio() == 32 && p.inverse(); }},
        {{0xD3, 0x48},
         "offset masked to 6 bits",
         [](const Ssd1306 &p) { return p.display_offset() == 8; }},
        {{0x21, 0x10, 0x7F, 0x22, 0x02, 0x05},
         "column and page ranges",
         [](const Ssd1306 &p) {
             // Setting a range also moves the pointer to its start, so column 16 and page 2 are
             // expected before any data is written.
             return p.column_start() == 16 && p.column_end() == 127 && p.page_start() == 2 &&
                    p.page_end() == 5 && p.column() == 16 && p.page() == 2;
         }},
        {{0x8D, 0x14, 0x8D, 0x10},
         "charge pump on then off",
         [](const Ssd1306 &p) { return !p.charge_pump(); }},
        {{0x26, 0x00, 0x02, 0x07, 0x05, 0x00, 0xFF, 0xA7},
         "right scroll, then a command again",
         [](const Ssd1306 &p) {
             const auto &s = p.scroll_setup();
             // 0x26 takes six parameters, so 0xA7 must run as inverse. Setting up a scroll does
             // not start it; that takes 0x2F.
             return s.horizontal_right && !s.vertical && s.start_page == 2 && s.interval == 7 &&
                    s.end_page == 5 && p.inverse() && !p.scrolling();
         }},
        {{0x2A, 0x00, 0x01, 0x03, 0x06, 0x05, 0x2F},
         "vertical and left scroll, activated",
         [](const Ssd1306 &p) {
             const auto &s = p.scroll_setup();
             // 0x2A takes five parameters, the last being the vertical offset, so the 0x2F after
             // them is the command that starts scrolling.
             return !s.horizontal_right && s.vertical && s.start_page == 1 && s.interval == 3 &&
                    s.end_page == 6 && s.vertical_offset == 5 && p.scrolling();
         }},
        {{0xA3, 0x08, 0x20},
         "vertical scroll area",
         [](const Ssd1306 &p) { return p.scroll_area_top() == 8 && p.scroll_area_rows() == 32; }},
        {{0xDA, 0x02, 0xD9, 0xF1, 0xDB, 0x30, 0xD5, 0x81},
         "hardware and timing settings",
         [](const Ssd1306 &p) {
             return p.com_pins() == 0x02 && p.precharge() == 0xF1 && p.vcomh() == 0x30 &&
                    p.clock_setting() == 0x81;
         }},
        {{0x20, 0x01, 0x20, 0x03},
         "mode 11b is refused",
         [](const Ssd1306 &p) { return p.addressing_mode() == AddressingMode::Vertical; }},
        {{0x7F, 0xC0, 0xC8, 0xA0},
         "start line 63, scan reversed, no re-map",
         [](const Ssd1306 &p) {
             // 0xC0 and then 0xC8 are sent, and the later one wins.
             return p.start_line() == 63 && p.com_scan_reversed() && !p.segment_remap();
         }},
        {{0xE3, 0xA5},
         "NOP, then entire display on",
         [](const Ssd1306 &p) { return p.entire_display_on(); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh panel for each case, so no setting or half-finished command reaches the next.
        // The temporary driver holds only a reference, and the state read afterwards is in `p`.
        Ssd1306 p;
        PanelDriver{p}.commands(c.bytes);
        EXPECT_TRUE(c.holds(p));
    }
}

TEST_F(Ssd1306Test, MisuseIsReportedInWords) {
    struct Case {
        std::vector<std::uint8_t> commands;
        bool data_after;
        // Only part of the message is matched, so wording around it can change without breaking
        // the case.
        const char *needle;
    };
    const Case cases[] = {
        {{0xB8}, false, "0xB8 is not an SSD1306 command"},
        {{0x20, 0x03}, false, "addressing mode 11b is invalid"},
        {{0xA8, 0x05}, false, "multiplex ratio parameter 5 is invalid"},
        {{0x81}, true, "display data while command 0x81 waits for 1 more byte"},
        {{0x2F}, false, "no scroll set up"},
        {{0x26, 0x00, 0x05, 0x00, 0x02, 0x00, 0xFF}, false, "end page 2 before start page 5"},
        {{0x27, 0x00, 0x00, 0x00, 0x07, 0x00, 0xFF, 0x2F}, true, "written while scrolling"},
        {{0xD9, 0x20}, false, "zero phase"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.needle);
        misuse.clear();
        // Besides clearing the settings, this puts the pointer back at column 0, page 0, where the
        // data check below looks. The on_misuse hook is set once, in SetUp(), so the cases depend
        // on reset() keeping it.
        panel.reset();
        drive.commands(c.commands);
        if (c.data_after) {
            // Two bytes, yet a single report is expected below: a repeated mistake of the same
            // kind must not be reported once per byte.
            drive.data({0x55, 0x66});
            EXPECT_EQ(panel.ram()[0], 0x55);  // the data is still stored
        }
        // Fatal on failure, because the lines below index element 0.
        ASSERT_EQ(misuse.size(), 1u);
        EXPECT_NE(misuse[0].find(c.needle), std::string::npos) << misuse[0];
        EXPECT_EQ(misuse[0].find('\n'), std::string::npos);
    }
}

// Where each of a run of data bytes lands: {column, page} per byte.
struct AddressingCase {
    // Passed to gtest as the test's name, so it must be unique in the suite and use only
    // characters that are valid in an identifier.
    const char *name;
    std::vector<std::uint8_t> setup;
    // The pointer is not read; it is inferred from the cell that each byte changes. Columns set by
    // nibble commands combine low and high parts: 0x0E and 0x17 give 0x7E, column 126.
    std::vector<std::pair<unsigned, unsigned>> expected;
};

class Ssd1306AddressingTest : public ::testing::TestWithParam<AddressingCase> {};

TEST_P(Ssd1306AddressingTest, DataLandsAndWrapsAsTheModeSays) {
    const auto &c = GetParam();
    Ssd1306 p;
    PanelDriver drive{p};
    drive.commands(c.setup);
    for (std::size_t i = 0; i < c.expected.size(); ++i) {
        const auto [column, page] = c.expected[i];
        SCOPED_TRACE(::testing::Message()
                     << "byte " << i << " at column " << column << " page " << page);
        // A copy, not a reference to the live RAM, so it still shows the state before the write.
        const auto before = p.ram();
        // Each byte has its own value, so a revisited cell shows the overwrite. In the first case,
        // byte 0 puts 0xA0 at {120, 6} and byte 6 replaces it with 0xA6.
        drive.data({static_cast<std::uint8_t>(0xA0 + i)});
        EXPECT_EQ(p.ram()[page * 128 + column], 0xA0 + i);
        auto changed = before;
        changed[page * 128 + column] = static_cast<std::uint8_t>(0xA0 + i);
        // Comparing all of RAM catches a byte that was also stored elsewhere. EXPECT_TRUE on the
        // comparison prints the short message on failure instead of both arrays.
        EXPECT_TRUE(p.ram() == changed) << "another cell changed too";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Modes, Ssd1306AddressingTest,
    ::testing::Values(
        AddressingCase{"HorizontalWrapsColumnThenPageWithinRanges",
                       {0x20, 0x00, 0x21, 120, 122, 0x22, 6, 7},
                       {{120, 6}, {121, 6}, {122, 6}, {120, 7}, {121, 7}, {122, 7}, {120, 6}}},
        AddressingCase{"HorizontalFullRangeEndsWhereItBegan",
                       {0x20, 0x00, 0xB7, 0x0E, 0x17},
                       {{126, 7}, {127, 7}, {0, 0}, {1, 0}}},
        AddressingCase{"VerticalWrapsPageThenColumnWithinRanges",
                       {0x20, 0x01, 0x21, 120, 121, 0x22, 5, 7},
                       {{120, 5}, {120, 6}, {120, 7}, {121, 5}, {121, 6}, {121, 7}, {120, 5}}},
        AddressingCase{"PageModeStaysInPageAndWrapsToColumnStart",
                       {0x20, 0x02, 0xB3, 0x0E, 0x17},
                       {{126, 3}, {127, 3}, {126, 3}, {127, 3}}},
        AddressingCase{"PageModeIgnoresColumnRange",
                       {0x21, 10, 11, 0xB1, 0x0B, 0x10},
                       {{11, 1}, {12, 1}, {13, 1}}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(Ssd1306Test, PageModeWrapAfterColumn127) {
    drive.commands({0xB2, 0x0C, 0x17});  // page 2, column 124
    drive.data({1, 2, 3, 4, 5});
    EXPECT_EQ(panel.ram()[2 * 128 + 124], 5);  // 124..127, then back to 124
    // The fifth byte must not run on into the next page, as it would in horizontal mode.
    EXPECT_EQ(panel.ram()[3 * 128 + 0], 0);
    EXPECT_EQ(panel.page(), 2u);

    drive.commands({0xB5, 0x00, 0x10});  // page 5 from column 0: 129 bytes end at column 0
    // The last byte differs from the other 128, so finding it at column 0 proves that the wrap
    // came after exactly 128 bytes.
    std::vector<std::uint8_t> run(129, 0x0F);
    run.back() = 0xF0;
    drive.data(run);
    EXPECT_EQ(panel.ram()[5 * 128 + 0], 0xF0);
    EXPECT_EQ(panel.ram()[6 * 128 + 0], 0x00);
}

TEST_F(Ssd1306Test, CountsFullScreenUploads) {
    int calls = 0;
    panel.on_frame = [&] { ++calls; };
    // Selects horizontal mode, in which a full upload of 1024 bytes brings the pointer back to
    // column 0, page 0.
    drive.commands(kPanelInit);
    std::array<std::uint8_t, 1024> buffer{};
    drive.upload(buffer);
    EXPECT_EQ(panel.frames(), 1u);
    EXPECT_EQ(calls, 1);
    testing::set_pixel(buffer, 127, 63);
    drive.upload(buffer);
    EXPECT_EQ(panel.frames(), 2u);
    EXPECT_EQ(calls, 2);
    // Pixel (127, 63) is byte 127 + 128 * 7 = 1023, and 63 % 8 = 7 gives bit 7, 0x80.
    EXPECT_EQ(panel.ram()[1023], 0x80);
    EXPECT_EQ(panel.column(), 0u);
    EXPECT_EQ(panel.page(), 0u);

    // Seven pages, or one page over and over, is not a frame.
    for (unsigned m = 0; m < 7; ++m) {
        drive.commands({static_cast<std::uint8_t>(0xB0 + m), 0x00, 0x10});
        drive.data(std::vector<std::uint8_t>(128, 0x11));
    }
    EXPECT_EQ(panel.frames(), 2u);
    // The first pass adds the one page still missing and completes a frame. The other seven
    // rewrite a page the next frame already has, so the count rises by one only.
    for (int i = 0; i < 8; ++i) {
        drive.commands({0xB7, 0x00, 0x10});
        drive.data(std::vector<std::uint8_t>(128, 0x22));
    }
    // Page 7 completed the screen the seven pages began.
    EXPECT_EQ(panel.frames(), 3u);
    // Again 1024 bytes, but all on page 7: what counts is which pages were covered, not how much
    // was sent.
    for (int i = 0; i < 8; ++i) {
        drive.commands({0xB7, 0x00, 0x10});
        drive.data(std::vector<std::uint8_t>(128, 0x33));
    }
    EXPECT_EQ(panel.frames(), 3u);
}

TEST_F(Ssd1306Test, PageModeUploadCountsToo) {
    std::array<std::uint8_t, 1024> buffer{};
    // In this mode the pointer does not move to the next page by itself, so a frame must also be
    // recognised when page commands do all the moving.
    drive.upload(buffer);  // power-on page mode: the page commands place every page
    EXPECT_EQ(panel.frames(), 1u);
}

TEST_F(Ssd1306Test, ArbitraryByteStreamsKeepStateInRange) {
    // Deterministic noise on both D/C levels: pointers, ranges and the picture stay valid.
    std::uint32_t state = 99;
    // A linear congruential generator; unsigned arithmetic wraps modulo 2^32, so the sequence is
    // the same on every platform. The lambda returns the new state.
    const auto next = [&state] { return state = state * 1664525u + 1013904223u; };
    panel.seconds_at = [](Cycle c) { return static_cast<double>(c) * 1e-6; };
    for (int i = 0; i < 200'000; ++i) {
        // The top bits are used because the low bits of such a generator repeat after short
        // periods.
        const auto byte = static_cast<std::uint8_t>(next() >> 24);
        // The top four bits give 0..15, and 0..4 mean data, so about 5 bytes in 16 are data and
        // the rest commands. Bytes are 1000 cycles, or 1 ms, apart, which gives any scroll the
        // noise starts time to advance.
        panel.write(byte, (next() >> 28) < 5, static_cast<Cycle>(i) * 1000);
        ASSERT_LT(panel.column(), 128u);
        ASSERT_LT(panel.page(), 8u);
        ASSERT_GE(panel.multiplex_ratio(), 16u);
        ASSERT_LE(panel.multiplex_ratio(), 64u);
        // Draws 40 pictures in all, each between two bytes, under whatever settings the noise has
        // made. The result is not inspected; the call only has to cope with the state.
        if (i % 5000 == 0) panel.panel_image(static_cast<Cycle>(i) * 1000 + 777);
    }
    // Shows that the noise did reach the decoder's error paths, so the range checks above were
    // made under invalid input too.
    EXPECT_FALSE(misuse.empty());
}

}  // namespace
}  // namespace corvale::sim
