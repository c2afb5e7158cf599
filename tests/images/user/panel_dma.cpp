// The product's board (SPI1 on PA5-PA7, the MPU9250's select on PA0, the SSD1306's on PA1, its
// D/C on PA10) driven by DMA2: the panel's set-up and its frames go out on stream 3 (SPI1_TX,
// channel 3) while the core sleeps in WFI, two frame buffers taking turns, each re-armed from
// the transfer-complete handler with the select held low; then the sensor is read full duplex,
// stream 2 (SPI1_RX, channel 3) beside stream 3, in 8-bit frames and again in 16-bit frames.
// HSI 16 MHz, SCK 8 MHz. What it read is printed on USART2.
#include <stdio.h>

#include "irq_console.h"
#include "stm32f4xx.h"

extern "C" {
// What the tests read.
volatile uint32_t frames_sent;  // frame buffers the TX stream finished
volatile uint32_t rx_done;      // RX stream transfer-complete interrupts
volatile uint32_t ovr_seen;     // SR showed OVR after the transmit-only frames
uint8_t accel8[6];              // ACCEL_XOUT_H.. read in 8-bit frames
uint16_t accel16[4];            // the same read in 16-bit frames (one byte late: see below)
}

namespace {

constexpr uint32_t kHclk = 16'000'000;
constexpr unsigned kFramesToSend = 4;
constexpr unsigned kCs = 0, kCsPanel = 1, kDc = 10;  // PA0, PA1, PA10

uint8_t frame[2][1024];
volatile bool tx_idle = true;

const uint8_t kPanelSetUp[] = {
    0xAE,             // display off
    0x20, 0x00,       // horizontal addressing
    0xA1, 0xC8,       // segment re-map, COM63 first: column 0, row 0 top left
    0xA8, 0x3F,       // 64 MUX
    0x8D, 0x14,       // charge pump on
    0x81, 0x7F,       // contrast
    0x21, 0,    127,  // columns 0-127
    0x22, 0,    7,    // pages 0-7
    0xAF,             // display on
};

void pin_high(unsigned pin) {
    GPIOA->BSRR = 1u << pin;
}
void pin_low(unsigned pin) {
    GPIOA->BSRR = 1u << (pin + 16);
}

void pins() {
    RCC->AHB1ENR |= RCC_AHB1ENR_GPIOAEN;
    pin_high(kCs);
    pin_high(kCsPanel);
    GPIOA->MODER = (GPIOA->MODER & ~((3u << 0) | (3u << 2) | (3u << 20) | (0x3Fu << 10))) |
                   (1u << 0) | (1u << 2) | (1u << 20) | (0x2Au << 10);
    GPIOA->AFR[0] = (GPIOA->AFR[0] & ~0xFFF00000u) | 0x55500000u;  // AF5 on PA5-PA7
}

void spi_start(bool sixteen) {
    SPI1->CR1 = 0;  // DFF changes only while SPE is clear
    SPI1->CR1 = SPI_CR1_MSTR | SPI_CR1_SSM | SPI_CR1_SSI | (sixteen ? SPI_CR1_DFF : 0u);
    SPI1->CR1 |= SPI_CR1_SPE;
}

// RM0383 20.3.8: after the last TXE, wait for BSY to clear before the select goes up.
void wait_idle() {
    while (!(SPI1->SR & SPI_SR_TXE)) {
    }
    while (SPI1->SR & SPI_SR_BSY) {
    }
}

void tx_stream(const void *data, uint32_t items, bool sixteen, bool interrupt) {
    DMA2->LIFCR = DMA_FLAG_ALL << DMA_FLAG_SHIFT(3);
    DMA2_Stream3->PAR = reinterpret_cast<uint32_t>(&SPI1->DR);
    DMA2_Stream3->M0AR = reinterpret_cast<uint32_t>(data);
    DMA2_Stream3->NDTR = items;
    const uint32_t size = sixteen ? DMA_SxCR_PSIZE_0 | DMA_SxCR_MSIZE_0 : 0u;
    DMA2_Stream3->CR = (3u << 25) | DMA_SxCR_DIR_0 | DMA_SxCR_MINC | size |
                       (interrupt ? DMA_SxCR_TCIE : 0u) | DMA_SxCR_EN;
}

// The set-up bytes with D/C low, then the frames with D/C high, one select bracket.
void panel_upload() {
    pin_low(kDc);
    pin_low(kCsPanel);
    SPI1->CR2 = SPI_CR2_TXDMAEN;
    tx_stream(kPanelSetUp, sizeof kPanelSetUp, false, true);
    tx_idle = false;
    while (!tx_idle) __WFI();
    wait_idle();
    pin_high(kDc);
    tx_idle = false;
    tx_stream(frame[0], sizeof frame[0], false, true);  // the handler sends the rest
    while (!tx_idle) __WFI();
    wait_idle();
    pin_high(kCsPanel);
    SPI1->CR2 = 0;
    // Nobody read what came in meanwhile: OVR. DR then SR clears it.
    if (SPI1->SR & SPI_SR_OVR) ovr_seen = ovr_seen + 1;
    (void)SPI1->DR;
    (void)SPI1->SR;
}

// Full duplex: RX stream first (it must not miss the first frame), then TX, then the requests.
void exchange(const void *out, void *in, uint32_t items, bool sixteen) {
    const uint32_t size = sixteen ? DMA_SxCR_PSIZE_0 | DMA_SxCR_MSIZE_0 : 0u;
    DMA2->LIFCR = DMA_FLAG_ALL << DMA_FLAG_SHIFT(2);
    DMA2_Stream2->PAR = reinterpret_cast<uint32_t>(&SPI1->DR);
    DMA2_Stream2->M0AR = reinterpret_cast<uint32_t>(in);
    DMA2_Stream2->NDTR = items;
    DMA2_Stream2->CR = (3u << 25) | (2u << 16) | DMA_SxCR_MINC | size | DMA_SxCR_TCIE | DMA_SxCR_EN;
    const uint32_t before = rx_done;
    pin_low(kCs);
    tx_stream(out, items, sixteen, false);
    SPI1->CR2 = SPI_CR2_RXDMAEN | SPI_CR2_TXDMAEN;
    while (rx_done == before) __WFI();
    wait_idle();
    pin_high(kCs);
    SPI1->CR2 = 0;
}

void draw_frames() {
    for (unsigned i = 0; i < 1024; ++i) {
        const unsigned column = i % 128, page = i / 128;
        frame[0][i] = ((column / 8 + page) % 2) ? 0xFF : 0x00;  // a chequerboard of 8 x 8
        frame[1][i] = column < 64 ? 0xFF : 0x00;                // the left half lit
    }
}

}  // namespace

