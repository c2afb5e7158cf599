// ADC1 on the virtual board, driven by the adc_probe image (tests/images/adc_probe.S): register
// addresses, and a fixture whose loads and stores are the firmware's own (through the bus, the
// clock gate and the access log).
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>

#include "corvale/sim/board.h"
#include "paths.h"

namespace corvale::sim::test {

// RM0383 11.12 (ADC1 and its common registers), 6.3 (RCC), 8.4 (GPIO), ARMv7-M C1.6 (DWT).
constexpr std::uint32_t kAdc = 0x4001'2000;
constexpr std::uint32_t kSr = kAdc + 0x00, kCr1 = kAdc + 0x04, kCr2 = kAdc + 0x08,
                        kSmpr1 = kAdc + 0x0C, kSmpr2 = kAdc + 0x10, kSqr1 = kAdc + 0x2C,
                        kSqr3 = kAdc + 0x34, kDr = kAdc + 0x4C, kCsr = kAdc + 0x300,
                        kCcr = kAdc + 0x304;
constexpr std::uint32_t kEoc = 1u << 1, kStrt = 1u << 4, kOvr = 1u << 5;  // SR
constexpr std::uint32_t kEocie = 1u << 5, kScan = 1u << 8, kOvrie = 1u << 26;
constexpr unsigned kResShift = 24;
constexpr std::uint32_t kAdon = 1u << 0, kCont = 1u << 1, kEocs = 1u << 10, kAlign = 1u << 11,
                        kSwstart = 1u << 30;                     // CR2
constexpr std::uint32_t kTsvrefe = 1u << 23, kVbate = 1u << 22;  // CCR
constexpr unsigned kAdcpreShift = 16;
constexpr std::uint32_t kRccCfgr = 0x4002'3808, kAhb1enr = 0x4002'3830, kApb2enr = 0x4002'3844;
constexpr std::uint32_t kAdc1en = 1u << 8, kGpioaen = 1u << 0;
constexpr std::uint32_t kGpioaModer = 0x4002'0000;
constexpr std::uint32_t kDemcr = 0xE000'EDFC, kDwtCtrl = 0xE000'1000, kIser0 = 0xE000'E100;
constexpr unsigned kAdcIrq = 18;

// The ideal code of `volts` at `bits` of resolution (VREF+ = 3.3 V), clamped.
inline double ideal_code(double volts, unsigned bits = 12) {
    const double full = std::ldexp(1.0, static_cast<int>(bits)) - 1;
    return std::clamp(volts / 3.3 * full, 0.0, full);
}

class AdcBoard : public ::testing::Test {
  protected:
    explicit AdcBoard(BoardOptions options = {}) : board(options) {
        board.load_elf(corvale::test::test_image("adc_probe"));
        const StopReason stop = board.run_until_symbol("idle", 10'000);
        EXPECT_EQ(stop.kind, StopReason::Kind::Reached) << stop.message;
    }
    void store(std::uint32_t address, std::uint32_t value) {
        const StopReason stop = board.call("store_word", {address, value}).stop;
        ASSERT_EQ(stop.kind, StopReason::Kind::Reached) << stop.message;
    }
    std::uint32_t load(std::uint32_t address) {
        const CallResult r = board.call("load_word", {address});
        EXPECT_EQ(r.stop.kind, StopReason::Kind::Reached) << r.stop.message;
        return r.r0;
    }
    std::uint32_t word(const char *symbol) const { return board.read_u32(board.symbol(symbol)); }
    // ADC1 and GPIOA clocked, PA0-PA7 in analog mode, the cycle counter running, ADON.
    void power_on() {
        store(kApb2enr, kAdc1en);
        store(kAhb1enr, kGpioaen);
        store(kGpioaModer, 0xFFFF);
        store(kDemcr, 1u << 24);  // TRCENA
        store(kDwtCtrl, 1u);      // CYCCNTENA
        store(kCr2, kAdon);
    }
    // One conversion of `channel`, polled: DR.
    std::uint32_t convert(unsigned channel, std::uint32_t cr2 = kAdon) {
        store(kSqr3, channel);
        const CallResult r = board.call("convert_polled", {cr2 | kSwstart});
        EXPECT_EQ(r.stop.kind, StopReason::Kind::Reached) << r.stop.message;
        return r.r0;
    }
    bool diagnosed(Diagnostic::Kind kind, const std::string &words) const {
        for (const Diagnostic &d : board.diagnostics())
            if (d.kind == kind && d.message.find(words) != std::string::npos) return true;
        return false;
    }

    Board board;
};

}  // namespace corvale::sim::test
