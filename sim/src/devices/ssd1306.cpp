// SSD1306 command decoder, display RAM addressing and frame counting.
#include "devices/ssd1306.h"

#include <fmt/format.h>

namespace corvale::sim {
namespace {

// Bytes a command takes in all, the command byte included.
unsigned command_length(std::uint8_t c) {
    // command() gathers this many bytes before anything takes effect. An unknown code counts as
    // one byte, so whatever follows it is decoded as a new command. The longest length, 7, is the
    // room cmd_ must have.
    switch (c) {
        case 0x81:
        case 0x20:
        case 0xA8:
        case 0xD3:
        case 0xD5:
        case 0xD9:
        case 0xDA:
        case 0xDB:
        case 0x8D:
            return 2;
        case 0x21:
        case 0x22:
        case 0xA3:
            return 3;
        case 0x29:
        case 0x2A:
            return 6;
        case 0x26:
        case 0x27:
            return 7;
        default:
            return 1;
    }
}

}  // namespace

// Every member's initialiser is its power-on value.
Ssd1306::Ssd1306() = default;

void Ssd1306::reset() {
    // The callbacks belong to whoever attached them, and assigning a fresh object would empty
    // them, so they are moved out first and put back after.
    auto keep_frame = std::move(on_frame);
    auto keep_misuse = std::move(on_misuse);
    auto keep_seconds = std::move(seconds_at);
    const auto frames = frames_;
    *this = Ssd1306();
    on_frame = std::move(keep_frame);
    on_misuse = std::move(keep_misuse);
    seconds_at = std::move(keep_seconds);
    frames_ = frames;  // a count of what the panel received, not panel state
}

void Ssd1306::select(Cycle) {}

// Chip select only gates the serial shift register; the command decoder keeps a half-received
// multi-byte command, since our firmware sends every parameter in a bracket of its own.
void Ssd1306::deselect(Cycle) {}

void Ssd1306::write_other(std::uint8_t byte, bool is_data, Cycle at) {
    if (is_data) {
        // D/C high means display RAM, so this byte cannot be a missing parameter. After 0x21 and
        // one column byte, the report says 1 more byte was due, the column range stays as it was,
        // and the data byte is still stored.
        if (cmd_len_ != 0) {
            misuse(
                fmt::format("display data while command 0x{:02X} waits for {} more byte(s); "
                            "the command is dropped",
                            cmd_[0], cmd_need_ - cmd_len_));
            cmd_len_ = cmd_need_ = 0;
        }
        data(byte);
    } else {
        command(byte, at);
    }
}

void Ssd1306::command(std::uint8_t byte, Cycle at) {
    // Only the first byte is looked up as a command. Later ones are parameters whatever their
    // value: 0xAE after 0x81 sets the contrast and does not switch the display off.
    if (cmd_len_ == 0) {
        cmd_need_ = command_length(byte);
    }
    cmd_[cmd_len_++] = byte;
    if (cmd_len_ == cmd_need_) {
        finish_command(at);
        cmd_len_ = cmd_need_ = 0;
    }
}

void Ssd1306::finish_command(Cycle at) {
    // For a shorter command, `a` and `b` are left over from an earlier one. A case may read only
    // as many bytes as command_length() gives its code.
    const std::uint8_t c = cmd_[0];
    const std::uint8_t a = cmd_[1];
    const std::uint8_t b = cmd_[2];
    if (c <= 0x0F) {  // lower column start nibble (page addressing)
        // The start column is built from two commands, each replacing its own nibble and moving
        // the pointer at once: 0x05 then 0x13 gives 0x35, column 53. The masks keep it within
        // 0..127.
        page_col_start_ = (page_col_start_ & 0x70) | c;
        column_ = page_col_start_;
    } else if (c <= 0x1F) {  // higher column start nibble
        if (c > 0x17)
            misuse(fmt::format("column start high nibble 0x{:02X} is beyond column 127", c));
        page_col_start_ = static_cast<unsigned>((c & 0x07) << 4) | (page_col_start_ & 0x0F);
        column_ = page_col_start_;
    } else if (c >= 0x40 && c <= 0x7F) {
        start_line_ = c & 0x3F;
    } else if (c >= 0xB0 && c <= 0xB7) {
        // Moves the page only; the column stays where it was.
        page_ = c & 0x07;
    } else if ((c & 0xF0) == 0xC0) {
        com_reversed_ = c & 0x08;  // only bit 3 counts
    } else {
        switch (c) {
            case 0x81:
                contrast_ = a;
                break;
            case 0xA4:
            case 0xA5:
                // In this pair and the on/off pairs below, bit 0 of the command itself is the
                // setting: 0xA5 sets it, 0xA4 clears it.
                entire_on_ = c & 1;
                break;
            case 0xA6:
            case 0xA7:
                inverse_ = c & 1;
                break;
            case 0xAE:
            case 0xAF:
                display_on_ = c & 1;
                break;
            case 0xA0:
            case 0xA1:
                seg_remap_ = c & 1;
                break;
            case 0x20:
                // Refused before the cast, which therefore sees only 0, 1 or 2. The upper six bits
                // of the parameter are ignored.
                if ((a & 0x03) == 0x03) {
                    misuse("addressing mode 11b is invalid; the mode is unchanged");
                } else {
                    mode_ = static_cast<AddressingMode>(a & 0x03);
                }
                break;
            case 0x21:
                col_start_ = a & 0x7F;
                col_end_ = b & 0x7F;
                column_ = col_start_;
                // A reversed range is reported but kept. With 100..20 in horizontal mode, the step
                // from 100 to 101 is already past 20, so the column returns to 100 after every
                // byte while the page moves on.
                if (col_end_ < col_start_) {
                    misuse(fmt::format("column range {}..{} ends before it starts", col_start_,
                                       col_end_));
                }
                break;
            case 0x22:
                page_start_ = a & 0x07;
                page_end_ = b & 0x07;
                page_ = page_start_;
                if (page_end_ < page_start_) {
                    misuse(fmt::format("page range {}..{} ends before it starts", page_start_,
                                       page_end_));
                }
                break;
            case 0xA8:
                // The parameter is the row count less one: 0x1F gives 32 rows. Refusing values
                // below 15 keeps what is set here within 16..64.
                if ((a & 0x3F) < 15) {
                    misuse(
                        fmt::format("multiplex ratio parameter {} is invalid (15..63)", a & 0x3F));
                } else {
                    mux_ = (a & 0x3Fu) + 1;
                }
                break;
            case 0xD3:
                offset_ = a & 0x3F;
                break;
            case 0xD5:
                clock_ = a;
                break;
            case 0xD9:
                // Each nibble is one phase and neither may be zero: 0x22 is taken, while 0x20 is
                // refused whole and the old value stays.
                if ((a & 0x0F) == 0 || (a & 0xF0) == 0) {
                    misuse(
                        fmt::format("pre-charge 0x{:02X} has a zero phase, which is invalid", a));
                } else {
                    precharge_ = a;
                }
                break;
            case 0xDA:
                // The mask leaves out bits 4 and 5, the two free ones. 0x12 passes; 0x13 is
                // reported, but its free bits are still used, giving 0x12.
                if ((a & 0xCF) != 0x02) {
                    misuse(
                        fmt::format("COM pins parameter 0x{:02X} is not of the form 00xx0010b", a));
                }
                com_pins_ = (a & 0x30) | 0x02;
                break;
            case 0xDB:
                vcomh_ = a & 0x70;
                break;
            case 0x8D:
                // Only bit 2 counts: 0x14 sets it, 0x10 clears it.
                charge_pump_ = a & 0x04;
                break;
            case 0xE3:
                break;  // NOP
            case 0x26:
            case 0x27:
            case 0x29:
            // The four set-ups share the layout of pages and interval in bytes 2 to 4. Byte 5 is
            // the vertical offset for 0x29 and 0x2A but a dummy for 0x26 and 0x27.
            case 0x2A: {
                if (scrolling_) misuse("scroll set up while scrolling; deactivate (0x2E) first");
                ScrollSetup s;
                s.horizontal_right = (c == 0x26 || c == 0x29);
                s.vertical = (c == 0x29 || c == 0x2A);
                s.start_page = cmd_[2] & 0x07;
                s.interval = cmd_[3] & 0x07;
                s.end_page = cmd_[4] & 0x07;
                if (s.vertical) s.vertical_offset = cmd_[5] & 0x3F;
                // cmd_[6] is checked only for the seven-byte horizontal commands; the six-byte
                // ones never fill it, so it would hold an old byte.
                const bool dummies_ok =
                    cmd_[1] == 0x00 && (s.vertical || (cmd_[5] == 0x00 && cmd_[6] == 0xFF));
                if (!dummies_ok)
                    misuse(fmt::format("scroll command 0x{:02X}: dummy bytes not as required", c));
                if (s.end_page < s.start_page) {
                    misuse(fmt::format("scroll end page {} before start page {}", s.end_page,
                                       s.start_page));
                }
                // Stored even when a check above complained. Nothing starts moving until 0x2F,
                // which requires that some set-up came first.
                scroll_ = s;
                scroll_configured_ = true;
                break;
            }
            case 0x2E:
                if (scrolling_) bake_scroll(at);
                scrolling_ = false;
                break;
            case 0x2F:
                if (!scroll_configured_) {
                    misuse("scroll activated with no scroll set up; nothing scrolls");
                } else if (!scrolling_) {
                    scrolling_ = true;
                    scroll_since_ = at;
                    warned_ram_while_scrolling_ = false;
                }
                break;
            case 0xA3:
                scroll_top_ = a & 0x3F;
                scroll_rows_ = b & 0x7F;
                // Checked against the multiplex ratio of this moment: with 64 rows, 16 + 48 fits
                // and 16 + 49 is reported. The values are kept either way.
                if (scroll_top_ + scroll_rows_ > mux_) {
                    misuse(fmt::format(
                        "vertical scroll area {} + {} rows exceeds the multiplex ratio {}",
                        scroll_top_, scroll_rows_, mux_));
                }
                break;
            default:
                misuse(fmt::format("0x{:02X} is not an SSD1306 command; ignored", c));
                break;
        }
    }
}

void Ssd1306::data(std::uint8_t byte) {
    // Warns once per scroll activation, not once per byte; the byte is stored all the same.
    if (scrolling_ && !warned_ram_while_scrolling_) {
        misuse("display RAM written while scrolling is active");
        warned_ram_while_scrolling_ = true;
    }
    store(byte);
}

void Ssd1306::frame_complete() {
    // The coverage is cleared and the frame counted before the callback, so a listener sees a
    // count that includes this frame and an empty coverage map.
    covered_.fill(false);
    covered_count_ = 0;
    ++frames_;
    if (on_frame) on_frame();
}

// The pointer moves as the datasheet's addressing modes say: horizontal runs along the column
// range, then to the next page of the page range; vertical runs down the page range, then to
// the next column; both wrap to the start of their ranges. Page mode stays in its page and wraps
// to the page-mode column start address (the one 0x00-0x1F set).
void Ssd1306::advance_pointer() {
    const RamPointer next = next_pointer({column_, page_});
    column_ = next.column;
    page_ = next.page;
}

// Works on a copy, so it can be asked for the next position without moving the pointer.
Ssd1306::RamPointer Ssd1306::next_pointer(RamPointer p) const {
    switch (mode_) {
        case AddressingMode::Horizontal:
            // With columns 10..20 and pages 2..3, (20, 2) goes to (10, 3), and (20, 3) back to
            // (10, 2). A pointer placed beyond the range also returns to its start.
            if (++p.column > col_end_ || p.column >= kColumns) {
                p.column = col_start_;
                if (++p.page > page_end_ || p.page >= kPages) p.page = page_start_;
            }
            break;
        case AddressingMode::Vertical:
            // Same ranges, the other way round: (10, 3) goes to (11, 2), and (20, 3) wraps to (10,
            // 2).
            if (++p.page > page_end_ || p.page >= kPages) {
                p.page = page_start_;
                if (++p.column > col_end_ || p.column >= kColumns) p.column = col_start_;
            }
            break;
        case AddressingMode::Page:
            // The column and page ranges play no part here: with a start address of 53, column 127
            // is followed by 53.
            if (++p.column >= kColumns) p.column = page_col_start_;
            break;
    }
    return p;
}

void Ssd1306::misuse(const std::string &what) {
    // The prefix names the device, since the bus forwards these texts to a shared sink. Without a
    // handler the message is dropped.
    if (on_misuse) on_misuse("SSD1306: " + what);
}

bool Ssd1306::ram_pixel(unsigned column, unsigned row) const {
    if (column >= kColumns || row >= kPages * 8) return false;
    // A RAM byte holds eight rows of one column, bit 0 the topmost: column 5, row 19 is bit 3 of
    // the byte at 2 * kColumns + 5. This is RAM as stored, with no remap, offset, start line or
    // inversion applied.
    return (ram_[(row / 8) * kColumns + column] >> (row % 8)) & 1;
}

}  // namespace corvale::sim
