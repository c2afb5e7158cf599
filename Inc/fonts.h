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

#ifdef __cplusplus
}
#endif
