// A VCD of a running board, as corvale-sim's --vcd and the web view's download record it: the
// writer starts from the board's pins as they stand, then follows every pin change, every SPI
// frame and, when devices sit on I2C1, its bytes and conditions.
#pragma once

#include "corvale/sim/board.h"
#include "view/vcd.h"

namespace corvale::sim {

VcdWriter::Levels vcd_levels_of(const Board &board);
// Hooks `vcd` to the board's pins and buses; it must outlive the board's runs.
void record_vcd(Board &board, VcdWriter &vcd);

}  // namespace corvale::sim
