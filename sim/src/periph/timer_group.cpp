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

void TimerGroup::sync(Cycle now) {
    for (const auto &t : timers_)
        if (t->next_event() <= now) t->sync(now);
}

void TimerGroup::refresh() {
    next_event_ = next_interrupt_ = kNever;
    captures_ = false;
    for (const auto &t : timers_) {
        captures_ = captures_ || t->captures();
        next_event_ = std::min(next_event_, t->next_event());
        next_interrupt_ = std::min(next_interrupt_, t->next_interrupt());
    }
}

}  // namespace corvale::sim
