// Reading text off the panel by matching cells against a glyph table.
#include <gtest/gtest.h>

#include "corvale/sim/board.h"
#include "devices/mpu9250.h"
#include "paths.h"
#include "screen_reader.h"
#include "view/screen_text.h"

namespace corvale::sim {
namespace {

// A made-up 7x10 font: row 0 spells the glyph's index in binary, so all 95 differ, and only
// the space is blank; rows 1 to 9 add strokes so cells are more than one row deep.
GlyphTable made_up_font() {
    std::vector<std::uint16_t> rows(95 * 10, 0);
    for (unsigned g = 1; g < 95; ++g) {
        rows[g * 10] = static_cast<std::uint16_t>((g & 0x7f) << 9);
        rows[g * 10 + 4 + g % 5] = 0x7c00;
        rows[g * 10 + 9] = g % 2 ? 0xfe00 : 0x0000;
    }
    return GlyphTable(rows, 7, 10);
}

// Paints every cell whole, ink and background, as the firmware's text drawing does.
void draw(PanelImage &image, const GlyphTable &font, const std::string &text, unsigned x,
          unsigned y) {
    for (char c : text) {
        for (unsigned row = 0; row < 10; ++row) {
            for (unsigned col = 0; col < 7; ++col) {
                image.lit[(y + row) * PanelImage::kWidth + x + col] = font.ink(c, col, row);
            }
        }
        x += 7;
    }
}

TEST(ScreenTextTest, ReadsTheFirmwaresFourLines) {
    const GlyphTable font = made_up_font();
    PanelImage image;
    draw(image, font, "ax=-0.02", 0, 0);
    draw(image, font, "ay=1.00", 0, 10);
    draw(image, font, "az=-2.00", 0, 20);
    draw(image, font, "65535", 0, 30);
    EXPECT_EQ(font.read_lines(image),
              (std::vector<std::string>{"ax=-0.02", "ay=1.00", "az=-2.00", "65535"}));
    EXPECT_EQ(font.read_line(image, 4), "") << "rows 40 to 49 are dark";
}

TEST(ScreenTextTest, CellsThatMatchNoGlyphReadAsQuestionMarks) {
    const GlyphTable font = made_up_font();
    struct Case {
        const char *name;
        void (*spoil)(PanelImage &);
        const char *expected;
    };
    const Case cases[] = {
        {"one extra pixel in the middle cell",
         [](PanelImage &i) { i.lit[9 * PanelImage::kWidth + 7 + 3] ^= true; }, "a?c"},
        {"a lit pixel in a blank cell",
         [](PanelImage &i) { i.lit[5 * PanelImage::kWidth + 21 + 6] = true; }, "abc?"},
        {"a pixel of the first cell's bottom row gone",
         [](PanelImage &i) { i.lit[9 * PanelImage::kWidth + 0 + 2] = false; }, "?bc"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PanelImage image;
        draw(image, font, "abc", 0, 0);
        c.spoil(image);
        EXPECT_EQ(font.read_line(image, 0), c.expected);
    }
}

TEST(ScreenTextTest, TextOffTheCellGridDoesNotRead) {
    const GlyphTable font = made_up_font();
    PanelImage image;
    draw(image, font, "abc", 1, 0);  // one column right of the grid, spilling into a fourth cell
    EXPECT_EQ(font.read_line(image, 0), "????");
}

TEST(ScreenTextTest, MalformedTablesAreRefused) {
    EXPECT_THROW(GlyphTable(std::vector<std::uint16_t>(949), 7, 10), std::invalid_argument);
    EXPECT_THROW(GlyphTable(std::vector<std::uint16_t>(950), 17, 10), std::invalid_argument);
}

// The firmware's own table, read from the loaded image: the reader's byte order and glyph
// indexing must agree with the image's, and every glyph must read back as its character.
TEST(ScreenTextTest, FirmwareFontReadFromTheImage) {
    Board board;
    board.load_elf(corvale::test::firmware_elf());
    const GlyphTable font = GlyphTable::from_image(board);
    auto row = [&](char c, unsigned r) {
        std::string s;
        for (unsigned x = 0; x < 7; ++x) s += font.ink(c, x, r) ? '#' : '.';
        return s;
    };
    EXPECT_EQ(row('0', 0), "..###..");
    EXPECT_EQ(row('0', 3), ".#.#.#.");
    EXPECT_EQ(row('A', 5), ".#####.");
    EXPECT_EQ(row('.', 7), "...#...");
    EXPECT_EQ(row('_', 9), "#######");
    for (unsigned r = 0; r < 10; ++r) EXPECT_EQ(row(' ', r), ".......");

    PanelImage image;
    std::string all;
    for (int c = 32; c < 127; ++c) all += static_cast<char>(c);
    for (std::size_t line = 0; line * 18 < all.size(); ++line) {
        draw(image, font, all.substr(line * 18, 18), 0, static_cast<unsigned>(line * 10));
    }
    std::string read;
    for (const auto &line : font.read_lines(image)) read += line;
    // No line ends in a space, so dropping trailing spaces loses nothing here.
    EXPECT_EQ(read, all);
}

// The firmware maps buffer column 0 to SEG127 and row 0 to COM63; on the module as mounted that
// puts the buffer's pixel (x, y) at the viewer's (x, y), so the panel reads like the buffer.
TEST(ScreenTextTest, PanelShowsTheFrameBufferUpright) {
    Board board;
    board.load_elf(corvale::test::firmware_elf());
    board.sensor().set_constant({0.26, -1.5, 0.0});
    const StopReason stop = board.run_until([&] { return board.panel_uploads() >= 3; }, 40'000'000);
    ASSERT_EQ(board.panel_uploads(), 3u) << stop.message;
    const auto buffer = board.read_memory(board.symbol("SSD1306_Buffer"), 1024);
    const PanelImage image = board.panel().panel_image();
    unsigned lit = 0, mismatched = 0;
    for (unsigned y = 0; y < PanelImage::kHeight; ++y) {
        for (unsigned x = 0; x < PanelImage::kWidth; ++x) {
            const bool in_buffer = (buffer[x + (y / 8) * 128] >> (y % 8)) & 1u;
            lit += in_buffer;
            mismatched += in_buffer != image.at(x, y);
        }
    }
    EXPECT_GT(lit, 100u) << "the text lines are drawn";
    EXPECT_EQ(mismatched, 0u);
    // The second pass's screen, read through the firmware's font: the axes negated, counter 1.
    EXPECT_EQ(corvale::test::read_line(board, 0), "ax=-0.26");
    EXPECT_EQ(corvale::test::read_line(board, 1), "ay=1.50");
    EXPECT_EQ(corvale::test::read_line(board, 2), "az=0.00");
    EXPECT_EQ(corvale::test::read_line(board, 3), "1");
    EXPECT_EQ(corvale::test::read_lines(board).size(), 4u);
}

}  // namespace
}  // namespace corvale::sim
