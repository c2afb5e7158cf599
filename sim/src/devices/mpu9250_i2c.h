// The MPU-9250's I2C slave interface (datasheet 7.3-7.4) in front of the sensor model: address
// 0x68 (AD0 low). A write transfer's first byte sets the register pointer, the bytes after it
// are written from there with auto-increment; a read transfer (after a repeated START, or a
// fresh one) reads from the pointer on with auto-increment, the accelerometer's output
// registers latched at its start as in an SPI burst. With USER_CTRL's I2C_IF_DIS set the part
// listens on SPI only and acknowledges nothing.
#pragma once

#include "devices/i2c_bus.h"
#include "devices/mpu9250.h"

namespace corvale::sim {

class Mpu9250I2c final : public I2cDevice {
  public:
    static constexpr std::uint8_t kAddress = 0x68;
    explicit Mpu9250I2c(Mpu9250 &sensor) : sensor_(sensor) {}

    const char *name() const override { return "MPU9250"; }
    bool address(bool read, Cycle at) override;
    bool write(std::uint8_t byte, Cycle at) override;
    std::uint8_t read(Cycle at) override;
    void stop(Cycle at) override;

  private:
    // The sensor's register protocol is its SPI one: a transfer here is a burst there.
    void end_burst(Cycle at);
    Mpu9250 &sensor_;
    std::uint8_t pointer_ = 0;
    enum class Phase { Idle, Pointer, Writing, Reading } phase_ = Phase::Idle;
};

}  // namespace corvale::sim
