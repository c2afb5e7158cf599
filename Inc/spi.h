// SPI1 as master of the shared bus (PA5 SCK, PA6 MISO, PA7 MOSI, mode 0, MSB first, 8-bit
// frames, APB2 / 2) and the active-low chip selects of its two slaves. Each client brackets its
// own transactions: Slave_Select, SPI_Write / SPI_Receive, Slave_Deselect.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

enum SlaveSelectTypedef : uint8_t {
    MPU9250_CS = 0,  // PA0
    SSD1306_CS = 1,  // PA1
};

void SPI_Pins_Init(void);    // PA5, PA6, PA7 to alternate function 5
void Slave_Pins_init(void);  // PA0, PA1 outputs, driven high (nothing selected)
void SPI_Configure(void);    // SPI1 master, enabled last

// Sends size bytes; returns with the bus idle and the receive side empty (RXNE and OVR clear),
// so the caller may deselect at once and a following read sees only the slave's answer.
void SPI_Write(uint8_t *data, uint32_t size);
// Clocks in size bytes by sending 0xFF for each.
void SPI_Receive(uint8_t *data, uint32_t size);

void Slave_Select(enum SlaveSelectTypedef slave);    // its chip select low; others untouched
void Slave_Deselect(enum SlaveSelectTypedef slave);  // its chip select high

#ifdef __cplusplus
}

#include "stm32f4xx.h"

// The same operations as inline code, for the display's upload: 32 transactions a frame, where
// the calls would cost more than the bus time of a one-byte command. They make exactly the
// register accesses of the functions above, in the same order; spi.cpp defines those with them.
namespace spi {

[[gnu::always_inline]] inline void select(SlaveSelectTypedef slave) {
    if (slave == MPU9250_CS) {
        GPIOA->BSRR = GPIO_BSRR_BR0;
    } else if (slave == SSD1306_CS) {
        GPIOA->BSRR = GPIO_BSRR_BR1;
    }
}

[[gnu::always_inline]] inline void deselect(SlaveSelectTypedef slave) {
    if (slave == MPU9250_CS) {
        GPIOA->BSRR = GPIO_BSRR_BS0;
    } else if (slave == SSD1306_CS) {
        GPIOA->BSRR = GPIO_BSRR_BS1;
    }
}

[[gnu::always_inline]] inline void wait_for_txe() {
    while ((SPI1->SR & SPI_SR_TXE) == 0) {
    }
}

[[gnu::always_inline]] inline void write(const uint8_t *data, uint32_t size) {
    for (uint32_t i = 0; i < size; ++i) {
        wait_for_txe();
        SPI1->DR = data[i];
    }
    // TXE then BSY: the last byte has left the shift register, so the caller may deselect.
    wait_for_txe();
    while ((SPI1->SR & SPI_SR_BSY) != 0) {
    }
    // The unit received a byte per byte sent and overran from the second on. Reading DR empties
    // the receive register, and DR then SR is the sequence that clears OVR.
    static_cast<void>(SPI1->DR);
    static_cast<void>(SPI1->SR);
}

}  // namespace spi
#endif
