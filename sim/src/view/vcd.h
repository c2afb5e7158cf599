// Value change dump of the board's wires: both chip selects, the SPI lines, the panel's
// data/command line and the console's transmit line, with the edge timing of the virtual clock.
//
// Signals (VCD reference names, which sigrok and PulseView show as channel names):
//   PA0_CS_MPU  PA1_CS_OLED  PA5_SCK  PA6_MISO  PA7_MOSI  PA10_DC  PA2_TX
// then every other pin of the chip that changes, by its name (PB0, ... PC13, ... PH1). Those, the
// chip selects and D/C come from pin changes. The serial lines are synthesised: per SPI frame
// from its format (mode, bit order, width, cycles per bit) and start cycle, per console byte from
// its start cycle and cycles per bit (start bit, 8 data bits LSB first, stop bit); their pins'
// own changes (PA5 as the Nucleo's LED, a GPIO output) are drawn on the same channels.
//
// With I2C devices on the board, I2C1's lines show as PB8_SCL and PB9_SDA (high from cycle 0,
// the pull-ups' level), drawn bit by bit per byte from its span (nine equal SCL periods: SDA
// changes a quarter period into each low phase, SCL rises at half period and falls at its end),
// with the START and STOP conditions inside their spans; only with the VCD on are bits drawn.
// A byte is reported at its end: one longer than kLateReportWindow (SCL periods above about
// 14500 HCLK cycles, only with a high APB1 prescaler and CCR near its maximum) is drawn squeezed
// after what was already written.
//
// Timescale: the largest step that divides every change's time (picoseconds since reset, exact:
// computed from the cycle count of each clock segment, never by adding rounded steps), so each
// timescale unit is one sample in sigrok and PulseView at the rate the waveforms need: 62500 ps
// (16 MHz, one sample per cycle) for a board on its reset clock, 2500 ps after a switch from 16 to
// 25 MHz. Such a unit is known only at the end: the changes are kept in an unnamed temporary file
// in picoseconds and the file is written, header first, by finish(). Readers that accept only 1,
// 10 or 100 of a unit as timescale are not served; sigrok and PulseView take any count.
//
// Ordering: frames are reported when their last bit completes, after pin changes that may be later
// than their first bit; console bytes may be reported before they leave. Events are therefore
// buffered and written in time order once the board's time is kLateReportWindow cycles past them
// (no frame is longer than that).
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <ostream>
#include <vector>

#include "corvale/sim/model.h"

namespace corvale::sim {

enum class VcdSignal : std::uint8_t { CsMpu, CsOled, Sck, Miso, Mosi, Dc, Tx };
inline constexpr std::size_t kVcdSignalCount = 7;

// The port A pin each signal shows.
constexpr unsigned vcd_pin(VcdSignal signal) {
    constexpr std::array<unsigned, kVcdSignalCount> pins{0, 1, 5, 6, 7, 10, 2};
    return pins[static_cast<std::size_t>(signal)];
}
const char *vcd_name(VcdSignal signal);

class VcdWriter {
  public:
    // Longest frame the SPI can make: 16 bits at the slowest baud (f/256) on the slowest APB2
    // (HCLK/16), with margin.
    static constexpr Cycle kLateReportWindow = Cycle{1} << 17;

    using Levels = std::array<PinLevel, kVcdSignalCount>;
    // The levels at cycle 0; by default chip selects, MISO and TX high, SCK, MOSI and D/C low.
    static Levels default_levels();

    VcdWriter(std::ostream &out, std::uint64_t hclk_hz, const Levels &initial = default_levels());
    VcdWriter(const VcdWriter &) = delete;
    VcdWriter &operator=(const VcdWriter &) = delete;

    // Inputs, in any order within the late-report window (a pin's own changes in their order).
    // A pin outside the seven gets its channel at its first change, at the other level before.
    void pin(unsigned pin, PinLevel level, Cycle cycle);
    void spi_frame(std::uint16_t mosi, std::uint16_t miso, const SpiFrameFormat &format,
                   Cycle start, Cycle end);
    void serial_byte(const SerialByte &byte);
    // I2C: the two channels (before any change), then bytes and conditions as the bus has them.
    void add_i2c_channels(unsigned scl_pin, unsigned sda_pin);
    void i2c_byte(std::uint8_t byte, bool ack, Cycle start, Cycle end);
    void i2c_condition(bool is_start, Cycle begin, Cycle end);
    // The processor clock is `hz` from cycle `at` on (at or after every earlier change).
    void clock_changed(Cycle at, std::uint64_t hz);

    // The board has run to `now`: write everything that can no longer be preceded.
    void advance(Cycle now);
    // Write the file: header, every change and a last timestamp at `end`; flushes the stream.
    void finish(Cycle end);
    std::uint64_t timescale_ps() const;  // after finish(): the file's time unit

    // Picoseconds since reset at half-cycle `tick` (cycle * 2, + 1 for the middle of a cycle).
    std::uint64_t picoseconds(std::uint64_t tick) const;

  private:
    // Signals by index: the seven VcdSignals first, then other pins as they first change.
    struct Event {
        std::uint64_t tick;
        std::uint16_t signal;
        std::uint8_t value;
    };
    struct ClockSegment {
        std::uint64_t first_tick;
        std::uint64_t hz;
        std::uint64_t ps_at_first;
    };

    void header(std::uint64_t unit_ps);
    void stamp(std::uint64_t ps);
    void copy_body(std::uint64_t unit_ps);
    void write_line();
    void push(std::uint64_t tick, VcdSignal signal, unsigned value) {
        push(tick, static_cast<std::uint16_t>(signal), value);
    }
    void push(std::uint64_t tick, std::uint16_t signal, unsigned value);
    void flush_before(std::uint64_t tick);
    std::uint16_t add_channel(unsigned pin, std::string name, unsigned initial);

    std::ostream &out_;
    std::unique_ptr<std::FILE, int (*)(std::FILE *)> body_;  // changes, picoseconds stamps
    std::string line_;                                       // what goes to body_ next
    std::uint64_t unit_ps_ = 0;  // gcd of every stamp (0: none but 0 yet)
    std::uint64_t first_hz_;
    std::vector<std::string> ids_, names_;  // per signal
    std::vector<std::uint8_t> initial_, current_;
    std::vector<int> final_;                           // flush_before's per-instant levels
    std::array<std::int16_t, kPinIds> signal_of_pin_;  // -1: no channel yet
    std::vector<Event> pending_;
    std::vector<ClockSegment> clocks_;
    std::uint64_t written_tick_ = 0;  // nothing earlier than this may be written any more
    std::uint64_t last_stamp_ = 0;    // the last timestamp in the file, in ps
    bool stamped_ = false;
    Cycle latest_seen_ = 0;
    std::uint16_t scl_ = 0, sda_ = 0;  // the I2C channels' signals, once added
    unsigned sck_idle_ = 0;            // the clock's idle level as the last frame left it
    std::uint64_t last_frame_end_tick_ = 0;
};

}  // namespace corvale::sim
