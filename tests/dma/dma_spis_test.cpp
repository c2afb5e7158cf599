// SPI2-SPI5 fed by their DMA requests (RM0383 Tables 27 and 28): eight bytes leave back to back
// at the serial clock of the block's own APB, and DMA1's peripheral port, which reaches APB1
// only, refuses an APB2 register with a transfer error.
#include <gtest/gtest.h>

#include "dma_board.h"
#include "periph/dma.h"

namespace corvale::sim::test {
namespace {

constexpr std::uint32_t kRccApb1Enr = 0x4002'3840, kRccApb2Enr = 0x4002'3844;
constexpr std::uint32_t kSpiCr1 = 0x00, kSpiCr2 = 0x04, kSpiDr = 0x0C;
constexpr std::uint32_t kMasterOn = 0x0344;  // SSM, SSI, SPE, MSTR, BR = 000
constexpr std::uint32_t kTxDmaEn = 1u << 1;

struct SpiStream {
    const char *name;
    std::uint32_t spi, enable_register;
    unsigned enable_bit;
    std::uint32_t dma;
    unsigned stream, channel;
    std::uint32_t par;  // where the stream writes (the SPI's DR, or another block's)
    Cycle apb_divider;  // PPRE set to divide that APB by this
};

constexpr SpiStream kStreams[] = {
    {"Spi2OnDma1Stream4", 0x4000'3800, kRccApb1Enr, 14, kDma1, 4, 0, 0x4000'380C, 2},
    {"Spi3OnDma1Stream5", 0x4000'3C00, kRccApb1Enr, 15, kDma1, 5, 0, 0x4000'3C0C, 1},
    {"Spi4OnDma2Stream1", 0x4001'3400, kRccApb2Enr, 13, kDma2, 1, 4, 0x4001'340C, 2},
    {"Spi5OnDma2Stream4", 0x4001'5000, kRccApb2Enr, 20, kDma2, 4, 2, 0x4001'500C, 1},
};

// RCC CFGR PPRE1 (bits 12:10) or PPRE2 (15:13) = 100: divide by 2.
void divide_apb(Board &board, const SpiStream &c) {
    if (c.apb_divider == 1) return;
    store(board, 0x4002'3808, c.enable_register == kRccApb1Enr ? 4u << 10 : 4u << 13);
}

std::vector<Cycle> dma_writes(const Board &board, std::uint32_t address) {
    std::vector<Cycle> at;
    for (const Access &a : board.access_log())
        if (a.pc == kDmaPc && a.write && a.address == address) at.push_back(a.cycle);
    return at;
}

void start(Board &board, const SpiStream &c, std::uint32_t par) {
    dma_clocks(board, true, true);
    store(board, c.enable_register, 1u << c.enable_bit);
    divide_apb(board, c);
    store(board, c.spi + kSpiCr1, kMasterOn);
    const std::uint32_t s = stream(c.dma, c.stream);
    store(board, s + kNdtr, 8);
    store(board, s + kPar, par);
    store(board, s + kM0ar, board.symbol("buffer"));
    store(board, s + kCr, chsel(c.channel) | kMinc | kDirM2p | kEn);
    store(board, c.spi + kSpiCr2, kTxDmaEn);
    board.run_for(2000);
}

// Stream s's TCIF and TEIF in LISR (0-3) or HISR (4-7).
std::uint32_t stream_flags(Board &board, const SpiStream &c) {
    constexpr unsigned kShift[4] = {0, 6, 16, 22};
    const std::uint32_t isr = load(board, c.dma + (c.stream < 4 ? kLisr : kHisr));
    return (isr >> kShift[c.stream % 4]) & 0x3D;
}

class DmaSpis : public testing::TestWithParam<SpiStream> {};

TEST_P(DmaSpis, EightBytesBackToBackAtTheBlocksOwnClock) {
    const SpiStream &c = GetParam();
    auto board = dma_board();
    start(*board, c, c.par);
    const auto writes = dma_writes(*board, c.par);
    ASSERT_EQ(writes.size(), 8u);
    // The first two fill the shift register and the buffer; then one per frame, 8 bits of
    // PCLK / 2.
    const Cycle frame = 16 * c.apb_divider;
    for (std::size_t i = 2; i < writes.size(); ++i) EXPECT_EQ(writes[i] - writes[i - 1], frame);
    EXPECT_EQ(stream_flags(*board, c), kTcif0 | kHtif0);
    EXPECT_EQ(load(*board, stream(c.dma, c.stream) + kNdtr), 0u);
}

INSTANTIATE_TEST_SUITE_P(Requests, DmaSpis, testing::ValuesIn(kStreams),
                         [](const testing::TestParamInfo<SpiStream> &info) {
                             return std::string(info.param.name);
                         });

TEST(DmaSpis, Dma1PeripheralPortRefusesApb2) {
    const SpiStream &spi2 = kStreams[0];
    auto board = dma_board();
    start(*board, spi2, kSpi1Dr);  // SPI2's request, SPI1's DR: on APB2
    EXPECT_EQ(stream_flags(*board, spi2), kTeif0);
    EXPECT_EQ(load(*board, stream(kDma1, 4) + kCr) & kEn, 0u);
    EXPECT_TRUE(dma_writes(*board, kSpi1Dr).empty());
}

}  // namespace
}  // namespace corvale::sim::test
