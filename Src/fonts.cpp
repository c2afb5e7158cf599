// The 7x10 font: 95 glyphs, codes 32 to 126. Each glyph is drawn here as ten rows of seven
// pixels ('#' ink, '.' background), top row first, and turned into row words by the compiler.
// The table lives in flash; the design rules that keep text legible are checked at the end.
#include "fonts.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace {

// Ties the glyph format together by hand: it is the literal length _row accepts, and
// turned_on_side splits the seven columns as four in one word and three in the next. Another width
// needs new column masks and packing too.
constexpr std::uint8_t kWidth = 7;
// The stride from one glyph to the next in Font7x10. The sideways table splits it as 8 + 2 rows,
// so its calls to column_bits must change along with this value.
constexpr std::uint8_t kHeight = 10;
// Glyph 0 belongs to this code, so every lookup subtracts it first: 'A' is 65 - 32 = glyph 33.
constexpr char kFirstCode = 32;
// Staying at or below 126 lets a char loop that runs up to and including this code step to 127 and
// stop, even where char is signed.
constexpr char kLastCode = 126;
// 126 - 32 + 1 = 95; the + 1 counts both end codes.
constexpr std::size_t kGlyphCount = kLastCode - kFirstCode + 1;

}  // namespace

// Deliberately never defined and not constexpr: a row literal that reaches it fails the build,
// and the compiler's message shows the offending literal.
void font_row_must_be_seven_dots_or_hashes();

// One glyph row: column j ('#' ink) becomes bit 15 - j of the word; bits 8 to 0 stay clear.
consteval std::uint16_t operator""_row(const char *pixels, std::size_t length) {
    // The length of a string literal operator leaves out the terminating null, so a correct row
    // gives exactly 7. In a consteval function a call to a non-constexpr function is not a
    // constant expression, which is what turns a row that is too short or too long into a build
    // error.
    if (length != kWidth) font_row_must_be_seven_dots_or_hashes();
    // Background pixels add nothing to the word, so a row without ink stays 0. The empty-row tests
    // further down rely on that.
    std::uint16_t word = 0;
    // With the length fixed at 7, j ends at 6 and the lowest bit that can be set is 0x8000 >> 6 =
    // 0x0200.
    for (std::size_t j = 0; j < length; ++j) {
        if (pixels[j] == '#') {
            // For "..#.#.." the hits are j = 2 and j = 4: 0x2000 | 0x0800 = 0x2800. The OR is done
            // in unsigned int, and the cast back to 16 bits loses nothing because no mask is above
            // 0x8000.
            word = static_cast<std::uint16_t>(word | (0x8000u >> j));
        } else if (pixels[j] != '.') {
            // A mistyped character, such as a space or a letter, is refused here and cannot pass
            // as background.
            font_row_must_be_seven_dots_or_hashes();
        }
    }
    // The two extremes are "......." = 0x0000 and "#######" = 0xFE00.
    return word;
}

