// VCVT from fixed-point to float on the board rather than on Unicorn, whose result follows
// FPSCR's rounding mode (core/fixed_to_float.h). Only while FPSCR does not round to nearest:
// otherwise Unicorn's result is the architecture's. An instruction at the start of a block runs
// here, with its cost and count, setting FPSCR.IXC when inexact; one further in is reached by
// cutting the block before it (Unicorn stops inside an IT block too, keeping ITSTATE in xPSR).
// Inside an IT block it runs if ITSTATE's condition holds, and ITSTATE advances either way.
#include "core/fixed_to_float.h"

#include "core/board_impl.h"
#include "core/conditions.h"

namespace corvale::sim {
namespace {

constexpr std::uint32_t kFpscrRMode = 3u << 22, kFpscrIxc = 1u << 4;
constexpr std::uint32_t kControlFpca = 1u << 2;

// ITSTATE is IT[7:2] in xPSR bits 15:10 and IT[1:0] in bits 26:25.
constexpr std::uint32_t kXpsrIt = 0x0600'FC00u;
constexpr unsigned itstate_of(std::uint32_t xpsr) {
    return (xpsr >> 8 & 0xFC) | (xpsr >> 25 & 3);
}
constexpr std::uint32_t with_itstate(std::uint32_t xpsr, unsigned it) {
    return (xpsr & ~kXpsrIt) | (it & 0xFC) << 8 | (it & 3) << 25;
}
// ITAdvance (ARMv7-M A7.3.3): the IT block ends after its last instruction, else the next
// condition's low bit moves into place.
constexpr unsigned it_advance(unsigned it) {
    return (it & 7) == 0 ? 0 : (it & 0xE0) | ((it << 1) & 0x1F);
}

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
        request = Request::Split;
        split_at = at;
        return true;
    }
    std::uint8_t bytes[4] = {};
    if (uc_mem_read(uc, at, bytes, 4) != UC_ERR_OK) return false;
    // ITSTATE, not the decode's condition: a block Unicorn starts inside an IT block is decoded
    // as if outside one.
    const std::uint32_t xpsr = reg(UC_ARM_REG_XPSR);
    const unsigned it = itstate_of(xpsr);
    if ((it & 0xF) == 0 || condition_holds(it >> 4, xpsr >> 28)) {
        const FixedToFloat f = decode_fixed_to_float(bytes);
        bool inexact = false;
        set_reg(UC_ARM_REG_S0 + static_cast<int>(f.d),
                fixed_to_float(reg(UC_ARM_REG_S0 + static_cast<int>(f.d)), f, inexact));
        if (inexact) set_reg(UC_ARM_REG_FPSCR, fpscr | kFpscrIxc);
        set_reg(UC_ARM_REG_CONTROL, reg(UC_ARM_REG_CONTROL) | kControlFpca);
    }
    if ((it & 0xF) != 0) set_reg(UC_ARM_REG_XPSR, with_itstate(xpsr, it_advance(it)));
    // A skipped one costs the same (core/timing.h) and counts as run.
    cycles += in->cost;
    instructions += 1;
    side_effects = true;
    stopped_at = at + 4;
    request = Request::Resume;
    return true;
}

}  // namespace corvale::sim
