// What the panel shows: RAM through re-map, scan direction, start line, offset, multiplex ratio,
// COM wiring, display modes and scrolling, as pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "ssd1306_fixture.h"

namespace corvale::sim {
namespace {

using testing::kPanelInit;
using testing::PanelDriver;
using testing::set_pixel;

// An "F" in buffer columns 0..3, rows 0..3: mirrored or flipped it reads differently.
std::array<std::uint8_t, 1024> f_glyph() {
    // Value-initialised to zero, because set_pixel() only ORs bits in and never clears one. The
    // art below has 3 + 1 + 2 + 1 = 7 inked pixels, the 7 that the pixel counts in the tests build
    // on.
    std::array<std::uint8_t, 1024> b{};
    const char *rows[] = {"###.", "#...", "##..", "#..."};
    for (unsigned y = 0; y < 4; ++y) {
        for (unsigned x = 0; x < 4; ++x) {
            if (rows[y][x] == '#') set_pixel(b, x, y);
        }
    }
    return b;
}

class PanelImageTest : public ::testing::Test {
  protected:
    // Declared before `drive`, which binds a reference to it. The driver's clock runs on across
    // calls, so later commands get later cycles.
    Ssd1306 panel;
    PanelDriver drive{panel};
    // `extra` goes after the start-up commands so that it overrides them, and before the upload.
    // The upload's own page and column commands then set the pointer for each page.
    void init_and_upload(const std::vector<std::uint8_t> &extra,
                         const std::array<std::uint8_t, 1024> &buffer) {
        drive.commands(kPanelInit);
        drive.commands(extra);
        drive.upload(buffer);
    }
};

TEST_F(PanelImageTest, FirmwareSetUpShowsBufferUpright) {
    auto buffer = f_glyph();
    // The corner farthest from the glyph. A mapping that shifted or cropped the picture could
    // leave the "F" intact but would lose this pixel.
    set_pixel(buffer, 127, 63);
    init_and_upload({}, buffer);
    const auto image = panel.panel_image();
    EXPECT_EQ(image.ascii(0, 0, 5, 5),
              "###..\n"
              "#....\n"
              "##...\n"
              "#....\n"
              ".....\n");
    EXPECT_TRUE(image.at(127, 63));
    EXPECT_EQ(image.brightness, 0xFF);
    // 7 glyph pixels plus the corner pixel. The exact total rules out stray pixels outside the two
    // places looked at above.
    EXPECT_EQ(std::count(image.lit.begin(), image.lit.end(), true), 8);
}

struct OrientationCase {
    const char *name;
    std::vector<std::uint8_t> commands;
    // Top left corner of the 4 x 4 window to compare. Without re-map, buffer columns 0..3 show at
    // x = 127..124, so the window starts at 124. With normal scan, rows 0..3 show at y = 63..60,
    // so it starts at 60.
    unsigned x0, y0;
    const char *art;
};

class PanelOrientationTest : public PanelImageTest,
                             public ::testing::WithParamInterface<OrientationCase> {};

TEST_P(PanelOrientationTest, RemapAndScanDirectionMirror) {
    const auto &c = GetParam();
    init_and_upload(c.commands, f_glyph());
    EXPECT_EQ(panel.panel_image().ascii(c.x0, c.y0, c.x0 + 4, c.y0 + 4), c.art);
}

INSTANTIATE_TEST_SUITE_P(
    Orientations, PanelOrientationTest,
    ::testing::Values(
        OrientationCase{"RemapReverse", {0xA1, 0xC8}, 0, 0, "###.\n#...\n##..\n#...\n"},
        OrientationCase{"NoRemapReverse", {0xA0, 0xC8}, 124, 0, ".###\n...#\n..##\n...#\n"},
        OrientationCase{"RemapNormalScan", {0xA1, 0xC0}, 0, 60, "#...\n##..\n#...\n###.\n"},
        OrientationCase{"NoRemapNormalScan", {0xA0, 0xC0}, 124, 60, "...#\n..##\n...#\n.###\n"}),
    [](const auto &info) { return std::string(info.param.name); });

// Column 0 of the image (x = 0) with RAM column 0 holding rows 0, 1, 2 and 4: the rows where
// they show, and which rows the controller drives at all.
struct RowCase {
    const char *name;
    std::vector<std::uint8_t> commands;
    std::set<unsigned> lit;
    unsigned driven_first, driven_last;
};

class PanelRowTest : public PanelImageTest, public ::testing::WithParamInterface<RowCase> {};

TEST_P(PanelRowTest, RowsMapThroughStartLineOffsetMuxAndComWiring) {
    const auto &c = GetParam();
    std::array<std::uint8_t, 1024> marker{};
    // The gap at row 3 makes the marker asymmetric, so a reversed order reads differently from a
    // shifted one. Normal scan, for instance, gives 63 - r: 63, 62, 61 and 59.
    for (unsigned y : {0u, 1u, 2u, 4u}) set_pixel(marker, 0, y);
    init_and_upload(c.commands, marker);
    std::set<unsigned> lit;
    const auto image = panel.panel_image();
    for (unsigned y = 0; y < 64; ++y) {
        if (image.at(0, y)) lit.insert(y);
    }
    EXPECT_EQ(lit, c.lit);

    // With all RAM bits set, the row mapping no longer matters: a row is dark only if the
    // controller does not drive it. The case's commands are still in force, as only the buffer is
    // sent again.
    std::array<std::uint8_t, 1024> full;
    full.fill(0xFF);
    drive.upload(full);
    const auto all = panel.panel_image();
    for (unsigned y = 0; y < 64; ++y) {
        SCOPED_TRACE(y);
        // Column 5 stands for the whole row. Both limits are inclusive, so 32 driven rows read as
        // 32..63 or 0..31.
        EXPECT_EQ(all.at(5, y), y >= c.driven_first && y <= c.driven_last);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, PanelRowTest,
    ::testing::Values(RowCase{"AsSetUp", {}, {0, 1, 2, 4}, 0, 63},
                      RowCase{"StartLineTwo", {0x42}, {0, 2, 62, 63}, 0, 63},
                      RowCase{"OffsetTwo", {0xD3, 0x02}, {0, 2, 62, 63}, 0, 63},
                      RowCase{"NormalScan", {0xC0}, {59, 61, 62, 63}, 0, 63},
                      // Reverse scan with 32 rows drives COM31..COM0: the lower half.
                      RowCase{"Mux32", {0xA8, 0x1F}, {32, 33, 34, 36}, 32, 63},
                      RowCase{"Mux32Offset32", {0xA8, 0x1F, 0xD3, 0x20}, {0, 1, 2, 4}, 0, 31},
                      RowCase{"Mux32StartLineTwo", {0xA8, 0x1F, 0x42}, {32, 34}, 32, 63},
                      // This module needs the alternative COM configuration; sequential
                      // interleaves the two halves, left/right re-map swaps row pairs.
                      RowCase{"SequentialComPins", {0xDA, 0x02}, {0, 2, 4, 8}, 0, 63},
                      RowCase{"ComLeftRightRemap", {0xDA, 0x32}, {0, 1, 3, 5}, 0, 63}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(PanelImageTest, DisplayModesAndPower) {
    struct Case {
        const char *name;
        std::vector<std::uint8_t> commands;
        long lit;           // pixels lit in the whole image
        bool glyph_corner;  // image (0, 0), lit in the glyph
        std::uint8_t brightness;
    };
    // The whole image has 128 * 64 = 8192 pixels. Rows that are not driven stay dark even when
    // inverted, so 32 rows give 4096 - 7 lit. That case also sets offset 32, which puts the glyph
    // in the upper half and keeps (0, 0) a driven glyph pixel.
    const Case cases[] = {
        {"normal", {}, 7, true, 0xFF},
        {"inverse", {0xA7}, 8192 - 7, false, 0xFF},
        {"entire on", {0xA5}, 8192, true, 0xFF},
        {"entire on, then resume", {0xA5, 0xA4}, 7, true, 0xFF},
        {"entire on wins over inverse", {0xA7, 0xA5}, 8192, true, 0xFF},
        {"inverse, 32 rows driven", {0xA7, 0xA8, 0x1F, 0xD3, 0x20}, 32 * 128 - 7, false, 0xFF},
        {"display off", {0xAE}, 0, false, 0},
        {"charge pump off", {0x8D, 0x10}, 0, false, 0},
        {"display off, entire on", {0xAE, 0xA5}, 0, false, 0},
        {"dimmed", {0x81, 0x40}, 7, true, 0x40},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Settings such as inverse or a smaller multiplex ratio would otherwise carry over, since
        // the start-up commands do not undo everything a case may change.
        panel.reset();
        init_and_upload(c.commands, f_glyph());
        const auto image = panel.panel_image();
        EXPECT_EQ(std::count(image.lit.begin(), image.lit.end(), true), c.lit);
        EXPECT_EQ(image.at(0, 0), c.glyph_corner);
        EXPECT_EQ(image.brightness, c.brightness);
    }
}

TEST_F(PanelImageTest, PowerOnPanelIsDarkUntilSwitchedOn) {
    // No commands come first, so the bytes land at the power-on pointer, columns 0 and 1 of page
    // 0. They are stored although the panel is dark, which the last check relies on.
    drive.data({0xFF, 0xFF});
    EXPECT_EQ(panel.panel_image().brightness, 0);
    drive.commands({0xAF});
    EXPECT_FALSE(panel.panel_image().at(127, 63));  // pump still off
    drive.commands({0x8D, 0x14});
    // Power-on mapping (no re-map, normal scan): column 0, row 0 is at the bottom right.
    EXPECT_TRUE(panel.panel_image().at(127, 63));
}

class PanelScrollTest : public PanelImageTest {
  protected:
    void SetUp() override {
        // One cycle counts as one microsecond. at_step() multiplies by 1e6 to turn seconds back
        // into cycles, so the two factors must change together.
        panel.seconds_at = [](Cycle c) { return static_cast<double>(c) * 1e-6; };
        std::array<std::uint8_t, 1024> b{};
        set_pixel(b, 0, 0);  // page 0
        set_pixel(b, 0, 8);  // page 1
        init_and_upload({}, b);
    }
    // The cycle half-way into scroll step k after activation at `since` (interval 2 frames).
    Cycle at_step(Cycle since, double k) const {
        // Aiming at the middle of a step keeps rounding and a few cycles of delay from reaching
        // the next one. At 100 frames per second, say, a step lasts 20,000 cycles, and k = 3 gives
        // 70,000 cycles after `since`.
        return since + static_cast<Cycle>((k + 0.5) * 2.0 / panel.frame_rate_hz() * 1e6);
    }
    // Collects {x, y} over the whole image, so a comparison with it also fails on a pixel left
    // behind or copied.
    std::set<std::pair<unsigned, unsigned>> lit(Cycle now) const {
        std::set<std::pair<unsigned, unsigned>> out;
        const auto image = panel.panel_image(now);
        for (unsigned y = 0; y < 64; ++y) {
            for (unsigned x = 0; x < 128; ++x) {
                if (image.at(x, y)) out.insert({x, y});
            }
        }
        return out;
    }
    using Lit = std::set<std::pair<unsigned, unsigned>>;
};

TEST_F(PanelScrollTest, HorizontalScrollMovesScrolledPagesOnly) {
    drive.commands({0x26, 0x00, 0x00, 0x07, 0x00, 0x00, 0xFF, 0x2F});  // right, page 0, 2 frames
    // commands() ends with a deselect 2 cycles after the last write, hence the subtraction.
    const Cycle since = drive.now - 2;  // the activating byte's cycle
    // Step 0 is the time before the first shift, so the picture has not moved yet.
    EXPECT_EQ(lit(at_step(since, 0)), (Lit{{0, 0}, {0, 8}}));
    EXPECT_EQ(lit(at_step(since, 3)), (Lit{{3, 0}, {0, 8}}));
    EXPECT_EQ(lit(at_step(since, 130)), (Lit{{2, 0}, {0, 8}}));  // wraps around the row
}

TEST_F(PanelScrollTest, LeftScrollAndDeactivationKeepsTheScrolledPicture) {
    drive.commands({0x27, 0x00, 0x00, 0x07, 0x01, 0x00, 0xFF, 0x2F});  // left, pages 0-1
    const Cycle since = drive.now - 2;
    // Both pages are in the scroll range here. Five steps left from column 0 wrap to 128 - 5 =
    // 123.
    EXPECT_EQ(lit(at_step(since, 5)), (Lit{{123, 0}, {123, 8}}));
    // Moves the driver's clock forward, so that 0x2E arrives during step 5. Its 16 cycles of
    // transfer time stay within that step.
    drive.now = at_step(since, 5);
    drive.commands({0x2E});
    EXPECT_FALSE(panel.scrolling());
    EXPECT_EQ(lit(drive.now + 10'000'000), (Lit{{123, 0}, {123, 8}}));
    EXPECT_EQ(panel.ram()[123], 0x01);  // RAM now holds the scrolled picture
    // The old cell is cleared, so the picture was moved and not merely copied.
    EXPECT_EQ(panel.ram()[0], 0x00);
}

TEST_F(PanelScrollTest, VerticalAndHorizontalScroll) {
    // Right on page 0, and the whole area up one row per step.
    drive.commands({0x29, 0x00, 0x00, 0x07, 0x00, 0x01, 0x2F});
    const Cycle since = drive.now - 2;
    // Both pixels rise three rows: row 0 wraps to 61 and row 8 becomes 5. Only page 0 also shifts
    // right, so the page 1 pixel keeps x = 0.
    EXPECT_EQ(lit(at_step(since, 3)), (Lit{{3, 61}, {0, 5}}));
}

TEST_F(PanelScrollTest, WithoutTimeNothingScrolls) {
    // Removes the clock that SetUp() installed. The 50,000,000 cycles below would be 50 seconds
    // with it, many steps' worth.
    panel.seconds_at = nullptr;
    drive.commands({0x26, 0x00, 0x00, 0x07, 0x00, 0x00, 0xFF, 0x2F});
    EXPECT_EQ(lit(drive.now + 50'000'000), (Lit{{0, 0}, {0, 8}}));
}

}  // namespace
}  // namespace corvale::sim
