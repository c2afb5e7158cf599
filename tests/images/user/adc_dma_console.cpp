// ADC1 scanning PA0, PA1, PA4, VREFINT and the temperature sensor in continuous mode, its
// results moved by DMA2 stream 0 (channel 0) into a circular buffer; every 100 ms (SysTick) a
// report line in millivolts and degrees goes out on USART2 by DMA1 stream 6 (channel 4) with its
// transfer-complete interrupt, while USART2 receives by DMA1 stream 5 (channel 4) into a ring and
// its IDLE interrupt echoes each line received. HSI 16 MHz throughout.
#include <stdio.h>

#include "stm32f4xx.h"

extern "C" {

int __io_putchar(int ch) {
    return ch;
}

// What the tests read.
volatile uint16_t adc_samples[5];  // the DMA's circular target: PA0, PA1, PA4, VREFINT, TS
volatile uint32_t adc_sequences;   // DMA2 stream 0 transfer-complete interrupts
volatile uint32_t tx_done;         // DMA1 stream 6 transfer-complete interrupts
volatile uint32_t rx_lines;        // IDLE interrupts with bytes behind them
volatile uint32_t ticks;           // SysTick, 1 ms
}

namespace {

constexpr uint32_t kHclk = 16'000'000, kBaud = 115'200;
constexpr unsigned kChannels = 5;
constexpr uint8_t kSequence[kChannels] = {0, 1, 4, 17, 18};
constexpr uint32_t kRxRing = 32;

uint16_t snapshot[kChannels];
char report_line[96], echo_line[kRxRing + 8];  // one each: the DMA may be reading the other
uint8_t rx_ring[kRxRing];
uint32_t rx_read;  // ring index the IDLE handler has echoed up to
volatile bool tx_busy;

void analog_pins() {
    RCC->AHB1ENR |= RCC_AHB1ENR_GPIOAEN;
    GPIOA->MODER |= (3u << (2 * 0)) | (3u << (2 * 1)) | (3u << (2 * 4));  // analog
}

void adc_start() {
    RCC->APB2ENR |= RCC_APB2ENR_ADC1EN;
    ADC1_COMMON->CCR = ADC_CCR_TSVREFE;  // ADCPRE 00: 8 MHz ADC clock
    // 84 ADC clocks (10.5 us) for VREFINT and the sensor, 15 for the pins.
    ADC1->SMPR1 = (4u << 21) | (4u << 24);
    ADC1->SMPR2 = (1u << 0) | (1u << 3) | (1u << 12);
    uint32_t sqr3 = 0;
    for (unsigned k = 0; k < kChannels; ++k) sqr3 |= uint32_t{kSequence[k]} << (5 * k);
    ADC1->SQR3 = sqr3;
    ADC1->SQR1 = (kChannels - 1) << 20;  // L
    ADC1->CR1 = ADC_CR1_SCAN;
    ADC1->CR2 = ADC_CR2_ADON | ADC_CR2_CONT | ADC_CR2_DMA | ADC_CR2_DDS | ADC_CR2_EOCS;

    DMA2_Stream0->PAR = reinterpret_cast<uint32_t>(&ADC1->DR);
    DMA2_Stream0->M0AR = reinterpret_cast<uint32_t>(adc_samples);
    DMA2_Stream0->NDTR = kChannels;
    DMA2_Stream0->CR = (0u << 25) | DMA_SxCR_PL | DMA_SxCR_MSIZE_0 | DMA_SxCR_PSIZE_0 |
                       DMA_SxCR_MINC | DMA_SxCR_CIRC | DMA_SxCR_TCIE;
    DMA2_Stream0->CR |= DMA_SxCR_EN;
    NVIC->ISER[DMA2_Stream0_IRQn / 32] = 1u << (DMA2_Stream0_IRQn % 32);
    ADC1->CR2 |= ADC_CR2_SWSTART;
}

void usart_start() {
    GPIOA->MODER = (GPIOA->MODER & ~(0xFu << 4)) | (0xAu << 4);  // PA2, PA3 alternate
    GPIOA->AFR[0] = (GPIOA->AFR[0] & ~0xFF00u) | 0x7700u;        // AF7
    RCC->APB1ENR |= RCC_APB1ENR_USART2EN;
    USART2->BRR = (kHclk + kBaud / 2) / kBaud;
    USART2->CR3 = USART_CR3_DMAT | USART_CR3_DMAR;
    USART2->CR1 = USART_CR1_TE | USART_CR1_RE | USART_CR1_IDLEIE | USART_CR1_UE;

    DMA1_Stream5->PAR = reinterpret_cast<uint32_t>(&USART2->DR);
    DMA1_Stream5->M0AR = reinterpret_cast<uint32_t>(rx_ring);
    DMA1_Stream5->NDTR = kRxRing;
    DMA1_Stream5->CR = (4u << 25) | DMA_SxCR_MINC | DMA_SxCR_CIRC | DMA_SxCR_EN;
    DMA1_Stream6->PAR = reinterpret_cast<uint32_t>(&USART2->DR);
    NVIC->ISER[DMA1_Stream6_IRQn / 32] = 1u << (DMA1_Stream6_IRQn % 32);
    NVIC->ISER[USART2_IRQn / 32] = 1u << (USART2_IRQn % 32);
}

// Hands `len` bytes of `line` to DMA1 stream 6; its TC interrupt frees the stream again. False:
// it was busy (only the thread waits for it; a handler would wait for ever).
bool send(const char *line, int len, bool wait) {
    for (;;) {
        __disable_irq();
        if (!tx_busy) break;
        __enable_irq();
        if (!wait) return false;
        __WFI();
    }
    tx_busy = true;
    __enable_irq();
    DMA1->HIFCR = DMA_FLAG_ALL << DMA_FLAG_SHIFT(6 - 4);
    DMA1_Stream6->M0AR = reinterpret_cast<uint32_t>(line);
    DMA1_Stream6->NDTR = static_cast<uint32_t>(len);
    DMA1_Stream6->CR = (4u << 25) | DMA_SxCR_DIR_0 | DMA_SxCR_MINC | DMA_SxCR_TCIE | DMA_SxCR_EN;
    return true;
}

void report() {
    __disable_irq();
    for (unsigned k = 0; k < kChannels; ++k) snapshot[k] = adc_samples[k];
    __enable_irq();
    // VDDA from VREFINT's 1.21 V, then each input in millivolts of it.
    const uint32_t vdda = 1210u * 4095u / snapshot[3];
    uint32_t mv[3];
    for (unsigned k = 0; k < 3; ++k) mv[k] = (snapshot[k] * vdda + 2047) / 4095;
    // The sensor: 0.76 V at 25 degC, 2.5 mV a degree; tenths of a degree.
    const int32_t sense_uv = static_cast<int32_t>(snapshot[4] * vdda * 1000u / 4095u);
    const int32_t tenths = 250 + (sense_uv - 760'000) * 10 / 2500;
    const int len = snprintf(report_line, sizeof report_line,
                             "t=%lu vdda=%lu pa0=%lu pa1=%lu pa4=%lu temp=%ld.%ld\r\n", ticks, vdda,
                             mv[0], mv[1], mv[2], tenths / 10, tenths % 10);
    send(report_line, len, true);
}

}  // namespace

extern "C" {

void SysTick_Handler(void) {
    ticks = ticks + 1;
}

void DMA2_Stream0_IRQHandler(void) {
    DMA2->LIFCR = DMA_FLAG_TCIF << DMA_FLAG_SHIFT(0);
    adc_sequences = adc_sequences + 1;
}

void DMA1_Stream6_IRQHandler(void) {
    DMA1->HIFCR = DMA_FLAG_TCIF << DMA_FLAG_SHIFT(6 - 4);
    tx_done = tx_done + 1;
    tx_busy = false;
}

// IDLE: the line went quiet after a byte; what the DMA wrote since the last one is a line.
void USART2_IRQHandler(void) {
    if (!(USART2->SR & USART_SR_IDLE)) return;
    (void)USART2->DR;  // SR then DR: clears IDLE
    const uint32_t written = kRxRing - DMA1_Stream5->NDTR;
    if (written == rx_read % kRxRing) return;
    rx_lines = rx_lines + 1;
    int len = snprintf(echo_line, sizeof echo_line, "rx ");
    while (rx_read % kRxRing != written) {
        const char c = static_cast<char>(rx_ring[rx_read % kRxRing]);
        rx_read = rx_read + 1;
        if (c != '\r' && c != '\n') echo_line[len++] = c;
    }
    echo_line[len++] = '\r';
    echo_line[len++] = '\n';
    (void)send(echo_line, len, false);  // a report line is out: this echo is dropped
}

int main(void) {
    RCC->AHB1ENR |= RCC_AHB1ENR_DMA1EN | RCC_AHB1ENR_DMA2EN;
    analog_pins();
    usart_start();
    adc_start();
    SysTick->LOAD = kHclk / 1000 - 1;
    SysTick->VAL = 0;
    SysTick->CTRL = SysTick_CTRL_CLKSOURCE_Msk | SysTick_CTRL_TICKINT_Msk | SysTick_CTRL_ENABLE_Msk;
    uint32_t next = 100;
    for (;;) {
        __WFI();
        if (ticks >= next) {
            next += 100;
            report();
        }
    }
}
}
