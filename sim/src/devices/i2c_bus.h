// The board's I2C bus beyond I2C1's pins (PB8 SCL, PB9 SDA): devices attached by their 7-bit
// address, each transfer routed to the one that acknowledges its address, and the transactions
// recorded for the trace. The chip is the only master on it, so no arbitration is ever lost and
// no misplaced START or STOP is ever seen (ARLO and BERR stay clear). An address no device has
// is not acknowledged, as the pull-ups leave SDA high at the ninth clock.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "corvale/sim/model.h"

namespace corvale::sim {

// A slave on the bus. Between address() and stop() (or the next address(), a repeated START)
// the transfer is this device's.
class I2cDevice {
  public:
    virtual ~I2cDevice() = default;
    virtual const char *name() const = 0;
    // The address byte matched: true to acknowledge it. `read`: the R/W bit.
    virtual bool address(bool read, Cycle at) = 0;
    virtual bool write(std::uint8_t byte, Cycle at) = 0;  // true: ACK
    virtual std::uint8_t read(Cycle at) = 0;              // the next byte the master clocks in
    virtual void stop(Cycle at) = 0;
};

class I2cBus {
  public:
    void attach(std::uint8_t address, I2cDevice *device);  // nullptr: none at that address

    // The master's side, in the order the wire carries them: a START (or repeated START)
    // condition from `begin` to `end`, then the address byte and the data bytes, each from its
    // first clock (`start`) to the end of its ninth (`end`, when the acknowledge is sampled), then
    // the STOP condition.
    void start(Cycle begin, Cycle end);
    bool address(std::uint8_t address_byte, Cycle start, Cycle end);  // true: ACK
    bool write(std::uint8_t byte, Cycle start, Cycle end);            // true: ACK
    std::uint8_t read(bool ack, Cycle start, Cycle end);  // `ack`: what the master answers
    void stop(Cycle begin, Cycle end);

    // One addressed transfer, from its START (or repeated START) to the beginning of the next
    // START or of the STOP.
    struct Transaction {
        std::string device;        // the device's name, "none" when no device has the address
        std::uint8_t address = 0;  // 7-bit
        bool read = false;
        bool ack = false;                 // the address was acknowledged
        std::vector<std::uint8_t> bytes;  // after the address byte, as on the wire
        std::vector<bool> acks;           // each byte's acknowledge (the master's when reading)
        Cycle start = 0, end = 0;
    };
    const std::vector<Transaction> &transactions() const { return transactions_; }
    void clear_transactions() { transactions_.clear(); }
    void set_recording(bool on) { recording_ = on; }
    std::function<void(const Transaction &)> on_transaction;  // when a transfer ends
    // The transfer still open (no STOP or START after it yet), with end = 0: what a record taken
    // at the end of a run would otherwise lose.
    std::optional<Transaction> unfinished() const;
    // Every byte on the wire (the address byte too) with its acknowledge, and the START and STOP
    // conditions, for the bus views.
    std::function<void(std::uint8_t byte, bool ack, Cycle start, Cycle end)> on_byte;
    std::function<void(bool is_start, Cycle begin, Cycle end)> on_condition;
    bool open() const { return open_; }
    bool has_devices() const { return !devices_.empty(); }

  private:
    void close(Cycle at);
    bool keeping() const { return recording_ || static_cast<bool>(on_transaction); }

    std::vector<std::pair<std::uint8_t, I2cDevice *>> devices_;
    I2cDevice *current_ = nullptr;
    bool open_ = false;
    Transaction t_;
    bool recording_ = true;
    std::vector<Transaction> transactions_;
};

}  // namespace corvale::sim
