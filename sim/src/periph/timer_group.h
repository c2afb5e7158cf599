// The board's timers (their rows' models), together: found by base, and whether any of them
// captures pin edges (kept as they change their plans), which the board's pin listener asks at
// every edge of every pin once the first capture channel is set up.
#pragma once

#include <functional>
#include <vector>

#include "periph/timer.h"

namespace corvale::sim {

class TimerGroup {
  public:
    void add(Timer &timer);
    Timer *at(std::uint32_t base) const;
    const std::vector<Timer *> &timers() const { return timers_; }
    bool captures() const { return captures_; }  // some timer captures pin edges
    void bus_clock_changed(Cycle at);            // each timer's Timer::bus_clock_changed()
    // Called once, when a timer first captures: pin edges matter from then on.
    std::function<void()> on_first_capture;

  private:
    void refresh();
    std::vector<Timer *> timers_;
    bool captures_ = false, captured_ = false;
};

}  // namespace corvale::sim
