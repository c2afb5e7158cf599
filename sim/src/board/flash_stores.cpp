// Stores to flash. Unicorn maps flash read-only, so a store there stops it with a protection
// error; the board hands the store to the flash interface, which programs it or sets its error
// flags (RM0383 3.6), and lets Unicorn run the instruction once more into a writable mapping for
// its register effects (a base written back), the bytes then put back as the interface left
// them. Code decoded or translated from bytes that changed is dropped before Unicorn goes on.
#include <fmt/format.h>

#include <cstring>

#include "board/board_impl.h"

namespace corvale::sim {

bool BoardCore::store_to_flash(std::uint32_t pc) {
    const std::uint32_t address = bad_access.address;
    const unsigned size = bad_access.size;
    const bool alias = address < kFlashSize;
    const std::uint32_t offset = alias ? address : address - kFlashBase;
    const Insn *in = decoder->at(pc);
    if (offset >= kFlashSize || size > 4 || size > kFlashSize - offset || !in ||
        in->mem != Insn::Mem::Single)
        return false;  // a multiple store, or none the decoder knows: the bus error stands
    set_reg(UC_ARM_REG_PC, pc);
    settle();
    const AccessContext ctx{pc, tally.cycles()};

    std::uint8_t before[4];
    std::memcpy(before, flash.data() + offset, size);
    const std::uint32_t mapping = alias ? chip::kBootAlias.base : kFlashBase;
    uc_mem_protect(uc, mapping, kFlashSize, UC_PROT_ALL);
    stepping_store = true;
    uc_ctl_remove_cache(uc, pc, pc + in->size);
    const uc_err err = uc_emu_start(uc, pc | 1u, pc + in->size, 0, 0);
    stepping_store = false;
    uc_mem_protect(uc, mapping, kFlashSize, UC_PROT_READ | UC_PROT_EXEC);
    uc_ctl_remove_cache(uc, pc, pc + in->size);
    std::memcpy(flash.data() + offset, before, size);
    if (err != UC_ERR_OK) {
        request_stop(StopReason::Kind::Fault, pc,
                     fmt::format("the CPU stopped on a store to flash: {} at {}", uc_strerror(err),
                                 where(pc)));
        return true;
    }
    tally.run_one(in->cost);
    sync_extra(tally.cycles());
    parts.flash_interface().store(offset, size, bad_access.value, ctx);
    return true;
}

void BoardCore::refresh_flash_code() {
    decoder->clear();
    handed_over_from = nullptr;
    const RamWritePath::Active fast_stores(*ram_writes);
    uc_ctl_remove_cache(uc, kFlashBase + stale.lo(), kFlashBase + stale.hi());
    uc_ctl_remove_cache(uc, chip::kBootAlias.base + stale.lo(), chip::kBootAlias.base + stale.hi());
    stale.clear();
}

}  // namespace corvale::sim
