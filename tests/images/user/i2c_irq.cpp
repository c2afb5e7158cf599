// I2C1 master on PB8 (SCL) and PB9 (SDA) driven by its event and error interrupts: the SSD1306
// (0x3C) set up and drawn, the MPU9250 (0x68) read with RM0383's 1-byte, 2-byte (POS) and N-byte
// receive sequences after a register write and a repeated START, and an address nobody answers
// (0x50) seen as AF in the error interrupt. HSI 16 MHz, PCLK1 16 MHz. I2C_SPEED: 0 standard mode
// 100 kHz, 1 fast mode DUTY 0 (CCR 14: 381 kHz), 2 fast mode DUTY 1 (CCR 2: 320 kHz).
#include <stdio.h>

#include "irq_console.h"
#include "stm32f4xx.h"

#ifndef I2C_SPEED
#error "I2C_SPEED selects the bus speed"
#endif

namespace {

constexpr uint32_t kHclk = 16'000'000;
constexpr uint8_t kPanel = 0x3C, kSensor = 0x68, kAbsent = 0x50;

#if I2C_SPEED == 0
constexpr uint32_t kCcr = 80, kTrise = 17;  // 1000 ns rise time
#elif I2C_SPEED == 1
constexpr uint32_t kCcr = I2C_CCR_FS | 14, kTrise = 5;  // 300 ns
#else
constexpr uint32_t kCcr = I2C_CCR_FS | I2C_CCR_DUTY | 2, kTrise = 5;
#endif

// One transfer: `tx` written, then (with rx_len) a repeated START and `rx` read.
struct Transfer {
    uint8_t address;
    const uint8_t *tx;
    uint32_t tx_len;
    uint8_t *rx;
    uint32_t rx_len;
    uint32_t done_bytes;  // written, then read
    bool reading;
    bool restarting;  // BTF stays set until the repeated START is on the wire: wait for SB
    volatile bool finished, nacked;
};

Transfer xfer;

void i2c_start() {
    RCC->AHB1ENR |= RCC_AHB1ENR_GPIOBEN;
    RCC->APB1ENR |= RCC_APB1ENR_I2C1EN;
    GPIOB->OTYPER |= (1u << 8) | (1u << 9);
    GPIOB->AFR[1] = (GPIOB->AFR[1] & ~0xFFu) | 0x44u;  // AF4
    GPIOB->MODER = (GPIOB->MODER & ~(0xFu << 16)) | (0xAu << 16);
    I2C1->CR2 = 16 | I2C_CR2_ITERREN;  // FREQ: PCLK1 in MHz; events on for each transfer
    I2C1->CCR = kCcr;
    I2C1->TRISE = kTrise;
    I2C1->CR1 = I2C_CR1_PE;
    NVIC->IP[I2C1_EV_IRQn] = 0x20;
    NVIC->IP[I2C1_ER_IRQn] = 0x10;
    NVIC->ISER[I2C1_EV_IRQn / 32] = 1u << (I2C1_EV_IRQn % 32);
    NVIC->ISER[I2C1_ER_IRQn / 32] = 1u << (I2C1_ER_IRQn % 32);
}

// ACK and POS as the receive sequence wants them before its address byte.
void arm_receive() {
    uint32_t cr1 = I2C1->CR1 | I2C_CR1_ACK;
    if (xfer.rx_len == 2) cr1 |= I2C_CR1_POS;
    I2C1->CR1 = cr1 | I2C_CR1_START;
}

bool run(uint8_t address, const uint8_t *tx, uint32_t tx_len, uint8_t *rx, uint32_t rx_len) {
    while (I2C1->SR2 & I2C_SR2_BUSY) {  // the last STOP still on the wire
    }
    xfer = Transfer{address, tx, tx_len, rx, rx_len, 0, tx_len == 0, false, false, false};
    I2C1->CR2 |= I2C_CR2_ITEVTEN | I2C_CR2_ITBUFEN;
    if (xfer.reading) {
        arm_receive();
    } else {
        I2C1->CR1 |= I2C_CR1_START;
    }
    while (!xfer.finished) __WFI();
    return !xfer.nacked;
}

// BTF stays set until the STOP is on the wire: with the event interrupt left on, the handler
// would run again meanwhile and set STOP a second time, after the bus went idle.
void finish() {
    I2C1->CR1 &= ~I2C_CR1_POS;
    I2C1->CR2 &= ~(I2C_CR2_ITEVTEN | I2C_CR2_ITBUFEN);
    xfer.finished = true;
}

void on_address() {
    if (!xfer.reading || xfer.rx_len > 2) {
        (void)I2C1->SR2;
    } else if (xfer.rx_len == 1) {  // NACK the only byte, STOP after it
        I2C1->CR1 &= ~I2C_CR1_ACK;
        (void)I2C1->SR2;
        I2C1->CR1 |= I2C_CR1_STOP;
    } else {  // two bytes: POS makes the NACK fall on the second; wait for both (BTF)
        (void)I2C1->SR2;
        I2C1->CR1 &= ~I2C_CR1_ACK;
        I2C1->CR2 &= ~I2C_CR2_ITBUFEN;
    }
}

void on_transmit(uint32_t sr1) {
    if ((sr1 & I2C_SR1_TXE) && !(sr1 & I2C_SR1_BTF) && xfer.done_bytes < xfer.tx_len) {
        I2C1->DR = xfer.tx[xfer.done_bytes++];
        if (xfer.done_bytes == xfer.tx_len) I2C1->CR2 &= ~I2C_CR2_ITBUFEN;  // then BTF
        return;
    }
    if (!(sr1 & I2C_SR1_BTF)) return;
    if (xfer.rx_len == 0) {
        I2C1->CR1 |= I2C_CR1_STOP;
        finish();
        return;
    }
    xfer.reading = xfer.restarting = true;
    xfer.done_bytes = 0;
    if (xfer.rx_len != 2) I2C1->CR2 |= I2C_CR2_ITBUFEN;
    arm_receive();  // the repeated START
}

void on_receive(uint32_t sr1) {
    const uint32_t left = xfer.rx_len - xfer.done_bytes;
    if (left == 1 && (sr1 & I2C_SR1_RXNE)) {
        xfer.rx[xfer.done_bytes++] = static_cast<uint8_t>(I2C1->DR);
        finish();
    } else if (left == 2 && (sr1 & I2C_SR1_BTF)) {  // byte N-1 in DR, N in the shift register
        I2C1->CR1 |= I2C_CR1_STOP;
        xfer.rx[xfer.done_bytes++] = static_cast<uint8_t>(I2C1->DR);
        xfer.rx[xfer.done_bytes++] = static_cast<uint8_t>(I2C1->DR);
        finish();
    } else if (left == 3 && (sr1 & I2C_SR1_BTF)) {  // N-2 in DR, N-1 in the shift register
        I2C1->CR1 &= ~I2C_CR1_ACK;
        xfer.rx[xfer.done_bytes++] = static_cast<uint8_t>(I2C1->DR);
    } else if (left > 3 && (sr1 & I2C_SR1_RXNE)) {
        xfer.rx[xfer.done_bytes++] = static_cast<uint8_t>(I2C1->DR);
        if (left - 1 == 3) I2C1->CR2 &= ~I2C_CR2_ITBUFEN;  // the last three by BTF
    }
}

uint8_t panel_setup[] = {0x00, 0xAE, 0x20, 0x00, 0xA1, 0xC8, 0xA8, 0x3F, 0x8D,
                         0x14, 0x21, 0,    127,  0x22, 0,    7,    0xAF};
uint8_t panel_frame[1 + 1024];

}  // namespace

