// The bus as rows for a view: one row per SPI chip-select bracket and per I2C addressed transfer,
// in words ("SSD1306 command B3", "SSD1306 data, page 3, 128 bytes", "MPU9250 read ACCEL_XOUT_H,
// 6 bytes"), with its cycles and bytes; and, for each display RAM byte, the row and byte index
// of the data byte that last set it, so a view can go from a pixel to the byte behind it.
//
// Rows are numbered from 0 at the board's reset. The decoder sees brackets as SpiBus and I2cBus
// close them (their on_transaction hooks), and the panel's RAM pointer as the SSD1306 model holds
// it between brackets: a data bracket starts where the pointer stood after the bracket before,
// and its bytes walk RAM as the model's addressing mode moves the pointer. Data bytes that follow
// a command inside the same bracket (or I2C transfer) are not mapped: the pointer there depends on
// commands the decoder does not follow. A pixel's byte is looked for when asked, newest row
// first, so a bracket costs no more than a copy of its record.
//
// Memory: at most `capacity` rows are kept (the oldest go first), some 480 bytes each for the
// product's brackets (about 32 MB at the default). They live in a ring whose slots are written
// over in place once it is full: a new row reuses the byte buffers of the one it replaces, so a
// bracket of the steady state allocates and frees nothing (a buffer far larger than its new row
// is given back, so a few long brackets do not pin memory). A row's words are made only when it
// is handed out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "corvale/sim/board.h"
#include "devices/i2c_bus.h"
#include "devices/spi_bus.h"
#include "devices/ssd1306.h"

namespace corvale::sim::web {

struct BusRow {
    std::uint64_t index = 0;  // since the board's reset
    std::string device;       // "MPU9250", "SSD1306", or "none"
    std::string text;         // the row in words (made when the row is handed out)
    Cycle start = 0, end = 0;
    // The bracket or transfer as the bus recorded it (the bytes each way, D/C, acknowledges).
    std::variant<SpiBus::Transaction, I2cBus::Transaction> source;
    // A data row of the panel: where its first data byte went in display RAM (column, page), and
    // the byte index of that first data byte in the row's bytes (1 after an I2C control byte).
    std::optional<Ssd1306::RamPointer> ram_start;
    std::size_t first_data_byte = 0;
    std::size_t data_bytes = 0;
    std::optional<std::uint8_t> sensor_register;  // an I2C read: the MPU9250's pointer before it

    bool i2c() const { return source.index() == 1; }
    // The bytes the device received (SPI MOSI; I2C: the bytes after the address of a write) and
    // those it sent (SPI MISO; I2C: the bytes of a read).
    const std::vector<std::uint8_t> &to_device() const;
    std::vector<std::uint8_t> from_device() const;
    std::string trace_line() const;  // the JSON trace's line for it (view/trace.h)
};

// The data byte behind a display RAM byte.
struct ByteSource {
    std::uint64_t row = 0;  // BusRow::index
    std::size_t byte = 0;   // index into the row's bytes to the device
};

class BusRows {
  public:
    static constexpr std::size_t kDefaultCapacity = 1u << 16;  // about 2000 passes of the product
    explicit BusRows(std::size_t capacity = kDefaultCapacity);

    // Takes the board's SPI and I2C transaction hooks (and turns the buses' own records off).
    void attach(Board &board);
    std::function<void(const BusRow &)> on_row;  // after each row is added

    std::uint64_t next_index() const { return next_; }  // rows seen since reset
    std::uint64_t first_kept() const { return next_ - rows_.size(); }
    std::size_t capacity() const { return capacity_; }
    // Rows from `index` on (those still kept), at most `limit`.
    std::vector<BusRow> since(std::uint64_t index, std::size_t limit = SIZE_MAX) const;
    std::vector<BusRow> range(std::uint64_t first, std::uint64_t end) const;  // [first, end)
    const BusRow *find(std::uint64_t index) const;  // nullptr when not kept

    // The data byte that last set display RAM byte (column, page), if a row kept did.
    std::optional<ByteSource> ram_source(unsigned column, unsigned page) const;
    // The same for what a viewer sees at pixel (x, y) now (through the panel's re-map, COM scan,
    // start line and scrolling); none where no row counter drives the pixel.
    std::optional<ByteSource> pixel_source(unsigned x, unsigned y) const;

    // The same from a list of rows alone (a frame's, say), with the panel controller whose
    // addressing moved their pointer: the last of them whose data reached RAM byte (column,
    // page), if any did.
    static std::optional<ByteSource> source_in(const std::vector<BusRow> &rows,
                                               const Ssd1306 &panel, unsigned column,
                                               unsigned page);
    // Where in `row` the last write to RAM byte (column, page) came from, if one did.
    static std::optional<ByteSource> source_in(const BusRow &row, const Ssd1306 &panel,
                                               unsigned column, unsigned page);

    // The row of an SPI bracket or I2C transfer in words (no RAM mapping): the decoding alone.
    static std::string describe(const SpiBus::Transaction &t);
    static std::string describe(const I2cBus::Transaction &t, std::optional<std::uint8_t> pointer);
    static std::string describe(const BusRow &row);  // with the page of a mapped data row

  private:
    BusRow &next_slot(const std::string &device, Cycle start, Cycle end);
    void added(BusRow &row);
    void spi(const SpiBus::Transaction &t);
    void i2c(const I2cBus::Transaction &t);
    void map_data(BusRow &row, std::size_t first, std::size_t count);

    const BusRow &worded(const BusRow &row) const;  // its text made, if not yet
    const BusRow &at(std::uint64_t index) const { return rows_[index % capacity_]; }

    Board *board_ = nullptr;
    std::size_t capacity_;
    // Row i in slot i % capacity_ (text is made when first asked for); grows to capacity_.
    mutable std::vector<BusRow> rows_;
    std::uint64_t next_ = 0;
    Ssd1306::RamPointer pointer_{};                    // the panel's, after the last bracket
    std::optional<std::uint8_t> sensor_i2c_register_;  // the MPU9250's pointer over I2C
    static constexpr std::size_t kRamBytes = Ssd1306::kRamSize;
    std::array<std::optional<ByteSource>, kRamBytes> ram_sources_{};
};

}  // namespace corvale::sim::web
