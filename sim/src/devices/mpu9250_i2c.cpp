/*
 * Carries I2C transfers over to the sensor's select, exchange and deselect calls. The register
 * pointer is kept here as well as in the sensor, because each read transfer opens a new burst and
 * has to send the address again. Both copies step together and wrap from 0x7F to 0.
 */
#include "devices/mpu9250_i2c.h"

namespace corvale::sim {

namespace {
constexpr std::uint8_t kSpiRead = 0x80;
}

bool Mpu9250I2c::address(bool read, Cycle at) {
    end_burst(at);
    if (sensor_.i2c_disabled()) return false;
    if (read) {
        sensor_.select(at);
        // A pointer of 0x3B goes out as 0xBB, so the first read() returns ACCEL_XOUT_H.
        sensor_.exchange(static_cast<std::uint8_t>(kSpiRead | pointer_), at, at);
        phase_ = Phase::Reading;
    } else {
        phase_ = Phase::Pointer;
    }
    return true;
}

bool Mpu9250I2c::write(std::uint8_t byte, Cycle at) {
    if (phase_ == Phase::Pointer) {
        pointer_ = byte & 0x7F;
        sensor_.select(at);
        sensor_.exchange(pointer_, at, at);
        phase_ = Phase::Writing;
    } else if (phase_ == Phase::Writing) {
        sensor_.exchange(byte, at, at);
        pointer_ = (pointer_ + 1) & 0x7F;
    }
    return true;
}

std::uint8_t Mpu9250I2c::read(Cycle at) {
    if (phase_ != Phase::Reading) return 0xFF;
    pointer_ = (pointer_ + 1) & 0x7F;
    return sensor_.exchange(0xFF, at, at);
}

void Mpu9250I2c::stop(Cycle at) {
    end_burst(at);
}

void Mpu9250I2c::end_burst(Cycle at) {
    if (phase_ == Phase::Writing || phase_ == Phase::Reading) sensor_.deselect(at);
    phase_ = Phase::Idle;
}

}  // namespace corvale::sim