extern "C" {

// clang-format off
constexpr std::uint16_t Font7x10[kGlyphCount * kHeight] = {
    // space (32)
    "......."_row,
    "......."_row,
    "......."_row,
    "......."_row,
    "......."_row,
    "......."_row,
    "......."_row,
    "......."_row,
    "......."_row,
    "......."_row,
    // '!' (33)
    "...#..."_row,
    "...#..."_row,
    "...#..."_row,
    "...#..."_row,
    "...#..."_row,
    "...#..."_row,
    "......."_row,
    "...#..."_row,
    "......."_row,
    "......."_row,
    // '"' (34)
    "..#.#.."_row,
    "..#.#.."_row,
    "..#.#.."_row,
    "......."_row,
    "......."_row,
    "......."_row,
    "......."_row,
    "......."_row,
    "......."_row,
    "......."_row,
    // '#' (35)
    "..#.#.."_row,
    "..#.#.."_row,
    ".#####."_row,
    "..#.#.."_row,
    "..#.#.."_row,
    ".#####."_row,
    "..#.#.."_row,
    "..#.#.."_row,
    "......."_row,
    "......."_row,
    // '$' (36)
    "...#..."_row,
    "..####."_row,
    ".#.#..."_row,
    ".#.#..."_row,
    "..###.."_row,
    "...#.#."_row,
    "...#.#."_row,
    ".####.."_row,
    "...#..."_row,
    "......."_row,
    // '%' (37)
    ".##...."_row,
    ".##..#."_row,
    "....#.."_row,
    "...#..."_row,
    "...#..."_row,
    "..#...."_row,
    ".#..##."_row,
    "....##."_row,
    "......."_row,
    "......."_row,
    // '&' (38)
    "..##..."_row,
    ".#..#.."_row,
    ".#..#.."_row,
    "..##..."_row,
    ".#.#.#."_row,
    ".#..#.."_row,
    ".#..#.."_row,
    "..##.#."_row,
    "......."_row,
    "......."_row,
    // apostrophe (39)
    "...#..."_row,
    "...#..."_row,
    "...#..."_row,
    "......."_row,
    "......."_row,
    "......."_row,
    "......."_row,
    "......."_row,
    "......."_row,
    "......."_row,
    // '(' (40)
    "....#.."_row,
    "...#..."_row,
    "..#...."_row,
    "..#...."_row,
    "..#...."_row,
    "..#...."_row,
    "..#...."_row,
    "...#..."_row,
    "....#.."_row,
    "......."_row,
    // ')' (41)
    "..#...."_row,
    "...#..."_row,
    "....#.."_row,
    "....#.."_row,
    "....#.."_row,
    "....#.."_row,
    "....#.."_row,
    "...#..."_row,
    "..#...."_row,
    "......."_row,
    // '*' (42)
    "......."_row,
    "......."_row,
    "...#..."_row,
    ".#.#.#."_row,
    "..###.."_row,
    ".#.#.#."_row,
    "...#..."_row,
    "......."_row,
    "......."_row,
    "......."_row,
    // '+' (43)
    "......."_row,
    "......."_row,
    "......."_row,
    "...#..."_row,
    "...#..."_row,
    ".#####."_row,
    "...#..."_row,
    "...#..."_row,
    "......."_row,
    "......."_row,
    // ',' (44)
    "......."_row,
    "......."_row,
    "......."_row,
    "......."_row,
    "......."_row,
    "......."_row,
    "......."_row,
    "...#..."_row,
    "...#..."_row,
    "..#...."_row,
    // '-' (45)
    "......."_row,
    "......."_row,
    "......."_row,
    "......."_row,
    "......."_row,
    "..###.."_row,
    "......."_row,
    "......."_row,
    "......."_row,
    "......."_row,
    // '.' (46)
    "......."_row,
    "......."_row,
    "......."_row,
    "......."_row,
    "......."_row,
    "......."_row,
    "......."_row,
    "...#..."_row,
    "......."_row,
    "......."_row,
    // '/' (47)
    ".....#."_row,
    "....#.."_row,
    "....#.."_row,
    "...#..."_row,
    "...#..."_row,
    "..#...."_row,
    "..#...."_row,
    ".#....."_row,
    "......."_row,
    "......."_row,
    // '0' (48)
    "..###.."_row,
    ".#...#."_row,
    ".#...#."_row,
    ".#.#.#."_row,
    ".#...#."_row,
    ".#...#."_row,
    ".#...#."_row,
    "..###.."_row,
    "......."_row,
    "......."_row,
    // '1' (49)
    "...#..."_row,
    "..##..."_row,
    "...#..."_row,
    "...#..."_row,
    "...#..."_row,
    "...#..."_row,
    "...#..."_row,
    "..###.."_row,
    "......."_row,
    "......."_row,
    // '2' (50)
    "..###.."_row,
    ".#...#."_row,
    ".....#."_row,
    "....#.."_row,
    "...#..."_row,
    "..#...."_row,
    ".#....."_row,
    ".#####."_row,
    "......."_row,
    "......."_row,
    // '3' (51)
    "..###.."_row,
    ".#...#."_row,
    ".....#."_row,
    "...##.."_row,
    ".....#."_row,
    ".....#."_row,
    ".#...#."_row,
    "..###.."_row,
    "......."_row,
    "......."_row,
    // '4' (52)
    "....#.."_row,
    "...##.."_row,
    "..#.#.."_row,
    ".#..#.."_row,
    ".#..#.."_row,
    ".#####."_row,
    "....#.."_row,
    "....#.."_row,
    "......."_row,
    "......."_row,
    // '5' (53)
    ".#####."_row,
    ".#....."_row,
    ".#....."_row,
    ".####.."_row,
    ".....#."_row,
    ".....#."_row,
    ".#...#."_row,
    "..###.."_row,
    "......."_row,
    "......."_row,
    // '6' (54)
    "...##.."_row,
    "..#...."_row,
    ".#....."_row,
    ".####.."_row,
    ".#...#."_row,
    ".#...#."_row,
    ".#...#."_row,
    "..###.."_row,
    "......."_row,
    "......."_row,
    // '7' (55)
    ".#####."_row,
    ".....#."_row,
    "....#.."_row,
    "....#.."_row,
    "...#..."_row,
    "...#..."_row,
    "...#..."_row,
    "...#..."_row,
    "......."_row,
    "......."_row,
    // '8' (56)
    "..###.."_row,
    ".#...#."_row,
    ".#...#."_row,
    "..###.."_row,
    ".#...#."_row,
    ".#...#."_row,
    ".#...#."_row,
    "..###.."_row,
    "......."_row,
    "......."_row,
    // '9' (57)
    "..###.."_row,
    ".#...#."_row,
    ".#...#."_row,
    ".#...#."_row,
    "..####."_row,
    ".....#."_row,
    "....#.."_row,
    "..##..."_row,
    "......."_row,
    "......."_row,
    // ':' (58)
    "......."_row,
    "......."_row,
    "......."_row,
    "...#..."_row,
    "......."_row,
    "......."_row,
    "......."_row,
    "...#..."_row,
    "......."_row,
    "......."_row,
    // ';' (59)
    "......."_row,
    "......."_row,
    "......."_row,
    "...#..."_row,
    "......."_row,
    "......."_row,
    "......."_row,
    "...#..."_row,
    "...#..."_row,
    "..#...."_row,
    // '<' (60)
    "......."_row,
    ".....#."_row,
    "....#.."_row,
    "...#..."_row,
    "..#...."_row,
    "...#..."_row,
    "....#.."_row,
    ".....#."_row,
    "......."_row,
    "......."_row,
    // '=' (61)
    "......."_row,
    "......."_row,
    "......."_row,
    ".#####."_row,
    "......."_row,
    ".#####."_row,
    "......."_row,
    "......."_row,
    "......."_row,
    "......."_row,
    // '>' (62)
    "......."_row,
    "..#...."_row,
    "...#..."_row,
    "....#.."_row,
    ".....#."_row,
    "....#.."_row,
    "...#..."_row,
    "..#...."_row,
    "......."_row,
    "......."_row,
    // '?' (63)
    "..###.."_row,
    ".#...#."_row,
    ".....#."_row,
    "....#.."_row,
    "...#..."_row,
    "...#..."_row,
    "......."_row,
    "...#..."_row,
    "......."_row,
    "......."_row,
    // '@' (64)
    "..###.."_row,
    ".#...#."_row,
    ".#..##."_row,
    ".#.#.#."_row,
    ".#.#.#."_row,
    ".#..##."_row,
    ".#....."_row,
    "..####."_row,
    "......."_row,
    "......."_row,
    // 'A' (65)
    "...#..."_row,
    "..#.#.."_row,
    "..#.#.."_row,
    "..#.#.."_row,
    "..#.#.."_row,
    ".#####."_row,
    ".#...#."_row,
    ".#...#."_row,
    "......."_row,
    "......."_row,
    // 'B' (66)
    ".####.."_row,
    ".#...#."_row,
    ".#...#."_row,
    ".####.."_row,
    ".#...#."_row,
    ".#...#."_row,
    ".#...#."_row,
    ".####.."_row,
    "......."_row,
    "......."_row,
    // 'C' (67)
    "..###.."_row,
    ".#...#."_row,
    ".#....."_row,
    ".#....."_row,
    ".#....."_row,
    ".#....."_row,
    ".#...#."_row,
    "..###.."_row,
    "......."_row,
    "......."_row,
    // 'D' (68)
    ".####.."_row,
    ".#...#."_row,
    ".#...#."_row,
    ".#...#."_row,
    ".#...#."_row,
    ".#...#."_row,
    ".#...#."_row,
    ".####.."_row,
    "......."_row,
    "......."_row,
    // 'E' (69)
    ".#####."_row,
    ".#....."_row,
    ".#....."_row,
    ".####.."_row,
    ".#....."_row,
    ".#....."_row,
    ".#....."_row,
    ".#####."_row,
    "......."_row,
    "......."_row,
    // 'F' (70)
    ".#####."_row,
    ".#....."_row,
    ".#....."_row,
    ".####.."_row,
    ".#....."_row,
    ".#....."_row,
    ".#....."_row,
    ".#....."_row,
    "......."_row,
    "......."_row,
    // 'G' (71)
    "..###.."_row,
    ".#...#."_row,
    ".#....."_row,
    ".#....."_row,
    ".#.###."_row,
    ".#...#."_row,
    ".#...#."_row,
    "..####."_row,
    "......."_row,
    "......."_row,
    // 'H' (72)
    ".#...#."_row,
    ".#...#."_row,
    ".#...#."_row,
    ".#####."_row,
    ".#...#."_row,
    ".#...#."_row,
    ".#...#."_row,
    ".#...#."_row,
    "......."_row,
    "......."_row,
    // 'I' (73)
    "..###.."_row,
    "...#..."_row,
    "...#..."_row,
    "...#..."_row,
    "...#..."_row,
    "...#..."_row,
    "...#..."_row,
    "..###.."_row,
    "......."_row,
    "......."_row,
    // 'J' (74)
    "...###."_row,
    "....#.."_row,
    "....#.."_row,
    "....#.."_row,
    "....#.."_row,
    ".#..#.."_row,
    ".#..#.."_row,
    "..##..."_row,
    "......."_row,
    "......."_row,
    // 'K' (75)
    ".#...#."_row,
    ".#..#.."_row,
    ".#.#..."_row,
    ".##...."_row,
    ".##...."_row,
    ".#.#..."_row,
    ".#..#.."_row,
    ".#...#."_row,
    "......."_row,
    "......."_row,
    // 'L' (76)
    ".#....."_row,
    ".#....."_row,
    ".#....."_row,
    ".#....."_row,
    ".#....."_row,
    ".#....."_row,
    ".#....."_row,
    ".#####."_row,
    "......."_row,
    "......."_row,
    // 'M' (77)
    ".#...#."_row,
    ".##.##."_row,
    ".#.#.#."_row,
    ".#.#.#."_row,
    ".#...#."_row,
    ".#...#."_row,
    ".#...#."_row,
    ".#...#."_row,
    "......."_row,
    "......."_row,
    // 'N' (78)
    ".#...#."_row,
    ".#...#."_row,
    ".##..#."_row,
    ".#.#.#."_row,
    ".#..##."_row,
    ".#...#."_row,
    ".#...#."_row,
    ".#...#."_row,
    "......."_row,
    "......."_row,
    // 'O' (79)
    "..###.."_row,
    ".#...#."_row,
    ".#...#."_row,
    ".#...#."_row,
    ".#...#."_row,
    ".#...#."_row,
    ".#...#."_row,
    "..###.."_row,
    "......."_row,
    "......."_row,
    // 'P' (80)
    ".####.."_row,
    ".#...#."_row,
    ".#...#."_row,
    ".####.."_row,
    ".#....."_row,
    ".#....."_row,
    ".#....."_row,
    ".#....."_row,
    "......."_row,
    "......."_row,
    // 'Q' (81)
    "..###.."_row,
    ".#...#."_row,
    ".#...#."_row,
    ".#...#."_row,
    ".#...#."_row,
    ".#...#."_row,
    ".#.#.#."_row,
    "..###.."_row,
    "....##."_row,
    "......."_row,
    // 'R' (82)
    ".####.."_row,
    ".#...#."_row,
    ".#...#."_row,
    ".####.."_row,
    ".#.#..."_row,
    ".#..#.."_row,
    ".#...#."_row,
    ".#...#."_row,
    "......."_row,
    "......."_row,
    // 'S' (83)
    "..###.."_row,
    ".#...#."_row,
    ".#....."_row,
    "..###.."_row,
    ".....#."_row,
    ".....#."_row,
    ".#...#."_row,
    "..###.."_row,
    "......."_row,
    "......."_row,
    // 'T' (84)
    ".#####."_row,
    "...#..."_row,
    "...#..."_row,
    "...#..."_row,
    "...#..."_row,
    "...#..."_row,
    "...#..."_row,
    "...#..."_row,
    "......."_row,
    "......."_row,
    // 'U' (85)
    ".#...#."_row,
    ".#...#."_row,
    ".#...#."_row,
    ".#...#."_row,
    ".#...#."_row,
    ".#...#."_row,
    ".#...#."_row,
    "..###.."_row,
    "......."_row,
    "......."_row,
    // 'V' (86)
    ".#...#."_row,
    ".#...#."_row,
    ".#...#."_row,
    ".#...#."_row,
    ".#...#."_row,
    "..#.#.."_row,
    "..#.#.."_row,
    "...#..."_row,
    "......."_row,
    "......."_row,
    // 'W' (87)
    ".#...#."_row,
    ".#...#."_row,
    ".#...#."_row,
    ".#...#."_row,
    ".#.#.#."_row,
    ".#.#.#."_row,
    ".##.##."_row,
    ".#...#."_row,
    "......."_row,
    "......."_row,
    // 'X' (88)
    ".#...#."_row,
    ".#...#."_row,
    "..#.#.."_row,
    "...#..."_row,
    "...#..."_row,
    "..#.#.."_row,
    ".#...#."_row,
    ".#...#."_row,
    "......."_row,
    "......."_row,
    // 'Y' (89)
    ".#...#."_row,
    ".#...#."_row,
    "..#.#.."_row,
    "...#..."_row,
    "...#..."_row,
    "...#..."_row,
    "...#..."_row,
    "...#..."_row,
    "......."_row,
    "......."_row,
    // 'Z' (90)
    ".#####."_row,
    ".....#."_row,
    "....#.."_row,
    "...#..."_row,
    "...#..."_row,
    "..#...."_row,
    ".#....."_row,
    ".#####."_row,
    "......."_row,
    "......."_row,
    // '[' (91)
    "..###.."_row,
    "..#...."_row,
    "..#...."_row,
    "..#...."_row,
    "..#...."_row,
    "..#...."_row,
    "..#...."_row,
    "..#...."_row,
    "..###.."_row,
    "......."_row,
    // backslash (92)
    ".#....."_row,
    "..#...."_row,
    "..#...."_row,
    "...#..."_row,
    "...#..."_row,
    "....#.."_row,
    "....#.."_row,
    ".....#."_row,
    "......."_row,
    "......."_row,
    // ']' (93)
    "..###.."_row,
    "....#.."_row,
    "....#.."_row,
    "....#.."_row,
    "....#.."_row,
    "....#.."_row,
    "....#.."_row,
    "....#.."_row,
    "..###.."_row,
    "......."_row,
    // '^' (94)
    "...#..."_row,
    "..#.#.."_row,
    ".#...#."_row,
    "......."_row,
    "......."_row,
    "......."_row,
    "......."_row,
    "......."_row,
    "......."_row,
    "......."_row,
    // '_' (95)
    "......."_row,
    "......."_row,
    "......."_row,
    "......."_row,
    "......."_row,
    "......."_row,
    "......."_row,
    "......."_row,
    "......."_row,
    "#######"_row,
    // '`' (96)
    "..#...."_row,
    "...#..."_row,
    "......."_row,
    "......."_row,
    "......."_row,
    "......."_row,
    "......."_row,
    "......."_row,
    "......."_row,
    "......."_row,
    // 'a' (97)
    "......."_row,
    "......."_row,
    "..###.."_row,
    ".....#."_row,
    "..####."_row,
    ".#...#."_row,
    ".#...#."_row,
    "..####."_row,
    "......."_row,
    "......."_row,
    // 'b' (98)
    ".#....."_row,
    ".#....."_row,
    ".####.."_row,
    ".#...#."_row,
    ".#...#."_row,
    ".#...#."_row,
    ".#...#."_row,
    ".####.."_row,
    "......."_row,
    "......."_row,
    // 'c' (99)
    "......."_row,
    "......."_row,
    "..###.."_row,
    ".#...#."_row,
    ".#....."_row,
    ".#....."_row,
    ".#...#."_row,
    "..###.."_row,
    "......."_row,
    "......."_row,
    // 'd' (100)
    ".....#."_row,
    ".....#."_row,
    "..####."_row,
    ".#...#."_row,
    ".#...#."_row,
    ".#...#."_row,
    ".#...#."_row,
    "..####."_row,
    "......."_row,
    "......."_row,
    // 'e' (101)
    "......."_row,
    "......."_row,
    "..###.."_row,
    ".#...#."_row,
    ".#####."_row,
    ".#....."_row,
    ".#...#."_row,
    "..###.."_row,
    "......."_row,
    "......."_row,
    // 'f' (102)
    "...##.."_row,
    "..#..#."_row,
    ".####.."_row,
    "..#...."_row,
    "..#...."_row,
    "..#...."_row,
    "..#...."_row,
    "..#...."_row,
    "......."_row,
    "......."_row,
    // 'g' (103)
    "......."_row,
    "......."_row,
    "..####."_row,
    ".#...#."_row,
    ".#...#."_row,
    ".#...#."_row,
    "..####."_row,
    ".....#."_row,
    ".....#."_row,
    "..###.."_row,
    // 'h' (104)
    ".#....."_row,
    ".#....."_row,
    ".#.##.."_row,
    ".##..#."_row,
    ".#...#."_row,
    ".#...#."_row,
    ".#...#."_row,
    ".#...#."_row,
    "......."_row,
    "......."_row,
    // 'i' (105)
    "...#..."_row,
    "......."_row,
    "..##..."_row,
    "...#..."_row,
    "...#..."_row,
    "...#..."_row,
    "...#..."_row,
    "..###.."_row,
    "......."_row,
    "......."_row,
    // 'j' (106)
    "....#.."_row,
    "......."_row,
    "...##.."_row,
    "....#.."_row,
    "....#.."_row,
    "....#.."_row,
    "....#.."_row,
    "....#.."_row,
    "#...#.."_row,
    ".###..."_row,
    // 'k' (107)
    ".#....."_row,
    ".#....."_row,
    ".#...#."_row,
    ".#..#.."_row,
    ".#.#..."_row,
    ".###..."_row,
    ".#..#.."_row,
    ".#...#."_row,
    "......."_row,
    "......."_row,
    // 'l' (108)
    "..##..."_row,
    "...#..."_row,
    "...#..."_row,
    "...#..."_row,
    "...#..."_row,
    "...#..."_row,
    "...#..."_row,
    "..###.."_row,
    "......."_row,
    "......."_row,
    // 'm' (109)
    "......."_row,
    "......."_row,
    ".##.#.."_row,
    ".#.#.#."_row,
    ".#.#.#."_row,
    ".#.#.#."_row,
    ".#.#.#."_row,
    ".#.#.#."_row,
    "......."_row,
    "......."_row,
    // 'n' (110)
    "......."_row,
    "......."_row,
    ".#.##.."_row,
    ".##..#."_row,
    ".#...#."_row,
    ".#...#."_row,
    ".#...#."_row,
    ".#...#."_row,
    "......."_row,
    "......."_row,
    // 'o' (111)
    "......."_row,
    "......."_row,
    "..###.."_row,
    ".#...#."_row,
    ".#...#."_row,
    ".#...#."_row,
    ".#...#."_row,
    "..###.."_row,
    "......."_row,
    "......."_row,
    // 'p' (112)
    "......."_row,
    "......."_row,
    ".####.."_row,
    ".#...#."_row,
    ".#...#."_row,
    ".#...#."_row,
    ".#...#."_row,
    ".####.."_row,
    ".#....."_row,
    ".#....."_row,
    // 'q' (113)
    "......."_row,
    "......."_row,
    "..####."_row,
    ".#...#."_row,
    ".#...#."_row,
    ".#...#."_row,
    ".#...#."_row,
    "..####."_row,
    ".....#."_row,
    ".....#."_row,
    // 'r' (114)
    "......."_row,
    "......."_row,
    ".#.##.."_row,
    ".##..#."_row,
    ".#....."_row,
    ".#....."_row,
    ".#....."_row,
    ".#....."_row,
    "......."_row,
    "......."_row,
    // 's' (115)
    "......."_row,
    "......."_row,
    "..####."_row,
    ".#....."_row,
    "..###.."_row,
    ".....#."_row,
    ".....#."_row,
    ".####.."_row,
    "......."_row,
    "......."_row,
    // 't' (116)
    "..#...."_row,
    "..#...."_row,
    ".####.."_row,
    "..#...."_row,
    "..#...."_row,
    "..#...."_row,
    "..#..#."_row,
    "...##.."_row,
    "......."_row,
    "......."_row,
    // 'u' (117)
    "......."_row,
    "......."_row,
    ".#...#."_row,
    ".#...#."_row,
    ".#...#."_row,
    ".#...#."_row,
    ".#..##."_row,
    "..##.#."_row,
    "......."_row,
    "......."_row,
    // 'v' (118)
    "......."_row,
    "......."_row,
    ".#...#."_row,
    ".#...#."_row,
    ".#...#."_row,
    "..#.#.."_row,
    "..#.#.."_row,
    "...#..."_row,
    "......."_row,
    "......."_row,
    // 'w' (119)
    "......."_row,
    "......."_row,
    ".#...#."_row,
    ".#...#."_row,
    ".#.#.#."_row,
    ".#.#.#."_row,
    ".#.#.#."_row,
    "..#.#.."_row,
    "......."_row,
    "......."_row,
    // 'x' (120)
    "......."_row,
    "......."_row,
    ".#...#."_row,
    "..#.#.."_row,
    "...#..."_row,
    "...#..."_row,
    "..#.#.."_row,
    ".#...#."_row,
    "......."_row,
    "......."_row,
    // 'y' (121)
    "......."_row,
    "......."_row,
    ".#...#."_row,
    ".#...#."_row,
    ".#...#."_row,
    ".#...#."_row,
    ".#...#."_row,
    "..####."_row,
    ".....#."_row,
    "..###.."_row,
    // 'z' (122)
    "......."_row,
    "......."_row,
    ".#####."_row,
    "....#.."_row,
    "...#..."_row,
    "..#...."_row,
    ".#....."_row,
    ".#####."_row,
    "......."_row,
    "......."_row,
    // '{' (123)
    "....##."_row,
    "...#..."_row,
    "...#..."_row,
    "...#..."_row,
    ".##...."_row,
    "...#..."_row,
    "...#..."_row,
    "...#..."_row,
    "....##."_row,
    "......."_row,
    // '|' (124)
    "...#..."_row,
    "...#..."_row,
    "...#..."_row,
    "...#..."_row,
    "...#..."_row,
    "...#..."_row,
    "...#..."_row,
    "...#..."_row,
    "...#..."_row,
    "......."_row,
    // '}' (125)
    ".##...."_row,
    "...#..."_row,
    "...#..."_row,
    "...#..."_row,
    "....##."_row,
    "...#..."_row,
    "...#..."_row,
    "...#..."_row,
    ".##...."_row,
    "......."_row,
    // '~' (126)
    "......."_row,
    "......."_row,
    "......."_row,
    ".###.#."_row,
    ".#..##."_row,
    "......."_row,
    "......."_row,
    "......."_row,
    "......."_row,
    "......."_row,
};
// clang-format on

FontDef_t Font_7x10 = {kWidth, kHeight, Font7x10};

}  // extern "C"

