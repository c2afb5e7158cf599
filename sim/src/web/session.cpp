/*
 * Steps a simulated board forward, logs what is done to it and answers for its past. All that
 * belongs to one board sits in a Run, which hooks on the bus rows and serial output fill while the
 * board executes; the Session holds the live Run and swaps it in go_live(). Live inputs and rerun
 * ones both pass through Run::apply(), so a rerun repeats the same actions. seek() tries the kept
 * frame records first and otherwise drives a scratch Run from reset, while continue_from() makes
 * such a Run the live one.
 */
#include "web/session.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "devices/mpu9250.h"
#include "web/step_source.h"

namespace corvale::sim::web {
namespace {

constexpr unsigned kConsolePort = 2;
constexpr std::size_t kPastConsoleBytes = Board::kConsoleTail;

// Assigning through the base reference fills just the counters part of the state; the panel is set
// separately.
FrameState with_panel(const FrameCounters &counters, const PanelImage &panel) {
    FrameState state;
    static_cast<FrameCounters &>(state) = counters;
    state.panel = panel;
    return state;
}

// Budget and Reached end a call, not the board, so the next call may go on. Callers store other
// reasons in `stopped`, which then blocks further running.
bool board_went_on(const StopReason &stop) {
    return stop.kind == StopReason::Kind::Budget || stop.kind == StopReason::Kind::Reached;
}

// The console's last bytes, counted from the first ever sent.
class ConsoleLog {
  public:
    explicit ConsoleLog(std::size_t limit) : limit_(std::max<std::size_t>(limit, 1)) {}
    void add(char c) {
        bytes_ += c;
        ++total_;
        // Cuts to half the limit rather than by one byte, as erasing at the front moves all the
        // rest. With a limit of 1000, byte 1001 drops 501 and leaves 500, so the next cut comes
        // 501 bytes later.
        if (bytes_.size() > limit_) bytes_.erase(0, bytes_.size() - limit_ / 2);
    }
    std::uint64_t total() const { return total_; }
    // Bytes [from, to) of those still kept.
    std::string slice(std::uint64_t from, std::uint64_t to) const {
        // Positions count from reset, so the oldest byte kept has number total_ - size. With 1500
        // sent and 500 kept that is 1000, and slice(900, 1200) returns the 200 bytes from 1000 on;
        // a range wholly outside gives an empty string.
        const std::uint64_t first = total_ - bytes_.size();
        from = std::clamp(from, first, total_);
        to = std::clamp(to, from, total_);
        return bytes_.substr(static_cast<std::size_t>(from - first),
                             static_cast<std::size_t>(to - from));
    }

  private:
    std::size_t limit_;
    std::string bytes_;
    std::uint64_t total_ = 0;
};

}  // namespace

// What the view showed at one completed upload: the counters, the panel controller as it stood
// (its image is made when asked), and which rows were the pass (kept by the run's BusRows).
struct FrameRecord {
    FrameCounters state;
    Ssd1306 panel;
    // Half-open: end_row is the index the next row will get, and the following record starts
    // there.
    std::uint64_t first_row = 0, end_row = 0;
};

// One board from reset with what the session keeps of it.
struct Session::Run : std::enable_shared_from_this<Session::Run> {
    Run(const HistoryLimits &limits, std::size_t frame_records)
        : rows(limits.rows), console(limits.console_bytes), frame_limit(frame_records) {}

    // Declared first and so destroyed last, after the rows attached to it.
    std::unique_ptr<Board> board;
    StepSource *sensor = nullptr;  // owned by the board's sensor
    BusRows rows;
    ConsoleLog console;
    std::size_t frame_limit;
    std::deque<FrameRecord> frames;
    // Uploads whose closing row has been seen. It can trail the board's own count, and it advances
    // even when no records are kept.
    std::uint64_t recorded_uploads = 0;
    std::uint64_t frame_first_row = 0;  // the first row of the frame under way
    std::optional<StopReason> stopped;
    StopReason last_stop{StopReason::Kind::Budget, 0, {}, {}, "not run"};  // of run_to()

