// The SPI bus trace as JSON lines, one object per chip-select bracket, written as each bracket
// closes and flushed at once, so an interrupted run keeps what it did:
//
//   {"device":"SSD1306","dc":"data","mosi":"b0 00 10","miso":"ff ff ff","start":123,"end":456}
//
//   device  the selected slave as the bus names it: "MPU9250", "SSD1306", or "none" for a frame
//           clocked with nothing selected
//   dc      the panel's data/command line (PA10) at the first byte: "data" (high) or "command"
//           (low); recorded for every device, only the panel reads it
//   dc_each only when D/C changed inside the bracket: one letter per byte, "c" or "d", e.g.
//           "ccd"
//   mosi    the bytes the device received, lower-case hex pairs separated by one space ("" for
//           none)
//   miso    the bytes the master received, in the same form, one per byte of mosi
//   start   processor cycle at which the bracket opened (chip select fell)
//   end     processor cycle at which it closed (chip select rose)
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "devices/spi_bus.h"

namespace corvale::sim {

std::string trace_json(const SpiBus::Transaction &transaction);  // one line, no newline
std::string hex_bytes(const std::vector<std::uint8_t> &bytes);

class TraceWriter {
  public:
    explicit TraceWriter(std::ostream &out) : out_(out) {}
    void write(const SpiBus::Transaction &transaction);

  private:
    std::ostream &out_;
};

}  // namespace corvale::sim
