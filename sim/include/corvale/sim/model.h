// The contracts between the virtual board's parts: the one virtual clock, the peripheral models,
// the pins of port A and the devices on the SPI bus. Each model lives in a file of its own under
// src/periph or src/devices; the board (src/core) wires them together.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace corvale::sim {

// Virtual time is counted in processor (HCLK) cycles since reset. Every timed model derives its
// timing from this count; nothing reads the wall clock.
using Cycle = std::uint64_t;
inline constexpr Cycle kNever = std::numeric_limits<Cycle>::max();

// What the processor is doing when it touches a register: the accessing instruction's address and
// the cycle at which that instruction started.
struct AccessContext {
    std::uint32_t pc = 0;
    Cycle cycle = 0;
};

// Findings of the models that are not the firmware's own output: a register no model implements
// ("not modelled"), a use the manual forbids ("guest error"), a bus conflict, a baud mismatch...
// The board keeps one entry per kind, address and message: pc and cycle are the first
// occurrence's, count says how many there were.
struct Diagnostic {
    enum class Kind { NotModelled, GuestError, BusConflict, BusMode, BaudMismatch, Info };
    Kind kind;
    std::uint32_t pc;
    std::uint32_t address;
    Cycle cycle;
    std::string message;  // one line, in words
    std::uint64_t count = 1;
};
using DiagnosticSink = std::function<void(const Diagnostic &)>;

// The clock tree as RCC sets it: the rates the other models time themselves by.
class ClockTree {
  public:
    virtual ~ClockTree() = default;
    virtual std::uint64_t hclk_hz() const = 0;  // processor and AHB clock
    virtual unsigned apb1_divider() const = 0;  // HCLK / PCLK1: 1, 2, 4, 8 or 16
    virtual unsigned apb2_divider() const = 0;  // HCLK / PCLK2
    // Whether the bus clock of a block is enabled (AHB1ENR, APB1ENR, APB2ENR). `reg` is the
    // offset of the enable register inside RCC (0x30, 0x40, 0x44), `bit` the enable bit.
    virtual bool clock_enabled(std::uint32_t reg, unsigned bit) const = 0;
};

// A memory-mapped register block. Before any register access the board brings every timed model
// up to the accessing instruction's cycle; since sync(now) with nothing due by `now`
// (next_event() > now) must change nothing observable, it may skip that call.
class Peripheral {
  public:
    virtual ~Peripheral() = default;
    virtual const char *name() const = 0;
    virtual std::uint32_t base() const = 0;
    virtual std::uint32_t size() const = 0;  // bytes of address space the block decodes
    virtual void reset() = 0;                // the manual's reset values

    // `offset` is from base(); `size` is 1, 2 or 4. An offset no register sits at, or a register
    // this model does not implement, is reported through the sink as NotModelled.
    virtual std::uint32_t read(std::uint32_t offset, unsigned size, const AccessContext &ctx) = 0;
    virtual void write(std::uint32_t offset, unsigned size, std::uint32_t value,
                       const AccessContext &ctx) = 0;

    // Timed models: process everything that completes at or before `now` (at its own cycle,
    // not at `now`), and tell when the observable state next changes by itself.
    virtual void sync(Cycle now) { (void)now; }
    virtual Cycle next_event() const { return kNever; }
    // Timed models that drive interrupt lines: the first cycle at which, synced to it, the model
    // raises a line (kNever while none is coming). The board syncs it there, so the interrupt is
    // taken at that cycle on either engine; it is never later than next_event().
    virtual Cycle next_interrupt() const { return kNever; }
};

// Port A's sixteen pins as other models see them. GPIO drives the levels; listeners hear every
// change with its cycle. Alternate-function pins are driven by their peripheral's output.
enum class PinLevel : std::uint8_t { Low = 0, High = 1 };
class PinBus {
  public:
    using Listener = std::function<void(unsigned pin, PinLevel level, Cycle cycle)>;
    virtual ~PinBus() = default;
    virtual PinLevel level(unsigned pin) const = 0;
    virtual void subscribe(Listener listener) = 0;
};

// How the SPI master frames a transfer; a device checks it against the mode it needs.
struct SpiFrameFormat {
    bool cpol = false;
    bool cpha = false;
    bool lsb_first = false;
    bool sixteen_bit = false;
    Cycle bit_cycles = 2;  // processor cycles per serial clock period
};

// What the SPI master sees of the bus: one full-duplex frame exchanged with whatever slave the
// chip-select lines name. Called once per frame, in order, when the frame's last bit completes.
class SpiPeer {
  public:
    virtual ~SpiPeer() = default;
    virtual std::uint16_t exchange(std::uint16_t mosi, const SpiFrameFormat &format, Cycle start,
                                   Cycle end) = 0;
};

// One byte that left USART2, with the cycle its start bit began and the cycles per bit.
struct SerialByte {
    std::uint8_t value;
    Cycle start;
    Cycle bit_cycles;
};
using SerialSink = std::function<void(const SerialByte &)>;

}  // namespace corvale::sim
