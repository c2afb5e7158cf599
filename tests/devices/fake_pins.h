// A port-A stand-in for driving the SPI bus without a processor: levels set by the test, every
// change told to the listeners with its cycle.
#pragma once

#include <array>
#include <vector>

#include "corvale/sim/model.h"

namespace corvale::sim::testing {

class FakePins : public PinBus {
  public:
    FakePins() { levels_.fill(PinLevel::High); }
    PinLevel level(unsigned pin) const override { return levels_.at(pin); }
    void subscribe(Listener listener) override { listeners_.push_back(std::move(listener)); }
    void set(unsigned pin, PinLevel level, Cycle cycle) {
        if (levels_.at(pin) == level) return;
        levels_[pin] = level;
        for (auto &l : listeners_) l(pin, level, cycle);
    }

  private:
    std::array<PinLevel, 16> levels_{};
    std::vector<Listener> listeners_;
};

}  // namespace corvale::sim::testing
