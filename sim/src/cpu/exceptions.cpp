// Cortex-M exception entry and return, which Unicorn leaves to the board (ARMv7-M B1.5.6-8),
// synchronous exceptions and fault escalation, and the reports of a parked processor.
//
// Entry pushes the 8-word frame (r0-r3, r12, lr, return address, xPSR) on the stack in use (the
// process stack from thread mode with CONTROL.SPSEL set), aligned to 8 bytes when CCR.STKALIGN
// is set, xPSR bit 9 recording the padding. With CONTROL.FPCA set the frame is the extended one
// (26 words: S0-S15 and FPSCR above the basic frame): with FPCCR.LSPEN clear the FP registers are
// pushed at once; with it set the space is only reserved (LSPACT, FPCAR) and the board pushes
// them at the handler's first FP instruction (preserve_fp_state). Entry clears CONTROL.SPSEL and
// FPCA, loads LR with the EXC_RETURN value for the frame (0xFFFFFFF1/F9/FD, E1/E9/ED with the FP
// frame), sets IPSR and the exception's active state, and the PC from the vector table at VTOR.
// Return deactivates the exception; when another pending one may preempt the priority returned
// to, it is entered at once on the same frame (tail-chaining), else the frame is popped.
// Exceptions are taken at block boundaries (Unicorn's translated blocks), so a pend by a store
// is taken after the block's last instruction (a DSB/ISB after it ends the block there); one of
// higher priority pending at entry preempts at the handler's first block (no late arrival).
#include <fmt/format.h>

#include "board/board_impl.h"
#include "board/register_names.h"
#include "cpu/timing.h"

