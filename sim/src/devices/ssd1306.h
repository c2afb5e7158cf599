// The SSD1306 OLED controller in its four-wire serial mode, with the 128 x 64 panel of the
// board's module. Command bytes (D/C low) go through the datasheet's command decoder, whose
// multi-byte commands take their parameters from the command bytes that follow, across chip
// select brackets (chip select only gates the serial interface). Data bytes (D/C high) land in
// display RAM at the column/page pointers, which move as the addressing mode says.
//
// The panel as mounted: the module is the usual 128 x 64 one, wired for the alternative COM pin
// configuration, with SEG127 at the viewer's left and COM63 at the top, so that a controller set
// up with segment re-map (0xA1) and reverse COM scan (0xC8) shows RAM column 0, row 0 at the top
// left. Display RAM is zero at power-on (on the part it is random).
// Not modelled: reading RAM back (no serial read exists), fade/blink and zoom (not SSD1306
// commands), analogue effects of contrast, pre-charge and VCOMH beyond storing them.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "corvale/sim/model.h"

namespace corvale::sim {

enum class AddressingMode : std::uint8_t { Horizontal = 0, Vertical = 1, Page = 2 };

// What a person sees on the panel: pixel (x, y), x to the right, y down, origin top left.
struct PanelImage {
    static constexpr unsigned kWidth = 128;
    static constexpr unsigned kHeight = 64;
    std::array<bool, kWidth * kHeight> lit{};
    std::uint8_t brightness = 0;  // contrast setting of lit pixels; 0 when the panel is dark
    bool at(unsigned x, unsigned y) const { return lit[y * kWidth + x]; }
    // Rows y0..y1-1, columns x0..x1-1 as '#' (lit) and '.', one line per row, each ending '\n'.
    std::string ascii(unsigned x0 = 0, unsigned y0 = 0, unsigned x1 = kWidth,
                      unsigned y1 = kHeight) const;
};

struct ScrollSetup {
    bool horizontal_right = true;  // 0x26/0x29 right, 0x27/0x2A left
    bool vertical = false;         // set up by 0x29/0x2A
    std::uint8_t start_page = 0;
    std::uint8_t end_page = 0;
    std::uint8_t interval = 0;         // the 3-bit code as sent
    std::uint8_t vertical_offset = 0;  // rows per step (0x29/0x2A)
};

class Ssd1306 {
  public:
    static constexpr unsigned kColumns = 128;
    static constexpr unsigned kPages = 8;
    static constexpr unsigned kRamSize = kColumns * kPages;

    Ssd1306();
    void reset();  // power-on reset values, RAM zero; frames() goes on counting

    // The serial side, as SpiBus drives it. `data` is the D/C level sampled with the byte.
    void select(Cycle at);
    void deselect(Cycle at);
    void write(std::uint8_t byte, bool data, Cycle at) {
        last_cycle_ = at;
        // The common case inline: display data with no command pending and no scrolling.
        if (data && cmd_len_ == 0 && !scrolling_) {
            store(byte);
        } else {
            write_other(byte, data, at);
        }
    }

    // Full-screen uploads: counted when data writes since the last count have covered all of
    // RAM; on_frame is called after each.
    std::uint64_t frames() const { return frames_; }
    std::function<void()> on_frame;
    // Uses the datasheet forbids (RAM write while scrolling, bad parameters, unknown commands),
    // one line each; SpiBus reports them as guest errors.
    std::function<void(const std::string &)> on_misuse;
    // Virtual seconds of a cycle, for continuous scrolling; without it the image does not scroll.
    std::function<double(Cycle)> seconds_at;

    // What the panel shows at cycle `now` (scrolling advances with time); without an argument,
    // at the cycle of the last byte received.
    PanelImage panel_image() const { return panel_image(last_cycle_); }
    PanelImage panel_image(Cycle now) const;

    // Display RAM: byte column + 128 * page, bit 0 the page's top row.
    const std::array<std::uint8_t, kRamSize> &ram() const { return ram_; }
    bool ram_pixel(unsigned column, unsigned row) const;

    // The data pointer, and where the addressing mode set now moves it after one data byte.
    struct RamPointer {
        unsigned column = 0;
        unsigned page = 0;
        friend bool operator==(const RamPointer &, const RamPointer &) = default;
    };
    RamPointer pointer() const { return {column_, page_}; }
    RamPointer next_pointer(RamPointer at) const;
    // The RAM bit a viewer's pixel (x, y) shows at cycle `now` (column, and row: page row / 8,
    // bit row % 8); none for a pixel that no row counter drives.
    struct RamBit {
        unsigned column = 0;
        unsigned row = 0;
    };
    std::optional<RamBit> ram_bit_at(unsigned x, unsigned y, Cycle now) const;

