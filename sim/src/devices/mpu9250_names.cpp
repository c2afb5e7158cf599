// The MPU-9250 register map's names, by address.
#include <array>

#include "devices/mpu9250.h"

namespace corvale::sim {
namespace {

// One row of the lookup table. The name is a string literal, so a pointer to it stays valid for
// the whole run.
struct Named {
    std::uint8_t address;
    const char *name;
};

constexpr Named kNames[] = {
    {0x00, "SELF_TEST_X_GYRO"},
    {0x01, "SELF_TEST_Y_GYRO"},
    {0x02, "SELF_TEST_Z_GYRO"},
    {0x0D, "SELF_TEST_X_ACCEL"},
    {0x0E, "SELF_TEST_Y_ACCEL"},
    {0x0F, "SELF_TEST_Z_ACCEL"},
    {0x13, "XG_OFFSET_H"},
    {0x14, "XG_OFFSET_L"},
    {0x15, "YG_OFFSET_H"},
    {0x16, "YG_OFFSET_L"},
    {0x17, "ZG_OFFSET_H"},
    {0x18, "ZG_OFFSET_L"},
    {0x19, "SMPLRT_DIV"},
    {0x1A, "CONFIG"},
    {0x1B, "GYRO_CONFIG"},
    {0x1C, "ACCEL_CONFIG"},
    {0x1D, "ACCEL_CONFIG2"},
    {0x1E, "LP_ACCEL_ODR"},
    {0x1F, "WOM_THR"},
    {0x23, "FIFO_EN"},
    {0x24, "I2C_MST_CTRL"},
    {0x25, "I2C_SLV0_ADDR"},
    {0x26, "I2C_SLV0_REG"},
    {0x27, "I2C_SLV0_CTRL"},
    {0x28, "I2C_SLV1_ADDR"},
    {0x29, "I2C_SLV1_REG"},
    {0x2A, "I2C_SLV1_CTRL"},
    {0x2B, "I2C_SLV2_ADDR"},
    {0x2C, "I2C_SLV2_REG"},
    {0x2D, "I2C_SLV2_CTRL"},
    {0x2E, "I2C_SLV3_ADDR"},
    {0x2F, "I2C_SLV3_REG"},
    {0x30, "I2C_SLV3_CTRL"},
    {0x31, "I2C_SLV4_ADDR"},
    {0x32, "I2C_SLV4_REG"},
    {0x33, "I2C_SLV4_DO"},
    {0x34, "I2C_SLV4_CTRL"},
    {0x35, "I2C_SLV4_DI"},
    {0x36, "I2C_MST_STATUS"},
    {0x37, "INT_PIN_CFG"},
    {0x38, "INT_ENABLE"},
    {0x3A, "INT_STATUS"},
    {0x3B, "ACCEL_XOUT_H"},
    {0x3C, "ACCEL_XOUT_L"},
    {0x3D, "ACCEL_YOUT_H"},
    {0x3E, "ACCEL_YOUT_L"},
    {0x3F, "ACCEL_ZOUT_H"},
    {0x40, "ACCEL_ZOUT_L"},
    {0x41, "TEMP_OUT_H"},
    {0x42, "TEMP_OUT_L"},
    {0x43, "GYRO_XOUT_H"},
    {0x44, "GYRO_XOUT_L"},
    {0x45, "GYRO_YOUT_H"},
    {0x46, "GYRO_YOUT_L"},
    {0x47, "GYRO_ZOUT_H"},
    {0x48, "GYRO_ZOUT_L"},
    {0x63, "I2C_SLV0_DO"},
    {0x64, "I2C_SLV1_DO"},
    {0x65, "I2C_SLV2_DO"},
    {0x66, "I2C_SLV3_DO"},
    {0x67, "I2C_MST_DELAY_CTRL"},
    {0x68, "SIGNAL_PATH_RESET"},
    {0x69, "MOT_DETECT_CTRL"},
    {0x6A, "USER_CTRL"},
    {0x6B, "PWR_MGMT_1"},
    {0x6C, "PWR_MGMT_2"},
    {0x72, "FIFO_COUNTH"},
    {0x73, "FIFO_COUNTL"},
    {0x74, "FIFO_R_W"},
    {0x75, "WHO_AM_I"},
    {0x77, "XA_OFFSET_H"},
    {0x78, "XA_OFFSET_L"},
    {0x7A, "YA_OFFSET_H"},
    {0x7B, "YA_OFFSET_L"},
    {0x7D, "ZA_OFFSET_H"},
    {0x7E, "ZA_OFFSET_L"},
};

// EXT_SENS_DATA_00 .. _23 fill 0x49-0x60.
constexpr std::uint8_t kExtSensFirst = 0x49, kExtSensLast = 0x60;
// The size follows from the range: 0x60 - 0x49 + 1 = 24. A surplus name would not compile, but a
// missing one would leave a null entry at the end.
constexpr std::array<const char *, kExtSensLast - kExtSensFirst + 1> kExtSens = {
    "EXT_SENS_DATA_00", "EXT_SENS_DATA_01", "EXT_SENS_DATA_02", "EXT_SENS_DATA_03",
    "EXT_SENS_DATA_04", "EXT_SENS_DATA_05", "EXT_SENS_DATA_06", "EXT_SENS_DATA_07",
    "EXT_SENS_DATA_08", "EXT_SENS_DATA_09", "EXT_SENS_DATA_10", "EXT_SENS_DATA_11",
    "EXT_SENS_DATA_12", "EXT_SENS_DATA_13", "EXT_SENS_DATA_14", "EXT_SENS_DATA_15",
    "EXT_SENS_DATA_16", "EXT_SENS_DATA_17", "EXT_SENS_DATA_18", "EXT_SENS_DATA_19",
    "EXT_SENS_DATA_20", "EXT_SENS_DATA_21", "EXT_SENS_DATA_22", "EXT_SENS_DATA_23",
};

}  // namespace

// The address is compared as given, without masking bit 7: 0x3B finds ACCEL_XOUT_H, while the SPI
// read byte 0xBB finds nothing.
const char *Mpu9250::register_name(std::uint8_t address) {
    // This check keeps the index inside the array; 0x4C, for example, gives index 3,
    // EXT_SENS_DATA_03.
    if (address >= kExtSensFirst && address <= kExtSensLast)
        return kExtSens[address - kExtSensFirst];
    // A linear scan, so the rows need no particular order. If an address were listed twice, the
    // first row would win.
    for (const Named &n : kNames)
        if (n.address == address) return n.name;
    // Callers have to test for null before they print the result.
    return nullptr;
}

}  // namespace corvale::sim
