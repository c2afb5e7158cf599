// Virtual time: cycles since reset at a processor clock (HCLK) that may change. Seconds are the
// sum of each constant-rate segment's cycles over its rate, so they stay exact across changes.
#pragma once

#include <cstdint>
#include <vector>

#include "corvale/sim/model.h"

namespace corvale::sim {

class VirtualClock {
  public:
    explicit VirtualClock(std::uint64_t hz = 16'000'000) { reset(hz); }
    void reset(std::uint64_t hz);
    // From `cycle` on the clock runs at `hz` (cycle is not before the last change).
    void change(Cycle cycle, std::uint64_t hz);
    std::uint64_t hz() const { return segments_.back().hz; }
    double seconds_at(Cycle cycle) const;

  private:
    struct Segment {
        Cycle start;
        std::uint64_t hz;
        double seconds_before;  // virtual seconds at `start`
    };
    std::vector<Segment> segments_;
};

}  // namespace corvale::sim
