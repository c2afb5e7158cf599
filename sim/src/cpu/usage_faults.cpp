// The UsageFaults of ARMv7-M that Unicorn 2.0.1 (QEMU 5) does not raise on an M-profile core
// (B1.5.14, A3.2.1): UNALIGNED for an LDRD, STRD, LDM, STM, LDREX, STREX, VLDR, VSTR, VLDM or
// VSTM whose address is not word-aligned (LDREXH/STREXH: halfword), always, and for any other
// halfword or word access not aligned to its size while CCR.UNALIGN_TRP is set; DIVBYZERO for
// UDIV and SDIV by zero while CCR.DIV_0_TRP is set (without it the result is 0, as Unicorn
// gives); INVSTATE for an instruction run with EPSR.T clear.
//
// The first two need the registers at the instruction, which Unicorn has exact only in a code
// hook: the decoder marks the instructions that may fault (cpu/decoder.h, Insn::kChecked) and
// each gets a hook of its own, added when Unicorn first runs a block holding it (and the block
// translated again, with the hook). SP-based forms with aligned offsets are never marked, and
// the UNALIGN_TRP and DIV_0_TRP checks are armed only while CCR asks for them, so code that
// cannot fault pays nothing. The board's own engine hands such an instruction to Unicorn when it
// would fault (cpu/interpret.cpp), so both take the fault alike; while UNALIGN_TRP is set
// it runs nothing (a CCR write ends its run), rather than check every access in its fast path.
//
// Not modelled: a faulting instruction inside an IT block runs before the fault is taken
// (Unicorn cannot stop inside one from a hook).
#include <fmt/format.h>

#include <algorithm>
#include <stdexcept>

#include "board/board_impl.h"
#include "cpu/conditions.h"

namespace corvale::sim {
namespace {

constexpr std::uint32_t kCfsrInvState = 1u << 17, kCfsrUnaligned = 1u << 24,
                        kCfsrDivByZero = 1u << 25;

void check_hook(uc_engine *, std::uint64_t address, std::uint32_t, void *user) {
    static_cast<BoardCore *>(user)->on_check(static_cast<std::uint32_t>(address));
}

}  // namespace

std::uint16_t BoardCore::checks_needed() const {
    const std::uint32_t ccr = parts.scb().ccr();
    return static_cast<std::uint16_t>(Insn::kAligned | Insn::kSpAlign |
                                      ((ccr & kCcrUnalignTrp) ? Insn::kUnalignable : 0) |
                                      ((ccr & kCcrDiv0Trp) ? Insn::kDivide : 0));
}

bool BoardCore::arm_checks(const Block &b, std::uint16_t kinds) {
    bool added = false;
    for (const Block::Step &s : b.steps) {
        const std::uint16_t need =
            (s.aligned ? kinds & Insn::kDivide : kinds) & ~std::uint16_t{Insn::kSpAlign};
        if (!s.insn->has(need) || !checked_at.insert(s.address).second) continue;
        uc_hook h = 0;
        if (uc_hook_add(uc, &h, UC_HOOK_CODE, reinterpret_cast<void *>(&check_hook), this,
                        s.address, s.address) != UC_ERR_OK)
            throw std::runtime_error("unicorn: cannot add a UsageFault check hook");
        added = true;
    }
    if ((kinds & Insn::kSpAlign) && arm_stack_alignment(b)) added = true;
    b.checks_armed |= kinds;
    return added;
}

void BoardCore::on_check(std::uint32_t pc) {
    if (!request.none()) return;
    const Insn *in = decoder->at(pc);
    if (!in || !in->has(Insn::kChecked)) return;  // the code there changed
    const std::uint32_t ccr = parts.scb().ccr();
    std::uint32_t bit = 0;
    std::string what;
    if (in->has(Insn::kDivide)) {
        const bool runs = in->cond == 0 || in->cond >= 15 ||
                          condition_holds(in->cond - 1u, reg(UC_ARM_REG_XPSR) >> 28);
        if (!(ccr & kCcrDiv0Trp) || !runs || !in->index || reg(in->index) != 0) return;
        bit = kCfsrDivByZero;
        what = "division by zero with CCR.DIV_0_TRP set (DIVBYZERO)";
    } else {
        if (!in->has(Insn::kAligned) && !(ccr & kCcrUnalignTrp)) return;
        std::uint32_t lo = 0, hi = 0;
        if (!access_range(*this, *in, pc, lo, hi)) return;
        if ((lo & (in->alignment() - 1)) == 0) return;
        bit = kCfsrUnaligned;
        what = fmt::format("unaligned access at 0x{:08x}{} (UNALIGNED)", lo,
                           in->has(Insn::kAligned) ? "" : " with CCR.UNALIGN_TRP set");
    }
    stopped_at = pc;  // the instruction has not run
    request.fault(
        PendingFault{kUsageFault, bit, 0, std::nullopt, pc,
                     fmt::format("{} by \"{}\" in {}", what, decoder->disassemble(pc), where(pc))});
    uc_emu_stop(uc);
}

bool BoardCore::invalid_state_fault(std::uint32_t pc) {
    if (reg(UC_ARM_REG_XPSR) & (1u << 24)) return false;
    const std::string how =
        tally.instructions() == 0
            ? fmt::format("the reset vector 0x{:08x} has bit 0 clear (ARM state)", pc)
            : fmt::format(
                  "a branch, return or load to the PC went to 0x{:08x} with bit 0 clear "
                  "(ARM state)",
                  pc);
    request.fault(PendingFault{kUsageFault, kCfsrInvState, 0, std::nullopt, pc,
                               fmt::format("{}: INVSTATE in {}", how, where(pc)), false});
    return true;
}

}  // namespace corvale::sim
