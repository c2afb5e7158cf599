// Conversions on ADC1 as the firmware sees them: the code of a scripted voltage, resolutions and
// alignment, the conversion time from the ADC clock, scan and continuous mode in SQR order, the
// internal channels and the pin-mode check.
#include <gtest/gtest.h>

#include <vector>

#include "adc_board.h"

namespace corvale::sim::test {
namespace {

using AdcConversion = AdcBoard;

TEST_F(AdcConversion, ScriptedVoltageConvertsWithinOneLsbOfTheIdealCode) {
    power_on();
    for (const double volts : {0.0, 0.0004, 0.0012, 1.0, 1.65, 2.5, 3.2996, 3.3, 3.45, 3.6}) {
        SCOPED_TRACE(volts);
        board.set_analog("PA1", volts);
        const double code = convert(1);
        EXPECT_LE(std::abs(code - ideal_code(volts)), 1.0) << code;
        EXPECT_LE(code, 4095.0) << "beyond VREF+ is full scale";
    }
    board.set_analog("PA1", 3.6);
    EXPECT_EQ(convert(1), 4095u);
    board.set_analog("PA1", 0.0);
    EXPECT_EQ(convert(1), 0u);
    EXPECT_TRUE(board.diagnostics().empty()) << board.diagnostics().front().message;
}

TEST_F(AdcConversion, ResolutionAndAlignmentShapeDr) {
    struct Case {
        unsigned res, bits;
        bool left;
        unsigned shift;  // where the code's lowest bit lands in DR
    };
    power_on();
    board.set_analog("PA2", 2.0);
    for (const Case &c :
         {Case{0, 12, false, 0}, Case{1, 10, false, 0}, Case{2, 8, false, 0}, Case{3, 6, false, 0},
          Case{0, 12, true, 4}, Case{1, 10, true, 6}, Case{2, 8, true, 8}, Case{3, 6, true, 2}}) {
        SCOPED_TRACE(testing::Message() << c.bits << " bits, left " << c.left);
        store(kCr1, c.res << kResShift);
        const std::uint32_t dr = convert(2, kAdon | (c.left ? kAlign : 0));
        EXPECT_EQ(dr & ((1u << c.shift) - 1), 0u);
        EXPECT_LE(std::abs(double(dr >> c.shift) - ideal_code(2.0, c.bits)), 1.0) << dr;
        EXPECT_LT(dr, c.left && c.bits == 6 ? 0x100u : 0x10000u);
    }
}

// The interrupt's cycle, with the core asleep in WFI from the SWSTART store on: sample time +
// conversion clocks at the ADC clock after the store, whatever the prescalers, on either engine
// (the parameter: the board's own engine for hot code).
class AdcTiming : public AdcBoard, public ::testing::WithParamInterface<bool> {
  protected:
    AdcTiming() : AdcBoard(engine(GetParam())) {}
    static BoardOptions engine(bool hot) {
        BoardOptions o;
        o.run_hot_code = hot;
        return o;
    }
};

TEST_P(AdcTiming, ConversionTimeIsSampleTimePlusResolutionAtTheAdcClock) {
    struct Case {
        unsigned smp, sample_clocks, adcpre, res, ppre2, apb2_divider;
    };
    const Case cases[] = {
        {0, 3, 0, 0, 0, 1},    // 3 + 12 clocks at PCLK2 / 2
        {1, 15, 0, 0, 0, 1},   // 15 + 12
        {4, 84, 1, 0, 0, 1},   // 84 + 12 at PCLK2 / 4
        {7, 480, 3, 0, 0, 1},  // 480 + 12 at PCLK2 / 8
        {2, 28, 2, 1, 0, 1},   // 28 + 10 at PCLK2 / 6
        {3, 56, 0, 3, 0, 1},   // 56 + 6
        {5, 112, 0, 2, 4, 2},  // 112 + 8, PCLK2 = HCLK / 2
        {6, 144, 1, 0, 5, 4},  // 144 + 12 at PCLK2 / 4, PCLK2 = HCLK / 4
    };
    power_on();
    store(kIser0, 1u << kAdcIrq);
    board.set_analog("PA3", 1.0);
    std::vector<std::int64_t> offsets;
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "SMP " << c.smp << " ADCPRE " << c.adcpre << " RES "
                                        << c.res << " PPRE2 " << c.ppre2);
        store(kRccCfgr, c.ppre2 << 13);
        store(kCcr, c.adcpre << kAdcpreShift);
        store(kCr1, kEocie | (c.res << kResShift));
        store(kSmpr2, c.smp << 9);  // SMP3
        store(kSqr3, 3);
        const CallResult r = board.call("convert_asleep", {kAdon | kSwstart});
        ASSERT_EQ(r.stop.kind, StopReason::Kind::Reached) << r.stop.message;
        const unsigned bits = 12 - 2 * c.res;
        const Cycle adc_clock = Cycle{c.apb2_divider} * 2 * (c.adcpre + 1);
        offsets.push_back(std::int64_t(r.r0) - std::int64_t((c.sample_clocks + bits) * adc_clock));
        EXPECT_EQ(word("irq_count"), offsets.size()) << "one interrupt per conversion";
        EXPECT_LE(std::abs(double(word("irq_dr")) - ideal_code(1.0, bits)), 1.0);
    }
    // EOC comes (sample time + resolution) ADC clocks after the SWSTART store begins, to the
    // cycle: the CYCCNT read before it starts 2 cycles earlier (LDR), and the handler reads
    // CYCCNT 12 cycles of exception entry plus one 2-cycle literal load after the wake-up.
    constexpr std::int64_t kAround = 2 + 12 + 2;
    for (const std::int64_t offset : offsets) EXPECT_EQ(offset, kAround);
}

