// The two engines that run the core's code, behind one interface: Unicorn, and the board's own
// engine for hot flash code (cpu/interpret.cpp). The run loop (cpu/run.cpp) hands each pass to
// the engine BoardCore::dispatch picks: Unicorn first; the board's engine from the block
// Unicorn's block hook found hot (Request::Interpret). Both decode through the one Decoder and
// end a pass at a block boundary whose checks are one routine (BoardCore::boundary), with the
// board's request saying why; Unicorn's pass also ends at a stop address or a fault it detected,
// which it turns into the board's request.
#pragma once

#include <cstdint>

#include <unicorn/unicorn.h>

namespace corvale::sim {

struct BoardCore;

class Engine {
  public:
    virtual ~Engine() = default;
    virtual const char *name() const = 0;
    // One pass from `pc`, the core's PC, ended before `stop_at` at the latest (0xFFFF'FFFF:
    // none).
    virtual void run_pass(std::uint32_t pc, std::uint64_t stop_at) = 0;
    // r0-r12, SP, LR, PC or xPSR, by Unicorn's register id, as this engine holds them now.
    virtual std::uint32_t reg(int id) const = 0;
};

class UnicornEngine final : public Engine {
  public:
    explicit UnicornEngine(BoardCore &board) : b_(board) {}
    const char *name() const override { return "unicorn"; }
    void run_pass(std::uint32_t pc, std::uint64_t stop_at) override;
    std::uint32_t reg(int id) const override;

  private:
    void fault_detected(uc_err err);  // what Unicorn stopped on, as the board's request
    BoardCore &b_;
};

class HotEngine final : public Engine {
  public:
    explicit HotEngine(BoardCore &board) : b_(board) {}
    const char *name() const override { return "hot"; }
    // From the hot block Unicorn's block hook found at `pc`; a hot run meets no stop address.
    void run_pass(std::uint32_t pc, std::uint64_t stop_at) override;
    // While it runs, the core registers it holds; Unicorn's otherwise.
    std::uint32_t reg(int id) const override;

  private:
    BoardCore &b_;
};

}  // namespace corvale::sim
