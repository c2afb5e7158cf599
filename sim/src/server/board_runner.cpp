/*
 * Runs the simulated board in short slices of virtual time, taking jobs from other threads in
 * between and publishing frames and console text as they fall due. The mutex guards the job queue
 * and the stop flag; the remaining state has no lock and relies on being used from the board
 * thread. While a past moment is held, the live board does not advance and frames show that
 * moment. Pacing compares wall time and virtual time, both counted from one common anchor.
 */
#include "server/board_runner.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "server/frame_event.h"

namespace corvale::sim::server {

namespace {

constexpr double kSliceSeconds = 0.01;      // virtual time between looks at the jobs and pacing
constexpr double kFastSliceSeconds = 0.05;  // as fast as possible: still well under a ms
constexpr auto kFrameInterval = std::chrono::microseconds(1'000'000 / 60);  // at most 60 fps
constexpr auto kStatusInterval = std::chrono::milliseconds(250);  // a frame even without upload
constexpr auto kSpeedWindow = std::chrono::milliseconds(500);
constexpr double kStepBudgetSeconds = 2.0;      // a step that sees no upload stops there
constexpr std::uint64_t kConsoleShown = 20000;  // console bytes a page keeps

// Fast gives 0, so a caller must rule out Fast before dividing by the factor, as idle_time() does.
double pace_factor(Pace pace) {
    switch (pace) {
        case Pace::Realtime:
            return 1.0;
        case Pace::Tenth:
            return 0.1;
        case Pace::Fast:
            break;
    }
    return 0.0;  // no pacing
}

}  // namespace

const char *pace_name(Pace pace) {
    switch (pace) {
        case Pace::Realtime:
            return "realtime";
        case Pace::Tenth:
            return "tenth";
        case Pace::Fast:
            break;
    }
    return "fast";
}

// The match is exact, and `pace` keeps its value when the name is unknown.
bool parse_pace(const std::string &name, Pace &pace) {
    for (Pace p : {Pace::Realtime, Pace::Tenth, Pace::Fast}) {
        if (name != pace_name(p)) continue;
        pace = p;
        return true;
    }
    return false;
}

BoardRunner::BoardRunner(Session &session, Broadcast &broadcast, Pace pace)
    : session_(session), broadcast_(broadcast), pace_(pace) {
    restart_pacing();
}

// The job only runs once the loop reaches run_jobs(). Since call() blocks on the result, using
// call() from the board thread itself would wait forever.
void BoardRunner::post(std::function<void()> job) {
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
    wake_.notify_all();
}

void BoardRunner::stop() {
    std::lock_guard lock(mutex_);
    stop_ = true;
    wake_.notify_all();
}

// The queue is swapped out under the lock and run without it, so a long job does not block post().
// Jobs posted meanwhile wait for the next turn.
void BoardRunner::run_jobs() {
    std::deque<std::function<void()>> jobs;
    {
        std::lock_guard lock(mutex_);
        jobs.swap(jobs_);
    }
    for (auto &job : jobs) job();
}

void BoardRunner::run() {
    publish();
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            if (stop_) break;
            // Paused, or ahead of the wall clock: wait for a job or the time to go on.
            const auto idle = idle_time();
            if (idle > WallClock::duration::zero())
                wake_.wait_for(lock, idle, [&] { return stop_ || !jobs_.empty(); });
            // The wait releases the lock, so stop() may have come in since the check above.
            if (stop_) break;
        }
        try {
            // Jobs go before the slice, so one that pauses or seeks takes effect before the board
            // moves again. What a call() job throws goes into its future and reaches the caller,
            // not the handler below.
            run_jobs();
            if (running_ && !past_) advance();
            // seek() has sent the past moment's console whole; live bytes are held back until
            // live() sends the console anew.
            if (!past_) publish_console();
            publish_due();
        } catch (const std::exception &e) {
            // The pages hear of it and the board waits; the thread must not end under them.
            running_ = false;
            note(std::string("the board thread failed: ") + e.what());
        }
    }
    // Whoever waits on a job gets it done: the HTTP threads must not hang on a stopped board.
    run_jobs();
}

// The wall time until the clock catches up with the board. At a tenth, with the board 0.02 s past
// the anchor after 0.15 s of wall time: 0.02 / 0.1 - 0.15 = 0.05 s.
BoardRunner::WallClock::duration BoardRunner::idle_time() const {
    if (!running_ || past_) return kStatusInterval;
    if (pace_ == Pace::Fast) return WallClock::duration::zero();
    const double ahead = (session_.board().seconds() - pace_virtual_) / pace_factor(pace_) -
                         std::chrono::duration<double>(WallClock::now() - pace_wall_).count();
    const auto wait = std::chrono::duration_cast<WallClock::duration>(
        std::chrono::duration<double>(std::max(0.0, ahead)));
    // The cap lets the loop come round for a status frame even when the board is far ahead.
    return std::min<WallClock::duration>(wait, kStatusInterval);
}

void BoardRunner::advance() {
    Board &board = session_.board();
    const double wall = std::chrono::duration<double>(WallClock::now() - pace_wall_).count();
    // The slice is also the longest the board runs before jobs are looked at again. In real time,
    // a board 0.5 s behind still runs only 0.01 s per turn, 160000 cycles at 16 MHz, and catches
    // up over many turns.
    double slice = pace_ == Pace::Fast ? kFastSliceSeconds : kSliceSeconds;
    if (pace_ != Pace::Fast) {
        const double due = pace_virtual_ + wall * pace_factor(pace_) - board.seconds();
        // A job can cut the wait short while the board is still ahead; then nothing runs this
        // turn.
        if (due <= 0) return;
        slice = std::min(slice, due);
    }
    // Rounded up and at least one cycle, so a tiny amount due still moves the board.
    const auto cycles =
        static_cast<Cycle>(std::max(1.0, std::ceil(slice * static_cast<double>(board.hclk_hz()))));
    stopped_by(session_.advance(cycles));
}