// ---- Design rules, checked over the finished table ----

namespace {

// Seven ones counted down from bit 15, 0x8000 to 0x0200. The value is written out and not computed
// from kWidth, so the two have to be changed together.
constexpr std::uint16_t kPixelBits = 0xFE00;  // bits 15 to 9: the seven columns
// The mask _row uses for j = 0, the left edge of the cell.
constexpr std::uint16_t kColumn0 = 0x8000;
// 0x8000 >> 6, the right edge of the cell. Together with kColumn0 it forms the margin mask 0x8200.
constexpr std::uint16_t kColumn6 = 0x0200;
// The only glyphs that may reach below the baseline (rows 8 and 9).
constexpr const char kDescenders[] = "$(),;Q[]_gjpqy{|}";
// Lower-case letters with neither ascender nor descender: the x-height, rows 2 to 7.
constexpr const char kXHeightLetters[] = "acemnorsuvwxz";

// Needs c from 32 to 126 and row from 0 to 9. A row of 10 would quietly read row 0 of the next
// glyph, whereas a code below 32 turns into a huge index and stops the constant evaluation.
constexpr std::uint16_t row_word(char c, std::size_t row) {
    // Row 5 of 'A' is word (65 - 32) * 10 + 5 = 335, the crossbar 0x7C00.
    return Font7x10[static_cast<std::size_t>(c - kFirstCode) * kHeight + row];
}

// Projects the glyph onto one row by OR-ing its ten words: a bit in the result means that column
// has ink somewhere. For 'A', 0x1000, 0x2800, 0x7C00 and 0x4400 combine to 0x7C00, which is
// columns 1 to 5.
constexpr std::uint16_t inked_columns(char c) {
    std::uint16_t all = 0;
    for (std::size_t row = 0; row < kHeight; ++row)
        all = static_cast<std::uint16_t>(all | row_word(c, row));
    // For 'j' the result is 0xF800, columns 0 to 4. The bit for column 0 comes from its hook in
    // row 8.
    return all;
}

// Scans from the top and stops at the first word that is not 0. The result is an int and not a
// size_t so that -1 can stand for a glyph without ink, apart from a true row 0.
constexpr int first_inked_row(char c) {
    for (std::size_t row = 0; row < kHeight; ++row)
        if (row_word(c, row) != 0) return static_cast<int>(row);
    // Reached only when all ten words are 0; the rule about the space tests for this negative
    // value.
    return -1;
}

// The counterpart of first_inked_row, scanning from the bottom, so the two together give the
// vertical extent: 0 and 7 for 'A', 2 and 9 for 'g'.
constexpr int last_inked_row(char c) {
    // The test comes before the decrement, so the body sees rows 9 down to 0. Since row is
    // unsigned, a condition such as row >= 0 would hold forever.
    for (std::size_t row = kHeight; row-- > 0;)
        if (row_word(c, row) != 0) return static_cast<int>(row);
    // An empty glyph gives -1 here as well, so it cannot match an expected bottom row of 7 or 8.
    return -1;
}

// Linear search in a null-terminated set. The terminator ends the loop before it is compared, so a
// c of '\0' is reported as absent.
constexpr bool is_one_of(const char *set, char c) {
    for (; *set != '\0'; ++set)
        if (*set == c) return true;
    return false;
}

// Exact comparison with ten expected words, top row first. A braced list shorter than ten is
// filled up with zeros by std::array, so {} describes a blank glyph; a list longer than ten does
// not compile.
constexpr bool has_rows(char c, const std::array<std::uint16_t, kHeight> &rows) {
    for (std::size_t row = 0; row < kHeight; ++row)
        if (row_word(c, row) != rows[row]) return false;
    // All ten rows matched, so the glyph has exactly the expected pixels, with no stray ink in
    // rows listed as 0.
    return true;
}

// A glyph that breaks a rule is used as an index past the end of this array, so the compiler's
// message reads "array subscript value '66' is outside the bounds": 66 is the culprit's code.
constexpr bool kGlyphBreaksRule[1] = {false};

// Runs a rule, a predicate on a character code, over the whole font at compile time. It either
// returns true or fails to be a constant expression; it does not yield false. The rules can be
// plain lambdas because a lambda is implicitly constexpr when its body allows it.
template <typename Rule>
consteval bool every_glyph(Rule rule) {
    // Codes are tried in ascending order and the first failure stops the evaluation, so one build
    // names one glyph, the lowest code that breaks the rule. Later offenders show up only after
    // that one is corrected.
    for (char c = kFirstCode; c <= kLastCode; ++c)
        if (!rule(c)) return kGlyphBreaksRule[static_cast<unsigned char>(c)];
    // Reached only after the rule has accepted all 95 codes.
    return true;
}

}  // namespace

