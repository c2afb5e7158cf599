#include "periph/usart.h"

#include <gtest/gtest.h>

#include "fixtures.h"

namespace corvale::sim::test {
namespace {

constexpr std::uint32_t kTc = 1u << 6, kTxe = 1u << 7;
constexpr std::uint32_t kTe = 1u << 3, kRe = 1u << 2, kUe = 1u << 13, kPce = 1u << 10,
                        kPs = 1u << 9, kM = 1u << 12, kOver8 = 1u << 15;
constexpr Cycle kBit = 139, kFrame = 10 * kBit;  // 115200 baud from 16 MHz, 8N1
constexpr Cycle kOn = 10;                        // cycle at which UE is set
constexpr Cycle kFirstStart = kOn + kFrame;      // after the idle frame

class UsartTest : public ::testing::Test {
  protected:
    // uart2_rxtx_init's order: BRR, CR1 = TE | RE, then UE.
    void enable(std::uint32_t brr = 139, std::uint32_t cr1 = kTe | kRe, std::uint32_t cr2 = 0) {
        usart.write(Usart::BRR, 4, brr, at(0));
        usart.write(Usart::CR2, 4, cr2, at(0));
        usart.write(Usart::CR1, 4, cr1, at(0));
        usart.write(Usart::CR1, 4, cr1 | kUe, at(kOn));
    }
    std::uint32_t sr_at(Cycle c) { return usart.read(Usart::SR, 4, at(c)); }
    // uart2_write: poll TXE (every 20 cycles), then write DR; returns the cycle of the write.
    Cycle put(std::uint8_t byte, Cycle from) {
        while (!(sr_at(from) & kTxe)) from += 20;
        usart.write(Usart::DR, 4, byte, at(from));
        return from;
    }

    FakeClocks clocks;
    DiagnosticLog log;
    std::vector<SerialByte> sent;
    Usart usart{log.sink(), clocks, [this](const SerialByte &b) { sent.push_back(b); }, 115200};
};

TEST_F(UsartTest, TransmitterOpensWithAnIdleFrameThenSendsTheByte) {
    enable();
    EXPECT_EQ(put('A', 20), 20u) << "TXE is set from reset: no wait";
    EXPECT_EQ(sr_at(21) & (kTxe | kTc), 0u) << "SR read then DR write cleared TC";
    EXPECT_EQ(sr_at(kFirstStart - 1) & kTxe, 0u);
    EXPECT_EQ(sr_at(kFirstStart) & (kTxe | kTc), kTxe) << "moved to the shift register";
    EXPECT_EQ(sr_at(kFirstStart + kFrame - 1) & kTc, 0u);
    EXPECT_EQ(sr_at(kFirstStart + kFrame) & kTc, kTc);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].value, 'A');
    EXPECT_EQ(sent[0].start, kFirstStart);
    EXPECT_EQ(sent[0].bit_cycles, kBit);
    EXPECT_TRUE(log.entries.empty());
}

TEST_F(UsartTest, PolledBytesLeaveBackToBackAndTcWaitsForTheLast) {
    enable();
    Cycle now = kFirstStart + 5;  // the idle frame is over
    for (char c : std::string("Hi\n")) now = put(static_cast<std::uint8_t>(c), now);
    ASSERT_EQ(usart.next_event(), kFirstStart + 5 + 2 * kFrame) << "third byte waits in TDR";
    EXPECT_EQ(sr_at(kFirstStart + 5 + 3 * kFrame - 1) & kTc, 0u);
    EXPECT_EQ(sr_at(kFirstStart + 5 + 3 * kFrame) & kTc, kTc);
    ASSERT_EQ(sent.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(sent[i].value, static_cast<std::uint8_t>("Hi\n"[i]));
        EXPECT_EQ(sent[i].start, kFirstStart + 5 + i * kFrame);
    }
}

// TC means the last frame is out and TDR empty: a byte left waiting when the transmitter is
// turned off mid-frame keeps TC clear until it has gone out after the transmitter is back on
// (an idle frame first, as at every opening).
TEST_F(UsartTest, TcWaitsForTheByteLeftInTdrWhileTheTransmitterIsOff) {
    enable();
    const Cycle a = put('A', kFirstStart + 5);
    put('B', a + 1);  // waits in TDR behind A
    usart.write(Usart::CR1, 4, kRe | kUe, at(a + 100));
    EXPECT_EQ(sr_at(a + kFrame + 1) & (kTxe | kTc), 0u) << "A is out, B still waits";
    usart.write(Usart::CR1, 4, kTe | kRe | kUe, at(a + 2 * kFrame));
    const Cycle b_start = a + 3 * kFrame;
    EXPECT_EQ(sr_at(b_start + kFrame - 1) & kTc, 0u);
    EXPECT_EQ(sr_at(b_start + kFrame) & kTc, kTc);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1].value, 'B');
    EXPECT_EQ(sent[1].start, b_start);
}

