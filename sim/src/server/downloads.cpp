/*
 * Replays a range of the session on a board and collects its traffic as text in memory. For both
 * formats the first replay callback attaches the recorder to the board, and the second writes what
 * is still open at the end of the range.
 */
#include "server/downloads.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <sstream>

#include "devices/i2c_bus.h"
#include "devices/spi_bus.h"
#include "periph/i2c.h"
#include "view/trace.h"
#include "view/vcd_board.h"

namespace corvale::sim::server {

namespace {

// The VCD of a board from the moment it is attached: its pins as they stand then, and at each
// panel upload (the replay's only pause) what has settled, with a clock change placed where the
// virtual time it left says, as corvale-sim's own --vcd places one.
class VcdRecording {
  public:
    // The clock, cycle and time read here are the baseline for the first advance(). The callbacks
    // capture `this`, so the object must not move or be copied while the board can call them.
    VcdRecording(Board &board, std::ostream &out) : board_(board) {
        hz_ = board.hclk_hz();
        cycles_ = board.cycles();
        seconds_ = board.seconds();
        vcd_ = std::make_unique<VcdWriter>(out, hz_, vcd_levels_of(board));
        record_vcd(board, *vcd_);
        board.on_serial([this](const SerialByte &byte) { vcd_->serial_byte(byte); });
        board.on_frame([this] { advance(); });
    }

    void advance() {
        const Cycle cycles = board_.cycles();
        const double seconds = board_.seconds();
        const std::uint64_t hz = board_.hclk_hz();
        if (hz != hz_) {
            // seconds = seconds_ + (c - cycles_) / hz_ + (cycles - c) / hz, solved for c.
            const double a = 1.0 / static_cast<double>(hz_), b = 1.0 / static_cast<double>(hz);
            // Holds for one clock change since the last call. From 10 Hz to 20 Hz, starting at
            // zero, with 30 cycles in 2 s: (2 - 30 * 0.05) / (0.1 - 0.05) = 10, so 10 cycles at
            // the old clock and 20 at the new.
            const double c = (seconds - seconds_ - static_cast<double>(cycles) * b +
                              static_cast<double>(cycles_) * a) /
                             (a - b);
            // The clamp keeps rounding errors from placing the change outside the interval just
            // run.
            vcd_->clock_changed(
                static_cast<Cycle>(std::clamp(std::round(c), static_cast<double>(cycles_),
                                              static_cast<double>(cycles))),
                hz);
            hz_ = hz;
        }
        cycles_ = cycles;
        seconds_ = seconds;
        // Comes after clock_changed(), whose cycle lies at or before this one.
        vcd_->advance(cycles);
    }

    void finish() {
        // Covers the stretch since the last upload, including a clock change in it.
        advance();
        vcd_->finish(board_.cycles());
    }

  private:
    Board &board_;
    std::unique_ptr<VcdWriter> vcd_;
    std::uint64_t hz_ = 0;
    Cycle cycles_ = 0;
    double seconds_ = 0;
};

}  // namespace

std::string bus_vcd(const web::Session &session, Cycle from, Cycle to) {
    std::ostringstream out;
    // Declared after `out`, which its writer refers to, so that it is destroyed first.
    std::unique_ptr<VcdRecording> recording;
    session.replay(
        from, to, [&](Board &board) { recording = std::make_unique<VcdRecording>(board, out); },
        [&](Board &) { recording->finish(); });
    return out.str();
}

std::string bus_trace(const web::Session &session, Cycle from, Cycle to) {
    std::ostringstream out;
    TraceWriter trace(out);
    session.replay(
        from, to,
        [&](Board &board) {
            SpiBus &bus = board.spi_bus();
            // A listener already on the bus is kept and called first, since assigning the hook
            // replaces it.
            auto previous = bus.on_transaction;
            bus.on_transaction = [&trace, previous](const SpiBus::Transaction &t) {
                if (previous) previous(t);
                trace.write(t);
            };
            I2cBus &i2c = board.i2c_bus();
            auto previous_i2c = i2c.on_transaction;
            i2c.on_transaction = [&trace, previous_i2c](const I2cBus::Transaction &t) {
                if (previous_i2c) previous_i2c(t);
                trace.write(t);
            };
        },
        [&](Board &board) {
            // Transactions still open when the range ends never reached the hooks, so they are
            // written here with the flag set.
            for (const auto &t : board.spi_bus().unfinished()) trace.write(t, true);
            if (const auto t = board.i2c_bus().unfinished()) trace.write(*t, true);
        });
    return out.str();
}

}  // namespace corvale::sim::server
