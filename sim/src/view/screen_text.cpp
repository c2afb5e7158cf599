/*
 * Reads text back from the panel's pixels by comparing character cells with a font table.
 * from_image() takes that table from the board's memory, and the constructor checks its size, on
 * which the unchecked indexing in ink() and match() relies. read_lines() calls read_line() for
 * each text line, which calls match() for each cell.
 */
#include "view/screen_text.h"

#include <stdexcept>

#include <fmt/format.h>

#include "corvale/sim/board.h"

namespace corvale::sim {

namespace {

// Pixels off the panel count as dark, so match() may look at a cell that crosses the edge.
bool lit(const PanelImage &image, unsigned x, unsigned y) {
    return x < PanelImage::kWidth && y < PanelImage::kHeight && image.at(x, y);
}

}  // namespace

GlyphTable::GlyphTable(std::vector<std::uint16_t> rows, unsigned width, unsigned height)
    : rows_(std::move(rows)), width_(width), height_(height) {
    // A glyph row is one 16-bit word, hence the width limit. The test reads rows_ because the
    // parameter has been moved from.
    if (width_ == 0 || width_ > 16 || height_ == 0 || rows_.size() != kGlyphCount * height_) {
        throw std::invalid_argument(
            fmt::format("font table of {} words does not hold {} glyphs of {}x{}", rows_.size(),
                        kGlyphCount, width_, height_));
    }
}

GlyphTable GlyphTable::from_image(const Board &board, const std::string &symbol) {
    const auto address = board.find_symbol(symbol);
    if (!address) throw std::runtime_error("the image has no font table " + symbol);
    constexpr unsigned kWidth = 7, kHeight = 10;
    const auto bytes = board.read_memory(*address, kGlyphCount * kHeight * 2);
    std::vector<std::uint16_t> rows(kGlyphCount * kHeight);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Low byte first: 0x00, 0x38 becomes 0x3800.
        rows[i] = static_cast<std::uint16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    }
    return GlyphTable(std::move(rows), kWidth, kHeight);
}

bool GlyphTable::ink(char c, unsigned x, unsigned y) const {
    const unsigned code = static_cast<unsigned char>(c);
    if (code < kFirstCode || code >= kFirstCode + kGlyphCount || x >= width_ || y >= height_) {
        return false;
    }
    // Column 0 is bit 15, so 0x8000 inks just the leftmost pixel.
    return (rows_[(code - kFirstCode) * height_ + y] >> (15 - x)) & 1u;
}

// Ink and background must both agree exactly, and the lowest code wins among equal glyphs. A '?'
// can mean either no match or a real question mark.
char GlyphTable::match(const PanelImage &image, unsigned x, unsigned y) const {
    for (unsigned g = 0; g < kGlyphCount; ++g) {
        bool same = true;
        for (unsigned row = 0; row < height_ && same; ++row) {
            const std::uint16_t word = rows_[g * height_ + row];
            for (unsigned col = 0; col < width_; ++col) {
                if (lit(image, x + col, y + row) != (((word >> (15 - col)) & 1u) != 0)) {
                    same = false;
                    break;
                }
            }
        }
        if (same) return static_cast<char>(kFirstCode + g);
    }
    return '?';
}

std::string GlyphTable::read_line(const PanelImage &image, unsigned line) const {
    std::string text;
    const unsigned y = line * height_;
    // Stops at the last whole cell: 7-pixel glyphs on a 128-pixel row give 18 cells and leave 2
    // columns unread.
    for (unsigned x = 0; x + width_ <= PanelImage::kWidth; x += width_) text += match(image, x, y);
    // For a blank line the search gives npos, and npos + 1 is 0, so everything is erased.
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

// Empty lines are dropped from the end alone, so an entry's index is still its line on the panel.
std::vector<std::string> GlyphTable::read_lines(const PanelImage &image) const {
    std::vector<std::string> lines;
    for (unsigned k = 0; (k + 1) * height_ <= PanelImage::kHeight; ++k) {
        lines.push_back(read_line(image, k));
    }
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    return lines;
}

}  // namespace corvale::sim