TEST_F(UsartTest, TcClearsOnlyBySrReadThenDrWriteOrByWritingZero) {
    struct Case {
        const char *name;
        bool read_sr_first, write_zero, cleared;
    };
    for (const Case &c :
         {Case{"SR read then DR write", true, false, true},
          Case{"DR write alone", false, false, false}, Case{"TC written 0", false, true, true}}) {
        SCOPED_TRACE(c.name);
        usart.reset();
        enable();
        const Cycle t = kFirstStart + 1;
        usart.write(Usart::DR, 4, 'x', at(t));
        usart.sync(t + kFrame);  // the byte is out, TC set again
        if (c.read_sr_first) sr_at(t + kFrame + 1);
        if (c.write_zero) usart.write(Usart::SR, 4, ~kTc & 0xFFFF, at(t + kFrame + 2));
        if (!c.write_zero) usart.write(Usart::DR, 4, 'y', at(t + kFrame + 2));
        EXPECT_EQ((usart.read(Usart::SR, 4, at(t + kFrame + 3)) & kTc) == 0, c.cleared);
    }
}

struct FrameCase {
    const char *name;
    std::uint32_t brr, cr1, cr2;
    unsigned apb1;
    Cycle bit, frame;
};

class UsartFrameTest : public UsartTest, public ::testing::WithParamInterface<FrameCase> {};

TEST_P(UsartFrameTest, BitAndFrameLengthFollowBrrOversamplingAndFormat) {
    const FrameCase &c = GetParam();
    clocks.apb1 = c.apb1;
    enable(c.brr, kTe | c.cr1, c.cr2);
    EXPECT_EQ(usart.bit_cycles(), c.bit);
    const Cycle start = kOn + c.frame;  // after the idle frame
    Cycle now = put(0x55, 20);
    put(0xAA, now);
    usart.sync(start + 2 * c.frame);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].start, start);
    EXPECT_EQ(sent[1].start, start + c.frame);
    EXPECT_EQ(sent[0].bit_cycles, c.bit);
}

INSTANTIATE_TEST_SUITE_P(Formats, UsartFrameTest,
                         ::testing::Values(FrameCase{"8N1", 139, 0, 0, 1, 139, 1390},
                                           FrameCase{"TwoStopBits", 139, 0, 2u << 12, 1, 139, 1529},
                                           FrameCase{"HalfStopBit", 139, 0, 1u << 12, 1, 139, 1321},
                                           FrameCase{"NineDataBits", 139, kM, 0, 1, 139, 1529},
                                           FrameCase{"Over8", 0x45, kOver8, 0, 1, 37, 370},
                                           FrameCase{"Apb1Halved", 139, 0, 0, 2, 278, 2780}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(UsartTest, ParityReplacesTheEighthDataBit) {
    struct Case {
        std::uint32_t ps;
        std::uint8_t data, wire;
    };
    for (const Case &c :
         {Case{0, 0x41, 0x41}, Case{0, 0x43, 0xC3}, Case{kPs, 0x41, 0xC1}, Case{kPs, 0xC3, 0x43}}) {
        SCOPED_TRACE(int{c.data});
        usart.reset();
        sent.clear();
        enable(139, kTe | kPce | c.ps);
        put(c.data, 20);
        usart.sync(kFirstStart + kFrame);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].value, c.wire);
    }
}

TEST_F(UsartTest, BaudMismatchIsReportedOncePerRateWithBothRates) {
    Usart slow{log.sink(), clocks, [](const SerialByte &) {}, 9600};
    slow.write(Usart::BRR, 4, 139, at(0));
    slow.write(Usart::CR1, 4, kTe | kUe, at(0));
    for (Cycle t = 0; t < 5; ++t) slow.write(Usart::DR, 4, 'z', at(kFrame * (t + 1)));
    EXPECT_EQ(log.count(Diagnostic::Kind::BaudMismatch), 1u);
    EXPECT_TRUE(log.any(Diagnostic::Kind::BaudMismatch, "115107 baud"));
    EXPECT_TRUE(log.any(Diagnostic::Kind::BaudMismatch, "9600 baud"));
}

TEST_F(UsartTest, ClockChangeUnderAFixedDividerIsAMismatch) {
    enable();
    put('a', 20);
    EXPECT_EQ(log.count(Diagnostic::Kind::BaudMismatch), 0u) << "0.08% off is within tolerance";
    clocks.hclk = 100'000'000;  // PLL on, BRR still computed for 16 MHz
    put('b', kFirstStart + kFrame);
    EXPECT_TRUE(log.any(Diagnostic::Kind::BaudMismatch, "719424 baud"));
}