// The array size is spelled out, so this pins the constants and not the number of literals
// written. An extra row is a compile error, but a missing one moves the later glyphs up a row and
// fills the end with zeros. The word-for-word check of '~', the last glyph, notices that, as its
// ink would then sit in rows 2 and 3.
static_assert(sizeof Font7x10 / sizeof Font7x10[0] == 950, "95 glyphs of 10 rows");

// The _row literals already keep these bits clear, so this rule matters when the operator changes
// or when a row is entered as a plain number.
static_assert(every_glyph([](char c) {
                  // The complement is taken in int, but the row word has no bits above 15, so only
                  // bits 8 to 0 can survive the AND below.
                  for (std::size_t row = 0; row < kHeight; ++row)
                      if ((row_word(c, row) & ~kPixelBits) != 0) return false;
                  // No row had a bit outside the mask, so the glyph passes.
                  return true;
              }),
              "only bits 15 to 9 are pixels; the bits below must be zero");

// The two blank columns are column 6 of the left cell and column 0 of the right one; characters
// set side by side need no extra spacing.
static_assert(every_glyph([](char c) {
                  // The two exceptions are let through here and pinned by the two assertions that
                  // follow. For the others the projection is tested against 0x8200: 'A' gives
                  // 0x7C00 & 0x8200 = 0 and passes.
                  return c == '_' || c == 'j' || (inked_columns(c) & (kColumn0 | kColumn6)) == 0;
              }),
              "ink stays in columns 1 to 5 so that neighbours are two blank columns apart");

