/*
 * Holds the chip's register blocks and interrupt names as compile-time tables and answers lookups
 * in them. blocks() hands out the whole block table, while block_at() finds one row by binary
 * search and, inside the System Control Space, narrows the result to a part from a second table.
 * That search relies on rows sorted by address without overlap, which a static_assert checks at
 * build time. enable_register_name() and irq_name() turn the numbers stored in a row's gate and
 * interrupt lines into text. Everything returned points to static constants, so it stays valid for
 * the whole run and is never freed.
 */
#include "chip/stm32f411.h"

#include <algorithm>

#include "periph/adc.h"
#include "periph/crc.h"
#include "periph/dbgmcu.h"
#include "periph/device_signature.h"
#include "periph/dma.h"
#include "periph/dwt.h"
#include "periph/i2c.h"
#include "periph/iwdg.h"
#include "periph/pwr.h"
#include "periph/spi.h"
#include "periph/syscfg.h"
#include "periph/timer.h"
#include "periph/usart.h"
#include "periph/wwdg.h"

namespace corvale::sim::chip {
namespace {

// RCC's enable registers (RM0383 6.3.9-6.3.12).
constexpr std::uint32_t kAhb1Enr = 0x30, kAhb2Enr = 0x34, kApb1Enr = 0x40, kApb2Enr = 0x44;

// These four helpers tie a bit to its enable register, so a row names its bus once and cannot
// carry a wrong offset. Two rows may share a gate: I2S2ext and SPI2 both use bit 14 of APB1ENR.
constexpr Gate ahb1(unsigned bit, const char *name) {
    return {kAhb1Enr, bit, name};
}
constexpr Gate ahb2(unsigned bit, const char *name) {
    return {kAhb2Enr, bit, name};
}
constexpr Gate apb1(unsigned bit, const char *name) {
    return {kApb1Enr, bit, name};
}
constexpr Gate apb2(unsigned bit, const char *name) {
    return {kApb2Enr, bit, name};
}
// Keeps the defaults of Gate: bit 32, for which present() is false, register 0 and a null name.
// Ask present() before using the other members.
constexpr Gate kNoGate{};

template <typename... Lines>
constexpr IrqLines irqs(Lines... lines) {
    // Eight is the size of the array in IrqLines, and the two DMA controllers fill it, one line
    // per stream.
    static_assert(sizeof...(Lines) <= 8, "at most eight lines per block");
    // The casts are needed because braces refuse to narrow an int parameter to a byte. They also
    // drop the high bits of a value above 255, so pass only real line numbers, below kIrqLines.
    return IrqLines{static_cast<std::uint8_t>(sizeof...(Lines)),
                    {static_cast<std::uint8_t>(lines)...}};
}

using enum Kind;
// A row of this size claims its full kilobyte, so block_at() also finds the block for offsets past
// its last register; register_at() then gives "" for those.
constexpr std::uint32_t k1K = 0x400;

// clang-format off
constexpr Block kBlocks[] = {
    // name       base          size     kind     model                 gate                    interrupt lines                  timed
    // OTP, its lock bytes and the device signature share one decoded kilobyte.
    {"OTP",       kOtp.base,    k1K,     Signature, Model::Own,         kNoGate,                irqs(),                          false, make_device_signature},
    // APB1
    {"TIM2",      0x4000'0000,  k1K,     Timer,   Model::Own,           apb1(0, "TIM2EN"),      irqs(28),                        true,  make_timer},
    {"TIM3",      0x4000'0400,  k1K,     Timer,   Model::Own,           apb1(1, "TIM3EN"),      irqs(29),                        true,  make_timer},
    {"TIM4",      0x4000'0800,  k1K,     Timer,   Model::Own,           apb1(2, "TIM4EN"),      irqs(30),                        true,  make_timer},
    {"TIM5",      0x4000'0C00,  k1K,     Timer,   Model::Own,           apb1(3, "TIM5EN"),      irqs(50),                        true,  make_timer},
    {"RTC",       0x4000'2800,  k1K,     Rtc,     Model::None,          kNoGate,                irqs(2, 3, 41),                  false},
    {"WWDG",      0x4000'2C00,  k1K,     Wwdg,    Model::Own,           apb1(11, "WWDGEN"),     irqs(0),                         true,  make_wwdg},
    // The IWDG runs on LSI, with no bus clock gate of its own.
    {"IWDG",      0x4000'3000,  k1K,     Iwdg,    Model::Own,           kNoGate,                irqs(),                          true,  make_iwdg},
    {"I2S2ext",   0x4000'3400,  k1K,     Spi,     Model::None,          apb1(14, "SPI2EN"),     irqs(36),                        false},
    {"SPI2",      0x4000'3800,  k1K,     Spi,     Model::Own,           apb1(14, "SPI2EN"),     irqs(36),                        true,  make_unwired_spi},
    {"SPI3",      0x4000'3C00,  k1K,     Spi,     Model::Own,           apb1(15, "SPI3EN"),     irqs(51),                        true,  make_unwired_spi},
    {"I2S3ext",   0x4000'4000,  k1K,     Spi,     Model::None,          apb1(15, "SPI3EN"),     irqs(51),                        false},
    {"USART2",    0x4000'4400,  k1K,     Usart,   Model::Usart,         apb1(17, "USART2EN"),   irqs(38),                        true},
    {"I2C1",      0x4000'5400,  k1K,     I2c,     Model::Own,           apb1(21, "I2C1EN"),     irqs(31, 32),                    true,  make_i2c},
    {"I2C2",      0x4000'5800,  k1K,     I2c,     Model::Own,           apb1(22, "I2C2EN"),     irqs(33, 34),                    true,  make_i2c},
    {"I2C3",      0x4000'5C00,  k1K,     I2c,     Model::Own,           apb1(23, "I2C3EN"),     irqs(72, 73),                    true,  make_i2c},
    {"PWR",       0x4000'7000,  k1K,     Pwr,     Model::Own,           apb1(28, "PWREN"),      irqs(1),                         false, make_pwr},
    // APB2
    {"TIM1",      0x4001'0000,  k1K,     Timer,   Model::Own,           apb2(0, "TIM1EN"),      irqs(24, 25, 26, 27),            true,  make_timer},
    {"USART1",    0x4001'1000,  k1K,     Usart,   Model::Own,           apb2(4, "USART1EN"),    irqs(37),                        true,  make_usart_port},
    {"USART6",    0x4001'1400,  k1K,     Usart,   Model::Own,           apb2(5, "USART6EN"),    irqs(71),                        true,  make_usart_port},
    {"ADC1",      0x4001'2000,  k1K,     Adc,     Model::Own,           apb2(8, "ADC1EN"),      irqs(18),                        true,  make_adc},
    {"SDIO",      0x4001'2C00,  k1K,     Sdio,    Model::None,          apb2(11, "SDIOEN"),     irqs(49),                        false},
    {"SPI1",      0x4001'3000,  k1K,     Spi,     Model::Spi,           apb2(12, "SPI1EN"),     irqs(35),                        true},
    {"SPI4",      0x4001'3400,  k1K,     Spi,     Model::Own,           apb2(13, "SPI4EN"),     irqs(84),                        true,  make_unwired_spi},
    {"SYSCFG",    0x4001'3800,  k1K,     Syscfg,  Model::Own,           apb2(14, "SYSCFGEN"),   irqs(),                          false, make_syscfg},
    {"EXTI",      0x4001'3C00,  k1K,     Exti,    Model::Exti,          kNoGate,                irqs(6, 7, 8, 9, 10, 23, 40),    false},
    {"TIM9",      0x4001'4000,  k1K,     Timer,   Model::Own,           apb2(16, "TIM9EN"),     irqs(24),                        true,  make_timer},
    {"TIM10",     0x4001'4400,  k1K,     Timer,   Model::Own,           apb2(17, "TIM10EN"),    irqs(25),                        true,  make_timer},
    {"TIM11",     0x4001'4800,  k1K,     Timer,   Model::Own,           apb2(18, "TIM11EN"),    irqs(26),                        true,  make_timer},
    {"SPI5",      0x4001'5000,  k1K,     Spi,     Model::Own,           apb2(20, "SPI5EN"),     irqs(85),                        true,  make_unwired_spi},
    // AHB1
    {"GPIOA",     0x4002'0000,  k1K,     Gpio,    Model::Gpio,          ahb1(0, "GPIOAEN"),     irqs(),                          false},
    {"GPIOB",     0x4002'0400,  k1K,     Gpio,    Model::Gpio,          ahb1(1, "GPIOBEN"),     irqs(),                          false},
    {"GPIOC",     0x4002'0800,  k1K,     Gpio,    Model::Gpio,          ahb1(2, "GPIOCEN"),     irqs(),                          false},
    {"GPIOD",     0x4002'0C00,  k1K,     Gpio,    Model::Gpio,          ahb1(3, "GPIODEN"),     irqs(),                          false},
    {"GPIOE",     0x4002'1000,  k1K,     Gpio,    Model::Gpio,          ahb1(4, "GPIOEEN"),     irqs(),                          false},
    {"GPIOH",     0x4002'1C00,  k1K,     Gpio,    Model::Gpio,          ahb1(7, "GPIOHEN"),     irqs(),                          false},
    {"CRC",       0x4002'3000,  k1K,     Crc,     Model::Own,           ahb1(12, "CRCEN"),      irqs(),                          false, make_crc},
    {"RCC",       0x4002'3800,  k1K,     Rcc,     Model::Rcc,           kNoGate,                irqs(5),                         false},
    {"FLASH",     0x4002'3C00,  k1K,     Flash,   Model::FlashInterface, kNoGate,               irqs(4),                         true},
    {"DMA1",      0x4002'6000,  k1K,     Dma,     Model::Own,           ahb1(21, "DMA1EN"),     irqs(11, 12, 13, 14, 15, 16, 17, 47), true, make_dma},
    {"DMA2",      0x4002'6400,  k1K,     Dma,     Model::Own,           ahb1(22, "DMA2EN"),     irqs(56, 57, 58, 59, 60, 68, 69, 70), true, make_dma},
    // AHB2
    {"USB OTG FS", 0x5000'0000, 0x4'0000, OtgFs,  Model::None,          ahb2(7, "OTGFSEN"),     irqs(67, 42),                    false},
    // The Cortex-M4's own blocks and the chip's debug unit.
    {"ITM",       0xE000'0000,  0x1000,  Itm,     Model::None,          kNoGate,                irqs(),                          false},
    {"DWT",       0xE000'1000,  0x1000,  Dwt,     Model::Own,           kNoGate,                irqs(),                          false, make_dwt},
    {"FPB",       0xE000'2000,  0x1000,  Fpb,     Model::None,          kNoGate,                irqs(),                          false},
    {"SCS",       kScs.base,    kScs.size, Scs,   Model::InScs,         kNoGate,                irqs(),                          false},
    {"TPIU",      0xE004'0000,  0x1000,  Tpiu,    Model::None,          kNoGate,                irqs(),                          false},
    {"DBGMCU",    0xE004'2000,  k1K,     Dbgmcu,  Model::Own,           kNoGate,                irqs(),                          false, make_dbgmcu},
};

// The System Control Space's parts (ARMv7-M B3.2), for names; the board splits the SCS itself.
constexpr Block kScsParts[] = {
    {"SysTick",   0xE000'E010,  0x10,    SysTick, Model::InScs,         kNoGate,                irqs(),                          true},
    {"NVIC",      0xE000'E100,  0xC00,   Nvic,    Model::InScs,         kNoGate,                irqs(),                          false},
    {"SCB",       0xE000'ED00,  0x90,    Scb,     Model::InScs,         kNoGate,                irqs(),                          false},
    {"DCB",       0xE000'EDF0,  0x110,   Debug,   Model::InScs,         kNoGate,                irqs(),                          false},
};
// clang-format on

constexpr bool sorted_and_apart() {
    // Starts at 1 because each row is compared with the end of the one before. Touching rows pass:
    // TIM2 ends at 0x40000400, exactly where TIM3 begins. The parts of the System Control Space
    // are not checked here, and their lookup does not depend on order.
    for (std::size_t i = 1; i < std::size(kBlocks); ++i)
        if (kBlocks[i].base < kBlocks[i - 1].base + kBlocks[i - 1].size) return false;
    return true;
}
// A row added in the wrong place stops the build here, where otherwise the binary search in
// block_at() could miss blocks at run time.
static_assert(sorted_and_apart(), "blocks are listed by address and do not overlap");

// Table 37: position, name. Lines not listed are reserved on the F411.
struct IrqName {
    // The position in the vector table counted from WWDG as 0, the same numbering the rows pass to
    // irqs(). One line can serve two blocks: 24 stands in the rows of both TIM1 and TIM9.
    std::uint8_t line;
    const char *name;
};
// clang-format off
constexpr IrqName kIrqNames[] = {
    {0, "WWDG"}, {1, "PVD"}, {2, "TAMP_STAMP"}, {3, "RTC_WKUP"}, {4, "FLASH"}, {5, "RCC"},
    {6, "EXTI0"}, {7, "EXTI1"}, {8, "EXTI2"}, {9, "EXTI3"}, {10, "EXTI4"},
    {11, "DMA1_Stream0"}, {12, "DMA1_Stream1"}, {13, "DMA1_Stream2"}, {14, "DMA1_Stream3"},
    {15, "DMA1_Stream4"}, {16, "DMA1_Stream5"}, {17, "DMA1_Stream6"}, {18, "ADC"},
    {23, "EXTI9_5"}, {24, "TIM1_BRK_TIM9"}, {25, "TIM1_UP_TIM10"}, {26, "TIM1_TRG_COM_TIM11"},
    {27, "TIM1_CC"}, {28, "TIM2"}, {29, "TIM3"}, {30, "TIM4"}, {31, "I2C1_EV"}, {32, "I2C1_ER"},
    {33, "I2C2_EV"}, {34, "I2C2_ER"}, {35, "SPI1"}, {36, "SPI2"}, {37, "USART1"}, {38, "USART2"},
    {40, "EXTI15_10"}, {41, "RTC_Alarm"}, {42, "OTG_FS_WKUP"}, {47, "DMA1_Stream7"}, {49, "SDIO"},
    {50, "TIM5"}, {51, "SPI3"}, {56, "DMA2_Stream0"}, {57, "DMA2_Stream1"}, {58, "DMA2_Stream2"},
    {59, "DMA2_Stream3"}, {60, "DMA2_Stream4"}, {67, "OTG_FS"}, {68, "DMA2_Stream5"},
    {69, "DMA2_Stream6"}, {70, "DMA2_Stream7"}, {71, "USART6"}, {72, "I2C3_EV"}, {73, "I2C3_ER"},
    {81, "FPU"}, {84, "SPI4"}, {85, "SPI5"},
};
// clang-format on
static_assert(std::size(kIrqNames) == 57 &&
              kIrqNames[std::size(kIrqNames) - 1].line + 1 == kIrqLines);

}  // namespace

// A view of the table, not a copy. The System Control Space appears as the single row "SCS"; its
// parts are reached only through block_at().
std::span<const Block> blocks() {
    return kBlocks;
}

// The rows do not overlap, so at most one can hold the address: the last one that starts at or
// below it. The search finds that candidate, and holds() then decides whether the address is
// really inside.
const Block *block_at(std::uint32_t address) {
    // Gives the first row that starts above the address, or the end of the table if there is none.
    // An address equal to a base therefore lands one past its own row, and stepping back by one is
    // right in every case.
    const auto *it = std::upper_bound(std::begin(kBlocks), std::end(kBlocks), address,
                                      [](std::uint32_t a, const Block &b) { return a < b.base; });
    // The address lies below the first row, as a main flash address such as 0x08000000 does.
    // Without this check the step back would leave the array.
    if (it == std::begin(kBlocks)) return nullptr;
    const Block *found = it - 1;
    // The candidate ends before the address, which is a gap in the map. For 0x40001000 the
    // candidate is TIM5, but the distance 0x400 is not below its size 0x400, so the result is
    // null.
    if (!found->holds(address)) return nullptr;
    // The part's own base and kind are what make register names come out right. 0xE000ED08 gives
    // SCB, where offset 8 is "VTOR". 0xE000ED94 is in no part, so the SCS row itself is returned
    // and offset 0xD94 is "MPU_CTRL".
    if (found->kind == Kind::Scs) {
        for (const Block &part : kScsParts)
            if (part.holds(address)) return &part;
    }
    return found;
}

// Takes the offset within RCC as stored in Gate::reg, not an address.
const char *enable_register_name(std::uint32_t reg) {
    switch (reg) {
        case kAhb1Enr:
            return "AHB1ENR";
        case kAhb2Enr:
            return "AHB2ENR";
        case kApb1Enr:
            return "APB1ENR";
        case kApb2Enr:
            return "APB2ENR";
        // Also the answer for a row without a gate, whose register is 0. An empty string rather
        // than null lets callers print the result directly.
        default:
            return "";
    }
}

const char *irq_name(unsigned line) {
    for (const IrqName &n : kIrqNames)
        if (n.line == line) return n.name;
    // Reached for reserved lines such as 19 and for numbers past the last line, so any argument is
    // allowed.
    return "";
}

}  // namespace corvale::sim::chip
