// The DMA request mapping of the STM32F411 (RM0383 9.3.3, Table 27 for DMA1, Table 28 for DMA2):
// which peripheral request each stream's eight channels (SxCR CHSEL) select.
#pragma once

#include <cstdint>

namespace corvale::sim::chip {

// A request's name as the tables give it ("SPI1_TX"); nullptr for a channel no request uses.
// `controller` is 1 or 2, `stream` 0-7, `channel` 0-7.
const char *dma_request(unsigned controller, unsigned stream, unsigned channel);

}  // namespace corvale::sim::chip
