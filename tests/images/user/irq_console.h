// USART2 console for the user firmwares, interrupt-driven both ways: printf (newlib-nano's
// _write) fills a transmit ring that the TXE interrupt empties, and each received byte goes to
// console_received() from the RXNE interrupt. PA2/PA3 on AF7, 115200 baud 8N1 from PCLK1.
#pragma once

#include <stdint.h>

extern "C" {

// Sets up PA2/PA3 and USART2 for `pclk1_hz` and enables its interrupt at `priority` (the
// NVIC's top four bits). `receive` also turns the receiver and RXNEIE on.
void console_start(uint32_t pclk1_hz, uint8_t priority, bool receive);
// Bytes still waiting in the transmit ring (0: all handed to the USART).
uint32_t console_pending(void);
// Called from the USART2 interrupt for each received byte; the image defines it when it
// receives.
void console_received(uint8_t byte);
}
