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
//
// I2C transfers (I2C1's bus), one object per addressed transfer from its START or repeated START
// to the next START or the STOP, with "bus":"i2c" first:
//
//   {"bus":"i2c","device":"SSD1306","address":"0x3c","rw":"write","ack":true,"bytes":"00 af",
//    "acks":"aa","start_cycle":123,"end_cycle":456}
//
//   device       the device that acknowledged the address, or "none"
//   address      the 7-bit address; rw "write" or "read" (the address byte's last bit)
//   ack          whether the address was acknowledged (AF on the master when not)
//   bytes        the bytes after the address as on the wire, in the form above
//   acks         one letter per byte: "a" acknowledged, "n" not (by the device when writing, by
//                the master when reading)
//   start_cycle  the cycle the START condition began; end_cycle where the next START or the
//                STOP condition began, null (and "unfinished":true) for a transfer still open
//                when the run ended
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "devices/i2c_bus.h"
#include "devices/spi_bus.h"

namespace corvale::sim {

// One line, no newline; `unfinished`: the bracket had not closed when the run ended.
std::string trace_json(const SpiBus::Transaction &transaction, bool unfinished = false);
std::string trace_json(const I2cBus::Transaction &transaction, bool unfinished = false);
std::string hex_bytes(const std::vector<std::uint8_t> &bytes);

class TraceWriter {
  public:
    explicit TraceWriter(std::ostream &out) : out_(out) {}
    void write(const SpiBus::Transaction &transaction, bool unfinished = false);
    void write(const I2cBus::Transaction &transaction, bool unfinished = false);

  private:
    std::ostream &out_;
};

}  // namespace corvale::sim
