/*
 * Folds reads as they arrive by testing each one against the newest entry only, so a write or a
 * differing read between two equal reads keeps them apart.
 */
#include "board/access_log.h"

namespace corvale::sim {

bool AccessLog::extends(const Access &a) const {
    if (a.write || entries_.empty()) return false;
    const Access &last = entries_.back();
    if (last.write || last.pc != a.pc || last.address != a.address || last.size != a.size ||
        last.value != a.value)
        return false;
    // The second read fixes the period; later ones must land on the next step: cycle 100, period
    // 10, repeat 3 takes only cycle 130.
    if (last.repeat == 1) return a.cycle > last.cycle;
    return a.cycle == last.cycle + last.period * last.repeat;
}

void AccessLog::push(const Access &a) {
    if (capacity_ == 0) return;
    // Dropping more than half at once makes the costly erase at the front rare: at capacity 4,
    // three entries go.
    if (entries_.size() >= capacity_)
        entries_.erase(entries_.begin(), entries_.begin() + entries_.size() / 2 + 1);
    entries_.push_back(a);
}

void AccessLog::append(const Access &a) {
    if (extends(a)) {
        Access &last = entries_.back();
        if (last.repeat == 1) last.period = a.cycle - last.cycle;
        last.repeat += 1;
        return;
    }
    Access fresh = a;
    fresh.repeat = 1;
    fresh.period = 0;
    push(fresh);
}

void AccessLog::add_reads(const Access &first, std::uint64_t times, Cycle period) {
    if (times == 0 || capacity_ == 0) return;
    add(first);  // settles the period if this starts or extends an entry
    if (times == 1) return;
    Access &last = entries_.back();
    if (last.repeat == 1) last.period = period;
    // The remaining reads follow at the same spacing as the entry's, or start their own entry.
    if (last.period == period) {
        last.repeat += static_cast<std::uint32_t>(times - 1);
        return;
    }
    // The first read joined an entry with another period, so with times 5 the other four form a
    // new entry.
    Access next = first;
    next.cycle = first.cycle + period;
    add(next);
    if (times > 2) {
        Access &tail = entries_.back();
        tail.period = period;
        tail.repeat += static_cast<std::uint32_t>(times - 2);
    }
}

void AccessLog::set_capacity(std::size_t capacity) {
    capacity_ = capacity;
    if (entries_.size() > capacity_)
        entries_.erase(entries_.begin(), entries_.end() - static_cast<std::ptrdiff_t>(capacity_));
}

}  // namespace corvale::sim
