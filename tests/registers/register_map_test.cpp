// The firmware's register layer and the virtual board's peripheral models are two independent
// transcriptions of the same reference-manual tables. Any offset or base address on which they
// disagree is a typo on one side.

#include <gtest/gtest.h>

#include <cstddef>

// The board's models first: the device header's instance macros (SysTick, FLASH, ...) must not
// reach their declarations.
#include "periph/flash_interface.h"
#include "periph/gpio.h"
#include "periph/pwr.h"
#include "periph/rcc.h"
#include "periph/scb.h"
#include "periph/spi.h"
#include "periph/systick.h"
#include "periph/usart.h"

#include "stm32f4xx.h"

namespace {

using namespace corvale::sim;

struct Row {
    const char *name;
    std::size_t ours;
    std::uint32_t board;
};

#define ROW(type, member, board)                         \
    Row {                                                \
#type "." #member, offsetof(type, member), board \
    }

void expect_same(const std::vector<Row> &rows) {
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.ours, row.board);
    }
}

TEST(RegisterMap, RccOffsetsAgree) {
    expect_same({
        ROW(RCC_TypeDef, CR, Rcc::CR),
        ROW(RCC_TypeDef, PLLCFGR, Rcc::PLLCFGR),
        ROW(RCC_TypeDef, CFGR, Rcc::CFGR),
        ROW(RCC_TypeDef, CIR, Rcc::CIR),
        ROW(RCC_TypeDef, AHB1RSTR, Rcc::AHB1RSTR),
        ROW(RCC_TypeDef, AHB2RSTR, Rcc::AHB2RSTR),
        ROW(RCC_TypeDef, APB1RSTR, Rcc::APB1RSTR),
        ROW(RCC_TypeDef, APB2RSTR, Rcc::APB2RSTR),
        ROW(RCC_TypeDef, AHB1ENR, Rcc::AHB1ENR),
        ROW(RCC_TypeDef, AHB2ENR, Rcc::AHB2ENR),
        ROW(RCC_TypeDef, APB1ENR, Rcc::APB1ENR),
        ROW(RCC_TypeDef, APB2ENR, Rcc::APB2ENR),
        ROW(RCC_TypeDef, AHB1LPENR, Rcc::AHB1LPENR),
        ROW(RCC_TypeDef, AHB2LPENR, Rcc::AHB2LPENR),
        ROW(RCC_TypeDef, APB1LPENR, Rcc::APB1LPENR),
        ROW(RCC_TypeDef, APB2LPENR, Rcc::APB2LPENR),
        ROW(RCC_TypeDef, BDCR, Rcc::BDCR),
        ROW(RCC_TypeDef, CSR, Rcc::CSR),
        ROW(RCC_TypeDef, SSCGR, Rcc::SSCGR),
        ROW(RCC_TypeDef, PLLI2SCFGR, Rcc::PLLI2SCFGR),
        ROW(RCC_TypeDef, DCKCFGR, Rcc::DCKCFGR),
    });
}

TEST(RegisterMap, GpioSpiUsartOffsetsAgree) {
    expect_same({
        ROW(GPIO_TypeDef, MODER, Gpio::MODER),
        ROW(GPIO_TypeDef, OTYPER, Gpio::OTYPER),
        ROW(GPIO_TypeDef, OSPEEDR, Gpio::OSPEEDR),
        ROW(GPIO_TypeDef, PUPDR, Gpio::PUPDR),
        ROW(GPIO_TypeDef, IDR, Gpio::IDR),
        ROW(GPIO_TypeDef, ODR, Gpio::ODR),
        ROW(GPIO_TypeDef, BSRR, Gpio::BSRR),
        ROW(GPIO_TypeDef, LCKR, Gpio::LCKR),
        ROW(GPIO_TypeDef, AFR[0], Gpio::AFRL),
        ROW(GPIO_TypeDef, AFR[1], Gpio::AFRH),
        ROW(SPI_TypeDef, CR1, Spi::CR1),
        ROW(SPI_TypeDef, CR2, Spi::CR2),
        ROW(SPI_TypeDef, SR, Spi::SR),
        ROW(SPI_TypeDef, DR, Spi::DR),
        ROW(SPI_TypeDef, CRCPR, Spi::CRCPR),
        ROW(SPI_TypeDef, RXCRCR, Spi::RXCRCR),
        ROW(SPI_TypeDef, TXCRCR, Spi::TXCRCR),
        ROW(SPI_TypeDef, I2SCFGR, Spi::I2SCFGR),
        ROW(SPI_TypeDef, I2SPR, Spi::I2SPR),
        ROW(USART_TypeDef, SR, Usart::SR),
        ROW(USART_TypeDef, DR, Usart::DR),
        ROW(USART_TypeDef, BRR, Usart::BRR),
        ROW(USART_TypeDef, CR1, Usart::CR1),
        ROW(USART_TypeDef, CR2, Usart::CR2),
        ROW(USART_TypeDef, CR3, Usart::CR3),
        ROW(USART_TypeDef, GTPR, Usart::GTPR),
    });
}

