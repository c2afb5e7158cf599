// Debugging on the board: see board/debug.h.
#include "board/debug.h"

#include <capstone/capstone.h>
#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>
#include <stdexcept>

#include "board/board_impl.h"

namespace corvale::sim {
namespace {

// Runs the guest under breakpoints, watchpoints and single steps, and reports where and why it
// stopped. debug_run() resets the shared BoardDebug state and calls run() in a loop; the code hook
// passes addresses to debug_check() before their instructions execute and, on a hit, leaves the
// result in that state and stops Unicorn. An IT block that needs closer control is instead run one
// instruction at a time up to listed boundaries, where debug_run() makes the checks itself.
// set_debugging() must have installed the hook first.
void check(uc_err err, const char *what) {
    if (err != UC_ERR_OK) {
        throw std::runtime_error(fmt::format("unicorn: {}: {}", what, uc_strerror(err)));
    }
}

// Whether an instruction with Capstone condition `cc` runs under the APSR flags of `xpsr`.
bool passes(std::uint8_t cc, std::uint32_t xpsr) {
    const bool n = xpsr >> 31 & 1, z = xpsr >> 30 & 1, c = xpsr >> 29 & 1, v = xpsr >> 28 & 1;
    switch (cc) {
        case ARM_CC_EQ:
            return z;
        case ARM_CC_NE:
            return !z;
        case ARM_CC_HS:
            return c;
        case ARM_CC_LO:
            return !c;
        case ARM_CC_MI:
            return n;
        case ARM_CC_PL:
            return !n;
        case ARM_CC_VS:
            return v;
        case ARM_CC_VC:
            return !v;
        case ARM_CC_HI:
            return c && !z;
        case ARM_CC_LS:
            return !c || z;
        case ARM_CC_GE:
            return n == v;
        case ARM_CC_LT:
            return n != v;
        case ARM_CC_GT:
            return !z && n == v;
        case ARM_CC_LE:
            return z || n != v;
        default:
            return true;  // AL, or none
    }
}

}  // namespace

// Works out the bytes [lo, hi) the instruction would touch from the registers as they stand now,
// so it must be called before the instruction runs. On false, lo and hi are left as they were.
bool access_range(const BoardCore &b, const Insn &in, std::uint32_t pc, std::uint32_t &lo,
                  std::uint32_t &hi) {
    if (in.mem == Insn::Mem::None || !in.has(Insn::kLoad | Insn::kStore)) return false;
    // A conditional instruction whose condition fails touches no memory, so it must not trip a
    // watchpoint.
    if (!passes(in.cond, b.reg(UC_ARM_REG_XPSR))) return false;
    // Thumb code reads PC as its own address plus 4, aligned down to a word here: at pc 0x08000102
    // the base is 0x08000104.
    const std::uint32_t base = in.base == UC_ARM_REG_PC ? ((pc + 4) & ~3u) : b.reg(in.base);
    if (in.mem == Insn::Mem::Single) {
        std::uint32_t ea = base;
        // A post-indexed access uses the base unchanged; the offset only updates the register
        // afterwards.
        if (!in.post_index) {
            // The offset is kept as a magnitude and its direction apart: a disp of -8 gives offset
            // 8 and minus true. With an index register holding 3 and a shift of 2, the offset is
            // 12.
            const std::uint32_t offset = in.index ? b.reg(in.index) << in.shift
                                                  : static_cast<std::uint32_t>(std::abs(in.disp));
            const bool minus = in.index ? in.subtract : (in.disp < 0 || in.subtract);
            ea = minus ? base - offset : base + offset;
        }
        lo = ea;
        hi = ea + in.width;
    } else {
        const std::uint32_t length = std::uint32_t{in.count} * in.width;
        // A descending transfer ends just below the base: three words from 0x20000100 cover
        // 0x200000F4 up to, but not including, 0x20000100.
        lo = in.mem == Insn::Mem::Ascending ? base : base - length;
        hi = lo + length;
    }
    return true;
}

namespace {

bool triggers(DebugStop::Watch kind, const Insn &in) {
    switch (kind) {
        case DebugStop::Watch::Write:
            return in.has(Insn::kStore);
        case DebugStop::Watch::Read:
            return in.has(Insn::kLoad);
        case DebugStop::Watch::Access:
            break;
    }
    return in.has(Insn::kLoad | Insn::kStore);
}

// Instructions an IT block still holds from the ITSTATE mask (IT[3:0]): its lowest set bit
// tells how many, the current one included; 0 outside a block.
unsigned it_remaining(unsigned mask) {
    mask &= 0xF;
    // For example, mask 0b1000 leaves one instruction (4 - 3) and 0b0001 leaves four (4 - 0). Zero
    // is tested first because countr_zero would not give a place in the mask.
    return mask ? 4 - static_cast<unsigned>(std::countr_zero(mask)) : 0;
}

void debug_hook(uc_engine *, std::uint64_t address, std::uint32_t, void *user) {
    static_cast<BoardCore *>(user)->on_debug_step(static_cast<std::uint32_t>(address));
}

// The memory code runs from, with one breakpoint flag per halfword each.
constexpr std::array<chip::Range, 3> kCodeMemory = {chip::kBootAlias, chip::kFlash, chip::kSram};
constexpr std::size_t kCodeFlags =
    (chip::kBootAlias.size + chip::kFlash.size + chip::kSram.size) / 2;

}  // namespace

// One bit per halfword, rounded up to whole 64-bit words.
BreakpointSet::BreakpointSet() : bits_((kCodeFlags + 63) / 64) {}

// Lays the ranges of kCodeMemory end to end, so a flag's number is the halfwords of the ranges
// before it plus the offset in its own. The boot alias and flash have separate flags: a breakpoint
// set at one address does not show at the other.
std::size_t BreakpointSet::index(std::uint32_t address) {
    std::size_t first = 0;
    for (const chip::Range &r : kCodeMemory) {
        if (r.holds(address)) return first + (address - r.base) / 2;
        first += r.size / 2;
    }
    return kNone;
}

bool BreakpointSet::contains(std::uint32_t address) const {
    const std::size_t flag = index(address);
    // Addresses outside code memory have no flag and are kept in a set instead.
    if (flag == kNone) return elsewhere_.contains(address);
    return (bits_[flag / 64] >> (flag % 64) & 1) != 0;
}

void BreakpointSet::set(std::uint32_t address, bool on) {
    const std::size_t flag = index(address);
    if (flag == kNone) {
        if (on) {
            elsewhere_.insert(address);
        } else {
            elsewhere_.erase(address);
        }
        return;
    }
    // Flag 70, for instance, is bit 6 of word 1.
    const std::uint64_t mask = std::uint64_t{1} << (flag % 64);
    bits_[flag / 64] = on ? bits_[flag / 64] | mask : bits_[flag / 64] & ~mask;
}

void BreakpointSet::clear() {
    std::fill(bits_.begin(), bits_.end(), 0);
    elsewhere_.clear();
}

// Decides whether to stop before the instruction at `pc`; nullopt lets it run. The order matters:
// a halt request wins over a step, and a step over breakpoints and watchpoints.
std::optional<DebugStop> BoardCore::debug_check(std::uint32_t pc) {
    BoardDebug &d = *debug;
    DebugStop stop;
    stop.pc = pc;
    // The exchange consumes the request, so one halt stops one run.
    if (d.halt.exchange(false)) {
        stop.kind = DebugStop::Kind::Halted;
        return stop;
    }
    if (d.stepping) {
        if (d.executed == 0) return std::nullopt;  // the one instruction to run
        stop.kind = DebugStop::Kind::Step;
        return stop;
    }
    // Without this, continuing from a breakpoint or watchpoint would stop at once on the same
    // instruction. Once anything has executed, coming back to this address does stop.
    if (d.executed == 0 && pc == d.resume_pc) return std::nullopt;  // resuming from a point
    if (d.breakpoints.contains(pc)) {
        stop.kind = DebugStop::Kind::Breakpoint;
        return stop;
    }
    // Decoding is skipped while there are no watchpoints, as this runs for nearly every
    // instruction.
    const Insn *in = d.watches.empty() ? nullptr : decoder->at(pc);
    std::uint32_t lo = 0, hi = 0;
    if (!in || !access_range(*this, *in, pc, lo, hi)) return std::nullopt;
    const auto hit = std::find_if(d.watches.begin(), d.watches.end(), [&](const auto &w) {
        // Both ranges are half-open, so ranges that merely touch do not overlap. A word access at
        // 0x20000010 hits a two-byte watch at 0x20000012, and data_address is then 0x20000012, the
        // first watched byte reached.
        return triggers(w.kind, *in) && lo < w.address + w.length && w.address < hi;
    });
    if (hit == d.watches.end()) return std::nullopt;
    stop.kind = DebugStop::Kind::Watchpoint;
    stop.watch = hit->kind;
    stop.data_address = std::max(lo, hit->address);
    return stop;
}

// Runs to the address after each of `count` instructions from `from` in turn (an IT block).
void BoardCore::go_through(std::uint32_t start, std::uint32_t from, unsigned count) {
    BoardDebug &d = *debug;
    d.boundaries.clear();
    std::uint32_t at = from;
    for (unsigned i = 0; i < count; ++i) {
        const Insn *in = decoder->at(at);
        // An instruction that cannot be decoded ends the list early, since the next address is
        // unknown.
        if (!in || in->size == 0) break;
        at += in->size;
        d.boundaries.push_back(at);
    }
    d.block_start = start;
    d.block_end = at;
}

// Tells whether `pc` holds an IT instruction whose block must be run piecewise: when stepping, or
// when a breakpoint or a possible watchpoint hit lies inside. If so, it also fills the boundaries
// that debug_run() then follows.
bool BoardCore::needs_split(std::uint32_t pc) {
    BoardDebug &d = *debug;
    std::uint16_t op = 0;
    if (uc_mem_read(uc, pc, &op, 2) != UC_ERR_OK) return false;
    // With a zero low nibble the same encodings are hints such as NOP, which open no block.
    if ((op & 0xFF00) != 0xBF00 || (op & 0xF) == 0) return false;  // IT is 0xBFxy, y != 0
    const unsigned count = it_remaining(op);
    bool need = d.stepping;
    std::uint32_t at = pc + 2;
    for (unsigned i = 0; i < count && !need; ++i) {
        const Insn *in = decoder->at(at);
        if (!in || in->size == 0) break;
        need = d.breakpoints.contains(at) ||
               (!d.watches.empty() && in->has(Insn::kLoad | Insn::kStore));
        at += in->size;
    }
    if (need) {
        go_through(pc, pc, count + 1);  // the IT instruction itself, then the block
    }
    return need;
}

// Called by Unicorn before an instruction executes. It counts the instruction as executed if it
// may run; otherwise it records the outcome and stops before it.
void BoardCore::on_debug_step(std::uint32_t pc) {
    BoardDebug &d = *debug;
    if (!d.active || !request.none()) return;
    if (!d.boundaries.empty() && (pc < d.block_start || pc >= d.block_end)) {
        d.boundaries.clear();  // a branch left the IT block
    }
    // debug_run() has already checked checked_pc. Only the first call of a run is exempt, so a
    // loop back to that address is checked again.
    const bool checked = d.calls++ == 0 && pc == d.checked_pc;
    if (!checked) {
        std::optional<DebugStop> stop = debug_check(pc);
        // needs_split() fills the boundaries, so it is asked only when there is no stop and no
        // block is already being split.
        const bool split = !stop && d.boundaries.empty() && needs_split(pc);
        if (stop || split) {
            d.stop = stop;
            d.split = split;
            request_stop(StopReason::Kind::Reached, pc, "debugger stop");
            uc_emu_stop(uc);
            return;
        }
    }
    ++d.executed;
}

void BoardCore::set_debugging(bool on) {
    if (!debug) debug = std::make_unique<BoardDebug>();
    // Already in the wanted state: callers can ask freely without the translations being thrown
    // away each time.
    if (on == (debug->hook != 0)) return;
    if (on) {
        // A begin address above the end (1, 0) makes Unicorn call the hook for all addresses.
        check(uc_hook_add(uc, &debug->hook, UC_HOOK_CODE, reinterpret_cast<void *>(&debug_hook),
                          this, 1, 0),
              "debug hook");
    } else {
        check(uc_hook_del(uc, debug->hook), "remove the debug hook");
        debug->hook = 0;
        debug->breakpoints.clear();
        debug->watches.clear();
    }
    // Code translated before carries the hook's calls (or lacks them): translate it afresh.
    uc_ctl_remove_cache(uc, 0, kFlashSize);
    uc_ctl_remove_cache(uc, kFlashBase, kFlashBase + kFlashSize);
    uc_ctl_remove_cache(uc, kRamBase, kRamBase + kRamSize);
}

DebugStop BoardCore::debug_run(bool step, Cycle budget, bool going_on) {
    set_debugging(true);
    BoardDebug &d = *debug;
    DebugStop result;
    result.pc = reg(UC_ARM_REG_PC);
    // A halt that arrived before the run began is answered without executing anything.
    if (d.halt.exchange(false)) {
        result.kind = DebugStop::Kind::Halted;
        return result;
    }
    d.active = true;
    d.stepping = step;
    // When going on, no address is exempt, so a breakpoint at the current PC stops the run
    // immediately.
    d.resume_pc = going_on ? BoardDebug::kNoAddress : result.pc;
    // The budget becomes an absolute cycle, shared by all passes of the loop below; a sum that
    // would reach or pass kNever becomes kNever, meaning no limit.
    const Cycle limit = budget >= kNever - tally.cycles() ? kNever : tally.cycles() + budget;
    d.executed = 0;
    d.checked_pc = BoardDebug::kNoAddress;
    d.stop.reset();
    d.split = false;
    d.boundaries.clear();
    // Stopped inside an IT block before: go through the rest of it.
    // ITSTATE is IT[7:2] in xPSR bits 15:10 and IT[1:0] in bits 26:25.
    const std::uint32_t xpsr = reg(UC_ARM_REG_XPSR);
    const unsigned itstate = (xpsr >> 8 & 0xFC) | (xpsr >> 25 & 3);
    if (const unsigned left = it_remaining(itstate)) go_through(result.pc, result.pc, left);
    // Clears the flags on each way out, exceptions included, so the hook stays idle during
    // ordinary runs.
    struct Inactive {
        BoardDebug &d;
        ~Inactive() { d.active = d.stepping = false; }
    } inactive{d};

    for (;;) {
        d.calls = 0;
        std::optional<std::uint32_t> until;
        if (!d.boundaries.empty()) {
            until = d.boundaries.front();
            // Unicorn ends a block at the stop address only when it translates the block: drop
            // the translation that runs through it.
            uc_ctl_remove_cache(uc, *until, *until + 2);
        }
        const std::uint32_t from = reg(UC_ARM_REG_PC);
        // Gives run() what is left of the budget; the min makes it 0, not a wrapped huge number,
        // if the clock has passed the limit.
        const StopReason reason =
            run(limit == kNever ? kNever : limit - std::min(tally.cycles(), limit), until, nullptr);
        const std::uint32_t pc = reg(UC_ARM_REG_PC);
        // The hook's own stops also use StopReason::Kind::Reached, so the recorded stop and split
        // are looked at before the reason.
        if (d.stop) {
            result = *d.stop;
            result.pc = pc;
            return result;
        }
        if (d.split) {  // before an IT instruction, which the hook has checked
            d.split = false;
            d.checked_pc = pc;
            continue;
        }
        if (until && reason.kind == StopReason::Kind::Reached && pc == *until) {
            // The hook may have cleared or replaced the list during the run, so the front is
            // compared before it is removed.
            if (!d.boundaries.empty() && d.boundaries.front() == pc) d.boundaries.pop_front();
            // A block that starts inside an IT block runs without the hook's calls.
            if (d.calls == 0 && pc != from) ++d.executed;
            // Stands in for the hook at this boundary; checked_pc then keeps the hook from
            // repeating the check when the run resumes here.
            if (auto stop = debug_check(pc)) return *stop;
            d.checked_pc = pc;
            continue;
        }
        result.kind = DebugStop::Kind::Board;
        result.pc = pc;
        result.reason = reason;
        return result;
    }
}

// --- the public API ---

void Board::set_debugging(bool on) {
    impl_->set_debugging(on);
}

void Board::set_breakpoint(std::uint32_t address, bool on) {
    // Creates the debug state if need be, so impl_->debug can be used on the next line.
    impl_->set_debugging(true);
    // Drops the Thumb bit, which is not part of the instruction's address.
    impl_->debug->breakpoints.set(address & ~1u, on);
}

bool Board::set_watchpoint(DebugStop::Watch kind, std::uint32_t address, std::uint32_t length,
                           bool on) {
    // Accepts only ranges wholly in RAM. The unsigned subtraction also rejects addresses below
    // kRamBase, and comparing the length with the room left avoids an overflowing sum: 8 bytes
    // starting 4 before the end fail as 8 > 4.
    if (length == 0 || address - kRamBase >= kRamSize || length > kRamSize - (address - kRamBase))
        return false;
    impl_->set_debugging(true);
    auto &watches = impl_->debug->watches;
    const BoardDebug::Watch watch{kind, address, length};
    const auto at = std::find(watches.begin(), watches.end(), watch);
    if (on) {
        if (at == watches.end()) watches.push_back(watch);
        return true;
    }
    // Removal needs the same kind, address and length as when it was set; adding a duplicate, by
    // contrast, succeeds and changes nothing.
    if (at == watches.end()) return false;
    watches.erase(at);
    return true;
}

DebugStop Board::debug_run(bool step, Cycle budget, bool going_on) {
    return impl_->debug_run(step, budget, going_on);
}

void Board::request_halt() {
    // Only the atomic flag is touched from the other thread; the debug state exists from the
    // first set_debugging() on, which a debugger calls before it starts that thread.
    if (impl_->debug) impl_->debug->halt.store(true);
}

// Withdraws a halt not yet consumed, which would otherwise end the next debug_run() before it
// starts.
void Board::cancel_halt() {
    if (impl_->debug) impl_->debug->halt.store(false);
}

}  // namespace corvale::sim
