// The 7x10 font as linked into the image: its descriptor, the rows that define its look, and
// every printable character drawn, uploaded and read back off the panel model.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "display_fixture.h"
#include "elf_file.h"
#include "screen_reader.h"

namespace corvale::test {
namespace {

std::vector<std::uint16_t> glyph_rows(const sim::Board &board, char c) {
    // Ten rows of two bytes make 20 bytes per glyph, starting with the space at 32. 'A' is 65, so
    // its rows begin at byte 33 * 20 = 660. `c` must lie in 32..126, since the index is not
    // checked.
    const auto bytes = board.read_memory(board.symbol("Font7x10") + (c - 32) * 20, 20);
    std::vector<std::uint16_t> rows(10);
    // Takes the bytes in the host's order, so the row words are right only on a little-endian
    // host, like the target.
    std::memcpy(rows.data(), bytes.data(), bytes.size());
    return rows;
}

TEST_F(DisplayTest, DescriptorNamesTheTableOf95Glyphs) {
    const auto font = read_symbol(board(), "Font_7x10", 8);
    EXPECT_EQ(font[0], 7);   // FontWidth
    EXPECT_EQ(font[1], 10);  // FontHeight
    std::uint32_t data = 0;
    // The table's address is at offset 4: two size bytes, then two bytes of padding that align the
    // 32-bit pointer.
    std::memcpy(&data, font.data() + 4, 4);
    EXPECT_EQ(data, board().symbol("Font7x10"));

    const ElfFile elf(firmware_elf());
    const ElfSymbol *table = elf.symbol("Font7x10");
    // Fatal on failure, because the pointer is dereferenced next.
    ASSERT_NE(table, nullptr);
    // Characters 32 to 126 make 95 glyphs, hence 1900 bytes.
    EXPECT_EQ(table->size, 95u * 10 * 2);
    // One unsigned comparison covers both ends: an address below the start of flash wraps round to
    // a huge value and fails as well.
    EXPECT_LT(table->value - 0x0800'0000u, 512u * 1024) << "the table belongs in flash";
}

struct RowsCase {
    const char *name;
    char c;
    // Top row first, with the leftmost pixel in bit 15. 0x3800 is 0011 1000 in its high byte,
    // which reads as "..###..", and 0xFE00 fills all seven columns.
    std::vector<std::uint16_t> rows;
};

class FontRowsTest : public DisplayTest, public testing::WithParamInterface<RowsCase> {};

TEST_P(FontRowsTest, GlyphHasItsRowWords) {
    // Compares whole 16-bit words, so the nine bits to the right of the glyph, which drawing seven
    // columns would not show, are checked too.
    EXPECT_EQ(glyph_rows(board(), GetParam().c), GetParam().rows);
}

INSTANTIATE_TEST_SUITE_P(
    Telling, FontRowsTest,
    testing::Values(
        RowsCase{"Space", ' ', std::vector<std::uint16_t>(10, 0)},
        RowsCase{
            "Zero", '0', {0x3800, 0x4400, 0x4400, 0x5400, 0x4400, 0x4400, 0x4400, 0x3800, 0, 0}},
        RowsCase{"CapitalA",
                 'A',
                 {0x1000, 0x2800, 0x2800, 0x2800, 0x2800, 0x7C00, 0x4400, 0x4400, 0, 0}},
        RowsCase{"Equals", '=', {0, 0, 0, 0x7C00, 0, 0x7C00, 0, 0, 0, 0}},
        RowsCase{"Minus", '-', {0, 0, 0, 0, 0, 0x3800, 0, 0, 0, 0}},
        RowsCase{"Point", '.', {0, 0, 0, 0, 0, 0, 0, 0x1000, 0, 0}},
        RowsCase{"Tilde", '~', {0, 0, 0, 0x7400, 0x4C00, 0, 0, 0, 0, 0}},
        RowsCase{"Underscore", '_', {0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFE00}}),
    [](const auto &info) { return std::string(info.param.name); });

// The other characters the readout shows, pixel for pixel ('#' ink, rows top first): the screen
// reader learns its glyphs from the image, so a changed glyph would still read as itself.
TEST_F(DisplayTest, ReadoutCharactersKeepTheirLook) {
    const struct {
        char c;
        const char *rows;
    } glyphs[] = {
        {'1', "...#... ..##... ...#... ...#... ...#... ...#... ...#... ..###.. ....... ......."},
        {'2', "..###.. .#...#. .....#. ....#.. ...#... ..#.... .#..... .#####. ....... ......."},
        {'3', "..###.. .#...#. .....#. ...##.. .....#. .....#. .#...#. ..###.. ....... ......."},
        {'4', "....#.. ...##.. ..#.#.. .#..#.. .#..#.. .#####. ....#.. ....#.. ....... ......."},
        {'5', ".#####. .#..... .#..... .####.. .....#. .....#. .#...#. ..###.. ....... ......."},
        {'6', "...##.. ..#.... .#..... .####.. .#...#. .#...#. .#...#. ..###.. ....... ......."},
        {'7', ".#####. .....#. ....#.. ....#.. ...#... ...#... ...#... ...#... ....... ......."},
        {'8', "..###.. .#...#. .#...#. ..###.. .#...#. .#...#. .#...#. ..###.. ....... ......."},
        {'9', "..###.. .#...#. .#...#. .#...#. ..####. .....#. ....#.. ..##... ....... ......."},
        {'a', "....... ....... ..###.. .....#. ..####. .#...#. .#...#. ..####. ....... ......."},
        {'x', "....... ....... .#...#. ..#.#.. ...#... ...#... ..#.#.. .#...#. ....... ......."},
        {'y', "....... ....... .#...#. .#...#. .#...#. .#...#. .#...#. ..####. .....#. ..###.."},
        {'z', "....... ....... .#####. ....#.. ...#... ..#.... .#..... .#####. ....... ......."},
    };
    for (const auto &g : glyphs) {
        SCOPED_TRACE(g.c);
        std::string drawn;
        for (const std::uint16_t row : glyph_rows(board(), g.c)) {
            if (!drawn.empty()) drawn += ' ';
            // The mask starts at bit 15 and moves right one bit per column. A row word of 0x3000,
            // for example, gives "..##...", the second row of '1'.
            for (unsigned j = 0; j < 7; ++j) drawn += (row & (0x8000u >> j)) != 0 ? '#' : '.';
        }
        EXPECT_EQ(drawn, g.rows);
    }
}

// Drawn 18 to a line, uploaded and read back through the panel model's picture: every printable
// character comes back as itself, which needs 95 distinct glyphs placed where they belong.
TEST(FontOnPanelTest, EveryPrintableCharacterReadsBack) {
    auto board = board_at(firmware_elf(), "MPU9250_beginAccel");  // panel initialised
    std::string all;
    // The counter is an int, and the loop takes in both ends, space and '~'.
    for (int c = 32; c <= 126; ++c) all += static_cast<char>(c);
    std::vector<std::string> lines;
    // substr() stops at the end of the text, so the sixth line holds only the last five
    // characters, "z{|}~". 18 characters take 126 of the 128 columns, and six lines take 60 of the
    // 64 rows.
    for (std::size_t at = 0; at < all.size(); at += 18) lines.push_back(all.substr(at, 18));
    ASSERT_EQ(lines.size(), 6u);

    const std::uint32_t zz = board->symbol("zz");
    const std::uint32_t font = board->symbol("Font_7x10");
    for (std::size_t k = 0; k < lines.size(); ++k) {
        call_ok(*board, "SSD1306_GotoXY", {0, static_cast<std::uint32_t>(10 * k)});
        // Each line overwrites the one before in the same buffer, which is fine because
        // SSD1306_Puts has drawn it into the frame buffer by then.
        put_string(*board, zz, lines[k]);
        // The result is a byte, so only the low eight bits of r0 are compared.
        EXPECT_EQ(call_ok(*board, "SSD1306_Puts", {zz, font, kWhite}).r0 & 0xFF, 0u) << k;
    }
    // Taken just before the call, so that uploads made during start-up do not count.
    const auto uploads = board->panel_uploads();
    call_ok(*board, "SSD1306_UpdateScreen");
    EXPECT_EQ(board->panel_uploads(), uploads + 1);
    // The first line begins with a space, so the blank cell at its start must be read back as a
    // character too.
    EXPECT_EQ(read_lines(*board), lines);
}

}  // namespace
}  // namespace corvale::test
