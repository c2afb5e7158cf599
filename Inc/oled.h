// SSD1306 128 x 64 OLED over SPI (chip select PA1, data/command PA10): the panel link, its
// start-up and upload, and drawing into the module's frame buffer. Drawing touches no
// peripheral; only SSD1306_Init and SSD1306_UpdateScreen use the bus.
#pragma once

#include <stdint.h>

#include "fonts.h"

#ifdef __cplusplus
extern "C" {
#endif

#define SSD1306_WIDTH 128
#define SSD1306_HEIGHT 64

enum SSD1306_COLOR_t : uint8_t {
    SSD1306_COLOR_BLACK = 0,  // pixel off, bit clear
    SSD1306_COLOR_WHITE = 1,  // pixel on, bit set
};

// Panel link: PA10 low for command bytes, high for display data; every call below is one
// chip-select bracket.
void OLED_DC_Pin_init(void);
void OLED_DataMode(void);
void OLED_CommMode(void);
void SSD1306_WRITECOMMAND(uint8_t command);
void SSD1306_Write_Multi_Data(uint8_t *data, uint16_t length);

// Needs the SPI set-up done. Switches the panel on, clears it and homes the cursor; returns 1.
uint8_t SSD1306_Init(void);
// Sends the whole frame buffer, page 0 to 7.
void SSD1306_UpdateScreen(void);

void SSD1306_Fill(enum SSD1306_COLOR_t color);
// Off-screen coordinates are ignored.
void SSD1306_DrawPixel(uint16_t x, uint16_t y, enum SSD1306_COLOR_t color);
void SSD1306_GotoXY(uint16_t x, uint16_t y);
// Paints the character's whole cell at the cursor and advances it. Returns ch, or 0 (nothing
// drawn, cursor kept) when the cell does not fit on the screen or ch has no glyph (32 to 126).
char SSD1306_Putc(char ch, FontDef_t *Font, enum SSD1306_COLOR_t color);
// Returns 0 when every character was drawn, else the first one refused (the rest is not drawn).
char SSD1306_Puts(char *str, FontDef_t *Font, enum SSD1306_COLOR_t color);

#ifdef __cplusplus
}
#endif
