// The bring-up of the console, the SPI pins, the chip selects and SPI1 as the register bus sees
// it: every step its own read-modify-write (or whole write) in order, nothing else touched, and
// the registers and pins left as the bus and the console need them.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "firmware_run.h"
#include "paths.h"
#include "register_script.h"

namespace corvale::test {
namespace {

using namespace reg;

Script uart_script() {
    return {set(kRccAhb1enr, 1u << 0),   clear(kGpioaModer, 1u << 4), set(kGpioaModer, 1u << 5),
            set(kGpioaAfrl, 1u << 8),    set(kGpioaAfrl, 1u << 9),    set(kGpioaAfrl, 1u << 10),
            clear(kGpioaAfrl, 1u << 11), clear(kGpioaModer, 1u << 6), set(kGpioaModer, 1u << 7),
            set(kGpioaAfrl, 1u << 12),   set(kGpioaAfrl, 1u << 13),   set(kGpioaAfrl, 1u << 14),
            clear(kGpioaAfrl, 1u << 15), set(kRccApb1enr, 1u << 17),  assign(kUsart2Brr, 139),
            assign(kUsart2Cr1, 0x0C),    set(kUsart2Cr1, 1u << 13)};
}
Script spi_pins_script() {
    return {set(kRccAhb1enr, 1u << 0), set(kGpioaModer, 0xA800), clear(kGpioaModer, 0x5400),
            set(kGpioaAfrl, 0x5550'0000)};
}
Script slave_pins_script() {
    return {set(kRccAhb1enr, 1u << 0), set(kGpioaModer, 0x5), clear(kGpioaModer, 0xA),
            assign(kGpioaBsrr, 0x3)};
}
Script spi_configure_script() {
    return {set(kRccApb2enr, 1u << 12), clear(kSpi1Cr1, 1u << 3),  clear(kSpi1Cr1, 1u << 4),
            clear(kSpi1Cr1, 1u << 5),   clear(kSpi1Cr1, 1u << 10), clear(kSpi1Cr1, 1u << 7),
            set(kSpi1Cr1, 1u << 2),     clear(kSpi1Cr1, 1u << 11), set(kSpi1Cr1, 1u << 8),
            set(kSpi1Cr1, 1u << 9),     set(kSpi1Cr1, 1u << 6)};
}

// main's order.
const std::vector<std::pair<std::string, Script>> &routines() {
    static const std::vector<std::pair<std::string, Script>> all = {
        {"uart2_rxtx_init", uart_script()},
        {"SPI_Pins_Init", spi_pins_script()},
        {"Slave_Pins_init", slave_pins_script()},
        {"SPI_Configure", spi_configure_script()}};
    return all;
}

std::size_t accesses(const Script &script) {
    std::size_t n = 0;
    for (const Step &s : script) n += s.op == Step::Op::Assign ? 1 : 2;
    return n;
}

// The manual's reset values of the registers the scripts read.
Registers reset_values() {
    return {{kRccAhb1enr, 0}, {kRccApb1enr, 0}, {kRccApb2enr, 0}, {kGpioaModer, 0xA800'0000},
            {kGpioaAfrl, 0},  {kSpi1Cr1, 0},    {kUsart2Brr, 0},  {kUsart2Cr1, 0}};
}

// From reset to the display's start-up, the product touches exactly the four scripts' registers
// in main's order (after the core's own FPU enable), each access made by its routine.
TEST(BringUpTest, EachRoutineIsItsScriptInOrder) {
    auto board = board_at(firmware_elf(), "SSD1306_Init");
    std::vector<sim::Access> log = board->access_log();
    std::size_t at = 0;
    while (at < log.size() && board->function_at(log[at].pc) == "SystemInit") ++at;

    Registers regs = reset_values();
    for (const auto &[name, script] : routines()) {
        SCOPED_TRACE(name);
        const std::size_t n = accesses(script);
        ASSERT_LE(at + n, log.size());
        const std::vector<sim::Access> part(log.begin() + at, log.begin() + at + n);
        for (const sim::Access &a : part) EXPECT_EQ(board->function_at(a.pc), name);
        EXPECT_TRUE(follows(part, script, regs));
        at += n;
    }
    EXPECT_EQ(at, log.size()) << "accesses after SPI_Configure, before SSD1306_Init";
}

TEST(BringUpTest, LeavesPinsConsoleAndSpiConfigured) {
    auto board = board_at(firmware_elf(), "SSD1306_Init");
    // PA0, PA1 outputs (01); PA2, PA3, PA5, PA6, PA7 alternate (10); PA13 to PA15 as at reset.
    EXPECT_EQ(board->read_u32(kGpioaModer), 0xA800'A8A5u);
    // AF7 on PA2 and PA3, AF5 on PA5 to PA7.
    EXPECT_EQ(board->read_u32(kGpioaAfrl), 0x5550'7700u);
    EXPECT_EQ(board->read_u32(kSpi1Cr1), 0x0344u) << "SPE, SSI, SSM, MSTR; mode 0, f/2, 8 bits";
    EXPECT_EQ(board->read_u32(kUsart2Brr), 139u);
    EXPECT_EQ(board->read_u32(kUsart2Cr1), 0x200Cu);
    EXPECT_EQ(board->read_u32(kRccAhb1enr), 1u << 0);
    EXPECT_EQ(board->read_u32(kRccApb1enr), 1u << 17);
    EXPECT_EQ(board->read_u32(kRccApb2enr), 1u << 12);
    EXPECT_EQ(board->pins().level(0), sim::PinLevel::High);
    EXPECT_EQ(board->pins().level(1), sim::PinLevel::High);
    EXPECT_EQ(board->hclk_hz(), 16'000'000u) << "the image stays on HSI";
}

// Called on registers that hold other values, the routines change only their own bits.
struct PresetCase {
    const char *name;
    std::uint32_t moder, afrl;              // before uart2_rxtx_init
    std::uint32_t final_moder, final_afrl;  // after all four routines
};

class OtherBitsTest : public testing::TestWithParam<PresetCase> {};

TEST_P(OtherBitsTest, RoutinesChangeOnlyTheirFields) {
    const PresetCase &c = GetParam();
    auto board = board_at(firmware_elf(), "main");
    board->write_u32(kGpioaModer, c.moder);
    board->write_u32(kGpioaAfrl, c.afrl);
    Registers regs = reset_values();
    regs[kGpioaModer] = c.moder;
    regs[kGpioaAfrl] = c.afrl;
    for (const auto &[name, script] : routines()) {
        SCOPED_TRACE(name);
        board->clear_access_log();
        call_ok(*board, name);
        EXPECT_TRUE(follows(board->access_log(), script, regs));
    }
    EXPECT_EQ(board->read_u32(kGpioaModer), c.final_moder);
    EXPECT_EQ(board->read_u32(kGpioaAfrl), c.final_afrl);
}

INSTANTIATE_TEST_SUITE_P(
    Presets, OtherBitsTest,
    testing::Values(PresetCase{"Reset", 0xA800'0000, 0, 0xA800'A8A5, 0x5550'7700},
                    PresetCase{"AllOnes", 0xFFFF'FFFF, 0xFFFF'FFFF, 0xFFFF'ABA5, 0xFFFF'77FF},
                    PresetCase{"Mixed", 0x5555'5555, 0x1234'5678, 0x5555'A9A5, 0x5774'7778}),
    [](const auto &info) { return std::string(info.param.name); });

}  // namespace
}  // namespace corvale::test
