// The board's speed under a debugger: a continue with one breakpoint and with a thousand, none
// of which is hit, so that their cost per instruction shows as a ratio of the two.
#pragma once

#include <string>

namespace corvale::bench {

struct DebugSpeed {
    double one = 0;       // virtual seconds per wall second, 1 breakpoint (median)
    double thousand = 0;  // ... 1000 breakpoints
    double ratio() const { return thousand > 0 ? one / thousand : 0; }  // time 1000 / time 1
};

// `runs` fresh boards each way, each continuing from reset for `virtual_seconds`. Throws
// std::runtime_error when a continue stops before its time is up.
DebugSpeed measure_debug_speed(const std::string &elf, double virtual_seconds, unsigned runs);

}  // namespace corvale::bench
