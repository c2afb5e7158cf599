// The firmware's register layer and the virtual board's peripheral models are two independent
// transcriptions of the same reference-manual tables. Any offset or base address on which they
// disagree is a typo on one side.

#include <gtest/gtest.h>

#include <cstddef>

// The board's models first: the device header's instance macros (SysTick, FLASH, ...) must not
// reach their declarations.
#include "chip/stm32f411.h"
#include "periph/adc.h"
#include "periph/crc.h"
#include "periph/dma.h"
#include "periph/exti.h"
#include "periph/flash_interface.h"
#include "periph/gpio.h"
#include "periph/iwdg.h"
#include "periph/pwr.h"
#include "periph/rcc.h"
#include "periph/scb.h"
#include "periph/spi.h"
#include "periph/syscfg.h"
#include "periph/systick.h"
#include "periph/timer.h"
#include "periph/usart.h"
#include "periph/wwdg.h"

#include "stm32f4xx.h"

namespace {

using namespace corvale::sim;

// One register seen from both sides: `ours` is the offset the compiler lays out for the firmware's
// struct, `board` the constant the simulator's model declares. Neither is computed from the other,
// which is what gives the comparison its worth.
struct Row {
    const char *name;
    std::size_t ours;
    std::uint32_t board;
};

// The adjacent string literals join into one label, such as "RCC_TypeDef.CR" or
// "GPIO_TypeDef.AFR[0]". The member is also pasted into offsetof, so an array element with a
// constant index works as well as a plain name.
#define ROW(type, member, board)                         \
    Row {                                                \
#type "." #member, offsetof(type, member), board \
    }

// Uses EXPECT, not ASSERT, so one run reports each row that disagrees instead of stopping at the
// first.
void expect_same(const std::vector<Row> &rows) {
    for (const auto &row : rows) {
        // The failing line is the same for all rows; the trace is what tells which register
        // failed.
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.ours, row.board);
    }
}

// A reserved gap left out of the struct moves each later member down, so a single slip shows as a
// run of failures. The first register in that run is the place to look.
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

// Register names repeat between blocks (CR1, SR and DR occur in both SPI and USART), so the struct
// type in the label tells them apart. AFR is an array in the firmware's struct but two named
// registers, AFRL and AFRH, in the model.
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

TEST(RegisterMap, AdcOffsetsAgree) {
    expect_same({
        ROW(ADC_TypeDef, SR, Adc::SR),
        ROW(ADC_TypeDef, CR1, Adc::CR1),
        ROW(ADC_TypeDef, CR2, Adc::CR2),
        ROW(ADC_TypeDef, SMPR1, Adc::SMPR1),
        ROW(ADC_TypeDef, SMPR2, Adc::SMPR2),
        ROW(ADC_TypeDef, JOFR1, Adc::JOFR1),
        ROW(ADC_TypeDef, HTR, Adc::HTR),
        ROW(ADC_TypeDef, LTR, Adc::LTR),
        ROW(ADC_TypeDef, SQR1, Adc::SQR1),
        ROW(ADC_TypeDef, SQR2, Adc::SQR2),
        ROW(ADC_TypeDef, SQR3, Adc::SQR3),
        ROW(ADC_TypeDef, JSQR, Adc::JSQR),
        ROW(ADC_TypeDef, JDR1, Adc::JDR1),
        ROW(ADC_TypeDef, DR, Adc::DR),
    });
    // The firmware gives the common registers a struct and base of their own, while the model
    // counts them from the ADC's base. Adding the distance between the two bases puts both sides
    // on the same origin.
    EXPECT_EQ(ADC1_COMMON_BASE - ADC1_BASE + offsetof(ADC_Common_TypeDef, CSR), Adc::CSR);
    EXPECT_EQ(ADC1_COMMON_BASE - ADC1_BASE + offsetof(ADC_Common_TypeDef, CCR), Adc::CCR);
}

