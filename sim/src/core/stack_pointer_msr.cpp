// MSR to MSP or PSP, run by the board at the start of a block (core/stack_pointer_msr.h); the
// trap at the block boundary cuts a block before one further in. Only privileged code writes the
// stack pointers: unprivileged thread mode's write is ignored.
#include "core/stack_pointer_msr.h"

#include "core/board_impl.h"

namespace corvale::sim {
namespace {

constexpr std::uint32_t kControlNpriv = 1u << 0;

}  // namespace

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
    cycles += in.cost;
    instructions += 1;
    side_effects = true;
    stopped_at = at + 4;
    request = Request::Resume;
}

}  // namespace corvale::sim
