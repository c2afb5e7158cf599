#include "fake_target.h"

#include <chrono>

namespace corvale::test {

using sim::gdb::StopEvent;

StopEvent FakeTarget::resume(bool step) {
    resumes.push_back(step);
    std::unique_lock lock(mutex_);
    if (!halt_ && !script.empty()) {
        StopEvent stop = script.front();
        script.pop_front();
        core[static_cast<unsigned>(sim::gdb::CoreRegister::Pc)] = stop.pc;
        return stop;
    }
    if (!running_output.empty() && tick_) {
        output = std::exchange(running_output, {});
        lock.unlock();
        tick_();
        lock.lock();
    }
    // Runs "for ever": only a halt request ends it. The bound keeps a broken server from
    // hanging the test; the stop it gives then fails the test's expectations.
    StopEvent stop;
    if (halted_.wait_for(lock, std::chrono::seconds(20), [&] { return halt_; })) {
        stop.kind = StopEvent::Kind::Interrupted;
        halt_ = false;
        ++halts_taken;
    } else {
        stop.kind = StopEvent::Kind::Fault;
        stop.message = "fake target: no halt request came";
    }
    stop.pc = core[static_cast<unsigned>(sim::gdb::CoreRegister::Pc)];
    return stop;
}

void FakeTarget::request_halt() {
    std::lock_guard lock(mutex_);
    halt_ = true;
    halted_.notify_all();
}

void FakeTarget::cancel_halt() {
    std::lock_guard lock(mutex_);
    halt_ = false;
}

}  // namespace corvale::test
