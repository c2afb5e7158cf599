// The CRC unit (RM0383 section 4) on the watchdog probe image: crc_words() enables CRCEN,
// resets the unit through CR and feeds words to DR. Each result is checked against a CRC-32
// (polynomial 0x04C11DB7, MSB first, init 0xFFFFFFFF, no reflection, no final XOR) computed
// here byte by byte from the words' big-endian bytes, a different route from the unit's.
#include <gtest/gtest.h>

#include <vector>

#include "corvale/sim/board.h"
#include "paths.h"

namespace corvale::sim::test {
namespace {

std::uint32_t crc32_mpeg2(const std::vector<std::uint32_t> &words) {
    std::uint32_t crc = 0xFFFF'FFFF;
    for (std::uint32_t w : words) {
        for (int shift = 24; shift >= 0; shift -= 8) {
            crc ^= ((w >> shift) & 0xFFu) << 24;
            for (int bit = 0; bit < 8; ++bit)
                crc = (crc & 0x8000'0000u) ? (crc << 1) ^ 0x04C1'1DB7u : crc << 1;
        }
    }
    return crc;
}

TEST(CrcUnit, KnownVectorsFromAReset) {
    Board board;
    board.load_elf(corvale::test::test_image("watchdog_probe"));
    ASSERT_EQ(board.run_until_symbol("idle", 10'000).kind, StopReason::Kind::Reached);
    const std::uint32_t input = board.symbol("crc_input");
    // 0x12345678 alone gives 0xDF8A8A2B, the value ST's own application notes quote.
    EXPECT_EQ(crc32_mpeg2({0x1234'5678}), 0xDF8A'8A2Bu);
    for (const std::vector<std::uint32_t> &words : std::vector<std::vector<std::uint32_t>>{
             {}, {0x1234'5678}, {0, 0, 0}, {0xFFFF'FFFF, 0x8000'0001, 0xDEAD'BEEF, 0x0102'0304}}) {
        SCOPED_TRACE(words.size());
        for (std::size_t i = 0; i < words.size(); ++i)
            board.write_u32(input + 4 * static_cast<std::uint32_t>(i), words[i]);
        const CallResult r =
            board.call("crc_words", {input, static_cast<std::uint32_t>(words.size())});
        ASSERT_EQ(r.stop.kind, StopReason::Kind::Reached) << r.stop.message;
        EXPECT_EQ(r.r0, crc32_mpeg2(words)) << std::hex << r.r0;
    }
    EXPECT_TRUE(board.diagnostics().empty()) << board.diagnostics().front().message;
}

}  // namespace
}  // namespace corvale::sim::test
