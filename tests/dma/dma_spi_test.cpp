// SPI1 fed by DMA2 stream 3 (SPI1_TX, channel 3): the panel gets the same bytes as from the
// polled upload, back to back at the serial clock's limit, while the core sleeps in WFI; and a
// circular stream sends its buffer again and again.
#include <gtest/gtest.h>

#include "devices/spi_bus.h"
#include "dma_board.h"
#include "periph/dma.h"

namespace corvale::sim::test {
namespace {

constexpr std::size_t kBytes = 1024;
constexpr Cycle kFrameCycles = 16;  // 8 bits at PCLK2 / 2, HCLK = PCLK2 = 16 MHz (HSI)

struct Frame {
    std::uint8_t mosi;
    Cycle start, end;
};

struct Upload {
    std::vector<Frame> frames;
    SpiBus::Transaction bracket;
    std::uint64_t instructions = 0;
};

Upload upload(Board &board, const char *function) {
    Upload u;
    board.spi_bus().on_frame_bits = [&u](std::uint16_t mosi, std::uint16_t, const SpiFrameFormat &,
                                         Cycle start, Cycle end) {
        u.frames.push_back({static_cast<std::uint8_t>(mosi), start, end});
    };
    board.spi_bus().clear_transactions();
    const std::uint64_t before = board.instructions();
    const CallResult r = board.call(function, {board.symbol("buffer"), kBytes}, {}, 1'000'000);
    EXPECT_EQ(r.stop.kind, StopReason::Kind::Reached) << r.stop.message;
    u.instructions = board.instructions() - before;
    board.spi_bus().on_frame_bits = nullptr;
    EXPECT_EQ(board.spi_bus().transactions().size(), 1u);
    if (!board.spi_bus().transactions().empty()) u.bracket = board.spi_bus().transactions().back();
    return u;
}

std::unique_ptr<Board> spi_board() {
    auto board = dma_board();
    std::vector<std::uint8_t> bytes(kBytes);
    for (std::size_t i = 0; i < kBytes; ++i) bytes[i] = static_cast<std::uint8_t>(i * 13 + 5);
    board->write_memory(board->symbol("buffer"), bytes);
    const CallResult r = board->call("spi_setup", {});
    EXPECT_EQ(r.stop.kind, StopReason::Kind::Reached) << r.stop.message;
    return board;
}

TEST(DmaSpi, UploadByDmaSendsThePolledBytesAtTheWireLimitWhileTheCoreSleeps) {
    auto board = spi_board();
    const Upload polled = upload(*board, "upload_polled");
    const Upload dma = upload(*board, "upload_dma");
    ASSERT_EQ(dma.frames.size(), kBytes);
    EXPECT_EQ(dma.bracket.device, SpiBus::kPanelName);
    EXPECT_EQ(dma.bracket.mosi, polled.bracket.mosi);
    EXPECT_EQ(dma.bracket.mosi, board->read_memory(board->symbol("buffer"), kBytes));
    // Back to back: each frame starts where the one before ended.
    for (std::size_t i = 1; i < dma.frames.size(); ++i)
        ASSERT_EQ(dma.frames[i].start, dma.frames[i - 1].end) << "frame " << i;
    const Cycle wire = dma.frames.back().end - dma.frames.front().start;
    EXPECT_EQ(wire, kBytes * kFrameCycles);  // 1.024 ms at 16 MHz
    // The bracket adds the set-up before the first frame and the BSY wait after the last.
    const Cycle bracket = dma.bracket.end - dma.bracket.start;
    EXPECT_GT(bracket, wire);
    EXPECT_LT(bracket, wire + 150);
    RecordProperty("wire_cycles", std::to_string(wire));
    RecordProperty("bracket_cycles", std::to_string(bracket));
    EXPECT_EQ(board->read_u32(board->symbol("stream3_irqs")), 1u);
    EXPECT_EQ(board->read_u32(board->symbol("stream3_lisr")) >> kStream3Shift & 0x3D,
              kTcif0 | kHtif0);
    // Polling runs several instructions a byte; the DMA upload a few dozen in all.
    EXPECT_GT(polled.instructions, 4 * kBytes);
    EXPECT_LT(dma.instructions, 100u);
    // The DMA's DR writes are in the access log, by no instruction.
    std::size_t dma_writes = 0;
    for (const Access &a : board->access_log())
        dma_writes += a.pc == kDmaPc && a.write && a.address == kSpi1Dr;
    EXPECT_EQ(dma_writes, kBytes);
    // Nothing went wrong on the bus: the stream's byte items (PSIZE 8) are DR's normal access
    // for 8-bit frames.
    for (const Diagnostic &d : board->diagnostics()) ADD_FAILURE() << d.message;
}

TEST(DmaSpi, CircularStreamReloadsNdtrAndSendsItsBufferAgain) {
    auto board = spi_board();
    board->write_memory(board->symbol("buffer"), {'A', 'B', 'C', 'D'});
    std::vector<std::uint8_t> sent;
    board->spi_bus().on_frame_bits = [&sent](std::uint16_t mosi, std::uint16_t,
                                             const SpiFrameFormat &, Cycle, Cycle) {
        sent.push_back(static_cast<std::uint8_t>(mosi));
    };
    const std::uint32_t s3 = stream(kDma2, 3);
    const std::uint32_t cr = chsel(3) | kMinc | kDirM2p | kCirc | kEn;
    store(*board, s3 + kNdtr, 4);
    store(*board, s3 + kPar, kSpi1Dr);
    store(*board, s3 + kM0ar, board->symbol("buffer"));
    store(*board, s3 + kCr, cr);
    store(*board, 0x4001'3004, 2);  // SPI1 CR2 TXDMAEN
    board->run_for(10 * kFrameCycles + 8);
    const std::uint32_t ndtr = load(*board, s3 + kNdtr);
    EXPECT_GE(ndtr, 1u);
    EXPECT_LE(ndtr, 4u);
    EXPECT_EQ(load(*board, s3 + kCr), cr);  // still enabled
    EXPECT_EQ(load(*board, kDma2 + kLisr) >> kStream3Shift, kTcif0 | kHtif0);
    ASSERT_GE(sent.size(), 10u);
    for (std::size_t i = 0; i < sent.size(); ++i)
        EXPECT_EQ(sent[i], "ABCD"[i % 4]) << "frame " << i;
    board->spi_bus().on_frame_bits = nullptr;
}

}  // namespace
}  // namespace corvale::sim::test
