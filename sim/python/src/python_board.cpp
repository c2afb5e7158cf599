/*
 * Drives one board for Python by cutting a run into short slices. Each run method supplies a step
 * and a goal word; drive() claims the board through Running, repeats the step until it stops for a
 * reason other than a used-up slice or the deadline passes, and end_of() turns the stop into a
 * RunEnd. call() claims the board too but runs in one piece. Quick accesses use idle(), which
 * refuses while the running_ flag is set. The TextWatch is tied to the board and is replaced on
 * every reset.
 */
#include "python_board.h"

#include <pybind11/pybind11.h>
#include <unicorn/unicorn.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "devices/spi_bus.h"
#include "devices/ssd1306.h"
#include "view/screen_text.h"

namespace corvale::sim::python {

namespace py = pybind11;

namespace {

// Virtual time between two looks at Ctrl-C: short enough to answer at once, long enough that
// taking the lock back costs nothing.
constexpr double kSliceSeconds = 0.05;

// Converts units on the way: 8.0 MHz becomes 8000000 Hz, and 1.0 second becomes 1000 thousandths,
// although that field's type is Cycle. Rounding keeps a product that lands just below a whole
// number from losing one.
BoardOptions board_options(const Setup &s) {
    BoardOptions o;
    o.hse_hz = static_cast<std::uint64_t>(std::llround(s.hse_mhz * 1e6));
    o.fast_forward = s.fast_forward;
    o.run_hot_code = s.hot_code;
    o.sensor_present = s.sensor_present;
    o.panel_present = s.panel_present;
    o.strict = s.strict;
    o.stuck_after_seconds_x1000 = static_cast<Cycle>(std::llround(s.stuck_after_seconds * 1000));
    // Nothing in the package reads the register access log, which grows by some 60 000 entries
    // a virtual second.
    o.access_log_capacity = 0;
    return o;
}

// drive() handles Budget itself, so "timeout" from this table is for call(), whose whole time is
// one budget.
const char *stop_kind(StopReason::Kind kind) {
    switch (kind) {
        case StopReason::Kind::Reached:
            return "reached";
        case StopReason::Kind::Budget:
            return "timeout";
        case StopReason::Kind::Parked:
            return "parked";
        case StopReason::Kind::Fault:
            return "fault";
        case StopReason::Kind::Stuck:
            return "stuck";
        case StopReason::Kind::StackOverflow:
            return "stack_overflow";
        case StopReason::Kind::NotModelled:
            return "not_modelled";
    }
    return "fault";
}

// Only a reached goal takes the caller's word; other stops keep their own. The place stays empty
// for run_until_text to fill in.
RunEnd end_of(const StopReason &stop, const char *goal) {
    RunEnd end{stop_kind(stop.kind), stop.message, stop.pc, stop.function, stop.exception, {}};
    if (stop.kind == StopReason::Kind::Reached) end.kind = goal;
    return end;
}

}  // namespace

class PythonBoard::Running {
  public:
    explicit Running(PythonBoard &board) : board_(board) {
        // exchange sets the flag and returns its old value in one step, so of two threads only one
        // can see false. When this throws, the destructor does not run, and the other run's flag
        // stays set.
        if (board.running_.exchange(true)) {
            throw std::runtime_error(
                "this board is running in another thread: drive a board from one thread at a "
                "time");
        }
    }
    ~Running() { board_.running_ = false; }
    Running(const Running &) = delete;
    Running &operator=(const Running &) = delete;

