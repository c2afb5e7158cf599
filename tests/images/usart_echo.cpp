// Test image for the USARTs: USART1 and USART6 each send a line, polled; USART6's BRR is written
// once before its clock is on (the write must be lost); then USART2 echoes what it receives from
// its interrupt: RXNE takes the byte into a ring and turns TXEIE on, TXE sends the ring's bytes and
// hands over to TCIE when it runs dry, TC and IDLE are counted. The core sleeps in WFI between.
#include <stdint.h>

#include "stm32f4xx.h"

namespace {

constexpr uint32_t kBrr115200 = 139;  // 16 MHz / 115200, both APB buses undivided after reset

void send_line(USART_TypeDef *usart, const char *text) {
    for (; *text != '\0'; ++text) {
        while ((usart->SR & USART_SR_TXE) == 0) {
        }
        usart->DR = static_cast<uint8_t>(*text);
    }
    while ((usart->SR & USART_SR_TC) == 0) {
    }
}

void start(USART_TypeDef *usart, uint32_t cr1) {
    usart->BRR = kBrr115200;
    usart->CR1 = cr1;
    usart->CR1 = cr1 | USART_CR1_UE;
}

uint8_t ring[64];
uint32_t ring_in, ring_out;  // only the handler touches them

}  // namespace

extern "C" {

void _printf_float(void) {}  // see runtime_bare.cpp
int __io_putchar(int ch) {
    return ch;
}

volatile uint32_t usart6_brr_before_clock = 0xFFFF'FFFF;
uint32_t echo_received, echo_overruns, echo_idles, echo_completions;

void USART2_IRQHandler(void) {
    const uint32_t sr = USART2->SR;
    if (sr & (USART_SR_RXNE | USART_SR_ORE | USART_SR_IDLE)) {
        const uint8_t byte = static_cast<uint8_t>(USART2->DR);  // clears RXNE, ORE and IDLE
        if (sr & USART_SR_ORE) ++echo_overruns;
        if (sr & USART_SR_IDLE) ++echo_idles;
        if (sr & USART_SR_RXNE) {
            ++echo_received;
            ring[ring_in++ % sizeof ring] = byte;
            USART2->CR1 = (USART2->CR1 & ~USART_CR1_TCIE) | USART_CR1_TXEIE;
        }
    }
    const uint32_t cr1 = USART2->CR1;
    if ((cr1 & USART_CR1_TXEIE) && (sr & USART_SR_TXE)) {
        if (ring_out != ring_in) {
            USART2->DR = ring[ring_out++ % sizeof ring];
        } else {
            USART2->CR1 = (cr1 & ~USART_CR1_TXEIE) | USART_CR1_TCIE;
        }
    } else if ((cr1 & USART_CR1_TCIE) && (sr & USART_SR_TC)) {
        ++echo_completions;
        USART2->SR = ~USART_SR_TC;  // TC clears on writing 0
        USART2->CR1 = cr1 & ~USART_CR1_TCIE;
    }
}

int main(void) {
    RCC->AHB1ENR |= RCC_AHB1ENR_GPIOAEN;
    USART6->BRR = 0x1234;  // clock still off: the chip ignores it
    RCC->APB2ENR |= RCC_APB2ENR_USART1EN | RCC_APB2ENR_USART6EN;
    usart6_brr_before_clock = USART6->BRR;
    start(USART1, USART_CR1_TE);
    start(USART6, USART_CR1_TE);
    send_line(USART1, "USART1 says hello\n");
    send_line(USART6, "USART6 says hello\n");

    RCC->APB1ENR |= RCC_APB1ENR_USART2EN;
    start(USART2, USART_CR1_TE | USART_CR1_RE | USART_CR1_RXNEIE | USART_CR1_IDLEIE);
    NVIC->ISER[USART2_IRQn / 32] = 1u << (USART2_IRQn % 32);
    for (;;) __WFI();
}
}
