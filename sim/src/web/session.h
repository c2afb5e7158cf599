// One board for a view that drives it: runs the firmware in steps, takes the inputs a person
// makes (tilt, button, console bytes) at the current virtual cycle and logs them, keeps what the
// view shows of each frame, goes back in time, continues from an earlier time, and writes the
// inputs as a scenario file. Plain C++: no threads, no I/O beyond loading the ELF; the caller
// serialises calls.
//
// Back in time. The board is deterministic, so its history is the input log: any moment is the
// board run from reset through the logged inputs to it. Seeing the past needs no run: each
// completed panel upload leaves a frame record (the panel image, the counters, the sensor's g,
// the console's length and the rows of its bus traffic), and seek() shows the last record at or
// before the time asked for. A time older than the records kept is rebuilt by a run from reset.
// continue_from() rebuilds the board at that time (a run from reset, as fast as the board goes)
// and drops the inputs after it.
//
// Inputs are applied where the board stands when they come (a block boundary, the cycle the last
// advance ended at). The sensor reads its acceleration as a function of virtual time that steps
// to each logged tilt at its time, the same function a scenario file of the log gives, so a
// replay with `corvale-sim --scenario` samples the same values at the same cycles.
//
// Memory is bounded by HistoryLimits: frame records (some 2.2 KB each: the panel controller
// with its RAM, and the counters) and bus rows (the records name theirs, some 480 bytes a row)
// are kept for the most recent frames only, the console for its last bytes; the defaults come
// to about 40 MB. The input log cannot be trimmed (a rebuild needs
// it from reset): past `inputs` entries further inputs still reach the board but the history is
// closed (history_complete() false): seek() then shows the kept records only, continue_from()
// and scenario_text() refuse (std::logic_error). Tilts at the cycle of the previous tilt replace
// it rather than adding one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "corvale/sim/board.h"
#include "devices/ssd1306.h"
#include "devices/vec3.h"
#include "web/bus_rows.h"

namespace corvale::sim::web {

struct HistoryLimits {
    // Frame records: about a minute of the product's 33 a second, within what the rows cover
    // (33 rows a pass); a record whose rows are gone shows none.
    std::size_t frames = 1920;
    std::size_t rows = BusRows::kDefaultCapacity;  // bus rows of the live board
    std::size_t console_bytes = 1u << 20;          // console bytes kept
    std::size_t inputs = 1u << 18;                 // logged inputs before the history closes
};

// One input as the log holds it.
struct Input {
    enum class Kind { Tilt, Button, Type };
    Kind kind = Kind::Tilt;
    Cycle cycle = 0;                  // the board's cycle when it was applied
    double seconds = 0;               // the virtual time of that cycle
    Vec3 g{};                         // Tilt: the sensor's acceleration from then on
    bool pressed = false;             // Button
    std::vector<std::uint8_t> bytes;  // Type: bytes for USART2's receiver
};

// What a view shows at one moment: the counters, then the panel.
struct FrameCounters {
    Cycle cycles = 0;
    double seconds = 0;
    std::uint64_t frames = 0;  // panel uploads since reset
    std::uint64_t hclk_hz = 0;
    bool led = false;
    bool button = false;
    bool typing = false;              // USART2 listens for input
    Vec3 g{};                         // the sensor's acceleration at that moment
    std::uint64_t console_total = 0;  // console bytes sent up to then
    std::uint64_t rows_total = 0;     // bus rows up to then (the next row's index)
};
struct FrameState : FrameCounters {
    PanelImage panel;
};

// A moment of the past as seek() gives it.
struct PastView {
    FrameState state;
    std::vector<BusRow> rows;  // the rows of that frame: after the frame before, up to it
    std::string console;       // the console's last bytes (at most Board::kConsoleTail)
    bool rebuilt = false;      // older than the records: the board was run again to find it
    Ssd1306 controller;        // the panel controller as it stood then
    std::shared_ptr<const void> board;  // keeps the board whose clock `controller` reads
    // The data byte among `rows` behind what pixel (x, y) showed then; none when no row of
    // the frame set it.
    std::optional<ByteSource> pixel_source(unsigned x, unsigned y) const;
};

class Session {
  public:
    // Throws ElfError (board/elf_image.h) for a bad image. `options` as for Board (the access log
    // is turned off, and the buses' own records: the session keeps its own, bounded); the sensor
    // reads `initial_g` until the first tilt.
    Session(std::string elf_path, BoardOptions options = {}, Vec3 initial_g = {0, 0, 1},
            HistoryLimits limits = {});
    ~Session();
    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;

