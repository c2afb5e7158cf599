// SSD1306 display: the four-wire SPI link (PA10 data/command, chip select SSD1306_CS), panel
// start-up, full-screen upload, and the frame buffer with pixel and text drawing. The buffer
// uses the controller's page layout (pixel (x, y) is bit y % 8 of byte x + (y / 8) * 128), so an
// upload sends it unchanged.
#include "oled.h"

#include <string.h>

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

// SPI_Write returns with the bus idle, so deselecting right after it cuts no byte short.
void SSD1306_WRITECOMMAND(uint8_t command) {
    OLED_CommMode();
    Slave_Select(SSD1306_CS);
    SPI_Write(&command, 1);
    Slave_Deselect(SSD1306_CS);
}

void SSD1306_Write_Multi_Data(uint8_t *data, uint16_t length) {
    OLED_DataMode();
    Slave_Select(SSD1306_CS);
    SPI_Write(data, length);
    Slave_Deselect(SSD1306_CS);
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

char SSD1306_Puts(char *str, FontDef_t *Font, SSD1306_COLOR_t color) {
    for (; *str != '\0'; ++str) {
        if (SSD1306_Putc(*str, Font, color) != *str) return *str;
    }
    return 0;
}

}  // extern "C"