// Checks both sides of the exemption: the hook must really use column 0 (0x8000 from "#...#.."),
// while the right edge stays blank. After a normal glyph one blank column is still left before the
// hook.
static_assert((inked_columns('j') & kColumn0) != 0 && (inked_columns('j') & kColumn6) == 0,
              "the hook of j reaches column 0");

// Nine empty rows and then 0xFE00, all seven column bits. With both edge columns inked,
// neighbouring cells touch and leave no gap.
static_assert(has_rows('_', {0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFE00}),
              "_ fills its bottom row edge to edge, so a run of them is one line");

// Fixes a common top and bottom for these glyphs, so mixed text such as a reading with a unit
// lines up without any per-glyph offset.
static_assert(
    every_glyph([](char c) {
        // The range tests rely on digits and capitals having consecutive codes, as they do in
        // ASCII, the order the table itself follows.
        const bool digit_or_capital = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z');
        // An implication written as "not in the group, or the rule holds", so other characters
        // pass untested. The bottom row is compared for equality: a Q that lost its tail and ended
        // in row 7 would fail just like an A that grew one.
        return !digit_or_capital ||
               (first_inked_row(c) == 0 && last_inked_row(c) == (c == 'Q' ? 8 : 7));
    }),
    "digits and capitals stand in rows 0 to 7 (the baseline); only Q's tail reaches row 8");

