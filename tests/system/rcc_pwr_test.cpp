// RCC's reset registers and PWR's regulator scale on the virtual board, driven through the
// flash probe image's write_word/read_word helpers: a pulse on an RSTR bit puts that block's
// registers back to their reset values (and no other block's); HCLK above what VOS's scale allows
// once the PLL runs is reported in words.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "corvale/sim/board.h"
#include "paths.h"

namespace corvale::sim::test {
namespace {

constexpr std::uint32_t kRcc = 0x4002'3800;
constexpr std::uint32_t kAhb1Rstr = kRcc + 0x10, kApb1Rstr = kRcc + 0x20, kAhb1Enr = kRcc + 0x30,
                        kApb1Enr = kRcc + 0x40;

struct Probe {
    std::unique_ptr<Board> board = std::make_unique<Board>();
    Probe() {
        board->load_elf(corvale::test::test_image("flash_probe"));
        EXPECT_EQ(board->run_until_symbol("idle", 200'000).kind, StopReason::Kind::Reached);
    }
    void write(std::uint32_t address, std::uint32_t value) {
        EXPECT_EQ(board->call("write_word", {address, value}).stop.kind, StopReason::Kind::Reached);
    }
    std::uint32_t read(std::uint32_t address) { return board->call("read_word", {address}).r0; }
};

struct ResetCase {
    const char *name;
    std::uint32_t enable, reset, bit;  // RCC registers and the block's bit
    std::uint32_t reg, written, reset_value;
    std::uint32_t other_reg, other_written;  // a block on the same bus keeps its registers
};
class BlockResets : public ::testing::TestWithParam<ResetCase> {};

TEST_P(BlockResets, PutTheBlockBackAndNothingElse) {
    const ResetCase c = GetParam();
    Probe p;
    p.write(kAhb1Enr, 1u << 0 | 1u << 12);   // GPIOA, CRC
    p.write(kApb1Enr, 1u << 11 | 1u << 28);  // WWDG, PWR
    p.write(c.reg, c.written);
    p.write(c.other_reg, c.other_written);
    const std::uint32_t changed = p.read(c.reg), other = p.read(c.other_reg);
    ASSERT_NE(changed, c.reset_value);
    p.write(c.reset, 1u << c.bit);
    p.write(c.reset, 0);
    EXPECT_EQ(p.read(c.reg), c.reset_value);
    EXPECT_EQ(p.read(c.other_reg), other);
    EXPECT_NE(p.read(c.enable) & (1u << c.bit), 0u) << "the clock enable stays";
    for (const Diagnostic &d : p.board->diagnostics())
        EXPECT_EQ(d.message.find("peripheral reset"), std::string::npos) << d.message;
}

INSTANTIATE_TEST_SUITE_P(
    Rcc, BlockResets,
    ::testing::Values(
        ResetCase{"Crc", kAhb1Enr, kAhb1Rstr, 12, 0x4002'3000, 0x1234'5678, 0xFFFF'FFFF,
                  0x4002'0014, 0x20},  // CRC DR; GPIOA ODR kept
        ResetCase{"Gpioa", kAhb1Enr, kAhb1Rstr, 0, 0x4002'0014, 0x20, 0, 0x4002'3004, 0x5A},
        ResetCase{"Wwdg", kApb1Enr, kApb1Rstr, 11, 0x4000'2C04, 0x50, 0x7F, 0x4000'7000,
                  0x4000},  // WWDG CFR; PWR CR (VOS 01) kept
        ResetCase{"Pwr", kApb1Enr, kApb1Rstr, 28, 0x4000'7000, 0x4000, 0xC000, 0x4000'2C04, 0x50}),
    [](const auto &info) { return std::string(info.param.name); });

// 84 MHz from the PLL (HSI / 16 x 336 / 4) under scale 3 (VOS 01, 64 MHz at most).
TEST(Pwr, HclkAboveTheRegulatorScaleIsReported) {
    for (const std::uint32_t vos : {1u, 2u}) {
        SCOPED_TRACE(vos);
        Probe p;
        p.write(kApb1Enr, 1u << 28);
        p.write(0x4000'7000, vos << 14);
        p.write(0x4002'3C00, 2);                                     // FLASH ACR: 2 wait states
        p.write(kRcc + 0x04, 16 | 336u << 6 | 1u << 16 | 7u << 24);  // PLLCFGR
        p.write(kRcc, p.read(kRcc) | 1u << 24);                      // PLLON
        ASSERT_NE(p.read(kRcc) & (1u << 25), 0u) << "PLLRDY";
        EXPECT_NE(p.read(0x4000'7004) & (1u << 14), 0u) << "VOSRDY once the PLL runs";
        p.write(kRcc + 0x08, 2);  // SW = PLL
        ASSERT_EQ(p.read(kRcc + 0x08) & 0xC, 0x8u) << "SWS = PLL";
        EXPECT_EQ(p.board->hclk_hz(), 84'000'000u);
        bool reported = false;
        for (const Diagnostic &d : p.board->diagnostics())
            reported |=
                d.kind == Diagnostic::Kind::GuestError &&
                d.message.find("HCLK 84 MHz exceeds regulator scale 3") != std::string::npos;
        EXPECT_EQ(reported, vos == 1) << "scale 2 allows 84 MHz";
    }
}

}  // namespace
}  // namespace corvale::sim::test
