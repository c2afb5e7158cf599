// The MPU-9250 as its SPI slave: register file with the register map's reset values, the
// register protocol (address byte, bit 7 = read, auto-increment in both directions) and the
// accelerometer output registers fed from a sample source in g at the selected full scale.
//
// Modelled: every documented register of the register map as storage; read-only registers
// ignore writes; reserved addresses read 0 and ignore writes; ACCEL_CONFIG's full scale;
// PWR_MGMT_1's H_RESET (all registers back to reset values) and SLEEP (outputs hold);
// PWR_MGMT_2's accelerometer axis disables (that axis holds); USER_CTRL's self-clearing reset
// bits; I2C_IF_DIS recorded (SPI works either way, as on the part).
// Not modelled: gyroscope, temperature and magnetometer data (they read 0: a board at rest at
// 21 degC), FIFO, interrupts, I2C master, DMP, sample-rate timing (the outputs are sampled at
// the moment of each read).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "corvale/sim/model.h"
#include "devices/sample_source.h"
#include "devices/vec3.h"

namespace corvale::sim {

namespace mpu9250_reg {
inline constexpr std::uint8_t kAccelConfig = 0x1C;
inline constexpr std::uint8_t kIntStatus = 0x3A;
inline constexpr std::uint8_t kAccelXoutH = 0x3B;
inline constexpr std::uint8_t kUserCtrl = 0x6A;
inline constexpr std::uint8_t kPwrMgmt1 = 0x6B;
inline constexpr std::uint8_t kPwrMgmt2 = 0x6C;
inline constexpr std::uint8_t kWhoAmI = 0x75;
}  // namespace mpu9250_reg

class Mpu9250 {
  public:
    using RawSample = std::array<std::uint8_t, 6>;  // ACCEL_XOUT_H .. ACCEL_ZOUT_L

    // `seconds_at` turns a cycle into virtual seconds (the board knows the clock history).
    explicit Mpu9250(std::function<double(Cycle)> seconds_at);
    ~Mpu9250();

    void reset();  // power-on: reset values, protocol idle; the sample source is kept

    // The SPI side, byte by byte, as SpiBus drives it. exchange() returns what the part shifts
    // out during this byte (decided by the bytes before it), then takes `mosi`.
    void select(Cycle at);
    void deselect(Cycle at);
    std::uint8_t exchange(std::uint8_t mosi, Cycle start, Cycle end);

    // Sample sources. The tilt from tilt() applies to every source but the raw bytes.
    void set_source(std::unique_ptr<SampleSource> source);
    void set_constant(Vec3 g);
    void set_scenario(Scenario scenario);
    void set_gentle_tilt(double period_s = 6.0, double tilt_deg = 20.0);
    void set_raw_sample(const RawSample &bytes);  // output registers take these bytes as they are
    void clear_raw_sample();

    // Tilting the virtual board (arrow keys): rotates the source's vector, dx_deg toward +X and
    // dy_deg toward +Y. Accumulates; clear_tilt() levels the board again.
    void tilt(double dx_deg, double dy_deg);
    void clear_tilt();
    double tilt_x_deg() const { return tilt_x_deg_; }
    double tilt_y_deg() const { return tilt_y_deg_; }

    // State for tests and views.
    std::uint8_t register_value(std::uint8_t address) const;  // no side effects
    std::uint8_t reg(std::uint8_t address) const { return register_value(address); }
    double range_g() const;          // 2, 4, 8 or 16 from ACCEL_CONFIG
    double lsb_per_g() const;        // 16384, 8192, 4096 or 2048
    bool i2c_disabled() const;       // USER_CTRL I2C_IF_DIS
    bool sleeping() const;           // PWR_MGMT_1 SLEEP
    Vec3 sample_at(Cycle at) const;  // the source (with tilt) at that cycle, in g
    Vec3 latched_g() const;          // the output registers as g at the current range
    static std::int16_t to_count(double g, double lsb_per_g);  // nearest, clamped
    // The register map's name of an address ("ACCEL_XOUT_H"); nullptr for a reserved one.
    static const char *register_name(std::uint8_t address);

  private:
    void write_register(std::uint8_t address, std::uint8_t value);
    void latch_outputs(Cycle at);

    std::function<double(Cycle)> seconds_at_;
    std::unique_ptr<SampleSource> source_;
    std::optional<RawSample> raw_;
    double tilt_x_deg_ = 0.0;
    double tilt_y_deg_ = 0.0;

    std::array<std::uint8_t, 128> regs_{};
    enum class Phase { Idle, Address, Write, Read };
    Phase phase_ = Phase::Idle;
    std::uint8_t pointer_ = 0;
    bool latched_this_read_ = false;
};

}  // namespace corvale::sim
