// The Nucleo-F411RE board around the chip: which pins its user button and LED sit on (the
// board's user manual, UM1724: LD2 on PA5 through a transistor, lit while PA5 is high; B1 on PC13,
// active low, with the board's own pull-up).
#pragma once

#include "corvale/sim/model.h"

namespace corvale::sim::nucleo {

inline constexpr unsigned kLedPin = pin_id('A', 5);      // LD2, green
inline constexpr unsigned kButtonPin = pin_id('C', 13);  // B1, blue

}  // namespace corvale::sim::nucleo
