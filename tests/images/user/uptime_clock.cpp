// A user's clock-and-tick firmware: its own clock set-up (UPTIME_CLOCK picks one of six),
// a SysTick 1 kHz tick, TIM9 (APB2) updating at 100 Hz and TIM2 (APB1) at 10 Hz, both from
// their bus's timer clock (twice PCLK when the bus prescaler is not 1). Each TIM2 update has
// the main loop print the uptime and both timers' counts through printf and the interrupt-driven
// console; in between the core sleeps in WFI. The first line gives the clock the firmware
// reads back from RCC, as a SystemCoreClock routine does.
#include <stdint.h>
#include <stdio.h>

#include "irq_console.h"
#include "stm32f4xx.h"

namespace {

struct ClockPlan {
    bool pll, from_hse;
    uint32_t m, n, p_field, q;  // PLLP field: 0 = /2, 1 = /4, 2 = /6, 3 = /8
    uint32_t ppre1, ppre2;      // CFGR PPRE1/PPRE2 field values (0b100 = /2 ...)
    uint32_t latency, vos;      // FLASH ACR LATENCY, PWR CR VOS
    bool timpre;                // RCC DCKCFGR TIMPRE
    bool bypass;                // HSE from an external clock (the Nucleo's ST-LINK MCO)
    uint32_t hpre;              // CFGR HPRE field (0b1000 = /2 ...)
    bool late_latency;          // the wait states set after the switch (a fault)
};

#if UPTIME_CLOCK == 0
// HSI at 16 MHz, every bus undivided (the reset state, made explicit).
constexpr ClockPlan kPlan = {false, false, 0,    0,     0,     0, 0b000,
                             0b000, 0,     0b10, false, false, 0, false};
#elif UPTIME_CLOCK == 1
// HSE 8 MHz / 8 x 200 / 2 = 100 MHz; APB1 /2 = 50 MHz (timers 100), APB2 /1; 3 wait states.
constexpr ClockPlan kPlan = {true,  true, 8,    200,   0,     4, 0b100,
                             0b000, 3,    0b11, false, false, 0, false};
#elif UPTIME_CLOCK == 2
// HSI 16 MHz / 16 x 336 / 4 = 84 MHz; APB1 /4 = 21 MHz (timers 42), APB2 /2 = 42 MHz (timers
// 84); 2 wait states, regulator scale 2.
constexpr ClockPlan kPlan = {true,  false, 16,   336,   1,     7, 0b101,
                             0b100, 2,     0b10, false, false, 0, false};
#elif UPTIME_CLOCK == 3
// HSE 8 MHz / 4 x 192 / 4 = 96 MHz (48 MHz domain / 8); APB1 /4 = 24 MHz, APB2 /2 = 48 MHz,
// with TIMPRE both buses' timers on HCLK; 3 wait states.
constexpr ClockPlan kPlan = {true,  true, 4,    192,  1,     8, 0b101,
                             0b100, 3,    0b11, true, false, 0, false};
#elif UPTIME_CLOCK == 4
// SYSCLK straight from HSE in bypass (the ST-LINK's 8 MHz), AHB /2: HCLK 4 MHz, buses undivided.
constexpr ClockPlan kPlan = {false, true, 0,    0,     0,    0,      0b000,
                             0b000, 0,    0b10, false, true, 0b1000, false};
#elif UPTIME_CLOCK == 5
// As 1, but with the wait states raised only after the switch to 100 MHz: on the chip the
// first flash reads at 100 MHz with 0 wait states fail.
constexpr ClockPlan kPlan = {true,  true, 8,    200,   0,     4, 0b100,
                             0b000, 3,    0b11, false, false, 0, true};
#else
#error "UPTIME_CLOCK: 0 to 5"
#endif

// Wait states first when the clock will be faster, as RM0383 3.4.1 asks.
void set_latency() {
    FLASH->ACR = kPlan.latency | FLASH_ACR_ICEN | FLASH_ACR_DCEN | FLASH_ACR_PRFTEN;
    while ((FLASH->ACR & FLASH_ACR_LATENCY) != kPlan.latency) {
    }
}

void clock_setup() {
    RCC->APB1ENR |= RCC_APB1ENR_PWREN;
    PWR->CR = (PWR->CR & ~PWR_CR_VOS) | (kPlan.vos << PWR_CR_VOS_Pos);
    if (!kPlan.late_latency) set_latency();
    RCC->CFGR = (RCC->CFGR & ~(RCC_CFGR_PPRE1 | RCC_CFGR_PPRE2 | RCC_CFGR_HPRE)) |
                (kPlan.ppre1 << RCC_CFGR_PPRE1_Pos) | (kPlan.ppre2 << RCC_CFGR_PPRE2_Pos) |
                (kPlan.hpre << RCC_CFGR_HPRE_Pos);
    if (kPlan.timpre) RCC->DCKCFGR |= RCC_DCKCFGR_TIMPRE;
    if (kPlan.from_hse) {
        if (kPlan.bypass) RCC->CR |= RCC_CR_HSEBYP;  // only while HSEON is clear
        RCC->CR |= RCC_CR_HSEON;
        while ((RCC->CR & RCC_CR_HSERDY) == 0) {
        }
    }
    if (!kPlan.pll) {
        if (!kPlan.from_hse) return;
        RCC->CFGR = (RCC->CFGR & ~RCC_CFGR_SW) | RCC_CFGR_SW_HSE;
        while ((RCC->CFGR & RCC_CFGR_SWS) != RCC_CFGR_SWS_HSE) {
        }
        return;
    }
    RCC->PLLCFGR = (kPlan.m << RCC_PLLCFGR_PLLM_Pos) | (kPlan.n << RCC_PLLCFGR_PLLN_Pos) |
                   (kPlan.p_field << RCC_PLLCFGR_PLLP_Pos) | (kPlan.q << RCC_PLLCFGR_PLLQ_Pos) |
                   (kPlan.from_hse ? RCC_PLLCFGR_PLLSRC_HSE : RCC_PLLCFGR_PLLSRC_HSI);
    RCC->CR |= RCC_CR_PLLON;
    while ((RCC->CR & RCC_CR_PLLRDY) == 0) {
    }
    RCC->CFGR = (RCC->CFGR & ~RCC_CFGR_SW) | RCC_CFGR_SW_PLL;
    while ((RCC->CFGR & RCC_CFGR_SWS) != RCC_CFGR_SWS_PLL) {
    }
    if (kPlan.late_latency) set_latency();
}

// The system clock as RCC tells it (RM0383 6.3.2-6.3.3).
uint32_t sysclk_hz() {
    constexpr uint32_t kHsi = 16'000'000, kHse = 8'000'000;
    switch ((RCC->CFGR & RCC_CFGR_SWS) >> RCC_CFGR_SWS_Pos) {
        case 0:
            return kHsi;
        case 1:
            return kHse;
        default:
            break;
    }
    const uint32_t pll = RCC->PLLCFGR;
    const uint32_t in = (pll & RCC_PLLCFGR_PLLSRC) ? kHse : kHsi;
    const uint32_t m = (pll & RCC_PLLCFGR_PLLM) >> RCC_PLLCFGR_PLLM_Pos;
    const uint32_t n = (pll & RCC_PLLCFGR_PLLN) >> RCC_PLLCFGR_PLLN_Pos;
    const uint32_t p = 2 * (((pll & RCC_PLLCFGR_PLLP) >> RCC_PLLCFGR_PLLP_Pos) + 1);
    return static_cast<uint32_t>(uint64_t{in} / m * n / p);
}

uint32_t apb_divider(uint32_t field) {
    return (field & 0b100) ? 2u << (field & 0b011) : 1u;
}

// A timer's clock (RM0383 6.3.23, TIMPRE): PCLK, or twice PCLK when its bus is divided; with
// TIMPRE, HCLK while the bus divides by up to 4, four times PCLK beyond.
uint32_t timer_clock(uint32_t hclk, uint32_t divider) {
    if (RCC->DCKCFGR & RCC_DCKCFGR_TIMPRE) return divider <= 4 ? hclk : 4 * (hclk / divider);
    return divider == 1 ? hclk : 2 * (hclk / divider);
}

volatile uint32_t ms;
volatile uint32_t tim2_updates, tim9_updates;
volatile bool report_due;
uint32_t report_ms, report_tim9;

void start_timer(TIM_TypeDef *tim, uint32_t clock_hz, uint32_t rate_hz, IRQn_Type irq,
                 uint8_t priority) {
    tim->PSC = clock_hz / 10'000 - 1;  // 10 kHz count
    tim->ARR = 10'000 / rate_hz - 1;
    tim->EGR = TIM_EGR_UG;  // loads PSC now; the update it makes sets UIF...
    tim->SR = 0;            // ... which goes before the interrupt is enabled
    tim->DIER = TIM_DIER_UIE;
    NVIC->IP[irq] = priority;
    NVIC->ISER[irq / 32] = 1u << (irq % 32);
    tim->CR1 = TIM_CR1_CEN;
}

}  // namespace

