// When a block boundary must look past its one inline comparison (cpu/run.cpp, boundary()): the
// first cycle at which an exception may be due (0 after any change to what is pending, enabled
// or masked; SysTick's or another source's next interrupt otherwise), the end of the run's cycle
// budget, and whether a run condition is to be asked at every boundary.
#pragma once

#include <algorithm>

#include "corvale/sim/model.h"

namespace corvale::sim {

class BoundarySchedule {
  public:
    // The earlier of exception_due() and limit(); 0 while a run condition is to be asked.
    Cycle check_at() const { return check_at_; }
    Cycle exception_due() const { return exception_due_; }
    Cycle limit() const { return limit_; }

    void set_exception_due(Cycle due) {
        exception_due_ = due;
        check_at_ = asking_ ? 0 : std::min(due, limit_);
    }
    // A run starts: its cycle limit, and whether it asks a condition at every boundary.
    void start_run(Cycle limit, bool asking) {
        limit_ = limit;
        asking_ = asking;
        set_exception_due(exception_due_);
    }
    // The run's condition is asked no more (the run stopped); what is due stays as it was.
    void stop_asking() { asking_ = false; }

  private:
    Cycle exception_due_ = 0;
    Cycle check_at_ = 0;
    Cycle limit_ = kNever;
    bool asking_ = false;
};

}  // namespace corvale::sim
