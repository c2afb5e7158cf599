/*
 * Exercises one GPIO port through its registers and its outside pins, and checks both what reads
 * back and which level changes are announced. The fixture subscribes before a test makes its first
 * access, so the event list holds the pin, level and cycle of each change since then. Tests that
 * compare events need rising cycle numbers; the others work at cycle 0. Where a test walks through
 * several cases it calls reset() or rewrites the registers involved, because the port is shared by
 * the whole test body.
 */
#include "periph/gpio.h"

#include <gtest/gtest.h>

#include <tuple>

#include "fixtures.h"

namespace corvale::sim::test {
namespace {

using Event = std::tuple<unsigned, PinLevel, Cycle>;
constexpr auto kHigh = PinLevel::High;
constexpr auto kLow = PinLevel::Low;

class GpioTest : public ::testing::Test {
  protected:
    GpioTest() {
        gpio.subscribe(
            [this](unsigned pin, PinLevel l, Cycle c) { events.emplace_back(pin, l, c); });
    }
    std::uint32_t rd(std::uint32_t off, Cycle c = 0) { return gpio.read(off, 4, at(c)); }
    void wr(std::uint32_t off, std::uint32_t v, Cycle c = 0) { gpio.write(off, 4, v, at(c)); }
    // Read-modify-write, as firmware does with |= and &=. A clear() followed by a set() is
    // therefore two separate writes, and the model acts on the value in between.
    void set(std::uint32_t off, std::uint32_t bits, Cycle c) { wr(off, rd(off, c) | bits, c); }
    void clear(std::uint32_t off, std::uint32_t bits, Cycle c) { wr(off, rd(off, c) & ~bits, c); }

