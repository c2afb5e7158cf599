// The sensor's acceleration as a view's tilts set it: held, then a step to each new vector at
// its virtual time (from that time on). A scenario file with a repeated time (devices/scenario.h)
// describes the same function, so a recording replays to the same samples.
#pragma once

#include <vector>

#include "devices/sample_source.h"

namespace corvale::sim::web {

class StepSource final : public SampleSource {
  public:
    explicit StepSource(Vec3 initial) : steps_{{0.0, initial}} {}
    Vec3 at(double seconds) const override;
    // From `seconds` on (not before the last step's time; at its time, it replaces it).
    void step(double seconds, Vec3 g);

  private:
    struct Step {
        double seconds;
        Vec3 g;
    };
    std::vector<Step> steps_;
};

}  // namespace corvale::sim::web
