// The board's timers as one timed model: the board's access path asks every timed model when
// its next event is at each register access, so the eight timers answer as one, from their
// earliest event, worked out again whenever one of them changes its plans. Not a register
// block itself: each timer is mapped at its own row.
#pragma once

#include <memory>
#include <vector>

#include "corvale/sim/model.h"
#include "periph/timer.h"

namespace corvale::sim {

class TimerGroup final : public Peripheral {
  public:
    // Takes the timer; its plan changes reach the group's cache.
    Timer &add(std::unique_ptr<Timer> timer);
    Timer *at(std::uint32_t base) const;
    const std::vector<std::unique_ptr<Timer>> &timers() const { return timers_; }
    bool captures() const { return captures_; }  // some timer captures pin edges

    const char *name() const override { return "timers"; }
    std::uint32_t base() const override { return 0; }
    std::uint32_t size() const override { return 0; }
    void reset() override;
    std::uint32_t read(std::uint32_t, unsigned, const AccessContext &) override { return 0; }
    void write(std::uint32_t, unsigned, std::uint32_t, const AccessContext &) override {}
    void sync(Cycle now) override;
    Cycle next_event() const override { return next_event_; }
    Cycle next_interrupt() const override { return next_interrupt_; }

  private:
    void refresh();
    std::vector<std::unique_ptr<Timer>> timers_;
    Cycle next_event_ = kNever, next_interrupt_ = kNever;
    bool captures_ = false;
};

}  // namespace corvale::sim
