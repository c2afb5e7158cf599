// Test image that reads PA0 with ADC1 and prints the code on the console: the product's console
// driver and run-time support, with a main that converts channel 0 (single conversions, 480-cycle
// sampling) and prints "adc=<code>" every 10 ms or so, for ever.
#include <stdint.h>
#include <stdio.h>

#include "delay.h"
#include "stm32f4xx.h"

extern "C" {

void uart2_rxtx_init(void);

static uint32_t convert_pa0(void) {
    ADC1->CR2 |= ADC_CR2_SWSTART;
    while (!(ADC1->SR & ADC_SR_EOC)) {
    }
    return ADC1->DR;  // the read clears EOC
}

int main(void) {
    uart2_rxtx_init();
    RCC->AHB1ENR |= RCC_AHB1ENR_GPIOAEN;
    RCC->APB2ENR |= RCC_APB2ENR_ADC1EN;
    GPIOA->MODER |= GPIO_MODER_MODER0_Msk;        // PA0 analog
    ADC1->SMPR2 = 7u << ADC_SMPR2_SMP0_Pos;       // 480 cycles
    ADC1->SQR3 = 0u << ADC_SQR3_SQ1_Pos;          // SQ1: channel 0
    ADC1_COMMON->CCR = 1u << ADC_CCR_ADCPRE_Pos;  // PCLK2 / 4
    ADC1->CR2 = ADC_CR2_ADON;
    for (;;) {
        printf("adc=%lu\n", (unsigned long)convert_pa0());
        delay(10);
    }
}
}
