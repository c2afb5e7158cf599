// VCVT from fixed-point to float on the board rather than on Unicorn, whose result follows
// FPSCR's rounding mode (cpu/fixed_to_float.h). Only while FPSCR does not round to nearest:
// otherwise Unicorn's result is the architecture's. An instruction at the start of a block runs
// here, with its cost and count, setting FPSCR.IXC when inexact; one further in is reached by
// cutting the block before it (Unicorn stops inside an IT block too, keeping ITSTATE in xPSR).
// Inside an IT block it runs if ITSTATE's condition holds, and ITSTATE advances either way.
#include "cpu/fixed_to_float.h"

#include "board/board_impl.h"

namespace corvale::sim {
namespace {

constexpr std::uint32_t kFpscrRMode = 3u << 22, kFpscrIxc = 1u << 4;
constexpr std::uint32_t kControlFpca = 1u << 2;

}  // namespace

bool BoardCore::convert_fixed_to_float(std::uint32_t address) {
    const std::uint32_t fpscr = reg(UC_ARM_REG_FPSCR);
    if ((fpscr & kFpscrRMode) == 0) return false;
    std::uint32_t at = address;
    const Insn *in = decoder->at(at);
    for (; in && !in->has(Insn::kFixedToFloat) && at < block->end; in = decoder->at(at))
        at += in->size;
    if (!in || at >= block->end) return false;
    if (at != address) {
        request.split(at);
        return true;
    }
    std::uint8_t bytes[4] = {};
    if (uc_mem_read(uc, at, bytes, 4) != UC_ERR_OK) return false;
    if (passes_it_state()) {
        const FixedToFloat f = decode_fixed_to_float(bytes);
        bool inexact = false;
        set_reg(UC_ARM_REG_S0 + static_cast<int>(f.d),
                fixed_to_float(reg(UC_ARM_REG_S0 + static_cast<int>(f.d)), f, inexact));
        if (inexact) set_reg(UC_ARM_REG_FPSCR, fpscr | kFpscrIxc);
        set_reg(UC_ARM_REG_CONTROL, reg(UC_ARM_REG_CONTROL) | kControlFpca);
    }
    // A skipped one costs the same (cpu/timing.h) and counts as run.
    tally.run_one(in->cost);
    watch.side_effect();
    stopped_at = at + 4;
    request.resume();
    return true;
}

}  // namespace corvale::sim