// Stream registers are compared from the start of a stream's own block, so these rows say nothing
// about where the streams lie. The loop below checks that.
TEST(RegisterMap, DmaOffsetsAndStreamsAgree) {
    expect_same({
        ROW(DMA_TypeDef, LISR, Dma::LISR),
        ROW(DMA_TypeDef, HISR, Dma::HISR),
        ROW(DMA_TypeDef, LIFCR, Dma::LIFCR),
        ROW(DMA_TypeDef, HIFCR, Dma::HIFCR),
        ROW(DMA_Stream_TypeDef, CR, Dma::SxCR),
        ROW(DMA_Stream_TypeDef, NDTR, Dma::SxNDTR),
        ROW(DMA_Stream_TypeDef, PAR, Dma::SxPAR),
        ROW(DMA_Stream_TypeDef, M0AR, Dma::SxM0AR),
        ROW(DMA_Stream_TypeDef, M1AR, Dma::SxM1AR),
        ROW(DMA_Stream_TypeDef, FCR, Dma::SxFCR),
    });
    // The stream checks below subtract the controller's base, so an error shared by the base and
    // its streams would cancel out there. Comparing the absolute addresses first closes that gap.
    EXPECT_EQ(DMA1_BASE, Dma::kDma1Base);
    EXPECT_EQ(DMA2_BASE, Dma::kDma2Base);
    for (unsigned n = 0; n < 8; ++n) {
        SCOPED_TRACE(n);
        // Stream n must start n strides after the first stream, on both sides.
        EXPECT_EQ(DMA2_Stream_BASE(n) - DMA2_BASE, Dma::kStreams + n * Dma::kStreamStride);
    }
    // Covers the other controller and the pointer macro, against a literal that comes from neither
    // side: 0x10 + 6 * 0x18 = 0xA0. The pointer is only converted to an integer, not dereferenced,
    // as nothing is mapped at that address on the host.
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(DMA1_Stream6), DMA1_BASE + 0xA0);
}

// Offsets alone do not place a block in memory; the PWR and FLASH bases are compared in
// BaseAddressesAgree.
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

TEST(RegisterMap, WatchdogCrcOffsetsAgree) {
    expect_same({
        ROW(IWDG_TypeDef, KR, Iwdg::KR),
        ROW(IWDG_TypeDef, PR, Iwdg::PR),
        ROW(IWDG_TypeDef, RLR, Iwdg::RLR),
        ROW(IWDG_TypeDef, SR, Iwdg::SR),
        ROW(WWDG_TypeDef, CR, Wwdg::CR),
        ROW(WWDG_TypeDef, CFR, Wwdg::CFR),
        ROW(WWDG_TypeDef, SR, Wwdg::SR),
        ROW(CRC_TypeDef, DR, Crc::DR),
        ROW(CRC_TypeDef, IDR, Crc::IDR),
        ROW(CRC_TypeDef, CR, Crc::CR),
    });
}

// SHP is indexed by byte: elements 0, 4 and 8 begin three consecutive 32-bit registers, SHPR1 to
// SHPR3. MMFR and ISAR are indexed by word, so checking a later element as well as element 0 also
// pins the element size: MMFR[3] lies 12 bytes after MMFR[0].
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

// The array counts from 0 and the register names from 1, so EXTICR[0] pairs with EXTICR1 and
// EXTICR[3] with EXTICR4.
TEST(RegisterMap, SyscfgExtiOffsetsAgree) {
    expect_same({
        ROW(SYSCFG_TypeDef, MEMRMP, Syscfg::MEMRMP),
        ROW(SYSCFG_TypeDef, PMC, Syscfg::PMC),
        ROW(SYSCFG_TypeDef, EXTICR[0], Syscfg::EXTICR1),
        ROW(SYSCFG_TypeDef, EXTICR[1], Syscfg::EXTICR2),
        ROW(SYSCFG_TypeDef, EXTICR[2], Syscfg::EXTICR3),
        ROW(SYSCFG_TypeDef, EXTICR[3], Syscfg::EXTICR4),
        ROW(SYSCFG_TypeDef, CMPCR, Syscfg::CMPCR),
        ROW(EXTI_TypeDef, IMR, Exti::IMR),
        ROW(EXTI_TypeDef, EMR, Exti::EMR),
        ROW(EXTI_TypeDef, RTSR, Exti::RTSR),
        ROW(EXTI_TypeDef, FTSR, Exti::FTSR),
        ROW(EXTI_TypeDef, SWIER, Exti::SWIER),
        ROW(EXTI_TypeDef, PR, Exti::PR),
    });
    // A field of each kind where the manual puts it.
    EXPECT_EQ(SYSCFG_EXTICR4_EXTI13_PC, 0x2u << 4);
    EXPECT_EQ(SYSCFG_EXTICR2_EXTI7_PH, 0x7u << 12);
    EXPECT_EQ(EXTI_PR_PR22, 1u << 22);
    EXPECT_EQ(SYSCFG_CMPCR_READY, Syscfg::kReady);
}

