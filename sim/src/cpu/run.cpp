// The CPU: Unicorn set-up, the hooks, the run loop and the dispatcher that gives each of its
// passes to an engine (cpu/engine.h), and the cycle accounting.
//
// Cycles are charged per block: the block hook commits the previous block's cost (plus the
// branch refill when execution did not fall through) and notes where the new block starts.
// Unicorn keeps the PC exact inside a block only under a per-instruction hook, which costs a
// factor of four, so an access's instruction is found instead: among the block's loads or stores
// from the last one found, the first whose address, computed from the registers as they stand
// (Unicorn has them up to date at every memory access), covers the accessed address. Its cycle
// is the block's start cycle plus the costs before it.
#include <fmt/format.h>

#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "board/board_impl.h"
#include "cpu/conditions.h"
#include "board/register_names.h"
#include "cpu/timing.h"

namespace corvale::sim {
namespace {

void check(uc_err err, const char *what) {
    if (err != UC_ERR_OK)
        throw std::runtime_error(fmt::format("unicorn: {}: {}", what, uc_strerror(err)));
}

BoardCore &impl(void *user) {
    return *static_cast<BoardCore *>(user);
}

void block_hook(uc_engine *, std::uint64_t address, std::uint32_t size, void *user) {
    if (impl(user).stepping_store) [[unlikely]]
        return;
    impl(user).on_block(static_cast<std::uint32_t>(address), size);
}
void interrupt_hook(uc_engine *, std::uint32_t intno, void *user) {
    impl(user).on_interrupt(intno);
}
bool bad_access_hook(uc_engine *, uc_mem_type type, std::uint64_t address, int size,
                     std::int64_t value, void *user) {
    impl(user).on_bad_access(type, static_cast<std::uint32_t>(address), static_cast<unsigned>(size),
                             static_cast<std::uint32_t>(value));
    return false;  // not handled: Unicorn stops with the error
}

// Unicorn's exception numbers (QEMU's EXCP_*) that reach the interrupt hook.
// Passes of the run loop in a row that may leave the time, the instruction count and the PC as
// they were (a hand-back, a split, an exception entry each move one of them on the next pass).
constexpr unsigned kStillPasses = 64;

constexpr std::uint32_t kExcpUdef = 1, kExcpSwi = 2, kExcpPrefetchAbort = 3, kExcpBkpt = 7,
                        kExcpExceptionExit = 8;

}  // namespace

std::uint32_t BoardCore::reg(int id) const {
    // In a block hook Unicorn's PC still holds wherever it last synchronised it; a run condition
    // asks about the block that is about to run.
    if (id == UC_ARM_REG_PC && condition_pc) return *condition_pc;
    return live ? hot_engine.reg(id) : unicorn_engine.reg(id);
}

void BoardCore::set_reg(int id, std::uint32_t value) {
    check(uc_reg_write(uc, id, &value), "write register");
    // Unicorn's xPSR write leaves the GE bits as they were (an exception return must restore
    // them too): they have a register id of their own.
    if (id == UC_ARM_REG_XPSR) check(uc_reg_write(uc, UC_ARM_REG_XPSR_NZCVQG, &value), "write GE");
}

void BoardCore::open_cpu() {
    check(uc_open(UC_ARCH_ARM, UC_MODE_THUMB, &uc), "open");
    // UC_MODE_MCLASS would ignore the model and run a Cortex-M33; plain Thumb keeps the M4.
    check(uc_ctl_set_cpu_model(uc, UC_CPU_ARM_CORTEX_M4), "select Cortex-M4");
    int model = -1;
    check(uc_ctl_get_cpu_model(uc, &model), "read the CPU model");
    if (model != UC_CPU_ARM_CORTEX_M4)
        throw std::runtime_error("unicorn: the CPU model is not a Cortex-M4");
    std::uint32_t page_size = 0;
    check(uc_ctl_get_page_size(uc, &page_size), "read the page size");
    ram_writes = std::make_unique<RamWritePath>(kRamBase, kRamSize, page_size);
    map_memory();
    uc_hook h;
    check(uc_hook_add(uc, &h, UC_HOOK_BLOCK, reinterpret_cast<void *>(&block_hook), this, 1, 0),
          "block hook");
    check(uc_hook_add(uc, &h, UC_HOOK_INTR, reinterpret_cast<void *>(&interrupt_hook), this, 1, 0),
          "interrupt hook");
    check(uc_hook_add(uc, &h, UC_HOOK_MEM_INVALID, reinterpret_cast<void *>(&bad_access_hook), this,
                      1, 0),
          "memory fault hook");
}

void BoardCore::map_memory() {
    // One flash buffer, mapped at its address and again at 0, where the boot pins alias it.
    check(uc_mem_map_ptr(uc, kFlashBase, kFlashSize, UC_PROT_READ | UC_PROT_EXEC, flash.data()),
          "map flash");
    check(uc_mem_map_ptr(uc, chip::kBootAlias.base, kFlashSize, UC_PROT_READ | UC_PROT_EXEC,
                         flash.data()),
          "map flash alias");
    check(uc_mem_map_ptr(uc, kRamBase, kRamSize, UC_PROT_ALL, ram.data()), "map RAM");
    map_peripherals();
}

void BoardCore::request_stop(StopReason::Kind kind, std::uint32_t pc, std::string message) {
    request.stop(StopReason{kind, pc, exception_name(current_exception),
                            image ? image->function_at(pc) : "", std::move(message)});
}

AccessContext BoardCore::context_of(std::uint32_t pc, std::uint64_t *instructions_at) {
    if (!block) {
        if (instructions_at) *instructions_at = tally.instructions();
        return {pc, tally.cycles()};
    }
    std::uint32_t cost = 0, count = 0;
    if (!block->span_to(pc, cost, count, step_hint)) decoder->span(block->start, pc, cost, count);
    if (instructions_at) *instructions_at = tally.block_instructions() + count;
    return {pc, tally.block_cycle() + cost};
}

std::uint32_t BoardCore::current_pc(std::uint32_t address, unsigned size, bool write) {
    if (!block) return reg(UC_ARM_REG_PC);
    // A load or store in an IT block that its condition skipped made no access. The flags as
    // they stand decide, as they did for it unless a flag-setting instruction of the same IT
    // block lies between the two.
    std::optional<std::uint32_t> nzcv;
    auto taken = [&](const Insn &in) {
        if (in.cond == 0 || in.cond >= 15) return true;  // Capstone: none, or AL
        if (!nzcv) nzcv = reg(UC_ARM_REG_XPSR) >> 28;
        return condition_holds(in.cond - 1u, *nzcv);  // Capstone's codes are ARM's plus one
    };
    const std::uint16_t kind = write ? Insn::kStore : Insn::kLoad;
    std::uint32_t fallback = 0;
    // The block's own list of instructions when the search starts on one of them (it always
    // does: at the block's start or after an instruction found before), the table otherwise.
    std::size_t k = block->step_at_or_after(search_from, step_hint);
    const bool stepped = k < block->steps.size() && block->steps[k].address == search_from;
    if (stepped) {
        // A sole load (store) ahead made this access, and the walk below would find its address
        // in range: the same answer without reading the registers.
        const std::int32_t sole = write ? block->steps[k].sole_store : block->steps[k].sole_load;
        if (sole >= 0) {
            const Block::Step &s = block->steps[static_cast<std::size_t>(sole)];
            step_hint = static_cast<std::size_t>(sole);
            search_from = s.address + s.insn->size;
            return s.address;
        }
    }
    for (std::uint32_t a = search_from; a < block->end;) {
        const Insn *in =
            stepped ? (k < block->steps.size() ? block->steps[k++].insn : nullptr) : decoder->at(a);
        if (!in) break;
        if (stepped) step_hint = k - 1;  // the cycle of the instruction found is looked up next
        if (in->has(kind) && in->mem != Insn::Mem::None && taken(*in)) {
            if (!fallback) fallback = a;
            std::uint32_t lo = 0, hi = 0;
            const std::uint32_t base = in->base == UC_ARM_REG_PC ? ((a + 4) & ~3u) : reg(in->base);
            if (in->mem == Insn::Mem::Single) {
                std::uint32_t ea = base;
                if (!in->post_index) {
                    const std::uint32_t offset =
                        in->index ? reg(in->index) << in->shift
                                  : static_cast<std::uint32_t>(std::abs(in->disp));
                    const bool minus = in->index ? in->subtract : (in->disp < 0 || in->subtract);
                    ea = minus ? base - offset : base + offset;
                }
                lo = ea;
                hi = ea + in->width;
            } else {
                const std::uint32_t length = std::uint32_t{in->count} * in->width;
                lo = in->mem == Insn::Mem::Ascending ? base : base - length;
                hi = lo + length;
            }
            if (address - lo < hi - lo || (size > 1 && address + size - 1 - lo < hi - lo)) {
                // A multiple transfer (or LDRD) may make further accesses: look here again.
                const bool several = in->mem != Insn::Mem::Single || in->width == 8;
                search_from = several ? a : a + in->size;
                return a;
            }
        }
        a += in->size;
    }
    return fallback ? fallback : search_from;
}

// A store is done for the processor once the write buffer holds it (Cortex-M4 TRM 3.3.6):
// its bus error comes later, as an imprecise BusFault (IMPRECISERR, no BFAR) that is pended
// and taken once its priority allows, after the store (ARMv7-M B1.5.8); disabled, it escalates
// to HardFault at once.
void BoardCore::imprecise_bus_fault(std::uint32_t at) {
    constexpr std::uint32_t kImpreciseErr = 1u << 10;
    const Insn *in = decoder->at(at);
    const std::uint32_t next = at + (in ? in->size : 2u);
    if (in) {
        tally.run_one(in->cost);
    }
    passes_it_state();
    set_reg(UC_ARM_REG_PC, next | 1u);
    const std::string detail =
        fmt::format("bus error on a {}-byte write at 0x{:08x} from {} (imprecise)", bad_access.size,
                    bad_access.address, where(at));
    if (!exceptions.fault_enabled(kBusFault)) {
        request.fault(PendingFault{kBusFault, kImpreciseErr, 0, std::nullopt, next, detail});
        return;
    }
    parts.scb().record_fault(kImpreciseErr, 0, std::nullopt, std::nullopt);
    exceptions.set_pending(kBusFault);
    set_exception_due(0);
}

void BoardCore::check_stack() {
    const std::uint32_t sp = reg(UC_ARM_REG_SP);
    std::uint32_t floor = 0;
    if (heap_end_symbol) {
        const std::uint32_t offset = *heap_end_symbol - kRamBase;
        if (offset <= kRamSize - 4) std::memcpy(&floor, ram.data() + offset, 4);
    }
    const bool from_break = floor != 0;
    if (!floor && heap_floor_symbol) floor = *heap_floor_symbol;
    const bool below_floor = floor && sp < floor && sp - kRamBase < kRamSize;
    if (sp >= lowest_sp && !below_floor) return;
    // Only the main stack has the link's room above the heap; a thread's process stack lies
    // wherever its firmware put it (.bss, the heap).
    constexpr std::uint32_t kControlSpsel = 1u << 1;
    if (current_exception == kThread && (reg(UC_ARM_REG_CONTROL) & kControlSpsel)) return;
    if (sp < lowest_sp) lowest_sp = sp;
    if (below_floor) {
        const std::uint32_t pc = reg(UC_ARM_REG_PC);
        request_stop(StopReason::Kind::StackOverflow, pc,
                     fmt::format("stack overflow: sp 0x{:08x} is below the {} 0x{:08x}, in {}", sp,
                                 from_break ? "heap's break" : "end of .bss", floor, where(pc)));
    }
}

void BoardCore::on_block(std::uint32_t address, std::uint32_t size) {
    if (block) {
        tally.commit(block->cost, block->count);
        if (block->ends_in_branch && address != block->end) tally.spend(timing::kBranchRefill);
        constexpr std::uint16_t kEffects = Insn::kStore | Insn::kFp | Insn::kSystem;
        if (effects_from == block->start) {
            if (block->flags & kEffects) watch.side_effect();
        } else if ((block->flags & kEffects) != 0) {
            const int found = block->any(effects_from, block->end, kEffects, step_hint);
            if (found > 0 || (found < 0 && decoder->any(effects_from, block->end, kEffects)))
                watch.side_effect();
        }
        if (block->flags & Insn::kSpWrite) check_stack();
    }
    const Block *next = nullptr;
    if (block) {
        for (const Block *b : block->successors)
            if (b && b->start == address && b->end - b->start == size) next = b;
    }
    if (!next) {
        next = decoder->known(address, size);
        // Unicorn starts a block inside an IT block after a 1 KB boundary: decoded in it.
        if (!next) next = &decoder->decode_block(address, size, itstate_of(reg(UC_ARM_REG_XPSR)));
        // Flash code only: a RAM block must be compared with the code there every time.
        if (block && address - kRamBase >= kRamSize) {
            block->successors[1] = block->successors[0];
            block->successors[0] = next;
        }
    }
    if (!block && handed_over_from) {
        // The board ran the block before this one itself: it learns where that one leads.
        auto &s = handed_over_from->successors;
        if (handed_over_to == address && address - kRamBase >= kRamSize && s[0] != next &&
            s[1] != next) {
            s[1] = s[0];
            s[0] = next;
        }
        handed_over_from = nullptr;
    }
    // Where the board's own run handed back inside a block (or before its first block): no
    // boundary of the code, so none of its checks but the traps, as Unicorn alone would run on;
    // and the block runs on Unicorn once, so the run moves on.
    const bool resumed = address == no_interpret_at && !block;
    if (resumed) no_interpret_at = 0xFFFF'FFFF;
    block = next;
    tally.start_block();
    search_from = address;
    effects_from = address;
    step_hint = 0;

    bool stop = !request.none();
    if (!stop && (block->flags & Insn::kChecked)) {
        const std::uint16_t kinds = block->flags & checks_active;
        if ((kinds & ~block->checks_armed) && arm_checks(*block, kinds)) {
            // (and the block after, whose first instruction may have an alignment hook now)
            request.retranslate(block->start, block->end + ((kinds & Insn::kSpAlign) ? 2u : 0u));
            stop = true;
        }
    }
    if (!stop)
        stop = resumed ? (block->flags & trap_flags) && trap_at(address, *block)
                       : boundary(address, *block);
    if (!stop && (block->flags & Insn::kFixedToFloat) && fp_enabled)
        stop = convert_fixed_to_float(address);
    if (!stop && interpret_ok && !resumed && may_interpret(*block)) {
        request.interpret(*block);
        stop = true;
    }
    if (stop) {
        // Stopped here, the block does not run: nothing of it is charged. Unicorn's PC need not
        // say so once code hooks are in (it may hold a later instruction's): it is set when
        // Unicorn has returned (a PC write from a hook would start the block again).
        block = nullptr;
        // (The board's engine sets it itself, and so does an instruction the board ran.)
        if (request.kind() != Request::Interpret && !stopped_at) stopped_at = address;
        uc_emu_stop(uc);
    }
}

bool BoardCore::boundary_checks(std::uint32_t address, const Block &next) {
    if (!request.none()) return true;
    if (stale.any()) [[unlikely]] {  // flash changed: back to the run loop, on from here
        request.split(address);
        return true;
    }
    if (!imprecise_bus_error.empty()) [[unlikely]] {
        request.fault(PendingFault{kBusFault, 1u << 10, 0, std::nullopt, address,
                                   fmt::format("imprecise bus error ({}), before {}",
                                               imprecise_bus_error, where(address))});
        imprecise_bus_error.clear();
        return true;
    }
    if (tally.cycles() >= schedule.limit()) {
        request_stop(StopReason::Kind::Budget, address,
                     fmt::format("cycle budget reached at {}", where(address)));
        return true;
    }
    if (tally.cycles() >= schedule.exception_due() && exception_check(address)) return true;
    if (next.self_loop && idle_loop(address, next)) [[unlikely]]
        return true;
    if ((next.flags & trap_flags) && trap_at(address, next)) [[unlikely]]
        return true;
    if (condition) {
        condition_pc = address;
        const bool met = (*condition)();
        condition_pc.reset();
        if (met) {
            request_stop(StopReason::Kind::Reached, address, "condition met");
            return true;
        }
    }
    return false;
}

bool BoardCore::idle_loop(std::uint32_t address, const Block &next) {
    // A branch to itself waits for an interrupt, if one may come; else the processor is parked.
    const Cycle wake = wake_cycle(false, false);
    if (wake == kNever) {
        request.clear();
        request.stop(parked_report(address));
        return true;
    }
    if (!options.fast_forward) return false;
    // Straight to the first pass of the loop at or after the wake-up (or the budget's end), as
    // running it would come there.
    const Cycle per = next.cost + timing::kBranchRefill;
    const Cycle target = std::min(wake, schedule.limit());
    const Cycle passes = target > tally.cycles() ? (target - tally.cycles() + per - 1) / per : 0;
    tally.run_passes(passes, per, next.count);
    if (tally.cycles() >= schedule.limit()) {
        request_stop(StopReason::Kind::Budget, address,
                     fmt::format("cycle budget reached at {}", where(address)));
        return true;
    }
    return exception_check(address);
}

bool BoardCore::trap_at(std::uint32_t address, const Block &next) {
    for (;;) {
        if ((next.flags & trap_flags & ~(Insn::kMask | Insn::kSelfLoop)) == 0) {
            // MSR or CPS may unmask an exception: look at the next boundary.
            if (next.flags & Insn::kMask) set_exception_due(0);
            return false;
        }
        std::uint32_t at = address;
        const Insn *in = decoder->at(at);
        while (in && at < next.end && !in->has(trap_flags & ~(Insn::kMask | Insn::kSelfLoop))) {
            at += in->size;
            in = decoder->at(at);
        }
        if (!in || at >= next.end) return false;
        if (next.flags & Insn::kMask) set_exception_due(0);
        if (at != address) {
            // Unicorn runs the block up to the instruction; it is handled at a block's start.
            request.split(at);
            return true;
        }
        if (in->has(Insn::kSleep)) {
            request.sleep(at);
            return true;
        }
        if (in->has(Insn::kStackMsr)) {
            write_stack_pointer(at, *in);
            return true;
        }
        if (!fp_enabled) {
            // CPACR denies CP10/CP11: the first FP instruction faults (NOCP). Unicorn's FPU would
            // run it regardless.
            request.fault(PendingFault{
                kUsageFault, 1u << 19, 0, std::nullopt, at,
                fmt::format("floating-point instruction \"{}\" while CPACR denies the FPU "
                            "(NOCP) in {}",
                            decoder->disassemble(at), where(at))});
            return true;
        }
        // Lazy stacking: the handler's first FP instruction saves the thread's FP registers.
        preserve_fp_state();
    }
}

bool BoardCore::passes_it_state() {
    const std::uint32_t xpsr = reg(UC_ARM_REG_XPSR);
    const unsigned it = itstate_of(xpsr);
    if ((it & 0xF) == 0) return true;
    set_reg(UC_ARM_REG_XPSR, with_itstate(xpsr, it_advance(it)));
    return condition_holds(it >> 4, xpsr >> 28);
}

void BoardCore::on_interrupt(std::uint32_t intno) {
    const std::uint32_t pc = reg(UC_ARM_REG_PC);
    if (!request.none()) return;
    switch (intno) {
        case kExcpSwi:
            // (returning to the instruction after SVC)
            request.exception(kSvCall, pc, fmt::format("SVC from {}", where(pc - 2)), true);
            break;
        case kExcpBkpt:
            request.fault(
                PendingFault{kHardFault, 0, 1u << 31, std::nullopt, pc,
                             fmt::format("breakpoint (BKPT) with no debugger in {}", where(pc))});
            break;
        case kExcpUdef:
            if (invalid_state_fault(pc)) break;
            request.fault(PendingFault{
                kUsageFault, 1u << 16, 0, std::nullopt, pc,
                fmt::format("undefined instruction at 0x{:08x} in {}", pc, where(pc))});
            break;
        case kExcpPrefetchAbort: {
            // A fetch from an execute-never region (0x40000000 up: peripherals, the system
            // area). In a handler, a branch to 0xFxxxxxxx is an exception return (ARMv7-M
            // B1.5.8; exception_return checks the EXC_RETURN value): Unicorn fetches from there.
            // Anything else (a vector of 0xFFFFFFFF too) is a MemManage fault, IACCVIOL
            // (B3.5.1), at that address.
            const std::uint32_t target = pc | 1u;
            if (current_exception != kThread && (target >> 28) == 0xFu) {
                request.exception_return(target);
                break;
            }
            request.fault(
                PendingFault{kMemManage, 1u << 0, 0, std::nullopt, pc,
                             fmt::format("instruction fetch from execute-never 0x{:08x}", pc)});
            break;
        }
        case kExcpExceptionExit:
            request.exception_return(pc | 1u);
            break;
        default:
            request_stop(StopReason::Kind::Fault, pc,
                         fmt::format("the CPU raised exception {} the board does not model, in {}",
                                     intno, where(pc)));
    }
    uc_emu_stop(uc);
}

void BoardCore::on_bad_access(uc_mem_type type, std::uint32_t address, unsigned size,
                              std::uint32_t value) {
    bad_access = BadAccess{true, type, address, size, value};
}

void BoardCore::settle() {
    if (!block) return;
    const std::uint32_t pc = reg(UC_ARM_REG_PC);
    if (pc >= block->start && pc < block->end) {
        std::uint32_t cost = 0, count = 0;
        if (!block->span_to(pc, cost, count, step_hint))
            decoder->span(block->start, pc, cost, count);
        tally.commit(cost, count);
    } else {
        tally.commit(block->cost, block->count);
        if (block->ends_in_branch && pc != block->end) tally.spend(timing::kBranchRefill);
    }
    if (block->flags & (Insn::kStore | Insn::kFp | Insn::kSystem)) watch.side_effect();
    const bool sp_moved = block->flags & Insn::kSpWrite;
    block = nullptr;
    if (sp_moved) check_stack();
}

namespace {

// The models at the moment a run stops, so what tests and views read (the console above all) is
// up to date. A parked processor spins on while the serial line finishes the frames it has
// started, as on the chip: time runs on until USART2 has sent its last one (past the run's
// budget too: a parked run is over, and its last characters are what it printed last).
void settle_at_stop(BoardCore &b, const StopReason &stop) {
    b.sync_models(b.tally.cycles());
    if (stop.kind != StopReason::Kind::Parked) return;
    for (Cycle next = b.parts.usart2().next_event(); next != kNever;
         next = b.parts.usart2().next_event()) {
        b.tally.advance_to(std::max(b.tally.cycles(), next));
        b.sync_models(b.tally.cycles());
    }
}

}  // namespace

StopReason BoardCore::run(Cycle budget, std::optional<std::uint32_t> until,
                          const std::function<bool()> *cond) {
    if (!image) throw std::logic_error("Board: no image loaded");
    condition = cond;
    schedule.start_run(budget >= kNever - tally.cycles() ? kNever : tally.cycles() + budget,
                       cond != nullptr);
    // The board runs hot code itself only where no stop address is to be met inside it.
    interpret_ok = !until;
    // An address the code never reaches when no stop address is asked for.
    const std::uint64_t end = until ? (*until & ~1u) : 0xFFFF'FFFFu;
    std::uint32_t split = 0;  // when set, run only up to here (an FP instruction to fault on)
    struct {
        Cycle cycles;
        std::uint64_t instructions;
        std::uint32_t pc;
        unsigned passes;
    } still{tally.cycles(), tally.instructions(), reg(UC_ARM_REG_PC),
            0};  // where the last pass started
    for (;;) {
        request.clear();
        bad_access = {};
        if (sleep.asleep()) [[unlikely]] {
            sleep_on();
            if (request.stopping()) {
                end_condition();
                settle_at_stop(*this, request.report());
                return request.report();
            }
        }
        if (stale.any()) [[unlikely]]
            refresh_flash_code();
        const std::uint32_t pc = reg(UC_ARM_REG_PC);
        if (split && pc == split) split = 0;
        if (until && pc == end) {
            end_condition();
            StopReason reached{StopReason::Kind::Reached, pc, exception_name(current_exception),
                               image->function_at(pc), fmt::format("reached {}", where(pc))};
            settle_at_stop(*this, reached);
            return reached;
        }
        // Every pass through this loop meets the budget at the next block boundary, and so must
        // move the run on: a pass that ran nothing, many times over, is the board's own fault,
        // reported rather than spun on.
        if (tally.cycles() == still.cycles && tally.instructions() == still.instructions &&
            pc == still.pc) {
            if (++still.passes > kStillPasses) {
                request_stop(StopReason::Kind::Fault, pc,
                             fmt::format("the board made no progress at {} (an error of the "
                                         "board, not of the firmware)",
                                         where(pc)));
                end_condition();
                return request.report();
            }
        } else {
            still = {tally.cycles(), tally.instructions(), pc, 0};
        }
        if (reset_in_arm_state) {
            reset_in_arm_state = false;
            if (invalid_state_fault(pc)) {
                take_fault(request.pending_fault());
                if (request.stopping()) {
                    end_condition();
                    settle_at_stop(*this, request.report());
                    return request.report();
                }
                continue;
            }
        }
        // A stop address inside the cut-off part of the block comes first.
        const std::uint64_t stop_at = split && !(until && end > pc && end < split) ? split : end;
        for (Engine *engine = &unicorn_engine; engine; engine = dispatch(*engine))
            engine->run_pass(pc, stop_at);
        switch (request.kind()) {
            case Request::None:
                continue;  // the stop address (reported above) or a return of Unicorn's own
            case Request::Stop:
                end_condition();
                settle_at_stop(*this, request.report());
                return request.report();
            case Request::Split:
                split = request.at();
                continue;
            case Request::HandBack:
            case Request::Resume:
                continue;
            case Request::Retranslate: {
                const RamWritePath::Active fast_stores(*ram_writes);
                uc_ctl_remove_cache(uc, request.retranslate_from(), request.retranslate_to());
                continue;
            }
            case Request::Exception:
                if (!enter_exception(request.exception_number(), request.return_address(),
                                     request.cause()))
                    break;
                continue;
            case Request::Synchronous:
                take_synchronous(request.exception_number(), request.return_address(),
                                 request.cause());
                if (request.stopping()) break;
                continue;
            case Request::Sleep:
                sleep_hint(request.at());
                if (request.stopping()) break;
                continue;
            case Request::Reset:
                system_reset();
                continue;
            case Request::Fault:
                take_fault(request.pending_fault());
                if (request.stopping()) break;
                continue;
            case Request::ExceptionReturn:
                exception_return(request.exc_return());
                if (request.stopping()) break;
                continue;
            case Request::Interpret:
                continue;  // not left by interpret()
        }
        end_condition();
        settle_at_stop(*this, request.report());
        return request.report();
    }
}

}  // namespace corvale::sim