// Letters such as 'i' and 't' are not in the list because they start in row 0, and 'g', 'p', 'q'
// and 'y' are not because they run on to row 9.
static_assert(every_glyph([](char c) {
                  // Both ends are exact: a letter that starts in row 3 or stops in row 6 is
                  // rejected, not just one that is too tall.
                  return !is_one_of(kXHeightLetters, c) ||
                         (first_inked_row(c) == 2 && last_inked_row(c) == 7);
              }),
              "lower-case letters without ascender or descender fill rows 2 to 7");

// Because the set is exact, ink in the bottom two rows of a cell can come only from the listed
// characters.
static_assert(
    every_glyph([](char c) {
        // Both rows have to be looked at: Q has ink in row 8 but not in row 9, while _ has it in
        // row 9 but not in row 8.
        const bool below_baseline = row_word(c, 8) != 0 || row_word(c, 9) != 0;
        // Comparing the two flags for equality makes the rule work both ways: an unlisted glyph
        // with ink down there fails, and so does a listed one that lost its tail. A new descender
        // therefore needs an entry in kDescenders.
        return below_baseline == is_one_of(kDescenders, c);
    }),
    "rows 8 and 9 hold the descenders of $ ( ) , ; Q [ ] _ g j p q y { | } and nothing else");

// Also two-way: the space must stay blank, and a glyph whose rows were left without ink is caught,
// since first_inked_row gives -1 for it.
static_assert(every_glyph([](char c) { return (c == ' ') == (first_inked_row(c) < 0); }),
              "the space is the only empty glyph");

