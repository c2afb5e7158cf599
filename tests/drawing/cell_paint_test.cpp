// Text cells of the 7 x 10 font are painted four columns per word from the glyphs turned on their
// side; each must come out exactly as drawing every pixel of the cell through the pixel rule would
// (glyph rows read from the image's own Font7x10, ink in the colour, background in the other,
// then the Inverted swap), whatever the byte alignment, the row within a page, the colour value
// and the Inverted flag, with every bit outside the cell untouched.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "corvale/sim/board.h"
#include "firmware_run.h"
#include "paths.h"

namespace corvale::test {
namespace {

constexpr unsigned kWidth = 7, kHeight = 10;

class CellPaintTest : public testing::Test {
  protected:
    static void SetUpTestSuite() { board_ = board_at(firmware_elf(), "main").release(); }
    static void TearDownTestSuite() {
        delete board_;
        board_ = nullptr;
    }

    sim::Board &board() { return *board_; }

    std::vector<std::uint8_t> buffer() { return read_symbol(board(), "SSD1306_Buffer", 1024); }
    void set_state(const std::vector<std::uint8_t> &bytes, unsigned x, unsigned y,
                   std::uint8_t inverted) {
        board().write_memory(board().symbol("SSD1306_Buffer"), bytes);
        board().write_memory(
            board().symbol("SSD1306"),
            {static_cast<std::uint8_t>(x), 0, static_cast<std::uint8_t>(y), 0, inverted, 1});
    }
    std::uint16_t row_word(char c, unsigned row) {
        const auto b =
            board().read_memory(board().symbol("Font7x10") + 2 * ((c - 32) * kHeight + row), 2);
        return static_cast<std::uint16_t>(b[0] | b[1] << 8);
    }

    // The buffer after painting `c` at (x0, y0) pixel by pixel, as the rules say.
    std::vector<std::uint8_t> expected(std::vector<std::uint8_t> bytes, char c, unsigned x0,
                                       unsigned y0, std::uint32_t color, bool inverted) {
        const auto opposite = [](std::uint32_t k) { return k == 0 ? 1u : 0u; };
        for (unsigned i = 0; i < kHeight; ++i) {
            const std::uint32_t row = row_word(c, i);
            for (unsigned j = 0; j < kWidth; ++j) {
                std::uint32_t k = ((row << j) & 0x8000u) != 0 ? color : opposite(color);
                if (inverted) k = opposite(k);
                const unsigned x = x0 + j, y = y0 + i;
                std::uint8_t &byte = bytes[x + (y / 8) * 128];
                const std::uint8_t bit = static_cast<std::uint8_t>(1u << (y % 8));
                byte = static_cast<std::uint8_t>(k == 1 ? byte | bit : byte & ~bit);
            }
        }
        return bytes;
    }

    static sim::Board *board_;
};
sim::Board *CellPaintTest::board_ = nullptr;

// Every glyph at column offsets 0 to 3 within a word and at every row within a page (row 7 puts
// the cell over three pages), on noise, in the three kinds of colour value, plain and inverted.
TEST_F(CellPaintTest, EveryGlyphMatchesThePixelRule) {
    std::mt19937 random(7);
    const std::uint32_t font = board().symbol("Font_7x10");
    const struct {
        unsigned x, y;
    } places[] = {{0, 0}, {1, 9}, {58, 18}, {119, 27}, {120, 39}, {3, 45}, {66, 46}, {120, 53}};
    for (int c = 32; c <= 126; ++c) {
        for (const auto &at : places) {
            for (std::uint32_t color : {0u, 1u, 2u}) {
                for (std::uint8_t inverted : {0, 1}) {
                    SCOPED_TRACE(testing::Message()
                                 << "'" << static_cast<char>(c) << "' at (" << at.x << ", " << at.y
                                 << ") colour " << color << " inverted " << int{inverted});
                    std::vector<std::uint8_t> before(1024);
                    for (auto &b : before) b = static_cast<std::uint8_t>(random());
                    set_state(before, at.x, at.y, inverted);
                    const auto r = call_ok(board(), "SSD1306_Putc",
                                           {static_cast<std::uint32_t>(c), font, color});
                    ASSERT_EQ(r.r0 & 0xFF, static_cast<std::uint32_t>(c));
                    ASSERT_EQ(buffer(), expected(before, static_cast<char>(c), at.x, at.y, color,
                                                 inverted != 0));
                    ASSERT_EQ(read_symbol(board(), "SSD1306", 2),
                              (std::vector<std::uint8_t>{static_cast<std::uint8_t>(at.x + 7), 0}));
                }
            }
        }
    }
}

// A string paints the same cells as its characters one by one, stops at the right edge with the
// refused character, and leaves everything from there on untouched.
TEST_F(CellPaintTest, StringMatchesItsCharactersAndStopsAtTheEdge) {
    std::mt19937 random(11);
    std::vector<std::uint8_t> before(1024);
    for (auto &b : before) b = static_cast<std::uint8_t>(random());
    const std::string text = "az=-1.25 ~|_jQ{}$g";  // from x 15, cells up to x 120: 16 fit
    const unsigned x0 = 15, y0 = 22;
    for (std::uint8_t inverted : {0, 1}) {
        SCOPED_TRACE(int{inverted});
        set_state(before, x0, y0, inverted);
        put_string(board(), board().symbol("zz"), text);
        const auto r = call_ok(board(), "SSD1306_Puts",
                               {board().symbol("zz"), board().symbol("Font_7x10"), 1});
        std::vector<std::uint8_t> want = before;
        unsigned x = x0;
        std::size_t drawn = 0;
        for (; drawn < text.size() && x + kWidth < 128; ++drawn, x += kWidth) {
            want = expected(want, text[drawn], x, y0, 1, inverted != 0);
        }
        ASSERT_EQ(drawn, 16u);
        EXPECT_EQ(r.r0 & 0xFF, static_cast<std::uint8_t>(text[drawn]));
        EXPECT_EQ(buffer(), want);
        EXPECT_EQ(read_symbol(board(), "SSD1306", 2),
                  (std::vector<std::uint8_t>{static_cast<std::uint8_t>(x), 0}));
    }
}

}  // namespace
}  // namespace corvale::test
