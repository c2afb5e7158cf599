// Where the sensor model's acceleration comes from: a function of virtual time in seconds.
#pragma once

#include "devices/scenario.h"
#include "devices/vec3.h"

namespace corvale::sim {

class SampleSource {
  public:
    virtual ~SampleSource() = default;
    virtual Vec3 at(double seconds) const = 0;
};

// The same vector at every moment (a board lying still: 0, 0, 1 g).
class ConstantSource final : public SampleSource {
  public:
    explicit ConstantSource(Vec3 g) : g_(g) {}
    Vec3 at(double) const override { return g_; }

  private:
    Vec3 g_;
};

// A scenario file's points over virtual time.
class ScenarioSource final : public SampleSource {
  public:
    explicit ScenarioSource(Scenario scenario) : scenario_(std::move(scenario)) {}
    Vec3 at(double seconds) const override { return scenario_.at(seconds); }

  private:
    Scenario scenario_;
};

// A board rocking gently: gravity (1 g) tilted `tilt_deg` away from +Z, its direction circling
// the Z axis once every `period_s`, starting toward +X at time 0. Smooth and slow, so a display
// of the readings visibly moves without jumping.
class GentleTiltSource final : public SampleSource {
  public:
    explicit GentleTiltSource(double period_s = 6.0, double tilt_deg = 20.0);
    Vec3 at(double seconds) const override;

  private:
    double period_s_;
    double tilt_rad_;
};

}  // namespace corvale::sim