INSTANTIATE_TEST_SUITE_P(Engines, AdcTiming, ::testing::Bool(),
                         [](const auto &info) { return info.param ? "Hot" : "Unicorn"; });

TEST_F(AdcConversion, ScanConvertsTheSequenceInSqrOrderAndContinuousRepeatsIt) {
    power_on();
    const double volts[] = {0.5, 1.0, 1.5, 2.0};
    for (unsigned pin = 0; pin < 4; ++pin) board.set_analog("PA" + std::to_string(pin), volts[pin]);
    const unsigned order[] = {3, 0, 2, 1};  // SQ1..SQ4
    store(kSqr3, order[0] | order[1] << 5 | order[2] << 10 | order[3] << 15);
    store(kSqr1, 3u << 20);  // L = 3: four conversions
    store(kCr1, kScan);
    store(kSmpr2, 0x3FFF'FFFF);  // 480 cycles: slow enough for the polling loop
    const std::uint32_t buffer = 0x2000'1000;
    store(kCr2, kAdon | kCont | kEocs | kSwstart);
    ASSERT_EQ(board.call("read_results", {buffer, 8}).stop.kind, StopReason::Kind::Reached);
    for (unsigned i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        const double code = board.read_u32(buffer + 4 * i);
        EXPECT_LE(std::abs(code - ideal_code(volts[order[i % 4]])), 1.0) << code;
    }
    EXPECT_EQ(load(kSr) & kOvr, 0u) << "each result read in time";

    // Single scan, EOC at the end of the sequence only: the last channel's result, then quiet.
    store(kCr2, 0);
    store(kSr, 0);
    store(kCr2, kAdon | kSwstart);
    ASSERT_EQ(board.call("read_results", {buffer, 1}).stop.kind, StopReason::Kind::Reached);
    EXPECT_LE(std::abs(double(board.read_u32(buffer)) - ideal_code(volts[order[3]])), 1.0);
    board.call("delay", {20'000});
    EXPECT_EQ(load(kSr), kStrt) << "no conversion after the sequence";
}

TEST_F(AdcConversion, InternalChannelsGiveTheSensorVrefintAndVbatQuarter) {
    struct Case {
        const char *name;
        unsigned channel;
        std::uint32_t ccr;
        double celsius, volts;
    };
    const Case cases[] = {
        {"VREFINT", 17, kTsvrefe, 25, 1.21},
        {"sensor at 25 degC", 18, kTsvrefe, 25, 0.76},
        {"sensor at 85 degC", 18, kTsvrefe, 85, 0.76 + 60 * 0.0025},
        {"sensor at -40 degC", 18, kTsvrefe, -40, 0.76 - 65 * 0.0025},
        {"VBAT / 4 wins", 18, kTsvrefe | kVbate, 25, 3.3 / 4},
    };
    power_on();
    store(kSmpr1, 0x07FF'FFFF);  // 480 cycles: the sensor needs 10 us
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        store(kCcr, c.ccr);
        board.set_temperature(c.celsius);
        EXPECT_LE(std::abs(double(convert(c.channel)) - ideal_code(c.volts)), 1.0);
    }
    EXPECT_TRUE(board.diagnostics().empty()) << board.diagnostics().front().message;
    store(kSmpr1, 0);  // 3 cycles at 8 MHz: 0.375 us
    store(kCcr, kTsvrefe);
    convert(18);
    EXPECT_TRUE(diagnosed(Diagnostic::Kind::GuestError,
                          "channel 18 sampled for 0.38 us, below the 10 us its internal source "
                          "needs"));
    store(kCcr, 0);
    EXPECT_EQ(convert(17), 0u);
    EXPECT_TRUE(diagnosed(Diagnostic::Kind::GuestError,
                          "conversion of channel 17 with TSVREFE clear: the input is not "
                          "connected"));
}

TEST_F(AdcConversion, APinNotInAnalogModeConvertsAndIsReported) {
    power_on();
    store(kGpioaModer, 0xFFFF & ~(3u << 8));  // PA4 input
    board.set_analog("PA4", 1.0);
    EXPECT_LE(std::abs(double(convert(4)) - ideal_code(1.0)), 1.0);
    EXPECT_TRUE(diagnosed(Diagnostic::Kind::GuestError,
                          "ADC1 conversion of channel 4 while PA4 is not in analog mode (MODER 0)"))
        << (board.diagnostics().empty() ? "" : board.diagnostics().front().message);
    EXPECT_EQ(board.diagnostics().size(), 1u);
}

TEST(AdcInputs, BadPinsAndVoltagesAreRefusedInWords) {
    Board board;
    struct Case {
        const char *pin;
        double volts;
        const char *words;
    };
    for (const Case &c : {Case{"PA8", 1.0, "PA8 is not a pin with an ADC channel"},
                          Case{"PB2", 1.0, "not a pin with an ADC channel"},
                          Case{"pa0", 1.0, "not a pin with an ADC channel"},
                          Case{"PA0", std::nan(""), "PA0: the voltage is not a number"},
                          Case{"PC5", -0.1, "PC5: -0.1 V is outside 0 to 3.6 V"},
                          Case{"PB1", 3.7, "outside 0 to 3.6 V"}}) {
        SCOPED_TRACE(c.pin);
        try {
            board.set_analog(c.pin, c.volts);
            ADD_FAILURE() << "accepted";
        } catch (const std::invalid_argument &e) {
            EXPECT_NE(std::string(e.what()).find(c.words), std::string::npos) << e.what();
        }
    }
    EXPECT_NO_THROW(board.set_analog("PC5", 3.6));
    EXPECT_NO_THROW(board.set_analog("PB0", 0.0));
}

}  // namespace
}  // namespace corvale::sim::test
