/*
 * Computes a 1 g vector from virtual time; a zero, negative or NaN period becomes 6 s, which keeps
 * the division defined.
 */
#include "devices/sample_source.h"

#include <cmath>
#include <numbers>

namespace corvale::sim {

GentleTiltSource::GentleTiltSource(double period_s, double tilt_deg)
    : period_s_(period_s > 0.0 ? period_s : 6.0), tilt_rad_(tilt_deg * std::numbers::pi / 180.0) {}

Vec3 GentleTiltSource::at(double seconds) const {
    // 7.5 s at a 6 s period leaves 0.25, a quarter turn.
    const double phase = 2.0 * std::numbers::pi * std::fmod(seconds / period_s_, 1.0);
    const double s = std::sin(tilt_rad_);
    return {s * std::cos(phase), s * std::sin(phase), std::cos(tilt_rad_)};
}

}  // namespace corvale::sim
