// A stream's FIFO (SxFCR): SPI1's received bytes reach memory item by item in direct mode and a
// threshold's worth at a time in FIFO mode, FS following the level; a memory-to-peripheral
// stream in FIFO mode has read sixteen bytes ahead at its enable, in direct mode one item; and
// the memory bursts RM0383's FIFO threshold table forbids set FEIF and disable the stream.
#include <gtest/gtest.h>

#include "devices/spi_bus.h"
#include "dma_board.h"
#include "periph/dma.h"

namespace corvale::sim::test {
namespace {

constexpr std::uint32_t kCrcDr = 0x4002'3000;  // AHB1: the memory port's logged destination
constexpr std::uint32_t kSpi1Cr2 = 0x4001'3004, kRxDmaEn = 1u << 0, kTxDmaEn = 1u << 1;
constexpr std::uint32_t kDmdis = 1u << 2, kFeie = 1u << 7, kFeif0 = 1u << 0;
constexpr std::uint32_t fth(unsigned quarters) {  // 1/4 .. 4/4
    return quarters - 1;
}
constexpr std::uint32_t mburst(unsigned beats) {
    return (beats == 16 ? 3u : beats == 8 ? 2u : beats == 4 ? 1u : 0u) << 23;
}

std::unique_ptr<Board> spi_board() {
    auto board = dma_board();
    EXPECT_EQ(board->call("spi_setup", {}).stop.kind, StopReason::Kind::Reached);
    store(*board, kRccAhb1Enr, load(*board, kRccAhb1Enr) | 1u << 12);  // CRCEN
    return board;
}

std::size_t dma_writes(const Board &board, std::uint32_t address) {
    std::size_t n = 0;
    for (const Access &a : board.access_log())
        n += a.pc == kDmaPc && a.write && a.address == address;
    return n;
}

struct Drain {
    const char *name;
    std::uint32_t fcr;
    unsigned msize, beats;
    std::vector<std::size_t> writes;  // memory writes after each of 16 bytes
    std::vector<unsigned> fs;         // SxFCR FS after each (the last ends the stream: empty)
};

class DmaFifoDrain : public testing::TestWithParam<Drain> {};

TEST_P(DmaFifoDrain, ReceivedBytesReachMemoryAsTheThresholdSays) {
    const Drain &c = GetParam();
    auto board = spi_board();
    const std::uint32_t s2 = stream(kDma2, 2);  // SPI1_RX, channel 3
    store(*board, s2 + kNdtr, 16);
    store(*board, s2 + kPar, kSpi1Dr);
    store(*board, s2 + kM0ar, kCrcDr);
    store(*board, s2 + kFcr, c.fcr);
    store(*board, s2 + kCr, chsel(3) | psize(1) | msize(c.msize) | mburst(c.beats) | kEn);
    store(*board, kSpi1Cr2, kRxDmaEn);
    std::vector<std::size_t> writes;
    std::vector<unsigned> fs;
    for (unsigned i = 0; i < 16; ++i) {
        store(*board, kSpi1Dr, i);  // the frame's received byte raises SPI1_RX at its end
        board->run_for(40);
        writes.push_back(dma_writes(*board, kCrcDr));
        fs.push_back((load(*board, s2 + kFcr) >> 3) & 7u);
    }
    EXPECT_EQ(writes, c.writes);
    EXPECT_EQ(fs, c.fs);
    EXPECT_EQ(load(*board, kDma2 + kLisr) >> 16 & 0x3D, kTcif0 | kHtif0);
}

std::vector<std::size_t> every(unsigned bytes, unsigned per_write) {
    std::vector<std::size_t> out;
    for (unsigned i = 1; i <= 16; ++i) out.push_back(i / bytes * (bytes / per_write));
    return out;
}
std::vector<std::size_t> with_flush(std::vector<std::size_t> v, std::size_t total) {
    v.back() = total;
    return v;
}
// FS after each byte with the FIFO drained at `threshold` bytes and at the end: 000 below a
// quarter, 001 from a quarter, 010 from a half, 011 from three quarters, 100 empty.
std::vector<unsigned> levels(unsigned threshold) {
    std::vector<unsigned> out;
    for (unsigned i = 1; i < 16; ++i) out.push_back(i % threshold == 0 ? 4 : (i % threshold) / 4);
    out.push_back(4);
    return out;
}

INSTANTIATE_TEST_SUITE_P(
    Thresholds, DmaFifoDrain,
    testing::Values(
        Drain{"DirectModeByteByByte", 0, 4, 1, every(1, 1), std::vector<unsigned>(16, 4)},
        Drain{"QuarterWords", kDmdis | fth(1), 4, 1, every(4, 4), levels(4)},
        Drain{"HalfWords", kDmdis | fth(2), 4, 1, every(8, 4), levels(8)},
        Drain{"ThreeQuartersFlushedAtTheEnd", kDmdis | fth(3), 4, 1, with_flush(every(12, 4), 4),
              levels(12)},
        Drain{"FullWords", kDmdis | fth(4), 4, 1, every(16, 4), levels(16)},
        Drain{"FullInBurstsOfFourBytes", kDmdis | fth(4), 1, 4, every(16, 1), levels(16)}),
    [](const testing::TestParamInfo<Drain> &info) { return std::string(info.param.name); });

// The buffer changes after the enable: the bytes read ahead go out as they were.
struct Ahead {
    const char *name;
    std::uint32_t fcr;
    unsigned msize;
    std::size_t ahead;
    unsigned fs;  // SxFCR FS once enabled: 101 full, 100 (empty) in direct mode
};

class DmaFifoAhead : public testing::TestWithParam<Ahead> {};

TEST_P(DmaFifoAhead, MemoryToPeripheralReadsAheadAtTheEnable) {
    const Ahead &c = GetParam();
    auto board = spi_board();
    const std::uint32_t buffer = board->symbol("buffer");
    board->write_memory(buffer, std::vector<std::uint8_t>(32, 0x11));
    std::vector<std::uint8_t> sent;
    board->spi_bus().on_frame_bits = [&sent](std::uint16_t mosi, std::uint16_t,
                                             const SpiFrameFormat &, Cycle, Cycle) {
        sent.push_back(static_cast<std::uint8_t>(mosi));
    };
    const std::uint32_t s3 = stream(kDma2, 3);
    store(*board, s3 + kNdtr, 32);
    store(*board, s3 + kPar, kSpi1Dr);
    store(*board, s3 + kM0ar, buffer);
    store(*board, s3 + kFcr, c.fcr);
    store(*board, s3 + kCr, chsel(3) | psize(1) | msize(c.msize) | kMinc | kDirM2p | kEn);
    board->write_memory(buffer, std::vector<std::uint8_t>(32, 0x22));
    EXPECT_EQ((load(*board, s3 + kFcr) >> 3) & 7u, c.fs);
    store(*board, kSpi1Cr2, kTxDmaEn);
    board->run_for(32 * 16 + 200);
    board->spi_bus().on_frame_bits = nullptr;
    std::vector<std::uint8_t> expected(32, 0x22);
    std::fill_n(expected.begin(), c.ahead, 0x11);
    EXPECT_EQ(sent, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, DmaFifoAhead,
    testing::Values(Ahead{"DirectModeOneItem", 0, 1, 1, 4},
                    Ahead{"FifoModeSixteenBytesInWords", kDmdis | fth(4), 4, 16, 5},
                    Ahead{"FifoModeSixteenBytesInBytes", kDmdis | fth(1), 1, 16, 5}),
    [](const testing::TestParamInfo<Ahead> &info) { return std::string(info.param.name); });

// RM0383's FIFO threshold table: MBURST x MSIZE must divide the threshold (and so be at most
// sixteen bytes); otherwise the enable sets FEIF, which clears EN, and FEIE interrupts.
struct Burst {
    unsigned msize, beats, quarters;
    bool allowed;
};

TEST(DmaFifoThreshold, ForbiddenBurstsSetFeifAndDisableTheStream) {
    const Burst table[] = {
        {1, 4, 1, true},  {1, 4, 3, true},   {1, 8, 1, false}, {1, 8, 2, true},
        {1, 8, 3, false}, {1, 16, 3, false}, {1, 16, 4, true}, {2, 4, 1, false},
        {2, 4, 2, true},  {2, 4, 3, false},  {2, 8, 4, true},  {2, 16, 4, false},
        {4, 4, 2, false}, {4, 4, 4, true},   {4, 8, 4, false}, {4, 1, 1, true},
    };
    auto board = dma_board();
    dma_clocks(*board, false, true);
    const std::uint32_t s0 = stream(kDma2, 0);  // SPI1_RX, channel 3: SPI1 never asks here
    unsigned irqs = 0;
    for (const Burst &b : table) {
        SCOPED_TRACE(fmt::format("MSIZE {} INCR{} FTH {}/4", b.msize, b.beats, b.quarters));
        store(*board, s0 + kNdtr, 16);
        store(*board, s0 + kPar, kSpi1Dr);
        store(*board, s0 + kM0ar, board->symbol("copy"));
        store(*board, s0 + kFcr, kDmdis | kFeie | fth(b.quarters));
        const std::uint32_t cr = chsel(3) | psize(1) | msize(b.msize) | mburst(b.beats) | kEn;
        store(*board, s0 + kCr, cr);
        board->run_for(100);
        EXPECT_EQ(load(*board, s0 + kCr) & kEn, b.allowed ? kEn : 0u);
        irqs += !b.allowed;
        EXPECT_EQ(board->read_u32(board->symbol("stream0_irqs")), irqs);
        if (!b.allowed) {
            EXPECT_EQ(board->read_u32(board->symbol("stream0_lisr")), kFeif0);
        }
        store(*board, s0 + kCr, cr & ~kEn);
        store(*board, kDma2 + kLifcr, 0x3D);
    }
}

}  // namespace
}  // namespace corvale::sim::test
