// MPU9250 accelerometer on the shared SPI bus (slave MPU9250_CS): range set-up, one six-byte
// sample per update, axes in g. Readings have the opposite sign of the sensor's own counts.
#pragma once

#include <stdint.h>

#include "spi.h"

// Bus addresses of the part (I2C; unused on SPI).
constexpr uint8_t MPU9250_ADDRESS_AD0_LOW = 0x68;
constexpr uint8_t MPU9250_ADDRESS_AD0_HIGH = 0x69;
constexpr uint8_t AK8963_ADDRESS = 0x0C;  // the magnetometer behind the I2C master

// Register map.
constexpr uint8_t MPU9250_ADDR_ACCELCONFIG = 0x1C;   // ACCEL_CONFIG
constexpr uint8_t MPU9250_ADDR_INT_PIN_CFG = 0x37;   // INT_PIN_CFG
constexpr uint8_t MPU9250_ADDR_ACCEL_XOUT_H = 0x3B;  // first of X, Y, Z (high byte first)
constexpr uint8_t MPU9250_ADDR_GYRO_XOUT_H = 0x43;
constexpr uint8_t USER_CTRL = 0x6A;
constexpr uint8_t MPU9250_ADDR_PWR_MGMT_1 = 0x6B;
constexpr uint8_t MPU9250_ADDR_WHOAMI = 0x75;
constexpr uint8_t AK8963_RA_HXL = 0x03;
constexpr uint8_t AK8963_RA_CNTL1 = 0x0A;
constexpr uint8_t AK8963_RA_ASAX = 0x10;

// Accelerometer ranges: the whole ACCEL_CONFIG byte, ACCEL_FS_SEL in bits 4:3.
constexpr uint8_t ACC_FULL_SCALE_2_G = 0x00;
constexpr uint8_t ACC_FULL_SCALE_4_G = 0x08;
constexpr uint8_t ACC_FULL_SCALE_8_G = 0x10;
constexpr uint8_t ACC_FULL_SCALE_16_G = 0x18;

// Gyroscope ranges (GYRO_CONFIG FS_SEL in bits 4:3).
constexpr uint8_t GYRO_FULL_SCALE_250_DPS = 0x00;
constexpr uint8_t GYRO_FULL_SCALE_500_DPS = 0x08;
constexpr uint8_t GYRO_FULL_SCALE_1000_DPS = 0x10;
constexpr uint8_t GYRO_FULL_SCALE_2000_DPS = 0x18;

// Magnetometer modes (AK8963 CNTL1 MODE).
constexpr uint8_t MAG_MODE_POWERDOWN = 0x0;
constexpr uint8_t MAG_MODE_SINGLE = 0x1;
constexpr uint8_t MAG_MODE_CONTINUOUS_8HZ = 0x2;
constexpr uint8_t MAG_MODE_EXTERNAL = 0x4;
constexpr uint8_t MAG_MODE_CONTINUOUS_100HZ = 0x6;
constexpr uint8_t MAG_MODE_SELFTEST = 0x8;
constexpr uint8_t MAG_MODE_FUSEROM = 0xF;

constexpr float Pi = 3.14159f;

extern "C" {

// Selects the range (one of the ACC_FULL_SCALE_ values; anything else is ignored, nothing sent)
// and switches the sensor's serial interface to SPI only.
void MPU9250_beginAccel(uint8_t mode);
// Reads one sample of the three axes; always returns 0.
uint8_t MPU9250_accelUpdate(void);
// Axes of the last sample, in g.
float MPU9250_accelX(void);
float MPU9250_accelY(void);
float MPU9250_accelZ(void);

}  // extern "C"
