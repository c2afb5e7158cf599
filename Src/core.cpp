// System clock from the main PLL fed by the external oscillator: SYSCLK = HSE x 12.5 (100 MHz
// with an 8 MHz crystal), APB1 = SYSCLK / 2, three flash wait states. Delivered as an object of
// its own; the firmware image stays on HSI and does not link it. If HSE does not start within
// the poll bound the chip stays on HSI (HSEON is left set).
#include <stdint.h>

#include "stm32f4xx.h"

namespace {

constexpr uint32_t kHseStartUpPolls = 3000;

// VCO in = HSE / 4, VCO out = x 200, SYSCLK = VCO / 4, 48 MHz domain = VCO / 2 (unused).
constexpr uint32_t kPllM = 4;
constexpr uint32_t kPllN = 200;
constexpr uint32_t kPllPDiv4 = 0b01;
constexpr uint32_t kPllQ = 2;
constexpr uint32_t kPllConfig = (kPllM << RCC_PLLCFGR_PLLM_Pos) | (kPllN << RCC_PLLCFGR_PLLN_Pos) |
                                (kPllPDiv4 << RCC_PLLCFGR_PLLP_Pos) | RCC_PLLCFGR_PLLSRC_HSE |
                                (kPllQ << RCC_PLLCFGR_PLLQ_Pos);
static_assert(kPllConfig == 0x02413204u, "PLLCFGR with every reserved bit 0");

// 100 MHz at 2.7-3.6 V needs three wait states; prefetch stays off.
constexpr uint32_t kFlashConfig = FLASH_ACR_LATENCY_3WS | FLASH_ACR_ICEN | FLASH_ACR_DCEN;
static_assert(kFlashConfig == 0x603u);

}  // namespace

extern "C" void SysClockConfig(void) {
    volatile uint32_t StartUpCounter = 0;
    volatile uint32_t HSEStatus = 0;

    RCC->CR |= RCC_CR_HSEON;  // crystal mode: HSEBYP is left alone
    do {
        HSEStatus = RCC->CR & RCC_CR_HSERDY;
        StartUpCounter = StartUpCounter + 1;
    } while (HSEStatus == 0 && StartUpCounter != kHseStartUpPolls);

    // A fresh read decides, so an oscillator that comes up right after the last poll counts.
    if ((RCC->CR & RCC_CR_HSERDY) != 0) {
        HSEStatus = 1;
    } else {
        HSEStatus = 0;
    }
    if (HSEStatus != 1) return;

    RCC->APB1ENR |= RCC_APB1ENR_PWREN;
    // Regulator scale 1 (VOS = 11): scale 3 is rated only to 64 MHz, and we go to 100.
    PWR->CR |= PWR_CR_VOS;

    RCC->CFGR |= RCC_CFGR_HPRE_DIV1;   // AHB = SYSCLK (ORs in 0: the field is left as it is)
    RCC->CFGR |= RCC_CFGR_PPRE2_DIV1;  // APB2 = HCLK (likewise)
    RCC->CFGR |= RCC_CFGR_PPRE1_DIV2;  // APB1 = HCLK / 2, at most 50 MHz, before the switch

    RCC->PLLCFGR = kPllConfig;
    RCC->CR |= RCC_CR_PLLON;
    while ((RCC->CR & RCC_CR_PLLRDY) == 0) {
    }

    // Wait states up before the faster clock arrives.
    FLASH->ACR = kFlashConfig;

    RCC->CFGR &= ~RCC_CFGR_SW;
    RCC->CFGR |= RCC_CFGR_SW_PLL;
    while ((RCC->CFGR & RCC_CFGR_SWS) != RCC_CFGR_SWS_PLL) {
    }
}