namespace corvale::sim {

std::string exception_name(unsigned number) {
    switch (number) {
        case kThread:
            return "";
        case 1:
            return "Reset";
        case kNmi:
            return "NMI";
        case kHardFault:
            return "HardFault";
        case kMemManage:
            return "MemManage";
        case kBusFault:
            return "BusFault";
        case kUsageFault:
            return "UsageFault";
        case kSvCall:
            return "SVCall";
        case kDebugMonitor:
            return "DebugMonitor";
        case kPendSv:
            return "PendSV";
        case kSysTick:
            return "SysTick";
        default:
            return number >= 16 ? fmt::format("IRQ{}", number - 16)
                                : fmt::format("exception {}", number);
    }
}

namespace {

constexpr std::uint32_t kForced = 1u << 30;                                   // HFSR FORCED
constexpr std::uint32_t kVectTbl = 1u << 1;                                   // HFSR VECTTBL
constexpr std::uint32_t kInvPc = 1u << 18;                                    // CFSR UFSR INVPC
constexpr std::uint32_t kStkAlign = 1u << 9;                                  // CCR STKALIGN
constexpr std::uint32_t kNpriv = 1u << 0, kSpsel = 1u << 1, kFpca = 1u << 2;  // CONTROL
constexpr std::uint32_t kBasicFrame = 0x20, kExtendedFrame = 0x68, kFpArea = 0x20;

bool in_ram(std::uint32_t address, std::uint32_t size) {
    return address - kRamBase < kRamSize && size <= kRamSize - (address - kRamBase);
}

}  // namespace

int BoardCore::execution_priority(bool ignore_primask) const {
    const bool primask = !ignore_primask && (reg(UC_ARM_REG_PRIMASK) & 1u) != 0;
    const bool faultmask = (reg(UC_ARM_REG_FAULTMASK) & 1u) != 0;
    const auto basepri = static_cast<std::uint8_t>(reg(UC_ARM_REG_BASEPRI));
    return exceptions.execution_priority(primask, faultmask, basepri);
}

void BoardCore::update_traps() {
    const bool lspact = (parts.scb().fpccr() & Scb::kFpccrLspact) != 0;
    trap_flags = Insn::kSleep | Insn::kMask | Insn::kStackMsr | Insn::kSelfLoop |
                 ((!fp_enabled || lspact) ? Insn::kFp : 0);
}

bool BoardCore::exception_check(std::uint32_t address) {
    // A timed model's event come due (which the due exception check includes) is met here, by the
    // exception state's sample, not at every boundary until the next access to it.
    sync_interrupt_sources(tally.cycles());
    exceptions.sample_at(tally.cycles());
    set_exception_due(kNever);
    if (watchdog_reset) [[unlikely]] {
        request.system_reset();
        return true;
    }
    const unsigned n = exceptions.highest_pending();
    if (n != 0 && exceptions.group_priority(n) < execution_priority()) {
        request.exception(n, address,
                          fmt::format("{} {}, taken in {}", exception_name(n),
                                      n >= kSysTick ? "interrupt" : "pending", where(address)));
        return true;
    }
    // Nothing may be taken now: look again when SysTick or another source next interrupts, a
    // watchdog or the flash interface has an event, or something changes.
    set_exception_due(
        std::min({parts.systick().interrupt_due(), timed.next_interrupt(), timed.extra_due()}));
    return false;
}

Cycle BoardCore::wake_cycle(bool ignore_primask, bool any) {
    exceptions.sample_at(tally.cycles());
    if (watchdog_reset) return tally.cycles();
    const int priority = execution_priority(ignore_primask);
    const unsigned n = exceptions.highest_pending();
    if (n != 0 && exceptions.group_priority(n) < priority) return tally.cycles();
    // The sources that pend exceptions by themselves: SysTick and WWDG's early wakeup; and a
    // watchdog's reset comes whatever the masks.
    Cycle wake = std::min(parts.iwdg().expiry(), parts.wwdg().expiry());
    const Cycle tick = parts.systick().interrupt_due();
    if (tick != kNever && (any || exceptions.group_priority(kSysTick) < priority))
        wake = std::min(wake, tick);
    const Cycle early = parts.wwdg().interrupt_due();
    if (early != kNever && exceptions.irq_enabled(Wwdg::kIrq) &&
        (any || exceptions.group_priority(16 + Wwdg::kIrq) < priority))
        wake = std::min(wake, early);
    return wake == kNever ? kNever : std::max(wake, tally.cycles());
}

void BoardCore::sleep_hint(std::uint32_t at) {
    const Insn *in = decoder->at(at);
    std::uint16_t op = 0;
    uc_mem_read(uc, at + (in && in->size == 4 ? 2 : 0), &op, 2);
    tally.run_one(in ? in->cost : 1);
    set_reg(UC_ARM_REG_PC, at + (in ? in->size : 2));
    watch.forget();
    // The hint number (2 WFE, 3 WFI, 4 SEV): bits 7:4 of the 16-bit encoding, 3:0 of the
    // 32-bit one's second halfword.
    const unsigned hint = in && in->size == 4 ? op & 0xFu : (op >> 4) & 0xFu;
    switch (hint) {
        case 4:
            sleep.set_event();
            return;
        case 2:
            if (sleep.take_event()) return;
            sleep.sleep(SleepState::Mode::Wfe);
            break;
        default:
            sleep.sleep(SleepState::Mode::Wfi);
            break;
    }
    sleep_on();
}

void BoardCore::sleep_on() {
    const bool wfe = sleep.mode() == SleepState::Mode::Wfe;
    const bool sevonpend = wfe && (parts.scb().scr() & Scb::kScrSevOnPend) != 0;
    const std::uint32_t pc = reg(UC_ARM_REG_PC);
    // On from one timed model's event to the next (a model may pend an interrupt there) until
    // an exception wakes the core. WFI wakes on an interrupt PRIMASK holds back (which is then
    // not taken); WFE only with SEVONPEND, which wakes it on any exception becoming pending.
    // With nothing to wake it, models that keep having events are followed as long as a poll
    // loop would be before it is called stuck; with an interrupt source's line still to come,
    // or EXTI waiting for an edge on a pin (the button may come), up to the budget. WFE also
    // wakes on an event (EXTI's EMR) that came while it slept.
    const auto wake_at = [&] {
        return wfe && sleep.event() ? tally.cycles() : wake_cycle(!wfe, sevonpend);
    };
    const auto nothing_to_come = [&] {
        return timed.next_interrupt() == kNever && parts.exti().armed_lines() == 0 &&
               !awaiting_input();
    };
    Cycle wake = wake_at();
    const Cycle asleep_at = tally.cycles();
    for (;;) {
        const Cycle event = timed.next_event();
        if (wake <= event || event > schedule.limit()) break;
        // An interrupt a source will raise may yet wake it, however far off. A model not synced
        // since before the sleep can name an event before it: no time asleep yet.
        const Cycle asleep_for = event > asleep_at ? event - asleep_at : 0;
        if (wake == kNever && asleep_for > stuck_cycles() && nothing_to_come()) break;
        if (event > tally.cycles()) {
            sleep.add_slept(event - tally.cycles());
            tally.advance_to(event);
        }
        sync_models(tally.cycles());
        wake = wake_at();
    }
    if (wake == kNever && nothing_to_come()) {
        sleep.wake();
        const std::string function = image ? image->function_at(pc) : "";
        request_stop(StopReason::Kind::Stuck, pc,
                     fmt::format("sleeps for ever in {}: no enabled interrupt can wake it",
                                 function.empty() ? "unknown code" : function));
        return;
    }
    const Cycle until = std::min(wake, schedule.limit());
    if (until > tally.cycles()) {
        sleep.add_slept(until - tally.cycles());
        tally.advance_to(until);
    }
    sync_models(tally.cycles());
    set_exception_due(0);
    if (wake > schedule.limit()) {
        request_stop(StopReason::Kind::Budget, pc,
                     fmt::format("cycle budget reached asleep at {}", where(pc)));
        return;
    }
    sleep.wake();
    if (wfe) sleep.clear_event();
}

// Unprivileged thread mode to privileged, with the stacks where they are: CONTROL.nPRIV is
// cleared from handler mode, where Unicorn takes the write and leaves SPSEL's stack alone.
void BoardCore::leave_unprivileged_thread() {
    const std::uint32_t control = reg(UC_ARM_REG_CONTROL);
    set_reg(UC_ARM_REG_IPSR, kHardFault);
    set_reg(UC_ARM_REG_CONTROL, control & ~kNpriv);
    set_reg(UC_ARM_REG_IPSR, 0);
}

bool BoardCore::enter_exception(unsigned number, std::uint32_t return_address,
                                const std::string &cause, bool thumb) {
    const auto regs = read_core_registers();  // r0..r12, sp, lr, xpsr
    const std::uint32_t control = reg(UC_ARM_REG_CONTROL);
    const bool from_thread = current_exception == kThread;
    const bool on_psp = from_thread && (control & kSpsel) != 0;
    const bool fp_frame = (control & kFpca) != 0;
    // (Bits 1:0 of SP are zero: a write Unicorn ran just before may have set them.)
    const std::uint32_t sp = regs[13] & ~3u;
    const std::uint32_t xpsr = regs[15];
    const bool align8 = fp_frame || (parts.scb().ccr() & kStkAlign) != 0;
    const std::uint32_t size = fp_frame ? kExtendedFrame : kBasicFrame;
    const std::uint32_t frame = (sp - size) & (align8 ? ~7u : ~3u);
    const bool pad = frame + size != sp;
    std::uint32_t words[26] = {
        regs[0], regs[1], regs[2], regs[3], regs[12], regs[14], return_address & ~1u,
        // EPSR.T is 1 for any code that runs (Unicorn may not say),
        // 0 where running with it clear is the fault (INVSTATE)
        (xpsr & ~(1u << 9 | 1u << 24)) | (thumb ? 1u << 24 : 0u) | (pad ? 1u << 9 : 0u)};
    const bool lazy = fp_frame && (parts.scb().fpccr() & Scb::kFpccrLspen) != 0;
    if (fp_frame && !lazy) {
        for (unsigned i = 0; i < 16; ++i) words[8 + i] = reg(kFpRegisterIds[i]);
        words[24] = reg(UC_ARM_REG_FPSCR);
    }
    // Stacking writes RAM only: Unicorn's host-side write would go into flash as well. A lazy
    // frame's FP area is reserved, not written.
    const std::uint32_t written = lazy ? kBasicFrame : size;
    if (!in_ram(frame, size) || uc_mem_write(uc, frame, words, written) != UC_ERR_OK) {
        request.clear();
        request_stop(
            StopReason::Kind::Fault, return_address,
            fmt::format(
                "cannot push the {} exception frame: the stack pointer 0x{:08x} is outside RAM "
                "(entered for: {})",
                exception_name(number), sp, cause));
        return false;
    }
    const std::optional<std::uint32_t> vector = read_vector(number, return_address, cause);
    if (!vector) return false;
    if (lazy) {
        parts.scb().set_lazy_state(true, frame + kFpArea);
        update_traps();
    }
    // CONTROL first, still in thread mode, so Unicorn swaps to the main stack with SPSEL
    // (privileged: Unicorn drops the write from unprivileged thread mode).
    if (from_thread && (control & kNpriv)) leave_unprivileged_thread();
    set_reg(UC_ARM_REG_CONTROL, control & ~(kNpriv | kSpsel | kFpca));
    // Handler mode: IPSR holds the exception number; the IT state is cleared, Thumb stays set.
    set_reg(UC_ARM_REG_XPSR, (xpsr & 0xF800'0000u) | (1u << 24) | number);
    set_reg(UC_ARM_REG_IPSR, number);
    if (control & kNpriv) set_reg(UC_ARM_REG_CONTROL, reg(UC_ARM_REG_CONTROL) | kNpriv);
    set_reg(on_psp ? UC_ARM_REG_PSP : UC_ARM_REG_SP, frame);
    set_reg(UC_ARM_REG_LR,
            0xFFFF'FFE1u | (fp_frame ? 0u : 0x10u) | (from_thread ? 8u : 0u) | (on_psp ? 4u : 0u));
    set_reg(UC_ARM_REG_PC, *vector & ~1u);
    exceptions.activate(number);
    exceptions.set_current(number);
    current_exception = number;
    exception_cause = cause;
    tally.spend(timing::kExceptionEntry + (fp_frame && !lazy ? timing::kFpContext : 0u));
    sleep.set_event();
    set_exception_due(0);  // a higher priority may arrive late
    watch.forget();
    watch.side_effect();
    check_stack();
    return true;
}

void BoardCore::take_synchronous(unsigned number, std::uint32_t return_address, std::string cause,
                                 bool enabled, bool thumb) {
    const int priority = execution_priority();
    if (!enabled || exceptions.group_priority(number) >= priority) {
        if (priority <= exceptions.priority(kHardFault)) {
            // HardFault cannot preempt either (B1.5.15): the processor locks up.
            request.clear();
            request_stop(StopReason::Kind::Fault, return_address,
                         current_exception == kHardFault || current_exception == kNmi
                             ? fmt::format("lockup: a fault inside the {} handler ({})",
                                           exception_name(current_exception), cause)
                             : fmt::format("lockup: a fault with FAULTMASK set ({})", cause));
            return;
        }
        parts.scb().record_fault(0, kForced, std::nullopt, std::nullopt);
        number = kHardFault;
    }
    enter_exception(number, return_address, cause, thumb);
}

void BoardCore::take_fault(PendingFault f) {
    std::string cause;
    if (f.kind == kHardFault) {
        cause = fmt::format("HardFault: {}", f.detail);
    } else {
        // A disabled fault, or one that cannot preempt the running priority, escalates.
        const bool taken = exceptions.fault_enabled(f.kind) &&
                           exceptions.group_priority(f.kind) < execution_priority();
        cause =
            fmt::format("{}{} {}", exception_name(f.kind), taken ? ":" : " escalated,", f.detail);
    }
    parts.scb().record_fault(f.cfsr, f.hfsr, f.bfar, std::nullopt);
    take_synchronous(f.kind, f.pc, cause, exceptions.fault_enabled(f.kind), f.thumb);
}

void BoardCore::preserve_fp_state() {
    const std::uint32_t area = parts.scb().fpcar();
    std::uint32_t words[17] = {};
    for (unsigned i = 0; i < 16; ++i) words[i] = reg(kFpRegisterIds[i]);
    words[16] = reg(UC_ARM_REG_FPSCR);
    if (in_ram(area, sizeof words)) uc_mem_write(uc, area, words, sizeof words);
    // The FP instruction waits for the save: charged to the block it starts (on_block has
    // taken the block's start cycle already).
    tally.delay_block(timing::kFpContext);
    parts.scb().set_lazy_state(false, area);
    update_traps();
}

void BoardCore::exception_return(std::uint32_t exc_return) {
    const unsigned returning = current_exception;
    const std::uint32_t kind = exc_return & 0xFu;
    const bool valid = (exc_return & 0x0FFF'FFE0u) == 0x0FFF'FFE0u &&
                       (kind == 0x1 || kind == 0x9 || kind == 0xD) && exceptions.active(returning);
    if (!valid) {
        take_fault(
            PendingFault{kUsageFault, kInvPc, 0, std::nullopt, reg(UC_ARM_REG_PC),
                         fmt::format("exception return with EXC_RETURN 0x{:08x} from {} (INVPC)",
                                     exc_return, exception_name(returning))});
        return;
    }
    if (returning != kNmi) set_reg(UC_ARM_REG_FAULTMASK, 0);
    exceptions.deactivate(returning);
    set_exception_due(0);
    watch.forget();
    watch.side_effect();

    // Tail-chaining: the frame stays for the next handler, which returns with the same value.
    exceptions.sample_at(tally.cycles());
    const unsigned next = exceptions.highest_pending();
    if (next != 0 && exceptions.group_priority(next) < execution_priority()) {
        chain_exception(
            next, exc_return,
            fmt::format("{} {}, tail-chained from {}", exception_name(next),
                        next >= kSysTick ? "interrupt" : "pending", exception_name(returning)));
        return;
    }
    tally.spend(timing::kExceptionReturn);
    pop_frame(exc_return);
}

// The handler's address for `number` from the vector table at VTOR; none, after stopping the run
// as the chip's fault on a vector fetch would (HFSR.VECTTBL), for a word that cannot be read or
// lacks the Thumb bit.
std::optional<std::uint32_t> BoardCore::read_vector(unsigned number, std::uint32_t pc,
                                                    const std::string &cause) {
    const std::uint32_t vector_address = parts.scb().vtor() + 4u * number;
    std::uint32_t vector = 0;
    if (uc_mem_read(uc, vector_address, &vector, 4) == UC_ERR_OK && (vector & 1u) != 0)
        return vector;
    parts.scb().record_fault(0, kVectTbl, std::nullopt, std::nullopt);
    request.clear();
    request_stop(StopReason::Kind::Fault, pc,
                 fmt::format("bad vector for {}: word at 0x{:08x} holds 0x{:08x} (entered for: {})",
                             exception_name(number), vector_address, vector, cause));
    return std::nullopt;
}

void BoardCore::chain_exception(unsigned number, std::uint32_t exc_return,
                                const std::string &cause) {
    const std::optional<std::uint32_t> vector = read_vector(number, reg(UC_ARM_REG_PC), cause);
    if (!vector) return;
    set_reg(UC_ARM_REG_CONTROL, reg(UC_ARM_REG_CONTROL) & ~kFpca);
    set_reg(UC_ARM_REG_XPSR, (reg(UC_ARM_REG_XPSR) & 0xF800'0000u) | (1u << 24) | number);
    set_reg(UC_ARM_REG_IPSR, number);
    set_reg(UC_ARM_REG_LR, exc_return);
    set_reg(UC_ARM_REG_PC, *vector & ~1u);
    exceptions.activate(number);
    exceptions.set_current(number);
    current_exception = number;
    exception_cause = cause;
    tally.spend(timing::kTailChain);
    sleep.set_event();
}

void BoardCore::pop_frame(std::uint32_t exc_return) {
    const bool to_thread = (exc_return & 8u) != 0;
    const bool psp = (exc_return & 4u) != 0;
    const bool fp_frame = (exc_return & 0x10u) == 0;
    const std::uint32_t sp = reg(psp ? UC_ARM_REG_PSP : UC_ARM_REG_MSP);
    const std::uint32_t size = fp_frame ? kExtendedFrame : kBasicFrame;
    std::uint32_t words[26] = {};
    if (!in_ram(sp, size) || uc_mem_read(uc, sp, words, size) != UC_ERR_OK) {
        request.clear();
        request_stop(
            StopReason::Kind::Fault, reg(UC_ARM_REG_PC),
            fmt::format("exception return with the stack pointer 0x{:08x} outside RAM", sp));
        return;
    }
    static const int ids[] = {UC_ARM_REG_R0, UC_ARM_REG_R1,  UC_ARM_REG_R2,
                              UC_ARM_REG_R3, UC_ARM_REG_R12, UC_ARM_REG_LR};
    for (int i = 0; i < 6; ++i) set_reg(ids[i], words[i]);
    if (fp_frame) {
        if (parts.scb().fpccr() & Scb::kFpccrLspact) {
            // The handler never used the FPU: its registers still hold the thread's values.
            parts.scb().set_lazy_state(false, parts.scb().fpcar());
            update_traps();
        } else {
            for (unsigned i = 0; i < 16; ++i) set_reg(kFpRegisterIds[i], words[8 + i]);
            set_reg(UC_ARM_REG_FPSCR, words[24]);
            tally.spend(timing::kFpContext);
        }
    }
    const std::uint32_t xpsr = words[7];
    const unsigned ipsr = xpsr & 0x1FFu;
    // nPRIV comes back last: Unicorn drops CONTROL and stack pointer writes from unprivileged
    // thread mode.
    const std::uint32_t control = reg(UC_ARM_REG_CONTROL) & ~(kSpsel | kFpca);
    if (control & kNpriv) set_reg(UC_ARM_REG_CONTROL, control & ~kNpriv);
    set_reg(UC_ARM_REG_XPSR, xpsr & ~(1u << 9));
    set_reg(UC_ARM_REG_IPSR, ipsr);
    // Back in thread mode first, so Unicorn swaps to the process stack with SPSEL.
    const std::uint32_t restored =
        control | (to_thread && psp ? kSpsel : 0u) | (fp_frame ? kFpca : 0u);
    set_reg(UC_ARM_REG_CONTROL, restored & ~kNpriv);
    set_reg(psp ? UC_ARM_REG_PSP : UC_ARM_REG_MSP, sp + size + ((xpsr >> 9) & 1u) * 4u);
    if (control & kNpriv) set_reg(UC_ARM_REG_CONTROL, restored);
    set_reg(UC_ARM_REG_PC, words[6] & ~1u);
    current_exception = ipsr;
    exceptions.set_current(ipsr);
    check_stack();
    if (to_thread && (parts.scb().scr() & Scb::kScrSleepOnExit) != 0) {
        sleep.sleep(SleepState::Mode::Wfi);
        sleep_on();
    }
}

StopReason BoardCore::parked_report(std::uint32_t pc) {
    const std::string function = image ? image->function_at(pc) : "";
    const std::string name = function.empty() ? "unknown code" : function;
    std::string mode = current_exception == kThread
                           ? "thread mode"
                           : fmt::format("{} handler mode", exception_name(current_exception));
    std::string why;
    if (current_exception != kThread) {
        why = exception_cause;
    } else if (function == "Reset_Handler") {
        why = "main returned";
    } else if (function == "_exit") {
        why = "_exit called";
    }
    std::string message = fmt::format("parked in {} (0x{:08x}) in {}", name, pc, mode);
    if (!why.empty()) message += ": " + why;
    return StopReason{StopReason::Kind::Parked, pc, exception_name(current_exception), function,
                      message};
}

}  // namespace corvale::sim