  private:
    PythonBoard &board_;
};

PythonBoard::PythonBoard(const Setup &setup)
    : setup_(setup), board_(std::make_unique<Board>(board_options(setup))) {
    board_->load_elf(setup.elf);
    board_->spi_bus().set_recording(setup.record_bus);
    board_->set_uart_input_open(2, true);  // console.write() may send at any time
    watch_ = std::make_unique<TextWatch>(*board_);
}

// Checks the flag without claiming it. The bindings use the reference while they hold the
// interpreter's lock; it should not be kept for later.
Board &PythonBoard::idle() {
    if (running_) {
        throw std::runtime_error(
            "this board is running in another thread: drive a board from one thread at a time");
    }
    return *board_;
}

void PythonBoard::reset() {
    Running running(*this);
    board_->reset();
    board_->spi_bus().clear_transactions();
    watch_ = std::make_unique<TextWatch>(*board_);  // the old one's hooks go quiet with it
}

// The rate is read anew at each call: at 16 MHz, 0.05 s is 800000 cycles. The lower bound of 1
// makes a tiny remainder still advance the board, and 1e18 keeps the conversion within 64 bits.
Cycle PythonBoard::cycles_for(double seconds) {
    const double cycles = std::ceil(seconds * static_cast<double>(board_->hclk_hz()));
    return static_cast<Cycle>(std::clamp(cycles, 1.0, 1e18));
}

RunEnd PythonBoard::drive(const char *goal, double seconds, bool until_deadline, const Step &step) {
    // Written as a negated comparison so that NaN is refused too.
    if (!(seconds > 0) || !std::isfinite(seconds)) {
        throw std::invalid_argument("the virtual time of a run must be a number greater than 0");
    }
    Running running(*this);
    Board &b = *board_;
    // Kept in seconds, not cycles, because each slice is converted at the clock rate of its own
    // moment.
    const double deadline = b.seconds() + seconds;
    for (;;) {
        const double left = deadline - b.seconds();
        if (left <= 0) {
            const std::uint32_t pc = b.reg(UC_ARM_REG_PC);
            // The Python layer words a timeout: it knows what the goal was.
            return RunEnd{until_deadline ? goal : "timeout", {}, pc, b.function_at(pc), {}, {}};
        }
        // A run of 0.12 s takes slices of about 0.05, 0.05 and 0.02 s.
        const Cycle slice = cycles_for(std::min(left, kSliceSeconds));
        StopReason stop;
        {
            // The inner scope takes the lock back before the signal check, which needs it. A step
            // must therefore not touch Python objects.
            py::gil_scoped_release unlocked;
            stop = step(b, slice);
        }
        if (stop.kind != StopReason::Kind::Budget) return end_of(stop, goal);
        // The throw also destroys Running, so the board can be driven again after Ctrl-C.
        if (PyErr_CheckSignals() != 0) throw py::error_already_set();
    }
}

RunEnd PythonBoard::run_seconds(double seconds) {
    return drive("seconds", seconds, true, [](Board &b, Cycle slice) { return b.run_for(slice); });
}

RunEnd PythonBoard::run_frames(std::uint64_t frames, double timeout) {
    // An absolute count, fixed before the first slice: after 7 uploads, 3 more frames means 10.
    const std::uint64_t target = board_->panel_uploads() + frames;
    return drive("frames", timeout, false, [target](Board &b, Cycle slice) {
        return b.run_until([&b, target] { return b.panel_uploads() >= target; }, slice);
    });
}

RunEnd PythonBoard::run_until_address(std::uint32_t address, double timeout) {
    // The next time the processor gets there: from where it already is, it moves on first.
    bool leave = (board_->reg(UC_ARM_REG_PC) & ~1u) == (address & ~1u);
    return drive("until", timeout, false, [address, &leave](Board &b, Cycle slice) {
        // The flag is captured by reference and outlives the slices, so the one-cycle step off the
        // address happens only once per run.
        if (leave) {
            leave = false;
            const StopReason off = b.run_for(1);
            if (off.kind != StopReason::Kind::Budget) return off;
        }
        return b.run_until_address(address, slice);
    });
}

RunEnd PythonBoard::run_until_text(const std::string &text, double timeout) {
    TextWatch &watch = *watch_;
    // Clearing first makes this text the only one watched, which is why index 0 is looked up
    // below.
    watch.clear();
    watch.watch(text);
    RunEnd end = drive("until_text", timeout, false, [&watch](Board &b, Cycle slice) {
        return b.run_until([&watch] { return watch.pending() && watch.update(); }, slice);
    });
    // After a timeout nothing was seen, and place stays empty.
    if (watch.seen(0)) end.place = place_name(watch.seen(0)->place);
    return end;
}

CallEnd PythonBoard::call(const std::string &function, const std::vector<std::uint32_t> &args,
                          const std::vector<float> &float_args, double timeout) {
    if (!(timeout > 0) || !std::isfinite(timeout)) {
        throw std::invalid_argument("the timeout of a call must be a number greater than 0");
    }
    Running running(*this);
    const Cycle budget = cycles_for(timeout);
    CallResult r;
    {
        py::gil_scoped_release unlocked;
        r = board_->call(function, args, float_args, budget);
    }
    // r0 and s0 are passed on whatever the end, so the caller must look at end.kind before using
    // them.
    return CallEnd{end_of(r.stop, "returned"), r.r0, r.s0};
}

std::vector<std::string> PythonBoard::panel_lines() {
    Board &b = idle();
    return GlyphTable::from_image(b).read_lines(b.panel().panel_image(b.cycles()));
}

// idle() is called only for its check. The reference is into the current watch, and reset()
// replaces that, so it must be copied before then.
const std::string &PythonBoard::console() {
    idle();
    return watch_->console();
}

}  // namespace corvale::sim::python
