// See irq_console.h. The ring's producer is _write (thread mode or a handler below USART2's
// priority), its consumer the USART2 handler; a full ring makes _write wait for room.
#include "irq_console.h"

#include "stm32f4xx.h"

namespace {

#ifndef USER_CONSOLE_BAUD
#define USER_CONSOLE_BAUD 115200
#endif
constexpr uint32_t kBaud = USER_CONSOLE_BAUD;
constexpr uint32_t kRingSize = 256;  // a power of two: indices wrap by masking
static_assert((kRingSize & (kRingSize - 1)) == 0);

uint8_t tx_ring[kRingSize];
volatile uint32_t tx_head, tx_tail;  // head: next free slot (writer); tail: next to send

constexpr uint32_t kModeMask = 3u;
constexpr uint32_t kAlternate = 2u;
constexpr uint32_t kAf7 = 7u;

void pin_af7(unsigned pin) {
    GPIOA->MODER = (GPIOA->MODER & ~(kModeMask << (2 * pin))) | (kAlternate << (2 * pin));
    GPIOA->AFR[0] = (GPIOA->AFR[0] & ~(0xFu << (4 * pin))) | (kAf7 << (4 * pin));
}

}  // namespace

extern "C" {

__attribute__((weak)) void console_received(uint8_t byte) {
    (void)byte;
}

void console_start(uint32_t pclk1_hz, uint8_t priority, bool receive) {
    RCC->AHB1ENR |= RCC_AHB1ENR_GPIOAEN;
    pin_af7(2);
    pin_af7(3);
    RCC->APB1ENR |= RCC_APB1ENR_USART2EN;
    USART2->BRR = (pclk1_hz + kBaud / 2) / kBaud;  // 12.4 fixed point, rounded
    uint32_t cr1 = USART_CR1_TE;
    if (receive) cr1 |= USART_CR1_RE | USART_CR1_RXNEIE;
    USART2->CR1 = cr1;
    USART2->CR1 = cr1 | USART_CR1_UE;
    NVIC->IP[USART2_IRQn] = priority;
    NVIC->ISER[USART2_IRQn / 32] = 1u << (USART2_IRQn % 32);
}

uint32_t console_pending(void) {
    return tx_head - tx_tail;
}

void USART2_IRQHandler(void) {
    const uint32_t sr = USART2->SR;
    if (sr & (USART_SR_RXNE | USART_SR_ORE)) {
        const uint8_t byte = static_cast<uint8_t>(USART2->DR);  // clears RXNE (and ORE)
        if (sr & USART_SR_RXNE) console_received(byte);
    }
    if ((USART2->CR1 & USART_CR1_TXEIE) && (sr & USART_SR_TXE)) {
        if (tx_tail != tx_head) {
            USART2->DR = tx_ring[tx_tail % kRingSize];
            tx_tail = tx_tail + 1;
        } else {
            USART2->CR1 = USART2->CR1 & ~USART_CR1_TXEIE;  // dry: TXE would fire for ever
        }
    }
}

int _write(int file, char *ptr, int len) {
    (void)file;
    for (int i = 0; i < len; ++i) {
        while (tx_head - tx_tail == kRingSize) {  // full: the handler makes room
        }
        tx_ring[tx_head % kRingSize] = static_cast<uint8_t>(ptr[i]);
        tx_head = tx_head + 1;
        USART2->CR1 = USART2->CR1 | USART_CR1_TXEIE;
    }
    return len;
}

// The system calls' character sink; printf goes through _write above instead.
int __io_putchar(int ch) {
    char c = static_cast<char>(ch);
    (void)_write(1, &c, 1);
    return ch;
}

}  // extern "C"
