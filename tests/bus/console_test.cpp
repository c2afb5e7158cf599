// The serial console on USART2: what leaves on the line for each character, when it leaves, and
// the transmit line as an independent decoder reads it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "firmware_run.h"
#include "paths.h"
#include "sigrok.h"
#include "view/vcd.h"

namespace corvale::test {
namespace {

constexpr std::uint32_t kTxe = 1u << 7;
constexpr sim::Cycle kBit = 139;  // 16 MHz / 115200 baud, as BRR divides it

class ConsoleTest : public testing::Test {
  protected:
    void SetUp() override {
        board_ = board_at(firmware_elf(), "main");
        call_ok(*board_, "uart2_rxtx_init");
        board_->clear_access_log();
    }
    // Busy-waits on the image's own delay so that frames in flight reach the line.
    void drain(std::uint32_t ms = 2) { call_ok(*board_, "delay", {ms}); }
    std::uint32_t write_text(const std::string &text) {
        const std::uint32_t zz = board_->symbol("zz");
        board_->write_memory(zz, std::vector<std::uint8_t>(text.begin(), text.end()));
        return call_ok(*board_, "_write", {1, zz, static_cast<std::uint32_t>(text.size())}).r0;
    }
    std::unique_ptr<sim::Board> board_;
};

struct PutcharCase {
    const char *name;
    std::uint32_t ch;   // the int argument, as its 32 bits
    std::uint8_t sent;  // the byte on the line
};

class PutcharTest : public ConsoleTest, public testing::WithParamInterface<PutcharCase> {};

TEST_P(PutcharTest, SendsTheLowByteAndReturnsTheArgument) {
    const PutcharCase &c = GetParam();
    EXPECT_EQ(call_ok(*board_, "__io_putchar", {c.ch}).r0, c.ch);
    drain();
    ASSERT_EQ(board_->console_bytes().size(), 1u);
    EXPECT_EQ(board_->console_bytes()[0].value, c.sent);
    EXPECT_EQ(board_->console_bytes()[0].bit_cycles, kBit);
}

INSTANTIATE_TEST_SUITE_P(
    Characters, PutcharTest,
    testing::Values(PutcharCase{"Letter", 'A', 0x41}, PutcharCase{"AboveByte", 0x141, 0x41},
                    PutcharCase{"MinusOne", 0xFFFF'FFFF, 0xFF}, PutcharCase{"TopByte", 0xFF, 0xFF},
                    PutcharCase{"Nul", 0x00, 0x00}, PutcharCase{"LineFeed", 0x0A, 0x0A}),
    [](const auto &info) { return std::string(info.param.name); });

// TXE is set after the set-up, so the first character is written at the first look; the second
// finds the data register still full and has to wait for it.
TEST_F(ConsoleTest, FirstCharacterLeavesWithoutWaiting) {
    call_ok(*board_, "__io_putchar", {'A'});
    auto log = board_->access_log();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_TRUE(log[0].address == reg::kUsart2Sr && !log[0].write);
    EXPECT_EQ(log[0].repeat, 1u);
    EXPECT_TRUE(log[0].value & kTxe);
    EXPECT_TRUE(log[1].address == reg::kUsart2Dr && log[1].write);
    EXPECT_EQ(log[1].value, 0x41u);

    board_->clear_access_log();
    call_ok(*board_, "__io_putchar", {'B'});
    log = board_->access_log();
    ASSERT_GE(log.size(), 3u);
    EXPECT_TRUE(log[0].address == reg::kUsart2Sr && !(log[0].value & kTxe))
        << "the second character should have had to wait";
    EXPECT_TRUE(log.back().address == reg::kUsart2Dr && log.back().write);
    EXPECT_TRUE(log[log.size() - 2].value & kTxe);
}

// Bytes go out as they are: a text ending in a line feed ends on the line with 0x0A alone.
TEST_F(ConsoleTest, LineFeedLeavesWithoutCarriageReturn) {
    EXPECT_EQ(write_text("ok\n"), 3u);
    drain();
    EXPECT_EQ(board_->console(), "ok\n");
}

// The writer only waits for room in the data register, so the frames of a text follow one
// another with no gap: one 10-bit frame of 139 cycles per bit after the other.
TEST_F(ConsoleTest, TextLeavesBackToBack) {
    const std::string text("U\x00\xFF\n~", 5);
    ASSERT_EQ(write_text(text), 5u);
    drain();
    const auto &bytes = board_->console_bytes();
    ASSERT_EQ(bytes.size(), 5u);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(bytes[i].value, static_cast<std::uint8_t>(text[i]));
        EXPECT_EQ(bytes[i].bit_cycles, kBit);
        if (i > 0) {
            EXPECT_EQ(bytes[i].start - bytes[i - 1].start, 10 * kBit);
        }
    }
}

// The transmit line drawn from the board's serial bytes, read back by sigrok's UART decoder.
TEST_F(ConsoleTest, TransmitLineDecodesToTheBytesSent) {
    namespace fs = std::filesystem;
    const fs::path path =
        fs::temp_directory_path() / ("corvale-console-" + std::to_string(::getpid()) + ".vcd");
    const std::string text("assert \"x\"\n\x00\xFF", 13);
    {
        std::ofstream file(path);
        sim::VcdWriter vcd(file, 16'000'000);
        board_->on_serial([&](const sim::SerialByte &b) { vcd.serial_byte(b); });
        ASSERT_EQ(write_text(text), text.size());
        drain(3);
        vcd.finish(board_->cycles() + 20 * kBit);
    }
    const auto decoded = sigrok_decode(path.string(), "uart:rx=PA2_TX:baudrate=115108", "uart=rx");
    EXPECT_EQ(std::string(decoded.begin(), decoded.end()), text);
    fs::remove(path);
}

}  // namespace
}  // namespace corvale::test
