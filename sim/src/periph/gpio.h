// One GPIO port of the STM32F411 (RM0383 section 8: GPIOA-E and GPIOH, one instance each) and
// the levels of its sixteen pins. Reset values per port (8.4): port A's debug pins PA13-PA15 and
// port B's PB3-PB4 start in their alternate function with their pulls; every other register is 0.
//
// Pin level rule, per mode (MODER):
//  - output (01): push-pull drives ODR; open-drain drives low for ODR 0 and releases the pin
//    for ODR 1 (then as an undriven input, below).
//  - input (00): the level set_input() drives; undriven, the board's own pull resistor if it has
//    one on the pin (set_external_pull(): stronger than the chip's), else the pull (PUPDR: up
//    High, down Low); floating (no pull, nothing driving) reads Low.
//  - alternate function (10): an output function of port A (USART2_TX on PA2/AF7, SPI1_SCK on
//    PA5/AF5, SPI1_MOSI on PA7/AF5) shows its idle level: High for TX, Low for SCK and MOSI
//    until the board says otherwise through drive_alternate() (e.g. SCK idle = CPOL). A timer
//    channel's function (any port) shows the level the timer drives with drive_function(), or
//    behaves as an input while the timer releases it (a capture channel). Input functions
//    (PA3/AF7 USART2_RX, PA6/AF5 SPI1_MISO) and functions this board has no model for behave as
//    an input (PB3's SWO trace output is not modelled). SPI and USART bit-level waveforms are
//    synthesised by the views from byte events; their pins change only at idle-level changes.
//  - analog (11): the level driven from outside, else Low; IDR reads 0 (Schmitt trigger off).
// Listeners hear every change of a pin's level, by its pin id (port * 16 + n, model.h), with the
// cycle of the access (or set_input call) that caused it. Pins are numbered 0-15 in this class's
// own functions. Not modelled: the output speed's and type's effect on edges (levels change at
// the access), analog functions.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "corvale/sim/model.h"
#include "periph/reporter.h"

namespace corvale::sim {

class Gpio : public Peripheral {
  public:
    enum Offset : std::uint32_t {
        MODER = 0x00,
        OTYPER = 0x04,
        OSPEEDR = 0x08,
        PUPDR = 0x0C,
        IDR = 0x10,
        ODR = 0x14,
        BSRR = 0x18,
        LCKR = 0x1C,
        AFRL = 0x20,  // AFR[0]
        AFRH = 0x24,  // AFR[1]
    };
    static constexpr std::uint32_t kBase = 0x4002'0000;  // GPIOA; port n is 0x400 further each
    static constexpr std::uint32_t kPortStride = 0x400;
    static constexpr unsigned kPins = kPinsPerPort;
    using Listener = PinBus::Listener;

    // `port`: 0 for GPIOA ... 7 for GPIOH (port_exists()).
    explicit Gpio(DiagnosticSink diag, unsigned port = 0);

    // What the outside drives on a pin; release_input() leaves it undriven again. The two-argument
    // form uses the cycle of the latest register access.
    void set_input(unsigned pin, PinLevel level);
    void set_input(unsigned pin, PinLevel level, Cycle cycle);
    void release_input(unsigned pin, Cycle cycle);
    // The level an alternate-function output idles at (SCK follows CPOL).
    void drive_alternate(unsigned pin, PinLevel level, Cycle cycle);
    // A pull resistor of the board's on the pin (none: std::nullopt), which holds an undriven
    // input at its level whatever PUPDR says.
    void set_external_pull(unsigned pin, std::optional<PinLevel> level, Cycle cycle);
    // Another peripheral's function `af` on `pin` (a timer channel's) as an output at `level`,
    // or released (std::nullopt: an input, as a capture channel is): while the pin is in
    // alternate-function mode with that AF, it shows the level or behaves as an input.
    void drive_function(unsigned pin, unsigned af, std::optional<PinLevel> level, Cycle cycle);

    const char *name() const override { return name_; }
    std::uint32_t base() const override { return kBase + port_ * kPortStride; }
    unsigned port() const { return port_; }
    std::uint32_t size() const override { return 0x400; }
    void reset() override;
    std::uint32_t read(std::uint32_t offset, unsigned size, const AccessContext &ctx) override;
    void write(std::uint32_t offset, unsigned size, std::uint32_t value,
               const AccessContext &ctx) override;

    PinLevel level(unsigned pin) const;
    void subscribe(Listener listener);

    unsigned mode(unsigned pin) const { return (moder_ >> (2 * pin)) & 3u; }
    unsigned alternate(unsigned pin) const;
    bool locked() const { return lock_active_; }
    bool open_drain(unsigned pin) const { return (otyper_ >> pin) & 1u; }  // OTYPER

  private:
    std::uint32_t read_word(std::uint32_t offset, const AccessContext &ctx);
    void write_word(std::uint32_t offset, std::uint32_t value, std::uint32_t lanes, unsigned size,
                    const AccessContext &ctx);
    // A write to a lockable register: locked pins' fields keep their value.
    void write_lockable(std::uint32_t &reg, std::uint32_t value, unsigned field_bits,
                        unsigned first_pin, std::uint32_t offset, const AccessContext &ctx);
    void write_lckr(std::uint32_t value, unsigned size, const AccessContext &ctx);
    void read_lckr();
    bool output_function(unsigned pin) const;
    PinLevel compute_level(unsigned pin) const;
    void refresh(Cycle cycle, std::uint32_t pins = 0xFFFF);  // recompute pins, notify changes

    unsigned port_;
    unsigned first_id_;  // the pin id of pin 0
    char name_[6];
    Reporter report_;
    std::vector<Listener> listeners_;
    std::uint32_t moder_ = 0, otyper_ = 0, ospeedr_ = 0, pupdr_ = 0, odr_ = 0, lckr_ = 0;
    std::uint32_t afrl_ = 0, afrh_ = 0;
    std::array<bool, kPins> driven_{};
    std::array<PinLevel, kPins> input_{};
    std::array<PinLevel, kPins> alternate_{};
    std::array<std::optional<PinLevel>, kPins> external_pull_{};
    std::array<std::uint16_t, kPins> output_afs_{};  // drive_function()'s outputs, a bit per AF
    std::array<std::array<PinLevel, 16>, kPins> function_levels_{};
    std::array<PinLevel, kPins> levels_{};
    // LCKR key sequence: 0 idle, 1 after LCKK=1, 2 after LCKK=0, 3 after LCKK=1 (read completes).
    unsigned lock_step_ = 0;
    std::uint32_t lock_pins_ = 0;
    bool lock_active_ = false;
    Cycle last_cycle_ = 0;
};

}  // namespace corvale::sim
