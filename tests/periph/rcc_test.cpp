/*
 * Drives the RCC model through its registers and checks the frequencies, dividers and ready flags
 * that follow. Oscillator start-up is counted in reads of CR and not in cycles, so the number and
 * place of CR reads matter in these tests. A switch of the system clock is a request that takes
 * effect once its source is ready, and the fixture records the cycle of each change the model
 * reports. Tests that need another crystal setting, or a new model for each case, build their own
 * Rcc on the shared log.
 */
#include "periph/rcc.h"

#include <gtest/gtest.h>

#include "fixtures.h"

namespace corvale::sim::test {
namespace {

constexpr std::uint32_t kHseOn = 1u << 16, kHseRdy = 1u << 17, kPllOn = 1u << 24,
                        kPllRdy = 1u << 25;
// With the 8 MHz crystal: 8 / 4 = 2 MHz into the PLL, times 200 is 400 MHz, divided by 4 is 100
// MHz. The output divider is coded, 01 meaning 4, and bit 22 selects HSE as the input.
constexpr std::uint32_t kPllcfgr100MHz = 0x0241'3204;  // HSE / 4 * 200 / 4, Q = 2

class RccTest : public ::testing::Test {
  protected:
    // hse_reads is the number of the CR read, counted from HSEON, that first shows HSERDY; an
    // empty value means there is no crystal.
    explicit RccTest(std::optional<unsigned> hse_reads = 1)
        : rcc(log.sink(), 8'000'000, hse_reads) {
        rcc.on_clock_change = [this](Cycle c) { changes.push_back(c); };
    }
    std::uint32_t rd(std::uint32_t off, Cycle c = 0) { return rcc.read(off, 4, at(c)); }
    void wr(std::uint32_t off, std::uint32_t v, Cycle c = 0) { rcc.write(off, 4, v, at(c)); }
    // The read comes before the write, so set(CR, kHseOn) does not use up one of the reads counted
    // after HSEON.
    void set(std::uint32_t off, std::uint32_t bits, Cycle c = 0) { wr(off, rd(off, c) | bits, c); }
    void clear(std::uint32_t off, std::uint32_t bits, Cycle c = 0) {
        wr(off, rd(off, c) & ~bits, c);
    }