    // Running: for `cycles` (to the first block boundary at or past them), or until `frames`
    // more uploads completed and the bracket (or transfer) of the last one's last byte closed,
    // so that last_frame_rows() is that frame's (or until `budget` cycles passed). A board that
    // stopped by itself (parked, fault, stuck) stays stopped: further runs return the same reason
    // at once.
    StopReason advance(Cycle cycles);
    StopReason advance_frames(std::uint64_t frames, Cycle budget);
    const std::optional<StopReason> &stopped() const;

    // Inputs, at the current cycle, logged. A tilt that is not finite is refused
    // (std::invalid_argument, nothing applied).
    void tilt(Vec3 g);
    void press_button(bool pressed);
    void type(std::string_view bytes);
    // The board back to reset; the log, records, rows and console start again.
    void reset();

    // The live board now.
    FrameState state() const;
    std::string console_since(std::uint64_t position) const;  // from console byte `position`
    std::vector<BusRow> rows_since(std::uint64_t index, std::size_t limit = SIZE_MAX) const;
    // The rows of the last completed frame (the pass that made the panel shown): empty before
    // the first.
    std::vector<BusRow> last_frame_rows() const;
    std::optional<ByteSource> pixel_source(unsigned x, unsigned y) const;
    const BusRows &rows() const;

    // History.
    const std::vector<Input> &inputs() const { return inputs_; }
    bool history_complete() const { return complete_; }
    Cycle earliest_record() const;  // the oldest frame record kept (0 before any)
    // The last completed frame at or before `at` (its counters, panel, rows; the console up to
    // it); before the first frame, the board as it was at `at`. At or past the live cycle: the
    // live board's last frame.
    PastView seek(Cycle at) const;
    PastView seek_seconds(double seconds) const;
    // The live board becomes the one at `at` (the first block boundary at or after it), as a
    // run from reset through the inputs logged up to it gives it; later inputs are dropped.
    void continue_from(Cycle at);
    // A scenario file (devices/scenario.h) of the logged tilts and button changes; console input
    // cannot be expressed there and is listed in its comment lines.
    std::string scenario_text() const;
    // A board of its own run from reset through the logged inputs: `at_from` is called with it
    // at cycle `from` (the first block boundary at or past it: hook writers there; its buses'
    // on_transaction hooks are free to take), then it runs on to `to` through the inputs, and
    // `at_to` is called. With `to` the live cycle it ends as the live board stands. Returns how
    // the run ended (as advance() does). std::logic_error when the history is not complete.
    StopReason replay(Cycle from, Cycle to, const std::function<void(Board &)> &at_from,
                      const std::function<void(Board &)> &at_to = {}) const;

    // The live board, for views that hook it (VCD, trace). reset() and continue_from() make a
    // new one: on_board is called with each new board (and at once with the current one). The
    // buses' on_transaction hooks of the live board are the session's (its rows): a trace of
    // the live board follows rows() (BusRow::trace_line) instead.
    Board &board();
    const Board &board() const;
    void on_board(std::function<void(Board &)> hook);
    std::uint64_t generation() const { return generation_; }  // counts new boards

  private:
    struct Run;
    std::shared_ptr<Run> start_run(std::size_t frame_records) const;
    void go_live(std::shared_ptr<Run> run);
    void log_input(Input input);

    std::string elf_path_;
    BoardOptions options_;
    Vec3 initial_g_;
    HistoryLimits limits_;
    std::shared_ptr<Run> run_;  // shared with the past views made of it
    std::vector<Input> inputs_;
    bool complete_ = true;
    std::uint64_t generation_ = 0;
    std::function<void(Board &)> on_board_;
};

}  // namespace corvale::sim::web
