// The frame buffer as the drawing operations of the real image leave it: fill, single pixels in
// the page layout, characters that paint exactly their 7 x 10 cell or are refused whole, and
// strings that stop at the first refused character.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display_fixture.h"

namespace corvale::test {
namespace {

// ---- Fill ----

struct FillCase {
    const char *name;
    std::uint32_t color;
    // The value expected in all 1024 bytes of the buffer afterwards.
    std::uint8_t byte;
};

// One run per colour value; the fixture supplies the board and the helpers that write and read the
// buffer and the cursor record.
class FillTest : public DisplayTest, public testing::WithParamInterface<FillCase> {};

TEST_P(FillTest, EveryByteTakesTheColourAndTheCursorStays) {
    // Starting from noise means a byte the fill skipped would show up; over a blank buffer the
    // black case would pass without any write.
    set_buffer(noise());
    // X and Y differ and neither is zero, so a fill that homed the cursor or swapped the two would
    // fail the checks below.
    set_record(17, 23, 0, 0);
    call_ok(board(), "SSD1306_Fill", {GetParam().color});
    EXPECT_EQ(buffer(), std::vector<std::uint8_t>(1024, GetParam().byte));
    EXPECT_EQ(cursor_x(), 17);
    EXPECT_EQ(cursor_y(), 23);
}

// Only kBlack gives 0x00. The value 2, which is neither constant, must fill with 0xFF, whereas
// SSD1306_DrawPixel clears the pixel for the same value (OtherColourValueClears below).
INSTANTIATE_TEST_SUITE_P(Colours, FillTest,
                         testing::Values(FillCase{"Black", kBlack, 0x00},
                                         FillCase{"White", kWhite, 0xFF},
                                         FillCase{"AnyOtherValueIsWhite", 2, 0xFF}),
                         [](const auto &info) { return std::string(info.param.name); });

// ---- Pixels ----

struct PixelCase {
    const char *name;
    std::uint32_t x, y, color;
    int byte;  // the byte that changes, -1: none
    // Position of the pixel in that byte, 0 for the top row of the page; unused when byte is -1.
    std::uint8_t bit;
};

class PixelTest : public DisplayTest, public testing::WithParamInterface<PixelCase> {};

// On a noisy buffer only the pixel's own bit may change, and only to the colour asked for.
TEST_P(PixelTest, OnlyThePixelsBitChanges) {
    const PixelCase &c = GetParam();
    // In one noise pattern the pixel may already have the colour asked for, and a call that did
    // nothing would pass; the second seed gives another starting buffer.
    for (unsigned seed : {1u, 2u}) {
        SCOPED_TRACE(seed);
        const auto before = noise(seed);
        set_buffer(before);
        call_ok(board(), "SSD1306_DrawPixel", {c.x, c.y, c.color});
        auto expected = before;
        // For a coordinate off the panel the expectation stays the untouched copy, so a stray
        // write to any byte of the buffer fails.
        if (c.byte >= 0) {
            const std::uint8_t mask = static_cast<std::uint8_t>(1u << c.bit);
            // Any colour other than kWhite clears the bit. Both branches compute in int, and
            // storing the result back keeps the low eight bits, which drops the high ones set by
            // ~mask.
            expected[c.byte] =
                c.color == kWhite ? expected[c.byte] | mask : expected[c.byte] & ~mask;
        }
        EXPECT_EQ(buffer(), expected);
    }
}

// The expected position is byte x + 128 * (y / 8), bit y % 8: (5, 13) gives 5 + 128 = 133 and bit
// 5, (127, 63) gives 127 + 7 * 128 = 1023 and bit 7. The off-panel cases start at the first
// invalid value, 128 or 64, and go up to 65535.
INSTANTIATE_TEST_SUITE_P(Layout, PixelTest,
                         testing::Values(PixelCase{"Origin", 0, 0, kWhite, 0, 0},
                                         PixelCase{"FiveThirteen", 5, 13, kWhite, 133, 5},
                                         PixelCase{"FiveThirteenBlack", 5, 13, kBlack, 133, 5},
                                         PixelCase{"TopRight", 127, 0, kWhite, 127, 0},
                                         PixelCase{"SecondPageTop", 0, 8, kWhite, 128, 0},
                                         PixelCase{"BottomRight", 127, 63, kWhite, 1023, 7},
                                         PixelCase{"BottomRightBlack", 127, 63, kBlack, 1023, 7},
                                         PixelCase{"OtherColourValueClears", 1, 9, 2, 129, 1},
                                         PixelCase{"ColumnPastTheEdge", 128, 0, kWhite, -1, 0},
                                         PixelCase{"RowPastTheEdge", 0, 64, kWhite, -1, 0},
                                         PixelCase{"BothPastTheEdge", 128, 64, kBlack, -1, 0},
                                         PixelCase{"LargestColumn", 65535, 5, kWhite, -1, 0},
                                         PixelCase{"LargestRow", 5, 65535, kBlack, -1, 0}),
                         [](const auto &info) { return std::string(info.param.name); });

// The order of the two calls matters: black has to set the bit in a cleared buffer first, so that
// white then has a set bit to clear.
TEST_F(DisplayTest, InvertedRecordSwapsThePixelColours) {
    set_buffer(std::vector<std::uint8_t>(1024, 0x00));
    set_record(0, 0, 1, 0);
    call_ok(board(), "SSD1306_DrawPixel", {5, 13, kBlack});
    // Pixel (5, 13) is bit 5 of byte 133, hence 0x20.
    EXPECT_EQ(buffer()[133], 0x20);
    call_ok(board(), "SSD1306_DrawPixel", {5, 13, kWhite});
    EXPECT_EQ(buffer()[133], 0x00);
}

// ---- Characters ----

struct CharCase {
    const char *name;
    std::uint8_t c;
    std::uint32_t x, y, color;
    // Whether the character must be painted; if not, the call must return 0 and change nothing.
    bool drawn;
};

class PutcTest : public DisplayTest, public testing::WithParamInterface<CharCase> {};

// Drawn: the cell shows the glyph (ink in the colour, background in the other), everything
// outside the cell is as before and the cursor moved 7 to the right. Refused: 0, and neither the
// buffer nor the cursor changed.
TEST_P(PutcTest, PaintsItsWholeCellOrNothing) {
    const CharCase &c = GetParam();
    const auto before = noise();
    set_buffer(before);
    go_to(c.x, c.y);

    const std::uint8_t result = putc(c.c, c.color);

    // The expectation starts as the picture of the noisy buffer, so pixels outside the cell are
    // compared as well as those inside it.
    sim::PanelImage expected = frame_buffer_image(before);
    if (c.drawn) {
        paint_cell(expected, static_cast<char>(c.c), c.x, c.y, c.color);
        EXPECT_EQ(result, c.c);
        EXPECT_EQ(cursor_x(), c.x + 7);
    } else {
        EXPECT_EQ(result, 0);
        EXPECT_EQ(cursor_x(), c.x);
    }
    EXPECT_EQ(cursor_y(), c.y);
    // Comparing the text form of the pictures makes a failure print both of them.
    EXPECT_EQ(picture().ascii(), expected.ascii());
}

// A cell is accepted while x + 7 stays below 128 and y + 10 below 64: 120 and 53 pass, 121 and 54
// are refused although their cells would end exactly at the edge. At x = 65530 the sum is 65537,
// which would be 1 in sixteen bits and look like a fit. Codes with a glyph run from the space,
// 0x20, to '~', 0x7E.
INSTANTIATE_TEST_SUITE_P(
    Cells, PutcTest,
    testing::Values(CharCase{"CapitalAtOrigin", 'A', 0, 0, kWhite, true},
                    CharCase{"DescenderAcrossPages", 'g', 13, 27, kWhite, true},
                    CharCase{"BlackText", 'M', 64, 5, kBlack, true},
                    CharCase{"SpacePaintsBackground", ' ', 7, 40, kWhite, true},
                    CharCase{"HookInColumnZero", 'j', 0, 20, kWhite, true},
                    CharCase{"LastColumnThatFits", 'X', 120, 0, kWhite, true},
                    CharCase{"OneColumnTooFar", 'X', 121, 0, kWhite, false},
                    CharCase{"LastRowThatFits", 'X', 0, 53, kWhite, true},
                    CharCase{"OneRowTooFar", 'X', 0, 54, kWhite, false},
                    CharCase{"BottomRightCell", '~', 120, 53, kWhite, true},
                    CharCase{"CursorAtLargestColumn", 'X', 65535, 0, kWhite, false},
                    CharCase{"CursorWhereSixteenBitsWouldWrap", 'X', 65530, 0, kWhite, false},
                    CharCase{"PixelByPixelWhereSixteenBitsWouldWrap", 'X', 65530, 0, 2, false},
                    CharCase{"CursorAtLargestRow", 'X', 0, 65535, kWhite, false},
                    CharCase{"LineFeed", '\n', 0, 0, kWhite, false},
                    CharCase{"Nul", 0x00, 0, 0, kWhite, false},
                    CharCase{"UnitSeparator", 0x1F, 0, 0, kWhite, false},
                    CharCase{"Delete", 0x7F, 0, 0, kWhite, false},
                    CharCase{"FirstHighCode", 0x80, 0, 0, kWhite, false},
                    CharCase{"LastHighCode", 0xFF, 0, 0, kWhite, false}),
    [](const auto &info) { return std::string(info.param.name); });

// Byte for byte, independent of any font reader: "A" is ...#... / ..#.#.. (four rows) /
// .#####. / .#...#. (two rows) over two blank rows, and the space is blank.
struct CellBytesCase {
    const char *name;
    char c;
    // Byte the whole buffer holds beforehand; 0xFF reveals background pixels that are not cleared.
    std::uint8_t fill;
    std::vector<std::uint8_t> page0, page1;  // bytes 0 to 7 and 128 to 135 afterwards
};

class CellBytesTest : public DisplayTest, public testing::WithParamInterface<CellBytesCase> {};

// Works on raw bytes instead of paint_cell, so an error shared by the firmware's font and the
// helper's reading of it cannot hide here.
TEST_P(CellBytesTest, CellAtOriginReadsAsDrawn) {
    const CellBytesCase &c = GetParam();
    set_buffer(std::vector<std::uint8_t>(1024, c.fill));
    go_to(0, 0);
    EXPECT_EQ(putc(static_cast<std::uint8_t>(c.c)), static_cast<std::uint8_t>(c.c));
    EXPECT_EQ(cursor_x(), 7);

    auto expected = std::vector<std::uint8_t>(1024, c.fill);
    std::copy(c.page0.begin(), c.page0.end(), expected.begin());
    // Page 1 starts at byte 128 and holds rows 8 and 9 of the cell in bits 0 and 1.
    std::copy(c.page1.begin(), c.page1.end(), expected.begin() + 128);
    EXPECT_EQ(buffer(), expected);
}

// Bit 0 is the top row. Column 3 of "A" has ink in rows 0 and 5, so 0x01 | 0x20 = 0x21; column 1
// has it in rows 5 to 7, so 0xE0. On white, the two blank rows in page 1 clear bits 0 and 1 and
// leave 0xFC. The eighth byte lies outside the 7-column cell and keeps the fill.
INSTANTIATE_TEST_SUITE_P(
    Glyphs, CellBytesTest,
    testing::Values(CellBytesCase{"AOnBlack",
                                  'A',
                                  0x00,
                                  {0x00, 0xE0, 0x3E, 0x21, 0x3E, 0xE0, 0x00, 0x00},
                                  {0, 0, 0, 0, 0, 0, 0, 0}},
                    CellBytesCase{"AOnWhite",
                                  'A',
                                  0xFF,
                                  {0x00, 0xE0, 0x3E, 0x21, 0x3E, 0xE0, 0x00, 0xFF},
                                  {0xFC, 0xFC, 0xFC, 0xFC, 0xFC, 0xFC, 0xFC, 0xFF}},
                    CellBytesCase{"SpaceOnWhite",
                                  ' ',
                                  0xFF,
                                  {0, 0, 0, 0, 0, 0, 0, 0xFF},
                                  {0xFC, 0xFC, 0xFC, 0xFC, 0xFC, 0xFC, 0xFC, 0xFF}}),
    [](const auto &info) { return std::string(info.param.name); });

// ---- Strings ----

TEST_F(DisplayTest, StringStopsAtTheFirstCharacterThatDoesNotFit) {
    set_buffer(std::vector<std::uint8_t>(1024, 0x00));
    go_to(0, 0);
    // Eighteen characters, A to R, advance the cursor to 18 * 7 = 126; the return value is the
    // character that was refused.
    EXPECT_EQ(puts("ABCDEFGHIJKLMNOPQRST"), 'S');  // cell 18 would end in column 132
    EXPECT_EQ(cursor_x(), 126);
    EXPECT_EQ(glyphs().read_line(picture(), 0), "ABCDEFGHIJKLMNOPQR");
    // The two columns right of the last cell belong to no character and must stay unlit.
    EXPECT_TRUE(dark(picture(), 126, 0, 128, 64));

    // Without a new position the next string is refused at once.
    const auto before = buffer();
    // The cursor is still at 126, and 126 + 7 is past the limit, so even the first character is
    // refused.
    EXPECT_EQ(puts("xyz"), 'x');
    EXPECT_EQ(cursor_x(), 126);
    EXPECT_EQ(buffer(), before);
}

TEST_F(DisplayTest, StringStopsAtACharacterWithoutGlyph) {
    const auto before = noise();
    set_buffer(before);
    go_to(14, 30);
    // The line feed is refused like any code without a glyph: it starts no new line, and "cd" is
    // never drawn. The cursor stops after two cells, at 14 + 2 * 7 = 28.
    EXPECT_EQ(puts("ab\ncd"), '\n');
    EXPECT_EQ(cursor_x(), 28);

    sim::PanelImage expected = frame_buffer_image(before);
    paint_cell(expected, 'a', 14, 30, kWhite);
    paint_cell(expected, 'b', 21, 30, kWhite);
    EXPECT_EQ(picture().ascii(), expected.ascii());
}

TEST_F(DisplayTest, EmptyStringDrawsNothing) {
    const auto before = noise();
    set_buffer(before);
    go_to(40, 12);
    // Zero is also what a completely drawn string returns, so an empty one counts as success.
    EXPECT_EQ(puts(""), 0);
    EXPECT_EQ(cursor_x(), 40);
    EXPECT_EQ(cursor_y(), 12);
    EXPECT_EQ(buffer(), before);
}

// Only the cells of drawn characters are repainted: an older, longer text shows past the end of
// a shorter one drawn over it.
TEST_F(DisplayTest, ShorterStringLeavesTheRestOfALongerOne) {
    set_buffer(std::vector<std::uint8_t>(1024, 0x00));
    go_to(0, 0);
    EXPECT_EQ(puts("ax=-0.02"), 0);
    go_to(0, 0);
    // Seven characters cover columns 0 to 48. The eighth cell, columns 49 to 55, still shows the
    // "2" of the first string, which is why the line reads "ax=0.012".
    EXPECT_EQ(puts("ax=0.01"), 0);
    EXPECT_EQ(cursor_x(), 49);
    EXPECT_EQ(glyphs().read_line(picture(), 0), "ax=0.012");
}

}  // namespace
}  // namespace corvale::test
