// The board thread of corvale-sim --web: runs the session in real time, at a tenth of it or as
// fast as it goes, pauses, steps one panel upload, and publishes what the pages show. Every
// access to the session happens on this thread: HTTP handlers hand it jobs through call().
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <string>

#include "server/broadcast.h"
#include "server/session.h"

namespace corvale::sim::server {

enum class Pace { Realtime, Tenth, Fast };
const char *pace_name(Pace pace);
bool parse_pace(const std::string &name, Pace &pace);

class BoardRunner {
  public:
    BoardRunner(Session &session, Broadcast &broadcast, Pace pace);

    void run();   // the board thread's loop, until stop()
    void stop();  // from any thread

    // Runs `job` on the board thread between two slices and returns its result.
    template <class Job>
    auto call(Job job) -> decltype(job(*this)) {
        using Result = decltype(job(*this));
        auto task =
            std::make_shared<std::packaged_task<Result()>>([this, job] { return job(*this); });
        post([task] { (*task)(); });
        return task->get_future().get();
    }

    // On the board thread (inside call()):
    Session &session() { return session_; }
    void set_running(bool running);
    bool running() const { return running_; }
    void step_frame();  // runs to the end of the next panel upload, then pauses
    void set_pace(Pace pace);
    void reset();
    // Back in time: the moment at `cycle` shown (the board paused); live() returns to the live
    // board, continue_here() makes the moment shown the live board (later inputs dropped),
    // paused there.
    void seek(Cycle cycle);
    void live();
    void continue_here();
    bool past() const { return past_.has_value(); }
    web::FrameState shown() const { return past_ ? past_->state : session_.state(); }
    // The data byte behind pixel (x, y) of the frame shown (live or past).
    std::optional<web::ByteSource> pixel_source(unsigned x, unsigned y) const {
        return past_ ? past_->pixel_source(x, y) : session_.pixel_source(x, y);
    }
    void publish();  // a frame for every page now, whatever the rate
    // Real-time pacing counts from now: after a job that held the board thread a while (a
    // download's replay), the board does not race to catch up.
    void restart_pacing();
    void note(const std::string &text);  // a line for the pages' log

  private:
    using WallClock = std::chrono::steady_clock;
    void post(std::function<void()> job);
    void run_jobs();
    WallClock::duration idle_time() const;  // how long the loop may wait for a job now
    void advance();
    void stopped_by(const StopReason &stop);
    void publish_due();
    void publish_console();
    void console_reset(const std::string &text);
    double measured_speed();

    Session &session_;
    Broadcast &broadcast_;
    Pace pace_;
    bool running_ = true;
    std::optional<web::PastView> past_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
    bool stop_ = false;
    WallClock::time_point pace_wall_;  // real-time pacing counts from here...
    double pace_virtual_ = 0;          // ... and this virtual time
    WallClock::time_point last_publish_{};
    std::uint64_t published_uploads_ = static_cast<std::uint64_t>(-1);
    std::uint64_t console_sent_ = 0;  // console bytes the pages have
    // Speed against real time, over the last half second or so.
    WallClock::time_point speed_wall_;
    double speed_virtual_ = 0;
    double speed_ = 0;
};

}  // namespace corvale::sim::server
