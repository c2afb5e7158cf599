// Every register of every model after reset, as RM0383 and the ARMv7-M reference give it; the
// same after the registers were scribbled over and reset() ran.
#include <gtest/gtest.h>

#include <memory>

#include "fixtures.h"
#include "periph/crc.h"
#include "periph/flash_interface.h"
#include "periph/exti.h"
#include "periph/iwdg.h"
#include "periph/gpio.h"
#include "periph/gpio_ports.h"
#include "periph/pwr.h"
#include "periph/rcc.h"
#include "periph/scb.h"
#include "periph/spi.h"
#include "periph/syscfg.h"
#include "periph/systick.h"
#include "periph/usart.h"
#include "periph/wwdg.h"

namespace corvale::sim::test {
namespace {

// One row of the table, which is used twice: as the list of expected values and as the list of
// registers to overwrite before the reset. A register without a row is neither checked nor
// scribbled on.
struct ResetValue {
    // Has to equal the model's own name() exactly, as block() looks it up; a row with an unknown
    // name makes the test fail with an exception.
    const char *block;
    // Only a label for failure messages; the offset decides which register is read.
    const char *reg;
    // Counted from the base of the block, as the models' read() and write() take it.
    std::uint32_t offset;
    // What a 32-bit read returns, which for a write-only register such as the IWDG's KR is 0 and
    // not some stored content.
    std::uint32_t value;
};

// clang-format off
const ResetValue kResetValues[] = {
    {"RCC", "CR", Rcc::CR, 0x0000'5C83},  // HSION, HSIRDY, HSITRIM 16, HSICAL (factory) 0x5C
    {"RCC", "PLLCFGR", Rcc::PLLCFGR, 0x2400'3010},
    {"RCC", "CFGR", Rcc::CFGR, 0},
    {"RCC", "CIR", Rcc::CIR, 0},
    {"RCC", "AHB1RSTR", Rcc::AHB1RSTR, 0},
    {"RCC", "AHB2RSTR", Rcc::AHB2RSTR, 0},
    {"RCC", "APB1RSTR", Rcc::APB1RSTR, 0},
    {"RCC", "APB2RSTR", Rcc::APB2RSTR, 0},
    {"RCC", "AHB1ENR", Rcc::AHB1ENR, 0},  // no CCM RAM enable on the F411
    {"RCC", "AHB2ENR", Rcc::AHB2ENR, 0},
    {"RCC", "APB1ENR", Rcc::APB1ENR, 0},
    {"RCC", "APB2ENR", Rcc::APB2ENR, 0},
    {"RCC", "AHB1LPENR", Rcc::AHB1LPENR, 0x0061'909F},
    {"RCC", "AHB2LPENR", Rcc::AHB2LPENR, 0x0000'0080},
    {"RCC", "APB1LPENR", Rcc::APB1LPENR, 0x10E2'C80F},
    {"RCC", "APB2LPENR", Rcc::APB2LPENR, 0x0017'7931},
    {"RCC", "BDCR", Rcc::BDCR, 0},
    {"RCC", "CSR", Rcc::CSR, 0x0E00'0000},  // BORRSTF, PINRSTF, PORRSTF
    {"RCC", "SSCGR", Rcc::SSCGR, 0},
    {"RCC", "PLLI2SCFGR", Rcc::PLLI2SCFGR, 0x2000'3010},
    {"RCC", "DCKCFGR", Rcc::DCKCFGR, 0},
    {"GPIOA", "MODER", Gpio::MODER, 0xA800'0000},
    {"GPIOA", "OTYPER", Gpio::OTYPER, 0},
    {"GPIOA", "OSPEEDR", Gpio::OSPEEDR, 0x0C00'0000},
    {"GPIOA", "PUPDR", Gpio::PUPDR, 0x6400'0000},
    {"GPIOA", "IDR", Gpio::IDR, 0x0000'A000},  // PA13, PA15 pulled up; nothing else driven
    {"GPIOA", "ODR", Gpio::ODR, 0},
    {"GPIOA", "BSRR", Gpio::BSRR, 0},
    {"GPIOA", "LCKR", Gpio::LCKR, 0},
    {"GPIOA", "AFRL", Gpio::AFRL, 0},
    {"GPIOA", "AFRH", Gpio::AFRH, 0},
    {"GPIOB", "MODER", Gpio::MODER, 0x0000'0280},
    {"GPIOB", "OTYPER", Gpio::OTYPER, 0x0000'0000},
    {"GPIOB", "OSPEEDR", Gpio::OSPEEDR, 0x0000'00C0},
    {"GPIOB", "PUPDR", Gpio::PUPDR, 0x0000'0100},
    {"GPIOB", "IDR", Gpio::IDR, 0x0000'0010},  // PB4 pulled up; PB3 in its alternate function, undriven
    {"GPIOB", "ODR", Gpio::ODR, 0x0000'0000},
    {"GPIOB", "BSRR", Gpio::BSRR, 0x0000'0000},
    {"GPIOB", "LCKR", Gpio::LCKR, 0x0000'0000},
    {"GPIOB", "AFRL", Gpio::AFRL, 0x0000'0000},
    {"GPIOB", "AFRH", Gpio::AFRH, 0x0000'0000},
    {"GPIOC", "MODER", Gpio::MODER, 0x0000'0000},
    {"GPIOC", "OTYPER", Gpio::OTYPER, 0x0000'0000},
    {"GPIOC", "OSPEEDR", Gpio::OSPEEDR, 0x0000'0000},
    {"GPIOC", "PUPDR", Gpio::PUPDR, 0x0000'0000},
    {"GPIOC", "IDR", Gpio::IDR, 0x0000'0000},
    {"GPIOC", "ODR", Gpio::ODR, 0x0000'0000},
    {"GPIOC", "BSRR", Gpio::BSRR, 0x0000'0000},
    {"GPIOC", "LCKR", Gpio::LCKR, 0x0000'0000},
    {"GPIOC", "AFRL", Gpio::AFRL, 0x0000'0000},
    {"GPIOC", "AFRH", Gpio::AFRH, 0x0000'0000},
    {"GPIOD", "MODER", Gpio::MODER, 0x0000'0000},
    {"GPIOD", "OTYPER", Gpio::OTYPER, 0x0000'0000},
    {"GPIOD", "OSPEEDR", Gpio::OSPEEDR, 0x0000'0000},
    {"GPIOD", "PUPDR", Gpio::PUPDR, 0x0000'0000},
    {"GPIOD", "IDR", Gpio::IDR, 0x0000'0000},
    {"GPIOD", "ODR", Gpio::ODR, 0x0000'0000},
    {"GPIOD", "BSRR", Gpio::BSRR, 0x0000'0000},
    {"GPIOD", "LCKR", Gpio::LCKR, 0x0000'0000},
    {"GPIOD", "AFRL", Gpio::AFRL, 0x0000'0000},
    {"GPIOD", "AFRH", Gpio::AFRH, 0x0000'0000},
    {"GPIOE", "MODER", Gpio::MODER, 0x0000'0000},
    {"GPIOE", "OTYPER", Gpio::OTYPER, 0x0000'0000},
    {"GPIOE", "OSPEEDR", Gpio::OSPEEDR, 0x0000'0000},
    {"GPIOE", "PUPDR", Gpio::PUPDR, 0x0000'0000},
    {"GPIOE", "IDR", Gpio::IDR, 0x0000'0000},
    {"GPIOE", "ODR", Gpio::ODR, 0x0000'0000},
    {"GPIOE", "BSRR", Gpio::BSRR, 0x0000'0000},
    {"GPIOE", "LCKR", Gpio::LCKR, 0x0000'0000},
    {"GPIOE", "AFRL", Gpio::AFRL, 0x0000'0000},
    {"GPIOE", "AFRH", Gpio::AFRH, 0x0000'0000},
    {"GPIOH", "MODER", Gpio::MODER, 0x0000'0000},
    {"GPIOH", "OTYPER", Gpio::OTYPER, 0x0000'0000},
    {"GPIOH", "OSPEEDR", Gpio::OSPEEDR, 0x0000'0000},
    {"GPIOH", "PUPDR", Gpio::PUPDR, 0x0000'0000},
    {"GPIOH", "IDR", Gpio::IDR, 0x0000'0000},
    {"GPIOH", "ODR", Gpio::ODR, 0x0000'0000},
    {"GPIOH", "BSRR", Gpio::BSRR, 0x0000'0000},
    {"GPIOH", "LCKR", Gpio::LCKR, 0x0000'0000},
    {"GPIOH", "AFRL", Gpio::AFRL, 0x0000'0000},
    {"GPIOH", "AFRH", Gpio::AFRH, 0x0000'0000},
    {"SYSCFG", "MEMRMP", Syscfg::MEMRMP, 0},
    {"SYSCFG", "PMC", Syscfg::PMC, 0},
    {"SYSCFG", "EXTICR1", Syscfg::EXTICR1, 0},
    {"SYSCFG", "EXTICR2", Syscfg::EXTICR2, 0},
    {"SYSCFG", "EXTICR3", Syscfg::EXTICR3, 0},
    {"SYSCFG", "EXTICR4", Syscfg::EXTICR4, 0},
    {"SYSCFG", "CMPCR", Syscfg::CMPCR, 0},
    {"EXTI", "IMR", Exti::IMR, 0},
    {"EXTI", "EMR", Exti::EMR, 0},
    {"EXTI", "RTSR", Exti::RTSR, 0},
    {"EXTI", "FTSR", Exti::FTSR, 0},
    {"EXTI", "SWIER", Exti::SWIER, 0},
    {"EXTI", "PR", Exti::PR, 0},
    {"SPI1", "CR1", Spi::CR1, 0},
    {"SPI1", "CR2", Spi::CR2, 0},
    {"SPI1", "SR", Spi::SR, 0x0002},
    {"SPI1", "DR", Spi::DR, 0},
    {"SPI1", "CRCPR", Spi::CRCPR, 0x0007},
    {"SPI1", "RXCRCR", Spi::RXCRCR, 0},
    {"SPI1", "TXCRCR", Spi::TXCRCR, 0},
    {"SPI1", "I2SCFGR", Spi::I2SCFGR, 0},
    {"SPI1", "I2SPR", Spi::I2SPR, 0x0002},
    {"USART2", "SR", Usart::SR, 0x00C0},
    {"USART2", "DR", Usart::DR, 0},
    {"USART2", "BRR", Usart::BRR, 0},
    {"USART2", "CR1", Usart::CR1, 0},
    {"USART2", "CR2", Usart::CR2, 0},
    {"USART2", "CR3", Usart::CR3, 0},
    {"USART2", "GTPR", Usart::GTPR, 0},
    {"SysTick", "CTRL", SysTickTimer::CTRL, 0},
    {"SysTick", "LOAD", SysTickTimer::LOAD, 0},
    {"SysTick", "VAL", SysTickTimer::VAL, 0},
    {"SysTick", "CALIB", SysTickTimer::CALIB, 0x4000'30D4},  // SKEW, TENMS 12500
    {"SCB", "CPUID", Scb::CPUID, 0x410F'C241},
    {"SCB", "ICSR", Scb::ICSR, 0},
    {"SCB", "VTOR", Scb::VTOR, 0},
    {"SCB", "AIRCR", Scb::AIRCR, 0xFA05'0000},
    {"SCB", "SCR", Scb::SCR, 0},
    {"SCB", "CCR", Scb::CCR, 0x0000'0200},  // STKALIGN on r0p1
    {"SCB", "SHPR1", Scb::SHPR1, 0},
    {"SCB", "SHPR2", Scb::SHPR2, 0},
    {"SCB", "SHPR3", Scb::SHPR3, 0},
    {"SCB", "SHCSR", Scb::SHCSR, 0},
    {"SCB", "CFSR", Scb::CFSR, 0},
    {"SCB", "HFSR", Scb::HFSR, 0},
    {"SCB", "DFSR", Scb::DFSR, 0},
    {"SCB", "MMFAR", Scb::MMFAR, 0},
    {"SCB", "BFAR", Scb::BFAR, 0},
    {"SCB", "AFSR", Scb::AFSR, 0},
    {"SCB", "ID_PFR0", Scb::ID_PFR0, 0x0000'0030},
    {"SCB", "ID_PFR1", Scb::ID_PFR1, 0x0000'0200},
    {"SCB", "ID_DFR0", Scb::ID_DFR0, 0x0010'0000},
    {"SCB", "ID_AFR0", Scb::ID_AFR0, 0},
    {"SCB", "ID_MMFR0", Scb::ID_MMFR0, 0x0010'0030},
    {"SCB", "ID_MMFR1", Scb::ID_MMFR1, 0},
    {"SCB", "ID_MMFR2", Scb::ID_MMFR2, 0x0100'0000},
    {"SCB", "ID_MMFR3", Scb::ID_MMFR3, 0},
    {"SCB", "ID_ISAR0", Scb::ID_ISAR0, 0x0110'1110},
    {"SCB", "ID_ISAR1", Scb::ID_ISAR1, 0x0211'1000},
    {"SCB", "ID_ISAR2", Scb::ID_ISAR2, 0x2111'2231},
    {"SCB", "ID_ISAR3", Scb::ID_ISAR3, 0x0111'1110},
    {"SCB", "ID_ISAR4", Scb::ID_ISAR4, 0x0131'0132},
    {"SCB", "CPACR", Scb::CPACR, 0},
    {"PWR", "CR", Pwr::CR, 0x0000'C000},  // VOS = 11, scale 1
    {"PWR", "CSR", Pwr::CSR, 0},
    {"FLASH", "ACR", FlashInterface::ACR, 0},
    {"FLASH", "KEYR", FlashInterface::KEYR, 0},
    {"FLASH", "OPTKEYR", FlashInterface::OPTKEYR, 0},
    {"FLASH", "SR", FlashInterface::SR, 0},
    {"FLASH", "CR", FlashInterface::CR, 0x8000'0000},  // LOCK
    {"FLASH", "OPTCR", FlashInterface::OPTCR, 0x0FFF'AAED},
    {"IWDG", "KR", Iwdg::KR, 0},  // write-only
    {"IWDG", "PR", Iwdg::PR, 0},
    {"IWDG", "RLR", Iwdg::RLR, 0x0FFF},
    {"IWDG", "SR", Iwdg::SR, 0},
    {"WWDG", "CR", Wwdg::CR, 0x7F},
    {"WWDG", "CFR", Wwdg::CFR, 0x7F},
    {"WWDG", "SR", Wwdg::SR, 0},
    {"CRC", "DR", Crc::DR, 0xFFFF'FFFF},
    {"CRC", "IDR", Crc::IDR, 0},
    {"CRC", "CR", Crc::CR, 0},
};
// clang-format on

struct Models {
    // Has to be the first member: the models below receive a sink that holds this log's address.
    // For the same reason a Models object must stay where it was built; a copy's models would
    // still report to the old log.
    DiagnosticLog log;
    // The models get these fake clocks and not the Rcc below, so they count as clocked without any
    // enable bit, and scribbling over the RCC registers cannot stop or slow them.
    FakeClocks clocks;
    // Gives the SPI model something to exchange with if the scribbled values start a frame.
    ScriptedPeer peer;
    Rcc rcc{log.sink(), 8'000'000, 1};
    Gpio gpio{log.sink()};
    // The second argument is the port's index, in steps of 0x400 from GPIOA: 7 is GPIOH at
    // 0x4002'0000 + 7 * 0x400 = 0x4002'1C00. Indices 5 and 6 are skipped because the table has no
    // such ports.
    Gpio gpiob{log.sink(), 1}, gpioc{log.sink(), 2}, gpiod{log.sink(), 3}, gpioe{log.sink(), 4},
        gpioh{log.sink(), 7};
    Spi spi{log.sink(), clocks, peer};
    Usart usart{log.sink(), clocks, {}, 115200};
    SysTickTimer systick{log.sink(), clocks};
    // Shared by scb and exti, but not a Peripheral, so all() leaves it out and the reset loop
    // never resets it directly. ICSR and SHCSR must still read 0 afterwards, so the models' own
    // reset() has to clear what scribbling left pending here.
    ExceptionState exceptions;
    Scb scb{log.sink(), exceptions};
    Pwr pwr{log.sink()};
    FlashInterface flash{log.sink()};
    Syscfg syscfg{log.sink()};
    // A separate set of ports that only exti is given; writes to the Gpio members above do not
    // reach it.
    GpioPorts pins{log.sink()};
    Exti exti{log.sink(), syscfg, pins, exceptions};
    Iwdg iwdg{log.sink(), clocks};
    Wwdg wwdg{log.sink(), clocks};
    Crc crc{log.sink()};

    // A model added to this struct has to be listed here as well: block() searches this list, and
    // the reset loop runs over it. The pointers are to members, so they last only as long as the
    // Models object.
    std::vector<Peripheral *> all() {
        return {&rcc,     &gpio, &gpiob, &gpioc, &gpiod,  &gpioe, &gpioh, &spi,  &usart,
                &systick, &scb,  &pwr,   &flash, &syscfg, &exti,  &iwdg,  &wwdg, &crc};
    }
    Peripheral &block(const std::string &name) {
        for (Peripheral *p : all()) {
            // The first match is returned, so names have to be unique; the GPIO ports get theirs
            // from the index they are built with.
            if (name == p->name()) return *p;
        }
        // Throwing turns a misspelt row into a failed test instead of a read from the wrong block.
        throw std::invalid_argument("no block " + name);
    }
};

// The cycle is passed in because the models keep time: the reads after the reset must not be dated
// earlier than the accesses before it.
void expect_reset_values(Models &m, Cycle cycle) {
    for (const ResetValue &r : kResetValues) {
        SCOPED_TRACE(std::string(r.block) + " " + r.reg);
        // EXPECT lets the loop go on, so one run lists all registers that differ.
        EXPECT_EQ(m.block(r.block).read(r.offset, 4, at(cycle)), r.value)
            << std::hex << "0x" << r.value;
    }
}

TEST(ResetValuesTest, EveryRegisterReadsItsResetValue) {
    auto m = std::make_unique<Models>();
    expect_reset_values(*m, 0);
    // A row whose offset the model does not know would leave a diagnostic here, even if the read
    // happened to return the expected value.
    EXPECT_TRUE(m->log.entries.empty()) << m->log.entries.front().message;

    // Scribble over everything, then reset: each model must restore every register.
    for (const ResetValue &r : kResetValues) {
        // All ones touches every writable bit, but in a register such as ICSR it writes the set
        // and clear bits together. 0x5555'5555 follows to separate them: it has bits 28 and 26,
        // which pend PendSV and SysTick, without the clear bits 27 and 25.
        for (std::uint32_t v : {0xFFFF'FFFFu, 0x5555'5555u}) {
            // Many of these writes are invalid and fill the log, which is why the test does not
            // look at it again after this point.
            m->block(r.block).write(r.offset, 4, v, at(100));
        }
    }
    for (Peripheral *p : m->all()) {
        // Time moves far past the writes first, so that work they started, such as a frame or a
        // countdown, is under way or done when the reset comes. reset() takes no cycle, and the
        // final reads use the same 200'000, so no time passes in which a counter could leave its
        // reset value.
        p->sync(200'000);
        // Each model is synced and reset before the next one is touched. scb comes before exti, so
        // an interrupt that exti left pending in the shared state would show up in ICSR.
        p->reset();
    }
    expect_reset_values(*m, 200'000);
}

TEST(ResetValuesTest, BlocksSitAtTheirManualAddresses) {
    Models m;
    struct Case {
        const char *name;
        std::uint32_t base, size;
    };
    // A sample of the blocks, not all of them. Most take a window of 0x400 bytes; SysTick and the
    // SCB lie close together in the core's own region, so their sizes are exact and must not be
    // rounded up.
    for (const Case &c : {Case{"RCC", 0x4002'3800, 0x400}, Case{"GPIOA", 0x4002'0000, 0x400},
                          Case{"SPI1", 0x4001'3000, 0x400}, Case{"USART2", 0x4000'4400, 0x400},
                          Case{"SysTick", 0xE000'E010, 0x10}, Case{"SCB", 0xE000'ED00, 0x90},
                          Case{"PWR", 0x4000'7000, 0x400}, Case{"FLASH", 0x4002'3C00, 0x400},
                          Case{"GPIOB", 0x4002'0400, 0x400}, Case{"GPIOH", 0x4002'1C00, 0x400},
                          Case{"SYSCFG", 0x4001'3800, 0x400}, Case{"EXTI", 0x4001'3C00, 0x400}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(m.block(c.name).base(), c.base);
        EXPECT_EQ(m.block(c.name).size(), c.size);
    }
}

TEST(ResetValuesTest, OffsetsWithoutARegisterAreReportedNotReadAsZeroSilently) {
    Models m;
    struct Case {
        const char *block;
        std::uint32_t offset;
    };
    // The offsets are gaps between registers or the first word after the last one listed. RCC 0x88
    // lies between PLLI2SCFGR and DCKCFGR, and 0x90 follows DCKCFGR; GPIO 0x28 follows AFRH;
    // SYSCFG 0x18 lies before CMPCR.
    for (const Case &c :
         {Case{"RCC", 0x18}, Case{"RCC", 0x88}, Case{"RCC", 0x90}, Case{"GPIOA", 0x28},
          Case{"GPIOE", 0x28}, Case{"SYSCFG", 0x18}, Case{"EXTI", 0x18}, Case{"SPI1", 0x24},
          Case{"USART2", 0x1C}, Case{"SCB", 0x74}, Case{"PWR", 0x08}, Case{"FLASH", 0x18}}) {
        // The offset is printed in decimal, so 0x18 appears as 24 in a failure message.
        SCOPED_TRACE(std::string(c.block) + " " + std::to_string(c.offset));
        // Emptied for each case, so that the count below covers one read and one write only.
        m.log.clear();
        m.block(c.block).read(c.offset, 4, at(0));
        m.block(c.block).write(c.offset, 4, 1, at(0));
        // Exactly two: the read and the write must each report once. The value the read returns is
        // left unchecked.
        EXPECT_EQ(m.log.count(Diagnostic::Kind::NotModelled), 2u);
    }
}

}  // namespace
}  // namespace corvale::sim::test