// All timers here share one struct, so the offsets are compared once and only the bases are
// checked timer by timer.
TEST(RegisterMap, TimerOffsetsAndBasesAgree) {
    expect_same({
        ROW(TIM_TypeDef, CR1, Timer::CR1),     ROW(TIM_TypeDef, CR2, Timer::CR2),
        ROW(TIM_TypeDef, SMCR, Timer::SMCR),   ROW(TIM_TypeDef, DIER, Timer::DIER),
        ROW(TIM_TypeDef, SR, Timer::SR),       ROW(TIM_TypeDef, EGR, Timer::EGR),
        ROW(TIM_TypeDef, CCMR1, Timer::CCMR1), ROW(TIM_TypeDef, CCMR2, Timer::CCMR2),
        ROW(TIM_TypeDef, CCER, Timer::CCER),   ROW(TIM_TypeDef, CNT, Timer::CNT),
        ROW(TIM_TypeDef, PSC, Timer::PSC),     ROW(TIM_TypeDef, ARR, Timer::ARR),
        ROW(TIM_TypeDef, RCR, Timer::RCR),     ROW(TIM_TypeDef, CCR1, Timer::CCR1),
        ROW(TIM_TypeDef, CCR2, Timer::CCR2),   ROW(TIM_TypeDef, CCR3, Timer::CCR3),
        ROW(TIM_TypeDef, CCR4, Timer::CCR4),   ROW(TIM_TypeDef, BDTR, Timer::BDTR),
        ROW(TIM_TypeDef, DCR, Timer::DCR),     ROW(TIM_TypeDef, DMAR, Timer::DMAR),
        ROW(TIM_TypeDef, OR, Timer::OR),
    });
    const struct {
        const char *name;
        std::uint32_t base;
    } timers[] = {{"TIM1", TIM1_BASE},   {"TIM2", TIM2_BASE},  {"TIM3", TIM3_BASE},
                  {"TIM4", TIM4_BASE},   {"TIM5", TIM5_BASE},  {"TIM9", TIM9_BASE},
                  {"TIM10", TIM10_BASE}, {"TIM11", TIM11_BASE}};
    for (const auto &timer : timers) {
        SCOPED_TRACE(timer.name);
        // Looks the firmware's address up in the board's chip table, so the check runs from
        // address to name instead of comparing two constants.
        const chip::Block *block = chip::block_at(timer.base);
        // Must be ASSERT: the next lines dereference the block. A failure here leaves the test, so
        // the timers after this one go unchecked.
        ASSERT_NE(block, nullptr);
        // STREQ compares the characters; EXPECT_EQ on two char pointers would compare addresses.
        EXPECT_STREQ(block->name, timer.name);
        // The name alone would not show that the address is the block's start rather than another
        // address the lookup gives to it.
        EXPECT_EQ(block->base, timer.base);
    }
}

// The model has one base and a stride for the GPIO ports, so a port's address follows from its
// letter: A is 0, B is 1, E is 4, H is 7. Checking ports far apart makes a wrong stride show. The
// USART bases come from a lookup by name instead of a class constant.
TEST(RegisterMap, BaseAddressesAgree) {
    const struct {
        const char *name;
        std::uint32_t ours;
        std::uint32_t board;
    } rows[] = {
        {"RCC", RCC_BASE, Rcc::kBase},
        {"GPIOA", GPIOA_BASE, Gpio::kBase},
        {"GPIOB", GPIOB_BASE, Gpio::kBase + 1 * Gpio::kPortStride},
        {"GPIOE", GPIOE_BASE, Gpio::kBase + 4 * Gpio::kPortStride},
        {"GPIOH", GPIOH_BASE, Gpio::kBase + 7 * Gpio::kPortStride},
        {"SYSCFG", SYSCFG_BASE, Syscfg::kBase},
        {"EXTI", EXTI_BASE, Exti::kBase},
        {"SPI1", SPI1_BASE, Spi::kBase},
        {"USART1", USART1_BASE, UsartPort::of("USART1").base},
        {"USART2", USART2_BASE, UsartPort::of("USART2").base},
        {"USART6", USART6_BASE, UsartPort::of("USART6").base},
        {"ADC1", ADC1_BASE, Adc::kBase},
        {"PWR", PWR_BASE, Pwr::kBase},
        {"FLASH", FLASH_R_BASE, FlashInterface::kBase},
        {"IWDG", IWDG_BASE, Iwdg::kBase},
        {"WWDG", WWDG_BASE, Wwdg::kBase},
        {"CRC", CRC_BASE, Crc::kBase},
        {"SysTick", SysTick_BASE, SysTickTimer::kBase},
        {"SCB", SCB_BASE, Scb::kBase},
    };
    // As in expect_same, a mismatch is recorded under the row's name and the loop carries on.
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.ours, row.board);
    }
}

}  // namespace