// The rows other parts of the system rely on, word for word.
static_assert(has_rows(' ', {}), "space");
// 0x3800 is "..###..", 0x4400 is ".#...#." and 0x5400 is ".#.#.#."; the last one, in row 3, is the
// dot that tells the digit from the letter O.
static_assert(has_rows('0', {0x3800, 0x4400, 0x4400, 0x5400, 0x4400, 0x4400, 0x4400, 0x3800, 0, 0}),
              "0: an oval with a dot inside");
// The apex is in row 0 and the crossbar, 0x7C00, in row 5. The worked example for the sideways
// table is built from these same words, so a redrawn 'A' has to be updated in both places.
static_assert(has_rows('A', {0x1000, 0x2800, 0x2800, 0x2800, 0x2800, 0x7C00, 0x4400, 0x4400, 0, 0}),
              "A");
// Two bars over columns 1 to 5 in rows 3 and 5, with the blank row 4 between them.
static_assert(has_rows('=', {0, 0, 0, 0x7C00, 0, 0x7C00, 0, 0, 0, 0}), "=");
// 0x3800 covers columns 2 to 4. It lies in row 5, level with the bar of '+' and the lower bar of
// '='.
static_assert(has_rows('-', {0, 0, 0, 0, 0, 0x3800, 0, 0, 0, 0}), "-");
// One pixel, column 3 (0x8000 >> 3 = 0x1000), in row 7 on the baseline.
static_assert(has_rows('.', {0, 0, 0, 0, 0, 0, 0, 0x1000, 0, 0}), ".");
// ".###.#." is 0x4000 + 0x2000 + 0x1000 + 0x0400 = 0x7400, and ".#..##." is 0x4000 + 0x0800 +
// 0x0400 = 0x4C00.
static_assert(has_rows('~', {0, 0, 0, 0x7400, 0x4C00, 0, 0, 0, 0, 0}), "~");

