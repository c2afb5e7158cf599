// ADC1's interrupt (IRQ 18) through the NVIC: EOC waking a core asleep in WFI, overrun and its
// interrupt, and a WFI nothing can end.
#include <gtest/gtest.h>

#include "adc_board.h"

namespace corvale::sim::test {
namespace {

using AdcInterrupt = AdcBoard;

TEST_F(AdcInterrupt, EndOfConversionWakesWfiAndTheHandlerReadsDr) {
    power_on();
    store(kIser0, 1u << kAdcIrq);
    store(kCr1, kEocie);
    store(kSmpr2, 7u << 6);  // SMP2: 480 cycles
    store(kSqr3, 2);
    board.set_analog("PA2", 2.2);
    const Cycle before = board.cycles();
    const CallResult r = board.call("convert_asleep", {kAdon | kSwstart});
    ASSERT_EQ(r.stop.kind, StopReason::Kind::Reached) << r.stop.message;
    EXPECT_GE(board.cycles() - before, (480u + 12) * 2) << "asleep for the whole conversion";
    EXPECT_EQ(word("irq_count"), 1u);
    EXPECT_EQ(word("irq_sr") & (kEoc | kOvr), kEoc);
    EXPECT_LE(std::abs(double(word("irq_dr")) - ideal_code(2.2)), 1.0);
    EXPECT_EQ(load(kSr) & kEoc, 0u) << "the handler's DR read cleared EOC";
}

TEST_F(AdcInterrupt, WithoutEocieTheConversionCannotWakeWfi) {
    power_on();
    store(kIser0, 1u << kAdcIrq);
    const StopReason stop = board.call("convert_asleep", {kAdon | kSwstart}, {}, 2'000'000).stop;
    EXPECT_EQ(stop.kind, StopReason::Kind::Stuck) << stop.message;
    EXPECT_NE(stop.message.find("sleeps for ever"), std::string::npos) << stop.message;
    EXPECT_EQ(load(kSr) & kEoc, kEoc) << "the conversion ended all the same";
}

// OVR is set when a conversion ends with EOC still set, if EOCS (or DMA) asks for overrun
// detection; otherwise DR is simply overwritten.
TEST_F(AdcInterrupt, OverrunNeedsEocsAndStopsTheGroup) {
    struct Case {
        const char *name;
        std::uint32_t cr2;
        bool overrun;
    };
    power_on();
    board.set_analog("PA0", 1.0);
    for (const Case &c : {Case{"EOCS", kEocs, true}, Case{"no EOCS, no DMA", 0, false}}) {
        SCOPED_TRACE(c.name);
        store(kCr2, kAdon);
        store(kSr, 0);
        store(kCr2, kAdon | kCont | c.cr2 | kSwstart);
        board.call("delay", {1000});
        const std::uint32_t sr = load(kSr);
        EXPECT_EQ(sr & kOvr, c.overrun ? kOvr : 0u);
        EXPECT_EQ(sr & kEoc, kEoc);
        EXPECT_LE(std::abs(double(load(kDr)) - ideal_code(1.0)), 1.0);
        board.call("delay", {100});
        EXPECT_EQ(load(kSr) & kEoc, c.overrun ? 0u : kEoc)
            << "after an overrun no conversion follows; without, continuous mode goes on";
    }
}

TEST_F(AdcInterrupt, OverrunInterruptsOnceWithOvrie) {
    power_on();
    store(kIser0, 1u << kAdcIrq);
    store(kCr1, kOvrie);
    store(kCr2, kAdon | kCont | kEocs | kSwstart);
    board.call("delay", {1000});
    EXPECT_EQ(word("irq_count"), 1u);
    EXPECT_EQ(word("ovr_count"), 1u);
    EXPECT_EQ(word("irq_sr") & (kEoc | kOvr), kEoc | kOvr);
    EXPECT_EQ(load(kSr) & (kEoc | kOvr), 0u) << "the handler cleared OVR and read DR";
    // Started again after the overrun, it converts again.
    store(kCr2, kAdon | kEocs | kSwstart);
    board.call("delay", {100});
    EXPECT_EQ(load(kSr) & kEoc, kEoc);
    EXPECT_EQ(word("irq_count"), 1u) << "EOCIE is clear";
}

}  // namespace
}  // namespace corvale::sim::test
