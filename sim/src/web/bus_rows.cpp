/*
 * Turns finished SPI brackets and I2C transfers into numbered rows held in a ring, and traces
 * display bytes back to them. The bus hooks lead to spi() or i2c(), which take a slot, note where
 * panel data or a sensor read began, copy the transaction and then publish the row. Both share the
 * tracked panel and sensor pointers, so transactions must arrive in bus order. Wording and pixel
 * lookups are left until a caller asks, and work from the stored rows.
 */
#include "web/bus_rows.h"

#include <fmt/format.h>

#include "devices/mpu9250.h"
#include "view/trace.h"

namespace corvale::sim::web {
namespace {

// Upper-case hex pairs, as a datasheet writes commands.
std::string hex_upper(const std::vector<std::uint8_t> &bytes, std::size_t from = 0) {
    std::string out;
    // A start index at or past the end gives an empty string, so a one-byte transaction can safely
    // pass 1.
    for (std::size_t i = from; i < bytes.size(); ++i)
        out += fmt::format("{}{:02X}", out.empty() ? "" : " ", bytes[i]);
    return out;
}

std::string register_words(std::uint8_t address) {
    const char *name = Mpu9250::register_name(address);
    return name ? std::string(name) : fmt::format("register 0x{:02X}", address);
}

std::string byte_count(std::size_t n) {
    return fmt::format("{} byte{}", n, n == 1 ? "" : "s");
}

bool all_data(const SpiBus::Transaction &t) {
    for (bool d : t.dc)
        if (!d) return false;
    // An empty bracket is not data; describe() then words it as a command with no bytes.
    return !t.dc.empty();
}

// `to` made a copy of `from`, in the storage it has unless that is far larger than needed.
template <class Vector>
void copy_into(Vector &to, const Vector &from) {
    constexpr std::size_t kSlack = 512;
    // For a row of 100 elements, a buffer with room for up to 712 is kept and a larger one is cut
    // down.
    if (to.capacity() > 2 * from.size() + kSlack) {
        to = from;  // a fresh buffer of the row's size; the large one goes
        to.shrink_to_fit();
        return;
    }
    to = from;  // within the capacity held: no allocation, a word-wise copy for bits too
}

// Copied field by field so that each vector keeps its buffer. A field added to the transaction
// must be added here as well, or a reused slot would show the value of the row it replaced.
void copy_into(SpiBus::Transaction &to, const SpiBus::Transaction &from) {
    to.device = from.device;
    to.data_mode = from.data_mode;
    copy_into(to.mosi, from.mosi);
    copy_into(to.miso, from.miso);
    to.start = from.start;
    to.end = from.end;
    copy_into(to.dc, from.dc);
}

void copy_into(I2cBus::Transaction &to, const I2cBus::Transaction &from) {
    to.device = from.device;
    to.address = from.address;
    to.read = from.read;
    to.ack = from.ack;
    copy_into(to.bytes, from.bytes);
    copy_into(to.acks, from.acks);
    to.start = from.start;
    to.end = from.end;
}

// The row's record of the bracket, in the storage the slot's previous row left.
template <class Transaction>
void record_into(BusRow &row, const Transaction &t) {
    // Buffers are reused only when the slot last held the same kind of transaction; otherwise the
    // variant switches alternative and the old buffers are freed.
    if (auto *kept = std::get_if<Transaction>(&row.source)) {
        copy_into(*kept, t);
    } else {
        row.source = t;
    }
}

// SSD1306 over I2C: a control byte (Co bit 7, D/C# bit 6), then the bytes it announces.
constexpr std::uint8_t kControlContinue = 0x80, kControlData = 0x40;

}  // namespace

const std::vector<std::uint8_t> &BusRow::to_device() const {
    if (const auto *s = std::get_if<SpiBus::Transaction>(&source)) return s->mosi;
    // A reference is returned, so the empty result for a read needs an object that outlives the
    // call.
    static const std::vector<std::uint8_t> kNone;
    const auto &t = std::get<I2cBus::Transaction>(source);
    return t.read ? kNone : t.bytes;
}

std::vector<std::uint8_t> BusRow::from_device() const {
    if (const auto *s = std::get_if<SpiBus::Transaction>(&source)) return s->miso;
    const auto &t = std::get<I2cBus::Transaction>(source);
    return t.read ? t.bytes : std::vector<std::uint8_t>{};
}

std::string BusRow::trace_line() const {
    return std::visit([](const auto &t) { return trace_json(t); }, source);
}

// A capacity of 0 becomes 1, because slots are found by a modulo with it.
BusRows::BusRows(std::size_t capacity) : capacity_(std::max<std::size_t>(capacity, 1)) {
    // Untouched until rows come; rows stay where they are while the ring grows.
    rows_.reserve(std::min(capacity_, kDefaultCapacity));
}

// The pointer is read here so that the first data bracket after attaching already has a starting
// place. The hooks capture this object's address, so it must stay in place while the buses can
// call them.
void BusRows::attach(Board &board) {
    board_ = &board;
    pointer_ = board.panel().pointer();
    board.spi_bus().set_recording(false);
    board.i2c_bus().set_recording(false);
    board.spi_bus().on_transaction = [this](const SpiBus::Transaction &t) { spi(t); };
    board.i2c_bus().on_transaction = [this](const I2cBus::Transaction &t) { i2c(t); };
}

std::string BusRows::describe(const SpiBus::Transaction &t) {
    if (t.device == SpiBus::kSensorName) {
        if (t.mosi.empty()) return "MPU9250";
        // The top bit of the first byte marks a read and the low seven give the register: 0xBB is
        // a read from 0x3B, and the bytes after it are counted as the data.
        const std::uint8_t reg = t.mosi[0] & 0x7F;
        const std::size_t n = t.mosi.size() - 1;
        if (t.mosi[0] & 0x80)
            return fmt::format("MPU9250 read {}, {}", register_words(reg), byte_count(n));
        if (n == 0) return fmt::format("MPU9250 write {}, no data", register_words(reg));
        return fmt::format("MPU9250 write {} {}", register_words(reg), hex_upper(t.mosi, 1));
    }
    if (t.device == SpiBus::kPanelName) {
        if (all_data(t)) return fmt::format("SSD1306 data, {}", byte_count(t.mosi.size()));
        bool any_data = false;
        for (bool d : t.dc) any_data = any_data || d;
        if (!any_data) return "SSD1306 command " + hex_upper(t.mosi);
        std::string out = "SSD1306";
        for (std::size_t i = 0; i < t.mosi.size(); ++i) {
            // A label is written only where D/C changes: command B3 followed by data 12 gives
            // "SSD1306, command B3, data 12". This indexes dc by the position in mosi, so dc needs
            // an entry for every byte.
            if (i == 0 || t.dc[i] != t.dc[i - 1]) out += t.dc[i] ? ", data" : ", command";
            out += fmt::format(" {:02X}", t.mosi[i]);
        }
        return out;
    }
    return fmt::format("no device selected: {}", hex_upper(t.mosi));
}

std::string BusRows::describe(const I2cBus::Transaction &t, std::optional<std::uint8_t> pointer) {
    const std::string who = t.device == "none" ? fmt::format("0x{:02X}", t.address) : t.device;
    // Tested before any byte is interpreted, so an unacknowledged transfer is worded the same way
    // for every device.
    if (!t.ack) return fmt::format("{} {}: no acknowledge", who, t.read ? "read" : "write");
    if (t.device == SpiBus::kSensorName) {
        if (t.read) {
            const std::string from = pointer ? register_words(*pointer) : "its pointer";
            return fmt::format("MPU9250 read {}, {}", from, byte_count(t.bytes.size()));
        }
        if (t.bytes.empty()) return "MPU9250 write, no register";
        // A lone byte writes nothing to a register; it only sets where a following read begins.
        if (t.bytes.size() == 1) return "MPU9250 select " + register_words(t.bytes[0]);
        return fmt::format("MPU9250 write {} {}", register_words(t.bytes[0]),
                           hex_upper(t.bytes, 1));
    }
    if (t.device == SpiBus::kPanelName && !t.read && !t.bytes.empty()) {
        const std::uint8_t control = t.bytes[0];
        // With the continue bit clear, one control byte covers the rest of the transfer: 40 and
        // 128 more bytes read as "SSD1306 data, 128 bytes", and 00 AE as "SSD1306 command AE".
        // With it set, the bytes are listed raw.
        if (!(control & kControlContinue)) {
            const bool data = control & kControlData;
            const std::size_t n = t.bytes.size() - 1;
            return data ? fmt::format("SSD1306 data, {}", byte_count(n))
                        : "SSD1306 command " + hex_upper(t.bytes, 1);
        }
        return "SSD1306 control and bytes " + hex_upper(t.bytes);
    }
    return fmt::format("{} {} {}", who, t.read ? "read" : "write", hex_upper(t.bytes));
}

void BusRows::spi(const SpiBus::Transaction &t) {
    BusRow &row = next_slot(t.device, t.start, t.end);
    if (t.device == SpiBus::kPanelName) {
        // Data from the first byte up to the first command byte follow the pointer as it stood.
        std::size_t n = 0;
        while (n < t.dc.size() && t.dc[n]) ++n;
        // Called even when n is 0, since a bracket of commands may have moved the panel's pointer
        // and the tracked copy must follow.
        map_data(row, 0, n);
    }
    record_into(row, t);
    added(row);
}

void BusRows::i2c(const I2cBus::Transaction &t) {
    BusRow &row = next_slot(t.device, t.start, t.end);
    if (t.device == SpiBus::kSensorName && t.ack) {
        // Stored before the update below, so the row names the register the read started from. It
        // stays empty until an acknowledged write has set the pointer.
        if (t.read) row.sensor_register = sensor_i2c_register_;
        // The register pointer auto-increments over what was written or read.
        if (!t.read && !t.bytes.empty()) {
            // The first byte selects the register and each later one advances it: 3B alone leaves
            // 0x3B, and a read of 14 bytes then leaves 0x49. The mask wraps the result within
            // seven bits.
            sensor_i2c_register_ =
                static_cast<std::uint8_t>((t.bytes[0] + t.bytes.size() - 1) & 0x7F);
        } else if (t.read && sensor_i2c_register_) {
            sensor_i2c_register_ =
                static_cast<std::uint8_t>((*sensor_i2c_register_ + t.bytes.size()) & 0x7F);
        }
    }
    // Only a control byte of exactly 0x40 is mapped, with the data starting at index 1. Every
    // other panel transfer, including one not acknowledged, just refreshes the tracked pointer.
    if (t.device == SpiBus::kPanelName && t.ack && !t.read && t.bytes.size() > 1 &&
        t.bytes[0] == kControlData)
        map_data(row, 1, t.bytes.size() - 1);
    else if (t.device == SpiBus::kPanelName && board_)
        pointer_ = board_->panel().pointer();
    record_into(row, t);
    added(row);
}

std::string BusRows::describe(const BusRow &row) {
    // A mapped row is worded from its own fields, because the transaction alone does not tell the
    // page.
    if (row.ram_start)
        return fmt::format("SSD1306 data, page {}, {}", row.ram_start->page,
                           byte_count(row.data_bytes));
    if (const auto *s = std::get_if<SpiBus::Transaction>(&row.source)) return describe(*s);
    return describe(std::get<I2cBus::Transaction>(row.source), row.sensor_register);
}

const BusRow &BusRows::worded(const BusRow &row) const {
    // The words are cached in the slot. Writing through the cast is allowed because rows_ is
    // mutable, so its elements are not const objects; empty text means not yet made.
    if (row.text.empty()) const_cast<BusRow &>(row).text = describe(row);
    return row;
}

// The row's data bytes from `first` walk display RAM from the pointer where the last bracket
// left it; afterwards the pointer is the model's again (commands may have moved it).
void BusRows::map_data(BusRow &row, std::size_t first, std::size_t count) {
    if (!board_) return;
    if (count > 0) {
        // Must come before the refresh below: the model has already taken this row's bytes, so its
        // pointer now stands after them.
        row.ram_start = pointer_;
        row.first_data_byte = first;
        row.data_bytes = count;
    }
    pointer_ = board_->panel().pointer();
}

// The slot of the next row, cleared but for the storage it holds: a new one while the ring
// grows, then the oldest row's.
BusRow &BusRows::next_slot(const std::string &device, Cycle start, Cycle end) {
    if (rows_.size() < capacity_) rows_.emplace_back();
    // Taken after the ring has grown, as growth may move the rows. The slot's source still holds
    // the old transaction until record_into runs, so nothing may read it before then.
    BusRow &row = rows_[next_ % capacity_];
    row.index = next_;
    row.device = device;
    constexpr std::size_t kKeptText = 256;  // the longest words of a common row fit
    if (row.text.capacity() > kKeptText) {
        std::string().swap(row.text);
    } else {
        row.text.clear();
    }
    row.start = start;
    row.end = end;
    row.ram_start.reset();
    row.first_data_byte = 0;
    row.data_bytes = 0;
    row.sensor_register.reset();
    return row;
}

void BusRows::added(BusRow &row) {
    // Raised before the callback so that find() already reaches the new row from inside it. The
    // row handed over has no text yet.
    ++next_;
    if (on_row) on_row(row);
}

std::vector<BusRow> BusRows::since(std::uint64_t index, std::size_t limit) const {
    const std::uint64_t from = std::max(index, first_kept());
    // An index past the newest row would wrap the subtraction, so it gives no room. Taking the
    // smaller of room and limit also keeps the sum from overflowing at the default limit.
    const std::uint64_t room = next_ > from ? next_ - from : 0;
    return range(from, from + std::min<std::uint64_t>(room, limit));
}

std::vector<BusRow> BusRows::range(std::uint64_t first, std::uint64_t end) const {
    std::vector<BusRow> out;
    first = std::max(first, first_kept());
    end = std::min(end, next_);
    out.reserve(end > first ? end - first : 0);
    for (std::uint64_t i = first; i < end; ++i) out.push_back(worded(at(i)));
    return out;
}

const BusRow *BusRows::find(std::uint64_t index) const {
    // With capacity 4 and 6 rows seen, rows 2 to 5 are kept and row 5 sits in slot 1. The pointer
    // returned refers to the ring, so later rows can overwrite what it shows.
    if (index < first_kept() || index >= next_) return nullptr;
    return &worded(at(index));
}

std::optional<ByteSource> BusRows::ram_source(unsigned column, unsigned page) const {
    if (!board_ || column >= Ssd1306::kColumns || page >= Ssd1306::kPages) return std::nullopt;
    // Counts from one past the row, so the unsigned index never goes below zero when row 0 is
    // still kept.
    for (std::uint64_t i = next_; i > first_kept(); --i)
        if (const auto found = source_in(at(i - 1), board_->panel(), column, page)) return found;
    return std::nullopt;
}

std::optional<ByteSource> BusRows::source_in(const BusRow &row, const Ssd1306 &panel,
                                             unsigned column, unsigned page) {
    if (!row.ram_start) return std::nullopt;
    const Ssd1306::RamPointer target{column, page};
    std::optional<ByteSource> found;  // the row's last write there (a long row may wrap)
    Ssd1306::RamPointer p = *row.ram_start;
    for (std::size_t i = 0; i < row.data_bytes; ++i) {
        // The walk does not stop at a match, since a later byte of the same row may overwrite the
        // same place.
        if (p == target) found = ByteSource{row.index, row.first_data_byte + i};
        p = panel.next_pointer(p);
    }
    return found;
}

std::optional<ByteSource> BusRows::source_in(const std::vector<BusRow> &rows, const Ssd1306 &panel,
                                             unsigned column, unsigned page) {
    for (auto row = rows.rbegin(); row != rows.rend(); ++row)
        if (const auto found = source_in(*row, panel, column, page)) return found;
    return std::nullopt;
}

std::optional<ByteSource> BusRows::pixel_source(unsigned x, unsigned y) const {
    if (!board_) return std::nullopt;
    const Ssd1306 &panel = board_->panel();
    const auto bit = panel.ram_bit_at(x, y, board_->cycles());
    if (!bit) return std::nullopt;
    // A page is eight RAM rows high, so row 19 lies in page 2.
    return ram_source(bit->column, bit->row / 8);
}

}  // namespace corvale::sim::web
