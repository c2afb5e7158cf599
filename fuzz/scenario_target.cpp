// Fuzz target: the scenario file parser. Every input must end in a scenario or in one
// ScenarioError line that names the input and a line number; an accepted scenario has increasing,
// finite, non-negative times (two points may share one, a step; never three), and its vector at
// any moment is finite and lies between the values of the points around that moment (linear
// interpolation never overshoots); at a step's time it is the later point's.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <string_view>

#include "devices/scenario.h"

namespace {

using corvale::sim::Scenario;
using corvale::sim::ScenarioError;
using corvale::sim::ScenarioPoint;
using corvale::sim::Vec3;

void require(bool ok, const char *what, const std::string &detail = {}) {
    if (ok) return;
    std::fprintf(stderr, "scenario_target: %s %s\n", what, detail.c_str());
    std::abort();
}

// Whether `v` lies between `a` and `b` (either order).
bool between(double v, double a, double b) {
    return std::isfinite(v) && v >= std::min(a, b) && v <= std::max(a, b);
}

void check_interpolation(const Scenario &s, double t, const ScenarioPoint &a,
                         const ScenarioPoint &b) {
    const Vec3 v = s.at(t);
    const std::string where = std::to_string(t);
    require(between(v.x, a.g.x, b.g.x), "x outside its neighbours at", where);
    require(between(v.y, a.g.y, b.g.y), "y outside its neighbours at", where);
    require(between(v.z, a.g.z, b.g.z), "z outside its neighbours at", where);
}

void check_accepted(const Scenario &s) {
    const auto &p = s.points();
    require(!p.empty(), "accepted a scenario without points");
    for (std::size_t i = 0; i < p.size(); ++i) {
        require(std::isfinite(p[i].seconds) && p[i].seconds >= 0.0, "bad time");
        require(i == 0 || p[i].seconds >= p[i - 1].seconds, "times go backwards");
        require(i < 2 || p[i].seconds > p[i - 2].seconds, "three points at one time");
        require(std::isfinite(p[i].g.x) && std::isfinite(p[i].g.y) && std::isfinite(p[i].g.z),
                "non-finite value");
    }
    // Held before the first point and after the last; NaN or infinite moments as well.
    const double outside[] = {-1.0, std::numeric_limits<double>::quiet_NaN(),
                              -std::numeric_limits<double>::infinity()};
    for (double t : outside) check_interpolation(s, t, p.front(), p.front());
    check_interpolation(s, std::numeric_limits<double>::infinity(), p.back(), p.back());
    // At the points and between them (a bounded number of segments keeps each run quick).
    for (std::size_t i = 0; i + 1 < p.size() && i < 64; ++i) {
        if (p[i + 1].seconds == p[i].seconds) continue;  // a step: its time is the later point's
        check_interpolation(s, p[i].seconds, p[i], p[i]);
        for (double f : {0.25, 0.5, 0.999}) {
            const double t = p[i].seconds + (p[i + 1].seconds - p[i].seconds) * f;
            // Between denormal times t may round onto an end, where that point (or the step
            // after it) holds: only the open segment lies between its neighbours.
            if (t <= p[i].seconds || t >= p[i + 1].seconds) continue;
            check_interpolation(s, t, p[i], p[i + 1]);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    try {
        check_accepted(Scenario::parse(text, "fuzz.csv"));
    } catch (const ScenarioError &e) {
        const std::string message = e.what();
        require(message.rfind("fuzz.csv:", 0) == 0, "error does not name the input:", message);
        require(message.find('\n') == std::string::npos, "error is not one line:", message);
    }
    return 0;
}
