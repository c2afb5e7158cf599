#include "board/virtual_clock.h"

#include <algorithm>

namespace corvale::sim {

void VirtualClock::reset(std::uint64_t hz) {
    segments_.assign(1, Segment{0, hz, 0.0});
}

void VirtualClock::change(Cycle cycle, std::uint64_t hz) {
    Segment &last = segments_.back();
    if (hz == last.hz) return;
    if (cycle <= last.start) {  // several changes at one cycle: the last one holds
        last.hz = hz;
        return;
    }
    const double before = last.seconds_before + static_cast<double>(cycle - last.start) / last.hz;
    segments_.push_back(Segment{cycle, hz, before});
}

double VirtualClock::seconds_at(Cycle cycle) const {
    // The segment that holds `cycle`: usually the last one.
    auto it = std::upper_bound(segments_.begin(), segments_.end(), cycle,
                               [](Cycle c, const Segment &s) { return c < s.start; });
    const Segment &s = it == segments_.begin() ? segments_.front() : *std::prev(it);
    const Cycle into = cycle > s.start ? cycle - s.start : 0;
    return s.seconds_before + static_cast<double>(into) / static_cast<double>(s.hz);
}

}  // namespace corvale::sim
