// SSD1306 display: the four-wire SPI link (PA10 data/command, chip select SSD1306_CS), panel
// start-up, full-screen upload, and the frame buffer with pixel and text drawing. The buffer
// uses the controller's page layout (pixel (x, y) is bit y % 8 of byte x + (y / 8) * 128), so an
// upload sends it unchanged.
#include "oled.h"

#include <string.h>

#include <bit>

#include "spi.h"
#include "stm32f4xx.h"

namespace {

constexpr uint16_t kBufferSize = SSD1306_WIDTH * SSD1306_HEIGHT / 8;
constexpr uint8_t kPages = SSD1306_HEIGHT / 8;
constexpr uint8_t kFirstGlyphCode = 32;  // fonts hold glyphs for 32 to 126 only
constexpr uint8_t kLastGlyphCode = 126;
constexpr uint32_t kStartUpCountdown = 2500;

// Page-addressing position commands, used to place each page of an upload.
constexpr uint8_t kSetPageStart = 0xB0;   // + page 0 to 7
constexpr uint8_t kSetLowColumn = 0x00;   // + low nibble of the column
constexpr uint8_t kSetHighColumn = 0x10;  // + high nibble of the column
constexpr uint8_t SSD1306_NORMALDISPLAY = 0xA6;
constexpr uint8_t SSD1306_DEACTIVATE_SCROLL = 0x2E;

SSD1306_COLOR_t opposite(SSD1306_COLOR_t color) {
    return color == SSD1306_COLOR_BLACK ? SSD1306_COLOR_WHITE : SSD1306_COLOR_BLACK;
}

}  // namespace

typedef struct {
    uint16_t CurrentX;    // left edge of the next character
    uint16_t CurrentY;    // top edge of the next character
    uint8_t Inverted;     // non-zero: DrawPixel swaps the colours
    uint8_t Initialized;  // set by SSD1306_Init
} SSD1306_t;

// Module-private. The asm labels keep the plain names in the symbol table, where C++ would
// mangle a static object's name; the debugger and the virtual board look them up.
static uint8_t SSD1306_Buffer[kBufferSize] __asm__("SSD1306_Buffer");
static SSD1306_t SSD1306 __asm__("SSD1306");

