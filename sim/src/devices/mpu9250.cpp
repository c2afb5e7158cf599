#include "devices/mpu9250.h"

#include <cmath>
#include <numbers>

namespace corvale::sim {
namespace {

using namespace mpu9250_reg;

enum class Access { Reserved, ReadWrite, ReadOnly };

// The register map's documented addresses and their access.
constexpr Access access_of(std::uint8_t a) {
    const auto in = [a](unsigned lo, unsigned hi) { return a >= lo && a <= hi; };
    if (in(0x36, 0x36) || in(0x3A, 0x60) || in(0x72, 0x73) || a == kWhoAmI || a == 0x35) {
        return Access::ReadOnly;  // status, sensor and external sensor data, FIFO count, WHO_AM_I
    }
    if (in(0x00, 0x02) || in(0x0D, 0x0F) || in(0x13, 0x1F) || in(0x23, 0x34) || in(0x37, 0x38) ||
        in(0x63, 0x6C) || a == 0x74 || in(0x77, 0x78) || in(0x7A, 0x7B) || in(0x7D, 0x7E)) {
        return Access::ReadWrite;
    }
    return Access::Reserved;
}

constexpr std::uint8_t kSignalPathReset = 0x68;
constexpr std::uint8_t kHReset = 0x80;          // PWR_MGMT_1: reset all registers, self-clearing
constexpr std::uint8_t kSleep = 0x40;           // PWR_MGMT_1
constexpr std::uint8_t kI2cIfDis = 0x10;        // USER_CTRL
constexpr std::uint8_t kSigCondRst = 0x01;      // USER_CTRL: also clears the sensor registers
constexpr std::uint8_t kUserCtrlResets = 0x07;  // FIFO_RST, I2C_MST_RST, SIG_COND_RST
constexpr std::uint8_t kPathResets = 0x07;      // SIGNAL_PATH_RESET: GYRO, ACCEL, TEMP_RST
constexpr std::uint8_t kDisableXa = 0x20;       // PWR_MGMT_2, then YA 0x10, ZA 0x08

double radians(double deg) {
    return deg * std::numbers::pi / 180.0;
}

}  // namespace

Mpu9250::Mpu9250(std::function<double(Cycle)> seconds_at)
    : seconds_at_(std::move(seconds_at)),
      source_(std::make_unique<ConstantSource>(Vec3{0.0, 0.0, 1.0})) {
    reset();
}

Mpu9250::~Mpu9250() = default;

void Mpu9250::reset() {
    regs_.fill(0);  // the register map: 0x00 everywhere but these two
    regs_[kPwrMgmt1] = 0x01;
    regs_[kWhoAmI] = 0x71;
    phase_ = Phase::Idle;
    pointer_ = 0;
    latched_this_read_ = false;
}

void Mpu9250::select(Cycle) {
    phase_ = Phase::Address;
    latched_this_read_ = false;
}

void Mpu9250::deselect(Cycle) {
    phase_ = Phase::Idle;
}

std::uint8_t Mpu9250::exchange(std::uint8_t mosi, Cycle start, Cycle) {
    switch (phase_) {
        case Phase::Idle:
            return 0xFF;  // not selected: SDO not driven
        case Phase::Address:
            // SDO during the address byte carries no data; the part shifts out zeros.
            pointer_ = mosi & 0x7F;
            phase_ = (mosi & 0x80) ? Phase::Read : Phase::Write;
            return 0x00;
        case Phase::Write:
            write_register(pointer_, mosi);
            pointer_ = (pointer_ + 1) & 0x7F;
            return 0x00;
        case Phase::Read: {
            // The outputs are sampled once per burst, at its first data byte, so all six bytes
            // of a sample belong together (the part's read shadowing).
            if (!latched_this_read_) {
                latch_outputs(start);
                latched_this_read_ = true;
            }
            const std::uint8_t value = register_value(pointer_);
            pointer_ = (pointer_ + 1) & 0x7F;
            return value;
        }
    }
    return 0xFF;
}

void Mpu9250::write_register(std::uint8_t address, std::uint8_t value) {
    if (access_of(address) != Access::ReadWrite) return;
    if (address == kPwrMgmt1 && (value & kHReset)) {
        reset();
        phase_ = Phase::Write;  // the bracket goes on; later bytes keep auto-incrementing
        return;
    }
    if (address == kUserCtrl) {
        if (value & kSigCondRst) {
            for (unsigned a = 0x3B; a <= 0x48; ++a) regs_[a] = 0;
        }
        value &= static_cast<std::uint8_t>(~kUserCtrlResets);
    }
    if (address == kSignalPathReset) value &= static_cast<std::uint8_t>(~kPathResets);
    regs_[address] = value;
}

std::int16_t Mpu9250::to_count(double g, double lsb_per_g) {
    const double v = g * lsb_per_g;
    if (std::isnan(v)) return 0;
    if (v >= 32767.0) return 32767;
    if (v <= -32768.0) return -32768;
    return static_cast<std::int16_t>(std::lround(v));
}

void Mpu9250::latch_outputs(Cycle at) {
    if (regs_[kPwrMgmt1] & kSleep) return;  // asleep: the outputs hold their last values
    std::array<std::uint8_t, 6> bytes{};
    if (raw_) {
        bytes = *raw_;
    } else {
        const Vec3 g = sample_at(at);
        const double axes[3] = {g.x, g.y, g.z};
        for (unsigned i = 0; i < 3; ++i) {
            const auto count = static_cast<std::uint16_t>(to_count(axes[i], lsb_per_g()));
            bytes[2 * i] = static_cast<std::uint8_t>(count >> 8);
            bytes[2 * i + 1] = static_cast<std::uint8_t>(count & 0xFF);
        }
    }
    for (unsigned i = 0; i < 3; ++i) {
        if (regs_[kPwrMgmt2] & (kDisableXa >> i)) continue;  // a disabled axis holds
        regs_[kAccelXoutH + 2 * i] = bytes[2 * i];
        regs_[kAccelXoutH + 2 * i + 1] = bytes[2 * i + 1];
    }
}

void Mpu9250::set_source(std::unique_ptr<SampleSource> source) {
    if (source) source_ = std::move(source);
}

void Mpu9250::set_constant(Vec3 g) {
    source_ = std::make_unique<ConstantSource>(g);
}

void Mpu9250::set_scenario(Scenario scenario) {
    source_ = std::make_unique<ScenarioSource>(std::move(scenario));
}

void Mpu9250::set_gentle_tilt(double period_s, double tilt_deg) {
    source_ = std::make_unique<GentleTiltSource>(period_s, tilt_deg);
}

void Mpu9250::set_raw_sample(const RawSample &bytes) {
    raw_ = bytes;
}
void Mpu9250::clear_raw_sample() {
    raw_.reset();
}

void Mpu9250::tilt(double dx_deg, double dy_deg) {
    tilt_x_deg_ += dx_deg;
    tilt_y_deg_ += dy_deg;
}

void Mpu9250::clear_tilt() {
    tilt_x_deg_ = tilt_y_deg_ = 0.0;
}

std::uint8_t Mpu9250::register_value(std::uint8_t address) const {
    return address < regs_.size() ? regs_[address] : 0;
}

double Mpu9250::range_g() const {
    return 2.0 * (1u << ((regs_[kAccelConfig] >> 3) & 0x3));
}
double Mpu9250::lsb_per_g() const {
    return 32768.0 / range_g();
}
bool Mpu9250::i2c_disabled() const {
    return regs_[kUserCtrl] & kI2cIfDis;
}
bool Mpu9250::sleeping() const {
    return regs_[kPwrMgmt1] & kSleep;
}

Vec3 Mpu9250::sample_at(Cycle at) const {
    const Vec3 v = source_->at(seconds_at_ ? seconds_at_(at) : 0.0);
    // Tilt toward +Y (a rotation about X), then toward +X (about Y): level (0, 0, 1) goes to
    // (sin dx, 0, cos dx) for dx alone and to (0, sin dy, cos dy) for dy alone.
    const double cy = std::cos(radians(tilt_y_deg_)), sy = std::sin(radians(tilt_y_deg_));
    const double y1 = v.y * cy + v.z * sy;
    const double z1 = -v.y * sy + v.z * cy;
    const double cx = std::cos(radians(tilt_x_deg_)), sx = std::sin(radians(tilt_x_deg_));
    return {v.x * cx + z1 * sx, y1, -v.x * sx + z1 * cx};
}

Vec3 Mpu9250::latched_g() const {
    const auto axis = [this](unsigned i) {
        const auto count = static_cast<std::int16_t>((regs_[kAccelXoutH + 2 * i] << 8) |
                                                     regs_[kAccelXoutH + 2 * i + 1]);
        return count / lsb_per_g();
    };
    return {axis(0), axis(1), axis(2)};
}

}  // namespace corvale::sim
