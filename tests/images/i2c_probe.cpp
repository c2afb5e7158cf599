// Test image for the I2C masters (tests/i2c): the run-time support with I2C1 on PB8 (SCL) and
// PB9 (SDA), AF4 open-drain. main only returns; the tests call the probe_* functions, which
// follow RM0383 18.3.3's master sequences by polling, by the event interrupt
// (probe_i2c_write_irq) or with DMA1 moving the bytes (probe_i2c_write_dma, probe_i2c_read_dma),
// with their bytes in probe_buffer.

#include <stdint.h>

#include "stm32f4xx.h"

extern "C" {

int __io_putchar(int ch) {
    return ch;
}

uint8_t probe_buffer[1200];

enum Result : uint32_t { kOk = 0, kAddressNack = 1, kDataNack = 2 };

// PCLK1 at 16 MHz (HSI, no prescaler): FREQ 16; `ccr` and `trise` as the caller works them out.
__attribute__((noinline)) void probe_i2c_init(uint32_t ccr, uint32_t trise) {
    RCC->AHB1ENR |= RCC_AHB1ENR_GPIOBEN;
    RCC->APB1ENR |= RCC_APB1ENR_I2C1EN;
    GPIOB->OTYPER |= (1u << 8) | (1u << 9);
    GPIOB->AFR[1] = (GPIOB->AFR[1] & ~0xFFu) | 0x44u;  // AF4 on PB8 and PB9
    GPIOB->MODER = (GPIOB->MODER & ~(0xFu << 16)) | (0xAu << 16);
    I2C1->CR2 = 16;
    I2C1->CCR = ccr;
    I2C1->TRISE = trise;
    I2C1->CR1 = I2C_CR1_PE;
}

// START, then the address byte (EV5, EV6); false when it was not acknowledged (STOP sent).
static bool address(uint8_t byte) {
    I2C1->CR1 |= I2C_CR1_START;
    while (!(I2C1->SR1 & I2C_SR1_SB)) {
    }
    I2C1->DR = byte;  // SR1 was read: SB clears
    for (;;) {
        const uint32_t sr1 = I2C1->SR1;
        if (sr1 & I2C_SR1_ADDR) return true;
        if (sr1 & I2C_SR1_AF) {
            I2C1->CR1 |= I2C_CR1_STOP;
            I2C1->SR1 = ~I2C_SR1_AF;
            return false;
        }
    }
}

static void wait_stopped() {
    while (I2C1->SR2 & I2C_SR2_BUSY) {
    }
}

// The bytes of a write after the address: EV8 for each, EV8_2 (BTF) before the STOP.
static uint32_t send(const uint8_t *data, uint32_t len) {
    for (uint32_t i = 0; i < len; ++i) {
        for (;;) {
            const uint32_t sr1 = I2C1->SR1;
            if (sr1 & I2C_SR1_AF) {
                I2C1->CR1 |= I2C_CR1_STOP;
                I2C1->SR1 = ~I2C_SR1_AF;
                return kDataNack;
            }
            if (sr1 & I2C_SR1_TXE) break;
        }
        I2C1->DR = data[i];
    }
    for (;;) {
        const uint32_t sr1 = I2C1->SR1;
        if (sr1 & I2C_SR1_AF) {
            I2C1->CR1 |= I2C_CR1_STOP;
            I2C1->SR1 = ~I2C_SR1_AF;
            return kDataNack;
        }
        if (sr1 & I2C_SR1_BTF) return kOk;
    }
}

__attribute__((noinline)) uint32_t probe_i2c_write(uint32_t addr7, uint32_t len) {
    if (!address(static_cast<uint8_t>(addr7 << 1))) {
        wait_stopped();
        return kAddressNack;
    }
    (void)I2C1->SR2;  // EV6: ADDR clears
    const uint32_t result = send(probe_buffer, len);
    if (result == kOk) I2C1->CR1 |= I2C_CR1_STOP;
    wait_stopped();
    return result;
}

static void wait_rxne() {
    while (!(I2C1->SR1 & I2C_SR1_RXNE)) {
    }
}

static void wait_btf() {
    while (!(I2C1->SR1 & I2C_SR1_BTF)) {
    }
}

// The master receiver's sequences for 1, 2 and N > 2 bytes (18.3.3), into probe_buffer.
static void receive(uint32_t len) {
    uint8_t *out = probe_buffer;
    if (len == 1) {
        I2C1->CR1 &= ~I2C_CR1_ACK;
        (void)I2C1->SR2;
        I2C1->CR1 |= I2C_CR1_STOP;
        wait_rxne();
        out[0] = static_cast<uint8_t>(I2C1->DR);
        return;
    }
    if (len == 2) {
        I2C1->CR1 |= I2C_CR1_POS | I2C_CR1_ACK;
        (void)I2C1->SR2;
        I2C1->CR1 &= ~I2C_CR1_ACK;
        wait_btf();
        I2C1->CR1 |= I2C_CR1_STOP;
        out[0] = static_cast<uint8_t>(I2C1->DR);
        out[1] = static_cast<uint8_t>(I2C1->DR);
        I2C1->CR1 &= ~I2C_CR1_POS;
        return;
    }
    I2C1->CR1 |= I2C_CR1_ACK;
    (void)I2C1->SR2;
    uint32_t i = 0;
    for (; i < len - 3; ++i) {
        wait_rxne();
        out[i] = static_cast<uint8_t>(I2C1->DR);
    }
    wait_btf();  // N-2 in DR, N-1 in the shift register
    I2C1->CR1 &= ~I2C_CR1_ACK;
    out[i++] = static_cast<uint8_t>(I2C1->DR);
    wait_btf();
    I2C1->CR1 |= I2C_CR1_STOP;
    out[i++] = static_cast<uint8_t>(I2C1->DR);
    out[i++] = static_cast<uint8_t>(I2C1->DR);
}

// START, the device's address for writing and `reg`: kOk, or why not (the bus then stopped).
uint32_t select_register(uint32_t addr7, uint32_t reg) {
    if (!address(static_cast<uint8_t>(addr7 << 1))) {
        wait_stopped();
        return kAddressNack;
    }
    (void)I2C1->SR2;
    const uint8_t r = static_cast<uint8_t>(reg);
    const uint32_t result = send(&r, 1);
    if (result != kOk) wait_stopped();
    return result;
}

// Writes `reg`, then a repeated START and reads `len` bytes from the device into probe_buffer.
__attribute__((noinline)) uint32_t probe_i2c_read(uint32_t addr7, uint32_t reg, uint32_t len) {
    if (const uint32_t result = select_register(addr7, reg); result != kOk) return result;
    if (!address(static_cast<uint8_t>((addr7 << 1) | 1))) {
        wait_stopped();
        return kAddressNack;
    }
    receive(len);
    wait_stopped();
    return kOk;
}

// The interrupt-driven write: the event handler does the whole transfer while main sleeps.
volatile uint32_t probe_irq_left = 0;
volatile uint32_t probe_irq_done = 0;
volatile uint32_t probe_irq_events = 0;
static uint8_t irq_address = 0;
static const uint8_t *irq_next = nullptr;

void I2C1_EV_IRQHandler(void) {
    probe_irq_events = probe_irq_events + 1;
    const uint32_t sr1 = I2C1->SR1;
    if (sr1 & I2C_SR1_SB) {
        I2C1->DR = irq_address;
    } else if (sr1 & I2C_SR1_ADDR) {
        (void)I2C1->SR2;
    } else if ((sr1 & I2C_SR1_TXE) && probe_irq_left > 0) {
        I2C1->DR = *irq_next++;
        probe_irq_left = probe_irq_left - 1;
        if (probe_irq_left == 0) I2C1->CR2 &= ~I2C_CR2_ITBUFEN;  // BTF ends it
    } else if (sr1 & I2C_SR1_BTF) {
        I2C1->CR1 |= I2C_CR1_STOP;
        I2C1->CR2 &= ~(I2C_CR2_ITEVTEN | I2C_CR2_ITBUFEN);
        probe_irq_done = 1;
    }
}

__attribute__((noinline)) uint32_t probe_i2c_write_irq(uint32_t addr7, uint32_t len) {
    irq_address = static_cast<uint8_t>(addr7 << 1);
    irq_next = probe_buffer;
    probe_irq_left = len;
    probe_irq_done = 0;
    probe_irq_events = 0;
    NVIC->ISER[I2C1_EV_IRQn / 32] = 1u << (I2C1_EV_IRQn % 32);
    I2C1->CR2 |= I2C_CR2_ITEVTEN | I2C_CR2_ITBUFEN;
    I2C1->CR1 |= I2C_CR1_START;
    // Masked between the check and WFI, so the last interrupt cannot fall in between; WFI still
    // wakes on it.
    for (;;) {
        __disable_irq();
        if (probe_irq_done) break;
        __WFI();
        __enable_irq();
    }
    __enable_irq();
    wait_stopped();
    return probe_irq_events;
}

// The error interrupt: an address nobody acknowledges raises AF on I2C1_ER, whose handler
// clears it and sends the STOP. Returns SR1 as the handler found it.
volatile uint32_t probe_er_sr1 = 0;

void I2C1_ER_IRQHandler(void) {
    probe_er_sr1 = I2C1->SR1;
    I2C1->SR1 = ~I2C_SR1_AF;
    I2C1->CR1 |= I2C_CR1_STOP;
}

__attribute__((noinline)) uint32_t probe_i2c_nack_irq(uint32_t addr7) {
    probe_er_sr1 = 0;
    NVIC->ISER[I2C1_ER_IRQn / 32] = 1u << (I2C1_ER_IRQn % 32);
    I2C1->CR2 |= I2C_CR2_ITERREN;
    I2C1->CR1 |= I2C_CR1_START;
    while (!(I2C1->SR1 & I2C_SR1_SB)) {
    }
    I2C1->DR = static_cast<uint8_t>(addr7 << 1);
    for (;;) {
        __disable_irq();
        if (probe_er_sr1 != 0) break;
        __WFI();
        __enable_irq();
    }
    __enable_irq();
    wait_stopped();
    I2C1->CR2 &= ~I2C_CR2_ITERREN;
    return probe_er_sr1;
}

// DMA1 (RM0383 9.5; the device header leaves DMA out): I2C1_TX is stream 6 channel 1, I2C1_RX
// stream 0 channel 1.
struct DmaStream {
    volatile uint32_t CR, NDTR, PAR, M0AR, M1AR, FCR;
};
static volatile uint32_t &kDma1Lisr = *reinterpret_cast<volatile uint32_t *>(0x40026000);
static volatile uint32_t &kDma1Hisr = *reinterpret_cast<volatile uint32_t *>(0x40026004);
static volatile uint32_t &kDma1Lifcr = *reinterpret_cast<volatile uint32_t *>(0x40026008);
static volatile uint32_t &kDma1Hifcr = *reinterpret_cast<volatile uint32_t *>(0x4002600C);
static DmaStream &dma1_stream(unsigned n) {
    return *reinterpret_cast<DmaStream *>(0x40026010 + 0x18 * n);
}
constexpr uint32_t kChannel1 = 1u << 25, kMinc = 1u << 10, kMemoryToPeripheral = 1u << 6,
                   kStreamEn = 1u << 0;
constexpr uint32_t kTcif0 = 1u << 5, kTcif6 = 1u << 21, kStream0Flags = 0x3D,
                   kStream6Flags = 0x3Du << 16;

static void dma1_on() {
    RCC->AHB1ENR |= RCC_AHB1ENR_DMA1EN;
}

// The address, then the bytes of probe_buffer by DMA: the stream feeds DR on TxE; after its
// transfer-complete flag, BTF before the STOP (18.3.3's master transmitter with DMA).
__attribute__((noinline)) uint32_t probe_i2c_write_dma(uint32_t addr7, uint32_t len) {
    dma1_on();
    DmaStream &tx = dma1_stream(6);
    tx.NDTR = len;
    tx.PAR = reinterpret_cast<uint32_t>(&I2C1->DR);
    tx.M0AR = reinterpret_cast<uint32_t>(probe_buffer);
    tx.CR = kChannel1 | kMinc | kMemoryToPeripheral | kStreamEn;
    I2C1->CR2 |= I2C_CR2_DMAEN;
    if (!address(static_cast<uint8_t>(addr7 << 1))) {
        tx.CR = 0;
        I2C1->CR2 &= ~I2C_CR2_DMAEN;
        wait_stopped();
        kDma1Hifcr = kStream6Flags;
        return kAddressNack;
    }
    (void)I2C1->SR2;  // ADDR clears: TxE asks the stream
    while (!(kDma1Hisr & kTcif6)) {
    }
    kDma1Hifcr = kStream6Flags;
    I2C1->CR2 &= ~I2C_CR2_DMAEN;
    wait_btf();
    I2C1->CR1 |= I2C_CR1_STOP;
    wait_stopped();
    return kOk;
}

// Writes `reg`, then after a repeated START reads `len` (two or more) bytes by DMA into
// probe_buffer: ACK on, LAST so the byte after the stream's last but one is NACKed, STOP after
// the transfer-complete flag.
__attribute__((noinline)) uint32_t probe_i2c_read_dma(uint32_t addr7, uint32_t reg, uint32_t len) {
    if (const uint32_t result = select_register(addr7, reg); result != kOk) return result;
    dma1_on();
    DmaStream &rx = dma1_stream(0);
    rx.NDTR = len;
    rx.PAR = reinterpret_cast<uint32_t>(&I2C1->DR);
    rx.M0AR = reinterpret_cast<uint32_t>(probe_buffer);
    rx.CR = kChannel1 | kMinc | kStreamEn;
    I2C1->CR2 |= I2C_CR2_DMAEN | I2C_CR2_LAST;
    I2C1->CR1 |= I2C_CR1_ACK;
    if (!address(static_cast<uint8_t>((addr7 << 1) | 1))) {
        rx.CR = 0;
        I2C1->CR2 &= ~(I2C_CR2_DMAEN | I2C_CR2_LAST);
        wait_stopped();
        kDma1Lifcr = kStream0Flags;
        return kAddressNack;
    }
    (void)I2C1->SR2;  // ADDR clears: the bytes come in
    while (!(kDma1Lisr & kTcif0)) {
    }
    I2C1->CR1 |= I2C_CR1_STOP;
    kDma1Lifcr = kStream0Flags;
    I2C1->CR2 &= ~(I2C_CR2_DMAEN | I2C_CR2_LAST);
    I2C1->CR1 &= ~I2C_CR1_ACK;
    wait_stopped();
    return kOk;
}

__attribute__((noinline)) uint32_t probe_load(uint32_t address) {
    return *reinterpret_cast<volatile uint32_t *>(address);
}

__attribute__((noinline)) void probe_store(uint32_t address, uint32_t value) {
    *reinterpret_cast<volatile uint32_t *>(address) = value;
}

#ifdef I2C_PANEL_DEMO
// Run on its own (corvale-sim --panel i2c): the panel switched on, then full-screen uploads of
// a pattern that moves by one column each time, for ever.
static const uint8_t kPanelOn[] = {0x00, 0xAE, 0x8D, 0x14, 0x20, 0x00, 0x21,
                                   0,    127,  0x22, 0,    7,    0xAF};
int main(void) {
    probe_i2c_init(80, 17);
    for (uint32_t i = 0; i < sizeof kPanelOn; ++i) probe_buffer[i] = kPanelOn[i];
    probe_i2c_write(0x3C, sizeof kPanelOn);
    for (uint32_t frame = 0;; ++frame) {
        probe_buffer[0] = 0x40;
        for (uint32_t i = 0; i < 1024; ++i)
            probe_buffer[1 + i] = static_cast<uint8_t>((i + frame) % 16 < 8 ? 0xFF : 0x00);
        probe_i2c_write(0x3C, 1025);
    }
}
#else
int main(void) {
    return 0;
}
#endif

}  // extern "C"