    DiagnosticLog log;
    Rcc rcc;
    std::vector<Cycle> changes;
};

TEST_F(RccTest, HseReadyFromTheNthCrReadAfterHseon) {
    for (std::optional<unsigned> n : {std::optional<unsigned>(1), std::optional<unsigned>(2),
                                      std::optional<unsigned>(3000), std::optional<unsigned>()}) {
        SCOPED_TRACE(n ? std::to_string(*n) : "absent");
        Rcc r(log.sink(), 8'000'000, n);
        r.write(Rcc::CR, 4, r.read(Rcc::CR, 4, at(0)) | kHseOn, at(0));
        // An absent crystal has no read at which to stop, so 5000 reads, more than the longest
        // wait tried, stand for never.
        const unsigned reads = n ? *n : 5000;
        for (unsigned i = 1; i < reads; ++i) {
            // ASSERT ends the test at the first early flag instead of reporting it for thousands
            // of reads.
            ASSERT_EQ(r.read(Rcc::CR, 4, at(i)) & kHseRdy, 0u) << "read " << i;
        }
        EXPECT_EQ((r.read(Rcc::CR, 4, at(reads)) & kHseRdy) != 0, n.has_value());
        // Once set, the flag stays set; it is not a pulse seen by one read.
        EXPECT_EQ((r.read(Rcc::CR, 4, at(reads + 1)) & kHseRdy) != 0, n.has_value());
    }
}

// The clock routine's sequence: HSE, PWR clock, APB1 / 2, PLL, lock, switch.
TEST_F(RccTest, PllFromAnEightMegahertzCrystalGivesOneHundredMegahertz) {
    set(Rcc::CR, kHseOn, 10);
    // Ends on the first pass with the fixture's default. The cycle stays at 11 because reads, not
    // time, bring the crystal up.
    while (!(rd(Rcc::CR, 11) & kHseRdy)) {
    }
    set(Rcc::APB1ENR, 1u << 28, 12);
    set(Rcc::CFGR, 0x1000, 13);  // PPRE1 = 100: APB1 = HCLK / 2
    wr(Rcc::PLLCFGR, kPllcfgr100MHz, 14);
    set(Rcc::CR, kPllOn, 15);
    EXPECT_EQ(rd(Rcc::CR, 16) & kPllRdy, kPllRdy) << "locks by the first read";
    // A locked PLL alone changes nothing: the core stays on the 16 MHz HSI until SW selects the
    // PLL.
    EXPECT_EQ(rcc.hclk_hz(), 16'000'000u);
    EXPECT_TRUE(changes.empty());
    // Clearing SW first selects HSI, which is already in use, so cycle 17 does not appear among
    // the changes.
    clear(Rcc::CFGR, 0x3, 17);
    set(Rcc::CFGR, 0x2, 18);
    EXPECT_EQ(rd(Rcc::CFGR, 19) & 0xC, 0x8u) << "SWS follows SW at once: the PLL is ready";
    // The mask covers the prescaler fields, which the two writes to SW must leave as they were.
    EXPECT_EQ(rd(Rcc::CFGR) & 0xFFF0, 0x1000u);
    EXPECT_EQ(rcc.hclk_hz(), 100'000'000u);
    EXPECT_EQ(rcc.apb1_divider(), 2u);
    EXPECT_EQ(rcc.apb2_divider(), 1u);
    EXPECT_EQ(changes, std::vector<Cycle>{18});
    EXPECT_EQ(log.count(Diagnostic::Kind::GuestError), 0u);
}

TEST_F(RccTest, SwitchWaitsForTheSourceToBecomeReady) {
    wr(Rcc::PLLCFGR, kPllcfgr100MHz);
    set(Rcc::CR, kHseOn | kPllOn, 5);  // no CR read yet: neither is ready
    set(Rcc::CFGR, 0x2, 6);
    // SW holds the request and SWS, in bits 3:2, the source really in use; here they differ.
    EXPECT_EQ(rd(Rcc::CFGR, 7) & 0xC, 0u) << "still on HSI";
    EXPECT_EQ(rcc.hclk_hz(), 16'000'000u);
    rd(Rcc::CR, 8);  // HSE ready (first read), so the PLL locks and the switch completes
    EXPECT_EQ(rd(Rcc::CFGR, 9) & 0xC, 0x8u);
    // The change is dated to cycle 8, when the CR read made the source ready, and not to the
    // request at 6.
    EXPECT_EQ(changes, std::vector<Cycle>{8});
}

TEST_F(RccTest, PllFedByAMissingCrystalNeverLocks) {
    Rcc r(log.sink(), 8'000'000, std::nullopt);
    r.write(Rcc::PLLCFGR, 4, kPllcfgr100MHz, at(0));
    r.write(Rcc::CR, 4, r.read(Rcc::CR, 4, at(0)) | kHseOn | kPllOn, at(0));
    for (Cycle i = 1; i < 100; ++i) ASSERT_EQ(r.read(Rcc::CR, 4, at(i)) & kPllRdy, 0u);
}

TEST_F(RccTest, PrescalersDivideHclkAndTheApbClocks) {
    struct Case {
        std::uint32_t cfgr;
        std::uint64_t hclk;
        unsigned apb1, apb2;
    };
    // The fields are coded. HPRE values below 8 do not divide, 8 gives 2, 0xB gives 16, and 0xC
    // jumps to 64 as there is no 32; 0xF gives 512, hence 31'250 Hz. The APB fields do not divide
    // below 4, then give 2, 4, 8 and 16: 0xA000 holds 101 in APB2's field, so 4.
    for (const Case &c :
         {Case{0x0000, 16'000'000, 1, 1}, Case{0x0070, 16'000'000, 1, 1},
          Case{0x0080, 8'000'000, 1, 1}, Case{0x00B0, 1'000'000, 1, 1}, Case{0x00C0, 250'000, 1, 1},
          Case{0x00F0, 31'250, 1, 1}, Case{0x0C00, 16'000'000, 1, 1},
          Case{0x1000, 16'000'000, 2, 1}, Case{0x1C00, 16'000'000, 16, 1},
          Case{0xA000, 16'000'000, 1, 4}, Case{0xE000, 16'000'000, 1, 16}}) {
        SCOPED_TRACE(testing::Message() << std::hex << c.cfgr);
        wr(Rcc::CFGR, c.cfgr);
        EXPECT_EQ(rcc.hclk_hz(), c.hclk);
        EXPECT_EQ(rcc.apb1_divider(), c.apb1);
        EXPECT_EQ(rcc.apb2_divider(), c.apb2);
    }
}

TEST_F(RccTest, HpreChangeIsAClockChange) {
    wr(Rcc::CFGR, 0x0080, 40);
    // The callback reports changes of HCLK only. Code that depends on an APB divider has to read
    // it again by itself.
    wr(Rcc::CFGR, 0x0080 | 0x1000, 41);  // APB1 only: HCLK unchanged
    EXPECT_EQ(changes, std::vector<Cycle>{40});
}

TEST_F(RccTest, EnableBitsReadBackAndReservedOnesDoNot) {
    set(Rcc::AHB1ENR, 1u << 0);
    set(Rcc::APB1ENR, 1u << 17);
    set(Rcc::APB2ENR, 1u << 12);
    EXPECT_EQ(rd(Rcc::AHB1ENR), 0x1u);
    EXPECT_EQ(rd(Rcc::APB1ENR), 1u << 17);
    EXPECT_EQ(rd(Rcc::APB2ENR), 1u << 12);
    EXPECT_TRUE(rcc.clock_enabled(Rcc::AHB1ENR, 0));
    EXPECT_TRUE(rcc.clock_enabled(Rcc::APB2ENR, 12));
    EXPECT_FALSE(rcc.clock_enabled(Rcc::APB2ENR, 13));
    EXPECT_TRUE(log.entries.empty());
    set(Rcc::AHB1ENR, 1u << 20);  // CCM data RAM enable on larger parts; the F411 has none
    EXPECT_EQ(rd(Rcc::AHB1ENR), 0x1u);
    EXPECT_TRUE(log.any(Diagnostic::Kind::GuestError, "lacks"));
}

TEST_F(RccTest, ByteWritesTouchOnlyTheirLane) {
    // Offset + 2 addresses bits 23:16, so bit 1 of the byte is bit 17 of the register.
    rcc.write(Rcc::APB1ENR + 2, 1, 0x02, at(0));  // bit 17, USART2EN
    EXPECT_EQ(rd(Rcc::APB1ENR), 1u << 17);
    EXPECT_EQ(rcc.read(Rcc::CR + 1, 1, at(1)), 0x5Cu) << "HSICAL byte";
}

TEST_F(RccTest, OscillatorsInUseCannotBeSwitchedOff) {
    wr(Rcc::PLLCFGR, kPllcfgr100MHz);
    set(Rcc::CR, kHseOn | kPllOn);
    // This read brings HSE up and locks the PLL, so the switch below takes effect at once. Without
    // it neither would be in use and there would be nothing to refuse.
    rd(Rcc::CR);
    set(Rcc::CFGR, 0x2);
    log.clear();
    // One write asks to stop all three oscillators, and each is judged by itself: two bits are
    // kept and HSION is cleared.
    clear(Rcc::CR, kHseOn | kPllOn | 1u);
    EXPECT_EQ(rd(Rcc::CR) & (kHseOn | kPllOn), kHseOn | kPllOn);
    EXPECT_EQ(log.count(Diagnostic::Kind::GuestError), 2u) << "HSEON and PLLON refused";
    EXPECT_EQ(rd(Rcc::CR) & 1u, 0u) << "HSI may stop: the PLL runs from HSE";
    EXPECT_EQ(rcc.hclk_hz(), 100'000'000u);
}

TEST_F(RccTest, PllConfigurationOutsideTheManualsRangesIsReported) {
    // In turn: an input divider of 1, a multiplier of 48, a Q divider of 0, and an input divider
    // of 16, which leaves only 0.5 MHz for the PLL.
    for (std::uint32_t pllcfgr : {0x0241'3201u, 0x0240'0C04u, 0x0041'3204u, 0x0241'3210u}) {
        SCOPED_TRACE(testing::Message() << std::hex << pllcfgr);
        Rcc r(log.sink(), 8'000'000, 1);
        log.clear();
        r.write(Rcc::PLLCFGR, 4, pllcfgr, at(0));
        // The report is expected when PLLON is set, since only then does the configuration take
        // effect.
        r.write(Rcc::CR, 4, r.read(Rcc::CR, 4, at(0)) | kPllOn, at(0));
        EXPECT_TRUE(log.any(Diagnostic::Kind::GuestError, "PLL switched on with"));
    }
}

TEST_F(RccTest, PllWithoutADivisorNeverLocksSoTheClockNeverDropsToZero) {
    wr(Rcc::PLLCFGR, 0x0241'3200);  // PLLM = 0
    set(Rcc::CR, kPllOn);
    set(Rcc::CFGR, 0x2);
    for (Cycle i = 1; i < 10; ++i) ASSERT_EQ(rd(Rcc::CR, i) & kPllRdy, 0u);
    // The request for the PLL stays open and the core keeps running from HSI, so no divisor of
    // zero reaches the frequency.
    EXPECT_EQ(rcc.hclk_hz(), 16'000'000u);
}

TEST_F(RccTest, RemoveFlagClearsTheResetFlags) {
    EXPECT_EQ(rd(Rcc::CSR), 0x0E00'0000u);
    set(Rcc::CSR, 1u << 24);
    // Reads 0 as a whole: bit 24 is a command and does not stay set after clearing the flags.
    EXPECT_EQ(rd(Rcc::CSR), 0u);
}

}  // namespace
}  // namespace corvale::sim::test
