// The register names of each kind of block (RM0383's register maps, the ARMv7-M and Cortex-M4
// system registers), for reports: "CR1" at offset 0 of a timer.
#pragma once

#include <cstdint>
#include <string>

#include "chip/stm32f411.h"

namespace corvale::sim::chip {

// The register at `offset` (any byte of it) in a block of this kind; "" where there is none.
std::string register_at(Kind kind, std::uint32_t offset);

}  // namespace corvale::sim::chip
