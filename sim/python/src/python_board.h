// One board as the Python layer drives it: the Board, a TextWatch for until_text, and the runs
// in virtual-time slices with the interpreter's lock released, so boards in other threads run
// meanwhile. Between slices the lock is taken back for a moment to see Ctrl-C. A board is driven
// by one thread at a time: a call while it runs in another thread raises at once.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "corvale/sim/board.h"
#include "view/text_watch.h"

namespace corvale::sim::python {

struct Setup {
    std::string elf;
    bool sensor_present = true;
    bool panel_present = true;
    double hse_mhz = 8.0;
    bool fast_forward = true;
    bool hot_code = true;
    bool strict = false;
    double stuck_after_seconds = 1.0;
    bool record_bus = true;
};

// How a run ended: "seconds", "frames", "until", "until_text" (its goal was met), "timeout" (it
// was not, in the virtual time given), or the board's own stop ("parked", "fault", "stuck",
// "stack_overflow", "not_modelled") with its sentence.
struct RunEnd {
    std::string kind;
    std::string message;
    std::uint32_t pc = 0;
    std::string function;
    std::string exception;  // the handler the processor is in, "" in thread mode
    std::string place;      // until_text: "panel" or "console"
};

struct CallEnd {
    RunEnd end;
    std::uint32_t r0 = 0;
    float s0 = 0;
};

class PythonBoard {
  public:
    explicit PythonBoard(const Setup &setup);  // loads the image (throws ElfError)

    // The board for a quick look or change from the interpreter's thread; throws when the board
    // is running in another thread.
    Board &idle();
    const Setup &setup() const { return setup_; }
    void reset();

    // Runs, each relative to now. `timeout` is in virtual seconds.
    RunEnd run_seconds(double seconds);
    RunEnd run_frames(std::uint64_t frames, double timeout);
    RunEnd run_until_address(std::uint32_t address, double timeout);
    RunEnd run_until_text(const std::string &text, double timeout);
    CallEnd call(const std::string &function, const std::vector<std::uint32_t> &args,
                 const std::vector<float> &float_args, double timeout);

    // The panel's text lines through the image's font (throws when the image has none).
    std::vector<std::string> panel_lines();
    const std::string &console();  // every byte USART2 sent since reset

  private:
    class Running;
    using Step = std::function<StopReason(Board &, Cycle)>;
    RunEnd drive(const char *goal, double seconds, bool until_deadline, const Step &step);
    Cycle cycles_for(double seconds);

    Setup setup_;
    std::unique_ptr<Board> board_;
    std::unique_ptr<TextWatch> watch_;
    std::atomic<bool> running_{false};
};

}  // namespace corvale::sim::python