namespace {

// ---- Text cells ----
// A frame-buffer byte is a column of eight pixels, a glyph row a row of them, so drawing a cell
// pixel by pixel costs some 70 read-modify-writes of the buffer: most of the time a pass has for
// its work. The 7 x 10 font therefore also comes turned on its side (Font7x10Columns, made from
// the same rows when the image is built), and its cells are merged into the buffer four columns
// per word. The result is bit for bit that of SSD1306_DrawPixel on every pixel of the cell: ink
// in the text colour, background in the opposite one, the Inverted rule applied to both. Colour
// values other than black and white go pixel by pixel, through SSD1306_DrawPixel itself.

// The same byte in each of a word's four lanes (one lane per column).
constexpr uint32_t lanes(uint32_t byte) {
    return byte * 0x01010101u;
}

// Bits of `bits` where `mask` is set replace those of the four bytes at `at`, which need not be
// word-aligned: the Cortex-M4 handles unaligned word loads and stores.
[[gnu::always_inline]] inline void merge(uint8_t *at, uint32_t bits, uint32_t mask) {
    uint32_t word;
    memcpy(&word, at, sizeof word);
    word ^= (word ^ bits) & mask;
    memcpy(at, &word, sizeof word);
}

constexpr uint32_t kThreeColumns = 0x00FFFFFFu;  // lanes 0 to 2 of a word

// Where a line of cells whose top row is bit `shift` of a page lies in the pages. Rotating a
// word of lanes left by `shift` moves each lane's rows 0 to 7 - shift to bits shift to 7 of the
// same lane and the rest to bits 0 to shift - 1 of the next lane (the last lane's to the first);
// a further rotation right by 8 brings those back to their own lane. `first` (bits shift to 7)
// selects the cell's rows in the first page, and with them the bits that stayed in their lane;
// `second` (bits 0 to shift + 1) selects the cell's rows in the next page.
struct CellRows {
    unsigned rotation;  // (32 - shift) % 32: a right rotation by this is a left one by shift
    uint32_t first, second;
};

CellRows cell_rows(unsigned shift) {
    constexpr uint32_t kRows = 0x3FF;  // the cell's ten rows
    const uint32_t rows = kRows << shift;
    return {(32 - shift) % 32, lanes(rows & 0xFFu), lanes((rows >> 8) & 0xFFu)};
}

// Paints four columns of a cell at `at` in its first two pages, only those in `columns` (whole
// lanes). `top` holds their rows 0 to 7 and `bottom` rows 8 and 9 in bits 0 and 1, a byte per
// column, both already in the colours they end up in; the other bits of `bottom` are never
// used. Rows 0 to 7 go into the first page, their overflow and rows 8 and 9 into the second.
[[gnu::always_inline]] inline void paint_columns(uint8_t *at, uint32_t top, uint32_t bottom,
                                                 const CellRows &r, uint32_t columns) {
    const uint32_t raised = std::rotr(top, static_cast<int>(r.rotation));
    merge(at, raised, r.first & columns);
    // Below the shifted rows 8 and 9: the rows of `top` that overflowed, back in their lane.
    const uint32_t overflow = std::rotr(raised, 8);
    const uint32_t low = std::rotr(bottom, static_cast<int>(r.rotation));
    merge(at + SSD1306_WIDTH, overflow ^ ((overflow ^ low) & r.first), r.second & columns);
}

// A line whose top row is a page's last row has row 9, bit 1 of each lane of `bottom`, in bit 0
// of a third page.
[[gnu::always_inline]] inline void paint_third_page(uint8_t *at, uint32_t bottom,
                                                    uint32_t columns) {
    merge(at + 2 * SSD1306_WIDTH, bottom >> 1, lanes(0x01) & columns);
}

// Whether a pixel drawn in `color` ends up lit, after the Inverted rule.
bool lit(SSD1306_COLOR_t color) {
    if (SSD1306.Inverted != 0) color = opposite(color);
    return color == SSD1306_COLOR_WHITE;
}

bool is_7x10(const FontDef_t *font) {
    return font->data == Font7x10 && font->FontWidth == 7 && font->FontHeight == 10;
}

// Cells that the word-wise painting below can draw: the 7 x 10 font in black or white.
bool paints_cells(const FontDef_t *font, SSD1306_COLOR_t color) {
    return is_7x10(font) && (color == SSD1306_COLOR_BLACK || color == SSD1306_COLOR_WHITE);
}

// The background's bits in every lane (ink is their opposite, as the colour is black or white).
uint32_t background_bits(SSD1306_COLOR_t color) {
    return lit(opposite(color)) ? ~0u : 0u;
}

// Draws characters of the 7 x 10 font at the cursor, from `text` up to its terminating zero,
// moving the cursor as SSD1306_Putc does. Returns where it stopped: at the zero or at the first
// character refused (no room left on the row, no glyph). One copy of the cell painting serves
// SSD1306_Putc and SSD1306_Puts.
[[gnu::noinline, gnu::optimize("O2")]] const char *draw_7x10(const char *text,
                                                             uint32_t background) {
    // The row fits or not for the whole string.
    const uint32_t y = SSD1306.CurrentY;
    if (y + 10 >= SSD1306_HEIGHT) return text;
    const CellRows rows = cell_rows(y % 8);
    uint8_t *const line = &SSD1306_Buffer[(y / 8) * SSD1306_WIDTH];
    uint32_t x = SSD1306.CurrentX;  // 32 bits: a cursor near 65535 cannot wrap into a "fit"
    const uint32_t start_x = x;
    const char *const start = text;
    for (;; ++text) {
        // The zero ends the text like any code without a glyph: the table holds 32 to 126.
        const uint32_t index = static_cast<uint8_t>(*text) - uint32_t{kFirstGlyphCode};
        if (x + 7 >= SSD1306_WIDTH || index > kLastGlyphCode - kFirstGlyphCode) break;
        const uint32_t *glyph = &Font7x10Columns[3 * index];
        const uint32_t bottom = glyph[2] ^ background;
        paint_columns(line + x, glyph[0] ^ background, bottom, rows, ~0u);
        // Columns 4 to 6; the word's last byte is column 7, outside the cell.
        paint_columns(line + x + 4, glyph[1] ^ background, bottom >> 4, rows, kThreeColumns);
        x += 7;
    }
    // Only a line starting on a page's last row reaches a third page: the same cells again, in
    // a loop of their own so that the other rows pay nothing for it.
    if (y % 8 == 7 && text != start) {
        uint8_t *at = line + start_x;
        for (const char *drawn = start; drawn != text; ++drawn, at += 7) {
            const uint32_t index = static_cast<uint8_t>(*drawn) - uint32_t{kFirstGlyphCode};
            const uint32_t bottom = Font7x10Columns[3 * index + 2] ^ background;
            paint_third_page(at, bottom, ~0u);
            paint_third_page(at + 4, bottom >> 4, kThreeColumns);
        }
    }
    SSD1306.CurrentX = static_cast<uint16_t>(x);
    return text;
}

// Any font and colour, pixel by pixel through SSD1306_DrawPixel.
char put_pixels(char ch, const FontDef_t *Font, SSD1306_COLOR_t color) {
    // Summed in 32 bits so a cursor near 65535 cannot wrap into a "fit". Greater-or-equal: the
    // last column and row are never part of a cell.
    const uint32_t right = uint32_t{SSD1306.CurrentX} + Font->FontWidth;
    const uint32_t bottom = uint32_t{SSD1306.CurrentY} + Font->FontHeight;
    if (right >= SSD1306_WIDTH || bottom >= SSD1306_HEIGHT) return 0;

    // No glyph, no lookup: the table ends at 126 and has nothing below 32.
    const uint8_t code = static_cast<uint8_t>(ch);
    if (code < kFirstGlyphCode || code > kLastGlyphCode) return 0;

    const uint16_t *rows = &Font->data[(code - kFirstGlyphCode) * Font->FontHeight];
    const SSD1306_COLOR_t background = opposite(color);
    for (uint16_t i = 0; i < Font->FontHeight; ++i) {
        const uint32_t row = rows[i];
        for (uint16_t j = 0; j < Font->FontWidth; ++j) {
            const bool ink = ((row << j) & 0x8000u) != 0;  // column j is bit 15 - j
            SSD1306_DrawPixel(static_cast<uint16_t>(SSD1306.CurrentX + j),
                              static_cast<uint16_t>(SSD1306.CurrentY + i),
                              ink ? color : background);
        }
    }
    SSD1306.CurrentX = static_cast<uint16_t>(SSD1306.CurrentX + Font->FontWidth);
    return ch;
}

}  // namespace