    // Time and g are worked out for `at`, but the LED, button, typing and totals are read as they
    // stand at the call. `at` should therefore be the present or the end of the row that just
    // closed.
    FrameCounters counters(Cycle at) const {
        FrameCounters s;
        s.cycles = at;
        s.seconds = board->seconds_at(at);
        s.frames = board->panel_uploads();
        s.hclk_hz = board->hclk_hz();
        s.led = board->led_on();
        s.button = board->button_pressed();
        s.typing = board->uart_listening(kConsolePort);
        s.g = board->sensor().sample_at(at);
        s.console_total = console.total();
        s.rows_total = rows.next_index();
        return s;
    }
    // A panel row closed after an upload completed: the frame is over.
    void row_added(const BusRow &row) {
        if (board->panel_uploads() <= recorded_uploads) return;
        // Takes over the whole count, so several uploads finished within one row leave a single
        // record.
        recorded_uploads = board->panel_uploads();
        if (frame_limit == 0) return;
        frames.push_back({counters(row.end), board->panel(), frame_first_row, rows.next_index()});
        frame_first_row = rows.next_index();
        while (frames.size() > frame_limit) frames.pop_front();
    }
    // Leaves the board at or past `target`, unless it stopped by itself; a target already reached
    // runs nothing.
    void run_to(Cycle target) {
        while (!stopped && board->cycles() < target) {
            last_stop = board->run_for(target - board->cycles());
            if (!board_went_on(last_stop)) stopped = last_stop;
        }
    }
    void apply(const Input &input) {
        switch (input.kind) {
            case Input::Kind::Tilt:
                // Uses the logged time rather than reading the clock again, so a rerun steps the
                // acceleration at the same instant.
                sensor->step(input.seconds, input.g);
                break;
            case Input::Kind::Button:
                board->press_button(input.pressed);
                break;
            case Input::Kind::Type:
                board->uart_input(kConsolePort, input.bytes);
                break;
        }
    }
    // Through the logged inputs from `first` up to `until`, then on to it; the index of the
    // first input left.
    std::size_t drive(const std::vector<Input> &inputs, std::size_t first, Cycle until) {
        std::size_t i = first;
        // Inputs at exactly `until` are included. With inputs at 100, 100 and 250 and `until` 200,
        // both at 100 are applied in log order, the board runs on to 200, and 2 is returned.
        for (; i < inputs.size() && inputs[i].cycle <= until; ++i) {
            run_to(inputs[i].cycle);
            // A stopped board may not have reached the input's cycle, so leave before the check
            // below takes that for a mismatch.
            if (stopped) return i;
            // The input was logged at the cycle where the live board stood, and a deterministic
            // rerun must halt there too. Any other cycle means this is not the same history, and
            // applying the input would hide it.
            if (board->cycles() != inputs[i].cycle)
                throw std::logic_error(
                    fmt::format("the board run again came to cycle {}, not to the input's {}",
                                board->cycles(), inputs[i].cycle));
            apply(inputs[i]);
        }
        run_to(until);
        return i;
    }
    // shared_from_this() requires the Run to be owned by a shared_ptr, as start_run() makes it.
    // The view thereby keeps alive the board whose clock its copied controller reads.
    PastView view_of(const FrameRecord &record, bool rebuilt) const {
        PastView view{with_panel(record.state, record.panel.panel_image(record.state.cycles)),
                      rows.range(record.first_row, record.end_row),
                      {},
                      rebuilt,
                      record.panel,
                      shared_from_this()};
        const std::uint64_t end = record.state.console_total;
        view.console = console.slice(end > kPastConsoleBytes ? end - kPastConsoleBytes : 0, end);
        return view;
    }
    // Records are appended in time order, which the binary search needs. With records at 100, 200
    // and 300, `at` 250 finds the one at 200 and `at` 50 finds none. The pointer is good only
    // until that record is dropped.
    const FrameRecord *record_at(Cycle at) const {
        const auto after =
            std::upper_bound(frames.begin(), frames.end(), at,
                             [](Cycle c, const FrameRecord &r) { return c < r.state.cycles; });
        return after == frames.begin() ? nullptr : &*std::prev(after);
    }
};

std::optional<ByteSource> PastView::pixel_source(unsigned x, unsigned y) const {
    const auto bit = controller.ram_bit_at(x, y, state.cycles);
    if (!bit) return std::nullopt;
    // Display RAM is addressed in pages of eight rows, so RAM row 29 lies in page 3.
    return BusRows::source_in(rows, controller, bit->column, bit->row / 8);
}

Session::Session(std::string elf_path, BoardOptions options, Vec3 initial_g, HistoryLimits limits)
    : elf_path_(std::move(elf_path)),
      options_(std::move(options)),
      initial_g_(initial_g),
      limits_(limits) {
    options_.access_log_capacity = 0;
    // No hook is set yet, so this only installs the board and makes the generation 1.
    go_live(start_run(limits_.frames));
}

Session::~Session() = default;

std::shared_ptr<Session::Run> Session::start_run(std::size_t frame_records) const {
    auto run = std::make_shared<Run>(limits_, frame_records);
    run->board = std::make_unique<Board>(options_);
    run->board->load_elf(elf_path_);
    // A view may type at any time: a firmware waiting for the console is waiting, not stuck.
    run->board->set_uart_input_open(kConsolePort, true);
    auto source = std::make_unique<StepSource>(initial_g_);
    // Taken before the move below, which leaves `source` empty; apply() needs this pointer to step
    // the acceleration.
    run->sensor = source.get();
    run->board->sensor().set_source(std::move(source));
    // The hooks capture a plain pointer because they are held inside the Run and its board; a
    // shared_ptr there would be a cycle that keeps the Run alive forever. They are set before the
    // board first runs, so rows and console bytes are counted from reset.
    Run *r = run.get();
    run->rows.attach(*run->board);
    run->rows.on_row = [r](const BusRow &row) { r->row_added(row); };
    run->board->on_serial([r](const SerialByte &b) { r->console.add(static_cast<char>(b.value)); });
    return run;
}

void Session::go_live(std::shared_ptr<Run> run) {
    // The new board is in place before the hook is called, so a hook that asks for board() gets
    // this one. The old Run lives on while a past view shares it.
    run_ = std::move(run);
    ++generation_;
    if (on_board_) on_board_(*run_->board);
}

StopReason Session::advance(Cycle cycles) {
    if (run_->stopped) return *run_->stopped;
    const StopReason stop = run_->board->run_for(cycles);
    if (!board_went_on(stop)) run_->stopped = stop;
    return stop;
}

StopReason Session::advance_frames(std::uint64_t frames, Cycle budget) {
    if (run_->stopped) return *run_->stopped;
    // An upload completes at its last data byte; its frame, with its rows, once the bracket
    // carrying that byte has closed.
    Run &run = *run_;
    // Counted from the board's uploads, not the recorded ones. If upload 7 is complete but its
    // bracket still open, asking for 2 frames waits for 9, and the close of 7 does not pass for a
    // new frame.
    const std::uint64_t target = run.board->panel_uploads() + frames;
    const StopReason stop =
        run.board->run_until([&run, target] { return run.recorded_uploads >= target; }, budget);
    if (!board_went_on(stop)) run_->stopped = stop;
    return stop;
}

const std::optional<StopReason> &Session::stopped() const {
    return run_->stopped;
}

void Session::log_input(Input input) {
    // Once closed, the log stays closed until reset(), because a log with a gap could not
    // reproduce the board.
    if (!complete_) return;
    if (inputs_.size() >= limits_.inputs) {
        complete_ = false;  // a rebuild would miss this input: the history ends here
        return;
    }
    inputs_.push_back(std::move(input));
}

void Session::tilt(Vec3 g) {
    if (!std::isfinite(g.x) || !std::isfinite(g.y) || !std::isfinite(g.z))
        throw std::invalid_argument(
            fmt::format("tilt: the acceleration ({}, {}, {}) g is not finite", g.x, g.y, g.z));
    Board &board = *run_->board;
    Input input{Input::Kind::Tilt, board.cycles(), board.seconds(), g, false, {}};
    run_->apply(input);
    // Tilts come many a second from a drag; at one cycle only the last one counts.
    if (complete_ && !inputs_.empty() && inputs_.back().kind == Input::Kind::Tilt &&
        inputs_.back().cycle == input.cycle) {
        // Only a tilt directly before this one is replaced: a button change between two tilts at
        // the same cycle keeps both. Replacing takes no log entry, so it still works when the log
        // is full.
        inputs_.back().g = g;
        return;
    }
    log_input(std::move(input));
}

void Session::press_button(bool pressed) {
    Board &board = *run_->board;
    Input input{Input::Kind::Button, board.cycles(), board.seconds(), {}, pressed, {}};
    run_->apply(input);
    log_input(std::move(input));
}

void Session::type(std::string_view bytes) {
    // Empty text would change nothing on the board yet use up a log entry.
    if (bytes.empty()) return;
    Board &board = *run_->board;
    Input input{Input::Kind::Type,
                board.cycles(),
                board.seconds(),
                {},
                false,
                std::vector<std::uint8_t>(bytes.begin(), bytes.end())};
    run_->apply(input);
    log_input(std::move(input));
}

void Session::reset() {
    inputs_.clear();
    complete_ = true;
    go_live(start_run(limits_.frames));
}

FrameState Session::state() const {
    const Cycle now = run_->board->cycles();
    return with_panel(run_->counters(now), run_->board->panel().panel_image(now));
}

std::string Session::console_since(std::uint64_t position) const {
    // A position older than the bytes kept yields them from the oldest on, and one past the end
    // yields nothing.
    return run_->console.slice(position, run_->console.total());
}

std::vector<BusRow> Session::rows_since(std::uint64_t index, std::size_t limit) const {
    return run_->rows.since(index, limit);
}

std::vector<BusRow> Session::last_frame_rows() const {
    if (run_->frames.empty()) return {};
    const FrameRecord &last = run_->frames.back();
    return run_->rows.range(last.first_row, last.end_row);
}

std::optional<ByteSource> Session::pixel_source(unsigned x, unsigned y) const {
    return run_->rows.pixel_source(x, y);
}

const BusRows &Session::rows() const {
    return run_->rows;
}

Cycle Session::earliest_record() const {
    return run_->frames.empty() ? 0 : run_->frames.front().state.cycles;
}

PastView Session::seek(Cycle at) const {
    const Run &live = *run_;
    if (at >= live.board->cycles()) {
        // Counters and panel are taken as they stand now, while the rows are those of the last
        // completed frame.
        PastView view{state(), last_frame_rows(), {}, false, live.board->panel(), run_};
        const std::uint64_t end = live.console.total();
        view.console =
            live.console.slice(end > kPastConsoleBytes ? end - kPastConsoleBytes : 0, end);
        return view;
    }
    // A record kept, and none dropped that lay nearer: at once.
    const FrameRecord *record = live.record_at(at);
    if (record || !complete_) {
        // With the log closed there is no rebuilding, so the oldest record stands in for anything
        // earlier. With no record either, the live board is shown; that call takes the branch
        // above and goes no deeper.
        if (!record && live.frames.empty()) return seek(live.board->cycles());
        return live.view_of(record ? *record : live.frames.front(), false);
    }
    // Older than the records (or before the first frame): the board again from reset.
    const auto scratch = start_run(1);
    scratch->drive(inputs_, 0, at);
    if (const FrameRecord *r = scratch->record_at(at)) return scratch->view_of(*r, true);
    // No frame to show, so the view is the scratch board itself, with its kept rows and console
    // since reset. Its cycle may lie a little past `at`, as runs end at block boundaries.
    const Cycle now = scratch->board->cycles();
    PastView view{with_panel(scratch->counters(now), scratch->board->panel().panel_image(now)),
                  scratch->rows.since(0),
                  {},
                  true,
                  scratch->board->panel(),
                  scratch};
    view.console = scratch->console.slice(0, scratch->console.total());
    return view;
}

PastView Session::seek_seconds(double seconds) const {
    // The first cycle whose time reaches `seconds`, on the live board's clock history.
    const Board &board = *run_->board;
    // The bisection relies on time never falling as cycles grow, and it holds when the clock rate
    // changed along the way, where a plain multiplication would not. A time beyond the live board
    // ends at its current cycle, and zero or less at cycle 0.
    Cycle lo = 0, hi = board.cycles();
    while (lo < hi) {
        const Cycle mid = lo + (hi - lo) / 2;
        if (board.seconds_at(mid) < seconds) {
            lo = mid + 1;
        } else {
            hi = mid;
        }
    }
    return seek(lo);
}

void Session::continue_from(Cycle at) {
    if (!complete_)
        throw std::logic_error(
            "the input log is full: the board cannot be run again to a past time");
    // Nothing to rewind: the board, its generation and the log stay as they are.
    if (at >= run_->board->cycles()) return;
    // Keeps inputs at exactly `at`, matching the bound in drive(). With inputs at 100, 200 and 300
    // and `at` 200, the first two remain.
    std::erase_if(inputs_, [at](const Input &input) { return input.cycle > at; });
    auto run = start_run(limits_.frames);
    // Driven before it goes live, so the on_board hook receives a board already standing at the
    // chosen time and sees none of the rerun.
    run->drive(inputs_, 0, at);
    go_live(std::move(run));
}

StopReason Session::replay(Cycle from, Cycle to, const std::function<void(Board &)> &at_from,
                           const std::function<void(Board &)> &at_to) const {
    if (!complete_) throw std::logic_error("the input log is full: the board cannot be run again");
    // Zero turns frame records off, since only the board itself matters here. The live board is
    // not touched.
    const auto scratch = start_run(0);
    const std::size_t next = scratch->drive(inputs_, 0, from);
    if (at_from) at_from(*scratch->board);
    // Resumes at the first input not yet applied, so none is applied twice. A `to` before `from`
    // is raised to it, as a board cannot run backwards.
    scratch->drive(inputs_, next, std::max(from, to));
    if (at_to) at_to(*scratch->board);
    // When no cycle had to be run, this is still the initial "not run" reason.
    return scratch->last_stop;
}

Board &Session::board() {
    return *run_->board;
}

const Board &Session::board() const {
    return *run_->board;
}

void Session::on_board(std::function<void(Board &)> hook) {
    on_board_ = std::move(hook);
    // Called at once so that a hook set late also gets the current board; an empty function just
    // removes the hook.
    if (on_board_) on_board_(*run_->board);
}

}  // namespace corvale::sim::web
