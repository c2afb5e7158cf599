// ADC1's registers as the firmware sees them: reset values, what a write keeps (reserved bits,
// read-only and write-0-to-clear ones), and the clock gate.
#include <gtest/gtest.h>

#include "adc_board.h"

namespace corvale::sim::test {
namespace {

struct RegisterCase {
    const char *name;
    std::uint32_t address;
    std::uint32_t reset;    // RM0383 11.12
    std::uint32_t written;  // what reads back after writing all ones
};

// All ones: SWSTART and JSWSTART start nothing with ADON clear (and read back 0); JAUTO, the
// watchdog and the trigger bits are kept (and reported).
constexpr RegisterCase kRegisters[] = {
    {"SR", kAdc + 0x00, 0, 0},  // rc_w0: a 1 sets nothing
    {"CR1", kAdc + 0x04, 0, 0x07C0'FFFF},
    {"SMPR1", kAdc + 0x0C, 0, 0x07FF'FFFF},
    {"SMPR2", kAdc + 0x10, 0, 0x3FFF'FFFF},
    {"JOFR1", kAdc + 0x14, 0, 0xFFF},
    {"JOFR4", kAdc + 0x20, 0, 0xFFF},
    {"HTR", kAdc + 0x24, 0xFFF, 0xFFF},
    {"LTR", kAdc + 0x28, 0, 0xFFF},
    {"SQR1", kAdc + 0x2C, 0, 0x00FF'FFFF},
    {"SQR2", kAdc + 0x30, 0, 0x3FFF'FFFF},
    {"SQR3", kAdc + 0x34, 0, 0x3FFF'FFFF},
    {"JSQR", kAdc + 0x38, 0, 0x003F'FFFF},
    {"JDR1", kAdc + 0x3C, 0, 0},  // read-only
    {"JDR4", kAdc + 0x48, 0, 0},
    {"DR", kAdc + 0x4C, 0, 0},    // read-only
    {"CSR", kAdc + 0x300, 0, 0},  // read-only
    {"CCR", kAdc + 0x304, 0, 0x00C3'0000},
};

class AdcRegisters : public AdcBoard {
  protected:
    AdcRegisters() : AdcBoard(lenient()) {}
    static BoardOptions lenient() {
        BoardOptions o;
        o.strict = false;  // the not-modelled modes selected below are reported, not stopped at
        return o;
    }
};

TEST_F(AdcRegisters, ResetValuesAndWhatAWriteKeeps) {
    store(kApb2enr, kAdc1en);
    for (const RegisterCase &r : kRegisters) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(load(r.address), r.reset);
        store(r.address, 0xFFFF'FFFF);
        EXPECT_EQ(load(r.address), r.written);
    }
    EXPECT_TRUE(diagnosed(Diagnostic::Kind::GuestError, "DR write to a read-only register"));
    EXPECT_TRUE(diagnosed(Diagnostic::Kind::GuestError, "CSR write to a read-only register"));
    EXPECT_TRUE(diagnosed(Diagnostic::Kind::NotModelled, "analog watchdog"));
    // CR2 last: all ones turn the ADC on and start it, which the other rows must not see.
    store(kCr2, 0xFFFF'FFFF);
    EXPECT_EQ(load(kCr2), 0x3F3F'0F03u) << "SWSTART and JSWSTART read back 0";
    for (const char *words : {"external triggers", "injected channels (JSWSTART)"})
        EXPECT_TRUE(diagnosed(Diagnostic::Kind::NotModelled, words)) << words;
    board.reset();
    store(kApb2enr, kAdc1en);
    for (const RegisterCase &r : kRegisters) EXPECT_EQ(load(r.address), r.reset) << r.name;
    EXPECT_EQ(load(kCr2), 0u);
}

TEST_F(AdcRegisters, StatusFlagsClearByWritingZeroAndShowInCsr) {
    power_on();
    store(kCr2, kAdon | kCont | kEocs);
    store(kCr2, kAdon | kCont | kEocs | kSwstart);
    board.call("delay", {2000});  // EOC, then OVR: DR is not read
    EXPECT_EQ(load(kSr), kEoc | kStrt | kOvr);
    EXPECT_EQ(load(kCsr), kEoc | kStrt | kOvr) << "ADC1's flags in the common register";
    store(kSr, ~kOvr);
    EXPECT_EQ(load(kSr), kEoc | kStrt) << "only the flag written 0 clears";
    store(kSr, 0);
    EXPECT_EQ(load(kSr), 0u);
}

TEST_F(AdcRegisters, WithItsClockOffTheAdcIgnoresTheFirmware) {
    store(kSmpr2, 7);
    store(kCr2, kAdon | kSwstart);
    EXPECT_TRUE(diagnosed(Diagnostic::Kind::GuestError,
                          "while its clock is off (RCC APB2ENR "
                          "ADC1EN)"));
    store(kApb2enr, kAdc1en);
    EXPECT_EQ(load(kSmpr2), 0u);
    EXPECT_EQ(load(kCr2), 0u);
    EXPECT_EQ(load(kSr), 0u) << "no conversion started";
}

}  // namespace
}  // namespace corvale::sim::test
