// The board's debugging state (board/debug.cpp): break- and watchpoints, the step in progress
// and the halt request. A per-instruction hook, installed only while debugging is on, checks
// them before each instruction runs: a stop there leaves that instruction not yet executed and
// the PC exact. Watchpoints are matched against the address the instruction is about to use,
// computed from its decoded operands and the registers as they stand, so an access is reported
// before it happens (the instruction at the PC is the accessing one), as GDB expects of Arm.
//
// Unicorn cannot stop inside an IT block from a hook (it runs the block as one), only at a stop
// address. So where a stop may fall inside one (a step, a breakpoint in it, a load or store in
// it while watching) the run halts before the IT instruction and goes through the block one
// instruction at a time, to each following instruction's address in turn, checking at each.
#pragma once

#include <unicorn/unicorn.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <optional>
#include <set>
#include <vector>

#include "corvale/sim/board.h"

namespace corvale::sim {

struct BoardCore;
struct Insn;

// The bytes [lo, hi) the instruction at `pc` is about to read or write, from its operands and
// the registers now; false if it makes no data access (or its condition fails).
bool access_range(const BoardCore &b, const Insn &in, std::uint32_t pc, std::uint32_t &lo,
                  std::uint32_t &hi);

// Breakpoints as one flag per halfword of the memory code runs from (flash, its alias at 0, RAM),
// so that the hook's check before each instruction costs the same for one point as for a
// thousand. An address elsewhere never runs; it is only remembered.
class BreakpointSet {
  public:
    BreakpointSet();
    bool contains(std::uint32_t address) const;
    void set(std::uint32_t address, bool on);
    void clear();

  private:
    static constexpr std::size_t kNone = ~std::size_t{0};
    static std::size_t index(std::uint32_t address);  // of its flag, kNone outside those
    std::vector<std::uint64_t> bits_;
    std::set<std::uint32_t> elsewhere_;
};

struct BoardDebug {
    struct Watch {
        DebugStop::Watch kind;
        std::uint32_t address, length;
        bool operator==(const Watch &) const = default;
    };
    static constexpr std::uint32_t kNoAddress = 1;  // odd: never an instruction's address

    uc_hook hook = 0;
    BreakpointSet breakpoints;
    std::vector<Watch> watches;
    std::atomic<bool> halt{false};

    // The debug run under way.
    bool active = false;
    bool stepping = false;
    std::uint32_t resume_pc = 0;            // where it started: a point there does not stop it
    std::uint64_t executed = 0;             // instructions it has run
    std::uint64_t calls = 0;                // hook calls in the current emulation
    std::uint32_t checked_pc = kNoAddress;  // checked already: its first hook call only counts
    std::optional<DebugStop> stop;          // what the hook stopped for
    // Going through an IT block: the addresses to run to, in turn, and the block's extent.
    std::deque<std::uint32_t> boundaries;
    std::uint32_t block_start = 0, block_end = 0;
    bool split = false;  // the hook stopped before an IT instruction to go through its block
};

}  // namespace corvale::sim
