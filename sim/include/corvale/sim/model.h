// The contracts between the virtual board's parts: the one virtual clock, the peripheral models,
// the GPIO pins and the devices on the SPI bus. Each model lives in a file of its own under
// src/periph or src/devices; the board (src/board) wires them together.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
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
    // RCC DCKCFGR TIMPRE: the timers' clock is HCLK while their bus divides by up to 4
    // (otherwise twice PCLK while it divides at all).
    virtual bool timers_prescaler_select() const { return false; }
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
    // taken at that cycle on either engine; it is never earlier than next_event().
    virtual Cycle next_interrupt() const { return kNever; }
    // A register that changes by itself between events (a free-running count: a timer's CNT):
    // the first cycle after `now` at which a read of it may give another value.
    // kNever for every other register, which only next_event() or an access changes.
    virtual Cycle read_changes_at(std::uint32_t offset, Cycle now) const {
        (void)offset;
        (void)now;
        return kNever;
    }
};

// The chip's GPIO pins as other models see them, each by one id: port * 16 + n, with port A = 0,
// B = 1, ... H = 7 (the index SYSCFG's EXTICR fields use), so PA5 is 5, PC13 is 45 and PH1 is 113;
// port A's ids are its pin numbers. The STM32F411RE has ports A-E and H (F and G are absent).
// GPIO drives the levels; listeners hear every change, of any port, with its cycle.
// Alternate-function pins are driven by their peripheral's output.
enum class PinLevel : std::uint8_t { Low = 0, High = 1 };
inline constexpr unsigned kPinsPerPort = 16;
inline constexpr unsigned kPorts = 8;  // A..H by index, F and G absent
inline constexpr unsigned kPinIds = kPorts * kPinsPerPort;
constexpr unsigned pin_id(char port, unsigned n) {
    return static_cast<unsigned>(port - 'A') * kPinsPerPort + n;
}
constexpr bool port_exists(unsigned port) {
    return port <= 4 || port == 7;
}
constexpr bool pin_exists(unsigned id) {
    return id < kPinIds && port_exists(id / kPinsPerPort);
}
// "PC13" for pin_id('C', 13).
inline std::string pin_name(unsigned id) {
    return std::string{'P', static_cast<char>('A' + id / kPinsPerPort)} +
           std::to_string(id % kPinsPerPort);
}
// The id of "PC13" (case as written, no leading zero); nullopt for a pin the chip lacks.
inline std::optional<unsigned> pin_by_name(std::string_view name) {
    if (name.size() < 3 || name.size() > 4 || name[0] != 'P' || name[1] < 'A' || name[1] > 'H')
        return std::nullopt;
    if (name[2] < '0' || name[2] > '9' ||
        (name.size() == 4 && (name[2] == '0' || name[3] < '0' || name[3] > '9')))
        return std::nullopt;
    const unsigned n = name.size() == 4 ? 10u * (name[2] - '0') + (name[3] - '0') : name[2] - '0';
    const unsigned id = pin_id(name[1], n);
    if (n >= kPinsPerPort || !pin_exists(id)) return std::nullopt;
    return id;
}

class PinBus {
  public:
    using Listener = std::function<void(unsigned pin, PinLevel level, Cycle cycle)>;
    virtual ~PinBus() = default;
    // The level of pin `pin` (an id as above); std::invalid_argument for a pin the chip lacks.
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
