// What a model built from its chip-table row is given to wire itself into the board: where it
// reports, the clock tree, its row, and, for the models that need them, its interrupt lines, the
// timed models' schedule, the pins, the analog inputs, the serial ports' far ends, the chip's
// system reset, the main PLL's state, an I2C block's bus and a DMA controller's ports and
// requests. A member a model does not use may be
// empty (a model built alone, in a test, gets only what it needs).
#pragma once

#include <functional>
#include <string>

#include "corvale/sim/model.h"

namespace corvale::sim {
class DmaBus;
class DmaRequest;
class GpioPorts;
class I2cBus;
struct AnalogInputs;
}  // namespace corvale::sim

namespace corvale::sim::chip {

struct Block;

struct Wiring {
    DiagnosticSink sink;
    const ClockTree *clocks = nullptr;
    const Block *row = nullptr;
    // The level of the row's interrupt line `index` (its place in row->irqs).
    std::function<void(unsigned index, bool high)> line;
    // Joins the timed models: synced by the board's clock at its next_event(); with
    // `drives_interrupts` its next_interrupt() is looked at too.
    std::function<void(Peripheral &model, bool drives_interrupts)> timed;
    // A timed model's next event or interrupt may have come nearer.
    std::function<void()> schedule;
    // The next block boundary looks at the pending interrupts again (a source already timed).
    std::function<void()> recheck;
    // An interrupt source's next_interrupt() may have come nearer (and its next event).
    std::function<void(const Peripheral &source)> interrupt_may_come;
    // A timed model joins the interrupt sources (one that drives its lines only once a firmware
    // enables them).
    std::function<void(Peripheral &source)> interrupt_source;
    // A serial port's output: what it sends goes to the board's listeners of the row's port.
    SerialSink serial_out;
    std::uint32_t serial_baud = 0;  // the baud rate of what the board sends into a serial port
    // The chip restarts as a system reset does (RAM kept) at `at`, for the reason given.
    std::function<void(Cycle at, std::string why)> system_reset;
    GpioPorts *pins = nullptr;
    // For a model timed on PCLK2 that sits on APB1 (SPI2, SPI3): the clock tree with PCLK1's
    // divider as APB2's.
    const ClockTree *apb1_clocks = nullptr;
    SpiPeer *floating_miso = nullptr;  // MISO of an SPI the board wires no device to: 0xFF
    const AnalogInputs *analog = nullptr;
    I2cBus *i2c_bus = nullptr;  // the bus on an I2C block's lines
    // A DMA controller's ports into memory and the registers, and the request a model makes by
    // its name ("SPI2_TX"; nullptr for none).
    DmaBus *dma_bus = nullptr;
    std::function<DmaRequest *(const char *name)> dma_request;
    // Whether RCC's main PLL is on and locked (the regulator's scale applies only then).
    std::function<bool()> pll_locked;
};

}  // namespace corvale::sim::chip
