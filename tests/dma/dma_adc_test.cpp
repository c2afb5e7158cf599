// ADC1's DMA request (RM0383 11.8.1, DMA2 stream 0 channel 0): continuous conversions of
// VREFINT land in memory one half-word per conversion, each read from DR as it completes.
#include <gtest/gtest.h>

#include "dma_board.h"
#include "periph/dma.h"

namespace corvale::sim::test {
namespace {

constexpr std::uint32_t kRccApb2Enr = 0x4002'3844;
constexpr unsigned kAdc1En = 8;
constexpr std::uint32_t kAdc = 0x4001'2000, kAdcCr2 = 0x08, kAdcSmpr1 = 0x0C, kAdcSqr3 = 0x34,
                        kAdcDr = 0x4C, kAdcCcr = 0x304;
constexpr std::uint32_t kAdon = 1u << 0, kCont = 1u << 1, kDmaBit = 1u << 8, kSwstart = 1u << 30,
                        kTsvrefe = 1u << 23;
constexpr Cycle kConversion = (480 + 12) * 2;  // 480-cycle sample, 12 bits, ADC clock PCLK2 / 2

TEST(DmaAdc, ContinuousConversionsLandInMemoryAsTheyComplete) {
    auto board = dma_board();
    dma_clocks(*board, false, true);
    store(*board, kRccApb2Enr, 1u << kAdc1En);
    store(*board, kAdc + kAdcCcr, kTsvrefe);
    store(*board, kAdc + kAdcSmpr1, 7u << 21);  // SMP17: 480 cycles
    store(*board, kAdc + kAdcSqr3, 17);         // SQ1: VREFINT
    const std::uint32_t s0 = stream(kDma2, 0), copy = board->symbol("copy");
    store(*board, s0 + kNdtr, 4);
    store(*board, s0 + kPar, kAdc + kAdcDr);
    store(*board, s0 + kM0ar, copy);
    store(*board, s0 + kCr, chsel(0) | psize(2) | msize(2) | kMinc | kEn);
    store(*board, kAdc + kAdcCr2, kAdon | kCont | kDmaBit);
    store(*board, kAdc + kAdcCr2, kAdon | kCont | kDmaBit | kSwstart);
    board->run_for(5 * kConversion);
    const auto bytes = board->read_memory(copy, 10);
    std::vector<unsigned> codes;
    for (std::size_t i = 0; i < 5; ++i) codes.push_back(bytes[2 * i] | bytes[2 * i + 1] << 8);
    // 1.21 V of 3.3 V in 12 bits; the fifth half-word is past NDTR.
    EXPECT_EQ(codes, (std::vector<unsigned>{1502, 1502, 1502, 1502, 0}));
    EXPECT_EQ(load(*board, kDma2 + kLisr), kTcif0 | kHtif0);
    // The DMA's DR reads, alike and evenly spaced, fold into one entry of the log.
    std::vector<Access> reads;
    for (const Access &a : board->access_log())
        if (a.pc == kDmaPc && !a.write && a.address == kAdc + kAdcDr) reads.push_back(a);
    ASSERT_EQ(reads.size(), 1u);
    EXPECT_EQ(reads[0].repeat, 4u);
    EXPECT_EQ(reads[0].period, kConversion);
}

}  // namespace
}  // namespace corvale::sim::test
