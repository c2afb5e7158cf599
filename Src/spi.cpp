// SPI1 master and the chip-select lines of its slaves. Every set-up step is its own
// read-modify-write, in the order the bring-up needs; GPIO outputs change only through BSRR.
#include "spi.h"

#include "stm32f4xx.h"

namespace {

// AFSEL5..AFSEL7 = 0101 (AF5, SPI1): only the low bit of each nibble is set, the high bits keep
// their reset value 0.
constexpr uint32_t kAfrlSpi1OnPa5To7 = GPIO_AFRL_AFSEL5_0 | GPIO_AFRL_AFSEL5_2 |
                                       GPIO_AFRL_AFSEL6_0 | GPIO_AFRL_AFSEL6_2 |
                                       GPIO_AFRL_AFSEL7_0 | GPIO_AFRL_AFSEL7_2;
static_assert(kAfrlSpi1OnPa5To7 == 0x55500000u, "AF5 on PA5, PA6 and PA7");

constexpr uint8_t kDummyByte = 0xFF;  // what the slave sees on MOSI while we read

}  // namespace

extern "C" {

void SPI_Pins_Init(void) {
    RCC->AHB1ENR |= RCC_AHB1ENR_GPIOAEN;
    GPIOA->MODER |= GPIO_MODER_MODER5_1 | GPIO_MODER_MODER6_1 | GPIO_MODER_MODER7_1;
    GPIOA->MODER &= ~(GPIO_MODER_MODER5_0 | GPIO_MODER_MODER6_0 | GPIO_MODER_MODER7_0);
    GPIOA->AFR[0] |= kAfrlSpi1OnPa5To7;
}

void Slave_Pins_init(void) {
    RCC->AHB1ENR |= RCC_AHB1ENR_GPIOAEN;
    GPIOA->MODER |= GPIO_MODER_MODER0_0 | GPIO_MODER_MODER1_0;
    GPIOA->MODER &= ~(GPIO_MODER_MODER0_1 | GPIO_MODER_MODER1_1);
    GPIOA->BSRR = GPIO_BSRR_BS0 | GPIO_BSRR_BS1;
}

void SPI_Configure(void) {
    RCC->APB2ENR |= RCC_APB2ENR_SPI1EN;
    SPI1->CR1 &= ~SPI_CR1_BR_0;  // BR = 000: fPCLK / 2
    SPI1->CR1 &= ~SPI_CR1_BR_1;
    SPI1->CR1 &= ~SPI_CR1_BR_2;
    SPI1->CR1 &= ~SPI_CR1_RXONLY;    // full duplex
    SPI1->CR1 &= ~SPI_CR1_LSBFIRST;  // MSB first
    SPI1->CR1 |= SPI_CR1_MSTR;
    SPI1->CR1 &= ~SPI_CR1_DFF;  // 8-bit frames
    // Software slave management with the internal NSS held high: a master never sees a mode
    // fault from a pin we do not wire.
    SPI1->CR1 |= SPI_CR1_SSI;
    SPI1->CR1 |= SPI_CR1_SSM;
    SPI1->CR1 |= SPI_CR1_SPE;  // enabled only once fully configured
}

void SPI_Write(uint8_t *data, uint32_t size) {
    spi::write(data, size);
}

void SPI_Receive(uint8_t *data, uint32_t size) {
    // No TXE wait: SPI_Write leaves TX empty, and each RXNE below comes only after the dummy
    // byte has left the transmit register.
    while (size != 0) {
        SPI1->DR = kDummyByte;
        while ((SPI1->SR & SPI_SR_RXNE) == 0) {
        }
        *data = static_cast<uint8_t>(SPI1->DR);
        ++data;
        --size;
    }
}

void Slave_Select(SlaveSelectTypedef slave) {
    spi::select(slave);
}

void Slave_Deselect(SlaveSelectTypedef slave) {
    spi::deselect(slave);
}

}  // extern "C"
