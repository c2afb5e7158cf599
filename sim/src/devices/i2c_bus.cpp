/*
 * Carries the master's calls to the device that acknowledged its address and builds a record of
 * each transfer in t_. start() resets that record, so it must come before address(), which picks
 * the device that write() and read() then use. The record ends in close(), reached from stop() or
 * from the next start(). Devices are held by plain pointer and not owned.
 */
#include "devices/i2c_bus.h"

#include <algorithm>

namespace corvale::sim {

void I2cBus::attach(std::uint8_t address, I2cDevice *device) {
    std::erase_if(devices_, [address](const auto &d) { return d.first == address; });
    if (device) devices_.emplace_back(address, device);
}

void I2cBus::start(Cycle begin, Cycle end) {
    // A repeated START comes without stop(), so the previous record ends here; after a STOP this
    // does nothing.
    close(begin);
    t_ = Transaction{};
    t_.start = begin;
    if (on_condition) on_condition(true, begin, end);
}

bool I2cBus::address(std::uint8_t address_byte, Cycle start, Cycle end) {
    if (current_) current_->stop(start);  // a repeated START ends the previous transfer
    current_ = nullptr;
    // 0xA1 splits into address 0x50 and a read.
    const auto address = static_cast<std::uint8_t>(address_byte >> 1);
    const bool read = (address_byte & 1u) != 0;
    for (const auto &[a, device] : devices_)
        if (a == address) current_ = device;
    const bool ack = current_ && current_->address(read, end);
    // A device that refuses gets no bytes and no stop().
    if (!ack) current_ = nullptr;
    // Set even without an acknowledge, so a failed address is recorded too.
    open_ = true;
    t_.device = ack ? current_->name() : "none";
    t_.address = address;
    t_.read = read;
    t_.ack = ack;
    if (on_byte) on_byte(address_byte, ack, start, end);
    return ack;
}

bool I2cBus::write(std::uint8_t byte, Cycle start, Cycle end) {
    const bool ack = current_ && current_->write(byte, end);
    if (keeping()) {
        t_.bytes.push_back(byte);
        t_.acks.push_back(ack);
    }
    if (on_byte) on_byte(byte, ack, start, end);
    return ack;
}

std::uint8_t I2cBus::read(bool ack, Cycle start, Cycle end) {
    // Nothing drives SDA for an absent slave: the pull-up reads as 0xFF.
    const std::uint8_t byte = current_ ? current_->read(end) : 0xFF;
    if (keeping()) {
        t_.bytes.push_back(byte);
        t_.acks.push_back(ack);
    }
    if (on_byte) on_byte(byte, ack, start, end);
    return byte;
}

void I2cBus::stop(Cycle begin, Cycle end) {
    if (current_) current_->stop(end);
    current_ = nullptr;
    close(begin);
    if (on_condition) on_condition(false, begin, end);
}

std::optional<I2cBus::Transaction> I2cBus::unfinished() const {
    if (!open_ || !keeping()) return std::nullopt;
    Transaction t = t_;
    t.end = 0;
    return t;
}

void I2cBus::close(Cycle at) {
    if (!open_) return;
    open_ = false;
    t_.end = at;
    if (on_transaction) on_transaction(t_);
    // Moved only after the callback has read it; start() resets t_ before its next use.
    if (recording_) transactions_.push_back(std::move(t_));
}

}  // namespace corvale::sim
