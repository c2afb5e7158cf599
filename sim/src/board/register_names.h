// Names of the chip's registers, for reports: "SPI1 SR (0x40013008)". The blocks come from the
// chip table (chip/stm32f411.h), the registers of each kind of block from chip/register_maps.h.
#pragma once

#include <cstdint>
#include <string>

namespace corvale::sim {

// "SPI1 SR" for a known register, "GPIOA +0x3fc" inside a known block, "" elsewhere.
std::string register_name(std::uint32_t address);
// register_name with the address: "SPI1 SR (0x40013008)", or just "0x50000000".
std::string describe_address(std::uint32_t address);

}  // namespace corvale::sim
