// The virtual board as a debug target: registers through Unicorn, memory through the board (flash,
// its alias at 0, RAM, and the modelled peripheral registers, which a read reaches with its side
// effects, as on the chip), points and runs through the board's debug API.
#pragma once

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>

#include "corvale/sim/board.h"
#include "gdb/target.h"

namespace corvale::sim::gdb {

// How a continue runs when a command line is around the session: in slices of virtual time,
// with its live view, pacing and limits between them. Without one a continue is one piece.
struct RunControl {
    std::function<Cycle()> slice;   // cycles of the next slice
    std::function<void()> started;  // a continue begins (virtual time stood still before it)
    std::function<bool()> go_on;    // after each slice; false ends the run (StopEvent::Ended)
};

class BoardTarget : public DebugTarget {
  public:
    // The board's debugging is on while this lives.
    explicit BoardTarget(Board &board, RunControl control = {});
    ~BoardTarget() override;

    std::uint32_t read_register(CoreRegister reg) override;
    void write_register(CoreRegister reg, std::uint32_t value) override;
    std::uint32_t read_fp(unsigned index) override;
    void write_fp(unsigned index, std::uint32_t bits) override;
    std::size_t read_memory(std::uint32_t address, std::size_t size, std::uint8_t *out) override;
    bool write_memory(std::uint32_t address, const std::uint8_t *data, std::size_t size) override;
    bool insert_breakpoint(BreakKind kind, std::uint32_t address) override;
    bool remove_breakpoint(BreakKind kind, std::uint32_t address) override;
    bool insert_watchpoint(WatchKind kind, std::uint32_t address, std::uint32_t length) override;
    bool remove_watchpoint(WatchKind kind, std::uint32_t address, std::uint32_t length) override;
    StopEvent resume(bool step) override;
    void request_halt() override;
    void cancel_halt() override;
    std::string take_output() override;
    bool reset() override;
    void while_running(std::function<void()> tick) override { tick_ = std::move(tick); }

  private:
    StopEvent stop_event(const DebugStop &stop);

    Board &board_;
    RunControl control_;
    std::function<void()> tick_;
    std::set<std::pair<BreakKind, std::uint32_t>> breakpoints_;
    std::shared_ptr<std::string> output_;  // shared with the board's serial listener
};

}  // namespace corvale::sim::gdb
