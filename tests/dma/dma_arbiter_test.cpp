// The arbiter of one DMA controller (RM0383 9.3.4): one item at a time, to the asking stream of
// highest software priority (SxCR PL), the lower stream number among equals. Two copies on
// DMA2 read a register each (so the access log shows every item's cycle): the second one,
// enabled while the first runs, takes the controller over or waits for the end as PL says; and
// SPI1 fed by a stream of high priority keeps its frames back to back beside a copy.
#include <gtest/gtest.h>

#include "devices/spi_bus.h"
#include "dma_board.h"
#include "periph/dma.h"

namespace corvale::sim::test {
namespace {

constexpr Cycle kItem = 4;
constexpr std::uint32_t kRccCr = 0x4002'3800, kRccPllcfgr = 0x4002'3804;

constexpr std::uint32_t pl(unsigned level) {
    return level << 16;
}

// The cycles of the DMA's reads of `address` (the log folds evenly spaced repeats).
std::vector<Cycle> dma_reads(const Board &board, std::uint32_t address) {
    std::vector<Cycle> at;
    for (const Access &a : board.access_log())
        if (a.pc == kDmaPc && !a.write && a.address == address)
            for (std::uint32_t k = 0; k < a.repeat; ++k) at.push_back(a.cycle + k * a.period);
    return at;
}

Cycle write_cycle(const Board &board, std::uint32_t address) {
    Cycle at = 0;
    for (const Access &a : board.access_log())
        if (a.write && a.address == address) at = a.cycle;
    return at;
}

// A copy of `items` words from the register `from` into RAM, PL `level`.
void start_copy(Board &board, unsigned s, std::uint32_t from, unsigned items, unsigned level) {
    const std::uint32_t at = stream(kDma2, s);
    store(board, at + kPar, from);
    store(board, at + kM0ar, board.symbol("copy") + 512 * (s % 2));
    store(board, at + kNdtr, items);
    store(board, at + kCr, kDirM2m | psize(4) | msize(4) | kMinc | pl(level) | kEn);
}

struct Contest {
    const char *name;
    unsigned first, first_pl;    // the stream enabled first, with 24 items
    unsigned second, second_pl;  // the one enabled while it runs, with 8
    bool second_wins;
};

class DmaArbiter : public testing::TestWithParam<Contest> {};

TEST_P(DmaArbiter, SecondCopyTakesTheControllerOrWaitsAsPriorityRules) {
    const Contest &c = GetParam();
    auto board = dma_board();
    dma_clocks(*board, false, true);
    start_copy(*board, c.first, kRccCr, 24, c.first_pl);
    start_copy(*board, c.second, kRccPllcfgr, 8, c.second_pl);
    const Cycle first_on = write_cycle(*board, stream(kDma2, c.first) + kCr);
    const Cycle second_on = write_cycle(*board, stream(kDma2, c.second) + kCr);
    board->run_for(400);
    // Read first: the copies' items move in bulk when the controller is next looked at.
    const std::uint32_t lisr = load(*board, kDma2 + kLisr);
    const auto a = dma_reads(*board, kRccCr), b = dma_reads(*board, kRccPllcfgr);
    for (const Diagnostic &d : board->diagnostics()) ADD_FAILURE() << d.message;
    ASSERT_EQ(a.size(), 24u);
    ASSERT_EQ(b.size(), 8u);
    // Every item one slot after the one before, whichever stream it is: the controller never
    // idles while a stream asks, nor moves two at once.
    std::vector<Cycle> all(a);
    all.insert(all.end(), b.begin(), b.end());
    std::sort(all.begin(), all.end());
    EXPECT_EQ(all.front(), first_on + kItem);
    for (std::size_t i = 1; i < all.size(); ++i) ASSERT_EQ(all[i] - all[i - 1], kItem) << i;
    const std::size_t before = static_cast<std::size_t>(
        std::count_if(a.begin(), a.end(), [&](Cycle t) { return t <= second_on; }));
    ASSERT_GT(before, 0u);
    ASSERT_LT(before, 20u);
    if (c.second_wins) {
        // The slot in progress at the enable ends; then all eight, then the rest of the first.
        EXPECT_LE(b.front(), second_on + 2 * kItem);
        EXPECT_EQ(b.back() - b.front(), 7 * kItem);
        EXPECT_EQ(a[before + 1] - b.back(), kItem);
    } else {
        EXPECT_EQ(b.front() - a.back(), kItem);  // the second waits for the end of the first
    }
    EXPECT_EQ(lisr & (kTcif0 | kTcif0 << 6), kTcif0 | kTcif0 << 6);
}

INSTANTIATE_TEST_SUITE_P(
    Priorities, DmaArbiter,
    testing::Values(Contest{"HigherPlTakesOver", 0, 0, 1, 3, true},
                    Contest{"LowerPlWaits", 0, 2, 1, 1, false},
                    Contest{"EqualPlLowerStreamTakesOver", 1, 2, 0, 2, true},
                    Contest{"EqualPlHigherStreamWaits", 0, 2, 1, 2, false},
                    Contest{"HighPlOnTheHigherStreamTakesOver", 0, 1, 1, 2, true}),
    [](const testing::TestParamInfo<Contest> &info) { return std::string(info.param.name); });

// SPI1_TX on stream 3 beside a 100-item copy on stream 0: ranked above it, the stream gets a
// slot between two of the copy's items at each request and the frames stay back to back;
// ranked below, it sends nothing until the copy is done.
class DmaArbiterSpi : public testing::TestWithParam<bool> {};

TEST_P(DmaArbiterSpi, StreamAboveACopyKeepsTheFramesBackToBackOneBelowWaits) {
    const bool spi_above = GetParam();
    auto board = dma_board();
    ASSERT_EQ(board->call("spi_setup", {}).stop.kind, StopReason::Kind::Reached);
    std::vector<std::pair<Cycle, Cycle>> frames;
    board->spi_bus().on_frame_bits = [&frames](std::uint16_t, std::uint16_t, const SpiFrameFormat &,
                                               Cycle start,
                                               Cycle end) { frames.emplace_back(start, end); };
    start_copy(*board, 0, kRccCr, 100, spi_above ? 0 : 3);
    const std::uint32_t s3 = stream(kDma2, 3);
    store(*board, s3 + kNdtr, 16);
    store(*board, s3 + kPar, kSpi1Dr);
    store(*board, s3 + kM0ar, board->symbol("buffer"));
    store(*board, s3 + kCr, chsel(3) | kMinc | kDirM2p | pl(spi_above ? 3 : 0) | kEn);
    store(*board, 0x4001'3004, 2);  // SPI1 CR2 TXDMAEN
    const Cycle asked = write_cycle(*board, 0x4001'3004);
    board->run_for(2000);
    const std::uint32_t lisr = load(*board, kDma2 + kLisr);
    board->spi_bus().on_frame_bits = nullptr;
    EXPECT_EQ(lisr & (kTcif0 | kTcif0 << kStream3Shift), kTcif0 | kTcif0 << kStream3Shift);
    const auto copy = dma_reads(*board, kRccCr);
    ASSERT_EQ(copy.size(), 100u);
    ASSERT_EQ(frames.size(), 16u);
    for (std::size_t i = 1; i < frames.size(); ++i)
        EXPECT_EQ(frames[i].first, frames[i - 1].second) << "frame " << i;
    std::vector<Cycle> writes;
    for (const Access &a : board->access_log())
        if (a.pc == kDmaPc && a.write && a.address == kSpi1Dr) writes.push_back(a.cycle);
    ASSERT_EQ(writes.size(), 16u);
    if (spi_above) {
        EXPECT_LE(writes.front(), asked + 2 * kItem);  // the copy's slot in progress, then its own
        EXPECT_LT(writes.back(), copy.back());
        // The copy ends one slot later for each of the sixteen.
        EXPECT_EQ(copy.back() - copy.front(), (99 + 16) * kItem);
    } else {
        EXPECT_EQ(writes.front(), copy.back() + kItem);
        EXPECT_EQ(copy.back() - copy.front(), 99 * kItem);
    }
}

INSTANTIATE_TEST_SUITE_P(Priorities, DmaArbiterSpi, testing::Bool(),
                         [](const testing::TestParamInfo<bool> &info) {
                             return std::string(info.param ? "SpiAbove" : "SpiBelow");
                         });

}  // namespace
}  // namespace corvale::sim::test