    // Command state.
    std::uint8_t contrast() const { return contrast_; }
    bool display_on() const { return display_on_; }
    bool entire_display_on() const { return entire_on_; }
    bool inverse() const { return inverse_; }
    AddressingMode addressing_mode() const { return mode_; }
    unsigned column() const { return column_; }
    unsigned page() const { return page_; }
    unsigned column_start() const { return col_start_; }
    unsigned column_end() const { return col_end_; }
    unsigned page_start() const { return page_start_; }
    unsigned page_end() const { return page_end_; }
    unsigned start_line() const { return start_line_; }
    bool segment_remap() const { return seg_remap_; }
    bool com_scan_reversed() const { return com_reversed_; }
    unsigned multiplex_ratio() const { return mux_; }  // 16..64 rows
    unsigned display_offset() const { return offset_; }
    std::uint8_t com_pins() const { return com_pins_; }
    std::uint8_t clock_setting() const { return clock_; }
    std::uint8_t precharge() const { return precharge_; }
    std::uint8_t vcomh() const { return vcomh_; }
    bool charge_pump() const { return charge_pump_; }
    bool scrolling() const { return scrolling_; }
    const ScrollSetup &scroll_setup() const { return scroll_; }
    unsigned scroll_area_top() const { return scroll_top_; }    // 0xA3 fixed rows
    unsigned scroll_area_rows() const { return scroll_rows_; }  // 0xA3 scrolled rows
    double frame_rate_hz() const;  // the panel's refresh rate from clock, pre-charge and mux

  private:
    void write_other(std::uint8_t byte, bool data, Cycle at);
    void command(std::uint8_t byte, Cycle at);
    void finish_command(Cycle at);
    void data(std::uint8_t byte);
    // A data byte into RAM at the pointers, which then move on.
    void store(std::uint8_t byte) {
        const unsigned index = page_ * kColumns + column_;
        ram_[index] = byte;
        if (!covered_[index]) {
            covered_[index] = true;
            if (++covered_count_ == kRamSize) frame_complete();
        }
        if (mode_ == AddressingMode::Horizontal && column_ < col_end_ && column_ + 1 < kColumns) {
            ++column_;  // within the column range: what advance_pointer() does then
        } else {
            advance_pointer();
        }
    }
    void frame_complete();
    void advance_pointer();
    void misuse(const std::string &what);
    std::uint64_t scroll_steps(Cycle now) const;
    void bake_scroll(Cycle now);
    bool row_counter(unsigned y, unsigned &row) const;  // false: that panel row is not driven
    unsigned ram_row(unsigned row, std::uint64_t steps) const;
    unsigned ram_column(unsigned segment, unsigned ram_row, std::uint64_t steps) const;

    std::array<std::uint8_t, kRamSize> ram_{};
    std::array<bool, kRamSize> covered_{};
    unsigned covered_count_ = 0;
    std::uint64_t frames_ = 0;
    Cycle last_cycle_ = 0;

    std::array<std::uint8_t, 7> cmd_{};  // command byte and its parameters so far
    unsigned cmd_len_ = 0;
    unsigned cmd_need_ = 0;

    std::uint8_t contrast_ = 0x7F;
    bool display_on_ = false;
    bool entire_on_ = false;
    bool inverse_ = false;
    AddressingMode mode_ = AddressingMode::Page;
    unsigned column_ = 0, page_ = 0;
    unsigned page_col_start_ = 0;  // page mode's column start (0x00-0x1F)
    unsigned col_start_ = 0, col_end_ = 127, page_start_ = 0, page_end_ = 7;
    unsigned start_line_ = 0;
    bool seg_remap_ = false;
    bool com_reversed_ = false;
    unsigned mux_ = 64;
    unsigned offset_ = 0;
    std::uint8_t com_pins_ = 0x12;
    std::uint8_t clock_ = 0x80;
    std::uint8_t precharge_ = 0x22;
    std::uint8_t vcomh_ = 0x20;
    bool charge_pump_ = false;
    ScrollSetup scroll_{};
    bool scroll_configured_ = false;
    bool scrolling_ = false;
    Cycle scroll_since_ = 0;
    bool warned_ram_while_scrolling_ = false;
    unsigned scroll_top_ = 0, scroll_rows_ = 64;
};

}  // namespace corvale::sim
