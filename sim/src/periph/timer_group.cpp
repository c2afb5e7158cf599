#include "periph/timer_group.h"

#include <algorithm>

namespace corvale::sim {

Timer &TimerGroup::add(std::unique_ptr<Timer> timer) {
    timer->on_plan = [this] { refresh(); };
    timers_.push_back(std::move(timer));
    refresh();
    return *timers_.back();
}

Timer *TimerGroup::at(std::uint32_t base) const {
    for (const auto &t : timers_)
        if (t->base() == base) return t.get();
    return nullptr;
}

void TimerGroup::reset() {
    for (const auto &t : timers_) t->reset();
}

void TimerGroup::bus_clock_changed(Cycle at) {
    for (const auto &t : timers_) t->bus_clock_changed(at);
}

void TimerGroup::refresh() {
    captures_ =
        std::any_of(timers_.begin(), timers_.end(), [](const auto &t) { return t->captures(); });
    if (captures_ && !captured_) {
        captured_ = true;
        if (on_first_capture) on_first_capture();
    }
}

}  // namespace corvale::sim