    DiagnosticLog log;
    Gpio gpio{log.sink()};
    std::vector<Event> events;
};

// The low half of BSRR sets pins and the high half resets them; a pin named in both ends up set.
// With ODR 0x00F0, writing 0x0030'0005 resets pins 4 and 5, leaving 0x00C0, and sets pins 0 and 2,
// giving 0x00C5.
TEST_F(GpioTest, BsrrSetWinsOverResetAndReadsZero) {
    struct Case {
        std::uint32_t odr, bsrr, after;
    };
    for (const Case &c : {Case{0x0000, 0x0001'0001, 0x0001}, Case{0x0001, 0x0001'0000, 0x0000},
                          Case{0x0000, 0x0000'0003, 0x0003}, Case{0xFFFF, 0xFFFF'0000, 0x0000},
                          Case{0x00F0, 0x0030'0005, 0x00C5}, Case{0x1234, 0, 0x1234}}) {
        SCOPED_TRACE(testing::Message() << std::hex << c.bsrr);
        wr(Gpio::ODR, c.odr);
        wr(Gpio::BSRR, c.bsrr);
        EXPECT_EQ(rd(Gpio::ODR), c.after);
        EXPECT_EQ(rd(Gpio::BSRR), 0u);
    }
    wr(Gpio::ODR, 0x000F);
    // A halfword at offset + 2 has to land in bits 31:16, so 0x0005 resets pins 0 and 2 and turns
    // 0x000F into 0x000A. Taken as the low half it would leave 0x000F.
    gpio.write(Gpio::BSRR + 2, 2, 0x0005, at(0));  // upper half: reset bits only
    EXPECT_EQ(rd(Gpio::ODR), 0x000Au);
}

// Pin 4 in each mode, with the outside driving it or not.
TEST_F(GpioTest, PinLevelFollowsTheMode) {
    struct Case {
        const char *name;
        unsigned moder, otyper, pupdr, odr;
        int drive;  // -1: undriven
        PinLevel level;
        // Kept apart from level because the two differ in analog mode: the pin is High, yet its
        // IDR bit reads 0.
        bool idr;
    };
    const Case cases[] = {
        {"input floating", 0, 0, 0, 1, -1, kLow, false},
        {"input pull-up", 0, 0, 1, 0, -1, kHigh, true},
        {"input pull-down", 0, 0, 2, 1, -1, kLow, false},
        {"input driven high over pull-down", 0, 0, 2, 0, 1, kHigh, true},
        {"push-pull high", 1, 0, 2, 1, -1, kHigh, true},
        {"push-pull low", 1, 0, 1, 0, -1, kLow, false},
        {"open-drain released, pull-up", 1, 1, 1, 1, -1, kHigh, true},
        {"open-drain released, driven low", 1, 1, 1, 1, 0, kLow, false},
        {"open-drain low", 1, 1, 1, 0, 1, kLow, false},
        {"alternate without a modelled function", 2, 0, 1, 0, -1, kHigh, true},
        {"analog, driven high", 3, 0, 0, 0, 1, kHigh, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        gpio.reset();
        // Outside drive is not a register, so it is released explicitly; a level set by the case
        // before must not decide this one.
        gpio.release_input(4, 0);
        if (c.drive >= 0) gpio.set_input(4, c.drive ? kHigh : kLow, 0);
        // The high digits repeat the port's reset value for PA13 to PA15, so only pin 4's field in
        // bits 9:8 varies between cases.
        wr(Gpio::PUPDR, 0x6400'0000 | (c.pupdr << 8));
        wr(Gpio::OTYPER, c.otyper << 4);
        wr(Gpio::ODR, c.odr << 4);
        // The mode goes in last: pin 4 becomes an output only once its pull, output type and data
        // already hold the values of the case.
        wr(Gpio::MODER, 0xA800'0000 | (c.moder << 8));
        EXPECT_EQ(gpio.level(4), c.level);
        EXPECT_EQ((rd(Gpio::IDR) >> 4) & 1u, c.idr ? 1u : 0u);
    }
}

TEST_F(GpioTest, ChipSelectSetUpAndSelectionAreHeardAtTheirCycles) {
    set(Gpio::MODER, 0x5, 100);  // PA0, PA1 outputs driving ODR 0: floating Low stays Low
    clear(Gpio::MODER, 0xA, 101);
    wr(Gpio::BSRR, 0x3, 120);
    // Bit 16 resets PA0 alone, so PA1 has no event at 130.
    wr(Gpio::BSRR, 0x1'0000, 130);
    wr(Gpio::BSRR, 0x1, 140);
    // Only changes of level are announced. The two MODER writes leave both pins Low and add
    // nothing; the write at 120 raises two pins and yields two events of the same cycle, the lower
    // pin first.
    EXPECT_EQ(events, (std::vector<Event>{
                          {0, kHigh, 120}, {1, kHigh, 120}, {0, kLow, 130}, {0, kHigh, 140}}));
}

TEST_F(GpioTest, AlternateFunctionPinsShowTheirFunctionsIdleLevel) {
    // uart2_rxtx_init's order: MODER2 = 10, then AFRL2 built bit by bit up to 0111 (AF7).
    clear(Gpio::MODER, 1u << 4, 10);
    set(Gpio::MODER, 1u << 5, 11);
    // The writes fall on cycles 20, 21 and 22 and step the field through 1, 3 and 7. Only the last
    // value selects the USART, hence the single event at 22.
    for (unsigned bit = 8; bit <= 10; ++bit) set(Gpio::AFRL, 1u << bit, 12 + bit);
    EXPECT_EQ(events, (std::vector<Event>{{2, kHigh, 22}})) << "TX idles high only as AF7";
    events.clear();
    set(Gpio::MODER, 1u << 11, 30);      // PA5 alternate, AF0: nothing drives it
    set(Gpio::AFRL, 0x5u << 20, 31);     // AF5: SPI1_SCK, idle low (CPOL 0)
    gpio.drive_alternate(5, kHigh, 32);  // CPOL 1
    // Cycles 30 and 31 leave no event: the undriven pin already read Low, which is also the
    // clock's first idle level.
    EXPECT_EQ(events, (std::vector<Event>{{5, kHigh, 32}}));
    EXPECT_EQ(gpio.alternate(5), 5u);
}

TEST_F(GpioTest, LockSequenceFreezesTheConfigurationOfLockedPins) {
    const std::uint32_t pins = 0x0003;
    // The key sequence is LCKK 1, 0, 1 with the same pin bits in all three writes, followed by a
    // read.
    wr(Gpio::LCKR, 0x1'0000 | pins);
    wr(Gpio::LCKR, pins);
    wr(Gpio::LCKR, 0x1'0000 | pins);
    EXPECT_FALSE(gpio.locked());
    // The value is dropped because the read itself is the last step of the sequence; before it the
    // port still counts as unlocked.
    rd(Gpio::LCKR);
    EXPECT_EQ(rd(Gpio::LCKR), 0x1'0000 | pins) << "LCKK reads 1: lock active";
    EXPECT_TRUE(gpio.locked());

    const std::uint32_t moder = rd(Gpio::MODER);
    // One write covers locked and free pins together. The lock filters by pin, so the bits of PA0
    // and PA1 are dropped while bit 4, for PA2, gets through.
    wr(Gpio::MODER, moder | 0x5 | (1u << 4));  // PA0, PA1 locked; PA2 free
    EXPECT_EQ(rd(Gpio::MODER), moder | (1u << 4));
    EXPECT_TRUE(log.any(Diagnostic::Kind::GuestError, "locked pin"));
    // Both nibbles belong to the locked pins 0 and 1, so nothing of the write remains.
    wr(Gpio::AFRL, 0x77);
    EXPECT_EQ(rd(Gpio::AFRL), 0u);
    wr(Gpio::ODR, 0x3);
    EXPECT_EQ(rd(Gpio::ODR), 0x3u) << "the lock does not cover the output data";
    wr(Gpio::LCKR, 0);
    EXPECT_EQ(rd(Gpio::LCKR), 0x1'0000 | pins) << "frozen until reset";
    gpio.reset();
    EXPECT_FALSE(gpio.locked());
}

TEST_F(GpioTest, BrokenLockSequencesLeaveThePortUnlocked) {
    struct Case {
        const char *name;
        std::vector<std::uint32_t> writes;
    };
    for (const Case &c : {Case{"pins change mid-way", {0x1'0003, 0x0003, 0x1'0001}},
                          Case{"LCKK 1 twice", {0x1'0003, 0x1'0003, 0x1'0003}},
                          Case{"second step missing", {0x1'0003, 0x1'0003}}}) {
        SCOPED_TRACE(c.name);
        gpio.reset();
        for (std::uint32_t w : c.writes) wr(Gpio::LCKR, w);
        // This read would complete a correct sequence, so it is made here too, to show that it
        // does not lock after a broken one.
        rd(Gpio::LCKR);
        EXPECT_FALSE(gpio.locked());
        // Turns PA0 into an output and keeps the reset modes of PA13 to PA15; the value sticks
        // only if no pin is frozen.
        wr(Gpio::MODER, 0xA800'0001);
        EXPECT_EQ(rd(Gpio::MODER), 0xA800'0001u);
    }
}

TEST_F(GpioTest, ForbiddenAccessesAreReported) {
    struct Case {
        std::uint32_t offset;
        unsigned size;
        std::uint32_t value;
        Diagnostic::Kind kind;
        const char *words;
    };
    // In PUPDR, the low 3 gives pin 0 the reserved pull setting 11 while the rest is the reset
    // value. In ODR, 0x1'0000 is the first bit above the sixteen pins. LCKR is written as a
    // halfword although it takes words only.
    for (const Case &c :
         {Case{Gpio::IDR, 4, 1, Diagnostic::Kind::GuestError, "read-only"},
          Case{Gpio::PUPDR, 4, 0x6400'0003, Diagnostic::Kind::GuestError, "reserved"},
          Case{Gpio::ODR, 4, 0x1'0000, Diagnostic::Kind::GuestError, "reserved"},
          Case{Gpio::LCKR, 2, 0x1, Diagnostic::Kind::GuestError, "word"},
          Case{0x28, 4, 0, Diagnostic::Kind::NotModelled, "no register"}}) {
        SCOPED_TRACE(c.words);
        log.clear();
        gpio.write(c.offset, c.size, c.value, at(0));
        EXPECT_TRUE(log.any(c.kind, c.words));
    }
    gpio.reset();
    // ODR is 0 after the reset, so this mode makes PA0 pull Low; the High from outside then meets
    // an active driver and not a mere pull resistor, which is what counts as a conflict.
    wr(Gpio::MODER, 0xA800'0001);  // PA0 push-pull low
    gpio.set_input(0, kHigh, 5);
    EXPECT_TRUE(log.any(Diagnostic::Kind::BusConflict, "PA0"));
}

}  // namespace
}  // namespace corvale::sim::test
