// SPI1 driven by its interrupt on the product's board: the SSD1306's set-up and a frame sent from
// the TXE interrupt (nobody reads what comes back: the error interrupt clears each overrun,
// DR then SR), then the MPU9250 read byte by byte from the RXNE interrupt. HSI 16 MHz, SCK
// 2 MHz (BR /8). What it read goes to USART2.
#include <stdio.h>

#include "irq_console.h"
#include "stm32f4xx.h"

extern "C" {
volatile uint32_t overruns;  // error interrupts with OVR
}

namespace {

constexpr uint32_t kHclk = 16'000'000;
constexpr unsigned kCs = 0, kCsPanel = 1, kDc = 10;  // PA0, PA1, PA10

// Shared with the handler, so volatile: set before the enable that lets the handler run.
const uint8_t *volatile out;
uint8_t *volatile in;  // nullptr: transmit only
volatile uint32_t left, done_bytes;

const uint8_t kSetUp[] = {0xAE, 0x20, 0x00, 0xA1, 0xC8, 0xA8, 0x3F, 0x8D, 0x14,
                          0x81, 0x7F, 0x21, 0,    127,  0x22, 0,    7,    0xAF};
uint8_t frame[1024];

void pins() {
    RCC->AHB1ENR |= RCC_AHB1ENR_GPIOAEN;
    GPIOA->BSRR = (1u << kCs) | (1u << kCsPanel);
    GPIOA->MODER = (GPIOA->MODER & ~((3u << 0) | (3u << 2) | (3u << 20) | (0x3Fu << 10))) |
                   (1u << 0) | (1u << 2) | (1u << 20) | (0x2Au << 10);
    GPIOA->AFR[0] = (GPIOA->AFR[0] & ~0xFFF00000u) | 0x55500000u;  // AF5 on PA5-PA7
}

void wait_idle() {
    while (left != 0) __WFI();
    while (SPI1->SR & SPI_SR_BSY) {
    }
}

// TXE feeds the bytes; ERRIE catches the overruns of the bytes nobody reads.
void send(const uint8_t *data, uint32_t n) {
    out = data;
    in = nullptr;
    done_bytes = 0;
    left = n;
    SPI1->CR2 = SPI_CR2_TXEIE | SPI_CR2_ERRIE;
    wait_idle();
}

// RXNE: each byte read, then the next sent; the first goes out here.
void exchange(const uint8_t *data, uint8_t *into, uint32_t n) {
    (void)SPI1->DR;  // nothing stale in the way
    (void)SPI1->SR;
    out = data;
    in = into;
    done_bytes = 0;
    left = n;
    GPIOA->BSRR = 1u << (kCs + 16);
    SPI1->CR2 = SPI_CR2_RXNEIE;
    SPI1->DR = out[0];
    wait_idle();
    GPIOA->BSRR = 1u << kCs;
}

}  // namespace

extern "C" {

void SPI1_IRQHandler(void) {
    const uint32_t sr = SPI1->SR;
    if (sr & SPI_SR_OVR) {
        (void)SPI1->DR;
        (void)SPI1->SR;
        overruns = overruns + 1;
    }
    if (in != nullptr && (sr & SPI_SR_RXNE)) {
        in[done_bytes] = static_cast<uint8_t>(SPI1->DR);
        done_bytes = done_bytes + 1;
        left = left - 1;
        if (left != 0) {
            SPI1->DR = out[done_bytes];
        } else {
            SPI1->CR2 = 0;
        }
    } else if (in == nullptr && (sr & SPI_SR_TXE) && (SPI1->CR2 & SPI_CR2_TXEIE)) {
        SPI1->DR = out[done_bytes];
        done_bytes = done_bytes + 1;
        left = left - 1;
        if (left == 0) SPI1->CR2 = SPI1->CR2 & ~SPI_CR2_TXEIE;  // ERRIE stays for the last
    }
}

int main(void) {
    console_start(kHclk, 0x40, false);
    pins();
    RCC->APB2ENR |= RCC_APB2ENR_SPI1EN;
    SPI1->CR1 = SPI_CR1_MSTR | SPI_CR1_SSM | SPI_CR1_SSI | (2u << 3);  // BR /8
    SPI1->CR1 |= SPI_CR1_SPE;
    NVIC->ISER[SPI1_IRQn / 32] = 1u << (SPI1_IRQn % 32);
    for (unsigned i = 0; i < 1024; ++i) frame[i] = (i % 128) % 16 < 8 ? 0xFF : 0x00;

    GPIOA->BSRR = (1u << (kDc + 16)) | (1u << (kCsPanel + 16));
    send(kSetUp, sizeof kSetUp);
    GPIOA->BSRR = 1u << kDc;
    send(frame, sizeof frame);
    GPIOA->BSRR = 1u << kCsPanel;
    SPI1->CR2 = 0;

    static const uint8_t who_out[2] = {0x75 | 0x80, 0};
    static const uint8_t accel_out[7] = {0x3B | 0x80};
    static uint8_t who_in[2], accel_in[7];
    exchange(who_out, who_in, 2);
    exchange(accel_out, accel_in, 7);
    printf("who 0x%02x overruns %lu\r\n", who_in[1], overruns);
    printf("accel %d %d %d\r\n", static_cast<int16_t>((accel_in[1] << 8) | accel_in[2]),
           static_cast<int16_t>((accel_in[3] << 8) | accel_in[4]),
           static_cast<int16_t>((accel_in[5] << 8) | accel_in[6]));
    while (console_pending() != 0) {
    }
    for (;;) __WFI();
}
}
