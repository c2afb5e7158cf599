/*
 * Carries a debugger's register, memory, point and run requests to the board and turns the board's
 * stops into StopEvents. resume() runs the board in one piece or in slices, and stop_event()
 * translates the stop, consulting the set of inserted breakpoints for their kind. Console bytes
 * come in through a serial listener, which shares a buffer with the target that take_output()
 * empties. The board's debugging is switched on by the constructor and off by the destructor.
 */
#include "gdb/board_target.h"

#include <unicorn/unicorn.h>

#include <algorithm>
#include <array>
#include <stdexcept>
#include <vector>

#include "chip/memory_map.h"

namespace corvale::sim::gdb {
namespace {

struct Span {
    std::uint32_t base, size;
};
// Flash, its boot alias at 0 and RAM: plain memory, read in one piece.
constexpr std::array<Span, 3> kMemory = {{
    {chip::kBootAlias.base, chip::kBootAlias.size},
    {chip::kFlash.base, chip::kFlash.size},
    {chip::kSram.base, chip::kSram.size},
}};

// How many of the `size` bytes from `address` lie in one span of plain memory.
std::size_t plain_run(std::uint32_t address, std::size_t size) {
    for (const Span &s : kMemory) {
        // The unsigned subtraction wraps for an address below the base, so one comparison checks
        // both ends. With base 0x1000 and size 0x100, 32 bytes wanted from 0x10F0 give a run of
        // 16.
        if (address - s.base < s.size)
            return std::min<std::size_t>(size, s.size - (address - s.base));
    }
    // Zero means the address is not plain memory: read_memory() then goes by words or bytes, and
    // insert_breakpoint() refuses.
    return 0;
}

int unicorn_id(CoreRegister reg) {
    const unsigned n = static_cast<unsigned>(reg);
    // This needs R0 to R12 to be consecutive from 0 in CoreRegister, as they are consecutive in
    // Unicorn's ids.
    if (n <= static_cast<unsigned>(CoreRegister::R12)) return UC_ARM_REG_R0 + static_cast<int>(n);
    switch (reg) {
        case CoreRegister::Sp:
            return UC_ARM_REG_SP;
        case CoreRegister::Lr:
            return UC_ARM_REG_LR;
        case CoreRegister::Pc:
            return UC_ARM_REG_PC;
        case CoreRegister::Xpsr:
            return UC_ARM_REG_XPSR;
        case CoreRegister::Msp:
            return UC_ARM_REG_MSP;
        case CoreRegister::Psp:
            return UC_ARM_REG_PSP;
        case CoreRegister::Primask:
            return UC_ARM_REG_PRIMASK;
        case CoreRegister::Basepri:
            return UC_ARM_REG_BASEPRI;
        case CoreRegister::Faultmask:
            return UC_ARM_REG_FAULTMASK;
        case CoreRegister::Control:
            return UC_ARM_REG_CONTROL;
        case CoreRegister::Fpscr:
            return UC_ARM_REG_FPSCR;
        default:
            return UC_ARM_REG_INVALID;
    }
}

DebugStop::Watch board_watch(WatchKind kind) {
    switch (kind) {
        case WatchKind::Write:
            return DebugStop::Watch::Write;
        case WatchKind::Read:
            return DebugStop::Watch::Read;
        case WatchKind::Access:
            break;
    }
    return DebugStop::Watch::Access;
}

WatchKind gdb_watch(DebugStop::Watch kind) {
    switch (kind) {
        case DebugStop::Watch::Write:
            return WatchKind::Write;
        case DebugStop::Watch::Read:
            return WatchKind::Read;
        case DebugStop::Watch::Access:
            break;
    }
    return WatchKind::Access;
}

// The board stopped by itself: a crash (a fault, or parked in an exception handler) or the
// firmware going nowhere (parked in thread mode, polling for ever).
StopEvent board_stop(const StopReason &reason) {
    StopEvent e;
    switch (reason.kind) {
        case StopReason::Kind::Parked:
            e.kind = reason.exception.empty() ? StopEvent::Kind::Parked : StopEvent::Kind::Fault;
            e.message = "firmware parked: " + reason.message;
            break;
        case StopReason::Kind::Stuck:
            e.kind = StopEvent::Kind::Parked;
            e.message = "firmware stuck: " + reason.message;
            break;
        case StopReason::Kind::Fault:
        case StopReason::Kind::StackOverflow:
        case StopReason::Kind::NotModelled:
            e.kind = StopEvent::Kind::Fault;
            e.message = "firmware fault: " + reason.message;
            break;
        case StopReason::Kind::Reached:
        case StopReason::Kind::Budget:
            // A spent budget gets here only from a run in one piece; between slices resume() deals
            // with it itself.
            e.kind = StopEvent::Kind::Parked;
            e.message = "board stopped: " + reason.message;
            break;
    }
    return e;
}

// On reaching this size the listener drops the oldest 32768 bytes before it adds the next one, so
// the cost of moving the text is paid once per half buffer and not on each byte.
constexpr std::size_t kOutputKept = 64 * 1024;  // console bytes held for GDB between stops

}  // namespace

BoardTarget::BoardTarget(Board &board, RunControl control)
    : board_(board), control_(std::move(control)), output_(std::make_shared<std::string>()) {
    board_.set_debugging(true);
    // The board keeps its listeners for ever; this one outlives the target harmlessly.
    std::weak_ptr<std::string> sink = output_;
    // The lambda captures the weak pointer and not the target, so after the target is destroyed
    // lock() gives null and the byte is dropped.
    board_.on_serial([sink](const SerialByte &byte) {
        auto text = sink.lock();
        if (!text) return;
        // A long continue of a printing firmware: GDB gets the console's tail only.
        if (text->size() >= kOutputKept) text->erase(0, kOutputKept / 2);
        text->push_back(static_cast<char>(byte.value));
    });
}

BoardTarget::~BoardTarget() {
    board_.set_debugging(false);
}

std::uint32_t BoardTarget::read_register(CoreRegister reg) {
    return board_.reg(unicorn_id(reg));
}

void BoardTarget::write_register(CoreRegister reg, std::uint32_t value) {
    // Bit 0 is cleared for the PC alone, so 0x08000101 is written as 0x08000100; a value for LR
    // keeps its bit 0.
    board_.set_reg(unicorn_id(reg), reg == CoreRegister::Pc ? value & ~1u : value);
}

std::uint32_t BoardTarget::read_fp(unsigned index) {
    // An index past S31 reads as 0, and write_fp() ignores it.
    return index < 32 ? board_.reg(UC_ARM_REG_S0 + static_cast<int>(index)) : 0;
}

void BoardTarget::write_fp(unsigned index, std::uint32_t bits) {
    if (index < 32) board_.set_reg(UC_ARM_REG_S0 + static_cast<int>(index), bits);
}

std::size_t BoardTarget::read_memory(std::uint32_t address, std::size_t size, std::uint8_t *out) {
    std::size_t done = 0;
    while (done < size) {
        const std::uint32_t at = address + static_cast<std::uint32_t>(done);
        std::size_t n = plain_run(at, size - done);
        // Outside plain memory an aligned word is read in one access and anything else bytewise,
        // since splitting or repeating a register read could repeat its side effects. Six bytes
        // starting two past a word boundary go as 1, 1 and 4.
        if (n == 0) n = at % 4 == 0 && size - done >= 4 ? 4 : 1;  // one register, once
        try {
            const auto bytes = board_.read_memory(at, n);
            std::copy(bytes.begin(), bytes.end(), out + done);
        } catch (const std::out_of_range &) {
            // The bytes copied so far still count: the caller gets a short length, or 0 if the
            // first access failed.
            break;
        }
        done += n;
    }
    return done;
}

bool BoardTarget::write_memory(std::uint32_t address, const std::uint8_t *data, std::size_t size) {
    try {
        // The range goes to the board in one call, so the caller learns only success or failure,
        // with no partial count as in read_memory().
        board_.write_memory(address, std::vector<std::uint8_t>(data, data + size));
    } catch (const std::out_of_range &) {
        return false;
    }
    return true;
}

bool BoardTarget::insert_breakpoint(BreakKind kind, std::uint32_t address) {
    // Both bytes of a halfword instruction must lie in one plain span; a peripheral address or the
    // last byte of a span is refused.
    if (plain_run(address, 2) < 2) return false;
    breakpoints_.insert({kind, address});
    board_.set_breakpoint(address, true);
    return true;
}

bool BoardTarget::remove_breakpoint(BreakKind kind, std::uint32_t address) {
    // Removing a point that is not in the set fails without touching the board.
    if (breakpoints_.erase({kind, address}) == 0) return false;
    // A software and a hardware breakpoint may share the address.
    const BreakKind other = kind == BreakKind::Software ? BreakKind::Hardware : BreakKind::Software;
    if (!breakpoints_.contains({other, address})) board_.set_breakpoint(address, false);
    return true;
}

bool BoardTarget::insert_watchpoint(WatchKind kind, std::uint32_t address, std::uint32_t length) {
    return board_.set_watchpoint(board_watch(kind), address, length, true);
}

bool BoardTarget::remove_watchpoint(WatchKind kind, std::uint32_t address, std::uint32_t length) {
    return board_.set_watchpoint(board_watch(kind), address, length, false);
}

StopEvent BoardTarget::resume(bool step) {
    // A step, or a session lacking either slice or go_on, is a single board run: started, go_on
    // and the tick are not called.
    if (step || !control_.slice || !control_.go_on) return stop_event(board_.debug_run(step));
    if (control_.started) control_.started();
    for (bool going_on = false;; going_on = true) {
        // The first slice passes false and later ones true, which lets the board tell a new
        // continue from the next piece of the same one.
        const DebugStop stop = board_.debug_run(false, control_.slice(), going_on);
        // Only a used-up slice keeps the loop going; a breakpoint, watchpoint, halt or fault is
        // reported at once.
        if (stop.kind != DebugStop::Kind::Board || stop.reason.kind != StopReason::Kind::Budget)
            return stop_event(stop);
        // This is asked before the tick, so a run that ends here gets no further tick.
        if (!control_.go_on()) {
            StopEvent ended;
            ended.kind = StopEvent::Kind::Ended;
            ended.pc = stop.pc;
            return ended;
        }
        if (tick_) tick_();
    }
}

StopEvent BoardTarget::stop_event(const DebugStop &stop) {
    StopEvent e;
    e.pc = stop.pc;
    switch (stop.kind) {
        case DebugStop::Kind::Breakpoint:
            e.kind = StopEvent::Kind::Breakpoint;
            // Where both kinds share the address the stop is reported as software; an address
            // without a software entry is reported as hardware.
            e.breakpoint = breakpoints_.contains({BreakKind::Software, stop.pc})
                               ? BreakKind::Software
                               : BreakKind::Hardware;
            break;
        case DebugStop::Kind::Step:
            e.kind = StopEvent::Kind::Step;
            break;
        case DebugStop::Kind::Watchpoint:
            e.kind = StopEvent::Kind::Watchpoint;
            e.watch = gdb_watch(stop.watch);
            e.data_address = stop.data_address;
            break;
        case DebugStop::Kind::Halted:
            e.kind = StopEvent::Kind::Interrupted;
            break;
        case DebugStop::Kind::Board:
            // This replaces the whole event, including the pc set at the top, which is why the pc
            // is assigned again.
            e = board_stop(stop.reason);
            e.pc = stop.pc;  // where it goes on from; the report names the instruction
            break;
    }
    return e;
}

void BoardTarget::request_halt() {
    board_.request_halt();
}

void BoardTarget::cancel_halt() {
    board_.cancel_halt();
}

std::string BoardTarget::take_output() {
    // The string is emptied in place, so the serial listener goes on filling the same object.
    return std::exchange(*output_, {});
}

bool BoardTarget::reset() {
    board_.reset();
    // Console text from before the reset is dropped, while the breakpoint set stays as it is.
    output_->clear();
    return true;
}

}  // namespace corvale::sim::gdb