extern "C" {

void DMA2_Stream3_IRQHandler(void) {
    DMA2->LIFCR = DMA_FLAG_TCIF << DMA_FLAG_SHIFT(3);
    if (!(SPI1->CR2 & SPI_CR2_TXDMAEN) || !(GPIOA->ODR & (1u << kDc))) {
        tx_idle = true;  // the set-up bytes
        return;
    }
    frames_sent = frames_sent + 1;
    if (frames_sent < kFramesToSend) {
        tx_stream(frame[frames_sent % 2], sizeof frame[0], false, true);
    } else {
        tx_idle = true;
    }
}

void DMA2_Stream2_IRQHandler(void) {
    DMA2->LIFCR = DMA_FLAG_TCIF << DMA_FLAG_SHIFT(2);
    rx_done = rx_done + 1;
}

int main(void) {
    console_start(kHclk, 0x40, false);
    RCC->AHB1ENR |= RCC_AHB1ENR_DMA2EN;
    RCC->APB2ENR |= RCC_APB2ENR_SPI1EN;
    pins();
    NVIC->ISER[DMA2_Stream2_IRQn / 32] = 1u << (DMA2_Stream2_IRQn % 32);
    NVIC->ISER[DMA2_Stream3_IRQn / 32] = 1u << (DMA2_Stream3_IRQn % 32);
    draw_frames();
    spi_start(false);
    panel_upload();

    static const uint8_t who_out[2] = {0x75 | 0x80, 0};
    static uint8_t who_in[2];
    exchange(who_out, who_in, 2, false);
    static const uint8_t accel_out[7] = {0x3B | 0x80};
    static uint8_t accel_in[7];
    exchange(accel_out, accel_in, 7, false);
    for (unsigned k = 0; k < 6; ++k) accel8[k] = accel_in[k + 1];
    // 16-bit frames, MSB first: the address byte and a dummy, then three words; each word read
    // holds the tail of one register pair and the head of the next.
    spi_start(true);
    static const uint16_t out16[4] = {(0x3B | 0x80) << 8};
    exchange(out16, accel16, 4, true);

    printf("who 0x%02x frames %lu ovr %lu\r\n", who_in[1], frames_sent, ovr_seen);
    for (unsigned k = 0; k < 3; ++k) {
        const int16_t raw8 = static_cast<int16_t>((accel8[2 * k] << 8) | accel8[2 * k + 1]);
        const int16_t raw16 =
            static_cast<int16_t>(((accel16[k] & 0xFF) << 8) | (accel16[k + 1] >> 8));
        printf("axis %u %d %d\r\n", k, raw8, raw16);
    }
    for (;;) __WFI();
}
}
