// The SPI bus trace as JSON lines, one object per chip-select bracket, written as each bracket
// closes and flushed at once:
//
//   {"device":"SSD1306","dc":"data","mosi":"b0 00 10","miso":"ff ff ff","start_cycle":123,
//    "end_cycle":456}
//
//   device       the selected slave as the bus names it: "MPU9250", "SSD1306", or "none" for a
//                frame clocked with nothing selected
//   dc           the panel only: its data/command line (PA10) at the first byte, "data" (high)
//                or "command" (low)
//   dc_each      the panel only, and only when D/C changed inside the bracket: one letter per
//                byte, "c" or "d", e.g. "ccd"
//   mosi         the bytes the device received, lower-case hex pairs separated by one space (""
//                for none)
//   miso         the bytes the master received, in the same form, one per byte of mosi
//   start_cycle  processor cycle (since reset) at which the bracket opened (chip select fell)
//   end_cycle    processor cycle at which it closed (chip select rose); null for a bracket still
//                open when the run ended, which then also has "unfinished":true
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "devices/spi_bus.h"

namespace corvale::sim {

// One line, no newline; `unfinished`: the bracket had not closed when the run ended.
std::string trace_json(const SpiBus::Transaction &transaction, bool unfinished = false);
std::string hex_bytes(const std::vector<std::uint8_t> &bytes);

class TraceWriter {
  public:
    explicit TraceWriter(std::ostream &out) : out_(out) {}
    void write(const SpiBus::Transaction &transaction, bool unfinished = false);

  private:
    std::ostream &out_;
};

}  // namespace corvale::sim
