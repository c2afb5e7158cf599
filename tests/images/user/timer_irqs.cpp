// A user's timer firmware on the 16 MHz HSI, priority grouping 2 bits of group and 2 of
// subpriority (AIRCR PRIGROUP 5):
// - TIM2 drives LD2 (PA5, TIM2_CH1 on AF1) with a 1 kHz PWM whose duty steps by 10% every
//   100 ms (CCR1 preloaded, so each step takes effect at an update); its update interrupt
//   (group 1) counts and, when it finds TIM3's handler active, counts a preemption.
// - TIM3's update handler (group 2, every 5 ms) busies itself for about 1 ms.
// - TIM4's update handler (group 2, subpriority 1, every 7 ms) must never run inside TIM3's:
//   the same group does not preempt.
// - TIM5 (32-bit, 1 MHz) captures both edges on PA0 (TIM5_CH1 on AF2) in a group 0 interrupt
//   and keeps the time between them.
// The core sleeps in WFI between interrupts.
#include <stdint.h>

#include "stm32f4xx.h"

namespace {

constexpr uint32_t kHclk = 16'000'000;
constexpr uint32_t kPriGroup = 5;  // PRIO bits [7:6] group, [5:4] subpriority

void enable_irq(IRQn_Type irq, uint8_t group, uint8_t sub) {
    NVIC->IP[irq] = static_cast<uint8_t>((group << 6) | (sub << 4));
    NVIC->ISER[irq / 32] = 1u << (irq % 32);
}

void pin_af(unsigned pin, uint32_t af) {
    GPIOA->MODER = (GPIOA->MODER & ~(3u << (2 * pin))) | (2u << (2 * pin));
    GPIOA->AFR[0] = (GPIOA->AFR[0] & ~(0xFu << (4 * pin))) | (af << (4 * pin));
}

// Up-counting at `tick_hz` with an update every `period` ticks, UIF cleared after UG.
void base(TIM_TypeDef *tim, uint32_t tick_hz, uint32_t period) {
    tim->PSC = kHclk / tick_hz - 1;
    tim->ARR = period - 1;
    tim->EGR = TIM_EGR_UG;
    tim->SR = 0;
}

constexpr uint32_t kCcmrPwm1 = TIM_CCMR1_OC1M_2 | TIM_CCMR1_OC1M_1;  // OC1M 110

}  // namespace

extern "C" {

void _printf_float(void) {}  // prints nothing: see runtime_bare.cpp
int __io_putchar(int ch) {
    return ch;
}

uint32_t tim2_updates, tim2_preempted_tim3, pwm_duty_percent;
uint32_t tim3_runs, tim4_runs, tim4_inside_tim3;
uint32_t captures, capture_overruns;
uint32_t capture_ticks[16];  // TIM5 CCR1 at each captured edge, the last 16

void TIM2_IRQHandler(void) {
    TIM2->SR = ~TIM_SR_UIF;
    tim2_updates = tim2_updates + 1;
    if (NVIC->IABR[TIM3_IRQn / 32] & (1u << (TIM3_IRQn % 32))) ++tim2_preempted_tim3;
    if (tim2_updates % 100 == 0) {
        pwm_duty_percent = (pwm_duty_percent + 10) % 110;
        TIM2->CCR1 = pwm_duty_percent * 10;  // of ARR + 1 = 1000; loaded at the next update
    }
}

void TIM3_IRQHandler(void) {
    TIM3->SR = ~TIM_SR_UIF;
    ++tim3_runs;
    const uint32_t start = TIM5->CNT;
    while (TIM5->CNT - start < 1000) {  // about 1 ms of work
    }
}

void TIM4_IRQHandler(void) {
    TIM4->SR = ~TIM_SR_UIF;
    ++tim4_runs;
    if (NVIC->IABR[TIM3_IRQn / 32] & (1u << (TIM3_IRQn % 32))) ++tim4_inside_tim3;
}

void TIM5_IRQHandler(void) {
    const uint32_t sr = TIM5->SR;
    if (sr & TIM_SR_CC1OF) {
        ++capture_overruns;
        TIM5->SR = ~TIM_SR_CC1OF;
    }
    if (sr & TIM_SR_CC1IF) {
        capture_ticks[captures % 16] = TIM5->CCR1;  // reading CCR1 clears CC1IF
        ++captures;
    }
}

int main(void) {
    SCB->AIRCR = (0x05FAu << SCB_AIRCR_VECTKEY_Pos) | (kPriGroup << SCB_AIRCR_PRIGROUP_Pos);
    RCC->AHB1ENR |= RCC_AHB1ENR_GPIOAEN;
    RCC->APB1ENR |=
        RCC_APB1ENR_TIM2EN | RCC_APB1ENR_TIM3EN | RCC_APB1ENR_TIM4EN | RCC_APB1ENR_TIM5EN;

    // TIM5: free-running 1 MHz count, channel 1 capturing both edges of TI1.
    pin_af(0, 2);
    base(TIM5, 1'000'000, 0);  // ARR 0xFFFFFFFF
    TIM5->CCMR1 = TIM_CCMR1_CC1S_0;
    TIM5->CCER = TIM_CCER_CC1E | TIM_CCER_CC1P | TIM_CCER_CC1NP;
    TIM5->DIER = TIM_DIER_CC1IE;
    enable_irq(TIM5_IRQn, 0, 0);
    TIM5->CR1 = TIM_CR1_CEN;

    // TIM2: 1 MHz ticks, 1 kHz PWM 1 on channel 1 from 0% duty.
    pin_af(5, 1);
    base(TIM2, 1'000'000, 1000);
    TIM2->CCMR1 = kCcmrPwm1 | TIM_CCMR1_OC1PE;
    TIM2->CCR1 = 0;
    TIM2->CCER = TIM_CCER_CC1E;
    TIM2->DIER = TIM_DIER_UIE;
    enable_irq(TIM2_IRQn, 1, 0);
    TIM2->CR1 = TIM_CR1_ARPE | TIM_CR1_CEN;

    base(TIM3, 100'000, 500);  // every 5 ms
    TIM3->DIER = TIM_DIER_UIE;
    enable_irq(TIM3_IRQn, 2, 0);
    TIM3->CR1 = TIM_CR1_CEN;

    base(TIM4, 100'000, 700);  // every 7 ms
    TIM4->DIER = TIM_DIER_UIE;
    enable_irq(TIM4_IRQn, 2, 1);
    TIM4->CR1 = TIM_CR1_CEN;

    for (;;) __WFI();
}

}  // extern "C"