extern "C" {

uint32_t uptime_hclk_hz;  // as the firmware worked it out

void SysTick_Handler(void) {
    ms = ms + 1;
}

void TIM1_BRK_TIM9_IRQHandler(void) {
    TIM9->SR = ~TIM_SR_UIF;
    tim9_updates = tim9_updates + 1;
}

void TIM2_IRQHandler(void) {
    TIM2->SR = ~TIM_SR_UIF;
    tim2_updates = tim2_updates + 1;
    report_ms = ms;
    report_tim9 = tim9_updates;
    report_due = true;
}

int main(void) {
    clock_setup();
    const uint32_t hpre = (RCC->CFGR & RCC_CFGR_HPRE) >> RCC_CFGR_HPRE_Pos;
    const uint32_t hclk = sysclk_hz() >> ((hpre & 0b1000) ? (hpre & 0b111) + 1 : 0);
    uptime_hclk_hz = hclk;
    const uint32_t apb1 = apb_divider((RCC->CFGR & RCC_CFGR_PPRE1) >> RCC_CFGR_PPRE1_Pos);
    const uint32_t apb2 = apb_divider((RCC->CFGR & RCC_CFGR_PPRE2) >> RCC_CFGR_PPRE2_Pos);
    console_start(hclk / apb1, 0xC0, false);
    printf("clock %lu Hz apb1 /%lu apb2 /%lu\r\n", static_cast<unsigned long>(hclk),
           static_cast<unsigned long>(apb1), static_cast<unsigned long>(apb2));

    SCB->SHP[11] = 0x00;  // SysTick (exception 15) above every interrupt
    SysTick->LOAD = hclk / 1000 - 1;
    SysTick->VAL = 0;
    SysTick->CTRL = SysTick_CTRL_CLKSOURCE_Msk | SysTick_CTRL_TICKINT_Msk | SysTick_CTRL_ENABLE_Msk;
    RCC->APB2ENR |= RCC_APB2ENR_TIM9EN;
    RCC->APB1ENR |= RCC_APB1ENR_TIM2EN;
    start_timer(TIM9, timer_clock(hclk, apb2), 100, TIM1_BRK_TIM9_IRQn, 0x40);
    start_timer(TIM2, timer_clock(hclk, apb1), 10, TIM2_IRQn, 0x40);

    for (;;) {
        __WFI();
        if (!report_due) continue;
        report_due = false;
        printf("up %lu ms tim2 %lu tim9 %lu\r\n", static_cast<unsigned long>(report_ms),
               static_cast<unsigned long>(tim2_updates), static_cast<unsigned long>(report_tim9));
    }
}

}  // extern "C"
