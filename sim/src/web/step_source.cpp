/*
 * Holds the steps in strictly rising time, which the binary search in at() relies on; the
 * constructor's entry at time 0 means there is always a first and a last step.
 */
#include "web/step_source.h"

#include <algorithm>
#include <stdexcept>

namespace corvale::sim::web {

Vec3 StepSource::at(double seconds) const {
    if (seconds >= steps_.back().seconds) return steps_.back().g;  // the usual case: now
    // Finds the first step later than `seconds`; the one before it is in force. With steps at 0, 2
    // and 5, a query at 2 finds 5 and returns the step at 2.
    const auto after =
        std::upper_bound(steps_.begin(), steps_.end(), seconds,
                         [](double s, const Step &step) { return s < step.seconds; });
    return after == steps_.begin() ? steps_.front().g : std::prev(after)->g;
}

void StepSource::step(double seconds, Vec3 g) {
    if (seconds < steps_.back().seconds) throw std::logic_error("StepSource: a step back in time");
    if (seconds == steps_.back().seconds) {
        steps_.back().g = g;
    } else {
        steps_.push_back({seconds, g});
    }
}

}  // namespace corvale::sim::web
