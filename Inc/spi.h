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
#endif
