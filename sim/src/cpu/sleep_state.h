// The core's sleep (ARMv7-M B1.5.19): awake, in WFI (until an exception that may preempt, or
// one PRIMASK holds back, becomes pending) or in WFE (until an event, or with SEVONPEND any
// exception becoming pending); and WFE's event register, set by SEV, exception entry and return,
// and EXTI's events.
#pragma once

#include "corvale/sim/model.h"

namespace corvale::sim {

class SleepState {
  public:
    enum class Mode { Awake, Wfi, Wfe };

    Mode mode() const { return mode_; }
    bool asleep() const { return mode_ != Mode::Awake; }
    void sleep(Mode mode) { mode_ = mode; }
    void wake() { mode_ = Mode::Awake; }

    bool event() const { return event_; }
    void set_event() { event_ = true; }
    void clear_event() { event_ = false; }
    // WFE with the event register set: clears it and does not sleep. False if it was clear.
    bool take_event() {
        const bool was = event_;
        event_ = false;
        return was;
    }

    Cycle slept() const { return slept_; }  // cycles spent asleep since reset
    void add_slept(Cycle cycles) { slept_ += cycles; }

    void reset_processor() {  // a reset wakes the core and clears the event
        mode_ = Mode::Awake;
        event_ = false;
    }
    void reset() {
        reset_processor();
        slept_ = 0;
    }

  private:
    Mode mode_ = Mode::Awake;
    bool event_ = false;
    Cycle slept_ = 0;
};

}  // namespace corvale::sim