// ---- The glyphs on their side (fonts.h) ----

namespace {

// Column `column` of glyph `glyph`, rows first to first + count - 1, the first row in bit 0.
consteval std::uint32_t column_bits(std::size_t glyph, unsigned column, unsigned first,
                                    unsigned count) {
    // Collects one vertical strip, with row first + k going to bit k. The top pixel thus lands in
    // the lowest bit, the order in which the SSD1306 stores the eight pixels of a page byte.
    std::uint32_t bits = 0;
    // first + count must not exceed 10, or the strip would run on into the next glyph. The two
    // uses below take rows 0 to 7 and rows 8 to 9.
    for (unsigned k = 0; k < count; ++k) {
        // For column 1 of 'A' the mask is 0x4000. Rows 5, 6 and 7 (0x7C00, 0x4400, 0x4400) contain
        // it, so bits 5, 6 and 7 are set and the strip is 0xE0.
        if ((Font7x10[glyph * kHeight + first + k] & (0x8000u >> column)) != 0) bits |= 1u << k;
    }
    // Bits from count upward are 0, so the caller can shift the strip into its lane and OR it in
    // without disturbing its neighbours.
    return bits;
}

// Builds three words per glyph. Word 0 holds rows 0 to 7 of columns 0 to 3, one byte per column;
// word 1 holds the same rows of columns 4 to 6; word 2 holds rows 8 and 9 of all seven columns,
// one nibble each. Being consteval, it leaves only the finished table in the program.
consteval std::array<std::uint32_t, kGlyphCount * 3> turned_on_side() {
    // The zero start is needed because the words are filled by OR-ing; it also leaves the unused
    // top byte of word 1 at 0.
    std::array<std::uint32_t, kGlyphCount * 3> t{};
    for (std::size_t g = 0; g < kGlyphCount; ++g) {
        for (unsigned c = 0; c < kWidth; ++c) {
            // The byte position within a word, starting again at column 4: columns 0 to 3 get
            // shifts 0, 8, 16 and 24, and columns 4 to 6 get 0, 8 and 16.
            const unsigned lane = 8 * (c % 4);
            // c / 4 chooses word 0 or word 1. In 'A', column 4 gives 0x3E at shift 0 and column 5
            // gives 0xE0 at shift 8, which makes word 1 equal to 0x0000E03E.
            t[3 * g + c / 4] |= column_bits(g, c, 0, 8) << lane;
            // Each byte pairs column c in its low nibble with column c + 4 in its high nibble.
            // Masking with 0x0F0F0F0F gives columns 0 to 3 in the lanes of word 0, and shifting
            // right by 4 before the same mask gives columns 4 to 6 in the lanes of word 1.
            t[3 * g + 2] |= column_bits(g, c, 8, 2) << (lane + (c < 4 ? 0 : 4));
        }
    }
    return t;
}

// 95 * 3 = 285 words, 1140 bytes, held as constants next to the row table. They are derived from
// Font7x10 at build time, so an edited glyph changes both forms together.
constexpr std::array<std::uint32_t, kGlyphCount * 3> kColumns = turned_on_side();

// Worked example: "A" at (0, 0) paints bytes 0 to 6 as 00 E0 3E 21 3E E0 00.
static_assert(kColumns[3 * ('A' - kFirstCode)] == 0x213EE000u &&
                  kColumns[3 * ('A' - kFirstCode) + 1] == 0x0000E03Eu &&
                  kColumns[3 * ('A' - kFirstCode) + 2] == 0,
              "A turned on its side");
// Row 9 is the second of the two lower rows, so each column contributes the value 2. Seven nibbles
// of 2 fill the word up to bit 27, and the top nibble stays 0 because there is no column 7.
static_assert(kColumns[3 * ('_' - kFirstCode) + 2] == 0x02222222u,
              "_ has row 9 in all seven columns");

}  // namespace

extern "C" {
// The words of code c start at index 3 * (c - 32). constexpr makes the pointer itself constant,
// and a constant at namespace scope is private to its source file unless an earlier declaration
// made it extern, so the name can be linked from elsewhere only with such a declaration in view
// here.
constexpr const std::uint32_t *Font7x10Columns = kColumns.data();
}
