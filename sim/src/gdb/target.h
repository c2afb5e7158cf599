// What the GDB server needs of the thing it debugs: registers, memory, break- and watchpoints and
// run control. The server knows the wire protocol and the register layout GDB is told about; a
// target only knows its processor. The virtual board implements it (board_target.h); tests use a
// fake.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace corvale::sim::gdb {

// The 32-bit registers other than the floating-point data registers.
enum class CoreRegister : unsigned {
    R0,
    R1,
    R2,
    R3,
    R4,
    R5,
    R6,
    R7,
    R8,
    R9,
    R10,
    R11,
    R12,
    Sp,
    Lr,
    Pc,
    Xpsr,
    Msp,
    Psp,
    Primask,
    Basepri,
    Faultmask,
    Control,
    Fpscr,
};

enum class BreakKind { Software, Hardware };
enum class WatchKind { Write, Read, Access };

// Why a resume ended.
struct StopEvent {
    enum class Kind {
        Breakpoint,   // about to run an instruction with a breakpoint on it
        Step,         // the one instruction asked for has run
        Watchpoint,   // an instruction is about to touch watched memory
        Interrupted,  // request_halt()
        Fault,        // the firmware faulted; it cannot go on
        Parked,       // the firmware stopped making progress by itself (spins, is stuck)
        Ended,        // the run around the session is over (its time limit, or asked to stop)
    };
    Kind kind = Kind::Step;
    std::uint32_t pc = 0;
    BreakKind breakpoint = BreakKind::Software;  // Breakpoint: which kind was hit
    WatchKind watch = WatchKind::Write;          // Watchpoint: which kind triggered...
    std::uint32_t data_address = 0;              // ... on which address
    std::string message;                         // Fault, Parked: one line for the user
};

class DebugTarget {
  public:
    virtual ~DebugTarget() = default;

    virtual std::uint32_t read_register(CoreRegister reg) = 0;
    virtual void write_register(CoreRegister reg, std::uint32_t value) = 0;
    // Single-precision registers s0-s31 as raw bits (d<n> is s<2n+1>:s<2n>).
    virtual std::uint32_t read_fp(unsigned index) = 0;
    virtual void write_fp(unsigned index, std::uint32_t bits) = 0;

    // Reads up to `size` bytes and returns how many from the start it could (each is read once:
    // a peripheral register's read has its side effects). Writes all or, returning false,
    // nothing, if any byte lies outside the memory a debugger may touch.
    virtual std::size_t read_memory(std::uint32_t address, std::size_t size, std::uint8_t *out) = 0;
    virtual bool write_memory(std::uint32_t address, const std::uint8_t *data,
                              std::size_t size) = 0;

    // Each returns false when the target cannot place (or has no) such a point.
    virtual bool insert_breakpoint(BreakKind kind, std::uint32_t address) = 0;
    virtual bool remove_breakpoint(BreakKind kind, std::uint32_t address) = 0;
    virtual bool insert_watchpoint(WatchKind kind, std::uint32_t address, std::uint32_t length) = 0;
    virtual bool remove_watchpoint(WatchKind kind, std::uint32_t address, std::uint32_t length) = 0;

    // Runs one instruction (`step`) or until a stop. A breakpoint at the PC it starts from does
    // not stop it. A watchpoint stops it before the accessing instruction runs, with the PC on
    // it: GDB steps over that instruction itself, as on any Arm target.
    virtual StopEvent resume(bool step) = 0;
    // From any thread: the resume under way, or the next one, stops with Interrupted as soon as
    // it can. cancel_halt() withdraws a request no resume has taken yet.
    virtual void request_halt() = 0;
    virtual void cancel_halt() = 0;

    // Console text the firmware sent since the last call (forwarded to GDB's console).
    virtual std::string take_output() { return {}; }
    // A resume that runs in slices calls `tick` between them, on the resuming thread, so the
    // console text reaches GDB while the target runs. Empty: none.
    virtual void while_running(std::function<void()> tick) { (void)tick; }

    // Back to the reset state, halted before the reset handler's first instruction; false if
    // the target cannot.
    virtual bool reset() { return false; }
};

}  // namespace corvale::sim::gdb
