// Cortex-M exception entry and return, which Unicorn leaves to the board (ARMv7-M B1.5.6-8),
// fault escalation, and the reports of a parked processor.
//
// Entry pushes the basic 8-word frame (r0-r3, r12, lr, return address, xPSR) on the main stack,
// aligned to 8 bytes with xPSR bit 9 recording the padding, sets IPSR and the SCB's active
// state, loads LR with EXC_RETURN 0xFFFFFFF9 (thread mode, main stack, basic frame) and the PC
// from the vector table at VTOR. The FP extended frame is never pushed: with lazy stacking the
// hardware only reserves it, and every handler of this firmware parks, so nothing would read it;
// CONTROL.FPCA is left as it is.
#include <fmt/format.h>

#include "core/board_impl.h"
#include "core/register_names.h"
#include "core/timing.h"

namespace corvale::sim {
namespace {

constexpr std::uint32_t kForced = 1u << 30;  // HFSR FORCED
constexpr std::uint32_t kVectTbl = 1u << 1;  // HFSR VECTTBL
constexpr std::uint32_t kShcsrMemFaultEna = 1u << 16, kShcsrBusFaultEna = 1u << 17,
                        kShcsrUsgFaultEna = 1u << 18;

}  // namespace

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

bool BoardCore::enter_exception(unsigned number, std::uint32_t return_address,
                                const std::string &cause) {
    const auto regs = read_core_registers();  // r0..r12, sp, lr, xpsr
    const std::uint32_t sp = regs[13];
    const std::uint32_t xpsr = regs[15];
    const bool pad = (sp & 4u) != 0;
    const std::uint32_t frame = (sp - 32u) & ~7u;
    const std::uint32_t words[8] = {regs[0], regs[1], regs[2], regs[3], regs[12], regs[14],
                                    return_address & ~1u,
                                    // EPSR.T is 1 for any code that runs (Unicorn may not say)
                                    (xpsr & ~(1u << 9)) | (1u << 24) | (pad ? 1u << 9 : 0u)};
    // Stacking writes RAM only: Unicorn's host-side write would go into flash as well.
    const bool in_ram =
        frame - kRamBase < kRamSize && sizeof words <= kRamSize - (frame - kRamBase);
    if (!in_ram || uc_mem_write(uc, frame, words, sizeof words) != UC_ERR_OK) {
        request = Request::None;
        request_stop(
            StopReason::Kind::Fault, return_address,
            fmt::format(
                "cannot push the {} exception frame: the stack pointer 0x{:08x} is outside RAM "
                "(entered for: {})",
                exception_name(number), sp, cause));
        return false;
    }
    const std::uint32_t vector_address = scb->vtor() + 4u * number;
    std::uint32_t vector = 0;
    if (uc_mem_read(uc, vector_address, &vector, 4) != UC_ERR_OK || (vector & 1u) == 0) {
        scb->record_fault(0, kVectTbl, std::nullopt, std::nullopt);
        request = Request::None;
        request_stop(
            StopReason::Kind::Fault, return_address,
            fmt::format("bad vector for {}: word at 0x{:08x} holds 0x{:08x} (entered for: {})",
                        exception_name(number), vector_address, vector, cause));
        return false;
    }
    set_reg(UC_ARM_REG_SP, frame);
    set_reg(UC_ARM_REG_LR, kExcReturnThreadMsp);
    // Handler mode: IPSR holds the exception number; the IT state is cleared, Thumb stays set.
    set_reg(UC_ARM_REG_XPSR, (xpsr & 0xF800'0000u) | (1u << 24) | number);
    set_reg(UC_ARM_REG_IPSR, number);
    set_reg(UC_ARM_REG_PC, vector & ~1u);
    scb->set_active(number);
    current_exception = number;
    exception_cause = cause;
    cycles += timing::kExceptionEntry;
    last.valid = false;
    snapshot.valid = false;
    side_effects = true;
    check_stack();
    return true;
}

void BoardCore::take_fault() {
    const PendingFault f = fault;
    unsigned number = f.kind;
    std::uint32_t hfsr = f.hfsr;
    std::string cause;
    if (number == kHardFault) {
        cause = fmt::format("HardFault: {}", f.detail);
    } else {
        const std::uint32_t enable = number == kUsageFault ? kShcsrUsgFaultEna
                                     : number == kBusFault ? kShcsrBusFaultEna
                                                           : kShcsrMemFaultEna;
        // A fault in a handler of the same or higher priority escalates too; every handler of
        // this system is at least as urgent as the configurable faults' reset priority.
        const bool enabled = (scb->shcsr() & enable) != 0 && current_exception == kThread;
        cause =
            fmt::format("{}{} {}", exception_name(number), enabled ? ":" : " escalated,", f.detail);
        if (!enabled) {
            number = kHardFault;
            hfsr |= kForced;
        }
    }
    if (current_exception == kHardFault || current_exception == kNmi) {
        request = Request::None;
        request_stop(StopReason::Kind::Fault, f.pc,
                     fmt::format("lockup: a fault inside the {} handler ({})",
                                 exception_name(current_exception), cause));
        return;
    }
    scb->record_fault(f.cfsr, hfsr, f.bfar, std::nullopt);
    enter_exception(number, f.pc, cause);
}

void BoardCore::exception_return() {
    const std::uint32_t sp = reg(UC_ARM_REG_SP);
    std::uint32_t words[8] = {};
    if (uc_mem_read(uc, sp, words, sizeof words) != UC_ERR_OK) {
        request = Request::None;
        request_stop(
            StopReason::Kind::Fault, reg(UC_ARM_REG_PC),
            fmt::format("exception return with the stack pointer 0x{:08x} outside RAM", sp));
        return;
    }
    static const int ids[] = {UC_ARM_REG_R0, UC_ARM_REG_R1,  UC_ARM_REG_R2,
                              UC_ARM_REG_R3, UC_ARM_REG_R12, UC_ARM_REG_LR};
    for (int i = 0; i < 6; ++i) set_reg(ids[i], words[i]);
    const std::uint32_t xpsr = words[7];
    set_reg(UC_ARM_REG_SP, sp + 32u + ((xpsr >> 9) & 1u) * 4u);
    set_reg(UC_ARM_REG_XPSR, xpsr & ~(1u << 9));
    set_reg(UC_ARM_REG_IPSR, xpsr & 0x1FFu);
    set_reg(UC_ARM_REG_PC, words[6] & ~1u);
    current_exception = xpsr & 0x1FFu;
    scb->set_active(current_exception);
    last.valid = false;
    snapshot.valid = false;
    side_effects = true;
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
