// SCB, PWR and the flash interface: the rules the clock routine and the start-up code meet.
#include <gtest/gtest.h>

#include "fixtures.h"
#include "periph/flash_interface.h"
#include "periph/pwr.h"
#include "periph/scb.h"

namespace corvale::sim::test {
namespace {

// A write counts only with 0x05FA in its upper half word, and reads show 0xFA05 there instead. So
// 0x05FA'0500 reads back as 0xFA05'0500, while the unkeyed write leaves the low half at 0 and is
// reported.
TEST(ScbTest, AircrNeedsItsKeyAndReadsItBack) {
    DiagnosticLog log;
    ExceptionState exceptions;
    Scb scb(log.sink(), exceptions);
    scb.write(Scb::AIRCR, 4, 0x0000'0500, at(0));  // no key
    EXPECT_EQ(scb.read(Scb::AIRCR, 4, at(0)), 0xFA05'0000u);
    EXPECT_TRUE(log.any(Diagnostic::Kind::GuestError, "VECTKEY"));
    scb.write(Scb::AIRCR, 4, 0x05FA'0500, at(1));
    EXPECT_EQ(scb.read(Scb::AIRCR, 4, at(1)), 0xFA05'0500u);

    std::vector<Cycle> resets;
    scb.on_reset_request = [&](Cycle c) { resets.push_back(c); };
    // Bit 2 asks for a system reset. The handler gets the cycle of the write itself, and the
    // vector would show a second call if one came.
    scb.write(Scb::AIRCR, 4, 0x05FA'0004, at(9));
    EXPECT_EQ(resets, std::vector<Cycle>{9});
}

TEST(ScbTest, FaultStatusIsWriteOneToClearByteByByte) {
    ExceptionState exceptions;
    Scb scb(DiagnosticSink{}, exceptions);
    // The first two arguments come back as the CFSR and HFSR bits. Bit 15 is not among them: it
    // appears in CFSR because a bus fault address came along.
    scb.record_fault(0x0002'0000 | 0x0000'0200, 0x4000'0000, 0x2002'0000, std::nullopt);
    EXPECT_EQ(scb.read(Scb::CFSR, 4, at(0)), 0x0002'8200u) << "PRECISERR, BFARVALID, INVSTATE";
    EXPECT_EQ(scb.read(Scb::BFAR, 4, at(0)), 0x2002'0000u);
    EXPECT_EQ(scb.read(Scb::CFSR + 1, 1, at(0)), 0x82u) << "BFSR alone";
    // Byte 1 of CFSR holds bits 8 to 15, so 0x80 here is bit 15 of the word: 0x0002'8200 becomes
    // 0x0002'0200, and the flags next to it survive.
    scb.write(Scb::CFSR + 1, 1, 0x80, at(0));  // clear BFARVALID only
    EXPECT_EQ(scb.read(Scb::CFSR, 4, at(0)), 0x0002'0200u);
    scb.write(Scb::CFSR, 4, 0xFFFF'FFFF, at(0));
    EXPECT_EQ(scb.read(Scb::CFSR, 4, at(0)), 0u);
    scb.write(Scb::HFSR, 4, 0, at(0));
    EXPECT_EQ(scb.read(Scb::HFSR, 4, at(0)), 0x4000'0000u) << "writing 0 clears nothing";
    scb.write(Scb::HFSR, 4, 0x4000'0000, at(0));
    EXPECT_EQ(scb.read(Scb::HFSR, 4, at(0)), 0u);
}

// Exception 15 is SysTick. ICSR gives its number in the low nine bits and SHCSR its own active
// bit. Both calls on the shared state come before either register is read, and both are undone
// before the zero checks.
TEST(ScbTest, ActiveExceptionShowsInIcsrAndShcsr) {
    ExceptionState exceptions;
    Scb scb(DiagnosticSink{}, exceptions);
    exceptions.activate(15);
    exceptions.set_current(15);
    EXPECT_EQ(scb.read(Scb::ICSR, 4, at(0)) & 0x1FF, 15u);
    EXPECT_EQ(scb.shcsr(), 1u << 11);
    exceptions.deactivate(15);
    exceptions.set_current(0);
    EXPECT_EQ(scb.read(Scb::ICSR, 4, at(0)) & 0x1FF, 0u);
    EXPECT_EQ(scb.shcsr(), 0u);
}

TEST(ScbTest, CpacrOpensTheFpuAndPrioritiesKeepFourBits) {
    DiagnosticLog log;
    ExceptionState exceptions;
    Scb scb(log.sink(), exceptions);
    scb.write(Scb::CPACR, 4, 0x00F0'0000 | 0x3, at(0));  // CP10, CP11 full; CP0 does not exist
    EXPECT_EQ(scb.cpacr(), 0x00F0'0000u);
    EXPECT_TRUE(log.entries.empty());
    // CP10 has bits 20 and 21, CP11 bits 22 and 23, so this value gives them 01 and 00.
    scb.write(Scb::CPACR, 4, 0x0010'0000, at(0));
    EXPECT_TRUE(log.any(Diagnostic::Kind::GuestError, "CP10 and CP11 differ"));
    // The byte at offset 3 is the top lane of the word. Only its upper four bits are kept, so 0xFF
    // is stored as 0xF0 and the word reads 0xF000'0000.
    scb.write(Scb::SHPR3 + 3, 1, 0xFF, at(0));  // SysTick priority byte
    EXPECT_EQ(scb.priority(15), 0xF0u);
    EXPECT_EQ(scb.read(Scb::SHPR3, 4, at(0)), 0xF000'0000u);
}

TEST(PwrTest, VosFollowsThePllRules) {
    DiagnosticLog log;
    Pwr pwr(log.sink());
    bool pll = false;
    // The lambda holds pll by reference, so setting the variable later changes what the block sees
    // without setting the callback again.
    pwr.pll_on = [&] { return pll; };
    EXPECT_EQ(pwr.read(Pwr::CSR, 4, at(0)) & (1u << 14), 0u) << "VOSRDY needs the PLL";
    // The mask clears only the two VOS bits. With the PLL off the value 00 is reported yet still
    // stored, and it lowers the HCLK limit.
    pwr.write(Pwr::CR, 4, pwr.read(Pwr::CR, 4, at(0)) & ~0xC000u, at(1));
    EXPECT_EQ(pwr.vos(), 0u);
    EXPECT_TRUE(log.any(Diagnostic::Kind::GuestError, "VOS = 00"));
    EXPECT_EQ(pwr.max_hclk_hz(), 64'000'000u);
    pll = true;
    EXPECT_EQ(pwr.read(Pwr::CSR, 4, at(2)) & (1u << 14), 1u << 14);
    log.clear();
    pwr.write(Pwr::CR, 4, 0xC000, at(3));
    EXPECT_EQ(pwr.vos(), 0u) << "VOS cannot change with the PLL on";
    EXPECT_TRUE(log.any(Diagnostic::Kind::GuestError, "PLL is on"));
}

TEST(FlashInterfaceTest, AcrHoldsLatencyAndCachesAsTheClockRoutineWritesThem) {
    DiagnosticLog log;
    FlashInterface flash(log.sink());
    // The low bits hold three wait states; 0x600 is the instruction and data cache enables, bits 9
    // and 10.
    flash.write(FlashInterface::ACR, 4, 0x603, at(0));
    EXPECT_EQ(flash.read(FlashInterface::ACR, 4, at(0)), 0x603u);
    EXPECT_EQ(flash.latency(), 3u);
    EXPECT_GE(flash.latency(), FlashInterface::min_latency(100'000'000));
    EXPECT_TRUE(log.entries.empty());
    flash.write(FlashInterface::ACR, 4, 0x603 | (1u << 11), at(1));  // ICRST with ICEN on
    EXPECT_EQ(flash.read(FlashInterface::ACR, 4, at(1)), 0x603u);
    EXPECT_TRUE(log.any(Diagnostic::Kind::GuestError, "ICRST"));
    // Only the lowest byte is replaced: 0x603 becomes 0x601, and the cache enables in the next
    // byte stay set.
    flash.write(FlashInterface::ACR, 1, 0x01, at(2));  // byte write of LATENCY
    EXPECT_EQ(flash.read(FlashInterface::ACR, 4, at(2)), 0x601u);
}

TEST(FlashInterfaceTest, WaitStatesNeededPerClock) {
    struct Case {
        std::uint64_t hz;
        unsigned ws;
    };
    // The upper limit of a step belongs to it: 30 MHz still runs without wait states, and one
    // hertz more needs one.
    for (const Case &c : {Case{16'000'000, 0}, Case{30'000'000, 0}, Case{30'000'001, 1},
                          Case{64'000'000, 1}, Case{84'000'000, 2}, Case{100'000'000, 3}}) {
        EXPECT_EQ(FlashInterface::min_latency(c.hz), c.ws) << c.hz;
    }
}

TEST(FlashInterfaceTest, KeySequenceUnlocksAndAWrongKeyLocksUntilReset) {
    DiagnosticLog log;
    FlashInterface flash(log.sink());
    constexpr std::uint32_t kLock = 1u << 31;
    flash.write(FlashInterface::CR, 4, 0, at(0));
    EXPECT_EQ(flash.read(FlashInterface::CR, 4, at(0)), kLock) << "locked: write ignored";
    flash.write(FlashInterface::KEYR, 4, 0x4567'0123, at(1));
    flash.write(FlashInterface::KEYR, 4, 0xCDEF'89AB, at(2));
    EXPECT_EQ(flash.read(FlashInterface::CR, 4, at(3)), 0u);
    flash.write(FlashInterface::CR, 4, kLock, at(4));
    EXPECT_EQ(flash.read(FlashInterface::CR, 4, at(4)), kLock);

    // A wrong key is more than a failed attempt: the correct pair that follows has no effect, and
    // only after reset() does the same pair unlock CR again.
    flash.write(FlashInterface::KEYR, 4, 0x1234'5678, at(5));
    EXPECT_TRUE(log.any(Diagnostic::Kind::GuestError, "bus error"));
    flash.write(FlashInterface::KEYR, 4, 0x4567'0123, at(6));
    flash.write(FlashInterface::KEYR, 4, 0xCDEF'89AB, at(7));
    EXPECT_EQ(flash.read(FlashInterface::CR, 4, at(8)), kLock) << "no second chance before reset";
    flash.reset();
    flash.write(FlashInterface::KEYR, 4, 0x4567'0123, at(9));
    flash.write(FlashInterface::KEYR, 4, 0xCDEF'89AB, at(10));
    EXPECT_EQ(flash.read(FlashInterface::CR, 4, at(11)), 0u);
}

}  // namespace
}  // namespace corvale::sim::test