// Reached and Budget are the ordinary ends of a run and pass silently. Any other reason pauses the
// board, and the frame published here shows the pages that it no longer runs.
void BoardRunner::stopped_by(const StopReason &stop) {
    if (stop.kind == StopReason::Kind::Reached || stop.kind == StopReason::Kind::Budget) return;
    running_ = false;
    note("the board stopped: " + stop.message);
    publish();
}

// Running from a past view resumes the live board, not the moment shown; continue_here() does
// that. The pacing anchor moves to now, so time spent paused is not made up.
void BoardRunner::set_running(bool running) {
    if (running && past_) live();
    running_ = running;
    restart_pacing();
    publish();
}

void BoardRunner::step_frame() {
    if (past_) live();
    running_ = false;
    // At 16 MHz this is 32 million cycles. Running out of them raises no note, since stopped_by()
    // ignores Budget.
    const auto budget =
        static_cast<Cycle>(kStepBudgetSeconds * static_cast<double>(session_.board().hclk_hz()));
    stopped_by(session_.advance_frames(1, budget));  // to the close of the upload's last bracket
    publish_console();
    publish();
}

void BoardRunner::set_pace(Pace pace) {
    pace_ = pace;
    restart_pacing();
    publish();
}

// Leaves running_ as it was: a paused board is still paused after the reset. The zero count goes
// with the emptied console the pages get.
void BoardRunner::reset() {
    past_.reset();
    session_.reset();
    console_sent_ = 0;
    console_reset("");
    restart_pacing();
    publish();
}

void BoardRunner::seek(Cycle cycle) {
    // Pausing first means that a seek which throws leaves the board paused and the view unchanged.
    running_ = false;
    past_ = session_.seek(cycle);
    console_reset(past_->console);
    publish();
}

void BoardRunner::live() {
    past_.reset();
    // Counting all of it as sent makes publish_console() go on with newer bytes only, after the
    // tail sent here. With 50000 bytes the tail starts at 30000; with 500, the min makes it start
    // at 0 instead of wrapping below zero.
    console_sent_ = session_.state().console_total;
    console_reset(session_.console_since(console_sent_ -
                                         std::min<std::uint64_t>(console_sent_, kConsoleShown)));
    restart_pacing();
    publish();
}

void BoardRunner::continue_here() {
    if (!past_) return;
    // The cycle is read from past_ before live() clears it.
    session_.continue_from(past_->state.cycles);
    live();  // paused there: Run goes on from it
}

// Console bytes need not be valid UTF-8, on which dump() throws by default; the replace handler
// puts U+FFFD in their place.
void BoardRunner::console_reset(const std::string &text) {
    broadcast_.publish_event(Broadcast::message(
        "console-reset", nlohmann::json{{"text", text}}.dump(
                             -1, ' ', false, nlohmann::json::error_handler_t::replace)));
}

// Both anchors take the same instant. The speed reads 0 until a full window has passed since.
void BoardRunner::restart_pacing() {
    pace_wall_ = WallClock::now();
    pace_virtual_ = session_.board().seconds();
    speed_wall_ = pace_wall_;
    speed_virtual_ = pace_virtual_;
    speed_ = 0;
}

// Recomputed only when a frame is published and the window is over, otherwise the last value
// stands. 0.05 virtual seconds in 0.5 real ones give 0.1.
double BoardRunner::measured_speed() {
    const auto now = WallClock::now();
    if (!running_) return 0;
    if (now - speed_wall_ >= kSpeedWindow) {
        const double virtual_now = session_.board().seconds();
        speed_ = (virtual_now - speed_virtual_) /
                 std::chrono::duration<double>(now - speed_wall_).count();
        speed_wall_ = now;
        speed_virtual_ = virtual_now;
    }
    return speed_;
}

// A new upload may go out about 16.7 ms after the last frame; without one, the next frame waits
// 250 ms.
void BoardRunner::publish_due() {
    const auto now = WallClock::now();
    const bool uploaded = session_.board().panel_uploads() != published_uploads_;
    if (now - last_publish_ < (uploaded ? kFrameInterval : kStatusInterval)) return;
    publish();
}

void BoardRunner::publish() {
    RunnerStatus status;
    status.speed = measured_speed();
    status.pace = pace_name(pace_);
    status.running = running_;
    status.driver = broadcast_.driver();
    status.pages = broadcast_.pages();
    // Needed even while a past moment is shown: the end of the history and the upload count used
    // by publish_due() come from the live board.
    const web::FrameState live = session_.state();
    status.history_last = live.cycles;
    status.past = past_.has_value();
    const web::FrameState &state = past_ ? past_->state : live;
    const std::string event =
        past_ ? frame_event(session_.board(), state, past_->rows, status)
              : frame_event(session_.board(), state, session_.last_frame_rows(), status);
    broadcast_.publish_frame(Broadcast::message("frame", event));
    last_publish_ = WallClock::now();
    published_uploads_ = live.frames;
}

void BoardRunner::publish_console() {
    // Each slice looks: the board's own count is cheap, the session's state() draws the panel.
    const std::uint64_t total = session_.board().console_total();
    if (total == console_sent_) return;
    const nlohmann::json j{{"text", session_.console_since(console_sent_)}};
    broadcast_.publish_event(Broadcast::message(
        "console", j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)));
    console_sent_ = total;
}

void BoardRunner::note(const std::string &text) {
    broadcast_.publish_event(Broadcast::message("note", nlohmann::json{{"text", text}}.dump()));
}

}  // namespace corvale::sim::server