TEST(RegisterMap, PwrFlashOffsetsAgree) {
    expect_same({
        ROW(PWR_TypeDef, CR, Pwr::CR),
        ROW(PWR_TypeDef, CSR, Pwr::CSR),
        ROW(FLASH_TypeDef, ACR, FlashInterface::ACR),
        ROW(FLASH_TypeDef, KEYR, FlashInterface::KEYR),
        ROW(FLASH_TypeDef, OPTKEYR, FlashInterface::OPTKEYR),
        ROW(FLASH_TypeDef, SR, FlashInterface::SR),
        ROW(FLASH_TypeDef, CR, FlashInterface::CR),
        ROW(FLASH_TypeDef, OPTCR, FlashInterface::OPTCR),
    });
}

TEST(RegisterMap, CoreOffsetsAgree) {
    expect_same({
        ROW(SysTick_Type, CTRL, SysTickTimer::CTRL),
        ROW(SysTick_Type, LOAD, SysTickTimer::LOAD),
        ROW(SysTick_Type, VAL, SysTickTimer::VAL),
        ROW(SysTick_Type, CALIB, SysTickTimer::CALIB),
        ROW(SCB_Type, CPUID, Scb::CPUID),
        ROW(SCB_Type, ICSR, Scb::ICSR),
        ROW(SCB_Type, VTOR, Scb::VTOR),
        ROW(SCB_Type, AIRCR, Scb::AIRCR),
        ROW(SCB_Type, SCR, Scb::SCR),
        ROW(SCB_Type, CCR, Scb::CCR),
        ROW(SCB_Type, SHP[0], Scb::SHPR1),
        ROW(SCB_Type, SHP[4], Scb::SHPR2),
        ROW(SCB_Type, SHP[8], Scb::SHPR3),
        ROW(SCB_Type, SHCSR, Scb::SHCSR),
        ROW(SCB_Type, CFSR, Scb::CFSR),
        ROW(SCB_Type, HFSR, Scb::HFSR),
        ROW(SCB_Type, DFSR, Scb::DFSR),
        ROW(SCB_Type, MMFAR, Scb::MMFAR),
        ROW(SCB_Type, BFAR, Scb::BFAR),
        ROW(SCB_Type, AFSR, Scb::AFSR),
        ROW(SCB_Type, PFR[0], Scb::ID_PFR0),
        ROW(SCB_Type, PFR[1], Scb::ID_PFR1),
        ROW(SCB_Type, DFR, Scb::ID_DFR0),
        ROW(SCB_Type, ADR, Scb::ID_AFR0),
        ROW(SCB_Type, MMFR[0], Scb::ID_MMFR0),
        ROW(SCB_Type, MMFR[3], Scb::ID_MMFR3),
        ROW(SCB_Type, ISAR[0], Scb::ID_ISAR0),
        ROW(SCB_Type, ISAR[4], Scb::ID_ISAR4),
        ROW(SCB_Type, CPACR, Scb::CPACR),
    });
}

TEST(RegisterMap, BaseAddressesAgree) {
    const struct {
        const char *name;
        std::uint32_t ours;
        std::uint32_t board;
    } rows[] = {
        {"RCC", RCC_BASE, Rcc::kBase},
        {"GPIOA", GPIOA_BASE, Gpio::kBase},
        {"SPI1", SPI1_BASE, Spi::kBase},
        {"USART1", USART1_BASE, UsartPort::of("USART1").base},
        {"USART2", USART2_BASE, UsartPort::of("USART2").base},
        {"USART6", USART6_BASE, UsartPort::of("USART6").base},
        {"PWR", PWR_BASE, Pwr::kBase},
        {"FLASH", FLASH_R_BASE, FlashInterface::kBase},
        {"SysTick", SysTick_BASE, SysTickTimer::kBase},
        {"SCB", SCB_BASE, Scb::kBase},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.ours, row.board);
    }
}

}  // namespace
