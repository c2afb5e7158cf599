// DMA2 memory-to-memory copies on the virtual clock: sizes and increments, the flags and the
// stream's interrupt at half and at the end, and the transfer errors of a bad address.
#include <gtest/gtest.h>

#include <unicorn/unicorn.h>

#include <numeric>

#include "dma_board.h"

namespace corvale::sim::test {
namespace {

constexpr Cycle kItem = 4;  // the controller's cycles per item

// Byte i is i * 7 + 3 modulo 256: 3, 10, 17 and so on, wrapping to 6 at i = 37. As 7 is odd, no
// value repeats within 256 bytes, so an item that is lost, doubled or out of place changes the
// result.
std::vector<std::uint8_t> pattern(std::size_t n) {
    std::vector<std::uint8_t> bytes(n);
    for (std::size_t i = 0; i < n; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + 3);
    return bytes;
}

// The cycle of the core's last write to `address`.
Cycle write_cycle(const Board &board, std::uint32_t address) {
    // A later match overwrites an earlier one, and 0 comes back when the log holds no such write.
    Cycle at = 0;
    for (const Access &a : board.access_log())
        if (a.write && a.address == address) at = a.cycle;
    return at;
}

// The cycles of the stream 0 handler's LISR reads.
std::vector<Cycle> handler_reads(const Board &board) {
    // Bit 0 of a function's symbol marks Thumb code; it is cleared so that the address compares
    // with the logged pc.
    const std::uint32_t handler = board.symbol("DMA2_Stream0_IRQHandler") & ~1u;
    std::vector<Cycle> at;
    // The subtraction is unsigned: a pc below the handler wraps to a huge value, so the one
    // comparison checks both ends of its first eight bytes. LISR reads made from elsewhere are
    // left out.
    for (const Access &a : board.access_log())
        if (!a.write && a.address == kDma2 + kLisr && a.pc - handler < 8) at.push_back(a.cycle);
    return at;
}

// One row of the table. The sizes are in bytes and ndtr counts items of psize, so 16 items of 1
// byte with msize 4 move 16 bytes, as four words.
struct Copy {
    const char *name;
    unsigned psize, msize, ndtr;
    bool pinc, minc;
    std::vector<std::uint8_t> expected;  // the destination's first bytes afterwards
};

const std::vector<std::uint8_t> kSource = pattern(64);
// n must not exceed the 64 bytes of kSource, since the iterator arithmetic is unchecked.
std::vector<std::uint8_t> first(std::size_t n) {
    return {kSource.begin(), kSource.begin() + static_cast<std::ptrdiff_t>(n)};
}
std::vector<std::uint8_t> repeated(std::vector<std::uint8_t> unit, std::size_t times) {
    std::vector<std::uint8_t> out;
    for (std::size_t i = 0; i < times; ++i) out.insert(out.end(), unit.begin(), unit.end());
    return out;
}

class DmaCopy : public testing::TestWithParam<Copy> {};

TEST_P(DmaCopy, DestinationHoldsTheItemsAndCompletesAfterNItems) {
    const Copy &c = GetParam();
    auto board = dma_board();
    dma_clocks(*board, false, true);
    const std::uint32_t src = board->symbol("buffer"), dst = board->symbol("copy");
    board->write_memory(src, kSource);
    const std::uint32_t s0 = stream(kDma2, 0);
    // In memory-to-memory mode the peripheral address is the source and the memory address the
    // destination, so psize and pinc describe the reads, msize and minc the writes.
    store(*board, s0 + kPar, src);
    store(*board, s0 + kM0ar, dst);
    store(*board, s0 + kNdtr, c.ndtr);
    store(*board, s0 + kFcr, 0x4);  // DMDIS: through the FIFO
    // EN goes in with the last store, because a running stream ignores changes to its setup.
    store(*board, s0 + kCr,
          kDirM2m | psize(c.psize) | msize(c.msize) | (c.pinc ? kPinc : 0) | (c.minc ? kMinc : 0) |
              kTcie | kEn);
    // The enabling store is the time origin for the window checked at the end.
    const Cycle enabled = write_cycle(*board, s0 + kCr);
    const StopReason stop = board->run_until(
        [&] { return board->read_u32(board->symbol("stream0_irqs")) == 1; }, 100'000);
    ASSERT_EQ(stop.kind, StopReason::Kind::Reached) << stop.message;
    // Four bytes more than expected are read as a guard. They must be zero, which relies on `copy`
    // being untouched on a fresh board.
    const auto copied = board->read_memory(dst, c.expected.size() + 4);
    EXPECT_EQ(std::vector<std::uint8_t>(copied.begin(), copied.end() - 4), c.expected);
    EXPECT_EQ(std::vector<std::uint8_t>(copied.end() - 4, copied.end()),
              std::vector<std::uint8_t>(4, 0));  // nothing past the last item
    // This is LISR as the handler saw it. HTIE is off, so the half transfer set its flag without
    // an interrupt, and both flags are found together at the end.
    EXPECT_EQ(board->read_u32(board->symbol("stream0_lisr")), kTcif0 | kHtif0);
    EXPECT_EQ(load(*board, s0 + kNdtr), 0u);
    EXPECT_EQ(load(*board, s0 + kCr) & kEn, 0u);
    // The handler reads LISR a few cycles after entry (12 to stack, a handful of instructions).
    const auto reads = handler_reads(*board);
    ASSERT_EQ(reads.size(), 1u);
    // With 16 items the read must fall from 64 up to, but not including, 104 cycles after the
    // enable; the 40 cycles of slack cover interrupt entry and the handler's first instructions.
    EXPECT_GE(reads[0], enabled + c.ndtr * kItem);
    EXPECT_LT(reads[0], enabled + c.ndtr * kItem + 40);
}

// The expected bytes follow from ndtr * psize: 6 half-words make 12 bytes, or three words. A fixed
// source repeats its first item, 3 and 10, four times; a fixed destination keeps the last of its
// four words, source bytes 12 to 15.
INSTANTIATE_TEST_SUITE_P(
    SizesAndIncrements, DmaCopy,
    testing::Values(Copy{"Words", 4, 4, 16, true, true, first(64)},
                    Copy{"BytesPackedIntoWords", 1, 4, 16, true, true, first(16)},
                    Copy{"WordsUnpackedIntoBytes", 4, 1, 8, true, true, first(32)},
                    Copy{"HalfWordsIntoWords", 2, 4, 6, true, true, first(12)},
                    Copy{"FixedSourceHalfWords", 2, 2, 4, false, true, repeated(first(2), 4)},
                    Copy{"FixedDestinationWords",
                         4,
                         4,
                         4,
                         true,
                         false,
                         {kSource[12], kSource[13], kSource[14], kSource[15]}}),
    [](const testing::TestParamInfo<Copy> &info) { return std::string(info.param.name); });

// With 64 items the half falls 128 cycles after the enable and the end at 256, far enough apart
// for the handler to clear HTIF before TCIF is set.
TEST(DmaCopyFlags, HalfTransferInterruptAtHalfThenCompleteAtTheEnd) {
    auto board = dma_board();
    dma_clocks(*board, false, true);
    const std::uint32_t s0 = stream(kDma2, 0);
    store(*board, s0 + kPar, board->symbol("buffer"));
    store(*board, s0 + kM0ar, board->symbol("copy"));
    store(*board, s0 + kNdtr, 64);
    store(*board, s0 + kCr, kDirM2m | psize(4) | msize(4) | kPinc | kMinc | kHtie | kTcie | kEn);
    const Cycle enabled = write_cycle(*board, s0 + kCr);
    const auto irqs = [&] { return board->read_u32(board->symbol("stream0_irqs")); };
    ASSERT_EQ(board->run_until([&] { return irqs() == 1; }, 100'000).kind,
              StopReason::Kind::Reached);
    EXPECT_EQ(board->read_u32(board->symbol("stream0_lisr")), kHtif0);
    ASSERT_EQ(board->run_until([&] { return irqs() == 2; }, 100'000).kind,
              StopReason::Kind::Reached);
    // TCIF stands alone here because the handler cleared HTIF on its first run; a flag left
    // standing would show up in this value.
    EXPECT_EQ(board->read_u32(board->symbol("stream0_lisr")), kTcif0);
    const auto reads = handler_reads(*board);
    ASSERT_EQ(reads.size(), 2u);
    EXPECT_GE(reads[0], enabled + 32 * kItem);
    EXPECT_LT(reads[0], enabled + 32 * kItem + 40);
    EXPECT_GE(reads[1], enabled + 64 * kItem);
    EXPECT_LT(reads[1], enabled + 64 * kItem + 40);
    // A flag still set would keep the line high and enter the handler again, raising the count
    // above 2.
    board->run_for(1000);
    EXPECT_EQ(irqs(), 2u);  // the handler cleared the flags: the line is low
}

TEST(DmaCopyFlags, InterruptOnTimeWhileTheCoreComputes) {
    auto board = dma_board();
    dma_clocks(*board, false, true);
    const std::uint32_t s0 = stream(kDma2, 0);
    store(*board, s0 + kPar, board->symbol("buffer"));
    store(*board, s0 + kM0ar, board->symbol("copy"));
    store(*board, s0 + kNdtr, 100);
    // The size fields are left at zero, which means bytes on both sides: 100 items, due 400 cycles
    // after the enable.
    store(*board, s0 + kCr, kDirM2m | kPinc | kMinc | kTcie | kEn);
    const Cycle enabled = write_cycle(*board, s0 + kCr);
    // The core is moved to `spin` once the stream is running, so the interrupt has to break into
    // busy code instead of the `idle` loop.
    board->set_reg(UC_ARM_REG_PC, board->symbol("spin") & ~1u);
    ASSERT_EQ(board
                  ->run_until([&] { return board->read_u32(board->symbol("stream0_irqs")) == 1; },
                              100'000)
                  .kind,
              StopReason::Kind::Reached);
    const auto reads = handler_reads(*board);
    ASSERT_EQ(reads.size(), 1u);
    EXPECT_GE(reads[0], enabled + 100 * kItem);
    EXPECT_LT(reads[0], enabled + 100 * kItem + 40);
}

// A zero source or destination stands for a good RAM address, so each row names just the address
// that should fail.
struct BadCopy {
    const char *name;
    std::uint32_t dma, source, destination;
    std::uint32_t ndtr_left;  // the items read before the failing access
};

class DmaTransferError : public testing::TestWithParam<BadCopy> {};

TEST_P(DmaTransferError, SetsTeifClearsEnAndInterrupts) {
    const BadCopy &c = GetParam();
    auto board = dma_board();
    dma_clocks(*board, true, true);
    const std::uint32_t ram = board->symbol("buffer");
    const std::uint32_t s0 = stream(c.dma, 0);
    store(*board, s0 + kPar, c.source ? c.source : ram);
    // Eight words take 32 bytes, so an offset of 512 keeps the two default areas apart.
    store(*board, s0 + kM0ar, c.destination ? c.destination : ram + 512);
    store(*board, s0 + kNdtr, 8);
    store(*board, s0 + kCr, kDirM2m | psize(4) | msize(4) | kPinc | kMinc | kTeie | kEn);
    // The run has a fixed length because the DMA1 row has no handler count to wait for; eight
    // items need 32 cycles at most.
    board->run_for(200);
    // DMA2's handler has already cleared the flag by now, while DMA1's is still standing in LISR.
    EXPECT_EQ(load(*board, c.dma + kLisr), c.dma == kDma2 ? 0u : kTeif0);
    EXPECT_EQ(load(*board, s0 + kCr) & kEn, 0u);
    if (c.dma == kDma2) {  // the handler saw TEIF and cleared it
        EXPECT_EQ(board->read_u32(board->symbol("stream0_irqs")), 1u);
        EXPECT_EQ(board->read_u32(board->symbol("stream0_lisr")), kTeif0);
    }
    // NDTR falls as items are read, not as they are written: a failed first read leaves 8, and a
    // failed first drain after two words leaves 6.
    EXPECT_EQ(load(*board, s0 + kNdtr), c.ndtr_left);
}

// The last row has good addresses; there the error comes from asking DMA1 for a memory-to-memory
// copy at all.
INSTANTIATE_TEST_SUITE_P(
    BadAddresses, DmaTransferError,
    // The destination is first written when the FIFO reaches its threshold (half: two words).
    testing::Values(BadCopy{"SourceInAGapOfTheMap", kDma2, 0x3000'0000, 0, 8},
                    BadCopy{"DestinationInFlashAtTheFirstDrain", kDma2, 0, 0x0800'1000, 6},
                    BadCopy{"SourceInThePrivatePeripheralBus", kDma2, 0xE000'E010, 0, 8},
                    BadCopy{"MemoryToMemoryOnDma1", kDma1, 0, 0, 8}),
    [](const testing::TestParamInfo<BadCopy> &info) { return std::string(info.param.name); });

}  // namespace
}  // namespace corvale::sim::test
