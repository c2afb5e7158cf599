// SP's bits 1:0 (cpu/stack_pointer.h). MSR to MSP or PSP runs on the board at the start of a
// block, the trap at the block boundary cutting a block before one further in; only privileged
// code writes the stack pointers (unprivileged thread mode's write is ignored). Other writes run
// on Unicorn, and a code hook at the instruction after each clears the bits before it runs
// (where that instruction starts the next block, the board's engine or an exception entry may
// come first: they clear them too). The board's own engine runs no block holding such a write.
#include "cpu/stack_pointer.h"

#include <stdexcept>

#include "board/board_impl.h"

namespace corvale::sim {
namespace {

constexpr std::uint32_t kControlNpriv = 1u << 0;

void align_hook(uc_engine *, std::uint64_t, std::uint32_t, void *user) {
    static_cast<BoardCore *>(user)->align_stack_pointer();
}

}  // namespace

void BoardCore::align_stack_pointer() {
    const std::uint32_t sp = reg(UC_ARM_REG_SP);
    if (sp & 3u) set_reg(UC_ARM_REG_SP, sp & ~3u);
}

bool BoardCore::arm_stack_alignment(const Block &b) {
    bool added = false;
    for (const Block::Step &s : b.steps) {
        const std::uint32_t after = s.address + s.insn->size;
        if (!s.insn->has(Insn::kSpAlign) || !sp_aligned_at.insert(after).second) continue;
        uc_hook h = 0;
        if (uc_hook_add(uc, &h, UC_HOOK_CODE, reinterpret_cast<void *>(&align_hook), this, after,
                        after) != UC_ERR_OK)
            throw std::runtime_error("unicorn: cannot add a stack pointer alignment hook");
        added = true;
    }
    return added;
}

void BoardCore::write_stack_pointer(std::uint32_t at, const Insn &in) {
    std::uint8_t bytes[4] = {};
    if (uc_mem_read(uc, at, bytes, 4) == UC_ERR_OK && passes_it_state()) {
        const StackPointerMsr msr = decode_stack_pointer_msr(bytes);
        const bool privileged =
            current_exception != kThread || (reg(UC_ARM_REG_CONTROL) & kControlNpriv) == 0;
        if (privileged) {
            set_reg(msr.process ? UC_ARM_REG_PSP : UC_ARM_REG_MSP,
                    reg(UC_ARM_REG_R0 + static_cast<int>(msr.n)) & ~3u);
            check_stack();
        }
    }
    tally.run_one(in.cost);
    watch.side_effect();
    stopped_at = at + 4;
    request.resume();
}

}  // namespace corvale::sim