extern "C" {

// ---- Panel link ----

void OLED_DC_Pin_init(void) {
    RCC->AHB1ENR |= RCC_AHB1ENR_GPIOAEN;
    GPIOA->MODER |= GPIO_MODER_MODER10_0;  // MODER10 = 01: general-purpose output
    GPIOA->MODER &= ~GPIO_MODER_MODER10_1;
}

void OLED_DataMode(void) {
    GPIOA->BSRR = GPIO_BSRR_BS10;
}

void OLED_CommMode(void) {
    GPIOA->BSRR = GPIO_BSRR_BR10;
}

// Each is one chip-select bracket: the data/command level, select, the bytes, deselect. The bus
// part is the spi module's inline code (the accesses of Slave_Select, SPI_Write and
// Slave_Deselect, without the calls); its write returns with the bus idle, so deselecting right
// after it cuts no byte short.
void SSD1306_WRITECOMMAND(uint8_t command) {
    OLED_CommMode();
    spi::select(SSD1306_CS);
    spi::write(&command, 1);
    spi::deselect(SSD1306_CS);
}

void SSD1306_Write_Multi_Data(uint8_t *data, uint16_t length) {
    OLED_DataMode();
    spi::select(SSD1306_CS);
    spi::write(data, length);
    spi::deselect(SSD1306_CS);
}

uint8_t SSD1306_Init(void) {
    OLED_DC_Pin_init();

    // Let the panel's supply settle before the first command. No timer runs yet; volatile
    // keeps the compiler from dropping the count.
    volatile uint32_t countdown = kStartUpCountdown;
    while (countdown != 0) countdown = countdown - 1;

    // Parameter bytes travel like commands: D/C low, a chip-select bracket of their own.
    SSD1306_WRITECOMMAND(0xAE);                   // display off during set-up
    SSD1306_WRITECOMMAND(0x20);                   // memory addressing mode:
    SSD1306_WRITECOMMAND(0x10);                   //   horizontal (bits 1:0 = 00)
    SSD1306_WRITECOMMAND(0xB0);                   // page start 0
    SSD1306_WRITECOMMAND(0xC8);                   // COM scan from COM63 to COM0
    SSD1306_WRITECOMMAND(0x00);                   // lower column start nibble 0
    SSD1306_WRITECOMMAND(0x10);                   // higher column start nibble 0
    SSD1306_WRITECOMMAND(0x40);                   // display start line 0
    SSD1306_WRITECOMMAND(0x81);                   // contrast:
    SSD1306_WRITECOMMAND(0xFF);                   //   maximum
    SSD1306_WRITECOMMAND(0xA1);                   // segment re-map: column 127 on SEG0
    SSD1306_WRITECOMMAND(SSD1306_NORMALDISPLAY);  // a set bit is a lit pixel
    SSD1306_WRITECOMMAND(0xA8);                   // multiplex ratio:
    SSD1306_WRITECOMMAND(0x3F);                   //   64 MUX
    SSD1306_WRITECOMMAND(0xA4);                   // output follows display memory
    SSD1306_WRITECOMMAND(0xD3);                   // display offset:
    SSD1306_WRITECOMMAND(0x00);                   //   none
    SSD1306_WRITECOMMAND(0xD5);                   // clock divide ratio / oscillator:
    SSD1306_WRITECOMMAND(0xF0);                   //   divide by 1, fastest oscillator
    SSD1306_WRITECOMMAND(0xD9);                   // pre-charge period:
    SSD1306_WRITECOMMAND(0x22);                   //   2 + 2 display clocks
    SSD1306_WRITECOMMAND(0xDA);                   // COM pins configuration:
    SSD1306_WRITECOMMAND(0x12);                   //   alternative, no left/right re-map
    SSD1306_WRITECOMMAND(0xDB);                   // VCOMH deselect level:
    SSD1306_WRITECOMMAND(0x20);                   //   about 0.77 x VCC
    SSD1306_WRITECOMMAND(0x8D);                   // charge pump:
    SSD1306_WRITECOMMAND(0x14);                   //   enabled
    SSD1306_WRITECOMMAND(0xAF);                   // display on
    SSD1306_WRITECOMMAND(SSD1306_DEACTIVATE_SCROLL);

    // The display memory holds noise after power-up: clear it now that the panel is on.
    SSD1306_Fill(SSD1306_COLOR_BLACK);
    SSD1306_UpdateScreen();

    SSD1306.CurrentX = 0;
    SSD1306.CurrentY = 0;
    SSD1306.Initialized = 1;
    return 1;
}

// Each page is placed explicitly; with horizontal addressing the controller would continue
// there anyway, so the position commands only make every page self-contained.
void SSD1306_UpdateScreen(void) {
    for (uint8_t page = 0; page < kPages; ++page) {
        SSD1306_WRITECOMMAND(static_cast<uint8_t>(kSetPageStart + page));
        SSD1306_WRITECOMMAND(kSetLowColumn);
        SSD1306_WRITECOMMAND(kSetHighColumn);
        SSD1306_Write_Multi_Data(&SSD1306_Buffer[SSD1306_WIDTH * page], SSD1306_WIDTH);
    }
}

// ---- Frame buffer and text ----

void SSD1306_Fill(SSD1306_COLOR_t color) {
    memset(SSD1306_Buffer, color == SSD1306_COLOR_BLACK ? 0x00 : 0xFF, sizeof SSD1306_Buffer);
}

void SSD1306_DrawPixel(uint16_t x, uint16_t y, SSD1306_COLOR_t color) {
    if (x >= SSD1306_WIDTH || y >= SSD1306_HEIGHT) return;
    if (SSD1306.Inverted != 0) color = opposite(color);
    uint8_t &column_byte = SSD1306_Buffer[x + (y / 8) * SSD1306_WIDTH];
    const uint8_t bit = static_cast<uint8_t>(1u << (y % 8));
    if (color == SSD1306_COLOR_WHITE) {
        column_byte = static_cast<uint8_t>(column_byte | bit);
    } else {
        column_byte = static_cast<uint8_t>(column_byte & ~bit);
    }
}

void SSD1306_GotoXY(uint16_t x, uint16_t y) {
    SSD1306.CurrentX = x;
    SSD1306.CurrentY = y;
}

char SSD1306_Putc(char ch, FontDef_t *Font, SSD1306_COLOR_t color) {
    if (!paints_cells(Font, color)) return put_pixels(ch, Font, color);
    const char text[2] = {ch, '\0'};
    return draw_7x10(text, background_bits(color)) == text ? 0 : ch;
}

char SSD1306_Puts(char *str, FontDef_t *Font, SSD1306_COLOR_t color) {
    if (paints_cells(Font, color)) return *draw_7x10(str, background_bits(color));  // 0: all drawn
    for (; *str != '\0'; ++str) {
        if (SSD1306_Putc(*str, Font, color) != *str) return *str;
    }
    return 0;
}

}  // extern "C"