TEST_F(UsartTest, WritesTheManualForbidsAreReported) {
    usart.write(Usart::DR, 4, 'q', at(5));
    EXPECT_TRUE(log.any(Diagnostic::Kind::GuestError, "UE=0"));
    usart.sync(100'000);
    EXPECT_TRUE(sent.empty());
    enable();
    usart.write(Usart::DR, 4, '1', at(20));
    usart.write(Usart::DR, 4, '2', at(21));
    EXPECT_TRUE(log.any(Diagnostic::Kind::GuestError, "overwritten"));
    usart.write(Usart::BRR, 4, 0, at(22));
    EXPECT_TRUE(log.any(Diagnostic::Kind::GuestError, "no baud rate"));
}

// Each enabled flag raises the line at the cycle next_interrupt() named beforehand, not one cycle
// earlier: the board syncs the model there, so the interrupt is taken on that very cycle.
// A byte of DR is a frame's data (a DMA stream with PSIZE byte moves it so); a byte of any other
// register is reported.
TEST_F(UsartTest, ByteAccessesReachDrQuietlyAndAreReportedElsewhere) {
    enable();
    usart.write(Usart::DR, 1, 'q', at(kOn + 1));
    ASSERT_EQ(sent.size(), 0u);
    EXPECT_TRUE(log.entries.empty());
    sr_at(kFirstStart + kFrame);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].value, 'q');
    (void)usart.read(Usart::DR, 1, at(kFirstStart + kFrame + 1));
    EXPECT_TRUE(log.entries.empty());
    usart.write(Usart::CR2, 1, 0, at(kFirstStart + kFrame + 2));
    EXPECT_TRUE(log.any(Diagnostic::Kind::GuestError, "byte write"));
    log.clear();
    (void)usart.read(Usart::SR, 1, at(kFirstStart + kFrame + 3));
    EXPECT_TRUE(log.any(Diagnostic::Kind::GuestError, "byte read"));
}

TEST_F(UsartTest, NextInterruptNamesTheCycleEachEnabledFlagRaisesTheLine) {
    constexpr std::uint32_t kIdleie = 1u << 4, kRxneie = 1u << 5, kTcie = 1u << 6;
    constexpr Cycle kLineFrame = 10 * 16'000'000 / 115200;  // the sender's 8N1 frame
    struct Case {
        const char *name;
        std::uint32_t enable;
        bool send;          // a DR write (TC), else "a" to RX
        Cycle rises_after;  // cycles after the stimulus
    };
    const Case cases[] = {
        {"RXNEIE: the byte's frame ends", kRxneie, false, kLineFrame},
        {"IDLEIE: one idle frame after the byte", kIdleie, false, 2 * kLineFrame},
        {"TCIE: the sent frame ends", kTcie, true, kFrame},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        usart.reset();
        Cycle syncing = 0, rose = 0;
        usart.on_line = [&](bool high) {
            if (high && rose == 0) rose = syncing;
        };
        enable(139, kTe | kRe);
        const Cycle t0 = kFirstStart + 100;  // the opening idle frame is over
        sr_at(t0);
        if (c.send) {
            usart.write(Usart::DR, 4, 'x', at(t0));  // after the SR read: TC clears
        } else {
            usart.receive(std::vector<std::uint8_t>{'a'}, t0);
        }
        usart.write(Usart::CR1, 4, kTe | kRe | kUe | c.enable, at(t0));
        ASSERT_EQ(rose, 0u) << "nothing to raise yet";
        // The board syncs the model where next_interrupt() says, until the line rises.
        for (Cycle due = usart.next_interrupt(); rose == 0 && due != kNever;
             due = usart.next_interrupt()) {
            syncing = due - 1;
            usart.sync(syncing);
            syncing = due;
            usart.sync(syncing);
        }
        EXPECT_EQ(rose, t0 + c.rises_after);
        EXPECT_EQ(usart.next_interrupt(), kNever) << "held high: nothing more to raise";
    }
    usart.on_line = nullptr;
}

// USART1 and USART6 time their bits by PCLK2, USART2 by PCLK1.
TEST_F(UsartTest, EachPortCountsItsBitsOnItsOwnApbClock) {
    clocks.apb1 = 2;
    clocks.apb2 = 4;
    for (const auto &[name, divider] : {std::pair{"USART1", 4u}, {"USART2", 2u}, {"USART6", 4u}}) {
        SCOPED_TRACE(name);
        Usart port{log.sink(), clocks, {}, 115200, UsartPort::of(name)};
        port.write(Usart::BRR, 4, 139, at(0));
        EXPECT_EQ(port.bit_cycles(), 139u * divider);
        EXPECT_STREQ(port.name(), name);
    }
    EXPECT_THROW(UsartPort::of("USART3"), std::logic_error);
}

}  // namespace
}  // namespace corvale::sim::test
