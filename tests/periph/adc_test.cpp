/*
 * Runs the ADC model without a board, on fake clocks and fixed input voltages, and checks the
 * exact cycle at which a single conversion ends. The timing test writes the registers first,
 * starts with SWSTART, then moves time on with sync() and compares the flags, the data and the
 * interrupt edges with the cycle worked out by hand. A second test takes the sixteen pin names
 * through the name lookup and its inverse, so a slip in either table shows up.
 */
#include "periph/adc.h"

#include <gtest/gtest.h>

#include "fixtures.h"

namespace corvale::sim::test {
namespace {

constexpr std::uint32_t kEoc = 1u << 1, kStrt = 1u << 4;
constexpr std::uint32_t kEocie = 1u << 5, kAdon = 1u << 0, kSwstart = 1u << 30;

// The model alone, read at chosen cycles: EOC sets on the conversion's last cycle, counted from
// the SWSTART write, and the line rises there, as next_interrupt() announced.
TEST(AdcModel, EocSetsOnTheCycleTheConversionTimeGives) {
    FakeClocks clocks;
    clocks.apb2 = 2;
    AnalogInputs inputs;
    inputs.volts[5] = 3.3;
    DiagnosticLog log;
    Adc adc(log.sink(), clocks, inputs, nullptr);
    std::vector<std::pair<bool, Cycle>> line;
    Cycle now = 0;
    // The callback receives only the level, so it takes the cycle from now by reference; now must
    // be set before the sync() or read that may move the line.
    adc.on_interrupt = [&](bool high) { line.emplace_back(high, now); };
    adc.write(Adc::CCR, 4, 1u << 16, at(0));    // PCLK2 / 4: 8 HCLK cycles per ADC clock
    adc.write(Adc::SMPR2, 4, 2u << 15, at(0));  // SMP5: 28 cycles
    adc.write(Adc::SQR3, 4, 5, at(0));
    adc.write(Adc::CR1, 4, kEocie, at(0));
    adc.write(Adc::CR2, 4, kAdon, at(0));
    // 28 sampling cycles plus 12 for a 12-bit result make 40 ADC clocks; at 8 HCLK cycles each
    // that is 320, so a start at 100 ends at 420.
    constexpr Cycle kStart = 100, kEnd = kStart + (28 + 12) * 8;
    adc.write(Adc::CR2, 4, kAdon | kSwstart, at(kStart));
    EXPECT_EQ(adc.read(Adc::CR2, 4, at(kStart)), kAdon) << "SWSTART clears as it starts";
    EXPECT_EQ(adc.next_event(), kEnd);
    EXPECT_EQ(adc.next_interrupt(), kEnd);
    now = kEnd - 1;
    adc.sync(now);
    EXPECT_EQ(adc.read(Adc::SR, 4, at(now)), kStrt);
    now = kEnd;
    adc.sync(now);
    EXPECT_EQ(adc.read(Adc::SR, 4, at(now)), kStrt | kEoc);
    EXPECT_EQ(adc.next_event(), kNever) << "a single conversion";
    EXPECT_EQ(adc.read(Adc::DR, 2, at(now)), 4095u);
    EXPECT_EQ(adc.read(Adc::SR, 4, at(now)), kStrt) << "the DR read cleared EOC";
    ASSERT_EQ(line.size(), 2u);
    // Both edges carry kEnd: the rise comes from sync(), the fall from the DR read made in the
    // same cycle.
    EXPECT_EQ(line[0], std::make_pair(true, kEnd));
    EXPECT_EQ(line[1], std::make_pair(false, kEnd));
    EXPECT_TRUE(log.entries.empty());
}

TEST(AdcModel, PinNamesMapToChannelsBothWays) {
    const char *names[] = {"PA0", "PA1", "PA2", "PA3", "PA4", "PA5", "PA6", "PA7",
                           "PB0", "PB1", "PC0", "PC1", "PC2", "PC3", "PC4", "PC5"};
    for (unsigned ch = 0; ch < 16; ++ch) {
        SCOPED_TRACE(names[ch]);
        EXPECT_EQ(adc_channel(names[ch]), ch);
        const AnalogPin p = adc_pin(ch);
        EXPECT_EQ(names[ch][1] - 'A', static_cast<int>(p.port));
        // Skipping two characters leaves the pin number as text: "PC5" gives "5".
        EXPECT_EQ(std::to_string(p.pin), names[ch] + 2);
    }
    // PA8, PB2 and PC6 lie just past the analog pins of their ports; "PA00" and "PA0 " show that
    // the whole string has to match, not just its start.
    for (const char *other : {"PA8", "PB2", "PC6", "PD0", "PA", "", "PA00", "PA0 "})
        EXPECT_FALSE(adc_channel(other)) << other;
}

}  // namespace
}  // namespace corvale::sim::test