extern "C" {

uint32_t nack_seen;  // for the tests: error interrupts with AF

void I2C1_EV_IRQHandler(void) {
    const uint32_t sr1 = I2C1->SR1;
    if (sr1 & I2C_SR1_SB) {
        xfer.restarting = false;
        I2C1->DR = static_cast<uint32_t>(xfer.address << 1) | (xfer.reading ? 1u : 0u);
    } else if (sr1 & I2C_SR1_ADDR) {
        on_address();
    } else if (xfer.restarting) {
        return;
    } else if (xfer.reading) {
        on_receive(sr1);
    } else {
        on_transmit(sr1);
    }
}

void I2C1_ER_IRQHandler(void) {
    if (I2C1->SR1 & I2C_SR1_AF) {
        I2C1->SR1 = ~I2C_SR1_AF & 0xFFFFu;  // rc_w0
        I2C1->CR1 |= I2C_CR1_STOP;
        nack_seen = nack_seen + 1;
        xfer.nacked = true;
        finish();
    }
}

int main(void) {
    console_start(kHclk, 0x40, false);
    i2c_start();

    const bool absent = run(kAbsent, panel_setup, 1, nullptr, 0);
    printf("0x%02x %s\r\n", kAbsent, absent ? "ack" : "nack");

    run(kPanel, panel_setup, sizeof panel_setup, nullptr, 0);
    panel_frame[0] = 0x40;
    for (unsigned i = 0; i < 1024; ++i) {  // a box around the edge
        const unsigned x = i % 128, page = i / 128;
        uint8_t column = x == 0 || x == 127 ? 0xFF : 0x00;
        if (page == 0) column |= 0x01;
        if (page == 7) column |= 0x80;
        panel_frame[1 + i] = column;
    }
    run(kPanel, panel_frame, sizeof panel_frame, nullptr, 0);

    static const uint8_t who_reg = 0x75, accel_reg = 0x3B;
    uint8_t who = 0, pair[2] = {}, accel[6] = {};
    run(kSensor, &who_reg, 1, &who, 1);
    run(kSensor, &accel_reg, 1, pair, 2);
    run(kSensor, &accel_reg, 1, accel, 6);
    printf("who 0x%02x\r\n", who);
    printf("x %d\r\n", static_cast<int16_t>((pair[0] << 8) | pair[1]));
    printf("accel %d %d %d\r\n", static_cast<int16_t>((accel[0] << 8) | accel[1]),
           static_cast<int16_t>((accel[2] << 8) | accel[3]),
           static_cast<int16_t>((accel[4] << 8) | accel[5]));
    while (console_pending() != 0) {
    }
    for (;;) __WFI();
}
}
