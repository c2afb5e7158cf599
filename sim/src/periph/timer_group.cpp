/*
 * Keeps one capture flag for all timers, recomputed at each timer's plan; timers are held by
 * pointer and call back into the group, so both must stay in place.
 */
#include "periph/timer_group.h"

#include <algorithm>

namespace corvale::sim {

void TimerGroup::add(Timer &timer) {
    timer.on_plan = [this] { refresh(); };
    timers_.push_back(&timer);
    refresh();
}

Timer *TimerGroup::at(std::uint32_t base) const {
    for (const auto &t : timers_)
        if (t->base() == base) return t;
    return nullptr;
}

void TimerGroup::bus_clock_changed(Cycle at) {
    for (const auto &t : timers_) t->bus_clock_changed(at);
}

void TimerGroup::refresh() {
    captures_ =
        std::any_of(timers_.begin(), timers_.end(), [](const auto &t) { return t->captures(); });
    if (captures_ && !captured_) {
        // Set before the callback and never cleared, so the callback runs at most once.
        captured_ = true;
        if (on_first_capture) on_first_capture();
    }
}

}  // namespace corvale::sim
