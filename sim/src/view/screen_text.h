// Reads text back off the panel: each character cell of the firmware's layout is compared with
// every glyph of the image's own font table, so the reader needs no copy of the font.
//
// Layout: 7x10 cells, text line k (0 = top) from y = 10k, character n from x = 7n. A cell that
// matches no glyph exactly reads '?'; an all-dark cell matches the space glyph.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "devices/ssd1306.h"

namespace corvale::sim {

class Board;

class GlyphTable {
  public:
    static constexpr unsigned kFirstCode = 32;
    static constexpr unsigned kGlyphCount = 95;  // codes 32 to 126

    // `rows`: `height` words per glyph from code 32 on; bit 15 is the leftmost pixel.
    GlyphTable(std::vector<std::uint16_t> rows, unsigned width, unsigned height);

    // The table the firmware draws with: the symbol Font7x10 of the loaded image (950 words,
    // little-endian). Throws std::runtime_error when the image has no such symbol.
    static GlyphTable from_image(const Board &board, const std::string &symbol = "Font7x10");

    unsigned width() const { return width_; }
    unsigned height() const { return height_; }
    bool ink(char c, unsigned x, unsigned y) const;  // pixel of the glyph of `c`

    // The character whose glyph the cell with top-left corner (x, y) shows, or '?'.
    char match(const PanelImage &image, unsigned x, unsigned y) const;

    // Text line `line` (from y = line * height) across the panel, trailing spaces removed.
    std::string read_line(const PanelImage &image, unsigned line) const;
    // All whole text lines of the panel, trailing spaces and empty bottom lines removed.
    std::vector<std::string> read_lines(const PanelImage &image) const;

  private:
    std::vector<std::uint16_t> rows_;
    unsigned width_;
    unsigned height_;
};

}  // namespace corvale::sim
