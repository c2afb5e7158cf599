// USART2 console on PA2 (TX) and PA3 (RX), AF7, 115200 baud 8N1 from the 16 MHz HSI, polled,
// no interrupts. It carries newlib's stream output through __io_putchar. No header: callers
// declare what they use.
#include <stdint.h>

#include "stm32f4xx.h"

namespace {

constexpr uint32_t GPIOAEN = 1u << 0;   // RCC AHB1ENR: GPIO port A clock
constexpr uint32_t UART2EN = 1u << 17;  // RCC APB1ENR: USART2 clock
constexpr uint32_t CR1_TE = 1u << 3;    // USART CR1: transmitter enable
constexpr uint32_t CR1_RE = 1u << 2;    // USART CR1: receiver enable
constexpr uint32_t CR1_UE = 1u << 13;   // USART CR1: USART enable
constexpr uint32_t SR_TXE = 1u << 7;    // USART SR: transmit data register empty

// The image never leaves HSI and keeps every bus prescaler at 1; nothing reads the clock tree.
constexpr uint32_t SYS_FREQ = 16000000;
constexpr uint32_t APB1_CLK = SYS_FREQ;
constexpr uint32_t UART_BAUDRATE = 115200;

static_assert(GPIOAEN == RCC_AHB1ENR_GPIOAEN && UART2EN == RCC_APB1ENR_USART2EN);
static_assert(CR1_TE == USART_CR1_TE && CR1_RE == USART_CR1_RE && CR1_UE == USART_CR1_UE);
static_assert(SR_TXE == USART_SR_TXE);

}  // namespace

extern "C" {

// USARTDIV = PeriphClk / (16 x BaudRate) in BRR's 12.4 fixed-point form, rounded to the
// nearest sixteenth: 16 MHz / 115200 gives 139 (8 + 11/16).
static void uart_set_baudrate(USART_TypeDef *USARTx, uint32_t PeriphClk, uint32_t BaudRate) {
    USARTx->BRR = (PeriphClk + BaudRate / 2) / BaudRate;
}

void uart2_rxtx_init(void) {
    RCC->AHB1ENR |= GPIOAEN;

    // PA2: MODER2 = 10 (alternate function), AFRL2 = 0111 (AF7, USART2 TX).
    GPIOA->MODER &= ~(1u << 4);
    GPIOA->MODER |= (1u << 5);
    GPIOA->AFR[0] |= (1u << 8);
    GPIOA->AFR[0] |= (1u << 9);
    GPIOA->AFR[0] |= (1u << 10);
    GPIOA->AFR[0] &= ~(1u << 11);

    // PA3: MODER3 = 10, AFRL3 = 0111 (AF7, USART2 RX).
    GPIOA->MODER &= ~(1u << 6);
    GPIOA->MODER |= (1u << 7);
    GPIOA->AFR[0] |= (1u << 12);
    GPIOA->AFR[0] |= (1u << 13);
    GPIOA->AFR[0] |= (1u << 14);
    GPIOA->AFR[0] &= ~(1u << 15);

    RCC->APB1ENR |= UART2EN;
    uart_set_baudrate(USART2, APB1_CLK, UART_BAUDRATE);  // while UE is still 0
    // Whole register: 8 data bits, no parity, oversampling by 16, every interrupt off.
    USART2->CR1 = CR1_TE | CR1_RE;
    USART2->CR1 |= CR1_UE;
}

// Waits only for room in the data register, not for the frame to finish, so a run of
// characters leaves back to back.
void uart2_write(int ch) {
    while ((USART2->SR & SR_TXE) == 0) {
    }
    USART2->DR = static_cast<uint32_t>(ch) & 0xFFu;
}

// Bytes go out as they are: no line-end translation.
int __io_putchar(int ch) {
    uart2_write(ch);
    return ch;
}

}  // extern "C"
