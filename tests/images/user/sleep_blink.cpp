// A user's low-power blinker on the 16 MHz HSI: TIM11's update every 50 ms toggles LD2 (PA5),
// and the core sleeps in between, in the way SLEEP_BLINK picks:
//   0  sleep-on-exit: main sleeps once with SCR SLEEPONEXIT set; the core goes back to sleep at
//      each return from the handler and never runs main again.
//   1  a masked check: with PRIMASK set main tests the handler's flag and sleeps in WFI, which a
//      pending interrupt ends even while masked; the handler runs once PRIMASK clears, and the
//      toggle is made in thread mode.
//   2  Stop mode: SCR SLEEPDEEP with PWR CR LPDS, as a firmware that waits for a wake-up source
//      with its clocks stopped (which the board does not model).
#include <stdint.h>

#include "stm32f4xx.h"

namespace {
constexpr uint32_t kHclk = 16'000'000;
volatile bool toggle_due;
}  // namespace

extern "C" {

void _printf_float(void) {}  // prints nothing: see runtime_bare.cpp
int __io_putchar(int ch) {
    return ch;
}

uint32_t blink_updates, blink_thread_passes;

void TIM1_TRG_COM_TIM11_IRQHandler(void) {
    TIM11->SR = ~TIM_SR_UIF;
    ++blink_updates;
#if SLEEP_BLINK != 1
    GPIOA->ODR = GPIOA->ODR ^ (1u << 5);
#else
    toggle_due = true;
#endif
}

int main(void) {
    RCC->AHB1ENR |= RCC_AHB1ENR_GPIOAEN;
    GPIOA->MODER = (GPIOA->MODER & ~GPIO_MODER_MODER5) | (1u << (2 * 5));
    RCC->APB2ENR |= RCC_APB2ENR_TIM11EN;
    TIM11->PSC = kHclk / 10'000 - 1;
    TIM11->ARR = 500 - 1;  // 50 ms
    TIM11->EGR = TIM_EGR_UG;
    TIM11->SR = 0;
    TIM11->DIER = TIM_DIER_UIE;
    NVIC->ISER[TIM1_TRG_COM_TIM11_IRQn / 32] = 1u << (TIM1_TRG_COM_TIM11_IRQn % 32);
    TIM11->CR1 = TIM_CR1_CEN;
#if SLEEP_BLINK == 2
    RCC->APB1ENR |= RCC_APB1ENR_PWREN;
    PWR->CR |= PWR_CR_LPDS;
    SCB->SCR = SCB->SCR | SCB_SCR_SLEEPDEEP_Msk;
#endif
#if SLEEP_BLINK != 1
    SCB->SCR = SCB->SCR | SCB_SCR_SLEEPONEXIT_Msk;
    for (;;) {
        __WFI();
        ++blink_thread_passes;  // only a wake-up that returned to thread mode gets here
    }
#else
    for (;;) {
        __disable_irq();
        if (!toggle_due) __WFI();
        __enable_irq();  // the pending handler runs here
        ++blink_thread_passes;
        if (toggle_due) {
            toggle_due = false;
            GPIOA->BSRR = (GPIOA->ODR & (1u << 5)) ? GPIO_BSRR_BR5 : GPIO_BSRR_BS5;
        }
    }
#endif
}

}  // extern "C"
