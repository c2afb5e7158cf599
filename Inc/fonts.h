// Fixed-width bitmap fonts for the display: one descriptor per font, pointing at a table of
// 16-bit row words (leftmost pixel in bit 15), glyphs for codes 32 to 126 in code order.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct {
    uint8_t FontWidth;     // pixel columns per glyph, and the cursor advance
    uint8_t FontHeight;    // row words per glyph
    const uint16_t *data;  // row words of the glyph for code 32 first
} FontDef_t;

// 95 glyphs of 10 rows, 7 pixels wide: bits 15 to 9 of each row word.
extern const uint16_t Font7x10[950];

extern FontDef_t Font_7x10;

// The same 95 glyphs turned on their side, as the display's frame buffer lays pixels out (a byte
// per column, the top row in bit 0), for fast text drawing. Three words per glyph, code 32 first:
// word 0 holds columns 0 to 3 and word 1 columns 4 to 6 (a byte each, column 0 lowest) with rows
// 0 to 7; word 2 holds rows 8 and 9, in bits 0 and 1 of each byte for columns 0 to 3 and in bits
// 4 and 5 for columns 4 to 6. Made from Font7x10 when the image is built.
extern const uint32_t *const Font7x10Columns;

#ifdef __cplusplus
}
#endif
