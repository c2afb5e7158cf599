// A user's button firmware on the 16 MHz HSI: B1 (PC13, low while pressed) raises EXTI line 13
// on its falling edge (EXTI15_10); the handler masks the line and starts a 20 ms debounce
// counted by the SysTick 1 kHz tick. When the time is up the tick reads PC13 again: still low,
// the press counts and LD2 (PA5, push-pull output) toggles; then the line is unmasked with its
// pending bit cleared, so the bounces of that press are forgotten. The core sleeps in WFI.
#include <stdint.h>

#include "stm32f4xx.h"

namespace {

constexpr uint32_t kHclk = 16'000'000;
constexpr uint32_t kDebounceMs = 20;
constexpr uint32_t kPin = 13;
constexpr uint32_t kLine = 1u << kPin;

volatile uint32_t debounce_left;  // ms until PC13 is looked at again; 0: idle

}  // namespace

extern "C" {

void _printf_float(void) {}  // prints nothing: see runtime_bare.cpp
int __io_putchar(int ch) {
    return ch;
}

uint32_t button_presses, button_edges, button_bounces_ignored;

void EXTI15_10_IRQHandler(void) {
    EXTI->PR = kLine;  // write 1 to clear
    ++button_edges;
    EXTI->IMR = EXTI->IMR & ~kLine;
    debounce_left = kDebounceMs;
}

void SysTick_Handler(void) {
    if (debounce_left == 0) return;
    debounce_left = debounce_left - 1;
    if (debounce_left != 0) return;
    if ((GPIOC->IDR & (1u << kPin)) == 0) {
        ++button_presses;
        GPIOA->ODR = GPIOA->ODR ^ (1u << 5);
    } else {
        ++button_bounces_ignored;  // released again within the debounce time: a glitch
    }
    EXTI->PR = kLine;
    EXTI->IMR = EXTI->IMR | kLine;
}

int main(void) {
    RCC->AHB1ENR |= RCC_AHB1ENR_GPIOAEN | RCC_AHB1ENR_GPIOCEN;
    RCC->APB2ENR |= RCC_APB2ENR_SYSCFGEN;
    GPIOA->MODER = (GPIOA->MODER & ~GPIO_MODER_MODER5) | (1u << (2 * 5));  // output
    // PC13 stays an input without pulls: the board's resistor holds it high.
    SYSCFG->EXTICR[3] = (SYSCFG->EXTICR[3] & ~SYSCFG_EXTICR4_EXTI13) | SYSCFG_EXTICR4_EXTI13_PC;
    EXTI->FTSR = EXTI->FTSR | kLine;
    EXTI->PR = kLine;
    EXTI->IMR = EXTI->IMR | kLine;
    NVIC->IP[EXTI15_10_IRQn] = 0x80;
    NVIC->ISER[EXTI15_10_IRQn / 32] = 1u << (EXTI15_10_IRQn % 32);

    SysTick->LOAD = kHclk / 1000 - 1;
    SysTick->VAL = 0;
    SysTick->CTRL = SysTick_CTRL_CLKSOURCE_Msk | SysTick_CTRL_TICKINT_Msk | SysTick_CTRL_ENABLE_Msk;
    for (;;) __WFI();
}

}  // extern "C"
