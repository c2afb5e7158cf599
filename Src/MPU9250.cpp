// MPU9250 accelerometer over SPI. Register write: address (bit 7 clear), value. Register read:
// address | READ_FLAG, then one dummy byte per register; the sensor answers from that address
// upward. The sensor is never identified or reset: it is assumed present.
#include "MPU9250.h"

#include "spi.h"

namespace {

constexpr uint8_t READ_FLAG = 0x80;
constexpr uint8_t I2C_IF_DIS = 0x10;  // USER_CTRL bit 4: serial interface in SPI-only mode
constexpr uint32_t kSampleBytes = 6;  // XOUT_H, XOUT_L, YOUT_H, YOUT_L, ZOUT_H, ZOUT_L
constexpr float kCountsPerRange = 32768.0f;

}  // namespace

extern "C" {
uint8_t data[2];                 // transmit scratch: register address, value
float accelRange;                // full scale in g; 0 until a range is accepted
uint8_t accelBuf[kSampleBytes];  // the last raw sample, in register order
}

namespace {

void write_register(uint8_t address, uint8_t value) {
    data[0] = address;
    data[1] = value;
    Slave_Select(MPU9250_CS);
    SPI_Write(data, 2);
    Slave_Deselect(MPU9250_CS);
}

}  // namespace

extern "C" {

void MPU9250_beginAccel(uint8_t mode) {
    switch (mode) {
        case ACC_FULL_SCALE_2_G:
            accelRange = 2.0f;
            break;
        case ACC_FULL_SCALE_4_G:
            accelRange = 4.0f;
            break;
        case ACC_FULL_SCALE_8_G:
            accelRange = 8.0f;
            break;
        case ACC_FULL_SCALE_16_G:
            accelRange = 16.0f;
            break;
        default:
            return;
    }
    // A whole-register write: FIFO, I2C master and the reset bits all end up 0.
    write_register(USER_CTRL, I2C_IF_DIS);
    write_register(MPU9250_ADDR_ACCELCONFIG, mode);
}

uint8_t MPU9250_accelUpdate(void) {
    data[0] = MPU9250_ADDR_ACCEL_XOUT_H | READ_FLAG;
    Slave_Select(MPU9250_CS);
    SPI_Write(data, 1);  // leaves the receive side empty: the first byte read is XOUT_H
    SPI_Receive(accelBuf, kSampleBytes);
    Slave_Deselect(MPU9250_CS);
    return 0;
}

float MPU9250_accelGet(uint8_t highIndex, uint8_t lowIndex) {
    const auto count = static_cast<int16_t>((accelBuf[highIndex] << 8) | accelBuf[lowIndex]);
    // Negated in int, so -32768 becomes +32768 without overflow; every step below is exact
    // for the four ranges.
    const auto negated = static_cast<float>(-static_cast<int>(count));
    return negated * accelRange / kCountsPerRange;
}

float MPU9250_accelX(void) {
    return MPU9250_accelGet(0, 1);
}
float MPU9250_accelY(void) {
    return MPU9250_accelGet(2, 3);
}
float MPU9250_accelZ(void) {
    return MPU9250_accelGet(4, 5);
}

}  // extern "C"
