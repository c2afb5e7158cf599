// Value change dump of the board's wires: both chip selects, the SPI lines, the panel's
// data/command line and the console's transmit line, and any other pin of the chip the writer is
// given, with the edge timing of the virtual clock.
//
// Signals (VCD reference names, which sigrok and PulseView show as channel names):
//   PA0_CS_MPU  PA1_CS_OLED  PA5_SCK  PA6_MISO  PA7_MOSI  PA10_DC  PA2_TX
// then each other pin by its name (PA3, PB0, ... PC13, ... PH1). Those, the chip selects and D/C
// come from pin changes. The serial lines are synthesised: per SPI frame from its format (mode,
// bit order, width, cycles per bit) and start cycle, per console byte from its start cycle and
// cycles per bit (start bit, 8 data bits LSB first, stop bit); their pins' own changes (PA5 as
// the Nucleo's LED, a GPIO output) are drawn on the same channels.
//
// Timescale: 1 ps. A processor cycle is 62 500 ps at 16 MHz and 10 000 ps at 100 MHz, so the usual
// clocks convert exactly; times are computed from the cycle count of each clock segment, never by
// adding rounded steps. Half a cycle is also representable, so SCK edges in the middle of a bit
// period land where they belong for any even or odd bit period. sigrok and PulseView turn each
// timescale unit into a sample: import with downsample = 1e12 / clock (62500 at 16 MHz, given in
// the file's $comment) to get one sample per cycle.
//
// Ordering: frames are reported when their last bit completes, after pin changes that may be later
// than their first bit; console bytes may be reported before they leave. Events are therefore
// buffered and written in time order once the board's time is kLateReportWindow cycles past them
// (no frame is longer than that).
#pragma once

#include <array>
#include <cstdint>
#include <ostream>
#include <string>
#include <utility>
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

    // `others`: the other pins to record (an id, model.h, and its level at cycle 0), in order.
    using PinLevels = std::vector<std::pair<unsigned, PinLevel>>;
    VcdWriter(std::ostream &out, std::uint64_t hclk_hz, const Levels &initial = default_levels(),
              const PinLevels &others = {});
    VcdWriter(const VcdWriter &) = delete;
    VcdWriter &operator=(const VcdWriter &) = delete;

    // Inputs, in any order within the late-report window. A pin neither of the seven nor among
    // `others` is ignored.
    void pin(unsigned pin, PinLevel level, Cycle cycle);
    void spi_frame(std::uint16_t mosi, std::uint16_t miso, const SpiFrameFormat &format,
                   Cycle start, Cycle end);
    void serial_byte(const SerialByte &byte);
    // The processor clock is `hz` from cycle `at` on (at or after every earlier change).
    void clock_changed(Cycle at, std::uint64_t hz);

    // The board has run to `now`: write everything that can no longer be preceded.
    void advance(Cycle now);
    // Write everything and a last timestamp at `end`; flushes the stream.
    void finish(Cycle end);

    // Picoseconds since reset at half-cycle `tick` (cycle * 2, + 1 for the middle of a cycle).
    std::uint64_t picoseconds(std::uint64_t tick) const;

  private:
    // Signals by index: the seven VcdSignals first, then `others` in order.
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

    void header(std::uint64_t hclk_hz);
    void push(std::uint64_t tick, VcdSignal signal, unsigned value) {
        push(tick, static_cast<std::uint16_t>(signal), value);
    }
    void push(std::uint64_t tick, std::uint16_t signal, unsigned value);
    void flush_before(std::uint64_t tick);

    std::ostream &out_;
    std::vector<std::string> ids_, names_;  // per signal
    std::vector<std::uint8_t> current_;
    std::vector<int> final_;                           // flush_before's per-instant levels
    std::array<std::int16_t, kPinIds> signal_of_pin_;  // -1: not recorded
    std::vector<Event> pending_;
    std::vector<ClockSegment> clocks_;
    std::uint64_t written_tick_ = 0;  // nothing earlier than this may be written any more
    std::uint64_t last_stamp_ = 0;    // the last timestamp in the file, in ps
    bool stamped_ = false;
    Cycle latest_seen_ = 0;
    unsigned sck_idle_ = 0;  // the clock's idle level as the last frame left it
    std::uint64_t last_frame_end_tick_ = 0;
};

}  // namespace corvale::sim
