// USART2's requests (RM0383 19.3.13, DMA1 stream 6 and stream 5 on channel 4): a message leaves
// on the console byte after byte, each frame starting where the one before ended; bytes that
// arrive back to back each reach memory as they land.
#include <gtest/gtest.h>

#include "dma_board.h"
#include "periph/dma.h"

namespace corvale::sim::test {
namespace {

constexpr std::uint32_t kRccApb1Enr = 0x4002'3840;
constexpr unsigned kUsart2En = 17;
constexpr std::uint32_t kUsart2 = 0x4000'4400, kUsartDr = 0x04, kUsartBrr = 0x08, kUsartCr1 = 0x0C,
                        kUsartCr3 = 0x14;
constexpr std::uint32_t kUe = 1u << 13, kTe = 1u << 3, kRe = 1u << 2, kDmat = 1u << 7,
                        kDmar = 1u << 6;
constexpr std::uint32_t kUsartSr = 0x00, kOre = 1u << 3;
constexpr std::uint32_t kBrr115200 = 0x8B;  // 16 MHz / 115200 = 138.9 -> 8.6875 * 16

TEST(DmaUsart, Usart2SendsAMessageByDma) {
    auto board = dma_board();
    const std::string message = "DMA to the console\n";
    board->write_memory(board->symbol("buffer"),
                        std::vector<std::uint8_t>(message.begin(), message.end()));
    dma_clocks(*board, true, false);
    store(*board, kRccApb1Enr, 1u << kUsart2En);
    store(*board, kUsart2 + kUsartBrr, kBrr115200);
    store(*board, kUsart2 + kUsartCr1, kUe | kTe);
    const std::uint32_t s6 = stream(kDma1, 6);
    store(*board, s6 + kNdtr, static_cast<std::uint32_t>(message.size()));
    store(*board, s6 + kPar, kUsart2 + kUsartDr);
    store(*board, s6 + kM0ar, board->symbol("buffer"));
    store(*board, s6 + kCr, chsel(4) | kMinc | kDirM2p | kEn);
    store(*board, kUsart2 + kUsartCr3, kDmat);
    board->run_for(static_cast<Cycle>(message.size() + 2) * 10 * 139);
    EXPECT_EQ(board->console(), message);
    const auto &bytes = board->console_bytes();
    ASSERT_EQ(bytes.size(), message.size());
    for (std::size_t i = 1; i < bytes.size(); ++i)
        EXPECT_EQ(bytes[i].start - bytes[i - 1].start, 10 * bytes[i].bit_cycles) << "byte " << i;
    EXPECT_EQ((load(*board, kDma1 + kHisr) >> 16) & 0x3D, kTcif0 | kHtif0);  // stream 6
    EXPECT_EQ(load(*board, s6 + kCr) & kEn, 0u);
    for (const Diagnostic &d : board->diagnostics()) ADD_FAILURE() << d.message;  // byte writes
}

// A stream with PSIZE byte reads DR a byte at a time, the usual way: no report. Each byte is read
// one frame after the one before, as its stop bit ends, so none is overrun.
TEST(DmaUsart, Usart2ReceivesBackToBackBytesByDma) {
    auto board = dma_board();
    dma_clocks(*board, true, false);
    store(*board, kRccApb1Enr, 1u << kUsart2En);
    store(*board, kUsart2 + kUsartBrr, kBrr115200);
    store(*board, kUsart2 + kUsartCr3, kDmar);
    const std::uint32_t s5 = stream(kDma1, 5);
    const std::string message = "hello\r";
    store(*board, s5 + kNdtr, static_cast<std::uint32_t>(message.size()));
    store(*board, s5 + kPar, kUsart2 + kUsartDr);
    store(*board, s5 + kM0ar, board->symbol("buffer"));
    store(*board, s5 + kCr, chsel(4) | kMinc | kEn);
    board->uart_input(2, std::vector<std::uint8_t>(message.begin(), message.end()));
    store(*board, kUsart2 + kUsartCr1, kUe | kRe);
    const Cycle start = board->cycles();
    board->run_for(static_cast<Cycle>(message.size() + 1) * 10 * 139);

    const std::vector<std::uint8_t> got =
        board->read_memory(board->symbol("buffer"), message.size());
    EXPECT_EQ(std::string(got.begin(), got.end()), message);
    EXPECT_EQ(load(*board, kUsart2 + kUsartSr) & kOre, 0u);
    EXPECT_EQ((load(*board, kDma1 + kHisr) >> 6) & 0x3D, kTcif0 | kHtif0);  // stream 5
    std::vector<Cycle> reads;
    for (const Access &a : board->access_log())  // equal reads are kept as one entry
        if (a.address == kUsart2 + kUsartDr && !a.write)
            for (std::uint32_t r = 0; r < a.repeat; ++r) reads.push_back(a.cycle + r * a.period);
    ASSERT_EQ(reads.size(), message.size());
    const Cycle frame = 16'000'000 * 10 / 115'200;  // at the console's rate, as it sends
    EXPECT_LE(reads[0] - start, frame + Dma::kItemCycles);
    for (std::size_t i = 1; i < reads.size(); ++i)
        EXPECT_EQ(reads[i] - reads[i - 1], frame) << "byte " << i;
    for (const Diagnostic &d : board->diagnostics()) ADD_FAILURE() << d.message;
}

}  // namespace
}  // namespace corvale::sim::test
