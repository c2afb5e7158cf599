// A user's blinker without interrupts on the 16 MHz HSI: LD2 (PA5) toggles every 1.5 s, the
// waits made by polling a timer as simple firmware does: POLL_DELAY 0 reads TIM2's 32-bit count
// at 10 kHz until it has gone on 15000, 1 waits for 1500 update flags (UIF) of TIM11 at 1 kHz,
// clearing each, 2 counts SysTick's VAL down on HCLK / 8 (2 MHz) over its whole 24 bits.
#include <stdint.h>

#include "stm32f4xx.h"

namespace {

constexpr uint32_t kHclk = 16'000'000;

void delay_ms(uint32_t ms) {
#if POLL_DELAY == 0
    const uint32_t start = TIM2->CNT;
    while (TIM2->CNT - start < ms * 10) {
    }
#elif POLL_DELAY == 2
    constexpr uint32_t kTicksPerMs = kHclk / 8 / 1000;
    const uint32_t start = SysTick->VAL;
    while (((start - SysTick->VAL) & SysTick_VAL_CURRENT_Msk) < ms * kTicksPerMs) {
    }
#else
    for (uint32_t i = 0; i < ms; ++i) {
        while ((TIM11->SR & TIM_SR_UIF) == 0) {
        }
        TIM11->SR = ~TIM_SR_UIF;
    }
#endif
}

}  // namespace

extern "C" {

void _printf_float(void) {}  // prints nothing: see runtime_bare.cpp
int __io_putchar(int ch) {
    return ch;
}

volatile uint32_t poll_blinks;  // volatile: main never returns, so a plain one may never be stored

int main(void) {
    RCC->AHB1ENR |= RCC_AHB1ENR_GPIOAEN;
    GPIOA->MODER = (GPIOA->MODER & ~GPIO_MODER_MODER5) | (1u << (2 * 5));
#if POLL_DELAY == 0
    RCC->APB1ENR |= RCC_APB1ENR_TIM2EN;
    TIM2->PSC = kHclk / 10'000 - 1;
    TIM2->EGR = TIM_EGR_UG;
    TIM2->CR1 = TIM_CR1_CEN;
#elif POLL_DELAY == 2
    SysTick->LOAD = SysTick_LOAD_RELOAD_Msk;
    SysTick->VAL = 0;
    SysTick->CTRL = SysTick_CTRL_ENABLE_Msk;  // CLKSOURCE 0: HCLK / 8, no exception
#else
    RCC->APB2ENR |= RCC_APB2ENR_TIM11EN;
    TIM11->PSC = kHclk / 1'000'000 - 1;
    TIM11->ARR = 1000 - 1;
    TIM11->EGR = TIM_EGR_UG;
    TIM11->SR = 0;
    TIM11->CR1 = TIM_CR1_CEN;
#endif
    for (;;) {
        delay_ms(1500);
        GPIOA->BSRR = (GPIOA->ODR & (1u << 5)) ? GPIO_BSRR_BR5 : GPIO_BSRR_BS5;
        poll_blinks = poll_blinks + 1;
    }
}

}  // extern "C"
