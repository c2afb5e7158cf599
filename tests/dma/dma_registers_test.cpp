// DMA1 and DMA2's registers as RM0383 9.5 gives them: reset values, read-only and
// write-1-to-clear flags, the bits a running stream protects, and the clock gate.
#include <gtest/gtest.h>

#include "dma_board.h"

namespace corvale::sim::test {
namespace {

// The offset counts from the stream's own base, and `written` has to differ from `reset`, or the
// test could not tell a reset from a register left alone.
struct Register {
    const char *name;
    std::uint32_t offset, written, reset;
};
// The SxCR value has bit 0, EN, clear. No stream starts, so the registers written after it in each
// round stay open to writes.
constexpr Register kStreamRegisters[] = {
    {"SxCR", kCr, 0x0E03'7FDE, 0x0000'0000}, {"SxNDTR", kNdtr, 0xBEEF, 0},
    {"SxPAR", kPar, 0x4001'300C, 0},         {"SxM0AR", kM0ar, 0x2000'0100, 0},
    {"SxM1AR", kM1ar, 0x2000'0200, 0},       {"SxFCR", kFcr, 0x87, 0x0000'0021},
};

TEST(DmaRegisters, ResetValuesOfEveryStreamAfterWrites) {
    auto board = dma_board();
    dma_clocks(*board, true, true);
    for (std::uint32_t dma : {kDma1, kDma2})
        for (unsigned s = 0; s < 8; ++s)
            for (const Register &r : kStreamRegisters)
                store(*board, stream(dma, s) + r.offset, r.written);
    // One readback shows that the stores landed; had they been ignored, the reset values below
    // would prove nothing.
    EXPECT_EQ(load(*board, stream(kDma2, 5) + kNdtr), 0xBEEFu);  // the writes took
    board->reset();
    ASSERT_EQ(board->run_until_symbol("idle", 10'000).kind, StopReason::Kind::Reached);
    // The reset takes the core through start-up again, so both clocks are switched on once more
    // before the registers are read.
    dma_clocks(*board, true, true);
    for (std::uint32_t dma : {kDma1, kDma2}) {
        EXPECT_EQ(load(*board, dma + kLisr), 0u);
        EXPECT_EQ(load(*board, dma + kHisr), 0u);
        for (unsigned s = 0; s < 8; ++s)
            for (const Register &r : kStreamRegisters) {
                // Skipping the two characters "Sx" lets the stream number take their place, as in
                // "DMA2 S5NDTR".
                SCOPED_TRACE(fmt::format("DMA{} S{}{}", dma == kDma1 ? 1 : 2, s, r.name + 2));
                EXPECT_EQ(load(*board, stream(dma, s) + r.offset), r.reset);
            }
    }
}

// A one-item copy leaves stream 0 with HTIF and TCIF set.
void flag_stream0(Board &board) {
    store(board, stream(kDma2, 0) + kPar, board.symbol("buffer"));
    store(board, stream(kDma2, 0) + kM0ar, board.symbol("copy"));
    store(board, stream(kDma2, 0) + kNdtr, 1);
    store(board, stream(kDma2, 0) + kCr, kDirM2m | kEn);
    board.run_for(100);
}

TEST(DmaRegisters, FlagsAreReadOnlyAndClearedByWritingOnesToIfcr) {
    auto board = dma_board();
    dma_clocks(*board, false, true);
    flag_stream0(*board);
    ASSERT_EQ(load(*board, kDma2 + kLisr), kHtif0 | kTcif0);
    store(*board, kDma2 + kLisr, 0);  // read-only
    EXPECT_EQ(load(*board, kDma2 + kLisr), kHtif0 | kTcif0);
    // HIFCR serves streams 4 to 7, so even all ones must leave stream 0's flags alone.
    store(*board, kDma2 + kHifcr, 0xFFFF'FFFF);  // the other half's streams
    EXPECT_EQ(load(*board, kDma2 + kLisr), kHtif0 | kTcif0);
    // The flags are cleared one at a time to show that a zero bit leaves its flag set.
    store(*board, kDma2 + kLifcr, kTcif0);
    EXPECT_EQ(load(*board, kDma2 + kLisr), kHtif0);
    EXPECT_EQ(load(*board, kDma2 + kLifcr), 0u);  // write-only: reads 0
    store(*board, kDma2 + kLifcr, kHtif0);
    EXPECT_EQ(load(*board, kDma2 + kLisr), 0u);
}

TEST(DmaRegisters, RunningStreamKeepsItsSetupAndStopsWhenEnCleared) {
    auto board = dma_board();
    dma_clocks(*board, false, true);
    // SPI1_TX on stream 3 with SPI1 off: enabled, waiting for a request that never comes.
    const std::uint32_t cr = chsel(3) | kMinc | kDirM2p | kEn;
    store(*board, stream(kDma2, 3) + kNdtr, 8);
    store(*board, stream(kDma2, 3) + kCr, cr);
    // Both stores come while EN is set and must be dropped: NDTR stays at 8 and CIRC stays clear.
    store(*board, stream(kDma2, 3) + kNdtr, 2);
    store(*board, stream(kDma2, 3) + kCr, cr | kCirc);
    EXPECT_EQ(load(*board, stream(kDma2, 3) + kNdtr), 8u);
    EXPECT_EQ(load(*board, stream(kDma2, 3) + kCr), cr);
    store(*board, stream(kDma2, 3) + kCr, cr & ~kEn);
    EXPECT_EQ(load(*board, stream(kDma2, 3) + kCr), cr & ~kEn);
    // The whole register is compared, so HTIF must be clear too: the stream stopped with all 8
    // items left, short of its half.
    EXPECT_EQ(load(*board, kDma2 + kLisr), kTcif0 << kStream3Shift);  // disabled: TCIF
}

TEST(DmaRegisters, ClockOffIgnoresWritesAndCopiesNothing) {
    auto board = dma_board();
    // This also turns off the DMA2 clock that the probe image left on.
    dma_clocks(*board, false, false);
    board->write_memory(board->symbol("buffer"), {1, 2, 3, 4});
    flag_stream0(*board);
    // The clock comes back before the checks so that the loads reach the registers. Zeros then
    // mean that the earlier stores were lost, not held back until now.
    dma_clocks(*board, false, true);
    EXPECT_EQ(load(*board, stream(kDma2, 0) + kCr), 0u);
    EXPECT_EQ(load(*board, stream(kDma2, 0) + kNdtr), 0u);
    EXPECT_EQ(load(*board, kDma2 + kLisr), 0u);
    EXPECT_EQ(board->read_u32(board->symbol("copy")), 0u);
    // The ignored access must also be reported, in a diagnostic that names the missing enable bit.
    bool reported = false;
    for (const Diagnostic &d : board->diagnostics())
        reported |= d.message.find("DMA2EN") != std::string::npos;
    EXPECT_TRUE(reported);
}

}  // namespace
}  // namespace corvale::sim::test
