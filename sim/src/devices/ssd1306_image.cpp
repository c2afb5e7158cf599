// What the SSD1306 panel shows: display RAM through the controller's row and segment mapping,
// the module's COM wiring, and continuous scrolling.
#include <array>
#include <cmath>

#include "devices/ssd1306.h"

namespace corvale::sim {
namespace {

// Frames per scroll step for the 3-bit interval code.
constexpr std::array<unsigned, 8> kScrollFrames = {5, 64, 128, 256, 3, 4, 25, 2};

// The panel rows' COM lines. The module is wired for the alternative COM pin configuration:
// left-side pins drive the even rows, right-side pins the odd rows. In the alternative
// configuration left pins carry the even COMs and right pins the odd, so COM k lights row k; in
// the sequential one the left pins carry COM0-31 and the right COM32-63, so rows interleave.
// Left/right re-map swaps the two sides.
unsigned com_of_panel_row(unsigned row, std::uint8_t com_pins) {
    const bool alternative = com_pins & 0x10;
    const bool swapped = com_pins & 0x20;
    const bool left_side = (row % 2 == 0) != swapped;
    if (alternative) return (row & ~1u) | (left_side ? 0u : 1u);
    return (left_side ? 0u : 32u) + row / 2;
}

}  // namespace

double Ssd1306::frame_rate_hz() const {
    // Frame rate = Fosc / (D x K x mux), K = phase 1 + phase 2 + 50 clocks of current drive.
    // Fosc is about 370 kHz at the reset setting (8); the datasheet draws it as a rising curve
    // over the 16 settings, taken here as a straight line from about 190 to 520 kHz.
    const double fosc = 370e3 + (static_cast<int>(clock_ >> 4) - 8) * 22e3;
    const double d = (clock_ & 0x0F) + 1.0;
    const double k = (precharge_ & 0x0F) + (precharge_ >> 4) + 50.0;
    return fosc / (d * k * mux_);
}

std::uint64_t Ssd1306::scroll_steps(Cycle now) const {
    if (!scrolling_ || !seconds_at || now <= scroll_since_) return 0;
    const double elapsed = seconds_at(now) - seconds_at(scroll_since_);
    const double steps = elapsed * frame_rate_hz() / kScrollFrames[scroll_.interval];
    if (!(steps > 0.0)) return 0;
    if (steps > 1e15)
        return 1'000'000'000'000'000ull;  // far beyond any run; keeps the cast defined
    return static_cast<std::uint64_t>(steps);
}

// The row counter that a viewer's row y shows, through the COM wiring, the COM scan direction
// (reversed: COM[mux-1] down to COM0) and the display offset (COM c shows row c + offset).
// Rows at or beyond the multiplex ratio are not driven.
bool Ssd1306::row_counter(unsigned y, unsigned &row) const {
    const unsigned com = com_of_panel_row(63 - y, com_pins_);  // COM63's row is at the top
    const unsigned scanned = com_reversed_ ? (mux_ + 63 - com) % 64 : com;
    row = (scanned + offset_) % 64;
    return row < mux_;
}

// The RAM row shown on a row counter: counted from the display start line; inside the vertical
// scroll area, moved up by the scrolled rows and wrapped within the area.
unsigned Ssd1306::ram_row(unsigned row, std::uint64_t steps) const {
    unsigned r = row;
    const bool vertical = scrolling_ && scroll_.vertical && scroll_rows_ > 0;
    if (vertical && row >= scroll_top_ && row < scroll_top_ + scroll_rows_) {
        const std::uint64_t moved = (steps % scroll_rows_) * scroll_.vertical_offset;
        r = scroll_top_ + static_cast<unsigned>((row - scroll_top_ + moved) % scroll_rows_);
    }
    return (r + start_line_) % 64;
}

// The RAM column shown on a segment: re-map reverses the columns; horizontal scrolling rotates
// the scrolled pages along the column addresses, one column per step (right: content moves to
// higher columns, which is to the right on a panel set up with segment re-map).
unsigned Ssd1306::ram_column(unsigned segment, unsigned row, std::uint64_t steps) const {
    const unsigned column = seg_remap_ ? kColumns - 1 - segment : segment;
    const unsigned page = row / 8;
    if (!scrolling_ || page < scroll_.start_page || page > scroll_.end_page) return column;
    const auto shift = static_cast<unsigned>(steps % kColumns);
    return scroll_.horizontal_right ? (column + kColumns - shift) % kColumns
                                    : (column + shift) % kColumns;
}

std::optional<Ssd1306::RamBit> Ssd1306::ram_bit_at(unsigned x, unsigned y, Cycle now) const {
    unsigned row = 0;
    if (x >= PanelImage::kWidth || y >= PanelImage::kHeight || !row_counter(y, row))
        return std::nullopt;
    const std::uint64_t steps = scroll_steps(now);
    const unsigned r = ram_row(row, steps);
    return RamBit{ram_column(kColumns - 1 - x, r, steps), r};  // SEG127 at the viewer's left
}

PanelImage Ssd1306::panel_image(Cycle now) const {
    PanelImage image;
    if (!display_on_ || !charge_pump_) return image;  // asleep, or no panel supply: dark
    image.brightness = contrast_;
    const std::uint64_t steps = scroll_steps(now);
    for (unsigned y = 0; y < PanelImage::kHeight; ++y) {
        unsigned row = 0;
        if (!row_counter(y, row)) continue;
        const unsigned r = ram_row(row, steps);
        for (unsigned x = 0; x < PanelImage::kWidth; ++x) {
            const unsigned segment = kColumns - 1 - x;  // SEG127 is at the viewer's left
            // Entire display on lights every driven pixel whatever RAM and inverse say.
            const bool lit =
                entire_on_ || (ram_pixel(ram_column(segment, r, steps), r) != inverse_);
            image.lit[y * PanelImage::kWidth + x] = lit;
        }
    }
    return image;
}

// Deactivating a scroll leaves RAM as scrolled (the datasheet asks for RAM to be rewritten
// after 0x2E): RAM is rewritten so that the unscrolled mapping shows the same picture.
void Ssd1306::bake_scroll(Cycle now) {
    const std::uint64_t steps = scroll_steps(now);
    const auto old = ram_;
    std::array<std::uint8_t, kRamSize> mid = old;
    for (unsigned row = 0; row < 64; ++row) {
        for (unsigned seg = 0; seg < kColumns; ++seg) {
            const unsigned from = ram_column(seg, row, steps);
            const unsigned to = seg_remap_ ? kColumns - 1 - seg : seg;
            const std::uint8_t bit = static_cast<std::uint8_t>(1u << (row % 8));
            auto &cell = mid[(row / 8) * kColumns + to];
            cell = (old[(row / 8) * kColumns + from] & bit) ? (cell | bit) : (cell & ~bit);
        }
    }
    ram_ = mid;
    if (scroll_.vertical && scroll_rows_ > 0) {
        for (unsigned row = scroll_top_; row < scroll_top_ + scroll_rows_ && row < 64; ++row) {
            const unsigned from = ram_row(row, steps);
            const unsigned to = (row + start_line_) % 64;
            for (unsigned c = 0; c < kColumns; ++c) {
                const bool on = (mid[(from / 8) * kColumns + c] >> (from % 8)) & 1;
                auto &cell = ram_[(to / 8) * kColumns + c];
                const std::uint8_t bit = static_cast<std::uint8_t>(1u << (to % 8));
                cell = on ? (cell | bit) : (cell & ~bit);
            }
        }
    }
}

std::string PanelImage::ascii(unsigned x0, unsigned y0, unsigned x1, unsigned y1) const {
    std::string out;
    for (unsigned y = y0; y < y1 && y < kHeight; ++y) {
        for (unsigned x = x0; x < x1 && x < kWidth; ++x) out += at(x, y) ? '#' : '.';
        out += '\n';
    }
    return out;
}

}  // namespace corvale::sim
