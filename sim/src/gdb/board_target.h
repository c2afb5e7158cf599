// The virtual board as a debug target: registers through Unicorn, memory through the board (flash,
// its alias at 0, RAM, and the modelled peripheral registers, which a read reaches with its side
// effects, as on the chip), points and runs through the board's debug API.
#pragma once

#include <memory>
#include <set>
#include <string>
#include <utility>

#include "corvale/sim/board.h"
#include "gdb/target.h"

namespace corvale::sim::gdb {

class BoardTarget : public DebugTarget {
  public:
    explicit BoardTarget(Board &board);  // the board's debugging is on while this lives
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

  private:
    Board &board_;
    std::set<std::pair<BreakKind, std::uint32_t>> breakpoints_;
    std::shared_ptr<std::string> output_;  // shared with the board's serial listener
};

}  // namespace corvale::sim::gdb
