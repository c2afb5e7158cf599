#include "periph/spi.h"

#include <gtest/gtest.h>

#include <tuple>

#include "fixtures.h"

namespace corvale::sim::test {
namespace {

constexpr std::uint32_t kRxne = 1u << 0, kTxe = 1u << 1, kModf = 1u << 5, kOvr = 1u << 6,
                        kBsy = 1u << 7;
constexpr std::uint32_t kMstr = 1u << 2, kSpe = 1u << 6, kSsi = 1u << 8, kSsm = 1u << 9,
                        kDff = 1u << 11;
constexpr std::uint32_t kMaster = kMstr | kSsi | kSsm | kSpe;  // 0x344, as the firmware sets it
constexpr Cycle kFrame = 16;  // 8 bits at PCLK2/2 with APB2 undivided

class SpiTest : public ::testing::Test {
  protected:
    void SetUp() override { spi.write(Spi::CR1, 4, kMaster, at(0)); }
    std::uint32_t sr_at(Cycle c) { return spi.read(Spi::SR, 4, at(c)); }
    std::uint32_t dr_at(Cycle c) { return spi.read(Spi::DR, 4, at(c)); }
    void send(std::uint32_t value, Cycle c) { spi.write(Spi::DR, 4, value, at(c)); }

    FakeClocks clocks;
    ScriptedPeer peer;
    DiagnosticLog log;
    Spi spi{log.sink(), clocks, peer};
};

TEST_F(SpiTest, OneByteMovesToTheShiftRegisterAtOnceAndArrivesAtTheFrameEnd) {
    send(0x3B, 100);
    EXPECT_EQ(spi.next_event(), 100 + kFrame);
    EXPECT_EQ(sr_at(100), kTxe | kBsy);
    EXPECT_EQ(sr_at(100 + kFrame - 1), kTxe | kBsy);
    EXPECT_EQ(sr_at(100 + kFrame), kTxe | kRxne) << "BSY clears with RXNE at the frame's end";
    EXPECT_EQ(dr_at(100 + kFrame), 0xA0u);
    EXPECT_EQ(sr_at(100 + kFrame), kTxe);
    ASSERT_EQ(peer.frames.size(), 1u);
    EXPECT_EQ(peer.frames[0].mosi, 0x3B);
    EXPECT_EQ(peer.frames[0].start, 100u);
    EXPECT_EQ(peer.frames[0].end, 100 + kFrame);
    EXPECT_EQ(spi.next_event(), kNever);
    EXPECT_TRUE(log.entries.empty());
}

TEST_F(SpiTest, ReadsWithoutSyncStillSeeTheFrameEndAtItsOwnCycle) {
    send(0x01, 100);
    spi.sync(1000);  // the board syncs late; the frame still ended at 116
    EXPECT_EQ(peer.frames.at(0).end, 116u);
    EXPECT_EQ(sr_at(1000), kTxe | kRxne);
}

// A burst as SPI_Write sends it: the next byte waits in the TX buffer and follows back to back.
class SpiBurstTest : public SpiTest,
                     public ::testing::WithParamInterface<std::tuple<unsigned, unsigned, bool>> {};

TEST_P(SpiBurstTest, FramesFollowBackToBackAtTheSerialClockRate) {
    const auto [br, apb2, sixteen] = GetParam();
    clocks.apb2 = apb2;
    spi.write(Spi::CR1, 4, 0, at(0));
    spi.write(Spi::CR1, 4, kMaster | (br << 3) | (sixteen ? kDff : 0), at(0));
    const Cycle bit = (Cycle{2} << br) * apb2, frame = bit * (sixteen ? 16 : 8);

    send(0x1234, 10);
    EXPECT_EQ(sr_at(10) & kTxe, kTxe);
    send(0x5678, 11);
    EXPECT_EQ(sr_at(11) & kTxe, 0u) << "second frame waits in the TX buffer";
    EXPECT_EQ(sr_at(10 + frame - 1) & kTxe, 0u);
    EXPECT_EQ(sr_at(10 + frame) & (kTxe | kBsy), kTxe | kBsy) << "taken over at the frame end";
    EXPECT_EQ(sr_at(10 + 2 * frame - 1) & kBsy, kBsy);
    EXPECT_EQ(sr_at(10 + 2 * frame) & kBsy, 0u);

    ASSERT_EQ(peer.frames.size(), 2u);
    const std::uint16_t mask = sixteen ? 0xFFFF : 0xFF;
    EXPECT_EQ(peer.frames[0].mosi, 0x1234 & mask);
    EXPECT_EQ(peer.frames[1].mosi, 0x5678 & mask);
    EXPECT_EQ(peer.frames[1].start, peer.frames[0].end);
    EXPECT_EQ(peer.frames[1].end, 10 + 2 * frame);
    EXPECT_EQ(peer.frames[0].format.bit_cycles, bit);
    EXPECT_EQ(peer.frames[0].format.sixteen_bit, sixteen);
}

INSTANTIATE_TEST_SUITE_P(Prescalers, SpiBurstTest,
                         ::testing::Values(std::make_tuple(0u, 1u, false),
                                           std::make_tuple(0u, 2u, false),
                                           std::make_tuple(3u, 1u, false),
                                           std::make_tuple(7u, 16u, false),
                                           std::make_tuple(1u, 1u, true)));

TEST_F(SpiTest, UnreadFramesOverrunAndOnlyTheFirstIsKept) {
    for (int i = 0; i < 3; ++i) send(0x10 + i, 100 + 2 * i);  // as SPI_Write: never reads
    EXPECT_EQ(sr_at(100 + 3 * kFrame), kTxe | kRxne | kOvr);
    EXPECT_EQ(dr_at(100 + 3 * kFrame), 0xA0u) << "frames 2 and 3 were lost";
    EXPECT_EQ(sr_at(100 + 3 * kFrame), kTxe | kOvr) << "the SR read ending the clear shows OVR";
    EXPECT_EQ(sr_at(100 + 3 * kFrame), kTxe) << "DR read then SR read cleared OVR";
}

// While OVR is set nothing enters the receive buffer; only DR-then-SR re-opens it.
TEST_F(SpiTest, ReceiveBufferIsFrozenUntilTheOverrunClearSequenceCompletes) {
    struct Case {
        const char *name;
        bool dr_first;
        bool received;
    };
    for (const Case &c : {Case{"DR then SR", true, true}, Case{"SR then DR", false, false}}) {
        SCOPED_TRACE(c.name);
        spi.reset();
        peer.frames.clear();
        spi.write(Spi::CR1, 4, kMaster, at(0));
        send(0x01, 0);
        send(0x02, 1);
        Cycle now = 2 * kFrame;
        ASSERT_TRUE(sr_at(now) & kOvr);
        if (c.dr_first) {
            dr_at(now);
            sr_at(now);
        } else {
            sr_at(now);
            dr_at(now);
        }
        peer.replies = {0x77};
        send(0x03, now);
        now += kFrame;
        const std::uint32_t sr = sr_at(now);
        EXPECT_EQ((sr & kRxne) != 0, c.received);
        if (c.received) {
            EXPECT_EQ(dr_at(now), 0x77u);
        }
    }
}

TEST_F(SpiTest, SoftwareSlaveSelectLowIsAModeFault) {
    spi.write(Spi::CR1, 4, kMstr | kSsm | kSpe, at(5));  // SSI = 0: NSS seen low
    EXPECT_EQ(spi.read(Spi::CR1, 4, at(6)) & (kMstr | kSpe), 0u) << "MSTR and SPE cleared";
    EXPECT_TRUE(log.any(Diagnostic::Kind::GuestError, "mode fault"));
    send(0xAA, 7);
    EXPECT_TRUE(peer.frames.empty()) << "no master, no clock";

    log.clear();
    spi.write(Spi::CR1, 4, kMaster, at(8));  // no SR read first: MODF holds MSTR and SPE
    EXPECT_EQ(spi.read(Spi::CR1, 4, at(9)) & (kMstr | kSpe), 0u);
    EXPECT_TRUE(log.any(Diagnostic::Kind::GuestError, "MODF"));

    EXPECT_TRUE(sr_at(10) & kModf);
    spi.write(Spi::CR1, 4, kMaster, at(11));  // SR read, then CR1 write: cleared
    EXPECT_EQ(sr_at(12) & kModf, 0u);
    EXPECT_EQ(spi.read(Spi::CR1, 4, at(12)), kMaster);
    spi.sync(11 + kFrame);
    EXPECT_EQ(peer.frames.size(), 1u) << "the frame waiting since the fault now goes out";
}

TEST_F(SpiTest, DataWrittenWhileDisabledWaitsForTheEnable) {
    spi.write(Spi::CR1, 4, kMaster & ~kSpe, at(0));
    send(0x42, 10);
    EXPECT_TRUE(log.any(Diagnostic::Kind::GuestError, "disabled"));
    EXPECT_EQ(sr_at(50), 0u) << "TXE clear, nothing shifts";
    spi.write(Spi::CR1, 4, kMaster, at(60));
    EXPECT_EQ(sr_at(60 + kFrame), kTxe | kRxne);
    ASSERT_EQ(peer.frames.size(), 1u);
    EXPECT_EQ(peer.frames[0].start, 60u);
}

// Sub-word accesses to DR through the APB bridge: the data on every lane, so a byte is an
// 8-bit frame as it stands and half of a 16-bit one twice over.
struct DrAccess {
    const char *name;
    std::uint32_t offset;
    unsigned size;
    bool sixteen_bit;
    std::uint32_t value;
    std::uint16_t mosi;
    std::uint32_t read;  // the same access to DR after the slave's 0xC3A5 came in
    const char *error;   // nullptr: none reported
};

class SpiDrAccess : public SpiTest, public ::testing::WithParamInterface<DrAccess> {};

TEST_P(SpiDrAccess, ReachesTheFrameAsTheBridgeReplicatesIt) {
    const DrAccess &c = GetParam();
    spi.write(Spi::CR1, 4, kMaster | (c.sixteen_bit ? kDff : 0), at(0));
    log.clear();
    peer.replies = {0xC3A5};
    spi.write(c.offset, c.size, c.value, at(10));
    spi.sync(10 + 2 * kFrame);
    ASSERT_EQ(peer.frames.size(), 1u);
    EXPECT_EQ(peer.frames[0].mosi, c.mosi);
    if (c.error) {
        EXPECT_TRUE(log.any(Diagnostic::Kind::GuestError, c.error));
    } else {
        for (const Diagnostic &d : log.entries) ADD_FAILURE() << d.message;
    }
    EXPECT_EQ(spi.read(c.offset, c.size, at(10 + 2 * kFrame)), c.read);
    EXPECT_EQ(sr_at(10 + 2 * kFrame) & kRxne, 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, SpiDrAccess,
    testing::Values(
        DrAccess{"ByteEightBitFrame", Spi::DR, 1, false, 0x5A, 0x5A, 0xA5, nullptr},
        DrAccess{"HalfWordEightBitFrame", Spi::DR, 2, false, 0x125A, 0x5A, 0xA5, nullptr},
        DrAccess{"HalfWordSixteenBitFrame", Spi::DR, 2, true, 0x125A, 0x125A, 0xC3A5, nullptr},
        DrAccess{"ByteAtDrPlusOneReadsTheUpperLane", Spi::DR + 1, 1, false, 0x5A, 0x5A, 0, nullptr},
        DrAccess{"ByteSixteenBitFrame", Spi::DR, 1, true, 0x5A, 0x5A5A, 0xA5, "DFF"}),
    [](const testing::TestParamInfo<DrAccess> &info) { return std::string(info.param.name); });

TEST_F(SpiTest, ByteAccessToAnotherRegisterIsReported) {
    spi.write(Spi::CR2, 1, 0, at(1));
    EXPECT_TRUE(log.any(Diagnostic::Kind::GuestError, "byte write"));
    log.clear();
    (void)spi.read(Spi::SR, 1, at(2));
    EXPECT_TRUE(log.any(Diagnostic::Kind::GuestError, "byte read"));
}

// The line follows TXE with TXEIE, RXNE with RXNEIE and OVR with ERRIE, as levels; a frame in
// flight with an enable set names its end as the next interrupt.
TEST_F(SpiTest, TheInterruptLineFollowsEachEnabledFlag) {
    std::vector<std::pair<Cycle, bool>> edges;
    Cycle now = 0;
    spi.on_line = [&](bool high) { edges.emplace_back(now, high); };
    const auto cr2 = [&](std::uint32_t value, Cycle c) {
        now = c;
        spi.write(Spi::CR2, 4, value, at(c));
    };
    cr2(1u << 7, 10);      // TXEIE with TXE set: high at once
    send(0x11, now = 20);  // the shift register takes it: TXE set again
    cr2(1u << 6, 30);      // RXNEIE: low until the frame ends
    EXPECT_EQ(spi.next_interrupt(), 20 + kFrame);
    now = 20 + kFrame;
    sr_at(now);
    EXPECT_EQ(spi.next_interrupt(), kNever) << "already high";
    now = 40;
    dr_at(now);  // RXNE cleared
    send(0x22, now = 50);
    send(0x33, now = 51);  // waits in the TX buffer: TXE clear
    cr2(1u << 5, 52);      // ERRIE alone: the second frame overruns the unread first
    now = 50 + 2 * kFrame;
    sr_at(now);
    now = 100;
    dr_at(now);
    sr_at(now);  // DR then SR: OVR cleared
    EXPECT_EQ(edges, (std::vector<std::pair<Cycle, bool>>{{10, true},
                                                          {30, false},
                                                          {20 + kFrame, true},
                                                          {40, false},
                                                          {50 + 2 * kFrame, true},
                                                          {100, false}}));
    EXPECT_FALSE(log.any(Diagnostic::Kind::NotModelled, ""));
}

TEST_F(SpiTest, UnmodelledFeaturesAreReported) {
    struct Case {
        std::uint32_t offset, value;
        const char *words;
    };
    for (const Case &c : {Case{Spi::CR1, kMaster | (1u << 13), "CRC"},
                          Case{Spi::CR1, kMaster | (1u << 15), "bidirectional"},
                          Case{Spi::CR1, kSpe, "slave mode"}, Case{Spi::CR2, 1u << 4, "TI frame"},
                          Case{Spi::I2SCFGR, 1u << 11, "I2S"}, Case{0x24, 0, "no register"}}) {
        SCOPED_TRACE(c.words);
        log.clear();
        spi.write(c.offset, 4, c.value, at(1));
        EXPECT_TRUE(log.any(Diagnostic::Kind::NotModelled, c.words));
    }
}

}  // namespace
}  // namespace corvale::sim::test
