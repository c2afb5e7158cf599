// Unicorn's side of the engine interface (cpu/engine.h): a pass is one uc_emu_start, ended by the
// block hook's request, the stop address or an error of Unicorn's, which becomes the fault the
// chip raises (an undefined instruction, INVSTATE, a bus error on a fetch or a read, an
// imprecise one after a write) or a store the flash interface takes.
#include <fmt/format.h>

#include "board/board_impl.h"

namespace corvale::sim {

void UnicornEngine::run_pass(std::uint32_t pc, std::uint64_t stop_at) {
    // Unicorn compiles its stop check into the code it translates: code translated while
    // another stop address was set would run past this one, so it is translated afresh.
    uc_err err = UC_ERR_OK;
    {
        const RamWritePath::Active fast_stores(*b_.ram_writes);
        if (stop_at != 0xFFFF'FFFFu)
            uc_ctl_remove_cache(b_.uc, static_cast<std::uint32_t>(stop_at),
                                static_cast<std::uint32_t>(stop_at) + 2);
        err = uc_emu_start(b_.uc, pc | 1u, stop_at, 0, 0);
    }
    if (b_.stopped_at) {
        b_.set_reg(UC_ARM_REG_PC, *b_.stopped_at | 1u);  // bit 0: Thumb state
        b_.stopped_at.reset();
    }
    if (err != UC_ERR_OK && b_.request.none()) fault_detected(err);
    b_.settle();
}

void UnicornEngine::fault_detected(uc_err err) {
    using PendingFault = BoardCore::PendingFault;
    const auto &bad = b_.bad_access;
    // The PC is the block's start: find the instruction.
    std::uint32_t at = b_.reg(UC_ARM_REG_PC);
    if (err == UC_ERR_INSN_INVALID && b_.invalid_state_fault(at)) {
        // (a branch to ARM state, or an even reset vector)
    } else if (err == UC_ERR_INSN_INVALID) {
        b_.request.fault(PendingFault{kUsageFault, 1u << 16, 0, std::nullopt, at,
                                      fmt::format("undefined instruction \"{}\" at 0x{:08x} in {}",
                                                  b_.decoder->disassemble(at), at, b_.where(at))});
    } else if (bad.valid && (bad.type == UC_MEM_FETCH_UNMAPPED || bad.type == UC_MEM_FETCH_PROT)) {
        // The branch that went there is the block's last instruction.
        const std::uint32_t from = b_.block ? b_.block->end - 2 : at;
        b_.request.fault(PendingFault{
            kBusFault, 1u << 8, 0, std::nullopt, bad.address & ~1u,
            fmt::format("instruction fetch from 0x{:08x} (bus error), branched to from {}",
                        bad.address, b_.where(from))});
    } else if (bad.valid && bad.type == UC_MEM_WRITE_PROT &&
               b_.store_to_flash(b_.current_pc(bad.address, bad.size, true))) {
        // The flash interface took the store (programmed, or refused with its flags).
    } else if (bad.valid) {
        const bool write = bad.type == UC_MEM_WRITE_UNMAPPED || bad.type == UC_MEM_WRITE_PROT;
        at = b_.current_pc(bad.address, bad.size, write);
        if (write) {
            b_.imprecise_bus_fault(at);
        } else {
            b_.set_reg(UC_ARM_REG_PC, at);
            b_.request.fault(
                PendingFault{kBusFault, (1u << 9), 0, bad.address, at,
                             fmt::format("bus error on a {}-byte read at 0x{:08x} from {}",
                                         bad.size, bad.address, b_.where(at))});
        }
    } else {
        b_.request_stop(StopReason::Kind::Fault, at,
                        fmt::format("the CPU stopped: {} at {}", uc_strerror(err), b_.where(at)));
    }
}

}  // namespace corvale::sim
